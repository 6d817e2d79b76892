// Whether each command of the menus and toolbars is enabled, and its check mark: evaluated afresh
// whenever the toolkit refreshes them. Almost every command wants an open document and no dialog
// holding unapplied changes ("usable"); many are closed to a wizard past its import stage. The
// Edit commands work on the text field with the keyboard focus.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocColorTool.h"

#include "decorations/ocSeam.h"
#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Trace.h"
#include "services/ocExtensionInfo.h"

#include <wx/textentry.h>

namespace
{
// Tested alone by the commands that work without a document, such as the new-project wizard and
// the recent files. Most other handlers go through Usable().
bool Unapplied()
{
    return ocLocalizedDialog::UnappliedChangesExcept(nullptr);
}

// An image with several sources answers by its list, any other by its single source pointer. The
// image must not be null; OnUpdateShowsource checks that first.
bool HasSources(ocImage* image)
{
    if (dynamic_cast<ocMultiSourceImage*>(image))
        return image->GetSourceImages() != nullptr;
    return image->m_Source != nullptr;
}

// A null strip counts as having no selection, so the result of ActiveStrip() can be passed
// straight in.
bool HasSelection(ocThumbWindow* strip)
{
    return strip && strip->SelectedImages() && !strip->SelectedImages()->IsEmpty();
}

// Null when a picture window is active or no window is, which closes the commands that work on
// selected thumbnails.
ocThumbWindow* ActiveStrip()
{
    return dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive);
}

// The text field with the keyboard focus; null when the keyboard is elsewhere.
wxTextEntry* FocusedText()
{
    // wxTextEntry is not itself a wxWindow, so this casts across to the other base class of the
    // control. With no focused window the cast simply gives null.
    return dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
}

// Whether a tool window's first main frame among its ancestors is `frame`.
bool BelongsTo(wxWindow* tool, wxWindow* frame)
{
    // The search stops at the first main frame it meets, so a tool owned by another frame gives
    // false. The colour and histogram handlers use this to avoid hiding a tool of a different
    // window.
    for (wxWindow* w = tool; w; w = w->GetParent())
        if (dynamic_cast<ocFrame*>(w))
            return w == frame;
    return false;
}
}  // namespace

int ocFrame::SelectedThumbnailCount() const
{
    ocThumbWindow* upper = UpperStrip();
    // The upper strip goes first, and the lower one counts only if nothing is selected above. With
    // 2 selected above and 3 below the answer is 2; with none above it is 3.
    size_t count = upper ? upper->SelectedImages()->GetCount() : 0;
    if (count == 0 && LowerStrip())
        count = LowerStrip()->SelectedImages()->GetCount();
    return static_cast<int>(count);
}

// Without a wizard the answer is false. With one, the set of images is closed once the import step
// is past or m_WizardBuilt is set.
bool ocFrame::WizardBlocksImages() const
{
    return m_Wizard && (WizardPastImport() || m_WizardBuilt);
}

void ocFrame::OnCharHook(wxKeyEvent& event)
{
    // Idle time refreshes the items too, but need not come between a change and the next key.
    DoMenuUpdates();
    // A key that is not one of the accelerators has to be skipped, or wxWidgets would treat it as
    // handled and it would not reach the control with the focus.
    if (!RunScrollKeyAccelerator(event))
        event.Skip();
}

void ocFrame::OnEditCommand(wxCommandEvent& event)
{
    // The focus is looked up again when the command runs, since it may have moved after the item
    // was last refreshed.
    wxTextEntry* text = FocusedText();
    if (!text)
        return;
    if (event.GetId() == wxID_CUT)
        text->Cut();
    else if (event.GetId() == wxID_COPY)
        text->Copy();
    else
        text->Paste();
}

void ocFrame::OnUpdateEditCommand(wxUpdateUIEvent& event)
{
    wxTextEntry* text = FocusedText();
    // Paste is open in any field that takes typing: asking the clipboard whether it holds text
    // waits for its owner, another program perhaps, in a loop of its own, at every refresh.
    event.Enable(text && (event.GetId() == wxID_CUT    ? text->CanCut()
                          : event.GetId() == wxID_COPY ? text->CanCopy()
                                                       : text->IsEditable()));
}

void ocFrame::OnUpdateFileNewWizard(wxUpdateUIEvent& event)
{
    event.Enable(!Unapplied());
}

void ocFrame::OnUpdateMRUFile(wxUpdateUIEvent& event)
{
    event.Enable(!Unapplied());
}

void ocFrame::OnUpdateProfileorganizer(wxUpdateUIEvent& event)
{
    event.Enable(!Unapplied());
}

