#include "services/ocSafeFile.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocFilesUnderWay.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Creates `path` only when nothing of that name exists (a symbolic link there is never followed),
// with mode 0666 less the umask. Returns the descriptor, or -1 with errno set.
int OpenExclusive(const wxString& path)
{
    return open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

const wxString kFreshSuffix = wxS(".part");

wxString RandomPart()
{
    static std::mt19937 generator{std::random_device{}()};
    return wxString::Format("%06x", static_cast<unsigned>(generator() & 0xFFFFFF));
}

bool IsRandomPart(const wxString& part)
{
    return part.length() == 6 && part.find_first_not_of(wxS("0123456789abcdef")) == wxString::npos;
}

wxString FollowLinks(wxString path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        const wxCharBuffer name = path.fn_str();
        struct stat about;
        if (lstat(name, &about) != 0 || !S_ISLNK(about.st_mode))
            break;
        std::string to(static_cast<size_t>(about.st_size) + 1, '\0');
        const ssize_t length = readlink(name, &to[0], to.size());
        if (length <= 0 || static_cast<size_t>(length) >= to.size())
            break;
        to.resize(static_cast<size_t>(length));
        wxString folder;
        Cor_SplitPath(path, &folder, nullptr, nullptr);
        const wxString next = wxString(to.c_str(), wxConvFile);
        path = next.StartsWith("/") ? next : folder + next;
    }
    return path;
}

// Gives the fresh file the permission bits of the file it replaces, so that a file the user
// keeps private stays private.
void TakeModeOf(const wxString& target, int fd)
{
    struct stat about;
    if (lstat(target.fn_str(), &about) == 0 && S_ISREG(about.st_mode))
        fchmod(fd, about.st_mode & 0777);
}

// Puts the folder's entries on the disk, so that a renamed file keeps its new name after a power
// loss. A file system that cannot flush a folder keeps its entries its own way.
void FlushFolder(const wxString& path)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    const int fd = open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Puts the file's bytes on the disk; a file system that cannot flush (EINVAL) has nothing to wait for.
bool FlushFile(int fd)
{
    return fsync(fd) == 0 || errno == EINVAL;
}

// The bytes a fresh file's name adds to its target's: "." before it, "." and the random part after
// it, and the suffix.
const size_t kFreshBytes = 2 + 6 + 5;

