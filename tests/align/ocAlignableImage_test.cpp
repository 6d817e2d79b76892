// The alignable image base: size normalisers, alignable sizes, overlaps, the same-class rule for
// references, copying, pixels shared with the source, and records of older project files.
#include "align_support.h"
#include "support/project_bytes.h"

#include "document/ocProjectFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using aligntest::PlaneView;
using aligntest::Wrap;

// Each test builds a document and a synthetic photograph whose pixels come from a function, wraps
// the photograph in an alignable image, and checks the image's fields directly. The photograph is
// the source: it supplies the size, and the pixels once LoadRaw has run, while the reference is a
// second alignable image that overlaps are measured against. The weight tables and placeholder
// answers need neither, so those tests use a bare image. The last test writes records field by
// field in the layout of a chosen version and reads them back through the project file operators.
TEST(AlignableImage, SizeNormalisersComeFromTheSource)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 3000, 2000, PlaneView(0, 0));
    ocAlignableImage image(&photo);
    EXPECT_EQ(image.m_LongSide, 3000);
    EXPECT_EQ(image.m_HalfShortSide, 1000);
    // Half the diagonal of 3000 x 2000 is sqrt(1500² + 1000²) = 1802.776.
    EXPECT_NEAR(image.m_HalfDiagonal, 1802.776, 1e-3);
    EXPECT_EQ(image.m_Width, 3000);
    EXPECT_TRUE(image.Lazy());
    EXPECT_TRUE(image.m_Computed);
    EXPECT_FALSE(image.m_Masked);
    EXPECT_EQ(image.m_ExposureRatio, -1.0);

    // Without a source the size and the normalisers are 1, not 0, so a division by them stays
    // defined.
    ocAlignableImage empty;
    EXPECT_EQ(empty.m_Width, 1);
    EXPECT_EQ(empty.m_Height, 1);
    EXPECT_EQ(empty.m_LongSide, 1.0);
    EXPECT_EQ(empty.m_HalfShortSide, 1.0);
    EXPECT_EQ(empty.m_HalfDiagonal, 1.0);
    // A flat-source image masks the pixels outside its warped picture; the base does not.
    EXPECT_TRUE(ocAlignableFlatSourceImage(&photo).m_Masked);
}

TEST(AlignableImage, AlignableSizeAndOverlap)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 1000, 800, PlaneView(0, 0));
    auto reference = Wrap<ocAlignableImage>(doc, &photo);
    auto image = Wrap<ocAlignableImage>(doc, &photo, reference.get());
    ASSERT_EQ(image->m_Reference, reference.get());

    // Zero and negative widths both mean that no width is set, so the source's 1000 is reported.
    for (int set : {0, -5})
    {
        image->SetAlignableWidth(set);
        EXPECT_EQ(image->AlignableWidth(), 1000);
    }
    image->SetAlignableWidth(1200);
    EXPECT_EQ(image->AlignableWidth(), 1200);
    // Back to the source's width, because the overlaps below are worked out for two images of 1000
    // x 800.
    image->SetAlignableWidth(0);

    // For images of equal size the overlap is the size less the absolute offset: 1000 - 700 = 300,
    // and 800 - 50 = 750. The result is not clamped, so an offset of 1200 gives -200, a gap of 200
    // columns, and an offset equal to the height gives 0.
    struct Case
    {
        int dx, dy, width, height;
    } cases[] = {{700, 0, 300, 800}, {1200, 0, -200, 800}, {-300, 50, 700, 750}, {0, -800, 1000, 0}};
    for (const Case& c : cases)
    {
        image->m_DeltaX = c.dx;
        image->m_DeltaY = c.dy;
        EXPECT_EQ(image->OverlapWidth(), c.width) << c.dx;
        EXPECT_EQ(image->OverlapHeight(), c.height) << c.dy;
    }
}

TEST(AlignableImage, CheckAlignableSizeDropsPixelsOnlyWhenTheSizeChanges)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 60, 40, PlaneView(0, 0));
    auto image = Wrap<ocAlignableImage>(doc, &photo);
    image->LoadRaw(QualityNormal);
    ASSERT_TRUE(image->m_RawValid.IsWhole(60, 40));
    image->CheckAlignableSize();
    EXPECT_TRUE(image->m_RawValid.IsWhole(60, 40));

    // The loaded pixels are 60 wide. Once the width becomes 50 they no longer fit the image, so
    // the valid region must be emptied along with the change of m_Width.
    image->SetAlignableWidth(50);
    image->CheckAlignableSize();
    EXPECT_EQ(image->m_Width, 50);
    EXPECT_TRUE(image->m_RawValid.IsEmpty());
}

