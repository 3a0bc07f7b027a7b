/*
 * Edits the users of a database on one tab and, on the other, which of them may use the program
 * and with what rights. Selecting a user fills the fields and also remembers the stored state they
 * came from, in m_shown and m_shownPerson for the first tab and m_programShown for the second.
 * Writes to an existing user run in a transaction that first compares this remembered state with
 * the database. When another window has saved or deleted the user meanwhile, the dialog asks or
 * tells, and then usually rereads. After a successful write the lists and the remembered state are
 * brought up to date.
 */
#include "admin/dlgbazauzyt.h"

#include "admin/dlgbazadostep.h"
#include "core/base_db.h"
#include "core/db_users.h"
#include "core/dlgbazahaslo.h"
#include "core/error_report.h"
#include "core/locked_retry.h"
#include "core/login.h"
#include "lists/form_helpers.h"
#include "lists/records.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::admin {

namespace {

const QString kCaption = QStringLiteral("Użytkownicy");
const QString kProgram = QString::fromUtf16(core::kProgramCode);
const QString kNothingChanged = QStringLiteral("Nic nie zostało zmienione.");
const QString kCheckAndRetry = QStringLiteral("Nic nie zostało zmienione: sprawdź go i spróbuj ponownie.");
const QString kWriteOver = QStringLiteral("Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?");
QLineEdit *textBox(QWidget *parent, int length)
{
    auto *box = new QLineEdit(parent);
    box->setMaxLength(length);
    return box;
}

// The label is created on its buddy's parent, so the field has to exist on its page before its
// label is made.
QLabel *label(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

controls::DrvList *userList(QWidget *parent)
{
    auto *list = new controls::DrvList(parent);
    list->setMinimumWidth(230);
    return list;
}

QString lastAdministratorMessage(const QString &ending)
{
    return QStringLiteral("Baza danych musi posiadać przynajmniej jednego użytkownika z uprawnieniami "
                          "administratora. ") +
           ending;
}

}  // namespace

dlgBazaUzyt::dlgBazaUzyt(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    tabUzyt = new QTabWidget(this);
    tabUzyt->addTab(buildDatabases(), QStringLiteral("Użytkownicy &bazy"));
    tabUzyt->addTab(buildProgram(), QStringLiteral("Użytkownicy &programu"));
    cmdZamknij = new QPushButton(QStringLiteral("OK"), this);
    cmdZamknij->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZamknij);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabUzyt, 1);
    layout->addLayout(buttons);
    // accept() ends in done(), which asks about unsaved changes before the window closes.
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::accept);

    // Runs after both pages are built, because it sets up lists and combos on both.
    UstawListyUzyt();
}

QWidget *dlgBazaUzyt::buildDatabases()
{
    auto *page = new QWidget;
    lstUzytBazy = userList(page);

    tabWlas = new QTabWidget(page);
    auto *generalPage = new QWidget;
    txtIndoso = textBox(generalPage, 2);
    txtIndoso->setMaximumWidth(60);
    cbAktywny = new QCheckBox(QStringLiteral("Aktywny"), generalPage);
    txtImie = textBox(generalPage, 30);
    txtNazwisko = textBox(generalPage, 20);
    cmbIndkom = new controls::DrvCombo(generalPage);
    // A user may belong to no department, which the combo offers as "(brak)".
    cmbIndkom->setCanbenull(true);
    cmbIndkom->setNullstring(QStringLiteral("(brak)"));
    cmbIndkom->setSlownik(QStringLiteral("swkom"));
    cbAdmin = new QCheckBox(QStringLiteral("Administrator"), generalPage);
    cmdHaslo = new QPushButton(QStringLiteral("&Hasło"), generalPage);
    auto *grid = new QGridLayout(generalPage);
    grid->addWidget(label(QStringLiteral("&Symbol"), txtIndoso), 0, 0);
    auto *symbol = new QHBoxLayout;
    symbol->addWidget(txtIndoso);
    symbol->addSpacing(12);
    symbol->addWidget(cbAktywny);
    symbol->addStretch();
    grid->addLayout(symbol, 0, 1);
    grid->addWidget(label(QStringLiteral("Imię"), txtImie), 1, 0);
    grid->addWidget(txtImie, 1, 1);
    grid->addWidget(label(QStringLiteral("Nazwisko"), txtNazwisko), 2, 0);
    grid->addWidget(txtNazwisko, 2, 1);
    m_departmentLabel = label(QStringLiteral("Dział firmy"), cmbIndkom);
    grid->addWidget(m_departmentLabel, 3, 0);
    grid->addWidget(cmbIndkom, 3, 1);
    auto *admin = new QHBoxLayout;
    admin->addWidget(cbAdmin);
    admin->addStretch();
    admin->addWidget(cmdHaslo);
    grid->addLayout(admin, 4, 1);
    grid->setRowStretch(5, 1);
    tabWlas->addTab(generalPage, QStringLiteral("&Ogólne"));

    auto *contactPage = new QWidget;
    txtTelefon = textBox(contactPage, 50);
    txtEmail = textBox(contactPage, 50);
    auto *contact = new QVBoxLayout(contactPage);
    contact->addWidget(label(QStringLiteral("&Telefon"), txtTelefon));
    contact->addWidget(txtTelefon);
    contact->addWidget(label(QStringLiteral("Adres poczty internetowej (E-Mail)"), txtEmail));
    contact->addWidget(txtEmail);
    contact->addStretch();
    tabWlas->addTab(contactPage, QStringLiteral("&Kontakt"));

    cmdNowy = new QPushButton(QStringLiteral("&Nowy"), page);
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), page);
    cmdDodaj = new QPushButton(QStringLiteral("&Zapisz"), page);
    for (QPushButton *b : {cmdNowy, cmdUsun, cmdDodaj})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNowy);
    buttons->addWidget(cmdUsun);
    buttons->addWidget(cmdDodaj);
    auto *right = new QVBoxLayout;
    right->addWidget(tabWlas, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lstUzytBazy, 1);
    layout->addLayout(right, 1);

    setTabOrder(lstUzytBazy, tabWlas);
    connect(lstUzytBazy, &controls::DrvList::valueChanged, this, &dlgBazaUzyt::OdczytUzytBazy);
    // textEdited, and clicked below, come from the user's own actions and not from setText or
    // setChecked, so loading a user does not count as an edit. The combo's valueChanged is held
    // back with BlockClickScope wherever code sets it.
    for (QLineEdit *box : {txtIndoso, txtImie, txtNazwisko, txtTelefon, txtEmail})
        connect(box, &QLineEdit::textEdited, this, [this] { setChanged(true); });
    for (QCheckBox *box : {cbAktywny, cbAdmin})
        connect(box, &QCheckBox::clicked, this, [this] { setChanged(true); });
    connect(cmbIndkom, &controls::DrvCombo::valueChanged, this, [this] { setChanged(true); });
    connect(cmdNowy, &QPushButton::clicked, this, &dlgBazaUzyt::newDatabaseUser);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytBazy);
    connect(cmdDodaj, &QPushButton::clicked, this, &dlgBazaUzyt::DodajUzytBazy);
    connect(cmdHaslo, &QPushButton::clicked, this, &dlgBazaUzyt::setPassword);
    return page;
}

