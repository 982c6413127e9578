// The table grid window driven through its tool bar, its grid and the keyboard.
#include "tests/support/WindowTestSupport.h"

#include "grid/DBGrid.h"
#include "grid/TableModel.h"
#include "platform/Services.h"
#include "platform_widgets/QtMessageService.h"
#include "windows/TableWindows.h"
#include "windows/uGridFrm.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using namespace kx::testsupport;
using K = tables::FieldKind;

namespace {

class GridWindow : public ProgramFolderFixture {
protected:
    windows::TGridFrm *openMdi(const QString &caption, const QString &path)
    {
        return activated(main.area, windows::OpenTableWindow(main, caption, path));
    }
    // A one-millisecond wait lets queued events, such as those a click posts, run before the next
    // check.
    void idle() { QTest::qWait(1); }
    void clickTool(windows::TGridFrm *w, const char *button)
    {
        auto *b = w->findChild<QToolButton *>(QString::fromUtf8(button));
        // An ASSERT in a void helper ends only this helper; the calling test carries on.
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        idle();
    }
    // Actions are looked up by object name; a missing one yields null.
    QAction *action(windows::TGridFrm *w, const char *name) { return w->findChild<QAction *>(QString::fromUtf8(name)); }
    // Keys go where the user's keys go: the focused widget.
    void press(windows::TGridFrm *w, int key)
    {
        // When no widget has focus, the keys go to the grid.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w->dbGrid();
        QTest::keyClick(target, Qt::Key(key));
    }
    void type(windows::TGridFrm *w, const QString &text) { kx::testsupport::strike(w->dbGrid(), text); }
    void closeAll()
    {
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<QVariant> column(const QString &path, const char *field)
    {
        // A separate Table over the same file, so the values come from the file as saved, apart
        // from the window's own table.
        tables::Table t(path);
        t.open();
        std::vector<QVariant> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.field(QString::fromUtf8(field)).value());
        return out;
    }
    FakeMainFrm main;
};

struct CounterCase {
    const char *name;
    // Whether the table has an integer IDROW field in front of NAME.
    bool withIDRow;
    int records;
    int added;
    std::vector<int> newIds; // IDRow of the added records; empty without the field
};

// Traced for the first case: ten records give nextIDRow 11, yet the two added records get 12 and
// 13. The empty table gives nextIDRow 1, and its added record gets 2. Without the field, nextIDRow
// is -1 and nothing is numbered.
TEST_F(GridWindow, RowCounterStartsAtLastIDRowPlusTwo)
{
    const std::vector<CounterCase> cases = {
        {"IDRow 1..10", true, 10, 2, {12, 13}},
        {"an empty table with IDRow", true, 0, 1, {2}},
        {"no IDRow", false, 2, 1, {}},
    };
    for (const CounterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("ref.dbf"));
        std::vector<Record> records;
        // IDROW values run from 1 to the record count, so the last one equals c.records.
        for (int i = 1; i <= c.records; ++i)
            records.push_back(c.withIDRow ? Record{{"IDROW", i}, {"NAME", QStringLiteral("Запись %1").arg(i)}}
                                          : Record{{"NAME", QStringLiteral("Запись %1").arg(i)}});
        createTable(path,
                    c.withIDRow ? std::vector<Column>{{"IDROW", K::Integer}, {"NAME", K::String}}
                                : std::vector<Column>{{"NAME", K::String}},
                    records);
        windows::TGridFrm *w = openMdi(QStringLiteral("Справочник"), path);
        EXPECT_EQ(w->nextIDRow(), c.withIDRow ? c.records + 1 : -1);
        // A window over a table with IDRow opens on its last record.
        if (c.withIDRow && c.records > 0) {
            EXPECT_EQ(w->table()->recNo(), std::uint32_t(c.records));
            EXPECT_EQ(w->dbGrid()->currentIndex().row(), c.records - 1);
        }
        for (int i = 0; i < c.added; ++i)
            clickTool(w, "ToolButton4");
        clickTool(w, "ToolButton10"); // closing posts the last one
        closeAll();
        EXPECT_EQ(main.area.subWindowList().size(), 0);
        const std::vector<QVariant> names = column(path, "NAME");
        // Every added record reaches the file, including the last one, posted only by closing.
        EXPECT_EQ(int(names.size()), c.records + c.added);
        if (c.withIDRow) {
            const std::vector<QVariant> ids = column(path, "IDROW");
            std::vector<int> added;
            // Only the entries past the original records are the added ones.
            for (size_t i = size_t(c.records); i < ids.size(); ++i)
                added.push_back(ids[i].toInt());
            EXPECT_EQ(added, c.newIds);
        }
    }
}

