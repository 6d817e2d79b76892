// The registry of built-in pictures, looked up by name and converted on first use. The program
// registers its pictures through static objects of this class; lookups hand out copies that share
// the one converted entry and its cache of realisations.
#pragma once

#include "dialogs/ocBitmap.h"
#include "services/ocCoreApi.h"

#include <wx/hashmap.h>
#include <wx/string.h>

struct ocRLE;

// XPM text: one string per line.
typedef const char* const* ocXPMData;

WX_DECLARE_STRING_HASH_MAP_WITH_DECL(ocXPMData, MapStringToXPM, class OCCORE_API);
WX_DECLARE_STRING_HASH_MAP_WITH_DECL(ocRLE*, MapStringToRLE, class OCCORE_API);
WX_DECLARE_STRING_HASH_MAP_WITH_DECL(ocBitmap, MapStringToBitmap, class OCCORE_API);

class OCCORE_API ocNamedBitmap
{
public:
    // Register `xpm` or `rle` under `name` (null stands for the empty name), replacing an earlier
    // registration of that name in the same kind.
    ocNamedBitmap(const wchar_t* name, ocXPMData xpm);
    ocNamedBitmap(const wchar_t* name, ocRLE* rle);

    // The picture registered under `name`, run-length data first; an empty bitmap when none is.
    static ocBitmap GetByName(const wchar_t* name);
    // Frees the maps and the cached conversions; safe when nothing was ever registered.
    static void Cleanup();

    static MapStringToXPM* XPMs;
    static MapStringToRLE* RLEs;
    static MapStringToBitmap* Bitmaps;
};
