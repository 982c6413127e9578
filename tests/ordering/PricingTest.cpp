/*
 * Tests the rounding helpers, the markup extra, locale number text and OrderPricing, which keeps
 * an order's sum and position count in step with edits to a price table. The PricingTest fixture
 * builds a fresh table file on each open(), adds the calculated Extra field, attaches an
 * OrderPricing to Price1 and counts onTotalsChanged calls. Cases check totals after RecountTotals,
 * posts, cancels, filters and ApplyMarkup. walkTotals, a plain walk over the rows in view, is the
 * reference the kept ordered rows must match exactly, including over a long seeded run of random
 * edits.
 */
#include "tests/support/OrderFixtures.h"

#include "ordering/NumberText.h"
#include "ordering/OrderPricing.h"
#include "ordering/Rounding.h"

#include "config/IniFile.h"
#include "config/SettingsAccessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace ordering;
using namespace kx::testsupport;

namespace {

// 0.125, 0.375 and 0.625 are exact in binary, so they are true halves and go to the even cent:
// 0.125 gives 0.12 and 0.375 gives 0.38. 0.126 is past the half and goes up. roundToInt follows
// the same rule, so 2.5 and -2.5 both give the even 2 and -2.
TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double value;
        double cents;
    } cases[] = {{0.125, 0.12}, {0.375, 0.38}, {0.625, 0.62}, {-0.125, -0.12}, {1.0, 1.0}, {0.126, 0.13}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(roundToCents(c.value), c.cents) << c.value;
    EXPECT_EQ(roundToInt(2.5), 2);
    EXPECT_EQ(roundToInt(3.5), 4);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(roundToInt(0.4), 0);
}

// The cases fit extra = (price - constB) / constA, rounded to tenths with halves to even, where an
// empty price or constB counts as 0. For example, (12 - 2) / 4 = 2.5 and (0 - 1) / 2 = -0.5. An
// empty or zero constA gives no value at all.
TEST(MarkupExtra, RoundsToTenthsAndIsEmptyWithoutConstA)
{
    struct Case {
        std::optional<double> price, constA, constB;
        std::optional<double> extra;
    } cases[] = {
        {10.0, 2.0, 0.0, 5.0},
        {0.25, 1.0, 0.0, 0.2}, // 2.5 tenths -> 2
        {0.75, 1.0, 0.0, 0.8}, // 7.5 tenths -> 8
        {12.0, 4.0, 2.0, 2.5},
        {std::nullopt, 2.0, 1.0, -0.5}, // empty price counts as 0
        {10.0, 0.0, 1.0, std::nullopt}, // no division by zero
        {10.0, std::nullopt, 1.0, std::nullopt},
        {10.0, 2.0, std::nullopt, 5.0},
    };
    for (const Case &c : cases) {
        const auto extra = markupExtra(c.price, c.constA, c.constB);
        // The presence of a value is compared first, so a missing value is never dereferenced
        // below.
        ASSERT_EQ(extra.has_value(), c.extra.has_value());
        if (extra) {
            EXPECT_DOUBLE_EQ(*extra, *c.extra);
        }
    }
}

// The expected texts are the shortest form that reads back to the double, with no digit grouping.
// The Russian locale uses a decimal comma. 0.1 + 0.2 still prints as 0,3, and -0.0 prints without
// a sign.
TEST(GeneralNumberText, ShortestFormInTheLocale)
{
    struct Case {
        double value;
        const char *russian;
        const char *c;
    } cases[] = {{0.875, "0,875", "0.875"},
                 {0.1 + 0.2, "0,3", "0.3"},
                 {1234567.5, "1234567,5", "1234567.5"},
                 {0, "0", "0"},
                 {-0.0, "0", "0"},
                 {12, "12", "12"},
                 {123456789012.25, "123456789012,25", "123456789012.25"}};
    for (const Case &c : cases) {
        EXPECT_EQ(generalNumberText(c.value, russian()), QString::fromUtf8(c.russian));
        EXPECT_EQ(generalNumberText(c.value, QLocale::c()), QString::fromUtf8(c.c));
    }
}

