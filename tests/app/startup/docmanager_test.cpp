// The document manager and its four project templates: which templates the open and save
// dialogs offer, how a chosen path finds its template, project folders opened by their project
// file, saving that first closes the overlap region, and the commands it disables.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "startup/ocApplication.h"
#include "startup/ocDocManager.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocEvent.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Fetches the manager from the global app at each call, so nothing here holds on to an old
// pointer. The cast is unchecked: it holds only as long as the application's manager really is an
// ocDocManager, and it gives the tests the methods that class adds, such as TemplateForChosenPath
// and AdoptProjectFolderOf.
ocDocManager* Manager()
{
    return static_cast<ocDocManager*>(app->m_docManager);
}

// The associated templates, in the manager's order.
std::vector<wxDocTemplate*> Associated()
{
    // A snapshot: a later rearrangement of the manager's list leaves a vector already returned as
    // it was.
    std::vector<wxDocTemplate*> templates;
    for (wxList::compatibility_iterator node = Manager()->GetTemplates().GetFirst(); node; node = node->GetNext())
        templates.push_back(static_cast<wxDocTemplate*>(node->GetData()));
    return templates;
}

// The template arrangement belongs to the application and outlives a test, whereas the frame is
// made anew for each one.
class DocManager : public ::testing::Test
{
protected:
    // Runs before m_frame is destroyed, also after a failed assertion, so a test that stops in the
    // save arrangement does not hand it on to the next.
    void TearDown() override { octest::Application().ArrangeTemplatesForOpen(); }

    octest::MainFrame m_frame;
};

// Checks the fixed properties of all four templates first, then which of them are associated in
// the open and in the save arrangement.
TEST_F(DocManager, FourProjectTemplatesOfWhichTheOpenDialogOffersTwoInOrder)
{
    ocApplication& application = octest::Application();
    struct Expected
    {
        // Kept as a pointer so that a template that was not created shows up as null in the loop.
        // The first two rows share description and extension and differ only in the filter, where
        // the folder template leaves out *.zip.
        wxDocTemplate* templ;
        const char* description;
        const char* filter;
        const char* extension;
    } expected[] = {
        {application.m_ProjectTemplate, "Oculith projects", "*.ocp;*.zip", "ocp"},
        {application.m_FolderTemplate, "Oculith projects", "*.ocp", "ocp"},
        {application.m_CompatibilityTemplate, "V1.6 compatibility", "*.ocp;*.zip;*.cor", "cor"},
        {application.m_ArchiveTemplate, "Oculith Project Archives", "*.zip", "zip"},
    };
    for (const Expected& e : expected)
    {
        // Fatal, because the next checks dereference the pointer.
        ASSERT_NE(e.templ, nullptr);
        EXPECT_EQ(e.templ->GetDescription(), e.description);
        EXPECT_EQ(e.templ->GetFileFilter(), e.filter);
        EXPECT_EQ(e.templ->GetDefaultExtension(), e.extension);
        EXPECT_EQ(e.templ->GetDocumentName(), "Oculith Document");
        EXPECT_EQ(e.templ->GetViewName(), "Oculith View");
        EXPECT_TRUE(e.templ->IsVisible());
    }
    // With a limit of one, creating a document makes the manager close the one that is open; the
    // replacement of a first project by a second rests on this.
    EXPECT_EQ(Manager()->GetMaxDocsOpen(), 1);
    // The comparison covers order as well as content. The order counts because a filter index
    // chosen in the dialog is a position in this list: 0 is the project template, 1 the
    // compatibility template.
    EXPECT_EQ(Associated(), (std::vector<wxDocTemplate*>{application.m_ProjectTemplate,
                                                          application.m_CompatibilityTemplate}));
    // The flags are a record separate from the manager's list, so both are checked after a
    // rearrangement; they must agree.
    EXPECT_TRUE(application.m_ProjectTemplateAssociated && application.m_CompatibilityTemplateAssociated);
    EXPECT_FALSE(application.m_FolderTemplateAssociated || application.m_ArchiveTemplateAssociated);

    // A save offers only project folders; afterwards the open arrangement is back in its order.
    application.ArrangeTemplatesForSave();
    EXPECT_EQ(Associated(), std::vector<wxDocTemplate*>{application.m_FolderTemplate});
    EXPECT_TRUE(application.m_FolderTemplateAssociated);
    EXPECT_FALSE(application.m_ProjectTemplateAssociated || application.m_CompatibilityTemplateAssociated);
    application.ArrangeTemplatesForOpen();
    EXPECT_EQ(Associated(), (std::vector<wxDocTemplate*>{application.m_ProjectTemplate,
                                                          application.m_CompatibilityTemplate}));
}

