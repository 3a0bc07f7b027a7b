/*
 * Checks that the markers dictionary works on one set of the swwks table at a time. UstawProgram
 * picks the set, and listing, adding and deleting then touch that set alone. A code is unique
 * within its set but may recur in another, which the test shows by storing the same code under ZA
 * and Z2 and then deleting just one of them.
 */
#include "dictionary_fixture.h"

namespace kv::dictionaries::test {
namespace {

constexpr int kMarkerName = 1;

TEST_F(DictionaryTest, MarkersKeepToTheirSet)
{
    DictionaryStore s = store(QStringLiteral("sloSWWKS"));
    s.load();
    // The set in force before UstawProgram has been called.
    EXPECT_EQ(s.set(), QStringLiteral("KV"));
    for (const QString &set : {QStringLiteral("ZA"), QStringLiteral("Z2")}) {
        s.UstawProgram(set, QStringLiteral("Wyróżniki ") + set);
        EXPECT_EQ(s.caption(), QStringLiteral("Wyróżniki ") + set);
        EXPECT_TRUE(s.rows().isEmpty());
        s.Nowy();
        s.setValue(0, QStringLiteral("A'1"));
        s.setValue(kMarkerName, QString(QStringLiteral("Marker ") + set));
        ASSERT_TRUE(s.Zapisz());
        EXPECT_EQ(s.rows().size(), 1);
        EXPECT_EQ(s.values().at(kMarkerName).toString(), QStringLiteral("Marker ") + set);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swwks WHERE Indwks = 'A''1'")).toInt(), 2);

    // A second code in one set is refused under the caption shown.
    s.Nowy();
    s.setValue(0, QStringLiteral("A'1"));
    s.setValue(kMarkerName, QStringLiteral("Drugi"));
    EXPECT_FALSE(s.Zapisz());
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.last().text, kDuplicateMessage);
    dialogs.clear();

    // Narrowing to another set drops the change without a question.
    s.UstawProgram(QStringLiteral("ZA"), QString());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(s.caption(), QStringLiteral("Wyróżniki Z2"));
    EXPECT_EQ(s.state(), FrameState::Viewing);
    EXPECT_EQ(s.values().at(kMarkerName).toString(), QStringLiteral("Marker ZA"));

    s.Usun();
    EXPECT_TRUE(s.rows().isEmpty());
    // One row is left in the whole table, so this unfiltered query can only return the marker of
    // the other set.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Indprg FROM swwks")).toString(), QStringLiteral("Z2"));

    // Another database: the window stays on its set.
    s.UstawProgram(QStringLiteral("Z2"), QString());
    s.BaseChange();
    EXPECT_EQ(s.set(), QStringLiteral("Z2"));
    EXPECT_EQ(s.rows().size(), 1);
}

}  // namespace
}  // namespace kv::dictionaries::test
