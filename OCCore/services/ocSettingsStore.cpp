#include "services/ocSettingsStore.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"

#include <wx/app.h>
#include <wx/base64.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings_store
{
// How long a write waits for another running copy's write to end. Longer than any write of the
// settings takes; a copy that holds the turn longer is stopped or its disk hangs, and the window
// must not wait on it.
const int kTurnMilliseconds = 2000;

// Two running copies' writes take turns under a lock on the settings file's folder (the file
// itself is replaced at each write). Where the system keeps no locks the write goes on without:
// each still changes only what it changed, but what two copies write at one moment may be lost.
class FolderTurn
{
public:
    enum State
    {
        Taken,
        // Another copy has the turn and kept it for as long as this one waited.
        Busy,
        // The system keeps no locks there.
        NoLocks
    };

    FolderTurn(const wxString& folder, int milliseconds)
        : m_fd(open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
            {
                m_state = NoLocks;
                return;
            }
            if (std::chrono::steady_clock::now() >= end)
            {
                m_state = Busy;
                return;
            }
            usleep(10000);
        }
    }
    ~FolderTurn()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

    State Get() const { return m_state; }

private:
    int m_fd;
    State m_state = Taken;
};

// Told once in a run of the program: the settings folder cannot be locked.
bool toldNoLocks = false;

// A file and its bytes as they were: device, file number, size and time of the last change.
typedef std::array<unsigned long long, 4> FileIdentity;

enum class Reading
{
    Read,
    Missing,
    TooLarge,
    Failed
};

FileIdentity IdentityOf(const struct stat& about)
{
    return {static_cast<unsigned long long>(about.st_dev), static_cast<unsigned long long>(about.st_ino),
            static_cast<unsigned long long>(about.st_size),
            static_cast<unsigned long long>(about.st_mtim.tv_sec) * 1000000000ULL +
                static_cast<unsigned long long>(about.st_mtim.tv_nsec)};
}

// The file's bytes as they are now, and which file they are. A file past the largest is not read;
// nor is anything but a file (a FIFO there would hold the program for good).
Reading ReadFile(const wxString& path, std::string* bytes, FileIdentity* identity)
{
    bool notFile = false;
    const int fd = Cor_OpenRegularFile(path, &notFile);
    if (fd < 0)
        return !notFile && errno == ENOENT ? Reading::Missing : Reading::Failed;
    struct stat about;
    if (fstat(fd, &about) != 0)
    {
        close(fd);
        return Reading::Failed;
    }
    *identity = IdentityOf(about);
    if (static_cast<unsigned long long>(about.st_size) > ocSettingsStore::kLargestFile)
    {
        close(fd);
        return Reading::TooLarge;
    }
    bytes->reserve(static_cast<size_t>(about.st_size));
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
        {
            bytes->append(buffer, static_cast<size_t>(n));
            if (bytes->size() > ocSettingsStore::kLargestFile)
                break;
        }
    close(fd);
    if (bytes->size() > ocSettingsStore::kLargestFile)
        return Reading::TooLarge;
    return n == 0 ? Reading::Read : Reading::Failed;
}

// Whether the bytes are UTF-8 that the toolkit reads back to the same bytes: no stray byte, no
// surrogate half, nothing beyond U+10FFFF, no longer form than needed.
bool IsPlainUtf8(const std::string& bytes)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned char c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t length;
        unsigned long value;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, value = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, value = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, value = c & 0x07;
        else
            return false;
        if (i + length > n)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The file's text in UTF-8, and the byte-order mark it began with when it is to be written again.
