// Two users correct one stored row, each in an editor of the program: this program opens the row
// and types a change, another program saves its own change of the row (or deletes the row)
// meanwhile, and then this program's save asks before writing over it (or saving it again).
// Every editor that corrects a row another user can correct behaves alike.
#include "contractors/dokswkon.h"
#include "core/locked_retry.h"
#include "core/program_info.h"
#include "contractors/dokswpko.h"
#include "lists/list_window.h"
#include "platform/grid/list_model.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
#include "scheduler/notes/dokkvter.h"
#include "shell/editors.h"

#include "program_fixture.h"
#include "support/statement_log.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace kv::app {
namespace {

using namespace kv::test;

class OverwriteTest;

// One editor: how it is opened on the row, typed into and saved, and the row's changed column.
struct Kind {
    const char *name;
    const char *table;
    const char *column;
    const char *where;
    const char *stamp;  // what another user's save writes besides the column
    const char *question;  // nullptr: a document's
    const char *deleted;   // the question when the row was deleted; nullptr: a document's
    std::function<QWidget *(OverwriteTest &)> open;
    std::function<void(QWidget &, const QString &)> type;
    std::function<QString(QWidget &)> typed;
    std::function<void(QWidget &)> save;
};

void PrintTo(const Kind &k, std::ostream *out) { *out << k.name; }

template <class T>
T &as(QWidget &w)
{
    return dynamic_cast<T &>(w);
}

const QString kDocumentQuestion = QStringLiteral(
    "Dokument nr 1 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w tym oknie. "
    "Zapisać dokument i zastąpić zmiany tego użytkownika?");
const char *const kDocumentDeleted =
    "Dokument nr 1 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie. Zapisać go "
    "ponownie jako nowy dokument?";
std::string deletedQuestion(const Kind &k) { return k.deleted ? k.deleted : kDocumentDeleted; }
QString writeOverQuestion(const Kind &k) { return k.question ? QString::fromUtf8(k.question) : kDocumentQuestion; }
const char *const kByJK = "Indoso = 'JK', Datazap = '2026-03-12 10:15:00'";

class OverwriteTest : public ProgramTest {
public:
    OverwriteTest()
    {
        // One stored row of each kind, saved by AD, in registers every user may edit.
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        ids = createDocumentRegisters(d, dialogs);
        const QDate today = QDate::currentDate();
        const db::Params when{today, today.year(), today.month(), QDateTime::currentDateTime()};
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                 "VALUES (7, 'Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
        d.execute(QStringLiteral("INSERT INTO swpko (Indpko, Indkon, Imie, nazwisko, Stanowisko, Indoso, Datazap) "
                                 "VALUES (8, 7, 'Jan', 'Nowak', 'Kierownik', 'AD', ?)"),
                  {QDateTime::currentDateTime()});
        d.execute(QStringLiteral(
                      "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Indoso, wskzam, Indkom) "
                      "VALUES (?, '1', ?, ?, ?, ?, 'Pismo', 'AD', 0, (SELECT MIN(Indkom) FROM swkom))"),
                  db::Params{ids[0]} + when);
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, Nazwa) VALUES ('FV', 'Faktura VAT')"));
        d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'FV;' WHERE Indrza = ?"), {ids[1]});
        d.execute(
            QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Inddok, Numdok, "
                           "Datawyst, Indoso, Wskzam, Indkon, Indwal) "
                           "VALUES (?, '1', ?, ?, ?, ?, 'Faktura', 'FV', 'FV 1', ?, 'AD', 0, 7, 'PLN')"),
            db::Params{ids[1]} + when + db::Params{today});
        d.execute(QStringLiteral("INSERT INTO swszu (Indszu, Nazwa) VALUES (5, 'Umowa')"));
        d.execute(QStringLiteral("UPDATE swrup SET Dokumenty = '5;' WHERE Indrup = ?"), {ids[2]});
        d.execute(QStringLiteral(
                      "INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Indoso, wskzam, Indszu) "
                      "VALUES (?, '1', ?, ?, ?, ?, 'Umowa', 'AD', 0, 5)"),
                  db::Params{ids[2]} + when);
        d.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) "
                                 "VALUES ('Biuro', 'P', '--;', -1, 'Numer')"));
        scheduler = qint32(d.lastInsertId());
        d.execute(
            QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
                           "VALUES (?, '1', ?, ?, ?, ?, 'Spotkanie', (SELECT MIN(Indstt) FROM swstt), 'AD')"),
            db::Params{scheduler} + when);
    }

    ~OverwriteTest() override
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            holder.waitForFinished(60000);
        }
    }

    // Another user's program writes into the file.
    void runInAnotherProgram(const QString &sql)
    {
        QProcess other;
        other.start(QStringLiteral(KV_OTHER_USER), {path, sql});
        ASSERT_TRUE(other.waitForFinished(60000));
        ASSERT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("done"));
    }
    // It saves its change of the row, "Poprawka JK" at 10:15 unless told otherwise.
    void saveInAnotherProgram(const Kind &k, const QString &text = QStringLiteral("Poprawka JK"),
                              const QString &at = QStringLiteral("10:15"))
    {
        runInAnotherProgram(QStringLiteral("UPDATE %1 SET %2 = '%3', %4 WHERE %5")
                                .arg(QString::fromLatin1(k.table), QString::fromLatin1(k.column), text,
                                     QString::fromLatin1(k.stamp).replace(QStringLiteral("10:15"), at),
                                     QString::fromLatin1(k.where)));
    }
    // The program started, the row opened for correction and "Poprawka AD" typed in; then another
    // user's program does `other` to the row.
    QWidget *openTypeAndInAnotherProgram(const Kind &k, const std::function<void()> &other)
    {
        start();
        QWidget *editor = k.open(*this);
        if (editor == nullptr)
            return nullptr;
        k.type(*editor, QStringLiteral("Poprawka AD"));
        other();
        return editor;
    }
    // It saves its change of the row.
    QWidget *openTypeAndSaveInAnotherProgram(const Kind &k)
    {
        return openTypeAndInAnotherProgram(k, [this, &k] { saveInAnotherProgram(k); });
    }
    // It deletes the row.
    QWidget *openTypeAndDeleteInAnotherProgram(const Kind &k)
    {
        return openTypeAndInAnotherProgram(k, [this, &k] {
            runInAnotherProgram(
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(k.table), QString::fromLatin1(k.where)));
        });
    }
    // "Nie" to the question whether to save the deleted row again: nothing is written, and the
    // editor stays open with what was typed.
    void refuseToSaveAgain(const Kind &k, QWidget &editor)
    {
        dialogs.clear();
        dialogs.queue(ui::Button::No);
        k.save(editor);
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), deletedQuestion(k));
        EXPECT_EQ(rowsHolding(k, QStringLiteral("Poprawka AD")), 0);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(k.typed(editor), u"Poprawka AD");
    }
    // It saves a new row of the kind under number 1, in the register of the fixture's row, with
    // `text` in the changed column: a number freed by a delete is taken again.
    void saveNewRowInAnotherProgram(const Kind &k, const QString &text)
    {
        const QDate today = QDate::currentDate();
        const QString table = QString::fromLatin1(k.table);
        QString columns, values;
        if (table == u"kvkor") {
            columns = QStringLiteral("Indrko, Indoso, wskzam, Indkom");
            values = QStringLiteral("%1, 'JK', 0, (SELECT MIN(Indkom) FROM swkom)").arg(ids[0]);
        } else if (table == u"zadok") {
            columns = QStringLiteral("Indrza, Indoso, Wskzam, Inddok, Numdok, Datawyst, Indkon, Indwal");
            values = QStringLiteral("%1, 'JK', 0, 'FV', 'FV 2', '%2', 7, 'PLN'").arg(ids[1]).arg(today.toString(Qt::ISODate));
        } else if (table == u"kvupo") {
            columns = QStringLiteral("Indrup, Indoso, wskzam, Indszu");
            values = QStringLiteral("%1, 'JK', 0, 5").arg(ids[2]);
        } else {
            columns = QStringLiteral("Indrte, Indoso, Indstt");
            values = QStringLiteral("%1, 'JK', (SELECT MIN(Indstt) FROM swstt)").arg(scheduler);
        }
        runInAnotherProgram(QStringLiteral("INSERT INTO %1 (%2, Numer, Data, Rok, Miesiac, Datazap, %3) "
                                           "VALUES (%4, '1', '%5', %6, %7, '2026-03-12 10:15:00', '%8')")
                                .arg(table, columns, QString::fromLatin1(k.column), values, today.toString(Qt::ISODate))
                                .arg(today.year())
                                .arg(today.month())
                                .arg(text));
    }
    // The number of the row holding the text in the changed column.
    QString numberHolding(const Kind &k, const QString &text)
    {
        return database()
            .scalar(QStringLiteral("SELECT Numer FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(k.table), QString::fromLatin1(k.column)),
                    {text})
            .toString();
    }
    // The rows of the table holding the text in the changed column.
    int rowsHolding(const Kind &k, const QString &text)
    {
        return database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                        .arg(QString::fromLatin1(k.table), QString::fromLatin1(k.column)),
                    {text})
            .toInt();
    }
    // Another user's program, open on the file, that takes the write lock and holds it until
    // released ("pisz", "koniec"): a save here meanwhile waits past its busy time and is told the
    // data is locked. The program's wait is cut short for the test.
    void holdWriteLock()
    {
        if (holder.state() == QProcess::NotRunning) {
            database().setBusyTimeout(100);
            holder.start(QStringLiteral(KORVELIN_HOLDDATABASE), {path});
            ASSERT_TRUE(holder.waitForReadyRead(60000));
            ASSERT_EQ(holder.readLine().trimmed(), QByteArray("open"));
        }
        ASSERT_EQ(tellHolder("pisz\n"), QByteArray("held"));
    }
    void releaseWriteLock() { ASSERT_EQ(tellHolder("koniec\n"), QByteArray("free")); }
    QByteArray tellHolder(const char *line)
    {
        holder.write(line);
        if (!holder.canReadLine() && !holder.waitForReadyRead(60000))
            return {};
        return holder.readLine().trimmed();
    }
    // The save, its first question answered "Tak" and taken as the cue for the lock: the write then
    // waits past its busy time, and "Anuluj" to the lock's message ends the save. The messages shown.
    std::string saveYesThenLockedOut(const std::function<void()> &save)
    {
        dialogs.clear();
        bool held = false;
        dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
            if (!held) {
                held = true;
                holdWriteLock();
            }
        });
        dialogs.queue(ui::Button::Yes);
        dialogs.queue(ui::Button::Cancel);
        save();
        dialogs.onShown({});
        releaseWriteLock();
        return dialogs.messages().join(u'\n').toStdString();
    }

    QString stored(const Kind &k)
    {
        return database()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                        .arg(QString::fromLatin1(k.column), QString::fromLatin1(k.table), QString::fromLatin1(k.where)))
            .toString();
    }

    // A click on the button with the first question answered so: the questions asked.
    std::string clickAnswering(QPushButton *button, ui::Button answer)
    {
        dialogs.clear();
        dialogs.queue(answer);
        button->click();
        return dialogs.messages().join(u'\n').toStdString();
    }

    // The document editor of a register list, on its only document.
    QWidget *openFromList(const char *keys, const char *editor)
    {
        if (!pressShortcut(window(), QKeySequence(QString::fromLatin1(keys))))
            return nullptr;
        pressKey(activeChild(), Qt::Key_F4);
        return window().windows().find(QString::fromLatin1(editor));
    }
    QWidget *openRecord(const char *editor, qint32 id)
    {
        QWidget *w = window().windows().findOrCreate(QString::fromLatin1(editor), &window());
        if (auto *records = dynamic_cast<shell::RecordEditor *>(w))
            records->openRecord(shell::EditorMode::Edit, id, nullptr, &window());
        return w;
    }
    QWidget *openNote()
    {
        QWidget *w = window().windows().findOrCreate(QStringLiteral("dokKVTER"), &window());
        auto *notes = dynamic_cast<shell::NoteEditor *>(w);
        if (!notes)
            return nullptr;
        notes->UstawDokument(scheduler);
        notes->PoprawKVTER(scheduler, QStringLiteral("1"));
        w->show();
        return w;
    }

    std::array<qint32, 3> ids{};
    qint32 scheduler = 0;
    QProcess holder;
};

