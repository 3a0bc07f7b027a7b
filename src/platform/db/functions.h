#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;

namespace kv::db {

// The leading number of a text, as the original's Val: blanks anywhere are skipped, then an
// optional sign, digits, one decimal point and an exponent; "12/03/2024" gives 12, "abc" 0.
// A whole number comes back as qint64, anything else as double.
QVariant val(QStringView text);

// The Polish case-insensitive order: letters compare without regard to case, each Polish
// letter sorts right after its base letter (Ł after L), digits and signs before letters.
// Two texts that differ only in case compare equal.
int polishCompare(QStringView a, QStringView b);
// Appends to `key` the bytes of a UTF-8 text whose plain byte order (then the shorter first) is
// the Polish order of the texts, as the collation "PL" compares them: a text sorts by such keys
// without the collation being asked for every comparison.
void appendPolishSortKey(const char *utf8, qsizetype length, QByteArray &key);

// Whether the Polish order keeps the texts that begin with `prefix` (letter case aside) apart
// from all others: every text from `prefix` up to `prefix` followed by U+10FFFF then begins with
// it. So it is when each character of the prefix is ASCII or a Polish letter, whose place in the
// order no other character takes but its other case; a foreign accented letter shares its place
// with the other accents of its base letter ("é" with "è").
bool polishRangeHoldsOnlyPrefix(QStringView prefix);

// LIKE with % and _ that folds the case of every letter, not only ASCII; escape, when not
// null, makes the next character literal.
bool likeMatch(QStringView pattern, QStringView text, QChar escape = QChar());

// A plain SQL identifier: an ASCII letter or "_", then ASCII letters, digits and "_".
bool isPlainIdentifier(QStringView name);

// Registers val(), digits() (the ASCII digits of a text, in order: "725-123-45-67" gives
// "7251234567"; Null stays Null), names_of(), like(), upper(), lower() and the collation "PL" on
// a connection. names_of(codes, table, key, name) shows a list of codes "3;13;" by the names
// of their rows in `table` ("SELECT name FROM table WHERE key = code"), in the Polish order,
// joined by ", "; a code without a row is left out, Null stays Null. The three names must be
// plain identifiers.
void registerFunctions(sqlite3 *handle);

}  // namespace kv::db
