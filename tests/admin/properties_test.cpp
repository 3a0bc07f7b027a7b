/*
 * Drives the database properties window through its own widgets, against a real database file in
 * the fixture's folder. What the window needs from the rest of the program reaches it as
 * callbacks; the fixture's lambdas close and open its one database object, answer from flags and
 * note their calls in lists such as events and reported. A test sets flags and queues dialog
 * answers first, then clicks, then compares the widgets, the lists, the registry and the file. The
 * flags are read when a callback runs, so one window can be clicked again under changed
 * conditions.
 */
#include "admin/dlgbazawlas.h"
#include "admin/known_databases.h"

#include "core/base_db.h"
#include "core/core_fixture.h"
#include "core/sys_reg.h"
#include "platform/controls/drvclick.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/schema.h"
#include "support/desk_lock.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kv::test {
namespace {

// The open database "firma" and the routines that close and open it, on a database object of
// the test's own.
class PropertiesTest : public CoreTest {
protected:
    PropertiesTest()
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        core::RegBaseKeySave(QStringLiteral("firma"), path);
        env.dialogs = &dialogs;
        env.registry = &registry;
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        // Reads typedPassword at the moment of the call, so a test can change the answer between
        // two clicks in the same window.
        env.askPassword = [this](QWidget *, const QString &) { return typedPassword; };
        // As the program renames: the file is closed, moved and opened again under its new name,
        // which the database chooser then shows.
        env.renameDatabase = [this](const QString &, const QString &newName) {
            renamed << newName;
            const QString newPath = dir.file(newName + QStringLiteral(".kvb"));
            // The file is moved with no connection on it, and path and name change only once the
            // move has succeeded. The lines after it then open the file where it now lies.
            database.close();
            if (!QFile::rename(path, newPath))
                return false;
            path = newPath;
            name = newName;
            database.open(path);
            return true;
        };
        // Each call builds a new host from the current name and path, so a call made after a
        // rename describes the renamed file. The password and readOnly go in as pointers to the
        // fixture's members, which is how the tests and stored() see what the window sets through
        // them.
        env.openDatabase = [this](QWidget *) {
            admin::OpenDatabaseHost host;
            host.name = name;
            host.path = path;
            host.password = &password;
            host.readOnly = &readOnly;
            host.userSymbol = QStringLiteral("AD");
            // With no other window open the answer is yes and nothing is noted, so an empty asked
            // list means the user was not questioned. Otherwise the question is kept and
            // closeAnswer decides.
            host.closeOtherWindows = [this](const QString &question, const QString &) {
                if (otherWindows)
                    asked << question;
                return !otherWindows || closeAnswer;
            };
            // The old connection is closed and the event noted before anything can fail, so after
            // a false return the database is closed and it is up to the window to open it again.
            host.connect = [this](const QString &file, const QString &pw, bool ro) {
                database.close();
                events << QStringLiteral("open %1").arg(ro ? "ro" : "rw");
                // Fails one opening and clears itself, so the opening that follows, which should
                // bring the old mode back, goes through.
                if (failNextOpen) {
                    failNextOpen = false;
                    return false;
                }
                try {
                    // readOnlyFile wins over the mode asked for: with it set, even an "open rw"
                    // yields a connection that takes no writes.
                    database.open(file, {pw, ro || readOnlyFile, false});
                    database.setBusyTimeout(busyTimeout);
                    return true;
                } catch (const db::Error &) {
                    return false;
                }
            };
            // Differs from connect in the last option and in leaving no event. The flag elsewhere
            // is written only when opening throws, and is true only for FileLocked; after a
            // success it keeps the caller's value.
            host.connectAlone = [this](const QString &file, const QString &pw, bool &elsewhere) {
                database.close();
                try {
                    database.open(file, {pw, readOnlyFile, true});
                    return true;
                } catch (const db::Error &e) {
                    elsewhere = e.code() == db::ErrorCode::FileLocked;
                    return false;
                }
            };
            host.disconnect = [this] { database.close(); };
            host.database = [this]() -> db::Database & { return database; };
            host.setUser = [this](const QString &user) { events << QStringLiteral("user ") + user; };
            // Does no copying or compacting itself. It notes which of the two was asked for and
            // the folder found in the registry at that moment, a missing value giving just the
            // word and a space.
            host.maintain = [this](bool compact) {
                events << (compact ? QStringLiteral("compact ") : QStringLiteral("copy ")) +
                              registry.value(admin::entryKey(QStringLiteral("firma")), QStringLiteral("Kopia folder"))
                                  .value_or(QString());
            };
            host.databaseChanged = [this] { events << QStringLiteral("changed"); };
            host.closeAll = [this] { events << QStringLiteral("close all"); };
            host.message = [this](const QString &text, const QString &) { events << text; };
            host.dialogs = &dialogs;
            return host;
        };
    }
    std::unique_ptr<admin::dlgBazaWlas> open()
    {
        auto window = std::make_unique<admin::dlgBazaWlas>(env);
        // The unique_ptr owns the window. If closing it also deleted it, the checks of isVisible()
        // after OK would read a destroyed object and the pointer would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    QString stored()
    {
        // A second, read-only connection with the current password reads the mode from the file
        // itself, so the answer does not depend on the state of the connection under test.
        db::Database check;
        check.open(path, {password, true, false});
        return check.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'BaseReadOnly'")).toString();
    }
    QString value(const QString &item)
    {
        return registry.value(admin::entryKey(QStringLiteral("firma")), item).value_or(QStringLiteral("<none>"));
    }

    QString path;
    QString name = QStringLiteral("firma");
    db::Database database;
    admin::AdminEnvironment env;
    QString password;
    bool readOnly = false;
    bool otherWindows = false;
    bool closeAnswer = true;
    bool failNextOpen = false;
    bool readOnlyFile = false;  // the file takes no writes
    int busyTimeout = 5000;     // of every opening
    // Holding no value is different from holding an empty password; it starts without one.
    std::optional<QString> typedPassword;
    QStringList asked;
    QStringList events;
    QStringList reported;
    QStringList renamed;
};

TEST_F(PropertiesTest, OkWithoutAnArchiveChangeWritesTheSettingsOnly)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Właściwości: firma"));
    EXPECT_EQ(w->txtSciezkaBazy->text(), path);
    EXPECT_FALSE(w->txtRozBazy->text().isEmpty());
    EXPECT_FALSE(w->txtRozWolne->text().isEmpty());
    // ASSERT rather than EXPECT: with an empty list item(0) is null and the next line would crash.
    ASSERT_GT(w->lstProgramy->count(), 0);
    EXPECT_TRUE(w->lstProgramy->item(0)->text().contains(QStringLiteral(" w. ")));

