/*
 * Checks how a Table object walks records, reads and writes fields, and reacts to filters,
 * deletes, edits and other objects open on the same file. Each test gets a fresh three-column
 * level-4 file, made by the fixture's SetUp in its own temporary directory. Tests fill it through
 * fill and read the visiting order through visit. Writes go through edit or append followed by
 * post or cancel, and several tests drive a list of std::function cases through one set of checks.
 * This lets every way of reaching a state be held to the same expectation.
 */
#include "TestTables.h"

#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include <QFile>

#include <functional>

using namespace tables;

namespace {

// NAME C(10), QTY N(6,0), PRICE N(8,2); rows "r1".."rN", QTY = i, PRICE = i * 1.5.
class TableFixture : public ::testing::Test {
protected:
    // The directory is asserted first, so a failed temporary directory stops the test before any
    // file is built.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.dbf"));
        createTable(path, 4,
                    {{QStringLiteral("Name"), FieldKind::String, 10},
                     {QStringLiteral("Qty"), FieldKind::Integer, 6},
                     {QStringLiteral("Price"), FieldKind::Float, 8, 2}});
    }

    // Field names are spelled in mixed case on purpose, so filling also relies on case-insensitive
    // lookup. Row i gets Qty i and Price i * 1.5; for example, row 4 gets Price 6.0.
    void fill(Table &t, int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            t.append();
            t.field(u"name").setString(QStringLiteral("r%1").arg(i));
            t.field(u"QTY").setInteger(i);
            t.field(u"Price").setFloat(i * 1.5);
            t.post();
        }
    }

    // Starts from first() rather than the current position, so the result reflects the current
    // filter and deleted setting as a whole.
    static QList<quint32> visit(Table &t)
    {
        QList<quint32> seen;
        for (t.first(); !t.eof(); t.next())
            seen << t.recNo();
        return seen;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(TableFixture, CursorWalksBothWaysAndSkipsDeleted)
{
    Table t(path);
    t.open();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    fill(t, 5);
    t.first();
    t.next();
    // The cursor is on record 2. After the delete it stands on the next visible record, 3.
    t.deleteRecord(); // record 2
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_EQ(visit(t), (QList<quint32>{1, 3, 4, 5}));

    QList<quint32> backwards;
    // prior() from the first visible record sets bof and ends the loop. Deleted record 2 is
    // skipped on the way back too.
    for (t.last(); !t.bof(); t.prior())
        backwards << t.recNo();
    EXPECT_EQ(backwards, (QList<quint32>{5, 4, 3, 1}));
    EXPECT_EQ(t.recordCount(), 5u); // deleted records still count
    EXPECT_EQ(t.visibleRecords(), (std::vector<std::uint32_t>{1, 3, 4, 5}));
    // With deleted records shown, all five are visited again.
    t.setShowDeleted(true);
    EXPECT_EQ(visit(t).size(), 5);
}

TEST_F(TableFixture, FieldsByNameAnyCaseAndMissingFieldNamesBoth)
{
    Table t(path);
    t.open();
    fill(t, 1);
    t.first();
    // Lookup ignores letter case. The name read back below is the stored upper-case spelling, not
    // the one asked for.
    EXPECT_EQ(t.field(u"nAmE").asString(), QStringLiteral("r1"));
    EXPECT_DOUBLE_EQ(t.field(u"PRICE").asFloat(), 1.5);
    try {
        // field() raises for a missing name, while findField below returns an invalid field
        // instead of raising.
        t.field(u"Zak");
        FAIL() << "a missing field must raise";
    } catch (const TableError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Zak")));
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(t.findField(u"Zak").isValid());
    // Names are separated by semicolons and come back in the order given.
    const auto fields = t.fieldsByNames(QStringLiteral("Name;Price"));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].name(), QStringLiteral("PRICE"));
}

TEST_F(TableFixture, BookmarksSurvivePostsAndFilterChanges)
{
    Table t(path);
    t.open();
    fill(t, 6);
    t.first();
    t.next();
    t.next();
    // The bookmark is on record 3, which then gets Qty 100. It therefore passes Qty >= 4 together
    // with records 4, 5 and 6.
    const Bookmark mark = t.bookmark();
    t.edit();
    t.field(u"Qty").setInteger(100);
    t.post();
    t.setFilter(QStringLiteral("Qty >= 4"));
    t.setFiltered(true);
    EXPECT_EQ(visit(t), (QList<quint32>{3, 4, 5, 6}));
    EXPECT_EQ(t.visibleRecords(), (std::vector<std::uint32_t>{3, 4, 5, 6}));
    EXPECT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.field(u"Qty").asInteger(), 100);
    t.setFiltered(false);
    EXPECT_TRUE(t.gotoBookmark(mark));
    // Record 3's Qty of 100 fails Qty < 4, so the bookmark now points at a hidden record.
    t.setFilter(QStringLiteral("Qty < 4"));
    t.setFiltered(true);
    EXPECT_FALSE(t.gotoBookmark(mark)); // filtered out: the cursor does not go there
}

