/*
 * Checks how the company's row, its logo and three parameters are saved and read, both by direct
 * calls to saveCompany and readCompany and through the company window. The tests start from a new
 * database whose company row and parameters have been removed, so a first save has to add them.
 * Window tests queue the answers before the click or save that asks, then compare the shown
 * messages and the stored values. Logos are read back through shell::LogoRead, which checks the
 * stored bytes along the path the program's shell uses.
 */
#include "admin/company_data.h"
#include "admin/dlgbazafirma.h"

#include "core/base_db.h"
#include "core/core_fixture.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "schema/schema.h"
#include "support/desk_lock.h"
#include "schema/structure.h"
#include "shell/logo_read.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <utility>

namespace kv::test {
namespace {

// env carries pointers to database and dialogs and lambdas that capture this, so a window opened
// from it must be gone before the fixture is.
class CompanyTest : public CoreTest {
protected:
    CompanyTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.setCatalog(&schema::catalog());
        database.execute(QStringLiteral("DELETE FROM dbfir"));
        // Without these rows a test can tell a parameter that a save added from one that the new
        // database brought along.
        database.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar IN ('SYGOPLATY', 'KVOTRZYM', 'KVPRZEKAZ')"));
        session.program.settings.FolderRoboczy = dir.file(QStringLiteral("work"));
        QDir().mkpath(session.program.settings.FolderRoboczy);
        env.database = &database;
        env.dialogs = &dialogs;
        // Collected rather than shown, so a test can require that no program error was reported on
        // its way.
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        // Reads viewOnly at the time of the call; a test sets the flag before open() so that the
        // window is built with it.
        env.readOnly = [this] { return viewOnly; };
    }
    std::unique_ptr<admin::dlgBazaFirma> open()
    {
        auto window = std::make_unique<admin::dlgBazaFirma>(env);
        // The unique_ptr owns the window. With delete-on-close a click on a closing button would
        // free it a second time, and checks such as isVisible() after the close would read a dead
        // object.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    // The local QFile closes on return, which flushes the bytes, so the caller gets the path of a
    // complete file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString picture(const QString &name)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // LogoRead hands back the path of a file with the logo. An empty path and a file that cannot
    // be opened both give an empty array, so a test that needs a logo first checks that the result
    // is not empty.
    QByteArray storedLogo()
    {
        QString path;
        shell::LogoRead(database, QString(), path);
        QFile file(path);
        return path.isEmpty() || !file.open(QIODevice::ReadOnly) ? QByteArray() : file.readAll();
    }
    QVariant value(const QString &sql) { return database.scalar(sql); }
    QVariant par(const QString &name)
    {
        return database.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {name});
    }

    db::Database database;
    admin::AdminEnvironment env;
    QStringList reported;
    bool viewOnly = false;
};

TEST_F(CompanyTest, LogosOfAnySizeReadBackByteForByte)
{
    admin::CompanyData company;
    company.nazwa = QStringLiteral("Firma");
    // The sizes take a power of two, one byte more and its double, where a split into blocks would
    // go wrong at the edge. Size 1 comes last, after 32768, so anything left over from the longer
    // logo would show.
    for (int size : {16384, 16385, 32768, 1}) {
        QByteArray bytes(size, '\0');
        // Size 16384 starts with 69, 76, 83 and size 16385 with 70, so one logo is not mistaken
        // for another. The pattern repeats after 251 bytes, out of step with blocks of a power of
        // two, so a block lost, doubled or swapped changes the result.
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + size) % 251);
        const QString path = writeFile(QStringLiteral("logo%1.bin").arg(size), bytes);
        admin::saveCompany(database, company, {}, {admin::LogoChange::Kind::File, path});
        EXPECT_EQ(storedLogo(), bytes) << size;
    }
    // Four saves, one row: a later save replaces the company and adds no second one.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dbfir")).toInt(), 1);

    // An empty file and one that cannot be read keep the stored logo; the second is told.
    const QByteArray kept = storedLogo();
    EXPECT_FALSE(admin::saveCompany(database, company, {}, {admin::LogoChange::Kind::File, writeFile(QStringLiteral("empty"), {})})
                     .logoUnreadable);
    EXPECT_TRUE(admin::saveCompany(database, company, {}, {admin::LogoChange::Kind::File, dir.file(QStringLiteral("missing"))})
                    .logoUnreadable);
    EXPECT_EQ(storedLogo(), kept);
}

