// The document's entry to the stitch: a panorama over a selection of photographs, kept in step
// with a changed selection, stitched with progress and handed to the results.
#include "document/ocPanoramaDoc.h"

#include "align/ocAlignableFlatSourceImage.h"
#include "document/ocPanoramaImage.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace
{
// Gives the photograph a wrapper stands for, or null for an empty entry or a wrapper without one.
// The update below compares photographs through this, not wrappers.
ocImage* PhotoOf(ocImage* entry)
{
    return entry ? entry->m_Source : nullptr;
}
} // namespace

// Builds the panorama with one wrapper per photograph and registers it in m_AllImages only. It
// joins the results when Stitch succeeds. Returns null, after telling the user, for fewer than two
// images.
ocPanoramaImage* ocPanoramaDoc::CreatePanoramaImage(StitchingMethod method, const ListOfImages* images,
                                                    bool connectEnds)
{
    const bool connect = connectEnds && method != StitchManualDocument;
    ocPanoramaImage* panorama = new ocPanoramaImage;
    panorama->m_Type = wxS("stitched");
    panorama->SetDocument(this);
    panorama->SetColor(&m_ColorCorrection);
    panorama->m_StitchingMethod = method;
    panorama->SetConnectEnds(connect);
    if (!images || images->GetCount() < 2)
    {
        app->MessageBox(_("You must select at least two images to stitch."), wxOK | wxICON_ERROR, 0);
        // The panorama is not yet in any document list, so a plain delete is enough here.
        delete panorama;
        return nullptr;
    }
    std::vector<ocImage*> photos(images->begin(), images->end());
    // A full circle repeats the first photograph at the end: A B C becomes A B C A, so that C is
    // also aligned with A.
    if (connect)
        photos.push_back(photos.front());
    ocAlignableImage* previous = nullptr;
    for (ocImage* photo : photos)
    {
        // Each wrapper gets the one before it as its reference; the first gets null.
        ocAlignableImage* wrapper = panorama->NewWrapper(photo, m_FilmPlane, previous, m_Projection);
        // The first photograph alone decides the panorama's print resolution.
        if (!previous)
        {
            panorama->m_ResolutionUnits = wrapper->m_ResolutionUnits;
            panorama->m_XResolution = wrapper->m_XResolution;
            panorama->m_YResolution = wrapper->m_YResolution;
        }
        panorama->m_Sources.Append(wrapper);
        previous = wrapper;
    }
    // A document stitched by hand stays flat and gets no barrel or falloff correction from the
    // settings.
    if (method != StitchManualDocument)
    {
        panorama->SetBarrelAmount(m_BarrelAmount, UpdateWrappers, nullptr);
        panorama->SetFalloffCorrection(m_FalloffAmount, m_FalloffSize, UpdateWrappers, nullptr);
        panorama->SetFilmPlane(m_FilmPlane);
        panorama->SetProjection(static_cast<Projection>(m_Projection));
    }
    else
        panorama->SetProjection(ProjectionFlat);
    ocAlignableImage* first = dynamic_cast<ocAlignableImage*>(panorama->m_Sources.GetFirst()->GetData());
    // Converts the focal length from film units to pixels: a long side of 3000, factor 1, focal
    // length 30 and film long side 36 give 3000 * 30 / 36 = 2500. There are at least two
    // photographs by now, so the list has a first entry.
    panorama->SetFocalLength(first->m_LongSide * m_FocalLengthFactor * m_FocalLength / m_FilmLongSide,
                             UpdateWrappers, nullptr);
    panorama->SetWidthAndHeight(1, 1);
    panorama->SetAlignableSize();
    AddImageToList(panorama, &m_AllImages);
    return panorama;
}

ocPanoramaImage* ocPanoramaDoc::Stitch(const ListOfImages* images, bool connectEnds)
{
    // Sizing the panorama and its wrappers marks the project changed; a stitch that ends without
    // a panorama leaves it as it was.
    const bool modified = IsModified();
    ocPanoramaImage* panorama = CreatePanoramaImage(StitchAutomatic, images, connectEnds);
    if (!panorama)
        return nullptr;
    if (Stitch(panorama))
        return panorama;
    DeleteImage(panorama);
    // Comes after the deletion, so that any mark left by the steps before it is overwritten too.
    Modify(modified);
    return nullptr;
}

// Returns false on an error, a cancel or a panorama that was not rendered, and leaves the panorama
// to the caller. The other Stitch deletes it in that case.
bool ocPanoramaDoc::Stitch(ocPanoramaImage* panorama)
{
    app->ShowProgress(0.0, _("Stitching").wc_str(), 2, _("stitching"), wxString());
    const wxString error =
        panorama->Stitch(true, m_FocalLengthConfidence, m_AutoBarrelCorrection, m_AutoFalloffCorrection);
    // The progress display goes before any message box is shown.
    app->HideProgress();
    if (!error.empty())
        app->MessageBox(error, wxOK, 0);
    // A stitch the user stopped renders nothing, also where the progress display it was shown in
    // takes no Cancel and so cannot tell.
    if (!error.empty() || app->Progress() != 0 || !panorama->m_Rendered)
        return false;
    AddImageToList(panorama, &m_ResultImages);
    return true;
}

