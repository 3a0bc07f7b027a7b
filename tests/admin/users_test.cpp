/*
 * Drives the user administration window and the register access window against a database file
 * made for each test, by setting and clicking their controls and reading the tables back with SQL.
 * The fixture hands the windows an environment whose callbacks only record what they were called
 * with, so a test can check reported errors, announced tables and password captions. A second
 * connection to the same file plays another desk. The tests about it keep one order: the window
 * reads the user, the other desk writes or takes the lock, then the command is clicked. Answers to
 * questions are queued before the click, as the question is asked and answered inside it.
 */
#include "admin/dlgbazadostep.h"
#include "admin/dlgbazauzyt.h"

#include "core/base_db.h"
#include "core/core_fixture.h"
#include "core/db_users.h"
#include "core/user_password.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/desk_lock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace kv::test {
namespace {

// Three users of the database: the administrator AD, and JK and BB, who do not use the program.
class UsersWindowTest : public CoreTest {
protected:
    // Builds the state that the tests count on: exactly three users, AD the sole administrator, no
    // program users and no registers. The users are stored through core::saveDbUser and not by
    // SQL, so the rows look as the program itself writes them.
    UsersWindowTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.setCatalog(&schema::catalog());
        // Rows that the new database may already hold are removed first. A second administrator
        // left here would lift the last-administrator rule, and an extra user would break the
        // count of 3 checked later.
        database.execute(QStringLiteral("DELETE FROM dboso"));
        database.execute(QStringLiteral("DELETE FROM dbupr"));
        // With the register tables empty, the access window lists just the registers a test
        // inserts; the check for 3 rows depends on it.
        for (const char *table : {"swrko", "swrza", "swrup"})
            database.execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        addUser(QStringLiteral("AD"), QStringLiteral("Admin"), true);
        addUser(QStringLiteral("JK"), QStringLiteral("Kowalski"), false);
        addUser(QStringLiteral("BB"), QStringLiteral("Nowak"), false);
        env.database = &database;
        env.dialogs = &dialogs;
        // Only the name of the procedure is kept. An empty list at the end of a test means that a
        // refusal or a lock was handled with a message and did not end up as a program error.
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        env.dictionaryChanged = [this](const QString &table) { announced << table; };
        // Stands in for the password prompt: it keeps the caption and returns the prepared answer
        // at once. No caption kept means that no password was asked for.
        env.askPassword = [this](QWidget *, const QString &caption) {
            captions << caption;
            return typedPassword;
        };
        // Symbol and list row are joined with "|", so one string comparison checks both arguments.
        env.openAccess = [this](QWidget *, const QString &symbol, const QString &row) { accessOpened << symbol + u'|' + row; };
    }
    void addUser(const QString &symbol, const QString &surname, bool admin)
    {
        // The fields not set here keep the defaults of DbUser. The tests rely on such a user being
        // active.
        core::DbUser u;
        u.Indoso = symbol;
        u.Nazwisko = surname;
        u.Imie = QStringLiteral("Jan");
        u.Admin = admin;
        // ASSERT_EQ returns from the function it stands in, which must return void; this is why
        // the check is here and not in the constructor. A failure leaves addUser but does not stop
        // the caller.
        ASSERT_EQ(core::saveDbUser(database, u, true), core::UserChange::Done);
    }
    std::unique_ptr<admin::dlgBazaUzyt> open()
    {
        // The caller owns the window. Qt must not delete it on close as well, since the tests
        // still look at it after closing and unique_ptr would then delete it a second time.
        auto window = std::make_unique<admin::dlgBazaUzyt>(env);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Shown because several tests use isVisible() to tell whether the window closed or stayed
        // open.
        window->show();
        return window;
    }
    QVariant value(const QString &sql, const db::Params &params = {}) { return database.scalar(sql, params); }
    // Compared as text, a parameter that is not stored and one stored empty look the same, since a
    // null QString equals an empty one.
    QVariant par(const QString &name) { return value(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {name}); }

    db::Database database;
    admin::AdminEnvironment env;
    QStringList reported;
    QStringList announced;
    QStringList captions;
    QStringList accessOpened;
    // No value means that the prompt was cancelled; a value, even an empty one, is an entry that
    // was confirmed. The two lead to different results in the stored password.
    std::optional<QString> typedPassword;
};