struct NavigationCase {
    const char *name;
    int records;
    std::vector<const char *> clicks;
    bool backward; // Начало and Назад
    bool forward; // Вперед and Конец
    int current; // record number afterwards
};

// From the case names: ToolButton1 is Начало, ToolButton2 Назад, ToolButton7 Вперед and
// ToolButton8 Конец. An empty table stands on record 0 with all four moves disabled.
TEST_F(GridWindow, NavigationEnablingAtFirstLastAndSingleRecord)
{
    const std::vector<NavigationCase> cases = {
        {"opened on the first record", 3, {}, false, true, 1},
        {"Конец", 3, {"ToolButton8"}, true, false, 3},
        {"Вперед to the middle", 3, {"ToolButton7"}, true, true, 2},
        {"Назад from the last back to the middle", 3, {"ToolButton8", "ToolButton2"}, true, true, 2},
        {"Начало", 3, {"ToolButton8", "ToolButton1"}, false, true, 1},
        {"a single record", 1, {}, false, false, 1},
        {"an empty table", 0, {}, false, false, 0},
    };
    for (const NavigationCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("nav.dbf"));
        std::vector<Record> records;
        for (int i = 0; i < c.records; ++i)
            records.push_back({{"NAME", QStringLiteral("N%1").arg(i)}});
        createTable(path, {{"NAME", K::String}}, records);
        windows::TGridFrm *w = openMdi(QStringLiteral("Навигация"), path);
        for (const char *button : c.clicks)
            clickTool(w, button);
        // recNo counts from 1, so the third of three records is 3.
        EXPECT_EQ(w->table()->recNo(), std::uint32_t(c.current));
        EXPECT_EQ(action(w, "acnBackward1")->isEnabled(), c.backward);
        EXPECT_EQ(action(w, "acnBackward")->isEnabled(), c.backward);
        EXPECT_EQ(action(w, "acnForward")->isEnabled(), c.forward);
        EXPECT_EQ(action(w, "acnForward1")->isEnabled(), c.forward);
        // Add, delete and close stay enabled in every case, even with no records.
        EXPECT_TRUE(action(w, "acnAdd")->isEnabled());
        EXPECT_TRUE(action(w, "acnDel")->isEnabled());
        EXPECT_TRUE(action(w, "acnClose")->isEnabled());
        closeAll();
    }
}

TEST_F(GridWindow, DeletionIsConfirmed)
{
    const QString path = file(QStringLiteral("del.dbf"));
    createTable(path, {{"NAME", K::String}},
                {{{"NAME", QStringLiteral("Первая")}},
                 {{"NAME", QStringLiteral("Вторая")}},
                 {{"NAME", QStringLiteral("Третья")}}});
    windows::TGridFrm *w = openMdi(QStringLiteral("Удаление"), path);
    clickTool(w, "ToolButton7"); // onto Вторая
    // The answers are used in order: the first question is declined and the second accepted.
    fake.messages().answers = {false, true};
    clickTool(w, "ToolButton5");
    // After the declined question nothing is removed; after the accepted one the current record,
    // Вторая, goes.
    EXPECT_EQ(w->dbGrid()->tableModel()->rowCount(), 3);
    clickTool(w, "ToolButton5");
    EXPECT_EQ(w->dbGrid()->tableModel()->rowCount(), 2);
    // Each delete asks the same question, whatever the answer turns out to be.
    ASSERT_EQ(fake.messages().shown.size(), 2u);
    for (const platform::fake::ShownMessage &m : fake.messages().shown) {
        EXPECT_EQ(m.kind, platform::fake::ShownMessage::Kind::Question);
        EXPECT_EQ(m.text, QStringLiteral("Вы уверены?"));
    }
    closeAll();
    const std::vector<QVariant> names = column(path, "NAME");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].toString(), QStringLiteral("Первая"));
    EXPECT_EQ(names[1].toString(), QStringLiteral("Третья"));
}

