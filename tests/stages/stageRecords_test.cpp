// The stages' records in the project file: every setting comes back, a stage read back is lazy, and
// fields a damaged file could hold out of range are refused. The colour correction's record with
// the encodings of older files.
#include "stage_support.h"
#include "support/octest.h"
#include "support/project_bytes.h"

#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/ocException.h"
#include "stages/ocColorCorrection.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Writes stages and colour corrections into strings of project file bytes, reads them back and
// compares the fields. WrittenImage and ReadImage are the two halves for a stage; RoundTrip joins
// them and checks the class and that the pixels are left to compute later. Damaged records come
// from setting fields directly, from cutting the bytes short or, for the colour correction, from
// writing its values one by one. Writing and reading must use the same version, since it decides
// which values a record holds.
const int kVersion = ocProjectFile::kCurrentVersion;

// The image goes in by pointer, so the record also says which class to create; that is what lets
// ReadImage hand back a stage whose class its caller did not name.
std::string WrittenImage(ocImage* image)
{
    return octest::Written(kVersion, [image](ocProjectFile& f) { f << image; });
}

// The stage read back from `bytes`; null when the record was refused.
std::unique_ptr<ocImage> ReadImage(const std::string& bytes)
{
    ocImage* image = nullptr;
    // Only an ocException counts as a refusal. A false from Read is a test failure instead, and
    // the image read so far is still returned for the caller to own.
    try
    {
        EXPECT_TRUE(octest::Read(bytes, kVersion, [&](ocProjectFile& f) { f >> image; }));
    }
    catch (const ocException&)
    {
        return nullptr;
    }
    return std::unique_ptr<ocImage>(image);
}

// Returns null when the record is refused or comes back as another class, so callers assert the
// result before using it. Ownership moves from the base pointer to the typed one only when the
// cast succeeds; otherwise `read` keeps the stage and deletes it.
template <typename Stage>
std::unique_ptr<Stage> RoundTrip(Stage& stage)
{
    std::unique_ptr<ocImage> read = ReadImage(WrittenImage(&stage));
    Stage* typed = dynamic_cast<Stage*>(read.get());
    EXPECT_NE(typed, nullptr) << "read back as its own class";
    if (typed)
    {
        EXPECT_TRUE(typed->Lazy()) << "a stage read back computes its pixels on first use";
        read.release();
    }
    return std::unique_ptr<Stage>(typed);
}
} // namespace

TEST(StageRecords, ResampledUnsharpFilterAndConvertedKeepTheirSettings)
{
    ocResampledImage resized;
    resized.SetFiltered(true);
    resized.SetAspectStyle(AspectHeight);
    auto r = RoundTrip(resized);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->m_Filtered);
    EXPECT_EQ(r->m_AspectStyle, AspectHeight);

    ocUnsharpImage sharpened;
    sharpened.SetAmount(155);
    sharpened.SetRadius(2.75);
    sharpened.SetThreshold(9);
    auto u = RoundTrip(sharpened);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->m_Amount, 155);
    EXPECT_EQ(u->m_Radius, 2.75);
    EXPECT_EQ(u->m_Threshold, 9);

    ocFilterImage filtered;
    filtered.m_HorizontallySymmetric = false;
    filtered.m_VerticallySymmetric = true;
    filtered.m_CircularlySymmetric = false;
    filtered.m_Separable = true;
    filtered.m_Normalize = false;
    filtered.m_Style = FilterKernel5x5;
    filtered.m_FilterGeneration = 0.625;
    // A different weight in every cell shows a transposed or shifted kernel: row 1, column 2 holds
    // 12.5 and row 2, column 1 holds 21.5. The halves are exact in binary, so the comparison needs
    // no tolerance.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            filtered.m_Kernel[i][j] = i * 10 + j + 0.5;
    auto f = RoundTrip(filtered);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->m_HorizontallySymmetric);
    EXPECT_TRUE(f->m_VerticallySymmetric);
    EXPECT_FALSE(f->m_CircularlySymmetric);
    EXPECT_TRUE(f->m_Separable);
    EXPECT_FALSE(f->m_Normalize);
    EXPECT_EQ(f->m_Style, FilterKernel5x5);
    EXPECT_EQ(f->m_FilterGeneration, 0.625);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(f->m_Kernel[i][j], i * 10 + j + 0.5) << i << "," << j;

    ocConvertedImage converted;
    converted.m_Projection = ProjectionCylindrical;
    auto c = RoundTrip(converted);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_Projection, ProjectionCylindrical);
}

