/*
 * Prints into one PDF file. beginJob checks that the path opens for writing, then sets up a
 * QPdfWriter with the fixed A4 layout and resolution and hands it to a PaintedPrintJob that owns
 * it. After painting ends, an empty file is reported as a write failure.
 */
#include "PdfPrinter.h"

#include "PaintedPrintJob.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace printing_qt {

PdfPrinter::PdfPrinter(QString filePath) : filePath_(std::move(filePath)) {}

QPageLayout PdfPrinter::pageLayout()
{
    // At kResolution 600 a 5 mm margin is about 118 dots.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
}

std::unique_ptr<printing::PrintJob> PdfPrinter::beginJob(const QString &title)
{
    // QPdfWriter reports an unwritable file only by painting nowhere: test first.
    {
        // Opening write-only truncates an existing file. The probe closes at the end of the block,
        // before the writer opens the same path.
        QFile probe(filePath_);
        if (!probe.open(QIODevice::WriteOnly))
            throw platform::PlatformError(
                QStringLiteral("Не удалось записать файл %1: %2").arg(filePath_, probe.errorString()));
    }
    auto writer = std::make_unique<QPdfWriter>(filePath_);
    writer->setResolution(kResolution);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("KXOrders"));
    writer->setPageLayout(pageLayout());
    // The path is copied into the check so that the check needs nothing of this printer.
    const QString path = filePath_;
    return std::make_unique<PaintedPrintJob>(std::move(writer), path, [path] {
        if (QFileInfo(path).size() == 0)
            throw platform::PlatformError(QStringLiteral("Не удалось записать файл %1").arg(path));
    });
}

} // namespace printing_qt
