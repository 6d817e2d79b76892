/*
 * Keeps a note on disk of the files a write is making, so that a later run can clear up after one
 * that was killed. The constructor creates the note and registers it; the static calls find it by
 * target and append a record before a file is made, after it is made and when it is gone. A normal
 * end deletes the note in the destructor. A note left behind is replayed by TidyAfter, which
 * removes the files it names or puts a previous file back. One mutex guards the list of notes and
 * the writing of records.
 */
#include "services/ocFilesUnderWay.h"

#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files_under_way
{
const char kNotePrefix[] = "writing";

// The notes kept now, for the file makers of any thread.
std::mutex notesMutex;
// Holds bare pointers to live objects: the constructor adds them, the destructor takes them out.
std::vector<ocFilesUnderWay*> notes;

// The path as the file system takes it, from any working folder.
std::string Native(const wxString& path)
{
    wxFileName absolute(path);
    absolute.MakeAbsolute();
    return std::string(absolute.GetFullPath().fn_str());
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "NAME.ocprev" and a number: the names the previous files of a write are kept under.
bool IsKeptName(const std::string& name)
{
    // The 7 is the length of ".ocprev". In "a.tif.ocprev12" the mark is at 5, so the digits start
    // at 12; "a.tif.ocprev" has nothing there and is refused.
    const size_t mark = name.rfind(".ocprev");
    if (mark == std::string::npos || mark + 7 == name.size())
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark + 7), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What a note says of one name: the role of the file there, its target, and which files at the
// name were the run's: those it made (by device and file number), and whatever is there when the
// run was killed right after making it.
struct Made
{
    // 'f', 'k' or 'l', as Note writes it. Tidy treats all but 'f' as kept files, and moves only
    // 'k' back to its target.
    char role = 'f';
    std::string target;
    bool making = false;
    std::vector<std::pair<unsigned long long, unsigned long long>> files;
};

// State, role, path, target, device and file number, each ended by a zero byte, which no path can
// contain. Note has to write exactly as many fields as Read steps over.
const size_t kFields = 6;

// The names a note speaks of, in the order it first named them.
std::vector<std::pair<std::string, Made>> Read(const std::string& bytes)
{
    std::vector<std::string> fields;
    for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(bytes.substr(at, end - at));
    std::vector<std::pair<std::string, Made>> names;
    std::map<std::string, size_t> index;
    // A cut-off record at the end is ignored: of 8 fields only the first 6 are read.
    for (size_t i = 0; i + kFields <= fields.size(); i += kFields)
    {
        const std::string& state = fields[i];
        const std::string& path = fields[i + 2];
        if (state.size() != 1 || fields[i + 1].size() != 1 || path.empty() || path[0] != '/')
            continue;
        // A path named before keeps its first index, so later records update the same entry.
        const auto found = index.emplace(path, names.size());
        if (found.second)
            names.emplace_back(path, Made());
        Made& made = names[found.first->second].second;
        // Gone passes Fresh whatever the file was, so a 'g' record must not overwrite the role and
        // target noted earlier.
        if (state[0] != 'g')
        {
            made.role = fields[i + 1][0];
            made.target = fields[i + 3];
        }
        // Stays true only if 'p' is the last word on the path. After 'p' and then 'm' with device
        // 5 and file 77, it is false and files holds (5, 77).
        made.making = state[0] == 'p';
        if (state[0] == 'm')
            made.files.emplace_back(std::strtoull(fields[i + 4].c_str(), nullptr, 10),
                                    std::strtoull(fields[i + 5].c_str(), nullptr, 10));
        else if (state[0] == 'g')
            made.files.clear();
    }
    return names;
}

// Removes the file at `path` when it is still one the run made; a kept previous file whose target
// is gone takes its place instead.
void Tidy(const std::string& path, const Made& made)
{
    struct stat about;
    if (lstat(path.c_str(), &about) != 0)
        return;
    const bool kept = made.role != 'f';
    const std::string name = NameOf(path);
    // Only names of the program's own making beside the target, and only what such a file can be.
    const bool ownName = kept ? IsKeptName(name)
                              : FolderOf(path) == FolderOf(made.target) &&
                                    ocSafeFile::IsFreshFileOf(wxString(name.c_str(), *wxConvFileName),
                                                              wxString(NameOf(made.target).c_str(), *wxConvFileName));
    if (!ownName || !(S_ISREG(about.st_mode) || (kept && S_ISLNK(about.st_mode))))
        return;
    const std::pair<unsigned long long, unsigned long long> file(about.st_dev, about.st_ino);
    // A file of the same name but another device or file number is someone else's and stays. When
    // the run was killed while making it, no number was noted, so the name has to do.
    if (!made.making && std::find(made.files.begin(), made.files.end(), file) == made.files.end())
        return;
    // A previous file goes back when its target is absent; the exclusive rename does not replace a
    // target that appears in the meantime.
    struct stat target;
    if (made.role == 'k' && !made.target.empty() && lstat(made.target.c_str(), &target) != 0 && errno == ENOENT &&
        ocRenameExclusive(wxString(path.c_str(), *wxConvFileName), wxString(made.target.c_str(), *wxConvFileName)))
        return;
    unlink(path.c_str());
}
}  // namespace files_under_way

// Lists each target both as given and as the file behind it, so For finds the note by either name.
// The object is registered only once the note is open; otherwise the writes go on without a note.
ocFilesUnderWay::ocFilesUnderWay(const std::vector<wxString>& targets)
{
    for (const wxString& target : targets)
        if (!target.empty())
        {
            m_targets.push_back(target);
            m_targets.push_back(ocSafeFile::FileBehind(target));
        }
    const wxString note = Cor_TempNam(ocScratchFolder::Path().wc_str(),
                                      wxString(files_under_way::kNotePrefix).wc_str(), L".note");
    if (note.empty())
        return;
    m_note = std::string(note.fn_str());
    m_fd = open(m_note.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
    {
        unlink(m_note.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(files_under_way::notesMutex);
    files_under_way::notes.push_back(this);
}

// Leaves the list before closing, so that no other thread can pick this note and write to a closed
// descriptor.
ocFilesUnderWay::~ocFilesUnderWay()
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(files_under_way::notesMutex);
        auto& notes = files_under_way::notes;
        notes.erase(std::find(notes.begin(), notes.end(), this));
    }
    close(m_fd);
    unlink(m_note.c_str());
}

// The caller must hold notesMutex, also while it uses the result. Names are compared as given,
// without making them absolute.
ocFilesUnderWay* ocFilesUnderWay::For(const wxString& target)
{
    for (ocFilesUnderWay* note : files_under_way::notes)
        if (std::find(note->m_targets.begin(), note->m_targets.end(), target) != note->m_targets.end())
            return note;
    return nullptr;
}

void ocFilesUnderWay::Note(char state, Role role, const std::string& path, const std::string& target) const
{
    std::string record;
    struct stat about;
    // An 'm' whose file cannot be found is written as 'g', since there is no file number to
    // recognise it by.
    const bool made = state == 'm' && lstat(path.c_str(), &about) == 0;
    for (const std::string& field :
         {std::string(1, made || state != 'm' ? state : 'g'), std::string(1, "fkl"[role]), path, target,
          made ? std::to_string(about.st_dev) : std::string(), made ? std::to_string(about.st_ino) : std::string()})
    {
        record += field;
        record += '\0';
    }
    // One write: a run killed in it leaves the note without this record, never with part of it.
    for (size_t at = 0; at < record.size();)
    {
        const ssize_t n = write(m_fd, record.data() + at, record.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
}

// To be called before the file is created, so that a run killed between creation and Made still
// leaves its name. Without a note for the target nothing happens.
void ocFilesUnderWay::Making(const wxString& target, const wxString& path, Role role)
{
    std::lock_guard<std::mutex> lock(files_under_way::notesMutex);
    if (const ocFilesUnderWay* note = For(target))
        note->Note('p', role, files_under_way::Native(path), files_under_way::Native(target));
}

void ocFilesUnderWay::Made(const wxString& target, const wxString& path, Role role, bool made)
{
    std::lock_guard<std::mutex> lock(files_under_way::notesMutex);
    if (const ocFilesUnderWay* note = For(target))
        note->Note(made ? 'm' : 'g', role, files_under_way::Native(path), files_under_way::Native(target));
}

void ocFilesUnderWay::Gone(const wxString& target, const wxString& path)
{
    std::lock_guard<std::mutex> lock(files_under_way::notesMutex);
    if (const ocFilesUnderWay* note = For(target))
        note->Note('g', Fresh, files_under_way::Native(path), files_under_way::Native(target));
}

// Deletes the notes it has read, so the folder must belong to a run that has ended. Paths in
// handled are left alone.
void ocFilesUnderWay::TidyAfter(const wxString& folder, const std::set<std::string>& handled)
{
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return;
    const std::string base(folder.fn_str());
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        const std::string path = base + "/" + name;
        struct stat about;
        if (name.compare(0, sizeof files_under_way::kNotePrefix - 1, files_under_way::kNotePrefix) != 0 ||
            lstat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode))
            continue;
        std::string bytes;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
        {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, static_cast<size_t>(n));
            close(fd);
        }
        for (const auto& [made, what] : files_under_way::Read(bytes))
            if (!handled.count(made))
                files_under_way::Tidy(made, what);
        // The note goes after the files it names, so a run killed during tidying leaves it for the
        // next one.
        unlink(path.c_str());
    }
    closedir(dir);
}