TEST_F(CompanyTest, AFailingParameterWriteLeavesTheRowAsItWas)
{
    admin::CompanyData company;
    company.nazwa = QStringLiteral("Stara");
    admin::saveCompany(database, company, {}, {});
    // The trigger fires on UPDATE, so the save above has to come first: it puts the KVPRZEKAZ row
    // there for the second save to update.
    database.execute(QStringLiteral("CREATE TRIGGER fail_param BEFORE UPDATE ON dbpar WHEN NEW.Indpar = 'KVPRZEKAZ' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    company.nazwa = QStringLiteral("Nowa");
    admin::CompanyParameters parameters;
    parameters.SYGOPLATY = QStringLiteral("Opłata pobrana");
    // The save carries a new name, a new parameter and a logo removal. The old name and the empty
    // SYGOPLATY afterwards show that whatever was written before the abort is undone with it.
    EXPECT_THROW(admin::saveCompany(database, company, parameters, {admin::LogoChange::Kind::Remove, {}}), std::exception);
    EXPECT_EQ(value(QStringLiteral("SELECT nazwa FROM dbfir")).toString(), QStringLiteral("Stara"));
    EXPECT_EQ(par(QStringLiteral("SYGOPLATY")).toString(), QString());
}

TEST_F(CompanyTest, AnEmptyTableOpensEmptyAndTheFirstOkAddsTheRowWithItsLogo)
{
    auto w = open();
    EXPECT_TRUE(w->txtNazwa->text().isEmpty());
    EXPECT_TRUE(w->obFirma->isChecked());
    EXPECT_FALSE(w->cmdZastosuj->isEnabled());
    EXPECT_EQ(w->parParam->Value(1).toString(), QStringLiteral("N"));

    const QString logo = picture(QStringLiteral("logo.png"));
    dialogs.queueText(logo);
    w->cmdWczytaj->click();
    // Loading a logo counts as a change by itself; nothing has been typed yet.
    EXPECT_TRUE(w->cmdZastosuj->isEnabled());
    w->txtNazwa->setText(QStringLiteral("Przykładowa Sp. z o.o."));
    w->cmdZapisz->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT nazwa FROM dbfir")).toString(), QStringLiteral("Przykładowa Sp. z o.o."));
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stored logo is the file's own bytes, not the picture encoded anew.
    EXPECT_EQ(storedLogo(), file.readAll());
    // Parameters that were missing are stored with their defaults.
    EXPECT_EQ(par(QStringLiteral("SYGOPLATY")).toString(), QString());
    EXPECT_EQ(par(QStringLiteral("KVOTRZYM")).toString(), QStringLiteral("N"));
    EXPECT_EQ(par(QStringLiteral("KVPRZEKAZ")).toString(), QStringLiteral("N"));
    EXPECT_TRUE(reported.isEmpty());
}

// Another desk: its write lock held past the wait offers "Ponów" ("Anuluj" keeps what was typed
// for another try, with nothing written and no "Błąd programu"); its save of the company's row or
// of a parameter since the window read them is asked about: "Nie" keeps it, "Tak" writes over it,
// and a later save asks nothing about the window's own.
TEST_F(CompanyTest, ASaveUnderAnotherDesksLockOrOverItsSaveAsksFirst)
{
    admin::CompanyData company;
    company.nazwa = QStringLiteral("Stara");
    admin::saveCompany(database, company, {}, {});
    // A short wait, so the held lock runs out quickly and the question comes without slowing the
    // test.
    database.setBusyTimeout(50);
    db::Database desk;
    desk.open(dir.file(QStringLiteral("firma.kvb")));
    // Joins the name and the parameter, as in "Stara/N", so one comparison shows both halves of a
    // save.
    const auto stored = [this]() -> QString {
        return value(QStringLiteral("SELECT nazwa FROM dbfir")).toString() + u'/' + par(QStringLiteral("KVOTRZYM")).toString();
    };

    auto w = open();
    w->txtNazwa->setText(QStringLiteral("Nowa"));
    // Cancel goes first because it must leave the typed name for the Retry round, which saves from
    // the same window.
    for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
        dialogs.clear();
        // The lock lasts for one round. With Retry the save succeeds after a single message, so
        // the lock must be let go between the question and the second attempt.
        DeskLock lock(desk, dialogs);
        dialogs.queue(answer);
        EXPECT_EQ(w->Zapisz(), answer == ui::Button::Retry);
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(stored(), answer == ui::Button::Retry ? QStringLiteral("Nowa/N") : QStringLiteral("Stara/N"));
        EXPECT_EQ(w->txtNazwa->text(), QStringLiteral("Nowa"));
    }

    const struct {
        const char *name;
        const char *change;  // the other desk's save
        const char *kept;    // stored after "Nie"
    } cases[] = {
        {"the row", "UPDATE dbfir SET nazwa = 'Jego'", "Jego/N"},
        {"a parameter", "UPDATE dbpar SET wartosc = 'T' WHERE Indpar = 'KVOTRZYM'", "Nowa/T"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
            dialogs.clear();
            // Puts back "Nowa/N", since the earlier rounds stored other values. The order matters:
            // reset, open the window, then the other desk's change; a change made before open()
            // would be read as the window's starting state and raise no question.
            desk.execute(QStringLiteral("UPDATE dbfir SET nazwa = 'Nowa'"));
            desk.execute(QStringLiteral("UPDATE dbpar SET wartosc = 'N' WHERE Indpar = 'KVOTRZYM'"));
            w = open();
            w->txtNazwa->setText(QStringLiteral("Moja"));
            desk.execute(QString::fromUtf8(c.change));
            dialogs.queue(answer);
            EXPECT_EQ(w->Zapisz(), answer == ui::Button::Yes);
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Dane firmy zostały zapisane przez innego użytkownika "
                                                                     "(lub w innym oknie) po otwarciu ich w tym oknie. "
                                                                     "Zapisać zmiany z tego okna i zastąpić zmiany tego "
                                                                     "użytkownika?")});
            // "Tak" writes the window's whole state: where the other desk set the parameter to T,
            // the N read at opening goes back over it. "Nie" leaves that desk's value and drops
            // none of it.
            EXPECT_EQ(stored(), answer == ui::Button::Yes ? QStringLiteral("Moja/N") : QString::fromUtf8(c.kept));
        }
        // Its own save is no other user's.
        w->txtNazwa->setText(QStringLiteral("Druga"));
        EXPECT_TRUE(w->Zapisz());
        // Still the one message of the "Tak" round, as dialogs was not cleared: the second save
        // asked nothing.
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(stored(), QStringLiteral("Druga/N"));
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