// A price table with the pricing attached, as the order window has it.
class PricingTest : public ::testing::Test {
protected:
    // The old table is reset before its file is removed, so it lets go of the file before a new
    // one is created at the same path. Extra is added before open(), and the counter and hook are
    // set last, so only changes made after opening are counted.
    void open(const std::vector<PriceRow> &rows)
    {
        path = dir.filePath(QStringLiteral("price.dbf"));
        table.reset();
        QFile::remove(path);
        createPriceTable(path, rows);
        table = std::make_unique<tables::Table>(path);
        table->addCalculatedField(QStringLiteral("Extra"), tables::FieldKind::Float);
        table->open();
        pricing = std::make_unique<OrderPricing>(*table, QStringLiteral("Price1"));
        pricing->attach();
        totalsChanged = 0;
        pricing->onTotalsChanged = [this] { ++totalsChanged; };
    }
    // Posting is what makes the attached pricing add the row's new contribution.
    void enter(double zak)
    {
        table->edit();
        table->field(QStringLiteral("Zak")).setFloat(zak);
        table->post();
    }

    // Holds the table file and the settings ini, so each test starts on empty files.
    QTemporaryDir dir;
    QString path;
    // Owned through pointers so open() can replace them. pricing is declared after table, so it is
    // destroyed first.
    std::unique_ptr<tables::Table> table;
    std::unique_ptr<OrderPricing> pricing;
    // Counts onTotalsChanged calls since the last open().
    int totalsChanged = 0;
};

TEST_F(PricingTest, QuantityEntryKeepsSumInCentsAndCountsPositions)
{
    struct Case {
        double zak;
        double sum;
        int positions;
    } cases[] = {{1, 0.12, 1}, {3, 0.38, 1}, {0.4, 0.05, 0}, {0.5, 0.06, 0}, {1.5, 0.19, 1}};
    for (const Case &c : cases) {
        open({{.name = QStringLiteral("A"), .price1 = 0.125}});
        pricing->RecountTotals();
        enter(c.zak);
        EXPECT_DOUBLE_EQ(pricing->orderSum(), c.sum) << c.zak;
        EXPECT_EQ(pricing->positionCount(), c.positions) << c.zak;
        // Since open(), the recount and the single post together have raised exactly one
        // notification.
        EXPECT_EQ(totalsChanged, 1);
        // Emptying the quantity gives its contribution back, positions or not.
        table->edit();
        table->field(QStringLiteral("Zak")).clear();
        table->post();
        // Each step rounds to cents, so a half cent may stay behind.
        EXPECT_NEAR(pricing->orderSum(), 0, 0.0101) << c.zak;
        EXPECT_EQ(pricing->positionCount(), 0) << c.zak;
    }
}

// A: 2 × 10 = 20 and B: 1 × 0.13 give 20.13. edit() takes the current row A out at once, leaving
// 0.13 and one position. cancel() puts its old contribution back, and the 7 typed in the meantime
// never counts.
TEST_F(PricingTest, CancelledEditGivesItsContributionBack)
{
    open({{.name = QStringLiteral("A"), .zak = 2, .price1 = 10},
          {.name = QStringLiteral("B"), .zak = 1, .price1 = 0.13}});
    pricing->RecountTotals();
    ASSERT_DOUBLE_EQ(pricing->orderSum(), 20.13);
    table->edit();
    EXPECT_DOUBLE_EQ(pricing->orderSum(), 0.13);
    EXPECT_EQ(pricing->positionCount(), 1);
    table->field(QStringLiteral("Zak")).setFloat(7);
    table->cancel();
    EXPECT_DOUBLE_EQ(pricing->orderSum(), 20.13);
    EXPECT_EQ(pricing->positionCount(), 2);
    // A cancel without an edit before it changes nothing.
    table->cancel();
    EXPECT_DOUBLE_EQ(pricing->orderSum(), 20.13);
}

// A has a quantity but no price, so it adds 2 × 0 and still counts as a position. Re-entering 5
// for A leaves the sum at 3.
TEST_F(PricingTest, EmptyPriceCountsAsZero)
{
    open({{.name = QStringLiteral("A"), .zak = 2}, {.name = QStringLiteral("B"), .zak = 1, .price1 = 3}});
    EXPECT_DOUBLE_EQ(pricing->RecountTotals(), 3);
    EXPECT_EQ(pricing->positionCount(), 2);
    table->first();
    enter(5);
    EXPECT_DOUBLE_EQ(pricing->orderSum(), 3);
    EXPECT_EQ(pricing->positionCount(), 2);
}

