/*
 * Checks how mail leaves the program, from picking a route and splitting attachment text to
 * filling templates from email.ini and handing the message to the desktop. The fixture gives the
 * senders a desktop and dialogs that record what reaches them: a test sets the result the desktop
 * will return, calls a sender, then reads the captured launches, links and messages. Template
 * tests write their email.ini before the first read they expect text from, and the filling step
 * then works on the text that was read, so the two can be tested apart.
 */
#include "core/email.h"
#include "core/program_info.h"
#include "platform/mail/mailto.h"

#include "core_fixture.h"

#include <QFile>

using namespace kv::core;
namespace mail = kv::mail;

namespace {

class EmailTest : public kv::test::CoreTest {
protected:
    // A program folder of the test's own, holding the given email.ini.
    void useTemplates(const QByteArray &text)
    {
        QFile f(dir.file(QStringLiteral("email.ini")));
        // ASSERT_TRUE leaves only this helper, so after a failed open the calling test goes on
        // without an email.ini.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // dir comes from the base fixture, which is built before this member, so its path is ready
    // here.
    kv::test::EnvOverride programDir{"KORVELIN_DATA_DIR", dir.path()};
    // In the tests a plain mail is this member, while mail:: still finds the namespace alias,
    // because lookup before :: ignores variables.
    const MailServices mail{dialogs, desktop};

    // Creates an empty file and returns its path. Senders refuse an attachment that does not
    // exist, so the files must be on disk before a send. EXPECT_TRUE is used because ASSERT_TRUE
    // cannot stand in a function that returns a value.
    QString file(const QString &name)
    {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.file(name);
    }
};

TEST(MailRouteTest, OnlyOneTwoAndThreeChooseTheirRoute)
{
    // The match is exact: " 1" is not trimmed and falls to the default route, as do the empty
    // value and numbers out of range.
    const QList<std::pair<const char *, MailRoute>> cases = {
        {"1", MailRoute::Mailto}, {"2", MailRoute::Outlook}, {"3", MailRoute::Outlook2010},
        {"0", MailRoute::Default}, {"", MailRoute::Default}, {"4", MailRoute::Default}, {" 1", MailRoute::Default},
    };
    for (const auto &[value, route] : cases)
        EXPECT_EQ(MailRouteFor(QString::fromUtf8(value)), route) << value;
}

TEST(MailRouteTest, AttachmentTextSplitsAtSemicolonsWithTheLastPieceDropped)
{
    EXPECT_EQ(AttachmentPaths(QString()), QStringList());
    // Without a semicolon the text is taken whole; the last piece is dropped only once there has
    // been a split.
    EXPECT_EQ(AttachmentPaths(QStringLiteral("/a.pdf")), QStringList{"/a.pdf"});
    EXPECT_EQ(AttachmentPaths(QStringLiteral("/a.pdf;/b.pdf;")), (QStringList{"/a.pdf", "/b.pdf"}));
    // Two pieces result and the second is lost, so a list of several paths needs a semicolon after
    // its last one too. In the line above, the dropped piece is the empty one after "/b.pdf;".
    EXPECT_EQ(AttachmentPaths(QStringLiteral("/a.pdf;/b.pdf")), QStringList{"/a.pdf"});
}

TEST_F(EmailTest, SendersHandTheMessageToTheMailProgram)
{
    const QString a = file(QStringLiteral("a.pdf"));
    const QString b = file(QStringLiteral("b c.pdf"));
    // The body goes in as HTML and is expected as plain "Treść". The space in "b c.pdf" shows that
    // a path stays one argument.
    EXPECT_TRUE(SendOutlookMail(mail, QStringLiteral("Temat"), QStringLiteral("dzial"), QStringLiteral("<html><p>Treść</p></html>"),
                                a + QLatin1Char(';') + b + QLatin1Char(';')));
    EXPECT_TRUE(SendOutlook2010Mail(mail, QStringLiteral("Temat"), QStringLiteral("dzial"), QStringLiteral("Treść"), a));
    // An empty body and an empty attachment text leave out --body and --attach altogether instead
    // of passing empty values.
    EXPECT_TRUE(SendOutlook2010Mail(mail, QStringLiteral("Temat"), QStringLiteral("biuro@firma.pl"), QString(), QString()));

    ASSERT_EQ(desktop.launches.size(), 3);
    EXPECT_EQ(desktop.launches[0].program, QStringLiteral("xdg-email"));
    // This sender passes "dzial" on as the recipient although it has no "@"; the other one, given
    // the same word, leaves --to out.
    EXPECT_EQ(desktop.launches[0].arguments, (QStringList{"--utf8", "--subject", "Temat", "--body", "Treść", "--attach", a,
                                                          "--attach", b, "--to", "dzial"}));
    // Without "@" the user fills in the recipient.
    EXPECT_EQ(desktop.launches[1].arguments, (QStringList{"--utf8", "--subject", "Temat", "--body", "Treść", "--attach", a}));
    EXPECT_EQ(desktop.launches[2].arguments, (QStringList{"--utf8", "--subject", "Temat", "--to", "biuro@firma.pl"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(EmailTest, NoMailProgramGivesTheFailureMessage)
{
    // The message names no mail program: none was tried by name, the desktop's own did not answer.
    const QString failure = QStringLiteral(
        "Nie udało się przekazać wiadomości do programu pocztowego: żaden program pocztowy nie odpowiedział. Wskaż "
        "domyślny program pocztowy w ustawieniach pulpitu albo zmień sposób wysyłania poczty (menu Narzędzia, polecenie "
        "Parametry programu, zakładka Aplikacja, pole \"Uruchom pocztę elektroniczną używając\") i spróbuj ponownie.");
    desktop.launchResult = {mail::LaunchResult::Status::Finished, 4};
    EXPECT_FALSE(SendOutlookMail(mail, QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("x"), QString()));
    // A program that did not start has no exit number of its own, so the 0 given here is not
    // shown: the title expected below says 3.
    desktop.launchResult = {mail::LaunchResult::Status::FailedToStart, 0};
    EXPECT_FALSE(SendOutlook2010Mail(mail, QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("x"), QString()));
    // Links have a result of their own, apart from launchResult, which still holds the failed
    // start.
    desktop.urlResult = {mail::LaunchResult::Status::Finished, 3};
    EXPECT_FALSE(OpenMailLink(mail, QUrl(QStringLiteral("mailto:a@b.pl"))));

    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.messages(), (QStringList{failure, failure, failure}));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Błąd nr 4"));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Błąd nr 3"));
    EXPECT_EQ(dialogs.shown()[0].icon, kv::ui::Icon::Critical);

    // A missing attachment is an error of the message itself: the senders of routes 2 and 3 report
    // it under their names; the default route only fails, since the notices that use it show no
    // failure of theirs.
    desktop.launches.clear();
    // The path is only composed, no file is created. With the launches cleared above, an empty
    // list at the end proves that no program was started for it.
    const QString missing = dir.file(QStringLiteral("brak.pdf"));
    EXPECT_FALSE(SendOutlookMail(mail, QStringLiteral("T"), QString(), QString(), missing));
    EXPECT_FALSE(SendOutlook2010Mail(mail, QStringLiteral("T"), QString(), QString(), missing + u';'));
    EXPECT_FALSE(SendDefaultMail(mail, QStringLiteral("T"), QString(), QString(), {missing}));
    EXPECT_TRUE(desktop.launches.isEmpty());
    EXPECT_EQ(errors.procedures(), (QStringList{QStringLiteral("SendOutlookMail"), QStringLiteral("SendOutlook2010Mail")}));
}

TEST_F(EmailTest, AMailProgramFailingAfterTheWaitIsToldThen)
{
    // A composer or an opener still busy after the wait counts as taken; when it ends without a
    // mail program (seen after more than the wait on a busy machine), the user gets the same
    // message as at once, with the number it ended with.
    desktop.launchResult = {mail::LaunchResult::Status::StillRunning, 0};
    desktop.urlResult = {mail::LaunchResult::Status::StillRunning, 0};
    EXPECT_TRUE(SendDefaultMail(mail, QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("x"), {}));
    EXPECT_TRUE(SendOutlookMail(mail, QStringLiteral("T"), QStringLiteral("a@b.pl"), QStringLiteral("x"), QString()));
    EXPECT_TRUE(OpenMailLink(mail, QUrl(QStringLiteral("mailto:a@b.pl"))));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // Each call that was still running left one callback, in the order of the calls: default
    // route, Outlook route, link. Calling them by hand plays the late end, and the 0 in the middle
    // adds no message, so three ends give two dialogs.
    ASSERT_EQ(desktop.lateEnds.size(), 3);
    desktop.lateEnds[0]({mail::LaunchResult::Status::Finished, 3});
    desktop.lateEnds[1]({mail::LaunchResult::Status::Finished, 0});  // the mail program took it
    desktop.lateEnds[2]({mail::LaunchResult::Status::Finished, 4});
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Błąd nr 3"));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Błąd nr 4"));
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Nie udało się przekazać wiadomości do programu pocztowego")));
}

TEST_F(EmailTest, BodyIsAssembledFromLinesWhenTrescIsMissing)
{
    useTemplates("[Faktury]\nTemat=Faktura @DokumentNumer\nTrescLinia01=  Dzień dobry,  \nTrescLinia03=.\n"
                 "TrescLinia04=@DokumentNumer\nTrescLinia31=poza zakresem\n"
                 "[Korespondencja]\nTresc= Jedna linia \nTrescLinia01=nie czytana\n");
    EmailFields values;
    values.DokumentNumer = QStringLiteral("FV 12/2024");
    EXPECT_EQ(WstawPolaEmail(OdczytSzablonEmail(QStringLiteral("Faktury"), QStringLiteral("Tresc")), values),
              QStringLiteral("Dzień dobry,\r\n \r\nFV 12/2024\r\n"));
    // Reading leaves placeholders as they stand; they are replaced only by WstawPolaEmail.
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Faktury"), QStringLiteral("Temat")), QStringLiteral("Faktura @DokumentNumer"));
    // A Tresc that is present wins over the numbered lines, and gets no CR LF added.
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Korespondencja"), QStringLiteral("Tresc")), QStringLiteral("Jedna linia"));
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Korespondencja"), QStringLiteral("Temat")), QString());
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Brak"), QStringLiteral("Tresc")), QString());
}

TEST_F(EmailTest, LongValuesAreCutAndAMissingFileGivesNothing)
{
    // This must run before useTemplates, while the folder has no email.ini yet.
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Faktury"), QStringLiteral("Tresc")), QString());
    useTemplates("[Faktury]\nTemat=" + QByteArray(300, 'x') + "\n");
    // Of the 300 characters written, 249 are kept.
    EXPECT_EQ(OdczytSzablonEmail(QStringLiteral("Faktury"), QStringLiteral("Temat")), QString(249, QLatin1Char('x')));
}

TEST(WstawPolaEmailTest, ReplacesEveryPlaceholderOnceAndLeavesOtherWords)
{
    // The values are set by position, so a field added or moved in EmailFields shifts the numbers
    // expected below.
    EmailFields v{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")};
    // There are fifteen placeholders for fourteen values: @DokumentWartosc and @DokumentBrutto
    // both give 12. The unknown @Inne, the mail address and the lone "@" stay as written.
    EXPECT_EQ(WstawPolaEmail(QStringLiteral("@RejestrNumer|@RejestrData|@DokumentNazwa|@DokumentNumer|@DokumentData|"
                                            "@DokumentDotyczy|@KontrahentNazwa|@KontrahentAdres|@DokumentUwagi|"
                                            "@DokumentNetto|@DokumentVAT|@DokumentWartosc|@DokumentBrutto|"
                                            "@PlatnoscForma|@PlatnoscTermin|@Inne|biuro@firma.pl|@"),
                             v),
              QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12|12|13|14|@Inne|biuro@firma.pl|@"));

    // A value holding a placeholder's text stays as typed.
    EmailFields typed;
    // Replacing field after field over the whole text would put the address inside this value, so
    // the filling has to be done in one pass.
    typed.DokumentDotyczy = QStringLiteral("zmiana @KontrahentAdres i @DokumentNumer");
    typed.KontrahentAdres = QStringLiteral("ul. Polna 1");
    typed.DokumentNumer = QStringLiteral("7");
    EXPECT_EQ(WstawPolaEmail(QStringLiteral("@DokumentDotyczy / @KontrahentAdres"), typed),
              QStringLiteral("zmiana @KontrahentAdres i @DokumentNumer / ul. Polna 1"));
}

TEST_F(EmailTest, ALinkWithAnAmpersandInItsSubjectOpensWithTheWholeSubject)
{
    const QUrl link = mail::mailtoUrl(QStringLiteral("biuro@firma.pl"),
                                      {{QStringLiteral("subject"), QStringLiteral(">> Poczta: Kowalski & Syn")},
                                       {QStringLiteral("body"), QStringLiteral("Korespondencja do odbioru")}});
    EXPECT_TRUE(OpenMailLink(mail, link));
    ASSERT_EQ(desktop.urls.size(), 1);
    const QByteArray sent = desktop.urls[0].toEncoded();
    // The query is split while still encoded. Decoding it first would turn the subject's own "&"
    // into a separator and cut the subject after "Kowalski ".
    const QByteArray query = sent.mid(sent.indexOf('?') + 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(query.split('&').first()), QStringLiteral("subject=>> Poczta: Kowalski & Syn"));
}

// Uses no fixture, so the folder override of EmailTest is not in force here.
TEST(ShippedTemplatesTest, BothNoticesHaveASubjectAndABody)
{
    for (const char *section : {"Korespondencja", "Faktury"}) {
        EXPECT_FALSE(OdczytSzablonEmail(QString::fromUtf8(section), QStringLiteral("Temat")).isEmpty()) << section;
        EXPECT_FALSE(OdczytSzablonEmail(QString::fromUtf8(section), QStringLiteral("Tresc")).isEmpty()) << section;
    }
}

}  // namespace
