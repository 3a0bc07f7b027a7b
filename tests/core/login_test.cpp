// Login, passwords, the current user's rights, the command switches and the registered
// databases, on company databases made in a temporary folder.
#include "core_fixture.h"

#include "core/base_db.h"
#include "core/base_list.h"
#include "core/command_states.h"
#include "core/current_user.h"
#include "core/dlgbazahaslo.h"
#include "core/dlguserhaslo.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/menu_switch.h"
#include "core/rights.h"
#include "core/user_password.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <functional>

namespace kv::test {
namespace {

using core::CurrentUser;
using ui::Button;

// Types into the window as a user does: each character goes to the control that has the focus;
// "\t" is Tab and "\n" is Enter.
void typeInto(QWidget *window, const QString &keys)
{
    // The focus is looked up anew for every character, because a Tab or Enter earlier in the text
    // may have moved it. That lets one string such as "nowe\tnowy\n" fill two boxes and confirm
    // the dialog.
    for (const QChar c : keys) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        // Qt's key codes for Latin letters are those of the capitals, so 'z' is sent as key 0x5A.
        // The text beside it keeps the letter as written, and that text is what a line edit
        // inserts.
        const int key = c == u'\t' ? int(Qt::Key_Tab) : c == u'\n' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString text = c == u'\t' || c == u'\n' ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // The press may already have moved the focus, so the release goes to whichever control has
        // it now, as it does with a real keyboard.
        QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &release);
    }
}

// The login windows, answered from queues.
class ScriptedPrompter final : public core::LoginPrompter {
public:
    // Notes which user the list was to start on, then answers from the queue. Tests read
    // `listShownFor` both for the symbols and, by its length, for whether the list appeared at
    // all.
    std::optional<QString> chooseUser(db::Database &, const QString &preselect) override
    {
        listShownFor.append(preselect);
        return take(users);
    }
    std::optional<QString> newPassword(const QString &caption) override
    {
        newPasswordCaptions.append(caption);
        // The hook runs before the answer is taken, so whatever it stores lands after the current
        // password was checked and before the new one is saved.
        if (whileTyped)
            whileTyped();
        return take(newPasswords);
    }
    std::optional<QString> databasePassword(const QString &) override { return take(databasePasswords); }

    // An entry of nullopt stands for Cancel, while an empty string stands for OK with nothing
    // typed. The two lead to different outcomes in the login, so they must not be merged.
    std::deque<std::optional<QString>> users, newPasswords, databasePasswords;
    QStringList listShownFor, newPasswordCaptions;
    // Runs while a new password is being typed.
    std::function<void()> whileTyped;

private:
    // An exhausted queue answers like Cancel. A test that scripts nothing therefore simulates a
    // user who closes the window, and an unexpected extra prompt ends without waiting for input.
    static std::optional<QString> take(std::deque<std::optional<QString>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        const bool given = queue.front().has_value();
        // The text is copied out before pop_front() destroys the entry it lives in.
        const QString text = given ? *queue.front() : QString();
        queue.pop_front();
        return given ? std::optional<QString>(text) : std::nullopt;
    }
};

// Keeps what the login tells the main window: all status messages in their order, but of the user
// panel just the latest text, so an emptied panel can be told from one never cleared.
class RecordingLink final : public core::MainWindowLink {
public:
    void setStatusMessage(const QString &text) override { messages.append(text); }
    void setUserPanel(const QString &text) override { userPanel = text; }
    QStringList messages;
    QString userPanel;
};

class LoginTest : public CoreTest {
protected:
    // The session comes from the base fixture and is given plain pointers to members of this
    // class, which are already constructed when this body runs. The file must be created before
    // `database` can open it, so each test starts with a fresh database and an open connection.
    LoginTest()
    {
        session.prompter = &prompter;
        session.link = &link;
        session.chooser = &chooser;
        session.commands = &commands;
        schema::createDatabase(path);
        database.open(path);
    }
    // Runs before the base fixture is torn down, so the connection is closed while the temporary
    // folder still belongs to the test.
    ~LoginTest() override { database.close(); }

    // Adds a user in up to three steps. An empty level writes no row in dbupr, which gives a user
    // without any right to this program, and an empty password leaves the user without one. Both
    // are states that tests rely on, so the defaults matter.
    void addUser(const QString &symbol, const QString &imie, const QString &nazwisko, bool admin, const QString &level,
                 const QString &password = {}, bool active = true)
    {
        // Yes is stored as -1 and no as 0, which is why queries elsewhere in these tests compare
        // with <> 0 and not with 1.
        database.execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin, Aktywny) VALUES (?, ?, ?, ?, ?)"),
                         {symbol, imie, nazwisko, admin ? -1 : 0, active ? -1 : 0});
        if (!level.isEmpty())
            database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, 'KV', ?)"), {symbol, level});
        if (!password.isEmpty()) {
            ASSERT_TRUE(core::ZapiszHaslo(database, symbol, password));
        }
    }
    // Changes nothing but the version stamp; the tables keep the current structure. That is enough
    // for tests of the version check, which can so pretend to meet an older or a newer file.
    void setVersion(int major, int minor)
    {
        database.execute(QStringLiteral("UPDATE dbprg SET VerMajor = ?, VerMinor = ? WHERE Indprg = 'KV'"), {major, minor});
    }
    // The database as the chooser's selected entry.
    void listDatabase(bool readOnly = false)
    {
        // The path serves as the code of the chooser's entry and is also stored in the session's
        // list, which ties the selected entry to its record and so to its read-only flag.
        // selectCode() comes last because the entry has to exist first.
        chooser.addEntry(path, QStringLiteral("firma"));
        session.base.list.append({QStringLiteral("firma.kvb"), path, {}, readOnly, {}, false});
        chooser.selectCode(path);
    }

    // Built from the folder of the base fixture, which is constructed before the members here. The
    // constructor body then uses the path.
    QString path = dir.file(QStringLiteral("firma.kvb"));
    db::Database database;
    ScriptedPrompter prompter;
    RecordingLink link;
    core::DatabaseChoices chooser;
    // The tool buttons are known by these texts, and the tests must ask for them by exactly the
    // same ones, dots included.
    core::CommandStates commands{{QStringLiteral("Drukuj..."), QStringLiteral("Filtr..."), QStringLiteral("Sumuj")}};
};

