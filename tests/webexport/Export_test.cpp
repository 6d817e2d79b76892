// The export run end to end: JPEG files and thumbnails checked by ImageMagick and read back by our
// own loader, shrinking to limits and target sizes, the limit messages, and failed runs that must
// leave the previous file as it was.
#include "image/save_support.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"
#include "support/octest.h"
#include "web_fixture.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

using webtest::Squash;

namespace
{
struct Identified
{
    int width = 0;
    int height = 0;
    int quality = 0;
    double xResolution = 0;
};

Identified Identify(const std::string& path)
{
    std::string out;
    EXPECT_EQ(octest::Run({"identify", "-format", "%w %h %Q %x", path}, &out), 0) << path;
    Identified id;
    std::istringstream(out) >> id.width >> id.height >> id.quality >> id.xResolution;
    return id;
}

// Our own loader's view of a written file.
wxSize LoadedSize(const std::string& path)
{
    ocImage image;
    EXPECT_TRUE(image.OpenFile(wxString::FromUTF8(path), false)) << path;
    return wxSize(image.m_Width, image.m_Height);
}

bool Asked(const std::string& messages)
{
    return messages.find("Can't save") != std::string::npos;
}

size_t FilesIn(const std::string& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// An exporter with chosen limits, that may refuse to resize, and that records what a run's
// workers see.
class LimitedExport : public ocExport
{
public:
    int MaximumImageWidthForExport(ocImage* image, wxString path) override
    {
        return maxWidth >= 0 ? maxWidth : ocExport::MaximumImageWidthForExport(image, path);
    }
    int64_t MaximumFileSizeForExport(ocImage*, wxString) override { return maxFile; }
    bool CanResizeImage() override { return canResize; }
    wxSize TileSize() override { return tile; }
    bool ExportImage() override
    {
        safeName = m_SafeName;
        writtenClass = m_Image->GetClassInfo()->GetClassName();
        writes.push_back(wxSize(m_Image->m_Width, m_Image->m_Height));
        return ocExport::ExportImage();
    }

    int maxWidth = -1;
    int64_t maxFile = 0;
    bool canResize = true;
    wxSize tile = wxSize(1, 1);
    wxString safeName;
    wxString writtenClass;
    std::vector<wxSize> writes;
};

struct ExportRun : ::testing::Test
{
    void SetUp() override
    {
        folder = octest::MakeTempDir("export");
        app->WriteProfileInt(wxS("Settings/JPEG"), wxS("quality"), 75);
    }

    void TearDown() override { app->WriteProfileInt(wxS("Settings/JPEG"), wxS("quality"), 75); }

    ocImage* Synthetic(int w, int h) { return pictures.Synthetic(w, h); }

    bool Run(ocExport& exporter, ocImage* image, const std::string& path, const ExportTemplateInfo* index = nullptr,
             int64_t current = 0, int64_t target = 0)
    {
        return exporter.Export(nullptr, image, wxString::FromUTF8(path), nullptr, Vector2(1, 1), Vector2(0, 0),
                               wxString(), nullptr, nullptr, index, false, current, target);
    }

    webtest::Pictures pictures;
    std::string folder;
};

TEST_F(ExportRun, SyntheticImageAndThumbnailAreJpegsOfTheSettingsQuality)
{
    ocImage* image = Synthetic(400, 100);
    ocExport jpeg;
    ExportTemplateInfo index;
    for (int quality : {75, 40})
    {
        SCOPED_TRACE(quality);
        jpeg.WriteProfileQuality(quality);
        const std::string path = folder + "/Pano " + std::to_string(quality) + ".JPG";
        ASSERT_TRUE(Run(jpeg, image, path, &index));

        const Identified written = Identify(path);
        EXPECT_EQ(written.width, 400);
        EXPECT_EQ(written.height, 100);
        EXPECT_EQ(written.quality, quality);
        EXPECT_EQ(LoadedSize(path), wxSize(400, 100));

        // 320 x 80 after fitting the height, 100 columns cut from each side.
        const std::string thumb = folder + "/Pano " + std::to_string(quality) + "_thumb.jpg";
        EXPECT_EQ(jpeg.m_ThumbFile, wxString::FromUTF8(thumb));
        const Identified small = Identify(thumb);
        EXPECT_EQ(small.width, 120);
        EXPECT_EQ(small.height, 80);
        EXPECT_EQ(small.quality, quality);
        EXPECT_EQ(LoadedSize(thumb), wxSize(120, 80));
        EXPECT_EQ(jpeg.m_ThumbWidth, 120);
        EXPECT_EQ(jpeg.m_ThumbHeight, 80);
        EXPECT_EQ(jpeg.m_ThumbFileSize, static_cast<int64_t>(fs::file_size(thumb)));
    }
    // The run's own fields are cleared; the names stay for the preview.
    EXPECT_EQ(jpeg.m_Image, nullptr);
    EXPECT_TRUE(jpeg.m_Path.empty() && jpeg.m_SafeName.empty());
    EXPECT_EQ(jpeg.m_Name, "Pano 40");
    EXPECT_EQ(jpeg.m_Extension, ".JPG");
    EXPECT_EQ(jpeg.ThumbnailFilename(), wxString::FromUTF8(folder + "/Pano 40_thumb.jpg"));
    EXPECT_EQ(jpeg.HtmlDefaultFilename(), wxString::FromUTF8(folder + "/Pano 40.html"));
    // Only the two images and their thumbnails: nothing left from the runs.
    EXPECT_EQ(FilesIn(folder), 4u);
}

TEST_F(ExportRun, RealPhotographKeepsItsSizeAndResolution)
{
    ocImage* photo = pictures.Adopt(new ocImage);
    const std::string source = octest::DataPath("hill/1Hill.JPG");
    ASSERT_TRUE(photo->OpenFile(wxString::FromUTF8(source), false));

    ocExport jpeg;
    ExportTemplateInfo index;
    index.m_Method = ThumbMethodFit;
    const std::string path = folder + "/hill.jpg";
    ASSERT_TRUE(Run(jpeg, photo, path, &index));

    const Identified original = Identify(source);
    const Identified written = Identify(path);
    EXPECT_EQ(written.width, original.width);
    EXPECT_EQ(written.height, original.height);
    EXPECT_EQ(written.quality, 75);
    EXPECT_DOUBLE_EQ(written.xResolution, original.xResolution);
    EXPECT_EQ(LoadedSize(path), wxSize(original.width, original.height));

    // The picture survives: ImageMagick's error against the original stays small.
    std::string out, err;
    octest::Run({"compare", "-metric", "RMSE", source, path, "null:"}, &out, &err);
    EXPECT_LT(std::stod(err.substr(err.find('(') + 1)), 0.05) << err;

    // Fitted whole into 120 x 80 by the wider ratio, nothing cut.
    const Identified thumb = Identify(folder + "/hill_thumb.jpg");
    const wxSize expected = ocExport::ThumbnailSize(original.width, original.height, index);
    EXPECT_EQ(wxSize(thumb.width, thumb.height), expected);
    EXPECT_TRUE(expected.x == 120 || expected.y == 80);
}

TEST_F(ExportRun, ThumbnailSizesFollowTheBoxAndMethod)
{
    struct Case
    {
        int w, h, method, boxW, boxH, fileW, fileH;
    };
    const Case cases[] = {
        {4000, 1000, ThumbMethodFitHeightAndCrop, 120, 80, 120, 80},
        {4000, 1000, ThumbMethodFitWidthAndCrop, 120, 80, 120, 30},
        {4000, 1000, ThumbMethodFit, 120, 80, 120, 30},
        {100, 60, ThumbMethodFitHeightAndCrop, 120, 80, 100, 60},
        {100, 60, ThumbMethodFitWidthAndCrop, 120, 80, 100, 60},
        {100, 60, ThumbMethodFit, 120, 80, 100, 60},
        {1000, 4000, ThumbMethodFitWidthAndCrop, 120, 80, 120, 80},
        {1000, 4000, ThumbMethodFit, 120, 80, 20, 80},
        {321, 160, ThumbMethodFitHeightAndCrop, 120, 80, 120, 80},
        {300, 200, 7, 60, 50, 60, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " method " << c.method);
        ExportTemplateInfo index;
        index.m_Method = c.method;
        index.m_Width = c.boxW;
        index.m_Height = c.boxH;
        // The big cases are checked by their arithmetic alone; the small ones end to end.
        if (c.w * c.h > 200000)
        {
            const wxSize fitted = ocExport::ThumbnailSize(c.w, c.h, index);
            EXPECT_EQ(std::min(fitted.x, c.boxW), c.fileW);
            EXPECT_EQ(std::min(fitted.y, c.boxH), c.fileH);
            continue;
        }
        ocExport jpeg;
        const std::string path = folder + "/t" + std::to_string(c.w) + "_" + std::to_string(c.method) + ".jpg";
        ASSERT_TRUE(Run(jpeg, Synthetic(c.w, c.h), path, &index));
        const Identified thumb = Identify(jpeg.m_ThumbFile.utf8_string());
        EXPECT_EQ(thumb.width, c.fileW);
        EXPECT_EQ(thumb.height, c.fileH);
        EXPECT_EQ(jpeg.m_ThumbWidth, c.fileW);
        EXPECT_EQ(jpeg.m_ThumbHeight, c.fileH);
    }
    ExportTemplateInfo index;
    EXPECT_EQ(ocExport::ThumbnailSize(321, 80, index), wxSize(321, 80));
    EXPECT_EQ(ocExport::ThumbnailSize(4000, 1000, index), wxSize(320, 80));
}

TEST_F(ExportRun, AnExistingFileIsReplacedAndNoThumbnailWithoutAnIndex)
{
    const std::string path = folder + "/360 view.jpg";
    octest::WriteFile(path, "an older picture");
    LimitedExport jpeg;
    ASSERT_TRUE(Run(jpeg, Synthetic(64, 48), path));
    EXPECT_EQ(Identify(path).width, 64);
    EXPECT_EQ(jpeg.safeName, "_360_view");
    EXPECT_TRUE(jpeg.m_ThumbFile.empty());
    EXPECT_EQ(jpeg.m_ThumbFileSize, 0);
    EXPECT_EQ(FilesIn(folder), 1u);
}

TEST_F(ExportRun, ATargetSizeShrinksTheImageUntilTheFileFits)
{
    ocImage* image = Synthetic(600, 400);
    ocExport jpeg;
    const std::string path = folder + "/big.jpg";
    ASSERT_TRUE(Run(jpeg, image, path));
    const int64_t full = static_cast<int64_t>((fs::file_size(path) + 1023) / 1024);
    ASSERT_GT(full, 30);

    const int64_t target = full / 4;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Run(jpeg, image, path, nullptr, full, target));
    EXPECT_FALSE(Asked(testing::internal::GetCapturedStderr()));
    EXPECT_LE(static_cast<int64_t>((fs::file_size(path) + 1023) / 1024), target);
    const Identified written = Identify(path);
    EXPECT_LT(written.width, 600);
    EXPECT_NEAR(static_cast<double>(written.height) / written.width, 400.0 / 600, 0.01);
    EXPECT_EQ(jpeg.m_Width, written.width);
    EXPECT_EQ(jpeg.m_Height, written.height);
    // The caller's image is untouched.
    EXPECT_EQ(image->m_Width, 600);
    EXPECT_EQ(FilesIn(folder), 1u);
}

TEST_F(ExportRun, AWidthLimitAsksWithoutATargetAndShrinksWithOne)
{
    ocImage* image = Synthetic(200, 90);
    LimitedExport jpeg;
    jpeg.maxWidth = 50;
    const std::string path = folder + "/wide.jpg";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Run(jpeg, image, path));
    const std::string messages = Squash(testing::internal::GetCapturedStderr());
    EXPECT_NE(messages.find("exceeds the maximum width allowed for file type JPEG"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Actual width is 200 pixels"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Maximum allowed is 50 pixels"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Adjust image size?"), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(jpeg.writes.empty());

    // With a target nothing is asked: s = 50 / 200, height floor(0.25 x 90).
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Run(jpeg, image, path, nullptr, 0, 100000));
    EXPECT_FALSE(Asked(testing::internal::GetCapturedStderr()));
    const Identified written = Identify(path);
    EXPECT_EQ(written.width, 50);
    EXPECT_EQ(written.height, 22);

    // Tile steps round the width down to a multiple: 48, then the height by the same factor.
    jpeg.tile = wxSize(16, 1);
    ASSERT_TRUE(Run(jpeg, image, path, nullptr, 0, 100000));
    EXPECT_EQ(jpeg.writes.back(), wxSize(48, 21));
}

TEST_F(ExportRun, AResizedChainIsCopiedAndShrunkAtItsResizeStage)
{
    ocImage* source = Synthetic(240, 120);
    source->m_Projection = ProjectionFlat;
    ocResampledImage* resized = new ocResampledImage(source, 200, 100, true, AspectBoth, wxS("resized"), 0, 0);
    pictures.Adopt(resized);
    ocUnsharpImage* sharpened = new ocUnsharpImage(resized);
    pictures.Adopt(sharpened);
    for (ocImage* stage : {static_cast<ocImage*>(resized), static_cast<ocImage*>(sharpened)})
    {
        stage->m_Projection = ProjectionFlat;
        ASSERT_TRUE(stage->Create());
    }
    sharpened->LoadRaw(QualityNormal);

    LimitedExport jpeg;
    jpeg.maxWidth = 100;
    const std::string path = folder + "/chain.jpg";
    ASSERT_TRUE(Run(jpeg, sharpened, path, nullptr, 0, 100000));
    // The sharpening runs on the smaller copy: the head written is a clone of the caller's top.
    EXPECT_EQ(jpeg.writtenClass, "ocUnsharpImage");
    EXPECT_EQ(jpeg.writes.back(), wxSize(100, 50));
    EXPECT_EQ(Identify(path).width, 100);
    EXPECT_EQ(wxSize(resized->m_Width, resized->m_Height), wxSize(200, 100));
    EXPECT_EQ(wxSize(sharpened->m_Width, sharpened->m_Height), wxSize(200, 100));
    EXPECT_EQ(sharpened->m_Source, resized);

    // A plain image gets a new resize stage of its own.
    ASSERT_TRUE(Run(jpeg, source, path, nullptr, 0, 100000));
    EXPECT_EQ(jpeg.writtenClass, "ocResampledImage");
    EXPECT_EQ(jpeg.writes.back(), wxSize(100, 50));
}

namespace
{
// A run that exports a picture to OCTEST_TARGET with an exporter that cannot resize and a limit no
// file meets: it writes the file and then refuses it. Ends with 0 when the export reported failure
// and said why, 1 otherwise.
const char kOversized[] = "export-oversized";
const octest::Routine kOversizedRoutine(kOversized, [] {
    webtest::Pictures pictures;
    LimitedExport fixed;
    fixed.canResize = false;
    fixed.maxFile = 1;
    testing::internal::CaptureStderr();
    const char* room = getenv("OCTEST_ROOM");
    std::unique_ptr<FileSizeLimit> limit(room ? new FileSizeLimit(std::stoul(room)) : nullptr);
    const std::string target = getenv("OCTEST_TARGET");
    const bool done = fixed.Export(nullptr, pictures.Synthetic(120, 80), wxString::FromUTF8(target), nullptr,
                                   Vector2(1, 1), Vector2(0, 0), wxString(), nullptr, nullptr, nullptr, false, 0, 0);
    limit.reset();
    const std::string messages = Squash(testing::internal::GetCapturedStderr());
    // Told once, naming the file the user chose: refused at the limit, or before writing when the
    // previous file could not be kept aside.
    const bool refused = messages.find("exceeds the maximum file size allowed for file type JPEG") != std::string::npos &&
                         messages.find("Maximum allowed is 1 kbytes") != std::string::npos &&
                         messages.find("Adjust image size?") == std::string::npos;
    const bool noRoom = messages.find("Could not write " + target + ". Is the disk full") != std::string::npos;
    const bool told = octest::Count(messages, target) == 1 && (room ? noRoom : refused);
    return !done && told ? 0 : 1;
});
}  // namespace

// The previous file is kept aside while the run writes; where the file system makes no hard
// links (FAT, exFAT) it is kept all the same.
TEST_F(ExportRun, AnExporterThatCannotResizeRefusesAnOversizedFileAndKeepsThePreviousOne)
{
    const std::string path = folder + "/fixed.jpg";
    for (bool hardLinks : {true, false})
        for (bool previous : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (hardLinks ? "with" : "without") << " hard links, "
                                            << (previous ? "a" : "no") << " previous file");
            fs::remove(path);
            if (previous)
                octest::WriteFile(path, "previous contents");
            std::map<std::string, std::string> env = {{"OCTEST_TARGET", path}};
            if (!hardLinks)
                env = octest::WithFileCalls({{"OCTEST_TARGET", path}, {"OCTEST_NO_HARD_LINKS", "1"}});
            EXPECT_EQ(octest::RunRoutine(kOversized, env), 0);
            EXPECT_EQ(fs::exists(path), previous);
            if (previous && fs::exists(path))
            {
                EXPECT_EQ(octest::ReadFile(path), "previous contents");
            }
            EXPECT_EQ(FilesIn(folder), previous ? 1u : 0u);
        }
}

