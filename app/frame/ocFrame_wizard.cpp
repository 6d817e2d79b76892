// The frame's side of the stitching wizard: starting, restarting and ending it, priming the pages'
// settings from a panorama's record, following steps, and the commands that open it.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizFinish.h"
#include "wizard/ocWizImport.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizLearn.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizPreview.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizSave.h"
#include "wizard/ocWizStitch.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "document/ocSettingRanges.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/display.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace
{
// Runs the stitching wizard from start to end on state kept in the document: the built panorama, a
// working clone of it and the step to resume at. DoFileNewWizard is the common entry: it primes
// the profile keys from a panorama's record, makes the pages, docks the bar and picks the first
// page. WizardDone undoes this and forgets the document's wizard state. Restarting, stitching a
// selection and recovery at idle time differ in the images, record and step they pass in. The
// order matters, since the pages read the keys while they are being made.
const wchar_t* const WizardSection = L"Wizard";
const wchar_t* const BarSection = L"Settings/Wizard bar";

// A panorama's result chain: a crop of it, optionally resized, optionally sharpened on top.
struct ResultChain
{
    // Set whenever a chain was found; a resized or sharpened image is never recorded without its
    // crop.
    ocImage* cropped = nullptr;
    ocImage* resized = nullptr;
    ocImage* sharpened = nullptr;
};

// Either class counts as sharpening, though only ocUnsharpImage has its amount read back during
// priming.
bool IsSharpening(ocImage* image)
{
    return dynamic_cast<ocUnsharpImage*>(image) || dynamic_cast<ocFilterImage*>(image);
}

// Only the direct source is compared, so a crop of a crop does not count. A null image gives
// false.
bool IsCropOf(ocImage* image, ocImage* panorama)
{
    return image && dynamic_cast<ocCropImage*>(image) && image->m_Source == panorama;
}

bool IsResizedCropOf(ocImage* image, ocImage* panorama)
{
    return image && dynamic_cast<ocResampledImage*>(image) && IsCropOf(image->m_Source, panorama);
}

// The last of each kind of chain among the results, a sharpened chain before a resized one before
// a bare crop. A layered output never takes the resize or sharpen stages into account.
ResultChain FindResultChain(const ListOfImages& results, ocImage* panorama, bool layered)
{
    ResultChain chain;
    if (!layered)
    {
        // There is no break, so a later match replaces an earlier one. With results C1, a
        // sharpening of C1, then a bare crop C2, the chain is C1 with its sharpening, and C2 is
        // never considered.
        for (ocImage* image : results)
        {
            if (!IsSharpening(image))
                continue;
            if (IsCropOf(image->m_Source, panorama))
                chain = {image->m_Source, nullptr, image};
            else if (IsResizedCropOf(image->m_Source, panorama))
                chain = {image->m_Source->m_Source, image->m_Source, image};
        }
        if (!chain.cropped)
            for (ocImage* image : results)
                if (IsResizedCropOf(image, panorama))
                    chain = {image->m_Source, image, nullptr};
    }
    // For a layered output this is the only search made, so its chain is a bare crop or empty.
    if (!chain.cropped)
        for (ocImage* image : results)
            if (IsCropOf(image, panorama))
                chain = {image, nullptr, nullptr};
    return chain;
}

// The record's size section from the results a built panorama kept.
void SizeFromResults(ocWizSettings& settings, const ResultChain& chain, ocImage* last)
{
    if (ocResampledImage* resized = dynamic_cast<ocResampledImage*>(chain.resized))
    {
        settings.m_FinishSet = true;
        settings.m_PrepareImage = 0;
        // A resized image of style 2 and height 1200 is recorded as dimension kind 2 with the
        // value 1200; any other style records its width under kind 1.
        const bool byHeight = resized->m_AspectStyle == 2;
        settings.m_SpecifyDimension = byHeight ? 2 : 1;
        settings.m_Dimension = byHeight ? resized->m_Height : resized->m_Width;
        settings.m_Units = 0;
        return;
    }
    const bool hasUnit = last->m_ResolutionUnits != 0;
    // With m_SpecifyDimension 0 and no resolution unit there is nothing worth keeping, and the
    // defaults below apply.
    if (settings.m_FinishSet && settings.m_PrepareImage == 1 && (settings.m_SpecifyDimension != 0 || hasUnit))
    {
        // Without a unit a width or height cannot be worked out, so the record falls back to no
        // dimension, marked by -1.
        if (settings.m_SpecifyDimension == 0 || !hasUnit)
        {
            settings.m_SpecifyDimension = 0;
            settings.m_Dimension = -1.0;
        }
        else if (settings.m_SpecifyDimension == 1)
            settings.m_Dimension = last->m_Width / last->m_XResolution;
        else
        {
            settings.m_SpecifyDimension = 2;
            settings.m_Dimension = last->m_Height / last->m_YResolution;
        }
        settings.m_Units = last->m_ResolutionUnits;
        return;
    }
    // The section is marked as set even with defaults, so that WriteWizardKeys overwrites finish
    // keys left from an earlier run.
    settings.m_FinishSet = true;
    settings.m_PrepareImage = 0;
    settings.m_SpecifyDimension = 0;
    settings.m_Dimension = -1.0;
    settings.m_Units = 0;
}

// The "Wizard" keys the pages read when they are made, section by section.
void WriteWizardKeys(const ocWizSettings& s)
{
    app->WriteProfileInt(WizardSection, "stitching method", s.m_StitchingMethod);
    if (s.m_CameraSet)
    {
        app->WriteProfileString(WizardSection, "camera format", s.m_CameraFormat);
        app->WriteProfileString(WizardSection, "camera manufacturer", s.m_CameraManufacturer);
        app->WriteProfileString(WizardSection, "camera model", s.m_CameraModel);
        app->WriteProfileFloat(WizardSection, "width", s.m_FilmWidth);
        app->WriteProfileFloat(WizardSection, "height", s.m_FilmHeight);
        app->WriteProfileFloat(WizardSection, "hfov", s.m_HFOV);
        app->WriteProfileFloat(WizardSection, "focal length", s.m_FocalLength);
        app->WriteProfileBool(WizardSection, "focal length converter", s.m_FocalLengthConverter);
        app->WriteProfileFloat(WizardSection, "focal length factor", s.m_FocalLengthFactor);
        app->WriteProfileInt(WizardSection, "focal length confidence", s.m_FocalLengthConfidence);
        // This key is derived, not recorded: refining is on unless the focal length is certain.
        app->WriteProfileBool(WizardSection, "refine focal length", s.m_FocalLengthConfidence != ConfidenceCertain);
        app->WriteProfileBool(WizardSection, "auto barrel correction", s.m_AutoBarrelCorrection);
        app->WriteProfileBool(WizardSection, "auto falloff correction", s.m_AutoFalloffCorrection);
    }
    if (s.m_QualitySet)
    {
        app->WriteProfileBool(WizardSection, "auto exposure", s.m_AutoExposure);
        app->WriteProfileBool(WizardSection, "auto correction", s.m_AutoCorrection);
        app->WriteProfileFloat(WizardSection, "brightness", s.m_Brightness);
        app->WriteProfileBool(WizardSection, "auto fine tune", s.m_AutoFineTune);
        app->WriteProfileBool(WizardSection, "auto improve quality", s.m_AutoImproveQuality);
        app->WriteProfileBool(WizardSection, "sharpen", s.m_Sharpen);
        app->WriteProfileInt(WizardSection, "sharpen amount", s.m_SharpenAmount);
    }
    if (s.m_KindSet)
    {
        // Projection 2 is stored as projection 0 with crop style 1; any other projection is stored
        // as it is, with crop style 0.
        const bool perspective = s.m_Projection == 2;
        app->WriteProfileString(WizardSection, "panorama type", s.m_PanoramaType);
        app->WriteProfileInt(WizardSection, "360 degree panorama", s.m_360DegreePanorama ? 1 : 0);
        app->WriteProfileInt(WizardSection, "projection", perspective ? 0 : s.m_Projection);
        app->WriteProfileInt(WizardSection, "crop style", perspective ? 1 : 0);
    }
    if (s.m_FinishSet)
    {
        app->WriteProfileInt(WizardSection, "prepare image", s.m_PrepareImage);
        app->WriteProfileInt(WizardSection, "specify dimension", s.m_SpecifyDimension);
        app->WriteProfileFloat(WizardSection, "dimension", s.m_Dimension);
        app->WriteProfileInt(WizardSection, "units", s.m_Units);
    }
}

// Step numbers: c is 0 for document stitching, s is 1 for a method with stitching points.
int StepNumberFor(int code, const ocWizSettings* settings)
{
    // With no record or no chosen method, the numbering is that of automatic stitching.
    const bool methodSet = settings && settings->m_MethodSet;
    const int c = methodSet && settings->m_StitchingMethod == StitchManualDocument ? 0 : 1;
    const int s = methodSet && settings->m_StitchingMethod != StitchAutomatic ? 1 : 0;
    switch (code)
    {
    case ocID_WIZARD_METHOD:
        return 2;
    case ocID_WIZARD_CAMERA:
        return 3;
    case ocID_WIZARD_QUALITY:
        return c + 3;
    case ocID_WIZARD_KIND:
        return c + 4;
    case ocID_WIZARD_STITCH:
        return 2 * c + 4;
    case ocID_WIZARD_PREVIEW:
        return 2 * c + 4 + s;
    case ocID_WIZARD_FINISH:
        return 2 * c + 4 + 2 * s;
    case ocID_WIZARD_SAVE:
        return 2 * c + 5 + 2 * s;
    case ocID_WIZARD_LEARN:
        return 2 * c + 6 + 2 * s;
    default:
        // Import and unknown codes are step 1, matching WizardPageForStep, which gives the import
        // page for both.
        return 1;
    }
}

// Lets DoFileNewWizard replace a value that names no page, such as a saved step of 0, with the
// import step.
bool IsStepCode(int code)
{
    switch (code)
    {
    case ocID_WIZARD_IMPORT:
    case ocID_WIZARD_METHOD:
    case ocID_WIZARD_CAMERA:
    case ocID_WIZARD_QUALITY:
    case ocID_WIZARD_KIND:
    case ocID_WIZARD_STITCH:
    case ocID_WIZARD_PREVIEW:
    case ocID_WIZARD_FINISH:
    case ocID_WIZARD_SAVE:
    case ocID_WIZARD_LEARN:
        return true;
    default:
        return false;
    }
}

// The panorama an image was made from, through single sources; null when the chain ends first.
ocPanoramaImage* PanoramaBehind(ocImage* image)
{
    // The walk begins with the image itself, so a panorama is its own answer and a null image
    // gives null.
    for (ocImage* i = image; i; i = i->m_Source)
        if (ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(i))
            return panorama;
    return nullptr;
}
}  // namespace

