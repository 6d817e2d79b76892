// Projects that reach the program without a file dialog: recovery copies found at start-up,
// offered for recovery or deletion one by one, and projects opened in a row.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "startup/ocApplication.h"
#include "startup/ocDirTraverser.h"
#include "frame/ocFrame.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "support/folder_snapshot.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string Name(const wxString& path)
{
    return fs::path(path.utf8_string()).filename().string();
}

// A message as one line: message boxes break long lines.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The text a message box shows.
std::string TextOf(wxDialog* dialog)
{
    ocTip* tip = dynamic_cast<ocTip*>(dialog);
    wxString text;
    for (size_t i = 0; tip && i < tip->m_items->GetCount(); ++i)
        text += tip->m_items->Item(i).m_text;
    return text.utf8_string();
}

const char kFolder[] = "OCTEST_RECOVERY_FOLDER";

// Recovery on in a run of its own, in the folder its environment names.
void RecoveryInFolderOfTheRun()
{
    app->WriteProfileString("Settings/Automatic recovery", "folder", wxString::FromUTF8(getenv(kFolder)));
    app->m_autoRecovery = true;
}

// A start-up's offer in a run of its own, as the file calls of its environment let it go: every
// message is answered Yes (or OK), and the run ends with the number of messages shown, which it
// writes to the file `kTold` too.
const char kOfferRun[] = "offer-recovery";
const char kTold[] = "OCTEST_TOLD";
const octest::Routine kOfferRunRoutine(kOfferRun, [] {
    RecoveryInFolderOfTheRun();
    std::string told;
    int count = 0;
    {
        octest::Interactive interactive;
        octest::AnswerDialogs answering([&](wxDialog* dialog) {
            told += TextOf(dialog) + "\n";
            ++count;
            return int(wxID_YES);
        });
        octest::Application().OfferRecovery();
    }
    octest::WriteFile(getenv(kTold), told);
    return count;
});

// A second running copy of the program: the hill project, changed, with its recovery copy in the
// folder `kFolder`; it makes the file `kReady` once the copy is written and keeps working on it.
const char kKeepCopy[] = "keep-a-recovery-copy";
const char kReady[] = "OCTEST_READY";
const octest::Routine kKeepCopyRoutine(kKeepCopy, [] {
    RecoveryInFolderOfTheRun();
    octest::MainFrame frame;
    ocPanoramaDoc* doc = octest::NewProject();
    if (!doc)
        return 1;
    octest::ImportHill(doc);
    doc->Modify(true);
    doc->SaveInTempFile();
    if (doc->m_AutoSaveName.empty())
        return 1;
    octest::WriteFile(getenv(kReady), doc->m_AutoSaveName.utf8_string());
    for (;;)
        pause();
});

class Recovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = octest::MakeTempDir("recovery");
        app->WriteProfileString("Settings/Automatic recovery", "folder", m_folder + "/");
        app->m_autoRecovery = true;
        m_prefix = app->m_tempPrefix.utf8_string();
    }
    void TearDown() override { app->WriteProfileString("Settings/Automatic recovery", "folder", wxString()); }
    octest::RecoverySwitchKept m_switch;

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // A new project saved as the recovery copy `name`, as a run that crashed leaves it.
    void LeaveACopy(const std::string& name)
    {
        wxDocument* made = octest::Application().m_docManager->CreateDocument(wxString(), wxDOC_NEW);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->OnSaveDocument(Path(name)));
        octest::Application().m_docManager->CloseDocuments(true);
    }

    // Runs the offer; each message is recorded and answered by `answer`.
    void Offer(std::function<int(const std::string&)> answer)
    {
        octest::Interactive interactive;
        octest::AnswerDialogs answering([&](wxDialog* dialog) {
            m_questions.push_back(TextOf(dialog));
            return answer(m_questions.back());
        });
        octest::Application().OfferRecovery();
    }

    // Each question answered with the next of `answers`, Cancel after them.
    void Offer(std::deque<int> answers)
    {
        Offer([&](const std::string&) {
            if (answers.empty())
                return int(wxID_CANCEL);
            const int next = answers.front();
            answers.pop_front();
            return next;
        });
    }

    std::string m_folder;
    std::string m_prefix;
    std::vector<std::string> m_questions;
};

