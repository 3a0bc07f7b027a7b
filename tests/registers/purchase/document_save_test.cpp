// The editor's amounts and dates, the save, the delete and the notice of a purchase document.
#include "registers/purchase/document_save.h"

#include "core/clock.h"
#include "core/period_check.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_notice.h"
#include "shell/numbering.h"

#include "purchase_fixture.h"

#include <QProcess>
#include <QUrlQuery>

#include <cstdio>

namespace kv::registers::test {
namespace {

// Runs the purchase document code twice over: the pure rules for amounts, dates and notices by
// direct calls, the save and the delete against a real database. ZakSaveTest fills that database
// with periods, rates and a number template, hands out a complete document and holds the shared
// ctx. A test plays the user by queueing button answers before the call, in the order in which the
// questions will come, then compares the messages shown and the rows stored. Handlers run while a
// question is open change the data from a second connection or process, which proves what is read
// again once the write lock is held.
Money pln(qint64 cents) { return Money::fromCents(cents); }

// The flag of rateRowChanged tells which amount was edited: true works out the VAT from net and
// rate, false keeps the VAT and renews only the gross. It sees one row and not the document, so
// rateTotals has to follow once the rows are done.
TEST(ZakAmounts, VatGrossAndTotalsOfTheRateRows)
{
    struct Case {
        qint64 netCents;
        qint64 ratePercent;
        qint64 vatCents;
    };
    // One rounding, half away from zero, to hundredths.
    for (const Case c : {Case{100000, 23, 23000}, Case{1005, 23, 231}, Case{250, 7, 18}, Case{-1005, 23, -231}, Case{0, 23, 0}}) {
        ZakRateRow r;
        r.rate = Money::fromUnits(c.ratePercent);
        r.net = pln(c.netCents);
        // Traced: 10.05 at 23 % is 2.3115 and gives 2.31; 2.50 at 7 % is exactly 0.175, and the
        // half goes up to 0.18; -10.05 mirrors the first with -2.31, so the sign does not change
        // the size of the result.
        rateRowChanged(r, true);
        EXPECT_EQ(r.vat, pln(c.vatCents)) << c.netCents << " at " << c.ratePercent;
        // A net of zero still gets a VAT of 0, but its gross has no value at all, so the two
        // branches cannot share one comparison.
        if (c.netCents == 0)
            EXPECT_FALSE(r.gross);  // a gross of 0 stays empty
        else
            EXPECT_EQ(r.gross, pln(c.netCents + c.vatCents));
    }

    ZakDocument doc;
    doc.rates = {ZakRateRow{QStringLiteral("23"), Money::fromUnits(23), {}, {}, {}, {}},
                 ZakRateRow{QStringLiteral("8"), Money::fromUnits(8), {}, {}, {}, {}}};
    doc.rates[0].net = pln(100000);
    rateRowChanged(doc.rates[0], true);
    doc.rates[1].net = pln(10000);
    rateRowChanged(doc.rates[1], true);
    // Net 1000.00 + 100.00 = 1100.00, VAT 230.00 + 8.00 = 238.00, gross 1338.00.
    rateTotals(doc);
    EXPECT_EQ(doc.net, pln(110000));
    EXPECT_EQ(doc.vat, pln(23800));
    EXPECT_EQ(doc.gross, pln(133800));

    // A VAT typed by hand stays until the net changes.
    doc.rates[1].vat = pln(500);
    // With false the 5.00 survives although 8 % of 100.00 would be 8.00, and the gross follows the
    // typed figure: 100.00 + 5.00 = 105.00.
    rateRowChanged(doc.rates[1], false);
    EXPECT_EQ(doc.rates[1].vat, pln(500));
    EXPECT_EQ(doc.rates[1].gross, pln(10500));
    doc.rates[1].net = pln(20000);
    // A changed net drops the typed VAT: 8 % of 200.00 is 16.00 again.
    rateRowChanged(doc.rates[1], true);
    EXPECT_EQ(doc.rates[1].vat, pln(1600));
    // A missing VAT counts as zero in the sum and does not make the gross empty.
    EXPECT_EQ(grossTotal(pln(1000), std::nullopt), pln(1000));
}

TEST(ZakDates, DueDateDaysAndTheVatMonth)
{
    // The days come as the text of an editor box, so the function has to cope with words as well
    // as numbers; without a start date there is no due date at all.
    EXPECT_EQ(dueDateFromDays(QDate(2024, 3, 1), QStringLiteral("14")), QDate(2024, 3, 15));
    EXPECT_EQ(dueDateFromDays(QDate(2024, 3, 1), QStringLiteral("dni")), QDate(2024, 3, 1));  // no leading number: 0
    EXPECT_FALSE(dueDateFromDays(QDate(), QStringLiteral("14")));
    EXPECT_EQ(daysFromDueDate(QDate(2024, 3, 1), QDate(2024, 3, 31)), 30);
    // 20 February lies before 1 March, which would be a negative number of days; the function
    // returns no value instead.
    EXPECT_FALSE(daysFromDueDate(QDate(2024, 3, 1), QDate(2024, 2, 20)));  // the days stay as they were
    EXPECT_EQ(str(vatPeriodCode(QDate(2024, 3, 5))), "3.2024");
    // The code keeps the month without a leading zero, as in 3.2024, and the text for display pads
    // it to 03.2024; the two forms are not interchangeable when compared as strings.
    EXPECT_EQ(str(vatPeriodText(QStringLiteral("3.2024"))), "03.2024");
    EXPECT_EQ(vatPeriodSplit(QStringLiteral("11.2023")), (std::pair{11, 2023}));
    // Slashes of both numbers turn into hyphens, since they would otherwise split the file name
    // into folders. The page index counts from 0 and the name from 1, so index 0 ends in s1.
    EXPECT_EQ(str(zakScanFileName(2, QStringLiteral("7/03/2024"), QStringLiteral("FV/12"), 0)), "zak2_7-03-2024_FV-12_s1");
    // An empty document number drops out together with its separator, which leaves no double
    // underscore before s3.
    EXPECT_EQ(str(zakScanFileName(2, QStringLiteral("7/03/2024"), QString(), 2)), "zak2_7-03-2024_s3");
    EXPECT_EQ(str(approvalStamp(QStringLiteral("AD"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)))), "AD 05.03.2024 09:07");
    EXPECT_EQ(str(closeQuestion(QStringLiteral("Faktura VAT"), QStringLiteral("7"))),
              "Dokument: Faktura VAT Nr 7 został zmieniony. Zapisać zmiany?");
    // No department: the box is cleared too, so no notice goes without an address.
    EXPECT_FALSE(noticeBoxFor(false, QStringLiteral("a@b.pl"), true).ticked);
    // With a department and a usable address the user's own tick is kept as it was, on or off, and
    // the box stays enabled either way.
    EXPECT_TRUE(noticeBoxFor(true, QStringLiteral("a@b.pl"), true).ticked);
    EXPECT_FALSE(noticeBoxFor(true, QStringLiteral("a@b.pl"), false).ticked);
    EXPECT_TRUE(noticeBoxFor(true, QStringLiteral("a@b.pl"), false).enabled);
    // A text that is no e-mail address disables the box even when it was ticked before.
    EXPECT_FALSE(noticeBoxFor(true, QStringLiteral("sekretariat"), true).enabled);
}

// Common ground of the save and delete tests. Google Test builds a new object for each test, so a
// test may change ctx, the templates or the periods without affecting the next one.
class ZakSaveTest : public ZakFixture {
protected:
    ZakSaveTest()
    {
        // Only February and March 2024 are defined periods. The tests rely on the gap: a document
        // dated in May is refused, and removing the March row makes March undefined too.
        d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (2, 2024), (3, 2024)"));
        // Three rates give three rate rows per document. The tests address them by position, 23 %
        // at index 0 and 8 % at index 1, so a change of these rates has to be followed there.
        d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8), ('zw', 0)"));
        // Payment form 2 settles a document at once; form 1, which newDocument uses, stays unpaid.
        d.execute(QStringLiteral("UPDATE swfpl SET AutoRozlicz = -1 WHERE Indfpl = 2"));
        // With this template and numbering by month, the first March document becomes 1/03/2024.
        // Many expected numbers below are built from it.
        d.execute(QStringLiteral("UPDATE swrza SET NumSzablon = 'Numer/Miesiąc/Rok[4]', NumMiesieczna = -1"));
        ctx.database = &d;
        ctx.dialogs = &dialogs;
        ctx.title = QStringLiteral("Korvelin");
        ctx.reg = {1, QStringLiteral("Zakupy VAT"), true, true, true, false, true, false};
        ctx.userSymbol = QStringLiteral("AD");
        // A fixed moment keeps the stored time stamps predictable; the lock test below expects its
        // stamp exactly one minute after this one.
        ctx.now = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
        // Nobody is kept waiting for the write lock while a question waits here.
        dialogs.onShown([this](const ui::ScriptedDialogs::Shown &shown) {
            EXPECT_EQ(d.transactionDepth(), 0) << str(shown.text);
        });
    }

