// Approving the current mode's result, opening the overlap region of an image pair, showing an
// image in the mode that fits it, and files dropped onto the frame.
#include "frame/ocFrame.h"

#include "startup/ocApplication.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocExtensionInfo.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Compares class-info pointers, so only the exact class matches and an image of a derived class
// does not. Extensions that set no class are skipped, and the first match wins. The image must not
// be null; ActivateImage calls this only after its branches for a missing result.
ocExtensionInfo* ExtensionMaking(ocImage* image)
{
    for (ocExtensionInfo* info : app->m_extensions)
        if (info->m_imageClass && info->m_imageClass == image->GetClassInfo())
            return info;
    return nullptr;
}

// Only the last extension counts, in any letter case: "Trip.OCP" and "set.old.zip" are projects. A
// file without an extension falls to the images in DoDropFiles.
bool IsProjectFile(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    return extension == "ocp" || extension == "cor" || extension == "zip";
}

int Rounded(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// What the user sets for a stage in its panel, in a form to compare; empty for other stages. The
// size of a crop is left out: approving a crop finds it again from the crop's decorations.
std::vector<double> PanelSettings(ocImage* result)
{
    if (ocUnsharpImage* unsharp = dynamic_cast<ocUnsharpImage*>(result))
        return {double(unsharp->m_Amount), unsharp->m_Radius, double(unsharp->m_Threshold)};
    if (ocFilterImage* filter = dynamic_cast<ocFilterImage*>(result))
    {
        // Seven single values followed by 25 kernel values make 32 entries, against 3 for unsharp
        // and 11 for crop, so lists from different kinds of stage never compare equal.
        std::vector<double> settings = {double(filter->GetCircularlySymmetric()),
                                        double(filter->GetHorizontallySymmetric()),
                                        double(filter->GetVerticallySymmetric()),
                                        double(filter->GetSeparable()),
                                        double(filter->GetNormalize()),
                                        double(filter->GetStyle()),
                                        filter->GetFilterGeneration()};
        // The kernel is read through one pointer, which needs its 25 doubles to lie next to each
        // other in memory.
        const double* kernel = &filter->GetKernel()[0][0];
        settings.insert(settings.end(), kernel, kernel + 25);
        return settings;
    }
    if (ocCropImage* crop = dynamic_cast<ocCropImage*>(result))
        return {double(crop->m_AutoSize),       double(crop->m_KeepAspect),       double(crop->m_CropStyle),
                double(crop->m_FixedSize.width), double(crop->m_FixedSize.height), double(crop->m_MarginLeft),
                double(crop->m_MarginRight),     double(crop->m_MarginTop),        double(crop->m_MarginBottom),
                double(crop->m_DefaultCrop),     double(crop->m_DefaultCropStyle)};
    // A null result ends here too, because every dynamic_cast of it gives null. ActivateImage
    // relies on this when it opens an image without a result.
    return {};
}
}  // namespace

