// The decoration and hotspot lists of an image and their hand-over to windows. The image owns
// every entry of both lists; windows only ever receive clones, and preview rectangles, which show
// another image inside a window, never enter an image.
#include "image/ocImage.h"

#include "decorations/ocRectDecoration.h"
#include "decorations/ocWindow.h"
#include "dialogs/ocCompletion.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

namespace
{
// Keeps an image's decorations and hotspots in two lists served by the same helpers. Adding an
// entry that is already listed moves it to the wanted end instead of listing it twice. Removing
// only unlinks, because the lists delete their contents solely while CloneInto empties them;
// whoever removes an entry then has to look after it. Windows are filled through CloneToWindow.
void AddHead(ListOfDecorations& list, ocDecoration* d)
{
    if (!list.IsEmpty() && list.GetFirst()->GetData() == d)
        return;
    list.DeleteObject(d);
    list.Insert(d);
}

void AddTail(ListOfDecorations& list, ocDecoration* d)
{
    if (!list.IsEmpty() && list.GetLast()->GetData() == d)
        return;
    list.DeleteObject(d);
    list.Append(d);
}

// A null kind matches every entry; the hotspot methods rely on this.
bool IsOfKind(const ocDecoration* d, wxClassInfo* kind)
{
    return !kind || d->IsKindOf(kind);
}

// Moves the pointers themselves, in their order, so ownership passes to the receiving list.
void MoveInto(ListOfDecorations& list, wxClassInfo* kind, ListOfDecorations* into)
{
    for (wxListOfDecorationsNode* node = list.GetFirst(); node;)
    {
        // Erase destroys the node, so its successor is fetched first.
        wxListOfDecorationsNode* next = node->GetNext();
        if (IsOfKind(node->GetData(), kind))
        {
            into->Append(node->GetData());
            list.Erase(node);
        }
        node = next;
    }
}

// The old entries are destroyed before the new ones are read, so from must not be this same list.
// A null from just empties it.
void CloneInto(ListOfDecorations& list, const ListOfDecorations* from)
{
    list.DeleteContents(true);
    list.Clear();
    // Switched off again at once, or a later DeleteObject in AddHead or AddTail would destroy the
    // entry being moved.
    list.DeleteContents(false);
    if (!from)
        return;
    for (const ocDecoration* d : *from)
        if (!d->IsKindOf(wxCLASSINFO(ocPreviewRect)))
            if (ocDecoration* clone = d->Clone())
                list.Append(clone);
}

void CloneToWindow(const ListOfDecorations& list, wxClassInfo* kind, ocWindow* window)
{
    for (const ocDecoration* d : list)
        if (IsOfKind(d, kind))
            if (ocDecoration* clone = d->Clone())
                window->AddTailDecoration(clone);
    // Set even when no entry matched the kind.
    window->SetDecorationsDidChange(true);
}
} // namespace

void ocImage::AddHeadDecoration(ocDecoration* decoration)
{
    AddHead(m_Decorations, decoration);
}

void ocImage::AddTailDecoration(ocDecoration* decoration)
{
    AddTail(m_Decorations, decoration);
}

void ocImage::AddHeadHotspot(ocDecoration* hotspot)
{
    AddHead(m_Hotspots, hotspot);
}

void ocImage::AddTailHotspot(ocDecoration* hotspot)
{
    AddTail(m_Hotspots, hotspot);
}

// Returns whether the entry was listed. The object is not deleted and is now the caller's.
bool ocImage::RemoveDecoration(ocDecoration* decoration)
{
    return m_Decorations.DeleteObject(decoration);
}

bool ocImage::RemoveHotspot(ocDecoration* hotspot)
{
    return m_Hotspots.DeleteObject(hotspot);
}

void ocImage::RemoveDecorationsInto(wxClassInfo* kind, ListOfDecorations* into)
{
    MoveInto(m_Decorations, kind, into);
}

void ocImage::RemoveHotspotsInto(ListOfDecorations* into)
{
    MoveInto(m_Hotspots, nullptr, into);
}

void ocImage::SetDecorations(const ListOfDecorations* from)
{
    CloneInto(m_Decorations, from);
}

void ocImage::SetHotspots(const ListOfDecorations* from)
{
    CloneInto(m_Hotspots, from);
}

void ocImage::Decorate(ocWindow* window, wxClassInfo* kind)
{
    CloneToWindow(m_Decorations, kind, window);
}

void ocImage::DecorateWithHotspots(ocWindow* window)
{
    CloneToWindow(m_Hotspots, nullptr, window);
}

// Gives wxID_OK when there is nothing to ask; otherwise the message box's answer goes back
// unchanged, and acting on yes, no or cancel is left to the caller.
int ocImage::Deactivate(ocWindow* window)
{
    ocCompletion* dialog = window ? window->GetCompletionDialog() : nullptr;
    if (!dialog || !dialog->HasUnappliedChanges())
        return wxID_OK;
    return app->MessageBox(window, Cor_Message(dialog->ApplyQ()),
                           wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, 0);
}

void ocImage::ComputeFOV()
{
    m_HFov = m_VFovAbove = m_VFovBelow = 0.0;
}
