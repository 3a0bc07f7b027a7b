// Two users correct one stored row, each in an editor of the program: this program opens the row
// and types a change, another program saves its own change of the row (or deletes the row)
// meanwhile, and then this program's save asks before writing over it (or saving it again).
// Every editor that corrects a row another user can correct behaves alike.
#include "overwrite_fixture.h"

namespace kv::app {
namespace {

using namespace kv::test;

class EveryEditor : public OverwriteTest, public ::testing::WithParamInterface<Kind> {};

// Another user saves the row while it is open for correction here: the save here asks, naming
// that user and the moment of the save, before it writes anything. "Nie" keeps the other user's
// row and the editor with what was typed; "Tak" writes over it.
TEST_P(EveryEditor, AsksBeforeWritingOverAnotherUsersSaveOfItsRow)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndSaveInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const QString question = writeOverQuestion(k);

    dialogs.clear();
    dialogs.queue(ui::Button::No);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question.toStdString());
    EXPECT_EQ(stored(k), u"Poprawka JK");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question.toStdString());
    EXPECT_EQ(stored(k), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user deletes the row while it is open for correction here: the save here asks whether
// to save it again as a new one, before it writes anything and without an error report. "Nie"
// writes nothing and keeps the editor with what was typed; "Tak" saves it again.
TEST_P(EveryEditor, AsksBeforeSavingAgainARowAnotherUserDeleted)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const std::string question = deletedQuestion(k);
    refuseToSaveAgain(k, *editor, question);

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question);
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Poprawka AD")), 1);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// "Tak" to the question covers the other user's save it was asked about, and no later one. The
// write after it waits past its busy time on another user's lock, and the user cancels: nothing
// is written. The other user saves again, and the next save asks again, naming that save; "Tak",
// the lock, the cancel again; the next save, with the row still as it was asked about, asks
// nothing more about it.
TEST_P(EveryEditor, AnAnswerCoversTheSaveItWasAskedAboutAlone)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndSaveInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const QString question = writeOverQuestion(k);
    const std::string locked = core::lockedMessage().toStdString();

    EXPECT_EQ(saveYesThenLockedOut([&] { k.save(*editor); }), question.toStdString() + '\n' + locked);
    EXPECT_EQ(stored(k), u"Poprawka JK");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");

    ASSERT_NO_FATAL_FAILURE(saveInAnotherProgram(k, QStringLiteral("Poprawka JK 2"), QStringLiteral("10:20")));
    const QString again = QString(question).replace(QStringLiteral("10:15"), QStringLiteral("10:20"));
    EXPECT_EQ(saveYesThenLockedOut([&] { k.save(*editor); }), again.toStdString() + '\n' + locked);
    EXPECT_EQ(stored(k), u"Poprawka JK 2");

    // The kept Yes covers that save alone: the correspondence editor asks about the user's own
    // change as on any save, the others ask nothing.
    const bool asksOwnChange = QString::fromLatin1(k.table) == u"kvkor";
    dialogs.clear();
    if (asksOwnChange)
        dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(),
              asksOwnChange ? "Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?" : "");
    EXPECT_EQ(stored(k), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The editors of rows keyed by a number that a delete frees for the next row of the register.
class EveryDocumentEditor : public EveryEditor {};

// What the save says after it saved the document again as a new one, under number 2.
std::string savedAgainUnderTwo(const Kind &k)
{
    return QString::fromLatin1(k.table) == u"kvter" ? "Notatka nr 1 została zapisana ponownie jako nowa pod numerem 2."
                                                    : "Dokument nr 1 został zapisany ponownie jako nowy pod numerem 2.";
}

// Three users: A deletes the row open here for correction, and while this user is asked whether to
// save it again C saves a new row, which takes the number freed. "Tak" saves the document as a
// new one under a number of its own, and says so: C's row stays as C saved it.
TEST_P(EveryDocumentEditor, SavingAgainAsNewLeavesTheRowThatTookTheNumberWhileAsked)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    const std::string question = deletedQuestion(k);

    dialogs.clear();
    bool taken = false;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        if (!taken && shown.text.toStdString() == question) {
            taken = true;
            saveNewRowInAnotherProgram(k, QStringLiteral("Nowy JK"));
        }
    });
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    dialogs.onShown({});
    EXPECT_TRUE(taken);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question + '\n' + savedAgainUnderTwo(k));
    EXPECT_EQ(stored(k), u"Nowy JK");
    EXPECT_EQ(numberHolding(k, QStringLiteral("Poprawka AD")), u"2");
    // The question bears the program's title, as every other.
    ASSERT_FALSE(dialogs.shown().isEmpty());
    const QString title = dialogs.shown().first().title;
    EXPECT_TRUE(title.isEmpty() || title == core::programTitle()) << title.toStdString();
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Two users: the other deletes the row open here and saves a new one, which takes its number. The
// save here tells that row apart from the one it loaded: it asks about the loaded row as deleted,
// saying that another row holds its number now, never whether to write over the other user's
// "change". "Nie" writes nothing; "Tak" saves the document as a new one beside the other user's.
TEST_P(EveryDocumentEditor, ARowUnderTheLoadedNumberSinceADeleteIsAnotherRow)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndDeleteInAnotherProgram(k));
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(saveNewRowInAnotherProgram(k, QStringLiteral("Nowy JK")));
    const std::string question = replacedQuestion(k);
    refuseToSaveAgain(k, *editor, question);
    EXPECT_EQ(stored(k), u"Nowy JK");

    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), question + '\n' + savedAgainUnderTwo(k));
    EXPECT_EQ(stored(k), u"Nowy JK");
    EXPECT_EQ(numberHolding(k, QStringLiteral("Poprawka AD")), u"2");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The same for a representative corrected in its contractor's editor: the representative
