/*
 * Sets up a demo distributor under base. It makes eight server folders, places a zipped price
 * table in the price folder, and writes a Server URL into the transfer settings file pointing at
 * that folder tree. Any failure to create a folder or place the package throws kx::Error.
 */
#include "DemoDistributor.h"

#include "DemoTables.h"

#include "config/IniFile.h"
#include "errors/KxError.h"
#include "exchange/ExchangeFeedback.h"
#include "exchange/PackageZip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace demo {

namespace {

const char *const kServerFolders[] = {"price",   "reference", "prescription", "narcotics",
                                      "invoice", "archive",   "program",      "incoming"};

// Discards the packing's status text and messages, so it runs without any window.
struct SilentFeedback : exchange::ExchangeFeedback {
    void setStatusText(const QString &) override {}
    void showMessage(const QString &) override {}
};

} // namespace

void writeDistributor(const QString &base, int priceRows, unsigned seed, const QDate &today)
{
    const QString root = base + QStringLiteral("distributor/");
    for (const char *name : kServerFolders)
        if (!QDir().mkpath(root + QString::fromLatin1(name)))
            throw kx::Error(QStringLiteral("Не удаётся создать папку %1%2").arg(root, QString::fromLatin1(name)));

    QTemporaryDir work;
    const QString table = work.filePath(QStringLiteral("price.dbf"));
    // The table gets kNewDrugs rows beyond priceRows. It lives in a temporary folder that is
    // removed when work goes out of scope.
    writePriceTable(table, priceRows + kNewDrugs, seed, today, true);
    SilentFeedback feedback;
    const QString package = exchange::ZipFiles(table, 8, QString(), -1, feedback);
    // An empty name means packing failed. rename moves the archive out of the temporary folder,
    // and it also fails if price.zip already exists.
    if (package.isEmpty() || !QFile::rename(package, root + QStringLiteral("price/price.zip")))
        throw kx::Error(QStringLiteral("Не удаётся записать пакет прайс-листа %1price/price.zip").arg(root));

    const config::IniFile ini(base + QStringLiteral("KXOrder.ini"));
    // Relative, so that the installation may move.
    ini.writeString(QStringLiteral("Server"), QStringLiteral("URL"), QStringLiteral("file:distributor/"));
}

} // namespace demo
