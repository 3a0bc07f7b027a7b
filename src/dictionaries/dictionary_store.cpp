/*
 * Holds the state behind a dictionary window: the rows of its list, the current row, the values in
 * the frame and what the user may do with them. load() fills the list and Odczyt() reads the
 * current entry into the frame; Zapisz() and Usun() write, reload the list and tell the rest of
 * the program. The row version kept by Odczyt() is checked again inside the transaction of a save
 * or a deletion, so another user's change is noticed before it is overwritten. The values are kept
 * in one list, the key at index 0 and property field i at i + 1, and nearly every method relies on
 * that shift.
 */
#include "dictionaries/dictionary_store.h"

#include "core/error_report.h"
#include "core/rights.h"
#include "core/locked_retry.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace kv::dictionaries {

namespace {

// A write that found the entry shown no longer stored as shown: it ends its transaction and tells.
struct NotAsShown {};

// Null matches only Null. Other keys are compared as text, so a number 7 read back from a saved
// record matches a "7" from the list whatever type each arrived in.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// A whole number of days as typed: blanks around it ignored, nothing else allowed, and small
// enough for the key field.
std::optional<qint32> wholeNumber(const QString &typed)
{
    // Parsing in 64 bits first lets the range be tested: "3000000000" parses but is above
    // 2147483647 and gives nothing. An empty text, "1.5" and "14 dni" fail in the parse itself,
    // while "-3" passes.
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

}  // namespace

// The set is taken from m_description because the parameter has been moved from by then. Versions
// are followed by rowid, so tables with text, number and compound keys are all tracked alike.
// Nothing is read from the database here; the values are only given their full size, which
// Odczyt() needs to assign them by index.
DictionaryStore::DictionaryStore(DictionaryDescription description, DictionaryServices services)
    : m_description(std::move(description)), m_services(std::move(services)), m_set(m_description.defaultSet)
{
    m_versions.table = m_description.table;
    m_versions.key = {QStringLiteral("rowid")};
    m_row.command.database = &m_services.database;
    m_row.command.dialogs = &m_services.dialogs;
    m_row.command.title = m_description.caption;
    m_row.command.seenIn = lists::SeenIn::Window;
    clearValues();
}

// Null stands for "no current row", and the methods that look up or reload entries rely on it.
QVariant DictionaryStore::listValue() const { return m_current >= 0 ? m_rows.at(m_current).key : QVariant(); }

// The order of the tests matters: a new entry with something typed in it counts as Changed, not as
// NewEntry.
FrameState DictionaryStore::state() const
{
    if (m_saveEnabled)
        return FrameState::Changed;
    if (m_newEntry)
        return FrameState::NewEntry;
    return m_propertiesEnabled ? FrameState::Viewing : FrameState::Empty;
}

// Goes by m_newEntry and not by state(), so the caption stays "Nowy wpis" after the user has begun
// to type.
QString DictionaryStore::frameCaption() const
{
    return m_newEntry ? QStringLiteral("Nowy wpis") : QStringLiteral("Właściwości");
}

// Asked anew at each call, so a change of rights is noticed without reopening the window. With no
// callback given, the window may be edited.
bool DictionaryStore::readOnly() const { return m_services.readOnly && m_services.readOnly(); }

// Gives the place named in error messages, such as "Waluty:Zapisz".
QString DictionaryStore::procedure(const char *name) const
{
    return m_description.caption + u':' + QLatin1StringView(name);
}

// Builds the list anew with one value for the key and one for each property field, so its size
// always fits the description. An unticked box is 0, while an empty number or date is an invalid
// QVariant, which is later stored as Null and not as 0.
void DictionaryStore::clearValues()
{
    m_values.clear();
    m_values.append(QString());
    for (const DictionaryField &f : std::as_const(m_description.fields)) {
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::RichText: m_values.append(QString()); break;
        case FieldKind::Check: m_values.append(0); break;
        case FieldKind::Number:
        case FieldKind::Date: m_values.append(QVariant()); break;
        }
    }
}

