// Two users on one purchase document: the other settles it while it is open for correction here,
// or corrects, moves or replaces it while its settlement window stands here; the write here acts on
// the document the window read, in the version it read, or asks, or tells what became of it.
#include "overwrite_fixture.h"

namespace kv::app {
namespace {

using namespace kv::test;

// Another user settles the purchase document while it is open for correction here (what the
// settlement writes: what was paid, when, a remark, and who wrote it when). The question names the
// settlement, and "Tak" writes the correction beside it: what was paid and when stay as the
// settlement left them, and so does its remark unless a remark was typed here too, which the
// question then says it writes over.
TEST_F(OverwriteTest, ACorrectionKeepsASettlementMadeMeanwhile)
{
    const struct {
        const char *remark;  // typed here besides the subject; nullptr: left as loaded
        const char *question;
        const char *storedRemark;
    } cases[] = {
        {nullptr,
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w "
         "tym oknie. Zapis zachowa to rozliczenie. Zapisać dokument?",
         "Przelew JK"},
        {"Uwaga AD",
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w "
         "tym oknie. Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi zastąpi uwagami z tego okna. "
         "Zapisać dokument?",
         "Uwaga AD"},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    QWidget *list = activeChild();
    ASSERT_NE(list, nullptr);
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET Dotyczy = 'Faktura', Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        pressKey(list, Qt::Key_F4);
        QWidget *editor = window().windows().find(QStringLiteral("dokZADOK"));
        ASSERT_NE(editor, nullptr);
        as<registers::dokZADOK>(*editor).subjectBox()->setEditText(QStringLiteral("Poprawka AD"));
        if (c.remark)
            as<registers::dokZADOK>(*editor).remarksBox()->setPlainText(QString::fromUtf8(c.remark));
        ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(
            QStringLiteral("UPDATE zadok SET Zaplacono = 1230000, Datazaplaty = '2026-03-12', Uwagi = 'Przelew JK', "
                           "Indoso = 'JK', Datazap = '2026-03-12 10:15:00' WHERE Numer = '1'")));

        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        as<registers::dokZADOK>(*editor).saveButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.question);
        EXPECT_EQ(stored("Dotyczy").toString(), u"Poprawka AD");
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1230000);
        EXPECT_EQ(stored("Datazaplaty").toString(), u"2026-03-12");
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark);
        EXPECT_EQ(stored("Indoso").toString(), u"AD");
        EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
        if (editor->isVisible())
            editor->close();
    }
}

// Another user settles the purchase document with the remark "UWAGA-A" while it is corrected
// here; "Tak" to the question, which says the save keeps that settlement, and the write waits past
// its busy time on a third user's lock and is cancelled. The next save keeps what the question
// said it keeps: with the document still as it was asked about it asks nothing and keeps the
// remark; a remark typed here since, or another settlement since, is asked about again.
TEST_F(OverwriteTest, AfterYesAndAFailedSaveTheNextSaveKeepsTheSettlementItWasAskedAbout)
{
    const QString settled = QStringLiteral(
        "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2026 o godz. %1, po otwarciu go w tym "
        "oknie. %2Zapisać dokument?");
    const QString keeps = QStringLiteral("Zapis zachowa to rozliczenie. ");
    const struct {
        const char *name;
        const char *remark;  // typed here after the cancel; nullptr: none
        const char *settledAgain;  // the remark of a second settlement after the cancel; nullptr: none
        std::string question;  // asked by the next save; empty: none
        const char *storedRemark;
    } cases[] = {
        {"nothing since", nullptr, nullptr, "", "UWAGA-A"},
        {"a remark typed since", "Uwaga B", nullptr,
         settled.arg(QStringLiteral("10:15"),
                     QStringLiteral("Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi zastąpi uwagami z "
                                    "tego okna. "))
             .toStdString(),
         "Uwaga B"},
        {"settled again since", nullptr, "UWAGA-A2", settled.arg(QStringLiteral("10:20"), keeps).toStdString(), "UWAGA-A2"},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    QWidget *list = activeChild();
    ASSERT_NE(list, nullptr);
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    const auto settle = [this](const char *remark, const char *at) {
        runInAnotherProgram(QStringLiteral("UPDATE zadok SET Zaplacono = 1230000, Datazaplaty = '2026-03-12', Uwagi = '%1', "
                                           "Indoso = 'JK', Datazap = '2026-03-12 %2:00' WHERE Numer = '1'")
                                .arg(QString::fromUtf8(remark), QString::fromLatin1(at)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET Dotyczy = 'Faktura', Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        pressKey(list, Qt::Key_F4);
        auto *editor = dynamic_cast<registers::dokZADOK *>(window().windows().find(QStringLiteral("dokZADOK")));
        ASSERT_NE(editor, nullptr) << c.name;
        editor->subjectBox()->setEditText(QStringLiteral("Poprawka B"));
        ASSERT_NO_FATAL_FAILURE(settle("UWAGA-A", "10:15"));

        EXPECT_EQ(saveYesThenLockedOut([editor] { editor->saveButton()->click(); }),
                  settled.arg(QStringLiteral("10:15"), keeps).toStdString() + '\n' + core::lockedMessage().toStdString())
            << c.name;
        EXPECT_EQ(stored("Dotyczy").toString(), u"Faktura") << c.name;
        ASSERT_TRUE(editor->isVisible()) << c.name;

        if (c.remark)
            editor->remarksBox()->setPlainText(QString::fromUtf8(c.remark));
        if (c.settledAgain) {
            ASSERT_NO_FATAL_FAILURE(settle(c.settledAgain, "10:20"));
        }
        dialogs.clear();
        if (!c.question.empty())
            dialogs.queue(ui::Button::Yes);
        editor->saveButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.question) << c.name;
        EXPECT_EQ(stored("Dotyczy").toString(), u"Poprawka B") << c.name;
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark) << c.name;
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1230000) << c.name;
        EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
        if (editor->isVisible())
            editor->close();
    }
}

