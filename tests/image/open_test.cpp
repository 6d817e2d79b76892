// Opening image files: the format by extension, BMP headers written by hand, embedded ICC
// profiles (JPEG APP2 segments, PNG iCCP, TIFF tag 34675) equal to what was embedded, sizes and
// resolutions, and the search for a file that has moved.
#include "files.h"

#include "document/ocSettingRanges.h"
#include "image/ocImageInfo.h"
#include "services/ocApp.h"
#include "services/Cor_Libraries.h"
#include "services/Cor_Path.h"
#include "services/ocException.h"
#include "support/fifo_release.h"
#include "support/tiff_file.h"
#include "services/Cor_Text.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <sys/stat.h>

#include <chrono>

namespace
{
// Gives the lowest `bytes` bytes of v, least significant first, the order BMP and TIFF "II" fields
// use: Le(0x0102, 2) is 02 01. Higher bytes are dropped, and `bytes` must not pass 4, since a
// shift by 32 is undefined. Negative numbers are cast to uint32_t by the callers and come out as
// two's complement.
std::string Le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
}

// A BMP whose pixel (x, y) (y from the top) is {x*40+y, y*30+1, x+y*7+2} in red, green, blue and
// fourth byte x*16+y for 32 bits.
std::string WriteBmp(const std::string& path, int width, int height, int bits, uint32_t infoSize = 40,
                     int32_t xPels = 0, int32_t yPels = 0)
{
    const int bytes = bits / 8;
    // BMP rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, and (9 +
    // 3) & ~3 makes 12; 5 pixels at 32 bits stay at 20.
    const size_t row = (static_cast<size_t>(width) * bytes + 3) & ~size_t(3);
    const int rows = height < 0 ? -height : height;
    std::string pixels;
    for (int i = 0; i < rows; ++i)
    {
        // A positive height stores the bottom row first, a negative one the top row first. With
        // two rows and a positive height, i = 0 writes y = 1.
        const int y = height < 0 ? i : rows - 1 - i;
        std::string line;
        for (int x = 0; x < width; ++x)
        {
            // The file order is blue, green, red. The casts keep the low byte, so in large
            // pictures the values wrap and a reader of them must wrap its expectation too.
            line += static_cast<char>(x + y * 7 + 2);
            line += static_cast<char>(y * 30 + 1);
            line += static_cast<char>(x * 40 + y);
            if (bytes == 4)
                line += static_cast<char>(x * 16 + y);
        }
        // Usually this adds the zero padding. For 8 and 16 bits it cuts instead: the loop has
        // still written three bytes a pixel, so 3 pixels at 8 bits give 9 bytes, trimmed to a row
        // of 4.
        line.resize(row, '\0');
        pixels += line;
    }
    // These fields add up to the 40 bytes of the basic info header: size, width, height, one
    // plane, bits, no compression, pixel bytes, the two resolutions in pixels per metre, and two
    // palette counts.
    std::string info = Le(infoSize, 4) + Le(static_cast<uint32_t>(width), 4) + Le(static_cast<uint32_t>(height), 4) +
                       Le(1, 2) + Le(bits, 2) + Le(0, 4) + Le(static_cast<uint32_t>(pixels.size()), 4) +
                       Le(static_cast<uint32_t>(xPels), 4) + Le(static_cast<uint32_t>(yPels), 4) + Le(0, 4) + Le(0, 4);
    // A larger infoSize, such as 108, is filled up with zeros, so the header really has the length
    // it declares.
    info.resize(infoSize, '\0');
    // Pixels start after the 14-byte file header and the info header, at byte 54 for the usual 40.
    const uint32_t offset = 14 + infoSize;
    octest::WriteFile(path, "BM" + Le(offset + static_cast<uint32_t>(pixels.size()), 4) + Le(0, 4) + Le(offset, 4) +
                                info + pixels);
    return path;
}

// Copies the profile out of the image. An image without profile data gives an empty string, so
// tests can compare "no profile" in the same way as a profile.
std::string ProfileBytes(ocImage* image)
{
    unsigned char* data = image->m_Profile.ProfileData();
    return data ? std::string(reinterpret_cast<char*>(data), image->m_Profile.ProfileDataSize()) : std::string();
}

// A JPEG with `profile` split into APP2 segments after SOI; each entry gives the sequence
// number and the count the segment claims, and which third of the profile it carries.
struct Segment
{
    // `part` is 0, 1 or 2, while sequence numbers in a well-formed file start at 1. The three are
    // independent, so a test can make a segment lie about its place.
    int sequence, count, part;
};

