/*
 * Shows the last recorded price changes in a read-only list under a summary, and prints them.
 * lastPriceChanges reads the list stored for the price table, found through priceTablePath and
 * listPath, and explains a failure through its why text. acnPriceChangesExecute either raises an
 * open window of the same caption, or reads the list, builds the price column's caption and opens
 * a TPriceChangesFrm. The window prints from the same changes_ and caption it built the list from.
 */
#include "uPriceChangesFrm.h"

#include "PriceChangesPrintout.h"
#include "PriceColumnCaption.h"

#include "config/ProgramFiles.h"
#include "platform/MessageService.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"
#include "printing/PrintPreview.h"
#include "printing_qt/CurrentPrinter.h"
#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "windows/MainFrmServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace exchange_windows {

namespace {

// Also the key for finding an open window: acnPriceChangesExecute looks it up by this caption.
const QString kCaption = QStringLiteral("ИЗМЕНЕНИЯ");
constexpr int kClientWidth = 720;
constexpr int kClientHeight = 420;
enum Column { NameColumn, FirmColumn, WasColumn, IsColumn, PercentColumn, ColumnCount };

// The price table of the price folder, found whatever its letter case.
QString priceTablePath(windows::MainFrmServices &main)
{
    const QString folder = main.folder(windows::WorkFolder::Price);
    const QString table = tables::findFileNoCase(folder, schema::kPrice);
    // When no table is found, the folder joined with schema::kPrice is used, so a path is returned
    // even before a price table exists.
    return QFileInfo::exists(table) ? table : folder + schema::kPrice;
}

QString listPath(windows::MainFrmServices &main) { return exchange::priceChangesPath(priceTablePath(main)); }

} // namespace

TPriceChangesFrm::TPriceChangesFrm(const exchange::PriceChanges &changes, QString priceCaption, QWidget *parent)
    : QWidget(parent), changes_(changes), priceCaption_(std::move(priceCaption))
{
    setObjectName(QStringLiteral("PriceChangesFrm"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);

    lbSummary = new QLabel(priceChangesSummary(changes_, priceCaption_), this);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    lbSummary->setWordWrap(true);

    LView = new QTreeWidget(this);
    LView->setObjectName(QStringLiteral("LView"));
    LView->setRootIsDecorated(false);
    LView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LView->setColumnCount(ColumnCount);
    LView->setHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Производитель"), QStringLiteral("Было"),
                            QStringLiteral("Стало"), QStringLiteral("Изменение")});
    LView->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    LView->header()->setStretchLastSection(false);
    // The three numeric columns are right-aligned and sized to a sample amount plus 16 pixels of
    // padding.
    for (int c : {WasColumn, IsColumn, PercentColumn}) {
        LView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        LView->setColumnWidth(c, LView->fontMetrics().horizontalAdvance(QStringLiteral("000 000,00")) + 16);
    }
    // One and a half times the header text's width: a 100-pixel header gives a 150-pixel column.
    LView->setColumnWidth(FirmColumn, LView->fontMetrics().horizontalAdvance(QStringLiteral("Производитель")) * 3 / 2);
    LView->setAccessibleName(QStringLiteral("Изменения прайса"));
    for (const PriceChangeLine &line : priceChangeLines(changes_)) {
        auto *item = new QTreeWidgetItem(LView);
        // A title line spans every column, shows its first cell in bold, and fills no other cells.
        if (line.title) {
            item->setText(NameColumn, line.cells.first());
            item->setFirstColumnSpanned(true);
            QFont bold = item->font(NameColumn);
            bold.setBold(true);
            item->setFont(NameColumn, bold);
            continue;
        }
        for (int c = 0; c < ColumnCount; ++c) {
            // value(c) gives an empty string for a missing cell, so a short line leaves its later
            // columns blank.
            item->setText(c, line.cells.value(c));
            if (c >= WasColumn)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // With no lines at all, a single placeholder row says nothing changed, so the list is never
    // empty.
    if (LView->topLevelItemCount() == 0)
        new QTreeWidgetItem(LView, {QStringLiteral("Для заказанных препаратов ничего не изменилось")});
    // The first row is made current, so keyboard navigation starts at the top.
    LView->setCurrentItem(LView->topLevelItem(0));

    btPrint = new QPushButton(QStringLiteral("&Печать..."), this);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setToolTip(QStringLiteral("Просмотр и печать списка (Ctrl+P)"));
    btClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btPrint);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbSummary);
    layout->addWidget(LView, 1);
    layout->addLayout(buttons);

    connect(btPrint, &QPushButton::clicked, this, &TPriceChangesFrm::btPrintClick);
    connect(btClose, &QPushButton::clicked, this, &TPriceChangesFrm::btCloseClick);
    auto *print = new QShortcut(QKeySequence::Print, this);
    // With this context, Ctrl+P and Escape act only while focus is inside this window, not in
    // other sub-windows.
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, this, &TPriceChangesFrm::btPrintClick);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TPriceChangesFrm::btCloseClick);
    // Focus given to the window passes to the list, which is where acnPriceChangesExecute's
    // setFocus calls land.
    setFocusProxy(LView);
}

QSize TPriceChangesFrm::sizeHint() const { return {kClientWidth, kClientHeight}; }

void TPriceChangesFrm::btPrintClick()
{
    printing_qt::printPreview().show(
        QStringLiteral("Изменения прайса"),
        [this](printing::Printer &printer) {
            // A PlatformError from printing is shown as a message over this window instead of
            // leaving the callback; other exceptions are not caught here.
            try {
                printPriceChanges(printer, changes_, priceCaption_);
            } catch (const platform::PlatformError &e) {
                platform::messages().showMessage(e.message(), this);
            }
        },
        this);
}

void TPriceChangesFrm::btCloseClick()
{
    // Inside an MDI area the frame is closed so the whole sub-window goes; outside one, the widget
    // closes itself.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

std::optional<exchange::PriceChanges> lastPriceChanges(windows::MainFrmServices &main, QString *why)
{
    const QString path = listPath(main);
    std::optional<exchange::PriceChanges> changes = exchange::readPriceChanges(path);
    // why is filled only when the read failed and a pointer was given. An existing but unreadable
    // file gets one text and a missing file another; both name the path with native separators.
    if (!changes && why)
        *why = QFileInfo::exists(path)
            ? QStringLiteral("Список изменений прайса не читается: %1").arg(QDir::toNativeSeparators(path))
            : QStringLiteral("Изменений прайса ещё нет: список появится после обновления прайса (%1)")
                  .arg(QDir::toNativeSeparators(path));
    return changes;
}

TPriceChangesFrm *acnPriceChangesExecute(windows::MainFrmServices &main)
{
    // An open window of this caption is brought forward and returned instead of opening a second
    // one; the cast gives null if that window is not a TPriceChangesFrm.
    if (QWidget *open = main.findChildByCaption(kCaption)) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(open->parentWidget()); frame && frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
        open->setFocus();
        return qobject_cast<TPriceChangesFrm *>(open);
    }
    QString why;
    const std::optional<exchange::PriceChanges> changes = lastPriceChanges(main, &why);
    // A failed read opens nothing; the reason goes to the status line.
    if (!changes) {
        main.setStatusText(why);
        return nullptr;
    }
    // Built from the price field stored with the changes, the properties file and the price
    // table's file name.
    const QString caption = priceColumnCaption(changes->priceField, config::propertiesFileName(),
                                               QFileInfo(priceTablePath(main)).fileName());
    auto *window = new TPriceChangesFrm(*changes, caption, main.childParent());
    main.showChild(window);
    window->setFocus();
    return window;
}

} // namespace exchange_windows
