// kx_archive_bench [ORDERS] [POSITIONS PER ORDER]: the archive window over a
// generated archive (5 000 orders of 20 positions by default). Prints the
// time to open the window with its index tags built and with them present,
// the time of one move to a position with another drug (statistics
// recomputed through the Statist tag) and of one statistics run alone.
#include "archive/uDblGrid.h"
#include "config/ProgramFiles.h"
#include "grid/DBGrid.h"
#include "schema/ArchiveLayout.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tests/support/WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

using K = tables::FieldKind;

// Orders spread over the last two years, every month of them; a drug shows
// up in about five orders.
void generateArchive(const QString &folder, int orders, int perOrder)
{
    // The header table and the positions table are created with overwrite, so each run starts from
    // empty tables.
    const QString headerPath = folder + QStringLiteral("/Archiv.dbf");
    const QString positionsPath = folder + QStringLiteral("/ArchivPos.dbf");
    tables::createTable(headerPath, schema::archive::kLevel, schema::archive::headerFields(), {.overwrite = true});
    tables::createTable(positionsPath, schema::archive::kLevel, schema::archive::positionFields(), {.overwrite = true});
    // Removing the index file of the positions means the first window opened in main has to build
    // its tags.
    QFile::remove(folder + QStringLiteral("/ArchivPos.mdx"));
    // A fixed seed gives the same archive on every run.
    QRandomGenerator rng(11);
    // With the defaults, 5000 × 20 / 5 gives 20000 drug codes for 100000 positions, so each code
    // turns up about five times. The minimum of 1 keeps the bound given to bounded() positive.
    const int drugs = std::max(1, orders * perOrder / 5);
    const QDate start = QDate::currentDate().addYears(-2);
    tables::Table headers(headerPath);
    tables::Table positions(positionsPath);
    headers.open();
    positions.open();
    int positionId = 0;
    for (int order = 1; order <= orders; ++order) {
        // Dates are spread evenly over 730 days from two years ago; with 5000 orders, order 2500
        // falls on day 365. The product is computed in qint64 so that order × 730 cannot overflow
        // an int.
        const QDate date = start.addDays(qint64(order) * 730 / orders);
        headers.append();
        headers.field(u"IDROW").setInteger(order);
        headers.field(u"NUMZ").setInteger(order);
        headers.field(u"DATEZ").setDate(date);
        headers.field(u"PODR").setString(QStringLiteral("Аптека №1"));
        headers.field(u"YEAR").setInteger(date.year());
        headers.field(u"MONTH").setInteger(date.month());
        headers.post();
        for (int i = 0; i < perOrder; ++i) {
            positions.append();
            positions.field(u"IDROW").setInteger(++positionId);
            positions.field(u"PARENT").setInteger(order);
            // Drug codes run from 100000 to 100000 + drugs - 1, the same range the statistics loop
            // in main draws from.
            positions.field(u"DRUG").setInteger(100000 + rng.bounded(drugs));
            positions.field(u"QNT").setFloat(1 + rng.bounded(20));
            // Quantities run from 1 to 20 and prices from 10.00 to 509.99.
            positions.field(u"PRICE").setFloat(10 + rng.bounded(50000) / 100.0);
            positions.field(u"NAME").setString(QStringLiteral("Препарат %1").arg(positionId));
            positions.post();
        }
    }
}

// Destroys the previous window first, so that its teardown is not timed. It then constructs the
// window over the two tables, shows it, lets pending events run and repaints both grids, so the
// first painting is inside the measure. It returns milliseconds with fractions.
double openMs(kx::testsupport::FakeMainFrm &standIn, const QString &folder,
              std::unique_ptr<archive::TDblGridFrm> &window)
{
    window.reset();
    QElapsedTimer clock;
    clock.start();
    window = std::make_unique<archive::TDblGridFrm>(standIn, nullptr, folder + QStringLiteral("/Archiv.dbf"),
                                                    folder + QStringLiteral("/ArchivPos.dbf"));
    window->resize(900, 600);
    window->show();
    QApplication::processEvents();
    window->findChild<grid::DBGrid *>(QStringLiteral("DBGridMaster"))->viewport()->repaint();
    window->findChild<grid::DBGrid *>(QStringLiteral("DBGridDetail"))->viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// Sends only a key press, synchronously, straight to the target widget, without a release.
void key(QWidget *target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose another one, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int perOrder = argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir temp;
    config::setProgramFolder(temp.path());
    QTextStream out(stdout);

    QElapsedTimer clock;
    clock.start();
    generateArchive(temp.path(), orders, perOrder);
    out << "generated " << orders << " orders, " << orders * perOrder << " positions in " << clock.elapsed() << " ms\n";
    out.flush();

    kx::testsupport::FakeMainFrm standIn; // every folder is the generated one
    standIn.folderPath = temp.path() + QStringLiteral("/");
    standIn.area.hide();
    std::unique_ptr<archive::TDblGridFrm> window;
    // The first open builds the tags, so the order of these two calls decides which figure
    // includes building.
    out << "window opened, tags Detail and Statist built: " << openMs(standIn, temp.path(), window) << " ms\n";
    // The row count of the master grid is the number of orders in the month the window opened on.
    out << "window opened, tags present: " << openMs(standIn, temp.path(), window) << " ms ("
        << window->findChild<grid::DBGrid *>(QStringLiteral("DBGridMaster"))->model()->rowCount()
        << " orders this month)\n";
    out.flush();

    // Down through the positions of the month's orders; count the moves
    // that reached another drug.
    grid::DBGrid *detail = window->findChild<grid::DBGrid *>(QStringLiteral("DBGridDetail"));
    grid::DBGrid *master = window->findChild<grid::DBGrid *>(QStringLiteral("DBGridMaster"));
    int moves = 0;
    qint64 ns = 0;
    // The outer loop walks the month's orders and the inner loop walks each order's positions. It
    // starts at row 1 because row 0 is already current, and both stop once 1000 moves have been
    // counted.
    for (int order = 0; order < master->model()->rowCount() && moves < 1000; ++order) {
        for (int row = 1; row < detail->model()->rowCount() && moves < 1000; ++row) {
            const int runs = window->statisticsRuns();
            clock.restart();
            key(detail, Qt::Key_Down);
            detail->viewport()->repaint();
            const qint64 spent = clock.nsecsElapsed();
            // Only moves that changed the statistics run counter, that is the ones that recomputed
            // statistics, are added. Moves within the same drug are timed but dropped.
            if (window->statisticsRuns() != runs) {
                ns += spent;
                ++moves;
            }
        }
        key(master, Qt::Key_Down);
        // Lets the events queued by the order change run before the inner loop reads the detail
        // row count.
        QApplication::processEvents();
    }
    out << "move to a position with another drug, statistics recomputed and repainted: "
        << (moves ? ns / 1e6 / moves : 0.0) << " ms (" << moves << " moves)\n";

    QRandomGenerator rng(3);
    const int runs = 1000;
    clock.restart();
    for (int i = 0; i < runs; ++i)
        window->ShowDrugStatistics(100000 + rng.bounded(orders * perOrder / 5));
    out << "statistics of a drug alone: " << clock.nsecsElapsed() / 1e6 / runs << " ms (" << runs << " drugs)\n";
    // The window is destroyed before the program folder is cleared and the temporary folder
    // removed.
    window.reset();
    config::setProgramFolder(QString());
    return 0;
}
