/*
 * Tests the window that edits the registry's list of known databases, together with the name check
 * for renames. The fixture hands the window a scripted dialog object, a registry and two callbacks
 * through one environment struct, so a test registers entries, opens the window, drives its
 * widgets and then reads the registry back. Answers to a question have to be queued before the
 * click or row change that asks it. The registry is the shared state: the window's effect is
 * judged by stored values as well as by what its widgets show.
 */
#include "admin/dlgbazarejestr.h"
#include "admin/known_databases.h"

#include "core/core_fixture.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/schema.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {
namespace {

class KnownDatabasesTest : public CoreTest {
protected:
    KnownDatabasesTest()
    {
        session.program.settings.FolderArchiwum = QStringLiteral("/kopie");
        env.dialogs = &dialogs;
        env.registry = &registry;
        env.archiveFolder = QStringLiteral("/kopie");
        // Accepts any file and records its path, so a test can tell that the window ran the check
        // and on which file.
        env.checkDatabase = [this](const QString &path, QString &) {
            checked << path;
            return true;
        };
        // Registration from the window takes the same route as known(), so both kinds of entry
        // start with the same stored values.
        env.registerDatabase = [](const QString &name, const QString &path) { core::RegBaseKeySave(name, path); };
    }
    // Creates the file on first use and afterwards returns the same path, so a test can call it
    // again merely to learn the path it expects.
    QString database(const QString &name)
    {
        QDir().mkpath(dir.file(QStringLiteral("bazy")));
        const QString path = dir.file(QStringLiteral("bazy/") + name + QStringLiteral(".kvb"));
        if (!QFile::exists(path))
            schema::createDatabase(path);
        return path;
    }
    // The active flag has to be set after the registration: registering a name sets "Aktywna" to
    // 1, so the opposite order would lose an active == false.
    void known(const QString &name, bool active)
    {
        core::RegBaseKeySave(name, database(name));
        admin::setEntryActive(registry, name, active);
    }
    QString value(const QString &name, const QString &item)
    {
        return registry.value(admin::entryKey(name), item).value_or(QStringLiteral("<none>"));
    }
    // The returned pointer owns the window. Delete-on-close is switched off because a test may
    // close the window itself, and Qt would then delete an object the unique_ptr deletes again.
    std::unique_ptr<admin::dlgBazaRejestr> open()
    {
        auto window = std::make_unique<admin::dlgBazaRejestr>(env);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    admin::AdminEnvironment env;
    QStringList checked;
};

TEST_F(KnownDatabasesTest, NoEntryAndNoActiveEntry)
{
    auto w = open();
    EXPECT_EQ(w->lbBazy->count(), 0);
    // With no row selected, both buttons must do nothing: no key appears under the databases key
    // and no question is shown.
    w->cmdUsun->click();
    w->cmdZapisz->click();
    EXPECT_TRUE(registry.subkeys(core::DatabasesKey()).isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    known(QStringLiteral("alfa"), false);
    known(QStringLiteral("beta"), false);
    // The second window is built before the assignment destroys the first. It is needed because
    // the entries were registered after the first window filled its list.
    w = open();
    EXPECT_EQ(w->lbBazy->count(), 2);
    // Neither entry is active, so the window selects no row by itself and has no entry to show.
    EXPECT_EQ(w->lbBazy->currentRow(), -1);
    EXPECT_TRUE(w->shownEntry().isEmpty());
    w->lbBazy->setCurrentRow(1);
    // An inactive entry gets the notice instead of the settings tabs, yet its path is still
    // displayed.
    EXPECT_TRUE(w->labNieAktywna->isVisibleTo(w.get()));
    EXPECT_FALSE(w->tabWlas->isVisibleTo(w.get()));
    EXPECT_EQ(w->txtFolderBazy->text(), database(QStringLiteral("beta")));
}

TEST_F(KnownDatabasesTest, LeavingAnEntryWritesItAndTicksAreWrittenAtOnce)
{
    known(QStringLiteral("alfa"), true);
    known(QStringLiteral("beta"), true);
    registry.setValue(admin::entryKey(QStringLiteral("alfa")), QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    auto w = open();
    ASSERT_EQ(w->lbBazy->currentRow(), 1);  // the last active entry
    EXPECT_EQ(w->shownEntry(), QStringLiteral("beta"));
    // The test stored no backup folder for beta, so the field shows the archive folder given by
    // the fixture.
    EXPECT_EQ(w->boxes->txtKopiaFolder->Text(), QStringLiteral("/kopie"));
    w->boxes->cbKopia->setChecked(true);
    w->boxes->txtKopiadni->setText(QStringLiteral("7"));

    // Changing the row is what saves beta: the tick and the 7 typed above reach the registry
    // without a click on the save button.
    w->lbBazy->setCurrentRow(0);
    EXPECT_EQ(value(QStringLiteral("beta"), QStringLiteral("Kopia")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("beta"), QStringLiteral("Kopia co dni")), QStringLiteral("7"));
    EXPECT_EQ(w->shownEntry(), QStringLiteral("alfa"));
    // alfa has "Kopia dzienna" set to 1 but the box stays clear, because it stands for the
    // separate value "Kopia", the one written for beta above.
    EXPECT_FALSE(w->boxes->cbKopia->isChecked());
    EXPECT_FALSE(w->lstProgramy->count() == 0);
    EXPECT_TRUE(w->lstProgramy->item(0)->text().contains(QStringLiteral(" w. ")));

    // Unticking writes "Aktywna" at once; "Anuluj" keeps what was written before.
    w->lbBazy->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Aktywna")), QStringLiteral("0"));
    // The 99 is typed but never saved: closing with this button drops it, and the registry still
    // holds 30.
    w->boxes->txtDefragDni->setText(QStringLiteral("99"));
    w->cmdZamknij->click();
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Defragmentacja co dni")), QStringLiteral("30"));
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Kopia dzienna")), QStringLiteral("1"));
}

// Another copy of the program sharing the user's settings saves the entry shown after the window
// read it: leaving the entry unchanged here leaves that save as it is, asking nothing; leaving it
// changed here asks, and "Nie" keeps that save.
TEST_F(KnownDatabasesTest, LeavingAnEntrySavedElsewhereSinceAsksBeforeWritingOverIt)
{
    known(QStringLiteral("alfa"), true);
    known(QStringLiteral("beta"), true);
    auto w = open();
    ASSERT_EQ(w->shownEntry(), QStringLiteral("beta"));
    // A second Registry object on the same file plays the other program copy, so its writes bypass
    // the window.
    settings::Registry elsewhere(registry.filePath());
    const QString beta = admin::entryKey(QStringLiteral("beta"));
    ASSERT_TRUE(elsewhere.setValue(beta, QStringLiteral("Kopia co dni"), QStringLiteral("5")));
    // The fields of beta were not touched here, so the stored 5 survives and no question appears.
    w->lbBazy->setCurrentRow(0);
    EXPECT_EQ(value(QStringLiteral("beta"), QStringLiteral("Kopia co dni")), QStringLiteral("5"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'|').toStdString();

    // Returning to beta reads it again, which makes 5 the value later changes are compared with.
    // Now both sides differ from it: 9 in the window and 6 in the registry.
    w->lbBazy->setCurrentRow(1);
    ASSERT_EQ(w->shownEntry(), QStringLiteral("beta"));
    w->boxes->txtKopiadni->setText(QStringLiteral("9"));
    ASSERT_TRUE(elsewhere.setValue(beta, QStringLiteral("Kopia co dni"), QStringLiteral("6")));
    dialogs.queue(ui::Button::No);
    w->lbBazy->setCurrentRow(0);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ustawienia kopii i defragmentacji tej bazy zostały zapisane "
                                                             "w innym oknie programu po otwarciu ich w tym oknie. Zapisać "
                                                             "ustawienia z tego okna i zastąpić tamte?")});
    // "Nie" discards the 9 typed here and leaves the 6 saved elsewhere.
    EXPECT_EQ(value(QStringLiteral("beta"), QStringLiteral("Kopia co dni")), QStringLiteral("6"));
}

TEST_F(KnownDatabasesTest, RegisteringAKnownNameResetsItsValuesAndRemovingKeepsTheFile)
{
    known(QStringLiteral("alfa"), true);
    const QString key = admin::entryKey(QStringLiteral("alfa"));
    // Three values are moved away from what registration leaves, to show which of them a second
    // registration resets.
    registry.setValue(key, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    registry.setValue(key, QStringLiteral("Kopia co dni"), QStringLiteral("9"));
    registry.setValue(key, QStringLiteral("Aktywna"), QStringLiteral("0"));

    // The same name from another folder.
    QDir().mkpath(dir.file(QStringLiteral("inne")));
    // The base name is alfa again, so adding this file meets the existing entry rather than
    // creating a second one.
    const QString other = dir.file(QStringLiteral("inne/alfa.kvb"));
    schema::createDatabase(other);
    auto w = open();
    dialogs.queueText(other);
    w->cmdDodaj->click();
    EXPECT_EQ(checked, QStringList{other});
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Folder")), other);
    // Registering again resets the interval from 9 to 3 and the active flag from 0 to 1, while
    // "Kopia dzienna", checked below, keeps its 1.
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Kopia co dni")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Aktywna")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("alfa"), QStringLiteral("Kopia dzienna")), QStringLiteral("1"));
    EXPECT_EQ(w->lbBazy->currentRow(), 0);
    EXPECT_EQ(dialogs.last().filter, QStringLiteral("Baza danych ") + core::programTitle() +
                                         QStringLiteral(" (*.kvb)|*.kvb"));

