// kxdbf genprice: a realistic price list for benchmarks (cp866 without mark).
#include "kxdbf_command.h"

#include "schema/PriceFields.h"
#include "schema/PriceLayout.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QDate>

#include <algorithm>
#include <random>

namespace kxdbf {
namespace {

// Each NAME joins one randomly picked drug, form, dose and pack with spaces.
const char16_t *const kDrugs[] = {u"Аспирин",         u"Анальгин",     u"Амоксициллин",
                                  u"Ацикловир",       u"Валидол",      u"Валериана",
                                  u"Диклофенак",      u"Ибупрофен",    u"Кагоцел",
                                  u"Корвалол",        u"Лоратадин",    u"Мезим форте",
                                  u"Нафтизин",        u"Но-шпа",       u"Омепразол",
                                  u"Парацетамол",     u"Пенталгин",    u"Ранитидин",
                                  u"Смекта",          u"Супрастин",    u"Терафлю",
                                  u"Фестал",          u"Фурацилин",    u"Цитрамон",
                                  u"Энтерофурил",     u"Арбидол",      u"Бисопролол",
                                  u"Гептрал",         u"Дротаверин",   u"Ингавирин",
                                  u"Кетонал",         u"Лизиноприл",   u"Метформин",
                                  u"Нурофен",         u"Панангин",     u"Регидрон",
                                  u"Сумамед",         u"Троксевазин",  u"Уголь активированный",
                                  u"Флемоксин",       u"Хлоргексидин", u"Эналаприл",
                                  u"Aspirin Cardio",  u"Omeprazole",   u"Paracetamol",
                                  u"Ibuprofen",       u"Loratadine",   u"Amoxicillin",
                                  u"Nurofen Express", u"Tantum Verde"};
const char16_t *const kForms[] = {u"табл.", u"табл. п/о",    u"капс.",      u"сироп",       u"р-р д/ин.",  u"мазь",
                                  u"гель",  u"капли глазн.", u"спрей наз.", u"пор. д/р-ра", u"супп. рект."};
const char16_t *const kDoses[] = {u"5мг",   u"10мг", u"20мг", u"50мг", u"100мг", u"250мг",
                                  u"500мг", u"1г",   u"2%",   u"5%",   u"100мл", u"200мл"};
const char16_t *const kPacks[] = {u"№10", u"№20", u"№30", u"№50", u"№100", u"фл.", u"туба", u"амп. №5"};
const char16_t *const kFirms[] = {
    u"Фармстандарт",   u"Озон ООО", u"Bayer AG", u"Гедеон Рихтер", u"ОАО Биосинтез", u"Татхимфармпрепараты",
    u"KRKA",           u"Sandoz",   u"Валента",  u"Верофарм",      u"Sanofi",        u"Teva",
    u"Материа Медика", u"Полисан",  u"Акрихин"};
const char16_t *const kCountries[] = {u"РОССИЯ",  u"Германия", u"ВЕНГРИЯ",   u"Индия",   u"Словения",
                                      u"ФРАНЦИЯ", u"Израиль",  u"Швейцария", u"Беларусь"};

// The index is uniform over 0..N−1, with N taken from the array type, so adding an entry needs no
// count kept anywhere.
template <size_t N> QString pick(const char16_t *const (&list)[N], std::mt19937 &rng)
{
    return QString::fromUtf16(list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)]);
}

namespace price = schema::price;

// The figures in BENCHMARK.md were taken on this shape of the list: the code
// beside the key and the markup constants 10 wide. The fields and the other
// widths are the distributor's.
tables::FieldSpecs benchmarkLayout()
{
    // Called with 5, the same count of price columns that genprice fills through
    // priceColumn(1..5).
    tables::FieldSpecs layout = price::fields(5);
    const auto named = [&](const QString &name) {
        return std::find_if(layout.begin(), layout.end(), [&](const tables::FieldSpec &f) { return f.name == name; });
    };
    const auto code = named(price::kCodePst);
    // Moves the code field to index 1 and shifts the fields between one place to the right. A, B,
    // C, CODE becomes A, CODE, B, C.
    std::rotate(layout.begin() + 1, code, code + 1);
    // Both markup constants are widened to 10.
    named(price::kConstA)->size = 10;
    named(price::kConstB)->size = 10;
    return layout;
}

int genprice(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 3)
        usageError(QStringLiteral("genprice needs FILE [ROWS [SEED]]"));
    // Defaults to 100000 rows. A ROWS value that toInt cannot read gives 0, so the table is
    // created but left empty.
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    // The seed comes from the third argument and defaults to 42.
    std::mt19937 rng(args.size() > 2 ? args[2].toUInt() : 42u);
    tables::createTable(args[0], price::kLevel, benchmarkLayout(), {.languageId = 0, .overwrite = true});
    tables::Table t(args[0]);
    t.open();
    // A draw from 0..99, compared against the percentages below.
    auto percent = [&] { return std::uniform_int_distribution<int>(0, 99)(rng); };
    const QDate base(2024, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        t.append();
        QString name =
            pick(kDrugs, rng) + u' ' + pick(kForms, rng) + u' ' + pick(kDoses, rng) + u' ' + pick(kPacks, rng);
        // About 30% of the names are upper-cased, so case-insensitive locates meet mixed case.
        if (percent() < 30)
            name = name.toUpper();
        t.field(price::kIDRow).setInteger(i);
        // Codes stay in 100000..999999; i=1 gives 107919.
        t.field(price::kCodePst).setInteger(100000 + (std::int64_t(i) * 7919) % 900000);
        t.field(price::kName).setString(name);
        t.field(price::kFirm).setString(pick(kFirms, rng));
        t.field(price::kCntr).setString(pick(kCountries, rng));
        // About 3% of the rows leave the quantity unset.
        if (percent() >= 3)
            t.field(price::kQnt).setInteger(std::uniform_int_distribution<int>(0, 999)(rng));
        // The base price is drawn in hundredths, from 1.00 to 5000.00.
        const double price = std::uniform_int_distribution<int>(100, 500000)(rng) / 100.0;
        for (int p = 1; p <= 5; ++p)
            t.field(price::priceColumn(p)).setFloat(std::round(price * (100 + 10 * (p - 1))) / 100);
        // Constant A falls in 1.0000..1.9999 and constant B in 0.0000..0.4999.
        t.field(price::kConstA).setFloat(1 + std::uniform_int_distribution<int>(0, 9999)(rng) / 10000.0);
        t.field(price::kConstB).setFloat(std::uniform_int_distribution<int>(0, 4999)(rng) / 10000.0);
        // One draw decides the flag: 10% get 1, 88% get 0 and 2% stay unset. The bench default
        // filter NewFlg=1 counts the rows with 1.
        const int flag = percent();
        if (flag < 10)
            t.field(price::kNewFlg).setInteger(1);
        else if (flag < 98)
            t.field(price::kNewFlg).setInteger(0);
        if (percent() >= 5)
            t.field(price::kGDate).setDate(base.addDays(std::uniform_int_distribution<int>(0, 4 * 365)(rng)));
        if (percent() < 2) // about 2% of the rows are ordered
            t.field(price::kZak).setFloat(1 + std::uniform_int_distribution<int>(0, 39)(rng) / 2.0);
        t.post();
    }
    out(QStringLiteral("%1 records").arg(t.recordCount()));
    return 0;
}

Registrar genpriceCommand({QStringLiteral("genprice"), QStringLiteral("genprice FILE [ROWS [SEED]]"), genprice});

} // namespace
} // namespace kxdbf