// The path is passed by reference and may come back changed, so it is set again before each
// further choice.
TEST_F(DocManager, ChosenPathNeedsAFileOrAProjectFolderAndATemplate)
{
    const std::string folder = octest::MakeTempDir("choose");
    // Trip.ocp and Empty.ocp are both directories with a project extension; only the first holds
    // the project file OCP.ocp.
    fs::create_directories(folder + "/Trip.ocp");
    octest::WriteFile(folder + "/Trip.ocp/OCP.ocp", "project");
    fs::create_directories(folder + "/Empty.ocp");
    octest::WriteFile(folder + "/notes.txt", "text");
    octest::WriteFile(folder + "/old.cor", "project");
    const std::vector<wxDocTemplate*> offered = Associated();
    ocApplication& application = octest::Application();

    // A project folder is taken by its project file and keeps the folder's path.
    wxString path = folder + "/Trip.ocp";
    // An index of -1 means that no filter was chosen, which leaves the decision to the path.
    EXPECT_EQ(Manager()->TemplateForChosenPath(offered, path, -1), application.m_ProjectTemplate);
    EXPECT_EQ(path, folder + "/Trip.ocp");
    // The directory remembered is the one around the project folder, not the project folder
    // itself.
    EXPECT_EQ(Manager()->GetLastDirectory(), folder);

    // The chosen filter decides before the extension does.
    path = folder + "/Trip.ocp";
    // The same path gave the project template with -1; index 1 picks the second offered template
    // instead.
    EXPECT_EQ(Manager()->TemplateForChosenPath(offered, path, 1), application.m_CompatibilityTemplate);
    path = folder + "/old.cor";
    // Only the compatibility filter contains *.cor, so the extension alone settles it.
    EXPECT_EQ(Manager()->TemplateForChosenPath(offered, path, -1), application.m_CompatibilityTemplate);

    path = folder + "/Empty.ocp";
    // Both failures return null, but the path tells them apart: a project folder without its
    // project file empties it, while a file that fits no template leaves it as chosen.
    EXPECT_EQ(Manager()->TemplateForChosenPath(offered, path, -1), nullptr);
    EXPECT_TRUE(path.empty());

    path = folder + "/notes.txt";
    EXPECT_EQ(Manager()->TemplateForChosenPath(offered, path, -1), nullptr);
    EXPECT_EQ(path, folder + "/notes.txt");
}

TEST_F(DocManager, AProjectFileInsideAProjectFolderStandsForTheFolderWhateverTheCase)
{
    const std::string folder = octest::MakeTempDir("adopt");
    ocPanoramaDoc doc;
    // Nothing is created at this path, so the folder has to be recognised from the text alone.
    // Folder extension and file name are both in unusual case: <folder>/Trip.OCP/ocp.OCP must
    // become <folder>/Trip.OCP, and the project folder <folder>/.
    doc.SetFilename(folder + "/Trip.OCP/ocp.OCP");
    Manager()->AdoptProjectFolderOf(&doc);
    EXPECT_EQ(doc.GetFilename(), folder + "/Trip.OCP");
    EXPECT_EQ(doc.GetTitle(), "Trip.OCP");
    // The folder is kept in three places, two members and the profile, each time with its trailing
    // slash.
    EXPECT_EQ(app->m_projectFolder, folder + "/");
    EXPECT_EQ(app->m_startProjectFolder, folder + "/");
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), folder + "/");

    // Any other project keeps its name; its folder becomes the project folder.
    doc.SetFilename(folder + "/sub/Other.ocp");
    Manager()->AdoptProjectFolderOf(&doc);
    EXPECT_EQ(doc.GetFilename(), folder + "/sub/Other.ocp");
    EXPECT_EQ(app->m_projectFolder, folder + "/sub/");
}