// A view with no record left reads its fields empty, however it became
// empty, not as the last record the cursor or its search looked at.
TEST_F(TableFixture, AnEmptyViewReadsEmptyFields)
{
    Table t(path);
    t.open();
    fill(t, 3);
    // All cases share one object. Each starts with the filter off on the last record, so a field
    // has been read from a real record before the view empties.
    struct Case {
        const char *how;
        std::function<void()> empty;
    } cases[] = {
        {"a filter no record passes",
         [&] {
             t.setFilter(QStringLiteral("Qty > 100"));
             t.setFiltered(true);
         }},
        {"the last visible record deleted",
         [&] {
             t.setFilter(QStringLiteral("Qty = 2"));
             t.setFiltered(true);
             // Only record 2 passes the filter and the cursor is on it, so deleting it leaves
             // nothing visible.
             t.deleteRecord();
         }},
        {"read again after another object's delete",
         [&] {
             t.setFilter(QStringLiteral("Qty = 3"));
             t.setFiltered(true);
             // Another object deletes record 3, the only one passing Qty = 3. refresh is what
             // makes t see that delete.
             Table other(path);
             other.open();
             other.last();
             other.deleteRecord();
             t.refresh();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        t.setFiltered(false);
        t.last();
        ASSERT_FALSE(t.field(u"Name").asString().isEmpty());
        c.empty();
        EXPECT_TRUE(t.isEmpty());
        // The fields read empty and null, not the values of the record last under the cursor.
        EXPECT_EQ(t.field(u"Name").asString(), QString());
        EXPECT_TRUE(t.field(u"Qty").isNull());
    }
}

// What a caller may keep of judged records: the rules change with every
// change that may hide or show a record other than a post, and come back
// when a filter is switched off and on again.
TEST_F(TableFixture, VisibilityRulesChangeWithWhatHidesRecords)
{
    Table t(path);
    t.open();
    fill(t, 3);
    t.setFilter(QStringLiteral("Qty >= 2"));
    t.setFiltered(true);
    // Taken before any case, so the final check can show the rules ended up different from where
    // they began.
    const Table::Visibility start = t.visibility();
    struct Case {
        const char *change;
        std::function<void()> make;
        bool changes;
    } cases[] = {
        {"post",
         [&] {
             t.first();
             t.edit();
             t.field(u"Qty").setInteger(9);
             t.post();
         },
         false},
        {"cursor moved", [&] { t.last(); }, false},
        {"filter off and on",
         [&] {
             t.setFiltered(false);
             t.setFiltered(true);
         },
         false},
        {"filter switched off", [&] { t.setFiltered(false); }, true},
        {"another filter", [&] { t.setFilter(QStringLiteral("Qty >= 3")); }, true},
        {"filter options", [&] { t.setFilterOptions({.caseInsensitive = true}); }, true},
        {"deleted shown", [&] { t.setShowDeleted(true); }, true},
        {"record deleted",
         [&] {
             t.first();
             t.deleteRecord();
         },
         true},
        {"read again", [&] { t.refresh(); }, true},
        {"opened again",
         [&] {
             t.close();
             t.open();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Every case starts from the same settings: no options, deleted hidden, filter Qty >= 2
        // on. The "filter off and on" case expecting no change shows the value returns once the
        // same settings return.
        t.setFilterOptions({});
        t.setShowDeleted(false);
        t.setFilter(QStringLiteral("Qty >= 2"));
        t.setFiltered(true);
        const Table::Visibility before = t.visibility();
        c.make();
        EXPECT_EQ(t.visibility() != before, c.changes);
    }
    EXPECT_NE(t.visibility(), start);
}

TEST_F(TableFixture, EditingRaisesEventsInOrderAndCancelRestores)
{
    Table t(path);
    QStringList events;
    // These handlers are set before open. afterScroll is hooked only after open, so the log's
    // single afterScroll is the one from first().
    t.beforeInsert = [&](Table &) { events << "beforeInsert"; };
    t.onNewRecord = [&](Table &tt) {
        events << "newRecord";
        // onNewRecord gives each new record Qty 7, which the post keeps.
        tt.field(u"Qty").setInteger(7);
    };
    t.beforeEdit = [&](Table &) { events << "beforeEdit"; };
    t.beforePost = [&](Table &) { events << "beforePost"; };
    t.afterPost = [&](Table &) { events << "afterPost"; };
    t.open();
    t.afterScroll = [&](Table &) { events << "afterScroll"; };
    t.append();
    EXPECT_EQ(t.state(), TableState::Insert);
    t.post();
    EXPECT_EQ(t.field(u"Qty").asInteger(), 7);
    t.edit();
    t.field(u"Qty").setInteger(8);
    // cancel drops the typed 8 and brings back the posted 7.
    t.cancel();
    EXPECT_EQ(t.field(u"Qty").asInteger(), 7);
    t.edit();
    t.field(u"Qty").setInteger(9);
    t.first(); // moving posts a modified record
    EXPECT_EQ(t.state(), TableState::Browse);
    // beforeEdit appears twice because edit was called twice. The cancelled edit produced no
    // beforePost or afterPost.
    EXPECT_EQ(events,
              (QStringList{"beforeInsert", "newRecord", "beforePost", "afterPost", "beforeEdit", "beforeEdit",
                           "beforePost", "afterPost", "afterScroll"}));
    Table other(path);
    other.open();
    EXPECT_EQ(other.field(u"Qty").asInteger(), 9);
    EXPECT_THROW(t.field(u"Qty").setInteger(1), TableError); // browse state: no writes
}

TEST_F(TableFixture, ReadOnlyTableRefusesWritesClearly)
{
    {
        Table t(path);
        t.open();
        fill(t, 1);
    }
    Table t(path);
    t.setReadOnly(true);
    t.open();
    // Unary plus turns each captureless lambda into a plain function pointer, so the initializer
    // list has one element type.
    for (auto write :
         {+[](Table &x) { x.append(); }, +[](Table &x) { x.edit(); }, +[](Table &x) { x.deleteRecord(); }}) {
        try {
            write(t);
            FAIL() << "read-only table accepted a write";
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("read-only")));
        }
    }
}

TEST_F(TableFixture, CalculatedFieldsAreComputedPerRecordAndNeverStored)
{
    {
        Table t(path);
        t.open();
        fill(t, 3);
    }
    // Taken before the calculated field exists, then compared after close to show Total never
    // reaches the file.
    const QByteArray before = testing_tables::readFile(path);
    Table t(path);
    t.addCalculatedField(QStringLiteral("Total"), FieldKind::Float);
    // Total is Qty * 10, so records 1 to 3 give 10, 20 and 30.
    t.onCalcFields = [](Table &tt) { tt.field(u"Total").setFloat(tt.field(u"Qty").asInteger() * 10.0); };
    t.open();
    QList<double> totals;
    for (t.first(); !t.eof(); t.next())
        totals << t.field(u"total").asFloat();
    EXPECT_EQ(totals, (QList<double>{10, 20, 30}));
    t.first();
    // A view reading another row sees that row's values; the cursor stays.
    double seen = 0;
    // withRecord reads record 3 (Qty 3, Total 30) and leaves the cursor on record 1, whose Total
    // still reads 10.
    EXPECT_TRUE(t.withRecord(3, [&] { seen = t.field(u"Total").asFloat(); }));
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.field(u"Total").asFloat(), 10);
    t.close();
    EXPECT_EQ(testing_tables::readFile(path), before);
}

class Recorder : public TableObserver {
public:
    // Logs each notification as its change kind and record number, in arrival order.
    void tableChanged(Table &, TableChange change, std::uint32_t recno) override { log.push_back({change, recno}); }
    std::vector<std::pair<TableChange, std::uint32_t>> log;
};

TEST_F(TableFixture, ObserversSeePostsAndSuspendedUpdatesArriveOnce)
{
    Recorder r; // outlives the table, which tells its observers when it closes
    Table t(path);
    t.open();
    t.addObserver(&r);
    fill(t, 1);
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), std::make_pair(TableChange::RecordPosted, 1u)), r.log.end());
    r.log.clear();
    // Suspension nests: two disables need two enables. The first enable still delivers nothing;
    // the second delivers one DataChanged for all three posts.
    t.disableControls();
    fill(t, 3);
    t.disableControls();
    t.enableControls();
    EXPECT_TRUE(r.log.empty());
    t.enableControls();
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].first, TableChange::DataChanged);
}

