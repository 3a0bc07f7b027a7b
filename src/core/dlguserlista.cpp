/*
 * Lists the users of a database and logs in the chosen one. The caller gives the database and, if
 * wanted, a symbol to preselect; showing the dialog fills the list. okClicked then runs a
 * dlgUserHaslo for the selected row, and only when that is accepted are the user and password
 * stored and this dialog accepted too.
 */
#include "core/dlguserlista.h"

#include "core/base_list.h"
#include "core/button_row.h"
#include "core/dlguserhaslo.h"
#include "core/error_report.h"
#include "core/login.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::core {

QString userListCaption(const QString &path) { return QStringLiteral("Logowanie do: ") + baseShortName(path); }

dlgUserLista::dlgUserLista(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Logowanie do bazy"));
    lstUzyt = new QListWidget(this);
    QHBoxLayout *buttons = buttonRow(this, {{&cmdOk, QStringLiteral("OK")}, {&cmdAnuluj, QStringLiteral("Anuluj")}});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstUzyt);
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &dlgUserLista::okClicked);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgUserLista::cancelClicked);
    // A double click takes the same path as OK.
    connect(lstUzyt, &QListWidget::itemDoubleClicked, this, &dlgUserLista::okClicked);
}

// Only the caption changes here; the users are read when the dialog is shown. A null database
// keeps the previous caption and leaves the list empty.
void dlgUserLista::setListDatabase(db::Database *database)
{
    m_database = database;
    if (database)
        setWindowTitle(userListCaption(database->path()));
}

void dlgUserLista::fill()
{
    lstUzyt->clear();
    if (!m_database)
        return;
    try {
        for (const LoginListEntry &entry : loginListEntries(*m_database)) {
            auto *item = new QListWidgetItem(entry.text, lstUzyt);
            // okClicked takes the symbol from here, so the row's visible text can change freely.
            item->setData(Qt::UserRole, entry.Indoso);
            // Case is ignored, so a remembered "abc" selects the row of "ABC".
            if (entry.Indoso.compare(m_symbol, Qt::CaseInsensitive) == 0)
                lstUzyt->setCurrentItem(item);
        }
        // Enter logs in at once: without the given user the first one is chosen.
        if (!lstUzyt->currentItem() && lstUzyt->count() > 0)
            lstUzyt->setCurrentRow(0);
    } catch (const std::exception &) {
        ErrorShow(windowTitle() + QStringLiteral(":Odczyt"));
    }
}

// The list is read anew at each showing, before the base class handles the event, so the selection
// is already in place.
void dlgUserLista::showEvent(QShowEvent *event)
{
    fill();
    QDialog::showEvent(event);
}

void dlgUserLista::okClicked()
{
    QListWidgetItem *item = lstUzyt->currentItem();
    if (!item || !m_database)
        return;  // nothing chosen: the list stays open
    const QString symbol = item->data(Qt::UserRole).toString();
    dlgUserHaslo prompt(m_session, this);
    // Must come before setSymbol, which reads the user from this database at once.
    prompt.setPasswordDatabase(m_database);
    prompt.setSymbol(symbol);
    // Cancelling the prompt returns to the open list, with the earlier symbol and password
    // untouched.
    if (prompt.exec() != QDialog::Accepted)
        return;
    m_symbol = symbol;
    m_password = prompt.acceptedPassword();
    accept();
}

void dlgUserLista::cancelClicked() { reject(); }

}  // namespace kv::core
