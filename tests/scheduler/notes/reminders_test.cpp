/*
 * Checks which notes are due as reminders, how a status chosen for one is written, how a put-off
 * counts down and which files may serve as the reminder sound. The rule tests insert rows into
 * kvter, read them back with OdczytPrzypomnien for a moment on 5 March 2024 and compare the result
 * as flat strings. The status test hands ZapiszStatus a Reminder read earlier, so the row can
 * change or vanish between the two calls.
 */
#include "scheduler/notes/reminders.h"

#include "platform/db/open_files.h"
#include "platform/ui/scripted_dialogs.h"
#include "scheduler/notes/reminder_sound.h"

#include "notes_fixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

class ReminderRulesTest : public test::NotesFixture {
protected:
    // Inserts a note on the day due() asks about. An indrte of 0 means the fixture's own register.
    // Only number "2" gets a remark, so its text reads "09:00 Telefon - pilne" while that of "1"
    // ends after "Telefon".
    void add(const QString &numer, const QVariant &godz, qint32 indstt, const QVariant &indrnt = {}, qint32 indrte = 0)
    {
        database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok) "
                                    "VALUES (?, ?, '2024-03-05', ?, ?, ?, 'Telefon', ?, 3, 2024)"),
                     {indrte ? indrte : rejestr, numer, godz, indstt, indrnt, numer == u"2" ? QVariant(QStringLiteral("pilne")) : QVariant()});
    }

    // Flattens each reminder to "number|text|status", so one comparison checks the choice of
    // notes, their order and the built text together.
    QStringList due(const QTime &time, const ReminderRules &z)
    {
        QStringList out;
        for (const Reminder &p : OdczytPrzypomnien(database, z, QDateTime(QDate(2024, 3, 5), time)))
            out << p.numer + u'|' + p.tresc + u'|' + p.status;
        return out;
    }
};

TEST_F(ReminderRulesTest, TodaysNotesWithAStatusWhoseTimeHasCome)
{
    database.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (5, 'Spotkanie')"));
    add(QStringLiteral("1"), QStringLiteral("10:00:00"), 1);
    add(QStringLiteral("2"), QStringLiteral("09:00:00"), 2, 5);
    add(QStringLiteral("3"), QStringLiteral("08:00:00"), 99);  // a status the dictionary lacks
    add(QStringLiteral("4"), QVariant(), 1);                   // no time
    ReminderRules z;
    z.indrte = rejestr;
    // One second before 10:00 note 1 is still out. At 10:00 exactly it is in, listed after note 2
    // because the earlier hour comes first, whatever the order of insertion.
    EXPECT_EQ(due(QTime(9, 59, 59), z), QStringList{QStringLiteral("2|09:00 Telefon - pilne|Zrobione")});
    EXPECT_EQ(due(QTime(10, 0), z),
              (QStringList{QStringLiteral("2|09:00 Telefon - pilne|Zrobione"), QStringLiteral("1|10:00 Telefon|Do zrobienia")}));
    EXPECT_EQ(due(QTime(23, 59), z).size(), 2);

    // A filter lists ids, each closed by a semicolon. An empty one filters nothing, so this one is
    // cleared before the kinds are tried alone.
    z.statuses = QStringLiteral("1;");
    EXPECT_EQ(due(QTime(12, 0), z), QStringList{QStringLiteral("1|10:00 Telefon|Do zrobienia")});
    z.statuses.clear();
    z.kinds = QStringLiteral("5;");
    EXPECT_EQ(due(QTime(12, 0), z), QStringList{QStringLiteral("2|09:00 Telefon - pilne|Zrobione")}) << "a note without a kind is left";

    // The background register's notes come with the active one's.
    const qint32 back = addRegister(QStringLiteral("Tło"), QStringLiteral("Numer"), false);
    add(QStringLiteral("9"), QStringLiteral("07:00:00"), 1, {}, back);
    // Note 9 has no kind, so with the kind filter left on it would stay out even once its register
    // is named below.
    z.kinds.clear();
    EXPECT_EQ(due(QTime(12, 0), z).size(), 2);
    z.backgroundRegister = back;
    EXPECT_EQ(due(QTime(12, 0), z).size(), 3);
}

