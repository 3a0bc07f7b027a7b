#include "entry_fixture.h"

#include <QProcess>
#include <QSet>

#include <csignal>
#include <cstdio>
#include <utility>

namespace kv::registers::test {
namespace {

class EntryProcessTest : public EntryFixture {
protected:
    QString path() const { return dir.file(QStringLiteral("firma.kvb")); }

    // Another program saves one entry into register 1 while this one waits on a question; the
    // milliseconds its save took. Had this program kept the write lock, it would wait out its
    // busy timeout of a minute and fail.
    double saveFromAnotherProgram()
    {
        QProcess saver;
        saver.start(QStringLiteral(KV_KOR_SAVER), {path(), QStringLiteral("1"), QStringLiteral("1")});
        EXPECT_TRUE(saver.waitForFinished(300000));
        EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
        const QByteArray out = saver.readAllStandardOutput().trimmed();
        EXPECT_TRUE(out.startsWith("saved ")) << out.toStdString();
        const double ms = out.mid(6).toDouble();
        std::printf("the other program's save took %.1f ms while this one waited on a question\n", ms);
        return ms;
    }

    // Another program with entry 1 of register 1 loaded for correction by user JK, who types
    // `subject` and answers the questions of its saves from `answers`.
    void loadInAnotherProgram(QProcess &other, const QString &subject, const QString &answers)
    {
        other.start(QStringLiteral(KV_KOR_SAVER),
                    {path(), QStringLiteral("1"), QStringLiteral("correct"), QStringLiteral("1"), subject, answers});
        ASSERT_TRUE(other.waitForReadyRead(60000)) << other.readAllStandardError().toStdString();
        ASSERT_EQ(other.readLine().trimmed(), QByteArray("loaded"));
    }
    // Its save: the questions it asked and "saved" or "kept", one a line.
    static std::string saveInAnotherProgram(QProcess &other)
    {
        other.write("save\n");
        QStringList said;
        while (said.isEmpty() || said.last().startsWith(u"asked ")) {
            if (!other.canReadLine() && !other.waitForReadyRead(60000))
                break;
            while (other.canReadLine())
                said << QString::fromUtf8(other.readLine().trimmed());
        }
        return said.join(u'\n').toStdString();
    }
    static void finish(QProcess &other)
    {
        other.closeWriteChannel();
        EXPECT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    }
    KorEntryForm loadHere(const QString &subject)
    {
        KorEntryForm f;
        f.correction = true;
        f.loaded = readKorEntryVersion(d, 1, QStringLiteral("1"));
        f.entry = *readKorEntry(d, 1, QStringLiteral("1"));
        f.staryNumer = QStringLiteral("1");
        f.entry.Dotyczy = subject;
        f.changed = true;
        return f;
    }
    QString subject()
    {
        return d.scalar(QStringLiteral("SELECT Dotyczy || ' ' || Indoso FROM kvkor WHERE Indrko = 1 AND Numer = '1'"))
            .toString();
    }
};

const QString kOwnQuestion = QStringLiteral("Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?");

// Two users correct one entry in two programs, in both orders. The first correction is saved as
// any correction; the second program is told that the other user saved the entry since it was
// opened, and keeps the first correction unless its user answers "Tak".
TEST_F(EntryProcessTest, TheFirstOfTwoCorrectionsSurvivesUnlessTheSecondUserWritesOverIt)
{
    addEntry(1, QStringLiteral("1"), {{QStringLiteral("Dotyczy"), QStringLiteral("Umowa")}});
    const QString askJK =
        QStringLiteral("Dokument nr 1 został zapisany przez innego użytkownika (JK) dnia 20.03.2024 o godz. 15:30, "
                       "po otwarciu go w tym oknie. Zapisać dokument i zastąpić zmiany tego użytkownika?");
    const QString askAD =
        QStringLiteral("Dokument nr 1 został zapisany przez innego użytkownika (AD) dnia 20.03.2024 o godz. 16:10, "
                       "po otwarciu go w tym oknie. Zapisać dokument i zastąpić zmiany tego użytkownika?");

    // The other program saves first; this one is asked, "Nie" and then "Tak".
    {
        QProcess other;
        ASSERT_NO_FATAL_FAILURE(loadInAnotherProgram(other, QStringLiteral("Poprawka JK"), QStringLiteral("T")));
        const KorEntryForm mine = loadHere(QStringLiteral("Poprawka AD"));
        EXPECT_EQ(saveInAnotherProgram(other), QString(u"asked " + kOwnQuestion + u"\nsaved").toStdString());
        finish(other);
        dialogs.queue(ui::Button::No);
        EXPECT_FALSE(save(1, mine).ok);
        EXPECT_EQ(dialogs.messages(), QStringList{askJK});
        EXPECT_EQ(subject(), u"Poprawka JK JK");
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        EXPECT_TRUE(save(1, mine).written);
        EXPECT_EQ(dialogs.messages(), QStringList{askJK});
        EXPECT_EQ(subject(), u"Poprawka AD AD");
    }
    // This program saves first; the other one is asked, "Nie" and then "Tak".
    {
        QProcess other;
        ASSERT_NO_FATAL_FAILURE(loadInAnotherProgram(other, QStringLiteral("Druga poprawka JK"), QStringLiteral("NT")));
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        KorSaveServices later = services();
        later.now = QDateTime(QDate(2024, 3, 20), QTime(16, 10));
        EXPECT_TRUE(ZapiszDokument(later, reg(1), loadHere(QStringLiteral("Druga poprawka AD"))).written);
        EXPECT_EQ(dialogs.messages(), QStringList{kOwnQuestion});
        EXPECT_EQ(saveInAnotherProgram(other), QString(u"asked " + askAD + u"\nkept").toStdString());
        EXPECT_EQ(subject(), u"Druga poprawka AD AD");
        EXPECT_EQ(saveInAnotherProgram(other), QString(u"asked " + askAD + u"\nsaved").toStdString());
        finish(other);
        EXPECT_EQ(subject(), u"Druga poprawka JK JK");
    }
}

// While the save asks whether to save a date earlier than the last entry's, or a changed entry,
// it holds no lock: another program saves at once. Under the lock the save sees the later entry
// the other program saved and asks again about the new last date.
TEST_F(EntryProcessTest, AnotherProgramSavesAtOnceWhileAQuestionWaits)
{
    addEntry(1, QStringLiteral("1"), {{QStringLiteral("Data"), QStringLiteral("2024-03-04")}});
    int saves = 0;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        EXPECT_EQ(d.transactionDepth(), 0);
        saveFromAnotherProgram();
        ++saves;
    });
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Yes);
    const KorSaveResult earlier = save(1, form(QStringLiteral("1"), QDate(2024, 3, 1)));
    ASSERT_TRUE(earlier.ok) << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(saves, 2);
    const QStringList asked = dialogs.messages();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(0).endsWith(u"Ostatni dokument zapisano w dniu: 04.03.2024. Zapisać dokument?"));
    EXPECT_TRUE(asked.at(1).endsWith(u"Ostatni dokument zapisano w dniu: 05.03.2024. Zapisać dokument?"));
    EXPECT_EQ(earlier.number, u"4");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    KorEntryForm correction = form(QStringLiteral("1"), QDate(2024, 3, 4));
    correction.correction = true;
    correction.staryNumer = QStringLiteral("1");
    correction.entry.Dotyczy = QStringLiteral("Poprawione");
    ASSERT_TRUE(save(1, correction).ok);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?")});
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(field(1, QStringLiteral("1"), QStringLiteral("Dotyczy")).toString(), u"Poprawione");
    EXPECT_EQ(count("kvkor"), 5);
}

