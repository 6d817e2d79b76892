// The program's docking manager: arranges the child windows of one frame as panes docked along
// its four sides in layers and rows around a centre area, or floating in frames of their own. It
// is pushed onto the frame's event-handler stack so that it sees the frame's paint, size and mouse
// events first. It talks to the rest of the program only through its four event types.
#pragma once

#include "frame/docking/wxDockArt.h"
#include "frame/docking/wxDockRecords.h"

#include "dialogs/ocMouseCapture.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <memory>

class wxFrame;
class wxDC;
class wxBoxSizer;
class wxSizer;
class wxDockHintWindow;

// A name or caption for a layout string: ";" and "|" get a backslash before them.
wxString EscapeDelimiters(const wxString& text);

class wxFrameManager : public wxEvtHandler
{
public:
    enum
    {
        ManagerAllowFloating = 1,
        ManagerAllowActivePane = 2
    };
    enum
    {
        ActionNone = 0,
        ActionResize = 1,
        ActionClickButton = 2,
        ActionClickCaption = 3,
        ActionDragToolbar = 4,
        ActionDragFloatingPane = 5
    };
    enum
    {
        InsertLevelPane = 0,
        InsertLevelRow = 1,
        InsertLevelLayer = 2
    };
    static constexpr int HintFadeTimerId = 101;

    explicit wxFrameManager(wxFrame* frame = nullptr, unsigned int flags = ManagerAllowFloating);
    ~wxFrameManager() override;

    // Binds the manager to `frame` and pushes it onto the frame's handler stack.
    void SetFrame(wxFrame* frame);
    // Takes the manager off the frame's handler stack; the owner calls it before deleting it.
    void UnInit();

    wxFrame* GetFrame() const { return m_frame; }
    unsigned int GetFlags() const { return m_flags; }
    void SetFlags(unsigned int flags) { m_flags = flags; }
    wxDockArt* GetArtProvider() const { return m_art; }
    // Deletes the previous provider and owns the new one.
    void SetArtProvider(wxDockArt* art);

    wxPaneInfoArray& GetAllPanes() { return m_panes; }
    // The pane of a window or of a name (case counts); wxNullPaneInfo when there is none.
    wxPaneInfo& GetPane(wxWindow* window);
    wxPaneInfo& GetPane(const wxString& name);

    bool AddPane(wxWindow* window, const wxPaneInfo& info);
    // `side` is a toolkit direction flag: wxLEFT, wxRIGHT, wxTOP, wxBOTTOM or wxCENTER.
    bool AddPane(wxWindow* window, int side, const wxString& caption = wxEmptyString);
    bool InsertPane(wxWindow* window, const wxPaneInfo& info, int level = InsertLevelPane);
    // Takes a pane out of the manager; the window stays alive, a child of the managed frame.
    bool DetachPane(wxWindow* window);

    // Lays out every pane, floats and docks panes as their records say, and repaints.
    void Update();

    // The pane window held by a floating frame, or null for any other window.
    wxWindow* GetPaneWindow(wxWindow* window);

    // The toolbars in `panes` back where the user arranged them: in their rows, the rows the
    // layout wrapped for a narrow window joined again, and at their places along them.
    static void RestoreArrangedToolbars(wxPaneInfoArray& panes);

    // The layout as one line of text, and back; false when the text is not a layout or names a
    // pane the manager does not hold.
    wxString SavePerspective();
    bool LoadPerspective(const wxString& layout, bool update = true);

    // ---- layout ----
    // Builds the sizer tree of the panes into `docks` and `parts`; the caller owns the sizer.
    // With `spacerOnly` the pane windows are stood in for by spacers (trial layouts).
    wxSizer* LayoutAll(wxPaneInfoArray& panes, wxDockInfoArray& docks, wxDockUIPartArray& parts, bool spacerOnly);
    void DoFrameLayout();
    // The frame may not get shorter than its rows of toolbars along its top and bottom and what its
    // other docked panes cannot do without: a toolbar squeezed below the height of its buttons, or a
    // scroll bar below its least length, makes the toolkit complain.
    void KeepRoomForDocks();
    // Paints through `dc`, or with none refreshes the frame at once.
    void Repaint(wxDC* dc = nullptr);
    void Render(wxDC& dc);
    void GetPanePositionsAndSizes(wxDockInfo& dock, std::vector<int>& positions, std::vector<int>& sizes);
    // The length a pane takes along a fixed dock, its border and gripper (and in a column its
    // caption) included.
    int PaneLength(const wxDockInfo& dock, const wxPaneInfo& pane) const;
    // Which panes of a fixed dock, at the positions and sizes measured for them, have room in the
    // frame's client area; a toolbar squeezed to nothing at the frame's end upsets the toolkit, so
    // one without room is left out. Rows are wrapped to fit, so this leaves out only a toolbar
    // pushed past the end while another is dragged.
    std::vector<bool> PanesWithRoom(const wxDockInfo& dock, const std::vector<int>& positions,
                                    const std::vector<int>& sizes) const;
    // The frame's client length along a dock.
    int DockLength(const wxDockInfo& dock) const;
    // Where each pane of a fixed dock ends, overlapping panes pushed along.
    static std::vector<int> PaneEnds(const std::vector<int>& positions, const std::vector<int>& sizes);
    // Whether the frame's size now calls for a new layout of a toolbar row: a toolbar ends past
    // the frame, or one left out has room again.
    bool ToolbarRoomChanged();
    // The docks beside the picture were given their room for another size of the frame.
    bool CentreRoomChanged() const;

