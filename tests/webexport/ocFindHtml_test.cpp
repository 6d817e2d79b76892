/*
 * Runs ocFindHtml over pages held in strings and compares the ranges it reports with the text
 * expected there. FindImage fills the image positions, while FindThumb fills the thumbnail, link
 * and block positions. The positions are offsets into the page that was passed in, so each check
 * cuts its text from that same string. One finder can serve several searches, each replacing the
 * results of the last. The final test takes its expected identifiers from Python's parser, so the
 * two must agree on what a character reference means.
 */
#include "webexport/ocFindHtml.h"

#include "web_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// The end offset is one past the last character, so the length is simply end minus start, and
// comparing the cut text checks both ends at once.
wxString Range(const wxString& text, const FindHtmlPosition& p)
{
    return text.Mid(p.m_Start, p.m_End - p.m_Start);
}
}  // namespace

TEST(FindHtml, ImageCodeOfAnEarlierExport)
{
    // Both tags hold a ">" inside a quoted value, which must not end them. The map is named "Pano"
    // and the image has an unquoted ID, yet both match "pano".
    const wxString page =
        "<html><body><p>x</p><map name=\"Pano\"><area href=\"a.html\" alt='1>2'></map>\n"
        "<img src=\"pano.jpg\" ID=pano usemap=\"#Pano\" alt=\"a<b>c\"><p>=IMAGE=</p></body></html>";
    ocFindHtml finder;
    finder.FindImage(page, "pano");
    // The =IMAGE= placeholder would be a third match, but it does not count once real image code
    // is found.
    ASSERT_EQ(finder.m_ImagePositions.GetCount(), 2u);
    EXPECT_EQ(Range(page, finder.m_ImagePositions[0]),
              "<map name=\"Pano\"><area href=\"a.html\" alt='1>2'></map>");
    EXPECT_EQ(Range(page, finder.m_ImagePositions[1]), "<img src=\"pano.jpg\" ID=pano usemap=\"#Pano\" alt=\"a<b>c\">");
    EXPECT_TRUE(finder.m_ImagePositions[0].m_IsCode && finder.m_ImagePositions[1].m_IsCode);
    EXPECT_TRUE(finder.m_ThumbPositions.IsEmpty() && finder.m_DivPositions.IsEmpty());
}

TEST(FindHtml, PlaceholderOnlyWithoutImageCode)
{
    const wxString page = "<p>before</p><P>=Image=</P> and =image= again";
    ocFindHtml finder;
    finder.FindImage(page, "pano");
    ASSERT_EQ(finder.m_ImagePositions.GetCount(), 1u);
    // Find is case-sensitive, so it gives the offset of the first placeholder; the later =image=
    // is not reported.
    EXPECT_EQ(finder.m_ImagePositions[0].m_Start, page.Find("=Image="));
    EXPECT_EQ(Range(page, finder.m_ImagePositions[0]), "=Image=");
    EXPECT_TRUE(finder.m_ImagePositions[0].m_IsCode);

    // The same finder still holds a match from the search above, so this also shows that a search
    // of an empty page clears it.
    finder.FindImage("", "pano");
    EXPECT_TRUE(finder.m_ImagePositions.IsEmpty());
}

TEST(FindHtml, OutermostMatchesOnly)
{
    // The table matches by its title and swallows the map and image inside it. The object matches
    // by its name although its id is something else.
    const wxString page = "<table title=pano><tr><td><map name=pano></map><img id=pano></td></tr></table>"
                          "<object id=other name=PANO></object>";
    ocFindHtml finder;
    finder.FindImage(page, "pano");
    ASSERT_EQ(finder.m_ImagePositions.GetCount(), 2u);
    EXPECT_TRUE(Range(page, finder.m_ImagePositions[0]).StartsWith("<table title=pano>"));
    EXPECT_TRUE(Range(page, finder.m_ImagePositions[0]).EndsWith("</table>"));
    // A table found by its title is not marked as code, unlike the map, image and placeholder in
    // the tests above.
    EXPECT_FALSE(finder.m_ImagePositions[0].m_IsCode);
    EXPECT_EQ(Range(page, finder.m_ImagePositions[1]), "<object id=other name=PANO></object>");
}