    // A complete new document of 1 230,00 at 23 %.
    ZakDocument newDocument()
    {
        ZakDocument doc;
        doc.number = QStringLiteral("0/03/2024");  // as proposed; the locked box takes a number afresh
        doc.data = QDate(2024, 3, 10);
        doc.inddok = QStringLiteral("FV");
        doc.numdok = QStringLiteral("FV/77");
        doc.datawyst = QDate(2024, 3, 9);
        doc.datasprz = QDate(2024, 3, 9);
        doc.subject = QStringLiteral("Papier");
        doc.indfpl = 1;
        doc.dni = QStringLiteral("14");
        // The 14 days run from the issue date: 9 March + 14 = 23 March, not from the document date
        // of 10 March.
        doc.terplat = QDate(2024, 3, 23);
        doc.indwal = QStringLiteral("PLN");
        doc.kontrIndkon = 1;
        doc.kontrNazkon = QStringLiteral("Acme Sp. z o.o.");
        // One row for each defined rate, with only the first filled: 1000.00 net, 230.00 VAT. The
        // empty rows matter, as the save is expected to leave them out.
        doc.rates = zakRateRows(d);
        doc.rates[0].net = pln(100000);
        rateRowChanged(doc.rates[0], true);
        rateTotals(doc);
        return doc;
    }

    // Reads one stored column of a document in register 1. A column name cannot be bound as a
    // parameter, so it is joined into the statement and must be a literal from a test; the number
    // is bound.
    QVariant field(const QString &number, const QString &column)
    {
        return d.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM zadok WHERE Indrza = 1 AND Numer = ?"), {number});
    }
    qint64 count(const QString &table) { return d.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong(); }

    ZakSaveContext ctx;
};

// Each case spoils one field of a good document and expects one message, the refusal and the field
// that gets the focus. The message list is compared whole, so a second message after the first
// fault would fail as well.
TEST_F(ZakSaveTest, ChecksRunInOrderAndSendTheUserBack)
{
    struct Case {
        const char *name;
        std::function<void(ZakDocument &)> spoil;
        const char *message;
        ZakField focus;
    };
    const Case cases[] = {
        {"no number", [](ZakDocument &doc) { doc.number = QStringLiteral("?"); }, "Wprowadź lp rejestru i spróbuj ponownie.", ZakField::Numer},
        {"no document number", [](ZakDocument &doc) { doc.numdok.clear(); }, "Wprowadź numer dokumentu i spróbuj ponownie.",
         ZakField::Numdok},
        {"no date", [](ZakDocument &doc) { doc.data = QDate(); }, "Wprowadź datę dokumentu i spróbuj ponownie.", ZakField::Data},
        {"no issue date", [](ZakDocument &doc) { doc.datawyst = QDate(); }, "Wprowadź datę wystawienia dokumentu i spróbuj ponownie.",
         ZakField::Datawyst},
        {"no seller", [](ZakDocument &doc) { doc.kontrIndkon = 0; },
         "Dokument nie ma wybranego sprzedawcy (kontrahenta). Wybierz kontrahenta i spróbuj ponownie.", ZakField::Seller},
        {"no currency", [](ZakDocument &doc) { doc.indwal.clear(); }, "Dokument nie ma określonej waluty. Uzupełnij dane i spróbuj ponownie",
         ZakField::Indwal},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // A fresh document for each case keeps the fault of the last one from speaking first.
        ZakDocument doc = newDocument();
        doc.number = QStringLiteral("1/03/2024");
        // With an editable box the typed number is checked and kept. In a locked box the text "?"
        // would be replaced by a number taken afresh, and the first case would find nothing to
        // refuse.
        doc.numberEditable = true;
        c.spoil(doc);
        const ZakSaveResult r = ZapiszDokument(doc, ctx);
        EXPECT_FALSE(r.saved) << c.name;
        EXPECT_EQ(r.focus, c.focus) << c.name;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)}) << c.name;
    }
    // Several faults: the first of the order speaks.
    dialogs.clear();
    ZakDocument doc = newDocument();
    // An empty number is refused even while the box is locked, although other text in a locked box
    // is simply replaced.
    doc.number.clear();
    doc.datawyst = QDate();
    doc.kontrIndkon = 0;
    ZapiszDokument(doc, ctx);
    EXPECT_EQ(dialogs.messages(), QStringList{"Wprowadź lp rejestru i spróbuj ponownie."});

    // A month outside the periods, a closed month, no subject (No), no payment form.
    dialogs.clear();
    doc = newDocument();
    doc.number = QStringLiteral("1/05/2024");
    doc.numberEditable = true;
    // The document date decides the period. The issue and sale dates remain in March, which is
    // defined, and do not help.
    doc.data = QDate(2024, 5, 1);
    EXPECT_FALSE(ZapiszDokument(doc, ctx).saved);
    EXPECT_TRUE(dialogs.messages().value(0).startsWith("Data dokumentu nie należy do zdefiniowanych okresów"));
    dialogs.clear();
    doc = newDocument();
    doc.subject.clear();
    // A missing subject or payment form is a question and not a refusal: No returns to the
    // document, Yes saves without it.
    dialogs.queue(ui::Button::No);
    EXPECT_EQ(ZapiszDokument(doc, ctx).focus, ZakField::Dotyczy);
    dialogs.clear();
    doc = newDocument();
    doc.indfpl = QVariant();
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(ZapiszDokument(doc, ctx).saved);
    EXPECT_TRUE(dialogs.messages().value(0).startsWith("Dokument nie ma wypełnionego pola: Sposób zapłaty."));
    // None of the refusals above may leave a row behind, so one count at the end covers them all.
    EXPECT_EQ(count(QStringLiteral("zadok")), 0);
}