// A previous private file real.jpg with a link to it, link.jpg, and the run's environment for a
// case: the name exported to, whether the file system makes hard links, the room left on it.
struct PreviousCase
{
    const char* name;
    bool throughLink;
    bool hardLinks;
    const char* room;
};

struct PreviousFileRun : ExportRun
{
    void SetUp() override
    {
        ExportRun::SetUp();
        real = folder + "/real.jpg";
        link = folder + "/link.jpg";
    }

    std::map<std::string, std::string> Plant(const PreviousCase& c)
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        octest::WriteFile(real, previous);
        fs::permissions(real, kPrivate);
        fs::create_symlink("real.jpg", link);
        std::map<std::string, std::string> env = {{"OCTEST_TARGET", Target(c)}};
        if (c.room)
            env["OCTEST_ROOM"] = c.room;
        if (!c.hardLinks)
            env["OCTEST_NO_HARD_LINKS"] = "1";
        return octest::WithFileCalls(env);
    }

    std::string Target(const PreviousCase& c) const { return c.throughLink ? link : real; }

    // Both names read as before, and the file keeps its mode.
    void ExpectPrevious() const
    {
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(octest::ReadFile(link) == previous);
        EXPECT_TRUE(octest::ReadFile(real) == previous);
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, kPrivate);
    }

    static constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    std::string real;
    std::string link;
    const std::string previous = std::string(20000, 'p');
};

