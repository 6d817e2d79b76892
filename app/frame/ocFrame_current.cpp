// The image the lower pane shows and the result image previewed over it: making an image current
// for the view mode with the mode's preview and step panel, settling a pending result (keep, ask
// or discard), committing it to the document, leaving an overlap region with its edits applied to
// the panorama, and clearing the frame when its document goes away.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "startup/ocDropTarget.h"
#include "views/ocOverlap.h"
#include "views/ocHotspotProperties.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocColorTool.h"
#include "dialogs/ocCropCompletion.h"
#include "dialogs/ocFilter.h"
#include "dialogs/ocUnsharpDialog.h"
#include "dialogs/ocPanoramicProperties.h"
#include "views/ocHistogram.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"
#include "stages/ocFilterImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/splitter.h>

namespace
{
// The three trim modes share one preview set-up in NewPreviewResult. NewStepPanel and
// CreateResultImage list the same three modes in their own switches, so a change to this set has
// to be made there too.
bool IsTrimMode(PanoramaMode mode)
{
    return mode == PanoramaModeTrimRectangle || mode == PanoramaModeTrimCorners || mode == PanoramaModeTrimFixed;
}

// The modes that build a separate result image over the current one. Hotspot mode is left out
// because it edits shapes on the current image itself. SetCurrentImage counts on NewPreviewResult
// having a branch for every mode accepted here, so extend the two together.
bool IsStageMode(PanoramaMode mode)
{
    return IsTrimMode(mode) || mode == PanoramaModeCrop || mode == PanoramaModeEnhance ||
           mode == PanoramaModeSharpen;
}

// Whether any exposure value of an alignable image differs from the one saved when the overlap
// view opened; NaN counts as a difference.
bool ExposureChanged(const ocAlignableImage* image)
{
    // Both sides of each pair sit on the image itself, so DeactivateAdvice can ask this of every
    // source image of the panorama, not just of the two in the view.
    return !(image->m_ExposureRatio == image->m_SavedExposureRatio) ||
           !(image->m_ReferenceExposure == image->m_SavedReferenceExposure) ||
           !(image->m_Exposure == image->m_SavedExposure);
}

// The saved lens values sit on the view, whereas the saved exposures sit on each image. One image
// is enough to compare, because DeactivateAdvice applies the lens values of the left image to the
// panorama as a whole. A NaN counts as a change here too.
bool LensChanged(const ocAlignImage* view, const ocAlignableImage* a)
{
    return !(a->m_FocalLength == view->m_SavedFocalLength) || !(a->m_BarrelAmount == view->m_SavedBarrelAmount) ||
           !(a->m_FalloffAmount == view->m_SavedFalloffAmount) ||
           !(a->m_FalloffSize == view->m_SavedFalloffSize);
}

// Recognises trims by the type string that NewPreviewResult gives them. A preview is not in
// m_ResultImages until CommitResult puts it there, so an uncommitted trim does not count.
bool HasTrimmedResult(const ocPanoramaDoc* doc)
{
    for (ocImage* image : doc->m_ResultImages)
        if (image->m_Type == "trimmed")
            return true;
    return false;
}
}  // namespace

// The lower pane can hold a picture window or a thumbnail strip, and the cast doubles as the test
// for which one is there. Null also when there is no splitter, so callers must be ready for it.
ocPanoramaWindow* ocFrame::GetPanoramaWindow()
{
    return m_Splitter ? dynamic_cast<ocPanoramaWindow*>(m_Splitter->GetWindow2()) : nullptr;
}

ocImage* ocFrame::GetCurrentImage()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    return window ? window->GetCurrentImage() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Making an image current

