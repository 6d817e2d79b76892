// Where a tool dialog is put so that it hides little of the visible image.
#include "startup/ocApplication.h"

#include <gtest/gtest.h>

namespace
{
TEST(DialogPlacement, VisibleImageIsTheScaledImageLessTheScrollClippedToTheWindow)
{
    const ocRect client(0, 800, 0, 600);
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

TEST(DialogPlacement, WithoutAPanoramaWindowTheDialogKeepsItsCorner)
{
    EXPECT_EQ(app->UncoverImage(ocRect(-1, 200, -1, 100)), wxPoint(-1, -1));
    EXPECT_TRUE(app->GetPanoramaRect().IsEmpty());
}
}  // namespace
