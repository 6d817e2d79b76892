// Damaged files of every format: cut short at several places, headers with absurd sizes, and
// bytes overwritten with garbage. None may crash; each cut or absurd file is reported, and an
// image that loads anything at all ends with its buffers in place.
#include "files.h"

#include "services/Cor_Resources.h"
#include "services/ocApp.h"

#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>
#include <tuple>

namespace
{
struct Base
{
    const char* name;
    std::vector<std::string> options;
};

const Base kBases[] = {
    {"b.bmp", {"-depth", "8", "-type", "TrueColor"}},
    {"j.jpg", {"-quality", "90"}},
    {"p.png", {"-depth", "16"}},
    {"g.png", {"-colorspace", "Gray", "-depth", "8"}},
    {"t.tif", {"-depth", "8", "-compress", "none"}},
    {"z.tif", {"-depth", "16", "-compress", "zip", "-define", "tiff:tile-geometry=16x16"}},
    {"c.tif", {"-depth", "8", "-compress", "jpeg"}},
    {"o.oci", {}},
};

std::string Make(const std::string& dir, const Base& base)
{
    const std::string source = files::WriteSource(dir + "/source.pam", 37, 29, false);
    const std::string path = dir + "/" + base.name;
    if (std::string(base.name).find(".oci") != std::string::npos)
    {
        ocImage image;
        EXPECT_TRUE(image.OpenFile(wxString::FromUTF8(files::Convert({source, dir + "/o.png"})), false));
        EXPECT_TRUE(image.SaveToOci(wxString::FromUTF8(path), Samples16Uncorrected, false));
        return path;
    }
    std::vector<std::string> args{source};
    args.insert(args.end(), base.options.begin(), base.options.end());
    args.push_back(std::string(base.name).find(".bmp") != std::string::npos ? "BMP3:" + path : path);
    files::Convert(args);
    return path;
}

// Opens and loads `bytes` as `name`; returns the number of messages shown, their text in `said`
// when given. The image must never be left without buffers once its file opened.
unsigned long Exercise(const std::string& dir, const std::string& name, const std::string& bytes, bool wide,
                       std::string* said = nullptr)
{
    const std::string path = dir + "/damaged-" + name;
    octest::WriteFile(path, bytes);
    ocPanoramaDoc doc;
    files::Prepare(doc, wide);
    files::Messages messages;
    testing::internal::CaptureStderr();
    auto image = std::make_unique<ocImage>();
    image->m_Document = &doc;
    image->m_Type = wxS("imported");
    if (image->OpenFile(wxString::FromUTF8(path), false))
    {
        image->LoadRaw(QualityNormal);
        EXPECT_FALSE(image->Lazy());
        EXPECT_TRUE(image->m_Raw != nullptr || image->m_Raster != nullptr);
        if (image->m_Raw)
        {
            EXPECT_NE(image->ScanLine(image->m_Height - 1), nullptr);
        }
    }
    const std::string text = testing::internal::GetCapturedStderr();
    if (said)
        *said = text;
    return messages.Count();
}

class DamagedFiles : public ::testing::TestWithParam<Base>
{
};

TEST_P(DamagedFiles, CutShortAnywhereIsReportedWithoutACrash)
{
    const std::string dir = octest::MakeTempDir("cut");
    const std::string whole = octest::ReadFile(Make(dir, GetParam()));
    for (size_t cut : {size_t(0), size_t(3), size_t(13), size_t(40), size_t(60), whole.size() / 3, whole.size() / 2,
                       whole.size() * 3 / 4})
        for (bool wide : {true, false})
        {
            SCOPED_TRACE(testing::Message() << GetParam().name << " cut at " << cut << (wide ? " 16-bit" : " 8-bit"));
            EXPECT_GE(Exercise(dir, GetParam().name, whole.substr(0, cut), wide), 1u);
        }
}

TEST_P(DamagedFiles, GarbageInsideNeverCrashes)
{
    const std::string dir = octest::MakeTempDir("garbage");
    const std::string whole = octest::ReadFile(Make(dir, GetParam()));
    unsigned seed = 12345;
    for (int round = 0; round < 12; ++round)
    {
        std::string bytes = whole;
        for (int i = 0; i < 8; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            const size_t at = (seed >> 8) % bytes.size();
            bytes[at] = static_cast<char>(round % 3 == 0 ? 0xFF : seed >> 24);
        }
        SCOPED_TRACE(testing::Message() << GetParam().name << " round " << round);
        Exercise(dir, GetParam().name, bytes, round % 2 == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedFiles, ::testing::ValuesIn(kBases),
                         [](const testing::TestParamInfo<Base>& info) {
                             std::string name = info.param.name;
                             name[1] = '_';
                             return name;
                         });

// An uncompressed file that ends before the rows its header declares is refused before any
// buffer is sized for it, as damaged rather than as a format the reader does not know.
TEST(CutRows, UncompressedFilesCutShortAreCalledDamagedOrIncomplete)
{
    const std::string dir = octest::MakeTempDir("short");
    for (const Base& base : kBases)
    {
        const std::string name = base.name;
        if (name != "b.bmp" && name != "o.oci")
            continue;
        const std::string whole = octest::ReadFile(Make(dir, base));
        for (size_t missing : {size_t(1), whole.size() / 2})
        {
            SCOPED_TRACE(testing::Message() << name << " missing its last " << missing << " bytes");
            std::string said;
            EXPECT_EQ(Exercise(dir, name, whole.substr(0, whole.size() - missing), false, &said), 1u);
            EXPECT_NE(said.find("damaged-" + name + " is damaged or incomplete."), std::string::npos) << said;
        }
    }
}

// Loaders that write every row into buffers they did not fill first must still give the rows a
// cut file never reached the background, in both sample modes and when rows are placed turned.
TEST(CutRows, RowsACutPngNeverReachedShowTheBackgroundAndTheRestIsIntact)
{
    const std::string dir = octest::MakeTempDir("cutrows");
    const std::string source = files::WriteSource(dir + "/s.pam", 37, 400, false);
    const std::string path =
        files::Convert({source, "-depth", "16", "-define", "png:compression-level=0", dir + "/whole.png"});
    const std::string whole = octest::ReadFile(path);
    const std::string cut = dir + "/cut.png";
    octest::WriteFile(cut, whole.substr(0, whole.size() / 2));
    for (bool wide : {true, false})
        for (int rotation : {0, 2})
        {
            SCOPED_TRACE(testing::Message() << (wide ? "16-bit" : "8-bit") << " rotation " << rotation);
            ocPanoramaDoc doc;
            files::Prepare(doc, wide);
            doc.m_Background8 = 0x5A;
            files::Messages messages;
            testing::internal::CaptureStderr();
            auto intact = files::Load(&doc, path, rotation);
            auto damaged = files::Load(&doc, cut, rotation);
            testing::internal::GetCapturedStderr();
            EXPECT_GE(messages.Count(), 1u);
            ASSERT_EQ(damaged->m_Width, 37);
            ASSERT_EQ(damaged->m_Height, 400);
            const unsigned background = wide ? 0x5A5A : 0x5A00;
            // libpng reads the data in pieces of a few kilobytes: file row 0 arrives, the last
            // does not; the second rotation turns them over.
            const int arrived = rotation == 0 ? 0 : 399, missing = 399 - arrived;
            for (int x = 0; x < 37; ++x)
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_EQ(files::Sample(damaged.get(), x, arrived, k), files::Sample(intact.get(), x, arrived, k));
                    EXPECT_EQ(files::Sample(damaged.get(), x, missing, k), background) << x;
                }
        }
}

void PutBe32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// The bytes of a PNG or JPEG file whose header claims another size than its rows hold.
std::string PngWithSize(std::string b, uint32_t w, uint32_t h)
{
    PutBe32(b, 16, w);
    PutBe32(b, 20, h);
    PutBe32(b, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(b.data() + 12), 17)));
    return b;
}

