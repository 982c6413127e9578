/*
 * Defines write-, truncate-, copy-, rename-, link- and unlink-family functions with C linkage, so
 * the program's calls to them bind here instead of in the C library. Each wrapper reports its kind
 * to pass() and only then forwards to the next definition of the same function. pass() counts the
 * kinds that arm() enabled and kills the process at the target count. The counters are per
 * process, so arm() after fork affects only the child, and sharedCounter() must be called before
 * the fork.
 */
#include "SyscallKill.h"

#include <cstdarg>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kx::testsupport::syscallkill {

namespace {

unsigned armedCalls = 0;
// seen is at least 1 whenever it is compared, so a target of 0 never kills.
int target = 0;
int seen = 0;
int *shared = nullptr;

} // namespace

// Restarts the count, so calls made before arming never move the kill point.
void arm(unsigned calls, int killAt, int *sharedCount)
{
    armedCalls = calls;
    target = killAt;
    seen = 0;
    shared = sharedCount;
    if (shared)
        *shared = 0;
}

int *sharedCounter()
{
    // A shared anonymous mapping is the same page in parent and child after fork, so the count
    // stays readable after the child dies; on failure this returns nullptr, which arm() takes as
    // no shared counter.
    void *p = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<int *>(p);
}

namespace {

// Counts one call; does not return when it is the one to die at.
void pass(unsigned kind)
{
    // With Names (2) armed, a write reports Writes (1), and 2 & 1 is 0, so the write is not
    // counted.
    if ((armedCalls & kind) == 0)
        return;
    ++seen;
    // Written before the kill, so the parent's count includes the call that was never made.
    if (shared)
        *shared = seen;
    if (seen == target)
        ::syscall(SYS_kill, ::syscall(SYS_getpid), SIGKILL);
}

} // namespace

} // namespace kx::testsupport::syscallkill

namespace {

template <typename F> F next(const char *name)
{
    static_assert(sizeof(F) == sizeof(void *));
    // RTLD_NEXT finds the definition after this one, the C library's, so a wrapper never calls
    // itself; the memcpy turns the object pointer into a function pointer.
    void *p = ::dlsym(RTLD_NEXT, name);
    F f;
    __builtin_memcpy(&f, &p, sizeof f);
    return f;
}

using kx::testsupport::syscallkill::Names;
using kx::testsupport::syscallkill::pass;
using kx::testsupport::syscallkill::Writes;

} // namespace

// The trailing arguments: noexcept where the C library's header declares the function so.
#define KX_FORWARD(kind, ret, name, params, args, ...)                                                                 \
    extern "C" ret name params __VA_ARGS__                                                                             \
    {                                                                                                                  \
        static const auto real = next<ret(*) params>(#name);                                                           \
        pass(kind);                                                                                                    \
        return real args;                                                                                              \
    }

// Each wrapper looks up the real function once, on its first call, and runs pass() before it, so a
// killed call never reaches the kernel.
KX_FORWARD(Writes, ssize_t, write, (int fd, const void *b, size_t n), (fd, b, n))
KX_FORWARD(Writes, ssize_t, pwrite, (int fd, const void *b, size_t n, off_t o), (fd, b, n, o))
KX_FORWARD(Writes, ssize_t, pwrite64, (int fd, const void *b, size_t n, off64_t o), (fd, b, n, o))
KX_FORWARD(Writes, ssize_t, writev, (int fd, const struct iovec *v, int n), (fd, v, n))
KX_FORWARD(Writes, ssize_t, pwritev, (int fd, const struct iovec *v, int n, off_t o), (fd, v, n, o))
KX_FORWARD(Writes, int, ftruncate, (int fd, off_t n), (fd, n), noexcept)
KX_FORWARD(Writes, int, ftruncate64, (int fd, off64_t n), (fd, n), noexcept)
KX_FORWARD(Writes, ssize_t, copy_file_range,
           (int in, off64_t *inOffset, int out, off64_t *outOffset, size_t n, unsigned int flags),
           (in, inOffset, out, outOffset, n, flags))
KX_FORWARD(Writes, ssize_t, sendfile, (int out, int in, off_t *offset, size_t n), (out, in, offset, n), noexcept)
KX_FORWARD(Writes, ssize_t, sendfile64, (int out, int in, off64_t *offset, size_t n), (out, in, offset, n), noexcept)
KX_FORWARD(Names, int, rename, (const char *from, const char *to), (from, to), noexcept)
KX_FORWARD(Names, int, renameat, (int fromDir, const char *from, int toDir, const char *to), (fromDir, from, toDir, to),
           noexcept)
KX_FORWARD(Names, int, renameat2, (int fromDir, const char *from, int toDir, const char *to, unsigned int flags),
           (fromDir, from, toDir, to, flags), noexcept)
KX_FORWARD(Names, int, link, (const char *from, const char *to), (from, to), noexcept)
KX_FORWARD(Names, int, linkat, (int fromDir, const char *from, int toDir, const char *to, int flags),
           (fromDir, from, toDir, to, flags), noexcept)
KX_FORWARD(Names, int, unlink, (const char *path), (path), noexcept)
KX_FORWARD(Names, int, unlinkat, (int dir, const char *path, int flags), (dir, path, flags), noexcept)
