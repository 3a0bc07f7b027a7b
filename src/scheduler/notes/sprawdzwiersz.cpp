/*
 * Turns the schema's row check into a function that returns its first message, collecting the
 * messages instead of showing them. The dialog service is captured by reference and must outlive
 * that function.
 */
#include "scheduler/notes/sprawdzwiersz.h"

#include "lists/records.h"
#include "scheduler/notes/odroczonekomunikaty.h"
#include "schema/schema.h"

namespace kv::scheduler {

SprawdzWiersz sprawdzWedlugSchematu(ui::DialogService &dialogi)
{
    return [&dialogi](const QString &tabela, const Wiersz &wiersz) -> std::optional<QString> {
        OdroczoneKomunikaty zebrane(dialogi);
        if (lists::RstCheck(schema::catalog(), tabela, wiersz, zebrane))
            return std::nullopt;
        const QStringList teksty = zebrane.teksty();
        // An empty text still means a refusal; only nullopt means the row passed.
        return teksty.isEmpty() ? QString() : teksty.first();
    };
}

}  // namespace kv::scheduler