// Unfiltered: A 2 × 1.5 = 3, B has no quantity, C 0.4 × 10 = 4 and D 3 × 0.125 = 0.375. Only A and
// D make positions, since 0.4 does not. The recount returns the raw 7.375 and leaves the cursor on
// record 2, where next() put it. With the NewFlg=1 filter only C and D count.
TEST_F(PricingTest, RecountCoversTheRowsInViewAndKeepsTheCursor)
{
    open({{.name = QStringLiteral("A"), .zak = 2, .price1 = 1.5},
          {.name = QStringLiteral("B"), .price1 = 4},
          {.name = QStringLiteral("C"), .zak = 0.4, .price1 = 10, .newFlag = 1},
          {.name = QStringLiteral("D"), .zak = 3, .price1 = 0.125, .newFlag = 1}});
    table->next();
    EXPECT_DOUBLE_EQ(pricing->RecountTotals(), 3 + 4 + 0.375); // not rounded
    EXPECT_EQ(pricing->positionCount(), 2);
    EXPECT_EQ(table->recNo(), 2u);
    table->setFilter(QStringLiteral("NewFlg=1"));
    table->setFiltered(true);
    EXPECT_DOUBLE_EQ(pricing->RecountTotals(), 4.375);
    EXPECT_EQ(pricing->positionCount(), 1);
}

// Row A: (10 - 1) / 2 = 4.5 on Price1. After markup "12", Extra follows PRICE3: (14 - 1) / 2 =
// 6.5. Row B has constA 0, so its Extra is empty.
TEST_F(PricingTest, ExtraFollowsTheShownPriceColumn)
{
    open({{.name = QStringLiteral("A"), .price1 = 10, .price3 = 14, .constA = 2, .constB = 1},
          {.name = QStringLiteral("B"), .price1 = 10, .constA = 0, .constB = 1}});
    const tables::Field extra = table->field(QStringLiteral("Extra"));
    table->first();
    EXPECT_DOUBLE_EQ(extra.asFloat(), 4.5);
    config::SettingsAccessors settings(dir.filePath(QStringLiteral("KXOrders.ini")));
    pricing->ApplyMarkup(QStringLiteral("12"), settings, {});
    table->first();
    EXPECT_DOUBLE_EQ(extra.asFloat(), 6.5);
    table->next();
    EXPECT_TRUE(extra.isNull());
}

// The cases fit column = markup - DeltaEx, with DeltaEx taken as 9 when it is missing and then
// written back. So 12 - 9 picks PRICE3, 11 - 9 picks PRICE2, and 15 - 12 picks PRICE3 again. 9 - 9
// names a Price0 the table lacks, so Price1 stays and the status callback gets the message. An
// empty or non-numeric markup keeps PRICE1, stays silent and sets ActivePercentID to -1. Otherwise
// it stays 7.
TEST_F(PricingTest, ApplyMarkupChoosesThePriceColumn)
{
    struct Case {
        const char *markup;
        std::optional<int> deltaEx; // unset: missing from the settings
        const char *field;
        bool noPriceMessage;
        int percentId; // ActivePercentID afterwards
    } cases[] = {
        {"12", std::nullopt, "PRICE3", false, 7},
        {"11", 9, "PRICE2", false, 7},
        {"9", 9, "PRICE1", true, 7}, // Price0 does not exist: the default column
        {"15", 12, "PRICE3", false, 7},
        {"", 9, "PRICE1", false, -1}, // no markup chosen
        {"abc", 9, "PRICE1", false, -1},
    };
    for (const Case &c : cases) {
        open({{.name = QStringLiteral("A"), .zak = 1, .price1 = 1, .price3 = 3}});
        const QString ini = dir.filePath(QStringLiteral("KXOrders.ini"));
        // The ini is removed and rewritten before the settings are built, so no case sees the
        // DeltaEx of the previous one.
        QFile::remove(ini);
        config::IniFile(ini).writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 7);
        if (c.deltaEx)
            config::IniFile(ini).writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("DeltaEx"), *c.deltaEx);
        config::SettingsAccessors settings(ini);
        QStringList status;
        const MarkupChange change =
            pricing->ApplyMarkup(QString::fromLatin1(c.markup), settings, [&](const QString &s) { status << s; });
        EXPECT_TRUE(change.changed) << c.markup;
        EXPECT_EQ(change.previousField, QStringLiteral("Price1"));
        EXPECT_EQ(pricing->priceField(), QString::fromLatin1(c.field)) << c.markup;
        EXPECT_EQ(status, c.noPriceMessage ? QStringList{QStringLiteral("Нет цены с такой наценкой")} : QStringList{});
        EXPECT_EQ(settings.GetActivePercentID(), c.percentId) << c.markup;
        // Reading with a default of -5 shows that a missing DeltaEx was written back as 9.
        EXPECT_EQ(config::IniFile(ini).readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("DeltaEx"), -5),
                  c.deltaEx.value_or(9));
        EXPECT_TRUE(table->field(pricing->priceField()).isVisible());
        const bool oldHidden = !table->field(QStringLiteral("Price1")).isVisible();
        EXPECT_EQ(oldHidden, pricing->priceField() != QStringLiteral("PRICE1")) << c.markup;
        // The row's quantity is 1, so after a recount on the new column the sum equals that
        // column's price.
        EXPECT_DOUBLE_EQ(pricing->orderSum(), table->field(pricing->priceField()).asFloat());
    }
}

