/*
 * Presents a table's visible records as Qt model rows and its visible fields as columns. Rows hold
 * record numbers in a RowList. Cell texts and styles are read on demand through the table's
 * withRecord and kept per record in a bounded QCache. Table notifications arrive through
 * tableChanged and become row inserts, removals, resets or single-row refreshes; while the table
 * inserts, a pending row of record 0 stands at the end. changingRows_ counts nested structural
 * changes for isChangingRows, and columnsBatch_ folds column edits into one model reset.
 */
#include "TableModel.h"

#include "errors/KxError.h"

#include "CellText.h"

#include "platform/MessageService.h"
#include "platform/Services.h"
#include "tables/Table.h"
#include "tables/TableError.h"

#include <QFont>
#include <QScopedValueRollback>

#include <algorithm>

namespace grid {

namespace {

// Steps along the table's order when placing a posted record; beyond that the
// rows are reread.
constexpr int kPlacementWalk = 256;

} // namespace

// The cache holds at most kCachedRows rows, at the default cost of one each.
TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent), cache_(kCachedRows) {}

TableModel::~TableModel()
{
    if (table_)
        table_->removeObserver(this);
}

void TableModel::setTable(tables::Table *table) { setTable(table, {}); }

void TableModel::setTable(tables::Table *table, std::vector<std::uint32_t> rowsInView)
{
    // Binding the same table again leaves rows and columns as they are.
    if (table == table_)
        return;
    if (table_)
        table_->removeObserver(this);
    // Changing raises changingRows_ for the whole scope, so isChangingRows stays true until the
    // reset has ended and its signals are out.
    Changing changing(changingRows_);
    beginResetModel();
    table_ = table;
    if (table_)
        table_->addObserver(this);
    columns_.clear();
    rows_.clear();
    pendingRow_ = -1;
    pinned_.reset();
    cache_.clear();
    if (table_ && table_->isOpen()) {
        // Columns start as the visible fields, in field order.
        for (int i = 0; i < table_->fieldCount(); ++i)
            if (table_->field(i).isVisible())
                columns_.push_back(GridColumn{.field = i});
        rows_ = RowList(rowsInView.empty() ? table_->visibleRecords() : std::move(rowsInView));
        rowsSorted_ = rows_.isSorted();
        // A table that is already inserting gets its pending row at once. It is appended after the
        // sort check above, so that check never sees its 0.
        if (table_->state() == tables::TableState::Insert) {
            pendingRow_ = int(rows_.size());
            rows_.push_back(0);
        }
    }
    endResetModel();
    emit columnsReset();
    emit cursorRowChanged(cursorRow());
}

// --- columns ---

tables::Field TableModel::columnField(int c) const
{
    // Out of range, or no open table, gives an invalid Field; callers test it with isValid.
    if (!table_ || !table_->isOpen() || c < 0 || c >= int(columns_.size()))
        return {};
    return tables::Field(table_, columns_[size_t(c)].field);
}

QString TableModel::columnFieldName(int c) const
{
    const tables::Field f = columnField(c);
    return f.isValid() ? f.name() : QString();
}

