/*
 * Checks the bytes that ocProjectFile writes and reads, in the current form and in the form of
 * older versions. Written runs a callback against a file of a given version and yields the bytes;
 * Read runs one over given bytes, so a test can fix the exact encoding, feed it back, or supply
 * bytes made by hand. Scalars and text come first, then object tags, whose numbers depend on what
 * the same file has already written or read, so the calls must be made in the same order on both
 * sides. The last tests feed damaged or oversized input and expect ocException.
 */
#include "support/octest.h"
#include "support/project_bytes.h"

#include "decorations/ocDecoration.h"
#include "decorations/ocHotspot.h"
#include "document/ocProjectFile.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "services/ocException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
using octest::Read;
using octest::Written;

constexpr int kCurrent = ocProjectFile::kCurrentVersion;
// Selects the older encodings: a bool in four bytes, a one-byte string length, 16-bit counts and
// object tags. Version 505 is named separately where it matters, because its Vector2 takes 20
// bytes where both 58 and the current version take 16.
constexpr int kOlder = 58;
} // namespace

TEST(ProjectFile, ScalarEncodingsOfBothForms)
{
    // The expected bytes carry the s suffix because many contain zero bytes; a plain literal
    // turned into a std::string would end at the first one. Numbers are stored low byte first, so
    // 0x01020304 becomes 04 03 02 01. An older count fits in 16 bits up to 65534; 65535 is the
    // mark for a longer count, so the value 65535 itself is written as FF FF and then as 32 bits,
    // FF FF 00 00.
    const struct
    {
        const char* what;
        int version;
        std::function<void(ocProjectFile&)> write;
        std::string bytes;
    } cases[] = {
        {"true", kCurrent, [](ocProjectFile& f) { f << true; }, "\x01"s},
        {"true, older", kOlder, [](ocProjectFile& f) { f << true; }, "\x01\x00\x00\x00"s},
        {"int", kCurrent, [](ocProjectFile& f) { f << 0x01020304; }, "\x04\x03\x02\x01"s},
        {"empty string", kCurrent, [](ocProjectFile& f) { f << wxString(); }, "\x00\x00\x00\x00"s},
        {"empty string, older", kOlder, [](ocProjectFile& f) { f << wxString(); }, "\x00"s},
        {"string", kCurrent, [](ocProjectFile& f) { f << wxString::FromUTF8("\xC3\xBC"); },
         "\x02\x00\x00\x00\xC3\xBC"s},
        {"colour", kCurrent, [](ocProjectFile& f) { f << wxColour(0x12, 0x34, 0x56); }, "\x12\x34\x56"s},
        {"colour, older", kOlder, [](ocProjectFile& f) { f << wxColour(0x12, 0x34, 0x56); }, "\x12\x34\x56\x00"s},
        {"count 65534, older", kOlder, [](ocProjectFile& f) { f.WriteCount(65534); }, "\xFE\xFF"s},
        {"count 65535, older", kOlder, [](ocProjectFile& f) { f.WriteCount(65535); }, "\xFF\xFF\xFF\xFF\x00\x00"s},
        {"count", kCurrent, [](ocProjectFile& f) { f.WriteCount(3); }, "\x03\x00\x00\x00"s},
        {"point", kCurrent, [](ocProjectFile& f) { f << ocPoint(1, -1); }, "\x01\x00\x00\x00\xFF\xFF\xFF\xFF"s},
        {"double", kCurrent, [](ocProjectFile& f) { f << 1.0; }, "\x00\x00\x00\x00\x00\x00\xF0\x3F"s},
        {"null", kCurrent, [](ocProjectFile& f) { f.WriteObjectReference(nullptr); }, "\x00\x00\x00\x00"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.version, c.write), c.bytes) << c.what;

    // Older string lengths use the same escape one size down: 254 still fits in the single byte
    // FE, while 255 needs the mark FF followed by the 16-bit length FF 00.
    EXPECT_EQ(Written(kOlder, [](ocProjectFile& f) { f << wxString(255, 'a'); }).substr(0, 3), "\xFF\xFF\x00"s);
    EXPECT_EQ(Written(kOlder, [](ocProjectFile& f) { f << wxString(254, 'a'); }).substr(0, 1), "\xFE"s);
    EXPECT_EQ(Written(505, [](ocProjectFile& f) { f << Vector2(1, 2); }).size(), 20u);
    EXPECT_EQ(Written(kCurrent, [](ocProjectFile& f) { f << Vector2(1, 2); }).size(), 16u);
    EXPECT_EQ(Written(kOlder, [](ocProjectFile& f) { f << Vector2(1, 2); }).size(), 16u);
}

