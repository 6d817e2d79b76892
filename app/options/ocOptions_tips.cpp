// The "Popup tips" page: the messages the user silenced, listed by their text fragment, with a
// check box each to show them again.
#include "options/ocOptionsPages.h"

#include "dialogs/ocTip.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace
{
// Has no leading slash: StoredTips puts one in front to get an absolute path, while the sections
// kept in StoredTip go without it.
const wxString kTipsSection = "Settings/Tips";

// One stored tip: its id ("key" or "group/key"), the settings section and key it lives under.
struct StoredTip
{
    // For a key "b" in subgroup "a", id is "a/b", section is "Settings/Tips/a" and key is "b". For
    // a "b" directly in the tips group, id is just "b" and section "Settings/Tips". ocTip is asked
    // by id; Apply writes by section and key.
    wxString id;
    wxString section;
    wxString key;
};

// Every stored tip: those in subgroups of "Settings/Tips" first, then those directly in it.
std::vector<StoredTip> StoredTips()
{
    std::vector<StoredTip> tips;
    wxConfigBase* config = wxConfigBase::Get();
    // Moves the shared config object to the group and lists the entries there. Entry names come
    // back relative to the current path, hence the prefix that turns them into ids.
    auto keysOf = [&](const wxString& group, const wxString& prefix) {
        config->SetPath("/" + kTipsSection + group);
        wxString key;
        long cookie = 0;
        for (bool more = config->GetFirstEntry(key, cookie); more; more = config->GetNextEntry(key, cookie))
            tips.push_back({prefix + key, kTipsSection + group, key});
    };
    config->SetPath("/" + kTipsSection);
    // The group names are gathered before any group is entered, since keysOf changes the current
    // path and the enumeration works on that path. Calling keysOf inside the loop would derail it.
    wxArrayString groups;
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        groups.Add(group);
    for (const wxString& g : groups)
        keysOf("/" + g, g + "/");
    keysOf(wxString(), wxString());
    // The config object is shared by the whole program, so the path goes back to the root for code
    // that uses relative names.
    config->SetPath("/");
    return tips;
}

// The stored tips the page lists: those silenced, each under its text fragment.
std::vector<StoredTip> SilencedTips()
{
    std::vector<StoredTip> silenced;
    // A tip without a fragment is left out, because the fragment is both the text of its row and
    // what Apply finds the row by.
    for (const StoredTip& tip : StoredTips())
        if (!ocTip::WouldShow(tip.id) && !ocTip::GetFragment(tip.id).empty())
            silenced.push_back(tip);
    return silenced;
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocTipOptions, ocOptionsPage);

wxBEGIN_EVENT_TABLE(ocTipOptions, ocOptionsPage)
    EVT_CHECKBOX(ID_ALL, ocTipOptions::OnAll)
    EVT_UPDATE_UI(ID_ALL, ocTipOptions::OnAllUpdate)
    EVT_LISTBOX(ID_TIPS, ocTipOptions::OnTipsSelected)
    EVT_CHECKLISTBOX(ID_TIPS, ocTipOptions::OnTipsToggled)
wxEND_EVENT_TABLE()

ocTipOptions::ocTipOptions() : ocOptionsPage(ID), m_All(false), m_Tips(nullptr)
{
}

ocTipOptions::ocTipOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_All(false), m_Tips(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

void ocTipOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, _("The following popup tips and warnings have been disabled.")), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(new wxStaticText(this, wxID_STATIC, _("To re-enable a particular message, select its checkbox.")), 0,
             wxLEFT | wxRIGHT, 10);
    wxBoxSizer* all = new wxBoxSizer(wxHORIZONTAL);
    all->AddSpacer(3);
    all->Add(new wxCheckBox(this, ID_ALL, _("All"), wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_All)));
    top->Add(all, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    // Created without a sort style: LoadTipsCtrl chooses each position itself.
    m_Tips = new wxCheckListBox(this, ID_TIPS, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE | wxSUNKEN_BORDER);
    top->Add(m_Tips, 1, wxEXPAND | wxALL, 10);
    SetSizer(top);
}

void ocTipOptions::InitDialog()
{
    // Reset before the base call so that the "All" box, bound to m_All by its validator, does not
    // start with the choice of an earlier opening.
    m_All = false;
    ocOptionsPage::InitDialog();
}

// Fills the list in sorted order with one row per fragment, even where several tips share it. The
// sorted array mirrors the rows: Add returns the place it gave the fragment, and the row is
// inserted at the same index. With "b" present, adding "a" returns 0, so "a" becomes row 0 and "b"
// moves to row 1. Rows start unchecked, which means still silenced.
void ocTipOptions::LoadTipsCtrl()
{
    m_Tips->Clear();
    wxSortedArrayString added;
    for (const StoredTip& tip : SilencedTips())
    {
        const wxString fragment = ocTip::GetFragment(tip.id);
        if (added.Index(fragment) != wxNOT_FOUND)
            continue;
        const size_t at = added.Add(fragment);
        m_Tips->Insert(fragment, static_cast<unsigned int>(at));
        m_Tips->Check(static_cast<unsigned int>(at), false);
    }
}

bool ocTipOptions::Validate()
{
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

// Goes back from rows to tips by fragment, so one row decides for each silenced tip that shares
// its text. A checked row stores "0 " and the fragment, an unchecked one "1 " and the fragment.
// SilencedTips returns a finished list, so writing here does not disturb the enumeration.
bool ocTipOptions::Apply()
{
    if (!Validate())
        return false;
    // Only the tips the page lists are written: one that still shows may share a listed fragment,
    // and stays as it is.
    for (const StoredTip& tip : SilencedTips())
    {
        const wxString fragment = ocTip::GetFragment(tip.id);
        const int item = m_Tips->FindString(fragment, true);
        if (item != wxNOT_FOUND)
            app->WriteProfileString(tip.section, tip.key, (m_Tips->IsChecked(item) ? "0 " : "1 ") + fragment);
    }
    return true;
}

void ocTipOptions::OnAll(wxCommandEvent&)
{
    // Brings the new state of the box into m_All, which otherwise still holds the value from
    // before the click.
    TransferDataFromWindow();
    for (unsigned int i = 0; i < m_Tips->GetCount(); ++i)
        m_Tips->Check(i, m_All);
    SetModified(true);
}

void ocTipOptions::OnAllUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Tips->GetCount() > 0);
}

// Selecting a row flips its check box, so a click on the text is enough. Check sends no event of
// its own, which is why the page is marked modified here as well as in OnTipsToggled.
void ocTipOptions::OnTipsSelected(wxCommandEvent&)
{
    const int item = m_Tips->GetSelection();
    if (item != wxNOT_FOUND)
        m_Tips->Check(item, !m_Tips->IsChecked(item));
    SetModified(true);
}

void ocTipOptions::OnTipsToggled(wxCommandEvent&)
{
    SetModified(true);
}
