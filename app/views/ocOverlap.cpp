/*
 * Runs the tool window for adjusting the overlap of two neighbouring images: alignment, lens, fine
 * tuning, exposure and falloff. SetWindow takes the pair from the active panorama window and fills
 * the fields from the second image. ShowTask then brings controls, decorations, tip and image view
 * into line with the chosen task, and the code returns to it after a change of seam or a clearing
 * of fine tuning. The pointers to window, pair and panorama may be null when no pair is active, so
 * the methods test them before use.
 */
#include "views/ocOverlap.h"

#include "views/ocPanoramaWindow.h"

#include "align/ocAlignRect.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Lets wxWidgets create the window from its class name, which needs the default constructor below.
wxIMPLEMENT_DYNAMIC_CLASS(ocOverlap, ocCompletion);

// Made by its class name, the window has no parent.
ocOverlap::ocOverlap() : ocOverlap(nullptr)
{
}

ocOverlap::ocOverlap(wxWindow* parent) : ocCompletion(ID_OVERLAP, wxString(), wxString())
{
    m_modal = false;
    Create(parent, ID_OVERLAP, "Overlap region", wxDefaultPosition, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocOverlap::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
{
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    CentreOnScreen();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The pair

ocAlignableImage* ocOverlap::SecondImage() const
{
    return m_AlignImage ? m_AlignImage->GetSecondImage() : nullptr;
}

double ocOverlap::FocalLengthPixels(double millimetres) const
{
    // Scales by the ratio of the image's long side in pixels to the film's. For 50 mm on film 36
    // mm long and an image of 3600 pixels the result is 50 * 3600 / 36 = 5000; a converter with
    // factor 2 doubles it. 0 means it can't be computed.
    const ocAlignableImage* b = SecondImage();
    if (!b || !m_doc || !(m_doc->m_FilmLongSide > 0))
        return 0;
    const double converter = m_doc->m_FocalLengthConverter ? m_doc->m_FocalLengthFactor : 1.0;
    return millimetres * converter * b->m_LongSide / m_doc->m_FilmLongSide;
}

double ocOverlap::FocalLengthMillimetres(double pixels) const
{
    const ocAlignableImage* b = SecondImage();
    if (!b || !m_doc || !(b->m_LongSide > 0))
        return 0;
    const double converter = m_doc->m_FocalLengthConverter ? m_doc->m_FocalLengthFactor : 1.0;
    // The inverse: 36 * 5000 / (1 * 3600) gives 50 mm again. A converter factor of 0 would divide
    // by zero, so it yields 0.
    return converter > 0 ? m_doc->m_FilmLongSide * pixels / (converter * b->m_LongSide) : 0;
}

void ocOverlap::SetWindow(ocActivatedWindow* window)
{
    // Done while m_OverlapWindow still names the old window, which would otherwise keep showing
    // the rectangle.
    if (m_OverlapWindow && m_showsPreviewRect)
        m_OverlapWindow->ShowPreviewRect(false);
    ocCompletion::SetWindow(window);
    m_OverlapWindow = dynamic_cast<ocPanoramaWindow*>(window);
    // Another kind of window or image gives null, and the pair and the panorama become null with
    // it.
    m_AlignImage = m_OverlapWindow ? dynamic_cast<ocAlignImage*>(m_OverlapWindow->GetCurrentImage()) : nullptr;
    m_Panorama = m_AlignImage ? m_AlignImage->m_Panorama : nullptr;
    if (m_AlignImage && SecondImage())
        FillFromPair();
    // Called without a pair too, so that the controls and the tip follow the new window.
    ShowTask(m_Task);
}

// Needs m_AlignImage and a second image; both are used without a test. Fractions are shown as
// percentages: an amount of 0.25 becomes 25 in the text field and at the slider.
void ocOverlap::FillFromPair()
{
    ocAlignableImage* b = SecondImage();
    if (m_doc)
    {
        m_FocalLength = FocalLengthMillimetres(b->m_FocalLength);
        m_ConverterText.clear();
        if (m_doc->m_FocalLengthConverter)
        {
            // The caption's own colon would double the one of the format.
            wxString caption = _("Wide angle or tele converter:");
            caption.EndsWith(":", &caption);
            m_ConverterText = wxString::Format("%s: %.4g", caption, m_doc->m_FocalLengthFactor);
        }
        m_RefineBarrel = m_doc->m_AutoBarrelCorrection;
    }
    m_Barrel = b->m_BarrelAmount * 100;
    m_FalloffAmount = b->m_FalloffAmount * 100;
    // The slider takes whole steps while the text keeps the fraction: 12.4 puts the slider at 12.
    m_FalloffAmountPosition = static_cast<int>(std::rint(m_FalloffAmount));
    m_FalloffSize = b->m_FalloffSize * 100;
    m_FalloffSizePosition = static_cast<int>(std::rint(m_FalloffSize));
    SetAlignView();
    for (ocAlignableImage* image : {m_AlignImage->GetFirstImage(), b})
        if (image && image->m_Source)
            image->m_Source->LoadRaw(QualityNormal);
}

void ocOverlap::SetAlignView()
{
    // Compare applies only to tasks up to AlignTaskFineTuning, the same test by which ShowGroups
    // offers the choice. Both depend on the order of the enum.
    const bool compare = m_ViewChoice == 1 && m_Task <= AlignTaskFineTuning;
    m_AlignImage->SetView(compare ? AlignViewCompare : AlignViewBlend);
}

void ocOverlap::RepaintOverlap()
{
    if (!m_OverlapWindow)
        return;
    m_OverlapWindow->Refresh();
    m_OverlapWindow->Update();
}

// ---------------------------------------------------------------------------------------------------
// Tasks

void ocOverlap::ShowGroups(AlignTask t)
{
    const bool lens = t == AlignTaskFocalLengthAndBarrel;
    const bool exposure = t == AlignTaskExposureAndFalloff;
    m_Top->Show(m_ViewGroup, t <= AlignTaskFineTuning, true);
    m_Top->Show(m_FocalLengthGroup, lens, true);
    m_Top->Show(m_BarrelGroup, lens, true);
    m_Top->Show(m_FineTuningGroup, t == AlignTaskFineTuning, true);
    m_Top->Show(m_AlignmentGroup, t == AlignTaskImageAlignment, true);
    m_Top->Show(m_ExposureGroup, exposure, true);
    m_Top->Show(m_FalloffGroup, exposure, true);
}

// Switches to a task, or refreshes the present one: validation and layout run only if the task
// differs from m_ShownTask, the rest on every call.
void ocOverlap::ShowTask(AlignTask t)
{
    m_Task = t;
    if (t != m_ShownTask)
    {
        if (!Validate())
        {
            // Invalid input keeps the shown task, and the radio is set back to match it.
            m_Task = m_ShownTask;
            m_TaskChoice = m_ShownTask;
            TransferDataToWindow(true);
            return;
        }
        m_ShownTask = t;
        ShowGroups(t);
        if (t != AlignTaskNone)
        {
            m_Top->Layout();
            ocDialogLayout::FitToSizer(this);
        }
        else
            RepaintOverlap();
    }
    m_TaskChoice = t;

    wxString tip;
    if (IsFinetuned() && t == AlignTaskImageAlignment)
        tip = _("You must clear fine tuning before adjusting image alignment.");
    else if (IsFinetuned() && t == AlignTaskFocalLengthAndBarrel)
        tip = _("You must clear fine tuning before adjusting focal length and barrel correction.");
    ShowTip(tip, true);

    if (m_OverlapWindow)
    {
        const bool exposure = t == AlignTaskExposureAndFalloff;
        if (!exposure)
            m_OverlapWindow->ShowPreviewRect(false);
        // Alignment rectangles are visible only during fine tuning; stitch decorations are hidden
        // for every task.
        for (ocDecoration* decoration : *m_OverlapWindow->GetDecorationList())
            if (dynamic_cast<ocAlignRect*>(decoration))
                decoration->SetVisible(t == AlignTaskFineTuning);
            else if (dynamic_cast<ocStitchDecoration*>(decoration))
                decoration->SetVisible(false);
        if (exposure)
            m_OverlapWindow->ShowPreviewRect(true);
        // Remembered so that SetWindow can hide the rectangle later; OnExposureUpdate also depends
        // on it.
        m_showsPreviewRect = exposure;
        m_OverlapWindow->Refresh();
    }
    // Read before the transfer below, which brings the value to the control.
    if (t == AlignTaskExposureAndFalloff && SecondImage())
        m_ExposurePosition = SecondImage()->m_ExposureAdjustment;
    TransferDataToWindow(true);
    if (m_AlignImage)
    {
        m_AlignImage->SetTask(t);
        SetAlignView();
    }
    m_slowUpdateSeconds = 0;
}

bool ocOverlap::IsFinetuned()
{
    return m_OverlapWindow && ocAlignImage::HoldsAlignRect(m_OverlapWindow);
}

bool ocOverlap::IsWarpable(const wxString& question)
{
    // Fine tuning counts whether it is found as rectangles in the window or reported by the image.
    // True means the warp may go on: nothing was tuned, or the user agreed to clear it.
    if (!IsFinetuned() && !(m_AlignImage && m_AlignImage->IsFinetuned()))
        return true;
    return ClearFineTuning(question, true);
}

bool ocOverlap::ClearFineTuning(const wxString& question, bool wholeImage)
{
    if (app->MessageBox(this, Cor_Message(question), wxOK | wxCANCEL | wxICON_QUESTION, 0) != wxID_OK)
        return false;
    if (ocAlignableImage* b = SecondImage())
        b->DiscardFineTuning(m_OverlapWindow);
    if (wholeImage && m_AlignImage)
        m_AlignImage->DiscardFineTuning();
    if (m_doc)
        m_doc->Modify(true);
    // Same task, but the tip about clearing fine tuning is worked out anew.
    ShowTask(m_Task);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Tips

void ocOverlap::ShowTip(const wxString& text, bool fit)
{
    // A relayout would move the slider under the mouse, so the tip waits. Only the latest one is
    // kept.
    if (m_SliderDragging)
    {
        m_PendingTip = text;
        return;
    }
    m_Top->Show(m_TipRow, !text.empty(), true);
    // The row is laid out before the text is set, so the label has its width for wrapping. The
    // second pass, with fit, adapts the window to the height of the wrapped text.
    m_Top->Layout();
    ocDialogLayout::FitToSizer(this);
    ocDialogLayout::SetWrappedLabel(m_Tip, text);
    m_TipShown = text;
    if (fit)
    {
        m_Top->Layout();
        ocDialogLayout::FitToSizer(this);
    }
}

void ocOverlap::ShowPendingTip()
{
    if (m_PendingTip.empty())
        return;
    // Copied and cleared before ShowTip, which may store a tip again.
    const wxString tip = m_PendingTip;
    m_PendingTip.clear();
    // Advice that came again during a drag is usually the one on screen: laying the window out
    // anew on every drag step would slow the drag for nothing.
    if (tip == m_TipShown && m_Top->IsShown(m_TipRow))
        return;
    ShowTip(tip, true);
}

void ocOverlap::SlowUpdate()
{
    ShowTip(_("If screen updates are slow, reduce the zoom scale."), true);
}

// ---------------------------------------------------------------------------------------------------
// Task and view radios

bool ocOverlap::ReadControls()
{
    // The four number fields are checked one by one before anything is transferred, so a bad entry
    // leaves the members as they were.
    for (ocTextCtrl* field : {m_FocalLengthText, m_BarrelText, m_FalloffAmountText, m_FalloffSizeText})
        if (!field->GetValidator()->Validate(this))
            return false;
    return TransferDataFromWindow();
}

void ocOverlap::SelectTask(AlignTask task)
{
    if (!ReadControls())
    {
        // The radio the user pressed goes back to the task that stays.
        FindWindow(ID_TASK_ALIGNMENT)->GetValidator()->TransferToWindow();
        return;
    }
    // Only the radio that is now selected starts its task.
    if (m_TaskChoice == task)
        ShowTask(task);
}

void ocOverlap::OnAdjustAlignment(wxCommandEvent&)
{
    SelectTask(AlignTaskImageAlignment);
}

void ocOverlap::OnAdjustWarp(wxCommandEvent&)
{
    SelectTask(AlignTaskFocalLengthAndBarrel);
}

void ocOverlap::OnAdjustFinetuning(wxCommandEvent&)
{
    SelectTask(AlignTaskFineTuning);
}

void ocOverlap::OnAdjustExposure(wxCommandEvent&)
{
    SelectTask(AlignTaskExposureAndFalloff);
}

void ocOverlap::ChangeView()
{
    if (!ReadControls() || !m_AlignImage)
        return;
    SetAlignView();
    if (m_OverlapWindow)
        m_OverlapWindow->Refresh();
}

void ocOverlap::OnBlend(wxCommandEvent&)
{
    ChangeView();
}

void ocOverlap::OnCompare(wxCommandEvent&)
{
    ChangeView();
}

// ---------------------------------------------------------------------------------------------------
// Seams and closing

void ocOverlap::MoveSeam(int type)
{
    // ProcessEvent returns after the handlers have run, so the lines below already see the seam
    // they moved to.
    ocEvent event(type);
    if (wxDocParentFrame* frame = GetDocParentFrame())
        frame->GetEventHandler()->ProcessEvent(event);
    if (!m_showsPreviewRect && m_OverlapWindow)
        m_OverlapWindow->SetFocus();
    if (!Validate())
        return;
    if (ocAlignableImage* b = SecondImage())
        m_ExposurePosition = b->m_ExposureAdjustment;
    // The task stays the same, so this only refreshes the window's decorations, view and controls
    // for the pair.
    ShowTask(m_Task);
}

void ocOverlap::OnPreviousSeam(wxCommandEvent&)
{
    MoveSeam(ocEVT_OC_PREVIOUS);
}

void ocOverlap::OnNextSeam(wxCommandEvent&)
{
    MoveSeam(ocEVT_OC_NEXT);
}

void ocOverlap::OnClose(wxCloseEvent&)
{
    // Closing is passed on as a press of OK, so both ways out run the same handler.
    wxCommandEvent close(wxEVT_BUTTON, wxID_OK);
    close.SetEventObject(this);
    GetEventHandler()->ProcessEvent(close);
}

// ---------------------------------------------------------------------------------------------------
// Enabling

bool ocOverlap::LensEditable() const
{
    // True also guarantees a panorama, so the handlers below may use m_Panorama after testing this
    // first.
    return m_doc && m_doc->m_FilmPlane != FilmPlaneSwing && m_Panorama;
}

void ocOverlap::OnAdjustWarpUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_doc && m_doc->m_FilmPlane != FilmPlaneSwing);
}

void ocOverlap::OnWarpCtrlUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LensEditable() && m_Panorama->m_StitchingMethod == StitchAutomatic);
}

void ocOverlap::OnFalloffCtrlUpdate(wxUpdateUIEvent& event)
{
    // Wider than the lens test above: falloff is blocked only for StitchManualDocument, not for
    // every method other than automatic.
    event.Enable(LensEditable() && m_Panorama->m_StitchingMethod != StitchManualDocument);
}

void ocOverlap::OnExposureUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LensEditable() && m_showsPreviewRect);
}
