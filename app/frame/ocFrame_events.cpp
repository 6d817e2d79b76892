// The program's own events that other windows post to the frame (a mode switch, re-opening a
// resized, converted or extension-made result, the end of hotspot editing) and the tools of the
// loaded extensions.
#include "frame/ocFrame.h"

#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocConvertPanorama.h"
#include "dialogs/ocResize.h"

#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocExtensionInfo.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocResampledImage.h"

#include <wx/dialog.h>

#include <vector>

namespace
{
// The style of an extension's tool window: caption, system menu, close box, tab traversal and a
// tool window's frame.
const long kToolStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxFRAME_TOOL_WINDOW;

// The first extension with a matching command id wins. Null tells OnExtension that the id belongs
// to no loaded extension.
ocExtensionInfo* ExtensionWithCommand(int id)
{
    for (ocExtensionInfo* info : app->m_extensions)
        if (info->m_commandId == id)
            return info;
    return nullptr;
}

// Class pointers are compared for identity, so an image of a class derived from an extension's
// class does not match. The test of cls keeps a null class from matching an extension that has no
// image class.
ocExtensionInfo* ExtensionWithClass(const wxClassInfo* cls)
{
    for (ocExtensionInfo* info : app->m_extensions)
        if (cls && info->m_imageClass == cls)
            return info;
    return nullptr;
}

// The object is made through wxWidgets' run-time class information, so the frame needs no
// knowledge of the extension's own type. Null means no image class, or one whose objects are no
// ocImage.
ocImage* NewExtensionImage(const ocExtensionInfo* info)
{
    return info->m_imageClass ? dynamic_cast<ocImage*>(info->m_imageClass->CreateObject()) : nullptr;
}

ocProfile* NewExtensionDialog(const ocExtensionInfo* info)
{
    return info->m_dialogClass ? dynamic_cast<ocProfile*>(info->m_dialogClass->CreateObject()) : nullptr;
}

wxString TitleOf(const ocExtensionInfo* info)
{
    return info->m_dialogTitle ? wxString(info->m_dialogTitle) : wxString();
}
}  // namespace

// Both conditions are needed: an image with hotspots that is re-opened before the wizard's last
// step is still shown as a single image.
PanoramaMode ocFrame::ResultModeFor(ocImage* image) const
{
    return !image->GetHotspots()->IsEmpty() && WizardAtEnd() ? PanoramaModeHotspots : PanoramaModeSingleImage;
}

// Last step shared by the resize, convert and extension handlers. It turns the window's result
// image into the current image, so the window must let go of it first. The decorations are read
// before the mode changes, and the window is not used after SetMode.
void ocFrame::FinishReopened(ocPanoramaWindow* window, ocImage* image)
{
    image->SetDecorations(window->GetDecorationList());
    window->SetResultImage(nullptr);
    SetMode(ResultModeFor(image), ChoiceKeep);
    SetCurrentImage(image, nullptr);
    m_Doc->Modify(true);
}

void ocFrame::OnOC_SetMode(ocEvent& event)
{
    SetMode(event.m_mode, ChoiceKeep);
}

void ocFrame::OnOC_Resize(ocEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    // The cast is the guard: without a window, or with a result of another kind, the event does
    // nothing.
    ocResampledImage* image = window ? dynamic_cast<ocResampledImage*>(window->GetResultImage()) : nullptr;
    if (!m_Doc || !image)
        return;
    // The document's fields are preset from the image so that the comparison after the dialog
    // shows what changed. For an image of 4000 x 1000, fields of 2000 x 500 cause a rebuild, while
    // unchanged fields go straight to FinishReopened.
    m_Doc->m_NewWidth = image->m_Width;
    m_Doc->m_NewHeight = image->m_Height;
    m_Doc->m_AspectStyle = image->m_AspectStyle;
    if (ocResize(m_Doc, GetCurrentImage(), this, wxString(), wxDefaultPosition).ShowModal() != wxID_OK)
        return;
    // The same size again leaves the image made as it is.
    if (m_Doc->m_NewWidth != image->m_Width || m_Doc->m_NewHeight != image->m_Height ||
        m_Doc->m_AspectStyle != image->m_AspectStyle)
    {
        // The new size and aspect style must be set before CreateFromDecorations, which builds the
        // image from them. If that fails, FinishReopened is skipped and the mode and current image
        // stay as they were.
        image->Invalidate();
        image->SetWidthAndHeight(m_Doc->m_NewWidth, m_Doc->m_NewHeight);
        image->SetAspectStyle(m_Doc->m_AspectStyle);
        if (!image->CreateFromDecorations(window->GetDecorationList()))
            return;
    }
    FinishReopened(window, image);
}

