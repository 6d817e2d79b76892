// Help: topics from the help topic maps, addresses in the installed help or on the web, the start
// page when a topic does not open, and the links of the program's HTML windows.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "options/ocOptionsPage.h"
#include "startup/ocApplication.h"
#include "startup/ocHtmlWindow.h"

#include "dialogs/ocLocalizedDialog.h"

#include "services/ocApp_help.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/textfile.h>
#include <wx/frame.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace
{
std::vector<wxString> g_opened;
// Which addresses the desktop can open: files that exist, and web addresses outside this list.
std::vector<wxString> g_unreachable;

bool RecordLaunch(const wxString& address, bool)
{
    for (const wxString& refused : g_unreachable)
        if (address == refused)
            return false;
    g_opened.push_back(address);
    return true;
}

class Help : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousLauncher = ocSetWebPageLauncher(RecordLaunch);
        g_opened.clear();
        g_unreachable.clear();
        m_resources = app->m_resourceFolder;
        m_helpFolder = app->m_helpFolder;
        m_helpUrl = app->m_helpUrl;
        app->m_resourceFolder = wxString(octest::MakeTempDir("resources")) + "/";
        app->m_helpUrl = "https://help.example/";
        app->m_helpFolder.clear();
    }

    void TearDown() override
    {
        ocSetWebPageLauncher(m_previousLauncher);
        app->m_resourceFolder = m_resources;
        app->m_helpFolder = m_helpFolder;
        app->m_helpUrl = m_helpUrl;
    }

    void Map(const std::string& name, const std::string& lines)
    {
        octest::WriteFile(std::string(app->m_resourceFolder.fn_str()) + name, lines);
    }

    ocWebPageLauncher m_previousLauncher = nullptr;
    wxString m_resources, m_helpFolder, m_helpUrl;
};

TEST_F(Help, TopicsComeFromEveryMapAndTheLaterMapWins)
{
    Map("a.hm", "tools.html 12316\n  spaced.html     12224  \nlonely.html\nnumberless.html x12\n");
    Map("b.hm", "later.html#colour 12316\r\n");
    Map("c.txt", "ignored.html 12316\n");
    EXPECT_EQ(octest::Application().HelpTopic(12316), "later.html#colour");
    EXPECT_EQ(octest::Application().HelpTopic(12224), "spaced.html");
    EXPECT_EQ(octest::Application().HelpTopic(12), "");
    EXPECT_EQ(octest::Application().HelpTopic(5), "");
}

TEST_F(Help, WebHelpCarriesThePageAndAnchorAsQuery)
{
    Map("oculith.hm", "tools.html#colour 12316\nhelp.html 7\n");
    app->Help(12316);
    app->Help(7);
    EXPECT_EQ(g_opened, (std::vector<wxString>{"https://help.example/help.html?p=tools.html&a=colour",
                                               "https://help.example/help.html"}));
}

// A browser opens an installed page at its section only from the page's address.
TEST_F(Help, InstalledHelpOpensThePageAtItsSectionOrElseTheStartPage)
{
    const wxString folder = wxString(octest::MakeTempDir("help")) + "/";
    octest::WriteFile(std::string((folder + "tools.html").fn_str()), "<html></html>");
    octest::WriteFile(std::string((folder + "help.html").fn_str()), "<html></html>");
    app->m_helpFolder = folder;
    Map("oculith.hm", "tools.html#colour 12316\nmissing.html 12224\nmissing.html#part 12225\ntools.html 7\n");

    for (int id : {12316, 12224, 12225, 7, -1})
        app->Help(id);
    EXPECT_EQ(g_opened, (std::vector<wxString>{wxFileSystem::FileNameToURL(folder + "tools.html") + "#colour",
                                               folder + "help.html", folder + "help.html", folder + "tools.html",
                                               folder + "help.html"}));
}

