// The program's message catalogs, checked before the toolkit reads them: its reader trusts the
// offsets a catalog gives for its tables and strings, so a damaged file would make it read far
// outside the file and end the program.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

// Whether `data` is a whole compiled message catalog: its header, both tables and every string
// they name lie within the data, each string ended by its zero byte.
OCCORE_API bool Cor_IsWholeCatalog(const unsigned char* data, size_t size);

// From now on the current translations read the program's catalogs, those in `folder`, through
// the check: a damaged one counts as missing, and its path is kept for Cor_TakeDamagedCatalogs.
OCCORE_API void Cor_CheckCatalogs(const wxString& folder);

// The paths of the damaged catalogs found since the last call, which are then forgotten.
OCCORE_API std::vector<wxString> Cor_TakeDamagedCatalogs();