QWidget *dlgBazaUzyt::buildProgram()
{
    auto *page = new QWidget;
    lstUzytBazy2 = userList(page);
    lstUzytBazy2->setSlownik(QStringLiteral("DBOSO"));
    lstUzytProg = userList(page);
    lstUzytProg->setSlownik(QStringLiteral("DBOSO"));
    cmdWpiszUrz = new QPushButton(QStringLiteral("->"), page);
    cmdUsunUrz = new QPushButton(QStringLiteral("<-"), page);
    cmdWpiszUrz->setToolTip(QStringLiteral("Dodaj użytkownika do programu"));
    cmdUsunUrz->setToolTip(QStringLiteral("Usuń użytkownika z programu"));
    cmbUpraw = new controls::DrvCombo(page);
    cbWlasne = new QCheckBox(QStringLiteral("Edycja tylko własnych dokumentów"), page);
    cmdRejestry = new QPushButton(QStringLiteral("Dostęp do rejestrów"), page);
    for (QPushButton *b : {cmdWpiszUrz, cmdUsunUrz, cmdRejestry})
        b->setAutoDefault(false);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(cmdWpiszUrz);
    moves->addWidget(cmdUsunUrz);
    moves->addStretch();
    auto *grid = new QGridLayout(page);
    grid->addWidget(label(QStringLiteral("Użytkownicy bazy"), lstUzytBazy2), 0, 0);
    grid->addWidget(lstUzytBazy2, 1, 0, 4, 1);
    grid->addLayout(moves, 1, 1, 4, 1);
    grid->addWidget(label(QStringLiteral("Użytkownicy programu"), lstUzytProg), 0, 2);
    grid->addWidget(lstUzytProg, 1, 2);
    grid->addWidget(label(QStringLiteral("Uprawnienia użytkownika programu"), cmbUpraw), 2, 2);
    grid->addWidget(cmbUpraw, 3, 2);
    auto *below = new QHBoxLayout;
    below->addWidget(cbWlasne);
    below->addStretch();
    below->addWidget(cmdRejestry);
    grid->addLayout(below, 4, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(cmdWpiszUrz, &QPushButton::clicked, this, &dlgBazaUzyt::WpiszUzytProg);
    connect(cmdUsunUrz, &QPushButton::clicked, this, &dlgBazaUzyt::UsunUzytProg);
    // A double click on a user does the same as the arrow button.
    connect(lstUzytBazy2, &QTreeWidget::itemDoubleClicked, this, &dlgBazaUzyt::WpiszUzytProg);
    connect(lstUzytProg, &QTreeWidget::itemDoubleClicked, this, &dlgBazaUzyt::UsunUzytProg);
    connect(lstUzytProg, &controls::DrvList::valueChanged, this, &dlgBazaUzyt::OdczytUpraw);
    connect(cmbUpraw, &controls::DrvCombo::valueChanged, this, &dlgBazaUzyt::levelChosen);
    connect(cbWlasne, &QCheckBox::clicked, this, &dlgBazaUzyt::ownRightsClicked);
    connect(cmdRejestry, &QPushButton::clicked, this, &dlgBazaUzyt::openRegisters);
    return page;
}

// Meant to be called inside a catch block, while the exception is still current. The place is
// given as caption and procedure, for example "Użytkownicy:DodajUzytBazy".
void dlgBazaUzyt::reportError(const QString &procedure)
{
    if (m_env.errorShow)
        m_env.errorShow(kCaption + u':' + procedure);
}

// Gives the lists and combos their queries and then loads them. Without a database the queries are
// set and nothing is read.
void dlgBazaUzyt::UstawListyUzyt()
{
    ui::BusyCursor busy;
    db::Database *database = m_env.database;
    // Refreshing a list may change its selection. The handlers are kept quiet until all the lists
    // are loaded, and the two reads at the end then run once each.
    const QSignalBlocker blockUsers(lstUzytBazy);
    const QSignalBlocker blockProgram(lstUzytProg);
    const controls::BlockClickScope quietLevel(*cmbUpraw);
    const controls::BlockClickScope quietDepartment(*cmbIndkom);
    // The rights levels do not come from the database, so they are filled in before the check for
    // one.
    for (const auto &[code, text] : core::rightsLevels())
        cmbUpraw->AddEntry(code, text);
    lstUzytBazy->setDatabase(database);
    lstUzytBazy->setSql(core::dbUsersSql());
    lstUzytBazy2->setDatabase(database);
    lstUzytBazy2->setSql(core::dbUsersToAddSql());
    lstUzytProg->setDatabase(database);
    lstUzytProg->setSql(core::programUsersSql(true), {kProgram});
    cmbIndkom->setDatabase(database);
    cmbIndkom->setSql(QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa"));
    if (!database)
        return;
    try {
        // Read before the lists are refreshed: a save in between leaves this snapshot older than
        // the list, which costs a needless notice later. The opposite order would let that save go
        // unnoticed.
        m_listed = readListedUsers(*database);
        lstUzytBazy->Refresh();
        lstUzytBazy2->Refresh();
        cmbIndkom->Refresh();
        lstUzytProg->Refresh();
    } catch (const std::exception &) {
        reportError(QStringLiteral("UstawListyUzyt"));
    }
    OdczytUzytBazy();
    OdczytUpraw();
}

// The enabled state of the save button is itself the record of unsaved edits. Enabling it for
// another reason would make "Nowy" try to save and make closing ask a question.
bool dlgBazaUzyt::changed() const { return cmdDodaj->isEnabled(); }

void dlgBazaUzyt::setChanged(bool changed) { cmdDodaj->setEnabled(changed); }

// The symbol is what a stored user is found by, so it can be typed only for a new one. A password
// is written to a stored user, so a new one has to be saved first.
void dlgBazaUzyt::setNewMode(bool isNew)
{
    m_new = isNew;
    lists::ControlEnable(*txtIndoso, isNew, m_env.readOnlyBackground);
    txtIndoso->setReadOnly(!isNew);
    cmdHaslo->setEnabled(!isNew);
}

void dlgBazaUzyt::OdczytUzytBazy()
{
    ui::BusyCursor busy;
    const QVariant code = lstUzytBazy->Value();
    // Starts from an empty row, so with no user selected nothing of the previous one is left to
    // compare with.
    m_shown = shownUser();
    m_shownPerson.reset();
    try {
        // The version first: a save between the two reads is asked about once too often, never missed.
        if (code.isValid() && m_env.database) {
            m_shownPerson = readListedUser(*m_env.database, code.toString());
            m_shown.read(shownUsers(), lists::RowKind::User, QStringLiteral("Indoso = ?"), {code}, code.toString());
        }
        // Empty when nothing is selected, when there is no database, or when the user has been
        // deleted since the list was loaded.
        const std::optional<core::DbUser> user =
            code.isValid() && m_env.database ? core::readDbUser(*m_env.database, code.toString()) : std::nullopt;
        cmdUsun->setEnabled(user.has_value());
        if (user) {
            // Setting the department must not count as the user's edit.
            const controls::BlockClickScope quiet(*cmbIndkom);
            txtIndoso->setText(user->Indoso);
            txtNazwisko->setText(user->Nazwisko);
            txtImie->setText(user->Imie);
            cbAktywny->setChecked(user->Aktywny);
            cbAdmin->setChecked(user->Admin);
            txtTelefon->setText(user->Telefon);
            txtEmail->setText(user->Email);
            cmbIndkom->setValue(user->Indkom);
        }
        setNewMode(false);
        // setNewMode(false) has just enabled the button; this takes it back when there is no
        // stored user to give a password to.
        cmdHaslo->setEnabled(user.has_value());
    } catch (const std::exception &) {
        reportError(QStringLiteral("OdczytUzytBazy"));
    }
    // Outside the try, so the form counts as unedited after a failed read as well.
    setChanged(false);
}

void dlgBazaUzyt::newDatabaseUser()
{
    // Pending edits are saved first. If that fails or is declined, the form stays as it is and no
    // new entry begins.
    if (changed() && !DodajUzytBazy())
        return;
    setNewMode(true);
    {
        const controls::BlockClickScope quiet(*cmbIndkom);
        for (QLineEdit *box : {txtIndoso, txtImie, txtNazwisko, txtTelefon, txtEmail})
            box->clear();
        cmbIndkom->setValue(QVariant());
    }
    cbAktywny->setChecked(true);
    cbAdmin->setChecked(false);
    // Goes to the first page, since setFocus on the symbol would have no visible effect while the
    // contact page is in front.
    tabWlas->setCurrentIndex(0);
    txtIndoso->setFocus();
    // A new entry counts as a change: "Nowy" again or closing first tries to save it.
    setChanged(true);
}

// Returns true once the user is stored and the list shows him. newDatabaseUser and done rely on
// this: on false they leave the form open with its edits or with what was reread.
bool dlgBazaUzyt::DodajUzytBazy()
{
    if (!m_env.database)
        return false;
    core::DbUser user;
    // The symbol alone is trimmed, so " A " is stored and searched for as "A"; the other texts are
    // kept as typed.
    user.Indoso = txtIndoso->text().trimmed();
    user.Imie = txtImie->text();
    user.Nazwisko = txtNazwisko->text();
    user.Telefon = txtTelefon->text();
    user.Email = txtEmail->text();
    user.Aktywny = cbAktywny->isChecked();
    user.Admin = cbAdmin->isChecked();
    user.Indkom = cmbIndkom->Value();

    // Without a catalog there is nothing to check the texts against, and the write goes ahead. The
    // department and the two ticks are not typed text and stay out of the check.
    if (const db::Catalog *catalog = m_env.database->catalog()) {
        const lists::FieldValues record = {
            {QStringLiteral("Indoso"), lists::TextToRst(user.Indoso)}, {QStringLiteral("Nazwisko"), lists::TextToRst(user.Nazwisko)},
            {QStringLiteral("Imie"), lists::TextToRst(user.Imie)},     {QStringLiteral("Telefon"), lists::TextToRst(user.Telefon)},
            {QStringLiteral("Email"), lists::TextToRst(user.Email)}};
        if (!lists::RstCheck(*catalog, QStringLiteral("dboso"), record, *m_env.dialogs)) {
            txtImie->setFocus();
            return false;
        }
    }

    // A new user has no earlier state to compare with. For an existing one a copy is used, so a
    // declined or failed save leaves m_shown as it was.
    lists::WindowRow row = m_new ? shownUser() : m_shown;
    // Consent to write over somebody's changes holds for one save and is not carried over from an
    // earlier one.
    row.agreed = {};
    // Goes round again after a Yes to the question below. That Yes covers just the version found
    // at the time, so a further save by someone else before the next pass brings the question
    // back.
    for (;;) {
        core::UserChange change = core::UserChange::Done;
        lists::WindowRow written = shownUser();
        std::optional<lists::ShownRow> writtenPerson;
        if (!writeShown(QStringLiteral("DodajUzytBazy"), row, change, [&](db::Database &database) {
                const core::UserChange saved = core::saveDbUser(database, user, m_new);
                // Read back inside the same transaction, so the remembered state is exactly what
                // this save stored and cannot include a later save by another window.
                writtenPerson = readListedUser(database, user.Indoso);
                written.read(shownUsers(), lists::RowKind::User, QStringLiteral("Indoso = ?"), {user.Indoso}, user.Indoso);
                return saved;
            }))
            return false;
        // A user who is gone cannot be written over, so this case is handled before the question
        // and ends with a notice.
        if (row.gone()) {
            tellNotAsShown(row, kNothingChanged);
            showUsersAsStored();
            return false;
        }
        if (row.notAsShown) {
            if (m_env.dialogs->message(row.message(kWriteOver), kCaption, ui::Buttons::YesNo, ui::Icon::Question,
                                       ui::Button::No)
                != ui::Button::Yes)
                return false;
            row.agreed = row.notAsShown->version;
            continue;
        }
        if (change == core::UserChange::LastAdministrator) {
            m_env.dialogs->message(lastAdministratorMessage(QStringLiteral("Dane nie mogą zostać zmienione.")),
                                   QString(), ui::Buttons::Ok);
            // The refused change was not committed. Rereading puts the stored values back in the
            // form, including the administrator tick.
            OdczytUzytBazy();
            return false;
        }
        // The next save has to be compared with what was just written; against the older state,
        // this window's own save would look like somebody else's.
        m_shown = written;
        m_shownPerson = writtenPerson;
        break;
    }
    try {
        // The form already holds the saved user, so the selection is moved without reading him
        // again.
        const QSignalBlocker block(lstUzytBazy);
        lstUzytBazy->Refresh();
        lstUzytBazy->setValue(user.Indoso);
    } catch (const std::exception &) {
        reportError(QStringLiteral("DodajUzytBazy"));
        return false;
    }
    setNewMode(false);
    cmdUsun->setEnabled(true);
    setChanged(false);
    refreshUserLists();
    return true;
}

void dlgBazaUzyt::UsunUzytBazy()
{
    // A new entry is not stored yet, so removing it means dropping the typed values and showing
    // the user still selected in the list.
    if (m_new) {
        OdczytUzytBazy();
        return;
    }
    const QVariant code = lstUzytBazy->Value();
    if (!code.isValid() || !m_env.database)
        return;
    // A deletion does not ask about writing over: any difference from what was shown stops it.
    m_shown.agreed = {};
    core::UserChange change = core::UserChange::Done;
    if (!writeShown(QStringLiteral("UsunUzytBazy"), m_shown, change,
                    [&code](db::Database &database) { return core::deleteDbUser(database, code.toString()); }))
        return;
    // This has to be tested before change, which is still Done when the check stopped the
    // deletion.
    if (m_shown.notAsShown) {
        tellNotAsShown(m_shown, m_shown.gone() ? kNothingChanged : kCheckAndRetry);
        showUsersAsStored();
        return;
    }
    if (change == core::UserChange::LastAdministrator) {
        m_env.dialogs->message(lastAdministratorMessage(QStringLiteral("Użytkownik nie może zostać usunięty.")),
                               QString(), ui::Buttons::Ok);
        return;
    }
    try {
        const QSignalBlocker block(lstUzytBazy);
        lstUzytBazy->Refresh();
    } catch (const std::exception &) {
        reportError(QStringLiteral("UsunUzytBazy"));
        return;
    }
    OdczytUzytBazy();
    refreshUserLists();
}

// Returning true means that the attempt ran to its end, not that something was written. The caller
// then looks at row.notAsShown, and after that at change. False means an exception, already
// reported here, or waiting for a locked database that was given up.
bool dlgBazaUzyt::writeShown(const QString &procedure, lists::WindowRow &row, core::UserChange &change,
                             const std::function<core::UserChange(db::Database &)> &write)
{
    try {
        return core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
            // The body may run more than once while the database is locked, so each attempt starts
            // from a clean result.
            change = core::UserChange::Done;
            db::Transaction transaction(*m_env.database);
            // Checked inside the transaction, so that no other save fits between the comparison
            // and the write. Leaving without commit() gives up the transaction, here and after a
            // refusal by write.
            if (!row.holds())
                return;
            change = write(*m_env.database);
            if (change == core::UserChange::Done)
                transaction.commit();
        });
    } catch (const std::exception &) {
        reportError(procedure);
        return false;
    }
}

