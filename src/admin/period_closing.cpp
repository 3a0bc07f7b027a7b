/*
 * Lists the periods of a document group that hold open or closed documents, and sets or clears the
 * closed flag for one whole period. A group code is first turned into a table name, then the unit
 * decides whether documents are matched by date or by year and month. The lists and the update
 * share the `wskzam` column, so a period moves between the lists as soon as its flag is written.
 */
#include "admin/period_closing.h"

#include "platform/db/database.h"

namespace kv::admin {

namespace {

// The flag of the documents (of table alias `alias`) as every reader tests it: closed when not 0.
QString flagCondition(bool closed, const QString &alias = {})
{
    const QString column = alias.isEmpty() ? QStringLiteral("wskzam") : alias + QStringLiteral(".wskzam");
    if (closed)
        return column + QStringLiteral(" <> 0");
    // A NULL flag counts as open. It fails the "<> 0" test above as well, so a document falls
    // under exactly one of the two conditions.
    return QStringLiteral("IFNULL(") + column + QStringLiteral(", 0) = 0");
}

QString monthCode(int month, int year) { return QString::number(month) + u'.' + QString::number(year); }

// Ten characters hold the date part: "2024-03-14 00:00:00" is read as 14 March 2024. A text in
// another form gives an invalid date.
QDate isoDate(const QVariant &value) { return QDate::fromString(value.toString().left(10), Qt::ISODate); }

}  // namespace

QString periodGroupList()
{
    // The codes before the semicolons must stay in step with those periodGroupTable knows; a code
    // missing there gives an empty list and an update of nothing.
    return QStringLiteral("LIST K;Korespondencja|Z;Dokumenty zakupu|U;Upoważnienia|T;Terminarze");
}

std::optional<QString> periodGroupTable(const QVariant &group)
{
    // The result is joined into SQL text, where a table name cannot be bound as a parameter, so it
    // has to come from these fixed names and not from the input.
    const QString code = group.toString();
    if (code == u"K")
        return QStringLiteral("kvkor");
    if (code == u"Z")
        return QStringLiteral("zadok");
    if (code == u"U")
        return QStringLiteral("kvupo");
    if (code == u"T")
        return QStringLiteral("kvter");
    return std::nullopt;
}

QList<PeriodRow> periodRows(db::Database &db, PeriodUnit unit, const QVariant &group, bool closed)
{
    QList<PeriodRow> rows;
    const std::optional<QString> table = periodGroupTable(group);
    if (!table)
        return rows;
    // DESC applies to a single column, so the month query adds it after both year and month. That
    // puts 1.2024 before 12.2023 in the closed list.
    const QString order = closed ? QStringLiteral(" DESC") : QString();
    if (unit == PeriodUnit::Day) {
        db.forEachRow(QStringLiteral("SELECT Data, COUNT(*) FROM ") + *table + QStringLiteral(" WHERE Data IS NOT NULL AND ") +
                          flagCondition(closed) + QStringLiteral(" GROUP BY Data ORDER BY Data") + order,
                      {}, [&rows](const QList<QVariant> &r) {
                          const QDate day = isoDate(r.at(0));
                          rows.append({day, day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  [") +
                                                r.at(1).toString() + u']'});
                          return true;
                      });
        return rows;
    }
    // Months without their accounting period in dboko are not offered.
    db.forEachRow(QStringLiteral("SELECT o.Miesiac, o.Rok, IFNULL(o.nazwa, ''), COUNT(*) FROM dboko o JOIN ") + *table +
                      QStringLiteral(" d ON d.Rok = o.Rok AND d.Miesiac = o.Miesiac WHERE ") + flagCondition(closed, QStringLiteral("d")) +
                      QStringLiteral(" GROUP BY o.Rok, o.Miesiac ORDER BY o.Rok") + order + QStringLiteral(", o.Miesiac") +
                      order,
                  {}, [&rows](const QList<QVariant> &r) {
                      const QString code = monthCode(r.at(0).toInt(), r.at(1).toInt());
                      rows.append({code, code + QStringLiteral(" - ") + r.at(2).toString() + QStringLiteral(" [") +
                                             r.at(3).toString() + u']'});
                      return true;
                  });
    return rows;
}

QString periodCode(PeriodUnit unit, const Period &period)
{
    // Without this test an empty month would show as "0.0".
    if (period.isEmpty(unit))
        return {};
    return unit == PeriodUnit::Day ? period.day.toString(QStringLiteral("dd.MM.yyyy")) : monthCode(period.month, period.year);
}

QString closeCaption(PeriodUnit unit, const Period &period)
{
    if (period.isEmpty(unit))
        return QStringLiteral("&Zamknij");
    return QStringLiteral("&Zamknij ") + periodCode(unit, period) + QStringLiteral(" ->");
}

QString reopenCaption(PeriodUnit unit, const Period &period)
{
    if (period.isEmpty(unit))
        return QStringLiteral("&Otwórz");
    return QStringLiteral("<- &Otwórz ") + periodCode(unit, period);
}

int setPeriodClosed(db::Database &db, PeriodUnit unit, const QVariant &group, const Period &period, bool closed)
{
    const std::optional<QString> table = periodGroupTable(group);
    // Checked before the transaction starts, so a call with nothing to do takes no lock.
    if (!table || period.isEmpty(unit))
        return 0;
    db::Transaction transaction(db);
    const QString set = QStringLiteral("UPDATE ") + *table + QStringLiteral(" SET wskzam = ? WHERE ");
    // Readers test for any value other than 0; -1 is the value written for closed.
    const int flag = closed ? -1 : 0;
    // The update does not look at the present flag, so the count covers the whole period: with 3
    // open and 2 closed documents, closing returns 5, not the 3 shown in the list.
    const int rows = unit == PeriodUnit::Day
                         ? db.execute(set + QStringLiteral("Data = ?"), {flag, period.day.toString(Qt::ISODate)})
                         : db.execute(set + QStringLiteral("Rok = ? AND Miesiac = ?"), {flag, int(period.year), int(period.month)});
    transaction.commit();
    return rows;
}

}  // namespace kv::admin