// The window closed (by the main window, a shortcut) while its own question
// box runs: the real box, whose exec() would otherwise see its window deleted
// under it.
TEST_F(GridWindow, ClosingWhileItsQuestionIsOpenClosesAfterTheQuestion)
{
    const QString path = file(QStringLiteral("asked.dbf"));
    createTable(path, {{"NAME", K::String}},
                {{{"NAME", QStringLiteral("Первая")}}, {{"NAME", QStringLiteral("Вторая")}}});
    // This installs the real message service for this test only, so a true modal box with its own
    // event loop appears.
    platform::ServicesOverride realBoxes({.messages = std::make_shared<platform_widgets::QtMessageService>()});
    QPointer<windows::TGridFrm> w = openMdi(QStringLiteral("Вопрос"), path);
    QPointer<QWidget> seenBox;
    bool asked = false;
    // Fires while the question's event loop runs inside clickTool. It notes the modal box, then
    // closes the window underneath it.
    QTimer::singleShot(50, w, [&] {
        seenBox = QApplication::activeModalWidget();
        asked = seenBox != nullptr;
        w->closeWindow();
    });
    // Should the close not end the question, answer it so that the test ends
    // (only while this test runs).
    QObject thisTest;
    QTimer::singleShot(2000, &thisTest, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    });
    // Returns only once the question has ended, here by the close rather than by an answer.
    clickTool(w, "ToolButton5");
    ASSERT_TRUE(asked) << "the question was not shown";
    // The QPointer is null only if the close destroyed the box.
    EXPECT_EQ(seenBox, nullptr) << "the question outlived the close";
    QTest::qWait(10);
    // The window's own deletion is posted; this lets it run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the window stayed open";
    EXPECT_EQ(column(path, "NAME").size(), 2u) << "the unanswered question deleted a record";
}

TEST_F(GridWindow, IncrementalTitleSearchOnReadOnlyColumns)
{
    const QString path = file(QStringLiteral("drugs.dbf"));
    // The names start with А, В, и and И. A search for И therefore lands on the lowercase иван-чай
    // before Ивермектин: matching ignores letter case and takes the first match in table order.
    createTable(path, {{"NAME", K::String}, {"QNT", K::Integer}},
                {{{"NAME", QStringLiteral("Аспирин")}, {"QNT", 1}},
                 {{"NAME", QStringLiteral("Валидол")}, {"QNT", 2}},
                 {{"NAME", QStringLiteral("иван-чай")}, {"QNT", 3}},
                 {{"NAME", QStringLiteral("Ивермектин")}, {"QNT", 4}}});
    // NAME is read-only and QNT editable; the title search works only in read-only columns.
    properties().writeString(QStringLiteral("drugs.dbf"), QStringLiteral("NAME"),
                             QStringLiteral("NAME;1;Название;Y;Y;N;0"));
    properties().writeString(QStringLiteral("drugs.dbf"), QStringLiteral("QNT"),
                             QStringLiteral("QNT;2;Кол-во;Y;N;N;0"));
    windows::TGridFrm *w = openMdi(QStringLiteral("Препараты"), path);
    grid::DBGrid *g = w->dbGrid();
    // Into the read-only column (entering it saves its title).
    press(w, Qt::Key_Right);
    press(w, Qt::Key_Left);
    // Right then Left returns to NAME, and only a column that has been entered has its title
    // saved.
    ASSERT_EQ(g->selectedField().name(), QStringLiteral("NAME"));
    struct Step {
        QString typed;
        QString name; // the current record's NAME afterwards
        QString title; // the column's title afterwards
    };
    // The title shows the search text as typed, with skipped characters left out. Each step moves
    // to the first name starting with that text.
    for (const Step &s : std::vector<Step>{{"И", "иван-чай", "И"},
                                           {"в", "иван-чай", "Ив"},
                                           {" ", "иван-чай", "Ив"}, // a space takes no part
                                           {"-", "иван-чай", "Ив"}, // nor a hyphen
                                           {"е", "Ивермектин", "Иве"},
                                           {"ю", "Ивермектин", "Ивею"}}) { // no match: the record stays
        SCOPED_TRACE(s.typed.toStdString());
        type(w, s.typed);
        EXPECT_EQ(w->table()->field(u"NAME").asString(), s.name);
        EXPECT_EQ(g->columnTitle(0), s.title);
    }
    // Another column gives the searched column its title back.
    press(w, Qt::Key_Right);
    EXPECT_EQ(g->columnTitle(0), QStringLiteral("Название"));
    // Leaving the column also clears the search text entirely, not just the title.
    EXPECT_FALSE(w->searchText().has_value());
    // Typing into the editable column edits and searches nothing.
    type(w, "7");
    press(w, Qt::Key_Return);
    EXPECT_EQ(g->columnTitle(1), QStringLiteral("Кол-во"));
    EXPECT_FALSE(w->searchText().has_value());
    // The 7 typed into QNT was stored, so typing there went to the cell editor, not to a search.
    EXPECT_EQ(w->table()->field(u"QNT").asInteger(), 7);
    // A search begun before any column was entered still restores the title.
    closeAll();
    w = openMdi(QStringLiteral("Препараты"), path);
    type(w, "В");
    EXPECT_EQ(w->table()->field(u"NAME").asString(), QStringLiteral("Валидол"));
    press(w, Qt::Key_Right);
    EXPECT_EQ(w->dbGrid()->columnTitle(0), QStringLiteral("Название"));
    closeAll();
}

