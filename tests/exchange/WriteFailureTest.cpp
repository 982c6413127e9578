// Unpacked files and carry reports when the disk fills or the device fails:
// the file that was there stays, no temporary file is left, and the message
// names the file.
#include "ExchangeTestSupport.h"

#include "exchange/CarryReport.h"
#include "exchange/IncomingRefresh.h"
#include "exchange/PackageUnzip.h"
#include "exchange/PriceChanges.h"

#include "errors/KxError.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/SmallDisk.h"

#include <QDir>

using namespace exchange;
using namespace exchange_test;
using kx::testsupport::FailingWrites;
using kx::testsupport::SinkFault;
using kx::testsupport::SmallDisk;
using kx::testsupport::operator""_MiB;

namespace {

// Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
// fail the comparison.
QStringList namesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The disk is at fault, not the package: it stays for the next attempt.
TEST(UnpackOnAFailingDevice, ThePreviousPriceListAndThePackageStay)
{
    // The same failure is injected at each of three write stages, and every pass gets a fresh
    // directory.
    for (const SinkFault::Step step : {SinkFault::Write, SinkFault::Flush, SinkFault::Sync}) {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        writeFile(folder + QStringLiteral("price.dbf"), "previous price list");
        // The package holds a new price.dbf whose content differs from the previous file.
        makePackage(folder + QStringLiteral("price.zip"), {entry(QStringLiteral("price.dbf"), QString(100000, u'n'))});
        RecordingFeedback feedback;
        {
            FailingWrites failing({step, ENOSPC, 4096, QStringLiteral("/price.dbf")});
            UnzipFile(folder + QStringLiteral("price.zip"), QString(), true, feedback);
        }
        ASSERT_EQ(feedback.messages.size(), 1);
        // The message names the package and, inside the parentheses, the full path of the file
        // that could not be written.
        EXPECT_TRUE(feedback.messages[0].startsWith(
            QStringLiteral("Пакет %1price.zip не распакован (На диске нет места: %1price.dbf").arg(folder)))
            << feedback.messages[0].toStdString();
        // The previous price.dbf is unchanged in content, whatever stage failed.
        EXPECT_EQ(readFile(folder + QStringLiteral("price.dbf")), "previous price list");
        // Only the two original files remain: no temporary is left, and the package is kept for
        // the next attempt.
        EXPECT_EQ(namesIn(folder), (QStringList{QStringLiteral("price.dbf"), QStringLiteral("price.zip")}));
    }
}

TEST(CarryReportOnAFailingDevice, RaisesAndKeepsTheEarlierList)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("price.dbf"));
    const QString list = dir.filePath(QStringLiteral("price_перенос.txt"));
    writeFile(list, "earlier list");
    CarryReport report;
    report.dropped.append(
        {QStringLiteral("price.dbf"), QStringLiteral("17"), QStringLiteral("Аспирин"), QStringLiteral("Zak=3")});

    {
        FailingWrites failing({SinkFault::Flush, ENOSPC, 0, {}});
        try {
            // writeReportFile must throw here. Reaching the next line means the failure went
            // unreported.
            writeReportFile(table, report);
            ADD_FAILURE() << "the list was not refused";
        } catch (const kx::Error &e) {
            // The message starts with the disk-full text followed by the list's full path.
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("На диске нет места: ") + list))
                << e.userMessage().toStdString();
        }
    }
    // The earlier list keeps its content after the failed write.
    EXPECT_EQ(readFile(list), "earlier list");
    // The directory still holds only the earlier list, so no temporary or half-written file was
    // left.
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("price_перенос.txt")});
    // Without the injected fault the same call succeeds and returns the list path, which comes
    // from the table's base name.
    EXPECT_EQ(writeReportFile(table, report), list);
    EXPECT_TRUE(QString::fromUtf8(readFile(list)).contains(QStringLiteral("Аспирин")));
}

