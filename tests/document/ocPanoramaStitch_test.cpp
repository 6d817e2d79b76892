// Stitching synthetic panoramas: photographs of one textured sphere taken by a camera of known
// focal length, roll and headings are stitched through the document's driver, and the offsets,
// the detected roll, the refined focal length, the seams and the rendered pixels must come back
// as the camera made them.
#include "panorama_support.h"
#include "round_support.h"

#include "align/ocAlignRect.h"
#include "decorations/ocSeam.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"
#include "stages/ocCropImage.h"
#include "stages/ocUnsharpImage.h"
#include "support/cancelling_user.h"
#include "support/image_bytes.h"
#include "support/octest.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace panotest;
using aligntest::Camera;
using aligntest::kPi;

namespace
{
// Three photographs from headings `step` degrees apart, in a document whose camera holds the
// focal length in millimetres (36 mm film, the long side of the photographs).
struct SphereRow : Scene
{
    Camera camera;
    ListOfImages selection;

    SphereRow(double focal, double roll, double step, int count = 3, int width = 360, int height = 270,
              bool wide = true)
        : Scene(wide), camera{focal, 0.0, 0.0, roll, 0.0, width, height}
    {
        for (int i = 0; i < count; ++i)
        {
            Camera c = camera;
            c.heading = step * i;
            selection.Append(AddPhoto(width, height, aligntest::SphereView(c)));
        }
        doc.m_FocalLength = Millimetres(focal);
        doc.m_FocalLengthConfidence = ConfidenceCertain;
        doc.m_AutoFineTune = false;
        doc.m_Projection = ProjectionSpherical;
    }

    double Millimetres(double pixels) const { return pixels * doc.m_FilmLongSide / camera.width; }
    // The horizontal offset between neighbours in panorama pixels of the spherical projection.
    double Step(double degrees) const { return camera.focalLength * degrees * kPi / 180; }
};
} // namespace

TEST(Stitch, SyntheticRowComesBackAtTheCameraOffsets)
{
    SphereRow row(500, 0.0, 24);
    ocPanoramaImage* p = row.doc.Stitch(&row.selection, false);
    ASSERT_TRUE(p);
    EXPECT_TRUE(row.doc.m_ResultImages.Find(p));
    EXPECT_TRUE(p->m_Rendered);
    const std::vector<ocAlignableImage*> w = WrappersOf(p);
    ASSERT_EQ(w.size(), 3u);
    for (int i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(w[i]->m_DeltaX, row.Step(24), 2.0);
        EXPECT_NEAR(w[i]->m_DeltaY, 0, 2.0);
        EXPECT_EQ(w[i]->m_Reference, w[i - 1]);
        ocSeam* seam = p->GetSeam(w[i - 1], w[i]);
        ASSERT_TRUE(seam);
        EXPECT_GT(seam->Rows(), 200);
    }
    // The panorama spans both steps plus one warped photograph; its horizontal field of view
    // follows from the focal length.
    EXPECT_NEAR(p->m_Width, w[0]->AlignableWidth() + 2 * row.Step(24), 4);
    EXPECT_NEAR(p->m_HFov, p->m_Width * 360.0 / (2 * kPi * 500), 0.01);
    EXPECT_TRUE(p->m_WizSettings.m_MethodSet);
    EXPECT_TRUE(p->m_WizSettings.m_CameraSet);

    // Every row across the middle is painted: no empty band between the photographs.
    const int y = p->m_Height / 2;
    const unsigned short* line = p->ScanLine(y);
    ASSERT_TRUE(line);
    int uncovered = 0;
    const int from = static_cast<int>(row.Step(12)), to = p->m_Width - from;
    for (int x = from; x < to; ++x)
        uncovered += line[x * 3] & 1;
    EXPECT_EQ(uncovered, 0);
}

// A stitch notes its steps in the debug log (the offsets, the warped corners of each
// photograph): none of it reaches the error stream, where it would bury what a failing test says.
TEST(Stitch, LeavesItsDebugNotesOffTheErrorStream)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string errors;
    ASSERT_EQ(octest::Run({self, "--gtest_filter=Stitch.SyntheticRowComesBackAtTheCameraOffsets"}, nullptr, &errors),
              0)
        << errors;
    EXPECT_EQ(errors.find("Debug:"), std::string::npos) << errors;
}

