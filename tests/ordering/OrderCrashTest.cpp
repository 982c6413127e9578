// "Сформировать" killed (SIGKILL) at each of its file-changing system calls:
// after the recovery the next start runs, either the whole order exists
// (order file, archive rows, quantities cleared) or none of it does.
#include "tests/support/OrderFixtures.h"
#include "tests/support/SyscallKill.h"

#include "errors/KxError.h"
#include "ordering/OrderCreation.h"
#include "ordering/OrderInput.h"
#include "ordering/OrderJournal.h"

#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kx::testsupport;

namespace {

// A fixed time, so every run builds the same order whatever the clock says.
const QDateTime kNow(QDate(2008, 3, 10), QTime(14, 30));

// Recursive copy of files and folders. A failed copy ends only this call, through ASSERT in a void
// function.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyTree(f.filePath(), to + u'/' + f.fileName());
        else
            ASSERT_TRUE(QFile::copy(f.filePath(), to + u'/' + f.fileName()));
    }
}

// An installation whose archive holds two orders (positions indexed by the
// archive window's tags) and whose price table has three ordered rows.
struct Model {
    Installation inst;
    // Two archived orders, numbered 1 and 2, and four positions. Parent is 1 + i / 3, so positions
    // 1 and 2 belong to order 1 and positions 3 and 4 to order 2. Drugs are 101 to 104.
    Model()
    {
        createArchive(inst.archive(), {{1, 1, QDate(2008, 1, 5)}, {2, 2, QDate(2008, 2, 1)}});
        {
            // The braces end this table's life before the template and the price table are made.
            tables::Table positions(inst.archive() + "ArchivPos.dbf");
            positions.addIndexDef(QStringLiteral("Statist"), QStringLiteral("Drug"));
            positions.addIndexDef(QStringLiteral("Detail"), QStringLiteral("Parent"));
            positions.open();
            for (int i = 1; i <= 4; ++i) {
                positions.append();
                positions.field(QStringLiteral("IDRow")).setInteger(i);
                positions.field(QStringLiteral("Parent")).setInteger(1 + i / 3);
                positions.field(QStringLiteral("Drug")).setInteger(100 + i);
                positions.post();
            }
        }
        createTemplate(inst.program());
        config::IniFile(inst.program() + "Order.ini")
            .writeString(QStringLiteral("Association"), QStringLiteral("Qnt"), QStringLiteral("Zak"));
        // Three rows hold a quantity and Бинт holds none. A whole order therefore has three lines
        // and three archive positions.
        createPriceTable(inst.price() + "price.dbf",
                         {{.name = QStringLiteral("Анальгин"), .zak = 2, .price1 = 10.5, .code = 101},
                          {.name = QStringLiteral("Бинт"), .price1 = 3, .code = 102},
                          {.name = QStringLiteral("Вата"), .zak = 1, .price1 = 4, .code = 103},
                          {.name = QStringLiteral("Грелка"), .zak = 3, .price1 = 0.125, .code = 104}});
    }
};

// The folder above the program folder, resolved. It holds prog/, arch/, in/ and out/, which
// inputFor and quantities use.
QString root(const QString &folder) { return QFileInfo(folder + "..").canonicalFilePath() + u'/'; }

ordering::OrderInput inputFor(const QString &base, tables::Table &prices)
{
    // The caller must keep `prices` open and alive while the input is used, since only its address
    // is stored.
    ordering::OrderInput in;
    in.prices = &prices;
    in.priceField = QStringLiteral("Price1");
    in.consignee = QStringLiteral("Аптека №1");
    in.consigneeId = 12;
    in.markupId = 3;
    in.subCustomerId = 5;
    in.programFolder = base + "prog/";
    in.archiveFolder = base + "arch/";
    in.ordersFolder = base + "out/";
    in.now = kNow;
    return in;
}