TEST(UserPassword, TheWholeTextCountsPolishLettersIncluded)
{
    // Same number of letters, differing in the diacritics alone: a comparison that reduced
    // "zażółć" to plain Latin letters would accept "zazolc".
    const QString zazolc = core::PasswordScramble(QStringLiteral("zażółć"));
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("zażółć"), zazolc));
    EXPECT_FALSE(core::PasswordMatches(QStringLiteral("zazolc"), zazolc));
    EXPECT_FALSE(zazolc.contains(QStringLiteral("zażółć")));

    const QString abc = core::PasswordScramble(QStringLiteral("abc"));
    // The stored password is a prefix of the typed one and the extra letter is outside Latin-1.
    // Were that letter dropped or the comparison cut to the stored length, "abcą" would pass as
    // "abc".
    EXPECT_FALSE(core::PasswordMatches(QStringLiteral("abcą"), abc));
    EXPECT_FALSE(core::PasswordMatches(QStringLiteral("ab"), abc));
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("abc"), abc));

    // An empty password has an empty stored form, and that form matches nothing, not even empty
    // input. A user without a password is thus not let in by leaving the box empty.
    EXPECT_TRUE(core::PasswordScramble(QString()).isEmpty());
    EXPECT_FALSE(core::PasswordMatches(QString(), QString()));
}

TEST_F(LoginTest, ADatabaseWithoutAdministratorGetsADWhoMustSetAPasswordFirst)
{
    // The one user here is no administrator, so the login has to provide AD by itself.
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"));
    prompter.newPasswords = {QString(), QStringLiteral("tajne")};  // an empty one is refused
    dialogs.queue(Button::Ok);  // the notice before the new password
    dialogs.queue(Button::Ok);  // the refusal of the empty one

    QString user = QStringLiteral("AD");
    ASSERT_TRUE(core::BaseLogin(session, database, user, false));
    EXPECT_EQ(user, QStringLiteral("AD"));
    // AD is let in straight after setting the password, without passing through the list of users.
    EXPECT_TRUE(prompter.listShownFor.isEmpty());
    // Two prompts: the empty answer was refused and asked again, the second answer "tajne" was
    // taken.
    EXPECT_EQ(prompter.newPasswordCaptions.size(), 2);

    const auto ad = core::readLoginUser(database, QStringLiteral("AD"));
    ASSERT_TRUE(ad);
    // The built-in administrator reads "Administrator Programu" in the login list and the status bar.
    EXPECT_EQ(core::loginListEntries(database).value(0).text, QStringLiteral("AD\tAdministrator Programu"));
    ASSERT_TRUE(core::BaseSetUser(session, database, QStringLiteral("AD")));
    EXPECT_EQ(session.user.ImieNazwisko, QStringLiteral("Administrator Programu"));
    EXPECT_TRUE(ad->Admin && ad->Aktywny);
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("tajne"), ad->Haslo));
    // The accepted password is kept for the program's run; the silent login to another database
    // compares with it.
    EXPECT_EQ(core::LoginPassword(), QStringLiteral("tajne"));
}

TEST_F(LoginTest, AnInactiveADIsReactivatedNotDoubled)
{
    // AD exists but is neither administrator nor active, so both flags have to be restored on the
    // row that is there.
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), false, {}, {}, false);
    // The result tells whether something had to be changed: true for the repair, false on the
    // second call, when an active administrator is found. The count in between shows one such
    // user, not two.
    EXPECT_TRUE(core::guaranteeAdministrator(database));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM dboso WHERE Admin <> 0 AND Aktywny <> 0")).toInt(), 1);
    EXPECT_FALSE(core::guaranteeAdministrator(database));
}

TEST_F(LoginTest, CancellingADsNewPasswordLeadsToTheListNotIn)
{
    // Cancel at the new password, then an empty queue of users, which is Cancel at the list too.
    // The login is therefore refused, but only after the list was offered with AD preselected.
    prompter.newPasswords = {std::nullopt};
    dialogs.queue(Button::Ok);
    QString user = QStringLiteral("AD");
    EXPECT_FALSE(core::BaseLogin(session, database, user, false));
    EXPECT_EQ(prompter.listShownFor, QStringList{QStringLiteral("AD")});
}

TEST_F(LoginTest, SilentLoginOnlyWithTheSamePasswordAndAQualifyingUser)
{
    // An active administrator with a password keeps the login from turning to the setup of AD,
    // which would get in the way of what is tested here.
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {}, QStringLiteral("x"));
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"),
            QStringLiteral("zażółć"));
    addUser(QStringLiteral("NN"), QStringLiteral("Nowy"), QStringLiteral("Nieaktywny"), false, QStringLiteral("E+W"),
            QStringLiteral("zażółć"), false);

    // LoginPassword() returns a reference to shared state, so the test can act as if the user had
    // entered an earlier database with this password.
    core::LoginPassword() = QStringLiteral("zażółć");
    QString user = QStringLiteral("JK");
    EXPECT_TRUE(core::BaseLogin(session, database, user, false));
    EXPECT_TRUE(prompter.listShownFor.isEmpty());

    // NN has the level and the very same password but is inactive. The silent login is passed
    // over, the list appears, and the empty queue cancels it.
    user = QStringLiteral("NN");
    EXPECT_FALSE(core::BaseLogin(session, database, user, false));
    core::LoginPassword() = QStringLiteral("zazolc");
    user = QStringLiteral("JK");
    EXPECT_FALSE(core::BaseLogin(session, database, user, false));
    // The list was shown for the two failed attempts and not for the first, successful one.
    EXPECT_EQ(prompter.listShownFor, (QStringList{QStringLiteral("NN"), QStringLiteral("JK")}));
}

