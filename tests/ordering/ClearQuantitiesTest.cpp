#include "tests/support/OrderFixtures.h"

#include "ordering/AddQuantities.h"
#include "ordering/ClearQuantities.h"
#include "ordering/OrderPricing.h"

#include "errors/KxError.h"

#include <gtest/gtest.h>

using namespace ordering;
using namespace kx::testsupport;

namespace {

// Rows A..I; quantities on B, C, D (neighbours, so a row leaving the view is
// followed by another that must not be skipped), F and H; I holds a stored 0;
// F and G are new.
std::vector<PriceRow> rows()
{
    return {{.name = QStringLiteral("A"), .price1 = 1},
            {.name = QStringLiteral("B"), .zak = 1, .price1 = 2},
            {.name = QStringLiteral("C"), .zak = 2, .price1 = 3},
            {.name = QStringLiteral("D"), .zak = 0.4, .price1 = 10},
            {.name = QStringLiteral("E"), .price1 = 1},
            {.name = QStringLiteral("F"), .zak = 5, .price1 = 1, .newFlag = 1},
            {.name = QStringLiteral("G"), .price1 = 1, .newFlag = 1},
            {.name = QStringLiteral("H"), .zak = 1, .price1 = 7},
            {.name = QStringLiteral("I"), .zak = 0, .price1 = 1}};
}

int quantitiesLeft(tables::Table &t)
{
    int n = 0;
    const bool filtered = t.isFiltered();
    t.setFiltered(false);
    for (std::uint32_t r : t.visibleRecords())
        t.withRecord(r, [&] { n += t.field(QStringLiteral("Zak")).isNull() ? 0 : 1; });
    t.setFiltered(filtered);
    return n;
}

TEST(ClearQuantities, VisitsEveryRowInViewOnce)
{
    struct Case {
        const char *filter;
        int cleared; // rows edited: those with a quantity, 0 included
        int left; // quantities outside the view
        double sumAfter; // the totals follow the posts
        int positionsAfter;
    } cases[] = {
        {"Zak<>0", 5, 1, 0, 0},
        {"NewFlg=1", 1, 5, 19, 3},
        {"", 6, 0, 0, 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price.dbf"));
        createPriceTable(path, rows());
        tables::Table t(path);
        t.open();
        OrderPricing pricing(t, QStringLiteral("Price1"));
        pricing.attach();
        if (*c.filter) {
            t.setFilter(QString::fromLatin1(c.filter));
            t.setFiltered(true);
        }
        pricing.RecountTotals();
        int posts = 0;
        t.beforePost = [&](tables::Table &) { ++posts; };
        EXPECT_EQ(ClearQuantities(t), c.cleared) << c.filter;
        EXPECT_EQ(posts, c.cleared) << c.filter;
        EXPECT_EQ(quantitiesLeft(t), c.left) << c.filter;
        if (*c.filter == 'Z') {
            EXPECT_TRUE(t.visibleRecords().empty());
            EXPECT_DOUBLE_EQ(pricing.orderSum(), 0);
            EXPECT_EQ(pricing.positionCount(), 0);
        }
        EXPECT_EQ(t.recordCount(), 9u);
        t.setFiltered(false);
        pricing.RecountTotals();
        EXPECT_DOUBLE_EQ(pricing.orderSum(), c.sumAfter) << c.filter;
        EXPECT_EQ(pricing.positionCount(), c.positionsAfter) << c.filter;
    }
}

TEST(ClearQuantities, CursorReturnsToItsRowOrTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    createPriceTable(path, rows());
    tables::Table t(path);
    t.open();
    t.setFilter(QStringLiteral("NewFlg=1"));
    t.setFiltered(true);
    t.last();
    ClearQuantities(t);
    EXPECT_EQ(t.field(QStringLiteral("Name")).asString(), QStringLiteral("G"));

    t.setFilter(QStringLiteral("Zak<>0"));
    t.refresh();
    t.first();
    ClearQuantities(t);
    EXPECT_TRUE(t.isEmpty() || t.eof());
}

// A change outside the view that fails part-way (a table opened read-only,
// a post its handler refuses) still puts the order's filter back and the
// cursor where it was: the window goes on showing the order, not the whole
// price list, and the failed row keeps what it had.
TEST(ChangeOutsideTheView, AFailingPostLeavesTheFilterAndTheCursor)
{
    enum class Fault { ReadOnly, RefusedPost };
    enum class Change { Add, Restore };
    const struct {
        const char *name;
        Fault fault;
        Change change;
    } cases[] = {
        {"add, read-only", Fault::ReadOnly, Change::Add},
        {"add, refused post", Fault::RefusedPost, Change::Add},
        {"give back, read-only", Fault::ReadOnly, Change::Restore},
        {"give back, refused post", Fault::RefusedPost, Change::Restore},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price.dbf"));
        createPriceTable(path, rows());
        tables::Table t(path);
        t.setReadOnly(c.fault == Fault::ReadOnly);
        t.open();
        t.setFilter(QStringLiteral("Zak<>0"));
        t.setFiltered(true);
        t.first();
        t.next(); // C
        if (c.fault == Fault::RefusedPost)
            t.beforePost = [](tables::Table &) { throw kx::Error(QStringLiteral("refused")); };
        // Rows A and E are outside the order's view.
        EXPECT_THROW(c.change == Change::Add ? AddQuantities(t, {{1, 2, 0}, {5, 3, 0}})
                                             : RestoreQuantities(t, {{1, QVariant(2)}, {5, QVariant(3)}}),
                     kx::Error);
        EXPECT_TRUE(t.isFiltered());
        EXPECT_EQ(t.filter(), QStringLiteral("Zak<>0"));
        EXPECT_FALSE(t.isEditing());
        EXPECT_FALSE(t.controlsDisabled());
        EXPECT_EQ(t.field(QStringLiteral("Name")).asString(), QStringLiteral("C"));
        EXPECT_EQ(t.visibleRecords().size(), 5u) << "B, C, D, F, H";
        t.beforePost = nullptr;
        t.close();
        t.setReadOnly(true);
        t.open();
        t.setFiltered(false);
        t.first();
        EXPECT_TRUE(t.field(QStringLiteral("Zak")).isNull()) << "A keeps what it had";
    }
}

} // namespace
