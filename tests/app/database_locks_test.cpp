// The program's locks on its database file hold through every command that shows, reads or
// writes files beside it. The locks belong to the process, and closing any descriptor of the file
// opened outside the database engine drops them all: another program could then write into the
// file at the same time. Here another connection of the program writes (holds the write lock)
// while each command runs, and a second program checks afterwards that it still cannot take the
// write lock.
#include "admin/dlgbazafirma.h"
#include "admin/dlgbazawlas.h"
#include "admin/dlgimport.h"
#include "core/dlgbazahaslo.h"
#include "core/maintenance.h"
#include "core/sys_reg.h"
#include "platform/controls/drvclick.h"
#include "platform/db/database.h"
#include "platform/db/open_files.h"
#include "platform/richtext/frmrichbox.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/correspondence/karkvkor.h"
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/notes/dlgprzypo.h"
#include "scheduler/notes/scheduler_settings.h"
#include "shell/attachments.h"
#include "shell/mdi_menu.h"

#include "program_fixture.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSoundEffect>
#include <QTableView>
#include <QToolTip>

#include <functional>

#include <gtest/gtest.h>

namespace kv::app {
namespace {

using namespace test;

// Waits until the file dialog that is modal now lists `file` with its type, which the dialog
// finds out in a thread of its own, then cancels it.
void cancelFileDialogOnceItListed(const QString &file)
{
    whenModal<QFileDialog>([file](QFileDialog &dialog) {
        auto *model = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        const bool listed = waitFor([model, file] {
            const QModelIndex index = model->index(file);
            return index.isValid() && !model->type(index).isEmpty();
        });
        EXPECT_TRUE(listed) << file.toStdString();
        dialog.reject();
    });
}

class DatabaseLocksTest : public ProgramTest {
protected:
    DatabaseLocksTest()
    {
        documents = dir.file(QStringLiteral("dokumenty"));
        copies = dir.file(QStringLiteral("kopie"));
        QDir().mkpath(documents);
        QDir().mkpath(copies);
    }
    ~DatabaseLocksTest() override
    {
        probe.closeWriteChannel();
        probe.waitForFinished(30000);
    }

    // The second program, with the database open.
    void startProbe()
    {
        probe.start(QStringLiteral(KORVELIN_HOLDDATABASE), {path});
        ASSERT_TRUE(probe.waitForReadyRead(60000));
        ASSERT_EQ(probe.readLine().trimmed(), QByteArray("open")) << probe.readAllStandardError().toStdString();
    }
    // True when the second program cannot take the write lock.
    bool othersLockedOut()
    {
        probe.write("zapis?\n");
        if (!probe.waitForReadyRead(60000))
            return false;
        const QByteArray answer = probe.readLine().trimmed();
        EXPECT_TRUE(answer == "locked" || answer == "free") << answer.toStdString();
        return answer == "locked";
    }