// Takes permissions away but does not give back Delete or Save. Callers therefore set those two
// flags first and call this last.
void DictionaryStore::applyRights()
{
    const bool viewOnly = readOnly();
    m_mayEdit = !viewOnly;
    m_newEnabled = !viewOnly;
    if (viewOnly) {
        m_deleteEnabled = false;
        m_saveEnabled = false;
    }
}

// If the list can't be read, the error is shown and the frame is still brought in line with
// whatever rows there are.
void DictionaryStore::load()
{
    ui::BusyCursor busy;
    m_keyEnabled = false;
    m_newEntry = false;
    m_saveEnabled = false;
    try {
        reloadRows(0);
    } catch (const std::exception &) {
        core::ErrorShow(procedure("Form_Load"));
    }
    Odczyt();
}

// Keeps the current row by its key, since its position may have moved. If the key is gone, the
// fallback position is limited to the new list: fallback 4 with four rows left gives row 3, and -1
// gives row 0. An empty list leaves no current row.
void DictionaryStore::reloadRows(int fallback)
{
    // Must be read before m_rows is replaced, as it looks the key up in the old rows.
    const QVariant keep = listValue();
    QList<ListRow> rows;
    db::Params params;
    if (!m_description.setField.isEmpty())
        params.append(m_set);
    // The rows are collected aside and swapped in only after the query ends, so an exception
    // leaves the old list and its current row untouched.
    m_services.database.forEachRow(m_description.listSql, params, [&rows](const QList<QVariant> &row) {
        rows.append({row.value(0), row.size() > 1 ? row.value(1).toString() : row.value(0).toString()});
        return true;
    });
    // m_current is cleared at once because its old index may lie outside the new list.
    m_rows = std::move(rows);
    m_current = -1;
    if (!keep.isNull())
        selectKey(keep);
    if (m_current < 0 && !m_rows.isEmpty())
        m_current = std::clamp(fallback, 0, int(m_rows.size()) - 1);
}

// Without a match the current row is left as it was, so a caller that must know the result sets
// m_current to -1 first, as reloadRows() does. Of equal keys the first wins.
void DictionaryStore::selectKey(const QVariant &key)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (sameKey(m_rows.at(i).key, key)) {
            m_current = i;
            return;
        }
    }
}

// Turns a missing key into a value that can be bound: an empty text for text keys and 0 for the
// others. A comparison with Null would never be true in SQL.
QVariant DictionaryStore::lookupKey(const QVariant &listKey) const
{
    if (m_description.keyKind == KeyKind::Text)
        return listKey.isNull() ? QString(QLatin1StringView("")) : listKey.toString();
    return m_current >= 0 && !listKey.isNull() ? listKey : QVariant(0);
}

