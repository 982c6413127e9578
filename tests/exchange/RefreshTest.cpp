// Carrying the entered values from the previous copy of a price table into
// the new one.
#include "ExchangeTestSupport.h"

#include "exchange/IncomingRefresh.h"
#include "exchange/OldTables.h"

#include "config/ConfigError.h"
#include "tables/TableError.h"

#include <QDir>

using namespace exchange;
using namespace exchange_test;
using std::nullopt;

namespace {

// Each PriceFolder gets its own temporary directory, with an IN subfolder for the tables and a
// properties.ini path beside it, and a RecordingFeedback that keeps the statuses and messages
// shown. The member initialisers use dir.path(), which works only because dir is declared before
// folder and properties.
struct PriceFolder {
    QTemporaryDir dir;
    // The trailing slash matters: path() and writeOld join file names straight onto folder.
    QString folder = dir.path() + QStringLiteral("/IN/");
    QString properties = dir.path() + QStringLiteral("/properties.ini");
    RecordingFeedback feedback;

    // The IN subfolder is created in the constructor body, after every member is initialised, so
    // the directory already exists.
    PriceFolder() { QDir(dir.path()).mkdir(QStringLiteral("IN")); }
    QString path(const char *name) const { return folder + QLatin1String(name); }
    // The previous copy: written as a table, then renamed as the transfer window does.
    void writeOld(const char *table, const std::vector<PriceRow> &rows, bool withZak = true)
    {
        // The table is first created under a throwaway .dbf name because createPrice writes a
        // table file; only the rename gives it the .old name.
        const QString dbf = folder + QStringLiteral("previous.dbf");
        createPrice(dbf, rows, withZak);
        // completeBaseName drops only the last suffix, so "price.dbf" becomes "price.old" and
        // "stock.dbf" becomes "stock.old".
        QFile::rename(dbf, folder + QFileInfo(QLatin1String(table)).completeBaseName() + QStringLiteral(".old"));
    }
    // Each call runs against whatever the folder holds at that moment, so a test can call refresh
    // again after changing files or settings.
    CarryReport refresh() { return RefreshIncomingTables(folder, properties, feedback); }
    // Only files are listed, sorted by name, which is why every expected list below is in
    // alphabetical order.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST(RefreshIncomingTables, ZakGoesToTheRecordWithTheSameIDRow)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    p.writeOld("price.dbf", {{1, "Аспирин", 5}, {2, "Валидол", nullopt}, {3, "Цитрамон", 2.5}});
    // IDRow 10 and 12 do not begin a number match: 1 is found by value.
    createPrice(p.path("price.dbf"),
                {{10, "Десятый", nullopt},
                 {12, "Двенадцатый", nullopt},
                 {3, "Цитрамон", nullopt},
                 {2, "Валидол", 7},
                 {4, "Новинка", nullopt},
                 {1, "Аспирин", nullopt}});
    const CarryReport report = p.refresh();
    // Values go by key, not position: key 3 in row 3 gets 2.5 and key 1 in row 6 gets 5. Key 2
    // keeps the 7 typed into the new table, because its old value is empty. Rows 10, 12 and 4 have
    // no old counterpart and stay empty.
    EXPECT_EQ(zakColumn(p.path("price.dbf")),
              (std::vector<std::optional<double>>{nullopt, nullopt, 2.5, 7, nullopt, 5}));
    // Once the values are carried, price.old is deleted and only the new table remains.
    EXPECT_EQ(p.files(), QStringList{QStringLiteral("price.dbf")});
    EXPECT_EQ(p.feedback.statuses, QStringList{QStringLiteral("Информация перенесена - price.dbf")});
    // All three old keys were found in the new table, so nothing is listed as dropped.
    EXPECT_TRUE(report.dropped.isEmpty());
}

TEST(RefreshIncomingTables, ANewTableWithoutZakGainsTheOldColumnAndOnlyItsOwnCopyIsRemoved)
{
    PriceFolder p;
    // The entries are written under the stock.dbf section, which makes stock.dbf the table that
    // gets carried.
    writePriceEntries(p.properties, QStringLiteral("stock.dbf"));
    p.writeOld("stock.dbf", {{1, "Аспирин", 5}, {2, "Валидол", 1}});
    // The last argument false builds the new table without a Zak column, which forces a
    // restructure before carrying.
    createPrice(p.path("stock.dbf"), {{2, "Валидол", nullopt}, {1, "Аспирин", nullopt}}, false);
    writeFile(p.path("price_2.dbf"), "not ours");
    p.refresh();
    tables::Table t(p.path("stock.dbf"));
    t.open();
    EXPECT_EQ(t.field(u"Zak").def().type, 'N');
    EXPECT_EQ(t.field(u"Zak").def().size, 18); // the engine's default for a float
    t.close();
    // The new rows are in the order 2, 1, so they receive 1 and 5: after the column is added,
    // values are still matched by key.
    EXPECT_EQ(zakColumn(p.path("stock.dbf")), (std::vector<std::optional<double>>{1, 5}));
    // price_2.dbf is neither read nor deleted; only stock.old, the copy of the refreshed table, is
    // removed.
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("price_2.dbf"), QStringLiteral("stock.dbf")}));
    // The restructure status comes before the carry status, since the column must exist before
    // values can be written into it.
    EXPECT_EQ(p.feedback.statuses,
              (QStringList{QStringLiteral("Обновляю структуру таблицы..."),
                           QStringLiteral("Информация перенесена - stock.dbf")}));
}

