// The Save button of the save-image dialog: the output name completed, the file type taken from
// the name, and each question and refusal on the way, answered one way and the other.
#include "app/options/save_fixture.h"
#include "support/cancelling_user.h"

#include "dialogs/ocNotes.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/combobox.h>

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using savetest::Boxes;
using savetest::SaveDialogTest;

namespace
{
// A web page to update that holds an image with `id`.
std::string PageWithImage(const std::string& id)
{
    // Everything but the id is the same in each page, so when a test changes only `id`, that alone
    // decides whether the page is found to hold the image.
    return "<html><head><title>Trip</title></head><body><p>Our trip</p><img id=\"" + id +
           "\" src=\"old.jpg\" width=\"10\" height=\"10\"></body></html>";
}
}  // namespace

// A bare name gains .html, a foreign extension is replaced (index.txt becomes index.html), and an
// .htm one is kept with the case it was typed in.
TEST_F(SaveDialogTest, AWebPageNameGetsAnHtmlExtensionUnlessItHasOne)
{
    const struct
    {
        const char* typed;
        const char* completed;
    } cases[] = {{"gallery", "gallery.html"}, {"gallery.HTM", "gallery.HTM"}, {"index.txt", "index.html"}};
    for (const auto& c : cases)
    {
        wxString page;
        Run([&](ocSaveImageDialog* dialog) {
            octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML);
            octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, c.typed);
            // The file chooser is cancelled: the name was completed before it.
            Save(dialog, "");
            page = dialog->WebPageName();
        });
        // The expected value is a whole path although only a name was typed: completion also puts
        // the page into the folder that Path uses.
        EXPECT_EQ(page, wxString::FromUTF8(Path(c.completed))) << c.typed;
    }
}

// The type has to be chosen before the save, since the extension comes from it: with TIFF
// selected, pano comes back as pano.tif.
TEST_F(SaveDialogTest, ANameWithoutExtensionGetsTheChosenTypes)
{
    wxString path;
    const int answer = Run([&](ocSaveImageDialog* dialog) {
        ChooseType(dialog, "TIFF");
        Save(dialog, "pano");
        path = dialog->GetPath();
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(path, wxString::FromUTF8(Path("pano.tif")));
}

TEST_F(SaveDialogTest, ACancelledFileChooserKeepsTheDialogAndIsShownAgain)
{
    std::vector<wxFileDialog*> choosers;
    // The chooser's answers are used up in order, one for each time it is shown, so the first
    // press of Save meets this cancel and the second press the accepted path.
    m_chooser.Then([&](wxFileDialog* shown) {
        choosers.push_back(shown);
        octest::Respond(shown, octest::ChooserCancel);
    });
    const wxString path = wxString::FromUTF8(Path("kept.jpg"));
    m_chooser.Then([&](wxFileDialog* shown) {
        choosers.push_back(shown);
        octest::AcceptPath(shown, path);
    });
    bool openAfterCancel = false;
    const int answer = Run([&](ocSaveImageDialog* dialog) {
        octest::Press(dialog, wxID_SAVE);
        // Taken between the two presses, because the second one ends the dialog and the state
        // after the cancel could no longer be seen.
        openAfterCancel = dialog->IsModal();
        octest::Press(dialog, wxID_SAVE);
    });
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(answer, wxID_OK);
    ASSERT_EQ(choosers.size(), 2u);
    // The same chooser object must serve both presses; a cancel does not discard it. Once the save
    // is accepted the dialog lets go of it, as the next check shows, so the pointers gathered here
    // are fit for comparing and not for use.
    EXPECT_EQ(choosers[0], choosers[1]);
    EXPECT_EQ((*frame)->GetFileSaveDialog()->m_FileDialog, nullptr);
}

// A file of another type than the one chosen: the dialog takes the file's type and asks whether
// to go on without the web page that type cannot make.
TEST_F(SaveDialogTest, AFileOfAnotherTypeSwitchesTheTypeAndAsksAboutTheWebPage)
{
    // With both notes filled in, the question about a missing title or description cannot come up
    // and disturb the count of exactly one box below.
    image->m_NotesTitle = "Hill";
    image->m_NotesText = "From the valley";
    for (int reply : {wxID_NO, wxID_YES})
    {
        Boxes boxes;
        boxes.Answer(reply);
        // The starting values are the opposite of what the No case expects, so a callback that
        // never reached its last lines would fail the checks.
        bool stillOpen = false, createHtml = true;
        int shownType = -1;
        const int answer = Run([&](ocSaveImageDialog* dialog) {
            ChooseType(dialog, "JPEG");
            octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
            octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
            Save(dialog, "pano.tif");
            stillOpen = dialog->IsModal();
            createHtml = dialog->m_CreateHtml;
            shownType = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE))->GetSelection();
        });
        ASSERT_EQ(boxes.m_texts.size(), 1u) << boxes.All();
        EXPECT_EQ(boxes.m_texts[0], "You selected 'Create web page from template' or 'Update existing web page' "
                                    "but the TIFF module cannot create a web page. Continue?");
        // Checked for both replies: the type box follows the file name and the new type is stored
        // in the profile even when the user answers No.
        EXPECT_EQ(shownType, Filter("TIFF"));
        EXPECT_EQ(app->GetProfileString("Settings/Export", "file type", ""), "TIFF");
        if (reply == wxID_NO)
        {
            // No goes back to the dialog with the web page choice switched off. The dialog was not
            // accepted, so Run reports wxID_CANCEL although nobody pressed Cancel in the box.
            EXPECT_TRUE(stillOpen);
            EXPECT_FALSE(createHtml);
            EXPECT_EQ(answer, wxID_CANCEL);
        }
        else
        {
            EXPECT_EQ(answer, wxID_OK);
            // The frame still gives access to the dialog after its modal run, so the accepted path
            // and choices can be read here. WantHtml is false because Yes means saving the TIFF
            // without a page.
            ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
            EXPECT_EQ(dialog->GetPath(), wxString::FromUTF8(Path("pano.tif")));
            EXPECT_FALSE(dialog->WantHtml());
        }
    }
}

