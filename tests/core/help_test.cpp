/*
 * Checks how the path of the help page is put together, what the user is told when a document
 * cannot be found, and how the subject of a question mail is worded. The cases share the fixture's
 * temporary folder, its recorded dialogs and its recorded desktop, so message boxes and mail links
 * are compared as data.
 */
#include "core/help.h"

#include "core/email.h"
#include "core/core_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using HelpTest = CoreTest;

TEST_F(HelpTest, HelpFileLiesInTheHelpFolderOrInHelpOfTheProgramFolder)
{
    EXPECT_EQ(core::HelpFileSet(QString(), QStringLiteral("/opt/korvelin")), QStringLiteral("/opt/korvelin/Help/Korvelin.html"));
    EXPECT_EQ(core::HelpFileSet(QStringLiteral("/srv/pomoc"), QStringLiteral("/opt/korvelin")),
              QStringLiteral("/srv/pomoc/Korvelin.html"));
}

TEST_F(HelpTest, MissingFileSaysWhereItWasLookedFor)
{
    const QString folder = dir.file(QStringLiteral("pomoc"));
    EXPECT_FALSE(core::FileOpenCheck(QStringLiteral("Korvelin.pdf"), folder, core::manualHint(), dialogs));
    // Asserted, not expected: last() below has something to read only when a dialog was recorded.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd otwarcia pliku"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Sprawdź czy plik: ") + folder +
                                       QStringLiteral("/Korvelin.pdf jest dostępny. Sprawdź foldery programu - menu "
                                                      "Narzędzia, polecenie Parametry programu."));
    // The same call again with an empty file in place: being there is enough, and a count still at
    // 1 shows that success adds no dialog.
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Korvelin.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(core::FileOpenCheck(QStringLiteral("Korvelin.pdf"), folder, core::manualHint(), dialogs));
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(HelpTest, QuestionSubjectFollowsTheMailRoute)
{
    struct Case {
        const char *mailRoute;
        const char *subject;
    };
    // Route "1" alone gives the short subject; "0" is worded like "2" and "3".
    for (const Case &c : {Case{"1", "Pytanie Korvelin wersja 2.26.0"}, Case{"2", "Pytanie Welkar Korvelin wersja 2.26.0"},
                          Case{"3", "Pytanie Welkar Korvelin wersja 2.26.0"},
                          Case{"0", "Pytanie Welkar Korvelin wersja 2.26.0"}}) {
        EXPECT_EQ(core::questionSubject(QString::fromUtf8(c.mailRoute), QStringLiteral("Korvelin"), QStringLiteral("2.26.0")),
                  QString::fromUtf8(c.subject))
            << c.mailRoute;
    }
    core::QuestionSend({dialogs, desktop}, QStringLiteral("1"), QStringLiteral("Korvelin"), QStringLiteral("2.26.0"));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls.first().path(), core::supportAddress());
    // Compared decoded, because the spaces of the subject may be percent-encoded in the link.
    EXPECT_EQ(desktop.urls.first().query(QUrl::FullyDecoded), QStringLiteral("subject=Pytanie Korvelin wersja 2.26.0"));
}

}  // namespace
}  // namespace kv::test