TEST_F(CompanyTest, LogoRemovalAndANonPicture)
{
    admin::CompanyData company;
    admin::saveCompany(database, company, {}, {admin::LogoChange::Kind::File, picture(QStringLiteral("a.png"))});
    const QByteArray stored = storedLogo();
    ASSERT_FALSE(stored.isEmpty());

    // "Usuń" and then "Anuluj" change nothing.
    auto w = open();
    EXPECT_FALSE(w->picLogo->pixmap().isNull());
    // The removal stays pending in the window until a save.
    w->cmdUsun->click();
    w->cmdZamknij->click();
    EXPECT_EQ(storedLogo(), stored);

    // A file that is no picture: the message, and the next save clears the logo.
    w = open();
    // The name ends like a picture's, so the refusal has to come from the content.
    dialogs.queueText(writeFile(QStringLiteral("tekst.bmp"), QByteArray("no picture here")));
    w->cmdWczytaj->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Błąd wczytywania grafiki."));
    EXPECT_TRUE(w->picLogo->pixmap().isNull());
    w->cmdZastosuj->click();
    // NULL, not an empty value, stands for no logo.
    EXPECT_TRUE(value(QStringLiteral("SELECT Logo FROM dbfir")).isNull());
    // The window stays open after this button, and with the change stored there is nothing left to
    // apply.
    EXPECT_FALSE(w->cmdZastosuj->isEnabled());
}

