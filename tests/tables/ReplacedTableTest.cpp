// A table whose file is replaced or removed under an open table object (a
// refresh renames it away and brings a new one) is never written into again.
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using tables::FieldKind;

// Builds a level-4 table with Name and Zak (two decimals) at path, overwriting any file there, and
// posts one record whose Zak is the given value. The value then tells apart the files each case
// leaves behind.
void createPrice(const QString &path, double zak)
{
    tables::createTable(
        path, 4, {{QStringLiteral("Name"), FieldKind::String, 20}, {QStringLiteral("Zak"), FieldKind::Float, 12, 2}},
        {.overwrite = true});
    tables::Table t(path);
    t.open();
    t.append();
    t.field(u"Name").setValue(QStringLiteral("Аспирин"));
    t.field(u"Zak").setValue(zak);
    t.post();
}

// Reads Zak of the first record through a separate read-only object, so checking a file does not
// write to it.
double zakOf(const QString &path)
{
    tables::Table t(path);
    t.setReadOnly(true);
    t.open();
    return t.field(u"Zak").asFloat();
}

} // namespace

TEST(ReplacedTable, RefusesToPostAndLeavesBothFilesAsTheyWere)
{
    // Each case changes the file while the object below is open on it. newTableThere says whether
    // a new table with Zak 0 then stands at the old path.
    const struct Case {
        const char *what;
        std::function<void(const QString &path, const QString &folder)> replace;
        bool newTableThere;
    } cases[] = {
        {"renamed to .old, a new table in its place",
         [](const QString &path, const QString &folder) {
             ASSERT_TRUE(QFile::rename(path, folder + QStringLiteral("/price.old")));
             createPrice(path, 0);
         },
         true},
        {"removed", [](const QString &path, const QString &) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price.dbf"));
        createPrice(path, 1);
        tables::Table open(path);
        open.open();
        open.first();
        // The object was opened and positioned on record 1 before this, so the swap happens under
        // it.
        c.replace(path, dir.path());

        open.edit();
        open.field(u"Zak").setValue(7.0);
        try {
            open.post();
            ADD_FAILURE() << "posted into a file that is no longer the table";
        } catch (const tables::TableError &e) {
            EXPECT_EQ(e.kind(), tables::TableErrorKind::Replaced);
            EXPECT_TRUE(e.userMessage().contains(path)) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("осталось на экране")))
                << e.userMessage().toStdString();
        }
        // The typed value is still the record's, for the window to show.
        EXPECT_TRUE(open.isEditing());
        EXPECT_EQ(open.field(u"Zak").asFloat(), 7.0);
        open.cancel();
        open.append();
        // An append after the refused post is refused as well, not only the edit of the existing
        // record.
        EXPECT_THROW(open.post(), tables::TableError);
        open.cancel();
        // Neither file received the typed 7: the new table still reads 0 and the renamed old one
        // still reads 1.
        if (c.newTableThere) {
            EXPECT_EQ(zakOf(path), 0.0);
            EXPECT_EQ(zakOf(dir.filePath(QStringLiteral("price.old"))), 1.0);
        }
    }
}