const Kind kKinds[] = {
    {"correspondence", "kvkor", "Dotyczy", "Numer = '1'", kByJK, nullptr, nullptr,
     [](OverwriteTest &t) { return t.openFromList("Ctrl+L", "dokKVKOR"); },
     [](QWidget &w, const QString &text) { as<registers::dokKVKOR>(w).txtDotyczy->setEditText(text); },
     [](QWidget &w) { return as<registers::dokKVKOR>(w).txtDotyczy->currentText(); },
     [](QWidget &w) { as<registers::dokKVKOR>(w).cmdZapisz->click(); }},
    {"purchase", "zadok", "Dotyczy", "Numer = '1'", kByJK, nullptr, nullptr,
     [](OverwriteTest &t) { return t.openFromList("Ctrl+D", "dokZADOK"); },
     [](QWidget &w, const QString &text) { as<registers::dokZADOK>(w).subjectBox()->setEditText(text); },
     [](QWidget &w) { return as<registers::dokZADOK>(w).subjectBox()->currentText(); },
     [](QWidget &w) { as<registers::dokZADOK>(w).saveButton()->click(); }},
    {"other documents", "kvupo", "Dotyczy", "Numer = '1'", kByJK, nullptr, nullptr,
     [](OverwriteTest &t) { return t.openFromList("Ctrl+I", "dokKVUPO"); },
     [](QWidget &w, const QString &text) { as<registers::dokKVUPO>(w).txtDotyczy->setEditText(text); },
     [](QWidget &w) { return as<registers::dokKVUPO>(w).txtDotyczy->currentText(); },
     [](QWidget &w) { as<registers::dokKVUPO>(w).cmdZapisz->click(); }},
    // A note keeps its owner whoever saves it: the row holds the moment of the save alone.
    {"note", "kvter", "Tresc", "Numer = '1'", "Datazap = '2026-03-12 10:15:00'",
     "Notatka nr 1 została zapisana przez innego użytkownika dnia 12.03.2026 o godz. 10:15, po otwarciu jej w tym oknie. "
     "Zapisać notatkę i zastąpić zmiany tego użytkownika?",
     "Notatka nr 1 została usunięta (przez innego użytkownika lub w innym oknie) po otwarciu jej w tym oknie. Zapisać ją "
     "ponownie jako nową notatkę?",
     [](OverwriteTest &t) { return t.openNote(); },
     [](QWidget &w, const QString &text) { as<scheduler::dokKVTER>(w).txtTresc->setPlainText(text); },
     [](QWidget &w) { return as<scheduler::dokKVTER>(w).txtTresc->toPlainText(); },
     [](QWidget &w) { as<scheduler::dokKVTER>(w).cmdZapisz->click(); }},
    {"contractor", "swkon", "nazwa", "indkon = 7", kByJK,
     "Kontrahent nr 7 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w tym "
     "oknie. Zapisać kontrahenta i zastąpić zmiany tego użytkownika?",
     "Kontrahent nr 7 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie. Zapisać go "
     "ponownie jako nowego kontrahenta?",
     [](OverwriteTest &t) { return t.openRecord("dokSWKON", 7); },
     [](QWidget &w, const QString &text) { as<contractors::dokSWKON>(w).nameBox()->setPlainText(text); },
     [](QWidget &w) { return as<contractors::dokSWKON>(w).nameBox()->toPlainText(); },
     [](QWidget &w) { as<contractors::dokSWKON>(w).saveButton()->click(); }},
    {"representative", "swpko", "Stanowisko", "Indpko = 8", kByJK,
     "Przedstawiciel nr 8 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w "
     "tym oknie. Zapisać przedstawiciela i zastąpić zmiany tego użytkownika?",
     "Przedstawiciel nr 8 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie. Zapisać "
     "go ponownie jako nowego przedstawiciela?",
     [](OverwriteTest &t) { return t.openRecord("dokSWPKO", 8); },
     [](QWidget &w, const QString &text) { as<contractors::dokSWPKO>(w).titleBox()->setText(text); },
     [](QWidget &w) { return as<contractors::dokSWPKO>(w).titleBox()->text(); },
     [](QWidget &w) { as<contractors::dokSWPKO>(w).saveButton()->click(); }},
};

