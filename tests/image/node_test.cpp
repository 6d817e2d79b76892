// The image node itself: defaults, the registry of live images, cloning, rotation, laziness of
// images without files, and refusal of sizes that cannot be held.
#include "probe.h"

#include "image/ocImageCap.h"
#include "stages/ocColorCorrection.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

TEST(ImageNode, DefaultsOfANewImage)
{
    ocImage image;
    EXPECT_EQ(image.m_Width, 0);
    EXPECT_EQ(image.m_Height, 0);
    EXPECT_EQ(image.m_NotesWidth, 400);
    EXPECT_EQ(image.m_NotesHeight, 300);
    EXPECT_EQ(image.m_Projection, ProjectionFlat);
    EXPECT_EQ(image.m_Type, wxS("?"));
    EXPECT_EQ(image.m_SaveOption, ImageOptionDefault);
    EXPECT_EQ(image.m_ArchiveOption, ImageOptionDefault);
    EXPECT_EQ(image.m_XResolution, 1.0);
    EXPECT_FALSE(image.IsMarked());
    ocColorCorrection neutral;
    EXPECT_TRUE(image.m_Color->Equals(&neutral));
    EXPECT_TRUE(image.IsKindOf(wxCLASSINFO(ocImage)));
    EXPECT_NE(ocImage::EveryImage->IndexOf(&image), wxNOT_FOUND);
}

TEST(ImageNode, CleanupDeletesEveryImageAndBothStatics)
{
    // The cleanup below deletes whatever is registered, so no image from an earlier test may still
    // be alive. An empty registry is accepted as well as a null one, since destroying the last
    // image need not remove the list.
    ASSERT_TRUE(ocImage::EveryImage == nullptr || ocImage::EveryImage->IsEmpty());
    // Has no owner because ApplicationCleanup deletes registered images; a smart pointer here
    // would delete the same object a second time.
    new ocImage;
    ListOfImages* registry = ocImage::EveryImage;
    ocImageCap* none = ocImage::m_ImageCapNone;
    new ocImage;
    EXPECT_EQ(ocImage::EveryImage, registry);
    EXPECT_EQ(ocImage::m_ImageCapNone, none);
    EXPECT_EQ(none->m_Type, 0);
    ocImage::ApplicationCleanup();
    EXPECT_EQ(ocImage::EveryImage, nullptr);
    EXPECT_EQ(ocImage::m_ImageCapNone, nullptr);
    // A repeated call has to cope with both statics being null, and the next image constructed
    // must create them again.
    ocImage::ApplicationCleanup();
    ocImage again;
    EXPECT_NE(ocImage::m_ImageCapNone, nullptr);
}

TEST(ImageNode, CloneSharesPixelsUntilOneReallocates)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage source(&doc, 6, 4, wxS("imported"));
    source.m_Computed = false;
    source.ComputeRaw(0, 0, 6, 4, 1, 1);
    source.m_FileName = wxS("/nonexistent/photo.jpg");
    source.m_NotesWidth = 900;
    source.m_Decorations.Append(new ocDecoration);
    source.m_Hotspots.Append(new ocDecoration);

    std::unique_ptr<ocImage> clone(source.Clone());
    EXPECT_EQ(clone->m_Raw, source.m_Raw);
    EXPECT_EQ(source.m_Raw->m_Refs, 2);
    // The clone takes the type but not the file name or the notes size: 900 in the source falls
    // back to the default 400. Decorations are new objects, not shared pointers.
    EXPECT_TRUE(clone->m_FileName.empty());
    EXPECT_EQ(clone->m_Type, wxS("imported"));
    EXPECT_EQ(clone->m_NotesWidth, 400);
    ASSERT_EQ(clone->m_Decorations.GetCount(), 1u);
    EXPECT_NE(clone->m_Decorations[0], source.m_Decorations[0]);
    EXPECT_EQ(clone->m_Hotspots.GetCount(), 1u);

    // ReallocRaw detaches the clone from the shared block, so the count drops from 2 to 1. The new
    // block reads 0xFFFF, while the source still holds its probe values.
    clone->ReallocRaw();
    EXPECT_EQ(source.m_Raw->m_Refs, 1);
    EXPECT_EQ(source.ScanLine(3)[5 * 3 + 2], ProbeImage::Value(5, 3, 2)) << "the other image keeps its pixels";
    EXPECT_EQ(clone->ScanLine(3)[5 * 3 + 2], 0xFFFF);

    std::unique_ptr<ocImage> second(source.Clone());
    // Freeing must only drop this clone's reference; the pixels still belong to source.
    second->FreeImages(true);
    EXPECT_EQ(source.m_Raw->m_Refs, 1);
    EXPECT_EQ(source.ScanLine(0)[0], ProbeImage::Value(0, 0, 0));
}

TEST(ImageNode, EightBitCloneCopiesTheRaster)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage source(&doc, 5, 3);
    source.ComputeRaster();
    std::unique_ptr<ocImage> clone(source.Clone());
    ASSERT_NE(clone->m_Raster, nullptr);
    EXPECT_NE(clone->m_Raster, source.m_Raster);
    EXPECT_EQ(clone->RasterLine(2)[4 * 4], source.RasterLine(2)[4 * 4]);
    // Flipping all eight bits guarantees a different byte, so equal values afterwards would mean
    // shared storage.
    source.RasterLine(2)[4 * 4] ^= 0xFF;
    EXPECT_NE(clone->RasterLine(2)[4 * 4], source.RasterLine(2)[4 * 4]);
}

