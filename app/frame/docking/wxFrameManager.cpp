// Panes and layout: the pane list, docks of sides, layers and rows, and the sizer tree built
// from them at every Update.
#include "frame/docking/wxFrameManager.h"

#include "frame/docking/wxFloatingPane.h"
#include "frame/ocOnScreen.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <set>

namespace
{
// Records one laid-out piece; returns it so that callers can complete it.
wxDockUIPart& AddPart(wxDockUIPartArray& parts, int type, int orientation, wxDockInfo* dock, wxPaneInfo* pane,
                      wxSizer* container, wxSizerItem* item, wxPaneButton* button = nullptr)
{
    wxDockUIPart part;
    part.type = type;
    part.orientation = orientation;
    part.dock = dock;
    part.pane = pane;
    part.button = button;
    part.container = container;
    part.sizer_item = item;
    // The array stores a copy of `part`, and that copy keeps its address while more parts are
    // added. The returned reference stays valid until `parts` is cleared.
    return parts.Add(part);
}

// The size a pane would like in a dock of `direction`: its best size, else its minimum, else the
// window's current size.
wxSize WantedSize(const wxPaneInfo& pane, int direction)
{
    // For the centre BestSize gives `float_size`, so a centre pane without one goes on to its
    // minimum and then to its window. A size counts as unset only when both numbers are -1: (200,
    // -1) is used as it stands.
    wxSize size = pane.BestSize(direction);
    if (size == wxDefaultSize)
        size = pane.min_size;
    if (size == wxDefaultSize && pane.window)
        size = pane.window->GetSize();
    return size;
}
}  // namespace

// These handlers see the frame's events because SetFrame pushes the manager onto the frame's
// handler chain, ahead of the frame itself. A handler for an event the frame must hear too, as in
// OnSize and OnShow, has to call Skip; without it the event ends here.
wxBEGIN_EVENT_TABLE(wxFrameManager, wxEvtHandler)
    EVT_AUI_PANEBUTTON(wxFrameManager::OnPaneButton)
    EVT_PAINT(wxFrameManager::OnPaint)
    EVT_ERASE_BACKGROUND(wxFrameManager::OnEraseBackground)
    EVT_SHOW(wxFrameManager::OnShow)
    EVT_SIZE(wxFrameManager::OnSize)
    EVT_SET_CURSOR(wxFrameManager::OnSetCursor)
    EVT_LEFT_DOWN(wxFrameManager::OnLeftDown)
    EVT_LEFT_UP(wxFrameManager::OnLeftUp)
    EVT_MOTION(wxFrameManager::OnMotion)
    EVT_LEAVE_WINDOW(wxFrameManager::OnLeaveWindow)
    EVT_CHILD_FOCUS(wxFrameManager::OnChildFocus)
    EVT_TIMER(wxFrameManager::HintFadeTimerId, wxFrameManager::OnHintFadeTimer)
wxEND_EVENT_TABLE()

wxFrameManager::wxFrameManager(wxFrame* frame, unsigned int flags)
    : m_art(new wxDefaultDockArt), m_flags(flags), m_hintTimer(this, HintFadeTimerId)
{
    // With a null frame nothing is hooked up, and SetFrame has to follow before Update, which uses
    // `m_frame` untested. wxFloatingPane works this way: its manager is a member built with null
    // and attached in the constructor's body.
    if (frame)
        SetFrame(frame);
}

wxFrameManager::~wxFrameManager()
{
    // Frees the art only. The manager is still on the frame's handler chain unless UnInit ran
    // first, so the owner must call UnInit while the frame is alive, as wxFloatingPane's
    // destructor does.
    delete m_art;
}

void wxFrameManager::SetFrame(wxFrame* frame)
{
    m_frame = frame;
    // Floating frames are held back while this is false; OnShow keeps it current from here on.
    m_frameOnScreen = frame->IsShown();
    m_frame->PushEventHandler(this);
    m_capture = std::make_unique<ocMouseCapture>(frame, [this] { OnCaptureLost(); }, this);
    if (wxMDIParentFrame* mdi = dynamic_cast<wxMDIParentFrame*>(frame))
    {
        // CenterPane assigns the whole state, border included, so the border bit can be cleared
        // only after it. The client window of an MDI frame then takes the centre like any other
        // pane.
        wxPaneInfo info;
        info.name = wxS("mdiclient");
        info.CenterPane();
        info.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneBorder);
        AddPane(mdi->GetClientWindow(), info);
    }
}

void wxFrameManager::UnInit()
{
    // Takes this handler out wherever it stands in the chain, so handlers pushed later by others
    // do not matter. `m_frame` is null when no frame was ever set.
    if (m_frame)
        m_frame->RemoveEventHandler(this);
}

void wxFrameManager::SetArtProvider(wxDockArt* art)
{
    // The manager owns `art` from here on and deletes it with the next change or in the
    // destructor. Metrics are read during layout, so new sizes show after the next Update; a dock
    // whose size is already set keeps that size.
    delete m_art;
    m_art = art;
}

// A miss hands out the one shared null record, so a caller must test `.window` before it writes to
// the result. A hit refers to the live record, which stays in place until its pane is detached.
wxPaneInfo& wxFrameManager::GetPane(wxWindow* window)
{
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
        if (m_panes[i].window == window)
            return m_panes[i];
    return wxNullPaneInfo;
}

// AddPane does not check names for duplicates: of two panes with the same name, the one added
// first is found.
wxPaneInfo& wxFrameManager::GetPane(const wxString& name)
{
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
        if (m_panes[i].name == name)
            return m_panes[i];
    return wxNullPaneInfo;
}

bool wxFrameManager::AddPane(wxWindow* window, const wxPaneInfo& info)
{
    if (!window)
        return false;
    if (info.window && GetPane(info.window).window)
        return false;

    // Add stores a copy, so the changes below go to the manager's own record and leave the
    // caller's `info` as it was.
    wxPaneInfo& pane = m_panes.Add(info);
    pane.window = window;
    // The made-up name is four numbers of eight hex digits each, 32 characters in all. The count
    // already includes the new pane, so it ends in 00000001 for the first one.
    if (pane.name.empty())
        pane.name = wxString::Format(wxS("%08x%08x%08x%08x"), static_cast<unsigned int>(reinterpret_cast<uintptr_t>(window)),
                                     static_cast<unsigned int>(time(nullptr)), static_cast<unsigned int>(clock()),
                                     static_cast<unsigned int>(m_panes.GetCount()));
    // In a box sizer a proportion of 0 means that an item does not stretch. Giving unset panes the
    // same large number lets them share their dock equally.
    if (pane.proportion == 0)
        pane.proportion = 100000;
    if (pane.Has(wxPaneInfo::PaneCloseButton) && pane.buttons.IsEmpty())
    {
        wxPaneButton button;
        button.id = wxPaneButton::ButtonClose;
        pane.buttons.Add(button);
    }
    // Only sizes still unset are filled in, so a caller may give some sides and leave the others.
    // The result is raised to the minimum in each direction: a client size of 80 x 300 with a
    // minimum of 120 x 200 gives 120 x 300.
    for (wxSize& best : pane.best_sizes)
    {
        if (best != wxDefaultSize)
            continue;
        if (wxToolBar* toolbar = dynamic_cast<wxToolBar*>(window))
        {
            best = toolbar->GetBestSize();
            best.y += 1;
        }
        else
            best = window->GetClientSize();
        if (pane.min_size != wxDefaultSize)
            best.IncTo(pane.min_size);
    }
    return true;
}

bool wxFrameManager::AddPane(wxWindow* window, int side, const wxString& caption)
{
    // A side that matches none of the cases keeps the record's default, the left dock. The centre
    // goes through CenterPane because it changes the state bits as well as the direction.
    wxPaneInfo info;
    info.caption = caption;
    switch (side)
    {
    case wxLEFT:
        info.direction = wxPaneInfo::DockLeft;
        break;
    case wxRIGHT:
        info.direction = wxPaneInfo::DockRight;
        break;
    case wxTOP:
        info.direction = wxPaneInfo::DockTop;
        break;
    case wxBOTTOM:
        info.direction = wxPaneInfo::DockBottom;
        break;
    case wxCENTER:
        info.CenterPane();
        break;
    default:
        break;
    }
    return AddPane(window, info);
}