TEST_F(LoginTest, ThePromptAcceptsOnlyTheExactPassword)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {}, QStringLiteral("x"));
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"),
            QStringLiteral("zażółć"));
    addUser(QStringLiteral("AB"), QStringLiteral("Anna"), QStringLiteral("Bąk"), false, QStringLiteral("E+W"),
            QStringLiteral("abc"));
    // `typed` is a QString, not a char pointer like `symbol`, since it carries Polish letters; the
    // symbols are plain ASCII and are read as Latin-1.
    struct Case {
        const char *symbol;
        QString typed;
        bool accepted;
    };
    const Case cases[] = {
        {"JK", QStringLiteral("zazolc"), false}, {"JK", QStringLiteral("zażółć"), true},
        {"AB", QStringLiteral("abcą"), false},   {"AB", QStringLiteral("ab"), false},
        {"AB", QStringLiteral("abc"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Messages pile up across the cases of one test; without clearing, a refusal would be
        // compared with the list of all refusals so far.
        dialogs.clear();
        core::dlgUserHaslo prompt(session);
        prompt.setPasswordDatabase(&database);
        prompt.setSymbol(QString::fromLatin1(c.symbol));
        prompt.txtHaslo->setText(c.typed);
        // The slot is called directly and the dialog is never shown, so this test covers the
        // decision, not the keyboard handling.
        prompt.HasloOkClick();
        EXPECT_EQ(prompt.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Błędne hasło, brak dostępu.")});
            // A refused password is wiped from the box, so the next attempt starts from nothing.
            EXPECT_TRUE(prompt.txtHaslo->text().isEmpty());
        }
    }
    // A wrong password is an ordinary answer to the user and must not reach the error reports.
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(LoginTest, PasswordDialogsWorkWithTheKeyboardAlone)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {}, QStringLiteral("ab"));
    {
        // The prompt opens in the password box; after a wrong one it is there again, empty.
        core::dlgUserHaslo prompt(session);
        prompt.setPasswordDatabase(&database);
        prompt.setSymbol(QStringLiteral("AD"));
        // Shown without exec(), so the test goes on by itself and can send the keys; the result is
        // read from the dialog afterwards.
        prompt.show();
        // Asks the window for its own focus widget, which Qt keeps per window, so the check does
        // not depend on the desktop making this window the active one.
        EXPECT_EQ(prompt.focusWidget(), prompt.txtHaslo);
        typeInto(&prompt, QStringLiteral("zz\n"));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Błędne hasło, brak dostępu.")});
        EXPECT_EQ(prompt.focusWidget(), prompt.txtHaslo);
        EXPECT_TRUE(prompt.txtHaslo->text().isEmpty());
        // One Tab leads from the password box to the OK button, so the order of the controls is
        // checked as well.
        typeInto(&prompt, QStringLiteral("\t"));
        EXPECT_EQ(prompt.focusWidget(), prompt.cmdOk);
        // The Tab above left the focus on the button; without going back to the box the letters
        // would be sent to the button.
        prompt.txtHaslo->setFocus();
        typeInto(&prompt, QStringLiteral("ab\n"));
        EXPECT_EQ(prompt.result(), QDialog::Accepted);
    }
    {
        // A new password starts in "Wprowadź"; a mismatch empties both and starts there again.
        dialogs.clear();
        core::dlgBazaHaslo entry(dialogs);
        entry.NoweHaslo(true);
        entry.show();
        EXPECT_EQ(entry.focusWidget(), entry.txtOpis);
        // "nowe" goes into the first box, Tab moves on, "nowy" goes into the second and Enter
        // confirms. The two differ in the last letter, which must be enough to be refused with one
        // message.
        typeInto(&entry, QStringLiteral("nowe\tnowy\n"));
        EXPECT_EQ(dialogs.shown().size(), 1);
        EXPECT_NE(entry.result(), QDialog::Accepted);
        EXPECT_TRUE(entry.txtOpis->text().isEmpty());
        EXPECT_TRUE(entry.txtHaslo->text().isEmpty());
        EXPECT_EQ(entry.focusWidget(), entry.txtOpis);
        typeInto(&entry, QStringLiteral("nowe\tnowe\n"));
        EXPECT_EQ(entry.result(), QDialog::Accepted);
        EXPECT_EQ(entry.password(), QStringLiteral("nowe"));
        // The window leaves room for its whole caption in a window manager's frame ("Nowe h... tora AD"
        // and "Nowe hasło a...inistratora AD" on a desktop before).
        entry.setWindowTitle(core::adminPasswordCaption());
        // The caption is drawn by the window manager, not by Qt, so its width is estimated with
        // the dialog's font in bold, and 120 pixels more are required for the rest of the frame.
        QFont bold = entry.font();
        bold.setBold(true);
        EXPECT_GT(entry.width(), QFontMetrics(bold).horizontalAdvance(entry.windowTitle()) + 120);
    }
    {
        // The database password is asked for in Polish letters, and an empty one is refused so.
        dialogs.clear();
        core::dlgBazaHaslo ask(dialogs);
        // The other mode of the same dialog: it asks for an existing database password, so the
        // labels and the message on an empty one differ from those for a new password.
        ask.NoweHaslo(false);
        QStringList labels;
        for (const QLabel *label : ask.findChildren<QLabel *>())
            labels << label->text();
        // On failure the labels found are printed, joined by '|', which shows what the window
        // reads instead.
        EXPECT_TRUE(labels.contains(QStringLiteral("Hasło"))) << labels.join(u'|').toStdString();
        ask.okClicked();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wprowadź hasło dostępu do bazy lub naciśnij Anuluj.")});
    }
}

TEST_F(LoginTest, ChangingOwnPasswordNeedsTheCurrentOne)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {}, QStringLiteral("x"));
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"),
            QStringLiteral("stare"));
    core::dlgUserHaslo prompt(session);
    prompt.setPasswordDatabase(&database);
    prompt.setSymbol(QStringLiteral("JK"));
    // With an empty box the change is refused before a new password is asked for, which the empty
    // list of captions confirms.
    prompt.HasloZmienClick();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło.")});
    EXPECT_TRUE(prompter.newPasswordCaptions.isEmpty());

    prompt.txtHaslo->setText(QStringLiteral("stare"));
    prompter.newPasswords = {QStringLiteral("nowe")};
    prompt.HasloZmienClick();
    // The caption names the user whose password is being changed, surname first.
    EXPECT_EQ(prompter.newPasswordCaptions, QStringList{QStringLiteral("Hasło: Kowalski Jan")});
    // The new password is in the database as soon as the change is made, before the user has
    // logged in with it.
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("nowe"), core::readLoginUser(database, QStringLiteral("JK"))->Haslo));
    // The new password is never put back into the box: it is typed to log in.
    EXPECT_TRUE(prompt.txtHaslo->text().isEmpty());
    // Changing the password does not log in: the dialog stays open, and typing "nowe" and pressing
    // OK accepts it.
    prompt.txtHaslo->setText(QStringLiteral("nowe"));
    prompt.HasloOkClick();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.acceptedPassword(), QStringLiteral("nowe"));
}

