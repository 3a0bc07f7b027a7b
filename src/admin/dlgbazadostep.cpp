/*
 * Shows and saves one user's access to each register, one table row per register. Odczyt must run
 * first: it fills the grid and keeps the person, the tables and the stored texts as they were
 * shown. Zapisz compares these with the database inside a transaction and writes only if nothing
 * has changed since, or if the user agreed to replace that very change. The grid rows and the list
 * of tables are matched by order alone.
 */
#include "admin/dlgbazadostep.h"

#include "admin/program_users.h"
#include "core/base_db.h"
#include "core/button_row.h"
#include "core/locked_retry.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::admin {

namespace {

const QString kCaption = QStringLiteral("Dostęp użytkownika do rejestrów");
// Holds no entry for an empty access; Odczyt passes a null value and the text "(wg uprawnień)" for
// that case.
const QString kChoices = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");

}  // namespace

dlgBazaDostep::dlgBazaDostep(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(kCaption);
    // The dialog deletes itself when it closes, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    txtUser = new QLineEdit(this);
    txtUser->setMaxLength(20);
    txtUser->setReadOnly(true);
    lists::ControlEnable(*txtUser, false, m_env.readOnlyBackground);
    auto *label = new QLabel(QStringLiteral("Użytkownik:"), this);
    label->setBuddy(txtUser);

    parDostep = new controls::DrvParam(this);
    parDostep->setDatabase(m_env.database);
    parDostep->setCaptions(QStringLiteral("Rodzaj: Nazwa rejestru"), QStringLiteral("Dostęp"));
    parDostep->setColumnWidth(0, 300);
    parDostep->horizontalHeader()->setStretchLastSection(true);
    QPalette palette = parDostep->palette();
    // Gives the cells the colour of the buttons instead of the usual white of an edit area.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    parDostep->setPalette(palette);
    parDostep->setMinimumSize(460, 260);

    auto *user = new QHBoxLayout;
    user->addWidget(label);
    user->addWidget(txtUser, 1);
    // The row receives the addresses of the two button pointers, so it has to be built before the
    // connections below use them.
    QHBoxLayout *buttons =
        core::buttonRow(this, {{&cmbOk, QStringLiteral("OK")}, {&cbAnuluj, QStringLiteral("Anuluj")}});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(user);
    layout->addWidget(parDostep, 1);
    layout->addLayout(buttons);

    // A save that fails or is declined leaves the dialog open with the choices as made.
    connect(cmbOk, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cbAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgBazaDostep::Odczyt(const QString &indprg, const QString &indoso, const QString &userRow)
{
    m_indoso = indoso;
    m_indprg = indprg;
    // The shown text is what follows the first tab: "A1\tBiuro" shows "Biuro". A row without a tab
    // is shown whole.
    const qsizetype tab = userRow.indexOf(u'\t');
    txtUser->setText(tab >= 0 ? userRow.mid(tab + 1) : userRow);
    // Leaves only row 0, so the registers added below start at row 1. The state of an earlier
    // reading is cleared as well, before the check for a database, so nothing old remains.
    parDostep->setRows(1);
    m_tables.clear();
    m_person.reset();
    m_shownTexts.clear();
    if (!m_env.database)
        return;
    // The parameters not stored yet are stored empty, in one write, as every parameter's first
    // read stores them.
    const QStringList names = core::registerAccessNames(indoso, indprg);
    QList<core::ParameterDefault> parameters;
    for (const QString &name : names)
        parameters.append({name, QString()});
    const QStringList texts = core::BaseParReadToShow(*m_env.database, parameters);
    // Keeps the stored texts by parameter name. Zapisz later compares the database with this copy
    // to notice a save made elsewhere.
    for (qsizetype i = 0; i < names.size(); ++i)
        m_shownTexts.insert(names.at(i), texts.at(i));
    ui::BusyCursor busy;
    try {
        m_person = readListedUser(*m_env.database, indoso);
        // Built from the same texts that were kept above, so the grid and the later comparison
        // start from one state.
        m_tables = core::readRegisterAccess(*m_env.database, indoso, indprg, m_shownTexts);
        for (const core::TableAccess &t : m_tables) {
            for (const core::RegisterRow &r : t.registers) {
                // The order of these calls is what Zapisz relies on to find each register's row;
                // sorting or skipping rows here would assign access to the wrong register.
                parDostep->RowAdd(r.title, r.id, QStringLiteral("COMBO"),
                                  r.access.isEmpty() ? QVariant() : QVariant(r.access), QStringLiteral("TEXT"), 0,
                                  t.table.table, kChoices, QStringLiteral("(wg uprawnień)"));
            }
        }
        if (parDostep->Rows() > 1)
            parDostep->setRow(1);
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(kCaption + QStringLiteral(":Odczyt"));
    }
}

bool dlgBazaDostep::Zapisz()
{
    if (!m_env.database)
        return false;
    // The rows were added table after table, register after register.
    QList<core::TableAccess> chosen = m_tables;
    // With tables of 3 and 2 registers, rows 1 to 3 go to the first and 4 to 5 to the second. The
    // choices go into a copy, so m_tables stays as read. A null value becomes empty text, which is
    // how an empty access is held.
    int row = 1;
    for (core::TableAccess &t : chosen) {
        for (core::RegisterRow &r : t.registers)
            r.access = parDostep->Value(row++).toString();
    }
    lists::ShownRowCommand command;
    command.database = m_env.database;
    command.dialogs = m_env.dialogs;
    command.title = kCaption;
    command.seenIn = lists::SeenIn::Window;
    // The stored state the user has agreed to overwrite; without a value it equals no state, so
    // the first difference found always leads to the question.
    std::optional<QHash<QString, QString>> agreed;
    // Repeats only after the user answers Yes to replacing another save; every other outcome
    // returns.
    for (;;) {
        enum class Outcome { Written, TooLong, Gone, Saved } outcome = Outcome::Written;
        FoundUser found;
        QHash<QString, QString> stored;
        QString tooLong;
        try {
            // The body may run more than once while the database is locked, so each run opens its
            // own transaction and sets the outcome on every way out. A false result means that the
            // user gave up waiting.
            if (!core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
                    db::Transaction transaction(*m_env.database);
                    // The user shown, and his access as shown.
                    found = findListedUser(command, m_person);
                    // Checked in the same transaction as the write, so the user cannot change
                    // between the check and the save.
                    if (found.fate != FoundUser::Fate::AsShown) {
                        outcome = Outcome::Gone;
                        return;
                    }
                    stored = core::storedRegisterAccess(*m_env.database, m_indoso, m_indprg);
                    // Passes when the database holds what this window showed, or exactly what the
                    // user agreed to replace. If yet another save arrives after that answer, both
                    // comparisons fail and the question comes again.
                    if (stored != m_shownTexts && stored != agreed) {
                        outcome = Outcome::Saved;
                        return;
                    }
                    // Returns without a commit when a text does not fit, leaving the name for the
                    // message in `tooLong`.
                    if (!core::saveRegisterAccess(*m_env.database, m_indoso, chosen, &tooLong)) {
                        outcome = Outcome::TooLong;
                        return;
                    }
                    transaction.commit();
                    outcome = Outcome::Written;
                }))
                return false;
        } catch (const std::exception &) {
            if (m_env.errorShow)
                m_env.errorShow(kCaption + QStringLiteral(":Zapisz"));
            return false;
        }
        switch (outcome) {
        case Outcome::Written: return true;
        case Outcome::TooLong:
            m_env.dialogs->message(
                QStringLiteral("Ustawienia dostępu do rejestrów rodzaju \"") + tooLong +
                    QStringLiteral("\" nie mieszczą się w parametrze bazy danych (") +
                    QString::number(core::kParameterLength) +
                    QStringLiteral(" znaków). Ustaw \"(wg uprawnień)\" dla części rejestrów i spróbuj ponownie."),
                kCaption, ui::Buttons::Ok, ui::Icon::Warning);
            return false;
        case Outcome::Gone: {
            // Nothing to set for that user any more.
            lists::ShownRow shown;
            shown.kind = lists::RowKind::User;
            shown.number = m_indoso;
            command.notDone = QStringLiteral("Nic nie zostało zmienione.");
            m_env.dialogs->message(lists::shownRowMessage(command, shown, found.person), kCaption, ui::Buttons::Ok,
                                   ui::Icon::Information);
            // Closes the dialog from here, because the false returned next would otherwise keep it
            // open.
            reject();
            return false;
        }
        case Outcome::Saved: break;
        }
        // No is the default button, so pressing Enter does not overwrite the other user's
        // settings.
        if (m_env.dialogs->message(QStringLiteral("Dostęp użytkownika ") + m_indoso +
                                       QStringLiteral(" do rejestrów został zapisany przez innego użytkownika (lub w innym "
                                                      "oknie) po otwarciu go w tym oknie. Zapisać zmiany z tego okna i "
                                                      "zastąpić zmiany tego użytkownika?"),
                                   kCaption, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
            != ui::Button::Yes)
            return false;
        // Remembers the state that was asked about, not a general consent, and the next round
        // checks the database against it.
        agreed = stored;
    }
}

}  // namespace kv::admin
