// What the palette's controls do to the hotspots: shape tools, polygon edit modes, following the
// window's selection, and every edit flowing into the selected shape's hotspot record, the
// image's hotspot list and the document.
#include "views/ocHotspotProperties.h"

#include "views/ocPanoramaWindow.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "dialogs/ocColorWell.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/colordlg.h>

#include <memory>

namespace
{
// The shape each tool draws: the window clones it for every new shape, so a template never
// enters a list. Made on first use, freed at program exit.
ocDecoration* Template(int tool)
{
    // Indexed by tool without a range check, so the caller must pass a value from 0 to kToolCount
    // - 1.
    static std::unique_ptr<ocDecoration> templates[ocHotspotProperties::kToolCount];
    std::unique_ptr<ocDecoration>& slot = templates[tool];
    // Later calls return the same object, so an edit mode or movable flag set on a template stays
    // set for its next use.
    if (!slot)
    {
        switch (tool)
        {
        case ocHotspotProperties::kToolSpot:
            slot.reset(new ocSpotDecoration(ocPoint(0, 0)));
            break;
        case ocHotspotProperties::kToolCircle:
            slot.reset(new ocCircleDecoration(0, 0, 0, 0));
            break;
        case ocHotspotProperties::kToolRectangle:
            slot.reset(new ocRectDecoration(0, 0, 0, 0));
            break;
        case ocHotspotProperties::kToolPolygon:
            slot.reset(new ocPolygonDecoration(ocPoint(0, 0)));
            break;
        case ocHotspotProperties::kToolBookmark:
            slot.reset(new ocFlagDecoration(ocPoint(0, 0)));
            break;
        // The select tool lands here too and gets a shape that draws nothing.
        default:
            slot.reset(new ocNullDecoration);
            break;
        }
    }
    return slot.get();
}

// What a selection change installs: clicks select instead of drawing.
ocDecoration* NoTool()
{
    // Static, so the pointer stored in the window's m_HotspotTool stays good after this call.
    static ocNullDecoration none;
    return &none;
}

// The automatic name's prefix for a new shape of this kind; the first match wins, so a flag is
// not taken for the spot it derives from.
wxString NamePrefix(ocDecoration* d)
{
    // wxTRANSLATE only marks the string for the catalogue and returns it unchanged, so
    // ContextLabel receives the text with its "name~" part.
    if (dynamic_cast<ocFlagDecoration*>(d))
        return ocDialogLayout::ContextLabel(wxTRANSLATE("name~Bookmark"));
    if (dynamic_cast<ocSpotDecoration*>(d))
        return _("Spot");
    if (dynamic_cast<ocCircleDecoration*>(d))
        return _("Circle");
    if (dynamic_cast<ocRectDecoration*>(d))
        return _("Rectangle");
    if (dynamic_cast<ocPolygonDecoration*>(d))
        return _("Polygon");
    // Reached for a shape of another kind, and for null, since a dynamic_cast of null gives null.
    return _("Hotspot");
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Shape tools and polygon edit modes

void ocHotspotProperties::ChooseTool(int tool)
{
    // A field with invalid content stops the change before anything is touched: tool, selection
    // and window stay as they were.
    if (!Validate())
        return;
    m_Tool = tool;
    // Comes before the template is set up: it puts the polygons already in the window back to
    // moving as a whole, while the template, which is in no list, is switched to adding points
    // afterwards.
    ClearSelection();
    ocDecoration* shape = Template(tool);
    if (ocPolygonDecoration* polygon = dynamic_cast<ocPolygonDecoration*>(shape))
        polygon->SetEditMode(ocPolygonDecoration::kAddPoints);
    else if (dynamic_cast<ocRectDecoration*>(shape))
        shape->SetMovable(true);
    if (ocPanoramaWindow* window = PanoramaWindow())
    {
        // The window gets the shared template itself, not a copy, so the object must outlive its
        // use there.
        window->m_HotspotTool = shape;
        window->SetViewMode(ViewModeNormal);
    }
    if (tool == kToolPolygon)
        m_PolygonEditMode = ocPolygonDecoration::kAddPoints;
    TransferDataToWindow(true);
}

void ocHotspotProperties::OnHotspotSelect(wxCommandEvent&)
{
    ChooseTool(kToolSelect);
}

void ocHotspotProperties::OnHotspotSpot(wxCommandEvent&)
{
    ChooseTool(kToolSpot);
}

void ocHotspotProperties::OnHotspotCircle(wxCommandEvent&)
{
    ChooseTool(kToolCircle);
}

void ocHotspotProperties::OnHotspotRectangle(wxCommandEvent&)
{
    ChooseTool(kToolRectangle);
}

void ocHotspotProperties::OnHotspotPolygon(wxCommandEvent&)
{
    ChooseTool(kToolPolygon);
}

void ocHotspotProperties::OnHotspotBookmark(wxCommandEvent&)
{
    ChooseTool(kToolBookmark);
}

// Shared by the four polygon buttons. The controls are read first, and if that fails the old mode
// stays.
void ocHotspotProperties::ChooseEditMode(int mode)
{
    if (!TransferDataFromWindow())
        return;
    m_PolygonEditMode = mode;
    // Forced, so that even a polygon still taking points switches to the chosen mode.
    // SelectionChanged makes the unforced call.
    SetPolygonEditMode(true);
    if (ocPanoramaWindow* window = PanoramaWindow())
        window->SetViewMode(ViewModeNormal);
    TransferDataToWindow(true);
}

void ocHotspotProperties::OnPolygonMove(wxCommandEvent&)
{
    ChooseEditMode(ocPolygonDecoration::kMovePolygon);
}

void ocHotspotProperties::OnPointMove(wxCommandEvent&)
{
    ChooseEditMode(ocPolygonDecoration::kMovePoint);
}

void ocHotspotProperties::OnPointInsert(wxCommandEvent&)
{
    ChooseEditMode(ocPolygonDecoration::kInsertPoint);
}

void ocHotspotProperties::OnPointDelete(wxCommandEvent&)
{
    ChooseEditMode(ocPolygonDecoration::kDeletePoint);
}

// With a polygon selected, only that one changes. With another shape or nothing selected,
// m_PolygonEditMode is ignored and each polygon in the window goes back to moving as a whole.
void ocHotspotProperties::SetPolygonEditMode(bool force)
{
    if (ocPolygonDecoration* polygon = dynamic_cast<ocPolygonDecoration*>(m_SelectedDecoration))
    {
        // An unforced call leaves a polygon alone while points are still being added; otherwise
        // selecting it would end the drawing.
        if (!force && polygon->GetEditMode() == ocPolygonDecoration::kAddPoints)
            return;
        // kNone stands for no chosen mode and is never passed on to the polygon.
        polygon->SetEditMode(m_PolygonEditMode == kNone ? ocPolygonDecoration::kMovePolygon : m_PolygonEditMode);
        return;
    }
    if (ocPanoramaWindow* window = PanoramaWindow())
        for (ocDecoration* d : *window->GetDecorationList())
            if (ocPolygonDecoration* polygon = dynamic_cast<ocPolygonDecoration*>(d))
                polygon->SetEditMode(ocPolygonDecoration::kMovePolygon);
}

// ---------------------------------------------------------------------------------------------------
// Following the window's selection

void ocHotspotProperties::LoadFields(ocHotspot* hotspot)
{
    // A null hotspot loads the defaults: empty texts, normal display, white, untilted. Apart from
    // the colour well only members are filled, so the caller has to follow with
    // TransferDataToWindow to show them.
    m_Name = hotspot ? hotspot->GetName() : wxString();
    m_Target = hotspot ? hotspot->GetTarget() : wxString();
    m_Text = hotspot ? hotspot->GetText() : wxString();
    m_URL = hotspot ? hotspot->GetURL() : wxString();
    // Emptied first because SplitAnchor leaves m_Anchor as it is when the URL has no '#'; the
    // anchor of the previous hotspot would stay.
    m_Anchor.clear();
    SplitAnchor();
    m_Show = hotspot ? hotspot->GetShow() : HotspotShowNormal;
    m_ColorWell->SetColor(hotspot ? hotspot->GetColor() : *wxWHITE);
    m_IsBookmark = hotspot && hotspot->GetIsBookmark();
    m_IsDefaultView = hotspot && hotspot->GetIsDefaultView();
    m_IsUntilted = !hotspot || hotspot->GetIsUntilted();
}

void ocHotspotProperties::ClearSelection()
{
    // Must be null before SetPolygonEditMode below, which would otherwise change only the selected
    // polygon and skip the rest.
    m_SelectedDecoration = nullptr;
    m_Hotspot = nullptr;
    if (ocPanoramaWindow* window = PanoramaWindow())
        for (ocDecoration* d : *window->GetDecorationList())
            if (d->GetSelected())
                d->SetSelected(false);
    // With nothing selected, every polygon is put back to moving as a whole.
    SetPolygonEditMode(true);
    LoadFields(nullptr);
}

// Adopts the window's single selected shape, or none. A shape without a hotspot record gets one
// here, with an automatic name, before the fields are loaded from it.
void ocHotspotProperties::SelectionChanged()
{
    ocPanoramaWindow* window = PanoramaWindow();
    if (!window)
        return;
    ocDecoration* chosen = window->GetSingleSelectedDecoration();
    // Asked only when one shape replaces another. If the fields do not validate, the new shape is
    // deselected and the old one selected again, and the palette keeps its state.
    if (m_SelectedDecoration && chosen && chosen != m_SelectedDecoration && !Validate())
    {
        // The pending edits of the current hotspot must be settled before another is taken.
        chosen->SetSelected(false);
        m_SelectedDecoration->SetSelected(true);
        window->AddHeadDecoration(m_SelectedDecoration);
        return;
    }
    m_SelectedDecoration = chosen;
    window->m_HotspotTool = NoTool();
    // Outside the normal view mode no tool counts as chosen.
    m_Tool = window->GetViewMode() == ViewModeNormal ? kToolSelect : kNone;
    m_PolygonEditMode = ocPolygonDecoration::kMovePolygon;
    // The preview rectangle is not a hotspot shape. Dropping it here keeps it from getting a
    // hotspot record below.
    if (dynamic_cast<ocPreviewRect*>(m_SelectedDecoration))
        m_SelectedDecoration = nullptr;

    m_Hotspot = nullptr;
    if (m_SelectedDecoration)
    {
        m_Hotspot = m_SelectedDecoration->GetHotspot();
        if (!m_Hotspot)
        {
            ocHotspot* hotspot = new ocHotspot;
            hotspot->SetName(NewName(NamePrefix(m_SelectedDecoration)));
            if (dynamic_cast<ocFlagDecoration*>(m_SelectedDecoration))
                hotspot->SetIsBookmark(true);
            // The shape holds the record from here on; m_Hotspot only points to it and must be
            // cleared when the shape goes.
            m_SelectedDecoration->SetHotspot(hotspot);
            m_Hotspot = hotspot;
            // The window reported the new shape before it had its record: the image takes the
            // named hotspot now, or it would keep a shape without one.
            UpdateHotspotProperties();
        }
    }
    LoadFields(m_Hotspot);
    // Not forced: a polygon that has just been started reports its selection too and must go on
    // taking points.
    SetPolygonEditMode(false);
    TransferDataToWindow(true);
}

// Returns the prefix with a number one above the highest in use. With "Spot1", "spot4" and
// "Spotlight" in the window and the prefix "Spot", next goes from 1 to 2, then to 5, and
// "Spotlight" counts as 0, so the result is "Spot5". Gaps such as 2 and 3 are not filled.
wxString ocHotspotProperties::NewName(wxString prefix)
{
    int next = 1;
    if (ocPanoramaWindow* window = PanoramaWindow())
        for (ocDecoration* d : *window->GetDecorationList())
        {
            ocHotspot* hotspot = d->GetHotspot();
            if (!hotspot)
                continue;
            const wxString name = hotspot->GetName();
            if (name.Left(prefix.length()).CmpNoCase(prefix) != 0)
                continue;
            // Text without leading digits gives 0, which is below next and changes nothing.
            const int number = wxAtoi(name.Mid(prefix.length()));
            if (number >= next)
                next = number + 1;
        }
    return wxString::Format("%s%d", prefix, next);
}

// The common last step of an edit: the image receives the window's whole decoration list and the
// document is marked as modified. Callers change the hotspot record first.
void ocHotspotProperties::UpdateHotspotProperties()
{
    ocPanoramaWindow* window = PanoramaWindow();
    if (!window)
        return;
    if (m_source)
        m_source->SetHotspots(window->GetDecorationList());
    // Cleared because the change has just been handed on; DecorationChanged tests this flag and
    // would otherwise pass the same change on again.
    window->SetDecorationsDidChange(false);
    if (m_doc)
        m_doc->Modify(true);
}

void ocHotspotProperties::DecorationChanged(ocDecoration*)
{
    ocPanoramaWindow* window = PanoramaWindow();
    // A notification without a recorded change is ignored, so it does not mark the document as
    // modified.
    if (!window || !window->GetDecorationsDidChange())
        return;
    m_unappliedChanges = true;
    UpdateHotspotProperties();
}

void ocHotspotProperties::DecorationDeleted(ocDecoration* decoration)
{
    // The window deletes the shape once it has told us; its hotspot record goes with it, and the
    // image keeps no copy of what the user deleted.
    if (decoration == m_SelectedDecoration)
    {
        // Both pointers would dangle once the window deletes the shape.
        m_SelectedDecoration = nullptr;
        m_Hotspot = nullptr;
    }
    m_unappliedChanges = true;
    UpdateHotspotProperties();
}

void ocHotspotProperties::ViewModeChanged()
{
    ocPanoramaWindow* window = PanoramaWindow();
    // Only leaving the normal mode is handled here. On the way back m_Tool stays kNone until
    // ChooseTool or SelectionChanged sets it.
    if (window && window->GetViewMode() != ViewModeNormal)
        m_Tool = kNone;
    TransferDataToWindow(true);
}

// ---------------------------------------------------------------------------------------------------
// Text fields

void ocHotspotProperties::NoteTyping(ocTextCtrl* field)
{
    // A text event alone is not enough: the field itself must report that it was modified.
    if (field && field->IsModified())
        m_unappliedChanges = true;
}

// True only if the field was modified and the controls could be read into the members. The Enter
// handlers store nothing otherwise.
bool ocHotspotProperties::TakeEnteredField(ocTextCtrl* field)
{
    if (!field || !field->IsModified())
        return false;
    // Kept because a failed transfer may already have overwritten m_Name. For the name field the
    // old name is then put back and shown; other fields keep what was typed, ready to be
    // corrected.
    const wxString name = m_Name;
    if (!TransferDataFromWindow())
    {
        if (field == m_NameField)
        {
            m_Name = name;
            TransferDataToWindow(true);
        }
        return false;
    }
    // A second Enter on the same text then counts as no change.
    field->MarkClean();
    return true;
}

// Cuts m_URL at its first '#': "page.html#top" leaves "page.html" in m_URL and puts "top" in
// m_Anchor. "#top" leaves an empty URL. Without a '#' both members stay as they are.
bool ocHotspotProperties::SplitAnchor()
{
    const int hash = m_URL.Find('#');
    if (hash == wxNOT_FOUND)
        return false;
    // Taken before the truncation, which removes this part of the string.
    m_Anchor = m_URL.Mid(hash + 1);
    m_URL.Truncate(hash);
    return true;
}

void ocHotspotProperties::StoreURL()
{
    if (!m_Hotspot)
        return;
    // The reverse of SplitAnchor: "page.html" and "top" are joined to "page.html#top". An empty
    // anchor adds no '#'.
    m_Hotspot->SetURL(m_Anchor.empty() ? m_URL : m_URL + "#" + m_Anchor);
    UpdateHotspotProperties();
}

void ocHotspotProperties::OnHotspotNameUpdated(wxCommandEvent&)
{
    NoteTyping(m_NameField);
}

void ocHotspotProperties::OnHotspotNameEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_NameField) || !m_Hotspot)
        return;
    m_Hotspot->SetName(m_Name);
    UpdateHotspotProperties();
}

