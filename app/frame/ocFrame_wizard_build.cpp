// The wizard's road to the panorama: the pages' choices become the document's project
// properties and its working panorama, and the build runs only the stages whose settings changed
// since the last build (stitch, fine tune, blend, crop, resize, sharpen).
#include "frame/ocFrame.h"

#include "wizard/ocWizCamera.h"
#include "wizard/ocWizFinish.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizSave.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/utils.h>

#include <cmath>

namespace
{
// A progress step's shown name: the translation without its context prefix ("wizard~Blend").
wxString StepName(const char* key)
{
    const wxString translated = wxGetTranslation(key);
    const int tilde = translated.Find('~');
    return tilde == wxNOT_FOUND ? translated : translated.Mid(tilde + 1);
}

// The document's lens values that a build starts again from the pages and that its stitch
// refines; a stitch that does not finish gives them back.
struct DocumentLens
{
    explicit DocumentLens(const ocPanoramaDoc& d)
        : focalLength(d.m_FocalLength), barrel(d.m_BarrelAmount), falloffAmount(d.m_FalloffAmount),
          falloffSize(d.m_FalloffSize)
    {
    }
    void RestoreTo(ocPanoramaDoc& d) const
    {
        d.m_FocalLength = focalLength;
        d.m_BarrelAmount = barrel;
        d.m_FalloffAmount = falloffAmount;
        d.m_FalloffSize = falloffSize;
    }
    double focalLength, barrel, falloffAmount, falloffSize;
};
}  // namespace

// ---- the working panorama ----

void ocFrame::WizardCopyChoicesToDocument()
{
    WizardValuesToDocument(WizardCameraValues | WizardBlendingValues | WizardFineTuningValues);
    // A focal length left to detection starts from the last stitch, or from a normal lens.
    ocPanoramaDoc* d = m_Doc;
    if (m_WizCamera && m_WizCamera->m_Confidence == ConfidenceDetect)
        d->m_FocalLength = d->m_BuiltPanorama ? d->m_BuiltPanorama->m_FocalLength : d->m_FilmLongSide * 200 / 36;
    // Lens corrections found for other settings start again. Only a build may drop them: a
    // camera properties dialog opened beside the wizard shows and keeps the project's.
    d->m_BarrelAmount = 0;
    d->m_FalloffAmount = 0;
    d->m_FalloffSize = 0;
}

bool ocFrame::WizardCreatePanoramaImage(const ListOfImages* images)
{
    if (!m_Doc)
        return false;
    m_Doc->SaveInTempFile();
    WizardCopyChoicesToDocument();

    // The source images follow the order the user sees: the results' strip, then the imported one.
    for (ocThumbWindow* strip : {UpperStrip(), LowerStrip()})
        if (strip)
            strip->SortImages(&m_Doc->m_HighlightedImages);

    const StitchingMethod method =
        static_cast<StitchingMethod>(m_WizMethod ? m_WizMethod->m_Method : StitchAutomatic);
    const bool connectEnds = m_WizKind && m_WizKind->m_Panorama360;
    if (m_Doc->m_WizardPanorama)
    {
        m_Doc->m_WizardPanorama->m_StitchingMethod = method;
        m_Doc->m_WizardPanorama =
            m_Doc->UpdatePanoramaImage(m_Doc->m_WizardPanorama, &m_Doc->m_HighlightedImages, connectEnds, true);
    }
    else
    {
        m_Doc->m_WizardPanorama =
            m_Doc->CreatePanoramaImage(method, images ? images : &m_Doc->m_HighlightedImages, connectEnds);
        if (!m_Doc->m_WizardPanorama)
            return false;
        // A new working panorama starts over: the earlier build's results stay as they are.
        m_Doc->m_BuiltPanorama = nullptr;
        m_Doc->m_WizardStep = 0;
        m_WizardBuilt = false;
        m_WizardSharpened = m_WizardResized = m_WizardCropped = nullptr;
        SetMode(PanoramaModeThumbnails, ChoiceKeep);
        WizardHighlightSourceImages();
    }
    if (m_Doc->m_WizardPanorama)
        m_Doc->m_WizardPanorama->m_WizSettings = m_Doc->m_WizSettings;
    return m_Doc->m_WizardPanorama != nullptr;
}

