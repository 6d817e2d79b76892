// Recovery copies: when one is written, its name and form in the recovery folder, the document's
// state around it, a copy opened again and adopted after a crash, and the question on closing.
#include "project_support.h"
#include "dialogs/dialog_driver.h"

#include "services/Cor_Path.h"
#include "support/folder_snapshot.h"

#include <wx/config.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace projtest;

namespace
{
// The number in a copy's name.
int Number(const wxString& name)
{
    long n = -1;
    name.AfterLast('_').ToLong(&n);
    return static_cast<int>(n);
}

// A second running copy of the program that has taken a copy name: it holds the name's lock and
// makes the file `kReady` once it does.
const char kHoldName[] = "hold-a-recovery-name";
const char kHeld[] = "OCTEST_HELD";
const char kReady[] = "OCTEST_READY";
const octest::Routine kHoldRoutine(kHoldName, [] {
    ocRecoveryLock lock;
    if (lock.Take(W(getenv(kHeld))) != ocRecoveryLock::Held)
        return 1;
    octest::WriteFile(getenv(kReady), "held");
    for (;;)
        pause();
});
// The user's own projects, outside the recovery folder: a project folder and a single file, with
// files of the user's own beside them. Returns the folder.
std::string UsersProjects()
{
    const std::string user = octest::MakeTempDir("users-projects");
    fs::create_directories(user + "/victim.ocp");
    for (const char* file : {"OCP.ocp", "IMG_0001.JPG", "my_notes.txt"})
        octest::WriteFile(user + "/victim.ocp/" + file, std::string("the user's ") + file);
    octest::WriteFile(user + "/single.ocp", "the user's single-file project");
    return user;
}

// A run with the file calls its environment asks for: a changed project whose copy is asked for
// twice. It ends with the number of times the user was told that recovery is off, or 99 when a
// copy was written all the same.
const char kNoLocks[] = "autosave-without-locks";
const octest::Routine kNoLocksRoutine(kNoLocks, [] {
    Recovery on(getenv("OCTEST_RECOVERY_FOLDER"));
    Project p;
    testing::internal::CaptureStderr();
    for (int change = 0; change < 2; ++change)
    {
        p.doc->Modify(true);
        p.doc->SaveInTempFile();
    }
    const std::string told = testing::internal::GetCapturedStderr();
    return p.doc->m_AutoSaveName.empty() ? static_cast<int>(octest::Count(told, "Automatic recovery will be disabled"))
                                         : 99;
});
} // namespace

TEST(Autosave, NoCopyUnlessModifiedWithImagesAndRecoveryOn)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Project p;
    {
        Recovery on(folder);
        p.doc->Modify(false);
        p.doc->SaveInTempFile();
        EXPECT_TRUE(p.doc->m_AutoSaveName.empty());
        ocPanoramaDoc empty;
        empty.Modify(true);
        empty.SaveInTempFile();
        EXPECT_TRUE(empty.m_AutoSaveName.empty());
    }
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    EXPECT_TRUE(p.doc->m_AutoSaveName.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(Autosave, CopiesAreNumberedAcrossDocumentsAndSkipNamesInUse)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);  // no trailing separator
    Project a("a"), b("b");
    a.doc->Modify(true);
    a.doc->SaveInTempFile();
    const int n = Number(a.doc->m_AutoSaveName);
    ASSERT_GT(n, 0);
    EXPECT_EQ(a.doc->m_AutoSaveName, W(folder + "/__oc5_" + std::to_string(n)));
    EXPECT_TRUE(fs::is_regular_file(folder + "/__oc5_" + std::to_string(n) + ".ocp/OCP.ocp"));
    EXPECT_TRUE(a.doc->m_AutoSaveFolder);

    // A folder of the next name is somebody else's; the next document takes the one after.
    fs::create_directory(folder + "/__oc5_" + std::to_string(n + 1) + ".ocp");
    b.doc->Modify(true);
    b.doc->SaveInTempFile();
    EXPECT_EQ(Number(b.doc->m_AutoSaveName), n + 2);

    // Rewriting keeps the name.
    a.doc->SaveInTempFile();
    EXPECT_EQ(Number(a.doc->m_AutoSaveName), n);
}

