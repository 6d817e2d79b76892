// The web page and thumbnail index boxes of the save-image dialog: typed and browsed page names,
// the index page read as it is typed, a new index made through the properties dialog and the
// settings of an existing one changed.
#include "app/options/save_fixture.h"

#include "options/ocThumbProperties.h"

#include "services/ocApp.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <filesystem>

using savetest::Boxes;
using savetest::SaveDialogTest;

namespace
{
// A new index page from the program's index template.
void MakeIndex(const std::string& path, const std::string& title)
{
    ASSERT_FALSE(app->m_indexTemplates.empty());
    // A copy, because the title is set on it and the app's shared template must keep its own.
    ExportTemplateInfo info = *app->m_indexTemplates[0];
    info.m_Title = wxString::FromUTF8(title);
    ocExport::ThumbIndexCreate(wxString::FromUTF8(path), info);
    // Callers go on to open this page, so a failure to write it is reported here and not as a
    // puzzling error later.
    ASSERT_TRUE(std::filesystem::exists(path));
}
}  // namespace

TEST_F(SaveDialogTest, ATypedPageNameIsTakenOnEnterFromTheSaveFolder)
{
    Run([&](ocSaveImageDialog* dialog) {
        // The page name box belongs to the web page option, so that option is selected first.
        octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
        octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "pages/index.html");
        // The name typed is relative to the save folder. The dialog holds the full path, while the
        // box goes on showing the short form.
        EXPECT_EQ(dialog->WebPageName(), wxString::FromUTF8(Path("pages/index.html")));
        EXPECT_EQ(octest::Text(dialog, ocSaveImageDialog::ID_WEB_PAGE), "pages/index.html");
        // Enter in a box that was not changed does nothing.
        dialog->m_WebPage = "elsewhere.html";
        // The member was changed without touching the box. Had Enter read the box again, the name
        // would go back to "pages/index.html".
        octest::PressEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE);
        EXPECT_EQ(dialog->WebPageName(), "elsewhere.html");
    });
}

TEST_F(SaveDialogTest, BrowsingToAPageElsewhereMovesTheSaveFolder)
{
    const std::string other = Path("other");
    // The folder has to exist before the two pages can be written into it.
    std::filesystem::create_directories(other);
    octest::WriteFile(other + "/page.html", "<html><body><img id=\"x\"></body></html>");
    MakeIndex(other + "/index.html", "Elsewhere");
    // These settings decide how the dialog opens, so they are written before Run creates it.
    app->WriteProfileBool("Wizard", "create thumbnail", true);
    app->WriteProfileString("Wizard", "thumbnail index", wxString::FromUTF8(other + "/index.html"));
    app->WriteProfileBool("Wizard", "update html", true);
    Run([&](ocSaveImageDialog* dialog) {
        // The index lies outside the save folder.
        EXPECT_EQ(octest::Text(dialog, ocSaveImageDialog::ID_THUMB_INDEX), "other/index.html");
        // The answer is queued before the press, because the file dialog is modal and the press
        // does not return until it has closed.
        m_chooser.Then([&](wxFileDialog* shown) { octest::AcceptPath(shown, wxString::FromUTF8(other + "/page.html")); });
        octest::Press(dialog, ocSaveImageDialog::ID_WEB_BROWSE);
        EXPECT_EQ(dialog->WebPageName(), wxString::FromUTF8(other + "/page.html"));
        // Taking the page moves the save folder to the page's own folder, kept with a trailing
        // slash, and the next check finds it stored among the recent folders too.
        EXPECT_EQ(app->m_saveImageFolder, wxString::FromUTF8(other + "/"));
        EXPECT_EQ(app->GetProfileFolderName("Settings/Recent folders", "saveimage", ""),
                  wxString::FromUTF8(other + "/"));
        // Both boxes now show their paths from the new folder.
        EXPECT_EQ(octest::Text(dialog, ocSaveImageDialog::ID_WEB_PAGE), "page.html");
        // The index itself has not moved. Its path is now shown relative to the new folder, so
        // "other/index.html" shrinks to "index.html".
        EXPECT_EQ(octest::Text(dialog, ocSaveImageDialog::ID_THUMB_INDEX), "index.html");
    });
}

