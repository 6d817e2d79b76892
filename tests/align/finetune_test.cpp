// Fine tuning a pair whose second image is displaced from its integer offset by a known field:
// both tilings recover the displacement region by region, the rectangles land on the reference and
// in the window, an interruption puts the earlier rectangles back, the mesh is built from them, and
// a rectangle's vector follows the pair when its offset changes.
#include "align_support.h"
#include "seam_support.h"
#include "window_support.h"

#include "align/Voronoi.h"
#include "align/ocAlignRect.h"
#include "support/octest.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace aligntest;

namespace
{
// A of 400 x 300 shows the plane at the origin; B, placed at offset (120, 0), shows it a further
// shift(x, y) on: B's pixel (u, v) holds the scene at (u + 120, v) + shift(u, v).
typedef std::function<Vector2(double u, double v)> Shift;

struct DisplacedPair
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right;
    std::unique_ptr<ocAlignableFullFilterImage> a, b;

    DisplacedPair(Shift shift, int tileType, int tileParam, int tileMethod, int dx = 120, int dy = 0,
                  bool wide = true)
    {
        MakeDocument(doc, wide);
        doc.m_TileType = tileType;
        doc.m_TileParam = tileParam;
        doc.m_TileMethod = tileMethod;
        left = std::make_unique<FunctionImage>(&doc, 400, 300, PlaneView(0, 0));
        right = std::make_unique<FunctionImage>(&doc, 400, 300, [=](int u, int v, int k) {
            const Vector2 s = shift(u, v);
            return Texture(u + dx + s.x, v + dy + s.y, k) & ~1;
        });
        a = Wrap<ocAlignableFullFilterImage>(doc, left.get());
        b = Wrap<ocAlignableFullFilterImage>(doc, right.get(), a.get());
        b->m_DeltaX = dx;
        b->m_DeltaY = dy;
    }

    static std::vector<ocAlignRect*> Rects(ListOfDecorations& list)
    {
        std::vector<ocAlignRect*> rects;
        for (ocDecoration* d : list)
            if (auto* r = dynamic_cast<ocAlignRect*>(d))
                rects.push_back(r);
        return rects;
    }
    std::vector<ocAlignRect*> Rects() { return Rects(a->m_Decorations); }
};

Vector2 RowDependent(double, double v)
{
    return Vector2(4.0 * v / 300, 0);
}

struct Method
{
    const char* name;
    int tileMethod;
};
const Method kMethods[] = {{"arrayed", 0}, {"subdivision", 1}};
} // namespace