// Saves a real project first, then opens it through the project file inside the folder that the
// save made.
TEST_F(DocManager, AProjectFolderOpenedByItsProjectFileIsRememberedAndReopenedAsTheFolder)
{
    const std::string folder = octest::MakeTempDir("recent");
    const std::string project = folder + "/hillproj.ocp";
    wxDocument* made = Manager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->OnSaveDocument(project));
    // Forced, so that closing cannot be refused. The project must be closed for the loop to open
    // it afresh from disk.
    Manager()->CloseDocuments(true);

    // The history must get the folder's path, not that of OCP.ocp, with and without the silent
    // flag.
    for (long flags : {0L, long(wxDOC_SILENT)})
    {
        ASSERT_NE(Manager()->CreateDocument(project + "/OCP.ocp", flags), nullptr);
        // Guards the access to entry 0, the most recent one, which must exist to be read.
        ASSERT_GT(Manager()->GetHistoryFilesCount(), 0u);
        EXPECT_EQ(Manager()->GetHistoryFile(0), project) << flags;
        Manager()->CloseDocuments(true);
    }
    // The File menu's recent entry names the folder, and opens the project under its name.
    wxMenuItem* entry = m_frame->GetMenuBar() ? m_frame->GetMenuBar()->FindItem(wxID_FILE1) : nullptr;
    ASSERT_NE(entry, nullptr);
    // Only the end is compared, since the toolkit puts a number before each recent entry.
    EXPECT_TRUE(entry->GetItemLabelText().EndsWith("hillproj.ocp")) << entry->GetItemLabelText();
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
    Manager()->ProcessEvent(recent);
    wxDocument* reopened = Manager()->GetCurrentDocument();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetUserReadableName(), "hillproj.ocp");
    EXPECT_EQ(m_frame->GetTitle(), "The Oculith - hillproj.ocp");
}

TEST_F(DocManager, NewProjectBindsToTheFrameAndASecondReplacesTheFirst)
{
    wxDocument* first = Manager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_frame->m_Doc, first);
    EXPECT_EQ(first->GetDocumentTemplate(), octest::Application().m_ProjectTemplate);
    // The frame's title names the project, and the project notes' title in one line.
    EXPECT_EQ(m_frame->GetTitle(), "The Oculith - " + first->GetUserReadableName());
    ocPanoramaDoc* doc = static_cast<ocPanoramaDoc*>(first);
    doc->m_NotesTitle = "Alps\r\nat dawn";
    // Setting the notes' title is a plain assignment that leaves the frame's title alone; this
    // call rebuilds it. The line break turns into a separator: "Alps\r\nat dawn" is shown as "Alps
    // - at dawn".
    first->GetFirstView()->OnChangeFilename();
    EXPECT_EQ(m_frame->GetTitle(), "The Oculith - " + first->GetUserReadableName() + " - Alps - at dawn");

    wxDocument* second = Manager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(second, nullptr);
    // The first document has been closed by now, so its pointer must not be used from here on.
    EXPECT_EQ(Manager()->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(m_frame->m_Doc, second);
}

TEST_F(DocManager, SaveInTheOverlapRegionAsksFirstAndClosesTheRegionOnOk)
{
    const std::string folder = octest::MakeTempDir("save");
    octest::WriteFile(folder + "/Trip.ocp", "project");
    wxDocument* doc = Manager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(doc, nullptr);
    // A project saved before and unchanged since: the save itself writes nothing.
    doc->SetFilename(folder + "/Trip.ocp");
    doc->SetDocumentSaved(true);
    doc->Modify(false);
    int approvals = 0;
    // The approval event stands for the closing of the region: counting it shows whether the save
    // got past the question.
    m_frame->Bind(ocEVT_OC_APPROVE, [&](ocEvent&) { ++approvals; });
    m_frame->m_Mode = PanoramaModeOverlap;

    // Cancel keeps the region open and saves nothing: the templates are not touched.
    wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
    Manager()->ProcessEvent(save);
    EXPECT_EQ(approvals, 0);
    EXPECT_EQ(doc->GetDocumentTemplate(), octest::Application().m_ProjectTemplate);

    {
        octest::Interactive interactive;
        // Arranged before the save is sent, because ProcessEvent does not return until the modal
        // question has been answered.
        octest::PressWhenModal(wxID_OK);
        Manager()->ProcessEvent(save);
    }
    EXPECT_EQ(approvals, 1);
    // The project is saved as a project folder, and the open dialog offers its two templates again.
    EXPECT_EQ(doc->GetDocumentTemplate(), octest::Application().m_FolderTemplate);
    EXPECT_EQ(Associated(), (std::vector<wxDocTemplate*>{octest::Application().m_ProjectTemplate,
                                                          octest::Application().m_CompatibilityTemplate}));

    // With the wizard open, or in another mode, there is no question.
    m_frame->m_Mode = PanoramaModeThumbnails;
    Manager()->ProcessEvent(save);
    EXPECT_EQ(approvals, 1);
    m_frame->m_Mode = PanoramaModeOverlapPending;
}

