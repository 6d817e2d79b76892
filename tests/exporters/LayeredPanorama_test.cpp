// The layered types on stitched panoramas: which panoramas and crops of them they take, and the
// exposure correction of an 8-bit panorama carried as an adjustment layer.
#include "layer_support.h"

#include "exporters/ocMTiffExport.h"
#include "exporters/ocPsdExport.h"
#include "services/ocApp.h"
#include "stages/ocCorner.h"
#include "stages/ocCropImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// An 8-bit panorama of 50 x 16 over two photographs that overlap in columns 20-29; the document
// owns the photographs, the panorama lists them.
std::unique_ptr<PanoramaStitch> TwoPhotographs(ocPanoramaDoc& doc)
{
    // The false asks for an 8-bit document. The strips below give left, right, top and bottom
    // edges, with right and bottom exclusive, then a colour and an alpha as 16-bit samples; 100 <<
    // 8 is the 8-bit value 100.
    MakeProbeDocument(doc, false);
    ProbeImage* left = new ProbeImage(&doc, 30, 16, wxS("imported"));
    ProbeImage* right = new ProbeImage(&doc, 30, 16, wxS("imported"));
    doc.AddImageToList(left, &doc.m_AllImages);
    doc.AddImageToList(right, &doc.m_AllImages);
    // The panorama refers to the document and its photographs, so callers declare the document
    // first and let the panorama go before it.
    return std::make_unique<PanoramaStitch>(
        &doc, 50, 16, std::vector<ocImage*>{left, right},
        std::vector<Strip>{{0, 30, 0, 16, 100 << 8, 0xFFFF}, {20, 50, 0, 16, 200 << 8, 0xFFFF}});
}

// Only the openings of the messages, since the text goes on with the name of the exporter's type.
const char* const kV3 = "This image was stitched with V3.  You must reblend the image before saving as a";
const char* const kNotStitched = "Cannot convert to a";
} // namespace

TEST(LayeredPanorama, TakesPanoramasAndCropsOfThemUnlessAnEightBitOneNeedsReblending)
{
    ocPsdExport psd;
    ocMTiffExport mtiff;
    // Only an 8-bit document with a minimum below zero is refused. NaN has to pass: every ordered
    // comparison with it is false, so a check written as "not at least zero" would wrongly refuse
    // it.
    const struct
    {
        bool deep;
        double exposureMin;
        bool accepted;
    } cases[] = {{false, 0.0, true},
                 {false, std::numeric_limits<double>::quiet_NaN(), true},
                 {false, -0.1, false},
                 {true, -0.1, true}};
    for (const auto& c : cases)
    {
        ocPanoramaDoc doc;
        MakeProbeDocument(doc, c.deep);
        ocPanoramaImage panorama;
        panorama.m_Document = &doc;
        panorama.m_ExposureMin = c.exposureMin;
        // Two crops deep, so the exporters have to follow the chain down to the panorama rather
        // than look one level below.
        ocCropImage crop(&panorama), cropOfCrop(&crop);
        for (ocExport* e : {static_cast<ocExport*>(&psd), static_cast<ocExport*>(&mtiff)})
            for (ocImage* image : {static_cast<ocImage*>(&panorama), static_cast<ocImage*>(&cropOfCrop)})
            {
                EXPECT_EQ(e->CanExport(nullptr, ExportCheckSilent, image), c.accepted)
                    << e->TypeName() << " " << c.deep << " " << c.exposureMin;
                testing::internal::CaptureStderr();
                e->CanExport(nullptr, ExportCheckInteractive, image);
                const std::string shown = testing::internal::GetCapturedStderr();
                // rfind from position 0 matches only at the very start. The message must appear
                // exactly when the image is refused, and an accepted one must not bring it up.
                EXPECT_EQ(shown.rfind(kV3, 0) == 0, !c.accepted) << shown;
            }
    }
    // A crop of a photograph has no layers.
    ocPanoramaDoc doc;
    ProbeImage photograph(&doc, 20, 20, wxS("imported"));
    ocCropImage crop(&photograph);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(psd.CanExport(nullptr, ExportCheckInteractive, &crop));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(kNotStitched, 0), 0u);
}

