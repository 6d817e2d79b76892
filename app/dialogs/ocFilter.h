// The "Filter control" dialog: the 5 x 5 convolution kernel of the enhance stage with its shape
// (symmetries, separable, normalize), the filter type (3 x 3, 5 x 5 or sharpen) and the sharpen
// strength. An edit of one cell is copied to the cells its symmetries tie to it; a separable
// kernel is rebuilt from its middle row; a sharpen kernel is made from the strength. With a
// window, every change is previewed in the window's enhanced image.
#pragma once

#include "dialogs/ocCompletion.h"

class ocImage;
class ocPanoramaDoc;
class ocProfileKeys;
class ocTextCtrl;

class ocFilter : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocFilter);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12049,
        ID_FIRST_CELL = 12017,  // cell (i, j) is ID_FIRST_CELL + 5 i + j
        ID_LAST_CELL = 12041,
        ID_3X3 = 12042,
        ID_5X5 = 12043,
        ID_SHARPEN = 12044,
        ID_GENERATOR = 12045,
        ID_HSYMMETRIC = 12004,
        ID_VSYMMETRIC = 12005,
        ID_CIRCULAR = 12046,
        ID_SEPARABLE = 12047,
        ID_NORMALIZE = 12048
    };

    ocFilter();
    ocFilter(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocCompletion::CreateControls;
    void CreateControls() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    void UpdateResultImage() override;
    wxString ApplyQ() override;
    static bool ShowToolTips() { return true; }

    // An edit of cell (i, j) carried to the cells tied to it.
    virtual void OnKEnterIJ(int i, int j);
    // Stores a cell's value and shows it in that cell alone.
    void KSetIJ(int i, int j, double value);
    // The inner 3 x 3 of a sharpening kernel of strength `amount`, summing to 1.
    void MakeSharpen(double amount, bool setCentre, bool setGenerator);
    void Preview();

    double m_Kernel[5][5];
    bool m_HorizontallySymmetric;
    bool m_VerticallySymmetric;
    bool m_CircularlySymmetric;
    bool m_Separable;
    bool m_Normalize;
    int m_Generator;
    int m_Type;
    ocTextCtrl* m_Cells[5][5];

protected:
    void OnKUpdated(wxCommandEvent& event);
    void OnKEnter(wxCommandEvent& event);
    void OnKUpdate(wxUpdateUIEvent& event);
    void On3x3(wxCommandEvent& event);
    void OnSharpen(wxCommandEvent& event);
    void OnGenerate(wxScrollEvent& event);
    void OnGenerateUpdate(wxUpdateUIEvent& event);
    void OnHorizontal(wxCommandEvent& event);
    void OnVertical(wxCommandEvent& event);
    void OnCircular(wxCommandEvent& event);
    void OnSeparable(wxCommandEvent& event);
    void OnNormalize(wxCommandEvent& event);
    void OnSymmetricUpdate(wxUpdateUIEvent& event);
    void OnShapeUpdate(wxUpdateUIEvent& event);

private:
    void ExchangeProfile(ocProfileKeys& keys);
    // Writes v to every cell in `cells` whose row and column are both given (not -1).
    void Spread(double v, std::initializer_list<std::pair<int, int>> cells);
    void MakeSeparable(int i, int j);
};
