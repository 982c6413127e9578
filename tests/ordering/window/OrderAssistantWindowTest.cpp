// "Проверьте заказ" before "Сформировать" and the window "ПРЕДЛОЖЕНИЕ",
// driven headless with real keys over tables written at run time.
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "config/IniFile.h"
#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "ordering_windows/OrderWindows.h"
#include "ordering_windows/ProposalModel.h"
#include "ordering_windows/uOrderFrm.h"
#include "ordering_windows/uProposalFrm.h"
#include "tables/TableCreate.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

using namespace kx::testsupport;

namespace {

// Any consignee name looks up to 1, so making the order does not depend on a real consignee
// lookup.
class AssistantMainFrm : public FakeMainFrm {
public:
    QVariant lookupSubCustomer(const QString &) override { return 1; }
};

// An installation where "Сформировать" can run, with an archive of earlier orders.
class Assistant : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // The folder path ends with a slash.
        main.folderPath = dir.path() + u'/';
        pricePath = file(QStringLiteral("price.dbf"));
        // Column properties for ZAK and NAME in price.dbf are written before any window opens.
        properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("ZAK"),
                                 QStringLiteral("ZAK;2;Заказ;Y;N;N;0"));
        properties().writeString(QStringLiteral("price.dbf"), QStringLiteral("NAME"),
                                 QStringLiteral("NAME;1;Наименование;Y;Y;N;0"));
        createTemplate(dir.path());
        // Order.ini associates Qnt with Zak.
        config::IniFile(file(QStringLiteral("Order.ini")))
            .writeString(QStringLiteral("Association"), QStringLiteral("Qnt"), QStringLiteral("Zak"));
        // Consignee and markup 10 % (Price1) chosen.
        createTable(file(QStringLiteral("SubCustomer.dbf")),
                    {{"IDROW", tables::FieldKind::Integer}, {"NAME", tables::FieldKind::String}},
                    {{{"IDROW", 7}, {"NAME", QStringLiteral("Аптека 1")}}});
        // The ids stored below, 7 for the consignee and 2 for the percent, match the rows written
        // here, so "Аптека 1" and 10 % are chosen when a window opens.
        createTable(file(QStringLiteral("WorkScheme.dbf")),
                    {{"IDROW", tables::FieldKind::Integer}, {"PROCENT", tables::FieldKind::String}},
                    {{{"IDROW", 2}, {"PROCENT", QStringLiteral("10")}}});
        settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer"), QStringLiteral("Аптека 1"));
        settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercent"), QStringLiteral("10"));
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), 2);
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 7);
    }
    void TearDown() override
    {
        // Windows are closed and deleted before the base fixture tears down the folder.
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderFixture::TearDown();
    }

    // The previous archive and its index are removed first, so each call starts a fresh archive;
    // the loop test relies on this for each case.
    void writeArchive(const std::vector<ArchiveHeader> &orders, const std::vector<ArchivedLine> &lines)
    {
        for (const char *name : {"Archiv.dbf", "ArchivPos.dbf", "ArchivPos.mdx"})
            QFile::remove(file(QString::fromLatin1(name)));
        createArchive(dir.path(), orders);
        // Each archived line is named with this prefix and its code, as "Старое имя 300" shows in
        // the proposal.
        appendArchivedLines(dir.path(), lines, QStringLiteral("Старое имя "));
    }
    void createPrices(const std::vector<PriceRow> &rows)
    {
        QFile::remove(pricePath);
        createPriceTable(pricePath, rows);
        // Names short enough for the "Name" tag.
        tables::FieldSpecs fields = priceFields();
        // The Name field is widened to 60; the file whose path restructureTable returns is
        // deleted, and so is the old price index.
        for (tables::FieldSpec &def : fields)
            if (def.name.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
                def.size = 60;
        QFile::remove(tables::restructureTable(pricePath, fields));
        QFile::remove(file(QStringLiteral("price.mdx")));
    }
    ordering_windows::TOrderFrm *open(ordering_windows::OrderWindowMode mode = ordering_windows::OrderWindowMode::Price)
    {
        // A failure to open throws with every message shown, so the test stops with the reason.
        ordering_windows::TOrderFrm *w = ordering_windows::OpenOrderWindow(main, mode, pricePath);
        if (!w)
            throw std::runtime_error(fake.messages().texts().join(u'|').toStdString());
        return activated(main.area, w);
    }
    // Enter to the quantity, the digits, Enter back; then Down to the next row.
    void typeQuantity(ordering_windows::TOrderFrm *w, const char *quantity)
    {
        // Down at the end moves to the next row, so calls in a row fill consecutive rows.
        strike(w->dbGrid(), {key(Qt::Key_Return), typed(quantity), key(Qt::Key_Return), key(Qt::Key_Down)});
    }
    void create(ordering_windows::TOrderFrm *w)
    {
        // Switches to the second tab and clicks Button1; the 1 ms wait lets the events that follow
        // run.
        named<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QTest::mouseClick(named<QAbstractButton>(w, "Button1"), Qt::LeftButton);
        QTest::qWait(1);
    }
    QStringList orderFiles() const { return QDir(dir.path()).entryList({QStringLiteral("Z*.dbf")}, QDir::Files); }
    // The number of order headers in Archiv.dbf.
    int archivedOrders() const { return int(readAll(file(QStringLiteral("Archiv.dbf"))).size()); }

    kx::testsupport::LocaleScope locale{QLocale::c()};
    AssistantMainFrm main;
    QString pricePath;
    // Archive dates are taken relative to today, so the ages of past orders stay the same whatever
    // day the tests run.
    const QDate today = QDate::currentDate();
};