// A fresh copy for each use, so a caller can set its own notDone text without affecting the
// others.
lists::ShownRowCommand dlgBazaUzyt::command() const
{
    lists::ShownRowCommand c;
    c.database = m_env.database;
    c.dialogs = m_env.dialogs;
    c.title = kCaption;
    c.seenIn = lists::SeenIn::Window;
    return c;
}

// A row with no remembered version until read() is called on it. Left like this, it stands for a
// user who is not stored yet.
lists::WindowRow dlgBazaUzyt::shownUser() const
{
    lists::WindowRow row;
    row.command = command();
    return row;
}

// Reloads the list, tries to keep the same user selected and then reads him once, because the
// blocker keeps the list's own signal from doing it. Edits in the form are replaced.
void dlgBazaUzyt::showUsersAsStored()
{
    try {
        const QSignalBlocker block(lstUzytBazy);
        const QVariant code = lstUzytBazy->Value();
        lstUzytBazy->Refresh();
        lstUzytBazy->setValue(code);
    } catch (const std::exception &) {
        reportError(QStringLiteral("UstawListyUzyt"));
    }
    OdczytUzytBazy();
    refreshUserLists();
}

// Goes further than refreshProgramLists: it also announces the change of users to whoever listens
// for the "DBOSO" dictionary.
void dlgBazaUzyt::refreshUserLists()
{
    refreshProgramLists();
    if (m_env.dictionaryChanged)
        m_env.dictionaryChanged(QStringLiteral("DBOSO"));
}

