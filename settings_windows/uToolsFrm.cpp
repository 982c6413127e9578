/*
 * The settings child window, with four tab pages: folder paths, the modem account with exchange
 * options, table presentation, and a code page fix. The last two pages are shown only when the
 * first argument, upper-cased, equals "KVT". The constructor builds every page and then calls
 * FormCreate(), which fills the pages from the main window's folders and the settings file. A
 * chosen folder goes to the main window at once, and the table properties on screen are saved when
 * another table is chosen and again in FormClose(). FormDestroy() writes the folders, modem fields
 * and FTP mode to the settings file. currentTable_ is the list row whose properties are shown, or
 * -1 when none are.
 */
#include "uToolsFrm.h"

#include "TransferServerDialog.h"

#include "settings/FolderCheck.h"
#include "settings/TableProperties.h"

#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/ProgramFiles.h"
#include "config/SettingsKeys.h"
#include "errors/KxError.h"
#include "platform/CodePageRegistry.h"
#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "windows/Captions.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace settings_windows {

using windows::WorkFolder;
namespace keys = config::keys;

namespace {

const QString &kCaption = windows::captions::kTools;
// It is compared with the upper-cased first argument, so "kvt" or "Kvt" also enable the
// administrator pages.
const QString kAdministratorArgument = QStringLiteral("KVT");
const QString kFolderDialogTitle = QStringLiteral("Выберите папку");
const QString kCodePageEntry = QStringLiteral("1252");
const QString kLatinCodePageFile = QStringLiteral("c_1252.nls");
const QString kCyrillicCodePageFile = QStringLiteral("c_1251.nls");
constexpr int kTableRowHeight = 18;

// One row of the page "Пути": its folder, label text, the object names of its edit and button, and
// its key under the path section of the settings file.
struct PathRowSpec {
    WorkFolder folder;
    const char *label;
    const char *edit;
    const char *button;
    const QString &key;
};

// Spec i describes paths_[i]. The same index sets the grid row in buildPathsPage() and the key in
// FormDestroy(), so reordering the array moves both together. The array size must stay equal to
// that of paths_.
const std::array<PathRowSpec, 7> &pathRowSpecs()
{
    static const std::array<PathRowSpec, 7> specs = {{
        {WorkFolder::Price, "Прайс", "edPricePath", "btOpenPrice", keys::kPrice},
        {WorkFolder::Orders, "Заказы", "edOrderPath", "btOpenOrder", keys::kOrder},
        {WorkFolder::Invoices, "Накладные", "edNaklPath", "btOpenNakl", keys::kInvoice},
        {WorkFolder::References, "Справочники", "edReferPath", "btOpenRef", keys::kReference},
        {WorkFolder::Archive, "Архив", "edArchPath", "btOpenArch", keys::kArchiv},
        {WorkFolder::Prescriptions, "Рецепты", "edPrescrPath", "btOpenPrescr", keys::kPrescription},
        {WorkFolder::Narcotics, "Наркотика", "edOutboundnPath", "btOpenOutboundn", keys::kOutboundn},
    }};
    return specs;
}

const QStringList &tableHeader()
{
    static const QStringList header = {QStringLiteral("Поле"),      QStringLiteral("№"),   QStringLiteral("Название"),
                                       QStringLiteral("Видимость"), QStringLiteral("R/O"), QStringLiteral("Ключ"),
                                       QStringLiteral("Ширирна")};
    return header;
}

// Pixel widths for the seven columns of tableHeader(), in the same order. buildStructurePage()
// widens any column whose title needs more room.
constexpr std::array<int, 7> kColumnWidths = {64, 32, 132, 46, 37, 33, 52};

// Only the first argument counts. {"kvt", "x"} gives true, {"x", "KVT"} gives false, and an empty
// list gives false.
bool administratorMode(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first().toUpper() == kAdministratorArgument;
}

} // namespace