bool wxFrameManager::InsertPane(wxWindow* window, const wxPaneInfo& info, int level)
{
    // Room is made before the pane is placed: inserting at row 1 first moves the docked panes of
    // rows 1 and 2 to rows 2 and 3. A pane already in the list may be moved along with them, which
    // does no harm, since its place is overwritten below.
    switch (level)
    {
    case InsertLevelPane:
        DoInsertPane(m_panes, info.direction, info.layer, info.row, info.position);
        break;
    case InsertLevelRow:
        DoInsertDockRow(m_panes, info.direction, info.layer, info.row);
        break;
    case InsertLevelLayer:
        DoInsertDockLayer(m_panes, info.direction, info.layer);
        break;
    default:
        break;
    }

    wxPaneInfo& existing = GetPane(window);
    if (!existing.window)
        return AddPane(window, info);
    // For a window that is already managed, only the place is taken from `info`; its caption,
    // buttons and docked sizes stay. An unset floating position or size leaves the stored one
    // alone.
    if (!info.Has(wxPaneInfo::PaneFloating))
    {
        existing.direction = info.direction;
        existing.layer = info.layer;
        existing.row = info.row;
        existing.position = info.position;
    }
    else
    {
        existing.state |= wxPaneInfo::PaneFloating;
        if (info.float_pos != wxDefaultPosition)
            existing.float_pos = info.float_pos;
        if (info.float_size != wxDefaultSize)
            existing.float_size = info.float_size;
    }
    return true;
}

bool wxFrameManager::DetachPane(wxWindow* window)
{
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = m_panes[i];
        if (pane.window != window)
            continue;
        // This has to come before the record goes: it moves the window back into the main frame,
        // and without that the window would be destroyed along with its floating frame.
        if (pane.frame)
            DestroyFloatingFrame(pane);
        // The docks and parts of the last layout point at the record about to go: drop them so
        // that painting and the mouse never reach it before the next Update.
        for (size_t d = 0; d < m_docks.GetCount(); ++d)
            m_docks[d].panes.Clear();
        m_parts.Clear();
        m_hoverButton = nullptr;
        m_actionPart = nullptr;
        // Ends the life of the record that `pane` refers to, so nothing may use it after this
        // line. The window itself is not destroyed and stays a child of the frame.
        m_panes.RemoveAt(i);
        return true;
    }
    return false;
}

// Brings the pane's window home and disposes of its floating frame; `pane.frame` must not be null.
// The order matters: the floating frame's own manager forgets the window first, then the window
// changes parent, and only then is the frame destroyed, because a frame takes its children with
// it. Destroy deletes a top-level window later, at idle time.
void wxFrameManager::DestroyFloatingFrame(wxPaneInfo& pane)
{
    wxFloatingPane* floating = static_cast<wxFloatingPane*>(pane.frame);
    pane.window->SetSize(1, 1);
    floating->Show(false);
    floating->ReleasePaneWindow();
    pane.window->Reparent(m_frame);
    floating->SetSizer(nullptr);
    floating->Destroy();
    pane.frame = nullptr;
}

void wxFrameManager::CreateFloatingFrame(wxPaneInfo& pane)
{
    // The window hears that it is leaving the docks before its parent changes.
    SendLayoutEvent(pane, wxPaneInfo::DockNone);
    // Made with a resize border whatever the pane: the toolkit keeps a frame made without one at
    // the size it was created with, whatever size is set before it shows. The floating frame
    // takes the border away from a pane that is not resizable once its size is set.
    const long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT |
                       wxFRAME_NO_TASKBAR | wxRESIZE_BORDER;
    wxFloatingPane* floating = new wxFloatingPane(m_frame, this, wxID_ANY, pane.float_pos, pane.float_size, style);
    floating->SetPaneWindow(pane);
    // Set only after the window has moved in. Size reports that arrive before this are ignored,
    // because OnFloatingPaneResized writes `float_size` only for a pane that has a frame;
    // otherwise passing sizes would replace the stored one.
    pane.frame = floating;
    if (pane.float_size != wxDefaultSize)
        floating->SetClientSize(pane.float_size);
    // The pane's window makes do with the room left (a wizard page scrolls).
    if (KeepInWorkArea(floating))
        pane.float_pos = floating->GetPosition();
    // A floating pane belongs to the frame and stays above it: shown before the frame, it would
    // come up under it.
    if (!pane.Has(wxPaneInfo::PaneHidden) && m_frameOnScreen)
        floating->Show();
}

wxWindow* wxFrameManager::GetPaneWindow(wxWindow* window)
{
    // The cast gives null both for a null pointer and for a window that is no floating frame, so a
    // caller may ask about either.
    wxFloatingPane* floating = dynamic_cast<wxFloatingPane*>(window);
    return floating ? floating->GetPaneWindow() : nullptr;
}

void wxFrameManager::SendLayoutEvent(wxPaneInfo& pane, int direction)
{
    if (!pane.window)
        return;
    // The event carries the live record and is handled before this returns, so what a handler
    // changes in the pane is seen by the layout that follows.
    wxFrameManagerEvent event(wxEVT_AUI_LAYOUT);
    event.pane = &pane;
    event.direction = direction;
    pane.window->ProcessWindowEvent(event);
}

void wxFrameManager::SendToFrame(const wxEventType& type)
{
    // The event enters at the top of the frame's handler chain and so passes the manager's own
    // table before it reaches the frame. Its `pane` stays null.
    wxFrameManagerEvent event(type);
    m_frame->ProcessWindowEvent(event);
}

void wxFrameManager::Update()
{
    // Rebuilds the whole layout from the pane records: drops the old sizer, brings docked windows
    // home, builds a new tree, settles which windows show, and then lays out and paints. Call it
    // after changing records; until then the change does not show. The frame and the pane windows
    // stay frozen throughout, so the steps between are not seen.
    m_frame->Freeze();
    m_frame->SetSizer(nullptr);
    // The old parts pointed into the sizer just deleted.
    m_parts.Clear();
    m_hoverButton = nullptr;
    m_actionPart = nullptr;

    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = m_panes[i];
        // Matched by the Thaw in the last loop, which walks the same list with the same test.
        // Panes must therefore not be added or removed in between, not even by a handler of the
        // layout event sent here.
        if (pane.window)
            pane.window->Freeze();
        // A pane that lost its floating bit must be a child of the frame again before LayoutAll
        // puts its window into the frame's sizer.
        if (!pane.Has(wxPaneInfo::PaneFloating) && pane.frame)
            DestroyFloatingFrame(pane);
        if (!pane.Has(wxPaneInfo::PaneFloating))
            SendLayoutEvent(pane, pane.direction);
    }

    wxSizer* sizer = LayoutAll(m_panes, m_docks, m_parts, false);

    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = m_panes[i];
        const bool hidden = pane.Has(wxPaneInfo::PaneHidden);
        if (pane.Has(wxPaneInfo::PaneFloating))
        {
            if (pane.frame)
            {
                // An unset size or position leaves the frame as it is.
                if (pane.float_size != wxDefaultSize && pane.frame->GetClientSize() != pane.float_size)
                    pane.frame->SetClientSize(pane.float_size);
                if (pane.float_pos != wxDefaultPosition && pane.frame->GetPosition() != pane.float_pos)
                    pane.frame->Move(pane.float_pos);
                if (KeepInWorkArea(pane.frame))
                    pane.float_pos = pane.frame->GetPosition();
                pane.frame->Show(!hidden && m_frameOnScreen);
            }
            else
                CreateFloatingFrame(pane);
        }
        else if (pane.window)
            pane.window->Show(!hidden && !pane.no_room);
        if (!(m_flags & ManagerAllowActivePane))
            pane.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneActive);
    }

    // Until DoFrameLayout runs, `rect` still holds each pane's place in the last layout. The
    // copies let the last loop redraw only the docked windows that moved or changed size.
    std::vector<wxRect> oldRects(m_panes.GetCount());
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        const wxPaneInfo& pane = m_panes[i];
        if (pane.window && !pane.Has(wxPaneInfo::PaneHidden | wxPaneInfo::PaneFloating))
            oldRects[i] = pane.rect;
    }

    // The frame owns the new tree from here on. SetSizer also turns automatic layout on, so it is
    // turned off after it: OnSize does the layout itself and needs the part rectangles renewed
    // with it. KeepRoomForDocks comes before DoFrameLayout because it can enlarge the frame.
    m_frame->SetSizer(sizer);
    m_frame->SetAutoLayout(false);
    KeepRoomForDocks();
    DoFrameLayout();

    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = m_panes[i];
        if (!pane.window)
            continue;
        if (pane.window->IsShown() && !pane.Has(wxPaneInfo::PaneFloating) && pane.rect != oldRects[i])
        {
            pane.window->Refresh();
            pane.window->Update();
        }
        pane.window->Thaw();
    }

    Repaint();
    m_frame->Thaw();
}

