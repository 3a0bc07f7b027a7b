#include "schema/schema.h"

namespace kv::schema {

const db::Catalog &catalog()
{
    // Referenced tables come before the tables that point at them.
    static const db::Catalog all([] {
        QList<db::TableDef> tables;
        for (const auto &group : {systemTables(), dictionaryTables(), contractorTables(), correspondenceTables(),
                                  purchaseTables(), suiteTables(), otherDocumentTables(), schedulerTables()})
            tables += group;
        return tables;
    }());
    return all;
}

}  // namespace kv::schema
