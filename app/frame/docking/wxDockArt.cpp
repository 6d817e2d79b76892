/*
 * Draws the parts of a docking layout (sashes, backgrounds, captions, grippers, borders and
 * caption buttons) and answers for their sizes, colours and font. The constructor derives a full
 * set of pens, brushes, colours and glyph bitmaps from the system theme; the setters replace
 * single entries, and the drawing methods read whatever is stored at that moment. Setters neither
 * repaint nor lay anything out, so a change shows at the next drawing. The drawing methods leave
 * their own pens, brushes and fonts selected in the DC.
 */
#include "frame/docking/wxDockArt.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace
{
// XBM rows, least significant bit leftmost; the 0 bits trace the glyph.
const unsigned char pin_bits[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x1f, 0xfc, 0xdf, 0xfc, 0xdf,
                                  0xfc, 0xdf, 0xfc, 0xdf, 0xfc, 0xdf, 0xfc, 0x0f, 0xf8, 0x7f, 0xff,
                                  0x7f, 0xff, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
// At 16 pixels a row takes two bytes, so the table needs 32 bytes to match the size given to
// BitmapFromBits.
const unsigned char close_bits[] = {0xff, 0xff, 0xff, 0xff, 0x0f, 0xfe, 0x03, 0xf8, 0x01, 0xf0, 0x19,
                                    0xf3, 0xb8, 0xe3, 0xf0, 0xe1, 0xe0, 0xe0, 0xf0, 0xe1, 0xb8, 0xe3,
                                    0x19, 0xf3, 0x01, 0xf0, 0x03, 0xf8, 0x0f, 0xfe, 0xff, 0xff};

// The colour of the system's window background, on which docks and grippers sit.
wxColour ThemeBase()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
}

// The native splitter's handle width; a theme with a hairline handle would leave a sash too thin
// to grab, so it is widened to a usable minimum.
int ThemeSashSize()
{
    const int native = wxRendererNative::Get().GetSplitterParams(nullptr).widthSash;
    // A native width of 1 becomes 5, while 8 stays 8.
    return std::max(native, 5);
}

// Side of the square behind a hovered or pressed button. It is separate from the button size
// metric, so changing that metric does not resize the square.
const int ButtonArea = 15;
// Grey level that marks transparent glyph pixels. A glyph colour with all three channels at this
// value would vanish as well.
const unsigned char MaskGrey = 123;
}  // namespace

wxColour wxDefaultDockArt::Step(const wxColour& c, int percent)
{
    // 25500 is the first product that divides to 255, so larger ones are capped there. 200 at 120
    // percent gives 240, at 160 percent 255; fractions are cut off.
    auto channel = [percent](int v) { return v * percent > 25499 ? 255 : v * percent / 100; };
    return wxColour(channel(c.Red()), channel(c.Green()), channel(c.Blue()));
}

wxColour wxDefaultDockArt::LightContrast(const wxColour& c)
{
    // Dark means all three channels are below 128, so one bright channel is enough for the smaller
    // step: (0, 120, 215) becomes (0, 144, 255). Black stays black, since scaling zero changes
    // nothing.
    const bool dark = c.Red() < 128 && c.Green() < 128 && c.Blue() < 128;
    return Step(c, dark ? 160 : 120);
}

wxBitmap wxDefaultDockArt::BitmapFromBits(const unsigned char bits[], int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    // Rows are padded to whole bytes: 16 pixels take 2 bytes, and so would 9.
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // For x = 10, y = 3 at width 16 this reads byte 3 * 2 + 1 = 7, bit 2.
            const bool set = (bits[y * rowBytes + x / 8] >> (x % 8)) & 1;
            if (set)
                image.SetRGB(x, y, MaskGrey, MaskGrey, MaskGrey);
            else
                image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
        }
    // The mask must be set before the conversion, which carries it into the bitmap as
    // transparency.
    image.SetMaskColour(MaskGrey, MaskGrey, MaskGrey);
    return wxBitmap(image);
}

void wxDefaultDockArt::DrawGradientRectangle(wxDC& dc, const wxRect& rect, const wxColour& start,
                                             const wxColour& end, int direction)
{
    const int n = direction == GradientVertical ? rect.height : rect.width;
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 makes the last line reach the end colour exactly: 100 to 200 over five
        // lines gives 100, 125, 150, 175, 200. A single line takes the start colour, which avoids
        // a division by zero, and an empty rectangle draws nothing.
        auto channel = [i, n](int a, int b) { return n == 1 ? a : a + i * (b - a) / (n - 1); };
        dc.SetPen(wxPen(wxColour(channel(start.Red(), end.Red()), channel(start.Green(), end.Green()),
                                 channel(start.Blue(), end.Blue())),
                        1, wxPENSTYLE_SOLID));
        // DrawLine leaves out its end point, so ending at x + width still covers the last pixel
        // and goes no further.
        if (direction == GradientVertical)
            dc.DrawLine(rect.x, rect.y + i, rect.x + rect.width, rect.y + i);
        else
            dc.DrawLine(rect.x + i, rect.y, rect.x + i, rect.y + rect.height);
    }
}

