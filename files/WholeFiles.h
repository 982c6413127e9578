#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// Whether a file may be written in place when its folder refuses new files
// (a writable settings file in a read-only program folder). In place, the
// file's new size is reserved on the disk before its first byte changes.
enum class InPlace { Never, WhenFolderRefuses };

// Writes `bytes` as the whole new content of `path` (AtomicFile); raises
// FileWriteError and leaves the file as it was when that fails.
void writeFile(const QString &path, const QByteArray &bytes, InPlace inPlace = InPlace::Never);

// Copies `from` to `to`, whole or not at all; an existing `to` is replaced.
void copyFile(const QString &from, const QString &to);

// Puts a finished file's bytes on the disk; FileWriteError when that fails.
void syncFile(const QString &path);

// Renames a finished work file to `target` in one step, replacing it, after
// syncFile; the work file stays when that fails.
void placeFile(const QString &work, const QString &target);

// Makes a rename in the file's folder survive a crash; errors are ignored
// (some file systems cannot sync a folder).
void syncFolderOf(const QString &path);

} // namespace files