// The callers have already made sure that there is a database. m_listed is read ahead of the lists
// for the same reason as in UstawListyUzyt.
void dlgBazaUzyt::refreshProgramLists()
{
    try {
        const QVariant selected = lstUzytProg->Value();
        m_listed = readListedUsers(*m_env.database);
        lstUzytBazy2->Refresh();
        {
            const QSignalBlocker block(lstUzytProg);
            lstUzytProg->Refresh();
            lstUzytProg->setValue(selected);
        }
    } catch (const std::exception &) {
        reportError(QStringLiteral("UstawListyUzyt"));
    }
    // Needed even when the same user is selected again, since the rights and the remembered state
    // may have changed with the refresh.
    OdczytUpraw();
}

// Rereading the selected user would wipe edits still pending on the first tab, so in that case
// just the lists of the other tab are refreshed.
void dlgBazaUzyt::showListsAsStored()
{
    if (changed()) {
        refreshProgramLists();
        return;
    }
    showUsersAsStored();
}

// Prefers the snapshot taken with the lists. Reading the user now would return his current state,
// and a later comparison would find no difference from what the user of this window saw.
std::optional<lists::ShownRow> dlgBazaUzyt::listedUser(const QString &symbol)
{
    const auto listed = m_listed.constFind(symbol);
    // A user the lists got after they were read here (another window announced the users).
    return listed != m_listed.cend() ? std::optional(*listed) : readListedUser(*m_env.database, symbol);
}