TEST(ProjectFile, ValuesRoundTripInEveryForm)
{
    for (int version : {kCurrent, 505, kOlder})
    {
        const wxString text = wxString::FromUTF8("Panorama \xC3\xA9t\xC3\xA9");
        // The values are picked to expose narrowing and sign errors: 200 is beyond a signed char,
        // 1234567890123 beyond 32 bits, and the count 70000 beyond 16 bits, which forces the
        // escaped count in the older form. The fractions are exact in binary, so plain equality is
        // enough after reading.
        const std::string bytes = Written(version, [&](ocProjectFile& f) {
            f << true << static_cast<unsigned char>(200) << -7 << 1234567890123LL << 2.5 << 0.25f << text
              << wxColour(9, 8, 7) << ocPoint(-3, 4) << ocSize(5, 6) << Vector2(-1.5, 1e10);
            f.WriteCount(70000);
        });
        bool b = false;
        unsigned char uc = 0;
        int i = 0;
        long long ll = 0;
        double d = 0;
        float fl = 0;
        wxString s;
        wxColour colour;
        ocPoint p;
        ocSize sz;
        Vector2 v;
        int count = 0;
        // The reads must follow the order of the writes, since the stream holds no type marks.
        // Read returns true when the input was used up exactly, so a value read with the wrong
        // width fails here even if it looks right.
        ASSERT_TRUE(Read(bytes, version, [&](ocProjectFile& f) {
            f >> b >> uc >> i >> ll >> d >> fl >> s >> colour >> p >> sz >> v;
            count = f.ReadCount();
        })) << version;
        EXPECT_TRUE(b);
        EXPECT_EQ(uc, 200);
        EXPECT_EQ(i, -7);
        EXPECT_EQ(ll, 1234567890123LL);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(fl, 0.25f);
        EXPECT_EQ(s, text) << version;
        EXPECT_EQ(colour, wxColour(9, 8, 7));
        EXPECT_EQ(p, ocPoint(-3, 4));
        EXPECT_EQ(sz, ocSize(5, 6));
        EXPECT_EQ(v, Vector2(-1.5, 1e10));
        EXPECT_EQ(count, 70000);
    }
    // A stored byte other than 1 can still mean true: b starts out false, and the byte 2 has to
    // set it.
    bool b = false;
    Read("\x02"s, kCurrent, [&](ocProjectFile& f) { f >> b; });
    EXPECT_TRUE(b);
}

// Older text carries no mark of its encoding, so the bytes decide. The lone FC in the Latin-1 case
// is not valid UTF-8 and is therefore taken as Windows-1252, giving U+00FC, while C3 BC is valid
// and gives the same letter. The undefined byte 81 maps to U+0081 instead of failing or being
// dropped.
TEST(ProjectFile, OlderFormTextIsReadAsUtf8OrElseAsWindows1252)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {"ASCII", "/photos/Zuri", "/photos/Zuri"},
        {"UTF-8", "/photos/Z\xC3\xBCri", "/photos/Z\xC3\xBCri"},
        {"Latin-1", "/photos/Z\xFCri", "/photos/Z\xC3\xBCri"},
        {"Windows-1252 quotes and euro", "\x93\x80 5\x94", "\xE2\x80\x9C\xE2\x82\xAC 5\xE2\x80\x9D"},
        {"byte Windows-1252 leaves undefined", "a\x81", "a\xC2\x81"},
    };
    for (const auto& c : cases)
    {
        // The one-byte length is put in front by hand, which works only for samples shorter than
        // 255 bytes, as FF would start the longer form.
        wxString text;
        ASSERT_TRUE(Read(static_cast<char>(c.bytes.size()) + c.bytes, kOlder, [&](ocProjectFile& f) { f >> text; }))
            << c.what;
        EXPECT_EQ(text, wxString::FromUTF8(c.utf8)) << c.what;
    }
}

