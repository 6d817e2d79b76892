// The settings file: the toolkit's text store, whose changes are written beside the file and
// renamed over it in one step, so that a full disk or a killed program leaves the previous
// settings as they were.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/fileconf.h>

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
    bool Changed(bool done);

    wxString m_path;
    bool m_changed = false;
    bool m_told = false;
};
