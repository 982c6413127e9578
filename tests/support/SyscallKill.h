#pragma once

// Kills the calling process (SIGKILL) at its n-th file-changing system call,
// before the call is made: what a power cut or a kill -9 leaves behind at
// that moment. The calls are caught by definitions of the libc functions in
// the test program itself, which pass every call on until armed. Link this
// file only into the test programs that use it.
namespace kx::testsupport::syscallkill {

enum Calls : unsigned {
    Writes = 1, // write, pwrite, writev, ftruncate, copy_file_range, sendfile
    Names = 2, // rename, link, unlink and their *at forms
    All = Writes | Names,
};

// Counts the calls of `calls` from now on, in this process (meant for a
// child after fork); the `killAt`-th one (1-based; 0: none) is not made.
// `sharedCount`, when given (memory shared with the parent, see
// sharedCounter()), receives the running count.
void arm(unsigned calls, int killAt, int *sharedCount = nullptr);

// An int in memory that a forked child and its parent share.
int *sharedCounter();

} // namespace kx::testsupport::syscallkill