void wxFrameManager::ComputeDockSizes(wxDockInfo& dock, const wxSize& client)
{
    const int border = m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int caption = m_art->GetMetric(wxDockArt::MetricCaptionSize);
    const bool horizontal = dock.IsHorizontal();

    // A size already set is kept; only a new dock is measured. A left dock with a pane 250 wide
    // and a border of 1 comes to 252. In a client area 900 wide the limit is 300 and it gets 252;
    // in one 600 wide it gets 200.
    if (dock.size == 0)
    {
        int size = 0;
        bool anyBorder = false, anyCaption = false;
        for (wxPaneInfo* pane : dock.panes)
        {
            const wxSize wanted = WantedSize(*pane, dock.direction);
            size = std::max(size, horizontal ? wanted.y : wanted.x);
            anyBorder |= pane->Has(wxPaneInfo::PaneBorder);
            anyCaption |= pane->Has(wxPaneInfo::PaneCaption);
        }
        if (anyBorder)
            size += 2 * border;
        // A caption lies above its window, so it adds to the height of a top or bottom dock but
        // not to the width of a dock at the side.
        if (horizontal && anyCaption)
            size += caption;
        // A new dock of resizable panes takes at most a third of the frame; one of fixed panes
        // asks for all it needs, and the layout leaves the centre its room.
        const int limit = dock.fixed ? size : horizontal ? client.y / 3 : client.x / 3;
        dock.size = std::max(10, std::min(size, limit));
    }

    // The least size is worked out at every layout, from the panes that state one. It outranks the
    // limit of a third: a pane that needs 220 with a border of 1 gives 222, and a dock cut to 200
    // above is raised to that.
    int minSize = 0;
    bool minBorder = false, minCaption = false, anyMin = false;
    for (wxPaneInfo* pane : dock.panes)
    {
        const wxSize least = pane->LeastSize(dock.direction);
        if (least == wxDefaultSize)
            continue;
        anyMin = true;
        minSize = std::max(minSize, horizontal ? least.y : least.x);
        minBorder |= pane->Has(wxPaneInfo::PaneBorder);
        minCaption |= pane->Has(wxPaneInfo::PaneCaption);
    }
    if (anyMin)
    {
        if (minBorder)
            minSize += 2 * border;
        if (minCaption && horizontal)
            minSize += caption;
    }
    dock.min_size = minSize;
    dock.size = std::max(dock.size, dock.min_size);
}

// Turns pane records into a sizer tree and the list of parts that belong to it. Panes are first
// sorted into docks; the docks are measured and toolbars fitted; then the tree is nested from the
// centre outwards, each layer around the one before. `docks` keeps its sizes from call to call.
// With `spacerOnly`, spacers stand in for the windows, so a trial layout does not touch them. The
// caller gets the tree and must hand it to an owner.
wxSizer* wxFrameManager::LayoutAll(wxPaneInfoArray& panes, wxDockInfoArray& docks, wxDockUIPartArray& parts,
                                   bool spacerOnly)
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    const wxSize client = m_frame->GetClientSize();

    // Every layout fits the toolbars the user arranged to the window's width afresh: rows wrapped
    // for a narrow window join again in a wider one. A toolbar being dragged keeps the place the
    // pointer gives it.
    bool dragging = false;
    for (size_t i = 0; i < panes.GetCount(); ++i)
        dragging |= panes[i].Has(wxPaneInfo::PaneActionMarker);
    if (!spacerOnly && !dragging)
        RestoreArrangedToolbars(panes);
    // ToolbarRoomChanged compares this width with the current one to tell when the rows must be
    // fitted again.
    if (!spacerOnly && m_frameOnScreen)
        m_fittedWidth = client.x;

    // Only the pane lists are emptied. The docks themselves stay, because they hold the sizes that
    // the next layout should keep.
    for (size_t i = 0; i < docks.GetCount(); ++i)
        docks[i].panes.Clear();

    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = panes[i];
        wxDockInfoPtrArray found;
        FindDocks(docks, pane.direction, pane.layer, pane.row, found);
        wxDockInfo* dock = nullptr;
        if (found.empty())
        {
            // The new dock's size of 0 makes ComputeDockSizes measure it. One is made for a
            // floating or hidden pane too; if nothing else joins it, it is removed again below.
            wxDockInfo fresh;
            fresh.direction = pane.direction;
            fresh.layer = pane.layer;
            fresh.row = pane.row;
            dock = &docks.Add(fresh);
        }
        else
            dock = found[0];
        if (pane.Has(wxPaneInfo::PaneFloating | wxPaneInfo::PaneHidden))
        {
            // Only a row leaves a toolbar out for want of room; out of every row it has room.
            pane.no_room = false;
            RemovePaneFromDocks(docks, pane);
        }
        else
        {
            RemovePaneFromDocks(docks, pane, dock);
            if (!FindPaneInDock(*dock, pane.window))
                dock->panes.Add(&pane);
        }
    }

    // Walking backwards keeps the indexes still to come valid while docks are removed. A dock that
    // goes takes its size with it, so one whose last pane was hidden is measured afresh when the
    // pane returns. The tests for `fixed` and `toolbar` below rely on this step, since both would
    // hold for an empty list.
    for (size_t i = docks.GetCount(); i-- > 0;)
        if (docks[i].panes.empty())
            docks.RemoveAt(i);

    // The count is read again on each turn on purpose: FitToolbarRow can append a dock for
    // toolbars that did not fit, and this loop then reaches that dock and sorts, measures and fits
    // it as well. `dock` stays valid meanwhile, because the array does not move its elements.
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        wxDockInfo& dock = docks[i];
        // Panes with equal positions stay in the order of the pane list, so repeated layouts do
        // not swap them.
        std::stable_sort(dock.panes.begin(), dock.panes.end(),
                         [](const wxPaneInfo* a, const wxPaneInfo* b) { return a->position < b->position; });
        dock.fixed = std::none_of(dock.panes.begin(), dock.panes.end(),
                                  [](const wxPaneInfo* p) { return p->Has(wxPaneInfo::PaneResizable); });
        dock.toolbar = std::all_of(dock.panes.begin(), dock.panes.end(),
                                   [](const wxPaneInfo* p) { return p->Has(wxPaneInfo::PaneToolbar); });
        ComputeDockSizes(dock, client);
        // Positions mean two things. In a dock with a resizable pane they are plain order numbers,
        // closed up here to 0, 1, 2; in a fixed dock they are distances in pixels from the dock's
        // start.
        if (!dock.fixed)
        {
            for (size_t p = 0; p < dock.panes.size(); ++p)
                dock.panes[p]->position = static_cast<int>(p);
        }
        else if (std::none_of(dock.panes.begin(), dock.panes.end(),
                              [](const wxPaneInfo* p) { return p->Has(wxPaneInfo::PaneActionMarker); }))
        {
            // Overlapping toolbars are pushed along the dock, and keep their new places.
            std::vector<int> positions, sizes;
            GetPanePositionsAndSizes(dock, positions, sizes);
            int offset = 0;
            for (size_t p = 0; p < dock.panes.size(); ++p)
            {
                // With toolbars at 0 and 50 that are 120 and 80 long, the first stays, the second
                // moves to 120 and the next may start at 200.
                MoveForRoom(*dock.panes[p], std::max(positions[p], offset));
                offset = dock.panes[p]->position + sizes[p];
            }
            // Only a size the user sees is final: a frame still being built has some other.
            if (dock.toolbar && m_frame->IsShown())
                FitToolbarRow(docks, panes, dock, sizes, DockLength(dock));
        }
    }

    // Both steps need the dock sizes computed above, and this order: the second leaves out of its
    // sums the rows that the first has marked.
    LeaveOutRowsWithoutRoom(docks, client);
    KeepRoomForCentre(docks, client);

    parts.Clear();
    int maxLayer = 0;
    for (size_t i = 0; i < docks.GetCount(); ++i)
        maxLayer = std::max(maxLayer, docks[i].layer);

    wxSizer* inner = nullptr;
    for (int layer = 0; layer <= maxLayer; ++layer)
    {
        wxDockInfoPtrArray found;
        FindDocks(docks, -1, layer, -1, found);
        if (found.empty())
            continue;

        // A layer is a column: top docks, a middle row, bottom docks. The middle row holds the
        // left docks, what the inner layers built, and the right docks. Row 0 lies nearest the
        // frame's edge on every side, which is why the right and bottom docks are added in
        // reverse.
        wxBoxSizer* layerContainer = new wxBoxSizer(wxVERTICAL);
        FindDocks(docks, wxPaneInfo::DockTop, layer, -1, found);
        RenumberDockRows(found);
        for (wxDockInfo* dock : found)
            LayoutAddDock(layerContainer, *dock, parts, spacerOnly);

        wxBoxSizer* middle = new wxBoxSizer(wxHORIZONTAL);
        FindDocks(docks, wxPaneInfo::DockLeft, layer, -1, found);
        RenumberDockRows(found);
        for (wxDockInfo* dock : found)
            LayoutAddDock(middle, *dock, parts, spacerOnly);

        // The first layer with a dock in it takes the centre, or a background piece when there is
        // no centre dock; later layers wrap what is already built. Layers without docks were
        // skipped above, so gaps in the numbers do no harm.
        if (inner)
            middle->Add(inner, 1, wxEXPAND);
        else
        {
            FindDocks(docks, wxPaneInfo::DockCenter, -1, -1, found);
            if (found.empty())
            {
                wxSizerItem* item = middle->Add(1, 1, 1, wxEXPAND);
                AddPart(parts, wxDockUIPart::PartBackground, wxHORIZONTAL, nullptr, nullptr, middle, item);
            }
            for (wxDockInfo* dock : found)
                LayoutAddDock(middle, *dock, parts, spacerOnly);
        }

        FindDocks(docks, wxPaneInfo::DockRight, layer, -1, found);
        RenumberDockRows(found);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            LayoutAddDock(middle, **it, parts, spacerOnly);

        layerContainer->Add(middle, 1, wxEXPAND);

        FindDocks(docks, wxPaneInfo::DockBottom, layer, -1, found);
        RenumberDockRows(found);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            LayoutAddDock(layerContainer, **it, parts, spacerOnly);

        inner = layerContainer;
    }

    // Without a single dock the whole client area becomes one background part.
    if (!inner)
    {
        inner = new wxBoxSizer(wxVERTICAL);
        wxSizerItem* item = inner->Add(1, 1, 1, wxEXPAND);
        AddPart(parts, wxDockUIPart::PartBackground, wxHORIZONTAL, nullptr, nullptr, nullptr, item);
    }
    top->Add(inner, 1, wxEXPAND);
    return top;
}

