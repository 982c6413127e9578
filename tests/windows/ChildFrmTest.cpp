// The child window base: column set-up from properties.ini and back, the
// order sort, geometry under the caption, the last refresh date.
#include "tests/support/WindowTestSupport.h"

#include "config/ConfigError.h"
#include "grid/DBGrid.h"
#include "windows/uGridFrm.h"
#include "windows/uSChildFrm.h"

#include <QLocale>
#include <QMdiSubWindow>

#include <memory>

using namespace kx::testsupport;
using K = tables::FieldKind;

namespace {

// Each case pairs the order numbers SortByOrder takes with the sequence of original indexes it
// must leave in the same vector. For {2, 0, 1}, index 1 holds the smallest number, then index 2,
// then index 0, which gives {1, 2, 0}.
struct SortCase {
    std::vector<int> numbers;
    std::vector<int> sequence;
};

// The expected sequences fix exactly how tied numbers come out, so any change in how SortByOrder
// breaks ties fails here. Empty and single-element vectors must pass through unchanged.
TEST(SortByOrder, ExchangeSortAsStoredLayoutsExpect)
{
    const std::vector<SortCase> cases = {
        {{2, 2, 0}, {2, 1, 0}}, // order numbers 3,3,1 (minus one): C, B, A
        {{0, 1, 2}, {0, 1, 2}},
        {{2, 0, 1}, {1, 2, 0}},
        {{0, 0, 0}, {0, 1, 2}},
        {{4, 3, 3, 2}, {3, 2, 1, 0}}, // a stable sort would give 3, 1, 2, 0
        {{99, 49, 0, 3}, {2, 3, 1, 0}},
        {{}, {}},
        {{7}, {0}},
    };
    for (const SortCase &c : cases) {
        // A copy is needed because the case is const and SortByOrder rewrites its argument in
        // place with the index sequence.
        std::vector<int> numbers = c.numbers;
        windows::TSaveChildFrm::SortByOrder(numbers);
        EXPECT_EQ(numbers, c.sequence);
    }
}

// A frame with a grid over price.dbf (NAME, QNT, ZAK, PRICE).
class Columns : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // The table has one record, with QNT set and ZAK and PRICE left empty. The four fields in
        // this order give the default column order that the cases below start from.
        createTable(file("price.dbf"),
                    {{"NAME", K::String}, {"QNT", K::Integer}, {"ZAK", K::Float}, {"PRICE", K::Float}},
                    {{{"NAME", QStringLiteral("Аспирин")}, {"QNT", 5}}});
    }
    // This is kept out of SetUp so that each case can write its properties.ini entries first. The
    // grid is handed a plain pointer to the table, so the table is created before the grid.
    void open()
    {
        table = std::make_unique<tables::Table>(file("price.dbf"));
        table->open();
        grid = std::make_unique<grid::DBGrid>();
        grid->setTable(table.get());
    }
    void TearDown() override
    {
        // The grid lets go of the table before either is destroyed, and the grid is destroyed
        // before the table it was shown.
        if (grid)
            grid->setTable(nullptr);
        grid.reset();
        table.reset();
        ProgramFolderFixture::TearDown();
    }
    void entries(const std::vector<std::pair<const char *, const char *>> &items)
    {
        for (const auto &[key, value] : items)
            properties().writeString(QStringLiteral("price.dbf"), QString::fromUtf8(key), QString::fromUtf8(value));
    }
    QStringList columnNames() const
    {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << grid->columnFieldName(c);
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << grid->columnTitle(c);
        return out;
    }

    FakeMainFrm main; // stand-in: these windows are shown on their own
    windows::TSaveChildFrm frm{main};
    std::unique_ptr<tables::Table> table;
    std::unique_ptr<grid::DBGrid> grid;
};

// As the cases use them, an entry's items are: the field, the order number, the title, a visible
// flag, a read-only flag, an item no case varies, and the width in pixels. Keys match fields
// whatever their letter case, as "Zak" and "name" show.
struct ApplyCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> entries;
    QStringList columns;
    QStringList titles;
    std::vector<int> widths; // 0: the grid's own width
    // These are the fields expected back as editable, in the order ApplyColumns lists them. Every
    // other shown column must be read-only.
    QStringList editable;
};

