// The text services of the page writers: key tables, comment and link escapes, pages written in
// their own character set beside the previous page, and pages too deeply nested to parse.
#include "image/save_support.h"
#include "services/Cor_Html.h"
#include "web_fixture.h"
#include "webexport/WebText.h"
#include "webexport/ocFindHtml.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using webtest::W;

TEST(WebText, SubstituteFillsKeysInOrderWithoutRescanningValues)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Keys are found in any case; a value holding its own key is put in once; a later key in an
    // earlier value is filled, an earlier key in a later value is not.
    const Case cases[] = {
        {"<h1>=Title=</h1> =TITLE=", "<h1>Sun</h1> Sun"},
        {"=image=", "<img alt=\"Sun\">"},
        {"=description=", "see =image= and =description="},
        {"no keys at all", "no keys at all"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Substitution table[] = {
            {L"=image=", "<img alt=\"=title=\">", wxString()},
            {L"=title=", "Sun", wxString()},
            {L"=description=", "see =image= and =description=", wxString()},
            {nullptr, wxString(), wxString()},
        };
        wxString text = c.text;
        Substitute(&text, table);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(WebText, AttributeKeysAndContexts)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // width=" runs to its closing quote and only counts inside the tag holding the context.
    const Case cases[] = {
        {"<img src=\"a.jpg\" width=\"1\"><img src=\"b.jpg\" width=\"1\">",
         "<img src=\"a.jpg\" width=\"80\"><img src=\"b.jpg\" width=\"1\">"},
        {"<IMG WIDTH=\"7\" SRC=\"a.jpg\">", "<IMG width=\"80\" SRC=\"a.jpg\">"},
        {"width=\"3\" src=\"a.jpg\">", "width=\"3\" src=\"a.jpg\">"},
        {"<img src=\"a.jpg\" width=\"1", "<img src=\"a.jpg\" width=\"1"},
        {"<img src='a.jpg' width='1'>", "<img src='a.jpg' width='1'>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Substitution table[] = {{L"width=\"", "width=\"80\"", "src=\"a.jpg\""}, {nullptr, wxString(), wxString()}};
        wxString text = c.text;
        Substitute(&text, table);
        EXPECT_EQ(text, c.expected);
    }
    Substitution empty[] = {{nullptr, wxString(), wxString()}};
    wxString text = "=title=";
    Substitute(&text, empty);
    EXPECT_EQ(text, "=title=");
}

TEST(WebText, EscapesForCommentsAttributesAndLinks)
{
    EXPECT_EQ(EncodeForComment("a-b<c>--100%"), "a%2db%3cc%3e%2d%2d100%");
    EXPECT_EQ(Cor_Decode_URL(EncodeForComment("<a href=\"x-y\">-->")), "<a href=\"x-y\">-->");
    EXPECT_EQ(HtmlEscape("Sun & Sea <\"it's\">\n"), "Sun &#38; Sea &#60;&#34;it's&#34;&#62;&#10;");

    const wxString file = "-$_.+!*()&,/";
    EXPECT_EQ(UrlEscape("my page 100%~.html", file), "my%20page%20100%25%7e.html");
    EXPECT_EQ(UrlEscape("a&b/c\"<x>", file), "a&b/c%22%3cx%3e");
    // Letters beyond ASCII are escaped byte by byte in UTF-8, as browsers read links.
    EXPECT_EQ(UrlEscape(W("Z\xc3\xbcrich \xe2\x82\xac.jpg"), file), "Z%c3%bcrich%20%e2%82%ac.jpg");
    EXPECT_EQ(UrlUnescape("Z%c3%bcrich%20%e2%82%ac.jpg"), W("Z\xc3\xbcrich \xe2\x82\xac.jpg"));
    // Escapes that form no UTF-8 are single characters, as written.
    EXPECT_EQ(UrlUnescape("Z%fcrich%2"), W("Z\xc3\xbcrich\x02"));
    EXPECT_EQ(LineFeedsOnly("a\r\nb\rc\n"), "a\nb\rc\n");
}

