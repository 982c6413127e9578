// What a screen reader meets: every window the program opens on the demo
// installation, walked through Qt's accessibility tree as an AT-SPI bridge
// walks it. An interactive control without a name is a control the user
// cannot find by ear.
#include "tests/support/WindowTestSupport.h"

#include "app/uMainFrm.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "exchange_windows/uFtpFrm.h"
#include "grid/DBGrid.h"
#include "grid/FindDialog.h"
#include "platform/fake/FakePlatform.h"
#include "prescriptions_windows/PrescriptionWindows.h"
#include "prescriptions_windows/uCountFrm.h"
#include "prescriptions_windows/uPharmComp.h"
#include "settings_windows/TransferServerDialog.h"
#include "settings_windows/uToolsFrm.h"
#include "tables/Table.h"
#include "windows/uGridFrm.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using kx::testsupport::named;

// Roles that a user tabs to or operates, and so must carry a name. Static text, labels, groups and
// windows fall to the default branch. They may stay unnamed, though the walk still descends into
// them to reach the controls they hold.
bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::PageTab:
    case QAccessible::Link: return true;
    default: return false;
    }
}

// Rows and cells of grids and lists are named by their data; the walk stops
// at the grid itself.
bool holdsItems(QAccessible::Role role)
{
    // Table, List and Tree also count as interactive, so the grid itself must still have a name;
    // only its rows and cells go unchecked.
    return role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree;
}

// Builds one step of a reported path: the object's name, or its class name when the name is empty,
// then the role in hex. An unnamed QPushButton, for example, gives "QPushButton(role 2b)". An
// interface with no object gives only the role part.
QString describe(QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    const QString name = object ? object->objectName() : QString();
    return (name.isEmpty() && object ? QString::fromLatin1(object->metaObject()->className()) : name)
        + QStringLiteral("(role %1)").arg(int(iface->role()), 0, 16);
}

// Depth-first over the accessibility tree, adding the path of each visible interactive node whose
// Name text is blank after trimming. Invalid interfaces end their branch, and a depth above 40
// bounds the recursion.
void walk(QAccessibleInterface *iface, const QString &path, QStringList &unnamed, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 40)
        return;
    // A hidden node's whole subtree is skipped, so controls on a tab page that is not showing are
    // not reported until that page is made current.
    if (iface->state().invisible)
        return;
    const QString here = path + u'/' + describe(iface);
    if (interactive(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << here;
    // The node was already checked for a name above; only its children are left out.
    if (holdsItems(iface->role()))
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), here, unnamed, depth + 1);
}

// The unnamed interactive controls of a window, as paths of object names.
QStringList unnamedIn(QWidget *window)
{
    QStringList unnamed;
    // Pending events run first, so a window just opened or a page just switched has its current
    // visibility and names when the tree is queried.
    QApplication::processEvents();
    walk(QAccessible::queryAccessibleInterface(window), QString(), unnamed);
    return unnamed;
}

class AccessibilityWalk : public ::testing::Test {
protected:
    // The demo installation is written once for the suite; every test then works on the same
    // files, so changes a test makes to them stay for the tests after it.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        demo::DemoOptions options;
        options.priceRows = 60;
        demo::createDemoInstallation(dir_->path(), options);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        // The program folder points at the demo before the main window is constructed, and
        // TearDown clears it only after the window is destroyed.
        config::setProgramFolder(dir_->path());
        frm_ = std::make_unique<app::TMainFrm>();
        frm_->show();
        QApplication::setActiveWindow(frm_.get());
        frm_->ActionList1Update();
    }
    void TearDown() override
    {
        frm_.reset();
        config::setProgramFolder(QString());
    }
    // The window the action opened, walked, then closed.
    void walkChild(const char *action, const QString &caption)
    {
        SCOPED_TRACE(caption.toStdString());
        frm_->ActionList1Update();
        named<QAction>(frm_, action)->trigger();
        QWidget *child = frm_->findChildByCaption(caption);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(unnamedIn(frm_.get()), QStringList());
        closeChildren();
    }
    void closeChildren()
    {
        // Closed subwindows are deleted later; sending the deferred deletes now removes them
        // before the next walk.
        frm_->mdiArea().closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString folder(const char *relative) const { return dir_->path() + u'/' + QString::fromUtf8(relative); }

    static QTemporaryDir *dir_;
    platform::fake::FakePlatform fake_;
    std::unique_ptr<app::TMainFrm> frm_;
};

QTemporaryDir *AccessibilityWalk::dir_ = nullptr;

