// The default dock art's colour arithmetic and metrics, the pixels it draws, and the plain pane
// records and manager event.
#include "dock_fixture.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace
{
// Draws with `paint` on a white bitmap of `size` and returns the pixels.
wxImage Drawn(const wxSize& size, const std::function<void(wxDC&)>& paint)
{
    // The bitmap has a fixed depth of 24 bits, so the colours read back don't depend on the depth
    // of the display.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block destroys the device context, which releases the bitmap before it is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paint(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Outlines may be smoothed by the toolkit's renderer: close is good enough for them.
bool Near(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) <= 12 && std::abs(a.Green() - b.Green()) <= 12 &&
           std::abs(a.Blue() - b.Blue()) <= 12;
}
}  // namespace

// Step scales each channel by a percentage and stops at 255: at 160 percent, 200 would be 320 and
// becomes 255, while 100 becomes 160. At 100 percent the colour is unchanged.
TEST(DockArt, StepAndLightContrast)
{
    struct Case
    {
        wxColour in;
        int percent;
        wxColour out;
    } steps[] = {{wxColour(200, 100, 0), 160, wxColour(255, 160, 0)},
                 {wxColour(200, 100, 0), 40, wxColour(80, 40, 0)},
                 {wxColour(255, 254, 1), 100, wxColour(255, 254, 1)}};
    for (const Case& c : steps)
        EXPECT_EQ(wxDefaultDockArt::Step(c.in, c.percent), c.out) << c.percent;
    // The dark colour is raised to 160 percent (10 to 16, 20 to 32, 30 to 48), but the one with a
    // red of 200 only to 120 percent (200 to 240, 20 to 24), which keeps its red below the limit.
    EXPECT_EQ(wxDefaultDockArt::LightContrast(wxColour(10, 20, 30)), wxColour(16, 32, 48));
    EXPECT_EQ(wxDefaultDockArt::LightContrast(wxColour(200, 20, 30)), wxColour(240, 24, 36));
}

TEST(DockArt, MetricsColoursAndFontsByTheirIds)
{
    wxDefaultDockArt art;
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricCaptionSize), 17);
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricGripperSize), 9);
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricPaneBorderSize), 1);
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricPaneButtonSize), 14);
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricGradientType), 1);
    EXPECT_GT(art.GetMetric(wxDockArt::MetricSashSize), 0);
    EXPECT_EQ(art.GetMetric(5), 0);
    // 5 is not the id of a metric here: it reads as 0, and setting it is ignored without an error.
    art.SetMetric(5, 3);
    EXPECT_EQ(art.GetMetric(5), 0);
    art.SetMetric(wxDockArt::MetricCaptionSize, 21);
    EXPECT_EQ(art.GetMetric(wxDockArt::MetricCaptionSize), 21);

    EXPECT_EQ(art.GetColour(wxDockArt::ColourInactiveCaptionText), *wxBLACK);
    // The border colour is derived from the background at 70 percent, so the test compares the two
    // instead of fixing a colour that depends on the system theme.
    EXPECT_EQ(art.GetColour(wxDockArt::ColourBorder), wxDefaultDockArt::Step(art.GetColour(wxDockArt::ColourBackground), 70));
    // Colours and fonts are told apart by id: asking for a colour with a font's id gives an
    // invalid colour, and the font lookup below behaves likewise for a colour's id.
    EXPECT_FALSE(art.GetColour(wxDockArt::FontCaption).IsOk());
    art.SetColour(wxDockArt::ColourSash, wxColour(1, 2, 3));
    EXPECT_EQ(art.GetColour(wxDockArt::ColourSash), wxColour(1, 2, 3));
    EXPECT_TRUE(art.GetFont(wxDockArt::FontCaption).IsOk());
    EXPECT_FALSE(art.GetFont(wxDockArt::ColourSash).IsOk());
}

