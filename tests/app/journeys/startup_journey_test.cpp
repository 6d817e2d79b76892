// The start-up as the user meets it: the update check it runs before the project named on the
// command line opens, and the language catalog it reads before any window.
#include "wizard_steps.h"

#include "journey_files.h"
#include "services/LocalServers.h"
#include "support/octest.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
// The settings of a returning user, in the wizard unless `wizard` says otherwise, English unless
// `language` says otherwise, with `updates` added.
std::string ReturningUser(const std::string& updates, bool wizard = true, const std::string& language = "en_US")
{
    return "[5]\neula accepted=1\n" + updates + "\n[Settings/Languages]\nlanguage=" + language +
           "\n[Wizard]\nuse wizard=" + (wizard ? "1" : "0") + "\n";
}

const char kNoChecks[] = "last check for updates=2009.01.06\nschedule check for updates=2";

// The files of a project folder, by name, with their bytes.
std::map<std::string, std::string> ProjectFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = octest::ReadFile(entry.path().string());
    return files;
}

class StartupJourney : public WizardSteps
{
protected:
    using Step = std::function<::testing::AssertionResult()>;

    // Runs `steps` in order up to the first that fails.
    static ::testing::AssertionResult Steps(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
            if (auto done = step(); !done)
                return done;
        return ::testing::AssertionSuccess();
    }

    // File > Exit (in the menu `exit` names), and the program ends.
    ::testing::AssertionResult Quit(const std::string& exit = "File>Exit")
    {
        if (auto chosen = ChooseMenu(exit); !chosen)
            return chosen;
        if (WaitForExit() != 0)
            return ::testing::AssertionFailure() << "the program did not end after File > Exit";
        return ::testing::AssertionSuccess();
    }

    // The hill photographs stitched through the wizard to its last step, which shows the
    // panorama, and saved there as the project `project` and as the archive `archive`.
    ::testing::AssertionResult MakeHillProject(const std::string& project, const std::string& archive)
    {
        SeedSettings(ReturningUser(kNoChecks));
        if (auto started = StartProgram(); !started)
            return started;
        return Steps({[&] { return WaitForStep("1/7 - Import your images"); },
                      [&] { return ImportInWizard(HillPhotos()); }, [&] { return Next("2/7"); },
                      [&] { return Next("3/7"); }, [&] { return Next("4/7"); }, [&] { return Next("5/7"); },
                      [&] { return Check("Partial panorama"); }, [&] { return Next("6/7"); },
                      [&] { return Next("7/7"); }, [&] { return WaitForPicture("ocPanoramaWindow", 60); },
                      [&] { return ChooseMenu("File>Save project"); },
                      [&] { return ChooseFile("Save As", project); },
                      [&] { return WaitForFile(project + "/OCP.ocp"); },
                      [&] { return ChooseMenu("File>Save project archive as..."); },
                      [&] { return ChooseFile("Save As", archive); }, [&] { return WaitForFile(archive); },
                      [&] { return Quit(); }});
    }

    // Starts the program with `named` on the command line and the settings `settings`; `first`
    // runs before the project is there. The project is then saved through File > Save project
    // as... into a new folder, always the same one, as the project names its files by their full
    // paths; the files saved, and the folder moved out of the way.
    std::map<std::string, std::string> OpenAndSaveAs(const std::string& named, const std::string& settings,
                                                     const std::function<::testing::AssertionResult()>& first)
    {
        const std::string saved = Home() + "/saved/hill.ocp";
        fs::remove_all(Home() + "/saved");
        fs::create_directories(Home() + "/saved");
        SeedSettings(settings);
        const std::string title = "The Oculith - " + fs::path(named).filename().string();
        EXPECT_TRUE(Steps({[&] { return StartProgram({named}); }, first,
                           [&] {
                               return WaitFor([&](const UiState& ui) { return ui.Window(title); },
                                              "the project named on the command line");
                           },
                           [&] { return ChooseMenu("File>Save project as..."); },
                           [&] { return ChooseFile("Save As", saved); },
                           [&] { return WaitForFile(saved + "/OCP.ocp"); }, [&] { return Quit(); }}));
        return fs::exists(saved) ? ProjectFiles(saved) : std::map<std::string, std::string>();
    }
};
}  // namespace

// "Check once a week, but ask each time", a week past: the reminder, OK, and Cancel while the
// update service is slow to answer. The project named on the command line then opens read whole:
// saved under a new name it holds the same pictures as when no check ran before it.
TEST_F(StartupJourney, ACancelledUpdateCheckLeavesTheProjectItOpensWhole)
{
    Answer("ocTip", "OK");
    const std::string project = Home() + "/hill.ocp", archive = Home() + "/hill.zip";
    ASSERT_TRUE(MakeHillProject(project, archive));
    const octest::Listener slow;  // takes the request and never answers
    const std::string reminded = ReturningUser(
        "last check for updates=2009.01.06\nschedule check for updates=1\ndays until next check for updates=7\n"
        "[Settings/Updates]\ncheckforupdate url=http://127.0.0.1:" +
        std::to_string(slow.Port()) + "/check?edition=%1");
    for (const std::string& named : {project, archive})
    {
        SCOPED_TRACE(named);
        const auto plain = OpenAndSaveAs(named, ReturningUser(kNoChecks), [] { return ::testing::AssertionSuccess(); });
        const auto cancelled = OpenAndSaveAs(named, reminded, [&] {
            return Steps({[&] { return WaitForText("since you checked for updates", "Check for software updates"); },
                          [&] { return Click("OK", "Check for software updates"); },
                          [&] { return WaitForText("Checking for software updates"); },
                          [&] { return Click("Cancel"); }});
        });
        ASSERT_GT(plain.size(), 3u);
        EXPECT_EQ(cancelled.size(), plain.size());
        for (const auto& [name, bytes] : plain)
        {
            SCOPED_TRACE(name);
            const auto found = cancelled.find(name);
            ASSERT_NE(found, cancelled.end());
            EXPECT_TRUE(found->second == bytes) << "differs from the save without a check";
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            {
                EXPECT_GT(Identify(Home() + "/saved/hill.ocp/" + name).spread, 0.01) << "a flat picture";
            }
        }
    }
}
}  // namespace journey

