/*
 * Tests writing whole files so that a failure at any step leaves the previous file intact. Both
 * writeFile and AtomicFile are expected to write into a hidden temporary beside the target (named
 * with a dot, the target's name and ".kx") and to move it into place on commit. Faults are
 * injected through FailingWrites and through sink wrappers set with setSinkWrapper. Forked
 * children are killed mid-write, and a small real file system is filled to the last byte. After
 * each failure the tests check four things: the old bytes, the folder listing, the errno carried
 * by FileWriteError, and the Russian message that begins with the file's path.
 */
#include "files/WholeFiles.h"
#include "files/AtomicFile.h"
#include "files/FileWriteError.h"

#include "tests/support/CaseNames.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kx::testsupport::FailingWrites;
using kx::testsupport::SinkFault;
using kx::testsupport::SmallDisk;
using kx::testsupport::operator""_KiB;

// A file that cannot be opened reads as "<unreadable>", so it never compares equal to an empty or
// expected content by accident.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The ASSERTs here only leave this helper, not the calling test; the caller goes on with a missing
// or short file.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList namesIn(const QString &folder)
{
    // Hidden and System entries are listed so that leftover dot-named temporaries show up, and the
    // list is sorted by name so it can be compared with a literal list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// More than one block of the writer, so that writes happen before commit().
const QByteArray kLarge = QByteArray(200_KiB, 'n');

// One injected failure: the sink step that fails, the errno it reports, and the byte count at
// which it fires, judging by the case names. Also whether a file exists beforehand, and the text
// the user's message must start with.
struct FaultCase {
    const char *name;
    SinkFault fault;
    bool oldFile;
    QString lead; // the Russian text the user reads first
};

// In the table below, ENOSPC and EDQUOT are expected to read as no space, and EIO as the general
// failure.
const QString kNoSpace = QStringLiteral("На диске нет места: ");
const QString kGeneral = QStringLiteral("Не удалось записать файл ");

const FaultCase kFaultCases[] = {
    {"first write, disk full", {SinkFault::Write, ENOSPC, 0, {}}, true, kNoSpace},
    {"later write, disk full", {SinkFault::Write, ENOSPC, 70_KiB, {}}, true, kNoSpace},
    {"last write, quota", {SinkFault::Write, EDQUOT, 199_KiB, {}}, true, kNoSpace},
    {"write, i/o error", {SinkFault::Write, EIO, 1000, {}}, true, kGeneral},
    {"flush, disk full", {SinkFault::Flush, ENOSPC, 0, {}}, true, kNoSpace},
    {"sync, i/o error", {SinkFault::Sync, EIO, 0, {}}, true, kGeneral},
    {"close, disk full", {SinkFault::Close, ENOSPC, 0, {}}, true, kNoSpace},
    {"flush of a new file", {SinkFault::Flush, ENOSPC, 0, {}}, false, kNoSpace},
    {"write of a new file", {SinkFault::Write, EIO, 10, {}}, false, kGeneral},
};

class FailingDevice : public ::testing::TestWithParam<FaultCase> {};

// Whatever step fails, the old file stays byte for byte (or no file appears),
// no temporary file is left and the user reads which file and why.
TEST_P(FailingDevice, LeavesTheOldFileAndNamesIt)
{
    const FaultCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KXOrders.ini"));
    const QByteArray old = "[Main]\r\nTop=5\r\n";
    if (c.oldFile)
        put(path, old);
    // Taken before any write, so that comparing with it afterwards proves no temporary was left
    // behind.
    const QStringList before = namesIn(dir.path());

    enum Way { Whole, Streamed, FinishedFirst };
    // The same fault is tried three ways: one writeFile call; 1000-byte writes then commit; and
    // finishWriting before commit, so the fault can fire in write, finishWriting or commit.
    for (const Way way : {Whole, Streamed, FinishedFirst}) {
        SCOPED_TRACE(way == Whole ? "whole" : way == Streamed ? "streamed" : "finished before the commit");
        // The fault is installed per way and removed at the end of the scope, so it cannot leak
        // into the next way.
        FailingWrites failing(c.fault);
        try {
            if (way != Whole) {
                files::AtomicFile file(path);
                // 200 KiB is 204800 bytes, so this makes 205 writes, the last one 800 bytes long.
                for (qsizetype at = 0; at < kLarge.size(); at += 1000)
                    file.write(kLarge.mid(at, 1000));
                if (way == FinishedFirst)
                    file.finishWriting();
                file.commit();
            } else {
                files::writeFile(path, kLarge);
            }
            // Reached only if nothing threw, which would mean the injected fault never fired.
            ADD_FAILURE() << "the write did not fail";
        } catch (const files::FileWriteError &e) {
            EXPECT_EQ(e.path(), path);
            // The path must follow the lead immediately, e.g. "На диске нет места: " and then the
            // full path of KXOrders.ini.
            EXPECT_TRUE(e.userMessage().startsWith(c.lead + path)) << e.userMessage().toStdString();
            EXPECT_EQ(e.systemError(), c.fault.error);
        }
        EXPECT_EQ(namesIn(dir.path()), before);
        if (c.oldFile) {
            EXPECT_EQ(bytesOf(path), old);
        }
    }
}

// byName is passed as gtest's name generator so each instance is labelled by its case.
INSTANTIATE_TEST_SUITE_P(Steps, FailingDevice, ::testing::ValuesIn(kFaultCases), kx::testsupport::byName);

// Writing through a symbolic link must replace the file it points to, keep the link and keep mode
// 0640. No temporary may be left beside them.
TEST(WholeFiles, ReplacesTheFileKeepingItsPermissionsAndFollowsALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    put(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    const QString link = dir.filePath(QStringLiteral("link.dbf"));
    ASSERT_TRUE(QFile::link(path, link));

    files::writeFile(link, kLarge);

    EXPECT_EQ(bytesOf(path), kLarge);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits that
    // st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("link.dbf"), QStringLiteral("t.dbf")}));
}

// The AtomicFile goes out of scope without commit, so the old content must stay and its temporary
// must be gone.
TEST(WholeFiles, AnAbandonedWriteLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    put(path, "old");
    {
        files::AtomicFile file(path);
        file.write(kLarge);
    }
    EXPECT_EQ(bytesOf(path), "old");
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("t.txt")}));
}

