/*
 * Remembers the last clean text beside the toolkit's own modified flag, so a change the flag
 * misses is still noticed. Setting a value or discarding edits renews that text, and Enter does so
 * for a tracked field once its number is accepted.
 */
#include "dialogs/ocTextCtrl.h"

#include "dialogs/ocNumberValidator.h"

ocTextCtrl::ocTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
}

void ocTextCtrl::SetValue(const wxString& value)
{
    // Stored first, because the base call sends a text event whose handler may ask IsModified.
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

ocTextCtrl::Entered ocTextCtrl::Enter(wxTextCtrl* text)
{
    wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
    enter.SetString(text->GetValue());
    enter.SetEventObject(text);
    if (!text->GetEventHandler()->ProcessEvent(enter))
        return EnteredIgnored;
    ocNumberValidator* number = dynamic_cast<ocNumberValidator*>(text->GetValidator());
    if (!number)
        return EnteredIgnored;
    // An empty message means the validator has no objection.
    if (!number->ValidateMessage().empty())
        return EnteredRefused;
    // Virtual: a tracked field also takes its text as its clean value.
    text->DiscardEdits();
    return EnteredAccepted;
}
