// The panorama as a model: copying with new or taken-over wrappers, dependency while updates are
// suspended, image numbers, its project record, and its geometry (positions, overlaps, seam
// links, fields of view).
#include "panorama_support.h"
#include "support/project_bytes.h"

#include "decorations/ocSeam.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocProjectFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace panotest;

namespace
{
// Three wrappers placed at offsets, lens values and exposures that differ per wrapper, a seam
// between the first two and a stitching point on the first pair.
struct Placed : Scene
{
    // Raw pointers: the tests read the wrappers through w but leave deleting them to the panorama,
    // as the clone test shows.
    ocPanoramaImage* panorama;
    std::vector<ocAlignableImage*> w;

    Placed()
    {
        for (int i = 0; i < 3; ++i)
            AddPhoto(100, 80, kGrey);
        panorama = MakePanorama<ocAlignableFlatSourceImage>();
        w = WrappersOf(panorama);
        for (int i = 0; i < 3; ++i)
        {
            // Offsets count from the previous wrapper, not from the panorama's corner. Across they
            // are 0, 61 and 62, so the wrappers lie at 0, 61 and 123; down they are 0, -1 and -2,
            // so they lie at 0, -1 and -3.
            w[i]->m_DeltaX = i ? 60 + i : 0;
            w[i]->m_DeltaY = -i;
            w[i]->m_Pitch = 1.5 * i;
            w[i]->m_Roll = -0.5 * i;
            w[i]->m_FocalLength = 400;
            w[i]->m_ExposureRatio = 0.9 + 0.05 * i;
            w[i]->m_Exposure = 0.8 + 0.1 * i;
        }
        panorama->m_FocalLength = 400;
        panorama->m_BarrelAmount = 0.02;
        // A value no neighbouring entry suggests, so a table that was reset instead of copied
        // shows up.
        panorama->m_ExposureTable[10] = 99;
        ocSeam* seam = new ocSeam;
        seam->SetLeftImage(w[0]);
        seam->SetRightImage(w[1]);
        // The right wrapper is made primary so that the clone test can tell whether this pointer,
        // too, moves to the new wrappers.
        seam->SetPrimaryImage(w[1]);
        panorama->AddTailDecoration(seam);
        // The point hangs on the first wrapper but names both, so a copy has to redirect its own
        // end and the far one.
        w[0]->AddTailDecoration(new ocStitchDecoration(w[0], w[1]));
    }
};
} // namespace