void ocFrame::OnUpdateStandard(wxUpdateUIEvent& event)
{
    event.Enable(Usable());
}

void ocFrame::OnUpdateTrimming(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && m_Mode != PanoramaModeOverlap);
}

void ocFrame::OnUpdateStageProperties(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && m_Mode != PanoramaModeOverlap && !m_Wizard);
}

void ocFrame::OnUpdateTrimCorners(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && (m_Mode == PanoramaModeThumbnails || m_Mode == PanoramaModeTrimCorners ||
                              m_Mode == PanoramaModeTrimFixed));
    // The check mark reads the document, so it is set only where Usable() has vouched for one. Two
    // tool values share this item, while the rectangle item stands for a single one.
    if (Usable())
        event.Check(m_Doc->m_TrimmingTool == 3 || m_Doc->m_TrimmingTool == 4);
}

void ocFrame::OnUpdateTrimRectangle(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && (m_Mode == PanoramaModeThumbnails || m_Mode == PanoramaModeTrimCorners ||
                              m_Mode == PanoramaModeTrimFixed));
    if (Usable())
        event.Check(m_Doc->m_TrimmingTool == 2);
}

void ocFrame::OnUpdateStitchmode(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && m_Mode != PanoramaModePanorama && !m_Wizard);
}

// Without a picture window, cropping needs exactly one selected thumbnail, whereas
// OnUpdateNewImage takes any number above zero. With three selected, that command is open and this
// one is closed.
void ocFrame::OnUpdateCrop(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && m_Mode != PanoramaModeOverlap && !m_Wizard &&
                 (GetPanoramaWindow() || SelectedThumbnailCount() == 1));
}

void ocFrame::OnUpdateNewImage(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && m_Mode != PanoramaModeOverlap && !m_Wizard &&
                 (GetPanoramaWindow() || SelectedThumbnailCount() > 0));
}

void ocFrame::OnUpdateMakehighquality(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && GetPanoramaWindow() && m_Mode != PanoramaModeOverlap && !m_Wizard);
}

void ocFrame::OnUpdateFinetune(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && (m_Mode == PanoramaModePanorama || m_Mode == PanoramaModeOverlap) && !m_Wizard);
}

// The wizard closes this command in overlap mode only; in panorama mode it stays open during a
// wizard, unlike the fine-tune command above.
void ocFrame::OnUpdateClearfinetuning(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && (m_Mode == PanoramaModePanorama || (m_Mode == PanoramaModeOverlap && !m_Wizard)));
}

void ocFrame::OnUpdateRestitch(wxUpdateUIEvent& event)
{
    ocImage* current = GetCurrentImage();
    // The test for a current image comes before its m_Computed flag is read, because the lower
    // pane may hold no picture.
    event.Enable(Usable() && m_Mode == PanoramaModePanorama && current && current->m_Computed);
}

void ocFrame::OnUpdateNextImageOrSeam(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && GetCurrentImage());
}

void ocFrame::OnUpdateShowsource(wxUpdateUIEvent& event)
{
    ocImage* current = GetCurrentImage();
    event.Enable(Usable() && !WizardBlocksImages() && current && HasSources(current));
}

void ocFrame::OnUpdateHotspot(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && GetPanoramaWindow() && m_Mode != PanoramaModeOverlap && WizardAtEnd());
}

void ocFrame::OnUpdateOverlapRegion(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && dynamic_cast<ocPanoramaImage*>(GetCurrentImage()) && WizardAtEnd());
}

void ocFrame::OnUpdateOpenoverlap(wxUpdateUIEvent& event)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocDecoration* decoration = nullptr;
    if (window)
    {
        // The current decoration wins, and a single selected one is used only if there is none.
        // Whichever is found must be a seam, since an overlap is opened through its seam.
        decoration = window->GetCurrentDecoration();
        if (!decoration)
            decoration = window->GetSingleSelectedDecoration();
    }
    event.Enable(Usable() && window && dynamic_cast<ocSeam*>(decoration) &&
                 dynamic_cast<ocPanoramaImage*>(GetCurrentImage()) && WizardAtEnd());
}

void ocFrame::OnUpdateResetoverlap(wxUpdateUIEvent& event)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    bool selectedSeam = false;
    // Stops at the first selected seam. One is enough, and other kinds of selected decoration do
    // not count.
    if (Usable() && window && dynamic_cast<ocPanoramaImage*>(GetCurrentImage()))
        for (wxListOfDecorationsNode* node = window->FirstDecoration(); node && !selectedSeam; node = node->GetNext())
            selectedSeam = node->GetData()->GetSelected() && dynamic_cast<ocSeam*>(node->GetData());
    event.Enable(selectedSeam);
}

