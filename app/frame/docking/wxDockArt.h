// The docking manager's art provider: the sizes of the pieces it lays out and their drawing. The
// default art takes its look from the system theme: base colour, highlight for the active
// caption, the native splitter for sashes and small glyphs for the caption buttons.
#pragma once

#include "frame/docking/wxDockRecords.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/pen.h>

class wxDC;

class wxDockArt
{
public:
    // Metric, colour and font ids share one numbering.
    enum
    {
        MetricSashSize = 0,
        MetricCaptionSize = 1,
        MetricGripperSize = 2,
        MetricPaneBorderSize = 3,
        MetricPaneButtonSize = 4,
        ColourBackground = 5,
        ColourSash = 6,
        ColourActiveCaption = 7,
        ColourActiveCaptionGradient = 8,
        ColourInactiveCaption = 9,
        ColourInactiveCaptionGradient = 10,
        ColourActiveCaptionText = 11,
        ColourInactiveCaptionText = 12,
        ColourBorder = 13,
        ColourGripper = 14,
        FontCaption = 15,
        MetricGradientType = 16
    };
    enum
    {
        GradientNone = 0,
        GradientVertical = 1,
        GradientHorizontal = 2
    };

    virtual ~wxDockArt() = default;
    virtual int GetMetric(int id) = 0;
    virtual void SetMetric(int id, int value) = 0;
    virtual void SetFont(int id, const wxFont& font) = 0;
    virtual wxFont GetFont(int id) = 0;
    virtual wxColour GetColour(int id) = 0;
    virtual void SetColour(int id, const wxColour& colour) = 0;
    virtual void DrawSash(wxDC& dc, int orientation, const wxRect& rect) = 0;
    virtual void DrawBackground(wxDC& dc, int orientation, const wxRect& rect) = 0;
    virtual void DrawCaption(wxDC& dc, const wxString& text, const wxRect& rect, wxPaneInfo& pane) = 0;
    virtual void DrawGripper(wxDC& dc, const wxRect& rect, wxPaneInfo& pane) = 0;
    virtual void DrawBorder(wxDC& dc, const wxRect& rect, wxPaneInfo& pane) = 0;
    virtual void DrawPaneButton(wxDC& dc, int button, int buttonState, const wxRect& rect, wxPaneInfo& pane) = 0;
};

class wxDefaultDockArt : public wxDockArt
{
public:
    wxDefaultDockArt();

    int GetMetric(int id) override;
    void SetMetric(int id, int value) override;
    void SetFont(int id, const wxFont& font) override;
    wxFont GetFont(int id) override;
    wxColour GetColour(int id) override;
    void SetColour(int id, const wxColour& colour) override;
    void DrawSash(wxDC& dc, int orientation, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, int orientation, const wxRect& rect) override;
    void DrawCaption(wxDC& dc, const wxString& text, const wxRect& rect, wxPaneInfo& pane) override;
    void DrawGripper(wxDC& dc, const wxRect& rect, wxPaneInfo& pane) override;
    void DrawBorder(wxDC& dc, const wxRect& rect, wxPaneInfo& pane) override;
    void DrawPaneButton(wxDC& dc, int button, int buttonState, const wxRect& rect, wxPaneInfo& pane) override;

    // Each channel times p / 100, 255 where that overflows.
    static wxColour Step(const wxColour& c, int percent);
    // A lighter tone: more so for dark colours.
    static wxColour LightContrast(const wxColour& c);
    // A 16 x 16 glyph from XBM rows: 0 bits in `colour`, 1 bits transparent.
    static wxBitmap BitmapFromBits(const unsigned char bits[], int width, int height, const wxColour& colour);
    // Lines of a linear blend from `start` to `end`, top to bottom for direction 1, else left to right.
    static void DrawGradientRectangle(wxDC& dc, const wxRect& rect, const wxColour& start, const wxColour& end,
                                      int direction);

private:
    void DrawCaptionBackground(wxDC& dc, const wxRect& rect, bool active);

    wxPen m_borderPen;
    wxBrush m_sashBrush;
    wxBrush m_backgroundBrush;
    wxBrush m_gripperBrush;
    wxFont m_captionFont;
    wxBitmap m_inactiveCloseBitmap;
    wxBitmap m_inactivePinBitmap;
    wxBitmap m_activeCloseBitmap;
    wxBitmap m_activePinBitmap;
    wxPen m_gripperPen1;
    wxPen m_gripperPen2;
    wxPen m_gripperPen3;
    wxColour m_activeCaptionColour;
    wxColour m_activeCaptionGradientColour;
    wxColour m_activeCaptionTextColour;
    wxColour m_inactiveCaptionColour;
    wxColour m_inactiveCaptionGradientColour;
    wxColour m_inactiveCaptionTextColour;
    int m_borderSize;
    int m_captionSize;
    int m_sashSize;
    int m_buttonSize;
    int m_gripperSize;
    int m_gradientType;
};
