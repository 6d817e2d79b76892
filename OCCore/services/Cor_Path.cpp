/*
 * Builds, checks and claims paths with wxWidgets and POSIX calls; names handed back as wxString
 * are decoded with wxConvFileName. The private folders pass one check of type, owner and mode
 * before their path is returned, and a refusal travels up as an empty string. Temporary files come
 * from mkstemps in the private folder, or elsewhere from a process-wide counter whose candidates
 * are claimed by exclusive creation. Reading goes through one descriptor check, which the stream
 * form wraps.
 */
#include "services/Cor_Path.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary-name counter: rises for the life of the process, whatever folder is asked for.
int fn = 0;

size_t LastSeparator(const wxString& path)
{
    return path.find_last_of(wxFileName::GetPathSeparators());
}

bool EndsWithSeparator(const wxString& path)
{
    // The empty test comes first because Last() needs a character.
    return !path.empty() && wxFileName::IsPathSeparator(path.Last());
}

wxString TempNameInPrivateFolder(const wxString& prefix, const wxString& extension)
{
    const wxString folder = Cor_UserTempFolder();
    if (folder.empty())
        return wxString();
    const wxCharBuffer ext = extension.fn_str();
    // mkstemps overwrites the six X's inside this buffer and needs the suffix length in bytes to
    // find them: 4 for ".png".
    std::string pattern = std::string((folder + prefix).fn_str()) + "XXXXXX" + ext.data();
    const int fd = mkstemps(&pattern[0], static_cast<int>(ext.length()));
    if (fd < 0)
        return wxString();
    // The empty file stays behind and keeps the name taken.
    close(fd);
    return wxString(pattern.c_str(), *wxConvFileName);
}

// Makes `folder` (no trailing separator) and its missing parents; the last one private.
bool MakePrivateFolder(const std::string& folder)
{
    // Starting at 1 skips the root slash: "/a/b/c" makes "/a" and "/a/b" here and "/a/b/c" below.
    // EEXIST also passes for something that is not a folder, so the caller still has to run
    // IsPrivateFolder.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool IsPrivateFolder(const std::string& folder)
{
    struct stat st;
    // lstat does not follow a symbolic link, so a link fails S_ISDIR. Mode 0755 passes, 0775 does
    // not.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           !(st.st_mode & (S_IWGRP | S_IWOTH));
}
}  // namespace

std::string Cor_UserTempFolderNative(bool create)
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += "/oculith-" + std::to_string(getuid());
    // An existing entry is no failure yet; the check below decides whether it is acceptable.
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    if (!IsPrivateFolder(folder))
        return std::string();
    return folder + "/";
}

namespace
{
// "$XDG_STATE_HOME/oculith/<name>/" (else under ~/.local/state), made private when missing.
wxString PrivateStateFolder(const char* name)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (state && state[0] == '/')
        folder = state;
    else if (home && home[0] == '/')
        folder = std::string(home) + "/.local/state";
    else
        return wxString();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += std::string("/oculith/") + name;
    // Making comes first, since the check fails on a missing folder. An existing folder with wider
    // write rights is refused, not repaired.
    if (!MakePrivateFolder(folder) || !IsPrivateFolder(folder))
        return wxString();
    return wxString((folder + "/").c_str(), *wxConvFileName);
}
}  // namespace

wxString Cor_RecoveryFolder()
{
    return PrivateStateFolder("recovery");
}

wxString Cor_CrashFolder()
{
    return PrivateStateFolder("crashes");
}

wxString Cor_UserTempFolder()
{
    const std::string folder = Cor_UserTempFolderNative(true);
    return folder.empty() ? wxString() : wxString(folder.c_str(), *wxConvFileName);
}