// The pages are added in tab order: paths, connection, tables, other. The tab signal is connected
// only after addTab(), so the first page becoming current does not fill the table list.
// FormCreate() comes last because it needs every widget.
TToolsFrm::TToolsFrm(windows::MainFrmServices &main, const QStringList &arguments)
    : TSaveChildFrm(main, main.childParent()), main_(main), arguments_(arguments)
{
    setObjectName(QStringLiteral("ToolsFrm"));
    setWindowTitle(kCaption);
    resize(548, 275);

    pcTools = new QTabWidget(this);
    pcTools->setObjectName(QStringLiteral("pcTools"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcTools);
    buildPathsPage();
    buildConnectionPage();
    buildStructurePage();
    buildOtherPage();
    connect(pcTools, &QTabWidget::currentChanged, this, &TToolsFrm::tsStructureEnter);
    FormCreate();
}

// The body runs while the child widgets still exist, because QWidget's destructor deletes them
// only after this body returns.
TToolsFrm::~TToolsFrm() { runFormDestroy(); }

void TToolsFrm::buildPathsPage()
{
    tsPath = new QWidget;
    tsPath->setObjectName(QStringLiteral("tsPath"));
    auto *grid = new QGridLayout(tsPath);
    // Each row takes its folder, texts and names from the spec with the same index.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const PathRowSpec &wanted = pathRowSpecs()[i];
        PathRow &row = paths_[i];
        row.folder = wanted.folder;
        row.label = new QLabel(QString::fromUtf8(wanted.label), tsPath);
        row.edit = new QLineEdit(tsPath);
        row.edit->setObjectName(QString::fromLatin1(wanted.edit));
        row.edit->setReadOnly(true);
        row.label->setBuddy(row.edit);
        row.button = new QToolButton(tsPath);
        row.button->setObjectName(QString::fromLatin1(wanted.button));
        row.button->setText(QStringLiteral("..."));
        row.button->setFixedSize(21, 21);
        // Seven "..." read alike; the name says whose folder it chooses.
        const QString choose = QStringLiteral("Выбрать папку «%1»").arg(QString::fromUtf8(wanted.label));
        row.button->setAccessibleName(choose);
        row.button->setToolTip(choose);
        // The lambda captures a reference to an element of the member array paths_. That element
        // never moves, so the reference stays valid for the window's whole life.
        connect(row.button, &QToolButton::clicked, this, [this, &row] { openFolder(row); });
        const int line = int(i);
        grid->addWidget(row.label, line, 0);
        grid->addWidget(row.edit, line, 1);
        grid->addWidget(row.button, line, 2);
    }
    // The stretch goes on the row after the last one, which keeps the seven rows packed at the
    // top.
    grid->setRowStretch(int(paths_.size()), 1);
    pcTools->addTab(tsPath, QStringLiteral("Пути"));
}

void TToolsFrm::buildConnectionPage()
{
    tsInternet = new QWidget;
    tsInternet->setObjectName(QStringLiteral("tsInternet"));
    auto *row = new QHBoxLayout(tsInternet);
    auto *modem = new QGroupBox(QStringLiteral("Модемное соединение"), tsInternet);
    auto *form = new QGridLayout(modem);
    const auto addField = [&](const char *caption, const char *name, int line) {
        auto *edit = new QLineEdit(modem);
        edit->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(QString::fromUtf8(caption), modem);
        label->setBuddy(edit);
        form->addWidget(label, line, 0);
        form->addWidget(edit, line, 1);
        return edit;
    };
    edPhone = addField("Телефон", "edPhone", 0);
    edUserName = addField("Пользователь", "edUserName", 1);
    edPassword = addField("Пароль", "edPassword", 2);
    edPassword->setEchoMode(QLineEdit::Password);
    // A stretching fourth row keeps the three modem fields at the top of the group.
    form->setRowStretch(3, 1);
    // The modem group and the exchange column share the width in the ratio 3 to 2.
    row->addWidget(modem, 3);
    auto *divider = new QFrame(tsInternet);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    auto *exchange = new QVBoxLayout;
    cbPassive = new QCheckBox(QStringLiteral("Пассивный режим обмена по FTP"), tsInternet);
    cbPassive->setObjectName(QStringLiteral("cbPassive"));
    exchange->addWidget(cbPassive);
    // The transfer library's own server settings, in its file beside the program.
    btTransferServer = new QPushButton(QStringLiteral("Сервер обмена..."), tsInternet);
    btTransferServer->setObjectName(QStringLiteral("btTransferServer"));
    connect(btTransferServer, &QPushButton::clicked, this, [this] {
        // The dialog works on its own file beside the program and saves only when the user presses
        // OK. This window reads nothing back from it.
        TransferServerDialog dialog(config::programFolder() + config::keys::kTransferFile, this);
        dialog.exec();
    });
    exchange->addWidget(btTransferServer, 0, Qt::AlignLeft);
    exchange->addStretch(1);
    row->addLayout(exchange, 2);
    pcTools->addTab(tsInternet, QStringLiteral("Соединение"));
}

