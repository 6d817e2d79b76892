// Seam edits in the panorama window: a changed seam is trimmed to the rows where its two images
// overlap, each row clamped into the overlap, copied back into the panorama and, with automatic
// blending, reblended at once; an edit that changes nothing marks nothing.
#include "views_fixture.h"

#include "align/ocAlignableFullFilterImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"

using namespace viewstest;

namespace
{
// A wrapper whose picture fills its rows [0, height) from edge to edge and nothing outside them.
class Spanned : public ocAlignableFullFilterImage
{
public:
    explicit Spanned(ocImage* source) : ocAlignableFullFilterImage(source) {}
    int GetLeftX(int row) override { return row >= 0 && row < m_Height ? 0 : m_Width; }
    int GetRightX(int row) override { return row >= 0 && row < m_Height ? m_Width : 0; }
};

class SeamTest : public ViewFixture
{
protected:
    // Two 100 x 60 photographs, the second placed 70 right of and 20 below the first: they share
    // the panorama columns 70 to 100 on the rows 20 to 60.
    void SetUp() override
    {
        ViewFixture::SetUp();
        panorama = new ocPanoramaImage;
        panorama->SetDocument(doc);
        panorama->SetColor(&doc->m_ColorCorrection);
        ocAlignableImage* previous = nullptr;
        for (int i = 0; i < 2; ++i)
        {
            ocImage* photo = MakeImage(doc, 100, 60, [i](int x, int y) {
                const unsigned short v = static_cast<unsigned short>((x * 300 + y * 500 + i * 7000) & 0xfffe);
                return Rgb16{v, v, v};
            });
            Spanned* wrapper = new Spanned(photo);
            wrapper->SetDocument(doc);
            wrapper->SetColor(&doc->m_ColorCorrection);
            wrapper->m_Type = "warped";
            wrapper->SetReferenceImage(previous);
            wrapper->m_ExposureTable = panorama->m_ExposureTable;
            wrapper->m_ExposureRatio = 1.0;
            wrapper->m_DeltaX = i ? 70 : 0;
            wrapper->m_DeltaY = i ? 20 : 0;
            panorama->m_Sources.Append(wrapper);
            doc->AddImageToList(wrapper, &doc->m_AllImages);
            wrappers[i] = wrapper;
            previous = wrapper;
        }
        doc->AddImageToList(panorama, &doc->m_AllImages);
        panorama->Render(ChoiceKeep, ChoiceKeep);
        ASSERT_NE(panorama->GetSeam(wrappers[0], wrappers[1]), nullptr);
        Show(panorama);
        seam = dynamic_cast<ocSeam*>(panorama->GetSeam(wrappers[0], wrappers[1])->Clone());
        window->AddHeadDecoration(seam);
        doc->Modify(false);
        autoBlend = app->m_autoBlendOverlap;
    }

    void TearDown() override
    {
        app->m_autoBlendOverlap = autoBlend;
        ViewFixture::TearDown();
    }

    ocSeam* PanoramaSeam() { return panorama->GetSeam(wrappers[0], wrappers[1]); }

    bool AnyChangedFlag() { return seam->GetChangedLeft() || seam->GetChangedMiddle() || seam->GetChangedRight(); }

    ocPanoramaImage* panorama = nullptr;
    ocAlignableImage* wrappers[2] = {};
    ocSeam* seam = nullptr;
    bool autoBlend = false;
};
}  // namespace

TEST_F(SeamTest, ASeamReleasedWhereItWasChangesNothing)
{
    ASSERT_EQ(panorama->GetPosition(wrappers[1]), ocPoint(70, 20));
    EXPECT_EQ(seam->GetPosition().y, 20);
    EXPECT_EQ(seam->GetSize().height, 40);
    window->OnDecorationChanged(seam);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(AnyChangedFlag());
    EXPECT_TRUE(window->GetDecorationsDidChange());
}

TEST_F(SeamTest, ColumnsOutsideTheOverlapAreClampedIntoIt)
{
    app->m_autoBlendOverlap = false;
    const struct
    {
        int row, left, right, expectedLeft, expectedRight;
    } rows[] = {
        {30, 50, 90, 70, 90},   // left of the right image's edge
        {31, 75, 120, 75, 100}, // right of the left image's edge
        {32, 85, 85, 85, 86},   // no pixel between the lines
        {33, 95, 80, 80, 95},   // lines crossed
        {34, 100, 100, 99, 100},
    };
    for (const auto& r : rows)
    {
        seam->SetLeftX(r.left, r.row);
        seam->SetRightX(r.right, r.row);
    }
    window->OnDecorationChanged(seam);
    for (const auto& r : rows)
    {
        EXPECT_EQ(seam->GetLeftX(r.row), r.expectedLeft) << r.row;
        EXPECT_EQ(seam->GetRightX(r.row), r.expectedRight) << r.row;
        // The panorama's own seam is now the window's.
        EXPECT_EQ(PanoramaSeam()->GetLeftX(r.row), r.expectedLeft) << r.row;
        EXPECT_EQ(PanoramaSeam()->GetRightX(r.row), r.expectedRight) << r.row;
    }
    EXPECT_TRUE(doc->IsModified());
    // Without automatic blending the seam waits to be blended.
    EXPECT_TRUE(seam->GetChangedLeft());
    EXPECT_TRUE(seam->GetChangedMiddle());
    EXPECT_TRUE(seam->GetChangedRight());
}

TEST_F(SeamTest, WithAutomaticBlendingTheEditIsBlendedAtOnce)
{
    app->m_autoBlendOverlap = true;
    seam->SetLeftX(80, 40);
    window->OnDecorationChanged(seam);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(AnyChangedFlag());
    EXPECT_EQ(PanoramaSeam()->GetLeftX(40), 80);
    EXPECT_FALSE(PanoramaSeam()->GetChangedMiddle());
    EXPECT_FALSE(panorama->Lazy());
}

TEST_F(SeamTest, AnEndDraggedAboveTheOverlapIsTrimmedAndTheOtherRowsStay)
{
    app->m_autoBlendOverlap = false;
    const int right = seam->GetRightX(40);
    // The top end dragged up to row 5, with lines of its own on every row.
    const ocPoint at = seam->GetPosition();
    seam->SetBounds(at.x, 5, at.x + seam->GetSize().width, 60);
    ASSERT_EQ(seam->GetPosition().y, 5);
    // The rows above the overlap hold the leftmost line, so that the seam's box narrows when they go.
    for (int row = 5; row < 60; ++row)
    {
        seam->SetLeftX(row < 20 ? 71 : 72 + row % 5, row);
        seam->SetRightX(right, row);
    }

    window->OnDecorationChanged(seam);
    EXPECT_EQ(seam->GetPosition().y, 20);
    EXPECT_EQ(seam->GetSize().height, 40);
    for (int row = 20; row < 60; ++row)
    {
        EXPECT_EQ(seam->GetLeftX(row), 72 + row % 5) << row;
        EXPECT_EQ(seam->GetRightX(row), right) << row;
    }
}
