// Bringing images into the project and managing the thumbnails: importing image files (with the
// import rotation and the colour-profile checks of colour management), rotating images by quarter
// turns, deleting images with their dependants, showing the sources of a computed image, and the
// thumbnails and hotspots modes.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizSave.h"

#include "align/ocAlignableImage.h"
#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocExtensionInfo.h"
#include "webexport/ocImport.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <vector>

namespace
{
// Adds, turns and deletes the document's images, then brings the strips, the panorama window and
// the wizard into line. Import runs from DoImportImages, which asks for paths, to DoImportFiles,
// which loads each file into m_ImportedImages; the first image sets the document's defaults before
// profiles are compared. Rotation depends on origin: an image read from a file turns in place, a
// computed one gets a rotated copy among m_ResultImages. Deletion is refused while an unselected
// result depends on the selection, and afterwards pointers to images no longer in m_AllImages are
// cleared. Rotating and deleting act on whichever window ocActivatedWindow::pActive names.
bool IsNone(const ocColorProfile& profile)
{
    return profile.m_Location.locType == ocNoProfileLocation;
}

// The description is preferred and the unique name fills in when it is empty. CheckImportedProfile
// compares profiles by this text, so two profiles with the same description count as the same one.
wxString ProfileName(const ocColorProfile& profile)
{
    return profile.m_Description.empty() ? profile.m_UniqueName : profile.m_Description;
}

// Copies the pointers out, so a caller can go on looping while the strip's own selection changes.
// A null list gives an empty vector.
std::vector<ocImage*> ImagesOf(const ListOfImages* list)
{
    return list ? std::vector<ocImage*>(list->begin(), list->end()) : std::vector<ocImage*>();
}

// Compares pointers only, so a null current image is simply not found in a selection of real
// images.
bool Holds(const std::vector<ocImage*>& images, const ocImage* image)
{
    for (const ocImage* entry : images)
        if (entry == image)
            return true;
    return false;
}

const wxString kIndent = "\n        ";
}  // namespace

// Decides between turning in place and making a rotated copy. Null gives false, which sends the
// caller on to NewRotatedCopy, and that turns null away too.
bool ocFrame::ReadFromFile(const ocImage* image)
{
    return image && !image->m_Computed && !image->m_FileName.empty();
}

// ---------------------------------------------------------------------------------------------------
// Importing

void ocFrame::DoImportImages()
{
    if (m_Mode != PanoramaModeThumbnails)
        SetMode(PanoramaModeThumbnails, ChoiceKeep);
    ocFileDialog* dialog = GetFileImportDialog();
    dialog->SetDirectory(app->m_importFolder);
    dialog->SetFilename(wxEmptyString);
    // Static, so the tip comes up at most once in a run of the program, and it stays due until it
    // has really been shown.
    static bool rotationTipDue = true;
    if (rotationTipDue && ocTip::WouldShow("V5.0 rotate imported"))
    {
        ocTip tip(_("Starting in V5.0, rotation during image import is controlled with the \"Rotation when importing "
                    "images\" commands.  These commands are accessed from the File menu or by holding down the "
                    "\"Import images...\" toolbar button."),
                  "V5.0 rotate imported", this, 128, wxOK, wxID_CANCEL);
        tip.ShowModal();
        rotationTipDue = false;
    }
    int answer = wxID_CANCEL;
    {
        // Disables the other top-level windows while the dialog is up. The block ends before the
        // import starts, so they are enabled again by then.
        wxWindowDisabler disabler(dialog);
        answer = dialog->ShowModal();
    }
    if (answer != wxID_OK)
        return;
    wxArrayString paths;
    dialog->GetPaths(paths);
    DoImportFiles(paths, dialog->GetFilterIndex());
}

