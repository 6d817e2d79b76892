/*
 * Checks how Cor_FormatMessage expands a template's insertions and conversions, where it stops
 * when its buffer fills, and how it breaks lines at a width. Tables pair each template with its
 * exact result, and Format hands them over; width 0 leaves lines unbroken, so directives are
 * tested apart from breaking. The last test covers the wrappers Cor_String and Cor_Message.
 */
#include "support/octest.h"

#include "services/Cor_Format.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <string>
#include <vector>

namespace
{
struct FormatCase
{
    const char* name;
    std::wstring templ;
    std::vector<ocMessageArg> args;
    std::wstring expected;
};

// The argument count goes along with the arguments, so a template may name one that was not
// passed: "[%2][%2!d!]" with a single argument gives "[][]".
std::wstring Format(const FormatCase& c, int width)
{
    return Cor_FormatMessage(c.templ.c_str(), width, c.args.data(), c.args.size()).ToStdWstring();
}

// The spaces stand only between words, so the length is easy to work out: 13 words of five letters
// make 65 + 12 = 77 characters.
std::wstring Words(int count, const std::wstring& word)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += (i ? L" " : L"") + word;
    return text;
}
}  // namespace

TEST(CorFormatMessage, TemplateDirectives)
{
    // 9999 characters is the longest result, so this text fills the buffer exactly and leaves no
    // room for an argument.
    const std::wstring a9999(9999, L'a');
    // Argument numbers have one digit, so "%12" is argument 1 followed by "2". The last cases
    // probe the limits: a literal or argument that would pass 9999 characters is left out whole
    // and ends the text. A conversion needs more than 100 characters free: after 9899 only 100 are
    // left and it stops, after 9898 there are 101 and it goes through.
    const FormatCase cases[] = {
        {"plain text", L"Cannot open file.", {}, L"Cannot open file."},
        {"insertion follows the template", L"%2 then %1", {L"a", L"b"}, L"b then a"},
        {"an argument used twice", L"%1-%1", {L"x"}, L"x-x"},
        {"only the third argument", L"<%3>", {L"a", L"b", L"c"}, L"<c>"},
        {"decimal conversion", L"n=%1!d!", {3}, L"n=3"},
        {"negative decimal conversions", L"%1!d! %2!hd! %3!hhd!", {-100, -2, -3}, L"-100 -2 -3"},
        {"zero-filled conversion", L"%1!04d!", {7}, L"0007"},
        {"two-digit conversion", L"%2!02d!:%1!02d!", {5, 9}, L"09:05"},
        {"left-aligned text", L"[%1!-6s!]", {L"ab"}, L"[ab    ]"},
        {"hexadecimal", L"%1!x!", {255}, L"ff"},
        {"unsigned sees 32 bits", L"%1!u!", {-1}, L"4294967295"},
        {"long long with ll", L"%1!lld!", {1LL << 40}, L"1099511627776"},
        {"per cent sign", L"100%%", {}, L"100%"},
        {"per cent zero", L"%0", {}, L"0"},
        {"per cent before a letter", L"%q", {}, L"q"},
        {"trailing per cent dropped", L"abc%", {}, L"abc"},
        {"line end and tab", L"a%nb%tc", {}, L"a\nb\tc"},
        {"lone exclamation mark", L"%1!d", {L"text"}, L"textd"},
        {"no two-digit argument", L"%12", {L"x"}, L"x2"},
        {"null text inserts nothing", L"[%1]", {static_cast<const wchar_t*>(nullptr)}, L"[]"},
        {"argument not passed", L"[%2][%2!d!]", {L"a"}, L"[][]"},
        {"integer inserted plainly", L"%1 files", {12}, L"12 files"},
        {"integer under a text spec", L"[%1!4s!]", {42}, L"[  42]"},
        {"floating spec inserts plain text", L"%1!5.2f!", {L"1.5"}, L"1.5"},
        {"star width inserts plain text", L"%1!*d!", {8}, L"8"},
        {"wide text", L"%1", {wxString(L"\u00e9t\u00e9")}, L"\u00e9t\u00e9"},
        {"tail that does not fit is dropped whole", std::wstring(12000, L'x'), {}, L""},
        {"argument that does not fit stops", a9999 + L"%1", {L"more"}, a9999},
        {"literal that does not fit stops", std::wstring(9990, L'b') + L"%1" + std::wstring(20, L'c'),
         {L"12345"}, std::wstring(9990, L'b') + L"12345"},
        {"conversion needs room above 100", std::wstring(9899, L'd') + L"%1!d!z", {5},
         std::wstring(9899, L'd')},
        {"conversion with room just above 100", std::wstring(9898, L'd') + L"%1!d!z", {5},
         std::wstring(9898, L'd') + L"5z"},
        {"spec of 100 characters stops", L"a%1!" + std::wstring(99, L'0') + L"d!b", {1}, L"a"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c, 0), c.expected) << c.name;
}

