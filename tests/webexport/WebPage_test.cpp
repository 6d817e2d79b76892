// Web pages of an export, end to end: a page from a template read back by our own scanner and by
// Python's HTML parser, sample pages and the preview, and the update of a page the user made.
#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "image/save_support.h"
#include "services/Cor_Html.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"
#include "support/watchdog.h"
#include "web_fixture.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/WebText.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using webtest::Count;
using webtest::Probe;
using webtest::StartTags;
using webtest::TextOf;
using webtest::W;

namespace
{
// A viewer exporter that needs a script once per page.
class ViewerExport : public ocExport
{
public:
    wxString OneOffHtml() override { return "<script src=\"viewer.js\"></script>"; }
    wxString TypeName() override { return "My--Viewer"; }
};

std::vector<wxString> g_openedPages;
bool RecordOpened(const wxString& address, bool)
{
    g_openedPages.push_back(address);
    return true;
}

struct WebPage : ::testing::Test
{
    void SetUp() override
    {
        folder = octest::MakeTempDir("page");
        hotspots.DeleteContents(true);
        g_openedPages.clear();
        previousLauncher = ocSetWebPageLauncher(RecordOpened);
    }
    void TearDown() override { ocSetWebPageLauncher(previousLauncher); }

    ExportTemplateInfo Template(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        octest::WriteFile(path, text);
        ExportTemplateInfo info;
        EXPECT_TRUE(ocExport::ParseTemplate(W(path), &info, "<!--webtemplate", wxString(), false)) << info.m_Error;
        return info;
    }

    bool Run(ocExport& exporter, ocImage* image, const std::string& path, const ExportTemplateInfo* page,
             ocFindHtml* find = nullptr, const std::string& htmlPath = std::string(), bool preview = false)
    {
        return exporter.Export(nullptr, image, W(path), &hotspots, Vector2(1, 1), Vector2(0, 0), W(htmlPath), find,
                               page, nullptr, preview, 0, 0);
    }

    // The scanner's view of a page, as the save dialog prepares an update.
    void Scan(ocFindHtml& finder, const std::string& page, const wxString& id)
    {
        wxString text;
        ASSERT_TRUE(Cor_ReadHtml(W(page), &text, nullptr, nullptr));
        finder.FindImage(text, id);
        ASSERT_FALSE(finder.m_ImagePositions.IsEmpty());
    }

    webtest::Pictures pictures;
    ListOfDecorations hotspots;
    std::string folder;
    ocWebPageLauncher previousLauncher = nullptr;
};

const char* const PageTemplate =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
    "<title>old</title>\n<!--webtemplate\n width=1\n-->\n<!--WEBTEMPLATE second -->\n</head><body>\r\n"
    "<h1>=Title=</h1><div>=IMAGE=</div><div id=d>=description=</div><a href=\"=thumb=\">t</a>\n"
    "<p id=f>=imagefile=</p><p id=b>=imageb=</p><p id=k>=imagekb=</p><p id=m>=imagemb=</p>"
    "<p id=i>=info=</p>=warning=</body></html>\n";
}  // namespace