TEST_F(AccessibilityWalk, MainWindowAndEveryChildWindowNameTheirControls)
{
    EXPECT_EQ(unnamedIn(frm_.get()), QStringList());
    walkChild("acnPriceFull", QStringLiteral("ПРАЙС"));
    walkChild("acnNewPrice", QStringLiteral("НОВЫЕ ПОСТУПЛЕНИЯ"));
    {
        // An order: the page "Заказ" with its buttons and message field.
        tables::Table price(folder("IN/price.dbf"));
        price.open();
        price.first();
        price.edit();
        price.field(u"Zak").setFloat(2);
        price.post();
    }
    walkChild("acnOrder", QStringLiteral("ЗАКАЗ"));
    walkChild("acnArchive", QStringLiteral("Архив"));
    walkChild("acnPrescription", QStringLiteral("Рецепты"));
    walkChild("acnConnect", QStringLiteral("Дозвон"));
    // Every entry of both menus is triggered in turn, so the number of windows walked follows
    // whatever references and invoices the demo holds.
    for (const char *menu : {"pmReference", "pmInvoice"})
        for (QAction *item : named<QMenu>(frm_, menu)->actions()) {
            SCOPED_TRACE(item->text().toStdString());
            item->trigger();
            EXPECT_EQ(unnamedIn(frm_.get()), QStringList());
            closeChildren();
        }
}

TEST_F(AccessibilityWalk, SettingsWindowOnEveryPageAndItsServerDialog)
{
    // The settings window is shown as a child of the main frame. Each tab of pcTools is then made
    // current in turn, so each page becomes visible to the walk once.
    auto *tools = new settings_windows::TToolsFrm(*frm_, {QStringLiteral("KVT")});
    frm_->showChild(tools);
    auto *pages = named<QTabWidget>(tools, "pcTools");
    for (int i = 0; i < pages->count(); ++i) {
        SCOPED_TRACE(pages->tabText(i).toStdString());
        pages->setCurrentIndex(i);
        EXPECT_EQ(unnamedIn(frm_.get()), QStringList());
    }
    // The seven folder buttons say which folder they choose.
    QStringList folderButtons;
    // Counting seven after removing duplicates fails both when a button is missing and when two
    // buttons share one accessible name, empty names included.
    for (const char *name :
         {"btOpenPrice", "btOpenOrder", "btOpenNakl", "btOpenRef", "btOpenArch", "btOpenPrescr", "btOpenOutboundn"}) {
        if (auto *button = tools->findChild<QWidget *>(QString::fromLatin1(name)))
            folderButtons << button->accessibleName();
    }
    folderButtons.removeDuplicates();
    EXPECT_EQ(folderButtons.size(), 7) << folderButtons.join(u'|').toStdString();
    closeChildren();

    settings_windows::TransferServerDialog server(folder("KXOrder.ini"), frm_.get());
    server.show();
    EXPECT_EQ(unnamedIn(&server), QStringList());
    // Besides named controls, the root interface must report the Dialog role.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&server)->role(), QAccessible::Dialog);
}

TEST_F(AccessibilityWalk, DialogsAreDialogsWithNamedControls)
{
    prescriptions_windows::TPharmComp components(*frm_, folder("Prescription/"));
    components.show();
    EXPECT_EQ(unnamedIn(&components), QStringList());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&components)->role(), QAccessible::Dialog);

    prescriptions_windows::TCountFrm count;
    count.show();
    EXPECT_EQ(unnamedIn(&count), QStringList());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&count)->role(), QAccessible::Dialog);

    windows::TGridFrm list(*frm_, nullptr, QStringLiteral("Компоненты"), folder("Prescription/PharmComP.dbf"));
    list.show();
    EXPECT_EQ(unnamedIn(&list), QStringList());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::Dialog);

    // The find dialog is opened from the list window's grid and walked on its own.
    grid::FindDialog *find = list.dbGrid()->showFindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(unnamedIn(find), QStringList());
    find->close();
}

TEST_F(AccessibilityWalk, TransferAndDeletionWindows)
{
    // Copying the order template into Out gives the deletion window something to show. The actions
    // are refreshed after the file appears and before acnDelete is triggered.
    QFile::copy(folder("order.dbf"), folder("Out/Z12_1.dbf"));
    frm_->ActionList1Update();
    named<QAction>(frm_, "acnDelete")->trigger();
    ASSERT_TRUE(frm_->childExists(QStringLiteral("Удаление")));
    EXPECT_EQ(unnamedIn(frm_.get()), QStringList());
    closeChildren();
}

} // namespace