TEST(LayeredPanorama, EightBitExposureCorrectionBecomesALevelsLayer)
{
    // With no stored settings the export uses the defaults, under which the exposure is kept as an
    // adjustment layer instead of being left out.
    wxConfigBase::Get()->DeleteGroup("/Settings/PSD");
    ocPanoramaDoc doc;
    std::unique_ptr<PanoramaStitch> panorama = TwoPhotographs(doc);
    panorama->m_ExposureMin = 0.1;
    panorama->m_ExposureMax = 0.9;
    panorama->m_ExposureExp = 1.25;
    ocPsdExport psd;
    // ExportImage is called directly, so the image and path it works on have to be set first.
    psd.m_Image = panorama.get();
    const std::string path = octest::MakeTempDir("levels") + "/levels.psd";
    psd.m_Path = wxString::FromUTF8(path);
    ASSERT_TRUE(psd.ExportImage());
    const std::string bytes = octest::ReadFile(path);
    const size_t name = bytes.find("Exposure correction");
    ASSERT_NE(name, std::string::npos);
    const size_t levels = bytes.find("8BIMlevl");
    ASSERT_NE(levels, std::string::npos);
    // Photoshop files are big-endian: the bytes 0x00 0xE6 give 230. The casts keep bytes above 127
    // from turning negative.
    auto be16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]); };
    // Signature and key take eight bytes and the length four, which makes 12; the version takes
    // two more.
    const size_t record = levels + 12 + 2;  // key, length, version
    // The composite record: input floor rint(25.5), input ceiling rint(229.5), gamma rint(100 / 1.25).
    EXPECT_EQ(be16(record), 26);
    // 0.1 * 255 = 25.5 rounds to 26 and 0.9 * 255 = 229.5 to 230. The output limits that follow
    // stay at 0 and 255, and the gamma is stored in hundredths, so 80 means 0.80.
    EXPECT_EQ(be16(record + 2), 230);
    EXPECT_EQ(be16(record + 4), 0);
    EXPECT_EQ(be16(record + 6), 255);
    EXPECT_EQ(be16(record + 8), 80);
    // Red, green and blue stay neutral.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(std::vector<int>({be16(record + 10 * k), be16(record + 10 * k + 2), be16(record + 10 * k + 8)}),
                  std::vector<int>({0, 255, 100}))
            << k;
}

TEST(LayeredPanorama, ACropsLayersAreThePanoramasInTheCropsPixels)
{
    wxConfigBase::Get()->DeleteGroup("/Settings/Multiple TIFF");
    ocPanoramaDoc doc;
    std::unique_ptr<PanoramaStitch> panorama = TwoPhotographs(doc);
    ocCropImage crop(panorama.get());
    crop.SetDocument(&doc);
    crop.SetColor(&doc.m_ColorCorrection);
    crop.m_CropStyle = CropStyleCorners;
    // The corners enclose columns 10 to 40 and rows 2 to 14 of the panorama, which makes a crop of
    // 30 x 12. Create has to run before its width can be checked.
    crop.GetDecorations()->Append(new ocCorner(ocPoint(10, 2), CornerUpperLeft));
    crop.GetDecorations()->Append(new ocCorner(ocPoint(40, 2), CornerUpperRight));
    crop.GetDecorations()->Append(new ocCorner(ocPoint(40, 14), CornerLowerRight));
    crop.GetDecorations()->Append(new ocCorner(ocPoint(10, 14), CornerLowerLeft));
    ASSERT_TRUE(crop.Create());
    ASSERT_EQ(crop.m_Width, 30);
    EXPECT_TRUE(crop.CanMakeLayers());

    // The rectangle has the crop's size, 30 x 12, and not the panorama's 50 x 16.
    panorama->WalkFor(ocRect(0, 30, 0, 12));
    ocMTiffExport mtiff;
    mtiff.m_Image = &crop;
    const std::string dir = octest::MakeTempDir("croplayers");
    mtiff.m_Path = wxString::FromUTF8(dir + "/crop.tiff");
    ASSERT_TRUE(mtiff.ExportImage());
    std::string out;
    // Both files have the full size of the crop, although neither photograph covers all of it.
    octest::Run({"identify", "-format", "%w %h|", dir + "/crop_1.tiff", dir + "/crop_2.tiff"}, &out);
    EXPECT_EQ(out, "30 12|30 12|");
    // The left photograph ends at panorama column 30, crop column 20.
    std::string alpha;
    // Two neighbouring columns are read, so an offset wrong by a single pixel fails: 19 is the
    // last opaque column and 20 the first clear one.
    octest::Run({"convert", dir + "/crop_1.tiff", "-format", "%[fx:int(255*p{19,5}.a)] %[fx:int(255*p{20,5}.a)]", "info:"},
                &alpha);
    EXPECT_EQ(alpha, "255 0");
}