class EveryEditor : public OverwriteTest, public ::testing::WithParamInterface<Kind> {};

// Another user saves the row while it is open for correction here: the save here asks, naming
// that user and the moment of the save, before it writes anything. "Nie" keeps the other user's
// row and the editor with what was typed; "Tak" writes over it.
TEST_P(EveryEditor, AsksBeforeWritingOverAnotherUsersSaveOfItsRow)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndSaveInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const QString question = writeOverQuestion(k);

    dialogs.clear();
    dialogs.queue(ui::Button::No);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question.toStdString());
    EXPECT_EQ(stored(k), u"Poprawka JK");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question.toStdString());
    EXPECT_EQ(stored(k), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user deletes the row while it is open for correction here: the save here asks whether
// to save it again as a new one, before it writes anything and without an error report. "Nie"
// writes nothing and keeps the editor with what was typed; "Tak" saves it again.
TEST_P(EveryEditor, AsksBeforeSavingAgainARowAnotherUserDeleted)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const std::string question = deletedQuestion(k);
    refuseToSaveAgain(k, *editor);

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question);
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Poprawka AD")), 1);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// "Tak" to the question covers the other user's save it was asked about, and no later one. The
// write after it waits past its busy time on another user's lock, and the user cancels: nothing
// is written. The other user saves again, and the next save asks again, naming that save; "Tak",
// the lock, the cancel again; the next save, with the row still as it was asked about, asks
// nothing more about it.
TEST_P(EveryEditor, AnAnswerCoversTheSaveItWasAskedAboutAlone)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndSaveInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const QString question = writeOverQuestion(k);
    const std::string locked = core::lockedMessage().toStdString();

    EXPECT_EQ(saveYesThenLockedOut([&] { k.save(*editor); }), question.toStdString() + '\n' + locked);
    EXPECT_EQ(stored(k), u"Poprawka JK");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");

    ASSERT_NO_FATAL_FAILURE(saveInAnotherProgram(k, QStringLiteral("Poprawka JK 2"), QStringLiteral("10:20")));
    const QString again = QString(question).replace(QStringLiteral("10:15"), QStringLiteral("10:20"));
    EXPECT_EQ(saveYesThenLockedOut([&] { k.save(*editor); }), again.toStdString() + '\n' + locked);
    EXPECT_EQ(stored(k), u"Poprawka JK 2");

    // The kept Yes covers that save alone: the correspondence editor asks about the user's own
    // change as on any save, the others ask nothing.
    const bool asksOwnChange = QString::fromLatin1(k.table) == u"kvkor";
    dialogs.clear();
    if (asksOwnChange)
        dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
              asksOwnChange ? "Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?" : "");
    EXPECT_EQ(stored(k), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The editors of rows keyed by a number that a delete frees for the next row of the register.
class EveryDocumentEditor : public EveryEditor {};

// What the save says after it saved the document again as a new one, under number 2.
std::string savedAgainUnderTwo(const Kind &k)
{
    return QString::fromLatin1(k.table) == u"kvter" ? "Notatka nr 1 została zapisana ponownie jako nowa pod numerem 2."
                                                    : "Dokument nr 1 został zapisany ponownie jako nowy pod numerem 2.";
}

// Three users: A deletes the row open here for correction, and while this user is asked whether to
// save it again C saves a new row, which takes the number freed. "Tak" saves the document as a
// new one under a number of its own, and says so: C's row stays as C saved it.
TEST_P(EveryDocumentEditor, SavingAgainAsNewLeavesTheRowThatTookTheNumberWhileAsked)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const std::string question = deletedQuestion(k);

    dialogs.clear();
    bool taken = false;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        if (!taken && shown.text.toStdString() == question) {
            taken = true;
            saveNewRowInAnotherProgram(k, QStringLiteral("Nowy JK"));
        }
    });
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    dialogs.onShown({});
    EXPECT_TRUE(taken);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question + '\n' + savedAgainUnderTwo(k));
    EXPECT_EQ(stored(k), u"Nowy JK");
    EXPECT_EQ(numberHolding(k, QStringLiteral("Poprawka AD")), u"2");
    // The question bears the program's title, as every other.
    ASSERT_FALSE(dialogs.shown().isEmpty());
    const QString title = dialogs.shown().first().title;
    EXPECT_TRUE(title.isEmpty() || title == core::programTitle()) << title.toStdString();
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Two users: the other deletes the row open here and saves a new one, which takes its number. The
// save here tells that row apart from the one it loaded: it asks about the loaded row as deleted,
// never whether to write over the other user's "change". "Nie" writes nothing; "Tak" saves the
// document as a new one beside the other user's.
TEST_P(EveryDocumentEditor, ARowUnderTheLoadedNumberSinceADeleteIsAnotherRow)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(saveNewRowInAnotherProgram(k, QStringLiteral("Nowy JK")));
    const std::string question = deletedQuestion(k);
    refuseToSaveAgain(k, *editor);
    EXPECT_EQ(stored(k), u"Nowy JK");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question + '\n' + savedAgainUnderTwo(k));
    EXPECT_EQ(stored(k), u"Nowy JK");
    EXPECT_EQ(numberHolding(k, QStringLiteral("Poprawka AD")), u"2");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The same for a representative corrected in its contractor's editor: the representative
