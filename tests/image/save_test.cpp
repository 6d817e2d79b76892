// Saving images: every format and depth checked by independent readers (tiffinfo, ImageMagick),
// the embedded profile taken back out of a JPEG, margins and cuts, failed writes that must leave
// the previous file alone, swap files, and the format limits.
#include "save_support.h"

#include "image/ocImageCap.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Adds nothing to the shared fixture; it only gives these tests their own suite name.
struct Save : SavingFixture
{
};

struct Expect
{
    // The stem must be one letter: the test reads file[2], the first letter of the extension, to
    // pick the resolution it expects.
    const char* file;
    Samples samples;
    const char* compression;  // Settings/TIFF compression
    int depth;                // identify's depth
    const char* tiffScheme;   // tiffinfo's compression line, or null for other formats
    bool profileTag;          // tiffinfo shows the ICC tag
};

// The three JPEG spellings show that the extension is matched without regard to case. Some names
// occur more than once, so those later cases also save over an existing file.
const Expect kCases[] = {
    {"a.jpg", Samples8, "none", 8, nullptr, false},
    {"a.JPG", Samples8, "none", 8, nullptr, false},
    {"a.Jpe", Samples8, "none", 8, nullptr, false},
    {"a.png", Samples8, "none", 8, nullptr, false},
    {"a.png", Samples16Corrected, "none", 16, nullptr, false},
    {"a.png", Samples16Uncorrected, "none", 16, nullptr, false},
    {"a.bmp", Samples8, "none", 8, nullptr, false},
    {"a.tif", Samples8, "none", 8, "None", true},
    {"a.tiff", Samples16Corrected, "Deflate", 16, "AdobeDeflate", true},
    {"a.tif", Samples16Uncorrected, "none", 16, "None", true},
    {"a.tif", Samples8, "JPEG", 8, "JPEG", true},
};
} // namespace