TEST(RefreshIncomingTables, NothingToCarryStillRemovesTheOldCopy)
{
    // Each setting gets a fresh PriceFolder, so nothing written in one pass carries over into the
    // next.
    for (const char *setting : {"defaults only", "no section", "carried column missing in the old table"}) {
        PriceFolder p;
        const QString section = QStringLiteral("price.dbf");
        if (setting == std::string("defaults only")) {
            // The three fields are written with the same flag triple, so no column is marked as a
            // key.
            for (const char *field : {"IDRow", "Name", "Zak"})
                writeEntry(p.properties, section, QLatin1String(field), true, true, false);
        } else if (setting == std::string("carried column missing in the old table")) {
            // Here the entries are complete, but the old copy below is built without Zak, so the
            // carried column is missing from the source.
            writePriceEntries(p.properties);
        }
        // Only the third setting builds the old copy without the Zak column.
        p.writeOld("price.dbf", {{1, "Аспирин", 5}}, setting != std::string("carried column missing in the old table"));
        createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt}});
        p.refresh();
        // In every setting Zak stays empty, price.old is still removed and no status is shown.
        EXPECT_EQ(zakColumn(p.path("price.dbf")), std::vector<std::optional<double>>{nullopt}) << setting;
        EXPECT_EQ(p.files(), QStringList{QStringLiteral("price.dbf")}) << setting;
        EXPECT_TRUE(p.feedback.statuses.isEmpty()) << setting;
    }
}

TEST(RefreshIncomingTables, TextKeyFindsTheFirstRecordBeginningWithItInAnyCase)
{
    PriceFolder p;
    // Only the Name entry gets the flag triple true, true, true. Zak's entry differs, which makes
    // Name the key this test searches by.
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Name"), true, true, true);
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Zak"), true, false, false);
    p.writeOld("price.dbf", {{1, "AB", 3}, {2, "ёлка", 4}});
    createPrice(p.path("price.dbf"), {{1, "ABC", nullopt}, {2, "ab", nullopt}, {3, "ЁЛКА", nullopt}});
    p.refresh();
    // "AB" lands on row 1 ("ABC"), not row 2 ("ab"): the first record in table order that begins
    // with the key wins, even over an exact case-insensitive match. "ёлка" finds "ЁЛКА", so case
    // folding also covers Cyrillic ё, and row 2 stays empty.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), (std::vector<std::optional<double>>{3, nullopt, 4}));
}

