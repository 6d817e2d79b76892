/*
 * Checks what a message box of the application answers and where its text goes, both with and
 * without someone to press a button. By default the box is not shown: the text goes to stderr and
 * the answer follows from the arguments. While an octest::Interactive object is alive the box is
 * really modal, so a handler must be given to WhenModal before the call and has to close the box.
 * The DocumentCantOpenImage tests use the same two modes and add a third outcome, an ocException.
 */
#include "support/octest.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/ocTip.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace
{
// The answer and what went to stderr, of one unattended box.
int Unattended(unsigned int style, int answer, std::string* written = nullptr)
{
    // Google Test allows one stderr capture at a time, so it is closed again before the caller
    // checks anything.
    testing::internal::CaptureStderr();
    const int result = app->MessageBox("Unattended text", style, answer);
    const std::string out = testing::internal::GetCapturedStderr();
    if (written)
        *written = out;
    return result;
}
}  // namespace

TEST(MessageBox, UnattendedAnswersByTheExactStyle)
{
    const struct
    {
        unsigned int style;
        int answer;
        int expected;
    } cases[] = {
        {wxOK | wxCANCEL, 0, wxID_CANCEL},
        {wxYES | wxNO | wxCANCEL, 0, wxID_CANCEL},
        {ocRETRY | wxCANCEL, 0, wxID_CANCEL},
        {wxYES | wxNO, 0, wxID_NO},
        {wxOK, 0, wxID_OK},
        {wxOK | wxICON_HAND, 0, wxID_OK},
        // Only the button-only styles are recognised: with an icon, the answer is OK.
        {wxYES | wxNO | wxCANCEL | wxICON_EXCLAMATION, 0, wxID_OK},
        {ocRETRY | wxCANCEL | wxICON_EXCLAMATION, 0, wxID_OK},
        {ocRETRY | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL, wxID_CANCEL},
        {wxICON_EXCLAMATION, 0, wxID_OK},
        {wxYES | wxNO, wxID_YES, wxID_YES},
        {wxOK, 1234, 1234},
    };
    // An answer other than 0 wins over the style: wxOK with 1234 returns 1234, although the box
    // has no such button.
    for (const auto& c : cases)
    {
        std::string written;
        EXPECT_EQ(Unattended(c.style, c.answer, &written), c.expected) << c.style << " " << c.answer;
        EXPECT_EQ(written, "Unattended text\n");
    }
}

TEST(MessageBox, EveryBoxFirstReleasesTrackedMouseButtons)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "windows");
    ocActivatedWindow* window = new ocActivatedWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "w");
    window->m_lButtonDown = true;
    Unattended(wxOK, 0);
    EXPECT_FALSE(window->m_lButtonDown);

    octest::Interactive interactive;
    window->m_lButtonDown = true;
    // Starts as true so that the test fails if the handler never runs.
    bool downWhileShown = true;
    octest::WhenModal([&](wxDialog* box) {
        downWhileShown = window->m_lButtonDown;
        octest::Press(box, wxID_OK);
    });
    EXPECT_EQ(app->MessageBox(frame, "Attended", wxOK, 0), wxID_OK);
    EXPECT_FALSE(downWhileShown);
    frame->Destroy();
}

TEST(MessageBox, UnattendedTextIsWrittenAsUtf8)
{
    testing::internal::CaptureStderr();
    // The literal is split after \x9F because the following e is a hexadecimal digit and would be
    // taken into the escape.
    app->MessageBox(wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e 100%"), wxOK, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Gr\xC3\xBC\xC3\x9F" "e 100%\n");
}

TEST(DocumentCantOpenImage, ReportsTheFileNameLiterally)
{
    const wxString name = "/photos/x%9!s!.jpg";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->DocumentCantOpenImage(nullptr, nullptr, name, true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open file /photos/x%9!s!.jpg.\n");
}

TEST(DocumentCantOpenImage, LongNamesAreWrapped)
{
    const wxString name = "/a/very/long/folder/name/" + wxString('n', 40) + ".jpg";
    const wxString folder = "/second folder/with spaces/";
    testing::internal::CaptureStderr();
    app->DocumentCantOpenImage(nullptr, nullptr, folder + name, false, false);
    const std::string written = testing::internal::GetCapturedStderr();
    // Lines break at spaces: the first holds 36 characters, while the rest, 77 characters without
    // a space, stays whole. The folder's last slash and the name's first one both remain.
    EXPECT_EQ(written, "Cannot open file /second folder/with\nspaces//a/very/long/folder/name/" + std::string(40, 'n') +
                           ".jpg.\n");
}

TEST(DocumentCantOpenImage, AbortThrowsWithoutABox)
{
    octest::Interactive interactive;  // a box would block: the test would never end
    try
    {
        testing::internal::CaptureStderr();
        app->DocumentCantOpenImage(nullptr, nullptr, "/gone/x%1.jpg", true, true);
        // Reached when nothing was thrown, to end the capture before the failure is reported; a
        // throw skips it and the handler below ends the capture.
        testing::internal::GetCapturedStderr();
        FAIL() << "no exception";
    }
    catch (const ocException& e)
    {
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(e.m_kind, ocExceptionAbandon);
        EXPECT_EQ(e.m_message, "Cannot open file /gone/x%1.jpg.");
    }
}

TEST(DocumentCantOpenImage, ShowsAnErrorBoxWithOk)
{
    octest::Interactive interactive;
    // Set inside the handler, so the test can tell that the box did appear.
    bool checked = false;
    octest::WhenModal([&](wxDialog* box) {
        ocTip* tip = dynamic_cast<ocTip*>(box);
        ASSERT_NE(tip, nullptr);
        checked = true;
        EXPECT_EQ(tip->m_style, long(wxOK | wxICON_HAND));
        EXPECT_EQ(tip->FindWindow(wxID_CANCEL), nullptr);
        octest::Press(box, wxID_OK);
    });
    EXPECT_FALSE(app->DocumentCantOpenImage(nullptr, nullptr, "missing.jpg", true, false));
    EXPECT_TRUE(checked);
}