std::string JpegWithSize(std::string b, unsigned w, unsigned h)
{
    const size_t sof = b.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    b[sof + 5] = static_cast<char>(h >> 8), b[sof + 6] = static_cast<char>(h);
    b[sof + 7] = static_cast<char>(w >> 8), b[sof + 8] = static_cast<char>(w);
    return b;
}

// The same of the TIFF file at `path`, by tiffset, with the rows of a strip when given; an empty
// size is left as it is.
std::string TiffWithSize(const std::string& path, const std::string& width, const std::string& height,
                         const std::string& stripRows = "")
{
    const std::string copy = path + ".sized.tif";
    octest::WriteFile(copy, octest::ReadFile(path));
    for (const auto& [tag, value] : {std::pair{"256", width}, std::pair{"257", height}, std::pair{"278", stripRows}})
    {
        if (!value.empty())
        {
            EXPECT_EQ(files::RunArgs({"tiffset", "-s", tag, value, copy}), 0);
        }
    }
    return octest::ReadFile(copy);
}

TEST(AbsurdSizes, HeadersClaimingHugeOrEmptyPicturesAreRefusedWithAMessage)
{
    const std::string dir = octest::MakeTempDir("absurd");
    const std::string source = files::WriteSource(dir + "/source.pam", 8, 8, false);
    const std::string png = octest::ReadFile(files::Convert({source, dir + "/a.png"}));
    const std::string jpeg = octest::ReadFile(files::Convert({source, dir + "/a.jpg"}));
    const std::string tiff = files::Convert({source, "-compress", "none", dir + "/a.tif"});

    auto pngWithSize = [&](uint32_t w, uint32_t h) { return PngWithSize(png, w, h); };
    auto jpegWithSize = [&](unsigned w, unsigned h) { return JpegWithSize(jpeg, w, h); };
    // Uncompressed files whose headers declare far more rows than they hold.
    files::Convert({source, "-type", "TrueColor", "BMP3:" + dir + "/a.bmp"});
    const std::string bmp = octest::ReadFile(dir + "/a.bmp");
    ocImage saved;
    EXPECT_TRUE(saved.OpenFile(wxString::FromUTF8(dir + "/a.png"), false));
    EXPECT_TRUE(saved.SaveToOci(wxString::FromUTF8(dir + "/a.oci"), Samples8, false));
    const std::string oci = octest::ReadFile(dir + "/a.oci");
    auto withLe32 = [](std::string b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    auto tiffWithWidth = [&](const std::string& width) { return TiffWithSize(tiff, width, ""); };
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge.png", pngWithSize(0x7FFFFFFF, 8)}, {"wide.png", pngWithSize(3000000, 3000000)},
        {"empty.png", pngWithSize(0, 8)},         {"huge.jpg", jpegWithSize(65500, 65500)},
        {"empty.jpg", jpegWithSize(8, 0)},        {"huge.tif", tiffWithWidth("4000000000")},
        {"empty.tif", tiffWithWidth("0")},        {"tall.bmp", withLe32(bmp, 22, 327777)},
        {"tall.oci", withLe32(oci, 20, 327777)},  {"one row more.oci", withLe32(oci, 20, 9)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        octest::WriteFile(path, c.bytes);
        ocImage image;
        files::Messages messages;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.OpenFile(wxString::FromUTF8(path), false));
        testing::internal::GetCapturedStderr();
        EXPECT_GE(messages.Count(), 1u);
        EXPECT_EQ(image.m_Raw, nullptr);
    }
}