TEST_F(PricingTest, ApplyMarkupWithoutAnyPriceColumnChangesNothing)
{
    open({{.name = QStringLiteral("A"), .zak = 1, .price1 = 2}});
    // This OrderPricing is never attached. It names a column the table does not have, and the
    // markup resolves to no column either, so nothing changes and the sum stays 0.
    pricing = std::make_unique<OrderPricing>(*table, QStringLiteral("Price9"));
    config::SettingsAccessors settings(dir.filePath(QStringLiteral("KXOrders.ini")));
    const MarkupChange change = pricing->ApplyMarkup(QStringLiteral("20"), settings, {});
    EXPECT_FALSE(change.changed);
    EXPECT_EQ(pricing->priceField(), QStringLiteral("Price9"));
    EXPECT_DOUBLE_EQ(pricing->orderSum(), 0);
}

// The totals as a walk over every row in view computes them: the reference
// the kept ordered rows must give bit for bit.
struct Walked {
    // Unrounded sum of quantity × price over the visible rows, in visit order.
    double sum = 0;
    int positions = 0;
    // Record number to quantity, for each visible row whose Zak is set and non-zero.
    std::map<std::uint32_t, double> ordered;
};

// The sum is accumulated in the same order and without rounding, so the tests compare it to
// RecountTotals with exact equality. Empty fields count as 0 in the sum. Positions and ordered
// rows need a non-empty Zak, so a row with only a price adds 0 and nothing else.
Walked walkTotals(tables::Table &table, const QString &priceField)
{
    Walked w;
    const tables::Field zak = table.field(QStringLiteral("Zak"));
    const tables::Field price = table.field(priceField);
    table.forEachVisible([&](std::uint32_t recno) {
        const double quantity = numberOrZero(zak);
        w.sum += quantity * numberOrZero(price);
        if (!zak.isNull() && isPositionQuantity(quantity))
            ++w.positions;
        if (!zak.isNull() && quantity != 0)
            w.ordered.emplace(recno, quantity);
    });
    return w;
}

