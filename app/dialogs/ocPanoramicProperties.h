// The "Panoramic image properties" dialog of one image: whether it is a panorama, its projection,
// and its horizontal and vertical fields of view, linked through the image's size and the
// projection's geometry. Its openers mark the document modified after OK.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <array>

class ocImage;
class ocTextCtrl;

class ocPanoramicProperties : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocPanoramicProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12273,
        ID_PANORAMIC = 12272,
        ID_SPHERICAL = 11973,
        ID_CYLINDRICAL = 11974,
        ID_CUBIC_NATIVE = 12447,
        ID_CUBIC_QTVR = 12444,
        ID_CUBIC_CRUCIFORM = 12448,
        ID_HFOV = 11957,
        ID_SYMMETRIC = 12005,
        ID_VFOV = 12012,
        ID_ABOVE = 12013,
        ID_BELOW = 12014,
    };

    ocPanoramicProperties(ocImage* image, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    void InitDialog() override;
    static bool ShowToolTips() { return true; }

    // The projections of the radio buttons, in their order.
    static int m_aiProjection[5];

    bool m_Panoramic;
    int m_Projection;
    double m_VFOV;
    double m_HFOV;
    bool m_Symmetric;
    double m_Above;
    double m_Below;
    ocImage* m_Image;

    ocTextCtrl* m_HFOVField;
    ocTextCtrl* m_VFOVField;
    ocTextCtrl* m_AboveField;
    ocTextCtrl* m_BelowField;

protected:
    void OnPanoramic(wxCommandEvent& event);
    void OnProjection(wxCommandEvent& event);
    void OnSymmetric(wxCommandEvent& event);
    void OnHFOVEnter(wxCommandEvent& event);
    void OnVFOVEnter(wxCommandEvent& event);
    void OnAboveBelowEnter(wxCommandEvent& event);
    void OnPanoramicUpdate(wxUpdateUIEvent& event);
    void OnProjectionUpdate(wxUpdateUIEvent& event);
    void OnFieldOfViewUpdate(wxUpdateUIEvent& event);
    void OnVFOVUpdate(wxUpdateUIEvent& event);
    void OnAboveBelowUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    // Whether an Enter in `field` is to be acted on: the field was edited and its values taken.
    bool TakeEnteredField(ocTextCtrl* field);
    // A cubic layout chosen: its fields of view, or the complaint about the image's shape.
    bool ApplyCubicLayout();
    bool IsCubic() const;
    void ShowValues();
    // Keeps the horizon row when the projection changes between spherical and cylindrical.
    void KeepHorizon(int from);
    // Panoramic, projection, HFOV, above and below, as the dialog holds them.
    std::array<double, 5> Values() const;
    // The values as the dialog opened with them.
    std::array<double, 5> m_Opened{};
};