// In a child: one order creation, armed to die at call `killAt` (0: never).
int createInChild(const QString &base, int killAt, int *counter)
{
    // Flushing before fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child leaves through _exit, so neither its destructors nor the test framework run twice.
    // Any exception gives exit code 2, success gives 0, and a kill shows as a signal in the
    // status.
    if (pid == 0) {
        try {
            tables::Table prices(base + "in/price.dbf");
            prices.open();
            prices.setFilter(QStringLiteral("Zak<>0"));
            prices.setFiltered(true);
            prices.first();
            // Armed only after the table is opened and filtered, so only the creation's own calls
            // are counted toward killAt.
            kx::testsupport::syscallkill::arm(kx::testsupport::syscallkill::All, killAt, counter);
            ordering::CreateOrder(inputFor(base, prices));
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    // The raw waitpid status. Callers decode it with WIFEXITED, WIFSIGNALED and their companions.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::vector<QVariant> quantities(const QString &base)
{
    std::vector<QVariant> out;
    // The ZAK value of every price record in stored order.
    for (const StoredRecord &r : readAll(base + "in/price.dbf"))
        out.push_back(r.at("ZAK"));
    return out;
}

// Tag entries in key order, as the archive window reads them.
int tagEntries(const QString &path, const QString &tag)
{
    // Walks the records through the named tag. Comparing the count with the record count shows
    // whether the tag has one entry per record.
    tables::Table t(path);
    t.setIndexName(tag);
    t.open();
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    return n;
}

} // namespace

TEST(OrderCrash, KilledAtAnyFileCallLeavesTheWholeOrderOrNone)
{
    Model model;
    const QString modelBase = root(model.inst.program());
    QTemporaryDir runs;
    // Snapshots of the untouched model, the expected state when none of the order survives.
    const auto before = quantities(modelBase);
    const auto headersBefore = readAll(modelBase + "arch/Archiv.dbf");
    const auto positionsBefore = readAll(modelBase + "arch/ArchivPos.dbf");

    // A run without a kill counts the calls.
    int *counter = kx::testsupport::syscallkill::sharedCounter();
    ASSERT_NE(counter, nullptr);
    const QString dry = runs.filePath(QStringLiteral("dry/"));
    copyTree(modelBase, dry);
    const int status = createInChild(dry, 0, counter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read by the parent after the child has exited: the number of calls a complete creation
    // makes.
    const int calls = *counter;
    ASSERT_GT(calls, 10);
    ASSERT_TRUE(QFileInfo::exists(dry + "out/Z5_3.dbf"));

    // Every call up to 150, then every third: bounded for CI.
    int whole = 0;
    int none = 0;
    // For example, with 200 calls: k runs 1 to 150 one by one, then 153, 156 and so on up to 198.
    for (int k = 1; k <= calls; k += k < 150 ? 1 : 3) {
        SCOPED_TRACE(k);
        const QString base = runs.filePath(QStringLiteral("run%1/").arg(k));
        copyTree(modelBase, base);
        const int s = createInChild(base, k, counter);
        // Every run must die by SIGKILL. A normal exit means call k was never reached.
        ASSERT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL) << "call " << k << " of " << calls << " not reached";

        // The next start.
        ordering::RecoverOrderCreation(base + "prog/");
        EXPECT_FALSE(QFileInfo::exists(ordering::orderJournalPath(base + "prog/")));
        EXPECT_FALSE(QFileInfo::exists(base + "prog/orderN.dbf"));
        const auto headers = readAll(base + "arch/Archiv.dbf");
        const auto positions = readAll(base + "arch/ArchivPos.dbf");
        const QStringList files = QDir(base + "out/").entryList(QDir::Files);
        // An empty out folder classes the run as "none": archive and quantities must match the
        // snapshots exactly.
        if (files.isEmpty()) {
            ++none;
            EXPECT_EQ(headers, headersBefore);
            EXPECT_EQ(positions, positionsBefore);
            EXPECT_EQ(quantities(base), before);
        } else {
            ++whole;
            // Whole: one order file with three lines, a new header numbered 3 after 1 and 2, three
            // more positions, and every quantity empty or 0.
            EXPECT_EQ(files, QStringList{QStringLiteral("Z5_3.dbf")});
            EXPECT_EQ(readAll(base + "out/Z5_3.dbf").size(), 3u);
            ASSERT_EQ(headers.size(), headersBefore.size() + 1);
            EXPECT_EQ(headers.back().at("NUMZ").toInt(), 3);
            EXPECT_EQ(positions.size(), positionsBefore.size() + 3);
            for (const QVariant &q : quantities(base))
                EXPECT_TRUE(q.isNull() || q.toDouble() == 0) << q.toString().toStdString();
        }
        // The archive's index is whole either way.
        for (const char *tag : {"Statist", "Detail"})
            EXPECT_EQ(tagEntries(base + "arch/ArchivPos.dbf", QString::fromLatin1(tag)), int(positions.size())) << tag;
        // Each copy is removed once checked, so disk use stays at about one run.
        QDir(base).removeRecursively();
    }
    // Both outcomes must occur, or the kill points never straddled the moment the order becomes
    // final.
    EXPECT_GT(whole, 0);
    EXPECT_GT(none, 0);
    std::printf("%d file calls; killed runs left the whole order %d times, none of it %d times\n", calls, whole, none);
}

// The next "Сформировать" deals with an earlier creation cut off first, says
// what it did, and numbers its own order after it.
TEST(OrderCrash, NextOrderFinishesOrUndoesTheCutOffOneFirst)
{
    Model model;
    const QString modelBase = root(model.inst.program());
    QTemporaryDir runs;
    int *counter = kx::testsupport::syscallkill::sharedCounter();
    ASSERT_NE(counter, nullptr);
    const QString dry = runs.filePath(QStringLiteral("dry/"));
    copyTree(modelBase, dry);
    ASSERT_EQ(createInChild(dry, 0, counter), 0);
    const int calls = *counter;
    struct Case {
        int killAt;
        const char *says;
        int number; // of the next order
        int positions;
    } cases[] = {{calls / 2, "отменено", 3, 3}, {calls, "завершено", 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        const QString base = runs.filePath(QStringLiteral("run%1/").arg(c.killAt));
        copyTree(modelBase, base);
        ASSERT_TRUE(WIFSIGNALED(createInChild(base, c.killAt, counter)));
        ASSERT_TRUE(QFileInfo::exists(ordering::orderJournalPath(base + "prog/")));
        tables::Table prices(base + "in/price.dbf");
        prices.open();
        prices.setFilter(QStringLiteral("Zak<>0"));
        prices.setFiltered(true);
        prices.first();
        // CreateOrder deals with the leftover journal itself before its own order and reports that
        // in `recovered`.
        const ordering::CreatedOrder next = ordering::CreateOrder(inputFor(base, prices));
        EXPECT_TRUE(next.recovered.contains(QString::fromUtf8(c.says))) << next.recovered.toStdString();
        EXPECT_EQ(next.number, c.number);
        EXPECT_EQ(next.positions, c.positions);
        EXPECT_FALSE(QFileInfo::exists(ordering::orderJournalPath(base + "prog/")));
    }
}

TEST(OrderCrash, UnreadableJournalIsReportedAndKept)
{
    QTemporaryDir dir;
    const QString journal = ordering::orderJournalPath(dir.path());
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("number=3\nid=4\n"); // cut off: no end mark
    f.close();
    // Recovery must throw and name the journal's path. Reaching the next line means no error came.
    try {
        ordering::RecoverOrderCreation(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const kx::Error &e) {
        EXPECT_TRUE(e.message().contains(journal)) << e.message().toStdString();
    }
    // The unreadable journal stays on disk after the error.
    EXPECT_TRUE(QFileInfo::exists(journal));
}
