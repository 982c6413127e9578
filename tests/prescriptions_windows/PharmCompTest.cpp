// The components picker and its quantity dialog: the search box, placing
// and picking a drug for a prescription, adding and removing components.
#include "PrescriptionWindowFixture.h"

#include "demo/DemoSettings.h"
#include "grid/TableModel.h"
#include "prescriptions/ComponentList.h"
#include "prescriptions_windows/uCountFrm.h"
#include "prescriptions_windows/uPharmComp.h"
#include "windows/uGridFrm.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <map>

using namespace prescriptions_windows_testing;
using kx::testsupport::columnTexts;
using kx::testsupport::named;
using prescriptions_windows::TPharmComp;

namespace {

// One row of PharmCom.dbf as writeDrugs stores it.
struct Drug {
    QString name;
    int code;
    QString list; // CR-separated, split over the two fields at 250
};

class Picker : public PrescriptionWindow {
protected:
    void SetUp() override
    {
        PrescriptionWindow::SetUp();
        // Four drugs: Сбор has no components, and Мазь's entry contains an apostrophe, which the
        // search cases use to check quoting.
        writeDrugs({{QStringLiteral("Цитрамон"), 501, QStringLiteral("Кофеин: 0,05 г\rПарацетамол: 0,2 г")},
                    {QStringLiteral("Бензоат"), 502, QStringLiteral("Кофеин-бензоат: 0,1 г")},
                    {QStringLiteral("Мазь"), 503, QStringLiteral("Масло д'Арно: 5 мл")},
                    {QStringLiteral("Сбор"), 504, QString()}});
        // PharmComP.dbf lists the names offered when adding a component: row 0 is Кофеин and row 1
        // is Сера, which addComponent selects by index.
        kx::testsupport::createTable(main.folderPath + QStringLiteral("PharmComP.dbf"),
                                     {{"NAME", tables::FieldKind::String}},
                                     {{{"NAME", QStringLiteral("Кофеин")}}, {{"NAME", QStringLiteral("Сера")}}});
    }
    void writeDrugs(const std::vector<Drug> &drugs)
    {
        const QString path = main.folderPath + QStringLiteral("PharmCom.dbf");
        // Overwrite lets writeDrugs replace the table between cases. The two component fields are
        // 250 characters wide, which is where a list is split.
        tables::createTable(path, 3,
                            {{QStringLiteral("NAME"), tables::FieldKind::String, 50},
                             {QStringLiteral("DRUG"), tables::FieldKind::Integer, 10},
                             {QStringLiteral("COMPONENT1"), tables::FieldKind::String, 250},
                             {QStringLiteral("COMPONENT2"), tables::FieldKind::String, 250}},
                            {.overwrite = true});
        tables::Table t(path);
        t.open();
        for (const Drug &d : drugs) {
            t.append();
            t.field(u"NAME").setString(d.name);
            t.field(u"DRUG").setInteger(d.code);
            // Characters 0 to 249 go to COMPONENT1 and the rest to COMPONENT2, the same split the
            // picker is expected to keep.
            t.field(u"COMPONENT1").setString(d.list.left(250));
            t.field(u"COMPONENT2").setString(d.list.mid(250));
            t.post();
        }
    }
    // Reads both component fields of a record straight from the file, independent of the picker's
    // open table; record 1 is the first one.
    std::pair<QString, QString> storedComponents(int recno)
    {
        tables::Table t(main.folderPath + QStringLiteral("PharmCom.dbf"));
        t.open();
        std::pair<QString, QString> out;
        t.withRecord(std::uint32_t(recno), [&] {
            out = {t.field(u"COMPONENT1").asString(), t.field(u"COMPONENT2").asString()};
        });
        return out;
    }
    std::unique_ptr<TPharmComp> showPicker()
    {
        // The picker is opened on its own, not from a prescription. It is activated and its drug
        // grid focused so that plain key clicks reach the grid, then pending events are run.
        auto picker = std::make_unique<TPharmComp>(main, main.folderPath);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        QApplication::setActiveWindow(picker.get());
        named<grid::DBGrid>(picker, "DBGridP")->setFocus();
        idle();
        return picker;
    }
    QStringList listed(TPharmComp &picker)
    {
        // Name column values of the drug grid in displayed order, so they reflect the search
        // filter.
        return columnTexts(*named<grid::DBGrid>(&picker, "DBGridP"),
                           named<grid::DBGrid>(&picker, "DBGridP")->findColumn(QStringLiteral("Name")));
    }
    void typeInto(QWidget *target, const QString &text)
    {
        // KeysTo::Widget sends each key to the given widget instead of to whatever holds focus.
        kx::testsupport::strike(target, text, kx::testsupport::KeysTo::Widget);
    }
    // "Добавить компонент": the name on row `nameRow` of the names list, then the quantity.
    void addComponent(TPharmComp &picker, int nameRow, const QString &quantity)
    {
        // Both handlers are registered before the menu item opens any modal window. In the names
        // list, Down pressed nameRow times and then Return pick a name. That Return opens the
        // quantity dialog, whose handler types the quantity and confirms with Return. The whole
        // chain is started by choosing N2 from the memo's context menu.
        whenModal(QStringLiteral("TGridFrm"), [this, nameRow, quantity](QWidget *list) {
            auto *grid = list->findChild<grid::DBGrid *>(QStringLiteral("DBGrid"));
            grid->setFocus();
            for (int i = 0; i < nameRow; ++i)
                QTest::keyClick(grid, Qt::Key_Down);
            whenModal(QStringLiteral("TCountFrm"), [this, quantity](QWidget *dialog) {
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edValue"));
                typeInto(edit, quantity);
                QTest::keyClick(edit, Qt::Key_Return);
            });
            QTest::keyClick(grid, Qt::Key_Return);
        });
        memoMenuItem(picker, named<QAction>(&picker, "N2"));
    }
    void memoMenuItem(TPharmComp &picker, QAction *item)
    {
        // Opens the memo's context menu at the caret, so items that act on the caret's line use
        // the current cursor position. The action is then clicked at its geometry inside the menu.
        QPlainTextEdit *memo = named<QPlainTextEdit>(&picker, "dbComponents");
        const QPoint at = memo->cursorRect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
        QApplication::sendEvent(memo->viewport(), &event);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(named<QMenu>(&picker, "pmMemo")));
        QTest::mouseClick(named<QMenu>(&picker, "pmMemo"), Qt::LeftButton, {},
                          named<QMenu>(&picker, "pmMemo")->actionGeometry(item).center());
        idle();
    }
};

