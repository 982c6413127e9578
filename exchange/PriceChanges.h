#pragma once

#include "CarryReport.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tables {
class Table;
struct FieldDef;
} // namespace tables

namespace exchange {

// What a refresh of the price list watches: the drugs of the current order
// (a quantity in Zak) and those ordered lately, priced in the column of the
// chosen markup.
struct PriceWatch {
    QString priceField; // "Price3"; the first price column when the table lacks it
    QSet<qint64> recentDrugs; // CodePst of the drugs ordered lately
};

// The columns a watch reads, looked up once per table; a missing one is null.
struct PriceFieldsOf {
    const tables::FieldDef *code = nullptr;
    const tables::FieldDef *zak = nullptr;
    const tables::FieldDef *stock = nullptr;
    const tables::FieldDef *name = nullptr;
    const tables::FieldDef *firm = nullptr;
    const tables::FieldDef *price = nullptr;
    const tables::FieldDef *newFlag = nullptr;

    void bind(const tables::Table &table, const QString &priceField);
    bool isWatched(const char *record, const PriceWatch &watch) const;
    std::optional<double> number(const tables::FieldDef *def, const char *record) const;
};

struct PriceChange {
    QString name;
    QString firm;
    double oldPrice = 0;
    double newPrice = 0;
    // Of the old price; 0 when there was none.
    double percent() const { return oldPrice > 0 ? (newPrice - oldPrice) / oldPrice * 100 : 0; }
};

// The changes of one refresh that matter to the pharmacy.
struct PriceChanges {
    QDateTime when;
    QString priceField;
    QList<PriceChange> dearer; // "Подорожали"
    QList<PriceChange> cheaper; // "Подешевели"
    QList<PriceChange> vanished; // "Исчезли из прайса": old price only
    QList<PriceChange> back; // back in stock or in the list: new price only
    int newArrivals = 0; // rows flagged new in the new list
    QList<DroppedValue> notCarried; // values the refresh could not carry

    // Everything listed (the new arrivals are a count, not listed).
    int count() const
    {
        return int(dearer.size() + cheaper.size() + vanished.size() + back.size() + notCarried.size());
    }
};

// The list beside the price table: base name + "_изменения.txt", tab-separated
// UTF-8, written whole (files::FileWriteError when it cannot be).
QString priceChangesPath(const QString &tablePath);
void writePriceChanges(const QString &path, const PriceChanges &changes);
// Nothing when the file is missing or not such a list.
std::optional<PriceChanges> readPriceChanges(const QString &path);

// "Изменения прайса: N" for the status line, with what they are.
QString priceChangesStatus(const PriceChanges &changes);

} // namespace exchange