// another user deleted is saved again, with the contractor, only when the user agrees; "Nie"
// writes nothing, the contractor included, and keeps the editor open with what was typed.
TEST_F(OverwriteTest, AsksBeforeSavingAgainAContractorsRepresentativeAnotherUserDeleted)
{
    start();
    auto *editor = dynamic_cast<contractors::dokSWKON *>(openRecord("dokSWKON", 7));
    ASSERT_NE(editor, nullptr);
    editor->representatives()->setValue(8);
    ASSERT_EQ(editor->entrySurname()->text(), u"Nowak");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD"));
    editor->entryTitle()->setText(QStringLiteral("Poprawka AD"));
    editor->entryTitle()->setModified(true);
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral("DELETE FROM swpko WHERE Indpko = 8")));
    const std::string question = "Przedstawiciel nr 8 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                 "otwarciu go w tym oknie. Zapisać go ponownie jako nowego przedstawiciela?";
    const QString count = QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Stanowisko = 'Poprawka AD' AND Indkon = 7");
    const QString contractor = QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::No), question);
    EXPECT_EQ(database().scalar(count).toInt(), 0);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->entryTitle()->text(), u"Poprawka AD");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::Yes), question);
    EXPECT_EQ(database().scalar(count).toInt(), 1);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user corrects a representative in the representative editor while its contractor is
