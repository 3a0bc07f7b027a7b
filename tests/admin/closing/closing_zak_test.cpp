// A closed day of the purchase group, as the saves and deletes of its documents see it.

#include "registers/purchase/document_save.h"

#include "closing_texts.h"
#include "purchase_fixture.h"

namespace kv::registers::test {
namespace {

// ctx holds pointers to the fixture's database and dialogs, so one context serves the saves and
// the deletes, and a queued answer or a shown message is the same for both.
class ZakClosingTest : public ZakFixture {
protected:
    ZakClosingTest()
    {
        // The test dates documents in March and moves one to April, so both months have a row
        // here.
        d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2024), (4, 2024)"));
        ctx.database = &d;
        ctx.dialogs = &dialogs;
        ctx.title = QStringLiteral("Korvelin");
        ctx.reg = {1, QStringLiteral("Zakupy VAT"), false, false, false, false, true, false};
        ctx.userSymbol = QStringLiteral("AD");
        ctx.now = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
    }
    // Dated 20 March, not the closed 5 March, so a refusal of this document shows that closing one
    // day stops its whole month.
    ZakDocument newDocument(const QString &numdok)
    {
        ZakDocument doc;
        doc.number = QStringLiteral("0");
        doc.data = QDate(2024, 3, 20);
        doc.inddok = QStringLiteral("FV");
        doc.numdok = numdok;
        doc.datawyst = doc.data;
        doc.subject = QStringLiteral("Papier");
        doc.indwal = QStringLiteral("PLN");
        doc.kontrIndkon = 1;
        return doc;
    }
    ZakDeleteResult remove(const QString &numer)
    {
        // Queued before the call, so a question raised during the delete finds its answer.
        dialogs.queue(ui::Button::Yes);
        return deleteDocument(shownRow(1, numer), ctx);
    }

    ZakSaveContext ctx;
};

TEST_F(ZakClosingTest, AClosedDayStopsNewDocumentsEditsAndDeletesOfItsMonthUntilReopened)
{
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Dotyczy"), QStringLiteral("Papier")}});
    addDocument(3, QStringLiteral("1"));
    // Two documents lie on 5 March, one in register 1 and one in register 3; the count of 2 shows
    // that the group spans both.
    EXPECT_EQ(closing::setDayClosed(d, QStringLiteral("Z"), QDate(2024, 3, 5), true), 2);

    ZakDocument fresh = newDocument(QStringLiteral("FV/20"));
    EXPECT_FALSE(ZapiszDokument(fresh, ctx).saved);
    EXPECT_EQ(dialogs.last().text, closing::kClosedMonthSave);
    ZakDocument moved = *readDocument(d, 1, QStringLiteral("1"), zakRateRows(d));
    // The new date lies in open April, so the refusal comes from the stored March date.
    moved.data = QDate(2024, 4, 2);
    EXPECT_FALSE(ZapiszDokument(moved, ctx).saved);
    EXPECT_EQ(dialogs.last().text, closing::closedEditText(QStringLiteral("Dokument"), QStringLiteral("1")));
    EXPECT_EQ(remove(QStringLiteral("1")), ZakDeleteResult::Nothing);
    EXPECT_EQ(dialogs.last().text, closing::kClosedDelete);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Data = '2024-03-05'")).toInt(), 2);

    closing::setDayClosed(d, QStringLiteral("Z"), QDate(2024, 3, 5), false);
    // Leaves only this save's messages for the failure output.
    dialogs.clear();
    EXPECT_TRUE(ZapiszDokument(moved, ctx).saved) << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Data FROM zadok WHERE Indrza = 1 AND Numer = '1'")).toString(), u"2024-04-02");
    fresh = newDocument(QStringLiteral("FV/20"));
    dialogs.queue(ui::Button::Yes);  // dated before the document moved into April
    ASSERT_TRUE(ZapiszDokument(fresh, ctx).saved) << dialogs.messages().join(u'|').toStdString();
    // Uses the number held after the save, since newDocument starts with "0".
    EXPECT_EQ(remove(fresh.number), ZakDeleteResult::Deleted);
    // Three documents less the deleted one: the moved one and register 3's remain.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok")).toInt(), 2);
}

}  // namespace
}  // namespace kv::registers::test
