/*
 * Exercises saving, deleting, listing and filtering contractors against a real database file made
 * anew for each test. The fixture joins that database to a fixed clock, dialogs with answers
 * queued beforehand and a presenter that records reported errors, so a test can compare the
 * returned outcome with the stored rows, the words shown to the user and the errors. An answer has
 * to be queued before the call that asks. The later tests turn to the list queries, run their SQL
 * directly and compare rows, row count and finally the query plan.
 */
#include "contractors/contractor_store.h"

#include "core/clock.h"
#include "core/core_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

namespace kv::contractors {
namespace {

// GoogleTest builds a new fixture object for each TEST_F, so no contractor, queued answer or
// recorded error passes from one test to the next.
class ContractorStoreTest : public ::testing::Test {
protected:
    core::Clock clock;
    void SetUp() override
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        // A contractor needs an existing group, or the foreign key refuses it. Group 1 takes what
        // contractor() makes; group 2 gets none, which is why filtering by it finds nothing in
        // FilterBarCases.
        db.execute(QStringLiteral("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Odbiorcy'), (2, 'Dostawcy')"));
    }

    StoreServices services()
    {
        // Set again on each call, so a contractor saved through these services is stamped
        // 2026-03-05 09:07:01. The clock is handed over by address and must outlive the returned
        // object; as a fixture member it does.
        clock.setMoment(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)));
        return {.database = db, .dialogs = dialogs, .userSymbol = QStringLiteral("AB"), .clock = &clock};
    }

    // The id stays unset, which makes saveContractor() insert a row; a test turns the record into
    // a correction by setting indkon. The group is filled in so that the question about a missing
    // one does not come up.
    ContractorRecord contractor(const QString &nazwa, const QString &numIde = {})
    {
        ContractorRecord r;
        r.indgko = 1;
        r.nazwa = nazwa;
        r.numIde = numIde;
        return r;
    }

    qint32 add(const QString &nazwa, const QString &numIde = {})
    {
        // The result is checked with EXPECT because ASSERT macros return no value and do not
        // compile in a function that must return one. Name and number should differ from those
        // stored, or the duplicate question comes up.
        const SaveResult result = saveContractor(services(), contractor(nazwa, numIde));
        EXPECT_TRUE(result.saved());
        return result.id;
    }

    qint64 count() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong(); }

    QList<QVariantList> list(const grid::ListQuery &query)
    {
        QList<QVariantList> rows;
        // The values fill the placeholders of the SQL text, so both have to come from the same
        // query. Returning true asks for the next row.
        db.forEachRow(query.selectSql(), query.where().values, [&rows](const QList<QVariant> &row) {
            rows << row;
            return true;
        });
        return rows;
    }

    // Members are destroyed in reverse order: db goes before the directory that holds its file,
    // and presenter goes before the errors object it refers to.
    kv::test::TempDir dir;
    QString path;
    db::Database db;
    ui::ScriptedDialogs dialogs;
    kv::test::RecordingPresenter errors;
    core::ErrorPresenterOverride presenter{errors};
};

