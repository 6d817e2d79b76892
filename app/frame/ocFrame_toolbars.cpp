// The frame's toolbars as panes of the docking manager: built from their states, placed on a
// side, in a row or floating in a cascade, kept on the screen, shown and hidden from View >
// Toolbar, and stored whenever the user changes them.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "frame/ocToolBar.h"

#include "services/ocApp.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/valgen.h>

#include <cstdint>

namespace
{
// Floating toolbars cascade in steps of this many pixels.
const int CascadeStep = 20;
// The slots in use are kept as bits of a 32-bit mask, so this must not exceed 32. Thirty slots
// give offsets from 0 to 580 pixels.
const int CascadeSlots = 30;

// The validator keeps the pointer and not the value, so the bound variable must outlive the
// toolbar. SetValidator stores a copy tied to the control, which is why the first transfer goes
// through GetValidator.
wxChoice* AddChoice(ocToolBar* toolbar, int id, const wxArrayString& items, const wxString& tip, int* bound)
{
    wxChoice* choice = new wxChoice(toolbar, id, wxDefaultPosition, wxDefaultSize, items);
    choice->SetToolTip(tip);
    choice->SetValidator(wxGenericValidator(bound));
    choice->GetValidator()->TransferToWindow();
    toolbar->AddControl(choice);
    return choice;
}
}  // namespace

void ocFrame::LoadToolbarsFromRegistry()
{
    m_ToolbarSize = ocToolBar::ReadToolBarSize();
    // The windows are destroyed while the states still hold their pointers, before the stored
    // states are read in. Afterwards there are no toolbars until they are loaded again.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        DestroyToolbarWindow(state);
    ocToolBar::ReadStatesFromStore();
}

void ocFrame::SaveToolBarStateToRegistry()
{
    ocToolBar::WriteStatesToStore(m_ToolbarSize);
}

void ocFrame::SaveToolBarStateToRegistry(ocToolBarState* state)
{
    ocToolBar::WriteStateToStore(state);
}

void ocFrame::DestroyToolbarWindow(ocToolBarState* state)
{
    if (!state->m_window)
        return;
    // The order matters: the pane is hidden, then detached, and only then is the window deleted,
    // or the manager would keep a pane for a dead window. Clearing the pointer makes a second call
    // harmless.
    ShowToolbar(state, 0);
    m_Manager.DetachPane(state->m_window);
    delete state->m_window;
    state->m_window = nullptr;
}

void ocFrame::LoadToolbars()
{
    for (ocToolBarState* state : ocToolBar::ToolBars)
        DestroyToolbarWindow(state);
    // Lets the manager drop the detached panes from its layout before the toolbars are made anew.
    m_Manager.Update();
    LoadToolbarsMenu();
}

void ocFrame::LoadToolbarsMenu()
{
    wxMenuBar* bar = GetMenuBar();
    // The menu is found by its translated title. Without it the toolbars are still built, only
    // with no entries to show or hide them.
    const int view = bar ? bar->FindMenu(_("&View")) : wxNOT_FOUND;
    wxMenuItem* item = view == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(view))->FindItem(ocID_TOOLBAR_MENU);
    wxMenu* menu = item ? item->GetSubMenu() : nullptr;
    // Entries of an earlier load are removed so that none appears twice. The rest move up each
    // time, so position 0 is always the next one.
    if (menu)
        while (menu->GetMenuItemCount() > 0)
            menu->Destroy(menu->FindItemByPosition(0));
    // While this is set, LoadToolbar and ShowToolbar skip their own updates of the manager, and
    // one update after the loop lays out everything together.
    m_LoadingToolbars = true;
    for (size_t i = 0; i < ocToolBar::ToolBars.GetCount(); ++i)
    {
        ocToolBarState* state = ocToolBar::ToolBars[i];
        LoadToolbar(state);
        // The id carries the toolbar's index, which OnViewToolbar and OnUpdateViewToolbar take out
        // again. The menu must therefore be rebuilt whenever the order of the toolbars changes.
        if (menu)
            menu->AppendCheckItem(ocID_FIRST_TOOLBAR + static_cast<int>(i), ToolbarCaption(state),
                                  _("Show or hide the toolbar"));
    }
    m_LoadingToolbars = false;
    m_Manager.Update();
    ValidateFloatingToolbars();
}

