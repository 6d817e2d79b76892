/*
 * Builds the controls that the tool dialogs have in common and takes them through the same
 * creation steps. CreateTool is the entry point: it creates the window, has the dialog build its
 * controls and then fits the window to them. The rest are stateless helpers that CreateControls
 * can call for boxes, labels, fields and buttons. Two of them deal with typed text, asking the
 * fields' validators before a dialog acts on it.
 */
#include "dialogs/ocDialogLayout.h"

#include "dialogs/ocProfile.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Text.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textwrapper.h>
#include <wx/validate.h>

#include <algorithm>

const long ocDialogLayout::ToolStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL;

void ocDialogLayout::BlockEvents(wxWindow* dialog)
{
    // Adds the flag to the extra styles already set. With it, command events are not passed on to
    // the parent window.
    dialog->SetExtraStyle(dialog->GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
}

wxString ocDialogLayout::ContextLabel(const char* key)
{
    return Cor_ContextTranslation(key);
}

wxStaticBoxSizer* ocDialogLayout::AddProfileBox(wxWindow* dialog, wxSizer* into, wxComboBox** combo)
{
    wxStaticBoxSizer* box =
        new wxStaticBoxSizer(new wxStaticBox(dialog, wxID_ANY, _("Profile organizer")), wxVERTICAL);
    box->Add(new wxStaticText(dialog, 26, _("Load settings from profile:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // The list and its button share a row: on a small screen the tools need every row they can keep.
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    *combo = new wxComboBox(dialog, ocProfile::ID_PROFILE_COMBO, wxEmptyString, wxDefaultPosition,
                            wxSize(160, -1), 0, nullptr, wxCB_READONLY | wxCB_SORT);
    // The list has proportion 1 and takes the spare width, while the button keeps its natural
    // size.
    row->Add(*combo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(new wxButton(dialog, ocProfile::ID_SAVE_PROFILE, _("Save settings to a profile...")), 0,
             wxALIGN_CENTER_VERTICAL);
    box->Add(row, 0, wxEXPAND | wxALL, 5);
    into->Add(box, 0, wxEXPAND | wxALL, 5);
    return box;
}

wxSizer* ocDialogLayout::CreateButtonRow(wxWindow* dialog, bool withCancel)
{
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    if (withCancel)
        buttons->AddButton(new wxButton(dialog, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(dialog, wxID_HELP, _("&Help")));
    // Realize puts the buttons in the platform's usual order, so it has to follow the last
    // AddButton.
    buttons->Realize();
    return buttons;
}

wxStaticText* ocDialogLayout::CreateWrappedText(wxWindow* parent, int id, const wxString& label, int width)
{
    wxStaticText* text =
        new wxStaticText(parent, id, label, wxDefaultPosition, wxSize(width, -1), wxST_NO_AUTORESIZE);
    // The minimum is set first because SetWrappedLabel takes its width from it. With
    // wxST_NO_AUTORESIZE the control keeps its size when the label changes.
    text->SetMinSize(wxSize(width, -1));
    SetWrappedLabel(text, label);
    return text;
}

void ocDialogLayout::SetWrappedLabel(wxStaticText* control, const wxString& text)
{
    // The larger of the two widths wins and becomes the new minimum, so a text never narrows here:
    // a minimum of 200 and a current width of 260 give 260. It is read before the label changes,
    // and the height is asked for after Wrap has put in the line breaks.
    const int width = std::max(control->GetMinSize().x, control->GetSize().x);
    control->SetLabel(text);
    control->Wrap(width);
    const int height = control->GetBestSize().y;
    control->SetMinSize(wxSize(width, height));
    control->SetSize(wxSize(width, height));
}

namespace
{
// Gathers the pieces wxTextWrapper hands out into one string with line breaks. The string is not
// cleared between runs, so each text needs a fresh object.
class LineCollector : public wxTextWrapper
{
public:
    wxString Wrapped(wxWindow* control, const wxString& text, int width)
    {
        Wrap(control, text, width);
        return m_text;
    }

protected:
    void OnOutputLine(const wxString& line) override { m_text += line; }
    void OnNewLine() override { m_text += '\n'; }

private:
    wxString m_text;
};
}  // namespace

wxString ocDialogLayout::WrappedLabel(wxWindow* control, const wxString& text, int width)
{
    return LineCollector().Wrapped(control, text, width);
}

wxStaticText* ocDialogLayout::CreateFieldLabel(wxWindow* parent, const wxString& label)
{
    return new wxStaticText(parent, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
}

void ocDialogLayout::FitToSizer(wxWindow* dialog)
{
    // The dialog must already have its sizer, which CreateControls sets.
    dialog->GetSizer()->Fit(dialog);
    dialog->GetSizer()->SetSizeHints(dialog);
}

ocTextCtrl* ocDialogLayout::CreateNumberField(wxWindow* parent, int id, const wxValidator& validator, int width)
{
    // wxTE_PROCESS_ENTER makes Enter arrive as a text event instead of pressing the default
    // button. The window keeps a clone of the validator, so a temporary may be passed, but the
    // variable it points to must outlive the field.
    return new ocTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), wxTE_PROCESS_ENTER,
                          validator);
}

bool ocDialogLayout::FieldAccepted(wxWindow* dialog, int id)
{
    wxWindow* field = dialog->FindWindow(id);
    wxValidator* validator = field ? field->GetValidator() : nullptr;
    // A field that does not exist or has no validator counts as accepted.
    return !validator || validator->Validate(dialog);
}

wxStaticBoxSizer* ocDialogLayout::CreateGroup(wxWindow* parent, const wxString& label, int orientation)
{
    return new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, label), orientation);
}

void ocDialogLayout::CreateTool(ocProfile* dialog, wxWindow* parent, int id, const wxString& title,
                                const wxPoint& pos, const wxSize& size, long style)
{
    BlockEvents(dialog);
    // The qualified call is needed because the dialogs' own Create overrides call CreateTool, and
    // a virtual call would come straight back here. CreateControls, by contrast, is meant to reach
    // the dialog's version.
    dialog->ocProfile::Create(parent, id, title, pos, size, style);
    dialog->CreateControls();
    FitToSizer(dialog);
}

bool ocDialogLayout::EnterTypedFields(wxWindow* panel)
{
    // Looks at direct children only and stops at the first refusal. Fields the user has not edited
    // are passed over, so their handlers do not run.
    for (wxWindow* child : panel->GetChildren())
    {
        wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(child);
        if (text && text->IsModified() && ocTextCtrl::Enter(text) == ocTextCtrl::EnteredRefused)
        {
            panel->wxWindowBase::Validate();
            return false;
        }
    }
    // Named through wxWindowBase so that an override of Validate in the panel is bypassed; one
    // that calls this method would otherwise recurse.
    return panel->wxWindowBase::Validate();
}
