// Ordering over the demo installation through the program's main window:
// its actions open the order windows, choices are made and quantities typed
// with key presses only.
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "grid/FindBar.h"
#include "grid/TableModel.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform/fake/FakePlatform.h"
#include "settings_windows/ToolsWindow.h"
#include "settings_windows/uToolsFrm.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// A row of the demo price list as the file holds it.
struct StoredRow {
    // The record number in the file; grid rows and stored ZAK values are matched against it.
    std::uint32_t recno;
    double price3; // the price column of the markup 12
    // True when NEWFLG holds 1.
    bool isNew;
};

// Each test gets a fresh demo installation in its own temporary folder, a snapshot of the price
// rows in file order, and a shown main window.
class DemoOrdering : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::DemoOptions options;
        options.priceRows = 300;
        demo::createDemoInstallation(dir.path(), options);
        config::setProgramFolder(dir.path());
        // Read-only, so taking the snapshot cannot change the file the program later opens.
        tables::Table price(pricePath());
        price.setReadOnly(true);
        price.open();
        // The rows are kept in file order; the first test indexes them by grid row, so it relies
        // on the full price list showing records in that order.
        for (price.first(); !price.eof(); price.next())
            rows.push_back({price.recNo(), price.field(u"PRICE3").asFloat(), price.field(u"NEWFLG").asInteger() == 1});
        // The table is closed before the main window opens the same file.
        price.close();
        startMainWindow();
    }
    void TearDown() override
    {
        // The main window is destroyed first, while the program folder still points at the
        // installation.
        frm.reset();
        config::setProgramFolder(QString());
    }

    QString pricePath() const { return dir.path() + QStringLiteral("/IN/price.dbf"); }
    void startMainWindow()
    {
        // Used both by SetUp and for restarts; the ASSERT inside only leaves this helper on
        // failure, not the test.
        frm = std::make_unique<app::TMainFrm>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        QApplication::setActiveWindow(frm.get());
        // Refreshes action states, so the actions' isEnabled is current before a test triggers
        // one.
        frm->ActionList1Update();
    }

    // Triggers a main window action and gives the order window it opened.
    ordering_windows::TOrderFrm *openBy(QAction *action, const QString &caption)
    {
        // States are refreshed again, because a window opened or closed since the last refresh can
        // change them.
        frm->ActionList1Update();
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        // The opened window is found by its caption; nullptr is returned on failure, so callers
        // must ASSERT_NE before using it.
        auto *w = qobject_cast<ordering_windows::TOrderFrm *>(frm->findChildByCaption(caption));
        EXPECT_NE(w, nullptr) << caption.toStdString();
        if (!w)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        // The window is made the active sub-window and the grid gets focus, so key presses go to
        // the grid; the 1 ms wait lets pending events run.
        frm->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->frame()));
        w->dbGrid()->setFocus();
        QTest::qWait(1);
        // hasTable is false when the window could not open its table; the messages shown are
        // printed to give the reason.
        EXPECT_TRUE(w->hasTable()) << fake.messages().texts().join(u'|').toStdString();
        return w;
    }
    void closeWindows()
    {
        frm->mdiArea().closeAllSubWindows();
        // Flushing deferred deletes makes the closed windows really go away before the test reads
        // files or looks for windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void press(Qt::Key key, ordering_windows::TOrderFrm *w)
    {
        // Keys go to whatever has focus, since Return can move focus into an editor; without a
        // focus widget they go to the grid.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->dbGrid(), key);
    }
    void type(const QString &digits, ordering_windows::TOrderFrm *w) { kx::testsupport::strike(w->dbGrid(), digits); }
    // Down `times` in the combo, as a user picks with the keyboard.
    void pick(QComboBox *combo, int times)
    {
        combo->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    QString selected(ordering_windows::TOrderFrm *w)
    {
        // The current column's name, upper-cased; an empty string when no valid field is selected.
        const tables::Field field = w->dbGrid()->selectedField();
        return field.isValid() ? field.name().toUpper() : QString();
    }
    std::vector<std::uint32_t> recordsInView(ordering_windows::TOrderFrm *w)
    {
        // The record numbers in the order the grid shows them, row by row.
        std::vector<std::uint32_t> out;
        const grid::TableModel *model = w->dbGrid()->tableModel();
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->recordAt(row));
        return out;
    }
    // "Наценка" of the first rows as the grid shows them; the demo's ConstA
    // and ConstB give the markup back from every price column.
    QStringList extraTexts(ordering_windows::TOrderFrm *w, int rowCount = 5)
    {
        // findColumn gives a negative value when there is no such column; the loop then adds
        // nothing and the list comes back empty.
        const int column = w->dbGrid()->findColumn(QStringLiteral("Extra"));
        const grid::TableModel *model = w->dbGrid()->tableModel();
        QStringList out;
        for (int row = 0; row < rowCount && column >= 0; ++row)
            out << model->data(model->index(row, column)).toString().trimmed();
        return out;
    }
    std::map<std::uint32_t, double> storedQuantities()
    {
        // Reads the file itself, not the window, so it shows only what was actually written; null
        // and zero ZAK values are left out, keyed by record number like the test's ordered map.
        tables::Table price(pricePath());
        price.setReadOnly(true);
        price.open();
        std::map<std::uint32_t, double> out;
        for (price.first(); !price.eof(); price.next())
            if (const tables::Field zak = price.field(u"ZAK"); !zak.isNull() && zak.asFloat() != 0)
                out[price.recNo()] = zak.asFloat();
        return out;
    }

    // Members are destroyed in reverse order, so frm goes first, then the fake platform, then the
    // temporary folder, then the locale scope.
    kx::testsupport::LocaleScope locale{QLocale::c()};
    QTemporaryDir dir;
    platform::fake::FakePlatform fake;
    std::vector<StoredRow> rows;
    // Held by pointer so a test can destroy the main window and start a new one as a restart.
    std::unique_ptr<app::TMainFrm> frm;
};