TEST(StageRecords, CropKeepsItsElevenSettingsAndItsRectangle)
{
    ocCropImage crop;
    crop.m_AutoSize = false;
    crop.m_CroppedSize = ocSize(320, 180);
    crop.m_KeepAspect = false;
    crop.m_CropStyle = CropStyleFixedSize;
    crop.m_NextCorner = 2;
    crop.m_FixedSize = ocSize(640, 480);
    crop.SetMargin(1, 2, 3, 4);
    crop.m_DefaultCrop = true;
    crop.GetDecorations()->Append(new ocCropRect(CropRectPlain, 10, 20, 110, 90));
    auto read = RoundTrip(crop);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->m_AutoSize);
    EXPECT_EQ(read->m_CroppedSize, ocSize(320, 180));
    EXPECT_FALSE(read->m_KeepAspect);
    EXPECT_EQ(read->m_CropStyle, CropStyleFixedSize);
    EXPECT_EQ(read->m_NextCorner, 2);
    EXPECT_EQ(read->m_FixedSize, ocSize(640, 480));
    EXPECT_EQ(read->m_MarginLeft, 1);
    EXPECT_EQ(read->m_MarginRight, 2);
    EXPECT_EQ(read->m_MarginTop, 3);
    EXPECT_EQ(read->m_MarginBottom, 4);
    EXPECT_TRUE(read->m_DefaultCrop);
    ASSERT_EQ(read->GetDecorations()->GetCount(), 1u);
    EXPECT_TRUE(dynamic_cast<ocCropRect*>(read->GetDecorations()->GetFirst()->GetData()));
}

// A crop of a 400 x 300 picture, and that crop as a project reads it back, with the copy of the
// picture it reads kept apart.
namespace
{
struct CropOfAPicture
{
    ocImage picture;
    ocCropImage crop;
    std::unique_ptr<ocImage> readPicture;

    CropOfAPicture()
    {
        picture.m_Width = 400;
        picture.m_Height = 300;
        crop.m_Source = &picture;
    }
    // The picture is a member here, so the crop lets go of it before either is destroyed.
    ~CropOfAPicture() { crop.m_Source = nullptr; }

    // Reading the crop also creates a new copy of its picture. readPicture takes that copy over
    // and the crop's pointer is cleared, so the copy has one owner; a further successful call
    // replaces it. The returned crop has no source, so callers only look at its fields.
    std::unique_ptr<ocCropImage> ReadBack()
    {
        auto read = RoundTrip(crop);
        if (read)
        {
            readPicture.reset(read->m_Source);
            read->m_Source = nullptr;
        }
        return read;
    }
};
} // namespace

// A crop rectangle read with its stage comes back as the panel made it, however far past the
// picture it crops: the panel's widest and tallest crop about the middle of the picture reaches
// half a million pixels past each side of it.
TEST(StageRecords, CropRectangleComesBackAsThePanelMadeItFarPastItsPicture)
{
    CropOfAPicture c;
    // The rectangle is centred on (200, 150), the middle of 400 x 300. Its line runs `half` to
    // each side and it extends `half` above and below, so both sides equal the upper limit: with a
    // limit of 1000000 the line would run from x = -499800 to 500200.
    const double half = ocSettingRange::kCropSide.high / 2.0;
    auto* rect = new ocCropRect(CropRectPlain, Vector2(200 - half, 150), Vector2(200 + half, 150), half, half);
    c.crop.GetDecorations()->Append(rect);
    auto read = c.ReadBack();
    ASSERT_TRUE(read);
    ASSERT_TRUE(c.readPicture);
    EXPECT_EQ(c.readPicture->m_Width, 400);
    ASSERT_EQ(read->GetDecorations()->GetCount(), 1u);
    auto* back = dynamic_cast<ocCropRect*>(read->GetDecorations()->GetFirst()->GetData());
    ASSERT_TRUE(back);
    for (const auto& [read, made] : {std::pair{back->m_Start, rect->m_Start}, {back->m_End, rect->m_End},
                                     {back->m_Centre, rect->m_Centre}})
        EXPECT_EQ(read, made);
    EXPECT_EQ(back->m_Above, half);
    EXPECT_EQ(back->m_Below, half);
}

