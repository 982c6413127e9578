// Tables with their production index: tags made at open, the active index,
// the index kept in step with appends, edits and deletes, locates through a
// tag, several table objects on one file, repair after an interrupted update.
#include "MdxCheck.h"
#include "TestTables.h"

#include "tables/LanguageDriver.h"
#include "tables/MdxFile.h"
#include "tables/MdxKey.h"
#include "tables/MdxOrder.h"
#include "tables/MdxTag.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"
#include "tables/TableIndexes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace tables;

namespace {

// Fourteen names, one per record in stored order, so record r holds kNames[r-1]. "AB" appears
// twice (records 3 and 11) and gives equal keys, record 8 gets the empty string, and Latin and
// Cyrillic letters appear in both cases.
const QStringList kNames{"ABC", "ab", "AB", "Abd", "АБВ", "абв", "аБ", "", "ёлка", "Ёлка", "AB", "B", "AB-C", "A'B"};

// Builds a table with no index definitions, so no .mdx exists afterwards. mark becomes the table's
// language id, which the index tests compare with the mark in the index file.
QString makeTable(QTemporaryDir &dir, const QString &name = QStringLiteral("k.dbf"), std::uint8_t mark = 0x26)
{
    const QString path = dir.filePath(name);
    createTable(path, 4,
                {{QStringLiteral("Name"), FieldKind::String, 20},
                 {QStringLiteral("Firm"), FieldKind::String, 10},
                 {QStringLiteral("Code"), FieldKind::Integer, 5}},
                {.languageId = mark});
    Table t(path);
    t.open();
    for (int i = 0; i < kNames.size(); ++i) {
        t.append();
        t.field(u"Name").setString(kNames[i]);
        // Even i (odd record numbers) get firm X and odd i get Y, so the filter FIRM='X' used
        // below keeps records 1, 3, 5 … 13.
        t.field(u"Firm").setString(i % 2 ? QStringLiteral("Y") : QStringLiteral("X"));
        // Record 8 keeps a blank Code. Every other record r gets (15 - r) * 10: record 1 gets 140
        // and record 14 gets 10, so codes fall as record numbers rise.
        if (i != 7)
            t.field(u"Code").setInteger((kNames.size() - i) * 10);
        t.post();
    }
    return path;
}

// Drops the last four characters and appends the new extension, so "/tmp/x/k.dbf" becomes
// "/tmp/x/k.mdx". The path must end in a four-character extension such as ".dbf".
QString mdxOf(const QString &dbf) { return dbf.left(dbf.size() - 4) + QStringLiteral(".mdx"); }

std::vector<std::uint32_t> visit(Table &t, bool backward = false)
{
    std::vector<std::uint32_t> out;
    // Walking back from last() and then reversing gives a list comparable with a forward walk, so
    // one expected list checks both directions.
    if (backward) {
        for (t.last(); !t.bof(); t.prior())
            out.push_back(t.recNo());
        std::reverse(out.begin(), out.end());
    } else {
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.recNo());
    }
    return out;
}

// Record numbers by stored NAME bytes, equal names by number: the tag order.
std::vector<std::uint32_t> nameOrder(const QString &path, bool withDeleted)
{
    // Uses a separate read-only object with deleted records shown, so the reference comes from the
    // file as stored even while another Table holds it open. Deleted rows are dropped in the loop
    // unless withDeleted is set.
    Table t(path);
    t.setReadOnly(true);
    t.setShowDeleted(true);
    t.open();
    std::vector<std::pair<QByteArray, std::uint32_t>> rows;
    // The raw field bytes are copied from the record buffer, padded to the field's size. Sorting
    // therefore follows the byte order of the stored encoding, not of the converted strings.
    const FieldDef &f = t.schema().fields[size_t(t.schema().indexOf(u"NAME"))];
    for (t.first(); !t.eof(); t.next())
        if (withDeleted || !t.isDeleted())
            rows.emplace_back(QByteArray(t.recordBuffer() + f.offset, f.size), t.recNo());
    // std::pair sorts by bytes first and record number second, so equal names come out in
    // ascending record order.
    std::sort(rows.begin(), rows.end());
    std::vector<std::uint32_t> out;
    for (const auto &r : rows)
        out.push_back(r.second);
    return out;
}