// ---- priming ----

void ocFrame::WizardSetupForPanoramaImage(ocWizSettings* settings, bool)
{
    if (!settings)
        app->WriteProfileInt(WizardSection, "focal length confidence", 0);
    if (!m_Doc)
        return;
    // A built panorama is what marks a restart; a working panorama alone means unfinished work
    // being resumed.
    m_WizardRestarted = m_Doc->m_BuiltPanorama != nullptr;
    m_WizardBuilt = m_WizardRestarted;
    m_WizardSharpened = m_WizardResized = m_WizardCropped = nullptr;

    // The wizard works on a clone, so the built panorama stays as it was while pages change
    // settings.
    if (m_Doc->m_BuiltPanorama && !m_Doc->m_WizardPanorama)
    {
        m_Doc->m_WizardPanorama = static_cast<ocPanoramaImage*>(m_Doc->m_BuiltPanorama->Clone());
        m_Doc->AddImageToList(m_Doc->m_WizardPanorama, &m_Doc->m_AllImages);
    }
    if (!m_Doc->m_BuiltPanorama && !m_Doc->m_WizardPanorama)
        return;
    // The existing crops, resizes and sharpenings have the built panorama as their source, not its
    // clone, so a restart must search from the built one.
    ocPanoramaImage* panorama = m_WizardRestarted ? m_Doc->m_BuiltPanorama : m_Doc->m_WizardPanorama;
    const bool layered = settings && settings->m_PanoramaType == wxS("PSD");
    const ResultChain chain = FindResultChain(m_Doc->m_ResultImages, panorama, layered);
    m_WizardCropped = chain.cropped;
    m_WizardResized = chain.resized;
    m_WizardSharpened = chain.sharpened;

    if (!settings)
        return;
    if (m_WizardRestarted)
    {
        // The topmost stage of the chain carries the final pixel size and resolution; with no
        // chain it is the panorama itself.
        ocImage* last = chain.sharpened ? chain.sharpened
                        : chain.resized ? chain.resized
                        : chain.cropped ? chain.cropped
                                        : static_cast<ocImage*>(panorama);
        bool perspective = false;
        Vector2 corners[4], leftMid, centre, rightMid, direction, down;
        bool defined[4];
        double above, below;
        ocCropImage* crop = dynamic_cast<ocCropImage*>(chain.cropped);
        // GetCorners fills many values, but only perspective is used. The projection changes only
        // when crop and record disagree: a perspective crop sets 2, and a plain crop under a
        // recorded 2 brings back the panorama's own projection.
        if (crop && crop->GetCorners(&crop->m_Decorations, &perspective, corners, defined, &leftMid, &centre,
                                     &rightMid, &direction, &down, &above, &below) &&
            perspective != (settings->m_Projection == 2))
            settings->m_Projection = perspective ? 2 : panorama->m_Projection;
        SizeFromResults(*settings, chain, last);
        // The profile's amount is a fallback for a chain that is not sharpened or ends in an
        // ocFilterImage; an ocUnsharpImage replaces it with its own amount just below.
        settings->m_SharpenAmount = ocSettingRange::kSharpenAmount.Clamp(app->GetProfileInt(WizardSection, "sharpen amount", 100));
        settings->m_Sharpen = chain.sharpened != nullptr;
        if (ocUnsharpImage* unsharp = dynamic_cast<ocUnsharpImage*>(chain.sharpened))
            settings->m_SharpenAmount = unsharp->m_Amount;
    }
    // WriteWizardKeys writes the method without testing its flag, so it must have a value by now.
    if (!settings->m_MethodSet)
    {
        settings->m_MethodSet = true;
        settings->m_StitchingMethod = StitchAutomatic;
    }
    WriteWizardKeys(*settings);
}

