// Layer pixels of the layered export: how an image's layer buffer grows around the pixels it
// receives, what a layer pixel holds in each depth, and how a fine-tuned pair's morph moves the
// samples of the two layers across their transition.
#include "align_support.h"

#include "align/Voronoi.h"
#include "decorations/ocSeam.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace aligntest;

namespace
{
const int kBlock = 256;

// Two plane views side by side: the reference A, 300 x 100, at the panorama's origin and B,
// 200 x 100, at column 120; their seam's band covers panorama columns 160 .. 169, so B's
// transition spans columns 150 .. 219 (from A's middle to B's middle).
struct Arrangement
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right;
    std::unique_ptr<ocAlignableFullFilterImage> a, b;
    ocSeam seam;

    explicit Arrangement(bool wide)
    {
        MakeDocument(doc, wide);
        left = std::make_unique<FunctionImage>(&doc, 300, 100, PlaneView(0, 0));
        right = std::make_unique<FunctionImage>(&doc, 200, 100, PlaneView(120, 0));
        a = Wrap<ocAlignableFullFilterImage>(doc, left.get());
        b = Wrap<ocAlignableFullFilterImage>(doc, right.get(), a.get());
        b->m_DeltaX = 120;
        seam.SetSize(1, 100);
        for (int row = 0; row < 100; ++row)
        {
            seam.SetLeftX(160, row);
            seam.SetRightX(170, row);
        }
        a->m_RightSeam = b->m_LeftSeam = &seam;
        a->m_Next = b.get();
    }

    // Gives B a mesh over the whole arrangement whose displacement is (-3, 2) everywhere.
    void FineTune()
    {
        Voronoi_Site sites[5] = {{-500, -500, 0, 0, 3, -2},
                                 {800, -500, 1, 0, 3, -2},
                                 {-500, 600, 2, 0, 3, -2},
                                 {800, 600, 3, 0, 3, -2},
                                 {150, 50, 4, 0, 3, -2}};
        b->mesh = new CVoronoi(sites, 5, -1);
        b->mesh->SortTrianglesByY();
    }
};

// The image's 16-bit sample at a point of its own pixels.
std::array<int, 3> Sample16(ocImage* image, double x, double y)
{
    unsigned short s[3];
    image->GetHighQPixelAt(x, y, s);
    return {s[0], s[1], s[2]};
}

std::array<int, 3> Layer16(ocImage* image, int col, int row)
{
    const ocImageLayer& l = image->m_Layer;
    const unsigned short* p = l.m_Pixels16 + (static_cast<size_t>(row - l.m_Rect.top) * l.m_Step + col - l.m_Rect.left) * 4;
    return {p[0], p[1], p[2]};
}

int Alpha16(ocImage* image, int col, int row)
{
    const ocImageLayer& l = image->m_Layer;
    return l.m_Pixels16[(static_cast<size_t>(row - l.m_Rect.top) * l.m_Step + col - l.m_Rect.left) * 4 + 3];
}

const unsigned char* Layer8(ocImage* image, int col, int row)
{
    const ocImageLayer& l = image->m_Layer;
    return l.m_Pixels8 + (static_cast<size_t>(row - l.m_Rect.top) * l.m_Step + col - l.m_Rect.left) * 4;
}

bool Store(ocAlignableImage* image, int x, int col, int row, double weight, int flags)
{
    return image->GetLayerPixelFor(col + 0.5, row + 0.5, x, 0, col, row, weight, flags);
}
} // namespace

