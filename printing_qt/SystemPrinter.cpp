/*
 * Prints to the system's printer. beginJob takes the default printer or, failing that, the first
 * available one. It opens a high-resolution native QPrinter on it in portrait and wraps it in an
 * owning PaintedPrintJob. After painting ends, an error or aborted state is reported as a
 * PlatformError naming the printer.
 */
#include "SystemPrinter.h"

#include "PaintedPrintJob.h"
#include "platform/PlatformError.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace printing_qt {

bool SystemPrinter::hasPrinter()
{
    // Uses the same fallback as beginJob, so true means beginJob finds a printer.
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty();
}

const QString &SystemPrinter::noPrinterMessage()
{
    static const QString text = QStringLiteral("Принтер не установлен.");
    return text;
}

std::unique_ptr<printing::PrintJob> SystemPrinter::beginJob(const QString &title)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Printers exist but none is the default.
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().constFirst();
    if (info.isNull())
        throw platform::PlatformError(noPrinterMessage());
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::NativeFormat);
    device->setPageOrientation(QPageLayout::Portrait);
    device->setDocName(title);
    // The raw pointer stays valid for the check: the job owns the device, and the check is
    // destroyed before it.
    QPrinter *printer = device.get();
    const QString name = info.printerName();
    return std::make_unique<PaintedPrintJob>(std::move(device), name, [printer, name] {
        if (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted)
            throw platform::PlatformError(QStringLiteral("Принтер %1 не принял задание.").arg(name));
    });
}

} // namespace printing_qt