// Checks the index file's structure and then compares it with the table. Every tag must hold
// exactly records entries, deleted records included, and NAME's entries must follow nameOrder with
// deleted rows kept.
void expectIndexSound(const QString &dbf, std::uint32_t records)
{
    const mdx_check::FileCheck fc = mdx_check::check(mdxOf(dbf));
    EXPECT_TRUE(fc.problems.isEmpty()) << fc.problems.join(u'\n').toStdString();
    for (const auto &t : fc.tags)
        EXPECT_EQ(t.entries.size(), records) << t.name.toStdString();
    const std::vector<std::uint32_t> expected = nameOrder(dbf, true);
    for (const auto &t : fc.tags) {
        if (t.name != QLatin1String("NAME"))
            continue;
        std::vector<std::uint32_t> got;
        for (const auto &e : t.entries)
            got.push_back(e.recno);
        EXPECT_EQ(got, expected);
    }
}

std::uint8_t byteAt(const QString &path, qint64 offset)
{
    const QByteArray b = testing_tables::readFile(path);
    // Any offset past the end gives 0xFF, a value none of the checks below expect.
    return offset < b.size() ? std::uint8_t(b[offset]) : 0xFF;
}

} // namespace

TEST(MdxTable, IndexDefinitionsCreateMissingTagsAtOpen)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    EXPECT_FALSE(QFile::exists(mdxOf(path)));
    // Byte 28 of the table is the flag these tests read as "has a production index". It is 0 while
    // no .mdx exists and 1 once one is made.
    EXPECT_EQ(byteAt(path, 28), 0);
    {
        // Read-only, as TDbf: the missing tag (and the file) are made anyway.
        Table ro(path);
        ro.setReadOnly(true);
        ro.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
        ro.open();
        EXPECT_EQ(ro.indexTagNames(), QStringList{"NAME"});
        EXPECT_TRUE(QFile::exists(mdxOf(path)));
        ro.first();
        // The tag was created although the object is read-only; editing records is still refused.
        EXPECT_THROW(ro.edit(), TableError);
    }
    EXPECT_EQ(byteAt(path, 28), 1);
    {
        Table t(path);
        t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
        t.addIndexDef(QStringLiteral("Code"), QStringLiteral("CODE"));
        t.open();
        EXPECT_EQ(t.indexTagNames(), (QStringList{"NAME", "CODE"}));
        // Definitions are taken only before open(); adding one to an open table throws.
        EXPECT_THROW(t.addIndexDef(QStringLiteral("X"), QStringLiteral("FIRM")), TableError);
    }
    EXPECT_EQ(byteAt(path, 28), 1);
    EXPECT_EQ(byteAt(mdxOf(path), 31), 0x26); // the table's mark
    // makeTable wrote 14 records, so each tag must hold 14 entries.
    expectIndexSound(path, 14);
    {
        // The definitions were for that opening; the tags stay, one more is added.
        Table t(path);
        t.addIndexDef(QStringLiteral("Firm"), QStringLiteral("FIRM+NAME"));
        t.open();
        EXPECT_EQ(t.indexTagNames(), (QStringList{"NAME", "CODE", "FIRM"}));
        t.close();
        t.open();
        // Reopening without any definitions keeps all three tags, since the tags live in the file.
        EXPECT_EQ(t.indexTagNames().size(), 3);
    }
    // A definition the index cannot hold fails the opening.
    Table bad(path);
    bad.addIndexDef(QStringLiteral("Bad"), QStringLiteral("NOSUCHFIELD"));
    // The failed opening leaves the table closed rather than open without the tag.
    EXPECT_THROW(bad.open(), TableError);
    EXPECT_FALSE(bad.isOpen());
}

