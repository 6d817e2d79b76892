#include "services/ocScratchFolder.h"

#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocPlacingTogether.h"
#include "services/ocWholeFileLock.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kPrefix[] = "run-";

// Empties the folder `fd` opened and removes it as `name` of `parent`; what is in it is unlinked
// by its name, never followed.
void RemoveFolder(int parent, const char* name, int fd);

// The running copy's folder, which goes with it when it ends by itself.
class OwnFolder
{
public:
    ~OwnFolder()
    {
        // A copy of the process made by fork alone leaves its parent's folder alone.
        if (m_native.empty() || getpid() != m_owner)
            return;
        const int fd = open(m_native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            RemoveFolder(AT_FDCWD, m_native.c_str(), fd);
        if (m_mark >= 0)
            close(m_mark);
    }

    // Whether the folder is still there under its name, the one the mark holds, in the temporary
    // folder `temp` now in use.
    bool StillThere(const wxString& temp) const
    {
        struct stat named, marked;
        return m_path.StartsWith(temp) && lstat(m_native.c_str(), &named) == 0 && m_mark >= 0 &&
               fstat(m_mark, &marked) == 0 && named.st_dev == marked.st_dev && named.st_ino == marked.st_ino;
    }
    // Lets go of the folder, which goes when nothing is left in it.
    void Forget()
    {
        if (!m_native.empty())
            rmdir(m_native.c_str());
        if (m_mark >= 0)
            close(m_mark);
        m_mark = -1;
        m_path.clear();
        m_native.clear();
    }

    std::mutex m_mutex;
    wxString m_path;
    // The path in the file system's bytes, for the end of the process, when the toolkit's
    // conversions may be gone.
    std::string m_native;
    int m_mark = -1;
    pid_t m_owner = 0;
};
OwnFolder own;

wxString TempFolder()
{
    wxString folder = app && !app->m_tempFolder.empty() ? app->m_tempFolder : Cor_UserTempFolder();
    if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
        folder += wxFileName::GetPathSeparator();
    return folder;
}

// Whether a running copy may hold the folder: a mark is held on it (a shared lock, which a folder
// opened for reading takes), or the system cannot say.
bool MayBeHeld(int fd)
{
    struct flock lock = ocWholeFileLock(F_WRLCK);
    return fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// "run-" + the process number + "-" + six hexadecimal digits: the names Path gives.
bool IsScratchName(const char* name)
{
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* p = name + sizeof kPrefix - 1;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || *p++ != '-')
        return false;
    size_t hex = 0;
    for (; *p && std::strchr("0123456789abcdef", *p); ++p)
        ++hex;
    return hex == 6 && *p == '\0';
}

void RemoveFolder(int parent, const char* name, int fd)
{
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}
}  // namespace

wxString ocScratchFolder::Path()
{
    std::lock_guard<std::mutex> lock(own.m_mutex);
    const wxString temp = TempFolder();
    if (!own.m_path.empty() && own.StillThere(temp))
        return own.m_path + wxFileName::GetPathSeparator();
    // Gone, as when the temporary folder itself was emptied, or the temporary folder is another
    // now: a new one is made.
    own.Forget();
    std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && !temp.empty(); ++attempt)
    {
        const wxString folder = temp + wxString::Format("%s%ld-%06x", kPrefix, static_cast<long>(getpid()),
                                                        static_cast<unsigned>(generator() & 0xFFFFFF));
        if (mkdir(folder.fn_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Held for the life of the process; where the system keeps no locks no one can tell the
        // folder from a gone copy's, and no one removes it.
        own.m_mark = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct flock held = ocWholeFileLock(F_RDLCK);
        if (own.m_mark >= 0)
            fcntl(own.m_mark, F_OFD_SETLK, &held);
        own.m_path = folder;
        own.m_native = std::string(folder.fn_str());
        own.m_owner = getpid();
        return own.m_path + wxFileName::GetPathSeparator();
    }
    return temp;
}

void ocScratchFolder::RemoveLeftovers()
{
    const wxString temp = TempFolder();
    DIR* dir = temp.empty() ? nullptr : opendir(temp.fn_str());
    if (!dir)
        return;
    // This copy's own folder is held, as a running copy's is.
    while (const dirent* entry = readdir(dir))
    {
        if (!IsScratchName(entry->d_name))
            continue;
        const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat about;
        if (fd < 0)
            continue;
        if (fstat(fd, &about) != 0 || about.st_uid != geteuid() || MayBeHeld(fd))
        {
            close(fd);
            continue;
        }
        // Files the gone copy was putting in place together are put back first.
        ocPlacingTogether::PutBack(temp + wxString(entry->d_name, *wxConvFileName));
        RemoveFolder(dirfd(dir), entry->d_name, fd);
    }
    closedir(dir);
}

void ocScratchFolder::ReleaseWhenEmpty()
{
    std::lock_guard<std::mutex> lock(own.m_mutex);
    if (!own.m_native.empty() && rmdir(own.m_native.c_str()) == 0)
        own.Forget();
}
