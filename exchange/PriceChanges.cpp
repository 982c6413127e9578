/*
 * Stores, beside a price table, the price changes as a UTF-8 text file of tab-separated lines. The
 * file holds a marker line, the date, price column and new-arrival count, then one line per change
 * by kind, then the values not carried over. readPriceChanges parses the same layout back and
 * skips lines it does not recognise. PriceFieldsOf::bind resolves the field definitions of a table
 * once, so records can then be read through the codec.
 */
#include "PriceChanges.h"

#include "files/WholeFiles.h"
#include "tables/FieldCodec.h"
#include "tables/Table.h"

#include "schema/PriceFields.h"

#include <QFile>
#include <QFileInfo>

namespace exchange {

namespace {

const QString kSuffix = QStringLiteral("_изменения.txt");
const QString kMagic = QStringLiteral("Изменения прайса");
const QString kWhen = QStringLiteral("Дата");
const QString kColumn = QStringLiteral("Цена");
const QString kArrivals = QStringLiteral("Новинки");
const QString kDearer = QStringLiteral("Подорожали");
const QString kCheaper = QStringLiteral("Подешевели");
const QString kVanished = QStringLiteral("Исчезли из прайса");
const QString kBack = QStringLiteral("Снова в наличии");
const QString kNotCarried = QStringLiteral("Не перенесено");

// Returns nullptr when the table lacks the field, so every user of the result must test it.
const tables::FieldDef *defOf(const tables::Table &table, const QString &name)
{
    const int i = table.schema().indexOf(name);
    return i < 0 ? nullptr : &table.schema().fields[size_t(i)];
}

QString number(double value) { return QString::number(value, 'f', 2); }

// Tabs and line ends would break the list's lines.
QString cell(const QString &text)
{
    QString clean = text;
    clean.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return clean;
}

// Five columns, e.g. "Подорожали\tX\tFirm\t10.00\t12.50". readPriceChanges recognises a change
// line by exactly this column count.
QString changeLine(const QString &kind, const PriceChange &c)
{
    return QStringList{kind, cell(c.name), cell(c.firm), number(c.oldPrice), number(c.newPrice)}.join(u'\t');
}

} // namespace

void PriceFieldsOf::bind(const tables::Table &table, const QString &priceField)
{
    code = defOf(table, schema::price::kCodePst);
    zak = defOf(table, schema::price::kZak);
    stock = defOf(table, schema::price::kQnt);
    name = defOf(table, schema::price::kName);
    firm = defOf(table, schema::price::kFirm);
    // If the chosen price column is absent, price column 1 is used instead. Any definition may
    // still be null.
    price = defOf(table, priceField);
    if (!price)
        price = defOf(table, schema::price::priceColumn(1));
    newFlag = defOf(table, schema::price::kNewFlg);
}

std::optional<double> PriceFieldsOf::number(const tables::FieldDef *def, const char *record) const
{
    // A missing field and a null value both give nullopt, so callers can use value_or.
    if (!def || tables::codec::isNull(*def, record))
        return std::nullopt;
    return tables::codec::asFloat(*def, record);
}

bool PriceFieldsOf::isWatched(const char *record, const PriceWatch &watch) const
{
    // An entry with a positive zak is always watched; a missing or null zak counts as 0. Otherwise
    // it is watched only when its code is present, not null and listed in recentDrugs.
    if (number(zak, record).value_or(0) > 0)
        return true;
    return code && !tables::codec::isNull(*code, record)
        && watch.recentDrugs.contains(tables::codec::asInteger(*code, record));
}

QString priceChangesPath(const QString &tablePath)
{
    const QFileInfo table(tablePath);
    // "/d/price.dbf" gives "/d/price_изменения.txt".
    return table.path() + u'/' + table.completeBaseName() + kSuffix;
}

void writePriceChanges(const QString &path, const PriceChanges &changes)
{
    QStringList lines{kMagic, kWhen + u'\t' + changes.when.toString(Qt::ISODate), kColumn + u'\t' + changes.priceField,
                      kArrivals + u'\t' + QString::number(changes.newArrivals)};
    // Kinds are written in the fixed order dearer, cheaper, vanished, back.
    for (const auto &[kind, list] : {std::pair{kDearer, &changes.dearer}, std::pair{kCheaper, &changes.cheaper},
                                     std::pair{kVanished, &changes.vanished}, std::pair{kBack, &changes.back}})
        for (const PriceChange &c : *list)
            lines << changeLine(kind, c);
    for (const DroppedValue &d : changes.notCarried)
        lines << QStringList{kNotCarried, cell(d.name), cell(d.key), cell(d.value)}.join(u'\t');
    files::writeFile(path, (lines.join(u'\n') + u'\n').toUtf8());
}

std::optional<PriceChanges> readPriceChanges(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // A file that does not start with the marker line is treated as absent, not as empty changes.
    if (lines.isEmpty() || lines.first() != kMagic)
        return std::nullopt;
    PriceChanges changes;
    for (const QString &line : lines.mid(1)) {
        // cell replaced tabs in the names, so the column count identifies each kind of line. A
        // line without tabs has one column and matches nothing.
        const QStringList c = line.split(u'\t');
        const QString &kind = c.first();
        if (c.size() == 2 && kind == kWhen)
            changes.when = QDateTime::fromString(c[1], Qt::ISODate);
        else if (c.size() == 2 && kind == kColumn)
            changes.priceField = c[1];
        else if (c.size() == 2 && kind == kArrivals)
            changes.newArrivals = c[1].toInt();
        else if (c.size() == 4 && kind == kNotCarried)
            changes.notCarried.append({QString(), c[2], c[1], c[3]});
        else if (c.size() == 5) {
            const PriceChange change{c[1], c[2], c[3].toDouble(), c[4].toDouble()};
            if (kind == kDearer)
                changes.dearer.append(change);
            else if (kind == kCheaper)
                changes.cheaper.append(change);
            else if (kind == kVanished)
                changes.vanished.append(change);
            else if (kind == kBack)
                changes.back.append(change);
        }
    }
    return changes;
}

QString priceChangesStatus(const PriceChanges &changes)
{
    return QStringLiteral("Изменения прайса: %1 (подорожали %2, подешевели %3, исчезли %4, снова в наличии %5, "
                          "не перенесено %6; новинок %7) - Обновить → Изменения прайса...")
        .arg(changes.count())
        .arg(changes.dearer.size())
        .arg(changes.cheaper.size())
        .arg(changes.vanished.size())
        .arg(changes.back.size())
        .arg(changes.notCarried.size())
        .arg(changes.newArrivals);
}

} // namespace exchange
