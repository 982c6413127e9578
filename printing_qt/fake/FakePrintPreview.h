#pragma once

#include "printing/PrintPreview.h"

#include <QStringList>

namespace printing_qt::fake {

// A preview whose user presses "Печать" at once: the pages go to the printer
// installed (printing_qt::printer()), as from the real preview.
class PrintingPreview : public printing::PrintPreview {
public:
    void show(const QString &title, const std::function<void(printing::Printer &)> &paint, QWidget *parent) override;
    QStringList titles; // of every preview shown
};

} // namespace printing_qt::fake