TEST_F(DemoOrdering, QuantitiesTypedInTheFullPriceListMakeTheOrderAndSurviveReopening)
{
    const QString priceCaption = QStringLiteral("ПРАЙС");
    ordering_windows::TOrderFrm *w = openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), priceCaption);
    ASSERT_NE(w, nullptr);
    // The full price list opens without the order page, on the header tab.
    EXPECT_FALSE(w->isOrderPageVisible());
    ASSERT_EQ(kx::testsupport::named<QTabWidget>(w, "PageControl1")->currentWidget(),
              kx::testsupport::named<QWidget>(w, "tsHeader"));
    ASSERT_GE(kx::testsupport::named<QComboBox>(w, "cbPODR")->count(), 2);
    ASSERT_EQ(kx::testsupport::named<QComboBox>(w, "cbPay")->count(), 5);
    // Before any markup is chosen, each of the first five rows shows 10.0 in the markup column.
    EXPECT_EQ(extraTexts(w), QStringList(5, QLocale().toString(10.0, 'f', 1))); // no markup chosen: Price1
    // The two Down presses land on index 1, as checked just below.
    pick(kx::testsupport::named<QComboBox>(w, "cbPODR"), 2); // the first consignee after the pharmacy itself
    // The third entry of the payment combo is "12", which switches the price column to PRICE3.
    pick(kx::testsupport::named<QComboBox>(w, "cbPay"), 3); // 10, 11, 12 %: Price3 with DeltaEx 9
    const QString consignee = kx::testsupport::named<QComboBox>(w, "cbPODR")->currentText();
    EXPECT_EQ(kx::testsupport::named<QComboBox>(w, "cbPODR")->currentIndex(), 1);
    EXPECT_EQ(kx::testsupport::named<QComboBox>(w, "cbPay")->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w->PriceField().toUpper(), QStringLiteral("PRICE3"));
    EXPECT_EQ(extraTexts(w), QStringList(5, QLocale().toString(12.0, 'f', 1)));

    struct Entry {
        int downs; // rows to move down before typing
        const char *quantity;
    };
    // Moves are relative to the previous row, so quantities go into rows 0, 4, 5 and 35.
    const std::vector<Entry> entries = {{0, "3"}, {4, "12"}, {1, "1"}, {30, "7"}};
    w->dbGrid()->setFocus();
    // The grid starts on the NAME column; Return moves to ZAK, and Return after the digits goes
    // back to NAME on the same row, so row stays in step with the cursor.
    ASSERT_EQ(selected(w), QStringLiteral("NAME"));
    int row = 0;
    double sum = 0;
    std::map<std::uint32_t, double> ordered;
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.quantity);
        for (int i = 0; i < e.downs; ++i)
            press(Qt::Key_Down, w);
        row += e.downs;
        press(Qt::Key_Return, w);
        ASSERT_EQ(selected(w), QStringLiteral("ZAK"));
        type(QString::fromLatin1(e.quantity), w);
        press(Qt::Key_Return, w);
        EXPECT_EQ(selected(w), QStringLiteral("NAME"));
        const double quantity = QString::fromLatin1(e.quantity).toDouble();
        // The expected sum uses the PRICE3 value of the snapshot row at the same index, since
        // markup 12 prices from that column.
        sum += quantity * rows.at(std::size_t(row)).price3;
        // Keyed by record number, so the map's size is the expected position count.
        ordered[rows.at(std::size_t(row)).recno] = quantity;
        // The bar shows the sum rounded to cents with no trailing zeros: 31.5 is shown as "31.5",
        // and 25.0 as "25".
        const double cents = std::round(sum * 100) / 100;
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), QString::number(cents, 'g', 15));
        EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions),
                  QString::number(ordered.size()));
    }
    // The sum text is kept to compare against the order window and against the reopened price
    // list.
    const QString sumText = w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum);
    closeWindows();
    // Closing the windows must have written every typed quantity to ZAK.
    EXPECT_EQ(storedQuantities(), ordered);

    // The order: exactly the rows with a quantity.
    w = openBy(kx::testsupport::named<QAction>(frm, "acnOrder"), QStringLiteral("ЗАКАЗ"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isOrderPageVisible());
    // std::map iterates by record number, so the order window must list the ordered records in
    // ascending file order.
    std::vector<std::uint32_t> expected;
    for (const auto &[recno, quantity] : ordered)
        expected.push_back(recno);
    EXPECT_EQ(recordsInView(w), expected);
    EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), sumText);
    closeWindows();

    // A new start of the program finds the choices and the quantities again.
    frm.reset();
    startMainWindow();
    w = openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), priceCaption);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kx::testsupport::named<QComboBox>(w, "cbPODR")->currentText(), consignee);
    EXPECT_EQ(kx::testsupport::named<QComboBox>(w, "cbPay")->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w->PriceField().toUpper(), QStringLiteral("PRICE3"));
    EXPECT_EQ(extraTexts(w), QStringList(5, QLocale().toString(12.0, 'f', 1)));
    EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), sumText);
    EXPECT_EQ(w->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions), QString::number(ordered.size()));
    closeWindows();
    // Opening and closing again must leave the stored quantities unchanged.
    EXPECT_EQ(storedQuantities(), ordered);
}

