/*
 * Extends a wxBitmap with versions rendered on demand from a source for a given background and
 * alpha, each cached under a packed key. Copies point back to the bitmap they came from and route
 * their requests there, so they share one cache, whereas a move hands the cache over. The cache is
 * owned and deleted here; the source and the master are only referenced.
 */
#include "dialogs/ocBitmap.h"

#include "dialogs/ocRLE.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocBitmap, wxBitmap);

ocBitmap::ocBitmap() : m_master(nullptr), m_source(nullptr), m_realizations(nullptr)
{
}

ocBitmap::ocBitmap(const wxBitmap& bitmap)
    : wxBitmap(bitmap), m_master(nullptr), m_source(nullptr), m_realizations(nullptr)
{
}

ocBitmap::ocBitmap(const ocBitmap& other) : wxBitmap(other), m_realizations(nullptr)
{
    CopyFrom(other);
}

ocBitmap& ocBitmap::operator=(const ocBitmap& other)
{
    if (this == &other)
        return *this;
    wxBitmap::operator=(other);
    delete m_realizations;
    m_realizations = nullptr;
    CopyFrom(other);
    return *this;
}

ocBitmap::ocBitmap(ocBitmap&& other) noexcept : wxBitmap(other), m_realizations(nullptr)
{
    TakeFrom(other);
}

ocBitmap& ocBitmap::operator=(ocBitmap&& other) noexcept
{
    if (this == &other)
        return *this;
    wxBitmap::operator=(other);
    delete m_realizations;
    TakeFrom(other);
    return *this;
}

ocBitmap::~ocBitmap()
{
    delete m_realizations;
}

void ocBitmap::CopyFrom(const ocBitmap& other)
{
    // A copy of a copy links to the first master, keeping the chain one step long. The const_cast
    // is needed because that master fills its cache when a copy asks.
    m_master = other.m_master ? other.m_master : const_cast<ocBitmap*>(&other);
    m_source = other.m_source;
}

void ocBitmap::TakeFrom(ocBitmap& other)
{
    m_master = other.m_master;
    m_source = other.m_source;
    m_realizations = other.m_realizations;
    // Cleared so that the two objects do not both delete the map.
    other.m_realizations = nullptr;
}

wxBitmap ocBitmap::GetRealizedBitmap(wxColour background, unsigned char alpha)
{
    if (m_master && m_master->m_source)
        return m_master->GetRealizedBitmap(background, alpha);
    if (!m_source || (!background.IsOk() && alpha == 255))
        return *this;
    // Widened before shifting, since alpha 128 and up would reach the sign bit of an int. Alpha
    // 128 over red (255, 0, 0) gives 0x80FF0000.
    uint32_t key = uint32_t(alpha) << 24;
    if (background.IsOk())
        key |= uint32_t(background.Red()) << 16 | uint32_t(background.Green()) << 8 | background.Blue();
    if (!m_realizations)
        m_realizations = new MapIntToBitmap;
    MapIntToBitmap::iterator cached = m_realizations->find(key);
    if (cached != m_realizations->end())
        return cached->second;
    ocBitmap& entry = (*m_realizations)[key];
    entry = m_source->ConvertToBitmap(background, alpha);
    return entry;
}

bool ocBitmap::ThisIsUnrealizedFor(const wxBitmap& b) const
{
    // Two invalid bitmaps share null data and would otherwise count as the same.
    if (!b.IsOk())
        return false;
    if (IsSameAs(b))
        return true;
    if (!m_realizations)
        return false;
    for (const MapIntToBitmap::value_type& entry : *m_realizations)
        if (entry.second.IsSameAs(b))
            return true;
    return false;
}
