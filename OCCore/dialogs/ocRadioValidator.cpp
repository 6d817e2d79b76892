/*
 * Carries a value between a caller's variable and a run of radio buttons. Both transfers first
 * collect the run from the window the validator sits on and return false when there is none. Going
 * to the window also notes a button that stayed checked though the value named none, and coming
 * back skips that button. The variable and the table are held by pointer, so they must outlive the
 * validator and its clones.
 */
#include "dialogs/ocRadioValidator.h"

#include <wx/radiobut.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocRadioValidator, wxValidator);

ocRadioValidator::ocRadioValidator()
    : m_flag(nullptr), m_index(nullptr), m_firstValue(0), m_table(nullptr), m_uncheckDisabled(true)
{
}

ocRadioValidator::ocRadioValidator(int* value, int firstValue, bool uncheckDisabled)
    : m_flag(nullptr), m_index(value), m_firstValue(firstValue), m_table(nullptr),
      m_uncheckDisabled(uncheckDisabled)
{
}

ocRadioValidator::ocRadioValidator(bool* value, bool firstValue, bool uncheckDisabled)
    : m_flag(value), m_index(nullptr), m_firstValue(firstValue), m_table(nullptr),
      m_uncheckDisabled(uncheckDisabled)
{
}

ocRadioValidator::ocRadioValidator(int* value, int* table, bool uncheckDisabled)
    : m_flag(nullptr), m_index(value), m_firstValue(0), m_table(table), m_uncheckDisabled(uncheckDisabled)
{
}

ocRadioValidator::ocRadioValidator(const ocRadioValidator& other)
    : wxValidator(), m_flag(other.m_flag), m_index(other.m_index), m_firstValue(other.m_firstValue),
      m_table(other.m_table), m_uncheckDisabled(other.m_uncheckDisabled), m_leftChecked(other.m_leftChecked)
{
    wxValidator::Copy(other);
}

wxObject* ocRadioValidator::Clone() const
{
    // The clone shares the bound pointers, so a transfer through it reaches the same variable.
    return new ocRadioValidator(*this);
}

bool ocRadioValidator::Validate(wxWindow*)
{
    return true;
}

wxVector<wxRadioButton*> ocRadioValidator::Group() const
{
    wxVector<wxRadioButton*> group;
    wxRadioButton* first = dynamic_cast<wxRadioButton*>(GetWindow());
    // The two null tests are equal when both pointers are set or both are null, so exactly one
    // binding gets past.
    if (!first || !first->HasFlag(wxRB_GROUP) || (m_flag != nullptr) == (m_index != nullptr))
        return group;
    group.push_back(first);
    const wxWindowList& siblings = first->GetParent()->GetChildren();
    wxWindowList::compatibility_iterator node = siblings.Find(first);
    // Positions follow the parent's child order. Other controls in between are skipped; the next
    // button with wxRB_GROUP ends the run.
    for (node = node->GetNext(); node; node = node->GetNext())
    {
        wxRadioButton* button = dynamic_cast<wxRadioButton*>(node->GetData());
        if (!button)
            continue;
        if (button->HasFlag(wxRB_GROUP))
            break;
        group.push_back(button);
    }
    return group;
}

int ocRadioValidator::ValueAt(int position) const
{
    // With first value 5, position 2 gives 7; with a table 1, 4, 9 it gives 9. The table needs an
    // entry for each button.
    return m_table ? m_table[position] : m_firstValue + position;
}

bool ocRadioValidator::TransferToWindow()
{
    const wxVector<wxRadioButton*> group = Group();
    if (group.empty())
        return false;
    bool intended = false;
    for (size_t p = 0; p < group.size(); ++p)
    {
        // For a bool with first value true and flag false, position 0 stays unchecked and position
        // 1 is checked; later positions never are.
        wxRadioButton* button = group[p];
        bool checked;
        if (m_uncheckDisabled && !button->IsEnabled())
            checked = false;
        else if (m_flag)
            checked = p < 2 && (*m_flag == (m_firstValue != 0)) == (p == 0);
        else
            checked = ValueAt(static_cast<int>(p)) == *m_index;
        button->SetValue(checked);
        intended = intended || checked;
    }
    m_leftChecked = nullptr;
    if (!intended)
        for (wxRadioButton* button : group)
            if (button->GetValue())
                m_leftChecked = button;
    return true;
}

bool ocRadioValidator::TransferFromWindow()
{
    const wxVector<wxRadioButton*> group = Group();
    if (group.empty())
        return false;
    for (size_t p = 0; p < group.size(); ++p)
    {
        wxRadioButton* button = group[p];
        if (!button->IsEnabled() || !button->IsShown() || !button->GetValue() || button == m_leftChecked)
            continue;
        if (m_flag)
            *m_flag = (m_firstValue != 0) != (p % 2 == 1);
        else
            *m_index = ValueAt(static_cast<int>(p));
        // The first checked button that qualifies decides; if none does, the variable keeps its
        // value.
        break;
    }
    return true;
}