// Compares the clone wrapper by wrapper with the fixture, then checks that every pointer inside it
// leads to the clone's own objects, and last that deleting the clone leaves the original whole.
TEST(PanoramaImage, CloneMakesNewWrappersWithTheSameStateAndRepointsSeamsAndPoints)
{
    Placed s;
    std::unique_ptr<ocPanoramaImage> clone(static_cast<ocPanoramaImage*>(s.panorama->Clone()));
    // The document has to be set before the checks below look for the new wrappers in its
    // m_AllImages.
    clone->SetDocument(&s.doc);
    const std::vector<ocAlignableImage*> c = WrappersOf(clone.get());
    ASSERT_EQ(c.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(c[i], s.w[i]);
        // Guards against a clone that builds wrappers of a base type and so loses the kind
        // MakePanorama was asked for.
        EXPECT_TRUE(dynamic_cast<ocAlignableFlatSourceImage*>(c[i]));
        // The photographs are shared: only the wrappers around them are new.
        EXPECT_EQ(c[i]->m_Source, s.photos[i]);
        // The chain of references has to run inside the clone. A pointer still leading to s.w[i -
        // 1] would tie the copy to the original's wrappers.
        EXPECT_EQ(c[i]->m_Reference, i ? c[i - 1] : nullptr);
        EXPECT_EQ(c[i]->m_DeltaX, s.w[i]->m_DeltaX);
        EXPECT_EQ(c[i]->m_DeltaY, s.w[i]->m_DeltaY);
        EXPECT_EQ(c[i]->m_Pitch, s.w[i]->m_Pitch);
        EXPECT_EQ(c[i]->m_Roll, s.w[i]->m_Roll);
        EXPECT_EQ(c[i]->m_ExposureRatio, s.w[i]->m_ExposureRatio);
        EXPECT_EQ(c[i]->m_Exposure, s.w[i]->m_Exposure);
        EXPECT_EQ(c[i]->m_ExposureTable, clone->m_ExposureTable);
        EXPECT_EQ(c[i]->m_Type, "warped");
        EXPECT_TRUE(s.doc.m_AllImages.Find(c[i]));
    }
    EXPECT_EQ(clone->m_BarrelAmount, 0.02);
    EXPECT_EQ(clone->m_ExposureTable[10], 99);

    // The lookup goes by the clone's wrappers, so it finds a seam only if both of its sides were
    // repointed.
    ocSeam* seam = clone->GetSeam(c[0], c[1]);
    ASSERT_TRUE(seam);
    EXPECT_EQ(seam->GetPrimaryImage(), c[1]);
    EXPECT_EQ(seam->GetPanoramaImage(), clone.get());
    // Exactly one: the point is neither lost nor added twice.
    ASSERT_EQ(c[0]->GetDecorations()->GetCount(), 1u);
    auto* point = dynamic_cast<ocStitchDecoration*>(c[0]->GetDecorations()->GetFirst()->GetData());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetThis(), c[0]);
    EXPECT_EQ(point->GetThat(), c[1]);

    // The original keeps its own wrappers, seam and points.
    EXPECT_EQ(WrappersOf(s.panorama), s.w);
    // Copying must not move the seam away, which is what InitFrom without a copy does in the next
    // test.
    EXPECT_TRUE(s.panorama->GetSeam(s.w[0], s.w[1]));
    auto* original = dynamic_cast<ocStitchDecoration*>(s.w[0]->GetDecorations()->GetFirst()->GetData());
    EXPECT_EQ(original->GetThis(), s.w[0]);

    // Deleting the copy deletes its wrappers through the document, not the original's.
    clone.reset();
    // The pointers in c are dangling by now. They serve only as values to search for and must not
    // be dereferenced.
    for (ocAlignableImage* wrapper : c)
        EXPECT_FALSE(s.doc.m_AllImages.Find(wrapper));
    // What stays is three photographs, three original wrappers and the original panorama.
    EXPECT_EQ(s.doc.m_AllImages.GetCount(), 3u + 3u + 1u);
}

TEST(PanoramaImage, InitFromWithoutCopyTakesOverWrappersAndSeams)
{
    Placed s;
    // Starts with a wrapper of its own over the first photograph, so the test also covers what
    // happens to wrappers that are replaced.
    ocPanoramaImage* kept = s.MakePanorama({s.photos[0]});
    const ocAlignableImage* dropped = WrappersOf(kept)[0];
    kept->InitFrom(s.panorama, false);

    // The source has to end up empty. A panorama deletes its wrappers, so two panoramas holding
    // the same ones would both delete them.
    EXPECT_TRUE(s.panorama->m_Sources.IsEmpty());
    EXPECT_TRUE(s.panorama->GetDecorations()->IsEmpty());
    EXPECT_EQ(WrappersOf(kept), s.w);
    for (ocAlignableImage* wrapper : s.w)
        EXPECT_EQ(wrapper->m_ExposureTable, kept->m_ExposureTable);
    // The replaced wrapper has left the document, so the pointer is only compared here. The cast
    // just fits the parameter type of Find.
    EXPECT_FALSE(s.doc.m_AllImages.Find(const_cast<ocAlignableImage*>(dropped)));
    ocSeam* seam = kept->GetSeam(s.w[0], s.w[1]);
    ASSERT_TRUE(seam);
    // The seam moved along with its wrappers, and its link back to the panorama has to follow.
    EXPECT_EQ(seam->GetPanoramaImage(), kept);
    EXPECT_EQ(kept->m_FocalLength, 400);
}