TEST(LayerPixels, BufferGrowsInBlocksAroundThePixelsStored)
{
    Arrangement s(true);
    ocAlignableImage* a = s.a.get();
    ASSERT_TRUE(Store(a, 0, 100, 20, 1.0, 16));
    const ocImageLayer& l = a->m_Layer;
    ASSERT_NE(l.m_Pixels16, nullptr);
    EXPECT_EQ(l.m_Pixels8, nullptr);
    EXPECT_EQ(l.m_Rect, ocRect(100, 101, 20, 21));
    EXPECT_EQ(l.m_Step, kBlock);
    EXPECT_TRUE(l.m_Touched);
    EXPECT_EQ(Layer16(a, 100, 20), Sample16(a, 100.5, 20.5));
    EXPECT_EQ(Alpha16(a, 100, 20), 65535);
    // Every other pixel of the block is background with alpha 0.
    const int bg = s.doc.m_Background16;
    EXPECT_EQ(Layer16(a, 100 + kBlock - 1, 20 + kBlock - 1), (std::array<int, 3>{bg, bg, bg}));
    EXPECT_EQ(Alpha16(a, 101, 20), 0);

    // Inside the block only the largest column and row move.
    ASSERT_TRUE(Store(a, 0, 250, 90, 1.0, 16));
    EXPECT_EQ(l.m_Rect, ocRect(100, 251, 20, 91));
    EXPECT_EQ(l.m_Step, kBlock);

    // One column past the block doubles the width and keeps what was stored in place.
    ASSERT_TRUE(Store(a, kBlock, 100 + kBlock, 20, 1.0, 16));
    EXPECT_EQ(l.m_Rect, ocRect(100, 101 + kBlock, 20, 91));
    EXPECT_EQ(l.m_Step, 2 * kBlock);
    EXPECT_EQ(Layer16(a, 100, 20), Sample16(a, 100.5, 20.5));
    EXPECT_EQ(Layer16(a, 250, 90), Sample16(a, 250.5, 90.5));
    EXPECT_EQ(Layer16(a, 100 + kBlock, 20), Sample16(a, 100.5, 20.5));
    EXPECT_EQ(Alpha16(a, 99 + kBlock, 20), 0);

    // A column left of the origin moves it there; the width covers up to the largest column.
    ASSERT_TRUE(Store(a, -40, 50, 30, 1.0, 16));
    EXPECT_EQ(l.m_Rect, ocRect(50, 101 + kBlock, 20, 91));
    EXPECT_EQ(l.m_Step, 2 * kBlock);
    EXPECT_EQ(Layer16(a, 50, 30), Sample16(a, 90.5, 30.5));
    EXPECT_EQ(Layer16(a, 250, 90), Sample16(a, 250.5, 90.5));
    EXPECT_EQ(Alpha16(a, 51, 30), 0);

    // A row above the origin grows the height the same way.
    ASSERT_TRUE(Store(a, -40, 60, 2, 1.0, 16));
    EXPECT_EQ(l.m_Rect, ocRect(50, 101 + kBlock, 2, 91));
    EXPECT_EQ(Layer16(a, 100, 20), Sample16(a, 100.5, 20.5));
    EXPECT_EQ(Layer16(a, 60, 2), Sample16(a, 100.5, 2.5));
}

TEST(LayerPixels, DepthsAndWeights)
{
    for (bool wide : {true, false})
    {
        Arrangement s(wide);
        ocAlignableImage* a = s.a.get();
        ocAlignableImage* b = s.b.get();
        unsigned short deep[3];
        unsigned char narrow[4];
        a->GetHighQPixelAt(40.5, 10.5, deep);
        a->GetHighQPixelAt(40.5, 10.5, narrow);

        // The 8-bit layer: high bytes of 16-bit samples, the raster's bytes otherwise.
        ASSERT_TRUE(Store(a, 0, 40, 10, 0.5, 8 | 16));
        const unsigned char* p = Layer8(a, 40, 10);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[k], wide ? deep[k] >> 8 : narrow[k]) << wide;
        EXPECT_EQ(p[3], 128);
        EXPECT_EQ(a->m_Layer.m_Pixels16, nullptr);

        // The 16-bit layer: samples as they are, or bytes shifted up by 8.
        ASSERT_TRUE(Store(b, 0, 40, 10, 0.5, 16));
        const std::array<int, 3> expected = wide ? Sample16(b, 40.5, 10.5) : [&] {
            unsigned char n[4];
            b->GetHighQPixelAt(40.5, 10.5, n);
            return std::array<int, 3>{n[0] << 8, n[1] << 8, n[2] << 8};
        }();
        EXPECT_EQ(Layer16(b, 40, 10), expected);
        EXPECT_EQ(Alpha16(b, 40, 10), 32768);

        // A weight of 0 stores four zeros.
        ASSERT_TRUE(Store(b, 0, 41, 10, 0.0, 16));
        EXPECT_EQ(Layer16(b, 41, 10), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(Alpha16(b, 41, 10), 0);

        // Without a layer flag the pixel is reported but nothing is stored.
        ocAlignableImage* fresh = Wrap<ocAlignableFullFilterImage>(s.doc, s.left.get()).release();
        EXPECT_TRUE(Store(fresh, 0, 5, 5, 1.0, 0));
        EXPECT_EQ(fresh->m_Layer.m_Pixels8, nullptr);
        EXPECT_EQ(fresh->m_Layer.m_Pixels16, nullptr);
        EXPECT_TRUE(fresh->m_Layer.m_Touched);
        delete fresh;
    }
}

TEST(LayerPixels, PointWithoutPictureStoresNothing)
{
    Arrangement s(true);
    ocAlignableImage* b = s.b.get();
    // Far left of B, where it has no picture.
    EXPECT_FALSE(b->GetLayerPixelFor(20.5, 10.5, 120, 0, 20, 10, 1.0, 16));
    EXPECT_EQ(b->m_Layer.m_Pixels16, nullptr);
    EXPECT_FALSE(b->m_Layer.m_Touched);
}

