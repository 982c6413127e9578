// From the order to the archive on the demo installation, through the
// program's main window: a few quantities typed, "Сформировать", the order
// found under this month in "Архив" with its positions and statistics,
// re-created and printed.
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "app/uMainFrm.h"
#include "archive/uDblGrid.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform/fake/FakePlatform.h"
#include "printing_qt/CurrentPrinter.h"
#include "printing_qt/PdfPrinter.h"
#include "printing_qt/fake/FakePrintPreview.h"
#include "tables/Table.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh demo installation in its own temporary folder and a main window shown
// over it. Members are built in declaration order and destroyed in reverse. The Russian locale,
// the folder and the fake platform therefore exist before SetUp makes the window, and they outlive
// it.
class DemoArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::DemoOptions options;
        // A price list of 200 rows is enough for the two positions typed below.
        options.priceRows = 200;
        demo::createDemoInstallation(dir.path(), options);
        // This is set before the main window is constructed, so the window works over the demo
        // installation just created.
        config::setProgramFolder(dir.path());
        frm = std::make_unique<app::TMainFrm>();
        frm->show();
        // An ASSERT in SetUp ends the test here if the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        QApplication::setActiveWindow(frm.get());
        // Refreshes the enabled state of the main window's actions before any of them is checked
        // or triggered.
        frm->ActionList1Update();
    }
    void TearDown() override
    {
        // The window is destroyed before the program folder is cleared and before the temporary
        // folder is removed with it.
        frm.reset();
        config::setProgramFolder(QString());
    }

    // Refreshes the actions, triggers one, then looks up the child window by its caption and casts
    // it to the wanted type. The result is null when no child has that caption or the cast fails.
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void, so each caller asserts on the result itself.
    template <typename Window> Window *openBy(QAction *action, const QString &caption)
    {
        frm->ActionList1Update();
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        auto *w = qobject_cast<Window *>(frm->findChildByCaption(caption));
        EXPECT_NE(w, nullptr) << caption.toStdString();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            // Making it the active sub-window sends the keys typed next to this window.
            frm->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->frame()));
        }
        return w;
    }
    // Sends a press and a release to whichever widget holds focus. The optional text carries the
    // character for keys that type something.
    void key(int key, const QString &text = {})
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::NoModifier);
    }
    QStringList orderFiles() const
    {
        // Order files are written to Out as Z*.dbf. The test expects exactly one after forming an
        // order and the same one after re-forming it.
        return QDir(dir.filePath(QStringLiteral("Out"))).entryList({QStringLiteral("Z*.dbf")}, QDir::Files);
    }
    // Returns the shown texts of the grid column bound to the given field.
    static QStringList column(grid::DBGrid *grid, const QString &field)
    {
        return kx::testsupport::columnTexts(*grid, grid->findColumn(field));
    }

    // Declared first, so the locale is in force for everything the fixture builds and is restored
    // last.
    kx::testsupport::LocaleScope locale{kx::testsupport::russian()};
    QTemporaryDir dir;
    // Records the messages the program shows and supplies the answers to its questions.
    platform::fake::FakePlatform fake;
    std::unique_ptr<app::TMainFrm> frm;
};

