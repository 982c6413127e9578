#pragma once

// A small real file system (tmpfs) in a temporary folder, for what a full
// disk does. Mounting needs the super-user; otherwise mounted() is false and
// skipReason() says why, for GTEST_SKIP.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace kx::testsupport {

// Sizes of small disks read as they are meant: SmallDisk disk(64_KiB).
constexpr qint64 operator""_KiB(unsigned long long kibibytes) { return static_cast<qint64>(kibibytes) * 1024; }
constexpr qint64 operator""_MiB(unsigned long long mebibytes) { return static_cast<qint64>(mebibytes) * 1024 * 1024; }

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (geteuid() != 0) {
            reason_ = QStringLiteral("a small tmpfs needs the super-user to mount it");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            reason_ = QStringLiteral("tmpfs cannot be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    std::string skipReason() const { return reason_.toStdString(); }
    QString folder() const { return dir_.path(); }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Takes every free byte with a filler file; returns the bytes it took.
    qint64 fill() const
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        qint64 taken = 0;
        const QByteArray block(4096, 'f');
        for (qsizetype size = block.size(); size > 0; size /= 2)
            for (ssize_t n; (n = ::write(fd, block.constData(), size_t(size))) > 0;)
                taken += n;
        ::close(fd);
        return taken;
    }
    // Gives the filler's bytes back.
    void release() const { QFile::remove(path(QStringLiteral(".filler"))); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

} // namespace kx::testsupport
