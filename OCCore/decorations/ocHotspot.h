// The link and display settings of a clickable area of a panorama published as web pages. The
// area's shape is the decoration that owns this record; the record itself draws nothing.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/colour.h>
#include <wx/object.h>
#include <wx/string.h>

class ocProjectFile;

// How the viewer shows a hotspot.
enum HotspotShow : int
{
    HotspotShowNormal = 0,
    HotspotShowPopup = 1,
    HotspotShowAlways = 2,
};

class OCCORE_API ocHotspot : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocHotspot);

public:
    ocHotspot();
    // A copy carries no number: numbers belong to one panorama's hotspot palette.
    ocHotspot(const ocHotspot& other);
    ocHotspot& operator=(const ocHotspot&) = delete;
    ~ocHotspot() override;

    virtual void Serialize(ocProjectFile& file);
    virtual ocHotspot* Clone() const;
    virtual wxColour GetColor() const { return m_Color; }
    virtual bool GetIsBookmark() const { return m_IsBookmark; }
    virtual bool GetIsDefaultView() const { return m_IsDefaultView; }
    virtual bool GetIsUntilted() const { return m_IsUntilted; }
    virtual wxString GetName() const { return m_Name; }
    virtual int GetNumber() const { return m_Number; }
    virtual HotspotShow GetShow() const { return m_Show; }
    virtual wxString GetTarget() const { return m_Target; }
    virtual wxString GetText() const { return m_Text; }
    virtual wxString GetURL() const { return m_URL; }
    // The field with letters, digits and the allowed characters kept and every other character
    // replaced as `replacement` says, for use in generated pages.
    virtual wxString SafeName(wxString allowed, wxString replacement) const;
    virtual wxString SafeText(wxString allowed, wxString replacement) const;
    virtual wxString SafeTarget(wxString allowed, wxString replacement) const;
    virtual wxString SafeURL(wxString allowed, wxString replacement) const;
    virtual void SetColor(wxColour color) { m_Color = color; }
    virtual void SetIsBookmark(bool b) { m_IsBookmark = b; }
    virtual void SetIsDefaultView(bool b) { m_IsDefaultView = b; }
    virtual void SetIsUntilted(bool b) { m_IsUntilted = b; }
    virtual void SetName(wxString name) { m_Name = name; }
    virtual void SetNumber(int number) { m_Number = number; }
    virtual void SetShow(HotspotShow show) { m_Show = show; }
    virtual void SetTarget(wxString target) { m_Target = target; }
    virtual void SetText(wxString text) { m_Text = text; }
    virtual void SetURL(wxString url) { m_URL = url; }

private:
    int m_Number = -1;
    wxString m_Name;
    wxString m_URL;
    wxString m_Target;
    HotspotShow m_Show = HotspotShowNormal;
    wxColour m_Color{255, 0, 0};
    wxString m_Text;
    bool m_IsBookmark = false;
    bool m_IsDefaultView = false;
    bool m_IsUntilted = true;
};

// The hotspot as an object reference: a back reference once written, else its header and record.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocHotspot* hotspot);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocHotspot*& hotspot);
