/*
 * Paint and ValueAt share the same pixel mapping, so the hue drawn under the pointer is the hue
 * picked there. A press or drag goes through Track, which stores the value, asks for a repaint and
 * then sends a tracking scroll event; letting go sends the release event. The setters change the
 * same stored value but send no event, so a scroll handler may call them without starting a loop.
 * The validator uses the setter and getters to copy a value between the wheel and a dialog's
 * variable.
 */
#include "dialogs/ocColorWheel.h"

#include <wx/dcclient.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocColorWheel, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(ocColorWheelValidator, wxValidator);

wxBEGIN_EVENT_TABLE(ocColorWheel, wxControl)
    EVT_ERASE_BACKGROUND(ocColorWheel::OnEraseBackground)
    EVT_LEFT_DOWN(ocColorWheel::OnLButtonDown)
    EVT_LEFT_UP(ocColorWheel::OnLButtonUp)
    EVT_MOTION(ocColorWheel::OnMouseMove)
    EVT_PAINT(ocColorWheel::OnPaint)
wxEND_EVENT_TABLE()

namespace
{
// The wheel is centred with a margin of 5 pixels; its rim lies at distance 1.
double Coordinate(int pixel, int extent)
{
    // Measures from pixel centres: with an extent of 100, pixels 49 and 50 give -1/90 and +1/90,
    // so the zero point falls between them.
    return (2.0 * pixel - extent + 1) / (extent - 10);
}

unsigned char Channel(double value)
{
    // The cast truncates, so 255.9 lets 1.0 reach 255 and still fit a byte. The value must lie in
    // 0 to 1.
    return static_cast<unsigned char>(value * 255.9);
}
}  // namespace

ocColorWheel::ocColorWheel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool ocColorWheel::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, "colorwheel"))
        return false;
    // Any dimension left at its default is filled in from DoGetBestSize.
    SetInitialSize(size);
    SetBackgroundColour(wxNullColour);
    return true;
}

wxSize ocColorWheel::DoGetBestSize() const
{
    return wxSize(100, 100);
}

void ocColorWheel::SetValue(const ColorWheelValue& value)
{
    if (value.color == m_color && value.balance == m_balance)
        return;
    m_color = value.color;
    m_balance = value.balance;
    Refresh(false);
}

void ocColorWheel::SetBalance(double balance)
{
    if (balance == m_balance)
        return;
    m_balance = balance;
    Refresh(false);
}

void ocColorWheel::SetColor(double color)
{
    if (color == m_color)
        return;
    m_color = color;
    Refresh(false);
}

wxImage ocColorWheel::Paint(int width, int height, const wxColour& background)
{
    // The pixels are left uncleared because the loops write each one.
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int i = 0; i < height; ++i)
    {
        const double y = Coordinate(i, height);
        for (int j = 0; j < width; ++j, p += 3)
        {
            const double x = Coordinate(j, width);
            const double r = std::sqrt(x * x + y * y);
            if (r > 1)
            {
                p[0] = background.Red();
                p[1] = background.Green();
                p[2] = background.Blue();
                continue;
            }
            if (r < 0.0001)
            {
                p[0] = p[1] = p[2] = 255;
                continue;
            }
            // One unit of l per 120 degrees: red at 0, blue at +120, green at -120.
            double l = std::atan2(y, x) * 1.5 / M_PI;
            // atan2 is negative in the upper half, since y grows downwards. Straight up gives
            // -0.75, which becomes 2.25: on the rim that is red 0.25, green 0.75 and no blue.
            if (l < 0)
                l += 3;
            // The pure hue is mixed with white by distance: at r = 0.5 and l = 0 red is 1 while
            // green and blue are 0.5.
            const double s = r, m = 1 - r;
            double red, green, blue;
            if (l < 1)
            {
                red = (1 - l) * s + m;
                green = m;
                blue = l * s + m;
            }
            else if (l < 2)
            {
                red = m;
                green = (l - 1) * s + m;
                blue = (2 - l) * s + m;
            }
            else
            {
                red = (l - 2) * s + m;
                green = (3 - l) * s + m;
                blue = m;
            }
            p[0] = Channel(red);
            p[1] = Channel(green);
            p[2] = Channel(blue);
        }
    }
    return image;
}

