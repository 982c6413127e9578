// The changes of a refresh that matter to the pharmacy, noted while the
// quantities are carried: for the drugs of the order and the recently
// ordered ones, priced at the chosen markup.
#include "ExchangeTestSupport.h"

#include "exchange/IncomingRefresh.h"
#include "exchange/PriceChanges.h"

#include <QDir>

using namespace exchange;
using namespace exchange_test;

namespace {

// One drug in the old and the new list; a missing side is a row the list lacks.
struct Drug {
    qint64 id;
    qint64 code;
    const char *name;
    std::optional<double> zak; // in the old list
    std::optional<double> oldPrice2; // nothing: not in the old list
    std::optional<double> newPrice2; // nothing: not in the new list
    double oldStock = 5;
    double newStock = 5;
    double price1Change = 0; // the first price column moves too, unwatched
    bool newFlag = false;
};

enum class Listed { Nothing, Dearer, Cheaper, Vanished, Back };

struct Case {
    Drug drug;
    Listed listed;
};

// Drugs 9xx are in the archive's last months.
const QSet<qint64> kRecent{901, 902, 903, 904, 905};

const std::vector<Case> kCases{
    {{1, 101, "Аспирин", 3, 100, 120}, Listed::Dearer},
    {{2, 102, "Валидол", 2, 100, 90, 5, 5, 7}, Listed::Cheaper}, // at the markup: Price1 rose
    {{3, 103, "Цитрамон", 1, 50, 50, 5, 5, 12}, Listed::Nothing}, // only Price1 changed
    {{4, 901, "Анальгин", std::nullopt, 40, 44}, Listed::Dearer}, // ordered lately, not now
    {{5, 104, "Нурофен", std::nullopt, 80, 95}, Listed::Nothing}, // not watched
    {{6, 105, "Но-шпа", 4, 70, std::nullopt}, Listed::Vanished},
    {{7, 902, "Кагоцел", std::nullopt, 300, 300, 0, 12}, Listed::Back}, // back in stock
    {{8, 903, "Ингавирин", std::nullopt, std::nullopt, 410}, Listed::Back}, // back in the list
    {{9, 106, "Новинка", std::nullopt, std::nullopt, 10, 5, 5, 0, true}, Listed::Nothing},
    {{10, 904, "Арбидол", std::nullopt, 200, 200.004}, Listed::Nothing}, // below a cent
};

tables::FieldSpecs priceSpecs(bool withZak)
{
    using tables::FieldKind;
    tables::FieldSpecs fields{
        {QStringLiteral("IDRow"), FieldKind::LargeInt, 10},  {QStringLiteral("CodePst"), FieldKind::LargeInt, 10},
        {QStringLiteral("Name"), FieldKind::String, 40},     {QStringLiteral("Firm"), FieldKind::String, 20},
        {QStringLiteral("Qnt"), FieldKind::Float, 10, 0},    {QStringLiteral("Price1"), FieldKind::Float, 12, 2},
        {QStringLiteral("Price2"), FieldKind::Float, 12, 3}, {QStringLiteral("NewFlg"), FieldKind::SmallInt, 1}};
    if (withZak)
        fields.push_back({QStringLiteral("Zak"), FieldKind::Float, 12, 2});
    return fields;
}

void writeLists(const QString &folder, bool newHasZak)
{
    std::vector<QVariantList> before;
    std::vector<QVariantList> after;
    for (const Case &c : kCases) {
        const Drug &d = c.drug;
        const QString name = QString::fromUtf8(d.name);
        if (d.oldPrice2)
            before.push_back({d.id, d.code, name, QStringLiteral("Фирма"), d.oldStock, 10.0, *d.oldPrice2, 0,
                              d.zak ? QVariant(*d.zak) : QVariant()});
        if (d.newPrice2) {
            after.push_back({d.id, d.code, name, QStringLiteral("Фирма"), d.newStock, 10.0 + d.price1Change,
                             *d.newPrice2, d.newFlag ? 1 : 0});
            if (newHasZak)
                after.back().append(QVariant());
        }
    }
    createTableWithRows(folder + QStringLiteral("previous.dbf"), priceSpecs(true), before);
    QFile::rename(folder + QStringLiteral("previous.dbf"), folder + QStringLiteral("price.old"));
    createTableWithRows(folder + QStringLiteral("price.dbf"), priceSpecs(newHasZak), after);
}

QStringList names(const QList<PriceChange> &changes)
{
    QStringList result;
    for (const PriceChange &c : changes)
        result << c.name;
    return result;
}

} // namespace