TEST_F(SaveDialogTest, WebChoicesThatCannotBeMetAreRefusedBeforeTheFileChooser)
{
    const struct
    {
        const char* name;
        const char* webTemplate;
        std::function<void(ocSaveImageDialog*)> choose;
        const char* refusal;
    } cases[] = {
        {"no template", "Gone away",
         [](ocSaveImageDialog* dialog) { octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML); },
         "You selected 'Create web page from template' but you have not chosen a web page template."},
        {"no page to update", "Plain",
         [](ocSaveImageDialog* dialog) { octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML); },
         "You selected 'Update existing web page' but you have not entered a web page name."},
        {"no index", "Plain",
         [](ocSaveImageDialog* dialog) {
             // A page template is chosen here so that the save gets past the refusal of the first
             // case and stops at the missing thumbnail index.
             octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
             octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
             octest::Click(dialog, ocSaveImageDialog::ID_THUMBNAIL, true);
         },
         "You selected 'Insert thumbnail into index page' but you have not chosen a thumbnail index template."},
    };
    for (const auto& c : cases)
    {
        // Written before Run so that the stored name is in place when the dialog is used. "Gone
        // away" does not count as a chosen template, which is what brings the first case to its
        // refusal.
        app->WriteProfileString("Wizard", "web template", c.webTemplate);
        Boxes boxes;
        bool stillOpen = false;
        Run([&](ocSaveImageDialog* dialog) {
            c.choose(dialog);
            // Save is pressed directly, with no chooser answer prepared, because the refusal has
            // to come before a chooser is shown.
            octest::Press(dialog, wxID_SAVE);
            stillOpen = dialog->IsModal();
        });
        EXPECT_TRUE(stillOpen) << c.name;
        // All() puts " | " after each text, so comparing the whole string also proves that there
        // was one box and no second refusal.
        EXPECT_EQ(boxes.All(), std::string(c.refusal) + " | ") << c.name;
        EXPECT_EQ(m_chooser.m_shown, 0) << c.name;
    }
}

TEST_F(SaveDialogTest, APageToUpdateMustHoldTheImage)
{
    const std::string page = Path("trip.html");
    octest::WriteFile(page, PageWithImage("other"));
    // Both runs take exactly these steps; the page on disk is the only thing that differs between
    // the refusal and the accepted save.
    auto update = [&](ocSaveImageDialog* dialog) {
        octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML);
        octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "trip.html");
        Save(dialog, "12.jpg");
    };
    {
        Boxes boxes;
        bool stillOpen = false, scannerEmpty = false;
        Run([&](ocSaveImageDialog* dialog) {
            update(dialog);
            stillOpen = dialog->IsModal();
            scannerEmpty = dialog->GetFindHtml()->m_ImagePositions.IsEmpty();
        });
        EXPECT_TRUE(stillOpen);
        // A refused page must leave no image positions behind in the scanner, while the accepted
        // one below keeps its positions after the dialog has closed.
        EXPECT_TRUE(scannerEmpty);
        EXPECT_EQ(boxes.All(), "Unable to find image " + Path("12.jpg") + " in file " + page + ". | ");
    }
    // An image saved as 12.jpg is looked for under the id _12.
    octest::WriteFile(page, PageWithImage("_12"));
    Boxes boxes;
    EXPECT_EQ(Run(update), wxID_OK) << boxes.All();
    ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
    EXPECT_TRUE(dialog->WantUpdateHtml());
    EXPECT_FALSE(dialog->GetFindHtml()->m_ImagePositions.IsEmpty());
}