TEST_F(WebPage, ExportWritesAPageFromTheTemplate)
{
    const ExportTemplateInfo page = Template("page.html", PageTemplate);
    ocImage* image = pictures.Synthetic(64, 32);
    const std::string title = "Z\xc3\xbcrich & \"Sea\" <script>alert(1)</script> \xe2\x82\xac";
    image->m_NotesTitle = W(title);
    image->m_NotesText = "<em>mine</em> =image= =description=";
    ocHotspot* link = new ocHotspot;
    link->SetURL("next page.html");
    ocDecoration* rect = new ocRectDecoration(ocPoint(2, 3), ocSize(10, 20));
    rect->SetHotspot(link);
    hotspots.Append(rect);

    ViewerExport viewer;
    const std::string path = folder + "/Pano view.jpg";
    ASSERT_TRUE(Run(viewer, image, path, &page));
    const std::string html = folder + "/Pano view.html";
    EXPECT_EQ(viewer.m_HtmlFile, W(html));
    EXPECT_EQ(viewer.HtmlPreviewFilename(), W(html));
    EXPECT_TRUE(g_openedPages.empty());

    const std::string bytes = octest::ReadFile(html);
    EXPECT_EQ(Count(bytes, "webtemplate") + Count(bytes, "WEBTEMPLATE"), 0u) << bytes;
    // The one-off block stands right after the body tag and its line break, under markers that
    // no type name can end early.
    EXPECT_NE(bytes.find("<body>\r\n<!--oneoffbegin My%2d%2dViewer--><script src=\"viewer.js\"></script>"
                         "<!--oneoffend My%2d%2dViewer--><h1>"),
              std::string::npos)
        << bytes;

    // Python's parser reads the title as typed: nothing of it became markup.
    const auto events = Probe(html, "iso-8859-1");
    EXPECT_EQ(TextOf(events, "title"), title);
    EXPECT_EQ(TextOf(events, "h1"), title);
    EXPECT_EQ(StartTags(events, "script").size(), 1u);
    const auto images = StartTags(events, "img");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].attrs.at("id"), "Pano_view");
    EXPECT_EQ(images[0].attrs.at("src"), "Pano%20view.jpg");
    EXPECT_EQ(images[0].attrs.at("alt"), title);
    EXPECT_EQ(images[0].attrs.at("width"), "64");
    EXPECT_EQ(images[0].attrs.at("usemap"), "#Pano_view");
    ASSERT_EQ(StartTags(events, "area").size(), 1u);
    EXPECT_EQ(StartTags(events, "area")[0].attrs.at("coords"), "2, 3, 12, 23");
    EXPECT_EQ(StartTags(events, "area")[0].attrs.at("href"), "next%20page.html");
    EXPECT_EQ(StartTags(events, "a")[0].attrs.at("href"), "Pano%20view_thumb.jpg");
    // The description is the user's own markup, put in unchanged.
    EXPECT_EQ(StartTags(events, "em").size(), 1u);
    EXPECT_NE(bytes.find("<em>mine</em> =image= =description="), std::string::npos);
    EXPECT_EQ(TextOf(events, "p"), "Pano view.jpg");

    const uintmax_t size = fs::file_size(path);
    EXPECT_NE(bytes.find("<p id=b>" + std::to_string(size) + "</p>"), std::string::npos);
    EXPECT_NE(bytes.find("<p id=k>" + wxString::Format("%.3g", size / 1024.0).utf8_string() + "</p>"),
              std::string::npos);

    // Our own scanner finds the image code again, map first.
    wxString text;
    ASSERT_TRUE(Cor_ReadHtml(W(html), &text, nullptr, nullptr));
    ocFindHtml finder;
    finder.FindImage(text, "Pano_view");
    ASSERT_EQ(finder.m_ImagePositions.GetCount(), 2u);
    EXPECT_TRUE(text.Mid(finder.m_ImagePositions[0].m_Start).StartsWith("<map name=\"Pano_view\">"));
    EXPECT_TRUE(text.Mid(finder.m_ImagePositions[1].m_Start).StartsWith("<img id=\"Pano_view\""));

    // A page asked for by name, in a folder of its own, with the browser shown afterwards.
    fs::create_directories(folder + "/pages");
    ocExport jpeg;
    ASSERT_TRUE(Run(jpeg, image, path, &page, nullptr, folder + "/pages/trip.html", true));
    EXPECT_EQ(jpeg.m_HtmlFile, W(folder + "/pages/trip.html"));
    EXPECT_EQ(StartTags(Probe(folder + "/pages/trip.html", "iso-8859-1"), "img")[0].attrs.at("src"),
              "../Pano%20view.jpg");
    ASSERT_EQ(g_openedPages.size(), 1u);
    EXPECT_EQ(g_openedPages[0], W(folder + "/pages/trip.html"));
}

