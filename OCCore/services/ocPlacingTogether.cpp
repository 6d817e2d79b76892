#include "services/ocPlacingTogether.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocFilesUnderWay.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A file and its bytes as they were: device, file number, size and time of the last change.
typedef std::array<unsigned long long, 4> Identity;

// The file at `path` itself (a link is never followed); all zero when nothing is there.
Identity IdentityOf(const std::string& path)
{
    struct stat about;
    if (path.empty() || lstat(path.c_str(), &about) != 0)
        return {0, 0, 0, 0};
    return {static_cast<unsigned long long>(about.st_dev), static_cast<unsigned long long>(about.st_ino),
            static_cast<unsigned long long>(about.st_size),
            static_cast<unsigned long long>(about.st_mtim.tv_sec) * 1000000000ULL +
                static_cast<unsigned long long>(about.st_mtim.tv_nsec)};
}

// The path as the file system takes it, from any working folder.
std::string Bytes(const wxString& path)
{
    if (path.empty())
        return std::string();
    wxFileName absolute(path);
    absolute.MakeAbsolute();
    return std::string(absolute.GetFullPath().fn_str());
}

// One file of the note: its target, the fresh file that replaces it, the previous file kept beside
// it and the name that file takes once all are placed, and the identities the first three had when
// the note was written.
struct Entry
{
    std::string target, fresh, kept, keptTo;
    Identity old, placed, keptAs;
};

const char kNotePrefix[] = "placing";
const size_t kPaths = 4;
const size_t kFields = kPaths + 3 * std::tuple_size<Identity>::value;
const Identity kNone{0, 0, 0, 0};

void Put(std::string& note, const std::string& field)
{
    note += field;
    note += '\0';
}

std::vector<Entry> Read(const std::string& bytes)
{
    std::vector<std::string> fields;
    for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(bytes.substr(at, end - at));
    std::vector<Entry> entries;
    const auto number = [](const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); };
    // The four paths, then the identities of the files the first three named.
    for (size_t i = 0; i + kFields <= fields.size(); i += kFields)
    {
        Entry e{fields[i], fields[i + 1], fields[i + 2], fields[i + 3], kNone, kNone, kNone};
        size_t at = i + kPaths;
        for (Identity* id : {&e.old, &e.placed, &e.keptAs})
            for (unsigned long long& part : *id)
                part = number(fields[at++]);
        entries.push_back(e);
    }
    return entries;
}

// Whether the entry's change was made: its fresh file is in place, or its target gone.
bool Made(const Entry& e)
{
    const Identity now = IdentityOf(e.target);
    return e.placed != kNone ? now == e.placed : now == kNone;
}

// Puts the entry's target back as it was before the run; false when it cannot be.
bool PutBackEntry(const Entry& e)
{
    const Identity now = IdentityOf(e.target);
    const bool keptThere = e.keptAs != kNone && IdentityOf(e.kept) == e.keptAs;
    // The fresh file that was never placed is the run's; so is the kept name of a file that stays.
    if (e.placed != kNone && e.fresh != e.target && IdentityOf(e.fresh) == e.placed)
        unlink(e.fresh.c_str());
    if (now == e.old || (now == e.keptAs && now != kNone))
    {
        if (keptThere && e.kept != e.target)
            unlink(e.kept.c_str());
        return true;
    }
    if (now != kNone && now != e.placed)
        return false;
    if (keptThere)
        return std::rename(e.kept.c_str(), e.target.c_str()) == 0;
    return e.old == kNone && (now == kNone || unlink(e.target.c_str()) == 0);
}

// Of a run killed once every change was made: the previous files take the names they were to have,
// or go.
void Complete(const Entry& e)
{
    if (e.keptAs == kNone || IdentityOf(e.kept) != e.keptAs)
        return;
    if (!e.keptTo.empty())
        std::rename(e.kept.c_str(), e.keptTo.c_str());
    else if (e.kept != e.target)
        unlink(e.kept.c_str());
}
}  // namespace

ocPlacingTogether::~ocPlacingTogether()
{
    Done();
}

void ocPlacingTogether::Done()
{
    // The previous files kept are no longer to be put back, should the run be killed before they go.
    for (const auto& [target, kept] : m_kept)
        ocFilesUnderWay::Made(target, kept, ocFilesUnderWay::Leftover, true);
    m_kept.clear();
    if (!m_note.empty())
        unlink(m_note.fn_str());
    m_note.clear();
}

void ocPlacingTogether::Add(const wxString& target, const wxString& fresh, const wxString& kept,
                            const wxString& keptTo)
{
    if (!kept.empty())
        m_kept.emplace_back(target, kept);
    const std::string paths[] = {Bytes(target), Bytes(fresh), Bytes(kept)};
    for (const std::string& path : paths)
        Put(m_record, path);
    Put(m_record, Bytes(keptTo));
    for (const std::string& path : paths)
        for (unsigned long long part : IdentityOf(path))
            Put(m_record, std::to_string(part));
}

void ocPlacingTogether::Begin()
{
    m_note = Cor_TempNam(ocScratchFolder::Path().wc_str(), wxString(kNotePrefix).wc_str(), L".note");
    if (m_note.empty())
        return;
    ocSafeFile file(m_note, false);
    if (!file.Write(m_record.data(), m_record.size()) || !file.Commit())
    {
        unlink(m_note.fn_str());
        m_note.clear();
    }
}

void ocPlacingTogether::PutBack(const wxString& folder)
{
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return;
    wxString notPutBack;
    std::set<std::string> handled;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        const std::string path = std::string(folder.fn_str()) + "/" + name;
        struct stat about;
        if (name.compare(0, sizeof kNotePrefix - 1, kNotePrefix) != 0 || lstat(path.c_str(), &about) != 0 ||
            !S_ISREG(about.st_mode))
            continue;
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                bytes.append(buffer, n);
            std::fclose(file);
        }
        // A run killed after its last change is completed; any other is undone.
        const std::vector<Entry> entries = Read(bytes);
        const bool made = std::all_of(entries.begin(), entries.end(), Made);
        for (const Entry& e : entries)
        {
            if (made)
                Complete(e);
            else if (!PutBackEntry(e))
                notPutBack += "\n" + wxString(e.target.c_str(), *wxConvFileName);
            handled.insert(e.kept);
        }
        unlink(path.c_str());
    }
    closedir(dir);
    // Then the files the run was writing, or kept, beside the files it had not begun to place.
    ocFilesUnderWay::TidyAfter(folder, handled);
    if (!notPutBack.empty() && app)
        app->MessageBox(Cor_Message(_("An export was cut short, and these of its files could not be put back as they "
                                      "were before it: they may not belong together."))
                            + notPutBack,
                        wxOK | wxICON_EXCLAMATION, 0);
}
