// The thumbnail-index properties dialog in its two modes: a new index from a template, and the
// settings of an existing index; what it remembers for the next new index.
#include "app/dialogs/tool_driver.h"
#include "support/app/octest_app.h"

#include "options/ocThumbProperties.h"

#include "services/ocApp.h"

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/stattext.h>

#include <climits>
#include <regex>

namespace
{
// Drives the dialog through its controls. Most cases seed the "/Wizard" settings, construct the
// dialog, act on it inside a modal loop, and then check its members, the caller's
// ExportTemplateInfo or the settings written back. Seeding has to come first, because the
// constructor already reads the stored values. The settings group and the template list in `app`
// outlive a case, so the fixture clears the group around each one, and the case that empties the
// list refills it.
class ThumbPropertiesTest : public ::testing::Test
{
protected:
    // Without the group there are no remembered values, which is the first-use state. Clearing it
    // here too keeps a case independent of whatever ran before it.
    void SetUp() override { wxConfigBase::Get()->DeleteGroup("/Wizard"); }
    void TearDown() override { wxConfigBase::Get()->DeleteGroup("/Wizard"); }

    // Needs at least one loaded template. The check is EXPECT_ because ASSERT_ returns without a
    // value, which a function returning a reference cannot do. The result refers to the app's own
    // entry, so copy it before changing anything.
    static const ExportTemplateInfo& IndexTemplate()
    {
        EXPECT_FALSE(app->m_indexTemplates.empty());
        return *app->m_indexTemplates[0];
    }
};

// True only when all five controls are enabled. A false result therefore means that at least one
// is disabled, not that all of them are.
bool AttributesEnabled(wxWindow* dialog)
{
    bool all = true;
    for (int id : {ocThumbProperties::ID_WIDTH, ocThumbProperties::ID_HEIGHT, ocThumbProperties::ID_FIT_HEIGHT,
                   ocThumbProperties::ID_FIT, ocThumbProperties::ID_INSERT_LAST})
        all = octest::Enabled(dialog, id) && all;
    return all;
}
}  // namespace

TEST_F(ThumbPropertiesTest, OnFirstUseTheDefaultTemplateIsAShippedOne)
{
    ocThumbProperties dialog(nullptr, nullptr);
    octest::RunModal(dialog, [&] {
        // The selection is an index into the app's template list and negative when nothing
        // matched, so it has to be checked before it is used as a subscript.
        ASSERT_GE(dialog.m_Selection, 0) << dialog.m_Template.m_Name;
        EXPECT_EQ(app->m_indexTemplates[dialog.m_Selection]->m_Name, "Simple index");
        EXPECT_TRUE(app->m_indexTemplates[dialog.m_Selection]->m_Valid);
        EXPECT_TRUE(octest::Enabled(&dialog, ocThumbProperties::ID_TITLE));
        wxComboBox* list = dynamic_cast<wxComboBox*>(dialog.FindWindow(ocThumbProperties::ID_TEMPLATE));
        EXPECT_EQ(list->GetStringSelection(), "Simple index");
    });
}

TEST_F(ThumbPropertiesTest, ANewIndexNeedsATemplateAndATitleAndTheTemplateBringsItsSettings)
{
    const ExportTemplateInfo& templ = IndexTemplate();
    // A remembered name that matches no template must leave the selection at -1 instead of falling
    // back to another entry. The width of 33 is still taken, as it is read independently of the
    // template.
    app->WriteProfileString("Wizard", "thumbnail template", "Gone away");
    app->WriteProfileInt("Wizard", "thumbnail width", 33);
    ocThumbProperties dialog(nullptr, nullptr);
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(dialog.m_Selection, -1);
        EXPECT_EQ(dialog.m_Width, 33);
        // The controls open in two stages: a template enables the title, and a title enables the
        // size and method controls.
        EXPECT_FALSE(octest::Enabled(&dialog, ocThumbProperties::ID_TITLE));
        EXPECT_FALSE(AttributesEnabled(&dialog));

        octest::Choose(&dialog, ocThumbProperties::ID_TEMPLATE, templ.m_Name);
        EXPECT_TRUE(octest::Enabled(&dialog, ocThumbProperties::ID_TITLE));
        EXPECT_FALSE(AttributesEnabled(&dialog));
        // The template's width has replaced the remembered 33 in the box.
        EXPECT_EQ(octest::Text(&dialog, ocThumbProperties::ID_WIDTH), wxString::Format("%d", templ.m_Width));

        octest::Type(&dialog, ocThumbProperties::ID_TITLE, "Trips");
        EXPECT_TRUE(AttributesEnabled(&dialog));
        // Only the height is changed by hand, so the result must combine the typed 70 with the
        // width the template brought.
        octest::Type(&dialog, ocThumbProperties::ID_HEIGHT, "70");
        octest::Press(&dialog, wxID_OK);
    });
    ASSERT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.m_Template.m_Name, templ.m_Name);
    EXPECT_EQ(dialog.m_Template.m_Title, "Trips");
    EXPECT_EQ(dialog.m_Template.m_Width, templ.m_Width);
    EXPECT_EQ(dialog.m_Template.m_Height, 70);
    EXPECT_TRUE(dialog.m_Template.m_Valid);
    // Remembered for the next new index.
    EXPECT_EQ(app->GetProfileString("Wizard", "thumbnail template", ""), templ.m_Name);
    EXPECT_EQ(app->GetProfileInt("Wizard", "thumbnail height", 0), 70);

    // The remembered template is chosen at once; a title typed before keeps through a choice.
    ocThumbProperties again(nullptr, nullptr);
    octest::RunModal(again, [&] {
        // Nothing was chosen in this second dialog; the index comes from the name stored by the
        // first one's OK.
        EXPECT_GE(again.m_Selection, 0);
        EXPECT_EQ(again.m_Height, 70);
        octest::Type(&again, ocThumbProperties::ID_TITLE, "Kept");
        EXPECT_EQ(again.m_Title, "Kept");
    });
}