// What the title search of the table grid window makes of each key: which
// characters start or extend it, and which keys leave it running.
struct TitleSearchCase {
    const char *name;
    std::vector<Stroke> strokes; // in the read-only column NAME
    const char *title; // NAME's title afterwards
    const char *current; // the current record's NAME afterwards
};

TEST_F(GridWindow, TitleSearchKeys)
{
    const QString path = file(QStringLiteral("drugs.dbf"));
    createTable(path, {{"NAME", K::String}, {"QNT", K::Integer}},
                {{{"NAME", QStringLiteral("Аспирин")}, {"QNT", 1}},
                 {{"NAME", QStringLiteral("Валидол")}, {"QNT", 2}},
                 {{"NAME", QStringLiteral("иван-чай")}, {"QNT", 3}},
                 {{"NAME", QStringLiteral("Ивермектин")}, {"QNT", 4}},
                 {{"NAME", QStringLiteral("7 трав")}, {"QNT", 5}},
                 {{"NAME", QStringLiteral(":колон")}, {"QNT", 6}},
                 {{"NAME", QStringLiteral("№1")}, {"QNT", 7}}});
    properties().writeString(QStringLiteral("drugs.dbf"), QStringLiteral("NAME"),
                             QStringLiteral("NAME;1;Название;Y;Y;N;0"));
    properties().writeString(QStringLiteral("drugs.dbf"), QStringLiteral("QNT"),
                             QStringLiteral("QNT;2;Кол-во;Y;N;N;0"));
    // Each case gets a new window, so a search never carries over. Before any stroke the current
    // record is Аспирин, the first.
    const std::vector<TitleSearchCase> cases = {
        // Characters from '0' on in code page 1251 start a search, as typed.
        {"a lower-case letter", {typed("в")}, "в", "Валидол"},
        {"an upper-case letter", {typed("И")}, "И", "иван-чай"},
        {"a digit", {typed("7")}, "7", "7 трав"},
        {"a colon", {typed(":")}, ":", ":колон"},
        {"the number sign", {typed("№")}, "№", "№1"},
        {"a letter no name starts with", {typed("ю")}, "ю", "Аспирин"},
        // Below '0' nothing starts one.
        {"a space", {typed(" ")}, "Название", "Аспирин"},
        {"a hyphen", {typed("-")}, "Название", "Аспирин"},
        {"a full stop", {typed(".")}, "Название", "Аспирин"},
        {"a slash", {typed("/")}, "Название", "Аспирин"},
        {"a double quote", {typed("\"")}, "Название", "Аспирин"},
        {"an exclamation mark", {typed("!")}, "Название", "Аспирин"},
        {"a comma", {typed(",")}, "Название", "Аспирин"},
        // Extending: the same characters; the others are passed over.
        {"letters extend", {typed("Иве")}, "Иве", "Ивермектин"},
        {"a space is passed over", {typed("Ив"), typed(" "), typed("е")}, "Иве", "Ивермектин"},
        {"a hyphen is passed over", {typed("Ив-а")}, "Ива", "иван-чай"},
        {"no match keeps the record", {typed("Ивею")}, "Ивею", "Ивермектин"},
        // Keys that leave the search running.
        {"Backspace removes nothing", {typed("Ив"), key(Qt::Key_Backspace), typed("е")}, "Иве", "Ивермектин"},
        {"Escape", {typed("Ив"), key(Qt::Key_Escape), typed("е")}, "Иве", "Ивермектин"},
        {"Up", {typed("Ив"), key(Qt::Key_Up), typed("е")}, "Иве", "Ивермектин"},
        {"Down", {typed("Ив"), key(Qt::Key_Down), typed("е")}, "Иве", "Ивермектин"},
        {"Page Down", {typed("Ив"), key(Qt::Key_PageDown), typed("е")}, "Иве", "Ивермектин"},
        {"Enter", {typed("Ив"), key(Qt::Key_Return), typed("е")}, "Иве", "Ивермектин"},
        // Another column ends it and gives the title back.
        {"Right", {typed("Ив"), key(Qt::Key_Right)}, "Название", "иван-чай"},
        {"Right and back starts anew",
         {typed("Ив"), key(Qt::Key_Right), key(Qt::Key_Left), typed("в")},
         "в",
         "Валидол"},
        {"Tab", {typed("Ив"), key(Qt::Key_Tab)}, "Название", "иван-чай"},
        // The editable column edits and searches nothing.
        {"in the editable column", {key(Qt::Key_Right), typed("9"), key(Qt::Key_Escape)}, "Название", "Аспирин"},
    };
    for (const TitleSearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        windows::TGridFrm *w = openMdi(QStringLiteral("Препараты"), path);
        grid::DBGrid *g = w->dbGrid();
        strike(g, {key(Qt::Key_Right), key(Qt::Key_Left)}); // into NAME, its title saved
        ASSERT_EQ(g->selectedField().name(), QStringLiteral("NAME"));
        strike(g, c.strokes);
        EXPECT_EQ(g->columnTitle(g->findColumn(QStringLiteral("NAME"))), QString::fromUtf8(c.title));
        EXPECT_EQ(w->table()->field(u"NAME").asString(), QString::fromUtf8(c.current));
        // QNT's title must never change, whatever was typed in NAME.
        EXPECT_EQ(g->columnTitle(g->findColumn(QStringLiteral("QNT"))), QStringLiteral("Кол-во"));
        closeAll();
    }
    // Nothing was edited.
    const std::vector<QVariant> qnt = column(path, "QNT");
    // QNT still holds 1 to 7 in table order, so none of the keys changed a value, including the
    // Escape in the editable column.
    for (size_t i = 0; i < qnt.size(); ++i)
        EXPECT_EQ(qnt[i].toInt(), int(i) + 1);
}