TEST_F(SaveDialogTest, TheIndexPageIsReadAsItsNameIsTyped)
{
    MakeIndex(Path("index.html"), "Our trips");
    // Both options are switched on beforehand, so the dialog opens with the index box in use but
    // no index named.
    app->WriteProfileBool("Wizard", "create html", true);
    app->WriteProfileBool("Wizard", "create thumbnail", true);
    Run([&](ocSaveImageDialog* dialog) {
        // No index named yet: neither row.
        EXPECT_FALSE(octest::Shown(dialog, ocSaveImageDialog::ID_WHY_NOT_VALID));
        EXPECT_FALSE(octest::Shown(dialog, ocSaveImageDialog::ID_THUMB_CHANGE));
        // A half-typed name, for which no file exists. Typing alone triggers the reading; Enter is
        // not pressed.
        octest::Type(dialog, ocSaveImageDialog::ID_THUMB_INDEX, "ind");
        EXPECT_FALSE(dialog->m_ThumbInfo.m_Valid);
        EXPECT_TRUE(octest::Shown(dialog, ocSaveImageDialog::ID_WHY_NOT_VALID));
        // Has to exist before the button is pressed, so that it catches the message.
        Boxes boxes;
        octest::Press(dialog, ocSaveImageDialog::ID_WHY_NOT_VALID);
        // The message gives the full path that was tried, not the three letters in the box.
        EXPECT_EQ(boxes.All(), "Cannot open file " + Path("ind") + ". | ");

        octest::Type(dialog, ocSaveImageDialog::ID_THUMB_INDEX, "index.html");
        EXPECT_EQ(dialog->m_ThumbIndex, wxString::FromUTF8(Path("index.html")));
        ASSERT_TRUE(dialog->m_ThumbInfo.m_Valid) << dialog->m_ThumbInfo.m_Error;
        // The two rows take turns: the button that explains a failure goes when the page can be
        // read, and the one that changes its settings appears.
        EXPECT_FALSE(octest::Shown(dialog, ocSaveImageDialog::ID_WHY_NOT_VALID));
        EXPECT_TRUE(octest::Shown(dialog, ocSaveImageDialog::ID_THUMB_CHANGE));
        // The title was never typed into this dialog; it can only come from the page made above.
        EXPECT_EQ(dialog->m_IndexTitle->GetLabel(), "Title: Our trips");
    });
}