// The stored amounts are in ten-thousandths while the document works in cents: 1230.00 is 123000
// cents and 12300000 in Zaplacono.
TEST_F(ZakSaveTest, NewDocumentsTakeTheirNumberStoreNonZeroRatesAndSettleByTheirForm)
{
    ZakDocument doc = newDocument();
    doc.number = QStringLiteral("typed by nobody");  // the box is locked: the number is taken afresh
    ZakSaveResult r = ZapiszDokument(doc, ctx);
    ASSERT_TRUE(r.saved) << str(dialogs.messages().join(u'|'));
    EXPECT_EQ(str(r.operation), "Nowy");
    EXPECT_EQ(str(doc.number), "1/03/2024");
    EXPECT_EQ(count(QStringLiteral("zapoz")), 1);  // only the row with amounts
    EXPECT_EQ(field(doc.number, QStringLiteral("Zaplacono")).toLongLong(), 0);
    EXPECT_TRUE(field(doc.number, QStringLiteral("Datazaplaty")).isNull());
    EXPECT_TRUE(field(doc.number, QStringLiteral("Zalacznik")).isNull());

    // A form that settles at once with 0 days: paid in full on the issue date; with 1 day unpaid.
    for (const auto &[days, paid] : {std::pair{QStringLiteral("0"), true}, std::pair{QStringLiteral("1"), false}}) {
        ZakDocument settled = newDocument();
        // A document number of its own avoids the question about the same seller's document, for
        // which no answer is queued.
        settled.numdok = QStringLiteral("G/") + days;
        settled.indfpl = 2;
        // Only the days differ between the two runs. The due date stays at 23 March in both, so it
        // is the days field that decides whether the document counts as paid.
        settled.dni = days;
        const ZakSaveResult saved = ZapiszDokument(settled, ctx);
        ASSERT_TRUE(saved.saved) << str(saved.error) << str(dialogs.messages().join(u'|'));
        EXPECT_EQ(field(settled.number, QStringLiteral("Zaplacono")).toLongLong(), paid ? 12300000 : 0) << str(days);
        // The payment date is the issue date, 9 March, and neither the document date of the 10th
        // nor the current day, the 20th. Unpaid documents have a null here, which reads as an
        // empty string.
        EXPECT_EQ(field(settled.number, QStringLiteral("Datazaplaty")).toString(), paid ? QStringLiteral("2024-03-09") : QString());
    }
    EXPECT_EQ(count(QStringLiteral("zadok")), 3);
}

// Two separate questions can hold up a correct document: the seller already has one with this
// number, or its date lies before that of the last saved document.
TEST_F(ZakSaveTest, TheSameSellersDocumentAsksAndADateBeforeTheLastAsks)
{
    ZakDocument first = newDocument();
    ASSERT_TRUE(ZapiszDokument(first, ctx).saved);
    ZakDocument again = newDocument();
    dialogs.queue(ui::Button::No);
    // After No the same object can be saved again: the refusal leaves it a new document, and the
    // second try below stores it as one.
    EXPECT_FALSE(ZapiszDokument(again, ctx).saved);
    EXPECT_EQ(str(dialogs.last().text),
              "Dokument o numerze: FV/77 od kontrahenta: Acme Sp. z o.o. istnieje w bazie danych, został zapisany pod numerem "
              "rejestru: 1/03/2024, z dnia: 09.03.2024 - Zapisać dokument?");
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
    dialogs.queue(ui::Button::Yes);
    ASSERT_TRUE(ZapiszDokument(again, ctx).saved);
    EXPECT_EQ(str(again.number), "2/03/2024");  // a number of its own; the source is never replaced

    dialogs.clear();
    ZakDocument earlier = newDocument();
    // Another document number leaves only the date to ask about: 2 March lies before the last
    // saved 10 March.
    earlier.numdok = QStringLiteral("FV/78");
    earlier.data = QDate(2024, 3, 2);
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(ZapiszDokument(earlier, ctx).saved);
    EXPECT_TRUE(dialogs.last().text.startsWith("Data dokumentu jest wcześniejsza od daty ostanio zapisanego dokumentu. Ostatni "
                                               "dokument zapisano z datą: 10.03.2024."));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
}

