/*
 * Turns the reply of an update check into a dialog, and the user's choices into profile entries.
 * ModeForReply finds the mode a reply calls for; ShowModal copies the tagged values out of the
 * reply, labels the offers and shows only the parts that suit the mode. InitDialog loads the
 * stored choices into the members that validators tie to the controls, and after OK StoreChoices
 * writes from those members. Today writes the date that DaysSince reads back, so the two must keep
 * one format.
 */
#include "startup/ocSoftwareUpdate.h"

#include "dialogs/ocDialogLayout.h"

#include "dialogs/ocRadioValidator.h"
#include "document/ocSettingRanges.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <cstdio>

namespace
{
// Profile keys, kept in the group named by m_majorVersion. InitDialog reads what StoreChoices
// wrote under them, so a changed text would lose the stored settings.
const wxString kLastCheck = "last check for updates";
const wxString kSchedule = "schedule check for updates";
const wxString kDays = "days until next check for updates";
const int kWeek = 7;
// The width a mode message is wrapped to before the layout has given it one.
const int kMessageWidth = 400;

// A function rather than a constant, because _() translates when it runs: a constant at namespace
// level would be set before a translation could be loaded.
wxString SupportSentence()
{
    return _("If the problem persists, please contact the support address of The Oculith for assistance.");
}

// An address the update service offered. The reply comes over plain HTTP, so it may have been
// changed on the way: only web addresses are opened, never a file on this computer.
void OpenOffered(const wxString& address)
{
    // Any other text is dropped without a message, so a click on such an offer does nothing.
    if (ocIsWebAddress(address))
        app->OpenWebPage(address);
}
}  // namespace

wxIMPLEMENT_CLASS(ocSoftwareUpdate, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocSoftwareUpdate, ocLocalizedDialog)
    EVT_BUTTON(ID_DOWNLOAD_PATCH, ocSoftwareUpdate::OnDownloadNow)
    EVT_BUTTON(ID_DOWNLOAD_UPDATE, ocSoftwareUpdate::OnDownloadNow)
    EVT_UPDATE_UI(ID_DOWNLOAD_PATCH, ocSoftwareUpdate::OnDownloadNowUpdate)
    EVT_UPDATE_UI(ID_DOWNLOAD_UPDATE, ocSoftwareUpdate::OnDownloadNowUpdate)
    EVT_BUTTON(ID_INFO_PATCH, ocSoftwareUpdate::OnReadMore)
    EVT_BUTTON(ID_INFO_UPDATE, ocSoftwareUpdate::OnReadMore)
    EVT_BUTTON(ID_INFO_UPGRADE, ocSoftwareUpdate::OnReadMore)
    EVT_UPDATE_UI(ID_INFO_PATCH, ocSoftwareUpdate::OnReadMoreUpdate)
    EVT_UPDATE_UI(ID_INFO_UPDATE, ocSoftwareUpdate::OnReadMoreUpdate)
    EVT_UPDATE_UI(ID_INFO_UPGRADE, ocSoftwareUpdate::OnReadMoreUpdate)
    EVT_RADIOBUTTON(ID_SCHEDULE_AUTOMATIC, ocSoftwareUpdate::OnScheduleChanged)
    EVT_RADIOBUTTON(ID_SCHEDULE_ASK, ocSoftwareUpdate::OnScheduleChanged)
    EVT_RADIOBUTTON(ID_SCHEDULE_NEVER, ocSoftwareUpdate::OnScheduleChanged)
    EVT_UPDATE_UI(ID_CHECK_TOMORROW, ocSoftwareUpdate::OnCheckTomorrowUpdate)
wxEND_EVENT_TABLE()

