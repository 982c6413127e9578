#pragma once

namespace exchange {

// Raises the process's soft limit of open files to its hard limit: an unpack
// keeps a descriptor for every file of a package until all of them take their
// names, and the usual soft limit (1024) is far below what the system allows.
// Called once at start; a failure leaves the limit as it was.
void raiseOpenFileLimit();

} // namespace exchange
