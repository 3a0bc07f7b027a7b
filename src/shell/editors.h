#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace kv::shell {

// What a document editor was opened for: decided by the list that opens it, never read from
// the caption. A duplicate is a new document filled from the current one.
enum class EditorMode { New, Edit, Duplicate };

// The text of the list's row refresh after a save: "Popraw" after a correction, "Nowy"
// otherwise.
inline const char *refreshOption(EditorMode mode) { return mode == EditorMode::Edit ? "Popraw" : "Nowy"; }

// The stored document or note an opener ("Popraw", "Duplikuj") showed, as the editor it opens is
// to find it under its number: by its identity as the opener read it with the row (none: whichever
// is stored under the number), and where it was shown, which what is told of it names.
struct OpenerRow {
    std::optional<qint64> identity = {};
    bool inCalendar = false;  // shown by the calendar, else by a list
};

// A document editor (correspondence, purchase, other documents, scheduler note) as the main
// window, the working state and the list windows reach it. Every member but the closing has a
// default that does nothing.
class DocumentEditor {
public:
    virtual ~DocumentEditor() = default;

    // Closes the editor through its own closing: with unsaved changes it asks its save
    // question first. "Yes" saves into the database and register the document was opened
    // from, "No" discards; both close and give true. "Cancel" keeps it open and gives false,
    // and the caller stops what it was doing.
    virtual bool closeWithQuestion() = 0;

    // Opened by the list window of that name (found again with FormFind after a save, to call
    // its KarRefreshRow) for a new, corrected or duplicated document.
    virtual void setKarParent(const QString &listName) { (void)listName; }
    virtual void setMode(EditorMode mode) { (void)mode; }
    // The document to show for a correction or a duplicate (its number, and the document the
    // opener showed under it); none for a new one. The editor loads it only where the document
    // shown is stored under the number, found in one read with what the editor shows of it;
    // where it is not, the editor loads nothing and keeps what it held, tells the user what became
    // of it, and gives false: the opener reads its rows again.
    virtual bool setDocument(const QVariant &key, const OpenerRow &shown = {})
    {
        (void)key, (void)shown;
        return true;
    }
    virtual EditorMode mode() const { return EditorMode::New; }

    // Another database was opened: reload from it, or close.
    virtual void BaseChange() {}
    // The active register of the editor's kind changed (the other-documents editor lays itself
    // out again as a new document of the new register).
    virtual void RejestrChange() {}

    // The attachment commands of the main window's pop-up.
    virtual void ZrodloNowy() {}
    virtual void ZrodloUsun() {}
    virtual void ZrodloPlik() {}
    // Starts editing the label of the selected attachment.
    virtual void renameAttachment() {}
};

// The fields of the note editor an opener may put the focus into once the editor is shown.
enum class NoteField { Kind, Content };

// The scheduler's note editor as the card list and the calendar open it. The opener chooses the
// mode: a new note of a register, a correction of a stored note, or a copy of one.
class NoteEditor : public DocumentEditor {
public:
    // Prepares a new note of the register: caption, proposed number, the register's start
    // status, kind and duration.
    virtual void UstawDokument(qint32 indrte) = 0;
    // Loads the stored note (register and number) for correction, prepared for its register as
    // UstawDokument prepares it. Only the note the opener showed is loaded, as setDocument loads a
    // document: false where it is not stored under the number, with nothing loaded and the user
    // told.
    virtual bool PoprawKVTER(qint32 indrte, const QString &numer, const OpenerRow &shown = {}) = 0;
    // Loads the stored note as a new note of the user dated `today`; its hour and texts stay. As
    // PoprawKVTER, only the note the opener showed.
    virtual bool copyNote(qint32 indrte, const QString &numer, const QDate &today, const OpenerRow &shown = {}) = 0;
    // What the openers fill after preparing the editor: the date, the hour ("hh:mm") and the
    // change flag.
    virtual void setData(const QDate &data) = 0;
    virtual void setHour(const QString &hour) = 0;
    virtual void setbZmiana(bool zmiana) = 0;
    // Focuses the field; the content only while it may be edited.
    virtual void focusField(NoteField field) = 0;
};

// A record editor (contractor, representative). Defaults do nothing.
class RecordEditor {
public:
    virtual ~RecordEditor() = default;
    // As DocumentEditor::closeWithQuestion.
    virtual bool closeWithQuestion() = 0;
    // Another database was opened: the editor closes without saving.
    virtual void BaseChange() {}
    // Shows the editor owned by `owner` for a new record (`id` 0) or for the stored record `id`.
    // `opener`, a window offering Kartoteka, receives KarRefreshRow after a save; the editor
    // serves the opener that asked last. A shown editor holding changes asks its save question
    // before it takes another stored record; false when it stays on its record (the user
    // cancelled, or the save failed).
    virtual bool openRecord(EditorMode mode, qint32 id, QWidget *opener, QWidget *owner)
    {
        (void)mode, (void)id, (void)opener, (void)owner;
        return true;
    }
};

// The parameters dialog of a register kind ("dlgParRejKor", "dlgParRejZak", "dlgParRejUpo",
// "dlgParRejTer"): shows the register `NumRejestr` on RejestrChange.
class RegisterParamsDialog {
public:
    virtual ~RegisterParamsDialog() = default;
    virtual void setNumRejestr(qint32 id) { (void)id; }
    virtual qint32 NumRejestr() const { return 0; }
    virtual void RejestrChange() {}
    virtual void BaseChange() {}
};

// A window that is told when another database was opened and nothing else (dictionaries).
class BaseChangeTarget {
public:
    virtual ~BaseChangeTarget() = default;
    virtual void BaseChange() {}
};

// ---- settling a purchase document ----

// What the settlement window dokZAZAP is given before it shows: the purchase register, the
// document's kind and number and its registration date, and the document's identity as the list
// showed it: the window opens on that document alone.
struct PurchaseSettlement {
    qint32 parIndrza = 0;
    QString parInddok;
    QString parNumer;
    QDate parData;
    std::optional<qint64> parIdent = {};
};

// The settlement window as its opener sees it.
class SettlementWindow {
public:
    virtual ~SettlementWindow() = default;
    virtual void setParameters(const PurchaseSettlement &parameters) = 0;
    // Shows the window modally, owned by the main window; returns when it closes.
    virtual void showModal() = 0;
};

}  // namespace kv::shell