// Another user saves the purchase document while it is being settled here ("Rozliczenie
// zakupu"). OK asks before it writes anything: "Nie" keeps the window open with what was typed,
// "Tak" writes the payment and leaves what the window did not change (the remark) as the other
// user saved it; a remark typed here, or another settlement, is written over as the question says.
TEST_F(OverwriteTest, TheSettlementAsksBeforeWritingOverAnotherUsersSave)
{
    const QString head = QStringLiteral(" przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po otwarciu go w tym oknie. ");
    const struct {
        const char *name;
        const char *remark;  // typed here; nullptr: left as read
        const char *other;   // what the other user's save writes besides its stamp
        const char *question;
        const char *storedRemark;
    } cases[] = {
        {"a remark", nullptr, "Uwagi = 'Uwaga JK'", "Dokument nr 1 został zapisany%1Zapisać rozliczenie?", "Uwaga JK"},
        {"a remark on both sides", "Uwaga AD", "Uwagi = 'Uwaga JK'",
         "Dokument nr 1 został zapisany%1Zapisać rozliczenie i zastąpić uwagi tego użytkownika?", "Uwaga AD"},
        {"another settlement", nullptr, "Zaplacono = 500000, Datazaplaty = '2026-03-12'",
         "Dokument nr 1 został rozliczony%1Zapisać to rozliczenie w miejsce tamtego?", ""},
    };
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    const auto stored = [this](const char *column) {
        return database().scalar(QStringLiteral("SELECT %1 FROM zadok WHERE Numer = '1'").arg(QLatin1StringView(column)));
    };
    for (const auto &c : cases) {
        database().execute(QStringLiteral("UPDATE zadok SET WartBrutto = 1230000, Uwagi = NULL, Zaplacono = 0, "
                                          "Datazaplaty = NULL, Indoso = 'AD', Datazap = '2026-03-01 09:00:00' WHERE Numer = '1'"));
        const std::string question = QString::fromUtf8(c.question).arg(head).toStdString();
        bool shown = false;
        whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
            shown = true;
            settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
            if (c.remark)
                settlement.remarksBox()->setPlainText(QString::fromUtf8(c.remark));
            runInAnotherProgram(QStringLiteral("UPDATE zadok SET %1, %2 WHERE Numer = '1'")
                                    .arg(QString::fromLatin1(c.other), QString::fromLatin1(kByJK)));

            dialogs.clear();
            dialogs.queue(ui::Button::No);
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question) << c.name;
            EXPECT_NE(stored("Zaplacono").toLongLong(), 1000000) << c.name;
            EXPECT_TRUE(settlement.isVisible()) << c.name;
            EXPECT_EQ(settlement.paidBox()->text(), u"100,00") << c.name;

            dialogs.clear();
            dialogs.queue(ui::Button::Yes);
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question) << c.name;
            if (settlement.isVisible())
                settlement.reject();
        });
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
        ASSERT_TRUE(shown) << c.name;
        EXPECT_EQ(stored("Zaplacono").toLongLong(), 1000000) << c.name;
        EXPECT_EQ(stored("Uwagi").toString().toStdString(), c.storedRemark) << c.name;
        EXPECT_EQ(stored("Indoso").toString(), u"AD") << c.name;
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The settlement window's "Tak" covers what its question said: another user's save of the document,
// and the remark that user wrote kept. The write is locked out and cancelled; a remark typed here
// since makes the next OK ask again, now saying it writes over that user's remark.
TEST_F(OverwriteTest, TheSettlementsAnswerCoversWhatItsQuestionSaid)
{
    const std::string head = "Dokument nr 1 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o godz. 10:15, po "
                             "otwarciu go w tym oknie. Zapisać rozliczenie";
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    database().execute(QStringLiteral("UPDATE zadok SET WartBrutto = 1230000 WHERE Numer = '1'"));
    bool shown = false;
    whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
        shown = true;
        settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
        runInAnotherProgram(QStringLiteral("UPDATE zadok SET Uwagi = 'Uwaga JK', %1 WHERE Numer = '1'").arg(QLatin1StringView(kByJK)));
        EXPECT_EQ(saveYesThenLockedOut([&] { settlement.okButton()->click(); }),
                  head + "?\n" + core::lockedMessage().toStdString());
        ASSERT_TRUE(settlement.isVisible());

        settlement.remarksBox()->setPlainText(QStringLiteral("Uwaga AD"));
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        settlement.okButton()->click();
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), head + " i zastąpić uwagi tego użytkownika?");
        if (settlement.isVisible())
            settlement.reject();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    ASSERT_TRUE(shown);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Uwagi FROM zadok WHERE Numer = '1'")).toString(), u"Uwaga AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The settlement window over the purchase list's document 1, with an amount typed.