// An administrator sets another password for the user after the prompt read him: the password it
// read logs in no more and changes nothing; a password set while the new one is typed is not
// written over, nor AD's first password set on another desk while it is asked here.
TEST_F(LoginTest, ThePasswordStoredWhenThePromptAnswersIsTheOneThatCounts)
{
    // AD is an administrator without a password yet, which the last part of this test needs.
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"),
            QStringLiteral("stare"));
    // A second connection to the same file plays the other user, so what it stores reaches the
    // dialog through the database alone.
    db::Database administrator;
    administrator.open(path);
    core::dlgUserHaslo prompt(session);
    prompt.setPasswordDatabase(&database);
    prompt.setSymbol(QStringLiteral("JK"));
    // The order matters: setSymbol() comes first, so whatever the dialog read then is out of date
    // by the time it answers.
    ASSERT_TRUE(core::ZapiszHaslo(administrator, QStringLiteral("JK"), QStringLiteral("inne")));
    // Reads through the connection under test, so it also shows that the other connection's change
    // is visible there.
    const auto stored = [this](const char *symbol) { return core::readLoginUser(database, QString::fromLatin1(symbol))->Haslo; };

    prompt.txtHaslo->setText(QStringLiteral("stare"));
    prompt.HasloOkClick();
    EXPECT_NE(prompt.result(), QDialog::Accepted);
    // The box was emptied by the refusal, so the outdated password has to be entered again to try
    // it for a change.
    prompt.txtHaslo->setText(QStringLiteral("stare"));
    prompter.newPasswords = {QStringLiteral("nowe")};
    prompt.HasloZmienClick();
    // No prompt appeared, so "nowe" is still in the queue; the next HasloZmienClick() takes it.
    EXPECT_TRUE(prompter.newPasswordCaptions.isEmpty());
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Błędne hasło, brak dostępu."),
                                               QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło.")}));

    dialogs.clear();
    prompt.txtHaslo->setText(QStringLiteral("inne"));
    // Step by step: "inne" matches the stored password, the hook then stores "trzecie", and only
    // after that is "nowe" handed over. Saving must notice that the password checked is no longer
    // the stored one and leave "trzecie" in place.
    prompter.whileTyped = [&] { core::ZapiszHaslo(administrator, QStringLiteral("JK"), QStringLiteral("trzecie")); };
    prompt.HasloZmienClick();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Hasło zostało zmienione w innym oknie lub przez administratora "
                                                             "po sprawdzeniu obowiązującego hasła. Nowe hasło nie zostało "
                                                             "zapisane: podaj obowiązujące hasło i spróbuj ponownie.")});
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("trzecie"), stored("JK")));

    dialogs.clear();
    prompter.newPasswords = {QStringLiteral("moje")};
    // The same clash for AD, who has no password at the start: "pierwsze" is stored while "moje"
    // is being typed. The hook refers to the local `administrator`, so no prompt for a new
    // password may run once this test has ended.
    prompter.whileTyped = [&] { core::ZapiszHaslo(administrator, QStringLiteral("AD"), QStringLiteral("pierwsze")); };
    dialogs.queue(Button::Ok);  // the notice before the new password
    // The result is false although a password was typed: the user has to log in with the one
    // stored meanwhile.
    EXPECT_FALSE(core::askNewAdminPassword(database, QStringLiteral("AD"), dialogs, prompter));
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Hasło administratora programu (AD) zostało ustawione w innym oknie "
                                                        "lub przez innego użytkownika. Zaloguj się tym hasłem."));
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("pierwsze"), stored("AD")));
}

// AD without a password sets one at the prompt; the dialog hands it over without ever putting
// it into the password box.
TEST_F(LoginTest, ThePromptNeverFillsInAPassword)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    core::dlgUserHaslo prompt(session);
    prompt.setPasswordDatabase(&database);
    prompt.setSymbol(QStringLiteral("AD"));
    prompter.newPasswords = {QStringLiteral("tajne")};
    dialogs.queue(Button::Ok);  // the notice before the new password
    // OK with an empty box. For AD without a password this starts the setting of the first one and
    // not a refusal, and the new password logs him in at once.
    prompt.HasloOkClick();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    // The caller gets the password from here; the box stays empty, so reading the box would give
    // nothing.
    EXPECT_EQ(prompt.acceptedPassword(), QStringLiteral("tajne"));
    EXPECT_TRUE(prompt.txtHaslo->text().isEmpty());
    EXPECT_TRUE(core::PasswordMatches(QStringLiteral("tajne"), core::readLoginUser(database, QStringLiteral("AD"))->Haslo));
}

TEST_F(LoginTest, TheLoginListNamesEachUserOnce)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, QStringLiteral("E+W"));
    // AD and JK have rights to two programs, 'KV' and 'KP', so a plain join with the rights would
    // list them twice. XX has a right to 'KP' alone and must not be listed at all.
    database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AD', 'KP', 'E+W')"));
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("P"));
    database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KP', 'E+W')"));
    addUser(QStringLiteral("XX"), QStringLiteral("Bez"), QStringLiteral("Prawa"), false, {});
    database.execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('XX', 'KP', 'E+W')"));

    QStringList symbols;
    for (const auto &entry : core::loginListEntries(database))
        symbols.append(entry.Indoso);
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("AD"), QStringLiteral("JK")}));
    // Symbol, tab, surname, first name: the tab separates the columns of the list.
    EXPECT_EQ(core::loginListEntries(database).at(1).text, QStringLiteral("JK\tKowalski Jan"));
}