TEST(AlignableImage, ReferenceMustBeOfTheSameClass)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 40, 30, PlaneView(0, 0));
    auto flat = Wrap<ocAlignableFlatSourceImage>(doc, &photo);
    auto full = Wrap<ocAlignableFullFilterImage>(doc, &photo);
    auto other = Wrap<ocAlignableFullFilterImage>(doc, &photo);

    full->SetReferenceImage(other.get());
    EXPECT_EQ(full->m_Reference, other.get());
    // A subclass is refused as firmly as another class, and the old reference is gone.
    full->SetReferenceImage(flat.get());
    EXPECT_EQ(full->m_Reference, nullptr);
    // A reference is set again first, so that the null below has something to clear; the refused
    // call above already left the pointer null.
    full->SetReferenceImage(other.get());
    full->SetReferenceImage(nullptr);
    EXPECT_EQ(full->m_Reference, nullptr);
}

TEST(AlignableImage, CloneCopiesPlacementButNotLinks)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 40, 30, PlaneView(0, 0));
    auto reference = Wrap<ocAlignableFlatSourceImage>(doc, &photo);
    auto image = Wrap<ocAlignableFlatSourceImage>(doc, &photo, reference.get());
    // Only the table's address matters here; its contents are not read by the checks.
    unsigned char table[256] = {};
    image->m_ExposureTable = table;
    image->m_DeltaX = 17;
    image->m_DeltaY = -3;
    image->m_FocalLength = 55.5;
    image->m_BarrelAmount = 0.02;
    image->m_ExposureRatio = 1.25;
    image->m_BlackLevel[2] = 300;
    image->m_SimplexPair.valid = true;
    image->m_SimplexPair.barrel = 0.01;
    image->SetProjection(ProjectionCylindrical);
    // This runs after the focal length, barrel and projection are set, so that the prepared state
    // belongs to the values being cloned. The clone must then report that state as current.
    image->PrepareWarpState();

    // Clone returns a pointer to the base class that the caller owns. The cast proves that the
    // copy kept the class of the original, not just the base part.
    std::unique_ptr<ocImage> copy(image->Clone());
    auto* clone = dynamic_cast<ocAlignableFlatSourceImage*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_DeltaX, 17);
    EXPECT_EQ(clone->m_DeltaY, -3);
    EXPECT_EQ(clone->m_FocalLength, 55.5);
    EXPECT_EQ(clone->m_BarrelAmount, 0.02);
    EXPECT_EQ(clone->m_ExposureRatio, 1.25);
    EXPECT_EQ(clone->m_BlackLevel[2], 300);
    EXPECT_TRUE(clone->m_SimplexPair.valid);
    EXPECT_EQ(clone->m_Projection, ProjectionCylindrical);
    EXPECT_FALSE(clone->WarpStateStale());
    EXPECT_TRUE(clone->m_Masked);
    // The original has both a reference and a table, yet the copy starts with neither. Whoever
    // clones an image must link it again before relying on them.
    EXPECT_EQ(clone->m_Reference, nullptr);
    EXPECT_EQ(clone->m_ExposureTable, nullptr);
}

TEST(AlignableImage, LoadRawSharesTheSourceBufferAndCopiesTheRaster)
{
    for (bool wide : {true, false})
    {
        ocPanoramaDoc doc;
        MakeDocument(doc, wide);
        FunctionImage photo(&doc, 32, 24, PlaneView(3, 4));
        auto image = Wrap<ocAlignableImage>(doc, &photo);
        image->LoadRaw(QualityNormal);
        EXPECT_FALSE(image->Lazy());
        // The deep buffer is the same object in both images, so a write through one would show in
        // the other.
        ASSERT_EQ(image->m_Raw, photo.m_Raw);
        if (wide)
        {
            // One count is held by the photograph and one by the alignable image.
            EXPECT_EQ(photo.m_Raw->m_Refs, 2);
            // Rows are 32 pixels long, so pixel 33 is column 1 of row 1, and 3 * 33 + 1 is its
            // second channel. The view starts at (3, 4), which puts texture point (4, 5) there.
            EXPECT_EQ(image->m_Raw->m_Pixels[3 * 33 + 1], static_cast<unsigned>(aligntest::Texture(4, 5, 1)));
        }
        else
        {
            ASSERT_NE(image->m_Raster, nullptr);
            ASSERT_NE(image->m_Raster, photo.m_Raster);
            // The raster has four bytes a pixel, hence 4 * 33, and holds the high byte of each
            // 16-bit sample.
            EXPECT_EQ(image->m_Raster[4 * 33 + 1], aligntest::Texture(4, 5, 1) >> 8);
            EXPECT_TRUE(image->m_RasterValid.IsWhole(32, 24));
        }
    }
}

