// A damaged production index is derived data: the table opens, the index is
// built anew (under a work name, renamed into place) and says so.
#include "MdxCheck.h"
#include "TestTables.h"

#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableIndexes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace tables;

namespace {

QString makeTable(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    createTable(path, 4,
                {{QStringLiteral("Name"), FieldKind::String, 40}, {QStringLiteral("Qnt"), FieldKind::Integer, 6}},
                {.languageId = 0x26});
    Table t(path);
    t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    t.addIndexDef(QStringLiteral("Qnt"), QStringLiteral("Qnt"));
    t.open();
    std::mt19937 rng(5);
    for (int i = 1; i <= 400; ++i) {
        t.append();
        t.field(u"Name").setString(QStringLiteral("Товар %1").arg(rng() % 500));
        t.field(u"Qnt").setInteger(int(rng() % 50));
        t.post();
    }
    return path;
}

// The records in a tag's order and where a few locates land.
struct Results {
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> located;
    bool operator==(const Results &) const = default;
};

Results resultsOf(Table &t, const QString &tag)
{
    Results r;
    t.setIndexName(tag);
    for (t.first(); !t.eof(); t.next())
        r.order.push_back(t.recNo());
    for (const char *name : {"Товар 1", "Товар 250", "Товар 499", "Нет такого"}) {
        t.locate(QStringLiteral("Name"), QString::fromUtf8(name), {.partialKey = true});
        r.located.push_back(t.recNo());
    }
    return r;
}

void putByte(QByteArray &b, qsizetype at, char v) { b[at] = v; }

// Writes a damaged index as another program would leave it: with a time of
// its own (the engine walks an index once per process while its size and
// time stay the same).
void writeDamaged(const QString &path, const QByteArray &bytes)
{
    static int written = 0;
    testing_tables::writeFile(path, bytes);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - ++written), QFileDevice::FileModificationTime));
}

} // namespace

TEST(MdxRepair, DamagedIndexIsRebuiltAndTheTableOpens)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    const QString mdx = dir.filePath(QStringLiteral("price.mdx"));
    const QByteArray good = testing_tables::readFile(mdx);
    Results expected[2];
    {
        Table t(path);
        t.open();
        expected[0] = resultsOf(t, QStringLiteral("NAME"));
        expected[1] = resultsOf(t, QStringLiteral("QNT"));
    }
    const std::uint32_t nameHeader = mdx_check::u32(good, 544);
    std::mt19937 rng(11);
    const auto garbage = [&](QByteArray &b, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < b.size(); ++i)
            b[i] = char(rng());
    };
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        bool definitionsGiven; // the program names its tags when it opens
    } cases[] = {
        {"truncated", [](QByteArray &b) { b.truncate(b.size() / 2); }, false},
        {"truncated into the header", [](QByteArray &b) { b.truncate(700); }, true},
        {"garbage pages", [&](QByteArray &b) { garbage(b, 4 * 512 + 1024, b.size()); }, true},
        {"garbage header", [&](QByteArray &b) { garbage(b, 0, 512); }, true},
        {"wrong key length in a tag", [&](QByteArray &b) { putByte(b, qsizetype(nameHeader) * 512 + 12, 20); }, false},
        {"entries missing",
         [&](QByteArray &b) {
             // A leaf that claims fewer entries than it holds: records drop out of the order.
             const std::uint32_t root = mdx_check::u32(b, qsizetype(nameHeader) * 512);
             putByte(b, qsizetype(root) * 512, 1);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.damage(bad);
        writeDamaged(mdx, bad);
        for (bool readOnly : {false, true}) {
            SCOPED_TRACE(readOnly ? "read-only" : "writable");
            if (readOnly)
                writeDamaged(mdx, bad);
            Table t(path);
            t.setReadOnly(readOnly);
            if (c.definitionsGiven) {
                t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
                t.addIndexDef(QStringLiteral("Qnt"), QStringLiteral("Qnt"));
            }
            ASSERT_NO_THROW(t.open());
            const QString note = t.indexes().repairNote();
            EXPECT_TRUE(note.contains(mdx)) << note.toStdString();
            EXPECT_TRUE(note.contains(QStringLiteral("построен заново"))) << note.toStdString();
            EXPECT_EQ(t.indexTagNames(), (QStringList{"NAME", "QNT"}));
            EXPECT_EQ(resultsOf(t, QStringLiteral("NAME")), expected[0]);
            EXPECT_EQ(resultsOf(t, QStringLiteral("QNT")), expected[1]);
            const mdx_check::FileCheck fc = mdx_check::check(mdx);
            EXPECT_TRUE(fc.problems.isEmpty()) << fc.problems.join(u'\n').toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.new")}), QStringList());
        }
        // Whole again: the next opening says nothing.
        Table again(path);
        again.open();
        EXPECT_TRUE(again.indexes().repairNote().isEmpty());
    }
}

// The index of a table opened without naming its tags, too damaged to name
// them itself, goes: the table opens without one.
TEST(MdxRepair, IndexThatCannotNameItsTagsIsDropped)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir);
    const QString mdx = dir.filePath(QStringLiteral("price.mdx"));
    QByteArray bad = testing_tables::readFile(mdx);
    bad.truncate(100);
    writeDamaged(mdx, bad);
    Table t(path);
    ASSERT_NO_THROW(t.open());
    EXPECT_TRUE(t.indexTagNames().isEmpty());
    EXPECT_FALSE(t.indexes().repairNote().isEmpty());
    EXPECT_EQ(t.recordCount(), 400u);
    t.close();
    // The program's next opening with its tag builds it.
    Table named(path);
    named.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    named.open();
    EXPECT_EQ(named.indexTagNames(), QStringList{QStringLiteral("NAME")});
}
