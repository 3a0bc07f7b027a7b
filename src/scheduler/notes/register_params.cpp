/*
 * Carries a scheduler register between its swrte row and the texts and flags its window edits.
 * Loading turns stored numbers into hour texts, and schedulerRegisterRow turns them back, for
 * saving here and for creation by the wizard. Saving does not call checkSchedulerRegister or
 * tooManyGridCells itself: the caller asks them first, and only the former refuses. The last
 * functions deal with background registers, offering those that are public or list the user.
 */
#include "scheduler/notes/register_params.h"

#include "platform/db/database.h"
#include "scheduler/notes/hours_minutes.h"

#include <cmath>

namespace kv::scheduler {

namespace {

// Keeps NULL apart from 0 on reading; idOrNull does the same on writing, so an unset status or
// kind stays unset through a load and a save.
std::optional<qint32> idOrNone(const db::Field &f)
{
    return f.isNull() ? std::nullopt : std::optional<qint32>(f.toInt());
}

QVariant idOrNull(const std::optional<qint32> &id) { return id ? QVariant(*id) : QVariant(); }

// Rounds in double, to drop the tail that widening a float brings: 8.3f would otherwise be stored
// as about 8.3000002.
double twoDigits(float v) { return std::round(double(v) * 100.0) / 100.0; }

}  // namespace

std::optional<SchedulerRegisterParams> loadSchedulerRegister(db::Database &database, qint32 indrte)
{
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {indrte});
    if (rs.eof())
        return std::nullopt;
    SchedulerRegisterParams p;
    p.nazwa = rs.field(QStringLiteral("nazwa")).toString();
    p.rodzaj = rs.field(QStringLiteral("rodzaj")).toString();
    p.indoso = rs.field(QStringLiteral("Indoso")).toString();
    // A NULL hour becomes an empty text, so that it does not look like a stored 0.
    auto hours = [&rs](const QString &field) {
        const db::Field f = rs.field(field);
        return f.isNull() ? QString() : hoursToText(float(f.toDouble()));
    };
    p.hourFrom = hours(QStringLiteral("Godzod"));
    p.hourTo = hours(QStringLiteral("Godzdo"));
    p.hourStep = hours(QStringLiteral("Godzodstep"));
    p.rowHeightMm = rs.field(QStringLiteral("WysWiersza")).toInt();
    p.autoNumbering = rs.field(QStringLiteral("NumAuto")).toBool();
    p.numbersEditable = rs.field(QStringLiteral("NumEdycja")).toBool();
    p.numberTemplate = rs.field(QStringLiteral("NumSzablon")).toString();
    p.numberMonthly = rs.field(QStringLiteral("NumMiesieczna")).toBool();
    p.startStatus = idOrNone(rs.field(QStringLiteral("Startstt")));
    p.startKind = idOrNone(rs.field(QStringLiteral("Startrnt")));
    const db::Field duration = rs.field(QStringLiteral("Startctn"));
    p.startDuration = duration.isNull() ? QString() : CzasNaTekst(float(duration.toDouble()));
    return p;
}

// The first failing check decides both the message and the field to focus, so the order of the
// checks is what the user sees. The hours are compared as numbers, not as texts.
std::optional<RegisterRefusal> checkSchedulerRegister(const SchedulerRegisterParams &p)
{
    // Monthly numbering starts again at 1, so without the month in the template two months would
    // produce the same numbers. The slash belongs to the search: the month has to follow another
    // part.
    if (p.numberMonthly && !p.numberTemplate.contains(QStringLiteral("/Miesiąc")))
        return RegisterRefusal{QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby "
                                             "w numerze dokumentu zawarty był numer miesiąca. Zmień sposób numeracji "
                                             "i spróbuj ponownie."),
                              RegisterField::NumS2};
    const float from = textToHours(p.hourFrom);
    const float toHour = textToHours(p.hourTo);
    const float step = textToHours(p.hourStep);
    // A start of 0 passes, so a grid can begin at midnight; the end and the step have to be above
    // 0.
    if (from < 0)
        return RegisterRefusal{QStringLiteral("Wprowadź godzinę początkową siatki."), RegisterField::HourFrom};
    if (!(toHour > 0))
        return RegisterRefusal{QStringLiteral("Wprowadź godzinę końcową siatki."), RegisterField::HourTo};
    if (!(step > 0))
        return RegisterRefusal{QStringLiteral("Wprowadź odstęp godzinowy siatki."), RegisterField::HourStep};
    // Equal hours are refused too, which leaves the grid a span above zero.
    if (!(toHour > from))
        return RegisterRefusal{QStringLiteral("Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza "
                                             "od godziny początkowej."),
                              RegisterField::HourTo};
    return std::nullopt;
}

bool tooManyGridCells(const SchedulerRegisterParams &p)
{
    const float step = textToHours(p.hourStep);
    // The test of the step comes first to keep a zero out of the division. The limit itself does
    // not warn: hours 8 to 20.5 by 0.25 make exactly 50 bands, while 8 to 21 make 52 and do.
    return step > 0 && (textToHours(p.hourTo) - textToHours(p.hourFrom)) / step > 50;
}

