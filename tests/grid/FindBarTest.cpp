// Finding drugs by what pharmacists type: any words of the name, in any
// order, any case, "ё" as "е", and on the wrong keyboard layout.
#include "GridTestTables.h"

#include "grid/DBGrid.h"
#include "grid/FindBar.h"
#include "grid/FindIndex.h"
#include "grid/NameFinder.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace grid_testing;

namespace {

std::vector<PriceRow> names()
{
    return {{QStringLiteral("Аспирин кардио табл. 100мг №28")},
            {QStringLiteral("Кардиомагнил табл. 75мг")},
            {QStringLiteral("Ёршик для посуды")},
            {QStringLiteral("АСПИРИН УПСА шип. табл.")},
            {QStringLiteral("Но-шпа 40мг")},
            {QStringLiteral("Валидол")}};
}

struct FindCase {
    const char *typed;
    std::vector<std::uint32_t> found;
};

const std::vector<FindCase> &findCases()
{
    static const std::vector<FindCase> cases = {
        {"аспирин", {1, 4}},
        {"кардио", {1, 2}}, // a word's beginning, not only the name's
        {"кардио аспирин", {1}}, // every word, in any order
        {"АСП табл", {1, 4}}, // any case
        {"ершик", {3}}, // "ё" found by "е"
        {"ЁРШ", {3}},
        {"fcgbhby", {1, 4}}, // аспирин typed on the Latin layout
        {"rfhlbj", {1, 2}}, // кардио
        {"шпа", {5}}, // after a hyphen
        {"40мг", {5}},
        {"пирин", {}}, // inside a word is no beginning
        {"ьп", {}}, // "mg" on the Cyrillic layout is no word here
        {"аспирин валидол", {}},
        {"   ", {}},
    };
    return cases;
}

TEST(NameFinder, WordsAnywhereInAnyOrderAndOnEitherLayout)
{
    QTemporaryDir dir;
    const QString path = createPriceTable(dir.filePath(QStringLiteral("p.dbf")), names());
    tables::Table table(path);
    table.open();
    const grid::NameFinder finder(table, QStringLiteral("NAME"));
    for (const FindCase &c : findCases())
        EXPECT_EQ(finder.find(QString::fromUtf8(c.typed)), c.found) << c.typed;
    EXPECT_EQ(table.recNo(), 1u) << "the cursor stays where it was";
}

// Keys typed before the worker has read the indexes are answered by a scan
// of the records: it must find exactly what the indexes find, also when it
// narrows a growing text to the previous matches.
TEST(FindIndex, TheScanBeforeTheIndexesFindsWhatTheIndexesFind)
{
    QTemporaryDir dir;
    std::vector<PriceRow> rows = names();
    rows.push_back({QStringLiteral("Аспаркам табл.")});
    const QString path = createPriceTable(dir.filePath(QStringLiteral("p.dbf")), rows);
    tables::Table table(path);
    table.open();
    table.first();
    table.deleteRecord(); // a deleted record is found by neither
    grid::FindIndex index(table, QStringLiteral("NAME"), {});
    const grid::NameFinder finder(table, QStringLiteral("NAME"));
    // A word typed a key at a time, then another word: each key narrowed.
    QStringList typed;
    for (const FindCase &c : findCases())
        typed << QString::fromUtf8(c.typed);
    typed << QStringLiteral("а") << QStringLiteral("ас") << QStringLiteral("асп") << QStringLiteral("аспи")
          << QStringLiteral("аспи ") << QStringLiteral("аспи у") << QStringLiteral("аспи к") << QStringLiteral("т")
          << QStringLiteral("та") << QStringLiteral("табл") << QStringLiteral("табл,") << QStringLiteral("f")
          << QStringLiteral("fc");
    for (const QString &text : typed)
        EXPECT_EQ(index.scanNames(text), finder.find(text)) << text.toStdString();
    EXPECT_EQ(index.scanNames(QStringLiteral("аспи")), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(index.scanNames(QStringLiteral("аспи у")), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(index.scanNames(QStringLiteral("табл")), (std::vector<std::uint32_t>{2, 4, 7}));
    QSignalSpy ready(&index, &grid::FindIndex::ready);
    ASSERT_TRUE(index.isReady() || ready.wait(10000));
    for (const QString &text : typed)
        EXPECT_EQ(index.find(text).byName, finder.find(text)) << text.toStdString();
}

// A price list with drug codes and the components of some of its drugs.
struct SubstanceTables {
    QTemporaryDir dir;
    QString price = dir.filePath(QStringLiteral("price.dbf"));
    QString components = dir.filePath(QStringLiteral("PharmCom.dbf"));

    SubstanceTables()
    {
        using K = tables::FieldKind;
        tables::createTable(price, 4,
                            {{QStringLiteral("NAME"), K::String, 40}, {QStringLiteral("CODEPST"), K::Integer, 10}});
        tables::Table t(price);
        t.open();
        const std::pair<const char *, int> rows[] = {
            {"Цитрамон П табл. №10", 11},       {"Парацетамол табл. 500мг", 12}, {"Колдрекс табл. №12", 13},
            {"Аскорбиновая кислота драже", 14}, {"Цитрамон П табл. №20", 11},    {"Валидол", 15},
        };
        for (const auto &[name, code] : rows) {
            t.append();
            t.field(u"NAME").setString(QString::fromUtf8(name));
            t.field(u"CODEPST").setInteger(code);
            t.post();
        }
        tables::createTable(components, 4,
                            {{QStringLiteral("DRUG"), K::Integer, 10},
                             {QStringLiteral("COMPONENT1"), K::String, 250},
                             {QStringLiteral("COMPONENT2"), K::String, 250}});
        tables::Table c(components);
        c.open();
        // Колдрекс's list runs over from Component1 into Component2 inside "Фенилэфрин".
        const QString coldrex = QString(QStringLiteral("Парацетамол: 500 мг\rКофеин: 25 мг\r")).leftJustified(245, u' ')
            + QStringLiteral("Фенилэфрин: 5 мг\rАскорбиновая кислота: 30 мг");
        const std::pair<int, QString> drugs[] = {
            {11, QStringLiteral("Ацетилсалициловая кислота: 240 мг\rПарацетамол: 180 мг\rКофеин: 27 мг")},
            {13, coldrex},
            {14, QStringLiteral("Аскорбиновая кислота: 50 мг")},
            {99, QStringLiteral("Кофеин: 100 мг")}, // no such drug in the list
        };
        for (const auto &[code, list] : drugs) {
            c.append();
            c.field(u"DRUG").setInteger(code);
            c.field(u"COMPONENT1").setString(list.left(250));
            c.field(u"COMPONENT2").setString(list.mid(250));
            c.post();
        }
    }
};

TEST(FindIndex, DrugsWhoseComponentsHoldTheWordsComeAfterTheNameMatches)
{
    SubstanceTables files;
    tables::Table table(files.price);
    table.open();
    grid::FindIndex index(table, QStringLiteral("NAME"), {files.components, QStringLiteral("CodePst")});
    QSignalSpy ready(&index, &grid::FindIndex::ready);
    ASSERT_TRUE(index.isReady() || ready.wait(10000));
    const struct {
        const char *typed;
        std::vector<std::uint32_t> byName, bySubstance;
    } cases[] = {
        {"парацетамол", {2}, {1, 3, 5}}, // both Цитрамон rows carry code 11
        {"ПАРАЦ", {2}, {1, 3, 5}},
        {"gfhfwtnfvjk", {2}, {1, 3, 5}}, // typed on the Latin layout
        {"кофеин", {}, {1, 3, 5}}, // code 99 is not in the list
        {"кофеин ацетил", {}, {1, 5}}, // every word in one drug's components
        {"кислота", {4}, {1, 3, 5}},
        {"аскорб", {4}, {3}}, // a name match is not repeated
        {"фенилэфрин", {}, {3}}, // across the two component fields
        {"цетамол", {}, {}}, // inside a word is no beginning
        {"мг", {}, {1, 3, 4, 5}}, // "500мг" is one word
        {"валидол", {6}, {}},
    };
    for (const auto &c : cases) {
        const grid::FindMatches found = index.find(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.byName, c.byName) << c.typed;
        EXPECT_EQ(found.bySubstance, c.bySubstance) << c.typed;
    }
}

TEST(FindBar, CountsMatchesByNameAndBySubstance)
{
    SubstanceTables files;
    tables::Table table(files.price);
    table.open();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    grid::DBGrid view(&window);
    view.setTable(&table);
    grid::FindBar bar(view, &window);
    bar.setComponents({files.components, QStringLiteral("CodePst")});
    layout->addWidget(&bar);
    layout->addWidget(&view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ready(&bar, &grid::FindBar::indexesReady);
    bar.prepare();
    ASSERT_TRUE(ready.wait(10000));
    bar.activate();
    typeInto(bar.edit(), QStringLiteral("парацетамол"));
    EXPECT_EQ(bar.matches(), (std::vector<std::uint32_t>{2, 1, 3, 5}));
    EXPECT_EQ(bar.countText(), QStringLiteral("1 из 4, по веществу 3"));
    EXPECT_EQ(table.recNo(), 2u);
    QTest::keyClick(bar.edit(), Qt::Key_F3);
    EXPECT_EQ(table.recNo(), 1u);
    EXPECT_EQ(bar.countText(), QStringLiteral("2 из 4, по веществу 3"));
    view.setTable(nullptr);
}

TEST(FindBar, TypingMovesToMatchesF3AndShiftF3StepThroughThem)
{
    QTemporaryDir dir;
    const QString path = createPriceTable(dir.filePath(QStringLiteral("p.dbf")), names());
    tables::Table table(path);
    table.open();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    grid::DBGrid view(&window);
    view.setTable(&table);
    grid::FindBar bar(view, &window);
    layout->addWidget(&bar);
    layout->addWidget(&view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar.activate();
    typeInto(bar.edit(), QStringLiteral("табл"));
    EXPECT_EQ(bar.matches(), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(table.recNo(), 1u);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t recno;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 2}, {Qt::Key_F3, Qt::NoModifier, 4},    {Qt::Key_F3, Qt::NoModifier, 1},
        {Qt::Key_F3, Qt::ShiftModifier, 4},  {Qt::Key_F3, Qt::ShiftModifier, 2},
    };
    for (const auto &s : steps) {
        QTest::keyClick(bar.edit(), s.key, s.modifiers);
        EXPECT_EQ(table.recNo(), s.recno);
    }
    // A filter hides a match: it is passed over.
    table.setFilter(QStringLiteral("NAME <> 'Кардиомагнил табл. 75мг'"));
    table.setFiltered(true);
    table.first();
    bar.edit()->clear();
    typeInto(bar.edit(), QStringLiteral("rfhlbj"));
    EXPECT_EQ(table.recNo(), 1u);
    QTest::keyClick(bar.edit(), Qt::Key_F3);
    EXPECT_EQ(table.recNo(), 1u);
    QTest::keyClick(bar.edit(), Qt::Key_Escape);
    EXPECT_TRUE(view.hasFocus());
    view.setTable(nullptr);
}

} // namespace
