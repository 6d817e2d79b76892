// The pieces the program's tool and property dialogs build alike: the "Profile organizer" box,
// the row of OK, Cancel and Help, labels whose catalogue key carries a translator's context, and
// static texts wrapped to the width they were given.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class ocProfile;
class ocTextCtrl;
class wxComboBox;
class wxValidator;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxWindow;

class ocDialogLayout
{
public:
    // The floating tool window every tool dialog is: caption, system menu, close box, tab traversal.
    static const long ToolStyle;
    // The extra styles of every tool and property dialog: command events stay inside the dialog.
    static void BlockEvents(wxWindow* dialog);

    // The shown text of a catalogue key made of a context, "~" and a text ("wh~X"): its
    // translation, or the text after "~" while the catalogue has none.
    static wxString ContextLabel(const char* key);

    // Adds to `into` the box "Profile organizer" with "Load settings from profile:" (26), the
    // profile list (24) and "Save settings to a profile..." (25); *combo receives the list.
    static wxStaticBoxSizer* AddProfileBox(wxWindow* dialog, wxSizer* into, wxComboBox** combo);

    // The standard row "&OK" (the default button), "&Cancel", "&Help"; without the cancel button
    // for windows whose OK only closes them.
    static wxSizer* CreateButtonRow(wxWindow* dialog, bool withCancel = true);

    // A static text that keeps `width` and shows its label wrapped to it.
    static wxStaticText* CreateWrappedText(wxWindow* parent, int id, const wxString& label, int width);
    // `text` broken into lines no wider than `width` pixels in the font of `control`: for the label
    // of a check box, which does not wrap by itself.
    static wxString WrappedLabel(wxWindow* control, const wxString& text, int width);
    // Puts `text` into such a static text, wrapped to its current width, and lets its height follow.
    static void SetWrappedLabel(wxStaticText* control, const wxString& text);

    // The creation every tool dialog shares: its command events kept in, the window made where
    // the tool was last left, its controls built and the window fitted to them.
    static void CreateTool(ocProfile* dialog, wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style);

    // Fits a dialog to its sizer and makes that its smallest size.
    static void FitToSizer(wxWindow* dialog);

    // A number field that sends its Enter key to the dialog.
    static ocTextCtrl* CreateNumberField(wxWindow* parent, int id, const wxValidator& validator, int width = 60);
    // Whether the field `id` holds what its validator accepts; if not, the validator has said why.
    static bool FieldAccepted(wxWindow* dialog, int id);
    // What was typed counts as entered: each edited text field of `panel` gets the Enter its user
    // may not have pressed. False, after the validators have said why, when a typed number is
    // refused; then `panel`'s own validation.
    static bool EnterTypedFields(wxWindow* panel);
    // A captioned group box.
    static wxStaticBoxSizer* CreateGroup(wxWindow* parent, const wxString& label, int orientation);

    // A right-aligned static label (id 5105) for a field.
    static wxStaticText* CreateFieldLabel(wxWindow* parent, const wxString& label);
};