// A crop's picture is as large as its crop makes it, a plain crop or a perspective view of a
// panorama: a record claiming a far larger one would have every later stage work through rows the
// crop never gives.
TEST(StageRecords, ACropsSizeIsWhatItsCropMakesWhateverTheRecordSays)
{
    const std::function<ocCropRect*()> rects[] = {
        [] { return new ocCropRect(CropRectPlain, 20, 30, 220, 130); },
        [] { return new ocCropRect(CropRectPerspective, Vector2(100, 150), Vector2(300, 150), 40, 60); },
    };
    for (const auto& rect : rects)
    {
        CropOfAPicture c;
        c.picture.m_Projection = ProjectionSpherical;
        c.picture.m_HFov = 360;
        c.picture.m_VFovAbove = c.picture.m_VFovBelow = 135;
        c.crop.GetDecorations()->Append(rect());
        ASSERT_TRUE(c.crop.CreateFromDecorations(c.crop.GetDecorations()));
        // The size the crop works out for itself is the expected value. Only afterwards are the
        // fields overwritten, so that the record claims 1000 x 1000000 while its rectangle and
        // picture still give the size noted here.
        const int width = c.crop.m_Width, height = c.crop.m_Height;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        c.crop.m_Width = 1000;
        c.crop.m_Height = 1000000;
        auto read = c.ReadBack();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_Width, width);
        EXPECT_EQ(read->m_Height, height);
    }
}

TEST(StageRecords, FieldsOutOfRangeAreRefused)
{
    const std::function<ocImage*()> damaged[] = {
        [] {
            auto* s = new ocCropImage;
            s->m_CropStyle = 9;
            return s;
        },
        [] {
            auto* s = new ocCropImage;
            s->m_NextCorner = 4;
            return s;
        },
        [] {
            auto* s = new ocCropImage;
            s->m_CroppedSize = ocSize(-5, 10);
            return s;
        },
        [] {
            auto* s = new ocCropImage;
            // Two thousand million still fits a 32-bit int, so the value reaches the reader intact
            // and is refused for its size.
            s->m_FixedSize = ocSize(10, 2000000000);
            return s;
        },
    };
    for (size_t i = 0; i < WXSIZEOF(damaged); ++i)
    {
        std::unique_ptr<ocImage> stage(damaged[i]());
        EXPECT_FALSE(ReadImage(WrittenImage(stage.get()))) << "case " << i;
    }
    // A record cut short is refused as well.
    ocUnsharpImage sharpened;
    const std::string bytes = WrittenImage(&sharpened);
    // Four bytes short leaves the reader without the end of the record, which has to surface as an
    // ocException: a plain false from Read would fail the test inside ReadImage.
    EXPECT_FALSE(ReadImage(bytes.substr(0, bytes.size() - 4)));
}

// Numbers a dialog could not have set come back at its nearest bound; what is no number as a new
// stage has it, and no weight is left infinite.
TEST(StageRecords, SettingsOutsideTheDialogsComeIntoTheirRange)
{
    // The two lists are walked with one index, so they need the same length: 256 goes with 50,
    // INT_MAX with the NaN. The numbers are put straight into the fields, so no setter can alter
    // them before writing.
    const int integers[] = {INT_MIN, -1, 0, 1, 255, 256, 500, 501, INT_MAX};
    const double reals[] = {-HUGE_VAL, -1, 0, 0.1, 3, 50, 51, HUGE_VAL, std::nan("")};
    // The fields of these untouched stages are the fallback handed to Clamp for a NaN, which has
    // no nearest bound. Integers need none.
    const ocUnsharpImage newSharpened;
    const ocFilterImage newFiltered;
    for (size_t i = 0; i < WXSIZEOF(integers); ++i)
    {
        ocUnsharpImage sharpened;
        sharpened.m_Amount = sharpened.m_Threshold = integers[i];
        sharpened.m_Radius = reals[i];
        auto u = RoundTrip(sharpened);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->m_Amount, ocSettingRange::kSharpenAmount.Clamp(integers[i])) << integers[i];
        EXPECT_EQ(u->m_Threshold, ocSettingRange::kSharpenThreshold.Clamp(integers[i])) << integers[i];
        // For the NaN this holds only if the reader has replaced it, since a NaN never equals
        // itself.
        EXPECT_EQ(u->m_Radius, ocSettingRange::kSharpenRadius.Clamp(reals[i], newSharpened.m_Radius)) << reals[i];

        ocFilterImage filtered;
        filtered.m_FilterGeneration = reals[i];
        filtered.m_Kernel[2][2] = reals[i];
        auto f = RoundTrip(filtered);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->m_FilterGeneration, ocSettingRange::kGenerator.Clamp(reals[i], newFiltered.m_FilterGeneration))
            << reals[i];
        EXPECT_EQ(f->m_Kernel[2][2], ocSettingRange::kKernel.Clamp(reals[i], newFiltered.m_Kernel[2][2])) << reals[i];
    }
}

