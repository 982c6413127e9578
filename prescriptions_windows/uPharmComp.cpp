/*
 * Implements the modal drug picker over the drug table in the prescriptions folder. That table
 * carries a calculated field holding each drug's component list, shown in a read-only text box
 * beside the grid. The picker filters drugs by the search text, appends a drug, adds a component
 * (a name chosen from a second list plus a count) and removes the component on the caret's line.
 * Table changes reach tableChanged through the observer, which refreshes the text box except while
 * that calculated field is being computed. Component edits all pass through storeComponents, which
 * splits the list into two stored fields and then posts, or cancels on failure. The drug name is
 * read-only except on a new record.
 */
#include "uPharmComp.h"

#include "uCountFrm.h"

#include "errors/KxError.h"
#include "grid/DBGrid.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "prescriptions/ComponentFilter.h"
#include "prescriptions/ComponentList.h"
#include "schema/Catalogue.h"
#include "schema/PrescriptionFields.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"
#include "windows/Captions.h"
#include "windows/uGridFrm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace prescriptions_windows {

namespace f = schema::prescr;

namespace {

const QString &kCaption = windows::captions::kComponents;
constexpr QSize kClientSize(615, 458);
constexpr int kGridWidth = 433;
constexpr int kSearchHeight = 21;
const QColor kHintColour(128, 128, 128);
// Reads the two stored component fields of the table's current record.
prescriptions::ComponentFields componentFieldsOf(tables::Table &table)
{
    return {table.field(f::kComponent1).asString(), table.field(f::kComponent2).asString()};
}

void reportError(const std::exception &error, QWidget *parent)
{
    platform::messages().showError(kx::userMessage(error), parent);
}

// A name is typed only while its record is new.
void UnlockNameOnNewRecord(tables::Table &table) { table.field(f::kName).setReadOnly(false); }
void LockName(tables::Table &table) { table.field(f::kName).setReadOnly(true); }

// The names list of N2Click: a table grid window over PharmComP.dbf used as
// a modal picking list; names added in it get no IDRow.
std::unique_ptr<windows::TGridFrm> CreatePharmComPWindow(windows::MainFrmServices &main,
                                                         const QString &prescriptionsFolder)
{
    // The list window gets no parent and shares this picker's caption; it opens the names table by
    // path.
    auto list = std::make_unique<windows::TGridFrm>(main, nullptr, kCaption, prescriptionsFolder + schema::kPharmComP);
    // Taken out of the MDI area and hidden so that showModal presents it on its own.
    list->setMdiChild(false);
    list->hide();
    return list;
}

} // namespace

// Doubles as a marker: text equal to it counts as no search in Edit1Enter and Edit1Change.
QString TPharmComp::searchHint() { return QStringLiteral("Для поиска введите компоненты через ;"); }

TPharmComp::TPharmComp(windows::MainFrmServices &main, const QString &prescriptionsFolder)
    : TSaveChildFrm(main), prescriptionsFolder_(prescriptionsFolder)
{
    setObjectName(QStringLiteral("TPharmComp"));
    setWindowTitle(kCaption);
    resize(kClientSize);
    // The order matters: buildMenus and openDrugTable both use the widgets that buildForm creates.
    buildForm();
    buildMenus();
    openDrugTable();

    // Signals are connected after the table is bound, so opening it triggers none of these
    // handlers.
    connect(DBGridP, &grid::DBGrid::dblClick, this, &TPharmComp::DBGridPDblClick);
    connect(DBGridP, &grid::DBGrid::keyDown, this, &TPharmComp::DBGridPKeyDown);
    connect(Edit1, &QLineEdit::textChanged, this, &TPharmComp::Edit1Change);

    FormCreate();
    setSearchColour(true);
    // Setting the hint fires textChanged, but Edit1Change ignores text equal to the hint.
    Edit1->setText(searchHint());
    Edit1->setCursorPosition(0);
}

