#include "contractors/contractor_store.h"

#include "core/error_report.h"
#include "core/locked_retry.h"
#include "lists/records.h"
#include "lists/shown_row_check.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <exception>

namespace kv::contractors {

namespace {

using lists::FieldValues;
using lists::TextToRst;

QVariant text(const QString &value) { return TextToRst(value); }

QString stamp(const StoreServices &services)
{
    const QDateTime now = services.clock->now();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

FieldValues contractorFields(const ContractorRecord &r, const QString &userSymbol, const QString &stampText)
{
    return {
        {QStringLiteral("symbol"), text(r.symbol)},
        {QStringLiteral("Aktywny"), r.aktywny ? -1 : 0},
        {QStringLiteral("Indgko"), r.indgko},
        {QStringLiteral("Poziom"), r.poziom},
        {QStringLiteral("Indfpl"), r.indfpl},
        {QStringLiteral("SymIde"), TextToRst(r.symIde)},
        {QStringLiteral("NumIde"), text(r.numIde)},
        {QStringLiteral("nazwa"), text(r.nazwa)},
        {QStringLiteral("Skrot"), text(r.skrot)},
        {QStringLiteral("Kod"), text(r.kod)},
        {QStringLiteral("Miejscowosc"), text(r.miejscowosc)},
        {QStringLiteral("Ulica"), text(r.ulica)},
        {QStringLiteral("Nrdomu"), text(r.nrdomu)},
        {QStringLiteral("Bank"), text(r.bank)},
        {QStringLiteral("RachLk"), text(r.rachLk)},
        {QStringLiteral("RachBank"), text(r.rachBank)},
        {QStringLiteral("Rachunek"), text(r.rachunek)},
        {QStringLiteral("TerDni"), paymentDaysOf(r.terDni)},
        {QStringLiteral("TerPlat"), paymentTermOf(r.terPlat)},
        {QStringLiteral("NumZew"), text(r.numZew)},
        {QStringLiteral("Telefon"), text(r.telefon)},
        {QStringLiteral("Faks"), text(r.faks)},
        {QStringLiteral("Www"), text(r.www)},
        {QStringLiteral("Email"), text(r.email)},
        {QStringLiteral("Uwagi"), text(r.uwagi)},
        {QStringLiteral("Indoso"), text(userSymbol)},
        {QStringLiteral("Datazap"), stampText},
    };
}

namespace {

FieldValues contractorFields(const ContractorRecord &r, const StoreServices &services)
{
    return contractorFields(r, services.userSymbol, stamp(services));
}

FieldValues representativeFields(const RepresentativeRecord &r, const StoreServices &services)
{
    return {
        {QStringLiteral("Indkon"), r.indkon},
        {QStringLiteral("Indgpk"), r.indgpk},
        {QStringLiteral("Imie"), text(r.imie)},
        {QStringLiteral("nazwisko"), text(r.nazwisko)},
        {QStringLiteral("Stanowisko"), text(r.stanowisko)},
        {QStringLiteral("Telefon"), text(r.telefon)},
        {QStringLiteral("Email"), text(r.email)},
        {QStringLiteral("Uwagi"), text(r.uwagi)},
        {QStringLiteral("Indoso"), text(services.userSymbol)},
        {QStringLiteral("Datazap"), stamp(services)},
    };
}

// The fields the contractor editor writes of a representative; a new one takes its contractor
// besides.
FieldValues inlineFields(const InlineRepresentative &entry, const StoreServices &services)
{
    return {{QStringLiteral("Imie"), text(entry.imie)},
            {QStringLiteral("nazwisko"), text(entry.nazwisko)},
            {QStringLiteral("Stanowisko"), text(entry.stanowisko)},
            {QStringLiteral("Telefon"), text(entry.telefon)},
            {QStringLiteral("Email"), text(entry.email)},
            {QStringLiteral("Indoso"), text(services.userSymbol)},
            {QStringLiteral("Datazap"), stamp(services)}};
}

// Inserts the row, or updates the row of that key; returns the row's key. Names come from the
// fixed field lists above; every value is bound.
qint32 writeRow(db::Database &database, const QString &table, const QString &keyField, qint32 key,
                const FieldValues &fields)
{
    QStringList names;
    db::Params values;
    for (const auto &[name, value] : fields) {
        names << name;
        values << value;
    }
    if (key <= 0) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        database.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
        return qint32(database.lastInsertId());
    }
    QStringList sets;
    for (const QString &name : names)
        sets << name + QStringLiteral(" = ?");
    values << key;
    // A row deleted meanwhile is not rewritten, and the save is no success.
    if (database.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyField),
                         values)
        == 0)
        throw db::Error(db::ErrorCode::NoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
    return key;
}

bool exists(db::Database &database, const QString &field, const QString &value)
{
    // The comparison is the column's own collation, so "ACME" finds "Acme".
    return database
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE %1 = ?)").arg(field), {value})
        .toBool();
}

// A contractor whose identification number has the same digits: "725-123-45-67" is the number
// "7251234567" written another way. A number without digits is compared as a text.
bool numberExists(db::Database &database, const QString &number)
{
    QString digits;
    for (const QChar c : number)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty())
        return exists(database, QStringLiteral("NumIde"), number);
    return database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE digits(NumIde) = ?)"), {digits}).toBool();
}

