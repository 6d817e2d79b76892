/*
 * Measures how the red, green and blue samples of the active window's image or selected thumbnails
 * are spread, draws the result as three curves, and turns drags and buttons into colour correction
 * settings. ComputeHistogram drives the measuring: it clears the bins, counts samples into one bin
 * per panel pixel, and scales them; PaintHistogram then just reads the result. Pass 0 holds the
 * samples before correction, pass 1 those after it. The setters take the present settings from the
 * colour tool through PrepareCorrection, change a few fields and hand the whole correction back
 * with SetColor.
 */
#include "views/ocHistogram.h"

#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocFrame.h"

#include "decorations/ocMask.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Memory.h"
#include "stages/ocColorCorrection.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocHistogram, ocLocalizedDialog);
wxIMPLEMENT_DYNAMIC_CLASS(ocHistogram::ocHistogramPanel, wxPanel);

wxBEGIN_EVENT_TABLE(ocHistogram, ocLocalizedDialog)
    EVT_RADIOBUTTON(ocHistogram::ID_UNCORRECTED, ocHistogram::OnCorrected)
    EVT_RADIOBUTTON(ocHistogram::ID_CORRECTED, ocHistogram::OnCorrected)
    EVT_UPDATE_UI(ocHistogram::ID_UNCORRECTED, ocHistogram::OnCorrectedUpdate)
    EVT_UPDATE_UI(ocHistogram::ID_CORRECTED, ocHistogram::OnCorrectedUpdate)
    EVT_BUTTON(ocHistogram::ID_SET_BLACK, ocHistogram::OnSetBlack)
    EVT_BUTTON(ocHistogram::ID_SET_GRAY, ocHistogram::OnSetGray)
    EVT_BUTTON(ocHistogram::ID_SET_WHITE, ocHistogram::OnSetWhite)
    EVT_UPDATE_UI(ocHistogram::ID_SET_BLACK, ocHistogram::OnSetColorUpdate)
    EVT_UPDATE_UI(ocHistogram::ID_SET_GRAY, ocHistogram::OnSetColorUpdate)
    EVT_UPDATE_UI(ocHistogram::ID_SET_WHITE, ocHistogram::OnSetColorUpdate)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(ocHistogram::ocHistogramPanel, wxPanel)
    EVT_PAINT(ocHistogram::ocHistogramPanel::OnPaint)
    EVT_LEFT_DOWN(ocHistogram::ocHistogramPanel::OnMouse)
    EVT_RIGHT_DOWN(ocHistogram::ocHistogramPanel::OnMouse)
    EVT_LEFT_UP(ocHistogram::ocHistogramPanel::OnMouse)
    EVT_RIGHT_UP(ocHistogram::ocHistogramPanel::OnMouse)
    EVT_MOTION(ocHistogram::ocHistogramPanel::OnMouse)
wxEND_EVENT_TABLE()

namespace
{
// The images keep their samples red first; the colour plane puts red at 0 degrees, green at -120
// and blue at +120.
enum
{
    kRed = 0,
    kGreen = 1,
    kBlue = 2
};

const double kDegrees = 180.0 / M_PI;
const double kCos120 = std::cos(120.0 / kDegrees);
const double kSin120 = std::sin(120.0 / kDegrees);

using ocMask::Rint;

// A point of the colour plane back to wheel strength and hue (degrees).
void ToWheel(double x, double y, double* strength, double* hue)
{
    *strength = std::sqrt(x * x + y * y);
    *hue = *strength < 0.0001 ? 0.0 : std::atan2(y, x) * kDegrees;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The drawing panel

ocHistogram::ocHistogramPanel::ocHistogramPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style)
{
}

void ocHistogram::ocHistogramPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (ocHistogram* histogram = dynamic_cast<ocHistogram*>(GetParent()))
        histogram->PaintHistogram(dc);
}