TEST_F(TableFixture, TwoObjectsOnOneFileSeeEachOthersPostsAndAppends)
{
    Table a(path), b(path);
    a.open();
    b.open();
    fill(a, 2);
    b.first();
    EXPECT_EQ(b.field(u"Name").asString(), QStringLiteral("r1"));
    fill(b, 1); // appended after a's two records, not over them
    a.last();
    EXPECT_EQ(a.recNo(), 3u);
    a.first();
    a.edit();
    a.field(u"Name").setString(QStringLiteral("changed"));
    a.post();
    // b reads record 1 again only after refresh, which is what shows a's posted edit.
    b.refresh();
    b.first();
    EXPECT_EQ(b.field(u"Name").asString(), QStringLiteral("changed"));
}

} // namespace

namespace {

TEST_F(TableFixture, OpensByFullPathWhateverTheExtensionOrLetterCase)
{
    {
        Table t(path);
        t.open();
        fill(t, 2);
    }
    const QString old = dir.filePath(QStringLiteral("price.old"));
    // Renamed to a non-.dbf extension to show opening takes the full path as given.
    ASSERT_TRUE(QFile::rename(path, old));
    // The upper-case spelling of the same file is expected to open as well, with the same two
    // records.
    for (const QString &spelled : {old, dir.filePath(QStringLiteral("PRICE.OLD"))}) {
        Table t(spelled);
        t.open();
        EXPECT_EQ(t.visibleRecords().size(), 2u) << spelled.toStdString();
    }
    // Constructing on a missing file does not raise; open does.
    Table missing(dir.filePath(QStringLiteral("none.dbf")));
    EXPECT_THROW(missing.open(), TableError);
}

} // namespace
