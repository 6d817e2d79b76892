#include "dialogs/ocTextCtrl.h"

ocTextCtrl::ocTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
}

void ocTextCtrl::SetValue(const wxString& value)
{
    m_cleanValue = value;
    wxTextCtrl::SetValue(value);
}

bool ocTextCtrl::IsModified() const
{
    return wxTextCtrl::IsModified() || GetValue() != m_cleanValue;
}

void ocTextCtrl::DiscardEdits()
{
    m_cleanValue = GetValue();
    wxTextCtrl::DiscardEdits();
}

void ocTextCtrl::MarkClean()
{
    ocTextCtrl::DiscardEdits();
}
