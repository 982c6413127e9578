/*
 * Holds the process-wide printer and print preview as function-local shared pointers, created on
 * first use as the system printer and the Qt preview dialog; printer() and printPreview()
 * dereference whichever is installed. Each override swaps in its replacement and restores the
 * saved one when destroyed, so overrides that nest must end in reverse order.
 */
#include "CurrentPrinter.h"

#include "QtPrintPreview.h"
#include "SystemPrinter.h"
#include "printing/PrintPreview.h"

namespace printing_qt {

namespace {

std::shared_ptr<printing::Printer> &current()
{
    static std::shared_ptr<printing::Printer> installed = std::make_shared<SystemPrinter>();
    return installed;
}

std::shared_ptr<printing::PrintPreview> &currentPreview()
{
    static std::shared_ptr<printing::PrintPreview> installed = std::make_shared<QtPrintPreview>();
    return installed;
}

} // namespace

printing::Printer &printer() { return *current(); }
printing::PrintPreview &printPreview() { return *currentPreview(); }

// previous_ keeps the replaced preview alive until it is put back.
PrintPreviewOverride::PrintPreviewOverride(std::shared_ptr<printing::PrintPreview> replacement)
    : previous_(currentPreview())
{
    currentPreview() = std::move(replacement);
}

PrintPreviewOverride::~PrintPreviewOverride() { currentPreview() = std::move(previous_); }

PrinterOverride::PrinterOverride(std::shared_ptr<printing::Printer> replacement) : previous_(current())
{
    current() = std::move(replacement);
}

PrinterOverride::~PrinterOverride() { current() = std::move(previous_); }

} // namespace printing_qt
