/*
 * Checks the two forms in which a message is handed over, a "mailto:" link and an argument list
 * for a composer program, and then the launching of programs itself. The link and argument tests
 * compare plain data and start nothing. The last test runs real processes and needs /bin/sh.
 */
#include "platform/mail/desktop_mail.h"
#include "platform/mail/mailto.h"

#include <gtest/gtest.h>

using namespace kv::mail;

namespace {

// ---- "mailto:" links ----

TEST(MailtoTest, EveryReservedCharacterOfAFieldArrivesAsWritten)
{
    // Contains the characters that would cut a link short or split a field, such as "&", "#" and
    // "?". The "+" matters as well, because some readers decode it as a blank.
    const QString subject = QStringLiteral("Kowalski & Syn #1? 100% = zysk+");
    const QString body = QStringLiteral("Linia 1\r\nLinia 2 żółć");
    const QUrl url = mailtoUrl(QStringLiteral("biuro@firma.pl"),
                               {{QStringLiteral("subject"), subject}, {QStringLiteral("body"), body}});

    const QByteArray link = url.toEncoded();
    EXPECT_EQ(link,
              "mailto:biuro@firma.pl?subject=Kowalski%20%26%20Syn%20%231%3F%20100%25%20%3D%20zysk%2B"
              "&body=Linia%201%0D%0ALinia%202%20%C5%BC%C3%B3%C5%82%C4%87");

    // A reader of the link splits it at "&" and decodes: each field comes back whole.
    const QList<QByteArray> parts = link.mid(link.indexOf('?') + 1).split('&');
    // Splitting comes before decoding, as a decoded "&" from the subject would make a third part.
    // The numbers 8 and 5 below skip "subject=" and "body=".
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QUrl::fromPercentEncoding(parts[0].mid(8)), subject);
    EXPECT_EQ(QUrl::fromPercentEncoding(parts[1].mid(5)), body);
}

TEST(MailtoTest, RecipientKeepsItsAtAndEmptyFieldsAreLeftOut)
{
    // Outer blanks are trimmed and the inner one becomes %20, while "@" and the comma stay
    // readable. The empty subject leaves no trace, so body follows "?" directly.
    EXPECT_EQ(mailtoUrl(QStringLiteral(" a@b.pl,c d@e.pl "), {{QStringLiteral("subject"), QString()},
                                                              {QStringLiteral("body"), QStringLiteral("x")}})
                  .toEncoded(),
              "mailto:a@b.pl,c%20d@e.pl?body=x");
    EXPECT_EQ(mailtoUrl(QString(), {{QStringLiteral("subject"), QStringLiteral("T")}}).toEncoded(),
              "mailto:?subject=T");
}

// ---- the composer ----

TEST(ComposerTest, ArgumentsCarryTheMessageAndLeaveOutEmptyParts)
{
    Message m;
    m.subject = QStringLiteral("Faktura 12/2024");
    m.body = QStringLiteral("Dzień dobry\r\nFaktura\rnr 12\n");
    m.attachments = {QStringLiteral("/tmp/a.pdf"), QString(), QStringLiteral("/tmp/b c.pdf")};
    m.recipient = QStringLiteral("-x@firma.pl");
    // CR LF and a lone CR both become LF, the empty attachment name is skipped, and the address
    // stands directly after "--to" although it begins with a dash.
    EXPECT_EQ(composerArguments(m),
              (QStringList{"--utf8", "--subject", "Faktura 12/2024", "--body", "Dzień dobry\nFaktura\nnr 12\n", "--attach",
                           "/tmp/a.pdf", "--attach", "/tmp/b c.pdf", "--to", "-x@firma.pl"}));

    EXPECT_EQ(composerArguments(Message{}), QStringList{"--utf8"});
}

TEST(ComposerTest, AnHtmlBodyGoesAsItsTextOnlyWhenTheTagIsLowerCase)
{
    EXPECT_EQ(plainBody(QStringLiteral("<html><body><p>Ala <b>ma</b> kota</p></body></html>")),
              QStringLiteral("Ala ma kota"));
    // A tag in capitals is not taken for HTML, so the text comes back with its tags.
    const QString capitals = QStringLiteral("<HTML>Ala</HTML>");
    EXPECT_EQ(plainBody(capitals), capitals);
}

// ---- the system's desktop ----

TEST(SystemDesktopTest, TellsAnEndedProgramFromOneThatCouldNotStart)
{
    Desktop &system = desktop();
    const LaunchResult ok = system.launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    EXPECT_EQ(ok.status, LaunchResult::Status::Finished);
    EXPECT_TRUE(ok.answered());

    // An exit code other than 0 still means the program ran: the status is Finished, but
    // answered() is false.
    const LaunchResult failed = system.launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    EXPECT_EQ(failed.status, LaunchResult::Status::Finished);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.answered());

    // The path does not exist, so no process starts. answered() is false here too, and status is
    // what separates the two failures.
    const LaunchResult missing = system.launch(QStringLiteral("/nonexistent/xdg-email"), {});
    EXPECT_EQ(missing.status, LaunchResult::Status::FailedToStart);
    EXPECT_FALSE(missing.answered());
}

}  // namespace