struct PickCase {
    const char *name;
    std::function<void(windows::TGridFrm *)> act;
    // The modal result that showModal must return once the action has run.
    windows::TSaveChildFrm::ModalResult result;
};

TEST_F(GridWindow, PickingListClosesWithOkOnEnterOrDoubleClick)
{
    const QString path = file(QStringLiteral("PharmComP.dbf"));
    createTable(path, {{"NAME", K::String}},
                {{{"NAME", QStringLiteral("Кофеин")}}, {{"NAME", QStringLiteral("Парацетамол")}}});
    // The centre of column 0 in the given row, in viewport coordinates, because double-clicks are
    // sent to the viewport.
    const auto cellCentre = [](windows::TGridFrm *w, int row) {
        return w->dbGrid()->visualRect(w->dbGrid()->tableModel()->index(row, 0)).center();
    };
    const std::vector<PickCase> cases = {
        {"Enter", [](windows::TGridFrm *w) { QTest::keyClick(w->dbGrid(), Qt::Key_Return); },
         windows::TSaveChildFrm::ModalResult::OK},
        {"double-click",
         [&](windows::TGridFrm *w) {
             QTest::mouseDClick(w->dbGrid()->viewport(), Qt::LeftButton, {}, cellCentre(w, 1));
         },
         windows::TSaveChildFrm::ModalResult::OK},
        {"Закрыть",
         [](windows::TGridFrm *w) {
             QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("ToolButton10")), Qt::LeftButton);
         },
         windows::TSaveChildFrm::ModalResult::Cancel},
    };
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        // With no parent, this is a standalone window rather than an MDI child, and that is the
        // form in which Enter and double-click close it.
        auto w = std::make_unique<windows::TGridFrm>(main, nullptr, QStringLiteral("Компоненты"), path);
        EXPECT_FALSE(w->isMdiChild());
        // detachKeyPress and the grid's IncrementalSearch option are set by hand, as for a picking
        // list; the last check shows that the title search is then absent.
        w->detachKeyPress();
        w->dbGrid()->setOption(grid::DBGrid::IncrementalSearch);
        // Queued to run inside showModal's own loop, after the window has been shown.
        QTimer::singleShot(0, w.get(), [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            c.act(w.get());
        });
        // Enter and the double-click on row 1 give OK, and Закрыть gives Cancel; the window is
        // hidden in every case.
        EXPECT_EQ(w->showModal(), c.result);
        EXPECT_FALSE(w->isVisible());
    }
    // The picked record is the current one; the list's own search found it.
    auto w = std::make_unique<windows::TGridFrm>(main, nullptr, QStringLiteral("Компоненты"), path);
    w->detachKeyPress();
    w->dbGrid()->setOption(grid::DBGrid::IncrementalSearch);
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The grid's own search goes from Кофеин to Парацетамол on the lowercase "па".
        type(w.get(), "па");
        QTest::keyClick(w->dbGrid(), Qt::Key_Return);
    });
    ASSERT_EQ(w->showModal(), windows::TSaveChildFrm::ModalResult::OK);
    EXPECT_EQ(w->table()->field(u"NAME").asString(), QStringLiteral("Парацетамол"));
    EXPECT_EQ(w->dbGrid()->columnTitle(0), QStringLiteral("NAME")); // no title search here
}

