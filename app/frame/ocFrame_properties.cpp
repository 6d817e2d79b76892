// The project's stage settings (trimming, camera, alignment, blending, fine tuning) edited in their
// dialogs, and the existing images brought in line with them: trimmed images are made again at once,
// panoramas are restitched, reblended or fine-tuned after a question. The two trim switches choose
// between the fixed-size rectangle and the four corners.
#include "frame/ocFrame.h"

#include "views/ocPanoramaWindow.h"
#include "dialogs/ocAlignmentProperties.h"
#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocFineTuningProperties.h"
#include "dialogs/ocTrimProperties.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

namespace
{
ocCropImage* AsTrimmed(ocImage* image)
{
    // The type string tells trimmed images from other uses of ocCropImage. A null image passes
    // through dynamic_cast as null, so callers need not test first.
    ocCropImage* crop = dynamic_cast<ocCropImage*>(image);
    return crop && crop->m_Type == "trimmed" ? crop : nullptr;
}

// A copy of an imported image made without a trimming tool.
bool IsUntrimmedCopy(ocImage* image)
{
    const ocCropImage* trimmed = AsTrimmed(image);
    return trimmed && trimmed->m_CropStyle == 0;
}

// Whether the results are the copies no trimming tool makes, one of each imported image.
bool HoldsUntrimmedCopies(const ocPanoramaDoc* doc)
{
    // Only the number and kind of the results are compared, not which imported image each was made
    // from. Two empty lists count as a match, because std::all_of is true for an empty range.
    return doc->m_ResultImages.GetCount() == doc->m_ImportedImages.GetCount() &&
           std::all_of(doc->m_ResultImages.begin(), doc->m_ResultImages.end(), IsUntrimmedCopy);
}

bool IsTrimMode(PanoramaMode mode)
{
    // In these modes the trimming handlers change m_Mode directly instead of going through
    // SetMode, so a new trimming mode has to be added here as well.
    return mode == PanoramaModeTrimRectangle || mode == PanoramaModeTrimCorners || mode == PanoramaModeTrimFixed;
}

// wxTRANSLATE only marks the text for the catalogue and leaves it in English; Ask looks up the
// translation when the question is put, once the language is known.
const char* const kFineTuneCurrent = wxTRANSLATE(
    "Fine tune with the new properties?\n\nYes -- Fine tunes the panorama.\nNo -- Updates properties without fine "
    "tuning.\n\nTo fine tune later, apply the Fine tune command from the Image menu.");
// This form is for a panorama that need not be the current image, so it also tells the user how to
// make it current before using the menu command.
const char* const kFineTuneOne = wxTRANSLATE(
    "Fine tune with the new properties?\n\nYes -- Fine tunes the panorama.\nNo -- Updates properties without fine "
    "tuning.\n\nTo fine tune the panorama later, select it as the current image by double-clicking its thumbnail "
    "and apply the Fine tune command from the Image menu.");
const char* const kFineTuneSeveral = wxTRANSLATE(
    "Your project contains multiple panoramas. Fine tune them all with the new properties?\n\nYes -- Fine tunes all "
    "panoramas.\nNo -- Updates properties without fine tuning.\n\nTo fine tune a single panorama later, select it "
    "as the current image by double-clicking its thumbnail and apply the Fine tune command from the Image menu.");
// The camera questions speak of restitching, since accepting them runs Restitch on the panoramas
// and not only a new rendering.
const char* const kCameraCurrent = wxTRANSLATE(
    "Restitch with the new camera properties?\n\nYes -- Restitches the panorama.\nNo -- Updates properties without "
    "restitching.\n\nTo restitch later, apply the Restitch command from the Image menu.");
const char* const kCameraOne = wxTRANSLATE(
    "Restitch with the new camera properties?\n\nYes -- Restitches the panorama.\nNo -- Updates properties without "
    "restitching.\n\nTo restitch the panorama later, select it as the current image by double-clicking its "
    "thumbnail and apply the Restitch command from the Image menu.");
const char* const kCameraSeveral = wxTRANSLATE(
    "Your project contains multiple panoramas. Restitch them all with the new camera properties?\n\nYes -- "
    "Restitches all panoramas.\nNo -- Updates properties without restitching.\n\nTo restitch a single panorama "
    "later, select it as the current image by double-clicking its thumbnail and apply the Restitch command from "
    "the Image menu.");
// Blending questions promise only a reblend: the command behind them calls Render and leaves the
// stitching alone.
const char* const kBlendCurrent = wxTRANSLATE(
    "Reblend with the new blending properties?\n\nYes -- Reblends the panorama.\nNo -- Updates properties without "
    "reblending.\n\nTo reblend later, apply the Reblend command from the Image menu.");
const char* const kBlendOne = wxTRANSLATE(
    "Reblend with the new blending properties?\n\nYes -- Reblends the panorama.\nNo -- Updates properties without "
    "reblending.\n\nTo reblend the panorama later, select it as the current image by double-clicking its thumbnail "
    "and apply the Reblend command from the Image menu.");
const char* const kBlendSeveral = wxTRANSLATE(
    "Your project contains multiple panoramas. Reblend them all with the new blending properties?\n\nYes -- "
    "Reblends all panoramas.\nNo -- Updates properties without reblending.\n\nTo reblend a single panorama later, "
    "select it as the current image by double-clicking its thumbnail and apply the Reblend command from the Image "
    "menu.");
const char* const kAlignmentCurrent = wxTRANSLATE(
    "Restitch with the new alignment properties?\n\nYes -- Restitches the panorama.\nNo -- Updates properties "
    "without restitching.\n\nTo restitch later, apply the Restitch command from the Image menu.");
const char* const kAlignmentOne = wxTRANSLATE(
    "Restitch with the new alignment properties?\n\nYes -- Restitches the panorama.\nNo -- Updates properties "
    "without restitching.\n\nTo restitch the panorama later, select it as the current image by double-clicking its "
    "thumbnail and apply the Restitch command from the Image menu.");
const char* const kAlignmentSeveral = wxTRANSLATE(
    "Your project contains multiple panoramas. Restitch them all with the new alignment properties?\n\nYes -- "
    "Restitches all panoramas.\nNo -- Updates properties without restitching.\n\nTo restitch a single panorama "
    "later, select it as the current image by double-clicking its thumbnail and apply the Restitch command from "
    "the Image menu.");

// What the camera dialog sets in a project, in a form to compare.
auto CameraSettings(const ocPanoramaDoc* doc)
{
    // std::make_tuple copies the values, so a result taken before the dialog is a true snapshot. A
    // setting added to the dialog must be added here too, or changing it alone would go unnoticed
    // and offer no restitch.
    return std::make_tuple(doc->m_CameraFormat, doc->m_CameraManufacturer, doc->m_CameraModel, doc->m_FilmHeight,
                           doc->m_FilmWidth, doc->m_HFOV, doc->m_FocalLengthConfidence, doc->m_FocalLength,
                           doc->m_FocalLengthConverter, doc->m_FocalLengthFactor, doc->m_AutoBarrelCorrection,
                           doc->m_BarrelAmount, doc->m_AutoFalloffCorrection, doc->m_FalloffAmount,
                           doc->m_FalloffSize, doc->m_FilmPlane, doc->m_Projection);
}

// What the alignment dialog sets in a project, in a form to compare.
auto AlignmentSettings(const ocPanoramaDoc* doc)
{
    // Compared before and after the dialog in the same way; a field left out here could change
    // without the restitch question being asked.
    return std::make_tuple(doc->m_LowResSize, doc->m_SearchRange, doc->m_MinOverlap, doc->m_MaxOverlap,
                           doc->m_MaxOffset, doc->m_CenterWeightedAlignment);
}

bool Ask(const char* question)
{
    // Only an explicit Yes counts, so any other result of the box leaves the panoramas as they
    // are.
    return app->MessageBox(Cor_Message(wxGetTranslation(question)), wxYES_NO | wxICON_QUESTION, 0) == wxID_YES;
}

}  // namespace

