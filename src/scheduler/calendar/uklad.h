#pragma once

// The calendar's layout as rules: its three views, the dates they show, the band labels and the
// hours they stand for, the column headers and the default sizes of the grids. No widgets; "today"
// comes from the caller.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv::scheduler {

enum class Widok { Dzien, Tydzien, Rejestry };

// "dzien", "tydzien", "rejestry"; nothing for any other name.
std::optional<Widok> widokZNazwy(const QString &nazwa);
QString nazwaWidoku(Widok widok);

// The hours of the active register: the day's start and end and the band step (hours.minutes).
struct GodzinyKalendarza {
    float od = 8;
    float do_ = 16;
    float krok = 1;
};

// The labels of the first and the last group of rows.
inline constexpr const char16_t *kEtykietaPrzed = u"...<";
inline constexpr const char16_t *kEtykietaPo = u">...";

// The first and the last date a view shows for a date: the day itself, or its week from Monday.
struct ZakresWidoku {
    QDate pierwsza;
    QDate ostatnia;
};
ZakresWidoku zakresWidoku(Widok widok, const QDate &data);

// The day of a grid column (1 the first day column): in the week view the first date + column - 1,
// otherwise the first date whatever the column.
QDate dataKolumny(Widok widok, const QDate &pierwsza, int kolumna);

// The hour a row stands for: "...<" one step before the day's start, ">..." one step after its
// end, any other label itself ("8:00"; the header's empty label stays empty).
QString godzinaEtykiety(const QString &etykieta, const GodzinyKalendarza &godziny);

// A time text kept within the day: "24:00" becomes "23:59", then any other "24:" becomes "23:".
QString zacisnijCzas(QString tekst);
// The minutes of an "h:mm" text after the clamp; nothing when it is no time.
std::optional<int> minutyCzasu(const QString &tekst);
// The hours.minutes number a label is read back as: "12:30" gives 12.3, "...<" and ">..." 0.
float liczbaEtykiety(const QString &etykieta);

// Column headers. Week: the weekday's name with a blank, CR LF and the date ("Poniedziałek \r\n
// 03.03.2025"); day: the long date, " - " and the weekday ("3 marca 2025 - poniedziałek");
// registers: the register's name, CR LF, the date, " - " and the weekday.
QString naglowekTygodnia(const QDate &data);
QString naglowekDnia(const QDate &data);
QString naglowekRejestru(const QString &nazwa, const QDate &data);
QString dataDluga(const QDate &data);
QString nazwaDnia(const QDate &data);

// Default sizes in twips, every size rounded to the nearest whole twip, halves to even.
// The widths of columns 1 to kolumn - 1 for the grid's width without column 0; -1 leaves a column
// as it is (the week's and registers' columns without `zSzerokosciami`).
QList<int> szerokosciKolumn(Widok widok, int szerokosc, int kolumn, bool zSzerokosciami);
// The heights of rows 1 to wierszy - 1 for the grid's height without the header. `najnizszy` is
// the rows' minimum height (0 for none): a row never gets less.
QList<int> wysokosciWierszy(int wysokosc, int wierszy, int najnizszy = 0);

// The overdue list's rows: notes 630 twips high and the filler row stretched over what is left,
// or taken away when nothing is left.
inline constexpr int kWierszZaleglych = 630;
struct UkladZaleglych {
    QList<int> wysokosci;   // rows 1 to the last that stays
    bool usunOstatni = false;
};
UkladZaleglych ukladZaleglych(int wysokosc, int wierszy, bool ostatniPusty);

// Twips of the grid's fixed parts.
inline constexpr int kWysokoscNaglowka = 430;
inline constexpr int kSzerokoscEtykiet = 500;
inline constexpr int kSzerokoscDniZaleglych = 315;

}  // namespace kv::scheduler