TEST_F(DemoOrdering, NewArrivalsShowTheFlaggedRowsInBlue)
{
    // The records flagged new, in file order, which is how the new-arrivals window must list them.
    std::vector<std::uint32_t> flagged;
    for (const StoredRow &r : rows)
        if (r.isNew)
            flagged.push_back(r.recno);
    // At least three flagged rows but not all of them, so the filter both shows rows and hides
    // some.
    ASSERT_GE(flagged.size(), 3u) << "the demo price list needs new arrivals";
    ASSERT_LT(flagged.size(), rows.size());

    ordering_windows::TOrderFrm *w =
        openBy(kx::testsupport::named<QAction>(frm, "acnNewPrice"), QStringLiteral("НОВЫЕ ПОСТУПЛЕНИЯ"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isOrderPageVisible());
    EXPECT_EQ(recordsInView(w), flagged);
    const grid::TableModel *model = w->dbGrid()->tableModel();
    const QColor blue(0, 0, 255);
    // Every shown row has the model's foreground set to pure blue in its first column.
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_EQ(model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>(), blue) << row;

    // On screen: the name of a row other than the current one has blue text.
    const int nameColumn = w->dbGrid()->findColumn(QStringLiteral("NAME"));
    ASSERT_GE(nameColumn, 0);
    // Row 1 is used because the current row is painted with the selection colours, which override
    // the blue.
    const QRect cell = w->dbGrid()->visualRect(model->index(1, nameColumn));
    const QImage image = w->dbGrid()->viewport()->grab(cell).toImage();
    int bluePixels = 0, otherInk = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strongly blue pixels are counted as blue text; dark pixels that are not blue count
            // as other ink; light and in-between pixels count as neither.
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                ++bluePixels;
            else if (c.blue() < 120 && c.red() < 120 && c.green() < 120)
                ++otherInk; // dark ink that is not blue
        }
    EXPECT_GT(bluePixels, 10);
    EXPECT_EQ(otherInk, 0);
}

