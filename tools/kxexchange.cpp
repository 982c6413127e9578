// kxexchange: packages and the incoming refresh from the command line, on the
// program's own exchange code, for administrators and scripted checks.
#include "exchange/CarryReport.h"
#include "exchange/ExchangeFeedback.h"
#include "exchange/IncomingRefresh.h"
#include "exchange/OpenFileLimit.h"
#include "exchange/PackageUnzip.h"
#include "exchange/PackageZip.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "config/SettingsKeys.h"
#include "tables/LanguageDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

// The level passed to ZipFiles when LEVEL is omitted.
constexpr int kDefaultLevel = 8;
const QString kDefaultPriceFolder = QStringLiteral("IN");

// Flushes after every line, so status lines and messages keep their order when both streams go to
// one place.
void print(std::FILE *to, const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

// Status lines on standard output, messages on standard error.
struct ConsoleFeedback : exchange::ExchangeFeedback {
    void setStatusText(const QString &text) override { print(stdout, text); }
    void showMessage(const QString &text) override { print(stderr, text); }
};

// Returns 2 so that callers can simply return usage().
int usage()
{
    std::fputs("usage:\n"
               "  kxexchange pack MASK [LEVEL] [--subcustomer ID]\n"
               "  kxexchange unpack FOLDER\n"
               "  kxexchange refresh INSTALLATION\n",
               stderr);
    return 2;
}

int pack(QStringList args)
{
    int subCustomer = -1;
    // --subcustomer and its ID are removed from any position. A missing or non-numeric ID gives
    // the usage; without the option the value stays −1.
    const qsizetype option = args.indexOf(QStringLiteral("--subcustomer"));
    if (option >= 0) {
        bool ok = false;
        subCustomer = args.value(option + 1).toInt(&ok);
        if (!ok)
            return usage();
        args.remove(option, 2);
    }
    // What remains is MASK and an optional numeric LEVEL.
    if (args.isEmpty() || args.size() > 2)
        return usage();
    bool ok = true;
    const int level = args.size() > 1 ? args[1].toInt(&ok) : kDefaultLevel;
    if (!ok)
        return usage();
    ConsoleFeedback feedback;
    // The mask is made absolute first. An empty result means no file matched; this is reported on
    // standard error but still exits 0.
    const QString package =
        exchange::ZipFiles(QFileInfo(args[0]).absoluteFilePath(), level, QString(), subCustomer, feedback);
    if (package.isEmpty())
        print(stderr, QStringLiteral("Нет файлов по маске ") + args[0]);
    else
        print(stdout, QDir::toNativeSeparators(package));
    return 0;
}

int unpack(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    const QFileInfo folder(args[0]);
    // The path must be a directory that both QFileInfo and QDir report as readable; otherwise the
    // command exits 1 without unpacking.
    if (!folder.isDir() || !folder.isReadable() || !QDir(args[0]).isReadable()) {
        print(stderr, QStringLiteral("Не читается папка ") + args[0]);
        return 1;
    }
    ConsoleFeedback feedback;
    exchange::unpackFolder(folder.absoluteFilePath(), feedback);
    return 0;
}

// The price folder as the program finds it: the settings file's Path/Price
// when that folder exists, else IN under the installation.
QString priceFolderOf(const QString &installation)
{
    // installation already ends with a separator, so the fallback becomes <installation>IN/.
    const QString fallback = installation + kDefaultPriceFolder + u'/';
    const QString stored = config::withTrailingSeparator(
        config::IniFile(config::settingsFileName()).readString(config::keys::kPath, config::keys::kPrice));
    // The stored path is used only when it is non-empty and names an existing directory.
    return !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : fallback;
}

int refresh(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    const QString installation = config::withTrailingSeparator(QFileInfo(args[0]).absoluteFilePath());
    // Set before the settings and properties file names are looked up below.
    config::setProgramFolder(installation);
    ConsoleFeedback feedback;
    const exchange::CarryReport report =
        exchange::RefreshIncomingTables(priceFolderOf(installation), config::propertiesFileName(), feedback);
    // Prints one line on standard output for each dropped value in the report.
    for (const exchange::DroppedValue &dropped : report.dropped)
        print(stdout, exchange::droppedLine(dropped));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Done first, before anything opens files.
    exchange::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // Tables without a code page mark open as 866, the same default that kxdbf uses.
    tables::setDefaultOpenCodePage(866);
    try {
        if (command == u"pack")
            return pack(args);
        if (command == u"unpack")
            return unpack(args);
        if (command == u"refresh")
            return refresh(args);
    } catch (const std::exception &e) {
        print(stderr, QString::fromUtf8(e.what()));
        return 2;
    }
    return usage();
}
