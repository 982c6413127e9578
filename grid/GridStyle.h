#pragma once

#include <QProxyStyle>

namespace grid {

// The application's style with two costs taken off a page's drawing, each
// drawing the same pixels:
// - no row panel under a plain cell (neither selected nor alternate): the
//   panel draws nothing there, yet the style works out its frame colours
//   for every cell;
// - the scroll bar's groove, the same on every page, drawn once and kept:
//   the style fills it with a gradient on every page, spread over helper
//   threads, a quarter of a page's drawing.
class GridStyle : public QProxyStyle {
public:
    // One for every grid, made with the first; the application owns it.
    static QStyle *shared();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
};

} // namespace grid
