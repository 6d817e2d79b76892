// A routine run under the system-call tracer: each call that would change something below a
// folder is counted as it enters the kernel, and the run can be killed right there, before the
// change is made.
#include "support/octest.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace octest
{
namespace
{
typedef __ptrace_syscall_info SyscallInfo;

// The calls that change a file through a descriptor: argument 0.
bool ChangesThroughDescriptor(long nr)
{
    for (long n : {SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2, SYS_ftruncate, SYS_fallocate})
        if (nr == n)
            return true;
    return false;
}

// A text in the traced process's memory.
std::string PeekText(pid_t pid, unsigned long long address)
{
    std::array<char, PATH_MAX> buffer{};
    iovec local{buffer.data(), buffer.size() - 1};
    iovec remote{reinterpret_cast<void*>(address), buffer.size() - 1};
    // A read that crosses into an unmapped page stops short; the text is in what was read.
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) < 0)
    {
        remote.iov_len = 256;
        local.iov_len = 256;
        process_vm_readv(pid, &local, 1, &remote, 1, 0);
    }
    return std::string(buffer.data());
}

std::string LinkOf(pid_t pid, const std::string& entry)
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/" + entry, error).string();
}

// A path argument of the traced call, made absolute against its folder descriptor.
std::string PathArgument(pid_t pid, long long folder, unsigned long long address)
{
    const std::string path = PeekText(pid, address);
    if (path.empty() || path[0] == '/')
        return path;
    const std::string base = folder == AT_FDCWD ? LinkOf(pid, "cwd") : LinkOf(pid, "fd/" + std::to_string(folder));
    return base + "/" + path;
}

bool Below(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

bool Writes(unsigned long long flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// The paths the call would change; empty for calls that change nothing.
std::vector<std::string> ChangedPaths(pid_t pid, const SyscallInfo& call)
{
    const long nr = static_cast<long>(call.entry.nr);
    const auto* a = call.entry.args;
    const auto at = [&](int folder, int path) { return PathArgument(pid, static_cast<int>(a[folder]), a[path]); };
    const auto here = [&](int path) { return PathArgument(pid, AT_FDCWD, a[path]); };
    if (ChangesThroughDescriptor(nr))
        return {LinkOf(pid, "fd/" + std::to_string(static_cast<int>(a[0])))};
    switch (nr)
    {
    case SYS_openat:
        return Writes(a[2]) ? std::vector<std::string>{at(0, 1)} : std::vector<std::string>{};
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
        return {at(0, 1), at(2, 3)};
    case SYS_unlinkat:
    case SYS_mkdirat:
        return {at(0, 1)};
    case SYS_symlinkat:
        return {at(1, 2)};
    case SYS_truncate:
        return {here(0)};
#ifdef SYS_open
    case SYS_open:
        return Writes(a[1]) ? std::vector<std::string>{here(0)} : std::vector<std::string>{};
    case SYS_creat:
    case SYS_unlink:
    case SYS_rmdir:
    case SYS_mkdir:
        return {here(0)};
    case SYS_rename:
    case SYS_link:
        return {here(0), here(1)};
    case SYS_symlink:
        return {here(1)};
#endif
    default:
        return {};
    }
}

bool ChangesBelow(pid_t pid, const std::string& folder)
{
    SyscallInfo call{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0 || call.op != PTRACE_SYSCALL_INFO_ENTRY)
        return false;
    for (const std::string& path : ChangedPaths(pid, call))
        if (Below(path, folder))
            return true;
    return false;
}
}  // namespace

ChangeRun RunKilledAtChange(const std::string& name, const std::map<std::string, std::string>& env,
                            const std::string& folder, int killAt)
{
    ChangeRun run;
    const std::string below = fs::canonical(folder).string();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // A sanitized run's leak check stops the run's threads with a tracer of its own, which
        // this tracer shuts out: it would report false leaks.
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ExecRoutine(name, env);
    }
    int status = 0;
    // The first stop comes with the new program, before it runs.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
    {
        if (pid > 0)
            kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        return run;
    }
    int signal = 0;
    while (ptrace(PTRACE_SYSCALL, pid, nullptr, signal) == 0 && waitpid(pid, &status, 0) == pid && WIFSTOPPED(status))
    {
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
        {
            // A signal for the run itself goes on to it.
            signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        if (ChangesBelow(pid, below) && ++run.changes == killAt)
        {
            kill(pid, SIGKILL);
            run.killed = true;
            --run.changes;
            break;
        }
    }
    if (run.killed)
        waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
}  // namespace octest