// AD is the sole administrator, so unticking his rights, deleting him and making him inactive must
// each be refused with a message. The steps share one window and depend on the state the step
// before left.
TEST_F(UsersWindowTest, TheLastAdministratorCanNeitherLoseTheRightsNorBeDeleted)
{
    auto w = open();
    w->lstUzytBazy->setValue(QStringLiteral("AD"));
    ASSERT_EQ(w->txtNazwisko->text(), QStringLiteral("Admin"));
    EXPECT_FALSE(w->changed());

    // The box was ticked, so the click takes the rights away. The refused save must tick it again
    // and drop the change, or the window would go on showing something that is not stored.
    w->cbAdmin->click();
    EXPECT_TRUE(w->changed());
    w->cmdDodaj->click();
    EXPECT_TRUE(dialogs.last().text.endsWith(QStringLiteral("Dane nie mogą zostać zmienione.")));
    EXPECT_TRUE(w->cbAdmin->isChecked());
    EXPECT_FALSE(w->changed());

    w->cmdUsun->click();
    EXPECT_TRUE(dialogs.last().text.endsWith(QStringLiteral("Użytkownik nie może zostać usunięty.")));
    EXPECT_TRUE(core::readDbUser(database, QStringLiteral("AD")).has_value());

    // Closing with the change pending, Yes, and a save the rule refuses: the window stays open.
    w->cbAktywny->click();
    dialogs.queue(ui::Button::Yes);
    // Closing asks first and then tries to save. That gives two dialogs, the question and the
    // refusal after it, so the question is the last but one in the list.
    w->reject();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text, QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"));
    // No closes without saving.
    w->cbAktywny->click();
    dialogs.queue(ui::Button::No);
    w->reject();
    EXPECT_FALSE(w->isVisible());
    // A true flag is stored as a nonzero number, -1 in the rows inserted by SQL below, so the test
    // is against 0 and not for 1.
    EXPECT_NE(value(QStringLiteral("SELECT Aktywny FROM dboso WHERE Indoso = 'AD'")).toInt(), 0);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

// Another desk deletes the user shown and adds another under his symbol, or saves a change of
// him: "Zapisz" and "Usuń" write nothing over the row they did not show, say what happened and
// show the user as stored now; a save asks before it writes over a change, and another desk's
// write lock is told with "Ponów".
TEST_F(UsersWindowTest, SaveAndDeleteActOnlyOnTheUserShown)
{
    // A connection of its own, so that its writes and its lock reach the window's connection as
    // those of another program would.
    db::Database desk;
    desk.open(dir.file(QStringLiteral("firma.kvb")));
    // The new JK has another surname, first name and rights under the same symbol. A window that
    // compared the symbol alone would take her for the user it shows.
    const auto replace = [&desk] {
        desk.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = 'JK'"));
        desk.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                    "VALUES ('JK', 'Kwiatkowska', 'Anna', -1, -1)"));
    };
    const auto change = [&desk] { desk.execute(QStringLiteral("UPDATE dboso SET Nazwisko = 'Kowalczyk' WHERE Indoso = 'JK'")); };
    const QString deleted = QStringLiteral("Użytkownik JK został usunięty (przez innego użytkownika lub w innym oknie) po "
                                           "otwarciu go w tym oknie. Nic nie zostało zmienione.");
    const QString replaced = QStringLiteral("Użytkownik JK został usunięty (przez innego użytkownika lub w innym oknie) po "
                                            "otwarciu go w tym oknie, a pod jego symbolem zapisano innego użytkownika. Nic "
                                            "nie zostało zmienione.");
    const QString saved = QStringLiteral("Użytkownik JK został zapisany przez innego użytkownika (lub w innym oknie) po "
                                         "otwarciu go w tym oknie. ");
    // Each case is one action of the other desk, one button, the exact message expected and the
    // surname that must be stored afterwards.
    const struct {
        const char *name;
        std::function<void()> desk;
        bool save;
        QString told;
        const char *stored;  // JK's surname afterwards
        // JK stored last: the user made again under his symbol takes his rowid again.
        bool last = false;
    } cases[] = {
        {"delete of a replaced user", replace, false, replaced, "Kwiatkowska"},
        {"save of a replaced user", replace, true, replaced, "Kwiatkowska"},
        {"delete of a replaced user stored last", replace, false, replaced, "Kwiatkowska", true},
        {"save of a replaced user stored last", replace, true, replaced, "Kwiatkowska", true},
        {"delete of a changed user", change, false,
         saved + QStringLiteral("Nic nie zostało zmienione: sprawdź go i spróbuj ponownie."), "Kowalczyk"},
        {"save of a changed user, declined", change, true,
         saved + QStringLiteral("Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?"), "Kowalczyk"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Storing both users anew sets the rowids. SQLite gives a new row the highest rowid plus
        // 1: with AD 1, JK 2, BB 3 the JK made again gets 4, but with AD 1, BB 2, JK 3 she gets 3,
        // the rowid of the deleted one. In the second order the rowid cannot tell the two apart.
        database.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso IN ('JK', 'BB')"));
        if (c.last)
            addUser(QStringLiteral("BB"), QStringLiteral("Nowak"), false);
        addUser(QStringLiteral("JK"), QStringLiteral("Kowalski"), false);
        if (!c.last)
            addUser(QStringLiteral("BB"), QStringLiteral("Nowak"), false);
        auto w = open();
        w->lstUzytBazy->setValue(QStringLiteral("JK"));
        ASSERT_EQ(w->txtNazwisko->text(), QStringLiteral("Kowalski"));
        w->txtTelefon->setText(QStringLiteral("555"));
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand for the window to notice the change.
        Q_EMIT w->txtTelefon->textEdited(w->txtTelefon->text());
        // Runs after the window has read JK and before the click; earlier, the window would have
        // read the new row and found nothing to object to.
        c.desk();
        // "Nie" is the answer for the case that asks before it saves.
        dialogs.queue(ui::Button::No);
        (c.save ? w->cmdDodaj : w->cmdUsun)->click();
        EXPECT_EQ(dialogs.last().text, c.told);
        // The text is the surname, "/" and the phone, so "Kowalczyk/" also proves that the typed
        // 555 was not written. A second JK row would appear after a comma, and a missing one would
        // give an empty text.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Nazwisko || '/' || IFNULL(Telefon, '')) FROM dboso WHERE Indoso = 'JK'")).toString(),
                  QString::fromUtf8(c.stored) + u'/');
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
        dialogs.clear();
        w->cmdDodaj->setEnabled(false);  // closes without a question
    }

    // "Tak" writes over the change asked about.
    auto w = open();
    w->lstUzytBazy->setValue(QStringLiteral("JK"));
    w->txtTelefon->setText(QStringLiteral("555"));
    Q_EMIT w->txtTelefon->textEdited(w->txtTelefon->text());
    // Changes a field that the window shows as empty and the user did not touch. The save writes
    // it too, so after "Tak" the other desk's e-mail is NULL again and the query gives "555 -".
    desk.execute(QStringLiteral("UPDATE dboso SET Email = 'jk@firma.pl' WHERE Indoso = 'JK'"));
    dialogs.queue(ui::Button::Yes);
    w->cmdDodaj->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Telefon || ' ' || IFNULL(Email, '-') FROM dboso WHERE Indoso = 'JK'")).toString(),
              QStringLiteral("555 -"));

    // Another desk's write lock: "Anuluj" deletes nothing, and no error is reported.
    database.setBusyTimeout(50);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write. Reading stays possible,
    // so the window can still work out what to show.
    desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    dialogs.queue(ui::Button::Cancel);
    w->cmdUsun->click();
    desk.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_TRUE(core::readDbUser(database, QStringLiteral("JK")).has_value());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