ocImage* ocFrame::NewPreviewResult(ocImage* image, ocPanoramaWindow* window)
{
    ocImage* result = nullptr;
    if (IsTrimMode(m_Mode) || m_Mode == PanoramaModeCrop)
    {
        ocCropImage* crop = new ocCropImage(image);
        crop->SetDocument(m_Doc);
        crop->SetMargin(m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin);
        if (m_Mode == PanoramaModeCrop)
        {
            crop->m_Type = "cropped";
            // A crop preview starts with an empty cropped size and hands the trimmed size to
            // SetStyle instead. Its crop style comes from the document, where ReadSettingsFrom
            // stores the style of a reopened crop.
            crop->SetCroppedSize(ocSize(0, 0));
            crop->SetStyle(nullptr, CropStyleRect, m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight);
            crop->SetDefaultCrop(true, m_Doc->m_CropStyle);
        }
        else
        {
            crop->m_Type = "trimmed";
            // A trim preview takes size, tool and position from the document. CreateResultImage
            // writes size and position back after a successful trim, so the next image starts with
            // the same frame.
            crop->SetCroppedSize(ocSize(m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight));
            crop->SetStyle(nullptr, m_Doc->m_TrimmingTool, m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight);
            crop->SetCropPosition(window, ocPoint(m_Doc->m_CropPositionX, m_Doc->m_CropPositionY));
        }
        result = crop;
    }
    else if (m_Mode == PanoramaModeEnhance)
        result = NewStage(StageKind::Enhance, image);
    else if (m_Mode == PanoramaModeSharpen)
        result = NewStage(StageKind::Sharpen, image);
    // Modes without a stage leave here with null, before anything has been added to the document.
    if (!result)
        return nullptr;
    result->SetDocument(m_Doc);
    result->SetColor(&m_Doc->m_ColorCorrection);
    // Being in m_AllImages but not in m_ResultImages is what marks a preview as uncommitted.
    // SetCurrentImage and DiscardResult rely on this when they decide whether a result may be
    // deleted.
    m_Doc->AddImageToList(result, &m_Doc->m_AllImages);
    return result;
}

// Works in the opposite direction to NewPreviewResult: when an existing result is opened again,
// its settings become the document's current ones. The kind of result is found by casting, and a
// result of another kind leaves the document as it is.
void ocFrame::ReadSettingsFrom(ocImage* result, ocPanoramaWindow* window)
{
    if (ocCropImage* crop = dynamic_cast<ocCropImage*>(result))
    {
        if (IsTrimMode(m_Mode))
        {
            const ocPoint at = crop->GetCropPosition();
            m_Doc->m_CropPositionX = at.x;
            m_Doc->m_CropPositionY = at.y;
        }
        else if (m_Mode == PanoramaModeCrop)
            if (ocCropRect* rect = crop->GetCropRect(window))
                m_Doc->m_CropStyle = rect->GetStyle();
    }
    else if (ocFilterImage* filter = dynamic_cast<ocFilterImage*>(result))
    {
        m_Doc->m_CircularlySymmetric = filter->GetCircularlySymmetric();
        m_Doc->m_HorizontallySymmetric = filter->GetHorizontallySymmetric();
        m_Doc->m_VerticallySymmetric = filter->GetVerticallySymmetric();
        m_Doc->m_Separable = filter->GetSeparable();
        m_Doc->m_Normalize = filter->GetNormalize();
        m_Doc->m_FilterType = filter->GetStyle();
        m_Doc->m_Generator = filter->GetFilterGeneration();
        // GetKernel gives a pointer to rows of five values, and C++ arrays cannot be assigned
        // whole, so the 25 values are copied one by one.
        const double(*kernel)[5] = filter->GetKernel();
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                m_Doc->m_Kernel[row][column] = kernel[row][column];
    }
    else if (ocUnsharpImage* sharpen = dynamic_cast<ocUnsharpImage*>(result))
    {
        m_Doc->m_SharpenAmount = sharpen->m_Amount;
        m_Doc->m_SharpenRadius = sharpen->m_Radius;
        m_Doc->m_SharpenThreshold = sharpen->m_Threshold;
    }
}

// Builds the panel but neither stores nor shows it; SetCurrentImage puts it in m_StepPanel after
// closing the previous one. Each call for a stage or for hotspots makes a new panel, so restarting
// a stage also replaces its panel.
ocCompletion* ocFrame::NewStepPanel(ocImage* image, ocPanoramaWindow* window)
{
    switch (m_Mode)
    {
    case PanoramaModeTrimRectangle:
    case PanoramaModeTrimCorners:
    case PanoramaModeTrimFixed:
        return new ocCompletion(this, 104, "Trim imported image", "&OK", "&Cancel");
    case PanoramaModeCrop:
        return new ocCropCompletion(m_Doc, image, window);
    case PanoramaModeEnhance:
        return new ocFilter(m_Doc, image, window, wxString(), wxDefaultPosition);
    case PanoramaModeSharpen:
        return new ocUnsharpDialog(m_Doc, image, window, wxString(), wxDefaultPosition);
    case PanoramaModeHotspots:
        return new ocHotspotProperties(m_Doc, image, window, wxString());
    default:
        return nullptr;
    }
}

