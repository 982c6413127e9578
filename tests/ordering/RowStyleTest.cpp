/*
 * Checks the rules that colour rows of the ordering grid. rowStyle takes a row's facts and the
 * current moment and returns a RowStyle whose first member is the text colour, second the
 * background and third the bold flag. NearDateLimit computes the near-date boundary once from a
 * moment, so it can judge many rows. selectedStyle puts the selection colours over any rule's
 * result. rowFactsOf reads the facts from the current record of an open price table.
 */
#include "tests/support/OrderFixtures.h"

#include "ordering/RowStyle.h"

#include <gtest/gtest.h>

using namespace ordering;

namespace {

// A fixed moment at noon, so the date cases do not depend on the day the tests run; the second
// test also varies the time of day.
const QDateTime kNow(QDate(2008, 3, 10), QTime(12, 0));
const QColor kGreen(0, 128, 0), kBlue(0, 0, 255), kRed(255, 0, 0), kAqua(0, 255, 255);

TEST(RowStyle, RulesApplyInOrderLaterOnesOverriding)
{
    // Row dates 200 and 100 days ahead: with this moment the first gets no date colour and the
    // second turns green.
    const QDate far = kNow.date().addDays(200);
    const QDate near = kNow.date().addDays(100);
    // RowFacts is filled in the order gdate, hasGdate, newFlag, quantity, available, as
    // rowFactsOf's fields show below; an empty RowStyle means no rule applied.
    struct Case {
        const char *what;
        RowFacts row;
        RowStyle style;
    } cases[] = {
        {"plain", {far, true, 0, 0, 5}, {}},
        {"near date green", {near, true, 0, 0, 5}, {kGreen, {}, false}},
        {"empty date is the earliest", {std::nullopt, true, 0, 0, 5}, {kGreen, {}, false}},
        {"no date field", {std::nullopt, false, 0, 0, 5}, {}},
        {"180 days exactly is not near", {kNow.date().addDays(181), true, 0, 0, 5}, {}},
        {"new arrival blue over green", {near, true, 1, 0, 5}, {kBlue, {}, false}},
        {"ordered aqua bold", {far, true, 0, 2, 5}, {{}, kAqua, true}},
        {"more than available red", {far, true, 1, 6, 5}, {kRed, kAqua, true}},
        {"negative quantity still ordered", {far, true, 0, -1, 5}, {{}, kAqua, true}},
        {"nothing available, nothing ordered", {far, true, 0, 0, 0}, {}},
    };
    // Each failure is labelled with its case text, so one broken rule does not hide the others.
    for (const Case &c : cases)
        EXPECT_EQ(rowStyle(c.row, kNow), c.style) << c.what;
}

// The limit taken once for many rows judges each date as the moment itself does.
TEST(RowStyle, NearDateLimitAgreesWithTheMomentAroundItsLastDay)
{
    struct Case {
        const char *what;
        QDateTime now;
        int days; // the row's date, days after now's date
        bool near;
    } cases[] = {
        {"noon: the 180th day is near", kNow, 180, true},
        {"noon: the 181st day is not", kNow, 181, false},
        {"midnight: the 180th day is not", QDateTime(kNow.date(), QTime(0, 0)), 180, false},
        {"a minute past midnight: it is", QDateTime(kNow.date(), QTime(0, 1)), 180, true},
        {"long before", kNow, -3000, true},
    };
    for (const Case &c : cases) {
        // The limit is built from the same moment the other overload gets, so both paths must
        // agree for every case.
        const NearDateLimit limit(c.now);
        // At noon, 180 days ahead is near; at midnight the same date is not, and one minute later
        // it is, so the boundary depends on the time of day as well as the date.
        const QDate date = c.now.date().addDays(c.days);
        EXPECT_EQ(limit.isNear(date), c.near) << c.what;
        const RowFacts row{date, true, 0, 0, 5};
        EXPECT_EQ(rowStyle(row, limit), rowStyle(row, c.now)) << c.what;
        // Only the near date sets a text colour here, because the row is not new, has no quantity
        // and has stock.
        EXPECT_EQ(rowStyle(row, limit).text.has_value(), c.near) << c.what;
    }
}

TEST(RowStyle, SelectionOverridesEveryRule)
{
    const RowStyle ordered{kRed, kAqua, true};
    // The ordered style had red text and an aqua background; both are replaced and bold stays
    // true.
    const RowStyle selected = selectedStyle(ordered, Qt::darkBlue, Qt::white);
    EXPECT_EQ(selected, (RowStyle{QColor(Qt::white), QColor(Qt::darkBlue), true}));
}

TEST(RowStyle, FactsComeFromTheRowEmptiesAsZero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    // Row A sets zak 3, newFlag 1 and qnt 2; row B sets only a name, so its numeric fields stay
    // empty.
    kx::testsupport::createPriceTable(
        path, {{.name = QStringLiteral("A"), .zak = 3, .newFlag = 1, .qnt = 2}, {.name = QStringLiteral("B")}});
    tables::Table t(path);
    t.open();
    // A has a gdate field but no value in it, so the optional is empty while hasGdate is true;
    // quantity is read from zak and available from qnt.
    RowFacts a = rowFactsOf(t);
    EXPECT_FALSE(a.gdate.has_value());
    EXPECT_TRUE(a.hasGdate);
    EXPECT_EQ(a.newFlag, 1);
    EXPECT_DOUBLE_EQ(a.quantity, 3);
    EXPECT_DOUBLE_EQ(a.available, 2);
    // Row B's empty zak and qnt come back as 0.
    t.next();
    RowFacts b = rowFactsOf(t);
    EXPECT_DOUBLE_EQ(b.quantity, 0);
    EXPECT_DOUBLE_EQ(b.available, 0);
}

} // namespace