// Seventeen rows make sixteen steps from the first colour to the last, so row 8 is exactly
// halfway: 160 * 8 / 16 = 80 in both red and blue. The caption text is empty so that no letters
// cover the sampled column.
TEST(DockArt, CaptionIsAVerticalGradientFromGradientToCaptionColour)
{
    wxDefaultDockArt art;
    art.SetColour(wxDockArt::ColourInactiveCaptionGradient, wxColour(0, 0, 160));
    art.SetColour(wxDockArt::ColourInactiveCaption, wxColour(160, 0, 0));
    // A pane with default state is not active, so the caption is drawn in the two inactive colours
    // set above.
    wxPaneInfo pane;
    const wxImage image = Drawn(wxSize(60, 17), [&](wxDC& dc) { art.DrawCaption(dc, wxEmptyString, wxRect(0, 0, 60, 17), pane); });
    EXPECT_EQ(Pixel(image, 30, 0), wxColour(0, 0, 160));
    EXPECT_EQ(Pixel(image, 30, 8), wxColour(80, 0, 80));
    EXPECT_EQ(Pixel(image, 30, 16), wxColour(160, 0, 0));
}

TEST(DockArt, GripperDotsFollowItsHeightAndColour)
{
    wxDefaultDockArt art;
    art.SetColour(wxDockArt::ColourGripper, wxColour(200, 100, 50));
    // The dots are the gripper colour at 40 percent, here (80, 40, 20).
    const wxColour dark = wxDefaultDockArt::Step(wxColour(200, 100, 50), 40);
    wxPaneInfo pane;
    for (auto [height, dots] : {std::pair<int, int>{9, 1}, {17, 2}, {21, 3}})
    {
        const wxImage image = Drawn(wxSize(9, 40), [&](wxDC& dc) { art.DrawGripper(dc, wxRect(0, 0, 9, height), pane); });
        int found = 0;
        // Samples the dot column every four rows from row 5 down to the end of the 40 pixel
        // bitmap, beyond the gripper itself, so a dot drawn below its height would be counted too.
        for (int y = 5; y < 40; y += 4)
            found += Pixel(image, 3, y) == dark;
        EXPECT_EQ(found, dots) << "height " << height;
        EXPECT_EQ(Pixel(image, 0, 0), wxColour(200, 100, 50));
    }
}

// The button's rectangle starts at 2 and is 14 wide. Pressed, it moves by one pixel and its
// outline runs from 3 to 3 + 14 = 17 in both directions, so the pixels at 2 and 18 must still be
// white.
TEST(DockArt, PressedButtonIsDrawnOnePixelInWithItsSquare)
{
    wxDefaultDockArt art;
    wxPaneInfo inactive;
    const wxColour outline = wxDefaultDockArt::Step(art.GetColour(wxDockArt::ColourInactiveCaption), 70);
    const wxImage image = Drawn(wxSize(24, 24), [&](wxDC& dc) {
        art.DrawPaneButton(dc, wxPaneButton::ButtonPin, wxPaneButton::ButtonStatePressed, wxRect(2, 2, 14, 14), inactive);
    });
    EXPECT_EQ(Pixel(image, 2, 2), *wxWHITE);
    EXPECT_TRUE(Near(Pixel(image, 3, 3), outline)) << ::testing::PrintToString(Pixel(image, 3, 3));
    EXPECT_TRUE(Near(Pixel(image, 17, 17), outline)) << ::testing::PrintToString(Pixel(image, 17, 17));
    EXPECT_EQ(Pixel(image, 18, 18), *wxWHITE);

    // The glyphs keep the colours they were made with.
    auto pin = [&](wxDefaultDockArt& a) {
        return Drawn(wxSize(16, 16), [&](wxDC& dc) {
            a.DrawPaneButton(dc, wxPaneButton::ButtonPin, wxPaneButton::ButtonStateNormal, wxRect(0, 0, 14, 14), inactive);
        });
    };
    const wxImage before = pin(art);
    // Changes the text colour after the art has made its glyphs; the button must come out byte for
    // byte the same, so a new colour here doesn't recolour existing glyphs.
    art.SetColour(wxDockArt::ColourInactiveCaptionText, wxColour(255, 0, 0));
    const wxImage after = pin(art);
    EXPECT_EQ(memcmp(before.GetData(), after.GetData(), 16 * 16 * 3), 0);
    // The pin's bar row (bits 0x0f 0xf8: columns 4..10 set) shows in the glyph colour.
    EXPECT_EQ(Pixel(before, 6, 9), *wxBLACK);
    EXPECT_EQ(Pixel(before, 1, 9), *wxWHITE);
}