// Returns -1 for a tool without a trimming mode; ActivateImage then stays in the mode it is in.
// Tools 3 and 4 share the corners mode.
int ocFrame::TrimModeFor(int trimmingTool)
{
    switch (trimmingTool)
    {
    case 0:
        return PanoramaModeSingleImage;
    case 1:
        return PanoramaModeTrimRectangle;
    case 2:
        return PanoramaModeTrimFixed;
    case 3:
    case 4:
        return PanoramaModeTrimCorners;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------------
// Approval

// A result opened again and approved with the settings and decorations it was made with is
// already what approving would make: making it again would only give its pixels a new file.
bool ocFrame::KeepUnchangedResult(ocPanoramaWindow* window, ocImage* result)
{
    const bool panelMode = m_Mode == PanoramaModeCrop || m_Mode == PanoramaModeEnhance || m_Mode == PanoramaModeSharpen;
    // The result must be the one ActivateImage recorded and still be among the document's results.
    // The test for empty settings matters because two empty lists compare equal, which would make
    // a result without comparable settings look unchanged.
    if (!panelMode || !window || !result || result != m_ReopenedResult || !m_Doc->m_ResultImages.Find(result) ||
        window->GetDecorationsDidChange() || m_ReopenedSettings.empty() || PanelSettings(result) != m_ReopenedSettings)
        return false;
    CloseStepPanel();
    m_ResultImage = nullptr;
    FinishReopened(window, result);
    return true;
}

// Makes the result, then shows it as an ordinary image. If making it fails, the mode and the shown
// image stay as they are, and the false return lets the caller skip what depends on success. The
// result must not be null.
bool ocFrame::CommitAndShow(ocImage* result)
{
    if (!CreateResultImage())
        return false;
    m_ResultImage = nullptr;
    const bool hotspots = !result->GetHotspots()->IsEmpty() && WizardAtEnd();
    SetMode(hotspots ? PanoramaModeHotspots : PanoramaModeSingleImage, ChoiceKeep);
    SetCurrentImage(result, nullptr);
    return true;
}

// Leaves the overlap view for the panorama that Advise stored. Without a window, a panorama or a
// first image it changes nothing.
void ocFrame::ReturnToPanorama()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocPanoramaImage* panorama = m_AdvicePanorama;
    if (!window || !panorama || !m_AdviceImageA)
        return;
    // The place of the edited pair stays in view.
    const double scale = window->GetScale();
    // Position and scroll are read before the mode switch, while the overlap view is still up. The
    // image's place in the panorama is scaled to window pixels and the scroll added: position 1000
    // at scale 0.5 with scroll 40 gives 540.
    const ocPoint at = panorama->GetPosition(m_AdviceImageA);
    const ocPoint scroll = window->GetScroll();
    int x = Rounded(at.x * scale) + scroll.x;
    int y = Rounded(at.y * scale) + scroll.y;
    DeactivateAdvice();
    m_ResultImage = nullptr;
    if (!SetMode(PanoramaModePanorama, ChoiceKeep))
        return;
    SetCurrentImage(panorama, nullptr);
    // The window is asked for again because the mode has changed since the first pointer was
    // taken.
    window = GetPanoramaWindow();
    const wxSize client = window->GetClientSize();
    // Keeps the view from running past the right edge. A panorama 2000 wide at scale 0.5 covers
    // 1000 pixels; with a client width of 800, x = 540 would reach 1340, so x becomes 200. If the
    // client is wider than the panorama the value turns negative, and the final ScrollTo raises it
    // to 0.
    if (x + client.GetWidth() > panorama->m_Width * scale)
        x = Rounded(panorama->m_Width * scale - client.GetWidth());
    if (y + client.GetHeight() > panorama->m_Height * scale)
        y = Rounded(panorama->m_Height * scale - client.GetHeight());
    window->ScrollTo(ocPoint(std::max(x, 0), std::max(y, 0)));
}

// Carries out the approval according to the current mode; modes without a case do nothing. The
// current image and the result are fetched first, since the cases below switch modes and then show
// them again.
void ocFrame::DoApprove()
{
    wxBusyCursor busy;
    ocImage* current = GetCurrentImage();
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* result = window ? window->GetResultImage() : nullptr;
    // Has to come before the switch, whose crop case resets the cropped size and makes the result
    // anew.
    if (KeepUnchangedResult(window, result))
        return;
    switch (m_Mode)
    {
    case PanoramaModeSingleImage:
        if (!result)
        {
            SetMode(PanoramaModeThumbnails, ChoiceKeep);
            break;
        }
        m_Doc->AttributesForImageType(result->GetClassInfo())->LoadAttributesFrom(result);
        CommitAndShow(result);
        break;
    case PanoramaModeTrimRectangle:
    case PanoramaModeTrimCorners:
    case PanoramaModeTrimFixed:
        if (!CreateResultImage())
            break;
        if (m_Doc->m_ResultImages.Find(result))
            if (ocThumbWindow* upper = UpperStrip())
                upper->SelectImage(result);
        m_ResultImage = nullptr;
        // The mode is not changed, so the source image is shown again without a result, still in
        // the trimming mode.
        SetCurrentImage(current, nullptr);
        break;
    case PanoramaModePanorama:
        // Approving a panorama starts cropping it.
        if (SetMode(PanoramaModeCrop, ChoiceKeep))
            SetCurrentImage(current, nullptr);
        break;
    case PanoramaModeOverlap:
        ReturnToPanorama();
        break;
    case PanoramaModeCrop:
        if (ocCropImage* crop = dynamic_cast<ocCropImage*>(result))
        {
            // Clearing the size must precede CommitAndShow, so that the size is found again from
            // the decorations instead of the old one being kept.
            crop->SetCroppedSize(ocSize(0, 0));
            CommitAndShow(crop);
        }
        break;
    case PanoramaModeEnhance:
    case PanoramaModeSharpen:
        // The settings of the kept result become the project's for the next one.
        if (result && CommitAndShow(result))
            ReadSettingsFrom(result, nullptr);
        break;
    default:
        break;
    }
}

void ocFrame::OnApprove(wxCommandEvent&)
{
    // With a step panel open, approval takes a detour through the panel's OK button, so its input
    // is validated and applied first.
    if (!m_StepPanel)
    {
        DoApprove();
        return;
    }
    // The panel's own OK validates, applies and posts the approval.
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(m_StepPanel);
    m_StepPanel->GetEventHandler()->ProcessEvent(click);
}

// Goes straight to DoApprove. Passing through OnApprove would press the panel's OK again while the
// panel is open.
void ocFrame::OnOC_Approve(ocEvent&)
{
    DoApprove();
}

// ---------------------------------------------------------------------------------------------------
// Advice and activation

bool ocFrame::Advise(ocPanoramaImage* panorama, ocAlignableImage* first, ocAlignableImage* second, AlignTask task,
                     Choice blend, bool zoomHeight)
{
    // The stored pair is replaced only once both calls succeed, so a refusal leaves the earlier
    // advice in place.
    if (!HideColorTool() || !DeactivateResultImage(-1))
        return false;
    m_AdviceImageA = first;
    m_AdviceImageB = second;
    m_AdvicePanorama = panorama;
    if (task <= AlignTaskNone)
        m_AdviceTask = task;
    // ChoiceKeep leaves the split setting as it was. Likewise, a false zoomHeight does not clear
    // an earlier true.
    if (blend != ChoiceKeep)
        m_AdviceSplit = blend == ChoiceYes;
    if (zoomHeight)
        m_AdviceZoomHeight = true;
    // The switch takes two steps: the pending mode is set now, and the overlap mode follows when
    // the posted event is handled.
    SetMode(PanoramaModeOverlapPending, ChoiceKeep);
    app->PostEventToFrame(ocEvent(ocEVT_OC_SETMODE, PanoramaModeOverlap));
    return true;
}

bool ocFrame::ActivateImage(ocImage* image, ocImage* result)
{
    if (!image || WizardPastImport() || !m_Doc || !DeactivateResultImage(-1))
        return false;

    // Single image is also the fallback for a result that no branch below recognises.
    int mode = PanoramaModeSingleImage;
    bool switchMode = true;
    // This test comes before the one for crops, so a crop image of type "trimmed" on an imported
    // image opens in a trimming mode, not in crop mode.
    if (m_Doc->m_ImportedImages.Find(image) && (!result || result->m_Type == "trimmed") &&
        image->GetHotspots()->IsEmpty())
    {
        mode = TrimModeFor(m_Doc->m_TrimmingTool);
        if (mode < 0)
            mode = m_Mode;
    }
    else if (dynamic_cast<ocCropImage*>(result))
        mode = PanoramaModeCrop;
    else if (!result && dynamic_cast<ocPanoramaImage*>(image) && WizardAtEnd())
        mode = PanoramaModePanorama;
    else if (!result)
        mode = !image->GetHotspots()->IsEmpty() && WizardAtEnd() ? PanoramaModeHotspots : PanoramaModeSingleImage;
    else if (dynamic_cast<ocFilterImage*>(result))
        mode = PanoramaModeEnhance;
    else if (dynamic_cast<ocUnsharpImage*>(result))
        mode = PanoramaModeSharpen;
    else if (dynamic_cast<ocConvertedImage*>(result) || dynamic_cast<ocResampledImage*>(result))
    {
        // The stage's dialog opens again once the image shows.
        if (!HideColorTool() || !SetMode(PanoramaModeSingleImage, ChoiceKeep))
            return false;
        // The event is posted, not handled at once, so SetCurrentImage below has run by the time
        // the dialog opens.
        const bool converted = dynamic_cast<ocConvertedImage*>(result) != nullptr;
        app->PostEventToFrame(ocEvent(converted ? ocEVT_OC_CONVERTPANORAMA : ocEVT_OC_RESIZE));
        switchMode = false;
    }
    else if (ocExtensionInfo* info = ExtensionMaking(result))
    {
        if (!HideColorTool())
            return false;
        if (info->m_kind == 0 || info->m_kind == 1)
        {
            if (!SetMode(PanoramaModeSingleImage, ChoiceKeep))
                return false;
            app->PostEventToFrame(ocEvent(ocEVT_OC_EXTENSION));
        }
        // The mode is already settled here: extensions of kind 0 or 1 have switched to single
        // image, and other kinds keep the current mode.
        switchMode = false;
    }
    if (switchMode && !SetMode(static_cast<PanoramaMode>(mode), ChoiceKeep))
        return false;
    // Records the baseline that KeepUnchangedResult compares against on approval. Without a result
    // it becomes null and empty, which rules out that shortcut.
    m_ReopenedResult = result;
    m_ReopenedSettings = PanelSettings(result);
    SetCurrentImage(image, result);

    ocCropImage* crop = dynamic_cast<ocCropImage*>(result);
    ocPanoramaWindow* window = GetPanoramaWindow();
    const bool cropMode = m_Mode == PanoramaModeTrimRectangle || m_Mode == PanoramaModeTrimCorners ||
                          m_Mode == PanoramaModeTrimFixed || m_Mode == PanoramaModeCrop;
    if (crop && window && cropMode)
    {
        const ocPoint at = crop->GetCropPosition();
        const double scale = window->GetScale();
        const int x = Rounded(std::max(at.x, 0) * scale);
        const int y = Rounded(std::max(at.y, 0) * scale);
        const ocPoint scroll = window->GetScroll();
        const wxSize client = window->GetClientSize();
        // Tests only the crop's top left corner, in window pixels. A corner at 1200 with scale 0.5
        // lies at 600, outside a client 500 wide at scroll 0, so the view scrolls to 550, leaving
        // 50 pixels of margin.
        const bool visible = x >= scroll.x && x < scroll.x + client.GetWidth() && y >= scroll.y &&
                             y < scroll.y + client.GetHeight();
        if (!visible)
            window->ScrollTo(ocPoint(std::max(x - 50, 0), std::max(y - 50, 0)));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Dropped files

bool ocFrame::DoDropFiles(int, int, const wxArrayString& paths)
{
    // Sorting comes first, so that a mixed drop or several projects are refused before anything is
    // opened or imported.
    wxArrayString projects;
    wxArrayString images;
    for (const wxString& path : paths)
        (IsProjectFile(path) ? projects : images).Add(path);
    if (!projects.empty() && !images.empty())
    {
        app->MessageBox(Cor_Message(_("Please do not mix image files and project files when dragging and dropping "
                                      "into %1."),
                                    app->GetAppDisplayName()),
                        wxOK | wxICON_EXCLAMATION, 0);
        return false;
    }
    if (projects.size() > 1)
    {
        app->MessageBox(Cor_Message(_("Please do not drag and drop more than one project file at a time into %1."),
                                    app->GetAppDisplayName()),
                        wxOK | wxICON_EXCLAMATION, 0);
        return false;
    }
    if (images.empty())
    {
        ocApplication* application = ocApplication::Get();
        // An empty drop counts as success; a single project succeeds only if opening it returns
        // wxID_OK.
        return projects.empty() || (application && application->DoOpenFiles(projects) == wxID_OK);
    }
    if (!m_Doc)
    {
        // Silent creation would look for a template by the (empty) path and make nothing.
        GetDocumentManager()->CreateDocument(wxEmptyString, wxDOC_NEW);
        StartWizardIfWanted();
    }
    // Checked after a document may have been created and the wizard started, as that can change
    // the answer.
    if (WizardBlocksImages())
        return false;
    DoImportFiles(images, -1);
    return true;
}

void ocFrame::OnOC_DropFiles(ocEvent& event)
{
    DoDropFiles(0, 0, event.m_strings);
}