// Follows one new entry through its life: refused while empty, discarded, refused for a symbol in
// use, saved, and deleted as a stored user. The symbol can be typed only while the entry is new,
// so the read-only state of its field tells which of the two the window holds.
TEST_F(UsersWindowTest, ANewUserIsSavedCheckedAndDiscardedByDelete)
{
    auto w = open();
    w->lstUzytBazy->setValue(QStringLiteral("JK"));

    // "Nowy" twice without typing: the empty entry is refused by the required symbol.
    w->cmdNowy->click();
    EXPECT_FALSE(w->txtIndoso->isReadOnly());
    EXPECT_FALSE(w->cmdHaslo->isEnabled());
    // "Nowy" with an entry pending tries to save that entry first. The refusal keeps it, so the
    // window is still marked as changed.
    w->cmdNowy->click();
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Wymagane jest wprowadzenie danych do pola [INDOSO]. Wprowadź dane i spróbuj ponownie."));
    EXPECT_TRUE(w->changed());

    // "Usuń" on the unsaved entry deletes nothing and shows the selected user again.
    w->cmdUsun->click();
    EXPECT_EQ(w->txtIndoso->text(), QStringLiteral("JK"));
    // AD, JK and BB: the discarded entry left no row, and the JK selected in the list was not
    // deleted in its place.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dboso")).toInt(), 3);

    // A symbol taken already fails on the key and the window stays with the new entry.
    w->cmdNowy->click();
    w->txtIndoso->setText(QStringLiteral("BB"));
    // Called directly and not through the button, to check the returned false. This is the one
    // error report the test expects.
    EXPECT_FALSE(w->DodajUzytBazy());
    EXPECT_EQ(reported, QStringList{QStringLiteral("Użytkownicy:DodajUzytBazy")});
    EXPECT_FALSE(w->txtIndoso->isReadOnly());

    w->txtIndoso->setText(QStringLiteral("NN"));
    w->txtNazwisko->setText(QStringLiteral("Nowicki"));
    w->cmdDodaj->click();
    // After the save the list has moved from JK to the new user, and the fields show a stored
    // user: symbol locked, password button enabled, no change pending.
    EXPECT_EQ(w->lstUzytBazy->Value().toString(), QStringLiteral("NN"));
    EXPECT_TRUE(w->txtIndoso->isReadOnly());
    EXPECT_TRUE(w->cmdHaslo->isEnabled());
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(value(QStringLiteral("SELECT Nazwisko FROM dboso WHERE Indoso = 'NN'")).toString(), QStringLiteral("Nowicki"));
    // The active box was not touched, so a new entry starts out active.
    EXPECT_NE(value(QStringLiteral("SELECT Aktywny FROM dboso WHERE Indoso = 'NN'")).toInt(), 0);
    // The table name is announced in capitals, and contains() tells capitals from small letters.
    EXPECT_TRUE(announced.contains(QStringLiteral("DBOSO")));
    // The active user who is no administrator can be added to the program.
    bool listed = false;
    for (const controls::Entry &e : w->lstUzytBazy2->entries())
        listed = listed || e.code.toString() == u"NN";
    EXPECT_TRUE(listed);

    // Deleting an ordinary user asks nothing.
    const qsizetype shown = dialogs.shown().size();
    w->cmdUsun->click();
    EXPECT_EQ(dialogs.shown().size(), shown);
    EXPECT_FALSE(core::readDbUser(database, QStringLiteral("NN")).has_value());
}

