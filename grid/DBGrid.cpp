/*
 * A table view that shows a table's records through TableModel, which holds the columns (order,
 * widths, titles, edit buttons) and the table cursor. The grid keeps its current column in column_
 * and follows the cursor row through cursorRowChanged, while moving the current cell moves the
 * cursor in turn. Keys go first to the keyDown and keyPress signals, then to command keys (append,
 * insert, delete, find), incremental search or the edit triggers, and only then to QTableView.
 * Marked rows are a set of record numbers in selected_, apart from the view's selection, which is
 * switched off. Column widths live in the model and are copied to the header under
 * applyingWidths_. Searching and export read each row's cells through displayText while the model
 * is positioned on that row.
 */
#include "DBGrid.h"

#include "CellText.h"
#include "FindDialog.h"
#include "GridDelegate.h"
#include "GridExport.h"
#include "GridStyle.h"
#include "MultiLevelHeader.h"
#include "TableModel.h"

#include "platform/MessageService.h"
#include "platform/Services.h"
#include "tables/Table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace grid {

namespace {

// Narrowest default width in pixels, and the width a column without a valid field gets.
constexpr int kMinColumnWidth = 24;
// Cap on defaultColumnWidth's result only; a width the user drags or sets can be wider.
constexpr int kMaxDefaultColumnWidth = 400;
// Characters a field may ask for before measuring: a field of size 250 is measured as 40 average
// characters.
constexpr int kMaxDefaultColumnChars = 40;

// Only the first character is checked: below space or DEL counts as a control key. Empty text is
// false, so keys with no text (arrows, F-keys) never count as typing.
bool isPrintable(const QString &text)
{
    return !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127;
}

// Compares the text a cell shows with the searched text in the chosen mode; the final return is
// reached only for a value outside the enum.
bool matches(const QString &cell, const QString &text, const FindOptions &options)
{
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (options.match) {
    case FindOptions::Match::Prefix: return cell.startsWith(text, cs);
    case FindOptions::Match::Whole: return cell.compare(text, cs) == 0;
    case FindOptions::Match::Anywhere: return cell.contains(text, cs);
    }
    return false;
}

// A whole number typed finds the value whatever decimals the cell shows ("55" finds "55,00").
std::optional<double> wholeNumber(const QString &text, const FindOptions &options)
{
    // Prefix and anywhere searches stay textual: only whole-cell matching compares numbers.
    if (options.match != FindOptions::Match::Whole)
        return std::nullopt;
    bool ok = false;
    // Trimmed, with ',' taken as the decimal point so that both "55,5" and "55.5" give 55.5 in the
    // C locale; text that is no number, such as "55 kg", gives nullopt and only text is compared.
    const double typed = QLocale::c().toDouble(QString(text.trimmed()).replace(u',', u'.'), &ok);
    return ok ? std::optional<double>(typed) : std::nullopt;
}

// A numeric, non-null cell matches when its value equals the typed number exactly, integers
// compared as doubles; "55" matches a Float 55.0 shown as "55,00". Every other cell, and a number
// that differs, falls back to the shown text.
bool cellMatches(const tables::Field &field, const QString &text, const FindOptions &options,
                 const std::optional<double> &number)
{
    if (number && field.isNumeric() && !field.isNull()
        && *number == (field.kind() == tables::FieldKind::Float ? field.asFloat() : double(field.asInteger())))
        return true;
    return matches(displayText(field), text, options);
}

} // namespace

// The model, delegate and header are created with the grid as parent, so Qt deletes them with it.
DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), model_(new TableModel(this)), delegate_(new GridDelegate(this)),
      header_(new MultiLevelHeader(this))
{
    setObjectName(QStringLiteral("DBGrid"));
    setStyle(GridStyle::shared());
    // A widget's style does not pass to its children.
    verticalScrollBar()->setStyle(GridStyle::shared());
    horizontalScrollBar()->setStyle(GridStyle::shared());
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    // Marked rows are kept in selected_ and the view's selection model only tracks the current
    // cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Editing starts from a typed key or the platform's edit key, never from a click; typedKey and
    // commandKey may take a key before the view sees it.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    // The delegate draws the lines with each cell as filled rectangles: the
    // view's own pen lines cost a tenth of a page's drawing.
    setGridStyle(Qt::NoPen);
    // The cells cover the viewport but for what lies past the last row and
    // column, which paintEvent fills: no background painted twice.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The vertical header is hidden, so the corner button has nothing to act on.
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 4 pixels; changeEvent repeats this on a font
    // change, and Fixed mode keeps rows from being resized by hand.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A drag moves the header only for a moment: sectionMoved puts it back and moves the model's
    // column instead.
    header_->setSectionsMovable(true);
    header_->setHighlightSections(false);
    // The last column keeps its width; the space past it is filled by paintEvent.
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table cursor moves the current cell; currentChanged moves the cursor back only for moves
    // that did not come from here.
    connect(model_, &TableModel::cursorRowChanged, this, &DBGrid::followCursor);
    // After the model rebuilds its columns the header's sections take the widths the model holds.
    connect(model_, &TableModel::columnsReset, this, &DBGrid::columnsReset);
    // New titles can change the header's height (several title levels), so its geometry and the
    // view's are recomputed before repainting.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
        header_->updateGeometry();
        updateGeometries();
        header_->viewport()->update();
    });
    connect(header_, &QHeaderView::sectionMoved, this, &DBGrid::sectionMoved);
    connect(header_, &QHeaderView::sectionResized, this, &DBGrid::sectionResized);
}

