// The register parameters dialogs and the register wizards of the four register kinds as another
// administrator's desk (a second connection to the file) meets them: its write lock, its save of
// the register shown and its delete of it.
#include "core/current_user.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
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
#include "schema/structure.h"
#include "support/desk_lock.h"
#include "support/test_dirs.h"
#include "support/text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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

    // A wizard of each kind: its delete choice and its summary; how its register 1 is stored
    // (`registerRow`, its name left as %1) and a document of it.
    struct Wizard {
        std::shared_ptr<RegisterWizard> wizard;
        controls::DrvCombo *choice = nullptr;
        QPlainTextEdit *summary = nullptr;
    };
    struct WizardKind {
        const char *name;
        const char *table;
        const char *documents;
        bool notes;  // the scheduler counts notes
        const char *registerRow;
        const char *document;
        std::function<Wizard()> open;
    };
    QList<WizardKind> wizards()
    {
        return {
            {"korespondencja", "swrko", "kvkor", false,
             "INSERT INTO swrko (Indrko, nazwa, rodzaj, NumAuto, NumSzablon) VALUES (1, '%1', 'O', -1, 'Numer')",
             "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap) "
             "VALUES (1, '1', '2024-03-01', 2024, 3, 1, 'MN', '2024-03-01 10:00:00')",
             [this] {
                 auto w = std::make_shared<kreRejkor>(services);
                 return Wizard{w, w->deleteChoice(), w->summary()};
             }},
            {"zakupy", "swrza", "zadok", false,
             "INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, NumAuto, NumSzablon) VALUES (1, '%1', 'V', 'FV;', -1, 'Numer')",
             "INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst) "
             "VALUES (1, '1', '2024-03-01', 3, 2024, 'FV', 'A/1', '2024-03-01')",
             [this] {
                 auto w = std::make_shared<kreRejzak>(services);
                 return Wizard{w, w->deleteChoice(), w->summary()};
             }},
            {"dokumenty inne", "swrup", "kvupo", false,
             "INSERT INTO swrup (Indrup, nazwa, rodzaj, Dokumenty, NumAuto, NumSzablon) VALUES (1, '%1', 'U', '1;', -1, 'Numer')",
             "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu) VALUES (1, '1', '2024-03-01', 3, 2024, 1)",
             [this] {
                 auto w = std::make_shared<kreRejupo>(upo);
                 return Wizard{w, w->cmbRejestrUsun, w->txtParam};
             }},
            {"terminarz", "swrte", "kvter", true,
             "INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso, NumAuto, NumSzablon, NumMiesieczna) "
             "VALUES (1, '%1', 'P', '--;', -1, 'Numer', 0)",
             "INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok, Indoso) "
             "VALUES (1, '1', '2024-03-01', '13:00:00', 1, 'Poufne MN: rozmowa z zarzadem', 3, 2024, 'MN')",
             [this] {
                 auto w = std::make_shared<scheduler::kreRejter>(ter);
                 return Wizard{w, w->cmbRejestrUsun, w->txtParam};
             }},
        };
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
    for (const WizardKind &c : wizards()) {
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

// After the summary of a register's deletion showed it, another desk saves a document into the
// register (or saves its one document again, which takes the rowid of the one counted), deletes
// its document, deletes the register and makes another under its id, or deletes it: "Usuń"
// deletes nothing, says what changed and shows the register as it is stored now (or, gone, the
// choice of a register again). "Usuń" on the register shown so deletes it.
TEST_F(RegisterParamsTest, AWizardDeletesTheRegisterOnlyAsItCountedIt)
{
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')"));
    for (const WizardKind &k : wizards()) {
        SCOPED_TRACE(k.name);
        const QString table = QString::fromUtf8(k.table);
        const QString documents = QString::fromUtf8(k.documents);
        const QString what = k.notes ? QStringLiteral("notatki") : QStringLiteral("dokumenty");
        const QString count = k.notes ? QStringLiteral("Liczba notatek") : QStringLiteral("Liczba dokumentów");
        const QString shownNow =
            QStringLiteral(" Nic nie zostało usunięte. Kreator pokazuje teraz rejestr taki, jaki jest zapisany.");
        const auto summary = [&count](const char *name, int documentsCount) {
            return QStringLiteral("Rejestr: %1\n%2: %3\nOperacja: Usunięcie rejestru.")
                .arg(QString::fromUtf8(name), count)
                .arg(documentsCount);
        };
        const auto deleteDocuments = [&] { desk.execute(QStringLiteral("DELETE FROM %1").arg(documents)); };
        const QString saved = QStringLiteral("W rejestrze „Pierwszy” zapisano %1 (przez innego użytkownika lub w innym "
                                             "oknie) po ich policzeniu w tym oknie.")
                                  .arg(what);
        const struct {
            const char *name;
            bool counted;                  // the register holds a document when it is counted
            std::function<void()> change;  // the other desk's, after the summary
            QString told;
            QString summaryAfter;  // empty: back on "Usun"
            QString storedAfter;   // the register and its documents once "Usuń" deleted nothing
        } cases[] = {
            {"document saved", false, [&] { desk.execute(QString::fromUtf8(k.document)); },
             saved + QStringLiteral(" %1 wynosi teraz 1 (było 0).").arg(count) + shownNow, summary("Pierwszy", 1),
             QStringLiteral("Pierwszy 1")},
            {"document saved again", true,
             [&] {
                 deleteDocuments();
                 desk.execute(QString::fromUtf8(k.document));
             },
             saved + shownNow, summary("Pierwszy", 1), QStringLiteral("Pierwszy 1")},
            {"document deleted", true, deleteDocuments,
             QStringLiteral("Z rejestru „Pierwszy” usunięto %1 (przez innego użytkownika lub w innym oknie) po ich "
                            "policzeniu w tym oknie. %2 wynosi teraz 0 (było 1).")
                     .arg(what, count)
                 + shownNow,
             summary("Pierwszy", 0), QStringLiteral("Pierwszy 0")},
            {"register made again under its id", false,
             [&] {
                 desk.execute(QStringLiteral("DELETE FROM %1").arg(table));
                 desk.execute(QString::fromUtf8(k.registerRow).arg(QStringLiteral("Drugi")));
                 desk.execute(QString::fromUtf8(k.document));
             },
             QStringLiteral(
                 "Rejestr Pierwszy został zapisany przez innego użytkownika (lub w innym oknie) po otwarciu go w tym "
                 "oknie.")
                 + shownNow,
             summary("Drugi", 1), QStringLiteral("Drugi 1")},
            {"register deleted", false, [&] { desk.execute(QStringLiteral("DELETE FROM %1").arg(table)); },
             QStringLiteral(
                 "Rejestr Pierwszy został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym "
                 "oknie. Nic nie zostało usunięte."),
             QString(), QString()},
        };
        const auto stored = [&] {
            return d
                .scalar(QStringLiteral("SELECT group_concat(nazwa || ' ' || (SELECT count(*) FROM %1), '|') FROM %2")
                            .arg(documents, table))
                .toString();
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            d.execute(QStringLiteral("DELETE FROM %1").arg(documents));
            d.execute(QStringLiteral("DELETE FROM %1").arg(table));
            d.execute(QString::fromUtf8(k.registerRow).arg(QStringLiteral("Pierwszy")));
            if (c.counted)
                d.execute(QString::fromUtf8(k.document));
            dialogs.clear();
            const Wizard w = k.open();
            w.wizard->setAttribute(Qt::WA_DeleteOnClose, false);
            w.wizard->deleteOption()->setChecked(true);
            w.wizard->cmdDalej_Click();
            w.choice->setValue(1);
            if (c.counted)
                dialogs.queue(ui::Button::Yes);  // the register holds a document: delete it with it
            w.wizard->cmdDalej_Click();
            ASSERT_EQ(w.wizard->page(), u"SprawdzUsun");
            ASSERT_EQ(str(w.summary->toPlainText()), str(summary("Pierwszy", c.counted ? 1 : 0)));
            dialogs.clear();
            c.change();
            w.wizard->cmdDalej_Click();
            EXPECT_EQ(str(stored()), str(c.storedAfter)) << "nothing deleted";
            EXPECT_EQ(str(dialogs.messages().join(u'|')), str(c.told));
            if (c.summaryAfter.isEmpty()) {
                EXPECT_EQ(w.wizard->page(), u"Usun");
                EXPECT_TRUE(w.choice->Value().isNull());
                continue;
            }
            EXPECT_EQ(w.wizard->page(), u"SprawdzUsun");
            EXPECT_EQ(str(w.summary->toPlainText()), str(c.summaryAfter));
            // The register as shown now is deleted, with its documents, once its deletion is
            // confirmed again.
            dialogs.clear();
            w.wizard->cmdDalej_Click();
            EXPECT_EQ(str(stored()), "");
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(documents)).toInt(), 0);
            EXPECT_TRUE(dialogs.messages().isEmpty()) << str(dialogs.messages().join(u'|'));
        }
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    }
}

}  // namespace
}  // namespace kv::registers::test