// Reads the entry of the current row again and drops whatever was typed, which is why cancelling,
// refusing to save and giving up a new entry all end here.
void DictionaryStore::Odczyt()
{
    ui::BusyCursor busy;
    const DictionaryDescription &d = m_description;
    try {
        db::Params params;
        // With no current row, a description with firstRowWithoutCurrent gets no condition and so
        // reads the table's first row. The version read takes the same condition without its
        // leading " WHERE ", seven characters long, or "1 = 1" when there is none.
        const QString where = m_current < 0 && d.firstRowWithoutCurrent
                                  ? QString()
                                  : QStringLiteral(" WHERE ") + keyWhere(listValue(), params);
        // The version first: a save between the two reads is asked about once too often, never missed.
        m_row.read(m_versions, lists::RowKind::Entry, where.isEmpty() ? QStringLiteral("1 = 1") : where.mid(7), params);
        db::Recordset rs = m_services.database.openRecordset(
            QStringLiteral("SELECT * FROM ") + d.table + where + (where.isEmpty() ? QStringLiteral(" LIMIT 1") : QString()),
            params);
        // No such entry: the frame is emptied and locked, so that values of the entry shown before
        // can't be saved or deleted by mistake.
        if (rs.eof()) {
            m_deleteEnabled = false;
            clearValues();
            m_propertiesEnabled = false;
        } else {
            // A compound key has no box of its own; its parts are shown among the property fields,
            // so index 0 stays empty.
            m_values[0] = compound() ? QString() : lists::RstToText(rs.field(d.key.field)).toString();
            for (int i = 0; i < d.fields.size(); ++i) {
                const DictionaryField &f = d.fields.at(i);
                const db::Field field = rs.field(f.field);
                switch (f.kind) {
                case FieldKind::Text:
                case FieldKind::RichText: m_values[i + 1] = lists::RstToText(field).toString(); break;
                // A Null in the table is shown as an unticked box, and becomes a stored "no" at
                // the next save.
                case FieldKind::Check: m_values[i + 1] = !field.isNull() && field.toBool() ? 1 : 0; break;
                case FieldKind::Number:
                    m_values[i + 1] =
                        field.isNull() ? QVariant() : QVariant::fromValue(Money::fromDouble(field.toDouble()));
                    break;
                case FieldKind::Date:
                    m_values[i + 1] = field.isNull() ? QVariant() : QVariant(field.toDate());
                    break;
                }
            }
            m_propertiesEnabled = true;
            m_deleteEnabled = true;
        }
        // Runs for a found and a missing entry alike. applyRights() has to come last, since the
        // found entry has just turned Delete on even for a user who may only view.
        m_saveEnabled = false;
        m_newEntry = false;
        m_keyEnabled = false;
        applyRights();
    } catch (const std::exception &) {
        core::ErrorShow(procedure("Odczyt"));
        // After a failed read the frame may hold a mix of old and new values, so saving them is
        // turned off.
        m_saveEnabled = false;
    }
}

// For a new counter entry the box is empty and the key comes out as 0, a value used only to open
// the table; the real key is read from the record after the save.
QVariant DictionaryStore::keyToSave() const
{
    const QString typed = m_values.at(0).toString();
    switch (m_description.keyKind) {
    case KeyKind::Counter: return typed.trimmed().toLongLong();
    case KeyKind::Compound: return m_description.joinKey(fieldValues());
    case KeyKind::Text: return typed;
    case KeyKind::WholeNumber:
        if (const std::optional<qint32> n = wholeNumber(typed))
            return *n;
        // Zapisz() stops a wrong number typed for a new entry before this point, so this is left
        // for a key of an existing entry that doesn't read as a whole number.
        throw core::RuntimeError(3317, QStringLiteral("Liczba dni musi być liczbą całkowitą: \"") + typed + u'"',
                                 QString::fromUtf16(core::kDatabaseErrorSource));
    }
    return {};
}

// Copies the property fields into the record, which must already be in its add or edit state. The
// key of a non-compound entry is written by Zapisz() itself.
void DictionaryStore::setRecordFields(db::Recordset &rs) const
{
    const DictionaryDescription &d = m_description;
    // Without a catalogue the column types are unknown, and numbers are then written as doubles.
    const db::TableDef *table = m_services.database.catalog() ? m_services.database.catalog()->table(d.table) : nullptr;
    for (int i = 0; i < d.fields.size(); ++i) {
        const DictionaryField &f = d.fields.at(i);
        const QVariant &shown = m_values.at(i + 1);
        if (i < d.keyFieldCount && compound()) {
            // A key field is written once, when the entry is added.
            if (m_newEntry)
                rs.setValue(f.field, shown.isValid() ? d.keyParam(shown) : QVariant());
            continue;
        }
        // Stays invalid, and so is written as Null, unless one of the cases below finds something
        // to store. An empty number box takes this way.
        QVariant value;
        switch (f.kind) {
        case FieldKind::Text: value = lists::TextToRst(shown.toString()); break;
        case FieldKind::Check: value = shown.toInt() != 0; break;
        case FieldKind::RichText:
            // Never Null: an empty box is the RTF of an empty document.
            value = shown.toString().isEmpty() ? QVariant(richtext::writeRtfText(QTextDocument()))
                                               : QVariant(shown.toString());
            break;
        case FieldKind::Date: value = shown.toDate().isValid() ? QVariant(shown.toDate()) : QVariant(); break;
        case FieldKind::Number: {
            // A currency column gets the Money value as it is, which spares it a trip through a
            // binary fraction. Other number columns get a double.
            const db::ColumnDef *column = table ? table->column(f.field) : nullptr;
            if (shown.isValid() && column && column->type == db::ColumnType::Currency)
                value = shown;
            else if (shown.isValid())
                value = shown.value<Money>().toDouble();
            break;
        }
        }
        rs.setValue(f.field, value);
    }
}