TEST_F(LoginTest, ApplyingAUserSetsStatusAndCommandsByRights)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    // Three users for three degrees of rights: JK may view, PW may also print, and AD is an
    // administrator with no row of rights.
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("P"));
    addUser(QStringLiteral("PW"), QStringLiteral("Piotr"), QStringLiteral("Wolny"), false, QStringLiteral("P+W"));
    // A selected database entry is needed here, because without one the rights come down to
    // viewing and PW could not print.
    listDatabase();
    const QStringList records{QStringLiteral("mnuRSNowy"), QStringLiteral("mnuRSPopraw"), QStringLiteral("mnuRSUsun")};
    const QStringList adminOnly{QStringLiteral("mnuBazaZab"), QStringLiteral("mnuBazaUzyt"), QStringLiteral("mnuNarzDefrag")};

    ASSERT_TRUE(core::BaseSetUser(session, database, QStringLiteral("JK")));
    // The space at the end belongs to the text expected in the panel.
    EXPECT_EQ(link.userPanel, QStringLiteral("Jan Kowalski "));
    EXPECT_EQ(CurrentUser().Poziom, QStringLiteral("P"));
    for (const QString &name : records + adminOnly + QStringList{QStringLiteral("mnuRaport"), QStringLiteral("mnuBazaDrukuj")})
        EXPECT_FALSE(commands.isEnabled(name)) << name.toStdString();
    // Opening a database switches its commands on, but never above the user's rights.
    core::MenuBaseEnable(session, true);
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuBazaUzyt")));
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuRSNowy")));
    EXPECT_TRUE(commands.isEnabled(QStringLiteral("mnuKartoteka")));

    ASSERT_TRUE(core::BaseSetUser(session, database, QStringLiteral("PW")));
    // Level "P+W" adds printing to viewing: the print command and its tool button come on while
    // the record commands stay off.
    core::PrintEnable(session, false);
    EXPECT_TRUE(commands.isEnabled(QStringLiteral("mnuBazaDrukuj")));
    EXPECT_TRUE(commands.toolButtonEnabled(QStringLiteral("Drukuj...")));
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuRSNowy")));

    ASSERT_TRUE(core::BaseSetUser(session, database, QStringLiteral("AD")));
    // AD has no row in dbupr, so the full level comes from being an administrator.
    EXPECT_EQ(CurrentUser().Poziom, QStringLiteral("E+W"));
    for (const QString &name : records + adminOnly + QStringList{QStringLiteral("mnuRaport")})
        EXPECT_TRUE(commands.isEnabled(name)) << name.toStdString();
}

TEST_F(LoginTest, AnUnknownSymbolGetsNoAccessAndANewLogin)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    addUser(QStringLiteral("XX"), QStringLiteral("Bez"), QStringLiteral("Prawa"), false, {});
    // Two ways to have no access: ZZ does not exist, XX exists without a right to this program.
    // Both are treated alike.
    for (const QString &symbol : {QStringLiteral("ZZ"), QStringLiteral("XX")}) {
        // Cancel at the list, renewed for each symbol because the answer before it was used up.
        prompter.users = {std::nullopt};
        EXPECT_FALSE(core::BaseSetUser(session, database, symbol));
        EXPECT_FALSE(CurrentUser().Admin);
        EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuBazaUzyt")));
        EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuRSNowy")));
    }
    EXPECT_EQ(prompter.listShownFor.size(), 2);

    // BaseSetUser() may end with another user than the one it was given: ZZ is unknown, AD is
    // picked from the list, and true means that AD is now the current user. Callers have to read
    // the user from CurrentUser().
    prompter.users = {QStringLiteral("AD")};
    EXPECT_TRUE(core::BaseSetUser(session, database, QStringLiteral("ZZ")));
    EXPECT_EQ(CurrentUser().Indoso, QStringLiteral("AD"));
    EXPECT_TRUE(CurrentUser().Admin);
}

TEST_F(LoginTest, AUserWhoCannotBeReadKeepsNoRightsOfTheUserBefore)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    // Starts with an administrator, so that rights left over from him would show up below.
    ASSERT_TRUE(core::BaseSetUser(session, database, QStringLiteral("AD")));
    ASSERT_TRUE(commands.isEnabled(QStringLiteral("mnuBazaUzyt")));

    db::Database foreign;  // a file without the users' table
    foreign.create(dir.file(QStringLiteral("obca.kvb")));
    // The reading of users fails here, which is reported under the procedure's name, unlike an
    // unknown symbol. The current user and the panel must end up empty, not as they were before
    // the call.
    EXPECT_FALSE(core::BaseSetUser(session, foreign, QStringLiteral("AD")));
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("BaseSetUser")});
    EXPECT_FALSE(CurrentUser().Admin);
    EXPECT_TRUE(CurrentUser().Indoso.isEmpty());
    EXPECT_TRUE(link.userPanel.isEmpty());
    for (const QString &name : {QStringLiteral("mnuBazaUzyt"), QStringLiteral("mnuBazaZab"), QStringLiteral("mnuRSNowy")})
        EXPECT_FALSE(commands.isEnabled(name)) << name.toStdString();
    // Nor does switching the database commands on give them to nobody.
    core::MenuBaseEnable(session, true);
    for (const QString &name : {QStringLiteral("mnuBazaUzyt"), QStringLiteral("mnuBazaZab"), QStringLiteral("mnuRSNowy")})
        EXPECT_FALSE(commands.isEnabled(name)) << name.toStdString();
    // This command needs an open database but no right to edit, so it comes on even without a
    // user.
    EXPECT_TRUE(commands.isEnabled(QStringLiteral("mnuKartoteka")));
}

TEST_F(LoginTest, RegisterRightsAndTheDatabaseFlag)
{
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"));
    // The current user is set by hand here, without a login, so the level can be changed freely
    // between the checks.
    CurrentUser().Indoso = QStringLiteral("JK");
    CurrentUser().Poziom = QStringLiteral("P");
    EXPECT_TRUE(core::UserReadOnly(QString(), 0));  // the level counts without a listed database
    EXPECT_FALSE(core::UserCanPrint());

    // The parameters are saved through the session's connection, so the fixture's own one is
    // closed first and opened again at the end.
    database.close();
    ASSERT_TRUE(core::BaseConnect(session.base, path, {}));
    listDatabase();
    // The name is "UPR", the user's symbol and the register "kvkor"; the value pairs numbers with
    // a letter. With level "P", number 3 is marked 'e' and can be edited, 4 is marked 'p' and
    // cannot, and 0 is not in the text, so the level decides and it is read-only.
    ASSERT_TRUE(core::BaseParSave(QStringLiteral("UPRJKkvkor"), QStringLiteral("3e,4p,")));
    EXPECT_FALSE(core::UserReadOnly(QStringLiteral("kvkor"), 3));
    EXPECT_TRUE(core::UserReadOnly(QStringLiteral("kvkor"), 4));
    EXPECT_TRUE(core::UserReadOnly(QStringLiteral("kvkor"), 0));
    // Number 5 has no entry either, so the outcome follows the level again, which now allows
    // editing.
    CurrentUser().Poziom = QStringLiteral("E+W");
    EXPECT_FALSE(core::UserReadOnly(QStringLiteral("kvkor"), 5));
    // The read-only flag of the database outweighs a level that allows editing.
    session.base.list[0].ReadOnly = true;
    EXPECT_TRUE(core::UserReadOnly(QString(), 0));

    EXPECT_FALSE(core::UserEditOwnOnly());
    // A parameter of the user's own, "USERED" and the symbol; until it is stored the answer is no.
    ASSERT_TRUE(core::BaseParSave(QStringLiteral("USEREDJK"), QStringLiteral("1")));
    EXPECT_TRUE(core::UserEditOwnOnly());
    core::BaseDisconnect(session.base);
    database.open(path);
}