// A correction must not rewrite columns which the editor does not show or which other work fills,
// such as payments. The register's settings are switched off between the two saves to make such
// columns.
TEST_F(ZakSaveTest, ACorrectionKeepsWhatWasPaidAndWhatTheRegisterNoLongerShows)
{
    ZakDocument doc = newDocument();
    // Set before the first save, since the marker K1 is stored only for a register that keeps
    // markers.
    ctx.reg.wyroznik = true;
    doc.indwks = QStringLiteral("K1");
    doc.rejVat = true;
    doc.okresVat = QStringLiteral("3.2024");
    ASSERT_TRUE(ZapiszDokument(doc, ctx).saved);
    // Stands for a payment recorded outside the editor: 500000 is 50.00. If the correction settled
    // the document again, this amount and its date would be lost.
    d.execute(QStringLiteral("UPDATE zadok SET Zaplacono = 500000, Datazaplaty = '2024-03-15'"));

    // The register no longer keeps terms, markers or rates: a correction leaves them stored.
    ctx.reg.termin = false;
    ctx.reg.wyroznik = false;
    ctx.reg.StawkiVAT = false;
    // Read after the settings were switched off, so the document passes through both reading and
    // saving under the reduced register.
    std::optional<ZakDocument> stored = readDocument(d, 1, doc.number, zakRateRows(d));
    ASSERT_TRUE(stored);
    stored->subject = QStringLiteral("Papier ksero");
    // The gross changes too, so the paid amount is shown to stay put even when the total it
    // belongs to moves.
    stored->gross = pln(200000);
    const ZakSaveResult r = ZapiszDokument(*stored, ctx);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(str(r.operation), "Popraw");
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
    EXPECT_EQ(field(doc.number, QStringLiteral("Zaplacono")).toLongLong(), 500000);
    EXPECT_EQ(str(field(doc.number, QStringLiteral("Datazaplaty")).toString()), "2024-03-15");
    EXPECT_EQ(field(doc.number, QStringLiteral("Indfpl")).toInt(), 1);
    EXPECT_EQ(str(field(doc.number, QStringLiteral("TerPlat")).toString()), "2024-03-23");
    EXPECT_EQ(str(field(doc.number, QStringLiteral("Indwks")).toString()), "K1");
    // The VAT period 3.2024 was stored split, with the month in MiesVAT, and must also outlive the
    // correction.
    EXPECT_EQ(field(doc.number, QStringLiteral("MiesVAT")).toInt(), 3);
    EXPECT_EQ(str(field(doc.number, QStringLiteral("Dotyczy")).toString()), "Papier ksero");
    EXPECT_EQ(count(QStringLiteral("zapoz")), 1);

    // A user limited to his own documents cannot correct another user's.
    ctx.editOwnOnly = true;
    // The document was entered by AD. With editOwnOnly set, any other symbol is refused at the
    // save, even though reading the document still works.
    ctx.userSymbol = QStringLiteral("JK");
    stored = readDocument(d, 1, doc.number, zakRateRows(d));
    EXPECT_FALSE(ZapiszDokument(*stored, ctx).saved);
    EXPECT_EQ(str(dialogs.last().text),
              "Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
}

// The save writes the document, its rate rows and its links one after another, and all of it must
// come or go together. In SQLite RAISE(ABORT) undoes only the failing statement and leaves the
// transaction open, so the earlier writes vanish only if the save rolls back.
TEST_F(ZakSaveTest, AFailureAfterTheRatesOrInTheLinksLeavesTheDatabaseAsItWas)
{
    ZakDocument first = newDocument();
    ASSERT_TRUE(ZapiszDokument(first, ctx).saved);
    // The row counts expose a new document that was half written. A correction adds no document
    // row, so the stored subject is compared as well: it would read "zmienione" if the update had
    // survived.
    const auto snapshot = [this, &first] {
        QStringList rows;
        for (const QString &t : {QStringLiteral("zadok"), QStringLiteral("zapoz"), QStringLiteral("dblnk")})
            rows << QString::number(count(t));
        rows << field(first.number, QStringLiteral("Dotyczy")).toString();
        return rows;
    };
    const QStringList before = snapshot();
    // A correction writes only the rate rows that changed: its rate changes, so one is written.
    for (const QString &trigger :
         {QStringLiteral("CREATE TRIGGER fail AFTER INSERT ON zapoz BEGIN SELECT RAISE(ABORT, 'awaria'); END"),
          QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON dblnk BEGIN SELECT RAISE(ABORT, 'awaria'); END")}) {
        // The first trigger fails once a rate row is in, the second when the document and its
        // rates are written and the links begin.
        d.execute(trigger);
        for (const bool correction : {false, true}) {
            ZakDocument doc = correction ? *readDocument(d, 1, first.number, zakRateRows(d)) : newDocument();
            // Differs from the stored FV/77, so no question about the seller's document gets in
            // before the write.
            doc.numdok = QStringLiteral("FV/99");
            doc.subject = QStringLiteral("zmienione");
            if (correction) {
                // The amount moves from the 23 % row to the 8 % row. Without that no rate row
                // would be inserted and the first trigger would stay silent.
                doc.rates[0].net.reset();
                doc.rates[1].net = pln(5000);
                rateRowChanged(doc.rates[1], true);
            }
            // The attachment is what makes the save insert into dblnk; without it the second
            // trigger would not fire and the save would succeed.
            shell::ZrodloDodajPozycje(doc.attachments, 0, QStringLiteral("skan"), QStringLiteral("/tmp/skan.pdf"));
            const ZakSaveResult r = ZapiszDokument(doc, ctx);
            EXPECT_FALSE(r.saved);
            EXPECT_EQ(snapshot(), before) << str(trigger) << correction;
        }
        // Both triggers bear the same name, so the first has to go before the second can be
        // created.
        d.execute(QStringLiteral("DROP TRIGGER fail"));
    }
}

// The number after the period's last is tried without a lookup; when a row holds it already the
// save takes the next free one, and the document, its rate rows and its links all carry that.
TEST_F(ZakSaveTest, ANumberFoundTakenGivesWayToTheNextFreeOne)
{
    // Writes a bare document row past the save, with no rate rows or links, so the counts of those
    // tables at the end come from the saves alone. The month goes into a date pattern with a fixed
    // zero before it and must be a single digit.
    const auto earlier = [this](const QString &number, int month) {
        d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Indkon, Nazkon, WartNetto, "
                                 "WartVAT, WartBrutto, Zaplacono, Indwal, Indoso, Datazap) VALUES (1, ?, ?, 2024, ?, 'FV', ?, ?, 1, 'Acme', "
                                 "100, 23, 123, 0, 'PLN', 'AD', '2024-02-05 10:00:00')"),
                  {number, QStringLiteral("2024-0%1-05").arg(month), month, QString(QStringLiteral("R/") + number),
                   QStringLiteral("2024-0%1-05").arg(month)});
    };
    // Traced: in the second case March is empty and starts at 1/2024, which February holds, as it
    // does 2/2024, so the save ends at 3/2024. In the third, March's last is 1, the next,
    // 2/03/2024, is taken, and 3/03/2024 is free. The fourth template yields Z/2024 at each try,
    // so no free number exists and the save is refused.
    const struct {
        const char *name;
        const char *numberTemplate;
        QStringList february;      // numbers of documents dated in February
        QStringList march;         // in March, before the saves
        QStringList saved;         // the numbers the two March saves get; empty: refused
    } cases[] = {
        {"nothing taken", "Numer/Rok[4]", {}, {}, {QStringLiteral("1/2024"), QStringLiteral("2/2024")}},
        {"the template repeats February's numbers", "Numer/Rok[4]", {QStringLiteral("1/2024"), QStringLiteral("2/2024")}, {},
         {QStringLiteral("3/2024"), QStringLiteral("4/2024")}},
        {"a March number typed on a February document", "Numer/Miesiąc/Rok[4]", {QStringLiteral("2/03/2024")},
         {QStringLiteral("1/03/2024")}, {QStringLiteral("3/03/2024"), QStringLiteral("4/03/2024")}},
        {"a template without the sequence number", "Z/Rok[4]", {}, {QStringLiteral("Z/2024")}, {}},
    };
    // Each case runs without a memo and with one kept over both saves; the numbers must come out
    // the same.
    for (const bool kept : {false, true}) {
        for (const auto &c : cases) {
            const QString name = QString::fromUtf8(c.name) + (kept ? u" (kept numbering)" : u"");
            d.execute(QStringLiteral("DELETE FROM dblnk"));
            d.execute(QStringLiteral("DELETE FROM zapoz"));
            d.execute(QStringLiteral("DELETE FROM zadok"));
            d.execute(QStringLiteral("UPDATE swrza SET NumSzablon = ? WHERE Indrza = 1"), {QString::fromUtf8(c.numberTemplate)});
            for (const QString &number : c.february)
                earlier(number, 2);
            for (const QString &number : c.march)
                earlier(number, 3);
            shell::NumberingMemo numbering;
            // The memo lives for one pass of the loop, so the pointer is renewed in each pass and
            // cleared after the last.
            ctx.numbering = kept ? &numbering : nullptr;
            const qint64 before = count(QStringLiteral("zadok"));
            for (int i = 0; i < 2; ++i) {
                ZakDocument doc = newDocument();
                doc.numdok = QStringLiteral("FV/%1").arg(i);
                // Gives the document a link row, so that the number carried by dblnk can be
                // compared too.
                shell::ZrodloDodajPozycje(doc.attachments, 0, QStringLiteral("skan"), QStringLiteral("/tmp/skan.pdf"));
                dialogs.clear();
                dialogs.queue(ui::Button::Yes);  // a date before the last document's
                const ZakSaveResult r = ZapiszDokument(doc, ctx);
                if (c.saved.isEmpty()) {
                    EXPECT_FALSE(r.saved) << str(name);
                    continue;
                }
                ASSERT_TRUE(r.saved) << str(name) << " " << str(r.error) << str(dialogs.messages().join(u'|'));
                EXPECT_EQ(str(doc.number), str(c.saved.at(i))) << str(name);
                // A number that changes late must reach the dependent rows: had they kept the
                // first number tried, this count and the next would be 0.
                EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zapoz WHERE Numer = ?"), {doc.number}).toInt(), 1) << str(name);
                EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM dblnk WHERE tablica = 'ZADOK' AND Numer = ?"), {doc.number}).toInt(), 1)
                    << str(name);
            }
            // For the refused case the size is 0, so the same three lines also prove that nothing
            // was written.
            EXPECT_EQ(count(QStringLiteral("zadok")), before + c.saved.size()) << str(name);
            EXPECT_EQ(count(QStringLiteral("zapoz")), c.saved.size()) << str(name);
            EXPECT_EQ(count(QStringLiteral("dblnk")), c.saved.size()) << str(name);
            EXPECT_EQ(d.transactionDepth(), 0);
        }
    }
    ctx.numbering = nullptr;
}

