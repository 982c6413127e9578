/*
 * Builds a find bar over a DBGrid: every edit of its line runs a search through a FindIndex for
 * the grid's table, a label shows the position among the matches, and a key filter steps through
 * them. ensureIndex creates the index lazily and replaces it when the grid's table, its file path
 * or its record count changes. Until the index's worker finishes, searches use its direct scan,
 * and indexArrived searches the current text again when the indexes land. Matches are record
 * numbers, name matches first and substance matches after them; moving to one goes through the
 * table's gotoBookmark, and the grid follows the table cursor.
 */
#include "FindBar.h"

#include "DBGrid.h"

#include "schema/PriceFields.h"
#include "tables/Table.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace grid {

FindBar::FindBar(DBGrid &grid, QWidget *parent) : QWidget(parent), grid_(grid)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto *caption = new QLabel(QStringLiteral("Найти:"), this);
    edFind_ = new QLineEdit(this);
    edFind_->setObjectName(QStringLiteral("edFind"));
    edFind_->setPlaceholderText(QStringLiteral("слова названия, в любом порядке"));
    edFind_->setClearButtonEnabled(true);
    caption->setBuddy(edFind_);
    edFind_->setAccessibleName(QStringLiteral("Найти"));
    // The clear button is an icon only: named and explained.
    for (QAction *clear : edFind_->actions()) {
        clear->setText(QStringLiteral("Очистить поиск"));
        clear->setToolTip(QStringLiteral("Очистить поиск: показать весь список"));
    }
    lbFound_ = new QLabel(this);
    lbFound_->setObjectName(QStringLiteral("lbFound"));
    // Sized for the widest count it can show, so the label's width does not jump while typing.
    lbFound_->setMinimumWidth(lbFound_->fontMetrics().horizontalAdvance(QStringLiteral("100000 из 100000")));
    row->addWidget(caption);
    row->addWidget(edFind_, 1);
    row->addWidget(lbFound_);
    // The filter takes Enter, F3 and Escape before the line edit sees them; textEdited fires only
    // on the user's edits, so text set from code does not search.
    edFind_->installEventFilter(this);
    connect(edFind_, &QLineEdit::textEdited, this, &FindBar::search);
}

void FindBar::activate()
{
    // Building the index first lets the worker start reading before the first keystroke; selectAll
    // lets typing replace the previous text.
    ensureIndex();
    setVisible(true);
    edFind_->setFocus();
    edFind_->selectAll();
}

FindBar::~FindBar() = default;

void FindBar::setComponents(const ComponentsSource &components)
{
    // Only stored: an index already built keeps its old source, since ensureIndex replaces it only
    // on a table, path or count change, so this must come before prepare or activate.
    components_ = components;
    edFind_->setPlaceholderText(QStringLiteral("слова названия или действующего вещества, в любом порядке"));
    lbFound_->setMinimumWidth(
        lbFound_->fontMetrics().horizontalAdvance(QStringLiteral("100000 из 100000, по веществу 100000")));
}

void FindBar::prepare() { ensureIndex(); }

QString FindBar::nameField() const
{
    // Called only from ensureIndex, after the table was checked open. The schema's name field
    // wins; otherwise the first stored string field; empty when there is none, which makes
    // ensureIndex fail.
    tables::Table *table = grid_.table();
    if (const tables::Field name = table->findField(schema::price::kName); name.isValid())
        return name.name();
    for (int i = 0; i < table->fieldCount(); ++i)
        if (table->field(i).kind() == tables::FieldKind::String && !table->field(i).isCalculated())
            return table->field(i).name();
    return {};
}

bool FindBar::ensureIndex()
{
    tables::Table *table = grid_.table();
    if (!table || !table->isOpen())
        return false;
    // Read once per table; again only when records were added since.
    if (!index_ || index_->table() != table || index_->path() != table->file()->path()
        || index_->recordCount() != table->recordCount()) {
        // Resetting first destroys the old index, whose destructor stops and joins its worker
        // before a new one starts.
        index_.reset();
        const QString field = nameField();
        if (field.isEmpty())
            return false;
        index_ = std::make_unique<FindIndex>(*table, field, components_);
        // ready is delivered by a queued call, so it cannot arrive before this connect.
        connect(index_.get(), &FindIndex::ready, this, &FindBar::indexArrived);
    }
    return true;
}

void FindBar::search(const QString &typed)
{
    // Cleared first, so a blank text or a missing index leaves no stale matches; with none, moveTo
    // shows the not-found text.
    matches_.clear();
    bySubstance_ = 0;
    current_ = -1;
    if (typed.trimmed().isEmpty()) {
        lbFound_->clear();
        return;
    }
    if (ensureIndex()) {
        FindMatches found = index_->find(typed);
        matches_ = std::move(found.byName);
        bySubstance_ = found.bySubstance.size();
        // Substance matches go after the name matches; bySubstance_ counts that tail.
        matches_.insert(matches_.end(), found.bySubstance.begin(), found.bySubstance.end());
    }
    moveTo(0, 1);
}

void FindBar::indexArrived()
{
    const QString typed = edFind_->text();
    if (!typed.trimmed().isEmpty() && index_) {
        // The names matched as before; what the components add comes after them.
        const std::uint32_t at = current_ >= 0 ? matches_[std::size_t(current_)] : 0;
        FindMatches found = index_->find(typed);
        matches_ = std::move(found.byName);
        bySubstance_ = found.bySubstance.size();
        matches_.insert(matches_.end(), found.bySubstance.begin(), found.bySubstance.end());
        const auto it = std::find(matches_.begin(), matches_.end(), at);
        current_ = at != 0 && it != matches_.end() ? int(it - matches_.begin()) : -1;
        if (current_ >= 0)
            showCount();
        else
            moveTo(0, 1);
    }
    // Emitted even when the text is blank.
    emit indexesReady();
}

QString FindBar::countText() const { return lbFound_->text(); }

void FindBar::showCount()
{
    QString text = QStringLiteral("%1 из %2").arg(current_ + 1).arg(matches_.size());
    if (bySubstance_ > 0)
        text += QStringLiteral(", по веществу %1").arg(bySubstance_);
    lbFound_->setText(text);
}

void FindBar::moveTo(int index, int direction)
{
    tables::Table *table = grid_.table();
    const int count = int(matches_.size());
    // A match the view hides (a filter) is passed over.
    for (int step = 0; step < count; ++step) {
        // The double modulo keeps negative indexes in range: with 4 matches, index -1 gives ((-1 %
        // 4) + 4) % 4 = 3, so findPrevious from the first match goes to the last. Each match is
        // tried at most once; with none, the loop is skipped.
        const int candidate = ((index + direction * step) % count + count) % count;
        if (table->gotoBookmark(matches_[std::size_t(candidate)])) {
            current_ = candidate;
            showCount();
            return;
        }
    }
    lbFound_->setText(QStringLiteral("не найдено"));
}

void FindBar::findNext()
{
    if (!matches_.empty())
        moveTo(current_ + 1, 1);
}

void FindBar::findPrevious()
{
    if (!matches_.empty())
        moveTo(current_ - 1, -1);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFind_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // Plain F3 and either Enter go forward, Shift+F3 back; Escape returns the focus to the
        // grid before finished is emitted. Any other key reaches the line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || (key->key() == Qt::Key_F3 && !shift)) {
            findNext();
            return true;
        }
        if (key->key() == Qt::Key_F3 && shift) {
            findPrevious();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            grid_.setFocus();
            emit finished();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace grid
