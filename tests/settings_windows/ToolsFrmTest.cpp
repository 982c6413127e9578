// The settings window over a program folder built at run time.
#include "tests/support/WindowTestSupport.h"

#include "config/PasswordScrambler.h"
#include "settings_windows/ToolsWindow.h"
#include "settings_windows/TransferServerDialog.h"
#include "settings_windows/uToolsFrm.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace kx::testsupport;
using windows::WorkFolder;
using K = tables::FieldKind;

namespace {

class ToolsMainFrm : public FakeMainFrm {
public:
    void rebuildTableMenus() override { ++menuRebuilds; }
    int menuRebuilds = 0;
};

// Fixture that gives every work folder a real subfolder of the program folder and opens the
// settings window over it; the helpers below read its widgets by object name.
class ToolsWindow : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // Each of the seven work folders gets its directory made and its path, with a trailing
        // slash, registered in the main frame, so that folderFile can append a bare file name.
        for (const auto &[folder, name] : kFolders) {
            QDir().mkpath(file(QString::fromLatin1(name)));
            main.folders[folder] = file(QString::fromLatin1(name)) + u'/';
        }
    }
    void TearDown() override
    {
        // Closing the windows makes them store their settings, as the tests below expect, so this
        // is done while the base fixture's folder still exists.
        closeAll();
        ProgramFolderFixture::TearDown();
    }
    QString folderFile(WorkFolder folder, const QString &name) const { return main.folders.value(folder) + name; }
    settings_windows::TToolsFrm *open(const QStringList &arguments = {})
    {
        // Waiting for exposure uses EXPECT rather than ASSERT, so a window that never shows fails
        // the test but the window is still returned to the caller.
        settings_windows::TToolsFrm *w = settings_windows::OpenToolsWindow(main, arguments);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    void closeAll()
    {
        // Flushing DeferredDelete right after closing deletes any window scheduled for later
        // deletion now, so the next case in a loop opens a fresh window rather than sharing one
        // with a closing one.
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Texts of the tabs whose visibility flag is set, in tab order; hidden pages are skipped, so
    // the result lists what a user can pick.
    static QStringList visibleTabs(settings_windows::TToolsFrm *w)
    {
        QStringList tabs;
        for (int i = 0; i < named<QTabWidget>(w, "pcTools")->count(); ++i)
            if (named<QTabWidget>(w, "pcTools")->isTabVisible(i))
                tabs << named<QTabWidget>(w, "pcTools")->tabText(i);
        return tabs;
    }
    static QStringList listed(settings_windows::TToolsFrm *w)
    {
        QStringList names;
        for (int i = 0; i < named<QListWidget>(w, "lbInTables")->count(); ++i)
            names << named<QListWidget>(w, "lbInTables")->item(i)->text();
        return names;
    }
    // Switches to the structure page; the one-millisecond wait lets queued events from the page
    // switch be handled before the test reads the table list.
    void toTables(settings_windows::TToolsFrm *w)
    {
        named<QTabWidget>(w, "pcTools")->setCurrentWidget(named<QWidget>(w, "tsStructure"));
        QTest::qWait(1);
    }
    // Opens the cell's editor, selects all of its text with Ctrl+A and types over it. The keys go
    // straight to the editor, and the edit is left uncommitted on purpose.
    static void editCell(settings_windows::TToolsFrm *w, int row, int column, const QString &text)
    {
        named<QTableWidget>(w, "sgTableProperties")->setCurrentCell(row, column);
        named<QTableWidget>(w, "sgTableProperties")
            ->editItem(named<QTableWidget>(w, "sgTableProperties")->item(row, column));
        auto *editor = QApplication::focusWidget();
        // ASSERT in a void helper only returns from the helper; without an editor nothing is
        // typed.
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        kx::testsupport::strike(editor, text, kx::testsupport::KeysTo::Widget);
    }

    // Work folder and the subfolder name created for it under the program folder.
    static constexpr std::pair<WorkFolder, const char *> kFolders[] = {
        {WorkFolder::Price, "IN"},           {WorkFolder::Orders, "Out"},
        {WorkFolder::Invoices, "Invoice"},   {WorkFolder::References, "Reference"},
        {WorkFolder::Archive, "Archiv"},     {WorkFolder::Prescriptions, "Prescription"},
        {WorkFolder::Narcotics, "Outboundn"}};
    ToolsMainFrm main;
};

// The administrator pages appear only when the first argument is KVT in any letter case. A longer
// word, or KVT in second place, shows only the two common pages.
TEST_F(ToolsWindow, AdministratorPagesOnlyWithTheWordKvtFirst)
{
    const QStringList everyone = {QStringLiteral("Пути"), QStringLiteral("Соединение")};
    const QStringList administrator = everyone + QStringList{QStringLiteral("Таблицы"), QStringLiteral("Прочее")};
    const struct {
        QStringList arguments;
        QStringList tabs;
    } cases[] = {
        {{}, everyone},
        {{QStringLiteral("KVT")}, administrator},
        {{QStringLiteral("kVt"), QStringLiteral("x")}, administrator},
        {{QStringLiteral("KVTX")}, everyone},
        {{QStringLiteral("x"), QStringLiteral("KVT")}, everyone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        settings_windows::TToolsFrm *w = open(c.arguments);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройки"));
        EXPECT_EQ(visibleTabs(w), c.tabs);
        // Whatever the arguments, the window opens on the paths page.
        EXPECT_EQ(named<QTabWidget>(w, "pcTools")->currentWidget(), named<QWidget>(w, "tsPath"));
        closeAll();
    }
}

TEST_F(ToolsWindow, RowsOfMissingTablesAreHiddenAndTheRestMoveUp)
{
    const struct {
        const char *name;
        bool pharmCom, narcotics;
        bool prescriptionsRow, narcoticsRow;
    } cases[] = {
        {"both tables", true, true, true, true},
        {"no components table", false, true, false, true},
        {"neither", false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are removed at the start of each case so that a table made by an earlier
        // case does not leak into the next one.
        QFile::remove(folderFile(WorkFolder::Prescriptions, QStringLiteral("PharmCom.dbf")));
        QFile::remove(folderFile(WorkFolder::Narcotics, QStringLiteral("PriceN.dbf")));
        if (c.pharmCom)
            createTable(folderFile(WorkFolder::Prescriptions, QStringLiteral("PharmCom.dbf")), {{"NAME", K::String}},
                        {});
        if (c.narcotics)
            createTable(folderFile(WorkFolder::Narcotics, QStringLiteral("PriceN.dbf")), {{"NAME", K::String}}, {});
        settings_windows::TToolsFrm *w = open();
        const auto &prescriptions = w->pathRow(WorkFolder::Prescriptions);
        const auto &narcotics = w->pathRow(WorkFolder::Narcotics);
        EXPECT_EQ(prescriptions.edit->isVisible(), c.prescriptionsRow);
        EXPECT_EQ(prescriptions.button->isVisible(), c.prescriptionsRow);
        EXPECT_EQ(narcotics.label->isVisible(), c.narcoticsRow);
        if (c.narcoticsRow && !c.prescriptionsRow) {
            // Right under the archive row, where the prescriptions row stood.
            const auto &archive = w->pathRow(WorkFolder::Archive);
            // A gap under two row heights means the narcotics row took the place of the hidden
            // prescriptions row instead of leaving an empty row behind.
            EXPECT_LT(narcotics.edit->y() - archive.edit->y(), 2 * archive.edit->height());
        }
        closeAll();
    }
}

TEST_F(ToolsWindow, FolderChoicesTakeEffectAtOnceAndAreStoredOnClosing)
{
    // The chosen folder does not exist yet; choosing it must create it.
    const QString chosen = file(QStringLiteral("elsewhere")) + u'/';
    // A plain file at this path makes plain-file/sub/ impossible to create, because one component
    // of that path is a file and not a folder.
    QFile blocker(file(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString orders = main.folders.value(WorkFolder::Orders);
    const struct {
        const char *name;
        std::optional<QString> answer;
        QString shown;
        bool message;
    } cases[] = {
        {"a new folder, created", chosen, chosen, false},
        {"the dialog cancelled", std::nullopt, orders, false},
        {"a folder that cannot be made", file(QStringLiteral("plain-file/sub/")), orders, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same orders folder and a stored marker, so the check at 187
        // shows that choosing a folder does not write settings before the window closes.
        main.folders[WorkFolder::Orders] = orders;
        settings().writeString(QStringLiteral("Path"), QStringLiteral("Order"), QStringLiteral("stored"));
        const qsizetype messages = fake.messages().texts().size();
        settings_windows::TToolsFrm *w = open();
        // Queued answer for the next folder dialog; nullopt plays a cancelled dialog.
        fake.fileDialogs().folders.push_back(c.answer);
        QTest::mouseClick(w->pathRow(WorkFolder::Orders).button, Qt::LeftButton);
        EXPECT_EQ(fake.fileDialogs().titles.last(), QStringLiteral("Выберите папку"));
        EXPECT_EQ(w->pathRow(WorkFolder::Orders).edit->text(), c.shown);
        EXPECT_EQ(main.folder(WorkFolder::Orders), c.shown); // at once
        EXPECT_EQ(settings().readString(QStringLiteral("Path"), QStringLiteral("Order")), QStringLiteral("stored"));
        EXPECT_EQ(fake.messages().texts().size() > messages, c.message);
        if (c.message) {
            // The error message names the folder without its trailing slash.
            EXPECT_TRUE(fake.messages().texts().last().contains(file(QStringLiteral("plain-file/sub"))));
        }
        closeAll();
        EXPECT_EQ(settings().readString(QStringLiteral("Path"), QStringLiteral("Order")), c.shown);
        EXPECT_EQ(settings().readString(QStringLiteral("Path"), QStringLiteral("Price")),
                  main.folders.value(WorkFolder::Price)); // every row, hidden ones too
    }
}

// The password field shows the decoded password, masked. An untouched field writes back exactly
// the stored form it was read from, and a retyped one is stored in the form made from the new
// text.
TEST_F(ToolsWindow, ConnectionValuesAndThePasswordKeptInItsStoredForm)
{
    const QString stored = config::storedPasswordForm(QStringLiteral("секрет 1"));
    const struct {
        const char *name;
        const char *typed; // nullptr: left as it is
        QString storedAfter;
    } cases[] = {
        {"unedited", nullptr, stored},
        {"retyped", "new", config::storedPasswordForm(QStringLiteral("new"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings().writeString(QStringLiteral("Modem"), QStringLiteral("Password"), stored);
        settings().writeString(QStringLiteral("Modem"), QStringLiteral("Phone"), QStringLiteral("8-800"));
        settings_windows::TToolsFrm *w = open();
        EXPECT_EQ(named<QLineEdit>(w, "edPassword")->text(), QStringLiteral("секрет 1"));
        EXPECT_EQ(named<QLineEdit>(w, "edPassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(named<QLineEdit>(w, "edPhone")->text(), QStringLiteral("8-800"));
        // Passive mode reads as off here only because each case resets it at the end of the loop
        // (230) after switching it on.
        EXPECT_FALSE(named<QCheckBox>(w, "cbPassive")->isChecked());
        if (c.typed) {
            named<QLineEdit>(w, "edPassword")->selectAll();
            QTest::keyClicks(named<QLineEdit>(w, "edPassword"), QString::fromLatin1(c.typed));
        }
        named<QLineEdit>(w, "edUserName")->selectAll();
        QTest::keyClicks(named<QLineEdit>(w, "edUserName"), QStringLiteral("apteka"));
        // One click switches passive mode from off to on, which closing stores as true.
        named<QCheckBox>(w, "cbPassive")->click();
        closeAll();
        EXPECT_EQ(settings().readString(QStringLiteral("Modem"), QStringLiteral("Password")), c.storedAfter);
        EXPECT_EQ(settings().readString(QStringLiteral("Modem"), QStringLiteral("UserName")), QStringLiteral("apteka"));
        EXPECT_TRUE(settings().readBool(QStringLiteral("FTP"), QStringLiteral("Passive"), false));
        settings().writeBool(QStringLiteral("FTP"), QStringLiteral("Passive"), false);
    }
}

// Only the price, references and archive folders are listed, in that order. Tables in the orders
// and invoices folders stay out, and the list starts on its first row.
TEST_F(ToolsWindow, TablesOfTheListedFoldersOnly)
{
    createTable(folderFile(WorkFolder::Price, QStringLiteral("price.dbf")), {{"NAME", K::String}}, {});
    createTable(folderFile(WorkFolder::References, QStringLiteral("Firms.dbf")), {{"NAME", K::String}}, {});
    createTable(folderFile(WorkFolder::Archive, QStringLiteral("Firms.dbf")), {{"CODE", K::Integer}}, {});
    createTable(folderFile(WorkFolder::Orders, QStringLiteral("Z5_1.dbf")), {{"NAME", K::String}}, {});
    createTable(folderFile(WorkFolder::Invoices, QStringLiteral("N1.dbf")), {{"NAME", K::String}}, {});
    settings_windows::TToolsFrm *w = open({QStringLiteral("KVT")});
    toTables(w);
    EXPECT_EQ(listed(w),
              QStringList({QStringLiteral("price.dbf"), QStringLiteral("Firms.dbf"), QStringLiteral("Firms.dbf")}));
    EXPECT_EQ(named<QListWidget>(w, "lbInTables")->currentRow(), 0);
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->rowCount(), 1);
    // Both entries of a name show the table of the folder searched first.
    named<QListWidget>(w, "lbInTables")->setCurrentRow(2);
    ASSERT_EQ(named<QTableWidget>(w, "sgTableProperties")->rowCount(), 1);
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->item(0, 0)->text(), QStringLiteral("NAME"));
    QStringList header;
    for (int c = 0; c < named<QTableWidget>(w, "sgTableProperties")->columnCount(); ++c)
        header << named<QTableWidget>(w, "sgTableProperties")->horizontalHeaderItem(c)->text();
    EXPECT_EQ(header,
              QStringList({QStringLiteral("Поле"), QStringLiteral("№"), QStringLiteral("Название"),
                           QStringLiteral("Видимость"), QStringLiteral("R/O"), QStringLiteral("Ключ"),
                           QStringLiteral("Ширирна")}));
}

// Edits go to properties.ini when another table is chosen and when the window
// closes; unchanged rows are not written.
TEST_F(ToolsWindow, TableEntriesWrittenOnLeavingATable)
{
    // Entries are written under upper-case section names and read back under lower-case ones, so
    // the checks below expect section lookup to ignore case. Each entry holds
    // field;number;caption;visibility;R/O;key;width, matching the grid's columns.
    const QString price = folderFile(WorkFolder::Price, QStringLiteral("price.dbf"));
    createTable(price, {{"NAME", K::String}, {"ZAK", K::Float}}, {});
    createTable(folderFile(WorkFolder::References, QStringLiteral("Firms.dbf")), {{"NAME", K::String}}, {});
    properties().writeString(QStringLiteral("PRICE.DBF"), QStringLiteral("NAME"),
                             QStringLiteral("NAME;1;Имя;Y;Y;N;200"));
    properties().writeString(QStringLiteral("PRICE.DBF"), QStringLiteral("ZAK"),
                             QStringLiteral("ZAK;2;Заказ;Y;N;N;50"));
    properties().writeString(QStringLiteral("PRICE.DBF"), QStringLiteral("DBFCaption"), QStringLiteral("Прайс"));
    properties().writeString(QStringLiteral("FIRMS.DBF"), QStringLiteral("DBFCaption"), QString());
    properties().writeString(QStringLiteral("FIRMS.DBF"), QStringLiteral("NAME"),
                             QStringLiteral("NAME;1;NAME;Y;Y;N;0"));
    settings_windows::TToolsFrm *w = open({QStringLiteral("KVT")});
    toTables(w);
    ASSERT_EQ(named<QTableWidget>(w, "sgTableProperties")->rowCount(), 2);
    EXPECT_EQ(named<QLineEdit>(w, "edDBFCaption")->text(), QStringLiteral("Прайс"));
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->item(0, 2)->text(), QStringLiteral("Имя"));
    // The grid starts on the number column rather than on the field name.
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->currentColumn(), 1);

    const QByteArray before = fileBytes(config::propertiesFileName());
    // Going to the other table and back writes the shown table, but the file must end byte for
    // byte the same, since no row changed.
    named<QListWidget>(w, "lbInTables")->setCurrentRow(1); // nothing edited: nothing written differs
    named<QListWidget>(w, "lbInTables")->setCurrentRow(0);
    EXPECT_EQ(fileBytes(config::propertiesFileName()), before);

    editCell(w, 0, 2, QStringLiteral("Полное имя"));
    named<QLineEdit>(w, "edDBFCaption")->clear();
    named<QListWidget>(w, "lbInTables")->setCurrentRow(1); // the editor still open: its text counts
    EXPECT_EQ(properties().readString(QStringLiteral("price.dbf"), QStringLiteral("NAME")),
              QStringLiteral("NAME;1;\"Полное имя\";Y;Y;N;200"));
    EXPECT_EQ(properties().readString(QStringLiteral("price.dbf"), QStringLiteral("ZAK")),
              QStringLiteral("ZAK;2;Заказ;Y;N;N;50"));
    // A cleared caption is written as an empty value, not removed, so the default given to
    // readString is not returned.
    EXPECT_TRUE(properties().valueExists(QStringLiteral("price.dbf"), QStringLiteral("DBFCaption")));
    EXPECT_EQ(properties().readString(QStringLiteral("price.dbf"), QStringLiteral("DBFCaption"), QStringLiteral("x")),
              QString());
    named<QListWidget>(w, "lbInTables")->setCurrentRow(0);
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->item(0, 2)->text(), QStringLiteral("Полное имя"));

    // Closing writes the table shown and rebuilds the table menus.
    editCell(w, 1, 6, QStringLiteral("70"));
    closeAll();
    EXPECT_EQ(properties().readString(QStringLiteral("price.dbf"), QStringLiteral("ZAK")),
              QStringLiteral("ZAK;2;Заказ;Y;N;N;70"));
    EXPECT_EQ(main.menuRebuilds, 1);
}

// properties.ini that cannot be written: said, and the edits stay on screen.
TEST_F(ToolsWindow, UnwritableTableEntriesAreReported)
{
    createTable(folderFile(WorkFolder::Price, QStringLiteral("price.dbf")), {{"NAME", K::String}}, {});
    createTable(folderFile(WorkFolder::References, QStringLiteral("Firms.dbf")), {{"NAME", K::String}}, {});
    settings_windows::TToolsFrm *w = open({QStringLiteral("KVT")});
    toTables(w);
    // A folder at the properties file's path makes every write of that file fail.
    ASSERT_TRUE(QDir().mkpath(config::propertiesFileName())); // a folder where the file should be
    editCell(w, 0, 2, QStringLiteral("Имя"));
    named<QListWidget>(w, "lbInTables")->setCurrentRow(1);
    ASSERT_EQ(fake.messages().errors().size(), 1);
    EXPECT_TRUE(fake.messages().errors().at(0).contains(QStringLiteral("properties.ini")));
    // The failed write keeps the list on the table being left and keeps its unsaved edit on
    // screen.
    EXPECT_EQ(named<QListWidget>(w, "lbInTables")->currentRow(), 0);
    EXPECT_EQ(named<QTableWidget>(w, "sgTableProperties")->item(0, 2)->text(), QStringLiteral("Имя"));
    closeAll();
    EXPECT_EQ(fake.messages().errors().size(), 2); // once more on closing
    // The folder is removed so that it does not stay behind in the program folder.
    QDir(config::propertiesFileName()).removeRecursively();
}

// The button acts only when the registry is available. A value under key 1252 that does not match
// c_1251.nls in any letter case is replaced by c_1251.nls in lower case, with a restart message. A
// value that already matches is left as it is, with a message saying so. With no registry no
// message is shown.
TEST_F(ToolsWindow, CodePageFixOnlyWhereTheRegistryHasIt)
{
    const struct {
        const char *name;
        bool available;
        const char *value;
        const char *written;
        const char *message; // nullptr: none
    } cases[] = {
        {"no registry", false, "", nullptr, nullptr},
        {"Latin table, in capitals", true, "C_1252.NLS", "c_1251.nls", "Необходимо перезагрузить компьютер"},
        {"already changed", true, "c_1251.nls", "c_1251.nls", "Данные в реестре уже были изменены"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.codePageRegistry().available = c.available;
        fake.codePageRegistry().values[QStringLiteral("1252")] = QString::fromLatin1(c.value);
        const qsizetype before = fake.messages().texts().size();
        settings_windows::TToolsFrm *w = open({QStringLiteral("KVT")});
        named<QTabWidget>(w, "pcTools")->setCurrentWidget(named<QWidget>(w, "tsOther"));
        QTest::mouseClick(named<QPushButton>(w, "bt1252"), Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(fake.messages().texts().size(), before + 1);
            EXPECT_EQ(fake.messages().texts().last(), QString::fromUtf8(c.message));
            EXPECT_EQ(fake.codePageRegistry().values.value(QStringLiteral("1252")), QString::fromLatin1(c.written));
        } else {
            EXPECT_EQ(fake.messages().texts().size(), before);
        }
        closeAll();
    }
}

// The exchange server of the transfer library is set from the connection
// page; an unedited password keeps its stored form.
TEST_F(ToolsWindow, TransferServerSettingsBesideTheProgram)
{
    // The transfer library's settings file sits beside the program, in the program folder.
    const QString transferFile = file(QStringLiteral("KXOrder.ini"));
    const QString stored = config::storedPasswordForm(QStringLiteral("пароль"));
    config::IniFile(transferFile).writeString(QStringLiteral("Server"), QStringLiteral("Password"), stored);
    const struct {
        const char *name;
        const char *password; // typed; nullptr: left as it is
        QString storedAfter;
    } cases[] = {
        {"password unedited", nullptr, stored},
        {"password retyped", "new", config::storedPasswordForm(QStringLiteral("new"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings_windows::TToolsFrm *w = open();
        named<QTabWidget>(w, "pcTools")->setCurrentWidget(named<QWidget>(w, "tsInternet"));
        // The button opens a modal dialog whose event loop blocks the click. A zero-delay timer
        // runs inside that loop, fills in the dialog and accepts it, and the click returns after
        // that.
        QTimer::singleShot(0, w, [&] {
            auto *dialog = qobject_cast<settings_windows::TransferServerDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->edServerPassword->text(), QStringLiteral("пароль"));
            dialog->edServerUrl->setText(QStringLiteral("ftp://127.0.0.1:2121/"));
            dialog->edServerUser->setText(QStringLiteral("apteka"));
            if (c.password)
                dialog->edServerPassword->setText(QString::fromLatin1(c.password));
            dialog->accept();
        });
        QTest::mouseClick(named<QPushButton>(w, "btTransferServer"), Qt::LeftButton);
        // The dialog writes the file when accepted, before the settings window closes.
        const config::IniFile ini(transferFile);
        EXPECT_EQ(ini.readString(QStringLiteral("Server"), QStringLiteral("URL")),
                  QStringLiteral("ftp://127.0.0.1:2121/"));
        EXPECT_EQ(ini.readString(QStringLiteral("Server"), QStringLiteral("User")), QStringLiteral("apteka"));
        EXPECT_EQ(ini.readString(QStringLiteral("Server"), QStringLiteral("Password")), c.storedAfter);
        closeAll();
        // The stored password is put back, so the next case starts from the same stored form.
        ini.writeString(QStringLiteral("Server"), QStringLiteral("Password"), stored);
    }
}

} // namespace
