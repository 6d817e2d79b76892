/*
 * Builds the common window of the export options dialogs and the pieces their columns are made of.
 * Create makes the window, lets the derived class add its controls through CreateControls, and
 * then sizes and centres the result. The Add helpers are meant to be called from CreateControls,
 * since the controls they make need the dialog as an existing parent.
 */
#include "exporters/ocExportOptions.h"

#include "image/ocImage.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "dialogs/ocRadioValidator.h"

#include "../icons/checked.xpm"

bool ocExportOptions::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    if (wxSizer* sizer = GetSizer())
    {
        // Fits the dialog to its contents and makes that its smallest size; this can only follow
        // CreateControls, which sets the sizer.
        sizer->Fit(this);
        sizer->SetSizeHints(this);
    }
    Centre();
    return true;
}

wxBitmap ocExportOptions::GetBitmapResource(const wxString& name)
{
    // Any other name gives the null bitmap.
    return name == wxS("icons/checked.xpm") ? wxBitmap(checked_xpm) : wxNullBitmap;
}

wxIcon ocExportOptions::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool ocExportOptions::HasDeepSamples(ocImage* image)
{
    return image && image->Has45BitImage();
}

wxStaticBoxSizer* ocExportOptions::AddGroup(wxBoxSizer* column, const wxString& title)
{
    wxStaticBoxSizer* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, title), wxVERTICAL);
    column->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    return group;
}

void ocExportOptions::AddRadioPair(wxStaticBoxSizer* group, int falseId, const wxString& falseText, int trueId,
                                   const wxString& trueText, bool* flag, bool skipDisabled,
                                   wxStaticBitmap** marks)
{
    // wxRB_GROUP starts a new group, and the one validator on this button serves the pair.
    wxRadioButton* first = new wxRadioButton(this, falseId, falseText,
                                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                             ocRadioValidator(flag, false, skipDisabled));
    // Without the group style this button joins the one created just before it, so no other radio
    // button may come between them.
    wxRadioButton* second = new wxRadioButton(this, trueId, trueText);
    // The caller's array must have room for two pointers.
    if (marks)
    {
        marks[0] = AddMarkedRow(group, first);
        marks[1] = AddMarkedRow(group, second);
        return;
    }
    group->Add(first, 0, wxALL, 3);
    group->Add(second, 0, wxALL, 3);
}

wxStaticBitmap* ocExportOptions::AddMarkedRow(wxSizer* group, wxWindow* control)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(control, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    wxStaticBitmap* mark = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(wxS("icons/checked.xpm")));
    row->Add(mark, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    group->Add(row, 0, wxEXPAND);
    return mark;
}

void ocExportOptions::AddButtonRow(wxBoxSizer* column)
{
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    // Realize puts the added buttons into the platform's usual order, so it must come after the
    // last AddButton.
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
}
