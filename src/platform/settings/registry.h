#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kv::settings {

// The per-user store of settings: a tree of keys holding text values, in place of the
// HKEY_CURRENT_USER branch of the Windows registry.
//
// - A key path is a list of key names joined by "\" ("SOFTWARE\Dravik Software\Welkar Firma");
//   empty parts are skipped, so the empty path is the root. A key name may hold any character
//   but "\"; a value name may hold any character at all, "\" and "/" included.
// - Key and value names are compared without regard to case ("Bazy Danych" finds "Bazy danych");
//   a name keeps the spelling it was created with.
// - Order: subkeys are listed sorted by name without regard to case (as the Windows registry
//   enumerates them); values are listed in the order in which they were first written.
//
// The tree lives in one JSON file (by default $XDG_CONFIG_HOME/korvelin/registry.json). Every
// change is written at once under a lock file, after re-reading what other processes wrote; a
// writer waits for the lock as long as another one holds it, so under contention every write
// takes its turn. Every read first re-reads the file when it changed on disk since it was last
// read. Two Registry objects on one file, in one process or in two, therefore see each other's
// writes. A write of one value replaces only that value: the last writer wins per value.
//
// Keeping the settings safe:
// - a change is written to a temporary file, flushed to the disk and renamed over the file, so
//   the file is always whole; the same contents go to a backup beside it ("registry.json.bak");
// - a file that cannot be read (cut short, trailing bytes, a bad byte) is read from the backup;
//   the next change keeps the damaged file aside under a name of its own
//   ("registry.json.damaged-<date and time>") before it writes the file anew;
// - a file of a newer format than this program writes is read as far as it is understood and
//   never written: every change fails and isReadOnly() says so;
// - a key deeper than kMaxDepth levels is refused before anything is written.
//
// Nothing is shown to the user here: a read of what is missing gives nothing, and a change that
// cannot be written returns false, logs why and leaves the reason in lastError(). problem()
// gives the text the program shows about the state of the file.
class Registry {
public:
    struct Value {
        QString name;
        QString text;
        friend bool operator==(const Value &, const Value &) = default;
    };

    enum class KeyCreation {
        CreateMissing,  // a missing key and its missing parents are created first
        ExistingOnly,   // the write fails when the key does not exist
    };

    // The most levels a key path may have.
    static constexpr int kMaxDepth = 512;

    // The store of the current user, in defaultFilePath().
    Registry();
    // A store in the given file (created on the first change).
    explicit Registry(const QString &filePath);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // $XDG_CONFIG_HOME/korvelin/registry.json (through QStandardPaths).
    static QString defaultFilePath();
    QString filePath() const;

    // Creates the key and every missing key on its path. True when the key exists afterwards.
    bool createKey(const QString &path);
    bool keyExists(const QString &path) const;
    // Deletes the key with all its subkeys and values. False when the key does not exist, when
    // the path is the root, or when the change cannot be written.
    bool deleteKey(const QString &path);

    // A key with its values, one level below the key that replaceKey writes.
    struct Subkey {
        QString name;
        QList<Value> values;
    };
    // Replaces the key and everything below it by a key holding these subkeys with their values,
    // in one change: the file holds either the old key or the new one, whole. False, with nothing
    // changed, when a subkey name is empty or holds "\", or when the change cannot be written.
    bool replaceKey(const QString &path, const QList<Subkey> &subkeys);

    // The value's text; nothing when the key or the value does not exist. An empty text is a
    // value like any other.
    std::optional<QString> value(const QString &keyPath, const QString &name) const;
    // The value's text, or `fallback` when it does not exist. Writes nothing.
    QString value(const QString &keyPath, const QString &name, const QString &fallback) const;
    // Writes a value; a value of the same name (in any case) keeps its place and its spelling.
    bool setValue(const QString &keyPath, const QString &name, const QString &text,
                  KeyCreation creation = KeyCreation::CreateMissing);
    // False when the key or the value does not exist, or the change cannot be written.
    bool deleteValue(const QString &keyPath, const QString &name);

    // Names of the subkeys of a key (sorted without regard to case); empty for a missing key.
    QStringList subkeys(const QString &path) const;
    // Names of the values of a key (in order of creation); empty for a missing key.
    QStringList valueNames(const QString &path) const;
    // The values of a key with their texts (in order of creation); empty for a missing key.
    QList<Value> values(const QString &path) const;

    // True when the file was written by a newer program: nothing is written to it.
    bool isReadOnly() const;
    // Empty while the file is sound; otherwise, in Polish, what is wrong with it and what the
    // store does about it (read from the backup, read-only, ...).
    QString problem() const;
    // Why the last change returned false; empty after a change that succeeded.
    QString lastError() const;

private:
    struct Store;
    std::unique_ptr<Store> d;
};

}  // namespace kv::settings