// The rights read at a save or a refresh follow what another user stored since the login: the
// level, and no rights at all once the user may no longer log in; the record commands follow.
TEST_F(LoginTest, TheLevelReadAgainFollowsTheDatabase)
{
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), false, QStringLiteral("E+W"));
    database.close();
    ASSERT_TRUE(core::BaseConnect(session.base, path, {}));
    listDatabase();
    // Logs in on the session's connection, since the later reading of rights goes through the
    // session too.
    ASSERT_TRUE(core::BaseSetUser(session, session.database(), QStringLiteral("JK")));
    db::Database other;
    other.open(path);
    struct Case {
        const char *change;
        const char *level;
        bool viewOnly;
    };
    const Case cases[] = {
        {"UPDATE dbupr SET Poziom = 'P' WHERE Indoso = 'JK'", "P", true},
        {"UPDATE dbupr SET Poziom = 'E+W' WHERE Indoso = 'JK'", "E+W", false},
        {"UPDATE dboso SET Aktywny = 0 WHERE Indoso = 'JK'", "P", true},
    };
    // The cases build on each other and must keep their order. In the last one dbupr still says
    // "E+W", so the drop to "P" comes from the user being inactive.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        other.execute(QString::fromLatin1(c.change));
        // rightsNow() does more than return the rights: the two checks after it show that the
        // current user's level and the record commands have been brought up to date as well.
        EXPECT_EQ(core::UserReadOnly(core::rightsNow(session), QString(), 0), c.viewOnly);
        EXPECT_EQ(CurrentUser().Poziom, QString::fromLatin1(c.level));
        EXPECT_EQ(commands.isEnabled(QStringLiteral("mnuRSNowy")), !c.viewOnly);
    }
    EXPECT_TRUE(errors.reports.isEmpty());
    other.close();
    core::BaseDisconnect(session.base);
    database.open(path);
}

TEST_F(LoginTest, SwitchesOfTheListCommands)
{
    // Without a chosen database entry the rights give view only, and printing stays off.
    CurrentUser().Poziom = QStringLiteral("E+W");
    core::KarMenuEnable(session, true, true);
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuBazaDrukuj")));
    listDatabase();
    // The state of the tool button is the source: with the button pressed, both menu commands for
    // sums get their tick.
    commands.setToolButtonsPressed(QStringLiteral("Sumuj"), true);
    core::KarMenuEnable(session, true, true);
    EXPECT_TRUE(commands.isChecked(QStringLiteral("mnuKarSumuj")));
    EXPECT_TRUE(commands.isChecked(QStringLiteral("mnuRSSumuj")));
    EXPECT_TRUE(commands.isEnabled(QStringLiteral("mnuBazaDrukuj")));

    // Switching off also releases the button, so that button and menu ticks do not drift apart.
    core::KarMenuEnable(session, false, false);
    EXPECT_FALSE(commands.toolButtonPressed(QStringLiteral("Sumuj")));
    EXPECT_FALSE(commands.isChecked(QStringLiteral("mnuKarSumuj")));
    for (const QString &name : {QStringLiteral("mnuKarZnajdz"), QStringLiteral("mnuKarFiltr"), QStringLiteral("mnuRSDrukuj")})
        EXPECT_FALSE(commands.isEnabled(name)) << name.toStdString();
    EXPECT_FALSE(commands.toolButtonEnabled(QStringLiteral("Filtr...")));

    // With no database open even the two choosers, for the database and for the period, are
    // switched off.
    core::MenuBaseEnable(session, false);
    for (const QString &tip : {QStringLiteral("Drukuj..."), QStringLiteral("Sumuj")})
        EXPECT_FALSE(commands.toolButtonEnabled(tip));
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("cmbBaza")));
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("cmbOkres")));
}

TEST(StructureVersion, OlderOnlyBelowTheProgramsVersion)
{
    const schema::Version program{2, 26};
    struct Case {
        schema::Version stored;
        bool older;
    };
    // The major number decides first: 1.99 is older than 2.26 although 99 is more than 26, and 3.0
    // is not older although 0 is less. An equal version is not older.
    for (const Case &c : {Case{{2, 20}, true}, Case{{1, 99}, true}, Case{{2, 26}, false}, Case{{2, 30}, false},
                          Case{{3, 0}, false}})
        EXPECT_EQ(core::StructureOlder(c.stored, program), c.older) << c.stored.toString().toStdString();
}

TEST_F(LoginTest, TheCheckAsksForAnUpdateOfAnOlderStructureAndStillLogsIn)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {},
            QStringLiteral("x"));
    setVersion(2, 20);
    // BaseCheck() opens the file by its path, so the fixture lets go of it first.
    database.close();
    prompter.users = {QStringLiteral("AD")};
    // The answer to the question about updating. Declining it is what makes the check fail.
    dialogs.queue(Button::No);

    QString password, user;
    bool readOnly = false;
    EXPECT_FALSE(core::BaseCheck(session, path, password, readOnly, user, true, false, true));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString program = schema::currentVersion().toString();
    EXPECT_EQ(dialogs.messages().at(0),
              core::structureUpdateQuestion(QStringLiteral("firma.kvb"), {2, 20}, schema::currentVersion()));
    EXPECT_TRUE(dialogs.messages().at(0).contains(QStringLiteral("w wersji: 2.20. Wymagana jest struktura bazy w wersji: ")
                                                  + program));
    EXPECT_EQ(prompter.listShownFor.size(), 1);  // the login still ran
    // The login ran, but a failed check must not leave AD behind as the current user.
    EXPECT_TRUE(CurrentUser().Indoso.isEmpty());

    // The second half repeats the check with the version the program expects: the same login now
    // succeeds without a single message.
    database.open(path);
    setVersion(schema::currentVersion().major, schema::currentVersion().minor);
    database.close();
    dialogs.clear();
    prompter.users = {QStringLiteral("AD")};
    EXPECT_TRUE(core::BaseCheck(session, path, password, readOnly, user, true, false, true));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(user, QStringLiteral("AD"));
    EXPECT_FALSE(readOnly);
    database.open(path);
}