TEST(WholeFiles, CopyAndPlace)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.dbf"));
    const QString work = dir.filePath(QStringLiteral("~work.tmp"));
    const QString target = dir.filePath(QStringLiteral("target.dbf"));
    put(from, kLarge);
    put(target, "old");

    {
        // The copy fails once 4096 bytes are written; the half-written work file must not remain.
        FailingWrites failing({SinkFault::Write, ENOSPC, 4096, {}});
        EXPECT_THROW(files::copyFile(from, work), files::FileWriteError);
    }
    EXPECT_FALSE(QFile::exists(work));

    files::copyFile(from, work);
    EXPECT_EQ(bytesOf(work), kLarge);
    // placeFile moves the work file onto the target, so afterwards the work file no longer exists.
    files::placeFile(work, target);
    EXPECT_EQ(bytesOf(target), kLarge);
    EXPECT_FALSE(QFile::exists(work));

    try {
        // The work file was consumed by the previous place, so this must throw, name the work
        // file, and leave the target untouched.
        files::placeFile(work, target);
        ADD_FAILURE() << "a missing work file was placed";
    } catch (const files::FileWriteError &e) {
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("~work.tmp"))) << e.userMessage().toStdString();
    }
    EXPECT_EQ(bytesOf(target), kLarge);
}

TEST(WholeFiles, AFolderThatCannotHoldTheFileIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/t.txt"));
    try {
        files::writeFile(path, "x");
        ADD_FAILURE() << "written into a missing folder";
    } catch (const files::FileWriteError &e) {
        // Only the prefix is compared: the general lead followed by the path, with ENOENT for the
        // missing folder.
        EXPECT_EQ(e.userMessage().left(kGeneral.size() + path.size()), kGeneral + path);
        EXPECT_EQ(e.systemError(), ENOENT);
    }
}

