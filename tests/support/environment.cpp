/*
 * Sets up what a test process needs before its tests run, and lets a test replace the settings
 * file for a while. The folder variables go into the process's own environment, so children
 * inherit them, while code that read HOME or TMPDIR earlier has seen the user's own.
 * SettingsFileSwap closes the active store before it touches the file and opens a new one
 * afterwards, on the way in and on the way out.
 */
#include "support/environment.h"

#include "services/Cor_Trace.h"
#include "services/ocApp.h"
#include "services/ocSettingsFile.h"

#include <wx/config.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace octest
{
std::string MakePrivateFolders(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern holds the real folder name from here on.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the private folder");
    const char* folders[][2] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"TMPDIR", "tmp"},
    };
    for (auto& f : folders)
    {
        const std::string path = pattern + "/" + f[1];
        std::filesystem::create_directories(path);
        setenv(f[0], path.c_str(), 1);
    }
    return pattern;
}

bool StartCore(int& argc, char** argv, wxApp* application, wxAssertHandler_t onAssert)
{
    wxApp::SetInstance(application);
    if (!wxEntryStart(argc, argv))
        return false;
    ocApp::CreateConfigStore();
    // As in the program: debug notes go to the trace, so that the error stream holds what the
    // tests and the message boxes write.
    Cor_TraceDebugLog();
    app->SetInteractive(false);
    wxSetAssertHandler(onAssert);
    return true;
}
namespace
{
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

SettingsFileSwap::SettingsFileSwap(const std::string& bytes) : m_path(ocSettingsFile().utf8_string())
{
    // The store writes what it holds into the file as it goes.
    delete wxConfigBase::Set(nullptr);
    std::ifstream saved(m_path, std::ios::binary);
    // Tells a missing file from an empty one, as m_saved is empty for both; the destructor then
    // removes the file instead of leaving an empty one.
    m_existed = saved.good();
    std::ostringstream text;
    text << saved.rdbuf();
    m_saved = text.str();
    WriteBytes(m_path, bytes);
    ocApp::CreateConfigStore();
}

SettingsFileSwap::~SettingsFileSwap()
{
    // Closed first, or its parting write would land on the restored file.
    delete wxConfigBase::Set(nullptr);
    if (m_existed)
        WriteBytes(m_path, m_saved);
    else
        std::filesystem::remove(m_path);
    ocApp::CreateConfigStore();
}
}  // namespace octest
