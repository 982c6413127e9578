/*
 * Checks text typed into the Zak cell and returns the reason for refusing it, or an empty string
 * to accept it.
 */
#include "QuantityCheck.h"

#include "grid/CellText.h"
#include "tables/Field.h"
#include "tables/TableError.h"

#include "schema/PriceFields.h"

#include <cmath>

namespace ordering_windows {

QString quantityRefusal(const tables::Field &field, const QString &text)
{
    if (field.name().compare(schema::price::kZak, Qt::CaseInsensitive) != 0 || text.trimmed().isEmpty())
        return {};
    double value = 0;
    try {
        // Parsing follows the field's own rules; a TableError means the text is no number, which
        // the field refuses itself, so no message is given here.
        value = grid::numberFromEditText(text, field);
    } catch (const tables::TableError &) {
        return {};
    }
    const QString typed = text.trimmed();
    if (value < 0)
        return QStringLiteral("Количество не может быть отрицательным: «%1» не принято. Введите целое число упаковок.")
            .arg(typed);
    // Example: a value of 2.5 differs from its floor of 2 and is refused, while 3 passes.
    if (value != std::floor(value))
        return QStringLiteral("Количество — целое число упаковок: «%1» не принято.").arg(typed);
    return {};
}

} // namespace ordering_windows
