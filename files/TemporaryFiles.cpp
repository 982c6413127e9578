#include "TemporaryFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The writer's pid from a temporary's name, or 0 when the name is not one of ours.
pid_t writerOf(QStringView suffix)
{
    const qsizetype dash = suffix.indexOf(u'-');
    if (dash <= 0 || dash + 1 == suffix.size())
        return 0;
    for (const QChar c : suffix.mid(dash + 1))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z')))
            return 0;
    bool number = false;
    const qlonglong pid = suffix.left(dash).toLongLong(&number);
    return number && pid > 0 && pid == pid_t(pid) && suffix.at(0).isDigit() ? pid_t(pid) : 0;
}

// EPERM means the process exists under another user: alive.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the file only while holding its lock: a writer on another machine
// sharing the folder (whose pid means nothing here) still holds it.
void removeIfUnlocked(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(fd);
}

// Removes the files of `folder` whose writer `writerOfName` names (0: not a
// temporary) when that writer is gone.
template <typename WriterOf> void removeStale(const QString &folder, const WriterOf &writerOfName)
{
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const pid_t writer = writerOfName(entries.fileName());
        if (writer != 0 && writer != ::getpid() && processGone(writer))
            removeIfUnlocked(path);
    }
}

} // namespace

QString temporaryPrefix(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".kx");
}

QString temporaryName(const QString &prefix)
{
    return prefix + QString::number(::getpid()) + u'-'
        + QString::number(QRandomGenerator::global()->generate() % 1000000, 36);
}

void removeStaleTemporaries(const QString &prefix)
{
    const QFileInfo start(prefix);
    removeStale(start.absolutePath(), [lead = start.fileName()](const QString &name) {
        return name.startsWith(lead) ? writerOf(QStringView(name).mid(lead.size())) : 0;
    });
}

void removeStaleTemporariesIn(const QString &folder)
{
    removeStale(folder, [](const QString &name) {
        if (!name.startsWith(u'.'))
            return pid_t(0);
        const qsizetype mark = name.lastIndexOf(QLatin1String(".kx"));
        return mark > 1 ? writerOf(QStringView(name).mid(mark + 3)) : 0;
    });
}

} // namespace files
