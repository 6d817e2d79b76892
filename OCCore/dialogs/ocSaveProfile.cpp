/*
 * Keeps a name field, a list of existing profiles and two strings, m_profile as displayed and
 * m_englishProfile as stored, in step. Typing flows from the field through its validator into
 * m_profile and on to the list selection; choosing a row flows from the list into m_profile and on
 * to the field. m_transferring stops the selection events of the first path from starting the
 * second. OK, Enter in the field and activating a row accept a name through ConfirmName, while
 * Cancel empties both strings.
 */
#include "dialogs/ocSaveProfile.h"

#include "dialogs/ocProfile.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Format.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "../icons/checked.xpm"

wxIMPLEMENT_CLASS(ocSaveProfile, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocSaveProfile, ocLocalizedDialog)
    EVT_TEXT(ocSaveProfile::ID_NAME, ocSaveProfile::OnProfileTextUpdated)
    EVT_TEXT_ENTER(ocSaveProfile::ID_NAME, ocSaveProfile::OnProfileTextEnter)
    EVT_LIST_ITEM_SELECTED(ocSaveProfile::ID_LIST, ocSaveProfile::OnProfileListSelected)
    EVT_LIST_ITEM_ACTIVATED(ocSaveProfile::ID_LIST, ocSaveProfile::OnProfileListItemActivated)
    EVT_BUTTON(wxID_OK, ocSaveProfile::OnOk)
    EVT_UPDATE_UI(wxID_OK, ocSaveProfile::OnOkUpdate)
    EVT_BUTTON(wxID_CANCEL, ocSaveProfile::OnCancel)
wxEND_EVENT_TABLE()

namespace
{
const int kMarkSize = 13;

// These are positions in the list's image list, so they must match the order in which
// CreateControls adds the marks.
enum
{
    IMAGE_UNCHECKED = 0,
    IMAGE_CHECKED = 1
};

// The "unchecked" mark: nothing at all, so that unmarked names line up with marked ones.
wxBitmap UncheckedBitmap()
{
    // SetAlpha without data allocates the alpha plane but does not fill it. The plane holds one
    // byte per pixel, 13 x 13 = 169, and zero means fully transparent.
    wxImage image(kMarkSize, kMarkSize);
    image.SetAlpha();
    std::memset(image.GetAlpha(), 0, kMarkSize * kMarkSize);
    return wxBitmap(image);
}
}  // namespace

ocSaveProfile::ocSaveProfile(wxString tool, wxString profile, wxWindow* parent, const wxPoint& pos)
    : ocLocalizedDialog(ID_DIALOG),
      m_tool(tool),
      m_englishProfile(ocProfile::GetEnglishProfileName(profile)),
      m_profile(profile),
      m_nameText(nullptr),
      m_profileList(nullptr),
      m_legendBitmap(nullptr),
      m_legendText(nullptr),
      m_validating(false)
{
    // Called from a constructor, this runs this class's Create even if a derived class overrides
    // it.
    Create(parent, ID_DIALOG, "Save settings to a profile", pos, wxDefaultSize,
           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

bool ocSaveProfile::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    // Cleared before the window exists, so that an event arriving while controls are being made
    // finds null and not a stale pointer.
    m_nameText = nullptr;
    m_profileList = nullptr;
    m_legendBitmap = nullptr;
    m_legendText = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    return true;
}

void ocSaveProfile::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Select a profile or enter a new name")), 0,
             wxLEFT | wxRIGHT | wxTOP, 5);

    // The validator writes straight into m_profile, so m_englishProfile has to be derived again
    // after a transfer. Without wxTE_PROCESS_ENTER the field would send no Enter event.
    m_nameText = new ocTextCtrl(this, ID_NAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                wxGenericValidator(&m_profile));
    top->Add(m_nameText, 0, wxEXPAND | wxALL, 5);

    m_profileList = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(100, 100),
                                   wxLC_LIST | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING);
    wxImageList* marks = new wxImageList(kMarkSize, kMarkSize, true, 2);
    marks->Add(UncheckedBitmap());
    marks->Add(wxBitmap(checked_xpm));
    // Assigning, unlike setting, makes the list control the owner that deletes the images.
    m_profileList->AssignImageList(marks, wxIMAGE_LIST_SMALL);
    top->Add(m_profileList, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* legend = new wxBoxSizer(wxHORIZONTAL);
    m_legendBitmap = new wxStaticBitmap(this, ID_LEGEND_BITMAP, wxBitmap(checked_xpm), wxDefaultPosition,
                                        wxSize(kMarkSize, kMarkSize));
    legend->Add(m_legendBitmap, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_legendText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    legend->Add(m_legendText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(legend, 0, wxEXPAND);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // Comes after SetSizer because the legend is measured through the dialog's sizer.
    LabelLegend();
}

// The legend names the tool in the current language, wrapped within the width the layout gave it.
void ocSaveProfile::LabelLegend()
{
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // Measured while the label is still empty, so a long tool name or translation wraps instead of
    // widening the dialog.
    const int width = m_legendText->GetSize().GetWidth();
    m_legendText->SetLabel(Cor_String(_("Profiles containing settings for %1"), ocProfile::GetLocalizedTool(m_tool)));
    m_legendText->Wrap(width);
    // Wrapping may have added lines, so the dialog is fitted again for the new height.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
}

void ocSaveProfile::FillList()
{
    std::vector<std::pair<wxString, bool>> entries;
    wxConfigBase* config = wxConfigBase::Get();
    // The config object is shared and its path is part of its state. The group enumeration works
    // on the current path, and the root is set again afterwards.
    config->SetPath("/Profiles");
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
    {
        // Groups that no name typed here could have made are left out, so nothing can choose them.
        if (group == ocProfile::FactoryProfile || !ocProfile::IsSafeProfileName(group))
            continue;
        entries.emplace_back(ocProfile::GetLocalizedProfileName(group), ocProfile::ProfileHasSettingsForTool(group, m_tool));
    }
    config->SetPath("/");

    // The toolkit's list keeps items where they are put, so they are put in order of their text.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Case is ignored first and then breaks ties, so names that differ only in case keep a
        // fixed order: Apple, apple, Zoom.
        const int order = a.first.CmpNoCase(b.first);
        return order != 0 ? order < 0 : a.first < b.first;
    });
    // Emptied first, so that filling again does not double the entries.
    m_profileList->DeleteAllItems();
    long position = 0;
    for (const auto& entry : entries)
        m_profileList->InsertItem(position++, entry.first, entry.second ? IMAGE_CHECKED : IMAGE_UNCHECKED);
}

