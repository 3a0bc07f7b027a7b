// Another administrator deletes the register this desk works in (its documents first, as the
// register wizard requires), or deletes it and makes another under its id, while an editor is open
// in it or a command is about to write into it: the write writes nothing, says what became of the
// register, an editor keeps what was typed, and the register chooser no longer offers a register
// deleted.
#include "lists/list_window.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/notes/dokkvter.h"
#include "shell/kartoteka.h"
#include "shell/register_guards.h"

#include "program_fixture.h"
#include "support/statement_log.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace kv::app {
namespace {

using namespace kv::test;
using shell::RegisterKind;

template <class T>
T &as(QWidget &w)
{
    return dynamic_cast<T &>(w);
}

// One editor kind: its list, its register and document tables, how it is typed into and saved.
struct EditorKind {
    const char *name;
    const char *listCommand;
    const char *list;
    const char *editor;
    const char *chooser;
    const char *registers;
    const char *key;
    const char *documents;
    const char *column;  // the column the typed text goes into
    std::function<void(QWidget &, const QString &)> type;
    std::function<QString(QWidget &)> typed;
    std::function<QPushButton *(QWidget &)> save;
};

const EditorKind kKinds[] = {
    {"correspondence", "mnuKarKores", "karKVKOR", "dokKVKOR", "cmbKorRejestr", "swrko", "Indrko", "kvkor", "Dotyczy",
     [](QWidget &w, const QString &text) { as<registers::dokKVKOR>(w).txtDotyczy->setEditText(text); },
     [](QWidget &w) { return as<registers::dokKVKOR>(w).txtDotyczy->currentText(); },
     [](QWidget &w) { return as<registers::dokKVKOR>(w).cmdZapisz; }},
    {"purchase", "mnuKarFaktury", "karZADOK", "dokZADOK", "cmbZakRejestr", "swrza", "Indrza", "zadok", "Dotyczy",
     [](QWidget &w, const QString &text) { as<registers::dokZADOK>(w).subjectBox()->setEditText(text); },
     [](QWidget &w) { return as<registers::dokZADOK>(w).subjectBox()->currentText(); },
     [](QWidget &w) { return as<registers::dokZADOK>(w).saveButton(); }},
    {"other", "mnuKarUpowaz", "karKVUPO", "dokKVUPO", "cmbUpoRejestr", "swrup", "Indrup", "kvupo", "Dotyczy",
     [](QWidget &w, const QString &text) { as<registers::dokKVUPO>(w).txtDotyczy->setEditText(text); },
     [](QWidget &w) { return as<registers::dokKVUPO>(w).txtDotyczy->currentText(); },
     [](QWidget &w) { return as<registers::dokKVUPO>(w).cmdZapisz; }},
    {"note", "mnuKarTerkar", "karKVTER", "dokKVTER", "cmbTerRejestr", "swrte", "Indrte", "kvter", "Tresc",
     [](QWidget &w, const QString &text) { as<scheduler::dokKVTER>(w).txtTresc->setPlainText(text); },
     [](QWidget &w) { return as<scheduler::dokKVTER>(w).txtTresc->toPlainText(); },
     [](QWidget &w) { return as<scheduler::dokKVTER>(w).cmdZapisz; }},
};

// Where the other administrator's delete falls: before "Zapisz" is clicked, or as the save takes
// the write lock, after everything it read and checked before.
enum class When { BeforeTheClick, AtTheWriteLock };

struct EditorCase {
    const EditorKind *kind;
    const char *command;  // "mnuRSPopraw" or "mnuRSDuplikuj"
    When when;
    bool madeAnew = false;  // the other administrator makes another register under the id at once
};

void PrintTo(const EditorCase &c, std::ostream *out)
{
    *out << c.kind->name << ' ' << c.command << (c.when == When::BeforeTheClick ? " before the click" : " at the write lock")
         << (c.madeAnew ? " made anew" : "");
}

class DeletedRegisterTest : public ProgramTest {
protected:
    DeletedRegisterTest()
    {
        // A register of each kind that stays, and one ("Archiwum"), which the other administrator
        // deletes; document 1 in each.
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const std::array<qint32, 3> kept = createDocumentRegisters(d, dialogs);
        const std::array<qint32, 3> doomed = createDocumentRegisters(d, dialogs, QStringLiteral("Archiwum"));
        const QDate today = QDate::currentDate();
        const db::Params when{today, today.year(), today.month(), QDateTime::currentDateTime()};
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                 "VALUES (7, 'Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, Nazwa) VALUES ('FV', 'Faktura VAT')"));
        d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'FV;'"));
        d.execute(QStringLiteral("INSERT INTO swszu (Indszu, Nazwa) VALUES (5, 'Umowa')"));
        d.execute(QStringLiteral("UPDATE swrup SET Dokumenty = '5;'"));
        const auto scheduler = [&d](const char *name) {
            d.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon, Startstt) "
                                     "VALUES (?, 'P', '--;', -1, 'Numer', (SELECT MIN(Indstt) FROM swstt))"),
                      {QString::fromUtf8(name)});
            return qint32(d.lastInsertId());
        };
        const qint32 office = scheduler("Biuro");
        const qint32 archive = scheduler("Archiwum");
        // Document 1 in every register.
        for (const auto &[kor, zak, upo, ter] : {std::tuple{kept[0], kept[1], kept[2], office},
                                                 std::tuple{doomed[0], doomed[1], doomed[2], archive}}) {
            d.execute(QStringLiteral(
                          "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Indoso, wskzam, Indkom) "
                          "VALUES (?, '1', ?, ?, ?, ?, 'Pismo', 'AD', 0, (SELECT MIN(Indkom) FROM swkom))"),
                      db::Params{kor} + when);
            d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Inddok, Numdok, "
                                     "Datawyst, Indoso, Wskzam, Indkon, Indwal) "
                                     "VALUES (?, '1', ?, ?, ?, ?, 'Faktura', 'FV', 'FV 1', ?, 'AD', 0, 7, 'PLN')"),
                      db::Params{zak} + when + db::Params{today});
            d.execute(QStringLiteral(
                          "INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Indoso, wskzam, Indszu) "
                          "VALUES (?, '1', ?, ?, ?, ?, 'Umowa', 'AD', 0, 5)"),
                      db::Params{upo} + when);
            d.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
                                     "VALUES (?, '1', ?, '10:00:00', ?, ?, ?, 'Spotkanie', (SELECT MIN(Indstt) FROM swstt), 'AD')"),
                      db::Params{ter} + when);
        }
        for (int i = 0; i < 3; ++i)
            ids[i] = {kept[i], doomed[i]};
        ids[3] = {office, archive};
    }

    // The kind's register chooser of the main window.
    QComboBox *chooser(const EditorKind &k) const
    {
        return program->window().findChild<QComboBox *>(QString::fromLatin1(k.chooser));
    }
    QStringList offered(const EditorKind &k) const
    {
        QStringList codes;
        for (int i = 0; i < chooser(k)->count(); ++i)
            codes << chooser(k)->itemData(i).toString();
        return codes;
    }
    // The user chooses the register in the kind's chooser.
    void choose(const EditorKind &k, qint32 id)
    {
        QComboBox *combo = chooser(k);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(QString::number(id));
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    int kindIndex(const EditorKind &k) const { return int(&k - kKinds); }

    // The other administrator deletes the register's documents, then the register.
    void deleteRegisterAtTheOtherDesk(const EditorKind &k)
    {
        db::Database other;
        other.open(path);
        const qint32 id = ids[size_t(kindIndex(k))].second;
        db::Transaction transaction(other);
        if (QString::fromLatin1(k.documents) == u"zadok")
            other.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ?"), {id});
        other.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(k.documents), QString::fromLatin1(k.key)),
                      {id});
        other.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(k.registers), QString::fromLatin1(k.key)),
                      {id});
        transaction.commit();
    }
    // The same, and then another register ("Zarząd") made under the deleted one's id, as the kept
    // one is set.
    void makeAnewAtTheOtherDesk(const EditorKind &k)
    {
        deleteRegisterAtTheOtherDesk(k);
        db::Database other;
        other.open(path);
        const auto [kept, doomed] = ids[size_t(kindIndex(k))];
        const QString registers = QString::fromLatin1(k.registers), key = QString::fromLatin1(k.key);
        db::Transaction transaction(other);
        other.execute(QStringLiteral("CREATE TEMP TABLE made AS SELECT * FROM %1 WHERE %2 = ?").arg(registers, key), {kept});
        other.execute(QStringLiteral("UPDATE made SET %1 = ?, nazwa = 'Zarząd'").arg(key), {doomed});
        other.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM made").arg(registers));
        other.execute(QStringLiteral("DROP TABLE made"));
        transaction.commit();
    }

    // The rows of the kind's documents holding the text.
    int rowsHolding(const EditorKind &k, const QString &text)
    {
        return database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(k.documents), QString::fromLatin1(k.column)),
                    {text})
            .toInt();
    }

    std::array<std::pair<qint32, qint32>, 4> ids{};  // per kind: the register kept, the one deleted
};

