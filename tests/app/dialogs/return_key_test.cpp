// Return typed on the keyboard in a number field of the property dialogs whose fields follow each
// other: the dialog recalculates in place and stays open for the user to see the new values.
#include "dialogs/ocImageProperties.h"
#include "dialogs/ocPanoramicProperties.h"
#include "dialogs/ocResize.h"
#include "dialogs/ocTrimProperties.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "tool_driver.h"

#include <wx/uiaction.h>

#include <functional>
#include <memory>

namespace
{
// Lets the toolkit deliver what the display sent, until `done` holds or `milliseconds` pass.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + milliseconds;
    while (!done() && wxGetLocalTimeMillis() < deadline)
    {
        // Passing true makes a nested call return quietly instead of raising an assertion, which
        // matters as this also runs inside a dialog's modal loop.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    // The condition is tested once more, so a state reached in the last pass before the deadline
    // still counts.
    return done();
}

class ReturnKey : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // The expected texts in the test follow from these numbers, above all from the 3000 by
        // 2000 pixels, a ratio of 3 to 2.
        m_image.m_Width = 3000;
        m_image.m_Height = 2000;
        m_image.m_XResolution = m_image.m_YResolution = 300;
        m_image.m_ResolutionUnits = ResolutionPerInch;
        m_image.m_Projection = ProjectionSpherical;
        m_image.m_HFov = 360;
        m_image.m_VFovAbove = m_image.m_VFovBelow = 90;
        m_image.m_Document = &m_doc;
        m_doc.m_AspectStyle = 1;
        m_doc.m_NewWidth = 1000;
        m_doc.m_TrimmedWidth = 400;
        m_doc.m_TrimmedHeight = 300;
        m_doc.m_LeftMargin = m_doc.m_RightMargin = m_doc.m_TopMargin = m_doc.m_BottomMargin = 10;
        m_doc.m_TrimmingTool = 2;
    }

    // The image points to the document, so the document is declared first and destroyed last.
    ocPanoramaDoc m_doc;
    ocImage m_image;
};
}  // namespace

TEST_F(ReturnKey, RecalculatesTheLinkedFieldsAndKeepsTheDialogOpen)
{
    // Each case names a dialog, the field typed into, and another field whose text must follow.
    // The factory takes both document and image because some dialogs need just one of them.
    struct Case
    {
        const char* dialog;
        std::function<wxDialog*(ocPanoramaDoc*, ocImage*, wxWindow*)> make;
        int field;
        const char* typed;
        int follower;
        const char* followed;
    } cases[] = {
        {"Image properties", [](ocPanoramaDoc*, ocImage* image, wxWindow* parent) -> wxDialog* {
             // 3000 pixels across a width of 20 give a resolution of 150.
             return new ocImageProperties(image, parent);
         },
         ocImageProperties::ID_HORIZONTAL_SIZE, "20", ocImageProperties::ID_HORIZONTAL_RESOLUTION, "150"},
        {"Panoramic properties", [](ocPanoramaDoc*, ocImage* image, wxWindow* parent) -> wxDialog* {
             // 180 degrees across 3000 pixels give 120 degrees for 2000 pixels.
             return new ocPanoramicProperties(image, parent);
         },
         ocPanoramicProperties::ID_HFOV, "180", ocPanoramicProperties::ID_VFOV, "120"},
        {"Resize", [](ocPanoramaDoc* doc, ocImage* image, wxWindow* parent) -> wxDialog* {
             // The image's ratio of 3 to 2 turns a width of 600 into a height of 400.
             return new ocResize(doc, image, parent, "", wxDefaultPosition);
         },
         ocResize::ID_NEW_WIDTH, "600", ocResize::ID_NEW_HEIGHT, "400"},
        {"Trimming properties", [](ocPanoramaDoc* doc, ocImage*, wxWindow* parent) -> wxDialog* {
             // Moving the left margin from 10 to 20 takes 10 off the trimmed width of 400.
             return new ocTrimProperties(doc, parent, "", wxDefaultPosition);
         },
         ocTrimProperties::ID_LEFT_MARGIN, "20", ocTrimProperties::ID_TRIMMED_WIDTH, "390"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<wxDialog> dialog(c.make(&m_doc, &m_image, m_frame));
        // A failed ASSERT inside the steps leaves only the lambda, and RunModal() then cancels the
        // dialog. Starting from false makes such a case fail here as well.
        bool stayed = false;
        wxString followed;
        const int answer = octest::RunModal(*dialog, [&] {
            ocTextCtrl* field = octest::Field(dialog.get(), c.field);
            ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
            // As the user does: a click into the field, all of it selected, a number and Return.
            wxUIActionSimulator keys;
            keys.MouseMove(field->GetScreenRect().GetPosition() + field->GetSize() / 2);
            keys.MouseClick();
            ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
            keys.Char('a', wxMOD_CONTROL);
            // Typing before the selection has arrived would add to the old number instead of
            // replacing it.
            ASSERT_TRUE(PumpUntil([&] {
                long from = 0, to = 0;
                field->GetSelection(&from, &to);
                return from == 0 && to == field->GetLastPosition();
            }));
            keys.Text(c.typed);
            ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == c.typed; })) << field->GetValue();
            keys.Char(WXK_RETURN);
            // The wait ends on either outcome, so a dialog that closes does not use up the whole
            // time. The result is judged after the loop.
            PumpUntil([&] { return !dialog->IsModal() || octest::Text(dialog.get(), c.follower) == c.followed; });
            // Time for a press of the default button to end the dialog, had Return pressed it.
            PumpUntil([&] { return !dialog->IsModal(); }, 300);
            // Both results are taken inside the steps, because RunModal() ends a dialog that is
            // still open once they return.
            stayed = dialog->IsModal();
            followed = octest::Text(dialog.get(), c.follower);
        });
        EXPECT_TRUE(stayed) << "Return ended the dialog with " << answer;
        EXPECT_EQ(followed, c.followed);
    }
}