// A page past one of the limits of the page reader is refused with the limit it passes, and the
// dialog stays open with nothing saved.
TEST_F(SaveDialogTest, APageToUpdatePastALimitIsRefusedWithTheLimitItPasses)
{
    const std::string page = Path("trip.html");
    const struct
    {
        const char* limit;
        // Writing is put off until the case runs, because all three cases write the same trip.html
        // and the last would otherwise replace the others.
        std::function<void()> write;
        const char* told;
    } cases[] = {
        {"size",
         [&] {
             octest::WriteFile(page, PageWithImage("_12"));
             // One byte past the limit, 67108865 in all. The bytes added read as zeros after a
             // complete page that does hold the image, so the size is the only ground for refusal.
             std::filesystem::resize_file(page, (64 << 20) + 1);
         },
         " is larger than 64 MB, the largest web page the program reads."},
        {"tags",
         [&] {
             std::string text = PageWithImage("_12");
             // The loop includes its upper bound and so adds 1000001 tags. At three bytes each
             // they make about 3 MB, far below the size limit, which therefore cannot be what
             // stops the reading.
             for (int i = 0; i <= 1000000; ++i)
                 text += "<b>";
             octest::WriteFile(page, text);
         },
         " holds more than 1000000 tags, more than the program reads in a web page."},
        {"nesting",
         [&] {
             std::string text;
             // 2001 open elements surround the page, one more than allowed. With their closing
             // tags they make 4002 tags, well inside the tag limit.
             for (int i = 0; i <= 2000; ++i)
                 text += "<div>";
             text += PageWithImage("_12");
             for (int i = 0; i <= 2000; ++i)
                 text += "</div>";
             octest::WriteFile(page, text);
         },
         " nests its elements more than 2000 deep, deeper than the program reads in a web page."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        c.write();
        Boxes boxes;
        bool stillOpen = false;
        Run([&](ocSaveImageDialog* dialog) {
            octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML);
            octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "trip.html");
            Save(dialog, "12.jpg");
            stillOpen = dialog->IsModal();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxes.All(), page + c.told + " | ");
        EXPECT_FALSE(std::filesystem::exists(Path("12.jpg")));
    }
}

// A long page to update is read with Cancel: stopped, the dialog stays open without a word, and
// neither the image nor the page is written.
TEST_F(SaveDialogTest, ReadingALongPageToUpdateCanBeStopped)
{
    const std::string page = Path("trip.html");
    // The image sought stands at the very start, ahead of the filler, so the empty scanner checked
    // below means that a stopped reading keeps no positions, not that the image was absent.
    std::string text = PageWithImage("_12");
    // Each round adds 21 bytes and three tags, so the page ends just over 1 MB with about 150000
    // tags. That is below the limits on size and tags, leaving Cancel to end the reading.
    while (text.size() < (1 << 20))
        text += "<p>short <b>tags</b>\n";
    octest::WriteFile(page, text);
    Boxes boxes;
    bool stillOpen = false, scannerEmpty = false;
    {
        octest::CancellingUser user(0);
        Run([&](ocSaveImageDialog* dialog) {
            octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML);
            octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "trip.html");
            Save(dialog, "12.jpg");
            stillOpen = dialog->IsModal();
            scannerEmpty = dialog->GetFindHtml()->m_ImagePositions.IsEmpty();
        });
        EXPECT_TRUE(user.Pressed());
        // Stopped at the next look at the dialog, long before the end of the page.
        EXPECT_LE(user.UpdatesSincePressed(), 4);
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(scannerEmpty);
    EXPECT_EQ(boxes.All(), "");
    EXPECT_EQ(octest::ReadFile(page), text);
    EXPECT_FALSE(std::filesystem::exists(Path("12.jpg")));
}