TEST(AlignableImage, BasePlaceholdersAnswerNeutrally)
{
    ocAlignableImage image;
    // The odd starting value 9 shows that every output is written even though Refine returns
    // false.
    double f = 9, b = 9, amount = 9, size = 9;
    EXPECT_FALSE(image.Refine(ConfidenceDetect, &f, true, &b, true, &amount, &size));
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(amount, 0.0);
    EXPECT_EQ(size, 0.5);
    EXPECT_EQ(image.DiscardFineTuning(nullptr), 0);
    EXPECT_FALSE(image.IsFinetuned());
    EXPECT_EQ(image.ToSource(Vector2(3, -4)), Vector2(3, -4));
}

TEST(AlignableImage, TentWeightsPeakInTheMiddle)
{
    ocAlignableImage image;
    // Sample i is weighed at its centre, i + 0.5. Over 0..4 the middle is 2 and the half width 2,
    // so sample 0 gets 1 - 1.5 / 2 = 0.25 and sample 1 gets 1 - 0.5 / 2 = 0.75.
    const double* w = image.EFloat(4, 0, 4);
    EXPECT_DOUBLE_EQ(w[0], 0.25);
    EXPECT_DOUBLE_EQ(w[1], 0.75);
    EXPECT_DOUBLE_EQ(w[2], 0.75);
    EXPECT_DOUBLE_EQ(w[3], 0.25);
    // Outside the range the weight is 0, and an empty range divides by 1.
    w = image.EFloat(6, 1, 3);
    EXPECT_DOUBLE_EQ(w[0], 0.0);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    EXPECT_DOUBLE_EQ(w[5], 0.0);
    // Here the middle is 1 and the half width 0 is replaced by 1, so sample 1 gets 1 - |1.5 - 1| /
    // 1 = 0.5.
    w = image.EFloat(2, 1, 1);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
}

TEST(AlignableImage, RampsAndFixedTent)
{
    ocAlignableImage image;
    // The same tent in units of 1/128: sample 0 weighs 0.5 / 4 = 0.125, which is 16.
    const int* fixedTent = image.EFixed(8, 0, 8);
    EXPECT_EQ(std::vector<int>(fixedTent, fixedTent + 8), (std::vector<int>{16, 48, 80, 112, 112, 80, 48, 16}));
    // Halves round to the even neighbour: 12.5 -> 12, 87.5 -> 88.
    const int* up = image.KUpFixed(6, 1, 5, 100);
    EXPECT_EQ(std::vector<int>(up, up + 6), (std::vector<int>{0, 12, 38, 62, 88, 100}));
    // Rising and falling ramps over the same range add up to the full 100 at every sample, such as
    // 12 + 88 and 38 + 62. Rounding halves upwards would break this, giving 13 + 88 = 101.
    const int* down = image.KDnFixed(6, 1, 5, 100);
    EXPECT_EQ(std::vector<int>(down, down + 6), (std::vector<int>{100, 88, 62, 38, 12, 0}));
    const double* fall = image.KDnFloat(4, 1, 3);
    EXPECT_EQ(std::vector<double>(fall, fall + 4), (std::vector<double>{1.0, 0.75, 0.25, 0.0}));
    const double* rise = image.KUpFloat(4, 1, 3);
    EXPECT_EQ(std::vector<double>(rise, rise + 4), (std::vector<double>{0.0, 0.25, 0.75, 1.0}));
    // A shorter request reuses the buffer; a longer one grows it and fills every element.
    EXPECT_EQ(image.KUpFixed(3, 0, 3, 30), up);
    // Growing may move the buffer, so the earlier pointer must not be read after this call. The
    // ends round to even too: 999.5 becomes 1000 and 0.5 becomes 0.
    const int* longer = image.KUpFixed(1000, 0, 1000, 1000);
    EXPECT_EQ(longer[999], 1000);
    EXPECT_EQ(longer[0], 0);
}

