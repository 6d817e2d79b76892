/*
 * Checks the HTML helpers: entity encoding and decoding, URL decoding, and reading a page from
 * disk into text. The conversions run from tables of input and output through ExpectEach. The page
 * tests write exact bytes to a temporary folder and look at what Cor_ReadHtml hands back through
 * its pointers: the text, the character set the page declares and, for a refused page, the reason.
 * Where reading fails, they also check that the caller's strings keep their old values.
 */
#include "support/cancelling_user.h"
#include "support/octest.h"

#include "services/Cor_Html.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace
{
struct Case
{
    const wchar_t* input;
    const wchar_t* output;
};

// The array comes by reference so that its length is deduced and a table can grow without a count
// to update. Inputs are passed as plain pointers, so a NUL character inside one would end it
// early.
template <size_t N>
void ExpectEach(wxString (*convert)(wxString), const Case (&cases)[N])
{
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.input), wxString(c.output)) << wxString(c.input);
}
}  // namespace

TEST(HtmlEntities, EncodeWritesCharacterData)
{
    // Names are used for the markup characters and for 160 to 255. Other characters outside plain
    // ASCII, and control characters such as tab and line end, become decimal numbers: U+0096 gives
    // "&#150;" and U+20AC gives "&#8364;". The apostrophe stays as it is.
    const Case cases[] = {
        {L"", L""},
        {L"fish & chips", L"fish &amp; chips"},
        {L"\"<a>\"", L"&quot;&lt;a&gt;&quot;"},
        {L"it's", L"it's"},
        {L"caf\u00e9\u00a0", L"caf&eacute;&nbsp;"},
        {L"a\tb\nc", L"a&#9;b&#10;c"},
        {L"\u007f\u0096", L"&#127;&#150;"},
        {L"\u20ac \u2014 \U0001F600", L"&#8364; &#8212; &#128512;"},
    };
    ExpectEach(Cor_Encode_Entities, cases);
}

TEST(HtmlEntities, DecodeReplacesReferencesOneLevelDeep)
{
    // Decoded text is not decoded again, so "&amp;lt;" gives "&lt;" and not "<". The number cases
    // test the range: 1114111 is U+10FFFF, the last code point, and one more is left as written,
    // as are surrogates. "&#x10000000041;" would turn into "A" if its value were cut to 32 bits.
    const Case cases[] = {
        {L"&amp;lt;", L"&lt;"},
        {L"&#65;&#x42;", L"AB"},
        {L"&#8364;", L"\u20ac"},
        {L"&#x1F600;", L"\U0001F600"},
        {L"&eacute;t&eacute;", L"\u00e9t\u00e9"},
        {L"&#X42;", L"&#X42;"},          // only a lower-case x means hexadecimal
        {L"&#x;", L"&#x;"},
        {L"&#0;", L"&#0;"},
        {L"&#65 and", L"&#65 and"},
        {L"&AMP;", L"&AMP;"},
        {L"&euro;", L"&euro;"},          // not in the Latin-1 set
        {L"a & b &lt;", L"a & b &lt;"},  // the candidate runs to the first ";"
        {L"x &lt", L"x &lt"},
        // Numbers that are no character stay as written.
        {L"&#1114112;", L"&#1114112;"},
        {L"&#x110000;", L"&#x110000;"},
        {L"&#xD800;&#55296;", L"&#xD800;&#55296;"},
        {L"&#99999999999999999999999;", L"&#99999999999999999999999;"},
        {L"&#x10000000041;", L"&#x10000000041;"},
        {L"&#1114111;", L"\U0010FFFF"},
    };
    ExpectEach(Cor_Decode_Entities, cases);
}