// The same cases through both ways of carrying: posted into a table that has
// Zak, and filled into the copy restructured for it.
TEST(PriceChanges, TheWatchedDrugsChangesAtTheMarkupAreListedAndKept)
{
    for (bool newHasZak : {true, false}) {
        SCOPED_TRACE(newHasZak ? "posted" : "restructured");
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/IN/");
        QDir().mkpath(folder);
        const QString properties = dir.filePath(QStringLiteral("properties.ini"));
        writePriceEntries(properties);
        writeLists(folder, newHasZak);

        RecordingFeedback feedback;
        const PriceWatch watch{QStringLiteral("Price2"), kRecent};
        const CarryReport report = RefreshIncomingTables(folder, properties, feedback, &watch);

        const auto listed = readPriceChanges(priceChangesPath(folder + QStringLiteral("price.dbf")));
        ASSERT_TRUE(listed.has_value());
        QStringList dearer, cheaper, vanished, back;
        for (const Case &c : kCases) {
            const QString name = QString::fromUtf8(c.drug.name);
            switch (c.listed) {
            case Listed::Dearer: dearer << name; break;
            case Listed::Cheaper: cheaper << name; break;
            case Listed::Vanished: vanished << name; break;
            case Listed::Back: back << name; break;
            case Listed::Nothing: break;
            }
        }
        EXPECT_EQ(names(listed->dearer), dearer);
        EXPECT_EQ(names(listed->cheaper), cheaper);
        EXPECT_EQ(names(listed->vanished), vanished);
        EXPECT_EQ(names(listed->back), back);
        EXPECT_EQ(listed->newArrivals, 1);
        EXPECT_EQ(listed->priceField.toUpper(), QStringLiteral("PRICE2"));
        ASSERT_EQ(listed->dearer.size(), 2);
        EXPECT_DOUBLE_EQ(listed->dearer[0].oldPrice, 100);
        EXPECT_DOUBLE_EQ(listed->dearer[0].newPrice, 120);
        EXPECT_DOUBLE_EQ(listed->dearer[0].percent(), 20);
        EXPECT_DOUBLE_EQ(listed->vanished[0].oldPrice, 70);
        // The vanished ordered drug's quantity is what could not be carried.
        ASSERT_EQ(listed->notCarried.size(), 1);
        EXPECT_EQ(listed->notCarried[0].name, QStringLiteral("Но-шпа"));
        EXPECT_EQ(report.dropped.size(), 1);
        EXPECT_EQ(listed->count(), 7);
        EXPECT_TRUE(feedback.statuses.join(u'\n').contains(QStringLiteral("Изменения прайса: 7")))
            << feedback.statuses.join(u'\n').toStdString();
        // The quantities went where they belong all the same.
        EXPECT_EQ(zakColumn(folder + QStringLiteral("price.dbf"))[0], std::optional<double>(3));
    }
}

// Without a watch (the kxexchange tool, an interrupted refresh finished) no
// list is written and an earlier one stays.
TEST(PriceChanges, ARefreshWithoutWatchLeavesTheEarlierList)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/IN/");
    QDir().mkpath(folder);
    const QString properties = dir.filePath(QStringLiteral("properties.ini"));
    writePriceEntries(properties);
    writeLists(folder, false);
    const QString list = priceChangesPath(folder + QStringLiteral("price.dbf"));
    PriceChanges earlier;
    earlier.when = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    earlier.dearer.append({QStringLiteral("Табулятор\tс табом"), QStringLiteral("Фирма"), 1, 2});
    writePriceChanges(list, earlier);
    RecordingFeedback feedback;
    RefreshIncomingTables(folder, properties, feedback);
    const auto kept = readPriceChanges(list);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->when, earlier.when);
    ASSERT_EQ(kept->dearer.size(), 1);
    EXPECT_EQ(kept->dearer[0].name, QStringLiteral("Табулятор с табом"));
    EXPECT_FALSE(readPriceChanges(folder + QStringLiteral("price.dbf")).has_value());
}
