// The order and the rotation of the imported images: the rotation every import applies (shown in
// the menu, the drop-down and the import tool's picture), rotating all imported images in place,
// reversing the imported or selected images, and inserting selected images into the panorama's
// selection or taking them out.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "wizard/ocWizImport.h"
#include "frame/ocMenuTable.h"
#include "frame/ocToolBar.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace
{
// Keeps the rotation applied to new imports and changes the order of images in the lists.
// SetImportRotation is the one place here that changes m_ImportRotation; it carries the value on
// to the settings, the wizard, the toolbars and the drop-down. Rotating images feeds it unless
// m_LockRotation is set. The reversing and highlighting commands reorder a strip's list through
// pointers, then mark the document or refresh the selection.
const wxString kImport = "Settings/Import";
}  // namespace

void ocFrame::SetImportRotation(ImageRotation rotation)
{
    // An unchanged rotation leaves at once, which spares the rebuilding of the toolbar buttons.
    if (rotation == m_ImportRotation)
        return;
    m_ImportRotation = rotation;
    const ImageRotation* end = m_aImportRotationDropdown + 4;
    // A rotation missing from the drop-down makes find return the end, index 4, and the remainder
    // turns that into 0.
    m_ImportRotationIndex = static_cast<int>(std::find(m_aImportRotationDropdown, end, rotation) -
                                             m_aImportRotationDropdown) % 4;
    app->WriteProfileInt(kImport, "rotation", rotation);
    // Changes the picture's name in the shared icon table, so it comes before the bitmap is
    // fetched below.
    SetImportToolIcon(rotation);
    if (m_WizImport)
        m_WizImport->UpdateImportRotation();

    const MapIntToToolbarIcon::iterator row = ocToolBar::ToolBarIcons.find(ocID_IMPORT_IMAGES);
    const ocBitmap bitmap = GetBitmapForId(ocID_IMPORT_IMAGES);
    if (row != ocToolBar::ToolBarIcons.end() && bitmap.IsOk())
    {
        const ToolbarIcon* icon = row->second;
        const wxString shortHelp = ocToolBar::PlainLabel(wxGetTranslation(icon->label));
        const wxString longHelp = ocToolBar::StatusText(icon);
        // Keeps the frame from repainting while buttons are taken out and put back; the matching
        // Thaw comes after the layout update.
        Freeze();
        for (ocToolBarState* state : ocToolBar::ToolBars)
        {
            ocToolBar* toolbar = state->m_window;
            if (!toolbar || !toolbar->FindById(ocID_IMPORT_IMAGES))
                continue;
            // The place is noted before the tool is deleted, so the new button lands where the old
            // one was.
            const int position = toolbar->GetToolPos(ocID_IMPORT_IMAGES);
            toolbar->DeleteTool(ocID_IMPORT_IMAGES);
            toolbar->InsertTool(position, ocID_IMPORT_IMAGES, shortHelp, bitmap, wxNullBitmap,
                                static_cast<wxItemKind>(icon->kind), shortHelp, longHelp);
            toolbar->Realize();
            toolbar->UpdateWindowUI();
        }
        m_Manager.Update();
        Thaw();
    }
    // Shows the new m_ImportRotationIndex in the drop-down.
    TransferDataToWindow();
}

