// The "Convert panorama" tool dialog: the projection of the panorama to convert, and the
// projection to convert it to (the document's new projection).
#pragma once

#include "dialogs/ocProfile.h"

class ocImage;
class ocPanoramaDoc;
class wxRadioButton;

class ocConvertPanorama : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocConvertPanorama);

public:
    enum
    {
        ID_DIALOG = 12445,
        ID_SPHERICAL = 11973,
        ID_CYLINDRICAL = 11974,
        ID_CUBIC_NATIVE = 12447,
        ID_CUBIC_QTVR = 12444,
        ID_CUBIC_CRUCIFORM = 12448,
        ID_PERSPECTIVE = 12003,
    };

    // The projection of each radio button, in their order.
    static int m_aiProjection[6];

    ocConvertPanorama();
    ocConvertPanorama(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile,
                      const wxPoint& position);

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

    int m_NewProjection;
    wxString m_SourceProjection;
    wxRadioButton* m_PerspectiveButton;
};
