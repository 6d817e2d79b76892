#include "services/ocSafeFile.h"

#include "services/Cor_Path.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Creates `path` only when nothing of that name exists (a symbolic link there is never followed),
// with mode 0666 less the umask. Returns the descriptor, or -1 with errno set.
int OpenExclusive(const wxString& path)
{
    return open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

wxString RandomPart()
{
    static std::mt19937 generator{std::random_device{}()};
    return wxString::Format("%06x", static_cast<unsigned>(generator() & 0xFFFFFF));
}

// Opens a new file folder + prefix + unique part + suffix; -1 when none can be made.
int OpenUnique(const wxString& folder, const wxString& prefix, const wxString& suffix, wxString* path)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        *path = folder + prefix + RandomPart() + suffix;
        const int fd = OpenExclusive(*path);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
}  // namespace

ocSafeFile::ocSafeFile(const wxString& target) : m_target(target)
{
    wxString folder, name, ext;
    Cor_SplitPath(target, &folder, &name, &ext);
    if (name.empty() && ext.empty())
        return;
    wxString temp;
    m_fd = OpenUnique(folder, wxS(".") + name + ext + wxS("."), wxS(".part"), &temp);
    if (m_fd >= 0)
        m_temp = std::string(temp.fn_str());
}

ocSafeFile::~ocSafeFile()
{
    Discard();
}

int ocSafeFile::DuplicateDescriptor() const
{
    return m_fd >= 0 ? fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
}

FILE* ocSafeFile::Stream()
{
    if (!m_stream && m_fd >= 0)
        m_stream = fdopen(m_fd, "wb");
    return m_stream;
}

bool ocSafeFile::Write(const void* data, size_t bytes)
{
    FILE* f = Stream();
    return f && std::fwrite(data, 1, bytes, f) == bytes;
}

bool ocSafeFile::Close()
{
    if (m_fd < 0)
        return !m_temp.empty();
    bool ok = true;
    if (m_stream)
    {
        ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
        ok = std::fclose(m_stream) == 0 && ok;
    }
    else
        ok = close(m_fd) == 0;
    m_stream = nullptr;
    m_fd = -1;
    if (!ok)
        Discard();
    return ok;
}

bool ocSafeFile::Commit()
{
    if (Close() && std::rename(m_temp.c_str(), m_target.fn_str()) == 0)
    {
        m_temp.clear();
        return true;
    }
    Discard();
    return false;
}

void ocSafeFile::Discard()
{
    if (m_stream)
        std::fclose(m_stream);
    else if (m_fd >= 0)
        close(m_fd);
    m_stream = nullptr;
    m_fd = -1;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
}

size_t ocSafeFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (m_file.Write(buffer, size))
    {
        m_written += static_cast<wxFileOffset>(size);
        return size;
    }
    m_lasterror = wxSTREAM_WRITE_ERROR;
    return 0;
}

bool ocRenameExclusive(const wxString& from, const wxString& to)
{
    const wxCharBuffer source = from.fn_str(), target = to.fn_str();
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot rename without replacing still makes links exclusively.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (link(source, target) != 0)
        return false;
    if (unlink(source) == 0)
        return true;
    unlink(target);
    return false;
}