TEST(AbsurdSizes, LibpngWarningsGoToTheTraceNotToTheUser)
{
    // A text chunk with a bad keyword is a libpng warning only.
    const std::string dir = octest::MakeTempDir("warn");
    std::string png = octest::ReadFile(files::Convert({files::WriteSource(dir + "/s.pam", 4, 4, false), dir + "/a.png"}));
    const std::string data = std::string(" bad\0value", 10);
    std::string chunk = "tEXt" + data;
    std::string bytes(4, '\0');
    PutBe32(bytes, 0, static_cast<uint32_t>(data.size()));
    std::string crc(4, '\0');
    PutBe32(crc, 0, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
    png.insert(33, bytes + chunk + crc);
    EXPECT_EQ(Exercise(dir, "warned.png", png, true), 0u);
}

// A progressive JPEG of 16 x `rows` pixels whose first scan (the DC values) is repeated `repeats` times
// at its end: each copy is a further pass over the picture that libjpeg reads with a warning, as
// a file built to keep a decoder busy holds thousands.
std::string JpegWithRepeatedScan(const std::string& dir, int repeats, int rows = 16)
{
    const std::string source = files::Convert({files::WriteSource(dir + "/scans.pam", 16, rows, false), "-depth", "8",
                                               dir + "/scans.ppm"});
    std::string progressive;
    EXPECT_EQ(octest::Run({"cjpeg", "-progressive", source}, &progressive), 0);
    // The scan's data ends at the next marker that is neither a stuffed byte nor a restart.
    const size_t first = progressive.find("\xFF\xDA");
    size_t next = first + 2 + (static_cast<unsigned char>(progressive[first + 2]) << 8 |
                               static_cast<unsigned char>(progressive[first + 3]));
    auto marker = [&](size_t at) {
        const unsigned char code = static_cast<unsigned char>(progressive[at + 1]);
        return static_cast<unsigned char>(progressive[at]) == 0xFF && code != 0 && (code < 0xD0 || code > 0xD7);
    };
    while (!marker(next))
        ++next;
    const std::string scan = progressive.substr(first, next - first);
    std::string repeated;
    for (int i = 0; i < repeats; ++i)
        repeated += scan;
    progressive.insert(progressive.size() - 2, repeated);
    return progressive;
}

// A file of more scans than any camera writes is refused, saying why, before the decoder has read
// them all; one within the bound loads and its warnings stay out of the user's way.
TEST(JpegScans, MoreScansThanAnyCameraWritesAreRefusedAndFewerLoadQuietly)
{
    const std::string dir = octest::MakeTempDir("scans");
    for (bool wide : {false, true})
    {
        std::string said;
        EXPECT_EQ(Exercise(dir, "many.jpg", JpegWithRepeatedScan(dir, 400), wide, &said), 1u);
        EXPECT_NE(said.find("more than 300 scans"), std::string::npos) << said;
        EXPECT_EQ(Exercise(dir, "fewer.jpg", JpegWithRepeatedScan(dir, 200), wide, &said), 0u) << said;
    }
    // What loads is what an independent reader sees.
    const std::string path = dir + "/fewer.jpg";
    octest::WriteFile(path, JpegWithRepeatedScan(dir, 200));
    ocPanoramaDoc doc;
    files::Prepare(doc, false);
    auto image = files::Load(&doc, path);
    const files::Picture want = files::MagickRead(path);
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 3)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(files::Sample(image.get(), x, y, k) >> 8, want.At(x, y, k) / 257u) << x << "," << y;
}

