// The command line as the system gives it: bytes, which name files in whatever encoding the files
// were named in, as a file manager passes them. The toolkit would decode them with the locale's
// encoding before the program sees them, which loses a name in another encoding (or, under the C
// locale, reads UTF-8 as Latin-1); the program's entry hands them on one byte per character, and
// the program reads each back as the bytes it was.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace ocCommandLine
{
// For the program's entry: each argument as one character per byte, for the toolkit.
std::vector<std::wstring> AsCharacters(int argc, char** argv);
// An argument the toolkit passed on, as the program names files: the bytes it was made of in the
// file-name encoding the file dialogs use. Unchanged when the entry did not hand it on as bytes
// (an application object started otherwise).
wxString FileName(const wxString& argument);
}  // namespace ocCommandLine
