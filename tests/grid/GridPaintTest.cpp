// What the grid draws on its own to page quickly (the lines between cells,
// the area past the last row and column, no style panel under its cells) is
// what the table view draws in the application's style.
#include "GridTestTables.h"

#include <QImage>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <utility>

using namespace grid_testing;

namespace {

// Fixture for the paint tests. shot draws the viewport at the device pixel ratio scale_, and
// shotAsTheViewDraws draws it again the way the plain view would draw it.
class GridPaint : public GridFixture {
protected:
    QImage shot() const
    {
        if (scale_ == 1)
            return grid->viewport()->grab().toImage();
        // As on a scaled screen: a logical pixel is more than a device pixel.
        QPixmap pixmap(grid->viewport()->size() * scale_);
        pixmap.setDevicePixelRatio(scale_);
        grid->viewport()->render(&pixmap);
        return pixmap.toImage();
    }

    // The same grid drawn by the view itself in the application's style: its
    // pen lines, its background, the style's panel under each cell.
    QImage shotAsTheViewDraws() const
    {
        // Switches to the application style, solid pen lines and non-opaque painting only for this
        // one shot. It then puts back the grid's own style and sets NoPen and opaque painting
        // again, so later shots see the grid's own drawing.
        QStyle *own = grid->style();
        grid->setStyle(QApplication::style());
        grid->setGridStyle(Qt::SolidLine);
        grid->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
        QImage image = shot();
        grid->setStyle(own);
        grid->setGridStyle(Qt::NoPen);
        grid->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
        return image;
    }

    qreal scale_ = 1;
};

// Returns -1 when the sizes differ, so a check for 0 can never pass on images of different sizes.
// Otherwise it counts every pixel whose QRgb differs, alpha included.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Names are long enough to overflow their column. The other three values come from i; for i = 4
// they are 4, 1 and 6.
std::vector<PriceRow> manyDrugs(int count)
{
    std::vector<PriceRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("Препарат %1 с длинным названием, которое не помещается").arg(i), i,
                        double(i % 3), i * 1.5});
    return rows;
}

TEST_F(GridPaint, OwnLinesAndBackgroundMatchTheView)
{
    struct Case {
        const char *name;
        std::vector<PriceRow> rows;
        std::function<void(grid::DBGrid &)> arrange;
    };
    const std::vector<Case> cases = {
        {"few rows: empty space below and to the right", drugs(), [](grid::DBGrid &) {}},
        {"no rows at all", {}, [](grid::DBGrid &) {}},
        {"rows past the bottom, scrolled to the middle", manyDrugs(200),
         [](grid::DBGrid &g) {
             g.setCurrentIndex(g.tableModel()->index(100, 1));
             g.scrollTo(g.currentIndex(), QAbstractItemView::PositionAtCenter);
         }},
        {"columns past the right edge, scrolled sideways", manyDrugs(40),
         [](grid::DBGrid &g) {
             g.setColumnWidth(0, 500);
             g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum() / 2);
         }},
        {"narrow and wide columns, a moved column, the grid's font changed", drugs(),
         [](grid::DBGrid &g) {
             g.setColumnWidth(1, 3);
             g.setColumnWidth(3, 250);
             g.moveColumn(0, 2);
             QFont big = g.font();
             big.setPointSize(big.pointSize() * 2);
             g.setFont(big);
         }},
        {"bold coloured rows and the current cell with its button", drugs(),
         [](grid::DBGrid &g) {
             g.setCellStyleHook([](tables::Table &t, grid::CellStyle &style) {
                 style.bold = t.field(u"ZAK").asFloat() != 0;
                 if (style.bold)
                     style.background = QColor(0, 255, 255);
             });
             g.setColumnEditButton(0, true);
             g.setCurrentIndex(g.tableModel()->index(1, 0));
         }},
    };
    // Every case is drawn at three scales. Each pass reopens the grid with the case's rows and
    // tears it down at the end.
    for (const Case &c : cases)
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << scale);
            scale_ = scale;
            openGrid(c.rows);
            c.arrange(*grid);
            QApplication::processEvents();
            // The first shot is thrown away: painting can change whether scroll bars show, which
            // resizes the viewport before the compared shot.
            shot(); // a first paint settles the scroll bars
            QApplication::processEvents();
            const QImage own = shot();
            EXPECT_EQ(differingPixels(own, shotAsTheViewDraws()), 0);
            // The grid draws its lines: they are on screen.
            if (!c.rows.empty() && scale == 1) {
                // rowAt(0) and columnAt(0) name the cell at the viewport's top-left, which after
                // scrolling is not row 0. Its bottom edge plus one must differ from a pixel inside
                // it, proving the line is drawn.
                const QRect cell = grid->visualRect(grid->tableModel()->index(grid->rowAt(0), grid->columnAt(0)));
                const QColor lineColour(own.pixel(cell.center().x(), cell.bottom() + 1));
                EXPECT_NE(lineColour, QColor(own.pixel(cell.center().x(), cell.top() + 1)));
            }
            TearDown();
        }
}

