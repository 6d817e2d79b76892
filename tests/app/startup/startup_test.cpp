// The program itself, started in the background with its own HOME and XDG folders: it reaches
// its main window in the order of its start-up, puts the window where the settings say, keeps
// the place the user gives it, and quits when its window is closed.
#include "support/app/octest_program.h"
#include "support/octest.h"

#include "document/project_support.h"

#include "services/LocalServers.h"
#include "startup/ocApplication.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const int kLimitSeconds = 60;

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '.' ? std::string("\\.") : std::string(1, c);
    return escaped;
}

class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = octest::MakeTempDir("program");
        for (const char* sub : {"home/.config/oculith", "home/.local/state", "home/.cache", "tmp"})
            fs::create_directories(m_root + "/" + sub);
        // The runtime trace shows the order of the start-up: its control file asks for the
        // program's own category.
        const std::string temp = m_root + "/tmp/oculith-" + std::to_string(getuid());
        mkdir(temp.c_str(), 0700);
        octest::WriteFile(temp + "/octrace.txt", "1000 2 100000 startup\n");
        m_tracePath = temp + "/octrace.txt";
        // A first start would ask for the licence and the language and show the update check's
        // instructions; these runs are past that, with automatic checks off.
        Seed("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
             "[Settings/Languages]\nlanguage=en_US\n");
    }

    void Seed(const std::string& text) { octest::WriteFile(ConfigPath(), text); }

    std::string ConfigPath() const { return m_root + "/home/.config/oculith/oculith.conf"; }

    std::map<std::string, std::string> Environment() const
    {
        return {{"HOME", m_root + "/home"},
                {"XDG_CONFIG_HOME", m_root + "/home/.config"},
                {"XDG_STATE_HOME", m_root + "/home/.local/state"},
                {"XDG_CACHE_HOME", m_root + "/home/.cache"},
                {"TMPDIR", m_root + "/tmp"},
                {"LANG", "C"},
                {"LC_ALL", ""}};
    }

    std::unique_ptr<octest::Program> Start()
    {
        return std::make_unique<octest::Program>(std::vector<std::string>{octest::BuildDir() + "/bin/oculith"},
                                                 Environment());
    }

    // The program's main window once it stands; 0 when it never came.
    unsigned long MainWindow(octest::Program& program)
    {
        return m_display.WaitForMainWindow(program, "The Oculith", kLimitSeconds);
    }

    int Quit(octest::Program& program, unsigned long window)
    {
        return m_display.CloseUntilExit(program, window, kLimitSeconds);
    }

    long Setting(const wxString& key)
    {
        wxFileInputStream in(ConfigPath());
        wxFileConfig config(in);
        return config.ReadLong("/Settings/Main window/" + key, -12345);
    }

    // The labels of the program's start-up markers, in the order written.
    std::vector<std::string> Markers()
    {
        std::istringstream lines(octest::ReadFile(m_tracePath));
        std::vector<std::string> labels;
        std::string line;
        while (std::getline(lines, line))
        {
            // "<count>. <category>.<label>[ text]"
            const size_t space = line.find(' ');
            if (space == std::string::npos || line.compare(space + 1, 2, "1.") != 0)
                continue;
            labels.push_back(line.substr(space + 3, line.find(' ', space + 1) - space - 3));
        }
        return labels;
    }

    std::string m_root;
    std::string m_tracePath;
    octest::Display m_display;
};

TEST_F(ProgramRun, ReachesItsMainWindowInStartupOrderAndQuitsWhenItIsClosed)
{
    ASSERT_TRUE(m_display.IsOpen());
    auto program = Start();
    const unsigned long window = MainWindow(*program);
    ASSERT_NE(window, 0u) << program->Errors();

    // No stored rectangle: the default size, centred on the screen; the wizard bar docked in it
    // then makes it as tall as the bar's pages need, moved up as far as it must to stay on the
    // screen.
    const octest::WindowRect screen = m_display.Screen();
    octest::WindowRect shown = m_display.Geometry(window);
    for (int wait = 0; wait < 200 && shown.height == 600; ++wait)
    {
        usleep(20000);
        shown = m_display.Geometry(window);
    }
    EXPECT_EQ(shown.x, (screen.width - 800) / 2);
    EXPECT_EQ(shown.y, std::max(0, std::min((screen.height - 600) / 2, screen.height - shown.height)));
    EXPECT_EQ(shown.width, 800);
    EXPECT_GT(shown.height, 600);

    EXPECT_EQ(Quit(*program, window), 0) << program->Errors();

    // No update dialog is due: the update step says so with its own marker.
    const std::vector<std::string> expected = {"1",  "2",  "3",  "4",  "5",    "6",    "7",      "8",
                                               "9",  "10", "11", "11.1", "11.2", "11.2.4", "11.3", "12",
                                               "13", "14", "15", "16", "18",   "19",   "99"};
    std::vector<std::string> markers = Markers();
    // The trace's own closing line follows the start-up's.
    ASSERT_GE(markers.size(), expected.size());
    markers.resize(expected.size());
    EXPECT_EQ(markers, expected);
    // The window's rectangle is written back.
    EXPECT_EQ(Setting("width"), 800);
    EXPECT_EQ(Setting("height"), shown.height);
    EXPECT_EQ(Setting("maximized"), 0);
}

