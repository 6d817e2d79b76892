// The "Toolbars" page: icon size, which toolbars show, the user's own toolbars and what each
// toolbar holds, all changed on the live toolbars while the dialog is open.
#include "options/ocToolBarOptions.h"

#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "views/ocFieldBox.h"

#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocProfile.h"
#include "dialogs/ocRadioValidator.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace
{
// wxTRANSLATE only marks the text for the catalogue and leaves it in English. The English form is
// what FillCommands compares; CreateControls translates it for display.
const char* const kAll = wxTRANSLATE("All");
const wchar_t* const kSeparatorText = L"----------";
// Leaves ten pixels of height beyond the 16-pixel picture.
const int kRowHeight = 26;
const int kPictureX = 5;
// The command's text starts after its 16-pixel picture.
const int kTextX = kPictureX + 16 + 5;

// Text of a command's row in either list. The separator and the two choice controls are answered
// before the lookup in the icon table. An id the table lacks is shown as its number, so 1234 reads
// "1234". OnRemove searches the command list by this text.
wxString CommandText(int id)
{
    if (id == ocToolBar::SeparatorId)
        return kSeparatorText;
    if (id == ocToolBar::ZoomChoiceId)
        return _("Zoom %");
    if (id == ocToolBar::RotationChoiceId)
        return ocToolBar::PlainLabel(_("&Rotation when importing images"));
    const MapIntToToolbarIcon::const_iterator row = ocToolBar::ToolBarIcons.find(id);
    if (row == ocToolBar::ToolBarIcons.end())
        // Kept visible so that the rows stay in step with the toolbar's list.
        return wxString::Format("%d", id);
    return ocToolBar::PlainLabel(wxGetTranslation(row->second->label));
}

struct ButtonLabel
{
    int id;
    // Kept untranslated; AddButtons translates it when the button is made.
    const char* label;
};

// A column of buttons of one width.
void AddButtons(wxWindow* page, wxSizer* column, std::initializer_list<ButtonLabel> buttons)
{
    // The buttons are children of the page, so their clicks reach its event table. In a vertical
    // sizer wxEXPAND stretches each to the width of the widest.
    for (const ButtonLabel& button : buttons)
        column->Add(new wxButton(page, button.id, wxGetTranslation(button.label)), 0, wxEXPAND | wxBOTTOM, 5);
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocToolBarOptions, ocOptionsPage);

// The three size buttons share one handler, as do Up and Down; OnMove tells its two apart by the
// event's id. The update entries only enable or disable buttons.
wxBEGIN_EVENT_TABLE(ocToolBarOptions, ocOptionsPage)
    EVT_RADIOBUTTON(ID_SMALL, ocToolBarOptions::OnIconSize)
    EVT_RADIOBUTTON(ID_MEDIUM, ocToolBarOptions::OnIconSize)
    EVT_RADIOBUTTON(ID_LARGE, ocToolBarOptions::OnIconSize)
    EVT_LISTBOX_DCLICK(ID_TOOLBARS, ocToolBarOptions::OnToolbarDoubleClicked)
    EVT_LISTBOX(ID_TOOLBARS, ocToolBarOptions::OnToolbarSelected)
    EVT_CHECKLISTBOX(ID_TOOLBARS, ocToolBarOptions::OnToolbarToggled)
    EVT_BUTTON(ID_NEW, ocToolBarOptions::OnNew)
    EVT_BUTTON(ID_RENAME, ocToolBarOptions::OnRename)
    EVT_BUTTON(ID_DELETE, ocToolBarOptions::OnDelete)
    EVT_BUTTON(ID_RESET, ocToolBarOptions::OnReset)
    EVT_BUTTON(ID_RESET_ALL, ocToolBarOptions::OnResetAll)
    EVT_BUTTON(ID_ADD, ocToolBarOptions::OnAdd)
    EVT_BUTTON(ID_REMOVE, ocToolBarOptions::OnRemove)
    EVT_BUTTON(ID_UP, ocToolBarOptions::OnMove)
    EVT_BUTTON(ID_DOWN, ocToolBarOptions::OnMove)
    EVT_CHOICE(ID_CATEGORY, ocToolBarOptions::OnCategory)
    EVT_UPDATE_UI(ID_RENAME, ocToolBarOptions::OnUserToolbarUpdate)
    EVT_UPDATE_UI(ID_DELETE, ocToolBarOptions::OnUserToolbarUpdate)
    EVT_UPDATE_UI(ID_RESET, ocToolBarOptions::OnResetUpdate)
    EVT_UPDATE_UI(ID_ADD, ocToolBarOptions::OnAddUpdate)
    EVT_UPDATE_UI(ID_REMOVE, ocToolBarOptions::OnContentsRowUpdate)
    EVT_UPDATE_UI(ID_UP, ocToolBarOptions::OnContentsRowUpdate)
    EVT_UPDATE_UI(ID_DOWN, ocToolBarOptions::OnContentsRowUpdate)
wxEND_EVENT_TABLE()

ocToolBarOptions::ocToolBarOptions()
    : ocOptionsPage(ID), m_IconSize(0), m_SizePictures{}, m_ToolBarList(nullptr), m_Contents(nullptr),
      m_Category(nullptr), m_Commands(nullptr)
{
}

// The pointers start as null and are set in CreateControls. Until then SelectedToolbar answers
// null because it tests m_ToolBarList first.
ocToolBarOptions::ocToolBarOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_IconSize(0), m_SizePictures{}, m_ToolBarList(nullptr), m_Contents(nullptr),
      m_Category(nullptr), m_Commands(nullptr)
{
    // The lists are filled from the command table and the states, which must exist first.
    ocToolBar::SetupToolBarIcons();
    ocToolBar::SetupToolBarDefaults();
    CreatePage(parent, id, pos, size, style);
}

void ocToolBarOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* sizes = new wxBoxSizer(wxHORIZONTAL);
    const wchar_t* const pictures[] = {L"unknown_16", L"unknown_24", L"unknown_32"};
    // The button ids are counted up from ID_SMALL, so ID_MEDIUM and ID_LARGE must be the next two
    // values or the event table would miss them. wxRB_GROUP on the first button alone makes the
    // three exclude one another.
    for (int i = 0; i < 3; ++i)
    {
        wxRadioButton* radio = new wxRadioButton(this, ID_SMALL + i, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                                 i == 0 ? wxRB_GROUP : 0);
        if (i == 0)
            radio->SetValidator(ocRadioValidator(&m_IconSize, 0, false));
        sizes->Add(radio, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, i == 0 ? 0 : 15);
        m_SizePictures[i] = new wxStaticBitmap(this, wxID_STATIC, ocNamedBitmap::GetByName(pictures[i]));
        sizes->Add(m_SizePictures[i], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    }
    top->Add(sizes, 0, wxALL, 5);

    wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
    top->Add(columns, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* toolbars = new wxBoxSizer(wxVERTICAL);
    toolbars->Add(new wxStaticText(this, wxID_STATIC, _("Toolbars")), 0, wxBOTTOM, 3);
    m_ToolBarList = new wxCheckListBox(this, ID_TOOLBARS, wxDefaultPosition, wxSize(140, 200), 0, nullptr,
                                       wxLB_SINGLE | wxSUNKEN_BORDER);
    // Row n of this list stands for ToolBars[n], and nothing else links the two. SelectedToolbar,
    // OnToolbarToggled and OnResetAll depend on it, so the list must stay unsorted, and whatever
    // adds or removes a toolbar must change both at the same index, as OnNew and OnDelete do.
    for (ocToolBarState* state : ocToolBar::ToolBars)
    {
        const int row = m_ToolBarList->Append(ocFrame::ToolbarCaption(state));
        m_ToolBarList->Check(static_cast<unsigned int>(row), IsShown(state));
    }
    toolbars->Add(m_ToolBarList, 1, wxEXPAND);
    columns->Add(toolbars, 0, wxEXPAND | wxRIGHT, 5);

    wxBoxSizer* toolbarButtons = new wxBoxSizer(wxVERTICAL);
    toolbarButtons->AddSpacer(18);
    AddButtons(this, toolbarButtons,
               {{ID_NEW, wxTRANSLATE("New...")},
                {ID_RENAME, wxTRANSLATE("Rename...")},
                {ID_DELETE, wxTRANSLATE("Delete")},
                {ID_RESET, wxTRANSLATE("Reset")},
                {ID_RESET_ALL, wxTRANSLATE("Reset all")}});
    columns->Add(toolbarButtons, 0, wxRIGHT, 10);

    wxBoxSizer* contents = new wxBoxSizer(wxVERTICAL);
    contents->Add(new wxStaticText(this, wxID_STATIC, _("Toolbar contents")), 0, wxBOTTOM, 3);
    m_Contents =
        new ocFieldBox(this, ID_CONTENTS, wxDefaultPosition, wxSize(110, 100), wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER);
    // Sets the geometry while the list is still empty; its rows come later from FillContents.
    SetUpCommandList(m_Contents);
    contents->Add(m_Contents, 1, wxEXPAND);
    columns->Add(contents, 1, wxEXPAND | wxRIGHT, 5);

    wxBoxSizer* moves = new wxBoxSizer(wxVERTICAL);
    moves->Add(5, 50);
    AddButtons(this, moves,
               {{ID_ADD, "<--"}, {ID_REMOVE, "-->"}, {ID_UP, wxTRANSLATE("Move up")}, {ID_DOWN, wxTRANSLATE("Move down")}});
    columns->Add(moves, 0, wxRIGHT, 5);

    wxBoxSizer* commands = new wxBoxSizer(wxVERTICAL);
    commands->Add(new wxStaticText(this, wxID_STATIC, _("Menu")), 0, wxBOTTOM, 3);
    m_Category = new wxChoice(this, ID_CATEGORY);
    // The choice owns these client objects and deletes them. Each holds the untranslated label, so
    // the category is recognised whatever language the visible text is in.
    m_Category->Append(wxGetTranslation(kAll), new wxStringClientData(kAll));
    for (const ToolBarCategory& category : ocToolBar::Category)
        m_Category->Append(ocToolBar::PlainLabel(wxGetTranslation(category.label)), new wxStringClientData(category.label));
    commands->Add(m_Category, 0, wxEXPAND | wxBOTTOM, 5);
    commands->Add(new wxStaticText(this, wxID_STATIC, _("Commands")), 0, wxBOTTOM, 3);
    m_Commands =
        new ocFieldBox(this, ID_COMMANDS, wxDefaultPosition, wxSize(110, 100), wxVSCROLL | wxHSCROLL | wxSIMPLE_BORDER);
    SetUpCommandList(m_Commands);
    commands->Add(m_Commands, 1, wxEXPAND);
    columns->Add(commands, 1, wxEXPAND);

    SetSizer(top);
    // Setting the selection from code sends no event, so OnCategory does not run and the commands
    // are filled by hand. Both lines need m_Category and m_Commands to exist.
    m_Category->SetSelection(0);
    FillCommands();
}

// Gives both command lists the same look: the picture is field 0 at x 5 and the text starts at 5 +
// 16 + 5 = 26.
void ocToolBarOptions::SetUpCommandList(ocFieldBox* list)
{
    list->SetFieldCount(1);
    list->SetFieldPos(0, kPictureX, -1);
    list->SetRowHeight(kRowHeight);
    list->m_ItemTextX = kTextX;
}

// The frame's current size wins; the stored one is read only when there is no frame. It must be in
// m_IconSize before the base call, since the radio validator reads that member.
void ocToolBarOptions::InitDialog()
{
    if (ocFrame* frame = MainFrame())
        m_IconSize = frame->m_ToolbarSize;
    else
        m_IconSize = ocToolBar::ReadToolBarSize();
    ocOptionsPage::InitDialog();
}

bool ocToolBarOptions::Validate()
{
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

// The handlers have already changed the states and the live toolbars, so only storing is left.
// Without a frame the states are written directly, together with the icon size that Validate has
// just brought in from the buttons.
bool ocToolBarOptions::Apply()
{
    if (!Validate())
        return false;
    if (ocFrame* frame = MainFrame())
        frame->SaveToolBarStateToRegistry();
    else
        ocToolBar::WriteStatesToStore(m_IconSize);
    return true;
}

// Undoes live edits by reading the stored states back. Changes saved by an earlier Apply are part
// of the store and therefore stay.
void ocToolBarOptions::Cancel()
{
    // Without a change since the last store, the toolbars already are what was stored.
    if (!IsModified())
        return;
    if (ocFrame* frame = MainFrame())
    {
        // The states are read first, as the toolbars are then built from them.
        frame->LoadToolbarsFromRegistry();
        frame->LoadToolbars();
    }
    else
        ocToolBar::ReadStatesFromStore();
}

// ---- the frame, where there is one ----

bool ocToolBarOptions::IsShown(ocToolBarState* state)
{
    // With a frame, its answer counts rather than the state's own flag.
    ocFrame* frame = MainFrame();
    return frame ? frame->ToolbarShown(state) : state->m_visible;
}

// Shows a changed command list on the live toolbar. Like the helpers below, it does nothing
// without a frame; the edit then lives in the state alone until Apply stores it.
void ocToolBarOptions::RebuildToolbar(ocToolBarState* state)
{
    if (ocFrame* frame = MainFrame())
        frame->LoadToolbar(state);
}

// Both callers set m_visible before they call this and call UpdateLayout afterwards.
void ocToolBarOptions::ShowToolbar(ocToolBarState* state, int show)
{
    if (ocFrame* frame = MainFrame())
        frame->ShowToolbar(state, show);
}

// Kept apart from ShowToolbar so that OnToolbarToggled can change several toolbars and lay the
// window out once.
void ocToolBarOptions::UpdateLayout()
{
    if (ocFrame* frame = MainFrame())
        frame->m_Manager.Update();
}

void ocToolBarOptions::RemakeToolbarMenu()
{
    if (ocFrame* frame = MainFrame())
        frame->LoadToolbarsMenu();
}

// ---- the rows of the two command lists ----

int ocToolBarOptions::RowCommand(const ocFieldBox* list, int row)
{
    // The client data is the command id itself, not the address of anything, so there is nothing
    // to free and it must not be dereferenced. Going through intptr_t matches the pointer's width
    // and keeps the sign, so an id of -5 comes back as -5.
    return static_cast<int>(reinterpret_cast<intptr_t>(list->GetClientData(static_cast<unsigned int>(row))));
}

// Sets all that a row has: text, picture and id. OnMove calls it for two existing rows, so a part
// added to a row belongs here, or it would stay behind when commands trade places.
void ocToolBarOptions::DescribeRow(ocFieldBox* list, int row, int id)
{
    list->SetString(static_cast<unsigned int>(row), CommandText(id));
    list->SetFieldBitmap(row, 0, ocToolBar::CommandBitmap(id, 16));
    list->SetClientData(static_cast<unsigned int>(row), reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

// Inserts a row before the given position; a position equal to the row count appends. With an
// array given, the id goes in at the same index, which keeps m_Contents and the toolbar's commands
// in step. Null means only the display changes.
void ocToolBarOptions::InsertCommandRow(ocFieldBox* list, int position, int id, wxArrayInt* commands)
{
    list->Insert(wxString(), static_cast<unsigned int>(position));
    DescribeRow(list, position, id);
    if (commands)
        commands->Insert(id, static_cast<size_t>(position));
}

// Null when no row is selected or the row has no state behind it, so callers test the result. The
// state still belongs to ToolBars, and the pointer is dead once OnDelete has removed it.
ocToolBarState* ocToolBarOptions::SelectedToolbar() const
{
    const int row = m_ToolBarList ? m_ToolBarList->GetSelection() : wxNOT_FOUND;
    if (row < 0 || row >= static_cast<int>(ocToolBar::ToolBars.GetCount()))
        return nullptr;
    return ocToolBar::ToolBars[static_cast<size_t>(row)];
}

void ocToolBarOptions::FillContents()
{
    // Cleared before the tests, so with no toolbar selected, or one without a command array, the
    // list ends up empty instead of showing the previous toolbar.
    m_Contents->Clear();
    ocToolBarState* state = SelectedToolbar();
    if (!state || !state->m_commands)
        return;
    // The array is passed as null because the ids come from it. Passing it would insert each id
    // again, and the loop would chase a count that grows with every step.
    for (size_t i = 0; i < state->m_commands->GetCount(); ++i)
        InsertCommandRow(m_Contents, static_cast<int>(i), (*state->m_commands)[i], nullptr);
}

// Lists the commands of the chosen category, or of every category under "All". A separator
// precedes each category and one more closes the list: two categories of three and two commands
// give 1 + 3 + 1 + 2 + 1 = 8 rows.
void ocToolBarOptions::FillCommands()
{
    m_Commands->Clear();
    const int choice = m_Category->GetSelection();
    if (choice == wxNOT_FOUND)
        return;
    const wxString chosen = static_cast<wxStringClientData*>(m_Category->GetClientObject(choice))->GetData();
    auto append = [this](int id) { InsertCommandRow(m_Commands, static_cast<int>(m_Commands->GetCount()), id, nullptr); };
    for (const ToolBarCategory& category : ocToolBar::Category)
    {
        if (chosen != kAll && chosen != category.label)
            continue;
        append(ocToolBar::SeparatorId);
        // Each category's array ends with a zero, so 0 cannot serve as a command id, and an array
        // without the zero would be read past its end.
        for (const int* id = category.commands; *id; ++id)
            append(*id);
    }
    if (m_Commands->GetCount() > 0)
        append(ocToolBar::SeparatorId);
}

// ---- naming ----

wxString ocToolBarOptions::ToolbarName(wxString title, wxString initial)
{
    // One dialog serves every attempt, so a rejected name can be corrected instead of typed again.
    wxTextEntryDialog entry(this, title, _("Toolbar name"), initial, wxOK | wxCANCEL | wxCENTRE);
    for (;;)
    {
        // An empty result means the user cancelled. It cannot be mistaken for a name, since a
        // blank entry is refused below.
        if (entry.ShowModal() != wxID_OK)
            return wxString();
        wxString name = entry.GetValue();
        // Trimmed at both ends before any test, so a name of spaces counts as blank and " Mine "
        // is looked up and returned as "Mine".
        name.Trim(true).Trim(false);
        wxString problem;
        const ocToolBarState* holder = ocToolBar::GetByName(name);
        if (name.empty())
            problem = _("The toolbar name cannot be blank.  Please enter a name.");
        // A toolbar's name becomes its settings group, under the rule profile names follow.
        else if (!ocProfile::IsSafeProfileName(name))
            problem = _("A toolbar name must not contain \"/\" or \"\\\", begin with a period or hold control "
                        "characters.  Please enter another name.");
        // Two toolbars of one name would share one group of settings: the next start would
        // keep only one of them. A toolbar may still change the case of its own name.
        else if (holder && (initial.empty() || holder != SelectedToolbar()))
            problem = _("A toolbar named %1 already exists.  Please enter another name.");
        if (problem.empty())
            return name;
        app->MessageBox(Cor_Message(problem, name), wxOK, 0);
        // Puts the trimmed text back, so the dialog reopens with the very name the message spoke
        // of.
        entry.SetValue(name);
    }
}

// ---- handlers ----

void ocToolBarOptions::OnIconSize(wxCommandEvent&)
{
    // The click has changed the button but not yet m_IconSize; the transfer brings the new size in
    // before it is used.
    if (!TransferDataFromWindow())
        return;
    if (ocFrame* frame = MainFrame())
    {
        // Set before LoadToolbars so that the toolbars are rebuilt at the new size. Without a
        // frame the size waits in m_IconSize for Apply.
        frame->m_ToolbarSize = m_IconSize;
        frame->LoadToolbars();
    }
    SetModified(true);
}

void ocToolBarOptions::OnToolbarDoubleClicked(wxCommandEvent&)
{
    ocToolBarState* state = SelectedToolbar();
    if (!state)
        return;
    // The state is changed first, then the check box and the toolbar follow it. Check sends no
    // event, so OnToolbarToggled does not flip the state a second time.
    state->m_visible = !state->m_visible;
    m_ToolBarList->Check(static_cast<unsigned int>(m_ToolBarList->GetSelection()), state->m_visible);
    ShowToolbar(state, -1);
    UpdateLayout();
    SetModified(true);
}

void ocToolBarOptions::OnToolbarSelected(wxCommandEvent&)
{
    if (SelectedToolbar())
        FillContents();
}

// Compares every row with its state instead of asking which row was clicked, and acts only where
// they differ. The smaller of the two counts keeps the index valid in both the list and the array.
void ocToolBarOptions::OnToolbarToggled(wxCommandEvent&)
{
    const unsigned int rows = std::min(m_ToolBarList->GetCount(), static_cast<unsigned int>(ocToolBar::ToolBars.GetCount()));
    for (unsigned int row = 0; row < rows; ++row)
    {
        ocToolBarState* state = ocToolBar::ToolBars[row];
        if (m_ToolBarList->IsChecked(row) == state->m_visible)
            continue;
        state->m_visible = m_ToolBarList->IsChecked(row);
        ShowToolbar(state, -1);
        SetModified(true);
    }
    UpdateLayout();
}

// The state joins the end of ToolBars and its name the end of the list, so both have the same
// index. From then on the state belongs to ToolBars until OnDelete frees it.
void ocToolBarOptions::OnNew(wxCommandEvent&)
{
    const wxString name = ToolbarName(_("New toolbar"), wxString());
    if (name.empty())
        return;
    ocToolBarState* state = new ocToolBarState(name, -1, false, false, -1, -1, -1, -1);
    state->m_visible = true;
    // Starts as an empty array, to which OnAdd adds commands.
    state->m_commands = new wxArrayInt;
    ocToolBar::ToolBars.Add(state);
    const int row = m_ToolBarList->Append(name);
    m_ToolBarList->Check(static_cast<unsigned int>(row), true);
    m_ToolBarList->SetSelection(row);
    // Selecting the row from code sends no event, so the contents of the previously selected
    // toolbar have to be replaced here.
    FillContents();
    // Remaking the View menu builds every toolbar, the new one included.
    RemakeToolbarMenu();
    SetModified(true);
}

void ocToolBarOptions::OnRename(wxCommandEvent&)
{
    // The selected row's state itself: after a rename two toolbars may show one text.
    ocToolBarState* state = SelectedToolbar();
    if (!state)
        return;
    const wxString old = m_ToolBarList->GetString(static_cast<unsigned int>(m_ToolBarList->GetSelection()));
    const wxString name = ToolbarName(_("Rename toolbar"), old);
    // Covers both a cancelled dialog and an unchanged name; neither rebuilds the toolbars nor
    // marks the page modified. The comparison heeds case, so "Mine" to "mine" goes through.
    if (name.empty() || name == old)
        return;
    state->m_name = name;
    m_ToolBarList->SetString(static_cast<unsigned int>(m_ToolBarList->GetSelection()), name);
    // The toolbars are built again, each pane under its state's name.
    RemakeToolbarMenu();
    SetModified(true);
}

// The order matters: the frame drops the toolbar's window while the state is still valid, the
// state leaves ToolBars before it is freed, and the menu is remade last, when only the remaining
// toolbars are left to build. Built-in toolbars are refused here even though their button is
// disabled.
void ocToolBarOptions::OnDelete(wxCommandEvent&)
{
    ocToolBarState* state = SelectedToolbar();
    if (!state || state->m_builtIn)
        return;
    const int row = m_ToolBarList->GetSelection();
    // The layout is updated as the remade menu builds the other toolbars again.
    if (ocFrame* frame = MainFrame())
        frame->DestroyToolbarWindow(state);
    ocToolBar::ToolBars.Remove(state);
    delete state;
    m_ToolBarList->Delete(static_cast<unsigned int>(row));
    m_Contents->Clear();
    RemakeToolbarMenu();
    SetModified(true);
}

// Restores the command list of a built-in toolbar and leaves its place and visibility alone,
// unlike OnResetAll.
void ocToolBarOptions::OnReset(wxCommandEvent&)
{
    ocToolBarState* state = SelectedToolbar();
    if (!state || !state->m_builtIn)
        return;
    delete state->m_commands;
    // Cleared at once, so that nothing called below can reach the freed array.
    // SetupToolBarDefaults then runs before the toolbar and the contents list are built from the
    // state.
    state->m_commands = nullptr;
    ocToolBar::SetupToolBarDefaults();
    RebuildToolbar(state);
    FillContents();
    SetModified(true);
}

// Resets visibility and place of every toolbar, but the commands of built-in ones only: what the
// user put on a toolbar of their own is kept.
void ocToolBarOptions::OnResetAll(wxCommandEvent&)
{
    for (size_t row = 0; row < ocToolBar::ToolBars.GetCount(); ++row)
    {
        ocToolBarState* state = ocToolBar::ToolBars[row];
        if (state->m_builtIn)
        {
            delete state->m_commands;
            state->m_commands = nullptr;
        }
        state->m_visible = state->m_defaultVisible;
        state->m_side = -1;
        state->m_docked = true;
        state->m_row = state->m_defaultRow;
        state->m_position = state->m_defaultPosition;
        state->m_left = state->m_defaultLeft;
        state->m_top = state->m_defaultTop;
        if (row < m_ToolBarList->GetCount())
            m_ToolBarList->Check(static_cast<unsigned int>(row), state->m_visible);
    }
    // One call after the loop serves all the toolbars whose commands were dropped, and it has to
    // come before LoadToolbars builds from them.
    ocToolBar::SetupToolBarDefaults();
    // Every toolbar leaves the layout before any comes back, so that none is pushed aside by
    // another still at its old place.
    if (ocFrame* frame = MainFrame())
        frame->LoadToolbars();
    SetModified(true);
    FillContents();
}

void ocToolBarOptions::OnAdd(wxCommandEvent&)
{
    ocToolBarState* state = SelectedToolbar();
    const int command = m_Commands->GetSelection();
    if (!state || command == wxNOT_FOUND)
        return;
    if (!state->m_commands)
        state->m_commands = new wxArrayInt;
    const int selected = m_Contents->GetSelection();
    // The new command goes before the selected row, or to the end if none is selected. With four
    // rows and no selection the position is 4; with row 1 selected it is 1, and the old row 1
    // becomes row 2.
    const int position = selected == wxNOT_FOUND ? static_cast<int>(m_Contents->GetCount()) : selected;
    InsertCommandRow(m_Contents, position, RowCommand(m_Commands, command), state->m_commands);
    // Scrolls to the row after the new one, so that its surroundings show too, but not past the
    // end. Appending at 4 gives five rows, so the row shown is min(5, 4) = 4.
    m_Contents->ShowItem(std::min(position + 1, static_cast<int>(m_Contents->GetCount()) - 1));
    RebuildToolbar(state);
    // Repeated clicks add the commands that follow one another in the list.
    if (command + 1 < static_cast<int>(m_Commands->GetCount()))
    {
        m_Commands->SetSelection(command + 1);
        m_Commands->ShowItem(command + 1);
    }
    else
        m_Commands->SetSelection(wxNOT_FOUND);
    SetModified(true);
}

void ocToolBarOptions::OnRemove(wxCommandEvent&)
{
    ocToolBarState* state = SelectedToolbar();
    const int row = m_Contents->GetSelection();
    if (!state || !state->m_commands || row == wxNOT_FOUND)
        return;
    // Read before the row is deleted, as it is needed further down to find the command in the
    // other list.
    const wxString text = m_Contents->GetString(static_cast<unsigned int>(row));
    m_Contents->Delete(row);
    state->m_commands->RemoveAt(static_cast<size_t>(row));
    RebuildToolbar(state);
    const int count = static_cast<int>(m_Contents->GetCount());
    // Keeps the same index, which now holds the following command, so repeated clicks remove one
    // after another. Removing the last of five rows, row 4, selects min(4, 3) = 3; an emptied list
    // has no selection.
    m_Contents->SetSelection(count == 0 ? wxNOT_FOUND : std::min(row, count - 1));
    // The removed command is ready to go back.
    const int offered = m_Commands->GetSelection();
    // A row that already shows this text keeps the selection. That matters for separators, which
    // occur several times: a search would jump to the first. If the chosen category lacks the
    // command, the search fails and the selection is cleared.
    if (offered == wxNOT_FOUND || m_Commands->GetString(static_cast<unsigned int>(offered)) != text)
    {
        const int same = m_Commands->FindString(text, true);
        m_Commands->SetSelection(same);
        if (same != wxNOT_FOUND)
            m_Commands->ShowItem(same);
    }
    SetModified(true);
}

void ocToolBarOptions::OnMove(wxCommandEvent& event)
{
    ocToolBarState* state = SelectedToolbar();
    const int row = m_Contents->GetSelection();
    if (!state || !state->m_commands || row == wxNOT_FOUND)
        return;
    // The neighbour to trade places with: from row 2, Up gives 1 and Down gives 3. The check below
    // stops at both ends of the list.
    const int other = event.GetId() == ID_UP ? row - 1 : row + 1;
    if (other < 0 || other >= static_cast<int>(m_Contents->GetCount()))
        return;
    wxArrayInt& commands = *state->m_commands;
    // The array is swapped first and both rows are then written anew from it, so the list shows
    // what the toolbar really holds.
    std::swap(commands[static_cast<size_t>(row)], commands[static_cast<size_t>(other)]);
    DescribeRow(m_Contents, row, commands[static_cast<size_t>(row)]);
    DescribeRow(m_Contents, other, commands[static_cast<size_t>(other)]);
    // The selection follows the moved command, so repeated clicks carry the same one further.
    m_Contents->SetSelection(other);
    m_Contents->ShowItem(other);
    RebuildToolbar(state);
    SetModified(true);
}

void ocToolBarOptions::OnCategory(wxCommandEvent&)
{
    if (TransferDataFromWindow())
        FillCommands();
}

// Rename and Delete are for the user's own toolbars. OnResetUpdate tests the opposite, so for a
// selected toolbar either these two or Reset is enabled, and without a selection none of them.
void ocToolBarOptions::OnUserToolbarUpdate(wxUpdateUIEvent& event)
{
    const ocToolBarState* state = SelectedToolbar();
    event.Enable(state && !state->m_builtIn);
}

void ocToolBarOptions::OnResetUpdate(wxUpdateUIEvent& event)
{
    const ocToolBarState* state = SelectedToolbar();
    event.Enable(state && state->m_builtIn);
}

void ocToolBarOptions::OnAddUpdate(wxUpdateUIEvent& event)
{
    // Both ends must be known: a toolbar to receive the command and a command to add. OnAdd clears
    // the command selection after the last row, which disables the button.
    event.Enable(SelectedToolbar() && m_Commands->GetSelection() != wxNOT_FOUND);
}

// Serves Remove, Up and Down. Remove needs only a selected row, while the other two also need a
// neighbour on their side: of three rows, row 0 can go down only, row 2 up only and row 1 both
// ways.
void ocToolBarOptions::OnContentsRowUpdate(wxUpdateUIEvent& event)
{
    const int row = SelectedToolbar() ? m_Contents->GetSelection() : wxNOT_FOUND;
    bool enable = row != wxNOT_FOUND;
    if (event.GetId() == ID_UP)
        enable = enable && row > 0;
    else if (event.GetId() == ID_DOWN)
        enable = enable && row + 1 < static_cast<int>(m_Contents->GetCount());
    event.Enable(enable);
}