TEST_F(Picker, SearchBoxShowsItsHintAndFiltersByEveryPiece)
{
    std::unique_ptr<TPharmComp> picker = showPicker();
    QLineEdit *search = named<QLineEdit>(picker, "Edit1");
    EXPECT_EQ(search->text(), QStringLiteral("Для поиска введите компоненты через ;"));
    EXPECT_EQ(search->palette().color(QPalette::Text), QColor(128, 128, 128));

    // Clicking the box clears the grey hint; unfiltered, the list holds all four drugs.
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(listed(*picker).size(), 4);
    // Pieces separated by ; must all match, so Кофеин;Парацетамол leaves only Цитрамон, and empty
    // pieces are ignored. Matching is case-sensitive and keeps a leading space: " Парацетамол"
    // finds nothing because it follows a CR in Цитрамон's list, while " д'Арно" finds Мазь. A lone
    // apostrophe must filter normally, and no case may show a message.
    const struct {
        const char *typed;
        QStringList drugs;
    } cases[] = {
        {"Кофеин;Парацетамол", {"Цитрамон"}},
        {"Кофеин", {"Цитрамон", "Бензоат"}},
        {";;;", {"Цитрамон", "Бензоат", "Мазь", "Сбор"}},
        {" Парацетамол", {}},
        {" д'Арно", {"Мазь"}},
        {"кофеин", {}},
        {"'", {"Мазь"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Select-all and Delete empty the box before each piece is typed key by key.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        typeInto(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(*picker), c.drugs);
        EXPECT_TRUE(fake.messages().shown.empty());
    }
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Delete);
    // Clicking the grid with the box empty moves focus away, which restores the grey hint and
    // turns the drug table's filter off.
    QTest::mouseClick(named<grid::DBGrid>(picker, "DBGridP")->viewport(), Qt::LeftButton);
    EXPECT_EQ(search->text(), TPharmComp::searchHint());
    EXPECT_EQ(search->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_FALSE(picker->drugTable()->isFiltered());
    EXPECT_EQ(listed(*picker).size(), 4);
}

TEST_F(Picker, TheEllipsisPlacesThePickerOnTheDrugAndCopiesThePickedOne)
{
    // Each case rebuilds the prescription table with one record whose Name is current, and F4 on
    // the Name column opens the picker modally. The name lookup is case-sensitive: "бензоат"
    // matches nothing, so the picker opens on the first drug. Enter copies the picked drug's name,
    // its code into CodePST and its COMPONENT1.
    const struct {
        const char *name;
        const char *current; // the prescription's drug
        int downs; // then Down so many times, and Enter
        const char *expected; // the drug on which the picker opened
        QStringList stored; // Name, CodePST, Component1 afterwards
    } cases[] = {
        {"same name: placed on it", "Бензоат", 1, "Бензоат", {"Мазь", "503", "Масло д'Арно: 5 мл"}},
        {"other case: first drug", "бензоат", 0, "Цитрамон", {"Цитрамон", "501", "Кофеин: 0,05 г\rПарацетамол: 0,2 г"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prescrPath);
        schema::createPrescriptionTable(main.folderPath);
        addPrescriptions({{{"IDRow", 1}, {"Number", "1"}, {"Name", QString::fromUtf8(c.current)}}});
        open();
        window->dbGrid()->setSelectedField(QStringLiteral("Name"));
        QString placedOn;
        // Runs once the picker is shown during the F4 press and records the drug it was placed on
        // before moving.
        whenModal(QStringLiteral("TPharmComp"), [&](QWidget *w) {
            auto *picker = static_cast<TPharmComp *>(w);
            placedOn = picker->drugTable()->field(u"Name").asString();
            named<grid::DBGrid>(picker, "DBGridP")->setFocus();
            for (int i = 0; i < c.downs; ++i)
                QTest::keyClick(named<grid::DBGrid>(picker, "DBGridP"), Qt::Key_Down);
            QTest::keyClick(named<grid::DBGrid>(picker, "DBGridP"), Qt::Key_Return);
        });
        press(Qt::Key_F4);
        EXPECT_EQ(placedOn, QString::fromUtf8(c.expected));
        // Closing every window lets the written values be read back from the file.
        closeAll();
        EXPECT_EQ((QStringList{column(prescrPath, QStringLiteral("Name")).value(0),
                               column(prescrPath, QStringLiteral("CodePST")).value(0),
                               column(prescrPath, QStringLiteral("Component1")).value(0)}),
                  c.stored);
    }
}

TEST_F(Picker, ClosingThePickerOrAMissingDrugTableChangesNothing)
{
    addPrescriptions({{{"IDRow", 1}, {"Number", "1"}, {"Name", QStringLiteral("Бензоат")}}});
    open();
    window->dbGrid()->setSelectedField(QStringLiteral("Name"));
    // Closing the picker without picking leaves CodePST empty.
    whenModal(QStringLiteral("TPharmComp"), [](QWidget *w) { w->close(); });
    press(Qt::Key_F4);
    EXPECT_EQ(column(prescrPath, QStringLiteral("CodePST")), QStringList{QString()});

    // With PharmCom.dbf gone, F4 only shows a message naming the missing file: no modal window
    // stays open and Name is unchanged.
    QFile::remove(main.folderPath + QStringLiteral("PharmCom.dbf"));
    press(Qt::Key_F4);
    EXPECT_EQ(fake.messages().texts(),
              QStringList{QStringLiteral("Не найден файл ") + main.folderPath + QStringLiteral("PharmCom.dbf")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(column(prescrPath, QStringLiteral("Name")), QStringList{QStringLiteral("Бензоат")});
}

TEST_F(Picker, AddingAComponentSplitsTheListAtCharacter250)
{
    const QString entry = QStringLiteral("Сера: 0,05 г");
    // The entry "Сера: 0,05 г" is 12 characters. 240 x's, a CR and the entry make 253, so three
    // characters go to COMPONENT2. 490 x's plus CR and entry would make 503, past the 500 the two
    // fields hold, so the add is refused with listTooLongText and the stored 250 + 240 split
    // stays.
    const struct {
        const char *name;
        QString list;
        std::pair<QString, QString> stored;
        bool refused;
    } cases[] = {
        {"empty list: the entry alone", QString(), {entry, QString()}, false},
        {"still within 250",
         QStringLiteral("Кофеин: 1 г"),
         {QStringLiteral("Кофеин: 1 г\r") + entry, QString()},
         false},
        {"past 250: split, the entry on its own line",
         QString(240, u'x'),
         {(QString(240, u'x') + u'\r' + entry).left(250), (QString(240, u'x') + u'\r' + entry).mid(250)},
         false},
        {"past 500: refused", QString(490, u'x'), {QString(250, u'x'), QString(240, u'x')}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeDrugs({{QStringLiteral("Сбор"), 504, c.list}});
        fake.messages().shown.clear();
        std::unique_ptr<TPharmComp> picker = showPicker();
        // Row 1 of the names list is Сера; with quantity 0,05 г it forms the entry checked above.
        addComponent(*picker, 1, QStringLiteral("0,05 г"));
        EXPECT_EQ(storedComponents(1), c.stored);
        EXPECT_EQ(fake.messages().texts(), c.refused ? QStringList{prescriptions::listTooLongText()} : QStringList());
        // The memo shows CR separators as line breaks, and after a refusal it still ends with the
        // original x's. The check is waived when the list started empty.
        EXPECT_TRUE(named<QPlainTextEdit>(picker, "dbComponents")
                        ->toPlainText()
                        .endsWith(c.refused ? QStringLiteral("xx") : u'\n' + entry)
                    || c.list.isEmpty());
    }
}

TEST_F(Picker, RemovingTheCaretsLineRefitsTheList)
{
    // a and b total 301 characters with their CR, so they start split over both fields. Removing b
    // leaves 200 + 1 + 9 = 210, which fits COMPONENT1 alone and empties COMPONENT2.
    const QString a(200, u'a'), b(100, u'b'), c = QStringLiteral("Сера: 1 г");
    writeDrugs({{QStringLiteral("Сбор"), 504, a + u'\r' + b + u'\r' + c}});
    std::unique_ptr<TPharmComp> picker = showPicker();
    named<QPlainTextEdit>(picker, "dbComponents")->setFocus();
    QTest::keyClick(named<QPlainTextEdit>(picker, "dbComponents"), Qt::Key_Home, Qt::ControlModifier);
    // The long first entry wraps over several lines; Down until the caret is in the second entry.
    for (int i = 0; i < 20 && named<QPlainTextEdit>(picker, "dbComponents")->textCursor().blockNumber() == 0; ++i)
        QTest::keyClick(named<QPlainTextEdit>(picker, "dbComponents"), Qt::Key_Down);
    // N3 removes the entry holding the caret, which is b.
    memoMenuItem(*picker, named<QAction>(picker, "N3"));
    EXPECT_EQ(storedComponents(1), (std::pair<QString, QString>{a + u'\r' + c, QString()}));
    EXPECT_EQ(named<QPlainTextEdit>(picker, "dbComponents")->toPlainText(), a + u'\n' + c);
}

TEST_F(Picker, ANewDrugsNameIsTypedOnlyWhileItIsNew)
{
    std::unique_ptr<TPharmComp> picker = showPicker();
    // Name is read-only for existing drugs. pmGrid's N1 adds a new drug and makes Name editable
    // until that record is posted.
    tables::Field name = picker->drugTable()->field(u"Name");
    EXPECT_TRUE(name.isReadOnly());
    grid::DBGrid *grid = named<grid::DBGrid>(picker, "DBGridP");
    const QPoint at = grid->visualRect(grid->currentIndex()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(named<QMenu>(picker, "pmGrid")));
    QTest::mouseClick(named<QMenu>(picker, "pmGrid"), Qt::LeftButton, {},
                      named<QMenu>(picker, "pmGrid")->actionGeometry(named<QAction>(picker, "N1")).center());
    EXPECT_FALSE(name.isReadOnly());
    for (QChar c : QStringLiteral("Новый сбор")) // the first key opens the cell's editor
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // picks it: the window closes and posts
    // Return picks the new drug, so the picker closes with OK and Name is read-only again. The new
    // drug is the fifth row, value(4).
    EXPECT_EQ(picker->modalResult(), TPharmComp::ModalResult::OK);
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_EQ(column(main.folderPath + QStringLiteral("PharmCom.dbf"), QStringLiteral("Name")).value(4),
              QStringLiteral("Новый сбор"));
}

// The components beside the list are always those of the highlighted drug:
// after moving, searching, adding a drug and removing a component.
TEST_F(Picker, ComponentsAreThoseOfTheHighlightedDrug)
{
    // Expected memo text per drug; the memo shows the stored CR separators as \n.
    const std::map<QString, QString> lists = {
        {QStringLiteral("Цитрамон"), QStringLiteral("Кофеин: 0,05 г\nПарацетамол: 0,2 г")},
        {QStringLiteral("Бензоат"), QStringLiteral("Кофеин-бензоат: 0,1 г")},
        {QStringLiteral("Мазь"), QStringLiteral("Масло д'Арно: 5 мл")},
        {QStringLiteral("Сбор"), QString()},
    };
    std::unique_ptr<TPharmComp> picker = showPicker();
    grid::DBGrid *grid = named<grid::DBGrid>(picker, "DBGridP");
    QLineEdit *search = named<QLineEdit>(picker, "Edit1");
    QPlainTextEdit *memo = named<QPlainTextEdit>(picker, "dbComponents");
    const int nameColumn = grid->findColumn(QStringLiteral("Name"));
    // Name of the grid's current row, trimmed so it can be used as a key into lists.
    const auto highlighted = [&] {
        return grid->model()->data(grid->model()->index(grid->currentIndex().row(), nameColumn)).toString().trimmed();
    };
    const auto key = [&](QWidget *target, Qt::Key k) {
        QTest::keyClick(target, k);
        idle();
    };
    struct Step {
        const char *name;
        std::function<void()> act;
        const char *drug; // highlighted afterwards
    };
    // Steps with a null drug only require the memo to match whichever drug is current, since the
    // row left current after searching is not fixed here.
    const std::vector<Step> steps = {
        {"opened", [] {}, "Цитрамон"},
        {"Down", [&] { key(grid, Qt::Key_Down); }, "Бензоат"},
        {"Down", [&] { key(grid, Qt::Key_Down); }, "Мазь"},
        {"Down", [&] { key(grid, Qt::Key_Down); }, "Сбор"},
        {"Up", [&] { key(grid, Qt::Key_Up); }, "Мазь"},
        {"search for a component Мазь lacks",
         [&] {
             QTest::mouseClick(search, Qt::LeftButton);
             typeInto(search, QStringLiteral("Кофеин"));
             idle();
         },
         nullptr},
        {"Down in the found ones",
         [&] {
             grid->setFocus();
             key(grid, Qt::Key_Down);
         },
         nullptr},
        {"the search emptied",
         [&] {
             search->setFocus();
             search->selectAll();
             key(search, Qt::Key_Delete);
         },
         nullptr},
        {"Up", [&] { key(grid, Qt::Key_Up); }, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (step.drug) {
            EXPECT_EQ(highlighted(), QString::fromUtf8(step.drug));
        }
        // Stops the test when the current row isn't one of the four known drugs, since lists.at
        // would throw.
        ASSERT_TRUE(lists.count(highlighted())) << highlighted().toStdString();
        EXPECT_EQ(memo->toPlainText(), lists.at(highlighted())) << highlighted().toStdString();
    }
    // A component removed from the highlighted drug, then a drug added.
    grid->setFocus();
    // Four Ups from any of the four rows reach the first drug.
    for (int i = 0; i < 4; ++i)
        key(grid, Qt::Key_Up);
    ASSERT_EQ(highlighted(), QStringLiteral("Цитрамон"));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    // The caret is on Цитрамон's first entry, so N3 removes Кофеин. Moving Down must then show
    // Бензоат's list unchanged.
    memoMenuItem(*picker, named<QAction>(picker, "N3"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Парацетамол: 0,2 г"));
    grid->setFocus();
    key(grid, Qt::Key_Down);
    EXPECT_EQ(memo->toPlainText(), lists.at(highlighted()));
    const QPoint at = grid->visualRect(grid->currentIndex()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(named<QMenu>(picker, "pmGrid")));
    QTest::mouseClick(named<QMenu>(picker, "pmGrid"), Qt::LeftButton, {},
                      named<QMenu>(picker, "pmGrid")->actionGeometry(named<QAction>(picker, "N1")).center());
    idle();
    EXPECT_EQ(memo->toPlainText(), QString()) << "a new drug has no components yet";
    for (QChar c : QStringLiteral("Новый"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    key(QApplication::focusWidget(), Qt::Key_Up); // from the name's editor: posts the new drug
    // Posting the new drug and moving Up lands on Сбор, which also has no components. The further
    // Up to Мазь checks that the memo still follows the row after the new record was posted.
    ASSERT_EQ(highlighted(), QStringLiteral("Сбор"));
    EXPECT_EQ(memo->toPlainText(), QString());
    key(grid, Qt::Key_Up);
    EXPECT_EQ(memo->toPlainText(), lists.at(QStringLiteral("Мазь")));
}

TEST_F(Picker, QuantityDialogEndsWithOKOnlyOnEnter)
{
    // Return in the value box accepts the dialog and value() returns the typed text. Tab followed
    // by close leaves it rejected.
    prescriptions_windows::TCountFrm enter;
    enter.show();
    typeInto(enter.edValue, QStringLiteral("0,05 г"));
    QTest::keyClick(enter.edValue, Qt::Key_Return);
    EXPECT_EQ(enter.result(), QDialog::Accepted);
    EXPECT_EQ(enter.value(), QStringLiteral("0,05 г"));

    prescriptions_windows::TCountFrm closed;
    closed.show();
    typeInto(closed.edValue, QStringLiteral("1 г"));
    QTest::keyClick(closed.edValue, Qt::Key_Tab);
    closed.close();
    EXPECT_EQ(closed.result(), QDialog::Rejected);
}

// The user's way through: a prescription typed in, its drug picked with two
// components added in the picker, then "Заказать".
TEST_F(Picker, ANewPrescriptionTypedPickedAndOrdered)
{
    demo::writeProperties(config::propertiesFileName(), QStringLiteral("N1001.dbf"));
    open();
    clickTool("ToolButton4");
    grid::DBGrid *grid = window->dbGrid();
    grid->setFocus();
    // Moves Right until the selected column's field matches, case-insensitively, then types the
    // text and confirms it with Return.
    const auto typeAt = [&](const char *field, const QString &text) {
        while (grid->columnFieldName(grid->selectedIndex()).compare(QString::fromUtf8(field), Qt::CaseInsensitive))
            press(Qt::Key_Right);
        type(text);
        press(Qt::Key_Return);
    };
    press(Qt::Key_Home);
    typeAt("FIO", QStringLiteral("Сидоров С.С."));
    typeAt("AgeY", QStringLiteral("7"));
    typeAt("DS", QStringLiteral("ОРВИ"));
    press(Qt::Key_Right); // Препарат: typing there opens the picker
    ASSERT_EQ(grid->columnFieldName(grid->selectedIndex()), QStringLiteral("NAME"));
    // The search for д'Арно leaves only Мазь. Кофеин (row 0) with 0,1 г and Сера (row 1) with 2 г
    // are added to it, and Return on the grid picks Мазь.
    whenModal(QStringLiteral("TPharmComp"), [this](QWidget *w) {
        auto *picker = static_cast<TPharmComp *>(w);
        QTest::mouseClick(named<QLineEdit>(picker, "Edit1"), Qt::LeftButton);
        typeInto(named<QLineEdit>(picker, "Edit1"), QStringLiteral("д'Арно"));
        addComponent(*picker, 0, QStringLiteral("0,1 г"));
        addComponent(*picker, 1, QStringLiteral("2 г"));
        named<grid::DBGrid>(picker, "DBGridP")->setFocus();
        QTest::keyClick(named<grid::DBGrid>(picker, "DBGridP"), Qt::Key_Return);
    });
    // The handler above runs during this keystroke, since typing in the Name column opens the
    // picker.
    type(QStringLiteral("м"));
    idle();
    // Мазь is the third drug in the file, hence value(2); both new entries are appended after its
    // own, separated by CR.
    EXPECT_EQ(column(main.folderPath + QStringLiteral("PharmCom.dbf"), QStringLiteral("Component1")).value(2),
              QStringLiteral("Масло д'Арно: 5 мл\rКофеин: 0,1 г\rСера: 2 г"));
    // After ToolButton12 the status holds the send result, and the request file P5_0.dbf carries
    // the typed record with the picked drug's name, code and components.
    clickTool("ToolButton12");
    EXPECT_EQ(main.status, QStringLiteral("Заявка из 1 рецепта(ов) сформирована!"));
    EXPECT_EQ(requestFiles(), QStringList{QStringLiteral("P5_0.dbf")});
    const QString request = main.ordersFolder + QStringLiteral("P5_0.dbf");
    EXPECT_EQ(
        (QStringList{column(request, QStringLiteral("FIO")).value(0), column(request, QStringLiteral("AgeY")).value(0),
                     column(request, QStringLiteral("DS")).value(0), column(request, QStringLiteral("Name")).value(0),
                     column(request, QStringLiteral("CodePST")).value(0),
                     column(request, QStringLiteral("Component1")).value(0)}),
        (QStringList{"Сидоров С.С.", "7", "ОРВИ", "Мазь", "503", "Масло д'Арно: 5 мл\rКофеин: 0,1 г\rСера: 2 г"}));
    // After sending, the unsent view in the window has no rows left.
    EXPECT_EQ(grid->tableModel()->rowCount(), 0);
    EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'\n').toStdString();
}

} // namespace