void ocFrame::DoRotateImported(ImageRotation quarterTurns)
{
    if (!m_Doc)
        return;
    // Stands only when no images are imported, as with 3 + 2 giving 1; otherwise the last image's
    // own rotation replaces it.
    ImageRotation rotation = (m_ImportRotation + quarterTurns) % 4;
    for (ocImage* image : m_Doc->m_ImportedImages)
    {
        image->Rotate(quarterTurns);
        rotation = image->m_Rotation;
    }
    m_Doc->Modify(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
    if (!m_LockRotation)
        SetImportRotation(rotation);
}

void ocFrame::DoReverseImported()
{
    if (!m_Doc || m_Doc->m_ImportedImages.GetCount() < 2)
        return;
    ListOfImages& list = m_Doc->m_ImportedImages;
    // The pointers are held here while the list is emptied and refilled from the back.
    std::vector<ocImage*> order(list.begin(), list.end());
    list.Clear();
    for (auto image = order.rbegin(); image != order.rend(); ++image)
        list.Append(*image);
    m_Doc->Modify(true);
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

void ocFrame::DoReverseSelected()
{
    wxBusyCursor busy;
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(ocActivatedWindow::pActive);
    ListOfImages* list = strip ? strip->GetImageList() : nullptr;
    if (!list || !m_Doc)
        return;
    const ListOfImages* sorted = strip->SortSelectedImages();
    const std::vector<ocImage*> selected(sorted->begin(), sorted->end());
    // Only thumbnails mode offers to reverse all imported images; elsewhere an empty selection
    // gets the message about needing two.
    if (selected.empty() && m_Mode == PanoramaModeThumbnails)
    {
        ocTip tip(_("This command reverses the order of the selected images.  If you use it when no images are "
                    "selected, it reverses all imported images."),
                  "reverse all imported images", this, ocID_REVERSE_SELECTED, wxOK | wxCANCEL, wxID_OK);
        if (tip.ShowModal() != wxID_CANCEL)
            DoReverseImported();
        return;
    }
    if (selected.size() < 2)
    {
        app->MessageBox(Cor_Message(_("You must select at least two images to reverse.")), wxOK | wxICON_ERROR, 0);
        return;
    }
    // From the last selected image back to the second, each goes just before the first: the
    // selection ends up as one reversed block at the first one's place.
    for (size_t i = selected.size() - 1; i > 0; --i)
    {
        // With A B C D and B, C, D selected, D moves before B to give A D B C, then C moves before
        // B to give A D C B.
        list->DeleteObject(selected[i]);
        list->Insert(list->Find(selected[0]), selected[i]);
    }
    m_Doc->Modify(true);
    strip->OnUpdate(nullptr, nullptr);
}

// Adds the selection to the highlighted images or takes it out. Either way the images are first
// moved to just behind the highlighted block, so the block stays together in the strip.
void ocFrame::DoHighlightSelected(bool insert)
{
    if (!m_Doc)
        return;
    ocThumbWindow* strip = CommandStrip();
    ListOfImages* selection = strip ? strip->SortSelectedImages() : nullptr;
    if (!selection)
        return;
    // Only insertion can be refused; taking images out is always allowed.
    if (insert && RefuseDerivedFromPanorama(selection))
        return;
    ListOfImages* list = strip->GetImageList();
    // Puts the highlighted images in strip order, so that GetLast below is the one furthest along.
    strip->SortImages(&m_Doc->m_HighlightedImages);
    ocImage* before = nullptr;
    // The insertion point is the image after the last highlighted one. It stays null when nothing
    // is highlighted, or when that one is last or not in this strip.
    if (!m_Doc->m_HighlightedImages.IsEmpty())
        if (wxListOfImagesNode* last = list->Find(m_Doc->m_HighlightedImages.GetLast()->GetData()))
            before = last->GetNext() ? last->GetNext()->GetData() : nullptr;
    m_Doc->MoveImagesBeforeInList(selection, before, list);
    m_Doc->HighlightImages(selection, insert);
    OnSelect(strip);
}

void ocFrame::OnRotateImported(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id >= ocID_ROTATE_IMPORTED_NONE && id <= ocID_ROTATE_IMPORTED_LEFT_90)
    {
        // The four ids run in sequence from none to left 90, so the difference is the rotation
        // itself, 0 to 3. Choosing one also starts an import.
        SetImportRotation(id - ocID_ROTATE_IMPORTED_NONE);
        DoImportImages();
    }
    else if (id == ocID_ROTATION_WHEN_IMPORTING)
    {
        // Brings the drop-down's choice into m_ImportRotationIndex before it is read; the range
        // test guards the array against no choice.
        TransferDataFromWindow();
        if (m_ImportRotationIndex >= 0 && m_ImportRotationIndex < 4)
            SetImportRotation(m_aImportRotationDropdown[m_ImportRotationIndex]);
    }
    else if (id == ocID_AUTO_UPDATE_ROTATION)
        m_LockRotation = false;
    else if (id == ocID_LOCK_ROTATION)
        m_LockRotation = true;
    app->WriteProfileBool(kImport, "lock rotation", m_LockRotation);
}

void ocFrame::OnUpdateRotateImported(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id >= ocID_ROTATE_IMPORTED_NONE && id <= ocID_ROTATE_IMPORTED_LEFT_90)
        event.Check(m_ImportRotation == id - ocID_ROTATE_IMPORTED_NONE);
    else if (id == ocID_AUTO_UPDATE_ROTATION)
        event.Check(!m_LockRotation);
    else if (id == ocID_LOCK_ROTATION)
        event.Check(m_LockRotation);
}

void ocFrame::OnReverse(wxCommandEvent&)
{
    DoReverseSelected();
}
