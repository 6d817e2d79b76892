/*
 * Builds the hotspot palette's controls, ties them to member variables through validators and
 * decides which of them are enabled for the current selection. Towards the screen,
 * TransferDataToWindow brings button highlights, colour, enabling and field values in line with
 * the members. In the other direction, Validate pulls the fields into the members and checks the
 * name, and OnOk closes the palette only after that succeeds. The shared state is m_Hotspot and
 * m_SelectedDecoration, which can be null and drive the enabling rules. CreateControls must have
 * run before a transfer, because the transfers use the button arrays and the colour well directly.
 */
#include "views/ocHotspotProperties.h"

#include "views/ocPanoramaWindow.h"

#include "decorations/ocDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "dialogs/ocColorWell.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

// Creating the class by name through wxWidgets goes through the default constructor, which
// therefore has to exist.
wxIMPLEMENT_DYNAMIC_CLASS(ocHotspotProperties, ocCompletion);

// Controls that follow the same enabling rule share one update handler: the four polygon buttons
// use OnPolygonUpdate, and the link, display, colour and text controls use OnHotspotUpdate. A new
// control needs its own EVT_UPDATE_UI line to follow the selection.
wxBEGIN_EVENT_TABLE(ocHotspotProperties, ocCompletion)
    EVT_CLOSE(ocHotspotProperties::OnClose)
    EVT_BUTTON(ID_HOTSPOT_SELECT, ocHotspotProperties::OnHotspotSelect)
    EVT_BUTTON(ID_HOTSPOT_SPOT, ocHotspotProperties::OnHotspotSpot)
    EVT_BUTTON(ID_HOTSPOT_CIRCLE, ocHotspotProperties::OnHotspotCircle)
    EVT_BUTTON(ID_HOTSPOT_RECTANGLE, ocHotspotProperties::OnHotspotRectangle)
    EVT_BUTTON(ID_HOTSPOT_POLYGON, ocHotspotProperties::OnHotspotPolygon)
    EVT_BUTTON(ID_HOTSPOT_BOOKMARK, ocHotspotProperties::OnHotspotBookmark)
    EVT_BUTTON(ID_POLYGON_MOVE, ocHotspotProperties::OnPolygonMove)
    EVT_UPDATE_UI(ID_POLYGON_MOVE, ocHotspotProperties::OnPolygonUpdate)
    EVT_BUTTON(ID_POINT_MOVE, ocHotspotProperties::OnPointMove)
    EVT_UPDATE_UI(ID_POINT_MOVE, ocHotspotProperties::OnPolygonUpdate)
    EVT_BUTTON(ID_POINT_INSERT, ocHotspotProperties::OnPointInsert)
    EVT_UPDATE_UI(ID_POINT_INSERT, ocHotspotProperties::OnPolygonUpdate)
    EVT_BUTTON(ID_POINT_DELETE, ocHotspotProperties::OnPointDelete)
    EVT_UPDATE_UI(ID_POINT_DELETE, ocHotspotProperties::OnPolygonUpdate)
    EVT_TEXT(ID_HOTSPOT_NAME, ocHotspotProperties::OnHotspotNameUpdated)
    EVT_TEXT_ENTER(ID_HOTSPOT_NAME, ocHotspotProperties::OnHotspotNameEnter)
    EVT_UPDATE_UI(ID_HOTSPOT_NAME, ocHotspotProperties::OnHotspotNameUpdate)
    EVT_TEXT(ID_HOTSPOT_URL, ocHotspotProperties::OnHotspotUrlUpdated)
    EVT_TEXT_ENTER(ID_HOTSPOT_URL, ocHotspotProperties::OnHotspotUrlEnter)
    EVT_UPDATE_UI(ID_HOTSPOT_URL, ocHotspotProperties::OnHotspotUpdate)
    EVT_TEXT(ID_HOTSPOT_HASH, ocHotspotProperties::OnHotspotHashUpdated)
    EVT_TEXT_ENTER(ID_HOTSPOT_HASH, ocHotspotProperties::OnHotspotHashEnter)
    EVT_UPDATE_UI(ID_HOTSPOT_HASH, ocHotspotProperties::OnHotspotUpdate)
    EVT_TEXT(ID_HOTSPOT_TARGET, ocHotspotProperties::OnHotspotTargetUpdated)
    EVT_TEXT_ENTER(ID_HOTSPOT_TARGET, ocHotspotProperties::OnHotspotTargetEnter)
    EVT_UPDATE_UI(ID_HOTSPOT_TARGET, ocHotspotProperties::OnHotspotUpdate)
    EVT_CHECKBOX(ID_IS_BOOKMARK, ocHotspotProperties::OnIsBookmark)
    EVT_UPDATE_UI(ID_IS_BOOKMARK, ocHotspotProperties::OnBookmarkUpdate)
    EVT_CHECKBOX(ID_IS_DEFAULT_VIEW, ocHotspotProperties::OnIsDefaultView)
    EVT_UPDATE_UI(ID_IS_DEFAULT_VIEW, ocHotspotProperties::OnDefaultViewUpdate)
    EVT_CHECKBOX(ID_IS_UNTILTED, ocHotspotProperties::OnIsUntilted)
    EVT_UPDATE_UI(ID_IS_UNTILTED, ocHotspotProperties::OnIsUntitledUpdate)
    EVT_RADIOBUTTON(ID_SHOW_NORMAL, ocHotspotProperties::OnShowNormal)
    EVT_UPDATE_UI(ID_SHOW_NORMAL, ocHotspotProperties::OnHotspotUpdate)
    EVT_RADIOBUTTON(ID_SHOW_POPUP, ocHotspotProperties::OnShowPopup)
    EVT_UPDATE_UI(ID_SHOW_POPUP, ocHotspotProperties::OnHotspotUpdate)
    EVT_RADIOBUTTON(ID_SHOW_ALWAYS, ocHotspotProperties::OnShowAlways)
    EVT_UPDATE_UI(ID_SHOW_ALWAYS, ocHotspotProperties::OnHotspotUpdate)
    EVT_UPDATE_UI(ID_HOTSPOT_COLOR, ocHotspotProperties::OnHotspotUpdate)
    EVT_BUTTON(ID_HOTSPOT_COLOR, ocHotspotProperties::OnHotspotColor)
    EVT_TEXT(ID_HOTSPOT_TEXT, ocHotspotProperties::OnHotspotTextUpdated)
    EVT_TEXT_ENTER(ID_HOTSPOT_TEXT, ocHotspotProperties::OnHotspotTextEnter)
    EVT_UPDATE_UI(ID_HOTSPOT_TEXT, ocHotspotProperties::OnHotspotUpdate)
    EVT_BUTTON(wxID_OK, ocHotspotProperties::OnOk)
