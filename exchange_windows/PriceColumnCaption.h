#pragma once

#include <QString>

namespace exchange_windows {

// The price column as the order window titles it: the field's title in the
// properties file for the price table `tableSection` ("price.dbf"), else
// "Цена" for Price1 and "Цена N" for PriceN, else the field's name.
QString priceColumnCaption(const QString &priceField, const QString &propertiesFile, const QString &tableSection);

} // namespace exchange_windows
