#pragma once

// Two users correct one stored row, each in an editor of the program: the program started on a
// company database with one stored row of each kind, the row opened for correction and typed
// into, and another user's program (a process of its own) writing into the file meanwhile.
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
// The same where another row is stored under the deleted row's number now.
std::string replacedQuestion(const Kind &k)
{
    const QString another = QString::fromLatin1(k.table) == u"kvter" ? QStringLiteral(", a pod jej numerem zapisano inną notatkę. ")
                                                                     : QStringLiteral(", a pod jego numerem zapisano inny dokument. ");
    return QString::fromStdString(deletedQuestion(k)).replace(QStringLiteral(" w tym oknie. "), QStringLiteral(" w tym oknie") + another).toStdString();
}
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
    void refuseToSaveAgain(const Kind &k, QWidget &editor, const std::string &question)
    {
        dialogs.clear();
        dialogs.queue(ui::Button::No);
        k.save(editor);
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question);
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


}  // namespace
}  // namespace kv::app
