// The settings file: the toolkit's text store, whose changes are written beside the file and
// renamed over it in one step, so that a full disk or a killed program leaves the previous
// settings as they were. Other running copies of the program write the same file: a write takes
// the file as it is now and changes in it only what this copy changed (set or deleted), taking
// turns with them under a lock on the file's folder, which it waits for a moment at the most.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/fileconf.h>

#include <set>

class OCCORE_API ocSettingsStore : public wxFileConfig
{
public:
    explicit ocSettingsStore(const wxString& path);
    // Writes what changed; a failure here is not told, the program is ending.
    ~ocSettingsStore() override;

    // Writes the settings when anything changed since the last write. The first failure after a
    // good write is told to the user; the next flushes try again without a word.
    bool Flush(bool currentOnly = false) override;

    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    bool DeleteAll() override;

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer) override;

private:
    bool Store();
    // Applies what this copy changed to `file`, another store of the same settings.
    void Merge(wxFileConfig& file) const;
    // `key` (relative to the current group) as a path from the root.
    wxString FullPath(const wxString& key) const;
    // Notes the entry `key` as changed; `done` passes through.
    bool Touched(bool done, const wxString& key);
    // Notes the group `key` as gone; `done` passes through.
    bool GroupGone(bool done, const wxString& key);
    // Notes every entry of the group at `path` (from the root), its subgroups' too, as changed.
    void TouchAllIn(const wxString& path);
    bool Changed() const { return m_clearedAll || !m_goneGroups.empty() || !m_touched.empty(); }

    wxString m_path;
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
