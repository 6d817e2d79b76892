/*
 * Checks the single-image exporters through their public interface: the flags a type reports, the
 * configuration section its settings go to, and the pixels of the files it writes. The first two
 * tests build exporters directly and read back flags and settings. The last runs once per pairing
 * of writer and document sample size: it sends one 16-bit gradient through the same exporter
 * twice, first resized and then at full size, and ImageMagick decodes the second file for
 * comparison. Settings live in the process-wide wxConfig object, so the settings test deletes its
 * groups before it relies on defaults.
 */
#include "document/ocPanoramaDoc.h"
#include "exporters/ocBmpExport.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocTiffExport.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "support/octest.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

TEST(Exporter, ImageFileTypesAndTheirFlags)
{
    const struct
    {
        std::unique_ptr<ocExport> exporter;
        const char* className;
        const char* type;
        // html is expected of both CanCreateHtml and CanPreview, while pageCode is separate and
        // says whether ViewHtml returns text. TIFF is the row that needs the distinction: false
        // for the first, true for the second.
        bool html, resize, pageCode;
    } types[] = {
        {std::make_unique<ocBmpExport>(), "ocBmpExport", "BMP", false, true, false},
        {std::make_unique<ocPngExport>(), "ocPngExport", "PNG", true, true, true},
        {std::make_unique<ocTiffExport>(), "ocTiffExport", "TIFF", false, true, true},
        {std::make_unique<ocPsdExport>(), "ocPsdExport", "PSD", false, false, false},
        {std::make_unique<ocMTiffExport>(), "ocMTiffExport", "Multiple TIFF", false, false, false},
    };
    for (const auto& t : types)
    {
        ocExport& e = *t.exporter;
        EXPECT_EQ(e.TypeName(), t.type);
        EXPECT_EQ(e.TypeNameForResizeError(), t.type);
        EXPECT_EQ(e.CanCreateHtml(), t.html) << t.type;
        EXPECT_EQ(e.CanPreview(), t.html) << t.type;
        EXPECT_EQ(e.CanResizeImage(), t.resize) << t.type;
        EXPECT_TRUE(e.CanBePrinted() && e.CanExportConventional() && e.CanExportCylindrical() &&
                    e.CanExportSpherical());
        EXPECT_FALSE(e.RequiresHtml());
        EXPECT_EQ(e.ViewHtml().empty(), !t.pageCode) << t.type;
        // Each is creatable by name and is an exporter.
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(t.className));
        // A fatal check, because the lines below dereference the object.
        ASSERT_TRUE(made) << t.className;
        EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(ocExport)));
        EXPECT_EQ(static_cast<ocExport*>(made.get())->TypeName(), t.type);
    }
}

TEST(Exporter, TypeSettingsLiveInTheirOwnSections)
{
    // The defaults tested below (24 bits, colours corrected, layers blended) hold only while no
    // value is stored. BMP needs no cleaning, since its getters are expected to ignore what was
    // written.
    for (const char* group : {"Settings/PNG", "Settings/TIFF", "Settings/PSD", "Settings/Multiple TIFF"})
        wxConfigBase::Get()->DeleteGroup(group);
    ocBmpExport bmp;
    ocPngExport png;
    ocTiffExport tiff;
    ocPsdExport psd;
    ocMTiffExport mtiff;

    bmp.WriteProfileBitsPerPixel(48);
    bmp.WriteProfileQuality(10);
    EXPECT_EQ(bmp.GetProfileBitsPerPixel(), 8);
    EXPECT_EQ(bmp.GetProfileQuality(), 100);

    EXPECT_EQ(png.GetProfileBitsPerPixel(), 24);
    png.WriteProfileBitsPerPixel(48);
    png.WriteProfileSaveUncorrectedColors(true);
    png.WriteProfileQuality(10);
    // Read through the application as well as the exporter, so a changed section or key name is
    // caught even if writer and reader still agree with each other.
    EXPECT_EQ(app->GetProfileInt("Settings/PNG", "bits per pixel", 0), 48);
    EXPECT_TRUE(app->GetProfileBool("Settings/PNG", "save uncorrected colors", false));
    EXPECT_EQ(png.GetProfileQuality(), 75);
    EXPECT_EQ(tiff.GetProfileBitsPerPixel(), 24) << "TIFF has its own section";
    EXPECT_FALSE(tiff.GetProfileSaveUncorrectedColors());

    psd.WriteProfileSaveUnblendedLayers(true);
    psd.WriteProfileSaveUncroppedLayers(true);
    psd.WriteProfileBitsPerPixel(48);
    EXPECT_TRUE(app->GetProfileBool("Settings/PSD", "unblended", false));
    EXPECT_TRUE(app->GetProfileBool("Settings/PSD", "uncropped", false));
    EXPECT_TRUE(psd.GetProfileSaveUnblendedLayers());
    EXPECT_EQ(psd.GetProfileBitsPerPixel(), 48);
    EXPECT_FALSE(mtiff.GetProfileSaveUnblendedLayers());
    mtiff.WriteProfileSaveUncorrectedColors(true);
    EXPECT_TRUE(app->GetProfileBool("Settings/Multiple TIFF", "save uncorrected colors", false));
    EXPECT_FALSE(psd.GetProfileSaveUncorrectedColors());
}