TEST(PanoramaImage, SuspendedUpdatesAndImageNumbers)
{
    Scene s;
    for (int i = 0; i < 5; ++i)
        s.AddPhoto(20, 20, kGrey);
    ocPanoramaImage* p = s.MakePanorama();
    const std::vector<ocAlignableImage*> w = WrappersOf(p);

    EXPECT_TRUE(p->DoesDependOn(w[2]));
    p->SuspendUpdate(true);
    EXPECT_FALSE(p->DoesDependOn(w[2]));
    // Marks the panorama as up to date by hand, so that an invalidation arriving from the wrapper
    // would be visible as Lazy() turning true.
    p->m_Lazy = false;
    w[2]->Invalidate();
    EXPECT_FALSE(p->Lazy());
    p->SuspendUpdate(false);

    // Numbers start at 1, so index 2 becomes 3 of 5. Both the wrapper and its photograph receive
    // them, and resetting puts both back to 0.
    p->SetImageNumbers();
    EXPECT_EQ(w[2]->m_ImageNumber, 3);
    EXPECT_EQ(w[2]->m_ImageCount, 5);
    EXPECT_EQ(s.photos[2]->m_ImageNumber, 3);
    EXPECT_EQ(s.photos[2]->m_ImageCount, 5);
    p->ResetImageNumbers();
    EXPECT_EQ(s.photos[2]->m_ImageNumber, 0);
    EXPECT_EQ(w[4]->m_ImageCount, 0);

    // Joining the ends locks the field of view, and separating them has to unlock it again.
    p->SetConnectEnds(true);
    EXPECT_FALSE(p->m_FovEditable);
    p->SetConnectEnds(false);
    EXPECT_TRUE(p->m_FovEditable);
}

TEST(PanoramaImage, RecordRoundTripsInBothForms)
{
    // Runs the same round trip through the current record layout and through that of version 58.
    for (int version : {ocProjectFile::kCurrentVersion, 58})
    {
        SCOPED_TRACE(version);
        Scene s;
        ocPanoramaImage p;
        p.SetDocument(&s.doc);
        p.m_UpdateSuspended = true;
        p.m_StitchingMethod = StitchManual;
        p.m_FocalLength = 1234.5;
        p.m_BarrelAmount = -0.03;
        p.m_FalloffAmount = 0.2;
        p.m_FalloffSize = 0.6;
        // Set directly, without SetConnectEnds, so the lock on the field of view checked after
        // reading does not come from that call.
        p.m_ConnectEnds = true;
        p.m_AutoExposure = true;
        // Only this entry is changed. Entry 201 is checked as well and must still map to itself,
        // which catches a table read one place off.
        p.m_ExposureTable[200] = 7;
        p.m_ExposureMin = 0.1;
        p.m_ExposureMax = 0.9;
        p.m_ExposureExp = 0.7;
        p.m_WizSettings.m_MethodSet = true;
        p.m_WizSettings.m_StitchingMethod = StitchManual;
        p.SetWidthAndHeight(10, 10);

        const std::string bytes = octest::Written(version, [&](ocProjectFile& f) {
            f.m_Document = &s.doc;
            f << &p;
        });
        ocPanoramaImage* read = nullptr;
        ASSERT_TRUE(octest::Read(bytes, version, [&](ocProjectFile& f) {
            f.m_Document = &s.doc;
            f >> read;
        }));
        // Takes ownership before the next assertion, so an early return from there on still frees
        // the panorama.
        std::unique_ptr<ocPanoramaImage> owner(read);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->m_UpdateSuspended);
        EXPECT_EQ(read->m_StitchingMethod, StitchManual);
        EXPECT_EQ(read->m_FocalLength, 1234.5);
        // Compared exactly: values such as -0.03 or 0.1 would not survive a detour through single
        // precision.
        EXPECT_EQ(read->m_BarrelAmount, -0.03);
        EXPECT_EQ(read->m_FalloffAmount, 0.2);
        EXPECT_EQ(read->m_FalloffSize, 0.6);
        EXPECT_TRUE(read->m_ConnectEnds);
        EXPECT_FALSE(read->m_FovEditable);
        EXPECT_TRUE(read->m_AutoExposure);
        EXPECT_EQ(read->m_ExposureTable[200], 7);
        EXPECT_EQ(read->m_ExposureTable[201], 201);
        EXPECT_EQ(read->m_ExposureMin, 0.1);
        EXPECT_EQ(read->m_ExposureMax, 0.9);
        EXPECT_EQ(read->m_ExposureExp, 0.7);
        EXPECT_TRUE(read->m_WizSettings.m_MethodSet);
        // A panorama fresh from a file still has to be computed.
        EXPECT_TRUE(read->Lazy());
    }
}