// A quantity ten times the usual one: "Нет" makes nothing and puts the cursor
// on that position; "Да" makes the order as before.
TEST_F(Assistant, DoubtfulQuantityIsQuestionedAndNoKeepsTheOrder)
{
    // Code 100 was ordered 2, 2 and 3 in three orders, and code 200 was ordered 1 once.
    writeArchive({{1, 1, today.addDays(-60)}, {2, 2, today.addDays(-40)}, {3, 3, today.addDays(-20)}},
                 {{1, 100, 2}, {2, 100, 2}, {3, 100, 3}, {1, 200, 1}});
    // АСПИРИН (code 200) is record 1 and БИНТ (code 100) is record 2, so typing goes to the
    // aspirin row first.
    createPrices({{.name = QStringLiteral("АСПИРИН"), .price1 = 10, .code = 200, .qnt = 100},
                  {.name = QStringLiteral("БИНТ"), .price1 = 10, .code = 100, .qnt = 100}});
    ordering_windows::TOrderFrm *w = open();
    ASSERT_TRUE(w->hasTable());
    // Aspirin 1 matches its single earlier order, so only the bandage is questioned.
    typeQuantity(w, "1");
    typeQuantity(w, "20"); // the usual is 2
    // The cursor is moved away, so the check below can show that "Нет" brings it back to the
    // questioned row.
    strike(w->dbGrid(), {key(Qt::Key_Up), key(Qt::Key_Up)}); // the cursor elsewhere
    const std::uint32_t bandage = 2;
    ASSERT_NE(w->table()->recNo(), bandage);

    fake.messages().answers = {false};
    create(w);
    ASSERT_EQ(fake.messages().shown.size(), 1u);
    const platform::fake::ShownMessage &asked = fake.messages().shown.front();
    EXPECT_EQ(asked.kind, platform::fake::ShownMessage::Kind::Question);
    EXPECT_EQ(asked.title, QStringLiteral("Проверьте заказ"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("БИНТ — 20 шт., обычно 2 шт."))) << asked.text.toStdString();
    EXPECT_FALSE(asked.text.contains(QStringLiteral("АСПИРИН"))) << asked.text.toStdString();
    // "Нет" makes no order file, adds nothing to the archive, keeps both positions and returns
    // focus to the grid.
    EXPECT_TRUE(orderFiles().isEmpty());
    EXPECT_EQ(archivedOrders(), 3);
    EXPECT_EQ(w->table()->recNo(), bandage);
    EXPECT_EQ(QApplication::focusWidget(), w->dbGrid());
    EXPECT_EQ(w->PositionCount(), 2);

    fake.messages().shown.clear();
    // "Да": the same question is shown, then the order is made, archived as the fourth order, and
    // its positions are cleared.
    fake.messages().answers = {true};
    create(w);
    ASSERT_EQ(fake.messages().shown.size(), 1u);
    EXPECT_EQ(orderFiles().size(), 1);
    EXPECT_EQ(archivedOrders(), 4);
    EXPECT_EQ(w->PositionCount(), 0);
    EXPECT_TRUE(main.status.startsWith(QStringLiteral("Заказ № 4 сформирован"))) << main.status.toStdString();
}