void ocSaveProfile::InitDialog()
{
    // The list is filled before the base initialises, so that a transfer made there can find
    // m_profile among the rows.
    FillList();
    ocLocalizedDialog::InitDialog();
}

bool ocSaveProfile::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocSaveProfile::TransferDataToWindow(bool force)
{
    // The match is exact, including case; -1 means that no row carries the name.
    long found = -1;
    for (long i = 0; i < m_profileList->GetItemCount() && found < 0; ++i)
        if (m_profileList->GetItemText(i) == m_profile)
            found = i;
    // Also -1 when nothing is selected, so a new name with no selection changes nothing. If "Port"
    // is typed while row 3, "Portrait", is selected, found is -1 and row 3 is deselected.
    const long selected = m_profileList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (found != selected)
    {
        // The list's own selection events must not feed back into the name while it is synchronised.
        m_transferring = true;
        if (found >= 0)
            m_profileList->SetItemState(found, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        else
            m_profileList->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
        m_transferring = false;
    }
    return ocLocalizedDialog::TransferDataToWindow(force);
}

bool ocSaveProfile::TransferDataFromWindow()
{
    const bool ok = ocLocalizedDialog::TransferDataFromWindow();
    // Derived again even when the transfer failed, so the two forms of the name stay a pair.
    m_englishProfile = ocProfile::GetEnglishProfileName(m_profile);
    return ok;
}

bool ocSaveProfile::NameCanBeChosen() const
{
    // Tests the stored form, so the factory profile is recognised under its translated name too.
    return !m_englishProfile.empty() && m_englishProfile != ocProfile::FactoryProfile;
}

bool ocSaveProfile::ConfirmName()
{
    // An empty or factory name is turned down without a message, since OK is disabled for it; an
    // unusable name gets an explanation.
    if (!NameCanBeChosen())
        return false;
    if (ocProfile::IsSafeProfileName(m_englishProfile))
        return true;
    ocProfile::RefuseProfileName(this, m_profile);
    return false;
}

void ocSaveProfile::TakeEntry(long index)
{
    // A negative index stands for no row and gives an empty name.
    m_profile = index < 0 ? wxString() : m_profileList->GetItemText(index);
    m_englishProfile = ocProfile::GetEnglishProfileName(m_profile);
}

void ocSaveProfile::OnProfileTextUpdated(wxCommandEvent&)
{
    // The order matters: the transfer, which changes m_profile, runs only for a real edit. A text
    // set by the program equals the field's clean value and stops here, and so does an event sent
    // before m_nameText is assigned.
    if (m_transferring || !m_nameText || !m_nameText->IsModified() || !TransferDataFromWindow())
        return;
    // Taken as clean before the list is synchronised, so that the next event counts as an edit
    // only if the text changes again.
    m_nameText->MarkClean();
    TransferDataToWindow();
}

bool ocSaveProfile::Validate()
{
    // The flag spans just the base call, during which OnProfileTextEnter may be entered for the
    // name field.
    m_validating = true;
    const bool ok = ocLocalizedDialog::Validate();
    m_validating = false;
    return ok;
}

void ocSaveProfile::OnProfileTextEnter(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // OK's validation hands the typed name its Enter as well; then OK itself ends the dialog.
    if (m_validating)
    {
        m_nameText->MarkClean();
        return;
    }
    if (ConfirmName())
        EndModal(wxID_OK);
}

void ocSaveProfile::OnProfileListSelected(wxListEvent& event)
{
    if (m_transferring)
        return;
    TakeEntry(event.GetIndex());
    // The field's own validator shows the new m_profile; the transfer after it brings the list
    // selection into line with the name.
    m_nameText->GetValidator()->TransferToWindow();
    TransferDataToWindow();
}

void ocSaveProfile::OnProfileListItemActivated(wxListEvent& event)
{
    // Activation always names an entry; one that named none would leave nothing to confirm.
    if (event.GetIndex() < 0)
        return;
    TakeEntry(event.GetIndex());
    if (ConfirmName())
        EndModal(wxID_OK);
}

void ocSaveProfile::OnOk(wxCommandEvent& event)
{
    // Skipping passes the event on to the standard OK handling, which closes the dialog. Without
    // it the dialog stays open for another name.
    if (TransferDataFromWindow() && ConfirmName())
        event.Skip();
}

void ocSaveProfile::OnOkUpdate(wxUpdateUIEvent& event)
{
    // Uses the name as last transferred, which typing and selecting keep current. A name that is
    // merely unusable leaves OK enabled, so that ConfirmName can explain it.
    event.Enable(NameCanBeChosen());
}

void ocSaveProfile::OnCancel(wxCommandEvent& event)
{
    // Two empty strings tell the caller that nothing was chosen.
    m_profile.clear();
    m_englishProfile.clear();
    event.Skip();
}
