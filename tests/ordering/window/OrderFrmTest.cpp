// The order window driven headless through its grid and the keyboard, over
// price tables written at run time.
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "config/IniFile.h"
#include "config/ProgramLocale.h"
#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "ordering_windows/OrderWindows.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform_widgets/WidgetKeyInput.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <map>

using namespace kx::testsupport;
using kx::testsupport::PriceRow;

namespace {

// The main window with the pharmacy's own record in SubCustomer.dbf or without it.
class OrderMainFrm : public FakeMainFrm {
public:
    // Gives each test control over what the main window reports for the pharmacy's record. When
    // lookup is set it answers for every field. Otherwise every field gets subCustomerId. The
    // tests set -1 in the cases named for a missing pharmacy code, and use a lookup when they need
    // a throw or an empty value.
    QVariant lookupSubCustomer(const QString &field) override
    {
        return lookup ? lookup(field) : QVariant(subCustomerId);
    }
    // Passes the text on to the fake and also appends it here. A test can then see texts that a
    // later status replaced, and count how often one was said.
    void setStatusText(const QString &text) override
    {
        FakeMainFrm::setStatusText(text);
        statusTexts << text;
    }
    // The tests assign 1 in the cases where the pharmacy's record is present and -1 where it is
    // not.
    int subCustomerId = -1;
    std::function<QVariant(const QString &)> lookup; // replaces subCustomerId when set
    // Every status text in the order it was set. Tests clear it just before the step they check.
    QStringList statusTexts;
};

// Fixture for a program folder in a temporary directory, with the price list at price.dbf, the
// fake main window and the C locale. Each test builds its tables, opens a window through open and
// drives it with press and type. After closeAll, it reads the stored quantities back with
// zakColumn.
class OrderWindow : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // The trailing slash lets the window append file names directly to folderPath.
        main.folderPath = dir.path() + u'/';
        pricePath = file(QStringLiteral("price.dbf"));
        // Only Zak is editable; Price2 stays hidden.
        properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("ZAK"),
                                 QStringLiteral("ZAK;2;Заказ;Y;N;N;0"));
        // "Заказ" and "Наименование", written here, are the column titles that the title-search
        // tests expect to see again once a search ends.
        properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("NAME"),
                                 QStringLiteral("NAME;1;Наименование;Y;Y;N;0"));
    }
    void TearDown() override
    {
        // The windows are closed before the base fixture tears down, so no window still has a
        // table file of the folder open.
        closeAll();
        ProgramFolderFixture::TearDown();
    }

    // Opens the window through the same entry point the program uses, then makes the new subwindow
    // active so keyboard input reaches it.
    ordering_windows::TOrderFrm *open(ordering_windows::OrderWindowMode mode = ordering_windows::OrderWindowMode::Price)
    {
        return activated(main.area, ordering_windows::OpenOrderWindow(main, mode, pricePath));
    }
    // A one-millisecond wait lets the events and timers queued by a key run before the next check
    // looks at the result.
    void idle() { QTest::qWait(1); }
    void press(ordering_windows::TOrderFrm *w, int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sends the key to whatever widget has focus, falling back to the grid when none does. A
        // cell editor opened by typing therefore gets the keys that follow.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w->dbGrid();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        idle();
    }
    void type(ordering_windows::TOrderFrm *w, const QString &text)
    {
        kx::testsupport::strike(w->dbGrid(), text);
        idle();
    }
    void closeAll()
    {
        main.area.closeAllSubWindows();
        // Flushing DeferredDelete destroys the closed windows at once. Until then their tables
        // could still hold the file, and zakColumn would not see the posted values.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString selected(ordering_windows::TOrderFrm *w)
    {
        // Gives the name of the grid's current column, or an empty string without a valid field.
        // Tests use it to tell whether the cursor is on NAME or on ZAK.
        const tables::Field field = w->dbGrid()->selectedField();
        return field.isValid() ? field.name() : QString();
    }
    // A price list as the distributor sends it: names short enough for the "Name" tag.
    void createPrices(const std::vector<PriceRow> &rows)
    {
        // Removing the file first gives every call a fresh table, because loops call this once per
        // case.
        QFile::remove(pricePath);
        kx::testsupport::createPriceTable(pricePath, rows);
        tables::FieldSpecs specs = kx::testsupport::priceFields();
        for (tables::FieldSpec &fieldSpec : specs)
            if (fieldSpec.name.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
                fieldSpec.size = 60;
        // Name is widened to 60 by a restructure. The file whose path restructureTable returns is
        // then deleted, and so is price.mdx, so each opening of the window must build the index
        // itself.
        QFile::remove(tables::restructureTable(pricePath, specs));
        QFile::remove(file(QStringLiteral("price.mdx")));
    }
    std::vector<QVariant> zakColumn()
    {
        // Reads the file through a separate Table in stored order, so the values are what reached
        // the disk, not what a window shows. An empty quantity comes back as a null QVariant.
        tables::Table t(pricePath);
        t.open();
        std::vector<QVariant> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.field(QStringLiteral("Zak")).value());
        return out;
    }

    // The C locale holds for every test, which is why sums are expected as text with a full stop,
    // as in "0.12".
    kx::testsupport::LocaleScope locale{QLocale::c()};
    OrderMainFrm main;
    QString pricePath;
};

// One typed quantity with the sum, the position count and the sum panel text it must produce
// against the two-row price list below.
struct QuantityCase {
    const char *typed;
    double sum;
    int positions;
    const char *sumText;
};

TEST_F(OrderWindow, TypedQuantityPostedByEnterUpdatesTotalsAndPanels)
{
    // АНАЛЬГИН costs 0.125. One package is 0.125, shown as "0.12". Three are 0.375, shown as
    // "0.38". Either way there is exactly one position, because БИНТ stays empty.
    const std::vector<QuantityCase> cases = {
        {"1", 0.12, 1, "0.12"}, // the half cent goes to the even neighbour
        {"3", 0.38, 1, "0.38"},
    };
    for (const QuantityCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // The price list is recreated per case, so the quantity from the previous case is gone.
        createPrices(
            {{.name = QStringLiteral("АНАЛЬГИН"), .price1 = 0.125}, {.name = QStringLiteral("БИНТ"), .price1 = 10}});
        ordering_windows::TOrderFrm *w = open();
        // If the window fails to open a table, the assertion shows everything the window said
        // instead.
        ASSERT_TRUE(w->hasTable()) << fake.messages().texts().join(u'|').toStdString();
        ASSERT_EQ(selected(w), QStringLiteral("NAME"));
        press(w, Qt::Key_Return); // to the quantity
        EXPECT_EQ(selected(w), QStringLiteral("ZAK"));
        type(w, QString::fromLatin1(c.typed));
        press(w, Qt::Key_Return); // posts and goes back
        EXPECT_EQ(selected(w), QStringLiteral("NAME"));
        EXPECT_DOUBLE_EQ(w->OrderSum(), c.sum);
        EXPECT_EQ(w->PositionCount(), c.positions);
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), QString::fromLatin1(c.sumText));
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions), QString::number(c.positions));
        // The message allowance is fifty characters per position, so one position leaves 50.
        EXPECT_EQ(named<QLabel>(w, "lbSymRem")->text(), QString::number(50 * c.positions));
        // The window is closed before reading, so the posted value has reached the file.
        closeAll();
        EXPECT_DOUBLE_EQ(zakColumn().at(0).toDouble(), QString::fromLatin1(c.typed).toDouble());
    }
}

// A quantity is a whole number of packages, not negative: anything else is
// refused in its cell with the reason in the status line, and nothing is
// posted ("0.4" once counted in the sum but not as a position).
TEST_F(OrderWindow, NegativeOrFractionalQuantityIsRefusedInTheCell)
{
    struct Refused {
        const char *typed;
        const char *reason;
    };
    // Each case types one refused text and expects a fragment of the reason. "-2" and "-0.5" are
    // reported as negative, even though "-0.5" is fractional too. "1,5" and "0.4" are reported as
    // not whole numbers. The refused text itself must also appear in the status line.
    for (const Refused &c : std::vector<Refused>{
             {"-2", "отрицательным"}, {"1,5", "целое число"}, {"0.4", "целое число"}, {"-0.5", "отрицательным"}}) {
        SCOPED_TRACE(c.typed);
        // АНАЛЬГИН already holds 3 packages at 2, which gives the sum 6 and the single position
        // that must stay unchanged after the refusal.
        createPrices({{.name = QStringLiteral("АНАЛЬГИН"), .zak = 3, .price1 = 2},
                      {.name = QStringLiteral("БИНТ"), .price1 = 10}});
        ordering_windows::TOrderFrm *w = open();
        ASSERT_TRUE(w->hasTable());
        // Cleared after opening, so only what the refusal says is checked.
        main.statusTexts.clear();
        press(w, Qt::Key_Down); // onto БИНТ
        press(w, Qt::Key_Return);
        ASSERT_EQ(selected(w), QStringLiteral("ZAK"));
        type(w, QString::fromLatin1(c.typed));
        press(w, Qt::Key_Return);
        EXPECT_EQ(selected(w), QStringLiteral("ZAK")) << "the refused entry left its cell";
        // The refusal is not shown as a message box, only in the status line.
        EXPECT_TRUE(fake.messages().shown.empty());
        ASSERT_FALSE(main.statusTexts.isEmpty());
        EXPECT_TRUE(main.statusTexts.last().contains(QString::fromUtf8(c.reason)))
            << main.statusTexts.last().toStdString();
        EXPECT_TRUE(main.statusTexts.last().contains(QString::fromLatin1(c.typed)));
        EXPECT_DOUBLE_EQ(w->OrderSum(), 6);
        EXPECT_EQ(w->PositionCount(), 1);
        // The first Escape leaves the cell editor. A second one is pressed only while the record
        // is still being edited, so the refused text is dropped rather than posted when the window
        // closes.
        press(w, Qt::Key_Escape);
        if (w->table()->isEditing())
            press(w, Qt::Key_Escape);
        closeAll();
        const std::vector<QVariant> zak = zakColumn();
        EXPECT_DOUBLE_EQ(zak.at(0).toDouble(), 3);
        EXPECT_DOUBLE_EQ(zak.at(1).toDouble(), 0);
    }
    // Whole numbers still go in, zero too.
    createPrices({{.name = QStringLiteral("БИНТ"), .price1 = 10}});
    // Twelve packages at 10 give 120 and one position.
    ordering_windows::TOrderFrm *w = open();
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("12"));
    press(w, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->OrderSum(), 120);
    EXPECT_EQ(w->PositionCount(), 1);
}