const QString kDeleted = QStringLiteral(
    "Rejestr Archiwum został usunięty (przez innego użytkownika lub w innym oknie). Nic nie zostało zapisane; wpisane "
    "dane zostają w tym oknie. Lista rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");
const QString kMadeAnew = QStringLiteral(
    "Rejestr Archiwum został zmieniony lub zastąpiony innym (przez innego użytkownika lub w innym oknie) po otwarciu go "
    "w tym oknie; jest teraz zapisany jako: Zarząd. Nic nie zostało zapisane; wpisane dane zostają w tym oknie. Lista "
    "rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");

class EveryEditorInADeletedRegister : public DeletedRegisterTest, public ::testing::WithParamInterface<EditorCase> {};

// "Popraw" or "Duplikuj" of document 1 of the register, a text typed in; the other administrator
// deletes the register (or makes another under its id); "Zapisz" writes nothing, says so in the
// words of the other commands, keeps the editor with what was typed, and the register chooser
// offers the register left, active (or the new one as stored). Nothing of the numbering's message
// or a program error comes.
TEST_P(EveryEditorInADeletedRegister, SaysSoWritesNothingAndKeepsWhatWasTyped)
{
    const EditorCase &c = GetParam();
    const EditorKind &k = *c.kind;
    const auto [kept, doomed] = ids[size_t(kindIndex(k))];
    start();
    ASSERT_NO_FATAL_FAILURE(choose(k, doomed));
    window().runCommand(QString::fromLatin1(k.listCommand));
    ASSERT_NE(window().windows().find(QString::fromLatin1(k.list)), nullptr);
    window().runCommand(QString::fromLatin1(c.command));
    QWidget *editor = window().windows().find(QString::fromLatin1(k.editor));
    ASSERT_NE(editor, nullptr) << dialogs.messages().join(u'|').toStdString();
    ASSERT_TRUE(editor->isVisible());
    k.type(*editor, QStringLiteral("Wpisane przez AD"));

    // The correspondence editor asks about a changed entry before it saves it, while the register
    // is still stored: "Tak".
    const bool asked = c.when == When::AtTheWriteLock && QString::fromLatin1(k.documents) == u"kvkor"
                       && c.command == std::string("mnuRSPopraw");
    dialogs.clear();
    if (asked)
        dialogs.queue(ui::Button::Yes);
    {
        test::StatementLog log(database());
        const auto change = [&] { c.madeAnew ? makeAnewAtTheOtherDesk(k) : deleteRegisterAtTheOtherDesk(k); };
        if (c.when == When::BeforeTheClick)
            change();
        else
            log.before(QStringLiteral("^BEGIN IMMEDIATE"), change);
        k.save(*editor)->click();
    }
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), (asked ? "Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?\n" : "")
                                                               + (c.madeAnew ? kMadeAnew : kDeleted).toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Wpisane przez AD")), 0);
    ASSERT_EQ(window().windows().find(QString::fromLatin1(k.editor)), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Wpisane przez AD");
    if (c.madeAnew) {
        // The new register is offered as stored, still chosen; a save again is the user's own
        // and is not refused for the register.
        EXPECT_EQ(offered(k).size(), 2);
        EXPECT_EQ(chooser(k)->currentText(), u"Zarząd");
        dialogs.clear();
        k.save(*editor)->click();
        EXPECT_FALSE(dialogs.messages().join(u'\n').contains(u"Rejestr ")) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(rowsHolding(k, QStringLiteral("Wpisane przez AD")), 1);
        return;
    }
    EXPECT_EQ(offered(k), QStringList{QString::number(kept)});
    EXPECT_EQ(chooser(k)->currentData().toString(), QString::number(kept));

    // Saved again, the editor says the same and still writes nothing.
    dialogs.clear();
    k.save(*editor)->click();
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), kDeleted.toStdString());
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Wpisane przez AD")), 0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The list of the register that stays, on its document 1; "Przenieś do rejestru" or "Kopiuj do
// rejestru" into the register the other administrator deletes (or deletes and makes another
// under its id) as the command takes the write lock: nothing is moved or copied, the user is told
// in the same words, and the register chooser no longer offers a register deleted.
struct MoveCase {
    const EditorKind *kind;
    bool move;
    bool madeAnew = false;
};

