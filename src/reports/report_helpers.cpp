/*
 * Fills the connection's temporary rptmp table from the calendar's cells, for a report statement
 * to select in lp order, and looks up a shipment kind. The two print-pass functions ignore their
 * arguments and return constants.
 */
#include "reports/report_helpers.h"

namespace kv::reports {

namespace {

const char *const kDays[] = {"Pn", "Wt", "Sr", "Cz", "Pt", "So", "Nd"};

}  // namespace

void GridPRTERToTab(db::Database &database, const QList<QStringList> &grid)
{
    database.execute(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS rptmp (lp INTEGER, rejestr INTEGER, nazwa TEXT, Pn TEXT, Wt TEXT, "
        "Sr TEXT, Cz TEXT, Pt TEXT, So TEXT, Nd TEXT)"));
    // The temporary table outlives this call, so without the delete the rows of an earlier grid
    // would be printed again.
    database.execute(QStringLiteral("DELETE FROM temp.rptmp"));
    const QString insert = QStringLiteral(
        "INSERT INTO temp.rptmp (lp, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (qsizetype row = 1; row < grid.size(); ++row) {
        const QStringList &cells = grid.at(row);
        db::Params values{int(row), cells.value(0).left(60)};
        // Day 0 takes cell 1 and day 6 cell 7. A row of three cells fills Pn and Wt and leaves Sr
        // to Nd Null.
        for (qsizetype day = 0; day < qsizetype(std::size(kDays)); ++day) {
            // A missing column leaves its day empty.
            values.append(day + 1 < cells.size() ? QVariant(cells.at(day + 1)) : QVariant());
        }
        database.execute(insert, values);
    }
}

QString RepShipmentKind(db::Database &database, const QString &registerId, const QString &number)
{
    // The inner join gives no row for an entry without a kind.
    const QVariant name = database.scalar(
        QStringLiteral("SELECT swrpp.Nazwa FROM kvkor INNER JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp "
                       "WHERE kvkor.Indrko = ? AND kvkor.Numer = ?"),
        {registerId.toLongLong(), number});
    return name.isValid() && !name.isNull() ? name.toString() : QString();
}

int RepPassCount(const QString &catalogueCode, const QString &action)
{
    (void)catalogueCode, (void)action;
    return 1;
}

bool RepDocParams(const QString &catalogueCode, int pass)
{
    (void)catalogueCode, (void)pass;
    return true;
}

}  // namespace kv::reports