TEST_F(OrderWindow, CancelledEditGivesTheRowBack)
{
    // Two packages at 5 give the starting sum of 10, which the cancelled 7 must leave as it is.
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5}});
    ordering_windows::TOrderFrm *w = open();
    EXPECT_DOUBLE_EQ(w->OrderSum(), 10);
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("7"));
    press(w, Qt::Key_Escape); // closes the editor
    // If the record is still in edit mode once the editor has closed, a second Escape cancels the
    // row edit.
    if (w->table()->isEditing())
        press(w, Qt::Key_Escape);
    EXPECT_FALSE(w->table()->isEditing());
    // The sum still counts the stored 2, not the typed 7.
    EXPECT_DOUBLE_EQ(w->OrderSum(), 10);
    EXPECT_EQ(w->PositionCount(), 1);
}

// A refresh renamed the open price list away and brought a new one: a
// quantity typed afterwards must not go into the old, doomed file. It is
// refused with a message and stays on screen.
TEST_F(OrderWindow, AQuantityTypedAfterThePriceListWasReplacedIsRefusedAndStaysOnScreen)
{
    createPrices({{.name = QStringLiteral("А"), .price1 = 5}});
    ordering_windows::TOrderFrm *w = open();
    ASSERT_TRUE(w->hasTable());
    // The window still has the old file open, now under the name price.old. A new price.dbf with
    // another price then takes the original path.
    ASSERT_TRUE(QFile::rename(pricePath, file(QStringLiteral("price.old"))));
    QFile::remove(file(QStringLiteral("price.mdx")));
    createPrices({{.name = QStringLiteral("А"), .price1 = 6}});

    // Posting from the window's table would write into price.old, and the window must refuse that.
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("4"));
    press(w, Qt::Key_Return);
    const QStringList errors = fake.messages().errors();
    ASSERT_EQ(errors.size(), 1) << fake.messages().texts().join(u'|').toStdString();
    // The single error names the current price list path and says the value stayed on screen.
    EXPECT_TRUE(errors[0].contains(pricePath)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("осталось на экране"))) << errors[0].toStdString();
    // The window's own record still holds the typed 4 even though nothing was stored.
    EXPECT_DOUBLE_EQ(w->table()->field(QStringLiteral("Zak")).asFloat(), 4);
    EXPECT_TRUE(zakColumn().at(0).isNull()) << "the new price list is untouched";
    tables::Table old(file(QStringLiteral("price.old")));
    // Opened read-only, so that checking the renamed file writes nothing into it.
    old.setReadOnly(true);
    old.open();
    EXPECT_TRUE(old.field(QStringLiteral("Zak")).isNull()) << "nothing written into the renamed file";
}

TEST_F(OrderWindow, DeleteEmptiesTheQuantityAndKeepsTheRow)
{
    struct Case {
        const char *name;
        ordering_windows::OrderWindowMode mode;
        int rowsInViewAfter;
    };
    // Both modes start at 2 × 5 + 1 × 4 = 14. Delete on the first row empties А, which leaves 4
    // and one position. In Price mode all three rows stay in view. In Order mode only ordered rows
    // are listed, so one remains.
    const std::vector<Case> cases = {
        {"browsing the price list", ordering_windows::OrderWindowMode::Price, 3},
        {"in the order the row leaves the view", ordering_windows::OrderWindowMode::Order, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5},
                      {.name = QStringLiteral("Б"), .zak = 1, .price1 = 4},
                      {.name = QStringLiteral("В"), .price1 = 3}});
        ordering_windows::TOrderFrm *w = open(c.mode);
        if (c.mode == ordering_windows::OrderWindowMode::Order) {
            EXPECT_TRUE(w->isOrderPageVisible());
        }
        EXPECT_DOUBLE_EQ(w->OrderSum(), 14);
        press(w, Qt::Key_Delete);
        EXPECT_DOUBLE_EQ(w->OrderSum(), 4);
        EXPECT_EQ(w->PositionCount(), 1);
        EXPECT_EQ(int(w->table()->visibleRecords().size()), c.rowsInViewAfter);
        // Insert must not append a record; recordCount stays at 3 in both modes.
        press(w, Qt::Key_Insert); // consumed: no row appears
        EXPECT_EQ(w->table()->recordCount(), 3u);
        closeAll();
        const std::vector<QVariant> zak = zakColumn();
        ASSERT_EQ(zak.size(), 3u);
        // The emptied quantity is stored as null, not as zero, and Б keeps its 1.
        EXPECT_TRUE(zak[0].isNull());
        EXPECT_DOUBLE_EQ(zak[1].toDouble(), 1);
    }
}

TEST_F(OrderWindow, MarkupSwitchesThePriceColumn)
{
    struct Case {
        const char *markup;
        const char *priceField;
        const char *status;
        double sum;
    };
    // Choosing 12 switches the price column to PRICE3 and says nothing, which gives 2 × 30 = 60.
    // Choosing 9 keeps PRICE1 and puts "Нет цены с такой наценкой" in the status line, which gives
    // 2 × 10 = 20.
    const std::vector<Case> cases = {
        {"12", "PRICE3", "", 2 * 30.0},
        {"9", "PRICE1", "Нет цены с такой наценкой", 2 * 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        // Each case starts with no settings file and no properties file. SetUp is run again so the
        // default column entries are written back.
        QFile::remove(config::settingsFileName());
        QFile::remove(config::propertiesFileName());
        SetUp();
        createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 10, .price3 = 30}});
        // The markup reference has two rows: 9 with IDROW 1 and 12 with IDROW 2.
        kx::testsupport::createTable(
            file(QStringLiteral("WorkScheme.dbf")),
            {{"IDROW", tables::FieldKind::Integer}, {"PROCENT", tables::FieldKind::String}},
            {{{"IDROW", 1}, {"PROCENT", QStringLiteral("9")}}, {{"IDROW", 2}, {"PROCENT", QStringLiteral("12")}}});
        ordering_windows::TOrderFrm *w = open();
        EXPECT_EQ(w->PriceField(), QStringLiteral("PRICE1"));
        // The column index of the default price field, kept so the test can check that the
        // switched field takes the same place.
        const int priceColumn = w->dbGrid()->findColumn(QStringLiteral("PRICE1"));
        main.status.clear();
        // The rows did not change: nothing tells the grid to walk the list again.
        struct DataChanges : tables::TableObserver {
            int count = 0;
            void tableChanged(tables::Table &, tables::TableChange change, std::uint32_t) override
            {
                count += change == tables::TableChange::DataChanged;
            }
        } rowsRebuilt;
        w->table()->addObserver(&rowsRebuilt);
        // setCurrentIndex alone does not run the window's handler, so activated is emitted by
        // hand, as a user's choice would emit it.
        named<QComboBox>(w, "cbPay")
            ->setCurrentIndex(named<QComboBox>(w, "cbPay")->findText(QString::fromLatin1(c.markup)));
        emit named<QComboBox>(w, "cbPay")->activated(named<QComboBox>(w, "cbPay")->currentIndex());
        // Detached before the local observer goes out of scope.
        w->table()->removeObserver(&rowsRebuilt);
        EXPECT_EQ(rowsRebuilt.count, 0);
        EXPECT_EQ(w->PriceField(), QString::fromLatin1(c.priceField));
        EXPECT_EQ(w->dbGrid()->findColumn(QString::fromLatin1(c.priceField)), priceColumn);
        EXPECT_DOUBLE_EQ(w->OrderSum(), c.sum);
        EXPECT_EQ(main.status, QString::fromUtf8(c.status));
        // DeltaEx is expected to be 9 in both cases, while ActivePercent follows the markup
        // chosen.
        EXPECT_EQ(settings().readString(QStringLiteral("ЗАКАЗ"), QStringLiteral("DeltaEx")), QStringLiteral("9"));
        EXPECT_EQ(settings().readString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercent")),
                  QString::fromLatin1(c.markup));
        closeAll();
        // The saved layout has the default price column where the shown one was.
        const QString saved = properties().readString(QStringLiteral("price.dbf"), QStringLiteral("PRICE1"));
        // The saved entry starts with PRICE1 and the 1-based column number. For example, when
        // priceColumn is 2, the entry starts with "PRICE1;3;".
        EXPECT_TRUE(saved.startsWith(QStringLiteral("PRICE1;%1;").arg(priceColumn + 1))) << saved.toStdString();
    }
}