// open here. A save of the contractor that left the representative's boxes as they were writes
// the contractor alone, and that user's correction stays. One that changed them asks as the
// representative editor does: "Nie" writes nothing, the contractor included; "Tak" writes both.
TEST_F(OverwriteTest, AContractorsSaveKeepsItsRepresentativeAsAnotherUserSavedIt)
{
    start();
    const auto open = [this] {
        auto *editor = dynamic_cast<contractors::dokSWKON *>(openRecord("dokSWKON", 7));
        if (editor != nullptr)
            editor->representatives()->setValue(8);
        return editor;
    };
    const auto representative = [this] {
        QStringList values;
        database().forEachRow(QStringLiteral("SELECT Stanowisko, Telefon, Indoso, Datazap FROM swpko WHERE Indpko = 8"),
                              {}, [&values](const QList<QVariant> &row) {
                                  for (const QVariant &v : row)
                                      values << v.toString();
                                  return true;
                              });
        return values.join(u'|').toStdString();
    };
    const QString contractor = QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7");
    contractors::dokSWKON *editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->entrySurname()->text(), u"Nowak");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD"));
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral(
        "UPDATE swpko SET Telefon = '600100200', Indoso = 'JK', Datazap = '2026-03-12 10:15:00' WHERE Indpko = 8")));

    dialogs.clear();
    editor->saveButton()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_EQ(representative(), "Kierownik|600100200|JK|2026-03-12 10:15:00");

    // Opened again, the representative's title typed; the other user saves the telephone again.
    editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->entryPhone()->text(), u"600100200");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD 2"));
    editor->entryTitle()->setText(QStringLiteral("Dyrektor"));
    editor->entryTitle()->setModified(true);
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral(
        "UPDATE swpko SET Telefon = '700100200', Indoso = 'JK', Datazap = '2026-03-12 10:20:00' WHERE Indpko = 8")));
    const std::string question =
        "Przedstawiciel nr 8 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o "
        "godz. 10:20, po otwarciu go w tym oknie. Zapisać przedstawiciela i zastąpić zmiany tego "
        "użytkownika?";

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::No), question);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_EQ(representative(), "Kierownik|700100200|JK|2026-03-12 10:20:00");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->entryTitle()->text(), u"Dyrektor");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::Yes), question);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD 2");
    EXPECT_EQ(
        database().scalar(QStringLiteral("SELECT Stanowisko || ' ' || Indoso FROM swpko WHERE Indpko = 8")).toString(),
        u"Dyrektor AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user settles the purchase document while it is open for correction here (what the
// settlement writes: what was paid, when, a remark, and who wrote it when). The question names the
// settlement, and "Tak" writes the correction beside it: what was paid and when stay as the
// settlement left them, and so does its remark unless a remark was typed here too, which the
// question then says it writes over.
TEST_F(OverwriteTest, ACorrectionKeepsASettlementMadeMeanwhile)
{
    const struct {
        const char *remark;  // typed here besides the subject; nullptr: left as loaded
        const char *question;
        const char *storedRemark;
    } cases[] = {
        {nullptr,
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w "
         "tym oknie. Zapis zachowa to rozliczenie. Zapisać dokument?",
         "Przelew JK"},
        {"Uwaga AD",
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w "
         "tym oknie. Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi zastąpi uwagami z tego okna. "
         "Zapisać dokument?",
         "Uwaga AD"},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    QWidget *list = activeChild();
    ASSERT_NE(list, nullptr);
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET Dotyczy = 'Faktura', Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        pressKey(list, Qt::Key_F4);
        QWidget *editor = window().windows().find(QStringLiteral("dokZADOK"));
        ASSERT_NE(editor, nullptr);
        as<registers::dokZADOK>(*editor).subjectBox()->setEditText(QStringLiteral("Poprawka AD"));
        if (c.remark)
            as<registers::dokZADOK>(*editor).remarksBox()->setPlainText(QString::fromUtf8(c.remark));
        ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(
            QStringLiteral("UPDATE zadok SET Zaplacono = 1230000, Datazaplaty = '2026-03-12', Uwagi = 'Przelew JK', "
                           "Indoso = 'JK', Datazap = '2026-03-12 10:15:00' WHERE Numer = '1'")));

        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        as<registers::dokZADOK>(*editor).saveButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.question);
        EXPECT_EQ(stored("Dotyczy").toString(), u"Poprawka AD");
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1230000);
        EXPECT_EQ(stored("Datazaplaty").toString(), u"2026-03-12");
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark);
        EXPECT_EQ(stored("Indoso").toString(), u"AD");
        EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
        if (editor->isVisible())
            editor->close();
    }
}

