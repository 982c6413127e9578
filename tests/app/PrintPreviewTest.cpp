// The print preview of orders: readable as it opens.
#include "printing_qt/QtPrintPreview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// At "fit page" an A4 page in a preview window is shown at about 40 %, too
// small to read a price; the page's width fills the window instead.
TEST(PrintPreview, OpensAtThePagesWidth)
{
    printing_qt::QtPrintPreview preview;
    std::optional<QPrintPreviewWidget::ZoomMode> mode;
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w); dialog && dialog->isVisible()) {
                if (auto *pages = dialog->findChild<QPrintPreviewWidget *>())
                    mode = pages->zoomMode();
                dialog->reject();
            }
    });
    preview.show(
        QStringLiteral("Заказ"), [](printing::Printer &) {}, nullptr);
    ASSERT_TRUE(mode.has_value()) << "no preview was shown";
    EXPECT_EQ(*mode, QPrintPreviewWidget::FitToWidth);
}

} // namespace
