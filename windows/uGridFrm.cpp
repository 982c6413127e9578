/*
 * A table window: a tool bar of seven actions moves through the table, adds and deletes records
 * and closes the window, above a find bar and a grid over the table. The constructor builds the
 * widgets and wires the grid's key, column and double-click signals. It then opens the table when
 * the file exists and lays out the columns from the stored properties. Keys typed in the grid go
 * to a TitleSearch. A row counter fills the IDRow field of new records. Action enabling is
 * recomputed when the application goes idle. On closing, a pending cell edit is posted; on
 * destruction, the column layout is saved before the base saves the geometry.
 */
#include "uGridFrm.h"

#include "grid/DBGrid.h"
#include "grid/FindBar.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "tables/FileLookup.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"

#include "schema/PriceFields.h"

#include <QAction>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace windows {

namespace {

// Copied once, at static initialisation, from the schema's constant.
const QString kIDRow = schema::price::kIDRow;

// Only characters from '0' upwards in code page 1251 start or extend the
// title search: digits, letters and punctuation from ':' on; not the space,
// '-', '.', nor control keys.
bool takesPartInSearch(const QString &text)
{
    // An empty text, such as a key with no character, never starts a search.
    if (text.isEmpty())
        return false;
    // Only the first character counts. One that the code page cannot encode gives an empty result
    // and is refused below.
    const QByteArray byte = codepages::CodePage::byNumber(1251).encode(text.left(1));
    // The cast keeps bytes above 127 (the Cyrillic letters in this code page) positive; as a
    // signed char they would compare below 47 and be refused. For example, '5' (53) takes part,
    // while '-' (45) and the space (32) do not.
    return !byte.isEmpty() && std::uint8_t(byte.at(0)) > 47;
}

// The search keeps what is typed as it is and lets the grid have the key as
// well; only another column ends it.
TitleSearch::Rules titleSearchRules()
{
    // With no ending keys, only Tab, Shift+Tab or entering another column ends a search. Titles
    // are redrawn on every column entry.
    return {.takesPart = &takesPartInSearch,
            .upperCase = false,
            .consumesKey = false,
            .endingKeys = {},
            .refreshOnEveryColumn = true};
}

} // namespace

