// Changing a panorama's camera values at the three reaches, offsets with their seams, the common
// alignment frame, and the document's panorama kept in step with a changed selection.
#include "panorama_support.h"

#include "decorations/ocSeam.h"
#include "decorations/ocStitchDecoration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace panotest;

namespace
{
// Flat-source wrappers over photographs 3000 pixels on their long side, in a document of the
// 36 mm film format.
struct Lens : Scene
{
    ocPanoramaImage* p;
    std::vector<ocAlignableImage*> w;

    // The pixel and millimetre values agree from the start: 2500 pixels on a 3000 pixel side is
    // 2500 * 36 / 3000 = 30 mm of film. A test can therefore tell which of the three places a call
    // has changed.
    Lens()
    {
        for (int i = 0; i < 3; ++i)
            AddPhoto(3000, 2000, kGrey);
        p = MakePanorama<ocAlignableFlatSourceImage>();
        w = WrappersOf(p);
        for (ocAlignableImage* wrapper : w)
            wrapper->m_FocalLength = 2500;
        p->m_FocalLength = 2500;
        doc.m_FocalLength = 30;
        // Setting up may have marked the document, so the mark is cleared and a later IsModified
        // speaks only for the call under test.
        doc.Modify(false);
    }
};
} // namespace

TEST(PanoramaCamera, FocalLengthAtTheThreeReaches)
{
    Lens s;
    // The narrowest reach changes the panorama alone; its wrappers and the document keep the old
    // lens.
    s.p->SetFocalLength(1200, UpdatePanorama, nullptr);
    EXPECT_EQ(s.p->m_FocalLength, 1200);
    EXPECT_EQ(s.w[1]->m_FocalLength, 2500);
    EXPECT_EQ(s.doc.m_FocalLength, 30);

    s.p->SetFocalLength(2000, UpdateWrappers, nullptr);
    for (ocAlignableImage* wrapper : s.w)
        EXPECT_EQ(wrapper->m_FocalLength, 2000);
    EXPECT_EQ(s.doc.m_FocalLength, 30);
    // A new focal length for the wrappers also recomputes their alignment frames, here to
    // something above the 20 pixel floor.
    EXPECT_GT(s.w[0]->m_AlignableWidth, 20);
    EXPECT_FALSE(s.doc.IsModified());

    // The panorama already holds 2000, yet the document must still receive it: a call cannot stop
    // early because its own value is unchanged. 2000 * 36 / 3000 gives 24 mm, which the panorama's
    // wizard settings follow too.
    s.p->SetFocalLength(2000, UpdateDocument, nullptr);
    EXPECT_DOUBLE_EQ(s.doc.m_FocalLength, 24.0);
    EXPECT_TRUE(s.doc.IsModified());
    EXPECT_DOUBLE_EQ(s.p->m_WizSettings.m_FocalLength, 24.0);

    // Values that are not finite change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    s.p->SetFocalLength(nan, UpdateDocument, nullptr);
    s.p->SetBarrelAmount(inf, UpdateWrappers, nullptr);
    // Amount and size are accepted or refused together. The amount 0.2 is finite, but the size is
    // not, so the amount stays at 0 as well.
    s.p->SetFalloffCorrection(0.2, nan, UpdateDocument, nullptr);
    EXPECT_EQ(s.p->m_FocalLength, 2000);
    EXPECT_EQ(s.p->m_BarrelAmount, 0.0);
    EXPECT_EQ(s.p->m_FalloffAmount, 0.0);
    EXPECT_DOUBLE_EQ(s.doc.m_FocalLength, 24.0);
}