// A press takes the capture, and events arriving without it are dropped, so moving over the panel
// with no drag in progress changes nothing. The last x is kept for a drag that ends without a
// release.
void ocHistogram::ocHistogramPanel::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const bool press = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN;
    if (press)
        m_capture.Capture();
    if (!m_capture.Held())
        return;
    m_lastX = event.GetX();
    if (ocHistogram* histogram = dynamic_cast<ocHistogram*>(GetParent()))
        histogram->HandleMouse(event);
    if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP)
        m_capture.Release();
}

// Ends a drag that was cut short. A newly made wxMouseEvent reports no button down, so HandleMouse
// takes its last branch and passes the correction with true, as after a real release.
void ocHistogram::ocHistogramPanel::OnCaptureLost()
{
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.m_x = m_lastX;
    if (ocHistogram* histogram = dynamic_cast<ocHistogram*>(GetParent()))
        histogram->HandleMouse(release);
}

// ---------------------------------------------------------------------------------------------------
// Window

ocHistogram::ocHistogram() : ocLocalizedDialog(ID_HISTOGRAM)
{
}

ocHistogram::ocHistogram(wxWindow* parent) : ocLocalizedDialog(ID_HISTOGRAM)
{
    Create(parent, ID_HISTOGRAM, "Histogram");
}

ocHistogram::~ocHistogram()
{
    for (auto& pass : m_Bins)
        for (double*& bins : pass)
        {
            Cor_Free(bins);
            bins = nullptr;
        }
}

bool ocHistogram::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    if (wxSizer* sizer = GetSizer())
    {
        sizer->Fit(this);
        sizer->SetSizeHints(this);
    }
    CentreOnParent(wxBOTH);
    return true;
}

void ocHistogram::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The sunken border uses part of the 400 pixels, so the bin count comes from the client width
    // and not from this size. Proportion 0 without wxEXPAND keeps the panel from growing with the
    // dialog.
    m_Panel = new ocHistogramPanel(this, ID_PANEL, wxDefaultPosition, wxSize(400, 300),
                                   wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    top->Add(m_Panel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    wxBoxSizer* radios = new wxBoxSizer(wxHORIZONTAL);
    top->Add(radios, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    wxRadioButton* uncorrected = new wxRadioButton(this, ID_UNCORRECTED, _("Uncorrected"), wxDefaultPosition,
                                                   wxDefaultSize, wxRB_GROUP);
    uncorrected->SetValidator(ocRadioValidator(&m_Choice, 0, false));
    radios->Add(uncorrected, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    radios->Add(new wxRadioButton(this, ID_CORRECTED, _("Corrected")), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxEXPAND);
    buttons->Add(new wxButton(this, ID_SET_BLACK, _("Set black")), 1, wxALL, 5);
    buttons->Add(new wxButton(this, ID_SET_GRAY, _("Set gray")), 1, wxALL, 5);
    buttons->Add(new wxButton(this, ID_SET_WHITE, _("Set white")), 1, wxALL, 5);

    wxStdDialogButtonSizer* standard = new wxStdDialogButtonSizer;
    top->Add(standard, 0, wxEXPAND | wxALL, 5);
    standard->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    standard->AddButton(new wxButton(this, wxID_CANCEL, _("&Close")));
    standard->Realize();
}

bool ocHistogram::Show(bool show)
{
    const bool was = IsShown();
    ocLocalizedDialog::Show(show);
    // Comes after the base class has switched the visibility, because ComputeHistogram returns at
    // once while the dialog is hidden. A call that changes nothing does not get here.
    if (m_Window && was != show)
        m_Window->DoOnActivate();
    return true;
}

void ocHistogram::SetWindow(ocActivatedWindow* window)
{
    if (window == m_Window)
        return;
    m_Window = window;
    ComputeHistogram();
}

void ocHistogram::ComputeHistogramFor(ocImage* image)
{
    ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(m_Window);
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(m_Window);
    if ((window && window->GetCurrentImage() == image) || (strip && strip->SelectedImages()->Member(image)))
        ComputeHistogram();
}

int ocHistogram::PanelWidth() const
{
    return m_Panel ? m_Panel->GetClientSize().x : 0;
}

// ---------------------------------------------------------------------------------------------------
// Measuring

void ocHistogram::ResetBins(int width)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int c = 0; c < 3; ++c)
        {
            m_Bins[pass][c] = static_cast<double*>(Cor_Realloc(m_Bins[pass][c], std::max(width, 1) * sizeof(double)));
            std::fill(m_Bins[pass][c], m_Bins[pass][c] + width, 0.0);
            m_Means[pass][c] = 0;
        }
        m_Counts[pass] = 0;
        m_Maxima[pass] = 0;
    }
}