TEST_F(GridWindow, InsideTheMainWindowEnterAndDoubleClickDoNotClose)
{
    const QString path = file(QStringLiteral("ref.dbf"));
    createTable(path, {{"NAME", K::String}}, {{{"NAME", QStringLiteral("Кофеин")}}});
    windows::TGridFrm *w = openMdi(QStringLiteral("Справочник"), path);
    // The same Enter and double-click as in a picking list, but in the MDI area they leave
    // modalResult at None and the window open.
    QTest::keyClick(w->dbGrid(), Qt::Key_Return);
    QTest::mouseDClick(w->dbGrid()->viewport(), Qt::LeftButton, {},
                       w->dbGrid()->visualRect(w->dbGrid()->tableModel()->index(0, 0)).center());
    idle();
    EXPECT_EQ(main.area.subWindowList().size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->modalResult(), windows::TSaveChildFrm::ModalResult::None);
    closeAll();
}

TEST_F(GridWindow, ClosingWhileEditingSavesTheRecord)
{
    const QString path = file(QStringLiteral("ref.dbf"));
    createTable(path, {{"NAME", K::String}, {"QNT", K::Integer}},
                {{{"NAME", QStringLiteral("Кофеин")}, {"QNT", 1}}, {{"NAME", QStringLiteral("Анальгин")}, {"QNT", 2}}});
    // Both fields are editable, so typing goes into the cell.
    properties().writeString(QStringLiteral("ref.dbf"), QStringLiteral("NAME"), QStringLiteral("NAME;1;NAME;Y;N;N;0"));
    properties().writeString(QStringLiteral("ref.dbf"), QStringLiteral("QNT"), QStringLiteral("QNT;2;QNT;Y;N;N;0"));
    // Still typing in the cell, and after Enter (the record in edit state).
    windows::TGridFrm *w = openMdi(QStringLiteral("Справочник"), path);
    // Typed into NAME of the first record. Closing with Закрыть while the editor still holds the
    // text must post it.
    type(w, "Цитрамон");
    clickTool(w, "ToolButton10");
    closeAll();
    w = openMdi(QStringLiteral("Справочник"), path);
    // Moves to the second record's QNT. After Return the record is left in edit state, not posted,
    // and closeWindow must then post it.
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Right);
    type(w, "9");
    press(w, Qt::Key_Return);
    ASSERT_EQ(w->table()->state(), tables::TableState::Edit);
    w->closeWindow();
    closeAll();
    const std::vector<QVariant> names = column(path, "NAME");
    const std::vector<QVariant> qnt = column(path, "QNT");
    // Each value is read back from the file, so each closing path really wrote its record.
    EXPECT_EQ(names[0].toString(), QStringLiteral("Цитрамон"));
    EXPECT_EQ(qnt[1].toInt(), 9);
}

