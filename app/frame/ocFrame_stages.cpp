// The processing stages run as commands outside the wizard: stitching the command images, cloning
// the stitch of the last panorama over other images, and making new images from the current image
// (through the mode's preview, or a modal settings dialog) or from each selected thumbnail.
#include "frame/ocFrame.h"
#include "frame/ocPanoramicCheck.h"

#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocColorTool.h"
#include "dialogs/ocConvertPanorama.h"
#include "dialogs/ocFilter.h"
#include "dialogs/ocUnsharpDialog.h"
#include "dialogs/ocResize.h"

#include "align/ocAlignableImage.h"
#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <vector>

namespace
{
// Copies the pointers, not the images, so a caller can go on looping while the list it came from
// changes. A null list gives an empty vector.
std::vector<ocImage*> ImagesOf(const ListOfImages* list)
{
    return list ? std::vector<ocImage*>(list->begin(), list->end()) : std::vector<ocImage*>();
}

void ShowError(const wxString& text)
{
    app->MessageBox(text, wxOK | wxICON_ERROR, 0);
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Stitching

const ListOfImages* ocFrame::ImagesToStitch()
{
    // Either strip may be missing, and its entries are then null. All four lists are fetched
    // before the choice is made, so both selections are sorted even when only the first is used.
    ocThumbWindow* upper = UpperStrip();
    ocThumbWindow* lower = LowerStrip();
    // The selection comes before the whole list, the results before the imported images.
    const ListOfImages* candidates[] = {upper ? upper->SortSelectedImages() : nullptr,
                                        lower ? lower->SortSelectedImages() : nullptr,
                                        upper ? upper->GetImageList() : nullptr,
                                        lower ? lower->GetImageList() : nullptr};
    // The first list with anything in it wins whole; lists are never merged. With nothing selected
    // above and two images selected below, those two are stitched even if the upper strip is full
    // of results.
    for (const ListOfImages* candidate : candidates)
        if (candidate && !candidate->IsEmpty())
            return candidate;
    return nullptr;
}

void ocFrame::Stitch(bool connectEnds)
{
    if (!m_Doc)
        return;
    wxBusyCursor busy;
    const ListOfImages* images = ImagesToStitch();
    if (!images)
        return;
    // No panorama means an early return, before the mode, the current image or the document's
    // modified state has changed.
    ocPanoramaImage* panorama = m_Doc->Stitch(images, connectEnds);
    if (!panorama)
        return;
    // The mode is switched first so that the new panorama is shown in panorama mode, and the zoom
    // comes last because it is meant for that image.
    SetMode(PanoramaModePanorama, ChoiceKeep);
    SetCurrentImage(panorama, nullptr);
    m_Doc->Modify(true);
    ZoomHeight(true);
}

void ocFrame::OnStitchmode(wxCommandEvent&)
{
    Stitch(false);
}

void ocFrame::OnStitch360(wxCommandEvent&)
{
    Stitch(true);
}

// Decides what a command works on. wxID_YES means the thumbnails of the active strip, wxID_NO the
// image in the panorama window, and wxID_CANCEL that the command must stop. wxID_NO is returned
// only when there is a window, so the caller can count on a current-image view.
int ocFrame::ProcessThumbnails(bool activate)
{
    ocImage* current = GetCurrentImage();
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocThumbWindow* strip = UpperStrip();
    // The upper strip is preferred; the lower one is used only when nothing is selected in the
    // upper.
    if (strip && strip->SelectedImages()->IsEmpty() && LowerStrip())
        strip = LowerStrip();
    if (!HideColorTool())
        return wxID_CANCEL;
    if (!strip)
        return window ? wxID_NO : wxID_CANCEL;
    const ListOfImages* selection = strip->SelectedImages();

    // Without a panorama window there is no choice to offer, so no question is asked and the strip
    // is made active even if its selection is empty. NewImagesOfThumbnails checks for that case
    // itself.
    if (!window)
        strip->SetActive();
    else
    {
        const size_t count = selection->GetCount();
        // No question is needed when nothing is selected or when the only selected thumbnail is
        // the current image already. One different thumbnail, or two and more, does lead to the
        // question.
        if (count == 0 || (count == 1 && selection->GetFirst()->GetData() == current))
            return wxID_NO;
        const wxString question =
            count == 1 ? _("You have selected a thumbnail image that is different from the current image.  Do you "
                           "want to apply this command to the selected thumbnail?\n\nYes -- Apply command to the "
                           "selected thumbnail.\nNo -- Apply command to the current image.\nCancel -- Cancel the "
                           "command.")
                       : _("You have selected a group of thumbnail images.  Do you want to apply this command to the "
                           "selected thumbnails?\n\nYes -- Apply command to the selected thumbnails.\nNo -- Apply "
                           "command to the current image.\nCancel -- Cancel the command.");
        switch (app->MessageBox(Cor_Message(question), wxYES_NO | wxCANCEL | wxICON_QUESTION, 0))
        {
        case wxID_YES:
            // The result image is dealt with before the mode changes. If that is refused, the
            // whole command is cancelled with the mode as it was.
            if (!DeactivateResultImage(-1))
                return wxID_CANCEL;
            SetMode(PanoramaModeThumbnails, ChoiceKeep);
            strip->SetActive();
            break;
        case wxID_NO:
            // The user chose the current image, so the strip's selection is made to agree with it.
            strip->SelectImage(current);
            window->SetActive();
            return wxID_NO;
        default:
            return wxID_CANCEL;
        }
    }
    // The strip is looked up again through the active window, which SetActive is expected to have
    // set above. Only a single selected image is activated; a group has no one image to show.
    if (activate)
        if (ocThumbWindow* active = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive))
            if (active->SelectedImages()->GetCount() == 1)
                ActivateImage(active->SelectedImages()->GetFirst()->GetData(), nullptr);
    return wxID_YES;
}

// ---------------------------------------------------------------------------------------------------
// Cloning a stitch

void ocFrame::OnStitchForHdr(wxCommandEvent&)
{
    // The checks run left to right, so the result image is deactivated only when there is a
    // document and the colour tool could be hidden.
    if (!m_Doc || !HideColorTool() || !DeactivateResultImage(-1))
        return;
    const std::vector<ocImage*> selected = ImagesOf(CommandSelection());
    const wxString intro = wxString(_("This command uses the selected images to create a new panorama that is "
                                      "stitched identically to the final image in the upper thumbnail list.")) +
                           "\n\n";
    // This scan only picks the right message: no panorama at all, or a final image not made from
    // one. It also proves that the result list is not empty, which GetLast below relies on.
    bool anyPanorama = false;
    for (ocImage* image : m_Doc->m_ResultImages)
        anyPanorama = anyPanorama || dynamic_cast<ocPanoramaImage*>(image);
    if (!anyPanorama)
    {
        ShowError(Cor_Message(intro + _("You must stitch a panorama normally before using this command.")));
        return;
    }
    ocImage* last = m_Doc->m_ResultImages.GetLast()->GetData();
    ocImage* model = last;
    // Walks from the final image back through its single-source stages. For a sharpened, resized
    // panorama it passes the two stages and stops at the panorama. A chain that ends in null also
    // stops it, and the cast below then gives null.
    while (ocSingleSourceImage* stage = dynamic_cast<ocSingleSourceImage*>(model))
        model = stage->m_Source;
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(model);
    if (!panorama)
    {
        ShowError(Cor_Message(intro + _("The final image in the upper thumbnail list must be derived from a panorama.")));
        return;
    }
    const std::vector<ocImage*> wrappers = ImagesOf(panorama->GetSourceImages());
    // A panorama with connected ends holds its first image again at the end, so four photographs
    // make five wrappers and a count of 4. The user must select the four, not five.
    const size_t count = wrappers.size() - (panorama->GetConnectEnds() ? 1 : 0);
    if (selected.size() != count || count == 0)
    {
        ShowError(Cor_Message(intro + _("You must select the same number of images (%1!d!) as you used in the "
                                        "existing panorama."),
                              static_cast<int>(count)));
        return;
    }
    for (size_t i = 0; i < wrappers.size(); ++i)
    {
        // The modulo brings the repeated wrapper back to its first image: with a count of 4,
        // wrapper 4 is compared with selected image 0. The zero test above keeps the divisor
        // valid.
        const ocImage* wrapped = wrappers[i]->m_Source;
        const ocImage* replacement = selected[i % count];
        if (!wrapped || wrapped->m_Width != replacement->m_Width || wrapped->m_Height != replacement->m_Height)
        {
            ShowError(Cor_Message(intro + _("The selected images must be exactly the same size as the ones used in "
                                            "the existing panorama.")));
            return;
        }
    }

    // The chain from the final image down to the panorama is copied; the copies refer to each other.
    std::vector<ocImage*> clones{last->Clone()};
    // Each copy is pointed at the copy of its source, never at the original. The clones run from
    // the final image to the panorama; if the final image is the panorama itself, the loop does
    // not run and there is one clone.
    for (ocImage* original = last; original != panorama; original = original->m_Source)
    {
        ocImage* source = original->m_Source->Clone();
        clones.back()->SetSourceImage(source);
        clones.push_back(source);
    }
    // The plain cast holds because the loop ends exactly at the panorama, so the last clone is a
    // copy of it.
    ocPanoramaImage* copy = static_cast<ocPanoramaImage*>(clones.back());
    size_t position = 0;
    // The selected images replace the old ones in wrapper order, which is how each takes over the
    // placement of its counterpart. The fifth wrapper of a closed ring of four gets selected image
    // 0 again.
    for (ocImage* wrapper : ImagesOf(copy->GetSourceImages()))
        wrapper->SubstituteSourceImage(wrapper->m_Source, selected[position++ % count]);
    // The clones are added in reverse, the panorama first, so each source enters the document
    // before the stage built on it.
    for (auto clone = clones.rbegin(); clone != clones.rend(); ++clone)
        m_Doc->AddImageToList(*clone, &m_Doc->m_ResultImages);
    SetMode(PanoramaModeSingleImage, ChoiceKeep);
    SetCurrentImage(clones.front(), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// New images

ocImage* ocFrame::NewStage(StageKind kind, ocImage* source)
{
    // Builds a stage from the settings the document holds now, so a dialog must have stored its
    // answers there first. The result is not yet computed or listed; the caller calls a create
    // method, then adds it to the document or deletes it.
    ocImage* stage = nullptr;
    switch (kind)
    {
    case StageKind::Enhance:
    {
        ocFilterImage* filter = new ocFilterImage(source);
        filter->m_Type = "enhanced";
        filter->SetDocument(m_Doc);
        // Filtering and sharpening keep the size of the source; only the resize case below takes
        // its size from the document.
        filter->SetWidthAndHeight(source->m_Width, source->m_Height);
        filter->SetCircularlySymmetric(m_Doc->m_CircularlySymmetric);
        filter->SetFilterGeneration(m_Doc->m_Generator);
        filter->SetHorizontallySymmetric(m_Doc->m_HorizontallySymmetric);
        filter->SetNormalize(m_Doc->m_Normalize);
        filter->SetSeparable(m_Doc->m_Separable);
        filter->SetStyle(m_Doc->m_FilterType);
        filter->SetVerticallySymmetric(m_Doc->m_VerticallySymmetric);
        filter->SetKernel(m_Doc->m_Kernel);
        stage = filter;
        break;
    }
    case StageKind::Sharpen:
    {
        ocUnsharpImage* sharpen = new ocUnsharpImage(source);
        sharpen->m_Type = "sharpened";
        sharpen->SetDocument(m_Doc);
        sharpen->SetWidthAndHeight(source->m_Width, source->m_Height);
        sharpen->SetAmount(m_Doc->m_SharpenAmount);
        sharpen->SetRadius(m_Doc->m_SharpenRadius);
        sharpen->SetThreshold(m_Doc->m_SharpenThreshold);
        stage = sharpen;
        break;
    }
    case StageKind::Resize:
        stage = new ocResampledImage(source, m_Doc->m_NewWidth, m_Doc->m_NewHeight, true, m_Doc->m_AspectStyle,
                                     "resized", 0, 0);
        break;
    case StageKind::Convert:
        stage = new ocConvertedImage(source);
        stage->m_Type = "converted";
        stage->SetDocument(m_Doc);
        stage->SetProjection(m_Doc->m_NewProjection);
        break;
    case StageKind::Crop:
        // Cropping has no stage here, and the null tells AddResultsOf to skip the source.
        return nullptr;
    }
    // Steps common to all kinds. The resize case relies on this call, as it does not set the
    // document itself.
    stage->SetDocument(m_Doc);
    stage->SetColor(&m_Doc->m_ColorCorrection);
    return stage;
}

bool ocFrame::ConvertibleShown(ocImage* image)
{
    switch (PanoramicState(image))
    {
    case Panoramic::No:
        ShowError(Cor_Message(_("Cannot convert this image because it is not based on a panoramic image.")));
        return false;
    case Panoramic::Altered:
        ShowError(Cor_Message(_("Cannot convert this image because its panoramic image composition was altered.")));
        return false;
    default:
        return true;
    }
}

// Returns the images that can be converted, in their given order. An empty result means stop,
// whether none qualified or the user declined. Callers need not show a message of their own.
std::vector<ocImage*> ocFrame::ConvertibleAmong(const std::vector<ocImage*>& images)
{
    std::vector<ocImage*> remaining;
    int notPanoramic = 0;
    int altered = 0;
    for (ocImage* image : images)
        switch (PanoramicState(image))
        {
        case Panoramic::No:
            ++notPanoramic;
            break;
        case Panoramic::Altered:
            ++altered;
            break;
        default:
            remaining.push_back(image);
            break;
        }
    // Nothing is left to offer, so this is an error and not a question. The counts choose the
    // wording: both kinds of failure, only altered ones, or otherwise not panoramic.
    if (remaining.empty())
    {
        if (notPanoramic && altered)
            ShowError(Cor_Message(_("Cannot convert the images because some are not based on panoramic images and "
                                    "others have had their panoramic image composition altered.")));
        else if (altered)
            ShowError(Cor_Message(_("Cannot convert the images because their panoramic image compositions were "
                                    "altered.")));
        else
            ShowError(Cor_Message(_("Cannot convert the images because they are not based on panoramic images.")));
        return remaining;
    }
    if (!notPanoramic && !altered)
        return remaining;
    wxString reason;
    // With five images, two not panoramic and one altered, two remain and the reason names both
    // causes. Cancel empties the result, so not even the convertible ones are processed.
    if (notPanoramic && altered)
        reason = _("Cannot convert some of the images because some are not based on panoramic images and others "
                   "have had their panoramic image composition altered.");
    else if (notPanoramic)
        reason = _("Cannot convert some of the images because they are not based on panoramic images.");
    else
        reason = _("Cannot convert some of the images because their panoramic image compositions were altered.");
    const wxString question = reason + "\n\n" + _("Convert the panoramas that can be converted?");
    if (app->MessageBox(Cor_Message(question), wxOK | wxCANCEL | wxICON_QUESTION, 0) == wxID_CANCEL)
        remaining.clear();
    return remaining;
}

// The stage over the image window's current image, made through the stage's modal dialog.
void ocFrame::NewImageOfCurrent(StageKind kind)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* current = window->GetCurrentImage();
    // Conversion is checked before the mode switch and the dialog, so an unsuitable image is
    // refused while the view is still unchanged.
    if (!current || (kind == StageKind::Convert && !ConvertibleShown(current)))
        return;
    if (!SetMode(PanoramaModeSingleImage, ChoiceKeep))
        return;
    SetCurrentImage(current, nullptr);
    // The window is fetched again because the mode switch may have replaced the one held above.
    window = GetPanoramaWindow();
    int answer = wxID_CANCEL;
    // Only resize and convert reach this method, so every kind but resize can be taken as convert.
    // The dialog lives just for this statement; its settings are read from the document
    // afterwards.
    if (kind == StageKind::Resize)
        answer = ocResize(m_Doc, current, this, wxString(), wxDefaultPosition).ShowModal();
    else
        answer = ocConvertPanorama(m_Doc, current, this, wxString(), wxDefaultPosition).ShowModal();
    if (answer != wxID_OK)
        return;
    ocImage* image = NewStage(kind, current);
    // Until it joins the document's list the image belongs to this method, so a failure must
    // delete it.
    if (!image->CreateFromDecorations(window->GetDecorationList()))
    {
        delete image;
        return;
    }
    if (kind == StageKind::Resize)
        image->SetDecorations(window->GetDecorationList());
    // The window's result image is cleared before the new image is listed and made current.
    window->SetResultImage(nullptr);
    m_Doc->AddImageToList(image, &m_Doc->m_ResultImages);
    SetCurrentImage(image, nullptr);
}

// The stage over each selected thumbnail, with the settings of one modal run of the dialog.
void ocFrame::NewImagesOfThumbnails(StageKind kind)
{
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive);
    // The active window may be something other than a strip; the cast then gives null and the
    // command ends quietly.
    if (!strip || !strip->SelectedImages() || strip->SelectedImages()->IsEmpty())
        return;
    // The pointers are copied before the dialog opens, so the work list stays as it was when the
    // command began.
    std::vector<ocImage*> images = ImagesOf(strip->SortSelectedImages());
    int answer = wxID_CANCEL;
    switch (kind)
    {
    case StageKind::Resize:
        answer = ocResize(m_Doc, nullptr, this, wxString(), wxDefaultPosition).ShowModal();
        break;
    case StageKind::Convert:
        answer = ocConvertPanorama(m_Doc, nullptr, this, wxString(), wxDefaultPosition).ShowModal();
        break;
    default:
        // These dialogs are on the heap, so the answer is read before Destroy is called. A kind
        // without a dialog leaves the answer at cancel.
        if (ocCompletion* dialog = NewStageDialog(kind))
        {
            answer = dialog->ShowModal();
            dialog->Destroy();
        }
        break;
    }
    if (answer != wxID_OK)
        return;
    // Filtering waits until the dialog is accepted, so a user who cancels sees no message about
    // unsuitable images.
    if (kind == StageKind::Convert)
        images = ConvertibleAmong(images);

    AddResultsOf(images, [this, kind](ocImage* source) { return NewStage(kind, source); });
}

// One failed source does not stop the rest: a null stage is skipped, one that cannot be created is
// deleted, and the loop goes on. Five sources with one failure give four new images.
void ocFrame::AddResultsOf(const std::vector<ocImage*>& sources, const std::function<ocImage*(ocImage*)>& make)
{
    ListOfImages made;
    for (ocImage* source : sources)
    {
        ocImage* image = make(source);
        if (!image)
            continue;
        if (!image->Create())
        {
            delete image;
            continue;
        }
        m_Doc->AddImageToList(image, &m_Doc->m_ResultImages);
        // Computed once now, then kept on disk: a long selection must not hold every result in memory.
        image->LoadRaw(QualityNormal);
        image->SwapOut(true);
        made.Append(image);
    }
    // The lower selection is cleared and the upper one set to the new images, so a following
    // command starts from these results.
    if (ocThumbWindow* lower = LowerStrip())
        lower->SelectImages(nullptr);
    if (ocThumbWindow* upper = UpperStrip())
        upper->SelectImages(&made);
}

// The settings dialog of a stage run over thumbnails without its mode's preview.
ocCompletion* ocFrame::NewStageDialog(StageKind kind)
{
    // The caller owns the dialog and must destroy it. Null is returned for kinds that have no
    // dialog here: resize and convert build theirs in NewImagesOfThumbnails, and crop has none.
    if (kind == StageKind::Enhance)
        return new ocFilter(m_Doc, nullptr, this, wxString(), wxDefaultPosition);
    if (kind == StageKind::Sharpen)
        return new ocUnsharpDialog(m_Doc, nullptr, this, wxString(), wxDefaultPosition);
    return nullptr;
}

// All five commands come through here. The path depends on whether a panorama window exists after
// ProcessThumbnails has run, not on its yes or no, since answering yes switches to thumbnail mode.
void ocFrame::NewImageCommand(StageKind kind)
{
    if (!m_Doc || ProcessThumbnails(true) == wxID_CANCEL)
        return;
    wxBusyCursor busy;
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!window)
    {
        // Cropping needs the window's preview, so with thumbnails alone it does nothing.
        if (kind != StageKind::Crop)
            NewImagesOfThumbnails(kind);
        return;
    }
    // Crop, enhance and sharpen each have a mode with a preview. The last value is only a marker
    // for resize and convert, which use a modal dialog; it is tested below and never passed to
    // SetMode.
    const PanoramaMode preview = kind == StageKind::Crop      ? PanoramaModeCrop
                                 : kind == StageKind::Enhance ? PanoramaModeEnhance
                                 : kind == StageKind::Sharpen ? PanoramaModeSharpen
                                                              : PanoramaModeOverlapPending;
    if (preview == PanoramaModeOverlapPending)
    {
        NewImageOfCurrent(kind);
        return;
    }
    // The mode builds the preview and its step panel; approving keeps it.
    ocImage* current = window->GetCurrentImage();
    // The current image was noted before the switch so that it can be set again in the new mode.
    // If the switch is refused, nothing more happens.
    if (SetMode(preview, ChoiceKeep))
        SetCurrentImage(current, nullptr);
}

void ocFrame::OnCrop(wxCommandEvent&)
{
    NewImageCommand(StageKind::Crop);
}

void ocFrame::OnEnhance(wxCommandEvent&)
{
    NewImageCommand(StageKind::Enhance);
}

void ocFrame::OnSharpen(wxCommandEvent&)
{
    NewImageCommand(StageKind::Sharpen);
}

void ocFrame::OnResize(wxCommandEvent&)
{
    NewImageCommand(StageKind::Resize);
}

void ocFrame::OnConvertPanorama(wxCommandEvent&)
{
    NewImageCommand(StageKind::Convert);
}