    // A cancelled chooser adds nothing.
    dialogs.queueCancel();
    w->cmdDodaj->click();
    EXPECT_EQ(registry.subkeys(core::DatabasesKey()).size(), 1);

    dialogs.queue(ui::Button::No);
    // Removal asks first, and "Nie" leaves the entry in place.
    w->cmdUsun->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Wskazanie do bazy: alfa zostanie usunięte z podręcznej listy baz "
                                                  "programu. Usunąć wskazanie do bazy danych?"));
    EXPECT_EQ(registry.subkeys(core::DatabasesKey()).size(), 1);
    dialogs.queue(ui::Button::Yes);
    w->cmdUsun->click();
    EXPECT_TRUE(registry.subkeys(core::DatabasesKey()).isEmpty());
    // Removing an entry deletes the registry key but not the database file it pointed to.
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(w->shownEntry().isEmpty());
    // After the removal no entry is shown, so saving must not bring the deleted key back.
    w->cmdZapisz->click();
    EXPECT_TRUE(registry.subkeys(core::DatabasesKey()).isEmpty());
}

TEST(DatabaseNames, ARenameTakesOnlyAPlainName)
{
    struct Case {
        const char *name;
        bool accepted;
    };
    // Rejected are both kinds of slash, two dots even inside a name (x..y), blank or empty text
    // and a tab. Inner spaces and Polish letters pass; the latter are why the text is converted
    // with fromUtf8.
    for (const Case &c : {Case{"Firma 2025", true}, Case{"a/b", false}, Case{"a\\b", false}, Case{"..", false},
                          Case{"x..y", false}, Case{"   ", false}, Case{"", false}, Case{"tab\there", false},
                          Case{"Żółć", true}})
        EXPECT_EQ(admin::acceptableDatabaseName(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

}  // namespace
}  // namespace kv::test