// A structure newer than the program's is not this program's to change: the check warns, logs
// in and hands the database on read-only, and the file keeps its version.
TEST_F(LoginTest, TheCheckOpensANewerStructureReadOnlyWithAWarning)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {},
            QStringLiteral("x"));
    setVersion(99, 5);
    database.close();
    prompter.users = {QStringLiteral("AD")};

    QString password, user;
    // Starts as false, so the true expected below must have been set by the check.
    bool readOnly = false;
    EXPECT_TRUE(core::BaseCheck(session, path, password, readOnly, user, true, false, true));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(user, QStringLiteral("AD"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.last().text,
              core::structureNewerWarning(QStringLiteral("firma.kvb"), {99, 5}, schema::currentVersion()));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("99.5")));
    EXPECT_TRUE(dialogs.last().text.contains(schema::currentVersion().toString()));

    database.open(path);
    // The version is read back from the file: the stamp 99.5 must still be there after the check.
    EXPECT_EQ(*schema::storedVersion(database), (schema::Version{99, 5}));
    // Parameters the check reads are not written into it either.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'BaseReadOnly'")).toInt(), 0);
}

// The newer file is only ever read: it keeps every byte, also its journal mode, which a
// writer would have switched. Without an active administrator, whom a read-only file cannot get
// back, the login says so and goes on to the list.
TEST_F(LoginTest, ANewerStructureIsLeftByteForByteAndAMissingAdministratorIsToldNotReported)
{
    addUser(QStringLiteral("JK"), QStringLiteral("Jan"), QStringLiteral("Kos"), false, QStringLiteral("E+W"));
    // Takes away any active administrator, leaving JK as the one user able to log in.
    database.execute(QStringLiteral("UPDATE dboso SET Aktywny = 0 WHERE Admin <> 0"));
    setVersion(99, 5);
    // SQLite records in the file header whether a database uses WAL, so a connection switching to
    // it would alter the bytes compared at the end. Setting another mode first makes such a switch
    // visible.
    database.executeScript(QStringLiteral("PRAGMA journal_mode = DELETE"));
    database.close();
    const auto bytes = [this] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken after the connection is closed, so that the changes made above are part of the
    // comparison's starting point.
    const QByteArray before = bytes();
    prompter.users = {QStringLiteral("JK")};
    // Two notices to confirm, the newer structure and the missing administrator; the second is the
    // one checked as the last message.
    dialogs.queue(Button::Ok);
    dialogs.queue(Button::Ok);

    QString password, user;
    bool readOnly = false;
    EXPECT_TRUE(core::BaseCheck(session, path, password, readOnly, user, true, false, true));
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u',').toStdString();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(user, QStringLiteral("JK"));
    EXPECT_EQ(dialogs.messages().last(), core::readOnlyWithoutAdministratorMessage(path));
    EXPECT_EQ(bytes(), before);
}

TEST_F(LoginTest, TestingAFileLeavesTheCurrentUserAlone)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {},
            QStringLiteral("x"));
    database.setPassword({}, QStringLiteral("baza"));
    database.close();
    CurrentUser().Indoso = QStringLiteral("JK");
    CurrentUser().Poziom = QStringLiteral("P");
    // A wrong password first, then the right one: the prompt has to come back after the first.
    prompter.databasePasswords = {QStringLiteral("zle"), QStringLiteral("baza")};
    prompter.users = {QStringLiteral("AD")};

    QString password, user;
    // Starts as true on purpose: the check has to set it to false itself.
    bool readOnly = true;
    EXPECT_TRUE(core::BaseCheck(session, path, password, readOnly, user, false, false, false));
    // The wrong password typed is said to be wrong before the prompt comes back.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("nieprawidłowe"))) << dialogs.messages().first().toStdString();
    dialogs.clear();
    EXPECT_EQ(password, QStringLiteral("baza"));
    EXPECT_EQ(user, QStringLiteral("AD"));
    EXPECT_FALSE(readOnly);
    // The user found goes back through the `user` argument alone, while the current user and his
    // level stay as set above.
    EXPECT_EQ(CurrentUser().Indoso, QStringLiteral("JK"));
    EXPECT_EQ(CurrentUser().Poziom, QStringLiteral("P"));

    // Cancel at the password ends the check quietly, without a message about a wrong password.
    prompter.databasePasswords = {std::nullopt};
    EXPECT_FALSE(core::BaseCheck(session, path, password, readOnly, user, false, false, false));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The file is still protected by its password, so opening it again needs that password.
    database.open(path, {QStringLiteral("baza")});
}

