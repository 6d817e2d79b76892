// Paths and files: splitting a path, relative links between files, unique temporary names and
// folder listings.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdio>
#include <string>

// Cuts `path` at its last separator and its last dot. The folder comes back empty or ending with
// the separator; the extension keeps its dot. A null pointer skips that part.
OCCORE_API void Cor_SplitPath(wxString path, wxString* folder, wxString* name, wxString* ext);

// The path of `to` as seen from `from` (a file, or a folder when `fromIsFolder`); "/" separators
// when `slashes`, as web links need. The full path of `to` when no relative form exists.
OCCORE_API wxString Cor_RelativePath(wxString from, bool fromIsFolder, wxString to, bool toIsFolder,
                                     bool slashes);

// The path of an existing file or folder with every link, "." and ".." resolved; empty when
// nothing of that name exists.
OCCORE_API wxString Cor_RealPath(const wxString& path);

// The user's private temporary folder, "$TMPDIR/oculith-<uid>/" (else under /tmp), made with
// mode 0700 when missing. Empty unless it is a real folder of this user that no one else may
// write to.
OCCORE_API wxString Cor_UserTempFolder();
// The same folder as a native path; `create` makes it when missing. Empty when unusable.
OCCORE_API std::string Cor_UserTempFolderNative(bool create);

// The user's private folder for automatic-recovery copies, "$XDG_STATE_HOME/oculith/recovery/"
// (else under ~/.local/state), made with mode 0700 when missing. Empty unless it is a real folder
// of this user that no one else may write to.
OCCORE_API wxString Cor_RecoveryFolder();
// The user's private folder for the program's crash logs, "$XDG_STATE_HOME/oculith/crashes/", made
// and checked the same way.
OCCORE_API wxString Cor_CrashFolder();

// A new unique file in `folder`: the folder, the prefix, a number that rises for the life of the
// process, then `extension`. The name is claimed by creating the file exclusively (an existing
// file, folder or symbolic link of that name moves on to the next number), so two callers never
// share it and nothing planted there in advance is followed; the caller then writes or replaces
// it. Empty when no file can be made there (a folder that cannot be written, or is missing).
// An empty `folder` means Cor_UserTempFolder, with a random part in place of the number; the
// result is empty when that folder is refused or the file cannot be made there.
OCCORE_API wxString Cor_TempNam(const wchar_t* folder, const wchar_t* prefix,
                                const wchar_t* extension = L"");

// Claims `path` by making it an empty file, only when nothing of that name exists (a symbolic link
// there counts as taken and is never followed). Another running copy of the program that picks
// the same name cannot claim it too. 0 when the name is now the caller's, else errno's value
// (EEXIST: taken). With `held`, the new file's descriptor is left open there for the caller to close.
OCCORE_API int Cor_ClaimName(const wxString& path, int* held = nullptr);

// Opens `path` for reading without waiting on it: a FIFO or a device would hold the program until
// someone else writes to it. The descriptor of a regular file, in blocking mode; -1 otherwise,
// with `notFile` set when something other than a regular file has that name.
OCCORE_API int Cor_OpenRegularFile(const wxString& path, bool* notFile = nullptr);
// The same for a path already in the file system's bytes.
OCCORE_API int Cor_OpenRegularFile(const char* path, bool* notFile = nullptr);
// The same as a stream for binary reading.
OCCORE_API FILE* Cor_FOpenRegularFile(const wxString& path, bool* notFile = nullptr);

// Appends to `files` the full paths of the entries of `folder` that match `wildcard`, with the
// listing flags of wxDir. Returns the count of `files` afterwards.
OCCORE_API size_t Cor_GetAllFiles(const wxString& folder, wxArrayString* files,
                                  const wxString& wildcard, int flags);
