// Drawing into a memory device at whole and fractional scales and offsets, checked pixel by pixel
// against the source; the part of the image that is computed for a view; the thumbnail's size
// rules and content; the preview rectangle's clipped preview.
#include "probe.h"

#include "decorations/ocRectDecoration.h"
#include "decorations/ocWindow.h"
#include "stages/ocResampledImage.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/region.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
const wxColour kBackground(255, 0, 255);

// The bands a probe was asked to compute that hold any pixel.
std::vector<Band> Computed(const ProbeImage& image)
{
    std::vector<Band> bands;
    for (const Band& b : image.bands)
        if (b.w > 0 && b.h > 0)
            bands.push_back(b);
    return bands;
}

unsigned char Expected(int x, int y, int k)
{
    return static_cast<unsigned char>(static_cast<unsigned short>(ProbeImage::Value(x, y, k)) >> 8);
}

// Draws into a cleared device of the given size and returns what the device holds.
wxImage Draw(ocImage& image, int deviceW, int deviceH, const wxRect& clip, int x, int y, double scale)
{
    wxBitmap bitmap(deviceW, deviceH, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kBackground));
        dc.Clear();
        image.DrawAtWithScale(&dc, wxRegion(clip), nullptr, x, y, scale, -1);
    }
    return bitmap.ConvertToImage();
}

bool IsBackground(const wxImage& drawn, int dx, int dy)
{
    return drawn.GetRed(dx, dy) == 255 && drawn.GetGreen(dx, dy) == 0 && drawn.GetBlue(dx, dy) == 255;
}

// Every device pixel of the clip box that lies on the image shows the source pixel `source` names.
void ExpectPixels(const wxImage& drawn, const wxRect& clip, int x, int y, double scale, int w, int h,
                  const std::function<int(int offset)>& source)
{
    const int right = std::min(clip.GetRight() + 1, static_cast<int>(std::nearbyint(x + w * scale)));
    const int bottom = std::min(clip.GetBottom() + 1, static_cast<int>(std::nearbyint(y + h * scale)));
    int checked = 0;
    for (int dy = std::max(clip.y, y); dy < bottom; ++dy)
        for (int dx = std::max(clip.x, x); dx < right; ++dx)
        {
            const int sx = std::min(source(dx - x), w - 1), sy = std::min(source(dy - y), h - 1);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(drawn.GetData()[(static_cast<size_t>(dy) * drawn.GetWidth() + dx) * 3 + k], Expected(sx, sy, k))
                    << "device " << dx << "," << dy << " source " << sx << "," << sy;
            ++checked;
        }
    EXPECT_GT(checked, 0);
}
} // namespace

TEST(ImageDraw, EveryPathShowsTheSourcePixelsItsScaleNames)
{
    auto nearest = [](double scale) { return [scale](int d) { return static_cast<int>(std::nearbyint(d / scale)); }; };
    auto block = [](int m) { return [m](int d) { return d / m; }; };
    struct Case
    {
        const char* name;
        double scale;
        int x, y;
        wxRect clip;
        std::function<int(int)> source;
    };
    const std::vector<Case> cases = {
        {"one to one at the corner", 1.0, 0, 0, wxRect(0, 0, 60, 50), block(1)},
        {"one to one, offset and clipped", 1.0, 7, 5, wxRect(10, 9, 30, 20), block(1)},
        {"one to one, image scrolled off the left", 1.0, -13, -4, wxRect(0, 0, 60, 50), block(1)},
        {"just under one", 0.9995, 3, 2, wxRect(0, 0, 60, 50), block(1)},
        {"double", 2.0, 0, 0, wxRect(0, 0, 60, 50), block(2)},
        {"triple, offset", 3.0, 4, 6, wxRect(0, 0, 60, 50), block(3)},
        {"triple, scrolled", 3.0, -31, -20, wxRect(0, 0, 60, 50), block(3)},
        {"half", 0.5, 0, 0, wxRect(0, 0, 60, 50), nearest(0.5)},
        {"half, offset", 0.5, 9, 3, wxRect(2, 2, 50, 40), nearest(0.5)},
        {"fractional enlargement", 1.5, 2, 1, wxRect(0, 0, 60, 50), nearest(1.5)},
        {"fractional reduction, scrolled", 0.37, -5, -2, wxRect(0, 0, 60, 50), nearest(0.37)},
    };
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeImage image(&doc, 40, 30);
        const wxImage drawn = Draw(image, 60, 50, c.clip, c.x, c.y, c.scale);
        ExpectPixels(drawn, c.clip, c.x, c.y, c.scale, image.m_Width, image.m_Height, c.source);
    }
}