// Returns true only when the entry was written. After most refusals the typed values stay for a
// correction; if the entry was deleted or replaced meanwhile, the frame shows the stored state
// instead. Checks that need no database come first, then the write is tried in a loop, and the
// list is reloaded after the commit.
bool DictionaryStore::Zapisz()
{
    if (readOnly()) {
        m_services.dialogs.message(core::viewOnlySaveMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    const DictionaryDescription &d = m_description;
    // One empty part is enough to stop the save without a message: a key of two fields with only
    // the first filled in is not saved.
    if (d.emptyKeyNotSaved && compound()) {
        for (int i = 0; i < d.keyFieldCount; ++i) {
            const QVariant &value = m_values.at(i + 1);
            if (!value.isValid() || value.isNull() || value.toString().isEmpty())
                return false;
        }
    }
    // A typed number key that is no whole number is the user's to correct, before anything is read.
    if (d.keyKind == KeyKind::WholeNumber && m_newEntry && !wholeNumber(m_values.at(0).toString())) {
        m_services.dialogs.message(QStringLiteral("Wprowadź w polu \"") + d.key.label +
                                       QStringLiteral("\" liczbę całkowitą (same cyfry)."),
                                   QString(), ui::Buttons::Ok, ui::Icon::Information);
        // Property fields count from 0, so -1 names the key box.
        m_focusField = -1;
        return false;
    }
    if (d.saveCheck) {
        if (const std::optional<QString> refusal = d.saveCheck(fieldValues())) {
            m_services.dialogs.message(*refusal, QString(), ui::Buttons::Ok, ui::Icon::Information);
            m_focusField = d.saveCheckField;
            return false;
        }
    }
    ui::BusyCursor busy;
    db::Database &database = m_services.database;
    // A box put in upper case when it is left is also put so when a save key is pressed in it.
    if (d.key.upperCase && m_newEntry)
        m_values[0] = m_values.at(0).toString().toUpper();
    // Unlike the key, these fields are changed for existing entries too.
    for (int i = 0; i < d.fields.size(); ++i) {
        if (d.fields.at(i).upperCase)
            m_values[i + 1] = m_values.at(i + 1).toString().toUpper();
    }
    QVariant savedKey;
    // A turn ends in success, in a return, or in another try after the user has chosen to retry or
    // to overwrite. The record is opened and filled again in each turn, because the table may have
    // changed while the question was on the screen.
    for (;;) {
        // What the transaction found instead of the entry shown (m_row.notAsShown): nothing written.
        try {
            // The entry is found by the values in the frame and not by the list's current row,
            // which chooseRow() has already moved when it asks for a save.
            const QVariant key = compound() ? d.joinKey(fieldValues()) : keyToSave();
            db::Params params;
            const QString where = compound() ? compoundWhere(fieldValues().mid(0, d.keyFieldCount), params)
                                             : d.key.field + QStringLiteral(" = ?");
            if (!compound())
                params = {key};
            // For swwks this gives "Indwks = ? AND Indprg = ?", with the key and then the set as
            // parameters. Without the set, an entry with the same symbol in another set could be
            // opened and overwritten.
            const QString inSet = where + setCondition(params);
            db::Recordset rs = database.openTable(d.table, inSet, params);
            if (m_newEntry) {
                rs.addNew();
                if (!d.setField.isEmpty())
                    rs.setValue(d.setField, m_set);
                // A counter key is left unset for the database to give, and compound key fields
                // are written by setRecordFields().
                if (d.keyKind != KeyKind::Counter && !compound())
                    rs.setValue(d.key.field, lists::TextToRst(key));
            } else {
                // An entry that was shown but can't be found any more was deleted by somebody
                // else. If none had been shown, there is nothing to compare with and the plain "no
                // current record" error is raised.
                if (rs.eof() && m_row.shown) {
                    m_row.notAsShown = lists::StoredRow{{lists::RowFate::Kind::Deleted}, {}, {}, {}};
                    throw NotAsShown();
                }
                if (rs.eof())
                    throw core::RuntimeError(3021, QStringLiteral("Brak bieżącego rekordu."),
                                             QString::fromUtf16(core::kDatabaseErrorSource));
                rs.edit();
            }
            setRecordFields(rs);
            // Checked before the write lock is taken: its message waits on nobody's save.
            if (database.catalog() == nullptr
                || !lists::RstCheck(*database.catalog(), d.dictionary(), rs, m_services.dialogs)) {
                // The pending add or edit is dropped, so the record goes no further and the values
                // remain in the frame.
                rs.cancelUpdate();
                return false;
            }
            // The version check and the update share this transaction, so nobody can save between
            // them. Every way out before commit() leaves the table unchanged.
            db::Transaction transaction(database);
            // The entry shown, as it was shown: not another entry saved under its key since it was
            // deleted, nor a change saved since by another user that the user was not asked about.
            if (!m_newEntry && !m_row.holds()) {
                markReplaced(inSet, params);
                throw NotAsShown();
            }
            rs.update();
            // The entry as this save left it is the one shown now.
            if (!m_newEntry)
                m_row.wrote();
            transaction.commit();
            // Told only after the commit has succeeded, so a failed commit does not pass for a
            // finished save.
            if (!m_newEntry)
                m_row.committed();
            // The number given to a new counter entry exists only now, in the record. It is needed
            // below to find the entry in the reloaded list.
            savedKey = m_newEntry && !compound() ? rs.value(d.key.field) : key;
        } catch (const NotAsShown &) {
            // Told once the transaction is over.
        } catch (const db::Error &error) {
            if (core::lockedByAnotherUser(error)) {
                // The busy pointer is put back before a question, here and below, so that the user
                // doesn't answer under an hourglass.
                busy.restore();
                if (core::askRetryLocked(m_services.dialogs, m_description.caption))
                    continue;
                return false;
            }
            if (error.code() != db::ErrorCode::Duplicate) {
                core::ErrorShow(procedure("Zapisz"));
                return false;
            }
            // A key or name the dictionary holds already is the user's to change: the entry stays as
            // typed for a correction.
            busy.restore();
            m_services.dialogs.message(core::ErrorText(core::ErrorSection(QString::fromUtf16(core::kDatabaseErrorSource)),
                                                       error.number()),
                                       QString(), ui::Buttons::Ok, ui::Icon::Warning);
            return false;
        } catch (const std::exception &) {
            core::ErrorShow(procedure("Zapisz"));
            return false;
        }
        // Nothing was found in the way, so the entry is saved and the loop is over.
        if (!m_row.notAsShown)
            break;
        busy.restore();
        nameShown();
        // A deleted or replaced entry leaves nothing to write over, so the user is only told. Just
        // an entry changed by a later save can be overwritten, and that is asked next.
        if (m_row.notAsShown->fate.kind != lists::RowFate::Kind::Saved) {
            m_services.dialogs.message(m_row.message(QStringLiteral("Nic nie zostało zmienione.")), m_description.caption,
                                       ui::Buttons::Ok, ui::Icon::Information);
            showAsStored();
            return false;
        }
        // No is the default button, so a hasty Enter doesn't discard the other user's changes.
        if (m_services.dialogs.message(m_row.message(QStringLiteral("Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?")),
                                       m_description.caption, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
            != ui::Button::Yes)
            return false;
        // The consent covers just the version the user was told about; it is compared in the next
        // turn of the loop.
        m_row.agreed = m_row.notAsShown->version;
    }
    m_saveEnabled = false;
    // Remembered here because Odczyt() clears m_newEntry.
    const bool wasNew = m_newEntry;
    try {
        // The entry is already stored, so a failure to reload the list is shown but does not turn
        // the result into false.
        reloadRows(m_current);
    } catch (const std::exception &) {
        core::ErrorShow(procedure("Zapisz"));
    }
    if (m_services.dictionaryChanged)
        m_services.dictionaryChanged(d.dictionary());
    // Reading the new entry back ends the new-entry state, locks its key and records its version,
    // without which a second save would have nothing to check against.
    if (wasNew) {
        // The saved entry becomes the list's current row by its key, so that of two entries of one
        // name the right one is shown.
        selectKey(savedKey);
        Odczyt();
    }
    m_deleteEnabled = true;
    return true;
}

// Deletes the current entry, or the one shown in its place, after checking in one transaction that
// it is still as shown and that no rule forbids it. No question is asked here before the deletion.
void DictionaryStore::Usun()
{
    if (readOnly()) {
        m_services.dialogs.message(core::viewOnlyDeleteMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    ui::BusyCursor busy;
    // A new entry is not stored yet, so deleting it means dropping what was typed and going back
    // to the current row.
    if (m_newEntry) {
        Odczyt();
        return;
    }
    const DictionaryDescription &d = m_description;
    // Without a current row only the entry shown in its place may go.
    const bool shownOnly = m_current < 0 && d.firstRowWithoutCurrent && compound() && m_deleteEnabled;
    if (m_current < 0 && !shownOnly)
        return;
    // With no current row the list has no key to give, so the key is joined from the fields in the
    // frame.
    const QVariant key = shownOnly ? d.joinKey(fieldValues()) : listValue();
    for (;;) {
        std::optional<QString> refusal;
        bool notAsShown = false;
        try {
            db::Transaction transaction(m_services.database);
            // The entry shown, as it was shown (a save the user agreed to write over is no leave to
            // delete it), and the rules read from it as it is stored.
            m_row.agreed = {};
            // The three steps depend on one another: the guard is asked only about an entry that
            // is still as shown, and the DELETE runs only if the guard is silent.
            notAsShown = !m_row.holds();
            db::Params params;
            const QString where =
                shownOnly ? compoundWhere(fieldValues().mid(0, d.keyFieldCount), params) : keyWhere(key, params);
            if (notAsShown)
                markReplaced(where, params);
            if (!notAsShown && d.deleteGuard)
                refusal = d.deleteGuard(m_services.database, key);
            if (!notAsShown && !refusal) {
                // The condition holds the whole key and, where the table has them, the set, so the
                // entry of the same symbol in another set stays.
                m_services.database.execute(QStringLiteral("DELETE FROM ") + d.table + QStringLiteral(" WHERE ") + where,
                                            params);
                transaction.commit();
            }
        } catch (const std::exception &e) {
            if (core::lockedByAnotherUser(e)) {
                busy.restore();
                if (core::askRetryLocked(m_services.dialogs, m_description.caption))
                    continue;
                return;
            }
            core::ErrorShow(procedure("Usun"));
            return;
        }
        // Messages are shown only from here on, after the transaction has ended, so the database
        // isn't held while the user reads.
        busy.restore();
        if (refusal) {
            m_services.dialogs.message(*refusal, QString(), ui::Buttons::Ok, ui::Icon::Information);
            return;
        }
        if (notAsShown) {
            nameShown();
            m_services.dialogs.message(m_row.message(m_row.gone() ? QStringLiteral("Nic nie zostało zmienione.")
                                                                  : QStringLiteral("Nic nie zostało zmienione: sprawdź go i "
                                                                                   "spróbuj ponownie.")),
                                       m_description.caption, ui::Buttons::Ok, ui::Icon::Information);
            showAsStored();
            return;
        }
        break;
    }
    // With rows A, B, C and B deleted at position 1, its key is no longer found and position 1 now
    // holds C. After deleting C at position 2 the fallback is limited to 1, which is B.
    try {
        // The next entry takes the deleted one's place.
        reloadRows(m_current);
    } catch (const std::exception &) {
        core::ErrorShow(procedure("Usun"));
    }
    if (m_services.dictionaryChanged)
        m_services.dictionaryChanged(d.dictionary());
    // Changes typed into the deleted entry have nowhere to go, so they are dropped before the next
    // entry is read.
    m_saveEnabled = false;
    Odczyt();
}

// The version is followed by rowid, so an entry deleted and entered again under the same key looks
// deleted. If a row is still found under the key, the fate becomes Replaced and the message can
// say so. Called inside the caller's transaction, with the condition the caller uses itself.
void DictionaryStore::markReplaced(const QString &where, const db::Params &params)
{
    if (m_row.notAsShown && m_row.notAsShown->fate.kind == lists::RowFate::Kind::Deleted
        && m_services.database.scalar(QStringLiteral("SELECT 1 FROM ") + m_description.table + QStringLiteral(" WHERE ") + where,
                                      params)
               .isValid())
        m_row.notAsShown->fate.kind = lists::RowFate::Kind::Replaced;
}

// Gives the shown entry its key as text for the message, so it must run before m_row.message() and
// before showAsStored() changes the values.
void DictionaryStore::nameShown()
{
    if (m_row.shown)
        m_row.shown->number = compound() ? m_description.joinKey(fieldValues()).toString() : m_values.at(0).toString();
}

// Drops the typed values and shows the table as it is now; if the entry is gone, its neighbour in
// the list takes its place.
void DictionaryStore::showAsStored()
{
    try {
        reloadRows(m_current);
    } catch (const std::exception &) {
        core::ErrorShow(procedure("Odczyt"));
    }
    m_saveEnabled = false;
    Odczyt();
}

// Unsaved changes are saved first without a question, and if that fails the window stays with
// them. The list's current row is left alone, so cancelling the new entry returns to it.
void DictionaryStore::Nowy()
{
    if (!m_newEnabled || readOnly())
        return;
    if (m_saveEnabled && !Zapisz())
        return;
    m_newEntry = true;
    m_propertiesEnabled = true;
    // Only a counter key stays locked, since the database gives it.
    m_keyEnabled = m_description.keyKind != KeyKind::Counter;
    clearValues();
    m_saveEnabled = false;
    // The proposal is made on a copy and taken over only when the function reports one, so a
    // half-filled proposal doesn't reach the frame.
    if (m_description.proposeNew) {
        QList<QVariant> fields = fieldValues();
        if (m_description.proposeNew(m_services.database, fields)) {
            setFieldValues(fields);
            m_saveEnabled = true;
        }
    }
}

// Lets the description work out other fields from the one just left. It is skipped when the frame
// is empty or may only be viewed, as the result would count as a change.
void DictionaryStore::fieldLeft(int field)
{
    if (!m_description.fieldLeft || !m_propertiesEnabled || !m_mayEdit)
        return;
    QList<QVariant> fields = fieldValues();
    if (m_description.fieldLeft(field, fields)) {
        setFieldValues(fields);
        m_saveEnabled = true;
    }
}

// Leaves out the key at index 0, so index i here is field i of the description.
QList<QVariant> DictionaryStore::fieldValues() const { return m_values.mid(1); }

// Takes as many values as fit: extra ones are ignored and missing ones keep their old value. The
// key is not touched.
void DictionaryStore::setFieldValues(const QList<QVariant> &fields)
{
    for (int i = 0; i < fields.size() && i + 1 < m_values.size(); ++i)
        m_values[i + 1] = fields.at(i);
}

// Two key fields a and b give "a = ? AND b = ?", with their values added to params in the same
// order. A list that is too short gives an invalid value for the missing part.
QString DictionaryStore::compoundWhere(const QList<QVariant> &keyValues, db::Params &params) const
{
    QStringList terms;
    for (int i = 0; i < m_description.keyFieldCount; ++i) {
        terms.append(m_description.fields.at(i).field + QStringLiteral(" = ?"));
        params.append(m_description.keyParam(keyValues.value(i)));
    }
    return terms.join(QStringLiteral(" AND "));
}

// Params must come in empty: a simple key replaces its content, while a compound key adds to it.
// The set is added only for simple keys.
QString DictionaryStore::keyWhere(const QVariant &listKey, db::Params &params) const
{
    if (compound())
        return compoundWhere(m_description.splitKey(m_current >= 0 ? listKey : QVariant()), params);
    params = {lookupKey(listKey)};
    return m_description.key.field + QStringLiteral(" = ?") + setCondition(params);
}

// Must be called after the key's value is in params, because its own question mark comes last in
// the condition. Tables without sets get an empty text and no parameter.
QString DictionaryStore::setCondition(QList<QVariant> &params) const
{
    if (m_description.setField.isEmpty())
        return {};
    params.append(m_set);
    return QStringLiteral(" AND ") + m_description.setField + QStringLiteral(" = ?");
}

// Refuses only when both hold: the user lacks set-up rights and the set is among those listed.
// Case is ignored, so "za" is refused like "ZA".
bool DictionaryStore::setRefused(const QString &set) const
{
    return m_services.noSetup && m_services.noSetup() && m_description.setupSets.contains(set, Qt::CaseInsensitive);
}

// Switches the window to another set of the same table. A refusal changes nothing and returns
// false; otherwise unsaved typing is dropped without a question, so a caller that wants it kept
// must save first.
bool DictionaryStore::UstawProgram(const QString &set, const QString &title)
{
    if (setRefused(set))
        return false;
    m_set = set;
    if (!title.isEmpty())
        m_description.caption = title;
    m_newEntry = false;
    m_saveEnabled = false;
    m_keyEnabled = false;
    clearValues();
    ui::BusyCursor busy;
    // Without this, reloadRows() would look for the old set's key in the new one and could stop at
    // an entry that merely has the same symbol.
    m_current = -1;
    try {
        reloadRows(0);
    } catch (const std::exception &) {
        core::ErrorShow(procedure("UstawProgram"));
    }
    Odczyt();
    return true;
}

// True means there was nothing to undo; false means that changes were just dropped and the stored
// entry is shown again.
bool DictionaryStore::Anuluj()
{
    if (!m_saveEnabled)
        return true;
    Odczyt();
    return false;
}

// The key is at index 0, so field settings are found at index - 1. A value is kept even when it
// does not turn Save on, either because its field is marked so or because the user may only view.
void DictionaryStore::setValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_values.size())
        return;
    m_values[index] = value;
    if (index > 0 && !m_description.fields.at(index - 1).changesEntry)
        return;
    if (m_mayEdit)
        m_saveEnabled = true;
}

ui::Button DictionaryStore::askToSave()
{
    return m_services.dialogs.message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                                      m_description.caption, ui::Buttons::YesNoCancel, ui::Icon::Question,
                                      ui::Button::Yes);
}

// Row -1 is allowed and means no current row. Choosing the row that is already current does
// nothing, so typed changes are not asked about.
void DictionaryStore::chooseRow(int row)
{
    if (row < -1 || row >= m_rows.size() || row == m_current)
        return;
    const int previous = m_current;
    // Moved before the question so that a save, which reloads the list and keeps its current key,
    // ends on the row the user chose.
    m_current = row;
    if (!m_saveEnabled) {
        Odczyt();
        return;
    }
    const ui::Button answer = askToSave();
    if (answer == ui::Button::Yes) {
        // Saving an existing entry keeps the list on the chosen row; a saved new entry becomes the
        // current row itself.
        if (Zapisz())
            Odczyt();
        else if (m_saveEnabled)
            m_current = previous;  // the changes stay, with the entry they were made to
        // (Dropped: the entry was gone since it was shown, and the frame shows the list as stored.)
    } else if (answer == ui::Button::No) {
        // Reading the chosen row overwrites the typed values, which is how they are discarded.
        Odczyt();
    } else {
        // Cancelled: the changes are still in the frame, so the list goes back to the entry they
        // belong to.
        m_current = previous;
    }
}

// True lets the window close. After Yes it closes only if the save succeeded, so a refused entry
// isn't lost; No closes without saving, and Cancel keeps the window open.
bool DictionaryStore::closeRequest()
{
    if (!m_saveEnabled)
        return true;
    const ui::Button answer = askToSave();
    if (answer == ui::Button::Yes)
        return Zapisz();
    return answer == ui::Button::No;
}

}  // namespace kv::dictionaries