TEST_F(ProgramRun, PutsItsWindowWhereTheSettingsSayAndKeepsThePlaceTheUserGivesIt)
{
    ASSERT_TRUE(m_display.IsOpen());
    Seed("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
         "[Settings/Languages]\nlanguage=en_US\n"
         "[Settings/Main window]\nleft=100\ntop=120\nwidth=900\nheight=700\n");
    {
        auto program = Start();
        const unsigned long window = MainWindow(*program);
        ASSERT_NE(window, 0u) << program->Errors();
        EXPECT_EQ(m_display.Geometry(window), (octest::WindowRect{100, 120, 900, 700}));

        // The user moves the window, then quits.
        m_display.MoveResize(window, {50, 60, 900, 700});
        EXPECT_EQ(Quit(*program, window), 0) << program->Errors();
    }
    EXPECT_EQ(Setting("left"), 50);
    EXPECT_EQ(Setting("top"), 60);
    EXPECT_EQ(Setting("width"), 900);
    EXPECT_EQ(Setting("height"), 700);

    // The next start puts it there again.
    auto program = Start();
    const unsigned long window = MainWindow(*program);
    ASSERT_NE(window, 0u) << program->Errors();
    EXPECT_EQ(m_display.Geometry(window), (octest::WindowRect{50, 60, 900, 700}));
    EXPECT_EQ(Quit(*program, window), 0) << program->Errors();
}

// The peak resident memory of process `pid` in bytes, as its status tells it; 0 when unknown.
size_t PeakResident(pid_t pid)
{
    std::istringstream status(octest::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) << 10;
    return 0;
}

// A weekly check is due at start-up, and the update service never ends its reply, or sends as
// fast as it is read a reply that claims a gigabyte: the program reaches its window all the same,
// at once, and its memory stays small while the service goes on.
TEST_F(ProgramRun, AnUpdateServiceThatNeverEndsItsReplyHoldsNeitherTheStartUpNorTheMemory)
{
    ASSERT_TRUE(m_display.IsOpen());
    for (const auto pace : {octest::EndlessHttpServer::Trickle, octest::EndlessHttpServer::Flood})
    {
        SCOPED_TRACE(pace == octest::EndlessHttpServer::Trickle ? "never ends" : "a gigabyte");
        octest::EndlessHttpServer server(pace);
        Seed("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=0\n"
             "[Settings/Languages]\nlanguage=en_US\n[Settings/Updates]\ncheckforupdate url=http://" +
             server.Host() + "/check?edition=%1\n");
        const auto started = std::chrono::steady_clock::now();
        auto program = Start();
        const unsigned long window = m_display.WaitForMainWindow(*program, "The Oculith", 30);
        ASSERT_NE(window, 0u) << program->Errors();
        // The window stands before the update step; the start-up's last marker comes after it.
        auto finished = [&] {
            const std::vector<std::string> markers = Markers();
            return std::find(markers.begin(), markers.end(), "99") != markers.end();
        };
        for (int wait = 0; wait < 200 && !finished(); ++wait)
            usleep(50000);
        EXPECT_TRUE(finished());
        // The splash screen alone stays three seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        // The service has had its connection and goes on sending for a while.
        for (int wait = 0; wait < 100 && server.Connections() == 0; ++wait)
            usleep(50000);
        EXPECT_EQ(server.Connections(), 1);
        sleep(3);
        EXPECT_LT(PeakResident(program->Pid()), octest::ResidentBound(size_t(400) << 20));
        // A reply refused by its size is reported when the check ends: the update dialog, which
        // the user closes. A reply that never ends is still being waited for.
        std::vector<unsigned long> others;
        for (int wait = 0; wait < 100 && others.empty() && pace == octest::EndlessHttpServer::Flood; ++wait)
        {
            for (unsigned long other : m_display.WindowsTitled(*program, ""))
                if (other != window)
                    others.push_back(other);
            usleep(50000);
        }
        EXPECT_EQ(others.size(), pace == octest::EndlessHttpServer::Flood ? 1u : 0u);
        for (unsigned long other : others)
            m_display.Close(other);
        EXPECT_EQ(Quit(*program, window), 0) << program->Errors();
    }
}

