/*
 * Prints the visible rows of an order table as a paper order form. PrintOrder checks the five
 * printed fields, opens a print job and hands it to an OrderPrintout. The printout keeps a cursor
 * (x_, y_) and a running total while it walks the rows. Each page starts with a header holding the
 * payer, consignee, title and column titles; each row is then drawn with its cells wrapped inside
 * their columns. A boxed total ends the form. Column widths are weights out of 1000 of the
 * printable width, so header, rows and total box line up.
 */
#include "OrderPrinting.h"

#include "config/IniDateTime.h"

#include "NumberText.h"
#include "Rounding.h"
#include "ViewWalk.h"

#include "printing/Printer.h"
#include "schema/PriceFields.h"
#include "tables/Table.h"
#include "tables/TableGuards.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace ordering {

namespace {

const std::array<QString, 5> kTitles{QStringLiteral("Наименование"), QStringLiteral("Изготовитель"),
                                     QStringLiteral("Страна"), QStringLiteral("Кол-во"), QStringLiteral("Цена")};
const QString kSample = QStringLiteral("ПЕНТАЛГИН");
constexpr int kTitleBoxHeight = 250;
constexpr int kRowFontSize = 7;
// A cell's text may wrap this far; the rest of a longer value is dropped.
constexpr int kMaxCellTail = 500;

// Returns the fields in column order: name, firm, country, then the quantity and price fields the
// input names. Indices 3 and 4 feed the total.
std::array<tables::Field, 5> printedFields(const PrintOrderInput &input)
{
    tables::Table &rows = *input.rows;
    return {rows.field(schema::price::kName), rows.field(schema::price::kFirm), rows.field(schema::price::kCntr),
            rows.field(input.quantityField), rows.field(input.priceField)};
}

} // namespace

void PrintOrder(printing::Printer &printer, const PrintOrderInput &input)
{
    printedFields(input); // a missing field fails before the job begins
    std::unique_ptr<printing::PrintJob> job = printer.beginJob(QStringLiteral("Заказ"));
    OrderPrintout(*job, input).print();
    job->finish();
}

// scale_ maps weight 1000 to the page width less 80 device units. For example, a 4880-unit page
// gives a scale of 4.8, so weight 400 is 1920 units wide.
OrderPrintout::OrderPrintout(printing::PrintJob &job, const PrintOrderInput &input)
    : job_(job), painter_(job.painter()), input_(input), font_(QStringLiteral("Tahoma")),
      pageWidth_(painter_.device()->width()), pageHeight_(painter_.device()->height()),
      scale_((pageWidth_ - 80) / 1000.0)
{
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(Qt::black, 0));
}

void OrderPrintout::setFontSize(int points)
{
    font_.setPointSize(points);
    painter_.setFont(font_);
}

void OrderPrintout::setBold(bool bold)
{
    font_.setBold(bold);
    painter_.setFont(font_);
}

int OrderPrintout::textWidth(const QString &text) const { return painter_.fontMetrics().horizontalAdvance(text); }

int OrderPrintout::textHeight() const { return painter_.fontMetrics().height(); }