// Runs in three parts: the switch gives the image to the window and chooses the result and the
// panel for the mode, then the panels are exchanged, and last come activation, strip selection and
// the other views. In a stage mode a null result asks for a new preview, while a given one is
// reopened with its own settings. Without an image, a document or a picture window nothing
// happens.
void ocFrame::SetCurrentImage(ocImage* image, ocImage* result)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!image || !m_Doc || !window)
        return;
    // Has to be taken before the switch gives the window its new image, or the comparison would no
    // longer tell whether anything changed.
    const bool imageChanged = image != window->GetCurrentImage();
    window->DiscardDecorations(nullptr);

    // Starting from the present panel means that a mode the switch does not handle keeps its
    // panel. A case that sets null gets the panel closed further down.
    ocCompletion* panel = m_StepPanel;
    switch (m_Mode)
    {
    case PanoramaModeSingleImage:
    case PanoramaModeOverlap:
        panel = nullptr;
        // An overlap panel that still exists is used again: DeactivateAdvice hides it rather than
        // closing it, so going from one overlap to the next needs no new window. While the
        // wizard's stitch step shows, there is no panel.
        if (m_Mode == PanoramaModeOverlap && !WizardShows(ocID_WIZARD_STITCH))
            panel = dynamic_cast<ocOverlap*>(m_StepPanel) ? m_StepPanel : new ocOverlap(this);
        window->SetCurrentImage(image);
        m_ResultImage = result;
        // At most one of the two is decorated here: a result that does not decorate itself or,
        // with no result, an image that does. A result that decorates itself gets nothing from
        // this step.
        if (result && !result->DoesDecorateSelf())
            result->Decorate(window, nullptr);
        else if (!result && image->DoesDecorateSelf())
            image->Decorate(window, nullptr);
        break;
    case PanoramaModePanorama:
        panel = nullptr;
        window->SetCurrentImage(image);
        image->Decorate(window, nullptr);
        break;
    case PanoramaModeHotspots:
        window->SetCurrentImage(image);
        // Hotspots are edited on the image itself, so there is no result. DeactivateResultImage
        // therefore does not take a missing result in this mode to mean that nothing is pending.
        m_ResultImage = nullptr;
        image->DecorateWithHotspots(window);
        panel = NewStepPanel(image, window);
        break;
    default:
    {
        if (!IsStageMode(m_Mode))
            break;
        // Showing the image drops the window's result, so the preview of an earlier start is
        // taken first; uncommitted, it goes before a new one is built.
        ocImage* preview = window->GetResultImage();
        window->SetCurrentImage(image);
        if (preview && !m_Doc->m_ResultImages.Find(preview))
        {
            // The window and m_ResultImage let go of the preview before it is deleted, so that
            // neither is left pointing at a dead image.
            window->SetResultImage(nullptr);
            if (m_ResultImage == preview)
                m_ResultImage = nullptr;
            m_Doc->DeleteImage(preview);
        }
        if (!result)
        {
            result = NewPreviewResult(image, window);
            if (m_Mode == PanoramaModeCrop)
                result->Decorate(window, nullptr);
        }
        else
        {
            // Comes before NewStepPanel, so that the document already holds the settings of the
            // reopened result when it is passed to the new panel.
            ReadSettingsFrom(result, window);
            result->Decorate(window, nullptr);
        }
        m_ResultImage = result;
        panel = NewStepPanel(image, window);
        break;
    }
    }

    // Compares with the result the window still has, so it must stay ahead of SetResultImage.
    const bool resultChanged = m_ResultImage != window->GetResultImage();
    window->SetResultImage(m_ResultImage);
    // The old panel is closed while m_StepPanel still points to it. A panel that is used again is
    // the same pointer and stays open.
    if (m_StepPanel && panel != m_StepPanel)
        CloseStepPanel();
    if (panel)
    {
        m_StepPanel = panel;
        // Document and window are set even on a panel that is used again, because DeactivateAdvice
        // took its window away when it hid it.
        panel->SetDoc(m_Doc);
        panel->SetWindow(window);
        panel->SelectionChanged();
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(panel))
            tool->ShowTask(m_AdviceTask);
        panel->Show(true);
        panel->Raise();
    }

    // If image and result both stayed the same, the active window is left alone, so showing the
    // same picture again does not take activation away from a strip.
    if (imageChanged || resultChanged)
        ocActivatedWindow::SetActive(nullptr);
    // The decorations just built are not edits by the user. In hotspot mode DeactivateResultImage
    // chooses between keeping and discarding by this flag, so leaving it set would store untouched
    // shapes and mark the document modified.
    window->SetDecorationsDidChange(false);
    if (imageChanged || resultChanged)
        window->SetActive();

    // The strip that holds the image selects it and the other strip is cleared, so the two do not
    // show competing selections. An image in neither list leaves both selections as they are.
    if (m_Doc->m_ResultImages.Find(image))
    {
        if (ocThumbWindow* imported = LowerStrip())
            imported->SelectImages(nullptr);
        if (ocThumbWindow* upper = UpperStrip())
            upper->SelectImage(image);
    }
    else if (m_Doc->m_ImportedImages.Find(image))
    {
        if (ocThumbWindow* upper = UpperStrip())
            upper->SelectImages(nullptr);
        if (ocThumbWindow* imported = LowerStrip())
            imported->SelectImage(image);
    }
    ocHint hint(PanoramaHintImage, window->GetCurrentImage());
    m_Doc->UpdateAllViews(nullptr, &hint);
}

