/*
 * A test fixture for the prescriptions window. It builds a temporary program folder with
 * Prescription/ holding an empty prescr.dbf and an Out/ folder for requests, plus a fake main
 * frame that answers folder and pharmacy-code lookups. Tests seed records, open the window, press
 * tool buttons or context-menu items, and read tables, request files and the NumZ counter back.
 * closeAll closes every subwindow and clears the window pointer, and TearDown always calls it.
 */
#pragma once

// A program folder with prescr.dbf and the drug tables, a main window with
// the pharmacy's code 5, and the user's keys and clicks.
#include "tests/support/WindowTestSupport.h"

#include "grid/DBGrid.h"
#include "prescriptions_windows/PrescriptionWindows.h"
#include "prescriptions_windows/uPrescrFrm.h"
#include "schema/Catalogue.h"
#include "schema/PrescriptionFields.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace prescriptions_windows_testing {

using kx::testsupport::Record;

class PharmacyMainFrm : public kx::testsupport::FakeMainFrm {
public:
    // Orders maps to ordersFolder, and every other work folder maps to folderPath.
    QString folder(windows::WorkFolder which) const override
    {
        return which == windows::WorkFolder::Orders ? ordersFolder : folderPath;
    }
    // The argument is ignored. Tests set pharmacyCode to a null QVariant to simulate a pharmacy
    // without a code.
    QVariant lookupSubCustomer(const QString &) override { return pharmacyCode; }
    QString ordersFolder;
    QVariant pharmacyCode = 5;
};

class PrescriptionWindow : public kx::testsupport::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // Both paths end in a slash because file names are appended to them directly, as in
        // prescrPath and the request paths.
        main.folderPath = dir.path() + QStringLiteral("/Prescription/");
        main.ordersFolder = dir.path() + QStringLiteral("/Out/");
        QDir().mkpath(main.folderPath);
        QDir().mkpath(main.ordersFolder);
        schema::createPrescriptionTable(main.folderPath);
        prescrPath = main.folderPath + schema::kPrescriptions;
    }
    void TearDown() override
    {
        closeAll();
        ProgramFolderFixture::TearDown();
    }

    // Prescriptions as field -> value, appended to prescr.dbf.
    void addPrescriptions(const std::vector<Record> &records) { kx::testsupport::appendRecords(prescrPath, records); }
    // Stamps the prescription with a send date, as a request did.
    void markSent(std::uint32_t recno, const QDate &date)
    {
        tables::Table t(prescrPath);
        t.open();
        // recno is a bookmark, and markSent(1, …) stamps the first stored record. A failing ASSERT
        // returns from this helper only, and the rest of the test still runs.
        ASSERT_TRUE(t.gotoBookmark(recno));
        t.edit();
        t.field(schema::prescr::kDateSnd).setDate(date);
        t.post();
    }
    static Record complete(const char *number, const char *fio = "Иванов И.И.")
    {
        // IDRow is the number's integer value. Passing an empty fio yields a prescription the
        // window treats as incomplete.
        return {{"IDRow", QString::fromUtf8(number).toInt()},
                {"Number", QString::fromUtf8(number)},
                {"FIO", QString::fromUtf8(fio)},
                {"Name", QStringLiteral("Микстура")},
                {"CodePst", 501},
                {"AgeY", 40},
                {"DS", QStringLiteral("Бронхит")},
                {"Qnt", 2},
                {"Component1", QStringLiteral("Кофеин: 0,05 г")}};
    }
    // Values of one field of a table, in stored order.
    QStringList column(const QString &path, const QString &field)
    {
        tables::Table t(path);
        t.open();
        QStringList out;
        // Each value is read with asString, so dates come back as yyyyMMdd, false booleans as F
        // and empty fields as empty strings.
        for (t.first(); !t.eof(); t.next())
            out << t.field(field).asString();
        return out;
    }

    prescriptions_windows::TPrescrFrm *open()
    {
        window = prescriptions_windows::OpenPrescriptionsWindow(main, QStringLiteral("Рецепты"), prescrPath);
        // EXPECT rather than ASSERT, so a null window is still passed on to activated.
        EXPECT_NE(window, nullptr);
        return kx::testsupport::activated(main.area, window);
    }
    // A short wait lets queued events from the click run before the test checks state.
    void idle() { QTest::qWait(1); }
    void clickTool(const char *button)
    {
        auto *b = window->findChild<QToolButton *>(QString::fromUtf8(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        idle();
    }
    QWidget *focused() const
    {
        // When nothing has focus, keys go to the grid.
        return QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(window->dbGrid());
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), Qt::Key(key), mods); }
    void type(const QString &text) { kx::testsupport::strike(window->dbGrid(), text); }
    // Right-click on the grid, then a click on the item of the menu that opens.
    void contextMenuItem(grid::DBGrid *grid, QMenu *menu, QAction *item)
    {
        // The right-click lands on the current cell, so the menu item acts on the current row.
        const QPoint at = grid->visualRect(grid->currentIndex()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        // The menu must be shown before its item geometry can be clicked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        idle();
    }
    void closeAll()
    {
        main.area.closeAllSubWindows();
        // Pending deferred deletions are delivered now, so closed windows are destroyed before
        // tables are reopened or removed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = nullptr;
    }
    // -99 distinguishes a NumZ that was never written from any stored value.
    int counter() const { return settings().readInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), -99); }
    // Lists only plain files, sorted by name, so comparisons do not depend on directory order.
    QStringList requestFiles() const { return QDir(main.ordersFolder).entryList(QDir::Files, QDir::Name); }

    PharmacyMainFrm main;
    QString prescrPath;
    prescriptions_windows::TPrescrFrm *window = nullptr;
};

// Runs `step` once the modal window of that object name is the active one
// (the picker, the names list, the quantity dialog).
inline void whenModal(const QString &name, std::function<void(QWidget *)> step)
{
    // Re-arms itself every millisecond until the active modal widget has that object name. If it
    // never appears, the polling continues indefinitely.
    QTimer::singleShot(1, [name, step = std::move(step)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) {
            whenModal(name, step);
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        step(modal);
    });
}

} // namespace prescriptions_windows_testing
