/*
 * Reads dictionary rows from the database into combos and single texts. The two fillers that work
 * from allowed ids share one helper and differ only in their query; the two register look-ups
 * share another. A db::Error is caught here and noted with ErrorSkipped, so it does not reach the
 * caller, who gets a shorter list, an unchanged combo or an empty text instead.
 */
#include "shell/list_fillers.h"

#include "core/error_report.h"
#include "platform/db/database.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"

#include <QStringList>

#include <exception>

namespace kv::shell {

namespace {

// "FV;RK;" gives "FV" and "RK"; the empty piece after the last semicolon is dropped, so an empty
// id matches no entry.
QStringList idEntries(const QString &allowedIds) { return allowedIds.split(u';', Qt::SkipEmptyParts); }

// Fills the combo from a dictionary query of a key and a name, keeping the allowed keys. A
// failing read leaves what was added so far.
void fillAllowed(const QString &sql, const QString &allowedIds, EntryCombo &combo, const QString &leadingText,
                 bool codesAsText, db::Database &database)
{
    combo.clear();
    // Added before the read, so that it stands at position 0 and is there even when the database
    // is closed or the query fails.
    if (!leadingText.isEmpty())
        combo.addEntry(QString(), leadingText);
    try {
        if (database.isOpen()) {
            const QStringList allowed = idEntries(allowedIds);
            for (db::Recordset rs = database.openRecordset(sql); !rs.eof(); rs.moveNext()) {
                const QString key = rs.field(0).toString();
                // The entries keep the order of the query, not that of the allowed list; an
                // allowed id without a row adds nothing.
                if (allowed.contains(key))
                    combo.addEntry(key, codesAsText ? key : rs.field(1).toString());
            }
        }
    } catch (const db::Error &) {
        // Entries added so far stay; the first one is still chosen.
        core::ErrorSkipped(QStringLiteral("WypelnijListe"));
    }
    combo.setListIndex(0);
}

// A closed database, an unknown id and a failed read give the same empty text, so a caller cannot
// tell them apart.
QString firstText(const QString &sql, qint32 id, db::Database &database)
{
    try {
        if (!database.isOpen())
            return {};
        db::Recordset rs = database.openRecordset(sql, {id});
        return rs.eof() ? QString() : rs.field(0).toString();
    } catch (const db::Error &) {
        core::ErrorSkipped(QStringLiteral("PierwszyTekst"));
        return {};
    }
}

}  // namespace

bool idAllowed(const QString &allowedIds, const QString &id)
{
    return idEntries(allowedIds).contains(id);
}

void WypelnijDokZak(const QString &allowedIds, EntryCombo &combo, const QString &leadingText, bool codesAsText,
                    db::Database &database)
{
    fillAllowed(QStringLiteral("SELECT Inddok, nazwa FROM swdza ORDER BY nazwa"), allowedIds, combo, leadingText,
                codesAsText, database);
}

void WypelnijSzablonyUpo(const QString &allowedIds, EntryCombo &combo, const QString &leadingText,
                         bool codesAsText, db::Database &database)
{
    fillAllowed(QStringLiteral("SELECT Indszu, nazwa FROM swszu ORDER BY nazwa"), allowedIds, combo, leadingText,
                codesAsText, database);
}

void WypelnijPrzedstawicieli(core::ItemList &combo, qint32 indkon, db::Database &database)
{
    // The names are gathered first and the combo is touched only after a complete read, so a
    // failure halfway leaves no half-filled list.
    QStringList names;
    try {
        if (!database.isOpen())
            return;
        // In SQL a Null joined with || makes the whole text Null; IFNULL keeps the half that is
        // there.
        db::Recordset rs = database.openRecordset(
            QStringLiteral("SELECT IFNULL(Imie, '') || ' ' || IFNULL(nazwisko, '') FROM swpko WHERE Indkon = ? "
                           "ORDER BY nazwisko, Imie"),
            {indkon});
        for (; !rs.eof(); rs.moveNext())
            names.append(rs.field(0).toString());
    } catch (const db::Error &) {
        core::ErrorSkipped(QStringLiteral("WypelnijPrzedstawicieli"));
        return;
    }
    if (names.isEmpty())
        return;
    combo.clear();
    for (const QString &name : names)
        combo.addEntry(QString(), name);
}

void OdswiezPrzedstawicieli(WindowRegistry &windows)
{
    if (windows.find(QStringLiteral("dokSWPKO")) != nullptr)
        return;
    if (Kartoteka *list = windows.findAs<Kartoteka>(QStringLiteral("karSWPKO")))
        list->KarRefresh(false);
}


QString NazwaTerRejestr(qint32 indrte, db::Database &database)
{
    return firstText(QStringLiteral("SELECT nazwa FROM swrte WHERE Indrte = ?"), indrte, database);
}

QString RodzajKorRejestr(qint32 indrko, db::Database &database)
{
    return firstText(QStringLiteral("SELECT rodzaj FROM swrko WHERE Indrko = ?"), indrko, database);
}

}  // namespace kv::shell
