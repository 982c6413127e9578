/*
 * Wraps a QPainter on a paged paint device as a print job, either owning the device or borrowing
 * one. Painting begins in the constructor, which throws PlatformError if the device refuses.
 * finish() ends the painter and then runs the optional check. A job destroyed while still painting
 * aborts a QPrinter's output before ending.
 */
#include "PaintedPrintJob.h"

#include "platform/PlatformError.h"

#include <QPrinter>

namespace printing_qt {

// owned_ is declared before device_, so device_ is taken from the device already moved in.
PaintedPrintJob::PaintedPrintJob(std::unique_ptr<QPagedPaintDevice> device, const QString &what,
                                 std::function<void()> checkDone)
    : owned_(std::move(device)), device_(owned_.get()), what_(what), checkDone_(std::move(checkDone))
{
    if (!painter_.begin(device_))
        throw platform::PlatformError(QStringLiteral("Не удалось начать печать: %1").arg(what_));
}

PaintedPrintJob::PaintedPrintJob(QPagedPaintDevice &device, const QString &what) : device_(&device), what_(what)
{
    if (!painter_.begin(device_))
        throw platform::PlatformError(QStringLiteral("Не удалось начать печать: %1").arg(what_));
}

PaintedPrintJob::~PaintedPrintJob()
{
    if (!painter_.isActive())
        return;
    // An unfinished job is not spooled half printed.
    if (auto *printer = dynamic_cast<QPrinter *>(device_))
        printer->abort();
    painter_.end();
}

void PaintedPrintJob::newPage()
{
    if (!device_->newPage())
        throw platform::PlatformError(QStringLiteral("Печать прервана: %1").arg(what_));
}

void PaintedPrintJob::finish()
{
    // Once painting has ended, a repeated call returns without running the check again.
    if (!painter_.isActive())
        return;
    if (!painter_.end())
        throw platform::PlatformError(QStringLiteral("Не удалось завершить печать: %1").arg(what_));
    // The check runs only after end() has flushed the device, because some failures show only
    // then.
    if (checkDone_)
        checkDone_();
}

} // namespace printing_qt