TEST_F(LoginTest, PathsThatAreNoDatabaseFilesFailSilently)
{
    QString password, user;
    bool readOnly = false;
    // An extension in capitals, a wildcard in the name and a different extension: each path is
    // turned down without a word to the user.
    for (const QString &p : {dir.file(QStringLiteral("firma.KVB")), dir.file(QStringLiteral("*.kvb")),
                             dir.file(QStringLiteral("firma.mdb"))})
        EXPECT_FALSE(core::BaseCheck(session, p, password, readOnly, user, true, true, true)) << p.toStdString();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(LoginTest, AFileThatIsNoDatabaseIsSaidToBeSoNotToHaveAWrongPassword)
{
    const QString text = dir.file(QStringLiteral("notatki.kvb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text of 27 bytes a line, 10800 bytes in all, so the file is well filled and differs
    // from a database by its content, not by being empty.
    for (int i = 0; i < 400; ++i)
        f.write("Lista zakupów na piątek.\n");
    f.close();
    dialogs.queueText(text);
    // A bait: if the file were taken for a protected database, this answer would be used up and
    // the count below would be 0.
    prompter.databasePasswords = {QStringLiteral("nieużyte")};

    EXPECT_FALSE(core::BaseListAdd(session));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString shown = dialogs.messages().first();
    EXPECT_TRUE(shown.contains(text)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("nie jest bazą danych programu Korvelin"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("hasło"))) << shown.toStdString();
    EXPECT_EQ(prompter.databasePasswords.size(), 1u);  // no password was asked for
    EXPECT_FALSE(session.base.connected);
}

TEST_F(LoginTest, AMissingRegisteredFileAsksToForgetIt)
{
    const QString gone = dir.file(QStringLiteral("stara.kvb"));
    // Registers a path at which no file was ever made.
    core::RegBaseKeySave(QStringLiteral("stara"), gone);
    // After No the registration has to survive, since the file may be on a disk or network that is
    // merely out of reach. No is also the default button, so a hasty Enter deletes nothing.
    dialogs.queue(Button::No);
    EXPECT_FALSE(core::BaseListRead(session));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Brak dostępu do pliku bazy: ") + gone
                                              + QStringLiteral(". Sprawdź plik, dysk lub połączenie sieciowe. "
                                                               "Usunąć wskazanie do bazy?")});
    EXPECT_EQ(dialogs.last().defaultButton, Button::No);
    EXPECT_TRUE(core::RegKeyExists(core::DatabasesKey() + QStringLiteral("\\stara")));

    dialogs.queue(Button::Yes);
    core::BaseListRead(session);
    EXPECT_FALSE(core::RegKeyExists(core::DatabasesKey() + QStringLiteral("\\stara")));
}

TEST_F(LoginTest, TheListReadOffersDatabasesThatPassAndSelectsTheLastOne)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {});
    database.close();
    const QString second = dir.file(QStringLiteral("druga.kvb"));
    // Copied after the connection is closed, so the copy holds the finished database with AD in
    // it.
    QFile::copy(path, second);
    core::RegBaseKeySave(QStringLiteral("firma"), path);
    core::RegBaseKeySave(QStringLiteral("druga"), second);
    // The database and the user remembered from the last run; the list has to end up on "druga"
    // although "firma" was registered first.
    core::RegParProgSave(QStringLiteral("Baza"), QStringLiteral("druga"));
    core::RegProgValueSave(QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    // AD has no password in either file, so each check asks for a new one after a notice, which
    // takes two passwords and two confirmations.
    prompter.newPasswords = {QStringLiteral("a1"), QStringLiteral("a2")};
    dialogs.queue(Button::Ok);
    dialogs.queue(Button::Ok);

    EXPECT_TRUE(core::BaseListRead(session));
    ASSERT_EQ(chooser.items().size(), 2);
    ASSERT_EQ(session.base.list.size(), 2);
    EXPECT_EQ(session.base.list.at(0).Name, QStringLiteral("druga.kvb"));
    EXPECT_EQ(session.base.list.at(1).UserSymbol, QStringLiteral("AD"));
    EXPECT_EQ(chooser.currentText(), QStringLiteral("druga"));
    EXPECT_TRUE(link.messages.contains(QStringLiteral("Sprawdzanie bazy firma.kvb...")));
    // An empty message comes last and clears the progress text from the status bar.
    EXPECT_TRUE(link.messages.last().isEmpty());
    database.open(path);
}

TEST_F(LoginTest, OpeningAFileOfARegisteredNameInAnotherFolderNeverOverwritesIt)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {},
            QStringLiteral("x"));
    database.close();
    // Nothing exists at this path; the registration alone is enough to occupy the name "firma".
    const QString elsewhere = dir.file(QStringLiteral("inna/firma.kvb"));
    core::RegBaseKeySave(QStringLiteral("firma"), elsewhere);
    prompter.users = {QStringLiteral("AD")};
    dialogs.queueText(path);
    dialogs.queue(Button::Yes);  // register it
    dialogs.queue(Button::No);   // do not replace the other one

    EXPECT_TRUE(core::BaseListAdd(session));
    const QString key = core::DatabasesKey() + u'\\';
    EXPECT_EQ(core::RegValueRead(key + QStringLiteral("firma"), QStringLiteral("Folder"), {}), elsewhere);
    // Declining the replacement does not give up the new file: it is registered under the next
    // name, "firma (2)", and the old entry keeps its folder.
    EXPECT_EQ(core::RegValueRead(key + QStringLiteral("firma (2)"), QStringLiteral("Folder"), {}), path);
    EXPECT_EQ(chooser.currentText(), QStringLiteral("firma (2)"));
    // Adding a database also opens it, so the session has to be disconnected before the fixture
    // uses the file again.
    EXPECT_TRUE(session.base.connected);
    core::BaseDisconnect(session.base);
    database.open(path);
}

// Registered names are compared without regard to case: a database "firma.kvb" that replaces
// the registration "Firma" of another file is listed as "firma" from then on.
TEST_F(LoginTest, AReplacedRegistrationTakesTheNameAsTheFileSpellsIt)
{
    addUser(QStringLiteral("AD"), QStringLiteral("Programu"), QStringLiteral("Administrator"), true, {},
            QStringLiteral("x"));
    database.close();
    // The expectations below rest on the file being spelled in lower case, while the registration
    // is spelled "Firma".
    ASSERT_TRUE(path.endsWith(QStringLiteral("/firma.kvb")));
    const QString elsewhere = dir.file(QStringLiteral("inna/Firma.kvb"));
    core::RegBaseKeySave(QStringLiteral("Firma"), elsewhere);
    prompter.users = {QStringLiteral("AD")};
    dialogs.queueText(path);
    dialogs.queue(Button::Yes);  // register it
    dialogs.queue(Button::Yes);  // in place of the other one

    EXPECT_TRUE(core::BaseListAdd(session));
    QStringList names;
    core::RegKeyEnum(core::DatabasesKey(), names);
    // Exactly one name is left, in the file's spelling: the old registration was replaced, neither
    // kept beside the new one nor reused with its capital letter.
    EXPECT_EQ(names, QStringList{QStringLiteral("firma")});
    EXPECT_EQ(core::RegValueRead(core::DatabasesKey() + QStringLiteral("\\firma"), QStringLiteral("Folder"), {}), path);
    EXPECT_EQ(chooser.currentText(), QStringLiteral("firma"));
    core::BaseDisconnect(session.base);
    database.open(path);
}

}  // namespace
}  // namespace kv::test
