/*
 * Creates and fills the demo installation's tables through the tables engine. Each writer first
 * creates its file with a field list at level kLevel, then opens it and adds rows with append, the
 * field setters and post. Rows come from DemoData's sources, and the price list also draws from a
 * QRandomGenerator seeded from the caller's seed. writeInvoice, writeArchive and writePharmCom
 * read a price list that writePriceTable has already written, so that table must be written first.
 * Distributor tables get no language mark, while the two archive tables get
 * tables::kDefaultCreateLanguageId.
 */
#include "DemoTables.h"

#include "DemoData.h"

#include "schema/ArchiveLayout.h"
#include "schema/Catalogue.h"
#include "schema/OrderLayout.h"
#include "schema/PrescriptionFields.h"
#include "schema/PriceFields.h"
#include "schema/PriceLayout.h"
#include "schema/ReferenceFields.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace demo {

namespace {

namespace archive = schema::archive;
namespace markups = schema::markups;
namespace narcotics = schema::narcotics;
namespace prescr = schema::prescr;
namespace price = schema::price;
namespace subcustomer = schema::subcustomer;
using K = tables::FieldKind;
// Level passed to createTable for every table written here.
constexpr int kLevel = 4;
// Language id for no code page mark. create uses it unless the caller passes another.
constexpr std::uint8_t kNoMark = 0;

// Markups 10 to 14 give the price columns Price1 to Price5 with DeltaEx 9.
constexpr int kFirstMarkup = 10;
// Count of price columns and of work scheme rows. Raising it adds Price columns through
// price::fields and rows to the work scheme.
constexpr int kMarkupCount = 5;

// Every table here is created through this helper, so all share one level, and languageId is the
// only option set.
void create(const QString &path, const tables::FieldSpecs &fields, std::uint8_t languageId = kNoMark)
{
    tables::createTable(path, kLevel, fields, {.languageId = languageId});
}

// Rounds to two decimals, with halves going away from zero. For 12.346, times 100 gives 1234.6,
// which rounds to 1235, giving 12.35.
double rounded(double value) { return std::round(value * 100.0) / 100.0; }

// One price row: prices per markup step, and ConstA/ConstB such that
// (price - ConstB) / ConstA gives the markup back.
void appendPriceRow(tables::Table &t, int id, const PriceRow &row, int quantity, bool isNew, const QDate &date)
{
    // append must come before the field setters and post after them; each append and post pair
    // writes one row.
    t.append();
    t.field(price::kIDRow).setInteger(id);
    t.field(price::kName).setString(row.name);
    t.field(price::kFirm).setString(row.maker.name);
    t.field(price::kCntr).setString(row.maker.country);
    t.field(price::kCodePst).setInteger(100000 + id);
    t.field(price::kQnt).setInteger(quantity);
    // Worked example for id 7 and basePrice 200: CodePst is 100007, Price1 is 220, Price5 is 228,
    // ConstA is 2 and ConstB is 200, and (228 - 200) / 2 gives 14.
    for (int i = 0; i < kMarkupCount; ++i)
        t.field(price::priceColumn(i + 1)).setFloat(rounded(row.basePrice * (1 + (kFirstMarkup + i) / 100.0)));
    t.field(price::kConstA).setFloat(row.basePrice / 100.0);
    t.field(price::kConstB).setFloat(row.basePrice);
    t.field(price::kNewFlg).setInteger(isNew ? 1 : 0);
    t.field(price::kGDate).setDate(date);
    t.post();
}

} // namespace