// Runs the active page's activation again, so that it picks up changed state; with no wizard or no
// active page it does nothing.
void ocFrame::WizardUpdate()
{
    if (m_Wizard && m_Wizard->GetActivePage())
        m_Wizard->GetActivePage()->DoSetActive();
}

void ocFrame::WizardHighlightSourceImages()
{
    if (!m_Doc)
        return;
    // The working copy comes first, since its sources are the ones the open wizard changes.
    ocPanoramaImage* panorama = m_Doc->m_WizardPanorama ? m_Doc->m_WizardPanorama : m_Doc->m_BuiltPanorama;
    m_Doc->m_HighlightedImages.Clear();
    ListOfImages sources;
    if (panorama)
        for (ocImage* wrapper : *panorama->GetSourceImages())
            if (wrapper && wrapper->m_Source && !sources.Find(wrapper->m_Source))
            {
                m_Doc->HighlightImage(wrapper->m_Source, true);
                sources.Append(wrapper->m_Source);
            }
    // The sources gather, in their panorama's order, where the first of them stands in each strip.
    if (!sources.IsEmpty())
        for (ListOfImages* list : {&m_Doc->m_ResultImages, &m_Doc->m_ImportedImages})
            m_Doc->MoveImagesBeforeInList(&sources, sources.GetFirst()->GetData(), list);
    m_Doc->m_ShowHighlights = true;
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

// ---- the wizard's life ----

ocWiz* ocFrame::WizardPageForStep(int code) const
{
    switch (code)
    {
    case ocID_WIZARD_METHOD:
        return m_WizMethod;
    case ocID_WIZARD_CAMERA:
        return m_WizCamera;
    case ocID_WIZARD_QUALITY:
        return m_WizQuality;
    case ocID_WIZARD_KIND:
        return m_WizKind;
    case ocID_WIZARD_STITCH:
        return m_WizStitch;
    case ocID_WIZARD_PREVIEW:
        return m_WizPreview;
    case ocID_WIZARD_FINISH:
        return m_WizFinish;
    case ocID_WIZARD_SAVE:
        return m_WizSave;
    case ocID_WIZARD_LEARN:
        return m_WizLearn;
    default:
        return m_WizImport;
    }
}

// Needs m_Wizard to exist and the profile keys to be written already. DoFileNewWizard adds the
// pages to the wizard afterwards.
void ocFrame::CreateWizardPages()
{
    m_WizImport = new ocWizImport(this, m_Wizard);
    m_WizMethod = new ocWizMethod(this, m_Wizard);
    m_WizCamera = new ocWizCamera(this, m_Wizard);
    m_WizQuality = new ocWizQuality(this, m_Wizard);
    m_WizKind = new ocWizKind(this, m_Wizard);
    m_WizStitch = new ocWizStitch(this, m_Wizard);
    m_WizPreview = new ocWizPreview(this, m_Wizard);
    m_WizFinish = new ocWizFinish(this, m_Wizard);
    m_WizSave = new ocWizSave(this, m_Wizard);
    m_WizLearn = new ocWizLearn(this, m_Wizard);
}

// LayoutPages must have run, because the pane takes its sizes from the wizard's measured layouts.
// The floating position is set even for a docked bar, so that it has a valid place when it is
// undocked.
void ocFrame::AddWizardPane()
{
    wxPoint floating(ocSettingRange::kWindowPosition.Clamp(app->GetProfileInt(BarSection, "left", 100)),
                     ocSettingRange::kWindowPosition.Clamp(app->GetProfileInt(BarSection, "top", 100)));
    const wxSize floatSize = m_Wizard->m_Size[WizardLayoutFloating];
    // At least 100 pixels of the bar stay on the display it is most on.
    const ocRect screen = app->GetScreenRect(
        ocRect(floating.x, floating.x + floatSize.x, floating.y, floating.y + floatSize.y));
    // On a screen ending at 1920, a saved left of 1900 becomes 1820. The left edge is checked
    // last, so it wins on a screen too narrow for both.
    if (floating.x + 100 > screen.right)
        floating.x = screen.right - 100;
    floating.x = std::max(floating.x, screen.left);
    if (floating.y + 100 > screen.bottom)
        floating.y = screen.bottom - 100;
    floating.y = std::max(floating.y, screen.top);

    wxPaneInfo pane;
    pane.name = wxS("settings");
    DescribeWizardPane(pane);
    pane.float_pos = floating;
    pane.float_size = floatSize;
    pane.state = (pane.state | wxPaneInfo::PaneDockable) & ~wxPaneInfo::PaneResizable;
    const wxString side = app->GetProfileString(BarSection, "dock at", "left");
    // An unknown side falls back to the left. The direction is set for a floating bar too, so it
    // has a side to dock at.
    pane.direction = side == wxS("top")      ? wxPaneInfo::DockTop
                     : side == wxS("right")  ? wxPaneInfo::DockRight
                     : side == wxS("bottom") ? wxPaneInfo::DockBottom
                                             : wxPaneInfo::DockLeft;
    if (!app->GetProfileBool(BarSection, "docked", true))
        pane.state |= wxPaneInfo::PaneFloating;
    m_Manager.AddPane(m_Wizard, pane);
}

// Shared by AddWizardPane and RelayoutWizardBar, so that a bar measured again follows the same
// rules as a new one. Entry 0 of the sizes is for floating, the others are indexed by dock
// direction.
void ocFrame::DescribeWizardPane(wxPaneInfo& pane) const
{
    // The title of the floating wizard's window, and of the docked one's caption strip.
    pane.caption = _("Wizard");
    pane.best_sizes[0] = m_Wizard->m_Size[WizardLayoutFloating];
    pane.best_sizes[wxPaneInfo::DockTop] = pane.best_sizes[wxPaneInfo::DockBottom] =
        m_Wizard->m_Size[WizardLayoutHorizontal];
    pane.best_sizes[wxPaneInfo::DockLeft] = pane.best_sizes[wxPaneInfo::DockRight] =
        m_Wizard->m_Size[WizardLayoutVertical];
    // Given less than its buttons and some of its page, the wizard would have the toolkit squeeze
    // them: the docking keeps it this much.
    pane.least_sizes[wxPaneInfo::DockTop] = pane.least_sizes[wxPaneInfo::DockBottom] =
        m_Wizard->m_Least[WizardLayoutHorizontal];
    pane.least_sizes[wxPaneInfo::DockLeft] = pane.least_sizes[wxPaneInfo::DockRight] =
        m_Wizard->m_Least[WizardLayoutVertical];
}

// Needs an open wizard. The active page and the layout are saved first and put back at the end,
// since the measuring in between runs with no active page.
void ocFrame::RelayoutWizardBar()
{
    // The pages measure their new texts with no page shown; the pane takes the new sizes while it
    // is hidden, so that the docking layout starts from them.
    ocWiz* active = m_Wizard->GetActivePage();
    const WizardLayout layout = m_Wizard->m_Layout;
    m_Wizard->SetActivePage(nullptr);
    m_Wizard->LayoutPages();
    // A pane without a window means the bar is not under the manager, so only the pages are
    // measured.
    if (m_Manager.GetPane(m_Wizard).window)
    {
        m_Manager.GetPane(m_Wizard).state |= wxPaneInfo::PaneHidden;
        m_Manager.Update();
        wxPaneInfo& pane = m_Manager.GetPane(m_Wizard);
        DescribeWizardPane(pane);
        pane.state &= ~wxPaneInfo::PaneHidden;
        // This second update shows the pane again with its new sizes; the first one only took it
        // out of the layout.
        m_Manager.Update();
    }
    m_Wizard->SetActivePage(active);
    m_Wizard->SetLayout(layout);
    m_Wizard->Refresh();
}

// Enlarges a window that still has its default size so that the docked bar fits, at most once. It
// must follow the manager's update, because it compares the bar's present size with the size it
// needs.
void ocFrame::FitToWizardBar()
{
    const wxPaneInfo& pane = m_Manager.GetPane(m_Wizard);
    // These returns leave m_DefaultGeometry set, so a bar that is floating or hidden now can still
    // be fitted at a later start.
    if (!m_DefaultGeometry || !pane.window || (pane.state & (wxPaneInfo::PaneFloating | wxPaneInfo::PaneHidden)) ||
        IsMaximized())
        return;
    // A size the user gave the window afterwards is the user's.
    m_DefaultGeometry = false;
    // A bar along the top or bottom can lack width, and one at a side can lack height; only that
    // direction is enlarged.
    const bool across = pane.direction == wxPaneInfo::DockTop || pane.direction == wxPaneInfo::DockBottom;
    const wxSize needed = m_Wizard->m_Size[across ? WizardLayoutHorizontal : WizardLayoutVertical];
    const wxSize shown = m_Wizard->GetSize();
    const int wider = across ? needed.x - shown.x : 0;
    const int taller = across ? 0 : needed.y - shown.y;
    if (wider <= 0 && taller <= 0)
        return;
    // As far as the display's work area allows, moved back onto it where growing took it off.
    const wxRect area = wxDisplay(this).GetClientArea();
    wxRect rect = GetRect();
    // A bar needing 900 but shown at 700 widens a 1000 pixel window to 1200, unless the work area
    // is narrower.
    rect.width = std::min(rect.width + std::max(wider, 0), area.width);
    rect.height = std::min(rect.height + std::max(taller, 0), area.height);
    // With a work area from 0 to 1920, a 1200 wide window at 900 moves to 720, so its right edge
    // meets the area's.
    rect.x = std::max(area.x, std::min(rect.x, area.x + area.width - rect.width));
    rect.y = std::max(area.y, std::min(rect.y, area.y + area.height - rect.height));
    SetSize(rect);
}

// Images start a new panorama at the method page. Without them, a nonzero step opens that page at
// once, and step 0 resumes the step saved in the document. Settings is the record to prime from
// and may be null.
void ocFrame::DoFileNewWizard(const ListOfImages* images, ocWizSettings* settings, unsigned int step)
{
    if (!m_Doc)
        return;
    if (m_Wizard)
        WizardDone();
    // This has to come before CreateWizardPages, because the pages read the keys it writes.
    WizardSetupForPanoramaImage(settings, step == 0);
    m_Doc->m_ImagesChanged = true;
    if (m_WizardBuilt)
    {
        SetMode(PanoramaModeThumbnails, ChoiceKeep);
        WizardHighlightSourceImages();
    }
    const bool stepGiven = step != 0;
    if (!stepGiven)
        step = static_cast<unsigned int>(m_Doc->m_WizardStep);
    m_WizardStep = 1;
    // Timer 22 covers the whole start, 23 the making of the pages and 24 their measuring; those
    // with a time are logged at the end.
    pTiming->Start(22);
    pTiming->Start(23);

    m_Wizard = new ocWizard(this);
    // Drawing is held until the first page is in place; Thaw below is the counterpart.
    m_Wizard->Freeze();
    CreateWizardPages();
    pTiming->Stop(23);

    m_Doc->m_ShowHighlights = true;
    m_Doc->UpdateAllViews(nullptr, nullptr);

    for (ocWiz* page : {static_cast<ocWiz*>(m_WizImport), static_cast<ocWiz*>(m_WizMethod),
                        static_cast<ocWiz*>(m_WizCamera), static_cast<ocWiz*>(m_WizQuality),
                        static_cast<ocWiz*>(m_WizKind), static_cast<ocWiz*>(m_WizStitch),
                        static_cast<ocWiz*>(m_WizPreview),
                        static_cast<ocWiz*>(m_WizFinish),
                        static_cast<ocWiz*>(m_WizSave), static_cast<ocWiz*>(m_WizLearn)})
        if (page)
            m_Wizard->AddPage(page);
    pTiming->Start(24);
    // The pane added next takes its best and least sizes from this measuring.
    m_Wizard->LayoutPages();
    pTiming->Stop(24);
    AddWizardPane();

    ocWiz* start = m_WizImport;
    bool posted = false;
    if (images)
    {
        if (!WizardCreatePanoramaImage(images))
        {
            // WizardDone deletes the frozen wizard together with the pane, so no Thaw is needed on
            // this way out.
            WizardDone();
            pTiming->Stop(22);
            return;
        }
        // Matches the number StepNumberFor gives the method page.
        m_WizardStep = 2;
        start = m_WizMethod;
    }
    else if (!m_Doc->m_WizardPanorama && stepGiven)
        m_WizardStep = 1;
    else
    {
        // Priming returns early when the document has no panorama, so a record from the document
        // itself may still lack a method here.
        if (settings && !settings->m_MethodSet)
        {
            settings->m_MethodSet = true;
            settings->m_StitchingMethod = StitchAutomatic;
        }
        const int code = IsStepCode(static_cast<int>(step)) ? static_cast<int>(step) : ocID_WIZARD_IMPORT;
        const int number = StepNumberFor(code, settings);
        start = WizardPageForStep(code);
        if (!stepGiven)
        {
            // A resumed step is opened through the event queue: OnOC_WizardStep sets the number
            // and the page once the event is handled. Until then m_WizardStep stays 1 and no page
            // is active.
            app->PostEventToFrame(ocEvent(ocEVT_OC_WIZARDSTEP, code, number));
            posted = true;
        }
        else
            m_WizardStep = number;
    }

    // The bar must be shown and laid out before FitToWizardBar can measure it.
    m_Manager.GetPane(m_Wizard).state &= ~wxPaneInfo::PaneHidden;
    m_Manager.Update();
    FitToWizardBar();
    if (!posted)
        m_Wizard->SetActivePage(start);
    m_Wizard->Thaw();
    pTiming->Stop(22);
    for (int timer = 22; timer <= 41; ++timer)
        if (pTiming->Time(timer) > 0)
            wxLogDebug("%s %d\t%4.2f", _("Timer"), timer, pTiming->Time(timer));
}

// A built panorama, a working one or a saved step each count as work; without a document the
// answer is false.
bool ocFrame::DocumentHasWizardWork() const
{
    return m_Doc && (m_Doc->m_WizardPanorama || m_Doc->m_BuiltPanorama || m_Doc->m_WizardStep != 0);
}

// Starts an empty wizard only where there is nothing to resume; documents with saved work are left
// to OnIdle.
void ocFrame::StartWizardIfWanted()
{
    if (!DocumentHasWizardWork() && app->GetProfileBool(WizardSection, "use wizard", true))
        DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
}

// Also runs with no wizard open and then just resets the state, so callers need not check first.
void ocFrame::WizardDone()
{
    if (m_Wizard)
    {
        wxPaneInfo& pane = m_Manager.GetPane(m_Wizard);
        if (pane.window)
        {
            // The pane is hidden and detached before the wizard is deleted, so the manager no
            // longer lays out a window that is gone.
            pane.state |= wxPaneInfo::PaneHidden;
            m_Manager.Update();
            m_Manager.DetachPane(m_Wizard);
            m_Manager.Update();
        }
        delete m_Wizard;
        m_Wizard = nullptr;
    }
    // The pages go with the wizard, so their pointers are cleared along with it.
    m_WizImport = nullptr;
    m_WizMethod = nullptr;
    m_WizCamera = nullptr;
    m_WizQuality = nullptr;
    m_WizKind = nullptr;
    m_WizStitch = nullptr;
    m_WizPreview = nullptr;
    m_WizFinish = nullptr;
    m_WizSave = nullptr;
    m_WizLearn = nullptr;
    if (m_Doc)
    {
        if (m_Doc->m_WizardPanorama)
        {
            ocPanoramaImage* working = m_Doc->m_WizardPanorama;
            // The document's pointer is cleared before the image is deleted, so nothing called
            // during the deletion finds it there.
            m_Doc->m_WizardPanorama = nullptr;
            m_Doc->DeleteImage(working);
            m_Doc->Modify(true);
        }
        // Only the reference is dropped; unlike the working clone, the built panorama is not
        // deleted here.
        m_Doc->m_BuiltPanorama = nullptr;
        m_Doc->m_WizardStep = 0;
    }
    m_WizardRestarted = false;
    m_WizardBuilt = false;
    m_WizardSharpened = m_WizardResized = m_WizardCropped = nullptr;
    DeleteWizardPreview();
    ZoomHeight(true);
    if (m_Doc)
    {
        m_Doc->m_ShowHighlights = false;
        m_Doc->UpdateAllViews(nullptr, nullptr);
    }
}

// Safe to call when there is no preview, as WizardDone does each time it runs.
void ocFrame::DeleteWizardPreview()
{
    ocPanoramaImage* preview = m_WizardPreview;
    m_WizardPreview = nullptr;
    if (!preview || !m_Doc)
        return;
    // The downscaled copies its sources wrap were made for the preview alone; a ring's last
    // source wraps the first copy again.
    std::vector<ocImage*> copies;
    // The copies are gathered while the preview still exists, since its source list goes with it.
    // Each is listed once, so none is deleted twice.
    for (ocImage* wrapper : *preview->GetSourceImages())
        if (wrapper && wrapper->m_Source &&
            std::find(copies.begin(), copies.end(), wrapper->m_Source) == copies.end())
            copies.push_back(wrapper->m_Source);
    // The preview goes first, because its sources still refer to the copies.
    m_Doc->DeleteImage(preview);
    for (ocImage* copy : copies)
        m_Doc->DeleteImage(copy);
}

void ocFrame::OnOC_WizardDone(ocEvent&)
{
    WizardDone();
}

// The event carries the step code first and its number second. The number is stored even if the
// wizard was closed before the event arrived.
void ocFrame::OnOC_WizardStep(ocEvent& event)
{
    m_WizardStep = event.m_second;
    if (m_Wizard)
        m_Wizard->SetActivePage(WizardPageForStep(event.m_first));
}

void ocFrame::OnOC_WizardShow(ocEvent&)
{
}

// A floating bar saves only its position and a docked one only its side, so the other value from
// earlier runs survives. AddWizardPane reads these keys back.
void ocFrame::SaveWizardBarStateToRegistry()
{
    if (!m_Wizard)
        return;
    wxPaneInfo& pane = m_Manager.GetPane(m_Wizard);
    if (!pane.window)
        return;
    const bool floating = (pane.state & wxPaneInfo::PaneFloating) != 0;
    app->WriteProfileBool(BarSection, "docked", !floating);
    if (floating)
    {
        app->WriteProfileInt(BarSection, "left", pane.float_pos.x);
        app->WriteProfileInt(BarSection, "top", pane.float_pos.y);
        return;
    }
    // Any direction other than top, right or bottom is saved as left, the same fallback
    // AddWizardPane uses.
    const wxString side = pane.direction == wxPaneInfo::DockTop      ? wxS("top")
                          : pane.direction == wxPaneInfo::DockRight  ? wxS("right")
                          : pane.direction == wxPaneInfo::DockBottom ? wxS("bottom")
                                                                     : wxS("left");
    app->WriteProfileString(BarSection, "dock at", side);
}

// ---- restarting ----

void ocFrame::DoUpdateRestartWizardFor(ocImage* image, wxUpdateUIEvent& event)
{
    ocPanoramaImage* panorama = PanoramaBehind(image);
    const bool offerable = !m_Wizard && panorama;
    const int id = event.GetId();
    // The general restart command depends only on whether a restart is possible. When it is not,
    // the step commands are disabled here too, so panorama is not null below.
    if (id == ocID_RESTART_WIZARD || !offerable)
    {
        event.Enable(offerable);
        return;
    }
    const bool hasMethod = panorama->m_WizSettings.m_MethodSet;
    const int method = panorama->m_WizSettings.m_StitchingMethod;
    switch (id)
    {
    case ocID_WIZARD_IMPORT:
    case ocID_WIZARD_METHOD:
    case ocID_WIZARD_QUALITY:
    case ocID_WIZARD_FINISH:
    case ocID_WIZARD_SAVE:
    case ocID_WIZARD_LEARN:
        event.Enable(true);
        break;
    case ocID_WIZARD_CAMERA:
    case ocID_WIZARD_KIND:
        // Document stitching leaves out these two pages; a record with no method yet still allows
        // them.
        event.Enable(!hasMethod || method != StitchManualDocument);
        break;
    case ocID_WIZARD_STITCH:
    case ocID_WIZARD_PREVIEW:
        // Only a method with stitching points has these pages, the case where s is 1 in
        // StepNumberFor.
        event.Enable(hasMethod && method != StitchAutomatic);
        break;
    default:
        event.Enable(false);
        break;
    }
}

void ocFrame::OnUpdateRestartWizard(wxUpdateUIEvent& event)
{
    if (!Usable())
    {
        event.Enable(false);
        return;
    }
    ocImage* image = GetCurrentImage();
    // With no image open, a thumbnail strip can supply one, but only if it is the active window
    // and exactly one image is selected.
    if (!image)
        if (ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive))
            if (strip->SelectedImages()->GetCount() == 1)
                image = strip->SelectedImages()->GetFirst()->GetData();
    DoUpdateRestartWizardFor(image, event);
}

