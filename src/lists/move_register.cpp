/*
 * Moves or copies one document into another register of its kind, and lists the registers it can
 * go to. A table of names per document list supplies the SQL, so one code path serves all three
 * lists. The move hands a write step to tryShownRow, which runs it against the stored row; the
 * step checks the target register, the rights and the period, takes the next number and only then
 * changes the document and the rows that depend on it. Refusals, stale rows and errors come back
 * as separate fields of the result.
 */
#include "lists/move_register.h"

#include "core/locked_retry.h"
#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "schema/schema.h"
#include "shell/stored_register.h"

#include <algorithm>
#include <array>

namespace kv::lists {

namespace {

// The names are put straight into SQL text, so they must stay constants of the program and never
// come from input.
struct ListTables {
    const char16_t *window;
    const char16_t *document;   // document table
    const char16_t *key;        // register id column
    const char16_t *registers;  // register table
    const char16_t *attachment;  // dblnk.tablica
    shell::RegisterKind kind;
};

// The order must match the enumerators of DocumentList, because the enum value is the index:
// Purchase is 2 and so finds zadok. A new list needs its entry at the same position in both.
const std::array<ListTables, 3> kTables = {{
    {u"karKVKOR", u"kvkor", u"Indrko", u"swrko", u"KVKOR", shell::RegisterKind::Correspondence},
    {u"karKVUPO", u"kvupo", u"Indrup", u"swrup", u"KVUPO", shell::RegisterKind::OtherDocuments},
    {u"karZADOK", u"zadok", u"Indrza", u"swrza", u"ZADOK", shell::RegisterKind::Purchase},
}};

// A value outside the table makes at() throw instead of reading past the array.
const ListTables &tablesOf(DocumentList list) { return kTables.at(static_cast<size_t>(list)); }

QString str(const char16_t *s) { return QString::fromUtf16(s); }

// The list's documents as their versions are read: by register and number, moving between
// registers with their identity. The closing mark is left out: a closed document is refused on
// its own.
VersionedTable versionsOf(const ListTables &t)
{
    return VersionedTable{str(t.document), {str(t.key), QStringLiteral("Numer")}, QStringLiteral("Indoso"), QStringLiteral("Datazap"),
                          {QStringLiteral("wskzam")}, {}, {}, str(t.registers)};
}

// The values a moved or copied row takes in place of its own, by column name.
struct Replacement {
    QString column;
    QVariant value;
};

// INSERT INTO table (every stored column) SELECT the same columns, with the replacements bound
// in place of their columns, FROM table WHERE `where`. Column names come from the program's
// own table definitions. A copy is a row of its own: the engine gives it its own identity and
// version.
int copyRows(db::Database &database, const QString &table, const QList<Replacement> &replacements, const QString &where,
             const db::Params &whereValues, const QStringList &skipped = {})
{
    const db::TableDef *def = schema::catalog().table(table);
    if (!def)
        throw db::Error(db::ErrorCode::Other, QStringLiteral("Brak definicji tabeli %1.").arg(table));
    QStringList columns, items;
    db::Params values;
    for (const db::ColumnDef &c : def->columns) {
        // These columns are left out of both lists, so the new row does not repeat the source's
        // values for them.
        if (c.isGenerated() || c.type == db::ColumnType::Identity || c.type == db::ColumnType::Version
            || skipped.contains(c.name, Qt::CaseInsensitive))
            continue;
        columns << db::quoteIdentifier(c.name);
        // The name is compared without regard to case. A replacement whose column the table lacks
        // is simply not used, which lets one list of replacements serve several tables.
        const auto replaced = std::find_if(replacements.cbegin(), replacements.cend(), [&c](const Replacement &r) {
            return r.column.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (replaced == replacements.cend()) {
            items << db::quoteIdentifier(c.name);
        } else {
            // Values are bound in the order of the table's columns, not in the order of the
            // replacements. For columns A, B, C with B replaced, the statement reads SELECT A, ?,
            // C and values holds B's new value.
            items << QStringLiteral("?");
            values << replaced->value;
        }
    }
    // The SELECT placeholders come before those of the WHERE, so whereValues must be joined last.
    return database.execute(QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table) + QStringLiteral(" (") +
                                columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + items.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM ") + db::quoteIdentifier(table) + QStringLiteral(" WHERE ") + where,
                            values + whereValues);
}

}  // namespace

// The name must match exactly, including case; the position found becomes the enum value.
std::optional<DocumentList> documentListOfWindow(const QString &windowName)
{
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (windowName == str(kTables.at(i).window))
            return static_cast<DocumentList>(i);
    }
    return std::nullopt;
}

shell::RegisterKind registerKindOf(DocumentList list) { return tablesOf(list).kind; }

QString closedDocumentMessage()
{
    return QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                          "miesiąca) i spróbuj ponownie.");
}