// Measures the part of the preview rectangle that lies inside the image. The ocRect arguments go
// left, right, top, bottom. A preview at x = -20, 100 wide, over an image 60 wide runs from max(0,
// -20) = 0 to min(80, 60) = 60.
void ocHistogram::AccumulateHistogram(ocPanoramaWindow* window)
{
    ocImage* image = window->GetCurrentImage();
    if (!image)
        return;
    const ocPoint pos = window->GetPreviewRect()->GetPosition();
    const ocSize size = window->GetPreviewRect()->GetSize();
    const ocRect rect(std::max(0, pos.x), std::min(pos.x + size.width, image->m_Width), std::max(0, pos.y),
                      std::min(pos.y + size.height, image->m_Height));
    if (!rect.IsEmpty())
        AccumulateHistogram(image, rect);
}

void ocHistogram::AccumulateHistogram(ocThumbWindow* strip)
{
    for (ocImage* image : *strip->SelectedImages())
    {
        ocImage* thumbnail = image->m_Thumbnail;
        if (!thumbnail || thumbnail->Lazy() || thumbnail->Busy() || thumbnail->IsOutOfDate())
            continue;
        AccumulateHistogram(thumbnail, ocRect(0, thumbnail->m_Width, 0, thumbnail->m_Height));
    }
}

// Samples are brought to a 16-bit scale whatever the image, so the bins and means share one range.
// Until Normalise runs, m_Means holds plain sums and m_Counts the pixels, so several thumbnails
// can be added one after another.
void ocHistogram::AccumulateHistogram(ocImage* image, ocRect rect)
{
    const long long width = PanelWidth();
    const ocColorCorrection* color = image->m_DocColor ? image->m_DocColor : image->m_Color;
    const bool negative = color && color->m_Negative;
    image->LoadRaw(QualityNormal);
    const bool has16 = image->Has45BitImage();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!has16)
        image->ComputeRaster(rect.left, rect.top, w, h, 1, 1);
    for (int pass = 0; pass < 2; ++pass)
    {
        double* bins[3] = {m_Bins[pass][0], m_Bins[pass][1], m_Bins[pass][2]};
        double sums[3] = {0, 0, 0};
        for (int row = rect.top; row < rect.bottom; ++row)
        {
            if (has16)
            {
                const unsigned short* p =
                    pass == 0 ? image->ScanLine(row, rect.left, w) : image->CorrectedScanLine(row, rect.left, w);
                if (!p)
                    continue;
                // Pass 0 of a negative is turned over here; the samples from CorrectedScanLine are
                // counted as they come.
                const bool invert = pass == 0 && negative;
                for (const unsigned short* end = p + static_cast<size_t>(w) * 3; p < end; p += 3)
                    for (int c = 0; c < 3; ++c)
                    {
                        const unsigned v = invert ? 65535u - p[c] : p[c];
                        sums[c] += v;
                        // Dividing by 65536 and not 65535 keeps the top sample inside the array:
                        // with 400 bins, 65535 * 400 / 65536 gives 399.
                        bins[c][v * width / 65536] += 1;
                    }
            }
            else
            {
                const unsigned char* line = image->RasterLine(row);
                if (!line)
                    continue;
                // The line starts at column 0 with four bytes per pixel, of which three are
                // counted. Both passes read this same raster, so an 8-bit image has two identical
                // sets of curves.
                const unsigned char* p = line + static_cast<size_t>(rect.left) * 4;
                for (const unsigned char* end = p + static_cast<size_t>(w) * 4; p < end; p += 4)
                    for (int c = 0; c < 3; ++c)
                    {
                        const unsigned v = p[c] * 256u;
                        sums[c] += v;
                        bins[c][v * width / 65536] += 1;
                    }
            }
        }
        for (int c = 0; c < 3; ++c)
            m_Means[pass][c] += sums[c];
        m_Counts[pass] += static_cast<double>(w) * h;
    }
}