// The one walk of an opening gives the rows the view shows and, among them,
// the ordered rows a walk over the view finds: deleted rows, empty and zero
// quantities and rows the filter hides left out.
TEST_F(PricingTest, OneWalkGivesTheRowsInViewAndTheirOrderedRows)
{
    // Record numbers run 1 to 6. Record 5 is deleted, so it is never in view. With Zak<>0, row Б
    // (empty) and row В (zero) drop out, leaving 1, 4 and 6. Row 4 (0.4) is ordered but not a
    // position.
    open({{.name = QStringLiteral("А"), .zak = 2, .price1 = 1.25},
          {.name = QStringLiteral("Б"), .price1 = 3},
          {.name = QStringLiteral("В"), .zak = 0, .price1 = 4},
          {.name = QStringLiteral("Г"), .zak = 0.4, .price1 = 5},
          {.name = QStringLiteral("Д"), .zak = 7, .price1 = 6},
          {.name = QStringLiteral("Е"), .zak = 1, .price1 = 0.125}});
    ASSERT_TRUE(table->gotoBookmark(5));
    table->deleteRecord();
    struct Case {
        const char *filter;
        std::vector<std::uint32_t> rows;
    } cases[] = {{"", {1, 2, 3, 4, 6}}, {"Zak<>0", {1, 4, 6}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        table->setFilter(QString::fromLatin1(c.filter));
        table->setFiltered(*c.filter != 0);
        EXPECT_EQ(pricing->learnRowsInView(), c.rows);
        EXPECT_EQ(table->visibleRecords(), c.rows);
        const Walked walked = walkTotals(*table, pricing->priceField());
        EXPECT_EQ(pricing->orderedRows(), walked.ordered);
        EXPECT_EQ(pricing->RecountTotals(), walked.sum);
        EXPECT_EQ(pricing->positionCount(), walked.positions);
    }
}

// Random quantities and prices typed, emptied, cancelled, rows deleted,
// filters and markups switched: after every step the totals recounted over the kept
// ordered rows equal a walk over the view, and a post after a recount rounds
// from the same sum.
TEST_F(PricingTest, KeptOrderedRowsGiveTheWalksTotalsOnRandomEdits)
{
    // A fixed seed makes every run take the same steps, so a failing step number can be replayed.
    std::mt19937 random(20240305);
    const auto pick = [&](int n) { return int(random() % std::uint32_t(n)); };
    // Prices with half cents and quantities with halves: sums at the rounding edge.
    const double prices[] = {0.125, 10.005, 3.33, 99.99, 0.01, 1234.565, 7.5};
    const double quantities[] = {1, 2, 3, 0.5, 0.3, 2.5, 10, 0, 1.125, 100};
    std::vector<PriceRow> rows;
    // Roughly a quarter of the rows get a quantity and nine in ten a Price1. Every row gets a
    // Price3 and about a third get NewFlg set.
    for (int i = 0; i < 300; ++i) {
        PriceRow row{.name = QStringLiteral("Строка %1").arg(i)};
        if (pick(4) == 0)
            row.zak = quantities[pick(10)];
        if (pick(10) != 0)
            row.price1 = prices[pick(7)];
        row.price3 = prices[pick(7)] * 1.12;
        row.newFlag = pick(3) == 0 ? 1 : 0;
        rows.push_back(row);
    }
    open(rows);
    config::SettingsAccessors settings(dir.filePath(QStringLiteral("KXOrders.ini")));
    pricing->RecountTotals();
    const char *filters[] = {"", "NewFlg=1", "Zak<>0"};
    // Out of 20 draws, 12 edit a row, 1 deletes one, 3 switch the filter and 4 switch the markup
    // between columns.
    for (int step = 0; step < 600; ++step) {
        const int what = pick(20);
        if (what < 12) {
            // The filter is dropped first, so any record number can be reached by bookmark.
            table->setFiltered(false);
            // A deleted row cannot be edited: the step only checks.
            if (table->gotoBookmark(std::uint32_t(1 + pick(300)))) {
                table->edit();
                if (pick(4) == 0)
                    table->field(QStringLiteral("Zak")).clear();
                else
                    table->field(QStringLiteral("Zak")).setFloat(quantities[pick(10)]);
                // Prices kept for the recount follow a posted row.
                if (pick(6) == 0)
                    table->field(pick(2) == 0 ? QStringLiteral("Price1") : QStringLiteral("Price3"))
                        .setFloat(prices[pick(7)]);
                if (pick(8) == 0)
                    table->cancel();
                else
                    table->post();
            }
        } else if (what < 13) {
            table->setFiltered(false);
            if (table->gotoBookmark(std::uint32_t(1 + pick(300))))
                table->deleteRecord();
        } else if (what < 16) {
            const char *filter = filters[pick(3)];
            table->setFilter(QString::fromLatin1(filter));
            table->setFiltered(*filter != 0);
        } else {
            pricing->ApplyMarkup(pick(2) == 0 ? QStringLiteral("10") : QStringLiteral("12"), settings, {});
        }
        const Walked walked = walkTotals(*table, pricing->priceField());
        ASSERT_EQ(pricing->RecountTotals(), walked.sum) << "step " << step;
        ASSERT_EQ(pricing->positionCount(), walked.positions) << "step " << step;
        // This also leaves the filter off for the next step, so a filter only holds for the check
        // of the step that set it.
        table->setFiltered(false);
        const Walked all = walkTotals(*table, pricing->priceField());
        // A deleted row may stay kept: it is out of view, so out of the sum.
        std::map<std::uint32_t, double> kept = pricing->orderedRows();
        // Only the visible rows are kept, so a deleted row that pricing still holds does not
        // count.
        std::erase_if(kept, [&](const auto &row) { return !table->isVisible(row.first); });
        ASSERT_EQ(kept, all.ordered) << "step " << step;
    }
}

} // namespace