void ocHotspotProperties::OnHotspotUrlUpdated(wxCommandEvent&)
{
    NoteTyping(m_UrlField);
}

void ocHotspotProperties::OnHotspotUrlEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_UrlField))
        return;
    // An anchor typed as part of the URL replaces the one in the anchor field, and both controls
    // are refilled to show the split. A URL without '#' keeps the present anchor.
    if (SplitAnchor())
        TransferDataToWindow(true);
    StoreURL();
}

void ocHotspotProperties::OnHotspotHashUpdated(wxCommandEvent&)
{
    NoteTyping(m_AnchorField);
}

void ocHotspotProperties::OnHotspotHashEnter(wxCommandEvent&)
{
    if (TakeEnteredField(m_AnchorField))
        StoreURL();
}

void ocHotspotProperties::OnHotspotTargetUpdated(wxCommandEvent&)
{
    NoteTyping(m_TargetField);
}

void ocHotspotProperties::OnHotspotTargetEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_TargetField) || !m_Hotspot)
        return;
    m_Hotspot->SetTarget(m_Target);
    UpdateHotspotProperties();
}

void ocHotspotProperties::OnHotspotTextUpdated(wxCommandEvent&)
{
    NoteTyping(m_TextField);
}

void ocHotspotProperties::OnHotspotTextEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_TextField) || !m_Hotspot)
        return;
    m_unappliedChanges = true;
    m_Hotspot->SetText(m_Text);
    UpdateHotspotProperties();
}