// The find dialog goes first, then the model lets go of the table while the grid still exists.
DBGrid::~DBGrid()
{
    delete findDialog_;
    model_->setTable(nullptr);
}

// --- binding and options ---

void DBGrid::setTable(tables::Table *table) { setTable(table, {}); }

void DBGrid::setTable(tables::Table *table, std::vector<std::uint32_t> rowsInView)
{
    // Marks and the search text belong to the previous table and are dropped before the new one is
    // bound.
    selected_.clear();
    endIncrementalSearch();
    model_->setTable(table, std::move(rowsInView));
}

tables::Table *DBGrid::table() const { return model_->table(); }

// Title levels follow MultiLevelTitles; turning MultiSelect off drops the marks. The header's
// height may change, hence the geometry update and repaint.
void DBGrid::setOptions(Options options)
{
    options_ = options;
    header_->setMultiLevel(hasOption(MultiLevelTitles));
    if (!hasOption(MultiSelect))
        selected_.clear();
    updateGeometries();
    viewport()->update();
}

// Adds or removes one flag and reapplies the whole set through setOptions.
void DBGrid::setOption(Option option, bool on) { setOptions(on ? options_ | option : options_ & ~Options(option)); }

// Only the edit permission is passed to the model; insert, delete and append are checked as their
// keys arrive.
void DBGrid::setAllowedOperations(Operations operations)
{
    operations_ = operations;
    model_->setReadOnly(!operations_.testFlag(AllowEdit));
}

// --- columns ---

int DBGrid::columnCount() const { return model_->columnCount(); }
tables::Field DBGrid::columnField(int column) const { return model_->columnField(column); }
QString DBGrid::columnFieldName(int column) const { return model_->columnFieldName(column); }

QString DBGrid::columnTitle(int column) const
{
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int DBGrid::findColumn(const QString &fieldName) const { return model_->findColumn(fieldName); }

// Read from the model rather than the header, so it is known before the header has sections; 0 for
// a column out of range.
int DBGrid::columnWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    return model_->column(column).width;
}

// Widths of zero or less and columns out of range are ignored. The model gets the width first; the
// header is resized only when it already has one section per column, and applyingWidths_ keeps
// sectionResized from writing the same width back.
void DBGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount() || width <= 0)
        return;
    model_->setColumnWidth(column, width);
    if (header_->count() == columnCount()) {
        applyingWidths_ = true;
        header_->resizeSection(column, width);
        applyingWidths_ = false;
    }
}

void DBGrid::moveColumn(int from, int to) { model_->moveColumn(from, to); }

Qt::Alignment DBGrid::titleAlignment(int column) const
{
    // An empty alignment for a column out of range.
    return column >= 0 && column < columnCount() ? model_->column(column).titleAlignment : Qt::Alignment();
}

void DBGrid::setTitleAlignment(int column, Qt::Alignment alignment) { model_->setTitleAlignment(column, alignment); }

void DBGrid::setColumnEditButton(int column, bool on, bool autoDropDown)
{
    model_->setEditButton(column, on, autoDropDown);
    // The edit button is drawn in the current cell, so the viewport is repainted.
    viewport()->update();
}

void DBGrid::beginColumnsUpdate() { model_->beginColumnsUpdate(); }
void DBGrid::endColumnsUpdate() { model_->endColumnsUpdate(); }
void DBGrid::fieldsChanged() { model_->syncColumnsWithFields(); }
void DBGrid::refreshValues() { model_->refreshValues(); }
void DBGrid::refreshTitles() { model_->refreshTitles(); }

