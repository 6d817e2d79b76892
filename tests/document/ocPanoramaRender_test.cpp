// Rendering a panorama from placed wrappers: the exposure chain, the layout, the seam bands,
// re-rendering what edited seams touch, the tonal stretch, and single pixels routed to the
// wrapper that owns them.
#include "panorama_support.h"
#include "../decorations/test_window.h"

#include "decorations/ocSeam.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include <cmath>

using namespace panotest;

namespace
{
// Full-filter wrappers over views of one plane cut 70 pixels apart (100 x 60 each), placed at
// their true offsets with fixed exposure ratios.
struct PlacedRow : Scene
{
    ocPanoramaImage* p;
    std::vector<ocAlignableImage*> w;

    explicit PlacedRow(std::vector<double> ratios, int step = 70, bool wide = true) : Scene(wide)
    {
        for (size_t i = 0; i < ratios.size(); ++i)
            AddPhoto(100, 60, aligntest::PlaneView(step * static_cast<int>(i), 0));
        p = MakePanorama();
        w = WrappersOf(p);
        for (size_t i = 0; i < w.size(); ++i)
        {
            w[i]->m_DeltaX = i ? step : 0;
            w[i]->m_ExposureRatio = ratios[i];
        }
    }
};
} // namespace

TEST(PanoramaRender, ExposureChainFollowsTheRatiosAndNeverBrightens)
{
    {
        PlacedRow s({1.0, 0.5, 2.0});
        s.p->Render(ChoiceKeep, ChoiceKeep);
        const double exposure[] = {1.0, 0.5, 1.0}, reference[] = {1.0, 1.0, 0.5}, ratio[] = {1.0, 0.5, 2.0};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_DOUBLE_EQ(s.w[i]->m_Exposure, exposure[i]) << i;
            EXPECT_DOUBLE_EQ(s.w[i]->m_ReferenceExposure, reference[i]) << i;
            // Kept ratios are not measured again.
            EXPECT_EQ(s.w[i]->m_ExposureRatio, ratio[i]);
        }
    }
    {
        // The brightest wrapper gets factor 1.
        PlacedRow s({1.0, 2.0, 1.0});
        s.p->Render(ChoiceKeep, ChoiceKeep);
        EXPECT_DOUBLE_EQ(s.w[0]->m_Exposure, 0.5);
        EXPECT_DOUBLE_EQ(s.w[1]->m_Exposure, 1.0);
        EXPECT_DOUBLE_EQ(s.w[2]->m_Exposure, 1.0);
        EXPECT_DOUBLE_EQ(s.w[2]->m_ReferenceExposure, 1.0);
    }
    {
        // A closed circle ends at the exposure it started with.
        PlacedRow s({1.0, 1.1, 1.1, 1.1});
        s.p->m_ConnectEnds = true;
        s.p->Render(ChoiceKeep, ChoiceKeep);
        for (ocAlignableImage* wrapper : s.w)
            EXPECT_NEAR(wrapper->m_Exposure, 1.0, 1e-12);
    }
}

TEST(PanoramaRender, LayoutSizeSeamsAndPixels)
{
    PlacedRow s({1.0, 1.0, 1.0});
    // The third wrapper lies 20 pixels above the second and the first 150 right of where it
    // would be: after the layout nothing lies at a negative position.
    s.w[2]->m_DeltaY = -20;
    s.p->Render(ChoiceKeep, ChoiceKeep);
    EXPECT_EQ(s.p->GetPosition(s.w[2]), ocPoint(140, 0));
    EXPECT_EQ(s.p->GetPosition(s.w[0]), ocPoint(0, 20));
    EXPECT_EQ(s.p->m_Width, 240);
    EXPECT_EQ(s.p->m_Height, 80);
    EXPECT_TRUE(s.p->m_Rendered);
    EXPECT_FALSE(s.p->Lazy());
    EXPECT_TRUE(s.p->m_RawValid.IsWhole(240, 80));

    // Offsets of 70 on a width of 100: each band starts at the wrapper's left edge and spans
    // the 30 shared columns.
    for (int i = 1; i < 3; ++i)
    {
        ocSeam* seam = s.p->GetSeam(s.w[i - 1], s.w[i]);
        ASSERT_TRUE(seam);
        EXPECT_EQ(seam->GetPrimaryImage(), s.w[i]);
        const int x = s.p->GetPosition(s.w[i]).x;
        EXPECT_EQ(seam->GetLeftX(30), x);
        EXPECT_EQ(seam->GetRightX(30), x + 30);
    }

    // The panorama shows the plane: pixels of the first and the last photograph's own parts.
    const unsigned short* row = s.p->ScanLine(40);
    EXPECT_EQ(row[10 * 3], aligntest::Texture(10, 20, 0));
    const unsigned short* top = s.p->ScanLine(5);
    EXPECT_EQ(top[230 * 3 + 1], aligntest::Texture(230, 5, 1));

    // Single pixels route to the owner; off the panorama comes the marked background.
    unsigned short px[3];
    s.p->GetHighQPixelAt(10.5, 40.5, px);
    EXPECT_NEAR(px[0], aligntest::Texture(10, 20, 0), 600);
    EXPECT_EQ(px[0] & 1, 0);
    s.p->GetHighQPixelAt(-0.5, 10, px);
    EXPECT_EQ(px[0], s.doc.m_Background16 | 1);
    unsigned char p8[4];
    s.p->GetHighQPixelAt(10, 300, p8);
    EXPECT_EQ(p8[3], 1);
    EXPECT_EQ(p8[0], s.doc.m_Background8);
}

