// Texts handed to C libraries as bytes. Not for file names: a name goes to the file system through
// the toolkit's file-name conversion (fn_str), the only one that gives back the bytes a listing
// found, whatever the locale.
#pragma once

#include <wx/string.h>

#include <string>

// The text in the system's multibyte encoding; in UTF-8 when that encoding cannot hold it (as
// in the plain C locale), since file names on this system are UTF-8 by convention.
std::string Cor_Multibyte(const wxString& text);