void ocFrame::OnOC_ConvertPanorama(ocEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocConvertedImage* image = window ? dynamic_cast<ocConvertedImage*>(window->GetResultImage()) : nullptr;
    if (!m_Doc || !image)
        return;
    // Preset from the image, as for resizing, so that an untouched projection compares equal
    // below.
    m_Doc->m_NewProjection = image->m_Projection;
    if (ocConvertPanorama(m_Doc, GetCurrentImage(), this, wxString(), wxDefaultPosition).ShowModal() != wxID_OK)
        return;
    // The same projection again leaves the image made as it is.
    if (m_Doc->m_NewProjection != image->m_Projection)
    {
        image->Invalidate();
        image->SetProjection(m_Doc->m_NewProjection);
        if (!image->CreateFromDecorations(window->GetDecorationList()))
            return;
    }
    FinishReopened(window, image);
}

void ocFrame::OnOC_Extension(ocEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* image = window ? window->GetResultImage() : nullptr;
    // The tool is found by the class of the result image; the event itself is not consulted.
    ocExtensionInfo* info = image ? ExtensionWithClass(image->GetClassInfo()) : nullptr;
    if (!m_Doc || !info)
        return;
    // The document's settings for this image type carry values both ways: from the image before
    // the tool opens, and for a modal tool back into the image after OK.
    ocImage* prototype = m_Doc->AttributesForImageType(image->GetClassInfo());
    if (info->m_kind == 0)
    {
        ocProfile* dialog = dynamic_cast<ocProfile*>(image->Dialog());
        if (!dialog)
            return;
        dialog->SetDoc(m_Doc);
        dialog->SetSource(GetCurrentImage());
        prototype->LoadAttributesFrom(image);
        if (dialog->ShowModal() == wxID_OK)
        {
            image->Invalidate();
            image->LoadAttributesFrom(prototype);
            if (image->CreateFromDecorations(window->GetDecorationList()))
                FinishReopened(window, image);
        }
        // Reached after Cancel and after a failed build too, so the dialog goes away in each case.
        dialog->Destroy();
    }
    else if (info->m_kind == 1)
    {
        // This kind is modeless: the handler returns while the panel is open and rebuilds nothing
        // itself. The old panel is closed first because OpenExtensionPanel overwrites m_StepPanel.
        CloseStepPanel();
        prototype->LoadAttributesFrom(image);
        OpenExtensionPanel(info, window, GetCurrentImage());
    }
}

void ocFrame::OnOC_CloseHotspot(ocEvent&)
{
    ocImage* current = GetCurrentImage();
    if (m_Doc && current && m_Doc->m_ImportedImages.Find(current))
    {
        // A negative mode means that the trimming tool calls for no switch, and the image is just
        // set again. If SetMode refuses, the current image is left alone.
        const int mode = TrimModeFor(m_Doc->m_TrimmingTool);
        if (mode >= 0 && !SetMode(static_cast<PanoramaMode>(mode), ChoiceKeep))
            return;
        // Fetched after the mode switch, so that the result passed on is the one the window holds
        // now.
        ocPanoramaWindow* window = GetPanoramaWindow();
        SetCurrentImage(current, window ? window->GetResultImage() : nullptr);
        return;
    }
    SetMode(PanoramaModeSingleImage, ChoiceKeep);
}

// ---------------------------------------------------------------------------------------------------
// Extension tools