// While the save waits on its question it holds no lock: another program moves an entry into
// another register, closes a month and copies the database, each at once and each done.
TEST_F(EntryProcessTest, AnotherProgramMovesClosesAndCopiesWhileAQuestionWaits)
{
    addRegister(3, QStringLiteral("Archiwum"), QStringLiteral("W"));
    addEntry(1, QStringLiteral("1"), {{QStringLiteral("Data"), QStringLiteral("2024-03-04")}});
    addEntry(2, QStringLiteral("1"), {{QStringLiteral("Data"), QStringLiteral("2024-01-15")}, {QStringLiteral("Miesiac"), 1}});
    addEntry(2, QStringLiteral("2"), {{QStringLiteral("Data"), QStringLiteral("2024-03-02")}});
    const QString copy = dir.file(QStringLiteral("kopia.kvb"));
    const auto work = [this](const QStringList &arguments) {
        QProcess worker;
        worker.start(QStringLiteral(KV_OFFICE_WORKER), QStringList{path()} + arguments);
        EXPECT_TRUE(worker.waitForFinished(300000));
        EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();
        const QByteArray out = worker.readAllStandardOutput().trimmed();
        EXPECT_TRUE(out.startsWith("done ")) << out.toStdString();
        const double ms = out.mid(5).toDouble();
        std::printf("the other program's %s took %.1f ms while this one waited on a question\n",
                    arguments.first().toUtf8().constData(), ms);
        return ms;
    };
    bool worked = false;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        EXPECT_EQ(d.transactionDepth(), 0);
        if (std::exchange(worked, true))
            return;
        work({QStringLiteral("move"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")});
        work({QStringLiteral("close"), QStringLiteral("1"), QStringLiteral("2024")});
        work({QStringLiteral("backup"), copy});
    });
    dialogs.queue(ui::Button::Yes);
    const KorSaveResult earlier = save(1, form(QStringLiteral("1"), QDate(2024, 3, 1)));
    ASSERT_TRUE(earlier.ok) << dialogs.messages().join(u'|').toStdString();
    EXPECT_TRUE(worked);
    EXPECT_EQ(count("kvkor WHERE Indrko = 3"), 1);
    EXPECT_EQ(count("kvkor WHERE Indrko = 2"), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT wskzam FROM kvkor WHERE Indrko = 2 AND Numer = '1'")).toInt(), -1);
    db::Database copied;
    copied.open(copy);
    EXPECT_EQ(copied.scalar(QStringLiteral("SELECT COUNT(*) FROM kvkor WHERE Indrko = 3")).toInt(), 1);
    EXPECT_EQ(copied.scalar(QStringLiteral("SELECT COUNT(*) FROM kvkor WHERE Indrko = 1")).toInt(), 1);
}

// Two programs saving into one register at once never take one number twice.
TEST_F(EntryProcessTest, TwoProcessesSavingAtOnceTakeDistinctNumbers)
{
    d.close();
    QList<QProcess *> savers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(KV_KOR_SAVER), {path(), QStringLiteral("1"), QStringLiteral("150")});
        savers << p;
    }
    for (QProcess *p : savers) {
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    EXPECT_TRUE(db::checkDatabase(path()).isEmpty());
    d.open(path());
    const QStringList numbers = column(QStringLiteral("SELECT Numer FROM kvkor WHERE Indrko = 1"));
    EXPECT_EQ(numbers.size(), 300);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 300);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT max(NumerVal) FROM kvkor WHERE Indrko = 1")).toInt(), 300);
}

