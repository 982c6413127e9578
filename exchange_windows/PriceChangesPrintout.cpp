/*
 * Turns price changes into display lines and prints them. priceChangeLines flattens the groups
 * into title lines and five-cell drug lines. printPriceChanges lays these out in weighted columns
 * below a header that is repeated on each page. Prices and percents are formatted in the default
 * QLocale.
 */
#include "PriceChangesPrintout.h"

#include "config/IniDateTime.h"
#include "printing/Printer.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

#include <array>

namespace exchange_windows {

namespace {

QString price(double value) { return QLocale().toString(value, 'f', 2); }

QString percent(const exchange::PriceChange &c)
{
    const double p = c.percent();
    // A rise gets an explicit plus, so 12.5 becomes "+12.5%" in a locale with a decimal point; a
    // fall keeps the minus from the formatting.
    return (p > 0 ? QStringLiteral("+") : QString()) + QLocale().toString(p, 'f', 1) + u'%';
}

void addGroup(QList<PriceChangeLine> &lines, const QString &title, const QList<exchange::PriceChange> &changes,
              bool withOld, bool withNew)
{
    // An empty group adds no title.
    if (changes.isEmpty())
        return;
    lines.append({true, {QStringLiteral("%1: %2").arg(title).arg(changes.size())}});
    // Each drug line has five cells: a price not shown for the group is an empty string, and the
    // percent appears only when both prices do.
    for (const exchange::PriceChange &c : changes)
        lines.append({false,
                      {c.name, c.firm, withOld ? price(c.oldPrice) : QString(), withNew ? price(c.newPrice) : QString(),
                       withOld && withNew ? percent(c) : QString()}});
}

// Column weights of a drug line, adding up to 1000.
constexpr std::array<int, 5> kWeights{430, 220, 120, 120, 110};
constexpr int kTitlePoints = 12;
constexpr int kLinePoints = 9;

} // namespace

QList<PriceChangeLine> priceChangeLines(const exchange::PriceChanges &changes)
{
    QList<PriceChangeLine> lines;
    addGroup(lines, QStringLiteral("Подорожали"), changes.dearer, true, true);
    addGroup(lines, QStringLiteral("Подешевели"), changes.cheaper, true, true);
    addGroup(lines, QStringLiteral("Исчезли из прайса"), changes.vanished, true, false);
    addGroup(lines, QStringLiteral("Снова в наличии"), changes.back, false, true);
    if (!changes.notCarried.isEmpty()) {
        lines.append({true, {QStringLiteral("Не перенесено из прежнего прайса: %1").arg(changes.notCarried.size())}});
        // Values not carried over use the same five cells: name, "код " + key, the dropped value,
        // and two blanks.
        for (const exchange::DroppedValue &d : changes.notCarried)
            lines.append({false, {d.name, QStringLiteral("код ") + d.key, d.value, QString(), QString()}});
    }
    return lines;
}

QString priceChangesSummary(const exchange::PriceChanges &changes, const QString &priceCaption)
{
    return QStringLiteral("Обновление прайса %1, цены по колонке «%2». Изменений: %3, новинок в прайсе: %4")
        .arg(config::formatIniDateTime(changes.when), priceCaption)
        .arg(changes.count())
        .arg(changes.newArrivals);
}

void printPriceChanges(printing::Printer &printer, const exchange::PriceChanges &changes, const QString &priceCaption)
{
    const auto job = printer.beginJob(QStringLiteral("Изменения прайса"));
    QPainter &painter = job->painter();
    const int width = painter.device()->width();
    const int height = painter.device()->height();
    QFont font = painter.font();
    const auto setFont = [&](int points, bool bold) {
        font.setPointSize(points);
        font.setBold(bold);
        painter.setFont(font);
    };
    int y = 0;
    // The spacing is 110% of the current font's height on the printing device, so it follows each
    // setFont.
    const auto lineHeight = [&] { return QFontMetrics(painter.font(), painter.device()).height() * 11 / 10; };
    const auto header = [&] {
        setFont(kTitlePoints, true);
        y = lineHeight();
        painter.drawText(0, y, QStringLiteral("Изменения прайса"));
        setFont(kLinePoints, false);
        y += lineHeight();
        // With a line height of 100 and y at 200, the summary's rectangle spans 120 to 220,
        // placing its text around the new y.
        painter.drawText(QRect(0, y - lineHeight() + lineHeight() / 5, width, lineHeight()), Qt::AlignLeft,
                         priceChangesSummary(changes, priceCaption));
        y += lineHeight() * 2;
    };
    header();
    for (const PriceChangeLine &line : priceChangeLines(changes)) {
        // The font is set before the line is measured, so a title line is measured in bold.
        setFont(kLinePoints, line.title);
        const int step = lineHeight();
        // A line that would cross the page bottom starts a new page. header() resets y and the
        // font, so the line's font is set again afterwards.
        if (y + step > height) {
            job->newPage();
            header();
            setFont(kLinePoints, line.title);
        }
        if (line.title) {
            // A title gets half a line of space above it.
            y += step / 2;
            painter.drawText(QRect(0, y, width, step), Qt::AlignLeft | Qt::AlignVCenter, line.cells.first());
        } else {
            int x = 0;
            for (size_t c = 0; c < kWeights.size(); ++c) {
                // On a page 4000 units wide, the name column is 4000 * 430 / 1000 = 1720 wide. Its
                // text is elided to fit 1634 and drawn in 1677, leaving a gap before the next
                // column.
                const int w = width * kWeights[c] / 1000;
                // The third column onward (both prices and the percent) is right-aligned.
                const Qt::Alignment align = c >= 2 ? Qt::AlignRight : Qt::AlignLeft;
                const QString text =
                    painter.fontMetrics().elidedText(line.cells.value(qsizetype(c)), Qt::ElideRight, w - w / 20);
                painter.drawText(QRect(x, y, w - w / 40, step), align | Qt::AlignVCenter, text);
                x += w;
            }
            painter.drawLine(0, y + step, width, y + step);
        }
        y += step;
    }
    job->finish();
}

} // namespace exchange_windows
