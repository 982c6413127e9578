// Tables created and restructured when the disk is full or the device fails:
// the table that was there stays whole and readable, no work file is left,
// and the error names the file in Russian.
#include "TestTables.h"

#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include "tests/support/CaseNames.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kx::testsupport::FailingWrites;
using kx::testsupport::SinkFault;
using kx::testsupport::SmallDisk;
using kx::testsupport::operator""_KiB;
using tables::FieldKind;
using tables::FieldSpecs;
using tables::Table;
using tables::TableError;
using tables::TableErrorKind;
using testing_tables::readFile;

// The Notes memo field is why each table here has a price.dbt beside price.dbf, and the tests
// compare that file byte for byte too.
const FieldSpecs kPriceFields{{QStringLiteral("IDRow"), FieldKind::Integer, 9},
                              {QStringLiteral("Name"), FieldKind::String, 60},
                              {QStringLiteral("Price1"), FieldKind::Float, 12, 2},
                              {QStringLiteral("Notes"), FieldKind::Memo}};

// A price list of `rows` rows with a memo file (the engine writes no memo values).
void makePrice(const QString &path, int rows)
{
    // The table is created first and then filled through a separate Table object. Notes is never
    // set, so every row's memo stays empty.
    tables::createTable(path, 4, kPriceFields);
    Table t(path);
    t.open();
    for (int i = 1; i <= rows; ++i) {
        t.append();
        t.field(u"IDRow").setInteger(i);
        t.field(u"Name").setString(QStringLiteral("Препарат №%1").arg(i));
        // For example, row 1 gets 11.5 and row 40 gets 50.5.
        t.field(u"Price1").setFloat(10.5 + i);
        t.post();
    }
}

// Every row as text: what a reader of the table sees.
QStringList rowsOf(const QString &path)
{
    // The table is opened read-only because the same snapshot is taken before and after the
    // failing write, and reading should leave the files as they were.
    Table t(path);
    t.setReadOnly(true);
    t.open();
    QStringList rows;
    // Each row becomes "IDRow|Name|Price1", so the list compares both the values and their order.
    for (t.first(); !t.eof(); t.next())
        rows << t.field(u"IDRow").asString() + u'|' + t.field(u"Name").asString() + u'|'
                + t.field(u"Price1").asString();
    return rows;
}

QStringList namesIn(const QString &folder)
{
    // Hidden and system files are listed too, so a leftover work file changes the list even if it
    // is a dot file. Sorting by name makes two listings compare equal only when they hold the same
    // files.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Every write under test moves the table to this structure: the four price fields plus an 18-wide
// float Zak with 8 decimals.
FieldSpecs withZak()
{
    FieldSpecs specs = kPriceFields;
    specs.push_back({QStringLiteral("Zak"), FieldKind::Float, 18, 8});
    return specs;
}

// Each entry is one way of writing over the price table, paired with the file whose write is made
// to fail.
struct TableWrite {
    const char *name;
    std::function<void(const QString &price)> write;
    const char *failingFile; // the file the failure names
};

const TableWrite kWrites[] = {
    {"restructure adding Zak", [](const QString &price) { tables::restructureTable(price, withZak()); }, "price_1.dbf"},
    {"restructure, its memo copy", [](const QString &price) { tables::restructureTable(price, withZak()); },
     "price_1.dbt"},
    {"table created over the old one",
     [](const QString &price) { tables::createTable(price, 4, withZak(), {.languageId = 0x26, .overwrite = true}); },
     "price.dbf"},
    {"its memo file",
     [](const QString &price) { tables::createTable(price, 4, withZak(), {.languageId = 0x26, .overwrite = true}); },
     "price.dbt"},
};

// Indexed by the enum's value, so this array must follow the order of SinkFault::Step. The
// "_close" name is never reached, because only Write, Flush and Sync are instantiated.
const char *stepName(SinkFault::Step step)
{
    static const char *const names[] = {"_write", "_flush", "_sync", "_close"};
    return names[step];
}

class FailingTableWrite : public ::testing::TestWithParam<std::tuple<TableWrite, SinkFault::Step>> {};

TEST_P(FailingTableWrite, LeavesTheOldTableReadable)
{
    // Everything a reader could notice is captured before the fault: the rows, the raw bytes of
    // both files and the folder listing.
    const auto &[write, step] = GetParam();
    QTemporaryDir dir;
    const QString price = dir.filePath(QStringLiteral("price.dbf"));
    makePrice(price, 40);
    const QStringList rows = rowsOf(price);
    const QByteArray dbf = readFile(price);
    const QByteArray dbt = readFile(dir.filePath(QStringLiteral("price.dbt")));
    const QStringList files = namesIn(dir.path());

    // The fault lives as long as `failing` does. It reports ENOSPC at the chosen step and is aimed
    // at the entry's file.
    FailingWrites failing({step, ENOSPC, 100, u'/' + QString::fromLatin1(write.failingFile)});
    try {
        write.write(price);
        // ADD_FAILURE is non-fatal, so the file checks below still run when the write wrongly
        // succeeds.
        ADD_FAILURE() << "the write did not fail";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableErrorKind::NoSpace);
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("На диске нет места: ") + dir.path() + u'/'
                                               + QString::fromLatin1(write.failingFile)))
            << e.userMessage().toStdString();
    }
    // Converting to std::string makes this compare the text rather than two char pointers.
    if (write.failingFile == std::string("price.dbt")) {
        // The table itself was written; its memo file stayed the old one.
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("price.dbt"))), dbt);
        return;
    }
    // The old table must be byte-identical, with no work file left and every row still readable.
    EXPECT_EQ(readFile(price), dbf);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("price.dbt"))), dbt);
    EXPECT_EQ(namesIn(dir.path()), files);
    EXPECT_EQ(rowsOf(price), rows);
}