TEST(RefreshIncomingTables, ACarriedKeyColumnChangesWhatTheNextSearchesFind)
{
    PriceFolder p;
    // Name's middle flag is false here, unlike the previous test, and it is that setting that lets
    // the carried key column rewrite the matched record.
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Name"), true, false, true);
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Zak"), true, false, false);
    // "A" lands on "AX" and renames it, so "AX" then finds "AXE".
    p.writeOld("price.dbf", {{1, "A", 1}, {2, "AX", 2}});
    createPrice(p.path("price.dbf"), {{1, "AX", nullopt}, {2, "AXE", nullopt}});
    p.refresh();
    // Traced: old "A" matches row 1 ("AX"), gets Zak 1 and has its Name rewritten. Old "AX" then
    // no longer matches row 1 and finds row 2 ("AXE"), which gets 2.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), (std::vector<std::optional<double>>{1, 2}));
}

TEST(RefreshIncomingTables, AnEmptyTextKeyIsReportedRatherThanPutOnTheFirstRecord)
{
    PriceFolder p;
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Name"), true, true, true);
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("Zak"), true, false, false);
    // The old record's key is empty. An empty prefix would match every record, and the first one
    // is "Аспирин".
    p.writeOld("price.dbf", {{1, "", 3}});
    createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt}, {2, "", nullopt}});
    // The empty key is not searched: its value counts as dropped, and both new rows keep an empty
    // Zak.
    EXPECT_EQ(p.refresh().dropped.size(), 1);
    EXPECT_EQ(zakColumn(p.path("price.dbf")), (std::vector<std::optional<double>>{nullopt, nullopt}));
}

TEST(RefreshIncomingTables, ATableWithoutOldCopyIsUntouched)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    createPrice(p.path("price.dbf"), {{1, "Аспирин", 2}});
    // The raw bytes are kept so the test can show the table was not even rewritten.
    const QByteArray before = readFile(p.path("price.dbf"));
    p.refresh();
    EXPECT_EQ(readFile(p.path("price.dbf")), before);
    EXPECT_TRUE(p.feedback.statuses.isEmpty());
}

TEST(RefreshIncomingTables, DroppedValuesAndLargePriceChangesAreReported)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    // The fourth value of each row is the price, 10 for every old record.
    p.writeOld("price.dbf", {{1, "Аспирин", 5, 10}, {9, "Снят с продажи", 4, 10}, {3, "Цитрамон", 1, 10}});
    createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt, 10.5}, {3, "Цитрамон", nullopt, 13}});
    const CarryReport report = p.refresh();
    ASSERT_EQ(report.dropped.size(), 1);
    // Key 9 is missing from the new table, so its value is dropped. The report line holds the
    // table, key, name and value, tab-separated, with the value in two decimals.
    EXPECT_EQ(droppedLine(report.dropped[0]), QStringLiteral("price.dbf\t9\tСнят с продажи\t4.00"));
    // One price change is reported: key 3 went from 10 to 13. Key 1's move from 10 to 10.5 is not
    // reported.
    ASSERT_EQ(report.hints.size(), 1);
    EXPECT_EQ(report.hints[0].carried.key, QStringLiteral("3"));
    EXPECT_EQ(report.hints[0].newPrice, 13);
    ASSERT_EQ(report.reportFiles.size(), 1);
    const QString list = QString::fromUtf8(readFile(report.reportFiles[0]));
    EXPECT_TRUE(list.contains(QStringLiteral("9\tСнят с продажи\t4.00"))) << list.toStdString();
    // The price-change line extends the dropped-value layout with the price column's name and the
    // old and new price.
    EXPECT_TRUE(list.contains(QStringLiteral("3\tЦитрамон\t1.00\tPRICE1\t10.00\t13.00"))) << list.toStdString();
    ASSERT_EQ(p.feedback.statuses.size(), 2);
    EXPECT_TRUE(
        p.feedback.statuses[1].startsWith(QStringLiteral("Не перенесено значений: 1, цена заметно изменилась: 1")));

    // The next refresh with nothing to report removes the list.
    p.writeOld("price.dbf", {{1, "Аспирин", 5, 10}});
    p.refresh();
    // When a refresh has nothing to report, it deletes the list left by the earlier one.
    EXPECT_FALSE(QFileInfo::exists(report.reportFiles[0]));
}

