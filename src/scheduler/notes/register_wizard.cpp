/*
 * Serves the wizard that creates and deletes scheduler registers. Before a creation it checks the
 * grid's hours, shows sample numbers and sums up the choices; createSchedulerRegister then inserts
 * the row built by schedulerRegisterRow, without checking the hours again. A deletion is summed up
 * in the same way and removes the register with its notes. Both writes repeat their database tests
 * inside their own transaction, so earlier answers given to the window are not relied on.
 */
#include "scheduler/notes/register_wizard.h"

#include "platform/db/database.h"
#include "scheduler/notes/hours_minutes.h"
#include "shell/numbering.h"

#include <QStringList>

namespace kv::scheduler {

// Returns the first failure, with the field to focus. An end of 0 passes its own test but fails
// the last one, since the start is above 0 by then.
std::optional<RegisterRefusal> checkWizardHours(const QString &from, const QString &to, const QString &step)
{
    const float start = textToHours(from);
    const float end = textToHours(to);
    const float gap = textToHours(step);
    if (!(start > 0))
        return RegisterRefusal{QStringLiteral("Wprowadź godzinę początkową siatki."), RegisterField::HourFrom};
    if (end < 0)
        return RegisterRefusal{QStringLiteral("Wprowadź godzinę końcową siatki."), RegisterField::HourTo};
    if (!(gap > 0))
        return RegisterRefusal{QStringLiteral("Wprowadź odstęp godzinowy siatki."), RegisterField::HourStep};
    if (!(end > start))
        return RegisterRefusal{QStringLiteral("Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza "
                                             "od godziny początkowej."),
                              RegisterField::HourTo};
    return std::nullopt;
}

// Shows two numbers for today and two for 28 days later. From 10 May the second pair is dated 7
// June and is numbered 1 and 2 with monthly numbering, otherwise 3 and 4.
QString exampleNumbers(const QString &numberTemplate, bool monthly, const QDate &today)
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

QString creationSummary(const WizardSummary &s)
{
    const SchedulerRegisterParams &p = s.params;
    const auto yesNo = [](bool v) { return v ? QStringLiteral("Tak") : QStringLiteral("Nie"); };
    QString form = QStringLiteral("Postać numeru: Numer");
    // The codes decide whether a part appears, but the texts are what is shown. An empty part
    // leaves out its slash as well, so with no parts the line ends at "Numer".
    if (!s.part2Code.isEmpty())
        form += u'/' + s.part2Text;
    if (!s.part3Code.isEmpty())
        form += u'/' + s.part3Text;
    if (!s.numberText.isEmpty())
        form += u'/' + s.numberText;
    return QStringList{
        QStringLiteral("Nazwa rejestru: ") + p.nazwa,
        QStringLiteral("Rodzaj rejestru: ") + s.kindText,
        QStringLiteral("Użytkownicy: ") + s.usersText,
        QStringLiteral("Od godziny: ") + p.hourFrom + QStringLiteral(" do godziny ") + p.hourTo + QStringLiteral(" co ")
            + p.hourStep,
        QStringLiteral("Numeruj automatycznie: ") + yesNo(p.autoNumbering),
        QStringLiteral("Edycja numeru: ") + yesNo(p.numbersEditable),
        form,
        QStringLiteral("Status notatki: ") + s.statusText,
    }
        .join(QStringLiteral("\r\n"));
}

QString deletionSummary(const QString &name, qint32 noteCount)
{
    return QStringLiteral("Rejestr: ") + name + QStringLiteral("\r\nLiczba notatek: ") + QString::number(noteCount)
           + QStringLiteral("\r\nOperacja: Usunięcie rejestru.");
}

std::optional<qint32> proposedStartStatus(db::Database &database)
{
    // MIN over an empty table gives NULL, which becomes "no proposal" and not status 0.
    const QVariant first = database.scalar(QStringLiteral("SELECT MIN(Indstt) FROM swstt"));
    return first.isNull() ? std::nullopt : std::optional<qint32>(first.toInt());
}

// Returns the new id only with Creation::Created; the other results carry 0 and come before the
// insert.
CreationResult createSchedulerRegister(db::Database &database, const SchedulerRegisterParams &p, const RowCheck &check)
{
    const Row w = schedulerRegisterRow(p);
    db::Transaction transaction(database);
    // The names compare as the table's key does: without regard to case.
    if (!database.scalar(QStringLiteral("SELECT 1 FROM swrte WHERE nazwa = ?"), {p.nazwa}).isNull())
        return {Creation::NameTaken, {}, 0};
    if (check) {
        if (std::optional<QString> failure = check(QStringLiteral("swrte"), w))
            return {Creation::Refusal, *failure, 0};
    }
    QStringList fields;
    QStringList chars;
    db::Params values;
    // One pass fills the three lists, so the nth column, the nth "?" and the nth value belong
    // together.
    for (const auto &[field, value] : w) {
        fields << field;
        chars << QStringLiteral("?");
        values << value;
    }
    database.execute(QStringLiteral("INSERT INTO swrte (%1) VALUES (%2)").arg(fields.join(u", "), chars.join(u", ")), values);
    // Read straight after the insert, before another statement could change the last id.
    const qint32 id = qint32(database.lastInsertId());
    transaction.commit();
    return {Creation::Created, {}, id};
}

QString closedNotesDeleteMessage()
{
    return QStringLiteral("Rejestr zawiera notatki należące do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, "
                          "polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
}

std::optional<QString> registerDeleteRefusal(db::Database &database, qint32 indrte)
{
    // One note with a non-zero wskzam is enough to refuse, so the search stops at the first. A
    // register without notes passes.
    if (database.scalar(QStringLiteral("SELECT 1 FROM kvter WHERE Indrte = ? AND wskzam <> 0 LIMIT 1"), {indrte}).isNull())
        return std::nullopt;
    return closedNotesDeleteMessage();
}

SchedulerDelete deleteSchedulerRegister(db::Database &database, qint32 indrte, registers::CountedRegister *counted)
{
    db::Transaction transaction(database);
    // Tested inside the transaction, so that the deletion goes by what was counted for the user. A
    // null `counted` skips the test.
    if (counted && !counted->holds())
        return SchedulerDelete::NotAsCounted;
    // Asked here even if the window has asked before, since a month may have been closed in
    // between.
    if (registerDeleteRefusal(database, indrte))
        return SchedulerDelete::ClosedMonth;
    // Notes go before their register, so that no statement leaves notes pointing to a missing row.
    // The single commit makes both deletions take effect together.
    database.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ?"), {indrte});
    database.execute(QStringLiteral("DELETE FROM swrte WHERE Indrte = ?"), {indrte});
    transaction.commit();
    return SchedulerDelete::Done;
}

}  // namespace kv::scheduler