// 8-bit values reach only every W/256-th bin: the bins between two reachable ones take their
// average, so that the curve does not comb.
void ocHistogram::FillGaps(int width)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < 3; ++c)
        {
            double* bins = m_Bins[pass][c];
            long long p = 0;
            for (long long k = 1; k <= 255; ++k)
            {
                // Rounded just as in AccumulateHistogram, so next is a bin that a value can hit.
                // At width 400 the values 1 and 2 land in bins 1 and 3, and bin 2 takes half their
                // sum. At width 256 or less there are no gaps and the inner loop does nothing.
                const long long next = k * 256 * width / 65536;
                for (long long i = p + 1; i < next; ++i)
                    bins[i] = (bins[p] + bins[next]) / 2;
                p = next;
            }
        }
}

// Clipped shadows and highlights (the end bins) are left out of the scale, so that they do not
// flatten the rest.
void ocHistogram::Normalise(int width)
{
    const int first = m_Has16 ? 1 : 0;
    // At width 400 a 16-bit image is scaled on bins 1 to 398. For 8-bit samples the value 255
    // lands in bin 398, not 399, so the scale stops at 397 to leave it out.
    const int last = m_Has16 ? width - 2 : width * 255 / 256 - 1;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int c = 0; c < 3; ++c)
            for (int i = first; i <= last; ++i)
                m_Maxima[pass] = std::max(m_Maxima[pass], m_Bins[pass][c][i]);
        for (int c = 0; c < 3; ++c)
        {
            if (m_Maxima[pass] > 0)
                for (int i = 0; i < width; ++i)
                    m_Bins[pass][c][i] /= m_Maxima[pass];
            // Turns the sum into the mean's x position on the panel: a mean of 32767.5 at width
            // 400 gives 200. From here on m_Means is in pixels, which is why MeasureCast and
            // OnSetGray divide by the width.
            if (m_Counts[pass] > 0)
                m_Means[pass][c] = width * m_Means[pass][c] / (m_Counts[pass] * 65535);
        }
    }
}

// The order matters: m_Has16 is settled first because filling and scaling depend on it, gaps are
// filled while the bins are still raw counts, and Normalise comes last because it replaces the
// sums in m_Means. While hidden, the dialog keeps its old bins.
void ocHistogram::ComputeHistogram()
{
    if (!IsShown())
        return;
    ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(m_Window);
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(m_Window);
    m_Has16 = window && window->GetCurrentImage() && window->GetCurrentImage()->Has45BitImage();
    if (strip)
        for (ocImage* image : *strip->SelectedImages())
            m_Has16 = m_Has16 || (image->m_Thumbnail && image->m_Thumbnail->Has45BitImage());
    const int width = PanelWidth();
    ResetBins(width);
    if (window)
        AccumulateHistogram(window);
    else if (strip)
        AccumulateHistogram(strip);
    if (!m_Has16)
        FillGaps(width);
    Normalise(width);
    if (m_Panel)
    {
        m_Panel->Refresh(true);
        m_Panel->Update();
    }
}

// ---------------------------------------------------------------------------------------------------
// Painting