TEST(PanoramaCamera, BarrelAndFalloffReachWrappersAndDocument)
{
    Lens s;
    // The widest reach includes the narrower ones, so the wrappers get the barrel value along with
    // the document.
    s.p->SetBarrelAmount(0.05, UpdateDocument, nullptr);
    for (ocAlignableImage* wrapper : s.w)
        EXPECT_EQ(wrapper->m_BarrelAmount, 0.05);
    EXPECT_EQ(s.doc.m_BarrelAmount, 0.05);

    // Falloff changes brightness only: the frames stay as they are.
    for (ocAlignableImage* wrapper : s.w)
        wrapper->m_AlignableWidth = 77;
    s.p->SetFalloffCorrection(0.3, 0.6, UpdateDocument, nullptr);
    for (ocAlignableImage* wrapper : s.w)
    {
        EXPECT_EQ(wrapper->m_FalloffAmount, 0.3);
        EXPECT_EQ(wrapper->m_FalloffSize, 0.6);
        // 77 was planted by hand above; recomputing the frames would have replaced it.
        EXPECT_EQ(wrapper->m_AlignableWidth, 77);
    }
    EXPECT_EQ(s.doc.m_FalloffAmount, 0.3);
    EXPECT_EQ(s.doc.m_FalloffSize, 0.6);
}

TEST(PanoramaCamera, TiltOfOneWrapperAndTheCommonFrame)
{
    Lens s;
    s.p->SetAlignableSize();
    // The height is taken while all three wrappers are level, as the measure for what one tilted
    // wrapper does to the shared frame.
    const int level = s.w[0]->m_AlignableHeight;
    s.p->SetPitch(s.w[1], 10.0, true, nullptr);
    EXPECT_EQ(s.w[1]->m_Pitch, 10.0);
    EXPECT_EQ(s.w[0]->m_Pitch, 0.0);
    EXPECT_TRUE(s.doc.IsModified());
    // One frame for all, measured about each warped centre.
    EXPECT_NEAR(s.w[0]->m_AlignableHeight, level, level / 20);
    // Wrapper 1 is tilted and the other two are not, yet they share one size.
    EXPECT_EQ(s.w[0]->m_AlignableHeight, s.w[2]->m_AlignableHeight);
    EXPECT_EQ(s.w[0]->m_AlignableWidth, s.w[1]->m_AlignableWidth);
    s.p->SetRoll(s.w[2], -3.0, false, nullptr);
    EXPECT_EQ(s.w[2]->m_Roll, -3.0);

    // Rotating cameras use each wrapper's own size; tiny flat frames are never below 20 x 20.
    s.p->m_FilmPlane = FilmPlaneSwing;
    s.p->SetAlignableSize();
    EXPECT_EQ(s.w[1]->m_AlignableWidth, 0);
    EXPECT_EQ(s.w[1]->m_AlignableHeight, 0);
    Scene tiny;
    // A 4 x 4 photograph under a focal length of 100 yields a frame far smaller than the floor, so
    // the result is the floor itself.
    tiny.AddPhoto(4, 4, kGrey);
    ocPanoramaImage* t = tiny.MakePanorama<ocAlignableFlatSourceImage>();
    t->m_FocalLength = 100;
    WrappersOf(t)[0]->m_FocalLength = 100;
    t->SetAlignableSize();
    EXPECT_EQ(WrappersOf(t)[0]->m_AlignableWidth, 20);
    EXPECT_EQ(WrappersOf(t)[0]->m_AlignableHeight, 20);
}

TEST(PanoramaCamera, DeltaDropsThePairsSeamAndMovesTheLaterOnes)
{
    Scene s;
    // Photographs 100 pixels wide stand 70 apart, so neighbours overlap by 30 pixels, where the
    // seams run. The matching offsets are set below from the second wrapper on.
    for (int i = 0; i < 4; ++i)
        s.AddPhoto(100, 60, aligntest::PlaneView(70 * i, 0));
    ocPanoramaImage* p = s.MakePanorama();
    std::vector<ocAlignableImage*> w = WrappersOf(p);
    for (int i = 1; i < 4; ++i)
        w[i]->m_DeltaX = 70;
    // Seams exist only after a render, so this must come before the first GetSeam.
    p->Render(ChoiceKeep, ChoiceKeep);
    const int before23 = p->GetSeam(w[2], w[3])->GetLeftX(30);
    const int before12 = p->GetSeam(w[1], w[2])->GetLeftX(30);

    // The pair already has the offset (70, 0). Setting it again must not cost the seam, which
    // could otherwise be lost by merely confirming a value.
    p->SetDelta(w[0], w[1], 70, 0, false);
    EXPECT_TRUE(p->GetSeam(w[0], w[1]));

    p->SetDelta(w[0], w[1], 75, 0, false);
    EXPECT_EQ(w[1]->m_DeltaX, 75);
    EXPECT_EQ(p->GetSeam(w[0], w[1]), nullptr);
    // Each offset is relative to the preceding image, so moving the second image by 75 - 70 = 5
    // carries the third and fourth along. Their seams keep their course and shift by the same 5
    // pixels.
    EXPECT_EQ(p->GetSeam(w[1], w[2])->GetLeftX(30), before12 + 5);
    EXPECT_EQ(p->GetSeam(w[2], w[3])->GetLeftX(30), before23 + 5);
    // The midpoints sit halfway between the two centres, seen from each image.
    EXPECT_NEAR(w[1]->m_ReferenceMidpoint.x, 37.5, 1e-9);
    // The centres are 75 apart, so the midpoint lies 37.5 to the right of one and 37.5 to the left
    // of the other.
    EXPECT_NEAR(w[1]->m_SourceMidpoint.x, -37.5, 1e-9);
}

