// Shared support for the test programs: each runs with one application object, message boxes
// going to stderr, and HOME, the XDG folders and TMPDIR pointing into a private folder that is
// removed when the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ocApp;
class wxApp;

namespace octest
{
// The private root folder of this test program (ends without a separator).
const std::string& Root();

// A fresh empty folder under the root, named after `hint`.
std::string MakeTempDir(const std::string& hint);

// Path of a file in the shared test data folder (real photographs).
std::string DataPath(const std::string& relative);

// The folders of the build tree that mirror the installed layout.
std::string BuildDir();

// For a death-test child: when the tests run as root, the process goes on as an unprivileged user
// who owns nothing of the test's, with the test's root folder opened for search so that its
// folders stay reachable; as any other user nothing changes. False when that failed.
bool BecomeOtherUser();
// A folder of mode 0755 that belongs to another user than the one BecomeOtherUser leaves.
std::string OthersFolder(const std::string& hint);
// A fresh folder that belongs to the user BecomeOtherUser leaves.
std::string OwnFolder(const std::string& hint);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Runs a program with an argument vector (no shell); returns its exit status, -1 when it cannot
// start. Standard output is appended to `output` and standard error to `errors` when given;
// standard input comes from the file `input` when it is not empty.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr,
        const std::string& input = {});

// The body of a test program's main: private folders, the toolkit started with `application` as
// the application object (message boxes not interactive), `started` run once, then every test.
int RunAllTests(int argc, char** argv, wxApp* application, const std::function<void()>& started = {});
}
