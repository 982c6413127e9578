#pragma once

#include <QString>

namespace files {

// The hidden temporary files a writer puts beside its target are named
// ".NAME.kx<pid>-<random>" and stay locked (flock) while their writer lives,
// so that a later writer can tell what a killed one left behind.

// The start of every temporary's name for the file `target` (an absolute path).
QString temporaryPrefix(const QString &target);

// A new temporary's name for this process, given the prefix.
QString temporaryName(const QString &prefix);

// Removes the temporaries of `prefix` whose writer is gone: its process no
// longer runs and nobody holds the file's lock. Anything else is left alone.
void removeStaleTemporaries(const QString &prefix);

// The same for every file's temporaries in `folder`.
void removeStaleTemporariesIn(const QString &folder);

} // namespace files
