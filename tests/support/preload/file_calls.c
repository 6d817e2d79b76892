/* Stands between a test run and a few file calls of the C library, loaded with LD_PRELOAD. It does
 * nothing unless its variables are set:
 *   OCTEST_NO_HARD_LINKS  link() and linkat() fail with EPERM, as on FAT and exFAT file systems;
 *   OCTEST_NO_LOCKS       flock() and fcntl()'s record locks (asked or set) fail with ENOLCK, as on
 *                         a network file system without its lock service;
 *   OCTEST_FILE_CALLS     names a file to which every fsync() and fdatasync() ("sync" and the
 *                         descriptor's path) and every rename ("rename", from and to) is appended as
 *                         a line, in the order the calls succeeded;
 *   OCTEST_FAULTS         while set, the calls below are counted: writes to regular files (write()
 *                         and fwrite(), standard streams aside), renames, and flushes to the disk;
 *   OCTEST_FAIL_WRITE     k: the k-th write counted fails with ENOSPC, as on a full disk;
 *   OCTEST_FAIL_RENAME    k: the k-th rename counted fails with EIO;
 *   OCTEST_FAIL_SYNC      k: the k-th flush to the disk counted fails with EIO;
 *   OCTEST_CALL_COUNTS    names a file that gets the counts ("writes renames syncs") when the
 *                         process ends;
 *   OCTEST_NO_EXCHANGE    renameat2() asked to swap two names fails with EINVAL, as on file systems
 *                         that cannot;
 *   OCTEST_EDIT_BEFORE_RENAME  names a file that another program changes just before the first
 *                         rename of any kind that goes to its name: the bytes of the file
 *                         OCTEST_EDIT_WITH are written over it, in place, or with OCTEST_EDIT_BY_RENAME
 *                         set, put in its place by a rename, as editors save. */
#define _GNU_SOURCE
/* The build's large-file switch would give fcntl() the name of fcntl64(), which is defined here
 * beside it (on 64-bit systems both take 64-bit offsets). */
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static void* Next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

enum Kind
{
    Writes,
    Renames,
    Syncs,
    Kinds
};

static const char* const kFailVariables[Kinds] = {"OCTEST_FAIL_WRITE", "OCTEST_FAIL_RENAME", "OCTEST_FAIL_SYNC"};
static const int kFailErrors[Kinds] = {ENOSPC, EIO, EIO};
static long counts[Kinds];

/* Counts a call of `kind`; true (errno set) when it is the one to fail. */
static int Fails(enum Kind kind)
{
    if (!getenv("OCTEST_FAULTS"))
        return 0;
    const long n = ++counts[kind];
    const char* k = getenv(kFailVariables[kind]);
    if (!k || atol(k) != n)
        return 0;
    errno = kFailErrors[kind];
    return 1;
}

static int CountedWrite(int fd)
{
    struct stat about;
    return fd > STDERR_FILENO && fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && Fails(Writes);
}

__attribute__((destructor)) static void WriteCounts(void)
{
    const char* path = getenv("OCTEST_CALL_COUNTS");
    if (!path)
        return;
    FILE* out = fopen(path, "w");
    if (!out)
        return;
    fprintf(out, "%ld %ld %ld\n", counts[Writes], counts[Renames], counts[Syncs]);
    fclose(out);
}

