#pragma once

#include <QString>

namespace transfer {

// Whether the file is a ZIP package whose central directory reads: a package
// the distributor is still writing, or one cut short, has none yet.
bool isWholePackage(const QString &path);

} // namespace transfer
