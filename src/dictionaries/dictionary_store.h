#pragma once

// The rules of a dictionary window without its widgets: the list of entries with its current
// row, the frame of the entry shown, and what the buttons, the list and the closing do to them.
//
// The frame is in one of four states:
//   empty     nothing to show: the property boxes are cleared and locked, Delete is off;
//   viewing   the list's current entry is shown: Delete is on, Save off;
//   new entry the boxes are cleared for an entry not yet in the table ("Nowy wpis");
//   changed   the boxes hold changes not saved: Save is on.
// The list's current row and the entry the frame shows are always the same entry, except while a
// new entry is entered: then the list stays on the row it was on before.
//
// A user who may only view gets New and Delete off in every state and Save never on, so the
// store never reaches the state changed and never asks a question.

#include "dictionaries/dictionary.h"
#include "lists/window_row.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kv::db {
class Database;
class Recordset;
}
namespace kv::ui {
class DialogService;
enum class Button;
}

namespace kv::dictionaries {

enum class FrameState { Empty, Viewing, NewEntry, Changed };

// One row of the list: the entry's key and its display text (a TAB parts two columns).
struct ListRow {
    QVariant key;
    QString text;
};

// What a store needs of the program.
struct DictionaryServices {
    db::Database &database;
    ui::DialogService &dialogs;
    // True when the user may only view: a rights level holding "P", or a read-only database.
    std::function<bool()> readOnly;
    // Called after every save and delete with the dictionary's upper-case table name, so that the
    // controls bound to the dictionary in every open window reload.
    std::function<void(const QString &dictionary)> dictionaryChanged;
    // True when the user's rights level holds "D" (no set-up): the description's set-up sets are
    // refused.
    std::function<bool()> noSetup;
};

class DictionaryStore {
public:
    DictionaryStore(DictionaryDescription description, DictionaryServices services);

    const DictionaryDescription &description() const { return m_description; }
    QString caption() const { return m_description.caption; }

    // ---- the list ----
    const QList<ListRow> &rows() const { return m_rows; }
    // The current row's position, -1 for none.
    int currentRow() const { return m_current; }
    bool hasCurrentRow() const { return m_current >= 0; }
    // The key of the current row; Null when there is none.
    QVariant listValue() const;

    // ---- the frame ----
    // What the boxes show: the key box first, then the property fields in the order of the
    // description. A text box holds a QString, a check box 0 or 1, a number box a kv::Money or
    // Null.
    const QList<QVariant> &values() const { return m_values; }
    FrameState state() const;
    bool isNewEntry() const { return m_newEntry; }
    // "Nowy wpis" while a new entry is entered, otherwise "Właściwości".
    QString frameCaption() const;
    bool saveEnabled() const { return m_saveEnabled; }
    bool deleteEnabled() const { return m_deleteEnabled; }
    bool newEnabled() const { return m_newEnabled; }
    // The property boxes may be typed in (all but the empty state).
    bool propertiesEnabled() const { return m_propertiesEnabled; }
    // The key box may be typed in: a typed key of a new entry.
    bool keyEnabled() const { return m_keyEnabled; }

    // ---- what the window does ----
    // Opening, and another database opened: the list is read again and its current entry shown;
    // changes not saved and a new entry are dropped without a question.
    void load();
    void BaseChange() { load(); }
    // Shows the list's current entry, or nothing.
    void Odczyt();
    // Writes the frame to the table; true when the row was written.
    bool Zapisz();
    // Deletes the list's current entry without a question; a new entry is only dropped.
    void Usun();
    // Starts a new entry, saving the changes first (without a question); nothing when that save
    // fails.
    void Nowy();
    // Drops the changes and shows the list's entry again; true when nothing was changed, so that
    // the window closes.
    bool Anuluj();
    // The user changed a box (0 the key box): the entry turns changed unless the user may only
    // view.
    void setValue(int index, const QVariant &value);
    // The user chose another row of the list. With changes not saved it asks whether to save them;
    // when the answer is Cancel or the save fails the list goes back to the row of the entry that
    // the frame still shows.
    void chooseRow(int row);
    // The window is asked to close: true when it may.
    bool closeRequest();
    // The box of property field `field` (0 the first property) was left.
    void fieldLeft(int field);
    // Narrows a dictionary of sets to the set `set` under the caption `title` (an empty title
    // keeps the caption): changes not saved are dropped without a question and the list shows
    // the set. The set stays across BaseChange. A set-up set asked for by a user without set-up
    // is refused: nothing changes and the result is false.
    bool UstawProgram(const QString &set, const QString &title);
    bool setRefused(const QString &set) const;
    // The property field whose box takes the focus after a save was refused by the check before
    // it, -1 for the key's box (once; nothing afterwards).
    std::optional<int> takeFocusField() { return std::exchange(m_focusField, std::nullopt); }
    QString set() const { return m_set; }
    ui::DialogService &dialogs() { return m_services.dialogs; }
    void setCaption(const QString &caption) { m_description.caption = caption; }

private:
    // Reads the list's rows again. The row of the current key stays current while it is listed;
    // otherwise the row at `fallback` (kept within the list), so a list with rows has a current
    // row.
    void reloadRows(int fallback);
    void selectKey(const QVariant &key);
    // The key an entry is sought by in the table: the list's value, or the key box's.
    QVariant lookupKey(const QVariant &listKey) const;
    QVariant keyToSave() const;
    bool compound() const { return m_description.keyKind == KeyKind::Compound; }
    // The condition finding the entry of a list key, its values appended to `params`.
    QString keyWhere(const QVariant &listKey, QList<QVariant> &params) const;
    QString compoundWhere(const QList<QVariant> &keyValues, QList<QVariant> &params) const;
    QList<QVariant> fieldValues() const;
    // The boxes' values into the record about to be written (a key field only into a new one).
    void setRecordFields(db::Recordset &rs) const;
    // " AND Indprg = ?" for a dictionary of sets, its value appended to `params`.
    QString setCondition(QList<QVariant> &params) const;
    void setFieldValues(const QList<QVariant> &fields);
    void clearValues();
    void applyRights();
    bool readOnly() const;
    ui::Button askToSave();
    // In a write's transaction that found the entry shown gone from its rowid: where "WHERE ..."
    // (its code, `where` with `params`) finds another entry stored under its code now, it is told as
    // replaced. (One that took its rowid too is told so by its identity.)
    void markReplaced(const QString &where, const QList<QVariant> &params);
    // "Wpis " and the key of the entry the frame shows, for what the user is told about it.
    // The entry shown named by its code, as the messages name it.
    void nameShown();
    // The list and the frame as stored now, the frame's changes dropped: after a save or delete
    // that found the entry shown gone or changed.
    void showAsStored();
    QString procedure(const char *name) const;

    DictionaryDescription m_description;
    DictionaryServices m_services;
    QList<ListRow> m_rows;
    int m_current = -1;
    QList<QVariant> m_values;
    // The stored entry the frame shows, as read when it was shown; a save and a delete act on it
    // alone. Null for a new entry or none.
    // How the entry shown is found again: by its rowid, its whole row its version.
    lists::VersionedTable m_versions;
    lists::WindowRow m_row;
    bool m_newEntry = false;
    bool m_saveEnabled = false;
    bool m_deleteEnabled = false;
    bool m_newEnabled = true;
    // The rights as read with the list: typing reads no database, the save and the delete judge
    // the rights again.
    bool m_mayEdit = true;
    bool m_propertiesEnabled = false;
    bool m_keyEnabled = false;
    QString m_set;
    std::optional<int> m_focusField;
};

}  // namespace kv::dictionaries