int TableModel::findColumn(QStringView fieldName) const
{
    for (int c = 0; c < int(columns_.size()); ++c)
        if (columnFieldName(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TableModel::setColumnWidth(int c, int width)
{
    if (c >= 0 && c < int(columns_.size()))
        columns_[size_t(c)].width = width;
}

void TableModel::setTitleAlignment(int c, Qt::Alignment alignment)
{
    if (c < 0 || c >= int(columns_.size()))
        return;
    columns_[size_t(c)].titleAlignment = alignment;
    if (!columnsBatch_)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

void TableModel::setEditButton(int c, bool on, bool autoDropDown)
{
    if (c < 0 || c >= int(columns_.size()))
        return;
    columns_[size_t(c)].editButton = on;
    columns_[size_t(c)].autoDropDown = on && autoDropDown;
    // Every cell of the column is announced as changed. Inside a batch, the reset at the batch's
    // end covers this instead.
    if (!columnsBatch_ && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void TableModel::beginColumnsUpdate()
{
    // Only the outermost begin starts a model reset; nested calls just deepen the count.
    if (columnsBatch_++ == 0) {
        ++changingRows_;
        beginResetModel();
    }
}

void TableModel::endColumnsUpdate()
{
    // An end without a matching begin is ignored, and inner ends only lower the count.
    if (columnsBatch_ == 0 || --columnsBatch_ > 0)
        return;
    // Cached texts are stored in column order, so they are dropped before the view reads again.
    cache_.clear();
    endResetModel();
    --changingRows_;
    emit columnsReset();
    emit cursorRowChanged(cursorRow());
}

void TableModel::moveColumn(int from, int to)
{
    const int n = int(columns_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    beginColumnsUpdate();
    // The column is copied before the erase, which invalidates references into columns_.
    const GridColumn moved = columns_[size_t(from)];
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, moved);
    endColumnsUpdate();
}

void TableModel::syncColumnsWithFields()
{
    if (!table_ || !table_->isOpen())
        return;
    beginColumnsUpdate();
    // Columns of fields that are gone or hidden are dropped; the order the user gave the remaining
    // columns stays.
    std::erase_if(columns_, [&](const GridColumn &c) {
        return c.field >= table_->fieldCount() || !table_->field(c.field).isVisible();
    });
    for (int i = 0; i < table_->fieldCount(); ++i) {
        if (!table_->field(i).isVisible())
            continue;
        if (std::any_of(columns_.begin(), columns_.end(), [i](const GridColumn &c) { return c.field == i; }))
            continue;
        // A new field goes after the last column of a lower-numbered field, or first if there is
        // none. For example, columns for fields 2 and 0, with field 1 turned visible, give 2, 0,
        // 1.
        auto after = std::find_if(columns_.rbegin(), columns_.rend(), [i](const GridColumn &c) { return c.field < i; });
        columns_.insert(after.base(), GridColumn{.field = i});
    }
    endColumnsUpdate();
}

void TableModel::refreshTitles()
{
    if (!columns_.empty() && !columnsBatch_)
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

// --- rows ---

std::uint32_t TableModel::recordAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)] : 0;
}

int TableModel::rowOfRecord(std::uint32_t recno) const
{
    if (recno == 0)
        return -1;
    // The pending row's 0 breaks ascending order, so the binary search stops before it.
    if (rowsSorted_) {
        const std::size_t end = pendingRow_ >= 0 ? std::size_t(pendingRow_) : rows_.size();
        const std::size_t at = rows_.lowerBound(recno, end);
        return at != end && rows_[at] == recno ? int(at) : -1;
    }
    const std::size_t at = rows_.find(recno);
    return at != RowList::npos ? int(at) : -1;
}

int TableModel::cursorRow() const
{
    if (!table_ || !table_->isOpen())
        return -1;
    if (pendingRow_ >= 0)
        return pendingRow_;
    // When not inserting, this is the row of the table's current record, or -1 if that record is
    // out of view.
    return rowOfRecord(table_->recNo());
}

bool TableModel::isPendingRow(int row) const { return row >= 0 && row == pendingRow_; }

void TableModel::moveCursorToRow(int row)
{
    if (!table_ || !table_->isOpen() || row < 0 || row >= int(rows_.size()) || row == pendingRow_)
        return;
    const std::uint32_t recno = rows_[size_t(row)];
    // If the table is already on that record with no edit open, there is nothing to do; an open
    // edit still goes through gotoBookmark.
    if (recno == table_->recNo() && !table_->isEditing())
        return;
    if (!table_->gotoBookmark(recno))
        reload(); // the record left the view under us
}

void TableModel::reload() { rebuildRows(); }

void TableModel::refreshValues()
{
    cache_.clear();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Rereads the record numbers in view and drops all cached values; columns are kept.
void TableModel::rebuildRows()
{
    Changing changing(changingRows_);
    beginResetModel();
    cache_.clear();
    rows_.clear();
    pendingRow_ = -1;
    if (table_ && table_->isOpen()) {
        rows_ = RowList(table_->visibleRecords());
        rowsSorted_ = rows_.isSorted();
        if (table_->state() == tables::TableState::Insert) {
            pendingRow_ = int(rows_.size());
            rows_.push_back(0);
        }
    }
    endResetModel();
    emit cursorRowChanged(cursorRow());
}

void TableModel::setCellStyleHook(CellStyleHook hook)
{
    styleHook_ = std::move(hook);
    cache_.clear();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TableModel::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

bool TableModel::isCellEditable(int row, int c) const
{
    if (readOnly_ || !table_ || !table_->isOpen() || table_->isReadOnly() || row < 0 || row >= int(rows_.size()))
        return false;
    const tables::Field f = columnField(c);
    // Memo fields are never edited in the grid cells.
    return f.isValid() && !f.isReadOnly() && f.kind() != tables::FieldKind::Memo;
}

bool TableModel::withRow(int row, const std::function<void()> &use) const
{
    if (!table_ || !table_->isOpen() || row < 0 || row >= int(rows_.size()))
        return false;
    if (row == pendingRow_) {
        use(); // the fields read the record being inserted
        return true;
    }
    return table_->withRecord(rows_[size_t(row)], use);
}

// Fills one row from wherever the table is positioned. Texts are read in column order, then the
// style hook runs while the table is still on that row.
void TableModel::fillRow(CachedRow &out) const
{
    out.texts.clear();
    out.texts.reserve(qsizetype(columns_.size()));
    for (const GridColumn &c : columns_)
        out.texts << displayText(tables::Field(table_, c.field));
    out.style = CellStyle{};
    if (styleHook_)
        styleHook_(*table_, out.style);
}

TableModel::CachedRow TableModel::readCurrentBuffer() const
{
    CachedRow row;
    fillRow(row);
    return row;
}

// Returns the row's values by record number, reading and caching them on a miss. Gives nullptr
// when the row is out of range or cannot be read.
const TableModel::CachedRow *TableModel::cachedRow(int row) const
{
    if (!table_ || !table_->isOpen() || row < 0 || row >= int(rows_.size()))
        return nullptr;
    const std::uint32_t recno = rows_[size_t(row)];
    // While inserting, the table's own record reads as the new one: show the copy kept.
    if (pinned_ && recno == pinnedRecno_)
        return &*pinned_;
    // Entries are keyed by record number, so a record keeps its cached values while its row moves.
    if (CachedRow *hit = cache_.object(recno))
        return hit;
    auto fresh = std::make_unique<CachedRow>();
    bool read = false;
    // The pending row is read straight from the table's current buffer. It is cached under record
    // 0, which removePendingRow and stateChanged drop.
    if (row == pendingRow_) {
        fillRow(*fresh);
        read = true;
    } else {
        // readingRow_ stays true while the table repositions for the read, so tableChanged ignores
        // the FieldChanged that reading may raise. The rollback resets it when the scope ends.
        const QScopedValueRollback reading(readingRow_, true);
        read = table_->withRecord(recno, [&] { fillRow(*fresh); });
    }
    if (!read)
        return nullptr;
    // QCache owns the row after insert and may delete it at once if it cannot hold it. The lookup
    // confirms the row is still there before the pointer is handed out.
    CachedRow *raw = fresh.release();
    cache_.insert(recno, raw);
    return cache_.object(recno) ? raw : nullptr;
}

CellStyle TableModel::rowStyle(int row) const
{
    const CachedRow *r = cachedRow(row);
    return r ? r->style : CellStyle{};
}

void TableModel::invalidateRecord(std::uint32_t recno) { cache_.remove(recno); }

void TableModel::rowChanged(int row)
{
    if (row >= 0 && row < int(rows_.size()) && !columns_.empty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

// --- QAbstractTableModel ---

int TableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= int(columns_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const CachedRow *r = cachedRow(index.row());
        return r ? QVariant(r->texts.value(index.column())) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const tables::Field f = columnField(index.column());
        return int((f.isValid() && isRightAligned(f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole: {
        const CachedRow *r = cachedRow(index.row());
        return r && r->style.font.isValid() ? QVariant(r->style.font) : QVariant();
    }
    case Qt::BackgroundRole: {
        const CachedRow *r = cachedRow(index.row());
        return r && r->style.background.isValid() ? QVariant(r->style.background) : QVariant();
    }
    case Qt::FontRole: {
        const CachedRow *r = cachedRow(index.row());
        if (!r || !r->style.bold)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default: return {};
    }
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isCellEditable(index.row(), index.column()))
        return false;
    // Leaving a cell with its text unchanged counts as success and puts the table into no edit
    // state.
    if (data(index, Qt::EditRole).toString() == value.toString())
        return true; // nothing typed: the record stays as it is
    try {
        // For any row but the pending one, the table is first moved to the row's record and put
        // into edit; a failed move refuses the edit.
        if (index.row() != pendingRow_) {
            const std::uint32_t recno = rows_[size_t(index.row())];
            if (table_->recNo() != recno && !table_->gotoBookmark(recno))
                return false;
            table_->edit();
        }
        tables::Field field = columnField(index.column());
        // A reason from the check counts in refusedEdits_ and goes to onEditRefused instead of an
        // error box.
        if (editCheck_)
            if (const QString reason = editCheck_(field, value.toString()); !reason.isEmpty()) {
                ++refusedEdits_;
                if (onEditRefused)
                    onEditRefused(reason);
                return false;
            }
        setFromEditText(field, value.toString());
    } catch (const std::exception &error) {
        // Errors thrown while moving, editing or setting the field are shown as a message and also
        // count as refused.
        ++refusedEdits_;
        platform::messages().showError(kx::userMessage(error));
        return false;
    }
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isCellEditable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const tables::Field f = columnField(section);
        return f.isValid() ? f.displayLabel() : QString();
    }
    if (role == Qt::TextAlignmentRole)
        return int(columns_[size_t(section)].titleAlignment);
    return {};
}

// --- following the table ---

void TableModel::tableChanged(tables::Table &, tables::TableChange change, std::uint32_t recno)
{
    using C = tables::TableChange;
    switch (change) {
    case C::Opened: {
        // table_ is cleared so that setTable does not return early on the same pointer and instead
        // rebuilds columns and rows.
        tables::Table *t = table_;
        table_ = nullptr;
        setTable(t); // fields may differ: start over
        return;
    }
    case C::Closed: {
        // Let go of the table: a closed table may be on its way out (its
        // destructor closes it), and nothing tells us when it is gone.
        table_->removeObserver(this);
        table_ = nullptr;
        // The model then empties itself the same way binding nullptr would.
        Changing changing(changingRows_);
        beginResetModel();
        columns_.clear();
        rows_.clear();
        pendingRow_ = -1;
        pinned_.reset();
        cache_.clear();
        endResetModel();
    }
        emit columnsReset();
        emit cursorRowChanged(-1);
        return;
    // A general data change rereads every row.
    case C::DataChanged: rebuildRows(); return;
    case C::RecordPosted: recordPosted(recno); break;
    case C::RecordDeleted: recordDeleted(recno); break;
    case C::StateChanged: stateChanged(); break;
    case C::FieldChanged: {
        // Calculated fields computed for a row this model reads: the
        // cursor's row did not change.
        if (readingRow_)
            return;
        const int row = cursorRow();
        invalidateRecord(recordAt(row));
        rowChanged(row);
        break;
    }
    case C::Scrolled: break;
    }
    // After a post, deletion, state or field change, or a scroll, the cursor's row is cached and
    // announced.
    const int row = cursorRow();
    if (row >= 0)
        cachedRow(row); // kept at hand: an insertion makes the cursor's record unreadable
    emit cursorRowChanged(row);
}

void TableModel::insertRow(int row, std::uint32_t recno)
{
    Changing changing(changingRows_);
    beginInsertRows({}, row, row);
    rows_.insert(std::size_t(row), recno);
    // A pending row at or after the insertion point moves down one.
    if (pendingRow_ >= row)
        ++pendingRow_;
    // Sortedness holds only while each inserted record fits between its neighbours, and the
    // pending 0 counts as no neighbour. For example, rows 1, 5, 9 with record 7 inserted at row 2
    // stay sorted; inserted at row 0 they stop being sorted until a rebuild.
    if (recno != 0 && rowsSorted_) {
        const bool afterPrev = row == 0 || rows_[size_t(row) - 1] < recno;
        const int nextRow = row + 1;
        const bool beforeNext =
            nextRow >= int(rows_.size()) || rows_[size_t(nextRow)] == 0 || recno < rows_[size_t(nextRow)];
        rowsSorted_ = afterPrev && beforeNext;
    }
    endInsertRows();
}

void TableModel::removeRow(int row)
{
    Changing changing(changingRows_);
    beginRemoveRows({}, row, row);
    // The record's cached values leave together with its row.
    invalidateRecord(rows_[size_t(row)]);
    rows_.erase(std::size_t(row));
    if (pendingRow_ == row)
        pendingRow_ = -1;
    else if (pendingRow_ > row)
        --pendingRow_;
    endRemoveRows();
}

void TableModel::removePendingRow()
{
    if (pendingRow_ < 0)
        return;
    // The pending row was cached under record 0.
    cache_.remove(0);
    removeRow(pendingRow_);
    pinned_.reset();
}

std::optional<int> TableModel::placeOf(std::uint32_t recno, int ignoreRow) const
{
    // Places are counted among the stored rows only, before the pending row.
    const int end = pendingRow_ >= 0 ? pendingRow_ : int(rows_.size());
    // A posted record keeps its number, so in sorted rows a row it already has is its place;
    // otherwise the lower bound gives it.
    if (rowsSorted_) {
        // Stored order: the rows are ascending record numbers.
        if (ignoreRow >= 0)
            return ignoreRow;
        return int(rows_.lowerBound(recno, std::size_t(end)));
    }
    // Walks forward in the table's order from the record. The first later record found among the
    // rows, other than its own row, is the row it goes before. For example, order 4, 7, 2 with 7
    // posted and record 2 at row 5 gives 5.
    tables::RecordOrder &order = table_->order();
    std::uint32_t r = order.next(recno);
    for (int steps = 0; r != 0; ++steps, r = order.next(r)) {
        // Past kPlacementWalk steps the caller rebuilds all rows instead.
        if (steps > kPlacementWalk)
            return std::nullopt;
        const int row = rowOfRecord(r);
        if (row >= 0 && row != ignoreRow)
            return row;
    }
    // Reaching the end of the order places the record after the last stored row.
    return end;
}

void TableModel::recordPosted(std::uint32_t recno)
{
    // A post ends any insert, so the pending row goes first and the row numbers below are final.
    removePendingRow();
    invalidateRecord(recno);
    const int row = rowOfRecord(recno);
    const bool visible = table_->isVisible(recno);
    // A record that left the view loses its row, if it had one.
    if (!visible) {
        if (row >= 0)
            removeRow(row);
        return;
    }
    const std::optional<int> place = placeOf(recno, row);
    if (!place) {
        rebuildRows();
        return;
    }
    int target = *place;
    if (row >= 0) {
        // A target of row or row+1 means the record is already in place, so the row is only
        // refreshed. For example, row 3 with a target of 4 stays at row 3.
        if (target == row + 1 || target == row) {
            rowChanged(row);
            return;
        }
        removeRow(row);
        // Removing the old row shifts the later rows up one.
        if (target > row)
            --target;
    }
    insertRow(target, recno);
}

void TableModel::recordDeleted(std::uint32_t recno)
{
    removePendingRow();
    const int row = rowOfRecord(recno);
    if (row < 0)
        return;
    // Deleted records that are still shown keep their row, with fresh values.
    if (table_->isVisible(recno)) {
        invalidateRecord(recno);
        rowChanged(row); // deleted records are being shown
    } else {
        removeRow(row);
    }
}

void TableModel::stateChanged()
{
    const bool inserting = table_->state() == tables::TableState::Insert;
    // On entering insert, the cursor record's cached row, if any, is copied to pinned_, because
    // the table's buffer now reads as the new record. A stale record-0 entry is then dropped and
    // the pending row is appended.
    if (inserting && pendingRow_ < 0) {
        // The table's own record now reads as the new one: keep what was shown.
        pinnedRecno_ = table_->recNo();
        if (CachedRow *r = cache_.object(pinnedRecno_))
            pinned_ = *r;
        cache_.remove(0);
        insertRow(int(rows_.size()), 0);
        pendingRow_ = int(rows_.size()) - 1;
    } else if (!inserting && pendingRow_ >= 0) {
        // Leaving insert with the pending row still present removes that row.
        removePendingRow();
    } else {
        // Any other state change only refreshes the values of the cursor's row.
        const int row = cursorRow();
        invalidateRecord(recordAt(row));
        rowChanged(row);
    }
}

} // namespace grid
