/*
 * Checks the calendar's calculations that need no database: the dates a view covers, the hours its
 * labels stand for, the sizes of columns and rows, and the text and look of a cell. Plain inputs
 * go in and exact results are compared. The look tests build notes with notatka and pass them,
 * with settings and a context, to NoteCellText or FormatNoteCell; ColourDayColumns then covers
 * whole day columns.
 */
#include "scheduler/calendar/uklad.h"
#include "scheduler/calendar/wyglad.h"
#include "scheduler/notes/terminarzustawienia.h"

#include <gtest/gtest.h>

using namespace kv::scheduler;

namespace {

std::string str(const QString &t) { return t.toStdString(); }

TEST(KalendarzUklad, WeekStartsOnMondayAndColumnsAreItsDays)
{
    // 9 March 2025 is a Sunday, the last day of its week, so the range goes back six days. A
    // Monday stays where it is.
    const ZakresWidoku z = zakresWidoku(Widok::Tydzien, QDate(2025, 3, 9));
    EXPECT_EQ(z.pierwsza, QDate(2025, 3, 3));
    EXPECT_EQ(z.ostatnia, QDate(2025, 3, 9));
    EXPECT_EQ(zakresWidoku(Widok::Tydzien, QDate(2025, 3, 3)).pierwsza, QDate(2025, 3, 3));
    EXPECT_EQ(zakresWidoku(Widok::Dzien, QDate(2025, 3, 9)).pierwsza, QDate(2025, 3, 9));
    // Column 0 holds the labels, so column 3 is the first day plus two. In the registers view the
    // columns differ by register and share one date.
    EXPECT_EQ(dataKolumny(Widok::Tydzien, QDate(2025, 3, 3), 3), QDate(2025, 3, 5));
    EXPECT_EQ(dataKolumny(Widok::Rejestry, QDate(2025, 3, 3), 3), QDate(2025, 3, 3));
    EXPECT_EQ(str(naglowekTygodnia(QDate(2025, 3, 3))), "Poniedziałek \r\n03.03.2025");
    EXPECT_EQ(str(naglowekDnia(QDate(2025, 3, 5))), "5 marca 2025 - środa");
}

TEST(KalendarzUklad, LabelsStandForTheirHours)
{
    // Hours are written as hour.minutes: 0.3 is a step of 30 minutes and 16.3 is 16:30, so ">..."
    // gives 16:30 + 0:30 = 17:00. Reading them as decimals would break the half-hour rows. An
    // empty label stays empty.
    struct Przypadek {
        const char *etykieta;
        GodzinyKalendarza godziny;
        const char *godzina;
    } const przypadki[] = {
        {"10:00", {8, 16, 1}, "10:00"},
        {"...<", {8, 16, 0.3f}, "7:30"},
        {">...", {8, 16.3f, 0.3f}, "17:00"},
        {"...<", {8, 16, 1}, "7:00"},
        {">...", {8, 16, 1}, "17:00"},
        {"", {8, 16, 1}, ""},
    };
    for (const Przypadek &p : przypadki)
        EXPECT_EQ(str(godzinaEtykiety(QString::fromUtf8(p.etykieta), p.godziny)), p.godzina) << p.etykieta;
    // Exactly 24:00 becomes the last minute of the day; a later time keeps its minutes and has its
    // hour held at 23, so 24:30 gives 23:30.
    EXPECT_EQ(str(zacisnijCzas(QStringLiteral("24:00"))), "23:59");
    EXPECT_EQ(str(zacisnijCzas(QStringLiteral("24:30"))), "23:30");
    EXPECT_EQ(minutyCzasu(QStringLiteral("24:30")), 23 * 60 + 30);
    EXPECT_FLOAT_EQ(liczbaEtykiety(QStringLiteral("12:30")), 12.3f);
    EXPECT_FLOAT_EQ(liczbaEtykiety(QStringLiteral("...<")), 0.0f);
}

TEST(KalendarzUklad, DefaultSizesShareTheGrid)
{
    // The count includes the label column, so 8 leaves seven widths: 6500 / 7 is cut to 928, and
    // the last column takes the remainder less 30, 6500 - 6 * 928 - 30 = 902.
    EXPECT_EQ(szerokosciKolumn(Widok::Tydzien, 6500, 8, true), (QList<int>{928, 928, 928, 928, 928, 928, 902}));
    // Parentheses matter here: they build seven elements of -1, while braces would build the list
    // 7, -1.
    EXPECT_EQ(szerokosciKolumn(Widok::Tydzien, 6500, 8, false), QList<int>(7, -1));
    EXPECT_EQ(szerokosciKolumn(Widok::Rejestry, 6500, 4, true), (QList<int>{2162, 2162, 2162}));
    EXPECT_EQ(szerokosciKolumn(Widok::Dzien, 6500, 2, false), QList<int>{6485});
    // Five rows include the header. Three get 748 and the last takes 3000 - 3 * 748 - 15 = 741.
    EXPECT_EQ(wysokosciWierszy(3000, 5), (QList<int>{748, 748, 748, 741}));
    EXPECT_EQ(wysokosciWierszy(3000, 2), QList<int>{3000});
    // A minimum row height wins over the share.
    EXPECT_EQ(wysokosciWierszy(1000, 5, 400), (QList<int>{400, 400, 400, 400}));
}

TEST(KalendarzUklad, OverdueRowsFillTheListOrLoseTheFiller)
{
    // Four rows less the header and the dropped filler leave two heights. Without a filler the
    // last row takes what remains, 1200 - 630 - 15 = 555, and a single row takes the full height.
    UkladZaleglych u = ukladZaleglych(1200, 4, true);
    EXPECT_TRUE(u.usunOstatni);
    EXPECT_EQ(u.wysokosci, (QList<int>{630, 630}));
    u = ukladZaleglych(1200, 3, false);
    EXPECT_FALSE(u.usunOstatni);
    EXPECT_EQ(u.wysokosci, (QList<int>{630, 555}));
    EXPECT_EQ(ukladZaleglych(1200, 2, true).wysokosci, QList<int>{1200});
}

// Builds a note with fixed register, number, status and owner AB, so a test states only what it
// varies. A null godz gives a null variant, meaning no time, and passing {} as status means no
// status name.
NotatkaKalendarza notatka(const char *godz, const char *tresc, QVariant uwagi = {}, QVariant status = QStringLiteral("Pilne"))
{
    NotatkaKalendarza n;
    n.indrte = 1;
    n.numer = QStringLiteral("1");
    n.godz = godz ? QVariant(QString::fromUtf8(godz)) : QVariant();
    n.tresc = QString::fromUtf8(tresc);
    n.uwagi = uwagi;
    n.statusNazwa = status;
    n.indstt = 1;
    n.indoso = QStringLiteral("AB");
    return n;
}

TEST(KalendarzWyglad, CellTextShowsTheTimeUnlessTheLabelSaysIt)
{
    TerminarzUstawienia u;
    // With "0" the time is dropped when it equals the label, and the comparison is by value:
    // 08:00:00 matches 8:00.
    u.ZawszeGodzina = QStringLiteral("0");
    EXPECT_EQ(str(NoteCellText(notatka("08:00:00", "Zebranie"), QStringLiteral("8:00"), u)), "Zebranie [Pilne] ");
    EXPECT_EQ(str(NoteCellText(notatka("08:15:00", "Zebranie", QStringLiteral("sala")), QStringLiteral("8:00"), u)),
              "08:15 Zebranie - sala [Pilne] ");
    // Without a status name both the brackets and the trailing space go.
    EXPECT_EQ(str(NoteCellText(notatka("12:30:00", "A", {}, {}), QStringLiteral("12:30"), u)), "A");
    EXPECT_EQ(str(NoteCellText(notatka(nullptr, "Bez godziny"), QStringLiteral("...<"), u)), "Bez godziny [Pilne] ");
    u.ZawszeGodzina = QStringLiteral("1");
    EXPECT_EQ(str(NoteCellText(notatka("08:00:00", "Zebranie"), QStringLiteral("8:00"), u)), "08:00 Zebranie [Pilne] ");
    EXPECT_EQ(str(NoteCellText(notatka(nullptr, "Bez godziny"), QStringLiteral("8:00"), u)), "Bez godziny [Pilne] ");
}

TEST(KalendarzWyglad, StatusKindRegisterAndOwnerColourTheCell)
{
    TerminarzUstawienia u;
    u.KolorObcy = QStringLiteral("1");
    // The number is the text colour and the letters are styles: 255BI gives colour 255, bold and
    // italic. In 0U the 0 sets no colour, as the last case shows.
    u.StatusWyglad = {{1, QStringLiteral("255BI")}, {2, QStringLiteral("0U")}};
    u.RodzajWyglad = {{3, QStringLiteral("65280")}};
    // Register 9 has the background colour 16711680, and AB is the current user. The context
    // points at u, so later changes to KolorObcy take effect without rebuilding it.
    KontekstWygladu k{&u, 9, 16711680, QStringLiteral("AB")};

    NotatkaKalendarza n = notatka("08:00:00", "x");
    n.indrnt = 3;
    n.czasTrw = 2.0;
    WygladKomorki w;
    EXPECT_FLOAT_EQ(FormatNoteCell(w, n, k), 2.0f);  // the kind coloured it: its duration spreads
    EXPECT_EQ(w.tekst, 255);
    EXPECT_TRUE(w.pogrubienie && w.kursywa && !w.podkreslenie && !w.przekreslenie);
    EXPECT_EQ(w.tlo, 65280);

    n.indrte = 9;  // the background register's colour wins over the kind's
    // The look is reset before each call so that a colour left by the previous case cannot pass
    // for a new one.
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.tlo, 16711680);

