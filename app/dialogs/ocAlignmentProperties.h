// The "Alignment properties" tool dialog: the overlap and offset limits of neighbouring images,
// centre weighting, and the low-resolution size and search range of the automatic alignment.
#pragma once

#include "dialogs/ocProfile.h"

class ocPanoramaDoc;
class ocProfileKeys;

class ocAlignmentProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignmentProperties);

public:
    // The constructor passes ID_DIALOG to both ocProfile and Create; the other identifiers each
    // belong to one input control.
    enum
    {
        ID_DIALOG = 11905,
        ID_MIN_OVERLAP = 11906,
        ID_MAX_OVERLAP = 11907,
        ID_MAX_OFFSET = 11908,
        ID_CENTER_WEIGHTED = 11909,
        ID_LOW_RES_SIZE = 11910,
        ID_SEARCH_RANGE = 11911,
    };

    ocAlignmentProperties();
    ocAlignmentProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    // The using-declaration above keeps the base class overload that takes the profile box and
    // combo visible; this override alone would hide it.
    void CreateControls() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }

    // The controls' validators point at these fields, so they must stay members of the dialog.
    // Overlaps and offset are percentages.
    int m_LowResSize;
    int m_SearchRange;
    bool m_CenterWeightedAlignment;
    int m_MaxOverlap;
    int m_MinOverlap;
    int m_MaxOffset;

private:
    // Describes each setting once for reading and writing a profile; the direction depends on the
    // keys object passed in.
    void ExchangeProfile(ocProfileKeys& keys);
};