    w->boxes->cbDefrag->setChecked(true);
    w->cbKopiadzien->setChecked(true);
    w->cmbOk->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value(QStringLiteral("Defragmentacja")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Kopia dzienna")), QStringLiteral("1"));
    // Any reopening through connect would have left "open rw" or "open ro" here, so an empty list
    // shows that an unchanged archive box leaves the connection alone.
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
}

// Another copy of the program sharing this user's settings saves the copy folder after the window
// read it: OK asks before writing over it; "Nie" writes nothing and keeps the window open, "Tak"
// writes the window's settings.
TEST_F(PropertiesTest, OkAsksBeforeWritingOverTheSettingsSavedElsewhereSince)
{
    auto w = open();
    w->boxes->cbDefrag->setChecked(true);
    // A second Registry object on the same file plays the other copy of the program. It must write
    // after open(), when the window has already read the old folder; written earlier, the value
    // would be no surprise to the window.
    settings::Registry elsewhere(registry.filePath());
    ASSERT_TRUE(elsewhere.setValue(admin::entryKey(QStringLiteral("firma")), QStringLiteral("Kopia folder"), QStringLiteral("/kopie")));
    // "Nie" has to come first, because "Tak" closes the window and both answers are tried on the
    // same one.
    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        dialogs.clear();
        dialogs.queue(answer);
        w->cmbOk->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ustawienia kopii i defragmentacji tej bazy zostały zapisane w "
                                                                 "innym oknie programu po otwarciu ich w tym oknie. Zapisać "
                                                                 "ustawienia z tego okna i zastąpić tamte?")});
        const bool written = answer == ui::Button::Yes;
        // After "Nie" the folder is still "/kopie" and the defragmentation box is not stored;
        // after "Tak" the folder is replaced and the box is stored as "1".
        EXPECT_EQ(value(QStringLiteral("Kopia folder")) == u"/kopie", !written);
        EXPECT_EQ(value(QStringLiteral("Defragmentacja")) == u"1", written);
        EXPECT_EQ(w->isVisible(), !written);
    }
}

