// The frame's save road end to end: the current image through the save-image dialog and the
// chosen exporter into files that ImageMagick reads back, web pages and a thumbnail index read by
// Python's HTML parser, project archives checked by unzip, and recent projects reopened.
#include "app/options/save_fixture.h"
#include "webexport/web_fixture.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "startup/ocApplication.h"
#include "views/ocPanoramaWindow.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/docview.h>
#include <wx/log.h>

#include <filesystem>

using savetest::SaveDialogTest;

namespace
{
// Each test starts with the document named after a project folder and the panorama window showing
// the fixture's image, because the save command works on whatever that window currently holds. The
// document, frame, image, application and file chooser come from the base fixture.
class FrameSaveTest : public SaveDialogTest
{
protected:
    // The base must run first, since it provides the document, frame and image used here. The
    // window is fetched only after the mode is set, and the image is put in it last.
    void SetUp() override
    {
        SaveDialogTest::SetUp();
        // Images swapped out while thumbnails are made go beside the project's file.
        const std::string project = octest::MakeTempDir("project") + "/pano.ocp";
        // The project is a directory in spite of its extension, as is the one saved and reopened
        // in the last test.
        std::filesystem::create_directories(project);
        // False keeps the views from being told of the new name.
        doc->SetFilename(wxString::FromUTF8(project), false);
        (*frame)->SetMode(PanoramaModePanorama, ChoiceKeep);
        window = (*frame)->GetPanoramaWindow();
        ASSERT_NE(window, nullptr);
        window->SetCurrentImage(image);
    }

    // The frame's save command, with `inside` run in the save-image dialog.
    void SaveCommand(const std::function<void(ocSaveImageDialog*)>& inside)
    {
        octest::Interactive interactive;
        ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
        // The command does not return until the modal dialog closes, so the steps are queued
        // beforehand and run from the dialog's own event loop. The lambda holds copies of the
        // pointer and of the function.
        wxTheApp->CallAfter([dialog, inside] {
            inside(dialog);
            // If the steps leave the dialog open, for example because a save was refused,
            // cancelling it lets the command return instead of blocking the test forever.
            if (dialog->IsModal())
                octest::Press(dialog, wxID_CANCEL);
        });
        wxCommandEvent command(wxEVT_MENU, ocID_SAVE_IMAGE_AS);
        (*frame)->ProcessWindowEvent(command);
    }

    ocPanoramaWindow* window = nullptr;
};

// Keeps the start tags whose attribute equals the value exactly, so "./hill.jpg" would not match
// "hill.jpg". Presence is tested first because at() throws on a missing key.
std::vector<webtest::HtmlEvent> Tags(const std::vector<webtest::HtmlEvent>& events, const std::string& tag,
                                     const std::string& attribute, const std::string& value)
{
    std::vector<webtest::HtmlEvent> found;
    for (const webtest::HtmlEvent& e : webtest::StartTags(events, tag))
        if (e.attrs.count(attribute) && e.attrs.at(attribute) == value)
            found.push_back(e);
    return found;
}
}  // namespace

TEST_F(FrameSaveTest, WithoutAnImageNothingIsAskedOrWritten)
{
    EXPECT_EQ((*frame)->DoFileSaveImageAs(nullptr, nullptr, nullptr), "");
    // The member is read directly, as proof that no dialog was made; asking through
    // GetFileSaveDialog could not show that.
    EXPECT_EQ((*frame)->m_FileSaveDialog, nullptr);
    // The overlap region is no image to save. (Entering it needs a stitched panorama; only the
    // mode matters to the command.)
    (*frame)->m_Mode = PanoramaModeOverlap;
    const std::string said = octest::Messages([&] {
        wxCommandEvent command(wxEVT_MENU, ocID_SAVE_IMAGE_AS);
        (*frame)->ProcessWindowEvent(command);
    });
    EXPECT_EQ(said, "This command saves the current image. You must choose an image by double-clicking its "
                    "thumbnail before using this command.");
    EXPECT_EQ((*frame)->m_FileSaveDialog, nullptr);
}

