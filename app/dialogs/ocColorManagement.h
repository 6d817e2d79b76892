// The "Color management" tool dialog: whether the project's colours are managed, its working
// colour space and conversion intent, the profile given to images that carry none, soft proofing,
// and the display's profile and intent. On a document every choice applies at once and Cancel
// puts back what the dialog was opened on; on a stored profile nothing reaches the document.
#pragma once

#include "dialogs/ocProfile.h"

class ocColorProfile;
class ocPanoramaDoc;
class ocProfileKeys;
class wxComboBox;

// The dialog's values. Names are the unique names of installed profiles; the empty name stands
// for the built-in first entry of each list.
struct ocColorManagementState
{
    bool enable = false;
    wxString workingName;
    int workingIndex = 0;
    int conversionIntent = 0;
    wxString assignName;
    int assignIndex = 0;
    wxString displayName;
    int displayIndex = 0;
    int displayIntent = 0;
    bool softProofing = false;
    wxString proofingName;
    int proofingIndex = 0;
    int proofingIntent = 0;
};

class ocColorManagement : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocColorManagement);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12425,
        ID_ENABLE = 12413,
        ID_WORKING = 12414,
        ID_CONVERSION_INTENT = 12416,
        ID_ASSIGN = 12417,
        ID_DISPLAY = 12419,
        ID_DISPLAY_INTENT = 12420,
        ID_SOFT_PROOFING = 12421,
        ID_PROOFING = 12422,
        ID_PROOFING_INTENT = 12423
    };

    ocColorManagement();
    ocColorManagement(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    bool TransferDataToWindow() override { return TransferDataToWindow(false); }
    bool TransferDataToWindow(bool force) override;
    bool TransferDataFromWindow() override;
    static bool ShowToolTips() { return true; }

    // Every image of the document is made again from its source, and the views repaint.
    void RecalculateWorkingImageData();

    ocColorManagementState m_Snapshot;
    ocColorManagementState m_State;
    wxStaticBoxSizer* m_DisplayBox;
    wxComboBox* m_WorkingList;
    wxComboBox* m_ConversionIntentList;
    wxComboBox* m_AssignList;
    wxComboBox* m_DisplayList;
    wxComboBox* m_DisplayIntentList;
    wxComboBox* m_ProofingList;
    wxComboBox* m_ProofingIntentList;

protected:
    void OnClose(wxCloseEvent& event);
    void OnWorkingSpace(wxCommandEvent& event);
    void OnConversion(wxCommandEvent& event);
    void OnDisplay(wxCommandEvent& event);
    void OnEnabledUpdate(wxUpdateUIEvent& event);
    void OnProofingUpdate(wxUpdateUIEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);

private:
    bool DocumentMode() const { return m_doc && m_profile.empty(); }
    void ExchangeProfile(ocProfileKeys& keys);
    // The display settings of the live state go to the application and the settings store.
    void StoreDisplaySettings();
    wxString WorkingEntry() const;
    wxString AssignEntry() const;
    wxString ProofingEntry() const;
    void TraceProfiles();
};