TEST(LayerPixels, FineTunedPairMorphsBothLayersAcrossTheTransition)
{
    Arrangement s(true);
    s.FineTune();
    ocAlignableImage* a = s.a.get();
    ocAlignableImage* b = s.b.get();
    const double vx = -3, vy = 2;
    struct Case
    {
        ocAlignableImage* image;
        int x;     // the image's panorama column
        int col;   // the panorama pixel
        double s;  // the share of the displacement the sample moves by
    } cases[] = {
        {b, 120, 130, -1.0},                      // left of the transition: against it in full
        {b, 120, 160, -(1 - (160.5 - 150) / 70)}, // inside: by B's own share
        {b, 120, 250, 0.0},                       // right of it, no next image: unmoved
        {a, 0, 100, 0.0},                         // left of it: A's own part
        {a, 0, 160, (160.5 - 150) / 70},          // inside: with it, by the reference's share
        {a, 0, 250, 1.0},                         // right of it: in full
    };
    for (const Case& c : cases)
    {
        const int row = 40;
        ASSERT_TRUE(Store(c.image, c.x, c.col, row, 1.0, 16)) << c.col;
        const double sx = c.col + 0.5 + c.s * vx - c.x, sy = row + 0.5 + c.s * vy;
        EXPECT_EQ(Layer16(c.image, c.col, row), Sample16(c.image, sx, sy)) << c.col << " share " << c.s;
    }
    // The share moved the sample: without the mesh B's pixel at 130 is its plain sample.
    EXPECT_NE(Layer16(b, 130, 40), Sample16(b, 10.5, 40.5));
    delete s.b->mesh;
    s.b->mesh = nullptr;
    ASSERT_TRUE(Store(b, 120, 131, 40, 1.0, 16));
    EXPECT_EQ(Layer16(b, 131, 40), Sample16(b, 11.5, 40.5));
}

TEST(LayerPixels, MeshSearchStartsAtTheLastTriangleFound)
{
    Arrangement s(true);
    s.FineTune();
    ocAlignableFullFilterImage* b = s.b.get();
    const Vector2 v = b->MeshDisplacement(150, 40);
    EXPECT_NEAR(v.x, -3, 1e-9);
    EXPECT_NEAR(v.y, 2, 1e-9);
    const int found = b->lastTriangle;
    EXPECT_TRUE(b->mesh->triangles[found].Contains(150, 40));
    b->MeshDisplacement(151, 41);
    EXPECT_EQ(b->lastTriangle, found);
    // Outside the mesh: no displacement, and the search ends on the triangle before its start.
    const Vector2 none = b->MeshDisplacement(5000, 5000);
    EXPECT_EQ(none, Vector2());
    EXPECT_EQ(b->lastTriangle, (found + b->mesh->ntriangles - 1) % b->mesh->ntriangles);
}

TEST(LayerPixels, TransitionSpanHoldsTheSeamBand)
{
    Arrangement s(true);
    ocAlignableFullFilterImage* b = s.b.get();
    ocAlignableFullFilterImage::BlendSpan span = b->Span(10, 120, 0, nullptr, &s.seam, nullptr);
    EXPECT_EQ(span.a, 40);
    EXPECT_EQ(span.b, 50);
    EXPECT_EQ(span.lo, 30); // A's middle
    EXPECT_EQ(span.hi, 100); // B's middle
    // A band beyond both middles widens the span to hold it.
    for (int row = 0; row < 100; ++row)
    {
        s.seam.SetLeftX(140, row);
        s.seam.SetRightX(240, row);
    }
    span = b->Span(10, 120, 0, nullptr, &s.seam, nullptr);
    EXPECT_EQ(span.lo, 20);
    EXPECT_EQ(span.hi, 120);
    // Neighbouring seams cut the span, but never into the band.
    ocSeam before, right;
    before.SetSize(1, 100);
    right.SetSize(1, 100);
    for (int row = 0; row < 100; ++row)
    {
        s.seam.SetLeftX(160, row);
        s.seam.SetRightX(170, row);
        before.SetLeftX(100, row);
        before.SetRightX(155, row);
        right.SetLeftX(200, row);
        right.SetRightX(210, row);
    }
    span = b->Span(10, 120, 0, &before, &s.seam, &right);
    EXPECT_EQ(span.lo, 35);
    EXPECT_EQ(span.hi, 80);
    for (int row = 0; row < 100; ++row)
    {
        before.SetRightX(175, row);
        right.SetLeftX(125, row);
    }
    span = b->Span(10, 120, 0, &before, &s.seam, &right);
    EXPECT_EQ(span.lo, 40);
    EXPECT_EQ(span.hi, 50);
}
