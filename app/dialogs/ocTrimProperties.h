// The "Trimming properties" tool dialog: the size of the trimmed image, the four trim edges and
// the trimming tool the frame's trim modes use.
#pragma once

#include "dialogs/ocProfile.h"

class ocPanoramaDoc;
class ocProfileKeys;
class ocTextCtrl;

class ocTrimProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocTrimProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12280,
        ID_TRIMMED_WIDTH = 12324,
        ID_TRIMMED_HEIGHT = 12325,
        ID_TOP_MARGIN = 12326,
        ID_LEFT_MARGIN = 12327,
        ID_RIGHT_MARGIN = 12328,
        ID_BOTTOM_MARGIN = 12329,
        ID_CORNERS = 12330,
        ID_FIXED_SIZE = 12331,
        ID_CROPPING_STYLE = 12332,
    };

    // The trimming tool of each radio index; the last index stands for none of the buttons.
    static int aTrimToCrop[4];

    ocTrimProperties();
    ocTrimProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }

    int m_TrimmedHeight;
    int m_TrimmedWidth;
    int m_BottomMargin;
    int m_LeftMargin;
    int m_RightMargin;
    int m_TopMargin;
    int m_TrimIndex;
    bool m_SizeEdited;
    ocTextCtrl* m_WidthField;
    ocTextCtrl* m_HeightField;

protected:
    void OnSizeEnter(wxCommandEvent& event);
    void OnMarginEnter(wxCommandEvent& event);

private:
    void Init();
    static int IndexOfTool(int tool);
    int CurrentTool() const;
    void ExchangeProfile(ocProfileKeys& keys);
};