// `rows` and `seed` go to priceRows. The generator here uses seed + 1 for dates, stock and the new
// flag, and its draws come in one sequence over all rows, so changing the number or order of
// bounded calls changes every later row.
void writePriceTable(const QString &path, int rows, unsigned seed, const QDate &today, bool nextList)
{
    create(path, price::fields(kMarkupCount));
    QRandomGenerator rng(seed + 1);
    tables::Table t(path);
    t.open();
    int id = 0;
    for (const PriceRow &row : priceRows(rows, seed)) {
        ++id;
        // Some rows expire within half a year, which the order window marks.
        const QDate date = today.addDays(rng.bounded(100) < 8 ? 30 + rng.bounded(150) : 200 + rng.bounded(900));
        // priced is a copy, so the row from priceRows stays unchanged. Quantity is at least 50 for
        // ids 1 to 10; for the other ids it is 0 in 5 of 100 rows and 1 to 400 otherwise. 7 rows
        // in 100 are flagged new.
        PriceRow priced = row;
        // In the next list only ids 1 to 30 change. Ids 1, 5, …, 29 cost 12% more, ids 3, 7, …, 27
        // cost 7% less, and even ids keep their price.
        if (nextList && id <= 30 && id % 4 == 1)
            priced.basePrice *= 1.12;
        else if (nextList && id <= 30 && id % 4 == 3)
            priced.basePrice *= 0.93;
        // The rows a first order starts with are in stock.
        appendPriceRow(t, id, priced, std::max(id <= 10 ? 50 : 0, rng.bounded(100) < 5 ? 0 : 1 + rng.bounded(400)),
                       rng.bounded(100) < 7, date);
    }
}

// Narcotics rows take ids from 9001 upward, so their CodePst starts at 109001. Stock is 5 + id %
// 20, which is 6 for id 9001. Every row expires a year after today and is not new.
void writeNarcoticsPriceTable(const QString &path, const QDate &today)
{
    create(path, price::fields(kMarkupCount));
    tables::Table t(path);
    t.open();
    int id = 9000;
    for (const PriceRow &row : narcoticRows()) {
        ++id;
        appendPriceRow(t, id, row, 5 + id % 20, false, today.addDays(365));
    }
}

// One row per consignee, with Value1 set to 1 when it may receive narcotics and 0 otherwise.
void writeNarcoticsCustomers(const QString &path)
{
    create(path, {{narcotics::kID, K::Integer, 10}, {narcotics::kValue1, K::Integer, 1}});
    tables::Table t(path);
    t.open();
    for (const Consignee &c : consignees()) {
        t.append();
        t.field(narcotics::kID).setInteger(c.id);
        t.field(narcotics::kValue1).setInteger(c.mayReceiveNarcotics ? 1 : 0);
        t.post();
    }
}

// Uses the same consignees as writeNarcoticsCustomers, with IDRow equal to the consignee id, so
// the two tables share their ids.
void writeSubCustomers(const QString &path)
{
    create(path,
           {{subcustomer::kIDRow, K::Integer, 10},
            {subcustomer::kName, K::String, 60},
            {subcustomer::kParentGet, K::Boolean}});
    tables::Table t(path);
    t.open();
    for (const Consignee &c : consignees()) {
        t.append();
        t.field(subcustomer::kIDRow).setInteger(c.id);
        t.field(subcustomer::kName).setString(c.name);
        t.field(subcustomer::kParentGet).setBoolean(c.fetchesPackages);
        t.post();
    }
}

// Writes rows 1 to 5 with Procent "10" to "14", stored as text in a string field.
void writeWorkScheme(const QString &path)
{
    create(path, {{markups::kIDRow, K::Integer, 10}, {markups::kProcent, K::String, 10}});
    tables::Table t(path);
    t.open();
    for (int i = 0; i < kMarkupCount; ++i) {
        t.append();
        t.field(markups::kIDRow).setInteger(i + 1);
        t.field(markups::kProcent).setString(QString::number(kFirstMarkup + i));
        t.post();
    }
}

