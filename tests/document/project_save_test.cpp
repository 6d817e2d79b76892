// Save and Save As through the document framework and its file dialog: a recovered project is
// saved under a new name and loses its recovery copy; a project named like a package is saved
// under a name the user picks, and keeps its name when the user cancels; only ordinary saves ask
// about the older form and enter the recent-files list.
#include "project_support.h"
#include "dialogs/chooser_driver.h"
#include "dialogs/dialog_driver.h"

#include "stages/ocConvertedImage.h"

#include <wx/config.h>

#include <wx/filedlg.h>
#include <wx/modalhook.h>

using namespace projtest;

namespace
{
// A document manager with the project template; the manager owns the template.
struct Framework
{
    Framework()
    {
        // A progress dialog that earlier work hid goes at idle time; until then the framework would
        // take it, as the first top-level window, for the parent of its file dialog.
        wxTheApp->ProcessIdle();
        manager = new wxDocManager;
        project = new wxDocTemplate(manager, "Project", "*.ocp", wxString(), "ocp", "Project", "Project view",
                                    wxCLASSINFO(ocPanoramaDoc), nullptr);
    }
    ~Framework() { delete manager; }

    wxDocManager* manager;
    wxDocTemplate* project;
};

// Answers every message box with `answer`, counting them; file dialogs are left to their script.
class AnswerMessages : public wxModalDialogHook
{
public:
    explicit AnswerMessages(int answer) : m_answer(answer) { Register(); }
    ~AnswerMessages() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog))
            return wxID_NONE;
        ++m_asked;
        return m_answer;
    }
    void Exit(wxDialog*) override {}

    int m_asked = 0;

private:
    int m_answer;
};

// Answers the next file dialog with `path`; the document offers the name `offered` meanwhile.
void ChooseWhenAsked(octest::ChooserScript<wxFileDialog>& chooser, const std::string& path, ocPanoramaDoc* doc,
                     const wxString& offered)
{
    chooser.Then([path, doc, offered](wxFileDialog* shown) {
        EXPECT_EQ(wxFileName(doc->GetFilename()).GetFullName(), offered);
        octest::AcceptPath(shown, W(path));
    });
}
} // namespace

TEST(ProjectSave, ARecoveredProjectIsSavedUnderANewNameAndItsCopyGoes)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Framework framework;
    Project p;
    p.doc->SetDocumentTemplate(framework.project);
    p.doc->Modify(true);
    p.doc->SaveInTempFile();
    const wxString copy = p.doc->m_AutoSaveName + ".ocp";
    p.doc->SetFilename(copy, false);
    p.doc->RecoverTempFile(std::move(p.doc->m_AutoSaveLock));

    const std::string target = p.dir + "/Saved.ocp";
    octest::ChooserScript<wxFileDialog> chooser;
    ChooseWhenAsked(chooser, target, p.doc.get(), wxString());
    {
        octest::Interactive interactive;
        EXPECT_TRUE(p.doc->Save());
    }
    EXPECT_EQ(chooser.m_shown, 1);
    EXPECT_TRUE(fs::is_regular_file(target + "/OCP.ocp"));
    EXPECT_FALSE(fs::exists(S(copy)));
    EXPECT_TRUE(p.doc->m_AutoSaveName.empty());
    EXPECT_FALSE(p.doc->m_Recovered);
    EXPECT_FALSE(p.doc->GetUserReadableName().StartsWith("Recovered"));
    EXPECT_FALSE(p.doc->IsModified());
}

TEST(ProjectSave, AProjectNamedLikeAPackageIsSavedUnderANewName)
{
    Framework framework;
    Project p;
    p.doc->SetDocumentTemplate(framework.project);
    const std::string package = p.dir + "/Old.ZIP";
    p.doc->SetFilename(W(package), false);
    p.doc->SetTitle("Old.ZIP");
    p.doc->SetDocumentSaved(true);
    p.doc->m_SavedAsProject = true;

    octest::ChooserScript<wxFileDialog> chooser;
    chooser.Then([](wxFileDialog* shown) { octest::Respond(shown, octest::ChooserCancel); });
    EXPECT_FALSE(p.doc->Save());
    EXPECT_EQ(chooser.m_shown, 1);
    EXPECT_EQ(p.doc->GetFilename(), W(package));
    EXPECT_EQ(p.doc->GetTitle(), "Old.ZIP");
    EXPECT_TRUE(p.doc->IsModified());

    const std::string target = p.dir + "/New.ocp";
    ChooseWhenAsked(chooser, target, p.doc.get(), "Old.ZIP");
    EXPECT_TRUE(p.doc->Save());
    EXPECT_EQ(chooser.m_shown, 2);
    EXPECT_TRUE(fs::is_regular_file(target + "/OCP.ocp"));
    EXPECT_EQ(p.doc->GetFilename(), W(target));
}