TEST(MdxTable, ProductionIndexIsOpenedAsTDbfDoes)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    {
        Table t(path);
        t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
        t.open();
    }
    // The .mdx in another language: not used, not changed.
    QByteArray mdx = testing_tables::readFile(mdxOf(path));
    QByteArray foreign = mdx;
    // Byte 31 of the .mdx holds the language mark, and 0x58 differs from the table's 0x26.
    foreign[31] = char(0x58);
    testing_tables::writeFile(mdxOf(path), foreign);
    {
        Table t(path);
        t.setIndexName(QStringLiteral("NAME"));
        t.open();
        EXPECT_TRUE(t.indexTagNames().isEmpty());
        // The NAME request is ignored and stored order is used, so record 1 comes first.
        EXPECT_EQ(visit(t).front(), 1u);
        t.last();
        t.append();
        t.field(u"Name").setString(QStringLiteral("ZZ"));
        t.post();
    }
    // The append of "ZZ" reached the table but not the index, which stays byte for byte as
    // written.
    EXPECT_EQ(testing_tables::readFile(mdxOf(path)), foreign);
    // Language 0 goes with any table.
    mdx[31] = 0;
    testing_tables::writeFile(mdxOf(path), mdx);
    {
        Table t(path);
        t.setReadOnly(true);
        t.open();
        // With mark 0 the tags are read, even by a read-only opening.
        EXPECT_EQ(t.indexTagNames(), QStringList{"NAME"});
    }
    // The flag says there is an index but there is none: the flag is cleared.
    QFile::remove(mdxOf(path));
    {
        Table t(path);
        t.open();
        EXPECT_TRUE(t.indexTagNames().isEmpty());
    }
    EXPECT_EQ(byteAt(path, 28), 0);
}

TEST(MdxTable, ActiveIndexDecidesTheOrder)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    Table t(path);
    t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    t.addIndexDef(QStringLiteral("Code"), QStringLiteral("Code"));
    // Tag names are matched without regard to case, so "name" selects NAME.
    t.setIndexName(QStringLiteral("name"));
    t.open();
    const std::vector<std::uint32_t> byName = nameOrder(path, false);
    EXPECT_EQ(visit(t), byName);
    EXPECT_EQ(visit(t, true), byName);
    // CODE descends with the record number; the empty one is 0, first.
    t.setIndexName(QStringLiteral("CODE"));
    // Worked from makeTable's codes: record 8's blank code sorts as 0 and comes first, then
    // records 14, 13 … 9, 7 … 1 with codes rising from 10 to 140.
    std::vector<std::uint32_t> byCode{8};
    for (std::uint32_t r = 14; r >= 1; --r)
        if (r != 8)
            byCode.push_back(r);
    EXPECT_EQ(visit(t), byCode);
    // A name that is no tag (the program passes the .mdx path) keeps the stored order.
    for (const QString &name : {mdxOf(path), QString(), QStringLiteral("NOSUCH")}) {
        t.setIndexName(name);
        std::vector<std::uint32_t> stored(14);
        std::iota(stored.begin(), stored.end(), 1u);
        EXPECT_EQ(visit(t), stored) << name.toStdString();
    }
    // Deleted records and the filter still apply in index order.
    t.setIndexName(QStringLiteral("NAME"));
    t.setFilter(QStringLiteral("FIRM='X'"));
    t.setFiltered(true);
    // With the filter on, locating "ABC" finds record 1 (firm X). Deleting it must remove it from
    // the walk below.
    ASSERT_TRUE(t.locate(QStringLiteral("Name"), QStringLiteral("ABC")));
    t.deleteRecord();
    std::vector<std::uint32_t> expected;
    // Odd records are the firm X ones. Record 1 is now deleted, so 3, 5 … 13 remain, taken in name
    // order.
    for (std::uint32_t r : byName)
        if (r % 2 == 1 && r != 1)
            expected.push_back(r);
    EXPECT_EQ(visit(t), expected);
}

