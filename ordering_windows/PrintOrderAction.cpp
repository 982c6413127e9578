/*
 * Prints an order through the current printer or through a preview, turning printer and table
 * errors into messages. When the current printer is the system printer and no printer is
 * installed, the user may save a PDF instead. The PDF file name is built from the order number,
 * and the file goes where the save dialog says.
 */
#include "PrintOrderAction.h"

#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"
#include "printing/Printer.h"
#include "printing_qt/CurrentPrinter.h"
#include "printing_qt/PdfPrinter.h"
#include "printing_qt/SystemPrinter.h"
#include "tables/TableError.h"

#include <QDir>

namespace ordering_windows {

namespace {

// Only platform and table errors are caught; platform errors appear as a plain message, table
// errors as an error message.
bool printSafely(printing::Printer &printer, const ordering::PrintOrderInput &input, QWidget *parent)
{
    try {
        ordering::PrintOrder(printer, input);
        return true;
    } catch (const platform::PlatformError &e) {
        platform::messages().showMessage(e.message(), parent);
    } catch (const tables::TableError &e) {
        platform::messages().showError(e.message(), parent);
    }
    return false;
}

} // namespace

void printOrderOnSystemPrinter(const ordering::PrintOrderInput &input, QWidget *parent)
{
    // The cast succeeds only when the current printer is the system printer; any other printer is
    // used directly at the end.
    auto *system = dynamic_cast<printing_qt::SystemPrinter *>(&printing_qt::printer());
    if (system && !printing_qt::SystemPrinter::hasPrinter()) {
        const bool toPdf = platform::messages().askYesNo(
            printing_qt::SystemPrinter::noPrinterMessage() + QStringLiteral(" Сохранить заказ в файл PDF?"),
            QStringLiteral("KXOrders"), platform::MessageIcon::Question, parent);
        if (!toPdf)
            return;
        // Example: order number 0 gives "Заказ.pdf", and number 15 gives "Заказ 15.pdf", placed in
        // the home folder as the dialog's suggestion.
        const QString name = input.orderNumber == 0 ? QStringLiteral("Заказ.pdf")
                                                    : QStringLiteral("Заказ %1.pdf").arg(input.orderNumber);
        const std::optional<QString> path = platform::fileDialogs().chooseSaveFile(
            QStringLiteral("Сохранить заказ"), QDir::home().filePath(name), QStringLiteral("PDF (*.pdf)"), parent);
        // A cancelled dialog returns nothing, and nothing is printed.
        if (!path)
            return;
        printing_qt::PdfPrinter pdf(*path);
        printSafely(pdf, input, parent);
        return;
    }
    printSafely(printing_qt::printer(), input, parent);
}

void previewOrder(const ordering::PrintOrderInput &input, QWidget *parent)
{
    const QString title =
        input.orderNumber == 0 ? QStringLiteral("Заказ") : QStringLiteral("Заказ %1").arg(input.orderNumber);
    printing_qt::printPreview().show(
        title, [&](printing::Printer &printer) { printSafely(printer, input, parent); }, parent);
}

} // namespace ordering_windows
