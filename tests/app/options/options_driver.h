// Drives the pages of an options dialog as a user would: typing into fields, clicking radio
// buttons, check boxes and buttons, each with the event the toolkit sends.
#pragma once

#include "options/ocOptions.h"
#include "options/ocOptionsPage.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>

namespace octest
{
// Typing changes the text without making it the field's clean value.
inline void Type(wxWindow* page, int id, const wxString& text)
{
    wxTextCtrl* field = wxStaticCast(page->FindWindow(id), wxTextCtrl);
    field->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, id);
    changed.SetEventObject(field);
    changed.SetString(text);
    field->GetEventHandler()->ProcessEvent(changed);
}

inline wxString Text(wxWindow* page, int id)
{
    return wxStaticCast(page->FindWindow(id), wxTextCtrl)->GetValue();
}

inline void Send(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

inline void Choose(wxWindow* page, int id)
{
    wxRadioButton* radio = wxStaticCast(page->FindWindow(id), wxRadioButton);
    radio->SetValue(true);
    Send(radio, wxEVT_RADIOBUTTON, 1);
}

inline void Tick(wxWindow* page, int id, bool on)
{
    wxCheckBox* box = wxStaticCast(page->FindWindow(id), wxCheckBox);
    box->SetValue(on);
    Send(box, wxEVT_CHECKBOX, on);
}

inline bool Ticked(wxWindow* page, int id)
{
    return wxStaticCast(page->FindWindow(id), wxCheckBox)->GetValue();
}

inline bool Chosen(wxWindow* page, int id)
{
    return wxStaticCast(page->FindWindow(id), wxRadioButton)->GetValue();
}

// Whether the control is enabled after the page's update-UI pass.
inline bool Enabled(wxWindow* page, int id)
{
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return page->FindWindow(id)->IsEnabled();
}

// The dialog's page of class T.
template <class T>
T* PageOf(ocOptions& options)
{
    for (int i = 0; i < options.GetPageCount(); ++i)
        if (T* page = dynamic_cast<T*>(options.GetPage(i)))
            return page;
    return nullptr;
}
}  // namespace octest
