// The shared support of the test programs: private folders, fixtures' file helpers, a program
// runner, and the body of every test program's main.
#include "support/octest.h"

#include "support/environment.h"

#include "dialogs/ocProgress.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string g_root;

// A test program that runs itself again (for a fresh process) hands its folders on through the
// environment: the child keeps them and leaves their removal to the parent.
bool g_inherited = false;

const char kRoutineVariable[] = "OCTEST_ROUTINE";

std::map<std::string, std::function<int()>>& Routines()
{
    static std::map<std::string, std::function<int()>> routines;
    return routines;
}

void PrepareEnvironment()
{
    if (const char* inherited = getenv("OCTEST_ROOT"))
    {
        g_root = inherited;
        g_inherited = true;
        return;
    }
    g_root = octest::MakePrivateFolders("octest");
    setenv("OCTEST_ROOT", g_root.c_str(), 1);
}
}  // namespace

namespace octest
{
const std::string& Root()
{
    return g_root;
}

std::string MakeTempDir(const std::string& hint)
{
    static int counter = 0;
    const std::string path = g_root + "/t" + std::to_string(++counter) + "-" + hint;
    fs::create_directories(path);
    return path;
}

namespace
{
// The user a child of a test run as root goes on as ("nobody" on most systems).
const uid_t kOtherUser = 65534;
}  // namespace

bool BecomeOtherUser()
{
    if (geteuid() != 0)
        return true;
    return chmod(g_root.c_str(), 0711) == 0 && setgroups(0, nullptr) == 0 &&
           setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 && setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

std::string OthersFolder(const std::string& hint)
{
    // Without root no folder can be given away: the system's own folders belong to root.
    if (geteuid() != 0)
        return "/usr";
    const std::string folder = MakeTempDir(hint);
    chmod(folder.c_str(), 0755);
    return folder;
}

std::string OwnFolder(const std::string& hint)
{
    const std::string folder = MakeTempDir(hint);
    if (geteuid() == 0 && chown(folder.c_str(), kOtherUser, kOtherUser) != 0)
        throw std::runtime_error("cannot give " + folder + " away");
    return folder;
}

std::string DataPath(const std::string& relative)
{
    return std::string(OC_TEST_DATA_DIR) + "/" + relative;
}

std::string BuildDir()
{
    return OC_BINARY_DIR;
}

std::string InstalledResources()
{
    return BuildDir() + "/bin/" + OC_SHARE_SUBDIR;
}

void DiscardFrameEvents()
{
    for (int type = ocEVT_OC_NULL_EVENT; type <= ocEVT_OC_MAX_EVENT; ++type)
        app->RemoveEventsPostedToFrame(type);
}

void DiscardProgressDialog()
{
    if (app->m_progress)
    {
        app->m_progress->Destroy();
        app->m_progress = nullptr;
    }
}

double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int Run(const std::vector<std::string>& argv, std::string* output, std::string* errors, const std::string& input)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    // Standard error goes to a file, so a chatty child cannot block on a second pipe.
    FILE* errorFile = errors ? tmpfile() : nullptr;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        // A test program that runs itself again for one of its tests runs that test, whichever
        // part of the tests this run of it holds.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        dup2(pipefd[1], 1);
        if (errorFile)
            dup2(fileno(errorFile), 2);
        if (!input.empty())
        {
            const int fd = open(input.c_str(), O_RDONLY);
            if (fd >= 0)
                dup2(fd, 0);
        }
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0)
        if (output)
            output->append(buffer, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    const bool exited = waitpid(pid, &status, 0) >= 0 && WIFEXITED(status);
    if (errorFile)
    {
        rewind(errorFile);
        while ((n = static_cast<ssize_t>(fread(buffer, 1, sizeof buffer, errorFile))) > 0)
            errors->append(buffer, static_cast<size_t>(n));
        fclose(errorFile);
    }
    return exited ? WEXITSTATUS(status) : -1;
}

Routine::Routine(const std::string& name, std::function<int()> body)
{
    Routines()[name] = std::move(body);
}

void ExecRoutine(const std::string& name, const std::map<std::string, std::string>& env)
{
    for (const auto& e : env)
        setenv(e.first.c_str(), e.second.c_str(), 1);
    setenv(kRoutineVariable, name.c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

int RunRoutine(const std::string& name, const std::map<std::string, std::string>& env)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        ExecRoutine(name, env);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

BackgroundRoutine::BackgroundRoutine(const std::string& name, const std::map<std::string, std::string>& env)
{
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0)
        ExecRoutine(name, env);
}

BackgroundRoutine::~BackgroundRoutine()
{
    Kill();
}

bool BackgroundRoutine::WaitForFile(const std::string& path, int seconds)
{
    for (int tenths = 0; m_pid > 0 && tenths < seconds * 10; ++tenths)
    {
        if (fs::exists(path))
            return true;
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            break;
        }
        usleep(100000);
    }
    return false;
}

void BackgroundRoutine::Kill()
{
    if (m_pid > 0)
        kill(m_pid, SIGKILL), waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::map<std::string, std::string> WithFileCalls(std::map<std::string, std::string> env)
{
    env["LD_PRELOAD"] = OC_TEST_FILE_CALLS;
    // A sanitized program wants its runtime loaded first; the library takes nothing it replaces.
    const char* asan = getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    return env;
}

std::map<std::string, std::string> MeasuringMemory(std::map<std::string, std::string> env)
{
    const char* asan = getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    return env;
}

bool MemoryLimitWorks()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

size_t ResidentBound(size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    return bytes + bytes / 8 + (size_t(256) << 20);
#else
    return bytes;
#endif
}

int RunWithMemoryLimit(size_t bytes, const std::function<bool()>& step)
{
    // Codes a step's own answer cannot be confused with the core's exit status 1.
    const int kTrue = 70, kFalse = 71;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        size_t pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%zu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + bytes;
        const struct rlimit space = {limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0)
            _exit(2);
        const bool result = step();
        std::fflush(nullptr);
        _exit(result ? kTrue : kFalse);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == kTrue ? 1 : WEXITSTATUS(status) == kFalse ? 0 : -1;
}

namespace
{
// Messages logged for the user go to the error output: a message box that nobody answers would
// hang the program, at the latest when it flushes the log on its way out. Debug notes stay out
// of it, as the toolkit's own target keeps them.
class UserMessagesToErrors : public wxLogStderr
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Message)
            wxLogStderr::DoLogRecord(level, message, info);
    }
};
}  // namespace

int RunAllTests(int argc, char** argv, wxApp* application, const std::function<void()>& started)
{
    PrepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";

    // A toolkit assertion would otherwise open a modal dialog that nobody answers: the test then
    // hangs instead of failing where the code misused the toolkit.
    const auto onAssert = [](const wxString& file, int line, const wxString& func, const wxString& cond,
                             const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str().data(), line)
            << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
            << msg.utf8_str().data();
    };
    if (!StartCore(argc, argv, application, onAssert))
    {
        fprintf(stderr, "cannot initialise wxWidgets (is there an X display?)\n");
        return 2;
    }
    if (started)
        started();
    // In place of the log chain the start-up made, which ends here as the program's ends on its way out.
    delete wxLog::SetActiveTarget(nullptr);
    wxLog::SetActiveTarget(new UserMessagesToErrors);

    const char* routine = getenv(kRoutineVariable);
    const int result = routine ? Routines().at(routine)() : RUN_ALL_TESTS();

    wxEntryCleanup();
    if (!g_inherited && !getenv("OC_KEEP_TEST_DIRS"))
        fs::remove_all(g_root);
    return result;
}
}  // namespace octest
