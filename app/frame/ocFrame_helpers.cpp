// What many of the frame's commands ask: the two thumbnail strips and their selection, whether a
// command may run at all, where the wizard stands, and the settling of the colour tool and the
// step panel.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"
#include "dialogs/ocColorTool.h"

#include "dialogs/ocCompletion.h"
#include "dialogs/ocLocalizedDialog.h"

#include <wx/splitter.h>

namespace
{
// A step's page carries the step's id less this as its window id.
const int kStepToPage = 10000;
}  // namespace

ocThumbWindow* ocFrame::UpperStrip() const
{
    return m_Splitter ? dynamic_cast<ocThumbWindow*>(m_Splitter->GetWindow1()) : nullptr;
}

ocThumbWindow* ocFrame::LowerStrip() const
{
    if (!m_Splitter || m_Mode != PanoramaModeThumbnails)
        return nullptr;
    return dynamic_cast<ocThumbWindow*>(m_Splitter->GetWindow2());
}

ocThumbWindow* ocFrame::CommandStrip() const
{
    ocThumbWindow* upper = UpperStrip();
    const ListOfImages* selection = upper ? upper->SelectedImages() : nullptr;
    if ((!selection || selection->IsEmpty()) && LowerStrip())
        return LowerStrip();
    return upper;
}

ListOfImages* ocFrame::CommandSelection() const
{
    ocThumbWindow* strip = CommandStrip();
    return strip ? strip->SortSelectedImages() : nullptr;
}

bool ocFrame::Usable() const
{
    return m_Doc && !ocLocalizedDialog::UnappliedChangesExcept(nullptr);
}

ocWiz* ocFrame::ActiveWizardPage() const
{
    return m_Wizard ? m_Wizard->GetActivePage() : nullptr;
}

bool ocFrame::WizardShows(int step) const
{
    ocWiz* page = ActiveWizardPage();
    return page && page->GetId() + kStepToPage == step;
}

bool ocFrame::WizardPastImport() const
{
    return WizardShows(ocID_WIZARD_STITCH) || WizardShows(ocID_WIZARD_PREVIEW) || WizardShows(ocID_WIZARD_FINISH);
}

bool ocFrame::WizardAtEnd() const
{
    return !m_Wizard || WizardShows(ocID_WIZARD_SAVE) || WizardShows(ocID_WIZARD_LEARN);
}

bool ocFrame::HideColorTool()
{
    return !m_ColorTool || m_ColorTool->Show(false);
}

void ocFrame::CloseStepPanel()
{
    if (!m_StepPanel)
        return;
    m_StepPanel->Hide();
    delete m_StepPanel;
    m_StepPanel = nullptr;
}