// A program killed after it wrote the entry, its attachment row and the link in the entry it
// answers, before its commit, leaves none of them.
TEST_F(EntryProcessTest, AProcessKilledBeforeItsCommitLeavesNothing)
{
    setOptions(1, QStringLiteral("Odpowiedz = -1"));
    addEntry(2, QStringLiteral("A"));
    d.close();
    QProcess saver;
    saver.start(QStringLiteral(KV_KOR_SAVER), {path(), QStringLiteral("1"), QStringLiteral("hang"), QStringLiteral("2#A")});
    ASSERT_TRUE(saver.waitForStarted());
    QByteArray out;
    while (!out.contains("ready") && saver.waitForReadyRead(60000))
        out += saver.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << saver.readAllStandardError().toStdString();
    ::kill(pid_t(saver.processId()), SIGKILL);
    ASSERT_TRUE(saver.waitForFinished(60000));
    EXPECT_EQ(saver.exitStatus(), QProcess::CrashExit);

    EXPECT_TRUE(db::checkDatabase(path()).isEmpty());
    d.open(path());
    EXPECT_EQ(count("kvkor"), 1);
    EXPECT_EQ(count("dblnk"), 0);
    EXPECT_TRUE(field(2, "A", "WymIndrko").isNull());
}

}  // namespace
}  // namespace kv::registers::test
