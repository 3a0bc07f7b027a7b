#pragma once

// Files attached to documents. A document points to any number of files on disk through the rows
// of dblnk, one per link, with a display name and a location. A location is a full path, or
// "<Dokumenty>\" + a file name for a file in the shared documents folder ("Folder dokumenty"),
// resolved against the current setting whenever the file is opened.
//
// An editor keeps its document's links in an AttachmentList, its working copy: the editor's list
// view shows it, the commands below change it, and ZrodloZapisz writes it back when the document
// is saved. Every routine takes the documents folder (the program setting "Folder dokumenty"),
// and the dialog service that asks the user, from its caller; no widget is involved, so tests call
// them directly.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::ui {
class DialogService;
}

namespace kv::mail {
class Desktop;
}

namespace kv::shell {

// The mark that stands for the documents folder in a stored location.
inline constexpr QStringView kDocumentsMark = u"<Dokumenty>";

// The column captions of an editor's attachment list view.
inline constexpr QStringView kAttachmentNameCaption = u"Nazwa dokumentu";
inline constexpr QStringView kAttachmentLocationCaption = u"Lokalizacja (folder i nazwa pliku)";

// One link of a document.
struct Attachment {
    qint64 serial = 0;  // the row's serial; 0 for a link added since the document was loaded
    QString nazwa;      // display name (the list item's text, which the user may edit)
    QString plik;       // location

    friend bool operator==(const Attachment &, const Attachment &) = default;
};

// An editor's working copy of a document's links, with its selected item.
struct AttachmentList {
    QList<Attachment> items;
    int current = -1;  // index of the selected item; -1 when none is selected

    bool hasSelection() const { return current >= 0 && current < items.size(); }
};

// The rows of one document in dblnk.
struct AttachmentKey {
    QString tablica;     // "KVKOR", "KVUPO" or "ZADOK"
    qint32 rejestr = 0;  // id of the document's register
    QString numer;       // the document's number
    qint32 pozycja = 0;  // 0 for every link the editors write
};

// ---- locations --------------------------------------------------------------------------------

// The display name of a new link: the file name of the location (behind its last "\" or "/";
// in an absolute path of this system behind its last "/"), cut before its first ".".
QString attachmentDisplayName(const QString &location);

// The file a location stands for on this system. An absolute path of this system is used as it
// is ("\" is a character of a name there); in any other location every "<Dokumenty>" is replaced
// by the documents folder and "\" read as the folder separator.
QString resolveAttachmentLocation(const QString &location, const QString &documentsFolder);

// The location to store for a file chosen by the user, or nothing when attaching must stop.
// - No documents folder: the file's own path, without a question.
// - A file directly in the documents folder: "<Dokumenty>\" + its name, without a question.
// - Any other file: the user is asked whether to copy it into the documents folder. No keeps
//   the file's own path. Yes copies it; when the name is taken there in any form (a file, a
//   folder, a link, a link to nothing) the user chooses between replacing it, keeping both (the
//   copy takes a free name "name (2).ext") and cancelling. The copy never writes through a link:
//   it is written beside and then takes its name. A failed copy is shown to the user and gives
//   nothing, as does a cancel.
// The chosen path is used as it is: "/" alone separates its folder. A file name holding "\"
// cannot follow "<Dokumenty>\" (it would read back as a subfolder), so such a file of the
// documents folder is stored by its full path.
std::optional<QString> attachmentLocation(const QString &file, const QString &documentsFolder,
                                          ui::DialogService &dialogs);

// ---- the editor's list ------------------------------------------------------------------------

// Adds one item at the end of the list.
void ZrodloDodajPozycje(AttachmentList &lista, qint64 serial, const QString &nazwa, const QString &plik);

// Fills the list with the document's links, ordered by their names. The selection is cleared.
// A failure is reported as "ZrodloOdczyt:" + the document kind and gives false; the items read
// so far stay.
bool ZrodloOdczyt(db::Database &db, AttachmentList &lista, const AttachmentKey &key);
// The document's links so, nothing selected, for a read that reports its own failures: a database
// error is thrown.
AttachmentList readAttachments(db::Database &db, const AttachmentKey &key);

// Asks for a file ("Dołącz wskazanie do dokumentu ") and applies the location rule to it. `nowy`
// adds a link; otherwise the selected item is pointed at the file, keeping its name and serial
// (with no selected item nothing changes, yet the result is true). True when the user chose a
// file and attaching did not stop.
bool ZrodloWybierz(bool nowy, AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs);

// Adds a link to a file the program produced (a scanned page). False for an empty path or when
// attaching stopped.
bool ZrodloDodajPlik(const QString &plik, AttachmentList &lista, const QString &documentsFolder,
                     ui::DialogService &dialogs);

// The editor commands. Each returns true when the editor counts as changed.
bool ZrodloNowy(AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs);  // add a file
bool ZrodloPlik(AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs);  // relink
bool ZrodloUsun(AttachmentList &lista);  // remove the selected item; always counts as a change

// Opens the selected item's file with the program the desktop has for it (the session's mail
// desktop).
// Nothing happens without a selected item or with an empty location. A missing or unreadable
// file, and a file no program takes (at once, or when the opener ends after the wait), are told to
// the user.
void ZrodloOtworz(const AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs,
                  mail::Desktop &desktop);

// ---- storing ----------------------------------------------------------------------------------

// Rewrites the document's links from the list: deletes its rows and adds one row per item, in
// list order, with `kartoteka` (the register's name); the database gives every row a new
// serial. An empty list deletes every link of the document.
//
// Runs inside the caller's transaction when one is open, else in its own, so the links are
// replaced whole or not at all. Inside the caller's transaction a failure is thrown (db::Error)
// for the caller to roll back and report once the write lock is given back; in its own, it is
// reported as "ZrodloZapisz" and gives false.
bool ZrodloZapisz(db::Database &db, const AttachmentList &lista, const AttachmentKey &key,
                  const QString &kartoteka);

// Deletes every link of a document, within the caller's transaction when one is open. A failure
// is thrown (db::Error) for the caller to roll its deletion back and report.
void ZrodloKasuj(db::Database &db, const AttachmentKey &key);

}  // namespace kv::shell
