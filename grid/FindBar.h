#pragma once

#include "FindIndex.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace tables {
class Table;
}

namespace grid {

class DBGrid;

// Find as you type over a grid's name column: every typed word anywhere in
// the name, in any order (see NameFinder), then the drugs whose components
// hold the words when a components table is given. Enter and F3 go to the
// next match, Shift+F3 to the previous one, Escape back to the grid.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(DBGrid &grid, QWidget *parent = nullptr);
    ~FindBar() override;

    // Search the components of this table too (set before prepare).
    void setComponents(const ComponentsSource &components);
    // Starts reading the indexes for the grid's table on a worker thread.
    void prepare();

    // Ctrl+F: the bar shown and its text ready to be replaced.
    void activate();
    void findNext();
    void findPrevious();

    QLineEdit *edit() const { return edFind_; }
    // Matches by name, then those by substance.
    const std::vector<std::uint32_t> &matches() const { return matches_; }
    std::size_t substanceMatchCount() const { return bySubstance_; }
    bool indexReady() const { return index_ && index_->isReady(); }
    QString countText() const;

signals:
    // Escape: the user goes back to the grid.
    void finished();
    // The indexes arrived (the matches of the text shown may have grown).
    void indexesReady();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &typed);
    // The matches of the text again, without moving: the indexes arrived.
    void indexArrived();
    // The first match the view shows, from `index` on in `direction` (1 or -1).
    void moveTo(int index, int direction);
    bool ensureIndex();
    QString nameField() const;
    void showCount();

    DBGrid &grid_;
    QLineEdit *edFind_;
    QLabel *lbFound_;
    ComponentsSource components_;
    std::unique_ptr<FindIndex> index_;
    std::vector<std::uint32_t> matches_;
    std::size_t bySubstance_ = 0;
    int current_ = -1;
};

} // namespace grid
