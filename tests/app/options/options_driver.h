// Drives the pages of an options dialog as a user would: typing into fields, clicking radio
// buttons, check boxes and buttons, each with the event the toolkit sends.
#pragma once

#include "app/dialogs/tool_driver.h"
#include "options/ocOptions.h"
#include "options/ocOptionsPage.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>

namespace octest
{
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