// The grid's scroll bars draw their groove from a kept picture: what they
// draw is what the application's style draws, wherever the slider stands,
// at every scale, also where the picture would not land on whole pixels.
TEST_F(GridPaint, ScrollBarsDrawAsTheApplicationStyleDraws)
{
    const auto draw = [](QScrollBar &bar, qreal scale, QPoint offset) {
        // The pixmap is two pixels wider and taller than the bar and filled white. An offset of 1
        // at scale 1.5 places the bar 1.5 device pixels in, off whole pixels.
        QPixmap pixmap((bar.size() + QSize(2, 2)) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::white);
        bar.render(&pixmap, offset);
        return pixmap.toImage();
    };
    struct Case {
        const char *name;
        std::function<QScrollBar *(grid::DBGrid &)> arrange;
    } cases[] = {
        {"at the top", [](grid::DBGrid &g) { return g.verticalScrollBar(); }},
        {"in the middle",
         [](grid::DBGrid &g) {
             g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum() / 2);
             return g.verticalScrollBar();
         }},
        {"at the bottom",
         [](grid::DBGrid &g) {
             g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
             return g.verticalScrollBar();
         }},
        {"sideways",
         [](grid::DBGrid &g) {
             // A 5000-pixel column forces the horizontal bar to show. Processing events first lets
             // its range be set before the value 70 is applied.
             g.setColumnWidth(0, 5000);
             QApplication::processEvents();
             g.horizontalScrollBar()->setValue(70);
             return g.horizontalScrollBar();
         }},
        {"disabled",
         [](grid::DBGrid &g) {
             g.setEnabled(false);
             return g.verticalScrollBar();
         }},
    };
    for (const Case &c : cases)
        for (const qreal scale : {1.0, 1.5, 2.0})
            for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1)}) {
                SCOPED_TRACE(testing::Message() << c.name << ", scale " << scale << ", offset " << offset.x());
                openGrid(manyDrugs(300));
                QScrollBar *bar = c.arrange(*grid);
                QApplication::processEvents();
                ASSERT_TRUE(bar->isVisible());
                // A precondition: if the bar used another style, the comparisons below would not
                // test the grid's drawing.
                ASSERT_EQ(bar->style(), grid->style()) << "the grid's style draws its scroll bars";
                const QImage kept = draw(*bar, scale, offset);
                // A second draw, now from the kept groove, must match the first pixel for pixel.
                EXPECT_EQ(differingPixels(draw(*bar, scale, offset), kept), 0) << "drawn again from the kept groove";
                // After switching the bar to the application style, the same draw must match the
                // kept image.
                bar->setStyle(QApplication::style());
                EXPECT_EQ(differingPixels(kept, draw(*bar, scale, offset)), 0);
                TearDown();
            }
}

// The grid keeps the fonts of its cells between paints: a new grid font, or
// a row turning bold, is drawn at once.
TEST_F(GridPaint, CellTextFollowsTheGridFontAndBoldRows)
{
    openGrid();
    // Grabs the cell one pixel smaller on the right and bottom and treats its top-left pixel as
    // the background. It returns how many pixels differ from that pixel and how many rows lie
    // between the first and last such pixel.
    const auto inkOfCell = [&](int row, int column) {
        QApplication::processEvents();
        const QRect cell = grid->visualRect(grid->tableModel()->index(row, column));
        const QImage image = grid->viewport()->grab(cell.adjusted(0, 0, -1, -1)).toImage();
        const QRgb base = image.pixel(0, 0);
        int inked = 0;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != base) {
                    ++inked;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair{inked, bottom - top + 1};
    };
    // The current cell is put on row 0, so row 2, the row measured, is not drawn in the highlight
    // colour.
    grid->setCurrentIndex(grid->tableModel()->index(0, 0));
    const auto [plainInk, plainHeight] = inkOfCell(2, 0);
    ASSERT_GT(plainInk, 0);

    bool bold = false;
    // The hook reads bold by reference, but only refreshValues makes the model take the new value,
    // as rowStyle(2) then shows.
    grid->setCellStyleHook([&](tables::Table &, grid::CellStyle &style) { style.bold = bold; });
    bold = true;
    grid->refreshValues();
    EXPECT_TRUE(grid->tableModel()->rowStyle(2).bold);
    EXPECT_GT(inkOfCell(2, 0).first, plainInk) << "bold text has more ink";
    bold = false;
    grid->refreshValues();
    EXPECT_EQ(inkOfCell(2, 0).first, plainInk);

    QFont big = grid->font();
    big.setPointSize(big.pointSize() * 2);
    grid->setFont(big);
    // Doubling the point size must make the letters more than half again as tall: a plain height
    // of 10 needs more than 15.
    EXPECT_GT(inkOfCell(2, 0).second, plainHeight * 3 / 2) << "the letters are taller";
}

} // namespace