TEST_F(OrderWindow, TableWithoutZakOrIndexIsPrepared)
{
    // Takes the standard price fields without Zak and widens Name as createPrices does, so the
    // window has to add the quantity column itself.
    tables::FieldSpecs specs;
    for (const tables::FieldSpec &s : kx::testsupport::priceFields())
        if (s.name.compare(QStringLiteral("Zak"), Qt::CaseInsensitive) != 0)
            specs.push_back(s);
    for (tables::FieldSpec &fieldSpec : specs)
        if (fieldSpec.name.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
            fieldSpec.size = 60;
    tables::createTable(pricePath, 4, specs, {.overwrite = true});
    {
        tables::Table t(pricePath);
        t.open();
        // Two records are appended in this order, and first() below is expected to give ВТОРОЙ.
        for (const char *name : {"ВТОРОЙ", "ПЕРВЫЙ"}) {
            t.append();
            t.field(QStringLiteral("Name")).setString(QString::fromUtf8(name));
            t.field(QStringLiteral("Price1")).setFloat(1);
            t.post();
        }
    }
    // Without an index file, opening must also build the index.
    QFile::remove(file(QStringLiteral("price.mdx")));
    ordering_windows::TOrderFrm *w = open();
    ASSERT_TRUE(w->hasTable());
    const tables::FieldDef &zak = w->table()->fieldDef(w->table()->fieldIndex(QStringLiteral("Zak")));
    // Zak is added as a numeric field 18 wide with 8 decimals.
    EXPECT_EQ(zak.type, 'N');
    EXPECT_EQ(zak.size, 18);
    EXPECT_EQ(zak.decimals, 8);
    // The engine's copy of the old table goes, with the index it took along.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("price_2.dbf"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("price_2.mdx"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("price.mdx"))));
    // The NAME tag exists after opening, yet first() still gives the record appended first.
    EXPECT_TRUE(w->table()->indexTagNames().contains(QStringLiteral("NAME"), Qt::CaseInsensitive));
    // Stored order, not the order of the tag.
    w->table()->first();
    EXPECT_EQ(w->table()->field(QStringLiteral("Name")).asString().trimmed(), QStringLiteral("ВТОРОЙ"));
    // properties.ini has no Extra entry in this test, so its label is expected to be the field
    // name in upper case.
    EXPECT_EQ(w->table()->field(QStringLiteral("Extra")).displayLabel(), QStringLiteral("EXTRA"));
}

// A damaged price.mdx no longer keeps the price list closed: the window
// opens, the index is built anew, and the status line says so.
TEST_F(OrderWindow, DamagedIndexIsRebuiltAndTheStatusLineSaysSo)
{
    createPrices({{.name = QStringLiteral("ВТОРОЙ"), .price1 = 1}, {.name = QStringLiteral("ПЕРВЫЙ"), .price1 = 2}});
    // The first opening builds a good price.mdx, which the loop then damages.
    ASSERT_TRUE(open()->hasTable()); // builds price.mdx
    closeAll();
    const QString mdx = file(QStringLiteral("price.mdx"));
    // Before each opening the index file is resized to one of two sizes, and the window must
    // recover in both cases.
    for (const qint64 size : {qint64(700), qint64(3000)}) {
        SCOPED_TRACE(size);
        QFile f(mdx);
        ASSERT_TRUE(f.resize(size));
        main.statusTexts.clear();
        ordering_windows::TOrderFrm *w = open();
        ASSERT_TRUE(w->hasTable());
        // The rebuild produces no error message; the status line reports it and names the index
        // path.
        EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'\n').toStdString();
        const QString said = main.statusTexts.join(u'\n');
        EXPECT_TRUE(said.contains(QStringLiteral("построен заново")) && said.contains(mdx)) << said.toStdString();
        EXPECT_TRUE(w->table()->indexTagNames().contains(QStringLiteral("NAME"), Qt::CaseInsensitive));
        // With the rebuilt tag active, ВТОРОЙ comes first because В sorts before П, which shows
        // the tag orders records by name.
        w->table()->setIndexName(QStringLiteral("Name"));
        w->table()->first();
        EXPECT_EQ(w->table()->field(QStringLiteral("Name")).asString().trimmed(), QStringLiteral("ВТОРОЙ"));
        closeAll();
    }
}

TEST_F(OrderWindow, MissingTableOffersNoTableActions)
{
    // createPrices is never called, so the window opens without a price list.
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
    EXPECT_FALSE(w->hasTable());
    // The status is exactly the not-found text followed by the full path.
    EXPECT_EQ(main.status, QStringLiteral("Не найден файл ") + pricePath);
    EXPECT_FALSE(w->isOrderPageVisible());
    EXPECT_FALSE(named<QComboBox>(w, "cbPay")->isEnabled());
    EXPECT_FALSE(named<QAction>(w, "acnCreateOrder")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(w, "btClearOrder")->isEnabled());
    EXPECT_EQ(named<QLabel>(w, "lbOrder")->text(), QStringLiteral("ЗАКАЗ ОТ :"));
    // Keys, clearing and applying a markup on a window without a table must all do nothing and
    // leave the sum at 0.
    press(w, Qt::Key_Delete);
    press(w, Qt::Key_Return);
    w->btClearOrderClick();
    w->ApplyMarkup();
    EXPECT_EQ(w->OrderSum(), 0);
}

TEST_F(OrderWindow, SearchOnReadOnlyColumnShowsTypedTextAsTitle)
{
    createPrices({{.name = QStringLiteral("БИНТ"), .price1 = 1},
                  {.name = QStringLiteral("аспирин"), .price1 = 1},
                  {.name = QStringLiteral("АСКОРБИНКА"), .price1 = 1}});
    ordering_windows::TOrderFrm *w = open();
    ASSERT_EQ(selected(w), QStringLiteral("NAME"));
    // The text is typed in lower case and shown in upper case in the title. Matching ignores case,
    // so аспирин, the first name in the list starting with "ас", becomes current.
    type(w, QStringLiteral("ас"));
    const int column = w->dbGrid()->findColumn(QStringLiteral("NAME"));
    EXPECT_EQ(w->dbGrid()->columnTitle(column), QStringLiteral("АС"));
    EXPECT_EQ(w->table()->recNo(), 2u);
    press(w, Qt::Key_Escape);
    // Escape ends the search, and the title from properties.ini comes back.
    EXPECT_EQ(w->dbGrid()->columnTitle(column), QStringLiteral("Наименование"));
}

// What the title search of the order window makes of each key: which
// characters start or extend it, which keys end it and which columns take part.
struct TitleSearchCase {
    const char *name;
    std::vector<Stroke> strokes; // from the read-only column NAME
    const char *column; // a column clicked first, or none
    const char *title; // the searched column's title afterwards
    const char *current; // the current record's name afterwards
};