void TToolsFrm::buildStructurePage()
{
    tsStructure = new QWidget;
    tsStructure->setObjectName(QStringLiteral("tsStructure"));
    auto *row = new QHBoxLayout(tsStructure);
    lbInTables = new QListWidget(tsStructure);
    lbInTables->setObjectName(QStringLiteral("lbInTables"));
    lbInTables->setAccessibleName(QStringLiteral("Таблицы"));
    lbInTables->setMaximumWidth(130);
    row->addWidget(lbInTables);
    auto *right = new QVBoxLayout;
    auto *captionRow = new QHBoxLayout;
    edDBFCaption = new QLineEdit(tsStructure);
    edDBFCaption->setObjectName(QStringLiteral("edDBFCaption"));
    auto *captionLabel = new QLabel(QStringLiteral("Название:"), tsStructure);
    captionLabel->setBuddy(edDBFCaption);
    captionRow->addWidget(captionLabel);
    captionRow->addWidget(edDBFCaption, 1);
    right->addLayout(captionRow);
    // The column count comes from kColumnWidths, so the header, the widths and the grid cannot
    // disagree on it.
    sgTableProperties = new QTableWidget(0, int(kColumnWidths.size()), tsStructure);
    sgTableProperties->setObjectName(QStringLiteral("sgTableProperties"));
    sgTableProperties->setAccessibleName(QStringLiteral("Поля таблицы"));
    sgTableProperties->setHorizontalHeaderLabels(tableHeader());
    sgTableProperties->verticalHeader()->hide();
    sgTableProperties->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    sgTableProperties->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgTableProperties->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The form's widths, but never narrower than a column's title.
    const QFontMetrics titles(sgTableProperties->horizontalHeader()->font());
    // Each width is the larger of the form's width and the title's width plus 12 pixels. For
    // example, a title measuring 60 pixels turns a width of 46 into 72.
    for (std::size_t c = 0; c < kColumnWidths.size(); ++c)
        sgTableProperties->setColumnWidth(
            int(c), std::max(kColumnWidths[c], titles.horizontalAdvance(tableHeader()[qsizetype(c)]) + 12));
    right->addWidget(sgTableProperties, 1);
    row->addLayout(right, 1);

    // The list is bound to an action whose idle-time update loads the table chosen.
    acnList = new QAction(this);
    acnList->setObjectName(QStringLiteral("acnList"));
    // Every change of the current row goes through acnListUpdate(), which saves the table being
    // left before loading the new one.
    connect(lbInTables, &QListWidget::currentRowChanged, this, [this] { acnListUpdate(); });
    pcTools->addTab(tsStructure, QStringLiteral("Таблицы"));
}

void TToolsFrm::buildOtherPage()
{
    tsOther = new QWidget;
    tsOther->setObjectName(QStringLiteral("tsOther"));
    auto *row = new QHBoxLayout(tsOther);
    bt1252 = new QPushButton(QStringLiteral("Изменить"), tsOther);
    bt1252->setObjectName(QStringLiteral("bt1252"));
    row->addWidget(bt1252, 0, Qt::AlignTop);
    row->addWidget(new QLabel(QStringLiteral("Исправить в реестре кодировку 1252"), tsOther), 1, Qt::AlignTop);
    connect(bt1252, &QPushButton::clicked, this, &TToolsFrm::bt1252Click);
    pcTools->addTab(tsOther, QStringLiteral("Прочее"));
}

// The search is linear over the seven rows. A folder without a row gives the first row instead of
// failing.
const TToolsFrm::PathRow &TToolsFrm::pathRow(WorkFolder folder) const
{
    for (const PathRow &row : paths_)
        if (row.folder == folder)
            return row;
    return paths_.front();
}