// The drugs on the left; their component list and the search below it on the right.
void TPharmComp::buildForm()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    DBGridP = new grid::DBGrid(Splitter1);
    DBGridP->setObjectName(QStringLiteral("DBGridP"));
    DBGridP->setAccessibleName(QStringLiteral("Препараты"));
    // An empty set keeps the grid read-only until N1Click allows editing.
    DBGridP->setAllowedOperations({});
    DBGridP->setOptions(grid::DBGrid::RowHighlight | grid::DBGrid::IncrementalSearch | grid::DBGrid::FindDialogKey);
    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    dbComponents = new QPlainTextEdit(Panel2);
    dbComponents->setObjectName(QStringLiteral("dbComponents"));
    dbComponents->setAccessibleName(QStringLiteral("Компоненты препарата"));
    dbComponents->setFont(QFont(QStringLiteral("Arial"), 8));
    // Shows the list; changes go through "Добавить компонент" and "Удалить компонент".
    dbComponents->setReadOnly(true);
    dbComponents->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Long entries wrap; the caret's line is still the entry (one block each).
    dbComponents->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Поиск по компонентам"));
    Edit1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    Edit1->setMinimumHeight(kSearchHeight);
    Edit1->installEventFilter(this);
    auto *panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(dbComponents);
    panelLayout->addWidget(Edit1);
    Splitter1->addWidget(DBGridP);
    Splitter1->addWidget(Panel2);
    // The panel is never narrower than the search hint, whatever the font.
    const int hintWidth = Edit1->fontMetrics().horizontalAdvance(searchHint())
        + 4 * Edit1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    Panel2->setMinimumWidth(hintWidth);
    // With the default sizes the panel gets 615 − 433 = 182; a 240-pixel hint would leave the grid
    // 375.
    const int panelWidth = std::max(kClientSize.width() - kGridWidth, hintWidth);
    Splitter1->setSizes({kClientSize.width() - panelWidth, panelWidth});
    // When the window is resized, the extra width goes to the panel.
    Splitter1->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);
}

void TPharmComp::buildMenus()
{
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    N1 = pmGrid->addAction(QStringLiteral("Новый"), this, &TPharmComp::N1Click);
    N1->setObjectName(QStringLiteral("N1"));
    pmMemo = new QMenu(this);
    pmMemo->setObjectName(QStringLiteral("pmMemo"));
    N2 = pmMemo->addAction(QStringLiteral("Добавить компонент"), this, &TPharmComp::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N3 = pmMemo->addAction(QStringLiteral("Удалить компонент"), this, &TPharmComp::N3Click);
    N3->setObjectName(QStringLiteral("N3"));
    DBGridP->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridP, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmGrid->popup(DBGridP->viewport()->mapToGlobal(pos)); });
    dbComponents->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbComponents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmMemo->popup(dbComponents->viewport()->mapToGlobal(pos)); });
}

// PharmCom.dbf of the prescriptions folder with its component list; a
// missing table is reported and the grid stays empty.
void TPharmComp::openDrugTable()
{
    const QString file = prescriptionsFolder_ + schema::kPharmCom;
    // The file name is matched without regard to case, and the table opens the path as actually
    // found on disk.
    if (tables::fileExistsNoCase(file)) {
        PharmCom = std::make_unique<tables::Table>(tables::resolvePathNoCase(file));
        PharmCom->addCalculatedField(f::kComponents, tables::FieldKind::String, prescriptions::kComponentListSize);
        PharmCom->onCalcFields = [this](tables::Table &t) { PharmComCalcFields(t); };
        // After a post or a cancel the name is locked again and the grid goes back to read-only.
        PharmCom->afterPost = [this](tables::Table &t) { LockNameAfterPost(t); };
        PharmCom->afterCancel = [this](tables::Table &t) { LockNameAfterPost(t); };
        PharmCom->open();
        // Registered after open; from then on every table change calls tableChanged.
        PharmCom->addObserver(this);
        DBGridP->setTable(PharmCom.get());
        ApplyColumns(*PharmCom, *DBGridP);
        // Locks the name from the start, since no record is new yet.
        LockNameAfterPost(*PharmCom);
        showComponents();
    } else {
        platform::messages().showMessage(QStringLiteral("Не найден файл ") + file);
    }
}