void OrderPrintout::textOut(int x, int y, const QString &text)
{
    // Text is placed by its top edge, as on a printer canvas.
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

int OrderPrintout::columnWidth(int weight) const { return roundToInt(weight * scale_); }

void OrderPrintout::print()
{
    const std::array<tables::Field, 5> fields = printedFields(input_);
    tables::Table &rows = *input_.rows;
    // Control updates stay suspended for the whole walk, since withRecord moves the table's cursor
    // once per row.
    tables::ControlsSuspended suspended(rows);
    bool firstPage = true;
    auto startPage = [&] {
        if (!firstPage)
            job_.newPage();
        PrintPageHeader();
        setFontSize(kRowFontSize);
        firstPage = false;
    };
    for (std::uint32_t recno : rows.visibleRecords()) {
        // A row starting in the bottom eleventh of the page goes to the next one.
        if (firstPage || y_ + pageHeight_ / 11.0 > pageHeight_)
            startPage();
        rows.withRecord(recno, [&] {
            // An empty quantity or price counts as 0, so that row adds nothing to the total.
            total_ += numberOrZero(fields[3]) * numberOrZero(fields[4]);
            lineHeight_ = painter_.fontMetrics().height();
            const int step = roundToInt(lineHeight_ * 1.1);
            int rowHeight = step;
            x_ = 50;
            for (std::size_t c = 0; c < fields.size(); ++c) {
                // Long text is drawn in slices: each full slice goes on its own line and y_ moves
                // down a step. The remainder, which now fits, is drawn last. The next column
                // starts again from yStart.
                QString s = fieldDisplayText(fields[c]);
                const int yStart = y_;
                const int width = columnWidth(kWeights[c]);
                while (!s.isEmpty() && textWidth(s) > width - 10) {
                    // Break where the average character width says the column is full,
                    // but always take a character, so a narrow column still ends.
                    const int n = std::max(1, int(qint64(s.size()) * (width - 20) / textWidth(s)));
                    textOut(x_, y_, s.left(n));
                    s = s.mid(n, kMaxCellTail);
                    y_ += step;
                    // The row grows by one step each time the wrapped lines reach its current
                    // height. The tallest cell therefore sets the row height.
                    if (y_ - yStart >= rowHeight)
                        rowHeight += step;
                }
                // Numbers are right-aligned, 20 units inside the column's right edge. Other values
                // start at the column's left edge.
                if (fields[c].isNumeric())
                    textOut(x_ + width - 20 - textWidth(s), y_, s);
                else
                    textOut(x_, y_, s);
                y_ = yStart;
                x_ += width;
            }
            DrawRowLines(y_, rowHeight, scale_);
            y_ += rowHeight;
        });
    }
    // With no visible rows a header is still printed, and the total box shows 0.
    if (firstPage) {
        startPage();
        lineHeight_ = painter_.fontMetrics().height();
    }

    // The total, in a box under the quantity and price columns.
    const int boxLeft = kLeft + columnWidth(800);
    painter_.drawRect(QRect(boxLeft, y_, kLeft + columnWidth(1000) - boxLeft, roundToInt(lineHeight_ * 1.1)));
    setBold(true);
    const QString text = QStringLiteral("Итого: ") + generalNumberText(total_);
    // Centres the text inside the 200-weight span that starts at weight 800.
    textOut(roundToInt((200 * scale_ - textWidth(text)) / 2) + columnWidth(800) + kLeft, y_, text);
}

void OrderPrintout::PrintPageHeader()
{
    x_ = kLeft;
    y_ = 20;
    font_.setFamily(QStringLiteral("Tahoma"));
    setFontSize(14);
    // Both values start at the same x: the longer label's width plus 100. The payer and consignee
    // lines therefore line up.
    const int valueLeft = kLeft + textWidth(QStringLiteral("Грузополучатель")) + 100;
    textOut(kLeft, 20, QStringLiteral("Плательщик:"));
    textOut(valueLeft, 20, input_.payer);
    y_ = 20 + textHeight() + 25;
    textOut(kLeft, y_, QStringLiteral("Грузополучатель: "));
    textOut(valueLeft, y_, input_.consignee);
    y_ += textHeight() + 50;
    setBold(true);

    const QString date = QLocale().toString(input_.orderDate.date(), config::shortDateFormat(QLocale()));
    // Order number 0 leaves a blank line to fill in by hand in place of the number.
    const QString title = input_.orderNumber == 0 ? QStringLiteral("Заказ № _______ от ") + date
                                                  : QStringLiteral("Заказ № _%1_ от ").arg(input_.orderNumber) + date;
    textOut((pageWidth_ - textWidth(title)) / 2, y_, title);
    y_ += textHeight() + 75;

    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(Qt::black, 0));
    painter_.drawRect(QRect(kLeft, y_, pageWidth_ - 2 * kLeft, kTitleBoxHeight));
    // Draws vertical rules at the column boundaries, as cumulative weights, inside the title box.
    for (int start : {400, 625, 800, 900}) {
        const int x = kLeft + columnWidth(start);
        painter_.drawLine(x, y_, x, y_ + kTitleBoxHeight);
    }

    setFontSize(10);
    setBold(false);
    int start = 0;
    for (std::size_t c = 0; c < kTitles.size(); ++c) {
        const int x = kLeft + columnWidth(start) + (columnWidth(kWeights[c]) - textWidth(kTitles[c])) / 2;
        textOut(x, y_ + (kTitleBoxHeight - textHeight()) / 2, kTitles[c]);
        start += kWeights[c];
    }
    y_ += kTitleBoxHeight;
}

// Draws the row's left edge, its bottom rule and a vertical rule after each column. The row's top
// edge is the bottom rule of the row above or of the title box.
void OrderPrintout::DrawRowLines(int top, int height, double scale)
{
    painter_.drawLine(kLeft, top, kLeft, top + height);
    painter_.drawLine(kLeft, top + height, pageWidth_ - kLeft, top + height);
    int c = kLeft;
    for (int weight : kWeights) {
        c += roundToInt(weight * scale);
        painter_.drawLine(c, top, c, top + height);
    }
}

} // namespace ordering
