// The "Resize image" tool dialog: the new width and height of resized images and whether one
// follows the other through the source image's aspect ratio.
#pragma once

#include "dialogs/ocProfile.h"

class ocImage;
class ocPanoramaDoc;
class ocProfileKeys;
class ocTextCtrl;

class ocResize : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocResize);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12278,
        ID_SOURCE_WIDTH = 12290,
        ID_SOURCE_HEIGHT = 12291,
        ID_NEW_WIDTH = 12008,
        ID_NEW_HEIGHT = 12009,
        ID_KEEP_ASPECT = 12289,
    };

    ocResize();
    ocResize(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    bool Validate() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }

    // The height that follows a width through the source's aspect ratio, and the other way round;
    // 0 without a source size.
    int HeightFollowing(int width) const;
    int WidthFollowing(int height) const;

    int m_NewHeight;
    int m_NewWidth;
    bool m_KeepAspectRatio;
    int m_SourceHeight;
    int m_SourceWidth;
    int m_AspectStyle;
    ocTextCtrl* m_WidthField;
    ocTextCtrl* m_HeightField;

protected:
    void OnWidthEnter(wxCommandEvent& event);
    void OnHeightEnter(wxCommandEvent& event);
    void OnKeepAspectRatio(wxCommandEvent& event);

private:
    void ExchangeProfile(ocProfileKeys& keys);
    // The style's following dimension computed again; with `atLeastOne`, never below one pixel
    // while there is a source size.
    void Follow(bool atLeastOne);
    // A size typed and entered: with the aspect kept, the other side follows it (`style` 1 the
    // height follows the width, 2 the width the height).
    void SizeEntered(int style);
};