wxEND_EVENT_TABLE()

namespace
{
// Describes one bitmap button. The tooltip is the untranslated message: wxTRANSLATE only marks it
// for the catalogue, so it has to be translated where it is used.
struct ButtonInfo
{
    int id;
    const char* resource;
    const char* tooltip;
};

// The position in this table is the Tool value, so the order must match the enum: m_Tool =
// kToolPolygon (4) highlights the fifth entry. The "name~" prefix keeps this "Bookmark" a separate
// catalogue entry from the "hyperlink~Bookmark" label.
const ButtonInfo kToolButtons[ocHotspotProperties::kToolCount] = {
    {ocHotspotProperties::ID_HOTSPOT_SELECT, "button_bitmaps/select.xpm", wxTRANSLATE("Select")},
    {ocHotspotProperties::ID_HOTSPOT_SPOT, "button_bitmaps/spot.xpm", wxTRANSLATE("Spot")},
    {ocHotspotProperties::ID_HOTSPOT_CIRCLE, "button_bitmaps/circle.xpm", wxTRANSLATE("Circle")},
    {ocHotspotProperties::ID_HOTSPOT_RECTANGLE, "button_bitmaps/rectangle.xpm", wxTRANSLATE("Rectangle")},
    {ocHotspotProperties::ID_HOTSPOT_POLYGON, "button_bitmaps/polygon.xpm", wxTRANSLATE("Polygon")},
    {ocHotspotProperties::ID_HOTSPOT_BOOKMARK, "button_bitmaps/bookmark.xpm", wxTRANSLATE("name~Bookmark")},
};

// Indexed by m_PolygonEditMode, 0 to 3. Modes 5 and kNone (6) lie beyond the table and so
// highlight nothing. Reordering the entries changes which button a mode lights up.
const ButtonInfo kEditButtons[ocHotspotProperties::kEditButtonCount] = {
    {ocHotspotProperties::ID_POLYGON_MOVE, "button_bitmaps/polygon_move.xpm", wxTRANSLATE("Move")},
    {ocHotspotProperties::ID_POINT_MOVE, "button_bitmaps/point_move.xpm", wxTRANSLATE("Move")},
    {ocHotspotProperties::ID_POINT_INSERT, "button_bitmaps/point_insert.xpm", wxTRANSLATE("Insert")},
    {ocHotspotProperties::ID_POINT_DELETE, "button_bitmaps/point_delete.xpm", wxTRANSLATE("Delete")},
};

// A centred row of bitmap buttons in a titled box.
wxStaticBoxSizer* ButtonBox(wxWindow* parent, const wxString& title, const ButtonInfo* infos, int count,
                            wxBitmapButton** buttons, bool enabled)
{
    // The caller's array must have room for count pointers. The buttons themselves are children of
    // parent, which destroys them, so the array only refers to them.
    wxStaticBoxSizer* box = ocDialogLayout::CreateGroup(parent, title, wxVERTICAL);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < count; ++i)
    {
        wxBitmapButton* button =
            new wxBitmapButton(parent, infos[i].id, ocHotspotProperties::GetBitmapResource(infos[i].resource),
                               wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW | wxBU_EXACTFIT);
        if (ocHotspotProperties::ShowToolTips())
            button->SetToolTip(ocDialogLayout::ContextLabel(infos[i].tooltip));
        // This is just the starting state; the update handlers change it later as the selection
        // changes.
        button->Enable(enabled);
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        buttons[i] = button;
    }
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    return box;
}

