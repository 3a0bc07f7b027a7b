#pragma once

// Text a user stored, shown as it was written. Qt takes a text that looks like HTML for rich
// text wherever it may (a label, a tooltip), draws its tags and reads the pictures it names from
// their files by itself, past the program's one way of reading files. A label that shows stored
// text is set to Qt::PlainText; a tooltip, which has no such setting, takes plainToolTip.

#include <QString>

namespace kv::ui {

// `text` as a tooltip shows it word for word: unchanged when Qt would take it as plain text,
// else escaped into rich text that keeps its spaces and line breaks.
QString plainToolTip(const QString &text);

}  // namespace kv::ui
