#include "registers/correspondence/entry_delete.h"

#include "core/locked_retry.h"
#include "core/rights.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "shell/attachments.h"

namespace kv::registers {

namespace {

const QString kTitle = QStringLiteral("Komunikat");

}  // namespace

QString closedEntryDeleteMessage()
{
    return QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                          "miesiąca) i spróbuj ponownie.");
}

KorDeleteOutcome korDeleteEntry(const KorDeleteServices &s, const KorDeleteRow &row)
{
    if (row.number.isEmpty())
        return KorDeleteOutcome::Nothing;
    db::Database &database = *s.database;
    ui::DialogService &dialogs = *s.dialogs;
    if (s.readOnly) {
        dialogs.message(core::viewOnlyDeleteMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return KorDeleteOutcome::Nothing;
    }
    if (row.wskzam) {
        dialogs.message(closedEntryDeleteMessage(), kTitle, ui::Buttons::Ok, ui::Icon::Warning);
        return KorDeleteOutcome::Nothing;
    }
    if (s.editOwnOnly) {
        QVariant owner;
        try {
            owner = database.scalar(QStringLiteral("SELECT Indoso FROM kvkor WHERE Indrko = ? AND Numer = ?"), {s.indrko, row.number});
        } catch (const std::exception &) {
            owner = QVariant();
        }
        if (!owner.isNull() && owner.toString() != s.userSymbol) {
            dialogs.message(QStringLiteral("Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. "
                                           "Usunięcie zabronione."),
                            kTitle, ui::Buttons::Ok, ui::Icon::Information);
            return KorDeleteOutcome::Nothing;
        }
    }
    const auto lastNumber = [&s, &row, &database](const shell::NumberingReport &report) {
        qint32 lastSequence = 0;
        QDate lastDate;
        return shell::NumerOstatni(database, shell::RegisterKind::Correspondence, s.indrko, row.data, lastSequence, lastDate,
                                   report);
    };
    const auto notLast = [&dialogs](const QString &last) {
        const bool edit = dialogs.message(QStringLiteral("Usunięty może zostać tylko ostatni dokument (") + last +
                                              QStringLiteral("). Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz "
                                                             "poprawić dokument teraz?"),
                                          kTitle, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) == ui::Button::Yes;
        return edit ? KorDeleteOutcome::EditInstead : KorDeleteOutcome::Nothing;
    };
    const QString last = lastNumber(s.numbering);
    if (last != row.number) {
        if (!s.numbersEditable)
            return notLast(last);
        if (dialogs.message(QStringLiteral("Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić "
                                           "czy usuwany dokument jest ostatnim dokumentem w rejestrze. Usunąć dokument?"),
                            kTitle, ui::Buttons::YesNo, ui::Icon::Information, ui::Button::No) != ui::Button::Yes)
            return KorDeleteOutcome::Nothing;
    }
    if (dialogs.message(QStringLiteral("Dokument: ") + row.number + QStringLiteral(" zostanie usunięty. Usunąć dokument?"), kTitle,
                        ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes)
        return KorDeleteOutcome::Nothing;

    // Under the write lock the answers are checked again: the month may have been closed, or a
    // later entry saved, since the list was read. What is said waits for the rollback.
    for (;;) {
        bool closed = false;
        QString lastNow = row.number;
        try {
            db::Transaction transaction(database);
            if (shell::documentClosed(database, shell::RegisterKind::Correspondence, s.indrko, row.number)) {
                closed = true;
            } else {
                if (last == row.number && !s.numbersEditable)
                    lastNow = lastNumber({});
            }
            if (!closed && lastNow == row.number) {
                database.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), {s.indrko, row.number});
                database.execute(QStringLiteral("UPDATE kvkor SET OdpIndrko = NULL, OdpNumer = NULL WHERE OdpIndrko = ? AND OdpNumer = ?"),
                                 {s.indrko, row.number});
                database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = NULL, WymNumer = NULL WHERE WymIndrko = ? AND WymNumer = ?"),
                                 {s.indrko, row.number});
                shell::ZrodloKasuj(database, {QStringLiteral("KVKOR"), s.indrko, row.number, 0});
                transaction.commit();
            }
        } catch (const std::exception &e) {
            if (core::lockedByAnotherUser(e)) {
                if (core::askRetryLocked(dialogs, kTitle))
                    continue;
                return KorDeleteOutcome::Nothing;
            }
            if (s.errorShow)
                s.errorShow();
            return KorDeleteOutcome::Nothing;
        }
        if (closed) {
            dialogs.message(closedEntryDeleteMessage(), kTitle, ui::Buttons::Ok, ui::Icon::Warning);
            return KorDeleteOutcome::Nothing;
        }
        if (lastNow != row.number)
            return notLast(lastNow);
        break;
    }
    return KorDeleteOutcome::Deleted;
}

}  // namespace kv::registers