TEST_F(ContractorStoreTest, WritesEveryFieldWithStampsAndTerms)
{
    ContractorRecord r = contractor(QStringLiteral("O'Neil"));
    r.terDni = QStringLiteral("14 dni");
    // A long term is shortened without a word to the user: the first 30 characters are stored, the
    // trailing blank included.
    r.terPlat = QStringLiteral("od daty dostarczenia towaru i jeszcze trochę");
    r.symbol = QString();
    const SaveResult saved = saveContractor(services(), r);
    ASSERT_TRUE(saved.saved());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A column name cannot be bound as a parameter, so it is put into the text and only the id is
    // bound. The table is read on each call, so the same lambda also shows the row after the
    // correction.
    const auto field = [&](const char *name) {
        return db.scalar(QStringLiteral("SELECT %1 FROM swkon WHERE indkon = ?").arg(QLatin1String(name)), {saved.id});
    };
    EXPECT_EQ(field("nazwa").toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(field("TerDni").toInt(), 14);
    EXPECT_EQ(field("TerPlat").toString(), QStringLiteral("od daty dostarczenia towaru i "));
    // A null string reaches this column as NULL, whereas a null terPlat, further down, is stored
    // as empty text.
    EXPECT_TRUE(field("symbol").isNull());
    // True is stored as -1 and false as 0, so SQL looking for active rows must not compare with 1.
    EXPECT_EQ(field("Aktywny").toInt(), -1);
    EXPECT_EQ(field("Indoso").toString(), QStringLiteral("AB"));
    EXPECT_EQ(field("Datazap").toString(), QStringLiteral("2026-03-05 09:07:01"));

    // A correction rewrites the row in place, an empty term as 0 and "" as "".
    r.indkon = saved.id;
    r.terDni = QStringLiteral("brak");
    r.terPlat = QString();
    r.aktywny = false;
    ASSERT_TRUE(saveContractor(services(), r).saved());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(field("TerDni").toInt(), 0);
    EXPECT_EQ(field("TerPlat").toString(), QString());
    EXPECT_FALSE(field("TerPlat").isNull());
    EXPECT_EQ(field("Aktywny").toInt(), 0);
}

TEST_F(ContractorStoreTest, PaymentTermDays)
{
    // The number must open the text, blanks aside: "14 dni" gives 14, but "dni 7" gives 0. Eleven
    // nines come out as nine nines, which still fit in a qint32 (at most 2147483647).
    const struct {
        const char *text;
        qint32 days;
    } cases[] = {{"14 dni", 14}, {"30", 30}, {"", 0}, {"dni 7", 0}, {" 21 ", 21}, {"99999999999", 999999999}};
    for (const auto &c : cases)
        EXPECT_EQ(paymentDaysOf(QString::fromUtf8(c.text)), c.days) << c.text;
}

TEST_F(ContractorStoreTest, MissingGroupAsksAndWritesNothing)
{
    // Either answer ends in NoGroup. Yes only runs the callback, once, and does not resume the
    // save, so the user has to save again after editing the groups.
    for (const ui::Button answer : {ui::Button::Yes, ui::Button::No}) {
        int opened = 0;
        dialogs.queue(answer);
        ContractorRecord r = contractor(QStringLiteral("Acme"));
        r.indgko = QVariant();
        EXPECT_EQ(saveContractor(services(), r, [&opened] { ++opened; }).outcome, SaveOutcome::NoGroup);
        EXPECT_EQ(opened, answer == ui::Button::Yes ? 1 : 0);
        EXPECT_EQ(dialogs.last().text,
                  QStringLiteral("Brak danych w polu Grupa kontrahenta. Dane te pochodzą ze słownika. Chcesz teraz edytować słownik?"));
        EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    }
    EXPECT_EQ(count(), 0);
}

TEST_F(ContractorStoreTest, DuplicateQuestionsForNewContractorsOnly)
{
    const qint32 acme = add(QStringLiteral("Acme"), QStringLiteral("5210001"));

    // By number, No by default: nothing written.
    dialogs.queue(ui::Button::No);
    // The name is new here, so only the number can raise the question.
    EXPECT_EQ(saveContractor(services(), contractor(QStringLiteral("Inna"), QStringLiteral("5210001"))).outcome,
              SaveOutcome::Declined);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Kontrahent o podanym numerze identyfikacyjnym: 5210001 istnieje w bazie danych. Zapisać kontrahenta?"));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(count(), 1);

    // The number is compared by its digits: dashes, blanks and a country prefix write the same
    // number another way; a number without digits is compared as it stands.
    add(QStringLiteral("Beta"), QStringLiteral("7251234567"));
    add(QStringLiteral("Gamma"), QStringLiteral("brak"));
    // Reduced to digits, the first two both become 7251234567 and meet Beta's number. "BRAK" has
    // no digits and meets Gamma's "brak", so that comparison ignores case.
    for (const QString &same : {QStringLiteral("725-123-45-67"), QStringLiteral("PL 725 123 45 67"), QStringLiteral("BRAK")}) {
        dialogs.queue(ui::Button::No);
        EXPECT_EQ(saveContractor(services(), contractor(QStringLiteral("Delta"), same)).outcome, SaveOutcome::Declined)
            << same.toStdString();
        // The question quotes the number as typed, not the reduced form used for the comparison.
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Kontrahent o podanym numerze identyfikacyjnym: ") + same +
                                           QStringLiteral(" istnieje w bazie danych. Zapisać kontrahenta?"));
    }
    EXPECT_EQ(count(), 3);

    // By name, in the database's comparison; Yes writes a second row.
    dialogs.queue(ui::Button::Yes);
    EXPECT_TRUE(saveContractor(services(), contractor(QStringLiteral("ACME"))).saved());
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Kontrahent o podanej nazwie: ACME istnieje w bazie danych. Zapisać kontrahenta?"));
    EXPECT_EQ(count(), 4);

    // A correction to another contractor's name is never asked about.
    const qsizetype asked = dialogs.shown().size();
    // Name and number both occur in the database, so a new contractor with them would be asked
    // about; the id set next is what silences the questions.
    ContractorRecord r = contractor(QStringLiteral("ACME"), QStringLiteral("5210001"));
    r.indkon = acme;
    EXPECT_TRUE(saveContractor(services(), r).saved());
    // Neither an empty number nor an empty name is looked up.
    EXPECT_EQ(saveContractor(services(), contractor(QString())).outcome, SaveOutcome::Refused);
    // The one added dialog is the refusal for the empty name, which proves that the correction
    // before it was saved without a question.
    EXPECT_EQ(dialogs.shown().size(), asked + 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Wymagane jest wprowadzenie danych do pola [NAZWA]")));
    EXPECT_EQ(count(), 4);
}

TEST_F(ContractorStoreTest, TooLongTextIsReportedAndNothingWritten)
{
    ContractorRecord r = contractor(QStringLiteral("Acme"));
    // Unlike the payment term, this field is not shortened: eleven characters make the whole save
    // fail, and the error is reported under the procedure name checked below.
    r.kod = QStringLiteral("12345678901");
    EXPECT_EQ(saveContractor(services(), r).outcome, SaveOutcome::Failed);
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("Kontrahent:KarZapisz")});
    EXPECT_EQ(count(), 0);

    // A correction of a contractor deleted meanwhile writes nothing and is no success: the user is
    // asked whether to save it again (No by default), and no error is reported.
    ContractorRecord gone = contractor(QStringLiteral("Beta"));
    // No row has this id, so the update finds nothing to change.
    gone.indkon = 77;
    EXPECT_EQ(saveContractor(services(), gone).outcome, SaveOutcome::Declined);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Kontrahent nr 77 został usunięty")));
    // Still the single error from the first half of the test.
    EXPECT_EQ(errors.procedures().size(), 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(ContractorStoreTest, RepresentativesAreStampedAndMayHaveNoContractor)
{
    RepresentativeRecord p;
    p.nazwisko = QStringLiteral("Kowalski");
    const SaveResult saved = saveRepresentative(services(), p);
    ASSERT_TRUE(saved.saved());
    // toInt() gives 0 for a stored 0 and for NULL alike, so either counts as no contractor here.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Indkon FROM swpko WHERE Indpko = ?"), {saved.id}).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Indoso FROM swpko WHERE Indpko = ?"), {saved.id}).toString(), QStringLiteral("AB"));
}

TEST_F(ContractorStoreTest, DeleteAsksAndRefusesContractorsInDocuments)
{
    EXPECT_TRUE(tablesReferringToContractors(db).contains(QStringLiteral("zadok")));
    EXPECT_TRUE(tablesReferringToContractors(db).contains(QStringLiteral("kvkor")));
    EXPECT_TRUE(tablesReferringToContractors(db).contains(QStringLiteral("kvupo")));
    EXPECT_FALSE(tablesReferringToContractors(db).contains(QStringLiteral("swpko")));

    const qint32 used = add(QStringLiteral("Używany"));
    const qint32 free = add(QStringLiteral("Wolny"));
    RepresentativeRecord p;
    p.indkon = free;
    p.nazwisko = QStringLiteral("Nowak");
    ASSERT_TRUE(saveRepresentative(services(), p).saved());
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/1', ?)"), {used});

    dialogs.queue(ui::Button::No);
    EXPECT_EQ(deleteContractor(services(), free), DeleteOutcome::Kept);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Kontrahent: Wolny zostanie usunięty. Usunąć kontrahenta?"));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(count(), 2);

    // The refusal is said after the write lock is given back.
    dialogs.onShown([this](const ui::ScriptedDialogs::Shown &) { EXPECT_EQ(db.transactionDepth(), 0); });
    // The handler stays installed to the end of the test, so the delete questions too, not just
    // the refusal, must be shown with no transaction open.
    dialogs.queue(ui::Button::Yes);
    EXPECT_EQ(deleteContractor(services(), used), DeleteOutcome::Kept);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Kontrahent: Używany występuje w dokumentach i nie może zostać usunięty."));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(count(), 2);

    // Representatives do not hold a contractor back; they keep its id.
    dialogs.queue(ui::Button::Yes);
    EXPECT_EQ(deleteContractor(services(), free), DeleteOutcome::Deleted);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Indkon FROM swpko")).toInt(), free);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(ContractorStoreTest, ListShowsGroupedContractorsAndPickerOnlyActiveOnes)
{
    add(QStringLiteral("Acme"));
    ContractorRecord inactive = contractor(QStringLiteral("Beta"));
    inactive.aktywny = false;
    inactive.rachLk = QStringLiteral("12");
    inactive.rachunek = QStringLiteral("3456");
    ASSERT_TRUE(saveContractor(services(), inactive).saved());
    const qint32 orphan = add(QStringLiteral("Sierota"));
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Group 99 does not exist, which the database accepts only with foreign keys off. The
    // contractor then drops out of the list, since its row is shown together with its group's
    // name: three are stored, two are listed.
    db.execute(QStringLiteral("UPDATE swkon SET Indgko = 99 WHERE indkon = ?"), {orphan});

    const QList<QVariantList> all = list(contractorListQuery(false));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1][6].toString(), QStringLiteral("Beta"));
    EXPECT_EQ(all[1][2].toString(), QStringLiteral("Odbiorcy"));
    // The two account fields come out as one column with two blanks between them.
    EXPECT_EQ(all[1][17].toString(), QStringLiteral("12  3456"));

    const QList<QVariantList> active = list(contractorListQuery(true));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0][4].toString(), QStringLiteral("Acme"));  // the picker: symbol and name first
}

