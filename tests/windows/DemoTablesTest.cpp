// Every reference and invoice table of the demo installation in its table
// grid window: titles, widths and order from properties.ini, and a layout
// that survives closing and reopening.
#include "tests/support/WindowTestSupport.h"

#include "config/TableEntry.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "windows/TableWindows.h"
#include "windows/uGridFrm.h"

#include <QDir>

using namespace kx::testsupport;

namespace {

class DemoTables : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // The demo installation goes into the program folder, with 50 rows in its price table.
        demo::createDemoInstallation(dir.path(), {.priceRows = 50});
    }
    windows::TGridFrm *open(const QString &caption, const QString &path)
    {
        windows::TGridFrm *w = windows::OpenTableWindow(main, caption, path);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    void closeAll()
    {
        // Closing every sub-window and flushing deferred deletions is what makes each window write
        // its layout before the file is read again.
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A grid's columns in display order; the defaulted == compares all three lists at once.
    struct Layout {
        QStringList fields;
        QStringList titles;
        std::vector<int> widths;
        bool operator==(const Layout &) const = default;
    };
    static Layout layoutOf(const grid::DBGrid &g)
    {
        Layout l;
        for (int c = 0; c < g.columnCount(); ++c) {
            l.fields << g.columnFieldName(c);
            l.titles << g.columnTitle(c);
            l.widths.push_back(g.columnWidth(c));
        }
        return l;
    }
    FakeMainFrm main;
};

TEST_F(DemoTables, EveryReferenceAndInvoiceTableOpensWithItsLayout)
{
    int opened = 0;
    for (const char *folder : {"Reference", "Invoice"}) {
        const QDir d(dir.filePath(QString::fromUtf8(folder)));
        for (const QString &name : d.entryList({QStringLiteral("*.dbf")}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            // The caption comes from DBFCaption in the table's own section, or else the file name.
            const QString caption = properties().readString(name, QStringLiteral("DBFCaption"), name);
            windows::TGridFrm *w = open(caption, d.filePath(name));
            ASSERT_NE(w->table(), nullptr);
            EXPECT_TRUE(fake.messages().shown.empty());
            grid::DBGrid *g = w->dbGrid();
            ASSERT_GT(g->columnCount(), 0);
            // The model shows exactly the table's visible records, no more and no fewer.
            EXPECT_EQ(g->tableModel()->rowCount(), int(w->table()->visibleRecords().size()));
            // Each column as its entry says; visible columns in order of position.
            int lastPosition = 0;
            for (int c = 0; c < g->columnCount(); ++c) {
                const QString field = g->columnFieldName(c);
                const QString stored = properties().readString(name, field);
                // A column with no entry has nothing to check against.
                if (stored.isEmpty())
                    continue;
                const config::TableEntry entry = config::TableEntry::parse(stored, field, name);
                EXPECT_TRUE(entry.visible()) << field.toStdString();
                EXPECT_EQ(g->columnTitle(c), entry.title());
                // The stored width, unless the column's usual values need more.
                if (entry.width() != 0) {
                    // A stored width acts as a minimum: the column takes the content width
                    // whenever that is larger.
                    EXPECT_EQ(g->columnWidth(c), std::max(entry.width(), g->contentWidth(c))) << field.toStdString();
                }
                const QString shown = g->tableModel()->index(0, c).data().toString();
                // Where the grid computed a content width, the first row's shown text plus 6
                // pixels must fit in the column.
                if (g->contentWidth(c) > 0) {
                    EXPECT_LE(g->fontMetrics().horizontalAdvance(shown) + 6, g->columnWidth(c))
                        << field.toStdString() << " " << shown.toStdString();
                }
                // Order numbers may repeat but never fall from one column to the next.
                EXPECT_GE(entry.position(), lastPosition) << field.toStdString();
                lastPosition = entry.position();
            }
            // The user rearranges; the next window shows it so.
            if (g->columnCount() > 1)
                g->moveColumn(g->columnCount() - 1, 0);
            g->setColumnWidth(0, 111);
            const Layout arranged = layoutOf(*g);
            closeAll();
            w = open(caption, d.filePath(name));
            EXPECT_TRUE(layoutOf(*w->dbGrid()) == arranged);
            closeAll();
            // Unchanged now: closing again writes nothing.
            const QByteArray before = fileBytes(config::propertiesFileName());
            open(caption, d.filePath(name));
            closeAll();
            EXPECT_EQ(fileBytes(config::propertiesFileName()), before);
            ++opened;
        }
    }
    // At least five tables must be opened, so a demo with missing folders cannot pass by opening
    // none.
    EXPECT_GE(opened, 5);
}

} // namespace