const lists::VersionedTable kContractorVersions{
    QStringLiteral("swkon"), {QStringLiteral("indkon")}, QStringLiteral("Indoso"), QStringLiteral("Datazap"), {}};
const lists::VersionedTable kRepresentativeVersions{
    QStringLiteral("swpko"), {QStringLiteral("Indpko")}, QStringLiteral("Indoso"), QStringLiteral("Datazap"), {}};

// One row of a save: its table, its key (0 for a new row), its fields and the version it was
// loaded in.
struct RowWrite {
    const lists::VersionedTable *versions;
    qint32 key;
    FieldValues fields;
    lists::RowVersion loaded;
    lists::RowKind kind;
    // Set to the first row's key when this row is inserted: a representative added with its
    // contractor, or saved again as a new one, belongs to it.
    QString ownerField = {};
    bool savedAsNew = false;
    lists::RowVersion written = {};
};

// Writes the rows (a new one for `key` 0) in order, in one transaction of their own. A stored
// row that another user saved since `loaded` is written over only when the user agrees, asked
// once the write lock is given back; every row is checked again before the next try. A row
// deleted meanwhile is written again as a new row, under a new key, only when the user agrees.
// An answer No, or a cancel while another user's write lock holds the save up, writes none of
// them. The rows' keys and versions are those written, or those loaded with the user's Yes to
// writing over another user's save kept (it covers that save alone).
SaveOutcome writeChecked(const StoreServices &services, QList<RowWrite> &rows, ui::BusyCursor &busy)
{
    for (;;) {
        qsizetype moved = -1;
        lists::RowVersion stored;
        try {
            db::Transaction transaction(services.database);
            for (qsizetype i = 0; i < rows.size() && moved < 0; ++i) {
                const RowWrite &row = rows.at(i);
                if (row.key <= 0)
                    continue;
                stored = lists::readRowVersion(services.database, *row.versions, {row.key});
                if (stored.isNull()
                    || lists::mustAskWriteOver(row.kind, QString::number(row.key), row.loaded, stored, services.userSymbol))
                    moved = i;
            }
            if (moved < 0) {
                QList<qint32> keys;
                QList<lists::RowVersion> written;
                for (const RowWrite &row : rows) {
                    FieldValues fields = row.fields;
                    if (row.key <= 0 && !row.ownerField.isEmpty())
                        fields.prepend({row.ownerField, keys.first()});
                    keys << writeRow(services.database, row.versions->table, row.versions->key.first(), row.key,
                                     fields);
                    written << lists::readRowVersion(services.database, *row.versions, {keys.last()});
                }
                transaction.commit();
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    rows[i].key = keys.at(i);
                    rows[i].written = written.at(i);
                }
                return SaveOutcome::Saved;
            }
        } catch (const std::exception &e) {
            if (!core::lockedByAnotherUser(e))
                throw;
            busy.restore();
            if (!core::askRetryLocked(services.dialogs))
                return SaveOutcome::Declined;
            continue;
        }
        busy.restore();
        RowWrite &row = rows[moved];
        if (stored.isNull()) {
            if (!lists::askSaveDeleted(services.dialogs, QString(), row.kind, QString::number(row.key)))
                return SaveOutcome::Declined;
            row.key = 0;
            row.loaded = {};
            row.savedAsNew = true;
            continue;
        }
        if (!lists::askWriteOver(services.dialogs, QString(), row.kind, QString::number(row.key), row.loaded, stored,
                                 services.userSymbol))
            return SaveOutcome::Declined;
    }
}