// Edits the existing panorama in place and returns it. The list of wrappers is settled first:
// departed photographs out, the closing repeat checked, the selection's order applied, the circle
// closed. Only then are references relinked and settings applied. What was adjusted by hand
// survives if nothing changed.
ocPanoramaImage* ocPanoramaDoc::UpdatePanoramaImage(ocPanoramaImage* panorama, const ListOfImages* images,
                                                    bool connectEnds, bool followSelection)
{
    ListOfImages& L = panorama->m_Sources;
    const StitchingMethod method = panorama->m_StitchingMethod;
    const bool connect = connectEnds && method != StitchManualDocument;
    bool changed = false;
    auto change = [&]() {
        changed = true;
        m_ImagesChanged = true;
    };
    // A null selection lists nothing, so following it removes every wrapper.
    auto listed = [images](ocImage* photo) { return images && photo && images->Find(photo); };

    // Photographs that left the document: their wrappers are only unlisted.
    for (wxListOfImagesNode* node = L.GetFirst(); node;)
    {
        // The next node is fetched first, because erasing a node destroys it.
        wxListOfImagesNode* next = node->GetNext();
        ocImage* photo = PhotoOf(node->GetData());
        if (!photo || !m_AllImages.Find(photo))
        {
            wxLogDebug("Remove deleted image from list");
            L.Erase(node);
            change();
        }
        node = next;
    }
    if (followSelection)
        for (wxListOfImagesNode* node = L.GetFirst(); node;)
        {
            wxListOfImagesNode* next = node->GetNext();
            ocImage* wrapper = node->GetData();
            if (!listed(PhotoOf(wrapper)))
            {
                wxLogDebug("Remove image %s from list", PhotoOf(wrapper)->m_FileName);
                L.Erase(node);
                // The wrapper is off the list before it is deleted, so the list never holds a
                // deleted image.
                DeleteImage(wrapper);
                change();
            }
            node = next;
        }

    bool connected = false;
    if (!L.IsEmpty() && PhotoOf(L.GetFirst()->GetData()) == PhotoOf(L.GetLast()->GetData()))
    {
        connected = true;
        // The closing repeat may stay only if the circle is still wanted and the selection still
        // starts with the same photograph. For A B C A and the selection B C A, the last A goes,
        // the rest is reordered to B C A, and B is appended later.
        const bool keep = connect && images && !images->IsEmpty() &&
                          images->GetFirst()->GetData() == PhotoOf(L.GetFirst()->GetData());
        if (!keep)
        {
            ocImage* last = L.GetLast()->GetData();
            wxLogDebug("Remove the final image %s from list", PhotoOf(last)->m_FileName);
            L.Erase(L.GetLast());
            DeleteImage(last);
            change();
            connected = false;
        }
    }

    // True when exactly one of the two film planes is flat. Only that crossing calls for other
    // wrappers; a change between two curved planes is handled by SetFilmPlane below.
    if ((panorama->m_FilmPlane == FilmPlaneFlat) != (m_FilmPlane == FilmPlaneFlat))
    {
        panorama->ReplaceWrappers(m_Projection);
        change();
    }

    if (followSelection && images)
    {
        // The cursor marks the first entry not yet matched. Each selected photograph either
        // matches it, is moved up from further along or is newly wrapped, and goes in before the
        // cursor. With A B C and the selection A C B, C moves in front of B. A kept closing repeat
        // stays at the tail, as nothing is inserted after it.
        wxListOfImagesNode* cursor = L.GetFirst();
        for (ocImage* photo : *images)
        {
            if (cursor && PhotoOf(cursor->GetData()) == photo)
            {
                cursor = cursor->GetNext();
                continue;
            }
            wxListOfImagesNode* later = cursor ? cursor->GetNext() : nullptr;
            while (later && PhotoOf(later->GetData()) != photo)
                later = later->GetNext();
            ocImage* entry;
            if (later)
            {
                wxLogDebug("Move image %s to new position in list", photo->m_FileName);
                entry = later->GetData();
                L.Erase(later);
            }
            else
            {
                wxLogDebug("Add image %s to list", photo->m_FileName);
                // No reference is given yet; the relinking below sets it once the order is final.
                entry = panorama->NewWrapper(photo, m_FilmPlane, nullptr, m_Projection);
            }
            if (cursor)
                L.Insert(cursor, entry);
            else
                L.Append(entry);
            change();
        }
    }
    if (connect && !connected && !L.IsEmpty())
    {
        ocImage* photo = PhotoOf(L.GetFirst()->GetData());
        wxLogDebug("Add image %s to tail of list", photo->m_FileName);
        L.Append(panorama->NewWrapper(photo, m_FilmPlane, nullptr, m_Projection));
        change();
    }

    // Each wrapper refers to the one before it; points and fine tuning of a pair that no longer
    // exists go.
    ocAlignableImage* previous = nullptr;
    for (ocImage* entry : L)
    {
        ocAlignableImage* w = dynamic_cast<ocAlignableImage*>(entry);
        if (!w)
            continue;
        // After B is taken out of A B C, C still refers to B. It is pointed at A, and A's
        // decorations are dropped.
        if (w->m_Reference != previous)
        {
            if (previous)
                previous->SetDecorations(nullptr);
            w->SetReferenceImage(previous);
            change();
        }
        previous = w;
    }
    // The last wrapper has no successor, so it can hold no points for a following pair.
    if (previous)
        previous->SetDecorations(nullptr);
    wxLogDebug("Updated list: ");

    const std::vector<ocAlignableImage*> wrappers = [&] {
        std::vector<ocAlignableImage*> out;
        for (ocImage* entry : L)
            if (ocAlignableImage* w = dynamic_cast<ocAlignableImage*>(entry))
                out.push_back(w);
        return out;
    }();
    // A panorama that is not automatic and whose images did not change keeps its own focal length
    // and barrel amount.
    if ((changed || method == StitchAutomatic) && !wrappers.empty())
    {
        panorama->SetFocalLength(wrappers.back()->m_LongSide * m_FocalLengthFactor * m_FocalLength / m_FilmLongSide,
                                 UpdateWrappers, nullptr);
        panorama->SetBarrelAmount(m_BarrelAmount, UpdateWrappers, nullptr);
    }
    panorama->SetFalloffCorrection(m_FalloffAmount, m_FalloffSize, UpdateWrappers, nullptr);
    panorama->SetConnectEnds(connect);
    // A change of film plane or projection comes too late for the focal length above, but still
    // makes the loop below reset the midpoints, pitch and roll.
    if (panorama->m_FilmPlane != m_FilmPlane)
    {
        panorama->SetFilmPlane(m_FilmPlane);
        change();
    }
    const Projection wanted =
        method == StitchManualDocument ? ProjectionFlat : static_cast<Projection>(m_Projection);
    if (panorama->m_Projection != wanted)
    {
        panorama->SetProjection(wanted);
        change();
    }

    for (ocAlignableImage* w : wrappers)
    {
        // Keeps an offset from pushing an image wholly past its neighbour: at width 3000 an offset
        // of 3000 becomes 2999, and at height 2000 a vertical one of -2000 becomes -1999.
        if (w->m_DeltaX >= w->m_Width)
            w->m_DeltaX = w->m_Width - 1;
        if (w->m_DeltaY >= w->m_Height)
            w->m_DeltaY = w->m_Height - 1;
        else if (w->m_DeltaY <= -w->m_Height)
            w->m_DeltaY = 1 - w->m_Height;
        const double photoWidth = w->m_Source ? w->m_Source->m_Width : w->m_Width;
        if (changed)
        {
            // Puts the pair's midpoints half a photograph to either side of zero: 1500 and -1500
            // for a width of 3000. The photograph's width is used where there is one, not the
            // wrapper's.
            w->m_ReferenceMidpoint = Vector2(photoWidth * 0.5, 0);
            w->m_SourceMidpoint = Vector2(-photoWidth * 0.5, 0);
        }
        w->m_AutoExposure = m_AutoExposure;
        w->m_CenterWeighted = m_CenterWeightedAlignment;
        // An automatic stitch starts from level images every time. The other methods take the
        // document's pitch and roll, but only after a change, so adjustments made by hand are not
        // lost.
        if (changed || method == StitchAutomatic)
        {
            w->ResetLeftRightX();
            const bool tilt = method != StitchAutomatic;
            panorama->SetPitch(w, tilt ? m_Pitch : 0.0, true, nullptr);
            panorama->SetRoll(w, tilt ? m_Roll : 0.0, true, nullptr);
        }
        w->m_FalloffAmount = m_FalloffAmount;
        w->m_FalloffSize = m_FalloffSize;
        w->SetProjection(static_cast<Projection>(m_Projection));
        // Exposure factors go back to neutral on every update, changed or not.
        w->m_ReferenceExposure = w->m_Exposure = 1.0;
        wxLogDebug(" %s", w->m_Source ? w->m_Source->m_FileName : wxString());
    }
    wxLogDebug("");
    if (changed)
        panorama->SetDecorations(nullptr);
    panorama->SetAlignableSize();
    return panorama;
}

// Counts finished panoramas only, since Stitch adds one to the results after it succeeds.
// StitchAny matches every method.
int ocPanoramaDoc::Panoramas(StitchingMethod method)
{
    int count = 0;
    for (ocImage* image : m_ResultImages)
        if (ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(image))
            if (method == StitchAny || panorama->m_StitchingMethod == method)
                ++count;
    return count;
}
