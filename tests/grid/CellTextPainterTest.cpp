// A cell's text drawn from its baseline looks exactly as the painter draws
// it into the cell's rectangle, whatever the text, font and room.
#include "grid/CellTextPainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Draws into a 180 by 48 white image, either with drawCellText or with the reference: clip to the
// cell, then drawText vertically centred on a single line.
QImage drawn(const QFont &font, const QRect &cell, Qt::Alignment align, const QString &text, bool ours)
{
    QImage image(180, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 160));
    if (ours) {
        grid::drawCellText(painter, cell, align, text);
    } else {
        // save and restore undo the clip, so the check below also holds for the reference drawing.
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        painter.drawText(cell, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
        painter.restore();
    }
    // Nothing of the cell's clip is left behind.
    EXPECT_FALSE(painter.hasClipping());
    return image;
}

// Counts pixels that are not pure white.
int inkedPixels(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

TEST(CellTextPainter, DrawsWhatThePainterDrawsInTheRectangle)
{
    QFont plain;
    // No shaping for most fonts; the default-constructed font keeps shaping, kerning and
    // ligatures.
    plain.setStyleStrategy(QFont::PreferNoShaping);
    QFont bold = plain;
    bold.setBold(true);
    QFont big = plain;
    big.setPointSize(plain.pointSize() * 2);
    QFont shaped; // the shaper's kerning and ligatures
    QFont odd = plain;
    // A pixel size of 13 gives an odd font height, where centring has to round.
    odd.setPixelSize(13);
    const QString texts[] = {
        QStringLiteral("Аспирин табл. 500мг №10"),
        QStringLiteral("Парацетамол (Фармстандарт)"),
        QStringLiteral("AVAWAY Tylenol fi ff"),
        QStringLiteral("1234,56"),
        QStringLiteral("31.12.2027"),
        QStringLiteral("Ёжик ёлка ЙЦУКЕН"),
        QStringLiteral("  leading and trailing spaces  "),
        QStringLiteral("שלום עולם"), // right to left: the painter's own way
        QStringLiteral("tab\there"),
    };
    const struct {
        const char *name;
        QRect cell;
        Qt::Alignment align;
    } places[] = {
        {"left, room to spare", QRect(3, 5, 170, 20), Qt::AlignLeft},
        {"right, room to spare", QRect(3, 5, 170, 20), Qt::AlignRight},
        {"left, clipped", QRect(10, 5, 40, 20), Qt::AlignLeft},
        {"right, clipped", QRect(10, 5, 40, 20), Qt::AlignRight},
        {"an odd height", QRect(0, 3, 150, 17), Qt::AlignLeft},
        {"lower than the text", QRect(2, 9, 150, 9), Qt::AlignLeft},
        {"an odd height, lower down", QRect(1, 22, 150, 23), Qt::AlignLeft},
    };
    for (const QFont &font : {plain, bold, big, shaped, odd})
        for (const QString &text : texts)
            for (const auto &place : places) {
                SCOPED_TRACE(testing::Message()
                             << place.name << ", " << text.toStdString() << ", " << font.toString().toStdString());
                const QImage painters = drawn(font, place.cell, place.align, text, false);
                const QImage ours = drawn(font, place.cell, place.align, text, true);
                // Some ink must be present, so two blank images cannot pass as equal.
                EXPECT_GT(inkedPixels(ours), 0);
                // QImage equality compares pixel by pixel, so even a one-pixel shift of the
                // baseline fails.
                EXPECT_TRUE(ours == painters);
            }
}

} // namespace
