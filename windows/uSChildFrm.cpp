/*
 * Base of the child windows: it remembers where each window stood and sets up table grids from
 * stored properties. FormCreate reads the geometry stored under the caption into pendingGeometry_,
 * and showEvent applies it to the frame. Moves and resizes of the frame, whether its own or an MDI
 * sub-window watched through an event filter, keep lastFrameGeometry_ current. FormDestroy writes
 * that geometry back and runs at most once, from the derived or the base destructor. Closing is
 * deferred while a modal box of the window is open, can be refused by FormClose, and ends the
 * local event loop of showModal. ApplyColumns and SaveColumns read and write each table's column
 * entries, keyed by the table's file name.
 */
#include "uSChildFrm.h"

#include "errors/KxError.h"

#include "FrameFocusRelay.h"
#include "MainFrmServices.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsKeys.h"
#include "config/TableEntry.h"
#include "grid/DBGrid.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "tables/Table.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <numeric>

namespace windows {

namespace {

// A form shown on its own (a picking list, the components picker) is a
// dialog to a screen reader; as a plain widget it would be a "filler".
QAccessibleInterface *formAccessible(const QString &, QObject *object)
{
    // Any other object gets null, which leaves the default accessibility.
    auto *form = qobject_cast<TSaveChildFrm *>(object);
    if (!form || form->isMdiChild() || !form->isWindow())
        return nullptr;
    return new QAccessibleWidget(form, QAccessible::Dialog);
}

// Geometry defaults of a child window's section.
constexpr int kNoPosition = -2;
// Used only when a Top value is stored; a missing Left, Width or Height then falls back to these.
constexpr int kDefaultLeft = 367;
constexpr int kDefaultWidth = 546;
constexpr int kDefaultHeight = 399;

// The entry of a field, or the default one for its position.
config::TableEntry entryOf(const config::IniFile &properties, const QString &section, const QString &field,
                           int position)
{
    // The default entry is turned into text and parsed like a stored one, so absent and present
    // keys take the same path.
    const QString fallback = config::TableEntry::defaultFor(field, position).toString();
    return config::TableEntry::parse(properties.readString(section, field, fallback), field, section);
}

// The section is the table's file name without its directory; for example, a path ending in
// "data/price.dbf" gives "price.dbf".
QString tableSection(const tables::Table &table) { return QFileInfo(table.path()).fileName(); }

// Ends a column batch however the set-up leaves.
class ColumnsBatch {
public:
    // Begin and end always pair, even if reading an entry throws part way through the columns.
    explicit ColumnsBatch(grid::DBGrid &grid) : grid_(grid) { grid_.beginColumnsUpdate(); }
    ~ColumnsBatch() { grid_.endColumnsUpdate(); }
    ColumnsBatch(const ColumnsBatch &) = delete;
    ColumnsBatch &operator=(const ColumnsBatch &) = delete;

private:
    grid::DBGrid &grid_;
};

} // namespace

TSaveChildFrm::TSaveChildFrm(MainFrmServices &main, QWidget *owner)
    : QWidget(nullptr), services_(&main), mdiChild_(owner != nullptr)
{
    // Only child windows are deleted on close. A normal window survives closing, so showModal can
    // still read its result.
    setAttribute(Qt::WA_DeleteOnClose, mdiChild_);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(424, 271);
    // The local static installs the factory once per process, however many windows are built.
    static const bool formsAreDialogs = (QAccessible::installFactory(&formAccessible), true);
    Q_UNUSED(formsAreDialogs);
}

// The event filter is removed by hand, because the sub-window can outlive the form when the form
// is taken out of it.
TSaveChildFrm::~TSaveChildFrm()
{
    // A window without a destruction step of its own still saves its place,
    // once it has been shown (a window whose construction failed never was).
    if (everShown_)
        runFormDestroy();
    if (watchedFrame_)
        watchedFrame_->removeEventFilter(this);
}

// --- geometry ---

void TSaveChildFrm::FormCreate()
{
    // The section is the current caption, so a derived window must set its caption before calling
    // this.
    const config::IniFile settings(config::settingsFileName());
    const QString section = windowTitle();
    const int top = settings.readInteger(section, config::keys::kTop, kNoPosition);
    if (top == kNoPosition)
        return;
    const int left = settings.readInteger(section, config::keys::kLeft, kDefaultLeft);
    const int width = settings.readInteger(section, config::keys::kWidth, kDefaultWidth);
    const int height = settings.readInteger(section, config::keys::kHeight, kDefaultHeight);
    pendingGeometry_ = QRect(left, top, width, height);
    // Already visible: the geometry is applied now, through showEvent without an event.
    if (isVisible())
        showEvent(nullptr);
}

void TSaveChildFrm::FormDestroy()
{
    // The last recorded geometry is preferred, because the frame may already be hidden or gone
    // while the window is being destroyed.
    const QRect g = lastFrameGeometry_.value_or(frameGeometry());
    const config::IniFile settings(config::settingsFileName());
    const QString section = windowTitle();
    config::writeLayout([&] {
        settings.writeInteger(section, config::keys::kTop, g.top());
        settings.writeInteger(section, config::keys::kLeft, g.left());
        settings.writeInteger(section, config::keys::kWidth, g.width());
        settings.writeInteger(section, config::keys::kHeight, g.height());
    });
}

void TSaveChildFrm::runFormDestroy()
{
    // The flag makes a second call a no-op; the derived and then the base destructor may both call
    // it.
    if (formDestroyed_)
        return;
    formDestroyed_ = true;
    // Nothing may propagate out of here, since the caller is a destructor; errors are shown
    // instead.
    try {
        FormDestroy();
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error));
    } catch (...) {
        platform::messages().showError(QStringLiteral("Неизвестная ошибка при закрытии окна"));
    }
}

