// Drives the program's tool and property dialogs as a user would: types into fields, presses
// Enter, picks list entries, clicks boxes and radio buttons, and runs a dialog modally with the
// steps taken inside its loop. The fixture gives each test a clean settings store, the build's
// resource folder and the first-use tips silenced.
#pragma once

#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/profile_fixture.h"
#include "dialogs/ocTextCtrl.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <functional>
#include <regex>
#include <string>

namespace octest
{
class ToolDialogTest : public ProfileStoreTest
{
protected:
    void SetUp() override
    {
        ProfileStoreTest::SetUp();
        wxConfigBase::Get()->DeleteGroup("/Settings");
        m_resources = app->m_resourceFolder;
        app->m_resourceFolder = wxString::FromUTF8(BuildDir() + "/share/oculith/");
        for (const char* tip : {"V3.1 new units for barrel and falloff", "V4.0 panoramic properties"})
            app->WriteProfileBool("Settings/Tips", tip, true);
    }

    void TearDown() override
    {
        app->m_resourceFolder = m_resources;
        wxConfigBase::Get()->DeleteGroup("/Settings");
        ProfileStoreTest::TearDown();
    }

    wxString m_resources;
};

inline wxWindow* Control(wxWindow* dialog, int id)
{
    wxWindow* control = dialog->FindWindow(id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

inline ocTextCtrl* Field(wxWindow* dialog, int id)
{
    return dynamic_cast<ocTextCtrl*>(Control(dialog, id));
}

inline wxString Text(wxWindow* dialog, int id)
{
    wxWindow* control = Control(dialog, id);
    if (wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(control))
        return field->GetValue();
    if (wxComboBox* combo = dynamic_cast<wxComboBox*>(control))
        return combo->GetValue();
    return control ? control->GetLabel() : wxString();
}

// Types into a field the way the keyboard changes it: the text differs from its clean value and
// the field reports the change.
inline void Type(wxWindow* dialog, int id, const wxString& text)
{
    wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(Control(dialog, id));
    if (!field)
        return;
    field->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, id);
    changed.SetEventObject(field);
    changed.SetString(text);
    field->GetEventHandler()->ProcessEvent(changed);
}

inline void PressEnter(wxWindow* dialog, int id)
{
    wxWindow* field = Control(dialog, id);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
    enter.SetEventObject(field);
    enter.SetString(Text(dialog, id));
    field->GetEventHandler()->ProcessEvent(enter);
}

inline void TypeAndEnter(wxWindow* dialog, int id, const wxString& text)
{
    Type(dialog, id, text);
    PressEnter(dialog, id);
}

// Picks `entry` in a list, as the toolkit reports a selection.
inline void Choose(wxWindow* dialog, int id, const wxString& entry)
{
    wxComboBox* combo = dynamic_cast<wxComboBox*>(Control(dialog, id));
    ASSERT_NE(combo, nullptr);
    const int index = combo->FindString(entry, true);
    ASSERT_NE(index, wxNOT_FOUND) << entry.utf8_string();
    combo->SetSelection(index);
    wxCommandEvent selected(wxEVT_COMBOBOX, id);
    selected.SetEventObject(combo);
    selected.SetInt(index);
    selected.SetString(entry);
    combo->GetEventHandler()->ProcessEvent(selected);
}

inline void Click(wxWindow* dialog, int id, bool checked)
{
    wxCheckBox* box = dynamic_cast<wxCheckBox*>(Control(dialog, id));
    ASSERT_NE(box, nullptr);
    box->SetValue(checked);
    wxCommandEvent clicked(wxEVT_CHECKBOX, id);
    clicked.SetEventObject(box);
    clicked.SetInt(checked);
    box->GetEventHandler()->ProcessEvent(clicked);
}

inline void Select(wxWindow* dialog, int id)
{
    wxRadioButton* button = dynamic_cast<wxRadioButton*>(Control(dialog, id));
    ASSERT_NE(button, nullptr);
    button->SetValue(true);
    wxCommandEvent clicked(wxEVT_RADIOBUTTON, id);
    clicked.SetEventObject(button);
    clicked.SetInt(1);
    button->GetEventHandler()->ProcessEvent(clicked);
}

inline bool Checked(wxWindow* dialog, int id)
{
    wxWindow* control = Control(dialog, id);
    if (wxRadioButton* radio = dynamic_cast<wxRadioButton*>(control))
        return radio->GetValue();
    if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(control))
        return box->GetValue();
    ADD_FAILURE() << "control " << id << " is neither a radio button nor a check box";
    return false;
}

inline bool Enabled(wxWindow* dialog, int id)
{
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return Control(dialog, id)->IsEnabled();
}

// Whether a control is shown, its parents and sizers included.
inline bool Shown(wxWindow* dialog, int id)
{
    return Control(dialog, id)->IsShown();
}

// Runs `dialog` modally; `steps` run inside its loop, after which a dialog still open is
// cancelled. Returns the modal answer.
inline int RunModal(wxDialog& dialog, std::function<void()> steps)
{
    WhenModal([&](wxDialog*) {
        steps();
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
}

// Message text with its line breaks and runs of blanks made single spaces, for comparisons that
// do not depend on where a message box wrapped its lines.
inline std::string Flat(const std::string& text)
{
    std::string flat = std::regex_replace(text, std::regex("\\s+"), " ");
    while (!flat.empty() && flat.back() == ' ')
        flat.pop_back();
    return flat;
}

// Runs `action` and returns what it wrote to the message path (standard error while the
// application is not interactive), flattened.
inline std::string Messages(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return Flat(testing::internal::GetCapturedStderr());
}
}  // namespace octest