TEST(MdxTable, IndexFollowsAppendsEditsAndDeletes)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    Table t(path);
    t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    t.addIndexDef(QStringLiteral("Code"), QStringLiteral("Code"));
    t.addIndexDef(QStringLiteral("FirmName"), QStringLiteral("FIRM+NAME"));
    t.setIndexName(QStringLiteral("NAME"));
    t.open();
    std::mt19937 rng(3);
    // Each name gets the digit op % 7 appended, so equal names recur often and the tag must order
    // many duplicate keys.
    const QStringList pool{"ab", "AB", "Б", "б", "Ц", "AAA", "", "ёж", "Z", "AB-C"};
    // Counts every record ever appended, deleted ones included, because expectIndexSound expects
    // the tags to keep an entry for each of them.
    std::uint32_t records = 14;
    for (int op = 0; op < 300; ++op) {
        const QString name =
            pool[std::uniform_int_distribution<int>(0, int(pool.size()) - 1)(rng)] + QString::number(op % 7);
        switch (op % 4) {
        case 0:
        case 1: {
            t.append();
            t.field(u"Name").setString(name);
            t.field(u"Code").setInteger(op);
            t.post();
            ++records;
            // The new record is current, and navigation goes on from its place.
            ASSERT_EQ(t.recNo(), records);
            break;
        }
        case 2: {
            // Jumps to a random record number between 1 and records before editing it.
            t.gotoBookmark(std::uniform_int_distribution<std::uint32_t>(1, records)(rng));
            if (t.isEmpty())
                break;
            const std::uint32_t r = t.recNo();
            t.edit();
            t.field(u"Name").setString(name);
            t.post();
            // Posting a changed key moves the record within the tag but keeps it current.
            EXPECT_EQ(t.recNo(), r);
            break;
        }
        default:
            // The record is deleted only when the jump succeeds.
            if (t.gotoBookmark(std::uniform_int_distribution<std::uint32_t>(1, records)(rng)))
                t.deleteRecord();
            break;
        }
        // Every 50 operations (op 49, 99 …) both the file and the visible order are checked.
        if (op % 50 == 49) {
            expectIndexSound(path, records);
            EXPECT_EQ(visit(t), nameOrder(path, false));
        }
    }
    // After an edit the cursor's neighbours are those of the new place.
    const std::vector<std::uint32_t> before = nameOrder(path, false);
    ASSERT_GE(before.size(), 3u);
    // The second record in name order is renamed to "Z". The asserts below require it to end at
    // position 2 or later, so it has a predecessor to step back to.
    const std::uint32_t moved = before[1];
    ASSERT_TRUE(t.gotoBookmark(moved));
    t.edit();
    t.field(u"Name").setString(QStringLiteral("Z"));
    t.post();
    const std::vector<std::uint32_t> after = nameOrder(path, false);
    const size_t at = size_t(std::find(after.begin(), after.end(), moved) - after.begin());
    ASSERT_LT(at, after.size());
    ASSERT_GT(at, 1u);
    t.next();
    // Expects the record after the new place, or end of table when the moved record is now last.
    EXPECT_EQ(t.eof() ? 0u : t.recNo(), at + 1 < after.size() ? after[at + 1] : 0u);
    ASSERT_TRUE(t.gotoBookmark(moved));
    t.prior();
    EXPECT_EQ(t.recNo(), after[at - 1]);
    t.close();
    // After close, every tag must still hold one entry per appended record.
    expectIndexSound(path, records);
}

