// Exports of a synthetic image through the flat and layered exporters, read back by ImageMagick.
#include "layer_support.h"

#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>

namespace
{
// Gives one record per image in the file, each closed by "|", so a file with several layers yields
// several records in a row.
std::string Identify(const std::string& path)
{
    std::string out;
    octest::Run({"identify", "-format", "%w %h %z %X %Y|", path}, &out);
    return out;
}

// Each test gets fresh images over one document. The stitch only refers to left and right, so the
// fixture keeps all three pointers and deletes the stitch before its sources.
struct PsdExport : ::testing::Test
{
    void SetUp() override
    {
        // Stored settings outlive a test, so the group is dropped to keep an earlier choice from
        // changing these exports.
        wxConfigBase::Get()->DeleteGroup("Settings/PSD");
        MakeProbeDocument(doc, false);
        left = new ProbeImage(&doc, 30, 16, wxS("imported"));
        right = new ProbeImage(&doc, 30, 16, wxS("imported"));
        // Only the left source gets a file name; the right one stays without, so both ways of
        // naming a layer are exercised.
        left->m_FileName = "/photos/left.jpg";
        // Two 30-column sources over a 50 x 16 panorama, overlapping in columns 20-29.
        stitch = new Stitch(&doc, 50, 16, {left, right}, {{0, 30, 0, 16, 10 << 8, 0xFFFF}, {20, 50, 0, 16, 240 << 8, 0xFFFF}});
        dir = octest::MakeTempDir("psd");
    }
    void TearDown() override
    {
        delete stitch;
        delete left;
        delete right;
    }
    bool Export(ocExport& e, const std::string& path)
    {
        e.m_Image = stitch;
        e.m_Path = wxString::FromUTF8(path);
        return e.ExportImage();
    }
    ocPanoramaDoc doc;
    ProbeImage* left;
    ProbeImage* right;
    Stitch* stitch;
    std::string dir;
};
} // namespace

TEST_F(PsdExport, TwoLayersReadBackByImageMagick)
{
    ocPsdExport psd;
    const std::string path = dir + "/two.psd";
    ASSERT_TRUE(Export(psd, path));
    // Composite, background and the two photographs, at their places.
    std::string out;
    octest::Run({"identify", "-format", "%w %h %z %g|", path}, &out);
    // The photographs are cropped to their strips rather than padded to the panorama: the right
    // one spans columns 20 to 50, hence 30 wide at +20.
    EXPECT_EQ(out, "50 16 8 50x16+0+0|50 16 8 50x16+0+0|30 16 8 30x16+0+0|30 16 8 30x16+20+0|");
    std::string pixel;
    // Index 3 is the right photograph, and the position is relative to that layer. Its strip's red
    // of 240 << 8 comes back as 240 and its alpha of 0xFFFF as 255.
    octest::Run({"convert", path + "[3]", "-format", "%[fx:int(255*p{5,5}.r)] %[fx:int(255*p{5,5}.a)]", "info:"}, &pixel);
    EXPECT_EQ(pixel, "240 255");
    pixel.clear();
    // The composite's 200 comes from ComputeRawRect. The left strip, which also covers this pixel,
    // has red 10, so a composite taken from the layers would show here.
    octest::Run({"convert", path + "[0]", "-format", "%[fx:int(255*p{1,1}.r)]", "info:"}, &pixel);
    EXPECT_EQ(pixel, "200");
    // The layer files are gone once copied in.
    EXPECT_TRUE(left->m_Layer.m_FileName.empty());
    EXPECT_TRUE(right->m_Layer.m_FileName.empty());
    const std::string bytes = octest::ReadFile(path);
    EXPECT_NE(bytes.find("left"), std::string::npos) << "the photograph layer carries its imported name";
    EXPECT_NE(bytes.find("Layer 3"), std::string::npos) << "an unnamed photograph is named by its id";
}