// UTF-8 is taken as it stands; any other text is read as the start-up has always read a file
// edited by hand (another encoding named by its mark, else Latin-1), each character no encoder
// could give back read as U+FFFD, and is written back as UTF-8.
std::string TextOf(const std::string& bytes, std::string* bom)
{
    static const char kUtf8Mark[] = "\xEF\xBB\xBF";
    const bool marked = bytes.compare(0, 3, kUtf8Mark) == 0;
    const std::string text = marked ? bytes.substr(3) : bytes;
    bom->clear();
    if (IsPlainUtf8(text))
    {
        if (marked)
            *bom = kUtf8Mark;
        return text;
    }
    const std::unique_ptr<wxMBConv> conv(Cor_HandEditedTextConv().Clone());
    const wxString wide(bytes.data(), *conv, bytes.size());
    const wxScopedCharBuffer utf8 = wide.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Gives the file at `path` (a link there itself, never followed) the first free name beside it
// that says why it was set aside; empty when it could not be moved.
wxString SetAsideFile(const wxString& path)
{
    for (int n = 1; n < 100; ++n)
    {
        const wxString aside = path + (n == 1 ? wxString(".too-large") : wxString::Format(".too-large-%d", n));
        if (ocRenameExclusive(path, aside))
            return aside;
        if (errno != EEXIST)
            break;
    }
    return wxString();
}

// The path `path` names from `parts`, the way the toolkit reads one: "/" starts at the root,
// empty parts and "." go nowhere, ".." goes up.
void Walk(const wxString& path, std::vector<wxString>* parts)
{
    if (path.StartsWith("/"))
        parts->clear();
    size_t start = 0;
    while (start <= path.length())
    {
        size_t slash = path.find('/', start);
        if (slash == wxString::npos)
            slash = path.length();
        const wxString part = path.Mid(start, slash - start);
        if (part == "..")
        {
            if (!parts->empty())
                parts->pop_back();
        }
        else if (!part.empty() && part != ".")
            parts->push_back(part);
        start = slash + 1;
    }
}
}  // namespace settings_store

ocSettingsStore::ocSettingsStore(const wxString& path)
    : wxConfigBase(wxTheApp ? wxTheApp->GetAppName() : wxString(), wxTheApp ? wxTheApp->GetVendorName() : wxString(),
                   path, wxString(), wxCONFIG_USE_LOCAL_FILE),
      m_file(path)
{
    // "$" in stored paths stays literal.
    SetExpandEnvVars(false);
    switch (Load(&m_tree, &m_bom, &m_read))
    {
    case Reading::Read:
        m_unread = m_tree.UnreadLines();
        break;
    case Reading::Missing:
        break;
    case Reading::TooLarge:
    {
        // Another copy may be replacing the file at this moment: the name moves under the turn.
        wxString folder;
        Cor_SplitPath(m_file, &folder, nullptr, nullptr);
        const settings_store::FolderTurn turn(folder, settings_store::kTurnMilliseconds);
        if (turn.Get() != settings_store::FolderTurn::Busy)
            m_setAside = settings_store::SetAsideFile(m_file);
        m_keptOff = m_setAside.empty();
        m_read = kNoFile;
        break;
    }
    case Reading::Failed:
        m_unread = 1;
        break;
    }
}

ocSettingsStore::~ocSettingsStore()
{
    // The last chance to write: the turn is waited for once more.
    m_busy = false;
    Store();
}

ocSettingsStore::Reading ocSettingsStore::Load(ocSettingsTree* tree, std::string* bom, Identity* identity) const
{
    std::string bytes;
    // What cannot be read is never taken for what this copy read or wrote, so never written over.
    *identity = kUnknown;
    switch (settings_store::ReadFile(m_file, &bytes, identity))
    {
    case settings_store::Reading::Read:
        *tree = ocSettingsTree(settings_store::TextOf(bytes, bom));
        return Reading::Read;
    case settings_store::Reading::Missing:
        *tree = ocSettingsTree();
        bom->clear();
        *identity = kNoFile;
        return Reading::Missing;
    case settings_store::Reading::TooLarge:
        return Reading::TooLarge;
    case settings_store::Reading::Failed:
        break;
    }
    *identity = kUnknown;
    return Reading::Failed;
}

wxString ocSettingsStore::TakeSetAside()
{
    wxString aside;
    aside.swap(m_setAside);
    return aside;
}

wxString ocSettingsStore::SetAsideMessage(const wxString& path, const wxString& aside)
{
    return Cor_Message(_("The settings file %1 is far larger than any the program writes and was not read: it was "
                         "set aside as %2, and the settings start from their defaults."),
                       path, aside);
}

