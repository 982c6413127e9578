/*
 * Creates a complete demo installation in a folder, refusing a folder that already holds one. It
 * makes the seven working folders, writes the demo tables, settings files and a distributor, and
 * can copy the program and its transfer library beside them. Tables that take the price table's
 * path are written after that table. Any failed folder or copy throws kx::Error partway, leaving
 * what was made so far.
 */
#include "DemoInstallation.h"

#include "DemoDistributor.h"
#include "DemoSettings.h"
#include "DemoTables.h"

#include "errors/KxError.h"
#include "tables/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace demo {

namespace {

// The same names as the default subfolders in WorkFolders.
const char *const kFolders[] = {"IN", "Out", "Invoice", "Reference", "Archiv", "Prescription", "Outboundn"};

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw kx::Error(QStringLiteral("Не удаётся создать папку %1").arg(QDir::toNativeSeparators(path)));
}

void copyExecutable(const QString &from, const QString &to)
{
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw kx::Error(QStringLiteral("Не удаётся скопировать %1 в %2").arg(from, to));
    // Execute bits for owner, group and others are added to whatever permissions the copy has.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

} // namespace

bool holdsInstallation(const QString &folder)
{
    const QString base = QDir(folder).absolutePath() + u'/';
    // Any one of the three files, matched regardless of case, counts as an installation.
    return tables::fileExistsNoCase(base + QStringLiteral("KXOrders.ini"))
        || tables::fileExistsNoCase(base + QStringLiteral("properties.ini"))
        || tables::fileExistsNoCase(base + QStringLiteral("IN/price.dbf"));
}

void createDemoInstallation(const QString &folder, const DemoOptions &options)
{
    if (holdsInstallation(folder))
        throw kx::Error(QStringLiteral("В папке %1 уже есть установка, она оставлена как есть").arg(folder));
    const QString base = QDir(folder).absolutePath() + u'/';
    makeFolder(base);
    for (const char *name : kFolders)
        makeFolder(base + QString::fromLatin1(name));

    const QDate today = QDate::currentDate();
    // The invoice number is the day of the year plus 1000. For example, 5 February is day 36 and
    // gives N1036.dbf.
    const QString invoice = QStringLiteral("N%1.dbf").arg(today.dayOfYear() + 1000);

    writePriceTable(base + QStringLiteral("IN/price.dbf"), options.priceRows, options.seed, today);
    writeNarcoticsPriceTable(base + QStringLiteral("Outboundn/PriceN.dbf"), today);
    writeNarcoticsCustomers(base + QStringLiteral("Outboundn/CustomerN.dbf"));
    writeSubCustomers(base + QStringLiteral("Reference/SubCustomer.dbf"));
    writeWorkScheme(base + QStringLiteral("Reference/WorkScheme.dbf"));
    writeMakers(base + QStringLiteral("Reference/Firms.dbf"));
    writeCountries(base + QStringLiteral("Reference/Countries.dbf"));
    writeInvoice(base + QStringLiteral("Invoice/") + invoice, base + QStringLiteral("IN/price.dbf"),
                 today.dayOfYear() + 1000, today.addDays(-2));
    writeArchive(base + QStringLiteral("Archiv/Archiv.dbf"), base + QStringLiteral("Archiv/ArchivPos.dbf"),
                 base + QStringLiteral("IN/price.dbf"), today);
    writePharmCom(base + QStringLiteral("Prescription/PharmCom.dbf"),
                  base + QStringLiteral("Prescription/PharmComP.dbf"), base + QStringLiteral("IN/price.dbf"));
    writePrescriptions(base + QStringLiteral("Prescription/"), today);
    writeOrderTemplate(base + QStringLiteral("order.dbf"));

    writeOrderMapping(base + QStringLiteral("Order.ini"));
    writeHeaderLayout(base + QStringLiteral("NoGridElm.ini"));
    writeProperties(base + QStringLiteral("properties.ini"), invoice);
    // The last refresh is set to yesterday at 08:30.
    writeSettingsFile(base + QStringLiteral("KXOrders.ini"), QDateTime(today.addDays(-1), QTime(8, 30)));

    writeDistributor(base, options.priceRows, options.seed, today);

    // Nothing is copied without an executable. The library is copied only when it exists beside
    // the given program.
    if (!options.executable.isEmpty()) {
        copyExecutable(options.executable, base + QStringLiteral("KXOrders"));
        // The transfer library is loaded from beside the program.
        const QString library = QFileInfo(options.executable).absolutePath() + QStringLiteral("/libKXOrder.so");
        if (QFileInfo::exists(library))
            copyExecutable(library, base + QStringLiteral("libKXOrder.so"));
    }
}

} // namespace demo
