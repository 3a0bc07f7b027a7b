/*
 * Checks that scheduler settings and grid layouts survive the way through the registry store.
 * TerminarzKeyOpen fills a TerminarzUstawienia from the store and uses the status and kind
 * dictionaries of the database to find looks stored by name, which are then held by id;
 * TerminarzKeySave goes the other way. Both therefore need an open database, and the tests change
 * the dictionary between calls to see what follows. The layout test needs only the store and a
 * grid that keeps its sizes in memory.
 */
#include "scheduler/notes/layout_grid.h"
#include "scheduler/notes/scheduler_settings.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/structure.h"

#include "support/test_dirs.h"

#include <QList>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::scheduler;

namespace {

const QString kProgKey = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Korvelin");
const QString kKey = kProgKey + QStringLiteral("\\Kolory Terminarz");

// The members stand in the order they depend on each other: the store's file lies in dir, and
// place is built on rejestr. Destruction runs backwards, so the database goes before the directory
// holding its file.
class SchedulerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
    }

    // The caller gives the id, so a test can enter two ids under one name or use an id again after
    // a deletion.
    void addStatus(int id, const QString &name)
    {
        database.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (?, ?)"), {id, name});
    }

    test::TempDir dir;
    settings::Registry rejestr{dir.file(QStringLiteral("registry.json"))};
    SettingsPlace place{rejestr, kProgKey};
    db::Database database;
};

TEST_F(SchedulerSettingsTest, WithoutTheKeyEveryFieldTakesItsDefault)
{
    addStatus(2, QStringLiteral("Pilne"));
    database.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (4, 'Spotkanie')"));
    TerminarzUstawienia u;
    QStringList reported;
    // The callback receives the name of a routine that failed, so an empty list means the reading
    // met no error.
    TerminarzKeyOpen(place, database, u, [&](const QString &p) { reported << p; });

    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(u.KolorObcy, u"1");
    EXPECT_EQ(u.PrzypominajPrzed, u"10");
    for (const QString *zero : {&u.KolorSobota, &u.KolorNiedziela, &u.KolorWiersz, &u.AktualnyDzien, &u.AktualnaGodzina,
                                &u.ZawszeGodzina, &u.Przypominaj, &u.MinimalizujDoIkony})
        EXPECT_EQ(*zero, u"0");
    for (const QString *empty : {&u.ZalegleStatus, &u.ZalegleRodzaj, &u.PrzypominajRodzaj, &u.PrzypominajStatus,
                                 &u.PrzypominajPlik})
        EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(u.lookOfStatus(2), u"0");
    EXPECT_EQ(u.lookOfKind(4), u"0");
    EXPECT_TRUE(u.lookOfKind(0).isEmpty());  // a note without a kind has no look
    // A missing key is not created by reading.
    EXPECT_FALSE(rejestr.keyExists(kKey));
}

TEST_F(SchedulerSettingsTest, LooksFollowNamesAndAreSavedBack)
{
    addStatus(1, QStringLiteral("Pilne"));
    addStatus(2, QStringLiteral("Pilne"));  // two statuses of one name share one look
    addStatus(3, QStringLiteral("Zrobione"));
    // The value's name is "Status " and the status name, not the id. This one value therefore
    // answers for ids 1 and 2, while "Zrobione" has none and falls back to "0".
    rejestr.setValue(kKey, QStringLiteral("Status Pilne"), QStringLiteral("255BU"));
    rejestr.setValue(kKey, QStringLiteral("Przypominaj przed"), QString());
    rejestr.setValue(kKey, QStringLiteral("Minimalizuj do ikony"), QStringLiteral("1"));

    TerminarzUstawienia u;
    TerminarzKeyOpen(place, database, u);
    EXPECT_EQ(u.lookOfStatus(1), u"255BU");
    EXPECT_EQ(u.lookOfStatus(2), u"255BU");
    EXPECT_EQ(u.lookOfStatus(3), u"0");
    EXPECT_EQ(u.PrzypominajPrzed, u"10");  // stored empty
    EXPECT_EQ(u.MinimalizujDoIkony, u"1");

    // A status added after loading is saved with an empty look; the others as held.
    addStatus(9, QStringLiteral("Nowy"));
    u.StatusWyglad[3] = QStringLiteral("1I");
    u.KolorSobota = QStringLiteral("255");
    ASSERT_TRUE(TerminarzKeySave(place, database, u));
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Status Zrobione"), {}), u"1I");
    // Called without a default, value() returns an optional, which tells a value stored empty from
    // one that is absent.
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Status Nowy")), std::optional<QString>(QString()));
    EXPECT_EQ(rejestr.value(kKey, QStringLiteral("Kolor Sobota"), {}), u"255");

    // An empty dictionary keeps the looks; a smaller one replaces them.
    database.execute(QStringLiteral("DELETE FROM swstt"));
    // With no rows the held map is left alone, so id 3 keeps "1I". Once a single row is back the
    // map is rebuilt, and ids 2 and 3 drop out.
    TerminarzKeyOpen(place, database, u);
    EXPECT_EQ(u.lookOfStatus(3), u"1I");
    addStatus(1, QStringLiteral("Pilne"));
    TerminarzKeyOpen(place, database, u);
    EXPECT_EQ(u.StatusWyglad.keys(), QList<qint32>{1});
}