bool ocFrame::OpenExtensionPanel(const ocExtensionInfo* info, ocPanoramaWindow* window, ocImage* source)
{
    // Without a dialog class the cast gives null, and the method returns false with m_StepPanel
    // untouched.
    ocCompletion* dialog = dynamic_cast<ocCompletion*>(NewExtensionDialog(info));
    if (!dialog)
        return false;
    dialog->SetDoc(m_Doc);
    dialog->SetSource(source);
    dialog->Create(window, wxID_ANY, TitleOf(info), wxDefaultPosition, wxDefaultSize, kToolStyle);
    m_StepPanel = dialog;
    dialog->Show(true);
    // The panel gets its window before SelectionChanged runs, and is asked about the preview
    // rectangle last, when it has dealt with the selection.
    dialog->SetWindow(window);
    dialog->SelectionChanged();
    window->ShowPreviewRect(dialog->ShowsPreviewRect());
    return true;
}

// The image returned is prepared but not yet built, and is in no list of the document. The caller
// must add it to one or delete it.
ocImage* ocFrame::NewExtensionImageOver(const ocExtensionInfo* info, ocImage* source)
{
    ocImage* image = NewExtensionImage(info);
    if (!image)
        return nullptr;
    image->SetDocument(m_Doc);
    image->SetSourceImage(source);
    image->SetColor(&m_Doc->m_ColorCorrection);
    image->LoadAttributesFrom(m_Doc->AttributesForImageType(info->m_imageClass));
    return image;
}

void ocFrame::RunExtensionOnThumbnails(const ocExtensionInfo* info, bool loadSettings)
{
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive);
    if (!strip || !strip->SelectedImages() || strip->SelectedImages()->IsEmpty())
        return;
    const ListOfImages* sorted = strip->SortSelectedImages();
    // A copy, so that changes to the strip's own list while dialogs run or results are added
    // cannot disturb the work.
    const std::vector<ocImage*> images(sorted->begin(), sorted->end());
    ocProfile* dialog = NewExtensionDialog(info);
    if (!dialog)
        return;
    dialog->Create(nullptr, wxID_ANY, TitleOf(info), wxDefaultPosition, wxDefaultSize, kToolStyle);
    if (loadSettings)
        dialog->LoadFromDocument(m_Doc);
    dialog->SetDoc(m_Doc);
    if (!info->m_imageClass)
    {
        // Without an image of its own the tool only looks at each image in turn.
        for (ocImage* image : images)
        {
            // The dialog's answer is ignored: with three images selected it opens three times, and
            // Cancel only moves on to the next image.
            dialog->SetSource(image);
            dialog->ShowModal();
        }
    }
    else if (dialog->ShowModal() == wxID_OK)
    {
        // The dialog was confirmed once for the whole selection; the function passed here prepares
        // an image over whichever source it is given.
        AddResultsOf(images, [this, info](ocImage* source) { return NewExtensionImageOver(info, source); });
    }
    dialog->Destroy();
}

void ocFrame::RunModalExtension(const ocExtensionInfo* info)
{
    SetMode(PanoramaModeSingleImage, ChoiceKeep);
    // Window and image are fetched after SetMode, so that they belong to the mode the tool works
    // in.
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* current = GetCurrentImage();
    if (!window || !current)
        return;
    ocImage* image = NewExtensionImageOver(info, current);
    // An image brings its own dialog; the extension's dialog class is used only when there is no
    // image. An image without a dialog is built at once, as if OK had been pressed.
    wxDialog* dialog = image ? image->Dialog() : NewExtensionDialog(info);
    if (ocProfile* profile = dynamic_cast<ocProfile*>(dialog))
    {
        profile->SetDoc(m_Doc);
        profile->SetSource(current);
    }
    if (!dialog || dialog->ShowModal() == wxID_OK)
    {
        if (image && image->CreateFromDecorations(window->GetDecorationList()))
        {
            image->SetDecorations(window->GetDecorationList());
            window->SetResultImage(nullptr);
            m_Doc->AddImageToList(image, &m_Doc->m_ResultImages);
            SetCurrentImage(image, nullptr);
            // The document's list holds the image now, so the pointer is cleared to keep the
            // delete below from destroying it. After Cancel or a failed build it is still set, and
            // the image is deleted.
            image = nullptr;
        }
    }
    delete image;
    if (dialog)
        dialog->Destroy();
}

