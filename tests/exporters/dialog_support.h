// Driving the exporters' options dialogs as a user would: choices made through the controls with
// the events the toolkit sends, the dialog ended with its own buttons.
#pragma once

#include "dialogs/dialog_driver.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>

#include <functional>

namespace octest
{
// An image of a document that keeps 16-bit samples, or only 8-bit rasters.
struct Picture
{
    explicit Picture(bool deep)
    {
        doc.m_Use45BitPixels = deep ? 1 : 0;
        image.m_Document = &doc;
        image.m_Type = wxS("panorama");
    }
    ocPanoramaDoc doc;
    ocImage image;
};

template <typename T>
T* Control(wxWindow* dialog, int id)
{
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

inline void ChooseRadio(wxWindow* dialog, int id)
{
    wxRadioButton* button = Control<wxRadioButton>(dialog, id);
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(button);
    event.SetInt(1);
    button->GetEventHandler()->ProcessEvent(event);
}

inline void Tick(wxWindow* dialog, int id, bool on)
{
    wxCheckBox* box = Control<wxCheckBox>(dialog, id);
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

inline void ChooseEntry(wxWindow* dialog, int id, const wxString& text)
{
    wxChoice* choice = Control<wxChoice>(dialog, id);
    ASSERT_NE(choice->FindString(text), wxNOT_FOUND) << text.utf8_string();
    choice->SetStringSelection(text);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(choice->GetSelection());
    event.SetString(text);
    choice->GetEventHandler()->ProcessEvent(event);
}

inline bool Checked(wxWindow* dialog, int id)
{
    return Control<wxRadioButton>(dialog, id)->GetValue();
}

// Enabled after the dialog's update-UI handlers have run.
inline bool Enabled(wxWindow* dialog, int id)
{
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return dialog->FindWindow(id)->IsEnabled();
}

// Runs `dialog` modally with `action` inside its loop; the action ends it with a button press.
// Answers the dialog's answer, -1 when it was still open after the action.
inline int RunModal(wxDialog& dialog, std::function<void(wxDialog&)> action)
{
    WhenModal([&](wxDialog*) {
        action(dialog);
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    return dialog.ShowModal();
}

inline void ClearSection(const wxString& section)
{
    wxConfigBase::Get()->DeleteGroup("/" + section);
}

inline bool Stored(const wxString& section, const wxString& key)
{
    return wxConfigBase::Get()->HasEntry("/" + section + "/" + key);
}
}  // namespace octest