// Goes through the answers of the delete in turn: closed month, a document that is not the last,
// another user's document, and at last the removal. Only the final one may change the tables.
TEST_F(ZakSaveTest, DeleteWarnsAsksAndRemovesTheRowsTogether)
{
    for (int i = 0; i < 2; ++i) {
        ZakDocument doc = newDocument();
        doc.numdok = QStringLiteral("D/%1").arg(i);
        shell::ZrodloDodajPozycje(doc.attachments, 0, QStringLiteral("skan"), QStringLiteral("/tmp/skan.pdf"));
        ASSERT_TRUE(ZapiszDokument(doc, ctx).saved);
    }
    // Both rows are taken before the month is closed below, so the refusal has to come from the
    // present state of the table.
    const lists::ShownRow first = shownRow(1, QStringLiteral("1/03/2024"));
    const lists::ShownRow last = shownRow(1, QStringLiteral("2/03/2024"));

    d.execute(QStringLiteral("UPDATE zadok SET wskzam = -1 WHERE Numer = '1/03/2024'"));
    EXPECT_EQ(deleteDocument(first, ctx), ZakDeleteResult::Nothing);
    EXPECT_TRUE(dialogs.last().text.startsWith("Dokument należy do zamkniętego miesiąca."));
    d.execute(QStringLiteral("UPDATE zadok SET wskzam = 0"));

    dialogs.clear();
    EXPECT_EQ(deleteDocument(first, ctx), ZakDeleteResult::Nothing);  // not the last: No by default
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    dialogs.queue(ui::Button::Yes);
    // Deleting a document from the middle would leave a gap in the numbers, so Yes here removes
    // nothing and tells the caller to edit the document instead.
    EXPECT_EQ(deleteDocument(first, ctx), ZakDeleteResult::EditInstead);

    // A copy, so that the final delete still runs as the user who entered the documents.
    ZakSaveContext own = ctx;
    own.editOwnOnly = true;
    own.userSymbol = QStringLiteral("JK");
    EXPECT_EQ(deleteDocument(last, own), ZakDeleteResult::Nothing);
    EXPECT_EQ(str(dialogs.last().text),
              "Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. Usunięcie zabronione.");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    EXPECT_EQ(deleteDocument(last, ctx), ZakDeleteResult::Deleted);
    EXPECT_EQ(str(dialogs.last().text), "Dokument: 2/03/2024 zostanie usunięty. Usunąć dokument?");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    // Of two documents with one rate row and one link each, exactly one of each kind is left.
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
    EXPECT_EQ(count(QStringLiteral("zapoz")), 1);
    EXPECT_EQ(count(QStringLiteral("dblnk")), 1);
}

// While the save asks about the same seller's document or an earlier date, it holds no lock:
// another program saves at once. A question about the same document asked again when, under the
// lock, the save finds another one than the user was told of.
TEST_F(ZakSaveTest, AnotherProgramSavesAtOnceWhileAQuestionWaits)
{
    ZakDocument first = newDocument();
    ASSERT_TRUE(ZapiszDokument(first, ctx).saved);
    // Counts the handler's runs and gives each worker its own name, W0 and W1. It goes on counting
    // into the second half of the test.
    int saves = 0;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        EXPECT_EQ(d.transactionDepth(), 0);
        QProcess worker;
        // A separate process and not a second connection, so the lock is tested as another program
        // meets it. The last argument is the number of documents to save.
        worker.start(QStringLiteral(KV_ZAK_SAVER),
                     {dir.file(QStringLiteral("firma.kvb")), QStringLiteral("W%1").arg(saves), QStringLiteral("1")});
        // An ASSERT inside the lambda leaves only the lambda; the test itself goes on and fails at
        // the count of saves.
        ASSERT_TRUE(worker.waitForFinished(300000));
        const QByteArray out = worker.readAllStandardOutput();
        EXPECT_EQ(worker.exitCode(), 0) << out.toStdString() << worker.readAllStandardError().toStdString();
        // The worker prints "saved " and its time in milliseconds. The text is 6 characters long,
        // hence the offset up to the end of the line. The time is printed for the reader and not
        // compared, as it depends on the machine.
        const qsizetype at = out.indexOf("saved ");
        ASSERT_GE(at, 0) << out.toStdString();
        std::printf("the other program's save took %.1f ms while this one waited on a question\n",
                    out.mid(at + 6, out.indexOf('\n', at) - at - 6).toDouble());
        ++saves;
    });

    // The same seller's document of the year, and a date before the last document's.
    ZakDocument again = newDocument();
    // 5 March is before the stored 10 March and the document number is again FV/77, so both
    // questions come, each with a Yes queued.
    again.data = QDate(2024, 3, 5);
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Yes);
    ASSERT_TRUE(ZapiszDokument(again, ctx).saved) << str(dialogs.messages().join(u'|'));
    EXPECT_EQ(saves, 2);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages().at(0).startsWith(u"Dokument o numerze: FV/77 od kontrahenta: Acme Sp. z o.o. istnieje"));
    EXPECT_TRUE(dialogs.messages().at(1).startsWith(u"Data dokumentu jest wcześniejsza od daty ostanio zapisanego dokumentu."));
    // The first document, two from the worker and this one: 4.
    EXPECT_EQ(count(QStringLiteral("zadok")), 4);

    // The document the user was told of went meanwhile, and another of the same seller and number
    // came: the save asks about that one.
    dialogs.clear();
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        // The count is 2 on entry. The first question finds 2, makes the change and leaves 3; the
        // second finds 3 and returns, so the data changes just once.
        if (saves++ > 2)
            return;
        db::Database meanwhile;
        meanwhile.open(dir.file(QStringLiteral("firma.kvb")));
        // The first document no longer matches FV/77, while the one saved above still does. The
        // Yes just given was about the wrong document and must not cover the other.
        meanwhile.execute(QStringLiteral("UPDATE zadok SET Numdok = 'FV/78' WHERE Numer = ?"), {first.number});
    });
    ZakDocument third = newDocument();
    third.data = QDate(2024, 3, 12);
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(ZapiszDokument(third, ctx).saved);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages().at(0).contains(u"pod numerem rejestru: " + first.number));
    // The second question names the other register number, and the No to it stops the save
    // although the first answer was Yes.
    EXPECT_TRUE(dialogs.messages().at(1).contains(u"pod numerem rejestru: " + again.number));
    EXPECT_EQ(count(QStringLiteral("zadok")), 4);
}