void wxFrameManager::LayoutAddDock(wxSizer* container, wxDockInfo& dock, wxDockUIPartArray& parts, bool spacerOnly)
{
    // A row left out gets no sizer item and no parts. Marking its panes makes Update hide their
    // windows, which would otherwise stay where they last were.
    if (dock.left_out)
    {
        for (wxPaneInfo* pane : dock.panes)
            pane->no_room = true;
        return;
    }
    const int sash = m_art->GetMetric(wxDockArt::MetricSashSize);
    const int orientation = dock.IsHorizontal() ? wxHORIZONTAL : wxVERTICAL;
    const int across = dock.IsHorizontal() ? wxVERTICAL : wxHORIZONTAL;

    std::vector<int> positions, sizes;
    std::vector<bool> room;
    // In a fixed dock each pane is told afresh whether it has room, so a toolbar that was left out
    // returns here once the row is long enough.
    if (dock.fixed)
    {
        GetPanePositionsAndSizes(dock, positions, sizes);
        room = PanesWithRoom(dock, positions, sizes);
        for (size_t i = 0; i < dock.panes.size(); ++i)
            dock.panes[i]->no_room = !room[i];
    }

    // A dock's sash lies on its inner side; centre and fixed docks have none.
    if (!dock.fixed && (dock.direction == wxPaneInfo::DockRight || dock.direction == wxPaneInfo::DockBottom))
    {
        wxSizerItem* item = container->Add(sash, sash, 0, wxEXPAND);
        AddPart(parts, wxDockUIPart::PartDockSash, orientation, &dock, nullptr, container, item);
    }

    wxBoxSizer* dockSizer = new wxBoxSizer(orientation);
    if (dock.fixed)
    {
        int offset = 0;
        for (size_t i = 0; i < dock.panes.size(); ++i)
        {
            if (!room[i])
                continue;
            // A sizer packs its items, so gaps become spacers. Panes at 40 and 200 that are each
            // 100 long give a spacer of 40, the first pane up to 140, a spacer of 60, and the
            // second pane.
            if (positions[i] > offset)
            {
                const int gap = positions[i] - offset;
                wxSizerItem* item =
                    dock.IsHorizontal() ? dockSizer->Add(gap, 1, 0, wxEXPAND) : dockSizer->Add(1, gap, 0, wxEXPAND);
                AddPart(parts, wxDockUIPart::PartBackground, across, &dock, nullptr, dockSizer, item);
                offset += gap;
            }
            LayoutAddPane(dockSizer, dock, *dock.panes[i], parts, spacerOnly);
            offset += sizes[i];
        }
        // The rest of the dock is background, unless a pane spans it.
        const int rest = dock.toolbar ? 1 : 0;
        wxSizerItem* item = dockSizer->Add(rest, rest, rest, wxEXPAND);
        AddPart(parts, wxDockUIPart::PartBackground, orientation, &dock, nullptr, dockSizer, item);
    }
    else
    {
        for (size_t i = 0; i < dock.panes.size(); ++i)
        {
            // The sash between two panes is recorded with the pane before it.
            if (i > 0)
            {
                wxSizerItem* item = dockSizer->Add(sash, sash, 0, wxEXPAND);
                AddPart(parts, wxDockUIPart::PartPaneSash, across, &dock, dock.panes[i - 1], dockSizer, item);
            }
            LayoutAddPane(dockSizer, dock, *dock.panes[i], parts, spacerOnly);
        }
    }

    // The centre stretches; any other dock keeps a fixed extent, set just below. That extent is
    // `laid_size`, not `size`, so a dock squeezed in a small frame still remembers the size it
    // should return to.
    wxSizerItem* item = container->Add(dockSizer, dock.direction == wxPaneInfo::DockCenter ? 1 : 0, wxEXPAND);
    AddPart(parts, wxDockUIPart::PartDock, orientation, &dock, nullptr, container, item);
    if (dock.IsHorizontal())
        container->SetItemMinSize(dockSizer, 0, dock.laid_size);
    else
        container->SetItemMinSize(dockSizer, dock.laid_size, 0);

    if (!dock.fixed && (dock.direction == wxPaneInfo::DockTop || dock.direction == wxPaneInfo::DockLeft))
    {
        wxSizerItem* sashItem = container->Add(sash, sash, 0, wxEXPAND);
        AddPart(parts, wxDockUIPart::PartDockSash, orientation, &dock, nullptr, container, sashItem);
    }
}