void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.kind->name << (c.move ? " move" : " copy") << (c.madeAnew ? " made anew" : "");
}

class MoveIntoADeletedRegister : public DeletedRegisterTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveIntoADeletedRegister, SaysSoAndLeavesTheDocumentWhereItIs)
{
    const MoveCase &c = GetParam();
    const EditorKind &k = *c.kind;
    const auto [kept, doomed] = ids[size_t(kindIndex(k))];
    start();
    ASSERT_NO_FATAL_FAILURE(choose(k, kept));
    window().runCommand(QString::fromLatin1(k.listCommand));
    auto *list = dynamic_cast<shell::Kartoteka *>(window().windows().find(QString::fromLatin1(k.list)));
    ASSERT_NE(list, nullptr);
    const QString documents = QStringLiteral("SELECT group_concat(%1 || '/' || Numer) FROM %2")
                                  .arg(QString::fromLatin1(k.key), QString::fromLatin1(k.documents));

    // The list's pop-up offers the register; the user chooses it there.
    QAction *chosen = nullptr;
    window().setPopupExec([&](QMenu *, const QPoint &) {
        for (QAction *a : window().menu(QString::fromLatin1(c.move ? "mnuRSPrzenies" : "mnuRSKoipiuj"))->actions()) {
            if (a->data().toInt() == doomed)
                chosen = a;
        }
    });
    auto *rows = dynamic_cast<lists::ListWindow *>(list);
    ASSERT_NE(rows, nullptr);
    rows->showPopup({});
    ASSERT_NE(chosen, nullptr);
    dialogs.clear();
    {
        test::StatementLog log(database());
        log.before(QStringLiteral("^BEGIN IMMEDIATE"), [&] { c.madeAnew ? makeAnewAtTheOtherDesk(k) : deleteRegisterAtTheOtherDesk(k); });
        chosen->trigger();
    }
    const QString notDone = c.move ? QStringLiteral("Dokumentu nie przeniesiono.") : QStringLiteral("Dokumentu nie skopiowano.");
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
              (c.madeAnew ? QStringLiteral("Rejestr Archiwum został zmieniony lub zastąpiony innym (przez innego użytkownika lub "
                                           "w innym oknie) po otwarciu go w tym oknie; jest teraz zapisany jako: Zarząd. %1 Lista "
                                           "rejestrów pokazuje teraz rejestry takie, jakie są zapisane.")
                          : QStringLiteral("Rejestr Archiwum został usunięty (przez innego użytkownika lub w innym oknie). %1 Lista "
                                           "rejestrów pokazuje teraz rejestry takie, jakie są zapisane."))
                  .arg(notDone)
                  .toStdString());
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
    EXPECT_EQ(database().scalar(documents).toString(), QStringLiteral("%1/1").arg(kept));
    const QStringList offeredAfter =
        c.madeAnew ? QStringList{QString::number(kept), QString::number(doomed)} : QStringList{QString::number(kept)};
    QStringList offeredNow = offered(k);
    offeredNow.sort();
    EXPECT_EQ(offeredNow, offeredAfter);
}