TEST(Stitch, RotatedCameraRollIsDetectedAndLevelled)
{
    for (double roll : {-2.0, 3.0})
    {
        SCOPED_TRACE(roll);
        SphereRow row(500, roll, 24);
        ocPanoramaImage* p = row.doc.Stitch(&row.selection, false);
        ASSERT_TRUE(p);
        const std::vector<ocAlignableImage*> w = WrappersOf(p);
        for (ocAlignableImage* wrapper : w)
            EXPECT_NEAR(wrapper->m_Roll, roll, 0.3);
        // Levelled photographs line up horizontally.
        EXPECT_NEAR(w[1]->m_DeltaY, 0, 2.0);
        EXPECT_NEAR(w[2]->m_DeltaY, 0, 2.0);
    }
}

TEST(Stitch, GuessedFocalLengthIsRefinedOnTheCentralPair)
{
    SphereRow row(450, 0.0, 20);
    row.doc.m_FocalLengthConfidence = ConfidenceGuess;
    row.doc.m_FocalLength = row.Millimetres(450) * 1.25;
    ocPanoramaImage* p = row.doc.Stitch(&row.selection, false);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->m_FocalLength, 450, 450 * 0.03);
    EXPECT_NEAR(row.doc.m_FocalLength, row.Millimetres(450), row.Millimetres(450) * 0.03);
    EXPECT_EQ(p->m_WizSettings.m_FocalLength, row.doc.m_FocalLength);
    EXPECT_NEAR(WrappersOf(p)[1]->m_DeltaX, row.Step(20), 3.0);
}

namespace
{
// The names of the files that appear complete in a folder while `run` runs, each once: the safe
// writer renames a file into place when it is whole, and closes a scratch file of its own name,
// which shows once more when its empty claim is closed.
std::vector<std::string> FilesWrittenDuring(const std::string& folder, const std::function<void()>& run)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    run();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;)
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            // A file written beside its final name shows when it is moved there; one made under its
            // own name, when it is closed.
            const bool fresh = event->len > 0 && std::string(event->name).find(".part") != std::string::npos;
            if (event->len > 0 && !fresh && std::find(names.begin(), names.end(), event->name) == names.end())
                names.push_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    return names;
}
} // namespace

// The central pair is warped again with the lens its refinement finds, so its first warp is
// dropped, never written to swap files: each photograph's warp is swapped out once.
TEST(Stitch, TheCentralPairsFirstWarpIsNeverWrittenToASwapFile)
{
    SphereRow row(450, 0.0, 20);
    row.doc.m_FocalLengthConfidence = ConfidenceGuess;
    row.doc.m_FocalLength = row.Millimetres(450) * 1.25;
    row.doc.m_SwapOutImages = true;
    ocPanoramaImage* p = nullptr;
    const std::vector<std::string> written = FilesWrittenDuring(
        std::string(Cor_UserTempFolder().fn_str()), [&] { p = row.doc.Stitch(&row.selection, false); });
    ASSERT_TRUE(p);
    std::vector<std::string> warps;
    for (const std::string& name : written)
        if (name.find("warped") != std::string::npos)
            warps.push_back(name);
    EXPECT_EQ(warps.size(), 3u) << ::testing::PrintToString(written);
}

TEST(Stitch, ErrorsAndRefusals)
{
    // One photograph: the two-image message, no panorama left behind.
    {
        Scene s;
        ListOfImages one;
        one.Append(s.AddPhoto(50, 40, aligntest::PlaneView(0, 0)));
        const size_t before = s.doc.m_AllImages.GetCount();
        EXPECT_EQ(s.doc.Stitch(&one, false), nullptr);
        EXPECT_EQ(s.doc.m_AllImages.GetCount(), before);
    }
    // Photographs of different sizes are refused unless the method is the manual document.
    {
        Scene s;
        ListOfImages two;
        two.Append(s.AddPhoto(60, 40, aligntest::PlaneView(0, 0)));
        two.Append(s.AddPhoto(50, 40, aligntest::PlaneView(30, 0)));
        ocPanoramaImage* p = s.doc.CreatePanoramaImage(StitchAutomatic, &two, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Stitch(true, ConfidenceCertain, false, false),
                  wxString("For photo stitching, the images must all be the same size."));
        EXPECT_FALSE(s.doc.Stitch(p));
        EXPECT_FALSE(s.doc.m_ResultImages.Find(p));
        EXPECT_FALSE(p->m_Rendered);

        ocPanoramaImage* document = s.doc.CreatePanoramaImage(StitchManualDocument, &two, true);
        EXPECT_FALSE(document->m_ConnectEnds);
        EXPECT_EQ(document->m_Projection, ProjectionFlat);
        EXPECT_EQ(document->m_Sources.GetCount(), 2u);
        EXPECT_EQ(document->Stitch(true, ConfidenceCertain, false, false), wxString());
        EXPECT_TRUE(document->m_Rendered);
    }
}