TPharmComp::~TPharmComp()
{
    // Runs FormDestroy while the grid still has its table, so columns can be saved. The grid and
    // the observer are then detached before the member unique_ptr destroys the table.
    runFormDestroy();
    if (PharmCom) {
        DBGridP->setTable(nullptr);
        PharmCom->removeObserver(this);
    }
}

bool TPharmComp::hasDrugTable() const { return PharmCom && PharmCom->isOpen(); }

// Returns false when there is no open table as well as when no drug has that name.
bool TPharmComp::locateDrug(const QString &name) { return hasDrugTable() && PharmCom->locate(f::kName, name); }

// --- the drug table ---

void TPharmComp::PharmComCalcFields(tables::Table &table)
{
    // The grid computes the list for every row it draws; the write must not
    // reach showComponents, which would show that row's list as the current one.
    const QScopedValueRollback computing(computingList_, true);
    // storedList builds the list from the two fields; shownList turns it into the displayed text.
    table.field(f::kComponents)
        .setString(prescriptions::shownList(prescriptions::storedList(componentFieldsOf(table))));
}

void TPharmComp::LockNameAfterPost(tables::Table &table)
{
    LockName(table);
    DBGridP->setAllowedOperations({});
}

// Only std::exception is caught and shown; anything else propagates.
void TPharmComp::withDrugTable(const std::function<void(tables::Table &)> &step)
{
    if (!hasDrugTable())
        return;
    try {
        step(*PharmCom);
    } catch (const std::exception &error) {
        reportError(error, this);
    }
}

void TPharmComp::tableChanged(tables::Table &, tables::TableChange, std::uint32_t)
{
    // Skipping this while inside PharmComCalcFields keeps a drawn row's list from replacing the
    // current one.
    if (!computingList_)
        showComponents();
}

void TPharmComp::showComponents()
{
    QString text;
    // An empty table shows no text. CRLF becomes LF so the text compares equal to toPlainText.
    if (hasDrugTable() && !PharmCom->isEmpty())
        text = PharmCom->field(f::kComponents).asString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Resetting the text would move the caret, which N3Click reads, so it is set only when it
    // differs.
    if (dbComponents->toPlainText() != text)
        dbComponents->setPlainText(text);
}

void TPharmComp::storeComponents(const QString &list)
{
    // An empty optional means the list does not fit the two fields; nothing is edited then.
    const std::optional<prescriptions::ComponentFields> fields = prescriptions::splitList(list);
    if (!fields) {
        platform::messages().showMessage(prescriptions::listTooLongText(), this);
        return;
    }
    // If setting the fields or posting fails, cancel reverts the record and the error is rethrown
    // to withDrugTable for display.
    PharmCom->edit();
    try {
        PharmCom->field(f::kComponent1).setString(fields->component1);
        PharmCom->field(f::kComponent2).setString(fields->component2);
        PharmCom->post();
    } catch (...) {
        PharmCom->cancel();
        throw;
    }
}

// --- choosing ---

void TPharmComp::DBGridPDblClick()
{
    // Sets OK as the result the opener reads from showModal, then closes.
    setModalResult(ModalResult::OK);
    closeWindow();
}

void TPharmComp::DBGridPKeyDown(grid::GridKeyEvent *event)
{
    if (event->key == Qt::Key_Return || event->key == Qt::Key_Enter)
        DBGridPDblClick();
}

// --- search box ---

bool TPharmComp::eventFilter(QObject *watched, QEvent *event)
{
    // Both focus events still pass on to the base filter.
    if (watched == Edit1 && event->type() == QEvent::FocusIn)
        Edit1Enter();
    else if (watched == Edit1 && event->type() == QEvent::FocusOut)
        Edit1Exit();
    return TSaveChildFrm::eventFilter(watched, event);
}

void TPharmComp::setSearchColour(bool hint)
{
    QPalette palette = Edit1->palette();
    // The hint is grey; otherwise the box uses the application palette's text colour.
    palette.setColor(QPalette::Text, hint ? kHintColour : QApplication::palette().color(QPalette::Text));
    Edit1->setPalette(palette);
}

