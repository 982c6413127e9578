// The ordering assistant's core: the archived history of each drug, its
// usual quantity, the proposed order and the check before an order is made.
#include "tests/support/OrderFixtures.h"

#include "ordering/AddQuantities.h"
#include "ordering/OrderCheck.h"
#include "ordering/OrderHistory.h"
#include "ordering/OrderProposal.h"

#include "tables/Table.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kx::testsupport;

namespace {

ordering::OrderedPosition position(std::int64_t drug, double quantity, double price,
                                   std::optional<double> stock = std::nullopt)
{
    ordering::OrderedPosition p;
    p.drug = drug;
    p.quantity = quantity;
    p.price = price;
    p.stock = stock;
    return p;
}

ordering::PriceFacts facts(std::uint32_t recno, const QString &name)
{
    ordering::PriceFacts f;
    f.recno = recno;
    f.name = name;
    return f;
}

const QDate kToday(2026, 12, 13);

// An archive of orders (IDRow, NumZ, DateZ) with their positions.
void writeArchive(const QString &folder, const std::vector<ArchiveHeader> &orders,
                  const std::vector<ArchivedLine> &lines)
{
    createArchive(folder, orders);
    appendArchivedLines(folder, lines, QStringLiteral("Препарат "));
}

ordering::DrugRecord drugOrders(const std::vector<std::pair<QDate, double>> &orders)
{
    ordering::DrugRecord record;
    int id = 0;
    for (const auto &[date, quantity] : orders)
        record.orders.push_back({++id, id, date, quantity});
    return record;
}

TEST(OrderHistory, MedianOfQuantities)
{
    struct Case {
        std::vector<double> quantities;
        double median;
    };
    for (const Case &c :
         std::vector<Case>{{{}, 0}, {{7}, 7}, {{5, 1, 3}, 3}, {{4, 1, 3, 10}, 3.5}, {{2, 2, 2, 50}, 2}, {{9, 1}, 5}}) {
        SCOPED_TRACE(::testing::PrintToString(c.quantities));
        EXPECT_DOUBLE_EQ(ordering::medianQuantity(c.quantities), c.median);
    }
}

// Positions of one drug in one order count as one order; orders come oldest
// first whatever their stored order; a cut-off date and a drug filter leave
// the rest out; orders of unknown headers are passed over.
TEST(OrderHistory, ReadFromTheArchiveTables)
{
    QTemporaryDir dir;
    writeArchive(dir.path(), {{1, 1, QDate(2026, 10, 20)}, {2, 2, QDate(2026, 9, 1)}, {3, 3, QDate(2026, 12, 1)}},
                 {{1, 100, 2}, {1, 100, 3}, {1, 200, 1}, {2, 100, 4}, {3, 100, 1}, {9, 100, 50}});
    ordering::OrderHistory all = ordering::readOrderHistory(dir.path());
    ASSERT_EQ(all.size(), 2);
    const ordering::DrugRecord &drug = all[100];
    EXPECT_EQ(drug.name, QStringLiteral("Препарат 100"));
    ASSERT_EQ(drug.orders.size(), 3u);
    EXPECT_EQ(drug.orders[0].date, QDate(2026, 9, 1));
    EXPECT_DOUBLE_EQ(drug.orders[0].quantity, 4);
    EXPECT_DOUBLE_EQ(drug.orders[1].quantity, 5); // 2 + 3 in order 1
    EXPECT_EQ(drug.orders[2].number, 3);

    const ordering::OrderHistory recent =
        ordering::readOrderHistory(dir.path(), QDate(2026, 10, 1), [](std::int64_t code) { return code == 100; });
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[100].orders.size(), 2u);

