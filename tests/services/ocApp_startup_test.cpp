// The start-up runs once per process, so each scenario runs this test program again as a child
// with its own HOME, XDG folders and TMPDIR, and checks what the child reports and leaves behind.
#include "support/octest.h"

#include "services/CoreGlobals.h"
#include "services/ocApp.h"
#include "webexport/ExportTemplateInfo.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/pen.h>
#include <wx/wfstream.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// Start-up build string used when OCTEST_BUILD is unset. The first scenario expects major version
// 5, version "5.2" and this whole text back from the settings file, so changing it means changing
// those expectations too.
const char kBuild[] = "{Oculith.2009.01.06.5.2.02760}";

// Runs in the child: the start-up, then a report of what it left in the application object.
TEST(StartupChild, DISABLED_Run)
{
    // Run can set OCTEST_BUILD for the child, which lets a scenario start as another build without
    // a second program.
    const char* build = getenv("OCTEST_BUILD");
    app->OnInit(wxString(build ? build : kBuild));
    // The _exit below runs no destructors, so entries still held in memory would be lost; the
    // parent reads the settings file afterwards.
    wxConfigBase::Get()->Flush();
    // One "name=value" line for each value. Run cuts at the first '=' and needs a name without
    // spaces, and the tests look the values up by these names.
    std::cout << "language=" << app->m_language << "\n"
              << "temp=" << app->m_tempFolder << "\n"
              << "prefix=" << app->m_tempPrefix << "\n"
              << "major=" << app->m_majorVersion << "\n"
              << "steps=" << app->m_progressSteps << "\n"
              << "interval=" << app->m_updateInterval << "\n"
              << "silent=" << app->m_silent << "\n"
              << "initializing=" << app->m_initializing << "\n"
              << "project=" << app->m_projectFolder << "\n"
              << "startproject=" << app->m_startProjectFolder << "\n"
              << "exports=" << app->m_exportList.m_wildcard << "\n"
              << "firstimport=" << app->m_importList.m_descriptions[0] << "\n"
              << "webtemplates=" << app->m_webTemplates.size() << "\n"
              << "indextemplates=" << app->m_indexTemplates.size() << "\n"
              << "thumbwidth=" << ImportedThumbnailWidth << "\n"
              << "displayintent=" << app->m_displayIntent << "\n";
    // The key is the same for each template, so the parent's map keeps just the last line. That is
    // enough to show that at least one template has been loaded.
    for (const ExportTemplateInfo* info : app->m_webTemplates)
        std::cout << "web=" << info->m_Name << " " << info->m_Width << "x" << info->m_Height << "\n";
    // Decimal "r,g,b", the form in which the colour scenario writes its expected values.
    const auto rgb = [](const wxColour& c) { return wxString::Format("%d,%d,%d", c.Red(), c.Green(), c.Blue()); };
    for (size_t i = 0; i < WXSIZEOF(DecorationColors); ++i)
    {
        // The entry points to the pen variable, which may still hold null. Printing "none" then
        // makes the comparison fail with a readable value instead of crashing the child.
        const DecorationColor& which = DecorationColors[i];
        std::cout << "color" << i << "=" << rgb(*which.colour) << "\n"
                  << "pen" << i << "=" << (*which.pen ? rgb((*which.pen)->GetColour()) : wxString("none")) << "\n";
    }
    // Keep the run from ending in the hang watchdog or in a shut-down the test does not look at.
    std::cout.flush();
    // Status 0 therefore means that the start-up returned and the report was written. _exit does
    // not flush C++ streams, hence the explicit flush before it.
    _exit(0);
}

struct StartupResult
{
    // Differs from the 0 and 1 the scenarios expect, so a result that was never filled in cannot
    // pass.
    int status = -1;
    std::map<std::string, std::string> values;
    std::string output;
    std::string errors;
};

