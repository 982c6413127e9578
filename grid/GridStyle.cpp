/*
 * A proxy style that skips the item-view row panel of plain cells and caches scroll bar grooves. A
 * groove is drawn once through the base style onto an offscreen image at the painter's device
 * pixel ratio. It is kept in QPixmapCache under a key of everything that shapes it but the
 * slider's place, and is then copied in. The other sub-controls are still drawn live on top.
 * shared() gives every caller one instance, parented to the application.
 */
#include "GridStyle.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <optional>

namespace grid {

namespace {

// Any pixel below full alpha makes the image not opaque. The premultiplied ARGB32 scan lines are
// read as QRgb.
bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

// The tolerance absorbs floating error in scaled coordinates, such as 2.0000000001.
bool isWhole(qreal value) { return std::abs(value - std::round(value)) < 1e-9; }

// The device pixels a logical one covers where a picture of `rect` drawn
// by this painter lands on whole device pixels (then it gives the pixels
// drawing in place gives); nothing elsewhere.
std::optional<qreal> wholePixelRatio(const QPainter &painter, const QRect &rect)
{
    const QTransform t = painter.deviceTransform();
    const qreal ratio = t.m11();
    // Rotation, shear, projection and unequal x and y scales are refused, while translation is
    // allowed. Example: at ratio 1.5 a rect 11 wide gives 16.5 device pixels, which is not whole,
    // so the bar is drawn live.
    if (t.type() > QTransform::TxScale || ratio <= 0 || t.m22() != ratio)
        return std::nullopt;
    const QPointF origin = t.map(QPointF(rect.topLeft()));
    if (!isWhole(origin.x()) || !isWhole(origin.y()) || !isWhole(rect.width() * ratio)
        || !isWhole(rect.height() * ratio))
        return std::nullopt;
    return ratio;
}

} // namespace

QStyle *GridStyle::shared()
{
    // The QPointer goes null if the style is deleted, so a later call makes a new one.
    static QPointer<GridStyle> style;
    if (!style) {
        style = new GridStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void GridStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    // For a row that is neither selected nor alternate, the call returns without drawing anything.
    if (element == PE_PanelItemViewRow)
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
            if (!item->state.testFlag(State_Selected) && !item->features.testFlag(QStyleOptionViewItem::Alternate))
                return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void GridStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const std::optional<qreal> ratio = wholePixelRatio(*painter, option->rect);
    // A transient scroll bar fades: its groove is not the same each time.
    if (control != CC_ScrollBar || !bar || !bar->subControls.testFlag(SC_ScrollBarGroove)
        || styleHint(SH_ScrollBar_Transient, option, widget) || !ratio) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Everything the groove is drawn from but the slider's place, the style first.
    const QString key = QStringLiteral("kx-grid-groove-%1-%2x%3@%4-%5-%6-%7-%8-%9")
                            .arg(baseStyle()->name())
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(*ratio)
                            .arg(int(bar->orientation))
                            .arg(int(bar->state))
                            .arg(int(bar->activeSubControls))
                            .arg(int(bar->direction))
                            .arg(bar->palette.cacheKey());
    // The key leaves out the slider's position, so one picture serves every scroll position of a
    // bar of that size, state and palette.
    QPixmap groove;
    if (!QPixmapCache::find(key, &groove)) {
        // The image is sized in device pixels: a 16×300 groove at ratio 2 becomes 32×600. Setting
        // its ratio lets the style paint in logical coordinates.
        QImage image(option->rect.size() * *ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(*ratio);
        image.fill(Qt::transparent);
        QStyleOptionSlider alone = *bar;
        // The image starts at the origin, so the groove is drawn there, not at the bar's place in
        // the widget.
        alone.rect.moveTo(0, 0);
        alone.subControls = SC_ScrollBarGroove;
        QPainter onGroove(&image);
        QProxyStyle::drawComplexControl(control, &alone, &onGroove, widget);
        // The painter must end before the image is converted and cached.
        onGroove.end();
        // An opaque groove is copied, not blended.
        groove = QPixmap::fromImage(isOpaque(image) ? image.convertToFormat(QImage::Format_RGB32) : image);
        QPixmapCache::insert(key, groove);
    }
    // The pixmap keeps the image's ratio, so it covers exactly option->rect in logical
    // coordinates.
    painter->drawPixmap(option->rect.topLeft(), groove);
    QStyleOptionSlider rest = *bar;
    // Slider and arrows are drawn after the cached groove, so they land on top of it.
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

} // namespace grid