    EXPECT_TRUE(ordering::readOrderHistory(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(OrderProposal, ProposedQuantity)
{
    struct Case {
        double ordered;
        int months;
        double inOrder;
        int proposed;
    };
    for (const Case &c :
         std::vector<Case>{{12, 6, 0, 2}, // exactly 2 a month
                           {13, 6, 0, 3}, // rounded up
                           {13, 6, 1, 2}, // less what is in the order
                           {13, 6, 5, 0}, // never below 0
                           {0.3 + 0.6 + 0.1 + 5, 6, 0, 1}, // a sum a hair above a whole number is that number
                           {5, 1, 0, 5}}) {
        SCOPED_TRACE(::testing::Message() << c.ordered << "/" << c.months << "-" << c.inOrder);
        EXPECT_EQ(ordering::proposedQuantity(c.ordered, c.months, c.inOrder), c.proposed);
    }
}

// Months up to today's, newest last; drugs ordered fewer than twice in them
// are left out; those the list lacks come last, without a proposal.
TEST(OrderProposal, LinesFromHistoryAndPriceList)
{
    ordering::OrderHistory history;
    history.insert(1, drugOrders({{QDate(2026, 7, 5), 4}, {QDate(2026, 11, 2), 6}, {QDate(2026, 12, 1), 2}}));
    history.insert(2, drugOrders({{QDate(2026, 12, 3), 9}})); // once: left out
    history.insert(3, drugOrders({{QDate(2025, 1, 3), 9}, {QDate(2026, 11, 3), 1}})); // once in the months
    history.insert(4, drugOrders({{QDate(2026, 10, 3), 3}, {QDate(2026, 10, 20), 3}}));
    history[4].name = QStringLiteral("Исчезнувший");
    ordering::PriceFactsByDrug prices;
    ordering::PriceFacts bandageFacts = facts(11, QStringLiteral("Бинт"));
    bandageFacts.firm = QStringLiteral("Ф");
    bandageFacts.inOrder = 1;
    bandageFacts.price = 10.5;
    prices.insert(1, bandageFacts);
    prices.insert(2, facts(12, QStringLiteral("Анальгин")));
    prices.insert(3, facts(13, QStringLiteral("Вата")));

    const std::vector<ordering::ProposalLine> lines = ordering::proposeOrder(history, prices, 6, kToday);
    ASSERT_EQ(lines.size(), 2u);
    const ordering::ProposalLine &bandage = lines[0];
    EXPECT_EQ(bandage.name, QStringLiteral("Бинт"));
    EXPECT_TRUE(bandage.inPrice);
    EXPECT_EQ(bandage.row.recno, 11u);
    EXPECT_EQ(bandage.monthly, (std::vector<double>{4, 0, 0, 0, 6, 2})); // July to December
    EXPECT_EQ(bandage.orders, 3);
    EXPECT_DOUBLE_EQ(bandage.usual, 4);
    EXPECT_EQ(bandage.proposed, 1); // 12 / 6 = 2, less 1 in the order
    EXPECT_EQ(lines[1].name, QStringLiteral("Исчезнувший"));
    EXPECT_FALSE(lines[1].inPrice);
    EXPECT_EQ(lines[1].proposed, 0);
    EXPECT_DOUBLE_EQ(ordering::proposalSum(lines), 10.5);

    // One month: only December, where the bandage was ordered once.
    EXPECT_TRUE(ordering::proposeOrder(history, prices, 1, kToday).empty());
    EXPECT_EQ(ordering::proposalStart(kToday, 24), QDate(2025, 1, 1));
}

// Each rule of "Проверьте заказ" alone, at its edge.
TEST(OrderCheck, EachRuleAtItsEdge)
{
    ordering::OrderHistory history;
    // Usual 2 over three orders, the last one 4 days ago.
    history.insert(1, drugOrders({{kToday.addDays(-40), 2}, {kToday.addDays(-20), 1}, {kToday.addDays(-4), 2}}));
    // Two orders only: no usual quantity yet.
    history.insert(2, drugOrders({{kToday.addDays(-40), 1}, {kToday.addDays(-20), 1}}));
    // Ordered 3 days ago.
    history.insert(3, drugOrders({{kToday.addDays(-3), 1}}));
    // Ordered today.
    history.insert(4, drugOrders({{kToday, 1}}));

    struct Case {
        const char *name;
        ordering::OrderedPosition position;
        const char *reason; // empty: nothing looks wrong
    };
    const std::vector<Case> cases = {
        {"below 3 times the usual", position(1, 5, 1), ""},
        {"3 times the usual", position(1, 6, 1), "6 шт., обычно 2 шт."},
        {"fewer than 3 orders", position(2, 50, 1), ""},
        {"ordered 3 days ago", position(3, 1, 1), "уже заказан"},
        {"ordered today", position(4, 1, 1), "уже заказан"},
        {"sum at the limit", position(9, 2, 5000), ""},
        {"sum above the limit", position(9, 2, 5000.01), "сумма 10 000,02 больше 10 000,00"},
        {"stock as ordered", position(9, 4, 1, 4), ""},
        {"above the stock", position(9, 5, 1, 4), "5 шт., а в наличии 4"},
        {"stock unknown", position(9, 5, 1), ""},
        {"no drug code", position(0, 50, 1), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ordering::OrderedPosition position = c.position;
        position.recno = 7;
        position.name = QStringLiteral("Позиция");
        const std::vector<ordering::OrderDoubt> doubts =
            ordering::findOrderDoubts({position}, history, ordering::OrderCheckRules{}, kToday);
        const QString reason = QString::fromUtf8(c.reason).replace(u' ', QChar(0x00a0));
        if (QString::fromUtf8(c.reason).isEmpty()) {
            EXPECT_TRUE(doubts.empty()) << doubts.front().reasons.join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(doubts.size(), 1u);
        EXPECT_EQ(doubts[0].recno, 7u);
        ASSERT_EQ(doubts[0].reasons.size(), 1);
        const QString said = QString(doubts[0].reasons[0]).replace(u' ', QChar(0x00a0));
        EXPECT_TRUE(said.startsWith(reason)) << doubts[0].reasons[0].toStdString();
    }
}

// Up to 20 positions are named, then how many more; in the order's order.
TEST(OrderCheck, QuestionListsTwentyThenTheCount)
{
    for (const int count : {1, 20, 23}) {
        SCOPED_TRACE(count);
        std::vector<ordering::OrderDoubt> doubts;
        for (int i = 1; i <= count; ++i)
            doubts.push_back({std::uint32_t(i), QStringLiteral("Препарат %1").arg(i), {QStringLiteral("причина")}});
        const QString text = ordering::orderDoubtsQuestion(doubts);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Проверьте заказ")));
        EXPECT_TRUE(text.contains(QStringLiteral("Препарат 1 — причина")));
        EXPECT_EQ(text.contains(QStringLiteral("Препарат 20 —")), count >= 20);
        EXPECT_FALSE(text.contains(QStringLiteral("Препарат 21 —")));
        EXPECT_EQ(text.contains(QStringLiteral("и ещё 3")), count == 23);
    }
}

// Quantities go onto what the rows hold, also onto rows the order's filter
// hides, each through a post; a row that holds another drug now is left.
TEST(AddQuantities, AddsToTheRowsItWasChosenFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    createPriceTable(path,
                     {{.name = QStringLiteral("А"), .zak = 2, .code = 10},
                      {.name = QStringLiteral("Б"), .code = 20},
                      {.name = QStringLiteral("В"), .code = 30}});
    tables::Table table(path);
    table.open();
    table.setFilter(QStringLiteral("Zak<>0"));
    table.setFiltered(true);
    table.first();
    int posts = 0;
    table.afterPost = [&posts](tables::Table &) { ++posts; };
    const int added = ordering::AddQuantities(table, {{1, 3, 10}, {2, 4, 20}, {3, 5, 99}, {2, 0, 20}});
    EXPECT_EQ(added, 2);
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(table.isFiltered());
    EXPECT_EQ(table.recNo(), 1u);
    table.close();
    std::vector<QVariant> zak;
    for (const StoredRecord &record : readAll(path))
        zak.push_back(record.at(QStringLiteral("ZAK")));
    EXPECT_DOUBLE_EQ(zak.at(0).toDouble(), 5);
    EXPECT_DOUBLE_EQ(zak.at(1).toDouble(), 4);
    EXPECT_TRUE(zak.at(2).isNull() || zak.at(2).toDouble() == 0);
}

} // namespace