TEST(RefreshIncomingTables, AValueTheNewColumnCannotHoldIsReportedAndTheOthersAreCarried)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    p.writeOld("price.dbf", {{1, "Аспирин", 5}, {2, "Валидол", 123456}, {3, "Цитрамон", 2}});
    // The new table is built directly so that Zak can be a Float only 6 characters wide with 2
    // decimals.
    tables::createTable(p.path("price.dbf"), 4,
                        {{QStringLiteral("IDRow"), tables::FieldKind::LargeInt, 10},
                         {QStringLiteral("Zak"), tables::FieldKind::Float, 6, 2}},
                        {.languageId = 0});
    {
        tables::Table t(p.path("price.dbf"));
        t.open();
        for (int id = 1; id <= 3; ++id) {
            t.append();
            t.field(u"IDRow").setInteger(id);
            t.post();
        }
    }
    const CarryReport report = p.refresh();
    // 123456.00 needs 9 characters and does not fit in a width of 6, so key 2 stays empty, while 5
    // and 2 fit and are carried.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), (std::vector<std::optional<double>>{5, nullopt, 2}));
    ASSERT_EQ(report.dropped.size(), 1);
    EXPECT_TRUE(report.dropped[0].value.startsWith(QStringLiteral("123456.00 (не помещается")))
        << report.dropped[0].value.toStdString();
    // The report file is named after the table's base name: price.dbf gives price_перенос.txt.
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("price.dbf"), QStringLiteral("price_перенос.txt")}));
}

TEST(RefreshIncomingTables, AnEngineErrorKeepsTheOldCopyAndLeavesNoTableOpen)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    // The CodePst entry names a column neither table has, which makes the engine throw during the
    // refresh.
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("CodePst"), false, true, true);
    p.writeOld("price.dbf", {{1, "Аспирин", 5}});
    createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt}});
    EXPECT_THROW(p.refresh(), tables::TableError);
    // After the throw, price.old is still there, so none of the entered values are lost.
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("price.dbf"), QStringLiteral("price.old")}));
    // Nothing holds the files: the refresh can be repeated once the settings are right.
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("CodePst"), false, true, false);
    p.refresh();
    // The second refresh can open both files and carries 5, which shows the failed run left none
    // of them held.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), std::vector<std::optional<double>>{5});
}

TEST(RenameTablesToOld, ALeftoverOldCopyIsCarriedFromNotOverwritten)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    // An interrupted refresh: price.old still holds the entered values, price.dbf
    // got some of them, and the user typed one more since.
    p.writeOld("price.dbf", {{1, "Аспирин", 5}, {2, "Валидол", 3}});
    // The new price.dbf already holds 5 for key 1 and a later-typed 8 for key 2, different from
    // the 3 in price.old.
    createPrice(p.path("price.dbf"), {{1, "Аспирин", 5}, {2, "Валидол", 8}, {4, "Новинка", nullopt}});
    createPrice(p.path("other.dbf"), {{1, "x", 1}});
    renameTablesToOld(p.folder, p.properties, p.feedback);
    // Every table the settings cover is renamed to .old, other.dbf included.
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("other.old"), QStringLiteral("price.old")}));
    // price.old now has price.dbf's rows with 5, 8 and empty: the leftover copy was carried into
    // price.dbf first, which kept the typed 8, and then price.dbf itself became the new price.old.
    EXPECT_EQ(zakColumn(p.path("price.old")), (std::vector<std::optional<double>>{5, 8, nullopt}));

    createPrice(p.path("price.dbf"), {{2, "Валидол", nullopt}});
    // The new price.dbf has only key 2, so the value of one other key has nowhere to go and is
    // reported as dropped.
    EXPECT_EQ(p.refresh().dropped.size(), 1);
    // restoreOldTables renames each remaining .old back to .dbf. Only other.old is left to
    // restore, because the refresh already removed price.old.
    restoreOldTables(p.folder, p.feedback);
    EXPECT_EQ(
        p.files(),
        (QStringList{QStringLiteral("other.dbf"), QStringLiteral("price.dbf"), QStringLiteral("price_перенос.txt")}));
    // Key 2 ends with 8, the value typed in before the interruption, not the stale 3.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), std::vector<std::optional<double>>{8});
}