void ocFrame::OnUpdateBlendoverlap(wxUpdateUIEvent& event)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    bool changed = false;
    // Selection plays no part here: a change flag on any part of any seam opens the command.
    // DeactivateAdvice can set the middle flag when it applies fine tuning.
    if (Usable() && window && dynamic_cast<ocPanoramaImage*>(GetCurrentImage()))
        for (ocDecoration* decoration : *window->GetDecorationList())
            if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
                changed = changed || seam->GetChangedLeft() || seam->GetChangedMiddle() || seam->GetChangedRight();
    event.Enable(changed);
}

void ocFrame::OnUpdateAutoblendoverlap(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && dynamic_cast<ocPanoramaImage*>(GetCurrentImage()) && WizardAtEnd());
    // The check mark shows an application-wide setting, so it is kept up to date even when the
    // item itself is disabled.
    if (Usable())
        event.Check(app->m_autoBlendOverlap);
}

void ocFrame::OnUpdateImportimages(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && !WizardBlocksImages());
}

void ocFrame::OnUpdateDeleteimages(wxUpdateUIEvent& event)
{
    // The document is tested by itself here rather than through Usable(), because the picture
    // window branch below does not look at unapplied changes.
    if (!m_Doc)
    {
        event.Enable(false);
        return;
    }
    // The command has two meanings. With a picture window active it deletes decorations, and the
    // window alone decides; with a strip active it deletes the selected images and follows the
    // rules for changing the image set.
    if (ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(ocActivatedWindow::pActive))
    {
        event.Enable(window->GetDecorationsAreDeletable());
        return;
    }
    event.Enable(!Unapplied() && !WizardBlocksImages() && HasSelection(ActiveStrip()));
}

void ocFrame::OnUpdateDuplicateimages(wxUpdateUIEvent& event)
{
    event.Enable(Usable() && !WizardBlocksImages() && HasSelection(ActiveStrip()));
}

void ocFrame::OnUpdateReverse(wxUpdateUIEvent& event)
{
    ocThumbWindow* strip = ActiveStrip();
    size_t count = strip && strip->SelectedImages() ? strip->SelectedImages()->GetCount() : 0;
    // With nothing selected, reversing applies to the whole lower strip: no selection and five
    // imported images give a count of 5. At least two images are needed for an order to reverse.
    if (strip && count == 0 && LowerStrip() && LowerStrip()->GetImageList())
        count = LowerStrip()->GetImageList()->GetCount();
    event.Enable(Usable() && !WizardBlocksImages() && strip && count > 1);
}

void ocFrame::OnUpdateRotate(wxUpdateUIEvent& event)
{
    if (m_Doc)
        Cor_Trace(10, "6.1", L"%p", static_cast<void*>(m_Doc));
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    if (!Usable() || WizardBlocksImages() || !active)
    {
        event.Enable(false);
        return;
    }
    if (ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(active))
    {
        const ListOfImages* selection = strip->SelectedImages();
        size_t count = selection->GetCount();
        if (count == 0 && LowerStrip())
        {
            selection = LowerStrip()->SelectedImages();
            count = LowerStrip()->GetImageList() ? LowerStrip()->GetImageList()->GetCount() : 0;
        }
        bool rotatable = true;
        // With m_RotatedImageExtension set, the origin of the images does not matter. Otherwise a
        // single image that fails ReadFromFile closes the command for the whole selection.
        if (!m_RotatedImageExtension)
            for (ocImage* image : *selection)
                rotatable = rotatable && ReadFromFile(image);
        event.Enable(count > 0 && rotatable);
    }
    else if (ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(active))
        event.Enable(m_RotatedImageExtension || ReadFromFile(window->GetCurrentImage()));
}

