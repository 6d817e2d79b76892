// Thumbnail index pages, end to end: a new index page with its companions and helpers, its
// settings changed, each export's entry added or brought up to date, and the sample index of
// the template preview; pages read back by the template reader and by Python's HTML parser.
#include "image/save_support.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"
#include "web_fixture.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using webtest::Count;
using webtest::Probe;
using webtest::StartTags;
using webtest::Templates;
using webtest::TextOf;
using webtest::W;

namespace
{
ExportTemplateInfo ReadIndex(const std::string& path)
{
    ExportTemplateInfo info;
    EXPECT_TRUE(ocExport::ParseTemplate(W(path), &info, "<!--thumbtemplate", "thumbnails", true)) << info.m_Error;
    return info;
}

// Messages are wrapped: every run of white space counts as one space.
std::string Squashed(const std::string& said)
{
    return std::regex_replace(said, std::regex("\\s+"), " ");
}

// Every file and folder under the site and the user's temporary folder.
std::set<std::string> Listing(const std::string& site)
{
    std::set<std::string> names;
    for (const std::string& folder : {site, Cor_UserTempFolder().utf8_string()})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(entry.path().string());
    return names;
}

// The links of the entries in the page's thumbnail block, in page order.
std::vector<std::string> EntryLinks(const std::string& page)
{
    std::vector<std::string> links;
    for (const webtest::HtmlEvent& a : StartTags(Probe(page), "a"))
        links.push_back(a.attrs.at("href"));
    return links;
}

struct IndexPage : ::testing::Test
{
    void SetUp() override
    {
        folder = octest::MakeTempDir("index");
        site = folder + "/site";
        fs::create_directories(site);
    }

    void WriteTemplate(const std::string& name, const std::string& text) { octest::WriteFile(folder + "/" + name, text); }

    // A new index page made from the shipped index template.
    ExportTemplateInfo ShippedIndex(const std::string& title, int insert = ThumbInsertFirst)
    {
        ExportTemplateInfo templ = ReadIndex(Templates() + "Thumbnails.html");
        templ.m_Title = W(title);
        templ.m_Insert = insert;
        ocExport::ThumbIndexCreate(W(site + "/index.html"), templ);
        return ReadIndex(site + "/index.html");
    }

    bool ExportTo(ocExport& exporter, ocImage* image, const std::string& name, const ExportTemplateInfo& index)
    {
        ExportTemplateInfo page;
        EXPECT_TRUE(ocExport::ParseTemplate(W(Templates() + "Plain.html"), &page, "<!--webtemplate", wxString(), false));
        return exporter.Export(nullptr, image, W(site + "/" + name), nullptr, Vector2(1, 1), Vector2(0, 0), wxString(),
                               nullptr, &page, &index, false, 0, 0);
    }

    webtest::Pictures pictures;
    std::string folder;
    std::string site;
};

const char* const FramesTemplate =
    "<html><head><title>Tmpl</title>\r\n"
    "<!--thumbtemplate\r\n    width=100\r\n    height=50\r\n    method=\"scale to fit\"\r\n"
    "    action=\"kept nowhere\"\r\n    file=\"style.css\"\r\n    file=\"README\"\r\n    file=\"100\\%.css\"\r\n-->\r\n"
    "</head><body><h1>=indextitle=</h1>\r\n"
    "<a href=\"frames_left%20side.html\">left</a> <img src=\"frames_bg.gif\"> <link href=\"style.css\">\r\n"
    "<DIV ID=\"thumbnails\"><a href=\"=page=\"><img src=\"=thumb=\" width=\"1\" height=\"1\" alt=\"\">=title= "
    "<span style=\"width:100%\">--</span></a>\r\n</DIV></body></html>";
}  // namespace