// Without a key column (or without a readable properties.ini) nothing can be
// carried; deleting the copy would lose every value entered, so it is kept
// under a dated name and the user is told why.
TEST(RefreshIncomingTables, NoKeyColumnKeepsTheOldCopyAsideAndSaysWhy)
{
    // settings is a plain function pointer, which works because both lambdas capture nothing.
    const struct Case {
        const char *what;
        void (*settings)(const QString &properties);
        const char *why;
    } cases[] = {
        {"no key column",
         [](const QString &properties) {
             for (const char *field : {"IDRow", "Name", "Zak"})
                 writeEntry(properties, QStringLiteral("price.dbf"), QLatin1String(field), true, false, false);
         },
         "нет ключевых полей для price.dbf в properties.ini"},
        {"damaged properties.ini",
         [](const QString &properties) {
             // These bytes are not a valid settings line, so properties.ini cannot be read.
             writeFile(properties, QByteArray("[price.dbf]\n\x01\x02 not a line of a settings file\n"));
         },
         "повреждён"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PriceFolder p;
        c.settings(p.properties);
        // The settings bytes are read before the refresh, so the test can show the refresh does
        // not rewrite them.
        const QByteArray settings = readFile(p.properties);
        p.writeOld("price.dbf", {{1, "Аспирин", 5}});
        createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt}});
        p.refresh();
        // Only a name matching price_*.old.bak is searched for, because the exact name of the kept
        // copy is not fixed in advance.
        const QStringList kept = QDir(p.folder).entryList({QStringLiteral("price_*.old.bak")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << p.files().join(u' ').toStdString();
        // The kept copy still holds the entered 5.
        EXPECT_EQ(zakColumn(p.folder + kept[0]), std::vector<std::optional<double>>{5});
        // No price.old remains: the copy was moved aside, not carried or deleted.
        EXPECT_EQ(p.files(), (QStringList{QStringLiteral("price.dbf"), kept[0]}));
        // The user gets exactly one message, which gives the reason and the full path of the kept
        // copy.
        ASSERT_EQ(p.feedback.messages.size(), 1);
        EXPECT_TRUE(p.feedback.messages[0].contains(QString::fromUtf8(c.why))) << p.feedback.messages[0].toStdString();
        EXPECT_TRUE(p.feedback.messages[0].contains(p.folder + kept[0])) << p.feedback.messages[0].toStdString();
        EXPECT_EQ(readFile(p.properties), settings) << "the settings file is left for the administrator";
    }
}

// An interrupted refresh that cannot be finished must not make every later
// fetch fail: its copy goes aside with a message, the other tables go on.
TEST(RenameTablesToOld, ALeftoverThatCannotBeFinishedIsKeptAsideAndTheFetchGoesOn)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    // As in the engine-error test, the CodePst entry makes carrying from the leftover price.old
    // throw.
    writeEntry(p.properties, QStringLiteral("price.dbf"), QStringLiteral("CodePst"), false, true, true);
    p.writeOld("price.dbf", {{1, "Аспирин", 5}});
    createPrice(p.path("price.dbf"), {{1, "Аспирин", nullopt}});
    createPrice(p.path("other.dbf"), {{1, "x", 1}});
    // The throw is caught inside renameTablesToOld, so the caller's fetch continues.
    EXPECT_NO_THROW(renameTablesToOld(p.folder, p.properties, p.feedback));
    const QStringList kept = QDir(p.folder).entryList({QStringLiteral("price_*.old.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << p.files().join(u' ').toStdString();
    // The unfinished leftover is the .bak file, while price.old is the freshly renamed price.dbf,
    // and other.dbf has been renamed as well.
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("other.old"), QStringLiteral("price.old"), kept[0]}));
    EXPECT_EQ(zakColumn(p.folder + kept[0]), std::vector<std::optional<double>>{5});
    ASSERT_EQ(p.feedback.messages.size(), 1);
    EXPECT_TRUE(p.feedback.messages[0].contains(p.folder + kept[0])) << p.feedback.messages[0].toStdString();
}