// Another user settles the purchase document with the remark "UWAGA-A" while it is corrected
// here; "Tak" to the question, which says the save keeps that settlement, and the write waits past
// its busy time on a third user's lock and is cancelled. The next save keeps what the question
// said it keeps: with the document still as it was asked about it asks nothing and keeps the
// remark; a remark typed here since, or another settlement since, is asked about again.
TEST_F(OverwriteTest, AfterYesAndAFailedSaveTheNextSaveKeepsTheSettlementItWasAskedAbout)
{
    const QString settled = QStringLiteral(
        "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. %1, po otwarciu go w tym "
        "oknie. %2Zapisać dokument?");
    const QString keeps = QStringLiteral("Zapis zachowa to rozliczenie. ");
    const struct {
        const char *name;
        const char *remark;  // typed here after the cancel; nullptr: none
        const char *settledAgain;  // the remark of a second settlement after the cancel; nullptr: none
        std::string question;  // asked by the next save; empty: none
        const char *storedRemark;
    } cases[] = {
        {"nothing since", nullptr, nullptr, "", "UWAGA-A"},
        {"a remark typed since", "Uwaga B", nullptr,
         settled.arg(QStringLiteral("10:15"),
                     QStringLiteral("Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi zastąpi uwagami z "
                                    "tego okna. "))
             .toStdString(),
         "Uwaga B"},
        {"settled again since", nullptr, "UWAGA-A2", settled.arg(QStringLiteral("10:20"), keeps).toStdString(), "UWAGA-A2"},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    QWidget *list = activeChild();
    ASSERT_NE(list, nullptr);
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    const auto settle = [this](const char *remark, const char *at) {
        runInAnotherProgram(QStringLiteral("UPDATE zadok SET Zaplacono = 1230000, Datazaplaty = '2026-03-12', Uwagi = '%1', "
                                           "Indoso = 'JK', Datazap = '2026-03-12 %2:00' WHERE Numer = '1'")
                                .arg(QString::fromUtf8(remark), QString::fromLatin1(at)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET Dotyczy = 'Faktura', Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        pressKey(list, Qt::Key_F4);
        auto *editor = dynamic_cast<registers::dokZADOK *>(window().windows().find(QStringLiteral("dokZADOK")));
        ASSERT_NE(editor, nullptr) << c.name;
        editor->subjectBox()->setEditText(QStringLiteral("Poprawka B"));
        ASSERT_NO_FATAL_FAILURE(settle("UWAGA-A", "10:15"));

        EXPECT_EQ(saveYesThenLockedOut([editor] { editor->saveButton()->click(); }),
                  settled.arg(QStringLiteral("10:15"), keeps).toStdString() + '\n' + core::lockedMessage().toStdString())
            << c.name;
        EXPECT_EQ(stored("Dotyczy").toString(), u"Faktura") << c.name;
        ASSERT_TRUE(editor->isVisible()) << c.name;

        if (c.remark)
            editor->remarksBox()->setPlainText(QString::fromUtf8(c.remark));
        if (c.settledAgain) {
            ASSERT_NO_FATAL_FAILURE(settle(c.settledAgain, "10:20"));
        }
        dialogs.clear();
        if (!c.question.empty())
            dialogs.queue(ui::Button::Yes);
        editor->saveButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.question) << c.name;
        EXPECT_EQ(stored("Dotyczy").toString(), u"Poprawka B") << c.name;
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark) << c.name;
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1230000) << c.name;
        EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
        if (editor->isVisible())
            editor->close();
    }
}