TEST_F(FrameSaveTest, EachFileTypeIsWrittenByItsExporterAndReadsBack)
{
    // Each row holds the type to choose, the name to type, and the format and size ImageMagick
    // should report. The PNG name has no extension, so that row relies on the chosen type and on
    // the path the frame returns. BMP3 is ImageMagick's name for version 3 of the BMP format.
    const struct
    {
        const char* type;
        const char* name;
        const char* read;
    } cases[] = {
        {"JPEG", "pano.jpg", "JPEG 90x60"},
        {"TIFF", "pano.tif", "TIFF 90x60"},
        {"Windows BMP", "pano.bmp", "BMP3 90x60"},
        {"PNG", "pano", "PNG 90x60"},
    };
    for (const auto& c : cases)
    {
        wxString path;
        {
            octest::Interactive interactive;
            // Capturing by reference is sound here: the lambda runs while DoFileSaveImageAs is
            // still waiting below, within the life of c and the fixture.
            wxTheApp->CallAfter([&] {
                ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
                ChooseType(dialog, c.type);
                Save(dialog, c.name);
                if (dialog->IsModal())
                    octest::Press(dialog, wxID_CANCEL);
            });
            path = (*frame)->DoFileSaveImageAs(image, nullptr, image->GetHotspots());
        }
        // An empty path means nothing was saved, so there is no file to identify. This ends the
        // whole test, not only the current row.
        ASSERT_FALSE(path.empty()) << c.type;
        EXPECT_EQ(savetest::Identify(path.utf8_string()), c.read) << c.type;
    }
    // The folder is remembered with its trailing slash, both in the application and in the stored
    // profile.
    EXPECT_EQ(app->m_saveImageFolder, wxString::FromUTF8(m_folder + "/"));
    EXPECT_EQ(app->GetProfileFolderName("Settings/Recent folders", "saveimage", ""), wxString::FromUTF8(m_folder + "/"));
}

TEST_F(FrameSaveTest, AWebPageAndAThumbnailInTheIndexAreMadeWithTheImage)
{
    const std::string index = Path("index.html");
    // A copy is taken so that the new title does not alter the application's own template.
    ExportTemplateInfo indexInfo = *app->m_indexTemplates[0];
    indexInfo.m_Title = "Our trips";
    ocExport::ThumbIndexCreate(wxString::FromUTF8(index), indexInfo);
    // The ampersand is special in HTML; the parsed page title must come back as this same text.
    image->m_NotesTitle = "Hill & valley";
    image->m_NotesText = "Seen from the road";
    SaveCommand([&](ocSaveImageDialog* dialog) {
        ChooseType(dialog, "JPEG");
        octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
        octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
        octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "hill.html");
        octest::Click(dialog, ocSaveImageDialog::ID_THUMBNAIL, true);
        octest::Type(dialog, ocSaveImageDialog::ID_THUMB_INDEX, "index.html");
        Save(dialog, "hill.jpg");
    });
    EXPECT_EQ(savetest::Identify(Path("hill.jpg")), "JPEG 90x60");

    const auto page = webtest::Probe(Path("hill.html"));
    EXPECT_EQ(webtest::TextOf(page, "title"), "Hill & valley");
    EXPECT_EQ(Tags(page, "img", "src", "hill.jpg").size(), 1u);

    // The index links the new page through a thumbnail that exists beside it.
    const auto entries = webtest::Probe(index);
    EXPECT_EQ(webtest::TextOf(entries, "h1"), "Our trips");
    const auto links = Tags(entries, "a", "href", "hill.html");
    ASSERT_EQ(links.size(), 1u);
    const auto thumbs = webtest::StartTags(entries, "img");
    // The thumbnail's name is left open: any img will do whose file exists in the folder, except
    // the full picture. An index showing hill.jpg itself would therefore fail.
    bool thumbFound = false;
    for (const auto& thumb : thumbs)
        if (thumb.attrs.count("src") && savetest::Exists(Path(thumb.attrs.at("src"))) &&
            thumb.attrs.at("src") != "hill.jpg")
            thumbFound = true;
    EXPECT_TRUE(thumbFound);
    // The page to show later is the index; it was not asked to be shown yet.
    EXPECT_EQ((*frame)->m_HtmlPreviewFile, wxString::FromUTF8(index));
    EXPECT_FALSE((*frame)->m_HtmlPreviewReady);
}

TEST_F(FrameSaveTest, InHotspotEditingTheWindowsHotspotsAreSaved)
{
    (*frame)->SetMode(PanoramaModeHotspots, ChoiceKeep);
    // The pointer was stored in SetUp, so this confirms that the mode change did not replace the
    // window.
    ASSERT_EQ((*frame)->GetPanoramaWindow(), window);
    const ListOfDecorations* exported = nullptr;
    SaveCommand([&](ocSaveImageDialog* dialog) {
        exported = dialog->m_Decorations;
        Save(dialog, "");
    });
    EXPECT_EQ(exported, window->GetDecorationList());
    // Without this, the check above would prove nothing if the window and the image shared one
    // list.
    EXPECT_NE(exported, image->GetHotspots());
}