TEST_F(Columns, ApplyColumnsFromEntries)
{
    // Traced: in the second case, NAME 1, Zak 2, QNT 3 and PRICE 4 give NAME, ZAK, QNT, PRICE. In
    // the large-numbers case, PRICE has no entry, so it keeps its table position 4 and lands
    // between ZAK 1 and QNT 50.
    const std::vector<ApplyCase> cases = {
        {"no entries: every field, read-only, titled by name, in table order",
         {},
         {"NAME", "QNT", "ZAK", "PRICE"},
         {"NAME", "QNT", "ZAK", "PRICE"},
         {0, 0, 0, 0},
         {}},
        {"Zak second among stored entries",
         {{"NAME", "NAME;1;Наименование;Y;Y;N;200"},
          {"QNT", "QNT;3;Остаток;Y;Y;N;0"},
          {"PRICE", "PRICE;4;Цена;Y;Y;N;0"},
          {"Zak", "Zak;2;Кол-во;Y;N;N;90"}},
         {"NAME", "ZAK", "QNT", "PRICE"},
         {"Наименование", "Кол-во", "Остаток", "Цена"},
         {200, 90, 0, 0},
         {"ZAK"}},
        {"a lone Zak;2 ties with the default of the second column and stays behind it",
         {{"Zak", "Zak;2;Кол-во;Y;N;N;90"}},
         {"NAME", "QNT", "ZAK", "PRICE"},
         {"NAME", "QNT", "Кол-во", "PRICE"},
         {0, 0, 90, 0},
         {"ZAK"}},
        {"order numbers 3,3,1 give C, B, A",
         {{"NAME", "NAME;3;A;Y;Y;N;0"},
          {"QNT", "QNT;3;B;Y;Y;N;0"},
          {"ZAK", "ZAK;1;C;Y;Y;N;0"},
          {"PRICE", "PRICE;4;D;Y;Y;N;0"}},
         {"ZAK", "QNT", "NAME", "PRICE"},
         {"C", "B", "A", "D"},
         {0, 0, 0, 0},
         {}},
        {"large order numbers sort last",
         {{"NAME", "NAME;100;A;Y;Y;N;0"}, {"QNT", "QNT;50;B;Y;Y;N;0"}, {"ZAK", "ZAK;1;C;Y;Y;N;0"}},
         {"ZAK", "PRICE", "QNT", "NAME"},
         {"C", "PRICE", "B", "A"},
         {0, 0, 0, 0},
         {}},
        {"a hidden field has no column",
         {{"QNT", "QNT;2;Остаток;N;N;N;80"}},
         {"NAME", "ZAK", "PRICE"},
         {"NAME", "ZAK", "PRICE"},
         {0, 0, 0},
         {}},
        {"a quoted title with a space, letter case of Y ignored",
         {{"name", "NAME;1;\"Полное имя\";y;n;N;250"}},
         {"NAME", "QNT", "ZAK", "PRICE"},
         {"Полное имя", "QNT", "ZAK", "PRICE"},
         {250, 0, 0, 0},
         {"NAME"}},
        {"editable fields listed in column order before the reordering",
         {{"PRICE", "PRICE;1;Цена;Y;N;N;0"}, {"QNT", "QNT;2;Q;Y;N;N;0"}, {"NAME", "NAME;3;N;Y;Y;N;0"}},
         {"PRICE", "QNT", "ZAK", "NAME"},
         {"Цена", "Q", "ZAK", "N"},
         {0, 0, 0, 0},
         {"QNT", "PRICE"}},
    };
    // Each case starts from no properties.ini and a fresh table. It ends by tearing the fixture
    // down and setting it up again by hand, so the next case gets a new price.dbf and a new grid.
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(config::propertiesFileName());
        entries(c.entries);
        open();
        std::vector<tables::Field> editable;
        // The third argument collects the editable fields in table order, not in the reordered
        // column order. The last case shows this: QNT comes before PRICE.
        frm.ApplyColumns(*table, *grid, &editable);
        EXPECT_EQ(columnNames(), c.columns);
        EXPECT_EQ(titles(), c.titles);
        // Only columns present in both the grid and the case are checked; a hidden field shortens
        // both lists alike.
        for (int col = 0; col < grid->columnCount() && col < int(c.widths.size()); ++col) {
            if (c.widths[size_t(col)])
                EXPECT_EQ(grid->columnWidth(col), c.widths[size_t(col)]) << col;
            else
                EXPECT_GT(grid->columnWidth(col), 0) << col;
            EXPECT_EQ(grid->titleAlignment(col), Qt::AlignCenter);
            EXPECT_EQ(grid->columnField(col).isReadOnly(), !c.editable.contains(grid->columnFieldName(col)));
        }
        QStringList editableNames;
        for (const tables::Field &f : editable)
            editableNames << f.name();
        EXPECT_EQ(editableNames, c.editable);
        TearDown();
        SetUp();
    }
}

