/*
 * Checks the database wizard at three levels: as a separate process started through runWizard, as
 * a direct call of zudidov::run, and through WizardWindow with scripted answers. The outcome is
 * read from the exit code or Outcome, from the status value left in the settings, and from the
 * database file opened again afterwards. Test databases are set up in inner scopes so that their
 * connection is closed before the wizard runs, because an update is refused while another process
 * has the file open. Files that must be refused are compared byte by byte with what they held
 * before.
 */
#include "zudidov/wizard.h"
#include "zudidov/wizard_window.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/structure.h"

#include "support/earlier_structure.h"
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds a new Registry for each call, so it reads what is stored at that moment, including what
// another process wrote. It gives "?" both when no value is stored and when runWizard's mark was
// not replaced.
QString status()
{
    settings::Registry registry;
    return registry.value(QString::fromUtf16(zudidov::kStatusKey), QString::fromUtf16(zudidov::kStatusValue), QStringLiteral("?"));
}

// Runs the wizard program as the main program does: one argument, status "?" beforehand.
int runWizard(const QString &argument)
{
    // Overwrites the status of an earlier run; without this a leftover "Ok" could pass for the
    // result of a program that wrote none.
    settings::Registry registry;
    registry.setValue(QString::fromUtf16(zudidov::kStatusKey), QString::fromUtf16(zudidov::kStatusValue), QStringLiteral("?"));
    QProcess process;
    // The argument goes to the program directly, with no shell between, so the "|" and the blanks
    // in a path need no quoting. The process inherits this one's environment, and with it the
    // temporary folders that main has set.
    process.start(QStringLiteral(ZUDIDOV_PATH), {argument});
    // A program that can't be started fails here too, as does one still running after two minutes.
    // Being an EXPECT, it marks the test as failed but still lets the function return.
    EXPECT_TRUE(process.waitForFinished(120000));
    return process.exitCode();
}

}  // namespace