// The first image decides the document's sample size and default working profile; without an
// embedded profile, the assigned one is used. DoImportFiles calls this before
// CheckImportedProfile, which reads the default set here.
void ocFrame::TakeFirstImageSettings(ocImage* image)
{
    m_Doc->m_Use45BitPixels = image->GetSampleSize();
    m_Doc->ComputeBackground();
    m_Doc->m_Imported8Bit = m_Doc->m_Use45BitPixels != SampleSize16;
    m_Doc->m_DefaultWorkingColorProfile = IsNone(image->m_Profile) ? *m_Doc->AssignProfile() : image->m_Profile;
}

// Shows at most one box per image and converts nothing itself. Its one change to the document is
// to turn colour management off when a first image leaves no profile to work with.
void ocFrame::CheckImportedProfile(ocImage* image, const wxString& path, bool first)
{
    const ocColorProfile& embedded = image->m_Profile;
    const ocColorProfile& assigned = *m_Doc->AssignProfile();
    const bool namedWorking = !m_Doc->m_WorkingProfile.empty();
    // A working profile chosen by name wins over the default taken from the first image.
    const ocColorProfile& working = namedWorking ? m_Doc->m_WorkingColorProfile : m_Doc->m_DefaultWorkingColorProfile;
    const wxString missing = Cor_String(_("%1 does not contain an embedded color profile."), path);
    wxString text;
    wxString tipName;
    // True only for a first image with neither an embedded nor an assigned profile. Once
    // management is off, DoImportFiles skips this check for the rest of the batch.
    if (first && IsNone(IsNone(embedded) ? assigned : embedded))
    {
        text = missing + "\n\n" +
               _("The current color management policy sets the working profile from the first imported image.  Color "
                 "management will be disabled.  To enable it later, use the Color management dialog box (Tools "
                 "menu).");
        m_Doc->m_EnableColorManagement = false;
    }
    else if (IsNone(embedded) && ocTip::WouldShow("color profile missing"))
    {
        tipName = "color profile missing";
        // The first image's profile becomes the working space, so its box names it as the next ones do.
        const bool same = ProfileName(working) == ProfileName(assigned);
        const wxString sentence =
            same ? _("It will be assigned the working color space.")
                 : _("It will be assigned the default color space and then converted to the working color space.");
        text = missing + "  " + sentence + "\n" + kIndent + _("Embedded") + " -- " + _("(None)") + kIndent +
               _("Assigned") + " -- " + ProfileName(assigned);
        // The conversion line appears only when the names differ. A first image without a profile
        // has just made the assigned profile the default, so it gets this line only if a
        // differently named working profile is set.
        if (!same)
            text += kIndent + _("Converted to") + " -- " + ProfileName(working);
    }
    else if (!IsNone(embedded) && ProfileName(embedded) != ProfileName(working) &&
             ocTip::WouldShow("color profile mismatch"))
    {
        // A first image with its own profile has just supplied the default working profile, so it
        // can get here only when a working profile is chosen by name.
        tipName = "color profile mismatch";
        text = Cor_String(_("%1 contains an embedded color profile that does not match the working color space.  It "
                            "will be converted to the working color space."),
                          path) +
               "\n" + kIndent + _("Embedded") + " -- " + ProfileName(embedded) + kIndent + _("Converted to") + " -- " +
               ProfileName(working);
    }
    if (text.empty())
        return;
    // The text holds a file name: it is shown as it stands, never read as a template.
    ocTip tip(text, tipName, this, 0, wxOK, wxID_CANCEL);
    tip.ShowModal();
}

