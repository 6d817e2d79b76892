// Seam edits rendered in place: after any sequence of edits the panorama holds, byte for byte, what
// a full render of the same seams and settings gives, and so does the project saved and reopened.
#include "stitched_support.h"

#include "decorations/ocSeam.h"
#include "stages/ocCropImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>

using namespace stitchtest;

namespace
{
std::vector<std::pair<int, int>> Lines(ocSeam* seam)
{
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i < seam->Rows(); ++i)
    {
        const int row = seam->GetPosition().y + i;
        lines.emplace_back(seam->GetLeftX(row), seam->GetRightX(row));
    }
    return lines;
}

// What the user does to the seams and the settings, drawn from one seed.
class Editor
{
public:
    Editor(Stitched& s, unsigned seed) : m_S(s), m_Random(seed)
    {
        for (int i = 1; i < kPhotos; ++i)
            m_Built.emplace_back(Seam(i)->Clone());
    }

    // Every row of seam `index` (1: between the first two photographs) moved as the user drags
    // its lines: the left line by `left`, the right one by `right`.
    void Move(int index, int left, int right)
    {
        ocSeam* seam = Seam(index);
        Edit(index, seam->GetPosition().y, seam->GetPosition().y + seam->Rows(), [&](int, int& l, int& r) {
            l += left;
            r += right;
        });
        m_S.panorama->RenderChangedSeams();
    }

    // One edit; false when it leaves seams waiting to be blended.
    bool Next(std::ostream& log)
    {
        const int seam = 1 + Draw(kPhotos - 1);
        switch (Draw(8))
        {
        case 0:
        case 1:
        case 2: {
            const int what = Draw(3), shift = Draw(25) - 12;
            log << " seam " << seam << (what == 0 ? " left " : what == 1 ? " right " : " both ") << shift;
            EditSomeRows(seam, [&](int, int& l, int& r) {
                l += what != 1 ? shift : 0;
                r += what != 0 ? shift : 0;
            });
            break;
        }
        case 3: {
            log << " seam " << seam << " reset";
            ocSeam* built = static_cast<ocSeam*>(m_Built[seam - 1].get());
            EditSomeRows(seam, [&](int row, int& l, int& r) {
                l = built->GetLeftX(row);
                r = built->GetRightX(row);
            });
            break;
        }
        case 4: {
            // The blending settings of the properties, applied as the program applies them.
            ocPanoramaDoc& d = *m_S.doc;
            d.m_AutoExposure = Draw(2) != 0;
            d.m_AutoCorrection = Draw(2) != 0;
            log << " exposure " << (d.m_AutoExposure ? "matched" : "as shot") << ", correction "
                << (d.m_AutoCorrection ? "on" : "off");
            m_S.panorama->Render(d.m_AutoExposure ? ChoiceYes : ChoiceNo, d.m_AutoCorrection ? ChoiceYes : ChoiceNo);
            break;
        }
        case 5:
            // The crop the wizard makes, which follows the panorama from then on.
            log << " crop";
            m_Crop = std::make_unique<ocCropImage>(m_S.panorama);
            m_Crop->SetDocument(m_S.doc.get());
            m_Crop->SetCroppedSize(ocSize(0, 0));
            m_Crop->SetStyle(nullptr, CropStyleRect, 0, 0);
            m_Crop->SetColor(&m_S.doc->m_ColorCorrection);
            m_Crop->SetDefaultCrop(true, m_S.doc->m_CropStyle);
            EXPECT_TRUE(m_Crop->Create());
            break;
        default:
            m_AutoBlend = !m_AutoBlend;
            log << (m_AutoBlend ? " blend now" : " blend later");
            break;
        }
        if (m_AutoBlend)
            m_S.panorama->RenderChangedSeams();
        return m_AutoBlend;
    }

    // The crop's pixels; empty before the first crop.
    std::vector<unsigned char> Cropped() { return m_Crop ? Pixels(m_Crop.get()) : std::vector<unsigned char>(); }

private:
    int Draw(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }
    ocSeam* Seam(int i) { return m_S.panorama->GetSeam(m_S.wrappers[i - 1], m_S.wrappers[i]); }

    typedef std::function<void(int row, int& left, int& right)> LineMove;

