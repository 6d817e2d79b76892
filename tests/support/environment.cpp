#include "support/environment.h"

#include "services/ocApp.h"

#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace octest
{
std::string MakePrivateFolders(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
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
    app->SetInteractive(false);
    wxSetAssertHandler(onAssert);
    return true;
}
}  // namespace octest
