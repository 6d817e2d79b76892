/*
 * Copies, stores and loads the record of link texts and display flags that a decoration owns.
 * Storing and loading use one field order, and the view flags at the end depend on the file's
 * version. The text getters for page output work on copies and leave the stored fields as entered.
 */
#include "decorations/ocHotspot.h"

#include "decorations/ocDecoration.h"
#include "document/ocProjectFile.h"
#include "services/Cor_Text.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocHotspot, wxObject);

namespace
{
// Files up to this version carry no bookmark, default-view or untilted flags.
constexpr int kLastVersionWithoutViewFlags = 44;

} // namespace

ocHotspot::ocHotspot() = default;

// m_Number is left out on purpose of the list and so starts at -1.
ocHotspot::ocHotspot(const ocHotspot& o)
    : wxObject(),
      m_Name(o.m_Name),
      m_URL(o.m_URL),
      m_Target(o.m_Target),
      m_Show(o.m_Show),
      m_Color(o.m_Color),
      m_Text(o.m_Text),
      m_IsBookmark(o.m_IsBookmark),
      m_IsDefaultView(o.m_IsDefaultView),
      m_IsUntilted(o.m_IsUntilted)
{
}

ocHotspot::~ocHotspot() = default;

ocHotspot* ocHotspot::Clone() const
{
    return new ocHotspot(*this);
}

void ocHotspot::Serialize(ocProjectFile& file)
{
    if (file.IsStoring())
        file << m_Name << m_URL << m_Target << static_cast<int>(m_Show) << m_Color << m_Text;
    else
    {
        // The enumeration travels as a plain int and is cast back without a range check, so code
        // that switches on it should expect other values.
        int show;
        file >> m_Name >> m_URL >> m_Target >> show >> m_Color >> m_Text;
        m_Show = static_cast<HotspotShow>(show);
    }
    // Older records end before these flags, which then keep their values: for a new object no
    // bookmark, no default view, but untilted.
    if (file.IsStoring() || file.m_Version > kLastVersionWithoutViewFlags)
    {
        SerializeFlag(file, m_IsBookmark);
        SerializeFlag(file, m_IsDefaultView);
        SerializeFlag(file, m_IsUntilted);
    }
}

wxString ocHotspot::SafeName(wxString allowed, wxString replacement) const
{
    return Cor_SafeString(m_Name, allowed, replacement);
}

wxString ocHotspot::SafeText(wxString allowed, wxString replacement) const
{
    return Cor_SafeString(m_Text, allowed, replacement);
}

wxString ocHotspot::SafeTarget(wxString allowed, wxString replacement) const
{
    return Cor_SafeString(m_Target, allowed, replacement);
}

wxString ocHotspot::SafeURL(wxString allowed, wxString replacement) const
{
    return Cor_SafeString(m_URL, allowed, replacement);
}

ocProjectFile& operator<<(ocProjectFile& file, ocHotspot* hotspot)
{
    file.WriteObject(hotspot);
    return file;
}

// The caller holds the new record before its fields are read.
ocProjectFile& operator>>(ocProjectFile& file, ocHotspot*& hotspot)
{
    // A back reference yields the object read earlier, not a copy, so a caller that needs its own
    // record must clone it.
    bool isNew = false;
    hotspot = static_cast<ocHotspot*>(file.ReadObjectReference(wxCLASSINFO(ocHotspot), isNew));
    if (isNew)
        file.ReadRecord(hotspot);
    return file;
}