// The width in pixels of a usual value, with each digit drawn as the font's widest one, plus 8
// pixels for margins and the line. Fields without a valid definition, and those for which
// usualText is empty, give 0.
int DBGrid::contentWidth(int column) const
{
    const tables::Field f = columnField(column);
    const QString usual = f.isValid() ? usualText(f) : QString();
    if (usual.isEmpty())
        return 0;
    // The delegate's margins on both sides and the grid line.
    constexpr int kCellMargins = 2 * 3 + 2;
    // Digits as wide as the font's widest one: not every face has them alike.
    const QFontMetrics fm = fontMetrics();
    // Picks the widest of the ten digits; if '4' is widest, "1,50" is measured as "4,44".
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (fm.horizontalAdvance(QChar(digit)) > fm.horizontalAdvance(widest))
            widest = QChar(digit);
    QString measured = usual;
    for (QChar &c : measured)
        if (c.isDigit())
            c = widest;
    return fm.horizontalAdvance(measured) + kCellMargins;
}

// The width in characters comes from the field's display width, else from a guess by kind, else
// from its size; it is capped at 40 and multiplied by the average character width. The widest of
// that, the title's last level and contentWidth, plus margins, is clamped to 24..400. Example:
// size 8, average width 7, title "Qty" 21 pixels, contentWidth 0: max(66, 31, 0) = 66.
int DBGrid::defaultColumnWidth(int column) const
{
    const tables::Field f = columnField(column);
    if (!f.isValid())
        return kMinColumnWidth;
    int chars = f.displayWidth();
    if (chars <= 0) {
        switch (f.kind()) {
        case tables::FieldKind::Date: chars = 10; break;
        case tables::FieldKind::DateTime: chars = 19; break;
        case tables::FieldKind::Boolean: chars = 4; break;
        case tables::FieldKind::Memo: chars = 20; break;
        // Any other kind uses the size in its definition.
        default: chars = f.def().size; break;
        }
    }
    chars = std::min(chars, kMaxDefaultColumnChars);
    const QFontMetrics fm = fontMetrics();
    const int text = chars * fm.averageCharWidth();
    // Only the last level of a title split into levels is measured for this column.
    const int title = fm.horizontalAdvance(MultiLevelHeader::titleLevels(f.displayLabel()).last());
    return std::clamp(std::max({text + 10, title + 10, contentWidth(column)}), kMinColumnWidth, kMaxDefaultColumnWidth);
}

// Columns without a stored width get their default, which is stored in the model so that a later
// reset keeps it; all sections are resized with applyingWidths_ set so that sectionResized does
// not echo each width back.
void DBGrid::columnsReset()
{
    applyingWidths_ = true;
    for (int c = 0; c < columnCount(); ++c) {
        int width = model_->column(c).width;
        if (width <= 0) {
            width = defaultColumnWidth(c);
            model_->setColumnWidth(c, width);
        }
        header_->resizeSection(c, width);
    }
    applyingWidths_ = false;
    header_->updateGeometry();
    updateGeometries();
}

void DBGrid::sectionResized(int logical, int, int newSize)
{
    // Only resizes the grid did not start reach the model; a size of 0 is ignored, so a hidden
    // section leaves the stored width as it was.
    if (!applyingWidths_ && newSize > 0)
        model_->setColumnWidth(logical, newSize);
}

// The header is always put back, so its visual order stays the model's column order and visual
// indexes are model columns: a drag from 2 to 0 becomes moveColumn(2, 0).
void DBGrid::sectionMoved(int, int oldVisual, int newVisual)
{
    // The model holds the column order: undo the header's own move and move
    // the model's column once the header is done with the drag.
    header_->blockSignals(true);
    // Signals are blocked so this undoing move does not call sectionMoved again.
    header_->moveSection(newVisual, oldVisual);
    header_->blockSignals(false);
    // Deferred to the next pass of the event loop, after the header has finished handling the
    // drag.
    QTimer::singleShot(0, this, [this, oldVisual, newVisual] { moveColumn(oldVisual, newVisual); });
}