bool ocSettingsStore::Flush(bool)
{
    const bool stored = Store();
    if (m_unlocked && !settings_store::toldNoLocks && app)
    {
        settings_store::toldNoLocks = true;
        app->MessageBox(Cor_Message(_("The settings folder %1 cannot be locked: settings that another running copy "
                                      "of the program changes at the same moment as this one may be lost."),
                                    wxFileName(m_file).GetPath()),
                        wxOK | wxICON_EXCLAMATION, 0);
    }
    const wxString aside = TakeSetAside();
    if (!aside.empty() && app)
        app->MessageBox(SetAsideMessage(m_file, aside), wxOK | wxICON_EXCLAMATION, 0);
    if (stored)
    {
        m_told = false;
        return true;
    }
    if (!m_told && app)
    {
        m_told = true;
        app->MessageBox(m_busy ? Cor_Message(_("Could not write %1 now: another running copy of the program is "
                                               "writing it. The settings are written once it is done."),
                                             m_file)
                               : ocSafeFile::NotWritten(m_file),
                        wxOK | wxICON_ERROR, 0);
    }
    return false;
}

bool ocSettingsStore::Store()
{
    if (!HasChanges())
        return true;
    if (m_keptOff)
        return false;
    wxString folder;
    Cor_SplitPath(m_file, &folder, nullptr, nullptr);
    // Once a write found the turn kept from it, the next ones only look whether it is free, until
    // one is written: the window does not wait on the other copy at every idle moment.
    const settings_store::FolderTurn turn(folder, m_busy ? 0 : settings_store::kTurnMilliseconds);
    m_busy = turn.Get() == settings_store::FolderTurn::Busy;
    m_unlocked = turn.Get() == settings_store::FolderTurn::NoLocks;
    if (m_busy)
        return false;
    // The file is read again only when another copy (or the user) changed it since this copy
    // read or wrote it; this copy's changes then go into it as it is now.
    struct stat about;
    const Identity now = stat(m_file.fn_str(), &about) == 0 ? settings_store::IdentityOf(about) : kNoFile;
    if (now != m_read)
    {
        ocSettingsTree current;
        std::string bom;
        Identity identity;
        switch (Load(&current, &bom, &identity))
        {
        case Reading::Read:
        case Reading::Missing:
            Merge(current);
            m_tree = std::move(current);
            m_bom = bom;
            Changed();
            break;
        case Reading::TooLarge:
            // Put there since this copy read the file: it goes aside, and this copy's settings are
            // written whole.
            m_setAside = settings_store::SetAsideFile(m_file);
            if (m_setAside.empty())
                return false;
            break;
        case Reading::Failed:
            return false;
        }
    }
    const std::string text = m_bom + m_tree.Text();
    ocSafeFile safe(m_file);
    if (!safe.Write(text.data(), text.size()) || !safe.Close())
        return false;
    const wxString fresh = safe.FreshName();
    Identity written = kUnknown;
    if (!fresh.empty() && stat(fresh.fn_str(), &about) == 0)
        written = settings_store::IdentityOf(about);
    if (!safe.Commit())
        return false;
    m_read = written;
    m_tree.Compact();
    // What a write killed before its rename left beside the file goes, while no other copy can
    // be writing: where no lock is taken, a fresh file there may be another copy's under way.
    if (turn.Get() == settings_store::FolderTurn::Taken)
        ocPreviousFile::RemoveLeftoversOf(m_file);
    m_clearedAll = false;
    m_goneGroups.clear();
    m_touched.clear();
    return true;
}

void ocSettingsStore::Merge(ocSettingsTree& file) const
{
    // Groups first: an entry this copy wrote after deleting its group stays.
    if (m_clearedAll)
        file.Clear();
    for (const wxString& path : m_goneGroups)
    {
        const Place place = PlaceOf(path);
        const ocSettingsTree::Id gone = file.Group(GroupAt(file, place.groups, false), place.name);
        if (gone != ocSettingsTree::kNone)
            file.DeleteGroup(gone);
    }
    for (const wxString& path : m_touched)
    {
        const Place place = PlaceOf(path);
        const ocSettingsTree::Id mine = m_tree.Entry(GroupAt(place.groups), place.name);
        if (mine != ocSettingsTree::kNone)
        {
            file.Write(GroupAt(file, place.groups, true), place.name, m_tree.Value(mine));
            continue;
        }
        const ocSettingsTree::Id group = GroupAt(file, place.groups, false);
        const ocSettingsTree::Id theirs = file.Entry(group, place.name);
        if (theirs == ocSettingsTree::kNone)
            continue;
        file.DeleteEntry(theirs);
        if (group != ocSettingsTree::kRoot && file.IsEmpty(group))
            file.DeleteGroup(group);
    }
}

