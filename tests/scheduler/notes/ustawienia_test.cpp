/*
 * Exercises the scheduler's settings and grid layouts against a registry store kept in a temporary
 * JSON file. The settings tests fill the dictionaries swstt and swrnt, let TerminarzKeyOpen
 * combine them with the stored values, change the result in memory and write it back with
 * TerminarzKeySave. Looks cross between two keys on the way: the status name in the store, the
 * status id in memory. The layout test saves a grid's sizes for one screen width and applies them
 * to fresh grids, whose starting sizes show what was or was not applied.
 */
#include "scheduler/notes/siatkaukladu.h"
#include "scheduler/notes/terminarzustawienia.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/structure.h"

#include "support/testdirs.h"

#include <QList>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::scheduler;

namespace {

const QString kProgKey = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Korvelin");
const QString kKey = kProgKey + QStringLiteral("\\Kolory Terminarz");

class UstawieniaTest : public ::testing::Test {
protected:
    // The schema has to be created in the file before it is opened, since addStatus() and the
    // loading both expect its tables. Each test gets a new directory, so no dictionary rows or
    // stored values carry over.
    void SetUp() override
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        baza.open(path);
    }

    void addStatus(int id, const QString &name)
    {
        baza.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (?, ?)"), {id, name});
    }

    test::TempDir dir;
    settings::Registry rejestr{dir.file(QStringLiteral("registry.json"))};
    MiejsceUstawien miejsce{rejestr, kProgKey};
    db::Database baza;
};

TEST_F(UstawieniaTest, WithoutTheKeyEveryFieldTakesItsDefault)
{
    // One status and one kind are entered without any stored look, so that the loading has ids to
    // give the default "0" to.
    addStatus(2, QStringLiteral("Pilne"));
    baza.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (4, 'Spotkanie')"));
    TerminarzUstawienia u;
    QStringList reported;
    TerminarzKeyOpen(miejsce, baza, u, [&](const QString &p) { reported << p; });

    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(u.KolorObcy, u"1");
    EXPECT_EQ(u.PrzypominajPrzed, u"10");
    // These fields default to "0" and the next group to an empty string; the two checked above
    // have defaults of their own, "1" and "10".
    for (const QString *zero : {&u.KolorSobota, &u.KolorNiedziela, &u.KolorWiersz, &u.AktualnyDzien, &u.AktualnaGodzina,
                                &u.ZawszeGodzina, &u.Przypominaj, &u.MinimalizujDoIkony})
        EXPECT_EQ(*zero, u"0");
    for (const QString *empty : {&u.ZalegleStatus, &u.ZalegleRodzaj, &u.PrzypominajRodzaj, &u.PrzypominajStatus,
                                 &u.PrzypominajPlik})
        EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(u.statusWyglad(2), u"0");
    EXPECT_EQ(u.rodzajWyglad(4), u"0");
    EXPECT_TRUE(u.rodzajWyglad(0).isEmpty());  // a note without a kind has no look
    // A missing key is not created by reading.
    EXPECT_FALSE(rejestr.keyExists(kKey));
}

TEST_F(UstawieniaTest, LooksFollowNamesAndAreSavedBack)
{
    addStatus(1, QStringLiteral("Pilne"));
    addStatus(2, QStringLiteral("Pilne"));  // two statuses of one name share one look
    addStatus(3, QStringLiteral("Zrobione"));
    rejestr.setValue(kKey, QStringLiteral("Status Pilne"), QStringLiteral("255BU"));
    // Stored but empty, which is a different case from absent: the loading must still put the
    // default "10" in its place.
    rejestr.setValue(kKey, QStringLiteral("Przypominaj przed"), QString());
    rejestr.setValue(kKey, QStringLiteral("Minimalizuj do ikony"), QStringLiteral("1"));

    TerminarzUstawienia u;
    TerminarzKeyOpen(miejsce, baza, u);
    EXPECT_EQ(u.statusWyglad(1), u"255BU");
    EXPECT_EQ(u.statusWyglad(2), u"255BU");
    EXPECT_EQ(u.statusWyglad(3), u"0");
    EXPECT_EQ(u.PrzypominajPrzed, u"10");  // stored empty
    EXPECT_EQ(u.MinimalizujDoIkony, u"1");

    // A status added after loading is saved with an empty look; the others as held.
    addStatus(9, QStringLiteral("Nowy"));
    // Changes the copy in memory only; the store sees it when TerminarzKeySave runs.
    u.StatusWyglad[3] = QStringLiteral("1I");
    u.KolorSobota = QStringLiteral("255");
    ASSERT_TRUE(TerminarzKeySave(miejsce, baza, u));
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Status Zrobione"), {}), u"1I");
    // Comparing with an optional that holds an empty string proves the value was written. A
    // missing value would give an empty optional and fail here.
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Status Nowy")), std::optional<QString>(QString()));
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Kolor Sobota"), {}), u"255");

    // An empty dictionary keeps the looks; a smaller one replaces them.
    baza.execute(QStringLiteral("DELETE FROM swstt"));
    // The name "Zrobione" is no longer in the dictionary, so "1I" can only come from the map
    // already held in u.
    TerminarzKeyOpen(miejsce, baza, u);
    EXPECT_EQ(u.statusWyglad(3), u"1I");
    addStatus(1, QStringLiteral("Pilne"));
    TerminarzKeyOpen(miejsce, baza, u);
    EXPECT_EQ(u.StatusWyglad.keys(), QList<qint32>{1});
}

