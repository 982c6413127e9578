/*
 * Records each title, then paints straight to whichever printer is currently installed.
 */
#include "FakePrintPreview.h"

#include "printing_qt/CurrentPrinter.h"

namespace printing_qt::fake {

void PrintingPreview::show(const QString &title, const std::function<void(printing::Printer &)> &paint, QWidget *)
{
    titles << title;
    paint(printer());
}

} // namespace printing_qt::fake