class SettlementRaceTest : public OverwriteTest {
protected:
    // The program started and "Rozlicz" opened, then another program's `other`, then OK: what OK
    // said, and whether the window stayed open.
    std::pair<std::string, bool> okAfter(const std::function<void()> &other)
    {
        start();
        EXPECT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
        std::pair<std::string, bool> outcome{"no settlement window", false};
        whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
            settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
            other();
            dialogs.clear();
            settlement.okButton()->click();
            outcome = {dialogs.messages().join(u'\n').toStdString(), settlement.isVisible()};
            if (settlement.isVisible())
                settlement.reject();
        });
        EXPECT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
        return outcome;
    }
};

// Another user moved the document into another register meanwhile: OK writes nothing and says
// where the document went.
TEST_F(SettlementRaceTest, TheSettlementOfADocumentMovedMeanwhileSaysWhereItWent)
{
    const auto [told, open] = okAfter([this] {
        runInAnotherProgram(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (900, 'Zakupy 2', 'R'); "
                                           "UPDATE zadok SET Indrza = 900, Numer = '2' WHERE Numer = '1'"));
    });
    EXPECT_EQ(told, "Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie "
                    "i jest teraz dokumentem nr 2 w rejestrze „Zakupy 2”. Zmiany z tego okna nie zostały zapisane: otwórz go "
                    "tam i wprowadź je ponownie.");
    EXPECT_TRUE(open);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = '2'")).toLongLong(), 0);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user deleted the document meanwhile and gave its number to another: OK writes nothing,
// says so in the editors' words and closes, and the list behind it shows the other document.
TEST_F(SettlementRaceTest, TheSettlementOfADocumentReplacedMeanwhileIsToldAndTheListReadAgain)
{
    const auto [told, open] = okAfter([this] {
        runInAnotherProgram(QStringLiteral("DELETE FROM zadok WHERE Numer = '1'"));
        saveNewRowInAnotherProgram(kKinds[1], QStringLiteral("Nowy JK"));
    });
    EXPECT_EQ(told, "Dokument nr 1 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie, a "
                    "pod jego numerem zapisano inny dokument. Dokumentu nie rozliczono.");
    EXPECT_FALSE(open);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = '1'")).toLongLong(), 0);
    auto *list = dynamic_cast<shell::Kartoteka *>(window().windows().find(QStringLiteral("karZADOK")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->KarCurrentValue(QStringLiteral("Dotyczy")).toString(), QStringLiteral("Nowy JK"));
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

}  // namespace
}  // namespace kv::app