// At program start: a copy beside a new table is carried at once, a copy
// without one is put back in service.
TEST(RecoverPriceFolder, FinishesInterruptedRefreshesAndPutsLoneCopiesBack)
{
    PriceFolder p;
    writePriceEntries(p.properties);
    p.writeOld("price.dbf", {{1, "Аспирин", 5}, {2, "Валидол", 3}});
    // The new table lists key 2 before key 1, and key 1 already holds 5.
    createPrice(p.path("price.dbf"), {{2, "Валидол", nullopt}, {1, "Аспирин", 5}});
    p.writeOld("other.dbf", {{7, "x", 1}});
    // recoverPriceFolder handles each .old by itself: one beside its .dbf is carried, one without
    // is renamed back.
    const CarryReport report = recoverPriceFolder(p.folder, p.properties, p.feedback);
    EXPECT_TRUE(report.dropped.isEmpty());
    EXPECT_EQ(p.files(), (QStringList{QStringLiteral("other.dbf"), QStringLiteral("price.dbf")}));
    // By key, row 1 (key 2) gets 3 from the old copy and row 2 (key 1) keeps 5.
    EXPECT_EQ(zakColumn(p.path("price.dbf")), (std::vector<std::optional<double>>{3, 5}));
    // other.old had no new table beside it, so it becomes other.dbf again with its value 1.
    EXPECT_EQ(zakColumn(p.path("other.dbf")), std::vector<std::optional<double>>{1});
    EXPECT_TRUE(p.feedback.messages.isEmpty());
}

TEST(DroppedValuesMessage, ListsTheFirstTwentyTheCountAndTheFullList)
{
    CarryReport report;
    // An empty report yields an empty message.
    EXPECT_TRUE(droppedValuesMessage(report).isEmpty());
    for (int i = 1; i <= 23; ++i)
        report.dropped.append({QStringLiteral("price.dbf"), QString::number(i), QStringLiteral("Drug %1").arg(i),
                               QString::number(i * 2)});
    // The report file path only needs to appear in the last line, so a made-up path is enough.
    report.reportFiles << QStringLiteral("/a/IN/price_перенос.txt");
    const QStringList lines = droppedValuesMessage(report).split(u'\n');
    // The lines are the heading, the first kDroppedShown entries, a line with the remaining count
    // and a line with the full list.
    ASSERT_EQ(lines.size(), 1 + kDroppedShown + 2);
    // The heading gives the total count in parentheses: all 23, not only the ones shown.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("(23)"))) << lines.first().toStdString();
    // Each entry is written as name, key in parentheses, then value, e.g. "Drug 1 (ключ 1): 2" for
    // i = 1.
    EXPECT_EQ(lines[1], QStringLiteral("Drug 1 (ключ 1): 2"));
    EXPECT_EQ(lines[kDroppedShown], QStringLiteral("Drug 20 (ключ 20): 40"));
    // 23 dropped minus 20 shown leaves 3 in the remaining-count line.
    EXPECT_EQ(lines[kDroppedShown + 1], QStringLiteral("и ещё 3"));
    EXPECT_EQ(lines.last(), QStringLiteral("Полный список: /a/IN/price_перенос.txt"));
}