TEST(PanoramaRender, BuiltSeamsAreShownAndTheUserCanDragThem)
{
    PlacedRow s({1.0, 1.0});
    s.p->Render(ChoiceKeep, ChoiceKeep);
    ocSeam* seam = s.p->GetSeam(s.w[0], s.w[1]);
    ASSERT_TRUE(seam);
    EXPECT_TRUE(seam->GetEnabled());
    dectest::WindowFixture f;
    seam->SetWindow(f.window);
    EXPECT_TRUE(seam->GetVisible());
    // Row 10 of the band spans columns 70 .. 99: its left line takes the seam cursor and a drag.
    EXPECT_EQ(f.Hover(*seam, ocPoint(70, 10)), ocWindow::crsSeam);
    f.Drag(*seam, ocPoint(70, 10), {ocPoint(80, 10)});
    EXPECT_EQ(seam->GetLeftX(10), 80);
    EXPECT_EQ(f.window->reports.size(), 1u);
    seam->SetWindow(nullptr);
}

TEST(PanoramaRender, SmallStepsGetABandFromCentreToCentre)
{
    PlacedRow s({1.0, 1.0}, 30);
    s.p->Render(ChoiceKeep, ChoiceKeep);
    ocSeam* seam = s.p->GetSeam(s.w[0], s.w[1]);
    ASSERT_TRUE(seam);
    EXPECT_EQ(seam->GetLeftX(30), 50);
    EXPECT_EQ(seam->GetRightX(30), 80);
}

TEST(PanoramaRender, APairOnEitherSideOfItsReferenceKeepsOneSeamAndIsLinkedToIt)
{
    for (int dx : {70, -70})
    {
        SCOPED_TRACE(dx);
        PlacedRow s({1.0, 1.0});
        s.p->SetDelta(s.w[0], s.w[1], dx, 0, false);
        auto seams = [&s] {
            int n = 0;
            for (ocDecoration* d : *s.p->GetDecorations())
                n += dynamic_cast<ocSeam*>(d) != nullptr;
            return n;
        };
        s.p->Render(ChoiceKeep, ChoiceKeep);
        EXPECT_EQ(seams(), 1);
        s.p->Render(ChoiceKeep, ChoiceKeep);
        EXPECT_EQ(seams(), 1);
        s.p->MakeSeamsValid();
        ASSERT_NE(s.w[1]->m_LeftSeam, nullptr);
        EXPECT_EQ(s.w[0]->m_RightSeam, s.w[1]->m_LeftSeam);
        EXPECT_EQ(s.p->GetSeam(s.w[0], s.w[1]), s.w[1]->m_LeftSeam);
    }
}

