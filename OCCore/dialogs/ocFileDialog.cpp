#include "dialogs/ocFileDialog.h"

#include "services/ocApp.h"

wxIMPLEMENT_CLASS(ocFileDialog, wxFileDialog);

// The toolkit's own modal run shows the chooser only while ShowModal runs and reports it modal
// just then; claiming modality outside that run would make the toolkit refuse to show it.
ocFileDialog::ocFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                           const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& pos)
    : wxFileDialog(parent, message, defaultDir, defaultFile, wildcard, style, pos)
{
    ocApp::AllDialogsAdd(this);
    CentreOnParent(wxBOTH);
}

ocFileDialog::~ocFileDialog()
{
    ocApp::AllDialogsRemove(this);
}