// Gives each scenario a private folder tree that serves as the child's home. Several starts within
// one test share that tree, so a later child finds the settings an earlier one wrote; the tests on
// repeated starts and the seeded ones depend on this.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = octest::MakeTempDir("startup");
        for (const char* sub : {"home/.config", "home/.local/state", "tmp"})
            fs::create_directories(m_root + "/" + sub);
    }

    // Has to agree with the XDG_CONFIG_HOME that Run hands to the child, otherwise Seed and Read
    // would work on a file the child never opens.
    std::string ConfigPath() const { return m_root + "/home/.config/oculith/oculith.conf"; }

    // Seeds the child's configuration before it starts.
    void Seed(const std::string& text)
    {
        // Succeeds when the folder already exists, so the table tests can seed once per case.
        fs::create_directories(m_root + "/home/.config/oculith");
        octest::WriteFile(ConfigPath(), text);
    }

    // Starts exe as the child and collects its report. The child inherits the environment of this
    // process, so the variables are changed here, the child is run, and the old values are put
    // back before the output is parsed.
    StartupResult Run(const std::string& exe, const std::map<std::string, std::string>& env = {})
    {
        // An empty LC_ALL counts as unset for the C locale functions, so a value from the
        // developer's shell cannot override LANG.
        std::map<std::string, std::string> all = {
            {"HOME", m_root + "/home"},
            {"XDG_CONFIG_HOME", m_root + "/home/.config"},
            {"XDG_STATE_HOME", m_root + "/home/.local/state"},
            {"TMPDIR", m_root + "/tmp"},
            {"LANG", "C"},
            {"LC_ALL", ""},
        };
        // The caller's entries replace the defaults, as when a test passes its own TMPDIR.
        for (auto& e : env)
            all[e.first] = e.second;
        std::map<std::string, std::string> saved;
        for (auto& e : all)
        {
            const char* old = getenv(e.first.c_str());
            // The old value is copied before setenv, which may invalidate the pointer from getenv.
            // The "\x01" marks a variable that was not set at all, as opposed to one set to an
            // empty text.
            saved[e.first] = old ? old : std::string("\x01");
            setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        StartupResult result;
        // The child test is disabled so that a normal run skips it, which is why the first flag is
        // needed. The filter keeps the child from running the scenarios and starting children of
        // its own.
        result.status = octest::Run(
            {exe, "--gtest_also_run_disabled_tests", "--gtest_filter=StartupChild.DISABLED_Run"},
            &result.output, &result.errors);
        // Messages are word-wrapped; compare them as one line.
        for (char& c : result.errors)
            if (c == '\n')
                c = ' ';
        // A variable that did not exist is removed rather than emptied. OCTEST_BUILD left behind
        // would make the next child start as the wrong build.
        for (auto& e : saved)
        {
            if (e.second == "\x01")
                unsetenv(e.first.c_str());
            else
                setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        std::istringstream lines(result.output);
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t eq = line.find('=');
            // Without a space find returns npos, the largest size_t, so "steps=100" is taken as a
            // report line. In "Note: Google Test filter = ..." the first space is at 5 and the '='
            // at 25, so it goes to the branch below and cannot overwrite a reported value. A
            // repeated report name keeps its last value.
            if (eq != std::string::npos && line.find(' ') > eq)
                result.values[line.substr(0, eq)] = line.substr(eq + 1);
            else if (eq != std::string::npos)
                result.values[line.substr(0, eq)] += line.substr(eq + 1) + ";";
        }
        return result;
    }

    StartupResult Run(const std::map<std::string, std::string>& env = {})
    {
        return Run(ocApp::ExecutablePath().ToStdString(), env);
    }

    // Parses the file anew on each call, so it sees what the latest child wrote.
    wxString Read(const wxString& path)
    {
        wxFileInputStream in(ConfigPath());
        wxFileConfig config(in);
        // wxConfig otherwise replaces $NAME in a value while reading; the tests compare the text
        // as stored.
        config.SetExpandEnvVars(false);
        // Tells a missing entry from one that is present but empty.
        return config.Read(path, "<none>");
    }

    std::string m_root;
};

