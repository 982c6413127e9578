#pragma once

#include "FileSink.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace files {

// A file written whole: the bytes go to a temporary file beside the target,
// which takes the target's name only when every byte is written, flushed and
// on the disk. Any failure removes the temporary file, leaves the target as
// it was and raises FileWriteError; so does destroying the object before
// commit(). A temporary left by a killed writer goes with the next write of
// the same target. The new file gets the old one's permissions (a new one those of
// the umask); a link is followed and its target replaced.
class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &path() const { return target_; }

    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }

    // Hands every byte written so far to the temporary file, so that a caller
    // can check it (temporaryPath()) before commit().
    void flush();
    const QString &temporaryPath() const { return temp_; }

    // Ends the writing: flushes, checks and syncs the bytes and closes the
    // temporary's data descriptor; commit() then only renames. A file kept
    // waiting for others (all the files of a package) then holds one
    // descriptor, its lock, instead of two. Nothing more can be written.
    void finishWriting();

    // Finishes the writing unless done, renames; the target is replaced in one step.
    void commit();

private:
    [[noreturn]] void fail(int error, const QString &what);
    void ensureWritable() const;
    void discard();
    void releaseLock();
    int drain();

    QString target_; // as given, for messages
    QString final_; // the file replaced: the target, or the file its link names
    QString temp_;
    std::unique_ptr<FileSink> sink_;
    QByteArray buffer_;
    int lock_ = -1;
    bool finished_ = false;
};

} // namespace files
