#pragma once

// What tells one dictionary window from another: its table, its key, its property fields, the
// query of its list and its caption. One window class shows every dictionary from such a
// description. No widgets here.

#include "platform/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kv::db {
class Database;
}

namespace kv::dictionaries {

// How an entry's key comes about.
enum class KeyKind {
    Counter,      // given by the database when the entry is saved; shown locked
    Text,         // a symbol typed for a new entry, never changed afterwards
    WholeNumber,  // a whole number typed for a new entry, never changed afterwards
    Compound,     // the first keyFieldCount property fields together, typed for a new entry and
                  // locked afterwards; there is no key box
};

// The control a property field is edited in.
enum class FieldKind {
    Text,    // a text box of at most maxLength characters
    Check,   // a check box; the field is a Yes/No
    Number,  // a number box within minValue..maxValue, shown through mask
    Date,    // a date box; the value is a QDate, Null when the box is empty
    RichText,  // a rich-text box shown locked and edited in the rich-text window; the value is
               // the RTF source, an empty text for an empty box, which is stored as the RTF of
               // an empty document
};

struct DictionaryField {
    QString field;    // the column: "nazwa"
    QString control;  // the control's name: "txtNazwa"
    QString label;    // the label above the box, or the check box's own text
    FieldKind kind = FieldKind::Text;
    int maxLength = 0;         // text boxes: the most characters that can be typed
    int widthTwips = 3255;     // the box's width
    QString mask;              // number boxes
    std::optional<Money> minValue;
    std::optional<Money> maxValue;
    bool upperCase = false;    // the text is put in upper case when its box is left
    bool changesEntry = true;  // a change typed in the box enables Save
    QString fieldMenu;         // rich text: the insert-field menus offered by the editor
};

// A refusal to delete an entry: the message shown (information icon), or nothing when the entry
// may go.
using DeleteGuard = std::function<std::optional<QString>(db::Database &database, const QVariant &key)>;

struct DictionaryDescription {
    QString table;    // "swgpk"
    QString caption;  // "Grupy przedstawicieli"
    KeyKind keyKind = KeyKind::Counter;
    DictionaryField key;           // the key field and its box ("Indgpk", "txtIndgpk", "Numer grupy")
    QList<DictionaryField> fields;  // the property fields, in the order of the frame
    // The list: the key and the display text (a TAB in it shows two columns).
    QString listSql;
    DeleteGuard deleteGuard;

    // A compound key (KeyKind::Compound): how many leading property fields form it, the list's
    // key text split into their values, their values joined into the list's key text, and a
    // value as it is bound to its field in SQL.
    int keyFieldCount = 0;
    std::function<QList<QVariant>(const QVariant &listValue)> splitKey;
    std::function<QVariant(const QList<QVariant> &fieldValues)> joinKey;
    std::function<QVariant(const QVariant &fieldValue)> keyParam;
    // New: fills the property fields with a proposal; true when something was proposed (it
    // counts as a change). Never reports an error.
    std::function<bool(db::Database &database, QList<QVariant> &fieldValues)> proposeNew;
    // The box of a property field was left; true when the fields were changed by it.
    std::function<bool(int field, QList<QVariant> &fieldValues)> fieldLeft;
    // A table of several sets of entries: the field naming the set and the set shown until a
    // caller narrows the window to another (UstawProgram). The list's query then takes the set
    // as its one parameter.
    QString setField;
    QString defaultSet;
    // The sets a rights level with "D" (no set-up) may not see or change; its other sets stay open.
    QStringList setupSets;
    // A check before a save: the message (information icon) that refuses it, or nothing; after
    // the message the box of property field `saveCheckField` takes the focus.
    std::function<std::optional<QString>(const QList<QVariant> &fieldValues)> saveCheck;
    int saveCheckField = 0;
    // A save with an empty key field does nothing and says nothing.
    bool emptyKeyNotSaved = false;
    // With no current row in the list the frame shows the table's first row; Delete then removes
    // that row.
    bool firstRowWithoutCurrent = false;

    // "SWGPK": the name given to the record check and to the reload of bound controls.
    QString dictionary() const { return table.toUpper(); }
    // "sloSWGPK": the window's name.
    QString windowName() const { return QStringLiteral("slo") + dictionary(); }
};

// The dictionaries of this folder: the code tables of the "Słownik" menu, then the ones opened
// by other commands and editors (statistical classifications, own bank accounts, purchase
// document kinds, accounting markers, document templates, holidays, accounting periods).
QList<DictionaryDescription> dictionaryDescriptions();
// The description of a window ("sloSWGPK", any case); nothing for an unknown name.
std::optional<DictionaryDescription> findDictionary(const QString &windowName);

}  // namespace kv::dictionaries