// Makes the panorama behind the image the built one, clones it as the working copy and opens the
// wizard at the step. Earlier wizard state is cleared first, even if the image turns out to have
// no panorama behind it.
void ocFrame::DoRestartWizard(ocImage* image, unsigned int step)
{
    if (!m_Doc)
        return;
    m_Doc->m_WizardPanorama = nullptr;
    m_Doc->m_BuiltPanorama = nullptr;
    m_Doc->m_WizardStep = 0;
    m_WizardBuilt = false;
    m_WizardSharpened = m_WizardResized = m_WizardCropped = nullptr;

    ocPanoramaImage* panorama = PanoramaBehind(image);
    if (!panorama)
        return;
    m_Doc->m_BuiltPanorama = panorama;
    SetMode(PanoramaModeThumbnails, ChoiceKeep);
    if (!m_Doc->m_BuiltPanorama)
    {
        m_Doc->m_WizardStep = 0;
        DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
        m_Doc->Modify(true);
        return;
    }
    m_Doc->m_WizardPanorama = static_cast<ocPanoramaImage*>(m_Doc->m_BuiltPanorama->Clone());
    m_Doc->AddImageToList(m_Doc->m_WizardPanorama, &m_Doc->m_AllImages);
    // The record passed is the built panorama's own, so corrections made during priming land there
    // and not in the clone. The step is a command id, so its page opens at once.
    DoFileNewWizard(nullptr, &m_Doc->m_BuiltPanorama->m_WizSettings, step);
    // DoFileNewWizard sets this flag, so it can only be cleared after that call.
    m_Doc->m_ImagesChanged = false;
    m_Doc->Modify(true);
}