TEST(MdxTable, TableObjectsShareOneFileAndItsIndex)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    Table a(path);
    a.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    a.setIndexName(QStringLiteral("NAME"));
    a.open();
    Table b(path);
    // b has no definitions of its own and gets NAME from the file that a created.
    b.setIndexName(QStringLiteral("NAME"));
    b.open();
    ASSERT_EQ(b.indexTagNames(), QStringList{"NAME"});
    // Appends from both interleave without overwriting each other.
    for (int i = 0; i < 40; ++i) {
        Table &w = i % 2 ? a : b;
        w.append();
        // The numbers are zero-padded to two digits, so N00 … N39 sort in the same order as their
        // numbers.
        w.field(u"Name").setString(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')));
        w.post();
    }
    a.refresh();
    b.refresh();
    // 14 records from makeTable plus 40 appends, once each object has reread the file.
    EXPECT_EQ(a.recordCount(), 54u);
    EXPECT_EQ(b.recordCount(), 54u);
    // A post by one is what the other reads at its next navigation.
    ASSERT_TRUE(a.locate(QStringLiteral("Name"), QStringLiteral("N07")));
    a.edit();
    a.field(u"Name").setString(QStringLiteral("ZZZ"));
    a.post();
    ASSERT_TRUE(b.locate(QStringLiteral("Name"), QStringLiteral("ZZZ")));
    // b finds a's new key and lands on the same record, so a's post reached the index that b
    // reads.
    EXPECT_EQ(b.recNo(), a.recNo());
    EXPECT_EQ(visit(b), nameOrder(path, false));
    // b renames its first record in NAME order, and a's next walk must show that record in its new
    // place.
    b.first();
    b.edit();
    b.field(u"Name").setString(QStringLiteral("ЯЯ"));
    b.post();
    EXPECT_EQ(visit(a), nameOrder(path, false));
    a.close();
    b.close();
    expectIndexSound(path, 54);
}