TEST_F(PropertiesTest, TheArchiveModeIsStoredWhileTheDatabaseTakesWrites)
{
    // Into the archive with only the main window open: no question, "1" stored, reopened read-only.
    auto w = open();
    w->cbTylkoOdczyt->setChecked(true);
    w->cmbOk->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(database.isReadOnly());
    EXPECT_EQ(stored(), QStringLiteral("1"));
    // The one opening noted is read-only, and no write could go through that connection, so the
    // "1" found by stored() was not written by way of it. The user symbol is set again after the
    // reopening.
    EXPECT_EQ(events, (QStringList{QStringLiteral("open ro"), QStringLiteral("user AD")}));

    // Out of it with another window open: the question; No keeps the dialog open and changes nothing.
    events.clear();
    otherWindows = true;
    closeAnswer = false;
    w = open();
    // The new window takes its box from the mode the first one left behind, so clearing it is a
    // real change and OK has something to switch.
    EXPECT_TRUE(w->cbTylkoOdczyt->isChecked());
    w->cbTylkoOdczyt->setChecked(false);
    w->cmbOk->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Zmiana dostępu do bazy wymaga zamknięcia bazy i ponownego jej "
                                                "otwarcia. Wszystkie otwarte okna programu zostaną zamknięte. "
                                                "Kontynuować?")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(readOnly);
    // The same window is used again: the refusal must have left it able to carry out the switch on
    // a second OK.
    closeAnswer = true;
    w->cmbOk->click();
    EXPECT_FALSE(readOnly);
    EXPECT_FALSE(database.isReadOnly());
    EXPECT_EQ(stored(), QStringLiteral("0"));
}

TEST_F(PropertiesTest, AFailedSwitchIntoTheArchiveLeavesTheStoredModeAsItWas)
{
    auto w = open();
    w->cbTylkoOdczyt->setChecked(true);
    // The read-only opening fails after connect has closed the database. That isOpen() holds below
    // therefore proves a second opening, and isReadOnly() that it went back to the old mode.
    failNextOpen = true;
    w->cmbOk->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(readOnly);
    EXPECT_TRUE(database.isOpen());
    EXPECT_FALSE(database.isReadOnly());
    EXPECT_EQ(stored(), QStringLiteral("0"));
}

// Another desk holds the write lock past the wait while the archive mode is stored: "Anuluj"
// leaves the database open in the mode stored for everybody and the dialog open; "Ponów", once the
// other save is done, switches it. No "Błąd programu".
TEST_F(PropertiesTest, AnArchiveSwitchUnderAnotherDesksLockOffersRetry)
{
    // Set in the member as well as on the open connection, because connect applies the member to
    // every connection it makes. With the usual 5000 the locked writes would hold up the test far
    // longer.
    busyTimeout = 50;
    database.setBusyTimeout(busyTimeout);
    // Writes a known "0" before the lock exists, so the first Cancel has a definite value to fall
    // back to.
    core::BaseParSave(database, QStringLiteral("BaseReadOnly"), QStringLiteral("0"));
    db::Database desk;
    desk.open(path);
    // The order matters: the second round starts in the archive, where Retry in the first round
    // left the database.
    for (const bool archive : {true, false}) {
        SCOPED_TRACE(archive ? "into the archive" : "out of it");
        auto w = open();
        w->cbTylkoOdczyt->setChecked(archive);
        for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
            dialogs.clear();
            // Made anew for each answer and gone at the end of the round, so Cancel and Retry both
            // meet a held lock. The dialogs are cleared before it and the answer is queued after
            // it.
            DeskLock lock(desk, dialogs);
            dialogs.queue(answer);
            w->cmbOk->click();
                ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
            const bool switched = answer == ui::Button::Retry;
            // The archive is on exactly when switched equals archive. Going in, Cancel gives false
            // == true, so off, and Retry gives on; going out, Cancel gives false == false, so
            // still on, and Retry gives off. The connection and the stored value must agree with
            // this in all four cases.
            EXPECT_EQ(readOnly, switched == archive);
            EXPECT_EQ(database.isReadOnly(), switched == archive);
            EXPECT_EQ(stored(), (switched == archive) ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(w->isVisible(), !switched);
        }
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u',').toStdString();
}