// True when no editor is open or the view is not editing. Otherwise the editor's value is written
// through the delegate; if the model's count of refused edits grew, the value was refused and the
// editor stays open with false returned. NoHint closes it without moving to another cell.
bool DBGrid::commitPendingEdit()
{
    QWidget *editor = delegate_->openEditor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return true;
    const int refusedBefore = model_->refusedEdits();
    commitData(editor);
    if (model_->refusedEdits() != refusedBefore)
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Commits the open editor, then posts the record if the table is editing; false only when the
// editor's value was refused, and then nothing is posted.
bool DBGrid::postPendingEdit()
{
    if (!commitPendingEdit())
        return false;
    if (tables::Table *t = table(); t && t->isEditing())
        t->post();
    return true;
}

// --- current cell ---

int DBGrid::selectedIndex() const { return column_; }

// Columns out of range are ignored. With no row to stand on (an empty table), only column_ changes
// and colEnter is emitted here; otherwise setting the current index reaches currentChanged, which
// does both.
void DBGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->cursorRow();
    if (row < 0) {
        if (column != column_) {
            column_ = column;
            endIncrementalSearch();
            emit colEnter();
        }
        return;
    }
    setCurrentIndex(model_->index(row, column));
}

tables::Field DBGrid::selectedField() const { return columnField(column_); }

void DBGrid::setSelectedField(const QString &fieldName)
{
    const int c = findColumn(fieldName);
    if (c >= 0)
        setSelectedIndex(c);
}

void DBGrid::setCellStyleHook(CellStyleHook hook) { model_->setCellStyleHook(std::move(hook)); }

// The column is column_ clamped into range, since columns may have been removed. The current index
// is set with NoUpdate and following_ set, so currentChanged does not move the table cursor back
// to where it came from.
void DBGrid::followCursor(int row)
{
    if (row < 0 || columnCount() == 0)
        return;
    const int column = std::clamp(column_, 0, columnCount() - 1);
    const QModelIndex target = model_->index(row, column);
    if (target == currentIndex())
        return;
    following_ = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    following_ = false;
    scrollTo(target);
    viewport()->update();
}

// The focus going into the grid's own cell editor and coming back from it
// changes the current row only: the item view would repaint the whole grid
// each time.
void DBGrid::focusOutEvent(QFocusEvent *event)
{
    // Qt has already given the focus to the next widget when this runs.
    QWidget *next = QApplication::focusWidget();
    // Only a widget inside the viewport, that is a cell editor, is remembered; focus going
    // anywhere else takes the view's usual path.
    focusedCellEditor_ = next && viewport()->isAncestorOf(next) ? next : nullptr;
    if (focusedCellEditor_) {
        event->accept();
        return;
    }
    QTableView::focusOutEvent(event);
}

void DBGrid::focusInEvent(QFocusEvent *event)
{
    // A closing editor gives the focus back while it still exists; one
    // closed earlier is gone by the time the focus comes from elsewhere.
    const bool fromCellEditor = focusedCellEditor_ && focusedCellEditor_->isVisible();
    focusedCellEditor_ = nullptr;
    // Only the current row's strip is repainted, across the whole viewport width.
    if (fromCellEditor && currentIndex().isValid()) {
        event->accept();
        const QRect cell = visualRect(currentIndex());
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
        return;
    }
    QTableView::focusInEvent(event);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // The column first: moving the cursor brings the grid back to this cell.
    const bool columnEntered = current.column() != column_;
    // Set before the cursor moves, so that followCursor, reached through the model's signal, keeps
    // this column.
    column_ = current.column();
    // While the model changes its rows the view moves its current cell on its
    // own; that must not move the table cursor.
    if (!following_ && !model_->isChangingRows() && current.row() != model_->cursorRow())
        model_->moveCursorToRow(current.row());
    if (columnEntered) {
        endIncrementalSearch();
        emit colEnter();
    }
    if (previous.row() != current.row())
        viewport()->update(); // the highlighted row moved
}

// --- selected rows ---

std::vector<tables::Bookmark> DBGrid::selectedRows() const
{
    // Marks in the order of their rows; bookmarks whose record is not among the rows (filtered out
    // or gone) are left out but stay in selected_.
    std::vector<std::pair<int, tables::Bookmark>> byRow;
    for (tables::Bookmark b : selected_) {
        const int row = model_->rowOfRecord(b);
        if (row >= 0)
            byRow.emplace_back(row, b);
    }
    std::sort(byRow.begin(), byRow.end());
    std::vector<tables::Bookmark> out;
    out.reserve(byRow.size());
    for (const auto &[row, b] : byRow)
        out.push_back(b);
    return out;
}

// A record number of 0 is never marked, since setRowSelected ignores it, so such rows are never
// selected.
bool DBGrid::isRowSelected(int row) const
{
    if (selected_.empty())
        return false;
    const std::uint32_t recno = model_->recordAt(row);
    return recno != 0 && selected_.count(recno) != 0;
}