// A style from a later or damaged file is kept as it is and computes as the default does: the size
// as it stands, the inner 3 x 3 weights.
TEST(StageRecords, UnknownStylesAreKeptAndComputeAsTheDefault)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage source(&doc, 60, 50, [](int x, int y, int k) { return ((x * 997 + y * 131 + k * 7919) % 60000) & ~1; });
    const struct
    {
        const char* stage;
        std::function<ocSingleSourceImage*()> make;
        std::function<int(ocImage*)> style;
        std::function<void(ocSingleSourceImage*)> check;
    } rows[] = {
        {"resize aspect style 7",
         [] {
             auto* s = new ocResampledImage;
             s->SetAspectStyle(7);
             // The source is 60 x 50, so keeping its proportions would give 30 x 25 or 24 x 20; 30
             // x 20 can only stay if the style adjusts neither side.
             s->m_Width = 30;
             s->m_Height = 20;
             return s;
         },
         [](ocImage* s) { return static_cast<ocResampledImage*>(s)->m_AspectStyle; },
         [](ocSingleSourceImage* s) {
             s->LoadRaw(QualityNormal);
             EXPECT_FALSE(s->Lazy());
             EXPECT_EQ(s->m_Width, 30);
             EXPECT_EQ(s->m_Height, 20);
         }},
        {"filter style 5",
         [] {
             auto* s = new ocFilterImage;
             s->m_Style = 5;
             s->m_Normalize = false;
             // The outer ring would change every pixel; the inner 3 x 3 copies the source.
             for (int i = 0; i < 5; ++i)
                 for (int j = 0; j < 5; ++j)
                     s->m_Kernel[i][j] = i == 0 || j == 0 || i == 4 || j == 4 ? 1.0 : 0.0;
             // With normalization off the inner sum is the centre sample alone: at (30, 25),
             // channel 0, 29910 + 3275 = 33185, made even as 33184. The 5 x 5 sum would add the 16
             // samples of the ring.
             s->m_Kernel[2][2] = 1.0;
             s->m_Width = 60;
             s->m_Height = 50;
             return s;
         },
         [](ocImage* s) { return static_cast<ocFilterImage*>(s)->m_Style; },
         [&source](ocSingleSourceImage* s) {
             for (int k = 0; k < 3; ++k)
                 EXPECT_EQ(Sample(s, 30, 25, k), Sample(&source, 30, 25, k)) << k;
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.stage);
        std::unique_ptr<ocSingleSourceImage> written(row.make());
        std::unique_ptr<ocImage> read = ReadImage(WrittenImage(written.get()));
        auto* stage = dynamic_cast<ocSingleSourceImage*>(read.get());
        ASSERT_NE(stage, nullptr) << "the record is read";
        EXPECT_EQ(row.style(stage), row.style(written.get()));
        // The record was written without a source, so the stage read back is given its document,
        // colour and source before `check` computes pixels.
        stage->SetDocument(&doc);
        stage->SetColor(&doc.m_ColorCorrection);
        stage->SetSourceImage(&source);
        row.check(stage);
        std::unique_ptr<ocImage> again = ReadImage(WrittenImage(stage));
        ASSERT_TRUE(again);
        EXPECT_EQ(row.style(again.get()), row.style(written.get())) << "saved again unchanged";
    }
}