TEST(FineTuning, RecoversAKnownDisplacementField)
{
    for (const Method& m : kMethods)
    {
        SCOPED_TRACE(m.name);
        DisplacedPair p(RowDependent, 1, 40, m.tileMethod);
        p.b->FineTune(nullptr);
        const std::vector<ocAlignRect*> rects = p.Rects();
        ASSERT_GE(rects.size(), 9u);
        EXPECT_TRUE(p.b->IsFinetuned());
        for (ocAlignRect* r : rects)
        {
            const ocRect bounds = r->GetRect();
            const double cy = (bounds.top + bounds.bottom) / 2.0;
            // Inside the overlap, on the reference, with the negated shift of its region.
            EXPECT_GE(bounds.left, 120);
            EXPECT_LE(bounds.right, 400);
            EXPECT_NEAR(r->m_Vector.x, -4.0 * cy / 300, 1.0) << "row " << cy;
            EXPECT_NEAR(r->m_Vector.y, 0, 1.0) << "row " << cy;
        }
        // The exposure factors the searches touched are as they were.
        EXPECT_EQ(p.b->m_ReferenceExposure, 1.0);
        EXPECT_EQ(p.b->m_Exposure, 1.0);
        EXPECT_EQ(p.b->m_ExposureRatio, -1.0);

        // The mesh carries the field: near a rectangle's centre the displacement is its shift.
        p.b->FineTuneFromDecorations();
        ASSERT_NE(p.b->mesh, nullptr);
        EXPECT_EQ(p.b->mesh->npolygons, static_cast<int>(rects.size()) + 36);
        const ocRect r = rects.front()->GetRect();
        const Vector2 d = p.b->MeshDisplacement((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
        EXPECT_NEAR(d.x, -rects.front()->m_Vector.x, 1e-6);
        EXPECT_NEAR(d.y, -rects.front()->m_Vector.y, 1e-6);
        // Far outside the overlap the ring holds it at 0.
        EXPECT_NEAR(p.b->MeshDisplacement(-900, 150).x, 0, 1e-9);
    }
}

TEST(FineTuning, ArrayedTilesAndTheirLimits)
{
    struct Case
    {
        int tileType, tileParam;
        int dy;
        Vector2 shift;
        size_t rects;
    };
    // Tile count 4 on 400 x 300: t = 75, an overlap of 280 x 300 in 4 x 4 tiles of 70 x 75; B 30
    // rows above A: 280 x 270 in 4 x 4 tiles of 70 x 67. Tile size 64: 4 x 5 tiles of 70 x 60. A
    // shift of W / 4 across and 3H / 8 down is accepted, 3W / 8 + 1 across is not.
    const Case cases[] = {{0, 4, 0, {0, 0}, 16},    {1, 64, 0, {2, -1}, 20},  {0, 4, -30, {1, 1}, 16},
                          {1, 64, 0, {17, 22}, 20}, {1, 64, 0, {27, 0}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.tileType << " param " << c.tileParam << " dy " << c.dy
                                        << " shift " << c.shift.x << "," << c.shift.y);
        const Vector2 shift = c.shift;
        DisplacedPair p([shift](double, double) { return shift; }, c.tileType, c.tileParam, 0, 120, c.dy);
        p.b->FineTune(nullptr);
        const std::vector<ocAlignRect*> rects = p.Rects();
        EXPECT_EQ(rects.size(), c.rects);
        for (ocAlignRect* r : rects)
        {
            EXPECT_EQ(r->m_Vector.x, -static_cast<int>(shift.x));
            EXPECT_EQ(r->m_Vector.y, -static_cast<int>(shift.y));
            // Rectangles lie in the reference's rows that the overlap covers.
            EXPECT_GE(r->GetRect().top, std::max(c.dy, 0));
            EXPECT_LE(r->GetRect().bottom, 300 + std::min(c.dy, 0));
        }
    }
}

TEST(FineTuning, RectanglesAppearInTheWindow)
{
    for (const Method& m : kMethods)
    {
        SCOPED_TRACE(m.name);
        PaneFixture panes;
        ListWindow* window = panes.owner;
        window->scroll = ocPoint(7, 9);
        DisplacedPair p(RowDependent, 1, 40, m.tileMethod);
        p.b->FineTune(window);
        const std::vector<ocAlignRect*> onImage = p.Rects(), shown = p.Rects(window->decorations);
        ASSERT_FALSE(onImage.empty());
        // One copy each, no placeholder left, and the window scrolled back where it was.
        ASSERT_EQ(shown.size(), onImage.size());
        EXPECT_EQ(window->decorations.GetCount(), onImage.size());
        for (ocAlignRect* r : shown)
            EXPECT_EQ(std::count(onImage.begin(), onImage.end(), r), 0);
        EXPECT_TRUE(window->changed);
        EXPECT_GT(window->updates, 0);
        if (m.tileMethod != 0)
        {
            EXPECT_EQ(window->scroll, ocPoint(7, 9));
        }

        // Discarding counts what the reference held and clears both.
        EXPECT_EQ(p.b->DiscardFineTuning(window), static_cast<int>(onImage.size()));
        EXPECT_TRUE(p.Rects().empty());
        EXPECT_TRUE(p.Rects(window->decorations).empty());
        EXPECT_FALSE(p.b->IsFinetuned());
        p.b->FineTuneFromDecorations();
        EXPECT_EQ(p.b->mesh, nullptr);
    }
}

namespace
{
struct Found
{
    ocRect rect;
    ocPoint vector;
    bool operator==(const Found& o) const
    {
        return rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom && vector == o.vector;
    }
};

std::vector<Found> FineTuned(int tileMethod, bool wide, int threads, ListWindow* window)
{
    octest::PoolThreads use(threads);
    DisplacedPair p([](double u, double v) { return Vector2(3.0 * u / 400, 2.0 * v / 300 - 1); }, 1, 40, tileMethod,
                    120, 0, wide);
    p.b->FineTune(window);
    std::vector<Found> found;
    for (ocAlignRect* r : p.Rects())
        found.push_back({r->GetRect(), r->m_Vector});
    return found;
}
} // namespace

// Without a window the regions are measured side by side, each thread reading its own from the
// images; with one, one after the other so the user can follow them. Every way finds the same
// rectangles with the same vectors, in one order, from 16-bit buffers and from 8-bit rasters.
TEST(FineTuning, TheSameRectanglesOnOneThreadOrManyWithOrWithoutAWindow)
{
    for (const Method& m : kMethods)
        for (bool wide : {true, false})
        {
            SCOPED_TRACE(std::string(m.name) + (wide ? ", 16-bit" : ", 8-bit"));
            const std::vector<Found> alone = FineTuned(m.tileMethod, wide, 1, nullptr);
            ASSERT_GE(alone.size(), 9u);
            EXPECT_EQ(FineTuned(m.tileMethod, wide, 8, nullptr), alone);
            PaneFixture panes;
            EXPECT_EQ(FineTuned(m.tileMethod, wide, 8, panes.owner), alone);
        }
}

namespace
{
// A window that interrupts the enclosing operation on its n-th repaint.
class InterruptingWindow : public ListWindow
{
public:
    using ListWindow::ListWindow;
    void UpdateWindow() override
    {
        if (++updates == interruptAt)
            app->CancelProgress();
    }
    int interruptAt = -1;
};
} // namespace

TEST(FineTuning, InterruptionPutsTheEarlierRectanglesBack)
{
    for (const Method& m : kMethods)
    {
        SCOPED_TRACE(m.name);
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "interrupt");
        InterruptingWindow* window = new InterruptingWindow(frame);
        DisplacedPair p(RowDependent, 1, 40, m.tileMethod);
        ocAlignRect* first = new ocAlignRect(130, 10, 170, 50);
        ocAlignRect* second = new ocAlignRect(200, 100, 240, 140);
        p.a->AddTailDecoration(first);
        p.a->AddTailDecoration(second);
        p.a->Decorate(window, CLASSINFO(ocAlignRect));
        window->interruptAt = 3;
        p.b->FineTune(window);
        const bool interrupted = app->Progress() != 0;
        app->ResetProgress();
        ASSERT_TRUE(interrupted);
        // The reference holds the two rectangles it had, in their order; the window copies of them.
        EXPECT_EQ(p.Rects(), (std::vector<ocAlignRect*>{first, second}));
        const std::vector<ocAlignRect*> shown = p.Rects(window->decorations);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(window->decorations.GetCount(), 2u);
        EXPECT_EQ(shown[0]->GetRect(), first->GetRect());
        EXPECT_EQ(shown[1]->GetRect(), second->GetRect());
        EXPECT_NE(shown[0], first);
        delete frame;
    }
}

TEST(FineTuning, NothingToMeasure)
{
    // An overlap of one column makes no rectangles, and the old ones are gone all the same.
    for (const Method& m : kMethods)
    {
        DisplacedPair p([](double, double) { return Vector2(); }, 1, 40, m.tileMethod, 399);
        p.a->AddTailDecoration(new ocAlignRect(390, 10, 399, 50));
        p.b->FineTune(nullptr);
        EXPECT_TRUE(p.Rects().empty()) << m.name;
        EXPECT_FALSE(p.b->IsFinetuned());
    }
    // A second image without reference has nothing to fine-tune.
    DisplacedPair p([](double, double) { return Vector2(); }, 1, 40, 1);
    p.a->FineTune(nullptr);
    EXPECT_FALSE(p.a->IsFinetuned());
    EXPECT_EQ(p.a->DiscardFineTuning(nullptr), 0);
}

TEST(FineTuning, HalvesFindTheShiftToo)
{
    DisplacedPair p([](double, double) { return Vector2(3, -2); }, 1, 40, 1);
    p.b->FineTune2(nullptr);
    const std::vector<ocAlignRect*> rects = p.Rects();
    ASSERT_GE(rects.size(), 4u);
    for (ocAlignRect* r : rects)
        EXPECT_EQ(r->m_Vector, ocPoint(-3, 2));
}

TEST(FineTuning, VectorFollowsThePair)
{
    DisplacedPair p([](double, double) { return Vector2(); }, 1, 40, 1);
    ocAlignRect rect(200, 100, 240, 140);
    p.b->SetVector(&rect, ocPoint(6, -4));
    EXPECT_EQ(rect.m_Vector, ocPoint(6, -4));

    // Unchanged lens and offset: the rectangle stays, up to making its size fit its centre.
    ocAlignRect same(rect);
    ASSERT_TRUE(p.b->UpdateVector(&same));
    EXPECT_EQ(same.GetRect(), rect.GetRect());
    EXPECT_EQ(same.m_Vector, ocPoint(6, -4));

    // B moved 2 columns right and 1 row down: the two ends follow their images, so the centre
    // moves by half of that and the vector by all of it.
    p.b->m_DeltaX += 2;
    p.b->m_DeltaY += 1;
    ocAlignRect moved(rect);
    ASSERT_TRUE(p.b->UpdateVector(&moved));
    EXPECT_EQ(moved.m_Vector, ocPoint(8, -3));
    const ocRect r = moved.GetRect();
    EXPECT_EQ((r.left + r.right) / 2.0, 221.0);
    EXPECT_EQ((r.top + r.bottom) / 2.0, 120.5);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 41);

    // Pushed wholly off the overlap it would vanish: false, and nothing changes.
    p.b->m_DeltaX = 600;
    ocAlignRect gone(rect);
    EXPECT_FALSE(p.b->UpdateVector(&gone));
    EXPECT_EQ(gone.GetRect(), rect.GetRect());
    EXPECT_EQ(gone.m_Vector, ocPoint(6, -4));

    // Other decorations are not touched, and say so.
    ocRectDecoration plain;
    EXPECT_TRUE(p.b->UpdateVector(&plain));
}