TEST(ProjectFile, ObjectTagsOfTheCurrentForm)
{
    ocDecoration a, b;
    // A null pointer counts as already written, so a caller that asks first goes on to write a
    // reference, which is zero for null, and never a header. AlreadyWritten turns true for an
    // object once its header is out.
    const std::string bytes = Written(kCurrent, [&](ocProjectFile& f) {
        EXPECT_TRUE(f.AlreadyWritten(nullptr));
        EXPECT_FALSE(f.AlreadyWritten(&a));
        f.WriteObjectHeader(&a);
        EXPECT_TRUE(f.AlreadyWritten(&a));
        f.WriteObjectHeader(&b);
        f.WriteObjectReference(&a);
    });
    // The first object brings its class along: the mark FFFFFFFF, the name length 12 and the name.
    // The second has the high bit set plus class index 1, and the last tag is plain object number
    // 1. Classes and objects are counted separately, so the first class and the first object are
    // both 1.
    EXPECT_EQ(bytes, "\xFF\xFF\xFF\xFF\x0C\x00\x00\x00"s + "ocDecoration" + "\x01\x00\x00\x80"s + "\x01\x00\x00\x00"s);

    wxObject* first = nullptr;
    wxObject* second = nullptr;
    wxObject* again = nullptr;
    ASSERT_TRUE(Read(bytes, kCurrent, [&](ocProjectFile& f) {
        bool isNew = false;
        first = f.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew);
        EXPECT_TRUE(isNew);
        // Asking for wxObject accepts an ocDecoration, since the expected class may be a base of
        // the stored one.
        second = f.ReadObjectReference(wxCLASSINFO(wxObject), isNew);
        EXPECT_TRUE(isNew);
        again = f.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew);
        EXPECT_FALSE(isNew);
    }));
    // New objects belong to the caller. The third pointer is the same object as the first, so
    // giving it an owner too would delete it twice.
    std::unique_ptr<wxObject> ownFirst(first), ownSecond(second);
    EXPECT_EQ(first->GetClassInfo(), wxCLASSINFO(ocDecoration));
    EXPECT_NE(first, second);
    EXPECT_EQ(again, first);
}

TEST(ProjectFile, ObjectTagsOfTheOlderForm)
{
    ocDecoration a, b;
    const std::string bytes = Written(kOlder, [&](ocProjectFile& f) {
        f.WriteObjectHeader(&a);
        f.WriteObjectHeader(&b);
        f.WriteObjectReference(&a);
    });
    // Here classes and objects share one counter: the class takes 1 and the first object 2, so the
    // final reference is 2 where the current form has 1. The name is a separate literal because C,
    // D, e and c are hex digits and would be absorbed by the escape before them.
    EXPECT_EQ(bytes, "\xFF\xFF\x01\x00\x0B\x00"s + "CDecoration" + "\x01\x80"s + "\x02\x00"s);
    wxObject* objects[3] = {};
    ASSERT_TRUE(Read(bytes, kOlder, [&](ocProjectFile& f) {
        bool isNew = false;
        for (wxObject*& o : objects)
            o = f.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew);
    }));
    std::unique_ptr<wxObject> own0(objects[0]), own1(objects[1]);
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_EQ(objects[2], objects[0]);
}

TEST(ProjectFile, RetiredAndPrefixedClassNamesOfOlderFiles)
{
    // Builds an older tag for a new class with a 16-bit name length whose high byte is fixed at
    // zero, so names must stay under 256 characters. For CTiffImage the length bytes are 0A 00.
    auto olderNew = [](const std::string& name) {
        return "\xFF\xFF\x01\x00"s + static_cast<char>(name.size()) + '\0' + name;
    };
    // Reading as wxObject leaves the choice of class to the stored name alone, which shows that
    // CTiffImage is mapped to ocImage. A name without a match has to throw.
    wxObject* image = nullptr;
    ASSERT_TRUE(Read(olderNew("CTiffImage"), kOlder, [&](ocProjectFile& f) {
        bool isNew = false;
        image = f.ReadObjectReference(wxCLASSINFO(wxObject), isNew);
    }));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetClassInfo(), wxCLASSINFO(ocImage));
    delete image;
    EXPECT_THROW(Read(olderNew("CNoSuchThing"), kOlder, [](ocProjectFile& f) {
                     bool isNew = false;
                     f.ReadObjectReference(wxCLASSINFO(wxObject), isNew);
                 }),
                 ocException);
}