TEST(HtmlEntities, LatinOneRoundTripsAndNamesAgreeWithPython)
{
    wxString all;
    // Starts at 1 because "&#0;" is left undecoded, so a NUL could not come back.
    for (int c = 1; c < 256; ++c)
        all += wxUniChar(c);
    // Three characters beyond Latin-1, which have to travel as numbers.
    all += L"\u20ac\u0100\U0001F600";
    EXPECT_EQ(Cor_Decode_Entities(Cor_Encode_Entities(all)), all);

    // Python's table of HTML 4 entities is an independent source for the names.
    std::string python;
    const int status = octest::Run(
        {"python3", "-c",
         "import html.entities as h\n"
         "for c in range(160, 256): print(c, h.codepoint2name[c])\n"
         "for c in (34, 38, 60, 62): print(c, h.codepoint2name[c])\n"},
        &python);
    // The round trip above has been checked by now; only the comparison of names is skipped.
    if (status != 0)
        GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(python);
    int code = 0, rows = 0;
    std::string name;
    while (lines >> code >> name)
    {
        const wxString entity = "&" + name + ";";
        EXPECT_EQ(Cor_Encode_Entities(wxString(wxUniChar(code))), entity) << code;
        EXPECT_EQ(Cor_Decode_Entities(entity), wxString(wxUniChar(code))) << name;
        ++rows;
    }
    // 96 codes from 160 to 255 and the four markup characters. Without the count, a loop that
    // ended early on output it could not parse would pass.
    EXPECT_EQ(rows, 100);
}

TEST(HtmlUrl, DecodeReplacesPercentEscapesOnce)
{
    // Each escape gives the character of its value, with no UTF-8 decoding: "%C3%A9" becomes two
    // characters, not one. One hex digit is enough, so "%4g" is U+0004 and then "g", but a value
    // of zero leaves the escape as written. A plus sign is not turned into a space.
    const Case cases[] = {
        {L"a%20b", L"a b"},
        {L"%41%42", L"AB"},
        {L"%2541", L"%41"},
        {L"%e9", L"\u00e9"},
        {L"%C3%A9", L"\u00c3\u00a9"},
        {L"%4g", L"\u0004g"},
        {L"%zz", L"%zz"},
        {L"50%", L"50%"},
        {L"%00", L"%00"},
        {L"%0", L"%0"},
        {L"a+b", L"a+b"},
    };
    ExpectEach(Cor_Decode_URL, cases);
}

// GoogleTest builds a new fixture object for each test, so every test asks for a folder of its
// own. Within a test, a loop may write the same name again and replace the page before.
class ReadHtml : public testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_folder + "/" + name;
        octest::WriteFile(path, bytes);
        return path;
    }

    const std::string m_folder = octest::MakeTempDir("html");
};

TEST_F(ReadHtml, HonoursTheDeclaredCharacterSet)
{
    // The bytes are the UTF-8 forms of é and the euro sign. Finding them directly before "</body>"
    // shows that each sequence became one character with nothing left over.
    const std::string path = Write(
        "utf8.html",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "</head><body>Caf\xc3\xa9 \xe2\x82\xac</body></html>");
    wxString text, charset;
    ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, nullptr));
    EXPECT_EQ(charset.Lower(), "utf-8");
    EXPECT_NE(text.Find(L"Caf\u00e9 \u20ac</body>"), wxNOT_FOUND) << text;
}

// The HTML5 form names the character set directly; a declaration inside the body or in text is
// no declaration.
TEST_F(ReadHtml, TheMetaCharsetFormDeclaresToo)
{
    // Each head goes into the same page. The body case closes the head itself, so its meta element
    // lies outside it. The precedence case puts the http-equiv form second, to show that its kind
    // decides and not its place.
    const struct
    {
        const char* name;
        std::string head;
        const char* charset;
    } cases[] = {
        {"quoted", "<meta charset=\"utf-8\">", "utf-8"},
        {"unquoted, upper case", "<META CHARSET=UTF-8>", "UTF-8"},
        {"single quotes, blanks, self-closing", "<meta charset=' utf-8 ' />", "utf-8"},
        {"the first of two", "<meta charset=\"utf-8\"><meta charset=\"iso-8859-1\">", "utf-8"},
        {"after other meta elements", "<meta name=\"author\" content=\"x\"><meta charset=\"utf-8\">", "utf-8"},
        {"http-equiv takes precedence",
         "<meta charset=\"iso-8859-1\"><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
         "utf-8"},
        {"in the body", "</head><body><meta charset=\"utf-8\">", ""},
        {"in a comment", "<!-- <meta charset=\"utf-8\"> -->", ""},
        {"empty", "<meta charset=\"\">", ""},
    };
    for (const auto& c : cases)
    {
        const std::string path =
            Write("html5.html", "<!DOCTYPE html><html><head>" + c.head + "</head><body>Caf\xc3\xa9</body></html>");
        // A value set beforehand shows that a page without a declaration has its character set
        // written as empty, not left alone.
        wxString text, charset = "untouched";
        ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, nullptr)) << c.name;
        EXPECT_EQ(charset, wxString(c.charset)) << c.name;
        // Without a declaration or default, bytes are read as ISO-8859-1, so the two bytes of the
        // UTF-8 é show as two characters.
        const wchar_t* cafe = *c.charset ? L"Caf\u00e9</body>" : L"Caf\u00c3\u00a9</body>";
        EXPECT_NE(text.Find(cafe), wxNOT_FOUND) << c.name << ": " << text;
    }
}