    static void FindDocks(wxDockInfoArray& docks, int direction, int layer, int row, wxDockInfoPtrArray& result);
    static void RenumberDockRows(wxDockInfoPtrArray& docks);
    static void RemovePaneFromDocks(wxDockInfoArray& docks, wxPaneInfo& pane, wxDockInfo* except = nullptr);
    static wxPaneInfo* FindPaneInDock(const wxDockInfo& dock, wxWindow* window);
    static void DoInsertPane(wxPaneInfoArray& panes, int direction, int layer, int row, int position);
    static void DoInsertDockRow(wxPaneInfoArray& panes, int direction, int layer, int row);
    static void DoInsertDockLayer(wxPaneInfoArray& panes, int direction, int layer);
    // Copies both lists; the copied docks point at the copied panes.
    static void CopyDocksAndPanes(wxDockInfoArray& destDocks, wxPaneInfoArray& destPanes,
                                  const wxDockInfoArray& srcDocks, const wxPaneInfoArray& srcPanes);

    // ---- mouse, drops and hints ----
    wxDockUIPart* HitTest(int x, int y);
    wxDockUIPart* GetPanePart(wxWindow* window);
    static int GetMaxLayer(const wxDockInfoArray& docks, int direction);
    static void SetActivePane(wxPaneInfoArray& panes, wxWindow* window);
    // Where `target` lands when released at `point` with the pointer `offset` inside it; on
    // success `target` holds its new place.
    bool DoDrop(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxPaneInfo& target, const wxPoint& point,
                const wxPoint& offset = wxPoint(0, 0));
    int GetDockPixelOffset(wxPaneInfo& pane);
    bool ProcessDockResult(wxPaneInfo& target, const wxPaneInfo& newPlace);
    void DrawHintRect(wxWindow* paneWindow, const wxPoint& point, const wxPoint& offset);
    void ShowHint(const wxRect& rect);
    void HideHint();
    // The sash hint at a screen rectangle; drawing the same rectangle again takes it away.
    void DrawResizeHint(const wxRect& rect);
    // Offers a manager event to the frame; the manager handles it when the frame does not.
    void ProcessMgrEvent(wxFrameManagerEvent& event);

    int GetAction() const { return m_action; }
    const wxRect& GetLastHint() const { return m_lastHint; }
    // The window that shows the drop hint, null until a hint was first shown.
    wxDockHintWindow* GetHintWindow() const { return m_hintWindow; }
    wxDockInfoArray& GetDocks() { return m_docks; }
    wxDockUIPartArray& GetParts() { return m_parts; }