TEST_F(IndexPage, CreationBringsTheTemplatesFilesAlong)
{
    WriteTemplate("frames.html", FramesTemplate);
    WriteTemplate("frames_left side.html", "<title>Side</title><p>=indextitle=</p><a href=\"frames.html\">up</a>");
    WriteTemplate("frames_bg.gif", "GIF89a");
    WriteTemplate("style.css", "p { color: red }");
    WriteTemplate("README", "read me");
    WriteTemplate("100%.css", "b {}");
    octest::WriteFile(site + "/style.css", "the site's own style");

    ExportTemplateInfo templ = ReadIndex(folder + "/frames.html");
    ASSERT_EQ(templ.m_Files.GetCount(), 6u);
    const std::string title = "Sun & \"Sea\" <b>";
    templ.m_Title = W(title);
    templ.m_Method = 7;
    templ.m_Insert = 5;
    templ.m_Width = 90;
    const std::string page = site + "/my index.htm";
    ocExport::ThumbIndexCreate(W(page), templ);

    // Pages are named after the new page and take its extension; other files keep theirs, and a
    // file the site already has is left as it is.
    EXPECT_TRUE(fs::exists(site + "/my index_left side.htm"));
    EXPECT_EQ(octest::ReadFile(site + "/my index_bg.gif"), "GIF89a");
    EXPECT_EQ(octest::ReadFile(site + "/style.css"), "the site's own style");
    EXPECT_EQ(octest::ReadFile(site + "/README"), "read me");
    EXPECT_EQ(octest::ReadFile(site + "/100%.css"), "b {}");

    const std::string bytes = octest::ReadFile(page);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_NE(bytes.find("<!--thumbtemplate\n    width=90\n    height=50\n    method=\"scale to fit height and crop\"\n"
                         "    insert=\"insert newest thumbnail last\"\n    file=\"style.css\"\n    file=\"README\"\n"
                         "    file=\"100\\%.css\"\n-->"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(Count(bytes, "action="), 0u);
    // The thumbnail block moved into the code comment just before the end of the head.
    EXPECT_NE(bytes.find("<!--thumbcode %3ca href=\"=page=\"%3e%3cimg src=\"=thumb=\" width=\"1\" height=\"1\" "
                         "alt=\"\"%3e=title= %3cspan style=\"width:100%\"%3e%2d%2d%3c/span%3e%3c/a%3e\n-->\n</head>"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("<DIV ID=\"thumbnails\"></DIV>"), std::string::npos);
    EXPECT_NE(bytes.find("href=\"my%20index_left%20side.htm\""), std::string::npos);
    EXPECT_NE(bytes.find("src=\"my%20index_bg.gif\""), std::string::npos);

    const auto events = Probe(page, "iso-8859-1");
    EXPECT_EQ(TextOf(events, "title"), title);
    EXPECT_EQ(TextOf(events, "h1"), title);
    const auto side = Probe(site + "/my index_left side.htm", "iso-8859-1");
    EXPECT_EQ(TextOf(side, "p"), title);
    EXPECT_EQ(StartTags(side, "a")[0].attrs.at("href"), "my%20index.htm");

    // The new page reads back as an index page with the chosen settings and its files.
    const ExportTemplateInfo made = ReadIndex(page);
    EXPECT_EQ(made.m_Width, 90);
    EXPECT_EQ(made.m_Insert, ThumbInsertLast);
    EXPECT_EQ(made.m_Method, ThumbMethodFitHeightAndCrop);
    wxArrayString names;
    for (size_t i = 0; i < made.m_Files.GetCount(); ++i)
        names.Add(made.m_Files[i].m_Path.AfterLast('/'));
    EXPECT_NE(names.Index("100%.css"), wxNOT_FOUND) << made.m_Error;
    EXPECT_NE(names.Index("README"), wxNOT_FOUND);
}

TEST_F(IndexPage, CodeCommentPlacement)
{
    struct Case
    {
        const char* page;
        const char* made;
    };
    const Case cases[] = {
        {"<body><div id=thumbnails>x</div></body>", "<!--thumbcode x-->\n<body><div id=thumbnails></div></body>"},
        {"<p><div id=thumbnails>x</div>", "<!--thumbcode x-->\n<p><div id=thumbnails></div>"},
        {"<head></head><div id=thumbnails><p>a", "<head><!--thumbcode -->\n</head><div id=thumbnails><p>a"},
        {"<div id=other>x</div>", "<div id=other>x</div>"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        const std::string name = "t" + std::to_string(++n) + ".html";
        WriteTemplate(name, c.page);
        ExportTemplateInfo templ;
        templ.m_Name = W(name.substr(0, name.size() - 5));
        templ.m_Files.Add(ExportFileInfo(W(folder + "/" + name), true));
        templ.m_Files[0].m_Html = true;
        ocExport::ThumbIndexCreate(W(site + "/" + name), templ);
        EXPECT_EQ(octest::ReadFile(site + "/" + name), c.made);
    }
}

TEST_F(IndexPage, ChangingTheSettingsRewritesOnlyTheHeader)
{
    ExportTemplateInfo index = ShippedIndex("Trips");
    const std::string page = site + "/index.html";
    std::string before = octest::ReadFile(page);
    // The page keeps its own line ends; only the header is new.
    const size_t body = before.find("<body>");
    before.replace(body, 6, "<body>\r\n");
    octest::WriteFile(page, before);
    index = ReadIndex(page);
    index.m_Width = 90;
    index.m_Height = 60;
    index.m_Method = ThumbMethodFit;
    index.m_Insert = ThumbInsertLast;
    ocExport::ThumbIndexChange(W(page), index);

    EXPECT_EQ(octest::ReadFile(page + ".BAK"), before);
    const ExportTemplateInfo changed = ReadIndex(page);
    EXPECT_EQ(changed.m_Width, 90);
    EXPECT_EQ(changed.m_Height, 60);
    EXPECT_EQ(changed.m_Method, ThumbMethodFit);
    EXPECT_EQ(changed.m_Insert, ThumbInsertLast);
    const std::string after = octest::ReadFile(page);
    EXPECT_NE(after.find("<body>\r\n"), std::string::npos);
    EXPECT_EQ(after.substr(after.find("-->")), before.substr(before.find("-->")));

    // A listed page without a header is neither changed nor backed up.
    octest::WriteFile(site + "/plain.html", "<p>no header</p>");
    index.m_Files.Add(ExportFileInfo(W(site + "/plain.html"), false));
    index.m_Files.Last().m_Html = true;
    ocExport::ThumbIndexChange(W(page), index);
    EXPECT_EQ(octest::ReadFile(site + "/plain.html"), "<p>no header</p>");
    EXPECT_FALSE(fs::exists(site + "/plain.html.BAK"));
}

TEST_F(IndexPage, EachExportAddsItsEntryOnce)
{
    ExportTemplateInfo index = ShippedIndex("Trips");
    const std::string page = site + "/index.html";
    ocImage* harbour = pictures.Synthetic(400, 100);
    harbour->m_NotesTitle = "Sun & Sea \"at dawn\"";
    ocImage* bay = pictures.Synthetic(200, 100);
    bay->m_NotesTitle = "Bay";

    ocExport jpeg;
    ASSERT_TRUE(ExportTo(jpeg, harbour, "harbour view.jpg", index));
    EXPECT_EQ(jpeg.m_IndexFile, W(page));
    EXPECT_EQ(jpeg.HtmlPreviewFilename(), W(page));
    ASSERT_TRUE(ExportTo(jpeg, bay, "bay.jpg", index));
    // Newest first.
    EXPECT_EQ(EntryLinks(page), (std::vector<std::string>{"bay.html", "harbour%20view.html"}));

    const auto events = Probe(page);
    const auto thumbs = StartTags(events, "img");
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(thumbs[1].attrs.at("src"), "harbour%20view_thumb.jpg");
    EXPECT_EQ(thumbs[1].attrs.at("alt"), "Sun & Sea \"at dawn\"");
    EXPECT_EQ(thumbs[1].attrs.at("width"), "160");
    EXPECT_EQ(thumbs[1].attrs.at("height"), "80");
    EXPECT_EQ(StartTags(events, "a")[1].attrs.at("title"), "Sun & Sea \"at dawn\"");
    EXPECT_TRUE(fs::exists(site + "/harbour view_thumb.jpg"));

    // Re-exported with the same box: nothing changes, nothing is rewritten.
    const std::string once = octest::ReadFile(page);
    const std::string backup = octest::ReadFile(page + ".BAK");
    ASSERT_TRUE(ExportTo(jpeg, harbour, "harbour view.jpg", index));
    EXPECT_EQ(octest::ReadFile(page), once);
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), backup);

    // With a narrower box the entry stays single and its thumbnail takes the new size.
    index.m_Width = 100;
    ocExport::ThumbIndexChange(W(page), index);
    index = ReadIndex(page);
    const std::string changed = octest::ReadFile(page);
    ASSERT_TRUE(ExportTo(jpeg, harbour, "harbour view.jpg", index));
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), changed);
    EXPECT_EQ(EntryLinks(page).size(), 2u);
    EXPECT_EQ(StartTags(Probe(page), "img")[1].attrs.at("width"), "100");
    EXPECT_EQ(StartTags(Probe(page), "img")[0].attrs.at("width"), "160");

    // Newest last.
    index.m_Insert = ThumbInsertLast;
    ocExport::ThumbIndexChange(W(page), index);
    index = ReadIndex(page);
    ASSERT_TRUE(ExportTo(jpeg, pictures.Synthetic(50, 50), "cove.jpg", index));
    EXPECT_EQ(EntryLinks(page), (std::vector<std::string>{"bay.html", "harbour%20view.html", "cove.html"}));
}