void TSaveChildFrm::showStatus(const QString &text) const
{
    if (services_)
        services_->setStatusText(text);
}

QWidget *TSaveChildFrm::frame() const
{
    // Inside the main window the parent is the sub-window; otherwise the form is its own frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return const_cast<TSaveChildFrm *>(this);
}

QRect TSaveChildFrm::frameGeometry() const
{
    QWidget *f = frame();
    // The form's own frame geometry includes the window decoration, while the sub-window's
    // geometry is its place in the MDI area.
    return f == this ? QWidget::frameGeometry() : f->geometry();
}

void TSaveChildFrm::watchFrame()
{
    QWidget *f = frame();
    QWidget *sub = f == this ? nullptr : f;
    // A repeat call for the same frame does nothing, so the filter is never installed twice.
    if (sub == watchedFrame_)
        return;
    if (watchedFrame_)
        watchedFrame_->removeEventFilter(this);
    watchedFrame_ = sub;
    if (watchedFrame_) {
        watchedFrame_->installEventFilter(this);
        relayFocusChangesThatMatter(*static_cast<QMdiSubWindow *>(watchedFrame_));
        // A sub-window destroyed first clears the pointer, so the destructor does not touch it.
        connect(watchedFrame_, &QObject::destroyed, this, [this](QObject *gone) {
            if (gone == watchedFrame_)
                watchedFrame_ = nullptr;
        });
    }
}

