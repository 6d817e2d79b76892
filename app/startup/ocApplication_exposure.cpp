#include "startup/ocApplication.h"

#include "frame/ocFrame.h"
#include "views/ocOverlap.h"

#include "decorations/ocWindow.h"

void ocApplication::ResetExposureRatio(ocWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (ocFrame* frame = dynamic_cast<ocFrame*>(w))
        {
            ocOverlap* tool = dynamic_cast<ocOverlap*>(frame->m_StepPanel);
            if (tool && tool->m_Task == AlignTaskExposureAndFalloff)
                tool->ShowTask(AlignTaskExposureAndFalloff);
            return;
        }
}