// The save's result for its first row, the saved representative as the second.
SaveResult resultOf(SaveOutcome outcome, const QList<RowWrite> &rows)
{
    const bool saved = outcome == SaveOutcome::Saved;
    SaveResult result{outcome, saved ? rows.first().key : 0, saved ? rows.first().written : rows.first().loaded,
                      rows.first().savedAsNew};
    if (rows.size() > 1) {
        result.representativeId = saved ? rows.at(1).key : 0;
        result.representativeLoaded = saved ? rows.at(1).written : rows.at(1).loaded;
    }
    return result;
}

bool confirmDuplicate(const StoreServices &services, const QString &text)
{
    return services.dialogs.message(text + QStringLiteral(" istnieje w bazie danych. Zapisać kontrahenta?"), QString(),
                                    ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
        == ui::Button::Yes;
}

}  // namespace

qint32 insertContractor(db::Database &database, const FieldValues &fields)
{
    return writeRow(database, QStringLiteral("swkon"), QStringLiteral("indkon"), 0, fields);
}

qint32 paymentDaysOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && end < 9 && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 128)
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

QString paymentTermOf(const QString &text)
{
    // Never Null: an empty term stays an empty text.
    return text.isEmpty() ? QStringLiteral("") : text.left(30);
}

SaveResult saveContractor(const StoreServices &services, const ContractorRecord &record,
                          const std::function<void()> &openGroups, const std::optional<InlineWrite> &representative)
{
    const QString procedure = services.caption + QStringLiteral(":KarZapisz");
    if (!record.indgko.isValid() || record.indgko.isNull()) {
        const ui::Button answer = services.dialogs.message(
            QStringLiteral("Brak danych w polu Grupa kontrahenta. Dane te pochodzą ze słownika. Chcesz teraz edytować słownik?"),
            QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
        if (answer == ui::Button::Yes && openGroups)
            openGroups();
        return {SaveOutcome::NoGroup, 0, record.loaded};
    }
    const bool isNew = record.indkon <= 0;
    try {
        if (isNew) {
            if (!record.numIde.isEmpty() && numberExists(services.database, record.numIde)
                && !confirmDuplicate(services, QStringLiteral("Kontrahent o podanym numerze identyfikacyjnym: ") + record.numIde))
                return {SaveOutcome::Declined, 0, record.loaded};
            if (!record.nazwa.isEmpty() && exists(services.database, QStringLiteral("nazwa"), record.nazwa)
                && !confirmDuplicate(services, QStringLiteral("Kontrahent o podanej nazwie: ") + record.nazwa))
                return {SaveOutcome::Declined, 0, record.loaded};
        }
        ui::BusyCursor busy;
        QList<RowWrite> rows{{&kContractorVersions, record.indkon, contractorFields(record, services), record.loaded,
                              lists::RowKind::Contractor}};
        if (representative)
            rows.append({&kRepresentativeVersions, representative->indpko,
                         inlineFields(representative->entry, services), representative->loaded,
                         lists::RowKind::Representative, QStringLiteral("Indkon")});
        const db::Catalog *catalog = services.database.catalog();
        if (catalog == nullptr
            || !lists::RstCheck(*catalog, QStringLiteral("SWKON"), rows.first().fields, services.dialogs))
            return {SaveOutcome::Refused, 0, record.loaded};
        // Checked before anything is written; a new one's contractor, a key, is never refused.
        if (representative && !lists::RstCheck(*catalog, QStringLiteral("SWPKO"), rows.last().fields, services.dialogs))
            return {SaveOutcome::Refused, 0, record.loaded};
        return resultOf(writeChecked(services, rows, busy), rows);
    } catch (const std::exception &) {
        core::ErrorShow(procedure);
        return {SaveOutcome::Failed, 0, record.loaded};
    }
}

SaveResult saveRepresentative(const StoreServices &services, const RepresentativeRecord &record,
                              const QString &procedure)
{
    try {
        ui::BusyCursor busy;
        QList<RowWrite> rows{{&kRepresentativeVersions, record.indpko, representativeFields(record, services),
                              record.loaded, lists::RowKind::Representative}};
        const db::Catalog *catalog = services.database.catalog();
        if (catalog == nullptr
            || !lists::RstCheck(*catalog, QStringLiteral("SWPKO"), rows.first().fields, services.dialogs))
            return {SaveOutcome::Refused, 0, record.loaded};
        return resultOf(writeChecked(services, rows, busy), rows);
    } catch (const std::exception &) {
        core::ErrorShow(services.caption + procedure);
        return {SaveOutcome::Failed, 0, record.loaded};
    }
}

lists::RowVersion readContractorVersion(db::Database &database, qint32 indkon)
{
    return lists::readRowVersion(database, kContractorVersions, {indkon});
}

lists::RowVersion readRepresentativeVersion(db::Database &database, qint32 indpko)
{
    return lists::readRowVersion(database, kRepresentativeVersions, {indpko});
}

namespace {

QVariant valueOrNull(const db::Field &field) { return field.isNull() ? QVariant() : field.value(); }

}  // namespace

std::optional<ContractorRecord> readContractor(db::Database &database, qint32 indkon)
{
    db::Recordset rs =
        database.openRecordset(QStringLiteral("SELECT * FROM swkon WHERE indkon = ?"), {indkon}, db::RecordsetType::ForwardOnly);
    if (rs.eof())
        return std::nullopt;
    const auto t = [&rs](const char *name) { return rs.field(QString::fromLatin1(name)).toString(); };
    ContractorRecord r;
    r.indkon = rs.field(QStringLiteral("indkon")).toInt();
    r.symbol = t("symbol");
    r.aktywny = rs.field(QStringLiteral("Aktywny")).toBool();
    r.indgko = valueOrNull(rs.field(QStringLiteral("Indgko")));
    r.poziom = rs.field(QStringLiteral("Poziom")).toInt();
    r.indfpl = valueOrNull(rs.field(QStringLiteral("Indfpl")));
    r.symIde = valueOrNull(rs.field(QStringLiteral("SymIde")));
    r.numIde = t("NumIde");
    r.nazwa = t("nazwa");
    r.skrot = t("Skrot");
    r.kod = t("Kod");
    r.miejscowosc = t("Miejscowosc");
    r.ulica = t("Ulica");
    r.nrdomu = t("Nrdomu");
    r.bank = t("Bank");
    r.rachLk = t("RachLk");
    r.rachBank = t("RachBank");
    r.rachunek = t("Rachunek");
    r.terDni = rs.isNull(QStringLiteral("TerDni")) ? QString() : QString::number(rs.field(QStringLiteral("TerDni")).toInt());
    r.terPlat = t("TerPlat");
    r.numZew = t("NumZew");
    r.telefon = t("Telefon");
    r.faks = t("Faks");
    r.www = t("Www");
    r.email = t("Email");
    r.uwagi = t("Uwagi");
    return r;
}

std::optional<RepresentativeRecord> readRepresentative(db::Database &database, qint32 indpko)
{
    db::Recordset rs =
        database.openRecordset(QStringLiteral("SELECT * FROM swpko WHERE Indpko = ?"), {indpko}, db::RecordsetType::ForwardOnly);
    if (rs.eof())
        return std::nullopt;
    const auto t = [&rs](const char *name) { return rs.field(QString::fromLatin1(name)).toString(); };
    RepresentativeRecord r;
    r.indpko = rs.field(QStringLiteral("Indpko")).toInt();
    r.indkon = rs.field(QStringLiteral("Indkon")).toInt();  // Null reads as 0: no contractor
    r.indgpk = valueOrNull(rs.field(QStringLiteral("Indgpk")));
    r.imie = t("Imie");
    r.nazwisko = t("nazwisko");
    r.stanowisko = t("Stanowisko");
    r.telefon = t("Telefon");
    r.email = t("Email");
    r.uwagi = t("Uwagi");
    return r;
}

InlineResult saveInlineRepresentative(const StoreServices &services, qint32 indkon, const InlineRepresentative &entry)
{
    if (entry.imie.isEmpty() && entry.nazwisko.isEmpty())
        return {InlineOutcome::Dropped, 0};
    // A representative without its contractor would be lost to the contractor's list.
    if (indkon <= 0)
        return {InlineOutcome::Waiting, 0};
    try {
        ui::BusyCursor busy;
        FieldValues fields = inlineFields(entry, services);
        fields.prepend({QStringLiteral("Indkon"), indkon});
        const db::Catalog *catalog = services.database.catalog();
        if (catalog == nullptr || !lists::RstCheck(*catalog, QStringLiteral("SWPKO"), fields, services.dialogs))
            return {InlineOutcome::Refused, 0};
        db::Transaction transaction(services.database);
        const qint32 id = writeRow(services.database, QStringLiteral("swpko"), QStringLiteral("Indpko"), 0, fields);
        transaction.commit();
        return {InlineOutcome::Written, id};
    } catch (const std::exception &) {
        core::ErrorShow(services.caption + QStringLiteral(":ZapiszPrzed"));
        return {InlineOutcome::Failed, 0};
    }
}

QString inlineListSql()
{
    return QStringLiteral("SELECT Indpko, IFNULL(nazwisko, '') || ' ' || IFNULL(Imie, '') FROM swpko WHERE Indkon = ? "
                          "ORDER BY nazwisko, Imie, Indpko");
}

namespace {

// Runs a delete's step, offering "Ponów" while another user holds the write lock; false when it
// did not run to its end (cancelled, or a failure reported under caption + `procedure`).
bool runDelete(const StoreServices &services, const QString &procedure, const std::function<void()> &step)
{
    for (;;) {
        try {
            ui::BusyCursor busy;
            step();
            return true;
        } catch (const std::exception &e) {
            if (core::lockedByAnotherUser(e)) {
                if (core::askRetryLocked(services.dialogs, QStringLiteral("Komunikat")))
                    continue;
                return false;
            }
            core::ErrorShow(services.caption + procedure);
            return false;
        }
    }
}

const QString kRepresentativeName = QStringLiteral("IFNULL(nazwisko, '') || ' ' || IFNULL(Imie, '')");
const QString kContractorName = QStringLiteral("nazwa");

// A contractor or representative as a list showed it: by its number, never given again.
lists::ShownRow shownRecord(const lists::VersionedTable &table, lists::RowKind kind, qint32 id)
{
    lists::ShownRow shown;
    shown.table = &table;
    shown.kind = kind;
    shown.key = {id};
    shown.number = QString::number(id);
    return shown;
}

// A list's command on it, ending what is told with `notDone`.
lists::ShownRowCommand recordCommand(const StoreServices &services, const QString &notDone)
{
    lists::ShownRowCommand command;
    command.database = &services.database;
    command.dialogs = &services.dialogs;
    command.title = QStringLiteral("Komunikat");
    command.notDone = notDone;
    return command;
}

// A list's delete (lists/shown_row_check.h): reads the row as stored with its name, asks
// `question` about it by that name (given in `name`), then, in one transaction where the row is
// still as asked about, runs `remove`, which gives false where a rule keeps the row (Refused,
// nothing written). A row gone or saved since is told in the editors' words.
DeleteOutcome deleteAsAsked(const StoreServices &services, const lists::VersionedTable &table, lists::RowKind kind, qint32 id,
                            const QString &nameColumn, const std::function<QString(const QString &)> &question,
                            const std::function<bool(db::Database &)> &remove, QString *name = nullptr)
{
    if (id <= 0)
        return DeleteOutcome::Kept;
    lists::ShownRow shown = shownRecord(table, kind, id);
    lists::ShownRowCommand command = recordCommand(services, QStringLiteral("Nic nie zostało usunięte."));
    command.read = {nameColumn};
    std::optional<lists::StoredRow> asked;
    if (!runDelete(services, QStringLiteral(":UsunClick"), [&] { asked = lists::checkShownRow(command, shown); }))
        return DeleteOutcome::Kept;
    if (!asked)
        return DeleteOutcome::Gone;
    const QString stored = asked->values.value(0).toString();
    if (name)
        *name = stored;
    if (services.dialogs.message(question(stored), QStringLiteral("Komunikat"), ui::Buttons::YesNo, ui::Icon::Question,
                                 ui::Button::No)
        != ui::Button::Yes)
        return DeleteOutcome::Kept;
    lists::ShownRowWrite written = lists::ShownRowWrite::GaveUp;
    if (!runDelete(services, QStringLiteral(":UsunClick"), [&] {
            written = lists::writeShownRow(command, shown, [&](const lists::StoredRow &) { return remove(services.database); });
        }))
        return DeleteOutcome::Kept;
    switch (written) {
    case lists::ShownRowWrite::Written: return DeleteOutcome::Deleted;
    case lists::ShownRowWrite::Refused: return DeleteOutcome::Refused;
    case lists::ShownRowWrite::Changed: return DeleteOutcome::Changed;
    case lists::ShownRowWrite::GaveUp: break;
    }
    return DeleteOutcome::Kept;
}

}  // namespace

namespace {

bool recordToOpen(const StoreServices &services, const lists::VersionedTable &table, lists::RowKind kind, qint32 id)
{
    lists::ShownRow shown = shownRecord(table, kind, id);
    lists::ShownRowCommand command = recordCommand(services, QStringLiteral("Nic nie zostało otwarte."));
    command.anyVersion = true;
    return lists::checkShownRow(command, shown).has_value();
}

}  // namespace

bool contractorToOpen(const StoreServices &services, qint32 indkon)
{
    return recordToOpen(services, kContractorVersions, lists::RowKind::Contractor, indkon);
}

bool representativeToOpen(const StoreServices &services, qint32 indpko)
{
    return recordToOpen(services, kRepresentativeVersions, lists::RowKind::Representative, indpko);
}

bool deleteRepresentativeNow(const StoreServices &services, qint32 indpko, const lists::RowVersion &loaded,
                             const QString &procedure)
{
    lists::ShownRow shown = shownRecord(kRepresentativeVersions, lists::RowKind::Representative, indpko);
    shown.seen = loaded;
    lists::ShownRowCommand command = recordCommand(services, QStringLiteral("Nic nie zostało usunięte."));
    command.seenIn = lists::SeenIn::Window;
    lists::ShownRowWrite written = lists::ShownRowWrite::GaveUp;
    if (!runDelete(services, procedure, [&] {
            written = lists::writeShownRow(command, shown, [&](const lists::StoredRow &) {
                services.database.execute(QStringLiteral("DELETE FROM swpko WHERE Indpko = ?"), {indpko});
                return true;
            });
        }))
        return false;
    return written == lists::ShownRowWrite::Written;
}

DeleteOutcome deleteRepresentative(const StoreServices &services, qint32 indpko)
{
    return deleteAsAsked(
        services, kRepresentativeVersions, lists::RowKind::Representative, indpko, kRepresentativeName,
        [](const QString &name) -> QString {
            return QStringLiteral("Przedstawiciel: ") + name + QStringLiteral("  zostanie usunięty. Usunąć przedstawiciela?");
        },
        [indpko](db::Database &database) {
            database.execute(QStringLiteral("DELETE FROM swpko WHERE Indpko = ?"), {indpko});
            return true;
        });
}

QStringList tablesReferringToContractors(db::Database &database)
{
    QStringList tables;
    const db::Catalog *catalog = database.catalog();
    if (catalog == nullptr)
        return tables;
    for (const db::TableDef &table : catalog->tables()) {
        if (table.name.compare(QStringLiteral("swkon"), Qt::CaseInsensitive) == 0
            || table.name.compare(QStringLiteral("swpko"), Qt::CaseInsensitive) == 0)
            continue;
        if (catalog->column(table.name, QStringLiteral("Indkon")) != nullptr)
            tables << table.name;
    }
    return tables;
}

DeleteOutcome deleteContractor(const StoreServices &services, qint32 indkon)
{
    QString name;
    const DeleteOutcome outcome = deleteAsAsked(
        services, kContractorVersions, lists::RowKind::Contractor, indkon, kContractorName,
        [](const QString &stored) -> QString { return QStringLiteral("Kontrahent: ") + stored + QStringLiteral(" zostanie usunięty. Usunąć kontrahenta?"); },
        [indkon](db::Database &database) {
            // A document that names the contractor keeps it: its seller would be lost, and the
            // purchase list, which joins the contractors, would hide it.
            for (const QString &table : tablesReferringToContractors(database)) {
                if (database.tableExists(table)
                    && database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE Indkon = ?)").arg(table), {indkon})
                           .toBool())
                    return false;
            }
            database.execute(QStringLiteral("DELETE FROM swkon WHERE indkon = ?"), {indkon});
            return true;
        },
        &name);
    // Said once the write lock is given back.
    if (outcome == DeleteOutcome::Refused) {
        services.dialogs.message(QStringLiteral("Kontrahent: ") + name + QStringLiteral(" występuje w dokumentach i nie może zostać usunięty."),
                                 QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Information);
        return DeleteOutcome::Kept;
    }
    return outcome;
}