TEST_F(Recovery, CandidatesAreCopiesAndProjectFoldersDirectlyInTheFolder)
{
    octest::WriteFile(Path(m_prefix + "1.ocp"), "x");
    octest::WriteFile(Path(m_prefix + "2.OCP"), "x");
    fs::create_directories(Path(m_prefix + "3.ocp"));
    octest::WriteFile(Path(m_prefix + "1_1.oci"), "x");
    octest::WriteFile(Path("other.ocp"), "x");
    fs::create_directories(Path("sub"));
    octest::WriteFile(Path("sub/" + m_prefix + "4.ocp"), "x");

    std::vector<std::string> names;
    for (const wxString& path : octest::Application().RecoveryCandidates(m_folder))
        names.push_back(Name(path));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{m_prefix + "1.ocp", m_prefix + "2.OCP", m_prefix + "3.ocp"}));
}

TEST_F(Recovery, DeletionIsConfirmedAndTakesTheCopysCompanionsOrItsFolderAndAnEmptyCopyGoesUnasked)
{
    octest::WriteFile(Path(m_prefix + "1.ocp"), "x");
    octest::WriteFile(Path(m_prefix + "1_1.oci"), "x");
    octest::WriteFile(Path(m_prefix + "1_2.oci"), "x");
    octest::WriteFile(Path(m_prefix + "11.oci"), "x");
    fs::create_directories(Path(m_prefix + "2.ocp"));
    octest::WriteFile(Path(m_prefix + "2.ocp/OCP.ocp"), "x");
    octest::WriteFile(Path(m_prefix + "2.ocp/image.oci"), "x");
    // No project file inside, only what a first copy cut short left: never asked about, and gone.
    fs::create_directories(Path(m_prefix + "3.ocp"));
    octest::WriteFile(Path(m_prefix + "3.ocp/.OCP.ocp.1a2b3c.part"), "x");

    // Both refused at the confirmation: everything stays and is offered again.
    Offer({wxID_NO, wxID_CANCEL, wxID_NO, wxID_CANCEL});
    ASSERT_EQ(m_questions.size(), 4u);
    EXPECT_TRUE(fs::exists(Path(m_prefix + "1.ocp")));
    EXPECT_TRUE(fs::exists(Path(m_prefix + "2.ocp/OCP.ocp")));
    for (const std::string& question : m_questions)
        EXPECT_EQ(question.find(m_prefix + "3.ocp"), std::string::npos) << question;
    EXPECT_FALSE(fs::exists(Path(m_prefix + "3.ocp")));

    m_questions.clear();
    Offer({wxID_NO, wxID_OK, wxID_NO, wxID_OK});
    ASSERT_EQ(m_questions.size(), 4u);
    EXPECT_FALSE(fs::exists(Path(m_prefix + "1.ocp")));
    EXPECT_FALSE(fs::exists(Path(m_prefix + "1_1.oci")));
    EXPECT_FALSE(fs::exists(Path(m_prefix + "1_2.oci")));
    EXPECT_TRUE(fs::exists(Path(m_prefix + "11.oci")));
    EXPECT_FALSE(fs::exists(Path(m_prefix + "2.ocp")));
    // The question of a project folder names its project file.
    bool namedFile = false;
    for (const std::string& question : m_questions)
        namedFile |= question.find(m_prefix + "2.ocp/OCP.ocp") != std::string::npos;
    EXPECT_TRUE(namedFile);
}

TEST_F(Recovery, ACopyAnotherRunningCopyWorksOnIsLeftAloneUntilThatRunEnds)
{
    const std::string ready = octest::MakeTempDir("ready") + "/ready";
    octest::BackgroundRoutine other(kKeepCopy, {{kFolder, m_folder + "/"}, {kReady, ready}});
    ASSERT_TRUE(other.WaitForFile(ready));
    const std::string copy = octest::ReadFile(ready) + ".ocp";
    ASSERT_TRUE(fs::exists(copy + "/OCP.ocp"));
    // A run's first copy being written: a folder without its project file yet, under its lock.
    fs::create_directories(Path(m_prefix + "900.ocp"));
    ocRecoveryLock held;
    ASSERT_EQ(held.Take(wxString::FromUTF8(Path(m_prefix + "900"))), ocRecoveryLock::Held);

    Offer({wxID_NO, wxID_OK});
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(fs::exists(copy + "/OCP.ocp"));
    EXPECT_TRUE(fs::exists(Path(m_prefix + "900.ocp")));

    // Those runs crash: the copy is offered and goes with its lock when the user says so; the
    // folder without a project file goes unasked.
    other.Kill();
    held.Release(false);
    Offer({wxID_NO, wxID_OK});
    ASSERT_EQ(m_questions.size(), 2u);
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_NE(entry.path().filename().string().rfind(m_prefix, 0), 0u) << entry.path();
}

