// The main frame's customisable toolbars: the one table of commands that may appear on a
// toolbar, the persistent state of each toolbar (built-in or the user's own), and the toolbar
// window, a platform toolbar whose chosen tools pop up a menu when held or right-clicked and
// whose disabled pictures are made from the normal ones.
#pragma once

#include "dialogs/ocBitmap.h"

#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

class wxMenu;

// One command that may sit on a toolbar. The texts are static English texts, translated when a
// tool or menu item is made from them.
struct ToolbarIcon
{
    int id;
    int kind;             // 0 push, 1 check, 2 radio: the platform item kind
    const wchar_t* label; // menu label with "&" mnemonic and, after a tab, the accelerator
    const wchar_t* help;  // the status bar's words; null where they are the label's
    const wchar_t* icon;  // base name of the built-in picture
};

WX_DECLARE_HASH_MAP(int, ToolbarIcon*, wxIntegerHash, wxIntegerEqual, MapIntToToolbarIcon);
WX_DECLARE_HASH_MAP(int, wxMenu*, wxIntegerHash, wxIntegerEqual, MapIntToMenu);
WX_DECLARE_HASH_MAP(int, int, wxIntegerHash, wxIntegerEqual, MapIntToInt);

class ocToolBar;

// One toolbar's identity, contents and placement.
class ocToolBarState
{
public:
    ocToolBarState(wxString name, int id, bool builtIn, bool visible, int row, int position, int left, int top);
    ~ocToolBarState();
    ocToolBarState(const ocToolBarState&) = delete;
    ocToolBarState& operator=(const ocToolBarState&) = delete;

    ocToolBar* m_window;  // owned by the window hierarchy
    wxString m_name;      // the settings group; for a built-in toolbar also the caption's catalog text
    int m_id;
    bool m_builtIn;
    bool m_defaultVisible;
    int m_defaultRow;
    int m_defaultPosition;
    int m_defaultLeft;
    int m_defaultTop;
    wxArrayInt* m_commands;  // owned; null until a list is made
    bool m_visible;
    bool m_docked;
    int m_side;  // 1 top, 2 right, 3 bottom, 4 left; -1 until placed
    int m_row;   // -1: choose one
    int m_position;
    int m_left;  // floating place; -1: choose one
    int m_top;
};

WX_DEFINE_ARRAY_PTR(ocToolBarState*, ArrayOfToolBarState);

// Commands offered by the toolbar options page, by category.
struct ToolBarCategory
{
    const wchar_t* label;
    const int* commands;  // 0-terminated
};

class ocToolBar : public wxToolBar
{
    wxDECLARE_DYNAMIC_CLASS(ocToolBar);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int PopupTimerId = 1017;
    // Pseudo-ids of a command list besides the table's commands.
    static constexpr int SeparatorId = -2;
    static constexpr int DroppedId = -3;
    static constexpr int ZoomChoiceId = 12101;
    static constexpr int RotationChoiceId = 12435;
    static constexpr int PlaceholderId = 12107;
    static constexpr int HelpTopicToolbar = 126;
    static constexpr int CategoryCount = 8;

    ocToolBar();
    ocToolBar(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTB_HORIZONTAL, const wxString& name = wxToolBarNameStr);
    ~ocToolBar() override;

    using wxToolBar::AddTool;
    // Adds a tool at the end; a run-length picture without a valid disabled picture gets one
    // made from it at the disabled opacity.
    wxToolBarToolBase* AddTool(int id, const wxString& label, const ocBitmap& bitmap, const ocBitmap& disabled,
                               wxItemKind kind = wxITEM_NORMAL, const wxString& shortHelp = wxEmptyString,
                               const wxString& longHelp = wxEmptyString, wxObject* clientData = nullptr);
    wxToolBarToolBase* AddTool(wxToolBarToolBase* tool) override;
    bool Realize() override;
    // The toolkit reports right presses on tools here; they go to the right-button handler.
    void OnRightClick(int toolId, long x, long y) override;

    // The tool under a point in client pixels, or null.
    wxToolBarToolBase* ToolAt(int x, int y) const;
    // Where a tool lies in client pixels; empty for a tool not shown.
    wxRect ToolRect(const wxToolBarToolBase* tool) const;
    // The tool's left edge and bottom row, where its menu pops up from.
    wxPoint ToolCorner(wxToolBarToolBase* tool, int x, int y) const;
    bool IsWaitingForHold() const { return m_popupTimer.IsRunning(); }
    // For the platform layer: a press or release on a tool button at a screen point, handed to
    // this window's mouse handlers; true when they took it, so the button must not see it.
    bool HandleToolButton(wxEventType type, const wxPoint& screen);

    // ---- the command table, the toolbar states and the drop-down menus ----
    static void SetupToolBarIcons();
    static void Push(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon);
    static void Check(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon);
    static void Radio(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon);
    static void SetupToolBarDefaults();
    static ocToolBarState* GetByName(wxString name);
    // A menu label as a toolbar and its lists show it: without mnemonics and without the
    // accelerator after the tab.
    static wxString PlainLabel(const wxString& label);
    // What the status bar says of a command, translated: its help, else its label's plain words.
    static wxString StatusText(const ToolbarIcon* icon);
    // The picture of a command in the table at `pixels` (16 or 32); an empty bitmap for a command
    // without one.
    static ocBitmap CommandBitmap(int id, int pixels);
    static wxString GetRegistryStringForId(int id);
    static int GetIdForRegistryString(wxString word);
    static void DefineMenu(int id, wxMenu* menu, int delay);
    static void DefineContextMenu(int id, wxMenu* menu);
    static void Cleanup();

    // ---- the settings store ("Settings/Toolbars") ----
    // The toolbar size: 0 small, 1 medium, 2 large.
    static int ReadToolBarSize();
    // Discards every state and builds them anew: the built-in ones, then a user toolbar for every
    // other stored group, each completed from the store. The caller has destroyed the windows.
    static void ReadStatesFromStore();
    static void WriteStatesToStore(int toolBarSize);
    static void WriteStateToStore(ocToolBarState* state);

    static MapIntToToolbarIcon ToolBarIcons;
    static ToolBarCategory Category[CategoryCount];
    static ArrayOfToolBarState ToolBars;
    static MapIntToMenu ToolBarMenu;
    static MapIntToInt ToolBarMenuDelay;
    static MapIntToMenu ToolBarContextMenu;

    static wxSize m_BitmapSize;
    static int m_xPopupOffset;
    static int m_yPopupOffset;
    static unsigned char m_AlphaForDisabledBitmaps;

protected:
    // Shows `menu` with its top-left corner at `where` (client pixels).
    virtual void PopupMenuAt(wxMenu* menu, const wxPoint& where);

private:
    static void AddRow(int id, int kind, const wchar_t* label, const wchar_t* help, const wchar_t* icon);
    void RemoveToolTip();
    // The menu of `menus` for the enabled button tool under a point, with that tool; else null.
    wxMenu* MenuAt(const MapIntToMenu& menus, int x, int y, wxToolBarToolBase*& tool) const;
    // Hands the presses on the platform's tool buttons to this window's mouse handlers.
    void RouteToolPresses();
    // Where the toolkit's item at `index` lies in client pixels; empty when it is not shown.
    wxRect ItemRect(int index) const;

    void OnHelp(wxHelpEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnPopupTimer(wxTimerEvent& event);

    wxTimer m_popupTimer;
    wxMenu* m_pendingMenu = nullptr;
    wxToolBarToolBase* m_pendingTool = nullptr;
    int m_pendingX = 0;
    int m_pendingY = 0;
};