QString tooManyCellsMessage()
{
    return QStringLiteral("Zdefiniowana została duża liczba oczek siatki. Wyświetlane dane mogą być nieczytelne.");
}

// Leaves the id out, because a new register has none yet; saveSchedulerRegister puts it in front.
// For kind "P" the users given in `p` are ignored. The names are the table's columns and go into
// the SQL of both the update and the insert.
Row schedulerRegisterRow(const SchedulerRegisterParams &p)
{
    return {
        {QStringLiteral("nazwa"), p.nazwa},
        {QStringLiteral("rodzaj"), p.rodzaj},
        {QStringLiteral("Indoso"), p.rodzaj == u"P" ? QString::fromUtf16(kEveryone) : p.indoso},
        {QStringLiteral("Godzod"), twoDigits(textToHours(p.hourFrom))},
        {QStringLiteral("Godzdo"), twoDigits(textToHours(p.hourTo))},
        {QStringLiteral("Godzodstep"), twoDigits(textToHours(p.hourStep))},
        {QStringLiteral("WysWiersza"), p.rowHeightMm},
        {QStringLiteral("NumAuto"), p.autoNumbering},
        {QStringLiteral("NumEdycja"), p.numbersEditable},
        {QStringLiteral("NumSzablon"), p.numberTemplate},
        {QStringLiteral("NumMiesieczna"), p.numberMonthly},
        {QStringLiteral("Startstt"), idOrNull(p.startStatus)},
        {QStringLiteral("Startrnt"), idOrNull(p.startKind)},
        {QStringLiteral("Startctn"), twoDigits(textToHours(p.startDuration))},
    };
}

RegisterSaveResult saveSchedulerRegister(db::Database &database, qint32 indrte, const SchedulerRegisterParams &p,
                                     const RowCheck &check, lists::WindowRow *shown)
{
    Row w = schedulerRegisterRow(p);
    // The id goes first, so that the row check sees the whole row and the loop below can skip it
    // by starting at 1.
    w.prepend({QStringLiteral("Indrte"), indrte});
    // Opened before the comparison and the existence test, so that these and the update belong to
    // one transaction. Each early return comes before anything is written.
    db::Transaction transaction(database);
    // A null `shown` means that no comparison is wanted.
    if (shown && !shown->holds())
        return {RegisterSave::NotAsShown, {}};
    // Asked before the row check, so that a deleted register is reported as missing and not with
    // the check's message.
    if (database.scalar(QStringLiteral("SELECT 1 FROM swrte WHERE Indrte = ?"), {indrte}).isNull())
        return {RegisterSave::NoRow, {}};
    if (check) {
        if (std::optional<QString> failure = check(QStringLiteral("swrte"), w))
            return {RegisterSave::Refusal, *failure};
    }
    // Column names and values are collected in the same pass, so that each "?" meets its own
    // value.
    QStringList assignments;
    db::Params values;
    for (qsizetype i = 1; i < w.size(); ++i) {
        assignments << w[i].first + QStringLiteral(" = ?");
        values << w[i].second;
    }
    // Bound last, because the "?" of the WHERE clause stands after those of the assignments.
    values << indrte;
    database.execute(QStringLiteral("UPDATE swrte SET %1 WHERE Indrte = ?").arg(assignments.join(u", ")), values);
    if (shown)
        shown->wrote();
    transaction.commit();
    return {RegisterSave::Saved, {}};
}

QString backgroundRegisterKey(qint32 indrte, const QString &symbol)
{
    return QStringLiteral("TerPodRejestr") + QString::number(indrte) + symbol;
}

QString backgroundColourKey(qint32 indrte, const QString &symbol)
{
    return QStringLiteral("TerPodKolor") + QString::number(indrte) + symbol;
}

bool userListed(const QString &durations, const QString &symbol)
{
    // An empty symbol would match the empty piece that split leaves after the last ";": "AD;KB;"
    // gives "AD", "KB" and "".
    if (symbol.isEmpty())
        return false;
    // Whole entries are compared, so "A" is not found in "AD;KB;" while "ad" is. `durations` holds
    // the list of users here.
    const QStringList entries = durations.split(u';');
    for (const QString &w : entries)
        if (w.trimmed().compare(symbol, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<ListedRegister> backgroundRegisters(db::Database &database, qint32 exceptRegister, const QString &symbol)
{
    QList<ListedRegister> durations;
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Indrte, nazwa, rodzaj, Indoso FROM swrte WHERE Indrte <> ? ORDER BY nazwa"), {exceptRegister});
    for (; !rs.eof(); rs.moveNext()) {
        // Blanks around the kind and its case do not matter. Fields are read by their position in
        // the SELECT, so its column order must stay in step with these indexes.
        const bool isPublic = rs.field(2).toString().trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
        if (isPublic || userListed(rs.field(3).toString(), symbol))
            durations.append({rs.field(0).toInt(), rs.field(1).toString()});
    }
    return durations;
}

}  // namespace kv::scheduler