wxDefaultDockArt::wxDefaultDockArt()
{
    const wxColour base = ThemeBase();
    const wxColour darker1 = Step(base, 85);
    const wxColour darker2 = Step(base, 70);
    const wxColour darker3 = Step(base, 60);
    const wxColour darker5 = Step(base, 40);

    // The caption colours work in pairs: a gradient runs from the "gradient" colour to the plain
    // one. An active caption thus starts at the highlight colour and gets lighter.
    m_activeCaptionColour = LightContrast(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_activeCaptionGradientColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_activeCaptionTextColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // Applied on top of darker1: a base channel of 200 gives 170 there and 136 here.
    m_inactiveCaptionColour = Step(darker1, 80);
    m_inactiveCaptionGradientColour = darker1;
    m_inactiveCaptionTextColour = *wxBLACK;

    m_sashBrush = wxBrush(base);
    m_backgroundBrush = wxBrush(base);
    m_gripperBrush = wxBrush(base);
    m_borderPen = wxPen(darker2, 1, wxPENSTYLE_SOLID);
    m_gripperPen1 = wxPen(darker5, 1, wxPENSTYLE_SOLID);
    m_gripperPen2 = wxPen(darker3, 1, wxPENSTYLE_SOLID);
    m_gripperPen3 = *wxWHITE_PEN;
    m_captionFont = *wxSMALL_FONT;

    // The glyphs are coloured once, here. The pins take the caption text colours of this moment,
    // and a later SetColour does not redraw them.
    m_inactiveCloseBitmap = BitmapFromBits(close_bits, 16, 16, *wxWHITE);
    m_inactivePinBitmap = BitmapFromBits(pin_bits, 16, 16, m_inactiveCaptionTextColour);
    m_activeCloseBitmap = BitmapFromBits(close_bits, 16, 16, *wxWHITE);
    m_activePinBitmap = BitmapFromBits(pin_bits, 16, 16, m_activeCaptionTextColour);

    m_sashSize = ThemeSashSize();
    m_captionSize = 17;
    m_borderSize = 1;
    m_buttonSize = 14;
    m_gripperSize = 9;
    m_gradientType = GradientVertical;
}

// The gradient type travels as a metric although it is no size. Ids of colours and fonts, which
// share the numbering, yield 0.
int wxDefaultDockArt::GetMetric(int id)
{
    switch (id)
    {
    case MetricSashSize:
        return m_sashSize;
    case MetricCaptionSize:
        return m_captionSize;
    case MetricGripperSize:
        return m_gripperSize;
    case MetricPaneBorderSize:
        return m_borderSize;
    case MetricPaneButtonSize:
        return m_buttonSize;
    case MetricGradientType:
        return m_gradientType;
    default:
        return 0;
    }
}

// Values are stored unchecked and unknown ids are ignored. In this class only the border size and
// the gradient type affect drawing; the other sizes serve callers that lay out the rectangles.
void wxDefaultDockArt::SetMetric(int id, int value)
{
    switch (id)
    {
    case MetricSashSize:
        m_sashSize = value;
        break;
    case MetricCaptionSize:
        m_captionSize = value;
        break;
    case MetricGripperSize:
        m_gripperSize = value;
        break;
    case MetricPaneBorderSize:
        m_borderSize = value;
        break;
    case MetricPaneButtonSize:
        m_buttonSize = value;
        break;
    case MetricGradientType:
        m_gradientType = value;
        break;
    default:
        break;
    }
}

// Some colours live inside the brush or pen that draws with them, so they are read back from
// there.
wxColour wxDefaultDockArt::GetColour(int id)
{
    switch (id)
    {
    case ColourBackground:
        return m_backgroundBrush.GetColour();
    case ColourSash:
        return m_sashBrush.GetColour();
    case ColourGripper:
        return m_gripperBrush.GetColour();
    case ColourActiveCaption:
        return m_activeCaptionColour;
    case ColourActiveCaptionGradient:
        return m_activeCaptionGradientColour;
    case ColourInactiveCaption:
        return m_inactiveCaptionColour;
    case ColourInactiveCaptionGradient:
        return m_inactiveCaptionGradientColour;
    case ColourActiveCaptionText:
        return m_activeCaptionTextColour;
    case ColourInactiveCaptionText:
        return m_inactiveCaptionTextColour;
    case ColourBorder:
        return m_borderPen.IsOk() ? m_borderPen.GetColour() : wxNullColour;
    default:
        return wxColour();
    }
}

void wxDefaultDockArt::SetColour(int id, const wxColour& colour)
{
    switch (id)
    {
    case ColourBackground:
        m_backgroundBrush.SetColour(colour);
        break;
    case ColourSash:
        m_sashBrush.SetColour(colour);
        break;
    case ColourActiveCaption:
        m_activeCaptionColour = colour;
        break;
    case ColourActiveCaptionGradient:
        m_activeCaptionGradientColour = colour;
        break;
    case ColourInactiveCaption:
        m_inactiveCaptionColour = colour;
        break;
    case ColourInactiveCaptionGradient:
        m_inactiveCaptionGradientColour = colour;
        break;
    case ColourActiveCaptionText:
        m_activeCaptionTextColour = colour;
        break;
    case ColourInactiveCaptionText:
        m_inactiveCaptionTextColour = colour;
        break;
    case ColourBorder:
        m_borderPen.SetColour(colour);
        break;
    case ColourGripper:
        // The gripper's two dark dot pens follow its colour with the same percentages as in the
        // constructor: a channel of 200 gives 80 and 120. The white highlight pen stays.
        m_gripperBrush.SetColour(colour);
        m_gripperPen1.SetColour(Step(colour, 40));
        m_gripperPen2.SetColour(Step(colour, 60));
        break;
    default:
        break;
    }
}

void wxDefaultDockArt::SetFont(int id, const wxFont& font)
{
    if (id == FontCaption)
        m_captionFont = font;
}

wxFont wxDefaultDockArt::GetFont(int id)
{
    return id == FontCaption ? m_captionFont : wxNullFont;
}

void wxDefaultDockArt::DrawSash(wxDC& dc, int orientation, const wxRect& rect)
{
    // The sash brush fills the whole piece; the native handle, which has the theme's own width,
    // is centred across it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_sashBrush);
    dc.DrawRectangle(rect);
    wxWindow* window = dc.GetWindow();
    // Without a window the native renderer has nothing to draw for, so the plain fill is all that
    // remains.
    if (!window || rect.IsEmpty())
        return;
    // The longer side sets the direction; a square piece counts as horizontal.
    const bool vertical = rect.height > rect.width;
    const int native = wxRendererNative::Get().GetSplitterParams(window).widthSash;
    const wxPoint origin = dc.GetDeviceOrigin();
    // The handle is drawn at position 0, so the DC's origin is moved instead. With a piece 9 wide
    // and a handle of 5 it shifts by 2.
    if (vertical)
        dc.SetDeviceOrigin(origin.x + rect.x + (rect.width - native) / 2, origin.y + rect.y);
    else
        dc.SetDeviceOrigin(origin.x + rect.x, origin.y + rect.y + (rect.height - native) / 2);
    wxRendererNative::Get().DrawSplitterSash(window, dc, rect.GetSize(), 0, vertical ? wxVERTICAL : wxHORIZONTAL,
                                             0);
    // Puts the origin back, or everything drawn later on this DC would be displaced.
    dc.SetDeviceOrigin(origin.x, origin.y);
}

void wxDefaultDockArt::DrawBackground(wxDC& dc, int orientation, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The white layer gives a background colour with alpha a fixed base instead of old pixels,
    // where the DC honours alpha.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetBrush(m_backgroundBrush);
    dc.DrawRectangle(rect);
}

void wxDefaultDockArt::DrawCaptionBackground(wxDC& dc, const wxRect& rect, bool active)
{
    const wxColour& caption = active ? m_activeCaptionColour : m_inactiveCaptionColour;
    if (m_gradientType == GradientNone)
    {
        // Relies on the transparent pen that DrawCaption selects first; any other pen would
        // outline the fill.
        dc.SetBrush(wxBrush(caption));
        dc.DrawRectangle(rect);
        return;
    }
    const wxColour& gradient = active ? m_activeCaptionGradientColour : m_inactiveCaptionGradientColour;
    DrawGradientRectangle(dc, rect, gradient, caption, m_gradientType);
}

void wxDefaultDockArt::DrawCaption(wxDC& dc, const wxString& text, const wxRect& rect, wxPaneInfo& pane)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetFont(m_captionFont);
    const bool active = (pane.state & wxPaneInfo::PaneActive) != 0;
    DrawCaptionBackground(dc, rect, active);
    dc.SetTextForeground(active ? m_activeCaptionTextColour : m_inactiveCaptionTextColour);

    // One sample text gives every caption the same baseline.
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("ABCDEFHXfgkj"), &w, &h);
    dc.SetClippingRegion(rect);
    // In a caption 17 high with text 13 high, the text starts 8 - 6 - 1 = 1 below the top.
    dc.DrawText(text, rect.x + 3, rect.y + rect.height / 2 - h / 2 - 1);
    // This lifts all clipping on the DC, including a region the caller may have set before.
    dc.DestroyClippingRegion();
}