// another user deleted is saved again, with the contractor, only when the user agrees; "Nie"
// writes nothing, the contractor included, and keeps the editor open with what was typed.
TEST_F(OverwriteTest, AsksBeforeSavingAgainAContractorsRepresentativeAnotherUserDeleted)
{
    start();
    auto *editor = dynamic_cast<contractors::dokSWKON *>(openRecord("dokSWKON", 7));
    ASSERT_NE(editor, nullptr);
    editor->representatives()->setValue(8);
    ASSERT_EQ(editor->entrySurname()->text(), u"Nowak");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD"));
    editor->entryTitle()->setText(QStringLiteral("Poprawka AD"));
    editor->entryTitle()->setModified(true);
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral("DELETE FROM swpko WHERE Indpko = 8")));
    const std::string question = "Przedstawiciel nr 8 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                 "otwarciu go w tym oknie. Zapisać go ponownie jako nowego przedstawiciela?";
    const QString count = QStringLiteral("SELECT COUNT(*) FROM swpko WHERE Stanowisko = 'Poprawka AD' AND Indkon = 7");
    const QString contractor = QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::No), question);
    EXPECT_EQ(database().scalar(count).toInt(), 0);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->entryTitle()->text(), u"Poprawka AD");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::Yes), question);
    EXPECT_EQ(database().scalar(count).toInt(), 1);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user corrects a representative in the representative editor while its contractor is
