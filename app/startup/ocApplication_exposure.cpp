/*
 * Shows the exposure and falloff task again if the overlap tool in the window's own frame is on
 * it, and otherwise does nothing.
 */
#include "startup/ocApplication.h"

#include "frame/ocFrame.h"
#include "views/ocOverlap.h"

#include "decorations/ocWindow.h"

void ocApplication::ResetExposureRatio(ocWindow* window)
{
    ocFrame* frame = window ? dynamic_cast<ocFrame*>(window->GetDocParentFrame()) : nullptr;
    if (!frame)
        return;
    ocOverlap* tool = dynamic_cast<ocOverlap*>(frame->m_StepPanel);
    if (tool && tool->m_Task == AlignTaskExposureAndFalloff)
        tool->ShowTask(AlignTaskExposureAndFalloff);
}
