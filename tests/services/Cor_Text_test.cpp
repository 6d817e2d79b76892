#include "services/Cor_Text.h"
#include "services/GermanNumbers.h"

#include <gtest/gtest.h>

namespace
{
struct FindCase
{
    const wchar_t* text;
    const wchar_t* sub;
    unsigned long start;
    int expected;
};

const FindCase kForward[] = {
    {L"Hello World", L"WORLD", 0, 6},
    {L"Hello World", L"WORLD", 7, -1},
    {L"Hello World", L"WORLD", 11, -1},  // start at the length
    {L"Hello World", L"WORLD", 12, -1},  // start past the length
    {L"Hello World", L"", 5, 0},
    {L"x.JPG", L".jpg", 0, 1},  // a leading non-letter is matched exactly, the rest in any case
    {L"<HTML><Body bgcolor>", L"<body", 0, 6},
    {L"<title>a</TITLE>", L"</title", 2, 8},
    {L"ab", L"abc", 0, -1},  // the text ends before the pattern does
    {L"aXbxc", L"xC", 0, 3},
};

const FindCase kReverse[] = {
    {L"abcabc", L"B", 0, 4},
    {L"abcabc", L"B", 4, 1},
    {L"abcabc", L"B", 1, -1},
    {L"abc", L"abcd", 0, -1},  // longer than the text
    {L"abcabc", L"", 3, 0},
    {L"abcabc", L"B", 7, -1},
    {L"<p></P>", L"<", 0, 3},
    {L"abcABC", L"bc", 0, 4},  // the last place where the pattern fits is tried first
};
}  // namespace

TEST(CorIFind, CaseInsensitiveForward)
{
    for (const FindCase& c : kForward)
        EXPECT_EQ(Cor_IFind(c.text, c.sub, c.start), c.expected)
            << wxString(c.text) << " / " << wxString(c.sub) << " from " << c.start;
}

TEST(CorIFind, CaseInsensitiveBackward)
{
    for (const FindCase& c : kReverse)
        EXPECT_EQ(Cor_ReverseIFind(c.text, c.sub, c.start), c.expected)
            << wxString(c.text) << " / " << wxString(c.sub) << " from " << c.start;
}

TEST(CorSafeString, ReplacesWhatMayNotStay)
{
    struct Case
    {
        wxString text, allowed, replacement, expected;
    } cases[] = {
        {"my photo_1-a.jpg", "._-", "_", "my_photo_1-a.jpg"},
        {"my photo.jpg", "._-", "%", "my%20photo.jpg"},
        {"my photo.jpg", "._-", "&", "my&#32;photo.jpg"},
        {"my photo.jpg", "._-", "", "myphoto.jpg"},
        {"a b", "", "--", "a--b"},  // a replacement text is inserted whole
        {"file.jpg", "", "_", "file_jpg"},  // only letters and digits without a list
        {wxString::FromUTF8("<b>\tcaf\xC3\xA9\n & co</b>"), "^<>", "",
         wxString::FromUTF8("bcaf\xC3\xA9 & co/b")},
        {wxString::FromUTF8("caf\xC3\xA9"), "", "%", "caf%e9"},
        {wxString::FromUTF8("5\xE2\x82\xAC"), "", "%", "5%e2%82%ac"},  // beyond one byte: UTF-8
        {wxString::FromUTF8("5\xE2\x82\xAC"), "", "&", "5&#8364;"},
        {"ABC", "^b", "*", "ABC"},  // letter case matters: only a small b is forbidden
        {"abc", "^b", "*", "a*c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cor_SafeString(c.text, c.allowed, c.replacement), c.expected)
            << c.text << " allowed [" << c.allowed << "] replacement [" << c.replacement << "]";
}

class CorFloat : public ::testing::TestWithParam<bool>
{
};

// Numbers keep their point in both a point and a comma locale.
TEST_P(CorFloat, PointWhateverTheLocale)
{
    std::unique_ptr<GermanNumbers> german;
    if (GetParam())
    {
        german.reset(new GermanNumbers);
        ASSERT_GERMAN_NUMBERS(*german);
        ASSERT_EQ(wxString::Format("%g", 2.5), "2,5") << "the locale must write a comma";
    }
    EXPECT_EQ(Cor_FloatToString(L"%g", 2.5, L"."), "2.5");
    EXPECT_EQ(Cor_FloatToString(L"%.3f", -1234.5, L"."), "-1234.500");
    EXPECT_EQ(Cor_FloatToString(L"%g", 2.5, L"#"), "2#5");

    double value = 0;
    EXPECT_EQ(Cor_FloatFromString("2.5", L"%le", &value, L"."), 3);
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_EQ(Cor_FloatFromString("  -1e-07xyz", L"%le", &value, L"."), 8);  // skipped blanks count
    EXPECT_DOUBLE_EQ(value, -1e-07);

    value = 42;
    EXPECT_EQ(Cor_FloatFromString("abc", L"%le", &value, L"."), 0);
    EXPECT_EQ(Cor_FloatFromString("", L"%le", &value, L"."), 0);
    EXPECT_EQ(Cor_FloatFromString("2.5", nullptr, &value, L"."), 0);
    EXPECT_EQ(value, 42) << "an unreadable text leaves the value as it was";
}

INSTANTIATE_TEST_SUITE_P(Locales, CorFloat, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "German" : "C";
                         });

// Text from outside comes in only as Unicode: what the toolkit's decoder would take but no encoder
// gives back (surrogate halves, values beyond U+10FFFF) is refused like any other damaged UTF-8.
TEST(CorFromUtf8, TakesOnlyWhatCanBeWrittenBack)
{
    struct Case
    {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xF4\x8F\xBF\xBF", std::wstring(1, wchar_t(0x10FFFF))},  // the last value there is
        {"a\xF4\x90\x80\x80", L""},                                // one beyond it
        {"a\xF4\xBE\x9C\x92" "b", L""},
        {"a\xED\xA0\x80" "b", L""},  // a surrogate half
        {"a\xED\xBF\xBF", L""},
        {"a\xC0\x80", L""},  // overlong
        {"a\xC3", L""},      // cut inside a character
        {"", L""},
    };
    for (const Case& c : cases)
    {
        const wxString text = Cor_FromUtf8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text.ToStdWstring(), c.expected) << c.bytes;
        EXPECT_TRUE(Cor_IsUnicode(text));
        // What came in goes out again as the same bytes, without the toolkit's complaint.
        if (!text.empty())
        {
            EXPECT_EQ(text.utf8_string(), c.bytes);
        }
    }
    EXPECT_EQ(Cor_FromUtf8(nullptr).ToStdWstring(), L"");
}
