// Who may receive narcotics, and the clean-up of the narcotics folder.
#include "ExchangeTestSupport.h"

#include "exchange/Narcotics.h"

#include "tables/TableError.h"
#include "tests/support/CaseNames.h"

#include <QDir>

using namespace exchange;
using namespace exchange_test;

namespace {

// One CustomerN.dbf record: a customer ID and its Value1 flag.
struct Permission {
    qint64 id;
    qint64 value;
};

// Creates CustomerN.dbf with integer fields ID and Value1, one record per entry in rows. Because
// createTableWithRows overwrites, a later call replaces the earlier table.
void writeCustomers(const QString &folder, const std::vector<Permission> &rows)
{
    using tables::FieldKind;
    std::vector<QVariantList> values;
    for (const Permission &p : rows)
        values.push_back({p.id, p.value});
    createTableWithRows(
        folder + QStringLiteral("CustomerN.dbf"),
        {{QStringLiteral("ID"), FieldKind::Integer, 0}, {QStringLiteral("Value1"), FieldKind::Integer, 0}}, values);
}

// activeCustomer is the ID passed to NarcoticsAllowed, and allowed is the expected answer for the
// given rows.
struct PermissionCase {
    const char *what;
    int activeCustomer;
    std::vector<Permission> rows;
    bool allowed;
};

class NarcoticsPermission : public ::testing::TestWithParam<PermissionCase> {};

} // namespace

TEST_P(NarcoticsPermission, FollowsCustomerN)
{
    const PermissionCase &c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeCustomers(folder, c.rows);
    EXPECT_EQ(NarcoticsAllowed(folder, c.activeCustomer), c.allowed) << c.what;
}

// Access is allowed when any record with the active ID holds Value1 1. In "two records, 0 then 1"
// the later 1 wins. -1 is matched like any other ID, and an empty table allows nothing.
INSTANTIATE_TEST_SUITE_P(Cases, NarcoticsPermission,
                         ::testing::Values(PermissionCase{"allowed", 5, {{4, 1}, {5, 1}}, true},
                                           PermissionCase{"two records, 0 then 1", 5, {{5, 0}, {5, 1}}, true},
                                           PermissionCase{"not allowed", 5, {{5, 0}, {6, 1}}, false},
                                           PermissionCase{"no record", 5, {}, false},
                                           PermissionCase{"no active customer, -1 allowed", -1, {{-1, 1}}, true},
                                           PermissionCase{"no active customer", -1, {{5, 1}}, false}),
                         kx::testsupport::byWhat);

TEST(ClearNarcotics, NotAllowedRemovesEveryTableAndIndexButNothingElse)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeCustomers(folder, {{5, 0}});
    // The names mix letter cases, so .dbf, .MDX and .DBF are all taken as tables or indexes.
    // Customer 7 has no record, so the clean-up runs and removes CustomerN.dbf too, leaving only
    // readme.txt.
    for (const char *name : {"PriceN.dbf", "pricen.MDX", "other.DBF", "readme.txt"})
        writeFile(folder + QLatin1String(name), "x");
    RecordingFeedback feedback;
    ClearNarcotics(folder, 7, feedback);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("readme.txt")});

    // Now customer 7 is allowed, so nothing is removed: CustomerN.dbf, PriceN.dbf and readme.txt
    // make three.
    writeCustomers(folder, {{7, 1}});
    writeFile(folder + QStringLiteral("PriceN.dbf"), "x");
    ClearNarcotics(folder, 7, feedback);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

// A clean-up deletes the permission table with the rest: the next fetch,
// which brings no narcotics, must find nothing allowed rather than fail.
TEST(ClearNarcotics, WithoutTheCustomerTableNothingIsAllowedAndNothingFails)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeFile(folder + QStringLiteral("PriceN.dbf"), "x");
    writeFile(folder + QStringLiteral("note.txt"), "x");
    RecordingFeedback feedback;
    // A missing CustomerN.dbf means nothing is allowed, and the clean-up proceeds without
    // throwing.
    EXPECT_FALSE(NarcoticsAllowed(folder, 5));
    EXPECT_NO_THROW(ClearNarcotics(folder, 5, feedback));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("note.txt")});
    // A file by that name that is not a valid table makes the clean-up throw TableError instead of
    // being treated as absent.
    writeFile(folder + QStringLiteral("CustomerN.dbf"), "damaged");
    EXPECT_THROW(ClearNarcotics(folder, 5, feedback), tables::TableError) << "a damaged one still says so";
}