TEST(Autosave, ANameAnotherRunningCopyHoldsIsNeverTaken)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Project a("a"), b("b");
    a.doc->Modify(true);
    a.doc->SaveInTempFile();
    const int n = Number(a.doc->m_AutoSaveName);
    const std::string ours = folder + "/__oc5_" + std::to_string(n);
    // Our own copy is held for as long as the document keeps it, as another process sees it.
    EXPECT_EQ(octest::Run({"flock", "-n", ours + ".lock", "true"}), 1);

    // Another run holds the next name and has not written its copy yet.
    const std::string next = folder + "/__oc5_" + std::to_string(n + 1);
    const std::string ready = octest::MakeTempDir("ready") + "/ready";
    octest::BackgroundRoutine other(kHoldName, {{kHeld, next}, {kReady, ready}});
    ASSERT_TRUE(other.WaitForFile(ready));
    b.doc->Modify(true);
    b.doc->SaveInTempFile();
    EXPECT_EQ(Number(b.doc->m_AutoSaveName), n + 2);

    a.doc->RemoveTempFile();
    EXPECT_FALSE(fs::exists(ours + ".ocp"));
    EXPECT_FALSE(fs::exists(ours + ".lock"));
}

TEST(Autosave, TheCopyLeavesTheDocumentAsItWasAndCopiesNoPhotographs)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Project p;
    const std::string own = p.dir + "/Own.ocp";
    ASSERT_TRUE(p.doc->OnSaveDocument(W(own)));
    p.doc->SetTitle("Own.ocp");
    const std::vector<std::string> ownFiles = FilesIn(own);
    // A rotating camera's panorama without a field of view is saved as it is.
    p.panorama->m_Projection = ProjectionCylindrical;
    p.panorama->m_HFov = 0;
    p.panorama->m_ProjectionEditable = p.panorama->m_FovEditable = false;
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    EXPECT_EQ(p.panorama->m_Projection, ProjectionCylindrical);
    EXPECT_FALSE(p.panorama->m_ProjectionEditable);
    EXPECT_FALSE(p.panorama->m_FovEditable);
    ASSERT_FALSE(p.doc->m_AutoSaveName.empty());
    EXPECT_TRUE(p.doc->IsModified());
    EXPECT_EQ(p.doc->GetFilename(), W(own));
    EXPECT_EQ(p.doc->GetTitle(), "Own.ocp");
    EXPECT_TRUE(p.doc->m_FolderProject);
    EXPECT_FALSE(p.doc->m_AutoSaving);
    EXPECT_EQ(FilesIn(own), ownFiles);
    // The photographs stay where the project keeps them; the copy only names them, and names the
    // project it was written for.
    const std::string folderCopy = S(p.doc->m_AutoSaveName) + ".ocp";
    EXPECT_EQ(FilesIn(folderCopy), (std::vector<std::string>{"Name.txt", "OCP.ocp"}));
    EXPECT_EQ(octest::ReadFile(folderCopy + "/Name.txt"), "Own.ocp");
    EXPECT_EQ(ocPanoramaDoc::ProjectNameOfCopy(W(folderCopy)), "Own.ocp");

    // With single project files the copy is one file, and keeps that form on every rewrite.
    Project single("single");
    app->m_v4NoFolderProjects = true;
    single.doc->Modify(true);
    single.doc->SaveInTempFile();
    single.doc->SaveInTempFile();
    app->m_v4NoFolderProjects = false;
    EXPECT_FALSE(single.doc->m_AutoSaveFolder);
    EXPECT_TRUE(single.doc->m_FolderProject);
    const std::string copy = S(single.doc->m_AutoSaveName);
    EXPECT_TRUE(fs::is_regular_file(copy + ".ocp"));
    // Photographs are never copied into a recovery copy.
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(fs::exists(copy + "_imported_" + std::to_string(n) + ".bmp"));
    EXPECT_EQ(ocPanoramaDoc::ProjectNameOfCopy(W(copy + ".ocp")), single.doc->wxDocument::GetUserReadableName());
    single.doc->RemoveTempFile();
    EXPECT_FALSE(fs::exists(copy + "_Name.txt"));
}