namespace
{
std::unique_ptr<ocImage> OpenHill(ocPanoramaDoc* doc, const char* name)
{
    auto image = std::make_unique<ocImage>();
    image->m_Document = doc;
    image->m_Type = wxS("imported");
    EXPECT_TRUE(image->OpenFile(wxString::FromUTF8(octest::DataPath(std::string("hill/") + name)), false));
    return image;
}

// The mean difference of the green samples of a rectangle of the reference and the pixels of the
// image that lie on them at the pair's offset moved by `shift`; pixels without picture are left out.
double Mismatch(ocAlignableImage* reference, ocAlignableImage* image, ocRect r, ocPoint shift)
{
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const int u = x - image->m_DeltaX - shift.x, v = y - image->m_DeltaY - shift.y;
            if (u < 0 || v < 0 || u >= image->m_Width || v >= image->m_Height)
                continue;
            const int q = Sample(reference, x, y, 1), o = Sample(image, u, v, 1);
            if ((Sample(reference, x, y, 0) | Sample(image, u, v, 0)) & 1)
                continue;
            sum += std::abs(q - o);
            ++n;
        }
    return n ? sum / n : 0;
}
} // namespace

TEST(FineTuning, HillPhotosAfterAlignment)
{
    // Two real photographs on a cylinder with a guessed lens, aligned: fine tuning finds local shifts
    // that match the two pictures better, and the morphed transition paints every pixel of the band.
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        ocPanoramaDoc doc;
        MakeDocument(doc, wide);
        doc.m_EnableColorManagement = false;
        auto p1 = OpenHill(&doc, "1Hill.JPG");
        auto p2 = OpenHill(&doc, "2Hill.JPG");
        auto a = Wrap<ocAlignableFlatSourceImage>(doc, p1.get());
        auto b = Wrap<ocAlignableFlatSourceImage>(doc, p2.get(), a.get());
        for (ocAlignableFlatSourceImage* image : {a.get(), b.get()})
            SetLens(image, Camera{50 * 400 / 36.0, 0, 0, 0, 0, 400, 300}, ProjectionCylindrical);
        b->Align(false);
        ASSERT_GT(b->m_DeltaX, 100);
        b->FineTune(nullptr);
        const std::vector<ocAlignRect*> rects = DisplacedPair::Rects(a->m_Decorations);
        ASSERT_FALSE(rects.empty());
        int shifted = 0;
        double withShift = 0, withoutShift = 0;
        for (ocAlignRect* r : rects)
        {
            // Where a shift was found, the two images agree better with it than without it.
            if (r->m_Vector.x == 0 && r->m_Vector.y == 0)
                continue;
            ++shifted;
            withShift += Mismatch(a.get(), b.get(), r->GetRect(), ocPoint(-r->m_Vector.x, -r->m_Vector.y));
            withoutShift += Mismatch(a.get(), b.get(), r->GetRect(), ocPoint());
        }
        ASSERT_GT(shifted, 3);
        EXPECT_LT(withShift, 0.8 * withoutShift);

        const int dx = b->m_DeltaX, dy = b->m_DeltaY, top = std::max(0, -dy);
        // A sentinel colour no photograph pixel is likely to have.
        const int sentinel[3] = {0x0102, 0xFEFE, 0x0304};
        FunctionImage canvas(&doc, dx + b->m_Width, a->m_Height + std::abs(dy),
                             [&sentinel](int, int, int k) { return sentinel[k]; });
        canvas.LoadRaw(QualityNormal);
        ocSeam seam;
        const int band = dx + (a->m_Width - dx) / 2;
        SetBand(seam, a.get(), b.get(), canvas.m_Height, band - 8, band + 8);
        b->RenderBlendIntoAt(&canvas, dx, top + dy, nullptr, &seam, nullptr);
        ASSERT_NE(b->mesh, nullptr);
        const int shift = wide ? 0 : 8;
        for (int y = top + std::max(dy, 0) + 20; y < top + std::min(dy, 0) + a->m_Height - 20; ++y)
            for (int x = band - 8; x < band + 8; ++x)
            {
                bool untouched = true;
                for (int k = 0; k < 3; ++k)
                    untouched = untouched && Sample(&canvas, x, y, k) == sentinel[k] >> shift;
                ASSERT_FALSE(untouched) << x << "," << y;
            }
    }
}