// Runs parseCommand over a table in which an empty action stands for an argument that must be
// refused.
TEST(ZudidovTest, CommandLineForms)
{
    struct Case {
        QString argument;
        std::optional<zudidov::Action> action;
        QString path;
    };
    // The accepted rows show that the letter may be lower case and that blanks around the path are
    // kept. The refused ones lack a path, have an unknown letter, or have no "letter|" part at
    // all.
    const QList<Case> cases = {
        {QStringLiteral("A|/dane/Firma 1.kvb"), zudidov::Action::Update, QStringLiteral("/dane/Firma 1.kvb")},
        {QStringLiteral("n|/dane/nowa.kvb"), zudidov::Action::Create, QStringLiteral("/dane/nowa.kvb")},
        {QStringLiteral("A| /dane/Firma.kvb "), zudidov::Action::Update, QStringLiteral(" /dane/Firma.kvb ")},
        {QStringLiteral("A|"), std::nullopt, {}},
        {QStringLiteral("X|/a.kvb"), std::nullopt, {}},
        {QStringLiteral("/a.kvb"), std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const auto command = zudidov::parseCommand(c.argument);
        // An ASSERT, as a mismatch must end the test here: below, c.action is dereferenced on the
        // strength of command having a value.
        ASSERT_EQ(command.has_value(), c.action.has_value());
        if (command) {
            EXPECT_EQ(command->action, *c.action);
            EXPECT_EQ(command->path, c.path);
        }
    }
}

// Takes one file through creation, a refused second creation and an update, then offers the wizard
// a text file under the database extension. The file name has blanks and dots of its own, so the
// path must survive the command line whole.
TEST(ZudidovTest, CreatesUpdatesAndRefusesForeignFiles)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Firma z o.o.kvb"));

    EXPECT_EQ(runWizard(QStringLiteral("N|") + path), 0);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    {
        db::Database database;
        database.open(path);
        EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
        // Only the stored version is set back, to 2.20; the structure stays current. The update
        // below must therefore raise the version again, which the comparison with currentVersion
        // checks.
        database.execute(QStringLiteral("UPDATE dbprg SET VerMajor = 2, VerMinor = 20 WHERE Indprg = 'KV'"));
    }
    EXPECT_NE(runWizard(QStringLiteral("N|") + path), 0);  // never over an existing file
    EXPECT_EQ(status(), QStringLiteral("Error"));

    EXPECT_EQ(runWizard(QStringLiteral("A|") + path), 0);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    {
        db::Database database;
        database.open(path);
        EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
    }

    const QString text = dir.file(QStringLiteral("list.kvb"));
    QByteArray content;
    // 500 lines of 25 bytes make 12,500 bytes, far more than the 100-byte header of an SQLite
    // file, so the file can't be refused merely for being too short.
    for (int i = 0; i < 500; ++i)
        content += "To nie jest baza danych.\n";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out the buffered content before the other process reads the file, and lets
    // the same QFile be opened again for reading.
    f.close();
    EXPECT_NE(runWizard(QStringLiteral("A|") + text), 0);
    EXPECT_EQ(status(), QStringLiteral("Error"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

// A new company database holds what the first purchase document and the first letter need; an
// update of an existing database adds none of it.
TEST(ZudidovTest, NewDatabaseIsReadyForItsFirstDocumentAndAnUpdateAddsNothing)
{
    test::TempDir dir;
    settings::Registry registry(dir.file(QStringLiteral("registry.json")));
    const QString path = dir.file(QStringLiteral("firma.kvb"));
    // The date is fixed because the accounting months depend on it: a database created on 5 March
    // 2026 must hold the twelve months of 2026, whatever day the test runs.
    ASSERT_TRUE(zudidov::run({zudidov::Action::Create, path}, QString(), registry, QDate(2026, 3, 5)).ok);
    // Collects the first field of every row as text, in the query's order, so a whole result can
    // be compared with one list.
    const auto column = [](db::Database &database, const QString &sql) {
        QStringList values;
        for (db::Recordset rs = database.openRecordset(sql); !rs.eof(); rs.moveNext())
            values.append(rs.field(0).toString());
        return values;
    };
    {
        db::Database database;
        database.open(path);
        EXPECT_EQ(column(database, QStringLiteral("SELECT Indwal FROM swwal")), QStringList{QStringLiteral("PLN")});
        // The name breaks the tie between equal rates: "0", "np" and "zw" all have 0.0 and come in
        // that order after 23, 8 and 5.
        EXPECT_EQ(column(database, QStringLiteral("SELECT Indvat || '=' || wartosc FROM swvat ORDER BY wartosc DESC, Indvat")),
                  (QStringList{QStringLiteral("23=23.0"), QStringLiteral("8=8.0"), QStringLiteral("5=5.0"),
                               QStringLiteral("0=0.0"), QStringLiteral("np=0.0"), QStringLiteral("zw=0.0")}));
        EXPECT_EQ(column(database, QStringLiteral("SELECT nazwa || ':' || AutoRozlicz FROM swfpl ORDER BY Indfpl")),
                  (QStringList{QStringLiteral("gotówka:-1"), QStringLiteral("przelew:0"), QStringLiteral("karta:-1")}));
        // The expected order is numeric; sorted as text, "14" and "30" would come before "7".
        EXPECT_EQ(column(database, QStringLiteral("SELECT Inddni FROM swdni ORDER BY Inddni")),
                  (QStringList{QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("30")}));
        EXPECT_EQ(column(database, QStringLiteral("SELECT Miesiac || '.' || Rok FROM dboko WHERE Rok = 2026")).size(), 12);
        EXPECT_EQ(column(database, QStringLiteral("SELECT nazwa FROM dboko WHERE Miesiac = 3")),
                  QStringList{QStringLiteral("Marzec")});
        EXPECT_EQ(column(database, QStringLiteral("SELECT nazwa FROM swkom")).size(), 1);
        EXPECT_EQ(column(database, QStringLiteral("SELECT nazwa FROM swgko")).size(), 1);
        EXPECT_EQ(column(database, QStringLiteral("SELECT nazwa FROM swstt ORDER BY Indstt")),
                  (QStringList{QStringLiteral("Zaplanowana"), QStringLiteral("Wykonana"), QStringLiteral("Odwołana")}));
        // Takes away one of the six rates so that an update that filled in starting rows would
        // show: the count after it must be 5, not 6.
        database.execute(QStringLiteral("DELETE FROM swvat WHERE Indvat = 'np'"));
    }
    // The update is dated in the next year on purpose. If it added the months of its own year,
    // dboko would hold 24 rows afterwards instead of 12.
    ASSERT_TRUE(zudidov::run({zudidov::Action::Update, path}, QString(), registry, QDate(2027, 1, 2)).ok);
    const QString older = dir.file(QStringLiteral("starsza.kvb"));
    // schema::createDatabase builds the structure without the starting rows, unlike the wizard's
    // Create. The eight tables must still be empty after the update.
    schema::createDatabase(older);
    ASSERT_TRUE(zudidov::run({zudidov::Action::Update, older}, QString(), registry, QDate(2027, 1, 2)).ok);
    db::Database updated;
    updated.open(path);
    EXPECT_EQ(updated.scalar(QStringLiteral("SELECT COUNT(*) FROM swvat")).toInt(), 5);
    EXPECT_EQ(updated.scalar(QStringLiteral("SELECT COUNT(*) FROM dboko")).toInt(), 12);
    db::Database bare;
    bare.open(older);
    for (const char *table : {"swwal", "swvat", "swfpl", "swdni", "dboko", "swkom", "swgko", "swstt"})
        EXPECT_EQ(bare.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(), 0) << table;
}

// An update changes only a database of this program whose structure it knows; every other file
// is refused and stays as it was, to the byte, and so does a database whose update fails.
TEST(ZudidovTest, UpdateRefusesFilesItMustNotChange)
{
    test::TempDir dir;
    const QString newer = dir.file(QStringLiteral("nowsza.kvb"));
    schema::createDatabase(newer);
    {
        db::Database database;
        database.open(newer);
        // Version 99.5 lies above the one this program knows, and the refusal must name it.
        database.execute(QStringLiteral("UPDATE dbprg SET VerMajor = 99, VerMinor = 5 WHERE Indprg = 'KV'"));
    }
    const QString empty = dir.file(QStringLiteral("pusty.kvb"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving it with a length of zero.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = dir.file(QStringLiteral("obca.kvb"));
    {
        // A valid SQLite database with none of the program's tables: it opens without error, so
        // the refusal has to come from looking at what it contains.
        db::Database database;
        database.create(foreign);
        database.execute(QStringLiteral("CREATE TABLE notes (body TEXT)"));
        database.execute(QStringLiteral("INSERT INTO notes VALUES ('cudze dane')"));
    }
    // Two registers of one name: the unique index on the name cannot be built again.
    const QString failing = dir.file(QStringLiteral("nieudana.kvb"));
    test::createEarlierStructure(failing, 100);
    {
        db::Database database;
        database.open(failing);
        // The index has to go first, since it would reject the second row: "Poczta" and "POCZTA"
        // differ only in case and count as one name.
        database.execute(QStringLiteral("DROP INDEX swrko_nazwa"));
        database.execute(QStringLiteral("INSERT INTO swrko (nazwa, rodzaj) VALUES ('Poczta', 'O'), ('POCZTA', 'W')"));
    }
    // A file that can't be opened gives "<brak>" rather than an empty array, so the empty file of
    // the cases below can be told from one that was deleted.
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
    };
    struct Case {
        const char *name;
        QString path;
        const char *inMessage;
    };
    const Case cases[] = {
        {"newer structure", newer, "99.5"},
        {"empty file", empty, "nie jest bazą danych programu"},
        {"another program's database", foreign, "nie jest bazą danych programu"},
        {"an update that fails", failing, "nie powiodła się"},
    };
    settings::Registry registry;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytes(c.path);
        const zudidov::Outcome outcome = zudidov::run({zudidov::Action::Update, c.path}, QString(), registry, QDate(2026, 3, 5));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.inMessage))) << outcome.message.toStdString();
        EXPECT_EQ(status(), QStringLiteral("Error"));
        EXPECT_EQ(bytes(c.path), before);
        // SQLite keeps its rollback journal under this name while a change is under way. One left
        // behind would mean an unfinished change, to be rolled back when the file is next opened.
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral("-journal")));
    }
    // This update fails a second time in the same way, as the first attempt left the duplicate
    // names where they were. The message must end by saying that the database was not changed.
    EXPECT_TRUE(zudidov::run({zudidov::Action::Update, failing}, QString(), registry, QDate(2026, 3, 5))
                    .message.endsWith(QStringLiteral("Baza nie została zmieniona.")));
    // Besides the file's own 99.5, the refusal names the version this program works with.
    EXPECT_TRUE(zudidov::run({zudidov::Action::Update, newer}, QString(), registry, QDate(2026, 3, 5)).message.contains(
        schema::currentVersion().toString()));
}