QString otherUsersDocumentMessage()
{
    return QStringLiteral("Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
}

QString noTargetNumberMessage()
{
    return QStringLiteral("Rejestr docelowy nie nadaje numeru dokumentowi. Sprawdź sposób numeracji rejestru - menu Narzędzia "
                          "polecenie Parametry rejestru.");
}

// Uses the same table description as the move itself, so that the two versions can be compared.
RowVersion readMoveVersion(db::Database &database, const MoveRequest &request)
{
    return readRowVersion(database, versionsOf(tablesOf(request.list)), {request.sourceRegister, request.number});
}

// Returns with done false and no message when a right or the period check fails at the start.
// After that, tryShownRow calls the write step below with the stored source row, and what the step
// leaves in the result tells why nothing was written.
MoveResult PrzeniesDoRejestru(db::Database &database, const MoveRequest &r)
{
    MoveResult result;
    // Whoever calls, a register the user may only view gives nothing away and takes nothing in.
    if (!r.mayEditRegister || !r.mayEditRegister(r.sourceRegister) || !r.mayEditRegister(r.targetRegister))
        return result;
    // An absent periodDefined skips this check, whereas an absent mayEditRegister above refuses
    // everything.
    if (r.periodDefined && !r.periodDefined(r.today))
        return result;
    const ListTables &t = tablesOf(r.list);
    const QString document = str(t.document), key = str(t.key);
    const VersionedTable versions = versionsOf(t);
    ShownRow shown = shownInRegister(versions, RowKind::Document, r.sourceRegister, r.number, r.identity, r.shownVersion,
                                     r.shownVersionExpression);
    // The version found when the command started goes in beside the one the list page read; a
    // request may carry either.
    shown.seen = r.version;
    ShownRowCommand command;
    command.database = &database;
    command.notDone = r.move ? QStringLiteral("Dokumentu nie przeniesiono.") : QStringLiteral("Dokumentu nie skopiowano.");
    command.userSymbol = r.userSymbol;
    // The rights and rules are read with the document the list showed, under the write lock.
    command.read = {QStringLiteral("IFNULL(wskzam, 0)"), QStringLiteral("Indoso")};
    // Rolled back unless it commits.
    const auto write = [&](const StoredRow &source) {
        // Comes first, because the period and numbering checks below need a target register that
        // still exists. registerGone is kept apart from refusal so that the caller can offer the
        // registers anew.
        if (const shell::RegisterCheck target = shell::checkRegister(database, t.kind, r.targetRegister, r.targetStored);
            !target.holds()) {
            result.registerGone = target.message(r.targetName, command.notDone);
            return false;
        }
        // The positions follow command.read: 0 is wskzam, with null read as 0, and 1 is Indoso.
        if (source.values.at(0).toLongLong() != 0) {
            result.refusal = closedDocumentMessage();
            return false;
        }
        // Compared with the symbol stored now, not with what the list showed.
        if (r.editOwnOnly && source.values.at(1).toString() != r.userSymbol) {
            result.refusal = otherUsersDocumentMessage();
            return false;
        }
        // Asks about the target register and today's month, since the document takes today's date
        // there. The source side is covered by the wskzam test above.
        if (shell::ZamknietyRejestr(database, t.kind, r.targetRegister, quint8(r.today.month()), qint16(r.today.year()))) {
            result.refusal = shell::closedPeriodMessage(database, t.kind, r.targetRegister, r.today);
            return false;
        }
        // Taken under the write lock: nobody else can take it before the commit.
        const QString number = shell::NumerNastepny(database, t.kind, r.targetRegister, r.today);
        // Tested before the first write, so a register that gives no number leaves nothing to
        // undo.
        if (!shell::isValidNumber(number)) {
            result.refusal = noTargetNumberMessage();
            return false;
        }
        // Data, Miesiac and Rok are all taken from r.today and must agree: a day in March gives
        // Miesiac 3. The same list serves the document and its zapoz rows when copying.
        const QList<Replacement> dated = {{key, r.targetRegister},
                                          {QStringLiteral("Numer"), number},
                                          {QStringLiteral("Data"), r.today},
                                          {QStringLiteral("Miesiac"), r.today.month()},
                                          {QStringLiteral("Rok"), r.today.year()}};
        // Holds the old key, for the WHERE placeholders; it is appended after the SET values.
        const db::Params sourceKey{r.sourceRegister, r.number};
        // The dblnk table serves all three lists, so register and number alone could match another
        // list's attachments; tablica tells them apart.
        const QString attachmentWhere = QStringLiteral("tablica = ? AND rejestr = ? AND Numer = ?");
        const db::Params attachmentKey{str(t.attachment), r.sourceRegister, r.number};
        if (r.move) {
            // A purchase document's amounts follow its key by the reference's cascade; their dates
            // are set after it.
            database.execute(QStringLiteral("UPDATE ") + document + QStringLiteral(" SET ") + key +
                                 QStringLiteral(" = ?, Numer = ?, Data = ?, Miesiac = ?, Rok = ?, Indoso = ? WHERE ") + key +
                                 QStringLiteral(" = ? AND Numer = ?"),
                             db::Params{r.targetRegister, number, r.today, r.today.month(), r.today.year(), r.userSymbol} + sourceKey);
            // The WHERE names the new key, because the cascade of the update above has already
            // carried these rows over. Run before that update, it would look for a key the rows do
            // not have yet.
            if (r.list == DocumentList::Purchase)
                database.execute(QStringLiteral("UPDATE zapoz SET Data = ?, Miesiac = ?, Rok = ? WHERE Indrza = ? AND Numer = ?"),
                                 {r.today, r.today.month(), r.today.year(), r.targetRegister, number});
            // The new register and number fill the SET part first, then attachmentKey finds the
            // rows still under the old key.
            database.execute(QStringLiteral("UPDATE dblnk SET rejestr = ?, Numer = ? WHERE ") + attachmentWhere,
                             db::Params{r.targetRegister, number} + attachmentKey);
            // Replies and answered entries that named the moved entry name it again.
            if (r.list == DocumentList::Correspondence) {
                // Each prefix replaces every %1, so Odp gives OdpIndrko and OdpNumer. Without this
                // step, entries pointing at the old register and number would no longer find the
                // moved one.
                for (const QString &link : {QStringLiteral("Odp"), QStringLiteral("Wym")})
                    database.execute(QStringLiteral("UPDATE kvkor SET %1Indrko = ?, %1Numer = ? WHERE %1Indrko = ? AND %1Numer = ?").arg(link),
                                     db::Params{r.targetRegister, number} + sourceKey);
            }
        } else {
            // The copy belongs to the user who makes it and starts open, with wskzam 0 even where
            // the source held null.
            QList<Replacement> copied = dated;
            copied << Replacement{QStringLiteral("Indoso"), r.userSymbol} << Replacement{QStringLiteral("wskzam"), 0};
            // Clears the Wym link in the copy, so that it does not claim the source's link as its
            // own.
            if (r.list == DocumentList::Correspondence)
                copied << Replacement{QStringLiteral("WymIndrko"), QVariant()} << Replacement{QStringLiteral("WymNumer"), QVariant()};
            // The document goes in before its zapoz rows, because those refer to it by register
            // and number.
            copyRows(database, document, copied, key + QStringLiteral(" = ? AND Numer = ?"), sourceKey);
            if (r.list == DocumentList::Purchase)
                copyRows(database, QStringLiteral("zapoz"), dated, QStringLiteral("Indrza = ? AND Numer = ?"), sourceKey);
            // The tablica value is copied unchanged, since the copy stays in the same document
            // table. Leaving out serial keeps the source rows' values from being repeated.
            copyRows(database, QStringLiteral("dblnk"),
                     {{QStringLiteral("rejestr"), r.targetRegister}, {QStringLiteral("Numer"), number}}, attachmentWhere, attachmentKey,
                     {QStringLiteral("serial")});
        }
        // Set inside the step, before the outcome is known, so the code after the try clears it
        // again when nothing was written.
        result.newNumber = number;
        return true;
    };
    try {
        // Database errors raised in the step also pass through here to the catch below, so a
        // caller gets them in the result and not as an exception.
        const ShownRowTry tried = tryShownRow(command, shown, write);
        result.done = tried.written;
        if (!tried.written)
            result.newNumber.clear();
        // A refusal on an unchanged row leaves stale empty; it is filled when the stored row is no
        // longer as the list showed it.
        if (tried.stored.fate.kind != RowFate::Kind::AsSeen)
            result.stale = shownRowMessage(command, shown, tried.stored);
    } catch (const std::exception &e) {
        // A number must not reach the caller when the transaction failed, even if the step had
        // already set it.
        result.newNumber.clear();
        result.error = QString::fromLocal8Bit(e.what());
        result.locked = core::lockedByAnotherUser(e);
    }
    return result;
}

QString registerNameOf(db::Database &database, DocumentList list, qint32 id)
{
    const ListTables &t = tablesOf(list);
    // The table and its key are the program's own names.
    return database.scalar(QStringLiteral("SELECT nazwa FROM ") + str(t.registers) + QStringLiteral(" WHERE ") + str(t.key)
                               + QStringLiteral(" = ?"),
                           {id})
        .toString();
}

// Reads the other registers of the active one's rodzaj, then drops those the user may not edit. If
// the active register is not stored, the subquery gives null, the comparison matches nothing and
// the list is empty. Without userMayEdit all the registers read are kept.
QList<RegisterChoice> WypelnijMenuRejestrow(db::Database &database, DocumentList list, qint32 activeRegister,
                                             const std::function<bool(qint32 registerId)> &userMayEdit)
{
    const ListTables &t = tablesOf(list);
    const QString registers = str(t.registers), key = str(t.key);
    QList<RegisterChoice> out;
    // Each with its whole row, as a move into it compares it.
    database.forEachRow(QStringLiteral("SELECT ") + key + QStringLiteral(", nazwa, r.* FROM ") + registers + QStringLiteral(" r WHERE ") + key
                            + QStringLiteral(" <> ? AND rodzaj = (SELECT rodzaj FROM ") + registers + QStringLiteral(" WHERE ") + key
                            + QStringLiteral(" = ?) ORDER BY nazwa"),
                        {activeRegister, activeRegister}, [&out](const QList<QVariant> &row) {
                            // The first two values are the key and nazwa, so mid(2) leaves just
                            // the r.* part, the whole register row from which the version is made.
                            out << RegisterChoice{row.at(0).toInt(), row.at(1).toString(), shell::registerVersionOf(row.mid(2))};
                            return true;
                        });
    // The rights are read once the rows are.
    if (userMayEdit)
        out.removeIf([&userMayEdit](const RegisterChoice &c) { return !userMayEdit(c.id); });
    return out;
}

}  // namespace kv::lists
