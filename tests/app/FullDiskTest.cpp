// The program on a demo installation whose disk has no byte free: starting
// it, opening the price list, choosing and typing, trying an order and
// closing leave the settings files with every line they had and the price
// list readable; the user is told that the disk is full.
#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform/fake/FakePlatform.h"
#include "tables/Table.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kx::testsupport::named;
using kx::testsupport::SmallDisk;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason();
        folder = disk.path(QStringLiteral("KXOrders"));
        demo::DemoOptions options;
        options.priceRows = 40;
        demo::createDemoInstallation(folder, options);
        config::setProgramFolder(folder);
    }
    void TearDown() override
    {
        frm.reset();
        config::setProgramFolder(QString());
    }

    QString price() const { return folder + QStringLiteral("/IN/price.dbf"); }
    QStringList settingsFiles() const { return {config::settingsFileName(), config::propertiesFileName()}; }
    std::vector<QByteArray> snapshot() const
    {
        std::vector<QByteArray> out;
        for (const QString &file : settingsFiles())
            out.push_back(bytesOf(file));
        return out;
    }
    std::uint32_t priceRows() const
    {
        tables::Table table(price());
        table.setReadOnly(true);
        table.open();
        return table.recordCount();
    }

    void start()
    {
        frm = std::make_unique<app::TMainFrm>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        frm->ActionList1Update();
    }
    ordering_windows::TOrderFrm *open(const char *action, const QString &caption)
    {
        frm->ActionList1Update();
        named<QAction>(frm, action)->trigger();
        QTest::qWait(1);
        auto *w = qobject_cast<ordering_windows::TOrderFrm *>(frm->findChildByCaption(caption));
        if (w) {
            frm->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->frame()));
            w->dbGrid()->setFocus();
        }
        return w;
    }
    void closeAll()
    {
        frm->mdiArea().closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frm->close();
        frm.reset();
        QApplication::processEvents(); // the queued reports
    }
    // Picks the consignee and the markup `downs` entries further and types a
    // quantity into the current row.
    void chooseAndType(ordering_windows::TOrderFrm *w, int downs, const char *quantity)
    {
        for (const char *combo : {"cbPODR", "cbPay"}) {
            auto *box = named<QComboBox>(w, combo);
            box->setFocus();
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(box, Qt::Key_Down);
        }
        w->dbGrid()->setFocus();
        QTest::keyClick(w->dbGrid(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(quantity));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    bool toldDiskFull()
    {
        for (const QString &text : fake.messages().texts())
            if (text.contains(QStringLiteral("На диске нет места")))
                return true;
        return false;
    }

    SmallDisk disk{16 * 1024 * 1024};
    QString folder;
    platform::fake::FakePlatform fake;
    std::unique_ptr<app::TMainFrm> frm;
};

// The first opening adds the quantity column by a restructure, which finds
// no room: the price list stays as it was.
TEST_F(FullDisk, OpeningThePriceListThatNeedsARestructure)
{
    const std::vector<QByteArray> settings = snapshot();
    const QByteArray list = bytesOf(price());
    ASSERT_GT(disk.fill(), 0);

    start();
    open("acnPriceFull", QStringLiteral("ПРАЙС"));
    closeAll();

    EXPECT_EQ(snapshot(), settings);
    EXPECT_EQ(bytesOf(price()), list);
    EXPECT_EQ(priceRows(), 40u);
    EXPECT_TRUE(toldDiskFull()) << fake.messages().texts().join(u'|').toStdString();
}

TEST_F(FullDisk, ChoosingTypingAndOrderingKeepEverySetting)
{
    // Once with room: the quantity column is added, a consignee and a markup
    // chosen and a quantity typed, so that an order can be made.
    start();
    ordering_windows::TOrderFrm *w = open("acnPriceFull", QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr) << fake.messages().texts().join(u'|').toStdString();
    chooseAndType(w, 2, "3");
    closeAll();
    ASSERT_TRUE(fake.messages().texts().isEmpty()) << fake.messages().texts().join(u'|').toStdString();
    const std::vector<QByteArray> settings = snapshot();
    ASSERT_GT(disk.fill(), 0);

    start();
    w = open("acnPriceFull", QStringLiteral("ПРАЙС"));
    ASSERT_NE(w, nullptr) << fake.messages().texts().join(u'|').toStdString();
    chooseAndType(w, 1, "5");
    frm->mdiArea().closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ordering_windows::TOrderFrm *order = open("acnOrder", QStringLiteral("ЗАКАЗ"));
    ASSERT_NE(order, nullptr) << fake.messages().texts().join(u'|').toStdString();
    auto *create = named<QAction>(order, "acnCreateOrder");
    order->acnCreateOrderUpdate();
    ASSERT_TRUE(create->isEnabled());
    create->trigger();
    closeAll();

    EXPECT_EQ(snapshot(), settings);
    EXPECT_EQ(priceRows(), 40u);
    // No half order and no temporary file in the program folder.
    EXPECT_EQ(
        QDir(folder).entryList({QStringLiteral(".*.kx*"), QStringLiteral("orderN.dbf")}, QDir::Files | QDir::Hidden),
        QStringList());
    EXPECT_TRUE(toldDiskFull()) << fake.messages().texts().join(u'|').toStdString();
}

} // namespace