TEST_F(OrderWindow, TitleSearchKeys)
{
    // Each starting character has one name to match. ИВАН-ЧАЙ and ИВЕРМЕКТИН share a prefix, so
    // extending the search text moves from one to the other.
    createPrices({{.name = QStringLiteral("БИНТ"), .price1 = 1},
                  {.name = QStringLiteral("аспирин"), .price1 = 1},
                  {.name = QStringLiteral("АСКОРБИНКА"), .price1 = 1},
                  {.name = QStringLiteral("7-ЦВЕТОК"), .price1 = 1},
                  {.name = QStringLiteral("-ТЕСТ"), .price1 = 1},
                  {.name = QStringLiteral(".ТОЧКА"), .price1 = 1},
                  {.name = QStringLiteral("/СЛЭШ"), .price1 = 1},
                  {.name = QStringLiteral("\"ЗВЕЗДОЧКА\""), .price1 = 1},
                  {.name = QStringLiteral("ИВАН-ЧАЙ"), .price1 = 1},
                  {.name = QStringLiteral("ИВЕРМЕКТИН"), .price1 = 1},
                  {.name = QStringLiteral("ЛИСТ ЧАЯ"), .price1 = 1}});
    // Shows EXTRA and FIRM as columns 3 and 4, for the cases that click them first.
    properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("EXTRA"),
                             QStringLiteral("EXTRA;3;Наценка;Y;Y;N;0"));
    properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("FIRM"),
                             QStringLiteral("FIRM;4;Фирма;Y;Y;N;0"));
    // Every case starts on NAME in a fresh window. For example, with "ив,е" the comma is passed
    // over, so the search text becomes ИВЕ and ИВЕРМЕКТИН matches. With "ивею" there is no match,
    // so the record stays on ИВЕРМЕКТИН while the title shows all four characters.
    const std::vector<TitleSearchCase> cases = {
        // Characters from '-' on, the space and '"' start a search, in upper case.
        {"a lower-case letter", {typed("а")}, nullptr, "А", "аспирин"},
        {"an upper-case letter", {typed("Б")}, nullptr, "Б", "БИНТ"},
        {"a digit", {typed("7")}, nullptr, "7", "7-ЦВЕТОК"},
        {"a hyphen", {typed("-")}, nullptr, "-", "-ТЕСТ"},
        {"a full stop", {typed(".")}, nullptr, ".", ".ТОЧКА"},
        {"a slash", {typed("/")}, nullptr, "/", "/СЛЭШ"},
        {"a double quote", {typed("\"")}, nullptr, "\"", "\"ЗВЕЗДОЧКА\""},
        {"a space", {typed(" ")}, nullptr, " ", "БИНТ"},
        {"a colon", {typed(":")}, nullptr, ":", "БИНТ"},
        {"a letter no name starts with", {typed("ю")}, nullptr, "Ю", "БИНТ"},
        // The other characters below '-' take no part.
        {"an exclamation mark", {typed("!")}, nullptr, "Наименование", "БИНТ"},
        {"a comma", {typed(",")}, nullptr, "Наименование", "БИНТ"},
        {"a number sign", {typed("#")}, nullptr, "Наименование", "БИНТ"},
        {"a plus", {typed("+")}, nullptr, "Наименование", "БИНТ"},
        {"an apostrophe", {typed("'")}, nullptr, "Наименование", "БИНТ"},
        // Extending.
        {"letters extend", {typed("аск")}, nullptr, "АСК", "АСКОРБИНКА"},
        {"a hyphen extends", {typed("иван-")}, nullptr, "ИВАН-", "ИВАН-ЧАЙ"},
        {"a space extends", {typed("лист ч")}, nullptr, "ЛИСТ Ч", "ЛИСТ ЧАЯ"},
        {"a comma is passed over", {typed("ив,е")}, nullptr, "ИВЕ", "ИВЕРМЕКТИН"},
        {"no match keeps the record", {typed("ивею")}, nullptr, "ИВЕЮ", "ИВЕРМЕКТИН"},
        // Keys that leave the search running.
        {"Backspace removes nothing", {typed("ив"), key(Qt::Key_Backspace), typed("е")}, nullptr, "ИВЕ", "ИВЕРМЕКТИН"},
        {"Page Down", {typed("ив"), key(Qt::Key_PageDown), typed("е")}, nullptr, "ИВЕ", "ИВЕРМЕКТИН"},
        // Keys that end it: the title comes back, the next character starts anew.
        {"Escape", {typed("ив"), key(Qt::Key_Escape)}, nullptr, "Наименование", "ИВАН-ЧАЙ"},
        {"Escape, then a letter", {typed("ив"), key(Qt::Key_Escape), typed("е")}, nullptr, "Е", "ИВАН-ЧАЙ"},
        {"Up, then a letter", {typed("ив"), key(Qt::Key_Up), typed("е")}, nullptr, "Е", "\"ЗВЕЗДОЧКА\""},
        {"Down, then a letter", {typed("ив"), key(Qt::Key_Down), typed("е")}, nullptr, "Е", "ИВЕРМЕКТИН"},
        {"Enter goes to the quantity", {typed("ив"), key(Qt::Key_Return)}, nullptr, "Наименование", "ИВАН-ЧАЙ"},
        {"Right", {typed("ив"), key(Qt::Key_Right)}, nullptr, "Наименование", "ИВАН-ЧАЙ"},
        // Any read-only column takes part; the quantity and the calculated markup do not.
        {"another read-only column", {typed("ф")}, "FIRM", "Ф", "БИНТ"},
        {"the quantity", {typed("5"), key(Qt::Key_Escape)}, "ZAK", "Заказ", "БИНТ"},
        {"the calculated markup", {typed("1")}, "EXTRA", "Наценка", "БИНТ"},
    };
    // A new window per case, so no search text carries over from the previous case.
    for (const TitleSearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        ordering_windows::TOrderFrm *w = open();
        grid::DBGrid *g = w->dbGrid();
        ASSERT_EQ(selected(w), QStringLiteral("NAME"));
        // The column whose title is checked: the one clicked first, otherwise NAME.
        const QString searched = c.column ? QString::fromLatin1(c.column) : QStringLiteral("NAME");
        if (c.column) {
            // Clicking the centre of the chosen column's cell in the current row makes that column
            // current without moving to another record.
            const QModelIndex cell = g->model()->index(g->currentIndex().row(), g->findColumn(searched));
            g->scrollTo(cell);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
            idle();
            ASSERT_EQ(selected(w), searched);
        }
        // The strokes are delivered to the grid; typed text and single keys are mixed in the
        // case's order.
        strike(g, c.strokes);
        EXPECT_EQ(g->columnTitle(g->findColumn(searched)), QString::fromUtf8(c.title));
        EXPECT_EQ(w->table()->field(u"Name").asString().trimmed(), QString::fromUtf8(c.current));
        // While another column is searched, NAME keeps its own title.
        if (c.column) {
            EXPECT_EQ(g->columnTitle(g->findColumn(QStringLiteral("NAME"))), QStringLiteral("Наименование"));
        }
        closeAll();
    }
    // No case may have written a quantity, not even the digit typed on ZAK before Escape.
    for (const QVariant &zak : zakColumn())
        EXPECT_TRUE(zak.isNull());
}

TEST_F(OrderWindow, MessageQuotaIsFiftyCharactersPerPosition)
{
    struct Case {
        const char *name;
        std::vector<PriceRow> rows;
        int accepted;
    };
    // The allowance is fifty characters per position: no positions allow 0 characters, and three
    // allow 150.
    const std::vector<Case> cases = {
        {"no positions", {{.name = QStringLiteral("А"), .price1 = 1}}, 0},
        {"three positions",
         {{.name = QStringLiteral("А"), .zak = 1, .price1 = 1},
          {.name = QStringLiteral("Б"), .zak = 2, .price1 = 1},
          {.name = QStringLiteral("В"), .zak = 3, .price1 = 1}},
         150},
    };
    // The removal goes through the memo's own event queue.
    platform::ServicesOverride keys(
        platform::Services{.keyInput = std::make_shared<platform_widgets::WidgetKeyInput>()});
    // Each case gets a fresh price list and opens in Order mode with the message page in front and
    // focus in mmMail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices(c.rows);
        ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
        w->setOrderPageVisible(true);
        named<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        named<QPlainTextEdit>(w, "mmMail")->setFocus();
        idle();
        // Types one character more than allowed. The extra one must be taken away, leaving the
        // count at the allowance and 0 remaining.
        type(w, QString(c.accepted + 1, u'x'));
        // The removal is queued, so a short wait lets it run before the text is measured.
        QTest::qWait(10);
        EXPECT_EQ(named<QPlainTextEdit>(w, "mmMail")->toPlainText().size(), c.accepted);
        EXPECT_EQ(named<QLabel>(w, "lbSymRem")->text(), QStringLiteral("0"));
        EXPECT_EQ(named<QLabel>(w, "lbSymCount")->text(), QString::number(c.accepted));
        closeAll();
    }
}

TEST_F(OrderWindow, SavedConsigneeNoLongerListedLeavesNoSelection)
{
    createPrices({{.name = QStringLiteral("А"), .price1 = 1}});
    // SubCustomer.dbf lists only Аптека 1, with IDROW 7, while the saved consignee is Аптека 9.
    kx::testsupport::createTable(file(QStringLiteral("SubCustomer.dbf")),
                                 {{"IDROW", tables::FieldKind::Integer}, {"NAME", tables::FieldKind::String}},
                                 {{{"IDROW", 7}, {"NAME", QStringLiteral("Аптека 1")}}});
    settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer"), QStringLiteral("Аптека 9"));
    ordering_windows::TOrderFrm *w = open();
    EXPECT_EQ(named<QComboBox>(w, "cbPODR")->count(), 1);
    // Nothing is selected, rather than the first item; the saved name is left as it was.
    EXPECT_EQ(named<QComboBox>(w, "cbPODR")->currentIndex(), -1);
    EXPECT_EQ(w->customerIds(), std::vector<int>{7});
    EXPECT_EQ(settings().readString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer")),
              QStringLiteral("Аптека 9"));
    // The markup reference is missing.
    EXPECT_EQ(named<QComboBox>(w, "cbPay")->count(), 0);
}

TEST_F(OrderWindow, ClearingInNewArrivalsEmptiesEveryNewRowOnce)
{
    // The sum before the filter is 2 × 5 + 1 × 4 + 3 × 3 = 23. Г is new but has no quantity.
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5, .newFlag = 1},
                  {.name = QStringLiteral("Б"), .zak = 1, .price1 = 4},
                  {.name = QStringLiteral("В"), .zak = 3, .price1 = 3, .newFlag = 1},
                  {.name = QStringLiteral("Г"), .price1 = 3, .newFlag = 1}});
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::NewArrivals);
    EXPECT_TRUE(w->isOrderPageVisible()); // the first new arrival is ordered
    EXPECT_DOUBLE_EQ(w->OrderSum(), 23); // the whole order, counted before the filter
    // Clearing in this mode empties only rows with the new flag. А and В lose their quantities,
    // and Б keeps 1, so OrderSum gives 4 with one position while the sum panel reads "0.00".
    w->btClearOrderClick();
    EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), QStringLiteral("0.00"));
    EXPECT_TRUE(w->isOrderPageVisible()); // with "Вернуть" on it
    EXPECT_DOUBLE_EQ(w->OrderSum(), 4);
    EXPECT_EQ(w->PositionCount(), 1);
    closeAll();
    const std::vector<QVariant> zak = zakColumn();
    ASSERT_EQ(zak.size(), 4u);
    EXPECT_TRUE(zak[0].isNull());
    EXPECT_DOUBLE_EQ(zak[1].toDouble(), 1);
    EXPECT_TRUE(zak[2].isNull());
    EXPECT_TRUE(zak[3].isNull());
}