// Anyone who may write to the recovery folder can put there, under a copy's name, a link to the
// user's own project. What is no file or folder of the program's, or whose lock's name something
// else has, is never offered, opened or deleted, nothing is looked at through a link, and the user
// is told once what was left.
TEST_F(Recovery, WhatIsNoCopyOfTheProgramsIsLeftAsItIsAndListedOnce)
{
    octest::MainFrame frame;
    const std::string user = octest::MakeTempDir("users-projects");
    fs::create_directories(user + "/victim.ocp");
    for (const char* file : {"OCP.ocp", "IMG_0001.JPG", "my_notes.txt"})
        octest::WriteFile(user + "/victim.ocp/" + file, std::string("the user's ") + file);
    octest::WriteFile(user + "/single.ocp", "the user's single-file project");
    const std::string p = m_prefix;
    fs::create_directory_symlink(user + "/victim.ocp", Path(p + "1.ocp"));
    fs::create_symlink(user + "/single.ocp", Path(p + "2.ocp"));
    fs::create_directories(Path(p + "3.ocp"));
    fs::create_symlink(user + "/victim.ocp/OCP.ocp", Path(p + "3.ocp/OCP.ocp"));
    ASSERT_EQ(mkfifo(Path(p + "4.ocp").c_str(), 0600), 0);
    // Copies whose locks' names are taken by a folder and by a link.
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(p + "5.ocp"));
    fs::create_directories(Path(p + "5.lock"));
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(p + "6.ocp"));
    fs::create_symlink(user + "/single.ocp", Path(p + "6.lock"));
    const octest::FolderSnapshot before = octest::SnapshotOf(m_folder, octest::SnapshotOf(user));

    Offer([](const std::string&) { return int(wxID_YES); });
    EXPECT_EQ(octest::Differences(before, octest::SnapshotOf(m_folder, before)), std::vector<std::string>());
    ASSERT_EQ(m_questions.size(), 1u);
    const std::string told = OneLine(m_questions[0]);
    EXPECT_EQ(told.find("Recover?"), std::string::npos) << told;
    EXPECT_NE(told.find("left as they are"), std::string::npos) << told;
    for (const char* number : {"1", "2", "3", "4", "5", "6"})
        EXPECT_NE(told.find(p + number + ".ocp"), std::string::npos) << number << ": " << told;
    for (const char* number : {"5", "6"})
        EXPECT_NE(told.find(p + number + ".lock"), std::string::npos) << number << ": " << told;
    EXPECT_EQ(octest::Application().m_docManager->GetCurrentDocument(), nullptr);
}

// Where no lock can be taken (a network home without its lock service), a copy may be another
// running copy's live work: it is left as it is, no lock file stays behind, and the user is told
// once.
TEST_F(Recovery, ACopyWhoseLockCannotBeTakenIsLeftAndTheUserToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(m_prefix + "1.ocp"));
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(m_prefix + "2.ocp"));
    const octest::FolderSnapshot before = octest::SnapshotOf(m_folder);
    const std::string told = octest::MakeTempDir("told") + "/told";
    // Told once of the copies, and once that settings may be lost, as the settings file cannot be
    // locked either.
    EXPECT_EQ(octest::RunRoutine(kOfferRun, octest::WithFileCalls({{"OCTEST_NO_LOCKS", "1"},
                                                                   {kFolder, m_folder + "/"},
                                                                   {kTold, told}})),
              2);
    const std::string text = OneLine(octest::ReadFile(told));
    EXPECT_EQ(octest::Count(text, "cannot be locked"), 1u) << text;
    EXPECT_EQ(text.find("Recover?"), std::string::npos) << text;
    for (const char* number : {"1", "2"})
        EXPECT_NE(text.find(m_prefix + number + ".lock cannot be made or taken"), std::string::npos) << text;
    EXPECT_EQ(octest::Differences(before, octest::SnapshotOf(m_folder)), std::vector<std::string>());
}

