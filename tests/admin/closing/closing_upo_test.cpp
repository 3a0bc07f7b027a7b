// A closed day of the other-documents group, as the saves and deletes of its documents see it.

#include "registers/other/document.h"
#include "registers/other/document_save.h"

#include "closing_texts.h"
#include "other_fixture.h"

namespace kv::registers::test {
namespace {

class UpoClosingTest : public UpoFixture {
protected:
    // The refusal of the checks or of the save; nothing when the document was saved.
    std::optional<UpoRefusal> save(const UpoSaveInput &in)
    {
        if (std::optional<UpoRefusal> refusal = checkUpoDocument(d, dialogs, in))
            return refusal;
        const UpoSaveResult r = saveUpoDocument(d, dialogs, in);
        return r.saved ? std::nullopt : r.refusal;
    }
    UpoSaveInput moved()
    {
        UpoSaveInput in = input(QStringLiteral("1"));
        in.isNew = false;
        in.staryNumer = QStringLiteral("1");
        in.doc = *readUpoDocument(d, 1, QStringLiteral("1"));
        in.doc.Data = QDate(2024, 4, 2);
        return in;
    }
};

TEST_F(UpoClosingTest, AClosedDayStopsNewDocumentsEditsAndDeletesOfItsMonthUntilReopened)
{
    addDocument(1, QStringLiteral("1"));
    addDocument(2, QStringLiteral("1"));
    EXPECT_EQ(closing::setDayClosed(d, QStringLiteral("U"), QDate(2024, 3, 5), true), 2);

    UpoSaveInput fresh = input(QStringLiteral("2"));
    fresh.doc.Data = QDate(2024, 3, 20);
    std::optional<UpoRefusal> refusal = save(fresh);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, closing::kClosedMonthSave);
    refusal = save(moved());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, closing::closedEditText(QStringLiteral("Dokument"), QStringLiteral("1")));
    EXPECT_EQ(remove(QStringLiteral("1")), DocumentDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.last().text, closing::kClosedDelete);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo WHERE Data = '2024-03-05'")), 2);

    closing::setDayClosed(d, QStringLiteral("U"), QDate(2024, 3, 5), false);
    EXPECT_FALSE(save(moved()));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Data FROM kvupo WHERE Indrup = 1 AND Numer = '1'")).toString(), u"2024-04-02");
    fresh.earlierAgreed = QDate(2024, 4, 2);  // before the document just moved: the user said yes
    EXPECT_FALSE(save(fresh));
    EXPECT_EQ(remove(QStringLiteral("2")), DocumentDeleteOutcome::Deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 2);
}

}  // namespace
}  // namespace kv::registers::test
