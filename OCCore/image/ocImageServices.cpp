#include "image/ocImageServices.h"

#include "services/ocApp.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace ocImageServices
{
int MessageBox(const wxString& text, unsigned int style)
{
    if (!app || !app->IsInteractive())
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
        return wxID_OK;
    }
    return wxMessageBox(text, app->GetAppDisplayName(), static_cast<long>(style));
}

void ShowProgress(const wxString&)
{
}

void UpdateProgress(double)
{
}

void HideProgress()
{
}

bool Cancelled()
{
    return false;
}

int ColorProgressThreshold()
{
    return app ? app->m_v4ApplyColorThreshold : 0;
}
} // namespace ocImageServices
