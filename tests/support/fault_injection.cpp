// Loaded with LD_PRELOAD into a program under test: makes the k-th call of
// one kind of changing system call, or of reads at an offset, fail, counts
// the calls of a clean run, or kills the program at a step of a kit
// operation. Set by environment:
//   VORLANE_FAULT_KIND   open | write | sync | rename | link | unlink | mkdir | copy | truncate | read,
//                        or, with VORLANE_FAULT_PATH, lock | opendir | readdir | stat
//   VORLANE_FAULT_AT     k, from 1: the k-th call of that kind fails
//   VORLANE_FAULT_STICKY set: every call of that kind from the k-th on fails
//   VORLANE_FAULT_PATH   only calls on this path count (open, lock, opendir,
//                        readdir, stat; trailing separators ignored), opening
//                        it to read included
//   VORLANE_FAULT_ERRNO  the error number it fails with (EIO when unset)
//   VORLANE_FAULT_TRACE  a file that receives a line for every name removed
//                        ("unlink PATH", "rmdir PATH") and every sync
//                        ("sync PATH") of the program, in their order
//   VORLANE_FAULT_COUNTS a file that receives "kind count" lines at exit
//   VORLANE_KILL_AT      n, from 1: SIGKILL right after the n-th event: a
//                        name made, renamed or removed (rename, link,
//                        unlink, mkdir) or a step recorded in a journal

// Only the process that loaded it is affected: the programs it starts run
// without it. Writes to standard input, output and error are not counted.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace {

enum Kind {
    kOpen,
    kWrite,
    kSync,
    kRename,
    kLink,
    kUnlink,
    kMkdir,
    kCopy,
    kTruncate,
    kLock,
    kOpendir,
    kReaddir,
    kStat,
    kRead,
    kKinds
};
const char* const kKindNames[kKinds] = {"open", "write",    "sync", "rename",  "link",    "unlink", "mkdir",
                                        "copy", "truncate", "lock", "opendir", "readdir", "stat",   "read"};

std::atomic<long> g_counts[kKinds];
std::atomic<long> g_events{0};
int g_faultKind = -1;
long g_faultAt = 0;
int g_faultErrno = EIO;
long g_killAt = 0;
bool g_sticky = false;
char g_faultPath[4096];
char g_traceFile[4096];
char g_countsFile[4096];
// Descriptors and folder streams open on the fault path.
constexpr int kTracked = 64;
std::atomic<int> g_pathFds[kTracked];
std::atomic<DIR*> g_pathDirs[kTracked];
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
    g_sticky = getenv("VORLANE_FAULT_STICKY") != nullptr;
    if (const char* path = getenv("VORLANE_FAULT_PATH")) {
        snprintf(g_faultPath, sizeof g_faultPath, "%s", path);
        for (size_t n = strlen(g_faultPath); n > 1 && g_faultPath[n - 1] == '/'; --n)
            g_faultPath[n - 1] = '\0';
    }
    if (const char* file = getenv("VORLANE_FAULT_TRACE"))
        snprintf(g_traceFile, sizeof g_traceFile, "%s", file);
    for (int i = 0; i < kTracked; ++i) {
        g_pathFds[i] = -1;
        g_pathDirs[i] = nullptr;
    }
    // The tools the program starts run as they are.
    unsetenv("LD_PRELOAD");
    atexit(WriteCounts);
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True when this call is one to fail.
bool Fails(Kind kind)
{
    if (getpid() != g_owner)
        return false;
    const long number = ++g_counts[kind];
    return kind == g_faultKind && (number == g_faultAt || (g_sticky && number > g_faultAt));
}

// Whether path is the fault path (always, when none is set).
bool OnFaultPath(const char* path)
{
    if (g_faultPath[0] == '\0')
        return true;
    if (path == nullptr)
        return false;
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/')
        --n;
    return n == strlen(g_faultPath) && strncmp(path, g_faultPath, n) == 0;
}

// The calls that count only with a fault path.
bool FailsOnPath(Kind kind, const char* path) { return g_faultPath[0] != '\0' && OnFaultPath(path) && Fails(kind); }

template <typename T>
void Track(std::atomic<T>* slots, T value, T none)
{
    for (int i = 0; i < kTracked; ++i) {
        T expected = none;
        if (slots[i].compare_exchange_strong(expected, value))
            return;
    }
}

template <typename T>
bool Untrack(std::atomic<T>* slots, T value, T none)
{
    for (int i = 0; i < kTracked; ++i) {
        T expected = value;
        if (slots[i].compare_exchange_strong(expected, none))
            return true;
    }
    return false;
}

template <typename T>
bool Tracked(std::atomic<T>* slots, T value)
{
    for (int i = 0; i < kTracked; ++i)
        if (slots[i].load() == value)
            return true;
    return false;
}

// An open descriptor of the fault path is remembered for lock.
int Opened(const char* path, int fd)
{
    if (fd >= 0 && g_faultPath[0] != '\0' && OnFaultPath(path))
        Track(g_pathFds, fd, -1);
    return fd;
}

