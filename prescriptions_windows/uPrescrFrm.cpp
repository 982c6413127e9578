/*
 * Extends the generic table grid window for prescriptions with these tools: sending unsent
 * prescriptions as a request, switching the unsent-only filter, and exporting rows to an xls file.
 * A context menu resends or copies the current prescription. The table opens filtered to unsent
 * records. A new record is numbered after the last record of the whole table and gets default
 * quantity, date and provided flag. Every action goes through withTable, which skips when no table
 * is open and shows std::exception errors.
 */
#include "uPrescrFrm.h"

#include "config/ProgramFiles.h"
#include "errors/KxError.h"
#include "grid/DBGrid.h"
#include "ordering/PharmacyCode.h"
#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "prescriptions/PrescriptionRules.h"
#include "prescriptions/RequestSending.h"
#include "schema/PrescriptionFields.h"
#include "tables/Table.h"
#include "windows/MainFrmServices.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace prescriptions_windows {

namespace f = schema::prescr;

namespace {

const QString kQuestionTitle = QStringLiteral("Копирование рецептов");
// The question's line break is LF CR, in this order.
const QString kQuestionBreak = QStringLiteral("\n\r");
const QString kExcelFilter = QStringLiteral("Файлы MS Excel (*.xls)");
const QString kExcelSuffix = QStringLiteral(".xls");
constexpr QSize kClientSize(425, 273);

void reportError(const std::exception &error, QWidget *parent)
{
    platform::messages().showError(kx::userMessage(error), parent);
}

} // namespace

TPrescrFrm::TPrescrFrm(windows::MainFrmServices &main, QWidget *owner, const QString &caption, const QString &tableFile)
    : TGridFrm(main, owner, caption, tableFile)
{
    setObjectName(QStringLiteral("TPrescrFrm"));
    resize(kClientSize);
    GridToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton11"));
    // addTool creates an icon-only action; its text and tips are set afterwards.
    acnOrder = addTool(QStringLiteral("acnOrder"), QStringLiteral("ToolButton12"), QStyle::SP_DialogApplyButton,
                       &TPrescrFrm::acnOrderExecute);
    acnOrder->setText(QStringLiteral("Заказать"));
    acnOrder->setToolTip(QStringLiteral("Сформировать"));
    acnOrder->setStatusTip(QStringLiteral("Сформировать"));
    GridToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton13"));
    acnVSended = addTool(QStringLiteral("acnVSended"), QStringLiteral("ToolButton14"),
                         QStyle::SP_FileDialogContentsView, &TPrescrFrm::acnVSendedExecute);
    // Icon-only buttons: the text is what a screen reader says.
    acnVSended->setText(QStringLiteral("Показать отправленные"));
    acnVSended->setToolTip(QStringLiteral("Показать отправленные"));
    acnVSended->setStatusTip(QStringLiteral("Показать отправленные"));
    // Checkable; ActionList1Update keeps the checked state equal to the table's filtered state.
    acnVSended->setCheckable(true);
    acnExport = addTool(QStringLiteral("acnExport"), QStringLiteral("ToolButton15"), QStyle::SP_DialogSaveButton,
                        &TPrescrFrm::acnExportExecute);
    acnExport->setText(QStringLiteral("Экспорт выделенных"));
    acnExport->setToolTip(QStringLiteral("Экспорт выделенных в таблицу XLS"));
    acnExport->setStatusTip(QStringLiteral("Экспорт выделенных"));

    pmContext = new QMenu(this);
    pmContext->setObjectName(QStringLiteral("pmContext"));
    N1 = pmContext->addAction(QStringLiteral("Заказать повторно"), this, &TPrescrFrm::N1Click);
    N1->setObjectName(QStringLiteral("N1"));
    N2 = pmContext->addAction(QStringLiteral("Копировать"), this, &TPrescrFrm::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setStatusTip(QStringLiteral("Копировать запись с новыми параметрами"));
    N2->setToolTip(N2->statusTip());

    // Multi-select gives the export its selected rows.
    DBGrid->setOptions(DBGrid->options() | grid::DBGrid::MultiSelect | grid::DBGrid::MultiLevelTitles);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmContext->popup(DBGrid->viewport()->mapToGlobal(pos)); });

    // The unsent filter is applied only when the table actually opened.
    if (table() && table()->isOpen()) {
        table()->setFilter(prescriptions::kUnsentFilter);
        table()->setFiltered(true);
    }
    // Sets the new tools' enabled states once before any table change.
    ActionList1Update();
}