// Three starts share one home: the first writes the installation record, the second with the same
// build must leave the file alone, and the third with another build must write the record again.
TEST_F(Startup, ReachesTheEndAndRecordsTheInstallationOnce)
{
    const StartupResult first = Run();
    ASSERT_EQ(first.status, 0) << first.output;
    const auto& v = first.values;
    EXPECT_EQ(v.at("initializing"), "0");
    EXPECT_EQ(v.at("language"), "en_US");
    EXPECT_EQ(v.at("major"), "5");
    EXPECT_EQ(v.at("prefix"), "__oc5_");
    // The temporary folder is made from TMPDIR and the user's number, and the reported path ends
    // in a slash.
    EXPECT_EQ(v.at("temp"), m_root + "/tmp/oculith-" + std::to_string(getuid()) + "/");
    EXPECT_EQ(v.at("steps"), "100");
    EXPECT_EQ(v.at("interval"), "500");
    EXPECT_EQ(v.at("exports"),
              "JPEG (*.jpg)|*.jpg|TIFF (*.tif;*.tiff)|*.tif;*.tiff|Windows BMP (*.bmp)|*.bmp|"
              "PNG (*.png)|*.png|Layered Photoshop image (*.psd)|*.psd|Multiple TIFF (*.tiff)|*.tiff|"
              "All files (*.*)|*.*");
    EXPECT_EQ(v.at("firstimport"), "Basic image formats");
    // Compared with zero only, so adding a template does not break the test.
    EXPECT_NE(v.at("webtemplates"), "0");
    EXPECT_NE(v.at("indextemplates"), "0");
    EXPECT_FALSE(v.at("web").empty());

    const wxString installed = Read("/5/installed");
    EXPECT_EQ(installed, wxDateTime::Now().Format("%Y.%m.%d"));
    EXPECT_EQ(Read("/5/version"), "5.2");
    EXPECT_EQ(Read("/5/build"), kBuild);

    // Both built-in profiles hold the document's settings groups in full.
    for (const char* profile : {"Factory default settings", "New project default settings"})
    {
        wxFileInputStream in(ConfigPath());
        wxFileConfig config(in);
        const wxString group = wxString("/Profiles/") + profile + "/Blending properties";
        // Has to come before SetPath, which creates a group that does not exist and would make
        // this check pass every time.
        EXPECT_TRUE(config.HasGroup(group)) << group;
        config.SetPath(group);
        EXPECT_GT(config.GetNumberOfEntries(), 0u) << group;
    }

    // A second start of the same build rewrites neither the record nor the profiles.
    octest::WriteFile(ConfigPath(),
                      [&] {
                          // A rewrite on the same day would give the same date and go unnoticed,
                          // so the record is first moved to an old one. If the entry is missing,
                          // find gives npos and replace throws, which fails the test.
                          std::string text = octest::ReadFile(ConfigPath());
                          const std::string from = "installed=" + installed.ToStdString();
                          text.replace(text.find(from), from.size(), "installed=2001.02.03");
                          return text;
                      }());
    // Taken after the date was changed. Comparing the whole file also covers the profiles, not
    // just the record.
    const std::string before = octest::ReadFile(ConfigPath());
    ASSERT_EQ(Run().status, 0);
    EXPECT_EQ(Read("/5/installed"), "2001.02.03");
    EXPECT_EQ(octest::ReadFile(ConfigPath()), before);

    // Another build rewrites the record, with today's date.
    ASSERT_EQ(Run({{"OCTEST_BUILD", "{Oculith.2010.01.01.5.2.02800}"}}).status, 0);
    // Today's date has replaced 2001.02.03, so a differing build is enough to renew a record that
    // already exists.
    EXPECT_EQ(Read("/5/installed"), installed);
    EXPECT_EQ(Read("/5/build"), "{Oculith.2010.01.01.5.2.02800}");
}

TEST_F(Startup, DecorationColoursAreTheStoredOnesElseTheBuiltInOnes)
{
    // Stored colours are decimal numbers with red in the lowest byte: 255 is 255,0,0, then 65280 =
    // 255 * 256 is 0,255,0 and 16711680 = 255 * 65536 is 0,0,255. In the last case one entry is
    // missing and one is no number; each falls back to its built-in colour while the valid one is
    // kept.
    const struct
    {
        const char* stored;
        const char* active;
        const char* inactive;
        const char* selected;
    } cases[] = {
        {"", "255,112,112", "255,112,112", "255,16,16"},
        {"[Settings/Colors]\nactive decorations=255\ninactive decorations=65280\nselected decorations=16711680\n",
         "255,0,0", "0,255,0", "0,0,255"},
        {"[Settings/Colors]\nactive decorations=255\nselected decorations=blue\n", "255,0,0", "255,112,112",
         "255,16,16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Seed(c.stored);
        const StartupResult result = Run();
        ASSERT_EQ(result.status, 0) << result.output;
        // Same order as the entries of DecorationColors, since the child numbers its lines by
        // index.
        const char* const expected[] = {c.active, c.inactive, c.selected};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(result.values.at("color" + std::to_string(i)), expected[i]) << i;
            // The pen has to follow the colour; a pen still made from the built-in colour would
            // fail here.
            EXPECT_EQ(result.values.at("pen" + std::to_string(i)), expected[i]) << i;
        }
    }
}

TEST_F(Startup, ProgressSettingsTable)
{
    // The interval is 1000 ms divided by the rate: 3 gives 333 and 100 gives 10. A rate of 1000
    // would give 1 but is held at 10. Rate 0 gives no quotient, so it yields 500 and silent
    // progress; -1 steps also means silent, with the steps value kept.
    struct Case
    {
        const char* steps;
        const char* rate;
        const char* wantSteps;
        const char* wantInterval;
        const char* wantSilent;
    } cases[] = {
        {"-1", "2", "-1", "500", "1"},
        {"100", "0", "100", "500", "1"},
        {"100", "3", "100", "333", "0"},
        {"100", "100", "100", "10", "0"},
        {"100", "1000", "100", "10", "0"},
    };
    for (const Case& c : cases)
    {
        Seed(std::string("[Settings/Performance]\nprogress steps=") + c.steps + "\nprogress rate=" + c.rate +
             "\n");
        const StartupResult r = Run();
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.values.at("steps"), c.wantSteps) << c.steps << "/" << c.rate;
        EXPECT_EQ(r.values.at("interval"), c.wantInterval) << c.steps << "/" << c.rate;
        EXPECT_EQ(r.values.at("silent"), c.wantSilent) << c.steps << "/" << c.rate;
    }
}