// Goes through the three outcomes of the password prompt on one user and checks the stored column
// after each.
TEST_F(UsersWindowTest, APasswordIsNeverShownAndStoredAsTyped)
{
    database.execute(QStringLiteral("UPDATE dboso SET haslo = ? WHERE Indoso = 'JK'"), {core::PasswordScramble(QStringLiteral("stare"))});
    const QString before = value(QStringLiteral("SELECT haslo FROM dboso WHERE Indoso = 'JK'")).toString();
    auto w = open();
    w->lstUzytBazy->setValue(QStringLiteral("JK"));

    struct Case {
        std::optional<QString> typed;  // nothing: "Anuluj"
        const char *expected;          // "keep", "null" or the password that must match
    };
    // The order matters. "keep" compares with the password stored before the window opened, so it
    // must run before the cases that replace it. The last one then clears the "tajne" stored by
    // the second, which shows that an empty entry removes a password that is there.
    for (const Case &c : {Case{std::nullopt, "keep"}, Case{QStringLiteral("tajne"), "tajne"}, Case{QString(), "null"}}) {
        typedPassword = c.typed;
        w->cmdHaslo->click();
        const QVariant stored = value(QStringLiteral("SELECT haslo FROM dboso WHERE Indoso = 'JK'"));
        if (QString::fromUtf8(c.expected) == u"keep")
            EXPECT_EQ(stored.toString(), before);
        else if (QString::fromUtf8(c.expected) == u"null")
            EXPECT_TRUE(stored.isNull());
        else
            EXPECT_TRUE(core::PasswordMatches(QString::fromUtf8(c.expected), stored.toString()));
    }
    // value(0) gives an empty string when nothing was asked, so a missing prompt fails the
    // comparison, where at(0) would be out of range.
    EXPECT_EQ(captions.value(0), QStringLiteral("Hasło: Kowalski Jan"));
}

// Takes JK through the program tab: added, restricted to his own documents, lowered to a view-only
// level, opened for register access and removed. Each step starts from what the one before stored.
TEST_F(UsersWindowTest, ProgramUsersLevelsAndTheOwnDocumentsBox)
{
    auto w = open();
    w->lstUzytBazy2->setValue(QStringLiteral("JK"));
    w->cmdWpiszUrz->click();
    // The second click finds JK in the program already and must not add another row or fail on it.
    w->cmdWpiszUrz->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'KV'")).toInt(), 1);
    // Adding also selects JK in the program's list, which loads his level; a user just added has
    // "E+W".
    EXPECT_EQ(w->lstUzytProg->Value().toString(), QStringLiteral("JK"));
    EXPECT_EQ(w->cmbUpraw->Value().toString(), QStringLiteral("E+W"));
    EXPECT_TRUE(w->cmdUsunUrz->isEnabled());

    w->cbWlasne->click();
    // The parameter's name is USERED followed by the user's symbol, so each user has a setting of
    // his own.
    EXPECT_EQ(par(QStringLiteral("USEREDJK")).toString(), QStringLiteral("1"));
    // A view-only level clears the box, stores "0" and then the level.
    w->cmbUpraw->setValue(QStringLiteral("P"));
    EXPECT_FALSE(w->cbWlasne->isChecked());
    EXPECT_FALSE(w->cbWlasne->isEnabled());
    EXPECT_EQ(par(QStringLiteral("USEREDJK")).toString(), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Poziom FROM dbupr WHERE Indoso = 'JK'")).toString(), QStringLiteral("P"));

    w->cmdRejestry->click();
    // The row passed on is the list's text with a tab between the columns; the access window takes
    // the name it shows from the part after the tab.
    EXPECT_EQ(accessOpened, QStringList{QStringLiteral("JK|JK\tKowalski Jan")});

    // An administrator shows "E+W" and cannot be removed by "<-".
    w->lstUzytProg->setValue(QStringLiteral("AD"));
    EXPECT_EQ(w->cmbUpraw->Value().toString(), QStringLiteral("E+W"));
    EXPECT_FALSE(w->cmdUsunUrz->isEnabled());

    w->lstUzytProg->setValue(QStringLiteral("JK"));
    w->cmdUsunUrz->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dbupr WHERE Indoso = 'JK'")).toInt(), 0);
    QStringList listed;
    for (const controls::Entry &e : w->lstUzytProg->entries())
        listed << e.code.toString();
    // The exact list shows both that JK is gone and that AD stayed.
    EXPECT_EQ(listed, QStringList{QStringLiteral("AD")});
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

// JK a program user of level "E+W" without the own-documents restriction, every own-documents
// parameter stored (showing a user then writes nothing), no password; the other desk a second
// connection to the file.
class ProgramTabTest : public UsersWindowTest {
protected:
    ProgramTabTest()
    {
        desk.open(dir.file(QStringLiteral("firma.kvb")));
        typedPassword = QStringLiteral("tajne");
        reset();
    }
    // Puts back the program rows, the own-documents settings and the passwords, and forgets the
    // dialogs. It does not touch who is stored in dboso, so a test that deletes or remakes JK must
    // store him again itself.
    void reset()
    {
        database.execute(QStringLiteral("DELETE FROM dbupr"));
        database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', 'E+W')"));
        database.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar LIKE 'USERED%'"));
        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('USEREDAD', '0'), ('USEREDJK', '0'), "
                                        "('USEREDBB', '0')"));
        database.execute(QStringLiteral("UPDATE dboso SET haslo = NULL"));
        dialogs.clear();
    }
    // Deletes JK and stores another person under his symbol, not under his rowid.
    void remake()
    {
        // Relies on a user stored after JK. With AD 1, JK 2, BB 3 the new row gets rowid 4; were
        // JK the last one, it would get his old rowid.
        desk.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = 'JK'"));
        desk.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                    "VALUES ('JK', 'Kwiatkowska', 'Anna', -1, 0)"));
    }
    // Gives text and not a bool, so that the answer can be joined to a stored value in one state
    // string such as "0/0".
    static QString listed(controls::DrvList *list, const char *symbol)
    {
        for (const controls::Entry &e : list->entries()) {
            if (e.code.toString() == QString::fromUtf8(symbol))
                return QStringLiteral("1");
        }
        return QStringLiteral("0");
    }
    // NULL and no row both come out as an empty text.
    QString stored(const char *sql) { return value(QString::fromUtf8(sql)).toString(); }
    // Runs `act` under the other desk's write lock, held until the first question is asked, which
    // `answer` answers.
    void underLock(ui::Button answer, const std::function<void()> &act)
    {
        // Must be a named local: a temporary would be destroyed at the end of its own statement,
        // before act() runs. As the lock is given up when the question comes up, "Ponów" finds the
        // file free, although both connections run in one thread.
        const DeskLock lock(desk, dialogs);
        dialogs.queue(answer);
        act();
    }
    // Errors can arrive by two ways, the environment's callback and the error recorder of the base
    // fixture, so both must be empty.
    void noReports()
    {
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
        EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u',').toStdString();
    }

    db::Database desk;
};