// The month is checked again under the write lock: closed by another user while a question
// waited, it refuses the save after the answer.
TEST_F(ZakSaveTest, AMonthClosedWhileAQuestionWaitsRefusesTheSave)
{
    ZakDocument first = newDocument();
    ASSERT_TRUE(ZapiszDokument(first, ctx).saved);
    // Runs while the question is open and again for the refusal, where it only repeats the same
    // value. The other connection can write because the save holds no transaction at this point.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        EXPECT_EQ(d.transactionDepth(), 0);
        db::Database other;
        other.open(dir.file(QStringLiteral("firma.kvb")));
        other.execute(QStringLiteral("UPDATE zadok SET wskzam = -1 WHERE Indrza = 1 AND Numer = ?"), {first.number});
    });
    ZakDocument again = newDocument();  // the same seller's document: a question
    dialogs.queue(ui::Button::Yes);
    EXPECT_FALSE(ZapiszDokument(again, ctx).saved);
    ASSERT_EQ(dialogs.messages().size(), 2) << str(dialogs.messages().join(u'|'));
    EXPECT_TRUE(dialogs.messages().at(0).startsWith(u"Dokument o numerze: FV/77"));
    // The Yes settles only the question it was given for. The refusal comes as a warning after it,
    // and the row count stays at 1.
    EXPECT_TRUE(dialogs.messages().at(1).contains(u"Zapis zabroniony")) << str(dialogs.messages().at(1));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
}

// The editor keeps the register's numbering settings between its saves. A template changed
// meanwhile by another user or in another window (this connection) numbers the next document,
// also when a correction was saved in between.
TEST_F(ZakSaveTest, KeptNumberingSettingsFollowAChangeByAnotherUserOrWindow)
{
    shell::NumberingMemo memo;
    ctx.numbering = &memo;
    int documents = 0;
    // Each call uses a new document number, so no question comes between, and returns the document
    // with the number it was given.
    const auto saveNew = [&] {
        ZakDocument doc = newDocument();
        doc.numdok = QStringLiteral("FV/") + QString::number(++documents);
        const ZakSaveResult r = ZapiszDokument(doc, ctx);
        EXPECT_TRUE(r.saved) << str(r.error) << str(dialogs.messages().join(u'|'));
        return doc;
    };
    ZakDocument first = saveNew();
    EXPECT_EQ(str(first.number), "1/03/2024");
    EXPECT_EQ(str(saveNew().number), "2/03/2024");
    {
        // The other connection closes at the end of this block, so only its committed change
        // remains to be noticed.
        db::Database other;
        other.open(dir.file(QStringLiteral("firma.kvb")));
        other.execute(QStringLiteral("UPDATE swrza SET NumSzablon = 'Numer/Rok[2]' WHERE Indrza = 1"));
    }
    // The sequence goes on from the two March documents, and just the form changes: 3, with the
    // year cut to two digits.
    EXPECT_EQ(str(saveNew().number), "3/24");
    d.execute(QString::fromUtf16(u"UPDATE swrza SET NumSzablon = 'Numer/Miesiąc/Rok[4]/Z' WHERE Indrza = 1"));
    first.subject = QStringLiteral("Papier i toner");
    // saveNew returned a document that is already stored, so saving it again is a correction. It
    // takes no new number, and its commit must not make the memo look up to date with the template
    // changed just before.
    const ZakSaveResult corrected = ZapiszDokument(first, ctx);
    ASSERT_TRUE(corrected.saved) << str(corrected.error);
    EXPECT_EQ(str(corrected.operation), "Popraw");
    EXPECT_EQ(str(saveNew().number), "4/03/2024/Z");
    // Four new documents; the correction added no row.
    EXPECT_EQ(count(QStringLiteral("zadok")), 4);
}

// The editor keeps the month it found defined and open between its saves. A month closed or its
// period removed meanwhile, by another user or in another window (this connection), refuses the
// next save; set right again, the save goes through.
TEST_F(ZakSaveTest, KeptOpenMonthFollowsAChangeByAnotherUserOrWindow)
{
    shell::NumberingMemo numbering;
    shell::OpenMonthMemo openMonth;
    ctx.numbering = &numbering;
    ctx.openMonth = &openMonth;
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    int documents = 0;
    // Saves one document and reports only whether it went through; the caller reads the reason
    // from the dialogs, which are cleared first so that they hold this save alone.
    const auto save = [&](const QDate &date, const QString &subject) {
        ZakDocument doc = newDocument();
        doc.numdok = QStringLiteral("FV/") + QString::number(++documents);
        doc.data = date;
        doc.subject = subject;
        dialogs.clear();
        if (subject.isEmpty())
            dialogs.queue(ui::Button::Yes);  // save without it
        return ZapiszDokument(doc, ctx).saved;
    };
    const QDate march(2024, 3, 10);
    const QString subject = QStringLiteral("Papier");
    ASSERT_TRUE(save(march, subject)) << str(dialogs.messages().join(u'|'));
    // The second save already finds the month kept by the first, so the steps below start from a
    // filled memo.
    ASSERT_TRUE(save(march, subject)) << str(dialogs.messages().join(u'|'));
    const QString closedMonth = QStringLiteral("należy do zamkniętego miesiąca. Zapis zabroniony.");
    // Builds the action of a step for either connection. The SQL pointer is stored as it is, which
    // is fine for literals, and the connection by reference, so it must outlive the table.
    const auto run = [](db::Database &by, const char *sql) { return [&by, sql] { by.execute(QString::fromUtf8(sql)); }; };
    const struct {
        const char *name;
        std::function<void()> change;
        QString refusal;  // of the March document saved next; empty: saved
    } steps[] = {
        {"month closed by another user", run(other, "UPDATE zadok SET wskzam = -1"), closedMonth},
        {"reopened by another user", run(other, "UPDATE zadok SET wskzam = 0"), {}},
        {"month closed in another window", run(d, "UPDATE zadok SET wskzam = -1"), closedMonth},
        {"reopened in another window", run(d, "UPDATE zadok SET wskzam = 0"), {}},
        // The February save asks about its subject before the lock and does not look at March:
        // its commit is not the only one since March was found open.
        {"month closed in another window, then a February document saved",
         [&] {
             // Only the March rows are marked, so the February document can still be saved. Its
             // empty subject brings one question, to which the helper queues Yes.
             d.execute(QStringLiteral("UPDATE zadok SET wskzam = -1 WHERE Miesiac = 3"));
             EXPECT_TRUE(save(QDate(2024, 2, 12), QString())) << str(dialogs.messages().join(u'|'));
         },
         closedMonth},
        {"reopened in another window", run(d, "UPDATE zadok SET wskzam = 0"), {}},
        {"period removed by another user", run(other, "DELETE FROM dboko WHERE Rok = 2024 AND Miesiac = 3"), core::kPeriodWarning},
        {"period defined again in another window", run(d, "INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2024)"), {}},
        {"period removed in another window", run(d, "DELETE FROM dboko WHERE Rok = 2024 AND Miesiac = 3"), core::kPeriodWarning},
    };
    // The order matters: each step starts from the state the one before left behind, and most
    // reopen what was closed or restore what was removed.
    for (const auto &step : steps) {
        step.change();
        const bool saved = save(march, subject);
        EXPECT_EQ(saved, step.refusal.isEmpty()) << step.name << " " << str(dialogs.messages().join(u'|'));
        if (!step.refusal.isEmpty()) {
            // Only the end of the message is compared, because its beginning depends on the
            // document or the check that refused it.
            EXPECT_TRUE(dialogs.messages().value(0).endsWith(step.refusal)) << step.name << " " << str(dialogs.messages().join(u'|'));
        }
    }
    // Two saves at the start, one in February and four after the month was open or defined again:
    // 7.
    EXPECT_EQ(count(QStringLiteral("zadok")), 7);
}

