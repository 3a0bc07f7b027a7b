/*
 * Builds the texts that register wizards show and writes register rows from lists of column names
 * and values. The checked writes first pass the fields through checked() and run no SQL when it
 * answers false; insertRow() skips that step for callers that need none. Values are bound as
 * parameters, while table and column names are joined into the statement, so names must come from
 * the program and not from input.
 */
#include "registers/common/register_rules.h"

#include "platform/db/database.h"
#include "shell/numbering.h"

#include <QStringList>

namespace kv::registers {

namespace {

// Without a catalog the answer is false and RstCheck() is not called, so the row is not written
// and no message comes from here.
bool checked(db::Database &database, const QString &table, const lists::FieldValues &fields, ui::DialogService &dialogs)
{
    return database.catalog() && lists::RstCheck(*database.catalog(), table, fields, dialogs);
}

}  // namespace

QString numberExamples(const QString &numberTemplate, bool monthly, const QDate &today)
{
    const QDate later = today.addDays(28);
    const QStringList numbers = {
        shell::NumberUtworz(1, today, numberTemplate),
        shell::NumberUtworz(2, today, numberTemplate),
        shell::NumberUtworz(monthly ? 1 : 3, later, numberTemplate),
        shell::NumberUtworz(monthly ? 2 : 4, later, numberTemplate),
    };
    return QStringLiteral("Przykładowe numery:\r\n") + numbers.join(QStringLiteral("; "));
}

QString yesNoText(bool b) { return b ? QStringLiteral("Tak") : QStringLiteral("Nie"); }

QStringList numberingSummaryLines(const NumberingSummary &s, const QString &first)
{
    // A part is shown when its code is set, but it is the part's text that is printed. With
    // `first` "1", second text "2025", no third code and the text "AB", the line ends in
    // "1/2025/AB".
    QString form = QStringLiteral("Postać numeru: ") + first;
    if (!s.part2Code.isEmpty())
        form += u'/' + s.part2Text;
    if (!s.part3Code.isEmpty())
        form += u'/' + s.part3Text;
    if (!s.text.isEmpty())
        form += u'/' + s.text;
    return {QStringLiteral("Ciągłość numeracji: ") + (s.monthly ? QStringLiteral("Miesięczna") : QStringLiteral("Roczna")),
            QStringLiteral("Numeruj automatycznie: ") + yesNoText(s.autoNumbering), QStringLiteral("Edycja numeru: ") + yesNoText(s.numbersEditable),
            form};
}

QString BuildDeleteSummary(const QString &registerText, qint32 count)
{
    return QStringLiteral("Rejestr: ") + registerText + QStringLiteral("\r\nLiczba dokumentów: ") + QString::number(count) +
           QStringLiteral("\r\nOperacja: Usunięcie rejestru.");
}

QString closedMonthDeleteMessage()
{
    return QStringLiteral("Rejestr zawiera dokumenty należące do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, "
                          "polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
}

qint32 insertCheckedRow(db::Database &database, const QString &table, const lists::FieldValues &fields,
                        ui::DialogService &dialogs)
{
    // Zero stands for a refused row, so callers must test for it before using the result as an id.
    if (!checked(database, table, fields, dialogs))
        return 0;
    return insertRow(database, table, fields);
}

qint32 insertRow(db::Database &database, const QString &table, const lists::FieldValues &fields)
{
    QStringList names, marks;
    db::Params values;
    // Names, marks and values grow together, which keeps each "?" matched to its column.
    for (const auto &[name, value] : fields) {
        names << name;  // the program's own column names
        marks << QStringLiteral("?");
        values << value;
    }
    database.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u", ") +
                         QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
                     values);
    // Read straight after the INSERT, before another one can replace the id.
    return qint32(database.lastInsertId());
}

// True means that the check passed and the UPDATE ran without an error; it does not tell whether a
// row had that id.
bool updateCheckedRow(db::Database &database, const QString &table, const QString &keyColumn, qint32 id,
                      const lists::FieldValues &fields, ui::DialogService &dialogs)
{
    if (!checked(database, table, fields, dialogs))
        return false;
    QStringList sets;
    db::Params values;
    for (const auto &[name, value] : fields) {
        sets << name + QStringLiteral(" = ?");
        values << value;
    }
    // The id goes last because its "?" follows those of SET: two fields and id 7 bind as first
    // value, second value, 7.
    values << id;
    database.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u", ") + QStringLiteral(" WHERE ") +
                         keyColumn + QStringLiteral(" = ?"),
                     values);
    return true;
}

}  // namespace kv::registers
