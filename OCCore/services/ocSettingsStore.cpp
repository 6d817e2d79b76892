#include "services/ocSettingsStore.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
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

// The file's bytes as they are now; a file not there yet holds nothing. False when it cannot be
// read: writing it again from this copy's changes alone would lose the others'.
bool ReadCurrent(const wxString& path, std::string* bytes)
{
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            bytes->append(buffer, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}
}  // namespace

ocSettingsStore::ocSettingsStore(const wxString& path)
    : wxFileConfig(wxTheApp ? wxTheApp->GetAppName() : wxString(), wxTheApp ? wxTheApp->GetVendorName() : wxString(),
                   path, wxString(), wxCONFIG_USE_LOCAL_FILE, Cor_HandEditedTextConv()),
      m_path(path)
{
    // "$" in stored paths stays literal.
    SetExpandEnvVars(false);
    // The toolkit's own write at destruction would replace the file in two steps.
    DisableAutoSave();
}

ocSettingsStore::~ocSettingsStore()
{
    // The last chance to write: the turn is waited for once more.
    m_busy = false;
    Store();
}

bool ocSettingsStore::Flush(bool)
{
    const bool stored = Store();
    if (m_unlocked && !toldNoLocks && app)
    {
        toldNoLocks = true;
        app->MessageBox(Cor_Message(_("The settings folder %1 cannot be locked: settings that another running copy "
                                      "of the program changes at the same moment as this one may be lost."),
                                    wxFileName(m_path).GetPath()),
                        wxOK | wxICON_EXCLAMATION, 0);
    }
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
                                             m_path)
                               : ocSafeFile::NotWritten(m_path),
                        wxOK | wxICON_ERROR, 0);
    }
    return false;
}

bool ocSettingsStore::Store()
{
    if (!Changed())
        return true;
    wxString folder;
    Cor_SplitPath(m_path, &folder, nullptr, nullptr);
    // Once a write found the turn kept from it, the next ones only look whether it is free, until
    // one is written: the window does not wait on the other copy at every idle moment.
    const FolderTurn turn(folder, m_busy ? 0 : kTurnMilliseconds);
    m_busy = turn.Get() == FolderTurn::Busy;
    m_unlocked = turn.Get() == FolderTurn::NoLocks;
    if (m_busy)
        return false;
    std::string current;
    if (!ReadCurrent(m_path, &current))
        return false;
    // A failed write is told once, by Flush; the toolkit's own log of it would be a second box. The
    // file is read as the start-up reads it: a file edited by hand may trip the toolkit's checks of
    // its own reading, and lines it cannot read were told of at the start.
    wxLogNull quiet;
    wxMemoryInputStream in(current.data(), current.size());
    const wxAssertHandler_t assertions = wxSetAssertHandler(nullptr);
    wxFileConfig file(in, Cor_HandEditedTextConv());
    wxSetAssertHandler(assertions);
    file.SetExpandEnvVars(false);
    Merge(file);
    ocSafeFile safe(m_path);
    ocSafeFileOutputStream out(safe);
    if (!out.IsOk() || !file.Save(out) || !out.IsOk() || !safe.Commit())
        return false;
    // What a write killed before its rename left beside the file goes, while no other copy can
    // be writing: where no lock is taken, a fresh file there may be another copy's under way.
    if (turn.Get() == FolderTurn::Taken)
        ocPreviousFile::RemoveLeftoversOf(m_path);
    m_clearedAll = false;
    m_goneGroups.clear();
    m_touched.clear();
    return true;
}

void ocSettingsStore::Merge(wxFileConfig& file) const
{
    // Groups first: an entry this copy wrote after deleting its group stays.
    if (m_clearedAll)
        file.DeleteAll();
    for (const wxString& group : m_goneGroups)
        file.DeleteGroup(group);
    for (const wxString& entry : m_touched)
    {
        wxString value;
        if (HasEntry(entry) && Read(entry, &value))
            file.Write(entry, value);
        else
            file.DeleteEntry(entry);
    }
}

wxString ocSettingsStore::FullPath(const wxString& key) const
{
    const wxConfigPathChanger place(this, key);
    return GetPath() + "/" + place.Name();
}

bool ocSettingsStore::Touched(bool done, const wxString& key)
{
    if (done)
        m_touched.insert(FullPath(key));
    return done;
}

bool ocSettingsStore::GroupGone(bool done, const wxString& key)
{
    if (done)
        m_goneGroups.insert(FullPath(key.EndsWith("/") ? key.Left(key.length() - 1) : key));
    return done;
}

void ocSettingsStore::TouchAllIn(const wxString& path)
{
    const wxString was = GetPath();
    SetPath(path);
    wxString name;
    long cookie = 0;
    for (bool more = GetFirstEntry(name, cookie); more; more = GetNextEntry(name, cookie))
        m_touched.insert(path + "/" + name);
    wxArrayString groups;
    for (bool more = GetFirstGroup(name, cookie); more; more = GetNextGroup(name, cookie))
        groups.Add(path + "/" + name);
    SetPath(was);
    for (const wxString& group : groups)
        TouchAllIn(group);
}

bool ocSettingsStore::RenameEntry(const wxString& oldName, const wxString& newName)
{
    const bool done = wxFileConfig::RenameEntry(oldName, newName);
    return Touched(Touched(done, oldName), newName);
}

bool ocSettingsStore::RenameGroup(const wxString& oldName, const wxString& newName)
{
    const bool done = wxFileConfig::RenameGroup(oldName, newName);
    if (done)
        TouchAllIn(FullPath(newName));
    return GroupGone(GroupGone(done, oldName), newName);
}

bool ocSettingsStore::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    return Touched(wxFileConfig::DeleteEntry(key, groupIfEmptyAlso), key);
}

bool ocSettingsStore::DeleteGroup(const wxString& key)
{
    return GroupGone(wxFileConfig::DeleteGroup(key), key);
}

bool ocSettingsStore::DeleteAll()
{
    const bool done = wxFileConfig::DeleteAll();
    m_clearedAll = m_clearedAll || done;
    return done;
}

bool ocSettingsStore::DoWriteString(const wxString& key, const wxString& value)
{
    return Touched(wxFileConfig::DoWriteString(key, value), key);
}

bool ocSettingsStore::DoWriteLong(const wxString& key, long value)
{
    return Touched(wxFileConfig::DoWriteLong(key, value), key);
}

bool ocSettingsStore::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer)
{
    return Touched(wxFileConfig::DoWriteBinary(key, buffer), key);
}