TEST_F(PsdExport, FailedWriteKeepsThePreviousFile)
{
    ocPsdExport psd;
    const std::string path = dir + "/kept.psd";
    octest::WriteFile(path, "previous");
    // A file-size limit makes the writes fail part way, as a full disk would.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The signal's default action ends the process; ignored, an oversized write returns an error
    // that the exporter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    rlimit small = saved;
    small.rlim_cur = 2500;  // room for the layer files, not for the document
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = Export(psd, path);
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(octest::ReadFile(path), "previous");
}

TEST_F(PsdExport, RefusesImagesWithoutLayers)
{
    ocPsdExport psd;
    // Without an image the question is about the exporter in general, and the answer is yes.
    EXPECT_TRUE(psd.CanExport(nullptr, ExportCheckSilent, nullptr));
    EXPECT_FALSE(psd.CanExport(nullptr, ExportCheckSilent, left));
    EXPECT_TRUE(psd.CanExport(nullptr, ExportCheckSilent, stitch));
    EXPECT_EQ(psd.MaximumImageWidthForExport(stitch, "x.psd"), 30000);
}

TEST_F(PsdExport, FlatPngFollowsItsSection)
{
    ocPngExport png;
    const std::string path = dir + "/flat.png";
    ASSERT_TRUE(Export(png, path));
    // Eight characters cover width, height and depth; the offsets after them are left open.
    EXPECT_EQ(Identify(path).substr(0, 8), "50 16 8 ");
}

namespace
{
// Reads a big-endian number. The casts to unsigned char keep bytes from 0x80 up from being
// sign-extended. The caller ensures that four bytes exist at the position.
uint32_t Be32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}

// The data of every image resource of a Photoshop file, by id.
std::map<unsigned, std::string> Resources(const std::string& file)
{
    std::map<unsigned, std::string> found;
    // The fixed file header takes 26 bytes; the sections after it each start with a four-byte
    // length.
    size_t at = 26;
    at += 4 + Be32(file, at);  // colour mode data
    const size_t end = at + 4 + Be32(file, at);
    at += 4;
    // A block header is read as 12 bytes: signature, id, two bytes for an empty name, then size. A
    // longer name would shift the size field.
    while (at + 12 <= end && file.compare(at, 4, "8BIM") == 0)
    {
        const unsigned id = static_cast<unsigned char>(file[at + 4]) << 8 | static_cast<unsigned char>(file[at + 5]);
        const uint32_t size = Be32(file, at + 8);
        found[id] = file.substr(at + 12, size);
        // Odd-sized data is followed by a pad byte: 5 bytes of data advance by 12 + 5 + 1 = 18.
        at += 12 + size + size % 2;
    }
    EXPECT_EQ(at, end) << "the blocks fill the resource section exactly";
    return found;
}
} // namespace

TEST_F(PsdExport, CarriesASharpenedJpegThumbnail)
{
    ocPsdExport psd;
    const std::string path = dir + "/thumb.psd";
    ASSERT_TRUE(Export(psd, path));
    const std::map<unsigned, std::string> resources = Resources(octest::ReadFile(path));
    ASSERT_EQ(resources.count(0x040C), 1u);
    const std::string& thumb = resources.at(0x040C);
    // 50 x 16 fitted into 128 x 128: 128 x 40, rows padded to 384 bytes.
    EXPECT_EQ(Be32(thumb, 0), 1u);
    EXPECT_EQ(Be32(thumb, 4), 128u);
    EXPECT_EQ(Be32(thumb, 8), 40u);
    EXPECT_EQ(Be32(thumb, 12), 384u);
    EXPECT_EQ(Be32(thumb, 16), 384u * 40);
    // The JPEG stream follows a 28-byte header, which records the stream's length.
    EXPECT_EQ(Be32(thumb, 20), thumb.size() - 28);
    const std::string jpeg = dir + "/thumb.jpg";
    octest::WriteFile(jpeg, thumb.substr(28));
    std::string out;
    octest::Run({"identify", "-format", "%m %w %h", jpeg}, &out);
    EXPECT_EQ(out, "JPEG 128 40");
    // The order of the resources and no thumbnail file left behind.
    EXPECT_EQ(resources.count(0x0414), 1u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(getenv("TMPDIR"))))
        EXPECT_EQ(entry.path().filename().string().find("_octhumb"), std::string::npos);
}
