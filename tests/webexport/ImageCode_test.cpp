// The image element and client-side map of a run, the source box and the browser notice.
#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "web_fixture.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/strconv.h>

namespace
{
// Checks the HTML that ocExport generates around an exported picture. The CodeRun fixture fills
// the exporter's run fields by hand, so ViewHtml() can be called without exporting anything. Its
// tests put decorations carrying links into the shared list, and Areas() hands that list to the
// exporter and cuts the area tags out of the result. The last two tests use an exporter of their
// own: one writes the source box to a file and parses it back, the other searches the browser
// notice for its sections.
ocDecoration* WithHotspot(ocDecoration* decoration, const wxString& url, const wxString& target = wxString())
{
    ocHotspot* hotspot = new ocHotspot;
    hotspot->SetURL(url);
    hotspot->SetTarget(target);
    decoration->SetHotspot(hotspot);
    return decoration;
}

// An exporter in the middle of a run of `path`, 800 x 200 pixels.
struct CodeRun : ::testing::Test
{
    CodeRun()
    {
        // The list owns what is appended, so tests pass decorations straight from new, and Clear()
        // deletes those of the previous case.
        hotspots.DeleteContents(true);
        run.m_Path = "/photos/2005 harbour.jpg";
        run.m_Folder = "/photos/";
        run.m_Name = "2005 harbour";
        run.m_SafeName = "_2005_harbour";
        run.m_Width = 800;
        run.m_Height = 200;
        run.m_Scale = Vector2(1, 1);
        run.m_Offset = Vector2(0, 0);
    }

    // The area lines of the map.
    std::vector<wxString> Areas()
    {
        // Tests that call ViewHtml() without coming through here first must set this pointer
        // themselves. It stays set afterwards, so later ViewHtml() calls still include the map.
        run.m_Hotspots = &hotspots;
        const wxString code = run.ViewHtml();
        std::vector<wxString> areas;
        // A piece ends at the first '>' after its start, so an unescaped '>' inside a link would
        // cut it short and fail the comparison.
        for (size_t at = code.find("<area"); at != wxString::npos; at = code.find("<area", at + 1))
            areas.push_back(code.Mid(at, code.find('>', at) + 1 - at));
        return areas;
    }

    ocExport run;
    ListOfDecorations hotspots;
};
}  // namespace

TEST_F(CodeRun, AnImageWithoutHotspotsIsItsElementAlone)
{
    // With no m_HtmlPath set, the source is the bare file name with its space as %20, while the id
    // comes from m_SafeName.
    EXPECT_EQ(run.ViewHtml(), "<img id=\"_2005_harbour\" src=\"2005%20harbour.jpg\"\n width=\"800\" height=\"200\"\n alt=\"\">");
    // Flags and decorations without a record make no map.
    hotspots.Append(WithHotspot(new ocFlagDecoration(ocPoint(5, 5)), "a.html"));
    hotspots.Append(new ocRectDecoration(ocPoint(1, 1), ocSize(4, 4)));
    run.m_Hotspots = &hotspots;
    EXPECT_FALSE(run.ViewHtml().Contains("map"));
    EXPECT_FALSE(run.ViewHtml().Contains("usemap"));

    // The source is now relative to the page's folder: /site/img/ seen from /site/index.html gives
    // img/. The quote becomes %22, so it cannot end the attribute.
    run.m_HtmlPath = "/site/index.html";
    run.m_Path = "/site/img/har\"bour.jpg";
    EXPECT_TRUE(run.ViewHtml().Contains("src=\"img/har%22bour.jpg\""));
}

TEST_F(CodeRun, AreasInPixelsOfTheWrittenImage)
{
    struct Case
    {
        // Handed over to the list when its case runs, so a decoration can serve one case only.
        ocDecoration* decoration;
        Vector2 scale;
        Vector2 offset;
        const char* area;
    };
    ocPolygonDecoration* triangle = new ocPolygonDecoration(Vector2(0, 0));
    triangle->AddPoint(Vector2(10, 0));
    triangle->AddPoint(Vector2(10, 10));
    // Coordinates are scaled first, then shifted: x 10 at scale 0.5 gives 5, and offset 100 makes
    // it 105. A rectangle lists its origin and then origin plus size, unsorted, so a width of -6
    // puts the second x left of the first. The 10 x 6 circle has its centre at 5, 3, shifted by 7,
    // 9 to 12, 12, and half the longer side as radius.
    const Case cases[] = {
        {new ocRectDecoration(ocPoint(10, 20), ocSize(30, 40)), Vector2(0.5, 0.5), Vector2(0, 0),
         "<area shape=\"rect\" coords=\"5, 10, 20, 30\"\n  href=\"a.html\">"},
        {new ocRectDecoration(ocPoint(10, 20), ocSize(30, 40)), Vector2(0.5, 0.5), Vector2(100, 0),
         "<area shape=\"rect\" coords=\"105, 10, 120, 30\"\n  href=\"a.html\">"},
        // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4, -0.5 -> 0.
        {new ocRectDecoration(ocPoint(5, 7), ocSize(-6, 2)), Vector2(0.5, 0.5), Vector2(0, 0),
         "<area shape=\"rect\" coords=\"2, 4, 0, 4\"\n  href=\"a.html\">"},
        {new ocSpotDecoration(ocPoint(100, 50)), Vector2(2, 2), Vector2(0, 0),
         "<area shape=\"circle\" coords=\"200, 100, 20\"\n  href=\"a.html\">"},
        {new ocCircleDecoration(ocPoint(0, 0), ocSize(10, 6)), Vector2(1, 1), Vector2(7, 9),
         "<area shape=\"circle\" coords=\"12, 12, 5\"\n  href=\"a.html\">"},
        {triangle, Vector2(1, 1), Vector2(0, 0),
         "<area shape=\"polygon\" coords=\"0, 0, 10, 0, 10, 10\"\n  href=\"a.html\">"},
        {new ocPolygonDecoration(), Vector2(1, 1), Vector2(0, 0),
         "<area shape=\"polygon\" coords=\"\"\n  href=\"a.html\">"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.area);
        hotspots.Clear();
        hotspots.Append(WithHotspot(c.decoration, "a.html"));
        run.m_Scale = c.scale;
        run.m_Offset = c.offset;
        const std::vector<wxString> areas = Areas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0], c.area);
    }
    // The list still holds the last case, the polygon without points, which is enough to produce a
    // map. The map's name and the usemap reference must agree.
    const wxString code = run.ViewHtml();
    EXPECT_TRUE(code.StartsWith("<map name=\"_2005_harbour\">\n <area"));
    EXPECT_TRUE(code.Contains("\n </map>\n<img id=\"_2005_harbour\""));
    EXPECT_TRUE(code.EndsWith("alt=\"\"\n border=\"0\" usemap=\"#_2005_harbour\">"));
}