// Builds one pane as a row with the gripper at the left and a column beside it, which holds the
// caption above the window; the border is the space around the whole. Each visible piece is also
// recorded as a part, and DoFrameLayout later fills in its rectangle.
void wxFrameManager::LayoutAddPane(wxSizer* container, wxDockInfo& dock, wxPaneInfo& pane, wxDockUIPartArray& parts,
                                   bool spacerOnly)
{
    const int captionSize = m_art->GetMetric(wxDockArt::MetricCaptionSize);
    const int gripperSize = m_art->GetMetric(wxDockArt::MetricGripperSize);
    const int borderSize = m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int buttonSize = m_art->GetMetric(wxDockArt::MetricPaneButtonSize);
    const int orientation = dock.IsHorizontal() ? wxHORIZONTAL : wxVERTICAL;
    int proportion = pane.proportion;

    wxBoxSizer* paneSizer = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    if (pane.Has(wxPaneInfo::PaneGripper))
    {
        wxSizerItem* item = paneSizer->Add(gripperSize, 1, 0, wxEXPAND);
        AddPart(parts, wxDockUIPart::PartGripper, orientation, &dock, &pane, paneSizer, item);
    }

    if (pane.Has(wxPaneInfo::PaneCaption))
    {
        wxBoxSizer* captionSizer = new wxBoxSizer(wxHORIZONTAL);
        wxSizerItem* item = captionSizer->Add(1, captionSize, 1, wxEXPAND);
        // The caption is recorded before its buttons so that Render, which draws in list order,
        // paints them over it. Its final sizer item does not exist yet, so the index is kept to
        // fill it in afterwards.
        const size_t captionPart = parts.GetCount();
        AddPart(parts, wxDockUIPart::PartCaption, orientation, &dock, &pane, column, item);
        for (size_t b = 0; b < pane.buttons.GetCount(); ++b)
        {
            wxSizerItem* buttonItem = captionSizer->Add(buttonSize, captionSize, 0, wxEXPAND);
            AddPart(parts, wxDockUIPart::PartPaneButton, orientation, &dock, &pane, captionSizer, buttonItem,
                    &pane.buttons[b]);
        }
        // The caption covers its whole row, buttons included.
        parts[captionPart].sizer_item = column->Add(captionSizer, 0, wxEXPAND);
    }

    wxSizerItem* paneItem = nullptr;
    if (spacerOnly)
        paneItem = column->Add(1, 1, 1, wxEXPAND);
    else
    {
        paneItem = column->Add(pane.window, 1, wxEXPAND);
        // Keeps the window's own size from holding the dock open. What the pane really needs is
        // set on the item further down.
        column->SetItemMinSize(pane.window, 1, 1);
    }
    AddPart(parts, wxDockUIPart::PartPane, orientation, &dock, &pane, column, paneItem);

    // A fixed pane without a minimum takes its best size as one. For a toolbar the proportion
    // becomes 0, so it keeps that length and the spacers of its row take up the rest.
    wxSize minSize = pane.min_size;
    if (!pane.Has(wxPaneInfo::PaneResizable) && minSize == wxDefaultSize)
    {
        minSize = pane.BestSize(dock.direction);
        // A pane other than a toolbar spans its dock: beside it there would be bare background.
        proportion = pane.Has(wxPaneInfo::PaneToolbar) ? 0 : 1;
    }
    // A pane gets no more across its dock than the dock is given: the rest is the centre's.
    if (!pane.Has(wxPaneInfo::PaneToolbar) && dock.direction != wxPaneInfo::DockCenter && minSize != wxDefaultSize)
    {
        // For a bottom dock laid out 150 high, with a border of 1 and a caption of 17, 131 is left
        // for the window: a minimum height of 200 is cut to 131. The result is at least 1, however
        // small the dock.
        int across = dock.laid_size;
        if (pane.Has(wxPaneInfo::PaneBorder))
            across -= 2 * borderSize;
        if (pane.Has(wxPaneInfo::PaneCaption))
            across -= captionSize;
        int& wanted = dock.IsHorizontal() ? minSize.y : minSize.x;
        wanted = std::max(1, std::min(wanted, across));
    }
    if (minSize != wxDefaultSize)
        paneItem->SetMinSize(minSize);

    paneSizer->Add(column, 1, wxEXPAND);

    if (pane.Has(wxPaneInfo::PaneBorder))
    {
        // The border is empty space kept by the sizer. DoFrameLayout adds it back to the item's
        // rectangle, so that the border part covers it.
        wxSizerItem* item = container->Add(paneSizer, proportion, wxEXPAND | wxALL, borderSize);
        AddPart(parts, wxDockUIPart::PartPaneBorder, orientation, &dock, &pane, container, item);
    }
    else
        container->Add(paneSizer, proportion, wxEXPAND);
}

// Gives the length a pane takes along its dock, borders and gripper included. A toolbar 300 wide
// with a gripper of 9 and no border takes 309 in a horizontal dock. The caption counts only in a
// vertical dock, where it lies along the same direction.
int wxFrameManager::PaneLength(const wxDockInfo& dock, const wxPaneInfo& pane) const
{
    int size = 0;
    if (pane.Has(wxPaneInfo::PaneBorder))
        size += 2 * m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    if (pane.Has(wxPaneInfo::PaneGripper))
        size += m_art->GetMetric(wxDockArt::MetricGripperSize);
    const wxSize best = pane.BestSize(dock.direction);
    if (dock.IsHorizontal())
        return size + best.x;
    if (pane.Has(wxPaneInfo::PaneCaption))
        size += m_art->GetMetric(wxDockArt::MetricCaptionSize);
    return size + best.y;
}

void wxFrameManager::FitToolbarRow(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxDockInfo& dock,
                                   const std::vector<int>& sizes, int length)
{
    // Counts how many toolbars fit when packed without gaps. With a length of 500 and three
    // toolbars of 200, the first two make 400 and the third would make 600, so two stay. Counting
    // starts at 1: the first toolbar stays however long it is, or wrapping would never end.
    // `sizes` must match the dock's panes and not be empty.
    size_t fitting = 1;
    for (int total = sizes[0]; fitting < sizes.size() && total + sizes[fitting] <= length; ++fitting)
        total += sizes[fitting];
    if (fitting < dock.panes.size())
        WrapToNewRow(docks, panes, dock, fitting);
    // Working back from the end pulls in what sticks out: with a length of 500 and toolbars of 200
    // at 0 and 350, the second moves to 300 and the first may reach no further than 300 and stays
    // at 0.
    int end = length;
    for (size_t i = fitting; i-- > 0;)
    {
        wxPaneInfo& pane = *dock.panes[i];
        MoveForRoom(pane, std::max(0, std::min(pane.position, end - sizes[i])));
        end = pane.position;
    }
}

// Moves a pane on the layout's behalf and remembers where the user had it. The user's place is
// stored at the first move only: a toolbar put at 400, then moved to 300 and on to 250, keeps 400
// as arranged and 250 as moved. RestoreArrangedToolbars needs both numbers to tell the layout's
// moves from the user's.
void wxFrameManager::MoveForRoom(wxPaneInfo& pane, int position)
{
    if (position == pane.position)
        return;
    if (pane.Has(wxPaneInfo::PaneToolbar) && pane.arranged_position < 0)
        pane.arranged_position = pane.position;
    pane.position = position;
    pane.moved_position = position;
}

void wxFrameManager::WrapToNewRow(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxDockInfo& dock, size_t first)
{
    // The row numbers in the pane records and in the docks must move together, since LayoutAll
    // finds a pane's dock by its numbers. The toolbars about to wrap still carry the old row here,
    // so the insertion passes them by.
    const int row = dock.row + 1;
    DoInsertDockRow(panes, dock.direction, dock.layer, row);
    for (size_t d = 0; d < docks.GetCount(); ++d)
        if (docks[d].direction == dock.direction && docks[d].layer == dock.layer && docks[d].row >= row)
            ++docks[d].row;

    wxDockInfo fresh;
    fresh.direction = dock.direction;
    fresh.layer = dock.layer;
    fresh.row = row;
    wxDockInfo& next = docks.Add(fresh);
    // The wrapped toolbars keep the gaps between them, from the new row's start.
    const int shift = dock.panes[first]->position;
    // The shift was read before the loop because the first move changes the value it came from.
    // Toolbars at 420 and 560 start the new row at 0 and 140.
    for (size_t i = first; i < dock.panes.size(); ++i)
    {
        wxPaneInfo* pane = dock.panes[i];
        pane->row = row;
        pane->wrapped = true;
        MoveForRoom(*pane, pane->position - shift);
        next.panes.Add(pane);
    }
    // Drops the pointers only; the records stay in the pane list. The caller's `sizes` is now
    // longer than this list, so it must not be used past `first`.
    dock.panes.resize(first);
}