// ---------------------------------------------------------------------------------------------------
// Settling and committing the result

bool ocFrame::DeactivateResultImage(int answer)
{
    // True lets the caller go on; false means that the user cancelled or the commit failed, and
    // the caller should stay where it is. A caller that already knows the answer passes a button
    // id, and any other value makes this method find the answer itself.
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!window)
        return true;
    ocImage* result = window->GetResultImage();
    // Hotspot mode goes on with a null result, since its shapes may still have to be stored in the
    // image.
    if (!result && m_Mode != PanoramaModeHotspots)
        return true;
    if (answer == wxID_CANCEL)
        return false;
    // Hotspots are settled without a question: changed shapes are kept, unchanged ones discarded.
    // For the other modes the result gives the answer through its own Deactivate.
    if (answer != wxID_OK && answer != wxID_YES && answer != wxID_NO)
    {
        if (m_Mode == PanoramaModeHotspots)
            answer = window->GetDecorationsDidChange() ? wxID_YES : wxID_NO;
        else
            answer = result->Deactivate(window);
    }
    switch (answer)
    {
    case wxID_CANCEL:
        return false;
    case wxID_YES:
        // A commit that fails is treated like a cancel, so the caller does not move on and lose
        // the pending work.
        if (!CreateResultImage())
            return false;
        // The pointer is dropped without deleting anything, because a committed result now belongs
        // to the document's result list.
        m_ResultImage = nullptr;
        return true;
    // Both answers discard. Keeping the result takes wxID_YES, so a caller must not pass wxID_OK
    // to mean that.
    case wxID_OK:
    case wxID_NO:
        DiscardResult(window, result);
        return true;
    default:
        return true;
    }
}

void ocFrame::DiscardResult(ocPanoramaWindow* window, ocImage* result)
{
    if (m_StepPanel)
    {
        // The panel takes back its changes and updates the result while the result and its
        // decorations still exist; they are dropped only after the panel has closed.
        m_StepPanel->RevertDialogControls();
        m_StepPanel->UpdateResultImage();
        CloseStepPanel();
    }
    window->DiscardDecorations(nullptr);
    window->SetDecorationsDidChange(false);
    window->SetResultImage(nullptr);
    window->DoOnActivate();
    m_ResultImage = nullptr;
    // A null result comes from hotspot mode, where the views are told to refresh instead. A result
    // found in m_ResultImages was reopened rather than newly made and stays in the project; an
    // uncommitted preview is deleted. The window gave up its pointer above, so nothing there
    // refers to it by now.
    if (!result)
        m_Doc->UpdateAllViews(nullptr, nullptr);
    else if (!m_Doc->m_ResultImages.Find(result))
        m_Doc->DeleteImage(result);
}

