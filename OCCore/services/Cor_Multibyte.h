// Texts handed to C libraries and the file system as bytes.
#pragma once

#include <wx/string.h>

#include <string>

// The text in the system's multibyte encoding; in UTF-8 when that encoding cannot hold it (as
// in the plain C locale), since file names on this system are UTF-8 by convention.
std::string Cor_Multibyte(const wxString& text);
