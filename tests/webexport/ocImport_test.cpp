// Importing HTML pages: viewer elements offered to an importer with their parameters, image maps
// brought back as hotspots (also from pages our own exporter wrote), and hostile pages.
#include "decorations/ocCircleDecoration.h"
#include "document/project_support.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "support/cancelling_user.h"
#include "dialogs/ocProgress.h"
#include "services/ocApp.h"
#include "web_fixture.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImagemapImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using webtest::W;

namespace
{
// A picture file made by ImageMagick.
void Picture(const std::string& path, int w, int h)
{
    ASSERT_EQ(octest::Run({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:#3070b0", path}), 0);
}

// What a hotspot decoration is, in one line: kind, bounds, name, link and target.
std::string Describe(ocDecoration* d)
{
    const char* kind = d->IsKindOf(wxCLASSINFO(ocSpotDecoration))        ? "spot"
                       : d->IsKindOf(wxCLASSINFO(ocCircleDecoration))    ? "circle"
                       : d->IsKindOf(wxCLASSINFO(ocRectDecoration))      ? "rect"
                       : d->IsKindOf(wxCLASSINFO(ocPolygonDecoration)) ? "polygon"
                                                                          : "other";
    const ocPoint p = d->GetPosition();
    const ocSize s = d->GetSize();
    std::ostringstream out;
    out << kind << " " << p.x << "," << p.y << " " << s.width << "x" << s.height;
    if (auto* polygon = dynamic_cast<ocPolygonDecoration*>(d))
    {
        out << " [";
        for (size_t i = 0; i < polygon->GetCorners().GetCount(); ++i)
            out << (i ? " " : "") << polygon->GetCorners()[i].x << "," << polygon->GetCorners()[i].y;
        out << "]";
    }
    ocHotspot* h = d->GetHotspot();
    out << " " << h->GetName().utf8_string() << " <" << h->GetURL().utf8_string() << "> #"
        << h->GetTarget().utf8_string();
    return out.str();
}

std::vector<std::string> Hotspots(ocImage* image)
{
    std::vector<std::string> found;
    for (ocDecoration* d : *image->GetHotspots())
        found.push_back(Describe(d));
    return found;
}

struct Import : ::testing::Test
{
    void SetUp() override { folder = octest::MakeTempDir("import"); }

    // Imports the page written into the folder; the messages shown go to `messages`.
    bool Read(const std::string& name, const std::string& page)
    {
        octest::WriteFile(folder + "/" + name, page);
        return ReadFile(folder + "/" + name);
    }
    bool ReadFile(const std::string& path)
    {
        testing::internal::CaptureStderr();
        const bool imported = importer.Import(nullptr, doc.get(), W(path));
        // Message boxes wrap their text: every run of white space counts as one space.
        messages = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
        return imported;
    }
    std::vector<ocImage*> Imported()
    {
        std::vector<ocImage*> images;
        for (ocImage* image : doc->m_ImportedImages)
            images.push_back(image);
        return images;
    }

    std::unique_ptr<ocPanoramaDoc> doc{new ocPanoramaDoc};
    ocImagemapImport importer;
    std::string folder;
    std::string messages;
};
}  // namespace

TEST(Importer, ImagemapImporterIsCreatableByNameAndIdle)
{
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("ocImagemapImport"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxHtmlParser)));
    auto* importer = static_cast<ocImagemapImport*>(made.get());
    EXPECT_TRUE(importer->m_Maps.empty());
    EXPECT_EQ(importer->m_Parent, nullptr);
    EXPECT_TRUE(importer->CheckInstallation(nullptr, ImportCheckInteractive));
}

namespace
{
// A viewer importer that takes OBJECT elements and keeps what it was handed.
class ObjectImport : public ocImport
{
public:
    bool Want(ImportKind kind, const wxHtmlTag& tag) override
    {
        offered.push_back(kind);
        return kind == ImportObject;
    }
    void Handle(ImportKind kind, const wxHtmlTag& tag, const MapStringToString& params) override
    {
        handled.push_back(params);
    }