// An update of a file already of the current structure says that it is current and leaves it as
// it is; one of the current version that lacks a part of the structure gets it and says so, and
// an older file says from which version it was brought up.
TEST(ZudidovTest, UpdateSaysWhetherTheFileWasCurrentCompletedOrUpdated)
{
    test::TempDir dir;
    settings::Registry registry;
    const QString current = dir.file(QStringLiteral("biezaca.kvb"));
    schema::createDatabase(current);
    const QString older = dir.file(QStringLiteral("starsza.kvb"));
    test::createEarlierStructure(older, 10);
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
    };
    const QString version = schema::currentVersion().toString();
    const auto update = [&](const QString &path) {
        return zudidov::run({zudidov::Action::Update, path}, QString(), registry, QDate(2026, 3, 5));
    };

    // Taken before the update, to show that a current file is not even rewritten with the same
    // content.
    const QByteArray before = bytes(current);
    zudidov::Outcome outcome = update(current);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    EXPECT_EQ(outcome.message, QStringLiteral("Struktura bazy %1 jest aktualna (wersja %2). Baza nie została zmieniona.")
                                   .arg(current, version));
    EXPECT_EQ(bytes(current), before);

    {
        db::Database database;
        database.open(current);
        // Drops one index and leaves the stored version alone: the version says current while the
        // structure is incomplete, so comparing versions alone would miss it.
        database.execute(QStringLiteral("DROP INDEX kvkor_dot"));
    }
    outcome = update(current);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Struktura bazy %1 w wersji %2 została uzupełniona.").arg(current, version));
    {
        db::Database database;
        database.open(current);
        EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
    }

    outcome = update(older);
    EXPECT_TRUE(outcome.ok);
    // The numbers call for a chain of arg calls, each filling the lowest placeholder left: the
    // path goes to %1, major and minor to %2 and %3, the current version to %4. The earlier
    // structure thus shares major and minor with the current one and has 1 as its third part.
    EXPECT_EQ(outcome.message, QStringLiteral("Struktura bazy %1 została zaktualizowana z wersji %2.%3.1 do wersji %4.")
                                   .arg(older)
                                   .arg(schema::kStructureMajor)
                                   .arg(schema::kStructureMinor)
                                   .arg(version));
    // A second run must find nothing to do, which shows that the first one stored the new version.
    EXPECT_TRUE(update(older).message.contains(QStringLiteral("jest aktualna")));
}