wxStaticText* RowLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// Repaints a tool or edit button in its normal or selected look.
void ShowButton(wxBitmapButton* button, const char* resource, bool selected)
{
    // The look is derived from the resource on each call, not from the bitmap now on the button,
    // so repeated selection cannot stack the effect.
    const wxBitmap normal = ocHotspotProperties::GetBitmapResource(resource);
    button->SetBitmapLabel(selected ? ocLocalizedDialog::MakeSelectedBitmap(normal) : normal);
}

// Moves the highlight of a button row from button `shown` to button `now`; an index outside the
// row highlights none. False when it was there already.
bool MoveHighlight(wxBitmapButton* const* buttons, const ButtonInfo* infos, int count, int& shown, int now)
{
    // Skips the repaint when nothing moved, which matters because transfers call this whether or
    // not the mode changed.
    if (now == shown)
        return false;
    // Both range checks guard the arrays against kNone. With count 6, shown 6 and now 1, no button
    // is reset, button 1 gets the selected look and the result is true.
    if (shown >= 0 && shown < count)
        ShowButton(buttons[shown], infos[shown].resource, false);
    // shown is a reference to the caller's member, so this records what is now on screen for the
    // next comparison.
    shown = now;
    if (now >= 0 && now < count)
        ShowButton(buttons[now], infos[now].resource, true);
    return true;
}
}  // namespace

// Delegates with null pointers, so even a default-constructed palette goes through Create; m_doc
// may therefore be null later.
ocHotspotProperties::ocHotspotProperties() : ocHotspotProperties(nullptr, nullptr, nullptr, wxString())
{
}

ocHotspotProperties::ocHotspotProperties(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString)
    : ocCompletion(ID_HOTSPOT_PROPERTIES, wxString(), wxString())
{
    // Set ahead of Create, so that code running during creation already finds the document and the
    // image.
    m_doc = doc;
    m_source = image;
    // Called from a constructor, this resolves to this class's Create; an override in a derived
    // class would not be reached.
    Create(parent, ID_HOTSPOT_PROPERTIES, _("Hotspot properties"), wxDefaultPosition, wxDefaultSize,
           ocDialogLayout::ToolStyle | wxRESIZE_BORDER);
}

ocHotspotProperties::~ocHotspotProperties() = default;

bool ocHotspotProperties::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    ocDialogLayout::CreateTool(this, parent, id, caption, pos, size, style);
    Centre(wxBOTH);
    return true;
}

