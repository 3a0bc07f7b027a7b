#include "entry_fixture.h"

#include <QProcess>
#include <QSet>

#include <csignal>

namespace kv::registers::test {
namespace {

class EntryProcessTest : public EntryFixture {
protected:
    QString path() const { return dir.file(QStringLiteral("firma.kvb")); }
};

// Two programs saving into one register at once never take one number twice.
TEST_F(EntryProcessTest, TwoProcessesSavingAtOnceTakeDistinctNumbers)
{
    d.close();
    QList<QProcess *> savers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(KV_KOR_SAVER), {path(), QStringLiteral("1"), QStringLiteral("200")});
        savers << p;
    }
    for (QProcess *p : savers) {
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    d.open(path());
    const QStringList numbers = column(QStringLiteral("SELECT Numer FROM kvkor WHERE Indrko = 1"));
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 400);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT max(NumerVal) FROM kvkor WHERE Indrko = 1")).toInt(), 400);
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