// Runs each case through three readers: identify for size, depth and resolution, the program's own
// loader, and tiffinfo for the TIFF cases. The trace names the case, since all of them share the
// same checks.
TEST_F(Save, EveryFormatAndDepthReadsBackWithItsSizeDepthAndResolution)
{
    for (const Expect& c : kCases)
    {
        SCOPED_TRACE(std::string(c.file) + " samples " + std::to_string(c.samples));
        app->WriteProfileString(wxS("Settings/TIFF"), wxS("compression"), c.compression);
        const std::string path = folder + "/" + c.file;
        ASSERT_TRUE(SaveAs(path, c.samples));

        std::string out;
        ASSERT_EQ(octest::Run({"identify", "-format", "%w %h %z %x %y\n", path}, &out), 0);
        std::istringstream fields(out);
        int w = 0, h = 0, depth = 0;
        double xres = 0, yres = 0;
        fields >> w >> h >> depth >> xres >> yres;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_EQ(depth, c.depth);
        // ImageMagick gives BMP and PNG resolutions per centimetre.
        const bool perMetre = c.file[2] == 'b' || c.file[2] == 'p';
        // 300 pixels per inch divided by 2.54 is 118.11 per centimetre. The tolerance allows for
        // the whole number of pixels per metre that these two formats store.
        EXPECT_NEAR(xres, perMetre ? 118.11 : 300, 0.01);
        EXPECT_NEAR(yres, perMetre ? 118.11 : 300, 0.01);

        // Our own loader reads it back.
        ocImage back;
        back.SetDocument(&doc);
        ASSERT_TRUE(back.OpenFile(wxString(path), false));
        back.LoadRaw(QualityNormal);
        EXPECT_EQ(back.m_Width, kWidth);
        EXPECT_EQ(back.m_Height, kHeight);
        ASSERT_NE(back.m_Raw, nullptr);
        // Only uncorrected 16-bit samples in a TIFF are expected back bit for bit, mask bit
        // included. In the other cases the || below skips the comparison, so m_Pixels isn't read.
        const bool exact = c.samples == Samples16Uncorrected && c.tiffScheme;
        EXPECT_TRUE(!exact || std::equal(pixels.begin(), pixels.end(), back.m_Raw->m_Pixels));

        if (c.tiffScheme)
        {
            out.clear();
            ASSERT_EQ(octest::Run({"tiffinfo", path}, &out), 0);
            EXPECT_NE(out.find("Bits/Sample: " + std::to_string(c.depth)), std::string::npos) << out;
            EXPECT_NE(out.find(std::string("Compression Scheme: ") + c.tiffScheme), std::string::npos) << out;
            EXPECT_NE(out.find("Rows/Strip: 128"), std::string::npos) << out;
            // Compared with the flag rather than just expected, so a case with profileTag false
            // would demand that the tag is absent.
            EXPECT_EQ(out.find("ICC Profile: <present>, 150000 bytes") != std::string::npos, c.profileTag) << out;
            EXPECT_NE(out.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << out;
        }
    }
}

// Reads the header fields straight from the bytes: 300 / 0.0254 is 11811.02, stored as 11811.
TEST_F(Save, BmpAndPngStoreThreeHundredPerInchAsPixelsPerMetre)
{
    ASSERT_TRUE(SaveAs(folder + "/r.bmp", Samples8));
    const std::string bmp = octest::ReadFile(folder + "/r.bmp");
    // Offsets 38 and 42 hold the horizontal and vertical resolution in pixels per metre, 28 the
    // bits per pixel and 2 the file size.
    EXPECT_EQ(LE32(bmp, 38), 11811u);
    EXPECT_EQ(LE32(bmp, 42), 11811u);
    // A masked image keeps its mask in a 32-bit BMP: rows of 4 x W bytes.
    EXPECT_EQ(LE16(bmp, 28), 32);
    // The headers take 14 + 40 = 54 bytes, so 37 x 23 pixels of 4 bytes make 3404 + 54 = 3458. The
    // header field and the real length must both say so.
    EXPECT_EQ(LE32(bmp, 2), 4u * kWidth * kHeight + 54);
    EXPECT_EQ(bmp.size(), 4u * kWidth * kHeight + 54);

    ASSERT_TRUE(SaveAs(folder + "/r.png", Samples8));
    const std::string png = octest::ReadFile(folder + "/r.png");
    const size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // Behind the four letters of the chunk type come the two resolutions, four bytes each, and
    // then the unit, where 1 means metres.
    EXPECT_EQ(BE32(png, phys + 4), 11811u);
    EXPECT_EQ(BE32(png, phys + 8), 11811u);
    EXPECT_EQ(png[phys + 12], 1);
}

TEST_F(Save, UnmaskedBmpRowsArePaddedToFourBytes)
{
    // Without a mask there is nothing to keep in a fourth byte, so the writer uses 24 bits per
    // pixel and the rows need padding.
    image->m_Masked = false;
    ASSERT_TRUE(SaveAs(folder + "/p.bmp", Samples8));
    const std::string bmp = octest::ReadFile(folder + "/p.bmp");
    // Rounds up to a multiple of four: 3 x 37 = 111 becomes 112, one padding byte per row. The
    // file is then 112 x 23 + 54 = 2630 bytes.
    const size_t row = (3u * kWidth + 3) & ~3u;
    EXPECT_EQ(LE16(bmp, 28), 24);
    EXPECT_EQ(bmp.size(), row * kHeight + 54);
    EXPECT_EQ(LE32(bmp, 2), row * kHeight + 54);
    // The pixels match the raster, blue first, bottom row first.
    const unsigned char* raster = image->RasterLine(kHeight - 1);
    // The raster keeps red first in pixels of four bytes, so the first stored byte is raster[2]
    // and the third is raster[0].
    EXPECT_EQ(static_cast<unsigned char>(bmp[54]), raster[2]);
    EXPECT_EQ(static_cast<unsigned char>(bmp[56]), raster[0]);
    // The padding byte right behind the 111 bytes of the first stored row must be zero.
    EXPECT_EQ(bmp[54 + 3 * kWidth], 0);
}

// Rows are converted in blocks: a tall image crosses several, and every pixel lands in its row.
TEST_F(Save, ATallBmpHoldsEveryRowBottomFirst)
{
    const int width = 600, height = 1000;
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    // 7919 is odd, so the values repeat only after 65536 samples. With 1800 samples to a row, no
    // two of the 1000 rows start on the same value, so a misplaced row shows.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned short>((i * 7919) % 65536);
    ocImage tall(pixels.data(), width, height);
    tall.m_Document = &doc;
    tall.ComputeRaw(0, 0, width, height, 1, 1);
    const wxColour white = *wxWHITE;
    ASSERT_TRUE(tall.SaveToFile(wxString(folder + "/tall.bmp"), Samples8, false, nullptr, 0, white, 0, white, 0,
                                *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    const std::string bmp = octest::ReadFile(folder + "/tall.bmp");
    const size_t row = (3u * width + 3) & ~3u;
    ASSERT_EQ(bmp.size(), row * height + 54);
    // Mismatches are counted and checked once at the end; a check per byte could print up to 1.8
    // million failures.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* raster = tall.RasterLine(y);
        // Row y of the image is stored height - 1 - y rows into the file, as BMP begins with the
        // bottom row.
        const char* stored = bmp.data() + 54 + row * (height - 1 - y);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                wrong += static_cast<unsigned char>(stored[3 * x + k]) != raster[4 * x + 2 - k];
    }
    EXPECT_EQ(wrong, 0);
}

// A JPEG segment holds at most 65535 bytes including its length field, so the 150000-byte profile
// has to be split over APP2 markers and is joined again here.
TEST_F(Save, JpegCarriesTheProfileInThreeMarkersEqualByteForByte)
{
    const std::string path = folder + "/icc.jpg";
    ASSERT_TRUE(SaveAs(path, Samples8));
    const std::string jpeg = octest::ReadFile(path);
    std::vector<Segment> icc = Segments(jpeg, 0xE2);
    ASSERT_EQ(icc.size(), 3u);
    std::string joined;
    // 65535 less 2 bytes of length and 14 of ICC header leaves 65519 per marker; the third takes
    // the rest, 150000 - 2 x 65519 = 18962.
    const size_t sizes[] = {65519, 65519, 18962};
    for (size_t k = 0; k < icc.size(); ++k)
    {
        // The identifier includes its closing NUL, so the string is built with an explicit length
        // of 12; without it the NUL would end the text.
        ASSERT_EQ(icc[k].data.compare(0, 12, std::string("ICC_PROFILE\0", 12)), 0);
        // Byte 12 is the marker's number, counted from 1, and byte 13 the total number of markers.
        EXPECT_EQ(static_cast<unsigned char>(icc[k].data[12]), k + 1);
        EXPECT_EQ(icc[k].data[13], 3);
        EXPECT_EQ(icc[k].data.size() - 14, sizes[k]);
        joined += icc[k].data.substr(14);
    }
    EXPECT_EQ(joined, profileBytes);

    // ImageMagick takes the same profile out.
    const std::string extracted = folder + "/out.icc";
    ASSERT_EQ(octest::Run({"convert", path, extracted}), 0);
    EXPECT_EQ(octest::ReadFile(extracted), profileBytes);

    // The comment holds the notes and the creator line.
    std::vector<Segment> comment = Segments(jpeg, 0xFE);
    ASSERT_EQ(comment.size(), 1u);
    // rfind with position 0 can match only at the start, which makes it a test of the prefix. An
    // empty line separates the notes from the creator line.
    EXPECT_EQ(comment[0].data.rfind("Sky\nA hill at dusk\n\nCreated with ", 0), 0u) << comment[0].data;
    EXPECT_NE(comment[0].data.find(" V5.2 by "), std::string::npos);
}

TEST_F(Save, JpegCommentOfEmptyNotesIsOnlyTheCreatorLineAndALongOneIsCut)
{
    image->m_NotesTitle.clear();
    image->m_NotesText.clear();
    ASSERT_TRUE(SaveAs(folder + "/c.jpg", Samples8));
    std::vector<Segment> comment = Segments(octest::ReadFile(folder + "/c.jpg"), 0xFE);
    ASSERT_EQ(comment.size(), 1u);
    EXPECT_EQ(comment[0].data.rfind("Created with ", 0), 0u);

    // A description longer than one marker holds is cut, never the whole save refused, and never
    // inside a character.
    image->m_NotesText = wxString(wxUniChar(0x00E9), 40000);
    ASSERT_TRUE(SaveAs(folder + "/long.jpg", Samples8));
    comment = Segments(octest::ReadFile(folder + "/long.jpg"), 0xFE);
    ASSERT_EQ(comment.size(), 1u);
    EXPECT_LE(comment[0].data.size(), 65533u);
    EXPECT_GT(comment[0].data.size(), 65000u);
    // FromUTF8 returns an empty string for invalid input, so a character split at the cut would
    // give length 0.
    EXPECT_TRUE(wxString::FromUTF8(comment[0].data.data(), comment[0].data.size()).length() > 0);
}

TEST_F(Save, JpegQualitySettingIsClampedAndNegativeKeepsTheLibraryDefault)
{
    // Saves with the given setting and returns the quality that identify estimates from the file.
    // Each setting has its own file name, so one result can't stand in for another.
    auto qualityOf = [&](int setting) {
        app->WriteProfileInt(wxS("Settings/JPEG"), wxS("quality"), setting);
        const std::string path = folder + "/q" + std::to_string(setting) + ".jpg";
        EXPECT_TRUE(SaveAs(path, Samples8));
        std::string out;
        octest::Run({"identify", "-format", "%Q", path}, &out);
        return std::stoi(out);
    };
    EXPECT_EQ(qualityOf(250), 100);
    // 75 is the quality libjpeg starts from when none is set.
    EXPECT_EQ(qualityOf(-1), 75);
    EXPECT_EQ(qualityOf(40), 40);
}

TEST_F(Save, PngOfAMaskedImageHasAlphaUnlessCutAndSixteenBitKeepsTheSamples)
{
    ASSERT_TRUE(SaveAs(folder + "/m.png", Samples8));
    std::string png = octest::ReadFile(folder + "/m.png");
    // Offset 25 follows 8 bytes of signature, 8 of chunk length and type, 8 of width and height
    // and 1 of bit depth. Colour type 6 is RGB with alpha, 2 is RGB alone.
    EXPECT_EQ(png[25], 6);  // colour type of IHDR
    // Alpha is 0 exactly on the masked pixels.
    std::string out;
    ASSERT_EQ(octest::Run({"convert", folder + "/m.png", "-depth", "8", "rgba:-"}, &out), 0);
    ASSERT_EQ(out.size(), 4u * kWidth * kHeight);
    // i runs over the pixels row by row, so i % kWidth is the column and i / kWidth the row.
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(static_cast<unsigned char>(out[4 * i + 3]), MaskedAt(i % kWidth, i / kWidth) ? 0 : 255) << i;

    const wxColour white = *wxWHITE;
    // The left size of -1 cuts off one column. That is enough for the writer to leave the alpha
    // channel out, and the width in IHDR drops to 36.
    ASSERT_TRUE(image->SaveToFile(wxString(folder + "/cut.png"), Samples8, false, nullptr, -1, white, 0, white, 0,
                                  *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    png = octest::ReadFile(folder + "/cut.png");
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ(BE32(png, 16), static_cast<uint32_t>(kWidth - 1));

    // The uncorrected 16-bit samples go out unchanged, mask bit included.
    ASSERT_TRUE(SaveAs(folder + "/deep.png", Samples16Uncorrected));
    EXPECT_EQ(Samples16Of(folder + "/deep.png"), pixels);
}

TEST_F(Save, SixteenBitRequestsOfAnEightBitImageAndSettingsDepths)
{
    // SamplesDefault leaves the choice to the settings: 48 bits per pixel with uncorrected colours
    // must give the image's own samples unchanged.
    app->WriteProfileInt(wxS("Settings/TIFF"), wxS("bits per pixel"), 48);
    app->WriteProfileBool(wxS("Settings/TIFF"), wxS("save uncorrected colors"), true);
    ASSERT_TRUE(SaveAs(folder + "/d.tif", SamplesDefault));
    EXPECT_EQ(Samples16Of(folder + "/d.tif"), pixels);

    // Without a 16-bit buffer the same request writes 8 bits.
    doc.m_Use45BitPixels = 0;
    ProbeImage narrow(&doc, 12, 5);
    narrow.ComputeRaster();
    const wxColour white = *wxWHITE;
    ASSERT_TRUE(narrow.SaveToFile(wxString(folder + "/n.tif"), SamplesDefault, false, nullptr, 0, white, 0, white, 0,
                                  *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    std::string out;
    octest::Run({"identify", "-format", "%z", folder + "/n.tif"}, &out);
    EXPECT_EQ(out, "8");
}

TEST_F(Save, InternalTiffIsUncompressedAndAnOutputProfileDropsTheTag)
{
    // The setting asks for deflate so that the "None" found below can only come from the third
    // argument, which marks the file as internal.
    app->WriteProfileString(wxS("Settings/TIFF"), wxS("compression"), wxS("deflate"));
    const wxColour white = *wxWHITE;
    const wxString path(folder + "/i.tiff$");
    ASSERT_TRUE(image->SaveToFile(path, Samples16Uncorrected, true, nullptr, 0, white, 0, white, 0,
                                  *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    std::string out;
    octest::Run({"tiffinfo", std::string(path.fn_str())}, &out);
    EXPECT_NE(out.find("Compression Scheme: None"), std::string::npos) << out;

    out.clear();
    // Naming an output profile is enough to leave the document's profile out of the file, even
    // when the name matches none; without one, an 8-bit TIFF carries the tag.
    ASSERT_TRUE(image->SaveToFile(wxString(folder + "/o.tif"), Samples8, false, L"no such profile", 0, white, 0, white,
                                  0, *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    octest::Run({"tiffinfo", folder + "/o.tif"}, &out);
    EXPECT_EQ(out.find("ICC Profile"), std::string::npos) << out;
}

TEST_F(Save, UnknownExtensionsAndEmptyPathsFail)
{
    const wxColour white = *wxWHITE;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image->SaveToFile(wxString(folder + "/x.gif"), Samples8, false, nullptr, 0, white, 0, white, 0,
                                   *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not write"), std::string::npos);
    EXPECT_FALSE(wxFileExists(folder + "/x.gif"));

    // Captured separately from the first call, because an empty path must fail without any message
    // while an unknown extension reports one.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image->SaveToFile(wxString(), Samples8, false, nullptr, 0, white, 0, white, 0,
                                   *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}


TEST_F(Save, ABmpTooLargeForTheFormatIsRefusedWithTheReasonAndNoRetry)
{
    // BMP's size fields end at 2 GB, headers included: 24-bit rows hold 3 bytes per pixel, masked
    // ones 4. Only the size is asked, so no pixel of these images is ever made.
    const struct
    {
        int width, height;
        bool masked, fits;
    } cases[] = {
        {20000, 35791, false, true},
        {20000, 35792, false, false},
        {16384, 32767, true, true},
        {16384, 32768, true, false},
    };
    // The limit is 2^31 - 1 = 2147483647 bytes. At 60000 bytes a row, 35791 rows make 2147460000
    // and fit, while 35792 make 2147520000 and don't. At 65536 a row, 32767 rows fit and 32768
    // reach 2^31, one byte over even before the headers.
    for (const auto& c : cases)
    {
        ocImage huge;
        huge.m_Width = c.width;
        huge.m_Height = c.height;
        huge.m_Masked = c.masked;
        EXPECT_EQ(ocImageWriters::BmpCanHold(huge), c.fits) << c.width << " x " << c.height;
    }

    ocImage huge;
    huge.m_Width = 20000;
    huge.m_Height = 35792;
    const std::string path = folder + "/huge.bmp";
    testing::internal::CaptureStderr();
    const wxColour white = *wxWHITE;
    EXPECT_FALSE(huge.SaveToFile(wxString(path), Samples8, false, nullptr, 0, white, 0, white, 0,
                                 *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    std::string messages = testing::internal::GetCapturedStderr();
    // The message may be broken over lines, so newlines become spaces before the whole sentence is
    // searched for.
    std::replace(messages.begin(), messages.end(), '\n', ' ');
    EXPECT_NE(messages.find("Could not write " + path + ". The BMP format cannot hold an image this large."),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("disk full"), std::string::npos) << messages;
    // A raster still null shows that the save was refused before any pixels were computed for it.
    EXPECT_EQ(huge.m_Raster, nullptr);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Save, AFailedWriteLeavesThePreviousFileAndNoTraceOfTheAttempt)
{
    for (const char* name : {"f.jpg", "f.png", "f.tif", "f.bmp"})
    {
        SCOPED_TRACE(name);
        // A new folder for each format, so that the count of entries below sees exactly what this
        // attempt left behind.
        const std::string dir = octest::MakeTempDir("full");
        const std::string path = dir + "/" + name;
        // Half of what the file needs fits.
        ASSERT_TRUE(SaveAs(path, Samples8));
        const rlim_t half = fs::file_size(path) / 2;
        octest::WriteFile(path, "previous contents");
        testing::internal::CaptureStderr();
        bool saved;
        {
            FileSizeLimit limit(half);
            saved = SaveAs(path, Samples8);
        }
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved);
        EXPECT_NE(messages.find("Could not write " + path + ". Is the disk full"), std::string::npos) << messages;
        EXPECT_EQ(octest::ReadFile(path), "previous contents");
        // One entry means that only the earlier file is there and no partly written one beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        // The progress level and the timing stage of the failed write are closed.
        EXPECT_TRUE(app->m_progressStates.IsEmpty());
    }
}

TEST_F(Save, AnUnwritableFolderFailsWithTheMessage)
{
    const std::string dir = octest::MakeTempDir("readonly");
    // Reading and entering the folder stay allowed; only creating files in it is denied.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    testing::internal::CaptureStderr();
    const bool saved = SaveAs(dir + "/x.png", Samples8);
    const std::string messages = testing::internal::GetCapturedStderr();
    // Write permission comes back before the skip and the checks, so the folder can be cleaned up
    // however the test ends.
    fs::permissions(dir, fs::perms::owner_all);
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(saved);
    EXPECT_NE(messages.find("Could not write"), std::string::npos);
}

TEST_F(Save, NewFilesGetTheUsualModeLessTheUmask)
{
    // A fixed umask makes the result independent of the shell that starts the tests: 0666 without
    // the bits of 022 is 0644. It belongs to the whole process, so the old one is put back after
    // the save.
    const mode_t old = umask(022);
    ASSERT_TRUE(SaveAs(folder + "/mode.png", Samples8));
    umask(old);
    EXPECT_EQ(fs::status(folder + "/mode.png").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(Save, MarginsAndCutsAroundTheImage)
{
    const wxColour red(255, 0, 0), green(0, 255, 0);
    // Three red columns on the left, two green ones on the right, and -4 at the bottom, which
    // removes rows instead of adding them. The result is 42 x 19.
    ASSERT_TRUE(image->SaveToFile(wxString(folder + "/m.png"), Samples8, false, nullptr, 3, red, 2, green, 0,
                                  *ocImage::m_ImageCapNone, -4, *ocImage::m_ImageCapNone));
    const int W = kWidth + 5, H = kHeight - 4;
    const std::string rgb = RgbOf(folder + "/m.png", W, H);
    for (int y = 0; y < H; ++y)
    {
        const unsigned char* raster = image->RasterLine(y);
        for (int x = 0; x < W; ++x)
        {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * W + x) * 3;
            // Columns 0 to 2 are the left margin, 3 to 39 the image and 40 to 41 the right margin.
            // Row y is compared with raster row y, so the four missing rows must have come off the
            // bottom.
            const unsigned char* want = x < 3 ? nullptr : x >= 3 + kWidth ? nullptr : raster + (x - 3) * 4;
            if (x < 3)
                ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0);
            else if (!want)
                ASSERT_TRUE(p[0] == 0 && p[1] == 255 && p[2] == 0);
            else
                ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) << x << "," << y;
        }
    }

    // A thumbnail 20 columns too wide loses ten on each side; no margin colour is written.
    ASSERT_TRUE(image->SaveToFile(wxString(folder + "/t.jpg"), Samples8, false, nullptr, -10, red, -10, red, 0,
                                  *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
    std::string out;
    octest::Run({"identify", "-format", "%w %h", folder + "/t.jpg"}, &out);
    EXPECT_EQ(out, std::to_string(kWidth - 20) + " " + std::to_string(kHeight));
}

TEST_F(Save, SwappedOutSixteenBitImageLeavesAnExactTiffThatGoesWithTheImage)
{
    doc.SetFilename(wxString(folder + "/project.ocp"));
    doc.m_FolderProject = false;
    // Made with new so that it can be deleted inside the test, where the removal of its file can
    // be checked.
    auto probe = new ProbeImage(&doc, 40, 30);
    probe->ComputeRaster();
    // Set to something other than 0 so that the check below shows that swapping out resets it.
    probe->m_Rotation = 2;
    probe->SwapOut(true);

    const wxString file = probe->m_FileName;
    EXPECT_EQ(file, wxString(folder + "/project_warped_1$.tiff$"));
    EXPECT_TRUE(probe->Lazy());
    EXPECT_EQ(probe->m_Raw, nullptr);
    EXPECT_EQ(probe->m_Rotation, 0);
    std::vector<unsigned short> expected;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 3; ++k)
                expected.push_back(ProbeImage::Value(x, y, k));
    // The name ends in "$", which ImageMagick doesn't know as an extension, so the format is given
    // as a prefix.
    EXPECT_EQ(Samples16Of(std::string(file.fn_str()), "tiff:"), expected);

    // Our own loader reads the very same samples back.
    probe->bands.clear();
    probe->LoadRaw(QualityNormal);
    ASSERT_NE(probe->m_Raw, nullptr);
    EXPECT_TRUE(probe->bands.empty());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), probe->m_Raw->m_Pixels));

    delete probe;
    EXPECT_FALSE(wxFileExists(file));
}

TEST_F(Save, AProjectNeverSavedSwapsIntoTheUsersTemporaryFolder)
{
    // A new project's name is not a path: its files must not land in the working folder.
    const wxString temp = Cor_UserTempFolder();
    ASSERT_FALSE(temp.empty());
    doc.SetFilename(wxS("unnamed3"));
    // Both kinds of project must end up in the temporary folder. They differ in the name: a folder
    // project leaves out the project's own name, the other kind puts it in front.
    for (const bool folderProject : {true, false})
    {
        doc.m_FolderProject = folderProject;
        auto probe = std::make_unique<ProbeImage>(&doc, 6, 5);
        probe->ComputeRaster();
        probe->SwapOut(true);
        const wxString file = probe->m_FileName;
        EXPECT_TRUE(file.StartsWith(temp)) << file;
        EXPECT_EQ(wxFileName(file).GetFullName(), folderProject ? wxString("warped_1$.tiff$")
                                                                : wxString("unnamed3_warped_1$.tiff$"));
        EXPECT_TRUE(wxFileExists(file)) << file;
        EXPECT_TRUE(probe->Lazy());
        probe.reset();
        EXPECT_FALSE(wxFileExists(file)) << "a swap file goes with its image";
        // The second pass expects number 1 again, so the document's names are cleared before it
        // starts.
        doc.m_FileNames.clear();
    }
}

TEST_F(Save, SwappedOutEightBitImageWritesABmpAndNeverReplacesAForeignFile)
{
    // Without 16-bit pixels the swap file is a BMP, hence the different extension below.
    doc.m_Use45BitPixels = 0;
    doc.SetFilename(wxString(folder + "/project.ocp"));
    doc.m_FolderProject = false;
    // Takes the first name the image would use. The image must move on to number 2 and leave these
    // contents as they are.
    octest::WriteFile(folder + "/project_warped_1$.bmp$", "not ours");
    ProbeImage probe(&doc, 9, 4);
    probe.ComputeRaster();
    probe.SwapOut(true);
    EXPECT_EQ(probe.m_FileName, wxString(folder + "/project_warped_2$.bmp$"));
    EXPECT_EQ(octest::ReadFile(folder + "/project_warped_1$.bmp$"), "not ours");
    std::string out;
    octest::Run({"identify", "-format", "%w %h", "bmp:" + std::string(probe.m_FileName.fn_str())}, &out);
    EXPECT_EQ(out, "9 4");
}

TEST_F(Save, LimitsOfEachFormat)
{
    // One row of the table: the settings and the request, then the answers expected from the five
    // queries. 0 is what a query returns when it reports no limit.
    struct Limit
    {
        const char* path;
        const char* compression;
        int bits;
        Samples samples;
        // 4194304 KB is 4 GB, the reach of the 32-bit offsets in a classic TIFF.
        long long fileKB;
        // Expected for width and height alike; 65500 is the largest side libjpeg accepts, so it
        // also applies to a TIFF with JPEG compression.
        int side;
        // 1333333 is 4,000,000 / 3 and 666666 is 4,000,000 / 6, both rounded down: a pixel takes 3
        // bytes at 8 bits a sample and 6 at 16.
        int size;
        double ratio;
    };
    const Limit limits[] = {
        {"a.TIF", "JPEG", 24, Samples8, 4194304, 65500, 0, 0.99},
        {"a.tif", "none", 24, Samples8, 4194304, 0, 1333333, 0.99},
        {"a.tif", "lzw", 48, SamplesDefault, 4194304, 0, 666666, 0.99},
        {"a.tif", "none", 24, Samples16Uncorrected, 4194304, 0, 666666, 0.99},
        {"a.tif", "deflate", 48, Samples16Corrected, 4194304, 0, 0, 0.99},
        {"a.jpe", "none", 24, Samples8, 0, 65500, 0, 0.9},
        {"a.bmp", "none", 24, Samples8, 0, 0, 0, 0.99},
        {"a.png", "none", 24, Samples8, 0, 0, 0, 0.99},
        {"a.tiff$", "none", 24, Samples8, 4194304, 0, 1333333, 0.99},
        {"a.tiff#", "none", 24, Samples8, 0, 0, 0, 0.9},
        {"a.oci", "none", 24, Samples8, 0, 0, 0, 0.9},
        {"", "none", 24, Samples8, 0, 0, 0, 0.9},
    };
    // SamplesDefault follows the bits per pixel written here, as in the lzw row, while an explicit
    // request wins over them: Samples16Uncorrected gives 666666 although the setting says 24.
    for (const Limit& l : limits)
    {
        SCOPED_TRACE(l.path);
        app->WriteProfileString(wxS("Settings/TIFF"), wxS("compression"), l.compression);
        app->WriteProfileInt(wxS("Settings/TIFF"), wxS("bits per pixel"), l.bits);
        EXPECT_EQ(image->MaximumFileSizeForSave(l.path, l.samples), l.fileKB);
        EXPECT_EQ(image->MaximumImageWidthForSave(l.path, l.samples), l.side);
        EXPECT_EQ(image->MaximumImageHeightForSave(l.path, l.samples), l.side);
        EXPECT_EQ(image->MaximumImageSizeForSave(l.path, l.samples), l.size);
        EXPECT_DOUBLE_EQ(image->OverheadRatioForSave(l.path, l.samples), l.ratio);
    }
}
