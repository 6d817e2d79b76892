// The "Check for software updates" dialog: the outcome of an update check (or the instructions
// before the first one, or a reminder) and the schedule of automatic checks. It stores nothing
// itself: its callers read the three choices after OK (StoreChoices).
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class wxBoxSizer;
class wxStaticBoxSizer;
class wxStaticText;

// The mode the dialog is shown in.
enum UpdateOption
{
    UpdateInstructions = 0,
    UpdateUpToDate = 1,
    UpdateReminder = 2,
    UpdateAvailable = 3,
    UpdateFailed = 4
};

class ocSoftwareUpdate : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocSoftwareUpdate);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_SOFTWARE_UPDATE = 12465,
        ID_DOWNLOAD_PATCH = 12455,
        ID_INFO_PATCH = 12456,
        ID_DOWNLOAD_UPDATE = 12457,
        ID_INFO_UPDATE = 12458,
        ID_INFO_UPGRADE = 12460,
        ID_SCHEDULE_AUTOMATIC = 12461,
        ID_SCHEDULE_ASK = 12462,
        ID_SCHEDULE_NEVER = 12463,
        ID_CHECK_TOMORROW = 12464
    };

    explicit ocSoftwareUpdate(wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    void InitDialog() override;
    int ShowModal() override;
    int ShowModal(UpdateOption mode, wxString reply);

    // After OK: the chosen schedule, today as the last check, and one day to the next check when
    // the user asked for tomorrow.
    void StoreChoices();

    // The mode a check the user asked for shows: an offer, up to date only when the reply begins
    // with the marker, else a failure.
    static UpdateOption ModeForReply(const wxString& reply);
    // Whole days from the midnight of a stored "%Y.%m.%d" date to now; an unreadable date counts
    // as 1 December 1999.
    static int DaysSince(const wxString& date);
    // Today in the stored form, "%Y.%m.%d".
    static wxString Today();

    bool m_CheckNow;
    bool m_CheckTomorrow;
    int m_Schedule;
    wxString m_VersionPatch;
    wxString m_DownloadPatch;
    wxString m_InfoPatch;
    wxString m_VersionUpdate;
    wxString m_DownloadUpdate;
    wxString m_InfoUpdate;
    wxString m_VersionUpgrade;
    wxString m_InfoUpgrade;
    wxString m_Error;
    wxStaticText* m_InstructionsText;
    wxStaticText* m_FailedText;
    wxStaticText* m_DaysText;
    wxStaticText* m_UpToDateText;
    wxStaticBoxSizer* m_PatchSizer;
    wxStaticBoxSizer* m_UpdateSizer;
    wxStaticBoxSizer* m_UpgradeSizer;
    wxBoxSizer* m_CheckNowSizer;

protected:
    void OnDownloadNow(wxCommandEvent& event);
    void OnDownloadNowUpdate(wxUpdateUIEvent& event);
    void OnReadMore(wxCommandEvent& event);
    void OnReadMoreUpdate(wxUpdateUIEvent& event);
    void OnScheduleChanged(wxCommandEvent& event);
    void OnCheckTomorrowUpdate(wxUpdateUIEvent& event);

private:
    // Takes the text after each tag of the reply up to its line end; absent tags leave their member.
    void ReadTags(const wxString& reply);
    void Arrange(UpdateOption mode);
};