// Fills both lists in the order of the dock's panes and leaves the records unchanged. Without a
// dragged pane the positions are the stored ones, overlaps included; with one, the others are
// arranged around it.
void wxFrameManager::GetPanePositionsAndSizes(wxDockInfo& dock, std::vector<int>& positions, std::vector<int>& sizes)
{
    positions.clear();
    sizes.clear();

    int actionPane = -1;
    for (size_t i = 0; i < dock.panes.size(); ++i)
    {
        const wxPaneInfo& pane = *dock.panes[i];
        if (pane.Has(wxPaneInfo::PaneActionMarker))
            actionPane = static_cast<int>(i);
        positions.push_back(pane.position);
        sizes.push_back(PaneLength(dock, pane));
    }
    if (actionPane < 0)
        return;

    // Toolbars before the dragged one give way towards the start, those after it are pushed on.
    for (int i = actionPane - 1; i >= 0; --i)
    {
        // Going from the dragged toolbar towards the start, each one is measured against its
        // already settled neighbour. One at 50 that is 100 long overlaps a dragged toolbar at 130
        // by 20 and goes back to 30.
        const int overlap = positions[i] + sizes[i] - positions[i + 1];
        if (overlap > 0)
            positions[i] -= overlap;
    }
    // If that dragged toolbar at 130 is 80 long, the next one may not start before 210: from 180
    // it is pushed there, and one already at 250 stays.
    int offset = 0;
    for (size_t i = static_cast<size_t>(actionPane); i < positions.size(); ++i)
    {
        positions[i] = std::max(positions[i], offset);
        offset = positions[i] + sizes[i];
    }
}

// Sets the frame's least size and enlarges the frame when it is below that. With 100 for the
// docks, 2 for the border and 98 for the centre, the height is 200 * 3 / 2 + 1 = 301:
// LeaveOutRowsWithoutRoom then keeps a third, 101, and the same 98 and 2, which leaves exactly
// 100.
void wxFrameManager::KeepRoomForDocks()
{
    // The toolbar rows, what the other panes along the top and the bottom cannot do without, and
    // the tallest of the panes beside the centre; across, the longest toolbar, which the toolkit
    // would otherwise cut short.
    const int border = 2 * m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int sash = m_art->GetMetric(wxDockArt::MetricSashSize);
    int across = 0, longest = 0;
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
    {
        const wxDockInfo& dock = m_docks[i];
        if (!dock.IsHorizontal())
            continue;
        // Toolbars count in full because a row cannot shrink; other docks count with the least
        // their panes accept. A fixed dock has no sash to add.
        across += (dock.toolbar ? dock.size : dock.min_size) + (dock.fixed ? 0 : sash);
        if (dock.toolbar)
            for (const wxPaneInfo* pane : dock.panes)
                longest = std::max(longest, PaneLength(dock, *pane));
    }
    // The docks across leave the picture its third (see KeepRoomForCentre), so they get what they
    // cannot do without only in a window half as high again. Never larger than the screen can
    // show, however many rows there are: the rows without room are left out.
    const int client =
        std::max(across + LeastBeside(m_docks), (across + border + CentreOverhead(m_docks, true)) * 3 / 2 + 1);
    const wxRect area = WorkAreaOf(m_frame);
    const wxSize outer = m_frame->ClientToWindowSize(wxSize(longest, client));
    const wxSize least(std::min(outer.x, area.width), std::min(outer.y, area.height));
    // Stops repetition. A change of size below can bring OnSize and with it another Update; the
    // new minimum is already in place by then, so a nested call that arrives at the same numbers
    // ends here.
    if (m_frame->GetMinSize() == least)
        return;
    m_frame->SetMinSize(least);
    // Rows wrapped after the window narrowed can ask for more than the height it was given.
    if (m_frame->GetSize().x < least.x || m_frame->GetSize().y < least.y)
        m_frame->SetSize(wxSize(std::max(m_frame->GetSize().x, least.x), std::max(m_frame->GetSize().y, least.y)));
}

// Panes in one side dock stand above each other, so their heights add up, while separate side
// docks stand next to each other, so the tallest counts. Panes of 100 and 80 with borders of 2
// need 184; beside a dock that needs 150 the result is 184. Panes that state no least size count
// as nothing.
int wxFrameManager::LeastBeside(const wxDockInfoArray& docks) const
{
    const int border = 2 * m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int caption = m_art->GetMetric(wxDockArt::MetricCaptionSize);
    int beside = 0;
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        const wxDockInfo& dock = docks[i];
        if (dock.IsHorizontal() || dock.direction == wxPaneInfo::DockCenter)
            continue;
        int length = 0;
        for (const wxPaneInfo* pane : dock.panes)
        {
            const wxSize least = pane->LeastSize(dock.direction);
            if (least != wxDefaultSize)
                length += least.y + (pane->Has(wxPaneInfo::PaneBorder) ? border : 0) +
                          (pane->Has(wxPaneInfo::PaneCaption) ? caption : 0);
        }
        beside = std::max(beside, length);
    }
    return beside;
}

void wxFrameManager::LeaveOutRowsWithoutRoom(wxDockInfoArray& docks, const wxSize& client) const
{
    const int border = m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int sash = m_art->GetMetric(wxDockArt::MetricSashSize);
    // The middle keeps the picture's third with what the centre pane needs beside it, or what the
    // panes beside the centre cannot do without; the other panes across keep their least.
    int room = client.y - std::max((client.y + 2) / 3 + CentreOverhead(docks, true) + 2 * border, LeastBeside(docks));
    // With a client height of 600, no stated need in the centre, a border of 1 and no side docks,
    // a third is 200, the border takes 2, and `room` starts at 398 for all the docks across.
    std::vector<wxDockInfo*> rows;
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        wxDockInfo& dock = docks[i];
        dock.left_out = false;
        if (!dock.IsHorizontal())
            continue;
        if (dock.toolbar)
            rows.push_back(&dock);
        else
            room -= dock.min_size + (dock.fixed ? 0 : sash);
    }
    // The rows nearest the edges stay: the built-in toolbars come first.
    std::stable_sort(rows.begin(), rows.end(), [](const wxDockInfo* a, const wxDockInfo* b) {
        // Higher layers lie further out and so come first; within a layer, row 0 is the outermost.
        return a->layer != b->layer ? a->layer > b->layer : a->row < b->row;
    });
    bool past = false;
    for (wxDockInfo* dock : rows)
    {
        // Once one row fails, the rows after it go too, even if they are small enough. With a room
        // of 50 and rows of 30, 30 and 10, the first stays and the other two are left out, so no
        // gap opens in the order.
        past = past || dock->size > room;
        dock->left_out = past;
        room -= dock->size;
    }
}

void wxFrameManager::RestoreArrangedToolbars(wxPaneInfoArray& panes)
{
    // The docked toolbars of each side and layer, by row.
    std::map<std::pair<int, int>, std::map<int, std::vector<wxPaneInfo*>>> sides;
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        // A toolbar arranged at 400 and moved by the layout to 300 goes back to 400 if it is still
        // at 300. If it is now at 120, it was placed anew: it keeps 120 and also the row it is in.
        // Hidden toolbars are treated alike; floating ones are left alone.
        wxPaneInfo& pane = panes[i];
        if (!pane.Has(wxPaneInfo::PaneToolbar) || pane.Has(wxPaneInfo::PaneFloating))
            continue;
        // A place given since the layout moved it is the toolbar's own.
        if (pane.arranged_position >= 0 && pane.position != pane.moved_position)
            pane.wrapped = false;
        else if (pane.arranged_position >= 0)
            pane.position = pane.arranged_position;
        pane.arranged_position = -1;
        sides[{pane.direction, pane.layer}][pane.row].push_back(&pane);
    }
    for (auto& side : sides)
    {
        // A wrapped toolbar goes back to the end of the row above; a row left empty goes.
        int row = -1;
        // The map hands out the rows in ascending order. Say row 0 holds A and B, row 1 holds a
        // wrapped C, and row 2 holds D: C joins row 0, no new number is used for its old row, and
        // D moves up to row 1. In the first row there is nothing above, so a wrapped toolbar stays
        // there.
        for (auto& stored : side.second)
        {
            const int above = row;
            if (std::any_of(stored.second.begin(), stored.second.end(),
                            [above](const wxPaneInfo* pane) { return !pane->wrapped || above < 0; }))
                ++row;
            for (wxPaneInfo* pane : stored.second)
            {
                pane->row = pane->wrapped && above >= 0 ? above : row;
                pane->wrapped = false;
            }
        }
    }
}