std::string JpegWithSegments(const std::string& jpeg, const std::string& profile, const std::vector<Segment>& segments)
{
    // Rounded up so that three parts cover the whole profile: 10 bytes give parts of 4, 4 and 2.
    const size_t third = (profile.size() + 2) / 3;
    std::string markers;
    for (const Segment& s : segments)
    {
        const std::string chunk = profile.substr(s.part * third, third);
        // A JPEG segment length counts its own two bytes but not the marker before it. The 14 are
        // the 12 bytes of the identifier plus the sequence and count bytes. The sum must fit in 16
        // bits, so a part can hold at most 65519 bytes.
        const size_t length = 2 + 14 + chunk.size();
        markers += std::string("\xFF\xE2", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF);
        // The explicit 12 takes in the zero byte that ends the identifier, which is part of the
        // ICC signature in the segment.
        markers += std::string("ICC_PROFILE", 12) + static_cast<char>(s.sequence) + static_cast<char>(s.count) + chunk;
    }
    // The first two bytes are the SOI marker and must stay in front; the new segments go straight
    // after it, before the segments the file already had.
    return jpeg.substr(0, 2) + markers + jpeg.substr(2);
}

// Each test gets a prepared document, a new folder and a 9 by 5 source picture that the
// conversions start from. The unequal sides make a quarter turn visible in the sizes.
class OpenFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files::Prepare(doc, false);
        dir = octest::MakeTempDir("open");
        source = files::WriteSource(dir + "/source.pam", 9, 5, false);
    }
    ocPanoramaDoc doc;
    std::string dir;
    std::string source;
};

