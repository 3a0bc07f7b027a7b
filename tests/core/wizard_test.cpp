// The structure update handed to the wizard program: it runs to its end and its answer decides.
#include "core_fixture.h"

#include "core/base_list.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/progress_display.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include "support/earlier_structure.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include <functional>

namespace kv::test {
namespace {

class StatusLink final : public core::MainWindowLink {
public:
    void setStatusMessage(const QString &text) override
    {
        messages.append(text);
        if (shown)
            shown(text);
    }
    QStringList messages;
    std::function<void(const QString &text)> shown;
};

// What the progress window was given.
class RecordingProgress final : public core::ProgressDisplay {
public:
    void begin(const QString &title, const QString &text) override { begun << title + QStringLiteral(": ") + text; }
    void step(const QString &text, qint64 done, qint64 total) override
    {
        steps << text;
        lastDone = done;
        lastTotal = total;
    }
    void end() override { ++ended; }

    QStringList begun, steps;
    qint64 lastDone = -1, lastTotal = -1;
    int ended = 0;
};

// The administrator chosen at the login.
class AdministratorPrompter final : public core::LoginPrompter {
public:
    std::optional<QString> chooseUser(db::Database &, const QString &) override { return QStringLiteral("AD"); }
    std::optional<QString> newPassword(const QString &) override { return std::nullopt; }
    std::optional<QString> databasePassword(const QString &) override { return std::nullopt; }
};

// The wizard writes its answer to the store of the user, so the test reads that store too.
class WizardTest : public CoreTest {
protected:
    WizardTest()
    {
        session.link = &link;
        session.progress = &progress;
    }

    settings::Registry userRegistry;
    core::RegistryOverride userOverride{userRegistry};
    StatusLink link;
    RecordingProgress progress;
    QString path = dir.file(QStringLiteral("stara baza.kvb"));
};

// "Tak" to the question on a file of the earlier structure: the progress window shows the update
// from its start, table by table up to every row, and closes; then the user is told the structure
// is up to date, and the login follows.
TEST_F(WizardTest, TheUpdateAskedForShowsHowFarItIsAndTellsWhenItIsDone)
{
    test::createEarlierStructure(path, 3);
    {
        db::Database database;
        database.open(path);
        database.execute(QStringLiteral(
            "INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin, Aktywny) VALUES ('AD', 'Anna', 'Nowak', -1, -1)"));
        ASSERT_TRUE(core::ZapiszHaslo(database, QStringLiteral("AD"), QStringLiteral("x")));
    }
    AdministratorPrompter prompter;
    session.prompter = &prompter;
    core::programSettings().FolderPakiet = QStringLiteral(KORVELIN_WIZARD_DIR);
    dialogs.queue(ui::Button::Yes);

    QString password, user;
    bool readOnly = true;
    EXPECT_TRUE(core::BaseCheck(session, path, password, readOnly, user, true, false, true));
    const schema::Version current = schema::currentVersion();
    EXPECT_EQ(progress.begun,
              QStringList{QStringLiteral("Aktualizacja struktury bazy: Baza: stara baza.kvb. Struktura bazy jest "
                                         "aktualizowana do wersji %1. Nie przerywaj pracy programu.")
                              .arg(current.toString())});
    EXPECT_TRUE(progress.steps.contains(QStringLiteral("Dokumenty inne (kvupo): 0 z 3 wierszy")))
        << progress.steps.join(u'\n').toStdString();
    EXPECT_TRUE(progress.steps.contains(QStringLiteral("Dokumenty inne (kvupo): 3 z 3 wierszy")));
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
    EXPECT_EQ(progress.ended, 1);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(1), core::structureUpdatedMessage(QStringLiteral("stara baza.kvb"), current));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(user, QStringLiteral("AD"));
    EXPECT_FALSE(readOnly);
    db::Database database;
    database.open(path);
    EXPECT_EQ(schema::storedVersion(database), current);
}

TEST_F(WizardTest, AnOlderDatabaseIsUpdatedAndTheAnswerRead)
{
    schema::createDatabase(path);
    {
        db::Database database;
        database.open(path);
        database.setPassword({}, QStringLiteral("tajne"));
        database.execute(QStringLiteral("UPDATE dbprg SET VerMinor = VerMinor - 6 WHERE Indprg = 'KV'"));
    }
    core::programSettings().FolderPakiet = QStringLiteral(KORVELIN_WIZARD_DIR);
    ASSERT_FALSE(core::wizardProgramPath(session.program.settings).isEmpty());

    EXPECT_TRUE(core::BaseStructUpdate(session, path, QStringLiteral("stara baza.kvb"), QStringLiteral("tajne")));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(link.messages.first().startsWith(QStringLiteral("Aktualizacja struktury bazy: stara baza.kvb...")));
    EXPECT_TRUE(link.messages.last().isEmpty());
    db::Database database;
    database.open(path, {QStringLiteral("tajne")});
    EXPECT_EQ(schema::storedVersion(database), schema::currentVersion());
}

TEST_F(WizardTest, AFailedUpdateIsReported)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no database");
    file.close();
    core::programSettings().FolderPakiet = QStringLiteral(KORVELIN_WIZARD_DIR);

    EXPECT_FALSE(core::BaseStructUpdate(session, path, QStringLiteral("stara baza.kvb")));
    EXPECT_EQ(core::RegValueRead(core::SuiteKey() + QStringLiteral("\\Zudidov bazy"), QStringLiteral("Aktualizacja status"), {}),
              QStringLiteral("Error"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).startsWith(QStringLiteral("Aktualizacja bazy: stara baza.kvb nie powiodła się.")));
    // With what the wizard said of it.
    EXPECT_TRUE(dialogs.messages().at(0).contains(QStringLiteral("nie jest bazą danych")))
        << dialogs.messages().at(0).toStdString();
    EXPECT_EQ(progress.ended, 1);
}

// Quitting the program while the wizard works (its main window closed) must not end the wizard
// half-way through the database: the update is waited for to its end.
TEST_F(WizardTest, QuittingDuringTheUpdateLetsTheWizardFinish)
{
    const QString finished = dir.file(QStringLiteral("wizard finished"));
    QFile script(dir.file(QStringLiteral("zudidov")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 1\ntouch '" + finished.toLocal8Bit() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    core::programSettings().FolderPakiet = dir.path();
    ASSERT_EQ(core::wizardProgramPath(session.program.settings), script.fileName());

    // The program quits as soon as the update has begun: the quit comes to the wait for the wizard.
    link.shown = [](const QString &text) {
        if (text.startsWith(QStringLiteral("Aktualizacja struktury bazy")))
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    bool updated = true;
    QTimer::singleShot(0, [&] { updated = core::BaseStructUpdate(session, path, QStringLiteral("stara baza.kvb")); });
    QCoreApplication::exec();

    EXPECT_TRUE(QFile::exists(finished));
    EXPECT_FALSE(updated);  // the script gives no answer
}

}  // namespace
}  // namespace kv::test
