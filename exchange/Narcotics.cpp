/*
 * Decides from CustomerN.dbf whether the active customer may receive narcotics data, and deletes
 * the folder's tables and indexes when not. NarcoticsAllowed opens the table read-only and scans
 * it; ClearNarcotics asks it first and returns early when the customer is allowed.
 */
#include "Narcotics.h"

#include "FolderScan.h"

#include "schema/ReferenceFields.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"

#include <QFileInfo>

namespace exchange {

namespace {
const QString kCustomerTable = QStringLiteral("CustomerN.dbf");
const QString kIdField = schema::narcotics::kID;
const QString kPermissionField = schema::narcotics::kValue1;
// The permission value that grants access; any other value, or a null, denies it.
constexpr int kAllowed = 1;
} // namespace

bool NarcoticsAllowed(const QString &narcoticsFolder, int activeCustomerId)
{
    const QString path = tables::findFileNoCase(narcoticsFolder, kCustomerTable);
    // No permission table allows nothing: it went with the last clean-up, and
    // every later fetch must not fail on it.
    if (!QFileInfo(path).isFile())
        return false;
    tables::Table customers(path);
    customers.setReadOnly(true);
    customers.open();
    const tables::Field id = customers.field(kIdField);
    const tables::Field permission = customers.field(kPermissionField);
    // A linear scan that returns true at the first record where the ID equals the customer and the
    // permission is a non-null 1. Duplicate records do no harm, and a null ID never matches.
    for (customers.first(); !customers.eof(); customers.next())
        if (!id.isNull() && id.asInteger() == activeCustomerId && permission.asInteger() == kAllowed
            && !permission.isNull())
            return true;
    return false;
}

void ClearNarcotics(const QString &narcoticsFolder, int activeCustomerId, ExchangeFeedback &feedback)
{
    if (NarcoticsAllowed(narcoticsFolder, activeCustomerId))
        return;
    // Tables are deleted before their indexes.
    for (const QString &extension : {QStringLiteral(".dbf"), QStringLiteral(".mdx")})
        removeFilesByExt(narcoticsFolder, extension, feedback);
}

} // namespace exchange