void ocHistogram::PaintHistogram(wxDC& dc)
{
    if (!m_Bins[0][0] || !m_Doc || !m_Window)
        return;
    int width, height;
    m_Panel->GetClientSize(&width, &height);
    const double top = 2 * (height / 20), span = 0.9 * height;
    // For a height of 300, top is 30 and span 270, so f = 1 lands at y = 30 and f = 0 at y = 300.
    // An end bin left out of the scale can exceed 1 and is drawn higher still.
    auto at = [top, span](double f) { return Rint(top + span * (1 - f)); };
    const wxColour colours[3] = {wxColour(255, 0, 0), wxColour(0, 255, 0), wxColour(0, 0, 255)};
    const int pass = m_Choice == 1 ? 1 : 0;
    // There is one point per pixel column and one bin per point, which relies on ResetBins having
    // run at this same client width.
    std::vector<wxPoint> points(static_cast<size_t>(width));
    for (int c = 0; c < 3; ++c)
    {
        dc.SetPen(wxPen(colours[c], 1, wxPENSTYLE_SOLID));
        for (int i = 0; i < width; ++i)
            points[i] = wxPoint(i, at(m_Bins[pass][c][i]));
        dc.DrawLines(width, points.data());
    }
    const int a = height / 40;
    for (int c = 0; c < 3; ++c)
    {
        const double m = m_Means[pass][c];
        const wxPoint mark[3] = {wxPoint(Rint(m - a), 0), wxPoint(Rint(m), height / 20), wxPoint(Rint(m + a), 0)};
        dc.SetPen(wxPen(colours[c], 1, wxPENSTYLE_SOLID));
        dc.DrawLines(3, mark);
    }
    const ocColorCorrection& correction = m_Doc->m_ColorCorrection;
    // A width below 2 would make width - 1 a zero divisor in the loop.
    if (!m_Has16 || !correction.HasTables() || width < 2)
        return;
    for (int c = 0; c < 3; ++c)
    {
        dc.SetPen(wxPen(colours[c], 1, wxPENSTYLE_SOLID));
        for (int i = 0; i < width; ++i)
        {
            // The columns are spread over the table from end to end, mirrored for a negative.
            // Clearing the lowest bit means that even entries are read: at width 400, from = 399
            // gives 65535 and reads entry 65534.
            const long long from = correction.m_Negative ? width - 1 - i : i;
            const long long index = (from * 65535 / (width - 1)) & ~1LL;
            points[i] = wxPoint(i, at(correction.m_Table16[c][index] / 65535.0));
        }
        dc.DrawLines(width, points.data());
    }
}

// ---------------------------------------------------------------------------------------------------
// Setting levels

ocColorTool* ocHistogram::PrepareCorrection(ocColorCorrection& correction)
{
    ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame());
    if (!frame || !frame->m_ColorTool)
        return nullptr;
    if (!frame->DeactivateAdvice() || !frame->DeactivateResultImage(-1))
        return nullptr;
    frame->m_ColorTool->Show(true);
    frame->Update();
    // Starts from the tool's present settings, so a caller that changes a few fields and hands the
    // whole correction back leaves the others as they were.
    correction.LoadFrom(frame->m_ColorTool->GetColor());
    return frame->m_ColorTool;
}

void ocHistogram::HandleMouse(wxMouseEvent& event)
{
    ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame());
    if (!frame || !m_Has16)
        return;
    if (UnappliedChangesExcept(nullptr) && !(frame->m_ColorTool && frame->m_ColorTool->IsShown()))
        return;
    ocColorCorrection correction;
    ocColorTool* tool = PrepareCorrection(correction);
    if (!tool)
        return;
    // The pointer's place across the panel, 0 at the left edge and 1 at the right; during a
    // captured drag it can run outside that range. The black level is clamped to 0 to 1. The white
    // level counts back from the right edge, from -1 to 0: f = 0.75 gives -0.25.
    const double f = static_cast<double>(event.GetX()) / PanelWidth();
    if (event.LeftIsDown())
        correction.m_BlackLevel = std::min(1.0, std::max(0.0, f));
    else if (event.RightIsDown())
        correction.m_WhiteLevel = f < 0 ? -1.0 : f > 1 ? 0.0 : f - 1;
    if (event.LeftIsDown() || event.RightIsDown())
    {
        tool->SetColor(&correction, false);
        ComputeHistogram();
    }
    else
        tool->SetColor(&correction, true);
}

