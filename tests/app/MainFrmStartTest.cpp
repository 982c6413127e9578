/*
 * Checks what the main window does at start-up. It places itself from KXOrders.ini or a default,
 * picks and creates its work folders, extends the caption from SubCustomer.dbf, builds the table
 * menus from the reference and invoice folders with captions from properties.ini, creates the
 * prescription table, and finishes an interrupted refresh. Each test writes its files into inst_
 * first and then calls start(), so start-up sees exactly those files. Some tests start again to
 * check that what was written stays as it was.
 */
#include "MainFrmFixture.h"
#include "tests/support/WindowTestSupport.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "platform/MessageService.h"
#include "tables/Table.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

namespace {

using windows::WorkFolder;
using K = tables::FieldKind;

// A price list layout with an order quantity column, used for the Outboundn price file.
const tables::FieldSpecs kPriceFields = {{QStringLiteral("NAME"), K::String, 40},
                                         {QStringLiteral("ZAK"), K::Float, 18, 8}};

// Lists the folders in the order of WorkFolders::all(), so it compares position by position with
// defaultFolders.
QStringList allFolders(const app::TMainFrm &frm)
{
    QStringList list;
    for (WorkFolder which : config::WorkFolders::all())
        list << frm.folder(which);
    return list;
}

// The defaults, in the same order, each with a trailing slash. With a base of "/p/", the list
// starts with "/p/IN/".
QStringList defaultFolders(const QString &base)
{
    QStringList list;
    for (const char *name : {"IN", "Out", "Invoice", "Reference", "Archiv", "Prescription", "Outboundn"})
        list << base + QString::fromLatin1(name) + u'/';
    return list;
}

TEST_F(MainFrmTest, WithoutSettingsFileOpensAtDefaultPlaceWithDefaultFoldersCreated)
{
    auto frm = start();
    // Without settings, the window opens at its built-in place and size and creates every default
    // folder. Nothing is written until the window closes.
    EXPECT_EQ(frm->pos(), QPoint(367, 280));
    EXPECT_EQ(frm->size(), QSize(546, 399));
    EXPECT_EQ(allFolders(*frm), defaultFolders(inst_.folder()));
    for (const QString &folder : defaultFolders(inst_.folder()))
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Заказы в ГУП \"ОРЕЛИКС\""));
    EXPECT_TRUE(fake_.messages().shown.empty());
    EXPECT_FALSE(QFileInfo::exists(config::settingsFileName())); // nothing written at start
}

TEST_F(MainFrmTest, StoredGeometryIsAppliedAndTheGeometryIsWrittenOnClose)
{
    inst_.writeIni(QStringLiteral("KXOrders.ini"),
                   QStringLiteral("[Main]\r\nTop=10\r\nLeft=20\r\nWidth=600\r\nHeight=450\r\n"));
    auto frm = start();
    // Left is x and Top is y, so Top=10 and Left=20 give pos (20, 10). Closing writes the moved
    // geometry back, and a restart reads it again.
    EXPECT_EQ(frm->pos(), QPoint(20, 10));
    EXPECT_EQ(frm->size(), QSize(600, 450));
    frm->move(30, 40);
    frm->resize(500, 380);
    frm->close();
    const config::IniFile ini(config::settingsFileName());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), 0), 40);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Left"), 0), 30);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Width"), 0), 500);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Height"), 0), 380);
    auto again = start(); // a restart keeps the place
    EXPECT_EQ(again->pos(), QPoint(30, 40));
    EXPECT_EQ(again->size(), QSize(500, 380));
}