// Besides setting the item, this handler can hide the colour tool, so it changes what is on screen
// during an ordinary refresh. The document's sample size can open the command by itself; failing
// that, the images in the window that the tool follows decide.
void ocFrame::OnUpdateColorpanel(wxUpdateUIEvent& event)
{
    if (m_Mode == PanoramaModeOverlap || !m_Doc)
    {
        event.Enable(false);
        return;
    }
    bool enable = m_Doc->m_Use45BitPixels == SampleSize16;
    if (!enable && !m_Doc->m_Imported8Bit && m_ColorTool)
    {
        // The tool may follow a different window from the active one, so its own window is asked.
        // For a strip, every selected image must have 45-bit data and an empty selection does not
        // pass.
        ocActivatedWindow* followed = m_ColorTool->GetWindow();
        if (ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(followed))
            enable = window->GetCurrentImage() && window->GetCurrentImage()->Has45BitImage();
        else if (ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(followed))
        {
            enable = HasSelection(strip);
            for (ocImage* image : *strip->SelectedImages())
                enable = enable && image->Has45BitImage();
        }
    }
    event.Enable(enable);
    if (enable)
        event.Check(m_ColorTool && m_ColorTool->IsShown());
    else
    {
        event.Check(false);
        // A tool that cannot work on what is shown keeps what the user did and goes.
        if (m_ColorTool && BelongsTo(m_ColorTool, this) && m_ColorTool->IsShown())
        {
            // Changes are accepted before the tool is hidden, while it still shows what the user
            // set.
            m_ColorTool->AcceptChanges();
            m_ColorTool->Show(false);
        }
    }
    // Kept apart from the enable value on purpose: unapplied changes disable the menu item but
    // must not make the tool accept its changes and disappear.
    if (Unapplied())
        event.Enable(false);
}

// Follows the same pattern as the colour panel: the item is set first, and a visible histogram of
// this frame is hidden when it cannot show the current picture. There are no changes to accept
// beforehand.
void ocFrame::OnUpdateHistogram(wxUpdateUIEvent& event)
{
    if (!m_Doc)
    {
        event.Enable(false);
        return;
    }
    bool enable = m_Mode != PanoramaModeOverlap && !WizardShows(ocID_WIZARD_STITCH);
    // Before the histogram exists, the mode alone decides. Once it follows a picture window, that
    // window must have an image, and an overlap view does not count.
    if (enable && m_Histogram)
        if (ocPanoramaWindow* window = dynamic_cast<ocPanoramaWindow*>(m_Histogram->GetWindow()))
            enable = window->GetCurrentImage() && !dynamic_cast<ocAlignImage*>(window->GetCurrentImage());
    event.Enable(enable);
    if (enable)
        event.Check(m_Histogram && m_Histogram->IsShown());
    else
    {
        event.Check(false);
        if (m_Histogram && BelongsTo(m_Histogram, this) && m_Histogram->IsShown())
            m_Histogram->Show(false);
    }
    // Disables the item only, after the check mark and the visibility are settled, so a visible
    // histogram stays open.
    if (Unapplied())
        event.Enable(false);
}

void ocFrame::OnUpdateSoftproofing(wxUpdateUIEvent& event)
{
    if (!m_Doc)
    {
        event.Enable(false);
        event.Check(false);
        return;
    }
    const ocColorProfile& working = *m_Doc->WorkingProfileInUse();
    // Soft proofing needs colour management switched on and a working profile that has a location.
    event.Enable(m_Doc->m_EnableColorManagement && working.m_Location.locType != ocNoProfileLocation && !Unapplied());
    // Setting the check mark apart from the enabled state means that soft proofing still shows as
    // on while a dialog with unapplied changes blocks the item.
    event.Check(m_Doc->m_EnableColorManagement && m_Doc->m_EnableSoftProofing);
}

void ocFrame::OnUpdateExtension(wxUpdateUIEvent& event)
{
    const ocExtensionInfo* info = nullptr;
    // One handler serves all extension commands and finds its entry by command id. If two entries
    // share an id, the later one is used; an id without an entry disables the item.
    for (const ocExtensionInfo* candidate : app->m_extensions)
        if (candidate->m_commandId == event.GetId())
            info = candidate;
    if (!Usable() || m_Wizard || !info)
    {
        event.Enable(false);
        return;
    }
    ListOfImages* images = CommandSelection();
    const bool anyImages = images && !images->IsEmpty();
    ocImage* current = GetCurrentImage();
    switch (info->m_kind)
    {
    // These two kinds are closed in overlap mode before the extension is asked. An extension
    // without an update callback needs a current image or at least one selected image.
    case 0:
    case 1:
        if (m_Mode == PanoramaModeOverlap)
            event.Enable(false);
        else if (info->m_update)
            event.Enable(info->m_update(event, current, images));
        else
            event.Enable(current || anyImages);
        break;
    case 2:
        // Without a callback this kind depends on the selection alone; a current image is not
        // enough.
        event.Enable(info->m_update ? info->m_update(event, current, images) : anyImages);
        break;
    case 3:
        // Without a callback this kind follows the rule for importing images, so it closes once
        // the wizard no longer accepts new ones.
        if (info->m_update)
            event.Enable(info->m_update(event, current, images));
        else
            OnUpdateImportimages(event);
        break;
    default:
        event.Enable(false);
        break;
    }
}
