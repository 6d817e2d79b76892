// Help: topics from the help topic maps, addresses in the installed help or on the web, the start
// page when a topic does not open, and the links of the program's HTML windows.
#include "app/help_text.h"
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
#include <wx/utils.h>

#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <regex>
#include <sstream>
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

// A section that a user reaches by Help says more than a window's title does.
TEST_F(InstalledHelp, EveryTopicOfTheMapsIsAnInstalledPageAndASectionWithSomethingToSay)
{
    const size_t fewestWords = 45;
    wxArrayString maps;
    wxDir::GetAllFiles(app->m_resourceFolder, &maps, "*.hm", wxDIR_FILES);
    ASSERT_FALSE(maps.empty());
    for (const wxString& map : maps)
    {
        wxTextFile lines(map);
        ASSERT_TRUE(lines.Open(wxConvUTF8)) << map;
        for (size_t i = 0; i < lines.GetLineCount(); ++i)
        {
            const wxString topic = lines[i].BeforeFirst(' ');
            EXPECT_TRUE(Found(topic)) << map << ":" << i + 1;
            std::string why;
            const std::string text = helptest::SectionText(app->m_helpFolder.utf8_string(), topic.utf8_string(), &why);
            EXPECT_GE(helptest::WordCount(text), fewestWords) << topic << ": " << text << why;
        }
    }
}

// Every link of every page leads to a page of the help and a section that page holds: no page
// leads to an address outside, which no setting names and no browser may reach.
TEST_F(InstalledHelp, EveryLinkOfThePagesLeadsToAPageAndSectionOfTheHelp)
{
    const std::string folder = app->m_helpFolder.utf8_string();
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path().filename().string());
    ASSERT_GT(pages.size(), 3u);
    const std::regex link("(href|src)=\"([^\"]*)\"");
    size_t links = 0;
    for (const std::string& page : pages)
    {
        const std::string html = octest::ReadFile(folder + page);
        for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
        {
            ++links;
            const std::string target = (*it)[2];
            SCOPED_TRACE(page + ": " + target);
            EXPECT_EQ(target.find(':'), std::string::npos) << "an address outside the help";
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const std::string section = hash == std::string::npos ? "" : target.substr(hash + 1);
            const std::string holder = file.empty() ? folder + page : folder + file;
            EXPECT_TRUE(std::filesystem::is_regular_file(holder));
            if (!section.empty())
            {
                EXPECT_NE(octest::ReadFile(holder).find("id=\"" + section + "\""), std::string::npos);
            }
        }
    }
    EXPECT_GT(links, pages.size());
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