// Nothing is asked when nothing looks wrong or the check is off; each rule
// names the position with its reason; the sum limit is a setting.
TEST_F(Assistant, WhatIsAskedBeforeTheOrderIsMade)
{
    // Each case types one quantity and answers "no" to any question.
    struct Case {
        const char *name;
        const char *quantity;
        int checkOrder; // -1: not in the settings file
        int checkSum; // -1: not in the settings file
        const char *asked; // empty: nothing asked, the order is made
    };
    // Sums at price 10: 1001 × 10 = 10 010 is over the default limit of 10 000, and 6 × 10 = 60 is
    // over a set limit of 50; 9 is over the stock of 8.
    const std::vector<Case> cases = {
        {"usual quantity", "3", -1, -1, ""},
        {"ten times the usual, check off", "40", 0, -1, ""},
        {"ten times the usual, check on", "40", 1, -1, "БИНТ — 40 шт., обычно 4 шт."},
        {"sum above the default limit", "1001", -1, -1, "сумма 10 010,00 больше 10 000,00"},
        {"sum above the set limit", "6", -1, 50, "БИНТ — сумма 60,00 больше 50,00"},
        {"above the stock", "9", -1, -1, "БИНТ — 9 шт., а в наличии 8"},
        {"ordered two days ago", "1", -1, -1, "ВАТА — уже заказан"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bandage (code 100) was ordered 4, 3 and 4 between 60 and 20 days ago; the cotton
        // (code 300) was ordered two days ago.
        writeArchive({{1, 1, today.addDays(-60)},
                      {2, 2, today.addDays(-40)},
                      {3, 3, today.addDays(-20)},
                      {4, 4, today.addDays(-2)}},
                     {{1, 100, 4}, {2, 100, 3}, {3, 100, 4}, {4, 300, 3}});
        createPrices({{.name = QStringLiteral("БИНТ"), .price1 = 10, .code = 100, .qnt = 8},
                      {.name = QStringLiteral("ВАТА"), .price1 = 1, .code = 300, .qnt = 100}});
        // A -1 writes an empty value for the setting.
        settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("CheckOrder"),
                               c.checkOrder < 0 ? QString() : QString::number(c.checkOrder));
        settings().writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("CheckSum"),
                               c.checkSum < 0 ? QString() : QString::number(c.checkSum));
        ordering_windows::TOrderFrm *w = open();
        // Only the cotton case moves down to the second row; every other case types into the
        // bandage row.
        const bool bandage = QString::fromUtf8(c.asked).startsWith(QStringLiteral("ВАТА")) == false;
        if (!bandage)
            strike(w->dbGrid(), {key(Qt::Key_Down)});
        typeQuantity(w, c.quantity);
        const QStringList before = orderFiles();
        fake.messages().shown.clear();
        fake.messages().answers = {false};
        create(w);
        const QString asked = QString::fromUtf8(c.asked);
        if (asked.isEmpty()) {
            EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'|').toStdString();
            EXPECT_EQ(orderFiles().size(), before.size() + 1);
        } else {
            ASSERT_EQ(fake.messages().shown.size(), 1u);
            // Non-breaking spaces are replaced, so a sum with a group separator such as "10
            // 010,00" compares with the plain text.
            const QString text = QString(fake.messages().shown.front().text).replace(QChar(0x00a0), u' ');
            EXPECT_TRUE(text.contains(asked)) << text.toStdString();
            // Answering "no" leaves the set of order files unchanged.
            EXPECT_EQ(orderFiles(), before);
        }
        // Each case closes its window, so the next case can replace the archive and the price
        // file.
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "ПРЕДЛОЖЕНИЕ": the months remembered, a proposal typed over, and
// "Перенести в заказ" adding to the order as typing does.
TEST_F(Assistant, ProposalIsEditedAndTransferredIntoTheOrder)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    // Orders 1 and 2 are last month and order 3 this month; code 200 has 6 in each order, code 100
    // has 4 and 2, code 300 has 1 twice, and code 400 has 9 once.
    writeArchive(
        {{1, 1, lastMonth}, {2, 2, lastMonth.addDays(10)}, {3, 3, thisMonth}},
        {{1, 100, 4}, {3, 100, 2}, {1, 200, 6}, {2, 200, 6}, {3, 200, 6}, {1, 300, 1}, {2, 300, 1}, {2, 400, 9}});
    createPrices({{.name = QStringLiteral("АСПИРИН"), .zak = 1, .price1 = 2.5, .code = 200, .qnt = 100},
                  {.name = QStringLiteral("БИНТ"), .price1 = 10, .code = 100, .qnt = 3},
                  {.name = QStringLiteral("ГОРЧИЧНИК"), .price1 = 1, .code = 400, .qnt = 100}});
    // The months setting is written before the window opens, and the spin box must start from it.
    settings().writeInteger(QStringLiteral("ПРЕДЛОЖЕНИЕ"), QStringLiteral("Months"), 2);
    ordering_windows::TProposalFrm *p = ordering_windows::OpenProposalWindow(main, pricePath, dir.path());
    ASSERT_NE(p, nullptr) << fake.messages().texts().join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    main.area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(p->frame()));
    // The main area is made the active window, so the key presses below reach the proposal.
    QApplication::setActiveWindow(&main.area);
    auto *months = named<QSpinBox>(p, "sbMonths");
    EXPECT_EQ(months->value(), 2);

    // Each row is given as Name|Usual|InOrder|Proposed|Price|Sum, joined with "|".
    const auto rows = [p] {
        QStringList out;
        const ordering_windows::ProposalModel &m = p->model();
        for (int row = 0; row < m.rowCount(); ++row) {
            QStringList cells;
            for (int column :
                 {int(ordering_windows::ProposalModel::Name), int(ordering_windows::ProposalModel::Usual),
                  int(ordering_windows::ProposalModel::InOrder), int(ordering_windows::ProposalModel::Proposed),
                  int(ordering_windows::ProposalModel::Price), int(ordering_windows::ProposalModel::Sum)})
                cells << m.index(row, column).data().toString();
            out << cells.join(u'|');
        }
        return out;
    };
    // Аспирин 18 in 2 months, 1 in the order: 8; бинт 6: 3; горчичник once only.
    EXPECT_EQ(rows(),
              QStringList({QStringLiteral("АСПИРИН|6|1|8|2,50|20,00"), QStringLiteral("БИНТ|3|0|3|10,00|30,00"),
                           QStringLiteral("Старое имя 300|1|||нет в прайсе|")}));
    // The month totals behind the aspirin row: 12 last month (6 + 6) and 6 this month.
    EXPECT_EQ(p->model().index(0, ordering_windows::ProposalModel::Months).data(Qt::UserRole).toList(),
              QVariantList({12.0, 6.0}));
    // 8 × 2,50 = 20,00 plus 3 × 10,00 = 30,00 makes the total 50,00.
    EXPECT_EQ(p->totalText(), QStringLiteral("Итого: 2 поз. на сумму 50,00"));

    // One month more, remembered; then the bandage typed down to 1.
    months->setFocus();
    // Raising the months to 3 is stored in the settings at once and recomputes the aspirin
    // proposal to 5, making 12,50.
    QTest::keyClick(months, Qt::Key_Up);
    EXPECT_EQ(settings().readInteger(QStringLiteral("ПРЕДЛОЖЕНИЕ"), QStringLiteral("Months"), 0), 3);
    EXPECT_EQ(rows().at(0), QStringLiteral("АСПИРИН|6|1|5|2,50|12,50"));
    // Tab moves from the spin box to the table, on the aspirin row's proposed cell.
    QTest::keyClick(months, Qt::Key_Tab);
    auto *table = named<QTableView>(p, "tvProposal");
    ASSERT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentIndex(), p->model().index(0, ordering_windows::ProposalModel::Proposed));
    // Down to the bandage row, 1 typed: its sum becomes 10,00, and the total 12,50 + 10,00 =
    // 22,50.
    strike(table, {key(Qt::Key_Down), typed("1"), key(Qt::Key_Return)});
    EXPECT_EQ(rows().at(1), QStringLiteral("БИНТ|3|0|1|10,00|10,00"));
    EXPECT_EQ(p->totalText(), QStringLiteral("Итого: 2 поз. на сумму 22,50"));

    // Tab from the table to "Перенести в заказ", Space presses it.
    strike(table, {key(Qt::Key_Tab)});
    ASSERT_EQ(QApplication::focusWidget(), named<QWidget>(p, "btTransfer"));
    // Space on the focused button presses "Перенести в заказ".
    strike(table, {key(Qt::Key_Space)});
    // Flushing deferred deletes removes the proposal window before its absence is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main.childExists(QStringLiteral("ПРЕДЛОЖЕНИЕ")))
        << main.status.toStdString() << fake.messages().texts().join(u'|').toStdString()
        << QApplication::focusWidget()->objectName().toStdString();
    auto *order = qobject_cast<ordering_windows::TOrderFrm *>(main.findChildByCaption(QStringLiteral("ЗАКАЗ")));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->dbGrid()->tableModel()->rowCount(), 2);
    EXPECT_EQ(order->PositionCount(), 2);
    // Aspirin had 1 in the order and gets 5 more, so the order holds 6 × 2,5 + 1 × 10 = 25, while
    // the status reports only the 22,50 transferred.
    EXPECT_DOUBLE_EQ(order->OrderSum(), 6 * 2.5 + 1 * 10);
    EXPECT_EQ(order->orderBarText(ordering_windows::TOrderFrm::OrderBarPanel::Sum), QStringLiteral("25"));
    EXPECT_TRUE(order->isOrderPageVisible());
    EXPECT_TRUE(main.status.startsWith(QStringLiteral("В заказ перенесено 2 поз. на сумму 22,50")))
        << main.status.toStdString();
}

// An archive that cannot be read is said, naming the file; no window opens.
TEST_F(Assistant, DamagedArchiveOpensNoProposal)
{
    writeArchive({{1, 1, today}}, {{1, 100, 1}});
    createPrices({{.name = QStringLiteral("БИНТ"), .price1 = 10, .code = 100}});
    // The positions archive is overwritten with bytes that are not a table.
    QFile positions(file(QStringLiteral("ArchivPos.dbf")));
    ASSERT_TRUE(positions.open(QIODevice::WriteOnly | QIODevice::Truncate));
    positions.write("garbage, no table");
    positions.close();
    EXPECT_EQ(ordering_windows::OpenProposalWindow(main, pricePath, dir.path()), nullptr);
    // Exactly one error is shown, and it names ArchivPos.dbf.
    ASSERT_EQ(fake.messages().errors().size(), 1);
    EXPECT_TRUE(fake.messages().errors().front().contains(QStringLiteral("ArchivPos.dbf")))
        << fake.messages().errors().front().toStdString();
    EXPECT_FALSE(main.childExists(QStringLiteral("ПРЕДЛОЖЕНИЕ")));
}

} // namespace