// A blank at the end of a path is part of the file's name.
TEST(ZudidovTest, PathIsUsedAsGiven)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Firma.kvb "));
    EXPECT_EQ(runWizard(QStringLiteral("N|") + path), 0);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // A wizard that trimmed the path would have created this file instead, and its exit code alone
    // would not tell.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Firma.kvb"))));
    EXPECT_EQ(runWizard(QStringLiteral("A|") + path), 0);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
}

// The password must be asked for through the dialog of kind Password, not an ordinary text prompt,
// and the update must then go through with the answer given.
TEST(ZudidovTest, WindowAsksForThePasswordOfAProtectedDatabaseWithoutShowingIt)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("chroniona.kvb"));
    schema::createDatabase(path);
    {
        db::Database database;
        database.open(path);
        // The empty first argument is the password so far: the database had none. The version is
        // set back on the same connection, which is already open and needs no password again.
        database.setPassword(QString(), QStringLiteral("tajne"));
        database.execute(QStringLiteral("UPDATE dbprg SET VerMinor = 20 WHERE Indprg = 'KV'"));
    }
    ui::ScriptedDialogs dialogs;
    // Queued before the update starts, because the scripted dialogs answer from this queue at the
    // moment the window asks.
    dialogs.queueText(QStringLiteral("tajne"));
    settings::Registry registry;
    zudidov::WizardWindow window(registry, dialogs);
    window.pathEdit()->setText(path);
    window.updateDatabase();

    ASSERT_GE(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().kind, ui::ScriptedDialogs::Kind::Password);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    db::Database database;
    database.open(path, {QStringLiteral("tajne")});
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
}

// An open connection is enough for a refusal, even with no transaction running. The file must stay
// as it was, and the refusal must end with that connection.
TEST(ZudidovTest, UpdateIsRefusedWhileAnotherProcessHasTheDatabaseOpen)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("w użyciu.kvb"));
    schema::createDatabase(path);
    {
        db::Database database;
        database.open(path);
        database.execute(QStringLiteral("UPDATE dbprg SET VerMinor = 20 WHERE Indprg = 'KV'"));
    }
    const auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // The lambda gives an empty array when the file can't be read, so without this check two
    // failed reads would compare as equal.
    ASSERT_FALSE(before.isEmpty());

    {
        db::Database working;  // the program of another user, idle with the database open
        working.open(path);
        EXPECT_NE(runWizard(QStringLiteral("A|") + path), 0);
        EXPECT_EQ(status(), QStringLiteral("Error"));
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }
    // Once it is closed, the same update goes through.
    EXPECT_EQ(runWizard(QStringLiteral("A|") + path), 0);
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    db::Database database;
    database.open(path);
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
}

