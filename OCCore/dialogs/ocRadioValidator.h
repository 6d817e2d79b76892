// Binds a group of radio buttons to an int (position plus a first value, or a table of values)
// or to a bool (first button one value, second the other).
#pragma once

#include "services/ocCoreApi.h"

#include <wx/validate.h>
#include <wx/vector.h>

class wxRadioButton;

class OCCORE_API ocRadioValidator : public wxValidator
{
    wxDECLARE_DYNAMIC_CLASS(ocRadioValidator);

public:
    ocRadioValidator();
    ocRadioValidator(int* value, int firstValue, bool uncheckDisabled);
    ocRadioValidator(bool* value, bool firstValue, bool uncheckDisabled);
    ocRadioValidator(int* value, int* table, bool uncheckDisabled);
    ocRadioValidator(const ocRadioValidator& other);

    wxObject* Clone() const override;
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    // The radio buttons of the group the validator's button starts, or none when the validator
    // is misplaced or bound to no (or to both) variables.
    wxVector<wxRadioButton*> Group() const;
    int ValueAt(int position) const;

    bool* m_flag;
    int* m_index;
    int m_firstValue;
    int* m_table;
    bool m_uncheckDisabled;
    // GTK keeps one button of a group checked: when the value names no enabled button, the
    // button the toolkit left checked is not the user's choice and is not read back.
    wxRadioButton* m_leftChecked = nullptr;
};