TEST_F(DocManager, SaveAsProposesTheBareProjectNameAsAProjectFolderAndACancelChangesNothing)
{
    const std::string folder = octest::MakeTempDir("saveas");
    wxDocument* doc = Manager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(doc, nullptr);
    // The archive's name shows that the proposal drops the extension: Trip.zip is offered as Trip.
    doc->SetFilename(folder + "/Trip.zip");
    doc->SetTitle("Trip.zip");
    // Deliberately not the document's own folder, so the check on the proposed folder can tell
    // which of the two the dialog starts in.
    app->m_projectFolder = app->m_startProjectFolder = wxString(folder) + "/saved/";
    std::filesystem::create_directories(folder + "/saved");
    // Read before the dialog opens, to compare with the value after the cancel.
    const wxString recent = app->GetProfileString("Settings/Recent folders", "project", wxString());

    // The save dialog is cancelled after a look at what it offers.
    wxString name, wildcard, proposedFolder;
    {
        octest::AnswerDialogs cancel([&](wxDialog* dialog) {
            if (wxFileDialog* files = dynamic_cast<wxFileDialog*>(dialog))
            {
                name = files->GetFilename();
                wildcard = files->GetWildcard();
                proposedFolder = files->GetDirectory();
            }
            return wxID_CANCEL;
        });
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        Manager()->ProcessEvent(saveAs);
    }
    EXPECT_EQ(name, "Trip");
    EXPECT_EQ(wildcard, "Oculith projects (*.ocp)|*.ocp");
    // Going through DirName evens out a trailing separator that the dialog may leave off.
    EXPECT_EQ(wxFileName::DirName(proposedFolder).GetFullPath(), folder + "/saved/");
    EXPECT_EQ(doc->GetFilename(), folder + "/Trip.zip");
    EXPECT_EQ(doc->GetTitle(), "Trip.zip");
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), recent);
    // The save arrangement must be undone on a cancelled save as well, or the next open dialog
    // would offer project folders only.
    EXPECT_EQ(Associated(), (std::vector<wxDocTemplate*>{octest::Application().m_ProjectTemplate,
                                                          octest::Application().m_CompatibilityTemplate}));
}

TEST_F(DocManager, FileCommandsWaitForUnappliedChangesAndPrintSetupNeedsAView)
{
    // The event starts out enabled, so a false result can only come from a handler that disabled
    // it.
    auto enabled = [](int id) {
        wxUpdateUIEvent update(id);
        update.Enable(true);
        Manager()->ProcessEvent(update);
        return update.GetEnabled();
    };
    const int commands[] = {wxID_NEW, wxID_OPEN, wxID_CLOSE, wxID_SAVE, wxID_SAVEAS};
    // Checked before the change is made, so that the refusals below can be put down to the changed
    // dialog. The other three commands are left out here, as there is no document yet.
    EXPECT_TRUE(enabled(wxID_NEW));
    EXPECT_TRUE(enabled(wxID_OPEN));
    {
        octest::ChangedDialog* changed = new octest::ChangedDialog;
        for (int id : commands)
            EXPECT_FALSE(enabled(id)) << id;
        // Deleting the dialog ends the pending change, and New is available again at once.
        delete changed;
    }
    EXPECT_TRUE(enabled(wxID_NEW));
    // This test creates no document, hence there is no view, and both commands stay disabled even
    // without pending changes.
    EXPECT_FALSE(enabled(ocID_PAGE_LAYOUT));
    EXPECT_FALSE(enabled(wxID_PRINT_SETUP));
}
}  // namespace
