#include "document/ocRecoveryLock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The open file is still the one the name stands for: a holder that removes the file lets go
// only after that, so a lock won on a removed file marks nothing.
bool StillNamed(int fd, const wxString& path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.fn_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

ocRecoveryLock::~ocRecoveryLock()
{
    Release(false);
}

ocRecoveryLock::ocRecoveryLock(ocRecoveryLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_made(other.m_made)
{
}

ocRecoveryLock& ocRecoveryLock::operator=(ocRecoveryLock&& other) noexcept
{
    if (this != &other)
    {
        Release(false);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_made = other.m_made;
    }
    return *this;
}

wxString ocRecoveryLock::FileOf(const wxString& copy)
{
    return copy + ".lock";
}

ocRecoveryLock::Result ocRecoveryLock::Take(const wxString& copy)
{
    Release(false);
    const wxString path = FileOf(copy);
    const wxCharBuffer name = path.fn_str();
    // A file removed and made again between the open and the lock is tried once more.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        bool made = true;
        int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
        {
            made = false;
            fd = open(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0 && errno == ENOENT && !made)
            continue;
        // Anything at the name that is no file the program can lock is somebody else's.
        if (fd < 0)
            return errno == ELOOP || errno == EISDIR || errno == ENXIO ? Blocked : Failed;
        struct stat about;
        if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))
        {
            close(fd);
            return Blocked;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            const bool busy = errno == EWOULDBLOCK;
            // Where no lock can be had, the file made for one would only be left behind.
            if (!busy && made && StillNamed(fd, path))
                unlink(name);
            close(fd);
            return busy ? InUse : Failed;
        }
        if (StillNamed(fd, path))
        {
            m_fd = fd;
            m_path = path;
            m_made = made;
            return Held;
        }
        close(fd);
    }
    return InUse;
}

void ocRecoveryLock::Release(bool removeFile)
{
    if (m_fd < 0)
        return;
    if (removeFile && StillNamed(m_fd, m_path))
        unlink(m_path.fn_str());
    close(m_fd);
    m_fd = -1;
    m_path.clear();
}
