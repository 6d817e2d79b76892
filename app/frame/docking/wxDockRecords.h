// The plain records the docking manager, its art and its layout strings share: a pane's
// description, a dock, one laid-out piece of the frame's surface, a caption button, and the event
// through which the manager talks to the frame and to pane windows. Despite the prefix these are
// the program's own classes, not the toolkit's.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxWindow;
class wxSizer;
class wxSizerItem;

// An owning array whose elements keep their addresses until they are removed or the array is
// emptied: the layout holds pointers into the pane list across additions.
template <class T>
class wxDockObjArray
{
public:
    wxDockObjArray() = default;
    wxDockObjArray(const wxDockObjArray& other) { *this = other; }
    wxDockObjArray& operator=(const wxDockObjArray& other)
    {
        if (this != &other)
        {
            m_items.clear();
            for (const auto& item : other.m_items)
                m_items.push_back(std::make_unique<T>(*item));
        }
        return *this;
    }

    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T& Item(size_t i) const { return *m_items[i]; }
    T& operator[](size_t i) const { return *m_items[i]; }
    T& Last() const { return *m_items.back(); }
    // Appends a copy of `item`; returns the stored element.
    T& Add(const T& item)
    {
        m_items.push_back(std::make_unique<T>(item));
        return *m_items.back();
    }
    void RemoveAt(size_t i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// A non-owning list of record pointers.
template <class T>
class wxDockPtrArray : public std::vector<T*>
{
public:
    size_t GetCount() const { return this->size(); }
    T* Item(size_t i) const { return (*this)[i]; }
    void Add(T* item) { this->push_back(item); }
    void RemoveAt(size_t i) { this->erase(this->begin() + static_cast<std::ptrdiff_t>(i)); }
    void Clear() { this->clear(); }
};

class wxPaneButton
{
public:
    // The ids have the values of the pane state bits of the same places.
    enum
    {
        ButtonClose = 0x1000000,
        ButtonPin = 0x8000000
    };
    enum
    {
        ButtonStateNormal = 0,
        ButtonStateHover = 1,
        ButtonStatePressed = 2
    };

    int id = 0;
};

typedef wxDockObjArray<wxPaneButton> wxPaneButtonArray;

class wxPaneInfo
{
public:
    // State bits; their values reach the layout strings.
    enum : unsigned int
    {
        PaneFloating = 0x1,
        PaneHidden = 0x2,
        PaneLeftDockable = 0x4,
        PaneRightDockable = 0x8,
        PaneTopDockable = 0x10,
        PaneBottomDockable = 0x20,
        PaneFloatable = 0x40,
        PaneMovable = 0x80,
        PaneResizable = 0x100,
        PaneBorder = 0x200,
        PaneCaption = 0x400,
        PaneGripper = 0x800,
        PaneToolbar = 0x2000,
        PaneActive = 0x4000,
        PaneCloseButton = 0x1000000,
        PaneActionMarker = 0x80000000u,

        PaneDockable = PaneLeftDockable | PaneRightDockable | PaneTopDockable | PaneBottomDockable,
        PaneDefaultState = PaneDockable | PaneFloatable | PaneMovable | PaneResizable | PaneBorder | PaneCaption |
                           PaneCloseButton
    };
    // Dock sides.
    enum
    {
        DockNone = 0,
        DockTop = 1,
        DockRight = 2,
        DockBottom = 3,
        DockLeft = 4,
        DockCenter = 5
    };

    wxPaneInfo();

    // Only resizable with a border: no caption, no close button, docked nowhere else, never floated.
    wxPaneInfo& CenterPane();
    wxPaneInfo& Dockable(bool dockable);

    // The best size for side `side`; sides outside 0..4 (the centre) use `float_size`.
    wxSize BestSize(int side) const;
    // What the pane cannot do without on side `side`: its least size there, else its minimum.
    wxSize LeastSize(int side) const;
    bool Has(unsigned int bit) const { return (state & bit) != 0; }

    wxString name;
    wxString caption;
    wxWindow* window;  // not owned
    wxWindow* frame;   // the floating frame while the pane floats
    unsigned int state;
    int direction;
    int layer;
    int row;
    int position;
    wxSize best_sizes[5];
    wxSize least_sizes[5];  // unset: `min_size` holds on every side
    wxSize min_size;
    wxSize max_size;  // kept and written to layout strings; the layout never reads it
    wxPoint float_pos;
    wxSize float_size;
    int proportion;
    wxPaneButtonArray buttons;
    wxRect rect;
    bool no_room = false;  // a toolbar the last layout left out, hidden, for want of room in its row
    // Where the user placed a toolbar that the layout moved along its row for want of room (-1:
    // not moved), where the layout moved it, and whether the layout wrapped it from the end of the
    // row above into a row of its own: every layout starts again from the user's arrangement,
    // unless a new place was given since.
    int arranged_position = -1;
    int moved_position = -1;
    bool wrapped = false;
};

// Returned by look-ups that find no pane; recognised by its null window.
extern wxPaneInfo wxNullPaneInfo;

typedef wxDockObjArray<wxPaneInfo> wxPaneInfoArray;
typedef wxDockPtrArray<wxPaneInfo> wxPaneInfoPtrArray;

class wxDockInfo
{
public:
    // Horizontal docks (top and bottom) run left to right and their size is a height.
    bool IsHorizontal() const { return direction == wxPaneInfo::DockTop || direction == wxPaneInfo::DockBottom; }

    wxPaneInfoPtrArray panes;  // sorted by position; they point into the manager's pane list
    wxRect rect;
    int direction = 0;
    int layer = 0;
    int row = 0;
    int size = 0;  // 0: the next layout computes it
    int laid_size = 0;  // what the last layout gave it: its size, or less to leave the centre room
    bool left_out = false;  // a toolbar row the frame has no room for: its toolbars are not shown
    int min_size = 0;
    bool resizable = true;
    bool toolbar = false;
    bool fixed = false;
};

extern wxDockInfo wxNullDockInfo;

typedef wxDockObjArray<wxDockInfo> wxDockInfoArray;
typedef wxDockPtrArray<wxDockInfo> wxDockInfoPtrArray;

class wxDockUIPart
{
public:
    enum
    {
        PartCaption = 0,
        PartGripper = 1,
        PartDock = 2,
        PartDockSash = 3,
        PartPane = 4,
        PartPaneSash = 5,
        PartBackground = 6,
        PartPaneBorder = 7,
        PartPaneButton = 8
    };

    int type = PartBackground;
    int orientation = wxHORIZONTAL;
    wxDockInfo* dock = nullptr;
    wxPaneInfo* pane = nullptr;
    wxPaneButton* button = nullptr;
    wxSizer* container = nullptr;
    wxSizerItem* sizer_item = nullptr;
    wxRect rect;
};

typedef wxDockObjArray<wxDockUIPart> wxDockUIPartArray;
typedef std::vector<wxRect> wxAuiRectArray;

class wxFrameManagerEvent : public wxEvent
{
public:
    explicit wxFrameManagerEvent(wxEventType type = wxEVT_NULL) : wxEvent(0, type) {}
    wxFrameManagerEvent(const wxFrameManagerEvent& other) = default;
    wxEvent* Clone() const override { return new wxFrameManagerEvent(*this); }

    wxPaneInfo* pane = nullptr;
    int button = 0;
    int direction = 0;
};

typedef void (wxEvtHandler::*wxFrameManagerEventFunction)(wxFrameManagerEvent&);

// Created at start-up in this order; every one carries a wxFrameManagerEvent and is delivered
// synchronously.
wxDECLARE_EVENT(wxEVT_AUI_PANEBUTTON, wxFrameManagerEvent);
wxDECLARE_EVENT(wxEVT_AUI_LAYOUT, wxFrameManagerEvent);
wxDECLARE_EVENT(wxEVT_AUI_PERSPECTIVE, wxFrameManagerEvent);
wxDECLARE_EVENT(wxEVT_AUI_CLOSE, wxFrameManagerEvent);

#define wxFrameManagerEventHandler(func) wxEVENT_HANDLER_CAST(wxFrameManagerEventFunction, func)
#define EVT_AUI_PANEBUTTON(func) wx__DECLARE_EVT0(wxEVT_AUI_PANEBUTTON, wxFrameManagerEventHandler(func))
#define EVT_AUI_LAYOUT(func) wx__DECLARE_EVT0(wxEVT_AUI_LAYOUT, wxFrameManagerEventHandler(func))
#define EVT_AUI_PERSPECTIVE(func) wx__DECLARE_EVT0(wxEVT_AUI_PERSPECTIVE, wxFrameManagerEventHandler(func))
#define EVT_AUI_CLOSE(func) wx__DECLARE_EVT0(wxEVT_AUI_CLOSE, wxFrameManagerEventHandler(func))