// A damaged pharmacy table on the demo installation: the program starts,
// the price list opens and takes quantities, "Сформировать" stays off with
// the reason in the status line, and the idle hooks never end the program.
TEST_F(DemoOrdering, DamagedPharmacyTableLeavesThePriceListUsable)
{
    const QString subCustomers = dir.path() + QStringLiteral("/Reference/SubCustomer.dbf");
    // An empty damage writes a sound table with only a NAME column; otherwise the bytes replace
    // the file outright. lead is the expected start of the status text.
    const struct {
        QByteArray damage; // empty: a sound table without IDRow
        QString lead;
    } cases[] = {{"not a table at all", QStringLiteral("Файл таблицы ")}, {{}, QStringLiteral("В таблице ")}};
    for (const auto &[damage, lead] : cases) {
        SCOPED_TRACE(damage.isEmpty() ? "no IDRow" : "damaged");
        // The main window is destroyed first, so the file is replaced while no window holds it and
        // the new start reads it fresh.
        frm.reset();
        if (damage.isEmpty()) {
            // One row is appended, so the pharmacy table is not empty, only without IDRow.
            tables::createTable(subCustomers, 4, {{QStringLiteral("NAME"), tables::FieldKind::String, 40}},
                                {.overwrite = true});
            tables::Table table(subCustomers);
            table.open();
            table.append();
            table.field(QStringLiteral("NAME")).setString(QStringLiteral("Аптека"));
            table.post();
        } else {
            QFile file(subCustomers);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage);
        }
        // The old index file is removed, because it belonged to the table that was just replaced.
        QFile::remove(dir.path() + QStringLiteral("/Reference/SubCustomer.mdx"));
        startMainWindow();
        ordering_windows::TOrderFrm *w =
            openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), QStringLiteral("ПРАЙС"));
        ASSERT_NE(w, nullptr);
        // Three short event loops, each ended by a 20 ms timer.
        for (int i = 0; i < 3; ++i) {
            QEventLoop loop; // blocks as an idle program does, so every idle hook runs
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // "Сформировать" stays off, while the status line names SubCustomer.dbf and starts with
        // the lead for this kind of damage.
        EXPECT_FALSE(kx::testsupport::named<QAction>(w, "acnCreateOrder")->isEnabled());
        EXPECT_TRUE(frm->statusText().contains(QStringLiteral("SubCustomer.dbf"))) << frm->statusText().toStdString();
        EXPECT_TRUE(frm->statusText().startsWith(lead)) << frm->statusText().toStdString();
        w->dbGrid()->setFocus();
        // Return, 2, Return types a quantity of 2 into the current row, to show that the price
        // list still takes quantities.
        press(Qt::Key_Return, w);
        type(QStringLiteral("2"), w);
        press(Qt::Key_Return, w);
        closeWindows();
        // Exactly one stored nonzero quantity is expected after each pass.
        EXPECT_EQ(storedQuantities().size(), 1u);
    }
}

