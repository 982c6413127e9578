// proposal_bench [RUNS]: "ПРЕДЛОЖЕНИЕ" over a generated 100 000-row price list
// (kxdbf genprice) and an archive of 5 000 orders of 20 positions over the
// last two years, most of them drugs of the list. Prints the time from the
// call to the first rows painted, the change of the months and the transfer
// of the proposal into the order window, and the check "Проверьте заказ" over
// the order it made. Run by hand, not a test.
#include "config/ProgramFiles.h"
#include "ordering_windows/OrderCheckQuestion.h"
#include "ordering_windows/ProposalModel.h"
#include "ordering_windows/uOrderFrm.h"
#include "ordering_windows/uProposalFrm.h"
#include "platform/fake/FakePlatform.h"
#include "schema/ArchiveLayout.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tools/kxdbf_command.h"
#include "windows/MainFrmServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

// The generator of `kxdbf genprice` is linked in; these are the few pieces of
// the kxdbf program it calls.
namespace kxdbf {
namespace {
// Built on first use, so a registerCommand call made from another translation unit's static
// initializer finds the vector already constructed, whatever order the static initializers run in.
std::vector<Command> &registry()
{
    static std::vector<Command> all;
    return all;
}
} // namespace
// Each call appends, so commands() lists the commands in the order they registered; a name
// registered twice appears twice and generatePrice takes the first.
void registerCommand(Command command) { registry().push_back(std::move(command)); }
const std::vector<Command> &commands() { return registry(); }
// Drops the generator's text output, so the benchmark prints only its own result lines.
void out(const QString &) {}
// Turns a usage complaint into std::invalid_argument; main catches nothing, so a rejected argument
// ends the program.
void usageError(const QString &message) { throw std::invalid_argument(message.toStdString()); }
} // namespace kxdbf

namespace {

using K = tables::FieldKind;

// 5 000 orders of 20 positions give 100 000 archive positions, as many as the price list has rows.
constexpr int kRows = 100000;
constexpr int kOrders = 5000;
constexpr int kPerOrder = 20;

// Looks genprice up by name among the registered commands and runs it with the path, kRows and a
// fixed third argument; with no such command it throws, and main does not catch it.
void generatePrice(const QString &path)
{
    for (const kxdbf::Command &c : kxdbf::commands())
        if (c.name == QStringLiteral("genprice")) {
            c.run({path, QString::number(kRows), QStringLiteral("42")});
            return;
        }
    throw std::runtime_error("genprice is not linked in");
}

// A pharmacy orders from about 3 000 drugs of the list, a few that left it.
void generateArchive(const QString &folder, const std::vector<std::int64_t> &codes)
{
    // The overwrite option replaces any table already at that path, so the archive starts empty.
    tables::createTable(folder + QStringLiteral("Archiv.dbf"), schema::archive::kLevel, schema::archive::headerFields(),
                        {.overwrite = true});
    tables::createTable(folder + QStringLiteral("ArchivPos.dbf"), schema::archive::kLevel,
                        schema::archive::positionFields(), {.overwrite = true});
    // The fixed seed gives the same picks, quantities and prices on each launch; only the dates
    // shift, with the current date.
    QRandomGenerator rng(7);
    const QDate start = QDate::currentDate().addYears(-2);
    tables::Table headers(folder + QStringLiteral("Archiv.dbf"));
    tables::Table positions(folder + QStringLiteral("ArchivPos.dbf"));
    headers.open();
    positions.open();
    int positionId = 0;
    for (int order = 1; order <= kOrders; ++order) {
        // Integer division spreads the orders over 730 days: order 1 falls on start + 0, order
        // 2500 on start + 365, order 5000 on start + 730, which is today.
        const QDate date = start.addDays(qint64(order) * 730 / kOrders);
        headers.append();
        headers.field(u"IDROW").setInteger(order);
        headers.field(u"NUMZ").setInteger(order);
        headers.field(u"DATEZ").setDate(date);
        headers.field(u"YEAR").setInteger(date.year());
        headers.field(u"MONTH").setInteger(date.month());
        headers.post();
        for (int i = 0; i < kPerOrder; ++i) {
            // pick is 0..2999. Below 2950 it indexes the price codes through pick * 31 % size,
            // e.g. pick 2 → index 62 of 100 000. The other 50 picks give 5000000 + pick, e.g. 2990
            // → 5002990. codes must not be empty, or the modulo divides by zero.
            const int pick = int(rng.bounded(3000));
            positions.append();
            positions.field(u"IDROW").setInteger(++positionId);
            positions.field(u"PARENT").setInteger(order);
            positions.field(u"DRUG").setInteger(pick < 2950 ? codes[std::size_t(pick) * 31 % codes.size()]
                                                            : 5000000 + pick);
            // QNT is 1..10; PRICE is 10.00..509.99 in steps of 0.01.
            positions.field(u"QNT").setFloat(1 + rng.bounded(10));
            positions.field(u"PRICE").setFloat(10 + rng.bounded(50000) / 100.0);
            positions.field(u"NAME").setString(QStringLiteral("Препарат %1").arg(pick));
            positions.post();
        }
    }
}

// Main-frame services for the bench. Child windows go into a visible 1000×700 MDI area. The
// archive folder is base + "Archiv/" and every other folder is base. Folder changes, menu rebuilds
// and caption lookups do nothing, and a sub-customer lookup always answers 1.
class BenchMainFrm : public windows::MainFrmServices {
public:
    explicit BenchMainFrm(QString base) : base_(std::move(base))
    {
        area.resize(1000, 700);
        area.show();
    }
    QString folder(windows::WorkFolder which) const override
    {
        return which == windows::WorkFolder::Archive ? base_ + QStringLiteral("Archiv/") : base_;
    }
    void setFolder(windows::WorkFolder, const QString &) override {}
    void setStatusText(const QString &text) override { status = text; }
    QString statusText() const override { return status; }
    QVariant lookupSubCustomer(const QString &) override { return 1; }
    QWidget *findChildByCaption(const QString &) const override { return nullptr; }
    bool childExists(const QString &) const override { return false; }
    bool closeChildrenExcept(const QString &) override { return true; }
    void rebuildTableMenus() override {}
    QWidget *childParent() override { return &area; }
    // WA_DeleteOnClose makes closing a frame delete it and the window it holds, which closeAll
    // relies on.
    void showChild(QWidget *child) override
    {
        QMdiSubWindow *frame = area.addSubWindow(child);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->resize(980, 660);
        frame->show();
    }
    // Closing the frames only schedules their deletion. Sending the DeferredDelete events runs it
    // now, so the next run starts with no windows left over.
    void closeAll()
    {
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QMdiArea area;
    QString status;

private:
    QString base_;
};

// Sorts its own copy and takes the upper middle for an even count: {1,2,3,4} gives index 2, the
// value 3. It needs at least one value; runs is at least 1, so each vector has one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Defaults to 7 runs; a non-numeric or negative argument goes through atoi and is clamped to
    // 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    platform::fake::FakePlatform fake;
    QTemporaryDir dir;
    const QString base = dir.path() + u'/';
    // Program files and the tables opened here use the temporary folder and code page 866.
    config::setProgramFolder(base);
    tables::setDefaultOpenCodePage(866);
    QDir().mkpath(base + QStringLiteral("Archiv"));
    const QString pricePath = base + QStringLiteral("price.dbf");
    generatePrice(pricePath);
    std::vector<std::int64_t> codes;
    {
        // Scoped so the price table is closed before the archive is generated; it collects the
        // CodePst of each visible row.
        tables::Table prices(pricePath);
        prices.open();
        const tables::Field code = prices.field(u"CodePst");
        prices.forEachVisible([&](std::uint32_t) { codes.push_back(code.asInteger()); });
    }
    generateArchive(base + QStringLiteral("Archiv/"), codes);