void TToolsFrm::FormCreate()
{
    // The base class's setup runs before any field is filled.
    TSaveChildFrm::FormCreate();
    for (PathRow &row : paths_)
        row.edit->setText(main_.folder(row.folder));

    const config::IniFile settingsFile(config::settingsFileName());
    edPhone->setText(settingsFile.readString(keys::kModem, keys::kPhone));
    edUserName->setText(settingsFile.readString(keys::kModem, keys::kUserName));
    storedPassword_ = settingsFile.readString(keys::kModem, keys::kPassword);
    shownPassword_ = config::plainPasswordFromStored(storedPassword_);
    edPassword->setText(shownPassword_);
    // The passive mode is off when the settings file has no value for it.
    cbPassive->setChecked(settingsFile.readBool(keys::kFtp, keys::kPassive, false));

    pcTools->setCurrentWidget(tsPath);
    // With -1, the first acnListUpdate() loads a table without trying to save one.
    currentTable_ = -1;
    const bool administrator = administratorMode(arguments_);
    pcTools->setTabVisible(pcTools->indexOf(tsStructure), administrator);
    pcTools->setTabVisible(pcTools->indexOf(tsOther), administrator);

    // Rows of tables the installation lacks are hidden; the layout closes the gap.
    const auto has = [this](WorkFolder folder, const QString &table) {
        return QFileInfo(tables::findFileNoCase(main_.folder(folder), table)).isFile();
    };
    const auto hideRow = [](const PathRow &row) {
        row.label->hide();
        row.edit->hide();
        row.button->hide();
    };
    if (!has(WorkFolder::Prescriptions, schema::kPharmCom))
        hideRow(pathRow(WorkFolder::Prescriptions));
    if (!has(WorkFolder::Narcotics, schema::kNarcoticsPrice))
        hideRow(pathRow(WorkFolder::Narcotics));
}

void TToolsFrm::openFolder(PathRow &row)
{
    // A cancelled dialog gives no value and leaves the edit as it was.
    if (const std::optional<QString> chosen = platform::fileDialogs().chooseFolder(kFolderDialogTitle, this)) {
        // A trailing separator is added before the folder is checked and shown, so the folder is
        // always stored in that form.
        const QString folder = config::withTrailingSeparator(*chosen);
        // A folder the program could not work in is refused; the previous one stays.
        if (const std::optional<QString> problem = settings::folderProblem(folder))
            platform::messages().showMessage(*problem, this);
        else
            row.edit->setText(folder);
    }
    // This runs in every case, including cancel and refusal. The main window then gets whatever
    // the edit holds, which may be the unchanged folder.
    main_.setFolder(row.folder, row.edit->text());
}

// --- table presentation ---

QStringList TToolsFrm::listedFolders() const
{
    // Orders and invoices are the distributor's business, never listed.
    QStringList folders;
    // The same list serves both to list the table files and to find the file of a chosen name. A
    // listed name is therefore looked up in the same folders it was found in.
    for (WorkFolder folder : {WorkFolder::Price, WorkFolder::References, WorkFolder::Archive, WorkFolder::Prescriptions,
                              WorkFolder::Narcotics})
        folders << main_.folder(folder);
    return folders;
}

// Every tab change calls this, but the list is filled only when the tables page becomes current.
// The files are read again on each entry, so folders changed on the paths page show up.
void TToolsFrm::tsStructureEnter()
{
    if (pcTools->currentWidget() == tsStructure)
        FillTableList();
}

void TToolsFrm::FillTableList()
{
    // With signals blocked, clearing, filling and selecting the list do not each call
    // acnListUpdate(); it runs once at the end instead.
    const QSignalBlocker quiet(lbInTables);
    lbInTables->clear();
    lbInTables->addItems(settings::listTableFiles(listedFolders()));
    if (lbInTables->count() > 0)
        lbInTables->setCurrentRow(0);
    acnListUpdate();
}

void TToolsFrm::acnListUpdate()
{
    // A selection of -1, or the table already shown, changes nothing. Otherwise the table being
    // left is saved and the chosen one loaded. For example, with table 2 shown and row 5 chosen, 2
    // is saved, currentTable_ becomes 5, and 5 is loaded.
    listGuard_.run({acnList}, [this] {
        const int selected = lbInTables->currentRow();
        if (selected < 0 || selected == currentTable_)
            return;
        if (currentTable_ != -1) {
            try {
                SaveTableProperties(currentTable_);
            } catch (const std::exception &error) {
                // The edits stay on screen instead of being replaced by another table's.
                report(error);
                const QSignalBlocker quiet(lbInTables);
                // The list goes back to the unsaved table without signals, so this method does not
                // run again, and currentTable_ still names that table.
                lbInTables->setCurrentRow(currentTable_);
                return;
            }
        }
        // The table is marked current before loading. If the load fails, the grid stays cleared
        // for this table rather than showing the previous table's rows.
        currentTable_ = selected;
        try {
            LoadTableProperties();
        } catch (const std::exception &error) {
            report(error);
        }
    });
}

