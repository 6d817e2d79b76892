#include "support/octest.h"

#include "services/Cor_Html.h"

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

template <size_t N>
void ExpectEach(wxString (*convert)(wxString), const Case (&cases)[N])
{
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.input), wxString(c.output)) << wxString(c.input);
}
}  // namespace

TEST(HtmlEntities, EncodeWritesCharacterData)
{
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
    for (int c = 1; c < 256; ++c)
        all += wxUniChar(c);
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
    EXPECT_EQ(rows, 100);
}

TEST(HtmlUrl, DecodeReplacesPercentEscapesOnce)
{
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
        wxString text, charset = "untouched";
        ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, nullptr)) << c.name;
        EXPECT_EQ(charset, wxString(c.charset)) << c.name;
        const wchar_t* cafe = *c.charset ? L"Caf\u00e9</body>" : L"Caf\u00c3\u00a9</body>";
        EXPECT_NE(text.Find(cafe), wxNOT_FOUND) << c.name << ": " << text;
    }
}

TEST_F(ReadHtml, DefaultCharsetDecodesButIsNotReported)
{
    const std::string path = Write("plain.html", "<p>Caf\xc3\xa9</p>");
    wxString text = "untouched", charset = "untouched";
    ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, L"utf-8"));
    EXPECT_EQ(text, wxString(L"<p>Caf\u00e9</p>"));
    EXPECT_EQ(charset, "");

    ASSERT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_EQ(text, wxString(L"<p>Caf\u00c3\u00a9</p>"));  // ISO-8859-1 without a default
    EXPECT_TRUE(Cor_ReadHtml(path, nullptr, nullptr, nullptr));
}

TEST_F(ReadHtml, ALatinOnePageDeclaringItself)
{
    const std::string path = Write(
        "latin1.html",
        "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\"></head>"
        "<p>\xe9t\xe9</p>");
    wxString text, charset;
    ASSERT_TRUE(Cor_ReadHtml(path, &text, &charset, L"utf-8"));
    EXPECT_EQ(charset.Upper(), "ISO-8859-1");
    EXPECT_NE(text.Find(L"<p>\u00e9t\u00e9</p>"), wxNOT_FOUND);
}

TEST_F(ReadHtml, BytesInvalidInTheCharsetStillGiveThePage)
{
    const std::string path = Write(
        "mislabelled.html",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><p>\xe9t\xe9</p>");
    wxString text;
    ASSERT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_NE(text.Find(L"<p>\u00e9t\u00e9</p>"), wxNOT_FOUND) << text;
}

TEST_F(ReadHtml, EmptyMissingAndUnreadableFiles)
{
    wxString text = "untouched", charset = "untouched";
    ASSERT_TRUE(Cor_ReadHtml(Write("empty.html", ""), &text, &charset, nullptr));
    EXPECT_EQ(text, "");
    EXPECT_EQ(charset, "");

    text = charset = "untouched";
    EXPECT_FALSE(Cor_ReadHtml(m_folder + "/missing.html", &text, &charset, L"utf-8"));
    EXPECT_FALSE(Cor_ReadHtml(m_folder, &text, &charset, nullptr));  // a folder is no page
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(charset, "untouched");
}

TEST_F(ReadHtml, PagesBeyondTheLimitAreRefused)
{
    const std::string path = m_folder + "/huge.html";
    octest::WriteFile(path, "<p>");
    // A sparse file: its size is what counts, not what is on disk.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(Cor_ReadHtmlLimit) + 1), 0);
    wxString text = "untouched";
    EXPECT_FALSE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_EQ(text, "untouched");

    ASSERT_EQ(truncate(path.c_str(), 1024), 0);
    EXPECT_TRUE(Cor_ReadHtml(path, &text, nullptr, nullptr));
    EXPECT_EQ(text, "<p>");  // read up to the first NUL byte
}
