#pragma once

// Fillers of combos with what the active register allows (purchase document kinds, other-document
// templates), the representatives of a contractor, and two look-ups in the register tables.
// None of them reports an error: a failing step is skipped and the combo keeps what it has.

#include "core/base_db.h"

#include <QString>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::shell {

class WindowRegistry;

// A combo of entries with a code and a text whose position can be chosen.
class EntryCombo : public core::ItemList {
public:
    // Chooses the entry at that position (0 for the first); nothing when there is none.
    virtual void setListIndex(int index) = 0;
};

// Whether an allowed-id list ("FV;RK;", each id followed by ";") holds the id as a whole entry.
// An empty list allows nothing.
bool idAllowed(const QString &allowedIds, const QString &id);

// Fills the combo with the purchase document kinds (swdza, by name) whose codes the allowed-id
// list holds. A non-empty leading text comes first with the empty code ("..." in a list's filter,
// "(brak)" in the register wizard). Each kind shows its name, or its code when codesAsText is set.
// The first entry is chosen afterwards.
void WypelnijDokZak(const QString &allowedIds, EntryCombo &combo, const QString &leadingText, bool codesAsText,
                    db::Database &database);
// The same with the other-document templates (swszu).
void WypelnijSzablonyUpo(const QString &allowedIds, EntryCombo &combo, const QString &leadingText,
                         bool codesAsText, db::Database &database);

// Fills the combo with the contractor's representatives as "first name surname", by surname and
// first name. A contractor without representatives leaves the combo exactly as it was. The
// combo's text is not set.
void WypelnijPrzedstawicieli(core::ItemList &combo, qint32 indkon, db::Database &database);

// A representative was saved or deleted: the representatives list "karSWPKO", when it is loaded
// and the representative editor "dokSWPKO" is not, rebuilds itself from its filter bar.
void OdswiezPrzedstawicieli(WindowRegistry &windows);

// The name of a scheduler register; empty for an unknown id or a failing read.
QString NazwaTerRejestr(qint32 indrte, db::Database &database);
// The kind of a correspondence register ("O" incoming, "W" outgoing); empty for an unknown id, a
// Null kind or a failing read.
QString RodzajKorRejestr(qint32 indrko, db::Database &database);

}  // namespace kv::shell