// Another desk holds the write lock past the wait while a command of the tab "Użytkownicy
// programu" or "Hasło" writes: "Anuluj" writes nothing and the window shows what is stored;
// "Ponów", once the other save is done, writes once. No "Błąd programu" either way.
TEST_F(ProgramTabTest, EveryCommandUnderAnotherDesksLockOffersRetryAndShowsWhatIsStored)
{
    database.setBusyTimeout(50);
    using Window = admin::dlgBazaUzyt;
    // `act` selects the user as well as giving the command, because it runs twice on the same
    // window. `before` and `after` are the states once "Anuluj" and "Ponów" were answered. For a
    // level, "E+W0/E+W" reads as stored level E+W, stored own-documents setting 0, and E+W shown
    // in the window.
    const struct {
        const char *name;
        const char *prepare;  // SQL run before the window opens
        std::function<void(Window &)> act;
        std::function<QString(Window &)> state;  // as stored, "/", as the window shows it
        const char *before;
        const char *after;
    } cases[] = {
        {"own documents ticked", "", [](Window &w) { w.lstUzytProg->setValue(QStringLiteral("JK")); w.cbWlasne->click(); },
         [this](Window &w) -> QString { return stored("SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK'") + u'/' + (w.cbWlasne->isChecked() ? u'1' : u'0'); },
         "0/0", "1/1"},
        {"own documents cleared", "UPDATE dbpar SET wartosc = '1' WHERE Indpar = 'USEREDJK'",
         [](Window &w) { w.lstUzytProg->setValue(QStringLiteral("JK")); w.cbWlasne->click(); },
         [this](Window &w) -> QString { return stored("SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK'") + u'/' + (w.cbWlasne->isChecked() ? u'1' : u'0'); },
         "1/1", "0/0"},
        {"level chosen", "", [](Window &w) { w.lstUzytProg->setValue(QStringLiteral("JK")); w.cmbUpraw->setValue(QStringLiteral("P")); },
         [this](Window &w) -> QString { return stored("SELECT Poziom || IFNULL((SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK'), '') FROM dbupr WHERE Indoso = 'JK'") + u'/' + w.cmbUpraw->Value().toString(); },
         "E+W0/E+W", "P0/P"},
        {"a view-only user shown with his box ticked",
         "UPDATE dbupr SET Poziom = 'P' WHERE Indoso = 'JK'; UPDATE dbpar SET wartosc = '1' WHERE Indpar = 'USEREDJK'",
         [](Window &w) { w.lstUzytProg->setValue(QStringLiteral("AD")); w.lstUzytProg->setValue(QStringLiteral("JK")); },
         [this](Window &w) -> QString { return stored("SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK'") + u'/' + (w.cbWlasne->isChecked() ? u'1' : u'0'); },
         "1/1", "0/0"},
        {"->", "", [](Window &w) { w.lstUzytBazy2->setValue(QStringLiteral("BB")); w.cmdWpiszUrz->click(); },
         [this](Window &w) -> QString { return stored("SELECT count(*) FROM dbupr WHERE Indoso = 'BB'") + u'/' + listed(w.lstUzytProg, "BB"); },
         "0/0", "1/1"},
        {"<-", "", [](Window &w) { w.lstUzytProg->setValue(QStringLiteral("JK")); w.cmdUsunUrz->click(); },
         [this](Window &w) -> QString { return stored("SELECT count(*) FROM dbupr WHERE Indoso = 'JK'") + u'/' + listed(w.lstUzytProg, "JK"); },
         "1/1", "0/0"},
        {"Hasło", "", [](Window &w) { w.lstUzytBazy->setValue(QStringLiteral("JK")); w.cmdHaslo->click(); },
         [this](Window &) { return stored("SELECT CASE WHEN haslo IS NULL THEN 'none' ELSE 'set' END FROM dboso WHERE Indoso = 'JK'"); },
         "none", "set"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Some cases need two statements, so the text is run as a script; the cases that need none
        // are skipped.
        if (*c.prepare)
            database.executeScript(QString::fromUtf8(c.prepare));
        auto w = open();
        // "Anuluj" must put the control back as well as write nothing. The same click follows
        // below, and a box left ticked would be cleared by it, giving "0/0" where "1/1" is
        // expected.
        underLock(ui::Button::Cancel, [&] { c.act(*w); });
        // Stops the test when no question came up, since first() needs a dialog in the list.
        ASSERT_FALSE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.shown().first().buttons, ui::Buttons::RetryCancel);
        EXPECT_TRUE(dialogs.shown().first().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
        EXPECT_EQ(c.state(*w), QString::fromUtf8(c.before));

        dialogs.clear();
        underLock(ui::Button::Retry, [&] { c.act(*w); });
        // One message in all: the question about the lock. A second one would mean that the
        // repeated write failed too or that something else was asked.
        EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(u'\n').toStdString();
        EXPECT_EQ(c.state(*w), QString::fromUtf8(c.after));
        noReports();
    }
}

// Another desk deletes the user shown, makes another person under his symbol, takes him out of
// the program or saves his level: the command writes nothing, says what happened and the lists
// show the users as stored; "Hasło" asks no password for the new person.
TEST_F(ProgramTabTest, CommandsOnAUserAnotherDeskRemovedRemadeOrChanged)
{
    using Window = admin::dlgBazaUzyt;
    const QString deleted = QStringLiteral("Użytkownik JK został usunięty (przez innego użytkownika lub w innym oknie) po "
                                           "otwarciu go w tym oknie. Nic nie zostało zmienione.");
    const QString replaced = QStringLiteral("Użytkownik JK został usunięty (przez innego użytkownika lub w innym oknie) po "
                                            "otwarciu go w tym oknie, a pod jego symbolem zapisano innego użytkownika. Nic "
                                            "nie zostało zmienione.");
    const QString left = QStringLiteral("Użytkownik JK został usunięty z programu (przez innego użytkownika lub w innym "
                                        "oknie) po otwarciu go w tym oknie. Nic nie zostało zmienione.");
    const QString saved = QStringLiteral("Użytkownik JK został zapisany przez innego użytkownika (lub w innym oknie) po "
                                         "otwarciu go w tym oknie. Nic nie zostało zmienione: sprawdź go i spróbuj ponownie.");
    const auto ownBox = [](Window &w) { w.cbWlasne->click(); };
    // "EDW" differs from the "E+W" that reset() stores, so setting it is a real change of the
    // level.
    const auto level = [](Window &w) { w.cmbUpraw->setValue(QStringLiteral("EDW")); };
    const auto password = [](Window &w) { w.cmdHaslo->click(); };
    const auto remove = [](Window &w) { w.cmdUsunUrz->click(); };
    const auto add = [](Window &w) { w.cmdWpiszUrz->click(); };
    const auto deleteJK = [this] { desk.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = 'JK'")); };
    const auto remakeJK = [this] { remake(); };
    const auto leaveJK = [this] { desk.execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = 'JK'")); };
    const auto levelJK = [this] { desk.execute(QStringLiteral("UPDATE dbupr SET Poziom = 'P+W' WHERE Indoso = 'JK'")); };
    // JK's row of the program, his own-documents setting and whether a password is stored.
    const char *state = "SELECT IFNULL((SELECT Poziom FROM dbupr WHERE Indoso = 'JK'), '-') || "
                        "(SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK') || "
                        "IFNULL((SELECT CASE WHEN haslo IS NULL THEN '' ELSE ' haslo' END FROM dboso WHERE Indoso = 'JK'), '')";
    const struct {
        const char *name;
        bool jkInProgram;
        std::function<void()> desk;
        std::function<void(Window &)> act;
        QString told;
        // A deleted user still has "E+W0", because the other desk removes only his row of dboso
        // and the program row stays behind.
        const char *stored;
        // The list follows both tables: a deleted JK is not shown in spite of his program row,
        // while a JK made again is, through the row kept under the symbol.
        const char *listedInProgram;  // whether the program's list shows JK afterwards
    } cases[] = {
        {"own documents of a deleted user", true, deleteJK, ownBox, deleted, "E+W0", "0"},
        {"level of a user made again", true, remakeJK, level, replaced, "E+W0", "1"},
        {"password of a user made again", true, remakeJK, password, replaced, "E+W0", "1"},
        {"level of a user taken out of the program", true, leaveJK, level, left, "-0", "0"},
        {"<- of a user whose level was saved", true, levelJK, remove, saved, "P+W0", "1"},
        {"-> of a user made again", false, remakeJK, add, replaced, "-0", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // JK stored anew, not as the last row: a row added after the last one would take its rowid again.
        database.execute(QStringLiteral("DELETE FROM dboso WHERE Indoso IN ('JK', 'BB')"));
        addUser(QStringLiteral("JK"), QStringLiteral("Kowalski"), false);
        addUser(QStringLiteral("BB"), QStringLiteral("Nowak"), false);
        // Must come after the users are stored, since it also clears the passwords of the rows in
        // dboso.
        reset();
        if (!c.jkInProgram)
            database.execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = 'JK'"));
        // Captions of an earlier case would otherwise fail the check that no password was asked
        // for.
        captions.clear();
        auto w = open();
        // JK is selected in each list that a command may read, before the other desk acts, so that
        // the window holds him as he was. The program's list has him only when his row was kept.
        w->lstUzytBazy->setValue(QStringLiteral("JK"));
        w->lstUzytBazy2->setValue(QStringLiteral("JK"));
        if (c.jkInProgram)
            w->lstUzytProg->setValue(QStringLiteral("JK"));
        c.desk();
        c.act(*w);
        // Exactly one message: the command tells what happened and asks nothing more.
        ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(u'\n').toStdString();
        EXPECT_EQ(dialogs.last().text, c.told);
        EXPECT_EQ(stored(state), QString::fromUtf8(c.stored));
        EXPECT_EQ(listed(w->lstUzytProg, "JK"), QString::fromUtf8(c.listedInProgram));
        EXPECT_TRUE(captions.isEmpty()) << captions.join(u',').toStdString();
        noReports();
    }
}

// Another desk saves the shown program user's own-documents setting: a level chosen asks before
// it writes over that save; "Nie" writes nothing and shows the user as stored, "Tak" writes the
// level and keeps the other desk's setting.
TEST_F(ProgramTabTest, ALevelChosenAsksBeforeWritingOverAnotherDesksSave)
{
    auto w = open();
    w->lstUzytProg->setValue(QStringLiteral("JK"));
    // "Nie" comes first and must leave level E+W in the box, or choosing "EDW" in the second round
    // would be no change and nothing would be asked.
    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        SCOPED_TRACE(answer == ui::Button::Yes ? "Tak" : "Nie");
        desk.execute(QStringLiteral("UPDATE dbpar SET wartosc = '1' WHERE Indpar = 'USEREDJK'"));
        dialogs.queue(answer);
        w->cmbUpraw->setValue(QStringLiteral("EDW"));
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Użytkownik JK został zapisany przez innego użytkownika (lub w innym "
                                                      "oknie) po otwarciu go w tym oknie. Zapisać zmiany z tego okna i "
                                                      "zastąpić zmiany tego użytkownika?"));
        const QString level = answer == ui::Button::Yes ? QStringLiteral("EDW") : QStringLiteral("E+W");
        EXPECT_EQ(stored("SELECT Poziom FROM dbupr WHERE Indoso = 'JK'"), level);
        EXPECT_EQ(w->cmbUpraw->Value().toString(), level);
        // The box is ticked after either answer: the window read it as 0, and now shows the 1 the
        // other desk stored.
        EXPECT_TRUE(w->cbWlasne->isChecked());
        EXPECT_EQ(stored("SELECT wartosc FROM dbpar WHERE Indpar = 'USEREDJK'"), QStringLiteral("1"));
        desk.execute(QStringLiteral("UPDATE dbpar SET wartosc = '0' WHERE Indpar = 'USEREDJK'"));
        desk.execute(QStringLiteral("UPDATE dbupr SET Poziom = 'E+W' WHERE Indoso = 'JK'"));
        // Going to AD and back makes the window read JK again with the setting 0. Without it the
        // window would still hold the 1 from this round, and the next save of 1 by the other desk
        // would not differ from what it knows.
        w->lstUzytProg->setValue(QStringLiteral("AD"));
        w->lstUzytProg->setValue(QStringLiteral("JK"));
        dialogs.clear();
    }
    noReports();
}

// The access of JK to the registers under another desk: its write lock offers "Ponów" ("Anuluj"
// writes nothing and keeps the window with the choices), its save of the access since the window
// read it is asked about, and a JK made again under the symbol is told, the window closing with
// nothing written for the new person.
TEST_F(ProgramTabTest, RegisterAccessActsOnTheAccessAndTheUserShown)
{
    database.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Alfa', 'P'), (11, 'Beta', 'P')"));
    database.setBusyTimeout(50);
    // Opens the access of JK and chooses "e" for the first register, so each window starts with
    // one choice waiting for OK. The values are read by Odczyt, so whatever the other desk does
    // after this call counts as later than the reading.
    const auto opened = [this] {
        auto w = std::make_unique<admin::dlgBazaDostep>(env);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Odczyt(QStringLiteral("KV"), QStringLiteral("JK"), QStringLiteral("JK\tKowalski Jan"));
        w->show();
        w->parDostep->setValue(1, QStringLiteral("e"));
        return w;
    };
    // Hides the fixture's stored(), which takes SQL; in this test the name gives the access
    // parameter of JK.
    const auto stored = [this] { return par(QStringLiteral("UPRJKswrko")).toString(); };

    auto w = opened();
    // One window serves both rounds: the choice kept after "Anuluj" is what "Ponów" writes. The
    // text "1e," is the register's Indrko, the chosen letter and a comma.
    for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
        dialogs.clear();
        underLock(answer, [&] { w->cmbOk->click(); });
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(stored(), answer == ui::Button::Retry ? QStringLiteral("1e,") : QString());
        EXPECT_EQ(w->isVisible(), answer == ui::Button::Cancel);
    }

    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        dialogs.clear();
        // UPDATE changes only a row that exists. It does here because the "Ponów" round above has
        // stored the parameter.
        desk.execute(QStringLiteral("UPDATE dbpar SET wartosc = '' WHERE Indpar = 'UPRJKswrko'"));
        w = opened();
        desk.execute(QStringLiteral("UPDATE dbpar SET wartosc = '11p,' WHERE Indpar = 'UPRJKswrko'"));
        dialogs.queue(answer);
        w->cmbOk->click();
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Dostęp użytkownika JK do rejestrów został zapisany przez innego "
                                                      "użytkownika (lub w innym oknie) po otwarciu go w tym oknie. Zapisać "
                                                      "zmiany z tego okna i zastąpić zmiany tego użytkownika?"));
        // The parameter is written as a whole. "Tak" leaves "1e," and the other desk's "11p," is
        // gone, not merged.
        EXPECT_EQ(stored(), answer == ui::Button::Yes ? QStringLiteral("1e,") : QStringLiteral("11p,"));
        EXPECT_EQ(w->isVisible(), answer == ui::Button::No);
    }

    dialogs.clear();
    w = opened();
    remake();
    w->cmbOk->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Użytkownik JK został usunięty (przez innego użytkownika lub w "
                                                             "innym oknie) po otwarciu go w tym oknie, a pod jego symbolem "
                                                             "zapisano innego użytkownika. Nic nie zostało zmienione.")});
    EXPECT_FALSE(w->isVisible());
    // The access stored under the symbol JK is still the one from the round before.
    EXPECT_EQ(stored(), QStringLiteral("1e,"));
    noReports();
}