// Another user saves the purchase document while it is being settled here ("Rozliczenie
// zakupu"). OK asks before it writes anything: "Nie" keeps the window open with what was typed,
// "Tak" writes the payment and leaves what the window did not change (the remark) as the other
// user saved it; a remark typed here, or another settlement, is written over as the question says.
TEST_F(OverwriteTest, TheSettlementAsksBeforeWritingOverAnotherUsersSave)
{
    const QString head = QStringLiteral(" przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w tym oknie. ");
    const struct {
        const char *name;
        const char *remark;  // typed here; nullptr: left as read
        const char *other;   // what the other user's save writes besides its stamp
        const char *question;
        const char *storedRemark;
    } cases[] = {
        {"a remark", nullptr, "Uwagi = 'Uwaga JK'", "Dokument nr 1 został zapisany%1Zapisać rozliczenie?", "Uwaga JK"},
        {"a remark on both sides", "Uwaga AD", "Uwagi = 'Uwaga JK'",
         "Dokument nr 1 został zapisany%1Zapisać rozliczenie i zastąpić uwagi tego użytkownika?", "Uwaga AD"},
        {"another settlement", nullptr, "Zaplacono = 500000, Datazaplaty = '2026-03-12'",
         "Dokument nr 1 został rozliczony%1Zapisać to rozliczenie w miejsce tamtego?", ""},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET WartBrutto = 1230000, Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        const std::string question = QString::fromUtf8(c.question).arg(head).toStdString();
        bool shown = false;
        whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
            shown = true;
            settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
            if (c.remark)
                settlement.remarksBox()->setPlainText(QString::fromUtf8(c.remark));
            runInAnotherProgram(QStringLiteral("UPDATE zadok SET %1, %2 WHERE Numer = '1'")
                                    .arg(QString::fromLatin1(c.other), QString::fromLatin1(kByJK)));

            dialogs.clear();
            dialogs.queue(ui::Button::No);
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question) << c.name;
            EXPECT_NE(stored("Zaplacono").toLongLong(), 1000000) << c.name;
            EXPECT_TRUE(settlement.isVisible()) << c.name;
            EXPECT_EQ(settlement.paidBox()->text(), u"100,00") << c.name;

            dialogs.clear();
            dialogs.queue(ui::Button::Yes);
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question) << c.name;
            if (settlement.isVisible())
                settlement.reject();
        });
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
        ASSERT_TRUE(shown) << c.name;
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1000000) << c.name;
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark) << c.name;
        EXPECT_EQ(stored("Indoso").toString(), u"AD") << c.name;
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The settlement window's "Tak" covers what its question said: another user's save of the document,
// and the remark that user wrote kept. The write is locked out and cancelled; a remark typed here
// since makes the next OK ask again, now saying it writes over that user's remark.
TEST_F(OverwriteTest, TheSettlementsAnswerCoversWhatItsQuestionSaid)
{
    const std::string head = "Dokument nr 1 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po "
                             "otwarciu go w tym oknie. Zapisać rozliczenie";
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    database().execute(QStringLiteral("UPDATE zadok SET WartBrutto = 1230000 WHERE Numer = '1'"));
    bool shown = false;
    whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
        shown = true;
        settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
        runInAnotherProgram(QStringLiteral("UPDATE zadok SET Uwagi = 'Uwaga JK', %1 WHERE Numer = '1'").arg(QLatin1StringView(kByJK)));
        EXPECT_EQ(saveYesThenLockedOut([&] { settlement.okButton()->click(); }),
                  head + "?\n" + core::lockedMessage().toStdString());
        ASSERT_TRUE(settlement.isVisible());

        settlement.remarksBox()->setPlainText(QStringLiteral("Uwaga AD"));
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        settlement.okButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), head + " i zastąpić uwagi tego użytkownika?");
        if (settlement.isVisible())
            settlement.reject();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    ASSERT_TRUE(shown);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Uwagi FROM zadok WHERE Numer = '1'")).toString(), u"Uwaga AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The table of a kind's registers and the column naming a row's register.
std::pair<QString, QString> registersOf(const Kind &k)
{
    const QString table = QString::fromLatin1(k.table);
    if (table == u"kvkor")
        return {QStringLiteral("swrko"), QStringLiteral("Indrko")};
    if (table == u"zadok")
        return {QStringLiteral("swrza"), QStringLiteral("Indrza")};
    if (table == u"kvupo")
        return {QStringLiteral("swrup"), QStringLiteral("Indrup")};
    return {QStringLiteral("swrte"), QStringLiteral("Indrte")};
}

// What another user's program runs to move the row into another register of its kind, made for
// it (with the id of the row's register and 100), where it takes number 2.
QString moveStatements(const Kind &k)
{
    const auto [registers, column] = registersOf(k);
    return QStringLiteral("INSERT INTO %1 (%2, nazwa, rodzaj) SELECT %2 + 100, nazwa || ' 2', rodzaj FROM %1; "
                          "UPDATE %3 SET %2 = %2 + 100, Numer = '2' WHERE Numer = '1'")
        .arg(registers, column, QString::fromLatin1(k.table));
}

// What the save says of the row so moved: where it went, and that nothing of the window was saved.
std::string movedMessage(const Kind &k, db::Database &database)
{
    const auto [registers, column] = registersOf(k);
    const QString name = database.scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 > 100").arg(registers, column)).toString();
    const bool note = QString::fromLatin1(k.table) == u"kvter";
    return (note ? QStringLiteral("Notatka nr 1 została przeniesiona (przez innego użytkownika lub w innym oknie) po otwarciu jej "
                                  "w tym oknie i jest teraz notatką nr 2 w rejestrze „%1”. Zmiany z tego okna nie zostały "
                                  "zapisane: otwórz ją tam i wprowadź je ponownie.")
                 : QStringLiteral("Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go "
                                  "w tym oknie i jest teraz dokumentem nr 2 w rejestrze „%1”. Zmiany z tego okna nie zostały "
                                  "zapisane: otwórz go tam i wprowadź je ponownie."))
        .arg(name)
        .toStdString();
}