TEST_F(PropertiesTest, APasswordIsSetRemovedAndKeptWhenTheDatabaseRefusesIt)
{
    auto w = open();
    // isHidden() looks at the label's own state, while isVisible() would also depend on whether
    // the windows around it are shown.
    EXPECT_TRUE(w->labHasloBrak->isHidden() == false);
    typedPassword = QStringLiteral("tajne");
    w->cmdHaslo->click();
    EXPECT_EQ(password, QStringLiteral("tajne"));
    EXPECT_TRUE(database.isOpen());
    EXPECT_TRUE(database.hasPassword());
    EXPECT_EQ(w->cmdHaslo->text(), QStringLiteral("Usuń hasło..."));
    EXPECT_TRUE(w->labHasloJest->isHidden() == false);

    // Removing the password asks first, so an answer has to be waiting before the click.
    dialogs.queue(ui::Button::Yes);
    w->cmdHaslo->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Zabezpieczenie bazy hasłem zostanie usunięte. Usunąć hasło bazy danych?"));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(database.hasPassword());
    EXPECT_EQ(w->cmdHaslo->text(), QStringLiteral("Wprowadź hasło..."));
    EXPECT_TRUE(w->labHasloBrak->isHidden() == false);
    EXPECT_TRUE(reported.isEmpty());

    // A file that cannot be written, and a database that refuses the new password: either way
    // the refusal is reported, the old password stays and the database is open with it.
    typedPassword = QStringLiteral("nowe");
    // Any opening made during this click is read-only, whichever callback makes it, so the new
    // password cannot be written.
    readOnlyFile = true;
    w->cmdHaslo->click();
    readOnlyFile = false;
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(reported, QStringList{QStringLiteral("Właściwości: firma:HasloZmiana")});
    // A connection opened during the refused click takes no writes and could not create the
    // trigger below. The plain open without a password fits, since the old password was none.
    database.open(path);
    // RAISE(ABORT) makes each insert into dbhas fail while the file itself stays writable, so this
    // time the refusal comes from inside the database. typedPassword is still "nowe" for the
    // click.
    database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dbhas BEGIN SELECT RAISE(ABORT, 'no'); END"));
    w->cmdHaslo->click();
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(w->cmdHaslo->text(), QStringLiteral("Wprowadź hasło..."));
    EXPECT_TRUE(database.isOpen());
    EXPECT_FALSE(database.hasPassword());
    // One report for each refusal; the second must not be lost because the first was already
    // shown.
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(PropertiesTest, ARenameTakesAPlainNameAndCopyingUsesTheStoredSettings)
{
    auto w = open();
    dialogs.queueText(QStringLiteral("a/b"));
    w->cmdZmienNazwe->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nazwa bazy zawiera niedozwolone znaki."));
    // The callback notes a name before it does anything else, so an empty list shows that "a/b"
    // was turned down before the renaming was tried.
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    dialogs.queueText(QStringLiteral("Nowa"));
    w->cmdZmienNazwe->click();
    EXPECT_EQ(renamed, QStringList{QStringLiteral("Nowa")});
    EXPECT_EQ(w->entryName(), QStringLiteral("Nowa"));
    // The window shows the database under its new name and acts on it there.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Właściwości: Nowa"));
    EXPECT_EQ(w->txtSciezkaBazy->text(), dir.file(QStringLiteral("Nowa.kvb")));

    // A folder typed but not confirmed with OK is not the one the copy uses.
    w->boxes->txtKopiaFolder->setText(QStringLiteral("/nowy"));
    w->cmdKopiuj->click();
    w->cmbDefrag->click();
    // Each button gives three events in this order: the work, the reopening for writing, then the
    // notice that the database changed. The folder is the one from the settings, not the "/nowy"
    // just typed.
    EXPECT_EQ(events, (QStringList{QStringLiteral("copy ") + session.program.settings.FolderArchiwum,
                                   QStringLiteral("open rw"), QStringLiteral("changed"),
                                   QStringLiteral("compact ") + session.program.settings.FolderArchiwum,
                                   QStringLiteral("open rw"), QStringLiteral("changed")}));
}

}  // namespace
}  // namespace kv::test