QAction *TPrescrFrm::addTool(const QString &name, const QString &button, QStyle::StandardPixmap icon,
                             void (TPrescrFrm::*handler)())
{
    auto *action = new QAction(style()->standardIcon(icon), QString(), this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    GridToolBar->addAction(action);
    // widgetForAction may return null, in which case no button name is set.
    if (QWidget *widget = GridToolBar->widgetForAction(action))
        widget->setObjectName(button);
    return action;
}

// --- new records ---

void TPrescrFrm::DataSetBeforeInsert(tables::Table &t)
{
    TGridFrm::DataSetBeforeInsert(t);
    // Unfiltering reaches the last record of the whole table, so numbering continues after sent
    // prescriptions too.
    t.setFiltered(false);
    t.last();
    // An empty table passes an empty string to numberAfter.
    NextNumber = prescriptions::numberAfter(t.isEmpty() ? QString() : t.field(f::kNumber).asString());
    // Adding always returns to the unsent view, on its last record: the
    // grid reads that row once more before the new record takes the cursor.
    t.setFiltered(true);
    t.last();
}

void TPrescrFrm::DataSetNewRecord(tables::Table &t)
{
    TGridFrm::DataSetNewRecord(t);
    // The number is stored as text.
    t.field(f::kNumber).setString(QString::number(NextNumber));
    t.field(f::kQnt).setInteger(1);
    t.field(f::kDateCreate).setDate(QDate::currentDate());
    t.field(f::kProvided).setBoolean(false);
}

// --- actions ---

void TPrescrFrm::ActionList1Update()
{
    TGridFrm::ActionList1Update();
    prescriptionActionsGuard_.run({acnOrder, acnVSended, acnExport}, [this] {
        tables::Table *t = table();
        const bool open = t && t->isOpen();
        // Ordering needs at least one record; export needs a current record with a non-empty
        // number.
        acnOrder->setEnabled(open && t->recordCount() > 0);
        acnVSended->setEnabled(open);
        acnVSended->setChecked(open && t->isFiltered());
        acnExport->setEnabled(open && !t->isEmpty() && !t->field(f::kNumber).asString().isEmpty());
    });
}

void TPrescrFrm::withTable(const std::function<void(tables::Table &)> &step)
{
    tables::Table *t = table();
    if (!t || !t->isOpen())
        return;
    try {
        step(*t);
    } catch (const std::exception &error) {
        reportError(error, this);
    }
}

std::optional<prescriptions::RequestPlace> TPrescrFrm::requestPlace()
{
    windows::MainFrmServices &main = *services(); // always given to this window
    // kNoPharmacyCode means no request can be made; the user is told and nothing is sent.
    const int code = ordering::pharmacyCodeOf(main.lookupSubCustomer(f::kIDRow));
    if (code == ordering::kNoPharmacyCode) {
        platform::messages().showMessage(ordering::noPharmacyCodeText() + QStringLiteral(" Заявка не сформирована."),
                                         this);
        return std::nullopt;
    }
    // A request needs the orders folder, the pharmacy code and the settings file name.
    return prescriptions::RequestPlace{main.folder(windows::WorkFolder::Orders), code, config::settingsFileName()};
}

void TPrescrFrm::acnOrderExecute()
{
    withTable([this](tables::Table &t) {
        // Nothing is sent unless the grid's pending edit posts.
        if (!DBGrid->postPendingEdit())
            return;
        const std::optional<prescriptions::RequestPlace> place = requestPlace();
        if (!place)
            return;
        // The callback reports each prescription whose data is incomplete by number; the outcome's
        // summary goes to the status line.
        const prescriptions::SendOutcome outcome = prescriptions::sendUnsent(
            t, *place,
            [this](const QString &number) {
                platform::messages().showMessage(QStringLiteral("Заполните данные в рецепте №") + number, this);
            },
            QDateTime::currentDateTime());
        showStatus(prescriptions::sendResultText(outcome));
    });
}

void TPrescrFrm::acnVSendedExecute()
{
    withTable([this](tables::Table &t) {
        // The filter is toggled only after a pending edit posts; the update afterwards syncs the
        // checked state.
        if (DBGrid->postPendingEdit())
            t.setFiltered(!t.isFiltered());
    });
    ActionList1Update();
}

void TPrescrFrm::acnExportExecute()
{
    withTable([this](tables::Table &) {
        const std::optional<QString> chosen = platform::fileDialogs().chooseSaveFile(
            QStringLiteral("Экспорт выделенных"), QDir::homePath() + QStringLiteral("/Рецепты.xls"), kExcelFilter,
            this);
        if (!chosen)
            return;
        QString path = *chosen;
        // For example "report" becomes "report.xls", while "R.XLS" is kept as is.
        if (!path.endsWith(kExcelSuffix, Qt::CaseInsensitive))
            path += kExcelSuffix;
        DBGrid->exportToXls(path, grid::DBGrid::ExportRows::SelectedOrAll);
        // A failure to open the file with its associated application is only reported; the export
        // is kept.
        if (!platform::shell().openWithAssociatedApplication(path))
            platform::messages().showMessage(QStringLiteral("Не удалось открыть файл ") + path, this);
    });
}

bool TPrescrFrm::confirm(const QString &text)
{
    const bool yes =
        platform::messages().askYesNo(text + kQuestionBreak + QStringLiteral("Продолжить?"), kQuestionTitle,
                                      platform::MessageIcon::Question, services()->childParent());
    // Returns true only on a yes answer, a successfully posted pending edit and a non-empty table.
    return yes && DBGrid->postPendingEdit() && table() && !table()->isEmpty();
}

void TPrescrFrm::N1Click()
{
    withTable([this](tables::Table &t) {
        if (!confirm(QStringLiteral("Выделенный рецепт будет сформирован повторно.")))
            return;
        // Only a prescription already sent can be sent again.
        if (!prescriptions::isSent(t)) {
            platform::messages().showMessage(
                QStringLiteral("Рецепт нельзя сформировать повторно. Он еще не был отправлен."), this);
            return;
        }
        if (const std::optional<prescriptions::RequestPlace> place = requestPlace())
            prescriptions::resendCurrent(t, *place);
    });
}

void TPrescrFrm::N2Click()
{
    withTable([this](tables::Table &t) {
        if (!confirm(QStringLiteral("Выделенный рецепт будет скопирован как новый.")))
            return;
        // Fields not in this list are left as the new record's own handling sets them.
        static const QString copied[] = {f::kFIO, f::kCodePST, f::kName,       f::kAgeY,       f::kAgeM, f::kAgeD,
                                         f::kDS,  f::kQnt,     f::kComponent1, f::kComponent2, f::kDesc};
        // Values are read before insert, which moves the table to the new record.
        std::vector<QVariant> values;
        for (const QString &name : copied)
            values.push_back(t.field(name).value());
        t.insert();
        try {
            for (std::size_t i = 0; i < values.size(); ++i)
                t.field(copied[i]).setValue(values[i]);
            t.post();
        } catch (...) {
            // On failure the insert is cancelled and the error rethrown for withTable to show.
            t.cancel();
            throw;
        }
    });
}

} // namespace prescriptions_windows