// Killed in the middle of a write, or just before the rename: the file that
// was there is still whole.
TEST(WholeFiles, AKillLeavesThePreviousFile)
{
    // Write kills the child 70 KiB into the data; Sync kills it at the sync step, before the file
    // is moved into place.
    for (const SinkFault::Step step : {SinkFault::Write, SinkFault::Sync}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price.dbf"));
        put(path, "previous table");
        // The sink wrapper is set only in the child, so the parent's later writes are not wrapped.
        const pid_t child = fork();
        if (child == 0) {
            files::setSinkWrapper([step](std::unique_ptr<files::FileSink> real, const QString &) {
                return std::make_unique<kx::testsupport::KillingSink>(std::move(real), step, 70 * 1024);
            });
            files::writeFile(path, kLarge);
            _exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Death by SIGKILL shows the killing sink actually fired rather than the write finishing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(bytesOf(path), "previous table");
    }
}

// The hidden temporaries of writers that were killed.
QStringList temporariesIn(const QString &folder)
{
    // Matches dot-named files containing ".kx", the shape of the writers' temporaries.
    return QDir(folder).entryList({QStringLiteral(".*.kx*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// A child that writes `path` and is killed in the middle.
void killMidWrite(const QString &path)
{
    const pid_t child = fork();
    if (child == 0) {
        files::setSinkWrapper([](std::unique_ptr<files::FileSink> real, const QString &) {
            return std::make_unique<kx::testsupport::KillingSink>(std::move(real), SinkFault::Write, 70_KiB);
        });
        files::writeFile(path, kLarge);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// A kill leaves a temporary, possibly as large as a price list; the next
// write of the same file takes them away, the temporaries of other files stay.
TEST(WholeFiles, TheNextWriteRemovesTheTemporariesOfKilledWriters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    const QString other = dir.filePath(QStringLiteral("price.dbf.old"));
    put(path, "previous table");
    killMidWrite(path);
    killMidWrite(other);
    // One dead temporary for the table and one for price.dbf.old.
    ASSERT_EQ(temporariesIn(dir.path()).size(), 2);
    killMidWrite(path); // its writer took the first one's away
    ASSERT_EQ(temporariesIn(dir.path()).size(), 2);

    files::writeFile(path, "new table");
    EXPECT_EQ(bytesOf(path), "new table");
    const QStringList left = temporariesIn(dir.path());
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    // Only the temporary of the other file may survive; its name starts with a dot, the target's
    // name and ".kx".
    EXPECT_TRUE(left.front().startsWith(QStringLiteral(".price.dbf.old.kx"))) << left.front().toStdString();

    files::writeFile(other, "old table");
    // Writing the other file removes its dead temporary too, leaving just the two tables.
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("price.dbf"), QStringLiteral("price.dbf.old")}));
}

// The temporary of a writer that is still at work is never taken: neither
// another process's nor one of this process's own.
TEST(WholeFiles, ALiveWritersTemporaryStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KXOrders.ini"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child keeps its AtomicFile open uncommitted and waits in pause until killed, so its
        // temporary belongs to a live writer.
        files::AtomicFile file(path);
        file.write(kLarge);
        // One byte tells the parent the child's temporary now exists.
        [[maybe_unused]] const auto said = ::write(ready[1], "r", 1);
        ::pause();
        _exit(0);
    }
    char mark = 0;
    // The blocking read holds the parent until the child has written.
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    {
        files::AtomicFile first(path);
        first.write(kLarge);
        files::writeFile(path, "second");
        EXPECT_EQ(temporariesIn(dir.path()).size(), 2); // the child's and the first one's
        // This commit comes after writeFile's, so the file ends up holding kLarge, not "second".
        first.commit();
    }
    EXPECT_EQ(bytesOf(path), kLarge);
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1); // the child's

    ::kill(child, SIGKILL);
    // The child is reaped before the next write, so its descriptors are certainly closed and its
    // temporary counts as abandoned.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    files::writeFile(path, "third");
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("KXOrders.ini")}));
}

int openDescriptors()
{
    // Counts this process's open descriptors through /proc, which ties this check to Linux.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Files finished writing and waiting for their commit hold one descriptor
// each, their lock: their bytes are on the disk, nothing more can be written,
// and the commit places them; one dropped instead leaves nothing behind.
TEST(WholeFiles, AFileFinishedWritingHoldsOnlyItsLock)
{
    QTemporaryDir dir;
    constexpr int kFiles = 20;
    for (int i = 0; i < kFiles; ++i)
        put(dir.filePath(QStringLiteral("%1.dbf").arg(i)), "old");
    const int before = openDescriptors();
    std::vector<std::unique_ptr<files::AtomicFile>> waiting;
    for (int i = 0; i < kFiles; ++i) {
        waiting.push_back(std::make_unique<files::AtomicFile>(dir.filePath(QStringLiteral("%1.dbf").arg(i))));
        waiting.back()->write(kLarge + QByteArray::number(i));
        waiting.back()->finishWriting();
        EXPECT_EQ(bytesOf(waiting.back()->temporaryPath()), kLarge + QByteArray::number(i));
    }
    // Each of the 20 finished files adds exactly one descriptor, its lock.
    EXPECT_EQ(openDescriptors(), before + kFiles);
    // After finishWriting the file refuses further writes, and the target still holds its old
    // bytes.
    EXPECT_THROW(waiting.front()->write("more"), files::FileWriteError);
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("0.dbf"))), "old");

    // The last file is dropped without commit: its target keeps "old" and its temporary must go.
    waiting.back().reset();
    for (int i = 0; i + 1 < kFiles; ++i)
        waiting[std::size_t(i)]->commit();
    // Committing releases every remaining lock, bringing the count back to where it started.
    EXPECT_EQ(openDescriptors(), before);
    for (int i = 0; i + 1 < kFiles; ++i)
        EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("%1.dbf").arg(i))), kLarge + QByteArray::number(i));
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("%1.dbf").arg(kFiles - 1))), "old");
    EXPECT_EQ(temporariesIn(dir.path()), QStringList());
}

