/*
 * Probes serial ports for a modem that answers. Each candidate is opened without blocking, set to
 * raw 115200 baud, flushed and sent "AT". It counts as a modem once "OK" arrives within the
 * time-out. findModem walks the port patterns in their given order, sorting each pattern's device
 * names by trailing number, and returns the first port that answers.
 */
#include "ModemProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// A file descriptor closed with its owner.
class Descriptor {
public:
    // Wraps the descriptor so every early return closes it. The -1 of a failed open is never
    // closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The number at the end of a port's name, for ttyS2 before ttyS10.
int portNumber(const QString &name)
{
    // Trailing digits are read as a number: "ttyS10" gives 10 and "ttyUSB0" gives 0. A name with
    // no digits gives 0.
    qsizetype i = name.size();
    while (i > 0 && name[i - 1].isDigit())
        --i;
    return name.mid(i).toInt();
}

} // namespace

bool modemAnswers(const QString &device, int timeoutMs)
{
    // Non-blocking: a port without carrier must not hold the open.
    const Descriptor fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios settings{};
    // tcgetattr fails on anything that is not a terminal, so such a device is not probed.
    if (fd.get() < 0 || ::tcgetattr(fd.get(), &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem-control lines, so the exchange does not depend on carrier detect.
    settings.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&settings, B115200);
    if (::tcsetattr(fd.get(), TCSANOW, &settings) != 0)
        return false;
    ::tcflush(fd.get(), TCIOFLUSH);
    static const char command[] = "AT\r";
    // sizeof includes the terminating null, hence the -1, which sends exactly three bytes.
    if (::write(fd.get(), command, sizeof command - 1) != sizeof command - 1)
        return false;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        pollfd p{fd.get(), POLLIN, 0};
        // Waits only for the time left, at least 1 ms. A timeout or an interrupted poll goes back
        // to the clock check.
        if (::poll(&p, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed()))) <= 0)
            continue;
        char buffer[128];
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n <= 0)
            return false;
        answer.append(buffer, n);
        // The answer accumulates across reads, so an "O" and a "K" arriving separately still
        // match.
        if (answer.contains("OK"))
            return true;
    }
    return false;
}

QStringList modemPortPatterns()
{
    return {QStringLiteral("/dev/ttyACM*"), QStringLiteral("/dev/ttyUSB*"), QStringLiteral("/dev/ttyS*")};
}

QString findModem(const QStringList &patterns, int timeoutMs)
{
    for (const QString &pattern : patterns) {
        const QFileInfo where(pattern);
        // QDir::System is needed because device nodes are not regular files.
        QStringList ports = QDir(where.path()).entryList({where.fileName()}, QDir::System | QDir::Files);
        std::sort(ports.begin(), ports.end(), [](const QString &a, const QString &b) {
            // Orders by trailing number, then by name, so ttyS2 comes before ttyS10.
            return portNumber(a) != portNumber(b) ? portNumber(a) < portNumber(b) : a < b;
        });
        for (const QString &port : ports) {
            const QString device = QDir(where.path()).filePath(port);
            if (modemAnswers(device, timeoutMs))
                return device;
        }
    }
    return {};
}

} // namespace platform