TEST_F(Columns, AStoredWidthNarrowerThanAPriceGrowsToShowItWhole)
{
    // Both stored widths are 12, too narrow for any value, yet only the numeric column is widened.
    entries({{"PRICE", "PRICE;4;Цена;Y;Y;N;12"}, {"NAME", "NAME;1;Наименование;Y;Y;N;12"}});
    open();
    frm.ApplyColumns(*table, *grid);
    const int price = grid->findColumn(QStringLiteral("PRICE"));
    EXPECT_GT(grid->columnWidth(price), 12);
    EXPECT_EQ(grid->columnWidth(price), grid->contentWidth(price));
    QLocale shown;
    shown.setNumberOptions(QLocale::OmitGroupSeparator); // as the grid shows numbers
    // The content width must hold 99999.99 with two decimals, as the grid formats it, plus 6
    // pixels.
    EXPECT_GE(grid->columnWidth(price), grid->fontMetrics().horizontalAdvance(shown.toString(99999.99, 'f', 2)) + 6);
    // Names vary: the stored width stands.
    EXPECT_EQ(grid->columnWidth(grid->findColumn(QStringLiteral("NAME"))), 12);
}

TEST_F(Columns, MalformedEntriesRaiseAndTheWindowIsNotOpened)
{
    // Rejected in turn: an entry one item short, a non-numeric order number, a width containing a
    // letter, and an empty entry.
    for (const char *bad : {"Zak;2;Кол-во;Y;N;N", "Zak;x;Кол-во;Y;N;N;60", "Zak;2;Кол-во;Y;N;N;6O", ""}) {
        SCOPED_TRACE(bad);
        QFile::remove(config::propertiesFileName());
        entries({{"ZAK", bad}});
        open();
        EXPECT_THROW(frm.ApplyColumns(*table, *grid), config::ConfigError);
        // The grid is detached here so that the next round's open() can replace the table without
        // the grid still pointing at the old one.
        grid->setTable(nullptr);
        // The window's constructor raises the same error as ApplyColumns, and the loop below
        // confirms that no half-built window is left among the top-level widgets.
        EXPECT_THROW(windows::TGridFrm(main, nullptr, QStringLiteral("Прайс"), file("price.dbf")), config::ConfigError);
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<windows::TGridFrm *>(w), nullptr);
        EXPECT_FALSE(settings().sectionExists(QStringLiteral("Прайс"))); // no geometry of a window never opened
    }
}

