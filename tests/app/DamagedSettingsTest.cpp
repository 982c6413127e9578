// Settings files the program cannot understand, on the demo installation:
// the program starts with the defaults, says so once per file, and leaves
// both files exactly as they were, whatever the user does.
#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "grid/DBGrid.h"
#include "ordering_windows/uOrderFrm.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/CaseNames.h"
#include "tests/support/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kx::testsupport::named;

// A file that cannot be opened reads as empty, so a settings file deleted by the program shows up
// as a mismatch in the final comparisons.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT failure in this void helper returns only from the helper; the test body goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A named way to spoil a file: apply receives the file's current bytes and returns the damaged
// content.
struct Damage {
    const char *name;
    std::function<QByteArray(const QByteArray &)> apply;
};

const Damage kDamages[] = {
    {"binary garbage",
     [](const QByteArray &) {
         // Sixteen fixed bytes that do not depend on the file; the explicit length keeps the
         // embedded zero bytes.
         return QByteArray("\x7F"
                           "ELF\x02\x01\x01\0\0\0\xFF\xFE\r\n\x01\x02",
                           16);
     }},
    {"cut in a line", [](const QByteArray &text) { return text.left(text.indexOf("Zak") + 2); }},
    {"broken UTF-8", [](const QByteArray &text) { return "\xEF\xBB\xBF" + text.left(40) + "\xC3\x28\r\n"; }},
};

class DamagedSettings : public ::testing::TestWithParam<Damage> {
protected:
    // Each case gets a fresh installation in its own temporary folder, so damage from one case
    // never reaches the next.
    void SetUp() override
    {
        demo::DemoOptions options;
        options.priceRows = 40;
        demo::createDemoInstallation(dir.path(), options);
        config::setProgramFolder(dir.path());
    }
    void TearDown() override
    {
        frm.reset();
        config::setProgramFolder(QString());
    }

    QTemporaryDir dir;
    platform::fake::FakePlatform fake;
    std::unique_ptr<app::TMainFrm> frm;
};

TEST_P(DamagedSettings, AreReportedOnceAndLeftAsTheyWere)
{
    const QString properties = config::propertiesFileName();
    const QString settings = config::settingsFileName();
    // The price list needs its quantity column and window entries first.
    put(properties, GetParam().apply(bytesOf(properties)));
    put(settings, GetParam().apply(bytesOf(settings)));
    // Both files are read back after damaging, so the final comparison is against exactly what was
    // written.
    const QByteArray damagedProperties = bytesOf(properties);
    const QByteArray damagedSettings = bytesOf(settings);

    frm = std::make_unique<app::TMainFrm>();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    frm->ActionList1Update();
    named<QAction>(frm, "acnPriceFull")->trigger();
    QTest::qWait(1);
    // In the price window, a different consignee is picked and a grid column is resized, actions
    // that could give the program cause to save settings. If the window did not open, the block is
    // skipped and the file checks still apply.
    if (auto *w = qobject_cast<ordering_windows::TOrderFrm *>(frm->findChildByCaption(QStringLiteral("ПРАЙС")))) {
        frm->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->frame()));
        auto *consignee = named<QComboBox>(w, "cbPODR");
        consignee->setFocus();
        QTest::keyClick(consignee, Qt::Key_Down);
        w->dbGrid()->setColumnWidth(1, 200);
    }
    // Subwindows, then the main window, are closed and deleted, so every save on closing has run
    // before the files are compared.
    frm->mdiArea().closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm->close();
    frm.reset();
    QApplication::processEvents();

    EXPECT_EQ(bytesOf(properties), damagedProperties);
    EXPECT_EQ(bytesOf(settings), damagedSettings);
    const QStringList texts = fake.messages().texts();
    for (const QString &file : {properties, settings}) {
        SCOPED_TRACE(file.toStdString());
        const QString notice = QStringLiteral("Файл настроек %1 не читается или повреждён").arg(file);
        // Exactly one notice per file: none means the damage went unreported, two means it was
        // reported again.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(notice); }), 1)
            << texts.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedSettings, ::testing::ValuesIn(kDamages), kx::testsupport::byName);

} // namespace
