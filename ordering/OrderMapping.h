#pragma once

#include "OrderAssociation.h"

#include <QString>
#include <QStringList>

#include <map>

namespace ordering {

// Order.ini of the program folder, read once for the fields of a template.
// Without a usable mapping the same-named fallback would fill the order file
// with whatever the price table holds under the template's names (its stock
// Qnt as the ordered quantity), so it is refused instead.
class OrderMapping {
public:
    // OrderError naming the file when Order.ini is missing, cannot be read,
    // has no "Association" entries, or gives no template field the quantity
    // (the price table's Zak).
    static OrderMapping read(const QString &programFolder, const QStringList &templateFields);

    const QString &path() const { return path_; }
    // What a template field receives; Nothing for a field not of the template.
    OrderAssociation of(const QString &templateField) const;

private:
    QString path_;
    std::map<QString, OrderAssociation> fields_; // by upper-case field name
};

} // namespace ordering