void ocHotspotProperties::CreateControls()
{
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);

    wxBoxSizer* tools = new wxBoxSizer(wxHORIZONTAL);
    main->Add(tools, 0, wxEXPAND | wxALL, 5);
    // The proportions 7 and 5 share the spare width between the row of six tools and the row of
    // four edit buttons.
    tools->Add(ButtonBox(this, _("Create hotspot"), kToolButtons, kToolCount, m_ToolButtons, true), 7,
               wxEXPAND | wxALL, 5);
    // The edit buttons start disabled, since they make sense only once a polygon is selected;
    // OnPolygonUpdate enables them.
    tools->Add(ButtonBox(this, _("Edit polygon"), kEditButtons, kEditButtonCount, m_EditButtons, false), 5,
               wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* nameBox = ocDialogLayout::CreateGroup(this, _("Selected hotspot name"), wxVERTICAL);
    main->Add(nameBox, 0, wxEXPAND | wxALL, 5);
    // wxTE_PROCESS_TAB hands the Tab key to the field itself instead of using it to move the
    // focus.
    m_NameField = new ocTextCtrl(this, ID_HOTSPOT_NAME, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_PROCESS_TAB);
    nameBox->Add(m_NameField, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* linkBox = ocDialogLayout::CreateGroup(this, _("Hyperlink"), wxVERTICAL);
    main->Add(linkBox, 0, wxEXPAND | wxALL, 5);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 2, 0, 0);
    // Column 1 holds the fields, so they take up the extra width while the labels keep theirs.
    grid->AddGrowableCol(1);
    linkBox->Add(grid, 0, wxEXPAND);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(RowLabel(this, _("URL")), 0, labelFlags, 5);
    m_UrlField = new ocTextCtrl(this, ID_HOTSPOT_URL);
    grid->Add(m_UrlField, 0, wxEXPAND | wxALL, 5);
    grid->Add(RowLabel(this, ocDialogLayout::ContextLabel(wxTRANSLATE("hyperlink~Bookmark"))), 0, labelFlags, 5);
    m_AnchorField = new ocTextCtrl(this, ID_HOTSPOT_HASH);
    grid->Add(m_AnchorField, 0, wxEXPAND | wxALL, 5);
    grid->Add(RowLabel(this, _("Frame")), 0, labelFlags, 5);
    m_TargetField = new ocTextCtrl(this, ID_HOTSPOT_TARGET);
    grid->Add(m_TargetField, 0, wxEXPAND | wxALL, 5);

    wxBoxSizer* options = new wxBoxSizer(wxHORIZONTAL);
    main->Add(options, 0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer* marks = ocDialogLayout::CreateGroup(this, _("Bookmarks"), wxVERTICAL);
    options->Add(marks, 2, wxEXPAND | wxALL, 5);
    wxCheckBox* isBookmark = new wxCheckBox(this, ID_IS_BOOKMARK, _("This hotspot is also a bookmark"));
    wxCheckBox* isDefault = new wxCheckBox(this, ID_IS_DEFAULT_VIEW, _("This hotspot is the default view"));
    wxCheckBox* isUntilted = new wxCheckBox(this, ID_IS_UNTILTED, _("Set tilt angle to zero"));
    for (wxCheckBox* box : {isBookmark, isDefault, isUntilted})
    {
        box->SetValue(false);
        marks->Add(box, 0, wxALIGN_LEFT | wxALL, 5);
    }
    wxStaticBoxSizer* show = ocDialogLayout::CreateGroup(this, _("Show hotspot"), wxVERTICAL);
    options->Add(show, 1, wxEXPAND | wxALL, 5);
    // wxRB_GROUP opens a new group, and the two radio buttons created next join it. Creating
    // another button in between or changing the order would alter the group.
    wxRadioButton* normal =
        new wxRadioButton(this, ID_SHOW_NORMAL, _("Normal"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    wxRadioButton* popup = new wxRadioButton(this, ID_SHOW_POPUP, _("Popup"));
    wxRadioButton* always = new wxRadioButton(this, ID_SHOW_ALWAYS, _("Always"));
    for (wxRadioButton* button : {normal, popup, always})
    {
        button->SetValue(false);
        show->Add(button, 0, wxALIGN_LEFT | wxALL, 5);
    }
    wxStaticBoxSizer* colour = ocDialogLayout::CreateGroup(this, _("Hotspot color"), wxVERTICAL);
    options->Add(colour, 1, wxEXPAND | wxALL, 5);
    m_ColorWell = new ocColorWell(this, ID_HOTSPOT_COLOR, wxDefaultPosition, wxSize(25, 25), wxSUNKEN_BORDER);
    colour->Add(m_ColorWell, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    wxStaticBoxSizer* textBox = ocDialogLayout::CreateGroup(this, _("Text message"), wxVERTICAL);
    // The only row with a vertical proportion: extra height from resizing goes to the text
    // message.
    main->Add(textBox, 1, wxEXPAND | wxALL, 5);
    m_TextField = new ocTextCtrl(this, ID_HOTSPOT_TEXT, wxEmptyString, wxDefaultPosition, wxSize(-1, 75),
                                 wxTE_MULTILINE | wxHSCROLL);
    textBox->Add(m_TextField, 1, wxEXPAND | wxALL, 5);

    main->Add(ocDialogLayout::CreateButtonRow(this, false), 0, wxEXPAND | wxALL, 5);

    // SetValidator keeps a clone of the temporary, but the clone still points at the member
    // variable. The members must therefore outlive the controls' use of them, which holds as they
    // belong to the dialog.
    m_NameField->SetValidator(wxGenericValidator(&m_Name));
    m_UrlField->SetValidator(wxGenericValidator(&m_URL));
    m_AnchorField->SetValidator(wxGenericValidator(&m_Anchor));
    m_TargetField->SetValidator(wxGenericValidator(&m_Target));
    isBookmark->SetValidator(wxGenericValidator(&m_IsBookmark));
    isDefault->SetValidator(wxGenericValidator(&m_IsDefaultView));
    isUntilted->SetValidator(wxGenericValidator(&m_IsUntilted));
    // m_Show is tied to the first button of the group only. The colour well gets no validator at
    // all, which is why TransferDataToWindow sets it by hand.
    normal->SetValidator(ocRadioValidator(&m_Show, 0, true));
    m_TextField->SetValidator(wxGenericValidator(&m_Text));

    // The new buttons carry their normal look. Without this reset, a remembered index equal to the
    // wanted one would make MoveHighlight return early and leave the button unlit.
    m_ToolShown = kNone;
    m_PolygonEditModeShown = kNone;
}

bool ocHotspotProperties::ShowToolTips()
{
    return true;
}

wxIcon ocHotspotProperties::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

// ---------------------------------------------------------------------------------------------------
// Transfers and the document contract

bool ocHotspotProperties::TransferDataToWindow(bool force)
{
    // Both results are stored before they are combined: calling MoveHighlight directly inside the
    // || would skip the edit row whenever the tool had moved.
    const bool toolMoved = MoveHighlight(m_ToolButtons, kToolButtons, kToolCount, m_ToolShown, m_Tool);
    const bool modeMoved =
        MoveHighlight(m_EditButtons, kEditButtons, kEditButtonCount, m_PolygonEditModeShown, m_PolygonEditMode);
    if (toolMoved || modeMoved)
        Refresh();
    // Without a hotspot the well keeps its last colour.
    if (m_Hotspot)
        m_ColorWell->SetColor(m_Hotspot->GetColor());
    // The radio validator leaves disabled buttons unchecked: the enabling must follow the
    // selection before the values are shown.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return ocLocalizedDialog::TransferDataToWindow(force);
}

bool ocHotspotProperties::TransferDataToWindow()
{
    // The argumentless form that wxWidgets calls; it shares the work with the overload above,
    // without forcing.
    return TransferDataToWindow(false);
}

bool ocHotspotProperties::TransferDataFromWindow()
{
    // Goes straight to wxWindow, past the dialog base classes, so only the child controls'
    // validators run. The values land in the members, not in the hotspot.
    return wxWindow::TransferDataFromWindow();
}

void ocHotspotProperties::InitDialog()
{
    // White stands in until a transfer with a selected hotspot supplies the real colour.
    m_ColorWell->SetColor(*wxWHITE);
    // The document is the source only when no profile is named.
    if (m_profile.empty())
        LoadFromDocument(m_doc);
    ocCompletion::InitDialog();
}

void ocHotspotProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    ocCompletion::LoadFromDocument(doc);
}

void ocHotspotProperties::LoadFromProfile(wxString)
{
    // Takes no values from a profile; it shows the current members again, forced, once the dialog
    // is initialised.
    if (m_initialised)
        TransferDataToWindow(true);
}

void ocHotspotProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    ocCompletion::SaveToDocument(doc);
}

void ocHotspotProperties::SaveToProfile(wxString)
{
    // Brings the members up to date with the fields and stores nothing under the given name.
    TransferDataFromWindow();
}

// ---------------------------------------------------------------------------------------------------
// Validation and closing

bool ocHotspotProperties::IsNameInUse(wxString name)
{
    // With no panorama window there is no list to compare against, so the name counts as free.
    ocPanoramaWindow* window = PanoramaWindow();
    if (!window)
        return false;
    for (ocDecoration* d : *window->GetDecorationList())
    {
        ocHotspot* hotspot = d->GetHotspot();
        // Decorations without a hotspot are passed over, and so is the selected hotspot, which
        // would otherwise clash with its own name. Case is ignored: "Door" and "door" count as the
        // same name.
        if (hotspot && hotspot != m_Hotspot && hotspot->GetName().CmpNoCase(name) == 0)
            return true;
    }
    return false;
}

bool ocHotspotProperties::Validate()
{
    // The transfer has to come before the name checks, because they read m_Name and not the
    // control.
    if (!ocLocalizedDialog::Validate() || !TransferDataFromWindow())
        return false;
    // With no hotspot selected, the empty name field belongs to nothing and must not keep the
    // palette from closing.
    if (!m_Hotspot)
        return true;
    wxString refusal;
    if (m_Name.empty())
        refusal = _("Please enter a name for your hotspot.");
    else if (IsNameInUse(m_Name))
        refusal = _("There is another hotspot with the same name.");
    if (refusal.empty())
        return true;
    // The message comes first and the focus second, so the user returns to the name field to
    // correct it.
    app->MessageBox(this, Cor_Message(refusal), wxOK | wxICON_EXCLAMATION, 0);
    m_NameField->SetFocus();
    return false;
}

void ocHotspotProperties::OnOk(wxCommandEvent&)
{
    // Validate takes the fields' values too.
    if (!Validate())
        return;
    // Reached only with valid fields; a refused name leaves the palette open and the hotspot mode
    // running.
    app->PostEventToFrame(ocEvent(ocEVT_OC_CLOSEHOTSPOT));
    if (m_doc)
        m_doc->PostAutoSave();
    // The edits are in the image already; the frame ends the hotspot mode.
    m_unappliedChanges = false;
    EndDialog(wxID_OK);
}

void ocHotspotProperties::OnClose(wxCloseEvent&)
{
    // The close box acts like OK, including the name check, so a refused name also keeps the
    // palette open. OnOk ignores its event, so an empty one will do.
    wxCommandEvent empty;
    OnOk(empty);
}

// ---------------------------------------------------------------------------------------------------
// Enabling rules

void ocHotspotProperties::OnPolygonUpdate(wxUpdateUIEvent& event)
{
    // dynamic_cast of a null pointer yields null, so having no selection disables the buttons just
    // as a different shape does.
    event.Enable(dynamic_cast<ocPolygonDecoration*>(m_SelectedDecoration) != nullptr);
}

void ocHotspotProperties::OnHotspotNameUpdate(wxUpdateUIEvent& event)
{
    // Needs only a hotspot, not a particular shape, so flags can be renamed too.
    event.Enable(m_Hotspot != nullptr);
}

void ocHotspotProperties::OnHotspotUpdate(wxUpdateUIEvent& event)
{
    // Flags are excluded: link, display mode, colour and text can be edited only for other kinds
    // of decoration.
    event.Enable(m_Hotspot && m_SelectedDecoration && !dynamic_cast<ocFlagDecoration*>(m_SelectedDecoration));
}

void ocHotspotProperties::OnBookmarkUpdate(wxUpdateUIEvent& event)
{
    // Locks the checkbox for a flag that is already a bookmark, so the mark cannot be cleared
    // there. A flag that is not a bookmark, and other shapes with a hotspot, can still be
    // switched.
    const bool bookmarkFlag = dynamic_cast<ocFlagDecoration*>(m_SelectedDecoration) && m_Hotspot &&
                              m_Hotspot->GetIsBookmark();
    event.Enable(m_Hotspot && m_SelectedDecoration && !bookmarkFlag);
}

void ocHotspotProperties::OnDefaultViewUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Hotspot != nullptr);
}

void ocHotspotProperties::OnIsUntitledUpdate(wxUpdateUIEvent& event)
{
    // Governs the "Set tilt angle to zero" box, despite the method's name. The option is offered
    // only while the hotspot is a bookmark or the default view.
    event.Enable(m_Hotspot && (m_Hotspot->GetIsBookmark() || m_Hotspot->GetIsDefaultView()));
}

ocPanoramaWindow* ocHotspotProperties::PanoramaWindow()
{
    // Null when m_window is null or another kind of window, so callers have to check the result,
    // as IsNameInUse does.
    return dynamic_cast<ocPanoramaWindow*>(m_window);
}
