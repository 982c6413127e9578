#include "PriceColumnCaption.h"

#include "config/IniFile.h"
#include "config/TableEntry.h"

#include <QRegularExpression>

namespace exchange_windows {

namespace {

QString usualCaption(const QString &priceField)
{
    static const QRegularExpression numbered(QStringLiteral("^price(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(priceField);
    if (!match.hasMatch())
        return priceField;
    const int number = match.captured(1).toInt();
    return number == 1 ? QStringLiteral("Цена") : QStringLiteral("Цена %1").arg(number);
}

// The title stored for the field, whatever the letter case of its key.
QString storedTitle(const QString &priceField, const QString &propertiesFile, const QString &tableSection)
{
    const config::IniFile properties(propertiesFile);
    for (const QString &key : properties.readSection(tableSection)) {
        if (key.compare(priceField, Qt::CaseInsensitive) != 0)
            continue;
        try {
            return config::TableEntry::parse(properties.readString(tableSection, key), key, tableSection)
                .title()
                .trimmed();
        } catch (const std::exception &) {
            return {}; // a damaged entry: the usual caption will do
        }
    }
    return {};
}

} // namespace

QString priceColumnCaption(const QString &priceField, const QString &propertiesFile, const QString &tableSection)
{
    const QString title = storedTitle(priceField, propertiesFile, tableSection);
    // An entry written by default carries the field's name as its title.
    return title.isEmpty() || title.compare(priceField, Qt::CaseInsensitive) == 0 ? usualCaption(priceField) : title;
}

} // namespace exchange_windows
