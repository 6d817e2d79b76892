// The panel beside the image window in the crop mode: rectangular or perspective cropping, a
// symmetric crop, a locked horizon line or width, and the crop typed as a size in pixels or as
// angles of view. Every entry goes to the crop rectangle in the window at once, and the fields
// then show what the rectangle really holds.
#pragma once

#include "dialogs/ocCompletion.h"

class ocCropImage;
class ocCropRect;
class ocPanoramaDoc;
class ocWindow;

class ocCropCompletion : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocCropCompletion);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12015,
        ID_RECTANGULAR = 12002,
        ID_PERSPECTIVE = 12003,
        ID_HSYMMETRIC = 12004,
        ID_VSYMMETRIC = 12005,
        ID_FIXED_HORIZON = 12006,
        ID_FIXED_WIDTH = 12007,
        ID_WIDTH = 12008,
        ID_HEIGHT = 12009,
        ID_HTOTAL = 11957,
        ID_LEFT = 12010,
        ID_RIGHT = 12011,
        ID_VTOTAL = 12012,
        ID_ABOVE = 12013,
        ID_BELOW = 12014
    };

    ocCropCompletion();
    // `source` is the image being cropped, not the crop image.
    ocCropCompletion(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocCompletion::CreateControls;
    void CreateControls() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void SetWindow(ocActivatedWindow* window) override;
    void DecorationChanged(ocDecoration* decoration) override;
    static bool ShowToolTips() { return true; }

    // The crop image's crop rectangle as the window shows it; null without a crop image.
    ocCropRect* GetCropRect();
    // Reads the crop rectangle into the members; without one they keep their values.
    void GetDimensions();

    int m_CropStyle;
    bool m_DefaultCrop;
    bool m_FOVKnown;
    bool m_Perspective;
    int m_CroppedWidth;
    int m_CroppedHeight;
    double m_HTotal;
    double m_Left;
    double m_Right;
    bool m_HSymmetric;
    double m_VTotal;
    double m_Above;
    double m_Below;
    bool m_VSymmetric;
    bool m_FixedHorizon;
    bool m_FixedWidth;
    ocWindow* m_CropWindow;
    ocCropImage* m_CropImage;

protected:
    void OnStyle(wxCommandEvent& event);
    void OnSymmetric(wxCommandEvent& event);
    void OnLock(wxCommandEvent& event);
    void OnWidth(wxCommandEvent& event);
    void OnHeight(wxCommandEvent& event);
    void OnAngles(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnPerspectiveUpdate(wxUpdateUIEvent& event);
    void OnSizeUpdate(wxUpdateUIEvent& event);
    void OnAngleUpdate(wxUpdateUIEvent& event);

private:
    // Re-reads the crop rectangle and shows what it holds.
    void ShowCrop();
    // The start of every edit: marks the change and takes the fields; false when that fails or
    // the entered field is refused.
    bool BeginEdit(const wxCommandEvent& event);
    // Perspective falls back to rectangular when the crop image cannot correct it.
    void RefusePerspectiveUnlessPossible();
    bool VerticalViewAccepted(int id);
};