// An application object that cancels at the first progress it hears of in the latest operation
// shown; its messages go to the error output.
class CancellingApp : public ocApp
{
public:
    CancellingApp() { SetInteractive(false); }
    void ShowProgress(double, const wchar_t*, ProgressOption, wxString, wxString) override { m_Updates = 0; }
    void UpdateProgress(double, const wchar_t*) override { ++m_Updates; }
    ProgressOption Progress() override { return m_Updates > 0 ? ProgressCancel : ProgressCannotCancel; }

private:
    int m_Updates = 0;
};

// Runs in a child: a second application object takes over the process's globals.
[[noreturn]] void LoadCancelledAtFirstProgress(const std::string& path)
{
    new CancellingApp; // the child ends below
    ocImage image;
    image.m_Type = wxS("imported");
    const bool opened = image.OpenFile(wxString::FromUTF8(path), false);
    image.LoadRaw(QualityNormal);
    _exit(opened && image.Lazy() ? 0 : 1);
}

// The scans of a progressive file are read before its first row: the reading shows progress
// and the user's cancel stops it there, leaving the image to load again later. The picture's
// rows come out in one band, after which a cancel comes too late.
TEST(JpegScansDeathTest, ReadingTheScansShowsProgressAndCanBeCancelled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = octest::MakeTempDir("cancel");
    const std::string path = dir + "/scans.jpg";
    octest::WriteFile(path, JpegWithRepeatedScan(dir, 200, 2));
    EXPECT_EXIT(LoadCancelledAtFirstProgress(path), ::testing::ExitedWithCode(0), "");
}

// The memory the process is taken to be able to get, for as long as this lives.
class MemoryCeiling
{
public:
    explicit MemoryCeiling(unsigned long long bytes) { Cor_SetMemoryCeiling(bytes); }
    ~MemoryCeiling() { Cor_SetMemoryCeiling(0); }
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;
};

