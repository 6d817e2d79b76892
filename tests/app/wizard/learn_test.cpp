// The Learn page's web buttons: each opens the address the settings give its page, and a button
// whose page has no address says so instead of opening a page no browser reaches.
#include "wizard_fixture.h"

#include "dialogs/dialog_driver.h"
#include "wizard/ocWizLearn.h"

#include "services/ocApp.h"
#include "services/ocApp_help.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace learntest
{
std::vector<wxString> g_opened;

bool RecordLaunch(const wxString& address, bool)
{
    g_opened.push_back(address);
    return true;
}

const wxString kWebPages = "Settings/Web pages";

// The web buttons by their labels, with the setting that holds each one's address.
const struct
{
    const char* label;
    const char* key;
} kWebButtons[] = {
    {"FAQ (Frequently Asked Questions)", "faq url"},
    {"More Hints, Tips and Tricks", "tips url"},
    {"Technical support / Contact information", "support url"},
};

class LearnPage : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        wxConfigBase::Get()->DeleteGroup("/" + kWebPages);
        m_previous = ocSetWebPageLauncher(RecordLaunch);
    }

    void TearDown() override
    {
        ocSetWebPageLauncher(m_previous);
        wxConfigBase::Get()->DeleteGroup("/" + kWebPages);
        WizardTest::TearDown();
    }

    // The wizard started afresh, so that its pages read the settings as they now are.
    ocWizLearn* Learn()
    {
        if (Wizard())
            Frame()->WizardDone();
        octest::Idle();
        Start();
        return Frame()->m_WizLearn;
    }

    wxButton* Button(ocWizLearn* page, const char* label)
    {
        for (wxWindow* child : page->GetChildren())
            if (wxButton* button = dynamic_cast<wxButton*>(child))
                if (button->GetLabel() == wxString::FromUTF8(label))
                    return button;
        return nullptr;
    }

    // The texts of the page's captions.
    std::vector<std::string> Captions(ocWizLearn* page)
    {
        std::vector<std::string> texts;
        for (wxWindow* child : page->GetChildren())
            if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabel().utf8_string());
        return texts;
    }

    // Clicks the button; what it opened, and what it told.
    std::string Click(wxButton* button, std::vector<wxString>* told)
    {
        g_opened.clear();
        octest::Interactive interactive;
        octest::AnswerDialogs answer([told](wxDialog* dialog) {
            told->push_back(TextOf(dialog));
            return static_cast<int>(wxID_OK);
        });
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        return g_opened.empty() ? std::string() : g_opened.back().utf8_string();
    }

    static wxString TextOf(wxDialog* dialog)
    {
        ocTip* tip = dynamic_cast<ocTip*>(dialog);
        wxString text;
        for (size_t i = 0; tip && i < tip->m_items->GetCount(); ++i)
            text += tip->m_items->Item(i).m_text;
        return text;
    }

private:
    ocWebPageLauncher m_previous = nullptr;
};

TEST_F(LearnPage, WebButtonsOpenTheAddressesSetOrSayTheirPageIsNotConfigured)
{
    // None set: each button says which page is not configured and opens nothing.
    ocWizLearn* page = Learn();
    ASSERT_NE(page, nullptr);
    for (const auto& web : kWebButtons)
    {
        SCOPED_TRACE(web.label);
        wxButton* button = Button(page, web.label);
        ASSERT_NE(button, nullptr);
        std::vector<wxString> told;
        EXPECT_EQ(Click(button, &told), "");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].Contains(wxString::FromUTF8(web.label))) << told[0];
        EXPECT_TRUE(told[0].Contains("not configured")) << told[0];
    }
    const std::vector<std::string> unset = Captions(page);
    EXPECT_NE(std::find(unset.begin(), unset.end(), "web pages not configured"), unset.end());
    for (const std::string& caption : unset)
        EXPECT_EQ(caption.find(app->m_webSite.utf8_string()), std::string::npos) << caption;

    // One set: that one opens its address, the others still say they have none; the caption names
    // the host of the page that is set.
    app->WriteProfileString(kWebPages, "tips url", "https://tips.example.org/oculith/tips.html");
    page = Learn();
    std::vector<wxString> told;
    EXPECT_EQ(Click(Button(page, kWebButtons[1].label), &told), "https://tips.example.org/oculith/tips.html");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Click(Button(page, kWebButtons[0].label), &told), "");
    EXPECT_EQ(told.size(), 1u);
    const std::vector<std::string> one = Captions(page);
    EXPECT_NE(std::find(one.begin(), one.end(), "visit tips.example.org"), one.end());

    // All set: each button opens its own.
    for (const auto& web : kWebButtons)
        app->WriteProfileString(kWebPages, web.key, std::string("https://www.example.org/") + web.key);
    page = Learn();
    for (const auto& web : kWebButtons)
    {
        told.clear();
        EXPECT_EQ(Click(Button(page, web.label), &told), std::string("https://www.example.org/") + web.key);
        EXPECT_TRUE(told.empty());
    }
}
}  // namespace learntest