static ssize_t RealWrite(int fd, const void* data, size_t bytes)
{
    ssize_t (*real)(int, const void*, size_t) = (ssize_t (*)(int, const void*, size_t))Next("write");
    return real(fd, data, bytes);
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
    if (RealWrite(fd, line, (size_t)length) < 0)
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

/* The edit OCTEST_EDIT_BEFORE_RENAME asks for, once, when `to` (relative to `toFolder`) names its file. */
static void EditBeforeRename(int toFolder, const char* to)
{
    static int done;
    const char* target = getenv("OCTEST_EDIT_BEFORE_RENAME");
    const char* with = getenv("OCTEST_EDIT_WITH");
    char path[PATH_MAX];
    if (done || !target || !with)
        return;
    Absolute(toFolder, to, path);
    if (strcmp(path, target) != 0)
        return;
    done = 1;
    const int saved = errno;
    char bytes[65536];
    const int in = open(with, O_RDONLY | O_CLOEXEC);
    const ssize_t length = in < 0 ? -1 : read(in, bytes, sizeof bytes);
    if (in >= 0)
        close(in);
    char fresh[PATH_MAX + 8];
    snprintf(fresh, sizeof fresh, "%s.edit~", target);
    const int byRename = getenv("OCTEST_EDIT_BY_RENAME") != NULL;
    const int out = open(byRename ? fresh : target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0 && length >= 0)
        RealWrite(out, bytes, (size_t)length);
    if (out >= 0)
        close(out);
    if (byRename)
    {
        int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("rename");
        real(fresh, target);
    }
    errno = saved;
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

static int NoLocks(void)
{
    if (!getenv("OCTEST_NO_LOCKS"))
        return 0;
    errno = ENOLCK;
    return 1;
}

int flock(int fd, int operation)
{
    if (NoLocks())
        return -1;
    int (*real)(int, int) = (int (*)(int, int))Next("flock");
    return real(fd, operation);
}

static int IsLockCommand(int command)
{
    return command == F_GETLK || command == F_SETLK || command == F_SETLKW || command == F_OFD_GETLK ||
           command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

/* The third argument is passed on as the word it came in, whatever its type. fcntl64() is the same
 * call under the name the build's large-file switch gives it. */
int fcntl(int fd, int command, ...)
{
    va_list rest;
    va_start(rest, command);
    void* argument = va_arg(rest, void*);
    va_end(rest);
    if (IsLockCommand(command) && NoLocks())
        return -1;
    int (*real)(int, int, ...) = (int (*)(int, int, ...))Next("fcntl");
    return real(fd, command, argument);
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

ssize_t write(int fd, const void* data, size_t bytes)
{
    if (CountedWrite(fd))
        return -1;
    return RealWrite(fd, data, bytes);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    if (size > 0 && count > 0 && CountedWrite(fileno(stream)))
        return 0;
    size_t (*real)(const void*, size_t, size_t, FILE*) = (size_t (*)(const void*, size_t, size_t, FILE*))Next("fwrite");
    return real(data, size, count, stream);
}

int fsync(int fd)
{
    if (Fails(Syncs))
        return -1;
    int (*real)(int) = (int (*)(int))Next("fsync");
    const int result = real(fd);
    if (result == 0)
        NoteSync(fd);
    return result;
}

int fdatasync(int fd)
{
    if (Fails(Syncs))
        return -1;
    int (*real)(int) = (int (*)(int))Next("fdatasync");
    const int result = real(fd);
    if (result == 0)
        NoteSync(fd);
    return result;
}

int rename(const char* from, const char* to)
{
    EditBeforeRename(AT_FDCWD, to);
    if (Fails(Renames))
        return -1;
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("rename");
    const int result = real(from, to);
    if (result == 0)
        NoteRename(AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    EditBeforeRename(toFolder, to);
    if (Fails(Renames))
        return -1;
    int (*real)(int, const char*, int, const char*) = (int (*)(int, const char*, int, const char*))Next("renameat");
    const int result = real(fromFolder, from, toFolder, to);
    if (result == 0)
        NoteRename(fromFolder, from, toFolder, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if ((flags & RENAME_EXCHANGE) && getenv("OCTEST_NO_EXCHANGE"))
    {
        errno = EINVAL;
        return -1;
    }
    EditBeforeRename(toFolder, to);
    if (Fails(Renames))
        return -1;
    int (*real)(int, const char*, int, const char*, unsigned) =
        (int (*)(int, const char*, int, const char*, unsigned))Next("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        NoteRename(fromFolder, from, toFolder, to);
    return result;
}
