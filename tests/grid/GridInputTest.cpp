// The grid driven like a user drives it: keys, clicks, editing, events,
// colours, selected rows, edit buttons and the searches.
#include "GridTestTables.h"

#include "grid/FindDialog.h"
#include "grid/GridDelegate.h"
#include "grid/MultiLevelHeader.h"
#include "platform/fake/FakePlatform.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace grid_testing;

namespace {

// Fixture for the input tests. goTo moves the current cell through the model. storedZak reads ZAK
// back from the file. fake supplies the platform whose message answers and texts the tests script
// and check.
class GridInput : public GridFixture {
protected:
    // Processing events after the move lets anything the move queued run before the test sends
    // keys to the new cell.
    void goTo(int row, int column)
    {
        grid->setCurrentIndex(grid->tableModel()->index(row, column));
        QApplication::processEvents();
    }
    // A second Table opened on the same path reads what reached the file, not what sits in the
    // grid's table buffer. The result stays -1 if withRecord never runs the callback.
    double storedZak(int recno)
    {
        tables::Table fresh(path);
        fresh.open();
        double value = -1;
        fresh.withRecord(std::uint32_t(recno), [&] { value = fresh.field(u"ZAK").asFloat(); });
        return value;
    }
    platform::fake::FakePlatform fake;
};

// One row of the typing table. typed is the text typed into the cell, endKey the key pressed after
// it, and state the table state expected once that key is handled.
struct EditCase {
    const char *name;
    int column;
    QString typed;
    int endKey;
    QString shown; // the cell after the keys
    tables::TableState state;
    QString stored; // the field as stored in the file afterwards
};

TEST_F(GridInput, TypingEditsEditableCellsInPlace)
{
    // Enter leaves the record in Edit without writing it, so the first case still stores "2" while
    // showing 12,50. Down posts, so 3.25 reaches the file. A refused or escaped entry leaves the
    // old 2 both on screen and on disk.
    const std::vector<EditCase> cases = {
        // ZAK is N(12,2): shown with its two decimals.
        {"a quantity with a decimal comma, Enter", 2, "12,5", Qt::Key_Return, QLocale().toString(12.5, 'f', 2),
         tables::TableState::Edit, "2"},
        {"a quantity, Down posts it", 2, "3.25", Qt::Key_Down, QLocale().toString(3.25, 'f', 2),
         tables::TableState::Browse, "3.25"},
        {"letters are refused in a number", 2, "abc", Qt::Key_Return, QLocale().toString(2.0, 'f', 2),
         tables::TableState::Browse, "2"},
        {"Escape gives the old value back", 2, "9", Qt::Key_Escape, QLocale().toString(2.0, 'f', 2),
         tables::TableState::Browse, "2"},
        {"text into a text field", 0, "Ж", Qt::Key_Down, "Ж", tables::TableState::Browse, "Ж"},
    };
    // Each case opens a new grid and tears it down at the end, so no case sees the editing state
    // or the posted value of the one before it.
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        openGrid();
        // Grid row 1 is record 2, the record read back below, so rows here count from 0 and
        // records from 1.
        goTo(1, c.column);
        type(c.typed);
        press(c.endKey);
        // The expected text comes from the same QLocale call with 'f' and two decimals. In a C
        // locale 12.5 gives "12.50"; in a locale with a decimal comma it gives "12,50".
        EXPECT_EQ(grid->tableModel()->index(1, c.column).data().toString(), c.shown);
        EXPECT_EQ(table->state(), c.state);
        tables::Table fresh(path);
        fresh.open();
        QString stored;
        fresh.withRecord(2, [&] {
            // QString::number drops trailing zeros, which is why a stored 2.0 is expected as "2"
            // while the cell shows two decimals.
            stored = c.column == 0 ? fresh.field(u"NAME").asString() : QString::number(fresh.field(u"ZAK").asFloat());
        });
        EXPECT_EQ(stored, c.stored);
        // Called by hand so that the next case's openGrid starts from a closed grid.
        TearDown();
    }
}

