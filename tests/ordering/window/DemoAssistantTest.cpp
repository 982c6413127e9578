// The ordering assistant on the demo installation, through the program's main
// window: the proposal has something to propose on a first start, goes into
// the order, and "Сформировать" then asks "Проверьте заказ".
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "ordering_windows/ProposalModel.h"
#include "ordering_windows/uOrderFrm.h"
#include "ordering_windows/uProposalFrm.h"
#include "platform/fake/FakePlatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kx::testsupport::named;

// The demo installation is generated at run time with 300 price rows, so the expectations are
// counts taken from the proposal model rather than fixed names.
TEST(DemoAssistant, FirstStartProposesAnOrderThatIsThenQuestioned)
{
    kx::testsupport::LocaleScope locale{QLocale::c()};
    QTemporaryDir dir;
    // The fake platform records every message shown and answers questions from its answers list,
    // which this test sets further down.
    platform::fake::FakePlatform fake;
    demo::DemoOptions options;
    options.priceRows = 300;
    demo::createDemoInstallation(dir.path(), options);
    // The program folder points at the temporary installation until it is cleared at the end of
    // the test.
    config::setProgramFolder(dir.path());
    {
        // The main window lives in an inner scope, so it is destroyed before the program folder is
        // reset to empty.
        app::TMainFrm frm;
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        QApplication::setActiveWindow(&frm);
        // Refreshes the enabled state of the actions, so the check on acnProposal sees the current
        // state.
        frm.ActionList1Update();

        QAction *propose = named<QAction>(&frm, "acnProposal");
        ASSERT_TRUE(propose->isEnabled());
        propose->trigger();
        auto *proposal =
            qobject_cast<ordering_windows::TProposalFrm *>(frm.findChildByCaption(QStringLiteral("ПРЕДЛОЖЕНИЕ")));
        // On failure, every message the program showed is printed, to show why no proposal window
        // opened.
        ASSERT_NE(proposal, nullptr) << fake.messages().texts().join(u'|').toStdString();
        const ordering_windows::ProposalModel &model = proposal->model();
        int proposed = 0;
        int gone = 0;
        double sum = 0;
        // proposed counts in-price lines with a positive proposal, gone counts lines no longer in
        // the price list, and sum totals proposed × price over in-price lines, with a missing
        // price counting as 0.
        for (const ordering::ProposalLine &line : model.lines()) {
            if (line.inPrice && line.proposed > 0)
                ++proposed;
            gone += line.inPrice ? 0 : 1;
            sum += line.inPrice ? line.proposed * line.row.price.value_or(0) : 0;
        }
        EXPECT_GE(proposed, 10);
        EXPECT_GE(gone, 1) << "a drug the list no longer holds";
        // The last row is a line that is not in the price list, so such lines sort after all the
        // others.
        EXPECT_EQ(model.index(model.rowCount() - 1, ordering_windows::ProposalModel::Price).data().toString(),
                  QStringLiteral("нет в прайсе"));

        QTest::mouseClick(named<QAbstractButton>(proposal, "btTransfer"), Qt::LeftButton);
        // Deferred deletes are flushed, so the proposal window closed by the transfer is really
        // gone before childExists looks for it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frm.childExists(QStringLiteral("ПРЕДЛОЖЕНИЕ")));
        auto *order = qobject_cast<ordering_windows::TOrderFrm *>(frm.findChildByCaption(QStringLiteral("ЗАКАЗ")));
        ASSERT_NE(order, nullptr);
        // Only lines with a positive proposal go into the order, so its row and position counts
        // equal proposed.
        EXPECT_EQ(order->dbGrid()->tableModel()->rowCount(), proposed);
        EXPECT_EQ(order->PositionCount(), proposed);
        // The tolerance allows up to a cent per position for rounding.
        EXPECT_NEAR(order->OrderSum(), sum, 0.01 * proposed);

        // Choices made, "Сформировать": yesterday's drugs are in the proposal.
        for (QComboBox *combo : {named<QComboBox>(order, "cbPODR"), named<QComboBox>(order, "cbPay")}) {
            // The combo gets focus first, so the two Down presses reach it and select an entry;
            // with the consignee and the payment chosen, "Сформировать" can be enabled.
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
            QTest::keyClick(combo, Qt::Key_Down);
        }
        order->acnCreateOrderUpdate();
        ASSERT_TRUE(named<QAction>(order, "acnCreateOrder")->isEnabled());
        // The single question is answered "no", so no order is made.
        fake.messages().answers = {false};
        named<QAction>(order, "acnCreateOrder")->trigger();
        ASSERT_EQ(fake.messages().shown.size(), 1u) << fake.messages().texts().join(u'|').toStdString();
        EXPECT_EQ(fake.messages().shown.front().title, QStringLiteral("Проверьте заказ"));
        EXPECT_TRUE(fake.messages().shown.front().text.contains(QStringLiteral("уже заказан")))
            << fake.messages().shown.front().text.toStdString();
        // With "no" answered, no Z*.dbf order file may appear in Out.
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Out"))).entryList({QStringLiteral("Z*.dbf")}).isEmpty());
        // Sub-windows are closed while the main window still exists.
        frm.mdiArea().closeAllSubWindows();
    }
    config::setProgramFolder(QString());
}

} // namespace