TEST(DockRecords, PaneInfoDefaultsCentreDockableAndCopies)
{
    wxPaneInfo info;
    EXPECT_EQ(info.state, 0x10007FCu);
    EXPECT_EQ(info.direction, wxPaneInfo::DockLeft);
    EXPECT_EQ(info.float_pos, wxPoint(-1, -1));
    EXPECT_EQ(info.best_sizes[3], wxSize(-1, -1));

    wxPaneInfo dockless = info;
    // Dockable switches the four bits of 0x3C together and leaves the other state bits alone, so
    // turning it off and on again restores the default state.
    dockless.Dockable(false);
    EXPECT_EQ(dockless.state, 0x10007FCu & ~0x3Cu);
    dockless.Dockable(true);
    EXPECT_EQ(dockless.state, 0x10007FCu);

    wxPaneInfo centre = info;
    // Adds flags that CenterPane has to drop: the state afterwards is exactly 0x300, with nothing
    // left of the defaults or of these two.
    centre.state |= wxPaneInfo::PaneToolbar | wxPaneInfo::PaneFloating;
    EXPECT_EQ(centre.CenterPane().state, 0x300u);
    // The direction is read from `centre` itself, which shows that CenterPane changes the pane it
    // is called on.
    EXPECT_EQ(centre.direction, wxPaneInfo::DockCenter);

    wxPaneButton button;
    button.id = wxPaneButton::ButtonPin;
    info.buttons.Add(button);
    info.rect = wxRect(1, 2, 3, 4);
    // The copy is made by assignment to an existing pane, not by construction, so the assignment
    // operator is what gets tested.
    wxPaneInfo copy;
    copy = info;
    EXPECT_EQ(copy.rect, info.rect);
    ASSERT_EQ(copy.buttons.GetCount(), 1u);
    // Changing and then appending to the copy's buttons must not reach the original: each pane has
    // its own button array, which still holds one pin button.
    copy.buttons[0].id = wxPaneButton::ButtonClose;
    copy.buttons.Add(button);
    EXPECT_EQ(info.buttons.GetCount(), 1u);
    EXPECT_EQ(info.buttons[0].id, wxPaneButton::ButtonPin);
    EXPECT_FALSE(wxNullPaneInfo.window);
}

TEST(DockRecords, ManagerEventCopiesKeepTheirFields)
{
    wxPaneInfo pane;
    wxFrameManagerEvent event(wxEVT_AUI_PANEBUTTON);
    EXPECT_EQ(event.GetId(), 0);
    EXPECT_EQ(event.pane, nullptr);
    event.pane = &pane;
    event.button = wxPaneButton::ButtonPin;
    event.direction = 3;
    // Clone returns a new event that the caller owns. wxWidgets clones events when they are
    // queued, so a field left out of the copy would be lost on the way to the handler.
    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* copy = dynamic_cast<wxFrameManagerEvent*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetEventType(), wxEVT_AUI_PANEBUTTON);
    // The pointer is copied, not the pane it points to, so the pane has to outlive the clone.
    EXPECT_EQ(copy->pane, &pane);
    EXPECT_EQ(copy->button, wxPaneButton::ButtonPin);
    EXPECT_EQ(copy->direction, 3);
    // The four types are distinct and made in their fixed order.
    EXPECT_EQ(wxEVT_AUI_LAYOUT, wxEVT_AUI_PANEBUTTON + 1);
    // The numbers are consecutive, so another event type created between these would shift the
    // later ones and break the equalities.
    EXPECT_EQ(wxEVT_AUI_PERSPECTIVE, wxEVT_AUI_PANEBUTTON + 2);
    EXPECT_EQ(wxEVT_AUI_CLOSE, wxEVT_AUI_PANEBUTTON + 3);
}