void wxDefaultDockArt::DrawGripper(wxDC& dc, const wxRect& rect, wxPaneInfo& pane)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_gripperBrush);
    dc.DrawRectangle(rect);
    // Bumps start 5 below the top and repeat every 4 pixels: a height of 20 gets them at 5, 9 and
    // 13. The test comes after the drawing, so even a very short gripper shows one.
    int y = 5;
    do
    {
        const int x0 = rect.x, y0 = rect.y;
        // Dark dots at the upper left and white ones at the lower right make each bump look
        // raised. They fill columns 3 to 5, so the gripper must be at least 6 wide.
        dc.SetPen(m_gripperPen1);
        dc.DrawPoint(x0 + 3, y0 + y);
        dc.SetPen(m_gripperPen2);
        dc.DrawPoint(x0 + 3, y0 + y + 1);
        dc.DrawPoint(x0 + 4, y0 + y);
        dc.SetPen(m_gripperPen3);
        dc.DrawPoint(x0 + 5, y0 + y + 1);
        dc.DrawPoint(x0 + 5, y0 + y + 2);
        dc.DrawPoint(x0 + 4, y0 + y + 2);
        y += 4;
    } while (y <= rect.height - 5);
}

void wxDefaultDockArt::DrawBorder(wxDC& dc, const wxRect& rect, wxPaneInfo& pane)
{
    dc.SetPen(m_borderPen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxRect r = rect;
    const bool toolbar = (pane.state & wxPaneInfo::PaneToolbar) != 0;
    // Each round draws a one-pixel ring inside the last. Asking through the virtual GetMetric lets
    // a derived class change the thickness.
    for (int i = 0; i < GetMetric(MetricPaneBorderSize); ++i)
    {
        if (toolbar)
        {
            // Raised: light top and left, dark bottom and right.
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawLine(r.x, r.y, r.x + r.width, r.y);
            dc.DrawLine(r.x, r.y, r.x, r.y + r.height);
            dc.SetPen(m_borderPen);
            // Drawn after the white lines, so the top right and bottom left corners take the
            // border colour.
            dc.DrawLine(r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1);
            dc.DrawLine(r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height);
        }
        else
            dc.DrawRectangle(r);
        // Takes a pixel off every side: 20 x 10 becomes 18 x 8.
        r.Deflate(1);
    }
}

void wxDefaultDockArt::DrawPaneButton(wxDC& dc, int button, int buttonState, const wxRect& rect, wxPaneInfo& pane)
{
    int x = rect.x, y = rect.y;
    if (buttonState == wxPaneButton::ButtonStatePressed)
    {
        // The one-pixel shift moves square and glyph together, which makes the button look pushed
        // in. Only the top left corner of rect is used, not its size.
        ++x;
        ++y;
    }
    const bool active = (pane.state & wxPaneInfo::PaneActive) != 0;
    if (buttonState == wxPaneButton::ButtonStateHover || buttonState == wxPaneButton::ButtonStatePressed)
    {
        const wxColour& colour = active ? m_activeCaptionColour : m_inactiveCaptionColour;
        // Derived from the caption colour, so the square fits either state: a channel of 160 gives
        // a fill of 192 and an edge of 112.
        dc.SetBrush(wxBrush(Step(colour, 120)));
        dc.SetPen(wxPen(Step(colour, 70), 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(x, y, ButtonArea, ButtonArea);
    }
    // Any button other than the pin gets the close glyph, so a new kind of button needs its own
    // case here.
    const wxBitmap& glyph = button == wxPaneButton::ButtonPin ? (active ? m_activePinBitmap : m_inactivePinBitmap)
                                                              : (active ? m_activeCloseBitmap : m_inactiveCloseBitmap);
    // The last argument applies the mask, letting the caption or hover square show around the
    // glyph.
    dc.DrawBitmap(glyph, x, y, true);
}