// Gives the most that a centre pane needs in one direction. An unset least size is -1 and loses
// against the starting 0, so the result is not negative.
int wxFrameManager::CentreOverhead(const wxDockInfoArray& docks, bool horizontal)
{
    int overhead = 0;
    for (size_t i = 0; i < docks.GetCount(); ++i)
        if (docks[i].direction == wxPaneInfo::DockCenter)
            for (const wxPaneInfo* pane : docks[i].panes)
            {
                const wxSize least = pane->LeastSize(wxPaneInfo::DockCenter);
                overhead = std::max(overhead, horizontal ? least.y : least.x);
            }
    return overhead;
}

void wxFrameManager::KeepRoomForCentre(wxDockInfoArray& docks, const wxSize& client) const
{
    const int sash = m_art->GetMetric(wxDockArt::MetricSashSize);
    const int border = m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    // Starting from the wanted size each time lets squeezed docks grow back when the frame does.
    for (size_t i = 0; i < docks.GetCount(); ++i)
        docks[i].laid_size = docks[i].size;
    for (bool horizontal : {true, false})
    {
        const int extent = horizontal ? client.y : client.x;
        // What the toolbars and the sashes take is theirs; the other docks share what is left
        // beyond the centre's third, what its pane needs beside that and its border.
        int room = extent - (extent + 2) / 3 - CentreOverhead(docks, horizontal) - 2 * border, wanted = 0;
        for (size_t i = 0; i < docks.GetCount(); ++i)
        {
            const wxDockInfo& dock = docks[i];
            if (dock.direction == wxPaneInfo::DockCenter || dock.IsHorizontal() != horizontal || dock.left_out)
                continue;
            if (dock.toolbar)
                room -= dock.size;
            else
                wanted += dock.size;
            if (!dock.fixed)
                room -= sash;
        }
        // Nothing is squeezed when all docks fit. The test for 0 also protects the division below
        // when only toolbars, or no docks at all, lie in this direction.
        if (wanted <= room || wanted == 0)
            continue;
        room = std::max(room, 0);
        for (size_t i = 0; i < docks.GetCount(); ++i)
        {
            // Each dock shrinks by the same ratio. In a width of 900 with a border of 1, two
            // sashes of 4 and no centre need, 900 - 300 - 2 - 8 = 590 is left; docks of 400 and
            // 300 want 700 and get 337 and 252. The product is formed in 64 bits so that it cannot
            // overflow, and a dock keeps at least 1.
            wxDockInfo& dock = docks[i];
            if (dock.direction != wxPaneInfo::DockCenter && dock.IsHorizontal() == horizontal && !dock.toolbar)
                dock.laid_size = std::max(1, static_cast<int>(static_cast<long long>(dock.size) * room / wanted));
        }
    }
}

// Positions the windows through the frame's sizer and then copies the resulting rectangles into
// the parts, docks and panes. It needs parts that belong to the current sizer, so it may run on
// its own after a resize, but after a change of panes only as part of Update.
void wxFrameManager::DoFrameLayout()
{
    m_frame->Layout();
    for (size_t i = 0; i < m_parts.GetCount(); ++i)
    {
        wxDockUIPart& part = m_parts[i];
        if (!part.sizer_item)
            continue;
        // A sizer item's rectangle leaves out its border, which is added back on each flagged
        // side: with a border of 1, an item at (11, 21) of 198 x 98 becomes a part at (10, 20) of
        // 200 x 100.
        wxRect rect = part.sizer_item->GetRect();
        const int flags = part.sizer_item->GetFlag();
        const int border = part.sizer_item->GetBorder();
        if (flags & wxTOP)
        {
            rect.y -= border;
            rect.height += border;
        }
        if (flags & wxLEFT)
        {
            rect.x -= border;
            rect.width += border;
        }
        if (flags & wxBOTTOM)
            rect.height += border;
        if (flags & wxRIGHT)
            rect.width += border;
        part.rect = rect;
        if (part.type == wxDockUIPart::PartDock)
            part.dock->rect = rect;
        else if (part.type == wxDockUIPart::PartPane)
            part.pane->rect = rect;
    }
}

void wxFrameManager::Repaint(wxDC* dc)
{
    // Without a device context this only asks for a repaint and has it done at once: the toolkit
    // sends a paint event, and OnPaint calls back here with a context to draw on.
    if (!dc)
    {
        m_frame->Refresh();
        m_frame->Update();
        return;
    }
    // Part rectangles count from the client area's corner, which can lie away from the surface's
    // own, for example below a toolbar that belongs to the frame itself.
    const wxPoint origin = m_frame->GetClientAreaOrigin();
    if (origin != wxPoint(0, 0))
        dc->SetDeviceOrigin(origin.x, origin.y);
    Render(*dc);
}

void wxFrameManager::Render(wxDC& dc)
{
    // Only the client area is the layout's: a small-caption frame draws its caption and close
    // button around it on the same surface.
    const wxColour background = m_art->GetColour(wxDockArt::ColourBackground);
    dc.SetPen(wxPen(background));
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxRect(m_frame->GetClientSize()));
    // Parts are drawn in the order in which the layout added them, later ones over earlier ones.
    // Docks and panes fall to the default case: a dock is covered by its pieces, and a pane's
    // window paints itself.
    for (size_t i = 0; i < m_parts.GetCount(); ++i)
    {
        wxDockUIPart& part = m_parts[i];
        if (!part.sizer_item || !part.sizer_item->IsShown())
            continue;
        switch (part.type)
        {
        case wxDockUIPart::PartCaption:
            m_art->DrawCaption(dc, part.pane->caption, part.rect, *part.pane);
            break;
        case wxDockUIPart::PartGripper:
            m_art->DrawGripper(dc, part.rect, *part.pane);
            break;
        case wxDockUIPart::PartDockSash:
        case wxDockUIPart::PartPaneSash:
            m_art->DrawSash(dc, part.orientation, part.rect);
            break;
        case wxDockUIPart::PartBackground:
            m_art->DrawBackground(dc, part.orientation, part.rect);
            break;
        case wxDockUIPart::PartPaneBorder:
            m_art->DrawBorder(dc, part.rect, *part.pane);
            break;
        case wxDockUIPart::PartPaneButton:
            m_art->DrawPaneButton(dc, part.button->id, wxPaneButton::ButtonStateNormal, part.rect, *part.pane);
            break;
        default:
            break;
        }
    }
}

// Collects the docks that match, with -1 standing for any direction, layer or row. The result is
// ordered by layer, then row, then place in the list, and LayoutAll builds on that order. Old
// contents of `result` are dropped first, so one list can serve several searches.
void wxFrameManager::FindDocks(wxDockInfoArray& docks, int direction, int layer, int row, wxDockInfoPtrArray& result)
{
    result.Clear();
    int maxLayer = 0, maxRow = 0;
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        maxLayer = std::max(maxLayer, docks[i].layer);
        maxRow = std::max(maxRow, docks[i].row);
    }
    const int firstLayer = layer == -1 ? 0 : layer, lastLayer = layer == -1 ? maxLayer : layer;
    const int firstRow = row == -1 ? 0 : row, lastRow = row == -1 ? maxRow : row;
    for (int l = firstLayer; l <= lastLayer; ++l)
        for (int r = firstRow; r <= lastRow; ++r)
            for (size_t i = 0; i < docks.GetCount(); ++i)
            {
                wxDockInfo& dock = docks[i];
                if ((direction == -1 || dock.direction == direction) && dock.layer == l && dock.row == r)
                    result.Add(&dock);
            }
}

// Closes gaps: docks in rows 0 and 3 become rows 0 and 1. The list must hold docks of one
// direction and layer, in row order. The panes get the same number, because the next layout looks
// for their dock by it and would otherwise make a new one, losing the size.
void wxFrameManager::RenumberDockRows(wxDockInfoPtrArray& docks)
{
    for (size_t i = 0; i < docks.size(); ++i)
    {
        docks[i]->row = static_cast<int>(i);
        for (wxPaneInfo* pane : docks[i]->panes)
            pane->row = static_cast<int>(i);
    }
}

