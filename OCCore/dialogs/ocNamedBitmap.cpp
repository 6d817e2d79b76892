/*
 * Keeps the registered picture sources in two static maps and the converted bitmaps in a third,
 * each map made when first needed. The constructors only record a pointer under a name; GetByName
 * tries the converted entries, then the run-length data, then the XPM text, and keeps what it
 * converts.
 */
#include "dialogs/ocNamedBitmap.h"

#include "dialogs/ocRLE.h"

#include <utility>

// Constant initialisation sets these to null before any constructor runs, so static objects in
// other source files can register in any order.
MapStringToXPM* ocNamedBitmap::XPMs = nullptr;
MapStringToRLE* ocNamedBitmap::RLEs = nullptr;
MapStringToBitmap* ocNamedBitmap::Bitmaps = nullptr;

namespace
{
// Room for the program's pictures without rehashing.
const size_t kExpectedNames = 100;

template <typename Map>
Map& Created(Map*& map)
{
    if (!map)
        map = new Map(kExpectedNames);
    return *map;
}

wxString NameOf(const wchar_t* name)
{
    return name ? wxString(name) : wxString();
}

// Stores the registered form under `name` and hands out a copy that points back to it.
ocBitmap Store(const wxString& name, ocBitmap&& converted)
{
    ocBitmap& entry = Created(ocNamedBitmap::Bitmaps)[name];
    entry = std::move(converted);
    return entry;
}
}  // namespace

ocNamedBitmap::ocNamedBitmap(const wchar_t* name, ocXPMData xpm)
{
    Created(XPMs)[NameOf(name)] = xpm;
}

ocNamedBitmap::ocNamedBitmap(const wchar_t* name, ocRLE* rle)
{
    Created(RLEs)[NameOf(name)] = rle;
}

ocBitmap ocNamedBitmap::GetByName(const wchar_t* name)
{
    const wxString key = NameOf(name);
    if (Bitmaps)
    {
        MapStringToBitmap::iterator found = Bitmaps->find(key);
        if (found != Bitmaps->end())
            return found->second;
    }
    if (RLEs)
    {
        MapStringToRLE::iterator found = RLEs->find(key);
        if (found != RLEs->end() && found->second)
            return Store(key, found->second->ConvertToBitmap(wxNullColour, 255));
    }
    if (XPMs)
    {
        MapStringToXPM::iterator found = XPMs->find(key);
        if (found != XPMs->end() && found->second)
            return Store(key, ocBitmap(wxBitmap(found->second)));
    }
    // A miss is not stored, so a picture registered later under this name is still found.
    return ocBitmap();
}

void ocNamedBitmap::Cleanup()
{
    // The source maps hold plain pointers: deleting them leaves the picture data itself alone.
    delete Bitmaps;
    delete RLEs;
    delete XPMs;
    Bitmaps = nullptr;
    RLEs = nullptr;
    XPMs = nullptr;
}
