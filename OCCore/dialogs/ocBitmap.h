// A bitmap that remembers the run-length picture it was decoded from, so that it can be drawn
// again over any background and with any opacity; each such realisation is made once and cached.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/bitmap.h>
#include <wx/hashmap.h>

#include <cstdint>

struct ocRLE;
class MapIntToBitmap;

class OCCORE_API ocBitmap : public wxBitmap
{
    wxDECLARE_DYNAMIC_CLASS(ocBitmap);

public:
    ocBitmap();
    ocBitmap(const wxBitmap& bitmap);
    // A copy shares the picture and points back to the registered bitmap, whose cache it uses.
    ocBitmap(const ocBitmap& other);
    ocBitmap& operator=(const ocBitmap& other);
    // Moving hands over every field unchanged: the registry keeps its entries this way.
    ocBitmap(ocBitmap&& other) noexcept;
    ocBitmap& operator=(ocBitmap&& other) noexcept;
    ~ocBitmap() override;

    // The picture as it looks over `background` (an invalid colour means none) with overall
    // opacity `alpha`. Bitmaps not decoded from run-length data come back unchanged.
    wxBitmap GetRealizedBitmap(wxColour background, unsigned char alpha);
    // True when `b` shares its picture with this bitmap or with one of its cached realisations.
    bool ThisIsUnrealizedFor(const wxBitmap& b) const;

    ocBitmap* m_master;                // not owned
    const ocRLE* m_source;             // static data, not owned
    MapIntToBitmap* m_realizations;    // owned; null until first used and in copies

private:
    void CopyFrom(const ocBitmap& other);
    void TakeFrom(ocBitmap& other);
};

WX_DECLARE_HASH_MAP_WITH_DECL(uint32_t, ocBitmap, wxIntegerHash, wxIntegerEqual, MapIntToBitmap,
                              class OCCORE_API);
