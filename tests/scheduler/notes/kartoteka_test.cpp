/*
 * Runs the card list's SQL against the fixture's database and checks the helpers around it: date
 * ranges, filter labels and refusals to delete. The database tests put notes in with dodaj; lista
 * then builds the query from definicjaKartoteki, adds a condition for each part that czesciFiltru
 * returns, and reads back the numbers and the count. Today's date is an argument throughout, so
 * the ranges do not depend on the day of the run. The last test changes a stored note by command
 * and reads the table directly.
 */
#include "scheduler/notes/kartoteka.h"

#include "notesfixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

std::string str(const QString &text) { return text.toStdString(); }

// Notes of the fixture's register put in directly, and the card list's query over them.
class KartotekaTest : public test::NotesFixture {
protected:
    // Miesiac and Rok are taken from data, so the stored month and year agree with the date. The
    // hour, duration and author are the same for each note because no filter here looks at them.
    void dodaj(const QString &numer, const QDate &data, qint32 indstt, const QString &tresc = QStringLiteral("Spotkanie"),
               const QVariant &uwagi = {}, const QVariant &indrnt = {})
    {
        baza.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok, "
                                    "Indoso) VALUES (?, ?, ?, '10:00:00', 1.3, ?, ?, ?, ?, ?, ?, 'AB')"),
                     {rejestr, numer, data, indstt, indrnt, tresc, uwagi, data.month(), data.year()});
    }

    // The numbers the list shows for the register and the filter, and the count row's figure.
    QStringList lista(qint32 indrte, const FiltrKartoteki &filtr, const QDate &dzis, QString *licznik = nullptr)
    {
        // The same query object yields both the list and the count row, so the filter's conditions
        // must be added before either SQL text is built.
        grid::ListQuery q = definicjaKartoteki(indrte);
        for (const CzescFiltru &c : czesciFiltru(filtr, dzis))
            q.conditions << c.warunek;
        QStringList numery;
        baza.forEachRow(q.selectSql(), q.where().values, [&numery](const QVariantList &row) {
            numery << row.at(KolNumer).toString();
            return true;
        });
        db::Params p;
        // sumSql fills p while it builds the text, so it runs as a statement of its own before p
        // is passed on.
        const QString sum = q.sumSql(p);
        baza.forEachRow(sum, p, [licznik](const QVariantList &row) {
            // The count row carries its figure in the number's column. One row is enough, so the
            // callback returns false after it.
            if (licznik)
                *licznik = row.at(KolNumer).toString();
            return false;
        });
        // Sorted so that the comparisons do not depend on the order in which the query returns the
        // rows.
        numery.sort();
        return numery;
    }
};

TEST_F(KartotekaTest, ListsTheActiveRegistersNotesWithAStatusAndCountsThem)
{
    dodaj(QStringLiteral("1/24"), QDate(2024, 3, 5), 1);
    dodaj(QStringLiteral("2/24"), QDate(2024, 3, 6), 2);
    dodaj(QStringLiteral("3/24"), QDate(2024, 3, 7), 99);  // a status the dictionary lacks
    QString licznik;
    // The note with status 99 is missing from the list and from the count, so the two figures
    // agree at 2.
    EXPECT_EQ(lista(rejestr, {}, QDate(2024, 3, 5), &licznik), (QStringList{QStringLiteral("1/24"), QStringLiteral("2/24")}));
    EXPECT_EQ(str(licznik), "2");
    EXPECT_TRUE(lista(0, {}, QDate(2024, 3, 5)).isEmpty());
}

TEST_F(KartotekaTest, RangeAndMonthApplyTogether)
{
    dodaj(QStringLiteral("1/24"), QDate(2024, 3, 31), 1);
    dodaj(QStringLiteral("2/24"), QDate(2024, 4, 1), 1);
    FiltrKartoteki f;
    f.zakres = QStringLiteral("jutro");
    f.miesiac = 3;
    f.rok = 2024;
    // Each note meets one half of the filter: 1/24 lies in March but is not tomorrow, 2/24 is
    // tomorrow but lies in April. Joining the conditions with OR would list both.
    EXPECT_TRUE(lista(rejestr, f, QDate(2024, 3, 31)).isEmpty()) << "tomorrow lies in April";
    f.zakres = QStringLiteral("dzisiaj");
    EXPECT_EQ(lista(rejestr, f, QDate(2024, 3, 31)), QStringList{QStringLiteral("1/24")});
    f.zakres = QStringLiteral("tydzien");  // 25.03 to 31.03 in March only
    f.miesiac = 4;
    EXPECT_TRUE(lista(rejestr, f, QDate(2024, 3, 27)).isEmpty());
}

TEST_F(KartotekaTest, TextFiltersAreBoundAndMatchTheBeginning)
{
    dodaj(QStringLiteral("1/24"), QDate(2024, 3, 5), 1, QStringLiteral("O'Brien dzwonił"));
    dodaj(QStringLiteral("2/24"), QDate(2024, 3, 5), 1, QStringLiteral("50% zaliczki"));
    dodaj(QStringLiteral("3/24"), QDate(2024, 3, 5), 1, QStringLiteral("500 zł"), QStringLiteral("pilne"));
    dodaj(QStringLiteral("4/24"), QDate(2024, 3, 5), 1, QStringLiteral("Telefon: O'Brien"));
    // A filter matches from the start of the text, so the name alone misses 4/24, where it comes
    // after another word; a leading * lets anything precede it. The % is an ordinary character:
    // 50% does not find the note beginning with 500. SQL typed into a box is compared as text and
    // finds nothing. An empty box adds no condition, so notes without remarks still match on their
    // text.
    const struct {
        const char *tresc;
        const char *uwagi;
        QStringList numery;
    } cases[] = {
        {"O'Brien", "", {QStringLiteral("1/24")}},
        {"50%", "", {QStringLiteral("2/24")}},
        {"x' OR 1=1 --", "", {}},
        {"*Brien", "", {QStringLiteral("1/24"), QStringLiteral("4/24")}},
        {"", "pil", {QStringLiteral("3/24")}},
        {"", "x' OR 1=1 --", {}},
    };
    for (const auto &c : cases) {
        FiltrKartoteki f;
        f.tresc = QString::fromUtf8(c.tresc);
        f.uwagi = QString::fromUtf8(c.uwagi);
        EXPECT_EQ(lista(rejestr, f, QDate(2024, 3, 5)), c.numery) << c.tresc << c.uwagi;
    }
}

