// The adjustments behind the overlap window's controls: each goes at once into the pair's second
// image, the panorama and the document, and the overlap window is repainted.
#include "views/ocOverlap.h"

#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"

#include "dialogs/ocColorTool.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"

#include "align/ocAlignRect.h"
#include "align/ocAlignableImage.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/slider.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cmath>

namespace
{
// wxTRANSLATE only marks the text for the catalog; the lookup happens when wxGetTranslation is
// called, so the question appears in the language then in force. The English text is the lookup
// key and has to match the catalog letter for letter.
const char* const kFocalLengthQuestion =
    wxTRANSLATE("The focal length cannot be adjusted without first clearing the fine tuning for the the entire "
                "image.\n\nClear fine tuning now?");
const char* const kBarrelQuestion =
    wxTRANSLATE("The barrel correction cannot be adjusted without first clearing the fine tuning for the the "
                "entire image.\n\nClear fine tuning now?");

// Only a moving thumb counts as dragging. Arrow keys, page clicks and the release of the thumb
// take the other path, with an ordinary refresh instead of an immediate repaint.
bool IsDragStep(const wxScrollEvent& event)
{
    return event.GetEventType() == wxEVT_SCROLL_THUMBTRACK;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Shifting the image and the tiles

void ocOverlap::OnShiftUpDown(wxSpinEvent& event)
{
    // The position is used as a signed distance in pixels, not as an absolute setting: -1 goes up
    // by one, 10 goes down by ten.
    const int step = event.GetPosition();
    // Starts as true so that under a task without shifting the event passes without a veto.
    bool shifted = true;
    if (m_Task == AlignTaskImageAlignment)
        shifted = AdjustImageAlignment(0, step);
    else if (m_Task == AlignTaskFineTuning)
        shifted = AdjustTileAlignment(0, step);
    // The veto tells the sender that nothing moved, for example because a question or message came
    // up instead.
    if (!shifted)
        event.Veto();
}

void ocOverlap::OnShiftLeftRight(wxSpinEvent& event)
{
    const int step = event.GetPosition();
    bool shifted = true;
    if (m_Task == AlignTaskImageAlignment)
        shifted = AdjustImageAlignment(step, 0);
    else if (m_Task == AlignTaskFineTuning)
        shifted = AdjustTileAlignment(step, 0);
    if (!shifted)
        event.Veto();
}

bool ocOverlap::AdjustImageAlignment(int dx, int dy)
{
    ocAlignableImage* b = SecondImage();
    if (!b)
        return false;
    // Fine tuning was worked out for the present offset, so it has to go before the image can
    // move.
    if (IsFinetuned())
    {
        // Only this overlap's tuning is in the way; the press only clears, the next one shifts.
        ClearFineTuning(_("The image alignment cannot be adjusted without first clearing the fine tuning for "
                          "this overlap region.\n\nClear fine tuning now?"),
                        false);
        // The user's answer is not looked at: whether agreed or refused, the image has not moved,
        // and the caller vetoes the step.
        return false;
    }
    // SetOffset takes the absolute offset, so the step is added to the present one: at m_DeltaX
    // 120 a dx of -1 gives 119.
    m_AlignImage->SetOffset(b->m_DeltaX + dx, b->m_DeltaY + dy, true);
    RepaintOverlap();
    return true;
}

bool ocOverlap::AdjustTileAlignment(int dx, int dy)
{
    if (!m_OverlapWindow)
        return false;
    // This is the reverse of the image shift, which needs the overlap to hold no tiles.
    if (!IsFinetuned())
    {
        app->MessageBox(this, Cor_Message(_("There are no fine tuning tiles to adjust.")), wxOK, 0);
        return false;
    }
    ocAlignRect* tile = ocAlignImage::SingleSelectedAlignRect(m_OverlapWindow);
    if (!tile)
    {
        app->MessageBox(this, Cor_Message(_("You must select a single fine tuning tile to adjust.")), wxOK, 0);
        return false;
    }
    // The step adds to the shift the tile already has: (3, -2) moved by (0, -1) becomes (3, -3).
    tile->SetVectorOnKeyDown(tile->m_Vector + ocPoint(dx, dy));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Focal length and barrel

void ocOverlap::ApplyFocalLength()
{
    // Clamping the field itself makes the later transfer to the window show the value in force: an
    // entry of 1500 comes back as 1000, and 0 as 1. The panorama then receives pixels while the
    // document keeps millimetres. Callers check m_AlignImage and m_doc first, as neither
    // m_Panorama nor m_doc is tested here.
    m_FocalLength = std::clamp(m_FocalLength, 1.0, 1000.0);
    m_Panorama->SetFocalLength(FocalLengthPixels(m_FocalLength), UpdateDocument, m_OverlapWindow);
    m_doc->m_FocalLength = m_FocalLength;
    m_doc->Modify(true);
}

void ocOverlap::ApplyBarrel()
{
    // The field is a percentage and the panorama takes a fraction: 250 is cut to 100 and goes on
    // as 1.0, and -2.5 as -0.025.
    m_Barrel = std::clamp(m_Barrel, -100.0, 100.0);
    ApplyBarrelAmount(m_Barrel / 100);
}

void ocOverlap::ApplyBarrelAmount(double amount)
{
    m_Panorama->SetBarrelAmount(amount, UpdateDocument, m_OverlapWindow);
    m_doc->m_BarrelAmount = amount;
    m_doc->Modify(true);
}

void ocOverlap::LensTextEntered(ocTextCtrl* text, const char* question, void (ocOverlap::*apply)())
{
    // Enter in a field that was not edited changes nothing and asks no question.
    if (!m_AlignImage || !m_doc || !text->IsModified())
        return;
    // Clearing the fine tuning shows the task afresh, which puts the fields' values into the
    // controls: what the user typed is kept for after the question.
    const wxString typed = text->GetValue();
    if (!IsWarpable(wxGetTranslation(question)))
    {
        // The controls have not been read yet, so the field's variable still holds the value in
        // force, and the validator puts that back over the refused text.
        text->GetValidator()->TransferToWindow();
        text->MarkClean();
        return;
    }
    text->ChangeValue(typed);
    // Reads the whole window, not just this field, so an unreadable number elsewhere also stops
    // the change.
    if (!ReadControls())
        return;
    text->MarkClean();
    (this->*apply)();
    // Shows the value as applied, after clamping and formatting.
    TransferDataToWindow(true);
    m_OverlapWindow->Refresh();
}

// The arrows keep their own position: every step is vetoed, and each is a tenth up or down.
void ocOverlap::LensSpinStep(wxSpinEvent& event, ocTextCtrl* text, const char* question, double& value,
                             void (ocOverlap::*apply)())
{
    event.Veto();
    if (!m_AlignImage || !m_doc || !IsWarpable(wxGetTranslation(question)))
        return;
    // Typed text that was not confirmed with Enter is taken over before the step: with 35 typed
    // over 28, the up arrow gives 35.1 and not 28.1.
    if (text->IsModified())
    {
        if (!ReadControls())
            return;
        text->MarkClean();
    }
    // Going past a limit is caught by `apply`, which clamps: at 1000 mm the up arrow stays at
    // 1000.
    value += (event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1) / 10.0;
    (this->*apply)();
    TransferDataToWindow(true);
    // The slow-update time holds just for this repaint, so it is set before and put back to zero
    // after it.
    m_slowUpdateSeconds = 0.333;
    RepaintOverlap();
    m_slowUpdateSeconds = 0;
}

void ocOverlap::OnFocallengthEnter(wxCommandEvent&)
{
    LensTextEntered(m_FocalLengthText, kFocalLengthQuestion, &ocOverlap::ApplyFocalLength);
}

void ocOverlap::OnBarrelAmountEnter(wxCommandEvent&)
{
    LensTextEntered(m_BarrelText, kBarrelQuestion, &ocOverlap::ApplyBarrel);
}

void ocOverlap::OnFocallengthSpin(wxSpinEvent& event)
{
    LensSpinStep(event, m_FocalLengthText, kFocalLengthQuestion, m_FocalLength, &ocOverlap::ApplyFocalLength);
}

void ocOverlap::OnBarrelAmountSpin(wxSpinEvent& event)
{
    LensSpinStep(event, m_BarrelText, kBarrelQuestion, m_Barrel, &ocOverlap::ApplyBarrel);
}

void ocOverlap::OnRefineFocallengthNow(wxCommandEvent&)
{
    // The controls are read first so that m_RefineBarrel reflects the check box as it stands now.
    if (!m_AlignImage || !m_doc || !ReadControls() ||
        !IsWarpable(wxGetTranslation(kFocalLengthQuestion)))
        return;
    double focal = 0, barrel = 0;
    // On failure the function leaves before a field, the panorama or the document is touched.
    if (!SecondImage()->Refine(ConfidenceGuess, &focal, m_RefineBarrel, &barrel, false, nullptr, nullptr))
        return;
    m_FocalLength = focal;
    ApplyFocalLength();
    // Without the check box, `barrel` is still its initial 0; applying it would wipe out the
    // present correction.
    if (m_RefineBarrel)
    {
        // The refined amount goes in as found: through the percent it could come back a bit off.
        m_Barrel = 100 * barrel;
        ApplyBarrelAmount(barrel);
    }
    m_OverlapWindow->Refresh();
    TransferDataToWindow(true);
}

// ---------------------------------------------------------------------------------------------------
// Fine tuning

void ocOverlap::OnAutoFineTune(wxCommandEvent&)
{
    wxDocParentFrame* frame = GetDocParentFrame();
    if (!m_OverlapWindow || !frame)
        return;
    // Sends the frame the menu command for fine tuning, so the button and the command share one
    // implementation. ProcessEvent handles it before returning.
    wxCommandEvent command(wxEVT_MENU, ocID_FINE_TUNE);
    command.SetEventObject(this);
    frame->GetEventHandler()->ProcessEvent(command);
}

void ocOverlap::OnClearFineTune(wxCommandEvent&)
{
    ocAlignableImage* b = SecondImage();
    if (!b)
        return;
    // Unlike the lens changes, this asks no question: clearing is exactly what the button was
    // pressed for.
    b->DiscardFineTuning(m_OverlapWindow);
    if (m_doc)
        m_doc->Modify(true);
}

// ---------------------------------------------------------------------------------------------------
// Exposure and falloff

void ocOverlap::DragStep()
{
    if (ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame()))
    {
        // The comparison keeps later steps of the same drag from setting the same window again.
        if (frame->m_ColorTool && frame->m_ColorTool->GetWindow() != m_OverlapWindow)
            frame->m_ColorTool->SetWindow(m_OverlapWindow);
        // Retargeting computes the histogram afresh.
        if (frame->m_Histogram && frame->m_Histogram->GetWindow() != m_OverlapWindow)
            frame->m_Histogram->SetWindow(m_OverlapWindow);
    }
    // Both settings have to be in place before the views are updated, because a tip raised during
    // that update is held back only while m_SliderDragging is set. Showing the held tip is left to
    // the caller.
    m_slowUpdateSeconds = 0.2;
    m_SliderDragging = true;
    if (m_doc)
    {
        ocHint hint(PanoramaHintColorPreview);
        m_doc->UpdateAllViews(nullptr, &hint);
    }
    RepaintOverlap();
    m_SliderDragging = false;
    m_slowUpdateSeconds = 0;
}

void ocOverlap::OnExposureSlider(wxScrollEvent& event)
{
    // A changed event reports a position that the preceding scroll event already delivered;
    // handling it would do the same work twice.
    if (!m_AlignImage || event.GetEventType() == wxEVT_SCROLL_CHANGED || !ReadControls())
        return;
    ocAlignableImage* b = SecondImage();
    b->m_ExposureAdjustment = m_ExposurePosition;
    const bool negative = m_doc && m_doc->m_ColorCorrection.m_Negative;
    // A full slider means a factor of two: 100 doubles the exposure, -100 halves it and 50 gives
    // about 1.41. For a negative the sign is turned round, so 100 halves the value.
    const double factor = std::pow(2.0, (negative ? -m_ExposurePosition : m_ExposurePosition) / 100.0);
    // Starts from the saved exposure at each step, so steps do not compound: with 2.0 saved, going
    // to 50 and then to 100 gives 2.83 and then 4.0.
    b->m_Exposure = b->m_SavedExposure * factor;
    // A reference of zero would make the division meaningless; the ratio is then neutral.
    b->m_ExposureRatio = b->m_ReferenceExposure != 0 ? b->m_Exposure / b->m_ReferenceExposure : 1.0;
    // Both are invalidated before either repaint path, so that the new exposure gets into the
    // picture.
    m_AlignImage->InvalidateRaster();
    m_AlignImage->InvalidateRaw();
    if (IsDragStep(event))
    {
        // The tip waits for the end of the drag.
        DragStep();
        return;
    }
    m_OverlapWindow->Refresh();
    m_SliderDragging = false;
    ShowPendingTip();
}

void ocOverlap::ApplyFalloff(ocWindow* window)
{
    // Amount and size go together even when only one was changed, each turned from percent into a
    // fraction: 35 becomes 0.35.
    m_Panorama->SetFalloffCorrection(m_FalloffAmount / 100, m_FalloffSize / 100, UpdateDocument, window);
    m_doc->m_FalloffAmount = m_FalloffAmount / 100;
    m_doc->m_FalloffSize = m_FalloffSize / 100;
    m_doc->Modify(true);
}

// `value` and `position` refer to members, which ReadControls fills before they are used here.
bool ocOverlap::FalloffTextEntered(ocTextCtrl* text, double& value, int& position)
{
    if (!m_AlignImage || !m_doc || !text->IsModified() || !ReadControls())
        return false;
    text->MarkClean();
    value = std::clamp(value, 0.0, 100.0);
    // The slider holds whole numbers only: 37.6 puts it at 38, while the falloff itself keeps
    // 37.6.
    position = static_cast<int>(std::rint(value));
    ApplyFalloff(m_OverlapWindow);
    TransferDataToWindow(true);
    m_OverlapWindow->Refresh();
    return true;
}

void ocOverlap::OnFalloffAmountEnter(wxCommandEvent&)
{
    FalloffTextEntered(m_FalloffAmountText, m_FalloffAmount, m_FalloffAmountPosition);
}

void ocOverlap::OnFalloffSizeEnter(wxCommandEvent&)
{
    FalloffTextEntered(m_FalloffSizeText, m_FalloffSize, m_FalloffSizePosition);
}

// `position` has to be a reference: ReadControls writes the slider's new place into the member
// behind it, and a copy made at the call would hold the previous one.
bool ocOverlap::FalloffSliderMoved(wxScrollEvent& event, double& value, const int& position)
{
    if (!m_AlignImage || !m_doc || event.GetEventType() == wxEVT_SCROLL_CHANGED || !ReadControls())
        return false;
    value = position;
    m_AlignImage->InvalidateRaster();
    m_AlignImage->InvalidateRaw();
    const bool drag = IsDragStep(event);
    // While dragging, the panorama is not told of a window to repaint: the drag step repaints.
    ApplyFalloff(drag ? nullptr : m_OverlapWindow);
    TransferDataToWindow(true);
    if (drag)
    {
        DragStep();
        ShowPendingTip();
    }
    else
        m_OverlapWindow->Refresh();
    return true;
}

void ocOverlap::OnFalloffAmountSlider(wxScrollEvent& event)
{
    FalloffSliderMoved(event, m_FalloffAmount, m_FalloffAmountPosition);
}

void ocOverlap::OnFalloffSizeSlider(wxScrollEvent& event)
{
    FalloffSliderMoved(event, m_FalloffSize, m_FalloffSizePosition);
}

void ocOverlap::OnRefineFalloffNow(wxCommandEvent&)
{
    if (!m_AlignImage || !m_doc || !ReadControls())
        return;
    double amount = 0, size = 0;
    // The null pointers and false leave focal length and barrel out, so only the falloff is
    // refined. Failure changes nothing.
    if (!SecondImage()->Refine(ConfidenceCertain, nullptr, false, nullptr, true, &amount, &size))
        return;
    // Fractions come back and percent is kept: an amount of 0.123 shows as 12.3, with its slider
    // at 12.
    m_FalloffAmount = 100 * amount;
    m_FalloffSize = 100 * size;
    m_FalloffAmountPosition = static_cast<int>(std::rint(m_FalloffAmount));
    m_FalloffSizePosition = static_cast<int>(std::rint(m_FalloffSize));
    ApplyFalloff(m_OverlapWindow);
    m_OverlapWindow->Refresh();
    TransferDataToWindow(true);
}