    // A random run of the seam's rows moved.
    void EditSomeRows(int index, const LineMove& move)
    {
        const int top = Seam(index)->GetPosition().y, rows = Seam(index)->Rows();
        const int first = top + Draw(rows);
        Edit(index, first, std::min(top + rows, first + 1 + Draw(rows)), move);
    }

    // As the panorama window takes a drag: on a copy of the panorama's decorations, the lines of
    // rows first .. end - 1 moved, kept inside the two pictures' overlap, the changed flags set
    // against the panorama's seam, and the copies handed back.
    void Edit(int index, int first, int end, const LineMove& move)
    {
        ocPanoramaImage* p = m_S.panorama;
        ListOfDecorations copies;
        copies.DeleteContents(true);
        ocSeam* seam = nullptr;
        for (ocDecoration* d : *p->GetDecorations())
        {
            copies.Append(d->Clone());
            if (d == Seam(index))
                seam = static_cast<ocSeam*>(copies.GetLast()->GetData());
        }
        ASSERT_TRUE(seam);
        ocAlignableImage* left = m_S.wrappers[index - 1];
        ocAlignableImage* right = m_S.wrappers[index];
        const ocPoint leftAt = p->GetPosition(left), rightAt = p->GetPosition(right);
        bool leftChanged = false, rightChanged = false;
        for (int row = first; row < end; ++row)
        {
            int l = seam->GetLeftX(row), r = seam->GetRightX(row);
            move(row, l, r);
            const int low = rightAt.x + right->GetLeftX(row - rightAt.y);
            const int high = leftAt.x + left->GetRightX(row - leftAt.y);
            if (low >= high)
                continue;
            l = std::clamp(l, low, high - 1);
            r = std::clamp(r, l + 1, high);
            leftChanged |= l != seam->GetLeftX(row);
            rightChanged |= r != seam->GetRightX(row);
            seam->SetLeftX(l, row);
            seam->SetRightX(r, row);
        }
        if (!leftChanged && !rightChanged)
            return;
        seam->SetChangedLeft(leftChanged || seam->GetChangedLeft());
        seam->SetChangedMiddle(true);
        seam->SetChangedRight(rightChanged || seam->GetChangedRight());
        p->SetDecorations(&copies);
        p->MakeSeamsValid();
    }

    Stitched& m_S;
    std::mt19937 m_Random;
    // The seams as the render built them.
    std::vector<std::unique_ptr<ocDecoration>> m_Built;
    bool m_AutoBlend = true;
    std::unique_ptr<ocCropImage> m_Crop;
};

const Plane kPlanes[] = {
    {"spherical 8-bit", FilmPlaneSwing, false, 0},
    {"spherical 16-bit", FilmPlaneSwing, true, 0},
    {"flat 8-bit", FilmPlaneFlat, false, 60},
    {"flat 16-bit", FilmPlaneFlat, true, 60},
};
// The flat plane's straight lens as well as its short one, whose warp depends on the projection
// of the wrappers' lens model.
const Plane kRoundTripPlanes[] = {
    {"spherical 8-bit", FilmPlaneSwing, false, 0},
    {"spherical 16-bit", FilmPlaneSwing, true, 0},
    {"flat 8-bit", FilmPlaneFlat, false, 0},
    {"flat 16-bit", FilmPlaneFlat, true, 0},
    {"flat 8-bit, short lens", FilmPlaneFlat, false, 60},
    {"flat 16-bit, short lens", FilmPlaneFlat, true, 60},
};
} // namespace

// A seam moved twice, once by one line and then by the other, or by both lines: the second
// blend paints a narrower span than the first.
TEST(SeamEdits, ASeamMovedTwiceEqualsAFullRender)
{
    struct Step
    {
        int left, right;
    };
    const std::vector<std::vector<Step>> cases = {
        {{0, 14}, {10, 0}},
        {{-12, -12}, {5, 5}},
        {{3, 0}, {3, 0}},
        {{0, -8}, {-6, 0}},
    };
    for (const Plane& kind : kPlanes)
        for (const std::vector<Step>& steps : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + ", first " + std::to_string(steps[0].left) + "/" +
                         std::to_string(steps[0].right));
            Stitched s(kind);
            Editor editor(s, 0);
            for (const Step& step : steps)
                editor.Move(1, step.left, step.right);
            const std::vector<unsigned char> inPlace = Pixels(s.panorama);
            s.panorama->Render(ChoiceKeep, ChoiceKeep);
            EXPECT_EQ(Differing(inPlace, Pixels(s.panorama)), 0u);
        }
}

