// The multiple-TIFF exporter on a synthetic stitch: which images it takes, its limits, the files an
// export replaces, and the numbered RGBA files it writes, read back with libtiff and tiffinfo.
#include "layer_support.h"

#include "align/ocAlignableImage.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocPsdExport.h"
#include "image/save_support.h"
#include "image/ocColorProfile.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>
#include <wx/config.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;

using octest::Count;

namespace
{
const wxString kSection = wxS("Settings/Multiple TIFF");

// A TIFF file read back whole: its tags and its pixels, four 16-bit samples per pixel (8-bit files
// widened by nothing: their samples as they are).
struct Tiff
{
    // libtiff leaves the variable untouched when a tag is missing, so a zero here means that the
    // file does not have it.
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0, unit = 0, extraCount = 0, extra = 0;
    float xres = 0;
    std::string icc;
    std::vector<uint16_t> pixels;

    explicit Tiff(const std::string& path)
    {
        // unique_ptr does not call its deleter for null, so a failed open needs no closing.
        std::unique_ptr<TIFF, void (*)(TIFF*)> t(TIFFOpen(path.c_str(), "r"), TIFFClose);
        if (!t)
        {
            // A constructor cannot use ASSERT, so the failure is recorded and the object stays
            // empty.
            ADD_FAILURE() << "cannot read " << path;
            return;
        }
        TIFF* f = t.get();
        TIFFGetField(f, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(f, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(f, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(f, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(f, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(f, TIFFTAG_RESOLUTIONUNIT, &unit);
        TIFFGetField(f, TIFFTAG_XRESOLUTION, &xres);
        // libtiff returns pointers to memory of its own for this tag and the profile, valid only
        // while the file is open, so the contents are copied out.
        uint16_t* values = nullptr;
        if (TIFFGetField(f, TIFFTAG_EXTRASAMPLES, &extraCount, &values) && extraCount)
            extra = values[0];
        uint32_t iccSize = 0;
        void* iccData = nullptr;
        if (TIFFGetField(f, TIFFTAG_ICCPROFILE, &iccSize, &iccData))
            icc.assign(static_cast<const char*>(iccData), iccSize);
        std::vector<unsigned char> row(TIFFScanlineSize(f));
        for (uint32_t y = 0; y < height; ++y)
        {
            // Rows are read from the top down, since libtiff cannot jump about freely within
            // compressed strips.
            TIFFReadScanline(f, row.data(), y, 0);
            // Relies on four interleaved samples per pixel: a row has width * 4 bytes at 8 bits
            // and twice that at 16.
            for (uint32_t i = 0; i < width * 4; ++i)
                pixels.push_back(bits == 16 ? reinterpret_cast<uint16_t*>(row.data())[i] : row[i]);
        }
    }
    // Points at the red sample, with green, blue and alpha after it. In a file 80 wide, At(50, 15)
    // is element (15 * 80 + 50) * 4 = 5000. Coordinates are not checked and must lie inside the
    // image.
    const uint16_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Hidden names are included, so comparing the set with an expected one also finds temporary files
// left in the folder.
std::set<std::string> Files(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Holds one exporter, one document and a synthetic panorama in a fresh folder. The fixture owns
// the stitch and its sources through plain pointers. Tests with several cases start over by
// calling TearDown and SetUp themselves; they must also clear `sources`, whose deleted pointers
// would otherwise be used and deleted again, and the document and exporter carry over from one
// case to the next.
struct MTiff : ::testing::Test
{
    void SetUp() override
    {
        // The leading slash makes the path absolute, so the group is found whatever the current
        // wxConfig path is.
        wxConfigBase::Get()->DeleteGroup("/" + kSection);
        dir = octest::MakeTempDir("mtiff");
        target = dir + "/pano.tiff";
    }
    void TearDown() override
    {
        // The stitch goes first because it refers to the sources.
        delete stitch;
        for (ocImage* s : sources)
            delete s;
    }
    // A 40 x 20 panorama of `count` sources; by default 10-column strips, overlapping by 2.
    void Make(bool deep, std::vector<Strip> strips = {}, int count = 3)
    {
        MakeProbeDocument(doc, deep);
        // Strips are added until there are `count` of them, also when the caller passed some. Two
        // given strips and the default count of 3 therefore get a third, at columns 0 to 9 with
        // red 10000; a test that wants exactly its own strips passes a matching count. The red of
        // strip 7 would be 70000, which wraps to 4464, so the larger sets are used only where
        // colours do not matter.
        for (int k = 0; strips.size() < static_cast<size_t>(count); ++k)
            strips.push_back({k * 8, k * 8 + 10, 2, 18, static_cast<unsigned short>((k + 1) * 10000), 0xFFFF});
        for (size_t k = 0; k < strips.size(); ++k)
            sources.push_back(new ProbeImage(&doc, 10, 16, wxS("imported")));
        stitch = new Stitch(&doc, 40, 20, sources, strips);
    }
    bool Export()
    {
        // Set again for every export, as tests replace the stitch and reuse the exporter.
        exporter.m_Image = stitch;
        exporter.m_Path = wxString::FromUTF8(target);
        return exporter.ExportImage();
    }
    ocPanoramaDoc doc;
    std::vector<ocImage*> sources;
    Stitch* stitch = nullptr;
    ocMTiffExport exporter;
    std::string dir, target;
};
} // namespace

TEST_F(MTiff, TakesOnlyStitchedImages)
{
    Make(false);
    // Without an image there is nothing to refuse, so the answer is yes.
    EXPECT_TRUE(exporter.CanExport(nullptr, ExportCheckSilent, nullptr));
    EXPECT_TRUE(exporter.CanExport(nullptr, ExportCheckInteractive, stitch));
    EXPECT_FALSE(exporter.CanExport(nullptr, ExportCheckSilent, sources[0]));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(exporter.CanExport(nullptr, ExportCheckInteractive, sources[0]));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot convert to a Multiple TIFF image because the image is not a stitched image or a crop of a "
              "stitched image.\n");
}

TEST_F(MTiff, ImageSizeLimitFollowsTheSamplesThatWouldBeWritten)
{
    const struct
    {
        bool deep;
        int bits;
        int limit;
    } cases[] = {{false, 48, 1000000}, {true, 48, 500000}, {true, 24, 1000000}};
    // The limit halves only when 16-bit samples would really be written, which takes both a 16-bit
    // document and the 48-bit setting. A stored 48 does not count for an 8-bit document.
    for (const auto& c : cases)
    {
        ocPanoramaDoc document;
        MakeProbeDocument(document, c.deep);
        ProbeImage image(&document, 10, 10);
        app->WriteProfileInt(kSection, "bits per pixel", c.bits);
        EXPECT_EQ(exporter.MaximumImageSizeForExport(&image, "x.tiff"), c.limit) << c.deep << " " << c.bits;
    }
    // This limit is available without an image.
    EXPECT_EQ(exporter.MaximumFileSizeForExport(nullptr, "x.tiff"), 4194304);
}

namespace
{
// The set an earlier export of `layers` one-pixel layers wrote for `target`.
void EarlierSet(const std::string& target, int layers)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    // Declared before the stitch and so destroyed after it, which keeps the sources alive as long
    // as they are referred to.
    std::vector<std::unique_ptr<ProbeImage>> owned;
    std::vector<ocImage*> sources;
    std::vector<Strip> strips;
    for (int k = 0; k < layers; ++k)
    {
        // The remainder keeps the strips within the 40 columns. A layer needs at least one pixel
        // inside the panorama, or no file is written for it.
        strips.push_back({k % 40, k % 40 + 1, 0, 1, 1000, 0xFFFF});
        owned.emplace_back(new ProbeImage(&doc, 10, 16, wxS("imported")));
        sources.push_back(owned.back().get());
    }
    Stitch stitch(&doc, 40, 20, sources, strips);
    ocMTiffExport exporter;
    exporter.m_Image = &stitch;
    exporter.m_Path = wxString::FromUTF8(target);
    ASSERT_TRUE(exporter.ExportImage());
}

std::set<std::string> Lines(const wxString& listed)
{
    std::set<std::string> lines;
    // The list ends with a line break, so splitting leaves an empty last piece, which is dropped.
    for (const wxString& line : wxSplit(listed, '\n'))
        if (!line.empty())
            lines.insert(line.utf8_string());
    return lines;
}
} // namespace

// A camera names its photographs as a set's files are named; only the names the new set writes
// and the files an earlier export of the set wrote are replaced or removed, and the save dialog
// lists exactly those.
TEST_F(MTiff, TheSetsFilesAreTheNamesItWritesAndThoseAnEarlierExportOfItWrote)
{
    // Twelve layers are numbered with two digits and the three of the new set with one, so the
    // earlier files are not simply overwritten and have to be found and removed.
    EarlierSet(target, 12);
    const std::string outside = octest::MakeTempDir("mtiff-outside") + "/pano_05.tiff";
    // File 05 of the earlier set becomes a link to a file elsewhere. It is expected neither in the
    // list nor among the removed files, and its target must survive too.
    fs::rename(dir + "/pano_05.tiff", outside);
    fs::create_symlink(outside, dir + "/pano_05.tiff");
    std::map<std::string, std::string> users;
    // Names close to the set's own, with four digits, an extra part or a number the earlier set
    // did not reach. The contents are plain text, so any change shows.
    for (const char* name : {"pano_0001.tiff", "pano_0002.tiff", "pano_0003.tiff", "pano_0005.tiff", "pano_x_12.tiff",
                             "pano_4.tiff", "pano_13.tiff"})
        users[name] = "the user's " + std::string(name);
    for (const auto& [name, bytes] : users)
        octest::WriteFile(dir + "/" + name, bytes);
    octest::WriteFile(dir + "/pano_2.tiff", "the user's, under a name the set writes");
    const std::string earlierCopy = octest::ReadFile(dir + "/pano_07.tiff");
    // An earlier set's file that the user copied under a name of its own stays the user's.
    octest::WriteFile(dir + "/pano_14.tiff", earlierCopy);
    users["pano_14.tiff"] = earlierCopy;
    Make(false, {}, 3);

    // Twelve paths: pano_2.tiff, which the new set is going to overwrite, and eleven of the
    // earlier files. pano_1.tiff and pano_3.tiff do not exist yet and so are not listed.
    std::set<std::string> expected = {dir + "/pano_2.tiff"};
    for (int n = 1; n <= 12; ++n)
        if (n != 5)
            expected.insert(dir + wxString::Format("/pano_%02d.tiff", n).utf8_string());
    // Asked before the export, which changes the very files the list is made from.
    EXPECT_EQ(Lines(exporter.ExistingFiles(stitch, wxString::FromUTF8(target), false, false, false, "")), expected);

    ASSERT_TRUE(Export());
    std::set<std::string> left = {"pano_1.tiff", "pano_2.tiff", "pano_3.tiff", "pano_05.tiff"};
    for (const auto& [name, bytes] : users)
    {
        left.insert(name);
        EXPECT_EQ(octest::ReadFile(dir + "/" + name), bytes) << name;
    }
    // The whole folder is compared, so a file too many fails as surely as one too few.
    EXPECT_EQ(Files(dir), left);
    EXPECT_TRUE(fs::is_symlink(dir + "/pano_05.tiff"));
    EXPECT_TRUE(fs::exists(outside));
    // The user's text under this name has given way to a real layer of the new set.
    EXPECT_EQ(Tiff(dir + "/pano_2.tiff").width, 40u);
}

// A killed export leaves its files cut short and the earlier files it kept beside the set's names;
// the next export of the set takes them away, and nothing of the user's named alike.
TEST_F(MTiff, TheNextExportRemovesWhatAKilledOneLeft)
{
    EarlierSet(target, 3);
    // Leftovers have either a hidden name with a six-digit code before .part or the ending .ocprev
    // and a number. The second set misses this by one detail each, a letter for the number, no
    // code, no final number, and has to stay.
    const std::set<std::string> killed = {".pano_1.tiff.1a2b3c.part", ".pano_3.tiff.4d5e6f.part", "pano_2.tiff.ocprev0"};
    const std::set<std::string> users = {".pano_x.tiff.1a2b3c.part", ".pano_2.tiff.part", "pano_2.tiff.ocprev"};
    for (const std::set<std::string>* names : {&killed, &users})
        for (const std::string& name : *names)
            octest::WriteFile(dir + "/" + name, name);
    Make(false, {}, 3);
    ASSERT_TRUE(Export());
    std::set<std::string> left = users;
    left.insert({"pano_1.tiff", "pano_2.tiff", "pano_3.tiff"});
    EXPECT_EQ(Files(dir), left);
}

// A set for a name of the longest a folder holds: its numbered names are cut to fit as the
// program's other names beside a file are, and a later export, numbered with fewer digits, finds
// the earlier files under their cut names and replaces them.
TEST_F(MTiff, ASetOfTheLongestNameFitsAndIsReplacedLater)
{
    // 250 letters and ".tiff" make 255 characters, as many as a name may have on common file
    // systems. Adding "_01" needs three more, so the stem has to be shortened.
    target = dir + "/" + std::string(250, 'p') + ".tiff";
    EarlierSet(target, 12);
    std::set<std::string> earlier = Files(dir);
    // Twelve different names also show that shortening did not make two numbers share one file.
    ASSERT_EQ(earlier.size(), 12u);
    for (const std::string& name : earlier)
    {
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_EQ(Tiff(dir + "/" + name).width, 40u) << name;
    }
    Make(false, {}, 3);
    ASSERT_TRUE(Export());
    const std::set<std::string> written = Files(dir);
    ASSERT_EQ(written.size(), 3u);
    for (const std::string& name : written)
    {
        EXPECT_LE(name.size(), 255u) << name;
        // One-digit numbers give names unlike the two-digit ones, so a count of three proves that
        // the twelve earlier files were removed and not just overwritten.
        EXPECT_EQ(earlier.count(name), 0u) << name;
        EXPECT_EQ(Tiff(dir + "/" + name).width, 40u) << name;
    }
}

TEST_F(MTiff, ExistingFilesAreTheTargetAndTheNamesOfTheSet)
{
    // Nine layers are numbered with two digits, 01 to 09, which is why pano_7.tiff and
    // pano_10.tiff are not names of this set.
    Make(false, {}, 9);
    for (const char* name : {"pano.tiff", "pano_01.tiff", "pano_7.tiff", "pano_x_12.tiff", "pano_01.jpg",
                             "panorama_02.tiff", "pano_3.tif", "pano_10.tiff"})
        octest::WriteFile(dir + "/" + name, "x");
    // A directory under one of the set's names is in the way as much as a file would be and is
    // listed as well.
    fs::create_directory(dir + "/pano_04.tiff");
    const wxString listed = exporter.ExistingFiles(stitch, wxString::FromUTF8(target), false, false, false, "");
    EXPECT_EQ(Lines(listed), (std::set<std::string>{dir + "/pano.tiff", dir + "/pano_01.tiff", dir + "/pano_04.tiff"}));
    EXPECT_TRUE(listed.EndsWith("\n"));
}

TEST_F(MTiff, WritesOneFullSizeFilePerLayerAndReplacesTheEarlierSet)
{
    // Fifteen two-digit names against five one-digit ones: no name is reused, so the export has to
    // remove all fifteen.
    EarlierSet(target, 15);
    Make(false, {}, 5);
    // The chosen name itself gets no layer, and a file that has it is left as it is.
    octest::WriteFile(target, "kept");
    octest::WriteFile(dir + "/pano_x_12.tiff", "another set's");
    ASSERT_TRUE(Export());
    EXPECT_EQ(Files(dir), (std::set<std::string>{"pano.tiff", "pano_1.tiff", "pano_2.tiff", "pano_3.tiff",
                                                  "pano_4.tiff", "pano_5.tiff", "pano_x_12.tiff"}));
    EXPECT_EQ(octest::ReadFile(target), "kept");
    EXPECT_EQ(octest::ReadFile(dir + "/pano_x_12.tiff"), "another set's");
    for (int n = 1; n <= 5; ++n)
    {
        const Tiff t(dir + "/pano_" + std::to_string(n) + ".tiff");
        EXPECT_EQ(t.width, 40u);
        EXPECT_EQ(t.height, 20u);
        EXPECT_EQ(t.bits, 8);
        EXPECT_EQ(t.samples, 4);
        EXPECT_EQ(t.compression, COMPRESSION_PACKBITS);
        EXPECT_EQ(t.extra, EXTRASAMPLE_UNASSALPHA);
        // Strip n covers ten columns from (n - 1) * 8 and rows 2 to 17; the third file has its
        // picture in columns 16 to 25.
        const int left = (n - 1) * 8;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint16_t* p = t.At(x, y);
                const bool inside = x >= left && x < left + 10 && y >= 2 && y < 18;
                if (!inside)
                {
                    // Outside the strip the colours must be zero as well as the alpha; joining the
                    // four with OR tests them at once.
                    ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << n << " " << x << "," << y;
                    continue;
                }
                // For n = 3 this is 30000 >> 8 = 117. Green and blue follow panorama coordinates,
                // so a layer drawn at the wrong place shows even where its red is right.
                ASSERT_EQ(p[0], (n * 10000) >> 8) << n << " " << x << "," << y;
                ASSERT_EQ(p[1], PatternGreen(x) >> 8);
                ASSERT_EQ(p[2], PatternBlue(y) >> 8);
                ASSERT_EQ(p[3], 255);
            }
    }
    for (ocImage* s : sources)
        EXPECT_TRUE(s->m_Layer.m_FileName.empty()) << "every layer file is consumed";
    // A second reader, which prints the alpha type in words.
    std::string info;
    EXPECT_EQ(octest::Run({"tiffinfo", dir + "/pano_3.tiff"}, &info), 0);
    EXPECT_NE(info.find("Extra Samples: 1<unassoc-alpha>"), std::string::npos) << info;
}

TEST_F(MTiff, NumbersHaveTheDigitsOfTheLayerCountPlusOne)
{
    // The width comes from the count plus one: 8 gives 9 and one digit, 9 gives 10 and two, 99
    // gives 100 and three.
    const struct
    {
        int layers;
        const char* first;
        const char* last;
    } cases[] = {{8, "pano_1.tiff", "pano_8.tiff"}, {9, "pano_01.tiff", "pano_09.tiff"},
                 {12, "pano_01.tiff", "pano_12.tiff"}, {99, "pano_001.tiff", "pano_099.tiff"}};
    for (const auto& c : cases)
    {
        TearDown();
        sources.clear();
        stitch = nullptr;
        SetUp();
        std::vector<Strip> strips;
        // 99 layers share 40 columns, so strips repeat; overlapping fully does not cost a layer
        // its file.
        for (int k = 0; k < c.layers; ++k)
            strips.push_back({k % 40, k % 40 + 1, 0, 1, 1000, 0xFFFF});
        Make(false, strips, c.layers);
        ASSERT_TRUE(Export()) << c.layers;
        const std::set<std::string> files = Files(dir);
        EXPECT_EQ(files.size(), static_cast<size_t>(c.layers)) << c.layers;
        // The set is sorted, and padding makes that order the numeric one, so its ends are the
        // lowest and the highest number.
        EXPECT_EQ(*files.begin(), c.first);
        EXPECT_EQ(*files.rbegin(), c.last);
    }
}

TEST_F(MTiff, UncroppedLayersWidenEveryFile)
{
    app->WriteProfileBool(kSection, "uncropped", true);
    // The files cover the panorama and the strips together: columns -40 to 40 make 80, rows -10 to
    // 20 make 30. The third strip that Make adds lies inside and changes nothing.
    Make(false, {{-40, 5, -10, 8, 10000, 0xFFFF}, {10, 20, 5, 15, 20000, 0xFFFF}});
    ASSERT_TRUE(Export());
    const Tiff first(dir + "/pano_1.tiff"), second(dir + "/pano_2.tiff");
    EXPECT_EQ(first.width, 80u);
    EXPECT_EQ(first.height, 30u);
    EXPECT_EQ(second.width, 80u);
    EXPECT_EQ(second.height, 30u);
    // The second layer starts 40 columns and 10 rows into its file.
    EXPECT_EQ(second.At(49, 14)[3], 0);
    // The strip starts at panorama column 10, row 5, which is 50, 15 in the file. Its red is 20000
    // >> 8 = 78, and green is still computed from panorama column 10.
    EXPECT_EQ(second.At(50, 15)[0], 20000 >> 8);
    EXPECT_EQ(second.At(50, 15)[1], PatternGreen(10) >> 8);
    EXPECT_EQ(first.At(0, 0)[0], 10000 >> 8);
    EXPECT_EQ(first.At(0, 0)[1], PatternGreen(-40) >> 8);
}

TEST_F(MTiff, UncorrectedSixteenBitSamplesArriveBitForBit)
{
    app->WriteProfileInt(kSection, "bits per pixel", 48);
    app->WriteProfileBool(kSection, "save uncorrected colors", true);
    app->WriteProfileBool(kSection, "associated alpha", true);
    // The odd red value would show the loss of its lowest bit. With an alpha of 12345, red
    // multiplied by alpha would be about 7535, so the 40001 expected below shows that associated
    // alpha changes the tag and not the samples.
    Make(true, {{0, 10, 0, 20, 40001, 12345}});
    ASSERT_TRUE(Export());
    const Tiff t(dir + "/pano_1.tiff");
    EXPECT_EQ(t.bits, 16);
    EXPECT_EQ(t.extra, EXTRASAMPLE_ASSOCALPHA);
    const uint16_t* p = t.At(7, 9);
    EXPECT_EQ(p[0], 40001);
    EXPECT_EQ(p[1], PatternGreen(7));
    EXPECT_EQ(p[2], PatternBlue(9));
    EXPECT_EQ(p[3], 12345);
}

TEST_F(MTiff, CorrectedSixteenBitSamplesGoThroughTheColourCorrection)
{
    app->WriteProfileInt(kSection, "bits per pixel", 48);
    // Monochrome gives every sample the largest one, 300. In the second row the distance from
    // largest to smallest grows from 20000 to 28284, a factor of about 1.414, while green stays
    // halfway between them: 11716 + 14142 = 25858.
    const struct
    {
        bool monochrome;
        double saturation;
        uint16_t in[3], out[3];
    } cases[] = {
        {true, 0, {100, 300, 200}, {300, 300, 300}},
        {false, 1, {40000, 30000, 20000}, {40000, 25858, 11716}},  // hue and largest value kept
        {false, 1, {30000, 30000, 30000}, {30000, 30000, 30000}},  // grey stays grey
        {false, 0, {40001, 30001, 20001}, {40000, 30000, 20000}},  // the lowest bit indexes the table
    };
    for (const auto& c : cases)
    {
        TearDown();
        sources.clear();
        SetUp();
        // SetUp has just deleted the section, so the setting is needed again for each case.
        app->WriteProfileInt(kSection, "bits per pixel", 48);
        // The document outlives the cases, so the previous correction is taken off before Make
        // prepares it again. The case's own correction is applied after that.
        doc.m_ColorCorrection.m_Monochrome = false;
        doc.m_ColorCorrection.m_Saturation = 0;
        // The last two numbers replace the green and blue patterns of the strip.
        Make(true, {{0, 10, 0, 20, c.in[0], 0xFFFF, c.in[1], c.in[2]}});
        doc.m_ColorCorrection.m_Monochrome = c.monochrome;
        doc.m_ColorCorrection.m_Saturation = c.saturation;
        ASSERT_TRUE(Export());
        const Tiff t(dir + "/pano_1.tiff");
        const uint16_t* p = t.At(3, 4);
        EXPECT_EQ(std::vector<uint16_t>(p, p + 4), std::vector<uint16_t>({c.out[0], c.out[1], c.out[2], 0xFFFF}))
            << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST_F(MTiff, CorrectedEightBitSamplesGoThroughTheSourcesExposure)
{
    MakeProbeDocument(doc, false);
    unsigned char table[256];
    // An inverted table makes a lookup unmistakable, as it turns dark samples into bright ones.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(255 - i);
    ocAlignableImage* warped = new ocAlignableImage;
    warped->m_Document = &doc;
    warped->m_ExposureTable = table;
    warped->m_Exposure = 0.5;
    sources.push_back(warped);
    stitch = new Stitch(&doc, 40, 20, sources, {{0, 40, 0, 20, 201 << 8, 0xFFFF, 100 << 8, 7 << 8}});
    ASSERT_TRUE(Export());
    const Tiff t(dir + "/pano_1.tiff");
    const uint16_t* p = t.At(1, 1);
    // A sample is multiplied by the exposure, cut to a whole number and then looked up: 201 * 0.5
    // = 100.5 becomes 100 and gives 155, and 7 * 0.5 = 3.5 becomes 3 and gives 252.
    EXPECT_EQ(std::vector<uint16_t>(p, p + 4), std::vector<uint16_t>({255 - 100, 255 - 50, 255 - 3, 255}));

    app->WriteProfileBool(kSection, "save uncorrected colors", true);
    // The same panorama again under the same names; with uncorrected colours neither exposure nor
    // table touches the samples.
    ASSERT_TRUE(Export());
    const Tiff uncorrected(dir + "/pano_1.tiff");
    const uint16_t* q = uncorrected.At(1, 1);
    EXPECT_EQ(std::vector<uint16_t>(q, q + 4), std::vector<uint16_t>({201, 100, 7, 255}));
}

TEST_F(MTiff, ResolutionAndWorkingProfileAreTagged)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // Little CMS only reports the size when given no buffer; the second call fills the string.
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);

    const struct
    {
        ImageResolutionUnits units;
        uint16_t tag;
        bool managed;
    } cases[] = {{ResolutionPerInch, RESUNIT_INCH, true},
                 {ResolutionPerCentimetre, RESUNIT_CENTIMETER, false},
                 {ResolutionNone, RESUNIT_NONE, true}};
    for (const auto& c : cases)
    {
        TearDown();
        sources.clear();
        SetUp();
        Make(false, {}, 2);
        doc.m_EnableColorManagement = c.managed;
        // With no working profile named, the document's default one is what the files should
        // carry.
        doc.m_WorkingProfile.clear();
        doc.m_DefaultWorkingColorProfile.CopyData(reinterpret_cast<unsigned char*>(bytes.data()), size);
        stitch->m_ResolutionUnits = c.units;
        stitch->m_XResolution = 300.25;
        stitch->m_YResolution = 300.25;
        ASSERT_TRUE(Export());
        for (const char* name : {"/pano_1.tiff", "/pano_2.tiff"})
        {
            const Tiff t(dir + name);
            EXPECT_EQ(t.unit, c.tag);
            EXPECT_FLOAT_EQ(t.xres, 300.25f);
            // The profile must arrive byte for byte in both files, and the tag must be absent when
            // colour management is off.
            EXPECT_EQ(t.icc, c.managed ? bytes : std::string()) << name;
        }
    }
}

TEST_F(MTiff, SourcesWithoutLayersRemoveTheEarlierSetAndWriteNothing)
{
    EarlierSet(target, 12);
    // A count of 1 matters here: Make would otherwise add strips that do lie inside the panorama.
    Make(false, {{100, 110, 0, 5, 1, 1}}, 1);  // outside the panorama: no layer pixels
    // Having nothing to write counts as success, and the earlier set is removed all the same.
    EXPECT_TRUE(Export());
    EXPECT_TRUE(Files(dir).empty());
}

namespace
{
// The numbered files of a folder with their bytes.
std::map<std::string, std::string> Contents(const std::string& dir)
{
    std::map<std::string, std::string> contents;
    for (const std::string& name : Files(dir))
        contents[name] = octest::ReadFile(dir + "/" + name);
    return contents;
}

// What a run said through the message path; message boxes wrap their text, so every run of white
// space counts as one space.
std::string Said(const std::function<void()>& run)
{
    // gtest allows one capture of stderr at a time, so `run` must not start another.
    testing::internal::CaptureStderr();
    run();
    return std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
}
} // namespace

TEST_F(MTiff, AFailedLayerLeavesTheEarlierSetAndNamesTheFile)
{
    Make(false, {}, 5);
    ASSERT_TRUE(Export());
    const auto earlier = Contents(dir);
    // The third layer file is cut short once the layers are made.
    class Cutting : public Stitch
    {
    public:
        using Stitch::Stitch;
        ocImage* MakeLayers(int flags) override
        {
            // Overriding MakeLayers reaches the moment after the layer files are written and
            // before the exporter reads them. Source 2 is the third layer, hence pano_3.tiff in
            // the message.
            ocImage* made = Stitch::MakeLayers(flags);
            if (made)
            {
                EXPECT_EQ(truncate(m_Sources[2]->m_Layer.m_FileName.fn_str(), 10), 0);
            }
            return made;
        }
    };
    std::vector<Strip> strips;
    // A red of 1000 differs from every file of the earlier set, so replacing even one of them
    // would show in the comparison.
    for (int k = 0; k < 5; ++k)
        strips.push_back({k * 8, k * 8 + 10, 2, 18, 1000, 0xFFFF});
    // The sources stay with the fixture and serve the new stitch as well.
    delete stitch;
    stitch = new Cutting(&doc, 40, 20, sources, strips);
    const size_t levels = app->m_progressStates.GetCount();
    const std::string said = Said([&] { EXPECT_FALSE(Export()); });
    EXPECT_EQ(Count(said, "Could not write " + dir + "/pano_3.tiff."), 1u) << said;
    EXPECT_EQ(Contents(dir), earlier);
    EXPECT_EQ(app->m_progressStates.GetCount(), levels) << "the progress level is closed";
    for (ocImage* s : sources)
        EXPECT_TRUE(s->m_Layer.m_FileName.empty()) << "no layer file is left behind";
}

// A disk that fills while the set is written: libtiff keeps the strips of a file until it
// flushes them, so only a checked flush sees the failure.
TEST_F(MTiff, AWriteThatFailsLeavesTheEarlierSetAsItWasAndNoPartOfTheNewOne)
{
    Make(false);
    ASSERT_TRUE(Export());
    const auto earlier = Contents(dir);
    // Also makes it valid to take the first entry below.
    ASSERT_EQ(earlier.size(), 3u);
    size_t smallest = earlier.begin()->second.size();
    for (const auto& file : earlier)
        smallest = std::min(smallest, file.second.size());

    // Once the layers are made, no file may grow to half a numbered file.
    class Filling : public Stitch
    {
    public:
        using Stitch::Stitch;
        ocImage* MakeLayers(int flags) override
        {
            ocImage* made = Stitch::MakeLayers(flags);
            // Set only once the layers exist, so that making them is not limited itself. The limit
            // lasts as long as the object.
            full.reset(new FileSizeLimit(limit));
            return made;
        }
        rlim_t limit = 0;
        std::unique_ptr<FileSizeLimit> full;
    };
    std::vector<Strip> strips;
    for (int k = 0; k < 3; ++k)
        strips.push_back({k * 8, k * 8 + 10, 2, 18, static_cast<unsigned short>((k + 1) * 10000), 0xFFFF});
    delete stitch;
    Filling* filling = new Filling(&doc, 40, 20, sources, strips);
    // The new set has the same strips as the earlier one, so files of the same size are to be
    // expected and half the smallest is too little for any of them.
    filling->limit = smallest / 2;
    stitch = filling;
    bool written = true;
    const std::string said = Said([&] { written = Export(); });
    // The limit applies to the whole process and is lifted before the checks that follow.
    filling->full.reset();
    EXPECT_FALSE(written);
    EXPECT_EQ(Count(said, "Could not write " + dir + "/pano_1.tiff."), 1u) << said;
    EXPECT_EQ(Contents(dir), earlier);
}

// Whatever stops a layered export, the user is told once which file could not be written.
TEST_F(MTiff, AnExportIntoAMissingFolderSaysOnceWhichFileItCouldNotWrite)
{
    Make(false);
    const std::string gone = dir + "/gone";
    ocPsdExport psd;
    const struct
    {
        ocExport* exporter;
        std::string path;
        // The multiple-TIFF exporter has to name its first numbered file, as it does not write the
        // chosen name; the Photoshop one names the path it was given.
        std::string named;
    } cases[] = {{&exporter, gone + "/pano.tiff", gone + "/pano_1.tiff"}, {&psd, gone + "/pano.psd", gone + "/pano.psd"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        c.exporter->m_Image = stitch;
        c.exporter->m_Path = wxString::FromUTF8(c.path);
        bool written = true;
        const std::string said = Said([&] { written = c.exporter->ExportImage(); });
        EXPECT_FALSE(written);
        // Two counts: one message in total, and that one with the full path. A second, vaguer
        // message would fail the first.
        EXPECT_EQ(Count(said, "Could not write"), 1u) << said;
        EXPECT_EQ(Count(said, "Could not write " + c.named), 1u) << said;
        // A failed export must not create the missing folder on its way.
        EXPECT_FALSE(fs::exists(gone));
    }
}