// The area each widget paints, summed over the rectangles of its paint events.
struct PaintedArea : QObject {
    std::map<const QObject *, qint64> area;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only counts; returning false lets every event, paints included, still reach its widget.
        if (event->type() == QEvent::Paint)
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area[watched] += qint64(r.width()) * r.height();
        return false;
    }
};

// A typed value moves the focus into the cell editor and back: that must
// repaint its row, not the window's frame with its title nor the header.
TEST_F(GridWindow, ATypedValueRepaintsItsRowOnly)
{
    const QString path = file(QStringLiteral("ref.dbf"));
    std::vector<Record> records;
    for (int i = 0; i < 40; ++i)
        records.push_back({{"NAME", QStringLiteral("Анальгин %1").arg(i)}, {"QNT", i}});
    createTable(path, {{"NAME", K::String}, {"QNT", K::Integer}}, records);
    properties().writeString(QStringLiteral("ref.dbf"), QStringLiteral("NAME"), QStringLiteral("NAME;1;NAME;Y;N;N;0"));
    properties().writeString(QStringLiteral("ref.dbf"), QStringLiteral("QNT"), QStringLiteral("QNT;2;QNT;Y;N;N;0"));
    windows::TGridFrm *w = openMdi(QStringLiteral("Справочник"), path);
    // The QMdiSubWindow is the frame that carries the title; it is checked separately from the
    // window inside it.
    auto *frame = qobject_cast<QMdiSubWindow *>(w->frame());
    ASSERT_NE(frame, nullptr);
    // A fixed frame size keeps the viewport area, and so the bound below, the same on every run.
    frame->resize(700, 500);
    // Moves into QNT, the column typed into below.
    press(w, Qt::Key_Right);
    idle();
    // What the entries paint; moving down to the next row is not counted.
    PaintedArea painted;
    for (int entry = 0; entry < 3; ++entry) {
        QApplication::instance()->installEventFilter(&painted);
        type(w, QString::number(entry + 5));
        press(w, Qt::Key_Return);
        idle();
        QApplication::instance()->removeEventFilter(&painted);
        press(w, Qt::Key_Down);
        idle();
    }
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(w->dbGrid()->model()->index(row, 1).data().toString().trimmed(), QString::number(row + 5));
    QHeaderView *header = w->dbGrid()->horizontalHeader();
    // Neither the frame with its title, the header and its viewport, nor the window itself may
    // paint at all during an entry.
    EXPECT_EQ(painted.area[frame], 0);
    EXPECT_EQ(painted.area[header], 0);
    EXPECT_EQ(painted.area[header->viewport()], 0);
    EXPECT_EQ(painted.area[w], 0);
    // Its row a few times per entry: far less than the grid once.
    const QWidget *grid = w->dbGrid()->viewport();
    // The three entries together must paint less than a quarter of the viewport, though one full
    // repaint would cover all of it.
    EXPECT_LT(painted.area[grid], qint64(grid->width()) * grid->height() / 4);
    // Something must have been painted, or the typed values would not show.
    EXPECT_GT(painted.area[grid], 0);
}