// The locate looks at the index file only every few milliseconds: a post by
// another program must still be found once that time is past.
TEST(MdxTable, ALocateFindsWhatAnotherProgramPostedWithinMilliseconds)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    Table a(path);
    a.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    a.open();
    const QString other = QStringLiteral("ДРУГАЯ ПРОГРАММА");
    const LocateOptions partial{.caseInsensitive = true, .partialKey = true};
    // A hundred misses happen before the other process writes, so a has already read the index
    // when the record arrives.
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(a.locate(QStringLiteral("Name"), other, partial));
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child appends through its own Table and leaves with _exit, which skips the parent's exit
    // handlers and test teardown. Exit code 2 marks a thrown error.
    if (pid == 0) {
        try {
            Table b(path);
            b.open();
            b.append();
            b.field(u"Name").setString(other);
            b.post();
            b.close();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QElapsedTimer clock;
    clock.start();
    bool found = false;
    // Polls for up to two seconds, so a slow recheck fails the timing check below rather than the
    // search.
    while (!found && clock.elapsed() < 2000)
        found = a.locate(QStringLiteral("Name"), other, partial);
    ASSERT_TRUE(found);
    EXPECT_LT(clock.elapsed(), 500); // the recheck interval, with room for a loaded machine
    EXPECT_EQ(a.field(u"Name").asString(), other);
    // The other program's record is the last one appended, number 15.
    EXPECT_EQ(a.recNo(), a.recordCount());
}

TEST(MdxTable, LocateThroughATagFindsWhatTheRecordSearchFinds)
{
    QTemporaryDir dir;
    const QString indexed = makeTable(dir, QStringLiteral("i.dbf"));
    const QString plain = makeTable(dir, QStringLiteral("p.dbf"));
    // More rows, the same in both tables, some deleted.
    std::mt19937 rng(5);
    const QStringList parts{"аб", "АБ", "Аб", "ab", "AB", "Ё", "ё", " x", "B", "Б"};
    for (const QString &path : {indexed, plain}) {
        // Re-seeded for each table, so both get the same 400 rows, deletions and firms.
        std::mt19937 same(9);
        Table t(path);
        if (path == indexed)
            t.addIndexDef(QStringLiteral("Name"), QStringLiteral("NAME"));
        t.open();
        for (int i = 0; i < 400; ++i) {
            QString name;
            for (int k = std::uniform_int_distribution<int>(0, 3)(same); k >= 0; --k)
                name += parts[std::uniform_int_distribution<int>(0, int(parts.size()) - 1)(same)];
            t.append();
            t.field(u"Name").setString(name);
            t.field(u"Firm").setString(i % 3 ? QStringLiteral("X") : QStringLiteral("Y"));
            t.post();
            // Rows i = 0, 11, 22 … are deleted in both tables.
            if (i % 11 == 0)
                t.deleteRecord();
        }
    }
    Table ti(indexed);
    ti.open();
    ASSERT_EQ(ti.indexTagNames(), QStringList{"NAME"});
    Table tp(plain);
    tp.open();
    int hits = 0;
    for (int round = 0; round < 4; ++round) {
        // Stored order and the tag's own order; with and without a filter.
        const bool byTag = round % 2 == 1;
        const bool filtered = round >= 2;
        ti.setIndexName(byTag ? QStringLiteral("NAME") : QString());
        // The plain table keeps stored order in every round; only the indexed one changes order.
        tp.setOrder(nullptr);
        for (Table *t : {&ti, &tp}) {
            t->setFilter(QStringLiteral("FIRM='X'"));
            t->setFiltered(filtered);
        }
        // The visiting order the record search follows in the tag rounds.
        std::vector<std::uint32_t> tagOrder;
        // The tag order comes from a fresh read-only object with the same filter, because the
        // record search below must visit records in exactly that order.
        if (byTag) {
            Table ref(indexed);
            ref.setReadOnly(true);
            ref.setIndexName(QStringLiteral("NAME"));
            ref.open();
            ref.setFilter(QStringLiteral("FIRM='X'"));
            ref.setFiltered(filtered);
            tagOrder = visit(ref);
        }
        for (int i = 0; i < 300; ++i) {
            QString key;
            for (int k = std::uniform_int_distribution<int>(0, 2)(rng); k >= 0; --k)
                key += parts[std::uniform_int_distribution<int>(0, int(parts.size()) - 1)(rng)];
            if (i % 10 == 0)
                key = key.left(1);
            if (i % 17 == 0)
                key += u' ';
            const LocateOptions options{.caseInsensitive = i % 2 == 0, .partialKey = i % 3 != 0};
            const bool found = ti.locate(QStringLiteral("Name"), key, options);
            std::uint32_t expected = 0;
            if (byTag) {
                // The record search in tag order, for the indexed table.
                for (std::uint32_t r : tagOrder) {
                    // Records that tp cannot reach are passed over.
                    if (!tp.gotoBookmark(r))
                        continue;
                    const QString v = tp.field(u"Name").asString();
                    const QString a = options.caseInsensitive ? v.toUpper() : v;
                    const QString b = options.caseInsensitive ? key.toUpper() : key;
                    // A case-insensitive search compares upper-cased copies. Partial keys match by
                    // prefix, whole keys only by equality.
                    if (options.partialKey ? a.startsWith(b) : a == b) {
                        expected = r;
                        break;
                    }
                }
            } else {
                // In stored order, the plain table's own locate is the reference.
                expected = tp.locate(QStringLiteral("Name"), key, options) ? tp.recNo() : 0;
            }
            EXPECT_EQ(found ? ti.recNo() : 0u, expected) << key.toStdString() << " nocase " << options.caseInsensitive
                                                         << " partial " << options.partialKey << " round " << round;
            hits += found;
        }
    }
    // Across 1200 searches more than 200 must hit, so found records are compared and not only
    // misses.
    EXPECT_GT(hits, 200);
    // Every one of them went through the tag.
    EXPECT_EQ(ti.indexes().locatesThroughTags(), 1200u);
}

TEST(MdxTable, LocateInANumericTagOrderFindsWhatTheRecordSearchFinds)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    {
        // Repeated codes, some deleted, one edited after the tag was made.
        Table t(path);
        t.addIndexDef(QStringLiteral("Code"), QStringLiteral("CODE"));
        t.open();
        for (int i = 0; i < 60; ++i) {
            t.append();
            // Codes i % 7 - 1 run from -1 to 5, so each value repeats; rows i = 0, 5, 10 … are
            // deleted.
            t.field(u"Code").setInteger(i % 7 - 1);
            t.field(u"Firm").setString(i % 3 ? QStringLiteral("X") : QStringLiteral("Y"));
            t.post();
            if (i % 5 == 0)
                t.deleteRecord();
        }
        // The record reached by first() gets code 3 after the tag already exists, so the tag must
        // follow that edit.
        t.first();
        t.edit();
        t.field(u"Code").setInteger(3);
        t.post();
    }
    for (const bool filtered : {false, true}) {
        Table t(path);
        t.setIndexName(QStringLiteral("Code"));
        t.open();
        t.setFilter(QStringLiteral("FIRM='X'"));
        t.setFiltered(filtered);
        const std::vector<std::uint32_t> order = visit(t);
        const std::uint64_t before = t.indexes().locatesThroughTags();
        int narrowed = 0;
        // 9 matches no code. "4" and 3.0 are converted and must find what the whole numbers 4 and
        // 3 find.
        for (const QVariant &value : {QVariant(-1), QVariant(0), QVariant(3), QVariant(3.0), QVariant(5), QVariant(9),
                                      QVariant(140), QVariant(QStringLiteral("4")), QVariant(2.5)}) {
            std::uint32_t expected = 0;
            for (std::uint32_t r : order) {
                t.gotoBookmark(r);
                // Record 8's blank code is skipped, so locating 0 must not land on it even though
                // a blank sorts as 0 in the tag.
                if (!t.field(u"Code").isNull() && t.field(u"Code").asFloat() == value.toDouble()) {
                    expected = r;
                    break;
                }
            }
            const bool found = t.locate(QStringLiteral("Code"), value);
            EXPECT_EQ(found ? t.recNo() : 0u, expected) << value.toString().toStdString() << " filtered " << filtered;
            // Counts the eight values other than 2.5, the ones expected to go through the tag.
            narrowed += value != QVariant(2.5);
        }
        // Whole numbers go through the tag; 2.5 is searched record by record.
        EXPECT_EQ(t.indexes().locatesThroughTags() - before, std::uint64_t(narrowed));
    }
}