// The repair belongs to reading alone. Writing must leave the panorama in memory as it was, so p
// is checked after the write and the copy after the read.
TEST(PanoramaImage, ARotatingCameraPanoramaWithoutFieldOfViewIsReadAsFlatAndSavedAsItIs)
{
    Scene s;
    ocPanoramaImage p;
    p.SetDocument(&s.doc);
    p.m_FilmPlane = FilmPlaneSwing;
    p.m_Projection = ProjectionCylindrical;
    p.m_HFov = 0;
    p.m_ConnectEnds = true;
    p.m_ProjectionEditable = p.m_FovEditable = false;
    const std::string bytes = octest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        f.m_Document = &s.doc;
        f << &p;
    });
    EXPECT_EQ(p.m_Projection, ProjectionCylindrical);
    EXPECT_FALSE(p.m_ProjectionEditable);
    EXPECT_FALSE(p.m_FovEditable);

    ocPanoramaImage* read = nullptr;
    ASSERT_TRUE(octest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        f.m_Document = &s.doc;
        f >> read;
    }));
    std::unique_ptr<ocPanoramaImage> owner(read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_Projection, ProjectionFlat);
    EXPECT_TRUE(read->m_ProjectionEditable);
    // Editable although m_ConnectEnds is set, unlike in the round trip above: without a field of
    // view the user has to be able to enter one.
    EXPECT_TRUE(read->m_FovEditable);
}

// The panorama's choices (how it was stitched, its film) read as numbers no choice has come back
// as the nearest one its dialogs offer.
TEST(PanoramaImage, ChoicesReadAsNumbersNoChoiceHasComeBackAsOnesTheDialogsOffer)
{
    const int version = ocProjectFile::kCurrentVersion;
    Scene s;
    ocPanoramaImage p;
    p.SetDocument(&s.doc);
    p.SetWidthAndHeight(10, 10);
    // A field of view other than 0 keeps the record out of the case tested above, where reading
    // changes the projection.
    p.m_HFov = 90;
    // Each choice's place in the record: the one number that differs when only it changes.
    auto written = [&] {
        std::vector<long long> numbers;
        const std::string bytes = octest::Written(version, [&](ocProjectFile& f) {
            f.m_Document = &s.doc;
            f << &p;
        });
        // The watch sees each number as it is read. Reals are stored as 0 rather than skipped, so
        // an index in this list equals the count kept by the second watch below.
        ocProjectFile::s_NumberWatch = [&](ocNumberRead& n) {
            if (std::wstring(n.record) == L"ocPanoramaImage")
                numbers.push_back(n.real ? 0 : n.integer);
        };
        ocPanoramaImage* read = nullptr;
        octest::Read(bytes, version, [&](ocProjectFile& f) {
            f.m_Document = &s.doc;
            f >> read;
        });
        // The watch is static and captures locals by reference, so it has to be cleared before
        // they go out of scope.
        ocProjectFile::s_NumberWatch = nullptr;
        delete read;
        return std::make_pair(bytes, numbers);
    };
    // Writes the panorama with the choice one way and then the other, and returns the first index
    // that differs, or -1 if none does. The second choice stays set in p.
    auto placeOf = [&](const std::function<void(bool)>& choose) {
        choose(false);
        const std::vector<long long> before = written().second;
        choose(true);
        const std::vector<long long> after = written().second;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i])
                return static_cast<int>(i);
        return -1;
    };
    const int method = placeOf([&](bool b) { p.m_StitchingMethod = b ? StitchManual : StitchAutomatic; });
    const int film = placeOf([&](bool b) { p.m_FilmPlane = b ? FilmPlaneSwing : FilmPlaneFlat; });
    ASSERT_GE(method, 0);
    ASSERT_GE(film, 0);

    // Both choices are left at their second value here, so the record holds StitchManual and
    // FilmPlaneSwing.
    const std::string bytes = written().first;
    // One number below the valid range and one above: -7 has to end at the lowest choice, 1000 at
    // the highest.
    for (const long long hostile : {-7LL, 1000LL})
    {
        int seen = 0;
        ocProjectFile::s_NumberWatch = [&](ocNumberRead& n) {
            if (std::wstring(n.record) == L"ocPanoramaImage")
            {
                // n is a reference, so the reader carries on with the replaced number instead of
                // the one in the bytes.
                if (seen == method || seen == film)
                    n.integer = hostile;
                // Counts every number of this record, replaced or not. Counting only some would
                // shift the places found by placeOf.
                ++seen;
            }
        };
        ocPanoramaImage* read = nullptr;
        const bool opened = octest::Read(bytes, version, [&](ocProjectFile& f) {
            f.m_Document = &s.doc;
            f >> read;
        });
        ocProjectFile::s_NumberWatch = nullptr;
        std::unique_ptr<ocPanoramaImage> owner(read);
        // An impossible choice must not make the whole file fail to open.
        ASSERT_TRUE(opened && read) << hostile;
        const bool low = hostile < 0;
        EXPECT_EQ(static_cast<int>(read->m_StitchingMethod), low ? StitchAutomatic : StitchManualDocument) << hostile;
        EXPECT_EQ(static_cast<int>(read->m_FilmPlane), low ? FilmPlaneFlat : FilmPlaneSwing) << hostile;
    }
}