TEST_F(GridWindow, MissingTableIsReportedAndOnlyClosingIsOffered)
{
    const QString path = file(QStringLiteral("nowhere.dbf"));
    windows::TGridFrm *w = openMdi(QStringLiteral("Накладные"), path);
    // The only message is the fixed text followed by the missing file's path.
    EXPECT_EQ(fake.messages().texts(), QStringList{QStringLiteral("Не найден файл ") + path});
    EXPECT_EQ(w->table(), nullptr);
    EXPECT_FALSE(w->dbGrid()->hasDataSource());
    for (const char *name : {"acnBackward1", "acnBackward", "acnAdd", "acnDel", "acnForward", "acnForward1"})
        EXPECT_FALSE(action(w, name)->isEnabled()) << name;
    EXPECT_TRUE(action(w, "acnClose")->isEnabled());
    // With no table, no column is found for any name.
    EXPECT_EQ(w->FindColumn(QStringLiteral("NAME")), -1);
    // Typing and moving with no table must do nothing, and closing must not create properties.ini.
    type(w, "x");
    press(w, Qt::Key_Down);
    clickTool(w, "ToolButton10");
    closeAll();
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
    EXPECT_FALSE(QFile::exists(config::propertiesFileName()));
}

TEST_F(GridWindow, FindColumnByFieldNameIgnoringCase)
{
    const QString path = file(QStringLiteral("prescr.dbf"));
    // No records are needed, since FindColumn looks only at columns.
    createTable(path, {{"FIO", K::String}, {"NAME", K::String}, {"QNT", K::Integer}}, {});
    properties().writeString(QStringLiteral("prescr.dbf"), QStringLiteral("FIO"), QStringLiteral("FIO;3;ФИО;Y;Y;N;0"));
    windows::TGridFrm *w = openMdi(QStringLiteral("Рецепты"), path);
    // NAME has no entry, keeps its default 2 and comes first; FindColumn returns the display index
    // and ignores case.
    EXPECT_EQ(w->FindColumn(QStringLiteral("Name")), 0);
    EXPECT_EQ(w->FindColumn(QStringLiteral("fio")), 1); // FIO;3 ties with QNT's default and goes first
    // An unknown name gives -1 rather than any column.
    EXPECT_EQ(w->FindColumn(QStringLiteral("Drug")), -1);
    closeAll();
}

// Closing posts what is typed in a cell; a value the field refuses keeps the
// window open with the text, so nothing is lost unseen.
TEST_F(GridWindow, ClosingPostsTheTypedValueOrStaysOpenWithIt)
{
    const struct Case {
        const char *typed;
        bool closes;
        QVariant stored;
    } cases[] = {{"7", true, 7}, {"12345678901", false, 1}}; // N(12,2) holds 9 digits before the point
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case recreates ref.dbf with QNT at 1, so the refused case starts from the same
        // value.
        const QString path = file(QStringLiteral("ref.dbf"));
        createTable(path, {{"NAME", K::String}, {"QNT", K::Float}}, {{{"NAME", QStringLiteral("А")}, {"QNT", 1}}});
        properties().writeString(QStringLiteral("ref.dbf"), QStringLiteral("QNT"), QStringLiteral("QNT;2;QNT;Y;N;N;0"));
        windows::TGridFrm *w = openMdi(QStringLiteral("Справочник"), path);
        press(w, Qt::Key_Right);
        ASSERT_EQ(w->dbGrid()->selectedField().name(), QStringLiteral("QNT"));
        type(w, QString::fromLatin1(c.typed)); // the cell editor holds the text
        QPointer<windows::TGridFrm> alive(w);
        w->closeWindow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Accepted text closes the window and is stored; refused text leaves the window alive with
        // an error shown.
        EXPECT_EQ(alive.isNull(), c.closes);
        if (alive) {
            EXPECT_FALSE(fake.messages().errors().isEmpty());
            // Escape drops the refused text so closeAll can close the window, and the stored 1
            // stays.
            press(w, Qt::Key_Escape);
        }
        closeAll();
        EXPECT_TRUE(main.area.subWindowList().isEmpty());
        EXPECT_EQ(column(path, "QNT").at(0).toInt(), c.stored.toInt());
    }
}

} // namespace
