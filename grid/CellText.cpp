/*
 * Converts table fields to and from the text of grid cells. displayText and editText format by
 * field kind, using a shared number locale and a date format with a four-digit year.
 * setFromEditText parses typed text back by the same rules, and exportValue hands numbers out as
 * doubles. usualText gives a sample text for a column's typical width, and isRightAligned gives
 * its alignment. The locale and the date format come from the system locale and are built once on
 * first use.
 */
#include "CellText.h"

#include "tables/Field.h"
#include "tables/TableError.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace grid {

namespace {

// Made once: every cell of every row drawn passes here.
const QLocale &numberLocale()
{
    static const QLocale locale = [] {
        QLocale l;
        // No thousands separator: 12345.5 shows as "12345,50", not "12 345,50".
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Money and one-decimal markups are shown with all their decimals
// ("1235,50" beside "913,53"); a field with more (quantities, N(12,3) and
// N(18,8)) shows its shortest form: "2", not "2,000" packages.
constexpr int kFixedDecimals = 2;

QString numberText(const tables::Field &field)
{
    if (field.kind() == tables::FieldKind::Float) {
        const int decimals = field.def().decimals;
        // N(10,2) 12.5 gives "12,50" with a comma locale. N(12,3) 2.0 goes the 'g' way and gives
        // "2"; so do zero-decimal floats.
        if (decimals > 0 && decimals <= kFixedDecimals)
            return numberLocale().toString(field.asFloat(), 'f', decimals);
        return numberLocale().toString(field.asFloat(), 'g', 15);
    }
    // Other numeric kinds are printed without the locale.
    return QString::number(field.asInteger());
}

// The short date format with a four-digit year, so a typed date keeps its century.
const QString &dateFormat()
{
    static const QString format = [] {
        QString f = QLocale().dateFormat(QLocale::ShortFormat);
        // "dd.MM.yy" becomes "dd.MM.yyyy". A format that already has "yyyy" is left alone, which
        // keeps it from growing to eight y's.
        if (!f.contains(QLatin1String("yyyy")))
            f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return f;
    }();
    return format;
}

double parseNumber(const QString &text, const tables::Field &field)
{
    QString t = text.trimmed();
    // Spaces and no-break spaces, typed or pasted as group separators, go first. Then a comma
    // becomes a point, so "1 234,50" parses as 1234.5 in the C locale. Infinities and NaN are
    // refused.
    t.remove(QChar::Nbsp).remove(u' ');
    t.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        throw tables::TableError(QStringLiteral("\"%1\" не является числом (поле %2)").arg(text, field.name()));
    return value;
}

QDate parseDate(const QString &text, const tables::Field &field)
{
    const QString t = text.trimmed();
    // Tried in order, and the first valid date wins: "20080301" fails the dotted formats and
    // matches yyyyMMdd.
    for (const QString &format : {dateFormat(), QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy"),
                                  QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid())
            return date;
    }
    throw tables::TableError(QStringLiteral("\"%1\" не является датой (поле %2)").arg(text, field.name()));
}

} // namespace

QString displayText(const tables::Field &field)
{
    using K = tables::FieldKind;
    // A null field shows as empty text, whatever its kind.
    if (field.isNull())
        return {};
    switch (field.kind()) {
    case K::SmallInt:
    case K::Integer:
    case K::LargeInt:
    case K::AutoInc:
    case K::Float: return numberText(field);
    case K::Date: return field.asDate().toString(dateFormat());
    case K::DateTime: return field.asDateTime().toString(dateFormat() + QLatin1String(" hh:mm:ss"));
    case K::Boolean: return field.asBoolean() ? QStringLiteral("Да") : QStringLiteral("Нет");
    // Other kinds go by the value's type at run time: a double or a date is formatted like the
    // numeric and date kinds, anything else as the field's string.
    default: {
        const QVariant v = field.value();
        if (v.typeId() == QMetaType::Double)
            return numberLocale().toString(v.toDouble(), 'g', 15);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(dateFormat());
        return field.asString();
    }
    }
}

QString editText(const tables::Field &field) { return displayText(field); }

double numberFromEditText(const QString &text, const tables::Field &field) { return parseNumber(text, field); }

void setFromEditText(tables::Field &field, const QString &text)
{
    using K = tables::FieldKind;
    // Blank text makes every non-string field null; a string field keeps the blanks as typed.
    if (text.trimmed().isEmpty() && field.kind() != K::String) {
        field.clear();
        return;
    }
    switch (field.kind()) {
    case K::SmallInt:
    case K::Integer:
    case K::LargeInt:
    case K::AutoInc: {
        const double value = parseNumber(text, field);
        // "12,5" parses to 12.5, which is not 12, so it is refused; "12,0" is stored as 12.
        if (value != std::floor(value))
            throw tables::TableError(
                QStringLiteral("\"%1\" не является целым числом (поле %2)").arg(text, field.name()));
        field.setInteger(static_cast<std::int64_t>(value));
        return;
    }
    case K::Float: field.setFloat(parseNumber(text, field)); return;
    case K::Date: field.setDate(parseDate(text, field)); return;
    case K::Boolean: {
        const QString t = text.trimmed().toUpper();
        // After upper-casing, a first letter Y, T or Д, or exactly "1", means true. Everything
        // else means false, "0", "Нет" and "2" included.
        field.setBoolean(t.startsWith(u'Y') || t.startsWith(u'T') || t.startsWith(u'Д') || t == QLatin1String("1"));
        return;
    }
    default: field.setString(text); return;
    }
}

QVariant exportValue(const tables::Field &field)
{
    // A null field is exported as an empty string, not as a null value.
    if (field.isNull())
        return QString();
    if (field.isNumeric())
        return field.kind() == tables::FieldKind::Float ? field.asFloat() : double(field.asInteger());
    const QVariant v = field.value();
    // A calculated double stays a number; everything else goes out as its display text.
    if (field.isCalculated() && v.typeId() == QMetaType::Double)
        return v.toDouble();
    return displayText(field);
}

QString usualText(const tables::Field &field)
{
    using K = tables::FieldKind;
    // Prices and sums below 100 000. Whole numbers (codes, counts, row
    // numbers) vary too much to guess; their stored widths stand.
    constexpr int kUsualWholeDigits = 5;
    // Two-digit day, month and hour, so that even formats that do not pad ("d", "M", "h") give
    // their longest text.
    const QDateTime widest(QDate(2028, 12, 28), QTime(23, 58, 58));
    switch (field.kind()) {
    case K::Date: return widest.date().toString(dateFormat());
    case K::DateTime: return widest.toString(dateFormat() + QLatin1String(" hh:mm:ss"));
    case K::Float: {
        const int decimals = field.def().decimals;
        // N(10,2): 10 - 2 - 1 = 7 is clamped to 5, giving 88888 + 0.5, shown as "88888,50".
        // N(5,0): 5 - 0 - 1 = 4 gives 8888, shown by 'g' as "8888".
        const int whole = std::clamp(field.def().size - decimals - 1, 1, kUsualWholeDigits);
        const double value = QString(whole, u'8').toDouble() + (decimals > 0 ? 0.5 : 0);
        return decimals > 0 && decimals <= kFixedDecimals ? numberLocale().toString(value, 'f', decimals)
                                                          : numberLocale().toString(value, 'g', 15);
    }
    // Other kinds give no sample.
    default: return {};
    }
}

bool isRightAligned(const tables::Field &field)
{
    if (field.isNumeric())
        return true;
    // A calculated field is right-aligned only when its definition is numeric.
    return field.isCalculated() && field.def().isNumeric();
}

} // namespace grid