// ---------------------------------------------------------------------------------------------------
// Radio buttons, check boxes and colour

void ocHotspotProperties::ChooseShow(int show)
{
    // The radio's event counts only if the value just read from the controls agrees with it; an
    // event from a button that is not the chosen one does nothing.
    if (!TransferDataFromWindow() || m_Show != show)
        return;
    if (m_Hotspot)
    {
        m_unappliedChanges = true;
        m_Hotspot->SetShow(static_cast<HotspotShow>(show));
        UpdateHotspotProperties();
    }
    TransferDataToWindow(true);
}

void ocHotspotProperties::OnShowNormal(wxCommandEvent&)
{
    ChooseShow(HotspotShowNormal);
}

void ocHotspotProperties::OnShowPopup(wxCommandEvent&)
{
    ChooseShow(HotspotShowPopup);
}

void ocHotspotProperties::OnShowAlways(wxCommandEvent&)
{
    ChooseShow(HotspotShowAlways);
}

void ocHotspotProperties::OnIsBookmark(wxCommandEvent&)
{
    if (!TransferDataFromWindow() || !m_Hotspot)
        return;
    m_unappliedChanges = true;
    m_Hotspot->SetIsBookmark(m_IsBookmark);
    UpdateHotspotProperties();
}

void ocHotspotProperties::OnIsUntilted(wxCommandEvent&)
{
    if (!TransferDataFromWindow() || !m_Hotspot)
        return;
    m_unappliedChanges = true;
    m_Hotspot->SetIsUntilted(m_IsUntilted);
    UpdateHotspotProperties();
}

