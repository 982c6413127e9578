#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tables {
class Table;
}

namespace ordering_windows {

// "Проверьте заказ" before an order is made: when positions in view look
// wrong (settings and archive as the order check reads them), one Yes/No
// question lists them. The record of the first one listed when the answer
// is "Нет"; nothing when the order may be made (nothing looked wrong, the
// check is off, or "Да").
std::optional<std::uint32_t> orderCheckRefusal(tables::Table &prices, const QString &priceField,
                                               const QString &archiveFolder, const QDate &today, QWidget *parent);

} // namespace ordering_windows