TEST(Stitch, FullCircleRepeatsTheFirstPhotographOnce)
{
    // Three photographs of a swing lens of 150 degrees, a third of a turn apart: they go round.
    Scene s;
    const SkyPicture sky{288, 7};
    ListOfImages three;
    for (double heading : {0.0, 120.0, 240.0})
    {
        const Camera c{120 / (150 * kPi / 180), 0.0, 0.0, 0.0, heading, 120, 80};
        three.Append(s.AddPhoto(120, 80, aligntest::SwingView(c, sky)));
    }
    s.doc.m_FilmPlane = FilmPlaneSwing;
    s.doc.m_HFOV = 150;
    ocPanoramaImage* p = s.doc.CreatePanoramaImage(StitchAutomatic, &three, true);
    ASSERT_TRUE(p);
    std::vector<ocAlignableImage*> w = WrappersOf(p);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[3]->m_Source, w[0]->m_Source);
    EXPECT_TRUE(dynamic_cast<ocAlignableFullFilterImage*>(w[0]));
    EXPECT_FALSE(dynamic_cast<ocAlignableFlatSourceImage*>(w[0]));
    p->Stitch(true, ConfidenceCertain, false, false);
    EXPECT_EQ(p->m_Sources.GetCount(), 4u);
    p->Stitch(false, ConfidenceCertain, false, false);
    EXPECT_EQ(p->m_Sources.GetCount(), 4u);
}

namespace
{
// What an unattended question about photographs that do not close a circle writes.
const char kNoCircle[] = "do not close a full circle";

struct RingStitch
{
    ocPanoramaImage* panorama;
    std::string said;
};

// A stitch of the photographs as a 360 degree panorama, and what its message boxes wrote.
RingStitch StitchRing(ocPanoramaDoc& doc, ListOfImages& photos)
{
    testing::internal::CaptureStderr();
    ocPanoramaImage* p = doc.Stitch(&photos, true);
    return RingStitch{p, testing::internal::GetCapturedStderr()};
}
} // namespace

TEST(Stitch, PhotographsGoingRoundCloseTheCircleOneTurnAfterTheFirst)
{
    // Six photographs of 84 degrees, 60 degrees apart.
    SphereRow row(200, 0.0, 60, 6);
    const RingStitch ring = StitchRing(row.doc, row.selection);
    ocPanoramaImage* p = ring.panorama;
    ASSERT_TRUE(p);
    EXPECT_EQ(ring.said.find(kNoCircle), std::string::npos) << ring.said;
    EXPECT_TRUE(p->m_ConnectEnds);
    const std::vector<ocAlignableImage*> w = WrappersOf(p);
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[6]->m_Source, w[0]->m_Source);
    // A turn of the spherical projection is 2 pi focal lengths; the rows are degrees as the
    // columns are.
    EXPECT_NEAR(p->GetPosition(w[6]).x - p->GetPosition(w[0]).x, 2 * kPi * 200, 2 * kPi * 200 * 0.01);
    EXPECT_NEAR(p->m_VFovAbove + p->m_VFovBelow, p->m_Height * 180 / (kPi * 200), 1.0);
}