// Loads the files in sorted path order, reordering the caller's array. A file that is unsupported
// or fails to load does not stop the rest, and the views and the wizard are updated once, after
// the loop.
void ocFrame::DoImportFiles(wxArrayString& paths, int filterIndex)
{
    if (!m_Doc)
        return;
    if (m_Mode != PanoramaModeThumbnails)
        SetMode(PanoramaModeThumbnails, ChoiceKeep);
    paths.Sort();
    ListOfImages& imported = m_Doc->m_ImportedImages;
    for (const wxString& path : paths)
    {
        const int record =
            app->m_importList.FindFilterFor(path, filterIndex, _("Can't import %1 because the file type %2 is not supported."));
        if (record < 0)
            continue;
        // Read before loading, because loading adds to the list. It is worked out afresh for each
        // path, so if the first file fails, the next one still counts as first.
        const bool first = imported.IsEmpty();
        // A new image joins the highlighted ones if the list was empty or its last image is
        // highlighted, so a selection that reaches the end keeps growing. Testing first beforehand
        // keeps GetLast away from an empty list.
        const bool highlight = first || m_Doc->m_HighlightedImages.Find(imported.GetLast()->GetData());
        ocImage* image = nullptr;
        if (ocImport* importer = dynamic_cast<ocImport*>(app->m_importList.Filter(record)))
        {
            // The importer is given the document rather than handing back an image, so the result
            // is read from the list: its first entry if the list was empty before, else its last.
            if (importer->Import(this, m_Doc, path) && !imported.IsEmpty())
                image = first ? imported.GetFirst()->GetData() : imported.GetLast()->GetData();
            if (image && highlight)
                m_Doc->HighlightImage(imported.GetLast()->GetData(), true);
        }
        else
        {
            image = new ocImage;
            image->m_Type = "imported";
            image->SetDocument(m_Doc);
            if (image->OpenFile(path, false))
            {
                image->SetColor(&m_Doc->m_ColorCorrection);
                // The import rotation is applied before the image enters the list. Images from an
                // ocImport filter do not pass through this line.
                image->Rotate(m_ImportRotation);
                if (highlight)
                    m_Doc->HighlightImage(image, true);
                m_Doc->AddImageToList(image, &imported);
            }
            else
            {
                // The image has not joined any list yet, so it is freed here. The null pointer
                // then makes the profile and selection steps below pass over this file.
                delete image;
                image = nullptr;
            }
        }
        // Must come before the profile check, which compares against the default working profile
        // set here.
        if (image && first)
            TakeFirstImageSettings(image);
        if (image && m_Doc->m_EnableColorManagement)
            CheckImportedProfile(image, path, first);

        // Keeps the volume and the trailing separator: "C:\pics\a.jpg" gives "C:\pics\". The
        // folder also becomes the project and save folder, even when the file could not be opened.
        const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        app->m_importFolder = folder;
        app->WriteProfileString("Settings/Recent folders", "import", folder);
        app->m_projectFolder = folder;
        app->m_saveImageFolder = folder;

        if (image && imported.Find(image))
        {
            // The upper strip's selection is dropped so that it does not compete with the new
            // image; CommandStrip prefers the upper strip as long as something is selected there.
            if (ocThumbWindow* upper = UpperStrip())
                upper->SelectImages(nullptr);
            if (ocThumbWindow* lower = LowerStrip())
            {
                lower->SelectImage(image);
                lower->SelectImages(nullptr);
                // Repaints at once instead of waiting for the loop to end, so progress can be seen
                // while further files load.
                Update();
            }
        }
    }
    m_Doc->SetCurrentImage(imported.IsEmpty() ? nullptr : imported.GetLast()->GetData());
    m_Doc->UpdateAllViews(nullptr, nullptr);
    m_Doc->Modify(true);
    WizardUpdate();
}

void ocFrame::OnImportimages(wxCommandEvent&)
{
    DoImportImages();
}

// ---------------------------------------------------------------------------------------------------
// Rotating

