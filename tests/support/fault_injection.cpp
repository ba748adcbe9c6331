// Loaded with LD_PRELOAD into a program under test: makes the k-th call of
// one kind of changing system call, or of reads at an offset, fail, counts
// the calls of a clean run, or kills the program at a step of a kit
// operation. Set by environment:
//   VORLANE_FAULT_KIND   open | write | sync | rename | link | unlink | mkdir | copy | truncate | read
//   VORLANE_FAULT_AT     k, from 1: the k-th call of that kind fails
//   VORLANE_FAULT_ERRNO  the error number it fails with (EIO when unset)
//   VORLANE_FAULT_COUNTS a file that receives "kind count" lines at exit
//   VORLANE_KILL_AT      n, from 1: SIGKILL right after the n-th event: a
//                        name made, renamed or removed (rename, link,
//                        unlink, mkdir) or a step recorded in a journal

// Only the process that loaded it is affected: the programs it starts run
// without it. Writes to standard input, output and error are not counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace {

enum Kind { kOpen, kWrite, kSync, kRename, kLink, kUnlink, kMkdir, kCopy, kTruncate, kRead, kKinds };
const char* const kKindNames[kKinds] = {"open",   "write", "sync", "rename",   "link",
                                        "unlink", "mkdir", "copy", "truncate", "read"};

std::atomic<long> g_counts[kKinds];
std::atomic<long> g_events{0};
int g_faultKind = -1;
long g_faultAt = 0;
int g_faultErrno = EIO;
long g_killAt = 0;
char g_countsFile[4096];
pid_t g_owner = 0;

void WriteCounts()
{
    if (g_countsFile[0] == '\0' || getpid() != g_owner)
        return;
    std::string text;
    for (int kind = 0; kind < kKinds; ++kind)
        text += std::string(kKindNames[kind]) + " " + std::to_string(g_counts[kind].load()) + "\n";
    text += "events " + std::to_string(g_events.load()) + "\n";
    FILE* file = fopen(g_countsFile, "w");
    if (file != nullptr) {
        fputs(text.c_str(), file);
        fclose(file);
    }
}

__attribute__((constructor)) void Setup()
{
    g_owner = getpid();
    if (const char* kind = getenv("VORLANE_FAULT_KIND"))
        for (int i = 0; i < kKinds; ++i)
            if (strcmp(kind, kKindNames[i]) == 0)
                g_faultKind = i;
    if (const char* at = getenv("VORLANE_FAULT_AT"))
        g_faultAt = atol(at);
    if (const char* number = getenv("VORLANE_FAULT_ERRNO"))
        g_faultErrno = atoi(number);
    if (const char* at = getenv("VORLANE_KILL_AT"))
        g_killAt = atol(at);
    if (const char* file = getenv("VORLANE_FAULT_COUNTS"))
        snprintf(g_countsFile, sizeof g_countsFile, "%s", file);
    // The tools the program starts run as they are.
    unsetenv("LD_PRELOAD");
    atexit(WriteCounts);
}

// True when this call is the one to fail.
bool Fails(Kind kind)
{
    if (getpid() != g_owner)
        return false;
    const long number = ++g_counts[kind];
    return kind == g_faultKind && number == g_faultAt;
}

void Event()
{
    if (getpid() == g_owner && ++g_events == g_killAt)
        raise(SIGKILL);
}

int AfterEvent(int result)
{
    if (result == 0)
        Event();
    return result;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool Changing(int flags)
{
    return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC | O_APPEND)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

#define FAIL_IF(kind, failure)                                                                                         \
    if (Fails(kind)) {                                                                                                 \
        errno = g_faultErrno;                                                                                          \
        return failure;                                                                                                \
    }

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (Changing(flags))
        FAIL_IF(kOpen, -1);
    return Next<int (*)(const char*, int, mode_t)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (Changing(flags))
        FAIL_IF(kOpen, -1);
    return Next<int (*)(const char*, int, mode_t)>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (Changing(flags))
        FAIL_IF(kOpen, -1);
    return Next<int (*)(int, const char*, int, mode_t)>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (Changing(flags))
        FAIL_IF(kOpen, -1);
    return Next<int (*)(int, const char*, int, mode_t)>("openat64")(dir, path, flags, mode);
}

int mkstemp(char* pattern)
{
    FAIL_IF(kOpen, -1);
    return Next<int (*)(char*)>("mkstemp")(pattern);
}

int mkostemp(char* pattern, int flags)
{
    FAIL_IF(kOpen, -1);
    return Next<int (*)(char*, int)>("mkostemp")(pattern, flags);
}

char* mkdtemp(char* pattern)
{
    FAIL_IF(kMkdir, nullptr);
    return Next<char* (*)(char*)>("mkdtemp")(pattern);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (fd > 2)
        FAIL_IF(kWrite, -1);
    const ssize_t written = Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
    if (written > 0 && count > 5 && memcmp(buffer, "done\t", 5) == 0)
        Event();
    return written;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    FAIL_IF(kWrite, -1);
    return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    FAIL_IF(kWrite, -1);
    return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, buffer, count, offset);
}

// Reads at an offset: how archives are read.
ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    FAIL_IF(kRead, -1);
    return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    FAIL_IF(kRead, -1);
    return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(fd, buffer, count, offset);
}

int fsync(int fd)
{
    FAIL_IF(kSync, -1);
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    FAIL_IF(kSync, -1);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to)
{
    FAIL_IF(kRename, -1);
    const int result = Next<int (*)(const char*, const char*)>("rename")(from, to);
    if (result == 0)
        Event();
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    FAIL_IF(kRename, -1);
    const int result = Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
    if (result == 0)
        Event();
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    FAIL_IF(kRename, -1);
    const int result =
        Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromDir, from, toDir, to, flags);
    if (result == 0)
        Event();
    return result;
}

int link(const char* from, const char* to)
{
    FAIL_IF(kLink, -1);
    const int result = Next<int (*)(const char*, const char*)>("link")(from, to);
    if (result == 0)
        Event();
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    FAIL_IF(kLink, -1);
    const int result =
        Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir, to, flags);
    if (result == 0)
        Event();
    return result;
}

int unlink(const char* path)
{
    FAIL_IF(kUnlink, -1);
    return AfterEvent(Next<int (*)(const char*)>("unlink")(path));
}

int unlinkat(int dir, const char* path, int flags)
{
    FAIL_IF(kUnlink, -1);
    return AfterEvent(Next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags));
}

int rmdir(const char* path)
{
    FAIL_IF(kUnlink, -1);
    return AfterEvent(Next<int (*)(const char*)>("rmdir")(path));
}

int mkdir(const char* path, mode_t mode)
{
    FAIL_IF(kMkdir, -1);
    return AfterEvent(Next<int (*)(const char*, mode_t)>("mkdir")(path, mode));
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    FAIL_IF(kMkdir, -1);
    return AfterEvent(Next<int (*)(int, const char*, mode_t)>("mkdirat")(dir, path, mode));
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned int flags)
{
    FAIL_IF(kCopy, -1);
    return Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range")(
        in, inOffset, out, outOffset, length, flags);
}

int ftruncate(int fd, off_t length)
{
    FAIL_IF(kTruncate, -1);
    return Next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

} // extern "C"