void DBGrid::setRowSelected(tables::Bookmark bookmark, bool selected)
{
    // 0 stands for no record and is never stored.
    if (bookmark == 0)
        return;
    if (selected)
        selected_.insert(bookmark);
    else
        selected_.erase(bookmark);
    viewport()->update();
}

void DBGrid::clearSelectedRows()
{
    if (selected_.empty())
        return;
    selected_.clear();
    viewport()->update();
}

// Marks rows from fromRow to toRow inclusive, in either order and clipped to the rows there are;
// existing marks are kept. selectRange(5, 2) marks rows 2 to 5.
void DBGrid::selectRange(int fromRow, int toRow)
{
    if (fromRow > toRow)
        std::swap(fromRow, toRow);
    for (int r = std::max(0, fromRow); r <= toRow && r < model_->rowCount(); ++r)
        if (const std::uint32_t recno = model_->recordAt(r))
            selected_.insert(recno);
    viewport()->update();
}

// --- keys ---

bool DBGrid::dispatchKeyEvents(QKeyEvent *event, QString *replacement)
{
    // keyDown handlers see every key first and can take it by setting handled.
    GridKeyEvent key{event->key(), event->modifiers()};
    emit keyDown(&key);
    if (key.handled)
        return true;
    const QString text = event->text();
    // Keys without text and the DEL character skip keyPress and go on to the default handling.
    if (text.isEmpty() || text == QStringLiteral("\x7f"))
        return false;
    GridCharEvent typed{text};
    emit keyPress(&typed);
    // A keyPress handler may take the key, clear its text to swallow it, or change the text, which
    // is handed back as the replacement.
    if (typed.handled || typed.text.isEmpty())
        return true;
    if (typed.text != text && replacement)
        *replacement = typed.text;
    return false;
}

// A key taken by the signals is only accepted. A changed text goes on as a new event with the same
// key and modifiers but the new text, so the cell editor receives the replaced character.
void DBGrid::handleKey(QKeyEvent *event)
{
    QString replacement;
    if (dispatchKeyEvents(event, &replacement)) {
        event->accept();
        return;
    }
    if (!replacement.isNull()) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), replacement);
        defaultKey(&changed);
        return;
    }
    defaultKey(event);
}