namespace
{
// The largest samples are 63 * 1024 = 64512 and 47 * 1365 = 64155. One more column would reach
// 65536 and wrap to 0 in the 16-bit cast.
const int GradientWidth = 64, GradientHeight = 48;

// Red rises along x, green along y and blue is constant, so exchanged axes or channels give a
// different picture.
unsigned short Gradient(int x, int y, int k)
{
    return static_cast<unsigned short>(k == 0 ? x * 1024 : k == 1 ? y * 1365 : 0x8000);
}

// The samples of a written file as ImageMagick reads them, eight bits each.
std::string Bytes(const std::string& path)
{
    std::string out;
    // The rgb: output is bare interleaved samples without a header, so the length must be width *
    // height * 3. A failed run is only recorded here, as a function returning a value cannot use
    // ASSERT; the caller's size check stops the test.
    EXPECT_EQ(octest::Run({"convert", path, "-depth", "8", "rgb:-"}, &out), 0) << path;
    return out;
}

// Holds a factory function rather than an exporter because gtest copies parameters, and a
// unique_ptr cannot be copied.
struct WriterRow
{
    const char* extension;
    std::unique_ptr<ocExport> (*make)();
    // Largest difference allowed in any 8-bit sample; the lossy JPEG gets more room than the
    // others.
    int tolerance;
};

template <typename Exporter>
std::unique_ptr<ocExport> Make()
{
    return std::make_unique<Exporter>();
}

const WriterRow Writers[] = {
    {"jpg", &Make<ocExport>, 8}, {"png", &Make<ocPngExport>, 1}, {"tiff", &Make<ocTiffExport>, 1}, {"bmp", &Make<ocBmpExport>, 1}};

struct PixelImageExport : ::testing::TestWithParam<std::tuple<WriterRow, bool>>
{
};
} // namespace

// An image built from 16-bit samples (a screen capture) is written as it is, in either document
// sample size, and a resizing export leaves it whole for the next one.
TEST_P(PixelImageExport, ResizedThenFullSizeExportsShowTheImage)
{
    const WriterRow& writer = std::get<0>(GetParam());
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = std::get<1>(GetParam()) ? 1 : 0;
    doc.m_ColorCorrection.Compute();
    std::vector<unsigned short> pixels;
    for (int y = 0; y < GradientHeight; ++y)
        for (int x = 0; x < GradientWidth; ++x)
            for (int k = 0; k < 3; ++k)
                pixels.push_back(Gradient(x, y, k));
    // The correction above keeps its default settings, so the samples passed in are also the
    // samples expected in the file.
    ocImage image(pixels.data(), GradientWidth, GradientHeight);
    image.SetDocument(&doc);
    image.SetColor(&doc.m_ColorCorrection);

    const std::string folder = octest::MakeTempDir("pixels");
    const std::string small = folder + "/small." + writer.extension, full = folder + "/full." + writer.extension;
    std::unique_ptr<ocExport> exporter = writer.make();
    // The last two arguments decide the size: 64 and 4 make the exporter shrink the picture, 0 and
    // 0 below leave it at 64 x 48.
    ASSERT_TRUE(exporter->Export(nullptr, &image, wxString::FromUTF8(small), nullptr, Vector2(1, 1), Vector2(0, 0),
                                 wxString(), nullptr, nullptr, nullptr, false, 64, 4));
    EXPECT_LT(exporter->m_Width, GradientWidth) << "the first export resizes";
    EXPECT_FALSE(image.Lazy()) << "the caller's image keeps its pixels";
    EXPECT_TRUE(image.m_FileName.empty());
    ASSERT_TRUE(exporter->Export(nullptr, &image, wxString::FromUTF8(full), nullptr, Vector2(1, 1), Vector2(0, 0),
                                 wxString(), nullptr, nullptr, nullptr, false, 0, 0));

    const std::string bytes = Bytes(full);
    // Guards the indexing below, and fails if the reduced size of the first export carried over
    // into the second.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(GradientWidth) * GradientHeight * 3);
    int worst = 0;
    for (int y = 0; y < GradientHeight; ++y)
        for (int x = 0; x < GradientWidth; ++x)
            for (int k = 0; k < 3; ++k)
            {
                // Without the cast a sample of 200 would read as -56 where char is signed.
                const int got = static_cast<unsigned char>(bytes[(static_cast<size_t>(y) * GradientWidth + x) * 3 + k]);
                worst = std::max(worst, std::abs(got - (Gradient(x, y, k) >> 8)));
            }
    // Only the worst sample is judged, giving one failure instead of thousands. At x = 10 the
    // expected red is 10240 >> 8 = 40.
    EXPECT_LE(worst, writer.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Writers, PixelImageExport, ::testing::Combine(::testing::ValuesIn(Writers), ::testing::Bool()),
                         [](const auto& info) {
                             // gtest needs unique alphanumeric names; these run from jpg8 and
                             // jpg16 to bmp8 and bmp16.
                             return std::string(std::get<0>(info.param).extension) +
                                    (std::get<1>(info.param) ? "16" : "8");
                         });