// Correlation finds an overlap for the pair that would close the circle whatever the photographs
// show: a row that does not go round is stitched as the partial panorama it is, its lens and
// field of view those of the camera that took it.
TEST(Stitch, PhotographsThatDoNotGoRoundAreStitchedAsAPartialPanorama)
{
    const struct
    {
        const char* name;
        double focal, step;
        int count;
        Confidence confidence;
    } cases[] = {{"two photographs, lens known", 500, 24, 2, ConfidenceCertain},
                 {"three photographs, lens guessed", 450, 20, 3, ConfidenceGuess}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SphereRow row(c.focal, 0.0, c.step, c.count);
        row.doc.m_FocalLengthConfidence = c.confidence;
        if (c.confidence == ConfidenceGuess)
            row.doc.m_FocalLength = row.Millimetres(c.focal) * 1.25;
        const size_t before = row.doc.m_AllImages.GetCount();
        const RingStitch ring = StitchRing(row.doc, row.selection);
        ocPanoramaImage* p = ring.panorama;
        ASSERT_TRUE(p);
        EXPECT_NE(ring.said.find(kNoCircle), std::string::npos) << ring.said;
        EXPECT_FALSE(p->m_ConnectEnds);
        EXPECT_FALSE(p->m_WizSettings.m_360DegreePanorama);
        const std::vector<ocAlignableImage*> w = WrappersOf(p);
        ASSERT_EQ(w.size(), static_cast<size_t>(c.count));
        // The repeat of the first photograph is gone from the document too.
        EXPECT_EQ(row.doc.m_AllImages.GetCount(), before + c.count + 1);
        EXPECT_NEAR(p->m_FocalLength, c.focal, c.focal * 0.03);
        for (int i = 1; i < c.count; ++i)
        {
            EXPECT_NEAR(w[i]->m_DeltaX, row.Step(c.step), 3.0) << i;
            EXPECT_NEAR(w[i]->m_DeltaY, 0, 2.0) << i;
        }
        EXPECT_NEAR(p->m_HFov, p->m_Width * 180 / (kPi * c.focal), p->m_HFov * 0.03);
        EXPECT_NEAR(p->m_VFovAbove + p->m_VFovBelow, p->m_Height * 180 / (kPi * c.focal), 1.0);
    }
}

namespace
{
// A row of photographs 360 x 270 whose lens gives each about 62 degrees across: ordinary ones at a
// focal length of 300 pixels, or a swing lens's at 333 columns to the radian, taken `step` degrees
// apart.
struct CoverageRow : Scene
{
    static constexpr double kFocal = 300, kSwing = 333.05;

    CoverageRow(FilmPlane plane, int count, double step)
    {
        doc.m_FilmPlane = plane;
        doc.m_AutoFineTune = false;
        // The wizard's defaults: a focal length to be found, a spherical panorama; a swing lens
        // makes a cylinder and, here, its field of view is known.
        doc.m_FocalLengthConfidence = ConfidenceDetect;
        doc.m_Projection = plane == FilmPlaneSwing ? ProjectionCylindrical : ProjectionSpherical;
        doc.m_HFOV = plane == FilmPlaneSwing ? 360 * 180 / (kPi * kSwing) : 0.0;
        for (int i = 0; i < count; ++i)
        {
            Camera c{plane == FilmPlaneSwing ? kSwing : kFocal, 0.0, 0.0, 0.0, step * i, 360, 270};
            selection.Append(AddPhoto(360, 270, plane == FilmPlaneSwing ? aligntest::SwingView(c)
                                                                         : aligntest::SphereView(c)));
        }
    }

    // Columns of the panorama to the radian.
    double Scale() const { return doc.m_FilmPlane == FilmPlaneSwing ? kSwing : kFocal; }

    ListOfImages selection;
};
} // namespace

// Stitched as a 360 degree panorama, a row that goes round closes its circle without a question,
// one turn of its lens long; a row that covers less of the circle is offered as the partial
// panorama it is, whatever overlap correlation finds between its ends.
TEST(Stitch, OnlyARowThatGoesRoundClosesTheCircle)
{
    const double photo = 2 * std::atan(180 / CoverageRow::kFocal) * 180 / kPi;
    const struct
    {
        double coverage;
        int count;
    } rows[] = {{360, 8}, {340, 7}, {270, 6}, {180, 4}, {90, 2}};
    for (FilmPlane plane : {FilmPlaneFlat, FilmPlaneSwing})
        for (const auto& r : rows)
        {
            const bool ring = r.coverage == 360;
            const double step = ring ? 360.0 / r.count : (r.coverage - photo) / (r.count - 1);
            SCOPED_TRACE(testing::Message() << (plane == FilmPlaneSwing ? "swing lens, " : "ordinary lens, ")
                                            << r.coverage << " degrees in " << r.count << " photographs");
            CoverageRow row(plane, r.count, step);
            const RingStitch stitched = StitchRing(row.doc, row.selection);
            ocPanoramaImage* p = stitched.panorama;
            ASSERT_TRUE(p);
            EXPECT_EQ(stitched.said.find(kNoCircle) == std::string::npos, ring) << stitched.said;
            EXPECT_EQ(p->m_ConnectEnds, ring);
            const std::vector<ocAlignableImage*> w = WrappersOf(p);
            ASSERT_EQ(w.size(), static_cast<size_t>(ring ? r.count + 1 : r.count));
            if (ring)
            {
                const double turn = plane == FilmPlaneSwing ? p->m_Width - w[0]->m_Width
                                                            : p->GetPosition(w.back()).x - p->GetPosition(w[0]).x;
                EXPECT_NEAR(turn, 2 * kPi * row.Scale(), 2 * kPi * row.Scale() * 0.02);
            }
            else
                EXPECT_NEAR(p->m_HFov, r.coverage, r.coverage * 0.06);
        }
    // A swing lens whose field of view is not known cannot tell a set that goes round from a row
    // whose ends happen to look alike: even a full round is asked about.
    CoverageRow unknown(FilmPlaneSwing, 8, 45);
    unknown.doc.m_HFOV = 0;
    const RingStitch stitched = StitchRing(unknown.doc, unknown.selection);
    ASSERT_TRUE(stitched.panorama);
    EXPECT_NE(stitched.said.find(kNoCircle), std::string::npos) << stitched.said;
    EXPECT_FALSE(stitched.panorama->m_ConnectEnds);
}