TEST(ColorCorrectionRecord, RoundTripAndBackReferences)
{
    ocColorCorrection color;
    color.m_WhiteBalance = 0.25;
    color.m_WhiteColor = 30;
    color.m_MidrangeBalance = 0.5;
    color.m_MidrangeColor = 60;
    color.m_BlackBalance = 0.75;
    color.m_BlackColor = 90;
    color.m_Saturation = -0.5;
    color.m_BlackLevel = 0.125;
    color.m_WhiteLevel = 0.875;
    color.m_MidrangeLevel = 1.5;
    color.m_Monochrome = true;
    color.m_Negative = true;
    color.Compute();
    const std::string bytes = octest::Written(kVersion, [&](ocProjectFile& f) { f << &color << &color; });
    ocColorCorrection* first = nullptr;
    ocColorCorrection* second = nullptr;
    ASSERT_TRUE(octest::Read(bytes, kVersion, [&](ocProjectFile& f) { f >> first >> second; }));
    // Both pointers name one object, so only one of them may own it.
    std::unique_ptr<ocColorCorrection> owned(first);
    EXPECT_EQ(first, second) << "the second mention is a back reference";
    EXPECT_TRUE(first->Equals(&color));
    // Checked apart from Equals, so that these fields are covered whatever it compares.
    EXPECT_TRUE(first->m_Monochrome);
    EXPECT_TRUE(first->m_Negative);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(first->m_BlackThreshold[c], color.m_BlackThreshold[c]) << c;
}

// A threshold is a black level on the samples' 16-bit scale: what lies beyond it comes onto it,
// or the aligner subtracting it from samples overflows.
TEST(ColorCorrectionRecord, ThresholdsComeOntoTheSamplesScale)
{
    // Builds the record by hand in the order Serialize reads it: ten doubles, the two flags, then
    // three thresholds. The thresholds run from blue to red while the array starts with red, so
    // INT_MIN lands in element 2 and becomes 0, INT_MAX in element 1 becomes 65535, and -1 in
    // element 0 becomes 0.
    const std::string bytes = octest::Written(kVersion, [&](ocProjectFile& f) {
        for (int i = 0; i < 10; ++i)
            f << 0.5;
        f << 0 << 0;
        f << INT_MIN << INT_MAX << -1;  // blue, green, red
    });
    ocColorCorrection color;
    ASSERT_TRUE(octest::Read(bytes, kVersion, [&](ocProjectFile& f) { color.Serialize(f); }));
    EXPECT_EQ(color.m_BlackThreshold[0], 0);
    EXPECT_EQ(color.m_BlackThreshold[1], 65535);
    EXPECT_EQ(color.m_BlackThreshold[2], 0);
}

TEST(ColorCorrectionRecord, OlderFilesHoldFloatsAndNoThresholds)
{
    // Versions 33 and 34 differ here only by the thresholds, so the pair pins the version at which
    // they begin; 26 stands for the files with floats.
    const struct
    {
        int version;
        bool floats, thresholds;
    } cases[] = {{26, true, false}, {33, false, false}, {34, false, true}};
    for (const auto& c : cases)
    {
        const std::string bytes = octest::Written(c.version, [&](ocProjectFile& f) {
            for (int i = 0; i < 10; ++i)
            {
                // The type of the operand decides how the value is written; without the cast, i +
                // 0.5 is a double.
                if (c.floats)
                    f << static_cast<float>(i + 0.5);
                else
                    f << i + 0.5;
            }
            f << 1 << 0;
            if (c.thresholds)
                f << 300 << 200 << 100;  // blue, green, red
        });
        ocColorCorrection color;
        ASSERT_TRUE(octest::Read(bytes, c.version, [&](ocProjectFile& f) { color.Serialize(f); })) << c.version;
        EXPECT_EQ(color.m_WhiteBalance, 0.5);
        EXPECT_EQ(color.m_MidrangeLevel, 9.5);
        EXPECT_TRUE(color.m_Monochrome);
        EXPECT_FALSE(color.m_Negative);
        // Files without thresholds give 0. With them, the blue-first order puts 100, written last,
        // in element 0 and 300 in element 2.
        EXPECT_EQ(color.m_BlackThreshold[0], c.thresholds ? 100 : 0) << c.version;
        EXPECT_EQ(color.m_BlackThreshold[2], c.thresholds ? 300 : 0) << c.version;
    }
}