TEST(CorFormatMessage, WideConversionIsCutAtTheBufferEnd)
{
    const std::wstring prefix(9800, L'p');
    // The conversion pads the 1 to 500 characters, which would end at 10300. The cut at 9999 keeps
    // 199 spaces of padding and loses the digit, hence the space at the end. Only length and last
    // character are checked, so the expected text stays empty.
    const FormatCase c{"", prefix + L"%1!500d!", {1}, L""};
    const std::wstring result = Format(c, 0);
    ASSERT_EQ(result.size(), 9999u);
    EXPECT_EQ(result.back(), L' ');
}

TEST(CorFormatMessage, LineBreaking)
{
    const std::wstring five = L"abcde";
    const std::wstring long85(85, L'L');
    const std::wstring word100(100, L'w');
    // A break replaces a space, so the text keeps its length. Thirteen words take 77 characters
    // and a fourteenth would make 83, so width 80 breaks after thirteen. The last two cases sit on
    // the edge: 39 + 1 + 40 is 80 and stays, 39 + 1 + 41 is 81 and breaks.
    const struct
    {
        const char* name;
        std::wstring text;
        int width;
        std::wstring expected;
    } cases[] = {
        {"one overlong word is never split", word100, 80, word100},
        {"sixteen words break after thirteen", Words(16, five), 80,
         Words(13, five) + L"\n" + Words(3, five)},
        {"long word then short word", long85 + L" x", 80, long85 + L"\nx"},
        {"own line ends restart the count", Words(13, five) + L"\n" + Words(13, five), 80,
         Words(13, five) + L"\n" + Words(13, five)},
        {"second of two spaces becomes the line end", Words(13, five) + L"  " + five, 80,
         Words(13, five) + L" \n" + five},
        {"trailing whitespace past the width", L"abc   ", 4, L"abc  \n"},
        {"width 255 never breaks", Words(30, five), 255, Words(30, five)},
        {"short text unchanged", L"a b c", 80, L"a b c"},
        {"a line of exactly the width stays", std::wstring(39, L'a') + L" " + std::wstring(40, L'b'), 80,
         std::wstring(39, L'a') + L" " + std::wstring(40, L'b')},
        {"one character more breaks", std::wstring(39, L'a') + L" " + std::wstring(41, L'b'), 80,
         std::wstring(39, L'a') + L"\n" + std::wstring(41, L'b')},
    };
    for (const auto& c : cases)
    {
        // The text itself is the template. It has no per cent sign, so nothing but the breaking
        // can change it.
        const FormatCase f{c.name, c.text, {}, L""};
        EXPECT_EQ(Format(f, c.width), c.expected) << c.name;
    }
}

TEST(CorFormatMessage, StringNeverBreaksAndMessageBreaksAtEighty)
{
    // Forty words make 199 characters, well past one line of 80.
    const wxString long_text = wxString(Words(40, L"word"));
    EXPECT_EQ(Cor_String(L"%1", long_text), long_text);
    const wxString broken = Cor_Message(L"%1", long_text);
    EXPECT_NE(broken, long_text);
    // The 0 turns off wxSplit's escape character, so a backslash could not hide a line end.
    for (const wxString& line : wxSplit(broken, '\n', 0))
        EXPECT_LE(line.length(), 80u);
    // An inserted text is not expanded again: the "%9!s!" in the file name comes out as written.
    EXPECT_EQ(Cor_Message(wxString("Cannot open file %1."), wxString("x%9!s!.jpg")),
              "Cannot open file x%9!s!.jpg.");
}