// Makers come from the fixed sample priceRows(400, 7), not from the installation's own price list.
// Each maker name is kept once, with the country of its first row, and ids run from 1 without
// gaps.
void writeMakers(const QString &path)
{
    create(path,
           {{QStringLiteral("IDROW"), K::Integer, 10},
            {QStringLiteral("NAME"), K::String, 40},
            {QStringLiteral("CNTR"), K::String, 20}});
    tables::Table t(path);
    t.open();
    QSet<QString> seen;
    int id = 0;
    for (const PriceRow &row : priceRows(400, 7)) {
        if (seen.contains(row.maker.name))
            continue;
        seen.insert(row.maker.name);
        t.append();
        t.field(u"IDROW").setInteger(++id);
        t.field(u"NAME").setString(row.maker.name);
        t.field(u"CNTR").setString(row.maker.country);
        t.post();
    }
}

// Eleven fixed country names, with ids 1 to 11 in the order listed.
void writeCountries(const QString &path)
{
    create(path, {{QStringLiteral("IDROW"), K::Integer, 10}, {QStringLiteral("NAME"), K::String, 30}});
    tables::Table t(path);
    t.open();
    int id = 0;
    for (const char *name : {"Россия", "Беларусь", "Украина", "Германия", "Франция", "Словения", "Венгрия", "Польша",
                             "Израиль", "Швейцария", "Индия"}) {
        t.append();
        t.field(u"IDROW").setInteger(++id);
        t.field(u"NAME").setString(QString::fromUtf8(name));
        t.post();
    }
}

// Takes invoice lines from the price list. It skips number % 50 rows, then takes a row and moves
// on four rows (three inner steps plus the loop's next). It stops after 25 lines or at the end of
// the list, so a short list gives fewer lines or none.
void writeInvoice(const QString &path, const QString &pricePath, int number, const QDate &date)
{
    create(path,
           {{QStringLiteral("IDROW"), K::Integer, 10},
            {QStringLiteral("NUMDOC"), K::Integer, 10},
            {QStringLiteral("DATEDOC"), K::Date},
            {QStringLiteral("CODEPST"), K::Integer, 10},
            {QStringLiteral("NAME"), K::String, 80},
            {QStringLiteral("FIRM"), K::String, 40},
            {QStringLiteral("QNT"), K::Integer, 10},
            {QStringLiteral("PRICE"), K::Float, 12, 2},
            {QStringLiteral("SUMMA"), K::Float, 14, 2}});
    tables::Table price(pricePath);
    // Opened read-only because only its fields are read.
    price.setReadOnly(true);
    price.open();
    tables::Table t(path);
    t.open();
    int id = 0;
    price.first();
    for (int skip = 0; skip < number % 50 && !price.eof(); ++skip)
        price.next();
    for (; !price.eof() && id < 25; price.next()) {
        // id still holds the previous line's count here, so for number 123 the first line gets 1 +
        // 123 % 12 = 4. Quantities stay within 1 to 12.
        const int quantity = 1 + (id * 7 + number) % 12;
        const double unit = price.field(price::priceColumn(1)).asFloat();
        t.append();
        t.field(u"IDROW").setInteger(++id);
        t.field(u"NUMDOC").setInteger(number);
        t.field(u"DATEDOC").setDate(date);
        t.field(u"CODEPST").setInteger(price.field(price::kCodePst).asInteger());
        t.field(u"NAME").setString(price.field(price::kName).asString());
        t.field(u"FIRM").setString(price.field(price::kFirm).asString());
        t.field(u"QNT").setInteger(quantity);
        t.field(u"PRICE").setFloat(unit);
        // PRICE is Price1 as stored, while SUMMA is rounded to two decimals.
        t.field(u"SUMMA").setFloat(rounded(unit * quantity));
        t.post();
        for (int step = 0; step < 3 && !price.eof(); ++step)
            price.next();
    }
}