TEST(ProjectFile, BadTagsAndShortInputThrow)
{
    // Only new objects get an owner, as a reference repeats a pointer that is already owned. The
    // vector lives inside the callback, so when a later tag throws, unwinding frees the objects
    // made before it.
    auto readTags = [](const std::string& bytes, int tags) {
        Read(bytes, kCurrent, [&](ocProjectFile& f) {
            std::vector<std::unique_ptr<wxObject>> made;
            for (int i = 0; i < tags; i++)
            {
                bool isNew = false;
                wxObject* o = f.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew);
                if (isNew)
                    made.emplace_back(o);
            }
        });
    };
    const std::string header = "\xFF\xFF\xFF\xFF\x0C\x00\x00\x00"s + "ocDecoration";
    // After three objects, tag 3 is fine and tag 4 is not.
    const std::string three = header + "\x01\x00\x00\x80"s + "\x01\x00\x00\x80"s;
    EXPECT_NO_THROW(readTags(three + "\x03\x00\x00\x00"s, 3));
    // Four tags are read: three create objects 1 to 3, and the fourth names object 4, just past
    // the end.
    EXPECT_THROW(readTags(three + "\x04\x00\x00\x00"s, 4), ocException);
    EXPECT_THROW(readTags("\x02\x00\x00\x80"s, 1), ocException);           // unknown class index
    EXPECT_THROW(readTags("\xFF\xFF\xFF\xFF\x09\x00\x00\x00ocHotspot"s, 1), ocException);  // wrong class
    EXPECT_THROW(readTags("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s, 1), ocException);  // absurd name length
    // The header is 4 + 4 + 12 = 20 bytes, so the cuts from 0 to 19 end the input inside the mark,
    // the length and the name in turn, and also leave it empty.
    for (size_t cut = 0; cut < header.size(); cut++)
        EXPECT_THROW(readTags(header.substr(0, cut), 1), ocException) << cut;

    int i = 0;
    EXPECT_THROW(Read("\x01\x02\x03"s, kCurrent, [&](ocProjectFile& f) { f >> i; }), ocException);
}

// A length is checked against what is left of the file before it sizes anything: a stop for want of
// memory would lose the user's work in every other open project.
TEST(ProjectFile, LengthsBeyondTheFileAreRefusedBeforeAnythingIsAllocated)
{
    if (!octest::MemoryLimitWorks())
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    // Low byte first this is the length 0xFFFFFFF0, 16 short of 4 GiB, with only three bytes
    // behind it.
    const std::string fourGigabytes = "\xF0\xFF\xFF\xFF"s + "abc";
    const struct
    {
        const char* what;
        std::function<void(ocProjectFile&)> read;
    } cases[] = {
        {"string", [](ocProjectFile& f) {
             wxString s;
             f >> s;
         }},
        {"colour profile", [](ocProjectFile& f) {
             ocColorProfile p;
             f >> p;
         }},
    };
    for (const auto& c : cases)
    {
        // The limit is 256 MiB, far below the stated length, so an attempt to allocate it would
        // fail. Only ocException makes the callback return true; std::bad_alloc is not caught here
        // and so cannot pass for a refusal.
        const int refused = octest::RunWithMemoryLimit(size_t(256) << 20, [&] {
            try
            {
                Read(fourGigabytes, kCurrent, c.read);
            }
            catch (const ocException&)
            {
                return true;
            }
            return false;
        });
        EXPECT_EQ(refused, 1) << c.what;
    }
}

TEST(ProjectFile, ColourProfileBytesRoundTrip)
{
    ocColorProfile profile;
    // Any bytes will do, as the profile content is stored as it is, behind a 32-bit length. A
    // profile without data is just the length zero.
    unsigned char icc[] = {1, 2, 3, 4, 5, 6};
    profile.CopyData(icc, sizeof icc);
    ocColorProfile none;
    const std::string bytes = Written(kCurrent, [&](ocProjectFile& f) { f << profile << none; });
    EXPECT_EQ(bytes, "\x06\x00\x00\x00\x01\x02\x03\x04\x05\x06\x00\x00\x00\x00"s);

    // The second target is filled beforehand, so that reading a zero length has to clear old data
    // and not merely leave an empty profile empty.
    ocColorProfile back, empty;
    empty.CopyData(icc, sizeof icc);
    ASSERT_TRUE(Read(bytes, kCurrent, [&](ocProjectFile& f) { f >> back >> empty; }));
    ASSERT_EQ(back.ProfileDataSize(), sizeof icc);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.ProfileData()), sizeof icc),
              std::string(reinterpret_cast<char*>(icc), sizeof icc));
    EXPECT_EQ(empty.ProfileData(), nullptr);
    // A length beyond the file is refused before anything is allocated for it.
    ocColorProfile huge;
    EXPECT_THROW(Read("\xFF\xFF\xFF\xF0\x01"s, kCurrent, [&](ocProjectFile& f) { f >> huge; }), ocException);
}
