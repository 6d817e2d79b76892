// The base of the system's dialogs: registered with the application's dialog registry for its
// whole life, and carrying a flag while it shows changes that have not been applied.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/dialog.h>

class OCCORE_API ocLocalizedDialog : public wxDialog
{
    wxDECLARE_CLASS(ocLocalizedDialog);

public:
    ocLocalizedDialog();
    ocLocalizedDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE);
    ~ocLocalizedDialog() override;

    // True when a shown dialog of the registry other than `except` holds unapplied changes.
    static bool UnappliedChangesExcept(wxWindow* except);

    bool m_unappliedChanges = false;
};