TEST_F(SchedulerSettingsTest, AFailureIsReportedUnderTheRoutinesName)
{
    // The store stays readable with the database closed, so the plain values still arrive and only
    // the dictionaries fail.
    database.close();
    TerminarzUstawienia u;
    QStringList reported;
    TerminarzKeyOpen(place, database, u, [&](const QString &p) { reported << p; });
    EXPECT_FALSE(TerminarzKeySave(place, database, u, [&](const QString &p) { reported << p; }));
    EXPECT_EQ(reported, QStringList({QStringLiteral("TerminarzKeyOpen"), QStringLiteral("TerminarzKeySave")}));
    EXPECT_EQ(u.KolorObcy, u"1");  // the values read before the failure stay
}

TEST(StatusLookTest, ColourAndStyleLetters)
{
    // A look is a number followed by style letters: "255BU" gives colour 255, bold and underlined.
    // A number of 1, or none at all, means no colour, while the letters still count.
    const StatusLook red = statusLook(QStringLiteral("255BU"));
    EXPECT_EQ(red.colour, 255);
    EXPECT_TRUE(red.bold && red.underline);
    EXPECT_FALSE(red.italic || red.strikeOut);
    const StatusLook bi = statusLook(QStringLiteral("1BI"));
    EXPECT_FALSE(bi.hasColour());
    EXPECT_TRUE(bi.bold && bi.italic);
    EXPECT_FALSE(statusLook(QStringLiteral("BI")).hasColour());
    EXPECT_TRUE(statusLook(QStringLiteral("255")).hasColour());
}

// A grid of plain numbers.
class GridKind final : public LayoutGrid {
public:
    explicit GridKind(QList<int> widths) : widths(std::move(widths)) {}
    int columnCount() const override { return int(widths.size()); }
    int columnWidth(int column) const override { return widths[column]; }
    void setColumnWidth(int column, int twips) override { widths[column] = twips; }
    int rowHeight() const override { return row; }
    void setRowHeight(int twips) override { row = twips; }
    QList<int> widths;
    int row = 240;
};

TEST(LayoutGridTest, LayoutsAreKeptPerScreenWidth)
{
    test::TempDir dir;
    settings::Registry rejestr(dir.file(QStringLiteral("registry.json")));
    const QString name = QStringLiteral("Kalendarz - Tydzień");
    const LayoutPlace wide{rejestr, kProgKey, 1920};
    const LayoutPlace narrow{rejestr, kProgKey, 1280};

    // A width of 0 is a stored value like the others and must come back as 0, not pass for a
    // missing one.
    GridKind saved({1000, 0, 1500});
    saved.row = 400;
    ASSERT_TRUE(ColumnsFGridSaveWidth(saved, wide, name, QStringLiteral("1")));

    GridKind other({700, 700, 700});
    ColumnsFGridSetWidth(other, narrow, name);
    EXPECT_EQ(other.widths, QList<int>({700, 700, 700}));
    EXPECT_EQ(other.row, 240);

    GridKind more({700, 700, 700, 700});  // a column that was never stored keeps its width
    ColumnsFGridSetWidth(more, wide, name);
    EXPECT_EQ(more.widths, QList<int>({1000, 0, 1500, 700}));
    EXPECT_EQ(more.row, 400);

    // A low row height is ignored; dropping the layout keeps the widths but applies nothing.
    rejestr.setValue(kProgKey + QStringLiteral("\\Ter Kol ") + name + QStringLiteral("\\1920"),
                     QStringLiteral("Row Height"), QStringLiteral("200"));
    GridKind low({1, 1, 1});
    ColumnsFGridSetWidth(low, wide, name);
    EXPECT_EQ(low.row, 240);
    // The last argument "0" switches the layout off, and doing so still counts as a successful
    // save.
    ASSERT_TRUE(ColumnsFGridSaveWidth(low, wide, name, QStringLiteral("0")));
    GridKind dropped({5, 5, 5});
    ColumnsFGridSetWidth(dropped, wide, name);
    EXPECT_EQ(dropped.widths, QList<int>({5, 5, 5}));
    EXPECT_EQ(rejestr.value(kProgKey + QStringLiteral("\\Ter Kol ") + name + QStringLiteral("\\1920"),
                            QStringLiteral("Kol 0 Width"), {}),
              u"1000");
}

}  // namespace