// Choices live in the window until OK: cancelling drops them, OK writes them into one parameter,
// and a list too long for it is refused as a whole.
TEST_F(UsersWindowTest, RegisterAccessIsWrittenOnlyByOk)
{
    database.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Alfa', 'P'), (11, 'Beta', 'P')"));
    auto w = std::make_unique<admin::dlgBazaDostep>(env);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QStringLiteral("AD(A)\tAdmin Jan"));
    EXPECT_EQ(w->txtUser->text(), QStringLiteral("Admin Jan"));
    ASSERT_EQ(w->parDostep->Rows(), 3);
    EXPECT_EQ(w->parDostep->RowTitle(1), QStringLiteral("Korespondencja / Alfa"));
    // A register without stored access has an invalid value, not an empty text or a default
    // letter.
    EXPECT_FALSE(w->parDostep->Value(1).isValid());

    w->parDostep->setValue(1, QStringLiteral("e"));
    w->parDostep->setValue(2, QStringLiteral("p"));
    w->cbAnuluj->click();
    EXPECT_EQ(par(QStringLiteral("UPRADswrko")).toString(), QString());

    // Reading again starts from the stored state, so the choices that were cancelled must be made
    // anew.
    w->Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QStringLiteral("AD(A)\tAdmin Jan"));
    w->parDostep->setValue(1, QStringLiteral("e"));
    w->parDostep->setValue(2, QStringLiteral("p"));
    w->cmbOk->click();
    // Entries follow the rows and carry Indrko, not the row number: row 1 is register 1 and gives
    // "1e,", row 2 is register 11 and gives "11p,".
    EXPECT_EQ(par(QStringLiteral("UPRADswrko")).toString(), QStringLiteral("1e,11p,"));
    w->Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QString());
    EXPECT_EQ(w->parDostep->Value(1).toString(), QStringLiteral("e"));
    EXPECT_EQ(w->parDostep->Value(2).toString(), QStringLiteral("p"));

    // Too many entries for one parameter: a message, nothing written, the window stays.
    for (int i = 0; i < 80; ++i)
        database.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (?, ?, 'P')"),
                         {100 + i, QStringLiteral("R%1").arg(100 + i)});
    // OK and cancel close the window, so it is shown here for the later check that the refusal
    // leaves it open.
    w->show();
    // Read again so that the 80 new registers get rows. With "x" for each, the text would be 80
    // times 5 characters such as "100x,", plus "1x," and "11x,", 407 in all.
    w->Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QString());
    for (int row = 1; row < w->parDostep->Rows(); ++row)
        w->parDostep->setValue(row, QStringLiteral("x"));
    w->cmbOk->click();
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Korespondencja")));
    EXPECT_TRUE(w->isVisible());
    // The earlier access stays complete: the list is not cut to the part that would fit.
    EXPECT_EQ(par(QStringLiteral("UPRADswrko")).toString(), QStringLiteral("1e,11p,"));
    EXPECT_EQ(par(QStringLiteral("WYKADswrko")).toString(), QString());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

}  // namespace
}  // namespace kv::test
