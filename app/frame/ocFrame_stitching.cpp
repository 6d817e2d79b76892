// Reworking a stitched panorama (restitch, reblend, fine tuning, higher quality), its seams (the
// overlap commands), duplicating thumbnails, stepping through images or seams, and the program's
// events that drive autosave, lazy pixel loading and a step panel's Cancel.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "wizard/ocWiz.h"
#include "views/ocOverlap.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizStitch.h"
#include "wizard/ocWizPreview.h"
#include "wizard/ocWizard.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

#include <wx/utils.h>

#include <vector>

namespace
{
// The seams of a window's decoration list.
std::vector<ocSeam*> SeamsOf(ocPanoramaWindow* window)
{
    // The pointers are collected in list order and stay owned elsewhere. A caller may change the
    // window's decoration list while it walks this vector, but must not touch a seam again once it
    // has deleted it. The window itself must not be null.
    std::vector<ocSeam*> seams;
    for (ocDecoration* decoration : *window->GetDecorationList())
        if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
            seams.push_back(seam);
    return seams;
}

// Resets all three change flags of every seam. This is for use once the panorama's pixels have
// been made anew, as afterwards nothing tells which seams the user had moved. The window is used
// without a test.
void ClearSeamChanges(ocPanoramaWindow* window)
{
    for (ocSeam* seam : SeamsOf(window))
    {
        seam->SetChangedLeft(false);
        seam->SetChangedMiddle(false);
        seam->SetChangedRight(false);
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The panorama

void ocFrame::OnRestitch(wxCommandEvent&)
{
    // The cast gives null both for no image and for one of another kind, so one test covers the
    // two.
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(GetCurrentImage());
    if (m_Mode != PanoramaModePanorama || !panorama)
        return;
    wxBusyCursor busy;
    // Dependents are invalidated before the outcome is known, so this stands even when Restitch
    // returns an error. In that case the function leaves early, with neither the window refreshed
    // nor the document marked as modified.
    panorama->InvalidateDependents(true);
    const wxString error = panorama->Restitch(m_Doc->m_FocalLengthConfidence, ChoiceOf(m_Doc->m_AutoBarrelCorrection),
                                              ChoiceOf(m_Doc->m_AutoFalloffCorrection));
    if (!error.empty())
    {
        // The core's text is finished: it is wrapped, never read as a template.
        app->MessageBox(ocTip::Wrap(error), wxOK | wxICON_ERROR, 0);
        return;
    }
    GetPanoramaWindow()->Invalidate();
    SetCurrentImage(panorama, nullptr);
    m_Doc->Modify(true);
}

void ocFrame::OnReblend(wxCommandEvent&)
{
    // Unlike OnRestitch, this asks only for a current panorama and not for the panorama mode, and
    // it has no error path: the document counts as modified after every Render.
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(GetCurrentImage());
    if (!panorama)
        return;
    wxBusyCursor busy;
    panorama->InvalidateDependents(true);
    panorama->Render(ChoiceOf(m_Doc->m_AutoExposure), ChoiceOf(m_Doc->m_AutoCorrection));
    GetPanoramaWindow()->Invalidate();
    SetCurrentImage(panorama, nullptr);
    m_Doc->Modify(true);
}

// Works on the whole panorama in panorama mode, but only on the pair of images on view in overlap
// mode. In other modes it does nothing.
void ocFrame::OnFinetune(wxCommandEvent&)
{
    wxBusyCursor busy;
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (m_Mode == PanoramaModePanorama)
    {
        ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(GetCurrentImage());
        if (!panorama)
            return;
        panorama->FineTune();
        window->Invalidate();
        SetCurrentImage(panorama, nullptr);
        m_Doc->Modify(true);
    }
    else if (m_Mode == PanoramaModeOverlap)
    {
        ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel);
        ocAlignImage* view = dynamic_cast<ocAlignImage*>(GetCurrentImage());
        if (!tool)
            return;
        // The panel is switched first and its m_Task read back, so tuning runs only if the panel
        // really ended up on that task. Without an align view the panel still switches, but
        // nothing is tuned or marked as modified.
        tool->ShowTask(AlignTaskFineTuning);
        if (tool->m_Task == AlignTaskFineTuning && view)
        {
            view->FineTune(window);
            m_Doc->Modify(true);
        }
    }
}

void ocFrame::OnClearfinetuning(wxCommandEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (m_Mode == PanoramaModePanorama)
    {
        ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(GetCurrentImage());
        if (!panorama)
            return;
        panorama->DiscardFineTuning();
        window->Invalidate();
        SetCurrentImage(panorama, nullptr);
        m_Doc->Modify(true);
    }
    else if (m_Mode == PanoramaModeOverlap && m_AdviceImageB)
    {
        // In overlap mode the fine tuning is dropped through the pair's right image. The panel is
        // then given its own current task again, so that it shows the state after the discard.
        m_AdviceImageB->DiscardFineTuning(window);
        m_Doc->Modify(true);
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
            tool->ShowTask(tool->m_Task);
    }
}

void ocFrame::OnBlendoverlap(wxCommandEvent&)
{
    // A missing window ends up as a null panorama, so the code below the test can use both without
    // asking again.
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocPanoramaImage* panorama = window ? dynamic_cast<ocPanoramaImage*>(window->GetCurrentImage()) : nullptr;
    if (!panorama)
        return;
    panorama->RenderChangedSeams();
    // The flags are the record of which seams changed, so they are cleared only after the changed
    // seams have been rendered.
    ClearSeamChanges(window);
    Refresh();
    m_Doc->Modify(true);
}

void ocFrame::OnAutoblendoverlap(wxCommandEvent& event)
{
    // The new setting is stored at once. Switching it on also blends the seams that were changed
    // while it was off; switching it off leaves the pixels as they are.
    app->m_autoBlendOverlap = !app->m_autoBlendOverlap;
    app->WriteProfileBool("Settings/Blending", "automatic", app->m_autoBlendOverlap);
    if (app->m_autoBlendOverlap)
        OnBlendoverlap(event);
}

void ocFrame::OnMakehighquality(wxCommandEvent&)
{
    ocImage* image = GetCurrentImage();
    if (!image)
        return;
    wxBusyCursor busy;
    image->LoadRaw(QualityHigh);
    // Only an existing thumbnail needs invalidating, since it was made from the pixels before the
    // reload.
    if (image->m_Thumbnail)
        image->InvalidateThumbnail();
    // For a panorama the reload covers the whole image, so no seam is left waiting for a blend of
    // its own.
    if (dynamic_cast<ocPanoramaImage*>(image))
        ClearSeamChanges(GetPanoramaWindow());
    m_Doc->Modify(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

void ocFrame::OnResetoverlap(wxCommandEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocPanoramaImage* panorama = window ? dynamic_cast<ocPanoramaImage*>(window->GetCurrentImage()) : nullptr;
    if (!panorama)
        return;
    // The seams are picked first: each replacement changes the list.
    for (ocSeam* seam : SeamsOf(window))
    {
        // Unselected seams keep their place and their changes.
        if (!seam->GetSelected())
            continue;
        // The seam leaves the window's list before it is deleted, so the list never holds a
        // dangling pointer. The replacement is built from the old seam's two images, which is why
        // the delete has to wait until MakeSeam has returned. The unchecked casts need both images
        // to be alignable ones.
        window->RemoveDecoration(seam);
        ocSeam* fresh = panorama->MakeSeam(static_cast<ocAlignableImage*>(seam->GetLeftImage()),
                                           static_cast<ocAlignableImage*>(seam->GetRightImage()));
        delete seam;
        window->AddHeadDecoration(fresh);
        // Selecting the replacement keeps the user's selection as it was, so the command can be
        // repeated on the same seams.
        fresh->SetSelected(true);
        window->OnDecorationChanged(fresh);
    }
}

void ocFrame::OnOpenoverlap(wxCommandEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!window)
        return;
    // The current decoration wins over the selected one. If it is not a seam, the cast below gives
    // null and the command does nothing, even when a single seam is selected.
    ocDecoration* decoration = window->GetCurrentDecoration();
    if (!decoration)
        decoration = window->GetSingleSelectedDecoration();
    ocSeam* seam = dynamic_cast<ocSeam*>(decoration);
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(window->GetCurrentImage());
    if (seam && panorama)
        Advise(panorama, static_cast<ocAlignableImage*>(seam->GetLeftImage()),
               static_cast<ocAlignableImage*>(seam->GetRightImage()), static_cast<AlignTask>(5), ChoiceNo, false);
}

// ---------------------------------------------------------------------------------------------------
// Thumbnails and stepping

void ocFrame::OnDuplicateimages(wxCommandEvent&)
{
    // The command applies only while a thumbnail strip is the active window; with another window
    // active the cast gives null.
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive);
    if (!strip || !m_Doc || !strip->GetImageList())
        return;
    const ListOfImages* selected = strip->SortSelectedImages();
    // The loop adds clones to the strip's own list, so it walks a copy that these additions cannot
    // disturb.
    const std::vector<ocImage*> selection(selected->begin(), selected->end());
    for (ocImage* image : selection)
    {
        ocImage* clone = image->Clone();
        // A clone is highlighted when the last imported image is. The last image is looked up on
        // each pass, since a clone added in the pass before may have taken that place.
        ocImage* last = m_Doc->m_ImportedImages.IsEmpty() ? nullptr : m_Doc->m_ImportedImages.GetLast()->GetData();
        if (last && m_Doc->m_HighlightedImages.Find(last))
            m_Doc->HighlightImage(clone, true);
        m_Doc->AddImageToList(clone, strip->GetImageList());
    }
    WizardUpdate();
}

void ocFrame::DoNextImageOrSeam()
{
    StepImageOrSeam(true);
}

void ocFrame::DoPrevImageOrSeam()
{
    StepImageOrSeam(false);
}

// Tries three meanings of a step in turn: the wizard page's own pairs, the pair open in overlap
// mode, and finally the neighbour in the image list. The first that applies ends the function.
void ocFrame::StepImageOrSeam(bool next)
{
    wxBusyCursor busy;
    // The stitching-points and preview pages step through their image pairs instead.
    if (WizardShows(ocID_WIZARD_STITCH) || WizardShows(ocID_WIZARD_PREVIEW))
    {
        if (next)
            ActiveWizardPage()->DoNextSeam();
        else
            ActiveWizardPage()->DoPrevSeam();
        return;
    }
    ocImage* image = GetCurrentImage();
    if (!image)
        return;
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocAlignImage* view = dynamic_cast<ocAlignImage*>(image);
    if (m_Mode == PanoramaModeOverlap && view && m_AdviceImageA && m_AdviceImageB)
    {
        // Changed decorations are handed to the left image while m_AdviceImageA still names the
        // old pair; after the step they would go to the wrong image. The swap below also needs the
        // old pair: going forward it takes the left image, going back the right one.
        if (window->GetDecorationsDidChange())
        {
            m_AdviceImageA->SetDecorations(window->GetDecorationList());
            m_AdviceImageA->m_FineTuningChanged = true;
        }
        (next ? m_AdviceImageA : m_AdviceImageB)->SwapOut(false);
        if (next)
            view->NextPair();
        else
            view->PreviousPair();
        // The view has moved on by now, so the frame's two pointers must be taken from it again
        // before anything below uses them.
        m_AdviceImageA = view->m_Left;
        m_AdviceImageB = view->m_Right;
        if (m_AdviceSplit)
            window->SetCurrentImage(view);
        // The old pair's decorations go before the new ones are added. The change flag is reset
        // after Decorate, or the next step could take this filling of the window for an edit by
        // the user.
        window->DiscardDecorations(nullptr);
        m_AdviceImageA->Decorate(window, nullptr);
        window->SetDecorationsDidChange(false);
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
            tool->ShowTask(tool->m_Task);
        window->Invalidate();
        return;
    }

    // If the pending result image cannot be deactivated, the step is given up and the current
    // image stays.
    if (!DeactivateResultImage(-1))
        return;
    // The result list is the fallback. An image that is in neither list finds no node there, and
    // the step ends without effect.
    ListOfImages* list = m_Doc->m_ImportedImages.Find(image) ? &m_Doc->m_ImportedImages : &m_Doc->m_ResultImages;
    wxListOfImagesNode* node = list->Find(image);
    if (!node)
        return;
    // Stepping wraps round: from the last of five images, next leads to the first. The list holds
    // at least the image just found, so the target is never null, and a lone image leads back to
    // itself.
    wxListOfImagesNode* target = next ? node->GetNext() : node->GetPrevious();
    if (!target)
        target = next ? list->GetFirst() : list->GetLast();
    ActivateImage(target->GetData(), nullptr);
}

void ocFrame::OnNextImageOrSeam(wxCommandEvent&)
{
    DoNextImageOrSeam();
}

void ocFrame::OnPrevImageOrSeam(wxCommandEvent&)
{
    DoPrevImageOrSeam();
}

void ocFrame::OnOC_Next(ocEvent&)
{
    DoNextImageOrSeam();
}

void ocFrame::OnOC_Previous(ocEvent&)
{
    DoPrevImageOrSeam();
}

// ---------------------------------------------------------------------------------------------------
// Events

void ocFrame::DoCancel()
{
    // The answer is not looked at here, unlike in StepImageOrSeam: the decorations are discarded
    // in any case. Clearing the change flag keeps a later step from storing them as edits.
    DeactivateResultImage(wxID_OK);
    if (ocPanoramaWindow* window = GetPanoramaWindow())
    {
        window->DiscardDecorations(nullptr);
        window->SetDecorationsDidChange(false);
    }
}

void ocFrame::OnOC_Cancel(ocEvent&)
{
    DoCancel();
}

void ocFrame::OnOC_Autosave(ocEvent&)
{
    if (!m_Doc)
        return;
    // While a pair is open outside the wizard's stitch page the request is dropped, not postponed.
    if (m_Mode == PanoramaModeOverlap && !WizardShows(ocID_WIZARD_STITCH))
        return;
    // A burst of changes ends in one save, made once no request is waiting any more.
    if (app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE) > 0)
    {
        // With four requests queued, the first to arrive removes the other three and posts a
        // single new one. That one finds nothing waiting and does the save.
        app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
        return;
    }
    if (m_Doc->IsModified())
        m_Doc->SaveInTempFile();
}

void ocFrame::OnOC_LoadRaw(ocEvent& event)
{
    if (!m_Doc)
        return;
    // The first image is the one to load. The second, if given, is the image it may be the
    // thumbnail of, as thumbnails need not be in the document's own list.
    ocImage* image = event.m_firstImage;
    ocImage* owner = event.m_secondImage;
    // The pointers are compared before either is used: the image may have left the document.
    const bool alive = image && (m_Doc->m_AllImages.Find(image) ||
                                 (owner && m_Doc->m_AllImages.Find(owner) && owner->m_Thumbnail == image));
    // Lazy() reads the image, so it may be asked only after the check above has found the pointer
    // alive.
    if (alive && image->Lazy())
        image->LoadRaw(QualityNormal);
    m_Doc->UpdateAllViews(nullptr, nullptr);
}
