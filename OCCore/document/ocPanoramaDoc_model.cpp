// The document's image lists and what it tells its views and the application when they change.
#include "document/ocPanoramaDoc.h"

#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocEvent.h"

#include <wx/intl.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace
{
// Calls `f` for each image of `images`, taking the next node first, so that `images` may be one
// of the document's lists that `f` shortens.
template <typename F> void ForEachImage(const ListOfImages* images, F f)
{
    wxListOfImagesNode* node = images->GetFirst();
    while (node)
    {
        // The successor is read before the callback runs because the callback may free the current
        // node, as DeleteImage does when the list is m_AllImages.
        wxListOfImagesNode* next = node->GetNext();
        f(node->GetData());
        node = next;
    }
}
}  // namespace

// The null sender means no view is skipped. The hint lives on the stack, so a view may use it only
// during the update call.
void ocPanoramaDoc::Tell(PanoramaHint kind, ocImage* image)
{
    ocHint hint(kind, image);
    UpdateAllViews(nullptr, &hint);
}

// With no hint, a view cannot tell what changed. This suits deletions, reordering and final colour
// changes, which are not confined to one image.
void ocPanoramaDoc::TellAll()
{
    UpdateAllViews(nullptr, nullptr);
}

void ocPanoramaDoc::ComputeBackground()
{
    // The background is 0 only for a negative at SampleSize16; every other combination gives
    // 0xFFFF. The 8-bit value is the low byte, so 0xFFFF becomes 255 and 0 stays 0.
    m_Background16 = m_ColorCorrection.m_Negative && m_Use45BitPixels == SampleSize16 ? 0 : 0xFFFF;
    m_Background8 = static_cast<unsigned char>(m_Background16 & 0xFF);
}

void ocPanoramaDoc::AddImageToList(ocImage* image, ListOfImages* list)
{
    if (!list->Find(image))
        list->Append(image);
    if (!m_AllImages.Find(image))
        m_AllImages.Append(image);
    // The selection is saved with the project but does not make it dirty.
    if (list != &m_AllImages && list != &m_HighlightedImages)
        Modify(true);
    Tell(PanoramaHintImage, image);
}

// Bulk form of AddImageToList: the two sets replace a list scan per image, and the views get one
// hint carrying the list. With {A} in the list, adding {A, B, B} appends B once. An empty vector
// neither dirties the project nor updates a view.
void ocPanoramaDoc::AddImagesToList(const std::vector<ocImage*>& images, ListOfImages* list)
{
    if (images.empty())
        return;
    std::unordered_set<const ocImage*> inList(list->begin(), list->end());
    std::unordered_set<const ocImage*> inAll(m_AllImages.begin(), m_AllImages.end());
    for (ocImage* image : images)
    {
        if (inList.insert(image).second)
            list->Append(image);
        // When the target is m_AllImages, the append above has already added the image but inAll
        // does not know it. Without the first test the image would be listed twice.
        if (list != &m_AllImages && inAll.insert(image).second)
            m_AllImages.Append(image);
    }
    if (list != &m_AllImages && list != &m_HighlightedImages)
        Modify(true);
    ocHint hint(PanoramaHintList, list);
    UpdateAllViews(nullptr, &hint);
}

void ocPanoramaDoc::HighlightImage(ocImage* image, bool highlight)
{
    // An image already in the wanted state causes no update, and it cannot enter the selection
    // twice.
    if ((m_HighlightedImages.Find(image) != nullptr) == highlight)
        return;
    if (highlight)
        m_HighlightedImages.Append(image);
    else
        m_HighlightedImages.DeleteObject(image);
    Tell(PanoramaHintImage, image);
}

void ocPanoramaDoc::HighlightImages(const ListOfImages* images, bool highlight)
{
    ForEachImage(images, [&](ocImage* image) { HighlightImage(image, highlight); });
}