// The editor keeps its last new document as the last of its month. Documents deleted or added
// by another user or in another window (this connection) are read again, and so is the month
// whose last number the editor's own document only ties (the order among equal values is the
// index's): after every save the kept answer is the one a fresh read gives.
TEST_F(ZakSaveTest, KeptLastNumberFollowsAChangeByAnotherUserOrWindow)
{
    shell::NumberingMemo numbering;
    ctx.numbering = &numbering;
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    // Asks for the month's last document twice in one transaction, so both answers describe the
    // same state of the data: first with an empty memo, which has to read the table, then with the
    // editor's. Number, sequence and date are joined into one text, and a difference in any of
    // them shows.
    const auto freshAndKept = [&] {
        // Read inside a transaction, as a save reads them; the kept one is the editor's memo.
        d.beginTrans();
        qint32 sequence[2] = {};
        QDate date[2];
        shell::NumberingMemo fresh;
        const QString numbers[2] = {
            shell::NumerOstatni(d, shell::RegisterKind::Purchase, 1, QDate(2024, 3, 1), sequence[0], date[0], fresh),
            shell::NumerOstatni(d, shell::RegisterKind::Purchase, 1, QDate(2024, 3, 1), sequence[1], date[1], numbering)};
        // Nothing was written; the rollback merely ends the transaction before the next save
        // begins its own.
        d.rollback();
        return std::pair(str(numbers[0] + u' ' + QString::number(sequence[0]) + u' ' + date[0].toString(Qt::ISODate)),
                         str(numbers[1] + u' ' + QString::number(sequence[1]) + u' ' + date[1].toString(Qt::ISODate)));
    };
    int documents = 0;
    // A March document dated `day`, numbered by the save or, given `typed`, by the user; a
    // question about an earlier date than the last document's is answered Yes.
    const auto save = [&](int day, const QString &typed = {}) {
        ZakDocument doc = newDocument();
        doc.numdok = QStringLiteral("FV/") + QString::number(++documents);
        doc.data = QDate(2024, 3, day);
        if (!typed.isEmpty()) {
            doc.number = typed;
            doc.numberEditable = true;
        }
        dialogs.clear();
        // The Yes is queued whether or not a question comes. If it is still pending after the
        // save, nothing was asked, and the second value returned is built on that.
        dialogs.queue(ui::Button::Yes);
        const ZakSaveResult r = ZapiszDokument(doc, ctx);
        EXPECT_TRUE(r.saved) << str(r.error) << str(dialogs.messages().join(u'|'));
        const auto [fresh, kept] = freshAndKept();
        // Compared after each save, since a wrong memo would otherwise come to light only later,
        // as a wrong number or a missing question.
        EXPECT_EQ(kept, fresh) << str(doc.number);
        return std::pair(str(doc.number), dialogs.pending() == 0);
    };
    // Adds a March document past the save. Its number and date are free to choose, which allows a
    // last document dated after the ones the test saves.
    const auto insert = [](db::Database &by, const char *number, const char *date) {
        return [&by, number, date] {
            by.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Indkon, Nazkon, "
                                      "WartNetto, WartVAT, WartBrutto, Zaplacono, Indwal, Indoso, Datazap) VALUES (1, ?, ?, 2024, 3, "
                                      "'FV', ?, ?, 1, 'Acme Sp. z o.o.', 100, 23, 123, 0, 'PLN', 'AD', '2024-03-05 10:00:00')"),
                       {QString::fromUtf8(number), QString::fromUtf8(date), QString(QStringLiteral("R/") + QString::fromUtf8(number)),
                        QString::fromUtf8(date)});
        };
    };
    // Removes the rate rows together with the document, as a delete in the program would.
    const auto remove = [](db::Database &by, const char *number) {
        return [&by, number] {
            by.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = 1 AND Numer = ?"), {QString::fromUtf8(number)});
            by.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = ?"), {QString::fromUtf8(number)});
        };
    };
    ASSERT_EQ(save(10).first, "1/03/2024");
    ASSERT_EQ(save(10).first, "2/03/2024");
    // The steps build on one another. Deleting 3/03/2024 makes that number free, so it is given
    // out again. After 4/03/2024 of the 25th the next save gets 5 and asks, as the 10th lies
    // before the 25th. The typed 07 and 7a count as 7, equal to the last. After 8.5 the next whole
    // number is 9.
    const struct {
        const char *name;
        std::function<void()> change;
        int day;               // of the document saved next
        const char *typed;     // its number typed by the user; null: taken by the save
        const char *number;    // the number it is saved under
        bool asked;            // whether it was asked about an earlier date than the last
    } steps[] = {
        {"nothing changed", [] {}, 10, nullptr, "3/03/2024", false},
        {"last document deleted by another user", remove(other, "3/03/2024"), 10, nullptr, "3/03/2024", false},
        {"last document deleted in another window", remove(d, "3/03/2024"), 10, nullptr, "3/03/2024", false},
        {"a later one added by another user", insert(other, "4/03/2024", "2024-03-25"), 10, nullptr, "5/03/2024", true},
        {"a later one added in another window", insert(d, "6/03/2024", "2024-03-26"), 10, nullptr, "7/03/2024", true},
        // Typed numbers of the same value as the last: neither is kept as the month's last.
        {"a number of the same value typed, dated later", [] {}, 28, "07/03/2024", "07/03/2024", false},
        {"a number of the same value typed, dated earlier", [] {}, 5, "7a/03/2024", "7a/03/2024", true},
        {"a number that is not whole typed", [] {}, 28, "8.5/03/2024", "8.5/03/2024", false},
        {"after it", [] {}, 28, nullptr, "9/03/2024", false},
        {"and after that", [] {}, 28, nullptr, "10/03/2024", false},
    };
    for (const auto &step : steps) {
        step.change();
        // A null pointer becomes an empty text, which makes the helper leave the number to the
        // save.
        const auto [number, asked] = save(step.day, step.typed ? QString::fromUtf8(step.typed) : QString());
        EXPECT_EQ(number, step.number) << step.name;
        EXPECT_EQ(asked, step.asked) << step.name << " " << str(dialogs.messages().join(u'|'));
    }
}

