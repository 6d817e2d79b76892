// Loading pixels: every supported variant of every format, written by ImageMagick from a source
// of known pixels, loads to what an independent reader sees, in all four rotations, into images
// that keep 16-bit pixels and into images that keep only the 8-bit raster.
#include "files.h"

#include "services/ocApp.h"

#include <map>

using files::Picture;

namespace
{
// One row of kVariants: how ImageMagick writes the fixture and what the loaded image must match.
// The name is also a key: Fixture caches by it and names the temporary folder after it, a "bmp"
// prefix selects the writer and "jpeg" selects the reference reader, so renaming a row can change
// how it is tested.
struct Variant
{
    const char* name;
    const char* file;              // written from the source with these convert options
    std::vector<std::string> options;
    bool alphaSource;
    bool sixteen;                   // 16-bit samples that must arrive exactly
    int tolerance8;                 // allowed difference in 8-bit levels in a raster-only image
    bool premultiplied = false;     // libtiff's RGBA reader associates unassociated alpha
};

const Variant kVariants[] = {
    {"bmp24", "f.bmp", {"-depth", "8", "-type", "TrueColor"}, false, false, 0},
    {"bmp32", "f.bmp", {"-depth", "8", "-type", "TrueColorAlpha"}, true, false, 0},
    {"jpeg", "f.jpg", {"-quality", "92"}, false, false, 0},
    {"png-rgb", "f.png", {"-depth", "8"}, false, false, 0},
    {"png-rgba", "f.png", {"-depth", "8"}, true, false, 0},
    {"png-palette", "f.png", {"-colors", "17", "-depth", "8"}, false, false, 0},
    {"png-grey", "f.png", {"-colorspace", "Gray", "-depth", "8"}, false, false, 0},
    {"png-grey-alpha", "f.png", {"-colorspace", "Gray", "-depth", "8"}, true, false, 0},
    {"png-grey16", "f.png", {"-colorspace", "Gray", "-depth", "16"}, false, true, 1},
    {"png-16", "f.png", {"-depth", "16"}, false, true, 1},
    {"png-16-alpha", "f.png", {"-depth", "16"}, true, true, 1},
    {"tiff-8", "f.tif", {"-depth", "8", "-compress", "none"}, false, false, 0},
    {"tiff-16", "f.tif", {"-depth", "16", "-compress", "none"}, false, true, 1},
    {"tiff-8-planar", "f.tif", {"-depth", "8", "-interlace", "plane"}, false, false, 0},
    {"tiff-16-planar", "f.tif", {"-depth", "16", "-interlace", "plane"}, false, true, 1},
    {"tiff-8-tiled", "f.tif", {"-depth", "8", "-define", "tiff:tile-geometry=16x16"}, false, false, 0},
    {"tiff-16-tiled", "f.tif", {"-depth", "16", "-define", "tiff:tile-geometry=16x16"}, false, true, 1},
    {"tiff-grey8", "f.tif", {"-colorspace", "Gray", "-depth", "8"}, false, false, 0},
    {"tiff-grey16", "f.tif", {"-colorspace", "Gray", "-depth", "16"}, false, true, 1},
    {"tiff-grey16-white", "f.tif", {"-colorspace", "Gray", "-depth", "16", "-define", "quantum:polarity=min-is-white"}, false, true, 1},
    {"tiff-rgba", "f.tif", {"-depth", "8"}, true, false, 0, true},
    {"tiff-rgba-strips", "f.tif", {"-depth", "8", "-define", "tiff:rows-per-strip=4"}, true, false, 0, true},
    {"tiff-rgba-tiled", "f.tif", {"-depth", "8", "-define", "tiff:tile-geometry=16x16"}, true, false, 0, true},
    {"tiff-deflate", "f.tif", {"-depth", "16", "-compress", "zip"}, false, true, 1},
    {"tiff-jpeg", "f.tif", {"-depth", "8", "-compress", "jpeg", "-quality", "90"}, false, false, 1},
};

// Fixtures are made once per variant: 37 x 21 pixels, odd widths so that BMP rows are padded,
// larger than one 16 x 16 tile so that tiles meet inside the picture.
const std::string& Fixture(const Variant& v)
{
    // The cache lives as long as the process and its files are shared between tests, so a test
    // that changes or deletes a file must first make its own copy, as the one with the removed
    // file does.
    static std::map<std::string, std::string> made;
    auto found = made.find(v.name);
    if (found != made.end())
        return found->second;
    const std::string dir = octest::MakeTempDir(v.name);
    const std::string source = files::WriteSource(dir + "/source.pam", 37, 21, v.alphaSource);
    std::vector<std::string> args{source};
    args.insert(args.end(), v.options.begin(), v.options.end());
    // rfind with position 0 is a prefix test. For those rows the output path gets ImageMagick's
    // "BMP3:" prefix, which forces the version 3 header whatever the pixel type; the path returned
    // below leaves the prefix out.
    args.push_back(std::string(v.name).rfind("bmp", 0) == 0 ? "BMP3:" + dir + "/" + v.file : dir + "/" + v.file);
    files::Convert(args);
    return made[v.name] = dir + "/" + v.file;
}

// Picks the reader that supplies the expected pixels. The plain JPEG row goes to djpeg, while
// tiff-jpeg is read by ImageMagick like the others; premultiplied rows are read with four channels
// and reduced to three after the alpha has been multiplied in.
Picture Reference(const Variant& v, const std::string& path)
{
    if (std::string(v.name) == "jpeg")
        return files::DjpegRead(path);
    if (!v.premultiplied)
        return files::MagickRead(path);
    const Picture rgba = files::MagickRead(path, 4);
    Picture p = rgba;
    p.channels = 3;
    p.samples.clear();
    // The product is formed on 8-bit levels with integer rounding, because the comparison later
    // allows no difference. A sample of 51400 (level 200) with alpha 32896 (level 128) gives (200
    // * 128 + 127) / 255 = 100, stored as 25700.
    for (size_t i = 0; i < rgba.samples.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            p.samples.push_back(static_cast<uint16_t>((rgba.samples[i + k] / 257 * (rgba.samples[i + 3] / 257) + 127) / 255 * 257));
    return p;
}

class LoadVariant : public ::testing::TestWithParam<Variant>
{
};

TEST_P(LoadVariant, LoadsWhatAnIndependentReaderSeesInEveryRotation)
{
    const Variant& v = GetParam();
    const std::string path = Fixture(v);
    const Picture want = Reference(v, path);
    ASSERT_EQ(want.width, 37);
    for (bool wide : {true, false})
    {
        ocPanoramaDoc doc;
        files::Prepare(doc, wide);
        for (int r = 0; r < 4; ++r)
        {
            SCOPED_TRACE(testing::Message() << v.name << (wide ? " 16-bit" : " 8-bit") << " rotation " << r);
            files::Messages messages;
            auto image = files::Load(&doc, path, r);
            EXPECT_EQ(messages.Count(), 0u);
            EXPECT_FALSE(image->Lazy());
            // Odd rotations swap the sides: the 37 x 21 fixture arrives as 21 x 37 for r = 1 and
            // 3. These are ASSERTs because the pixel loop below would index outside the image if
            // the size were wrong.
            ASSERT_EQ(image->m_Width, r % 2 ? want.height : want.width);
            ASSERT_EQ(image->m_Height, r % 2 ? want.width : want.height);
            ASSERT_EQ(wide, image->m_Raw != nullptr);
            EXPECT_TRUE((wide ? image->m_RawValid : image->m_RasterValid).IsWhole(image->m_Width, image->m_Height));
            // This is the depth of the file, not of the buffer, so it must stay SampleSize16 even
            // when the document keeps only the 8-bit raster.
            EXPECT_EQ(image->m_FileSampleSize, v.sixteen ? SampleSize16 : SampleSize8);
            int worst = 0;
            for (int y = 0; y < want.height; ++y)
                for (int x = 0; x < want.width; ++x)
                {
                    int col, row;
                    files::Rotated(x, y, want.width, want.height, r, &col, &row);
                    for (int k = 0; k < 3; ++k)
                    {
                        const unsigned got = files::Sample(image.get(), col, row, k);
                        if (wide && v.sixteen)
                        {
                            ASSERT_EQ(got, want.At(x, y, k)) << "pixel " << x << "," << y << " channel " << k;
                            continue;
                        }
                        // 8-bit samples are widened by a shift of 8, never by 257.
                        ASSERT_EQ(got & 0xFF, 0u);
                        // An 8-bit file kept wide is compared with the truncated reference, a
                        // raster with the rounded one. For 40000 truncation gives 155 and (40000 +
                        // 128) / 257 gives 156. For exact multiples of 257 both formulas agree.
                        const int level = wide ? want.At(x, y, k) / 257 : (want.At(x, y, k) + 128) / 257;
                        worst = std::max(worst, std::abs(static_cast<int>(got >> 8) - level));
                    }
                }
            EXPECT_LE(worst, wide ? 0 : v.tolerance8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadVariant, ::testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so png-grey-alpha becomes png_grey_alpha. Two rows
                             // whose names differ only in '-' against '_' would collide.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Throws for an unknown name, so a misspelt variant fails the calling test instead of quietly
// picking another row.
const Variant& Named(const std::string& name)
{
    for (const Variant& v : kVariants)
        if (name == v.name)
            return v;
    throw std::runtime_error(name);
}

TEST(LoadPixels, FourthRasterByteCarriesPngAlphaAndIsZeroOrOpaqueElsewhere)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, false);
    // The fixed value depends on the format: the PNG rows without alpha expect 255 in the fourth
    // byte, while the BMP, JPEG and TIFF rows expect 0. Code that reads this byte as opacity must
    // therefore know where the pixels came from.
    const struct
    {
        const char* variant;
        bool fromFile; // the file's alpha, else the fixed value
        unsigned fixed;
    } cases[] = {{"png-rgba", true, 0}, {"png-grey-alpha", true, 0}, {"png-rgb", false, 255}, {"png-grey", false, 255},
                 {"bmp24", false, 0},   {"jpeg", false, 0},  {"tiff-8", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variant);
        const std::string path = Fixture(Named(c.variant));
        const Picture alpha = files::MagickRead(path, 4);
        auto image = files::Load(&doc, path);
        for (int y = 0; y < image->m_Height; ++y)
            for (int x = 0; x < image->m_Width; ++x)
                ASSERT_EQ(files::RasterByte(image.get(), x, y, 3), c.fromFile ? alpha.At(x, y, 3) / 257 : c.fixed)
                    << x << "," << y;
    }
}

TEST(LoadPixels, SixteenBitPngLeavesTheRasterAloneAndJpegSamplesAreMultiplesOf256)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, true);
    auto png = files::Load(&doc, Fixture(Named("png-16")));
    EXPECT_EQ(png->m_Raster, nullptr);
    auto photo = files::Load(&doc, octest::DataPath("hill/1Hill.JPG"));
    ASSERT_NE(photo->m_Raw, nullptr);
    const size_t samples = static_cast<size_t>(photo->m_Width) * photo->m_Height * 3;
    // Sums the low bytes. They are unsigned, so a total of zero means that each one was zero, and
    // one expectation covers the whole photograph.
    size_t odd = 0;
    for (size_t i = 0; i < samples; ++i)
        odd += photo->m_Raw->m_Pixels[i] & 0xFF;
    EXPECT_EQ(odd, 0u);
    const Picture want = files::DjpegRead(octest::DataPath("hill/1Hill.JPG"));
    ASSERT_EQ(photo->m_Width, want.width);
    for (int y = 0; y < want.height; y += 97)
        for (int x = 0; x < want.width; x += 89)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(files::Sample(photo.get(), x, y, k) >> 8, want.At(x, y, k) / 257u);
}

TEST(LoadPixels, CancelLeavesTheImageLazyAndTheNextAccessLoadsAgain)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, true);
    const std::string path = Fixture(Named("png-16"));
    auto image = files::Open(&doc, path);
    // The cancel is raised on an outer progress that is already showing when LoadRaw starts. The
    // image has to stay lazy then, because a partly filled buffer marked as loaded would not be
    // read again.
    app->ShowProgress(0.0, L"outer", ProgressCancel);
    app->CancelProgress();
    image->LoadRaw(QualityNormal);
    EXPECT_TRUE(image->Lazy());
    app->HideProgress();
    app->ResetProgress();
    image->LoadRaw(QualityNormal);
    EXPECT_FALSE(image->Lazy());
    // Column 36, row 20 is the last pixel of the 37 x 21 fixture, so a load that stopped short
    // would show here.
    EXPECT_EQ(files::Sample(image.get(), 36, 20, 2), files::MagickRead(path).At(36, 20, 2));
}