grid::ListQuery contractorListQuery(bool activeOnly)
{
    grid::ListQuery q;
    q.from = QStringLiteral("swkon");
    q.joins << QStringLiteral("INNER JOIN swgko ON swkon.Indgko = swgko.Indgko");
    // The group is required and its foreign key keeps it (a group in use cannot be deleted): the
    // join drops no contractor, and a count reads the contractors alone.
    q.joinsKeepRows = true;
    q.columns = {
        {QStringLiteral("swkon.indkon"), QStringLiteral("Nr"), QStringLiteral("0")},
        {QStringLiteral("swkon.Aktywny"), QStringLiteral("Aktywny"), QStringLiteral("Yes/No")},
        {QStringLiteral("swgko.Nazwa"), QStringLiteral("Grupa")},
        {QStringLiteral("swkon.SymIde"), QStringLiteral("Identyfikator")},
        {QStringLiteral("swkon.NumIde"), QStringLiteral("Nr identyfikac.")},
        {QStringLiteral("swkon.symbol"), QStringLiteral("Symbol")},
        {QStringLiteral("swkon.nazwa"), QStringLiteral("Nazwa kontrahenta")},
        {QStringLiteral("swkon.Kod"), QStringLiteral("Kod")},
        {QStringLiteral("swkon.Miejscowosc"), QStringLiteral("Miejscowość")},
        {QStringLiteral("swkon.Ulica"), QStringLiteral("Ulica")},
        {QStringLiteral("swkon.Nrdomu"), QStringLiteral("Nr domu")},
        {QStringLiteral("swkon.Telefon"), QStringLiteral("Telefon")},
        {QStringLiteral("swkon.Faks"), QStringLiteral("Faks")},
        {QStringLiteral("swkon.Email"), QStringLiteral("Adres elektroniczny (E-Mail)")},
        {QStringLiteral("swkon.Www"), QStringLiteral("Strona www")},
        {QStringLiteral("swkon.Uwagi"), QStringLiteral("Notatki")},
        {QStringLiteral("swkon.Bank"), QStringLiteral("Bank")},
        {QStringLiteral("IFNULL(swkon.RachLk, '') || ' ' || IFNULL(swkon.RachBank, '') || ' ' || IFNULL(swkon.Rachunek, '')"),
         QStringLiteral("Nr rachunku bankowego")},
    };
    q.columns[0].notNull = true;
    q.columns[0].width = 50;
    q.columns[1].width = 55;
    q.columns[6].width = 220;
    q.key = {QStringLiteral("swkon.indkon")};
    if (activeOnly) {
        // The picker: symbol and name before the identifier, no notes, its own captions.
        const QList<grid::ListColumn> c = q.columns;
        q.columns = {c[0], c[1], c[2], c[5], c[6], c[3], c[4], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[16], c[17]};
        q.columns[6].caption = QStringLiteral("Nr identyfikacji");
        q.columns[13].caption = QStringLiteral("Adres poczty elektronicznej");
        q.columns[14].caption = QStringLiteral("Strona internetowa");
        q.columns[16].caption = QStringLiteral("Rachunek bankowy");
        q.conditions << grid::Condition{QStringLiteral("swkon.Aktywny <> 0"), {}};
    }
    return q;
}