// A finished file's temporary stays locked: whoever still holds the lock
// (here a process that inherited it from its writer, which has ended) keeps
// another writer's cleanup away from it; once nobody does, it goes.
TEST(WholeFiles, AFinishedFilesTemporaryStaysWhileItsLockIsHeld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    put(path, "previous table");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        files::AtomicFile file(path);
        file.write(kLarge);
        file.finishWriting();
        // The holder inherits the writer's descriptors, lock included, and keeps them open after
        // the writer exits.
        const pid_t holder = fork();
        if (holder == 0) { // holds the writer's descriptors
            ::pause();
            _exit(0);
        }
        // The holder's pid goes back through the pipe because the holder is not the test's child
        // and can only be reached by pid.
        [[maybe_unused]] const auto said = ::write(ready[1], &holder, sizeof holder);
        _exit(0); // gone without removing its temporary, as if killed
    }
    pid_t holder = 0;
    ASSERT_EQ(::read(ready[0], &holder, sizeof holder), ssize_t(sizeof holder));
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_GT(holder, 0);
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    ASSERT_EQ(temporariesIn(dir.path()).size(), 1);
    const QString left = dir.filePath(temporariesIn(dir.path()).front());

    files::writeFile(path, "new table");
    // The lock is still held, so this write must leave that temporary, and its bytes, alone.
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1);
    EXPECT_EQ(bytesOf(left), kLarge);

    ::kill(holder, SIGKILL);
    // Not our child: its descriptors go when the system has ended it.
    for (int tries = 0; tries < 100 && !temporariesIn(dir.path()).isEmpty(); ++tries) {
        ::usleep(20'000);
        files::writeFile(path, "third table");
    }
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("price.dbf")}));
    EXPECT_EQ(bytesOf(path), "third table");
}

// The real thing: a file system with no byte free.
TEST(FullDisk, TheOldFileStaysByteForByte)
{
    // A 256 KiB file system; the test is skipped where none can be mounted.
    SmallDisk disk(256_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString path = disk.path(QStringLiteral("KXOrders.ini"));
    // 15 bytes repeated 27 times, 405 bytes.
    const QByteArray old = QByteArray("[Main]\r\nTop=5\r\n").repeated(27);
    put(path, old);
    // Fills the disk so that no byte is free.
    ASSERT_GT(disk.fill(), 0);

    // Content slightly longer than the old file, much shorter than it, and larger than the disk:
    // each must fail, since each needs a new temporary.
    for (const QByteArray &content : {old + "[X]\r\nY=1\r\n", QByteArray("short"), kLarge}) {
        try {
            files::writeFile(path, content);
            ADD_FAILURE() << "written on a full disk";
        } catch (const files::FileWriteError &e) {
            EXPECT_TRUE(e.noSpace()) << e.message().toStdString();
            EXPECT_TRUE(e.userMessage().startsWith(kNoSpace + path)) << e.userMessage().toStdString();
        }
        EXPECT_EQ(bytesOf(path), old);
        // Only the filler and the file may be present; a leftover temporary would be listed
        // because hidden files are included.
        EXPECT_EQ(namesIn(disk.folder()), QStringList({QStringLiteral(".filler"), QStringLiteral("KXOrders.ini")}));
    }

    disk.release();
    // With space freed, the same write now succeeds.
    files::writeFile(path, "short");
    EXPECT_EQ(bytesOf(path), "short");
}

// A file larger than the disk fails part-way: no half file is left.
TEST(FullDisk, AStreamLargerThanTheDiskLeavesNoHalfFile)
{
    SmallDisk disk(128_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString path = disk.path(QStringLiteral("price.dbf"));
    put(path, "old table");
    try {
        files::AtomicFile file(path);
        // 800 KiB is written into a 128 KiB disk, so a write or the commit must run out of space.
        for (int i = 0; i < 4; ++i)
            file.write(kLarge);
        file.commit();
        ADD_FAILURE() << "more than the disk was written";
    } catch (const files::FileWriteError &e) {
        EXPECT_TRUE(e.noSpace()) << e.message().toStdString();
    }
    EXPECT_EQ(bytesOf(path), "old table");
    // Neither a half-written temporary nor a changed table may remain.
    EXPECT_EQ(namesIn(disk.folder()), QStringList({QStringLiteral("price.dbf")}));
}

} // namespace