TEST_F(GridInput, ReadOnlyFieldsAndForbiddenEditingTakeNoText)
{
    openGrid();
    // A read-only field takes no typed character at all, so the table never leaves Browse.
    table->field(u"NAME").setReadOnly(true);
    goTo(0, 0);
    type("X");
    EXPECT_EQ(table->state(), tables::TableState::Browse);
    // An empty set of allowed operations forbids editing even in ZAK, which is not read-only, and
    // the file keeps record 1's ZAK at 0.
    grid->setAllowedOperations({});
    goTo(0, 2);
    type("5");
    press(Qt::Key_Return);
    EXPECT_EQ(table->state(), tables::TableState::Browse);
    EXPECT_EQ(storedZak(1), 0.0);
    // Insert and Down on the last row add nothing either.
    press(Qt::Key_Insert);
    // Row 5 is the last of six rows. In the next test, Down on this row appends a record; here it
    // must not.
    goTo(5, 2);
    press(Qt::Key_Down);
    EXPECT_EQ(table->state(), tables::TableState::Browse);
}

TEST_F(GridInput, InsertDownAndCtrlDeleteWorkTheTable)
{
    openGrid();
    goTo(5, 0);
    // Down on the last row appends a record, and the new row 6 becomes current in Insert state.
    press(Qt::Key_Down); // appends
    EXPECT_EQ(table->state(), tables::TableState::Insert);
    EXPECT_EQ(currentRow(), 6);
    // Leaving the appended row with nothing typed drops it, so the count goes back to 6.
    press(Qt::Key_Up); // nothing typed: abandoned
    EXPECT_EQ(table->state(), tables::TableState::Browse);
    EXPECT_EQ(grid->tableModel()->rowCount(), 6);

    // The first confirmation is refused and the second accepted. The first Ctrl+Delete therefore
    // keeps all six rows and the second deletes row 2. Both prompts carry the same text.
    fake.messages().answers = {false, true};
    goTo(2, 0);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->tableModel()->rowCount(), 6);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(*grid, 0), QStringList({"Аспирин", "Бисептол", "Ибупрофен", "Ивермектин", "Корвалол"}));
    EXPECT_EQ(fake.messages().texts(), QStringList({"Удалить запись?", "Удалить запись?"}));
}

TEST_F(GridInput, EventsReachTheWindowBeforeTheGridActs)
{
    openGrid();
    std::vector<int> keys;
    QStringList chars;
    QString consume;
    QString replaceWith;
    double zakAtEnter = -1;
    // keyDown sees every key, F5 included. zakAtEnter records the field when Enter is raised, to
    // prove the edited value reached the field before the event.
    QObject::connect(grid.get(), &grid::DBGrid::keyDown, grid.get(), [&](grid::GridKeyEvent *e) {
        keys.push_back(e->key);
        if (e->key == Qt::Key_Return)
            zakAtEnter = table->field(u"ZAK").asFloat();
    });
    // keyPress sees only characters. Setting handled swallows a character, and changing text
    // changes what the grid then acts on.
    QObject::connect(grid.get(), &grid::DBGrid::keyPress, grid.get(), [&](grid::GridCharEvent *e) {
        chars << e->text;
        if (e->text == consume)
            e->handled = true;
        else if (!replaceWith.isEmpty())
            e->text = replaceWith;
    });
    QSignalSpy colEnter(grid.get(), &grid::DBGrid::colEnter);
    QSignalSpy dblClick(grid.get(), &grid::DBGrid::dblClick);

    goTo(0, 2);
    // Cleared after the move to column 2, so the counts below cover only the column changes that
    // follow.
    colEnter.clear();
    press(Qt::Key_F5);
    type("ж");
    EXPECT_EQ(keys.front(), int(Qt::Key_F5));
    EXPECT_EQ(chars, QStringList({"ж"}));
    // A letter in the numeric ZAK column still opens the editor, though the letter is refused;
    // Escape closes it before the next step.
    press(Qt::Key_Escape); // the editor the letter opened (a number takes no letters)

    // A consumed character opens no editor.
    consume = QStringLiteral("5");
    type("5");
    EXPECT_EQ(table->state(), tables::TableState::Browse);
    // A replaced character is what the cell gets; Enter, raised while
    // editing, comes after the value reached the field.
    consume.clear();
    replaceWith = QStringLiteral("7");
    type("x");
    replaceWith.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(zakAtEnter, 7.0);
    // Enter also reaches keyPress, as a carriage-return character.
    EXPECT_TRUE(chars.contains(QStringLiteral("\r")));

    press(Qt::Key_Right);
    // Right moves from column 2 to 3 and counts one colEnter. Down keeps the column and adds
    // nothing. The double click on column 0 changes column again, making 2.
    EXPECT_EQ(colEnter.count(), 1);
    EXPECT_EQ(grid->selectedField().name(), QStringLiteral("PRICE"));
    press(Qt::Key_Down);
    EXPECT_EQ(colEnter.count(), 1); // another row, same column
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 0));
    EXPECT_EQ(dblClick.count(), 1);
    EXPECT_EQ(colEnter.count(), 2);
}

