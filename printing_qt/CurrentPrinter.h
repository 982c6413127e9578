#pragma once

#include "printing/PrintPreview.h"
#include "printing/Printer.h"

#include <memory>

namespace printing_qt {

// Apart from the interfaces: the ordering core is handed a printer and
// needs neither the printers nor the widgets of the preview.

// The system's default printer until something else is installed.
printing::Printer &printer();

// Installs a printer for its lifetime and puts the previous one back.
class PrinterOverride {
public:
    explicit PrinterOverride(std::shared_ptr<printing::Printer> replacement);
    ~PrinterOverride();
    PrinterOverride(const PrinterOverride &) = delete;
    PrinterOverride &operator=(const PrinterOverride &) = delete;

private:
    std::shared_ptr<printing::Printer> previous_;
};

// The print preview dialog of the widget toolkit until something else is installed.
printing::PrintPreview &printPreview();

class PrintPreviewOverride {
public:
    explicit PrintPreviewOverride(std::shared_ptr<printing::PrintPreview> replacement);
    ~PrintPreviewOverride();
    PrintPreviewOverride(const PrintPreviewOverride &) = delete;
    PrintPreviewOverride &operator=(const PrintPreviewOverride &) = delete;

private:
    std::shared_ptr<printing::PrintPreview> previous_;
};

} // namespace printing_qt
