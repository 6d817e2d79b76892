/* Stands between a test run and a few file calls of the C library, loaded with LD_PRELOAD. It does
 * nothing unless its variables are set:
 *   OCTEST_NO_HARD_LINKS  link() and linkat() fail with EPERM, as on FAT and exFAT file systems;
 *   OCTEST_FILE_CALLS     names a file to which every fsync() and fdatasync() ("sync" and the
 *                         descriptor's path) and every rename ("rename", from and to) is appended as
 *                         a line, in the order the calls succeeded. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void* Next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

static void Note(const char* what, const char* first, const char* second)
{
    const char* log = getenv("OCTEST_FILE_CALLS");
    if (!log)
        return;
    char line[3 * PATH_MAX + 16];
    const int length = snprintf(line, sizeof line, "%s %s%s%s\n", what, first, second ? " " : "", second ? second : "");
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int saved = errno;
    if (write(fd, line, (size_t)length) < 0)
        errno = saved;
    close(fd);
    errno = saved;
}

/* A path made absolute against the folder descriptor it is relative to. */
static void Absolute(int folder, const char* path, char* out)
{
    char base[PATH_MAX] = "";
    if (path[0] != '/')
    {
        char entry[64];
        if (folder == AT_FDCWD)
            snprintf(entry, sizeof entry, "/proc/self/cwd");
        else
            snprintf(entry, sizeof entry, "/proc/self/fd/%d", folder);
        const ssize_t n = readlink(entry, base, sizeof base - 1);
        base[n > 0 ? n : 0] = 0;
    }
    snprintf(out, PATH_MAX, "%s%s%s", base, base[0] ? "/" : "", path);
}

static void NoteSync(int fd)
{
    char entry[64], path[PATH_MAX];
    snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(entry, path, sizeof path - 1);
    path[n > 0 ? n : 0] = 0;
    Note("sync", path, NULL);
}

static void NoteRename(int fromFolder, const char* from, int toFolder, const char* to)
{
    char a[PATH_MAX], b[PATH_MAX];
    Absolute(fromFolder, from, a);
    Absolute(toFolder, to, b);
    Note("rename", a, b);
}

static int NoHardLinks(void)
{
    if (!getenv("OCTEST_NO_HARD_LINKS"))
        return 0;
    errno = EPERM;
    return 1;
}

int link(const char* from, const char* to)
{
    if (NoHardLinks())
        return -1;
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("link");
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (NoHardLinks())
        return -1;
    int (*real)(int, const char*, int, const char*, int) =
        (int (*)(int, const char*, int, const char*, int))Next("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

int fsync(int fd)
{
    int (*real)(int) = (int (*)(int))Next("fsync");
    const int result = real(fd);
    if (result == 0)
        NoteSync(fd);
    return result;
}

int fdatasync(int fd)
{
    int (*real)(int) = (int (*)(int))Next("fdatasync");
    const int result = real(fd);
    if (result == 0)
        NoteSync(fd);
    return result;
}

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("rename");
    const int result = real(from, to);
    if (result == 0)
        NoteRename(AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    int (*real)(int, const char*, int, const char*) = (int (*)(int, const char*, int, const char*))Next("renameat");
    const int result = real(fromFolder, from, toFolder, to);
    if (result == 0)
        NoteRename(fromFolder, from, toFolder, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    int (*real)(int, const char*, int, const char*, unsigned) =
        (int (*)(int, const char*, int, const char*, unsigned))Next("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        NoteRename(fromFolder, from, toFolder, to);
    return result;
}