void TPharmComp::Edit1Enter()
{
    // Clears the box only while it shows the hint, so a typed search survives refocusing.
    if (Edit1->text() != searchHint())
        return;
    Edit1->clear();
    setSearchColour(false);
}

void TPharmComp::Edit1Exit()
{
    // An empty box gets the hint back on focus loss, with the cursor at its start.
    if (!Edit1->text().isEmpty())
        return;
    setSearchColour(true);
    Edit1->setText(searchHint());
    Edit1->setCursorPosition(0);
}

void TPharmComp::Edit1Change(const QString &text)
{
    // Text equal to the hint is never applied as a search, even if typed.
    if (text != searchHint())
        ApplyComponentFilter(text);
}

void TPharmComp::ApplyComponentFilter(const QString &text)
{
    withDrugTable([&](tables::Table &drugs) {
        // Non-empty text set while the box shows grey switches it to the normal colour.
        if (!text.isEmpty())
            setSearchColour(false);
        // Only semicolons leave no piece: every drug stays listed.
        const QString filter = prescriptions::componentFilter(text);
        // Unfiltering first makes an empty filter show every drug and lets a new filter replace
        // the old one.
        drugs.setFiltered(false);
        if (filter.isEmpty())
            return;
        drugs.setFilter(filter);
        drugs.setFiltered(true);
    });
}

// --- menus ---

void TPharmComp::N1Click()
{
    withDrugTable([this](tables::Table &drugs) {
        // The appended record alone gets an editable name. The grid permits editing until
        // afterPost or afterCancel locks it again.
        drugs.append();
        UnlockNameOnNewRecord(drugs);
        DBGridP->setAllowedOperations(grid::DBGrid::AllowEdit);
        DBGridP->setSelectedField(f::kName);
        DBGridP->setFocus();
    });
}

void TPharmComp::N2Click()
{
    withDrugTable([this](tables::Table &drugs) {
        // There is no drug to add to, or a pending grid edit failed to post.
        if (drugs.isEmpty() || !DBGridP->postPendingEdit())
            return;
        QString name;
        {
            // The inner scope destroys the names list window before the count dialog opens.
            std::unique_ptr<windows::TGridFrm> list = CreatePharmComPWindow(*services(), prescriptionsFolder_);
            tables::Table *names = list->table();
            if (!names)
                return; // "Не найден файл " was shown
            // In the names list too, a name is editable only on a new record.
            names->onNewRecord = UnlockNameOnNewRecord;
            names->afterPost = LockName;
            list->detachKeyPress();
            list->dbGrid()->setOption(grid::DBGrid::IncrementalSearch);
            // A cancelled pick or an empty names table stores nothing.
            if (list->showModal() != ModalResult::OK || names->isEmpty())
                return;
            name = names->field(f::kName).asString();
        }
        // The count is free text and may be empty.
        TCountFrm count(this);
        if (count.exec() != QDialog::Accepted)
            return;
        const QString entry = prescriptions::componentEntry(name, count.value());
        // The new entry is added to the current drug's stored list, and the result is stored back
        // through storeComponents.
        storeComponents(prescriptions::withEntry(prescriptions::storedList(componentFieldsOf(drugs)), entry));
    });
}

void TPharmComp::N3Click()
{
    withDrugTable([this](tables::Table &drugs) {
        // An empty table counts as having no list.
        const QString stored = drugs.isEmpty() ? QString() : prescriptions::storedList(componentFieldsOf(drugs));
        // The caret's block number is the entry's index, so the entry on the caret's line is
        // removed.
        if (!stored.isEmpty())
            storeComponents(prescriptions::withoutLine(stored, dbComponents->textCursor().blockNumber()));
    });
}

// --- closing ---

void TPharmComp::FormClose()
{
    // A new drug being typed is posted with the window's close.
    if (hasDrugTable() && !DBGridP->postPendingEdit())
        keepOpen();
}

void TPharmComp::FormDestroy()
{
    // Column layout is saved only when a table was bound to the grid.
    if (hasDrugTable())
        SaveColumns(*DBGridP);
    TSaveChildFrm::FormDestroy();
}

} // namespace prescriptions_windows
