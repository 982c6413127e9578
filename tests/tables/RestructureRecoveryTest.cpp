// The states a restructure cut off by a kill can leave, and what
// recoverRestructure makes of them: a table in service, no work files.
#include "TestTables.h"

#include "tables/RestructureRecovery.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tables;

namespace {

// Owns a temporary directory that goes away with the Folder. files() lists only plain files sorted
// by name, and the cases compare against that list exactly.
struct Folder {
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

// price.dbf with a Name tag and three records, without Zak.
void createOld(const Folder &f)
{
    createTable(f.file("price.dbf"), 4,
                {{QStringLiteral("Name"), FieldKind::String, 20}, {QStringLiteral("Qnt"), FieldKind::Integer, 5}});
    Table t(f.file("price.dbf"));
    // The Name index lets nameOrder check, after recovery, that the index in service still orders
    // the records of the table in service.
    t.addIndexDef(QStringLiteral("Name"), QStringLiteral("Name"));
    t.open();
    for (const char *name : {"Вата", "Анальгин", "Бинт"}) {
        t.append();
        t.field(u"Name").setString(QString::fromUtf8(name));
        t.post();
    }
}

// The new layout (with Zak) written as the restructure writes it, under the work names.
void writeWork(const Folder &f)
{
    // The restructure runs on copies in a scratch directory so the old price.dbf and price.mdx
    // stay untouched. Only its output is copied back, as price_1.dbf and price_1.mdx.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("price.dbf"));
    QFile::copy(f.file("price.dbf"), copy);
    QFile::copy(f.file("price.mdx"), scratch.filePath(QStringLiteral("price.mdx")));
    FieldSpecs specs{{QStringLiteral("Name"), FieldKind::String, 20},
                     {QStringLiteral("Qnt"), FieldKind::Integer, 5},
                     {QStringLiteral("Zak"), FieldKind::Float}};
    restructureTable(copy, specs);
    QFile::copy(copy, f.file("price_1.dbf"));
    QFile::copy(scratch.filePath(QStringLiteral("price.mdx")), f.file("price_1.mdx"));
}

// Tells which layout is in service by looking for Zak, the field only the new layout has.
bool hasZak(const QString &path)
{
    Table t(path);
    t.open();
    return t.hasField(u"Zak");
}

// Walks the table in Name index order. kSorted is createOld's three names in sorted order, so a
// match means the index fits the records.
QStringList nameOrder(const QString &path)
{
    Table t(path);
    t.setIndexName(QStringLiteral("Name"));
    t.open();
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names << t.field(u"Name").asString();
    return names;
}

const QStringList kSorted{QStringLiteral("Анальгин"), QStringLiteral("Бинт"), QStringLiteral("Вата")};

} // namespace

TEST(RestructureRecovery, EachCutOffSwapEndsWithATableAndNoWorkFiles)
{
    struct Case {
        const char *what;
        std::function<void(const Folder &)> leave; // from the old table with its index
        bool newTable; // the table in service afterwards has the new layout
        QStringList files;
        // The word the single report must contain. An empty string means recovery must report
        // nothing.
        const char *says;
    } cases[] = {
        {"cut off before the rename",
         [](const Folder &f) {
             writeWork(f);
             // Hard links put the price_2 names on the very same old files, so the old table is
             // both in service and under the backup names, as before any rename.
             ASSERT_EQ(::link(QFile::encodeName(f.file("price.dbf")).constData(),
                              QFile::encodeName(f.file("price_2.dbf")).constData()),
                       0);
             ASSERT_EQ(::link(QFile::encodeName(f.file("price.mdx")).constData(),
                              QFile::encodeName(f.file("price_2.mdx")).constData()),
                       0);
         },
         false, QStringList{"price.dbf", "price.mdx"}, "отменена"},
        {"cut off between the table and its index",
         [](const Folder &f) {
             writeWork(f);
             // The old table has moved to price_2 and the new one took price.dbf, but price.mdx is
             // still the old index with only a copy at price_2.mdx.
             QFile::rename(f.file("price.dbf"), f.file("price_2.dbf"));
             QFile::copy(f.file("price.mdx"), f.file("price_2.mdx"));
             QFile::rename(f.file("price_1.dbf"), f.file("price.dbf"));
         },
         true, QStringList{"price.dbf", "price.mdx", "price_2.dbf", "price_2.mdx"}, "завершена"},
        {"left by the earlier swap: no table at all",
         [](const Folder &f) {
             // Only the rename away happened, so no price.dbf exists and recovery has to bring a
             // table back.
             writeWork(f);
             QFile::rename(f.file("price.dbf"), f.file("price_2.dbf"));
         },
         true, QStringList{"price.dbf", "price.mdx", "price_2.dbf"}, "восстановлена"},
        {"nothing cut off", [](const Folder &) {}, false, QStringList{"price.dbf", "price.mdx"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        createOld(f);
        c.leave(f);
        // Recovery runs over the whole folder here. The check at the end runs it on the single
        // file.
        const QStringList done = recoverRestructures(f.dir.path());
        if (*c.says) {
            // With an expected word, exactly one report must come back, and it must name
            // price.dbf.
            ASSERT_EQ(done.size(), 1) << done.join(u'\n').toStdString();
            EXPECT_TRUE(done[0].contains(QString::fromUtf8(c.says))) << done[0].toStdString();
            EXPECT_TRUE(done[0].contains(f.file("price.dbf"))) << done[0].toStdString();
        } else {
            EXPECT_TRUE(done.isEmpty());
        }
        EXPECT_EQ(f.files(), c.files);
        EXPECT_EQ(hasZak(f.file("price.dbf")), c.newTable);
        EXPECT_EQ(nameOrder(f.file("price.dbf")), kSorted);
        // A second pass must find nothing, so the first pass leaves no work files or half-swapped
        // state behind.
        EXPECT_TRUE(recoverRestructure(f.file("price.dbf")).isEmpty()) << "a second run finds nothing";
    }
}