namespace handover
{
// A browser registered as a user's desktop registers one: a desktop entry for web pages that the
// user's list of default applications chooses, which writes down each address it is handed.
class RegisteredBrowser
{
public:
    RegisteredBrowser() : m_root(octest::MakeTempDir("browser"))
    {
        for (const char* folder : {"/data/applications", "/config", "/bin", "/no-shared-data"})
            std::filesystem::create_directories(m_root + folder);
        const std::string program = m_root + "/bin/test-browser";
        // Each line: the address, a tab, and who started the browser (its parent's command line).
        octest::WriteFile(program, "#!/bin/sh\nprintf '%s\\t%s\\n' \"$1\" \"$(tr '\\0' ' ' < /proc/$PPID/cmdline)\" "
                                   ">> '" + m_root + "/calls.txt'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        octest::WriteFile(m_root + "/data/applications/test-browser.desktop",
                          "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + program +
                              " %u\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
        octest::WriteFile(m_root + "/config/mimeapps.list", "[Default Applications]\ntext/html=test-browser.desktop\n"
                                                            "x-scheme-handler/http=test-browser.desktop\n"
                                                            "x-scheme-handler/https=test-browser.desktop\n");
    }

    // The environment of a program on this desktop; without the shared data, the toolkit knows
    // no kind of file and leaves the page to the desktop's "xdg-open", which tells a page by its
    // contents.
    std::map<std::string, std::string> Environment(bool sharedData) const
    {
        std::map<std::string, std::string> env = {{"XDG_DATA_HOME", m_root + "/data"},
                                                  {"XDG_CONFIG_HOME", m_root + "/config"},
                                                  {"XDG_CACHE_HOME", m_root + "/cache"},
                                                  {"XDG_CURRENT_DESKTOP", ""},
                                                  {"DESKTOP_SESSION", ""}};
        if (!sharedData)
            env["XDG_DATA_DIRS"] = m_root + "/no-shared-data";
        return env;
    }

    // The addresses handed over so far, each with who started the browser, waiting a while for
    // the first: the desktop starts the browser on its own time.
    std::vector<std::pair<std::string, std::string>> Calls() const
    {
        std::vector<std::pair<std::string, std::string>> calls;
        for (int waited = 0; waited < 200; ++waited)
        {
            std::ifstream lines(m_root + "/calls.txt");
            for (std::string line; std::getline(lines, line);)
                calls.emplace_back(line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1));
            if (!calls.empty())
                break;
            wxMilliSleep(50);
        }
        return calls;
    }

private:
    std::string m_root;
};

// The page a browser shows for what it was handed, followed through a page that leads on at once,
// as the browser follows it: its file and section. Empty when it names no file.
std::string Shown(const std::string& handed)
{
    std::string address = handed;
    for (int step = 0; step < 2; ++step)
    {
        const std::string part = address.substr(0, address.find('#'));
        const std::string file = part.rfind("file:", 0) == 0
                                     ? wxFileSystem::URLToFileName(wxString::FromUTF8(part)).GetFullPath().utf8_string()
                                     : part;
        if (!std::filesystem::is_regular_file(file))
            return std::string();
        std::smatch refresh;
        const std::string html = octest::ReadFile(file);
        const std::string section = address.find('#') == std::string::npos ? "" : address.substr(address.find('#'));
        if (!std::regex_search(html, refresh, std::regex("http-equiv=\"refresh\" content=\"0; url=([^\"]*)\"")))
            return std::filesystem::canonical(file).string() + section;
        address = std::regex_replace(refresh[1].str(), std::regex("&amp;"), "&");
    }
    return std::string();
}

const char kOpenHelp[] = "open a help topic";
const octest::Routine kOpenHelpRoutine(kOpenHelp, [] {
    app->m_resourceFolder = wxString::FromUTF8(octest::InstalledResources());
    app->HelpInitialize("en_US");
    app->Help(std::atoi(std::getenv("OCTEST_HELP_ID")));
    return 0;
});

// The first help id of the maps whose topic names a section.
std::pair<int, std::string> TopicWithASection()
{
    std::istringstream lines(octest::ReadFile(octest::InstalledResources() + "oculith.hm"));
    for (std::string line; std::getline(lines, line);)
        if (line.find('#') != std::string::npos)
            return {std::atoi(line.substr(line.find(' ')).c_str()), line.substr(0, line.find(' '))};
    return {0, std::string()};
}
}  // namespace handover

// The address of a help page at its section reaches the browser in a form that opens that section,
// whether the toolkit hands it to the browser the desktop registered or leaves it to the desktop's
// own "xdg-open".
TEST(HelpHandOver, TheBrowserOpensTheTopicsSectionThroughTheToolkitAndThroughXdgOpen)
{
    ASSERT_EQ(octest::Run({"sh", "-c", "command -v xdg-open"}), 0) << "no xdg-open: scripts/setup.sh installs it";
    const auto [id, topic] = handover::TopicWithASection();
    ASSERT_FALSE(topic.empty());
    const std::string expected =
        std::filesystem::canonical(octest::InstalledResources() + "help/" + topic.substr(0, topic.find('#'))).string() +
        topic.substr(topic.find('#'));
    for (const bool sharedData : {true, false})
    {
        SCOPED_TRACE(sharedData ? "the toolkit's launch" : "xdg-open");
        handover::RegisteredBrowser browser;
        std::map<std::string, std::string> env = browser.Environment(sharedData);
        env["OCTEST_HELP_ID"] = std::to_string(id);
        EXPECT_EQ(octest::RunRoutine(handover::kOpenHelp, env), 0);
        const std::vector<std::pair<std::string, std::string>> calls = browser.Calls();
        ASSERT_EQ(calls.size(), 1u) << "the browser was not started";
        EXPECT_EQ(handover::Shown(calls[0].first), expected) << "handed " << calls[0].first;
        EXPECT_EQ(calls[0].second.find("xdg-open") != std::string::npos, !sharedData)
            << "started by " << calls[0].second;
    }
}