// An index page the user wrote into in UTF-8 with a byte of another set: each entry goes in and
// each change of the settings changes the header, and not a byte of the user's besides.
TEST_F(IndexPage, EntriesAndSettingsLeaveTheUsersBytesAsTheyWere)
{
    ExportTemplateInfo index = ShippedIndex("Trips");
    const std::string page = site + "/index.html";
    std::string before = octest::ReadFile(page);
    const std::string mine = "<p>Caf\xc3\xa9 M\xc3\xbcnchen \x93quoted\x94 \xff</p>\r\n";
    before.insert(before.find("<body>") + 6, mine);
    octest::WriteFile(page, before);
    index = ReadIndex(page);

    // Only put in: the page is the one before, with the entry at one place.
    const auto inserted = [](const std::string& was, const std::string& now) {
        size_t same = 0;
        while (same < was.size() && same < now.size() && was[same] == now[same])
            ++same;
        if (now.size() <= was.size() || now.compare(same + now.size() - was.size(), std::string::npos, was, same) != 0)
            return std::string("not one insertion");
        return now.substr(same, now.size() - was.size());
    };
    ocExport jpeg;
    ASSERT_TRUE(ExportTo(jpeg, pictures.Synthetic(40, 20), "bay.jpg", index));
    std::string after = octest::ReadFile(page);
    EXPECT_NE(inserted(before, after).find("bay.html"), std::string::npos) << inserted(before, after);
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), before);

    index.m_Width = 90;
    ocExport::ThumbIndexChange(W(page), index);
    before = after;
    after = octest::ReadFile(page);
    const size_t header = before.find("<!--thumbtemplate");
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(after.substr(0, header), before.substr(0, header));
    EXPECT_EQ(after.substr(after.find("-->", header)), before.substr(before.find("-->", header)));
    EXPECT_NE(after.find(mine), std::string::npos);
    EXPECT_EQ(ReadIndex(page).m_Width, 90);
}