TEST_F(DemoArchive, AnOrderMadeTodayIsInTheArchiveAndCanBeMadeAndPrintedAgain)
{
    // Order: consignee, markup, two quantities, keyboard only.
    auto *order = openBy<ordering_windows::TOrderFrm>(kx::testsupport::named<QAction>(frm, "acnPriceFull"),
                                                      QStringLiteral("ПРАЙС"));
    ASSERT_NE(order, nullptr);
    // Two Down presses on each combo box move its selection two items below the current one.
    for (QComboBox *combo :
         {kx::testsupport::named<QComboBox>(order, "cbPODR"), kx::testsupport::named<QComboBox>(order, "cbPay")}) {
        combo->setFocus();
        key(Qt::Key_Down);
        key(Qt::Key_Down);
    }
    // For each quantity, the loop records the current row's name, then presses Return to start
    // editing, types the digit and presses Return to commit. Down then moves to the next row, so
    // names ends up holding the first two rows' names in order.
    order->dbGrid()->setFocus();
    QStringList names;
    for (const char *quantity : {"2", "5"}) {
        names << order->table()->field(u"NAME").asString().trimmed();
        key(Qt::Key_Return, QStringLiteral("\r"));
        // Turns the digit into its key code, for example "5" gives Qt::Key_0 + 5, which is
        // Qt::Key_5.
        key(Qt::Key_0 + (quantity[0] - '0'), QString::fromLatin1(quantity));
        key(Qt::Key_Return, QStringLiteral("\r"));
        key(Qt::Key_Down);
    }
    ASSERT_EQ(order->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions), QStringLiteral("2"));
    // The update has to run before the enabled state is read, since the state is only recomputed
    // there.
    order->acnCreateOrderUpdate();
    ASSERT_TRUE(kx::testsupport::named<QAction>(order, "acnCreateOrder")->isEnabled());
    kx::testsupport::named<QAction>(order, "acnCreateOrder")->trigger();
    // An empty message list means the order was formed without any warning or error.
    ASSERT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'\n').toStdString();
    const QStringList files = orderFiles();
    ASSERT_EQ(files.size(), 1);
    // After the order is formed, the positions counter falls back to 0.
    EXPECT_EQ(order->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Positions), QStringLiteral("0"));
    // Closes the order window before the archive is opened from the main window.
    frm->mdiArea().closeAllSubWindows();

    // The archive opens on this month: the new order, its positions, statistics.
    auto *archive =
        openBy<archive::TDblGridFrm>(kx::testsupport::named<QAction>(frm, "acnArchive"), QStringLiteral("Архив"));
    ASSERT_NE(archive, nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(kx::testsupport::named<QComboBox>(archive, "cbYears")->currentText(), QString::number(today.year()));
    // Month indexes in the combo box start at 0, so March is index 2.
    EXPECT_EQ(kx::testsupport::named<QComboBox>(archive, "cbMonth")->currentIndex(), today.month() - 1);
    // This month's demo orders, then the new one.
    const QStringList numbers =
        column(kx::testsupport::named<grid::DBGrid>(archive, "DBGridMaster"), QStringLiteral("NumZ"));
    // At least one demo order for this month, plus the one just formed.
    ASSERT_GE(numbers.size(), 2);
    const QString number = numbers.back();
    // The file name ends with the order number, for example number 17 gives "…_17.dbf".
    EXPECT_TRUE(files.front().endsWith(QStringLiteral("_") + number + QStringLiteral(".dbf")))
        << files.front().toStdString();
    kx::testsupport::named<grid::DBGrid>(archive, "DBGridMaster")->setFocus();
    // Starting on the first row, numbers.size() - 1 Down presses reach the last order. With three
    // orders that is two presses.
    for (int i = 1; i < numbers.size(); ++i)
        key(Qt::Key_Down);
    // The detail grid follows the selected order, so it shows the names and quantities typed into
    // the order window.
    EXPECT_EQ(column(kx::testsupport::named<grid::DBGrid>(archive, "DBGridDetail"), QStringLiteral("Name")), names);
    EXPECT_EQ(column(kx::testsupport::named<grid::DBGrid>(archive, "DBGridDetail"), QStringLiteral("Qnt")),
              QStringList({"2", "5"}));
    // The demo archive ordered the first price rows before: more than today's order.
    EXPECT_GE(archive->statusPanelText(1).toInt(), 1);
    EXPECT_GE(archive->statusPanelText(3).toInt(), 2);

    // Made again: the same file, now from the archive.
    QFile::remove(dir.filePath(QStringLiteral("Out/") + files.front()));
    // The queued answer says yes to the confirmation question that the button asks.
    fake.messages().answers = {true}; // "Сформировать заново заказ № …?"
    QTest::mouseClick(kx::testsupport::named<QToolButton>(archive, "tbCreateOrder"), Qt::LeftButton);
    // The confirmation must be the only message shown, and it must name the order.
    ASSERT_EQ(fake.messages().shown.size(), 1u);
    EXPECT_TRUE(fake.messages().shown.front().text.contains(QStringLiteral("№ ") + number));
    // Cleared so that the check at the end sees only messages shown after this point.
    fake.messages().shown.clear();
    EXPECT_EQ(frm->statusText(), QStringLiteral("Заказ № %1 сформирован повторно").arg(number));
    EXPECT_EQ(orderFiles(), files);
    // The re-formed file has to hold the two positions again.
    EXPECT_EQ(kx::testsupport::readAll(dir.filePath(QStringLiteral("Out/") + files.front())).size(), 2u);

#ifdef KX_PDFTOTEXT
    const QString pdf = dir.filePath(QStringLiteral("archive.pdf"));
    // For the scope of these overrides, printing goes to a PDF file and the preview is the fake
    // one, so no dialog opens.
    printing_qt::PrinterOverride printer(std::make_shared<printing_qt::PdfPrinter>(pdf));
    printing_qt::PrintPreviewOverride preview(std::make_shared<printing_qt::fake::PrintingPreview>());
    QTest::mouseClick(kx::testsupport::named<QToolButton>(archive, "tbPrintOrder"), Qt::LeftButton);
    QProcess p;
    // With "-layout", pdftotext keeps the page layout, and "-" writes the text to standard output.
    // The wait below allows it up to 30 seconds.
    p.start(QStringLiteral(KX_PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Заказ № _%1_ от").arg(number))) << text.toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(text.contains(name.left(20))) << name.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого:")));
#endif
    // Printing must not show any message either.
    EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'\n').toStdString();
}

} // namespace
