#pragma once

#include "printing/Printer.h"

namespace printing_qt {

// The system's default printer (CUPS through Qt Print Support), at its own
// resolution. No printer installed is a PlatformError saying so.
class SystemPrinter : public printing::Printer {
public:
    std::unique_ptr<printing::PrintJob> beginJob(const QString &title) override;

    static bool hasPrinter();
    static const QString &noPrinterMessage();
};

} // namespace printing_qt