TEST(LoadPixels, AnImageWithoutFileOnWhiteIsAUniformShadeOffTheBackground)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, false);
    ocImage image;
    image.m_Document = &doc;
    image.m_Type = wxS("imported");
    image.m_Width = 5, image.m_Height = 3;
    image.MakeLazy();
    image.LoadRaw(QualityNormal);
    ASSERT_NE(image.m_Raster, nullptr);
    // 224 is 0xE0, which is white 0xFF with its low five bits flipped (0xFF ^ 0x1F). The loop
    // covers 60 bytes, so the fourth byte of each pixel takes the same value.
    for (size_t i = 0; i < 5 * 3 * 4; ++i)
        ASSERT_EQ(image.m_Raster[i], 224);
}

TEST(LoadPixels, AFileRemovedAfterBindingGivesOneMessageAndTheFill)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, true);
    const std::string dir = octest::MakeTempDir("vanished");
    // Copies the shared fixture, since the copy is deleted below. The image must be opened while
    // the file exists and loaded after it has gone, so that the failure occurs in LoadRaw and not
    // at binding.
    const std::string path = files::Convert({Fixture(Named("png-rgb")), dir + "/gone.png"});
    auto image = files::Open(&doc, path);
    ASSERT_EQ(unlink(path.c_str()), 0);
    files::Messages messages;
    testing::internal::CaptureStderr();
    image->LoadRaw(QualityNormal);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_NE(said.find("gone.png"), std::string::npos) << said;
    ASSERT_NE(image->m_Raw, nullptr);
    // The fill is shade 224 widened by 257 (224 * 257 = 57568 = 0xE0E0), unlike samples read from
    // 8-bit files, which are shifted and end in a zero byte.
    EXPECT_EQ(image->m_Raw->m_Pixels[0], 0xE0E0);
    EXPECT_FALSE(image->Lazy());
    EXPECT_NE(image->ScanLine(20), nullptr);
    image->LoadRaw(QualityNormal);
    EXPECT_EQ(messages.Count(), 1u) << "the fill is kept, not reported again";
}

TEST(LoadPixels, ComputedImageWithASavedFileLoadsItAtNormalQuality)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, true);
    const std::string path = Fixture(Named("png-16"));
    auto image = files::Open(&doc, path);
    // Marked as computed after binding, the image has a file as well. The load must take the saved
    // pixels and report the quality asked for; the same file without the mark ends at QualityHigh.
    image->m_Computed = true;
    image->LoadRaw(QualityNormal);
    EXPECT_EQ(image->m_Quality, QualityNormal);
    EXPECT_EQ(files::Sample(image.get(), 3, 4, 1), files::MagickRead(path).At(3, 4, 1));
    auto plain = files::Load(&doc, path);
    EXPECT_EQ(plain->m_Quality, QualityHigh);
}
} // namespace