// What a stage-property command does to each panorama it affects, and the three questions it asks:
// about the current panorama, about the one panorama of the project, about several.
struct ocFrame::StageUpdate
{
    // Decides which panoramas are counted for the question and then changed; one it turns down is
    // neither asked about nor touched.
    std::function<bool(ocPanoramaImage*)> affects;
    // When set, InvalidateDependents(true) is called on the panorama before apply, so what was
    // derived from its old state is not kept.
    bool invalidates;
    std::function<void(ocPanoramaImage*)> apply;
    // The current panorama is shown again even when the user declines.
    bool showsAnyway;
    // UpdatePanoramas picks one of these three by the mode and by the number of affected
    // panoramas. They are untranslated texts, as Ask expects.
    const char* current;
    const char* one;
    const char* several;
};

// ---------------------------------------------------------------------------------------------------
// Trimming

void ocFrame::Retrim(ocCropImage* crop, ocWindow* window)
{
    // Only hands the project's settings to the image; nothing is computed here. A caller that
    // wants new pixels must call Invalidate and Create afterwards, as RetrimAll does.
    crop->SetDocument(m_Doc);
    crop->SetCroppedSize(ocSize(m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight));
    crop->SetMargin(m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin);
    crop->SetStyle(window, m_Doc->m_TrimmingTool, m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight);
    crop->SetColor(&m_Doc->m_ColorCorrection);
}