namespace
{
// An alignable image's record as files of an older version hold it: the image record of that
// version without source, thumbnail, decorations or file, then the alignable fields it carried.
struct OlderAlignable
{
    int version;
    // Written as a flag in the record; it decides whether the exposure factors of files up to
    // version 41 count.
    bool autoExposure;
};

// Returns the bytes of one record. The stream has no field names, so the order, the width of each
// value and the version conditions must match what the reader expects; one field too many or too
// few shifts everything after it.
std::string OlderAlignableRecord(const OlderAlignable& o)
{
    // Versions up to 26 hold real numbers as floats. The values passed to real() are exact in a
    // float, so the test can compare them with plain equality.
    const bool floats = o.version <= 26;
    return octest::Written(o.version, [&](ocProjectFile& f) {
        auto flag = [&](bool b) { f << static_cast<int>(b ? 1 : 0); };
        auto real = [&](double v) {
            if (floats)
                f << static_cast<float>(v);
            else
                f << v;
        };
        // Serves only to name the class in the object header; its own fields are not written.
        ocAlignableImage kind;
        f.WriteObjectHeader(&kind);
        f << 0 << 120 << 80 << 0;  // quality, size, resolution unit
        real(72.0);
        real(72.0);
        f.WriteObjectReference(nullptr);  // source
        f << wxString("warped") << 0 << 0;
        f.WriteObjectReference(nullptr);  // thumbnail
        flag(false);
        f << 2;
        flag(false);
        f << 2;
        if (o.version >= 40)
            f << wxString("title");
        f << wxString("notes") << 0 << 0;
        flag(false);
        f << 0;  // rotation
        // These go out as doubles without real(), since this branch is never reached by a version
        // that stores floats.
        if (o.version >= 30)
            f << 0 << 50.0 << 30.0;  // projection, fields of view
        f.WriteCount(0);             // decorations
        if (o.version >= 29)
            f.WriteCount(0);  // hotspots
        flag(true);           // computed
        f << 0 << wxString();
        if (o.version >= 39)
            flag(true);
        if (o.version >= 36)
            flag(false);

        f << 35 << -4;
        flag(o.autoExposure);
        flag(true);
        real(48.5);
        if (o.version > 30)
            f << -0.125;
        if (o.version > 32)
            f << 0.25 << 0.75;
        // Versions 25 to 29 carry the projection here, among the alignable fields; from 30 on it
        // is in the image part above, so it must not be written twice.
        if (o.version >= 25 && o.version <= 29)
            f << static_cast<int>(ProjectionCylindrical);
        real(0.75);
        real(1.25);
        f << 0;
        f.WriteObjectReference(nullptr);  // reference
        real(1.5);
        if (o.version > 33)
            f << 3 << 4 << 5;
    });
}
} // namespace

TEST(AlignableImage, OlderRecordsAreReadAsTheirVersionHeldThem)
{
    // Version 26 covers floats and the old place of the projection, with the exposure flag both
    // ways. Versions 41 and 42 lie on either side of the change in how exposure factors are
    // treated.
    for (const OlderAlignable& o : {OlderAlignable{26, false}, OlderAlignable{26, true}, OlderAlignable{41, false},
                                    OlderAlignable{42, false}})
    {
        SCOPED_TRACE(o.version);
        SCOPED_TRACE(o.autoExposure);
        // The reader creates the object and the test takes ownership. Starting from null matters
        // because a failed assertion inside the lambda leaves only the lambda, and the null check
        // below then ends the test.
        ocAlignableImage* image = nullptr;
        const bool usedUp = octest::Read(OlderAlignableRecord(o), o.version,
                                         [&](ocProjectFile& f) { ASSERT_NO_THROW(f >> image); });
        std::unique_ptr<ocAlignableImage> owned(image);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(usedUp);
        EXPECT_EQ(image->m_DeltaX, 35);
        EXPECT_EQ(image->m_DeltaY, -4);
        EXPECT_EQ(image->m_FocalLength, 48.5);
        EXPECT_TRUE(image->m_CenterWeighted);
        EXPECT_TRUE(image->Lazy());
        // Exposure factors of files up to 41 count only where automatic exposure was on.
        const bool kept = o.version > 41 || o.autoExposure;
        // With the flag off, version 41 drops the stored 0.75, 1.25 and 1.5 in favour of 1.0,
        // while version 42 keeps them.
        EXPECT_EQ(image->m_ReferenceExposure, kept ? 0.75 : 1.0);
        EXPECT_EQ(image->m_Exposure, kept ? 1.25 : 1.0);
        EXPECT_EQ(image->m_ExposureRatio, kept ? 1.5 : 1.0);
        // The record of version 26 stores a cylinder; the later ones store 0 in the image part,
        // which reads back as spherical.
        EXPECT_EQ(image->m_Projection, o.version <= 29 ? ProjectionCylindrical : ProjectionSpherical);
        // Fields the version did not carry keep a new image's values.
        const ocAlignableImage fresh;
        EXPECT_EQ(image->m_BarrelAmount, o.version > 30 ? -0.125 : fresh.m_BarrelAmount);
        EXPECT_EQ(image->m_FalloffSize, o.version > 32 ? 0.75 : fresh.m_FalloffSize);
        EXPECT_EQ(image->m_BlackLevel[2], o.version > 33 ? 5 : fresh.m_BlackLevel[2]);
        EXPECT_EQ(image->m_Pitch, fresh.m_Pitch);
        EXPECT_EQ(image->m_AlignableWidth, fresh.m_AlignableWidth);
        EXPECT_FALSE(image->m_SimplexPair.valid);
    }
}