TEST(PanoramaGeometry, PositionsOverlapsAndSeamLinks)
{
    Placed s;
    std::vector<ocAlignableImage*>& w = s.w;
    ocPanoramaImage* p = s.panorama;
    // Moving the first wrapper shifts the whole chain, as a position is the sum of the offsets up
    // to it: the third lies at 5 + 61 + 62 = 128 across and 7 - 1 - 2 = 4 down.
    w[0]->m_DeltaX = 5;
    w[0]->m_DeltaY = 7;
    EXPECT_EQ(p->GetPosition(w[0]), ocPoint(5, 7));
    EXPECT_EQ(p->GetPosition(w[2]), ocPoint(5 + 61 + 62, 7 - 1 - 2));
    Scene other;
    other.AddPhoto(10, 10, kGrey);
    ocAlignableImage* stranger = WrappersOf(other.MakePanorama())[0];
    // A wrapper of another panorama gives the origin, which callers cannot tell from a real
    // position there.
    EXPECT_EQ(p->GetPosition(stranger), ocPoint(0, 0));

    // The second wrapper lies 61 right and 1 up of the first: the overlap starts at its left edge
    // and the first's top edge.
    ASSERT_GT(w[1]->OverlapWidth(), 0);
    // The rectangle takes left, right, top, bottom: here it starts at 66 across and 7 down.
    EXPECT_EQ(p->GetOverlap(w[0], w[1]),
              ocRect(5 + 61, 5 + 61 + w[1]->OverlapWidth(), 7, 7 + w[1]->OverlapHeight()));
    // Order matters: the pair does overlap, but with the later wrapper first the result is empty.
    EXPECT_EQ(p->GetOverlap(w[1], w[0]), ocRect(0, 0, 0, 0));
    // The third wrapper starts 123 right of the first, beyond its 100 columns.
    EXPECT_EQ(p->GetOverlap(w[0], w[2]), ocRect(0, 0, 0, 0));

    p->MakeSeamsValid();
    EXPECT_TRUE(p->m_SeamsValid);
    ocSeam* seam = p->GetSeam(w[0], w[1]);
    EXPECT_EQ(w[0]->m_LeftSeam, nullptr);
    EXPECT_EQ(w[0]->m_RightSeam, seam);
    EXPECT_EQ(w[1]->m_LeftSeam, seam);
    EXPECT_EQ(w[1]->m_RightSeam, nullptr);
    EXPECT_EQ(w[0]->m_Next, w[1]);
    // The m_Next chain follows the order of the wrappers and needs no seam: there is none between
    // these two.
    EXPECT_EQ(w[1]->m_Next, w[2]);
    EXPECT_EQ(w[2]->m_Next, nullptr);

    // Clears the flag so that the next MakeSeamsValid builds the links anew. After the decorations
    // are gone, it has to null the seam links and still keep the m_Next chain.
    p->InvalidateHighQCache();
    EXPECT_FALSE(p->m_SeamsValid);
    p->SetDecorations(nullptr);
    EXPECT_EQ(p->GetSeam(w[0], w[1]), nullptr);
    p->MakeSeamsValid();
    EXPECT_EQ(w[0]->m_RightSeam, nullptr);
    EXPECT_EQ(w[1]->m_LeftSeam, nullptr);
    EXPECT_EQ(w[0]->m_Next, w[1]);
}

