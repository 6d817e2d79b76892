// Where a tool dialog is put so that it hides little of the visible image.
#include "startup/ocApplication.h"

#include "app/views/views_fixture.h"

#include <gtest/gtest.h>

namespace
{
TEST(DialogPlacement, VisibleImageIsTheScaledImageLessTheScrollClippedToTheWindow)
{
    // ocRect takes left, right, top, bottom, not two corners.
    const ocRect client(0, 800, 0, 600);
    // The image scales to 500 x 1000. Less the scroll it spans -100 to 400 across and -50 to 950
    // down, and the window cuts that to 0..400 and 0..600.
    EXPECT_EQ(ocApplication::VisibleImageRect(client, ocPoint(100, 50), 0.5, 1000, 2000), ocRect(0, 400, 0, 600));
    // The scaled edge is truncated toward zero.
    EXPECT_EQ(ocApplication::VisibleImageRect(client, ocPoint(0, 0), 0.3, 1001, 101), ocRect(0, 300, 0, 30));
    // Scrolled past the image: nothing is visible.
    EXPECT_EQ(ocApplication::VisibleImageRect(client, ocPoint(2000, 0), 1.0, 1000, 1000).IsEmpty(), true);
}

TEST(DialogPlacement, SlidesSidewaysOnlyAsFarAsNeededAndPrefersTheSideThatStaysOnTheDisplay)
{
    const ocRect screen(0, 1280, 0, 1024);
    struct Case
    {
        const char* what;
        ocRect dialog, image;
        // The dialog's new top left corner. Only x is searched for; y stays the dialog's top, with
        // -1 read as 0. In the -129 case the dialog still covers image columns 0 to 571 over 700
        // rows: 399700 of 800000, just under half.
        wxPoint expected;
    } cases[] = {
        {"a quarter of a large image covered: stays", {0, 500, 0, 400}, {0, 1000, 0, 800}, {0, 0}},
        {"larger than the image, not over it: stays, -1 read as 0", {500, 800, -1, 299}, {0, 100, 0, 100}, {500, 0}},
        {"near the right edge: the left candidate stays on the display", {950, 1250, 0, 400}, {900, 1280, 0, 400},
         {600, 0}},
        {"equal overlaps and distances: the right candidate", {450, 550, 0, 200}, {400, 600, 0, 100}, {600, 0}},
        {"neither on the display: the smaller overlap", {100, 800, 100, 800}, {0, 1000, 0, 800}, {-129, 100}},
        {"no image: stays", {-1, 99, -1, 99}, {}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocApplication::PlaceBeside(c.dialog, c.image, screen), c.expected) << c.what;
}

// Needs a run in which no main frame is open. The corner (-1, -1) comes back as it is here,
// whereas PlaceBeside turns -1 into 0.
TEST(DialogPlacement, WithoutAMainFrameTheDialogKeepsItsCorner)
{
    ASSERT_EQ(ocApplication::Get()->GetFrame(), nullptr);
    EXPECT_EQ(app->GetPanoramaWindow(), nullptr);
    EXPECT_EQ(app->UncoverImage(ocRect(-1, 200, -1, 100)), wxPoint(-1, -1));
    EXPECT_TRUE(app->GetPanoramaRect().IsEmpty());
}

class PlacementOnTheFrame : public viewstest::ViewFixture
{
protected:
    // A dialog's screen rectangle at a point of the panorama window's client area.
    ocRect DialogAt(wxPoint client, wxSize size)
    {
        // UncoverImage works in screen coordinates, while GetPanoramaRect answers in those of the
        // window's client area.
        const wxPoint at = window->ClientToScreen(client);
        return ocRect(at.x, at.x + size.x, at.y, at.y + size.y);
    }
};

int64_t Area(const ocRect& r)
{
    // Widened before multiplying, so that the product is not computed in a narrower type.
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}

TEST_F(PlacementOnTheFrame, ADialogOverMostOfTheShownImageMovesBesideItAtItsHeight)
{
    // The core finds the frame's panorama window through the application.
    EXPECT_EQ(app->GetPanoramaWindow(), window);
    const ocRect empty = DialogAt(wxPoint(50, 40), wxSize(420, 360));
    EXPECT_TRUE(app->GetPanoramaRect().IsEmpty()) << "no image shown yet";
    EXPECT_EQ(app->UncoverImage(empty), wxPoint(empty.left, empty.top));

    Show(viewstest::MakeImage(doc, 500, 420, viewstest::Rgb16{30000, 30000, 30000}));
    const ocRect visible = app->GetPanoramaRect();
    const wxSize client = window->GetClientSize();
    // A window smaller than the image shows only its own size of it, hence the minimum.
    EXPECT_EQ(visible.right - visible.left, std::min(500, client.x));
    EXPECT_EQ(visible.bottom - visible.top, std::min(420, client.y));

    // With the whole image visible this covers 420 x 360 = 151200 of 210000, about 72 percent, so
    // the dialog has to move.
    const ocRect dialog = DialogAt(wxPoint(visible.left + 20, visible.top + 20), wxSize(420, 360));
    const wxPoint placed = app->UncoverImage(dialog);
    EXPECT_NE(placed.x, dialog.left);
    EXPECT_EQ(placed.y, dialog.top);
    // Where it goes, it hides at most half of the visible image.
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    // Moved to screen coordinates to be comparable with the placed dialog.
    const ocRect image(visible.left + origin.x, visible.right + origin.x, visible.top + origin.y,
                       visible.bottom + origin.y);
    ocRect covered;
    covered.IntersectRect(ocRect(placed.x, placed.x + 420, placed.y, placed.y + 360), image);
    // Doubling the covered area avoids a rounded half.
    EXPECT_LE(2 * Area(covered), Area(image));
}
}  // namespace
