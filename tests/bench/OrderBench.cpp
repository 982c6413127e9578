// Benchmark of order creation and totals over a generated price list of ROWS
// rows (100 000 by default), one in fifty with a quantity: run by hand, not a
// test. Prints one line per measurement; repeated ones as median and 90th
// percentile.
//   build/tests/bench/ordering_bench [ROWS]
#include "ordering/ClearQuantities.h"
#include "ordering/OrderArchive.h"
#include "ordering/OrderCreation.h"
#include "ordering/OrderFileWriter.h"
#include "ordering/OrderMapping.h"
#include "ordering/OrderPricing.h"

#include "schema/ArchiveLayout.h"
#include "schema/Catalogue.h"
#include "schema/OrderLayout.h"
#include "schema/PriceFields.h"
#include "schema/PriceLayout.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using tables::FieldKind;
namespace price = schema::price;

namespace {

// Set from the first argument before any table is made, and read by createPrices for its row
// count.
int kRows = 100000;
constexpr int kEveryOrdered = 50; // one row in fifty has a quantity

// Fills a new price table with kRows rows: prices cycle over i % 100, and rows whose index is a
// multiple of kEveryOrdered get a quantity. For 100 000 rows that is 2 000 ordered rows.
void createPrices(const QString &path)
{
    tables::createTable(path, price::kLevel, price::fields(3));
    tables::Table t(path);
    t.open();
    for (int i = 0; i < kRows; ++i) {
        t.append();
        t.field(price::kName).setString(QStringLiteral("ПРЕПАРАТ %1 таблетки 10 мг").arg(i));
        t.field(price::kFirm).setString(QStringLiteral("Фирма %1").arg(i % 300));
        t.field(price::kCntr).setString(QStringLiteral("Россия"));
        t.field(price::kCodePst).setInteger(100000 + i);
        t.field(price::kQnt).setFloat(50);
        t.field(price::priceColumn(1)).setFloat(10 + i % 100);
        t.field(price::priceColumn(2)).setFloat(11 + i % 100);
        t.field(price::priceColumn(3)).setFloat(12 + i % 100);
        // Row 0 gets Zak 1 and row 50 gets 1 + 50 % 7 = 2, so every quantity lies in 1..7 and is
        // never zero.
        if (i % kEveryOrdered == 0)
            t.field(price::kZak).setFloat(1 + i % 7);
        t.post();
    }
}

// Lays out the archive header and position tables, the order template in the program folder, and
// the Order.ini association that OrderMapping::read looks up later. There, plain values name price
// fields and @ values name order-level data.
void createFolders(const QString &program, const QString &archive)
{
    tables::createTable(QDir(archive).filePath(schema::kArchive), schema::archive::kLevel,
                        schema::archive::headerFields());
    tables::createTable(QDir(archive).filePath(schema::kArchivePositions), schema::archive::kLevel,
                        schema::archive::positionFields());
    tables::createTable(QDir(program).filePath(schema::kOrderTemplate), schema::order::kTemplateLevel,
                        schema::order::templateFields());
    QFile mapping(QDir(program).filePath(QStringLiteral("Order.ini")));
    if (mapping.open(QIODevice::WriteOnly))
        mapping.write("[Association]\nNumZ=@номер заказа\nDateZ=@дата\nQnt=Zak\nPrice=@цена\nComment=@комментарий\n");
}

// Divides by times so a loop of calls can be reported as a mean per call; the default of 1 prints
// the total.
void report(const char *what, qint64 nanoseconds, int times = 1)
{
    std::printf("%-55s %10.3f ms\n", what, double(nanoseconds) / 1e6 / times);
}

// Takes the runs by value and sorts them, so the median is the middle element and the 90th
// percentile is index size * 9 / 10. With 11 runs these are indexes 5 and 9; with 1000, indexes
// 500 and 900.
void reportRuns(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-55s %10.3f ms (90th percentile %.3f, %zu runs)\n", what, ms[ms.size() / 2], ms[ms.size() * 9 / 10],
                ms.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // std::max keeps a zero or non-numeric argument from giving an empty table; atoi yields 0
    // there, which becomes 1 row.
    if (argc > 1)
        kRows = std::max(1, std::atoi(argv[1]));
    // Every folder and file below is made inside this directory, which is removed when main
    // returns.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("prog")), archive = dir.filePath(QStringLiteral("arch")),
                  orders = dir.filePath(QStringLiteral("out"));
    for (const QString &f : {program, archive, orders})
        QDir().mkpath(f);
    const QString pricePath = dir.filePath(QStringLiteral("price.dbf"));
    createPrices(pricePath);
    createFolders(program, archive);

    tables::Table prices(pricePath);
    prices.open();
    // The pricing is attached before any timing, so all the later edits and posts run with it in
    // place.
    ordering::OrderPricing pricing(prices, price::priceColumn(1));
    pricing.attach();
    QElapsedTimer timer;

    timer.start();
    // The first figure covers both learning the ordered rows and the first totals, since the timer
    // is not restarted between them.
    pricing.keepOrderedRows(prices.visibleRecords());
    pricing.RecountTotals();
    std::printf("%d rows, %zu with a quantity\n", kRows, pricing.orderedRows().size());
    report("the ordered rows learnt from the rows in view, totals", timer.nsecsElapsed());
    {
        // What an order window's opening walks: the rows in view with the ordered ones among them, once.
        std::vector<double> walks;
        // No filter is set yet, so each walk should list all kRows rows; a different count is
        // printed, not thrown.
        for (int i = 0; i < 11; ++i) {
            timer.start();
            const std::size_t rows = pricing.learnRowsInView().size();
            walks.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (rows != std::size_t(kRows))
                std::printf("  the walk gave %zu rows\n", rows);
        }
        reportRuns("one walk: the rows in view and the ordered rows", walks);
    }
    {
        // A markup switch: the totals over the kept ordered rows at another price.
        std::vector<double> recounts;
        for (int i = 0; i < 21; ++i) {
            timer.start();
            pricing.RecountTotals();
            recounts.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        reportRuns("RecountTotals over the kept ordered rows", recounts);
    }

    // From here the table shows only rows with a quantity, and the steps and the order below work
    // on this view.
    prices.setFilter(QStringLiteral("Zak<>0"));
    prices.setFiltered(true);
    timer.start();
    prices.first();
    const std::size_t inView = prices.visibleRecords().size();
    report("order view (filter Zak<>0) first row and row list", timer.nsecsElapsed());
    std::printf("  rows in the order view: %zu\n", inView);

    constexpr int kPosts = 1000;
    std::vector<double> posts;
    // Each post rewrites the current row with 1 + i % 5, which stays in 1..5. The row therefore
    // keeps a nonzero Zak and never drops out of the Zak<>0 view.
    for (int i = 0; i < kPosts; ++i) {
        timer.start();
        prices.edit();
        prices.field(price::kZak).setFloat(1 + i % 5);
        prices.post();
        posts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportRuns("quantity post with totals update, each", posts);

    ordering::OrderInput in;
    in.prices = &prices;
    in.priceField = pricing.priceField();
    in.consignee = QStringLiteral("Аптека");
    in.consigneeId = 1;
    in.markupId = 1;
    in.subCustomerId = 5;
    in.programFolder = program;
    in.archiveFolder = archive;
    in.ordersFolder = orders;
    // One timestamp serves the separate steps and the full order, so both see the same date.
    in.now = QDateTime::currentDateTime();
    {
        // The steps one by one, on copies, to see where the time goes.
        timer.start();
        const std::vector<std::uint32_t> rows = ordering::orderedRows(prices);
        report("  step: rows with a quantity", timer.nsecsElapsed());
        // The order file is written into a copy of the template, so the template stays unchanged
        // for CreateOrder below.
        const QString copy = QDir(program).filePath(QStringLiteral("bench-copy.dbf"));
        QFile::copy(QDir(program).filePath(QStringLiteral("order.dbf")), copy);
        timer.start();
        const QStringList fields{QStringLiteral("NumZ"),   QStringLiteral("DateZ"), QStringLiteral("CodePst"),
                                 QStringLiteral("PayID"),  QStringLiteral("Date"),  QStringLiteral("Podr"),
                                 QStringLiteral("Qnt"),    QStringLiteral("Price"), QStringLiteral("PodrCD"),
                                 QStringLiteral("Comment")};
        const auto mapping = ordering::OrderMapping::read(program, fields);
        ordering::WriteOrderFile(copy, mapping, in, rows, 1);
        report("  step: order file", timer.nsecsElapsed());
        QFile::remove(copy);
        // The archive tables are copied into a scratch folder, so this step's rows never reach the
        // archive that CreateOrder writes.
        QTemporaryDir scratch;
        QFile::copy(QDir(archive).filePath(QStringLiteral("Archiv.dbf")),
                    scratch.filePath(QStringLiteral("Archiv.dbf")));
        QFile::copy(QDir(archive).filePath(QStringLiteral("ArchivPos.dbf")),
                    scratch.filePath(QStringLiteral("ArchivPos.dbf")));
        ordering::OrderArchive a(scratch.path());
        timer.start();
        a.ArchiveOrder(in, rows, a.nextNumbers(in.now));
        report("  step: archive rows", timer.nsecsElapsed());
    }
    timer.start();
    // Run last, because its clearing step empties the quantities that the step-by-step
    // measurements above rely on.
    const ordering::CreatedOrder created = ordering::CreateOrder(in);
    report("create an order (archive, order file, clearing)", timer.nsecsElapsed());
    std::printf("  positions: %d, file %s\n", created.positions, qPrintable(created.filePath));
    return 0;
}