TEST(PanoramaGeometry, FieldsOfView)
{
    struct Case
    {
        const char* what;
        FilmPlane plane;
        bool connect;
        int width, sourceWidth;
        // The expected angles can be worked out by hand. Full circle: the ends repeat one
        // photograph, so 3600 - 400 = 3200 pixels make 360 degrees and 3600 make 405. Partial:
        // 1200 / 400 = 3 photographs of 50 degrees. Flat film: 3142 / 1000 = 3.142 radians, about
        // 180.02 degrees, within the tolerance of 0.05.
        double focal, hfov;
    } cases[] = {
        {"rotating camera, full circle", FilmPlaneSwing, true, 3600, 400, 1000, 405.0},
        {"rotating camera, partial", FilmPlaneSwing, false, 1200, 400, 1000, 3 * 50.0},
        {"flat film, from focal length", FilmPlaneFlat, false, 3142, 400, 1000, 180.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene s;
        s.AddPhoto(c.sourceWidth, 300, kGrey);
        s.AddPhoto(c.sourceWidth, 300, kGrey);
        ocPanoramaImage* p = s.MakePanorama();
        p->m_FilmPlane = c.plane;
        p->SetConnectEnds(c.connect);
        p->m_FocalLength = c.focal;
        p->m_Projection = ProjectionCylindrical;
        // Only the first wrapper gets an angle. The two rotating camera cases build on it, while
        // the flat one has to ignore it.
        WrappersOf(p)[0]->m_HFov = 50.0;
        p->SetWidthAndHeight(c.width, 300);
        p->ComputeFOV();
        EXPECT_NEAR(p->m_HFov, c.hfov, 0.05);
        EXPECT_EQ(p->m_Projection, ProjectionCylindrical);
        EXPECT_FALSE(p->m_ProjectionEditable);
        // Holds for the full circle too, although SetConnectEnds(true) cleared this flag in the
        // earlier test.
        EXPECT_TRUE(p->m_FovEditable);
        EXPECT_GT(p->m_VFovAbove, 0);
        // Nothing shifts the picture up or down, so the horizon lies in the middle and both halves
        // are equal.
        EXPECT_NEAR(p->m_VFovAbove, p->m_VFovBelow, 1e-9);
    }

    // A full circle whose ends do not advance has no field of view: flat and editable.
    Scene s;
    s.AddPhoto(100, 100, kGrey);
    s.AddPhoto(100, 100, kGrey);
    ocPanoramaImage* p = s.MakePanorama();
    p->m_FilmPlane = FilmPlaneFlat;
    p->SetConnectEnds(true);
    // As wide as a single photograph, so 100 - 100 leaves no pixels to stand for the 360 degrees.
    p->SetWidthAndHeight(100, 100);
    // Starts from a curved projection so that the fall back to flat is visible.
    p->m_Projection = ProjectionSpherical;
    p->ComputeFOV();
    EXPECT_EQ(p->m_HFov, 0.0);
    EXPECT_EQ(p->m_Projection, ProjectionFlat);
    EXPECT_TRUE(p->m_ProjectionEditable);
    EXPECT_TRUE(p->m_FovEditable);
}