TEST_F(Columns, SaveColumnsWritesOnlyWhatChanged)
{
    // Each window has no parent, so it is not an MDI child. Destroying it counts as closing it,
    // and that is when the entries are written.
    const auto openWindow = [&] {
        return std::make_unique<windows::TGridFrm>(main, nullptr, QStringLiteral("Прайс"), file("price.dbf"));
    };
    // First close: an entry for every visible column, with the defaults.
    entries({{"QNT", "QNT;2;Остаток;N;Y;N;80"}, {"GONE", "GONE;9;Нет;Y;Y;N;10"}});
    {
        auto w = openWindow();
        w->dbGrid()->setColumnWidth(1, 70);
    }
    const QString section = QStringLiteral("price.dbf");
    EXPECT_TRUE(
        properties().readString(section, QStringLiteral("NAME")).startsWith(QStringLiteral("NAME;1;NAME;Y;Y;N;")));
    // The defaults written are: the field name as title, flags Y;Y;N, position 2 as the second
    // visible column, and the width of 70 set above.
    EXPECT_EQ(properties().readString(section, QStringLiteral("ZAK")), QStringLiteral("ZAK;2;ZAK;Y;Y;N;70"));
    EXPECT_TRUE(properties().readString(section, QStringLiteral("PRICE")).startsWith(QStringLiteral("PRICE;3;")));
    // Hidden and vanished fields keep their entries.
    EXPECT_EQ(properties().readString(section, QStringLiteral("QNT")), QStringLiteral("QNT;2;Остаток;N;Y;N;80"));
    EXPECT_EQ(properties().readString(section, QStringLiteral("GONE")), QStringLiteral("GONE;9;Нет;Y;Y;N;10"));

    // Unchanged: nothing written at all.
    const QByteArray before = fileBytes(config::propertiesFileName());
    // The window is opened and destroyed at once, with nothing moved. The file's bytes must stay
    // identical, so an unchanged layout must not even be rewritten.
    openWindow().reset();
    EXPECT_EQ(fileBytes(config::propertiesFileName()), before);

    // The user moves PRICE first and widens NAME: those entries follow, the
    // other items of each entry stay.
    properties().writeString(section, QStringLiteral("NAME"), QStringLiteral("NAME;1;\"Полное имя\";Y;N;Y;100"));
    {
        auto w = openWindow();
        // Moving column 2 (PRICE) to the front gives PRICE, NAME, ZAK, so column 1 is now NAME.
        w->dbGrid()->moveColumn(2, 0);
        w->dbGrid()->setColumnWidth(1, 140);
    }
    // section(u';', 1, 1) takes the second item, the order number.
    EXPECT_EQ(properties().readString(section, QStringLiteral("PRICE")).section(u';', 1, 1), QStringLiteral("1"));
    // Only position and width change; the quoted title and NAME's own flags survive.
    EXPECT_EQ(properties().readString(section, QStringLiteral("NAME")),
              QStringLiteral("NAME;2;\"Полное имя\";Y;N;Y;140"));
    EXPECT_EQ(properties().readString(section, QStringLiteral("ZAK")), QStringLiteral("ZAK;3;ZAK;Y;Y;N;70"));
    // QNT keeps position 2 even though NAME now has it too, because a hidden field's entry is left
    // untouched.
    EXPECT_EQ(properties().readString(section, QStringLiteral("QNT")), QStringLiteral("QNT;2;Остаток;N;Y;N;80"));

    // The layout comes back in the next window.
    auto w = openWindow();
    EXPECT_EQ(w->dbGrid()->columnFieldName(0), QStringLiteral("PRICE"));
    EXPECT_EQ(w->dbGrid()->columnWidth(1), 140);
    EXPECT_EQ(w->dbGrid()->columnTitle(1), QStringLiteral("Полное имя"));
}

TEST_F(Columns, MalformedEntryAtCloseIsReportedAndGeometryNotSaved)
{
    // The window opens with valid defaults, and its entry is broken only afterwards, so the
    // failure comes at close.
    auto w = std::make_unique<windows::TGridFrm>(main, nullptr, QStringLiteral("Прайс"), file("price.dbf"));
    w->show();
    properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("NAME"), QStringLiteral("NAME;1;x"));
    // Destroying the window does not throw. It reports one error naming the field and skips saving
    // the geometry under the caption.
    w.reset();
    ASSERT_EQ(fake.messages().errors().size(), 1);
    EXPECT_TRUE(fake.messages().errors().first().contains(QStringLiteral("NAME")));
    EXPECT_FALSE(settings().sectionExists(QStringLiteral("Прайс")));
}

// --- geometry ---

