#include "dialogs/ocLocalizedDialog.h"

#include "services/ocApp.h"

wxIMPLEMENT_CLASS(ocLocalizedDialog, wxDialog);

ocLocalizedDialog::ocLocalizedDialog()
{
    ocApp::AllDialogsAdd(this);
}

ocLocalizedDialog::ocLocalizedDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    ocApp::AllDialogsAdd(this);
}

ocLocalizedDialog::~ocLocalizedDialog()
{
    ocApp::AllDialogsRemove(this);
}

bool ocLocalizedDialog::UnappliedChangesExcept(wxWindow* except)
{
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
    {
        wxWindow* w = node->GetData();
        if (!w || w == except || !w->IsShown())
            continue;
        ocLocalizedDialog* dialog = wxDynamicCast(w, ocLocalizedDialog);
        if (dialog && dialog->m_unappliedChanges)
            return true;
    }
    return false;
}