TEST_F(ZakSaveTest, SavesOfTwoProcessesTakeDistinctNumbers)
{
    // The connection is closed, so the two workers compete with each other alone; it is opened
    // again to count the result.
    d.close();
    QList<QProcess *> workers;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        auto *p = new QProcess;
        // Both are started before either is waited for, so that their saves overlap.
        p->start(QStringLiteral(KV_ZAK_SAVER), {dir.file(QStringLiteral("firma.kvb")), name, QStringLiteral("200")});
        workers << p;
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    d.open(dir.file(QStringLiteral("firma.kvb")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok")).toLongLong(), 400);
    // 2 × 200 saves give 400 rows, and as many distinct numbers: none was lost and none was given
    // twice.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(DISTINCT Numer) FROM zadok")).toLongLong(), 400);
}

// Another program holding the write lock past the wait: "Anuluj" leaves nothing written,
// "Ponów" runs the whole save again; the delete offers the same.
TEST_F(ZakSaveTest, DataLockedByAnotherProgramOffersRetryOrCancel)
{
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    // 50 ms keep the test short; the wait must run out before the dialog appears.
    d.setBusyTimeout(50);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    ZakDocument doc = newDocument();
    dialogs.queue(ui::Button::Cancel);
    const ZakSaveResult cancelled = ZapiszDokument(doc, ctx);
    EXPECT_FALSE(cancelled.saved);
    // Cancelling is the user's choice and not a failure: saved is false, yet no error text is set.
    EXPECT_TRUE(cancelled.error.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_EQ(count(QStringLiteral("zadok")), 0);

    // The user answers a minute later: the document is stamped when it was written.
    core::Clock clock;
    // The clock starts at the same moment as ctx.now, so a stamp taken before the wait and one
    // taken after it can be told apart.
    clock.setMoment(ctx.now);
    ctx.clock = &clock;
    dialogs.clear();
    dialogs.queue(ui::Button::Retry);
    // The lock is released and the clock moved on while the dialog is open, so Retry meets a free
    // database at 10:01. A time kept from the first attempt would be stored as 10:00:00.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        other.execute(QStringLiteral("ROLLBACK"));
        clock.setMoment(ctx.now.addSecs(60));
    });
    ASSERT_TRUE(ZapiszDokument(doc, ctx).saved);
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
    EXPECT_EQ(count(QStringLiteral("zapoz")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Datazap FROM zadok")).toString(), u"2024-03-20 10:01:00");
    ctx.clock = nullptr;

    dialogs.clear();
    // The old handler has to go: at the delete question it would roll back the other connection's
    // transaction, and the lock this part needs would be gone.
    dialogs.onShown({});
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    // Yes answers the delete question, Cancel the one about the lock that follows it.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Cancel);
    EXPECT_EQ(deleteDocument(shownRow(1, doc.number), ctx), ZakDeleteResult::Nothing);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    other.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(count(QStringLiteral("zadok")), 1);
}

// Three settings lead to three routes: "3" to the default one, "2" to Outlook and "1" to a link.
// The text comes from the template lookup, or is built in when the lookup gives nothing.
TEST(ZakNoticeRules, TemplateOrBuiltInTextAndTheLinkRoute)
{
    ZakNoticeFields f;
    f.address = QStringLiteral("ksiegowosc@firma.pl");
    f.kindText = QStringLiteral("Faktura VAT");
    f.subject = QStringLiteral("Papier & toner");
    f.uwagi = QStringLiteral("pilne");
    f.sellerText = QStringLiteral("Łąka\n00-950 Warszawa");
    f.numdok = QStringLiteral("FV/1");
    // An empty answer for each key means that there is no template, which brings out the built-in
    // text.
    const auto none = [](const QString &, const QString &) { return QString(); };
    ZakNotice n = zakNotice(f, QStringLiteral("3"), none);
    EXPECT_EQ(n.route, ZakNoticeRoute::Default);
    EXPECT_EQ(str(n.subject), "Nowy dokument zakupu");
    EXPECT_EQ(str(n.body),
              "Nowy dokument Faktura VAT\r\n\r\nDotyczy: Papier & toner\r\n\r\nNadawca: \r\n            Łąka\n00-950 "
              "Warszawa\r\nUwagi: pilne\r\n\r\n(wiadomość wysłana automatycznie przez program Welkar Korvelin\r\n"
              " - nie należy na nią odpowiadać)");
    // Answers for the body under Tresc and for the subject under any other key, and checks on each
    // call that a document of this kind looks in the section Faktury.
    const auto ini = [](const QString &section, const QString &key) {
        EXPECT_EQ(str(section), "Faktury");
        return key == u"Tresc" ? QStringLiteral("@DokumentNazwa nr @DokumentNumer") : QStringLiteral("Temat @DokumentNazwa");
    };
    n = zakNotice(f, QStringLiteral("2"), ini);
    EXPECT_EQ(n.route, ZakNoticeRoute::Outlook);
    // @DokumentNazwa becomes "Faktury" and not the longer kind text "Faktura VAT" that the
    // built-in notice uses.
    EXPECT_EQ(str(n.body), "Faktury nr FV/1");
    EXPECT_EQ(str(n.subject), "Temat Faktury");

    f.paths = {QStringLiteral("/tmp/skan 1.pdf")};
    n = zakNotice(f, QStringLiteral("1"), none);
    EXPECT_EQ(n.route, ZakNoticeRoute::Link);
    const QString link = n.link.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(link.startsWith("mailto:ksiegowosc@firma.pl?subject=")) << str(link);
    // A bare & would begin a new part of the query and cut the text off there, so it has to travel
    // as %26.
    EXPECT_TRUE(link.contains("Papier%20%26%20toner")) << str(link);
    // The letters go as UTF-8, two bytes for each of Ł and ą, and the line break between name and
    // address as %0A.
    EXPECT_TRUE(link.contains("%C5%81%C4%85ka%0A00-950")) << str(link);
    EXPECT_TRUE(link.contains("attachment=file")) << str(link);
    // Each path is closed by a semicolon, the last one too.
    EXPECT_EQ(str(n.pathList), "/tmp/skan 1.pdf;");
}

// A document without a seller or remarks keeps every line of its notice, and its template keeps
// every line and separator of the empty fields, a user's own sentence among them.
TEST(ZakNoticeRules, ADocumentWithoutSellerOrRemarksKeepsEveryLineAndSeparator)
{
    ZakNoticeFields f;
    f.kindText = QStringLiteral("Faktura VAT");
    f.subject = QStringLiteral("Papier & toner");
    const auto none = [](const QString &, const QString &) { return QString(); };
    EXPECT_EQ(str(zakNotice(f, QStringLiteral("3"), none).body),
              "Nowy dokument Faktura VAT\r\n\r\nDotyczy: Papier & toner\r\n\r\nNadawca: \r\n            \r\nUwagi: "
              "\r\n\r\n(wiadomość wysłana automatycznie przez program Welkar Korvelin\r\n"
              " - nie należy na nią odpowiadać)");
    // The link carries a shorter text of its own. It is decoded again here, so that its trailing
    // blank after the colon is compared as well.
    EXPECT_EQ(QUrlQuery(zakNotice(f, QStringLiteral("1"), none).link)
                  .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              u"Dokument zakupu do odbioru, kontrahent: ");
    const auto ini = [](const QString &, const QString &key) {
        return key == u"Tresc" ? QStringLiteral("Dotyczy: @DokumentDotyczy\r\nDostawca: @KontrahentNazwa, "
                                                "@KontrahentAdres\r\nOdbierz fakturę od @KontrahentNazwa.\r\n"
                                                "Forma płatności: @PlatnoscForma, termin płatności: @PlatnoscTermin")
                               : QString();
    };
    // Each placeholder is replaced by nothing and the text around it stays: "@KontrahentNazwa,
    // @KontrahentAdres" shrinks to ", " and the full stop of the user's sentence remains.
    EXPECT_EQ(str(zakNotice(f, QStringLiteral("3"), ini).body),
              "Dotyczy: Papier & toner\r\nDostawca: , \r\nOdbierz fakturę od .\r\n"
              "Forma płatności: , termin płatności: ");
}

}  // namespace
}  // namespace kv::registers::test
