// Shared support for the test programs: each runs with one application object, message boxes
// going to stderr, and HOME, the XDG folders and TMPDIR pointing into a private folder that is
// removed when the program ends.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ocApp;
class wxApp;
class wxString;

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
// The resource folder as the installed program finds it from its own folder: "<build>/bin/",
// then the way up to "share/oculith/".
std::string InstalledResources();

// Empties the application's frame event queue: what a test posted for a frame that never took
// it is no business of the next test.
void DiscardFrameEvents();

// Closes a progress dialog an earlier test left open: the next progress display would take it up
// again, as it was, instead of making one of its own. The idle time that closes it in the program
// needs a main frame, which most tests lack.
void DiscardProgressDialog();

// For a death-test child: when the tests run as root, the process goes on as an unprivileged user
// who owns nothing of the test's, with the test's root folder opened for search so that its
// folders stay reachable; as any other user nothing changes. False when that failed.
bool BecomeOtherUser();
// A folder of mode 0755 that belongs to another user than the one BecomeOtherUser leaves.
std::string OthersFolder(const std::string& hint);
// A fresh folder that belongs to the user BecomeOtherUser leaves.
std::string OwnFolder(const std::string& hint);

// The processor time the calling thread has used, in seconds: unlike the clock, it does not grow
// while other programs keep the processor, so a bound on it holds on a loaded machine.
double ProcessorSeconds();

// How often `piece` occurs in `text`, overlapping occurrences included.
size_t Count(const std::string& text, const std::string& piece);
// A toolkit string as UTF-8.
std::string Str(const wxString& text);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Runs a program with an argument vector (no shell); returns its exit status, -1 when it cannot
// start. Standard output is appended to `output` and standard error to `errors` when given;
// standard input comes from the file `input` when it is not empty.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr,
        const std::string& input = {});

// A routine that a new run of this test program runs in place of its tests: registered under a
// name at start-up (a static object). Its result is the run's exit status. The run shares this
// program's private folders and has a display connection of its own.
class Routine
{
public:
    Routine(const std::string& name, std::function<int()> body);
};

// In a new child process: becomes the run of routine `name`, with `env` added to its environment.
[[noreturn]] void ExecRoutine(const std::string& name, const std::map<std::string, std::string>& env);

// Runs routine `name` in a new child process with `env` added to its environment and waits for
// it: its exit status, -1 when it did not exit by itself.
int RunRoutine(const std::string& name, const std::map<std::string, std::string>& env);

// Routine `name` running beside the test in a new child process, with `env` added to its
// environment, until it is killed as a crash would end it (at the latest when this goes).
class BackgroundRoutine
{
public:
    BackgroundRoutine(const std::string& name, const std::map<std::string, std::string>& env);
    ~BackgroundRoutine();
    BackgroundRoutine(const BackgroundRoutine&) = delete;
    BackgroundRoutine& operator=(const BackgroundRoutine&) = delete;

    bool Started() const { return m_pid > 0; }
    // Waits up to `seconds` for the file `path` the routine makes when it got so far; false when
    // it ended or the time ran out first.
    bool WaitForFile(const std::string& path, int seconds = 60);
    void Kill();

private:
    pid_t m_pid = -1;
};
// `env` with the file-call library of support/preload/file_calls.c loaded into the run.
std::map<std::string, std::string> WithFileCalls(std::map<std::string, std::string> env);
// `env` for a run whose memory is measured: a sanitized run hands a freed block back for reuse at
// once instead of holding it in quarantine, so that what the run holds is what the program holds.
std::map<std::string, std::string> MeasuringMemory(std::map<std::string, std::string> env);

// Routine `name` run in a new child process, with every system call that changes something below
// `folder` counted (writing, creating or truncating a file, renaming, linking, removing, making a
// folder). With `killAt` above 0 the run is killed (SIGKILL) just before change number `killAt`.
struct ChangeRun
{
    int changes = 0;
    bool killed = false;
    // The exit status when the run ended by itself; -1 otherwise.
    int status = -1;
};
ChangeRun RunKilledAtChange(const std::string& name, const std::map<std::string, std::string>& env,
                            const std::string& folder, int killAt);

// Runs `step` in a copy of this process whose address space may grow by at most `bytes`: a size
// read from a file that sizes an allocation before it is checked then fails to allocate. Returns
// 1 when `step` returned true, 0 when it returned false, -1 when the copy ended otherwise (the
// core's out-of-memory stop, a crash).
int RunWithMemoryLimit(size_t bytes, const std::function<bool()>& step);
// Whether such a limit can be set here: the sanitizers reserve more address space than any limit.
bool MemoryLimitWorks();
// A bound on the resident memory of a process of this build that needs `bytes`: AddressSanitizer
// holds freed blocks back from reuse (256 MB unless told otherwise) and shadows what it hands out.
size_t ResidentBound(size_t bytes);

// The body of a test program's main: private folders, the toolkit started with `application` as
// the application object (message boxes not interactive), `started` run once, then every test.
int RunAllTests(int argc, char** argv, wxApp* application, const std::function<void()>& started = {});

// Limits the size of any file this process writes, so that writes fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit tight = m_saved;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved;
};
}
