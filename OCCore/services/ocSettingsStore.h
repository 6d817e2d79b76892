// The settings file: read once, held in memory with every line as it stands, and written from
// memory beside the file and renamed over it in one step, so that a full disk or a killed program
// leaves the previous settings as they were. Other running copies of the program write the same
// file: a write that finds the file changed since this copy last read or wrote it takes it as it
// is now and changes in it only what this copy changed (set or deleted), taking turns with them
// under a lock on the file's folder, which it waits for a moment at the most. A file far larger
// than any the program writes is not read: it is set aside under a name of its own.
#pragma once

#include "services/ocCoreApi.h"
#include "services/ocSettingsTree.h"

#include <wx/confbase.h>

#include <array>
#include <set>
#include <vector>

class OCCORE_API ocSettingsStore : public wxConfigBase
{
public:
    // The largest settings file read; the program's own are a few kilobytes.
    static constexpr size_t kLargestFile = 16 << 20;

    explicit ocSettingsStore(const wxString& path);
    // Writes what changed; a failure here is not told, the program is ending.
    ~ocSettingsStore() override;

    // Lines of the file that could not be read when it was opened; they stay in the file.
    size_t UnreadLines() const { return m_unread; }
    // Where a settings file too large to read was set aside since the last call; empty when none
    // was.
    wxString TakeSetAside();
    // What the user is told of the settings file `path` set aside as `aside`.
    static wxString SetAsideMessage(const wxString& path, const wxString& aside);

    void SetPath(const wxString& path) override;
    const wxString& GetPath() const override { return m_path; }
    bool GetFirstGroup(wxString& name, long& index) const override;
    bool GetNextGroup(wxString& name, long& index) const override;
    bool GetFirstEntry(wxString& name, long& index) const override;
    bool GetNextEntry(wxString& name, long& index) const override;
    size_t GetNumberOfEntries(bool recursive = false) const override;
    size_t GetNumberOfGroups(bool recursive = false) const override;
    bool HasGroup(const wxString& name) const override;
    bool HasEntry(const wxString& name) const override;

    // Writes the settings when anything changed since the last write. The first failure after a
    // good write is told to the user; the next flushes try again without a word.
    bool Flush(bool currentOnly = false) override;

    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    bool DeleteAll() override;

protected:
    bool DoReadString(const wxString& key, wxString* value) const override;
    bool DoReadLong(const wxString& key, long* value) const override;
    bool DoReadBinary(const wxString& key, wxMemoryBuffer* buffer) const override;
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer) override;

private:
    // The file as it was read or written: device, file number, size and time of the last change.
    typedef std::array<unsigned long long, 4> Identity;
    // A path of groups from the root and the name at its end.
    struct Place
    {
        std::vector<wxString> groups;
        wxString name;
    };

    enum class Reading
    {
        Read,
        Missing,
        // Past the largest file read: not read.
        TooLarge,
        Failed
    };
    static constexpr Identity kNoFile = {0, 0, 0, 0};
    static constexpr Identity kUnknown = {~0ULL, ~0ULL, ~0ULL, ~0ULL};

    // Reads the file whole into `tree`, with the byte-order mark it begins with, and tells which
    // file it read: kNoFile when there is none, kUnknown when it could not be read.
    Reading Load(ocSettingsTree* tree, std::string* bom, Identity* identity) const;
    bool Store();
    // Applies what this copy changed to `file`, another reading of the same settings.
    void Merge(ocSettingsTree& file) const;
    // `key` (relative to the current group) as a place from the root.
    Place PlaceOf(const wxString& key) const;
    static wxString FullPath(const Place& place);
    // The group at the path in `tree`, made when `make`; kNone when it is not there.
    static ocSettingsTree::Id GroupAt(ocSettingsTree& tree, const std::vector<wxString>& groups, bool make);
    ocSettingsTree::Id GroupAt(const std::vector<wxString>& groups) const;
    bool ListNext(bool groups, wxString& name, long& index) const;
    void Changed() { ++m_version; }
    bool HasChanges() const { return m_clearedAll || !m_goneGroups.empty() || !m_touched.empty(); }

    wxString m_path;
    std::vector<wxString> m_parts;
    wxString m_file;
    ocSettingsTree m_tree;
    // A byte-order mark the file begins with, written back before its text.
    std::string m_bom;
    // The file as this copy last read or wrote it.
    Identity m_read = kNoFile;
    size_t m_unread = 0;
    wxString m_setAside;
    // The file there could neither be read nor set aside: it is never written over.
    bool m_keptOff = false;
    // The sorted list of the groups or entries last listed, for as long as nothing changed.
    unsigned long m_version = 0;
    mutable struct
    {
        bool groups = false;
        ocSettingsTree::Id group = ocSettingsTree::kNone;
        unsigned long version = 0;
        std::vector<ocSettingsTree::Id> ids;
    } m_listed;

    // What this copy changed since its last write, by paths from the root.
    bool m_clearedAll = false;
    std::set<wxString> m_goneGroups;
    std::set<wxString> m_touched;
    bool m_told = false;
    // The last write found another running copy writing, and kept waiting longer than it may.
    bool m_busy = false;
    // The last write could take no lock on the settings folder.
    bool m_unlocked = false;
};