    // ---- floating frames report here ----
    void OnFloatingPaneActivated(wxWindow* window);
    void OnFloatingPaneResized(wxWindow* window, const wxSize& size);
    void OnFloatingPaneMoveStart(wxWindow* window);
    void OnFloatingPaneMoving(wxWindow* window);
    void OnFloatingPaneMoved(wxWindow* window);
    void OnFloatingPaneClosed(wxWindow* window);

private:
    void LayoutAddDock(wxSizer* container, wxDockInfo& dock, wxDockUIPartArray& parts, bool spacerOnly);
    void LayoutAddPane(wxSizer* container, wxDockInfo& dock, wxPaneInfo& pane, wxDockUIPartArray& parts,
                       bool spacerOnly);
    void ComputeDockSizes(wxDockInfo& dock, const wxSize& client);
    // A toolbar row longer than the frame: the toolbars that do not fit after the first wrap to a
    // new row just inside it, and the rest are pulled back from the row's end. `sizes` are the
    // panes' lengths along the row, `length` the frame's.
    void FitToolbarRow(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxDockInfo& dock,
                       const std::vector<int>& sizes, int length);
    // Moves a pane along its row for want of room, keeping where the user had a toolbar.
    static void MoveForRoom(wxPaneInfo& pane, int position);
    // Sets every dock's laid size: its size, less what the centre needs to keep a third of the
    // client area for its picture, beside what its pane cannot do without, across the docks of
    // ordinary panes; toolbar rows keep theirs.
    void KeepRoomForCentre(wxDockInfoArray& docks, const wxSize& client) const;
    // Leaves out the toolbar rows across the frame, the last first, that would take the room the
    // picture keeps and the other panes cannot do without.
    void LeaveOutRowsWithoutRoom(wxDockInfoArray& docks, const wxSize& client) const;
    // The height the tallest of the panes beside the centre cannot do without.
    int LeastBeside(const wxDockInfoArray& docks) const;
    // What the centre pane needs beside its picture (the centre keeps a third for that), across
    // the frame or along it: its least size.
    static int CentreOverhead(const wxDockInfoArray& docks, bool horizontal);
    // Moves the panes of `dock` from index `first` on into a new dock of the next row.
    static void WrapToNewRow(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxDockInfo& dock, size_t first);
    void SendLayoutEvent(wxPaneInfo& pane, int direction);
    void SendToFrame(const wxEventType& type);
    void CreateFloatingFrame(wxPaneInfo& pane);
    void DestroyFloatingFrame(wxPaneInfo& pane);
    // The rectangles of `parts` from a trial sizer laid out at the frame's client size.
    void LayoutTrial(wxPaneInfoArray& panes, wxDockInfoArray& docks, wxDockUIPartArray& parts);
    // The bands along the frame's edges; false when the point lies in none.
    bool DropAtEdge(wxDockInfoArray& docks, wxPaneInfo& target, wxPaneInfo& drop, const wxPoint& point,
                    const wxPoint& offset, bool& result);
    bool DropToolbar(wxPaneInfoArray& panes, wxPaneInfo& target, wxPaneInfo& drop, wxDockUIPart* part,
                     const wxPoint& point, const wxPoint& offset);
    bool DropPane(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxPaneInfo& target, wxPaneInfo& drop,
                  wxDockUIPart* part, const wxPoint& point);
    void UpdateButtonOnScreen(wxDockUIPart* buttonPart, const wxMouseEvent& event);
    // False when a pane sash found nothing to resize.
    bool EndSashDrag(const wxPoint& pointer);
    bool ResizePanesAtSash(const wxPoint& newPos);
    void EndToolbarDrag();
    // The pointer in the frame's client coordinates, and its offset inside the floating frame.
    wxPoint FloatingPointerAndOffset(wxWindow* window, wxPoint& offset) const;

    void OnPaneButton(wxFrameManagerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnShow(wxShowEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // Ends the action of a press where `event` is: as its release when `released`, else as a press
    // whose release will not come, which neither resizes nor clicks; a pane or toolbar moved so
    // far stays where it was taken.
    void EndAction(const wxMouseEvent& event, bool released);
    void OnCaptureLost();
    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnHintFadeTimer(wxTimerEvent& event);

    wxFrame* m_frame = nullptr;
    wxDockArt* m_art = nullptr;
    unsigned int m_flags = 0;
    wxPaneInfoArray m_panes;
    wxDockInfoArray m_docks;
    wxDockUIPartArray m_parts;
    int m_action = ActionNone;
    wxPoint m_actionStart;
    wxPoint m_actionOffset;
    wxDockUIPart* m_actionPart = nullptr;
    wxWindow* m_actionWindow = nullptr;
    wxRect m_actionHintRect;
    wxDockUIPart* m_hoverButton = nullptr;
    wxRect m_lastHint;
    wxPoint m_lastMouse;
    wxTimer m_hintTimer;
    // The screen cannot be drawn on directly here: hints are shown by windows of their own.
    wxDockHintWindow* m_hintWindow = nullptr;
    wxDockHintWindow* m_resizeHintWindow = nullptr;
    // Whether the frame was shown: floating panes are shown only after it.
    bool m_frameOnScreen = false;
    // The client width the toolbar rows were last fitted to.
    int m_fittedWidth = -1;
    // The frame's mouse, held from a press on a sash, caption or button to its release.
    std::unique_ptr<ocMouseCapture> m_capture;

    wxDECLARE_EVENT_TABLE();
};