TEST(Stitch, RollFromSummedOffsets)
{
    EXPECT_NEAR(ocPanoramaImage::RollFromDrift(2000, -70), 2.0, 0.01);
    EXPECT_EQ(ocPanoramaImage::RollFromDrift(300, -100), 5.0);
    EXPECT_EQ(ocPanoramaImage::RollFromDrift(300, 100), -5.0);
    EXPECT_EQ(ocPanoramaImage::RollFromDrift(0.5, -100), 0.0);
}

namespace
{
// The three hill photographs, imported into the document, in order.
ListOfImages ImportHill(Scene& s)
{
    ListOfImages photos;
    for (const char* name : {"hill/1Hill.JPG", "hill/2Hill.JPG", "hill/3Hill.JPG"})
    {
        ocImage* photo = new ocImage;
        photo->m_Document = &s.doc;
        photo->m_Type = wxS("imported");
        EXPECT_TRUE(photo->OpenFile(wxString::FromUTF8(octest::DataPath(name)), false)) << name;
        s.doc.AddImageToList(photo, &s.doc.m_ImportedImages);
        photos.Append(photo);
    }
    return photos;
}
} // namespace

TEST(Stitch, HillPhotographsWithoutLensModelAlignAtTheirKnownOffsets)
{
    Scene s;
    s.doc.m_FilmPlane = FilmPlaneSwing;
    ListOfImages photos = ImportHill(s);
    ocPanoramaImage* p = s.doc.Stitch(&photos, false);
    ASSERT_TRUE(p);
    const std::vector<ocAlignableImage*> w = WrappersOf(p);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[1]->m_DeltaX, 150, 3);
    EXPECT_NEAR(w[1]->m_DeltaY, -22, 3);
    EXPECT_NEAR(w[2]->m_DeltaX, 134, 3);
    EXPECT_NEAR(w[2]->m_DeltaY, -22, 3);
    // Laid out so that no photograph lies above the top edge.
    EXPECT_EQ(p->GetPosition(w[2]).y, 0);
    EXPECT_EQ(p->m_Width, 150 + 134 + 400);
    EXPECT_EQ(p->m_Height, 300 + 44);
}