// There are 4 writes times 3 steps, giving 12 cases.
INSTANTIATE_TEST_SUITE_P(Steps, FailingTableWrite,
                         ::testing::Combine(::testing::ValuesIn(kWrites),
                                            ::testing::Values(SinkFault::Write, SinkFault::Flush, SinkFault::Sync)),
                         [](const auto &info) {
                             // A case name is the entry name plus the step suffix, for example
                             // "restructure adding Zak" plus "_flush".
                             return kx::testsupport::caseName(std::string(std::get<0>(info.param).name)
                                                              + stepName(std::get<1>(info.param)));
                         });

// The real thing: a refresh that must restructure on a disk with no byte free.
TEST(TablesOnAFullDisk, RestructureAndCreateLeaveTheOldTable)
{
    // The test is skipped, not failed, where a small disk cannot be mounted.
    SmallDisk disk(512_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString price = disk.path(QStringLiteral("price.dbf"));
    makePrice(price, 40);
    const QStringList rows = rowsOf(price);
    const QByteArray dbf = readFile(price);
    // fill() must report a positive amount filled. Otherwise the writes below would not face a
    // full disk.
    ASSERT_GT(disk.fill(), 0);
    // The listing is taken after filling, so whatever fill() put on the disk counts as expected.
    const QStringList files = namesIn(disk.folder());

    // Only entries 0 and 2 are run: on a real disk the failing file cannot be chosen, so the
    // memo-targeted entries would repeat these.
    for (const TableWrite &write : {kWrites[0], kWrites[2]}) {
        SCOPED_TRACE(write.name);
        try {
            write.write(price);
            ADD_FAILURE() << "written on a full disk";
        } catch (const TableError &e) {
            EXPECT_EQ(e.kind(), TableErrorKind::NoSpace) << e.message().toStdString();
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("На диске нет места: ")))
                << e.userMessage().toStdString();
        }
        EXPECT_EQ(readFile(price), dbf);
        EXPECT_EQ(namesIn(disk.folder()), files);
        EXPECT_EQ(rowsOf(price), rows);
    }

    // Once space is freed, a restructure has to succeed with the same rows. This shows the failed
    // attempts left nothing in its way.
    disk.release();
    tables::restructureTable(price, withZak());
    EXPECT_EQ(rowsOf(price), rows);
}

} // namespace
