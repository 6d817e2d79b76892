#include "services/ocSettingsStore.h"

#include "services/Cor_Format.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>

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
    Store();
}

bool ocSettingsStore::Flush(bool)
{
    if (Store())
    {
        m_told = false;
        return true;
    }
    if (!m_told && app)
    {
        m_told = true;
        app->MessageBox(Cor_Message(_("Could not write %1. Is the disk full or write protected?"), m_path),
                        wxOK | wxICON_ERROR, 0);
    }
    return false;
}

bool ocSettingsStore::Store()
{
    if (!m_changed)
        return true;
    ocSafeFile file(m_path);
    ocSafeFileOutputStream out(file);
    {
        // A failed write is told once, by Flush; the toolkit's own log of it would be a second box.
        wxLogNull quiet;
        if (!out.IsOk() || !Save(out) || !out.IsOk() || !file.Commit())
            return false;
    }
    m_changed = false;
    return true;
}

bool ocSettingsStore::Changed(bool done)
{
    m_changed = m_changed || done;
    return done;
}

bool ocSettingsStore::RenameEntry(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameEntry(oldName, newName));
}

bool ocSettingsStore::RenameGroup(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameGroup(oldName, newName));
}

bool ocSettingsStore::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    return Changed(wxFileConfig::DeleteEntry(key, groupIfEmptyAlso));
}

bool ocSettingsStore::DeleteGroup(const wxString& key)
{
    return Changed(wxFileConfig::DeleteGroup(key));
}

bool ocSettingsStore::DeleteAll()
{
    return Changed(wxFileConfig::DeleteAll());
}

bool ocSettingsStore::DoWriteString(const wxString& key, const wxString& value)
{
    return Changed(wxFileConfig::DoWriteString(key, value));
}

bool ocSettingsStore::DoWriteLong(const wxString& key, long value)
{
    return Changed(wxFileConfig::DoWriteLong(key, value));
}

bool ocSettingsStore::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer)
{
    return Changed(wxFileConfig::DoWriteBinary(key, buffer));
}
