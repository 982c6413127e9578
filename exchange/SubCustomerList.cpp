/*
 * Lists the IDRow of each sub-customer whose ParentGet flag is set, reading the references table
 * read-only when it exists.
 */
#include "SubCustomerList.h"

#include "schema/Catalogue.h"
#include "schema/ReferenceFields.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"

namespace exchange {

QList<int> subCustomerIds(const QString &referencesFolder)
{
    const QString path = tables::findFileNoCase(referencesFolder, schema::kSubCustomers);
    QList<int> ids;
    if (tables::fileExistsNoCase(path)) {
        tables::Table table(path);
        table.setReadOnly(true);
        table.open();
        ids.reserve(int(table.recordCount()));
        const tables::Field id = table.field(schema::subcustomer::kIDRow);
        const tables::Field parentGet = table.field(schema::subcustomer::kParentGet);
        for (table.first(); !table.eof(); table.next())
            if (parentGet.asBoolean())
                ids.append(int(id.asInteger()));
    }
    // A missing table or an empty selection gives {-1}, so the list is never empty; getFiles, for
    // one, returns false on an empty list.
    if (ids.isEmpty())
        ids.append(-1);
    return ids;
}

} // namespace exchange