namespace {

// A typed prefix as a filter on `expression`, whose text begins with the text of `column`: a
// LIKE match, and when the typed text is a plain prefix (no "*" or "?" before its end), also a
// range of the column in the Polish order, which an index of the column serves: every text that
// begins with the prefix sorts from the prefix itself up to the prefix followed by the last
// character of all. Where the range holds only such texts (a prefix of ASCII and Polish
// letters), it is the whole condition: a count reads the column's index alone, or compares the
// column without building the expression and matching a pattern on each row.
grid::Condition prefixCondition(const QString &column, const QString &expression, const QString &typed)
{
    grid::Condition like = grid::likeCondition(expression, typed + QStringLiteral("*"));
    QString prefix = typed;
    while (prefix.endsWith(u'*'))
        prefix.chop(1);
    if (prefix.isEmpty() || prefix.contains(u'*') || prefix.contains(u'?'))
        return like;
    const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    grid::Condition range{column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
                          db::Params{prefix, QString(prefix + last)}};
    if (db::polishRangeHoldsOnlyPrefix(prefix))
        return range;
    return {range.sql + QStringLiteral(" AND ") + like.sql, range.values + like.values};
}

}  // namespace

QList<BarCondition> contractorFilterConditions(const ContractorFilter &filter)
{
    QList<BarCondition> pieces;
    if (filter.group.isValid() && !filter.group.isNull())
        pieces << BarCondition{QStringLiteral("Grupa"), filter.groupName,
                               {QStringLiteral("swkon.Indgko = ?"), {filter.group}}};
    const auto prefix = [&pieces](const QString &label, const QString &expression, const QString &typed) {
        if (!typed.isEmpty())
            pieces << BarCondition{label, typed, grid::likeCondition(expression, typed + QStringLiteral("*"))};
    };
    prefix(QStringLiteral("Symbol"), QStringLiteral("swkon.symbol"), filter.symbol);
    if (!filter.name.isEmpty() && filter.name.at(0) >= u'0' && filter.name.at(0) <= u'9')
        prefix(QStringLiteral("NIP"), QStringLiteral("swkon.NumIde"), filter.name);
    else if (!filter.name.isEmpty())
        pieces << BarCondition{QStringLiteral("Nazwa"), filter.name,
                               prefixCondition(QStringLiteral("swkon.nazwa"), QStringLiteral("swkon.nazwa"), filter.name)};
    prefix(QStringLiteral("Miejscowość"), QStringLiteral("swkon.Miejscowosc"), filter.town);
    prefix(QStringLiteral("Ulica"), QStringLiteral("swkon.Ulica"), filter.street);
    return pieces;
}