TEST_F(Help, NothingOpenedEndsInOneMessageThatSaysWhatFailed)
{
    const std::string site = app->m_webSite.ToStdString();
    const struct
    {
        bool localHelp;  // an installed help folder without the pages, else the web help
        std::vector<std::string> said;  // parts of the message, which the box may wrap between
    } cases[] = {
        // The web pages are there; the desktop could not open them.
        {false, {"No web browser could be started to show the help page", "https://help.example/help.html."}},
        {true, {"No help file found -- visit " + site}},
    };
    for (const auto& c : cases)
    {
        g_unreachable = {"https://help.example/help.html?p=tools.html", "https://help.example/help.html"};
        g_opened.clear();
        app->m_helpFolder = c.localHelp ? wxString(octest::MakeTempDir("emptyhelp")) + "/" : wxString();
        Map("oculith.hm", "tools.html 12316\n");
        ::testing::internal::CaptureStderr();
        app->Help(12316);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_opened.empty());
        for (const std::string& part : c.said)
            EXPECT_NE(shown.find(part), std::string::npos) << shown;
    }
}

TEST_F(Help, HtmlWindowLinksOpenTopicsAnchorsAndPages)
{
    Map("oculith.hm", "tools.html 12224\nzero.html 0\n");
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "links");
    ocHtmlWindow* window = new ocHtmlWindow(frame, wxID_ANY);
    window->SetPage("<html><body><a name=\"here\">here</a></body></html>");
    EXPECT_TRUE(window->IsKindOf(wxCLASSINFO(wxHtmlWindow)));
    EXPECT_STREQ(window->GetClassInfo()->GetClassName(), L"ocHtmlWindow");

    const char* links[] = {"12224", "", "#here", "#", "https://www.example.org/page.html", "+12224"};
    for (const char* link : links)
        window->OnLinkClicked(wxHtmlLinkInfo(link));
    EXPECT_EQ(g_opened, (std::vector<wxString>{"https://help.example/help.html?p=tools.html",
                                               "https://help.example/help.html?p=zero.html",
                                               "https://www.example.org/page.html",
                                               "https://help.example/help.html?p=tools.html"}));
    frame->Destroy();
}

// The help as installed, found as the installed program finds it (through its bin/ folder): its
// start page, and the topic maps that lead the help ids of the dialogs, the wizard's pages and the
// menu commands to pages and sections that are there.
class InstalledHelp : public Help
{
protected:
    void SetUp() override
    {
        Help::SetUp();
        app->m_resourceFolder = wxString::FromUTF8(octest::InstalledResources());
        app->HelpInitialize("en_US");
    }