TEST_F(OrderWindow, HeaderPairsStandInColumnsAndFollowTheCursor)
{
    createPrices({{.name = QStringLiteral("ПЕРВЫЙ"), .price1 = 1}, {.name = QStringLiteral("ВТОРОЙ"), .price1 = 2}});
    // NoGridElm.ini lists field names F0 to F5 under Objects for the header page. "Nothing" names
    // no field of the price list.
    const config::IniFile layout(file(QStringLiteral("NoGridElm.ini")));
    const QStringList names = {QStringLiteral("Name"), QStringLiteral("Nothing"), QStringLiteral("Firm"),
                               QStringLiteral("Cntr"), QStringLiteral("Qnt"),     QStringLiteral("Price1")};
    for (int i = 0; i < names.size(); ++i)
        layout.writeString(QStringLiteral("Objects"), QStringLiteral("F%1").arg(i), names[i]);
    ordering_windows::TOrderFrm *w = open();
    const auto child = [&](const QString &name) -> QLabel * {
        for (QLabel *label : named<QWidget>(w, "tsHeader")->findChildren<QLabel *>())
            if (label->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return label;
        return nullptr;
    };
    // A name without a field gets no label, so Price1 is the fifth label placed.
    EXPECT_EQ(child(QStringLiteral("edNothing")), nullptr);
    QLabel *fifth = child(QStringLiteral("edPrice1"));
    ASSERT_NE(fifth, nullptr);
    // The expected positions are fixed pixel coordinates produced by the header layout.
    EXPECT_EQ(fifth->pos(), QPoint(400 + 83, 45));
    EXPECT_EQ(child(QStringLiteral("edQnt"))->pos(), QPoint(16 + 83, 45 + 3 * 18));
    QLabel *name = child(QStringLiteral("edName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().trimmed(), QStringLiteral("ПЕРВЫЙ"));
    EXPECT_EQ(fifth->text(), QStringLiteral("1"));
    // After moving down, both labels show the second record's values.
    press(w, Qt::Key_Down);
    EXPECT_EQ(name->text().trimmed(), QStringLiteral("ВТОРОЙ"));
    EXPECT_EQ(fifth->text(), QStringLiteral("2"));
}

TEST_F(OrderWindow, CreateOrderNeedsPharmacyMarkupAndConsignee)
{
    struct Case {
        const char *name;
        int subCustomerId, markupId, consigneeId;
        bool enabled;
    };
    // Setting any one of the three inputs to -1 on its own turns the action off; only the case
    // with all three set turns it on.
    const std::vector<Case> cases = {
        {"SubCustomer.dbf missing", -1, 2, 7, false},
        {"no markup chosen", 1, -1, 7, false},
        {"no consignee chosen", 1, 2, -1, false},
        {"everything chosen", 1, 2, 7, true},
    };
    createPrices({{.name = QStringLiteral("А"), .zak = 1, .price1 = 1}});
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main.subCustomerId = c.subCustomerId;
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), c.markupId);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), c.consigneeId);
        // Here the update is called directly. The next test checks that it also runs by itself
        // when the application is idle.
        w->acnCreateOrderUpdate();
        EXPECT_EQ(named<QAction>(w, "acnCreateOrder")->isEnabled(), c.enabled);
    }
}

// Without Order.ini "Сформировать" writes nothing: the user is told which
// file is missing and the typed quantities stay.
TEST_F(OrderWindow, CreateOrderWithoutOrderIniRefusesAndKeepsTheQuantities)
{
    // Quantities of 2 at 1 and 3 at 2 make 8. The archive and the template exist, but Order.ini
    // does not.
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 1, .qnt = 19},
                  {.name = QStringLiteral("Б"), .zak = 3, .price1 = 2, .qnt = 394}});
    kx::testsupport::createArchive(dir.path());
    kx::testsupport::createTemplate(dir.path());
    main.subCustomerId = 1;
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
    ASSERT_TRUE(w->hasTable());
    settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 2);
    settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 7);
    w->acnCreateOrderUpdate();
    ASSERT_TRUE(named<QAction>(w, "acnCreateOrder")->isEnabled());
    // Counting errors before the trigger shows that exactly one new error was raised.
    const qsizetype errorsBefore = fake.messages().errors().size();
    named<QAction>(w, "acnCreateOrder")->trigger();
    ASSERT_EQ(fake.messages().errors().size(), errorsBefore + 1);
    const QString message = fake.messages().errors().last();
    EXPECT_TRUE(message.contains(file(QStringLiteral("Order.ini")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Заказ не сформирован"))) << message.toStdString();
    EXPECT_DOUBLE_EQ(w->OrderSum(), 8);
    // No Z*.dbf order file was written, and the archive stays empty.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Z*.dbf")}).isEmpty());
    EXPECT_TRUE(kx::testsupport::readAll(file(QStringLiteral("Archiv.dbf"))).empty());
    closeAll();
    const auto zak = zakColumn();
    ASSERT_EQ(zak.size(), 2u);
    EXPECT_DOUBLE_EQ(zak[0].toDouble(), 2);
    EXPECT_DOUBLE_EQ(zak[1].toDouble(), 3);
}

// The window keeps "Сформировать" in step by itself whenever the application
// waits for input; nothing here calls the update.
TEST_F(OrderWindow, CreateOrderFollowsTheChoicesWhenTheApplicationWaits)
{
    createPrices({{.name = QStringLiteral("А"), .zak = 1, .price1 = 1}});
    kx::testsupport::createTable(
        file(QStringLiteral("SubCustomer.dbf")),
        {{"IDROW", tables::FieldKind::Integer}, {"NAME", tables::FieldKind::String}},
        {{{"IDROW", 7}, {"NAME", QStringLiteral("Аптека 1")}}, {{"IDROW", 8}, {"NAME", QStringLiteral("Аптека 2")}}});
    kx::testsupport::createTable(
        file(QStringLiteral("WorkScheme.dbf")),
        {{"IDROW", tables::FieldKind::Integer}, {"PROCENT", tables::FieldKind::String}},
        {{{"IDROW", 1}, {"PROCENT", QStringLiteral("9")}}, {{"IDROW", 2}, {"PROCENT", QStringLiteral("12")}}});
    main.subCustomerId = 1;
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
    // Brings the header page to the front, where the combo boxes are, so keys sent to them arrive.
    named<QTabWidget>(w, "PageControl1")->setCurrentWidget(named<QWidget>(w, "tsHeader"));
    // Until the event loop has nothing left to do and blocks, as an idle program does.
    const auto waitForInput = [] {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Down in a focused combo selects the next item as a user would, so the window's own handlers
    // run.
    const auto pickNext = [](QComboBox *combo) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
    };
    struct Step {
        const char *name;
        std::function<void()> act;
        bool enabled;
        // Nothing but the idle hook notices the change: the state stays until the loop blocks.
        bool onlyIdleNotices;
    };
    // A consignee alone is not enough, because no markup is chosen yet; adding the markup turns
    // the action on. The next three steps change only state that the idle hook reads. The final
    // pick moves from Аптека 1 to Аптека 2.
    const std::vector<Step> steps = {
        {"nothing chosen yet", [] {}, false, false},
        {"a consignee picked", [&] { pickNext(named<QComboBox>(w, "cbPODR")); }, false, false},
        {"a markup picked too", [&] { pickNext(named<QComboBox>(w, "cbPay")); }, true, false},
        {"the pharmacy's own record gone", [&] { main.subCustomerId = -1; }, false, true},
        {"the record back", [&] { main.subCustomerId = 1; }, true, true},
        {"the consignee dropped from the settings",
         [&] { settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), -1); }, false,
         true},
        {"another consignee picked", [&] { pickNext(named<QComboBox>(w, "cbPODR")); }, true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // The state before the step; it must still hold after a non-blocking pass of the event
        // loop.
        const bool before = named<QAction>(w, "acnCreateOrder")->isEnabled();
        s.act();
        if (s.onlyIdleNotices) {
            QCoreApplication::processEvents(); // does not wait, so the idle hook stays quiet
            EXPECT_EQ(named<QAction>(w, "acnCreateOrder")->isEnabled(), before);
        }
        waitForInput();
        // Once the loop has blocked, both the action and Button1 follow the step.
        EXPECT_EQ(named<QAction>(w, "acnCreateOrder")->isEnabled(), s.enabled);
        EXPECT_EQ(named<QToolButton>(w, "Button1")->isEnabled(), s.enabled);
    }
    EXPECT_EQ(named<QComboBox>(w, "cbPODR")->currentText(), QStringLiteral("Аптека 2"));
    // Picking Аптека 2 stores its IDROW, 8, over the -1 written in the step before.
    EXPECT_EQ(settings().readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), -1), 8);
}

// The screen after each step is what a full repaint draws: the grid repaints
// only what the step changed, and nothing stale stays on screen.
TEST_F(OrderWindow, ScreenAfterEachStepMatchesAFullRepaint)
{
    // А costs 5 and has no quantity, Б holds 1 at 4, and В is a new arrival.
    createPrices({{.name = QStringLiteral("А"), .price1 = 5},
                  {.name = QStringLiteral("Б"), .zak = 1, .price1 = 4},
                  {.name = QStringLiteral("В"), .price1 = 3, .newFlag = 1}});
    ordering_windows::TOrderFrm *w = open();
    // The offscreen screen gives what was painted into the window so far.
    const auto shown = [&] { return QGuiApplication::primaryScreen()->grabWindow(main.area.winId()).toImage(); };
    // Repaints every child synchronously and then grabs the window, which gives the reference a
    // full repaint draws.
    const auto repaintedInFull = [&] {
        for (QWidget *widget : main.area.findChildren<QWidget *>())
            widget->repaint();
        idle();
        return shown();
    };
    struct Step {
        const char *name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"to the quantity", [&] { press(w, Qt::Key_Return); }},
        {"a digit opens the editor", [&] { type(w, QStringLiteral("7")); }},
        {"Enter posts and goes back", [&] { press(w, Qt::Key_Return); }},
        {"the next row", [&] { press(w, Qt::Key_Down); }},
        {"a quantity typed there",
         [&] {
             press(w, Qt::Key_Return);
             type(w, QStringLiteral("2"));
         }},
        {"the focus leaves for the consignee",
         [&] {
             named<QTabWidget>(w, "PageControl1")->setCurrentWidget(named<QWidget>(w, "tsHeader"));
             named<QComboBox>(w, "cbPODR")->setFocus();
             idle();
         }},
        {"and comes back",
         [&] {
             w->dbGrid()->setFocus();
             idle();
         }},
    };
    // Each step first grabs what incremental painting left on screen, then the full repaint. Any
    // differing pixel means something stale stayed.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        const QImage before = shown();
        const QImage full = repaintedInFull();
        ASSERT_EQ(before.size(), full.size());
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += before.pixel(x, y) != full.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels not painted again";
    }
    // The "2" typed in the last steps is still in the editor. Enter posts it, which gives 7 × 5 +
    // 2 × 4 = 43.
    press(w, Qt::Key_Return); // the quantity left in the editor is posted
    EXPECT_DOUBLE_EQ(w->OrderSum(), 7 * 5 + 2 * 4);
}