TEST(MdxTable, InterruptedUpdateIsRepairedAtTheNextOpening)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    {
        Table t(path);
        t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
        t.addIndexDef(QStringLiteral("Code"), QStringLiteral("Code"));
        t.open();
    }
    // What a crash between the record and the index leaves: records the tags
    // do not have, and the mark of the update.
    {
        // This append updates both tags, so each tag holds 15 entries before the damage.
        Table t(path);
        t.open();
        t.append();
        t.field(u"Name").setString(QStringLiteral("NEW"));
        t.post();
    }
    QByteArray mdx = testing_tables::readFile(mdxOf(path));
    {
        auto f = MdxFile::open(mdxOf(path), MdxFile::Mode::ReadWrite);
        // Removes record 15's key from tag 0, padded to the 20-byte field width as the tag stores
        // it. It then marks the file as being updated.
        ASSERT_TRUE(f->tag(0).remove(QByteArray("NEW").leftJustified(20, ' '), 15));
        f->setUpdating(true);
    }
    const QByteArray interrupted = testing_tables::readFile(mdxOf(path));
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        // Each pass starts from the same damaged bytes, so the read-only pass must repair the
        // index itself rather than reuse the first pass's result.
        testing_tables::writeFile(mdxOf(path), interrupted);
        // Opened read-only or not, the index is rebuilt before it is used.
        Table t(path);
        t.setReadOnly(readOnly);
        t.setIndexName(QStringLiteral("NAME"));
        t.open();
        EXPECT_EQ(t.indexTagNames(), (QStringList{"NAME", "CODE"}));
        EXPECT_EQ(visit(t), nameOrder(path, false));
        // Byte 47 of the index reads 0 once the rebuilt file is written.
        EXPECT_EQ(byteAt(mdxOf(path), 47), 0);
        expectIndexSound(path, 15);
    }
    // When the file cannot be written, a read-only opening does not use it.
    testing_tables::writeFile(mdxOf(path), interrupted);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QFile::setPermissions(mdxOf(path), QFileDevice::ReadOwner);
    if (!QFileInfo(path).isWritable()) { // not when the tests run as root
        Table ro(path);
        ro.setReadOnly(true);
        ro.setIndexName(QStringLiteral("NAME"));
        ro.open();
        // Without write access the damaged index is not used: there are no tags, and stored order
        // applies.
        EXPECT_TRUE(ro.indexTagNames().isEmpty());
        EXPECT_EQ(visit(ro).front(), 1u);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(mdxOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(MdxTable, DetailFollowsItsMaster)
{
    QTemporaryDir dir;
    const QString masterPath = dir.filePath(QStringLiteral("Archiv.dbf"));
    const QString detailPath = dir.filePath(QStringLiteral("ArchivPos.dbf"));
    createTable(masterPath, 4, {{QStringLiteral("IDRow"), FieldKind::Integer, 10}});
    createTable(detailPath, 4,
                {{QStringLiteral("IDRow"), FieldKind::Integer, 10},
                 {QStringLiteral("Parent"), FieldKind::Integer, 10},
                 {QStringLiteral("Drug"), FieldKind::Integer, 10}});
    {
        Table m(masterPath);
        m.open();
        // The masters are stored in the order 3, 1, 2, 4, which the loop below follows.
        for (int id : {3, 1, 2, 4}) { // order 4 has no positions
            m.append();
            m.field(u"IDRow").setInteger(id);
            m.post();
        }
        Table d(detailPath);
        d.open();
        // Detail record i + 1 belongs to parents[i]: master 1 owns records 1, 3 and 6, master 2
        // owns 2 and 5, and master 3 owns 4 and 7.
        const int parents[] = {1, 2, 1, 3, 2, 1, 3};
        for (int i = 0; i < 7; ++i) {
            d.append();
            d.field(u"IDRow").setInteger(i + 1);
            d.field(u"Parent").setInteger(parents[i]);
            // Drug cycles through 100, 99, 98, which gives the Statist order checked below.
            d.field(u"Drug").setInteger(100 - i % 3);
            d.post();
        }
    }
    Table master(masterPath);
    master.setReadOnly(true);
    master.open();
    // Read-only, its tags defined before opening (and made then), as the
    // archive window does.
    Table detail(detailPath);
    detail.setReadOnly(true);
    detail.addIndexDef(QStringLiteral("Detail"), QStringLiteral("Parent"));
    detail.addIndexDef(QStringLiteral("Statist"), QStringLiteral("Drug"));
    detail.setIndexName(QStringLiteral("Detail"));
    detail.open();
    ASSERT_EQ(detail.indexTagNames(), (QStringList{"DETAIL", "STATIST"}));
    // The link keeps only the detail records whose key in the active tag equals the master's
    // current IDRow.
    detail.setMasterLink(&master, QStringLiteral("IDRow"));
    const std::map<int, std::vector<std::uint32_t>> expected{{3, {4, 7}}, {1, {1, 3, 6}}, {2, {2, 5}}, {4, {}}};
    for (master.first(); !master.eof(); master.next()) {
        const int id = int(master.field(u"IDRow").asInteger());
        SCOPED_TRACE(id);
        EXPECT_EQ(visit(detail), expected.at(id));
        EXPECT_EQ(visit(detail, true), expected.at(id));
        auto *order = dynamic_cast<MdxOrder *>(&detail.order());
        ASSERT_NE(order, nullptr);
        // The order object's own record list must agree with what navigation visits.
        EXPECT_EQ(order->recordNumbers(), expected.at(id));
    }
    // The statistics: link off, the other tag over all records, then back.
    master.first();
    detail.setMasterLink(nullptr, QString());
    detail.setIndexName(QStringLiteral("Statist"));
    // Drug is 98 for records 3 and 6, 99 for 2 and 5, and 100 for 1, 4 and 7, with equal keys
    // taken by record number.
    EXPECT_EQ(visit(detail), (std::vector<std::uint32_t>{3, 6, 2, 5, 1, 4, 7}));
    detail.setIndexName(QStringLiteral("Detail"));
    detail.setMasterLink(&master, QStringLiteral("IDRow"));
    // master.first() above left the master on IDRow 3.
    EXPECT_EQ(visit(detail), expected.at(3));
    ASSERT_TRUE(master.locate(QStringLiteral("IDRow"), 2));
    EXPECT_EQ(visit(detail), expected.at(2));
    // Without a tag to match against, the link shows nothing.
    detail.setIndexName(QStringLiteral("NOSUCH"));
    detail.first();
    EXPECT_TRUE(detail.eof());
    detail.setMasterLink(nullptr, QString());
}
