#include "document/ocFolderLocks.h"

#include "services/ocWholeFileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int OpenFolder(const wxString& folder, std::pair<dev_t, ino_t>* id)
{
    const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat about;
    if (fd >= 0 && fstat(fd, &about) == 0)
    {
        *id = {about.st_dev, about.st_ino};
        return fd;
    }
    if (fd >= 0)
        close(fd);
    return -1;
}
} // namespace

ocFolderLocks::~ocFolderLocks()
{
    ReleaseAll();
}

// Locks of the open file itself rather than of the process: closing another descriptor of the
// same folder (as listing it does) leaves them in place, and one process's two documents are told
// apart.
void ocFolderLocks::Hold(const wxString& folder)
{
    FolderId id;
    const int fd = OpenFolder(folder, &id);
    if (fd < 0)
        return;
    struct flock lock = ocWholeFileLock(F_RDLCK);
    if (m_held.count(id) || fcntl(fd, F_OFD_SETLK, &lock) != 0)
    {
        close(fd);
        return;
    }
    m_held[id] = fd;
}

bool ocFolderLocks::OthersHold(const wxString& folder) const
{
    FolderId id;
    const int fd = OpenFolder(folder, &id);
    if (fd < 0)
        return true;
    // Asked through this document's own mark, which never counts against itself.
    const auto own = m_held.find(id);
    struct flock lock = ocWholeFileLock(F_WRLCK);
    const bool others = fcntl(own != m_held.end() ? own->second : fd, F_OFD_GETLK, &lock) != 0 ||
                        lock.l_type != F_UNLCK;
    close(fd);
    return others;
}

void ocFolderLocks::ReleaseAll()
{
    for (const auto& [id, fd] : m_held)
        close(fd);
    m_held.clear();
}

void ocFolderLocks::ReleaseAllBut(const std::vector<wxString>& kept)
{
    std::map<FolderId, int> still;
    for (const wxString& folder : kept)
    {
        FolderId id;
        const int fd = OpenFolder(folder, &id);
        if (fd < 0)
            continue;
        close(fd);
        const auto held = m_held.find(id);
        if (held != m_held.end())
        {
            still.insert(*held);
            m_held.erase(held);
        }
    }
    ReleaseAll();
    m_held = still;
}
