// The window "ИЗМЕНЕНИЯ" over the list a refresh left, driven by keys.
#include "tests/support/OrderFixtures.h"
#include "tests/support/WindowTestSupport.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "exchange/PriceChanges.h"
#include "exchange_windows/uPriceChangesFrm.h"
#include "printing_qt/CurrentPrinter.h"
#include "printing_qt/fake/FakePrintPreview.h"
#include "printing_qt/fake/RecordingPrinter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

using namespace kx::testsupport;
using exchange_windows::TPriceChangesFrm;

namespace {

// Each test gets a program folder from ProgramFolderFixture and a fake main window pointed at it,
// so the window finds the list written there.
class PriceChangesWindow : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // The trailing slash is needed because writeList appends "price.dbf" directly to
        // folderPath.
        main.folderPath = dir.path() + u'/';
    }
    void TearDown() override
    {
        main.area.closeAllSubWindows();
        // Delivering the queued DeferredDelete events destroys the closed windows before the base
        // fixture's teardown, so none outlives the test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderFixture::TearDown();
    }
    // One entry per group: dearer 100 to 125, cheaper 50 to 40, vanished at 70 with no new price,
    // and one row not carried over. There are 20 new arrivals.
    void writeList(const QString &priceField = QStringLiteral("Price3"))
    {
        exchange::PriceChanges changes;
        changes.when = QDateTime(QDate(2026, 12, 13), QTime(10, 15));
        changes.priceField = priceField;
        changes.newArrivals = 20;
        changes.dearer.append({QStringLiteral("Аспирин"), QStringLiteral("Байер"), 100, 125});
        changes.cheaper.append({QStringLiteral("Валидол"), QStringLiteral("Фармстандарт"), 50, 40});
        changes.vanished.append({QStringLiteral("Но-шпа"), QStringLiteral("Санофи"), 70, 0});
        changes.notCarried.append(
            {QStringLiteral("price.dbf"), QStringLiteral("6"), QStringLiteral("Но-шпа"), QStringLiteral("4")});
        // The list goes to the file derived from price.dbf's path, which is the file the window
        // looks for.
        exchange::writePriceChanges(exchange::priceChangesPath(main.folderPath + QStringLiteral("price.dbf")), changes);
    }
    // Each top-level row becomes its cells joined by '|'. With five columns, a group heading with
    // empty cells reads "Подорожали: 1||||".
    static QStringList rows(TPriceChangesFrm *w)
    {
        QStringList out;
        for (int i = 0; i < w->LView->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < w->LView->columnCount(); ++c)
                cells << w->LView->topLevelItem(i)->text(c);
            out << cells.join(u'|');
        }
        return out;
    }

    FakeMainFrm main;
};