// Opens a new file beside `target` under the name FreshFileTarget reads back; -1 when none can be
// made. An export under way notes each name before the file is made.
int OpenFresh(const wxString& target, wxString* path)
{
    wxString folder, name, ext;
    Cor_SplitPath(target, &folder, &name, &ext);
    const wxString prefix = folder + wxS(".") + ocSafeFile::NameWithin(name + ext, kFreshBytes) + wxS(".");
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        *path = prefix + RandomPart() + kFreshSuffix;
        ocFilesUnderWay::Making(target, *path, ocFilesUnderWay::Fresh);
        const int fd = OpenExclusive(*path);
        const int error = errno;
        ocFilesUnderWay::Made(target, *path, ocFilesUnderWay::Fresh, fd >= 0);
        errno = error;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

size_t NameBytes(const wxString& name)
{
    return strlen(name.fn_str());
}

// FNV-1a of the name's bytes.
unsigned NameHash(const wxString& name)
{
    unsigned hash = 2166136261u;
    for (const char* c = name.fn_str(); *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hash;
}

// The targets whose writes wait to be accepted; writes of other files may complete on any thread.
std::mutex heldMutex;
std::vector<ocHeldTarget*> held;

// Whether the file at `path` itself (never through a link) holds exactly `bytes`.
bool Holds(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat about;
    bool same = fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && static_cast<size_t>(about.st_size) == bytes.size();
    std::vector<char> buffer(same ? 1 << 16 : 0);
    for (size_t at = 0; same;)
    {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0)
        {
            same = got == 0 && at == bytes.size();
            break;
        }
        same = at + static_cast<size_t>(got) <= bytes.size() && std::memcmp(bytes.data() + at, buffer.data(), got) == 0;
        at += static_cast<size_t>(got);
    }
    close(fd);
    return same;
}

enum class Placing
{
    Placed,
    Failed,
    Changed,   // the target no longer holds what was expected, and stays
    Stranded,  // as Changed, but what the target held could only be kept under the fresh name
};

bool Exchange(const std::string& a, const std::string& b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Puts the complete file `fresh` over `target`; with `expected`, only while the target holds
// exactly those bytes. Where the file system swaps two names in one step, the target is swapped
// out first and looked at after, and swapped back when it is not what was expected: a file another
// program put there at the very last moment is never lost. Elsewhere it is looked at just before.
// `notOurs` is told when the fresh name holds such a file.
Placing PlaceOver(const std::string& fresh, const std::string& target, const std::string* expected,
                  const std::function<void()>& notOurs)
{
    if (!expected)
        return std::rename(fresh.c_str(), target.c_str()) == 0 ? Placing::Placed : Placing::Failed;
    if (!Exchange(fresh, target))
    {
        if (errno == ENOENT)
            return Placing::Changed;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return Placing::Failed;
        if (!Holds(target, *expected))
            return Placing::Changed;
        return std::rename(fresh.c_str(), target.c_str()) == 0 ? Placing::Placed : Placing::Failed;
    }
    // The fresh name now holds what the target held.
    if (Holds(fresh, *expected))
    {
        unlink(fresh.c_str());
        return Placing::Placed;
    }
    notOurs();
    if (Exchange(fresh, target) || std::rename(fresh.c_str(), target.c_str()) == 0)
        return Placing::Changed;
    return Placing::Stranded;
}

// PlaceOver, told to an export under way: until the file is placed, the fresh name holds the run's
// file, or the target's previous one, swapped out to be looked at and then removed.
Placing PlaceNoted(const std::string& fresh, const wxString& target, const std::string* expected)
{
    const wxString freshName(fresh.c_str(), wxConvFile);
    ocFilesUnderWay::Making(target, freshName, ocFilesUnderWay::Fresh);
    const Placing placed = PlaceOver(fresh, std::string(target.fn_str()), expected,
                                     [&] { ocFilesUnderWay::Gone(target, freshName); });
    if (placed == Placing::Failed || placed == Placing::Changed)
        ocFilesUnderWay::Made(target, freshName, ocFilesUnderWay::Fresh, true);
    else
        ocFilesUnderWay::Gone(target, freshName);
    return placed;
}
}  // namespace

bool ocSafeFile::IsOwnFileName(const wxString& path)
{
    return path.EndsWith(wxS("$")) || path.EndsWith(wxS("#"));
}

wxString ocSafeFile::FileBehind(const wxString& path)
{
    return FollowLinks(path);
}

wxString ocSafeFile::FreshFileTarget(const wxString& name)
{
    if (!name.StartsWith(wxS(".")) || !name.EndsWith(kFreshSuffix))
        return wxString();
    const wxString written = name.Mid(1, name.length() - 1 - kFreshSuffix.length());
    return IsRandomPart(written.AfterLast('.')) && written.Contains(wxS(".")) ? written.BeforeLast('.') : wxString();
}

bool ocSafeFile::IsFreshFileOf(const wxString& name, const wxString& target)
{
    const wxString written = FreshFileTarget(name);
    return !written.empty() && written == NameWithin(target, kFreshBytes);
}

wxString ocSafeFile::NameWithin(const wxString& name, size_t extra)
{
    if (NameBytes(name) + extra <= NAME_MAX)
        return name;
    const wxString mark = wxString::Format(wxS("~%08x"), NameHash(name));
    wxString cut = name;
    while (!cut.empty() && NameBytes(cut) + NameBytes(mark) + extra > NAME_MAX)
        cut.RemoveLast();
    return cut + mark;
}

wxString ocSafeFile::NotWritten(const wxString& path)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    if (!folder.empty() && !wxDirExists(folder))
        return Cor_Message(_("Could not write %1: the folder %2 does not exist."), path, folder);
    return Cor_Message(_("Could not write %1. Is the disk full or write protected?"), path);
}

ocSafeFile::ocSafeFile(const wxString& target, bool throughLinks)
    : m_target(IsOwnFileName(target) || !throughLinks ? target : FileBehind(target)), m_own(IsOwnFileName(target))
{
    wxString name, ext;
    Cor_SplitPath(m_target, nullptr, &name, &ext);
    if (name.empty() && ext.empty())
        return;
    if (m_own)
    {
        OpenOwnFile();
        return;
    }
    wxString temp;
    m_fd = OpenFresh(m_target, &temp);
    if (m_fd < 0)
        return;
    m_temp = std::string(temp.fn_str());
    TakeModeOf(m_target, m_fd);
}

// Nothing is ever written through a name in the way: a link or a file there is replaced by the
// file made anew; a folder there fails the write. The replacement is one rename, so the name is
// never free meanwhile: it may be a claim that another running copy must not take.
void ocSafeFile::OpenOwnFile()
{
    const wxCharBuffer path = m_target.fn_str();
    struct stat about;
    if (lstat(path, &about) != 0)
        m_fd = OpenExclusive(m_target);
    else if (!S_ISDIR(about.st_mode))
    {
        wxString fresh;
        m_fd = OpenFresh(m_target, &fresh);
        if (m_fd >= 0 && std::rename(fresh.fn_str(), path) != 0)
        {
            close(m_fd);
            m_fd = -1;
            unlink(fresh.fn_str());
        }
    }
    if (m_fd >= 0)
        m_temp = std::string(path);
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
    const bool written = f && std::fwrite(data, 1, bytes, f) == bytes;
    m_failed = m_failed || !written;
    return written;
}

