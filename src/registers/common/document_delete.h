#pragma once

// Deleting a register's document from its list. The document is the one the list showed (its
// identity), in the version the list read with its page, and the rules are read with the stored
// document in one statement: its closed month, its owner for a user who deletes only his own
// documents, and whether it is the last number of its numbering period. The user confirms; then
// one transaction that takes the write lock deletes it once it finds that document still stored
// as it was asked about, reading those rules again with it. A document gone meanwhile is told as
// gone. Either all of it is deleted or nothing. No widgets here.

#include "lists/shown_row_check.h"
#include "platform/ui/dialogs.h"
#include "shell/numbering.h"

#include <QString>

#include <functional>

namespace kv::registers {

struct DocumentDelete {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    shell::RegisterKind kind = shell::RegisterKind::Correspondence;
    bool readOnly = false;         // the user may only view the register: told so, nothing is deleted
    bool numbersEditable = false;  // users may edit the register's numbers
    bool editOwnOnly = false;      // the user may delete only the documents he saved
    QString userSymbol;
    // The question offering a correction of a document that is not the last of its period, given
    // the period's last number.
    std::function<QString(const QString &last)> notLastQuestion;
    ui::Icon notOwnIcon = ui::Icon::Information;
    // What the period's last number reports (a register without a numbering definition).
    shell::NumberingReport numbering;
    // Deletes the document and what goes with it, inside the delete's transaction.
    std::function<void(db::Database &database, const lists::ShownRow &shown)> deleteRows;
};

enum class DocumentDeleteOutcome {
    Nothing,      // refused or declined: nothing was deleted
    Deleted,
    EditInstead,  // the user chose to correct the document instead
    Changed,      // the document is not stored as the list showed it: told, nothing deleted
};

// Deletes the document the list showed, after the checks and questions. Database errors of the
// reads before the questions end the delete quietly; those of the transaction are thrown, with
// nothing deleted.
DocumentDeleteOutcome deleteShownDocument(const DocumentDelete &d, lists::ShownRow shown);

QString closedDocumentDeleteMessage();
QString notOwnDocumentDeleteMessage();
QString editableNumbersDeleteQuestion();
QString documentDeleteQuestion(const QString &number);

}  // namespace kv::registers