    std::vector<ImportKind> offered;
    std::vector<MapStringToString> handled;
};
}  // namespace

TEST(Importer, ViewerElementsAreOfferedWithTheirParameters)
{
    const std::string folder = octest::MakeTempDir("viewer");
    const std::string page = folder + "/Tour.HTML";
    octest::WriteFile(page, "<object id=v><param name=movie value=a.mov><param NAME=Movie VALUE=b.mov>"
                            "<param name=loop><embed src=x><param name=inner value=1></embed></object>"
                            "<applet><object><param name=deep value=2></object></applet>");
    ocPanoramaDoc doc;
    ObjectImport importer;
    EXPECT_FALSE(importer.Import(nullptr, &doc, W(page)));
    // The nested EMBED is not offered; the OBJECT inside the unwanted APPLET is.
    EXPECT_EQ(importer.offered, (std::vector<ImportKind>{ImportObject, ImportApplet, ImportObject}));
    ASSERT_EQ(importer.handled.size(), 2u);
    EXPECT_EQ(importer.handled[0].size(), 1u);
    EXPECT_EQ(importer.handled[0]["MOVIE"], "b.mov");
    EXPECT_EQ(importer.handled[1]["DEEP"], "2");
    EXPECT_EQ(importer.m_Name, "Tour");
    EXPECT_EQ(importer.m_Extension, ".HTML");

    // Only HTML files are read; a missing picture adds nothing.
    octest::WriteFile(folder + "/tour.shtml", "<object><param name=a value=b></object>");
    importer.handled.clear();
    EXPECT_FALSE(importer.Import(nullptr, &doc, W(folder + "/tour.shtml")));
    EXPECT_TRUE(importer.handled.empty());
    EXPECT_EQ(importer.ImportImage("gone.jpg", "t"), nullptr);
    EXPECT_FALSE(importer.m_Imported);
    EXPECT_TRUE(doc.m_AllImages.IsEmpty());
}

TEST_F(Import, ExportedHotspotsComeBackAsTheSameShapes)
{
    webtest::Pictures pictures;
    ocImage* image = pictures.Synthetic(200, 100);
    ListOfDecorations hotspots;
    hotspots.DeleteContents(true);
    const auto add = [&](ocDecoration* d, const char* url, const char* target) {
        ocHotspot* h = new ocHotspot;
        h->SetURL(url);
        h->SetTarget(target);
        d->SetHotspot(h);
        hotspots.Append(d);
    };
    ocPolygonDecoration* polygon = new ocPolygonDecoration(Vector2(10, 10));
    polygon->AddPoint(Vector2(60, 15));
    polygon->AddPoint(Vector2(30, 70));
    polygon->CalculatePositionAndSize();
    add(new ocSpotDecoration(ocPoint(100, 50)), "spot.html", "");
    add(new ocCircleDecoration(ocPoint(10, 20), ocSize(30, 30)), "http://example.com/a b?x=1&y=2", "");
    add(new ocRectDecoration(ocPoint(120, 10), ocSize(50, 40)), "page.html#top", "");
    add(polygon, "poly.html", "side");
    add(new ocFlagDecoration(ocPoint(5, 5)), "flag.html", "");

    ExportTemplateInfo plain;
    ASSERT_TRUE(ocExport::ParseTemplate(W(std::string(OC_SOURCE_DIR) + "/resources/templates/Plain.html"), &plain,
                                        "<!--webtemplate", wxString(), false));
    ocExport jpeg;
    const std::string path = folder + "/Z\xc3\xbcrich bay.jpg";
    ASSERT_TRUE(jpeg.Export(nullptr, image, W(path), &hotspots, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                            &plain, nullptr, false, 0, 0));

    ASSERT_TRUE(ReadFile(folder + "/Z\xc3\xbcrich bay.html")) << messages;
    EXPECT_EQ(messages.find("Cannot"), std::string::npos) << messages;
    const std::vector<ocImage*> images = Imported();
    ASSERT_EQ(images.size(), 1u);
    ocImage* back = images[0];
    EXPECT_EQ(back->m_Width, 200);
    EXPECT_EQ(back->m_Height, 100);
    EXPECT_EQ(back->m_Type, "imported");
    EXPECT_EQ(back->m_NotesTitle, W("Z_rich_bay in Z\xc3\xbcrich bay.html"));
    EXPECT_TRUE(back->m_FileName.empty());
    EXPECT_NE(doc->m_AllImages.IndexOf(back), wxNOT_FOUND);
    // The spot is the circle of radius 10 the exporter writes for it; a link's anchor comes back
    // as its target.
    EXPECT_EQ(Hotspots(back), (std::vector<std::string>{
                                  "spot 90,40 20x20 Spot1 <spot.html> #",
                                  "circle 10,20 30x30 Circle1 <http://example.com/a%20b?x=1&y=2> #",
                                  "rect 120,10 50x40 Rectangle1 <page.html> #top",
                                  "polygon 10,10 50x60 [10,10 60,15 30,70] Polygon1 <poly.html> #",
                              }));
    for (ocDecoration* d : *back->GetHotspots())
        EXPECT_TRUE(d->GetMovable());
    EXPECT_EQ(dynamic_cast<ocPolygonDecoration*>(back->GetHotspots()->GetLast()->GetData())->GetEditMode(),
              ocPolygonDecoration::kAddPoints);

    // Exported again, every link is the one the first page held (an anchor now as the target).
    ASSERT_TRUE(jpeg.Export(nullptr, back, W(folder + "/again.jpg"), back->GetHotspots(), Vector2(1, 1),
                            Vector2(0, 0), wxString(), nullptr, &plain, nullptr, false, 0, 0));
    const auto links = [](const std::string& page) {
        std::vector<std::string> hrefs;
        for (const webtest::HtmlEvent& area : webtest::StartTags(webtest::Probe(page, "iso-8859-1"), "area"))
            hrefs.push_back(area.attrs.at("href").substr(0, area.attrs.at("href").find('#')));
        return hrefs;
    };
    EXPECT_EQ(links(folder + "/again.html"), links(folder + "/Z\xc3\xbcrich bay.html"));
    EXPECT_EQ(links(folder + "/again.html")[1], "http://example.com/a%20b?x=1&y=2");
}

TEST_F(Import, MapsAndImagesArePairedByName)
{
    Picture(folder + "/a.jpg", 40, 30);
    Picture(folder + "/b.jpg", 50, 30);
    Picture(folder + "/Mixed & Case.jpg", 60, 30);
    struct Case
    {
        const char* what;
        const char* page;
        std::vector<std::string> images;  // width and hotspot names of each imported image
    };
    const char* const area = "<area shape=rect coords=\"1,1,9,9\" href=x.html>";
    const Case cases[] = {
        {"map before image", "<map name=m>%s</map><img src=a.jpg usemap=#m>", {"40 Rectangle1"}},
        {"last image of a map wins", "<img src=a.jpg usemap=#m><img src=b.jpg usemap=#m><map name=m>%s</map>",
         {"50 Rectangle1"}},
        {"second map of a name adds nothing", "<img src=a.jpg usemap=#m><map name=m>%s</map><map name=m>%s%s</map>",
         {"40 Rectangle1"}},
        {"one picture, two maps", "<img src=a.jpg usemap=#m><img src=a.jpg usemap=#n><map name=m>%s</map>"
                                  "<map name=n>%s%s</map>",
         {"40 Rectangle1", "40 Rectangle1 Rectangle2"}},
        {"usemap without #", "<img src=a.jpg usemap=m><map name=m>%s</map>", {}},
        {"names decoded on both sides", "<img src=a.jpg usemap=\"#my%%20map\"><map name=\"my%%20map\">%s</map>",
         {"40 Rectangle1"}},
        {"a blank matches its escape", "<img src=a.jpg usemap=\"#a b\"><map name=\"a%%20b\">%s</map>", {"40 Rectangle1"}},
        {"letter case differs", "<img src=a.jpg usemap=#M><map name=m>%s</map>", {}},
        {"no such map", "<img src=a.jpg usemap=#m>", {}},
        {"encoded source", "<img src=\"%%61.jpg\" usemap=#m><map name=m>%s</map>", {"40 Rectangle1"}},
        {"values as written", "<img src=Mixed%%20&amp;%%20Case.jpg usemap=#Map><map name=Map>%s</map>",
         {"60 Rectangle1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        doc.reset(new ocPanoramaDoc);
        const std::string page = wxString::Format(c.page, area, area, area).utf8_string();
        EXPECT_EQ(Read("page.html", page), !c.images.empty()) << page << messages;
        std::vector<std::string> described;
        for (ocImage* image : Imported())
        {
            std::string line = std::to_string(image->m_Width);
            for (ocDecoration* d : *image->GetHotspots())
                line += " " + d->GetHotspot()->GetName().utf8_string();
            described.push_back(line);
        }
        EXPECT_EQ(described, c.images) << messages;
        EXPECT_EQ(messages.find("No imagemaps were found.") != std::string::npos, c.images.empty()) << messages;
        EXPECT_TRUE(importer.m_Maps.empty());
    }
}

TEST_F(Import, AreasAreReadTheWayTheExporterWritesThem)
{
    Picture(folder + "/a.jpg", 400, 300);
    ASSERT_TRUE(Read("tour.htm", "<img src=a.jpg usemap=#m><map name=m>"
                                 "<area shape=circle coords=\"100, 50, 10\" href=\"page.html#top\">"
                                 "<area shape=CIRCLE coords=\"100,50,11\" href=\"#top\">"
                                 "<area shape=circle coords=\"10 ,20, 30\">"
                                 "<area shape=rect coords=\"50, 50, 10, 10\">"
                                 "<area shape=RECT coords=\" 5, 6,7,9, 99\">"
                                 "<area shape=polygon coords=\"0,0,100,0,100,100\">"
                                 "<area shape=polygon coords=\"0, 0, 100, 0\">"
                                 "<area shape=polygon coords=\"1, 2, 3\">"
                                 "<area shape=polygon coords=\"0,5, 10,5, 20,5\">"
                                 "<area shape=poly coords=\"0,0,1,1,2,0\"><area shape=circ coords=\"1,1,5\">"
                                 "<area coords=\"1,1,5\"><area shape=circle>"
                                 "<area shape=polygon coords=\"0,0,40,0,40,40\">"
                                 "</map>"));
    ASSERT_EQ(Imported().size(), 1u);
    EXPECT_EQ(Imported()[0]->m_NotesTitle, "m in tour.htm");
    EXPECT_EQ(Hotspots(Imported()[0]), (std::vector<std::string>{
                                           "spot 90,40 20x20 Spot1 <page.html> #top",
                                           "circle 89,39 22x22 Circle1 <> #top",
                                           "rect 5,6 2x3 Rectangle2 <> #",
                                           "polygon 0,0 100x100 [0,0 100,0 100,100] Polygon1 <> #",
                                           "polygon 0,0 40x40 [0,0 40,0 40,40] Polygon3 <> #",
                                       }));
}

TEST_F(Import, PicturesAreFoundRelativeToThePageUpTheSitesFolders)
{
    fs::create_directories(folder + "/site/pages");
    fs::create_directories(folder + "/site/images");
    Picture(folder + "/site/images/h.jpg", 60, 30);
    const std::string page = folder + "/site/pages/tour.html";
    octest::WriteFile(page, "<img src=\"../images/h.jpg\" usemap=#m><map name=m><area shape=rect coords=\"1,1,5,5\">"
                            "</map>");
    ASSERT_TRUE(ReadFile(page)) << messages;
    ASSERT_EQ(Imported().size(), 1u);
    EXPECT_EQ(Imported()[0]->m_Width, 60);
    EXPECT_EQ(messages.find("outside"), std::string::npos) << messages;
}

// A value longer than any link or polygon would be copied again and again by the parser and the
// importer: it is left out before the page is read, and the user told.
TEST_F(Import, AttributeValuesLongerThanAnyLinkOrPolygonAreLeftOutAndTold)
{
    Picture(folder + "/a.jpg", 40, 30);
    const std::string huge(2 << 20, 'a'), blanks(2 << 20, ' ');
    ASSERT_TRUE(Read("page.html", "<img src=a.jpg usemap=#m><map name=m>"
                                  "<area shape=rect coords=\"1,1,5,5\" href=\"http://example.com/" + huge + "\">"
                                  "<area shape=polygon coords=\"0,0,40,0,40,40" + blanks + "\">"
                                  "<area shape=rect coords=\"2,2,9,9\" href=\"ok.html\"></map>"))
        << messages;
    ASSERT_EQ(Imported().size(), 1u);
    EXPECT_EQ(Hotspots(Imported()[0]),
              (std::vector<std::string>{"rect 1,1 4x4 Rectangle1 <> #", "rect 2,2 7x7 Rectangle2 <ok.html> #"}));
    EXPECT_NE(messages.find("page.html Attribute values longer than 1310720 characters were left out: 2."),
              std::string::npos)
        << messages.substr(0, 500);
}

namespace
{
// A run that imports the page OCTEST_PAGE, whose first area links to ok.html and whose second
// area's link is too long: ends with 0 when the first link is kept, the second left out, the user
// told OCTEST_TOLD and the run's resident memory grew by no more than eight times the page
// (with what a sanitized build holds besides).
const char kLongValues[] = "import-long-values";
const octest::Routine kLongValuesRoutine(kLongValues, [] {
    const std::string path = getenv("OCTEST_PAGE");
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%*d %ld", &pages) != 1)
        return 2;
    std::fclose(statm);
    const size_t before = static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ocPanoramaDoc doc;
    ocImagemapImport importer;
    testing::internal::CaptureStderr();
    const bool imported = importer.Import(nullptr, &doc, W(path));
    const std::string messages = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const size_t grown = (static_cast<size_t>(usage.ru_maxrss) << 10) - before, page = fs::file_size(path);
    std::fprintf(stderr, "grew by %zu bytes reading a page of %zu; told: %s\n", grown, page, messages.c_str());
    const std::vector<std::string> expected{"rect 1,1 4x4 Rectangle1 <ok.html> #", "rect 2,2 7x7 Rectangle2 <> #"};
    const std::vector<std::string> got =
        imported ? Hotspots(doc.m_ImportedImages.front()) : std::vector<std::string>();
    const bool kept = got.size() >= expected.size() && std::equal(expected.begin(), expected.end(), got.begin());
    return kept && messages.find(getenv("OCTEST_TOLD")) != std::string::npos && grown <= octest::ResidentBound(8 * page) ? 0 : 1;
});
}  // namespace

// Values each within the bound, or one far beyond it, fill a page of 32 MB: the page is read in a
// few times its size, and values beyond what all of a page's may hold together are left out, the
// longest first, and the user told.
TEST_F(Import, PagesOfLongValuesAreReadWithinAFewTimesTheirSize)
{
    Picture(folder + "/a.jpg", 40, 30);
    const std::string head =
        "<img src=a.jpg usemap=#m><map name=m><area shape=rect coords=\"1,1,5,5\" href=ok.html>";
    auto area = [](size_t link) {
        return "<area shape=rect coords=\"2,2,9,9\" href=\"" + std::string(link, 'a') + "\">";
    };
    std::string justUnder;
    for (int i = 0; i < 25; ++i)
        justUnder += area(1310700);
    const std::pair<std::string, std::string> cases[] = {
        {justUnder, "Attribute values longer than 1310699 characters were left out: 25. The values of a page may "
                    "hold 5242880 characters in all."},
        {area(32 << 20), "longer than 1310720 characters were left out: 1."},
    };
    for (const auto& [areas, told] : cases)
    {
        SCOPED_TRACE(told);
        octest::WriteFile(folder + "/page.html", head + areas + "</map>");
        EXPECT_EQ(octest::RunRoutine(kLongValues, {{"OCTEST_PAGE", folder + "/page.html"}, {"OCTEST_TOLD", told}}), 0);
    }
}

// A long page is read with Cancel, before anything of it enters the project: stopped, the import
// ends at once and the project is as it was, without a word.
TEST_F(Import, StoppedWhileReadingALongPageTheProjectStaysAsItWas)
{
    Picture(folder + "/a.jpg", 40, 30);
    std::string page = "<object><param name=movie value=a.mov></object><img src=a.jpg usemap=#m><map name=m>"
                       "<area shape=rect coords=\"1,1,5,5\"></map>";
    while (page.size() < (1 << 20))
        page += "<p>short <b>tags</b>\n";
    octest::WriteFile(folder + "/long.html", page);

    ObjectImport viewers;
    for (ocImport* reader : {static_cast<ocImport*>(&importer), static_cast<ocImport*>(&viewers)})
    {
        doc.reset(new ocPanoramaDoc);
        octest::CancellingUser user(0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reader->Import(nullptr, doc.get(), W(folder + "/long.html")));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(user.Pressed());
        // Stopped at the next look at the dialog, long before the end of the page.
        EXPECT_LE(user.UpdatesSincePressed(), 4);
        EXPECT_TRUE(doc->m_AllImages.IsEmpty());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(told.find("No imagemaps"), std::string::npos) << told;
    }
    EXPECT_TRUE(viewers.offered.empty());
    EXPECT_TRUE(importer.m_Maps.empty());

    // Not stopped, the same page is imported whole.
    doc.reset(new ocPanoramaDoc);
    ASSERT_TRUE(ReadFile(folder + "/long.html")) << messages;
    EXPECT_EQ(Imported()[0]->GetHotspots()->GetCount(), 1u);
}

TEST_F(Import, HostilePagesAreReadSafely)
{
    const std::string outside = octest::MakeTempDir("elsewhere") + "/secret.jpg";
    Picture(outside, 20, 20);
    Picture(folder + "/a.jpg", 40, 30);
    fs::create_directories(folder + "/sub");
    std::string corners;
    for (int i = 0; i < 70000; ++i)
        corners += std::to_string(i % 300) + "," + std::to_string(i % 7) + ",";
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "<div>";
    deep += "<img src=a.jpg usemap=#m><map name=m><area shape=rect coords=\"1,1,5,5\"></map>";
    for (int i = 0; i < 40000; ++i)
        deep += "</div>";

    struct Case
    {
        const char* what;
        std::string page;
        size_t images;
        std::string message;
    };
    const std::string map = "<map name=m><area shape=rect coords=\"1,1,5,5\"></map>";
    const Case cases[] = {
        {"an absolute path", "<img src=\"" + outside + "\" usemap=#m>" + map, 0, "names them by absolute paths or addresses"},
        {"an address", "<img src=\"http://example.com/a.jpg\" usemap=#m>" + map, 0, "http://example.com/a.jpg"},
        {"a file address", "<img src=\"file://" + outside + "\" usemap=#m>" + map, 0, "file://" + outside},
        {"a data address", "<img src=\"data:image/png;base64,iVBORw0KGgo=\" usemap=#m>" + map, 0, "data:image/png"},
        {"a page as picture", "<img src=\"page.html\" usemap=#m>" + map, 0, "No imagemaps were found."},
        {"a folder as picture", "<img src=\"sub\" usemap=#m>" + map, 0, "No imagemaps were found."},
        // Reading a device would never end.
        {"a device as picture", "<img src=\"../../../../../../../../dev/zero\" usemap=#m>" + map, 0,
         "No imagemaps were found."},
        {"absurd coordinates", "<img src=a.jpg usemap=#m><map name=m><area shape=rect coords=\"1,1,99999999999,5\">"
                               "<area shape=circle coords=\"-2000000000,5,2000000000\"><area shape=polygon coords=\"" +
                                   corners + "\"><area shape=rect coords=\"1,1,5,5\"></map>",
         1, ""},
        {"too deeply nested to read", deep, 0, "nests its elements more than 2000 deep"},
        {"broken markup and scripts",
         "<script>document.write('<img src=x.jpg usemap=#m>')</script><img src=a.jpg usemap=#m><b><i></b>"
         "<map name=m><area shape=rect coords=\"1,1,5,5\" href=\"javascript:x()\"><area shape=rect "
         "coords=\"1,1,5\"></map><p class=\"",
         1, ""},
        {"no markup at all", std::string("\0\xff\xfe<<<>>>", 9), 0, "No imagemaps were found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        doc.reset(new ocPanoramaDoc);
        octest::WriteFile(folder + "/page.html", c.page);
        const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        EXPECT_EQ(ReadFile(folder + "/page.html"), c.images > 0);
        EXPECT_EQ(Imported().size(), c.images);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        if (c.images == 0)
        {
            EXPECT_NE(messages.find(folder + "/page.html"), std::string::npos) << messages;
        }
        else
        {
            EXPECT_EQ(Imported()[0]->GetHotspots()->GetCount(), 1u);
        }
        // Reading a page writes nothing.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
    }

    // Links that run a script or carry their own content stay out of the project, so no later
    // export writes them into the user's page; their areas are still hotspots.
    std::string links = "<img src=a.jpg usemap=#m><map name=m>";
    const char* const hrefs[] = {"javascript:x()",      " JaVa&#9;Script:y()",   "vbscript:z",
                                 "data:text/html,x",    "http://example.com/a",  "https://example.com/b",
                                 "mailto:me@example.com", "pages/c.html",        "javascript.html"};
    for (const char* href : hrefs)
        links += std::string("<area shape=rect coords=\"1,1,5,5\" href=\"") + href + "\">";
    doc.reset(new ocPanoramaDoc);
    ASSERT_TRUE(Read("page.html", links + "</map>"));
    std::vector<std::string> urls;
    for (ocDecoration* d : *Imported()[0]->GetHotspots())
        urls.push_back(d->GetHotspot()->GetURL().utf8_string());
    EXPECT_EQ(urls, (std::vector<std::string>{"", "", "", "", "http://example.com/a", "https://example.com/b",
                                              "mailto:me@example.com", "pages/c.html", "javascript.html"}));

    // A map with more areas than anyone draws: the first ten thousand are taken, and the user told.
    std::string many = "<img src=a.jpg usemap=#m><map name=m>";
    for (int i = 0; i < 10005; ++i)
        many += "<area shape=rect coords=\"1,1,5,5\">";
    doc.reset(new ocPanoramaDoc);
    ASSERT_TRUE(Read("page.html", many + "</map>"));
    EXPECT_EQ(Imported()[0]->GetHotspots()->GetCount(), 10000u);
    EXPECT_NE(messages.find("Only the first 10000 areas of the map m were imported."), std::string::npos) << messages;

    // Not an HTML file: nothing is read, and the user is told.
    octest::WriteFile(folder + "/page.shtml", "<img src=a.jpg usemap=#m>" + map);
    EXPECT_FALSE(ReadFile(folder + "/page.shtml"));
    EXPECT_NE(messages.find("No imagemaps were found."), std::string::npos);
}

namespace
{
// A page of `maps` maps, each the map of an image of `picture` with one area linking to p<n>.html.
std::string MapsOfOnePicture(int maps, const std::string& picture)
{
    std::string page = "<html><body>\n";
    for (int n = 0; n < maps; ++n)
        page += "<img src=\"" + picture + "\" usemap=\"#m" + std::to_string(n) + "\"><map name=\"m" +
                std::to_string(n) + "\"><area shape=rect coords=\"1,1,9,9\" href=\"p" + std::to_string(n) +
                ".html\"></map>\n";
    return page + "</body></html>\n";
}

// A size of /proc/self/status ("VmRSS", "VmHWM") in bytes.
size_t StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoul(line.substr(field.size() + 1)) << 10;
    return 0;
}

// Whether every image of `doc` came from its map with its area and shows the pixels of the first.
bool EveryMapCameIn(ocPanoramaDoc& doc, size_t maps)
{
    if (doc.m_ImportedImages.GetCount() != maps)
        return false;
    ocImage* first = doc.m_ImportedImages.front();
    first->ComputeRaster();
    const std::string pixel(reinterpret_cast<const char*>(first->RasterLine(0)), 3);
    size_t n = 0;
    for (ocImage* image : doc.m_ImportedImages)
    {
        image->ComputeRaster();
        const unsigned char* row = image->RasterLine(image->m_Height - 1);
        if (image->m_Width != first->m_Width || !row || std::string(reinterpret_cast<const char*>(row), 3) != pixel ||
            Hotspots(image) != std::vector<std::string>{"rect 1,1 8x8 Rectangle1 <p" + std::to_string(n++) + ".html> #"})
            return false;
    }
    return true;
}

// The peak of the run's resident memory while `page` is imported into a new document and every
// image's pixels are shown in turn, above what it held before; 0 when not every map of it came in.
size_t PeakImporting(const std::string& page, size_t maps)
{
    const size_t before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    ocPanoramaDoc doc;
    ocImagemapImport importer;
    if (!importer.Import(nullptr, &doc, W(page)) || !EveryMapCameIn(doc, maps))
        return 0;
    return StatusBytes("VmHWM") - before;
}

// A run that imports the page OCTEST_PAGE of OCTEST_MAPS maps of one picture and shows every
// image's pixels in turn: ends with 0 when every map came in and that took no more memory than
// the page of the first map alone, OCTEST_FIRST, besides twice the picture's pixels and a little
// for each map.
const char kOnePicture[] = "import-maps-of-one-picture";
const octest::Routine kOnePictureRoutine(kOnePicture, [] {
    const size_t maps = std::stoul(getenv("OCTEST_MAPS"));
    // What the libraries make once is made before either is counted.
    PeakImporting(getenv("OCTEST_FIRST"), 1);
    const size_t one = PeakImporting(getenv("OCTEST_FIRST"), 1);
    const size_t many = PeakImporting(getenv("OCTEST_PAGE"), maps);
    const size_t picture = std::stoul(getenv("OCTEST_PIXELS")) * 4;
    std::fprintf(stderr, "a map of a picture of %zu bytes took %zu bytes, %zu maps of it %zu\n", picture, one, maps,
                 many);
    return one > 0 && many > 0 && many < one + 2 * picture + maps * 16384 ? 0 : 1;
});
}  // namespace

// Maps that name one picture share it: the picture is read once, the images of the later maps read
// it from its file when they are shown, and the project stores it once, in its recovery copy, in
// the project saved and in a package, which open again with every map.
TEST_F(Import, MapsOfOnePictureShareItInMemoryAndOnDisk)
{
    const int kMaps = 300;
    Picture(folder + "/pic.jpg", 400, 300);
    octest::WriteFile(folder + "/page.html", MapsOfOnePicture(kMaps, "pic.jpg"));
    octest::WriteFile(folder + "/first.html", MapsOfOnePicture(1, "pic.jpg"));
    EXPECT_EQ(octest::RunRoutine(kOnePicture, octest::MeasuringMemory({{"OCTEST_PAGE", folder + "/page.html"},
                                                                       {"OCTEST_FIRST", folder + "/first.html"},
                                                                       {"OCTEST_PIXELS", std::to_string(400 * 300)},
                                                                       {"OCTEST_MAPS", std::to_string(kMaps)}})),
              0);

    ASSERT_TRUE(ReadFile(folder + "/page.html")) << messages;
    const std::string recovery = octest::MakeTempDir("recovery");
    {
        projtest::Recovery on(recovery);
        doc->SaveInTempFile();
        ASSERT_FALSE(doc->m_AutoSaveName.empty());
        // The copy, the name of the project it stands for, and the first image's pixels.
        EXPECT_LE(projtest::FilesIn(projtest::S(doc->m_AutoSaveName) + ".ocp").size(), 3u);
        const std::string project = folder + "/maps.ocp", package = folder + "/maps.zip";
        ASSERT_TRUE(doc->OnSaveDocument(W(project)));
        // The project stream, the first image's pixels and one copy of the picture.
        EXPECT_EQ(projtest::FilesIn(project).size(), 3u) << testing::PrintToString(projtest::FilesIn(project));
        doc->OnSaveDocument(W(package));
        doc->RemoveTempFile();
        for (const std::string& saved : {project, package})
        {
            SCOPED_TRACE(saved);
            std::unique_ptr<ocPanoramaDoc> opened = projtest::Open(saved);
            ASSERT_TRUE(opened);
            EXPECT_TRUE(EveryMapCameIn(*opened, kMaps));
        }
    }
}

// Cancel pressed while the maps are read ends the import at the next map, and the project is as it
// was: none of the images made so far stays.
TEST_F(Import, StoppedWhileReadingTheMapsTheProjectStaysAsItWas)
{
    Picture(folder + "/pic.jpg", 40, 30);
    octest::WriteFile(folder + "/page.html", MapsOfOnePicture(20000, "pic.jpg"));
    const size_t live = projtest::LiveImages();
    octest::CancellingUser user(
        [this](int position, bool hasCancel) { return hasCancel && importer.m_Pass == 2 && position >= 20; });
    EXPECT_FALSE(ReadFile(folder + "/page.html"));
    EXPECT_TRUE(user.Pressed());
    EXPECT_LE(user.UpdatesSincePressed(), 1);
    EXPECT_TRUE(doc->m_AllImages.IsEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(projtest::LiveImages(), live);
    EXPECT_EQ(messages.find("No imagemaps"), std::string::npos) << messages;
}

namespace
{
using Clock = std::chrono::steady_clock;

// Presses Cancel on the progress display as the user does: the click waits until the program lets
// the event loop run. A display no longer shown takes no click.
void PressCancel()
{
    wxTheApp->CallAfter([] {
        wxWindow* cancel = app->Progressing() ? app->m_progress->FindWindow(wxID_CANCEL) : nullptr;
        if (!cancel)
            return;
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
    });
}

// An importer whose user presses Cancel as the image of map number `clickAt` comes in.
class ClickedImport : public ocImagemapImport
{
public:
    explicit ClickedImport(size_t clickAt) : m_clickAt(clickAt) {}
    ocImage* ImportImage(wxString source, wxString title) override
    {
        if (++m_images == m_clickAt)
        {
            clicked = Clock::now();
            PressCancel();
        }
        return ocImagemapImport::ImportImage(source, title);
    }
    Clock::time_point clicked;

private:
    size_t m_images = 0;
    const size_t m_clickAt;
};
}  // namespace

// Cancel pressed at any moment of an import of thousands of maps, as the user presses it, ends the
// import within a second, and the project stays as it was: while the page is read, while its maps
// are looked for and read, and as the last map comes in.
TEST_F(Import, CancelEndsAnImportOfManyMapsWithinASecond)
{
    const size_t kMaps = 5000;
    Picture(folder + "/pic.jpg", 40, 30);
    const std::string page = folder + "/page.html";
    octest::WriteFile(page, MapsOfOnePicture(kMaps, "pic.jpg"));
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };

    // Not cancelled, every map comes in.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(ReadFile(page)) << messages;
    const Clock::duration whole = Clock::now() - start;
    ASSERT_EQ(Imported().size(), kMaps);

    const auto stopped = [&](ocImagemapImport& reader, Clock::time_point clicked, Clock::time_point ended,
                             bool imported) {
        EXPECT_FALSE(imported);
        EXPECT_TRUE(doc->m_AllImages.IsEmpty());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_LT(seconds(ended - clicked), 1.0) << "after the click";
        EXPECT_TRUE(reader.m_Maps.empty());
        octest::DiscardProgressDialog();
        app->ResetProgress();
    };
    for (size_t clickAt : {size_t(1), kMaps / 2, kMaps})
    {
        SCOPED_TRACE(testing::Message() << "clicked as map " << clickAt << " came in");
        doc.reset(new ocPanoramaDoc);
        ClickedImport reader(clickAt);
        const bool imported = reader.Import(nullptr, doc.get(), W(page));
        stopped(reader, reader.clicked, Clock::now(), imported);
    }
    // At moments of the whole import's time: while the page is read, and the maps looked for.
    for (double at : {0.02, 0.1, 0.4})
    {
        SCOPED_TRACE(testing::Message() << "clicked at " << at << " of the import's time");
        doc.reset(new ocPanoramaDoc);
        ocImagemapImport reader;
        const Clock::time_point begun = Clock::now();
        const Clock::time_point click = begun + std::chrono::duration_cast<Clock::duration>(whole * at);
        std::thread user([click] {
            std::this_thread::sleep_until(click);
            PressCancel();
        });
        const bool imported = reader.Import(nullptr, doc.get(), W(page));
        const Clock::time_point ended = Clock::now();
        user.join();
        if (ended < click)
        {
            std::fprintf(stderr, "The import ended before the click at %.3f s.\n", seconds(click - begun));
            wxTheApp->ProcessPendingEvents();
            continue;
        }
        stopped(reader, click, ended, imported);
    }
}