// Under overcommit the buffers of a picture far beyond the memory allocate, and the kernel ends
// the program once its rows are written: small files claiming such pictures are refused first, in
// both sample sizes, with the picture's size in the message, while a picture that fits loads.
TEST(MemoryBound, PicturesNeedingMoreThanTheProcessCanGetAreRefusedNamingTheirSize)
{
    const std::string dir = octest::MakeTempDir("claims");
    const std::string source = files::WriteSource(dir + "/source.pam", 8, 8, false);
    const std::string png = files::Convert({source, dir + "/a.png"});
    const std::string jpeg = files::Convert({source, dir + "/a.jpg"});
    const std::string tiff = files::Convert({source, "-compress", "none", dir + "/a.tif"});
    // A TIFF's strips must hold data that could make its picture: one strip of JPEG data, which may
    // pack a flat picture beyond any ratio, claims the whole.
    const std::string packed = files::Convert({files::WriteSource(dir + "/noise.pam", 32, 32, false), "-compress",
                                               "jpeg", "-quality", "100", dir + "/packed.tif"});
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"claim.png", PngWithSize(octest::ReadFile(png), 46340, 46340)},
        {"claim.jpg", JpegWithSize(octest::ReadFile(jpeg), 46340, 46340)},
        {"claim.tif", TiffWithSize(packed, "46340", "46340", "46340")},
    };
    const MemoryCeiling ceiling(256 << 20);
    // Read through its loader, or drawn at once as a window draws an image opened from a file.
    const std::function<void(ocImage*)> uses[] = {[](ocImage* image) { image->LoadRaw(QualityNormal); },
                                                  [](ocImage* image) { image->ComputeRaster(); }};
    for (bool wide : {false, true})
        for (const auto& c : cases)
            for (const auto& use : uses)
            {
                SCOPED_TRACE(testing::Message() << c.name << (wide ? " 16-bit" : " 8-bit"));
                const std::string path = dir + "/" + c.name;
                octest::WriteFile(path, c.bytes);
                ocPanoramaDoc doc;
                files::Prepare(doc, wide);
                testing::internal::CaptureStderr();
                auto image = files::Open(&doc, path);
                use(image.get());
                const std::string text = testing::internal::GetCapturedStderr();
                const std::string message = c.name + std::string(" is too large to open: its 46340 x 46340");
                EXPECT_NE(text.find(message), std::string::npos) << text;
                EXPECT_EQ(image->m_Raster, nullptr);
                EXPECT_EQ(image->m_Raw, nullptr);
            }
    // A picture the program computes, sized as a stitch sizes its result.
    for (bool wide : {false, true})
    {
        ocPanoramaDoc doc;
        files::Prepare(doc, wide);
        ocImage computed;
        computed.m_Document = &doc;
        testing::internal::CaptureStderr();
        computed.SetWidthAndHeight(46340, 46340);
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("A picture of 46340 x 46340 pixels needs"), std::string::npos) << text;
        EXPECT_EQ(computed.m_Raw, nullptr);
        // Kept, to be computed once memory allows.
        EXPECT_EQ(computed.m_Width, 46340);
        EXPECT_TRUE(computed.Lazy());
    }
    // Pictures that fit, one of them needing well over the few megabytes left unchecked.
    const std::string large = files::Convert({"-size", "2400x1600", "gradient:", dir + "/large.png"});
    const std::pair<std::string, int> fitting[] = {{png, 8}, {jpeg, 8}, {tiff, 8}, {large, 2400}};
    for (const auto& [fits, width] : fitting)
    {
        ocPanoramaDoc doc;
        files::Prepare(doc, true);
        files::Messages messages;
        auto image = files::Load(&doc, fits);
        image->ComputeRaster();
        EXPECT_EQ(messages.Count(), 0u) << fits;
        EXPECT_EQ(image->m_Width, width);
        EXPECT_NE(image->m_Raw, nullptr);
        EXPECT_NE(image->m_Raster, nullptr);
    }
}