ocImage* ocFrame::NewRotatedCopy(ocImage* image, ImageRotation quarterTurns)
{
    // The extension is noted by AddExtensionMenuItems when it finds the ocRotatedImage class.
    // Without it, computed images cannot be turned and the callers get null.
    if (!m_RotatedImageExtension || !m_RotatedImageExtension->m_imageClass || !image)
        return nullptr;
    const wxString section = "-/Rotate image";
    // The settings travel through the profile: they are written here and read back by
    // LoadAttributesFromProfile, so the writes must come first. One turn gives 90 degrees
    // clockwise, two give 180 clockwise, and three give 90 with clockwise false.
    app->WriteProfileFloat(section, "angle", quarterTurns == 2 ? 180.0 : (quarterTurns % 2 ? 90.0 : 0.0));
    app->WriteProfileBool(section, "clockwise", quarterTurns != 3);
    app->WriteProfileBool(section, "crop", false);
    ocImage* copy = dynamic_cast<ocImage*>(m_RotatedImageExtension->m_imageClass->CreateObject());
    if (!copy)
        return nullptr;
    copy->SetSourceImage(image);
    copy->SetDocument(m_Doc);
    copy->SetColor(&m_Doc->m_ColorCorrection);
    copy->LoadAttributesFromProfile("-");
    // On success the copy is handed to the caller, and both callers add it to m_ResultImages.
    if (copy->Create())
        return copy;
    // A copy that cannot be made is dropped without a word.
    delete copy;
    return nullptr;
}

// Turns the active strip's selection or the panorama window's current image, then lets the import
// rotation follow unless it is locked. Cancelling ProcessThumbnails leaves everything as it was.
void ocFrame::DoRotateSelected(ImageRotation quarterTurns)
{
    if (ProcessThumbnails(m_Mode != PanoramaModeThumbnails) == wxID_CANCEL)
        return;
    wxBusyCursor busy;
    // The double remainder keeps the value within 0 to 3 even for a negative sum: 3 + 2 gives 1,
    // and -1 gives 3. It is only a starting value; an image turned in place replaces it with its
    // own rotation.
    ImageRotation rotation = ((quarterTurns + m_ImportRotation) % 4 + 4) % 4;
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    if (m_Doc && active)
    {
        if (ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(active))
        {
            const std::vector<ocImage*> images = ImagesOf(strip->SortSelectedImages());
            // With nothing selected in thumbnails mode the command offers to turn all imported
            // images. DoRotateImported marks the document and sets the import rotation itself,
            // hence the return.
            if (images.empty() && m_Mode == PanoramaModeThumbnails)
            {
                ocTip tip(_("This command rotates the selected images.  If you use it when no images are selected, it "
                            "rotates all imported images."),
                          "rotate all imported images", this, ocID_ROTATE_RIGHT_90, wxOK | wxCANCEL, wxID_OK);
                if (tip.ShowModal() != wxID_CANCEL)
                    DoRotateImported(quarterTurns);
                return;
            }
            ListOfImages copies;
            for (ocImage* image : images)
                if (ReadFromFile(image))
                {
                    image->Rotate(quarterTurns);
                    // With several images turned in place, the last one in the sorted selection
                    // decides the rotation for later imports.
                    rotation = image->m_Rotation;
                }
                else if (ocImage* copy = NewRotatedCopy(image, quarterTurns))
                {
                    m_Doc->AddImageToList(copy, &m_Doc->m_ResultImages);
                    copy->LoadRaw(QualityNormal);
                    copy->SwapOut(true);
                    copies.Append(copy);
                }
            // The new copies become the selection in the upper strip and the lower one is cleared,
            // so a following command acts on the copies.
            if (!copies.IsEmpty())
            {
                if (ocThumbWindow* lower = LowerStrip())
                    lower->SelectImages(nullptr);
                if (ocThumbWindow* upper = UpperStrip())
                    upper->SelectImages(&copies);
            }
        }
        else if (ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(active))
        {
            ocImage* current = window->GetCurrentImage();
            if (ReadFromFile(current))
            {
                current->Rotate(quarterTurns);
                rotation = current->m_Rotation;
            }
            else
            {
                // The copy is shown in single image mode. If the colour tool does not hide or the
                // mode change is refused, nothing is turned and the import rotation stays as it
                // is.
                if (!HideColorTool() || !SetMode(PanoramaModeSingleImage, ChoiceKeep))
                    return;
                ocImage* copy = NewRotatedCopy(current, quarterTurns);
                if (!copy)
                    return;
                // The window is asked for again because the mode has just been set, and the
                // earlier pointer is not relied on.
                window = GetPanoramaWindow();
                window->SetResultImage(nullptr);
                m_Doc->AddImageToList(copy, &m_Doc->m_ResultImages);
                SetCurrentImage(copy, nullptr);
            }
        }
        m_Doc->Modify(true);
        m_Doc->UpdateAllViews(nullptr, nullptr);
    }
    if (!m_LockRotation)
        SetImportRotation(rotation);
}

