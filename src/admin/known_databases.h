#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::settings {
class Registry;
}

namespace kv::admin {

// The maintenance values of a known database's entry under "Bazy danych", as texts: flags "1"
// for on, intervals as typed, the dates as the maintenance wrote them.
struct EntrySettings {
    QString Defragmentacja;
    QString DefragmentacjaPotwierdz;
    QString DefragmentacjaCoDni;
    QString DefragmentacjaData;
    QString Kopia;
    QString KopiaPotwierdz;
    QString KopiaCoDni;
    QString KopiaData;
    QString KopiaDzienna;
    QString KopiaFolder;
};

// The key of the entry of that name.
QString entryKey(const QString &name);

// Reads an entry's values; a value missing from an existing entry is left behind empty.
EntrySettings readEntrySettings(settings::Registry &registry, const QString &name);
// Writes the switches, intervals and copy folder of an entry, creating it when missing; the
// dates are never written, "Kopia dzienna" only with `dailyCopy`.
void writeEntrySettings(settings::Registry &registry, const QString &name, const EntrySettings &values,
                        bool dailyCopy);
// An entry's settings as a window showed them: as it read them, and as its boxes showed them (a
// box shows its default where nothing is stored).
struct ShownEntrySettings {
    EntrySettings read;
    EntrySettings boxes;
};
// The settings of an entry that a window showed, written as its user left them (`values`, the
// boxes' defaults included). Where they were saved elsewhere since the window read them (another
// copy of the program sharing the user's settings), nothing is written where the user changed
// none of them here, and otherwise only when `askWriteOver` agrees. False where it did not:
// nothing written. Once written, `shown` holds them.
bool writeShownEntrySettings(settings::Registry &registry, const QString &name, const EntrySettings &values,
                             ShownEntrySettings &shown, bool dailyCopy, const std::function<bool()> &askWriteOver);
// The question asked before the settings saved elsewhere since are written over.
QString entrySettingsSavedQuestion();

// One entry of the list of known databases, in the order of the store.
struct KnownDatabase {
    QString subkey;  // the entry's own name
    QString name;    // the name taken from its "Folder": the file name without the extension
    QString path;    // "Folder"
    bool active = false;
};
// The entries whose "Folder" gives a name; each "Folder" and "Aktywna" read as RegValueRead
// does.
QList<KnownDatabase> readKnownDatabases(settings::Registry &registry);
// "Aktywna" of the entry of that name.
void setEntryActive(settings::Registry &registry, const QString &name, bool active);
// Deletes the entry with everything below it; the database file is not touched.
bool removeEntry(settings::Registry &registry, const QString &name);

// The programs whose structures a database file holds: "<Nazwa> w. <VerMajor>.<VerMinor>" for
// each row of dbprg. The file is opened read-only; nothing when it cannot be opened with that
// password (WrongPassword in `wrongPassword`).
std::optional<QStringList> databasePrograms(const QString &path, const QString &password, bool *wrongPassword = nullptr);

// A database name a rename accepts: not empty nor only blanks, no "/", "\", ".." or control
// character.
bool acceptableDatabaseName(const QString &name);

// The free space of the volume that holds the file, in bytes; nothing when it cannot be told.
std::optional<qint64> freeSpace(const QString &path);

}  // namespace kv::admin