TEST_F(WebPage, TemplateEdgeCases)
{
    ocImage* image = pictures.Synthetic(16, 8);
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // No title empties the title elements; a page with nothing to fill is written as it is; the
    // "=charset=" key makes a UTF-8 page.
    const Case cases[] = {
        {"<title>x</title><TITLE>y</TITLE>", "<title></title><TITLE></TITLE>"},
        {"plain text, no keys", "plain text, no keys"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset==charset=\"><b>=title=</b>",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><b></b>"},
        {"<body>x<title>unclosed", "<body>x<title>unclosed"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ExportTemplateInfo page = Template("t" + std::to_string(++n) + ".html",
                                                 std::string(c.text) + "<!--webtemplate-->");
        ocExport jpeg;
        ASSERT_TRUE(Run(jpeg, image, folder + "/e.jpg", &page));
        EXPECT_EQ(octest::ReadFile(folder + "/e.html"), c.expected);
    }

    // A title the template's set lacks, in a UTF-8 page: written as it is.
    image->m_NotesTitle = W("\xe2\x82\xac");
    const ExportTemplateInfo utf8 = Template(
        "u.html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset==charset=\">"
                  "<!--webtemplate--><b>=title= \xc2\xa9</b>");
    ocExport jpeg;
    ASSERT_TRUE(Run(jpeg, image, folder + "/u.jpg", &utf8));
    EXPECT_EQ(TextOf(Probe(folder + "/u.html"), "b"), "\xe2\x82\xac \xc2\xa9");

    // A page whose template cannot be read is never made, and the image it would show is not
    // replaced: the run fails, told once, and leaves the folder as it was.
    ExportTemplateInfo gone = utf8;
    gone.m_Path = W(folder + "/missing.html");
    octest::WriteFile(folder + "/g.jpg", "previous image");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Run(jpeg, image, folder + "/g.jpg", &gone));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(octest::Count(messages, folder + "/missing.html"), 1u) << messages;
    EXPECT_TRUE(jpeg.m_HtmlFile.empty());
    EXPECT_FALSE(fs::exists(folder + "/g.html"));
    EXPECT_EQ(octest::ReadFile(folder + "/g.jpg"), "previous image");
    EXPECT_FALSE(fs::exists(folder + "/g.jpg.ocprev0"));
}

// Every marker comment of a template goes, as though each were cut out in turn from the start, in
// one pass over the template however many it holds: 80,000 markers took minutes. So are its keys
// and title elements filled, however many.
TEST_F(WebPage, MarkerCommentsGoInOnePassHoweverManyATemplateHolds)
{
    ocImage* image = pictures.Synthetic(8, 8);
    const struct
    {
        const char* text;
        const char* page;
    } cases[] = {
        {"a<!--webtemplate-->b<!--WebTemplate x -- y-->c", "abc"},
        {"a<!--webtemplates-->b<!--webtemplate open", "ab<!--webtemplate open"},
        {"<!--web<!--webtemplate-->template -->a", "a"},
        {"<!--webtemplate<!--webtemplate-->-->a-->", "-->a-->"},
        {"<!-- webtemplate --><!--webtemplate-->", "<!-- webtemplate -->"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ExportTemplateInfo page = Template("m" + std::to_string(++n) + ".html", c.text);
        ocExport jpeg;
        ASSERT_TRUE(Run(jpeg, image, folder + "/m.jpg", &page));
        EXPECT_EQ(octest::ReadFile(folder + "/m.html"), c.page);
    }

    image->m_NotesTitle = "Bay";
    std::string many, kept;
    for (int i = 0; i < 80000; ++i)
    {
        const std::string number = std::to_string(i);
        many += "<!--webtemplate n=" + number + " --><b>=title= " + number + "</b><title>" + number + "</title>\n";
        kept += "<b>Bay " + number + "</b><title>Bay</title>\n";
    }
    const ExportTemplateInfo page = Template("many.html", many);
    ocExport jpeg;
    const octest::Watchdog watchdog(std::chrono::seconds(30), "a page from a template of 80,000 marker comments");
    ASSERT_TRUE(Run(jpeg, image, folder + "/many.jpg", &page));
    EXPECT_EQ(octest::ReadFile(folder + "/many.html"), kept);
}

TEST_F(WebPage, SamplePageAndPreview)
{
    app->m_tempFolder = W(octest::MakeTempDir("samples") + "/");
    fs::create_directories(folder + "/templates");
    const std::string path = folder + "/templates/Gallery.html";
    octest::WriteFile(path, PageTemplate);
    octest::WriteFile(folder + "/templates/sample.jpg", "picture");
    ExportTemplateInfo page;
    ASSERT_TRUE(ocExport::ParseTemplate(W(path), &page, "<!--webtemplate", wxString(), false));

    ocExport jpeg;
    jpeg.m_IndexFile = "/somewhere/index.html";
    const wxString sample = jpeg.ExportSampleHtml(nullptr, nullptr, &page);
    // A page of this copy's own in the temporary folder, named after the template.
    EXPECT_TRUE(sample.StartsWith(app->m_tempFolder + "_oc_Gallery_") && sample.EndsWith(".html")) << sample;
    EXPECT_TRUE(jpeg.m_IndexFile.empty());
    EXPECT_EQ(jpeg.HtmlPreviewFilename(), sample);
    EXPECT_EQ(jpeg.m_PageTemplate, nullptr);

    const auto events = Probe(sample.utf8_string(), "iso-8859-1");
    EXPECT_EQ(TextOf(events, "h1"), "Lorem ipsum dolor sit amet");
    const auto images = StartTags(events, "img");
    ASSERT_EQ(images.size(), 1u);
    // The sample picture beside the template, seen from the temporary folder.
    EXPECT_TRUE(fs::equivalent(fs::path(app->m_tempFolder.utf8_string()) / images[0].attrs.at("src"),
                               folder + "/templates/sample.jpg"))
        << images[0].attrs.at("src");
    EXPECT_EQ(images[0].attrs.at("width"), "400");
    EXPECT_EQ(images[0].attrs.at("height"), "300");
    const std::string bytes = octest::ReadFile(sample.utf8_string());
    EXPECT_EQ(Count(bytes, "[could not determine size]"), 3u);
    EXPECT_EQ(Count(bytes, "oneoff"), 0u);

    EXPECT_TRUE(jpeg.Preview());
    ASSERT_EQ(g_openedPages.size(), 1u);
    EXPECT_EQ(g_openedPages[0], sample);

    // An image gives the sample its size, in the same page; a template that is gone gives no page
    // and no preview.
    ocImage* image = pictures.Synthetic(30, 20);
    EXPECT_EQ(jpeg.ExportSampleHtml(nullptr, image, &page), sample);
    EXPECT_EQ(StartTags(Probe(sample.utf8_string(), "iso-8859-1"), "img")[0].attrs.at("width"), "30");
    ExportTemplateInfo gone = page;
    gone.m_Path = W(folder + "/templates/Gone.html");
    EXPECT_TRUE(jpeg.ExportSampleHtml(nullptr, nullptr, &gone).empty());
    EXPECT_FALSE(jpeg.Preview());
    EXPECT_EQ(g_openedPages.size(), 1u);
}

// A page shows as its template meant only when every style sheet, picture and script it names
// is found from the page's own folder: in the export's folder and in the preview's.
TEST_F(WebPage, EveryShippedPageTemplateFindsWhatItNamesBesideThePage)
{
    app->m_tempFolder = W(octest::MakeTempDir("samples") + "/");
    const auto missing = [](const wxString& page) {
        std::vector<std::string> absent;
        const fs::path folder = fs::path(page.utf8_string()).parent_path();
        for (const auto& [tag, attribute] : {std::pair<const char*, const char*>{"link", "href"}, {"img", "src"},
                                             {"script", "src"}})
            for (const webtest::HtmlEvent& element : StartTags(Probe(page.utf8_string(), "iso-8859-1"), tag))
            {
                const auto named = element.attrs.find(attribute);
                if (named == element.attrs.end() || named->second.find("://") != std::string::npos)
                    continue;
                if (!fs::exists(folder / UrlUnescape(W(named->second)).utf8_string()))
                    absent.push_back(named->second);
            }
        return absent;
    };
    size_t templates = 0;
    for (const auto& entry : fs::directory_iterator(std::string(OC_SOURCE_DIR) + "/resources/templates"))
    {
        ExportTemplateInfo page;
        if (entry.path().extension() != ".html" ||
            !ocExport::ParseTemplate(W(entry.path().string()), &page, "<!--webtemplate", wxString(), false))
            continue;
        ++templates;
        SCOPED_TRACE(entry.path().filename().string());
        ocExport jpeg;
        ASSERT_TRUE(Run(jpeg, pictures.Synthetic(64, 32), folder + "/" + entry.path().stem().string() + ".jpg", &page));
        EXPECT_EQ(missing(jpeg.m_HtmlFile), std::vector<std::string>());
        EXPECT_EQ(missing(jpeg.ExportSampleHtml(nullptr, nullptr, &page)), std::vector<std::string>());
    }
    EXPECT_GE(templates, 2u);
}

TEST_F(WebPage, UpdateKeepsTheUsersPageAroundTheNewCode)
{
    const std::string page = folder + "/trip.html";
    const std::string original =
        "<html><head><title>My trip</title>\r\n</head><body><p>Intro &amp; more</p>\r\n"
        "<table title=\"Pano\"><tr><td><img id=Pano src=old.jpg></td></tr></table>\r\n"
        "<p>Outro</p><map name=Pano><area shape=rect coords=\"1,1,2,2\"></map></body></html>";
    octest::WriteFile(page, original);
    ocImage* image = pictures.Synthetic(40, 20);
    image->m_NotesTitle = "Bay";

    ViewerExport viewer;
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        ocFindHtml finder;
        Scan(finder, page, "Pano");
        const std::string before = octest::ReadFile(page);
        ASSERT_TRUE(Run(viewer, image, folder + "/Pano.jpg", nullptr, &finder, page));
        EXPECT_EQ(viewer.m_HtmlFile, W(page));
        EXPECT_EQ(octest::ReadFile(page + ".BAK"), before);
    }
    // The titled table and the map go; the new code stands where the map, the first piece of
    // image code, began; one one-off block stands before the end of the head. Every other byte is
    // the user's, line ends included, and the program's own lines break as the page's do.
    EXPECT_EQ(octest::ReadFile(page),
              "<html><head><title>My trip</title>\r\n<!--oneoffbegin My%2d%2dViewer--><script src=\"viewer.js\">"
              "</script><!--oneoffend My%2d%2dViewer-->\r\n</head><body><p>Intro &amp; more</p>\r\n\r\n<p>Outro</p>"
              "<img id=\"Pano\" src=\"Pano.jpg\"\r\n width=\"40\" height=\"20\"\r\n alt=\"Bay\"></body></html>");

    // No page key or title of the user's page is touched; the only image is the new one.
    const auto events = Probe(page);
    EXPECT_EQ(TextOf(events, "title"), "My trip");
    ASSERT_EQ(StartTags(events, "img").size(), 1u);
    EXPECT_EQ(StartTags(events, "img")[0].attrs.at("alt"), "Bay");
    EXPECT_TRUE(StartTags(events, "table").empty());
    EXPECT_TRUE(StartTags(events, "map").empty());
}

TEST_F(WebPage, UpdateReplacesThePlaceholderWithoutOneOffText)
{
    const std::string page = folder + "/p.html";
    octest::WriteFile(page, "\n<p>=IMAGE= and =image=</p>");
    ocFindHtml finder;
    Scan(finder, page, "Pano");
    ocExport jpeg;
    ASSERT_TRUE(Run(jpeg, pictures.Synthetic(8, 8), folder + "/Pano.jpg", nullptr, &finder, page));
    // Without one-off text nothing but the image code changes.
    EXPECT_EQ(octest::ReadFile(page),
              "\n<p><img id=\"Pano\" src=\"Pano.jpg\"\n width=\"8\" height=\"8\"\n alt=\"\"> and =image=</p>");
}

TEST_F(WebPage, AFailedUpdateLeavesPageAndImageAsTheyWere)
{
    const std::string page = folder + "/p.html";
    const std::string image = folder + "/Pano.jpg";
    ocImage* picture = pictures.Synthetic(8, 8);
    enum Failure
    {
        PageGone,
        PageChanged,
        PageUnwritable
    };
    for (Failure failure : {PageGone, PageChanged, PageUnwritable})
    {
        SCOPED_TRACE(failure);
        const std::string user = "<p>mine</p><img id=Pano src=x.jpg>" + std::string(60000, ' ') + "<p>end</p>";
        octest::WriteFile(page, user);
        octest::WriteFile(image, "previous picture");
        fs::remove(page + ".BAK");
        ocFindHtml finder;
        Scan(finder, page, "Pano");
        if (failure == PageGone)
            fs::remove(page);
        if (failure == PageChanged)
            octest::WriteFile(page, "<p>short</p>");
        ocExport jpeg;
        testing::internal::CaptureStderr();
        bool saved;
        {
            std::unique_ptr<FileSizeLimit> limit(failure == PageUnwritable ? new FileSizeLimit(20000) : nullptr);
            saved = Run(jpeg, picture, image, nullptr, &finder, page);
        }
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved);
        EXPECT_EQ(octest::ReadFile(image), "previous picture");
        EXPECT_FALSE(fs::exists(page + ".BAK"));
        EXPECT_TRUE(jpeg.m_HtmlFile.empty());
        switch (failure)
        {
        case PageGone:
            EXPECT_NE(messages.find("Cannot open file " + page), std::string::npos) << messages;
            break;
        case PageChanged:
            EXPECT_NE(messages.find("was changed while the image was being saved"), std::string::npos) << messages;
            EXPECT_EQ(octest::ReadFile(page), "<p>short</p>");
            break;
        case PageUnwritable:
            EXPECT_NE(messages.find("Could not write " + page), std::string::npos) << messages;
            EXPECT_EQ(octest::ReadFile(page), user);
            break;
        }
    }
}

