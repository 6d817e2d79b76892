/*
 * Puts number and radio validators on real wx controls and checks the values they move, the input
 * they refuse and the messages they give. A test binds a validator to a local variable, attaches
 * it to a control, sets the control's content and then calls the validator directly, without
 * running a dialog. The control keeps its own clone of the validator, so calls go through
 * GetValidator() and not to the object passed in. The clone still points at the test's variable,
 * which is how a transfer becomes visible and why that variable must outlive the calls.
 */
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

#include <cmath>
#include <memory>

namespace
{
// A frame that owns the controls of one test.
struct FieldPage
{
    // The frame is never shown. The validators look at a control's own shown and enabled state, so
    // an invisible parent does not make its fields count as hidden.
    FieldPage() : frame(new wxFrame(nullptr, wxID_ANY, "page")) {}
    // Top-level windows are ended with Destroy, not delete, and the child controls go with them. A
    // page must not be copied, since both copies would destroy the same frame.
    ~FieldPage() { frame->Destroy(); }

    // The returned field belongs to the frame, and the validator argument can be a temporary
    // because SetValidator clones it.
    ocTextCtrl* Field(const ocNumberValidator& validator)
    {
        ocTextCtrl* field = new ocTextCtrl(frame, wxID_ANY);
        field->SetValidator(validator);
        return field;
    }

    wxFrame* frame;
};

// Gives each typed text a fresh page, so no state passes from one case to the next. ChangeValue
// sets the text without sending a text event, and the cast is needed because ValidateMessage
// belongs to the derived class.
wxString MessageFor(const ocNumberValidator& validator, const wxString& typed)
{
    FieldPage page;
    ocTextCtrl* field = page.Field(validator);
    field->ChangeValue(typed);
    return static_cast<ocNumberValidator*>(field->GetValidator())->ValidateMessage();
}
}  // namespace

