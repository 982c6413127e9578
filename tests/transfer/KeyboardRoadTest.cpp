// The whole order road on the demo installation with keys only: the price
// list, consignee and markup, a drug found, a quantity, the order made and
// sent to the demo's own file:// distributor. No action is triggered and no
// widget is clicked: every step is a key going where the focus is.
#include "tests/support/WindowTestSupport.h"

#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "exchange/UploadSteps.h"
#include "exchange_windows/uFtpFrm.h"
#include "grid/DBGrid.h"
#include "grid/FindBar.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform/fake/FakePlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using kx::testsupport::key;
using kx::testsupport::named;
using kx::testsupport::strike;
using kx::testsupport::typed;

constexpr int kTransferWaitMs = 30000;

class KeyboardRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::DemoOptions options;
        options.priceRows = 300;
        demo::createDemoInstallation(dir.path(), options);
        base = dir.path() + u'/';
        QFile::copy(QStringLiteral(KX_TRANSFER_LIBRARY), base + QStringLiteral("libKXOrder.so"));
        config::setProgramFolder(base);
        fake.connectivity().connected = true;
        // A first opening: neither consignee nor markup chosen yet.
        const config::IniFile settings(config::settingsFileName());
        settings.writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), -1);
        settings.writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer"), QString());
        settings.writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), -1);
        settings.writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercent"), QString());
    }
    void TearDown() override
    {
        frm.reset();
        config::setProgramFolder(QString());
    }

    // One key where the focus is, then the program idles as after a real key.
    void press(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frm.get();
        QTest::keyClick(target, Qt::Key(k), mods);
        QTest::qWait(5);
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    QString focusName() const { return focus() ? focus()->objectName() : QStringLiteral("(none)"); }

    QTemporaryDir dir;
    QString base;
    platform::fake::FakePlatform fake;
    std::unique_ptr<app::TMainFrm> frm;
};

TEST_F(KeyboardRoad, PriceListToSentOrder)
{
    frm = std::make_unique<app::TMainFrm>();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    QApplication::setActiveWindow(frm.get());
    frm->ActionList1Update();

    // F2: the price list, its grid ready for keys.
    press(Qt::Key_F2);
    auto *price = qobject_cast<ordering_windows::TOrderFrm *>(frm->findChildByCaption(QStringLiteral("ПРАЙС")));
    ASSERT_NE(price, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == price->dbGrid(); }, 2000)) << focusName().toStdString();

    // Shift+Tab leaves the grid upwards: the find field, the markup, the consignee.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), QStringLiteral("edFind"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), QStringLiteral("cbPay"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("cbPODR"));
    press(Qt::Key_Down); // the first consignee
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("cbPay"));
    press(Qt::Key_Down); // the first markup
    const config::IniFile settings(config::settingsFileName());
    EXPECT_NE(settings.readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), -1), -1);
    EXPECT_NE(settings.readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActivePercentID"), -1), -1);

    // Tab back down to the grid, then Ctrl+F, the drug's name, Escape.
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("edFind"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), price->dbGrid());
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focusName(), QStringLiteral("edFind"));
    strike(price, {typed("кардиомагнил")});
    press(Qt::Key_Escape);
    ASSERT_EQ(focus(), price->dbGrid());
    ASSERT_TRUE(price->table()->field(u"Name").asString().startsWith(QStringLiteral("Кардиомагнил")))
        << price->table()->field(u"Name").asString().toStdString();

    // Enter goes to the quantity, Enter posts it.
    press(Qt::Key_Return);
    ASSERT_EQ(price->dbGrid()->selectedField().name().toUpper(), QStringLiteral("ZAK"));
    strike(price, {typed("3")});
    press(Qt::Key_Return);
    EXPECT_EQ(price->table()->field(u"Zak").asFloat(), 3);
    EXPECT_EQ(price->PositionCount(), 1);

    // F7: the order; a message to the manager, Tab leaves it; F9 makes the order.
    press(Qt::Key_F7);
    auto *order = qobject_cast<ordering_windows::TOrderFrm *>(frm->findChildByCaption(QStringLiteral("ЗАКАЗ")));
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == order->dbGrid(); }, 2000)) << focusName().toStdString();
    ASSERT_TRUE(order->isOrderPageVisible());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("mmMail"));
    strike(order, {typed("срочно")});
    press(Qt::Key_Tab);
    EXPECT_EQ(named<QPlainTextEdit>(order, "mmMail")->toPlainText(), QStringLiteral("срочно"));
    EXPECT_EQ(focusName(), QStringLiteral("edFind"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), order->dbGrid());
    press(Qt::Key_F9);
    EXPECT_TRUE(frm->statusText().startsWith(QStringLiteral("Заказ № "))) << frm->statusText().toStdString();
    const QStringList made = QDir(base + QStringLiteral("Out")).entryList({QStringLiteral("*.dbf")}, QDir::Files);
    ASSERT_EQ(made.size(), 1) << fake.messages().texts().join(u'|').toStdString();

    // F6 sends; the question is answered Yes (Enter in the real box).
    fake.messages().answers = {true};
    frm->ActionList1Update();
    press(Qt::Key_F6);
    ASSERT_FALSE(fake.messages().shown.empty());
    EXPECT_EQ(fake.messages().shown.back().title, QStringLiteral("Отправка файлов"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *w = qobject_cast<exchange_windows::TFtpFrm *>(frm->findChildByCaption(QStringLiteral("FTP")));
            return w && w->mode() == exchange_windows::TFtpFrm::Started && !w->transferRunning();
        },
        kTransferWaitMs));
    EXPECT_EQ(frm->statusText(), QStringLiteral("Заявки отправлены!"));
    const QStringList sent =
        QDir(base + QStringLiteral("distributor/incoming")).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(sent, QStringList{QStringLiteral("Z12_.zip")});
    EXPECT_TRUE(QDir(base + QStringLiteral("Out")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
}

} // namespace