    n.indoso = QStringLiteral("JK");  // another user's colour wins over both, when above 1
    u.KolorObcy = QStringLiteral("12345");
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.tlo, 12345);
    // A negative value is not above 1, so the owner's rule yields and the register's colour
    // returns.
    u.KolorObcy = QStringLiteral("-2147483624");
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.tlo, 16711680);

    n = notatka("08:00:00", "x");
    n.indstt = 2;
    n.indrnt = 77;  // a kind without a look (or beyond the table): no colour, nothing spread
    w = {};
    EXPECT_FLOAT_EQ(FormatNoteCell(w, n, k), 0.0f);
    EXPECT_FALSE(w.tekst.has_value());
    EXPECT_TRUE(w.podkreslenie);
    EXPECT_FALSE(w.tlo.has_value());
}

TEST(KalendarzWyglad, WeekendAndHolidayColoursInTheWeekViewOnly)
{
    TerminarzUstawienia u;
    u.KolorSobota = QStringLiteral("111");
    u.KolorNiedziela = QStringLiteral("-5");
    std::array<bool, 7> swieta{};
    // Index 0 is Monday, so this makes Wednesday a holiday. It takes the Sunday colour, and here a
    // negative number is a valid colour while "0" means none.
    swieta[2] = true;
    QList<WygladKomorki> dni(7);
    ColourDayColumns(dni, Widok::Tydzien, u, swieta);
    EXPECT_EQ(dni[5].tlo, 111);
    EXPECT_EQ(dni[6].tlo, -5);
    EXPECT_EQ(dni[2].tlo, -5);
    EXPECT_FALSE(dni[0].tlo.has_value());
    EXPECT_TRUE(dni[0].doLewej);
    QList<WygladKomorki> dzien(1);
    ColourDayColumns(dzien, Widok::Dzien, u, swieta);
    EXPECT_FALSE(dzien[0].tlo.has_value());
    u.KolorNiedziela = QStringLiteral("0");
    dni = QList<WygladKomorki>(7);
    ColourDayColumns(dni, Widok::Tydzien, u, swieta);
    EXPECT_FALSE(dni[2].tlo.has_value());
}

}  // namespace