grid::ListQuery representativeListQuery()
{
    grid::ListQuery q;
    q.from = QStringLiteral("swpko");
    q.joins << QStringLiteral("LEFT JOIN swgpk ON swpko.Indgpk = swgpk.Indgpk")
            << QStringLiteral("LEFT JOIN swkon ON swkon.indkon = swpko.Indkon");
    // Both join on the joined table's key: each representative is one row.
    q.joinsKeepRows = true;
    q.columns = {
        {QStringLiteral("swpko.Indpko"), QStringLiteral("Numer"), QStringLiteral("0")},
        {QStringLiteral("swgpk.Nazwa"), QStringLiteral("Grupa")},
        {QStringLiteral("swpko.Stanowisko"), QStringLiteral("Tytuł/Stanowisko")},
        {QStringLiteral("IFNULL(swpko.nazwisko, '') || ' ' || IFNULL(swpko.Imie, '')"), QStringLiteral("Nazwisko, Imię")},
        {QStringLiteral("swpko.Telefon"), QStringLiteral("Telefon przedstawiciela")},
        {QStringLiteral("swpko.Email"), QStringLiteral("E-Mail przedstawiciela")},
        {QStringLiteral("NULLIF(swpko.Indkon, 0)"), QStringLiteral("Nr kontrahenta")},  // 0: none
        {QStringLiteral("swkon.symbol"), QStringLiteral("Symbol kontrahenta")},
        {QStringLiteral("swkon.nazwa"), QStringLiteral("Nazwa kontrahenta")},
        {QStringLiteral("swkon.Kod"), QStringLiteral("Kod pocz. kontrahenta")},
        {QStringLiteral("swkon.Miejscowosc"), QStringLiteral("Miejscowość")},
        {QStringLiteral("swkon.Ulica"), QStringLiteral("Ulica")},
        {QStringLiteral("swkon.Nrdomu"), QStringLiteral("Nr domu")},
        {QStringLiteral("swkon.Telefon"), QStringLiteral("Telefon kontrahenta")},
        {QStringLiteral("swkon.Email"), QStringLiteral("Email kontrahenta")},
        {QStringLiteral("swpko.Uwagi"), QStringLiteral("Uwagi")},
    };
    q.columns[0].notNull = true;
    q.columns[0].width = 55;
    q.columns[3].width = 180;
    q.columns[6].format = QStringLiteral("0");
    q.columns[8].width = 200;
    q.key = {QStringLiteral("swpko.Indpko")};
    return q;
}