namespace {

// Copy of one price list row for the archive, with price taken from Price1.
struct ArchivedDrug {
    std::int64_t code = 0;
    QString name, firm, country;
    double price = 0;
};

struct ArchivedLine {
    // Points into the `list` or `gone` vector of writeArchive, which must outlive the orders built
    // on it.
    const ArchivedDrug *drug;
    int quantity;
};

struct ArchivedOrder {
    QDate date;
    std::vector<ArchivedLine> lines;
};

// Reads every price row in table order, with name, firm and country trimmed.
std::vector<ArchivedDrug> drugsOf(const QString &pricePath)
{
    tables::Table price(pricePath);
    price.setReadOnly(true);
    price.open();
    std::vector<ArchivedDrug> list;
    for (price.first(); !price.eof(); price.next())
        list.push_back({price.field(price::kCodePst).asInteger(), price.field(price::kName).asString().trimmed(),
                        price.field(price::kFirm).asString().trimmed(), price.field(price::kCntr).asString().trimmed(),
                        price.field(price::priceColumn(1)).asFloat()});
    return list;
}

// Twice a month for seven months, then the first day of this month and
// yesterday: the same twenty drugs (the rows from the eleventh on) in most
// orders, a few others now and then, the first rows of the list in the orders
// of the 5th only (never in the last days, so that a first order of them is
// not questioned); `gone` in the older ones.
std::vector<ArchivedOrder> historyOrders(const std::vector<ArchivedDrug> &list, const std::vector<ArchivedDrug> &gone,
                                         const QDate &today)
{
    // Indices wrap modulo the list size, so a list shorter than 200 rows repeats drugs. The list
    // must not be empty, which writeArchive checks before calling.
    const auto drugAt = [&list](int index) { return &list[std::size_t(index) % list.size()]; };
    std::vector<ArchivedOrder> orders;
    const QDate thisMonth(today.year(), today.month(), 1);
    int serial = 0;
    // Adds drugs 10 to 29 but leaves out those where (i + serial) % every is 0: about a third with
    // every = 3, a quarter with every = 4. Quantities are 1 + i % 5 + (i * 7 + serial) % 3, from 1
    // to 7.
    const auto regular = [&](ArchivedOrder &order, int every) {
        for (int i = 0; i < 20; ++i)
            if ((i + serial) % every != 0)
                order.lines.push_back({drugAt(10 + i), 1 + i % 5 + (i * 7 + serial) % 3});
    };
    // Seven months times days 5 and 19 give fourteen orders, serials 1 to 14, oldest first. The
    // order on the first of this month and yesterday's order make serials 15 and 16.
    for (int monthsBack = 7; monthsBack >= 1; --monthsBack) {
        const QDate month = thisMonth.addMonths(-monthsBack);
        for (const int day : {5, 19}) {
            ++serial;
            ArchivedOrder order{QDate(month.year(), month.month(), day), {}};
            if (day == 5)
                for (int i = 0; i < 5; ++i)
                    order.lines.push_back({drugAt(i), 4 + (i + serial) % 3});
            regular(order, 3);
            // Adds three occasional drugs from indices 30 to 199. For serial 1 and k 0 the index
            // is 30 + 13 % 170 = 43.
            for (int k = 0; k < 3; ++k)
                order.lines.push_back({drugAt(30 + (serial * 13 + k * 29) % 170), 1 + k});
            // Only the ten orders from seven to three months back hold a gone drug, taking gone[1]
            // for odd serials and gone[0] for even ones, so gone must hold two entries.
            if (monthsBack >= 3)
                order.lines.push_back({&gone[std::size_t(serial % 2)], 2 + serial % 3});
            orders.push_back(std::move(order));
        }
    }
    ++serial;
    ArchivedOrder first{thisMonth, {}};
    regular(first, 4);
    orders.push_back(std::move(first));
    ++serial;
    // Yesterday's order holds drugs 10 to 13, two of each.
    ArchivedOrder yesterday{today.addDays(-1), {}};
    for (int i = 0; i < 4; ++i)
        yesterday.lines.push_back({drugAt(10 + i), 2});
    orders.push_back(std::move(yesterday));
    return orders;
}

// Each order's positions are written first, summing price times quantity unrounded. The header
// follows with that sum rounded once.
void appendOrders(const QString &archivePath, const QString &positionsPath, const std::vector<ArchivedOrder> &orders)
{
    tables::Table headers(archivePath);
    tables::Table positions(positionsPath);
    headers.open();
    positions.open();
    int positionId = 0;
    int number = 0;
    int year = 0;
    int headerId = 0;
    for (const ArchivedOrder &order : orders) {
        // NumZ restarts at 1 whenever an order's year differs from the previous order's, so orders
        // are expected in date order. headerId and positionId keep counting over all orders.
        if (order.date.year() != year) {
            year = order.date.year();
            number = 0;
        }
        ++headerId;
        double sum = 0;
        for (const ArchivedLine &line : order.lines) {
            positions.append();
            positions.field(archive::kIDRow).setInteger(++positionId);
            positions.field(archive::kParent).setInteger(headerId);
            positions.field(archive::kDrug).setInteger(line.drug->code);
            positions.field(archive::kQnt).setInteger(line.quantity);
            positions.field(archive::kPrice).setFloat(line.drug->price);
            positions.field(archive::kName).setString(line.drug->name);
            positions.field(archive::kFirm).setString(line.drug->firm);
            positions.field(archive::kCntr).setString(line.drug->country);
            positions.post();
            sum += line.drug->price * line.quantity;
        }
        headers.append();
        headers.field(archive::kIDRow).setInteger(headerId);
        headers.field(archive::kNumZ).setInteger(++number);
        headers.field(archive::kDateZ).setDate(order.date);
        headers.field(archive::kSumma).setFloat(rounded(sum));
        // Even header ids get the first pharmacy name, odd ones the second.
        headers.field(archive::kPodr)
            .setString(headerId % 2 == 0 ? QStringLiteral("Аптека №1") : QStringLiteral("Аптека №2"));
        headers.field(archive::kYear).setInteger(order.date.year());
        headers.field(archive::kMonth).setInteger(order.date.month());
        headers.post();
    }
}

} // namespace