TEST(Stitch, HillPhotographsMakeAPlausiblePanoramaThatImageMagickReads)
{
    Scene s;
    ListOfImages photos = ImportHill(s);
    ocPanoramaImage* p = s.doc.Stitch(&photos, false);
    ASSERT_TRUE(p);
    const std::vector<ocAlignableImage*> w = WrappersOf(p);
    ASSERT_EQ(w.size(), 3u);
    // The row drifts 44 pixels up over 284 across: a roll of about 9 degrees, limited to 5, which
    // levels most of the drift.
    for (ocAlignableImage* wrapper : w)
        EXPECT_EQ(wrapper->m_Roll, 5.0);
    EXPECT_NEAR(w[1]->m_DeltaX, 150, 15);
    EXPECT_NEAR(w[2]->m_DeltaX, 134, 15);
    for (int i : {1, 2})
    {
        EXPECT_LT(w[i]->m_DeltaY, -3);
        EXPECT_GT(w[i]->m_DeltaY, -16);
    }
    EXPECT_TRUE(p->GetSeam(w[0], w[1]));
    EXPECT_TRUE(p->GetSeam(w[1], w[2]));
    EXPECT_GT(p->m_Width, 600);
    EXPECT_LT(p->m_Width, 800);
    EXPECT_GT(p->m_Height, 300);
    EXPECT_LT(p->m_Height, 400);

    // No empty band: along the row through the middle of the central photograph, every column
    // from the first photograph's centre to the last one's holds picture.
    const ocPoint c = p->GetPosition(w[1]);
    const int y = c.y + w[1]->m_Height / 2;
    const unsigned short* line = p->ScanLine(y);
    ASSERT_TRUE(line);
    int uncovered = 0;
    for (int x = w[0]->m_Width / 2; x < p->GetPosition(w[2]).x + w[2]->m_Width / 2; ++x)
        uncovered += line[x * 3] & 1;
    EXPECT_EQ(uncovered, 0);

    const std::string path = octest::MakeTempDir("hill") + "/hill.png";
    const wxColour white = *wxWHITE;
    ASSERT_TRUE(p->SaveToFile(wxString::FromUTF8(path), Samples8, false, nullptr, 0, white, 0, white, 0,
                              *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    std::string out;
    ASSERT_EQ(octest::Run({"identify", "-format", "%w %h", path}, &out), 0);
    EXPECT_EQ(out, std::to_string(p->m_Width) + " " + std::to_string(p->m_Height));
}

// Two or three hill photographs under the 360 degree default give the partial panorama the same
// photographs give without the closure, pixel for pixel: the lens is refined afresh, from where
// the stitch began.
TEST(Stitch, HillPhotographsUnderThe360DegreeDefaultMakeThePartialPanorama)
{
    for (Confidence confidence : {ConfidenceDetect, ConfidenceGuess})
    for (int count : {2, 3})
    {
        SCOPED_TRACE(testing::Message() << count << " photographs, confidence " << confidence);
        auto select = [count, confidence](Scene& s) {
            s.doc.m_FocalLengthConfidence = confidence;
            ListOfImages photos = ImportHill(s);
            while (static_cast<int>(photos.GetCount()) > count)
                photos.DeleteNode(photos.GetLast());
            return photos;
        };
        Scene partial, circle;
        ListOfImages some = select(partial), all = select(circle);
        ocPanoramaImage* expected = partial.doc.Stitch(&some, false);
        ASSERT_TRUE(expected);
        const RingStitch ring = StitchRing(circle.doc, all);
        ocPanoramaImage* p = ring.panorama;
        ASSERT_TRUE(p);
        EXPECT_NE(ring.said.find(kNoCircle), std::string::npos) << ring.said;
        EXPECT_FALSE(p->m_ConnectEnds);
        EXPECT_EQ(p->m_Width, expected->m_Width);
        EXPECT_EQ(p->m_Height, expected->m_Height);
        EXPECT_DOUBLE_EQ(p->m_HFov, expected->m_HFov);
        // A row of ordinary photographs spans less than half a turn.
        EXPECT_LT(p->m_HFov, 180);
        EXPECT_DOUBLE_EQ(circle.doc.m_FocalLength, partial.doc.m_FocalLength);
        EXPECT_EQ(octest::Differing(octest::WholeImage(p), octest::WholeImage(expected)), 0u);
    }
}

namespace
{
bool g_stoppedInsideLoop = false;

// The user presses the dialog's button once the given number of updates has been shown.
struct StoppingUser : octest::CancellingUser
{
    explicit StoppingUser(int updates)
        : CancellingUser([updates, shown = 0](int, bool) mutable {
              if (++shown < updates)
                  return false;
              g_stoppedInsideLoop = ocWorkerPool::InsideLoop();
              return true;
          })
    {
    }
};
} // namespace

TEST(Stitch, CancelledStitchLeavesNoPanorama)
{
    for (int updates : {1, 3, 8})
    {
        SCOPED_TRACE(updates);
        SphereRow row(500, 0.0, 24);
        const size_t before = row.doc.m_AllImages.GetCount();
        {
            StoppingUser user(updates);
            EXPECT_EQ(row.doc.Stitch(&row.selection, false), nullptr);
            EXPECT_EQ(app->Progress(), 2);
        }
        EXPECT_TRUE(row.doc.m_ResultImages.IsEmpty());
        EXPECT_EQ(row.doc.m_AllImages.GetCount(), before);
    }
}

TEST(Stitch, InterruptedRestitchStillAlignsAndRenders)
{
    SphereRow row(500, 0.0, 24);
    ocPanoramaImage* p = row.doc.Stitch(&row.selection, false);
    ASSERT_TRUE(p);
    const int dx = WrappersOf(p)[1]->m_DeltaX;
    p->m_Rendered = false;
    {
        StoppingUser user(2);
        EXPECT_EQ(p->Restitch(ConfidenceCertain, ChoiceKeep, ChoiceKeep), wxString());
        EXPECT_EQ(app->Progress(), 1);
    }
    EXPECT_TRUE(p->m_Rendered);
    EXPECT_NEAR(WrappersOf(p)[1]->m_DeltaX, dx, 1);
    EXPECT_EQ(p->m_Sources.GetCount(), 3u);
}

namespace
{
// A row of three photographs that keeps every stage of the stitch busy: roll to detect, a
// guessed focal length to refine, every pair fine tuned, the exposure stretched.
struct BusyRow : SphereRow
{
    explicit BusyRow(bool wide) : SphereRow(640, 1.5, 24, 3, 800, 600, wide)
    {
        doc.m_FocalLengthConfidence = ConfidenceGuess;
        doc.m_FocalLength = Millimetres(640) * 1.1;
        doc.m_AutoFineTune = true;
        doc.m_AutoCorrection = true;
    }
};

template <typename T>
void Append(std::vector<unsigned char>& bytes, const T& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// Every pixel of an image's buffers and its size.
void AppendPixels(std::vector<unsigned char>& bytes, ocImage* image)
{
    Append(bytes, image->m_Width);
    Append(bytes, image->m_Height);
    const size_t pixels = static_cast<size_t>(image->m_Width) * image->m_Height;
    if (image->m_Raw)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(image->m_Raw->m_Pixels);
        bytes.insert(bytes.end(), p, p + pixels * 6);
        image->ComputeRaster();
    }
    if (image->m_Raster)
        bytes.insert(bytes.end(), image->m_Raster, image->m_Raster + pixels * 4);
}

// What a stitch of the busy row leaves, as bytes: the placement and lens of every photograph,
// the fine-tune rectangles, the panorama, and the panorama cropped and sharpened.
std::vector<unsigned char> StitchedBytes(bool wide)
{
    BusyRow row(wide);
    ocPanoramaImage* p = row.doc.Stitch(&row.selection, false);
    if (!p)
        return {};
    std::vector<unsigned char> bytes;
    for (ocAlignableImage* w : WrappersOf(p))
    {
        for (int v : {w->m_DeltaX, w->m_DeltaY})
            Append(bytes, v);
        for (double v : {w->m_Roll, w->m_FocalLength, w->m_Exposure, w->m_ExposureRatio})
            Append(bytes, v);
        for (ocDecoration* d : w->m_Decorations)
            if (ocAlignRect* r = dynamic_cast<ocAlignRect*>(d))
            {
                Append(bytes, r->GetRect());
                Append(bytes, r->m_Vector);
            }
    }
    AppendPixels(bytes, p);
    ocCropImage* crop = new ocCropImage(p);
    crop->SetDocument(&row.doc);
    crop->SetColor(&row.doc.m_ColorCorrection);
    row.doc.AddImageToList(crop, &row.doc.m_ResultImages);
    crop->SetDefaultCrop(true, row.doc.m_CropStyle);
    crop->Create();
    crop->LoadRaw(QualityNormal);
    AppendPixels(bytes, crop);
    ocUnsharpImage* sharp = new ocUnsharpImage(crop);
    sharp->SetDocument(&row.doc);
    sharp->SetColor(&row.doc.m_ColorCorrection);
    row.doc.AddImageToList(sharp, &row.doc.m_ResultImages);
    sharp->SetWidthAndHeight(crop->m_Width, crop->m_Height);
    sharp->Create();
    sharp->LoadRaw(QualityNormal);
    AppendPixels(bytes, sharp);
    return bytes;
}

// The first byte at which two results differ, or -1.
long long FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long long>(i);
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}
} // namespace

TEST(Stitch, EveryByteIsTheSameOnOneThreadAndOnMany)
{
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        std::vector<unsigned char> alone, together;
        {
            octest::PoolThreads threads(1);
            alone = StitchedBytes(wide);
        }
        {
            octest::PoolThreads threads(std::max(4, ocWorkerPool::Threads()));
            together = StitchedBytes(wide);
        }
        ASSERT_GT(alone.size(), 800u * 600 * 4);
        EXPECT_EQ(FirstDifference(alone, together), -1) << alone.size() << " and " << together.size() << " bytes";
    }
}