TEST_F(MainFrmTest, StoredFoldersAreUsedWhenTheStoredPriceFolderExists)
{
    inst_.mkdir(QStringLiteral("data/price"));
    inst_.writeIni(
        QStringLiteral("KXOrders.ini"),
        QStringLiteral("[Path]\r\nPrice=%1data/price\r\nOrder=%1data/out/\r\nArchiv=\r\n").arg(inst_.folder()));
    auto frm = start();
    // A stored folder gets a trailing slash added. Invoices, with no key, and Archive, with an
    // empty value, fall back to their defaults. A stored Orders folder that is missing is created.
    EXPECT_EQ(frm->folder(WorkFolder::Price), inst_.path(QStringLiteral("data/price/")));
    EXPECT_EQ(frm->folder(WorkFolder::Orders), inst_.path(QStringLiteral("data/out/")));
    EXPECT_EQ(frm->folder(WorkFolder::Invoices), inst_.path(QStringLiteral("Invoice/"))); // key absent
    EXPECT_EQ(frm->folder(WorkFolder::Archive), inst_.path(QStringLiteral("Archiv/"))); // stored empty
    EXPECT_TRUE(QFileInfo(inst_.path(QStringLiteral("data/out"))).isDir());
}

TEST_F(MainFrmTest, AllFoldersFallBackWhenTheStoredPriceFolderIsMissing)
{
    inst_.mkdir(QStringLiteral("data/out"));
    inst_.writeIni(QStringLiteral("KXOrders.ini"),
                   QStringLiteral("[Path]\r\nPrice=%1nowhere/\r\nOrder=%1data/out/\r\n").arg(inst_.folder()));
    auto frm = start();
    // A missing stored price folder discards every stored folder, even the Orders folder that
    // exists, and the missing one is not created.
    EXPECT_EQ(allFolders(*frm), defaultFolders(inst_.folder()));
    EXPECT_FALSE(QFileInfo::exists(inst_.path(QStringLiteral("nowhere"))));
}

TEST_F(MainFrmTest, FoldersAreCreatedOneLevelDeepOnly)
{
    inst_.mkdir(QStringLiteral("p"));
    inst_.writeIni(QStringLiteral("KXOrders.ini"),
                   QStringLiteral("[Path]\r\nPrice=%1p/\r\nOrder=%1a/b/c/\r\nInvoice=%1inv/\r\n").arg(inst_.folder()));
    auto frm = start();
    // inv is created because its parent exists. a/b/c is not, because neither a nor a/b exists. No
    // message is shown; Send is simply disabled, having no orders folder.
    EXPECT_FALSE(QFileInfo::exists(inst_.path(QStringLiteral("a"))));
    EXPECT_TRUE(QFileInfo(inst_.path(QStringLiteral("inv"))).isDir());
    EXPECT_TRUE(fake_.messages().shown.empty());
    frm->ActionList1Update();
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm, "acnSend")->isEnabled());
}

struct CaptionCase {
    const char *label;
    // The record's IDROW, or an invalid value for a SubCustomer table without records. The "table"
    // field decides whether the table is written at all.
    QVariant idRow; // invalid: table without records; "none": no table
    bool table;
    const char16_t *expected;
};

// The pharmacy name is appended in parentheses when the first record's IDROW is 12 or 0. With -3,
// an empty table or no table, the caption stays plain.
const CaptionCase kCaptionCases[] = {
    {"first record with IDRow 12", 12, true, u"Заказы в ГУП \"ОРЕЛИКС\"(Аптека №1)"},
    {"IDRow 0 counts", 0, true, u"Заказы в ГУП \"ОРЕЛИКС\"(Аптека №1)"},
    {"negative IDRow", -3, true, u"Заказы в ГУП \"ОРЕЛИКС\""},
    {"empty table", QVariant(), true, u"Заказы в ГУП \"ОРЕЛИКС\""},
    {"no table", QVariant(), false, u"Заказы в ГУП \"ОРЕЛИКС\""},
};

