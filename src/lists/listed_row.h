#pragma once

// A command given on a row of a register's list acts on the document the row showed: the one of
// the identity the list read with the row (ListQuery::carried). Where the document stored under
// the row's register and number is no longer that one, or another user saved it since the command
// found it, the command writes nothing, tells the user what became of the document in the words
// the editors use, and the list is read again. No widgets here.

#include "lists/row_version.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kv::lists {

// What became of the document a list row showed.
struct ListedDocumentFate {
    enum class Kind {
        Deleted,   // no document holds its identity
        Replaced,  // deleted, and its number given to another document since
        Moved,     // stored under another register or number: `place`
        Saved,     // stored where it was, saved by another user since the command found it
    };
    Kind kind = Kind::Deleted;
    RowPlace place;
};

// True when `stored`, the row stored now under the key the list showed the row by, is not the
// document of the identity the list showed: none is stored there, or another one is. A list that
// carried no identity (`shown` empty) is taken at its key.
bool listedDocumentGone(const RowVersion &stored, std::optional<qint64> shown);

// What became of the document a list showed, gone from its key: `gone` as its identity was looked
// up (findGoneRow), `stored` what the key holds now.
ListedDocumentFate listedDocumentFate(const GoneRow &gone, const RowVersion &stored);
// The same looked up here by the identity `shown` under the key `key` (the values of the table's
// key), with a plain read after the command's transaction ended (a seek on the identity's index),
// so that no other user's save waits for it. Database errors are thrown.
ListedDocumentFate findListedDocument(db::Database &database, const VersionedTable &table, std::optional<qint64> shown,
                                      const RowVersion &stored, const db::Params &key);

// What is told (information icon): the document by the number the list showed, what became of
// it, then `notDone` (what the command left undone, "Dokumentu nie przeniesiono.").
QString listedDocumentMessage(const QString &number, const ListedDocumentFate &fate, QStringView notDone);

}  // namespace kv::lists
