/*
 * Keeps the entries of the known databases in the settings registry, one subkey per database, and
 * answers a few questions about the database files themselves. The maintenance values pass through
 * one table of value names and members, so reading, comparing and writing follow the same list. A
 * save from a window rereads the entry, compares it with what the window had read, then writes and
 * renews the window's snapshot. Reading has a side effect: it fills in values missing from an
 * existing entry.
 */
#include "admin/known_databases.h"

#include "core/base_list.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace kv::admin {

namespace {

using Member = QString EntrySettings::*;

// The values in the order they are read and written.
const QList<std::pair<QString, Member>> kSettingValues = {
        {QStringLiteral("Defragmentacja"), &EntrySettings::Defragmentacja},
        {QStringLiteral("Defragmentacja potwierdz"), &EntrySettings::DefragmentacjaPotwierdz},
        {QStringLiteral("Defragmentacja co dni"), &EntrySettings::DefragmentacjaCoDni},
        {QStringLiteral("Defragmentacja data"), &EntrySettings::DefragmentacjaData},
        {QStringLiteral("Kopia"), &EntrySettings::Kopia},
        {QStringLiteral("Kopia potwierdz"), &EntrySettings::KopiaPotwierdz},
        {QStringLiteral("Kopia dzienna"), &EntrySettings::KopiaDzienna},
        {QStringLiteral("Kopia co dni"), &EntrySettings::KopiaCoDni},
        {QStringLiteral("Kopia data"), &EntrySettings::KopiaData},
        {QStringLiteral("Kopia folder"), &EntrySettings::KopiaFolder},
};

// A value as RegValueRead reads it: a missing one is left behind empty in an existing key.
QString readValue(settings::Registry &registry, const QString &key, const QString &name)
{
    if (const std::optional<QString> text = registry.value(key, name))
        return *text;
    // ExistingOnly keeps a mere read from bringing back the key of a removed entry; the caller
    // gets an empty text either way.
    registry.setValue(key, name, QString(), settings::Registry::KeyCreation::ExistingOnly);
    return {};
}

}  // namespace

QString entryKey(const QString &name) { return core::DatabasesKey() + u'\\' + name; }

EntrySettings readEntrySettings(settings::Registry &registry, const QString &name)
{
    EntrySettings s;
    const QString key = entryKey(name);
    for (const auto &[value, member] : kSettingValues)
        s.*member = readValue(registry, key, value);
    return s;
}

namespace {

// Whether writeEntrySettings writes the value of that name.
bool written(const QString &value, bool dailyCopy)
{
    // The suffix includes its leading blank, so it catches "Kopia data" and "Defragmentacja data".
    // A value added to the table under a name with that ending would drop out of both the save and
    // the comparison.
    return !value.endsWith(QStringLiteral(" data")) && (dailyCopy || value != u"Kopia dzienna");
}

// Compares only what a save would write, so a date changed by a maintenance run does not count as
// settings saved elsewhere.
bool sameWrittenSettings(const EntrySettings &a, const EntrySettings &b, bool dailyCopy)
{
    for (const auto &[value, member] : kSettingValues) {
        if (written(value, dailyCopy) && a.*member != b.*member)
            return false;
    }
    return true;
}

}  // namespace

bool writeShownEntrySettings(settings::Registry &registry, const QString &name, const EntrySettings &values,
                             ShownEntrySettings &shown, bool dailyCopy, const std::function<bool()> &askWriteOver)
{
    // Say the window read an interval of "7" and the store now holds "14". With "7" still in the
    // box, the "14" stays and the result is true; with "30" typed, the question is asked first.
    if (!sameWrittenSettings(readEntrySettings(registry, name), shown.read, dailyCopy)) {
        // Saved elsewhere since: left as saved there where the user changed nothing here.
        if (sameWrittenSettings(values, shown.boxes, dailyCopy))
            return true;
        // A refusal leaves `shown` as it was too, so the next save asks again while the stored
        // values still differ.
        if (!askWriteOver())
            return false;
    }
    writeEntrySettings(registry, name, values, dailyCopy);
    // Both halves take the saved values; otherwise the next save from the same window would
    // mistake this write for one made elsewhere.
    shown = {values, values};
    return true;
}

QString entrySettingsSavedQuestion()
{
    return QStringLiteral("Ustawienia kopii i defragmentacji tej bazy zostały zapisane w innym oknie programu po otwarciu ich "
                          "w tym oknie. Zapisać ustawienia z tego okna i zastąpić tamte?");
}

void writeEntrySettings(settings::Registry &registry, const QString &name, const EntrySettings &values, bool dailyCopy)
{
    const QString key = entryKey(name);
    for (const auto &[value, member] : kSettingValues) {
        if (!written(value, dailyCopy))
            continue;
        registry.setValue(key, value, values.*member, settings::Registry::KeyCreation::CreateMissing);
    }
}

QList<KnownDatabase> readKnownDatabases(settings::Registry &registry)
{
    QList<KnownDatabase> out;
    for (const QString &subkey : registry.subkeys(core::DatabasesKey())) {
        const QString key = entryKey(subkey);
        KnownDatabase entry;
        entry.subkey = subkey;
        entry.path = readValue(registry, key, QStringLiteral("Folder"));
        entry.name = core::baseShortName(entry.path);
        entry.active = readValue(registry, key, QStringLiteral("Aktywna")) == u"1";
        // The name comes from the path, not from the subkey, and the two may differ; functions
        // that take an entry's name need `subkey`.
        if (!entry.name.isEmpty())
            out.append(entry);
    }
    return out;
}

void setEntryActive(settings::Registry &registry, const QString &name, bool active)
{
    registry.setValue(entryKey(name), QStringLiteral("Aktywna"), active ? QStringLiteral("1") : QStringLiteral("0"),
                      settings::Registry::KeyCreation::CreateMissing);
}

bool removeEntry(settings::Registry &registry, const QString &name)
{
    // An empty name would give the key of the whole list with a backslash after it, so it is
    // refused before any delete.
    return !name.isEmpty() && registry.deleteKey(entryKey(name));
}

std::optional<QStringList> databasePrograms(const QString &path, const QString &password, bool *wrongPassword)
{
    // Cleared first, so that a success does not leave the answer of an earlier attempt standing.
    if (wrongPassword)
        *wrongPassword = false;
    try {
        db::Database database;
        db::OpenOptions options;
        options.password = password;
        options.readOnly = true;
        database.open(path, options);
        QStringList programs;
        database.forEachRow(QStringLiteral("SELECT Nazwa, VerMajor, VerMinor FROM dbprg"), {},
                            [&programs](const QList<QVariant> &row) {
                                programs << row.at(0).toString() + QStringLiteral(" w. ") + row.at(1).toString() +
                                                u'.' + row.at(2).toString();
                                return true;
                            });
        return programs;
    } catch (const db::Error &e) {
        // Failures of the opening and of the query both end here; the flag tells a wrong password
        // from the rest.
        if (wrongPassword)
            *wrongPassword = e.code() == db::ErrorCode::WrongPassword;
        return std::nullopt;
    }
}

bool acceptableDatabaseName(const QString &name)
{
    // Blanks are trimmed for the test only; the name is not changed. Two dots are refused
    // anywhere, so "a..b" fails while "a.b" passes.
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<qint64> freeSpace(const QString &path)
{
    // The volume is found through the file's folder, so the file itself need not exist yet.
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    return volume.bytesAvailable();
}

}  // namespace kv::admin