void ocFrame::OnRestartWizard(wxCommandEvent& event)
{
    // With no image open, the thumbnails are given the chance to open one; cancelling there ends
    // the restart.
    if (!GetCurrentImage() && ProcessThumbnails(true) == wxID_CANCEL)
        return;
    if (!HideColorTool())
        return;
    // The menu command's id doubles as the step. The general restart command is no step code, so
    // it opens the import page.
    DoRestartWizard(GetCurrentImage(), static_cast<unsigned int>(event.GetId()));
}

void ocFrame::OnStitchWizard(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    wxBusyCursor busy;
    const ListOfImages* images = ImagesToStitch();
    // A panorama needs at least two images, so a missing list is treated like one that is too
    // short.
    if (!images || images->GetCount() < 2)
    {
        app->MessageBox(_("You must select at least two images to stitch."), wxOK | wxICON_ERROR, 0);
        return;
    }
    // The strips may change their lists while the wizard starts.
    ListOfImages chosen;
    for (ocImage* image : *images)
        chosen.Append(image);
    DoFileNewWizard(&chosen, nullptr, ocID_WIZARD_METHOD);
}

void ocFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // The toolkit asks for menu states only when a menu opens; until then a stale disabled item
    // would swallow its accelerator and the command sent in its name.
    if (wxUpdateUIEvent::CanUpdate(this))
        DoMenuUpdates();
    KeepRestoredSize();
    TellToolbarsWithoutRoom();
    // The rest runs once, at the first idle moment with a document.
    if (m_IdleChecked || !m_Doc)
        return;
    m_IdleChecked = true;
    if (m_Wizard || !DocumentHasWizardWork())
        return;
    if (app->GetProfileBool("Settings/Automatic recovery", "wizard recovery", true))
    {
        // The record is taken from the working panorama, then the built one, then the document, so
        // the most recent wizard changes are used if there are any.
        ocWizSettings* settings = m_Doc->m_WizardPanorama ? &m_Doc->m_WizardPanorama->m_WizSettings
                                  : m_Doc->m_BuiltPanorama ? &m_Doc->m_BuiltPanorama->m_WizSettings
                                                           : &m_Doc->m_WizSettings;
        // Step 0 makes the wizard resume at the step saved in the document.
        DoFileNewWizard(nullptr, settings, 0);
        return;
    }
    ocPanoramaImage* working = m_Doc->m_WizardPanorama;
    m_Doc->m_WizardPanorama = nullptr;
    // With recovery switched off, the leftover working panorama is deleted unless it is also
    // listed among the results.
    if (working && !m_Doc->m_ResultImages.Find(working))
        m_Doc->DeleteImage(working);
    m_Doc->m_BuiltPanorama = nullptr;
    // With the step back at 0 and both panoramas forgotten, DocumentHasWizardWork no longer
    // reports unfinished work.
    m_Doc->m_WizardStep = 0;
}