TEST(ImageDraw, NothingIsDrawnOutsideTheImageOrTheClipBox)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage image(&doc, 20, 10);
    const wxImage drawn = Draw(image, 60, 50, wxRect(0, 0, 60, 50), 5, 5, 1.0);
    EXPECT_TRUE(IsBackground(drawn, 4, 4));
    EXPECT_FALSE(IsBackground(drawn, 5, 5));
    EXPECT_TRUE(IsBackground(drawn, 25, 10));
    EXPECT_TRUE(IsBackground(drawn, 10, 15));

    // The clip box's bounding box bounds the general path too.
    const wxImage half = Draw(image, 60, 50, wxRect(0, 0, 8, 8), 0, 0, 0.5);
    EXPECT_FALSE(IsBackground(half, 7, 4));
    EXPECT_TRUE(IsBackground(half, 8, 4));
    EXPECT_TRUE(IsBackground(half, 9, 2)) << "right edge is rint(20 * 0.5) = 10 but the box ends at 8";

    // An empty clip box, a box beside the image, or no scale at all draws nothing.
    for (const wxRect& clip : {wxRect(0, 0, 0, 0), wxRect(40, 0, 10, 10)})
    {
        const wxImage none = Draw(image, 60, 50, clip, 0, 0, 1.0);
        EXPECT_TRUE(IsBackground(none, 1, 1));
        EXPECT_TRUE(IsBackground(none, 41, 1));
    }
    EXPECT_TRUE(IsBackground(Draw(image, 60, 50, wxRect(0, 0, 60, 50), 0, 0, 0.0), 0, 0));
}

TEST(ImageDraw, OnlyTheVisiblePartIsComputed)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    {
        // At scale 2 a 10 x 10 box at the origin needs source pixels 0 to 4 in both directions.
        ProbeImage image(&doc, 40, 30);
        Draw(image, 20, 20, wxRect(0, 0, 10, 10), 0, 0, 2.0);
        EXPECT_EQ(Computed(image), std::vector<Band>{(Band{0, 0, 5, 5, 1, 1})});
    }
    {
        // A large image seen through a small window at a quarter: only the source under the view.
        ProbeImage image(&doc, 4000, 3000);
        Draw(image, 100, 80, wxRect(0, 0, 100, 80), -500, -300, 0.25);
        ASSERT_FALSE(Computed(image).empty());
        long long pixels = 0;
        for (const Band& b : Computed(image))
        {
            EXPECT_GE(b.x, 2000);
            EXPECT_GE(b.y, 1200);
            EXPECT_LE(b.x + b.w, 2000 + 401);
            EXPECT_LE(b.y + b.h, 1200 + 321);
            pixels += static_cast<long long>(b.w) * b.h;
        }
        EXPECT_LT(pixels, 402LL * 322);
    }
    {
        // Painting the same area again computes nothing more.
        ProbeImage image(&doc, 40, 30);
        Draw(image, 60, 50, wxRect(0, 0, 60, 50), 0, 0, 1.0);
        const size_t once = Computed(image).size();
        Draw(image, 60, 50, wxRect(0, 0, 60, 50), 0, 0, 1.0);
        EXPECT_EQ(Computed(image).size(), once);
    }
}

TEST(ImageDraw, WideImagesDrawThroughTheirCorrectedRaster)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage image(&doc, 30, 20);
    image.SetColor(&doc.m_ColorCorrection);
    const wxRect clip(0, 0, 60, 40);
    const wxImage drawn = Draw(image, 60, 40, clip, 0, 0, 2.0);
    ExpectPixels(drawn, clip, 0, 0, 2.0, 30, 20, [](int d) { return d / 2; });
    ASSERT_NE(image.m_Raw, nullptr);
    EXPECT_TRUE(image.m_RasterValid.IsWhole(30, 20));
}

TEST(ImageDraw, PreviewRectangleDrawsItsImageInsideItsFrameOnly)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage image(&doc, 40, 30);
    ocWindow window;
    ocPreviewRect preview(10, 10, 20, 18);
    wxBitmap bitmap(60, 50, 24);
    auto paint = [&]() {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kBackground));
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        preview.DrawAtWithScale(&dc, wxRegion(0, 0, 60, 50), 0, 0, 1.0);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    preview.SetWindow(&window);
    EXPECT_TRUE(IsBackground(paint(), 15, 14)) << "no preview image yet: only the frame";

    preview.SetPreviewImage(&image);
    const wxImage drawn = paint();
    for (int dy = 10; dy < 18; ++dy)
        for (int dx = 10; dx < 20; ++dx)
            ASSERT_EQ(drawn.GetRed(dx, dy), Expected(dx, dy, 0)) << dx << "," << dy;
    // Outside the rectangle (and its frame one pixel further out) nothing of the image shows.
    EXPECT_TRUE(IsBackground(drawn, 5, 5));
    EXPECT_TRUE(IsBackground(drawn, 25, 14));
    EXPECT_TRUE(IsBackground(drawn, 15, 22));

    // A copy never carries the preview image.
    std::unique_ptr<ocDecoration> copy(preview.Clone());
    EXPECT_EQ(static_cast<ocPreviewRect*>(copy.get())->GetPreviewImage(), nullptr);
}