TEST_F(ThumbPropertiesTest, OnlyAcceptedSizesBecomeTheNextDefaults)
{
    // Widths just outside both ends of the accepted range 1 to 1000, and one inside it.
    const struct
    {
        const char* width;
        bool accepted;
    } cases[] = {{"0", false}, {"1001", false}, {"160", true}};
    for (const auto& c : cases)
    {
        // Seeded anew in each round, because an accepted round overwrites these values. 120
        // differs from all the typed widths, so a refused width that was stored anyway would show.
        app->WriteProfileInt("Wizard", "thumbnail width", 120);
        app->WriteProfileInt("Wizard", "thumbnail method", 0);
        app->WriteProfileString("Wizard", "thumbnail template", "Simple index");
        ocThumbProperties dialog(nullptr, nullptr);
        octest::Interactive interactive;
        std::vector<wxString> complaints;
        const int answer = octest::RunModal(dialog, [&] {
            // Choosing a template overwrites the width, so the width under test is typed after it,
            // and after the title that enables its box.
            octest::Choose(&dialog, ocThumbProperties::ID_TEMPLATE, IndexTemplate().m_Name);
            octest::Type(&dialog, ocThumbProperties::ID_TITLE, "Trips");
            ASSERT_TRUE(AttributesEnabled(&dialog));
            octest::Type(&dialog, ocThumbProperties::ID_WIDTH, c.width);
            octest::Select(&dialog, ocThumbProperties::ID_FIT);
            // Set up just before OK is pressed, so that only message boxes raised by OK are
            // counted.
            octest::AnswerDialogs boxes([&](wxDialog* box) {
                complaints.push_back(box->GetTitle());
                return wxID_OK;
            });
            octest::Press(&dialog, wxID_OK);
        });
        // A refused width keeps OK from ending the dialog with wxID_OK, and the run then reports
        // Cancel.
        EXPECT_EQ(answer, c.accepted ? wxID_OK : wxID_CANCEL) << c.width;
        EXPECT_EQ(complaints.size(), c.accepted ? 0u : 1u) << c.width;
        // The fallback of -1 is not an expected value, so a missing setting cannot pass for a
        // stored one.
        EXPECT_EQ(app->GetProfileInt("Wizard", "thumbnail width", -1), c.accepted ? atoi(c.width) : 120) << c.width;
        EXPECT_EQ(app->GetProfileInt("Wizard", "thumbnail method", -1), c.accepted ? ThumbMethodFit : 0) << c.width;
        EXPECT_EQ(app->GetProfileString("Wizard", "thumbnail template", ""),
                  c.accepted ? IndexTemplate().m_Name : wxString("Simple index"))
            << c.width;
    }
}

// Numbers the dialog could not have stored open it at the nearest it offers.
TEST_F(ThumbPropertiesTest, StoredNumbersOpenTheDialogWithinItsChoices)
{
    // The same number goes into all four settings, but each has its own range: 1 to 1000 for the
    // sides, 0 to 2 for the method, 0 to 1 for the insert position. A stored 1000 thus gives sides
    // of 1000, method 2 and insert 1.
    const struct
    {
        int stored, side, method, insert;
    } cases[] = {{INT_MIN, 1, 0, 0}, {-1, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1},
                 {1000, 1000, 2, 1}, {1001, 1000, 2, 1}, {INT_MAX, 1000, 2, 1}};
    for (const auto& c : cases)
    {
        for (const char* key : {"thumbnail width", "thumbnail height", "thumbnail method", "thumbnail insert"})
            app->WriteProfileInt("Wizard", key, c.stored);
        ocThumbProperties dialog(nullptr, nullptr);
        // Checked without showing the dialog: the values are already limited when the constructor
        // returns.
        EXPECT_EQ(dialog.m_Width, c.side) << c.stored;
        EXPECT_EQ(dialog.m_Height, c.side) << c.stored;
        EXPECT_EQ(dialog.m_Method, c.method) << c.stored;
        EXPECT_EQ(dialog.m_Insert, c.insert) << c.stored;
    }
}

