#include "FieldCodec.h"

#include "LanguageDriver.h"
#include "TableError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tables::codec {

namespace {

const char *fieldStart(const FieldDef &f, const char *record) { return record + f.offset; }

// Only these four types are binary. Every other type letter, known or not, is handled as text.
bool isTextStored(const FieldDef &f)
{
    switch (f.type) {
    case 'I':
    case '+':
    case '@':
    case 'O': return false;
    default: return true;
    }
}

bool allZero(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Blank-trimmed view of a text-stored field: leading blanks too for non-C fields.
std::pair<const char *, int> trimmedView(const FieldDef &f, const char *record)
{
    // Example for a non-C field: "  42 \0" becomes "42". C fields keep leading blanks and stop at
    // the first NUL, via textValue.
    const char *p = fieldStart(f, record);
    if (f.type == 'C') {
        const std::string_view v = textValue(p, f.size);
        return {v.data(), int(v.size())};
    }
    int n = f.size;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    return {p, n};
}

quint32 readBigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

void writeBigEndian32(char *p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

quint64 readBigEndian64(const char *p) { return (quint64(readBigEndian32(p)) << 32) | readBigEndian32(p + 4); }

void writeBigEndian64(char *p, quint64 v)
{
    writeBigEndian32(p, quint32(v >> 32));
    writeBigEndian32(p + 4, quint32(v));
}

// The stored sign bit is inverted so that unsigned byte order matches signed order. For example,
// stored 0x80000001 reads as 1 and stored 0x7FFFFFFF reads as -1.
std::int32_t readLong(const char *p) { return std::int32_t(readBigEndian32(p) ^ 0x80000000u); }

double readPlainDouble(const char *p)
{
    const quint64 bits = readBigEndian64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void writePlainDouble(char *p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    writeBigEndian64(p, bits);
}

// Positive values were stored with the sign bit set, and negative values were stored fully
// inverted. For example, 1.0 (0x3FF0…) is stored as 0xBFF0…, so clearing the top bit restores it.
double readOrderedDouble(const char *p)
{
    quint64 bits = readBigEndian64(p);
    if (bits & 0x8000000000000000ull)
        bits &= ~0x8000000000000000ull;
    else
        bits = ~bits;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The mirror of readOrderedDouble. For example, -1.0 (0xBFF0000000000000) is inverted to
// 0x400FFFFFFFFFFFFF, so it sorts below every positive value.
void writeOrderedDouble(char *p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    if (bits & 0x8000000000000000ull)
        bits = ~bits;
    else
        bits |= 0x8000000000000000ull;
    writeBigEndian64(p, bits);
}

// Milliseconds since 0001-01-01 counted as day 1 (BDE timestamp).
constexpr double kMsPerDay = 86400000.0;
const qint64 kJulianDayOf0001 = QDate(1, 1, 1).toJulianDay();

QDateTime timestampToDateTime(double ms)
{
    const qint64 totalMs = qint64(std::llround(ms));
    // Day 1 is 0001-01-01, hence the -1. For example, ms = 86400000 gives days = 1, which is
    // midnight of that first day.
    const qint64 days = totalMs / qint64(kMsPerDay);
    const qint64 rest = totalMs % qint64(kMsPerDay);
    const QDate d = QDate::fromJulianDay(kJulianDayOf0001 + days - 1);
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(rest)));
}

double dateTimeToTimestamp(const QDateTime &dt)
{
    const qint64 days = dt.date().toJulianDay() - kJulianDayOf0001 + 1;
    return double(days) * kMsPerDay + double(dt.time().msecsSinceStartOfDay());
}

// Only ASCII digits are accepted, and an empty span sets ok to false.
int parseDigits(const char *p, int n, bool *ok)
{
    int v = 0;
    *ok = n > 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QString fieldLabel(const FieldDef &f) { return f.name; }

// The message shows the value, the field name, the type letter with its size, and the decimals.
// For example, a size-3 N field with 0 decimals shows "N3" and 0.
[[noreturn]] void overflow(const FieldDef &f, const QString &value)
{
    throw TableError(TableErrorKind::BadValue, QString(),
                     QStringLiteral("Value %1 does not fit field %2 (%3,%4)")
                         .arg(value, fieldLabel(f), QString(QChar(f.type)) + QString::number(f.size))
                         .arg(f.decimals));
}

// Overlong text throws instead of being cut. Shorter text is blank-padded on the left, so "42" in
// a size-5 field becomes "   42".
void putRightAligned(const FieldDef &f, char *record, const QByteArray &text)
{
    if (text.size() > f.size)
        overflow(f, QString::fromLatin1(text));
    char *p = record + f.offset;
    std::memset(p, ' ', size_t(f.size));
    std::memcpy(p + f.size - text.size(), text.constData(), size_t(text.size()));
}

// Fixed-point text with `decimals` digits, rounded half away from zero on the
// 15-significant-digit decimal expansion (what TDbf writes: 2.25 -> 2.3).
QByteArray formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    char buf[64];
    // Fifteen significant digits: one digit before the point and 14 after, as the next lines split
    // them.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]xx
    const bool negative = buf[0] == '-';
    const char *m = buf + (negative ? 1 : 0);
    QByteArray digits;
    digits.append(m[0]);
    digits.append(m + 2, 14);
    // Trace for 2.25 with 1 decimal: digits "225000…", exp 0, pointPos 1, keep 2. digits[2] is
    // '5', so the digits truncate to "22" and round up to "23", giving "2.3".
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d0 d1 ... with the decimal point after position exp+1
    int pointPos = exp + 1; // number of digits before the point
    // Very small values get leading zeros so that pointPos is never negative. For example, 0.004
    // with exp -3 gets "00" prepended and pointPos 0.
    if (pointPos < 0) {
        digits.prepend(QByteArray(-pointPos, '0'));
        pointPos = 0;
    }
    const int keep = pointPos + decimals;
    if (keep < digits.size()) {
        // When keep is negative, every kept digit is beyond the requested precision and nothing
        // rounds up.
        const bool roundUp = keep >= 0 && digits[keep] >= '5';
        digits.truncate(std::max(keep, 0));
        if (roundUp) {
            int i = digits.size() - 1;
            // A carry through nines can add a digit. For example, 9.96 with 1 decimal becomes
            // "99", then "00" plus a prepended '1', with pointPos 2, giving "10.0".
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0)
                digits[i] = char(digits[i] + 1);
            else {
                digits.prepend('1');
                ++pointPos;
            }
        }
    } else {
        digits.append(QByteArray(keep - digits.size(), '0'));
    }
    QByteArray intPart = digits.left(pointPos);
    QByteArray fracPart = digits.mid(pointPos, decimals);
    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = "0";
    QByteArray out = intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    // A result made only of zeros and a point drops the minus sign, so -0.004 with 2 decimals
    // gives "0.00".
    const bool isZero = out.count('0') + out.count('.') == out.size();
    if (negative && !isZero)
        out.prepend('-');
    return out;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits, within the range of 64 bits; `i` is past the sign.
inline bool parseInteger(const char *text, int size, int i, bool negative, double *value, std::int64_t *intValue)
{
    if (i == size)
        return false;
    std::int64_t v = 0;
    for (; i < size; ++i) {
        // The bound keeps v*10 plus any digit within int64, so the loop never overflows.
        if (!isDigit(text[i]) || v > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative)
        v = -v;
    if (intValue)
        *intValue = v;
    if (value)
        *value = double(v);
    return true;
}

// Plain decimal syntax only: [+-] digits [. digits] [e [+-] digits], at least
// one digit; `i` is past the sign.
inline bool parseDecimal(const char *text, int size, int i, bool negative, double *value, std::int64_t *intValue)
{
    // Integer and fraction digits accumulate into one mantissa, and fractionDigits records the
    // scale. Either side may be empty, as in "5." or ".5", but not both.
    int mantissaDigits = 0;
    int fractionDigits = 0;
    std::uint64_t mantissa = 0;
    while (i < size && isDigit(text[i])) {
        mantissa = mantissa * 10 + std::uint64_t(text[i] - '0');
        ++i;
        ++mantissaDigits;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && isDigit(text[i])) {
            mantissa = mantissa * 10 + std::uint64_t(text[i] - '0');
            ++i;
            ++mantissaDigits;
            ++fractionDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    // Both operands exact and one correctly rounded division: the same double
    // strtod gives, without its cost.
    static constexpr double kPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (i == size && mantissaDigits <= 15 && fractionDigits <= 22) {
        // Example: "12.50" gives mantissa 1250 and fractionDigits 2, so 1250 / 1e2 = 12.5. The
        // int64 result truncates toward zero.
        const double magnitude = double(mantissa) / kPowersOf10[fractionDigits];
        const double d = negative ? -magnitude : magnitude;
        if (value)
            *value = d;
        if (intValue)
            *intValue = std::int64_t(d);
        return true;
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < size && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != size)
        return false;
    // parseNumber has already limited size to 64, so the text and its terminator fit in this
    // buffer for strtod.
    char buf[72];
    std::memcpy(buf, text, size_t(size));
    buf[size] = 0;
    const double d = std::strtod(buf, nullptr);
    if (value)
        *value = d;
    if (intValue)
        *intValue = std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::int64_t(d) : 0;
    return true;
}

} // namespace

bool parseNumber(const char *text, int size, bool integerOnly, double *value, std::int64_t *intValue)
{
    // Blanks and tabs are trimmed at both ends. Text that is empty after trimming, or longer than
    // 64 characters, is rejected.
    while (size > 0 && (*text == ' ' || *text == '\t')) {
        ++text;
        --size;
    }
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\t'))
        --size;
    if (size <= 0 || size > 64)
        return false;
    const bool negative = text[0] == '-';
    const int i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    return integerOnly ? parseInteger(text, size, i, negative, value, intValue)
                       : parseDecimal(text, size, i, negative, value, intValue);
}

bool parseNumber(const QByteArray &text, bool integerOnly, double *value, std::int64_t *intValue)
{
    return parseNumber(text.constData(), int(text.size()), integerOnly, value, intValue);
}

// Binary fields are null when all their bytes are zero, and text fields when nothing remains after
// trimming. Both are what clear writes.
bool isNull(const FieldDef &f, const char *record)
{
    const char *p = fieldStart(f, record);
    switch (f.type) {
    case 'I':
    case '+': return allZero(p, 4);
    case '@':
    case 'O': return allZero(p, 8);
    default: break;
    }
    if (!isTextStored(f))
        return false;
    return trimmedView(f, record).second == 0;
}

QByteArray trimmedBytes(const FieldDef &f, const char *record)
{
    const std::string_view text = trimmedText(f, record);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string_view textValue(const char *p, int size)
{
    int n = size;
    // Trailing blanks first, eight at a time: text fields are mostly padding.
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes without assuming alignment.
        std::memcpy(&word, p + n - 8, 8);
        if (word != kBlanks)
            break;
        n -= 8;
    }
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    // A NUL ends the value; what remains before it is trimmed the same way.
    if (n > 0) {
        // Example: "AB\0CD  " first loses its trailing blanks, then is cut at the NUL, giving
        // "AB".
        if (const void *nul = std::memchr(p, 0, size_t(n))) {
            n = int(static_cast<const char *>(nul) - p);
            while (n > 0 && p[n - 1] == ' ')
                --n;
        }
    }
    return {p, size_t(n)};
}

std::string_view trimmedText(const FieldDef &f, const char *record)
{
    // Binary fields are returned whole and untrimmed.
    if (!isTextStored(f))
        return {fieldStart(f, record), size_t(f.size)};
    auto [p, n] = trimmedView(f, record);
    return {p, size_t(n)};
}

std::int64_t asInteger(const FieldDef &f, const char *record)
{
    switch (f.type) {
    case 'N':
    case 'F': {
        // The blank test and the parse share one trimmed view.
        auto [p, n] = trimmedView(f, record);
        if (n == 0)
            return 0;
        double d = 0;
        std::int64_t i = 0;
        // With zero decimals only integer syntax parses, so "12.5" in such a field reads as 0.
        const bool integerOnly = f.decimals == 0;
        if (!parseNumber(p, n, integerOnly, &d, &i))
            return 0;
        if (integerOnly)
            return i;
        // nearbyint uses the current rounding mode; under the default it rounds half to even, so
        // 2.5 gives 2 and 3.5 gives 4.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::int64_t(std::nearbyint(d)) : 0;
    }
    default: break;
    }
    if (isNull(f, record))
        return 0;
    switch (f.type) {
    case 'I':
    case '+': return readLong(fieldStart(f, record));
    case 'O': return std::int64_t(std::nearbyint(readOrderedDouble(fieldStart(f, record))));
    default: {
        std::int64_t i = 0;
        auto [p, n] = trimmedView(f, record);
        return parseNumber(p, n, true, nullptr, &i) ? i : 0;
    }
    }
}

double asFloat(const FieldDef &f, const char *record)
{
    switch (f.type) {
    case 'N':
    case 'F': {
        auto [p, n] = trimmedView(f, record);
        double d = 0;
        return n > 0 && parseNumber(p, n, f.decimals == 0, &d, nullptr) ? d : 0;
    }
    default: break;
    }
    if (isNull(f, record))
        return 0;
    switch (f.type) {
    case 'I':
    case '+': return readLong(fieldStart(f, record));
    case 'O': return readOrderedDouble(fieldStart(f, record));
    case '@': return readPlainDouble(fieldStart(f, record));
    // A date reads as its day count from zeroDate().
    case 'D': return double(zeroDate().daysTo(asDate(f, record)));
    default: {
        double d = 0;
        auto [p, n] = trimmedView(f, record);
        return parseNumber(p, n, f.isNumeric() && f.decimals == 0, &d, nullptr) ? d : 0;
    }
    }
}

QDate asDate(const FieldDef &f, const char *record)
{
    if (isNull(f, record))
        return {};
    if (f.type == '@')
        return asDateTime(f, record).date();
    const char *p = fieldStart(f, record);
    // Only D fields of at least 8 bytes hold yyyyMMdd text. Other types give zeroDate().
    if (f.type != 'D' || f.size < 8)
        return zeroDate();
    // Year, month and day parse separately; a part that does not parse counts as 1.
    auto part = [](const char *s, int n) {
        int b = 0, e = n;
        while (b < e && s[b] == ' ')
            ++b;
        while (e > b && s[e - 1] == ' ')
            --e;
        bool ok = false;
        const int v = parseDigits(s + b, e - b, &ok);
        return ok ? v : 1;
    };
    const QDate d(part(p, 4), part(p + 4, 2), part(p + 6, 2));
    // Parts that parse but form no real date, such as month 13, give zeroDate().
    return d.isValid() ? d : zeroDate();
}

QDateTime asDateTime(const FieldDef &f, const char *record)
{
    if (isNull(f, record))
        return {};
    if (f.type == '@')
        return timestampToDateTime(readPlainDouble(fieldStart(f, record)));
    return QDateTime(asDate(f, record), QTime(0, 0));
}

bool asBoolean(const FieldDef &f, const char *record)
{
    if (f.type == 'L') {
        const char c = *fieldStart(f, record);
        // Only 'T' or 't' are true. Any other byte, including 'Y', reads as false.
        return c == 'T' || c == 't';
    }
    if (f.isNumeric() || f.type == 'I')
        return asInteger(f, record) != 0;
    return false;
}

std::uint32_t memoBlock(const FieldDef &f, const char *record)
{
    // A 4-byte binary memo field holds the block number in the machine's byte order, through
    // memcpy, unlike the big-endian integer types.
    if (f.size == 4 && !isTextStored(f)) {
        std::uint32_t v;
        std::memcpy(&v, fieldStart(f, record), 4);
        return v;
    }
    std::int64_t i = 0;
    // Text that is unparsable, negative, or above 32 bits gives block 0.
    if (!parseNumber(trimmedBytes(f, record), true, nullptr, &i) || i < 0 || i > 0xFFFFFFFFll)
        return 0;
    return std::uint32_t(i);
}

namespace {

void putLatin1(const char *p, int n, QString &out)
{
    // Each byte becomes the QChar with the same code, with no code-page decoding.
    out.resize(n);
    QChar *dst = out.data();
    for (int i = 0; i < n; ++i)
        dst[i] = QLatin1Char(p[i]);
}

void putYyyyMmDd(const QDate &d, QString &out)
{
    const int y = d.year();
    // The digit-by-digit path only handles four-digit years. Other years go through
    // QDate::toString.
    if (y < 1000 || y > 9999) {
        out = d.toString(QStringLiteral("yyyyMMdd"));
        return;
    }
    const int parts[] = {y / 100, y % 100, d.month(), d.day()};
    out.resize(8);
    QChar *dst = out.data();
    for (int part : parts) {
        *dst++ = QLatin1Char(char('0' + part / 10));
        *dst++ = QLatin1Char(char('0' + part % 10));
    }
}

} // namespace

void readString(const FieldDef &f, const char *record, const CodePage &cp, QString &out)
{
    switch (f.type) {
    // Only C text is decoded through the code page. Numeric and memo-like types are read as
    // Latin-1.
    case 'C': {
        auto [p, n] = trimmedView(f, record);
        cp.decodeInto(p, n, out);
        return;
    }
    case 'N':
    case 'F':
    case 'M':
    case 'B':
    case 'G': {
        auto [p, n] = trimmedView(f, record);
        putLatin1(p, n, out);
        return;
    }
    default: break;
    }
    // The remaining types give an empty string when null, and a canonical text form otherwise. For
    // example, D gives yyyyMMdd and L gives "T" or "F".
    if (isNull(f, record)) {
        out.resize(0);
        return;
    }
    switch (f.type) {
    case 'D': putYyyyMmDd(asDate(f, record), out); return;
    case 'L': out = asBoolean(f, record) ? QStringLiteral("T") : QStringLiteral("F"); return;
    case 'I':
    case '+': out = QString::number(asInteger(f, record)); return;
    case 'O': out = QString::number(asFloat(f, record), 'g', 15); return;
    case '@': out = asDateTime(f, record).toString(Qt::ISODate); return;
    default: {
        auto [p, n] = trimmedView(f, record);
        cp.decodeInto(p, n, out);
        return;
    }
    }
}

QString asString(const FieldDef &f, const char *record, const CodePage &cp)
{
    // Null fields give a null QString, not just an empty one.
    if (isNull(f, record))
        return {};
    QString out;
    readString(f, record, cp, out);
    return out;
}

QVariant asVariant(const FieldDef &f, const char *record, const CodePage &cp)
{
    if (isNull(f, record))
        return {};
    switch (f.kind()) {
    case FieldKind::String: return asString(f, record, cp);
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc: return QVariant::fromValue<qint64>(asInteger(f, record));
    case FieldKind::Float: return asFloat(f, record);
    case FieldKind::Date: return asDate(f, record);
    case FieldKind::DateTime: return asDateTime(f, record);
    case FieldKind::Boolean: return asBoolean(f, record);
    case FieldKind::Memo:
    case FieldKind::Unknown: return asString(f, record, cp);
    }
    return {};
}

void clear(const FieldDef &f, char *record)
{
    // Text fields fill with blanks and binary fields with zeros, which is exactly what isNull
    // tests for.
    std::memset(record + f.offset, isTextStored(f) ? ' ' : 0, size_t(f.size));
}

void setBytes(const FieldDef &f, char *record, const QByteArray &bytes)
{
    char *p = record + f.offset;
    // Longer input is cut to the field size and shorter input is blank-padded on the right.
    const int n = std::min<int>(int(bytes.size()), f.size);
    std::memcpy(p, bytes.constData(), size_t(n));
    std::memset(p + n, ' ', size_t(f.size - n));
}

void setInteger(const FieldDef &f, char *record, std::int64_t value)
{
    switch (f.type) {
    case 'I':
    case '+':
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            overflow(f, QString::number(value));
        // The range check above keeps value within 32 bits. The sign bit is then flipped to match
        // readLong.
        writeBigEndian32(record + f.offset, quint32(std::int32_t(value)) ^ 0x80000000u);
        return;
    case 'N':
    case 'F':
        // N and F fields with decimals format through setFloat, so 7 becomes "7.00" at 2 decimals.
        if (f.decimals > 0)
            return setFloat(f, record, double(value));
        return putRightAligned(f, record, QByteArray::number(qlonglong(value)));
    // Other types go through setFloat, which throws for any type it cannot hold.
    default: return setFloat(f, record, double(value));
    }
}

void setFloat(const FieldDef &f, char *record, double value)
{
    if (!std::isfinite(value))
        throw TableError(TableErrorKind::BadValue, QString(),
                         QStringLiteral("Value is not a number for field %1").arg(f.name));
    switch (f.type) {
    case 'N':
    case 'F':
        if (f.decimals == 0) {
            if (std::fabs(value) >= 9.2e18)
                overflow(f, QString::number(value, 'g', 17));
            // llround rounds half away from zero, so 2.5 is written as "3". The 9.2e18 check above
            // keeps the llround result within int64.
            return putRightAligned(f, record, QByteArray::number(qlonglong(std::llround(value))));
        }
        return putRightAligned(f, record, formatFixed(value, f.decimals));
    case 'O': return writeOrderedDouble(record + f.offset, value);
    case 'I':
    case '+': return setInteger(f, record, std::llround(value));
    // Any nonzero number writes true to a logical field.
    case 'L': return setBoolean(f, record, value != 0);
    default:
        throw TableError(TableErrorKind::BadValue, QString(),
                         QStringLiteral("Field %1 cannot hold a number").arg(f.name));
    }
}

void setDate(const FieldDef &f, char *record, const QDate &value)
{
    // An invalid date blanks the field instead of throwing.
    if (!value.isValid())
        return clear(f, record);
    // @ fields store the date at midnight as a timestamp.
    if (f.type == '@')
        return setDateTime(f, record, QDateTime(value, QTime(0, 0)));
    if (f.type != 'D')
        throw TableError(TableErrorKind::BadValue, QString(),
                         QStringLiteral("Field %1 cannot hold a date").arg(f.name));
    if (value.year() < 0 || value.year() > 9999)
        overflow(f, value.toString(Qt::ISODate));
    setBytes(f, record, value.toString(QStringLiteral("yyyyMMdd")).toLatin1());
}

void setDateTime(const FieldDef &f, char *record, const QDateTime &value)
{
    if (!value.isValid())
        return clear(f, record);
    if (f.type == '@')
        return writePlainDouble(record + f.offset, dateTimeToTimestamp(value));
    // Non-timestamp fields keep only the date part, and the time is dropped.
    setDate(f, record, value.date());
}

void setBoolean(const FieldDef &f, char *record, bool value)
{
    if (f.type == 'L') {
        record[f.offset] = value ? 'T' : 'F';
        return;
    }
    // Numeric fields store 1 or 0.
    if (f.isNumeric() || f.type == 'I')
        return setInteger(f, record, value ? 1 : 0);
    throw TableError(TableErrorKind::BadValue, QString(),
                     QStringLiteral("Field %1 cannot hold a logical value").arg(f.name));
}

void setString(const FieldDef &f, char *record, const QString &value, const CodePage &cp)
{
    switch (f.kind()) {
    case FieldKind::String:
    case FieldKind::Unknown: return setBytes(f, record, cp.encode(value));
    case FieldKind::Memo:
        throw TableError(TableErrorKind::BadValue, QString(), QStringLiteral("Field %1 is a memo").arg(f.name));
    case FieldKind::Boolean: {
        const QString t = value.trimmed();
        if (t.isEmpty())
            return clear(f, record);
        const QChar c = t[0].toUpper();
        // Only a few listed first letters count as true. Anything else nonblank writes false.
        return setBoolean(f, record, c == u'T' || c == u'Y' || c == u'1' || c == u'Д');
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QString t = value.trimmed();
        if (t.isEmpty())
            return clear(f, record);
        // The formats are tried in order: compact yyyyMMdd, then dd.MM.yyyy, then ISO. The first
        // that gives a valid date wins.
        QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            throw TableError(TableErrorKind::BadValue, QString(),
                             QStringLiteral("\"%1\" is not a date for field %2").arg(value, f.name));
        return setDate(f, record, d);
    }
    default: {
        QByteArray t = value.trimmed().toLatin1();
        if (t.isEmpty())
            return clear(f, record);
        // A decimal comma is accepted, so "3,5" parses as 3.5.
        t.replace(',', '.');
        double d = 0;
        std::int64_t i = 0;
        const bool integerOnly = f.kind() != FieldKind::Float;
        // Integer kinds try exact integer parsing first, so large whole numbers skip the double
        // conversion. Text like "12.7" falls through to setFloat, which rounds it for zero-decimal
        // fields.
        if (integerOnly && parseNumber(t, true, &d, &i))
            return setInteger(f, record, i);
        if (!parseNumber(t, false, &d, &i))
            throw TableError(TableErrorKind::BadValue, QString(),
                             QStringLiteral("\"%1\" is not a number for field %2").arg(value, f.name));
        return setFloat(f, record, d);
    }
    }
}

void setVariant(const FieldDef &f, char *record, const QVariant &value, const CodePage &cp)
{
    if (!value.isValid() || value.isNull())
        return clear(f, record);
    switch (value.typeId()) {
    case QMetaType::Bool: return setBoolean(f, record, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        // Integer variants written to string fields are stored as their decimal text.
        if (f.kind() == FieldKind::String)
            return setString(f, record, value.toString(), cp);
        return setInteger(f, record, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        if (f.kind() == FieldKind::String)
            return setString(f, record, QString::number(value.toDouble(), 'g', 15), cp);
        return setFloat(f, record, value.toDouble());
    case QMetaType::QDate: return setDate(f, record, value.toDate());
    case QMetaType::QDateTime: return setDateTime(f, record, value.toDateTime());
    default: return setString(f, record, value.toString(), cp);
    }
}

void setMemoBlock(const FieldDef &f, char *record, std::uint32_t block)
{
    // Block 0 means no memo and leaves the field cleared, which memoBlock reads back as 0.
    if (block == 0)
        return clear(f, record);
    if (f.size == 4 && !isTextStored(f)) {
        std::memcpy(record + f.offset, &block, 4);
        return;
    }
    QByteArray digits = QByteArray::number(block);
    if (digits.size() > f.size)
        overflow(f, QString::number(block));
    // Text block numbers are zero-padded on the left, so block 42 in a size-10 field becomes
    // "0000000042".
    digits = digits.rightJustified(f.size, '0');
    setBytes(f, record, digits);
}

} // namespace tables::codec