TEST_F(UstawieniaTest, AFailureIsReportedUnderTheRoutinesName)
{
    baza.close();
    TerminarzUstawienia u;
    QStringList reported;
    TerminarzKeyOpen(miejsce, baza, u, [&](const QString &p) { reported << p; });
    // Both calls append to the same list, so its order shows that each routine reported once,
    // under its own name. The saving also returns false.
    EXPECT_FALSE(TerminarzKeySave(miejsce, baza, u, [&](const QString &p) { reported << p; }));
    EXPECT_EQ(reported, QStringList({QStringLiteral("TerminarzKeyOpen"), QStringLiteral("TerminarzKeySave")}));
    EXPECT_EQ(u.KolorObcy, u"1");  // the values read before the failure stay
}

TEST(WygladStatusuTest, ColourAndStyleLetters)
{
    const WygladStatusu czerwony = wygladStatusu(QStringLiteral("255BU"));
    EXPECT_EQ(czerwony.kolor, 255);
    EXPECT_TRUE(czerwony.pogrubienie && czerwony.podkreslenie);
    EXPECT_FALSE(czerwony.kursywa || czerwony.przekreslenie);
    // The number 1 stands for no colour, yet the letters after it still set bold and italic. A
    // text without a number has no colour either.
    const WygladStatusu bi = wygladStatusu(QStringLiteral("1BI"));
    EXPECT_FALSE(bi.maKolor());
    EXPECT_TRUE(bi.pogrubienie && bi.kursywa);
    EXPECT_FALSE(wygladStatusu(QStringLiteral("BI")).maKolor());
    EXPECT_TRUE(wygladStatusu(QStringLiteral("255")).maKolor());
}

// A grid of plain numbers.
class Siatka final : public SiatkaUkladu {
public:
    explicit Siatka(QList<int> widths) : widths(std::move(widths)) {}
    int columnCount() const override { return int(widths.size()); }
    int columnWidth(int column) const override { return widths[column]; }
    void setColumnWidth(int column, int twips) override { widths[column] = twips; }
    int rowHeight() const override { return row; }
    void setRowHeight(int twips) override { row = twips; }
    QList<int> widths;
    // A height the tests recognise: a grid still at 240 has had no stored height applied.
    int row = 240;
};

TEST(SiatkaUkladuTest, LayoutsAreKeptPerScreenWidth)
{
    test::TempDir dir;
    settings::Registry rejestr(dir.file(QStringLiteral("registry.json")));
    const QString name = QStringLiteral("Kalendarz - Tydzień");
    // Both places share the store and the base key, so the screen width alone separates their
    // layouts. The width ends the key, as in "\\Ter Kol " and the grid's name followed by
    // "\\1920".
    const MiejsceUkladu wide{rejestr, kProgKey, 1920};
    const MiejsceUkladu narrow{rejestr, kProgKey, 1280};

    Siatka saved({1000, 0, 1500});
    saved.row = 400;
    ASSERT_TRUE(ColumnsFGridSaveWidth(saved, wide, name, QStringLiteral("1")));

    Siatka other({700, 700, 700});
    ColumnsFGridSetWidth(other, narrow, name);
    EXPECT_EQ(other.widths, QList<int>({700, 700, 700}));
    EXPECT_EQ(other.row, 240);

    Siatka more({700, 700, 700, 700});  // a column that was never stored keeps its width
    ColumnsFGridSetWidth(more, wide, name);
    EXPECT_EQ(more.widths, QList<int>({1000, 0, 1500, 700}));
    EXPECT_EQ(more.row, 400);

    // A low row height is ignored; dropping the layout keeps the widths but applies nothing.
    rejestr.setValue(kProgKey + QStringLiteral("\\Ter Kol ") + name + QStringLiteral("\\1920"),
                     QStringLiteral("Row Height"), QStringLiteral("200"));
    // The stored height is now 200, so this grid keeps its own 240, although 400 was applied to
    // the one before.
    Siatka low({1, 1, 1});
    ColumnsFGridSetWidth(low, wide, name);
    EXPECT_EQ(low.row, 240);
    ASSERT_TRUE(ColumnsFGridSaveWidth(low, wide, name, QStringLiteral("0")));
    // The fives would turn into 1000, 0 and 1500 if the layout were still in force.
    Siatka dropped({5, 5, 5});
    ColumnsFGridSetWidth(dropped, wide, name);
    EXPECT_EQ(dropped.widths, QList<int>({5, 5, 5}));
    EXPECT_EQ(rejestr.value(kProgKey + QStringLiteral("\\Ter Kol ") + name + QStringLiteral("\\1920"),
                            QStringLiteral("Kol 0 Width"), {}),
              u"1000");
}

}  // namespace