TEST_F(ReminderRulesTest, StatusWritesTheStampAndTellsAMissingNote)
{
    add(QStringLiteral("1"), QStringLiteral("10:00:00"), 1);
    ui::ScriptedDialogs dialogs;
    const lists::ShownRowCommand command =
        noteCommand(database, dialogs, QStringLiteral("AB"), QStringLiteral("Nic nie zostało zmienione."));
    const QList<Reminder> shown =
        OdczytPrzypomnien(database, {rejestr, 0, {}, {}}, QDateTime(QDate(2024, 3, 5), QTime(10, 1)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(ZapiszStatus(command, shown.constFirst(), 2, QDateTime(QDate(2024, 3, 5), QTime(10, 1))),
              NoteChange::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt || ' ' || Datazap FROM kvter")), QStringList{QStringLiteral("2 2024-03-05 10:01:00")});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The Reminder in shown outlives its row, as when a note is deleted elsewhere after it was
    // read. The write then answers Changed and gives one message.
    database.execute(QStringLiteral("DELETE FROM kvter"));
    EXPECT_EQ(ZapiszStatus(command, shown.constFirst(), 1, QDateTime(QDate(2024, 3, 5), QTime(10, 2))),
              NoteChange::Changed);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST(CountdownTest, APutOffOfTenLetsTenTicksPass)
{
    ReminderCountdown o;
    EXPECT_TRUE(o.tick());
    // Ticks 1 to 10 after this answer false, the 11th and 12th true.
    o.setPrzypomnijZa(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(o.tick()) << i;
    EXPECT_TRUE(o.tick());
    EXPECT_TRUE(o.tick());
}

// The reminder sound is a WAV file of samples the sound library plays; the database's own file is
// never read for it, by whatever name.
TEST_F(ReminderRulesTest, AReminderSoundIsAWaveOfSamplesAndNeverAFileOfTheOpenDatabase)
{
    const QString link = dir.file(QStringLiteral("dzwiek.wav"));
    // Without the link its case would end as Missing and say nothing about refusal.
    ASSERT_TRUE(QFile::link(path, link));
    const struct {
        const char *name;
        // Literals holding zero bytes carry an explicit length, since QByteArray would otherwise
        // end at the first zero.
        QByteArray bytes;  // written to a file of its own; none for the names below
        QString path;
        ReminderSound sound;
    } cases[] = {
        {"integer samples", test::waveBytes(), {}, ReminderSound::Playable},
        {"floating-point samples", test::waveBytes(3, 32), {}, ReminderSound::Playable},
        {"the extensible format after a chunk of tags",
         test::waveBytes(0xFFFE, 24, "LIST" + QByteArray("\x04\0\0\0tags", 8)),
         {},
         ReminderSound::Playable},
        {"compressed samples", test::waveBytes(0x55, 0), {}, ReminderSound::NotSound},
        {"a RIFF file of another kind", QByteArray("RIFF\x08\0\0\0AVI LIST", 16), {}, ReminderSound::NotSound},
        {"a text", "{\\rtf1 Wzór}", {}, ReminderSound::NotSound},
        {"an empty file", "", {}, ReminderSound::NotSound},
        {"no such file", {}, dir.file(QStringLiteral("brak.wav")), ReminderSound::Missing},
        {"the database's file", {}, path, ReminderSound::Refused},
        {"the database's file by a link", {}, link, ReminderSound::Refused},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString file = c.path;
        // The empty path, not empty bytes, marks a case to be written, so "an empty file" still
        // gets a real file.
        if (file.isEmpty()) {
            file = dir.file(QStringLiteral("plik%1.wav").arg(++n));
            test::writeFile(file, c.bytes);
        }
        EXPECT_EQ(checkReminderSound(file), c.sound);
        const QString message = reminderSoundMessage(file, c.sound);
        EXPECT_EQ(message.isEmpty(), c.sound == ReminderSound::Playable);
        EXPECT_TRUE(message.isEmpty() || message.contains(file));
    }
    EXPECT_EQ(reminderSoundMessage(link, ReminderSound::Refused), db::openDatabaseFileMessage(link));
}

}  // namespace
