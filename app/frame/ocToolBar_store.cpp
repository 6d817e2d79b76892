// Toolbar states in the settings store: "Settings/Toolbars" holds the size and one group per
// toolbar with its visibility, placement and contents as stable command words.
#include "frame/ocToolBar.h"

#include "document/ocSettingRanges.h"
#include "services/ocApp.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

#include <utility>
#include <vector>

namespace
{
const wchar_t* const Section = L"Settings/Toolbars";
const wchar_t* const GroupsPath = L"/Settings/Toolbars";
// Read as the default of texts: a key that is missing leaves the state as it is.
const wchar_t* const Missing = L"  empty  ";

// The result has no leading slash: "Standard" gives "Settings/Toolbars/Standard". Code that hands
// it to wxConfig itself must put "/" in front, as WriteStateToStore does.
wxString GroupOf(const ocToolBarState* state)
{
    return wxString(Section) + "/" + state->m_name;
}

// A side not yet placed, -1, falls to the default and is stored as "top", so it reads back as 1.
wxString SideWord(int side)
{
    switch (side)
    {
    case 2:
        return wxS("right");
    case 3:
        return wxS("bottom");
    case 4:
        return wxS("left");
    default:
        return wxS("top");
    }
}

// The side a stored word names; an unknown word keeps `side`.
int SideOfWord(const wxString& word, int side)
{
    // Missing matches none of the four words, so an absent key also keeps the caller's side.
    for (int named = 1; named <= 4; ++named)
        if (word == SideWord(named))
            return named;
    return side;
}

// The stored groups' names.
wxArrayString StoredGroups()
{
    // The names are collected before anything is returned, so a caller may delete groups while
    // walking them without disturbing wxConfig's enumeration.
    wxArrayString names;
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return names;
    config->SetPath(GroupsPath);
    wxString name;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(name, cookie); more; more = config->GetNextGroup(name, cookie))
        names.Add(name);
    config->SetPath(wxS("/"));
    return names;
}

// Each read passes the field's present value as the default, so the state must already hold its
// starting values. The command table must be filled as well, or ordinary command words would turn
// into separators.
void ReadState(ocToolBarState* state)
{
    const wxString group = GroupOf(state);
    state->m_visible = app->GetProfileBool(group, wxS("visible"), state->m_visible);
    state->m_docked = app->GetProfileBool(group, wxS("docked"), state->m_docked);
    state->m_side = SideOfWord(app->GetProfileString(group, wxS("dock at"), Missing), state->m_side);
    state->m_row = ocSettingRange::kToolBarRow.Clamp(app->GetProfileInt(group, wxS("row"), state->m_row));
    for (auto [place, key] : {std::pair{&state->m_position, wxS("position")}, {&state->m_left, wxS("left")},
                              {&state->m_top, wxS("top")}})
        *place = ocSettingRange::kWindowPosition.Clamp(app->GetProfileInt(group, key, *place));

    // The test against Missing comes before any trimming, since that text has spaces at its ends.
    // A text that is present but blank gives an empty toolbar, while an absent key keeps the
    // commands the state already has.
    wxString contents = app->GetProfileString(group, wxS("contents"), Missing);
    if (contents == Missing)
        return;
    if (!state->m_commands)
        state->m_commands = new wxArrayInt;
    state->m_commands->Clear();
    // In this mode a run of spaces parts two words just as one space does, so no empty words reach
    // the lookup.
    wxStringTokenizer words(contents.Trim(true).Trim(false), wxS(" "), wxTOKEN_STRTOK);
    while (words.HasMoreTokens())
    {
        const int id = ocToolBar::GetIdForRegistryString(words.GetNextToken());
        if (id != ocToolBar::DroppedId)
            state->m_commands->Add(id);
    }
}
}  // namespace

int ocToolBar::ReadToolBarSize()
{
    const wxString size = app->GetProfileString(Section, wxS("size"), wxS("medium"));
    // An absent or unknown word counts as medium, 1.
    return size == wxS("small") ? 0 : size == wxS("large") ? 2 : 1;
}

void ocToolBar::ReadStatesFromStore()
{
    for (ocToolBarState* state : ToolBars)
        delete state;
    ToolBars.Clear();
    // The array is empty here, so every built-in state is made afresh. This must come before the
    // stored groups are walked: GetByName then finds the built-in names, and no user toolbar is
    // made for them.
    SetupToolBarDefaults();
    for (const wxString& name : StoredGroups())
        if (!GetByName(name))
        {
            ocToolBarState* user = new ocToolBarState(name, -1, false, false, -1, -1, -1, -1);
            user->m_commands = new wxArrayInt;
            ToolBars.Add(user);
        }
    for (ocToolBarState* state : ToolBars)
        ReadState(state);
    if (wxConfigBase* config = wxConfigBase::Get())
        config->SetPath(wxS("/"));
}

void ocToolBar::WriteStateToStore(ocToolBarState* state)
{
    const wxString group = GroupOf(state);
    app->WriteProfileBool(group, wxS("visible"), state->m_visible);
    app->WriteProfileBool(group, wxS("docked"), state->m_docked);
    wxConfigBase* config = wxConfigBase::Get();
    // A state keeps only the keys of its kind of place.
    const std::vector<const wchar_t*> docked = {L"dock at", L"row", L"position"};
    const std::vector<const wchar_t*> floating = {L"left", L"top"};
    // Dropping the other kind's keys means a docked state stores no "left" or "top", and the next
    // read takes the defaults for them. The false argument keeps the group even when its last
    // entry goes.
    if (config)
        for (const wchar_t* key : state->m_docked ? floating : docked)
            config->DeleteEntry(wxString(wxS("/")) + group + "/" + key, false);
    if (state->m_docked)
    {
        app->WriteProfileString(group, wxS("dock at"), SideWord(state->m_side));
        app->WriteProfileInt(group, wxS("row"), state->m_row);
        app->WriteProfileInt(group, wxS("position"), state->m_position);
    }
    else
    {
        app->WriteProfileInt(group, wxS("left"), state->m_left);
        app->WriteProfileInt(group, wxS("top"), state->m_top);
    }
    // The list wxID_CUT, SeparatorId, wxID_COPY becomes "Cut - Copy".
    wxString contents;
    if (state->m_commands)
        for (int id : *state->m_commands)
        {
            if (!contents.empty())
                contents += ' ';
            contents += GetRegistryStringForId(id);
        }
    app->WriteProfileString(group, wxS("contents"), contents);
}

void ocToolBar::WriteStatesToStore(int toolBarSize)
{
    static const wchar_t* const sizes[] = {L"small", L"medium", L"large"};
    // A size outside 0 to 2 is stored as "medium".
    app->WriteProfileString(Section, wxS("size"), sizes[toolBarSize >= 0 && toolBarSize <= 2 ? toolBarSize : 1]);
    for (ocToolBarState* state : ToolBars)
        WriteStateToStore(state);
    if (wxConfigBase* config = wxConfigBase::Get())
    {
        // Deleting groups that no state bears keeps a removed user toolbar from returning at the
        // next read. ToolBars must still be filled here: after Cleanup no name would match and
        // every stored group would go.
        for (const wxString& name : StoredGroups())
            if (!GetByName(name))
                config->DeleteGroup(wxString(GroupsPath) + "/" + name);
        config->SetPath(wxS("/"));
    }
}