TEST_F(Recovery, CopiesOfProjectsNeverSavedAreToldApartByWhenTheyWereWritten)
{
    // Two runs that crashed with an unsaved project each.
    for (const char* number : {"1", "2"})
    {
        octest::WriteFile(Path(m_prefix + number + ".ocp"), "x");
        octest::WriteFile(Path(m_prefix + number + "_Name.txt"), "unnamed");
    }
    const auto at = [](int hour) {
        return fs::file_time_type::clock::now() - std::chrono::hours(24 * 400 + hour);
    };
    fs::last_write_time(Path(m_prefix + "1.ocp"), at(0));
    fs::last_write_time(Path(m_prefix + "2.ocp"), at(5));

    Offer({wxID_NO, wxID_CANCEL, wxID_NO, wxID_CANCEL});
    ASSERT_EQ(m_questions.size(), 4u);
    std::vector<std::string> offers, deletions;
    for (size_t n = 0; n < m_questions.size(); n += 2)
    {
        offers.push_back(OneLine(m_questions[n]));
        deletions.push_back(OneLine(m_questions[n + 1]));
    }
    for (const std::string& offer : offers)
        EXPECT_NE(offer.find("Found project file unnamed (recovery copy saved "), std::string::npos) << offer;
    for (const std::string& deletion : deletions)
        EXPECT_NE(deletion.find("delete the recovery copy of unnamed saved "), std::string::npos) << deletion;
    EXPECT_NE(offers[0], offers[1]);
    EXPECT_NE(deletions[0], deletions[1]);
}

TEST_F(Recovery, CompanionsAreFoundByTheCopysNameNotByAPattern)
{
    // A name holding a wildcard character would, as a listing pattern, take other files with it.
    octest::WriteFile(Path(m_prefix + "*.ocp"), "x");
    octest::WriteFile(Path(m_prefix + "*_1.bmp"), "x");
    octest::WriteFile(Path(m_prefix + "X_1.bmp"), "x");
    octest::WriteFile(Path(m_prefix + "?_1.bmp"), "x");
    Offer({wxID_NO, wxID_OK});
    ASSERT_EQ(m_questions.size(), 2u);
    EXPECT_FALSE(fs::exists(Path(m_prefix + "*.ocp")));
    EXPECT_FALSE(fs::exists(Path(m_prefix + "*_1.bmp")));
    EXPECT_TRUE(fs::exists(Path(m_prefix + "X_1.bmp")));
    EXPECT_TRUE(fs::exists(Path(m_prefix + "?_1.bmp")));
}

TEST_F(Recovery, NothingIsOfferedWhileRecoveryIsOff)
{
    octest::WriteFile(Path(m_prefix + "1.ocp"), "x");
    app->m_autoRecovery = false;
    Offer({wxID_NO, wxID_OK});
    app->m_autoRecovery = true;
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(fs::exists(Path(m_prefix + "1.ocp")));
}

TEST_F(Recovery, ARecoveredCopyBecomesTheModifiedProjectAndProjectsOpenInARow)
{
    octest::MainFrame frame;
    ocApplication& application = octest::Application();
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(m_prefix + "7.ocp"));

    app->m_projectFolder = "/projects/";
    // A copy that is no project: the scan goes on to the next one.
    octest::WriteFile(Path(m_prefix + "1.ocp"), "not a project");
    Offer([](const std::string& question) {
        return question.find("Recover?") != std::string::npos ? int(wxID_YES) : int(wxID_OK);
    });
    EXPECT_TRUE(fs::exists(Path(m_prefix + "1.ocp")));

    ocPanoramaDoc* doc = dynamic_cast<ocPanoramaDoc*>(application.m_docManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    // Saved as a project folder: the project file inside it.
    EXPECT_NE(doc->GetFilename().Find(m_prefix + "7.ocp"), wxNOT_FOUND);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->m_Recovered);
    EXPECT_EQ(app->m_projectFolder, "/projects/");
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), "/projects/");
    // Dealt with, the copy goes as a whole.
    doc->RemoveTempFile();
    EXPECT_FALSE(fs::exists(Path(m_prefix + "7.ocp")));
    ASSERT_TRUE(doc->OnSaveDocument(Path("row.ocp")));
    doc->Modify(false);

    // Projects opened in a row (dropped files) stop at the first that gives no document.
    EXPECT_EQ(application.DoOpenFiles(wxArrayString()), wxID_OK);
    wxArrayString paths;
    paths.Add(Path("row.ocp"));
    EXPECT_EQ(application.DoOpenFiles(paths), wxID_OK);
    paths.Add(Path("missing.ocp"));
    paths.Add(Path("row.ocp"));
    octest::AnswerDialogs quiet([](wxDialog*) { return int(wxID_OK); });
    EXPECT_EQ(application.DoOpenFiles(paths), wxID_CANCEL);
}