void ocFrame::RetrimAll()
{
    // Images are handled in list order, and the order matters: each one's resulting size is
    // written back to the project and becomes the starting size of the next.
    for (ocImage* image : m_Doc->m_ResultImages)
        if (ocCropImage* crop = AsTrimmed(image))
        {
            Retrim(crop, nullptr);
            crop->Invalidate();
            crop->Create();
            // The next trimmed image starts from this one.
            m_Doc->m_TrimmedWidth = crop->m_Width;
            m_Doc->m_TrimmedHeight = crop->m_Height;
        }
    // A trimmed image still pending in the window takes the new settings last, with the window
    // passed along. It is not created here, so it stays pending.
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        if (ocCropImage* pending = AsTrimmed(window->GetResultImage()))
            Retrim(pending, window);
}

// Deletes no image itself; it only clears the way for ReplaceResultsByUntrimmedCopies. It returns
// false when leaving the current view is refused, before or after the question, or when the user
// says no.
bool ocFrame::MayReplaceResults()
{
    // Nothing may go on showing the images that go, nor a result pending on one, copies included.
    // A pending result the user keeps is work like any other, so it is settled before the question.
    if (!SetMode(PanoramaModeThumbnails, ChoiceKeep))
        return false;
    // Untrimmed copies of the imported images are made again at once; anything else is the
    // user's work.
    if (!std::all_of(m_Doc->m_ResultImages.begin(), m_Doc->m_ResultImages.end(), IsUntrimmedCopy))
    {
        const wxString question =
            _("Without a trimming tool, every image in the upper thumbnail list is replaced by an untrimmed copy of "
              "each imported image.  Your panoramas and the other images made in this project will be deleted.\n\n"
              "Yes -- Deletes them and uses no trimming tool.\nNo -- Keeps them and the trimming tool you had.");
        if (app->MessageBox(Cor_Message(question), wxYES_NO | wxICON_QUESTION, 0) != wxID_YES)
            return false;
        // The wizard is ended only after the user has agreed, so a No leaves it running.
        if (m_Wizard)
            WizardDone();
    }
    // The wizard's end may have shown an image again.
    return SetMode(PanoramaModeThumbnails, ChoiceKeep);
}

void ocFrame::ReplaceResultsByUntrimmedCopies()
{
    // There is no question and no way back here, so MayReplaceResults must have returned true
    // first. By then no view shows the images deleted here.
    m_Doc->DeleteImages(&m_Doc->m_ResultImages);
    // The loop runs over a copy of the list, so it does not depend on the document's own list
    // while images are being created and added.
    const std::vector<ocImage*> imported(m_Doc->m_ImportedImages.begin(), m_Doc->m_ImportedImages.end());
    for (ocImage* image : imported)
    {
        ocCropImage* crop = new ocCropImage(image);
        // This type is what AsTrimmed looks for; without it the copies would not be recognised
        // later and would be treated as the user's own work.
        crop->m_Type = "trimmed";
        crop->SetDocument(m_Doc);
        crop->SetCroppedSize(ocSize(image->m_Width, image->m_Height));
        crop->SetMargin(m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin);
        crop->SetStyle(nullptr, 0, image->m_Width, image->m_Height);
        // Without a tool no decoration marks the region: the copy is the whole image, whatever
        // trimmed size the project was stored with.
        crop->GetDecorations()->Insert(
            new ocCropRect(CropRectPlain, ocPoint(0, 0), ocSize(image->m_Width, image->m_Height)));
        crop->SetColor(&m_Doc->m_ColorCorrection);
        // Settings, region and colours are all in place before Create, which builds the image from
        // them. Its final size is read only afterwards.
        crop->Invalidate();
        crop->Create();
        m_Doc->m_TrimmedWidth = crop->m_Width;
        m_Doc->m_TrimmedHeight = crop->m_Height;
        m_Doc->AddImageToList(crop, &m_Doc->m_ResultImages);
    }
}