class Geometry : public ProgramFolderFixture {
protected:
    // A window that restores its place, shown in the main window's MDI area.
    windows::TSaveChildFrm *openChild(const QString &caption)
    {
        // The window sits in the main window's MDI area. FormCreate is called before showChild,
        // and the tests expect the stored place to be on its frame once it is exposed.
        auto *w = new windows::TSaveChildFrm(main, &main.area);
        w->setWindowTitle(caption);
        w->FormCreate();
        main.showChild(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    QRect stored(const QString &section) const
    {
        // Each of the four keys defaults to 0, so a section that was never written reads as an
        // empty rectangle at the origin.
        const config::IniFile s = settings();
        return QRect(
            s.readInteger(section, QStringLiteral("Left"), 0), s.readInteger(section, QStringLiteral("Top"), 0),
            s.readInteger(section, QStringLiteral("Width"), 0), s.readInteger(section, QStringLiteral("Height"), 0));
    }
    FakeMainFrm main;
};

TEST_F(Geometry, RestoredFromAndSavedUnderTheCaption)
{
    const QRect place(20, 10, 300, 200);
    // The values are written under the caption, the section name under which the window finds its
    // place.
    for (const auto &[key, value] :
         std::vector<std::pair<const char *, int>>{{"Top", 10}, {"Left", 20}, {"Width", 300}, {"Height", 200}})
        settings().writeInteger(QStringLiteral("Архив"), QString::fromUtf8(key), value);
    windows::TSaveChildFrm *w = openChild(QStringLiteral("Архив"));
    EXPECT_EQ(w->frame()->geometry(), place);
    EXPECT_TRUE(w->isMdiChild());

    // Moved, renamed, closed: stored under the later caption only.
    w->frame()->setGeometry(30, 40, 350, 250);
    w->setWindowTitle(QStringLiteral("Архив 2"));
    w->closeWindow();
    // Flushes deferred deletions so the closed window is gone before the area's sub-window list is
    // checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Архив 2")), QRect(30, 40, 350, 250));
    EXPECT_EQ(stored(QStringLiteral("Архив")), place);
}

TEST_F(Geometry, TopMinusTwoKeepsTheDefaultPlacement)
{
    const config::IniFile s = settings();
    // With Top at -2, the Left and Width written beside it must both be ignored.
    s.writeInteger(QStringLiteral("Дозвон"), QStringLiteral("Top"), -2);
    s.writeInteger(QStringLiteral("Дозвон"), QStringLiteral("Left"), 333);
    s.writeInteger(QStringLiteral("Дозвон"), QStringLiteral("Width"), 222);
    windows::TSaveChildFrm *plain = openChild(QStringLiteral("Без записи"));
    windows::TSaveChildFrm *minusTwo = openChild(QStringLiteral("Дозвон"));
    EXPECT_NE(minusTwo->frame()->geometry().left(), 333);
    EXPECT_NE(minusTwo->frame()->geometry().width(), 222);
    // The comparison is with a window that has no section at all, so the default size is what -2
    // keeps.
    EXPECT_EQ(minusTwo->frame()->size(), plain->frame()->size());
    main.area.closeAllSubWindows();
}

TEST_F(Geometry, TableWindowSavesButDoesNotRestore)
{
    createTable(file("ref.dbf"), {{"NAME", K::String}}, {});
    settings().writeInteger(QStringLiteral("Справочник"), QStringLiteral("Top"), 5);
    settings().writeInteger(QStringLiteral("Справочник"), QStringLiteral("Left"), 6);
    auto *w = new windows::TGridFrm(main, &main.area, QStringLiteral("Справочник"), file("ref.dbf"));
    main.showChild(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // TGridFrm does not take the stored place, unlike TSaveChildFrm in the tests above, yet
    // closing it still stores the geometry it had, under its caption.
    EXPECT_NE(w->frame()->geometry().topLeft(), QPoint(6, 5));
    const QRect now = w->frame()->geometry();
    w->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored(QStringLiteral("Справочник")), now);
}

TEST_F(Geometry, LastRefreshDate)
{
    windows::TSaveChildFrm w(main);
    // Without an FTP LastRefresh entry a fixed default comes back; once the entry is written, the
    // stored value is returned as it is.
    EXPECT_EQ(w.GetLastRefresh(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 30, 5));
    settings().writeDateTime(QStringLiteral("FTP"), QStringLiteral("LastRefresh"), when);
    EXPECT_EQ(w.GetLastRefresh(), when);
}

} // namespace
