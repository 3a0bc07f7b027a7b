/*
 * Writes the first dictionary rows and accounting periods of a new company database in one
 * transaction, from small constant tables and loops. An error on the way leaves by exception
 * before the commit, and the wizard's create step then deletes the new file.
 */
#include "zudidov/starter_data.h"

#include "platform/db/database.h"

#include <QLocale>
#include <QVariant>

namespace kv::zudidov {

void fillStarterData(db::Database &database, const QDate &today)
{
    db::Transaction transaction(database);
    database.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('PLN', 'Złoty polski')"));

    struct Rate {
        const char16_t *symbol;
        const char16_t *name;
        int value;
    };
    // "0", "zw" and "np" share the value 0, so only the symbol tells them apart.
    static constexpr Rate rates[] = {
        // The rate in per cent, as the rate dictionary keeps it.
        {u"23", u"Stawka podstawowa 23%", 23}, {u"8", u"Stawka obniżona 8%", 8},
        {u"5", u"Stawka obniżona 5%", 5},     {u"0", u"Stawka 0%", 0},
        {u"zw", u"Zwolnione z podatku", 0},    {u"np", u"Nie podlega opodatkowaniu", 0},
    };
    for (const Rate &r : rates)
        database.execute(QStringLiteral("INSERT INTO swvat (Indvat, nazwa, wartosc, Wymksp) VALUES (?, ?, ?, 0)"),
                         {QString::fromUtf16(r.symbol), QString::fromUtf16(r.name), r.value});

    // Cash and card are settled at once; a transfer is paid by its due date.
    struct PaymentForm {
        const char16_t *name;
        bool settled;
    };
    static constexpr PaymentForm forms[] = {{u"gotówka", true}, {u"przelew", false}, {u"karta", true}};
    // The flag is stored as -1 for yes and 0 for no: "gotówka" gets -1, "przelew" 0.
    for (const PaymentForm &f : forms)
        database.execute(QStringLiteral("INSERT INTO swfpl (nazwa, AutoRozlicz, BezTerminu) VALUES (?, ?, 0)"),
                         {QString::fromUtf16(f.name), f.settled ? -1 : 0});

    // The key is the number of days itself; 7 is named "7 dni", while 0 has wording of its own.
    for (const int days : {0, 7, 14, 30})
        database.execute(QStringLiteral("INSERT INTO swdni (Inddni, nazwa) VALUES (?, ?)"),
                         {days, days == 0 ? QStringLiteral("Płatne od razu") : QStringLiteral("%1 dni").arg(days)});

    // The locale is named outright, so the month names are Polish whatever the system language.
    // The standalone form gives "styczeń", not "stycznia", and the loop makes it "Styczeń"; an
    // empty name has no first letter to change.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    for (int month = 1; month <= 12; ++month) {
        QString name = polish.standaloneMonthName(month, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        // The year comes from the caller's date, which must be valid: an invalid QDate gives year
        // 0.
        database.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok, nazwa) VALUES (?, ?, ?)"),
                         {month, today.year(), name});
    }

    database.execute(QStringLiteral("INSERT INTO swkom (nazwa) VALUES ('Sekretariat')"));
    database.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Kontrahenci krajowi')"));
    // The first is the one a new scheduler register proposes for its notes.
    for (const char16_t *status : {u"Zaplanowana", u"Wykonana", u"Odwołana"})
        database.execute(QStringLiteral("INSERT INTO swstt (nazwa) VALUES (?)"), {QString::fromUtf16(status)});
    transaction.commit();
}

}  // namespace kv::zudidov