ocSettingsStore::Place ocSettingsStore::PlaceOf(const wxString& key) const
{
    Place place;
    const wxString path = key.BeforeLast('/', &place.name);
    place.groups = m_parts;
    settings_store::Walk(path.empty() && key.StartsWith("/") ? wxString("/") : path, &place.groups);
    return place;
}

wxString ocSettingsStore::FullPath(const Place& place)
{
    wxString path;
    for (const wxString& group : place.groups)
        path += "/" + group;
    return path + "/" + place.name;
}

ocSettingsTree::Id ocSettingsStore::GroupAt(ocSettingsTree& tree, const std::vector<wxString>& groups, bool make)
{
    ocSettingsTree::Id id = ocSettingsTree::kRoot;
    for (const wxString& name : groups)
    {
        id = make ? tree.MakeGroup(id, name) : tree.Group(id, name);
        if (id == ocSettingsTree::kNone)
            break;
    }
    return id;
}

ocSettingsTree::Id ocSettingsStore::GroupAt(const std::vector<wxString>& groups) const
{
    return GroupAt(const_cast<ocSettingsTree&>(m_tree), groups, false);
}

void ocSettingsStore::SetPath(const wxString& path)
{
    if (path.empty())
        m_parts.clear();
    else
        settings_store::Walk(path, &m_parts);
    m_path.clear();
    for (const wxString& part : m_parts)
        m_path += "/" + part;
}

bool ocSettingsStore::ListNext(bool groups, wxString& name, long& index) const
{
    const ocSettingsTree::Id group = GroupAt(m_parts);
    if (group == ocSettingsTree::kNone)
        return false;
    if (m_listed.groups != groups || m_listed.group != group || m_listed.version != m_version)
    {
        m_listed.ids = groups ? m_tree.Groups(group) : m_tree.Entries(group);
        m_listed.groups = groups;
        m_listed.group = group;
        m_listed.version = m_version;
    }
    if (index < 0 || static_cast<size_t>(index) >= m_listed.ids.size())
        return false;
    name = m_tree.Name(m_listed.ids[static_cast<size_t>(index++)]);
    return true;
}

bool ocSettingsStore::GetFirstGroup(wxString& name, long& index) const
{
    index = 0;
    return ListNext(true, name, index);
}

bool ocSettingsStore::GetNextGroup(wxString& name, long& index) const
{
    return ListNext(true, name, index);
}

bool ocSettingsStore::GetFirstEntry(wxString& name, long& index) const
{
    index = 0;
    return ListNext(false, name, index);
}

bool ocSettingsStore::GetNextEntry(wxString& name, long& index) const
{
    return ListNext(false, name, index);
}

size_t ocSettingsStore::GetNumberOfEntries(bool recursive) const
{
    const ocSettingsTree::Id group = GroupAt(m_parts);
    return group == ocSettingsTree::kNone ? 0 : m_tree.CountEntries(group, recursive);
}

size_t ocSettingsStore::GetNumberOfGroups(bool recursive) const
{
    const ocSettingsTree::Id group = GroupAt(m_parts);
    return group == ocSettingsTree::kNone ? 0 : m_tree.CountGroups(group, recursive);
}

bool ocSettingsStore::HasGroup(const wxString& name) const
{
    if (name.empty())
        return false;
    std::vector<wxString> parts = m_parts;
    settings_store::Walk(name, &parts);
    return GroupAt(parts) != ocSettingsTree::kNone;
}

bool ocSettingsStore::HasEntry(const wxString& name) const
{
    const Place place = PlaceOf(name);
    return m_tree.Entry(GroupAt(place.groups), place.name) != ocSettingsTree::kNone;
}

bool ocSettingsStore::DoReadString(const wxString& key, wxString* value) const
{
    const Place place = PlaceOf(key);
    const ocSettingsTree::Id entry = m_tree.Entry(GroupAt(place.groups), place.name);
    if (entry == ocSettingsTree::kNone)
        return false;
    *value = m_tree.Value(entry);
    return true;
}

bool ocSettingsStore::DoReadLong(const wxString& key, long* value) const
{
    wxString text;
    return DoReadString(key, &text) && text.Trim().ToLong(value);
}

bool ocSettingsStore::DoReadBinary(const wxString& key, wxMemoryBuffer* buffer) const
{
    wxString text;
    if (!DoReadString(key, &text))
        return false;
    *buffer = wxBase64Decode(text);
    return true;
}