// A number in the settings file is one the options pages could have set.
TEST_F(Startup, ThumbnailSizeAndDisplayIntentComeIntoTheOptionsRange)
{
    // The width is held within 10 to 1000 and the intent within 0 to 3. The stored 2 is too small
    // for a width but a valid intent, and 120 is the reverse. The first and last rows are the
    // limits of a 32-bit int.
    const struct
    {
        const char* stored;
        const char* width;
        const char* intent;
    } cases[] = {{"-2147483648", "10", "0"}, {"-1", "10", "0"}, {"2", "10", "2"}, {"120", "120", "3"},
                 {"2147483647", "1000", "3"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The same number goes into both entries, so one start checks both ranges.
        Seed(std::string("[Settings/Thumbnails]\nimported width=") + c.stored +
             "\n[Settings/Color management]\ndisplay intent=" + c.stored + "\n");
        const StartupResult r = Run();
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.values.at("thumbwidth"), c.width);
        EXPECT_EQ(r.values.at("displayintent"), c.intent);
    }
}

TEST_F(Startup, LanguageHandOverAndFolders)
{
    // The language entries sit in the version's own group "5", and the start-up has to carry them
    // over to the shared Settings group. Both a fixed and a recently used project folder are
    // given, to see which one wins.
    Seed("[5]\nlanguages installed=en_US de_DE\nlanguage=de_DE\n"
         "[Settings/Initial folders]\nproject=/fixed/projects\n"
         "[Settings/Recent folders]\nproject=/last/used/\n");
    const StartupResult r = Run();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Read("/Settings/Languages/languages installed"), "en_US de_DE");
    EXPECT_EQ(Read("/Settings/Languages/language"), "de_DE");
    EXPECT_EQ(r.values.at("language"), "de_DE");
    // The fixed initial folder wins over the recent one and gains the trailing slash it lacked in
    // the file.
    EXPECT_EQ(r.values.at("project"), "/fixed/projects/");
    EXPECT_EQ(r.values.at("startproject"), "/fixed/projects/");
    // The recent folder is overwritten as well, so /last/used/ is gone after the start.
    EXPECT_EQ(Read("/Settings/Recent folders/project"), "/fixed/projects/");
}

TEST_F(Startup, UnwritableTemporaryFolderIsFatal)
{
    // Permission bits do not stop root, so the read-only folder used further down would not make
    // the start-up fail.
    if (geteuid() == 0)
    {
        // root writes anywhere: a TMPDIR that is a plain file stands in for an unwritable folder.
        octest::WriteFile(m_root + "/notafolder", "x");
        const StartupResult r = Run({{"TMPDIR", m_root + "/notafolder"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errors.find("system temp folder: " + m_root + "/notafolder"), std::string::npos)
            << r.errors;
        return;
    }
    fs::create_directories(m_root + "/readonly");
    // Owner may list and enter the folder but create nothing in it.
    chmod((m_root + "/readonly").c_str(), 0500);
    const StartupResult r = Run({{"TMPDIR", m_root + "/readonly"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("system temp folder: " + m_root + "/readonly"), std::string::npos) << r.errors;
    // Makes the folder writable again for whoever clears the tree. The checks above are EXPECTs,
    // so this line is reached even when they fail.
    chmod((m_root + "/readonly").c_str(), 0700);
}

TEST_F(Startup, MissingCatalogIsFatal)
{
    // A copy of this program in a tree of its own, with the core's folder but no resources.
    const std::string tree = m_root + "/install";
    fs::create_directories(tree + "/bin");
    fs::create_directories(tree + "/lib");
    fs::create_directory_symlink(octest::BuildDir() + "/lib/oculith", tree + "/lib/oculith");
    const std::string exe = tree + "/bin/test_copy";
    // A real copy, so that the running program's own path lies inside the new tree, where no
    // catalogs are found.
    fs::copy_file(ocApp::ExecutablePath().ToStdString(), exe);
    const StartupResult r = Run(exe);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.errors.find("Can't start the application because the locale could not be initialized"),
              std::string::npos)
        << r.errors;
}
}  // namespace