TEST(SeamEdits, RenderedInPlaceEqualsAFullRenderAfterEveryEdit)
{
    for (const Plane& kind : kPlanes)
        for (unsigned seed : {1u, 7u, 2024u})
        {
            SCOPED_TRACE(std::string(kind.name) + ", seed " + std::to_string(seed));
            Stitched s(kind);
            Editor editor(s, seed);
            std::ostringstream log;
            for (int step = 0; step < 24; ++step)
            {
                log << "\n" << step << ":";
                if (!editor.Next(log))
                    continue;
                const std::vector<unsigned char> inPlace = Pixels(s.panorama), cropped = editor.Cropped();
                s.panorama->Render(ChoiceKeep, ChoiceKeep);
                ASSERT_EQ(Differing(inPlace, Pixels(s.panorama)), 0u) << log.str();
                ASSERT_EQ(Differing(cropped, editor.Cropped()), 0u) << "cropped:" << log.str();
            }
        }
}

TEST(SeamEdits, TheEditedPanoramaSavedAndReopenedIsTheSame)
{
    for (const Plane& kind : kRoundTripPlanes)
    {
        SCOPED_TRACE(kind.name);
        Stitched s(kind);
        Editor editor(s, 11);
        std::ostringstream log;
        for (int step = 0; step < 10; ++step)
            editor.Next(log);
        s.panorama->RenderChangedSeams();
        const std::vector<unsigned char> edited = Pixels(s.panorama);
        std::vector<std::vector<std::pair<int, int>>> seams;
        for (int i = 1; i < kPhotos; ++i)
            seams.push_back(Lines(s.panorama->GetSeam(s.wrappers[i - 1], s.wrappers[i])));

        const std::string path = s.dir + "/edited.ocp";
        ASSERT_TRUE(s.doc->OnSaveDocument(W(path))) << log.str();
        auto back = Open(path);
        ASSERT_TRUE(back);
        ocPanoramaImage* reopened = back->m_BuiltPanorama;
        ASSERT_TRUE(reopened);
        std::vector<ocAlignableImage*> w;
        for (ocImage* image : reopened->m_Sources)
            w.push_back(static_cast<ocAlignableImage*>(image));
        ASSERT_EQ(w.size(), static_cast<size_t>(kPhotos));
        for (int i = 1; i < kPhotos; ++i)
        {
            ocSeam* seam = reopened->GetSeam(w[i - 1], w[i]);
            ASSERT_TRUE(seam);
            EXPECT_EQ(Lines(seam), seams[i - 1]) << i;
        }
        EXPECT_EQ(Differing(edited, Pixels(reopened)), 0u) << log.str();
        // Rendered afresh from its photographs, the reopened project still gives the same bytes.
        reopened->Render(ChoiceKeep, ChoiceKeep);
        EXPECT_EQ(Differing(edited, Pixels(reopened)), 0u) << log.str();
    }
}

// One wrapper's body or one pair's blend painted again over the edited panorama changes no byte
// of what a full render gives.
TEST(SeamEdits, OnePassPaintedAgainEqualsAFullRender)
{
    for (const Plane& kind : kPlanes)
        for (unsigned seed : {3u, 8u})
        {
            SCOPED_TRACE(std::string(kind.name) + ", seed " + std::to_string(seed));
            Stitched s(kind);
            Editor editor(s, seed);
            std::ostringstream log;
            for (int step = 0; step < 6; ++step)
                editor.Next(log);
            s.panorama->RenderChangedSeams();
            std::mt19937 random(seed);
            for (int pass = 0; pass < 6; ++pass)
            {
                const int i = 1 + static_cast<int>(random() % (kPhotos - 1));
                const bool blend = random() % 2 != 0;
                log << "\n" << (blend ? "blend " : "body ") << i;
                const wxString error = blend ? s.panorama->RenderBlend(s.wrappers[i - 1], s.wrappers[i])
                                             : s.panorama->Render(s.wrappers[i]);
                ASSERT_TRUE(error.empty()) << error;
            }
            const std::vector<unsigned char> inPlace = Pixels(s.panorama);
            s.panorama->Render(ChoiceKeep, ChoiceKeep);
            EXPECT_EQ(Differing(inPlace, Pixels(s.panorama)), 0u) << log.str();
        }
}