TEST(ImageNode, RotationRoundTrips)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage image(&doc, 30, 20);
    image.ComputeRaster();
    image.Rotate(0);
    EXPECT_FALSE(image.Lazy()) << "no turn, no invalidation";
    // Turns add up modulo 4 in m_Rotation: 2, then 2 + 1 = 3, then 3 + 3 = 6, which is 2, then 2 +
    // 2 = 4, which is 0. The sides swap on odd turns, so the width goes 30, 20, 30.
    image.Rotate(2);
    EXPECT_EQ(image.m_Width, 30);
    EXPECT_TRUE(image.Lazy());
    image.Rotate(1);
    EXPECT_EQ(image.m_Width, 20);
    EXPECT_EQ(image.m_Height, 30);
    image.Rotate(3);
    EXPECT_EQ(image.m_Width, 30);
    EXPECT_EQ(image.m_Rotation, 2);
    image.Rotate(2);
    EXPECT_EQ(image.m_Rotation, 0);
    for (int i = 0; i < 4; ++i)
        image.Rotate(1);
    EXPECT_EQ(image.m_Rotation, 0);
    EXPECT_EQ(image.m_Width, 30);
}

TEST(ImageNode, ImageWithoutFileLoadsAShadeOffTheBackground)
{
    for (unsigned char background : {0xFF, 0x00})
    {
        ocPanoramaDoc doc;
        MakeProbeDocument(doc, true);
        doc.m_Background8 = background;
        doc.m_Background16 = background ? 0xFFFF : 0;
        ocImage image;
        image.m_Document = &doc;
        image.m_Type = wxS("imported");
        image.m_Width = 3;
        image.m_Height = 2;
        image.m_Lazy = true;
        const unsigned short* row = image.ScanLine(1);
        ASSERT_NE(row, nullptr);
        // White gives 0xFF ^ 0x1F = 224 and 224 * 257 = 57568; black gives 31 and 7967. ScanLine
        // above triggers the load, since the image was marked lazy by hand.
        const unsigned shade = background ^ 0x1F;
        EXPECT_EQ(row[2 * 3 + 1], shade * 257);
        EXPECT_TRUE(image.m_RawValid.IsWhole(3, 2));
    }
}

TEST(ImageNode, StoredImageFromPixelsKeepsThemAtHighQuality)
{
    const unsigned short pixels[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    ocImage image(pixels, 2, 2);
    EXPECT_FALSE(image.m_Computed);
    EXPECT_EQ(image.m_SaveOption, ImageOptionFile);
    // Three samples per pixel put entry 4 of row 1 at index 2 * 3 + 4 = 10 of the array, which is
    // 110.
    EXPECT_EQ(image.ScanLine(1)[4], 110);
    // Asking for high quality must not replace the only copy of the pixels with a fill.
    image.LoadRaw(QualityHigh);
    EXPECT_EQ(image.ScanLine(1)[4], 110);
    EXPECT_EQ(image.m_Quality, QualityHigh);
}

TEST(ImageNode, SizesThatCannotBeHeldAreRefused)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    // 2147483647 squared times 6 is about 2.8e19, beyond the 64-bit limit of about 1.8e19, so a
    // plain product would wrap to a wrong size. Zero is the refusal value. The 30000 x 20000 case,
    // 3.6e9 bytes, exceeds a 32-bit int and must still be accepted.
    EXPECT_EQ(ocImage::BufferBytes(INT_MAX, INT_MAX, 6), 0u);
    EXPECT_EQ(ocImage::BufferBytes(-1, 10, 6), 0u);
    EXPECT_EQ(ocImage::BufferBytes(INT_MAX, INT_MAX + 1LL, 4), 0u) << "fits in size_t, but no block can be that large";
    EXPECT_EQ(ocImage::BufferBytes(30000, 20000, 6), size_t(3600000000ull));

    for (bool wide : {true, false})
    {
        MakeProbeDocument(doc, wide);
        ProbeImage image(&doc, 4, 4);
        image.SetWidthAndHeight(INT_MAX, INT_MAX);
        EXPECT_EQ(image.m_Width, 0) << "wide " << wide;
        EXPECT_EQ(image.m_Height, 0);
        EXPECT_EQ(image.m_Raw, nullptr);
        EXPECT_EQ(image.m_Raster, nullptr);
        // Computing an image that was reduced to 0 x 0 must do nothing, and ScanLine answers null.
        image.ComputeRaster();
        EXPECT_EQ(image.ScanLine(0), nullptr);
    }
}

TEST(ImageNode, HighQualityRecomputationSamplesEveryPixel)
{
    // A computed image whose high-quality samples are a function of position.
    struct Smooth : ProbeImage
    {
        using ProbeImage::ProbeImage;
        using ProbeImage::GetHighQPixelAt;
        void GetHighQPixelAt(double x, double y, unsigned short* out) override
        {
            out[0] = out[1] = out[2] = static_cast<unsigned short>(static_cast<int>(x * 100 + y) & ~1);
        }
    };
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    Smooth image(&doc, 70, 3);
    image.m_ImageNumber = 2;
    image.m_ImageCount = 5;
    image.LoadRaw(QualityHigh);
    EXPECT_EQ(image.m_Quality, QualityHigh);
    EXPECT_FALSE(image.Busy());
    EXPECT_TRUE(image.m_RawValid.IsWhole(70, 3));
    // Samples are taken at pixel centres: column 69, row 2 is asked for at (69.5, 2.5), giving
    // 6950 + 2.5, truncated to 6952, which is already even.
    EXPECT_EQ(image.ScanLine(2)[69 * 3], static_cast<int>(69.5 * 100 + 2.5) & ~1);
    image.bands.clear();
    image.ComputeRaw(0, 0, 70, 3, 1, 1);
    // The whole area is already valid at high quality, so the request has nothing left to compute
    // and no band is recorded.
    EXPECT_TRUE(image.bands.empty());
}