void ocFrame::OnRotateright90(wxCommandEvent&)
{
    DoRotateSelected(1);
}

void ocFrame::OnRotateleft90(wxCommandEvent&)
{
    // Three quarter turns to the right equal one to the left. NewRotatedCopy recognises 3 as the
    // anticlockwise case.
    DoRotateSelected(3);
}

void ocFrame::OnRotate180(wxCommandEvent&)
{
    DoRotateSelected(2);
}

// ---------------------------------------------------------------------------------------------------
// Deleting

void ocFrame::OnDeleteimages(wxCommandEvent&)
{
    wxBusyCursor busy;
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    // In a panorama window the command removes decorations, not images.
    if (ocPanoramaWindow* shown = dynamic_cast<ocPanoramaWindow*>(active))
    {
        shown->DeleteDecorations();
        return;
    }
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(active);
    if (!strip || !m_Doc)
        return;
    const std::vector<ocImage*> selected = ImagesOf(strip->SelectedImages());
    if (selected.empty())
        return;

    // Marks what depends on the selection, then unmarks the selection itself. If B is made from A
    // and both are selected, B does not block the deletion; an unselected C made from A stays
    // marked and does.
    ocImage::UnmarkAll();
    for (ocImage* image : selected)
        image->MarkDependents();
    // A separate loop, because marking the dependents of a later image could mark an earlier one
    // again.
    for (ocImage* image : selected)
        image->Mark(false);
    // Only result images can block the deletion. Alignment views that lose a side are deleted
    // further down instead.
    for (ocImage* image : m_Doc->m_ResultImages)
        if (image->IsMarked())
        {
            app->MessageBox(Cor_Message(_("Cannot delete because other image(s) depend on the selected image(s).")),
                            wxOK | wxICON_ERROR, 0);
            return;
        }

    // Collected before the deletion, so that each view can be checked against m_AllImages
    // afterwards.
    std::vector<ocAlignImage*> views;
    for (ocImage* image : m_Doc->m_AllImages)
        if (ocAlignImage* view = dynamic_cast<ocAlignImage*>(image))
            views.push_back(view);
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (window)
    {
        // Hides the preview rectangle, drops the decorations and clears their changed flag, so no
        // pending edit outlives the image it was made on.
        auto cleanUp = [window]() {
            window->ShowPreviewRect(false);
            window->DiscardDecorations(nullptr);
            window->SetDecorationsDidChange(false);
        };
        if (window->GetResultImage() && Holds(selected, window->GetResultImage()))
        {
            DeactivateResultImage(wxID_OK);
            cleanUp();
        }
        if (Holds(selected, window->GetCurrentImage()))
            cleanUp();
        for (ocAlignImage* view : views)
            if (!Holds(selected, view->m_Left) || !Holds(selected, view->m_Right))
                cleanUp();
    }

    ListOfImages doomed;
    for (ocImage* image : selected)
        doomed.Append(image);
    m_Doc->DeleteImages(&doomed);
    // The view itself is looked up first, by pointer value, because it may have gone with the
    // selection; only a view still listed may have m_Left and m_Right read. It goes when either
    // side is gone.
    for (ocAlignImage* view : views)
        if (m_Doc->m_AllImages.Find(view) &&
            (!m_Doc->m_AllImages.Find(view->m_Left) || !m_Doc->m_AllImages.Find(view->m_Right)))
            m_Doc->DeleteImage(view);
    // Images that stay but have lost their source must let go of the pointer to it.
    for (ocImage* image : m_Doc->m_AllImages)
        if (image->m_Source && !m_Doc->m_AllImages.Find(image->m_Source))
            image->ResetSourceImage();
    ForgetDeletedWizardImages();

    window = GetPanoramaWindow();
    // With no current image left, the step panel closes and the modes that work on a single image
    // give way to thumbnails. The range test relies on the order of the mode constants from trim
    // rectangle to hotspots.
    if (window && !window->GetCurrentImage())
    {
        CloseStepPanel();
        if (m_Mode == PanoramaModeSingleImage || (m_Mode >= PanoramaModeTrimRectangle && m_Mode <= PanoramaModeHotspots))
            SetMode(PanoramaModeThumbnails, ChoiceKeep);
    }
    WizardUpdate();
}