ocSoftwareUpdate::ocSoftwareUpdate(wxWindow* parent)
    : ocLocalizedDialog(ID_SOFTWARE_UPDATE),
      m_CheckNow(false),
      m_CheckTomorrow(false),
      m_Schedule(0),
      m_InstructionsText(nullptr),
      m_FailedText(nullptr),
      m_DaysText(nullptr),
      m_UpToDateText(nullptr),
      m_PatchSizer(nullptr),
      m_UpdateSizer(nullptr),
      m_UpgradeSizer(nullptr),
      m_CheckNowSizer(nullptr)
{
    Create(parent, ID_SOFTWARE_UPDATE, _("Check for software updates"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

bool ocSoftwareUpdate::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style)
{
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    // The larger font changes the text's size after the fit above; ShowModal fits the dialog again
    // once the mode's parts are chosen.
    m_UpToDateText->SetFont(wxFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    ocDialogLayout::SetWrappedLabel(m_InstructionsText,
                                    _("The Oculith can check for software updates if your computer is connected to "
                                      "the internet."));
    return true;
}

// Builds the parts of every mode at once, and Arrange later hides those that don't apply. Arrange
// looks for them among the direct items of the top sizer, so a part moved into a nested sizer
// would no longer be found there.
void ocSoftwareUpdate::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    m_InstructionsText = ocDialogLayout::CreateWrappedText(this, wxID_STATIC, "...", kMessageWidth);
    top->Add(m_InstructionsText, 0, wxALL, 5);
    m_FailedText = ocDialogLayout::CreateWrappedText(this, wxID_STATIC, "...", kMessageWidth);
    m_FailedText->SetForegroundColour(wxColour(150, 0, 0));
    top->Add(m_FailedText, 0, wxALL, 5);
    // Built with a five-digit number; InitDialog puts in the real count when a last check is
    // stored.
    m_DaysText = new wxStaticText(this, wxID_STATIC,
                                  Cor_String(_("It has been %1!d! days since you checked for updates."), 99999));
    top->Add(m_DaysText, 0, wxALL, 5);
    m_UpToDateText = new wxStaticText(this, wxID_STATIC, _("Your copy of The Oculith is up to date"));
    m_UpToDateText->SetForegroundColour(wxColour(50, 150, 50));
    top->Add(m_UpToDateText, 0, wxALL, 5);

    // Adds one offer box and hands its sizer back through the pointer, so that ShowModal can title
    // it and Arrange can hide it. A download id of 0 means no download button, as for the upgrade,
    // which only has a page to read.
    auto offer = [&](wxStaticBoxSizer** sizer, int download, const wxString& downloadLabel, int info,
                     const wxString& infoLabel) {
        *sizer = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString());
        if (download)
            (*sizer)->Add(new wxButton((*sizer)->GetStaticBox(), download, downloadLabel), 0, wxALL, 5);
        (*sizer)->Add(new wxButton((*sizer)->GetStaticBox(), info, infoLabel), 0, wxALL, 5);
        top->Add(*sizer, 0, wxEXPAND | wxALL, 5);
    };
    offer(&m_PatchSizer, ID_DOWNLOAD_PATCH, _("Download the patch now"), ID_INFO_PATCH, _("Read more about the patch"));
    offer(&m_UpdateSizer, ID_DOWNLOAD_UPDATE, _("Download the update now"), ID_INFO_UPDATE,
          _("Read more about the update"));
    offer(&m_UpgradeSizer, 0, wxString(), ID_INFO_UPGRADE, _("Read more about the upgrade"));

    m_CheckNowSizer = new wxBoxSizer(wxHORIZONTAL);
    m_CheckNowSizer->Add(new wxCheckBox(this, wxID_ANY, _("Check for updates now"), wxDefaultPosition, wxDefaultSize,
                                        0, wxGenericValidator(&m_CheckNow)),
                         0, wxALL, 5);
    top->Add(m_CheckNowSizer, 0, wxALL, 0);

    wxStaticBoxSizer* scheduling = new wxStaticBoxSizer(wxVERTICAL, this, _("Scheduling"));
    // The dialog's own children, so that its validators reach them.
    wxWindow* box = this;
    wxRadioButton* automatic = new wxRadioButton(box, ID_SCHEDULE_AUTOMATIC,
                                                 _("Automatically check for updates once a week"), wxDefaultPosition,
                                                 wxDefaultSize, wxRB_GROUP);
    // The validator for m_Schedule sits on the group's first button, with 0 as its value. The next
    // two buttons carry none and belong to the group because they lack wxRB_GROUP.
    automatic->SetValidator(ocRadioValidator(&m_Schedule, 0, false));
    scheduling->Add(automatic, 0, wxALL, 3);
    scheduling->Add(new wxRadioButton(box, ID_SCHEDULE_ASK, _("Check for updates once a week, but ask each time")), 0,
                    wxALL, 3);
    scheduling->Add(new wxRadioButton(box, ID_SCHEDULE_NEVER, _("Do not automatically check for updates")), 0,
                    wxALL, 3);
    scheduling->Add(new wxCheckBox(box, ID_CHECK_TOMORROW, _("Check again tomorrow rather than next week"),
                                   wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_CheckTomorrow)),
                    0, wxALL, 3);
    top->Add(scheduling, 0, wxEXPAND | wxALL, 5);
    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void ocSoftwareUpdate::InitDialog()
{
    const wxString group = app->m_majorVersion;
    const wxString last = app->GetProfileString(group, kLastCheck, wxString());
    m_CheckNow = true;
    // The box is ticked when the stored wait is shorter than a week: the 1 that StoreChoices
    // writes ticks it, while a missing entry reads as 7 and leaves it clear.
    m_CheckTomorrow = app->GetProfileInt(group, kDays, kWeek) < kWeek;
    m_Schedule = ocSettingRange::kUpdateSchedule.Clamp(app->GetProfileInt(group, kSchedule, 0));
    if (!last.empty())
    {
        const int days = DaysSince(last);
        m_DaysText->SetLabel(days == 1 ? Cor_String(_("It has been 1 day since you checked for updates."))
                                       : Cor_String(_("It has been %1!d! days since you checked for updates."), days));
    }
    // Comes last because the base call moves the members into the controls through their
    // validators; values set after it would not show.
    ocLocalizedDialog::InitDialog();
}

int ocSoftwareUpdate::ShowModal()
{
    // An empty reply holds no tags, so the offer members keep their values, and the instructions
    // mode shows no offers.
    return ShowModal(UpdateInstructions, wxString());
}

int ocSoftwareUpdate::ShowModal(UpdateOption mode, wxString reply)
{
    // Must come first: the box titles, Arrange and the failure text all use the members it fills.
    ReadTags(reply);
    m_PatchSizer->GetStaticBox()->SetLabel(Cor_String(_("Patch level %1 is available"), m_VersionPatch));
    m_UpdateSizer->GetStaticBox()->SetLabel(Cor_String(_("Update V%1 is available"), m_VersionUpdate));
    m_UpgradeSizer->GetStaticBox()->SetLabel(Cor_String(_("Upgrade V%1 is available"), m_VersionUpgrade));
    Arrange(mode);
    // The service's own error text, if it sent one, replaces the general message. The label is set
    // in every mode but shown only in UpdateFailed.
    const wxString failure =
        m_Error.empty() ? _("Could not determine whether a software update is available for your copy of The Oculith. "
                            "Please check your internet connection or try again later.")
                        : m_Error;
    ocDialogLayout::SetWrappedLabel(m_FailedText, failure + "\n\n" + SupportSentence());
    // The height of a wrapped message depends on the width the layout gives it, so the dialog is
    // fitted, laid out and then fitted once more.
    ocDialogLayout::FitToSizer(this);
    Layout();
    ocDialogLayout::FitToSizer(this);
    return ocLocalizedDialog::ShowModal();
}

void ocSoftwareUpdate::ReadTags(const wxString& reply)
{
    const struct
    {
        const char* tag;
        wxString* member;
    } tags[] = {
        {"[version patch]", &m_VersionPatch},   {"[download patch]", &m_DownloadPatch},
        {"[info patch]", &m_InfoPatch},         {"[version update]", &m_VersionUpdate},
        {"[download update]", &m_DownloadUpdate}, {"[info update]", &m_InfoUpdate},
        {"[version upgrade]", &m_VersionUpgrade}, {"[info upgrade]", &m_InfoUpgrade},
        {"[error]", &m_Error},
    };
    for (const auto& t : tags)
    {
        const wxString tag(t.tag);
        // Tags may come in any order, and the first occurrence counts. In "[version patch]4\n" the
        // tag is found at 0, the value starts at 15 and the line ends at 16, which gives "4". A
        // last line without a line end is taken up to the end of the reply.
        const size_t at = reply.find(tag);
        if (at == wxString::npos)
            continue;
        const size_t start = at + tag.length();
        const size_t end = reply.find('\n', start);
        *t.member = reply.substr(start, end == wxString::npos ? wxString::npos : end - start);
    }
}

void ocSoftwareUpdate::Arrange(UpdateOption mode)
{
    wxSizer* top = GetSizer();
    top->Show(m_InstructionsText, mode == UpdateInstructions);
    top->Show(m_FailedText, mode == UpdateFailed);
    top->Show(m_DaysText, mode == UpdateReminder);
    top->Show(m_UpToDateText, mode == UpdateUpToDate);
    // The version text decides whether an offer appears: a download or info address that comes
    // without one stays hidden.
    top->Show(m_PatchSizer, mode == UpdateAvailable && !m_VersionPatch.empty());
    top->Show(m_UpdateSizer, mode == UpdateAvailable && !m_VersionUpdate.empty());
    top->Show(m_UpgradeSizer, mode == UpdateAvailable && !m_VersionUpgrade.empty());
    top->Show(m_CheckNowSizer, mode == UpdateInstructions || mode == UpdateReminder);
}

void ocSoftwareUpdate::StoreChoices()
{
    // Reads the members, not the controls, so it relies on OK having transferred the values first.
    const wxString group = app->m_majorVersion;
    app->WriteProfileInt(group, kSchedule, m_Schedule);
    app->WriteProfileString(group, kLastCheck, Today());
    if (m_CheckTomorrow)
        app->WriteProfileInt(group, kDays, 1);
}

UpdateOption ocSoftwareUpdate::ModeForReply(const wxString& reply)
{
    // Tested before the up-to-date marker, so a version tag anywhere in the reply wins. The
    // trailing space lets the one test cover the patch, update and upgrade tags. An empty reply,
    // or one with only "[error]", ends as UpdateFailed.
    if (reply.Contains("[version "))
        return UpdateAvailable;
    return reply.StartsWith("[uptodate]") ? UpdateUpToDate : UpdateFailed;
}

int ocSoftwareUpdate::DaysSince(const wxString& date)
{
    int year = 0, month = 0, day = 0;
    // The month is checked before GetNumberOfDays uses it. The day is held against the real length
    // of its month, so "2023.02.29" is refused, since that February has 28 days.
    if (std::sscanf(date.utf8_str(), "%d.%d.%d", &year, &month, &day) != 3 || month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(wxDateTime::Month(month - 1), year))
    {
        // A date this old gives a count of thousands of days, so an unreadable entry looks long
        // overdue rather than recent.
        year = 1999;
        month = 12;
        day = 1;
    }
    // Calendar days, so that a change to or from summer time does not lose one.
    const wxDateTime then(wxDateTime::wxDateTime_t(day), wxDateTime::Month(month - 1), year);
    // Both ends are local midnights, so two days that include a 23-hour one differ by 47/24, about
    // 1.96. Adding 0.5 before the cut to int gives 2, where the bare cut would give 1.
    return int(wxDateTime::Today().GetJDN() - then.GetJDN() + 0.5);
}

wxString ocSoftwareUpdate::Today()
{
    // Month and day are padded with zeros, as in "2024.03.08"; the %d in DaysSince reads "08" as
    // decimal 8.
    return wxDateTime::Now().Format("%Y.%m.%d");
}

void ocSoftwareUpdate::OnDownloadNow(wxCommandEvent& event)
{
    // The event table sends only the two download buttons here, so any id but the patch's means
    // the update.
    OpenOffered(event.GetId() == ID_DOWNLOAD_PATCH ? m_DownloadPatch : m_DownloadUpdate);
}

void ocSoftwareUpdate::OnDownloadNowUpdate(wxUpdateUIEvent& event)
{
    // The button needs no state of its own, because Arrange hides the whole box when there is no
    // offer.
    event.Enable(true);
}

void ocSoftwareUpdate::OnReadMore(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_INFO_PATCH:
        OpenOffered(m_InfoPatch);
        break;
    case ID_INFO_UPDATE:
        OpenOffered(m_InfoUpdate);
        break;
    // Only ID_INFO_UPGRADE is left among the ids the event table routes here; a new button needs
    // its own case above.
    default:
        OpenOffered(m_InfoUpgrade);
        break;
    }
}

void ocSoftwareUpdate::OnReadMoreUpdate(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void ocSoftwareUpdate::OnScheduleChanged(wxCommandEvent&)
{
    // Transfers the values of all the validators, the two check boxes included, as soon as a
    // schedule is picked. The members can therefore change even if the dialog is then cancelled,
    // which is why they count only after OK.
    TransferDataFromWindow();
}

void ocSoftwareUpdate::OnCheckTomorrowUpdate(wxUpdateUIEvent& event)
{
    // Stays available under every schedule, "Do not automatically check" included.
    event.Enable(true);
}