TEST(ImageThumbnail, SizesFollowTheBoxAndTheImagesOrientation)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage image(&doc, 3000, 2000, wxS("stitched"));
    EXPECT_EQ(image.ThumbnailWidthFor(100, 700, ThumbFitUnchanged), 100);
    EXPECT_EQ(image.ThumbnailHeightFor(100, 700, ThumbFitUnchanged), 66);
    EXPECT_EQ(image.ThumbnailWidthFor(700, 100, ThumbFitUnchanged), 150);
    EXPECT_EQ(image.ThumbnailHeightFor(100, 150, ThumbFitSwapBox), 100);
    EXPECT_EQ(image.ThumbnailWidthFor(100, 150, ThumbFitSwapBox), 150);

    ocImage* thumbnail = image.Thumbnail(100, 150, ThumbFitSwapBox);
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_TRUE(thumbnail->IsKindOf(wxCLASSINFO(ocResampledImage)));
    EXPECT_EQ(thumbnail->m_Width, 150);
    EXPECT_EQ(thumbnail->m_Height, 100);
    EXPECT_EQ(thumbnail->m_Type, wxS("stitched thumbnail"));
    EXPECT_EQ(thumbnail->m_Document, &doc);
    EXPECT_EQ(thumbnail->m_Source, &image);
    auto* resampled = static_cast<ocResampledImage*>(thumbnail);
    EXPECT_FALSE(resampled->m_Filtered);
    EXPECT_EQ(resampled->m_FitWidth, 150);
    EXPECT_EQ(resampled->m_FitHeight, 100);
    EXPECT_EQ(image.m_Thumbnail, thumbnail);

    // The same box again, or one the thumbnail already fills along one side: unchanged.
    EXPECT_EQ(image.Thumbnail(100, 150, ThumbFitSwapBox), thumbnail);
    EXPECT_EQ(image.Thumbnail(150, 300, ThumbFitUnchanged), thumbnail);
    EXPECT_EQ(thumbnail->m_Width, 150);
    // An existing thumbnail answers its own size for a box it already fits.
    EXPECT_EQ(image.ThumbnailHeightFor(150, 300, ThumbFitUnchanged), 100);

    // Another box resizes the same object in place and leaves it to be computed again.
    EXPECT_EQ(image.Thumbnail(60, 60, ThumbFitUnchanged), thumbnail);
    EXPECT_EQ(thumbnail->m_Width, 60);
    EXPECT_EQ(thumbnail->m_Height, 40);
    EXPECT_TRUE(thumbnail->Lazy());
}

TEST(ImageThumbnail, DegenerateImagesStillGetAPixel)
{
    ocImage empty;
    EXPECT_EQ(empty.ThumbnailWidthFor(100, 80, ThumbFitUnchanged), 100);
    EXPECT_EQ(empty.ThumbnailHeightFor(100, 80, ThumbFitUnchanged), 1);
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage sliver(&doc, 5000, 1);
    EXPECT_EQ(sliver.ThumbnailHeightFor(100, 100, ThumbFitUnchanged), 1);
    ProbeImage tower(&doc, 1, 5000);
    EXPECT_EQ(tower.ThumbnailWidthFor(100, 100, ThumbFitUnchanged), 1);
    EXPECT_EQ(tower.ThumbnailHeightFor(100, 100, ThumbFitUnchanged), 100);
}

TEST(ImageThumbnail, ContentIsTheImageReduced)
{
    // Left half dark, right half light: the thumbnail keeps the halves.
    const int w = 400, h = 200;
    std::vector<unsigned short> pixels(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                pixels[(static_cast<size_t>(y) * w + x) * 3 + k] = x < w / 2 ? 0x2000 : 0xE000;
    ocImage image(pixels.data(), w, h);
    image.m_Type = wxS("imported");
    ocImage* thumbnail = image.Thumbnail(40, 40, ThumbFitUnchanged);
    ASSERT_EQ(thumbnail->m_Width, 40);
    ASSERT_EQ(thumbnail->m_Height, 20);
    const wxImage drawn = Draw(*thumbnail, 40, 20, wxRect(0, 0, 40, 20), 0, 0, 1.0);
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_EQ(drawn.GetRed(2, y), 0x20);
        EXPECT_EQ(drawn.GetBlue(37, y), 0xE0);
    }
}