TEST_F(GridInput, StyleHookColoursWholeRowsFromTheirOwnValues)
{
    openGrid();
    const QColor aqua(0, 255, 255);
    // The hook fills one CellStyle per row from that row's field values. Every column of a row
    // therefore gets the same colours, as the loop over all four columns checks.
    grid->setCellStyleHook([&](tables::Table &t, grid::CellStyle &style) {
        const double zak = t.field(u"ZAK").asFloat();
        if (zak != 0) {
            style.background = aqua;
            style.bold = true;
        }
        if (t.field(u"QNT").asFloat() < zak)
            style.font = QColor(255, 0, 0);
    });
    grid::TableModel *m = grid->tableModel();
    // The cursor stays on the first row while the others are drawn.
    for (int c = 0; c < 4; ++c) {
        // Row 0 has ZAK 0, so it gets no background. Row 1 is coloured but not red, so its QNT is
        // not below its ZAK. Row 5's QNT is below its ZAK, so its text is red.
        EXPECT_FALSE(m->index(0, c).data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(m->index(1, c).data(Qt::BackgroundRole).value<QColor>(), aqua);
        EXPECT_TRUE(m->index(1, c).data(Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(m->index(1, c).data(Qt::ForegroundRole).isValid());
        EXPECT_EQ(m->index(5, c).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    }
    // A post recolours its row.
    ASSERT_TRUE(table->locate(QStringLiteral("NAME"), QStringLiteral("Аспирин")));
    table->edit();
    table->field(u"ZAK").setFloat(1);
    table->post();
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), aqua);

    // What is drawn: the coloured row, and the current cell in the highlight colour.
    goTo(3, 1);
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect coloured = grid->visualRect(m->index(1, 0));
    // The pixel is taken two pixels in from the cell's left edge, inside the cell, at its vertical
    // centre.
    EXPECT_EQ(QColor(shot.pixel(coloured.left() + 2, coloured.center().y())), aqua);
    // The current cell shows the palette's active Highlight colour, not whatever colour the hook
    // gives its row.
    const QRect current = grid->visualRect(m->index(3, 1));
    EXPECT_EQ(QColor(shot.pixel(current.left() + 2, current.center().y())),
              grid->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(GridInput, SeveralRowsAreSelectedAsBookmarks)
{
    openGrid();
    grid->setOption(grid::DBGrid::MultiSelect);
    // Bookmarks here are row plus one. Rows 0 to 2, taken by the click and two Shift+Down presses,
    // give {1, 2, 3}.
    click(0, 0);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedRows(), (std::vector<tables::Bookmark>{1, 2, 3}));
    // A Ctrl-click toggles one row: row 1 leaves the selection and row 5 joins it, giving {1, 3,
    // 6}.
    click(1, 0, Qt::ControlModifier);
    click(5, 0, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (std::vector<tables::Bookmark>{1, 3, 6}));
    EXPECT_TRUE(grid->isRowSelected(5));
    // The bookmarks outlive a filter; only rows in view are listed.
    table->setFilter(QStringLiteral("ZAK<>0"));
    table->setFiltered(true);
    EXPECT_EQ(grid->selectedRows(), (std::vector<tables::Bookmark>{6}));
    table->setFiltered(false);
    EXPECT_EQ(grid->selectedRows(), (std::vector<tables::Bookmark>{1, 3, 6}));
    // A plain click without a modifier clears every selected row.
    click(2, 0);
    EXPECT_TRUE(grid->selectedRows().empty());
}

TEST_F(GridInput, EllipsisButtonRaisesItsClickEvent)
{
    openGrid();
    QSignalSpy clicks(grid.get(), &grid::DBGrid::editButtonClick);
    // The third argument is the automatic drop-down.
    grid->setColumnEditButton(0, true, true);
    goTo(1, 0);
    const QRect cell = grid->visualRect(grid->tableModel()->index(1, 0));
    // The click lands at the centre of the button rectangle that GridDelegate computes for the
    // cell, and the signal carries the column, 0.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid::GridDelegate::editButtonRect(cell).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 0);
    // takeFirst left the spy empty, so the count of 2 below comes from F4 and from the typed
    // letter, one click each.
    press(Qt::Key_F4);
    type("a"); // automatic drop-down: typing presses the button
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(table->state(), tables::TableState::Browse);
    // Without automatic drop-down, typing edits; other columns have no button.
    grid->setColumnEditButton(0, true, false);
    type("b");
    press(Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 2);
    goTo(1, 1);
    const QRect other = grid->visualRect(grid->tableModel()->index(1, 1));
    // Column 1 has no button, so a click where its button would be raises nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid::GridDelegate::editButtonRect(other).center());
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(GridInput, OwnIncrementalSearchOnReadOnlyColumns)
{
    openGrid();
    grid->setOption(grid::DBGrid::IncrementalSearch);
    table->field(u"NAME").setReadOnly(true);
    table->field(u"QNT").setReadOnly(true);
    struct Step {
        QString typed;
        QString name;
        QString search;
    };
    goTo(0, 0);
    // Each step gives the key typed, the row expected to be current and the search text kept. "и"
    // finds Ибупрофен, so matching ignores case and stops at the first name in grid order. An
    // unmatched "х" is dropped rather than added to the text.
    for (const Step &s : std::vector<Step>{{"и", "Ибупрофен", "и"},
                                           {"в", "Ивермектин", "ив"},
                                           {"х", "Ивермектин", "ив"}, // no match: nothing changes
                                           {"\b", "Ивермектин", "и"},
                                           {"б", "Ибупрофен", "иб"}}) {
        SCOPED_TRACE(s.typed.toStdString());
        if (s.typed == QLatin1String("\b"))
            press(Qt::Key_Backspace);
        else
            type(s.typed);
        EXPECT_EQ(currentName(), s.name);
        EXPECT_EQ(grid->incrementalSearchText(), s.search);
    }
    // Moving to QNT clears the search text, so the next "1" starts a new search in that column.
    press(Qt::Key_Right); // another column ends the search
    EXPECT_EQ(grid->incrementalSearchText(), QString());
    type("1");
    EXPECT_EQ(currentName(), QStringLiteral("Аспирин")); // QNT 10 begins with 1
    // In an editable column typing edits instead.
    goTo(0, 2);
    // ZAK is editable, so "4" opens the editor. Enter then leaves the record in Edit, and no
    // search text is collected.
    type("4");
    press(Qt::Key_Return);
    EXPECT_EQ(table->state(), tables::TableState::Edit);
    EXPECT_EQ(grid->incrementalSearchText(), QString());
}

TEST_F(GridInput, FindDialogFindsNextAndWraps)
{
    openGrid();
    grid->setOption(grid::DBGrid::FindDialogKey);
    goTo(0, 0);
    press(Qt::Key_F, Qt::ControlModifier);
    // The dialog and its controls are found by object name, so renaming them in the dialog breaks
    // this test.
    auto *dialog = grid->findChild<grid::FindDialog *>(QStringLiteral("FindDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("edFindText"));
    auto *where = dialog->findChild<QComboBox *>(QStringLiteral("cbFindColumn"));
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btFindNext"));
    ASSERT_TRUE(text && where && next);
    // The column box starts on the current column, 0.
    EXPECT_EQ(where->currentData().toInt(), 0);
    typeInto(text, QStringLiteral("вал"));
    // "вал" matches Валидол and, mid-word, Корвалол. The third Find Next runs past the end and
    // wraps to Валидол.
    for (const char *expected : {"Валидол", "Корвалол", "Валидол"}) {
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(currentName(), QString::fromUtf8(expected));
    }
    text->setText(QStringLiteral("нет такого"));
    // A failed search leaves the cursor where it was and reports the searched text in one message.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(currentName(), QStringLiteral("Валидол"));
    EXPECT_EQ(fake.messages().texts(), QStringList({"Текст \"нет такого\" не найден"}));
    // Every column, whole value: the price 55 is found in its column.
    text->setText(QStringLiteral("55"));
    where->setCurrentIndex(where->count() - 1);
    dialog->findChild<QComboBox *>(QStringLiteral("cbFindMatch"))->setCurrentIndex(2);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(currentName(), QStringLiteral("Ибупрофен"));
    EXPECT_EQ(grid->currentIndex().column(), 3);
}

TEST_F(GridInput, MultiLevelTitlesShareUpperLevels)
{
    openGrid();
    // The part before "|" is the upper level. QNT and ZAK, columns 1 and 2, both start with
    // "Количество".
    table->field(u"QNT").setDisplayLabel(QStringLiteral("Количество|на складе"));
    table->field(u"ZAK").setDisplayLabel(QStringLiteral("Количество|в заказе"));
    grid->refreshTitles();
    auto *header = static_cast<grid::MultiLevelHeader *>(grid->horizontalHeader());
    const int oneLevel = header->sizeHint().height();
    EXPECT_EQ(header->levelCount(), 1);
    grid->setOption(grid::DBGrid::MultiLevelTitles);
    EXPECT_EQ(header->levelCount(), 2);
    EXPECT_GT(header->sizeHint().height(), oneLevel);
    QApplication::processEvents();
    EXPECT_GE(header->height(), header->sizeHint().height());
    // The shared level is one cell over both columns; the last parts and a
    // one-level title reach down to the bottom of the header.
    const int h = header->height();
    const int x1 = header->sectionViewportPosition(1);
    const int x3 = header->sectionViewportPosition(3);
    // levelRect takes a section and a level. The shared upper cell runs from column 1's left edge
    // to column 3's, over the top h/2. The lower part gets h - h/2, so an odd height such as 41
    // splits into 20 and 21.
    EXPECT_EQ(header->levelRect(1, 0), QRect(x1, 0, x3 - x1, h / 2));
    EXPECT_EQ(header->levelRect(2, 0), header->levelRect(1, 0));
    EXPECT_EQ(header->levelRect(2, 1),
              QRect(header->sectionViewportPosition(2), h / 2, header->sectionSize(2), h - h / 2));
    // Column 0 has a one-level title, which fills the whole height; it has no second level, so
    // that rectangle is null.
    EXPECT_EQ(header->levelRect(0, 0), QRect(0, 0, header->sectionSize(0), h));
    EXPECT_TRUE(header->levelRect(0, 1).isNull());
    // A different upper part is not shared.
    table->field(u"ZAK").setDisplayLabel(QStringLiteral("Заказ|кол-во"));
    grid->refreshTitles();
    // With a different upper part, column 1's upper cell covers only its own section.
    EXPECT_EQ(header->levelRect(1, 0).width(), header->sectionSize(1));
    grid->setOption(grid::DBGrid::MultiLevelTitles, false);
    EXPECT_EQ(header->levelCount(), 1);
}

} // namespace

namespace {

// Row height follows the grid font: the font's line height plus 4.
TEST_F(GridInput, RowsFollowTheGridFont)
{
    openGrid();
    const int before = grid->rowHeight(0);
    QFont big = grid->font();
    big.setPointSize(big.pointSize() * 3);
    grid->setFont(big);
    EXPECT_GT(grid->rowHeight(0), before);
    // For example, if the tripled font's metrics give a height of 45, each row must be 49 pixels
    // high.
    EXPECT_EQ(grid->rowHeight(0), QFontMetrics(big).height() + 4);
}

} // namespace