void writeArchive(const QString &archivePath, const QString &positionsPath, const QString &pricePath,
                  const QDate &today)
{
    // Both tables are created even when the price list is empty; they then stay without rows.
    create(archivePath, archive::headerFields(), tables::kDefaultCreateLanguageId);
    create(positionsPath, archive::positionFields(), tables::kDefaultCreateLanguageId);
    const std::vector<ArchivedDrug> list = drugsOf(pricePath);
    if (list.empty())
        return;
    // Two drugs the list no longer holds, still in the pharmacy's history.
    const std::vector<ArchivedDrug> gone = {{90001, QStringLiteral("Валокордин капли 20 мл"),
                                             QStringLiteral("Кревель Мойзельбах"), QStringLiteral("Германия"), 95.40},
                                            {90002, QStringLiteral("Корвалол таблетки 20 шт."),
                                             QStringLiteral("Фармстандарт"), QStringLiteral("Россия"), 48.10}};
    // list and gone stay alive through this call, which the pointers held in the orders need.
    appendOrders(archivePath, positionsPath, historyOrders(list, gone, today));
}

void writeOrderTemplate(const QString &path) { create(path, schema::order::templateFields()); }

// Drug codes start at 500001, in the order of componentDrugs. Component names, the text before ":
// " in each component, are collected once each, sorted without regard to case and written to the
// second table.
void writePharmCom(const QString &pharmComPath, const QString &componentNamesPath, const QString &pricePath)
{
    create(pharmComPath,
           {{prescr::kName, K::String, 80},
            {prescr::kDrug, K::Integer, 10},
            {prescr::kComponent1, K::String, 250},
            {prescr::kComponent2, K::String, 250}});
    create(componentNamesPath, {{prescr::kName, K::String, 80}});
    tables::Table drugs(pharmComPath);
    drugs.open();
    QStringList names;
    int code = 500000;
    for (const ComponentDrug &drug : componentDrugs()) {
        // One component a line, lines separated by CR, split over two fields.
        const QString list = drug.components.join(u'\r');
        drugs.append();
        drugs.field(prescr::kName).setString(drug.name);
        drugs.field(prescr::kDrug).setInteger(++code);
        // Component1 gets characters 0 to 249 and Component2 gets 250 to 499; anything after 500
        // characters is dropped.
        drugs.field(prescr::kComponent1).setString(list.left(250));
        drugs.field(prescr::kComponent2).setString(list.mid(250, 250));
        drugs.post();
        for (const QString &component : drug.components) {
            // For "Дротаверин: 40 мг" the name is "Дротаверин"; a component without ": " is kept
            // whole.
            const QString name = component.section(QStringLiteral(": "), 0, 0);
            if (!names.contains(name))
                names << name;
        }
    }
    // Without a price path, only the rows of componentDrugs are written.
    if (!pricePath.isEmpty()) {
        // Names that do not say what the drug holds.
        const std::pair<QString, QStringList> known[] = {
            {QStringLiteral("Но-шпа"), {QStringLiteral("Дротаверин: 40 мг")}},
            {QStringLiteral("Анальгин"), {QStringLiteral("Метамизол натрия: 500 мг")}},
        };
        tables::Table price(pricePath);
        price.open();
        for (price.first(); !price.eof(); price.next()) {
            const QString name = price.field(price::kName).asString();
            for (const auto &[base, components] : known) {
                // A price row matches only when its name starts with the base followed by a space,
                // so "Но-шпа таблетки" matches but a bare "Но-шпа" does not. Matched rows keep the
                // price list's CodePst and leave Component2 empty.
                if (!name.startsWith(base + u' '))
                    continue;
                drugs.append();
                drugs.field(prescr::kName).setString(name);
                drugs.field(prescr::kDrug).setInteger(price.field(price::kCodePst).asInteger());
                drugs.field(prescr::kComponent1).setString(components.join(u'\r'));
                drugs.post();
                for (const QString &component : components)
                    if (const QString n = component.section(QStringLiteral(": "), 0, 0); !names.contains(n))
                        names << n;
            }
        }
    }
    // Sorted without regard to case before writing, so the component table is in alphabetical
    // order.
    names.sort(Qt::CaseInsensitive);
    tables::Table componentNames(componentNamesPath);
    componentNames.open();
    for (const QString &name : names) {
        componentNames.append();
        componentNames.field(prescr::kName).setString(name);
        componentNames.post();
    }
}