TEST_F(FrameSaveTest, AProjectArchiveIsAZipCopyAndTheProjectKeepsItsName)
{
    const wxString name = doc->GetFilename();
    const wxString title = doc->GetTitle();
    ocApplication& application = octest::Application();
    const std::string archive = Path("trip.zip");
    wxString offered;
    // The answer is set up before the command, which waits for the file dialog to close.
    m_chooser.Then([&](wxFileDialog* shown) {
        offered = shown->GetWildcard();
        octest::AcceptPath(shown, wxString::FromUTF8(archive));
    });
    {
        octest::Interactive interactive;
        wxCommandEvent command(wxEVT_MENU, ocID_SAVE_ARCHIVE);
        (*frame)->ProcessWindowEvent(command);
    }
    EXPECT_EQ(m_chooser.m_shown, 1);
    EXPECT_NE(offered.Find("*.zip"), wxNOT_FOUND) << offered.utf8_string();
    std::string out, err;
    EXPECT_EQ(octest::Run({"unzip", "-t", archive}, &out, &err), 0) << out << err;
    // The space after the extension makes this match an entry whose name ends in .ocp, not a
    // folder prefix such as "trip.ocp/".
    EXPECT_NE(out.find(".ocp "), std::string::npos) << out;
    EXPECT_EQ(doc->GetFilename(), name);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_FALSE(doc->m_SavingArchive);
    // The normal file types are offered again.
    EXPECT_TRUE(application.m_ProjectTemplateAssociated);
    EXPECT_TRUE(application.m_CompatibilityTemplateAssociated);
    EXPECT_FALSE(application.m_ArchiveTemplateAssociated);
    EXPECT_FALSE(application.m_FolderTemplateAssociated);
}

// Whatever the name the user types for an archive, an archive is written and the project is not
// counted as saved by it: closing still asks about its changes.
TEST_F(FrameSaveTest, AnArchiveNamedInCapitalsOrWithoutItsExtensionIsStillAnArchiveAndLeavesTheProjectUnsaved)
{
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"ARCH.ZIP", "ARCH.ZIP"}, {"arch", "arch.zip"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Set again for each row, so the last check shows that this particular save left the flag
        // alone.
        doc->Modify(true);
        const std::string typed = Path(c.typed), archive = Path(c.written);
        m_chooser.Then([&](wxFileDialog* shown) { octest::AcceptPath(shown, wxString::FromUTF8(typed)); });
        {
            octest::Interactive interactive;
            wxCommandEvent command(wxEVT_MENU, ocID_SAVE_ARCHIVE);
            (*frame)->ProcessWindowEvent(command);
        }
        ASSERT_TRUE(savetest::Exists(archive));
        // A normal project save makes a folder, so a folder here would mean the wrong format was
        // written.
        EXPECT_FALSE(std::filesystem::is_directory(archive));
        // Only "arch" gets here: the file must be arch.zip, with nothing left under the bare name.
        if (typed != archive)
        {
            EXPECT_FALSE(savetest::Exists(typed));
        }
        std::string out, err;
        EXPECT_EQ(octest::Run({"unzip", "-t", archive}, &out, &err), 0) << out << err;
        EXPECT_TRUE(doc->IsModified());
    }
}

// Hangs when run alone and crashes after the suite: the reopened project's views still need their
// ending looked into.
TEST_F(FrameSaveTest, ARecentProjectFolderOpensAndAMissingEntryIsRemoved)
{
    wxDocManager* manager = octest::Application().m_docManager;
    const std::string folder = Path("trip.ocp");
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(folder)));
    ASSERT_TRUE(savetest::Exists(folder + "/OCP.ocp"));
    // With no changes pending, closing this document raises no question.
    doc->Modify(false);
    const size_t before = manager->GetHistoryFilesCount();

    // New entries go to the front of the history, so wxID_FILE1 refers to this one.
    manager->AddFileToHistory(wxString::FromUTF8(Path("gone.ocp")));
    wxLogBuffer* log = new wxLogBuffer;
    wxLog* previous = wxLog::SetActiveTarget(log);
    wxCommandEvent missing(wxEVT_MENU, wxID_FILE1);
    (*frame)->ProcessWindowEvent(missing);
    const wxString logged = log->GetBuffer();
    // The former target goes back before the buffer is deleted, or wxWidgets would log into freed
    // memory. The text was copied out above for the same reason.
    wxLog::SetActiveTarget(previous);
    delete log;
    // The count was taken before the entry was added, so equality means it has been removed again.
    EXPECT_EQ(manager->GetHistoryFilesCount(), before);
    EXPECT_NE(logged.Find("doesn't exist and couldn't be opened"), wxNOT_FOUND) << logged.utf8_string();

    manager->AddFileToHistory(wxString::FromUTF8(folder));
    log = new wxLogBuffer;
    previous = wxLog::SetActiveTarget(log);
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
    (*frame)->ProcessWindowEvent(recent);
    const wxString reopened = log->GetBuffer();
    wxLog::SetActiveTarget(previous);
    delete log;
    EXPECT_EQ(reopened, wxString()) << reopened.utf8_string();
    ASSERT_GT(manager->GetHistoryFilesCount(), 0u);
    wxDocument* opened = manager->GetCurrentDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetFilename(), wxString::FromUTF8(folder));
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(folder));
    doc = dynamic_cast<ocPanoramaDoc*>(opened);
}