TEST_F(ReadHtml, DefaultCharsetDecodesButIsNotReported)
{
    // The page declares nothing, so the caller's default decides how it is read. The reported set
    // stays empty, which lets a caller tell a declared set from an assumed one.
    const std::string path = Write("plain.html", "<p>Caf\xc3\xa9</p>");
    wxString text = "untouched", charset = "untouched";
    ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, L"utf-8"));
    EXPECT_EQ(text, wxString(L"<p>Caf\u00e9</p>"));
    EXPECT_EQ(charset, "");

    ASSERT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_EQ(text, wxString(L"<p>Caf\u00c3\u00a9</p>"));  // ISO-8859-1 without a default
    // With no place for any result, the call still tells whether the page can be read.
    EXPECT_TRUE(Cor_ReadHtml(path, nullptr, nullptr, nullptr));
}

TEST_F(ReadHtml, ALatinOnePageDeclaringItself)
{
    const std::string path = Write(
        "latin1.html",
        "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\"></head>"
        "<p>\xe9t\xe9</p>");
    wxString text, charset;
    // The default given here disagrees with the page on purpose: the declaration has to win, as a
    // lone 0xE9 byte is no valid UTF-8.
    ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, L"utf-8"));
    EXPECT_EQ(charset.Upper(), "ISO-8859-1");
    EXPECT_NE(text.Find(L"<p>\u00e9t\u00e9</p>"), wxNOT_FOUND);
}

TEST_F(ReadHtml, BytesInvalidInTheCharsetStillGiveThePage)
{
    // The page claims UTF-8 but holds Latin-1 bytes. A strict conversion would fail and give no
    // text; here each bad byte becomes the character of its value, so 0xE9 still reads as é.
    const std::string path = Write(
        "mislabelled.html",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><p>\xe9t\xe9</p>");
    wxString text;
    ASSERT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_NE(text.Find(L"<p>\u00e9t\u00e9</p>"), wxNOT_FOUND) << text;
}

// Every kind of set the reader knows, with bytes that are no text of it: each such byte reads as
// the character of its value (a unit of UTF-16 as the replacement character), and the text
// around it as the set has it.
TEST_F(ReadHtml, EachKindOfSetIsReadAroundBytesItLacks)
{
    const auto meta = [](const std::string& set) { return "<meta charset=\"" + set + "\"><p>"; };
    // Cases with NUL bytes give their length explicitly, since a plain literal would end at the
    // first one. In the first case 0x93 reads as U+0093, not as the Windows-1252 quote, and the
    // cut-off sequence 0xE2 0x82 at the end gives two characters.
    const struct
    {
        const char* what;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"UTF-8 with a Windows-1252 quote", meta("utf-8") + "Caf\xc3\xa9 \x93x\x94 \xe2\x82", L"Caf\u00e9 \u0093x\u0094 \u00e2\u0082"},
        {"UTF-8 by its mark", "\xef\xbb\xbf<p>\xe2\x82\xac", L"\u20ac"},
        {"Windows-1252 with a byte it lacks", meta("windows-1252") + "\x93\x80\x94\x81", L"\u201c\u20ac\u201d\u0081"},
        {"KOI8-R", meta("koi8-r") + "\xed\xcf\xd3\xcb\xd7\xc1", L"\u041c\u043e\u0441\u043a\u0432\u0430"},
        {"Shift_JIS with a lone lead byte", meta("shift_jis") + "\x93\xfa\x96\x7b\x81", L"\u65e5\u672c\u0081"},
        {"ISO-2022-JP and its shifts", meta("iso-2022-jp") + "\x1b$BF|K\\\x1b(B!", L"\u65e5\u672c!"},
        {"UTF-16 by its mark, with a lone surrogate",
         std::string("\xff\xfe<\0p\0>\0\xac\x20\x00\xd8x\0", 14), L"\u20ac\ufffdx"},
        {"UTF-16 big-endian by its mark", std::string("\xfe\xff\0<\0p\0>\x20\xac", 10), L"\u20ac"},
        {"a set no converter knows", meta("x-no-such-set") + "\xe9", L"\u00e9"},
        {"NUL bytes", std::string("<p>a\0b\0", 8), std::wstring(L"a\0b\0", 5)},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write("page.html", c.bytes);
        wxString text;
        ASSERT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr)) << c.what;
        // What comes before the paragraph differs from case to case, so the comparison starts
        // right after "<p>".
        const size_t p = text.find("<p>");
        ASSERT_NE(p, wxString::npos) << c.what;
        // Compared as std::wstring, which carries its length, so NUL characters within the text
        // count too.
        EXPECT_EQ(text.substr(p + 3).ToStdWstring(), c.text) << c.what;
    }
}