// The list of price changes cannot be written: the refresh says so, naming
// the list, and keeps the old copy, from which the next start carries again.
TEST(PriceChangesOnAFailingDevice, TheRefreshFailsNamingTheListAndKeepsTheOldCopy)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/IN/");
    QDir().mkpath(folder);
    const QString properties = dir.filePath(QStringLiteral("properties.ini"));
    writePriceEntries(properties);
    std::vector<PriceRow> rows{{1, QStringLiteral("Аспирин"), 3, 100}, {2, QStringLiteral("Валидол"), 1, 50}};
    // The old copy, with Zak, holds the prices 100 and 50.
    createPrice(folder + QStringLiteral("price.old"), rows);
    // Only Аспирин's price changes, from 100 to 120, and the new table is built without Zak.
    rows[0].price = 120;
    createPrice(folder + QStringLiteral("price.dbf"), rows, false);
    const QByteArray old = readFile(folder + QStringLiteral("price.old"));
    // The watch names the price column whose changes go into a separate list.
    const PriceWatch watch{QStringLiteral("Price1"), {}};
    RecordingFeedback feedback;
    {
        // The fault hits only the file whose name ends in _изменения.txt, so the tables themselves
        // are written normally.
        FailingWrites failing({SinkFault::Sync, EIO, 0, QStringLiteral("_изменения.txt")});
        try {
            // With the watch passed in, the refresh must also write the price-changes list, and
            // failing to write it makes the refresh throw.
            RefreshIncomingTables(folder, properties, feedback, &watch);
            ADD_FAILURE() << "the refresh went on without its list";
        } catch (const kx::Error &e) {
            // The message names the full path of the list: the table's base name followed by
            // _изменения.txt.
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("Не удалось записать файл ") + folder
                                                   + QStringLiteral("price_изменения.txt")))
                << e.userMessage().toStdString();
        }
    }
    // price.old is byte-for-byte unchanged, so the next run can still carry from it.
    EXPECT_EQ(readFile(folder + QStringLiteral("price.old")), old);
    // No partly written list or temporary file is left beside the two tables.
    EXPECT_EQ(namesIn(folder), (QStringList{QStringLiteral("price.dbf"), QStringLiteral("price.old")}));
    RefreshIncomingTables(folder, properties, feedback, &watch);
    // The retry carries Zak 3 and 1 by key.
    EXPECT_EQ(zakColumn(folder + QStringLiteral("price.dbf")), (std::vector<std::optional<double>>{3, 1}));
    const auto listed = readPriceChanges(priceChangesPath(folder + QStringLiteral("price.dbf")));
    ASSERT_TRUE(listed.has_value());
    // Only Аспирин went up, 100 to 120, so the list holds one dearer entry.
    ASSERT_EQ(listed->dearer.size(), 1);
    EXPECT_EQ(listed->dearer[0].name, QStringLiteral("Аспирин"));
}

// A received price list without the quantity column on a disk with no byte
// free: the restructure that would add the column fails, and both the new
// list and the previous one with the typed quantities stay readable.
TEST(RefreshOnAFullDisk, ThePriceListStaysReadableAndTheOldCopyStays)
{
    SmallDisk disk(1_MiB);
    // The test is skipped where a small disk cannot be mounted.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString folder = disk.path(QStringLiteral("IN"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString properties = disk.path(QStringLiteral("properties.ini"));
    writePriceEntries(properties);
    std::vector<PriceRow> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({i, QStringLiteral("Препарат %1").arg(i), i % 3 ? std::nullopt : std::optional<double>(i)});
    createPrice(folder + QStringLiteral("/price.old"), rows);
    // The received table has no Zak column, so carrying into it needs a restructure that must
    // write a work file.
    createPrice(folder + QStringLiteral("/price.dbf"), rows, false);
    const QByteArray received = readFile(folder + QStringLiteral("/price.dbf"));
    const QByteArray old = readFile(folder + QStringLiteral("/price.old"));
    // fill() must report a positive amount, or the disk would not really be full.
    ASSERT_GT(disk.fill(), 0);

    RecordingFeedback feedback;
    try {
        RefreshIncomingTables(folder, properties, feedback);
        ADD_FAILURE() << "refreshed on a full disk";
    } catch (const kx::Error &e) {
        // The restructure's work file, then the table it was for.
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("На диске нет места: ") + folder))
            << e.userMessage().toStdString();
        // The message also says which table's restructure failed.
        EXPECT_TRUE(
            e.userMessage().contains(QStringLiteral("Cannot restructure ") + folder + QStringLiteral("/price.dbf")))
            << e.userMessage().toStdString();
    }
    // Both files are byte-for-byte the same as before the refresh.
    EXPECT_EQ(readFile(folder + QStringLiteral("/price.dbf")), received);
    EXPECT_EQ(readFile(folder + QStringLiteral("/price.old")), old);
    tables::Table price(folder + QStringLiteral("/price.dbf"));
    // The table is opened read-only, which needs no free space, to show it is still readable with
    // all 40 records.
    price.setReadOnly(true);
    price.open();
    EXPECT_EQ(price.recordCount(), 40u);
    EXPECT_EQ(zakColumn(folder + QStringLiteral("/price.old"))[2], std::optional<double>(3));

    // Once space is freed, the same refresh succeeds and Zak 3 reaches the third row.
    disk.release();
    RefreshIncomingTables(folder, properties, feedback);
    EXPECT_EQ(zakColumn(folder + QStringLiteral("/price.dbf"))[2], std::optional<double>(3));
}

} // namespace