// May change row before the message is composed. Being able to read a user under the symbol of one
// who was deleted means that the symbol has been given to somebody else.
void dlgBazaUzyt::tellNotAsShown(lists::WindowRow &row, const QString &notDone)
{
    // A user deleted since whose symbol another one holds now: the user is told so.
    if (row.notAsShown && row.notAsShown->fate.kind == lists::RowFate::Kind::Deleted && row.shown
        && readListedUser(*m_env.database, row.shown->number))
        row.notAsShown->fate.kind = lists::RowFate::Kind::Replaced;
    m_env.dialogs->message(row.message(notDone), kCaption, ui::Buttons::Ok, ui::Icon::Information);
}

void dlgBazaUzyt::tellNotAsShown(const FoundUser &found, const QString &symbol)
{
    QString text;
    switch (found.fate) {
    case FoundUser::Fate::AsShown: return;
    case FoundUser::Fate::LeftProgram: text = leftProgramMessage(symbol); break;
    case FoundUser::Fate::SettingsSaved:
        text = lists::rowFateMessage(lists::RowKind::User, symbol, {lists::RowFate::Kind::Saved}, lists::SeenIn::Window,
                                     kCheckAndRetry);
        break;
    case FoundUser::Fate::NotAsShown: {
        lists::ShownRowCommand c = command();
        // Trying again makes sense when the person was merely saved with other values; for the
        // other fates the message says just that nothing was changed.
        c.notDone = found.person.fate.kind == lists::RowFate::Kind::Saved ? kCheckAndRetry : kNothingChanged;
        lists::ShownRow shown;
        shown.kind = lists::RowKind::User;
        shown.number = symbol;
        text = lists::shownRowMessage(c, shown, found.person);
        break;
    }
    }
    m_env.dialogs->message(text, kCaption, ui::Buttons::Ok, ui::Icon::Information);
}