TEST(Stitch, CancelWhileWorkersRunLeavesNoPanorama)
{
    octest::PoolThreads threads(4);
    // How many updates a whole stitch shows depends on how the bands fall between the calling
    // thread and the workers, and so on the machine's load: count them once.
    int total = 0;
    {
        BusyRow row(true);
        StoppingUser user(INT_MAX);
        ASSERT_NE(row.doc.Stitch(&row.selection, false), nullptr);
        total = user.Updates();
    }
    ASSERT_GT(total, 100);
    int insideLoop = 0;
    int stopped = 0;
    // The stops fall all over the first half of the stitch: in the calling thread's own steps and
    // between the bands of loops whose other bands run on the workers.
    const int percents[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    for (int percent : percents)
    {
        const int updates = std::max(1, total * percent / 100);
        SCOPED_TRACE(updates);
        BusyRow row(true);
        const size_t before = row.doc.m_AllImages.GetCount();
        g_stoppedInsideLoop = false;
        ocImage* panorama = nullptr;
        int progress = 0;
        bool pressed = false;
        {
            StoppingUser user(updates);
            panorama = row.doc.Stitch(&row.selection, false);
            progress = app->Progress();
            pressed = user.Pressed();
        }
        // On a loaded machine the workers may take so many more bands that a later stitch shows
        // far fewer updates than the one counted: a stop it never reached stopped nothing.
        if (!pressed)
            continue;
        ++stopped;
        EXPECT_EQ(panorama, nullptr);
        EXPECT_EQ(progress, 2);
        insideLoop += g_stoppedInsideLoop ? 1 : 0;
        EXPECT_TRUE(row.doc.m_ResultImages.IsEmpty());
        EXPECT_EQ(row.doc.m_AllImages.GetCount(), before);
    }
    EXPECT_GE(stopped, static_cast<int>(std::size(percents)) / 2);
    EXPECT_GE(insideLoop, 3);
}

// A seam moved and only what it touches rendered again gives the picture a full render of the
// same seams gives, the marks of pixels no photograph covers included.
TEST(Stitch, AMovedSeamRenderedAgainLooksAsAFullRender)
{
    for (int shift : {-15, 15})
        for (bool leftEdge : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (leftEdge ? "left" : "right") << " edge moved by " << shift);
            Scene s(false);
            s.doc.m_FilmPlane = FilmPlaneFlat;
            ListOfImages photos = ImportHill(s);
            ocPanoramaImage* p = s.doc.Stitch(&photos, false);
            ASSERT_TRUE(p);
            const std::vector<ocAlignableImage*> w = WrappersOf(p);
            ocSeam* seam = p->GetSeam(w[0], w[1]);
            ASSERT_NE(seam, nullptr);
            const ocRect b = seam->GetBounds();
            for (int row = b.top; row < b.bottom; ++row)
                if (leftEdge)
                    seam->SetLeftX(seam->GetLeftX(row) + shift, row);
                else
                    seam->SetRightX(seam->GetRightX(row) + shift, row);
            seam->SetChangedLeft(leftEdge);
            seam->SetChangedRight(!leftEdge);
            p->RenderChangedSeams();
            const int width = p->m_Width, height = p->m_Height;
            const std::vector<unsigned char> again(p->RasterLine(0),
                                                   p->RasterLine(0) + static_cast<size_t>(width) * height * 4);
            p->Render(ChoiceKeep, ChoiceKeep);
            ASSERT_EQ(p->m_Width, width);
            int flags = 0, samples = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const unsigned char* full = p->RasterLine(y) + 4 * x;
                    const unsigned char* mine = again.data() + (static_cast<size_t>(y) * width + x) * 4;
                    flags += full[3] != mine[3];
                    samples += full[0] != mine[0] || full[1] != mine[1] || full[2] != mine[2];
                }
            EXPECT_EQ(flags, 0);
            EXPECT_EQ(samples, 0);
        }
}

