/*
 * Lists the prepared files of the orders folder in a checkable table and deletes the ones the user
 * checks. FillSendList rebuilds the table from exchange::preparedFileRows. The constructor builds
 * the window and fills it once. btDelClick asks for confirmation, removes the checked files
 * through DeleteMyFiles and fills the table again, so it shows what is left on disk.
 * OpenDeleteSendWindow creates the window and hands it to the main window to show; the window
 * deletes itself when closed.
 */
#include "uDeleteSend.h"

#include "config/IniDateTime.h"
#include "exchange/PreparedFiles.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace exchange_windows {

namespace {

// Bound by reference to the shared deletion caption, so this window and the rest of the windows
// code name it with one object.
const QString &kCaption = windows::captions::kDeletion;
constexpr int kClientWidth = 609;
constexpr int kClientHeight = 185;
constexpr int kBottomMargin = 30;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 21;
enum Column { NameColumn, TypeColumn, DateColumn, CountColumn };
constexpr int kNameMinWidth = 200;
constexpr int kTypeWidth = 100;
constexpr int kDateWidth = 120;
constexpr int kCountWidth = 100;
constexpr int kTextPadding = 16;

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(kButtonWidth, kButtonHeight);
    return b;
}

} // namespace

// Clears the table first, so a second call replaces the rows rather than adding to them. Each row
// starts unchecked, so a refill also drops every earlier check. Returns the number of rows, which
// is 0 when the folder has no prepared files.
int FillSendList(const QString &folder, QTreeWidget &list)
{
    list.clear();
    for (const exchange::PreparedFileRow &row : exchange::preparedFileRows(folder)) {
        auto *item = new QTreeWidgetItem(&list);
        item->setText(NameColumn, row.path);
        item->setText(TypeColumn, row.type);
        item->setText(DateColumn, config::formatIniDateTime(row.modified));
        item->setText(CountColumn, QString::number(row.records));
        item->setTextAlignment(DateColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        // Checkable but not editable: the check box in the name column is the only thing the user
        // can change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(NameColumn, Qt::Unchecked);
    }
    return list.topLevelItemCount();
}

TDeleteSend::TDeleteSend(windows::MainFrmServices &main) : QWidget(main.childParent()), main_(main)
{
    setObjectName(QStringLiteral("DeleteSend"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kClientWidth, kClientHeight);

    LView = new QTreeWidget(this);
    LView->setObjectName(QStringLiteral("LView"));
    LView->setAccessibleName(QStringLiteral("Подготовленные файлы"));
    LView->setRootIsDecorated(false);
    LView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LView->setHeaderLabels(
        {QStringLiteral("Имя файла"), QStringLiteral("Тип"), QStringLiteral("Дата"), QStringLiteral("Кол. позиций")});
    QHeaderView *header = LView->header();
    header->setStretchLastSection(false);
    // Sections can shrink to half the type width, 50 pixels, but no further.
    header->setMinimumSectionSize(kTypeWidth / 2);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    LView->setColumnWidth(TypeColumn, kTypeWidth);
    // Wide enough for a date and time in the user's font.
    const int dateText = LView->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + kTextPadding;
    // Example: if the sample text measures 110 pixels, then 110 + 16 = 126 exceeds 120 and the
    // column is 126 wide; a narrower font keeps 120.
    LView->setColumnWidth(DateColumn, std::max(kDateWidth, dateText));
    LView->setColumnWidth(CountColumn, kCountWidth);
    LView->headerItem()->setTextAlignment(DateColumn, Qt::AlignRight | Qt::AlignVCenter);
    LView->headerItem()->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
    // 200 + 100 + 120 + 100 = 520 pixels at the least.
    LView->setMinimumWidth(kNameMinWidth + kTypeWidth + kDateWidth + kCountWidth);

    btDel = button(QStringLiteral("Удалить"), QStringLiteral("btDel"), this);
    btCancel = button(QStringLiteral("Отмена"), QStringLiteral("btCancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btDel);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(LView, 1);
    // 30 - 21 - 8 leaves a gap of 1 pixel between the table and the buttons.
    layout->addSpacing(kBottomMargin - kButtonHeight - 8);
    layout->addLayout(buttons);

    connect(btDel, &QPushButton::clicked, this, &TDeleteSend::btDelClick);
    connect(btCancel, &QPushButton::clicked, this, &TDeleteSend::btCancelClick);
    // Filled from the orders folder at creation; later refills happen only after a deletion.
    FillSendList(main_.folder(windows::WorkFolder::Orders), *LView);
}

QSize TDeleteSend::sizeHint() const { return {kClientWidth, kClientHeight}; }

void TDeleteSend::btDelClick()
{
    // A No answer leaves every file and every check as it was.
    if (!platform::messages().askYesNo(QStringLiteral("Удалить выбранные файлы?"), QStringLiteral("Удаление файлов"),
                                       platform::MessageIcon::Question))
        return;
    DeleteMyFiles();
    // The refill shows only what is still on disk: removed files vanish, and any that could not be
    // removed come back unchecked.
    FillSendList(main_.folder(windows::WorkFolder::Orders), *LView);
}

void TDeleteSend::DeleteMyFiles()
{
    // The name column holds the path that preparedFileRows gave, so that is the file removed.
    for (int row = 0; row < LView->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = LView->topLevelItem(row);
        if (item->checkState(NameColumn) == Qt::Checked)
            QFile::remove(item->text(NameColumn)); // one that resists stays listed
    }
}

void TDeleteSend::btCancelClick()
{
    // Inside an MDI area the frame is closed, so the whole sub-window goes and not just its
    // content; outside one, the widget closes itself.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

TDeleteSend *OpenDeleteSendWindow(windows::MainFrmServices &main)
{
    // Each call makes a new window; nothing here looks for one that is already open.
    auto *window = new TDeleteSend(main);
    main.showChild(window);
    return window;
}

} // namespace exchange_windows