void TToolsFrm::LoadTableProperties()
{
    // The grid and caption are cleared first, so a failing load does not leave another table's
    // data on screen.
    sgTableProperties->setRowCount(0);
    edDBFCaption->clear();
    // The caller has already checked that a row is selected, so currentItem() is not null here.
    const QString name = lbInTables->currentItem()->text();
    const QString path = settings::findTableFile(listedFolders(), name);
    const settings::TableProperties loaded = settings::loadTableProperties(path, config::propertiesFileName());
    edDBFCaption->setText(loaded.caption);
    sgTableProperties->setRowCount(int(loaded.rows.size()));
    for (int r = 0; r < int(loaded.rows.size()); ++r)
        for (int c = 0; c < settings::kEntryItems; ++c)
            sgTableProperties->setItem(r, c, new QTableWidgetItem(loaded.rows[std::size_t(r)].value(c)));
    if (sgTableProperties->rowCount() > 0)
        sgTableProperties->setCurrentCell(0, 1);
}

void TToolsFrm::SaveTableProperties(int index)
{
    // An index outside the list saves nothing and reports nothing.
    if (index < 0 || index >= lbInTables->count())
        return;
    // An open cell editor gives its text to the cell first.
    const QModelIndex current = sgTableProperties->currentIndex();
    // Clearing and restoring the current index makes an open cell editor commit its text before
    // the cells are read.
    sgTableProperties->setCurrentIndex(QModelIndex());
    sgTableProperties->setCurrentIndex(current);
    settings::TableProperties edited;
    edited.caption = edDBFCaption->text();
    for (int r = 0; r < sgTableProperties->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < settings::kEntryItems; ++c) {
            const QTableWidgetItem *item = sgTableProperties->item(r, c);
            // A cell without an item is saved as an empty string.
            row << (item ? item->text() : QString());
        }
        edited.rows.push_back(row);
    }
    // The name comes from the item at index, not from the current item. By the time
    // acnListUpdate() calls this, the selection has already moved to the next table.
    settings::saveTableProperties(lbInTables->item(index)->text(), edited, config::propertiesFileName());
}

void TToolsFrm::report(const std::exception &error) { platform::messages().showError(kx::userMessage(error), this); }

// --- code page ---

void TToolsFrm::bt1252Click()
{
    platform::CodePageRegistry &registry = platform::codePageRegistry();
    // No value means there is no such entry on this system. The method then returns without any
    // message.
    const std::optional<QString> value = registry.readValue(kCodePageEntry);
    if (!value)
        return; // no such registry here: nothing to fix, nothing to say
    // The comparison ignores case, so "C_1252.NLS" also matches and is replaced by the Cyrillic
    // file. Any other value, including the Cyrillic file itself, only brings the "already changed"
    // message.
    if (value->toLower() == kLatinCodePageFile) {
        registry.writeValue(kCodePageEntry, kCyrillicCodePageFile);
        platform::messages().showMessage(QStringLiteral("Необходимо перезагрузить компьютер"), this);
    } else {
        platform::messages().showMessage(QStringLiteral("Данные в реестре уже были изменены"), this);
    }
}

// --- closing ---

void TToolsFrm::FormClose()
{
    // A table is saved only if one was loaded.
    if (currentTable_ != -1) {
        try {
            SaveTableProperties(currentTable_);
        } catch (const std::exception &error) {
            report(error); // said, not lost silently; the window still closes
        }
    }
    // The main window rebuilds its table menus even when saving failed.
    main_.rebuildTableMenus();
}

void TToolsFrm::FormDestroy()
{
    // The base class's teardown runs before the settings are written.
    TSaveChildFrm::FormDestroy();
    const config::IniFile settingsFile(config::settingsFileName());
    // Spec i gives the key for the folder in paths_[i], under the path section.
    for (std::size_t i = 0; i < paths_.size(); ++i)
        settingsFile.writeString(keys::kPath, pathRowSpecs()[i].key, paths_[i].edit->text());
    settingsFile.writeString(keys::kModem, keys::kPhone, edPhone->text());
    settingsFile.writeString(keys::kModem, keys::kUserName, edUserName->text());
    // An unchanged password writes the stored form back as it was read; an edited one is stored in
    // encoded form.
    settingsFile.writeString(keys::kModem, keys::kPassword,
                             edPassword->text() == shownPassword_ ? storedPassword_
                                                                  : config::storedPasswordForm(edPassword->text()));
    settingsFile.writeBool(keys::kFtp, keys::kPassive, cbPassive->isChecked());
}

} // namespace settings_windows