namespace journey
{
// A weekly check is due at start-up and its service is slow and failing; the user checks at once
// from the Help menu. The start-up's silent check, answered first, shows nothing in the middle of
// the user's check: the one dialog comes when the user's check has ended, and no second follows.
TEST_F(StartupJourney, TheSilentCheckLeavesItsFailureToTheUsersOwnCheck)
{
    Answer("ocTip", "OK");
    const std::chrono::seconds slow(15);
    octest::SlowHttpServer service(slow, "<html>Service unavailable</html>\n");
    SeedSettings(ReturningUser("last check for updates=2009.01.06\nschedule check for updates=0\n"
                               "[Settings/Updates]\ncheckforupdate url=http://" +
                                   service.Host() + "/check?edition=%1",
                               false));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ChooseMenu("Help>Check for software updates"));
    ASSERT_TRUE(WaitForText("Checking for software updates"));
    const std::string dialog = "Check for software updates";
    ASSERT_TRUE(WaitFor([&](const UiState& ui) { return ui.Window(dialog); }, "the check's outcome", 120));
    // The silent check's request was answered first, the user's second.
    EXPECT_EQ(service.Answered(), 2) << "an outcome in the middle of the user's check";
    ASSERT_TRUE(Click("Cancel", dialog));
    ASSERT_TRUE(WaitForWindowGone(dialog));
    // Whatever was still to come has come by now.
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return !ui.FindHolding("Checking for software updates"); },
                        "the end of the user's check", 120));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(Ui().Window(dialog)) << "a second dialog for the same failure";
    ASSERT_TRUE(Quit());
}
}  // namespace journey

namespace journey
{
namespace
{
// The built program installed under `prefix` as the README installs it: bin/, lib/oculith/ and
// share/oculith/, the program and its library linked rather than copied where the disk allows.
void InstallCopy(const std::string& prefix)
{
    const std::string build = octest::BuildDir();
    for (const char* part : {"bin/oculith", "lib/oculith"})
    {
        fs::create_directories(fs::path(prefix + "/" + part).parent_path());
        std::error_code linked;
        fs::copy(build + "/" + part, prefix + "/" + part,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
        if (linked)
            fs::copy(build + "/" + part, prefix + "/" + part, fs::copy_options::recursive);
    }
    fs::create_directories(prefix + "/share");
    fs::copy(build + "/share/oculith", prefix + "/share/oculith", fs::copy_options::recursive);
}

// `bytes` with the 32-bit little-endian word at `at` replaced by `value`.
std::string WithWord(std::string bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
}  // namespace

// The catalog of the language the user chose is damaged in the installed program: cut off, or with
// its table of texts or one of its texts placed far beyond its end. The program starts all the
// same, says which catalog it cannot use, and speaks English; the catalog whole, it speaks German.
TEST_F(StartupJourney, ADamagedLanguageCatalogIsToldAndTheProgramSpeaksEnglish)
{
    const std::string prefix = Root() + "/installed";
    InstallCopy(prefix);
    RunProgramAt(prefix + "/bin/oculith");
    const std::string catalog = prefix + "/share/oculith/languages/de/oculith.mo";
    const std::string whole = octest::ReadFile(catalog);
    ASSERT_GT(whole.size(), 28u);
    const uint32_t texts = Word(whole, 12);  // the table of the original texts
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"whole", whole},
        {"cut off in the middle", whole.substr(0, whole.size() / 2)},
        {"its table of texts far past its end", WithWord(whole, 12, 0x7ffffff0)},
        // Place and length add up past 4 GB, round to a small number in 32 bits.
        {"a text whose place wraps around", WithWord(WithWord(whole, texts, 0x100), texts + 4, 0xffffff80)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        octest::WriteFile(catalog, c.bytes);
        SeedSettings(ReturningUser(kNoChecks, false, "de"));
        ASSERT_TRUE(StartProgram());
        const bool damaged = c.bytes != whole;
        if (damaged)
        {
            ASSERT_TRUE(WaitForText("is damaged"));
            EXPECT_TRUE(Ui().FindHolding("languages/de/oculith.mo"));
            ASSERT_TRUE(Click("OK"));
        }
        const std::string check = damaged ? "Help>Check for software updates" : "Hilfe>Nach Software-Updates suchen";
        EXPECT_TRUE(WaitFor([&](const UiState& ui) { return ui.Menu(check); }, "the menu " + check));
        ASSERT_TRUE(Quit(damaged ? "File>Exit" : "Datei>Beenden"));
    }
}
}  // namespace journey