    QString documents;
    QString copies;
    QProcess probe;
};

TEST_F(DatabaseLocksTest, CommandsNearTheDatabaseFileLeaveItsLocksInPlace)
{
    start();
    ASSERT_NO_FATAL_FAILURE(startProbe());
    core::RegValueSave(core::DatabasesKey() + QStringLiteral("\\firma"), QStringLiteral("Kopia folder"), copies);
    const QString folder = QFileInfo(path).absolutePath();
    // Other spellings of the database's name: each sound is read once per name, then kept.
    const QString linked = dir.file(QStringLiteral("dzwiek.wav"));
    ASSERT_TRUE(QFile::link(path, linked));
    ui::QtDialogService chooser;

    struct Case {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a file chooser showing the database's folder",
         [&] {
             cancelFileDialogOnceItListed(path);
             chooser.openFileName(QStringLiteral("Otwórz"), folder, QStringLiteral("*.*"), QString());
         }},
        {"a save chooser showing the database's folder",
         [&] {
             cancelFileDialogOnceItListed(path);
             chooser.saveFileName(QStringLiteral("Zapisz"), folder, QStringLiteral("raport.pdf"), QString());
         }},
        // The choosers that start on a name, through the program's own dialogs.
        {"\"Zapisz jako...\", whose chooser starts on the database's own name",
         [&] {
             session.dialogs = &chooser;
             cancelFileDialogOnceItListed(path);
             window().runCommand(QStringLiteral("mnuNarzZapisz"));
             session.dialogs = &dialogs;
         }},
        {"the restore, whose chooser starts on the copy it offers, here a link to the database",
         [&] {
             const QString copy = QDir(copies).filePath(QStringLiteral("Kopia firma.kvb"));
             QFile::remove(copy);
             ASSERT_TRUE(QFile::link(path, copy));
             session.dialogs = &chooser;
             cancelFileDialogOnceItListed(copy);
             window().runCommand(QStringLiteral("mnuNarzOdtworz"));
             session.dialogs = &dialogs;
             QFile::remove(copy);
         }},
        {"a folder chooser given the database's file as its folder",
         [&] {
             cancelFileDialogOnceItListed(documents);
             chooser.folder(QStringLiteral("Wybierz folder"), path);
         }},
        {"the database file attached to a document",
         [&] {
             shell::AttachmentList attached;
             dialogs.queueText(path);
             EXPECT_FALSE(shell::ZrodloNowy(attached, documents, dialogs));
             EXPECT_FALSE(QFileInfo::exists(QDir(documents).filePath(QFileInfo(path).fileName())));
         }},
        {"the database file imported as contractors",
         [&] {
             whenModal<admin::dlgImport>([this](admin::dlgImport &import) {
                 import.txtPlik->setText(path);
                 import.Symulacja();
                 import.reject();
             });
             window().runCommand(QStringLiteral("mnuNarzImport"));
         }},
        {"the database file chosen as the company's logo",
         [&] {
             whenModal<admin::dlgBazaFirma>([this](admin::dlgBazaFirma &company) {
                 dialogs.queueText(path);
                 company.WczytajLogo();
                 company.reject();
             });
             window().runCommand(QStringLiteral("mnuBazaNazwa"));
         }},
        {"the database file opened in the rich-text box",
         [&] {
             richtext::frmRichBox box(nullptr, dialogs, documents);
             box.setText(QStringLiteral("zostaje"));
             dialogs.queueText(path);
             box.WykonajPolecenie(QStringLiteral("File"));
             EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("zostaje"));
             EXPECT_EQ(dialogs.messages(), QStringList{db::openDatabaseFileMessage(path)});
         }},
        {"the database file named as the reminder sound",
         [&] {
             scheduler::SchedulerEnvironment environment;
             environment.database = &database();
             environment.dialogs = &dialogs;
             scheduler::TerminarzUstawienia settings;
             settings.PrzypominajPlik = linked;
             scheduler::ReminderCountdown countdown;
             auto *reminder = new scheduler::dlgPrzypo(environment, settings, countdown, {});
             // The sound loads in a thread of its own; the window goes once it is done.
             EXPECT_TRUE(waitFor([reminder] {
                 const auto *sound = reminder->findChild<QSoundEffect *>();
                 return !sound || sound->status() == QSoundEffect::Ready || sound->status() == QSoundEffect::Error;
             }));
             EXPECT_EQ(reminder->findChild<QSoundEffect *>(), nullptr);
             delete reminder;
         }},
        {"the database file played in the scheduler's settings",
         [&] {
             whenModal<scheduler::dlgTerKolor>([folder](scheduler::dlgTerKolor &settings) {
                 settings.txtPrzypoplik->setText(folder + QStringLiteral("/./firma.kvb"));
                 settings.cmdTest->click();
                 settings.reject();
             });
             window().runCommand(QStringLiteral("mnuParKolter"));
             EXPECT_EQ(dialogs.messages(),
                       QStringList{db::openDatabaseFileMessage(folder + QStringLiteral("/./firma.kvb"))});
         }},
        {"the database's properties",
         [&] {
             whenModal<admin::dlgBazaWlas>([](admin::dlgBazaWlas &properties) { properties.reject(); });
             window().runCommand(QStringLiteral("mnuBazaZab"));
         }},
        {"a copy of the database made while another user writes",
         [&] {
             dialogs.queue(ui::Button::Yes);  // copy now?
             window().runCommand(QStringLiteral("mnuNarzArchiw"));
             EXPECT_TRUE(QFileInfo::exists(QDir(copies).filePath(QStringLiteral("Kopia firma.kvb"))))
                 << dialogs.messages().join(u'|').toStdString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Database writer;
        writer.open(path);
        db::Transaction writing(writer);
        writer.execute(QStringLiteral("INSERT INTO swkom (nazwa) VALUES ('W trakcie zapisu')"));
        ASSERT_TRUE(othersLockedOut());
        dialogs.clear();
        c.run();
        EXPECT_TRUE(othersLockedOut());
        EXPECT_TRUE(session.base.connected);
    }
}

// A name stored by a user that looks like HTML naming the database's file as a picture is shown
// as text: Qt opens no file for it, so the locks hold. A department's name holds 20 characters:
// the file is named from the current folder, the database's.
TEST_F(DatabaseLocksTest, StoredTextNamingTheDatabaseFileAsAPictureLeavesItsLocksInPlace)
{
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const qint32 korId = createDocumentRegisters(d, dialogs)[0];
        d.execute(QStringLiteral("INSERT INTO swkom (Nazwa) VALUES (?)"),
                  {QStringLiteral("<img src=%1>").arg(QFileInfo(path).fileName())});
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indkom, "
                                 "Kopie, Datazap) VALUES (?, '1', ?, ?, ?, 'Pismo', 'AD', 0, (SELECT MIN(Indkom) FROM swkom), "
                                 "(SELECT MAX(Indkom) FROM swkom) || ';', ?)"),
                  {korId, today, today.year(), today.month(), QDateTime::currentDateTime()});
    }
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(path).absolutePath()));
    const auto back = qScopeGuard([&current] { QDir::setCurrent(current); });
    start();
    ASSERT_NO_FATAL_FAILURE(startProbe());
    window().runCommand(QStringLiteral("mnuKarKores"));
    auto *list = window().windows().findAs<registers::karKVKOR>(QStringLiteral("karKVKOR"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex copies = list->model()->index(0, registers::KorKopie);
    list->grid()->scrollTo(copies);
    const QPoint cell = list->grid()->visualRect(copies).center();

    db::Database writer;
    writer.open(path);
    db::Transaction writing(writer);
    writer.execute(QStringLiteral("INSERT INTO swkom (nazwa) VALUES ('W trakcie zapisu')"));
    ASSERT_TRUE(othersLockedOut());
    list->showCopiesTip(cell);
    QHelpEvent help(QEvent::ToolTip, cell, list->grid()->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(list->grid()->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(othersLockedOut());
    QToolTip::hideText();
}

// A new database password needs the database alone: while another user has it open, the change
// is refused with a plain message, not reported as a fault of the program, and the database stays
// open here as it was.
TEST_F(DatabaseLocksTest, APasswordChangeWhileAnotherUserHasTheDatabaseOpenIsRefusedPlainly)
{
    start();
    ASSERT_NO_FATAL_FAILURE(startProbe());
    dialogs.clear();
    whenModal<admin::dlgBazaWlas>([](admin::dlgBazaWlas &properties) {
        whenModal<core::dlgBazaHaslo>([](core::dlgBazaHaslo &password) {
            password.txtOpis->setText(QStringLiteral("tajne"));
            password.txtHaslo->setText(QStringLiteral("tajne"));
            password.cmdOk->click();
        });
        properties.cmdHaslo->click();
        EXPECT_EQ(properties.cmdHaslo->text(), QStringLiteral("Wprowadź hasło..."));
        properties.reject();
    });
    window().runCommand(QStringLiteral("mnuBazaZab"));
    EXPECT_EQ(errors.procedures(), QStringList());
    EXPECT_EQ(dialogs.messages(), QStringList{core::aloneRefusal(QStringLiteral("Hasło bazy nie zostało zmienione."),
                                                                 QStringLiteral("zmiana hasła"))});
    ASSERT_TRUE(session.base.connected);
    EXPECT_FALSE(database().hasPassword());
    EXPECT_FALSE(othersLockedOut());
}

}  // namespace
}  // namespace kv::app