TEST(Autosave, ACopyIsRecoveredAndAsksToBeSavedOnClosing)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    wxString copy;
    {
        Project p;
        p.doc->m_NotesTitle = "unsaved work";
        p.doc->Modify(true);
        p.doc->SaveInTempFile();
        copy = p.doc->m_AutoSaveName + ".ocp";
        // A crash: the document never closes, so the copy stays.
        p.doc->m_AutoSaveName.clear();
    }
    ASSERT_TRUE(fs::is_directory(S(copy)));

    auto doc = Open(S(copy));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->m_LoadCompleted);
    doc->SetFilename(copy, false);
    ocRecoveryLock lock;
    ASSERT_EQ(lock.Take(copy.Left(copy.length() - 4)), ocRecoveryLock::Held);
    doc->RecoverTempFile(std::move(lock));
    EXPECT_EQ(doc->m_NotesTitle, "unsaved work");
    EXPECT_EQ(doc->m_ImportedImages.GetCount(), 3u);
    EXPECT_EQ(doc->m_AutoSaveName + ".ocp", copy);
    EXPECT_TRUE(doc->m_AutoSaveFolder);
    EXPECT_TRUE(doc->m_Recovered);
    EXPECT_FALSE(doc->m_SavedAsProject);
    EXPECT_FALSE(doc->GetDocumentSaved());
    EXPECT_TRUE(doc->GetUserReadableName().StartsWith("Recovered "));

    // Closing asks even though nothing changed since; Cancel keeps the copy, No removes it.
    doc->Modify(false);
    {
        octest::Interactive interactive;
        octest::PressWhenModal(wxID_CANCEL);
        EXPECT_FALSE(doc->OnSaveModified());
    }
    EXPECT_TRUE(fs::exists(S(copy)));
    {
        octest::Interactive interactive;
        octest::PressWhenModal(wxID_NO);
        EXPECT_TRUE(doc->OnSaveModified());
    }
    EXPECT_FALSE(fs::exists(S(copy)));
    EXPECT_TRUE(doc->m_AutoSaveName.empty());
}

TEST(Autosave, TheDefaultRecoveryFolderIsPrivate)
{
    Recovery on("");
    const wxString folder = ocPanoramaDoc::RecoveryFolder();
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(folder, W(std::string(state) + "/oculith/recovery/"));
    struct stat st;
    ASSERT_EQ(stat(S(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    Project p;
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    EXPECT_TRUE(p.doc->m_AutoSaveName.StartsWith(folder + "__oc5_"));
    p.doc->RemoveTempFile();
}

TEST(Autosave, ACopyKeepsItsImageFilesInsideItAndGoesWhole)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Project p;
    // A result whose pixels exist nowhere else is written with the copy.
    FunctionImage* trimmed = new FunctionImage(p.doc.get(), 24, 16, aligntest::PlaneView(3, 3));
    trimmed->m_Type = wxS("trimmed");
    trimmed->LoadRaw(QualityNormal);
    trimmed->m_Computed = false;
    p.doc->AddImageToList(trimmed, &p.doc->m_ResultImages);
    p.doc->SaveInTempFile();
    const std::string copy = S(p.doc->m_AutoSaveName) + ".ocp";
    const std::string name = fs::path(S(p.doc->m_AutoSaveName)).filename().string();
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{name + ".lock", name + ".ocp"}));
    EXPECT_EQ(FilesIn(copy), (std::vector<std::string>{"Name.txt", "OCP.ocp", "trimmed_1.bmp"}));
    p.doc->RemoveTempFile();
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(Autosave, ACompletedSaveRetiresTheCopyItSupersedes)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Project p;
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    // The copy and its lock.
    ASSERT_EQ(FilesIn(folder).size(), 2u);
    // A package is a copy of the project, not its save: the recovery copy stays.
    ASSERT_FALSE(p.doc->OnSaveDocument(W(p.dir + "/Copy.zip")));
    EXPECT_EQ(FilesIn(folder).size(), 2u);

    ASSERT_TRUE(p.doc->OnSaveDocument(W(p.dir + "/Saved.ocp")));
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_TRUE(p.doc->m_AutoSaveName.empty());
    // The next change is copied again.
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    EXPECT_EQ(FilesIn(folder).size(), 2u);
}