// The person is checked twice: before the question, so that nobody is asked about the wrong user,
// and again in the transaction that writes, because the dialog may stay open for a long time.
void dlgBazaUzyt::setPassword()
{
    const QString symbol = txtIndoso->text();
    // The symbol field is read-only for a stored user, so its text is still the symbol of the user
    // shown.
    if (m_new || symbol.isEmpty() || !m_env.database)
        return;
    // The person shown, as shown: another one under his symbol since is asked no password for.
    FoundUser found;
    std::optional<core::PasswordOwner> owner;
    try {
        found = findListedUser(command(), m_shownPerson);
        owner = core::readPasswordOwner(*m_env.database, symbol);
    } catch (const std::exception &) {
        // A failure here is not final: the caption may lack the name, and the check is repeated
        // before anything is written.
        core::ErrorSkipped(QStringLiteral("OdczytHaslo"));
    }
    // Captures found by reference, so it reports the latest check, whether made before or after
    // the question.
    const auto tellAndShowStored = [&] {
        tellNotAsShown(found, symbol);
        showListsAsStored();
    };
    if (found.fate == FoundUser::Fate::NotAsShown) {
        tellAndShowStored();
        return;
    }
    const QString caption = QStringLiteral("Hasło: ") + (owner ? owner->name : QString());
    std::optional<QString> password;
    // When the environment supplies askPassword, it takes the place of the dialog.
    if (m_env.askPassword) {
        password = m_env.askPassword(this, caption);
    } else {
        // The boxes start empty: a stored password is never shown; both left empty remove it.
        core::dlgBazaHaslo dialog(*m_env.dialogs, this);
        dialog.NoweHaslo(true);
        dialog.setWindowTitle(caption);
        if (dialog.exec() == QDialog::Accepted)
            password = dialog.password();
    }
    // No value means that the dialog was not accepted. An empty password is a value and goes on to
    // be written.
    if (!password)
        return;
    try {
        if (!core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
                db::Transaction transaction(*m_env.database);
                found = findListedUser(command(), m_shownPerson);
                if (found.fate == FoundUser::Fate::AsShown) {
                    core::ZapiszHaslo(*m_env.database, symbol, *password);
                    transaction.commit();
                }
            }))
            return;
    } catch (const std::exception &) {
        reportError(QStringLiteral("ZapiszHaslo"));
        return;
    }
    if (found.fate == FoundUser::Fate::NotAsShown)
        tellAndShowStored();
}

