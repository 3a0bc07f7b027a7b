// The register parameters dialogs and the register wizards of the four register kinds as another
// administrator's desk (a second connection to the file) meets them: its write lock, its save of
// the register shown and its delete of it.
#include "core/current_user.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/controls/drvcombo.h"
#include "registers/correspondence/dlgparrejkor.h"
#include "registers/correspondence/krerejkor.h"
#include "registers/other/dlgparrejupo.h"
#include "registers/other/krerejupo.h"
#include "registers/other/window_services.h"
#include "registers/purchase/dlgparrejzak.h"
#include "registers/purchase/krerejzak.h"
#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/krerejter.h"
#include "schema/schema.h"
#include "support/desk_lock.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace kv::registers::test {
namespace {

// One register of each kind, "Pierwszy" with id 1, whose post box ("Rejestruj dane nadawcze", or
// a column the dialog writes) is clear.
class RegisterParamsTest : public ::testing::Test {
protected:
    RegisterParamsTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        d.open(path);
        d.setCatalog(&schema::catalog());
        desk.open(path);
        d.executeScript(QStringLiteral(
            "INSERT INTO swrko (Indrko, nazwa, rodzaj, NumAuto, NumSzablon) VALUES (1, 'Pierwszy', 'O', -1, 'Numer');"
            "INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, NumAuto, NumSzablon) "
            "VALUES (1, 'Pierwszy', 'V', 'FV;', -1, 'Numer');"
            "INSERT INTO swrup (Indrup, nazwa, rodzaj, Dokumenty, NumAuto, NumSzablon) "
            "VALUES (1, 'Pierwszy', 'U', '1;', -1, 'Numer');"
            "INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso, NumAuto, NumSzablon, NumMiesieczna) "
            "VALUES (1, 'Pierwszy', 'P', '--;', -1, 'Numer', 0);"));
        user.Indoso = QStringLiteral("AD");
        services.database = &d;
        services.dialogs = &dialogs;
        services.title = QStringLiteral("Korvelin");
        services.errorShow = [this](const QString &procedure) { reported << procedure; };
        upo.database = &d;
        upo.dialogs = &dialogs;
        upo.user = &user;
        upo.title = services.title;
        upo.errorShow = services.errorShow;
        ter.database = &d;
        ter.dialogs = &dialogs;
        ter.user = &user;
        ter.reportError = services.errorShow;
    }

    // A dialog loaded on register 1: its name box and its save.
    struct Opened {
        std::shared_ptr<QDialog> dialog;
        QLineEdit *name = nullptr;
        std::function<bool()> save;
    };
    template <class Dialog>
    static Opened loaded(std::shared_ptr<Dialog> dialog, QLineEdit *name)
    {
        dialog->setNumRejestr(1);
        dialog->RejestrChange();
        return {dialog, name, [dialog] { return dialog->Zapisz(); }};
    }

    struct Kind {
        const char *name;
        const char *table;
        const char *key;
        const char *post;  // a column the dialog writes, which the other desk sets
        std::function<Opened()> open;
    };
    QList<Kind> kinds()
    {
        return {
            {"korespondencja", "swrko", "Indrko", "Poczta",
             [this] {
                 auto w = std::make_shared<dlgParRejKor>(services);
                 return loaded(w, w->nameField());
             }},
            {"zakupy", "swrza", "Indrza", "Roboczy",
             [this] {
                 auto w = std::make_shared<dlgParRejZak>(services);
                 return loaded(w, w->nameField());
             }},
            {"dokumenty inne", "swrup", "Indrup", "Zatwierdzanie",
             [this] {
                 auto w = std::make_shared<dlgParRejUpo>(upo);
                 return loaded(w, w->txtNazdzial);
             }},
            {"terminarz", "swrte", "Indrte", "NumEdycja",
             [this] {
                 auto w = std::make_shared<scheduler::dlgParRejTer>(ter);
                 return loaded(w, w->txtNazdzial);
             }},
        };
    }
    QString stored(const Kind &k, const char *column)
    {
        return d.scalar(QStringLiteral("SELECT IFNULL(%1, '') FROM %2 WHERE %3 = 1")
                            .arg(QString::fromUtf8(column), QString::fromUtf8(k.table), QString::fromUtf8(k.key)))
            .toString();
    }
    void setStored(const Kind &k, const QString &assignments)
    {
        desk.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = 1")
                         .arg(QString::fromUtf8(k.table), assignments, QString::fromUtf8(k.key)));
    }

    kv::test::TempDir dir;
    db::Database d;
    db::Database desk;
    ui::ScriptedDialogs dialogs;
    core::CurrentUserRecord user;
    RegisterDialogServices services;
    UpoServices upo;
    scheduler::SchedulerEnvironment ter;
    QStringList reported;
};

