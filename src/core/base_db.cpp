/*
 * Opens and closes the session's database, and reads and writes the named parameters in its dbpar
 * table. A reading looks for the row first and turns to writing only when a default has to be
 * stored. Readings differ in how they meet another user's write lock: some skip the storing at
 * once, others let the user try again. A window's save goes through BaseParStoreShown, whose store
 * step compares the stored values with those shown by way of holds(); after a Yes the same step
 * runs again against the values agreed to.
 */
#include "core/base_db.h"

#include "core/error_report.h"
#include "core/locked_retry.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/ui/dialogs.h"
#include "schema/schema.h"

#include <QFileInfo>

namespace kv::core {

namespace {

// Lookups cut the name just as writes do, or a longer name would never find its own row: a name of
// 60 characters is stored and sought by its first 50. Two names that agree in those 50 share one
// row.
constexpr qsizetype kParNameLength = 50;
constexpr qsizetype kParValueLength = 255;

const QString kFindPar = QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?");

// An archive is kept read-only even when its file was opened for writing.
bool isArchive(db::Database &database)
{
    // Asked directly and not through BaseParRead, which itself calls isArchive() before storing a
    // default and would come back here. A missing row, or any value but "1", means no archive.
    const QVariant flag = database.scalar(kFindPar, {QStringLiteral("BaseReadOnly")});
    return flag.toString() == QLatin1String("1");
}

}  // namespace

BaseState &base()
{
    return currentSession().base;
}

namespace {

// BaseConnect; `elsewhere`, when given, takes a refusal because another user or program has the
// file open instead of its report.
bool connect(BaseState &s, const QString &path, const QString &password, bool readOnly, bool exclusive, bool *elsewhere)
{
    BaseDisconnect(s);
    try {
        db::OpenOptions options;
        options.password = password;
        options.readOnly = readOnly;
        options.exclusive = exclusive;
        s.database.open(path, options);
        s.database.setCatalog(&schema::catalog());
        s.connected = true;
        s.password = password;
        s.openReadOnly = readOnly;
        return true;
    } catch (const std::exception &e) {
        // The open may have succeeded and the step after it failed, so the file is closed here
        // too; this keeps the database in step with the cleared flag.
        s.database.close();
        s.connected = false;
        const auto *error = dynamic_cast<const db::Error *>(&e);
        // The pointer also selects the behaviour: BaseConnect passes null, so there a locked file
        // is reported like any other failure.
        if (elsewhere && error && error->code() == db::ErrorCode::FileLocked) {
            *elsewhere = true;
            return false;
        }
        ErrorShow(QStringLiteral("BaseConnect"));
        return false;
    }
}

}  // namespace

bool BaseConnect(BaseState &s, const QString &path, const QString &password, bool readOnly, bool exclusive)
{
    return connect(s, path, password, readOnly, exclusive, nullptr);
}

bool BaseConnectAlone(BaseState &s, const QString &path, const QString &password, bool &elsewhere)
{
    // connect() only ever sets the flag to true, so a value left from an earlier attempt has to be
    // cleared here.
    elsewhere = false;
    return connect(s, path, password, false, true, &elsewhere);
}

void BaseDisconnect(BaseState &s)
{
    if (!s.connected)
        return;
    try {
        s.database.close();
        // Reached only when the close succeeded; after a failed one the state still counts as
        // connected, and a later call tries the close again.
        s.connected = false;
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("BaseDisconnect"));
    }
}

namespace {

// The stored value of a parameter (its default where the row holds none); nothing where no row
// holds it. Failures are thrown.
std::optional<QString> storedParameter(db::Database &database, const QString &key, const QString &defaultValue)
{
    // Two kinds of absence are kept apart: a row with a null value yields the default as a found
    // value, so callers insert no second row for it, while no row at all leaves this empty and
    // makes the parameter a missing one.
    std::optional<QString> value;
    database.forEachRow(kFindPar, {key}, [&](const QVariantList &row) {
        value = row.constFirst().isNull() ? defaultValue : row.constFirst().toString();
        return false;
    });
    return value;
}

// Runs `store`, a write of defaults found missing by a reading, only where the write lock is free
// at once: nobody waits for a reading, and under another user's lock nothing is stored now (a
// later reading stores it). Other failures are thrown.
void storeIfFreeAtOnce(db::Database &database, const std::function<void()> &store)
{
    const int wait = database.busyTimeout();
    database.setBusyTimeout(0);
    // The destructor puts the former wait back on every way out, including a rethrown failure;
    // otherwise later writes on this connection would go on giving up at once.
    const struct Restore {
        db::Database &database;
        int wait;
        ~Restore() { database.setBusyTimeout(wait); }
    } restore{database, wait};
    try {
        store();
    } catch (const std::exception &e) {
        if (!lockedByAnotherUser(e))
            throw;
    }
}

}  // namespace

QString BaseParRead(db::Database &database, const QString &name, const QString &defaultValue)
{
    // Nothing comes back only from a failed reading, so this overload hides the failure behind the
    // default; callers that must tell the two apart use BaseParTryRead.
    return BaseParTryRead(database, name, defaultValue).value_or(defaultValue);
}

