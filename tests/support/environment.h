// The surroundings every program of the test tree runs in, shared by the test programs and the
// fuzz targets: private folders in place of the user's own, and the toolkit and the core started
// with message boxes unattended.
#pragma once

#include <wx/debug.h>

#include <string>

class wxApp;

namespace octest
{
// Creates a private folder "/tmp/<prefix>-XXXXXX" and points HOME, the XDG folders and TMPDIR
// into it; returns the folder (without a trailing separator).
std::string MakePrivateFolders(const std::string& prefix);

// Starts the toolkit with `application` as the application object, the user's configuration file
// as the settings store, debug notes in the runtime trace and message boxes unattended; toolkit
// assertions go to `onAssert`. False when the toolkit cannot start (no X display).
bool StartCore(int& argc, char** argv, wxApp* application, wxAssertHandler_t onAssert);

// Puts `bytes` in place of the user's settings file and makes it the settings store as the
// start-up does, for as long as it lives; then the file and the store are as they were.
class SettingsFileSwap
{
public:
    explicit SettingsFileSwap(const std::string& bytes);
    ~SettingsFileSwap();
    SettingsFileSwap(const SettingsFileSwap&) = delete;
    SettingsFileSwap& operator=(const SettingsFileSwap&) = delete;

private:
    std::string m_path;
    std::string m_saved;
    bool m_existed;
};
}  // namespace octest