bool ocFrame::CommitResult(ocPanoramaWindow* window, ocImage* result)
{
    result->Invalidate();
    // The decorations in the window define the result. If it cannot be built from them, the method
    // returns before the window or the result list is touched, and the preview is still there to
    // be changed or discarded.
    if (!result->CreateFromDecorations(window->GetDecorationList()))
        return false;
    result->SetDecorations(window->GetDecorationList());
    // The window gives up the result as its preview before the document lists it. Once it is in
    // m_ResultImages, SetCurrentImage and DiscardResult no longer delete it.
    window->SetResultImage(nullptr);
    m_Doc->AddImageToList(result, &m_Doc->m_ResultImages);
    return true;
}

// Commits whatever the current mode has pending. False means that there was nothing to commit,
// that the result could not be built, or that the mode has nothing of the kind. m_ResultImage is
// left alone here; DeactivateResultImage clears it after a success.
bool ocFrame::CreateResultImage()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!window)
        return false;
    ocImage* result = window->GetResultImage();
    switch (m_Mode)
    {
    case PanoramaModeSingleImage:
    case PanoramaModeCrop:
    case PanoramaModeEnhance:
    case PanoramaModeSharpen:
        return result && CommitResult(window, result);
    case PanoramaModeTrimRectangle:
    case PanoramaModeTrimCorners:
    case PanoramaModeTrimFixed:
    {
        ocCropImage* trim = dynamic_cast<ocCropImage*>(result);
        if (!trim)
            return false;
        // The first trim of a project finds its own size.
        if (!HasTrimmedResult(m_Doc))
            trim->SetCroppedSize(ocSize(0, 0));
        // HasTrimmedResult has to be asked before this commit, which puts the trim itself into the
        // result list and would make the answer true every time.
        if (!CommitResult(window, trim))
            return false;
        // Read after the commit, so that the document records what the trim finally became. A
        // first trim goes in as 0 by 0; if it comes out as 2400 by 1600, those are the numbers
        // NewPreviewResult gives to the next trim.
        const ocPoint at = trim->GetCropPosition();
        m_Doc->m_CropPositionX = at.x;
        m_Doc->m_CropPositionY = at.y;
        m_Doc->m_TrimmedWidth = trim->m_Width;
        m_Doc->m_TrimmedHeight = trim->m_Height;
        return true;
    }
    case PanoramaModeHotspots:
    {
        ocImage* image = GetCurrentImage();
        if (!image)
            return false;
        // The palette goes first, so that a name still being typed reaches its shape and is kept.
        CloseStepPanel();
        // The image takes the shapes before the window discards its list. Clearing the flag
        // afterwards keeps a later DeactivateResultImage from storing them a second time.
        image->SetHotspots(window->GetDecorationList());
        window->DiscardDecorations(nullptr);
        window->SetDecorationsDidChange(false);
        m_Doc->Modify(true);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Leaving an overlap region

void ocFrame::CommitAdviceDecorations(ocPanoramaWindow* window, ocAlignImage* view)
{
    // Opening an overlap and leaving it without touching its decorations must not count as a
    // change to the fine tuning.
    if (!window || !window->GetDecorationsDidChange())
        return;
    view->m_Left->SetDecorations(window->GetDecorationList());
    view->m_Left->FreeFineTuneFromDecorations();
    // DeactivateAdvice looks for this flag on the source images afterwards to decide which seams
    // to draw again.
    view->m_Left->m_FineTuningChanged = true;
}

// Settles the panel and the decorations, compares the panorama's source images with their saved
// values, renders as much as the differences need, and then deletes the view. Outside overlap
// mode, or if the view, the panorama or either image is not set, there is nothing to leave. It
// returns true on every path.
bool ocFrame::DeactivateAdvice()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocAlignImage* view = window ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage()) : nullptr;
    if (!m_Doc || m_Mode != PanoramaModeOverlap || !m_AdviceImageA || !m_AdviceImageB || !m_AdvicePanorama ||
        !view)
        return true;

    if (m_StepPanel)
    {
        // The panel loses its window before the view it works on goes away, but it is only hidden,
        // so that SetCurrentImage can use it again. Its task is remembered in m_AdviceTask and
        // shown again the next time an overlap opens.
        m_StepPanel->SetWindow(nullptr);
        m_StepPanel->Hide();
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
        {
            m_AdviceTask = tool->m_Task;
            m_AdviceSplit = false;
        }
    }
    // Has to run before the loop over the source images, which tests the flag that this call may
    // set.
    CommitAdviceDecorations(window, view);
    ocPanoramaImage* panorama = m_AdvicePanorama;
    view->m_Panorama = nullptr;
    view->m_Sources.Clear();
    const bool lensChanged = LensChanged(view, view->m_Left);
    ocAlignableImage* a = view->m_Left;

    const bool inWizard = WizardShows(ocID_WIZARD_STITCH) || WizardShows(ocID_WIZARD_PREVIEW);
    // A lens change, a changed exposure or a moved image each call for a full render. Changed fine
    // tuning is tracked apart, because redrawing single seams is enough for it.
    bool render = lensChanged;
    bool fineTuningChanged = false;
    ocAlignableImage* previous = nullptr;
    for (ocImage* entry : *panorama->GetSourceImages())
    {
        ocAlignableImage* image = static_cast<ocAlignableImage*>(entry);
        const bool exposureChanged = ExposureChanged(image);
        render = render || exposureChanged;
        if (image->m_DeltaX != image->m_SavedDeltaX || image->m_DeltaY != image->m_SavedDeltaY)
        {
            // The panorama moves the image itself, from where it was, so that its seams follow.
            const int x = image->m_DeltaX;
            const int y = image->m_DeltaY;
            // For example, with a saved DeltaX of 10 and a current one of 14, the image is put
            // back to 10 and SetDelta is then asked for 14. Left at 14, the panorama would find no
            // distance to move it.
            image->m_DeltaX = image->m_SavedDeltaX;
            image->m_DeltaY = image->m_SavedDeltaY;
            // Exposure is recomputed after a move only for an image on automatic exposure whose
            // values were not changed in this view, so an adjustment made by hand is not
            // overwritten.
            const bool recompute = image->m_AutoExposure && !exposureChanged && !WizardShows(ocID_WIZARD_STITCH);
            if (previous)
                panorama->SetDelta(previous, image, x, y, recompute);
            render = true;
        }
        if (previous)
        {
            if (previous->m_FineTuningChanged)
            {
                image->FreeFineTuneFromDecorations();
                fineTuningChanged = true;
            }
            // Each image is swapped out one round late, because SetDelta needs it as the neighbour
            // of the next one. The last image is dealt with after the loop.
            previous->SwapOut(true);
        }
        previous = image;
    }
    if (previous)
        previous->SwapOut(true);

    // While the wizard shows its stitch or preview step, nothing is rendered here and the document
    // is not marked modified.
    if (!inWizard)
    {
        if (lensChanged)
        {
            panorama->SetFocalLength(a->m_FocalLength, UpdatePanorama, nullptr);
            panorama->SetBarrelAmount(a->m_BarrelAmount, UpdatePanorama, nullptr);
            panorama->SetFalloffCorrection(a->m_FalloffAmount, a->m_FalloffSize, UpdatePanorama, nullptr);
            panorama->SetDecorations(nullptr);
        }
        // A full render takes precedence, and the seam-by-seam path runs only if nothing but fine
        // tuning changed.
        if (render)
        {
            panorama->InvalidateDependents(true);
            panorama->Render(ChoiceKeep, m_Doc->m_AutoCorrection ? ChoiceYes : ChoiceNo);
            window->Invalidate();
            m_Doc->Modify(true);
        }
        else if (fineTuningChanged)
        {
            bool missing = false;
            bool first = true;
            for (ocImage* entry : *panorama->GetSourceImages())
            {
                ocAlignableImage* image = static_cast<ocAlignableImage*>(entry);
                if (first)
                {
                    // The first source image is passed over; the seams looked up below join a
                    // later image to its reference.
                    first = false;
                    continue;
                }
                ocAlignableImage* reference = image->m_Reference;
                ocSeam* seam = reference ? panorama->GetSeam(reference, image) : nullptr;
                if (!seam)
                    missing = true;
                else if (reference->m_FineTuningChanged)
                    seam->SetChangedMiddle(true);
                if (reference)
                    reference->SwapOut(true);
            }
            // One missing seam is enough to skip the drawing for all of them, though the document
            // still counts as modified.
            if (!missing)
            {
                panorama->RenderChangedSeams();
                window->Invalidate();
            }
            m_Doc->Modify(true);
        }
    }

    panorama->SuspendUpdate(false);
    m_Doc->DeleteImage(view);
    m_AdviceImageA->SwapOut(true);
    m_AdviceImageB->SwapOut(true);
    // Cleared only after the two images are swapped out. With the pointers null, a second call
    // stops at the check at the top.
    m_AdviceImageA = nullptr;
    m_AdviceImageB = nullptr;
    m_AdvicePanorama = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Without a document

void ocFrame::ReplaceByThumbnails()
{
    for (int pane = 0; pane < 2; ++pane)
    {
        wxWindow* old = pane == 0 ? m_Splitter->GetWindow1() : m_Splitter->GetWindow2();
        ocThumbWindow* strip = new ocThumbWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                 wxHSCROLL | wxVSCROLL, "ThumbWindow");
        // If the exchange fails, the new strip is destroyed and the old window stays in its pane,
        // so the splitter does not lose a pane.
        if (!old || !m_Splitter->ReplaceWindow(old, strip))
        {
            strip->Destroy();
            continue;
        }
        strip->SetDropTarget(new ocDropTarget);
        // wxSplitterWindow::ReplaceWindow does not delete the window it takes out, so that is done
        // here.
        old->Destroy();
    }
    ShowComputedThumbnails();
}