// What a descriptor names, for the trace.
std::string PathOf(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

void Trace(const char* what, const std::string& path)
{
    if (g_traceFile[0] == '\0' || getpid() != g_owner)
        return;
    const std::string line = std::string(what) + " " + path + "\n";
    const int fd =
        Next<int (*)(const char*, int, mode_t)>("open")(g_traceFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static_cast<void>(Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, line.data(), line.size()));
    Next<int (*)(int)>("close")(fd);
}

std::string Joined(int dir, const char* path)
{
    if (path[0] == '/' || dir == AT_FDCWD)
        return path;
    return PathOf(dir) + "/" + path;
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

bool Changing(int flags)
{
    return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC | O_APPEND)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

#define FAIL_IF(kind, failure)                                                                                         \
    if (Fails(kind)) {                                                                                                 \
        errno = g_faultErrno;                                                                                          \
        return failure;                                                                                                \
    }

// Whether this open fails: with a fault path, an open of that path; else an
// open that may change a file. errno is set when it does.
bool OpenFails(const char* path, int flags)
{
    const bool counted = g_faultPath[0] != '\0' ? OnFaultPath(path) : Changing(flags);
    if (!counted || !Fails(kOpen))
        return false;
    errno = g_faultErrno;
    return true;
}

// The open of one of the two symbols of each call (open, open64; openat,
// openat64), failed as set, else done and tracked.
int FaultedOpen(const char* symbol, const char* path, int flags, mode_t mode)
{
    if (OpenFails(path, flags))
        return -1;
    return Opened(path, Next<int (*)(const char*, int, mode_t)>(symbol)(path, flags, mode));
}

int FaultedOpenAt(const char* symbol, int dir, const char* path, int flags, mode_t mode)
{
    const std::string joined = Joined(dir, path);
    if (OpenFails(joined.c_str(), flags))
        return -1;
    return Opened(joined.c_str(), Next<int (*)(int, const char*, int, mode_t)>(symbol)(dir, path, flags, mode));
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return FaultedOpen("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return FaultedOpen("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return FaultedOpenAt("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return FaultedOpenAt("openat64", dir, path, flags, mode);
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
    Trace("sync", PathOf(fd));
    FAIL_IF(kSync, -1);
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    Trace("sync", PathOf(fd));
    FAIL_IF(kSync, -1);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd)
{
    FAIL_IF(kSync, -1);
    return Next<int (*)(int)>("syncfs")(fd);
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
    Trace("unlink", path);
    FAIL_IF(kUnlink, -1);
    return AfterEvent(Next<int (*)(const char*)>("unlink")(path));
}

int unlinkat(int dir, const char* path, int flags)
{
    Trace((flags & AT_REMOVEDIR) != 0 ? "rmdir" : "unlink", Joined(dir, path));
    FAIL_IF(kUnlink, -1);
    return AfterEvent(Next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags));
}

int rmdir(const char* path)
{
    Trace("rmdir", path);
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

int close(int fd)
{
    if (g_faultPath[0] != '\0')
        Untrack(g_pathFds, fd, -1);
    return Next<int (*)(int)>("close")(fd);
}

int flock(int fd, int operation)
{
    if (Tracked(g_pathFds, fd))
        FAIL_IF(kLock, -1);
    return Next<int (*)(int, int)>("flock")(fd, operation);
}

DIR* opendir(const char* path)
{
    if (FailsOnPath(kOpendir, path)) {
        errno = g_faultErrno;
        return nullptr;
    }
    DIR* dir = Next<DIR* (*)(const char*)>("opendir")(path);
    if (dir != nullptr && g_faultPath[0] != '\0' && OnFaultPath(path))
        Track(g_pathDirs, dir, static_cast<DIR*>(nullptr));
    return dir;
}

int closedir(DIR* dir)
{
    if (g_faultPath[0] != '\0')
        Untrack(g_pathDirs, dir, static_cast<DIR*>(nullptr));
    return Next<int (*)(DIR*)>("closedir")(dir);
}

struct dirent* readdir(DIR* dir)
{
    if (Tracked(g_pathDirs, dir))
        FAIL_IF(kReaddir, nullptr);
    return Next<struct dirent* (*)(DIR*)>("readdir")(dir);
}

struct dirent64* readdir64(DIR* dir)
{
    if (Tracked(g_pathDirs, dir))
        FAIL_IF(kReaddir, nullptr);
    return Next<struct dirent64* (*)(DIR*)>("readdir64")(dir);
}

int stat(const char* path, struct stat* info)
{
    if (FailsOnPath(kStat, path)) {
        errno = g_faultErrno;
        return -1;
    }
    return Next<int (*)(const char*, struct stat*)>("stat")(path, info);
}

int lstat(const char* path, struct stat* info)
{
    if (FailsOnPath(kStat, path)) {
        errno = g_faultErrno;
        return -1;
    }
    return Next<int (*)(const char*, struct stat*)>("lstat")(path, info);
}

int fstatat(int dir, const char* path, struct stat* info, int flags)
{
    if (g_faultPath[0] != '\0' && FailsOnPath(kStat, Joined(dir, path).c_str())) {
        errno = g_faultErrno;
        return -1;
    }
    return Next<int (*)(int, const char*, struct stat*, int)>("fstatat")(dir, path, info, flags);
}

} // extern "C"
