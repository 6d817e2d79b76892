// The menu commands that the application answers when the main frame leaves them: a new project
// through the wizard, the options dialog and the About box.
#include "startup/ocApplication.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "options/ocOptions.h"
#include "startup/ocAbout.h"

#include "dialogs/ocLocalizedDialog.h"

#include <wx/docview.h>

void ocApplication::OnFileNewWizard(wxCommandEvent&)
{
    if (!m_docManager || !m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW))
        return;
    // Chosen from the menu, the wizard starts whatever the option says.
    if (ocFrame* frame = GetFrame())
        frame->DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
}

void ocApplication::OnOptions(wxCommandEvent&)
{
    ocFrame* frame = GetFrame();
    ocOptions options(frame);
    options.m_Doc = frame ? frame->m_Doc : nullptr;
    options.ShowModal();
}

void ocApplication::OnAbout(wxCommandEvent&)
{
    // The About box would take the place of a dialog's pending changes or a running operation.
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr) || Progressing())
        return;
    ocAbout about(nullptr);
    about.ShowModal();
}
