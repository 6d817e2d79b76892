// The licence agreement at first start: only "I agree" followed by OK lets the program go on, and
// the acceptance is remembered for the core's major version.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "startup/ocEula.h"
#include "startup/ocHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/radiobut.h>

namespace
{
class Eula : public ::testing::Test
{
protected:
    void SetUp() override { wxConfigBase::Get()->DeleteEntry("/" + app->m_majorVersion + "/eula accepted"); }
    void TearDown() override { SetUp(); }

    // Runs the prompt; the user picks "I agree" or not and leaves with `button`.
    bool Prompt(bool agree, int button)
    {
        octest::WhenModal([agree, button](wxDialog* dialog) {
            ASSERT_TRUE(dynamic_cast<ocEula*>(dialog));
            // The dialog opens on "I do not agree".
            EXPECT_TRUE(wxStaticCast(dialog->FindWindow(ocEula::ID_DISAGREE), wxRadioButton)->GetValue());
            if (agree)
                wxStaticCast(dialog->FindWindow(ocEula::ID_AGREE), wxRadioButton)->SetValue(true);
            octest::Press(dialog, button);
        });
        return ocEula::Prompt();
    }

    bool Stored() { return app->GetProfileBool(app->m_majorVersion, "eula accepted", false); }
};

TEST_F(Eula, OnlyAgreeingAndOkAcceptsAndTheAcceptanceIsAskedNoMore)
{
    EXPECT_FALSE(Prompt(false, wxID_OK));
    EXPECT_FALSE(Stored());
    EXPECT_FALSE(Prompt(true, wxID_CANCEL));
    EXPECT_FALSE(Stored());
    EXPECT_TRUE(Prompt(true, wxID_OK));
    EXPECT_TRUE(Stored());

    int shown = 0;
    octest::AnswerDialogs count([&](wxDialog*) { return ++shown, int(wxID_CANCEL); });
    EXPECT_TRUE(ocEula::Prompt());
    EXPECT_EQ(shown, 0);
}

TEST_F(Eula, ShowsTheAgreementPageOfTheResourceFolder)
{
    ocEula eula(nullptr);
    EXPECT_EQ(eula.GetId(), ocEula::ID_EULA);
    EXPECT_EQ(eula.m_helpId, 12438u);
    ASSERT_NE(eula.m_HtmlWindow, nullptr);
    EXPECT_EQ(eula.m_HtmlWindow->GetName(), "htmlWindow");
    EXPECT_NE(eula.m_HtmlWindow->ToText().Find("License Agreement"), wxNOT_FOUND);
}
}  // namespace