// Keeps a single default view among the window's hotspots: ticking the box clears the mark on the
// others after one confirmation.
void ocHotspotProperties::OnIsDefaultView(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    ocPanoramaWindow* window = PanoramaWindow();
    if (m_IsDefaultView && window)
    {
        bool asked = false;
        for (ocDecoration* d : *window->GetDecorationList())
        {
            ocHotspot* other = d->GetHotspot();
            if (!other || other == m_Hotspot || !other->GetIsDefaultView())
                continue;
            // One question covers the other marked hotspots, however many there are.
            if (!asked)
            {
                asked = true;
                const int answer = app->MessageBox(
                    this, Cor_Message(_("Another hotspot is marked as the default view.  Change to this one?")),
                    wxOK | wxCANCEL | wxICON_EXCLAMATION, 0);
                // The question comes before the first mark is cleared, so on Cancel the others are
                // untouched and only the tick is taken back.
                if (answer == wxID_CANCEL)
                {
                    m_IsDefaultView = false;
                    TransferDataToWindow(true);
                    return;
                }
            }
            other->SetIsDefaultView(false);
        }
    }
    if (!m_Hotspot)
        return;
    m_unappliedChanges = true;
    m_Hotspot->SetIsDefaultView(m_IsDefaultView);
    UpdateHotspotProperties();
}

void ocHotspotProperties::OnHotspotColor(wxCommandEvent&)
{
    // The colour data is shared through ocApp. It is seeded with the well's colour here and copied
    // back after OK, so custom colours set in one dialog are there in the next.
    ocApp::ColourData.SetColour(m_ColorWell->GetColor());
    wxColourDialog dialog(this, &ocApp::ColourData);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ocApp::ColourData = dialog.GetColourData();
    const wxColour chosen = ocApp::ColourData.GetColour();
    m_ColorWell->SetColor(chosen);
    if (m_Hotspot)
    {
        m_unappliedChanges = true;
        m_Hotspot->SetColor(chosen);
        UpdateHotspotProperties();
    }
    // The shape is repainted because its hotspot's colour may have changed.
    if (m_SelectedDecoration)
        m_SelectedDecoration->Invalidate();
}