// Tab and Shift+Tab leave the grid (cells are crossed with the arrow keys);
// they take the key path first, so that a window's key handler sees them.
bool DBGrid::event(QEvent *event)
{
    // Ctrl+Tab and Alt+Tab go the usual way through QTableView.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            handleKey(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void DBGrid::keyPressEvent(QKeyEvent *event) { handleKey(event); }

void DBGrid::leaveGrid(bool forward)
{
    endIncrementalSearch();
    // Past the item view's own Tab, which moves from cell to cell: the
    // widget's own on purpose.
    QWidget::focusNextPrevChild(forward); // NOLINT(bugprone-parent-virtual-call)
}

void DBGrid::defaultKey(QKeyEvent *event)
{
    event->accept();
    // The keypad modifier is dropped so that keypad keys compare like the main ones; keys neither
    // command nor typed text go to QTableView with forwardingKey_ set.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (commandKey(event, mods) || typedKey(event, mods))
        return;
    forwardingKey_ = true;
    QTableView::keyPressEvent(event);
    forwardingKey_ = false;
}

bool DBGrid::commandKey(QKeyEvent *event, Qt::KeyboardModifiers mods)
{
    tables::Table *t = table();
    switch (event->key()) {
    // Escape first ends a search; with no search it cancels the edit. It is always consumed.
    case Qt::Key_Escape:
        if (!incSearch_.isEmpty())
            endIncrementalSearch();
        else if (t && t->isOpen() && t->isEditing())
            t->cancel();
        return true;
    // Consumed without action, so the view never acts on Return or Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    case Qt::Key_Insert:
        // Only a plain Insert inserts; with modifiers the key is still consumed.
        if (mods == Qt::NoModifier && t && t->isOpen() && operations_.testFlag(AllowInsert) && !t->isReadOnly())
            t->insert();
        return true;
    case Qt::Key_Delete:
        // Only Ctrl+Delete deletes; a plain Delete is consumed too and reaches neither the view
        // nor its edit triggers.
        if (mods == Qt::ControlModifier && operations_.testFlag(AllowDelete))
            deleteCurrentRecord();
        return true;
    case Qt::Key_F:
        // Without FindDialogKey, Ctrl+F goes on as an ordinary key.
        if (mods == Qt::ControlModifier && hasOption(FindDialogKey)) {
            showFindDialog();
            return true;
        }
        return false;
    case Qt::Key_F3:
        // Repeats the last search from the row after the current one; findRow wraps to the first
        // row, and a beep tells that nothing matched.
        if (hasOption(FindDialogKey) && !lastFind_.isEmpty()) {
            if (!findNext(lastFind_, lastFindOptions_))
                QApplication::beep();
            return true;
        }
        return false;
    case Qt::Key_F4:
        // F4 and Alt+Down act as a click on the column's edit button.
        if (columnCount() > 0 && model_->column(column_).editButton) {
            emit editButtonClick(column_);
            return true;
        }
        return false;
    case Qt::Key_Backspace:
        // Backspace only shortens the search text; the current cell stays where it is.
        if (!incSearch_.isEmpty()) {
            incSearch_.chop(1);
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab moves between cells as the view does; without Ctrl, Tab leaves the grid.
        if (!mods.testFlag(Qt::ControlModifier)) {
            leaveGrid(event->key() == Qt::Key_Tab && !mods.testFlag(Qt::ShiftModifier));
            return true;
        }
        navigate(event);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->key() == Qt::Key_Down && mods.testFlag(Qt::AltModifier) && columnCount() > 0
            && model_->column(column_).editButton) {
            emit editButtonClick(column_);
            return true;
        }
        navigate(event);
        return true;
    default: return false;
    }
}

// Printable text without Ctrl. When the current cell cannot be edited (no edit permission, row
// selection, or the model refuses it) and IncrementalSearch is on, the character extends the
// search. Columns with autoDropDown open their edit button instead. Otherwise false lets the view
// open an editor through AnyKeyPressed.
bool DBGrid::typedKey(QKeyEvent *event, Qt::KeyboardModifiers mods)
{
    const QString text = event->text();
    if (!isPrintable(text) || mods.testFlag(Qt::ControlModifier) || columnCount() == 0)
        return false;
    const QModelIndex current = currentIndex();
    const bool editable = current.isValid() && operations_.testFlag(AllowEdit) && !hasOption(RowSelect)
        && model_->isCellEditable(current.row(), current.column());
    if (hasOption(IncrementalSearch) && !editable) {
        incrementalSearch(text);
        return true;
    }
    if (model_->column(column_).autoDropDown) {
        emit editButtonClick(column_);
        return true;
    }
    return false;
}

void DBGrid::navigate(QKeyEvent *event)
{
    tables::Table *t = table();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int before = currentIndex().row();
    // Vertical moves end the search; a move left or right leaves it, and incrementalSearch starts
    // afresh on another column anyway.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
        || event->key() == Qt::Key_PageDown)
        endIncrementalSearch();
    // Down on the last row appends, as in a dBase browse.
    if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && t && t->isOpen() && !t->isReadOnly()
        && operations_.testFlag(AllowAppend) && t->state() == tables::TableState::Browse
        && (before == model_->rowCount() - 1 || model_->rowCount() == 0)) {
        // Marks are dropped and the key does nothing else: the new record becomes the current row
        // through the table. An empty grid appends on Down too.
        clearSelectedRows();
        t->append();
        return;
    }
    // Up from a new record that holds nothing abandons it.
    if (event->key() == Qt::Key_Up && t && t->isOpen() && t->state() == tables::TableState::Insert
        && !t->isModified()) {
        // The key does nothing else; the cursor goes back through the table.
        t->cancel();
        return;
    }
    // With MultiSelect, Shift extends the marks; other vertical moves clear them, while Left,
    // Right and Tab keep them.
    const bool extend = hasOption(MultiSelect) && mods.testFlag(Qt::ShiftModifier);
    if (hasOption(MultiSelect) && !extend && event->key() != Qt::Key_Left && event->key() != Qt::Key_Right
        && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        clearSelectedRows();
    forwardingKey_ = true;
    QTableView::keyPressEvent(event);
    forwardingKey_ = false;
    // Marks from the row before the move to the row after: Shift+Down on row 3 marks rows 3 and 4.
    if (extend && before >= 0)
        selectRange(before, currentIndex().row());
}

