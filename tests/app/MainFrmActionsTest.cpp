/*
 * Checks when the main window's actions are enabled and what each of them runs. The fixture writes
 * a price list, an order, an invoice, three reference tables (two of them captioned in
 * properties.ini) and an archive table, then starts the window and runs ActionList1Update, which
 * recomputes the enabled state. Most tests open plain child windows by caption, call
 * ActionList1Update again and read isEnabled. Triggered actions are checked through hooks_->calls,
 * the texts the hooks record with the paths they got. Tests that need the real windows build a
 * second TMainFrm with the program's own hooks.
 */
#include "MainFrmFixture.h"
#include "tests/support/WindowTestSupport.h"

#include "app/ToolBarPanel.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>

namespace {

using K = tables::FieldKind;

// A child window inside the main window, as the windows of later parts are.
QWidget *openChild(app::TMainFrm &frm, const QString &caption)
{
    // The enabling rules look only at child captions, so an empty widget with the right title
    // stands in for a whole window.
    auto *child = new QWidget;
    child->setWindowTitle(caption);
    frm.showChild(child);
    return child;
}

class MainFrmReady : public MainFrmTest {
protected:
    void SetUp() override
    {
        inst_.writeTable(QStringLiteral("IN/price.dbf"), {{QStringLiteral("NAME"), K::String, 20}});
        inst_.writeFile(QStringLiteral("Out/Z1_1.dbf"), "x");
        inst_.writeFile(QStringLiteral("Invoice/N1.dbf"), "x");
        inst_.writeTable(QStringLiteral("Reference/Extra.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
        inst_.writeTable(QStringLiteral("Reference/Other.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
        inst_.writeTable(QStringLiteral("Reference/Third.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
        inst_.writeIni(QStringLiteral("properties.ini"),
                       QStringLiteral("[extra.dbf]\r\nDBFCaption=Справка\r\n"
                                      "[other.dbf]\r\nDBFCaption=СПРАВКА\r\n"));
        inst_.writeFile(QStringLiteral("Archiv/Archiv.dbf"), "x");
        frm_ = start();
        frm_->ActionList1Update();
    }

    // Keeps the order of the given list, so a test can compare the result with an exact list of
    // object names.
    QStringList enabledOf(const std::vector<QAction *> &actions) const
    {
        QStringList names;
        for (const QAction *a : actions)
            if (a->isEnabled())
                names << a->objectName();
        return names;
    }
    // The thirteen actions whose enabling depends on files and open windows. Their count is what
    // "everything enabled" is measured against.
    std::vector<QAction *> ruled() const
    {
        std::vector<QAction *> out;
        for (const char *name :
             {"acnConnect", "acnRefresh", "acnSend", "acnInvoice", "acnOrder", "acnPriceFull", "acnNewPrice",
              "acnTools", "acnReference", "acnArchive", "acnPrice", "acnRefreshAll", "acnOutboundn"})
            out.push_back(kx::testsupport::named<QAction>(frm_, name));
        return out;
    }

    std::unique_ptr<app::TMainFrm> frm_;
};

// All thirteen are enabled because the fixture supplies every file they need and no child window
// is open.
TEST_F(MainFrmReady, EverythingPresentEnablesEveryAction) { EXPECT_EQ(enabledOf(ruled()).size(), ruled().size()); }

TEST_F(MainFrmReady, WhileATransferWindowExistsTheExchangeAndWindowActionsAreDisabled)
{
    QWidget *ftp = openChild(*frm_, QStringLiteral("ftp"));
    frm_->ActionList1Update();
    // A child titled "ftp" leaves only acnRefreshAll enabled. Closing it restores the full set, so
    // the rule follows the window's presence and nothing is latched.
    EXPECT_EQ(enabledOf(ruled()), QStringList({"acnRefreshAll"}));
    ftp->close();
    frm_->ActionList1Update();
    EXPECT_EQ(enabledOf(ruled()).size(), ruled().size());
}

// From the connection wait to the end of the refresh no window may open over
// a table the transfer replaces: the actions are disabled, and one triggered
// before the next idle update opens nothing either.
TEST_F(MainFrmReady, WhileATransferIsUnderwayNoWindowOverATableOpens)
{
    const char *opening[] = {"acnPrice",   "acnPriceFull", "acnNewPrice",  "acnOrder",        "acnOutboundn",
                             "acnArchive", "acnInvoice",   "acnReference", "acnPrescription", "acnOutboundnOrder"};
    // The flag makes the hooks report a transfer in progress. While it is set, the opening actions
    // and every reference menu item must be disabled.
    hooks_->underway = true;
    frm_->ActionList1Update();
    for (const char *name : opening)
        EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, name)->isEnabled()) << name;
    for (QAction *item : kx::testsupport::named<QMenu>(frm_, "pmReference")->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();

    hooks_->underway = false;
    frm_->ActionList1Update();
    // The actions were enabled by the update just before, so only a check made at trigger time can
    // stop them. Nothing may be recorded, and the status line must tell the user to wait.
    hooks_->underway = true; // the transfer began after the last update
    for (const char *name : {"acnPrice", "acnOrder", "acnArchive"})
        kx::testsupport::named<QAction>(frm_, name)->trigger();
    kx::testsupport::named<QMenu>(frm_, "pmReference")->actions().first()->trigger();
    EXPECT_TRUE(hooks_->calls.isEmpty()) << hooks_->calls.join(u'|').toStdString();
    EXPECT_TRUE(frm_->statusText().startsWith(QStringLiteral("Дождитесь окончания обмена")))
        << frm_->statusText().toStdString();
}

TEST_F(MainFrmReady, ConnectionAndDialUpWindowDisableConnect)
{
    // A live connection disables Connect, and so does an open "Дозвон" window, once the connection
    // is down again.
    fake_.connectivity().connected = true;
    frm_->ActionList1Update();
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnConnect")->isEnabled());
    fake_.connectivity().connected = false;
    openChild(*frm_, QStringLiteral("Дозвон"));
    frm_->ActionList1Update();
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnConnect")->isEnabled());
}

TEST_F(MainFrmReady, ChildCaptionsAreComparedInUpperCase)
{
    // The lower-case "прайс" still matches the ПРАЙС caption, so acnPriceFull and acnOutboundn,
    // which open windows with that caption, are disabled. acnNewPrice is disabled by the НОВЫЕ
    // ПОСТУПЛЕНИЯ window. acnOrder stays enabled because no ЗАКАЗ window is open.
    QWidget *arrivals = openChild(*frm_, QStringLiteral("НОВЫЕ ПОСТУПЛЕНИЯ"));
    openChild(*frm_, QStringLiteral("прайс"));
    frm_->ActionList1Update();
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnNewPrice")->isEnabled());
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnPriceFull")->isEnabled());
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnOutboundn")->isEnabled());
    EXPECT_TRUE(kx::testsupport::named<QAction>(frm_, "acnPrice")->isEnabled()); // no rule of its own
    EXPECT_TRUE(kx::testsupport::named<QAction>(frm_, "acnOrder")->isEnabled());
    EXPECT_EQ(frm_->findChildByCaption(QStringLiteral("Новые Поступления")), arrivals);
    EXPECT_TRUE(frm_->childExists(QStringLiteral("ПРАЙС")));
    EXPECT_FALSE(frm_->childExists(QStringLiteral("ЗАКАЗ")));
}

TEST_F(MainFrmReady, AnOpenTableDisablesEveryMenuItemWithItsCaption)
{
    const QList<QAction *> items = kx::testsupport::named<QMenu>(frm_, "pmReference")->actions();
    // Extra.dbf and Other.dbf take their captions from properties.ini, whose sections are in lower
    // case. Third.dbf has none and is listed by its file name.
    ASSERT_EQ(app::menuTexts(*kx::testsupport::named<QMenu>(frm_, "pmReference")),
              QStringList({QStringLiteral("Справка"), QStringLiteral("СПРАВКА"), QStringLiteral("Third.dbf")}));
    // A window titled "Справка" disables both the "Справка" and the "СПРАВКА" items, because
    // captions are compared in upper case. Closing it re-enables them.
    QWidget *window = openChild(*frm_, QStringLiteral("Справка"));
    frm_->ActionList1Update();
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[2]->isEnabled());
    window->close();
    frm_->ActionList1Update();
    EXPECT_TRUE(items[0]->isEnabled());
}

TEST_F(MainFrmReady, StateFollowsChildWindowsWhenTheApplicationIsIdle)
{
    openChild(*frm_, QStringLiteral("FTP"));
    // Nothing calls ActionList1Update here. At most 20 event rounds are given for the idle update
    // to see the FTP window and disable acnRefresh.
    for (int i = 0; i < 20 && kx::testsupport::named<QAction>(frm_, "acnRefresh")->isEnabled(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(kx::testsupport::named<QAction>(frm_, "acnRefresh")->isEnabled());
}

struct ActionCase {
    const char *action;
    const char *call; // "%1" stands for the program folder
};

// "%1" is the program folder, ending with a slash, so "%1IN/price.dbf" becomes
// "<folder>/IN/price.dbf". acnPrice and acnPriceFull record the same call. The Outboundn actions
// use PriceN.dbf in place of the price list.
const ActionCase kActionCases[] = {
    {"acnPrice", "order ПРАЙС %1IN/price.dbf"},
    {"acnPriceFull", "order ПРАЙС %1IN/price.dbf"},
    {"acnNewPrice", "order НОВЫЕ ПОСТУПЛЕНИЯ %1IN/price.dbf"},
    {"acnOrder", "order ЗАКАЗ %1IN/price.dbf"},
    {"acnOutboundn", "order ПРАЙС %1Outboundn/PriceN.dbf"},
    {"acnOutboundnOrder", "order ЗАКАЗ %1Outboundn/PriceN.dbf"},
    {"acnArchive", "archive %1Archiv/Archiv.dbf %1Archiv/ArchivPos.dbf ЗАКАЗ"},
    {"acnPrescription", "prescriptions Рецепты %1Prescription/prescr.dbf"},
    {"acnTools", "settings"},
    {"acnConnect", "dialup"},
    {"acnRefreshAll", "refreshAll"},
    {"acnRefreshInv", "refreshInvoices"},
    {"acnSend", "send"},
    {"acnDelete", "delete"},
};

class MainFrmActionHooks : public MainFrmReady, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(MainFrmActionHooks, ActionRunsItsHookWithTheFolderPaths)
{
    auto *action = frm_->findChild<QAction *>(QString::fromLatin1(GetParam().action));
    ASSERT_NE(action, nullptr);
    action->trigger();
    // replace() fills in every "%1", so the archive case gets the folder in both of its paths.
    EXPECT_EQ(hooks_->calls,
              QStringList({QString::fromUtf8(GetParam().call).replace(QStringLiteral("%1"), inst_.folder())}));
}

// Each case is named after its action, so a failure shows which action broke.
INSTANTIATE_TEST_SUITE_P(Cases, MainFrmActionHooks, ::testing::ValuesIn(kActionCases),
                         [](const auto &info) { return kx::testsupport::caseName(info.param.action); });

TEST_F(MainFrmReady, TableMenuItemOpensItsTableWindow)
{
    // Item 2 is Third.dbf. With no caption, its file name is used both as the window caption and
    // in the recorded call.
    kx::testsupport::named<QMenu>(frm_, "pmReference")->actions().at(2)->trigger();
    EXPECT_EQ(hooks_->calls,
              QStringList({QStringLiteral("table Third.dbf %1Reference/Third.dbf").arg(inst_.folder())}));
}

// "Предложить заказ..." needs the price list and both archive tables, and
// opens the proposal over them; one proposal window at a time.
TEST_F(MainFrmReady, ProposalNeedsThePriceListAndTheArchive)
{
    QAction *proposal = kx::testsupport::named<QAction>(frm_, "acnProposal");
    // The fixture writes Archiv.dbf but not ArchivPos.dbf, so the proposal stays disabled until
    // the second file exists and the enabled state is recomputed.
    EXPECT_FALSE(proposal->isEnabled()) << "ArchivPos.dbf is missing";
    inst_.writeFile(QStringLiteral("Archiv/ArchivPos.dbf"), "x");
    frm_->ActionList1Update();
    ASSERT_TRUE(proposal->isEnabled());
    EXPECT_TRUE(kx::testsupport::named<QMenu>(frm_, "pmZakaz")->actions().contains(proposal));
    proposal->trigger();
    EXPECT_EQ(hooks_->calls, QStringList({QStringLiteral("proposal %1IN/price.dbf %1Archiv/").arg(inst_.folder())}));
    // One proposal window at a time: a window titled ПРЕДЛОЖЕНИЕ disables the action again.
    openChild(*frm_, QStringLiteral("ПРЕДЛОЖЕНИЕ"));
    frm_->ActionList1Update();
    EXPECT_FALSE(proposal->isEnabled());
}

TEST_F(MainFrmReady, SendAsksAboutThePreparedOrderAndNoSendsNothing)
{
    app::TMainFrm frm; // the program's own hooks
    // The fake answers no to the confirmation. The count of one matches the single file in Out.
    // After a no, no FTP window opens and the order file stays in place.
    fake_.messages().answers = {false};
    kx::testsupport::named<QAction>(&frm, "acnSend")->trigger();
    ASSERT_FALSE(fake_.messages().shown.empty());
    EXPECT_EQ(fake_.messages().shown.back().text, QStringLiteral("Заявок (1 шт.)\n\rОтправить?"));
    EXPECT_EQ(fake_.messages().shown.back().title, QStringLiteral("Отправка файлов"));
    EXPECT_FALSE(frm.childExists(QStringLiteral("FTP")));
    EXPECT_TRUE(QFile::exists(inst_.path(QStringLiteral("Out/Z1_1.dbf"))));
    // The status line gives back exactly the text it was set to.
    frm.setStatusText(QStringLiteral("Нет соединения с интернетом..."));
    EXPECT_EQ(frm.statusText(), QStringLiteral("Нет соединения с интернетом..."));
}

TEST_F(MainFrmReady, ToolsAndConnectOpenTheirWindows)
{
    app::TMainFrm frm; // the program's own hooks
    frm.show();
    kx::testsupport::named<QAction>(&frm, "acnTools")->trigger();
    EXPECT_TRUE(frm.childExists(QStringLiteral("Настройки")));
    kx::testsupport::named<QAction>(&frm, "acnConnect")->trigger();
    EXPECT_TRUE(frm.childExists(QStringLiteral("Дозвон")));
}

TEST_F(MainFrmReady, ArchiveOpensTheArchiveWindowOverTheArchiveFolder)
{
    // The placeholder archive file is swapped for real tables with fields, so the archive window
    // can open them.
    QFile::remove(inst_.path(QStringLiteral("Archiv/Archiv.dbf")));
    inst_.writeTable(QStringLiteral("Archiv/Archiv.dbf"),
                     {{QStringLiteral("IDROW"), K::Integer, 9},
                      {QStringLiteral("NUMZ"), K::Integer, 9},
                      {QStringLiteral("DATEZ"), K::Date},
                      {QStringLiteral("PODR"), K::String, 60},
                      {QStringLiteral("YEAR"), K::Integer, 4},
                      {QStringLiteral("MONTH"), K::Integer, 2}});
    inst_.writeTable(QStringLiteral("Archiv/ArchivPos.dbf"),
                     {{QStringLiteral("IDROW"), K::Integer, 9},
                      {QStringLiteral("PARENT"), K::Integer, 9},
                      {QStringLiteral("DRUG"), K::Integer, 9},
                      {QStringLiteral("QNT"), K::Float, 12, 3},
                      {QStringLiteral("PRICE"), K::Float, 12, 2}});
    app::TMainFrm frm; // the program's own hooks
    frm.show();
    kx::testsupport::named<QAction>(&frm, "acnArchive")->trigger();
    EXPECT_TRUE(frm.childExists(QStringLiteral("Архив")));
}

TEST_F(MainFrmReady, ToolBarButtonsInOrderWithTheirMenus)
{
    QStringList buttons;
    // Only direct children of the tool bar are taken, in their order. A ▾ marks a button that has
    // a drop-down menu. Each button is at least the standard width, exactly the standard height,
    // and has a 32×32 icon.
    for (const QToolButton *button : frm_->toolBar().findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        buttons << button->defaultAction()->text() + (button->menu() ? QStringLiteral(" ▾") : QString());
        EXPECT_GE(button->width(), app::MainActions::kButtonWidth);
        EXPECT_EQ(button->height(), app::MainActions::kButtonHeight);
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(buttons,
              QStringList({"Прайс ▾", "Заказ ▾", "Архив", "Накладные ▾", "Справочники ▾", "Обновить ▾", "Отправить ▾",
                           "Настройки", "Окна ▾"}));
}

TEST_F(MainFrmReady, WindowMenuClosesTheActiveChild)
{
    frm_->show();
    openChild(*frm_, QStringLiteral("Архив"));
    QWidget *second = openChild(*frm_, QStringLiteral("Рецепты"));
    // Archive was opened first, so Рецепты is made active explicitly; WindowClose1 must then close
    // only that window.
    frm_->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
    kx::testsupport::named<QAction>(frm_, "WindowClose1")->trigger();
    EXPECT_FALSE(frm_->childExists(QStringLiteral("Рецепты")));
    EXPECT_TRUE(frm_->childExists(QStringLiteral("Архив")));
}

} // namespace

namespace {

TEST_F(MainFrmReady, ReferenceItemOpensTheTableWindowAndIsDisabledWhileItIsOpen)
{
    app::TMainFrm frm; // the program's own hooks
    QAction *item = kx::testsupport::named<QMenu>(&frm, "pmReference")->actions().at(2);
    ASSERT_EQ(item->text(), QStringLiteral("Third.dbf"));
    item->trigger();
    // The lookup "third.DBF" finds the window titled Third.dbf, because captions are compared
    // without regard to case. The open window disables its menu item, closing it re-enables the
    // item, and no error may be reported along the way.
    QWidget *window = frm.findChildByCaption(QStringLiteral("third.DBF"));
    ASSERT_NE(window, nullptr);
    frm.ActionList1Update();
    EXPECT_FALSE(item->isEnabled());
    window->close();
    frm.ActionList1Update();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(fake_.messages().errors().isEmpty()) << fake_.messages().errors().join(u'\n').toStdString();
}

} // namespace
