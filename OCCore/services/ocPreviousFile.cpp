#include "services/ocPreviousFile.h"

#include "services/Cor_Path.h"
#include "services/ocFilesUnderWay.h"
#include "services/ocSafeFile.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const wxString kKeptMark = wxS(".ocprev");

// The beginning of the names a file's previous versions are kept under beside it, which leaves
// room for their two-digit numbers.
wxString KeptPrefix(const wxString& name)
{
    return ocSafeFile::NameWithin(name, kKeptMark.length() + 2) + kKeptMark;
}

bool LinkTo(const char* from, const char* to)
{
    return link(from, to) == 0;
}

// Copies `from` to a new file `to`, made only when nothing has that name (errno EEXIST otherwise),
// with the permission bits of `from`. Nothing of `to` is left when the copy fails. Only a regular
// file is copied: reading a FIFO would wait for good.
bool CopyTo(const char* from, const char* to)
{
    const int in = Cor_OpenRegularFile(from);
    struct stat about;
    if (in < 0 || fstat(in, &about) != 0)
    {
        if (in >= 0)
            close(in);
        return false;
    }
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, about.st_mode & 0777);
    bool copied = out >= 0;
    std::vector<char> buffer(1 << 16);
    for (ssize_t got = 1; copied && got > 0;)
    {
        got = read(in, buffer.data(), buffer.size());
        copied = got >= 0 && write(out, buffer.data(), static_cast<size_t>(got)) == got;
    }
    close(in);
    if (out < 0)
        return false;
    copied = close(out) == 0 && copied;
    if (!copied)
    {
        unlink(to);
        errno = EIO;
    }
    return copied;
}

}  // namespace

ocPreviousFile::ocPreviousFile(const wxString& path, const wxString& keptBeside, bool throughLinks)
    : m_path(throughLinks ? ocSafeFile::FileBehind(path) : path), m_keptBeside(keptBeside.empty() ? m_path : keptBeside)
{
    struct stat about;
    m_existed = lstat(m_path.fn_str(), &about) == 0;
    if (m_existed && !Keep(LinkTo))
        Keep(CopyTo);
}

ocPreviousFile::~ocPreviousFile()
{
    if (!m_kept.empty() && unlink(m_kept.fn_str()) == 0)
        ocFilesUnderWay::Gone(m_path, m_kept);
}

void ocPreviousFile::Restore()
{
    if (!m_existed)
        wxRemoveFile(m_path);
    else if (rename(m_kept.fn_str(), m_path.fn_str()) == 0)
    {
        ocFilesUnderWay::Gone(m_path, m_kept);
        m_kept.clear();
    }
}

bool ocPreviousFile::KeepAs(const wxString& name)
{
    if (!m_existed)
        return true;
    if (m_kept.empty() || rename(m_kept.fn_str(), name.fn_str()) != 0)
        return false;
    ocFilesUnderWay::Gone(m_path, m_kept);
    m_kept.clear();
    return true;
}

void ocPreviousFile::RemoveLeftovers() const
{
    RemoveLeftovers(m_path, m_keptBeside, m_kept);
}

void ocPreviousFile::RemoveLeftoversOf(const wxString& path)
{
    const wxString behind = ocSafeFile::FileBehind(path);
    RemoveLeftovers(behind, behind, wxString());
}

// What a write of `path` cut short left: its fresh files, and the previous files it kept beside
// `keptBeside`, but the one kept now (`kept`).
void ocPreviousFile::RemoveLeftovers(const wxString& path, const wxString& keptBeside, const wxString& kept)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    const wxString name = wxFileName(path).GetFullName();
    const wxString keptPrefix = KeptPrefix(wxFileName(keptBeside).GetFullName());
    wxString keptFolder;
    Cor_SplitPath(keptBeside, &keptFolder, nullptr, nullptr);
    wxDir dir(folder);
    wxString entry;
    for (bool more = dir.IsOpened() && dir.GetFirst(&entry, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
    {
        const wxString at = folder + entry;
        const wxString number = entry.Mid(keptPrefix.length());
        const bool keptHere = keptFolder == folder && entry.StartsWith(keptPrefix) && !number.empty() &&
                              number.IsNumber() && at != kept;
        struct stat about;
        if ((keptHere || ocSafeFile::IsFreshFileOf(entry, name)) && lstat(at.fn_str(), &about) == 0 &&
            S_ISREG(about.st_mode))
            unlink(at.fn_str());
    }
}

// Gives the file the first free second name through `make`; false when it made none.
bool ocPreviousFile::Keep(bool (*make)(const char* from, const char* to))
{
    const wxCharBuffer from = m_path.fn_str();
    wxString folder;
    Cor_SplitPath(m_keptBeside, &folder, nullptr, nullptr);
    const wxString prefix = folder + KeptPrefix(wxFileName(m_keptBeside).GetFullName());
    for (int n = 0; n < 100; ++n)
    {
        const wxString name = wxString::Format(wxS("%s%d"), prefix, n);
        // An export under way notes the name before the file is made.
        ocFilesUnderWay::Making(m_path, name, ocFilesUnderWay::Kept);
        const bool made = make(from, name.fn_str());
        const int error = errno;
        ocFilesUnderWay::Made(m_path, name, ocFilesUnderWay::Kept, made);
        if (made)
        {
            m_kept = name;
            return true;
        }
        if (error != EEXIST)
            return false;
    }
    return false;
}