TEST_F(ContractorStoreTest, FilterBarCases)
{
    // The names are near misses of each other: "50%" beside "500" shows whether a typed percent
    // sign is taken literally, and "Łąka" beside "Lato" whether ł and l are kept apart.
    for (const char *name : {"Acme", "O'Brien", "Rabat 50%", "Rabat 500", "BORDER SA", "Łąka", "Lato", "Café Nero", "Cafè Bar"})
        add(QString::fromUtf8(name));
    add(QStringLiteral("Numerowany"), QStringLiteral("5211234"));

    // The "Nazwa, nip" box, or a group when the text is empty.
    const struct {
        const char *typed;
        // Compared in order as well as content: "caf" gives Café Nero before Cafè Bar, as they
        // were added. Text of digits alone searches the number, so "50" finds nothing although two
        // names contain it.
        QStringList found;
        const char *description;
    } cases[] = {
        {"521", {QStringLiteral("Numerowany")}, "NIP = 521; "},
        {"O'B*", {QStringLiteral("O'Brien")}, "Nazwa = O'B*; "},
        {"Rabat 50%", {QStringLiteral("Rabat 50%")}, "Nazwa = Rabat 50%; "},
        {"50", {}, "NIP = 50; "},
        {"acme", {QStringLiteral("Acme")}, "Nazwa = acme; "},
        {"łą", {QStringLiteral("Łąka")}, "Nazwa = łą; "},
        {"l", {QStringLiteral("Lato")}, "Nazwa = l; "},
        {"Ł**", {QStringLiteral("Łąka")}, "Nazwa = Ł**; "},
        {"rabat 5", {QStringLiteral("Rabat 50%"), QStringLiteral("Rabat 500")}, "Nazwa = rabat 5; "},
        {"Ra?at 500", {QStringLiteral("Rabat 500")}, "Nazwa = Ra?at 500; "},
        {"*ka", {QStringLiteral("Łąka")}, "Nazwa = *ka; "},
        {"BORDER SA", {QStringLiteral("BORDER SA")}, "Nazwa = BORDER SA; "},
        // "é" and "è" take one place in the name order: the prefix's own letters decide.
        {"CAFÉ", {QStringLiteral("Café Nero")}, "Nazwa = CAFÉ; "},
        {"cafè", {QStringLiteral("Cafè Bar")}, "Nazwa = cafè; "},
        {"caf", {QStringLiteral("Café Nero"), QStringLiteral("Cafè Bar")}, "Nazwa = caf; "},
        {"x' OR '1'='1", {}, "Nazwa = x' OR '1'='1; "},
        {"", {}, "Grupa = Dostawcy; "},
    };
    for (const auto &c : cases) {
        grid::ListQuery query = contractorListQuery(false);
        QString description;
        ContractorFilter filter;
        filter.name = QString::fromUtf8(c.typed);
        // The group counts only when no text is typed, so the last case filters by group 2, which
        // has no contractors.
        if (filter.name.isEmpty()) {
            filter.group = 2;
            filter.groupName = QStringLiteral("Dostawcy");
        }
        for (const BarCondition &piece : contractorFilterConditions(filter)) {
            query.conditions << piece.condition;
            description += piece.label + QStringLiteral(" = ") + piece.value + QStringLiteral("; ");
        }
        QStringList found;
        for (const QVariantList &row : list(query))
            found << row[6].toString();
        EXPECT_EQ(found, c.found) << c.description;
        EXPECT_EQ(description, QString::fromUtf8(c.description));
        // The list's row count, which reads the contractors without their groups.
        db::Params params;
        // countSql() fills params while it builds the text, so it needs a statement of its own: as
        // arguments of one scalar() call, the two could be evaluated in either order.
        const QString countSql = query.countSql(params);
        EXPECT_EQ(db.scalar(countSql, params).toLongLong(), c.found.size()) << c.description;
    }
    // That count is exact because every contractor keeps its group: the database refuses a
    // contractor of a missing group and the deletion of a group in use.
    for (const char *sql : {"INSERT INTO swkon (nazwa, Indgko, Indoso, Datazap) VALUES ('Bez grupy', 9, 'AB', '2026-03-05 09:07:01')",
                            "DELETE FROM swgko WHERE Indgko = 1"}) {
        // Foreign keys are still on in this test. Group 9 does not exist, and group 1 holds all
        // ten contractors added above, so both statements must throw; ADD_FAILURE is reached only
        // when one goes through, and the loop then carries on.
        try {
            db.execute(QString::fromUtf8(sql));
            ADD_FAILURE() << sql;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.code(), db::ErrorCode::ForeignKey) << sql;
        }
    }

    // A plain prefix is a range on the name index, also for the list's first page.
    ContractorFilter filter;
    filter.name = QStringLiteral("Łąka Ma");
    grid::ListQuery query = contractorListQuery(false);
    // A name without wildcards is expected to give its condition first. QList::value() returns a
    // default-made item if the list is empty, so a missing condition would show up in the plan and
    // not as a crash.
    query.conditions << contractorFilterConditions(filter).value(0).condition;
    db::Params params;
    const QString page = query.pageSql(false, {}, 50, params);
    QStringList plan;
    // The page's SQL is explained with its own parameters, so the plan belongs to the statement
    // the list would run. SQLite describes each step in the fourth column, hence field(3) below.
    db::Recordset rs = db.openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + page, params);
    for (; !rs.eof(); rs.moveNext())
        plan << rs.field(3).toString();
    // Both bounds must appear, meaning that the index is entered at the prefix and left where it
    // ends, not scanned through. The wording is SQLite's own, so a library that phrases its plans
    // otherwise would fail this check with the query unchanged.
    EXPECT_TRUE(plan.join(u' ').contains(QStringLiteral("INDEX swkon_nazwa (nazwa>? AND nazwa<?)"))) << qPrintable(plan.join(u' '));
}

}  // namespace
}  // namespace kv::contractors
