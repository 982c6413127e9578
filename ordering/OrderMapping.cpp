/*
 * Builds the map from template field names to what each field receives, read from the Association
 * section of Order.ini. It refuses with OrderError at each failure in turn: no file, an unreadable
 * file, an empty section, or no template field given the price table's Zak. Only the template's
 * own fields are read from the section.
 */
#include "OrderMapping.h"

#include "OrderError.h"

#include "config/IniFile.h"
#include "tables/FileLookup.h"

#include "schema/PriceFields.h"

#include <QFile>
#include <QFileInfo>

namespace ordering {

namespace {

const QString kSection = QStringLiteral("Association");
const QString kQuantity = schema::price::kZak;

// Every refusal ends with the same sentence saying that no order was formed.
[[noreturn]] void refuse(const QString &what) { throw OrderError(what + QStringLiteral(" Заказ не сформирован.")); }

} // namespace

OrderMapping OrderMapping::read(const QString &programFolder, const QStringList &templateFields)
{
    OrderMapping mapping;
    mapping.path_ = tables::findFileNoCase(programFolder, QStringLiteral("Order.ini"));
    const QString &path = mapping.path_;
    if (!QFileInfo(path).isFile())
        refuse(QStringLiteral("Не найден файл сопоставления полей заказа %1.").arg(path));
    {
        QFile file(path);
        // Opened only to report the system's reason when the file cannot be read; it is closed at
        // the end of the block.
        if (!file.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("Не удалось прочитать файл сопоставления полей заказа %1 (%2).")
                       .arg(path, file.errorString()));
    }
    const config::IniFile ini(path);
    QStringList keys;
    try {
        keys = ini.readSection(kSection);
    } catch (const kx::Error &e) {
        refuse(QStringLiteral("Не удалось прочитать файл сопоставления полей заказа %1 (%2).").arg(path, e.message()));
    }
    if (keys.isEmpty())
        refuse(QStringLiteral("Файл сопоставления полей заказа %1 пуст или повреждён: в нём нет раздела [%2] с полями "
                              "заказа.")
                   .arg(path, kSection));
    bool quantity = false;
    for (const QString &field : templateFields) {
        const OrderAssociation a = associationOf(ini.readString(kSection, field), field);
        // Zak is matched without regard to case, and one field given it is enough.
        quantity = quantity
            || (a.source == OrderAssociation::Source::PriceTableField
                && a.field.compare(kQuantity, Qt::CaseInsensitive) == 0);
        // Keyed upper-case so of() finds a field in any case; names that differ only in case share
        // one entry, and the last one wins.
        mapping.fields_[field.toUpper()] = a;
    }
    if (!quantity)
        refuse(QStringLiteral("В файле сопоставления полей заказа %1 ни одному полю шаблона заказа не назначено "
                              "заказанное количество (%2).")
                   .arg(path, kQuantity));
    return mapping;
}

OrderAssociation OrderMapping::of(const QString &templateField) const
{
    const auto it = fields_.find(templateField.toUpper());
    return it == fields_.end() ? OrderAssociation{} : it->second;
}

} // namespace ordering