TEST_F(SaveDialogTest, ANewIndexIsMadeFromTheSettingsEntered)
{
    app->WriteProfileBool("Wizard", "create html", true);
    app->WriteProfileBool("Wizard", "create thumbnail", true);
    const std::string index = Path("trips.html");
    Run([&](ocSaveImageDialog* dialog) {
        // One press of the create button brings up both the properties dialog and the file
        // chooser, so the answers for both are set up before it.
        octest::WhenModal([](wxDialog* shown) {
            ASSERT_NE(dynamic_cast<ocThumbProperties*>(shown), nullptr);
            // The order matters: the template enables the title, the title enables the sizes, and
            // a template chosen later would overwrite the sizes.
            octest::Choose(shown, ocThumbProperties::ID_TEMPLATE, app->m_indexTemplates[0]->m_Name);
            octest::Type(shown, ocThumbProperties::ID_TITLE, "Our trips");
            // The settings open once a title is typed.
            EXPECT_TRUE(octest::Enabled(shown, ocThumbProperties::ID_WIDTH));
            octest::Type(shown, ocThumbProperties::ID_WIDTH, "100");
            octest::Type(shown, ocThumbProperties::ID_HEIGHT, "50");
            octest::Select(shown, ocThumbProperties::ID_FIT);
            octest::Select(shown, ocThumbProperties::ID_INSERT_LAST);
            octest::Press(shown, wxID_OK);
        });
        m_chooser.Then([&](wxFileDialog* shown) { octest::AcceptPath(shown, wxString::FromUTF8(index)); });
        octest::Press(dialog, ocSaveImageDialog::ID_THUMB_CREATE);
        EXPECT_EQ(dialog->m_ThumbIndex, wxString::FromUTF8(index));
        ASSERT_TRUE(dialog->m_ThumbInfo.m_Valid) << dialog->m_ThumbInfo.m_Error;
        EXPECT_EQ(dialog->m_IndexTitle->GetLabel(), "Title: Our trips");
        // The labels are built from the settings just entered: 100 and 50 become "100 x 50".
        EXPECT_EQ(dialog->m_IndexSize->GetLabel(), "Maximum thumbnail size 100 x 50");
        EXPECT_EQ(dialog->m_IndexMethod->GetLabel(), "Scale to fit");
        EXPECT_EQ(dialog->m_IndexInsert->GetLabel(), "Insert newest thumbnail last");
    });
    // The page itself carries the settings.
    ExportTemplateInfo read;
    // Reads the file back from disk, so the checks below do not depend on anything the dialog
    // still holds in memory.
    ASSERT_TRUE(ocExport::ParseTemplate(wxString::FromUTF8(index), &read, "<!--thumbtemplate", "thumbnails", true));
    EXPECT_EQ(read.m_Width, 100);
    EXPECT_EQ(read.m_Height, 50);
    EXPECT_EQ(read.m_Method, ThumbMethodFit);
    EXPECT_EQ(read.m_Insert, ThumbInsertLast);
    EXPECT_EQ(read.m_Title, "Our trips");
    // The save folder is left where it was.
    EXPECT_EQ(app->m_saveImageFolder, wxString::FromUTF8(m_folder + "/"));
}

TEST_F(SaveDialogTest, ChangingTheIndexSettingsRewritesThePage)
{
    const std::string index = Path("index.html");
    // The page must exist before the dialog opens, because its name is already in the settings and
    // nothing is typed into the index box.
    MakeIndex(index, "Our trips");
    app->WriteProfileBool("Wizard", "create html", true);
    app->WriteProfileBool("Wizard", "create thumbnail", true);
    app->WriteProfileString("Wizard", "thumbnail index", wxString::FromUTF8(index));
    Run([&](ocSaveImageDialog* dialog) {
        // Registered before the press, which blocks while the properties dialog is open.
        octest::WhenModal([](wxDialog* shown) {
            // The template and the title belong to the page and stay.
            EXPECT_FALSE(octest::Enabled(shown, ocThumbProperties::ID_TEMPLATE));
            EXPECT_FALSE(octest::Enabled(shown, ocThumbProperties::ID_TITLE));
            // Only the width is edited, so everything else has to come through unchanged from the
            // page.
            octest::Type(shown, ocThumbProperties::ID_WIDTH, "200");
            octest::Press(shown, wxID_OK);
        });
        octest::Press(dialog, ocSaveImageDialog::ID_THUMB_CHANGE);
        // The height came from the template and is not fixed by this test, so the expected text
        // takes it from the dialog's own data.
        EXPECT_EQ(dialog->m_IndexSize->GetLabel(),
                  wxString::Format("Maximum thumbnail size 200 x %d", dialog->m_ThumbInfo.m_Height));
    });
    // The label only shows what the dialog holds. Parsing the page again proves that the new width
    // reached the file and that rewriting it kept the title.
    ExportTemplateInfo read;
    ASSERT_TRUE(ocExport::ParseTemplate(wxString::FromUTF8(index), &read, "<!--thumbtemplate", "thumbnails", true));
    EXPECT_EQ(read.m_Width, 200);
    EXPECT_EQ(read.m_Title, "Our trips");
}