// The wizard's results are plain pointers that deletion does not clear, so this has to run after
// images have left m_AllImages. A pointer still found in the list is kept.
void ocFrame::ForgetDeletedWizardImages()
{
    // Only the pointers' values are compared: the images they named may be gone.
    for (ocImage** result : {&m_WizardSharpened, &m_WizardResized, &m_WizardCropped})
        if (*result && !m_Doc->m_AllImages.Find(*result))
            *result = nullptr;
    if (m_WizSave && m_WizSave->m_FinalImage && !m_Doc->m_AllImages.Find(m_WizSave->m_FinalImage))
        m_WizSave->m_FinalImage = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sources and modes

bool ocFrame::ShowSourceOf(ocImage* image)
{
    wxBusyCursor busy;
    if (!image || !HideColorTool() || !DeactivateResultImage(-1))
        return false;
    if (ocMultiSourceImage* multi = dynamic_cast<ocMultiSourceImage*>(image))
    {
        ListOfImages sources;
        const bool panorama = dynamic_cast<ocPanoramaImage*>(image) != nullptr;
        // A panorama's direct sources are intermediate images, so each one's own m_Source is shown
        // instead; other multi-source images show their sources directly. Null entries are left
        // out.
        for (ocImage* source : *multi->GetSourceImages())
            if (ocImage* shown = panorama ? source->m_Source : source)
                sources.Append(shown);
        if (sources.IsEmpty())
            return false;
        // Must come before the strips are fetched: LowerStrip gives null outside thumbnails mode.
        SetMode(PanoramaModeThumbnails, ChoiceKeep);
        ocThumbWindow* upper = UpperStrip();
        ocThumbWindow* lower = LowerStrip();
        ocImage* first = sources.GetFirst()->GetData();
        // The first source alone picks the strip, the upper one if it lists that image, else the
        // lower. If neither does, the method gives false with the mode already changed.
        ocThumbWindow* strip = upper && upper->GetImageList() && upper->GetImageList()->Find(first) ? upper : lower;
        if (!strip || !strip->GetImageList() || !strip->GetImageList()->Find(first))
            return false;
        for (ocThumbWindow* other : {upper, lower})
            if (other && other != strip)
                other->SelectImages(nullptr);
        strip->SelectImages(&sources);
        return true;
    }
    // An image with a single source opens that source instead of selecting thumbnails; without a
    // source the answer is false.
    return image->m_Source && ActivateImage(image->m_Source, image);
}

void ocFrame::OnShowsource(wxCommandEvent&)
{
    ShowSourceOf(GetCurrentImage());
}

void ocFrame::OnImportmode(wxCommandEvent&)
{
    SetMode(PanoramaModeThumbnails, ChoiceKeep);
}

void ocFrame::OnHotspot(wxCommandEvent&)
{
    wxBusyCursor busy;
    // Read before the mode changes, so that the same image can be made current again in hotspots
    // mode.
    ocImage* current = GetCurrentImage();
    if (SetMode(PanoramaModeHotspots, ChoiceKeep))
        SetCurrentImage(current, nullptr);
}