class MainFrmCaption : public MainFrmTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(MainFrmCaption, ExtendedByThePharmacyName)
{
    const CaptionCase &c = GetParam();
    if (c.table)
        inst_.writeSubCustomer(c.idRow, QStringLiteral("Аптека №1"));
    auto frm = start();
    EXPECT_EQ(frm->windowTitle().toStdString(), QString::fromUtf16(c.expected).toStdString()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFrmCaption, ::testing::ValuesIn(kCaptionCases), kx::testsupport::byLabel);

TEST_F(MainFrmTest, LookupSubCustomerReadsTheFirstRecord)
{
    auto frm = start();
    // Without the table the lookup gives -1. It reads the file on each call, so a table written
    // after start is seen. Field names match in any case, and an unknown field throws.
    EXPECT_EQ(frm->lookupSubCustomer(QStringLiteral("IDRow")), QVariant(-1));
    inst_.writeSubCustomer(7, QStringLiteral("Аптека"));
    EXPECT_EQ(frm->lookupSubCustomer(QStringLiteral("idrow")).toInt(), 7);
    EXPECT_EQ(frm->lookupSubCustomer(QStringLiteral("Name")).toString(), QStringLiteral("Аптека"));
    EXPECT_THROW(frm->lookupSubCustomer(QStringLiteral("Nope")), std::exception);
}

TEST_F(MainFrmTest, DamagedSubCustomerTableIsReportedAndTheWindowStillOpens)
{
    inst_.writeFile(QStringLiteral("Reference/SubCustomer.dbf"), QByteArray("not a table at all"));
    auto frm = start();
    EXPECT_EQ(frm->windowTitle(), app::TMainFrm::baseCaption());
    // A file that is not a table gives exactly one error, naming the file path. The window still
    // opens, with the plain caption.
    ASSERT_EQ(fake_.messages().errors().size(), 1);
    const QString shown = fake_.messages().errors().at(0);
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Файл таблицы ") + inst_.path(QStringLiteral("Reference/SubCustomer.dbf"))))
        << shown.toStdString();
}

// The caption is the program's own: the X11 platform appends Qt's display
// name to every caption, so the program title is kept apart from it.
TEST_F(MainFrmTest, CaptionIsTheProgramCaptionAlone)
{
    auto frm = start();
    EXPECT_EQ(frm->windowTitle(), app::TMainFrm::baseCaption());
    EXPECT_EQ(platform::applicationTitle(), QStringLiteral("ЗАКАЗ \"ОРЕЛИКС\""));
    EXPECT_NE(QGuiApplication::applicationDisplayName(), platform::applicationTitle());
}

TEST_F(MainFrmTest, TableMenusListTheTablesWithTheirCaptions)
{
    // Section names in properties.ini match in any case, so SUBCUSTOMER.DBF captions
    // SubCustomer.dbf. An empty DBFCaption falls back to the file name. notes.txt is left out.
    // Items follow file-name order, Extra, SubCustomer, WorkScheme, and each tip holds the table's
    // full path.
    inst_.writeTable(QStringLiteral("Reference/WorkScheme.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
    inst_.writeTable(QStringLiteral("Reference/SubCustomer.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
    inst_.writeTable(QStringLiteral("Reference/Extra.DBF"), {{QStringLiteral("IDROW"), K::Integer, 5}});
    inst_.writeFile(QStringLiteral("Reference/notes.txt"), "x");
    inst_.writeTable(QStringLiteral("Invoice/N123.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
    inst_.writeIni(QStringLiteral("properties.ini"),
                   QStringLiteral("[SUBCUSTOMER.DBF]\r\nDBFCaption=Подразделения\r\n[workscheme.dbf]\r\nDBFCaption=\r\n"
                                  "[N123.dbf]\r\nDBFCaption=Накладная 123\r\n"));
    auto frm = start();
    EXPECT_EQ(
        app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmReference")),
        QStringList({QStringLiteral("Extra.DBF"), QStringLiteral("Подразделения"), QStringLiteral("WorkScheme.dbf")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmInvoice")),
              QStringList({QStringLiteral("Накладная 123")}));
    const QAction *item = kx::testsupport::named<QMenu>(frm, "pmReference")->actions().at(1);
    EXPECT_EQ(item->toolTip(), inst_.path(QStringLiteral("Reference/SubCustomer.dbf")));

    // Rebuilding replaces the items.
    QFile::remove(inst_.path(QStringLiteral("Reference/Extra.DBF")));
    // Rebuilding reads the folder again, so the removed Extra.DBF drops out of the menu.
    frm->rebuildTableMenus();
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmReference")),
              QStringList({QStringLiteral("Подразделения"), QStringLiteral("WorkScheme.dbf")}));
}

TEST_F(MainFrmTest, PrescriptionAndNarcoticsItemsAndThePrescriptionTable)
{
    // PharmCom.dbf adds the Рецепты item and pricen.dbf adds the narcotics items, even with the
    // file name in lower case. Start-up also creates prescr.dbf with this field list.
    inst_.writeTable(QStringLiteral("Prescription/PharmCom.dbf"), {{QStringLiteral("NAME"), K::String, 40}});
    inst_.writeTable(QStringLiteral("Outboundn/pricen.dbf"), kPriceFields);
    auto frm = start();
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmPrice")),
              QStringList({QStringLiteral("Полный прайс"), QStringLiteral("-"), QStringLiteral("Новые поступления"),
                           QStringLiteral("-"), QStringLiteral("Рецепты"), QStringLiteral("-"),
                           QStringLiteral("Наркотика")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmZakaz")),
              QStringList({QStringLiteral("Заказ"), QStringLiteral("Предложить заказ..."), QStringLiteral("-"),
                           QStringLiteral("Заказ наркотика")}));

    const QString prescr = inst_.path(QStringLiteral("Prescription/prescr.dbf"));
    ASSERT_TRUE(QFileInfo::exists(prescr));
    QFile raw(prescr);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray header = raw.read(32);
    EXPECT_EQ(header.at(0), '\x03'); // dBase III, no memo
    EXPECT_EQ(header.at(29), '\0'); // no code page mark
    raw.close();
    tables::Table table(prescr);
    table.open();
    EXPECT_EQ(table.fieldNames(),
              QStringList({"IDROW", "NUMBER", "FIO", "DATECREATE", "CODEPST", "NAME", "AGEY", "AGEM", "AGED", "DS",
                           "QNT", "COMPONENT1", "COMPONENT2", "DATESND", "DATERC", "PROVIDED", "DESC", "DELIVDATE"}));
    table.close();

    // A second start leaves the table as it is.
    QFile file(prescr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Bytes read before and after a restart must match, so an existing prescr.dbf is neither
    // rewritten nor restructured.
    frm.reset();
    auto again = start();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(MainFrmTest, WithoutPharmComAndPriceNTheMenusHoldTheirFixedItems)
{
    auto frm = start();
    // With neither file present, the menus hold only their fixed items, each drop-down has its
    // default action, and prescr.dbf is not created.
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmPrice")),
              QStringList({QStringLiteral("Полный прайс"), QStringLiteral("-"), QStringLiteral("Новые поступления")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmZakaz")),
              QStringList({QStringLiteral("Заказ"), QStringLiteral("Предложить заказ...")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmRefresh")),
              QStringList({QStringLiteral("Обновить"), QStringLiteral("-"), QStringLiteral("Накладные"),
                           QStringLiteral("-"), QStringLiteral("Изменения прайса...")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmUpload")),
              QStringList({QStringLiteral("Отправить"), QStringLiteral("Удалить")}));
    EXPECT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm, "pmWindow")),
              QStringList(
                  {QStringLiteral("Каскад"), QStringLiteral("Рядом"), QStringLiteral("-"), QStringLiteral("Закрыть")}));
    EXPECT_EQ(kx::testsupport::named<QMenu>(frm, "pmPrice")->defaultAction(),
              kx::testsupport::named<QAction>(frm, "acnPriceFull"));
    EXPECT_EQ(kx::testsupport::named<QMenu>(frm, "pmZakaz")->defaultAction(),
              kx::testsupport::named<QAction>(frm, "acnOrder"));
    EXPECT_EQ(kx::testsupport::named<QMenu>(frm, "pmRefresh")->defaultAction(),
              kx::testsupport::named<QAction>(frm, "acnRefreshAll"));
    EXPECT_EQ(kx::testsupport::named<QMenu>(frm, "pmUpload")->defaultAction(),
              kx::testsupport::named<QAction>(frm, "acnSend"));
    EXPECT_FALSE(QFileInfo::exists(inst_.path(QStringLiteral("Prescription/prescr.dbf"))));
}

} // namespace

namespace {

// Reads ZAK in record order, read-only, so the check cannot change the table it reads.
std::vector<QVariant> zakOf(const QString &path)
{
    tables::Table t(path);
    t.setReadOnly(true);
    t.open();
    std::vector<QVariant> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.field(QStringLiteral("ZAK")).value());
    return out;
}

} // namespace

// A refresh killed after the new price list came in: the quantities typed
// before it are back on their drugs as soon as the program starts, before any
// window can open the table or an order can be made without them.
TEST_F(MainFrmTest, AnInterruptedRefreshIsFinishedAtStart)
{
    const tables::FieldSpecs fields = {{QStringLiteral("IDROW"), K::Integer, 8},
                                       {QStringLiteral("NAME"), K::String, 40},
                                       {QStringLiteral("ZAK"), K::Float, 18, 8}};
    // price.old holds the quantities typed before the refresh: 4 on IDROW 1 and 2 on IDROW 2. The
    // new price.dbf has the same drugs in the opposite order, with empty ZAK.
    inst_.writeTable(QStringLiteral("IN/price.old"), fields,
                     {{1, QStringLiteral("Аспирин"), 4}, {2, QStringLiteral("Бинт"), 2}});
    inst_.writeTable(QStringLiteral("IN/price.dbf"), fields,
                     {{2, QStringLiteral("Бинт"), QVariant()}, {1, QStringLiteral("Аспирин"), QVariant()}});
    inst_.writeTable(QStringLiteral("IN/PriceN.old"), fields, {{5, QStringLiteral("x"), 1}});
    inst_.writeIni(QStringLiteral("properties.ini"),
                   QStringLiteral("[price.dbf]\r\nIDROW=IDROW;1;Код;N;Y;Y;0\r\n"
                                  "NAME=NAME;2;Наименование;Y;Y;N;0\r\n"
                                  "ZAK=ZAK;3;Заказ;Y;N;N;0\r\n"));
    auto frm = start();
    EXPECT_TRUE(fake_.messages().shown.empty());
    // The quantities are matched by IDROW, not by position. Record one (IDROW 2) gets 2 and record
    // two (IDROW 1) gets 4. Afterwards no .old file is left, and PriceN.old is back as PriceN.dbf.
    EXPECT_EQ(zakOf(inst_.path(QStringLiteral("IN/price.dbf"))), (std::vector<QVariant>{2.0, 4.0}));
    EXPECT_EQ(QDir(inst_.path(QStringLiteral("IN"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("PriceN.dbf"), QStringLiteral("price.dbf")}));
}

// A fresh installation says in the main window where the distributor's server is set up.
TEST_F(MainFrmTest, WithoutTheServerSettingsTheStatusLineSaysWhereToSetThemUp)
{
    const QString hint = QStringLiteral("Чтобы получать прайс-лист, укажите сервер дистрибьютора: Настройки → "
                                        "Соединение → Сервер обмена...");
    // A fresh installation shows where to set up the server. A [Server] URL in KXOrder.ini is
    // enough to clear the hint on the next start.
    EXPECT_EQ(start()->statusText(), hint);
    inst_.writeIni(QStringLiteral("KXOrder.ini"), QStringLiteral("[Server]\r\nURL=ftp://127.0.0.1/\r\n"));
    EXPECT_TRUE(start()->statusText().isEmpty());
}