namespace
{
// Argument order becomes list order, which UpdatePanoramaImage takes as the order of the panorama.
ListOfImages ListOf(std::initializer_list<ocImage*> images)
{
    ListOfImages list;
    for (ocImage* image : images)
        list.Append(image);
    return list;
}

// Reducing each wrapper to its photograph lets a test compare the order without knowing which
// wrapper was kept or newly made. A photograph used twice appears twice.
std::vector<ocImage*> PhotosOf(ocPanoramaImage* p)
{
    std::vector<ocImage*> photos;
    for (ocAlignableImage* w : WrappersOf(p))
        photos.push_back(w->m_Source);
    return photos;
}
} // namespace

TEST(PanoramaUpdate, FollowsTheSelection)
{
    Scene s;
    FunctionImage *a = s.AddPhoto(100, 60, kGrey), *b = s.AddPhoto(100, 60, kGrey);
    FunctionImage *c = s.AddPhoto(100, 60, kGrey), *d = s.AddPhoto(100, 60, kGrey);
    // B is in the document but not yet in the panorama, so the update has to insert B, keep A and
    // C, and drop D.
    ocPanoramaImage* p = s.MakePanorama<ocAlignableFlatSourceImage>({a, c, d});
    p->m_FilmPlane = FilmPlaneFlat;
    // These pointers show later which wrappers were reused. The last one, D's, must not be
    // followed after the update.
    std::vector<ocAlignableImage*> old = WrappersOf(p);
    // The lens already holds the document's camera, so only the list changes.
    for (ocAlignableImage* w : old)
        w->m_FocalLength = 100 * s.doc.m_FocalLengthFactor * s.doc.m_FocalLength / s.doc.m_FilmLongSide;
    p->m_FocalLength = old[0]->m_FocalLength;
    // Both offsets are larger than a 100 x 60 photograph, and the midpoint is an arbitrary mark,
    // so limiting and resetting can both be seen.
    old[1]->m_DeltaX = 500;
    old[1]->m_DeltaY = -90;
    old[1]->m_ReferenceMidpoint = Vector2(7, 7);
    old[0]->AddTailDecoration(new ocStitchDecoration(old[0], old[1]));

    const ListOfImages selection = ListOf({a, b, c});
    s.doc.m_ImagesChanged = false;
    s.doc.UpdatePanoramaImage(p, &selection, false, true);
    EXPECT_TRUE(s.doc.m_ImagesChanged);
    EXPECT_EQ(PhotosOf(p), (std::vector<ocImage*>{a, b, c}));
    std::vector<ocAlignableImage*> w = WrappersOf(p);
    // A and C keep their wrapper objects, and with them their settings; only B needs a new one.
    EXPECT_EQ(w[0], old[0]);
    EXPECT_EQ(w[2], old[1]);
    // D's wrapper is deleted: four photographs, three wrappers and the panorama remain.
    EXPECT_EQ(s.doc.m_AllImages.GetCount(), 8u);
    // The references are relinked along the new order, so C now leans on B instead of A.
    EXPECT_EQ(w[1]->m_Reference, w[0]);
    EXPECT_EQ(w[2]->m_Reference, w[1]);
    // C keeps its offset, limited to its size, but its midpoints start again.
    EXPECT_EQ(w[2]->m_DeltaX, w[2]->m_Width - 1);
    EXPECT_EQ(w[2]->m_DeltaY, -59);
    // The planted (7, 7) gives way to half the width of 100, with opposite signs for the two
    // images.
    EXPECT_EQ(w[2]->m_ReferenceMidpoint.x, 50);
    EXPECT_EQ(w[2]->m_SourceMidpoint.x, -50);
    // The points of the pair A-C that no longer exists are gone.
    EXPECT_TRUE(w[0]->GetDecorations()->IsEmpty());

    // The same selection again changes nothing in the list.
    s.doc.m_ImagesChanged = false;
    s.doc.UpdatePanoramaImage(p, &selection, false, true);
    EXPECT_FALSE(s.doc.m_ImagesChanged);
    // Wrappers are compared by address, so remaking equal ones would fail here.
    EXPECT_EQ(WrappersOf(p), w);
}