// A copy's name taken since by a link to the user's own project (anyone who may write to the
// recovery folder can): the next copy is written under a new name, and removing it later goes
// nowhere near the link; the user's project and the link are as they were. In both forms of copy.
TEST(Autosave, ACopysNameTakenByALinkIsNeverWrittenOrRemovedThrough)
{
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single ? "single file" : "project folder");
        const std::string folder = octest::MakeTempDir("recovery");
        const std::string user = UsersProjects();
        Recovery on(folder);
        Project p;
        app->m_v4NoFolderProjects = single;
        p.doc->Modify(true);
        p.doc->SaveInTempFile();
        const std::string copy = S(p.doc->m_AutoSaveName);
        ASSERT_FALSE(copy.empty());
        fs::rename(copy + ".ocp", folder + "/moved");
        if (single)
        {
            fs::create_symlink(user + "/single.ocp", copy + ".ocp");
            fs::remove(copy + "_Name.txt");
            fs::create_symlink(user + "/victim.ocp/my_notes.txt", copy + "_Name.txt");
        }
        else
            fs::create_directory_symlink(user + "/victim.ocp", copy + ".ocp");
        const octest::FolderSnapshot before = octest::SnapshotOf(folder, octest::SnapshotOf(user));

        p.doc->Modify(true);
        p.doc->SaveInTempFile();
        EXPECT_NE(S(p.doc->m_AutoSaveName), copy);
        const std::string next = S(p.doc->m_AutoSaveName) + ".ocp";
        EXPECT_TRUE(fs::exists(single ? next : next + "/OCP.ocp"));
        p.doc->RemoveTempFile();
        app->m_v4NoFolderProjects = false;
        EXPECT_FALSE(fs::exists(next));
        std::vector<std::string> changed;
        for (const std::string& change : octest::Differences(before, octest::SnapshotOf(folder, before)))
            if (change.find("/moved") == std::string::npos && change.find(".lock") == std::string::npos)
                changed.push_back(change);
        EXPECT_EQ(changed, std::vector<std::string>());
    }
}

// A copy opened after a crash whose name a link took before the document came to adopt it: the
// document keeps what it read as a project never saved, and closing it leaves the link and the
// user's project alone.
TEST(Autosave, ACopyIsAdoptedOnlyWhileItsNameIsStillTheCopy)
{
    const std::string folder = octest::MakeTempDir("recovery");
    const std::string user = UsersProjects();
    Recovery on(folder);
    wxString copy;
    {
        Project p;
        p.doc->Modify(true);
        p.doc->SaveInTempFile();
        copy = p.doc->m_AutoSaveName + ".ocp";
        p.doc->m_AutoSaveName.clear();
    }
    auto doc = Open(S(copy));
    ASSERT_TRUE(doc);
    doc->SetFilename(copy, false);
    fs::rename(S(copy), folder + "/moved");
    fs::create_directory_symlink(user + "/victim.ocp", S(copy));
    const octest::FolderSnapshot before = octest::SnapshotOf(user);
    ocRecoveryLock lock;
    ASSERT_EQ(lock.Take(copy.Left(copy.length() - 4)), ocRecoveryLock::Held);

    EXPECT_FALSE(doc->RecoverTempFile(std::move(lock)));
    EXPECT_TRUE(doc->m_AutoSaveName.empty());
    EXPECT_TRUE(doc->GetFilename().empty());
    EXPECT_TRUE(doc->IsModified());
    {
        octest::Interactive interactive;
        octest::PressWhenModal(wxID_NO);
        EXPECT_TRUE(doc->OnSaveModified());
    }
    doc.reset();
    EXPECT_TRUE(fs::is_symlink(S(copy)));
    EXPECT_EQ(octest::Differences(before, octest::SnapshotOf(user)), std::vector<std::string>());
}

// Where no lock can be taken (a network home without its lock service), no copy is written, no lock
// file is left per change, and the user is told once that recovery is off.
TEST(Autosave, WhereNoLockCanBeTakenRecoveryIsOffAndSaidOnce)
{
    const std::string folder = octest::MakeTempDir("recovery");
    EXPECT_EQ(octest::RunRoutine(kNoLocks, octest::WithFileCalls({{"OCTEST_NO_LOCKS", "1"},
                                                                 {"OCTEST_RECOVERY_FOLDER", folder}})),
              1);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>());
}