// Reads each pass 0 mean as level + strength / 2 * cos(hue - channel angle) and solves for the
// three unknowns. Blue and green differ only in the sine term, which gives y; comparing them with
// red gives x. Means of r = 0.4 and g = b = 0.2 give y = 0 and x = -0.4 / -1.5 = 0.267, so
// strength 0.267, hue 0 and level 0.4 - 0.133 = 0.267, the average of the three.
void ocHistogram::MeasureCast(double* strength, double* hue, double* level)
{
    const int width = PanelWidth();
    const double b = m_Means[0][kBlue] / width, g = m_Means[0][kGreen] / width, r = m_Means[0][kRed] / width;
    const double y = (b - g) / kSin120;
    const double x = (b + g - 2 * r) / (kCos120 - 1);
    ToWheel(x, y, strength, hue);
    *level = r - x / 2;
}

void ocHistogram::SetPoint(bool black)
{
    ocColorCorrection correction;
    ocColorTool* tool = PrepareCorrection(correction);
    if (!tool)
        return;
    double strength, hue, level;
    // The measurement uses pass 0, so the new point is not built on the corrected curves. The
    // white level is stored as an offset from 1: a measured level of 0.8 becomes -0.2.
    MeasureCast(&strength, &hue, &level);
    if (black)
    {
        correction.m_BlackBalance = strength;
        correction.m_BlackColor = hue;
        correction.m_BlackLevel = level;
    }
    else
    {
        correction.m_WhiteBalance = strength;
        correction.m_WhiteColor = hue;
        correction.m_WhiteLevel = level - 1;
    }
    tool->SetColor(&correction, true);
    ComputeHistogram();
}

void ocHistogram::OnSetBlack(wxCommandEvent&)
{
    SetPoint(true);
}

void ocHistogram::OnSetWhite(wxCommandEvent&)
{
    SetPoint(false);
}

// Works by feedback: each round applies the correction, measures the pass 1 means and moves the
// midrange point of the colour plane against the cast that remains. It stops when both parts of
// the cast are below 0.001, or after ten rounds.
void ocHistogram::OnSetGray(wxCommandEvent&)
{
    ocColorCorrection correction;
    ocColorTool* tool = PrepareCorrection(correction);
    if (!tool)
        return;
    const double saturation = correction.m_Saturation;
    // The rounds run with saturation at 0 and the tool's own value is put back after them, before
    // the final SetColor.
    correction.m_Saturation = 0;
    const int width = PanelWidth();
    for (int round = 0; round < 10; ++round)
    {
        tool->SetColor(&correction, false);
        ComputeHistogram();
        const double b = m_Means[1][kBlue] / width, g = m_Means[1][kGreen] / width, r = m_Means[1][kRed] / width;
        const double a = (b + g + r) / 3;
        // Corrected means of r = 0.52 and g = b = 0.49 give a = 0.5, x = 10 * (0.005 + 0.005 +
        // 0.02) = 0.3 and y = 0. From a balance of 0 the new point is (-0.3, 0), strength 0.3 at
        // hue 180.
        const double x = 10 * (kCos120 * (b - a) + kCos120 * (g - a) + (r - a));
        const double y = 10 * (kSin120 * (b - a) - kSin120 * (g - a));
        if (std::fabs(x) < 0.001 && std::fabs(y) < 0.001)
            break;
        const double s = correction.m_MidrangeBalance, h = correction.m_MidrangeColor / kDegrees;
        ToWheel(s * std::cos(h) - x, s * std::sin(h) - y, &correction.m_MidrangeBalance,
                &correction.m_MidrangeColor);
    }
    correction.m_Saturation = saturation;
    tool->SetColor(&correction, false);
    ComputeHistogram();
    tool->SetColor(&correction, true);
}

// ---------------------------------------------------------------------------------------------------
// Controls

void ocHistogram::OnCorrected(wxCommandEvent&)
{
    // Brings m_Choice up to date from the radio buttons. Both passes are already in the bins, so a
    // repaint is enough.
    TransferDataFromWindow();
    if (m_Panel)
        m_Panel->Refresh();
}

void ocHistogram::OnCorrectedUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Has16);
}

void ocHistogram::OnSetColorUpdate(wxUpdateUIEvent& event)
{
    ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame());
    // Pending changes in the colour tool do not disable the buttons, since PrepareCorrection
    // starts from that tool's settings.
    event.Enable(m_Has16 && frame && !UnappliedChangesExcept(frame->m_ColorTool));
}