void DBGrid::deleteCurrentRecord()
{
    tables::Table *t = table();
    // Nothing happens for a closed, read-only or empty table; the user confirms before the
    // cursor's record is deleted.
    if (!t || !t->isOpen() || t->isReadOnly() || t->isEmpty())
        return;
    if (platform::messages().askYesNo(QStringLiteral("Удалить запись?"), QStringLiteral("KXOrders"),
                                      platform::MessageIcon::Question, this))
        t->deleteRecord();
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every trigger is refused without AllowEdit or with RowSelect, including an edit started from
    // code.
    if (!operations_.testFlag(AllowEdit) || hasOption(RowSelect))
        return false;
    return QTableView::edit(index, trigger, event);
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Rows follow the font (the order window lets the user choose it).
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        header_->updateGeometry();
        updateGeometries();
    }
}

void DBGrid::paintEvent(QPaintEvent *event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Read before the view paints, with the option the view's own cells use.
    const QColor lineColor = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QTableView::paintEvent(event);

    // Where the cells end: the last row's and column's line included.
    const int right = horizontalHeader()->length() - horizontalHeader()->offset();
    // Right and bottom edges of the cells in viewport pixels: columns totalling 500 scrolled by
    // 120 end at 380.
    const int bottom = verticalHeader()->length() - verticalHeader()->offset();
    QPainter painter(viewport());
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
        // WA_OpaquePaintEvent means Qt clears nothing, so the dirty region outside the cells is
        // filled with the background here.
        for (const QRect &r : event->region() - QRect(0, 0, right, bottom))
            painter.fillRect(r, background);
    }
    // The lines between cells, where the view leaves a pixel and draws no
    // line itself: filled, a few times cheaper than the view's pen lines.
    if (!showGrid() || gridStyle() != Qt::NoPen)
        return;
    // Lines are drawn only where the dirty region meets the cells.
    const QRect dirty = event->region().boundingRect() & QRect(0, 0, right, bottom);
    if (dirty.isEmpty())
        return;
    const auto line = [&](const QRect &r) { painter.fillRect(r, lineColor); };
    const int firstRow = rowAt(dirty.top());
    // Below the last row rowAt gives -1, so the last row is taken.
    const int lastRow = rowAt(dirty.bottom()) < 0 ? model_->rowCount() - 1 : rowAt(dirty.bottom());
    for (int row = firstRow; row >= 0 && row <= lastRow; ++row)
        if (!isRowHidden(row))
            line(QRect(dirty.left(), rowViewportPosition(row) + rowHeight(row) - 1, dirty.width(), 1));
    // Columns are walked in visual order from the one under the dirty left edge until a line falls
    // past the right edge; hidden columns are skipped.
    for (int visual = horizontalHeader()->visualIndexAt(dirty.left());
         visual >= 0 && visual < horizontalHeader()->count(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (isColumnHidden(column))
            continue;
        const int x = columnViewportPosition(column) + horizontalHeader()->sectionSize(column) - 1;
        if (x > dirty.right())
            break;
        line(QRect(x, dirty.top(), 1, dirty.height()));
    }
}

// --- mouse ---

