// The colour wheel: the geometry shared by painting and the mouse, the painted hues, the marker,
// drags by synthetic mouse events reported to the parent as scroll events, and its validator.
#include "dialogs/ocColorWheel.h"
#include "tool_driver.h"

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cmath>
#include <vector>

namespace
{
// A parent that records the scroll events its wheel sends.
class WheelParent : public wxDialog
{
public:
    WheelParent() : wxDialog(nullptr, wxID_ANY, "wheel", wxPoint(60, 60), wxSize(200, 200))
    {
        wheel = new ocColorWheel(this, 4711, wxPoint(10, 10), wxSize(101, 101), wxBORDER_NONE);
        // A sole child would be stretched over the whole dialog.
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(wheel, 0, wxALL, 10);
        SetSizer(sizer);
        Bind(wxEVT_SCROLL_THUMBTRACK, &WheelParent::Record, this);
        Bind(wxEVT_SCROLL_THUMBRELEASE, &WheelParent::Record, this);
    }
    void Record(wxScrollEvent& event)
    {
        EXPECT_EQ(event.GetId(), 4711);
        EXPECT_EQ(event.GetEventObject(), wheel);
        types.push_back(event.GetEventType());
    }
    void Mouse(wxEventType type, int x, int y, bool leftDown)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = leftDown;
        event.SetEventObject(wheel);
        wheel->GetEventHandler()->ProcessEvent(event);
    }
    ocColorWheel* wheel;
    std::vector<wxEventType> types;
};
}  // namespace

TEST(ColorWheel, PointerPositionsGiveHueAndStrength)
{
    struct Case
    {
        int x, y;
        double balance, color;
    };
    // 101 x 101: the centre pixel is (50, 50) and the rim lies 45.5 pixels from it.
    const double r = 1 / 45.5;
    const Case cases[] = {
        {50, 50, 0, 33},                    // the centre keeps the previous hue
        {50, 70, 20 * r, 90},               // straight below
        {50, 30, 20 * r, -90},              // straight above
        {20, 50, 30 * r, 180},              // left, on the row whose y is exactly 0
        {95, 50, 45 * r, 0},                // right, just inside the rim
        {150, 150, 1, 45},                  // outside: on the rim along the pointer's direction
    };
    for (const Case& c : cases)
    {
        const ColorWheelValue v = ocColorWheel::ValueAt(wxPoint(c.x, c.y), 101, 101, 33);
        EXPECT_NEAR(v.balance, c.balance, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(v.color, c.color, 1e-12) << c.x << "," << c.y;
    }
    ColorWheelValue half;
    half.balance = 0.5;
    EXPECT_EQ(ocColorWheel::MarkerCentre(half, 100, 100), wxPoint(73, 50));
    half.color = 90;
    EXPECT_EQ(ocColorWheel::MarkerCentre(half, 100, 100), wxPoint(50, 73));
}

TEST(ColorWheel, PaintedHuesMatchTheCorrectionsDirections)
{
    const wxImage image = ocColorWheel::Paint(101, 101, wxColour(10, 20, 30));
    auto pixel = [&](double degrees, double radius) {
        const double a = degrees * 3.141592653589793 / 180;
        const int x = static_cast<int>(std::lround(50 + std::cos(a) * radius * 45.5));
        const int y = static_cast<int>(std::lround(50 + std::sin(a) * radius * 45.5));
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    EXPECT_EQ(pixel(0, 0), wxColour(255, 255, 255));  // white at the centre
    EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), wxColour(10, 20, 30));
    struct Case
    {
        double degrees;
        int dominant;  // 0 red, 1 green, 2 blue
    };
    for (const Case& c : {Case{0, 0}, Case{120, 2}, Case{-120, 1}})
    {
        const wxColour rim = pixel(c.degrees, 0.97);
        const int channels[3] = {rim.Red(), rim.Green(), rim.Blue()};
        for (int k = 0; k < 3; ++k)
            if (k == c.dominant)
                EXPECT_GT(channels[k], 240) << c.degrees;
            else
                EXPECT_LT(channels[k], 20) << c.degrees;
        // Halfway out the colour is half faded towards white.
        const wxColour half = pixel(c.degrees, 0.5);
        const int mid[3] = {half.Red(), half.Green(), half.Blue()};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(mid[k], k == c.dominant ? 255 : 128, 4) << c.degrees;
    }
}