QList<BarCondition> representativeFilterConditions(const RepresentativeFilter &filter)
{
    QList<BarCondition> pieces;
    if (filter.group.isValid() && !filter.group.isNull())
        pieces << BarCondition{QStringLiteral("grupa"), filter.groupName,
                               {QStringLiteral("swpko.Indgpk = ?"), {filter.group}}};
    const auto prefix = [&pieces](const QString &label, const QString &expression, const QString &typed) {
        if (!typed.isEmpty())
            pieces << BarCondition{label, typed, grid::likeCondition(expression, typed + QStringLiteral("*"))};
    };
    prefix(QStringLiteral("Tytuł/Stanowisko"), QStringLiteral("swpko.Stanowisko"), filter.jobTitle);
    // The surname and the first name after a blank: a typed text without a blank begins the
    // surname itself. The surname has no index of its own: the list's pages, read in key order,
    // find a common surname's first rows at once, where a range on an index would read and join
    // every row of the surname before sorting them.
    const QString person = QStringLiteral("IFNULL(swpko.nazwisko, '') || ' ' || IFNULL(swpko.Imie, '')");
    if (!filter.surname.isEmpty() && !filter.surname.contains(u' '))
        pieces << BarCondition{QStringLiteral("Nazwisko"), filter.surname,
                               prefixCondition(QStringLiteral("swpko.nazwisko"), person, filter.surname)};
    else
        prefix(QStringLiteral("Nazwisko"), person, filter.surname);
    prefix(QStringLiteral("Nazwa kontrahenta"), QStringLiteral("swkon.nazwa"), filter.name);
    prefix(QStringLiteral("Uwagi"), QStringLiteral("swpko.Uwagi"), filter.notes);
    return pieces;
}

}  // namespace kv::contractors
