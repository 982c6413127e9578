// The expression parser: compile any text against a small table layout and
// evaluate what compiles on a few records. Only TableError may come out.
#include "tables/Expression.h"
#include "tables/FieldDef.h"
#include "tables/LanguageDriver.h"
#include "tables/MdxKeySource.h"
#include "tables/TableError.h"

#include <cstring>

using namespace tables;

namespace {

TableSchema schema()
{
    // Six fields with type letters C, N, N, D, L and M, placed end to end from offset 1: they
    // start at 1, 13, 18, 28, 36 and 37, so recordSize is 47.
    TableSchema s;
    const struct {
        const char *name;
        char type;
        int size, decimals;
    } fields[] = {{"NAME", 'C', 12, 0}, {"CODE", 'N', 5, 0}, {"PRICE", 'N', 10, 2},
                  {"DAY", 'D', 8, 0},   {"OK", 'L', 1, 0},   {"NOTE", 'M', 10, 0}};
    int offset = 1;
    for (const auto &f : fields) {
        FieldDef d;
        d.name = QString::fromLatin1(f.name);
        d.type = f.type;
        d.size = f.size;
        d.decimals = f.decimals;
        d.offset = offset;
        offset += f.size;
        s.fields.push_back(d);
    }
    s.recordSize = offset;
    s.codePage = &CodePage::byNumber(866);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static: the schema and records are built once and serve every input.
    static const TableSchema layout = schema();
    static const char *records[] = {
        " Abc \xa0\xa1      10   12.50 20080301T         ",
        "*            -5        x         ?          ",
        "                                            ",
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each text is compiled both case-sensitive and case-insensitive, since that option may change
    // how it compiles.
    for (const bool nocase : {false, true}) {
        try {
            const Expression e = Expression::compile(text, layout, {.caseInsensitive = nocase});
            for (const char *r : records) {
                QByteArray rec(r);
                // resize pads with spaces, or cuts a longer literal, so every record is exactly
                // recordSize bytes.
                rec.resize(layout.recordSize, ' ');
                // The results are dropped; the run only checks that nothing but TableError escapes
                // and nothing crashes.
                e.evaluate(rec.constData());
                e.accepts(rec.constData());
                e.valueText(rec.constData());
            }
        } catch (const TableError &) {
        }
    }
    try {
        // The same text is compiled as an index key and evaluated on the first record only.
        const MdxKeySource k = MdxKeySource::compile(text, layout);
        QByteArray rec(records[0]);
        rec.resize(layout.recordSize, ' ');
        k.key(rec.constData());
    } catch (const TableError &) {
    }
    return 0;
}