TEST(PanoramaRender, RefusalsOfSinglePairRenders)
{
    PlacedRow s({1.0, 1.0, 1.0});
    EXPECT_EQ(s.p->Render(s.w[1]), wxString("Must render before re-rendering"));
    EXPECT_EQ(s.p->RenderBlend(s.w[0], s.w[1]), wxString("Must render before re-rendering"));
    EXPECT_EQ(s.p->Restitch(s.w[0], s.w[1]), wxString("Must render before restitching"));
    s.p->Render(ChoiceKeep, ChoiceKeep);
    EXPECT_EQ(s.p->RenderBlend(s.w[0], s.w[2]), wxString("Images are not adjacent!"));
    EXPECT_EQ(s.p->Restitch(s.w[2], s.w[0]), wxString("Images are not adjacent!"));
    s.w[2]->m_AlignableWidth = 120;
    EXPECT_EQ(s.p->RenderBlend(s.w[1], s.w[2]),
              wxString("For photo stitching, the images must all be the same size."));
    s.w[2]->m_AlignableWidth = 0;
    EXPECT_EQ(s.p->RenderBlend(s.w[2], s.w[1]), wxString());
    EXPECT_EQ(s.p->Render(s.w[1]), wxString());
}

TEST(PanoramaRender, ChangedSeamsRenderOnlyWhatTheyTouch)
{
    struct Case
    {
        const char* what;
        bool left, middle, right;
        // Per wrapper: needs blend, needs render.
        bool blend[4], render[4];
    } cases[] = {
        {"middle", false, true, false, {false, false, true, false}, {false, false, false, false}},
        {"right", false, false, true, {false, false, true, true}, {false, false, true, false}},
        {"left", true, false, false, {false, true, true, false}, {false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlacedRow s({1.0, 1.0, 1.0, 1.0});
        s.p->Render(ChoiceKeep, ChoiceKeep);
        ocSeam* seam = s.p->GetSeam(s.w[1], s.w[2]);
        seam->SetChangedLeft(c.left);
        seam->SetChangedMiddle(c.middle);
        seam->SetChangedRight(c.right);
        s.p->RenderChangedSeams();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(s.w[i]->m_NeedsBlend, c.blend[i]) << i;
            EXPECT_EQ(s.w[i]->m_NeedsRender, c.render[i]) << i;
        }
        EXPECT_FALSE(seam->GetChangedLeft() || seam->GetChangedMiddle() || seam->GetChangedRight());
        EXPECT_FALSE(s.p->Lazy());
    }
}

namespace
{
// A rendered-looking panorama of the given samples: an 8-bit raster or 16-bit buffer filled by
// value(x, y), the mark set where covered(x, y) is false.
void Fill(ocPanoramaImage* p, int w, int h, const std::function<int(int, int)>& value,
          const std::function<bool(int, int)>& covered)
{
    p->SetWidthAndHeight(w, h);
    p->ReallocRaw();
    p->m_Rendered = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (p->Has45BitImage())
            {
                unsigned short* s = p->ScanLine(y) + 3 * x;
                s[0] = s[1] = s[2] = static_cast<unsigned short>(value(x, y) * 257 & ~1);
                s[0] |= covered(x, y) ? 0 : 1;
            }
            else
            {
                unsigned char* r = p->RasterLine(y) + 4 * x;
                r[0] = r[1] = r[2] = static_cast<unsigned char>(value(x, y));
                r[3] = covered(x, y) ? 0 : 1;
            }
        }
    p->m_RawValid = ValidRect{0, w, 0, h, 1, 1};
    p->m_RasterValid = ValidRect{0, w, 0, h, 1, 1};
}
} // namespace

TEST(PanoramaRender, ExposureCorrectionMapsTheMedianToTheBrightness)
{
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide);
        Scene s(wide);
        s.doc.m_AutoCorrection = true;
        s.doc.m_Brightness = 0.5;
        ocPanoramaImage p;
        p.SetDocument(&s.doc);
        p.SetColor(&s.doc.m_ColorCorrection);
        // Most values crowd the dark end: the median lies low in the range.
        Fill(&p, 200, 50, [](int x, int) { return x < 150 ? 30 + x / 3 : 80 + (x - 150) * 3; },
             [](int x, int) { return x >= 2; });
        p.ComputeExposureCorrection();
        const int lo = static_cast<int>(std::lround(p.GetExposureMin() * 255));
        const int hi = static_cast<int>(std::lround(p.GetExposureMax() * 255));
        EXPECT_GE(lo, 30);
        EXPECT_LE(lo, 33);
        EXPECT_GE(hi, 220);
        EXPECT_LE(hi, 227);
        EXPECT_LT(p.GetExposureExp(), 1.0);
        EXPECT_EQ(p.m_ExposureTable[lo - 1], 0);
        EXPECT_EQ(p.m_ExposureTable[lo], 0);
        EXPECT_EQ(p.m_ExposureTable[hi], 255);
        EXPECT_EQ(p.m_ExposureTable[255], 255);
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(p.m_ExposureTable[i], p.m_ExposureTable[i - 1]);
        // The median (column 100 of 200: 30 + 100 / 3) comes out at half the range.
        EXPECT_NEAR(p.m_ExposureTable[63], 128, 6);
        if (wide)
        {
            // 16-bit panoramas are corrected through the document's colour correction.
            EXPECT_DOUBLE_EQ(s.doc.m_ColorCorrection.m_BlackLevel, p.GetExposureMin());
            EXPECT_DOUBLE_EQ(s.doc.m_ColorCorrection.m_WhiteLevel, p.GetExposureMax() - 1.0);
            EXPECT_NEAR(s.doc.m_ColorCorrection.m_MidrangeLevel, -std::log2(p.GetExposureExp()), 1e-12);
            continue;
        }
        p.CorrectExposure();
        EXPECT_EQ(p.RasterLine(0)[4 * 100], p.m_ExposureTable[30 + 100 / 3]);
        // Pixels no image covers keep their bytes.
        EXPECT_EQ(p.RasterLine(0)[0], 30);
        EXPECT_EQ(p.RasterLine(3)[4 * 1], 30);
    }
}