TEST(NumberValidator, MessagesForEachBoundCombination)
{
    // Only the addresses matter here: ValidateMessage judges the typed text and the bounds, and no
    // transfer takes place.
    int i = 0;
    double d = 0;
    const int both = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;
    // Bounds are inclusive: 1 and 100 pass, 0 and 150 do not. Leading blanks are accepted, a
    // trailing one is refused. 4294967297 is 2^32 + 1, which would turn into a valid 1 if cut down
    // to 32 bits, so it has to be refused before narrowing. Decimal bounds appear in the message
    // in the field's own format: 0.5 with "%.2f" reads 0.50.
    const struct
    {
        ocNumberValidator validator;
        const char* typed;
        const char* message;
    } cases[] = {
        {ocNumberValidator(&i, 0, nullptr), "12", ""},
        {ocNumberValidator(&i, 0, nullptr), "", "Please enter an integer"},
        {ocNumberValidator(&i, 0, nullptr), "12 ", "Please enter an integer"},
        {ocNumberValidator(&i, 0, nullptr), "12abc", "Please enter an integer"},
        {ocNumberValidator(&i, 0, nullptr), "  12", ""},
        {ocNumberValidator(&i, 0, nullptr), "99999999999", "Please enter an integer"},
        {ocNumberValidator(&i, ocVALIDATE_MINIMUM, 1, nullptr), "", "Please enter an integer no smaller than 1"},
        {ocNumberValidator(&i, ocVALIDATE_MINIMUM, 1, nullptr), "0", "Please enter an integer no smaller than 1"},
        {ocNumberValidator(&i, ocVALIDATE_MINIMUM, 1, nullptr), "1", ""},
        {ocNumberValidator(&i, ocVALIDATE_MAXIMUM, 10, nullptr), "11", "Please enter an integer no larger than 10"},
        {ocNumberValidator(&i, ocVALIDATE_MAXIMUM, 10, nullptr), "10", ""},
        {ocNumberValidator(&i, both, 1, 100, nullptr), "150", "Please enter an integer between 1 and 100"},
        {ocNumberValidator(&i, both, 1, 100, nullptr), "0", "Please enter an integer between 1 and 100"},
        {ocNumberValidator(&i, both, 1, 100, nullptr), "x", "Please enter an integer between 1 and 100"},
        {ocNumberValidator(&i, both, 1, 100, nullptr), "100", ""},
        {ocNumberValidator(&i, both, 1, 100, nullptr), "4294967297", "Please enter an integer between 1 and 100"},
        {ocNumberValidator(&d, "%.1f", nullptr), "abc", "Please enter a number"},
        {ocNumberValidator(&d, "%.1f", nullptr), "2.5", ""},
        {ocNumberValidator(&d, both, 0.1, 10.0, "%.1f", nullptr), "10.5", "Please enter a number between 0.1 and 10.0"},
        {ocNumberValidator(&d, both, 0.1, 10.0, "%.1f", nullptr), "10", ""},
        {ocNumberValidator(&d, ocVALIDATE_MAXIMUM, 10.0, "%.1f", nullptr), "12", "Please enter a number no larger than 10.0"},
        {ocNumberValidator(&d, ocVALIDATE_MINIMUM, 0.5, "%.2f", nullptr), "0.25", "Please enter a number no smaller than 0.50"},
        // Not a number a setting can hold: refused with the message of the field's bounds.
        {ocNumberValidator(&d, both, 0.1, 10.0, "%.1f", nullptr), "nan", "Please enter a number between 0.1 and 10.0"},
        {ocNumberValidator(&d, both, 0.1, 10.0, "%.1f", nullptr), "inf", "Please enter a number between 0.1 and 10.0"},
        {ocNumberValidator(&d, "%.1f", nullptr), "-infinity", "Please enter a number"},
        {ocNumberValidator(&d, "%.1f", nullptr), "1e999", "Please enter a number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageFor(c.validator, c.typed), c.message) << "typed: " << c.typed;
}

TEST(NumberValidator, MisplacedValidatorReportsWithoutCrashing)
{
    int i = 0;
    FieldPage page;
    wxWindow* plain = new wxWindow(page.frame, wxID_ANY);
    // A plain wxWindow is neither a text field nor a combo box, so there is no text to read or
    // write. The validator reports this through its message and a false return.
    plain->SetValidator(ocNumberValidator(&i, 0, nullptr));
    ocNumberValidator* v = static_cast<ocNumberValidator*>(plain->GetValidator());
    EXPECT_EQ(v->ValidateMessage(), "ocNumberValidator error");
    EXPECT_FALSE(v->TransferToWindow());

    // The control is right this time but the default-constructed validator has no variable, so
    // there is nothing to show and the transfer is refused.
    ocTextCtrl* unbound = page.Field(ocNumberValidator());
    EXPECT_FALSE(unbound->GetValidator()->TransferToWindow());
}

TEST(NumberValidator, HiddenOrDisabledFieldIsAlwaysValid)
{
    int i = 0;
    FieldPage page;
    ocTextCtrl* field = page.Field(ocNumberValidator(&i, ocVALIDATE_MINIMUM, 1, nullptr));
    // Neither an integer nor within the minimum of 1, so an active field would be refused. An
    // empty message can only come from the field's state.
    field->ChangeValue("junk");
    ocNumberValidator* v = static_cast<ocNumberValidator*>(field->GetValidator());
    field->Disable();
    EXPECT_EQ(v->ValidateMessage(), "");
    // Enabled again before hiding, so that the second check rests on the hidden state alone.
    field->Enable();
    field->Hide();
    EXPECT_EQ(v->ValidateMessage(), "");
}

TEST(NumberValidator, ShownTextFollowsTheBlankRules)
{
    int i = 0;
    double d = 0;
    bool present = true;
    // The blank flags act on the value or the state they name: zero, negative or disabled. A
    // disabled field without its flag still shows 5, and under the negative flag NAN is left blank
    // as well.
    const struct
    {
        ocNumberValidator validator;
        int intValue;
        double value;
        bool enabled;
        const char* shown;
    } cases[] = {
        {ocNumberValidator(&i, 0, nullptr), 0, 0, true, "0"},
        {ocNumberValidator(&i, ocVALIDATE_BLANK_ZERO, nullptr), 0, 0, true, ""},
        {ocNumberValidator(&i, ocVALIDATE_BLANK_NEGATIVE, nullptr), -3, 0, true, ""},
        {ocNumberValidator(&i, ocVALIDATE_BLANK_NEGATIVE, nullptr), 3, 0, true, "3"},
        {ocNumberValidator(&i, ocVALIDATE_BLANK_DISABLED, nullptr), 5, 0, false, ""},
        {ocNumberValidator(&i, 0, nullptr), 5, 0, false, "5"},
        {ocNumberValidator(&d, "%.2f", nullptr), 0, 1.5, true, "1.50"},
        {ocNumberValidator(&d, ocVALIDATE_BLANK_ZERO, "%.1f", nullptr), 0, 0.0, true, ""},
        {ocNumberValidator(&d, ocVALIDATE_BLANK_NEGATIVE, "%.1f", nullptr), 0, NAN, true, ""},
        {ocNumberValidator(&d, ocVALIDATE_BLANK_NEGATIVE, "%.1f", nullptr), 0, -0.5, true, ""},
        {ocNumberValidator(&i, 0, &present), 5, 0, true, "5"},
    };
    for (const auto& c : cases)
    {
        FieldPage page;
        // The validators in the table hold the addresses of these two variables, so the case's
        // values must be in place before the transfer reads them.
        i = c.intValue;
        d = c.value;
        ocTextCtrl* field = page.Field(c.validator);
        // A text left over from before, so that an expected blank proves the transfer cleared the
        // field and did not just leave it empty.
        field->ChangeValue("old");
        field->Enable(c.enabled);
        EXPECT_TRUE(field->GetValidator()->TransferToWindow());
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_FALSE(field->IsModified());  // the transferred text is the clean value
    }
}

TEST(NumberValidator, AbsentValueShowsNothingAndIsNeverStored)
{
    int i = 5;
    // With this flag false the bound value counts as absent: the 5 is not shown, and the typed 9
    // is accepted without an error but dropped.
    bool present = false;
    FieldPage page;
    ocTextCtrl* field = page.Field(ocNumberValidator(&i, 0, &present));
    field->GetValidator()->TransferToWindow();
    EXPECT_EQ(field->GetValue(), "");
    field->ChangeValue("9");
    EXPECT_TRUE(field->GetValidator()->TransferFromWindow());
    EXPECT_EQ(i, 5);
}

TEST(NumberValidator, TransferFromWindowStoresOnlyNumbersOfActiveFields)
{
    int i = 1;
    double d = 1.0;
    FieldPage page;
    ocTextCtrl* intField = page.Field(ocNumberValidator(&i, 0, nullptr));
    ocTextCtrl* decimalField = page.Field(ocNumberValidator(&d, "%.1f", nullptr));
    // The cases run in order on the same two variables, so each "after" value includes what
    // earlier rows stored: the 12 from "12abc" has to survive the rows that follow. Wrapped to 32
    // bits, 4294967297 would store 1, which differs from that 12 and would be noticed.
    const struct
    {
        ocTextCtrl* field;
        const char* typed;
        bool enabled;
        int intAfter;
        double after;
    } cases[] = {
        {intField, "12abc", true, 12, 1.0},  // only validation looks past the number
        {intField, "abc", true, 12, 1.0},
        {intField, "30", false, 12, 1.0},
        {intField, "4294967297", true, 12, 1.0},  // would wrap around
        {decimalField, "2.5", true, 12, 2.5},
        {decimalField, "nan", true, 12, 2.5},
        {decimalField, "inf", true, 12, 2.5},
    };
    for (const auto& c : cases)
    {
        c.field->Enable(c.enabled);
        c.field->ChangeValue(c.typed);
        // The transfer succeeds even when nothing is stored. Refusing bad input is left to
        // validation, so a caller can't take this result as proof of a new value.
        EXPECT_TRUE(c.field->GetValidator()->TransferFromWindow());
        EXPECT_EQ(i, c.intAfter) << c.typed;
        EXPECT_EQ(d, c.after) << c.typed;
    }
}

TEST(NumberValidator, ComboBoxesAreFieldsToo)
{
    int i = 4;
    FieldPage page;
    wxComboBox* combo = new wxComboBox(page.frame, wxID_ANY);
    // The same validator type works on a combo box through its text part: the bound 4 appears as
    // text, and 9 is refused against the maximum of 8.
    combo->SetValidator(ocNumberValidator(&i, ocVALIDATE_MAXIMUM, 8, nullptr));
    EXPECT_TRUE(combo->GetValidator()->TransferToWindow());
    EXPECT_EQ(combo->GetValue(), "4");
    combo->SetValue("9");
    EXPECT_EQ(static_cast<ocNumberValidator*>(combo->GetValidator())->ValidateMessage(),
              "Please enter an integer no larger than 8");
}

TEST(NumberValidator, ValidateShowsTheMessageAndRefuses)
{
    int i = 0;
    FieldPage page;
    ocTextCtrl* field = page.Field(ocNumberValidator(&i, ocVALIDATE_MINIMUM, 1, nullptr));
    field->ChangeValue("0");
    // No Interactive object exists in this test, and the message arrives on stderr instead of in a
    // box that would wait for an answer. The capture has to start before Validate and be read
    // right after it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(field->GetValidator()->Validate(page.frame));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Please enter an integer no smaller than 1\n");
    // Validating stores nothing; only TransferFromWindow writes to the variable.
    EXPECT_EQ(i, 0);
    field->ChangeValue("3");
    EXPECT_TRUE(field->GetValidator()->Validate(page.frame));
}

namespace
{
// A radio group of `count` buttons, with a foreign control inside it and the next group after it.
struct RadioGroup
{
    // wxRB_GROUP on the first button opens the group, and the same flag on the last one opens the
    // next, which marks where a walk over the siblings must stop. The text control comes right
    // after the first button, so a validator that halts at a foreign control would miss the other
    // choices.
    explicit RadioGroup(int count)
    {
        for (int p = 0; p < count; ++p)
        {
            buttons.push_back(new wxRadioButton(page.frame, wxID_ANY, "choice", wxDefaultPosition,
                                                wxDefaultSize, p == 0 ? wxRB_GROUP : 0));
            if (p == 0)
                new ocTextCtrl(page.frame, wxID_ANY);  // passed over, does not end the group
        }
        next = new wxRadioButton(page.frame, wxID_ANY, "next", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    }

    // The validator goes on the first button, because it finds the rest of the group from there.
    void Bind(const ocRadioValidator& validator) { buttons[0]->SetValidator(validator); }
    wxValidator* Validator() { return buttons[0]->GetValidator(); }
    // Returns the position within the group, or -1 when no button is checked.
    int Checked()
    {
        int checked = -1;
        for (size_t p = 0; p < buttons.size(); ++p)
            if (buttons[p]->GetValue())
                checked = static_cast<int>(p);
        return checked;
    }

    // Built before the constructor body runs, which needs its frame as the parent. The button
    // pointers below do not own anything; the frame does.
    FieldPage page;
    std::vector<wxRadioButton*> buttons;
    wxRadioButton* next;
};
}  // namespace

TEST(RadioValidator, IndexFormWithAFirstValue)
{
    int value = 3;
    RadioGroup group(3);
    // The first button stands for 1, so value 3 checks position 3 - 1 = 2, and reading back
    // position 1 gives 1 + 1 = 2.
    group.Bind(ocRadioValidator(&value, 1, true));
    ASSERT_TRUE(group.Validator()->TransferToWindow());
    EXPECT_EQ(group.Checked(), 2);
    group.buttons[1]->SetValue(true);
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(group.Validator()->Validate(nullptr));
}

TEST(RadioValidator, TableFormAndDisabledButtons)
{
    int table[] = {-4, 7, 12};
    int value = 7;
    RadioGroup group(3);
    // The table maps positions to values, which need not be consecutive: 7 is found at position 1,
    // and position 2 reads back as 12.
    group.Bind(ocRadioValidator(&value, table, true));
    ASSERT_TRUE(group.Validator()->TransferToWindow());
    EXPECT_EQ(group.Checked(), 1);

    group.buttons[2]->SetValue(true);
    // The button is still checked when it is disabled, so the value stays 7 because of its state
    // and not for lack of a check. Enabling it again is enough for 12 to be stored.
    group.buttons[2]->Disable();  // a disabled choice is never read back
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    EXPECT_EQ(value, 7);
    group.buttons[2]->Enable();
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    EXPECT_EQ(value, 12);
}

TEST(RadioValidator, DisabledChoiceIsShownUnchecked)
{
    int value = 1;
    RadioGroup group(3);
    // Disabled before the transfer, since the validator looks at the button's state when it
    // decides what to check.
    group.buttons[1]->Disable();
    group.Bind(ocRadioValidator(&value, 0, true));
    ASSERT_TRUE(group.Validator()->TransferToWindow());
    EXPECT_FALSE(group.buttons[1]->GetValue());
    // No choice of the user's: the value stays, whichever button the toolkit keeps checked.
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    // Had the first button been read back as a choice, the value would have become 0.
    EXPECT_EQ(value, 1);
    // A real choice is read back.
    group.buttons[2]->SetValue(true);
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    EXPECT_EQ(value, 2);
}

TEST(RadioValidator, FlagForm)
{
    bool flag = true;
    RadioGroup group(2);
    // True belongs to the second button and false to the first, so the flag is handled like the
    // positions 1 and 0.
    group.Bind(ocRadioValidator(&flag, false, true));
    ASSERT_TRUE(group.Validator()->TransferToWindow());
    EXPECT_EQ(group.Checked(), 1);
    group.buttons[0]->SetValue(true);
    ASSERT_TRUE(group.Validator()->TransferFromWindow());
    EXPECT_FALSE(flag);
}

TEST(RadioValidator, MisplacedOrAmbiguousBindingChangesNothing)
{
    int value = 1;
    RadioGroup group(2);
    // The second button lacks wxRB_GROUP, so it does not start a group and both directions are
    // refused.
    group.buttons[1]->SetValidator(ocRadioValidator(&value, 0, true));  // not the group's first button
    EXPECT_FALSE(group.buttons[1]->GetValidator()->TransferToWindow());
    EXPECT_FALSE(group.buttons[1]->GetValidator()->TransferFromWindow());

    // Now the place is right and the missing variable is the only reason left to refuse. The value
    // remains 1 although the group has a first button that could have been read as 0.
    group.Bind(ocRadioValidator());  // bound to nothing
    EXPECT_FALSE(group.Validator()->TransferToWindow());
    EXPECT_EQ(value, 1);
}