// A disk that fills while an index page is written: the page stays as it was, nothing written
// part way is left beside it, and the user is told which page could not be written, whether an
// export adds its entry, a new index is made or the settings of an index change.
TEST_F(IndexPage, AnIndexPageThatCannotBeWrittenIsToldAndLeftAsItWas)
{
    // 200 KB of the page's own content, and room for 100 KB: the image and thumbnail fit.
    const std::string padding = "<!-- " + std::string(200000, 'x') + " -->\n</body>";
    std::string shipped = octest::ReadFile(Templates() + "Thumbnails.html");
    shipped.replace(shipped.find("</body>"), 7, padding);
    WriteTemplate("Padded.html", shipped);
    const std::string page = site + "/index.html";
    const struct
    {
        const char* what;
        std::string written;
        std::function<void(const ExportTemplateInfo&)> act;
        // What the act writes whole beside the page.
        std::set<std::string> made;
    } cases[] = {
        {"an export's entry", page,
         [&](const ExportTemplateInfo& index) {
             ocExport jpeg;
             EXPECT_TRUE(ExportTo(jpeg, pictures.Synthetic(64, 32), "pano.jpg", index));
             EXPECT_TRUE(jpeg.m_IndexFile.empty());
         },
         {site + "/pano.jpg", site + "/pano_thumb.jpg", site + "/pano.html"}},
        {"a new index", site + "/new.html",
         [&](const ExportTemplateInfo&) {
             ExportTemplateInfo templ = ReadIndex(folder + "/Padded.html");
             templ.m_Title = "Trips";
             EXPECT_FALSE(ocExport::ThumbIndexCreate(W(site + "/new.html"), templ));
         },
         {}},
        {"changed settings", page,
         [&](ExportTemplateInfo index) {
             index.m_Width = 90;
             ocExport::ThumbIndexChange(W(page), index);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExportTemplateInfo templ = ReadIndex(folder + "/Padded.html");
        templ.m_Title = "Trips";
        ASSERT_TRUE(ocExport::ThumbIndexCreate(W(page), templ));
        const ExportTemplateInfo index = ReadIndex(page);
        const std::string before = fs::exists(c.written) ? octest::ReadFile(c.written) : std::string();
        std::set<std::string> names = Listing(site);
        names.insert(c.made.begin(), c.made.end());
        testing::internal::CaptureStderr();
        {
            FileSizeLimit full(100000);
            c.act(index);
        }
        const std::string said = Squashed(testing::internal::GetCapturedStderr());
        EXPECT_EQ(Count(said, "Could not write " + c.written + ". Is the disk full or write protected?"), 1u) << said;
        EXPECT_EQ(fs::exists(c.written) ? octest::ReadFile(c.written) : std::string(), before);
        EXPECT_EQ(Listing(site), names) << "nothing written part way is left";
    }
}

TEST_F(IndexPage, AHandMadeIndexGetsSizesButNoEntries)
{
    const std::string page = site + "/hand.html";
    octest::WriteFile(page, "<!--thumbtemplate width=100 height=40 -->\r\n<div id=thumbnails>"
                            "<a href=\"old.html\"><img src=\"pano_thumb.jpg\" width=\"7\" height=\"7\"></a></div>");
    const ExportTemplateInfo index = ReadIndex(page);
    ocExport jpeg;
    ASSERT_TRUE(ExportTo(jpeg, pictures.Synthetic(300, 120), "pano.jpg", index));
    EXPECT_EQ(jpeg.m_IndexFile, W(page));
    // Only the sizes change; the page's own line ends stay.
    EXPECT_EQ(octest::ReadFile(page), "<!--thumbtemplate width=100 height=40 -->\r\n<div id=thumbnails>"
                                      "<a href=\"old.html\"><img src=\"pano_thumb.jpg\" width=\"100\" height=\"40\"></a>"
                                      "</div>");
}

TEST_F(IndexPage, SampleIndexShowsFiveEntries)
{
    app->m_tempFolder = W(octest::MakeTempDir("samples") + "/");
    const ExportTemplateInfo templ = ReadIndex(Templates() + "Thumbnails.html");
    std::vector<wxString> opened;
    static std::vector<wxString>* record;
    record = &opened;
    const ocWebPageLauncher previous = ocSetWebPageLauncher([](const wxString& page, bool) {
        record->push_back(page);
        return true;
    });

    ocExport preview;
    const wxString page = preview.ExportSampleIndex(nullptr, nullptr, &templ);
    EXPECT_TRUE(page.StartsWith(app->m_tempFolder + "_oc_Thumbnails_") && page.EndsWith(".html")) << page;
    EXPECT_EQ(preview.m_IndexTemplate, nullptr);
    EXPECT_TRUE(preview.Preview());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], page);

    const auto events = Probe(page.utf8_string());
    EXPECT_EQ(TextOf(events, "title"), "Lorem ipsum dolor sit amet");
    const auto thumbs = StartTags(events, "img");
    ASSERT_EQ(thumbs.size(), 5u);
    const char* const titles[] = {"vel illum dolore", "ex ea commodo consequat",
                                  "quis nostrud exerci tation ullamcorper suscipit",
                                  "sed diam nonummy nibh euismod tincidunt", "consectetuer adipiscing elit"};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(thumbs[i].attrs.at("alt"), titles[i]);
        EXPECT_EQ(thumbs[i].attrs.at("width"), "160");
        EXPECT_EQ(thumbs[i].attrs.at("height"), "80");
        // Thumbnail and link both lead to the sample picture beside the template.
        const fs::path picture = fs::path(app->m_tempFolder.utf8_string()) / thumbs[i].attrs.at("src");
        EXPECT_TRUE(fs::equivalent(picture, Templates() + "sample" + std::to_string(5 - i) + ".jpg"));
        EXPECT_EQ(StartTags(events, "a")[i].attrs.at("href"), thumbs[i].attrs.at("src"));
    }

    // A temporary folder that cannot be written: the page's problem is told once, no preview
    // follows.
    app->m_tempFolder = W(folder + "/no such folder/");
    ocExport failing;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(failing.ExportSampleIndex(nullptr, nullptr, &templ).empty());
    EXPECT_EQ(Count(Squashed(testing::internal::GetCapturedStderr()), "Could not write " + folder + "/no such folder/"),
              1u);
    EXPECT_FALSE(failing.Preview());
    ocSetWebPageLauncher(previous);
}