TEST_F(ReadHtml, EmptyMissingAndUnreadableFiles)
{
    wxString text = "untouched", charset = "untouched";
    // An empty file is a page with no text: the call succeeds and empties both strings, unlike the
    // failures below.
    ASSERT_TRUE(Cor_ReadHtml(Write("empty.html", ""), &text, &charset, nullptr));
    EXPECT_EQ(text, "");
    EXPECT_EQ(charset, "");

    // Set again because the successful read has emptied them; otherwise the last two checks would
    // prove nothing.
    text = charset = "untouched";
    EXPECT_FALSE(Cor_ReadHtml(m_folder + "/missing.html", &text, &charset, L"utf-8"));
    EXPECT_FALSE(Cor_ReadHtml(m_folder, &text, &charset, nullptr));  // a folder is no page
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(charset, "untouched");
}

// A page of many tags, each of a name of its own: the check of its tags tells how far it came and
// stops when the user asks, as the rest of the reading does.
TEST_F(ReadHtml, ALongPageTheUserStopsIsNotRead)
{
    std::string page;
    // Adds numbered tags, "<n0>x<n1>x" and so on, until the page holds 4 MB, enough work for a
    // stop to come in the middle of it.
    for (int i = 0; page.size() < (4 << 20); ++i)
        page += "<n" + std::to_string(i) + ">x";
    const std::string path = Write("long.html", page);
    wxString text = "untouched";
    {
        octest::CancellingUser user(0);
        app->ShowProgress(0, L"Reading long.html", ProgressCancel, "reading the web page", wxString());
        EXPECT_FALSE(Cor_ReadHtml(path, &text, nullptr, nullptr));
        app->HideProgress();
        EXPECT_TRUE(user.Pressed());
        // The call has to end soon after the press: a reading that ran on to the end before
        // returning false would report more updates than this.
        EXPECT_LE(user.UpdatesSincePressed(), 4);
    }
    EXPECT_EQ(text, "untouched");
}

TEST_F(ReadHtml, PagesBeyondTheLimitAreRefused)
{
    const std::string path = m_folder + "/huge.html";
    octest::WriteFile(path, "<p>");
    // A sparse file: its size is what counts, not what is on disk.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(Cor_ReadHtmlLimit) + 1), 0);
    wxString text = "untouched";
    // Starts as the opposite of what is expected, so the refusal has to write its reason. The
    // second reading then begins with Cor_HtmlTooLarge and has to set it back.
    Cor_HtmlRefusal why = Cor_HtmlTaken;
    EXPECT_FALSE(Cor_ReadHtml(path, &text, nullptr, nullptr, &why));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(why, Cor_HtmlTooLarge);

    // The whole page, its NUL bytes too: a page is never taken shorter than it is.
    ASSERT_EQ(truncate(path.c_str(), 1024), 0);
    EXPECT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr, &why));
    EXPECT_EQ(why, Cor_HtmlTaken);
    // The three characters of "<p>" and 1021 NUL characters make up the 1024 bytes; a reader that
    // took the first NUL as the end would return only the tag.
    EXPECT_EQ(text, wxString(L"<p>") + wxString(1021, L'\0'));
}