// A photograph refused once for lack of memory keeps its size and is read again once memory
// allows; meanwhile it is told once, however often it is drawn, and a save of it names memory,
// never the disk.
TEST(MemoryBound, APhotographRefusedForMemoryLoadsOnceMemoryAllows)
{
    const std::string dir = octest::MakeTempDir("refused");
    const std::string photo = files::Convert({"-size", "2600x1800", "gradient:red-blue", dir + "/photo.png"});
    const wxColour white = *wxWHITE;
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        ocPanoramaDoc doc;
        files::Prepare(doc, wide);
        auto image = files::Open(&doc, photo);
        {
            const MemoryCeiling ceiling(1 << 20);
            files::Messages messages;
            testing::internal::CaptureStderr();
            for (int paint = 0; paint < 20; ++paint)
                image->ComputeRaster();
            EXPECT_EQ(messages.Count(), 1u);
            EXPECT_EQ(image->m_Raster, nullptr);
            EXPECT_EQ(image->m_Width, 2600);
            EXPECT_EQ(image->m_Height, 1800);
            EXPECT_FALSE(image->SaveToFile(wxString::FromUTF8(dir + "/copy.png"), Samples8, false, nullptr, 0, white,
                                           0, white, 0, *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
            std::string text = testing::internal::GetCapturedStderr();
            std::replace(text.begin(), text.end(), '\n', ' ');
            EXPECT_EQ(octest::Count(text, "memory"), 2u) << text;
            EXPECT_EQ(text.find("disk"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(dir + "/copy.png"));
        }
        // Memory is tried again after a moment, not on every pixel asked for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        files::Messages messages;
        image->ComputeRaster();
        EXPECT_EQ(messages.Count(), 0u);
        ASSERT_NE(image->m_Raster, nullptr);
        // Red at the top, blue at the bottom: the file's own pixels.
        EXPECT_GT(files::RasterByte(image.get(), 10, 10, 0), 200u);
        EXPECT_LT(files::RasterByte(image.get(), 10, 1790, 0), 50u);
        EXPECT_TRUE(image->SaveToFile(wxString::FromUTF8(dir + "/copy.png"), Samples8, false, nullptr, 0, white, 0,
                                      white, 0, *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone));
        const files::Picture copy = files::MagickRead(dir + "/copy.png");
        EXPECT_EQ(copy.width, 2600);
        std::filesystem::remove(dir + "/copy.png");
    }
}

// The thumbnail of a photograph refused for lack of memory is not made of the missing pixels: it
// waits, as the photograph does, is told about once with the photograph, is never saved while it
// waits, and shows the photograph once memory allows.
TEST(MemoryBound, AThumbnailOfAPhotographRefusedForMemoryIsMadeOnceMemoryAllows)
{
    const std::string dir = octest::MakeTempDir("refused-thumbnail");
    const std::string photo = files::Convert({"-size", "2600x1800", "gradient:red-blue", dir + "/photo.png"});
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        ocPanoramaDoc doc;
        files::Prepare(doc, wide);
        auto image = files::Open(&doc, photo);
        ocImage* thumbnail = image->Thumbnail(130, 90, ThumbFitUnchanged);
        {
            const MemoryCeiling ceiling(1 << 20);
            files::Messages messages;
            testing::internal::CaptureStderr();
            // The window draws the photograph and the strip its thumbnail, over and over.
            for (int paint = 0; paint < 5; ++paint)
            {
                thumbnail->ComputeRaster();
                image->ComputeRaster();
            }
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(messages.Count(), 1u);
            EXPECT_FALSE(thumbnail->IsWholeAtFullResolution()) << "a thumbnail of nothing is not whole";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        files::Messages messages;
        thumbnail->ComputeRaster();
        EXPECT_EQ(messages.Count(), 0u);
        ASSERT_NE(thumbnail->m_Raster, nullptr);
        EXPECT_TRUE(thumbnail->IsWholeAtFullResolution());
        EXPECT_GT(files::RasterByte(thumbnail, 10, 2, 0), 200u);
        EXPECT_LT(files::RasterByte(thumbnail, 10, thumbnail->m_Height - 3, 0), 50u);
    }
}

// Loads the file OCTEST_FILE (into 16-bit pixels unless OCTEST_NARROW is set, turned by
// OCTEST_ROTATION quarter turns) with 512 MB taken as the memory the process can get. Run in a
// process of its own so that its peak is its own: 0 when the messages say OCTEST_SAID and the peak
// grew by less than OCTEST_MOST_MB megabytes.
const char kLittleMemory[] = "load-with-little-memory";
const octest::Routine kLittleMemoryRoutine(kLittleMemory, [] {
    Cor_SetMemoryCeiling(512 << 20);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    ocPanoramaDoc doc;
    files::Prepare(doc, getenv("OCTEST_NARROW") == nullptr);
    testing::internal::CaptureStderr();
    ocImage image;
    image.m_Document = &doc;
    image.m_Type = wxS("imported");
    image.m_Rotation = static_cast<ImageRotation>(std::atoi(getenv("OCTEST_ROTATION") ? getenv("OCTEST_ROTATION") : "0"));
    if (image.OpenFile(wxString::FromUTF8(getenv("OCTEST_FILE")), false))
        image.LoadRaw(QualityNormal);
    // Message boxes wrap their text: every run of white space counts as one space.
    const std::string said = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
    getrusage(RUSAGE_SELF, &usage);
    const long grownMegabytes = (usage.ru_maxrss - before) >> 10;
    std::fprintf(stderr, "peak grew by %ld MB; said: %s\n", grownMegabytes, said.substr(0, 400).c_str());
    return said.find(getenv("OCTEST_SAID")) != std::string::npos && grownMegabytes < std::atol(getenv("OCTEST_MOST_MB")) ? 0 : 1;
});

// A progressive JPEG's decoder keeps the coefficients of the whole picture and clears them as it
// reads the first scan, data or none: a file of a few hundred bytes claiming 20000 x 20000 pixels
// takes over a gigabyte there.
TEST(MemoryBound, AProgressiveJpegClaimingAHugePictureIsRefusedBeforeItsDecoderTakesTheMemory)
{
    const std::string dir = octest::MakeTempDir("claimed");
    const std::string source = files::Convert({files::WriteSource(dir + "/s.pam", 16, 16, false), "-depth", "8",
                                               dir + "/s.ppm"});
    std::string bytes;
    ASSERT_EQ(octest::Run({"cjpeg", "-progressive", source}, &bytes), 0);
    // The frame header claims the size; the file ends after the first scan's header.
    const size_t frame = bytes.find("\xFF\xC2"), scan = bytes.find("\xFF\xDA");
    ASSERT_NE(frame, std::string::npos);
    for (int i : {5, 7})
        bytes[frame + i] = static_cast<char>(20000 >> 8), bytes[frame + i + 1] = static_cast<char>(20000 & 0xFF);
    bytes.resize(scan + 2 + (static_cast<unsigned char>(bytes[scan + 2]) << 8 | static_cast<unsigned char>(bytes[scan + 3])));
    const std::string path = dir + "/claimed.jpg";
    octest::WriteFile(path, bytes);
    EXPECT_EQ(octest::RunRoutine(kLittleMemory,
                                 {{"OCTEST_FILE", path},
                                  {"OCTEST_SAID", "is too large to open: its 20000 x 20000"},
                                  {"OCTEST_MOST_MB", "64"}}),
              0);
}

// A tile is read whole: one far larger than the picture it covers is refused, while tiles that
// pad a small picture's edges still load.
TEST(MemoryBound, ATiffTileFarLargerThanItsPictureIsRefused)
{
    const std::string dir = octest::MakeTempDir("tiles");
    const std::string source = files::WriteSource(dir + "/source.pam", 1, 1, false);
    for (const auto& [side, refused] : {std::pair{4096, true}, std::pair{512, false}})
    {
        SCOPED_TRACE(side);
        const std::string plain = files::Convert({source, "-depth", "8", "-compress", "none", dir + "/one.tif"});
        const std::string path = dir + "/" + std::to_string(side) + ".tif";
        ASSERT_EQ(files::RunArgs({"tiffcp", "-c", "zip", "-t", "-w", std::to_string(side), "-l",
                                  std::to_string(side), plain, path}),
                  0);
        ocPanoramaDoc doc;
        files::Prepare(doc, false);
        files::Messages messages;
        testing::internal::CaptureStderr();
        ocImage image;
        image.m_Document = &doc;
        const bool opened = image.OpenFile(wxString::FromUTF8(path), false);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, !refused);
        EXPECT_EQ(messages.Count(), refused ? 1u : 0u);
    }
}

// A little-endian TIFF of 16-bit RGB pixels: `data` bytes of zeros after the header, then the
// directory over strips of 16 rows, or square tiles of `tile` pixels; `place` gives block i of
// `bytes` bytes its offset and byte count.
std::string TiffOfBlocks(uint32_t width, uint32_t height, uint32_t tile, size_t data,
                         const std::function<std::pair<uint32_t, uint32_t>(uint32_t i, uint32_t bytes)>& place)
{
    const uint32_t across = tile ? (width + tile - 1) / tile : 1, rows = tile ? tile : 16;
    const uint32_t blocks = across * ((height + rows - 1) / rows);
    const uint32_t bytes = (tile ? tile : width) * rows * 6;
    std::string file = "II*";
    file += '\0';
    auto put = [&file](uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            file += static_cast<char>(v >> (8 * i));
    };
    const uint32_t samples = 8 + static_cast<uint32_t>(data), offsets = samples + 8, counts = offsets + 4 * blocks;
    put(counts + 4 * blocks, 4);
    file.append(data, '\0');
    put(16, 2), put(16, 2), put(16, 2), put(0, 2);
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t i = 0; i < blocks; ++i)
            put(pass ? place(i, bytes).second : place(i, bytes).first, 4);
    // Tag, count and value (or where the values are), in the tags' order; counts, types and values
    // of one element fit the entry itself.
    std::vector<std::array<uint32_t, 3>> tags = {{256, 1, width}, {257, 1, height}, {258, 3, samples},
                                                 {259, 1, 1},     {262, 1, 2},      {277, 1, 3}};
    if (tile)
        tags.insert(tags.end(), {{322, 1, tile}, {323, 1, tile}, {324, blocks, offsets}, {325, blocks, counts}});
    else
    {
        tags.insert(tags.begin() + 5, {273, blocks, offsets});
        tags.insert(tags.end(), {{278, 1, rows}, {279, blocks, counts}});
    }
    put(static_cast<uint32_t>(tags.size()), 2);
    for (const auto& [tag, n, value] : tags)
    {
        const bool isShort = tag == 258 || tag == 259 || tag == 262 || tag == 277;
        put(tag, 2), put(isShort ? 3 : 4, 2), put(n, 4), put(value, 4);
    }
    put(0, 4);
    return file;
}

