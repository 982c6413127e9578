/*
 * Checks the generated demo installation: the raw bytes and records of its price table, its
 * settings files, its prescription drug list, and the main and recipe windows opened on it. The
 * installation is written once for the suite and shared. Tests that start the main window set the
 * program folder first and clear it afterwards, with the window in an inner scope so it is
 * destroyed before the folder is reset. The first test also requires that a second creation throws
 * and leaves the price table unchanged byte for byte.
 */
#include "demo/DemoInstallation.h"
#include "app/uMainFrm.h"
#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "config/TableEntry.h"
#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "platform/fake/FakePlatform.h"
#include "prescriptions_windows/uPrescrFrm.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tests/support/WindowTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One demo installation for the whole suite: writing it takes a moment.
class DemoInstallation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        demo::DemoOptions options;
        // The record count check below expects exactly these 400 rows.
        options.priceRows = 400;
        demo::createDemoInstallation(dir_->path(), options);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static QString path(const QString &relative) { return dir_->path() + u'/' + relative; }

    static QTemporaryDir *dir_;
};

QTemporaryDir *DemoInstallation::dir_ = nullptr;

TEST_F(DemoInstallation, IsRefusedASecondTime)
{
    EXPECT_TRUE(demo::holdsInstallation(dir_->path()));
    // The bytes are captured before the refused attempt, so the comparison after it shows that the
    // failing call wrote nothing into the price table.
    const QByteArray before = [] {
        QFile f(path(QStringLiteral("IN/price.dbf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_THROW(demo::createDemoInstallation(dir_->path()), std::exception);
    QFile f(path(QStringLiteral("IN/price.dbf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DemoInstallation, PriceListIsUnmarkedDosCyrillicWithPricesPerMarkup)
{
    QFile raw(path(QStringLiteral("IN/price.dbf")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Byte 29 of a dBASE header is the language driver byte; zero means the file declares no code
    // page.
    EXPECT_EQ(bytes.at(29), '\0'); // no code page mark
    // "Аптека"-style Cyrillic in code page 866 lies in 0x80..0xAF and 0xE0..0xEF.
    const QByteArray cp866Word = codepages::CodePage::byNumber(866).encode(QStringLiteral("табл."));
    // The word encoded in code page 866 must occur literally in the file, which holds when text
    // fields were written in that code page.
    EXPECT_TRUE(bytes.contains(cp866Word));

    tables::Table price(path(QStringLiteral("IN/price.dbf")));
    price.open();
    EXPECT_EQ(price.recordCount(), 400u);
    int newRows = 0;
    for (price.first(); !price.eof(); price.next()) {
        const double constA = price.field(u"CONSTA").asFloat();
        const double constB = price.field(u"CONSTB").asFloat();
        // Each PRICEn must satisfy (PRICEn - CONSTB) / CONSTA = 9 + n within 0.06. With CONSTA 1.5
        // and CONSTB 2, for example, PRICE3 must lie near 2 + 1.5 * 12 = 20.
        for (int step = 1; step <= 5; ++step) {
            const double shown = price.field(QStringLiteral("PRICE%1").arg(step)).asFloat();
            // The displayed markup (price - ConstB) / ConstA gives 9 + step.
            ASSERT_NEAR((shown - constB) / constA, 9 + step, 0.06) << price.recNo();
        }
        // A total above zero after the loop shows that at least one row carries the new-arrival
        // flag.
        newRows += int(price.field(u"NEWFLG").asInteger());
        ASSERT_FALSE(price.field(u"NAME").asString().isEmpty());
    }
    EXPECT_GT(newRows, 0);
}

TEST_F(DemoInstallation, SettingsFilesAreInPlace)
{
    const config::IniFile order(path(QStringLiteral("Order.ini")));
    EXPECT_EQ(order.readString(QStringLiteral("Association"), QStringLiteral("NumZ")), QStringLiteral("@номер заказа"));
    // The section was read above as "Association" and here as "association", so this also requires
    // section names to match regardless of letter case, as PRICE.DBF and price.dbf do below.
    EXPECT_EQ(order.readSection(QStringLiteral("association")).size(), 10);
    const config::IniFile properties(path(QStringLiteral("properties.ini")));
    const config::TableEntry zak =
        config::TableEntry::parse(properties.readString(QStringLiteral("PRICE.DBF"), QStringLiteral("Zak")));
    EXPECT_FALSE(zak.readOnly());
    const config::TableEntry id =
        config::TableEntry::parse(properties.readString(QStringLiteral("price.dbf"), QStringLiteral("IDRow")));
    EXPECT_TRUE(id.key());
    EXPECT_EQ(config::IniFile(path(QStringLiteral("NoGridElm.ini"))).readSection(QStringLiteral("Objects")).size(), 6);
    // -1 is returned when the key is missing, so a missing DeltaEx cannot pass against 9.
    EXPECT_EQ(config::IniFile(path(QStringLiteral("KXOrders.ini")))
                  .readInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("DeltaEx"), -1),
              9);

    tables::Table templ(path(QStringLiteral("order.dbf")));
    templ.open();
    for (const char *field : {"NumZ", "DateZ", "CodePst", "PayID", "Date", "Podr", "Qnt", "Price", "PodrCD", "Comment"})
        EXPECT_TRUE(templ.hasField(QString::fromLatin1(field))) << field;
}

TEST_F(DemoInstallation, LongComponentListsContinueInComponent2)
{
    tables::Table drugs(path(QStringLiteral("Prescription/PharmCom.dbf")));
    drugs.open();
    bool continued = false;
    // COMPONENT1 followed directly by COMPONENT2 must contain ": " for every drug, and continued
    // turns true once any row uses COMPONENT2.
    for (drugs.first(); !drugs.eof(); drugs.next()) {
        const QString list = drugs.field(u"COMPONENT1").asString() + drugs.field(u"COMPONENT2").asString();
        EXPECT_TRUE(list.contains(QStringLiteral(": "))) << list.toStdString();
        continued = continued || !drugs.field(u"COMPONENT2").asString().isEmpty();
    }
    EXPECT_TRUE(continued);
}

TEST_F(DemoInstallation, MainWindowStartsOnIt)
{
    // The fake platform exists before the window, and its list of shown messages must stay empty,
    // so a start on the demo shows no message at all.
    platform::fake::FakePlatform fake;
    config::setProgramFolder(dir_->path());
    {
        app::TMainFrm frm;
        frm.ActionList1Update();
        EXPECT_EQ(frm.windowTitle(), app::TMainFrm::baseCaption() + QStringLiteral("(Аптека №12 \"Здоровье\")"));
        EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(&frm, "pmReference")),
                  QStringList({QStringLiteral("Страны"), QStringLiteral("Производители"),
                               QStringLiteral("Подразделения"), QStringLiteral("Наценки")}));
        ASSERT_EQ(kx::testsupport::named<QMenu>(&frm, "pmInvoice")->actions().size(), 1);
        EXPECT_TRUE(kx::testsupport::named<QMenu>(&frm, "pmInvoice")
                        ->actions()
                        .at(0)
                        ->text()
                        .startsWith(QStringLiteral("Накладная №")));
        EXPECT_TRUE(
            app::menuTexts(*kx::testsupport::named<QMenu>(&frm, "pmPrice")).contains(QStringLiteral("Рецепты")));
        EXPECT_TRUE(
            app::menuTexts(*kx::testsupport::named<QMenu>(&frm, "pmPrice")).contains(QStringLiteral("Наркотика")));
        EXPECT_TRUE(kx::testsupport::named<QAction>(&frm, "acnOrder")->isEnabled());
        EXPECT_TRUE(kx::testsupport::named<QAction>(&frm, "acnArchive")->isEnabled());
        EXPECT_TRUE(kx::testsupport::named<QAction>(&frm, "acnInvoice")->isEnabled());
        EXPECT_FALSE(kx::testsupport::named<QAction>(&frm, "acnSend")->isEnabled()); // nothing prepared yet
        // The main window must open at 960 by 640.
        EXPECT_EQ(frm.size(), QSize(960, 640));
        EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'\n').toStdString();
    }
    // Checked outside the scope, after the main window has been destroyed.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Prescription/prescr.dbf"))));
    config::setProgramFolder(QString());
}

TEST_F(DemoInstallation, RecipesOpenWithTheDrugPickerOnTheNameColumn)
{
    platform::fake::FakePlatform fake;
    config::setProgramFolder(dir_->path());
    {
        app::TMainFrm frm;
        kx::testsupport::named<QAction>(&frm, "acnPrescription")->trigger();
        auto *window =
            qobject_cast<prescriptions_windows::TPrescrFrm *>(frm.findChildByCaption(QStringLiteral("Рецепты")));
        ASSERT_NE(window, nullptr);
        frm.ActionList1Update();
        // The refresh after opening must disable acnPrescription while its window is open.
        EXPECT_FALSE(kx::testsupport::named<QAction>(&frm, "acnPrescription")->isEnabled());
        grid::DBGrid *grid = window->dbGrid();
        const int name = grid->findColumn(QStringLiteral("Name"));
        ASSERT_GE(name, 0);
        // The Name column offers an edit button and drops its list down on its own.
        EXPECT_TRUE(grid->tableModel()->column(name).editButton);
        EXPECT_TRUE(grid->tableModel()->column(name).autoDropDown);
        EXPECT_EQ(grid->columnTitle(name), QStringLiteral("Препарат"));
        // The demo's one prescription was sent: the unsent view is empty.
        EXPECT_EQ(grid->tableModel()->rowCount(), 0);
        EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'\n').toStdString();
    }
    config::setProgramFolder(QString());
}

} // namespace