    // Whether the page of `topic` exists in the installed help and holds its section, if it names one.
    static ::testing::AssertionResult Found(const wxString& topic)
    {
        const wxString page = app->m_helpFolder + topic.BeforeFirst('#');
        if (!wxFileName::FileExists(page))
            return ::testing::AssertionFailure() << "no page " << page;
        const wxString section = topic.AfterFirst('#');
        if (!section.empty() &&
            octest::ReadFile(std::string(page.fn_str())).find(" id=\"" + section.ToStdString() + "\"") ==
                std::string::npos)
            return ::testing::AssertionFailure() << "no section \"" << section << "\" in " << page;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(InstalledHelp, EveryHelpIdOfTheTableOpensItsOwnPage)
{
    ASSERT_FALSE(app->m_helpFolder.empty()) << "no installed help";
    const struct
    {
        int id;
        const char* page;
    } cases[] = {
        {12438, "dialogs.html"},  // the licence
        {12223, "dialogs.html"},  // Options
        {12280, "dialogs.html"},  // Trimming properties
        {104, "dialogs.html"},    // Trim imported image
        {1000, "wizard.html"},    {1100, "wizard.html"}, {1200, "wizard.html"}, {1300, "wizard.html"},
        {1400, "wizard.html"},    {1500, "wizard.html"}, {1600, "wizard.html"}, {1700, "wizard.html"},
        {1800, "wizard.html"},    {1900, "wizard.html"},
        {12057, "menus.html"},  // File > Import images...
        {-1, "help.html"},      // the contents
    };
    for (const auto& c : cases)
    {
        g_opened.clear();
        app->Help(c.id);
        ASSERT_EQ(g_opened.size(), 1u) << c.id;
        const wxString page = g_opened[0].BeforeFirst('#');
        const wxString file = page.StartsWith("file:") ? wxFileSystem::URLToFileName(page).GetFullPath() : page;
        std::error_code missing;
        EXPECT_TRUE(std::filesystem::equivalent(file.ToStdString(), (app->m_helpFolder + c.page).ToStdString(), missing))
            << c.id << " opened " << g_opened[0];
        if (c.id >= 0)
        {
            const wxString topic = octest::Application().HelpTopic(c.id);
            EXPECT_TRUE(Found(topic)) << c.id;
            EXPECT_EQ(g_opened[0].AfterFirst('#'), topic.AfterFirst('#')) << c.id;
        }
    }
}

TEST_F(InstalledHelp, EveryTopicOfTheMapsIsAnInstalledPageAndSection)
{
    wxArrayString maps;
    wxDir::GetAllFiles(app->m_resourceFolder, &maps, "*.hm", wxDIR_FILES);
    ASSERT_FALSE(maps.empty());
    for (const wxString& map : maps)
    {
        wxTextFile lines(map);
        ASSERT_TRUE(lines.Open(wxConvUTF8)) << map;
        for (size_t i = 0; i < lines.GetLineCount(); ++i)
            EXPECT_TRUE(Found(lines[i].BeforeFirst(' '))) << map << ":" << i + 1;
    }
}
}  // namespace

namespace
{
// The help id of every dialog and options page the program can make, by class name.
std::map<int, wxString> DialogAndPageHelpIds()
{
    std::map<int, wxString> ids;
    for (const wxClassInfo* info = wxClassInfo::GetFirst(); info; info = info->GetNext())
    {
        if (!info->IsDynamic())
            continue;
        if (info->IsKindOf(wxCLASSINFO(ocLocalizedDialog)))
        {
            ocLocalizedDialog* dialog = static_cast<ocLocalizedDialog*>(info->CreateObject());
            ids.emplace(static_cast<int>(dialog->m_helpId), info->GetClassName());
            dialog->Destroy();
        }
        else if (info->IsKindOf(wxCLASSINFO(ocOptionsPage)))
        {
            std::unique_ptr<ocOptionsPage> page(static_cast<ocOptionsPage*>(info->CreateObject()));
            ids.emplace(static_cast<int>(page->GetHelpId()), info->GetClassName());
        }
    }
    return ids;
}
}  // namespace

TEST_F(Help, EveryDialogPageAndTipHasATopicTheShippedHelpHolds)
{
    const wxString shipped = wxString::FromUTF8(octest::BuildDir() + "/share/oculith/");
    app->m_resourceFolder = shipped;
    std::map<int, wxString> ids = DialogAndPageHelpIds();
    ASSERT_GT(ids.size(), 20u);
    // Tips name their topics where they are shown.
    const std::pair<int, const char*> tips[] = {{123, "camera properties: new units"},
                                                {124, "thumbnails: an image out of date"},
                                                {125, "image properties: panoramic properties"},
                                                {128, "import: rotation commands"},
                                                {12224, "language: missing characters"},
                                                {11905, "alignment properties for auto stitch"},
                                                {11971, "camera properties for auto stitch"}};
    for (const auto& tip : tips)
        ids.emplace(tip.first, tip.second);
    for (const auto& [id, asker] : ids)
    {
        if (id == 0)
            continue;  // no topic of its own: the program's start page
        SCOPED_TRACE(asker.ToStdString() + " " + std::to_string(id));
        const wxString topic = octest::Application().HelpTopic(id);
        EXPECT_FALSE(topic.empty());
        const wxString page = topic.BeforeFirst('#');
        const wxString anchor = topic.AfterFirst('#');
        const std::string html = octest::ReadFile((shipped + "help/" + page).ToStdString());
        EXPECT_FALSE(html.empty()) << page;
        if (!anchor.empty())
        {
            EXPECT_NE(html.find("id=\"" + anchor.ToStdString() + "\""), std::string::npos) << topic;
        }
    }
}