// A TIFF of 8000 x 8000 16-bit pixels whose strips or tiles hold next to nothing is damaged: it is
// refused before any buffer of its picture is taken, even into the 8-bit pixels of a document that
// keeps no 16-bit ones, which would fit. Each file is loaded in a process of its own.
TEST(MemoryBound, ATiffWhoseStripsHoldNoPictureIsRefusedBeforeItsBuffers)
{
    const std::string dir = octest::MakeTempDir("hollow");
    const struct
    {
        const char* name;
        uint32_t tile;
        size_t data;
        std::function<std::pair<uint32_t, uint32_t>(uint32_t, uint32_t)> place;
    } cases[] = {
        {"strips of no length", 0, 0, [](uint32_t, uint32_t) { return std::pair{8u, 0u}; }},
        {"tiles of no length", 256, 0, [](uint32_t, uint32_t) { return std::pair{8u, 0u}; }},
        {"strips past the end", 0, 0, [](uint32_t i, uint32_t bytes) { return std::pair{(1u << 30) + i * bytes, bytes}; }},
        {"one strip named by all", 0, 8000 * 16 * 6, [](uint32_t, uint32_t bytes) { return std::pair{8u, bytes}; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".tif";
        octest::WriteFile(path, TiffOfBlocks(8000, 8000, c.tile, c.data, c.place));
        EXPECT_EQ(octest::RunRoutine(kLittleMemory, {{"OCTEST_FILE", path},
                                                     {"OCTEST_NARROW", "1"},
                                                     {"OCTEST_SAID", c.name + std::string(".tif is damaged")},
                                                     {"OCTEST_MOST_MB", "64"}}),
                  0);
    }
}

// A TIFF that holds most of its picture still loads, what it misses shown as background; data
// packed as tight as Deflate packs a flat picture is no damage.
TEST(MemoryBound, TiffsHoldingEnoughOfTheirPictureLoad)
{
    const std::string dir = octest::MakeTempDir("held");
    const std::string flat =
        octest::ReadFile(files::Convert({"-size", "2000x2000", "xc:gray", "-depth", "16", "-compress", "zip", dir + "/flat.tif"}));
    const size_t strip = 64 * 16 * 6;
    const std::string cut = TiffOfBlocks(64, 64, 0, 3 * strip, [](uint32_t i, uint32_t bytes) {
        return std::pair{8 + i * bytes, bytes};
    });
    for (const auto& [name, bytes, messages] : {std::tuple{"flat.tif", flat, 0u}, std::tuple{"cut.tif", cut, 1u}})
    {
        SCOPED_TRACE(name);
        std::string said;
        EXPECT_EQ(Exercise(dir, name, bytes, true, &said), messages) << said;
    }
}

// libtiff's RGBA reader (a grey picture with alpha) gives the rows of a turned image through a
// band of a strip, not through a second buffer of the whole picture beside the image's raster.
TEST(MemoryBound, ATurnedTiffReadThroughLibtiffsRgbaReaderTakesNoSecondPicture)
{
    const std::string dir = octest::MakeTempDir("turned");
    const std::string path = files::Convert({"-size", "4000x4000", "gradient:", "-alpha", "set", "-channel", "A",
                                             "-evaluate", "set", "50%", "+channel", "-depth", "8", "-compress", "zip",
                                             dir + "/grey-alpha.tif"});
    // The raster takes 61 MB; a second picture would take as much again.
    EXPECT_EQ(octest::RunRoutine(kLittleMemory, {{"OCTEST_FILE", path},
                                                 {"OCTEST_NARROW", "1"},
                                                 {"OCTEST_ROTATION", "1"},
                                                 {"OCTEST_SAID", ""},
                                                 {"OCTEST_MOST_MB", "90"}}),
              0);
}

// Opens `path` with the address space limited to 512 MB beyond what is mapped now, as on a machine
// without that memory; 0 when the file was read or refused without running out.
int OpenWithLittleMemory(const std::string& path)
{
    long long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%lld", &pages) != 1)
        return 2;
    fclose(statm);
    const rlimit limit{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (512 << 20)), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    ocImage image;
    image.OpenFile(wxString::FromUTF8(path), false);
    return 0;
}

// libpng clears a chunk's buffer before reading it: a text chunk that claims gigabytes in a file
// of a kilobyte must not take them.
TEST(MemoryBoundDeathTest, APngChunkClaimingGigabytesTakesNoneOfThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = octest::MakeTempDir("chunk") + "/claim.png";
    octest::WriteFile(path, octest::ReadFile(std::string(OC_SOURCE_DIR) +
                                             "/tests/corpus/png/text-chunk-claiming-gigabytes"));
    EXPECT_EXIT(std::_Exit(OpenWithLittleMemory(path)), ::testing::ExitedWithCode(0), "");
}
} // namespace