// Widgets come first, then the title search, then the signal connections, then the table. Each
// handler relies on what the earlier steps set up.
TGridFrm::TGridFrm(MainFrmServices &main, QWidget *owner, const QString &caption, const QString &tableFile)
    : TSaveChildFrm(main, owner)
{
    setObjectName(QStringLiteral("TGridFrm"));
    setWindowTitle(caption);

    GridToolBar = new QToolBar(this);
    GridToolBar->setObjectName(QStringLiteral("GridToolBar"));
    GridToolBar->setIconSize(QSize(24, 24));
    GridToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each action is created, connected to its handler and appended to the tool bar in this order;
    // the separators sit between the groups.
    acnBackward1 = addAction(QStringLiteral("acnBackward1"), QStringLiteral("Начало"), QStyle::SP_MediaSkipBackward,
                             &TGridFrm::acnBackward1Execute);
    acnBackward = addAction(QStringLiteral("acnBackward"), QStringLiteral("Назад"), QStyle::SP_MediaSeekBackward,
                            &TGridFrm::acnBackwardExecute);
    GridToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton3"));
    acnAdd = addAction(QStringLiteral("acnAdd"), QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder,
                       &TGridFrm::acnAddExecute);
    acnDel =
        addAction(QStringLiteral("acnDel"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon, &TGridFrm::acnDelExecute);
    GridToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton6"));
    acnForward = addAction(QStringLiteral("acnForward"), QStringLiteral("Вперед"), QStyle::SP_MediaSeekForward,
                           &TGridFrm::acnForwardExecute);
    acnForward1 = addAction(QStringLiteral("acnForward1"), QStringLiteral("Конец"), QStyle::SP_MediaSkipForward,
                            &TGridFrm::acnForward1Execute);
    GridToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton9"));
    acnClose = addAction(QStringLiteral("acnClose"), QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton,
                         &TGridFrm::acnCloseExecute);
    // The button names pair with the actions index by index, numbered around the separators'
    // ToolButton3, 6 and 9. A button the bar does not report is left unnamed.
    const QStringList buttons = {QStringLiteral("ToolButton1"), QStringLiteral("ToolButton2"),
                                 QStringLiteral("ToolButton4"), QStringLiteral("ToolButton5"),
                                 QStringLiteral("ToolButton7"), QStringLiteral("ToolButton8"),
                                 QStringLiteral("ToolButton10")};
    const QList<QAction *> actions = {acnBackward1, acnBackward, acnAdd, acnDel, acnForward, acnForward1, acnClose};
    for (int i = 0; i < actions.size(); ++i)
        if (QWidget *button = GridToolBar->widgetForAction(actions[i]))
            button->setObjectName(buttons[i]);

    DBGrid = new grid::DBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setAccessibleName(caption);
    // Set up only after the grid exists, since the search keeps a reference to it. It must also
    // exist before the connections below, whose handlers dereference it.
    titleSearch_.emplace(*DBGrid, titleSearchRules());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GridToolBar);
    // Find by any words of the name: Ctrl+F shows the bar, Escape hides it.
    FindBar = new grid::FindBar(*DBGrid, this);
    FindBar->hide();
    // The bar hides itself once it finishes; Ctrl+F shows it again through activate().
    connect(FindBar, &grid::FindBar::finished, FindBar, &QWidget::hide);
    layout->addWidget(FindBar);
    layout->addWidget(DBGrid);
    auto *find = new QShortcut(QKeySequence::Find, this, [this] { FindBar->activate(); });
    // The shortcut fires only while focus is inside this window, so several open grid windows do
    // not compete for Ctrl+F.
    find->setContext(Qt::WidgetWithChildrenShortcut);

    // The connection is kept so that detachKeyPress can remove just this handler and leave the
    // other grid signals wired.
    keyPressConnection_ = connect(DBGrid, &grid::DBGrid::keyPress, this, &TGridFrm::DBGridKeyPress);
    connect(DBGrid, &grid::DBGrid::keyDown, this, &TGridFrm::DBGridKeyDown);
    connect(DBGrid, &grid::DBGrid::colEnter, this, &TGridFrm::DBGridColEnter);
    connect(DBGrid, &grid::DBGrid::dblClick, this, &TGridFrm::DBGridDblClick);

    // Without the file, table_ stays null. hasTable() is then false, and every action and grid
    // handler does nothing.
    if (tables::fileExistsNoCase(tableFile)) {
        openTable(tableFile);
    } else {
        // Without a table only closing makes sense.
        acnAdd->setEnabled(false);
        acnDel->setEnabled(false);
        DBGrid->setEnabled(false);
        platform::messages().showMessage(QStringLiteral("Не найден файл ") + tableFile);
    }

    // The updater starts first, and one update runs at once, so the buttons are right before the
    // first idle pass.
    actionsUpdater_.start();
    ActionList1Update();
}

// Runs FormDestroy while the grid and table still exist. It sets the flag that makes the base
// destructor skip a second run.
TGridFrm::~TGridFrm() { runFormDestroy(); }

QAction *TGridFrm::addAction(const QString &name, const QString &caption, QStyle::StandardPixmap icon,
                             void (TGridFrm::*handler)())
{
    // The tool tip and status tip both repeat the caption.
    auto *action = new QAction(style()->standardIcon(icon), caption, this);
    action->setObjectName(name);
    action->setToolTip(caption);
    action->setStatusTip(caption);
    connect(action, &QAction::triggered, this, handler);
    GridToolBar->addAction(action);
    return action;
}

void TGridFrm::openTable(const QString &tableFile)
{
    // The path's case is resolved before opening, as the existence check did.
    table_ = std::make_unique<tables::Table>(tables::resolvePathNoCase(tableFile));
    table_->open();
    // A table with an IDRow field seeds the counter from its last record. For example, a last
    // IDRow of 41 gives 42. After that, each before-insert adds one and each new record takes the
    // current value.
    if (table_->hasField(kIDRow)) {
        // The window opens on the last record, which gives the counter.
        table_->last();
        NextIDRow = std::int32_t(table_->field(kIDRow).asInteger()) + 1;
    } else {
        NextIDRow = -1;
    }
    // The release undoes the two bindings made next, the grid's table and this observer, before
    // table_ itself is destroyed.
    tableRelease_.run = [this] {
        DBGrid->setTable(nullptr);
        table_->removeObserver(this);
    };
    table_->addObserver(this);
    table_->onNewRecord = [this](tables::Table &t) { DataSetNewRecord(t); };
    table_->beforeInsert = [this](tables::Table &t) { DataSetBeforeInsert(t); };
    // The grid gets the table before ApplyColumns, which reads the grid's columns. An error from a
    // malformed entry leaves the constructor.
    DBGrid->setTable(table_.get());
    ApplyColumns(*table_, *DBGrid);
}