// Another desk's write lock held past the wait: "Anuluj" writes nothing and keeps the typed name
// for another try; "Ponów", once the other save is done, writes it. No "Błąd programu".
TEST_F(RegisterParamsTest, ASaveUnderAnotherDesksLockOffersRetry)
{
    d.setBusyTimeout(50);
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        dialogs.clear();
        Opened w = k.open();
        w.name->setText(QStringLiteral("Nowa nazwa"));
        for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
            kv::test::DeskLock lock(desk, dialogs);
            dialogs.queue(answer);
            EXPECT_EQ(w.save(), answer == ui::Button::Retry);
                ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(QStringLiteral("\n")).toStdString();
            EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
            EXPECT_EQ(stored(k, "nazwa"), answer == ui::Button::Retry ? QStringLiteral("Nowa nazwa") : QStringLiteral("Pierwszy"));
            EXPECT_EQ(w.name->text(), QStringLiteral("Nowa nazwa"));
            dialogs.clear();
        }
        setStored(k, QStringLiteral("nazwa = 'Pierwszy'"));
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    }
}

// Another administrator renames the register and ticks a box since the dialog showed it: the save
// asks as a dictionary does; "Nie" keeps that save, "Tak" writes the dialog's over it, and a later
// save asks nothing about its own. A register deleted since is told and not made again.
TEST_F(RegisterParamsTest, ASaveAsksBeforeWritingOverAnotherAdministratorsChange)
{
    const QString question = QStringLiteral("Rejestr Pierwszy został zapisany przez innego użytkownika (lub w innym oknie) po "
                                            "otwarciu go w tym oknie. Zapisać zmiany z tego okna i zastąpić zmiany tego "
                                            "użytkownika?");
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
            dialogs.clear();
            setStored(k, QStringLiteral("nazwa = 'Pierwszy', %1 = 0").arg(QString::fromUtf8(k.post)));
            Opened w = k.open();
            w.name->setText(QStringLiteral("Moja nazwa"));
            setStored(k, QStringLiteral("nazwa = 'Jego nazwa', %1 = -1").arg(QString::fromUtf8(k.post)));
            dialogs.queue(answer);
            EXPECT_EQ(w.save(), answer == ui::Button::Yes);
            ASSERT_FALSE(dialogs.messages().isEmpty());
            EXPECT_EQ(dialogs.messages().constFirst(), question);
            const bool mine = answer == ui::Button::Yes;
            EXPECT_EQ(stored(k, "nazwa"), mine ? QStringLiteral("Moja nazwa") : QStringLiteral("Jego nazwa"));
            EXPECT_EQ(stored(k, k.post), mine ? QStringLiteral("0") : QStringLiteral("-1"));
            if (mine) {
                // Its own save is no other user's.
                const qsizetype asked = dialogs.messages().size();
                w.name->setText(QStringLiteral("Druga nazwa"));
                EXPECT_TRUE(w.save());
                EXPECT_EQ(dialogs.messages().size(), asked);
                EXPECT_EQ(stored(k, "nazwa"), QStringLiteral("Druga nazwa"));
            }
        }

        dialogs.clear();
        Opened w = k.open();
        desk.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(QString::fromUtf8(k.table), QString::fromUtf8(k.key)));
        EXPECT_FALSE(w.save());
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Rejestr Druga nazwa został usunięty (przez innego "
                                                                 "użytkownika lub w innym oknie) po otwarciu go w tym "
                                                                 "oknie. Nic nie zostało zmienione.")});
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(k.table))).toInt(), 0);
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    }
}

// The register wizards delete a register under another desk's write lock: "Anuluj" deletes
// nothing and the wizard stays on its summary; "Ponów", once the other save is done, deletes it.
TEST_F(RegisterParamsTest, AWizardsDeleteUnderAnotherDesksLockOffersRetry)
{
    d.setBusyTimeout(50);
    struct Wizard {
        std::shared_ptr<RegisterWizard> wizard;
        controls::DrvCombo *choice = nullptr;
    };
    const struct {
        const char *name;
        const char *table;
        std::function<Wizard()> open;
    } cases[] = {
        {"korespondencja", "swrko",
         [this] {
             auto w = std::make_shared<kreRejkor>(services);
             return Wizard{w, w->deleteChoice()};
         }},
        {"zakupy", "swrza",
         [this] {
             auto w = std::make_shared<kreRejzak>(services);
             return Wizard{w, w->deleteChoice()};
         }},
        {"dokumenty inne", "swrup",
         [this] {
             auto w = std::make_shared<kreRejupo>(upo);
             return Wizard{w, w->cmbRejestrUsun};
         }},
        {"terminarz", "swrte",
         [this] {
             auto w = std::make_shared<scheduler::kreRejter>(ter);
             return Wizard{w, w->cmbRejestrUsun};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        const Wizard w = c.open();
        w.wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        w.wizard->deleteOption()->setChecked(true);
        w.wizard->cmdDalej_Click();
        w.choice->setValue(1);
        w.wizard->cmdDalej_Click();
        ASSERT_EQ(w.wizard->page(), u"SprawdzUsun");
        for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
            {
                const kv::test::DeskLock lock(desk, dialogs);
                dialogs.queue(answer);
                w.wizard->cmdDalej_Click();
            }
            EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
            const bool deleted = answer == ui::Button::Retry;
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(c.table))).toInt(), deleted ? 0 : 1);
            if (!deleted) {
                EXPECT_EQ(w.wizard->page(), u"SprawdzUsun");
            }
        }
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    }
}

}  // namespace
}  // namespace kv::registers::test
