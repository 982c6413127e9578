// Unpacked files and carry reports when the disk fills or the device fails:
// the file that was there stays, no temporary file is left, and the message
// names the file.
#include "ExchangeTestSupport.h"

#include "exchange/CarryReport.h"
#include "exchange/PackageUnzip.h"

#include "errors/KxError.h"
#include "tests/support/FailingWrites.h"

#include <QDir>

using namespace exchange;
using namespace exchange_test;
using kx::testsupport::FailingWrites;
using kx::testsupport::SinkFault;

namespace {

QStringList namesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

TEST(UnpackOnAFailingDevice, ThePreviousPriceListStays)
{
    for (const SinkFault::Step step : {SinkFault::Write, SinkFault::Flush, SinkFault::Sync}) {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        writeFile(folder + QStringLiteral("price.dbf"), "previous price list");
        makePackage(folder + QStringLiteral("price.zip"), {entry(QStringLiteral("price.dbf"), QString(100000, u'n'))});
        RecordingFeedback feedback;
        {
            FailingWrites failing({step, ENOSPC, 4096, QStringLiteral("/price.dbf")});
            UnzipFile(folder + QStringLiteral("price.zip"), QString(), true, feedback);
        }
        ASSERT_EQ(feedback.messages.size(), 1);
        EXPECT_TRUE(feedback.messages[0].startsWith(QStringLiteral("Ошибка при распаковке %1price.zip (На диске нет "
                                                                   "места: %1price.dbf")
                                                        .arg(folder)))
            << feedback.messages[0].toStdString();
        EXPECT_EQ(readFile(folder + QStringLiteral("price.dbf")), "previous price list");
        EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("price.dbf")});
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
            writeReportFile(table, report);
            ADD_FAILURE() << "the list was not refused";
        } catch (const kx::Error &e) {
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("На диске нет места: ") + list))
                << e.userMessage().toStdString();
        }
    }
    EXPECT_EQ(readFile(list), "earlier list");
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("price_перенос.txt")});
    EXPECT_EQ(writeReportFile(table, report), list);
    EXPECT_TRUE(QString::fromUtf8(readFile(list)).contains(QStringLiteral("Аспирин")));
}

} // namespace