void wxFrameManager::RemovePaneFromDocks(wxDockInfoArray& docks, wxPaneInfo& pane, wxDockInfo* except)
{
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        wxDockInfo& dock = docks[i];
        if (&dock == except)
            continue;
        auto& list = dock.panes;
        // Panes are compared by window, not by record address, so this also works when `pane` is a
        // copy.
        list.erase(std::remove_if(list.begin(), list.end(), [&pane](wxPaneInfo* p) { return p->window == pane.window; }),
                   list.end());
    }
}

wxPaneInfo* wxFrameManager::FindPaneInDock(const wxDockInfo& dock, wxWindow* window)
{
    for (wxPaneInfo* pane : dock.panes)
        if (pane->window == window)
            return pane;
    return nullptr;
}

// Opens a place in one row: with panes at 0, 1 and 2, inserting at 1 moves the last two to 2 and
// 3. Hidden panes move too, so they fit in when shown again; floating ones keep their numbers.
void wxFrameManager::DoInsertPane(wxPaneInfoArray& panes, int direction, int layer, int row, int position)
{
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = panes[i];
        if (!pane.Has(wxPaneInfo::PaneFloating) && pane.direction == direction && pane.layer == layer &&
            pane.row == row && pane.position >= position)
            ++pane.position;
    }
}

// Moves docked panes only; docks that exist already are not renumbered here, which is why
// WrapToNewRow does that itself.
void wxFrameManager::DoInsertDockRow(wxPaneInfoArray& panes, int direction, int layer, int row)
{
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = panes[i];
        if (!pane.Has(wxPaneInfo::PaneFloating) && pane.direction == direction && pane.layer == layer &&
            pane.row >= row)
            ++pane.row;
    }
}

// Shifts the panes of one side outwards by a layer, from `layer` up; the other sides keep their
// numbers.
void wxFrameManager::DoInsertDockLayer(wxPaneInfoArray& panes, int direction, int layer)
{
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        wxPaneInfo& pane = panes[i];
        if (!pane.Has(wxPaneInfo::PaneFloating) && pane.direction == direction && pane.layer >= layer)
            ++pane.layer;
    }
}

void wxFrameManager::CopyDocksAndPanes(wxDockInfoArray& destDocks, wxPaneInfoArray& destPanes,
                                       const wxDockInfoArray& srcDocks, const wxPaneInfoArray& srcPanes)
{
    // The copied docks still point at the source's panes. The loops below redirect each pointer to
    // the copy with the same index; without them, a trial drop on the copies would change the live
    // panes. The destinations must be other arrays than the sources.
    destDocks = srcDocks;
    destPanes = srcPanes;
    for (size_t d = 0; d < destDocks.GetCount(); ++d)
        for (wxPaneInfo*& pane : destDocks[d].panes)
            for (size_t p = 0; p < srcPanes.GetCount(); ++p)
                if (pane == &srcPanes[p])
                {
                    pane = &destPanes[p];
                    break;
                }
}

void wxFrameManager::OnPaint(wxPaintEvent& event)
{
    // The paint context has to be made for each paint event, because making it is what marks the
    // damaged area as dealt with.
    wxPaintDC dc(m_frame);
    Repaint(&dc);
}

void wxFrameManager::OnShow(wxShowEvent& event)
{
    if (event.GetEventObject() != m_frame)
    {
        event.Skip();
        return;
    }
    // The floating panes come up after the frame they belong to, once it is on the screen.
    m_frameOnScreen = event.IsShown();
    // A frame is shown once the window manager has answered, and its toolbar rows were fitted
    // meanwhile to the size it had when they were laid out.
    if (m_frameOnScreen && ToolbarRoomChanged())
        Update();
    // CreateFloatingFrame and Update hold floating frames back while the frame is off the screen,
    // so they are shown here even when no new layout was needed.
    if (m_frameOnScreen)
        for (size_t i = 0; i < m_panes.GetCount(); ++i)
        {
            const wxPaneInfo& pane = m_panes[i];
            if (pane.frame && pane.Has(wxPaneInfo::PaneFloating) && !pane.Has(wxPaneInfo::PaneHidden))
                pane.frame->Show();
        }
    event.Skip();
}

void wxFrameManager::OnEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}

void wxFrameManager::OnSize(wxSizeEvent& event)
{
    // A full Update runs only when toolbars or docks would come out differently. Otherwise the
    // present sizer is just stretched to the new size, which is cheaper and keeps the parts. This
    // call is needed in either case, because automatic layout is switched off.
    if (m_frame && (ToolbarRoomChanged() || CentreRoomChanged()))
        Update();
    else if (m_frame)
    {
        DoFrameLayout();
        Repaint();
    }
    event.Skip();
}

int wxFrameManager::DockLength(const wxDockInfo& dock) const
{
    const wxSize client = m_frame->GetClientSize();
    return dock.IsHorizontal() ? client.x : client.y;
}

// Gives where each pane really ends when overlaps are pushed along, the way LayoutAddDock packs
// them: positions 0 and 50 with sizes 100 and 60 end at 100 and 160, not at 110.
std::vector<int> wxFrameManager::PaneEnds(const std::vector<int>& positions, const std::vector<int>& sizes)
{
    std::vector<int> ends;
    int end = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        end = std::max(end, positions[i]) + sizes[i];
        ends.push_back(end);
    }
    return ends;
}

std::vector<bool> wxFrameManager::PanesWithRoom(const wxDockInfo& dock, const std::vector<int>& positions,
                                                const std::vector<int>& sizes) const
{
    const int length = DockLength(dock);
    // With a length of 500, ends of 200, 480 and 620 give room to the first two toolbars and none
    // to the third.
    const std::vector<int> ends = PaneEnds(positions, sizes);
    std::vector<bool> room;
    // Other fixed panes, such as a page that scrolls, make do with less, and so does a row's first
    // toolbar when it is longer than the frame: the toolkit puts the tools it cannot show into
    // the toolbar's overflow menu.
    for (size_t i = 0; i < ends.size(); ++i)
        room.push_back(!dock.toolbar || ends[i] <= length || i == 0);
    return room;
}

// Tells OnSize and OnShow whether the toolbar rows need a new layout. It repeats the layout's own
// calculation on the present docks and looks for a different outcome, changing nothing itself.
bool wxFrameManager::ToolbarRoomChanged()
{
    for (size_t d = 0; d < m_docks.GetCount(); ++d)
    {
        wxDockInfo& dock = m_docks[d];
        if (!dock.fixed || !dock.toolbar)
            continue;
        // A wider frame may let wrapped rows join again, which the tests below would not notice,
        // so any change of width counts.
        if (dock.IsHorizontal() && m_frameOnScreen && DockLength(dock) != m_fittedWidth)
            return true;
        // A row left out comes back by the centre's room (see CentreRoomChanged).
        if (dock.left_out)
            continue;
        std::vector<int> positions, sizes;
        GetPanePositionsAndSizes(dock, positions, sizes);
        // `no_room` is the opposite of `room`, so where the two are equal, what the last layout
        // decided no longer holds.
        const std::vector<bool> room = PanesWithRoom(dock, positions, sizes);
        const std::vector<int> ends = PaneEnds(positions, sizes);
        // A toolbar that ends past the frame is pulled back or wraps, unless it is a row's first
        // toolbar, already at the row's start.
        for (size_t i = 0; i < dock.panes.size(); ++i)
            if (dock.panes[i]->no_room == room[i] || (ends[i] > DockLength(dock) && (i > 0 || positions[0] > 0)))
                return true;
    }
    return false;
}

bool wxFrameManager::CentreRoomChanged() const
{
    // Runs the layout's own two steps on a copy, so this test and the layout cannot disagree. The
    // copied docks still point at the live panes, which these steps only read.
    wxDockInfoArray docks = m_docks;
    LeaveOutRowsWithoutRoom(docks, m_frame->GetClientSize());
    KeepRoomForCentre(docks, m_frame->GetClientSize());
    // The copy has the same docks in the same order, so equal indexes mean the same dock. One
    // changed extent, or one row to drop or bring back, is enough for a new layout.
    for (size_t i = 0; i < docks.GetCount(); ++i)
        if (docks[i].laid_size != m_docks[i].laid_size || docks[i].left_out != m_docks[i].left_out)
            return true;
    return false;
}

void wxFrameManager::OnHintFadeTimer(wxTimerEvent& event)
{
}