void ocFrame::OnViewTrimming(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    // The tool and the margins are saved before the dialog opens, because the dialog works on the
    // document itself. They serve to detect a change and to take the tool back.
    const int previous = m_Doc->m_TrimmingTool;
    const int margins[] = {m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin};
    if (ocTrimProperties(m_Doc, this, wxString(), wxDefaultPosition).ShowModal() != wxID_OK)
        return;
    // Copies already made without a tool stay as they are until something they follow changes.
    const int now[] = {m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin};
    // All conditions must hold to stop here: no tool before or now, the same four margins, and one
    // untrimmed copy for each imported image. Importing one more image breaks the last one, and
    // the copies are then made anew.
    if (previous == 0 && m_Doc->m_TrimmingTool == 0 && std::equal(std::begin(now), std::end(now), margins) &&
        HoldsUntrimmedCopies(m_Doc))
        return;
    bool replace = m_Doc->m_TrimmingTool == 0;
    if (replace && !MayReplaceResults())
    {
        // Only the tool goes back to its old value. The margins keep what was entered, and
        // RetrimAll below applies them if that tool is not 0.
        m_Doc->m_TrimmingTool = previous;
        replace = false;
    }
    // Read again at this point because a declined question may just have restored the earlier
    // tool.
    const int tool = m_Doc->m_TrimmingTool;
    if (IsTrimMode(m_Mode))
    {
        // The trimming view follows the new tool without settling anything.
        if (tool == 0)
            SetMode(PanoramaModeThumbnails, ChoiceKeep);
        else if (TrimModeFor(tool) >= 0)
            m_Mode = static_cast<PanoramaMode>(TrimModeFor(tool));
    }
    // Every imported image is trimmed as a whole, without a tool of its own.
    if (replace)
        ReplaceResultsByUntrimmedCopies();
    else if (tool != 0)
        RetrimAll();
    m_Doc->Modify(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

void ocFrame::SwitchTrimmingTool(bool corners)
{
    if (!m_Doc)
        return;
    // Within the trimming view the mode is simply exchanged and a pending trim stays open. From
    // any other mode the thumbnails are shown first, and a refusal there leaves the tool
    // unchanged.
    if (IsTrimMode(m_Mode))
        m_Mode = corners ? PanoramaModeTrimCorners : PanoramaModeTrimFixed;
    else if (!SetMode(PanoramaModeThumbnails, ChoiceKeep))
        return;
    const int tool = m_Doc->m_TrimmingTool;
    // Tools 3 and 4 both count as corner trimming, so a project using 4 is not moved to 3. The
    // mode has been set by now even when the tool already fits.
    if (corners ? (tool == 3 || tool == 4) : tool == 2)
        return;
    m_Doc->m_TrimmingTool = corners ? 3 : 2;
    if (corners)
    {
        // The size of the earlier rectangle must not carry over to the corners. The first image is
        // retrimmed from 0 by 0, and its resulting size then serves the next one.
        m_Doc->m_TrimmedWidth = 0;
        m_Doc->m_TrimmedHeight = 0;
    }
    // Shows the wait cursor until the function returns, through the retrimming and the update of
    // the views.
    wxBusyCursor busy;
    RetrimAll();
    m_Doc->Modify(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

void ocFrame::OnTrimRectangle(wxCommandEvent&)
{
    SwitchTrimmingTool(false);
}

void ocFrame::OnTrimCorners(wxCommandEvent&)
{
    SwitchTrimmingTool(true);
}

// ---------------------------------------------------------------------------------------------------
// Camera, alignment, blending and fine tuning

// Asks whether to bring the affected panoramas in line with the settings just accepted, and does.
void ocFrame::UpdatePanoramas(const StageUpdate& update, bool showInOverlap)
{
    // Remembered at the start because the loop below may switch to the thumbnails. The same image
    // is put back at the end when show is still true.
    ocImage* current = GetCurrentImage();
    bool show = true;
    if (m_Mode == PanoramaModePanorama)
    {
        ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(current);
        bool yes = false;
        // The question is asked only if the current image is a panorama the settings apply to, and
        // the answer is kept for the decision to show it again.
        if (panorama && update.affects(panorama) && (yes = Ask(update.current)))
        {
            if (update.invalidates)
                panorama->InvalidateDependents(true);
            update.apply(panorama);
        }
        // After a No, or when nothing was asked, the image is shown again only if the command
        // wants that in any case, as blending does.
        show = yes || update.showsAnyway;
    }
    else if (m_Mode != PanoramaModeOverlap || showInOverlap)
    {
        // The panoramas are collected before anything is changed, since their number decides
        // between the question about one and the question about several.
        std::vector<ocPanoramaImage*> affected;
        for (ocImage* image : m_Doc->m_ResultImages)
            if (ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(image))
                if (update.affects(panorama))
                    affected.push_back(panorama);
        if (!affected.empty() && Ask(affected.size() == 1 ? update.one : update.several))
            for (ocPanoramaImage* panorama : affected)
            {
                if (update.invalidates)
                    panorama->InvalidateDependents(true);
                // A panorama shown while it is recomputed would be drawn half made.
                if (GetCurrentImage() && GetCurrentImage()->Lazy())
                    SetMode(PanoramaModeThumbnails, ChoiceKeep);
                update.apply(panorama);
            }
    }
    else
        show = false;
    if (show && current)
        SetCurrentImage(current, nullptr);
}

void ocFrame::ShowAutoStitchTip(bool camera)
{
    // The tip appears only if at least one panorama lies outside the reach of the dialog about to
    // open.
    bool tip = false;
    if (m_Mode == PanoramaModePanorama)
    {
        // Relies on the order of the stitching methods, automatic before semi-automatic before the
        // rest. The camera dialog reaches only the first, the alignment dialog the first two.
        if (ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(GetCurrentImage()))
            tip = panorama->m_StitchingMethod > (camera ? StitchAutomatic : StitchSemiAutomatic);
    }
    else
    {
        // Despite its name this counts the panoramas the dialog does apply to; the tip is due when
        // the total is larger. With 3 automatic and 1 semi-automatic panorama, the camera tip
        // appears since 4 > 3, but the alignment tip does not since 4 > 4 is false.
        int unaffected = m_Doc->Panoramas(StitchAutomatic);
        if (!camera)
            unaffected += m_Doc->Panoramas(StitchSemiAutomatic);
        tip = m_Doc->Panoramas(StitchAny) > unaffected;
    }
    if (!tip)
        return;
    if (camera)
    {
        ocTip box(Cor_Message(_("Your project contains one or more semi-automatically or manually stitched "
                                "panoramas.\n\nThe Camera properties dialog box applies only to panoramas made with "
                                "fully automatic stitching.\n\nSemi-automatic and/or manually stitched panoramas are "
                                "unaffected by the Camera properties dialog box.  For these panoramas, use the "
                                "\"Restart the Wizard\" command from the Image menu.")),
                  "camera properties for auto stitch", this, 11971, wxOK, wxID_CANCEL);
        // The answer is not used: the tip only informs, and the properties dialog opens after it
        // either way.
        box.ShowModal();
    }
    else
    {
        ocTip box(Cor_Message(_("Your project contains one or more manually stitched panoramas.\n\nThe Alignment "
                                "properties dialog box applies only to panoramas made with fully automatic and/or "
                                "semi-automatic stitching.\n\nManually stitched panoramas are unaffected by the "
                                "Alignment properties dialog box.  For these panoramas, use the \"Restart the "
                                "Wizard\" command from the Image menu.")),
                  "alignment properties for auto stitch", this, 11905, wxOK, wxID_CANCEL);
        box.ShowModal();
    }
}

void ocFrame::PropertiesFromWizard(int values)
{
    // Called before a dialog opens, so that it starts from what the user has entered in the
    // wizard. This reaches the document even if the dialog is then cancelled.
    if (WizardSharesProperties())
        WizardValuesToDocument(values);
}

void ocFrame::PropertiesToWizard(int values)
{
    if (!WizardSharesProperties())
        return;
    // The opposite direction, for use after a dialog is accepted. The values are copied first, so
    // that WizardUpdate works with the new ones.
    DocumentToWizardValues(values);
    WizardUpdate();
}

void ocFrame::OnViewFinetuning(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    PropertiesFromWizard(WizardFineTuningValues);
    if (ocFineTuningProperties(m_Doc, this, wxString(), wxDefaultPosition).ShowModal() != wxID_OK)
        return;
    // While the wizard runs, no question is asked and no panorama is touched; only the settings
    // change. Otherwise every panorama qualifies, in the overlap view too, and fine tuning
    // invalidates no dependents beforehand.
    if (!m_Wizard)
        UpdatePanoramas({[](ocPanoramaImage*) { return true; }, false,
                         [](ocPanoramaImage* panorama) { panorama->FineTune(); }, false, kFineTuneCurrent, kFineTuneOne,
                         kFineTuneSeveral},
                        true);
    m_Doc->Modify(true);
    PropertiesToWizard(WizardFineTuningValues);
}

void ocFrame::OnViewCameraproperties(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    ShowAutoStitchTip(true);
    PropertiesFromWizard(WizardCameraValues);
    // Taken after the wizard's values have reached the document, so that only changes made in the
    // dialog itself count as a new camera.
    const auto before = CameraSettings(m_Doc);
    ocCameraProperties dialog(m_Doc, GetCurrentImage(), this, wxString(), wxDefaultPosition);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The same camera again leaves nothing to stitch anew.
    if (!m_Wizard && CameraSettings(m_Doc) != before)
    {
        // These choices are kept in the dialog and not compared with the project's settings. They
        // are copied into locals, which the lambda captures by value and passes to each Restitch.
        const Confidence confidence = static_cast<Confidence>(dialog.m_Confidence);
        const Choice barrel = ChoiceOf(dialog.m_AutoBarrel);
        const Choice falloff = ChoiceOf(dialog.m_AutoFalloff);
        // Only automatically stitched panoramas follow the camera settings, in line with the tip
        // shown earlier. In the overlap view none is restitched.
        UpdatePanoramas({[](ocPanoramaImage* panorama) { return panorama->m_StitchingMethod == StitchAutomatic; },
                         true,
                         [=](ocPanoramaImage* panorama) { panorama->Restitch(confidence, barrel, falloff); }, false,
                         kCameraCurrent, kCameraOne, kCameraSeveral},
                        false);
    }
    m_Doc->Modify(true);
    PropertiesToWizard(WizardCameraValues);
}

void ocFrame::OnViewBlending(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    PropertiesFromWizard(WizardBlendingValues);
    ocBlendingProperties dialog(m_Doc, this, wxString(), wxDefaultPosition);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!m_Wizard)
    {
        // Unlike the camera and alignment commands, this one makes no comparison with the earlier
        // settings: accepting the dialog leads to the question even if nothing was altered.
        const Choice exposure = ChoiceOf(dialog.m_AutoExposure);
        const Choice correction = ChoiceOf(dialog.m_AutoCorrection);
        // Blending concerns every panorama however it was stitched. The current one is shown again
        // even after a No, and the overlap view is included.
        UpdatePanoramas({[](ocPanoramaImage*) { return true; }, true,
                         [=](ocPanoramaImage* panorama) { panorama->Render(exposure, correction); }, true, kBlendCurrent,
                         kBlendOne, kBlendSeveral},
                        true);
    }
    m_Doc->Modify(true);
    PropertiesToWizard(WizardBlendingValues);
}

void ocFrame::OnViewAlignment(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    ShowAutoStitchTip(false);
    // Saved before the dialog edits the document, so that accepting it unchanged can be told from
    // a real change and asks nothing.
    const auto before = AlignmentSettings(m_Doc);
    if (ocAlignmentProperties(m_Doc, this, wxString(), wxDefaultPosition).ShowModal() != wxID_OK)
        return;
    // The same alignment settings again leave nothing to stitch anew.
    if (!m_Wizard && AlignmentSettings(m_Doc) != before)
        UpdatePanoramas({[](ocPanoramaImage* panorama) { return panorama->m_StitchingMethod <= StitchSemiAutomatic; },
                         true,
                         [](ocPanoramaImage* panorama) { panorama->Restitch(ConfidenceCertain, ChoiceKeep, ChoiceKeep); },
                         false, kAlignmentCurrent, kAlignmentOne, kAlignmentSeveral},
                        false);
    // The alignment settings have no page of their own; the pages only catch up.
    PropertiesToWizard(0);
}
