/*
 * Switches the access mode, changes the password and runs maintenance of the open database, each
 * of which needs it closed and opened again. All three first ask the host to close the other
 * windows, and give up with the database untouched if the user declines. They reach the database
 * through the callbacks of OpenDatabaseHost and share its password and read-only flag through
 * pointers, so the reopening uses whatever these hold at that moment.
 */
#include "admin/database_properties.h"

#include "core/base_db.h"
#include "platform/db/database.h"

namespace kv::admin {

namespace {

const QString kBaseReadOnly = QStringLiteral("BaseReadOnly");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// The stored parameter can only be written while the database is writable, which sets the order.
// Into the archive: store "1", flip the flag, reopen read-only. Out of it: flip the flag, reopen
// writable, store "0".
bool DostepZmiana(OpenDatabaseHost &host, bool archive)
{
    if (archive == *host.readOnly)
        return true;
    if (!host.closeOtherWindows(QStringLiteral("Zmiana dostępu do bazy wymaga zamknięcia bazy i ponownego jej otwarcia. "
                                               "Wszystkie otwarte okna programu zostaną zamknięte. Kontynuować?"),
                                QStringLiteral("Zmiana trybu dostępu do bazy")))
        return false;
    const QString title = QStringLiteral("Zmiana trybu dostępu do bazy");
    // True once stored; another user's write lock offers "Ponów".
    const auto store = [&host, &title](const QString &value) {
        // The database is fetched from the host at each attempt, because this is used both before
        // and after the reopening.
        return core::BaseParStore(host.dialogs, title,
                                  [&] { core::storeParameter(host.database(), kBaseReadOnly, value); });
    };
    // Read while the database is open writable: an archive stores "1" and cannot be written.
    QString before = QStringLiteral("0");
    if (host.dialogs) {
        // No value means that the reading was given up, and the function ends before the parameter
        // or the flag is changed.
        const std::optional<QString> read =
            core::BaseParReadAsking(host.database(), *host.dialogs, title, kBaseReadOnly, QStringLiteral("0"));
        if (!read)
            return false;
        before = *read;
    } else {
        before = core::BaseParRead(host.database(), kBaseReadOnly, QStringLiteral("0"));
    }
    // Into the archive: stored first, while the database takes writes; nothing changes without it.
    if (!*host.readOnly && !store(flag(archive)))
        return false;
    *host.readOnly = !*host.readOnly;
    bool result = true;
    // The flag already holds the new mode here, so the second branch stores only on the way out of
    // the archive.
    if (!host.connect(host.path, *host.password, *host.readOnly)) {
        *host.readOnly = !*host.readOnly;
        // Opened writable because putting the earlier value back needs a write.
        host.connect(host.path, *host.password, false);
        // The mode stored for everybody stays the one the database had.
        store(before);
        result = false;
    } else if (!*host.readOnly && !store(flag(archive))) {
        // Out of it, not stored: the database stays the archive it is for everybody.
        *host.readOnly = true;
        host.connect(host.path, *host.password, true);
        result = false;
    }
    // Set again after every reopening, whether or not the change succeeded.
    host.setUser(host.userSymbol);
    return result;
}

PasswordChange HasloZmiana(OpenDatabaseHost &host, const QString &newPassword,
                           const std::function<void()> &reportRefusal)
{
    if (!host.closeOtherWindows(QStringLiteral("Zmiana hasła wymaga zamknięcia bazy i ponownego jej otwarcia w trybie "
                                               "wyłączności. Wszystkie otwarte okna programu zostaną zamknięte. "
                                               "Kontynuować?"),
                                QStringLiteral("Zapisanie nowego hasła")))
        return PasswordChange::Cancelled;
    host.disconnect();
    // Tells the two failures of connectAlone apart: set, it gives NotExclusive; left false, the
    // result stays NotOpened.
    bool elsewhere = false;
    PasswordChange result = PasswordChange::NotOpened;
    if (host.connectAlone(host.path, *host.password, elsewhere)) {
        try {
            // The host's password is replaced only after this call returns. If it throws, the old
            // password is still there for the reopening below.
            host.database().setPassword(*host.password, newPassword);
            *host.password = newPassword;
            result = PasswordChange::Done;
        } catch (const std::exception &) {
            result = PasswordChange::Refused;
            if (reportRefusal)
                reportRefusal();
        }
        // The exclusive opening has to end before the database is opened shared again.
        host.disconnect();
    } else if (elsewhere) {
        result = PasswordChange::NotExclusive;
    }
    // Reached in every case but Cancelled, so the user gets the database back in its former mode
    // even when the password was not changed.
    host.connect(host.path, *host.password, *host.readOnly);
    return result;
}

bool maintainNow(OpenDatabaseHost &host, bool compact)
{
    if (!host.closeOtherWindows(compact ? QStringLiteral("Przed wykonaniem defragmentacji bazy wymagane jest zamknięcie "
                                                         "wszystkich okien programu. Zamknąć okna i kontynuować?")
                                        : QStringLiteral("Przed wykonaniem archiwizacji bazy wymagane jest zamknięcie "
                                                         "wszystkich okien programu. Zamknąć okna i kontynuować?"),
                                QStringLiteral("Komunikat")))
        return false;
    host.disconnect();
    // Works on the closed database, so it must stay between the disconnect and the reopening.
    host.maintain(compact);
    if (!host.connect(host.path, *host.password, *host.readOnly)) {
        host.message(compact ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. Zamknij i "
                                              "uruchom program ponownie.")
                             : QStringLiteral("Ponowne otwarcie bazy po wykonaniu kopii nie powiodło się. Zamknij i "
                                              "uruchom program ponownie."),
                     QStringLiteral("Błąd otwarcia bazy"));
        host.closeAll();
        return false;
    }
    // Told only after a successful reopening, when the windows have a database to read from again.
    host.databaseChanged();
    return true;
}

}  // namespace kv::admin