bool TSaveChildFrm::event(QEvent *event)
{
    switch (event->type()) {
    // Moving into or out of a sub-window changes which frame is watched.
    case QEvent::ParentChange: watchFrame(); break;
    case QEvent::Move:
    case QEvent::Resize:
        // Only a form that is its own frame records here; a sub-window's moves arrive through
        // eventFilter.
        if (frame() == this && isVisible())
            lastFrameGeometry_ = frameGeometry();
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool TSaveChildFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedFrame_
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        lastFrameGeometry_ = watchedFrame_->geometry();
    return QWidget::eventFilter(watched, event);
}

void TSaveChildFrm::showEvent(QShowEvent *event)
{
    // FormCreate calls this with no event, so the base handler is skipped.
    if (event)
        QWidget::showEvent(event);
    everShown_ = true;
    watchFrame();
    if (pendingGeometry_) {
        const QRect g = *pendingGeometry_;
        pendingGeometry_.reset();
        QWidget *f = frame();
        if (f == this) {
            // The stored rectangle includes the decoration, while resize takes the inner size. For
            // example, 500×400 with a 10×30 decoration resizes to 490×370.
            const QSize decoration = QWidget::frameGeometry().size() - size();
            move(g.topLeft());
            resize(g.size() - decoration);
        } else {
            // The pending geometry is used once and then cleared, so later shows keep wherever the
            // user left the window.
            f->setGeometry(g);
        }
    }
    lastFrameGeometry_ = frameGeometry();
}

// --- closing and modal use ---

void TSaveChildFrm::setMdiChild(bool mdiChild)
{
    // Must come before showing, since the delete-on-close flag follows it.
    mdiChild_ = mdiChild;
    setAttribute(Qt::WA_DeleteOnClose, mdiChild);
}

void TSaveChildFrm::closeWindow() { frame()->close(); }

namespace {

// The modal box or dialog on top, when it belongs to `window` (its parent chain
// passes through it, across top-level boundaries).
QWidget *ownModalOf(const QWidget *window)
{
    // The modal widget itself is skipped; the walk starts at its parent, so only a box owned by
    // this window, directly or through other windows, is found.
    QWidget *modal = QApplication::activeModalWidget();
    for (const QWidget *w = modal ? modal->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == window)
            return modal;
    return nullptr;
}

} // namespace

void TSaveChildFrm::closeEvent(QCloseEvent *event)
{
    // A box of this window runs its own event loop inside one of the window's
    // handlers: closing now would delete the window (and the box) under that
    // handler. The box is turned down and the window closes once the box is gone.
    if (QWidget *box = ownModalOf(this)) {
        event->ignore();
        // Queued, so the window closes only after the box's own event loop has unwound.
        connect(box, &QObject::destroyed, this, &TSaveChildFrm::closeWindow, Qt::QueuedConnection);
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else
            box->close();
        return;
    }
    // A close handler that fails (a typed value the table refuses) keeps the
    // window open with the message, so that nothing typed is lost unseen.
    keepOpen_ = false;
    try {
        FormClose();
    } catch (const std::exception &error) {
        keepOpen_ = true;
        platform::messages().showError(kx::userMessage(error), this);
    }
    if (keepOpen_) {
        event->ignore();
        return;
    }
    event->accept();
    // A window shown through showModal returns from it here.
    if (modalLoop_)
        modalLoop_->quit();
}

TSaveChildFrm::ModalResult TSaveChildFrm::showModal()
{
    modalResult_ = ModalResult::None;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    // A child window, which deletes itself on close, may be gone when the loop ends. It then
    // returns Cancel without touching any member.
    QPointer<TSaveChildFrm> alive(this);
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return ModalResult::Cancel;
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    // Any close without a result set, such as the frame's close button, counts as Cancel.
    if (modalResult_ == ModalResult::None)
        modalResult_ = ModalResult::Cancel;
    return modalResult_;
}

// --- settings ---

QDateTime TSaveChildFrm::GetLastRefresh() const
{
    return config::SettingsAccessors(config::settingsFileName()).GetLastRefresh();
}

void TSaveChildFrm::SortByOrder(std::vector<int> &numbers)
{
    // The result lists column indices in ascending order of their numbers. For example, 2,0,1
    // gives 1,2,0.
    std::vector<int> index(numbers.size());
    std::iota(index.begin(), index.end(), 0);
    for (size_t i = 0; i + 1 < index.size(); ++i)
        for (size_t j = i + 1; j < index.size(); ++j)
            if (numbers[size_t(index[j])] < numbers[size_t(index[i])])
                std::swap(index[i], index[j]);
    numbers = std::move(index);
}

void TSaveChildFrm::ApplyColumns(tables::Table &table, grid::DBGrid &grid, std::vector<tables::Field> *list)
{
    const config::IniFile properties(config::propertiesFileName());
    const QString section = tableSection(table);

    // Fields: visibility, title, read-only flag.
    for (int i = 0; i < table.fieldCount(); ++i) {
        // Field positions are 1-based, for the default entry of a field that has none stored.
        tables::Field field = table.field(i);
        const config::TableEntry entry = entryOf(properties, section, field.name(), i + 1);
        field.setVisible(entry.visible());
        field.setDisplayLabel(entry.title());
        field.setReadOnly(entry.readOnly());
    }
    grid.fieldsChanged();

    // The read-only flags of the columns are collected as a ';'-joined list of names, then turned
    // into fields after the batch.
    QString editable;
    {
        ColumnsBatch batch(grid);
        std::vector<int> order;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString name = grid.columnFieldName(c);
            const config::TableEntry entry = entryOf(properties, section, name, c + 1);
            grid.setTitleAlignment(c, Qt::AlignCenter);
            if (!entry.readOnly())
                editable += name + u';';
            // A stored width never cuts the column's usual values ("11.12.202").
            if (entry.width() != 0)
                grid.setColumnWidth(c, std::max(entry.width(), grid.contentWidth(c)));
            // Stored positions are 1-based; they become the indices sorted below.
            order.push_back(entry.position() - 1);
        }
        SortByOrder(order);
        QStringList names;
        // Names are taken before any move, because each move shifts the indices of the other
        // columns.
        for (int position : order)
            names << grid.columnFieldName(position);
        for (int j = 0; j < names.size(); ++j)
            grid.moveColumn(grid.findColumn(names[j]), j);
    }

    if (list) {
        // The list is cleared, so it holds only the editable fields of this table.
        list->clear();
        for (const QString &name : editable.split(u';', Qt::SkipEmptyParts))
            list->push_back(table.field(name));
    }
}

void TSaveChildFrm::SaveColumns(grid::DBGrid &grid)
{
    // Without an open table there is nothing to write.
    if (!grid.table() || !grid.table()->isOpen())
        return;
    const config::IniFile properties(config::propertiesFileName());
    const QString section = tableSection(*grid.table());
    config::writeLayout([&] {
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString name = grid.columnFieldName(c);
            config::TableEntry entry = entryOf(properties, section, name, c + 1);
            const int width = grid.columnWidth(c);
            // An entry whose width and position already match is not rewritten, keeping its other
            // settings and the file untouched.
            if (entry.width() == width && entry.position() == c + 1)
                continue;
            // Positions are written 1-based, as ApplyColumns reads them.
            entry.setPosition(c + 1);
            entry.setWidth(width);
            properties.writeString(section, name, entry.toString());
        }
    });
}

} // namespace windows