TEST_F(CodeRun, LinksTargetsAndTitlesAreEscaped)
{
    ocImage image;
    image.m_NotesTitle = "Sun & Sea's \"best\" <view>";
    run.m_Image = &image;
    hotspots.Append(WithHotspot(new ocRectDecoration(ocPoint(0, 0), ocSize(4, 4)),
                                "page one.html?a=1&b=100%~#top\"><script>", "new frame"));
    // An empty target must leave out the attribute altogether.
    hotspots.Append(WithHotspot(new ocRectDecoration(ocPoint(0, 0), ocSize(4, 4)), "b.html", ""));
    const std::vector<wxString> areas = Areas();
    ASSERT_EQ(areas.size(), 2u);
    // The characters that structure a link (?, =, &, #) stay, while the space, quote and angle
    // brackets are escaped. The target's space becomes an underscore instead.
    EXPECT_EQ(areas[0], "<area shape=\"rect\" coords=\"0, 0, 4, 4\"\n  href=\"page%20one.html?a=1&b=100%25%7e#top%22%3e%3cscript%3e\"\n  target=\"new_frame\">");
    EXPECT_EQ(areas[1], "<area shape=\"rect\" coords=\"0, 0, 4, 4\"\n  href=\"b.html\">");
    EXPECT_TRUE(run.ViewHtml().Contains("alt=\"Sun &#38; Sea's &#34;best&#34; &#60;view&#62;\""));
}

TEST_F(CodeRun, AnEscapeInALinkIsKeptAndOnlyAStrayPercentIsEscaped)
{
    // A percent sign counts as an escape only when two hex digits follow. In the last case %2g and
    // the final % become %252g and %25, while %C3%bc passes through with its letter case
    // unchanged.
    const struct
    {
        const char* url;
        const char* href;
    } cases[] = {
        {"my page.html", "my%20page.html"},
        {"a%20b.html", "a%20b.html"},
        {"100%.html", "100%25.html"},
        {"http://example.com/a%20b.html", "http://example.com/a%20b.html"},
        {"%2g%C3%bc%", "%252g%C3%bc%25"},
    };
    for (const auto& c : cases)
    {
        hotspots.Clear();
        hotspots.Append(WithHotspot(new ocRectDecoration(ocPoint(0, 0), ocSize(4, 4)), c.url));
        const std::vector<wxString> areas = Areas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_TRUE(areas[0].Contains(wxString("href=\"") + c.href + "\"")) << c.url << ": " << areas[0];
    }
}

TEST(ImageCode, SourceBoxShowsHtmlAsText)
{
    const std::string path = octest::MakeTempDir("box") + "/box.html";
    {
        // The inner scope closes the file, so everything is on disk before it is read back.
        wxFFile file(webtest::W(path), "w");
        ASSERT_TRUE(file.IsOpened());
        ocExport exporter;
        exporter.ShowHtml(file, wxConvUTF8, "Code <1>", "<img alt=\"a&amp;b\">", 4);
    }
    const std::string text = octest::ReadFile(path);
    // The ampersand of an existing entity is escaped too: &amp; becomes &#38;amp;, which a browser
    // decodes once, back to &amp;.
    EXPECT_EQ(text, "<form>\n<p><font face=\"Arial\"><strong><small>Code &#60;1&#62;:</small></strong></font><br>\n"
                    "<textarea rows=\"4\" name=\"Example\" cols=\"72\">&#60;img alt=&#34;a&#38;amp;b&#34;&#62;"
                    "</textarea></p>\n</form>\n");
    // A browser shows the source exactly as it was given.
    const auto events = webtest::Probe(path);
    EXPECT_EQ(webtest::TextOf(events, "textarea"), "<img alt=\"a&amp;b\">");
}

TEST(ImageCode, BrowserNoticeHasItsSectionsWithoutATranslation)
{
    ocExport exporter;
    const wxString notice = exporter.WarningMessageIE();
    // Each link into the notice is checked together with the anchor it jumps to, since one without
    // the other would lead nowhere.
    for (const char* piece : {"cellpadding=10", "#f0f0f0", "href=\"#security\"", "href=\"#java\"", "name=\"security\"",
                              "name=\"java\"", "Security Warnings", "Installing Support for Java"})
        EXPECT_TRUE(notice.Contains(piece)) << piece;
    EXPECT_TRUE(notice.EndsWith("<hr>\n"));
}