// A named pipe nobody writes to, a device that never ends and a file larger than a picture is let
// be are refused at once with a message naming the file; the logo shown and stored stays.
TEST_F(CompanyTest, WczytajLogoRefusesAPipeADeviceAndATooLargeFileWithAMessage)
{
    admin::CompanyData company;
    admin::saveCompany(database, company, {}, {admin::LogoChange::Kind::File, picture(QStringLiteral("a.png"))});
    const QByteArray stored = storedLogo();
    const QString pipe = dir.file(QStringLiteral("potok.png"));
    // Opening a pipe for reading normally waits for a writer, so a load without a check of the
    // file's kind would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = picture(QStringLiteral("duzy.png"));
    // One byte over the limit. The file still begins as a valid PNG, so its size is the reason for
    // the refusal.
    ASSERT_TRUE(QFile::resize(large, db::kPictureLimit + 1));  // sparse
    const struct {
        QString path;
        db::ReadStatus status;
    } cases[] = {
        {pipe, db::ReadStatus::NotAFile},
        {QStringLiteral("/dev/zero"), db::ReadStatus::NotAFile},
        {large, db::ReadStatus::TooLarge},
    };
    auto w = open();
    // One window takes all three files in turn, so a refusal must also leave it ready for the next
    // load.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        dialogs.clear();
        dialogs.queueText(c.path);
        w->cmdWczytaj->click();
        EXPECT_EQ(dialogs.messages(), QStringList{db::readFailureMessage(c.path, c.status, db::kPictureLimit)});
        EXPECT_FALSE(w->picLogo->pixmap().isNull());
        // A refused file is no change, so there is nothing to apply.
        EXPECT_FALSE(w->cmdZastosuj->isEnabled());
    }
    w->cmdZamknij->click();
    EXPECT_EQ(storedLogo(), stored);
}

// Switching to a firm disables the person's fields but does not clear them, and the save stores
// their values beside OsobaFizyczna = false. Clearing them on the switch would lose data after a
// mistaken click.
TEST_F(CompanyTest, APersonsFieldsAreKeptWhenSwitchingBack)
{
    auto w = open();
    const QList<QWidget *> personFields = {w->txtDataur, w->cmbDokRodzaj, w->txtDokNumer, w->txtPESEL};
    for (QWidget *field : personFields)
        EXPECT_FALSE(field->isEnabled());
    w->obOsoba->click();
    EXPECT_EQ(w->tabDane->tabText(1), QStringLiteral("A&dres zamieszkania"));
    for (QWidget *field : personFields)
        EXPECT_TRUE(field->isEnabled());
    w->txtPESEL->setText(QStringLiteral("80010112345"));
    w->txtDataur->setValue(QDate(1980, 1, 1));
    w->cmbDokRodzaj->setValue(QStringLiteral("Paszport"));

    w->obFirma->click();
    EXPECT_EQ(w->tabDane->tabText(1), QStringLiteral("A&dres siedziby"));
    EXPECT_FALSE(w->txtPESEL->isEnabled());
    w->cmdZastosuj->click();
    const std::optional<admin::CompanyData> saved = admin::readCompany(database);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->OsobaFizyczna);
    EXPECT_EQ(saved->PESEL, QStringLiteral("80010112345"));
    EXPECT_EQ(saved->Dataur, QDate(1980, 1, 1));
    EXPECT_EQ(saved->DokRodzaj, QStringLiteral("Paszport"));
    // A field left empty is stored as NULL, not as an empty string.
    EXPECT_TRUE(value(QStringLiteral("SELECT Telefon FROM dbfir")).isNull());
}

TEST_F(CompanyTest, AViewOnlyUserSeesButCannotSave)
{
    viewOnly = true;
    auto w = open();
    for (QPushButton *button : {w->cmdZapisz, w->cmdZastosuj, w->cmdWczytaj, w->cmdUsun})
        EXPECT_FALSE(button->isEnabled());
    w->txtNazwa->setText(QStringLiteral("X"));
    // setText does not emit textEdited, which Qt sends for typing, so the signal is sent by hand
    // to act as a user's edit.
    Q_EMIT w->txtNazwa->textEdited(QStringLiteral("X"));
    w->obOsoba->click();
    EXPECT_FALSE(w->cmdZastosuj->isEnabled());
    // Called directly, past the disabled buttons: the save itself must refuse too, and the table
    // stays empty.
    EXPECT_FALSE(w->Zapisz());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dbfir")).toInt(), 0);
}

}  // namespace
}  // namespace kv::test