std::optional<QString> BaseParTryRead(db::Database &database, const QString &name, const QString &defaultValue)
{
    const QString key = name.left(kParNameLength);
    try {
        if (const std::optional<QString> value = storedParameter(database, key, defaultValue))
            return *value;
        if (!database.isReadOnly() && !isArchive(database)) {
            storeIfFreeAtOnce(database, [&] {
                database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"),
                                 {key, defaultValue.left(kParValueLength)});
            });
        }
        return defaultValue;
    } catch (const db::Error &e) {
        // A file that takes no writes is read-only in effect: the row was read (or is missing)
        // and only storing the default failed.
        if (e.code() == db::ErrorCode::ReadOnly)
            return defaultValue;
        if (!database.isReadOnly())
            ErrorShow(QStringLiteral("BaseParRead"));
    } catch (const std::exception &) {
        if (!database.isReadOnly())
            ErrorShow(QStringLiteral("BaseParRead"));
    }
    return std::nullopt;
}

namespace {

// Reads the parameters; those missing are stored with their defaults by `storeMissing`, given the
// step that stores them (one transaction). `storeMissing` gives false when the user gave up.
ParametersRead readParameters(db::Database &database, const QList<ParameterDefault> &parameters,
                              const std::function<bool(const std::function<void()> &store)> &storeMissing)
{
    ParametersRead read;
    QStringList keys;
    for (const ParameterDefault &p : parameters) {
        keys << p.name.left(kParNameLength);
        // The values start as the defaults, so the list is complete and in the order asked even
        // when a reading throws midway: if the second of three fails, the first is as stored and
        // the other two are defaults.
        read.values << p.defaultValue;
    }
    try {
        // Read first: where every one is stored, nothing waits for the write lock.
        QList<qsizetype> missing;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (const std::optional<QString> value = storedParameter(database, keys.at(i), read.values.at(i)))
                read.values[i] = *value;
            else
                missing << i;
        }
        if (missing.isEmpty() || database.isReadOnly() || isArchive(database))
            return read;
        // The step stores all missing parameters or, when the user gives up, none; their values
        // already hold the defaults, so only the flag has to change.
        read.gaveUp = !storeMissing([&] {
            db::Transaction transaction(database);
            // Another user may have stored some of them meanwhile: those are taken as stored.
            for (const qsizetype i : missing) {
                // Taken from the request and not from read.values, because this step can run again
                // after a lock: an earlier run may have put another user's value there, which is
                // no default.
                const QString defaultValue = parameters.at(i).defaultValue;
                if (const std::optional<QString> value = storedParameter(database, keys.at(i), defaultValue)) {
                    read.values[i] = *value;
                } else {
                    read.values[i] = defaultValue;
                    database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"),
                                     {keys.at(i), defaultValue.left(kParValueLength)});
                }
            }
            transaction.commit();
        });
    } catch (const db::Error &e) {
        // A file that takes no writes is read-only in effect: only storing the defaults failed.
        if (e.code() != db::ErrorCode::ReadOnly && !database.isReadOnly())
            ErrorShow(QStringLiteral("BaseParRead"));
    } catch (const std::exception &) {
        if (!database.isReadOnly())
            ErrorShow(QStringLiteral("BaseParRead"));
    }
    return read;
}

}  // namespace

ParametersRead BaseParReadAsking(db::Database &database, ui::DialogService &dialogs, const QString &title,
                                 const QList<ParameterDefault> &parameters)
{
    return readParameters(database, parameters,
                          [&](const std::function<void()> &store) { return retryWhileLocked(dialogs, title, store); });
}

QStringList BaseParReadToShow(db::Database &database, const QList<ParameterDefault> &parameters)
{
    return readParameters(database, parameters,
                          [&database](const std::function<void()> &store) {
                              storeIfFreeAtOnce(database, store);
                              // True even when the lock was taken and nothing was stored: gaveUp
                              // stands for a user's answer, and here nobody is asked.
                              return true;
                          })
        .values;
}

std::optional<QString> BaseParReadAsking(db::Database &database, ui::DialogService &dialogs, const QString &title,
                                         const QString &name, const QString &defaultValue)
{
    const ParametersRead read = BaseParReadAsking(database, dialogs, title, {{name, defaultValue}});
    if (read.gaveUp)
        return std::nullopt;
    return read.values.constFirst();
}

QString BaseParRead(const QString &name, const QString &defaultValue)
{
    BaseState &s = base();
    return s.connected ? BaseParRead(s.database, name, defaultValue) : defaultValue;
}

void storeParameter(db::Database &database, const QString &name, const QString &value)
{
    const QString key = name.left(kParNameLength);
    const QString text = value.left(kParValueLength);
    // An update that touches no row means the parameter is not there yet, and only then is it
    // inserted. No transaction is opened here, so a caller that needs several parameters stored
    // together opens one around the calls.
    if (database.execute(QStringLiteral("UPDATE dbpar SET wartosc = ? WHERE Indpar = ?"), {text, key}) == 0)
        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?)"), {key, text});
}