wxPoint ocColorWheel::MarkerCentre(const ColorWheelValue& value, int width, int height)
{
    const double a = M_PI * value.color / 180;
    // Undoes the Coordinate mapping to within a pixel; the last 0.5 rounds. For a width of 100,
    // colour 0 and balance 1 give (1 + 1) * 45 + 5.5, so x is 95.
    return wxPoint(static_cast<int>((std::cos(a) * value.balance + 1) * ((width - 10) * 0.5) + 5 + 0.5),
                   static_cast<int>((std::sin(a) * value.balance + 1) * ((height - 10) * 0.5) + 5 + 0.5));
}

ColorWheelValue ocColorWheel::ValueAt(const wxPoint& point, int width, int height, double previousColor)
{
    const double x = Coordinate(point.x, width), y = Coordinate(point.y, height);
    ColorWheelValue value;
    value.balance = std::sqrt(x * x + y * y);
    // The centre has no direction, and atan2 would return 0 there, making the hue jump to red.
    value.color = previousColor;
    if (value.balance < 0.0001)
        value.balance = 0;
    else
        value.color = std::atan2(y, x) * 180 / M_PI;
    // A drag beyond the rim keeps its direction and stays at full strength.
    if (value.balance > 1)
        value.balance = 1;
    return value;
}

void ocColorWheel::OnEraseBackground(wxEraseEvent&)
{
    // The paint handler covers every pixel.
}

void ocColorWheel::OnPaint(wxPaintEvent&)
{
    // The paint DC must be created even when nothing is drawn, so it comes before the early
    // return.
    wxPaintDC dc(this);
    if (GetUpdateRegion().IsEmpty())
        return;
    const wxSize size = GetClientSize();
    if (!m_image || m_image->GetWidth() != size.x || m_image->GetHeight() != size.y)
        m_image.reset(new wxImage(Paint(size.x, size.y, GetBackgroundColour())));
    dc.DrawBitmap(wxBitmap(*m_image), 0, 0);
    ColorWheelValue value;
    value.balance = m_balance;
    value.color = m_color;
    const wxPoint centre = MarkerCentre(value, size.x, size.y);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The marker's radius of 5 equals the wheel's margin, so it still fits in the window when its
    // centre is on the rim.
    dc.DrawEllipse(centre.x - 5, centre.y - 5, 10, 10);
}

void ocColorWheel::OnLButtonDown(wxMouseEvent& event)
{
    m_capture.Capture();
    Track(event.GetPosition());
}

void ocColorWheel::OnMouseMove(wxMouseEvent& event)
{
    if (event.LeftIsDown())
        Track(event.GetPosition());
}

void ocColorWheel::OnLButtonUp(wxMouseEvent&)
{
    m_capture.Release();
    // The release position is not read; the value stays as last tracked.
    SendScroll(wxEVT_SCROLL_THUMBRELEASE);
}

void ocColorWheel::Track(const wxPoint& point)
{
    const wxSize size = GetClientSize();
    const ColorWheelValue value = ValueAt(point, size.x, size.y, m_color);
    // The value is stored before the event goes out, because handlers run inside SendScroll and
    // read it through the getters.
    m_balance = value.balance;
    m_color = value.color;
    Refresh(false);
    SendScroll(wxEVT_SCROLL_THUMBTRACK);
}

void ocColorWheel::SendScroll(wxEventType type)
{
    // The position is a fixed 0, as one integer cannot carry both hue and strength.
    wxScrollEvent event(type, GetId(), 0, 0);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

bool ocColorWheelValidator::TransferToWindow()
{
    ocColorWheel* wheel = dynamic_cast<ocColorWheel*>(GetWindow());
    // The validator does not own the value, and clones share the pointer, so the variable must
    // outlive them all.
    if (!wheel || !m_value)
        return false;
    wheel->SetValue(*m_value);
    return true;
}

bool ocColorWheelValidator::TransferFromWindow()
{
    ocColorWheel* wheel = dynamic_cast<ocColorWheel*>(GetWindow());
    if (!wheel || !m_value)
        return false;
    m_value->balance = wheel->GetBalance();
    m_value->color = wheel->GetColor();
    return true;
}