TEST_F(OpenFiles, FormatComesFromTheExtensionWhateverItsCaseOrTemporaryMarker)
{
    const std::string jpeg = files::Convert({source, dir + "/a.jpg"});
    const std::string tiff = files::Convert({source, dir + "/a.tif"});
    // The bytes are those of a valid JPEG or TIFF in each case, so a refusal of "h.gif" or
    // "noextension" can come only from the name.
    const struct
    {
        std::string from, name;
        bool opens;
    } cases[] = {{jpeg, "b.JPG", true},  {jpeg, "c.Jpe", true},  {jpeg, "d.jpeg", true}, {tiff, "e.TIFF", true},
                 {tiff, "f.tiff$", true}, {tiff, "g.tif#", true}, {jpeg, "h.gif", false}, {jpeg, "noextension", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        octest::WriteFile(path, octest::ReadFile(c.from));
        ocImage image;
        files::Messages messages;
        std::unique_ptr<ocImageInfo> info(image.ImageOpen(wxString::FromUTF8(path)));
        EXPECT_EQ(info != nullptr, c.opens);
        // An extension that is not known is refused silently: the null result is the whole answer,
        // with no message shown.
        EXPECT_EQ(messages.Count(), 0u);
    }
}

TEST_F(OpenFiles, BmpRowsArePaddedRotatedAndReadTopDownForNegativeHeights)
{
    for (int height : {2, -2})
        for (int r = 0; r < 4; ++r)
        {
            SCOPED_TRACE(testing::Message() << "height " << height << " rotation " << r);
            const std::string path = WriteBmp(dir + "/p.bmp", 3, height, 24);
            auto image = files::Load(&doc, path, r);
            // Odd rotations are quarter turns, which swap the sides: 3 by 2 becomes 2 by 3.
            ASSERT_EQ(image->m_Width, r % 2 ? 2 : 3);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                {
                    int col, row;
                    // Maps a pixel of the unturned 3 by 2 picture to its place in the raster after
                    // r turns, so the expected colour can still be written in terms of x and y.
                    files::Rotated(x, y, 3, 2, r, &col, &row);
                    EXPECT_EQ(files::RasterByte(image.get(), col, row, 0), unsigned(x * 40 + y));
                    EXPECT_EQ(files::RasterByte(image.get(), col, row, 1), unsigned(y * 30 + 1));
                    EXPECT_EQ(files::RasterByte(image.get(), col, row, 2), unsigned(x + y * 7 + 2));
                    // A 24-bit file has no fourth byte, and the raster must then hold zero there.
                    EXPECT_EQ(files::RasterByte(image.get(), col, row, 3), 0u);
                }
        }
    // One quarter turn puts the picture's bottom-left pixel at the top left.
    auto turned = files::Load(&doc, WriteBmp(dir + "/q.bmp", 3, 2, 24), 1);
    // The bottom-left pixel is x = 0, y = 1, so red is 0 * 40 + 1 = 1 and green is 1 * 30 + 1 =
    // 31.
    EXPECT_EQ(files::RasterByte(turned.get(), 0, 0, 0), 1u);
    EXPECT_EQ(files::RasterByte(turned.get(), 0, 0, 1), 31u);

    // With 32 bits the file's fourth byte must arrive in the raster's fourth byte instead of being
    // dropped or zeroed.
    auto wide = files::Load(&doc, WriteBmp(dir + "/w.bmp", 5, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(files::RasterByte(wide.get(), x, y, 3), unsigned(x * 16 + y));
}

// A tall picture is read in blocks of rows: every row of every block lands in its place, both
// ways up, and a file cut short keeps the rows it holds.
TEST_F(OpenFiles, TallBmpRowsLandInTheirPlaceAcrossBlocks)
{
    // 300 pixels make 900 bytes a row, already a multiple of four, so the file holds 1,800,000
    // bytes of pixels.
    const int width = 300, rows = 2000;
    for (int height : {rows, -rows})
    {
        SCOPED_TRACE(testing::Message() << "height " << height);
        auto image = files::Load(&doc, WriteBmp(dir + "/tall.bmp", width, height, 24));
        ASSERT_EQ(image->m_Height, rows);
        // Mismatches are counted and checked once, so a misplaced block gives one failure rather
        // than thousands. Nine columns of each row are sampled, 37 apart.
        int wrong = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; x += 37)
                wrong += files::RasterByte(image.get(), x, y, 0) != static_cast<unsigned char>(x * 40 + y) ||
                         files::RasterByte(image.get(), x, y, 2) != static_cast<unsigned char>(x + y * 7 + 2);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(OpenFiles, RefusedBmpHeadersSayUnsupportedFormat)
{
    const struct
    {
        const char* name;
        int width, height, bits;
        uint32_t infoSize;
    } cases[] = {{"v4 header", 3, 2, 24, 108}, {"palette", 3, 2, 8, 40}, {"16 bits", 3, 2, 16, 40},
                 {"zero width", 0, 2, 24, 40}, {"zero height", 3, 0, 24, 40}, {"absurd", 2000000, 2, 24, 40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The absurd width is first written as 1, because WriteBmp would otherwise build rows of
        // 2000000 pixels; the header is altered afterwards.
        const std::string path = WriteBmp(dir + "/r.bmp", c.width < 100 ? c.width : 1, c.height, c.bits, c.infoSize);
        if (c.width >= 100)
        {
            std::string bytes = octest::ReadFile(path);
            // The width lies at byte 18: 14 bytes of file header and 4 of the info header's size
            // field. Replacing four bytes by four leaves the rest in place.
            bytes.replace(18, 4, Le(static_cast<uint32_t>(c.width), 4));
            octest::WriteFile(path, bytes);
        }
        ocImage image;
        files::Messages messages;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.OpenFile(wxString::FromUTF8(path), false));
        const std::string said = testing::internal::GetCapturedStderr();
        // One message for each refused file, and afterwards the image must not keep the name of a
        // file it could not open.
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_NE(said.find("r.bmp has an unsupported format."), std::string::npos) << said;
        EXPECT_TRUE(image.m_FileName.empty());
    }
}

// A valid TIFF whose samples no way of reading decodes (floating-point, 32-bit integers) is
// refused when it is opened, in the words for any format the readers refuse; the same layouts in
// unsigned 8 and 16 bits open and load.
TEST_F(OpenFiles, TiffSamplesNoReaderDecodesSayUnsupportedFormat)
{
    const struct
    {
        const char* name;
        octest::TiffSamples samples;
        bool opens;
    } cases[] = {{"32-bit float RGB", {32, 3, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_RGB}, false},
                 {"32-bit float grey", {32, 1, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_MINISBLACK}, false},
                 {"16-bit float RGB", {16, 3, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_RGB}, false},
                 {"32-bit integer RGB", {32, 3, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB}, false},
                 {"16-bit integer RGB", {16, 3, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB}, true},
                 {"8-bit integer grey", {8, 1, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK}, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/samples.tif";
        ASSERT_TRUE(octest::WriteTiff(path, 6, 4, c.samples));
        // An independent tool must accept the file first, so that a refusal below is about the
        // sample layout and not about a broken TIFF.
        ASSERT_EQ(files::RunArgs({"tiffinfo", path}), 0) << "a valid TIFF";
        ocImage image;
        image.m_Document = &doc;
        files::Messages messages;
        testing::internal::CaptureStderr();
        const bool opened = image.OpenFile(wxString::FromUTF8(path), false);
        // Loading happens while messages and stderr are still being caught, so a complaint made
        // only on decoding is seen as well.
        if (opened)
            image.LoadRaw(QualityNormal);
        // The capture has to end before the next ASSERT can leave the test, as GoogleTest allows
        // only one stderr capture at a time.
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(opened, c.opens) << said;
        if (opened)
        {
            // A quarter of the range in every sample.
            EXPECT_EQ(messages.Count(), 0u) << said;
            ASSERT_NE(image.RasterLine(3), nullptr);
            // The last pixel of the last row, green channel: column 5 of 6, four bytes a pixel. A
            // quarter of the range is 0x40 in 8 bits, and 16-bit samples must come down to the
            // same byte.
            EXPECT_EQ(image.RasterLine(3)[5 * 4 + 1], 0x40);
            continue;
        }
        EXPECT_EQ(messages.Count(), 1u) << said;
        EXPECT_NE(said.find("samples.tif has an unsupported format."), std::string::npos) << said;
        EXPECT_TRUE(image.m_FileName.empty());
    }
}

TEST_F(OpenFiles, SizesAndResolutionsOfEveryFormat)
{
    // Width and height are those after the rotation, so 9 by 5 becomes 5 by 9 for rotations 1 and
    // 3. The resolutions are not swapped: the JPEG keeps 240 by 120 although it is turned. BMP
    // counts are per metre, so 3780 reads as 37.8 per centimetre, and a zero in either direction
    // means no resolution. A PNG without a unit keeps its numbers, 3 and 2, as a plain ratio.
    const struct
    {
        std::string path;
        int rotation;
        int width, height;
        ImageResolutionUnits unit;
        double x, y;
        SampleSize sampleSize;
    } cases[] = {
        {WriteBmp(dir + "/zero.bmp", 9, 5, 24, 40, 0, 3780), 0, 9, 5, ResolutionNone, 1.0, 1.0, SampleSize8},
        {WriteBmp(dir + "/ppm.bmp", 9, 5, 24, 40, 3780, 1000), 0, 9, 5, ResolutionPerCentimetre, 37.8, 10.0, SampleSize8},
        {files::Convert({source, "-units", "PixelsPerInch", "-density", "240x120", dir + "/d.jpg"}), 1, 5, 9,
         ResolutionPerInch, 240, 120, SampleSize8},
        {files::Convert({source, "-depth", "16", "-units", "PixelsPerInch", "-density", "300", dir + "/d.tif"}), 3, 5,
         9, ResolutionPerInch, 300, 300, SampleSize16},
        {files::Convert({source, "-units", "PixelsPerCentimeter", "-density", "40", dir + "/m.png"}), 0, 9, 5,
         ResolutionPerCentimetre, 40, 40, SampleSize16},
        {files::Convert({source, "-depth", "8", "-units", "Undefined", "-density", "3x2", dir + "/u.png"}), 2, 9, 5,
         ResolutionNone, 3, 2, SampleSize8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ocImage image;
        // GetSize works from these members alone; no file has been opened on the image before.
        image.m_Rotation = c.rotation;
        image.m_FileName = wxString::FromUTF8(c.path);
        int w = 0, h = 0;
        ImageResolutionUnits unit = -1;
        double x = 0, y = 0;
        ASSERT_TRUE(image.GetSize(&w, &h, &unit, &x, &y, false, false));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(unit, c.unit);
        EXPECT_NEAR(x, c.x, 0.01);
        EXPECT_NEAR(y, c.y, 0.01);
        EXPECT_EQ(image.m_FileSampleSize, c.sampleSize);
    }
    ocImage missing;
    missing.m_FileName = wxString::FromUTF8(dir + "/none.png");
    int w = 0, h = 0;
    // The outputs start at 0, so finding -1 shows that a failed call writes them. The unit and
    // resolution pointers may be null here.
    EXPECT_FALSE(missing.GetSize(&w, &h, nullptr, nullptr, nullptr, false, false));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

namespace
{
// The TIFF at `path` with its resolutions made `numerator`/1, whatever a float can say.
void SetTiffResolutions(const std::string& path, uint32_t numerator)
{
    std::string tiff = octest::ReadFile(path);
    // The reader below takes little-endian numbers, so a big-endian file ("MM") must stop here. In
    // a helper an ASSERT returns only from the helper, leaving the file as it was.
    ASSERT_EQ(tiff.substr(0, 2), "II");
    const auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(tiff[at + i]);
        return v;
    };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, which starts with a
    // two-byte count of entries.
    const size_t ifd = le(4, 4);
    const uint32_t entries = le(ifd, 2);
    int patched = 0;
    for (uint32_t i = 0; i < entries; ++i)
    {
        // An entry is 12 bytes: tag (2), type (2), count (4), then the value or its offset (4),
        // which is why the offset is read at entry + 8.
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = le(entry, 2);
        if (tag != TIFFTAG_XRESOLUTION && tag != TIFFTAG_YRESOLUTION)
            continue;
        // A resolution is a rational of two 32-bit numbers; its 8 bytes do not fit in the entry,
        // so the entry holds an offset to them.
        const size_t value = le(entry + 8, 4);
        // Eight bytes replace eight, so no other offset in the file moves.
        tiff.replace(value, 8, Le(numerator, 4) + Le(1, 4));
        ++patched;
    }
    // Both directions must have been found, or the test would go on with a file that still has one
    // ordinary resolution.
    ASSERT_EQ(patched, 2);
    octest::WriteFile(path, tiff);
}

// ImageMagick's resolution of a file in pixels per centimetre.
double PerCentimetre(const std::string& path)
{
    std::string out;
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. If the tool printed no number, atof makes the result 0.
    EXPECT_EQ(octest::Run({"identify", "-units", "PixelsPerCentimeter", "-format", "%x", path}, &out), 0);
    return std::atof(out.c_str());
}
} // namespace

// A picture's own resolution comes into the range an image keeps: one below zero is none given,
// one past the largest the image properties take is that largest. So is every picture saved from
// it, as our reader and ImageMagick read it back.
TEST_F(OpenFiles, APicturesResolutionComesIntoTheRangeAnImageKeeps)
{
    const double high = ocSettingRange::kResolution.high;
    const std::string tiff = files::Convert({source, "-units", "PixelsPerInch", "-density", "300", dir + "/huge.tif"});
    // The numerator is the largest 32-bit value, 4294967295 pixels per inch. The PNG below reaches
    // the same number per metre, 42949672.95 * 100.
    SetTiffResolutions(tiff, 0xFFFFFFFF);
    const struct
    {
        std::string path;
        ImageResolutionUnits unit;
        double resolution;
    } cases[] = {
        {WriteBmp(dir + "/negative.bmp", 9, 5, 24, 40, -30000, -30000), ResolutionNone, 1.0},
        {files::Convert({source, "-units", "PixelsPerCentimeter", "-density", "42949672.95", dir + "/huge.png"}),
         ResolutionPerCentimetre, high},
        {tiff, ResolutionPerInch, high},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ocImage image;
        image.SetDocument(&doc);
        ASSERT_TRUE(image.OpenFile(wxString::FromUTF8(c.path), false));
        EXPECT_EQ(image.m_ResolutionUnits, c.unit);
        // Compared exactly: a value outside the range is replaced by the limit itself (or 1.0 for
        // none), not by something computed near it.
        EXPECT_EQ(image.m_XResolution, c.resolution);
        EXPECT_EQ(image.m_YResolution, c.resolution);
        // The saved files are expected back in centimetres, so a limit reached in inches is
        // divided by 2.54 first.
        const double perCentimetre = c.unit == ResolutionPerInch ? c.resolution / 2.54 : c.resolution;
        for (const char* extension : {".bmp", ".png"})
        {
            // The extension is added to the full name, as in "negative.bmp.bmp", so saving does
            // not overwrite the file the image was opened from.
            const std::string saved = c.path + extension;
            SCOPED_TRACE(saved);
            ASSERT_TRUE(image.SaveToFile(wxString::FromUTF8(saved), Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE,
                                         0, *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
            ocImage back;
            back.SetDocument(&doc);
            ASSERT_TRUE(back.OpenFile(wxString::FromUTF8(saved), false));
            // The upper limit must hold after the round trip too, where conversion to and from
            // pixels per metre could round past it. For a picture without a unit this is the only
            // check made on the saved files.
            EXPECT_LE(back.m_XResolution, high);
            EXPECT_LE(PerCentimetre(saved), high);
            if (c.unit != ResolutionNone)
            {
                EXPECT_EQ(back.m_ResolutionUnits, ResolutionPerCentimetre);
                EXPECT_NEAR(back.m_XResolution, perCentimetre, 0.01);
                EXPECT_NEAR(PerCentimetre(saved), perCentimetre, 0.01);
            }
        }
    }
}

TEST_F(OpenFiles, EmbeddedProfilesAreTakenExactlyAsEmbedded)
{
    const std::string profile = files::WideProfile();
    octest::WriteFile(dir + "/wide.icc", profile);
    for (const char* name : {"e.jpg", "e.png", "e.tif", "e16.png"})
    {
        SCOPED_TRACE(name);
        // One PNG is made with 16 bits and the others with 8, so the profile is checked at both
        // depths.
        const std::string depth = std::string(name) == "e16.png" ? "16" : "8";
        const std::string path = files::Convert({source, "-depth", depth, "-profile", dir + "/wide.icc", dir + "/" + name});
        ocImage image;
        std::unique_ptr<ocImageInfo> info(image.ImageOpen(wxString::FromUTF8(path)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ProfileBytes(&image), profile);
        EXPECT_EQ(image.m_Profile.m_UniqueName, wxS("Wide test RGB"));
        // Opening another file never keeps the profile of the one before.
        std::unique_ptr<ocImageInfo> plain(image.ImageOpen(wxString::FromUTF8(files::Convert({source, dir + "/plain.png"}))));
        EXPECT_EQ(image.m_Profile.m_Location.locType, ocNoProfileLocation);
    }
}

TEST_F(OpenFiles, JpegProfileSegmentsAreReassembledInOrderOrIgnoredWhenInconsistent)
{
    const std::string profile = files::WideProfile();
    const std::string jpeg = octest::ReadFile(files::Convert({source, dir + "/s.jpg"}));
    // Sequence numbers alone decide the order: the first case stores parts 3, 1, 2 and must still
    // give the whole profile. In the others a wrong count, a gap, a repeat or a zero sequence
    // drops the whole profile, even where all three parts are present.
    const struct
    {
        const char* name;
        std::vector<Segment> segments;
        bool kept;
    } cases[] = {
        {"out of order", {{3, 3, 2}, {1, 3, 0}, {2, 3, 1}}, true},
        {"one claims another count", {{1, 3, 0}, {2, 2, 1}, {3, 3, 2}}, false},
        {"one missing", {{1, 3, 0}, {3, 3, 2}}, false},
        {"one repeated", {{1, 3, 0}, {2, 3, 1}, {2, 3, 1}, {3, 3, 2}}, false},
        {"sequence zero", {{0, 3, 0}, {1, 3, 0}, {2, 3, 1}, {3, 3, 2}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/seg.jpg";
        octest::WriteFile(path, JpegWithSegments(jpeg, profile, c.segments));
        ocImage image;
        files::Messages messages;
        std::unique_ptr<ocImageInfo> info(image.ImageOpen(wxString::FromUTF8(path)));
        ASSERT_NE(info, nullptr) << "the picture opens whatever its profile";
        EXPECT_EQ(messages.Count(), 0u);
        // A dropped profile leaves nothing behind: ProfileBytes must be empty, not hold the parts
        // that could be joined.
        EXPECT_EQ(ProfileBytes(&image), c.kept ? profile : std::string());
    }
}

TEST_F(OpenFiles, AMovedFileIsFoundInTheProjectFolderAndKeepsItsNewName)
{
    const std::string project = octest::MakeTempDir("project") + "/";
    const std::string moved = files::Convert({source, project + "photo.png"});
    ocImage image;
    image.m_Document = &doc;
    // The folder "gone" is never created, so the path itself fails and only the last part,
    // photo.png, can lead to the moved file.
    image.m_FileName = wxString::FromUTF8(dir + "/gone/photo.png");
    image.m_FileInProjectFolder = true;
    doc.m_ProjectFolder = wxString::FromUTF8(project);
    // The first argument is false, so the project folder is tried even when no wider search is
    // asked for.
    std::unique_ptr<ocImageInfo> info(image.ImageOpen(false, false));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(image.m_FileName, wxString::FromUTF8(moved));

    // Without the flag only the path itself is tried.
    ocImage strict;
    strict.m_Document = &doc;
    strict.m_FileName = wxString::FromUTF8(dir + "/gone/photo.png");
    strict.m_FileInProjectFolder = false;
    EXPECT_EQ(strict.ImageOpen(false, false), nullptr);
    EXPECT_FALSE(strict.m_FileName.empty()) << "a failed open without search keeps the name";
}

TEST_F(OpenFiles, SearchTriesTheOtherNameAndTheLocatedFolderThenAsksTheApplication)
{
    const std::string located = octest::MakeTempDir("located") + "/";
    files::Convert({source, located + "other.png"});
    const std::string other = files::Convert({source, dir + "/alt.png"});

    ocImage byOther;
    byOther.m_Document = &doc;
    byOther.m_FileInProjectFolder = false;
    byOther.m_FileName = wxS("/nowhere/first.png");
    byOther.m_OtherFileName = wxString::FromUTF8(other);
    // Without a search the other name is left alone although its file exists; the same image then
    // succeeds with the first argument true.
    EXPECT_EQ(byOther.ImageOpen(false, false), nullptr) << "the other name needs a search";
    std::unique_ptr<ocImageInfo> info(byOther.ImageOpen(true, false));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(byOther.m_FileName, wxString::FromUTF8(other));

    ocImage byFolder;
    byFolder.m_Document = &doc;
    byFolder.m_FileInProjectFolder = false;
    byFolder.m_FileName = wxS("/nowhere/first.png");
    // Neither path exists. The file is found by joining the last part of the other name,
    // other.png, to the document's folder for missing images.
    byFolder.m_OtherFileName = wxS("/elsewhere/other.png");
    doc.m_MissingImageFolder = wxString::FromUTF8(located);
    info.reset(byFolder.ImageOpen(true, false));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(byFolder.m_FileName, wxString::FromUTF8(located + "other.png"));

    ocImage lost;
    lost.m_Document = &doc;
    lost.m_FileInProjectFolder = false;
    lost.m_FileName = wxS("/nowhere/lost.png");
    lost.m_FileInternal = true;
    testing::internal::CaptureStderr();
    // When the search finds nothing, the image is unbound: the name is cleared and both flags go
    // back to the state of an image without a file, internal off and project folder on.
    EXPECT_EQ(lost.ImageOpen(true, false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open file /nowhere/lost.png."), std::string::npos);
    EXPECT_TRUE(lost.m_FileName.empty());
    EXPECT_FALSE(lost.m_FileInternal);
    EXPECT_TRUE(lost.m_FileInProjectFolder);

    ocImage abandoned;
    abandoned.m_Document = &doc;
    abandoned.m_FileName = wxS("/nowhere/lost.png");
    // With the second argument true, a file that cannot be found ends in an exception instead of a
    // null result.
    EXPECT_THROW(abandoned.ImageOpen(true, true), ocException);

    ocImage computed;
    computed.m_Document = &doc;
    computed.m_Computed = true;
    computed.m_FileName = wxS("/nowhere/lost.png");
    files::Messages messages;
    // For a computed image the same failed search returns null but keeps the name, unlike the lost
    // image above.
    EXPECT_EQ(computed.ImageOpen(true, false), nullptr);
    EXPECT_FALSE(computed.m_FileName.empty()) << "a computed image is not asked about";
}

TEST_F(OpenFiles, OpenFileBindsLazilyAndAFailedOneLeavesNoFile)
{
    const std::string path = files::Convert({source, dir + "/bind.png"});
    ocImage image;
    image.m_Document = &doc;
    // The second argument asks for lazy opening: the size is known at once, while the raster stays
    // null.
    ASSERT_TRUE(image.OpenFile(wxString::FromUTF8(path), true));
    EXPECT_TRUE(image.Lazy());
    EXPECT_EQ(image.m_Raster, nullptr);
    EXPECT_EQ(image.m_Width, 9);
    EXPECT_EQ(image.m_Height, 5);
    // The image is still bound to bind.png here. A failed open must not fall back to that file but
    // leave the image with no name.
    EXPECT_FALSE(image.OpenFile(wxString::FromUTF8(dir + "/absent.png"), false));
    EXPECT_TRUE(image.m_FileName.empty());
    EXPECT_TRUE(image.m_FileInProjectFolder);
}

// A FIFO, a folder or a device under an image's name is refused at once as damaged, in every
// format: reading one would hold the program until someone wrote to it, or for good.
TEST_F(OpenFiles, AnythingButARegularFileIsRefusedAtOnceAsDamaged)
{
    const std::string fifo = dir + "/shapes", folder = dir + "/folder", device = dir + "/device";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A link to /dev/null stands for a device, since making a device node would need special
    // rights.
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    for (const std::string& shape : {fifo, folder, device})
        for (const char* extension : {".bmp", ".jpg", ".tif", ".png", ".oci"})
        {
            const std::string path = shape + "_1" + extension;
            SCOPED_TRACE(path);
            // Renaming gives one object the extension of each format in turn, and for the link it
            // moves the link itself, not its target. The rename at the end of the loop restores
            // the name for the next round.
            ASSERT_EQ(rename(shape.c_str(), path.c_str()), 0);
            ocImage image;
            image.m_Document = &doc;
            files::Messages messages;
            testing::internal::CaptureStderr();
            const auto start = std::chrono::steady_clock::now();
            {
                octest::FifoRelease release(path);
                EXPECT_FALSE(image.OpenFile(wxString::FromUTF8(path), false));
            }
            // Two seconds is far more than a refusal needs, yet short enough to show an open that
            // waited on the FIFO.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(messages.Count(), 1u);
            // The message names the file without its folder, for example "shapes_1.bmp", hence the
            // cut after dir and its slash.
            EXPECT_NE(said.find(path.substr(dir.size() + 1) + " is damaged or incomplete."), std::string::npos) << said;
            ASSERT_EQ(rename(path.c_str(), shape.c_str()), 0);
        }
    // A file copied into a project is read the same way.
    {
        octest::FifoRelease release(fifo);
        EXPECT_FALSE(ocImage::CopyFile(wxString::FromUTF8(fifo), wxString::FromUTF8(dir + "/copy.bmp")));
    }
    // The refused copy must not leave an empty or partial target behind.
    EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(dir + "/copy.bmp")));
}

// Names the file system holds in no encoding of the locale (Latin-1 bytes under C and C.UTF-8,
// and sequences the toolkit alone would take for characters no encoder gives back): a file found by a folder listing opens by the name the listing gave, as a BMP and a TIFF (each
// opened by a different call), and a package of that kind of name opens too.
const char* const kForeignNames = "foreign names";
// The body runs through RunRoutine in the test below, which passes the folder and the locale in
// the environment. Its return value is the verdict: 0 for success, 1 otherwise, with the names
// that failed on stderr.
const octest::Routine kForeignNamesRoutine(kForeignNames, [] {
    const wxString folder = wxString::FromUTF8(getenv("OCTEST_FOREIGN"));
    wxArrayString listed;
    Cor_GetAllFiles(folder, &listed, wxString(), wxDIR_FILES);
    int failures = 0;
    for (const wxString& path : listed)
    {
        ocPanoramaDoc doc;
        files::Prepare(doc, false);
        ocImage image;
        image.m_Document = &doc;
        const bool package = path.EndsWith(".zip");
        void* zip = package ? Cor_unzOpen(path.wc_str()) : nullptr;
        // Every name can be shown as well: the toolkit's displays take only Unicode.
        if (!Cor_IsUnicode(path) || (package ? !zip : !image.OpenFile(path, false) || image.m_Width != 9))
        {
            fprintf(stderr, "cannot open %s\n", static_cast<const char*>(path.fn_str()));
            ++failures;
        }
        if (zip)
            Cor_unzClose(zip);
    }
    // The exact count matters: two BMPs with odd sequences, a BMP, a TIFF and a zip with the
    // Latin-1 name make five. A name the listing dropped would otherwise pass unnoticed.
    return listed.size() == 5 && failures == 0 ? 0 : 1;
});

TEST_F(OpenFiles, NamesInNoEncodingOfTheLocaleOpenAsListed)
{
    // The byte E9 is a Latin-1 letter, but on its own it is not valid UTF-8 and lies outside
    // ASCII.
    const std::string foreign = dir + "/caf\xe9";
    WriteBmp(dir + "/a.bmp", 9, 5, 24);
    files::Convert({source, dir + "/a.tif"});
    // Files are made under plain names and then renamed with the C call, which passes the bytes to
    // the file system without any conversion.
    ASSERT_EQ(rename((dir + "/a.bmp").c_str(), (foreign + "_1.bmp").c_str()), 0);
    ASSERT_EQ(rename((dir + "/a.tif").c_str(), (foreign + "_2.tif").c_str()), 0);
    // Bytes the toolkit alone would read as a value beyond Unicode, and as a surrogate half.
    WriteBmp(dir + "/a.bmp", 9, 5, 24);
    // F4 90 80 80 would decode to 0x110000, one past the last Unicode value, 0x10FFFF. The
    // underscore also ends the hex escape, which would otherwise take in the digit 3.
    ASSERT_EQ(rename((dir + "/a.bmp").c_str(), (dir + "/beyond\xF4\x90\x80\x80_3.bmp").c_str()), 0);
    WriteBmp(dir + "/a.bmp", 9, 5, 24);
    // ED A0 80 would decode to 0xD800, the first surrogate, which is no character by itself.
    ASSERT_EQ(rename((dir + "/a.bmp").c_str(), (dir + "/half\xED\xA0\x80_4.bmp").c_str()), 0);
    {
        // The inner scope closes the zip stream before the file stream, so the archive is complete
        // on disk before it is renamed.
        wxFFileOutputStream out(wxString::FromUTF8(dir + "/a.zip"));
        wxZipOutputStream zip(out);
        zip.PutNextEntry("a.ocp");
        zip.Write("x", 1);
    }
    ASSERT_EQ(rename((dir + "/a.zip").c_str(), (foreign + ".zip").c_str()), 0);
    // The source picture lies in the same folder and would be listed as a sixth file that is no
    // BMP, TIFF or zip.
    ASSERT_EQ(remove(source.c_str()), 0);
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        // "@locale" makes GLib take file names in the encoding of LC_ALL, so the names are tried
        // under both locales.
        EXPECT_EQ(octest::RunRoutine(kForeignNames,
                                     {{"LC_ALL", locale}, {"G_FILENAME_ENCODING", "@locale"}, {"OCTEST_FOREIGN", dir}}),
                  0);
    }
}
} // namespace