// Drops the document's own references to the image first, then updates the views, and frees it
// last, so views redraw from lists that no longer hold it. Resident slots are nulled rather than
// removed, which keeps the other slots in position. The caller's pointer is dangling afterwards.
void ocPanoramaDoc::DeleteImage(ocImage* image)
{
    m_AllImages.DeleteObject(image);
    if (m_ImportedImages.DeleteObject(image))
        Modify(true);
    if (m_ResultImages.DeleteObject(image))
        Modify(true);
    m_HighlightedImages.DeleteObject(image);
    for (ocImage*& resident : m_ResidentImages)
        if (resident == image)
            resident = nullptr;
    if (m_CurrentImage == image)
        m_CurrentImage = nullptr;
    if (m_WizardPanorama == image)
        m_WizardPanorama = nullptr;
    if (m_BuiltPanorama == image)
        m_BuiltPanorama = nullptr;
    TellAll();
    delete image;
}

void ocPanoramaDoc::DeleteImages(const ListOfImages* images)
{
    ForEachImage(images, [&](ocImage* image) { DeleteImage(image); });
}

// The moved images end up in the order of `images`, not their old order: in A B C D, moving {D, B}
// before C gives A D B C. `images` must be a different list from `list`, because it is read again
// after the nodes are erased.
void ocPanoramaDoc::MoveImagesBeforeInList(const ListOfImages* images, ocImage* before, ListOfImages* list)
{
    if (images->IsEmpty())
        return;
    // Take the moving members out; an anchor that moves itself hands over to the element after it.
    std::vector<ocImage*> taken;
    wxListOfImagesNode* node = list->GetFirst();
    while (node)
    {
        wxListOfImagesNode* next = node->GetNext();
        ocImage* image = node->GetData();
        if (images->Find(image))
        {
            // Moving {B, C} before B in A B C D shifts the anchor to C and then to D, so both
            // return in front of D. If no element follows, the anchor becomes null.
            if (image == before)
                before = next ? next->GetData() : nullptr;
            taken.push_back(image);
            list->Erase(node);
        }
        node = next;
    }

    // A null anchor, or one that is not in the list, makes the images go to the end.
    wxListOfImagesNode* anchor = before ? list->Find(before) : nullptr;
    for (ocImage* image : *images)
    {
        // Images that were not in the list are skipped, and since each match is used up, one named
        // twice in `images` is not inserted twice.
        auto found = std::find(taken.begin(), taken.end(), image);
        if (found == taken.end())
            continue;
        taken.erase(found);
        if (anchor)
            list->Insert(anchor, image);
        else
            list->Append(image);
    }
    TellAll();
    Modify(true);
}

void ocPanoramaDoc::SubstituteSourceImage(ocImage* old, ocImage* replacement)
{
    for (ocImage* image : m_ResultImages)
        image->SubstituteSourceImage(old, replacement);
}

// Unlike ColorFinal, a preview neither marks the project modified nor requests an autosave. Both
// discard the old rasters before the views redraw.
void ocPanoramaDoc::ColorPreview()
{
    InvalidateColorDisplays();
    Tell(PanoramaHintColorPreview);
}

void ocPanoramaDoc::ColorFinal()
{
    InvalidateColorDisplays();
    app->DocumentColorFinal(this);
    Modify(true);
    TellAll();
}

void ocPanoramaDoc::InvalidateColorDisplays()
{
    // Display rasters made from 16-bit working pixels went through the old correction tables.
    if (m_Use45BitPixels)
        return;
    for (ocImage* image : m_AllImages)
        if (image->Has45BitImage())
        {
            image->InvalidateRaster();
            image->InvalidateDependents(true);
        }
}

// Every call with true requests an autosave, even if the document is already dirty. Clearing the
// flag only passes through to the base class.
void ocPanoramaDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (!modified)
        return;
    PostAutoSave();
    app->DocumentModified(this);
}

void ocPanoramaDoc::PostAutoSave()
{
    // At most one request waits, and it is always the latest.
    app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE);
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
}

bool ocPanoramaDoc::GetPrintableName(wxString& name) const
{
    // The base class is named explicitly because this class's GetUserReadableName calls back into
    // this method, and an unqualified call would recurse without end.
    name = wxDocument::GetUserReadableName();
    if (m_Recovered)
        name = Cor_String(_("Recovered %1"), name);
    return true;
}

wxString ocPanoramaDoc::GetUserReadableName() const
{
    wxString name;
    GetPrintableName(name);
    return name;
}