TEST(FindHtml, ThumbnailsLinksAndTheThumbnailBlock)
{
    // Case is ignored, so "Pano.html" matches, but values are compared as written: "./pano.html"
    // and "x/pano_thumb.jpg" name other targets here because paths are not resolved.
    const wxString page = "<div id=Thumbnails><a href=\"Pano.html\"><img src=\"pano_thumb.jpg\" id=pano></a>"
                          "<a href=\"./pano.html\"><img src=\"x/pano_thumb.jpg\"></a>"
                          "<div id=thumbnails>inner</div></div><div id=thumbnails></div>";
    ocFindHtml finder;
    finder.FindThumb(page, "pano_thumb.jpg", "pano.html", "thumbnails");
    ASSERT_EQ(finder.m_ThumbPositions.GetCount(), 1u);
    EXPECT_EQ(Range(page, finder.m_ThumbPositions[0]), "<img src=\"pano_thumb.jpg\" id=pano>");
    ASSERT_EQ(finder.m_LinkPositions.GetCount(), 1u);
    EXPECT_TRUE(Range(page, finder.m_LinkPositions[0]).StartsWith("<a href=\"Pano.html\">"));
    EXPECT_TRUE(Range(page, finder.m_LinkPositions[0]).EndsWith("</a>"));
    EXPECT_TRUE(finder.m_ImagePositions.IsEmpty());
    // The nested DIV is inside a match; the empty one after it is a second block.
    ASSERT_EQ(finder.m_DivPositions.GetCount(), 2u);
    // For a block the range is what stands between its tags, not the tags themselves, so it starts
    // at the first link and ends with the nested DIV.
    EXPECT_TRUE(Range(page, finder.m_DivPositions[0]).StartsWith("<a href=\"Pano.html\">"));
    EXPECT_TRUE(Range(page, finder.m_DivPositions[0]).EndsWith("<div id=thumbnails>inner</div>"));
    EXPECT_FALSE(finder.m_DivPositions[0].m_IsCode);
    EXPECT_EQ(finder.m_DivPositions[1].m_Start, finder.m_DivPositions[1].m_End);
    // An empty block gives an empty range just behind its start tag, which is 19 characters long.
    EXPECT_EQ(finder.m_DivPositions[1].m_Start, page.Find("<div id=thumbnails></div>") + 19);

    // Empty targets never match, even empty attributes.
    finder.FindThumb("<img src=\"\"><a href=\"\"></a><div id=\"\"></div>", "", "", "");
    EXPECT_TRUE(finder.m_ThumbPositions.IsEmpty() && finder.m_LinkPositions.IsEmpty() &&
                finder.m_DivPositions.IsEmpty());
}

TEST(FindHtml, TagsFullOfAngleBracketsAreFoundWhole)
{
    // Every "<" inside the quoted value could start a tag; the scan still answers in one pass.
    wxString page = "<p>x</p><img alt=\"";
    for (int i = 0; i < 200000; ++i)
        page += "<";
    page += "\" ID=pano src=pano.jpg><p>after</p>";
    ocFindHtml finder;
    finder.FindImage(page, "pano");
    ASSERT_EQ(finder.m_ImagePositions.GetCount(), 1u);
    // The leading "<p>x</p>" takes offsets 0 to 7, so the image starts at 8 and runs to the
    // paragraph after it, with all 200000 brackets inside.
    EXPECT_EQ(finder.m_ImagePositions[0].m_Start, 8);
    EXPECT_EQ(finder.m_ImagePositions[0].m_End, page.Find("<p>after"));
}