TEST(KartotekaFiltr, DescriptionOfRangeAndKind)
{
    FiltrKartoteki f;
    f.zakres = QStringLiteral("tydzien");
    f.rodzaj = 3;
    f.rodzajTekst = QStringLiteral("Spotkanie");
    QString opis;
    // 17.12.2026 is a Thursday, so its week runs from Monday the 14th to Sunday the 20th. The kind
    // is described by rodzajTekst and not by its number, and the range comes before the kind.
    for (const CzescFiltru &c : czesciFiltru(f, QDate(2026, 12, 17)))
        opis += c.etykieta + QStringLiteral(" = ") + c.wartosc + QStringLiteral("; ");
    EXPECT_EQ(str(opis), "Od dnia = 14.12.2026 do dnia 20.12.2026; Rodzaj notatki = Spotkanie; ");
}

TEST(KartotekaFiltr, DateRanges)
{
    // A Sunday is the last day of its week: 13.12.2026 belongs to the week from Monday the 7th,
    // and tydzien+1 begins on the very next day. A week that began on Sunday would fail these
    // cases.
    const QDate niedziela(2026, 12, 13);
    const struct {
        const char *kod;
        QDate od, do_;
    } cases[] = {
        {"dzisiaj", niedziela, niedziela},
        {"przedwczoraj", QDate(2026, 12, 11), QDate(2026, 12, 11)},
        {"tydzien", QDate(2026, 12, 7), niedziela},
        {"tydzien+1", QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {"tydzien-1", QDate(2026, 11, 30), QDate(2026, 12, 6)},
    };
    for (const auto &c : cases) {
        const std::optional<ZakresDat> z = zakresDat(QString::fromUtf8(c.kod), niedziela);
        // Must be an ASSERT, since the next lines dereference the optional. A code without a range
        // gives an empty optional, as the check after the loop shows.
        ASSERT_TRUE(z) << c.kod;
        EXPECT_EQ(z->od, c.od) << c.kod;
        EXPECT_EQ(z->do_, c.do_) << c.kod;
    }
    EXPECT_FALSE(zakresDat(QStringLiteral("miesiac"), niedziela));
}

TEST(KartotekaUsun, Refusals)
{
    const QString inny = QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    // A view-only user deletes nothing, silently; a closed note is refused before its author is
    // looked at; the administrator is refused another user's note like anybody else.
    EXPECT_EQ(odmowaUsuniecia(true, false, QStringLiteral("AB"), QStringLiteral("AB")), QString());
    EXPECT_TRUE(odmowaUsuniecia(false, true, QStringLiteral("CD"), QStringLiteral("AB"))->startsWith(u"Dokument należy do zamkniętego"));
    EXPECT_EQ(odmowaUsuniecia(false, false, QStringLiteral("CD"), QStringLiteral("AD")), inny);
    EXPECT_FALSE(odmowaUsuniecia(false, false, QString(), QStringLiteral("AB")));
    EXPECT_FALSE(odmowaUsuniecia(false, false, QStringLiteral("AB"), QStringLiteral("AB")));
}

TEST_F(KartotekaTest, StatusAndDateCommandsWriteTheirFieldsAlone)
{
    dodaj(QStringLiteral("1/24"), QDate(2024, 3, 31), 1);
    // The old Datazap and the set wskzam make side effects visible: a command that stamped the
    // save time would change the first, and one that respected the closed mark would return false.
    baza.execute(QStringLiteral("UPDATE kvter SET Datazap = '2024-03-01 08:00:00', wskzam = -1"));
    EXPECT_TRUE(zmienStatusNotatki(baza, rejestr, QStringLiteral("1/24"), 2));
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt || ' ' || Data || ' ' || Datazap || ' ' || Indoso FROM kvter")),
              QStringList{QStringLiteral("2 2024-03-31 2024-03-01 08:00:00 AB")});
    EXPECT_TRUE(zmienDateNotatki(baza, rejestr, QStringLiteral("1/24"), QDate(2024, 4, 2)));
    // Moving the date from March to April must rewrite Miesiac as well, or the stored month would
    // contradict Data. The status 2 set by the command before it has to survive.
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Miesiac || ' ' || Rok || ' ' || Indstt FROM kvter")),
              QStringList{QStringLiteral("2024-04-02 4 2024 2")});
    // A number that is not in the register gives false, and brakNotatki supplies the message for
    // that case.
    EXPECT_FALSE(zmienStatusNotatki(baza, rejestr, QStringLiteral("7"), 2));
    EXPECT_FALSE(zmienDateNotatki(baza, rejestr, QStringLiteral("7"), QDate(2024, 4, 2)));
    EXPECT_EQ(str(brakNotatki(QStringLiteral("7"))), "Brak notatki nr 7 w kartotece dokumentów. Sprawdź numer dokumentu i spróbuj ponownie.");
}

}  // namespace
