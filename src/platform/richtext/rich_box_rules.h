#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QTextDocument;

namespace kv::richtext {

// The rules of the rich-text window that need no widgets.

constexpr int kFieldGroups = 7;

// The insert-field menus a caller hands to the rich-text window.
struct FieldMenu {
    QStringList groupNames;                        // captions of the group menus 1.., at most seven
    std::array<QStringList, kFieldGroups> fields;  // the field names of groups 1 to 7, in order
    QStringList dropDown;                          // the fields of all groups, in the definition's order
};

// Reads a field-menu definition: entries ended by ";" (the last one may lack it), each a group
// character, a comma and a name (the name starts at the third character). The entries of group
// "0" name the group menus in order (seven at most); the entries of groups "1" to "7" are the
// fields of those menus. Entries of other groups, and entries shorter than two characters, are
// skipped.
FieldMenu parseFieldMenu(const QString &definition);

// The text inserted for a field: "@" and its name.
QString fieldTag(const QString &name);

// The length of a document's text as the length limit counts it: each paragraph break counts as
// the two characters CR LF that it takes in plain text.
qsizetype textLength(const QTextDocument &document);

// The message refusing a text of `length` characters over `limit`; nothing when the text fits
// or there is no limit (0).
std::optional<QString> textLengthRefusal(qsizetype length, qint64 limit);

// The RTF source as the window hands it back: the dialog font "MS Shell Dlg" named "MS Sans Serif".
QString renameShellDialogFont(QString rtf);

}  // namespace kv::richtext
