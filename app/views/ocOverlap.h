// The "Overlap region" tool window of the overlap-region mode: it chooses what the user does with
// the overlap of one neighbouring pair (align the images, adjust the lens, fine-tune, match the
// exposure) and keeps the overlap window and its alignment view in step with that task.
#pragma once

#include "align/ocAlignImage.h"
#include "dialogs/ocCompletion.h"

class ocPanoramaImage;
class ocPanoramaWindow;

class ocOverlap : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocOverlap);

public:
    enum
    {
        ID_OVERLAP = 12108
    };

    ocOverlap();
    explicit ocOverlap(wxWindow* parent);

    // Takes the window that shows the overlap and, through its current image, the pair's view.
    void SetWindow(ocActivatedWindow* window) override;
    // Switches to a task: the fine-tune rectangles show only while fine-tuning, the stitching points
    // never, and the preview rectangle only while matching the exposure.
    virtual void ShowTask(AlignTask task);

    AlignTask m_Task = AlignTaskNone;
    AlignTask m_ShownTask = AlignTaskNone;
    // 0 blend, 1 compare.
    int m_ViewChoice = 0;
    ocPanoramaWindow* m_OverlapWindow = nullptr;
    ocAlignImage* m_AlignImage = nullptr;
    ocPanoramaImage* m_Panorama = nullptr;
};
