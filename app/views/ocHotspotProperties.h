// The "Hotspot properties" palette of the hotspot mode: shape tools that make the panorama window
// draw new clickable areas and bookmarks, polygon point editing, and the link properties of the
// selected shape. The palette edits the window's decoration list (copies of the image's hotspots)
// and copies that list back into the image after every edit.
#pragma once

#include "dialogs/ocCompletion.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

class ocColorWell;
class ocDecoration;
class ocHotspot;
class ocPanoramaWindow;
class ocTextCtrl;
class wxBitmapButton;

class ocHotspotProperties : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocHotspotProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_HOTSPOT_PROPERTIES = 12138,
        ID_HOTSPOT_SELECT = 12116,
        ID_HOTSPOT_SPOT = 12117,
        ID_HOTSPOT_CIRCLE = 12118,
        ID_HOTSPOT_RECTANGLE = 12119,
        ID_HOTSPOT_POLYGON = 12120,
        ID_HOTSPOT_BOOKMARK = 12121,
        ID_POLYGON_MOVE = 12122,
        ID_POINT_MOVE = 12123,
        ID_POINT_INSERT = 12124,
        ID_POINT_DELETE = 12125,
        ID_HOTSPOT_NAME = 12126,
        ID_HOTSPOT_URL = 12127,
        ID_HOTSPOT_HASH = 12128,
        ID_HOTSPOT_TARGET = 12129,
        ID_SHOW_NORMAL = 12130,
        ID_SHOW_POPUP = 12131,
        ID_SHOW_ALWAYS = 12132,
        ID_HOTSPOT_COLOR = 12133,
        ID_IS_BOOKMARK = 12134,
        ID_IS_DEFAULT_VIEW = 12135,
        ID_IS_UNTILTED = 12136,
        ID_HOTSPOT_TEXT = 12137
    };

    // Shape tools; kNone highlights no button.
    enum Tool
    {
        kToolSelect = 0,
        kToolSpot = 1,
        kToolCircle = 2,
        kToolRectangle = 3,
        kToolPolygon = 4,
        kToolBookmark = 5,
        kNone = 6,
        kToolCount = 6
    };
    // Polygon edit modes with a button of their own (0 to 3); 5 and kNone have none.
    enum
    {
        kEditButtonCount = 4
    };

    ocHotspotProperties();
    ocHotspotProperties(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString profile);
    ~ocHotspotProperties() override;

    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void InitDialog() override;
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocCompletion::CreateControls;
    void CreateControls() override;
    bool TransferDataToWindow(bool force) override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void SaveToProfile(wxString profile) override;
    void DecorationChanged(ocDecoration* decoration) override;
    void DecorationDeleted(ocDecoration* decoration) override;
    void SelectionChanged() override;
    void ViewModeChanged() override;

    static bool ShowToolTips();
    static wxIcon GetIconResource(const wxString& name);
    static wxBitmap GetBitmapResource(const wxString& name);

    void ClearSelection();
    void SetPolygonEditMode(bool force);
    wxString NewName(wxString prefix);
    void UpdateHotspotProperties();
    bool IsNameInUse(wxString name);

    int m_Tool = kNone;
    int m_ToolShown = kNone;
    int m_PolygonEditMode = kNone;
    int m_PolygonEditModeShown = kNone;
    int m_Show = 0;
    wxString m_Name;
    wxString m_Target;
    wxString m_Text;
    wxString m_URL;
    bool m_IsBookmark = false;
    bool m_IsDefaultView = false;
    bool m_IsUntilted = false;
    wxString m_Anchor;
    ocDecoration* m_SelectedDecoration = nullptr;
    ocHotspot* m_Hotspot = nullptr;

    wxBitmapButton* m_ToolButtons[kToolCount] = {};
    wxBitmapButton* m_EditButtons[kEditButtonCount] = {};
    ocTextCtrl* m_NameField = nullptr;
    ocTextCtrl* m_UrlField = nullptr;
    ocTextCtrl* m_AnchorField = nullptr;
    ocTextCtrl* m_TargetField = nullptr;
    ocColorWell* m_ColorWell = nullptr;
    ocTextCtrl* m_TextField = nullptr;

protected:
    void OnClose(wxCloseEvent& event);
    void OnOk(wxCommandEvent& event);

    void OnHotspotSelect(wxCommandEvent& event);
    void OnHotspotSpot(wxCommandEvent& event);
    void OnHotspotCircle(wxCommandEvent& event);
    void OnHotspotRectangle(wxCommandEvent& event);
    void OnHotspotPolygon(wxCommandEvent& event);
    void OnHotspotBookmark(wxCommandEvent& event);
    void OnPolygonMove(wxCommandEvent& event);
    void OnPointMove(wxCommandEvent& event);
    void OnPointInsert(wxCommandEvent& event);
    void OnPointDelete(wxCommandEvent& event);

    void OnHotspotNameUpdated(wxCommandEvent& event);
    void OnHotspotNameEnter(wxCommandEvent& event);
    void OnHotspotUrlUpdated(wxCommandEvent& event);
    void OnHotspotUrlEnter(wxCommandEvent& event);
    void OnHotspotHashUpdated(wxCommandEvent& event);
    void OnHotspotHashEnter(wxCommandEvent& event);
    void OnHotspotTargetUpdated(wxCommandEvent& event);
    void OnHotspotTargetEnter(wxCommandEvent& event);
    void OnHotspotTextUpdated(wxCommandEvent& event);
    void OnHotspotTextEnter(wxCommandEvent& event);

    void OnIsBookmark(wxCommandEvent& event);
    void OnIsDefaultView(wxCommandEvent& event);
    void OnIsUntilted(wxCommandEvent& event);
    void OnShowNormal(wxCommandEvent& event);
    void OnShowPopup(wxCommandEvent& event);
    void OnShowAlways(wxCommandEvent& event);
    void OnHotspotColor(wxCommandEvent& event);

    void OnPolygonUpdate(wxUpdateUIEvent& event);
    void OnHotspotNameUpdate(wxUpdateUIEvent& event);
    void OnHotspotUpdate(wxUpdateUIEvent& event);
    void OnBookmarkUpdate(wxUpdateUIEvent& event);
    void OnDefaultViewUpdate(wxUpdateUIEvent& event);
    void OnIsUntitledUpdate(wxUpdateUIEvent& event);

private:
    ocPanoramaWindow* PanoramaWindow();
    void ChooseTool(int tool);
    void ChooseEditMode(int mode);
    void ChooseShow(int show);
    // Loads the fields from the hotspot, or empties them when there is none.
    void LoadFields(ocHotspot* hotspot);
    // The typed-text handlers: flag unapplied changes on every keystroke; on Enter mark the field
    // clean and take the controls' values, false when that failed or nothing was typed.
    void NoteTyping(ocTextCtrl* field);
    bool TakeEnteredField(ocTextCtrl* field);
    // Moves what follows the URL's first "#" into the anchor; false when there is none.
    bool SplitAnchor();
    // The hotspot's URL from the URL and anchor fields.
    void StoreURL();
};
