// Extension loading: libraries in the program's own library folder that describe their commands
// through GetExtensionInfo, and other libraries that only name their build for the about box.
#include "services/ocApp.h"

#include "services/CoreGlobals.h"
#include "services/Cor_Format.h"
#include "services/ocExtensionInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImport.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Code may come only from files and folders that no other user can change: owned by this user
// (or by the system, for an installed program) and writable by nobody else.
bool IsTrusted(const std::string& path, mode_t type)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type &&
           (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string RealPath(const wxString& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.fn_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The file to open for `path`, with links resolved, when it and its folder are trusted.
std::string TrustedLibrary(const wxString& path)
{
    const std::string real = RealPath(path);
    if (real.empty() || !IsTrusted(real, S_IFREG))
        return std::string();
    const std::string folder = std::filesystem::path(real).parent_path().string();
    return IsTrusted(folder, S_IFDIR) ? real : std::string();
}

// A symbol the library defines itself; dlsym would also find one in the libraries it links
// (an extension linked with the core would seem to export the core's build string).
void* OwnSymbol(void* handle, const char* name)
{
    void* symbol = dlsym(handle, name);
    struct link_map* own = nullptr;
    struct link_map* definer = nullptr;
    Dl_info info;
    if (!symbol || dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(symbol, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP))
        return nullptr;
    return definer == own ? symbol : nullptr;
}

wxString Text(const wchar_t* text)
{
    return text ? wxString(text) : wxString();
}

class ExtensionLoader
{
public:
    explicit ExtensionLoader(ocApp& app)
        : m_app(app),
          m_nextId(ocExtensionFirstCommandId + static_cast<int32_t>(app.m_extensions.size()))
    {
    }

    void Load(const wxString& path)
    {
        const std::string file = TrustedLibrary(path);
        void* handle = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_LAZY);
        if (!handle)
            return;
        if (auto getInfo = reinterpret_cast<ocGetExtensionInfoFunction>(
                OwnSymbol(handle, "GetExtensionInfo")))
        {
            // Its records point into it for the rest of the run: it stays loaded.
            AskForRecords(getInfo, path);
            return;
        }
        AddComponent(handle, path);
        dlclose(handle);
    }

private:
    void AddComponent(void* handle, const wxString& path)
    {
        auto buildString = static_cast<const char* const*>(OwnSymbol(handle, "BuildString"));
        if (!buildString || !*buildString || OwnSymbol(handle, "OCCore_BuildString"))
            return;
        const wxString entry = wxString(*buildString, wxConvISO8859_1) + path;
        if (m_app.m_components.Index(entry, false) == wxNOT_FOUND)
            m_app.m_components.Add(entry);
    }

    void AskForRecords(ocGetExtensionInfoFunction getInfo, const wxString& path)
    {
        auto record = std::make_unique<ocExtensionInfo>();
        for (int32_t index = 0;; ++index)
        {
            *record = ocExtensionInfo{};
            record->m_size = sizeof(ocExtensionInfo);
            if (!getInfo(index, record.get()))
                break;
            if (!IsForThisCore(*record))
            {
                ReportRefused(*record, path);
                continue;
            }
            Accept(*record);
            m_app.m_extensions.push_back(record.release());
            record = std::make_unique<ocExtensionInfo>();
        }
    }

    static bool IsForThisCore(const ocExtensionInfo& record)
    {
        return record.m_size == sizeof(ocExtensionInfo) &&
               Text(record.m_interfaceVersion) == strCoreVersion;
    }

    void Accept(ocExtensionInfo& record)
    {
        record.m_commandId = m_nextId++;
        if (record.m_kind != ocExtensionKindFileType)
            return;
        m_app.m_exportList.AddFilter(Text(record.m_exportDescription),
                                     Text(record.m_exportWildcard), true, record.m_exporter);
        m_app.m_importList.AddFilter(Text(record.m_importDescription),
                                     Text(record.m_importWildcard), true, record.m_importer);
    }

    void ReportRefused(const ocExtensionInfo& record, const wxString& path)
    {
        const wxString file = wxFileName(path).GetFullName();
        // Beyond the version, a record of another layout holds nothing this core can read.
        const wxString tool = record.m_size == sizeof(ocExtensionInfo)
                                  ? wxGetTranslation(Text(record.m_toolName))
                                  : file;
        const wxString templ =
            _("Can't load the %1 extension because %2 was built for version %3 but the "
              "application is version %4.") +
            "\n\n" + _("Please look for a current version of this extension on its maker's web site.");
        m_app.MessageBox(
            Cor_Message(templ, tool, file, Text(record.m_interfaceVersion), strCoreVersion),
            wxOK | wxICON_HAND, 0);
    }

    ocApp& m_app;
    int32_t m_nextId;
};
}  // namespace

void ocApp::LoadExtensions(const wxString& folder)
{
    const std::string real = RealPath(folder);
    if (real.empty() || !IsTrusted(real, S_IFDIR))
        return;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.so", wxDIR_FILES);
    // Sorted, so that command ids do not depend on the order of entries in the folder.
    files.Sort();
    ExtensionLoader loader(*this);
    for (const wxString& path : files)
        loader.Load(path);
}

wxString ocApp::ExtensionFolder()
{
    const wxString exe = ExecutablePath();
    if (exe.empty())
        return wxString();
    return wxFileName(exe).GetPath(wxPATH_GET_SEPARATOR) + "../lib/oculith/";
}