void ocFrame::Reset()
{
    // The tool windows go before what they edit: the colour tool and the histogram let go of the
    // project first, then hiding the step panel commits the field being typed in, into shapes,
    // images and panoramas that must still be there.
    if (m_ColorTool)
    {
        m_ColorTool->SetDoc(nullptr);
        m_ColorTool->SetWindow(nullptr);
        m_ColorTool->Show(false);
    }
    if (m_Histogram)
    {
        m_Histogram->SetDoc(nullptr);
        m_Histogram->SetWindow(nullptr);
        m_Histogram->Show(false);
    }
    CloseStepPanel();
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->DiscardDecorations(nullptr);
    // A frame that is itself being destroyed gets no new child windows.
    if (m_Splitter && !IsBeingDeleted())
        ReplaceByThumbnails();

    // Clears the modified mark while the pointer to the document is still there. The document is
    // released here, not deleted.
    if (m_Doc)
        m_Doc->Modify(false);
    m_Doc = nullptr;
    // The wizard works on the project that is going; its images go with the project.
    WizardDone();
    m_Mode = PanoramaModeOverlapPending;
    m_MouseMode = 0;
    m_ZoomIndex = ClosestZoomIndex(1.0);
    // Comes after the mode, the mouse mode and the zoom have been reset, so that the controls show
    // the new values.
    TransferDataToWindow();

    m_AdviceTask = AlignTaskImageAlignment;
    m_AdviceSplit = false;
    m_AdviceZoomHeight = false;
    m_HtmlPreviewReady = false;
    // These images belong to the document, so the pointers are cleared and nothing is deleted. A
    // pointer left over would refer to an image of a project that has gone.
    m_ResultImage = nullptr;
    m_AdviceImageA = nullptr;
    m_AdviceImageB = nullptr;
    m_AdvicePanorama = nullptr;

    m_WizardPreview = nullptr;
    m_WizardRestarted = false;
    m_WizardSharpened = nullptr;
    m_WizardResized = nullptr;
    m_WizardCropped = nullptr;
    m_IdleChecked = false;
}

void ocFrame::OnViewPanoramicproperties(wxCommandEvent&)
{
    ocImage* image = GetCurrentImage();
    if (!m_Doc || !image)
        return;
    ocPanoramicProperties dialog(image, this);
    // The dialog works on the current image; only closing it with OK marks the document modified.
    if (dialog.ShowModal() == wxID_OK)
        m_Doc->Modify(true);
}
