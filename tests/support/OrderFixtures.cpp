/*
 * Build the dBASE tables the order tests read: price lists, archive header and position tables,
 * and the order template, all with field layouts widened for the tests. createPriceTable and
 * createArchive make a table from these layouts and then fill it with one appended and posted
 * record per row given; appendArchivedLines adds positions to an archive's existing positions
 * table. readAll reads any table back as a list of name-to-value maps, and Installation makes the
 * folders a test installation needs.
 */
#include "OrderFixtures.h"

#include "schema/ArchiveLayout.h"
#include "schema/Catalogue.h"
#include "schema/OrderFields.h"
#include "schema/OrderLayout.h"
#include "schema/PriceFields.h"
#include "schema/PriceLayout.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QDir>

#include <vector>

using tables::FieldKind;

namespace kx::testsupport {

namespace archive = schema::archive;
namespace price = schema::price;

namespace {

// The tests price in fractions of a cent, which sums, the archive and the
// printout must keep unrounded, and print names longer than a line: four
// decimals in every price field, names of up to 254 characters in the list.
// Their lists have no key, so that the order window opens on Name.
constexpr int kPriceDecimals = 4;
constexpr int kLongNameSize = 254;

// A missing optional value leaves the field as the new record created it; no value is written.
void setOptional(tables::Table &t, const QString &name, const std::optional<double> &v)
{
    if (v)
        t.field(name).setFloat(*v);
}

} // namespace

// Schema price fields from price::fields(3) without the row ID. Every field whose name starts with
// the price prefix gets four decimals, and the name field is widened to 254 characters.
tables::FieldSpecs priceFields()
{
    tables::FieldSpecs fields = price::fields(3);
    std::erase_if(fields, [](const tables::FieldSpec &f) { return f.name == price::kIDRow; });
    for (tables::FieldSpec &f : fields) {
        if (f.name.startsWith(price::kPricePrefix))
            f.decimals = kPriceDecimals;
        else if (f.name == price::kName)
            f.size = kLongNameSize;
    }
    return fields;
}

tables::FieldSpecs archivePositionFields()
{
    tables::FieldSpecs fields = archive::positionFields();
    for (tables::FieldSpec &f : fields)
        if (f.name == archive::kPrice)
            f.decimals = kPriceDecimals;
    return fields;
}

// Only the first and third price columns are filled from a row; any other price field keeps the
// value of a new record.
void createPriceTable(const QString &path, const std::vector<PriceRow> &rows)
{
    tables::createTable(path, price::kLevel, priceFields());
    tables::Table t(path);
    t.open();
    for (const PriceRow &r : rows) {
        t.append();
        t.field(price::kName).setString(r.name);
        t.field(price::kFirm).setString(r.firm);
        t.field(price::kCntr).setString(r.country);
        t.field(price::kCodePst).setInteger(r.code);
        t.field(price::kNewFlg).setInteger(r.newFlag);
        setOptional(t, price::kZak, r.zak);
        setOptional(t, price::priceColumn(1), r.price1);
        setOptional(t, price::priceColumn(3), r.price3);
        setOptional(t, price::kConstA, r.constA);
        setOptional(t, price::kConstB, r.constB);
        setOptional(t, price::kQnt, r.qnt);
        t.post();
    }
}

// Both tables are created, but only the header gets records. An empty positionFields picks the
// widened default layout. Year and month are stored as separate fields taken from the date, so
// 2024-03-15 gives year 2024 and month 3.
void createArchive(const QString &folder, const std::vector<ArchiveHeader> &headers,
                   const tables::FieldSpecs &positionFields)
{
    const QString header = QDir(folder).filePath(schema::kArchive);
    tables::createTable(header, archive::kLevel, archive::headerFields());
    tables::createTable(QDir(folder).filePath(schema::kArchivePositions), archive::kLevel,
                        positionFields.empty() ? archivePositionFields() : positionFields);
    tables::Table t(header);
    t.open();
    for (const ArchiveHeader &h : headers) {
        t.append();
        t.field(archive::kIDRow).setInteger(h.id);
        t.field(archive::kNumZ).setInteger(h.number);
        t.field(archive::kDateZ).setDate(h.date);
        t.field(archive::kYear).setInteger(h.date.year());
        t.field(archive::kMonth).setInteger(h.date.month());
        t.post();
    }
}

tables::FieldSpecs templateFields()
{
    // The delivered template, with prices to a hundredth of a cent (the
    // tests' sums keep fractions of a cent) and the drug's name, which a
    // template may hold beside the fields the program writes by name.
    tables::FieldSpecs fields = schema::order::templateFields();
    for (tables::FieldSpec &field : fields)
        if (field.name == schema::order::kPrice)
            field.decimals = 4;
    fields.push_back({schema::price::kName, FieldKind::String, 120});
    return fields;
}

void createTemplate(const QString &programFolder, const tables::FieldSpecs &fields)
{
    tables::createTable(QDir(programFolder).filePath(schema::kOrderTemplate), 4, fields);
}

// Read-only pass over every record in table order, each one a map from field name to value; an
// empty table gives an empty vector.
std::vector<StoredRecord> readAll(const QString &path)
{
    tables::Table t(path);
    t.setReadOnly(true);
    t.open();
    std::vector<StoredRecord> out;
    for (t.first(); !t.eof(); t.next()) {
        StoredRecord r;
        for (int i = 0; i < t.fieldCount(); ++i)
            r[t.field(i).name()] = t.field(i).value();
        out.push_back(r);
    }
    return out;
}

// Creates the program, archive, orders and price folders, with any missing parent folders.
Installation::Installation()
{
    for (const QString &f : {program(), archive(), orders(), price()})
        QDir().mkpath(f);
}

// Opens the positions table made by createArchive, so that must run first. IDs start at 1 in the
// order of the lines on each call, and each name is the prefix followed by the drug number, so
// prefix "Drug " and drug 12 give "Drug 12".
void appendArchivedLines(const QString &folder, const std::vector<ArchivedLine> &lines, const QString &namePrefix)
{
    tables::Table positions(QDir(folder).filePath(schema::kArchivePositions));
    positions.open();
    int id = 0;
    for (const ArchivedLine &line : lines) {
        positions.append();
        positions.field(archive::kIDRow).setInteger(++id);
        positions.field(archive::kParent).setInteger(line.order);
        positions.field(archive::kDrug).setInteger(line.drug);
        positions.field(archive::kQnt).setFloat(line.quantity);
        positions.field(archive::kName).setString(namePrefix + QString::number(line.drug));
        positions.post();
    }
}

} // namespace kx::testsupport