void ocFrame::ValidateFloatingToolbars()
{
    // A floating toolbar sits inside a frame of its own. This style lets data transfer reach the
    // validators of controls nested deeper, such as the zoom choice. Docked toolbars have no such
    // frame and are passed over.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (wxWindow* floating = state->m_window ? m_Manager.GetPane(state->m_window).frame : nullptr)
            floating->SetExtraStyle(floating->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
}

wxString ocFrame::ToolbarCaption(const ocToolBarState* state)
{
    // Only built-in names are translated; a name given by the user is shown as it is. ShowToolbar
    // gives the pane the untranslated name, so that one does not depend on the language.
    return state->m_builtIn ? wxGetTranslation(state->m_name) : state->m_name;
}

bool ocFrame::ToolbarShown(const ocToolBarState* state)
{
    if (!state->m_window)
        return false;
    // For a window it does not manage, the manager returns a pane without a window. A docked
    // toolbar that found no room counts as not shown, even if its state says visible.
    const wxPaneInfo& pane = m_Manager.GetPane(state->m_window);
    return pane.window && !(pane.state & wxPaneInfo::PaneHidden) && !pane.no_room;
}

void ocFrame::TellToolbarsWithoutRoom()
{
    wxString names;
    // The names are quoted and joined with commas, as in "Main", "Zoom". Hidden and floating
    // toolbars do not count.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_visible && state->m_docked && state->m_window && !ToolbarShown(state))
            names += (names.empty() ? wxS("\"") : wxS(", \"")) + ToolbarCaption(state) + wxS("\"");
    // An unchanged list is not told again. Without a status bar the list is not remembered either,
    // so it can still be told once there is one.
    if (names == m_ToolbarsWithoutRoom || !m_StatusBar)
        return;
    const auto told = [](const wxString& list) {
        return wxString::Format(_("No room in the window for the toolbars %s"), list);
    };
    // The status text is cleared only if it is still this function's own message, so another text
    // stays. The test needs the former list, which is why the member is replaced last.
    if (!names.empty())
        SetStatusText(told(names));
    else if (m_StatusBar->GetStatusText() == told(m_ToolbarsWithoutRoom))
        SetStatusText(wxEmptyString);
    m_ToolbarsWithoutRoom = names;
}

void ocFrame::LoadToolbar(ocToolBarState* state)
{
    static const int pixels[] = {16, 24, 32};
    // Sizes 0, 1 and 2 give 16, 24 and 32 pixels; a stored value outside that range, such as 5,
    // falls back to 24.
    const int size = pixels[m_ToolbarSize >= 0 && m_ToolbarSize <= 2 ? m_ToolbarSize : 1];
    // The bitmap size is shared by all toolbars, so it is set before this one and its bitmaps are
    // made.
    ocToolBar::m_BitmapSize = wxSize(size, size);
    DestroyToolbarWindow(state);

    ocToolBar* toolbar = new ocToolBar(this, state->m_id, wxDefaultPosition, wxDefaultSize,
                                       wxTB_HORIZONTAL | wxSIMPLE_BORDER, wxPanelNameStr);
    // Made while the frame is shown (another language, a changed toolbar), it would be laid out at
    // the size it was made with, its buttons squeezed to nothing; the docking shows it laid out.
    toolbar->Hide();
    state->m_window = toolbar;
    // A state without a command list gets an empty one, and so ends up with the blank tool below.
    if (!state->m_commands)
        state->m_commands = new wxArrayInt;

    bool anyCommand = false;
    for (int id : *state->m_commands)
    {
        if (id == ocToolBar::SeparatorId)
        {
            toolbar->AddSeparator();
            continue;
        }
        anyCommand = true;
        if (id == ocToolBar::ZoomChoiceId)
        {
            wxArrayString labels;
            // The choice is bound to m_ZoomIndex, so the labels must follow the order of the zoom
            // table. A scale of 0.5 reads 50%.
            for (double scale : m_ZoomTable)
                labels.Add(wxString::Format("%.0f%%", scale * 100));
            AddChoice(toolbar, id, labels, _("Zoom %"), &m_ZoomIndex);
            continue;
        }
        if (id == ocToolBar::RotationChoiceId)
        {
            wxArrayString labels;
            // The position in this list is the value of m_ImportRotationIndex, from 0 for no
            // rotation to 3 for 180 degrees, so the order must not change.
            for (const char* label : {"&No rotation", "Rotate &right 90", "Rotate &left 90", "Rotate &180"})
                labels.Add(ocToolBar::PlainLabel(wxGetTranslation(label)));
            AddChoice(toolbar, id, labels, ocToolBar::PlainLabel(_("&Rotation when importing images")), &m_ImportRotationIndex);
            continue;
        }
        const MapIntToToolbarIcon::const_iterator row = ocToolBar::ToolBarIcons.find(id);
        const ocBitmap bitmap = GetBitmapForId(id);
        // A command without an icon entry or a usable bitmap is left out, and the rest of the
        // toolbar is still built.
        if (row == ocToolBar::ToolBarIcons.end() || !bitmap.IsOk())
            continue;
        toolbar->AddTool(id, wxString(), bitmap, ocBitmap(), static_cast<wxItemKind>(row->second->kind),
                         ocToolBar::PlainLabel(wxGetTranslation(row->second->label)), ocToolBar::StatusText(row->second));
    }
    // A toolbar with nothing on it keeps one blank tool, so that its pane never collapses.
    if (!anyCommand)
    {
        const MapIntToToolbarIcon::const_iterator blank = ocToolBar::ToolBarIcons.find(ocToolBar::PlaceholderId);
        if (blank != ocToolBar::ToolBarIcons.end())
            toolbar->AddTool(ocToolBar::PlaceholderId, wxString(), GetBitmapForId(ocToolBar::PlaceholderId), ocBitmap(),
                             static_cast<wxItemKind>(blank->second->kind));
    }
    toolbar->AddSeparator();
    // The tools take their places only here, so this comes after the last one is added and before
    // ShowToolbar, which reads the toolbar's size.
    toolbar->Realize();
    // Sets the tools' enabled and checked states now instead of at the next idle time.
    toolbar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    ShowToolbar(state, -1);
    if (!m_LoadingToolbars)
        m_Manager.Update();
}

void ocFrame::ShowToolbar(ocToolBarState* state, int show)
{
    ocToolBar* toolbar = state->m_window;
    if (!toolbar)
        return;
    // This refers to the manager's own pane, or to its empty one if the toolbar is not managed
    // yet. The changes are made on a copy and written back only when the pane exists.
    wxPaneInfo& existing = m_Manager.GetPane(toolbar);
    wxPaneInfo info = existing.window ? existing : wxPaneInfo();
    // A negative value takes the visibility from the state, 0 hides and a positive value shows.
    // The state's own m_visible is not changed here.
    if (show < 0)
        show = state->m_visible ? 1 : 0;

    // GetRight and GetBottom give the last pixel inside, hence the one added: x 100 and width 800
    // give 899, so the edge is 900.
    const wxRect frameRect(GetPosition(), GetSize());
    const ocRect screen =
        app->GetScreenRect(ocRect(frameRect.x, frameRect.GetRight() + 1, frameRect.y, frameRect.GetBottom() + 1));
    const int available = IsMaximized() ? screen.right - screen.left : frameRect.width;
    const wxSize toolSize = toolbar->GetSize();

    int side = state->m_side;
    int row = state->m_row;
    int position = state->m_position;
    int left = state->m_left;
    int top = state->m_top;
    // A negative number means that no place has been set yet.
    if (row < 0 || left < 0 || top < 0)
    {
        int nextRow = 0;
        uint32_t across = 0;
        uint32_t down = 0;
        for (ocToolBarState* other : ocToolBar::ToolBars)
        {
            // The new row lies below the highest one in use: docked rows 0 and 2 give row 3.
            if (other->m_docked)
                nextRow = std::max(nextRow, other->m_row + 1);
            else
            {
                // Places are rounded to the nearest cascade step, so a left of 47 takes slot 2.
                // The mask with 31 keeps the shift within the 32 bits.
                across |= 1u << (((other->m_left + CascadeStep / 2) / CascadeStep) & 31);
                down |= 1u << (((other->m_top + CascadeStep / 2) / CascadeStep) & 31);
            }
        }
        if (row < 0)
        {
            row = nextRow;
            position = 0;
            // The row found is kept only for a toolbar that is shown docked, so a hidden one does
            // not claim it.
            if (show && state->m_docked)
            {
                state->m_row = row;
                state->m_position = 0;
            }
        }
        // Left and top each take their first free slot, independently: with lefts 0 and 20 in use,
        // left becomes 40. If no slot is free the value stays negative and is left to the limits
        // below.
        for (int i = 0; i < CascadeSlots && (left < 0 || top < 0); ++i)
        {
            if (left < 0 && !(across & (1u << i)))
                left = CascadeStep * i;
            if (top < 0 && !(down & (1u << i)))
                top = CascadeStep * i;
        }
        if (show && !state->m_docked)
        {
            state->m_left = left;
            state->m_top = top;
        }
        row = std::max(row, 0);
    }
    // With 1000 pixels available, a toolbar 300 wide at position 800 moves to 680. One wider than
    // the window gives a negative number and starts at 0.
    if (position + toolSize.x > available - 20)
        position = available - toolSize.x - 20;
    position = std::max(position, 0);
    // At least 100 pixels of width stay on the screen, so with a right edge of 1920 a left of 1900
    // becomes 1820. The left and top limits are applied last and win if the toolbar does not fit.
    if (left + 100 > screen.right)
        left = screen.right - 100;
    left = std::max(left, screen.left);
    if (top + toolSize.y > screen.bottom)
        top = screen.bottom - toolSize.y;
    top = std::max(top, screen.top);
    // Toolbars lie along the top or the bottom only: one stored at a side would get no height.
    if (side != wxPaneInfo::DockBottom)
        side = wxPaneInfo::DockTop;

    info.name = state->m_name;
    info.caption = ToolbarCaption(state);
    if (!existing.window && info.layer == 0)
        info.layer = 10;
    // The state holds the place the user arranged: the layout fits it to the window afresh.
    info.direction = side;
    info.row = row;
    info.position = position;
    info.arranged_position = -1;
    info.wrapped = false;
    info.float_pos = wxPoint(left, top);
    // The flags are built from nothing, so a former hidden or floating flag does not linger.
    // Docking is allowed at the top and bottom only, in line with the side chosen above.
    info.state = wxPaneInfo::PaneToolbar | wxPaneInfo::PaneGripper | wxPaneInfo::PaneBorder |
                 wxPaneInfo::PaneFloatable | wxPaneInfo::PaneMovable | wxPaneInfo::PaneTopDockable |
                 wxPaneInfo::PaneBottomDockable | wxPaneInfo::PaneCloseButton;
    if (!state->m_docked)
        info.state |= wxPaneInfo::PaneFloating;
    if (show == 0)
        info.state |= wxPaneInfo::PaneHidden;

    if (existing.window)
    {
        info.frame = existing.frame;
        existing = info;
    }
    else
    {
        info.proportion = 0;
        m_Manager.AddPane(toolbar, info);
    }
    // A floating toolbar is brought up to date at once, and its frame needs the validation style.
    // During a load both are done once at the end.
    if (!state->m_docked && !m_LoadingToolbars)
    {
        m_Manager.Update();
        ValidateFloatingToolbars();
    }
}

void ocFrame::OnViewToolbar(wxCommandEvent& event)
{
    const int index = event.GetId() - ocID_FIRST_TOOLBAR;
    if (index < 0 || index >= static_cast<int>(ocToolBar::ToolBars.GetCount()))
        return;
    ocToolBarState* state = ocToolBar::ToolBars[static_cast<size_t>(index)];
    if (!state->m_window)
        return;
    wxPaneInfo& pane = m_Manager.GetPane(state->m_window);
    if (!pane.window)
        return;
    // The switch goes by what is on the screen. A docked toolbar without room is not shown, so
    // choosing it leaves it marked visible instead of hiding it.
    state->m_visible = !ToolbarShown(state);
    ShowToolbar(state, -1);
    m_Manager.Update();
    SaveToolBarStateToRegistry();
}

void ocFrame::OnUpdateViewToolbar(wxUpdateUIEvent& event)
{
    const int index = event.GetId() - ocID_FIRST_TOOLBAR;
    if (index < 0 || index >= static_cast<int>(ocToolBar::ToolBars.GetCount()))
        return;
    ocToolBarState* state = ocToolBar::ToolBars[static_cast<size_t>(index)];
    event.Check(ToolbarShown(state));
}

void ocFrame::OnViewStatusbar(wxCommandEvent&)
{
    if (!m_StatusBar)
        return;
    m_StatusBar->Show(!m_StatusBar->IsShown());
    // The frame has to work out its client area again, since the status bar has just taken or
    // given up its strip.
    SendSizeEvent();
    Layout();
    SaveToolBarStateToRegistry();
}

void ocFrame::OnUpdateViewStatusbar(wxUpdateUIEvent& event)
{
    event.Check(m_StatusBar && m_StatusBar->IsShown());
}

void ocFrame::OnPerspective(wxFrameManagerEvent&)
{
    // The rows and places the user arranged are stored, not those a narrow window made of them.
    wxPaneInfoArray arranged = m_Manager.GetAllPanes();
    // The places are restored in a copy of the panes, so the layout on the screen does not move.
    wxFrameManager::RestoreArrangedToolbars(arranged);
    for (ocToolBarState* state : ocToolBar::ToolBars)
    {
        if (!state->m_window)
            continue;
        const wxPaneInfo* found = nullptr;
        for (size_t i = 0; i < arranged.GetCount() && !found; ++i)
            if (arranged[i].window == state->m_window)
                found = &arranged[i];
        if (!found)
            continue;
        const wxPaneInfo& pane = *found;
        state->m_visible = !(pane.state & wxPaneInfo::PaneHidden);
        state->m_docked = !(pane.state & wxPaneInfo::PaneFloating);
        // Only the place of the present kind is taken over. A docked toolbar keeps its last
        // floating position, and a floating one its last row, for when it changes back.
        if (state->m_docked)
        {
            state->m_side = pane.direction >= 1 && pane.direction <= 4 ? pane.direction : wxPaneInfo::DockTop;
            state->m_row = pane.row;
            state->m_position = pane.position;
        }
        else
        {
            state->m_left = pane.float_pos.x;
            state->m_top = pane.float_pos.y;
        }
    }
    // Dragging a toolbar out may have given it a new frame, which does not have the style yet.
    ValidateFloatingToolbars();
    SaveToolBarStateToRegistry();
    SaveWizardBarStateToRegistry();
}