TEST(ColorWheel, DragReportsTrackAndReleaseToTheParent)
{
    WheelParent* parent = new WheelParent;
    parent->Show();
    ocColorWheel* wheel = parent->wheel;
    wheel->SetColor(33);
    parent->Mouse(wxEVT_LEFT_DOWN, 50, 50, true);  // the centre: strength 0, hue kept
    EXPECT_EQ(wheel->GetBalance(), 0);
    EXPECT_EQ(wheel->GetColor(), 33);
    parent->Mouse(wxEVT_MOTION, 50, 80, true);
    EXPECT_NEAR(wheel->GetColor(), 90, 1e-12);
    EXPECT_NEAR(wheel->GetBalance(), 30 / 45.5, 1e-12);
    parent->Mouse(wxEVT_MOTION, -200, 50, true);  // far outside: held on the rim
    EXPECT_EQ(wheel->GetBalance(), 1);
    EXPECT_NEAR(wheel->GetColor(), 180, 1e-12);
    // No button: nothing tracked, and the press, whose release went elsewhere, ends as a release.
    parent->Mouse(wxEVT_MOTION, 50, 20, false);
    EXPECT_NEAR(wheel->GetColor(), 180, 1e-12);
    EXPECT_FALSE(wheel->HasCapture());
    const std::vector<wxEventType> expected = {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBTRACK,
                                               wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE};
    EXPECT_EQ(parent->types, expected);
    parent->Mouse(wxEVT_LEFT_DOWN, 50, 50, true);
    parent->Mouse(wxEVT_LEFT_UP, 50, 50, false);
    EXPECT_FALSE(wheel->HasCapture());
    EXPECT_EQ(parent->types.size(), expected.size() + 2);
    EXPECT_EQ(parent->types.back(), wxEVT_SCROLL_THUMBRELEASE);
    parent->Mouse(wxEVT_LEFT_UP, 0, 0, false);  // a release without a drag still reports
    EXPECT_EQ(parent->types.back(), wxEVT_SCROLL_THUMBRELEASE);

    // The picture is made on the first paint and again for a new size only.
    wxYield();
    wheel->Refresh();
    wheel->Update();
    ASSERT_NE(wheel->CachedImage(), nullptr);
    const wxImage* first = wheel->CachedImage();
    EXPECT_EQ(first->GetWidth(), 101);
    wheel->Refresh();
    wheel->Update();
    EXPECT_EQ(wheel->CachedImage(), first);
    wheel->SetSize(80, 60);
    wxYield();
    wheel->Refresh();
    wheel->Update();
    ASSERT_NE(wheel->CachedImage(), nullptr);
    EXPECT_EQ(wheel->CachedImage()->GetWidth(), 80);
    EXPECT_EQ(wheel->CachedImage()->GetHeight(), 60);
    parent->Destroy();
}

TEST(ColorWheel, ValidatorMovesTheValueBothWays)
{
    WheelParent* parent = new WheelParent;
    ColorWheelValue value;
    value.balance = 0.25;
    value.color = -60;
    ocColorWheelValidator validator(&value);
    parent->wheel->SetValidator(validator);
    ASSERT_TRUE(parent->wheel->GetValidator()->TransferToWindow());
    EXPECT_EQ(parent->wheel->GetBalance(), 0.25);
    EXPECT_EQ(parent->wheel->GetColor(), -60);
    parent->wheel->SetBalance(0.75);
    ASSERT_TRUE(parent->wheel->GetValidator()->TransferFromWindow());
    EXPECT_EQ(value.balance, 0.75);
    EXPECT_EQ(value.color, -60);

    // On a window that is no wheel, or bound to nothing, the transfers fail and change nothing.
    wxTextCtrl* text = new wxTextCtrl(parent, wxID_ANY);
    text->SetValidator(validator);
    EXPECT_FALSE(text->GetValidator()->TransferToWindow());
    EXPECT_FALSE(text->GetValidator()->TransferFromWindow());
    parent->wheel->SetValidator(ocColorWheelValidator(nullptr));
    EXPECT_FALSE(parent->wheel->GetValidator()->TransferFromWindow());
    EXPECT_EQ(value.balance, 0.75);
    parent->Destroy();
}