TEST(WebText, PagesAreWrittenInTheSetTheyDeclare)
{
    const std::string folder = octest::MakeTempDir("pages");
    const wxString text = W("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%s\">"
                            "</head><body>Z\xc3\xbcrich \xe2\x82\xac</body></html>");
    struct Case
    {
        const char* charset;
        std::string body;
    };
    // Characters the set lacks become references; ISO-8859-1 when the page names no set, or one
    // no converter knows.
    const Case cases[] = {
        {"utf-8", "Z\xc3\xbcrich \xe2\x82\xac"},
        {"iso-8859-1", "Z\xfcrich &#8364;"},
        {"windows-1252", "Z\xfcrich \x80"},
        {"no-such-set", "Z\xfcrich &#8364;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.charset);
        const std::string path = folder + "/" + c.charset + ".html";
        ASSERT_TRUE(WriteWebPage(W(path), wxString::Format(text, c.charset), false));
        const std::string bytes = octest::ReadFile(path);
        EXPECT_NE(bytes.find("<body>" + c.body + "</body>"), std::string::npos) << bytes;
    }
    const std::string plain = folder + "/plain.html";
    ASSERT_TRUE(WriteWebPage(W(plain), W("<p>caf\xc3\xa9 \xe2\x82\xac</p>"), false));
    EXPECT_EQ(octest::ReadFile(plain), "<p>caf\xe9 &#8364;</p>");
    // The reader gives back what was written.
    wxString read;
    ASSERT_TRUE(Cor_ReadHtml(W(folder + "/utf-8.html"), &read, nullptr, nullptr));
    EXPECT_TRUE(read.Contains(W("Z\xc3\xbcrich \xe2\x82\xac")));
}

TEST(WebText, AFailedWriteLeavesThePageAndItsBackup)
{
    const std::string folder = octest::MakeTempDir("backup");
    const std::string page = folder + "/index.html";
    octest::WriteFile(page, "first");
    ASSERT_TRUE(WriteWebPage(W(page), "second", true));
    EXPECT_EQ(octest::ReadFile(page), "second");
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), "first");

    const std::string big(100000, 'x');
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(WriteWebPage(W(page), W(big), true));
    }
    EXPECT_EQ(octest::ReadFile(page), "second");
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), "first");
    // Nothing of the attempt is left beside the page.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    ASSERT_TRUE(WriteWebPage(W(page), "third", true));
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), "second");
}

// A page the user keeps elsewhere behind a link: the backup holds the page as it was, not a second
// link to the new page.
TEST(WebText, TheBackupOfALinkedPageIsThePageAsItWas)
{
    const std::string folder = octest::MakeTempDir("backup-link");
    const std::string real = octest::MakeTempDir("backup-real") + "/page.html";
    const std::string page = folder + "/index.html";
    octest::WriteFile(real, "first");
    fs::create_symlink(real, page);
    ASSERT_TRUE(WriteWebPage(W(page), "second", true));
    EXPECT_TRUE(fs::is_symlink(page));
    EXPECT_EQ(octest::ReadFile(real), "second");
    EXPECT_FALSE(fs::is_symlink(page + ".BAK"));
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), "first");
}

TEST(WebText, PagesTooDeeplyNestedForTheParserAreRefused)
{
    const auto nested = [](int depth, const std::string& inner) {
        std::string page;
        for (int i = 0; i < depth; ++i)
            page += "<div>";
        page += inner;
        for (int i = 0; i < depth; ++i)
            page += "</div>";
        return page;
    };
    EXPECT_TRUE(Cor_HtmlParsable(W(nested(500, "<img id=pano>"))));
    EXPECT_FALSE(Cor_HtmlParsable(W(nested(50000, "<img id=pano>"))));
    // Unclosed elements, and tags in comments and scripts, nest nothing.
    std::string flat;
    for (int i = 0; i < 50000; ++i)
        flat += "<p>x<br><li>";
    EXPECT_TRUE(Cor_HtmlParsable(W(flat)));
    std::string hidden = "<!--";
    for (int i = 0; i < 50000; ++i)
        hidden += "<div>";
    hidden += "--><script>\"";
    for (int i = 0; i < 50000; ++i)
        hidden += "<b>";
    hidden += "\"</script>";
    for (int i = 0; i < 50000; ++i)
        hidden += "</div></b>";
    EXPECT_TRUE(Cor_HtmlParsable(W(hidden)));
    // A start tag hidden in a quoted value still counts, as the parser takes it.
    std::string quoted;
    for (int i = 0; i < 50000; ++i)
        quoted += "<div>";
    quoted += "<x a=\"";
    for (int i = 0; i < 50000; ++i)
        quoted += "</div>";
    quoted += "\">";
    EXPECT_FALSE(Cor_HtmlParsable(W(quoted)));

    // Reading such a page fails instead of crashing, and the scanner finds nothing in it.
    const std::string path = octest::MakeTempDir("deep") + "/deep.html";
    octest::WriteFile(path, nested(50000, "<img id=pano>"));
    wxString text = "unchanged";
    EXPECT_FALSE(Cor_ReadHtml(W(path), &text, nullptr, nullptr));
    EXPECT_EQ(text, "unchanged");
    ocFindHtml finder;
    finder.FindImage(W(nested(50000, "<img id=pano>")), "pano");
    EXPECT_TRUE(finder.m_ImagePositions.IsEmpty());
    finder.FindImage(W(nested(50, "<img id=pano>")), "pano");
    EXPECT_EQ(finder.m_ImagePositions.GetCount(), 1u);
}