TEST_F(Recovery, ACopyIsOfferedAndRecoveredUnderItsProjectsName)
{
    octest::MainFrame frame;
    ocApplication& application = octest::Application();
    // A saved project, changed again and copied for recovery; the run ends without closing it.
    auto leaveACopyOf = [&](const std::string& project) {
        auto* doc = dynamic_cast<ocPanoramaDoc*>(application.m_docManager->CreateDocument(wxString(), wxDOC_NEW));
        ASSERT_NE(doc, nullptr);
        octest::ImportHill(doc);
        ASSERT_TRUE(doc->OnSaveDocument(Path(project)));
        doc->SetTitle(project);
        doc->Modify(true);
        doc->SaveInTempFile();
        ASSERT_FALSE(doc->m_AutoSaveName.empty());
        doc->m_AutoSaveName.clear();
        doc->Modify(false);
        application.m_docManager->CloseDocuments(true);
    };
    ASSERT_NO_FATAL_FAILURE(leaveACopyOf("hillproj.ocp"));
    // The recent files that name something in the recovery folder.
    auto recentCopies = [&] {
        size_t found = 0;
        for (size_t i = 0; i < application.m_docManager->GetHistoryFilesCount(); ++i)
            found += application.m_docManager->GetHistoryFile(i).utf8_string().rfind(m_folder, 0) == 0;
        return found;
    };

    Offer({wxID_YES});
    // The copy goes once the project is dealt with: a recent entry would go stale.
    EXPECT_EQ(recentCopies(), 0u);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_NE(OneLine(m_questions[0]).find("Found project file hillproj.ocp (recovery copy saved "), std::string::npos)
        << m_questions[0];
    EXPECT_EQ(m_questions[0].find(m_prefix), std::string::npos) << m_questions[0];
    wxDocument* doc = application.m_docManager->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetUserReadableName(), "Recovered hillproj.ocp");
    EXPECT_EQ(frame->GetTitle(), "The Oculith - Recovered hillproj.ocp");
    // Written for recovery again, the copy keeps the project's name.
    auto* recovered = dynamic_cast<ocPanoramaDoc*>(doc);
    recovered->Modify(true);
    recovered->SaveInTempFile();
    recovered->m_AutoSaveName.clear();
    recovered->Modify(false);
    application.m_docManager->CloseDocuments(true);

    // Deleting asks by the project's name too, and leaves nothing of the copy behind.
    m_questions.clear();
    Offer({wxID_NO, wxID_OK});
    ASSERT_EQ(m_questions.size(), 2u);
    EXPECT_NE(OneLine(m_questions[0]).find("Found project file hillproj.ocp (recovery copy"), std::string::npos)
        << m_questions[0];
    EXPECT_NE(OneLine(m_questions[1]).find("Are you sure you want to delete the recovery copy of hillproj.ocp saved"),
              std::string::npos)
        << m_questions[1];
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_NE(entry.path().filename().string().rfind(m_prefix, 0), 0u) << entry.path();
}

TEST_F(Recovery, ARecoveredCopyThatTheUserDiscardsGoesForGood)
{
    octest::MainFrame frame;
    ocApplication& application = octest::Application();
    ASSERT_NO_FATAL_FAILURE(LeaveACopy(m_prefix + "7.ocp"));
    Offer({wxID_YES});
    ASSERT_NE(application.m_docManager->GetCurrentDocument(), nullptr);

    // Closed without saving the recovered work.
    {
        octest::Interactive interactive;
        octest::AnswerDialogs discard([](wxDialog*) { return int(wxID_NO); });
        EXPECT_TRUE(application.m_docManager->CloseDocuments(false));
    }
    EXPECT_FALSE(fs::exists(Path(m_prefix + "7.ocp")));
    m_questions.clear();
    Offer(std::deque<int>());
    EXPECT_TRUE(m_questions.empty());
}
}  // namespace