// For "/a/b.tar.gz" the parts are "/a/", "b.tar" and ".gz". As `path` is a copy, an output may be
// the caller's own string.
void Cor_SplitPath(wxString path, wxString* folder, wxString* name, wxString* ext)
{
    const size_t sep = LastSeparator(path);
    const size_t nameStart = sep == wxString::npos ? 0 : sep + 1;
    // A dot that opens the name (hidden files) starts no extension.
    size_t dot = path.find_last_of('.');
    // This also drops a dot that belongs to a folder: in "/a.b/c" the dot is at 2 and the name
    // starts at 5.
    if (dot == wxString::npos || dot <= nameStart)
        dot = wxString::npos;

    if (folder)
    {
        *folder = sep == wxString::npos ? wxString() : path.substr(0, sep == 0 ? 1 : sep);
        if (!folder->empty() && !EndsWithSeparator(*folder))
            *folder += wxFileName::GetPathSeparator();
    }
    if (name)
        *name = path.substr(nameStart, dot == wxString::npos ? wxString::npos : dot - nameStart);
    if (ext)
        *ext = dot == wxString::npos ? wxString() : path.substr(dot);
}

wxString Cor_RelativePath(wxString from, bool fromIsFolder, wxString to, bool toIsFolder, bool slashes)
{
    wxString base = from;
    if (!fromIsFolder)
    {
        const size_t sep = LastSeparator(from);
        base = sep == wxString::npos ? wxString() : from.substr(0, sep);
    }
    // Without the trailing separator wxFileName would take the last folder for a file name.
    if (toIsFolder && !EndsWithSeparator(to))
        to += wxFileName::GetPathSeparator();

    wxFileName target(to);
    // MakeRelativeTo changes `target` in place, so the fallback starts again from `to`.
    if (!target.MakeRelativeTo(base))
        return wxFileName(to).GetFullPath();
    return target.GetFullPath(slashes ? wxPATH_UNIX : wxPATH_NATIVE);
}

wxString Cor_RealPath(const wxString& path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.fn_str(), nullptr), &std::free);
    return real ? wxString(real.get(), *wxConvFileName) : wxString();
}

int Cor_ClaimName(const wxString& path, int* held)
{
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    // On failure `held` is left untouched, so the caller must look at the result first.
    if (held)
        *held = fd;
    else
        close(fd);
    return 0;
}

wxString Cor_TempNam(const wchar_t* folder, const wchar_t* prefix, const wchar_t* extension)
{
    const wxString ext = extension ? extension : L"";
    // `folder` is read without a null test, so callers pass L"" for the private folder.
    if (!*folder)
        return TempNameInPrivateFolder(prefix ? prefix : L"", ext);

    const wxString dir = folder;
    const wxString stem = dir.Last() == wxFileName::GetPathSeparator()
                              ? dir + prefix
                              : dir + wxFileName::GetPathSeparator() + prefix;
    for (;;)
    {
        // With the counter at 6, "ab" and ".tmp" give "ab7.tmp"; a taken number is passed over for
        // good.
        const wxString candidate = stem + wxString::Format("%d", ++fn) + ext;
        const int error = Cor_ClaimName(candidate);
        if (error == 0)
            return candidate;
        // Anything but a name taken (a link there counts as taken) means no name can be claimed.
        if (error != EEXIST && error != ELOOP)
            return wxString();
    }
}

size_t Cor_GetAllFiles(const wxString& folder, wxArrayString* files, const wxString& wildcard, int flags)
{
    // A folder that cannot be opened simply adds nothing; no log window for it.
    wxLogNull quiet;
    if (wxDir::Exists(folder))
        wxDir::GetAllFiles(folder, files, wildcard, flags);
    return files->GetCount();
}

int Cor_OpenRegularFile(const wxString& path, bool* notFile)
{
    return Cor_OpenRegularFile(static_cast<const char*>(path.fn_str()), notFile);
}

int Cor_OpenRegularFile(const char* path, bool* notFile)
{
    if (notFile)
        *notFile = false;
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat about;
    // Asking the descriptor, not the path, judges the very file that was opened, even if the name
    // is replaced meanwhile.
    const bool regular = fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
    const int flags = regular ? fcntl(fd, F_GETFL) : -1;
    if (!regular || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        // A regular file whose flags cannot be changed also ends in -1, but with `notFile` false.
        if (notFile)
            *notFile = !regular;
        close(fd);
        return -1;
    }
    return fd;
}

FILE* Cor_FOpenRegularFile(const wxString& path, bool* notFile)
{
    const int fd = Cor_OpenRegularFile(path, notFile);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    // A successful fdopen hands the descriptor to the stream, and fclose closes it; after a
    // failure it must be closed here.
    if (!file && fd >= 0)
        close(fd);
    return file;
}