// Writes one prescription for the first component drug, so componentDrugs must not be empty.
// CodePST 500001 is the code writePharmCom gives that same drug. The prescription is created 8
// days and sent 7 days before today, and is not yet provided.
void writePrescriptions(const QString &folder, const QDate &today)
{
    // createPrescriptionTable builds the table inside the folder, so unlike the other writers this
    // one takes a folder and appends kPrescriptions to it.
    schema::createPrescriptionTable(folder);
    tables::Table prescriptions(folder + schema::kPrescriptions);
    prescriptions.open();
    const ComponentDrug drug = componentDrugs().front();
    const QString list = drug.components.join(u'\r');
    prescriptions.append();
    prescriptions.field(prescr::kIDRow).setInteger(1);
    prescriptions.field(prescr::kNumber).setString(QStringLiteral("1"));
    prescriptions.field(prescr::kFIO).setString(QStringLiteral("Петрова Анна Ивановна"));
    prescriptions.field(prescr::kDateCreate).setDate(today.addDays(-8));
    prescriptions.field(prescr::kCodePST).setInteger(500001);
    prescriptions.field(prescr::kName).setString(drug.name);
    prescriptions.field(prescr::kAgeY).setInteger(67);
    prescriptions.field(prescr::kDS).setString(QStringLiteral("Головная боль"));
    prescriptions.field(prescr::kQnt).setInteger(2);
    prescriptions.field(prescr::kComponent1).setString(list.left(250));
    prescriptions.field(prescr::kComponent2).setString(list.mid(250, 250));
    prescriptions.field(prescr::kDateSnd).setDate(today.addDays(-7));
    prescriptions.field(prescr::kProvided).setBoolean(false);
    prescriptions.post();
}

} // namespace demo
