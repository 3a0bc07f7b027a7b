/*
 * Wraps the schema check so that a refused row yields its first gathered message; dialogs is held
 * by reference and must outlive the returned check.
 */
#include "scheduler/notes/row_check.h"

#include "lists/records.h"
#include "scheduler/notes/deferred_messages.h"
#include "schema/schema.h"

namespace kv::scheduler {

RowCheck checkAgainstSchema(ui::DialogService &dialogs)
{
    return [&dialogs](const QString &table, const Row &row) -> std::optional<QString> {
        DeferredMessages gathered(dialogs);
        if (lists::RstCheck(schema::catalog(), table, row, gathered))
            return std::nullopt;
        const QStringList texts = gathered.texts();
        // A refusal without texts stays a refusal: an empty text, not nullopt.
        return texts.isEmpty() ? QString() : texts.first();
    };
}

}  // namespace kv::scheduler