// Reading a project and drawing its panorama write many debug notes; the user's terminal gets
// none of them, the runtime trace gets them when it asks for them.
TEST_F(ProgramRun, KeepsItsDebugNotesOutOfTheErrorStream)
{
    ASSERT_TRUE(m_display.IsOpen());
    projtest::Project project;
    const std::string saved = project.dir + "/Hills.ocp";
    ASSERT_TRUE(project.doc->OnSaveDocument(projtest::W(saved)));
    // The save's progress dialog goes at idle time, before later tests take it for a parent.
    wxTheApp->ProcessIdle();
    octest::WriteFile(m_tracePath, "1000 10 100000 debug\n");

    octest::Program program({octest::BuildDir() + "/bin/oculith", saved}, Environment());
    const unsigned long window = m_display.WaitForMainWindow(program, "The Oculith - Hills.ocp", kLimitSeconds);
    ASSERT_NE(window, 0u) << program.Errors();
    EXPECT_EQ(Quit(program, window), 0) << program.Errors();

    EXPECT_EQ(program.Errors().find("Debug:"), std::string::npos) << program.Errors();
    EXPECT_NE(octest::ReadFile(m_tracePath).find("[Imported images:]"), std::string::npos);
}

// A project or an archive named on the command line as a file manager passes it: the bytes of its
// name, in UTF-8 or in the encoding of another system (Latin-1), under the C locale and a UTF-8
// one. It opens under its name. (The program is then ended: an archive opens as a project not yet
// saved, whose closing would ask.)
TEST_F(ProgramRun, OpensWhatTheCommandLineNamesWhateverTheEncodingOfItsName)
{
    ASSERT_TRUE(m_display.IsOpen());
    projtest::Project project;
    for (const char* name : {"caf\xC3\xA9.ocp", "caf\xE9.ocp", "caf\xC3\xA9.zip"})
    {
        const std::string named = project.dir + "/" + name;
        // A package is a copy, which never counts as the document's save.
        project.doc->OnSaveDocument(projtest::W(named));
        wxTheApp->ProcessIdle();
        ASSERT_TRUE(fs::exists(named));
        for (const char* locale : {"C", "C.UTF-8"})
        {
            SCOPED_TRACE(std::string(name) + " under " + locale);
            std::map<std::string, std::string> environment = Environment();
            environment["LC_ALL"] = locale;
            octest::Program program({octest::BuildDir() + "/bin/oculith", named}, environment);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
            while (m_display.WindowsTitled(program, "The Oculith - caf").empty() &&
                   std::chrono::steady_clock::now() < deadline && program.Wait(0) == -1)
                usleep(100000);
            EXPECT_FALSE(m_display.WindowsTitled(program, "The Oculith - caf").empty()) << program.Errors();
        }
    }
}

// Another core: the version text must be exactly the one the program was built for.
TEST(CoreVersion, OnlyTheExactVersionStarts)
{
    EXPECT_EQ(strCoreVersion, ocApplication::RequiredCoreVersion);
    for (const char* other : {"5.21", "5.3", "5.2 ", "4.2", ""})
    {
        EXPECT_EXIT(
            {
                strCoreVersion = other;
                wxTheApp->OnInit();
            },
            ::testing::ExitedWithCode(1),
            "version[[:space:]]+" + Escaped(other) + "[[:space:]]*doesn't[[:space:]]+match")
            << other;
    }
}

TEST(CoreVersion, BuildTextIsTheIdentityWithoutProductAndBraces)
{
    EXPECT_EQ(ocApplication::BuildText(), "2009.01.06.5.2.02760");
}
}  // namespace