// The demo is set up as a pharmacy would set it: every column titled in Russian.
TEST_F(DemoOrdering, PriceListColumnsCarryRussianTitles)
{
    ordering_windows::TOrderFrm *w =
        openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr);
    grid::DBGrid *g = w->dbGrid();
    // The markup column is titled "Наценка".
    EXPECT_EQ(g->columnTitle(g->findColumn(QStringLiteral("Extra"))), QStringLiteral("Наценка"));
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString title = g->columnTitle(c);
        // Each column title must contain at least one Cyrillic letter; an empty title fails.
        EXPECT_TRUE(std::any_of(title.begin(), title.end(), [](QChar ch) {
            return ch.script() == QChar::Script_Cyrillic;
        })) << title.toStdString();
    }
    closeWindows();
}

// The settings window on the demo: a folder and the modem account survive a
// restart; an administrator's new column title shows in the price list.
TEST_F(DemoOrdering, SettingsChangedInTheSettingsWindowAreKept)
{
    const QString orders = dir.path() + QStringLiteral("/Orders2/");
    // The fake folder dialog returns this path when the Orders browse button asks for a folder.
    fake.fileDialogs().folders.push_back(orders);
    frm->ActionList1Update();
    kx::testsupport::named<QAction>(frm, "acnTools")->trigger();
    auto *tools = qobject_cast<settings_windows::TToolsFrm *>(frm->findChildByCaption(QStringLiteral("Настройки")));
    ASSERT_NE(tools, nullptr);
    QTest::mouseClick(tools->pathRow(windows::WorkFolder::Orders).button, Qt::LeftButton);
    kx::testsupport::named<QTabWidget>(tools, "pcTools")
        ->setCurrentWidget(kx::testsupport::named<QWidget>(tools, "tsInternet"));
    kx::testsupport::named<QLineEdit>(tools, "edPhone")->setFocus();
    // Keys are typed straight into the phone and user name fields.
    QTest::keyClicks(kx::testsupport::named<QLineEdit>(tools, "edPhone"), QStringLiteral("88001234567"));
    QTest::keyClicks(kx::testsupport::named<QLineEdit>(tools, "edUserName"), QStringLiteral("apteka12"));
    // The settings window is closed before the restart.
    closeWindows();
    frm.reset();
    startMainWindow();
    // After the restart the Orders folder is the one picked before.
    EXPECT_EQ(frm->folder(windows::WorkFolder::Orders), orders);
    // The settings window is opened directly this time, and the account fields must show what was
    // typed.
    tools = settings_windows::OpenToolsWindow(*frm, {QStringLiteral("kvt")});
    EXPECT_EQ(kx::testsupport::named<QLineEdit>(tools, "edPhone")->text(), QStringLiteral("88001234567"));
    EXPECT_EQ(kx::testsupport::named<QLineEdit>(tools, "edUserName")->text(), QStringLiteral("apteka12"));

    // The administrator's page: the price list's name column gets another title.
    kx::testsupport::named<QTabWidget>(tools, "pcTools")
        ->setCurrentWidget(kx::testsupport::named<QWidget>(tools, "tsStructure"));
    // The structure page starts on price.dbf, so its properties grid lists that table's fields.
    ASSERT_EQ(kx::testsupport::named<QListWidget>(tools, "lbInTables")->currentItem()->text().toLower(),
              QStringLiteral("price.dbf"));
    QTableWidget *grid = kx::testsupport::named<QTableWidget>(tools, "sgTableProperties");
    int nameRow = -1;
    // Finds the row whose first cell is "Name" ignoring case; if several match, the last one wins,
    // and column 2 holds the title.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text().compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
            nameRow = r;
    ASSERT_GE(nameRow, 0);
    // The new title must show in a price list opened afterwards.
    grid->item(nameRow, 2)->setText(QStringLiteral("Препарат"));
    closeWindows();
    ordering_windows::TOrderFrm *w =
        openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dbGrid()->columnTitle(w->dbGrid()->findColumn(QStringLiteral("Name"))), QStringLiteral("Препарат"));
    closeWindows();
}