bool DBGrid::onEditButton(const QPoint &pos) const
{
    // The button is drawn only in the current cell, so only there does a click hit it.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index != currentIndex() || !model_->column(index.column()).editButton)
        return false;
    return GridDelegate::editButtonRect(visualRect(index)).contains(pos);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    // A click on the edit button is consumed before the view would start anything.
    if (event->button() == Qt::LeftButton && onEditButton(event->position().toPoint())) {
        event->accept();
        emit editButtonClick(currentIndex().column());
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // With MultiSelect, Ctrl toggles the clicked record's mark, Shift marks from the current row
    // to the clicked one, and a plain click clears the marks; the view then moves the current
    // cell.
    if (event->button() == Qt::LeftButton && index.isValid() && hasOption(MultiSelect)) {
        const int before = currentIndex().row();
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            const std::uint32_t recno = model_->recordAt(index.row());
            setRowSelected(recno, selected_.count(recno) == 0);
        } else if (event->modifiers().testFlag(Qt::ShiftModifier) && before >= 0) {
            selectRange(before, index.row());
        } else {
            clearSelectedRows();
        }
    }
    endIncrementalSearch();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click on the button is swallowed, and dblClick is not emitted for it.
    if (event->button() == Qt::LeftButton && onEditButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick();
}

// --- search ---

void DBGrid::endIncrementalSearch()
{
    incSearch_.clear();
    incSearchColumn_ = -1;
}

void DBGrid::incrementalSearch(const QString &typed)
{
    // The search text belongs to one column; typing in another starts afresh.
    const int column = column_;
    if (column != incSearchColumn_)
        incSearch_.clear();
    incSearchColumn_ = column;
    const QString candidate = incSearch_ + typed;
    const FindOptions prefix{column, FindOptions::Match::Prefix, false};
    QString shown;
    const int row = currentIndex().row();
    // When the current row already shows text starting with the extended search (ignoring case),
    // only the text grows and nothing moves: "ab" on a row showing "abc" becomes "abc".
    if (row >= 0 && model_->withRow(row, [&] { shown = displayText(columnField(column)); })
        && shown.startsWith(candidate, Qt::CaseInsensitive)) {
        incSearch_ = candidate;
        return;
    }
    const tables::Field field = columnField(column);
    tables::Table *t = table();
    // Stored string fields are found by the table; the cursor moves and the grid follows it
    // through cursorRowChanged.
    if (t && field.isValid() && !field.isCalculated() && field.kind() == tables::FieldKind::String) {
        // The table finds the first match in its order with its filter, as
        // the rows are listed; an index on the field makes it quick.
        if (!t->locate(field.name(), candidate, tables::LocateOptions{.caseInsensitive = true, .partialKey = true})) {
            // On a miss the search text keeps its previous value.
            QApplication::beep();
            return;
        }
        incSearch_ = candidate;
        return;
    }
    // Other fields are scanned row by row from the first, comparing shown text by prefix.
    const int found = findRow(column, candidate, prefix, 0);
    if (found < 0) {
        QApplication::beep();
        return;
    }
    incSearch_ = candidate;
    const QModelIndex target = model_->index(found, column);
    setCurrentIndex(target);
    scrollTo(target);
}

// Returns the first matching row starting at from, wrapping past the last row, so each row is
// checked once: with 10 rows and from 8 the order is 8, 9, 0 to 7. A column below 0 searches every
// column; pending rows are skipped; no rows or empty text give -1.
int DBGrid::findRow(int column, const QString &text, const FindOptions &options, int from) const
{
    const int rows = model_->rowCount();
    if (rows == 0 || text.isEmpty())
        return -1;
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? columnCount() - 1 : column;
    const std::optional<double> number = wholeNumber(text, options);
    for (int i = 0; i < rows; ++i) {
        const int row = (from + i) % rows;
        if (model_->isPendingRow(row))
            continue;
        bool hit = false;
        model_->withRow(row, [&] {
            for (int c = first; c <= last && !hit; ++c)
                hit = cellMatches(columnField(c), text, options, number);
        });
        if (hit)
            return row;
    }
    return -1;
}

bool DBGrid::findNext(const QString &text, const FindOptions &options)
{
    // Kept for F3, even when nothing is found.
    lastFind_ = text;
    lastFindOptions_ = options;
    const int from = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    const int row = findRow(options.column, text, options, from);
    if (row < 0)
        return false;
    int column = column_;
    // A search over all columns goes to the first column in the found row that matches.
    if (options.column >= 0) {
        column = options.column;
    } else {
        const std::optional<double> number = wholeNumber(text, options);
        model_->withRow(row, [&] {
            for (int c = 0; c < columnCount(); ++c)
                if (cellMatches(columnField(c), text, options, number)) {
                    column = c;
                    break;
                }
        });
    }
    const QModelIndex target = model_->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
    return true;
}

FindDialog *DBGrid::showFindDialog()
{
    // Created once and reused; prepare runs on each showing.
    if (!findDialog_)
        findDialog_ = new FindDialog(this);
    findDialog_->prepare();
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
    return findDialog_;
}

// --- export ---

int DBGrid::exportToXls(const QString &path, ExportRows which) const
{
    // Marked rows in row order for Selected, or for SelectedOrAll when there are marks; otherwise
    // every row but pending ones. Selected with no marks exports no rows. The count of rows
    // written is returned.
    std::vector<int> rows;
    const std::vector<tables::Bookmark> marked = selectedRows();
    if (which == ExportRows::Selected || (which == ExportRows::SelectedOrAll && !marked.empty())) {
        for (tables::Bookmark b : marked)
            rows.push_back(model_->rowOfRecord(b));
    } else {
        rows.reserve(size_t(model_->rowCount()));
        for (int r = 0; r < model_->rowCount(); ++r)
            if (!model_->isPendingRow(r))
                rows.push_back(r);
    }
    std::vector<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths.push_back(std::max(1, columnWidth(c) / std::max(1, fontMetrics().averageCharWidth())));
    writeGridXls(*model_, rows, widths, hasOption(MultiLevelTitles), path);
    return int(rows.size());
}

} // namespace grid