void dlgBazaUzyt::WpiszUzytProg()
{
    const QVariant code = lstUzytBazy2->Value();
    if (!code.isValid() || !m_env.database)
        return;
    const QString symbol = code.toString();
    FoundUser found;
    // Stays false after an exception or when waiting for the lock is given up. found alone could
    // not show this, because it may not have been filled in.
    bool ran = false;
    try {
        // The person the list showed, as it showed him.
        const std::optional<lists::ShownRow> person = listedUser(symbol);
        ran = core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
            db::Transaction transaction(*m_env.database);
            found = findListedUser(command(), person);
            if (found.fate == FoundUser::Fate::AsShown) {
                core::WpiszUzytProg(*m_env.database, symbol, kProgram);
                transaction.commit();
            }
        });
    } catch (const std::exception &) {
        reportError(QStringLiteral("WpiszUzytProg"));
    }
    // Covers a person who was changed, deleted or replaced since the list was loaded; nothing has
    // been added then.
    if (ran && found.fate == FoundUser::Fate::NotAsShown) {
        tellNotAsShown(found, symbol);
        showListsAsStored();
        return;
    }
    // Added or not, the list shows the program's users as stored.
    try {
        const QSignalBlocker block(lstUzytProg);
        lstUzytProg->Refresh();
        // The added user is selected just when the attempt ran, and OdczytUpraw then loads his
        // rights.
        if (ran)
            lstUzytProg->setValue(code);
    } catch (const std::exception &) {
        reportError(QStringLiteral("WpiszUzytProg"));
    }
    OdczytUpraw();
}

void dlgBazaUzyt::UsunUzytProg()
{
    // Without a remembered person there is nothing to compare the stored user with, so nothing is
    // removed.
    if (!m_programShown.person || !m_env.database)
        return;
    // With Tell, settings saved by another window stop the removal with a notice, and no offer is
    // made to go on regardless.
    if (!writeProgramUser(QStringLiteral("UsunUzytProg"), SavedSince::Tell, [this](db::Database &database) {
            core::UsunUzytProg(database, m_programShown.symbol(), kProgram);
        }))
        return;
    try {
        const QSignalBlocker block(lstUzytProg);
        lstUzytProg->Refresh();
    } catch (const std::exception &) {
        reportError(QStringLiteral("UsunUzytProg"));
    }
    // m_programShown still describes the removed user, so it is read again for whoever is selected
    // now.
    OdczytUpraw();
}

// Runs write if the program's user is still as shown. After true the caller has to reread, since
// m_programShown is then out of date. Before false the controls have already been reread and the
// user told where needed, so the caller simply stops.
bool dlgBazaUzyt::writeProgramUser(const QString &procedure, SavedSince savedSince,
                                   const std::function<void(db::Database &)> &write)
{
    const QString symbol = m_programShown.symbol();
    // Empty on the first pass, so the stored settings have to match those shown.
    std::optional<ProgramUserSettings> agreed;
    for (;;) {
        FoundUser found;
        bool done = false;
        try {
            done = core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
                db::Transaction transaction(*m_env.database);
                found = findShownProgramUser(command(), m_programShown, kProgram, agreed);
                if (found.fate == FoundUser::Fate::AsShown) {
                    write(*m_env.database);
                    transaction.commit();
                }
            });
        } catch (const std::exception &) {
            reportError(procedure);
        }
        if (!done) {
            // The control still shows the value just chosen, which was not stored; rereading puts
            // the stored one back.
            OdczytUpraw();
            return false;
        }
        if (found.fate == FoundUser::Fate::AsShown)
            return true;
        if (found.fate == FoundUser::Fate::SettingsSaved && savedSince == SavedSince::Ask) {
            if (m_env.dialogs->message(lists::rowFateMessage(lists::RowKind::User, symbol, {lists::RowFate::Kind::Saved},
                                                             lists::SeenIn::Window, kWriteOver),
                                       kCaption, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
                == ui::Button::Yes) {
                // The next pass accepts exactly these settings. If they change once more before it
                // runs, the question is asked again.
                agreed = found.stored;
                continue;
            }
            OdczytUpraw();
            return false;
        }
        // What remains cannot be settled by a Yes: the person differs or has left the program, or
        // the caller asked for a notice only.
        tellNotAsShown(found, symbol);
        showListsAsStored();
        return false;
    }
}

// Goes by the text of the selected row, so the answer is as fresh as the last refresh of the list.
bool dlgBazaUzyt::selectedProgramUserIsAdmin() const { return lstUzytProg->ItemText().contains(QStringLiteral("(A)")); }

void dlgBazaUzyt::OdczytUpraw()
{
    const QVariant code = lstUzytProg->Value();
    const bool selected = code.isValid() && m_env.database;
    // Emptied first, so that after an early return no handler can write to the user shown before.
    m_programShown = {};
    cmdRejestry->setEnabled(selected);
    if (!selected) {
        cmdUsunUrz->setEnabled(false);
        cbWlasne->setEnabled(false);
        return;
    }
    const QString symbol = code.toString();
    // A missing own-documents setting is stored empty, as every parameter's first read stores it.
    core::BaseParReadToShow(*m_env.database, {{QStringLiteral("USERED") + symbol, QString()}});
    ui::BusyCursor busy;
    const bool admin = selectedProgramUserIsAdmin();
    try {
        m_programShown.person = listedUser(symbol);
        m_programShown.administrator = admin;
        // Read after BaseParReadToShow, so that a setting it has just stored is part of the
        // remembered state and does not look like somebody else's change.
        m_programShown.settings = readProgramUserSettings(*m_env.database, symbol, kProgram);
    } catch (const std::exception &) {
        core::ErrorSkipped(QStringLiteral("OdczytUpraw"));
    }
    {
        const controls::BlockClickScope quiet(*cmbUpraw);
        // An administrator is shown with "E+W" whatever level is stored. The combo is kept quiet,
        // or showing the level would run levelChosen and write it.
        cmbUpraw->setValue(admin ? QStringLiteral("E+W") : m_programShown.settings.shownLevel());
    }
    lists::ControlEnable(*cmbUpraw, !admin, m_env.readOnlyBackground);
    // An administrator's level is locked as well, so neither it nor his place in the program can
    // be changed with these controls.
    cmdUsunUrz->setEnabled(!admin);
    cbWlasne->setChecked(m_programShown.settings.ownDocumentsOnly());
    // UstawWlasne may write and ask about a locked database, which should not happen under the
    // busy cursor.
    busy.restore();
    UstawWlasne(true);
}