INSTANTIATE_TEST_SUITE_P(Lists, MoveIntoADeletedRegister,
                         ::testing::Values(MoveCase{&kKinds[0], true}, MoveCase{&kKinds[0], false}, MoveCase{&kKinds[0], true, true},
                                           MoveCase{&kKinds[1], true}, MoveCase{&kKinds[1], false}, MoveCase{&kKinds[1], false, true},
                                           MoveCase{&kKinds[2], true}, MoveCase{&kKinds[2], false}, MoveCase{&kKinds[2], true, true}),
                         [](const ::testing::TestParamInfo<MoveCase> &p) {
                             return std::string(p.param.kind->name) + (p.param.move ? "Move" : "Copy") + (p.param.madeAnew ? "MadeAnew" : "");
                         });

// The calendar: a note pasted into the register shown, or dropped into another register's
// column, where the other administrator deletes that register as the command takes the write
// lock: nothing is written, the user is told in the same words, and the register chooser no
// longer offers the register.
TEST_F(DeletedRegisterTest, TheCalendarsPasteAndDropIntoADeletedRegisterSaySo)
{
    const EditorKind &k = kKinds[3];
    const auto [kept, doomed] = ids[3];
    start();
    ASSERT_NO_FATAL_FAILURE(choose(k, doomed));
    window().runCommand(QStringLiteral("mnuKarTerkal"));
    auto *calendar = dynamic_cast<scheduler::karTETER *>(window().windows().find(QStringLiteral("karTETER")));
    ASSERT_NE(calendar, nullptr);
    const auto noteOfRegister = [&](qint32 registerId) -> std::optional<std::pair<int, int>> {
        calendar->KarRefreshCalendar(false, false);
        for (int r = 1; r < calendar->grid().rows(); ++r) {
            for (int col = 1; col < calendar->grid().columns; ++col) {
                if (calendar->grid().at(r, col).key.indrte == registerId)
                    return std::pair{r, col};
            }
        }
        return std::nullopt;
    };
    const std::optional<std::pair<int, int>> cell = noteOfRegister(doomed);
    ASSERT_TRUE(cell);
    calendar->gridTERMI->setFocus();
    calendar->gridTERMI->setCurrentCell(cell->first, cell->second);
    calendar->RTKopiuj(QStringLiteral("kopiuj"));
    const QString notes = QStringLiteral("SELECT group_concat(Indrte || '/' || Numer) FROM kvter");

    dialogs.clear();
    {
        test::StatementLog log(database());
        log.before(QStringLiteral("^BEGIN IMMEDIATE"), [&] { deleteRegisterAtTheOtherDesk(k); });
        calendar->RTWklej();
    }
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
              "Rejestr Archiwum został usunięty (przez innego użytkownika lub w innym oknie). Notatki nie wklejono. Lista "
              "rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");
    EXPECT_EQ(database().scalar(notes).toString(), QStringLiteral("%1/1").arg(kept));
    EXPECT_EQ(offered(k), QStringList{QString::number(kept)});
    EXPECT_EQ(state().TerRejestr.Indrte, kept);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();

    // A register made anew by the other administrator, its column dropped onto as it is deleted.
    db::Database other;
    other.open(path);
    other.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) VALUES ('Zarząd', 'P', '--;', -1, 'Numer')"));
    const qint32 board = qint32(other.lastInsertId());
    QAction *registersView = nullptr;
    for (QAction *a : calendar->findChildren<QAction *>()) {
        if (a->text() == u"Rejestry")
            registersView = a;
    }
    ASSERT_NE(registersView, nullptr);
    calendar->KarRefreshCalendar(false, false);
    registersView->trigger();
    const std::optional<std::pair<int, int>> kept1 = noteOfRegister(kept);
    ASSERT_TRUE(kept1);
    const scheduler::NoteKey key = calendar->grid().at(kept1->first, kept1->second).key;
    dialogs.clear();
    {
        test::StatementLog log(database());
        log.before(QStringLiteral("^BEGIN IMMEDIATE"),
                   [&] { other.execute(QStringLiteral("DELETE FROM swrte WHERE Indrte = ?"), {board}); });
        calendar->MoveNote(key, QDate::currentDate(), QString(), board);
    }
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
              "Rejestr Zarząd został usunięty (przez innego użytkownika lub w innym oknie). Notatki nie przeniesiono. Lista "
              "rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");
    EXPECT_EQ(database().scalar(notes).toString(), QStringLiteral("%1/1").arg(kept));
    EXPECT_EQ(offered(k), QStringList{QString::number(kept)});
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another desk renames the register this desk works in, then deletes it. Each register chooser,
// wherever it is filled again (the user's choice in it, F5), shows the registers' names as stored,
// and what is said of the register names it as the chooser shows it. A register chosen that
// another desk deleted meanwhile is told and no longer offered.
TEST_F(DeletedRegisterTest, TheChoosersShowTheNamesAsStoredWhereTheyAreFilledAgain)
{
    start();
    db::Database other;
    other.open(path);
    for (const EditorKind &k : kKinds) {
        SCOPED_TRACE(k.name);
        const auto [kept, doomed] = ids[size_t(kindIndex(k))];
        const QString registers = QString::fromLatin1(k.registers), key = QString::fromLatin1(k.key);
        const auto rename = [&](const char *name) {
            other.execute(QStringLiteral("UPDATE %1 SET nazwa = ? WHERE %2 = ?").arg(registers, key), {QString::fromUtf8(name), doomed});
        };
        const RegisterKind kind = std::array{RegisterKind::Correspondence, RegisterKind::Purchase, RegisterKind::OtherDocuments,
                                             RegisterKind::Scheduler}[size_t(kindIndex(k))];
        const auto activeName = [&] {
            return std::array{state().KorRejestr.nazwa, state().ZakRejestr.nazwa, state().UpoRejestr.nazwa,
                              state().TerRejestr.nazwa}[size_t(kindIndex(k))];
        };
        ASSERT_NO_FATAL_FAILURE(choose(k, doomed));

        // Chosen again after the rename.
        rename("Archiwum 2026");
        ASSERT_NO_FATAL_FAILURE(choose(k, doomed));
        EXPECT_EQ(chooser(k)->currentText(), u"Archiwum 2026");
        EXPECT_EQ(activeName(), u"Archiwum 2026");

        // F5 after another rename.
        rename("Archiwum 2027");
        window().refreshRights();
        EXPECT_EQ(chooser(k)->currentText(), u"Archiwum 2027");
        EXPECT_EQ(activeName(), u"Archiwum 2027");

        // Saved again meanwhile: "Nowy" says so and opens nothing; the chooser shows it as stored,
        // and "Nowy" then goes on.
        rename("Archiwum 2028");
        dialogs.clear();
        EXPECT_FALSE(shell::CheckRegister(kind, state(), dialogs));
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
                  "Rejestr Archiwum 2027 został zmieniony lub zastąpiony innym (przez innego użytkownika lub w innym oknie) po "
                  "otwarciu go w tym oknie; jest teraz zapisany jako: Archiwum 2028. Nic nie zostało otwarte. Lista rejestrów "
                  "pokazuje teraz rejestry takie, jakie są zapisane.");
        EXPECT_EQ(chooser(k)->currentText(), u"Archiwum 2028");
        EXPECT_TRUE(shell::CheckRegister(kind, state(), dialogs));

        // Deleted: "Nowy" names it as the chooser showed it.
        deleteRegisterAtTheOtherDesk(k);
        dialogs.clear();
        EXPECT_FALSE(shell::CheckRegister(kind, state(), dialogs));
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
                  "Rejestr Archiwum 2028 został usunięty (przez innego użytkownika lub w innym oknie). Nic nie zostało otwarte. "
                  "Lista rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");
        EXPECT_EQ(offered(k), QStringList{QString::number(kept)});

        // A register made and deleted by the other desk between F5 and the user's choice of it.
        other.execute(QStringLiteral("INSERT INTO %1 (nazwa, rodzaj, NumSzablon%2) SELECT 'Zarząd', rodzaj, 'Numer'%2 FROM %1 "
                                     "WHERE %3 = ?")
                          .arg(registers, registers == u"swrte" ? QStringLiteral(", Indoso") : QString(), key),
                      {kept});
        const qint32 board = qint32(other.lastInsertId());
        window().refreshRights();
        ASSERT_TRUE(offered(k).contains(QString::number(board)));
        other.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(registers, key), {board});
        dialogs.clear();
        ASSERT_NO_FATAL_FAILURE(choose(k, board));
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
                  "Rejestr Zarząd został usunięty (przez innego użytkownika lub w innym oknie). Lista rejestrów pokazuje teraz "
                  "rejestry takie, jakie są zapisane.");
        EXPECT_EQ(offered(k), QStringList{QString::number(kept)});
        EXPECT_EQ(chooser(k)->currentData().toString(), QString::number(kept));
        EXPECT_EQ(activeName(), chooser(k)->currentText());
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

std::vector<EditorCase> everyEditorCase()
{
    std::vector<EditorCase> cases;
    for (const EditorKind &k : kKinds) {
        for (const char *command : {"mnuRSPopraw", "mnuRSDuplikuj"}) {
            for (const When when : {When::BeforeTheClick, When::AtTheWriteLock})
                cases.push_back({&k, command, when});
        }
        cases.push_back({&k, "mnuRSDuplikuj", When::AtTheWriteLock, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Editors, EveryEditorInADeletedRegister, ::testing::ValuesIn(everyEditorCase()),
                         [](const ::testing::TestParamInfo<EditorCase> &p) {
                             return std::string(p.param.kind->name) + (p.param.command == std::string("mnuRSPopraw") ? "Popraw" : "Duplikuj")
                                    + (p.param.when == When::BeforeTheClick ? "BeforeTheClick" : "AtTheWriteLock")
                                    + (p.param.madeAnew ? "MadeAnew" : "");
                         });

}  // namespace
}  // namespace kv::app