// Until the event loop has nothing left to do and blocks, as an idle program does.
void waitForInput(int ms = 20)
{
    // The tests below call this one, with an optional wait in milliseconds.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Posting a typed quantity paints its row once and the totals whose text
// changed: not the column titles, not the status bar behind its panels, not
// the window frame.
TEST_F(OrderWindow, APostedQuantityRepaintsItsRowAndTheChangedTotalsOnly)
{
    struct Case {
        const char *name;
        int row;
        const char *typed;
        QStringList painted; // besides the grid's rows, once each
    };
    // For row 0, А becomes a new position, so both the sum and the count change and two panels are
    // listed. For row 1, Б goes from 1 to 2: the count stays at one and only one panel is listed.
    // Typing 1 again on Б changes no total, so only the grid is expected.
    const std::vector<Case> cases = {
        {"a new position", 0, "3", {"OrderBarPanel3", "OrderBarPanel5"}},
        {"an ordered row changed", 1, "2", {"OrderBarPanel3"}},
        {"the same quantity again", 1, "1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices(
            {{.name = QStringLiteral("А"), .price1 = 5}, {.name = QStringLiteral("Б"), .zak = 1, .price1 = 4}});
        ordering_windows::TOrderFrm *w = open();
        ASSERT_TRUE(w->hasTable());
        for (int i = 0; i < c.row; ++i)
            press(w, Qt::Key_Down);
        press(w, Qt::Key_Return); // to the quantity
        type(w, QString::fromLatin1(c.typed));
        QTest::qWait(20);
        // Records each paint event under the widget's objectName. An unnamed widget, or one named
        // with "qt_", is recorded as parent name / parent class / own name, for example
        // "DBGrid/grid::DBGrid/qt_scrollarea_viewport".
        struct PaintCounter : QObject {
            std::map<QString, int> paints;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint) {
                    QString name = watched->objectName();
                    if (watched->parent() && (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))))
                        name = watched->parent()->objectName() + u'/'
                            + QString::fromLatin1(watched->parent()->metaObject()->className()) + u'/' + name;
                    ++paints[name];
                }
                // Returning false lets every paint go through, so the counter only observes.
                return false;
            }
        } counter;
        // Installed on the application so it sees every widget's paints, and only around the Enter
        // that posts.
        qApp->installEventFilter(&counter);
        press(w, Qt::Key_Return); // posts and goes back
        QTest::qWait(20);
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(selected(w), QStringLiteral("NAME"));
        // The grid viewport is expected to paint exactly once, together with the labels of the
        // case and nothing else.
        std::map<QString, int> expected{{QStringLiteral("DBGrid/grid::DBGrid/qt_scrollarea_viewport"), 1}};
        for (const QString &label : c.painted)
            expected[label] = 1;
        EXPECT_EQ(counter.paints, expected);
        closeAll();
    }
}

// Whatever SubCustomer.dbf gives, the price list opens for browsing and
// typing; only "Сформировать" is off, with the reason said once.
TEST_F(OrderWindow, PharmacyRecordThatFailsOrIsEmptyDisablesOnlyOrdering)
{
    // A damaged-table error, thrown by the first case's lookup on every call.
    const tables::TableError damaged(tables::TableErrorKind::Damaged, QStringLiteral("/ref/SubCustomer.dbf"),
                                     QStringLiteral("Damaged table /ref/SubCustomer.dbf: impossible header size 8094"));
    // Two lookups throw and two return no usable id: a null variant, and an int variant without a
    // value.
    const struct Case {
        const char *name;
        std::function<QVariant(const QString &)> lookup;
        const char *reason; // a part of the status line
    } cases[] = {
        {"damaged table", [&](const QString &) -> QVariant { throw damaged; }, "повреждён"},
        {"no IDRow field",
         [](const QString &) -> QVariant {
             throw tables::TableError(tables::TableErrorKind::NoField, QStringLiteral("/ref/SubCustomer.dbf"),
                                      QStringLiteral("Field IDRow not found in table /ref/SubCustomer.dbf"));
         },
         "нет нужного поля"},
        {"no record", [](const QString &) { return QVariant(); }, "Нет кода аптеки"},
        {"IDRow left empty", [](const QString &) { return QVariant(QMetaType::fromType<int>()); }, "Нет кода аптеки"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices({{.name = QStringLiteral("А"), .price1 = 2}, {.name = QStringLiteral("Б"), .price1 = 3}});
        // Consignee and markup are both set, so only the pharmacy record decides whether ordering
        // is possible.
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 8);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 2);
        main.lookup = c.lookup;
        main.statusTexts.clear();
        ordering_windows::TOrderFrm *w = open();
        ASSERT_TRUE(w->hasTable());
        // Three blocking waits let the idle hook run several times. The reason must still have
        // been added to statusTexts only once.
        for (int i = 0; i < 3; ++i)
            waitForInput(); // the idle hook runs again and again
        EXPECT_FALSE(named<QAction>(w, "acnCreateOrder")->isEnabled());
        EXPECT_TRUE(main.status.contains(QString::fromUtf8(c.reason))) << main.status.toStdString();
        EXPECT_EQ(main.statusTexts.count(main.status), 1) << "reported once";
        press(w, Qt::Key_Return);
        type(w, QStringLiteral("4"));
        press(w, Qt::Key_Return);
        // Typing still works: 4 packages at 2 give 8.
        EXPECT_DOUBLE_EQ(w->OrderSum(), 8);
        // Called directly, bypassing the disabled action; it must still write no order file.
        w->acnCreateOrderExecute(); // not even through the action's own path
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Z*.dbf")}).isEmpty());
        closeAll();
        EXPECT_DOUBLE_EQ(zakColumn().at(0).toDouble(), 4);
    }
}

// What was typed reaches the table before the window closes; a quantity the
// field refuses keeps the window open with the text still in its cell.
TEST_F(OrderWindow, ClosingPostsTheTypedQuantityOrStaysOpenWithIt)
{
    // N(18,8) keeps 18 − 8 − 1 = 9 digits before the decimal point, so the eleven digits of
    // "12345678901" cannot be stored.
    const struct Case {
        const char *name;
        const char *typed;
        bool settingsWritable;
        bool closes;
        double stored; // -1: nothing stored
    } cases[] = {
        {"a quantity that fits", "7", true, true, 7},
        {"a quantity too large for N(18,8)", "12345678901", true, false, -1},
        {"a settings file that cannot be written", "5", false, true, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices({{.name = QStringLiteral("А"), .price1 = 2}});
        ordering_windows::TOrderFrm *w = open();
        if (!c.settingsWritable) {
            // A directory put in place of the settings file makes writing settings fail; closing
            // must still post the quantity.
            QFile::remove(config::settingsFileName());
            ASSERT_TRUE(QDir().mkpath(config::settingsFileName()));
        }
        const qsizetype errorsBefore = fake.messages().errors().size();
        press(w, Qt::Key_Return);
        type(w, QString::fromLatin1(c.typed)); // still in the cell editor
        // The QPointer becomes null once deferred deletion destroys the window, which tells
        // whether it really closed.
        QPointer<ordering_windows::TOrderFrm> alive(w);
        w->closeWindow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closes);
        const QVariant stored = zakColumn().at(0);
        if (c.stored < 0) {
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
            EXPECT_GT(fake.messages().errors().size(), errorsBefore);
            ASSERT_FALSE(alive.isNull());
            EXPECT_EQ(selected(w), QStringLiteral("ZAK"));
            // Escape drops the refused text, so the closeAll below closes the window.
            press(w, Qt::Key_Escape); // the user gives up the value; now it closes
        } else {
            EXPECT_DOUBLE_EQ(stored.toDouble(), c.stored);
        }
        closeAll();
        EXPECT_TRUE(main.area.subWindowList().isEmpty());
        // Removes the directory made in place of the settings file, so the next case can write
        // settings again.
        QDir(config::settingsFileName()).removeRecursively();
    }
}

// A malformed entry of properties.ini opens no window, only the message.
TEST_F(OrderWindow, SetUpFailureOpensNoWindow)
{
    createPrices({{.name = QStringLiteral("А"), .price1 = 2}});
    // "x" stands where the column position goes in the PRICE1 entry.
    properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("PRICE1"),
                             QStringLiteral("PRICE1;x;Цена;Y;Y;N;0"));
    // OpenOrderWindow returns null and adds no subwindow.
    EXPECT_EQ(ordering_windows::OpenOrderWindow(main, ordering_windows::OrderWindowMode::Price, pricePath), nullptr);
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
    ASSERT_EQ(fake.messages().errors().size(), 1);
    EXPECT_TRUE(fake.messages().errors().at(0).contains(QStringLiteral("properties.ini")));
    EXPECT_TRUE(fake.messages().errors().at(0).startsWith(QStringLiteral("Неверная запись")));
}

