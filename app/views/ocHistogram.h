// The modeless "Histogram" tool window: for the three colour channels, how the pixel values of
// the measured area are distributed, before colour correction or after it, with each channel's
// mean and the document's correction curves. The measured area is the preview rectangle of the
// panorama window it is bound to. "Set black", "Set gray" and "Set white" neutralise the measured
// colour cast and set its levels, and dragging in the drawing sets the black level (left button)
// or the white level (right button); every correction goes through the frame's colour tool.
#pragma once

#include "decorations/ocRect.h"
#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocMouseCapture.h"

#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/panel.h>

class ocActivatedWindow;
class ocColorCorrection;
class ocColorTool;
class ocFrame;
class ocImage;
class ocThumbWindow;
class ocPanoramaDoc;
class ocPanoramaWindow;

class ocHistogram : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocHistogram);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_HISTOGRAM = 12114,
        ID_PANEL = 12115,
        ID_UNCORRECTED = 12109,
        ID_CORRECTED = 12110,
        ID_SET_BLACK = 12111,
        ID_SET_GRAY = 12112,
        ID_SET_WHITE = 12113
    };

    // The drawing; its mouse events go to the histogram window.
    class ocHistogramPanel : public wxPanel
    {
        wxDECLARE_DYNAMIC_CLASS(ocHistogramPanel);
        wxDECLARE_EVENT_TABLE();

    public:
        ocHistogramPanel() = default;
        ocHistogramPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    private:
        void OnPaint(wxPaintEvent& event);
        void OnMouse(wxMouseEvent& event);
        // A press whose release will not come ends as a release where the pointer was last seen:
        // the level it showed is the one set.
        void OnCaptureLost();

        int m_lastX = 0;
        // Held from a press to its release.
        ocMouseCapture m_capture{this, [this] { OnCaptureLost(); }};
    };

    ocHistogram();
    // Created hidden.
    explicit ocHistogram(wxWindow* parent);
    ~ocHistogram() override;

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL |
                             wxFRAME_TOOL_WINDOW) override;
    void CreateControls() override;
    // A change of visibility has the bound window run its activation again, which binds and
    // measures.
    bool Show(bool show = true) override;
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

    virtual void SetDoc(ocPanoramaDoc* doc) { m_Doc = doc; }
    virtual ocPanoramaDoc* GetDoc() { return m_Doc; }
    // Measures again when the window changes.
    virtual void SetWindow(ocActivatedWindow* window);
    virtual ocActivatedWindow* GetWindow() { return m_Window; }
    // Measures and repaints; nothing while hidden.
    virtual void ComputeHistogram();
    // Measures again only when the image is the one measured.
    virtual void ComputeHistogramFor(ocImage* image);
    virtual void AccumulateHistogram(ocPanoramaWindow* window);
    // The whole thumbnails of the strip's selected images, in list order; thumbnails not ready
    // to read (lazy, busy or out of date) are left out.
    virtual void AccumulateHistogram(ocThumbWindow* strip);
    // rect: left, right, top, bottom in image pixels, right and bottom exclusive.
    virtual void AccumulateHistogram(ocImage* image, ocRect rect);

    // Measurements, readable by the tools that set levels from them: per pass (0 uncorrected, 1
    // corrected) and channel (in the images' sample order: 0 red, 1 green, 2 blue) the bins, scaled so that the tallest
    // counted bin is 1, and the mean in drawing pixels.
    const double* Bins(int pass, int channel) const { return m_Bins[pass][channel]; }
    double Mean(int pass, int channel) const { return m_Means[pass][channel]; }
    double Count(int pass) const { return m_Counts[pass]; }
    bool Has16() const { return m_Has16; }
    int GetChoice() const { return m_Choice; }
    ocHistogramPanel* GetPanel() const { return m_Panel; }

    void PaintHistogram(wxDC& dc);
    // A press, move or release in the drawing.
    void HandleMouse(wxMouseEvent& event);

private:
    void OnCorrected(wxCommandEvent& event);
    void OnCorrectedUpdate(wxUpdateUIEvent& event);
    void OnSetBlack(wxCommandEvent& event);
    void OnSetGray(wxCommandEvent& event);
    void OnSetWhite(wxCommandEvent& event);
    void OnSetColorUpdate(wxUpdateUIEvent& event);

    int PanelWidth() const;
    // Has the frame leave its overlap view and result image, shows the colour tool and copies its
    // correction; null when refused or without a frame.
    ocColorTool* PrepareCorrection(ocColorCorrection& correction);
    // The colour cast and level of the uncorrected means, for the black and white points.
    void MeasureCast(double* strength, double* hue, double* level);
    void SetPoint(bool black);
    void ResetBins(int width);
    void FillGaps(int width);
    void Normalise(int width);

    int m_Choice = 0;
    bool m_Has16 = false;
    ocPanoramaDoc* m_Doc = nullptr;
    ocActivatedWindow* m_Window = nullptr;
    double* m_Bins[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    double m_Means[2][3] = {{0, 0, 0}, {0, 0, 0}};
    double m_Counts[2] = {0, 0};
    double m_Maxima[2] = {0, 0};
    ocHistogramPanel* m_Panel = nullptr;
};