    BenchMainFrm main(base);
    std::vector<double> open, months, transfer, check;
    int lines = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        // The clock runs from before the window is opened, so the first figure covers building the
        // proposal; if no window comes back, main returns 1.
        ordering_windows::TProposalFrm *window =
            ordering_windows::OpenProposalWindow(main, pricePath, base + QStringLiteral("Archiv/"));
        if (!window)
            return 1;
        // repaint paints at once instead of waiting for the event loop, so the time includes the
        // first rows drawn.
        window->repaint();
        open.push_back(clock.nsecsElapsed() / 1e6);
        lines = window->model().rowCount();

        auto *spin = window->findChild<QSpinBox *>(QStringLiteral("sbMonths"));
        clock.restart();
        // Toggles between 12 and 6 so that each run really changes the value; setting the value
        // the box already holds would change nothing.
        spin->setValue(spin->value() == 12 ? 6 : 12);
        window->repaint();
        months.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        window->findChild<QPushButton *>(QStringLiteral("btTransfer"))->click();
        // Lets the work posted by the click run before the clock is read.
        QApplication::processEvents();
        transfer.push_back(clock.nsecsElapsed() / 1e6);
        // Closes the proposal and the new order window before the check opens the price list on
        // its own.
        main.closeAll();
        {
            // "Проверьте заказ" over the order just made (the question answered "Нет").
            tables::Table prices(pricePath);
            prices.open();
            // The filter narrows the check to rows whose Zak is nonzero.
            prices.setFilter(QStringLiteral("Zak<>0"));
            prices.setFiltered(true);
            clock.restart();
            ordering_windows::orderCheckRefusal(prices, QStringLiteral("Price1"), base + QStringLiteral("Archiv/"),
                                                QDate::currentDate(), nullptr);
            check.push_back(clock.nsecsElapsed() / 1e6);
        }
        // The next run proposes over the same list again.
        tables::Table prices(pricePath);
        prices.open();
        for (prices.first(); !prices.eof(); prices.next())
            if (!prices.field(u"Zak").isNull()) {
                prices.edit();
                prices.field(u"Zak").clear();
                prices.post();
            }
    }
    // lines comes from the last run's model.
    std::printf("proposal over %d rows, %d orders, %d positions: %d lines\n", kRows, kOrders, kOrders * kPerOrder,
                lines);
    std::printf("opened and painted: median %.1f ms, best %.1f ms\n", median(open),
                *std::min_element(open.begin(), open.end()));
    std::printf("months changed and repainted: median %.1f ms\n", median(months));
    std::printf("transferred into a new order window: median %.1f ms\n", median(transfer));
    std::printf("order check over those positions: median %.1f ms\n", median(check));
    config::setProgramFolder(QString());
    return 0;
}