// A markup stored as N(5,2) is the same whole number as one stored as text.
TEST_F(OrderWindow, NumericMarkupColumnsGiveTheirNumber)
{
    const struct Case {
        const char *name;
        tables::FieldSpec procent;
        QVariant twelve;
    } cases[] = {
        {"N(5,2)", {QStringLiteral("PROCENT"), tables::FieldKind::Float, 5, 2}, 12.0},
        {"C(10)", {QStringLiteral("PROCENT"), tables::FieldKind::String, 10}, QStringLiteral("12")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 10, .price3 = 30}});
        const QString scheme = file(QStringLiteral("WorkScheme.dbf"));
        // The reference gets one row, IDROW 2, holding the markup 12 in the case's PROCENT type.
        tables::createTable(scheme, 4, {{QStringLiteral("IDROW"), tables::FieldKind::Integer, 10}, c.procent},
                            {.overwrite = true});
        {
            tables::Table t(scheme);
            t.open();
            t.append();
            t.field(QStringLiteral("IDROW")).setInteger(2);
            t.field(QStringLiteral("PROCENT")).setValue(c.twelve);
            t.post();
        }
        // The consignee and the pharmacy record are already set, so choosing the markup is what
        // enables ordering.
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 8);
        main.subCustomerId = 1;
        ordering_windows::TOrderFrm *w = open();
        ASSERT_EQ(named<QComboBox>(w, "cbPay")->count(), 1);
        EXPECT_EQ(named<QComboBox>(w, "cbPay")->itemText(0), QStringLiteral("12"));
        named<QComboBox>(w, "cbPay")->setCurrentIndex(0);
        // As in the markup test, activated is emitted by hand after the selection.
        emit named<QComboBox>(w, "cbPay")->activated(0);
        EXPECT_EQ(w->PriceField(), QStringLiteral("PRICE3"));
        EXPECT_EQ(settings().readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), -1), 2);
        // The action is updated on idle, so the test waits for the loop to block before checking
        // it.
        waitForInput();
        EXPECT_TRUE(named<QAction>(w, "acnCreateOrder")->isEnabled());
        closeAll();
    }
}

// On a machine left in C or English the dates read as a Russian pharmacist
// writes them; a Ukrainian system keeps its own forms, with four-digit years.
TEST_F(OrderWindow, DatesInTheFormsItsUsersRead)
{
    const struct Case {
        const char *name;
        QLocale system;
        const char *priceDate;
    } cases[] = {
        {"C", QLocale::c(), "09.12.2026 08:30:00"},
        {"English", QLocale(QLocale::English, QLocale::UnitedStates), "09.12.2026 08:30:00"},
        {"Ukrainian", QLocale(QLocale::Ukrainian, QLocale::Ukraine), "09.12.2026 08:30:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The program locale is derived from the case's system locale and holds for the whole
        // case.
        const kx::testsupport::LocaleScope scope(config::programLocale(c.system));
        // The refresh time is 08:30 UTC, and the expected panel text is the same in all three
        // locales.
        settings().writeDateTime(QStringLiteral("FTP"), QStringLiteral("LastRefresh"),
                                 QDateTime(QDate(2026, 12, 9), QTime(8, 30), Qt::UTC));
        createPrices({{.name = QStringLiteral("А"), .price1 = 2}});
        ordering_windows::TOrderFrm *w = open();
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::PriceDate),
                  QString::fromLatin1(c.priceDate));
        EXPECT_EQ(named<QLabel>(w, "lbOrder")->text(),
                  QStringLiteral("ЗАКАЗ ОТ ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        closeAll();
    }
}

// Every caption, count and tab shows its whole text, and nothing runs into
// its neighbour, in the narrow and in the wide face.
TEST_F(OrderWindow, NothingIsCutOrOverlapping)
{
    for (const char *face : {"DejaVu Sans Condensed", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        // Removing the previous substitution first leaves Tahoma mapped to the current face only.
        QFont::removeSubstitutions(QStringLiteral("Tahoma"));
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QString::fromLatin1(face));
        // Two ordered rows leave 2 × 50 = 100 characters for the message.
        createPrices({{.name = QStringLiteral("А"), .zak = 1, .price1 = 2}, {.name = QStringLiteral("Б"), .zak = 1}});
        kx::testsupport::createTable(file(QStringLiteral("SubCustomer.dbf")),
                                     {{"IDROW", tables::FieldKind::Integer}, {"NAME", tables::FieldKind::String}},
                                     {{{"IDROW", 1}, {"NAME", QStringLiteral("Аптечный киоск при поликлинике №3")}}});
        ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
        EXPECT_EQ(named<QLabel>(w, "lbSymRem")->text(), QStringLiteral("100"));
        // On both pages every label must be at least as wide as its size hint. Direct children in
        // the band above y = 100 that are taller than one pixel are sorted by x and must not
        // overlap pairwise.
        for (QWidget *page : {named<QWidget>(w, "tsHeader"), named<QWidget>(w, "TabSheet1")}) {
            std::vector<QWidget *> row;
            for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (auto *label = qobject_cast<QLabel *>(child)) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
                }
                if (child->height() > 1 && child->y() < 100)
                    row.push_back(child);
            }
            std::sort(row.begin(), row.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
            for (std::size_t i = 0; i < row.size(); ++i)
                for (std::size_t j = i + 1; j < row.size(); ++j)
                    EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry()))
                        << row[i]->objectName().toStdString() << " and " << row[j]->objectName().toStdString();
        }
        // The combo must fit the long pharmacy name plus 20 pixels.
        const QFontMetrics metrics(named<QComboBox>(w, "cbPODR")->font());
        EXPECT_GE(named<QComboBox>(w, "cbPODR")->width(),
                  metrics.horizontalAdvance(named<QComboBox>(w, "cbPODR")->itemText(0)) + 20);
        QTabBar *tabs = named<QTabWidget>(w, "PageControl1")->tabBar();
        // Each tab's height must be at least the width of its text, measured with the tab bar's
        // font.
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_GE(tabs->tabRect(i).height(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                << tabs->tabText(i).toStdString();
        EXPECT_LE(tabs->sizeHint().height(), named<QTabWidget>(w, "PageControl1")->height());
        closeAll();
    }
    // The substitution is removed after the loop, so later tests get the default face.
    QFont::removeSubstitutions(QStringLiteral("Tahoma"));
}

#ifdef KX_PDFTOTEXT
// "Печать" shows the pages first, drawn by the printing code itself: as many
// as a direct print gives, and "Сохранить в PDF" there saves exactly the order.
TEST_F(OrderWindow, PrintShowsThePagesTheyPrintAndSavesThemAsPdf)
{
    // One row at 0.125 and 80 more rows, enough for the test to expect at least two pages.
    std::vector<PriceRow> rows{{.name = QStringLiteral("Анальгин"), .zak = 3, .price1 = 0.125}};
    for (int i = 0; i < 80; ++i)
        rows.push_back({.name = QStringLiteral("Позиция %1").arg(i), .zak = 1, .price1 = 1});
    createPrices(rows);
    ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
    const QString pdf = file(QStringLiteral("Заказ.pdf"));
    // The fake file dialog will answer the PDF save with this path.
    fake.fileDialogs().files.push_back(pdf);
    int previewPages = -1;
    // The click blocks in the preview's modal loop, and this zero-delay timer runs inside that
    // loop.
    QTimer::singleShot(0, w, [&] {
        // Inside the preview's own event loop.
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *pages = dialog->findChild<QPrintPreviewWidget *>();
        ASSERT_NE(pages, nullptr);
        // Lays out the pages before they are counted.
        pages->updatePreview();
        previewPages = pages->pageCount();
        auto *save = dialog->findChild<QAction *>(QStringLiteral("acnSavePdf"));
        ASSERT_NE(save, nullptr);
        save->trigger();
        // Closing the preview returns control to the click that opened it.
        dialog->reject();
    });
    QTest::mouseClick(named<QPushButton>(w, "btPrint"), Qt::LeftButton);
    EXPECT_GE(previewPages, 2);
    QProcess text;
    // With "-" as the output, pdftotext writes the text to standard output.
    text.start(QStringLiteral(KX_PDFTOTEXT), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Анальгин")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Позиция 79")));
    EXPECT_EQ(printed.count(u'\f'), previewPages); // one form feed a page
}
#endif

// An installation where "Сформировать" can run: archive, template, Order.ini,
// the pharmacy's code, consignee and markup chosen.
class OrderMaking : public OrderWindow {
protected:
    void SetUp() override
    {
        OrderWindow::SetUp();
        kx::testsupport::createArchive(dir.path());
        kx::testsupport::createTemplate(dir.path());
        // Order.ini maps Qnt to Zak under Association.
        config::IniFile(file(QStringLiteral("Order.ini")))
            .writeString(QStringLiteral("Association"), QStringLiteral("Qnt"), QStringLiteral("Zak"));
        main.subCustomerId = 1;
    }
    // The opening takes the markup from the (here missing) reference: chosen afterwards.
    ordering_windows::TOrderFrm *
    openChosen(ordering_windows::OrderWindowMode mode = ordering_windows::OrderWindowMode::Price)
    {
        // The markup and consignee IDs are written after the opening, and the idle wait lets the
        // action pick them up.
        ordering_windows::TOrderFrm *w = open(mode);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 2);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 7);
        waitForInput();
        return w;
    }
    void clickOrderButton(ordering_windows::TOrderFrm *w, const char *name)
    {
        // The order page, index 1, holds the buttons that are clicked.
        named<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QTest::mouseClick(named<QAbstractButton>(w, name), Qt::LeftButton);
        idle();
    }
};

