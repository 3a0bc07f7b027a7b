// The structure update handed to the wizard program: it runs to its end and its answer decides.
#include "core_fixture.h"

#include "core/base_list.h"
#include "core/main_link.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"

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

// The wizard writes its answer to the store of the user, so the test reads that store too.
class WizardTest : public CoreTest {
protected:
    WizardTest() { session.link = &link; }

    settings::Registry userRegistry;
    core::RegistryOverride userOverride{userRegistry};
    StatusLink link;
    QString path = dir.file(QStringLiteral("stara baza.kvb"));
};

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