TEST(ProjectSave, AFolderProjectOpenedByItsInnerFileIsSavedInPlace)
{
    Framework framework;
    Project p;
    const std::string folder = p.dir + "/Pano.ocp";
    ASSERT_TRUE(p.doc->OnSaveDocument(W(folder)));
    p.doc.reset();

    std::unique_ptr<ocPanoramaDoc> doc = Open(folder + "/OCP.ocp");
    ASSERT_TRUE(doc);
    doc->SetDocumentTemplate(framework.project);
    WriteBmp(p.dir + "/photo3.bmp", 3, Project::kWidth, Project::kHeight);
    ASSERT_TRUE(AddPhotograph(*doc, p.dir + "/photo3.bmp"));
    {
        Messages m;
        EXPECT_TRUE(doc->Save());
        EXPECT_EQ(m.Text(), "");
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFilename(), W(folder));
    doc.reset();
    EXPECT_EQ(PhotographsIn(folder), 4);
}

TEST(ProjectSave, OnlyOrdinarySavesAskForTheOlderFormOrEnterTheRecentFiles)
{
    const std::string folder = octest::MakeTempDir("recovery");
    Recovery on(folder);
    Framework framework;
    Project p;
    p.doc->SetDocumentTemplate(framework.project);
    // A converted image would make an ordinary save in the older form ask first.
    ocConvertedImage* converted = new ocConvertedImage;
    converted->SetDocument(p.doc.get());
    p.doc->AddImageToList(converted, &p.doc->m_ResultImages);
    p.doc->Modify(true);

    app->m_v4ProjectFormat = true;
    {
        Messages m;
        p.doc->SaveInTempFile();
        EXPECT_EQ(m.Text().find("V4 format"), std::string::npos) << m.Text();
    }
    app->m_v4ProjectFormat = false;
    const std::string copy = S(p.doc->m_AutoSaveName) + ".ocp/OCP.ocp";
    EXPECT_EQ(octest::ReadFile(copy).substr(0, 8), std::string("\x99\x06\x06\xFF\xFB\x01\x00\x00", 8));
    {
        octest::Interactive interactive;
        p.doc->SaveInTempFile();
    }
    EXPECT_EQ(framework.manager->GetHistoryFilesCount(), 0u);

    const std::string target = p.dir + "/Listed.ocp";
    {
        octest::Interactive interactive;
        ASSERT_TRUE(p.doc->OnSaveDocument(W(target)));
    }
    ASSERT_EQ(framework.manager->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(framework.manager->GetHistoryFile(0), W(target + "/OCP.ocp"));
    wxConfigBase* config = wxConfigBase::Get();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Read("/Recent File List/file1", wxString()), W(target + "/OCP.ocp"));
    EXPECT_EQ(config->GetPath(), "");
    // Not in the list while unattended.
    ASSERT_TRUE(p.doc->OnSaveDocument(W(p.dir + "/Quiet.ocp")));
    EXPECT_EQ(framework.manager->GetHistoryFilesCount(), 1u);
}

// The save dialog leaves a name as it was typed: a project folder without its extension would
// reopen as the stream file inside it and never be saved in place again. The extension is added,
// and a name it makes that is already taken is asked about as the dialog would have.
TEST(ProjectSave, ANameTypedWithoutTheExtensionGetsItAndAnExistingOneIsAskedAbout)
{
    Framework framework;
    Project p;
    p.doc->SetDocumentTemplate(framework.project);
    octest::ChooserScript<wxFileDialog> chooser;
    chooser.Then([&](wxFileDialog* shown) { octest::AcceptPath(shown, W(p.dir + "/hillproj")); });
    EXPECT_TRUE(p.doc->SaveAs());
    EXPECT_FALSE(fs::exists(p.dir + "/hillproj"));
    EXPECT_TRUE(fs::is_regular_file(p.dir + "/hillproj.ocp/OCP.ocp"));
    EXPECT_EQ(p.doc->GetFilename(), W(p.dir + "/hillproj.ocp"));
    EXPECT_EQ(p.doc->GetTitle(), "hillproj.ocp");
    EXPECT_EQ(PhotographsIn(p.dir + "/hillproj.ocp"), 3);

    // A project file of the name the extension makes is the user's until they say otherwise.
    const std::string taken = p.dir + "/taken.ocp";
    octest::WriteFile(taken, "someone's project");
    p.doc->Modify(true);
    for (int answer : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(answer);
        // Reading the project back showed progress; its dialog must go before a file dialog
        // would take it for its parent.
        wxTheApp->ProcessIdle();
        chooser.Then([&](wxFileDialog* shown) { octest::AcceptPath(shown, W(p.dir + "/taken")); });
        octest::Interactive interactive;
        AnswerMessages answers(answer);
        EXPECT_EQ(p.doc->SaveAs(), answer == wxID_OK);
        EXPECT_EQ(answers.m_asked, 1);
        EXPECT_FALSE(fs::exists(p.dir + "/taken"));
        if (answer == wxID_CANCEL)
        {
            EXPECT_EQ(octest::ReadFile(taken), "someone's project");
        }
    }
    EXPECT_EQ(p.doc->GetFilename(), W(taken));
    EXPECT_EQ(PhotographsIn(taken), 3);
}
