#pragma once

#include "printing/PrintPreview.h"

namespace printing_qt {

// Qt's print preview dialog over the system's printer, with "Печать" (to that
// printer, or a PDF file where there is none) and "Сохранить в PDF".
class QtPrintPreview : public printing::PrintPreview {
public:
    void show(const QString &title, const std::function<void(printing::Printer &)> &paint, QWidget *parent) override;
};

} // namespace printing_qt