QStringList ShownParameters::readToShow(db::Database &database, const QList<ParameterDefault> &added)
{
    const QStringList values = BaseParReadToShow(database, added);
    // Both lists grow together and in the same order, since holds() and committed() match a
    // parameter with its shown value by position alone.
    parameters += added;
    shown += values;
    return values;
}

bool ShownParameters::holds(db::Database &database, qsizetype count)
{
    // Cleared first, so that a finding of an earlier call cannot be taken for this one's when the
    // values match or the reading throws.
    storedSince.reset();
    // A negative count means all, and a larger one is held to the list's size: of 5 parameters, 2
    // checks the first two, while -1 and 9 both check five.
    const qsizetype n = count < 0 ? parameters.size() : qMin(count, parameters.size());
    QStringList stored;
    for (qsizetype i = 0; i < n; ++i) {
        const ParameterDefault &p = parameters.at(i);
        stored << storedParameter(database, p.name.left(kParNameLength), p.defaultValue).value_or(p.defaultValue);
    }
    // A value is compared as the table keeps it: cut to its length.
    const auto same = [&stored, n](const QStringList &values) {
        for (qsizetype i = 0; i < n; ++i) {
            if (values.value(i).left(kParValueLength) != stored.at(i))
                return false;
        }
        return true;
    };
    // Either match will do. With "A" shown and "B" stored by another user the first check fails;
    // once the user agrees to "B" it passes, but if "C" has been stored meanwhile it fails again
    // and the user is asked anew.
    if (same(shown) || (agreed && same(*agreed)))
        return true;
    storedSince = stored;
    return false;
}

void ShownParameters::committed(const QStringList &written)
{
    // Cut as the table cuts it, so that the next holds() finds a value of 300 characters equal to
    // the 255 stored. When fewer values were written than are shown, the rest stay as they were.
    for (qsizetype i = 0; i < written.size() && i < shown.size(); ++i)
        shown[i] = written.at(i).left(kParValueLength);
    agreed.reset();
    storedSince.reset();
}

bool BaseParStore(ui::DialogService *dialogs, const QString &title, const std::function<void()> &store)
{
    try {
        // Without dialogs there is nobody to ask, so the step runs once and a lock is reported
        // like any other failure.
        if (dialogs)
            return retryWhileLocked(*dialogs, title, store);
        store();
        return true;
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("BaseParSave"));
        return false;
    }
}

bool BaseParStoreShown(ui::DialogService *dialogs, const QString &title, const QString &question, ShownParameters &shown,
                       const std::function<bool()> &store)
{
    // Consent given in an earlier save does not carry over to this one.
    shown.agreed.reset();
    for (;;) {
        // BaseParStore tells only that the step ran without failing; this flag tells whether it
        // wrote. True from the one with false here means that the values had changed since they
        // were shown.
        bool written = false;
        if (!BaseParStore(dialogs, title, [&] { written = store(); }))
            return false;
        if (written)
            return true;
        // Asked only after the store step has returned, so no lock is held while the user thinks.
        // No is the preset answer, and without dialogs the other user's save stands.
        if (!dialogs || dialogs->message(question, title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
            return false;
        // The consent covers exactly the values found in this round, not whatever may be stored by
        // the next one.
        shown.agreed = shown.storedSince;
    }
}

bool BaseParSave(db::Database &database, const QString &name, const QString &value)
{
    try {
        storeParameter(database, name, value);
        return true;
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("BaseParSave"));
        return false;
    }
}

bool BaseParSave(const QString &name, const QString &value) { return BaseParSave(base().database, name, value); }

bool BaseProgramCheck(db::Database &database, const QString &code)
{
    try {
        return database.openRecordset(QStringLiteral("SELECT Indprg FROM dbprg WHERE Indprg = ?"), {code}).recordCount() > 0;
    } catch (const db::Error &) {
        ErrorSkipped(QStringLiteral("BaseProgramCheck"));
        return false;
    }
}

void BaseListFill(const QList<BaseListEntry> &list, ItemList &combo)
{
    combo.clear();
    for (const BaseListEntry &entry : list) {
        // The suffix is what follows the last dot, and one more character is cut for the dot
        // itself: "firma.2023.db" has 13 characters, loses 2 + 1 and shows as "firma.2023". A name
        // without a suffix is shown whole.
        const QString suffix = QFileInfo(entry.Name).suffix();
        combo.addEntry(entry.Path,
                       suffix.isEmpty() ? entry.Name : entry.Name.left(entry.Name.size() - suffix.size() - 1));
    }
}

void ReplicaMenuEnable(const BaseState &state, ReplicaCommands &commands)
{
    bool on = false;
    if (state.connected) {
        const QString text = commands.databaseComboText();
        // The chooser's text names the settings key to look in. A text containing "Replika" turns
        // the commands off even where the setting is "1", as the open database is then a replica
        // itself.
        on = RegValueRead(DatabasesKey() + QLatin1Char('\\') + text, QStringLiteral("Replika"), QString())
                == QLatin1String("1")
            && !text.contains(QLatin1String("Replika"));
    }
    commands.setReplicaCommandsEnabled(on);
}

}  // namespace kv::core