bool ocSafeFile::Close()
{
    if (m_fd < 0)
        return !m_temp.empty();
    bool ok = !m_failed;
    if (m_stream)
    {
        ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream) && FlushFile(m_fd);
        ok = std::fclose(m_stream) == 0 && ok;
    }
    else
    {
        ok = FlushFile(m_fd);
        ok = close(m_fd) == 0 && ok;
    }
    m_stream = nullptr;
    m_fd = -1;
    if (!ok)
        Discard();
    return ok;
}

bool ocSafeFile::Commit()
{
    if (Close() && (m_own || Replace()))
    {
        m_temp.clear();
        FlushFolder(m_target);
        return true;
    }
    Discard();
    return false;
}

void ocSafeFile::ReplaceOnlyHolding(std::string bytes)
{
    m_expected.reset(new std::string(std::move(bytes)));
}

// The complete file replaces the target, or the file held for it.
bool ocSafeFile::Replace()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    for (ocHeldTarget* target : held)
        if (target->m_target == m_target)
            return target->Take(m_temp, std::move(m_expected));
    const Placing placed = PlaceNoted(m_temp, m_target, m_expected.get());
    m_changed = placed == Placing::Changed || placed == Placing::Stranded;
    // What the target held stays under the fresh name rather than go with it.
    if (placed == Placing::Stranded)
        m_temp.clear();
    return placed == Placing::Placed;
}

void ocSafeFile::Discard()
{
    if (m_stream)
        std::fclose(m_stream);
    else if (m_fd >= 0)
        close(m_fd);
    m_stream = nullptr;
    m_fd = -1;
    if (!m_temp.empty() && unlink(m_temp.c_str()) == 0)
        ocFilesUnderWay::Gone(m_target, wxString(m_temp.c_str(), wxConvFile));
    m_temp.clear();
}

// A failed write is the file's to remember, and its Commit then refuses. The stream classes above
// are not told: the ZIP writer does not survive a failed write of the stream below it.
size_t ocSafeFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    m_file.Write(buffer, size);
    m_written += static_cast<wxFileOffset>(size);
    return size;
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

ocHeldTarget::ocHeldTarget(const wxString& target) : m_target(ocSafeFile::FileBehind(target))
{
    std::lock_guard<std::mutex> lock(heldMutex);
    held.push_back(this);
}

ocHeldTarget::~ocHeldTarget()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    held.erase(std::find(held.begin(), held.end(), this));
    if (!m_held.empty() && unlink(m_held.c_str()) == 0)
        ocFilesUnderWay::Gone(m_target, wxString(m_held.c_str(), wxConvFile));
}

wxString ocHeldTarget::Current() const
{
    std::lock_guard<std::mutex> lock(heldMutex);
    return m_held.empty() ? m_target : wxString(m_held.c_str(), wxConvFile);
}

namespace
{
ocHeldTarget* HolderOf(const wxString& path)
{
    const wxString behind = ocSafeFile::FileBehind(path);
    std::lock_guard<std::mutex> lock(heldMutex);
    for (ocHeldTarget* target : held)
        if (target->Target() == behind)
            return target;
    return nullptr;
}
}  // namespace

wxString ocHeldTarget::CurrentOf(const wxString& path)
{
    const ocHeldTarget* holder = HolderOf(path);
    return holder ? holder->Current() : path;
}

bool ocHeldTarget::Holds(const wxString& path)
{
    return HolderOf(path) != nullptr;
}

bool ocHeldTarget::Take(const std::string& fresh, std::unique_ptr<const std::string> expected)
{
    if (!m_held.empty())
    {
        // The held name's file is this run's both before the rename and after it.
        const wxString heldName(m_held.c_str(), wxConvFile);
        ocFilesUnderWay::Making(m_target, heldName, ocFilesUnderWay::Fresh);
        const bool taken = std::rename(fresh.c_str(), m_held.c_str()) == 0;
        ocFilesUnderWay::Made(m_target, heldName, ocFilesUnderWay::Fresh, true);
        if (!taken)
            return false;
    }
    else
        m_held = fresh;
    m_expected = std::move(expected);
    return true;
}

bool ocHeldTarget::Place()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    if (m_held.empty())
        return true;
    const Placing placed = PlaceNoted(m_held, m_target, m_expected.get());
    m_changed = placed == Placing::Changed || placed == Placing::Stranded;
    if (placed == Placing::Failed || placed == Placing::Changed)
        return false;
    m_held.clear();
    if (placed == Placing::Stranded)
        return false;
    FlushFolder(m_target);
    return true;
}