TEST_F(PriceChangesWindow, ListsTheGroupsWithPricesAndPercentages)
{
    // The Russian locale makes decimals print with a comma, as in "100,00" and "+25,0%".
    const LocaleScope locale(russian());
    writeList();
    TPriceChangesFrm *w = exchange_windows::acnPriceChangesExecute(main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ИЗМЕНЕНИЯ"));
    // The percentages trace as (125-100)/100 = +25,0% and (40-50)/50 = -20,0%. The not-carried row
    // shows "код 6" and 4 in the maker and old-price columns.
    EXPECT_EQ(
        rows(w),
        (QStringList{QStringLiteral("Подорожали: 1||||"), QStringLiteral("Аспирин|Байер|100,00|125,00|+25,0%"),
                     QStringLiteral("Подешевели: 1||||"), QStringLiteral("Валидол|Фармстандарт|50,00|40,00|-20,0%"),
                     QStringLiteral("Исчезли из прайса: 1||||"), QStringLiteral("Но-шпа|Санофи|70,00||"),
                     QStringLiteral("Не перенесено из прежнего прайса: 1||||"), QStringLiteral("Но-шпа|код 6|4||")}));
    // Four changes, one per group, and the 20 new arrivals from writeList.
    EXPECT_TRUE(w->lbSummary->text().contains(QStringLiteral("Изменений: 4, новинок в прайсе: 20")))
        << w->lbSummary->text().toStdString();
    EXPECT_TRUE(w->lbSummary->text().contains(QStringLiteral("цены по колонке «Цена 3»")))
        << w->lbSummary->text().toStdString();
    // A second call brings the same window forward.
    EXPECT_EQ(exchange_windows::acnPriceChangesExecute(main), w);
    // The second call must not have added a second subwindow.
    EXPECT_EQ(main.area.subWindowList().size(), 1);
}

TEST_F(PriceChangesWindow, CtrlPPrintsThroughThePreviewAndEscapeCloses)
{
    writeList();
    // The recording printer and the fake preview are installed only for the lifetime of these
    // override objects.
    auto printer = std::make_shared<printing_qt::fake::RecordingPrinter>();
    printing_qt::PrinterOverride installed(printer);
    auto preview = std::make_shared<printing_qt::fake::PrintingPreview>();
    printing_qt::PrintPreviewOverride previewInstalled(preview);
    QPointer<TPriceChangesFrm> w = exchange_windows::acnPriceChangesExecute(main);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Activating the window gives the list the focus, so the key clicks below reach it.
    w->activateWindow();
    EXPECT_TRUE(w->LView->hasFocus());
    QTest::keyClick(w->LView, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P must pass through the preview once, titled "Изменения прайса", before anything is
    // printed.
    ASSERT_EQ(preview->titles, QStringList{QStringLiteral("Изменения прайса")});
    ASSERT_EQ(printer->jobs.size(), 1u);
    QStringList printed;
    for (const auto &t : printer->jobs[0]->texts)
        printed << t.text;
    for (const QString &part : {QStringLiteral("Изменения прайса"), QStringLiteral("Подорожали: 1"),
                                QStringLiteral("Аспирин"), QStringLiteral("Исчезли из прайса: 1")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.join(u'\n').toStdString();
    // The job must have been ended, not just started.
    EXPECT_TRUE(printer->jobs[0]->finished);
    QTest::keyClick(w->LView, Qt::Key_Escape);
    // Escape closes the window; delivering the deferred deletes removes it from the area before
    // the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
}

// The heading names the price column as the order window titles it: its
// title in properties.ini, else "Цена" or "Цена N"; never the field's name.
TEST_F(PriceChangesWindow, TheHeadingNamesThePriceColumnAsTheOrderWindowDoes)
{
    // Price1 has no number ("Цена"). PRICE2 in capitals still finds its ini title. Price4's ini
    // title is just its field name, so the default "Цена 4" is used.
    const struct {
        const char *field;
        const char *entry; // properties.ini, [price.dbf]; nullptr: none
        QString shown;
    } cases[] = {
        {"Price1", nullptr, QStringLiteral("«Цена»")},
        {"Price3", nullptr, QStringLiteral("«Цена 3»")},
        {"PRICE2", "Price2;9;\"Цена со скидкой\";Y;Y;N;70", QStringLiteral("«Цена со скидкой»")},
        {"Price4", "Price4;9;Price4;Y;Y;N;70", QStringLiteral("«Цена 4»")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        // Removed every round so one case's ini entry cannot carry over to the next.
        QFile::remove(config::propertiesFileName());
        if (c.entry)
            config::IniFile(config::propertiesFileName())
                .writeString(QStringLiteral("price.dbf"), field, QString::fromUtf8(c.entry));
        writeList(field);
        auto printer = std::make_shared<printing_qt::fake::RecordingPrinter>();
        printing_qt::PrinterOverride installed(printer);
        auto preview = std::make_shared<printing_qt::fake::PrintingPreview>();
        printing_qt::PrintPreviewOverride previewInstalled(preview);
        TPriceChangesFrm *w = exchange_windows::acnPriceChangesExecute(main);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->lbSummary->text().contains(QStringLiteral("цены по колонке ") + c.shown))
            << w->lbSummary->text().toStdString();
        // The raw field name, in any case, must not appear in the summary.
        EXPECT_FALSE(w->lbSummary->text().contains(field, Qt::CaseInsensitive)) << w->lbSummary->text().toStdString();
        // The print button must carry the same heading into the printed text.
        w->btPrint->click();
        ASSERT_EQ(printer->jobs.size(), 1u);
        QStringList printed;
        for (const auto &t : printer->jobs[0]->texts)
            printed << t.text;
        EXPECT_TRUE(printed.join(u'\n').contains(QStringLiteral("цены по колонке ") + c.shown))
            << printed.join(u'\n').toStdString();
        // Closing each round is needed because a second call would otherwise bring forward the
        // previous window with its old heading.
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PriceChangesWindow, WithoutAListNothingOpensAndTheStatusLineSaysWhy)
{
    // No list was written, so nothing opens and the status line names the file it looked for.
    EXPECT_EQ(exchange_windows::acnPriceChangesExecute(main), nullptr);
    EXPECT_TRUE(main.status.startsWith(QStringLiteral("Изменений прайса ещё нет"))) << main.status.toStdString();
    EXPECT_TRUE(main.status.contains(QStringLiteral("price_изменения.txt")));
    EXPECT_TRUE(main.area.subWindowList().isEmpty());
}

} // namespace
