// The platform file chooser, entered in the application's dialog registry for its life, so code
// that walks the registry sees it as a shown dialog exactly while the chooser is open.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/filedlg.h>

class OCCORE_API ocFileDialog : public wxFileDialog
{
    wxDECLARE_CLASS(ocFileDialog);

public:
    ocFileDialog(wxWindow* parent, const wxString& message = wxFileSelectorPromptStr,
                 const wxString& defaultDir = wxEmptyString, const wxString& defaultFile = wxEmptyString,
                 const wxString& wildcard = wxFileSelectorDefaultWildcardStr, long style = wxFD_DEFAULT_STYLE,
                 const wxPoint& pos = wxDefaultPosition);
    ~ocFileDialog() override;

    // `wildcard` with every letter of its patterns (not of its descriptions) written as a class
    // of both cases, "*.jpg" as "*.[jJ][pP][gG]": the toolkit's chooser matches names case by
    // case, and cameras name their files "*.JPG". An open dialog takes its wildcard this way.
    static wxString AnyCaseWildcard(const wxString& wildcard);
};
