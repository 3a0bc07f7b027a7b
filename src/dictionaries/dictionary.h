#pragma once

// What tells one dictionary window from another: its table, its key, its property fields, the
// query of its list and its caption. One window class shows every dictionary from such a
// description. No widgets here.

#include "platform/db/money.h"

#include <QList>
#include <QString>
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
};

// The control a property field is edited in.
enum class FieldKind {
    Text,    // a text box of at most maxLength characters
    Check,   // a check box; the field is a Yes/No
    Number,  // a number box within minValue..maxValue, shown through mask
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

    // "SWGPK": the name given to the record check and to the reload of bound controls.
    QString slownik() const { return table.toUpper(); }
    // "sloSWGPK": the window's name.
    QString windowName() const { return QStringLiteral("slo") + slownik(); }
};

// The dictionaries of this folder, in the order of the "Słownik" menu.
QList<DictionaryDescription> dictionaryDescriptions();
// The description of a window ("sloSWGPK", any case); nothing for an unknown name.
std::optional<DictionaryDescription> findDictionary(const QString &windowName);

}  // namespace kv::dictionaries