// Whatever a page does wrong, the scan ends with the image code where a browser would see it.
TEST(FindHtml, HostilePagesGiveWhatABrowserWouldShow)
{
    const wxString image = "<img src=pano.jpg id=pano>";
    const auto times = [](const wxString& piece, int n) {
        wxString text;
        for (int i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    // The rows with raw text elements expect nothing, since tags in them are only text. A comment
    // ends at "-->", "--!>" or at once in "<!-->", but not at "-- >". The map row stops at its
    // start tag because the closing DIV ends the map first. The string with NULs needs its
    // explicit length of 9, or it would end at its first character.
    const struct
    {
        const char* what;
        wxString page;
        wxString found;  // empty: nothing found
    } cases[] = {
        {"a comment left open before it", "<!-- <p>" + image, ""},
        {"a closed comment before it", "<!-- <p> -->" + image, image},
        {"a quote left open before it", "<p title=\"" + image, ""},
        {"a huge value before it", "<p title=\"" + times("a", 1 << 20) + "\">" + image, image},
        {"NULs and stray brackets", wxString(L"\0\xff<\0<<>>\0", 9) + image, image},
        {"stray end tags", times("</i>", 100000) + image, image},
        {"unclosed elements", times("<div><p>", 10000) + image, image},
        {"unclosed comments after it", image + times("<!--", 100000), image},
        {"written by a script", "<script>document.write('" + image + "')</script>", ""},
        {"a script left open after it", image + "<script>", image},
        {"a map ending beyond its block", "<div><map name=pano><area></div></map>", "<map name=pano>"},
        {"a comment closed by -- >", "<!-- <p> -- >" + image, ""},
        {"a comment closed by --!>", "<!-- <p> --!>" + image, image},
        {"an empty comment", "<!-->" + image, image},
        {"in the title", "<title>" + image + "</title>", ""},
        {"after the title", "<TITLE>it's <b><img id=pano></b></Title>" + image, image},
        {"in a text area", "<textarea>" + image + "</textarea>", ""},
        {"in an example", "<xmp>" + image + "</xmp>", ""},
        {"in a frame", "<iframe srcdoc=x>" + image + "</iframe>", ""},
        {"in what shows without plug-ins", "<noembed>" + image + "</noembed>", ""},
        {"in what shows without frames", "<noframes>" + image + "</noframes>", ""},
        {"in what shows without scripts", "<noscript>" + image + "</noscript>", ""},
        {"after plain text", "<plaintext></plaintext>" + image, ""},
    };
    for (const auto& c : cases)
    {
        ocFindHtml finder;
        // The call succeeds on rows without a match too, so only the positions tell whether
        // something was found.
        EXPECT_TRUE(finder.FindImage(c.page, "pano")) << c.what;
        if (c.found.empty())
        {
            EXPECT_TRUE(finder.m_ImagePositions.IsEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(finder.m_ImagePositions.GetCount(), 1u) << c.what;
        EXPECT_EQ(Range(c.page, finder.m_ImagePositions[0]), c.found) << c.what;
        // Equal text could come from a wrong place, so the offset is checked as well.
        EXPECT_EQ(finder.m_ImagePositions[0].m_Start, c.page.Find(c.found)) << c.what;
    }
}

// An identifier written with any of the HTML standard's named references, or a numeric one, is the
// identifier Python's own parser reads there; the page's text stays as written.
TEST(FindHtml, ImageCodeIsFoundByItsIdentifierWrittenWithAnyReference)
{
    std::string names, err;
    // Python's table lists names with their ";" and the legacy ones also without it, so "amp;"
    // becomes "i&amp;d" and "amp" becomes "i&amp d".
    ASSERT_EQ(octest::Run({webtest::Python(), "-c",
                           "import html.entities\nfor name in html.entities.html5: print(name)"},
                          &names, &err),
              0)
        << err;
    std::vector<std::string> identifiers;
    std::istringstream lines(names);
    for (std::string name; std::getline(lines, name);)
        // A legacy name without its ";" stands before a space, where browsers take it too.
        identifiers.push_back("i&" + name + (name.back() == ';' ? "d" : " d"));
    // The "d" added behind each number matters where the ";" is missing: "&#65d" is an A followed
    // by d, but "&#x20acd" takes the d as one more hex digit. The others cover zero, a surrogate,
    // and numbers beyond 16 bits and beyond Unicode.
    for (const char* numeric : {"&#8364;", "&#x20ac", "&#X20AC;", "&#128;", "&#x9F;", "&#65", "&#0;", "&#xD800;",
                                "&#x110000;", "&#x1F600;"})
        identifiers.push_back(std::string("i") + numeric + "d");
    // A short or empty list would let the loops below pass without testing much.
    ASSERT_GT(identifiers.size(), 2200u);

    // All identifiers go into one page, so Python parses once. Its image tags come back in page
    // order, which pairs read[i] with identifiers[i] as long as the counts agree.
    const std::string path = octest::MakeTempDir("references") + "/page.html";
    std::string page;
    for (const std::string& id : identifiers)
        page += "<img src=x.jpg id=\"" + id + "\">\n";
    octest::WriteFile(path, page);
    const std::vector<webtest::HtmlEvent> read = webtest::StartTags(webtest::Probe(path), "img");
    ASSERT_EQ(read.size(), identifiers.size());
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        const wxString code = webtest::W("<p>x</p><img src=x.jpg id=\"" + identifiers[i] + "\">");
        const wxString meant = webtest::W(read[i].attrs.at("id"));
        // If the parser had left the reference undecoded, a plain text comparison would find the
        // image and the row would prove nothing.
        ASSERT_NE(meant, webtest::W(identifiers[i])) << identifiers[i];
        ocFindHtml finder;
        finder.FindImage(code, meant);
        ASSERT_EQ(finder.m_ImagePositions.GetCount(), 1u) << identifiers[i];
        // Skipping the 8 characters of "<p>x</p>" leaves the whole image tag, with its reference
        // still as written.
        EXPECT_EQ(Range(code, finder.m_ImagePositions[0]), code.Mid(8)) << identifiers[i];
    }
}