void ocFrame::WizardTakePartialStitch()
{
    // Photographs that do not close a circle were stitched as the partial panorama the user
    // agreed to: this run of the wizard goes on with a partial panorama, so that a rebuild keeps
    // it and asks no more. The stored default stays.
    if (!m_WizKind || !m_WizKind->m_Panorama360)
        return;
    m_WizKind->m_Panorama360 = false;
    m_WizKind->TransferDataToWindow();
    m_Doc->m_WizSettings.m_360DegreePanorama = false;
}

// ---- the build ----

bool ocFrame::WizardBuildProject()
{
    // A build started from inside a build (a progress or message box runs the event loop) would
    // work on the images the outer build is changing.
    static bool building = false;
    if (building)
        return false;
    struct Guard
    {
        bool& flag;
        bool autoBlend;
        ~Guard()
        {
            flag = false;
            app->m_autoBlendOverlap = autoBlend;
        }
    } guard{building, app->m_autoBlendOverlap};
    building = true;
    app->m_autoBlendOverlap = true;

    if (!m_Doc)
        return false;
    const DocumentLens lens(*m_Doc);
    const int method = m_WizMethod ? m_WizMethod->m_Method : StitchAutomatic;
    if (method == StitchAutomatic || !m_Doc->m_WizardPanorama)
        WizardCreatePanoramaImage(nullptr);
    if (!m_Doc->m_WizardPanorama)
        return false;

    wxBusyCursor busy;
    pTiming->Start(0);
    const WizardStageSet stages = WizardStages();
    // A built panorama deleted since the last build leaves nothing to build again on.
    const bool firstBuild = !m_WizardBuilt || !m_Doc->m_BuiltPanorama;
    const bool layered = m_WizKind && m_WizKind->m_PanoramaType == wxS("PSD");
    const bool autoFineTune = m_WizQuality && m_WizQuality->m_AutoFineTune;

    wxString steps;
    auto step = [&steps](const char* key) { steps += StepName(key) + "\n"; };
    if (stages.stitch)
    {
        if (m_Doc->m_FilmPlane == FilmPlaneFlat && method != StitchManualDocument)
        {
            if (method == StitchAutomatic)
                step("Detect camera rotation");
            if (m_WizCamera && m_WizCamera->m_Confidence != ConfidenceCertain)
                step("Refine focal length");
            if (m_WizCamera && m_WizCamera->m_AutoBarrel)
                step("Refine barrel correction");
            if (m_WizCamera && m_WizCamera->m_AutoFalloff)
                step("Refine falloff correction");
        }
        step(autoFineTune ? "Warp, align, fine tune" : "Warp, align");
        step("wizard~Blend");
    }
    else
    {
        if (stages.fineTune && autoFineTune)
            step("Fine tune");
        if (stages.blend)
            step("wizard~Blend");
    }
    if (stages.crop)
        step("Crop");
    if (stages.resize && m_WizFinish && m_WizFinish->m_SpecifyDimension != 0 && m_WizFinish->m_Units == 0)
        step("Resize");
    if (stages.sharpen && !layered)
        step("wizard~Sharpen");
    app->ShowProgress(0, _("Creating the panorama").wc_str(), firstBuild ? ProgressCancel : ProgressCannotCancel,
                      _("creating the panorama"), steps);

    auto fail = [this](bool toThumbnails) {
        app->HideProgress();
        pTiming->Stop(0);
        if (toThumbnails)
            SetMode(PanoramaModeThumbnails, ChoiceKeep);
        return false;
    };

    ocPanoramaImage* working = m_Doc->m_WizardPanorama;
    ocPanoramaImage* panorama = firstBuild ? working : m_Doc->m_BuiltPanorama;
    // A rebuild stitches a copy of the working panorama: until the new stitch is made, the built
    // panorama keeps its pixels and its results, and the working one stays as the pages left it.
    ocPanoramaImage* stitched = working;
    if (stages.stitch && !firstBuild)
    {
        stitched = static_cast<ocPanoramaImage*>(working->Clone());
        m_Doc->AddImageToList(stitched, &m_Doc->m_AllImages);
    }
    if (stages.stitch)
    {
        stitched->InvalidateDependents(true);
        if (!m_Doc->Stitch(stitched))
        {
            if (stitched != working)
                m_Doc->DeleteImage(stitched);
            lens.RestoreTo(*m_Doc);
            return fail(false);
        }
        ocWizSettings& settings = stitched->m_WizSettings;
        settings.m_AutoImproveQuality = m_Doc->m_WizSettings.m_AutoImproveQuality;
        settings.m_Sharpen = m_Doc->m_WizSettings.m_Sharpen;
        settings.m_SharpenAmount = m_Doc->m_WizSettings.m_SharpenAmount;
        if (m_Doc->m_WizSettings.m_KindSet)
        {
            settings.m_PanoramaType = m_Doc->m_WizSettings.m_PanoramaType;
            settings.m_Projection = m_Doc->m_WizSettings.m_Projection;
        }
        if (m_WizSave)
            m_WizSave->m_PresetFileType = true;
        if (method == StitchAutomatic && !stitched->GetConnectEnds())
            WizardTakePartialStitch();
    }
    if (!firstBuild)
    {
        // The new stitch goes into the built panorama, and its results follow it; fine tuning and
        // blending start from the working panorama's wrappers.
        if (stages.stitch)
        {
            panorama->InitFrom(stitched, false);
            m_Doc->DeleteImage(stitched);
            panorama->InvalidateDependents(true);
        }
        else if (stages.fineTune || stages.blend)
            panorama->InitFrom(working, false);
        else
            panorama->m_WizSettings = working->m_WizSettings;
        m_Doc->m_WizardPanorama = nullptr;
        m_Doc->DeleteImage(working);
    }
    if (stages.fineTune)
    {
        app->StartProgressStep(StepName("Fine tune"));
        if (m_Doc->m_AutoFineTune)
            panorama->FineTune();
        else
            panorama->DiscardFineTuning();
        app->CompleteProgressStep(StepName("Fine tune"));
    }
    if (stages.blend)
    {
        app->StartProgressStep(StepName("wizard~Blend"));
        panorama->InvalidateDependents(true);
        panorama->Render(m_Doc->m_AutoExposure ? ChoiceYes : ChoiceNo, m_Doc->m_AutoCorrection ? ChoiceYes : ChoiceNo);
        app->CompleteProgressStep(StepName("wizard~Blend"));
    }
    m_Doc->m_ImagesChanged = false;
    if (firstBuild)
    {
        m_Doc->m_BuiltPanorama = panorama;
        m_Doc->m_WizardPanorama = nullptr;
        m_WizardBuilt = true;
    }
    if (stages.stitch && method <= StitchManual && m_WizCamera && m_WizCamera->m_FilmPlane == FilmPlaneFlat &&
        m_WizCamera->m_Confidence != ConfidenceCertain)
    {
        // The next wizard run starts from the focal length the stitch found.
        m_WizCamera->m_FocalLength = m_Doc->m_FocalLength;
        m_Doc->m_WizSettings.m_FocalLength = m_Doc->m_FocalLength;
        app->WriteProfileFloat("Wizard", "focal length", m_Doc->m_FocalLength);
    }
    m_Doc->Modify(true);
    m_Doc->SetCurrentImage(panorama);
    m_Doc->SaveInTempFile();

    ocImage* current = WizardCrop(panorama, stages.crop);
    if (!current)
        return fail(true);
    current = WizardSize(current, stages.resize);
    if (!current)
        return fail(false);
    m_Doc->SaveInTempFile();
    ocImage* final = WizardSharpen(current, stages.sharpen && !layered, layered);
    if (!final)
        return fail(false);

    final->LoadRaw(0);
    if (app->Progress() != 0)
        return fail(false);
    m_Doc->Modify(true);
    app->CompleteProgressStep(StepName("wizard~Sharpen"));
    if (current != final)
        current->SwapOut(true);
    if (m_WizSave)
        m_WizSave->m_FinalImage = final;
    m_Doc->SetCurrentImage(final);
    m_Doc->SaveInTempFile();
    m_Doc->Modify(true);
    app->HideProgress();
    m_Doc->SetCurrentImage(nullptr);
    ActivateImage(final, nullptr);
    ZoomHeight(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
    pTiming->Stop(0);
    return true;
}

ocFrame::WizardStageSet ocFrame::WizardStages() const
{
    WizardStageSet s;
    const ocWizSettings& now = m_Doc->m_WizardPanorama->m_WizSettings;
    const ocWizSettings* built = m_Doc->m_BuiltPanorama ? &m_Doc->m_BuiltPanorama->m_WizSettings : nullptr;
    if (!m_WizardBuilt || !built || now.NeedStitch(*built) || m_Doc->m_ImagesChanged)
        s.stitch = s.crop = s.resize = true;
    else if (now.NeedFineTune(*built))
        s.fineTune = s.crop = s.resize = true;
    else if (now.NeedBlend(*built))
        s.blend = s.crop = s.resize = true;
    else if (!m_WizardCropped || now.NeedCrop(*built))
        s.crop = s.resize = true;
    else
        s.resize = !m_WizardResized || now.NeedSize(*built);
    const bool sharpen = m_WizQuality && m_WizQuality->m_Sharpen;
    if (!sharpen)
        s.sharpen = false;
    else if (s.stitch || s.fineTune || s.blend || s.crop || s.resize || !m_WizardSharpened)
        s.sharpen = true;
    else
        s.sharpen = built && now.NeedSharpen(*built);
    return s;
}

// ---- crop, size and sharpen ----

bool ocFrame::WizardStageFailed(ocImage* image, ocImage* kept, const char* step)
{
    if (image->Create() && app->Progress() == 0)
    {
        image->LoadRaw(0);
        if (app->Progress() == 0 && !image->Lazy() && image->m_Width > 0 && image->m_Height > 0)
            return false;
        // Not cancelled, yet nothing made: the size asked for, or the memory it needs, is beyond reach.
        if (app->Progress() == 0)
            app->MessageBox(Cor_Message(_("The panorama was not made: the step \"%1\" gave an empty image.\n\nThe "
                                          "size asked for may need more memory than there is; a smaller width or "
                                          "height may help."),
                                        StepName(step)),
                            wxOK | wxICON_EXCLAMATION, 0);
    }
    if (image != kept)
        m_Doc->DeleteImage(image);
    return true;
}

ocImage* ocFrame::WizardCrop(ocPanoramaImage* panorama, bool redo)
{
    ocCropImage* crop = dynamic_cast<ocCropImage*>(m_WizardCropped);
    ocImage* kept = crop;
    if (!crop)
        crop = new ocCropImage(panorama);
    else if (redo)
        crop->Invalidate();
    app->StartProgressStep(StepName("Crop"));
    if (redo || crop != kept)
    {
        crop->m_Type = wxS("cropped");
        crop->SetDocument(m_Doc);
        crop->SetCroppedSize(ocSize(0, 0));
        crop->SetMargin(m_Doc->m_LeftMargin, m_Doc->m_RightMargin, m_Doc->m_TopMargin, m_Doc->m_BottomMargin);
        crop->SetStyle(nullptr, CropStyleRect, m_Doc->m_TrimmedWidth, m_Doc->m_TrimmedHeight);
        crop->SetColor(&m_Doc->m_ColorCorrection);
        m_Doc->AddImageToList(crop, &m_Doc->m_ResultImages);
        crop->SetDefaultCrop(true, m_Doc->m_CropStyle);
        if (WizardStageFailed(crop, kept, "Crop"))
            return nullptr;
    }
    m_Doc->Modify(true);
    app->CompleteProgressStep(StepName("Crop"));
    m_Doc->SetCurrentImage(crop);
    panorama->SwapOut(true);
    m_WizardCropped = crop;
    m_Doc->SaveInTempFile();

    ocWizSettings& settings = panorama->m_WizSettings;
    settings.m_FinishSet = true;
    if (m_WizFinish)
    {
        settings.m_PrepareImage = m_WizFinish->m_PrepareImage;
        settings.m_SpecifyDimension = m_WizFinish->m_SpecifyDimension;
        settings.m_Dimension = m_WizFinish->m_Dimension;
        settings.m_Units = m_WizFinish->m_Units;
    }
    return crop;
}

ocImage* ocFrame::WizardSize(ocImage* crop, bool redo)
{
    const int dimension = m_WizFinish ? m_WizFinish->m_SpecifyDimension : 0;
    const int units = m_WizFinish ? m_WizFinish->m_Units : 0;
    const double size = m_WizFinish ? m_WizFinish->m_Dimension : 0;
    if (dimension != 0 && units == 0)
    {
        app->StartProgressStep(StepName("Resize"));
        const int pixels = static_cast<int>(std::nearbyint(size));
        m_Doc->m_AspectStyle = dimension == 1 ? 1 : 2;
        m_Doc->m_NewWidth = dimension == 1 ? pixels : 0;
        m_Doc->m_NewHeight = dimension == 1 ? 0 : pixels;
        ocResampledImage* resized = dynamic_cast<ocResampledImage*>(m_WizardResized);
        ocImage* kept = resized;
        if (!resized)
            resized = new ocResampledImage(crop, m_Doc->m_NewWidth, m_Doc->m_NewHeight, true, m_Doc->m_AspectStyle,
                                           wxS("resized"), 0, 0);
        else if (redo)
        {
            resized->Invalidate();
            resized->SetWidthAndHeight(m_Doc->m_NewWidth, m_Doc->m_NewHeight);
            resized->SetAspectStyle(m_Doc->m_AspectStyle);
        }
        if (redo || resized != kept)
        {
            resized->m_Type = wxS("resized");
            resized->SetDocument(m_Doc);
            resized->SetColor(&m_Doc->m_ColorCorrection);
            m_Doc->AddImageToList(resized, &m_Doc->m_ResultImages);
            if (WizardStageFailed(resized, kept, "Resize"))
                return nullptr;
        }
        m_Doc->Modify(true);
        app->CompleteProgressStep(StepName("Resize"));
        m_Doc->SetCurrentImage(resized);
        crop->SwapOut(true);
        m_WizardResized = resized;
        if (resized != kept)
            m_Doc->SubstituteSourceImage(crop, resized);
        return resized;
    }
    if (dimension != 0)
    {
        // A printed size becomes the crop's print resolution; no pixels change.
        if (size > 0)
        {
            crop->m_ResolutionUnits = units;
            crop->m_XResolution = crop->m_YResolution = (dimension == 1 ? crop->m_Width : crop->m_Height) / size;
            m_Doc->Modify(true);
        }
    }
    if (ocImage* resized = m_WizardResized)
    {
        m_Doc->SubstituteSourceImage(resized, resized->m_Source);
        m_WizardResized = nullptr;
        m_Doc->DeleteImage(resized);
        m_Doc->Modify(true);
    }
    return crop;
}

ocImage* ocFrame::WizardSharpen(ocImage* current, bool redo, bool layered)
{
    const bool sharpen = !layered && m_WizQuality && m_WizQuality->m_Sharpen;
    ocImage* existing = m_WizardSharpened;
    if (!sharpen)
    {
        if (existing)
        {
            m_Doc->SubstituteSourceImage(existing, existing->m_Source);
            m_WizardSharpened = nullptr;
            m_Doc->DeleteImage(existing);
            m_Doc->Modify(true);
        }
        return current;
    }
    app->StartProgressStep(StepName("wizard~Sharpen"));
    ocUnsharpImage* sharpened = dynamic_cast<ocUnsharpImage*>(existing);
    if (existing && !sharpened)
    {
        // An enhance stage in its place is replaced by the wizard's own sharpening.
        m_Doc->SubstituteSourceImage(existing, existing->m_Source);
        m_Doc->DeleteImage(existing);
        m_WizardSharpened = existing = nullptr;
    }
    if (sharpened && sharpened->m_Source != current)
    {
        ListOfImages moved;
        moved.Append(current);
        m_Doc->MoveImagesBeforeInList(&moved, sharpened, &m_Doc->m_ResultImages);
        sharpened->SetSourceImage(current);
        redo = true;
    }
    if (!sharpened)
    {
        sharpened = new ocUnsharpImage(current);
        sharpened->m_Amount = m_Doc->m_SharpenAmount;
        sharpened->m_Radius = m_Doc->m_SharpenRadius;
        sharpened->m_Threshold = m_Doc->m_SharpenThreshold;
    }
    else if (redo)
        sharpened->Invalidate();
    if (redo || sharpened != existing)
    {
        sharpened->m_Type = wxS("sharpened");
        sharpened->SetDocument(m_Doc);
        sharpened->SetColor(&m_Doc->m_ColorCorrection);
        sharpened->SetWidthAndHeight(current->m_Width, current->m_Height);
        sharpened->SetAmount(m_WizQuality->m_SharpenAmount);
        m_Doc->AddImageToList(sharpened, &m_Doc->m_ResultImages);
        if (WizardStageFailed(sharpened, existing, "wizard~Sharpen"))
            return nullptr;
    }
    if (sharpened != existing)
        m_Doc->SubstituteSourceImage(current, sharpened);
    m_WizardSharpened = sharpened;
    return sharpened;
}
