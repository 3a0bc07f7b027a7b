#pragma once

// Moving and copying a document of the correspondence, other-documents or purchase list into
// another register of the same kind. The document takes the target register's next number for
// today's date, today's date and the user's symbol; its attachment rows and, for a purchase
// document, its amounts per VAT rate go with it. Everything happens in one transaction that
// takes the write lock at its start, so two users never take one number, and a failure anywhere
// leaves the document whole where it was.

#include "lists/shown_row_check.h"
#include "shell/numbering.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kv::db {
class Database;
}

namespace kv::lists {

// The register lists that can move and copy their documents.
enum class DocumentList { Correspondence, OtherDocuments, Purchase };

// "karKVKOR", "karKVUPO", "karZADOK"; nothing for any other window.
std::optional<DocumentList> documentListOfWindow(const QString &windowName);
shell::RegisterKind registerKindOf(DocumentList list);

struct MoveRequest {
    DocumentList list = DocumentList::Correspondence;
    qint32 sourceRegister = 0;  // the active register of the list's kind
    QString number;              // the number of the list's current document
    qint32 targetRegister = 0;
    QString targetName = {};     // as the user chose it, for the message where it was deleted since
    QByteArray targetStored = {};  // its row as the menu offered it; empty: only whether it is stored
    bool move = true;            // false: copy
    QDate today;
    QString userSymbol;          // written into the moved or copied document
    bool editOwnOnly = false;    // the user saves only documents of the own symbol
    // Whether the user may change documents of a register (not view-only, not excluded); both
    // the source and the target must allow it. Without it nothing is moved or copied.
    std::function<bool(qint32 registerId)> mayEditRegister;
    // Whether today lies in a defined accounting period; shows its own warning when not.
    std::function<bool(const QDate &)> periodDefined;
    // The identity of the document as the list showed it: nothing is moved or copied unless the
    // document under `number` is that one. Empty: the document under `number`.
    std::optional<qint64> identity;
    // The document's version as the list's page read it (ListWindow::shownVersion): a try (again
    // after "Ponów") moves or copies it only while it is stored so. Null: not compared.
    QVariant shownVersion;
    QString shownVersionExpression;
    // Or its whole version as the command found it when it started (readMoveVersion). Null: not
    // compared.
    RowVersion version;
};

struct MoveResult {
    bool done = false;
    QString newNumber;
    // A refusal for the user (title "Komunikat", exclamation icon); empty when none.
    QString refusal;
    // A failure for the error reporter (the transaction was rolled back); empty when none.
    QString error;
    // The failure was another user's write lock held past the wait: the user may try again.
    bool locked = false;
    // The document the list showed is not stored so any more: nothing was written, this tells
    // the user what became of it (information icon), and the list is to be read again. Empty
    // when not so.
    QString stale;
    // The target register was deleted since it was offered, or another made under its id, or it
    // was saved: nothing was written, this tells the user so (information icon), and the register
    // choosers are to offer the registers as stored.
    // Empty when not so.
    QString registerGone;
};

// The refusals.
QString closedDocumentMessage();
QString otherUsersDocumentMessage();
QString noTargetNumberMessage();

// The version of the document stored under the request's register and number now, for
// MoveRequest::version. Throws db::Error.
RowVersion readMoveVersion(db::Database &database, const MoveRequest &request);

MoveResult PrzeniesDoRejestru(db::Database &database, const MoveRequest &request);

// The name of a register of the list's kind as stored; empty where there is none. Throws
// db::Error.
QString registerNameOf(db::Database &database, DocumentList list, qint32 id);

// The registers a document of the list can go to: every other register of the same kind as the
// active one that the user may edit, by name. Throws db::Error when the registers cannot be read.
struct RegisterChoice {
    qint32 id = 0;
    QString name;
    QByteArray stored = {};  // its row as read (shell::readRegisterVersion)
};
QList<RegisterChoice> WypelnijMenuRejestrow(db::Database &database, DocumentList list, qint32 activeRegister,
                                             const std::function<bool(qint32 registerId)> &userMayEdit);

}  // namespace kv::lists