// Matches the own-documents box to the level: "E+W" contains "E" and enables it, a level without
// "E" disables it. stored says that the controls show what is in the database; only then may a
// leftover tick also be cleared there.
void dlgBazaUzyt::UstawWlasne(bool stored)
{
    if (cmbUpraw->Value().toString().contains(u'E')) {
        cbWlasne->setEnabled(true);
        return;
    }
    cbWlasne->setEnabled(false);
    // A view-only level has no documents of its own to restrict.
    if (!cbWlasne->isChecked() || !stored || !m_programShown.person)
        return;
    bool cleared = false;
    try {
        core::retryWhileLocked(*m_env.dialogs, kCaption, [&] {
            db::Transaction transaction(*m_env.database);
            // Here a difference from what was shown is passed over without a message, and the
            // setting stays as it is.
            if (findShownProgramUser(command(), m_programShown, kProgram).fate != FoundUser::Fate::AsShown)
                return;
            core::storeParameter(*m_env.database, QStringLiteral("USERED") + m_programShown.symbol(), QStringLiteral("0"));
            transaction.commit();
            // Set after the commit, so an attempt that failed on a lock cannot leave it true.
            cleared = true;
        });
    } catch (const std::exception &) {
        reportError(QStringLiteral("UstawWlasne"));
    }
    // Not cleared: the box shows the setting as stored.
    if (cleared) {
        cbWlasne->setChecked(false);
        // Keeps the remembered state equal to the database; otherwise the next write would take
        // this one for a change made elsewhere.
        m_programShown.settings.ownOnly = QStringLiteral("0");
    }
}

void dlgBazaUzyt::levelChosen()
{
    const QString level = cmbUpraw->Value().toString();
    // Nothing is written for an administrator or when no user is remembered; just the availability
    // of the own-documents box follows the chosen level.
    if (!m_programShown.person || !m_env.database || selectedProgramUserIsAdmin()) {
        UstawWlasne(false);
        return;
    }
    // The level and, for a level without "E", the own-documents setting cleared, in one write;
    // then the user as stored (with what another user saved and this one agreed to keep).
    if (writeProgramUser(QStringLiteral("ZapiszUpraw"), SavedSince::Ask, [&](db::Database &database) {
            core::ZapiszUpraw(database, m_programShown.symbol(), kProgram, level);
        }))
        OdczytUpraw();
}

void dlgBazaUzyt::ownRightsClicked(bool ticked)
{
    if (!m_programShown.person || !m_env.database)
        return;
    const QString value = ticked ? QStringLiteral("1") : QStringLiteral("0");
    if (writeProgramUser(QStringLiteral("UstawWlasne"), SavedSince::Ask, [&](db::Database &database) {
            // The parameter name is USERED followed by the symbol, so for the user AB it is
            // USEREDAB. The program code is not part of it.
            core::storeParameter(database, QStringLiteral("USERED") + m_programShown.symbol(), value);
        }))
        OdczytUpraw();
}

void dlgBazaUzyt::openRegisters()
{
    const QVariant code = lstUzytProg->Value();
    if (!code.isValid())
        return;
    if (m_env.openAccess) {
        // A supplied openAccess replaces the window created below.
        m_env.openAccess(this, code.toString(), lstUzytProg->ItemText());
        return;
    }
    auto *access = new dlgBazaDostep(m_env, this);
    // The rights are loaded before exec(), which does not return until the window is closed.
    access->Odczyt(kProgram, code.toString(), lstUzytProg->ItemText());
    access->exec();
}

// Qt brings OK, Esc and the close button of the title bar here, so one question covers all of
// them.
void dlgBazaUzyt::done(int result)
{
    if (changed()) {
        const ui::Button answer =
            m_env.dialogs->message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), kCaption,
                                   ui::Buttons::YesNoCancel, ui::Icon::Question);
        // Returning without QDialog::done keeps the window open, after Cancel or a save that did
        // not succeed. No closes it and drops the edits.
        if (answer == ui::Button::Cancel || (answer == ui::Button::Yes && !DodajUzytBazy()))
            return;
    }
    QDialog::done(result);
}

}  // namespace kv::admin