TEST(PanoramaUpdate, FullCircleAndFilmPlane)
{
    Scene s;
    FunctionImage *a = s.AddPhoto(100, 60, kGrey), *b = s.AddPhoto(100, 60, kGrey);
    ocPanoramaImage* p = s.MakePanorama<ocAlignableFlatSourceImage>({a, b});
    p->m_FilmPlane = FilmPlaneFlat;
    const ListOfImages selection = ListOf({a, b});

    s.doc.UpdatePanoramaImage(p, &selection, true, true);
    // A full circle repeats the first photograph at the end, so that the last image can be joined
    // to the first.
    EXPECT_EQ(PhotosOf(p), (std::vector<ocImage*>{a, b, a}));
    EXPECT_TRUE(p->m_ConnectEnds);
    // The closing copy must be recognised as such; otherwise each update would add another.
    // Turning the circle off removes it again.
    s.doc.UpdatePanoramaImage(p, &selection, true, true);
    EXPECT_EQ(PhotosOf(p).size(), 3u);
    s.doc.UpdatePanoramaImage(p, &selection, false, true);
    EXPECT_EQ(PhotosOf(p), (std::vector<ocImage*>{a, b}));

    // The film plane decides the wrappers' class. An object cannot change its class, so the update
    // has to make new wrappers, and the last check makes sure the second refers to the new first
    // one.
    s.doc.m_FilmPlane = FilmPlaneSwing;
    s.doc.UpdatePanoramaImage(p, &selection, false, true);
    for (ocAlignableImage* w : WrappersOf(p))
    {
        EXPECT_TRUE(dynamic_cast<ocAlignableFullFilterImage*>(w));
        EXPECT_FALSE(dynamic_cast<ocAlignableFlatSourceImage*>(w));
    }
    EXPECT_EQ(p->m_FilmPlane, FilmPlaneSwing);
    EXPECT_EQ(WrappersOf(p)[1]->m_Reference, WrappersOf(p)[0]);
}

TEST(PanoramaCamera, FocalLengthThroughAConverterComesBackAsSet)
{
    for (double factor : {1.0, 1.5})
    {
        SCOPED_TRACE(factor);
        Scene s;
        s.doc.m_FocalLength = 20;
        s.doc.m_FocalLengthFactor = factor;
        FunctionImage *a = s.AddPhoto(3000, 2000, kGrey), *b = s.AddPhoto(3000, 2000, kGrey);
        ocPanoramaImage* p = s.MakePanorama<ocAlignableFlatSourceImage>({a, b});
        const ListOfImages selection = ListOf({a, b});
        s.doc.UpdatePanoramaImage(p, &selection, false, true);
        const double pixels = WrappersOf(p)[0]->m_FocalLength;
        // With a factor of 1.5, 20 mm becomes 20 * 1.5 * 3000 / 36 = 2500 pixels.
        EXPECT_DOUBLE_EQ(pixels, 20 * factor * 3000 / s.doc.m_FilmLongSide);

        p->SetFocalLength(pixels, UpdateDocument, nullptr);
        // The way back must divide by the factor again, or each round trip would turn 20 mm into
        // 30.
        EXPECT_DOUBLE_EQ(s.doc.m_FocalLength, 20);
    }
}