TEST_F(SaveDialogTest, ReplacingFilesIsAskedOnceForOneFileOrForSeveral)
{
    octest::WriteFile(Path("pano.jpg"), "old");
    {
        Boxes boxes;
        boxes.Answer(wxID_NO);
        // Answering No returns to the dialog instead of accepting the save, hence wxID_CANCEL from
        // Run.
        EXPECT_EQ(Run([&](ocSaveImageDialog* dialog) { Save(dialog, "pano.jpg"); }), wxID_CANCEL);
        EXPECT_EQ(boxes.All(), Path("pano.jpg") + " This file already exists. Do you want to replace it? | ");
    }
    // With a web page of the same name the list holds two files.
    octest::WriteFile(Path("pano.html"), "<html></html>");
    // The notes are filled in to keep the question about missing ones away, as the single box
    // expected below must be the one about replacing files.
    image->m_NotesTitle = "Hill";
    image->m_NotesText = "From the valley";
    Boxes boxes;
    boxes.Answer(wxID_YES);
    EXPECT_EQ(Run([&](ocSaveImageDialog* dialog) {
                  octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
                  octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
                  // The page is given the name of the file written above, so both the image and
                  // the page exist already and the question takes its plural form.
                  octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "pano.html");
                  Save(dialog, "pano.jpg");
              }),
              wxID_OK);
    ASSERT_EQ(boxes.m_texts.size(), 1u) << boxes.All();
    EXPECT_NE(boxes.m_texts[0].find("These files already exist. Do you want to replace them?"), std::string::npos)
        << boxes.m_texts[0];
}

// Three states of the notes and three replies make nine runs. Yes saves without the notes, No
// opens the notes editor, and Cancel goes back to the dialog.
TEST_F(SaveDialogTest, ANewPageForAnImageWithoutNotesOffersTheNotesEditor)
{
    const struct
    {
        const char* title;
        const char* description;
        const char* sentence;
    } notes[] = {
        {"", "", "you have entered neither title nor description for the image."},
        {"Hill", "", "you have not entered a description for the image."},
        {"", "From the valley", "you have not entered a title for the image."},
    };
    for (const auto& n : notes)
        for (int reply : {wxID_YES, wxID_NO, wxID_CANCEL})
        {
            image->m_NotesTitle = n.title;
            image->m_NotesText = n.description;
            Boxes boxes;
            boxes.Answer(reply);
            int editors = 0;
            // Only the notes editor is counted and answered, with wxID_CANCEL; for other dialogs
            // the callback returns wxID_NONE and the count stays as it is.
            octest::AnswerDialogs editor([&](wxDialog* shown) {
                editors += dynamic_cast<ocNotes*>(shown) != nullptr;
                return dynamic_cast<ocNotes*>(shown) ? wxID_CANCEL : wxID_NONE;
            });
            const int answer = Run([&](ocSaveImageDialog* dialog) {
                octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
                octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
                Save(dialog, "notes.jpg");
            });
            ASSERT_EQ(boxes.m_texts.size(), 1u) << boxes.All();
            EXPECT_EQ(boxes.m_texts[0], std::string("You selected 'Create web page' but ") + n.sentence +
                                            " Continue? \"No\" To edit title and description with the Notes dialog.");
            EXPECT_EQ(answer, reply == wxID_YES ? wxID_OK : wxID_CANCEL) << n.sentence << reply;
            // No and Cancel both end in wxID_CANCEL, because the editor is itself cancelled here.
            // The number of editors shown is what tells the two replies apart.
            EXPECT_EQ(editors, reply == wxID_NO ? 1 : 0) << n.sentence << reply;
        }
}

TEST_F(SaveDialogTest, AFileOpenElsewhereIsWaitedForOrTheSaveReturnsToTheDialog)
{
    const std::string path = Path("busy.jpg");
    octest::WriteFile(path, "busy");
    // A flock lock belongs to the open file description, so a separate descriptor in the same
    // process can play the other application. O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile, which could otherwise hold the lock on.
    const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const std::string advice = " This file cannot be written because it is open in another application. Please "
                               "close the file before retrying. Retry -- Retry the save. Cancel -- Return to the "
                               "save dialog. | ";
    {
        Boxes boxes;
        // busy.jpg exists, so the first box asks about replacing it and takes the Yes; the second
        // is the one about the open file and takes the Cancel.
        boxes.Answer(wxID_YES).Answer(wxID_CANCEL);
        EXPECT_EQ(Run([&](ocSaveImageDialog* dialog) { Save(dialog, "busy.jpg"); }), wxID_CANCEL);
        ASSERT_EQ(boxes.m_texts.size(), 2u) << boxes.All();
        EXPECT_EQ(boxes.m_texts[1] + " | ", path + advice);
    }
    // Retry after the other application let go goes on with the save.
    Boxes boxes;
    // Yes allows the replacement, the first OK retries while the lock is still held and brings the
    // box up again, and the last answer drops the lock before it returns OK, so that retry
    // succeeds. That makes three boxes.
    boxes.Answer(wxID_YES).Answer(wxID_OK).Then([holder] {
        flock(holder, LOCK_UN);
        return wxID_OK;
    });
    EXPECT_EQ(Run([&](ocSaveImageDialog* dialog) { Save(dialog, "busy.jpg"); }), wxID_OK);
    EXPECT_EQ(boxes.m_texts.size(), 3u) << boxes.All();
    // The descriptor has to stay open through the run, since the last answer unlocks through it.
    close(holder);
}