bool ocSettingsStore::DoWriteString(const wxString& key, const wxString& value)
{
    const Place place = PlaceOf(key);
    // A name beginning with "!" is the toolkit's mark of a value no one may change.
    if (!place.name.empty() && place.name[0] == '!')
        return false;
    const ocSettingsTree::Id group = GroupAt(m_tree, place.groups, true);
    Changed();
    // No name: the group alone, as the toolkit makes it.
    if (place.name.empty())
    {
        m_tree.ShowGroup(group);
        return true;
    }
    m_tree.Write(group, place.name, value);
    m_touched.insert(FullPath(place));
    return true;
}

bool ocSettingsStore::DoWriteLong(const wxString& key, long value)
{
    return DoWriteString(key, wxString::Format("%ld", value));
}

bool ocSettingsStore::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer)
{
    return DoWriteString(key, wxBase64Encode(buffer));
}

bool ocSettingsStore::RenameEntry(const wxString& oldName, const wxString& newName)
{
    // Names within the current group alone, and none the file would read back as another.
    if (newName.Contains("/") || newName.StartsWith("!"))
        return false;
    const ocSettingsTree::Id group = GroupAt(m_parts);
    const ocSettingsTree::Id entry = m_tree.Entry(group, oldName);
    if (entry == ocSettingsTree::kNone || m_tree.Entry(group, newName) != ocSettingsTree::kNone ||
        !m_tree.Rename(entry, newName))
        return false;
    Changed();
    m_touched.insert(FullPath({m_parts, oldName}));
    m_touched.insert(FullPath({m_parts, newName}));
    return true;
}

bool ocSettingsStore::RenameGroup(const wxString& oldName, const wxString& newName)
{
    if (newName.empty() || newName.Contains("/") || newName == "." || newName == "..")
        return false;
    const ocSettingsTree::Id parent = GroupAt(m_parts);
    const ocSettingsTree::Id group = m_tree.Group(parent, oldName);
    if (group == ocSettingsTree::kNone || m_tree.Group(parent, newName) != ocSettingsTree::kNone ||
        !m_tree.Rename(group, newName))
        return false;
    Changed();
    // The group goes under both names in the file as it is now; its entries come back under the new.
    std::vector<std::pair<ocSettingsTree::Id, std::vector<wxString>>> pending = {
        {group, [&] {
             std::vector<wxString> path = m_parts;
             path.push_back(newName);
             return path;
         }()}};
    while (!pending.empty())
    {
        const auto [id, path] = pending.back();
        pending.pop_back();
        for (const ocSettingsTree::Id entry : m_tree.Entries(id))
            m_touched.insert(FullPath({path, m_tree.Name(entry)}));
        for (const ocSettingsTree::Id child : m_tree.Groups(id))
        {
            std::vector<wxString> childPath = path;
            childPath.push_back(m_tree.Name(child));
            pending.emplace_back(child, childPath);
        }
    }
    m_goneGroups.insert(FullPath({m_parts, oldName}));
    m_goneGroups.insert(FullPath({m_parts, newName}));
    return true;
}

bool ocSettingsStore::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    const Place place = PlaceOf(key);
    const ocSettingsTree::Id group = GroupAt(place.groups);
    const ocSettingsTree::Id entry = m_tree.Entry(group, place.name);
    if (entry == ocSettingsTree::kNone)
        return false;
    m_tree.DeleteEntry(entry);
    if (groupIfEmptyAlso && group != ocSettingsTree::kRoot && m_tree.IsEmpty(group))
        m_tree.DeleteGroup(group);
    Changed();
    m_touched.insert(FullPath(place));
    return true;
}

bool ocSettingsStore::DeleteGroup(const wxString& key)
{
    const Place place = PlaceOf(key.EndsWith("/") ? key.Left(key.length() - 1) : key);
    const ocSettingsTree::Id group = m_tree.Group(GroupAt(place.groups), place.name);
    if (group == ocSettingsTree::kNone)
        return false;
    m_tree.DeleteGroup(group);
    Changed();
    m_goneGroups.insert(FullPath(place));
    return true;
}

bool ocSettingsStore::DeleteAll()
{
    m_tree.Clear();
    SetPath(wxString());
    Changed();
    m_clearedAll = true;
    return true;
}
