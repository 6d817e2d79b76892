// A text control that counts as modified when the user edited it or when its text differs from
// the last clean value, so a dialog can tell which fields really changed.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/textctrl.h>

class OCCORE_API ocTextCtrl : public wxTextCtrl
{
public:
    ocTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxTextCtrlNameStr);

    void SetValue(const wxString& value) override;
    bool IsModified() const override;
    void DiscardEdits() override;
    virtual void MarkClean();

    // What became of a field given the Enter its user may not have pressed.
    enum Entered
    {
        EnteredIgnored,   // nobody handles Enter there, or it holds no number
        EnteredAccepted,  // a number its validator accepts; the field now counts as clean
        EnteredRefused    // a number its validator refuses
    };
    // Sends `text` the Enter key's command, as if its user had pressed Return in it.
    static Entered Enter(wxTextCtrl* text);

private:
    wxString m_cleanValue;
};