// The user's name is a link: the file it points to is what is kept and given back, and both names
// read as before. Without hard links and without room for a copy of the previous file, nothing is
// written at all.
TEST_F(PreviousFileRun, ARefusedExportThroughALinkOrWithoutRoomKeepsThePreviousFile)
{
    const PreviousCase cases[] = {{"link, hard links", true, true, nullptr},
                                  {"link, no hard links", true, false, nullptr},
                                  {"no hard links, no room for a copy", false, false, "10000"},
                                  {"link, no hard links, no room for a copy", true, false, "10000"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(octest::RunRoutine(kOversized, Plant(c)), 0);
        ExpectPrevious();
        EXPECT_EQ(FilesIn(folder), 2u);
    }
}

namespace
{
// A run that exports a picture to OCTEST_TARGET past a file size limit and stops at the question
// whether to shrink it, its file written and not yet accepted, having made OCTEST_READY: it waits
// there to be killed.
const char kAsking[] = "export-asking";
class AskingExport : public LimitedExport
{
public:
    wxString TypeNameForResizeError() override
    {
        octest::WriteFile(getenv("OCTEST_READY"), "asking");
        for (;;)
            pause();
    }
};
const octest::Routine kAskingRoutine(kAsking, [] {
    webtest::Pictures pictures;
    AskingExport asking;
    asking.maxFile = 1;
    asking.Export(nullptr, pictures.Synthetic(120, 80), wxString::FromUTF8(getenv("OCTEST_TARGET")), nullptr,
                  Vector2(1, 1), Vector2(0, 0), wxString(), nullptr, nullptr, nullptr, false, 0, 0);
    return 1;
});
}  // namespace

// An export killed while it asks about the size of its new file has not replaced the previous
// one: both names of a link read as before, its mode is kept, and the next export of that name
// takes away what the killed one left.
TEST_F(PreviousFileRun, AnExportKilledAtItsSizeQuestionLeavesThePreviousFile)
{
    const PreviousCase cases[] = {
        {"plain file", false, true, nullptr}, {"link", true, true, nullptr}, {"no hard links", false, false, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> env = Plant(c);
        const std::string ready = octest::MakeTempDir("asking") + "/ready";
        env["OCTEST_READY"] = ready;
        {
            octest::BackgroundRoutine run(kAsking, env);
            ASSERT_TRUE(run.WaitForFile(ready));
            run.Kill();
        }
        ExpectPrevious();

        ocExport jpeg;
        ASSERT_TRUE(Run(jpeg, Synthetic(60, 40), Target(c)));
        EXPECT_EQ(Identify(real).width, 60);
        EXPECT_EQ(FilesIn(folder), 2u);
    }
}

// What an export killed part way left beside its file goes with the next export of that name.
TEST_F(ExportRun, TheNextExportRemovesWhatAKilledOneLeft)
{
    const std::string path = folder + "/t.jpg";
    octest::WriteFile(path, "cut short");
    octest::WriteFile(folder + "/.t.jpg.1a2b3c.part", "half an image");
    octest::WriteFile(path + ".ocprev0", "the file before the killed export");
    // The user's own files, named alike, stay.
    for (const char* name : {"t.jpg.ocprev", ".t.jpg.part", ".u.jpg.1a2b3c.part", "t.jpg.bak"})
        octest::WriteFile(folder + "/" + name, "the user's");
    ocExport jpeg;
    ASSERT_TRUE(Run(jpeg, Synthetic(60, 40), path));
    EXPECT_EQ(Identify(path).width, 60);
    EXPECT_FALSE(fs::exists(folder + "/.t.jpg.1a2b3c.part"));
    EXPECT_FALSE(fs::exists(path + ".ocprev0"));
    EXPECT_EQ(FilesIn(folder), 5u);
}

TEST_F(ExportRun, AFailedWriteKeepsThePreviousFileAndSaysWhy)
{
    ocImage* image = Synthetic(300, 200);
    ocExport jpeg;
    const std::string path = folder + "/full.jpg";
    ASSERT_TRUE(Run(jpeg, image, path));
    const rlim_t half = fs::file_size(path) / 2;
    octest::WriteFile(path, "previous contents");

    ExportTemplateInfo index;
    testing::internal::CaptureStderr();
    bool saved;
    {
        FileSizeLimit limit(half);
        saved = Run(jpeg, image, path, &index);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_NE(messages.find("Could not write " + path + ". Is the disk full"), std::string::npos) << messages;
    EXPECT_EQ(octest::ReadFile(path), "previous contents");
    // No thumbnail after a failed image, and no trace of the attempt.
    EXPECT_TRUE(jpeg.m_ThumbFile.empty());
    EXPECT_EQ(FilesIn(folder), 1u);
    EXPECT_EQ(jpeg.m_Image, nullptr);
}

TEST_F(ExportRun, ViewingGeometryDescribesThePanoramaBehindTheImage)
{
    struct Case
    {
        Projection projection;
        int w, h;
        double hfov, above, below;
    };
    const Case cases[] = {
        {ProjectionSpherical, 400, 200, 360, 90, 90},
        {ProjectionCylindrical, 360, 100, 180, 30, 30},
        {ProjectionCubicQTVR, 600, 100, 90, 45, 45},
        {ProjectionCubicNative, 400, 200, 90, 45, 45},
        {ProjectionCubicCruciform, 400, 300, 90, 45, 45},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.projection);
        ocImage* image = Synthetic(c.w, c.h);
        image->m_Projection = c.projection;
        image->m_HFov = c.hfov;
        image->m_VFovAbove = c.above;
        image->m_VFovBelow = c.below;
        ocExport jpeg;
        ASSERT_TRUE(jpeg.Export(nullptr, image, wxString::FromUTF8(folder + "/g.jpg"), nullptr, Vector2(2, 2),
                                Vector2(10, 4), wxString(), nullptr, nullptr, nullptr, false, 0, 0));
        EXPECT_EQ(jpeg.m_Projection, c.projection);
        EXPECT_EQ(jpeg.m_HFov, c.hfov);
        switch (c.projection)
        {
        case ProjectionCubicQTVR:
            EXPECT_DOUBLE_EQ(jpeg.m_FaceSize, 100);
            EXPECT_DOUBLE_EQ(jpeg.m_FaceCenterY, 50);
            EXPECT_NEAR(jpeg.m_FocalLength, 50, 1e-9);
            break;
        case ProjectionCubicNative:
            EXPECT_DOUBLE_EQ(jpeg.m_FaceSize, 100);
            EXPECT_DOUBLE_EQ(jpeg.m_FaceCenterY, 50);
            EXPECT_NEAR(jpeg.m_FocalLength, 50, 1e-9);
            break;
        case ProjectionCubicCruciform:
            EXPECT_DOUBLE_EQ(jpeg.m_FaceCenterY, 50);
            break;
        default:
        {
            const double horizon = image->GetHorizonFromFOV(c.hfov, c.above, c.below, c.projection);
            EXPECT_DOUBLE_EQ(jpeg.m_CenterX, (c.w * 0.5 - 10) / 2);
            EXPECT_DOUBLE_EQ(jpeg.m_HorizonY, (horizon - 4) / 2);
            EXPECT_DOUBLE_EQ(jpeg.m_DegreesPerPixel, c.hfov / (c.w * 2));
            EXPECT_DOUBLE_EQ(jpeg.m_RadiansPerPixel, c.hfov / (c.w * 2) * M_PI / 180);
        }
        }
        if (c.projection >= ProjectionCubicQTVR)
        {
            EXPECT_DOUBLE_EQ(jpeg.m_FaceCenterX, jpeg.m_FaceSize / 2);
        }
    }
}

TEST_F(ExportRun, JpegLimitsComeFromTheImage)
{
    ocImage* image = Synthetic(8, 8);
    ocExport jpeg;
    for (const char* name : {"/x/a.jpg", "/x/a.JPG", "/x/a.Jpeg", "/x/a.jpe"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(jpeg.MaximumImageWidthForExport(image, name), 65500);
        EXPECT_EQ(jpeg.MaximumImageHeightForExport(image, name), 65500);
        EXPECT_EQ(jpeg.MaximumFileSizeForExport(image, name), 0);
        EXPECT_EQ(jpeg.MaximumImageSizeForExport(image, name), 0);
        EXPECT_DOUBLE_EQ(jpeg.OverheadRatioForExport(image, name), 0.9);
    }
}
}  // namespace