// The made order is named in the status line, with its file, positions and
// sum, and stays there while the window idles with its empty order.
TEST_F(OrderMaking, CreatedOrderIsNamedInTheStatusLine)
{
    // 2 × 600.25 + 3 × 10 = 1230.50, expected with a no-break space between thousands and a comma
    // before the decimals.
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 600.25, .qnt = 10},
                  {.name = QStringLiteral("Б"), .zak = 3, .price1 = 10, .qnt = 10}});
    ordering_windows::TOrderFrm *w = openChosen(ordering_windows::OrderWindowMode::Order);
    ASSERT_TRUE(named<QAction>(w, "acnCreateOrder")->isEnabled()) << main.status.toStdString();
    clickOrderButton(w, "Button1");
    ASSERT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    const QRegularExpression said(QStringLiteral("^Заказ № (\\d+) сформирован: (.+), 2 поз. на сумму 1\u00a0230,50$"));
    const QRegularExpressionMatch match = said.match(main.status);
    ASSERT_TRUE(match.hasMatch()) << main.status.toStdString();
    // The captured path exists, and its file name begins with Z.
    EXPECT_TRUE(QFileInfo::exists(match.captured(2))) << match.captured(2).toStdString();
    EXPECT_TRUE(QFileInfo(match.captured(2)).fileName().startsWith(u'Z'));
    const QString made = main.status;
    // Idling with an empty order must not replace the status.
    for (int i = 0; i < 3; ++i)
        waitForInput();
    EXPECT_EQ(main.status, made);
    // Once the order is made no position is left, so the action is off and its tip says why.
    EXPECT_FALSE(named<QAction>(w, "acnCreateOrder")->isEnabled());
    EXPECT_TRUE(named<QAction>(w, "acnCreateOrder")->toolTip().contains(QStringLiteral("нет ни одной позиции")));
}

// "Сформировать" off says why, in its tip and in the status line; on, its tip says what it does.
TEST_F(OrderMaking, DisabledCreateOrderSaysWhy)
{
    createPrices({{.name = QStringLiteral("А"), .zak = 1, .price1 = 1}});
    ordering_windows::TOrderFrm *w = open();
    struct Case {
        const char *name;
        int subCustomerId, markupId, consigneeId;
        const char *reason; // empty: enabled
    };
    // Each case sets one input to -1; the last sets all three and expects an empty reason.
    for (const Case &c : std::vector<Case>{{"no pharmacy code", -1, 2, 7, "Нет кода аптеки"},
                                           {"no markup", 1, -1, 7, "не выбрана наценка"},
                                           {"no consignee", 1, 2, -1, "не выбран получатель"},
                                           {"everything chosen", 1, 2, 7, ""}}) {
        SCOPED_TRACE(c.name);
        main.subCustomerId = c.subCustomerId;
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), c.markupId);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), c.consigneeId);
        // Each case waits for idle instead of calling the update directly.
        waitForInput();
        const QAction *create = named<QAction>(w, "acnCreateOrder");
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(create->isEnabled(), reason.isEmpty());
        if (reason.isEmpty()) {
            EXPECT_TRUE(create->toolTip().startsWith(QStringLiteral("Сформировать заказ")))
                << create->toolTip().toStdString();
        } else {
            EXPECT_TRUE(create->toolTip().contains(reason)) << create->toolTip().toStdString();
            EXPECT_TRUE(main.status.contains(reason)) << main.status.toStdString();
        }
    }
    // Deleting the only quantity gives the position reason in the status line and in the tip.
    press(w, Qt::Key_Delete); // the only quantity goes
    waitForInput();
    EXPECT_FALSE(named<QAction>(w, "acnCreateOrder")->isEnabled());
    EXPECT_TRUE(main.status.contains(QStringLiteral("нет ни одной позиции"))) << main.status.toStdString();
    EXPECT_TRUE(named<QAction>(w, "acnCreateOrder")->toolTip().contains(QStringLiteral("нет ни одной позиции")));
}

// What the status line says while the price list opens ends with the opening.
TEST_F(OrderWindow, OpeningStatusEndsWithTheOpening)
{
    // References and saved choices are all present, so nothing but the opening speaks.
    createPrices({{.name = QStringLiteral("А"), .zak = 1, .price1 = 1}}); // no index: it is built
    // The references are there, so that nothing else is said after the opening.
    kx::testsupport::createTable(file(QStringLiteral("SubCustomer.dbf")),
                                 {{"IDROW", tables::FieldKind::Integer}, {"NAME", tables::FieldKind::String}},
                                 {{{"IDROW", 7}, {"NAME", QStringLiteral("Аптека 1")}}});
    kx::testsupport::createTable(file(QStringLiteral("WorkScheme.dbf")),
                                 {{"IDROW", tables::FieldKind::Integer}, {"PROCENT", tables::FieldKind::String}},
                                 {{{"IDROW", 2}, {"PROCENT", QStringLiteral("12")}}});
    settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer"), QStringLiteral("Аптека 1"));
    settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercent"), QStringLiteral("12"));
    settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 2);
    settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 7);
    main.subCustomerId = 1;
    ordering_windows::TOrderFrm *w = open();
    ASSERT_TRUE(w->hasTable());
    waitForInput();
    // The reindexing text was shown while opening, but it is no longer the current status.
    EXPECT_TRUE(main.statusTexts.contains(QStringLiteral("Переиндексирую таблицу...")));
    EXPECT_FALSE(main.status.contains(QStringLiteral("Переиндексирую"))) << main.status.toStdString();
}

// "Удалить" asks nothing and keeps what it cleared: "Вернуть" or Ctrl+Z give
// the order back with its sum and message; a quantity typed since stays.
TEST_F(OrderWindow, ClearedOrderComesBackByButtonOrCtrlZ)
{
    // The same check once with the Вернуть button and once with Ctrl+Z.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+Z" : "Вернуть");
        createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5},
                      {.name = QStringLiteral("Б"), .zak = 1, .price1 = 4},
                      {.name = QStringLiteral("В"), .price1 = 3}});
        ordering_windows::TOrderFrm *w = open(ordering_windows::OrderWindowMode::Order);
        named<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        named<QPlainTextEdit>(w, "mmMail")->setFocus();
        // This message text is typed into mmMail and must come back with the order.
        type(w, QStringLiteral("srochno"));
        EXPECT_FALSE(named<QPushButton>(w, "btRestoreOrder")->isEnabled());
        QTest::mouseClick(named<QPushButton>(w, "btClearOrder"), Qt::LeftButton);
        idle();
        EXPECT_TRUE(fake.messages().shown.empty()) << "no question";
        EXPECT_DOUBLE_EQ(w->OrderSum(), 0);
        EXPECT_EQ(w->PositionCount(), 0);
        EXPECT_TRUE(named<QPlainTextEdit>(w, "mmMail")->toPlainText().isEmpty());
        // The status line mentions Вернуть, the way to undo the clearing.
        EXPECT_TRUE(main.status.contains(QStringLiteral("Вернуть"))) << main.status.toStdString();
        ASSERT_TRUE(w->isOrderPageVisible());
        ASSERT_TRUE(named<QPushButton>(w, "btRestoreOrder")->isEnabled());
        if (byKey) {
            w->dbGrid()->setFocus();
            // Ctrl+Z is sent to the grid.
            press(w, Qt::Key_Z, Qt::ControlModifier);
        } else {
            QTest::mouseClick(named<QPushButton>(w, "btRestoreOrder"), Qt::LeftButton);
            idle();
        }
        // 2 × 5 + 1 × 4 = 14 again, with two positions and two rows in Order mode.
        EXPECT_DOUBLE_EQ(w->OrderSum(), 14);
        EXPECT_EQ(w->PositionCount(), 2);
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions), QStringLiteral("2"));
        EXPECT_EQ(w->dbGrid()->tableModel()->rowCount(), 2);
        EXPECT_EQ(named<QPlainTextEdit>(w, "mmMail")->toPlainText(), QStringLiteral("srochno"));
        EXPECT_FALSE(named<QPushButton>(w, "btRestoreOrder")->isEnabled());
        closeAll();
        const std::vector<QVariant> zak = zakColumn();
        EXPECT_DOUBLE_EQ(zak.at(0).toDouble(), 2);
        EXPECT_DOUBLE_EQ(zak.at(1).toDouble(), 1);
        EXPECT_TRUE(zak.at(2).isNull());
    }
    // A quantity typed after "Удалить" is not overwritten by "Вернуть".
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5}, {.name = QStringLiteral("Б"), .price1 = 4}});
    // А holds 2 and Б is empty before clearing.
    ordering_windows::TOrderFrm *w = open();
    w->btClearOrderClick();
    w->dbGrid()->setFocus();
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("7"));
    press(w, Qt::Key_Return);
    // The restore leaves the typed 7 on А in place of the kept 2, which gives 7 × 5 = 35.
    press(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w->OrderSum(), 7 * 5);
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("1"));
    press(w, Qt::Key_Return);
    // The new 1 on Б adds 4 to make 39.
    EXPECT_DOUBLE_EQ(w->OrderSum(), 7 * 5 + 4);
}

// Making an order ends what "Удалить" kept: nothing comes back afterwards.
TEST_F(OrderMaking, ANewOrderEndsWhatDeleteKept)
{
    // А holds 2 at 5 before clearing, and Б then gets 3 packages so that an order can be made.
    createPrices({{.name = QStringLiteral("А"), .zak = 2, .price1 = 5, .qnt = 10},
                  {.name = QStringLiteral("Б"), .price1 = 4, .qnt = 10}});
    ordering_windows::TOrderFrm *w = openChosen();
    clickOrderButton(w, "btClearOrder");
    ASSERT_TRUE(named<QPushButton>(w, "btRestoreOrder")->isEnabled());
    w->dbGrid()->setFocus();
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("3"));
    press(w, Qt::Key_Return);
    waitForInput();
    clickOrderButton(w, "Button1");
    // The order was made, since the status starts with its number.
    ASSERT_TRUE(main.status.startsWith(QStringLiteral("Заказ № "))) << main.status.toStdString();
    EXPECT_FALSE(named<QPushButton>(w, "btRestoreOrder")->isEnabled());
    w->dbGrid()->setFocus();
    // Ctrl+Z after making the order brings nothing back; the sum stays 0.
    press(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w->OrderSum(), 0);
    closeAll();
    // Each stored quantity must be empty or zero.
    for (const QVariant &zak : zakColumn())
        EXPECT_TRUE(zak.isNull() || zak.toDouble() == 0) << zak.toString().toStdString();
}

} // namespace
