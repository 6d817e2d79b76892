// The "Fine tuning properties" tool dialog: how the overlap of an image pair is divided into tiles
// for the local warping after the coarse alignment, and whether fine tuning runs by itself.
#pragma once

#include "dialogs/ocProfile.h"

class ocPanoramaDoc;
class ocProfileKeys;

class ocFineTuningProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocFineTuningProperties);

public:
    enum
    {
        ID_DIALOG = 12050,
        ID_TILE_COUNT = 12051,
        ID_TILE_SIZE = 12052,
        ID_TILE_PARAM = 12053,
        ID_ARRAYED = 12054,
        ID_SUBDIVISION = 12055,
        ID_AUTO_FINE_TUNE = 12056,
    };

    ocFineTuningProperties();
    ocFineTuningProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }

    bool m_AutoFineTune;
    int m_TileParam;
    int m_TileType;
    int m_TileMethod;

private:
    void ExchangeProfile(ocProfileKeys& keys);
};