// Only asks for an update; the enabling itself is done at the next idle pass, however many changes
// arrive.
void TGridFrm::tableChanged(tables::Table &, tables::TableChange, std::uint32_t) { actionsUpdater_.requestUpdate(); }

// An allocated table that failed to open, or was closed, counts as no table.
bool TGridFrm::hasTable() const { return table_ && table_->isOpen(); }

int TGridFrm::FindColumn(const QString &fieldName) const { return DBGrid->findColumn(fieldName); }

void TGridFrm::detachKeyPress() { disconnect(keyPressConnection_); }

// --- row counter ---

void TGridFrm::DataSetBeforeInsert(tables::Table &)
{
    // Nothing is counted for a table without an IDRow field.
    if (NextIDRow != -1)
        ++NextIDRow;
}

void TGridFrm::DataSetNewRecord(tables::Table &table)
{
    // Writes the counter into the record being added.
    if (NextIDRow != -1)
        table.field(kIDRow).setInteger(NextIDRow);
}

// --- actions ---

void TGridFrm::ActionList1Update()
{
    // The lambda works out the enabling of the four navigation actions. A closed table counts as
    // both at start and at end, so all four are disabled. For example, on record 10 of 10, Forward
    // and Forward1 are off while both backward actions stay on.
    actionsUpdater_.run({acnBackward1, acnBackward, acnForward1, acnForward}, [this] {
        const bool open = hasTable();
        const bool atStart = !open || table_->recNo() == 1 || table_->bof();
        const bool atEnd = !open || table_->recNo() == table_->recordCount() || table_->eof();
        acnBackward1->setEnabled(!atStart);
        acnBackward->setEnabled(!atStart);
        acnForward1->setEnabled(!atEnd);
        acnForward->setEnabled(!atEnd);
    });
}

void TGridFrm::acnBackward1Execute()
{
    // Each navigation action does nothing without an open table.
    if (hasTable())
        table_->first();
}

void TGridFrm::acnBackwardExecute()
{
    if (hasTable())
        table_->prior();
}

void TGridFrm::acnAddExecute()
{
    if (hasTable())
        table_->append();
}

void TGridFrm::acnDelExecute()
{
    if (!hasTable())
        return;
    // Answering No leaves the record in place.
    if (!platform::messages().askYesNo(QStringLiteral("Вы уверены?"), QStringLiteral("KXOrders"),
                                       platform::MessageIcon::Question, this))
        return;
    // On an empty table that is not inserting, nothing is deleted.
    if (table_->state() == tables::TableState::Insert)
        table_->cancel(); // the record being added was never stored
    else if (!table_->isEmpty())
        table_->deleteRecord();
}

void TGridFrm::acnForwardExecute()
{
    if (hasTable())
        table_->next();
}

void TGridFrm::acnForward1Execute()
{
    if (hasTable())
        table_->last();
}

// Goes through the frame, so the MDI sub-window closes too.
void TGridFrm::acnCloseExecute() { closeWindow(); }

// --- grid ---

void TGridFrm::DBGridKeyPress(grid::GridCharEvent *event)
{
    // Characters are forwarded to the search only while a table is open.
    if (hasTable())
        titleSearch_->keyPress(*table_, *event);
}

void TGridFrm::DBGridKeyDown(grid::GridKeyEvent *event)
{
    // Enter acts as a double-click and is not passed to the search. In a child window, which
    // ignores double-clicks, Enter therefore does nothing here.
    if (event->key == Qt::Key_Return || event->key == Qt::Key_Enter)
        DBGridDblClick();
    else if (hasTable())
        titleSearch_->keyDown(*table_, *event);
}

void TGridFrm::DBGridColEnter()
{
    // Ends any search in progress and restores the column title.
    if (hasTable())
        titleSearch_->columnEntered(*table_);
}

void TGridFrm::DBGridDblClick()
{
    // Only a normal (modal) window picks a record. Closing it with OK makes showModal return OK.
    if (isMdiChild())
        return;
    setModalResult(ModalResult::OK);
    closeWindow();
}

// --- closing ---

void TGridFrm::FormClose()
{
    // What is typed in a cell belongs to the record; a value the field refuses keeps the window open.
    if (hasTable() && !DBGrid->postPendingEdit())
        keepOpen();
}

// Columns are saved while the grid still holds its table. The base then stores the geometry.
void TGridFrm::FormDestroy()
{
    if (hasTable())
        SaveColumns(*DBGrid);
    TSaveChildFrm::FormDestroy();
}

} // namespace windows
