/*
 * Checks run-length coded pictures at each level: single planes, whole records, registered bitmaps
 * and the file layout. Expected values come from PNG pictures, hand-worked numbers and an outside
 * image program. Helpers build packet streams and join them into records, which only point at the
 * streams, so the vectors must outlive them. Registered names live in static tables that outlast a
 * test, and the first conversion of a name sticks; therefore the tests register under different
 * names. The file tests serialise a good record, then damage it and expect either a refusal or a
 * full decode.
 */
#include "support/octest.h"

#include "dialogs/ocBitmap.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocRLE.h"

#include "rle_grey_rle.h"
#include "rle_greyalpha_rle.h"
#include "rle_rgba_rle.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

std::string PicturePath(const std::string& name)
{
    return std::string(OC_SOURCE_DIR) + "/tests/dialogs/pictures/" + name + ".png";
}

// The toolkit reads and writes PNG files once a handler for them is registered: by the first
// test that needs one, whichever runs first.
void UsePng()
{
    // wxImage takes ownership of the handler, so nothing here deletes it; the lookup keeps a
    // second test from adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

wxImage LoadPng(const std::string& name)
{
    // A failed load is recorded with EXPECT because gtest's ASSERT macros work only in functions
    // returning void. The caller then goes on with an image that is not OK.
    UsePng();
    wxImage image;
    EXPECT_TRUE(image.LoadFile(PicturePath(name), wxBITMAP_TYPE_PNG)) << name;
    return image;
}

// The record borrows the data pointers of the given vectors. They must stay alive and unchanged
// for as long as the record is used, so never pass a temporary.
ocRLE Record(int width, int height, std::initializer_list<const Bytes*> planes)
{
    // The empty braces leave the unused plane pointers null and their sizes zero.
    ocRLE rle = {width, height, int32_t(planes.size()), {}, {}};
    int i = 0;
    for (const Bytes* p : planes)
    {
        rle.plane[i] = p->data();
        rle.planeSize[i++] = p->size();
    }
    return rle;
}

// A plane of `count` equal values, as repeat packets.
Bytes Flat(size_t count, unsigned char value)
{
    Bytes stream;
    // A repeat packet is its length less one, then the value, so one packet covers 128 pixels at
    // most. Flat(256, 0) gives {127, 0, 127, 0}. The step subtracts the same minimum that the
    // packet covers, so the unsigned count cannot wrap below zero.
    for (; count > 0; count -= std::min<size_t>(count, 128))
    {
        stream.push_back(static_cast<unsigned char>(std::min<size_t>(count, 128) - 1));
        stream.push_back(value);
    }
    return stream;
}

unsigned char AlphaAt(const wxImage& image, int x, int y)
{
    // An image without an alpha channel counts as fully opaque, which also avoids calling GetAlpha
    // where there is none to read.
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

// Every pixel of `actual` equals `expected` in colour and in alpha.
void ExpectSamePixels(const wxImage& expected, const wxImage& actual, const std::string& what)
{
    // The sizes must agree before the loop, which reads both images at the same coordinates. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(expected.GetWidth(), actual.GetWidth()) << what;
    ASSERT_EQ(expected.GetHeight(), actual.GetHeight()) << what;
    ASSERT_EQ(expected.HasAlpha(), actual.HasAlpha()) << what;
    // Differences are counted and reported once, rather than with one failure for each pixel.
    int differences = 0;
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x)
            if (expected.GetRed(x, y) != actual.GetRed(x, y) || expected.GetGreen(x, y) != actual.GetGreen(x, y) ||
                expected.GetBlue(x, y) != actual.GetBlue(x, y) || AlphaAt(expected, x, y) != AlphaAt(actual, x, y))
                ++differences;
    EXPECT_EQ(differences, 0) << what;
}

// The record in the file layout: `header` bytes, the record, then the planes.
Bytes FileData(const ocRLE& rle, const Bytes& header)
{
    Bytes data = header;
    // Writes a 32-bit value with its lowest byte first, whatever the byte order of the machine. It
    // indexes through the vector on each call, so it stays valid when the vector has grown and
    // moved.
    auto put = [&data](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    const size_t record = data.size();
    // Room for the whole record is made before any plane is appended, so data.size() is from then
    // on the offset of the next plane. Offset slots of planes that the picture lacks stay zero.
    data.resize(record + ocRLE::FileRecordSize, 0);
    put(record, uint32_t(rle.width));
    put(record + 4, uint32_t(rle.height));
    put(record + 8, uint32_t(rle.planes));
    for (int i = 0; i < rle.planes; ++i)
    {
        // The offset counts from the start of the file, header included, and must be stored before
        // the insert moves the end.
        put(record + 12 + 4 * i, uint32_t(data.size()));
        data.insert(data.end(), rle.plane[i], rle.plane[i] + rle.planeSize[i]);
    }
    return data;
}
}  // namespace

TEST(RunLength, PacketsDecodeAsTheFormatSays)
{
    // From 128 up, a control byte announces literal values, 127 fewer than its own number: 255
    // means 128 of them, 128 means one.
    Bytes literal128 = {255};
    for (int i = 0; i < 128; ++i)
        literal128.push_back(static_cast<unsigned char>(i * 2));
    struct Case
    {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    // In "packets in turn", 1 repeats the 3 twice, 129 copies 4 and 5, and 0 gives a single 6. The
    // last two cases announce more values than are wanted (ten and four against three), which is
    // allowed as long as the wanted ones are present.
    const Case cases[] = {
        {"repeat of 128", {127, 9}, Bytes(128, 9)},
        {"128 literal values", literal128, Bytes(literal128.begin() + 1, literal128.end())},
        {"repeat of one", {0, 7}, {7}},
        {"one literal", {128, 5}, {5}},
        {"packets in turn", {1, 3, 129, 4, 5, 0, 6}, {3, 3, 4, 5, 6}},
        {"stops inside a repeat", {9, 1}, Bytes(3, 1)},
        {"stops inside a literal", {131, 1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // The output size is also the number of pixels asked for. The nonzero fill keeps untouched
        // bytes from passing as decoded zeros.
        Bytes out(c.expected.size(), 0xEE);
        EXPECT_TRUE(ocRLE::DecodePlane(c.stream.data(), c.stream.size(), out.size(), out.data(), 1)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Whatever the stream claims, only what is there is read.
    const Bytes shortLiteral = {131, 1, 2};
    const Bytes missingValue = {4};
    Bytes out(4);
    // The literal announces four values but holds two, and three are wanted. Next comes a repeat
    // without its value, then a length of zero, where even the readable first byte must not be
    // used.
    EXPECT_FALSE(ocRLE::DecodePlane(shortLiteral.data(), shortLiteral.size(), 3, out.data(), 1));
    EXPECT_FALSE(ocRLE::DecodePlane(missingValue.data(), missingValue.size(), 1, out.data(), 1));
    EXPECT_FALSE(ocRLE::DecodePlane(missingValue.data(), 0, 1, out.data(), 1));
}

TEST(RunLength, BuiltInPicturesDecodeToTheirSourcesPixelForPixel)
{
    struct Case
    {
        const char* name;
        ocRLE* rle;
        int planes;
    };
    const Case cases[] = {
        {"rle_grey", &rle_grey_rle, 1},
        {"rle_greyalpha", &rle_greyalpha_rle, 2},
        {"rle_rgba", &rle_rgba_rle, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.rle->planes, c.planes) << c.name;
        // An ASSERT here ends the whole test, so the remaining pictures are not tried after an
        // unsound record.
        ASSERT_TRUE(c.rle->IsValid()) << c.name;
        const std::wstring name = L"test/" + wxString(c.name).ToStdWstring();
        ocNamedBitmap registration(name.c_str(), c.rle);
        const ocBitmap bitmap = ocNamedBitmap::GetByName(name.c_str());
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        // The bitmap points back at the very record that was registered, not at a copy of it.
        EXPECT_EQ(bitmap.m_source, c.rle);
        ExpectSamePixels(LoadPng(c.name), bitmap.ConvertToImage(), c.name);
    }
}

TEST(RunLength, BlendingOverTwoBackgrounds)
{
    const wxImage source = LoadPng("rle_rgba");
    ocNamedBitmap registration(L"test/blend", &rle_rgba_rle);
    ocBitmap named = ocNamedBitmap::GetByName(L"test/blend");
    struct Case
    {
        wxColour background;
        unsigned char opacity;
    };
    // Full opacity leaves the picture's own alpha as it is, black removes the background's share
    // of the sum, and the last colour has three different channels, so that swapped channels would
    // show.
    const Case cases[] = {{*wxWHITE, 255}, {wxColour(0, 0, 0), 128}, {wxColour(40, 200, 90), 200}};
    for (const Case& c : cases)
    {
        const wxImage realised = named.GetRealizedBitmap(c.background, c.opacity).ConvertToImage();
        EXPECT_FALSE(realised.HasAlpha());
        int wrong = 0;
        for (int y = 0; y < source.GetHeight(); ++y)
            for (int x = 0; x < source.GetWidth(); ++x)
            {
                // Both divisions round down, and the comparison is exact, so the rounding is part
                // of what is tested. Alpha 128 at opacity 128 gives 16384 / 255 = 64; a colour of
                // 200 over black then becomes 12800 / 255 = 50.
                const unsigned a = source.GetAlpha(x, y) * c.opacity / 255;
                // wxImage stores rows from the top with three bytes per pixel. The source width
                // serves for both images, which relies on their being the same size.
                const unsigned char* s = source.GetData() + 3 * (y * source.GetWidth() + x);
                const unsigned char* r = realised.GetData() + 3 * (y * source.GetWidth() + x);
                const unsigned back[3] = {c.background.Red(), c.background.Green(), c.background.Blue()};
                for (int ch = 0; ch < 3; ++ch)
                    wrong += r[ch] != (back[ch] * (255 - a) + s[ch] * a) / 255;
            }
        EXPECT_EQ(wrong, 0) << c.background.GetAsString().utf8_string() << " " << int(c.opacity);
    }
}

// ImageMagick, an independent reader and compositor, agrees with the picture flattened over white
// (to within its own rounding).
TEST(RunLength, FlattenedPictureMatchesImageMagick)
{
    const std::string dir = octest::MakeTempDir("flatten");
    ocNamedBitmap registration(L"test/flatten", &rle_rgba_rle);
    const wxImage ours = ocNamedBitmap::GetByName(L"test/flatten").GetRealizedBitmap(*wxWHITE, 255).ConvertToImage();
    UsePng();
    ASSERT_TRUE(ours.SaveFile(dir + "/ours.png", wxBITMAP_TYPE_PNG));
    // "-alpha remove" blends over the white background and "-alpha off" then drops the channel, so
    // that both files hold plain opaque colour.
    ASSERT_EQ(octest::Run({"convert", PicturePath("rle_rgba"), "-background", "white", "-alpha", "remove",
                           "-alpha", "off", dir + "/theirs.png"}),
              0);
    std::string out;
    // AE counts the pixels that differ by more than the 1% fuzz, and compare exits with 0 only if
    // it finds the images similar. The captured output appears in the failure message.
    const int status = octest::Run({"compare", "-metric", "AE", "-fuzz", "1%", dir + "/ours.png",
                                    dir + "/theirs.png", dir + "/diff.png"},
                                   &out);
    EXPECT_EQ(status, 0) << out;
}

TEST(RunLength, OpacityAndAlphaPlaneRules)
{
    const Bytes allTransparent = Flat(256, 0);
    const Bytes colour = Flat(256, 200);
    // The three colour planes share one stream; 256 values fill 16 by 16 pixels.
    const ocRLE fourPlanes = Record(16, 16, {&colour, &colour, &colour, &allTransparent});

    // Without a background the alpha plane survives into the bitmap instead of being blended away.
    const wxImage clear = fourPlanes.ConvertToBitmap(wxNullColour, 255).ConvertToImage();
    ASSERT_TRUE(clear.HasAlpha());
    EXPECT_EQ(clear.GetAlpha(0, 0), 0);
    EXPECT_EQ(clear.GetAlpha(15, 15), 0);

    const wxImage overWhite = fourPlanes.ConvertToBitmap(*wxWHITE, 255).ConvertToImage();
    EXPECT_FALSE(overWhite.HasAlpha());
    // With alpha 0 nothing of the colour 200 is left, only the white background.
    EXPECT_EQ(overWhite.GetRed(7, 7), 255);
    EXPECT_EQ(overWhite.GetBlue(15, 0), 255);

    const Bytes red = Flat(4, 255), green = Flat(4, 100), blue = Flat(4, 1);
    const ocRLE threePlanes = Record(2, 2, {&red, &green, &blue});
    const wxImage opaque = threePlanes.ConvertToBitmap(*wxBLACK, 255).ConvertToImage();
    EXPECT_FALSE(opaque.HasAlpha());
    EXPECT_EQ(opaque.GetGreen(1, 1), 100);  // background ignored
    const wxImage dimmed = threePlanes.ConvertToBitmap(*wxBLACK, 128).ConvertToImage();
    // Without an alpha plane the opacity alone does the blending: 255 becomes 128, 100 becomes
    // 12800 / 255 = 50, and 1 is rounded down to 0.
    EXPECT_EQ(dimmed.GetRed(0, 0), 255 * 128 / 255);
    EXPECT_EQ(dimmed.GetGreen(0, 0), 100 * 128 / 255);
    EXPECT_EQ(dimmed.GetBlue(0, 0), 0);
    // With neither an alpha plane nor a background, the opacity becomes the alpha of each pixel.
    const wxImage uniform = threePlanes.ConvertToBitmap(wxNullColour, 77).ConvertToImage();
    ASSERT_TRUE(uniform.HasAlpha());
    EXPECT_EQ(uniform.GetAlpha(1, 0), 77);

    const Bytes grey = Flat(2, 90);
    // A literal packet of two alpha values, 255 and 128. At opacity 128 they become 128 and 64,
    // while the grey stays at 90, since colour is not scaled when there is no background.
    const Bytes alpha = {129, 255, 128};
    const wxImage halved = Record(2, 1, {&grey, &alpha}).ConvertToBitmap(wxNullColour, 128).ConvertToImage();
    ASSERT_TRUE(halved.HasAlpha());
    EXPECT_EQ(halved.GetAlpha(0, 0), 128);
    EXPECT_EQ(halved.GetAlpha(1, 0), 64);
    EXPECT_EQ(halved.GetRed(1, 0), 90);
    EXPECT_EQ(halved.GetBlue(0, 0), 90);
}

TEST(NamedBitmap, CopiesShareOneCacheOfRealisations)
{
    ocNamedBitmap registration(L"test/shared", &rle_rgba_rle);
    ocBitmap first = ocNamedBitmap::GetByName(L"test/shared");
    ocBitmap second = ocNamedBitmap::GetByName(L"test/shared");
    ASSERT_NE(first.m_master, nullptr);
    EXPECT_EQ(first.m_master, second.m_master);
    // Copies hold no cache of their own. Realisations are stored in the shared master, so one made
    // through the first copy serves the second.
    EXPECT_EQ(first.m_realizations, nullptr);

    const wxBitmap a = first.GetRealizedBitmap(*wxWHITE, 200);
    const wxBitmap b = second.GetRealizedBitmap(*wxWHITE, 200);
    // IsSameAs compares the shared data behind two bitmaps, not their pixels, so only a cached
    // result can pass.
    EXPECT_TRUE(a.IsSameAs(b));  // converted once, then served from the cache
    ASSERT_NE(first.m_master->m_realizations, nullptr);
    EXPECT_EQ(first.m_master->m_realizations->size(), 1u);
    EXPECT_EQ(first.m_realizations, nullptr);

    // With no background at full opacity the registered form itself is the answer.
    EXPECT_TRUE(second.GetRealizedBitmap(wxNullColour, 255).IsSameAs(*first.m_master));

    // The check goes by identity: a cached realisation and a copy of the master match, but an
    // equal conversion made outside the cache does not.
    EXPECT_TRUE(first.m_master->ThisIsUnrealizedFor(a));
    EXPECT_TRUE(first.m_master->ThisIsUnrealizedFor(first));
    EXPECT_FALSE(first.m_master->ThisIsUnrealizedFor(rle_rgba_rle.ConvertToBitmap(*wxWHITE, 200)));
    EXPECT_FALSE(first.m_master->ThisIsUnrealizedFor(wxBitmap()));
}

TEST(NamedBitmap, LookupOrderAndRegistrationRules)
{
    static const char* const dot_xpm[] = {"2 1 2 1", "  c None", ". c #FF0000", " ."};
    ocNamedBitmap xpmOnly(L"test/xpm", dot_xpm);
    ocBitmap xpm = ocNamedBitmap::GetByName(L"test/xpm");
    ASSERT_TRUE(xpm.IsOk());
    EXPECT_EQ(xpm.m_source, nullptr);
    EXPECT_EQ(xpm.GetWidth(), 2);
    // Without a run-length source, background and opacity have no effect and the bitmap itself
    // comes back.
    EXPECT_TRUE(xpm.GetRealizedBitmap(*wxWHITE, 100).IsSameAs(xpm));

    // Run-length data wins over XPM data of the same name.
    ocNamedBitmap bothXpm(L"test/both", dot_xpm);
    ocNamedBitmap bothRle(L"test/both", &rle_grey_rle);
    // This lookup is also what converts the name and fixes its source for the check after the next
    // registration.
    EXPECT_EQ(ocNamedBitmap::GetByName(L"test/both").m_source, &rle_grey_rle);

    // Once converted, a later registration of the name changes nothing.
    ocNamedBitmap again(L"test/both", &rle_rgba_rle);
    EXPECT_EQ(ocNamedBitmap::GetByName(L"test/both").m_source, &rle_grey_rle);

    ocNamedBitmap unnamed(nullptr, &rle_greyalpha_rle);
    EXPECT_EQ(ocNamedBitmap::GetByName(L"").m_source, &rle_greyalpha_rle);

    EXPECT_FALSE(ocNamedBitmap::GetByName(L"test/never registered").IsOk());
}

TEST(NamedBitmap, CleanupForgetsEverything)
{
    ocNamedBitmap registration(L"test/cleanup", &rle_grey_rle);
    // Looking the name up first makes sure that there is a converted bitmap to forget.
    ASSERT_TRUE(ocNamedBitmap::GetByName(L"test/cleanup").IsOk());
    ocNamedBitmap::Cleanup();
    EXPECT_EQ(ocNamedBitmap::Bitmaps, nullptr);
    EXPECT_EQ(ocNamedBitmap::RLEs, nullptr);
    EXPECT_EQ(ocNamedBitmap::XPMs, nullptr);
    // The earlier registration object is still alive here, but its table entry is gone; only a new
    // registration brings the name back.
    EXPECT_FALSE(ocNamedBitmap::GetByName(L"test/cleanup").IsOk());
    ocNamedBitmap::Cleanup();  // twice is harmless
    ocNamedBitmap registered(L"test/cleanup", &rle_grey_rle);
    EXPECT_TRUE(ocNamedBitmap::GetByName(L"test/cleanup").IsOk());
}

TEST(RunLength, UnsoundRecordsGiveNoBitmap)
{
    const Bytes full = Flat(16, 1);
    // One value short of the 16 pixels that the 4 by 4 records need.
    const Bytes shortStream = Flat(15, 1);
    struct Case
    {
        const char* what;
        ocRLE rle;
    };
    const Case cases[] = {
        {"no planes", Record(4, 4, {})},
        {"five planes", {4, 4, 5, {full.data(), full.data(), full.data(), full.data()}, {16, 16, 16, 16}}},
        {"zero width", Record(0, 4, {&full})},
        {"negative height", Record(4, -4, {&full})},
        {"missing plane pointer", {4, 4, 2, {full.data(), nullptr, nullptr, nullptr}, {full.size(), 0, 0, 0}}},
        {"stream ends early", Record(4, 4, {&shortStream})},
        {"last plane ends early", Record(4, 4, {&full, &full, &full, &shortStream})},
        {"absurd size for its data", Record(2000000000, 2000000000, {&full})},
        {"size beyond wxImage", Record(60000, 60000, {&full})},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.rle.IsValid()) << c.what;
        // Conversion has to refuse by itself, with and without a background, because callers need
        // not ask IsValid first.
        EXPECT_FALSE(c.rle.ConvertToBitmap(wxNullColour, 255).IsOk()) << c.what;
        EXPECT_FALSE(c.rle.ConvertToBitmap(*wxWHITE, 100).IsOk()) << c.what;
    }
}

TEST(RunLengthFile, RecordAfterAHeaderResolves)
{
    const Bytes header = {'O', 'C', 'S', 'P', 1, 0, 0, 0};
    const Bytes data = FileData(rle_rgba_rle, header);
    ocRLE record = {};
    ASSERT_TRUE(ocRLE::FromFileData(data.data(), data.size(), header.size(), record));
    EXPECT_EQ(record.width, rle_rgba_rle.width);
    EXPECT_EQ(record.planes, 4);
    // The planes point into the file's bytes and are not copied, so the data must outlive the
    // record.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(record.plane[i] > data.data() + header.size() && record.plane[i] < data.data() + data.size());
    ExpectSamePixels(rle_rgba_rle.ConvertToBitmap(wxNullColour, 255).ConvertToImage(),
                     record.ConvertToBitmap(wxNullColour, 255).ConvertToImage(), "from file data");
}

// Damaged files of every kind are refused; whatever is accepted decodes within its data. Run under
// the sanitizer build, this shows that nothing is read out of bounds.
TEST(RunLengthFile, CorruptFilesAreRefused)
{
    const Bytes header = {'h', 'd', 'r', 0};
    const Bytes good = FileData(rle_rgba_rle, header);
    auto accepts = [&header](const Bytes& data) {
        ocRLE record = {};
        // An exact-size copy, so that a read past its end is caught.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size() ? data.size() : 1]);
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!data.empty())
            std::memcpy(copy.get(), data.data(), data.size());
        if (!ocRLE::FromFileData(copy.get(), data.size(), header.size(), record))
            return false;
        // Converting makes the decoder read the planes; resolving the record alone would not show
        // that the streams stay within the copy.
        const ocBitmap bitmap = record.ConvertToBitmap(*wxWHITE, 128);
        EXPECT_TRUE(bitmap.IsOk());
        return true;
    };
    // If the undamaged file were refused as well, the refusals below would prove nothing.
    ASSERT_TRUE(accepts(good));

    auto with = [&good](size_t at, uint32_t value) {
        Bytes bad = good;
        for (int i = 0; i < 4; ++i)
            bad.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
        return bad;
    };
    // Fields count from here: width at 0, height at 4, number of planes at 8, plane offsets from
    // 12 in steps of four. With the 4-byte header, the second plane's offset lies at byte 20.
    const size_t r = header.size();
    struct Case
    {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", header},
        {"no planes", with(r + 8, 0)},
        {"seven planes", with(r + 8, 7)},
        {"negative planes", with(r + 8, 0xFFFFFFFF)},
        {"zero width", with(r, 0)},
        {"negative height", with(r + 4, 0x80000000)},
        {"huge picture", with(r, 0x7FFFFFFF)},
        {"plane inside the header", with(r + 12, 1)},
        {"plane inside the record", with(r + 16, uint32_t(r + 20))},
        {"plane at the end", with(r + 20, uint32_t(good.size()))},
        {"plane far beyond the end", with(r + 24, 0xFFFFFFF0)},
        {"last plane cut short", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(accepts(c.data)) << c.what;

    // The last plane ends the file, so each shorter prefix lacks something that the record needs.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(accepts(Bytes(good.begin(), good.begin() + length))) << "cut to " << length;

    // Random damage: refused or decoded, never a crash or a stray read.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round)
    {
        Bytes bad = good;
        // One to four bytes are damaged: two or four in odd rounds, which hit the record, and one
        // or three in even rounds, which hit any byte of the file.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
        {
            // Half of the damage goes into the record itself, where it matters most.
            const size_t at = round % 2 ? r + random() % ocRLE::FileRecordSize : random() % bad.size();
            bad[at] = static_cast<unsigned char>(random());
        }
        // The answer is ignored because both are allowed; the lambda itself checks that an
        // accepted file converts.
        accepts(bad);
    }
}