TEST_F(ThumbPropertiesTest, ChangingAnIndexEditsItsSettingsAndForgetsTheTemplate)
{
    // Starts as a real name, so that the empty string found at the end proves it was overwritten.
    app->WriteProfileString("Wizard", "thumbnail template", IndexTemplate().m_Name);
    ExportTemplateInfo index;
    index.m_Name = "trips";
    index.m_Path = "/pages/trips.html";
    index.m_Valid = true;
    index.m_Width = 150;
    index.m_Height = 90;
    index.m_Method = ThumbMethodFitWidthAndCrop;
    index.m_Insert = ThumbInsertLast;
    index.m_Title = "Trips";
    ocThumbProperties dialog(nullptr, nullptr);
    // This mode is entered through the ShowModal overload that takes the index. That call blocks
    // until the dialog closes, so the actions are registered before it.
    octest::WhenModal([&](wxDialog*) {
        EXPECT_FALSE(octest::Enabled(&dialog, ocThumbProperties::ID_TEMPLATE));
        EXPECT_TRUE(AttributesEnabled(&dialog));
        EXPECT_TRUE(octest::Checked(&dialog, ocThumbProperties::ID_FIT_WIDTH));
        EXPECT_TRUE(octest::Checked(&dialog, ocThumbProperties::ID_INSERT_LAST));
        octest::Type(&dialog, ocThumbProperties::ID_WIDTH, "300");
        octest::Select(&dialog, ocThumbProperties::ID_INSERT_FIRST);
        octest::Press(&dialog, wxID_OK);
    });
    // `index` is both input and output: its settings fill the controls, and OK writes the edited
    // ones back into it.
    ASSERT_EQ(dialog.ShowModal(index), wxID_OK);
    EXPECT_EQ(index.m_Width, 300);
    EXPECT_EQ(index.m_Height, 90);
    EXPECT_EQ(index.m_Insert, ThumbInsertFirst);
    // Name, path and validity have no control to edit them here and must come back unchanged.
    EXPECT_EQ(index.m_Name, "trips");
    EXPECT_EQ(index.m_Path, "/pages/trips.html");
    EXPECT_TRUE(index.m_Valid);
    // The next new index starts without a template.
    EXPECT_EQ(app->GetProfileString("Wizard", "thumbnail template", "unset"), "");
}

TEST_F(ThumbPropertiesTest, WithoutIndexTemplatesTheListOffersNone)
{
    // Keeps the pointers, not copies of the templates, so the same objects can be put back at the
    // end.
    std::vector<ExportTemplateInfo*> templates(app->m_indexTemplates.begin(), app->m_indexTemplates.end());
    app->m_indexTemplates.clear();
    ocThumbProperties dialog(nullptr, nullptr);
    octest::RunModal(dialog, [&] {
        wxComboBox* list = dynamic_cast<wxComboBox*>(dialog.FindWindow(ocThumbProperties::ID_TEMPLATE));
        // The placeholder is a real row, so the count is 1 and not 0.
        ASSERT_EQ(list->GetCount(), 1u);
        EXPECT_EQ(list->GetString(0), "(none available)");
        EXPECT_TRUE(octest::Enabled(&dialog, ocThumbProperties::ID_TEMPLATE));
        // It stands for no template.
        octest::Choose(&dialog, ocThumbProperties::ID_TEMPLATE, "(none available)");
        // Row 0 of the list must not become selection 0, which would index an empty template list.
        EXPECT_EQ(dialog.m_Selection, -1);
        EXPECT_FALSE(octest::Enabled(&dialog, ocThumbProperties::ID_TITLE));
    });
    // The list is shared by the whole test program, and later cases need its entries.
    app->m_indexTemplates.assign(templates.begin(), templates.end());
}

// Every index template is described in its own words: a title made only of the code that the new
// index fills in describes nothing, and the code is never shown.
TEST_F(ThumbPropertiesTest, EveryIndexTemplateIsDescribedWithoutTheCodesOfItsTitle)
{
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(app->m_indexTemplates.empty());
    ocThumbProperties dialog(nullptr, nullptr);
    octest::RunModal(dialog, [&] {
        // The description has no id to look up here. It is told from the plain labels by its
        // validator.
        wxStaticText* description = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (wxStaticText* text = dynamic_cast<wxStaticText*>(child); text && text->GetValidator())
                description = text;
        ASSERT_TRUE(description);
        for (const ExportTemplateInfo* templ : app->m_indexTemplates)
        {
            octest::Choose(&dialog, ocThumbProperties::ID_TEMPLATE, templ->m_Name);
            const wxString shown = description->GetLabel();
            // Matches letters enclosed directly by equal signs, such as "=abc=", but not "a = b",
            // where spaces intervene.
            EXPECT_FALSE(std::regex_search(shown.utf8_string(), std::regex("=[A-Za-z]+=")))
                << templ->m_Name << ": " << shown;
            // The pattern alone would also accept an empty label, so the text is compared as well.
            EXPECT_EQ(shown, templ->Description()) << templ->m_Name;
        }
    });
}