// Another user moves the row open here into another register of its kind ("Przenieś do
// rejestru" of the lists, a drag in the calendar's registers view), where it takes number 2;
// the row keeps its identity. The save here stores no second copy: it says where the row went and
// that nothing of the window was saved, and keeps what was typed.
TEST_P(EveryDocumentEditor, ARowMovedMeanwhileIsNamedWhereItWentAndNotSavedTwice)
{
    const Kind &k = GetParam();
    const QString table = QString::fromLatin1(k.table);
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndInAnotherProgram(k, [&] { runInAnotherProgram(moveStatements(k)); }));
    ASSERT_NE(editor, nullptr);
    const qint64 identity = database().scalar(QStringLiteral("SELECT Ident FROM %1 WHERE Numer = '2'").arg(table)).toLongLong();

    // "Tak" is what a user answered when the moved row was taken for a deleted one.
    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), movedMessage(k, database()));
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Poprawka AD")), 0);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Ident FROM %1").arg(table)).toLongLong(), identity);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user moves the row open here, unchanged, into another register: "Zapisz" says where it
// went, as for a changed row, and the register's list behind the editor shows it there no more.
TEST_P(EveryDocumentEditor, AnUnchangedRowMovedMeanwhileIsNamedWhereItWentAndLeavesTheList)
{
    const Kind &k = GetParam();
    const QString table = QString::fromLatin1(k.table);
    start();
    QWidget *editor = k.open(*this);
    ASSERT_NE(editor, nullptr);
    runInAnotherProgram(moveStatements(k));
    dialogs.clear();
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), movedMessage(k, database()));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    const char *listName = table == u"kvkor" ? "karKVKOR" : table == u"zadok" ? "karZADOK" : table == u"kvupo" ? "karKVUPO" : nullptr;
    if (listName != nullptr) {
        auto *list = dynamic_cast<lists::ListWindow *>(window().windows().find(QString::fromLatin1(listName)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->rowCount(), 0);
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The settlement window of a purchase document that another user moved into another register
// meanwhile writes nothing and says where the document went.
TEST_F(OverwriteTest, TheSettlementOfADocumentMovedMeanwhileSaysWhereItWent)
{
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    bool shown = false;
    whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
        shown = true;
        settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
        runInAnotherProgram(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (900, 'Zakupy 2', 'R'); "
                                           "UPDATE zadok SET Indrza = 900, Numer = '2' WHERE Numer = '1'"));
        dialogs.clear();
        settlement.okButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
                  "Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie i "
                  "jest teraz dokumentem nr 2 w rejestrze „Zakupy 2”. Zmiany z tego okna nie zostały zapisane: otwórz go tam "
                  "i wprowadź je ponownie.");
        EXPECT_TRUE(settlement.isVisible());
        settlement.reject();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    ASSERT_TRUE(shown);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = '2'")).toLongLong(), 0);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The statements of the program's connection that look a row of the table up by its identity.
QString identityLookup(const char *table) { return QStringLiteral("\\bFROM %1\\b.*\\bIdent = ").arg(QLatin1StringView(table)); }

// The identity by which a save finds the row gone from the number it was loaded under has no
// index: the lookup reads the whole table. The save reads it once it has given the write lock
// back, so that other users' saves do not wait for it, and says what it said before. The row
// moves as the save takes the lock, after anything the save read or asked before (the
// correspondence editor asks whether to save the changed entry): the save names where it went.
// The row is deleted there: the next save asks whether to save it again.
TEST_P(EveryDocumentEditor, ARowGoneFromItsNumberIsLookedUpAfterTheWriteLockIsGivenBack)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndInAnotherProgram(k, [] {}));
    ASSERT_NE(editor, nullptr);
    const QString lookup = identityLookup(k.table);
    const std::string asked = QString::fromLatin1(k.table) == u"kvkor"
                                  ? "Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?\n"
                                  : "";
    {
        test::StatementLog log(database());
        log.before(QStringLiteral("^BEGIN IMMEDIATE"), [&] { runInAnotherProgram(moveStatements(k)); });
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        k.save(*editor);
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), asked + movedMessage(k, database()));
        EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(log.matching(lookup, false).size(), 1);
    }
    ASSERT_NO_FATAL_FAILURE(
        runInAnotherProgram(QStringLiteral("DELETE FROM %1 WHERE Numer = '2'").arg(QLatin1StringView(k.table))));
    {
        const test::StatementLog log(database());
        refuseToSaveAgain(k, *editor);
        EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(log.matching(lookup, false).size(), 1);
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The same for the settlement window: its document moved meanwhile is named where it went, and,
// deleted there, is missing; the lookup by its identity waits until the write lock is given back.
TEST_F(OverwriteTest, TheSettlementLooksADocumentGoneFromItsNumberUpAfterTheWriteLockIsGivenBack)
{
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    const QString lookup = identityLookup("zadok");
    bool shown = false;
    whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
        shown = true;
        settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
        const struct {
            const char *other;  // what another user's program runs first
            std::string said;
        } cases[] = {
            {"INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (900, 'Zakupy 2', 'R'); "
             "UPDATE zadok SET Indrza = 900, Numer = '2' WHERE Numer = '1'",
             "Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie i jest "
             "teraz dokumentem nr 2 w rejestrze „Zakupy 2”. Zmiany z tego okna nie zostały zapisane: otwórz go tam i wprowadź "
             "je ponownie."},
            {"DELETE FROM zadok WHERE Numer = '2'",
             "Brak dokumentu nr 1 w kartotece dokumentów zakupu. Sprawdź numer dokumentu i spróbuj ponownie."},
        };
        for (const auto &c : cases) {
            runInAnotherProgram(QString::fromUtf8(c.other));
            const test::StatementLog log(database());
            dialogs.clear();
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.said);
            EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
            EXPECT_EQ(log.matching(lookup, false).size(), 1);
        }
        settlement.reject();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

std::string kindName(const ::testing::TestParamInfo<Kind> &p)
{
    std::string name = p.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryEditor, ::testing::ValuesIn(kKinds), kindName);
// The first four: correspondence, purchase and other documents, notes.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryDocumentEditor, ::testing::ValuesIn(kKinds, kKinds + 4), kindName);

}  // namespace
}  // namespace kv::app