namespace
{
// A run that updates the page OCTEST_PAGE with a new image OCTEST_IMAGE.
const char kUpdate[] = "web-update";
const octest::Routine kUpdateRoutine(kUpdate, [] {
    const std::string page = getenv("OCTEST_PAGE");
    wxString text;
    ocFindHtml finder;
    if (!Cor_ReadHtml(W(page), &text, nullptr, nullptr) || !finder.FindImage(text, "Pano"))
        return 2;
    webtest::Pictures pictures;
    ocExport jpeg;
    return jpeg.Export(nullptr, pictures.Synthetic(16, 16), W(getenv("OCTEST_IMAGE")), nullptr, Vector2(1, 1),
                       Vector2(0, 0), W(page), &finder, nullptr, nullptr, false, 0, 0)
               ? 0
               : 1;
});
}  // namespace

// An update killed before any of its steps on the disk leaves the previous image under the
// previous page or the new image under the new page: only the moment between the two renames
// that put them in place, once both are written, splits them. The next update of that page takes
// away whatever the killed one left beside them.
TEST_F(WebPage, AnUpdateKilledAtAnyStepLeavesTheImageWithItsPage)
{
    const std::string page = folder + "/p.html";
    const std::string image = folder + "/Pano.jpg";
    const std::string user = "<p>mine</p><img id=Pano src=old.jpg><p>end</p>";
    const auto plant = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        octest::WriteFile(page, user);
        octest::WriteFile(page + ".BAK", "the backup before");
        octest::WriteFile(image, "previous picture");
    };
    const std::map<std::string, std::string> env = {{"OCTEST_PAGE", page}, {"OCTEST_IMAGE", image}};
    plant();
    const octest::ChangeRun whole = octest::RunKilledAtChange(kUpdate, env, folder, 0);
    ASSERT_EQ(whole.status, 0);
    std::vector<int> split;
    for (int change = 1; change <= whole.changes; ++change)
    {
        SCOPED_TRACE(testing::Message() << "killed before change " << change << " of " << whole.changes);
        plant();
        ASSERT_TRUE(octest::RunKilledAtChange(kUpdate, env, folder, change).killed);
        const bool newImage = octest::ReadFile(image) != "previous picture";
        const bool newPage = octest::ReadFile(page) != user;
        if (newImage != newPage)
            split.push_back(change);
        // The backup takes the previous page just after the new page took its place.
        const std::string backup = octest::ReadFile(page + ".BAK");
        EXPECT_TRUE(backup == "the backup before" || (newPage && backup == user)) << backup;

        ASSERT_EQ(octest::RunKilledAtChange(kUpdate, env, folder, 0).status, 0);
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"p.html", "p.html.BAK", "Pano.jpg"}));
    }
    EXPECT_LE(split.size(), 1u) << testing::PrintToString(split);
}

// A page typed into a folder that does not exist is told as such, not as a full disk, and the
// image stays as it was.
TEST_F(WebPage, APageIntoAFolderThatDoesNotExistSaysSo)
{
    const ExportTemplateInfo page = Template("t.html", PageTemplate);
    const std::string image = folder + "/Pano.jpg";
    octest::WriteFile(image, "previous picture");
    const std::string missing = folder + "/no such folder";
    ocExport jpeg;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Run(jpeg, pictures.Synthetic(8, 8), image, &page, nullptr, missing + "/p.html"));
    const std::string said = webtest::Squash(testing::internal::GetCapturedStderr());
    EXPECT_NE(said.find("the folder " + missing + "/ does not exist"), std::string::npos) << said;
    EXPECT_EQ(said.find("disk"), std::string::npos) << said;
    EXPECT_EQ(octest::ReadFile(image), "previous picture");
}