// open here. A save of the contractor that left the representative's boxes as they were writes
// the contractor alone, and that user's correction stays. One that changed them asks as the
// representative editor does: "Nie" writes nothing, the contractor included; "Tak" writes both.
TEST_F(OverwriteTest, AContractorsSaveKeepsItsRepresentativeAsAnotherUserSavedIt)
{
    start();
    const auto open = [this] {
        auto *editor = dynamic_cast<contractors::dokSWKON *>(openRecord("dokSWKON", 7));
        if (editor != nullptr)
            editor->representatives()->setValue(8);
        return editor;
    };
    const auto representative = [this] {
        QStringList values;
        database().forEachRow(QStringLiteral("SELECT Stanowisko, Telefon, Indoso, Datazap FROM swpko WHERE Indpko = 8"),
                              {}, [&values](const QList<QVariant> &row) {
                                  for (const QVariant &v : row)
                                      values << v.toString();
                                  return true;
                              });
        return values.join(u'|').toStdString();
    };
    const QString contractor = QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7");
    contractors::dokSWKON *editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->entrySurname()->text(), u"Nowak");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD"));
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral(
        "UPDATE swpko SET Telefon = '600100200', Indoso = 'JK', Datazap = '2026-03-12 10:15:00' WHERE Indpko = 8")));

    dialogs.clear();
    editor->saveButton()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_EQ(representative(), "Kierownik|600100200|JK|2026-03-12 10:15:00");

    // Opened again, the representative's title typed; the other user saves the telephone again.
    editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->entryPhone()->text(), u"600100200");
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia AD 2"));
    editor->entryTitle()->setText(QStringLiteral("Dyrektor"));
    editor->entryTitle()->setModified(true);
    ASSERT_NO_FATAL_FAILURE(runInAnotherProgram(QStringLiteral(
        "UPDATE swpko SET Telefon = '700100200', Indoso = 'JK', Datazap = '2026-03-12 10:20:00' WHERE Indpko = 8")));
    const std::string question =
        "Przedstawiciel nr 8 został zapisany przez innego użytkownika (JK) dnia 12.03.2026 o "
        "godz. 10:20, po otwarciu go w tym oknie. Zapisać przedstawiciela i zastąpić zmiany tego "
        "użytkownika?";

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::No), question);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD");
    EXPECT_EQ(representative(), "Kierownik|700100200|JK|2026-03-12 10:20:00");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->entryTitle()->text(), u"Dyrektor");

    EXPECT_EQ(clickAnswering(editor->saveButton(), ui::Button::Yes), question);
    EXPECT_EQ(database().scalar(contractor).toString(), u"Hurtownia AD 2");
    EXPECT_EQ(
        database().scalar(QStringLiteral("SELECT Stanowisko || ' ' || Indoso FROM swpko WHERE Indpko = 8")).toString(),
        u"Dyrektor AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The table of a kind's registers and the column naming a row's register.
std::pair<QString, QString> registersOf(const Kind &k)
{
    const QString table = QString::fromLatin1(k.table);
    if (table == u"kvkor")
        return {QStringLiteral("swrko"), QStringLiteral("Indrko")};
    if (table == u"zadok")
        return {QStringLiteral("swrza"), QStringLiteral("Indrza")};
    if (table == u"kvupo")
        return {QStringLiteral("swrup"), QStringLiteral("Indrup")};
    return {QStringLiteral("swrte"), QStringLiteral("Indrte")};
}

// What another user's program runs to move the row into another register of its kind, made for
// it (with the id of the row's register and 100), where it takes number 2.
QString moveStatements(const Kind &k)
{
    const auto [registers, column] = registersOf(k);
    return QStringLiteral("INSERT INTO %1 (%2, nazwa, rodzaj) SELECT %2 + 100, nazwa || ' 2', rodzaj FROM %1; "
                          "UPDATE %3 SET %2 = %2 + 100, Numer = '2' WHERE Numer = '1'")
        .arg(registers, column, QString::fromLatin1(k.table));
}

// What the save says of the row so moved: where it went, and that nothing of the window was saved.
std::string movedMessage(const Kind &k, db::Database &database)
{
    const auto [registers, column] = registersOf(k);
    const QString name = database.scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 > 100").arg(registers, column)).toString();
    const bool note = QString::fromLatin1(k.table) == u"kvter";
    return (note ? QStringLiteral("Notatka nr 1 została przeniesiona (przez innego użytkownika lub w innym oknie) po otwarciu jej "
                                  "w tym oknie i jest teraz notatką nr 2 w rejestrze „%1”. Zmiany z tego okna nie zostały "
                                  "zapisane: otwórz ją tam i wprowadź je ponownie.")
                 : QStringLiteral("Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go "
                                  "w tym oknie i jest teraz dokumentem nr 2 w rejestrze „%1”. Zmiany z tego okna nie zostały "
                                  "zapisane: otwórz go tam i wprowadź je ponownie."))
        .arg(name)
        .toStdString();
}

// Another user moves the row open here into another register of its kind ("Przenieś do
// rejestru" of the lists, a drag in the calendar's registers view), where it takes number 2;
// the row keeps its identity. The save here stores no second copy: it says where the row went and
// that nothing of the window was saved, and keeps what was typed.
TEST_P(EveryDocumentEditor, ARowMovedMeanwhileIsNamedWhereItWentAndNotSavedTwice)
{
    const Kind &k = GetParam();
    const QString table = QString::fromLatin1(k.table);
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndInAnotherProgram(k, [&] { runInAnotherProgram(moveStatements(k)); }));
    ASSERT_NE(editor, nullptr);
    const qint64 identity = database().scalar(QStringLiteral("SELECT Ident FROM %1 WHERE Numer = '2'").arg(table)).toLongLong();

    // "Tak" is what a user answered when the moved row was taken for a deleted one.
    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), movedMessage(k, database()));
    EXPECT_EQ(rowsHolding(k, QStringLiteral("Poprawka AD")), 0);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Ident FROM %1").arg(table)).toLongLong(), identity);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(k.typed(*editor), u"Poprawka AD");
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another user moves the row open here, unchanged, into another register: "Zapisz" says where it
// went, as for a changed row, and the register's list behind the editor shows it there no more.
TEST_P(EveryDocumentEditor, AnUnchangedRowMovedMeanwhileIsNamedWhereItWentAndLeavesTheList)
{
    const Kind &k = GetParam();
    const QString table = QString::fromLatin1(k.table);
    start();
    QWidget *editor = k.open(*this);
    ASSERT_NE(editor, nullptr);
    runInAnotherProgram(moveStatements(k));
    dialogs.clear();
    k.save(*editor);
    EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), movedMessage(k, database()));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    const char *listName = table == u"kvkor" ? "karKVKOR" : table == u"zadok" ? "karZADOK" : table == u"kvupo" ? "karKVUPO" : nullptr;
    if (listName != nullptr) {
        auto *list = dynamic_cast<lists::ListWindow *>(window().windows().find(QString::fromLatin1(listName)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->rowCount(), 0);
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The statements of the program's connection that look a row of the table up by its identity.
QString identityLookup(const char *table) { return QStringLiteral("\\bFROM %1\\b.*\\bIdent = ").arg(QLatin1StringView(table)); }

// The identity by which a save finds the row gone from the number it was loaded under has no
// index: the lookup reads the whole table. The save reads it once it has given the write lock
// back, so that other users' saves do not wait for it, and says what it said before. The row
// moves as the save takes the lock, after anything the save read or asked before (the
// correspondence editor asks whether to save the changed entry): the save names where it went.
// The row is deleted there: the next save asks whether to save it again.
TEST_P(EveryDocumentEditor, ARowGoneFromItsNumberIsLookedUpAfterTheWriteLockIsGivenBack)
{
    const Kind &k = GetParam();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(editor = openTypeAndInAnotherProgram(k, [] {}));
    ASSERT_NE(editor, nullptr);
    const QString lookup = identityLookup(k.table);
    const std::string asked = QString::fromLatin1(k.table) == u"kvkor"
                                  ? "Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?\n"
                                  : "";
    {
        test::StatementLog log(database());
        log.before(QStringLiteral("^BEGIN IMMEDIATE"), [&] { runInAnotherProgram(moveStatements(k)); });
        dialogs.clear();
        dialogs.queue(ui::Button::Yes);
        k.save(*editor);
        EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), asked + movedMessage(k, database()));
        EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(log.matching(lookup, false).size(), 1);
    }
    ASSERT_NO_FATAL_FAILURE(
        runInAnotherProgram(QStringLiteral("DELETE FROM %1 WHERE Numer = '2'").arg(QLatin1StringView(k.table))));
    {
        const test::StatementLog log(database());
        refuseToSaveAgain(k, *editor, deletedQuestion(k));
        EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(log.matching(lookup, false).size(), 1);
    }
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The same for the settlement window: its document moved meanwhile is named where it went, and,
// deleted there, is missing; the lookup by its identity waits until the write lock is given back.
TEST_F(OverwriteTest, TheSettlementLooksADocumentGoneFromItsNumberUpAfterTheWriteLockIsGivenBack)
{
    start();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    const QString lookup = identityLookup("zadok");
    bool shown = false;
    whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
        shown = true;
        settlement.paidBox()->setNumberText(QStringLiteral("100,00"));
        const struct {
            const char *other;  // what another user's program runs first
            std::string said;
        } cases[] = {
            {"INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (900, 'Zakupy 2', 'R'); "
             "UPDATE zadok SET Indrza = 900, Numer = '2' WHERE Numer = '1'",
             "Dokument nr 1 został przeniesiony (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie i jest "
             "teraz dokumentem nr 2 w rejestrze „Zakupy 2”. Zmiany z tego okna nie zostały zapisane: otwórz go tam i wprowadź "
             "je ponownie."},
            {"DELETE FROM zadok WHERE Numer = '2'",
             "Dokument nr 1 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie. "
             "Dokumentu nie rozliczono."},
        };
        for (const auto &c : cases) {
            runInAnotherProgram(QString::fromUtf8(c.other));
            const test::StatementLog log(database());
            dialogs.clear();
            settlement.okButton()->click();
            EXPECT_EQ(dialogs.messages().join(u'\n').toStdString(), c.said);
            EXPECT_EQ(log.matching(lookup, true).join(u'\n').toStdString(), "");
            EXPECT_EQ(log.matching(lookup, false).size(), 1);
        }
        if (settlement.isVisible())
            settlement.reject();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u'|').toStdString();
}

std::string kindName(const ::testing::TestParamInfo<Kind> &p)
{
    std::string name = p.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryEditor, ::testing::ValuesIn(kKinds), kindName);
// The first four: correspondence, purchase and other documents, notes.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryDocumentEditor, ::testing::ValuesIn(kKinds, kKinds + 4), kindName);

}  // namespace
}  // namespace kv::app