void ocFrame::RunMultiImageExtension(const ocExtensionInfo* info)
{
    // The tool works on its own copy of the list; without a selection it stays empty.
    ListOfImages images;
    if (const ListOfImages* selection = CommandSelection())
        for (ocImage* image : *selection)
            images.Append(image);
    ocImage* image = NewExtensionImage(info);
    wxDialog* dialog = image ? image->Dialog() : NewExtensionDialog(info);
    if (ocProfile* profile = dynamic_cast<ocProfile*>(dialog))
    {
        profile->SetDoc(m_Doc);
        profile->SetSources(&images);
    }
    if (image)
    {
        image->SetSourceImages(&images);
        image->SetDocument(m_Doc);
        image->SetColor(&m_Doc->m_ColorCorrection);
    }
    if (image && (!dialog || dialog->ShowModal() == wxID_OK))
    {
        // Read only after OK, so that settings the dialog leaves in the document reach this image
        // before Create uses them.
        image->LoadAttributesFrom(m_Doc->AttributesForImageType(info->m_imageClass));
        if (image->Create())
        {
            m_Doc->AddImageToList(image, &m_Doc->m_ResultImages);
            SetMode(PanoramaModeSingleImage, ChoiceKeep);
            SetCurrentImage(image, nullptr);
            image = nullptr;
        }
    }
    delete image;
    if (dialog)
        dialog->Destroy();
}

void ocFrame::RunSourceExtension(const ocExtensionInfo* info)
{
    SetMode(PanoramaModeSingleImage, ChoiceKeep);
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* image = NewExtensionImage(info);
    if (!window || !image)
    {
        // Either one may be missing; deleting a null image does nothing.
        delete image;
        return;
    }
    image->m_Type = info->m_imageText ? wxString(info->m_imageText) : wxString();
    image->SetDocument(m_Doc);
    image->SetColor(&m_Doc->m_ColorCorrection);
    image->LoadAttributesFrom(m_Doc->AttributesForImageType(info->m_imageClass));
    // There is no source image to take a size from, so it starts at one pixel.
    image->SetWidthAndHeight(1, 1);
    // Listed among the imported images, not the results, so OnOC_CloseHotspot treats it as a
    // source and returns it to a trimming mode.
    m_Doc->AddImageToList(image, &m_Doc->m_ImportedImages);
    SetCurrentImage(image, nullptr);
    OpenExtensionPanel(info, window, image);
}

void ocFrame::OnExtension(wxCommandEvent& event)
{
    const ocExtensionInfo* info = ExtensionWithCommand(event.GetId());
    if (!info || !m_Doc)
        return;
    CloseStepPanel();
    // Kinds 0 and 1 work on the shown image or on the selected thumbnails, 0 with a modal dialog
    // and 1 with a panel when an image is shown. Kind 2 makes one image from several, and kind 3
    // adds a new source image.
    const int kind = info->m_kind;
    if (kind == 0 || kind == 1)
    {
        // Cancelling the thumbnail step or failing to hide the colour tool ends the command before
        // anything is made.
        if (ProcessThumbnails(true) == wxID_CANCEL || !HideColorTool())
            return;
    }
    else if (kind == 2)
    {
        if (!HideColorTool())
            return;
    }
    else if (m_Mode != PanoramaModeThumbnails)
        SetMode(PanoramaModeThumbnails, ChoiceKeep);

    // Asked only now, because the steps above can change the mode and with it which window is
    // there.
    const bool window = GetPanoramaWindow() != nullptr;
    switch (kind)
    {
    case 0:
        if (window)
            RunModalExtension(info);
        else
            RunExtensionOnThumbnails(info, false);
        break;
    case 1:
        if (window)
        {
            SetMode(PanoramaModeSingleImage, ChoiceKeep);
            ocPanoramaWindow* shown = GetPanoramaWindow();
            ocImage* current = GetCurrentImage();
            ocImage* image = current ? NewExtensionImageOver(info, current) : nullptr;
            if (!image)
                return;
            m_Doc->AddImageToList(image, &m_Doc->m_AllImages);
            // The original stays current and the new image becomes its result, which is where
            // OnOC_Extension later looks for it.
            SetCurrentImage(current, image);
            OpenExtensionPanel(info, shown, current);
        }
        else
            RunExtensionOnThumbnails(info, true);
        break;
    case 2:
        RunMultiImageExtension(info);
        break;
    case 3:
        RunSourceExtension(info);
        break;
    default:
        break;
    }
}