// Each createDatabase call opens one chooser, which is cancelled, so the test looks only at the
// folder and the name proposed, and no file is created.
TEST(ZudidovTest, FileChoosersStartInTheFolderOfTheNamedFileElseAtHome)
{
    test::TempDir dir;
    ui::ScriptedDialogs dialogs;  // no answers: every chooser is cancelled
    settings::Registry registry;
    zudidov::WizardWindow window(registry, dialogs);
    window.createDatabase();
    window.pathEdit()->setText(dir.file(QStringLiteral("Firma.kvb")));
    window.createDatabase();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).folder, QDir::homePath());
    // Compared as QFileInfo, so that two spellings of the same folder count as equal.
    EXPECT_EQ(QFileInfo(dialogs.shown().at(1).folder), QFileInfo(dir.path()));
    // "Nowa baza" proposes the name typed in "Plik bazy" ("Firma.kvb" only without one), with the
    // database extension when it was left out.
    EXPECT_EQ(dialogs.shown().at(0).defaultText, QStringLiteral("Firma.kvb"));
    // The extension is added only where it is missing: "Sklep" becomes "Sklep.kvb", while
    // "Hurtownia Nowak.kvb" stays as typed.
    for (const auto &[typed, proposed] : {std::pair{"Hurtownia Nowak.kvb", "Hurtownia Nowak.kvb"}, std::pair{"Sklep", "Sklep.kvb"}}) {
        window.pathEdit()->setText(dir.file(QString::fromUtf8(typed)));
        window.createDatabase();
        EXPECT_EQ(dialogs.shown().constLast().defaultText, QString::fromUtf8(proposed)) << typed;
    }
}

TEST(ZudidovTest, TheWindowOpensInTheMiddleOfTheScreen)
{
    ui::ScriptedDialogs dialogs;
    settings::Registry registry;
    zudidov::WizardWindow window(registry, dialogs);
    window.show();
    const QRect available = window.screen()->availableGeometry();
    // The distance is the horizontal and vertical offsets added up: 12 and 8 pixels still pass, 15
    // and 10 do not. The slack leaves room for rounding and for the window's frame.
    EXPECT_LE((window.frameGeometry().center() - available.center()).manhattanLength(), 20)
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

// The window updates in a thread of its own: it goes on drawing, shows each table's rows done on
// a bar while its commands are locked, and says when the update is done.
TEST(ZudidovTest, WindowShowsHowFarTheUpdateIsAndSaysWhenItIsDone)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("stara.kvb"));
    // The second argument is the number of rows that kvupo will have, as the progress text
    // expected below shows. The many rows give the update enough work for its progress to be seen.
    test::createEarlierStructure(path, 45000);
    ui::ScriptedDialogs dialogs;
    settings::Registry registry;
    zudidov::WizardWindow window(registry, dialogs);
    window.show();
    window.pathEdit()->setText(path);
    QPushButton *update = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == u"&Aktualizuj, napraw bazę")
            update = button;
    }
    ASSERT_NE(update, nullptr);

    QStringList shown;
    QList<int> values;
    // Turns false at the first value seen with the button enabled or the bar hidden, and stays so.
    // It would also be true had no value come, hence the check for at least three values below.
    bool lockedMeanwhile = true;
    QObject::connect(window.progressBar(), &QProgressBar::valueChanged, [&](int value) {
        values << value;
        shown << window.progressLabel()->text();
        lockedMeanwhile = lockedMeanwhile && !update->isEnabled() && window.progressBar()->isVisible();
    });
    int ticks = 0;
    // The timer fires only while this thread handles events. A tick counted between start and stop
    // therefore means that updateDatabase let events through while it waited for its worker.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    window.updateDatabase();
    ticker.stop();

    EXPECT_GT(ticks, 0) << "the window's events waited for the update";
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_GE(values.size(), 3);
    EXPECT_EQ(values.last(), 1000);
    EXPECT_TRUE(shown.contains(QStringLiteral("Dokumenty inne (kvupo): 45 000 z 45 000 wierszy")))
        << shown.join(u'\n').toStdString();
    // updateDatabase returns only when the update is over, so the bar must be gone and the button
    // unlocked by now, with no further wait.
    EXPECT_FALSE(window.progressBar()->isVisible());
    EXPECT_TRUE(update->isEnabled());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("została zaktualizowana")))
        << dialogs.messages().first().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Ok"));
    db::Database database;
    database.open(path);
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
}