TEST(PanoramaRender, ExposureCorrectionOfAnEmptyRangeStretchesWithoutGamma)
{
    Scene s(false);
    s.doc.m_AutoCorrection = true;
    ocPanoramaImage p;
    p.SetDocument(&s.doc);
    Fill(&p, 10, 10, [](int x, int) { return x < 5 ? 0 : 255; }, [](int, int) { return true; });
    p.ComputeExposureCorrection();
    EXPECT_EQ(p.GetExposureExp(), 1.0);
    EXPECT_EQ(p.m_ExposureTable[0], 0);
    EXPECT_EQ(p.m_ExposureTable[255], 255);

    // Without automatic correction nothing is computed.
    s.doc.m_AutoCorrection = false;
    p.m_ExposureMin = 0.25;
    p.ComputeExposureCorrection();
    EXPECT_EQ(p.GetExposureMin(), 0.25);
}

TEST(PanoramaRender, LayersHoldEachWrapperWhereItLies)
{
    PlacedRow s({1.0, 1.0, 1.0}, 70, false);
    s.p->Render(ChoiceKeep, ChoiceKeep);
    EXPECT_TRUE(s.p->CanMakeLayers());
    ASSERT_EQ(s.p->MakeLayers(8), s.p);
    for (ocAlignableImage* w : s.w)
    {
        const ocImageLayer& layer = w->m_Layer;
        ASSERT_FALSE(layer.m_FileName.empty());
        EXPECT_TRUE(wxFileExists(layer.m_FileName));
        // Each layer covers its own photograph's columns.
        const ocPoint at = s.p->GetPosition(w);
        EXPECT_LE(layer.m_Rect.left, at.x + 1);
        EXPECT_GE(layer.m_Rect.right, at.x + w->m_Width - 1);
        wxRemoveFile(layer.m_FileName);
    }
}

TEST(PanoramaRender, FullCircleHatchesOnlyItsRepeatedEnds)
{
    auto draw = [](bool connect) {
        PlacedRow s({1.0, 1.0, 1.0}, 70, false);
        s.p->Render(ChoiceKeep, ChoiceKeep);
        s.p->m_ConnectEnds = connect;
        wxBitmap bitmap(s.p->m_Width, s.p->m_Height, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        const wxRegion region(0, 0, s.p->m_Width, s.p->m_Height);
        s.p->DrawAtWithScale(&dc, region, nullptr, 0, 0, 1.0, 0);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    const wxImage plain = draw(false), hatched = draw(true);
    ASSERT_EQ(plain.GetWidth(), 240);
    int inStrips = 0, elsewhere = 0;
    for (int y = 0; y < plain.GetHeight(); ++y)
        for (int x = 0; x < plain.GetWidth(); ++x)
        {
            const bool same = plain.GetRed(x, y) == hatched.GetRed(x, y) &&
                              plain.GetGreen(x, y) == hatched.GetGreen(x, y) &&
                              plain.GetBlue(x, y) == hatched.GetBlue(x, y);
            // The half photographs at both ends: 50 columns each.
            if (!same)
                ++(x < 51 || x >= 189 ? inStrips : elsewhere);
        }
    EXPECT_GT(inStrips, 100);
    EXPECT_EQ(elsewhere, 0);
}