// Ctrl+F in the price list: what the pharmacist types, on either layout,
// finds the drug; Escape goes back to the grid.
TEST_F(DemoOrdering, FindByAnyWordOnEitherLayout)
{
    ordering_windows::TOrderFrm *w =
        openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr);
    // Ctrl+F on the grid opens the find field and must give it focus.
    QTest::keyClick(w->dbGrid(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit *find = w->findChild<QLineEdit *>(QStringLiteral("edFind"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->hasFocus());
    // The current record's name; finding moves the table's cursor.
    const auto current = [&] { return w->table()->field(QStringLiteral("Name")).asString(); };
    // Each Latin-letter entry must find the same drug as the Cyrillic entry before it, and two
    // words match a name that holds them in the other order.
    const struct {
        const char *typed;
        const char *found;
    } cases[] = {
        {"кардио", "Кардиомагнил табл. п/о 75мг №30"},
        {"rfhlbj", "Кардиомагнил табл. п/о 75мг №30"},
        {"кардио аспирин", "Аспирин кардио табл. п/о 100мг №28"},
        {"fcgbhby rfhlbj", "Аспирин кардио табл. п/о 100мг №28"},
    };
    for (const auto &c : cases) {
        // Selecting all first makes the next entry replace the previous text.
        find->selectAll();
        for (QChar ch : QString::fromUtf8(c.typed)) {
            // ASCII characters are sent as key clicks; other characters are sent as events with
            // Key_unknown that carry the character as text.
            if (ch.unicode() < 128)
                QTest::keyClick(find, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        EXPECT_EQ(current(), QString::fromUtf8(c.found)) << c.typed;
    }
    // Escape gives focus back to the grid.
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_TRUE(w->dbGrid()->hasFocus());
    closeWindows();
}

// A substance typed finds the drugs that hold it, after those that carry it
// in their name; the count says how many came from the components.
TEST_F(DemoOrdering, FindBySubstanceAfterTheNames)
{
    ordering_windows::TOrderFrm *w =
        openBy(kx::testsupport::named<QAction>(frm, "acnPriceFull"), QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr);
    auto *bar = w->findChild<grid::FindBar *>();
    ASSERT_NE(bar, nullptr);
    QElapsedTimer waiting;
    waiting.start();
    // The substance index only becomes ready while events run, so events are processed in 50 ms
    // slices for up to 10 seconds.
    while (!bar->indexReady() && waiting.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(bar->indexReady());
    QTest::keyClick(w->dbGrid(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit *find = w->findChild<QLineEdit *>(QStringLiteral("edFind"));
    ASSERT_NE(find, nullptr);
    // "Дротаверин" typed on the Latin layout.
    QTest::keyClicks(find, QStringLiteral("lhjnfdthby"));
    const auto name = [&] { return w->table()->field(QStringLiteral("Name")).asString(); };
    // The names that hold the word come first.
    EXPECT_TRUE(name().startsWith(QStringLiteral("Дротаверин "))) << name().toStdString();
    // Substance matches must be more than zero and fewer than all matches, so matches by name and
    // by substance both exist.
    const std::size_t all = bar->matches().size();
    const std::size_t bySubstance = bar->substanceMatchCount();
    ASSERT_GT(bySubstance, 0u);
    ASSERT_LT(bySubstance, all);
    // The count shows the position, the total and how many matched by substance, with the cursor
    // on match 1.
    EXPECT_EQ(bar->countText(), QStringLiteral("1 из %1, по веществу %2").arg(all).arg(bySubstance));
    // The last match is one whose name does not say it.
    QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(name().startsWith(QStringLiteral("Но-шпа "))) << name().toStdString();
    EXPECT_EQ(bar->countText(), QStringLiteral("%1 из %1, по веществу %2").arg(all).arg(bySubstance));
    closeWindows();
}

} // namespace
