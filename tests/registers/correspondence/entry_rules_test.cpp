/*
 * Checks the rules that shape a correspondence entry's texts, dates and reply links, and the
 * notice mailed about it. The entry tests read a fixture database. The notice tests need none:
 * buildKorNotice turns a KorNoticeInput and a route code into a KorNotice, and sendKorNotice
 * passes that to the desktop held in core::MailServices. A recording desktop stands there, so
 * links and program starts are compared rather than carried out.
 */
#include "registers/correspondence/entry_notice.h"
#include "registers/correspondence/entry_rules.h"

#include "platform/mail/desktop_mail.h"
#include "platform/ui/scripted_dialogs.h"

#include "entry_fixture.h"

#include <QFile>
#include <QUrlQuery>

namespace kv::registers::test {
namespace {

class EntryRulesTest : public EntryFixture {};

TEST_F(EntryRulesTest, AContractorsAddressPartsTownAndStreetWithANoBreakSpace)
{
    // The no-break space marks where the town ends and the street begins, a boundary that ordinary
    // spaces inside either part could not show.
    EXPECT_EQ(readContractorPick(d, 1)->address, QStringLiteral("11-222 Lipno") + QChar(0x00A0) + QStringLiteral("Polna 5"));
    // A contractor with empty address parts still gets all the separators, so the boundary can be
    // found there too.
    EXPECT_EQ(readContractorPick(d, 3)->address, QStringLiteral(" ") + QChar(0x00A0) + QStringLiteral(" "));
    EXPECT_FALSE(readContractorPick(d, 99));
}

TEST_F(EntryRulesTest, ReplyKeysAndTexts)
{
    qint32 reg = -1;
    QString number = QStringLiteral("x");
    ASSERT_TRUE(SplitReplyKey(QStringLiteral("12#7/2024"), reg, number));
    EXPECT_EQ(reg, 12);
    EXPECT_EQ(number, u"7/2024");
    // Without a "#" there is nothing to split: the call returns false and leaves its outputs
    // alone, so reg still holds the 12 of the call before.
    EXPECT_FALSE(SplitReplyKey(QStringLiteral("127/2024"), reg, number));
    EXPECT_EQ(reg, 12);

    addEntry(2, QStringLiteral("7/2024"), {{"Numdok", "AB/1"}});
    EXPECT_EQ(ReplyText(d, QStringLiteral("2"), QStringLiteral("7/2024")), u"7/2024 z 05.03.2024 - AB/1");
    // A reply whose entry cannot be found still gets a text, built from the register and number of
    // the link itself.
    EXPECT_EQ(ReplyText(d, QStringLiteral("9"), QStringLiteral("4")), u"[R9]Lp. 4 - brak w bazie");
    EXPECT_EQ(ReplyText(d, QString(), QString()), u"");
}

TEST_F(EntryRulesTest, TheReplyListOffersTheOtherKindsLettersOfTheContractorNewestYearFirst)
{
    addRegister(3, QStringLiteral("Wychodzące 2"), QStringLiteral("W"));
    addEntry(2, QStringLiteral("10"), {{"Indkon", 1}});
    addEntry(2, QStringLiteral("9"), {{"Indkon", 1}});
    addEntry(3, QStringLiteral("1"), {{"Indkon", 1}, {"Data", "2025-01-02"}, {"Rok", 2025}, {"Miesiac", 1}});
    addEntry(2, QStringLiteral("2"), {{"Indkon", 2}});
    // The editor's register is of kind "O", so only letters of kind "W" can be answered and this
    // one is left out.
    addEntry(1, QStringLiteral("5"), {{"Indkon", 1}});  // same kind as the editor's register
    const ReplyComboQuery q = replyComboQuery(QStringLiteral("O"), 1);
    QStringList keys;
    d.forEachRow(q.sql, q.params, [&keys](const QList<QVariant> &r) {
        keys << r.at(0).toString();
        return true;
    });
    // 2025 comes before 2024. Within register 2 the order is by value: 9 before 10, where text
    // order would reverse them.
    EXPECT_EQ(keys, (QStringList{"3#1", "2#9", "2#10"}));
    // Contractor 0 means no limit by contractor, and the statement then has one placeholder, the
    // opposite kind, bound here by hand. LIMIT can be appended because the SQL has no such clause
    // of its own.
    EXPECT_EQ(d.scalar(replyComboQuery(QStringLiteral("W"), 0).sql + QStringLiteral(" LIMIT 1"), {QStringLiteral("O")}).toString(), u"1#5");
}

TEST_F(EntryRulesTest, SerialCountsDeadlinesStampsAndScanNames)
{
    // A null QVariant counts every recipient of that kind; a value narrows the count to one group.
    EXPECT_EQ(CountSerialRecipients(d, QStringLiteral("K"), QVariant()), 4);
    EXPECT_EQ(CountSerialRecipients(d, QStringLiteral("K"), 2), 1);
    EXPECT_EQ(CountSerialRecipients(d, QStringLiteral("P"), QVariant()), 2);
    EXPECT_EQ(CountSerialRecipients(d, QStringLiteral("P"), 1), 1);

    EXPECT_EQ(deadlineFromDays(QDate(2024, 3, 1), QStringLiteral("14")), QDate(2024, 3, 15));
    // Both a start date and a number of days are needed; if either is missing the result is an
    // invalid date.
    EXPECT_FALSE(deadlineFromDays(QDate(), QStringLiteral("14")).isValid());
    EXPECT_FALSE(deadlineFromDays(QDate(2024, 3, 1), QString()).isValid());
    EXPECT_EQ(daysToDeadline(QDate(2024, 3, 1), QDate(2024, 3, 11)), 10);
    EXPECT_FALSE(daysToDeadline(QDate(2024, 3, 1), QDate(2024, 3, 1)));

    EXPECT_EQ(receiptStamp(QStringLiteral("AD"), QDateTime(QDate(2024, 3, 1), QTime(14, 5, 33))), u"AD 01.03.2024 14:05");
    // The last argument counts from zero while the name counts from one: 0 gives "s1" and 2 gives
    // "s3". Slashes, backslashes and asterisks become hyphens, spaces stay, and an empty document
    // number drops out with its underscore.
    EXPECT_EQ(scanFileName(3, QStringLiteral("15/2024"), QStringLiteral("AB/12"), 0), u"kor3_15-2024_AB-12_s1");
    EXPECT_EQ(scanFileName(3, QStringLiteral("15/2024"), QString(), 2), u"kor3_15-2024_s3");
    EXPECT_EQ(scanFileName(3, QStringLiteral("1*2\\3"), QStringLiteral("a b"), 0), u"kor3_1-2-3_a b_s1");
}

// A desktop that records what it is handed.
class RecordingDesktop final : public mail::Desktop {
public:
    mail::LaunchResult openUrl(const QUrl &url, LateEnd) override
    {
        urls << url;
        // Reporting a finished run with exit code 0 lets the sending code take its success path.
        return {mail::LaunchResult::Status::Finished, 0};
    }
    mail::LaunchResult launch(const QString &program, const QStringList &arguments) override
    {
        // The program goes first and its arguments after it, so one list holds the whole command.
        launches << (QStringList{program} + arguments);
        return {mail::LaunchResult::Status::Finished, 0};
    }
    QList<QUrl> urls;
    QList<QStringList> launches;
};

// The subject's "&" and "#" would end a link's field or its query if left unencoded. One
// attachment starts from the documents folder with a backslash, the other is absolute and has a
// space.
KorNoticeInput noticeInput(const QString &folder = QStringLiteral("/srv/dok"))
{
    KorNoticeInput in;
    in.number = QStringLiteral("15/2024");
    in.data = QStringLiteral("05.03.2024");
    in.subject = QStringLiteral("Umowa & aneks #2");
    in.nazwa = QStringLiteral("Alfa & Syn");
    in.address = QStringLiteral("11-222 Lipno");
    in.uwagi = QStringLiteral("pilne");
    in.wartosc = QStringLiteral("1 734,50");
    in.recipient = QStringLiteral("sekretariat@firma.pl");
    in.documentsFolder = folder;
    in.attachments = {QStringLiteral("<Dokumenty>\\umowa.pdf"), QStringLiteral("/tmp/a b.pdf")};
    return in;
}

TEST(EntryNoticeTest, WithoutATemplateTheFixedSubjectAndBodyGoOut)
{
    const KorNotice n = buildKorNotice(noticeInput(), QStringLiteral("0"));
    EXPECT_EQ(n.route, core::MailRoute::Default);
    EXPECT_EQ(n.subject, u"Nowa korespondencja do odbioru");
    EXPECT_EQ(n.body, QStringLiteral("Nowa korespondencja do odbioru\r\n\r\nDotyczy: Umowa & aneks #2\r\n\r\nNadawca: \r\n"
                                     "            Alfa & Syn\r\n            11-222 Lipno\r\n\r\nUwagi: pilne\r\n\r\n"
                                     "Wiadomość wysłana automatycznie przez program Welkar Korvelin\r\n - nie należy na nią odpowiadać"));
    EXPECT_EQ(n.attachments, (QStringList{"/srv/dok/umowa.pdf", "/tmp/a b.pdf"}));

    KorNoticeInput in = noticeInput();
    in.templateSubject = QStringLiteral("Pismo @RejestrNumer");
    // The template replaces both fixed texts. @PlatnoscForma has no value in the input, so only
    // the brackets around it remain.
    in.templateBody = QStringLiteral("Wartość @DokumentWartosc, forma [@PlatnoscForma]");
    const KorNotice t = buildKorNotice(in, QStringLiteral("2"));
    EXPECT_EQ(t.subject, u"Pismo 15/2024");
    EXPECT_EQ(t.body, u"Wartość 1 734,50, forma []");
}

// A letter without a contractor or remarks keeps every line of its notice, and its template keeps
// every line and separator of the empty fields, a user's own sentence among them.
TEST(EntryNoticeTest, ALetterWithoutContractorOrRemarksKeepsEveryLineAndSeparator)
{
    KorNoticeInput in = noticeInput();
    in.nazwa.clear();
    in.address.clear();
    in.uwagi.clear();
    EXPECT_EQ(buildKorNotice(in, QStringLiteral("0")).body,
              QStringLiteral(
                  "Nowa korespondencja do odbioru\r\n\r\nDotyczy: Umowa & aneks #2\r\n\r\nNadawca: \r\n"
                  "            \r\n            \r\n\r\nUwagi: \r\n\r\n"
                  "Wiadomość wysłana automatycznie przez program Welkar Korvelin\r\n - nie należy na nią odpowiadać"));
    const QUrlQuery link(buildKorNotice(in, QStringLiteral("1")).link);
    EXPECT_EQ(link.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              u"Korespondencja do odbioru, kontrahent: ");

    in.templateSubject = QStringLiteral("Pismo @RejestrNumer");
    // Fields are replaced in place and nothing around them is tidied: empty name and address leave
    // ", ", the sentence keeps its double space, and the lone line feed at the end is not turned
    // into a CRLF.
    in.templateBody =
        QStringLiteral("Dotyczy: @DokumentDotyczy\r\nNadawca: @KontrahentNazwa, @KontrahentAdres\r\n"
                       "Proszę odebrać pismo @KontrahentNazwa w sekretariacie.\r\nUwagi: @DokumentUwagi\n");
    EXPECT_EQ(buildKorNotice(in, QStringLiteral("2")).body,
              QStringLiteral("Dotyczy: Umowa & aneks #2\r\nNadawca: , \r\nProszę odebrać pismo  w sekretariacie.\r\n"
                             "Uwagi: \n"));
}

TEST(EntryNoticeTest, TheMailtoLinkCarriesTheSubjectWholeAndEveryAttachment)
{
    RecordingDesktop desktop;
    ui::ScriptedDialogs dialogs;
    const core::MailServices mail{dialogs, desktop};
    const KorNotice n = buildKorNotice(noticeInput(), QStringLiteral("1"));
    ASSERT_TRUE(sendKorNotice(mail, n));
    ASSERT_EQ(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    EXPECT_EQ(url.scheme(), u"mailto");
    EXPECT_EQ(url.path(), u"sekretariat@firma.pl");
    const QString encoded = QString::fromUtf8(url.toEncoded());
    // A raw "&" must stand before the attachment field while the subject's own is encoded;
    // decoding each field afterwards gives back the full text.
    EXPECT_TRUE(encoded.contains(u"&attachment=")) << encoded.toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), u">> Poczta: Umowa & aneks #2");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), u"Korespondencja do odbioru, kontrahent: Alfa & Syn");
    // Each path becomes a file URL closed by a semicolon, the last one included.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("attachment"), QUrl::FullyDecoded),
              u"file:///srv/dok/umowa.pdf;file:///tmp/a b.pdf;");

    // Without a department address nothing goes out by the link or the named senders.
    KorNoticeInput none = noticeInput();
    // An empty recipient makes both sends return false before the desktop is reached: still one
    // link, and no program started.
    none.recipient.clear();
    EXPECT_FALSE(sendKorNotice(mail, buildKorNotice(none, QStringLiteral("1"))));
    EXPECT_FALSE(sendKorNotice(mail, buildKorNotice(none, QStringLiteral("3"))));
    EXPECT_EQ(desktop.urls.size(), 1);
    EXPECT_TRUE(desktop.launches.isEmpty());

    // The mail program takes files that exist.
    kv::test::TempDir dir;
    // Opening for writing creates the empty file this route needs. The input then lists only that
    // attachment, since nothing ensures that the other path exists.
    QFile file(dir.file(QStringLiteral("umowa.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    KorNoticeInput in = noticeInput(dir.path());
    in.attachments = {QStringLiteral("<Dokumenty>\\umowa.pdf")};
    ASSERT_TRUE(sendKorNotice(mail, buildKorNotice(in, QStringLiteral("2"))));
    ASSERT_EQ(desktop.launches.size(), 1);
    // contains() on the list compares whole arguments, so the path and the recipient must each be
    // passed as an argument of their own.
    EXPECT_TRUE(desktop.launches.first().contains(dir.file(QStringLiteral("umowa.pdf"))));
    EXPECT_TRUE(desktop.launches.first().contains(u"sekretariat@firma.pl"));
}

}  // namespace
}  // namespace kv::registers::test
