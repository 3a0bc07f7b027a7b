/*
 * Lists the documents of the active register for the active month and routes the list's commands
 * to the editor callback, the delete routine and the ListWindow base. Register, month and year are
 * read from the shared working state whenever a query or filter is built, so a change there shows
 * only after one of the change handlers refreshes the list. The filter widgets feed filterBar(),
 * while listDefinition() supplies the query they narrow. Rights are tested at the time of each
 * command, and callbacks called directly here are checked for being set first.
 */
#include "registers/other/karkvupo.h"

#include "core/rights.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/other/document.h"
#include "registers/other/document_save.h"
#include "shell/register_guards.h"
#include "shell/working_state.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Dokumenty inne");

}  // namespace

// The filter bar has to be built before load(), which hands cmbIndkom to the base and would
// otherwise pass a null pointer. Because of WA_DeleteOnClose the object is destroyed once its
// window closes, so no plain pointer to it may be kept beyond that.
karKVUPO::karKVUPO(lists::ListEnvironment env, UpoListServices services, QWidget *parent)
    : ListWindow(std::move(env), QStringLiteral("karKVUPO"), kCaption, kCaption, parent), m_services(std::move(services))
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildFilterBar();
    load();
}

// A list destroyed while it is still the active window reports that it stopped being active.
// Without this the receiver of the activation callback would go on treating a destroyed list as
// active.
karKVUPO::~karKVUPO()
{
    if (m_active && m_services.activation)
        m_services.activation(false, false);
}

// The service given for this list wins over the one in the list environment. The fallback is
// dereferenced without a test, so at least one of the two must be set.
ui::DialogService &karKVUPO::dialogs() const
{
    if (m_services.dialogs)
        return *m_services.dialogs;
    return *environment().dialogs;
}
// Without a working state the register id is 0, the same value readOnly is prepared to be asked
// about.
qint32 karKVUPO::activeRegister() const { return m_services.state ? m_services.state->UpoRejestr.Indrup : 0; }

// A missing callback counts as "not read-only" here, while cmdUsun_Click takes a missing callback
// as read-only and so is the stricter of the two.
bool karKVUPO::registerReadOnly(qint32 registerId) const { return m_services.readOnly && m_services.readOnly(registerId); }

// Takes a snapshot of the three register fields that shape the query, the filter and the captions.
// Without a working state the defaults of UpoListRegister remain.
UpoListRegister karKVUPO::listRegister() const
{
    UpoListRegister r;
    if (m_services.state) {
        r.Indrup = m_services.state->UpoRejestr.Indrup;
        r.rodzaj = m_services.state->UpoRejestr.rodzaj;
        r.Przekaz = m_services.state->UpoRejestr.Przekaz;
    }
    return r;
}

void karKVUPO::buildFilterBar()
{
    QHBoxLayout *bar = newFilterBar();
    cmbIndszu = new controls::DrvCombo(this);
    addFilterField(bar, QStringLiteral("cmbIndszu"), QStringLiteral("Dokument"), cmbIndszu, 2)->setObjectName(QStringLiteral("labSzblon"));
    txtNumer = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtNumer"), QStringLiteral("L.p. rejestru"), txtNumer, 1)->setObjectName(QStringLiteral("labNumer"));
    txtNazkon = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtNazkon"), QStringLiteral("Nazwa kontrahenta"), txtNazkon, 3)->setObjectName(QStringLiteral("labNazwa"));
    txtNumdok = new QLineEdit(this);
    labDotyczy = addFilterField(bar, QStringLiteral("txtNumdok"), QStringLiteral("Nr dokumentu"), txtNumdok, 2);
    labDotyczy->setObjectName(QStringLiteral("labDotyczy"));
    cmbIndkom = new controls::DrvCombo(this);
    // The department may be left without a value, so the list is not tied to one.
    cmbIndkom->setCanbenull(true);
    cmbIndkom->setSql(QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa"));
    cmbIndkom->setSlownik(QStringLiteral("SWKOM"));
    // This caption is only a start value; ShowRegisterColumns() replaces it with the one that fits
    // the register.
    labDzial = addFilterField(bar, QStringLiteral("cmbIndkom"), QStringLiteral("Otrzymano o&d"), cmbIndkom, 2);
    labDzial->setObjectName(QStringLiteral("labDzial"));

    const FilterButtons buttons = finishFilterBar(bar, cmbIndszu);
    cmdWybierz = buttons.cmdWybierz;
    cmdNowy = buttons.cmdNowy;
    cmdPopraw = buttons.cmdPopraw;
    cmdUsun = buttons.cmdUsun;
    cmdZamknij = buttons.cmdZamknij;
    // Only the two combos refresh the list as soon as their value changes; no such connection is
    // made here for the text fields. Code that changes cmbIndszu itself does so under a
    // BlockClickScope, so that filling the combo does not count as the user's choice.
    for (controls::DrvCombo *c : {cmbIndszu, cmbIndkom})
        connect(c, &controls::DrvCombo::valueChanged, this, [this] { KarRefresh(false); });
    tabChain({cmbIndszu, txtNumer, txtNazkon, txtNumdok, cmbIndkom, cmdWybierz, cmdNowy, cmdPopraw, cmdUsun, cmdZamknij, grid()});
}

// The enabled state of the button is the one source for this right, so whatever enables or
// disables cmdPopraw also decides what mayEdit() answers.
bool karKVUPO::mayEdit() const { return cmdPopraw->isEnabled(); }

void karKVUPO::fillTemplates()
{
    // "..." with no value first, then the templates the register allows.
    const QString allowed = m_services.state ? m_services.state->UpoRejestr.Dokumenty : QString();
    // The scope lasts to the end of the method and so covers the Refresh() below as well as the
    // settings.
    const controls::BlockClickScope block(*cmbIndszu);
    cmbIndszu->setDatabase(environment().database);
    cmbIndszu->setCanbenull(true);
    cmbIndszu->setNullstring(QStringLiteral("..."));
    // Both sides are wrapped in semicolons so that only whole ids match. With the allowed list
    // "3;12;" the text searched is ";3;12;": id 12 is found as ";12;", but id 2 is not, since
    // ";2;" does not occur. The stored list must therefore end in a semicolon, or its last id
    // would be missed.
    cmbIndszu->setSql(QStringLiteral("SELECT Indszu, nazwa FROM swszu WHERE instr(';' || ?, ';' || Indszu || ';') > 0 "
                                     "ORDER BY nazwa"),
                      {allowed});
    try {
        cmbIndszu->Refresh();
    } catch (const std::exception &) {
        // The combo keeps the entries it had; the list does not depend on it.
    }
}

void karKVUPO::load() { loadRegisterList({cmbIndkom}); }

void karKVUPO::loadRegisterFilters()
{
    // The templates are filled before the value is reset, so the reset applies to the new entries.
    // The block inside fillTemplates() ended with that call, which is why a second one is taken
    // here.
    fillTemplates();
    // Another database has other templates: the list starts from all of them.
    const controls::BlockClickScope block(*cmbIndszu);
    cmbIndszu->setValue(QVariant());
}

void karKVUPO::ShowRegisterColumns()
{
    const UpoListRegister r = listRegister();
    labDotyczy->setText(upoNumdokCaption(r.rodzaj));
    // Its Alt letter is the "d" of its last word: "O" and "P" open the main window's menus.
    QString department = upoDepartmentCaption(r.Przekaz);
    // In "Otrzymano od" the last "d" is at index 11, which gives "Otrzymano o&d". Each caption
    // must contain a lower-case "d", because the position is used without testing for "not found".
    department.insert(department.lastIndexOf(u'd'), u'&');
    labDzial->setText(department);
    // The columns' captions and visibility come with the list's definition at every refresh.
}

// Built anew on each call, so it follows the working state. Month and year fall back to 0 without
// a state, exactly as in filterBar(), which keeps the query and its filter on the same period.
grid::ListQuery karKVUPO::listDefinition() const
{
    const shell::WorkingState *s = m_services.state;
    return upoListQuery(listRegister(), s ? s->AktMiesiac : 0, s ? s->AktRok : 0);
}

QList<lists::FilterPiece> karKVUPO::filterBar() const
{
    UpoFilterBar bar;
    bar.number = txtNumer->text();
    bar.nazkon = txtNazkon->text();
    bar.numdok = txtNumdok->text();
    // For both combos the value and the shown text are passed on: the value identifies the entry,
    // the text is what the user sees.
    bar.indszu = cmbIndszu->Value();
    bar.indszuText = cmbIndszu->ItemText();
    bar.indkom = cmbIndkom->Value();
    bar.departmentText = cmbIndkom->ItemText();
    const shell::WorkingState *s = m_services.state;
    return lists::filterPieces(upoFilterParts(bar, listRegister(), s ? s->AktMiesiac : 0, s ? s->AktRok : 0));
}

// Without a working state there is no register to move from, so no context is given. The user
// symbol and editOwnOnly are evaluated now, whereas periodDefined and mayEditRegister are handed
// over as callbacks to be asked later about a particular date or register.
std::optional<lists::MoveContext> karKVUPO::moveContext() const
{
    if (!m_services.state)
        return std::nullopt;
    lists::MoveContext c;
    c.list = lists::DocumentList::OtherDocuments;
    c.activeRegister = activeRegister();
    c.workingRegister = m_services.state->UpoRejestr.Roboczy;
    c.userSymbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    c.editOwnOnly = m_services.editOwnOnly ? m_services.editOwnOnly() : false;
    c.periodDefined = m_services.periodDefined;
    c.mayEditRegister = m_services.mayEditRegister;
    return c;
}

void karKVUPO::BaseChange() { load(); }

// The order matters: rights, templates and captions are brought to the new register before
// KarRefresh(), because the refresh reads the filter bar. Unlike loadRegisterFilters(), this does
// not clear the chosen template.
void karKVUPO::RejestrChange()
{
    applyRights();
    fillTemplates();
    ShowRegisterColumns();
    KarRefresh(false);
    KarSumuj(sumsVisible());
}

// Rights, templates and captions depend on the register alone, so a new month needs only the rows
// read again.
void karKVUPO::MonthChange() { KarRefresh(false); }

QString karKVUPO::currentNumber() const { return KarCurrentValue(QStringLiteral("kvupo.Numer")).toString(); }

void karKVUPO::cmdNowy_Click()
{
    // The button's state is tested again because the command can be called without the button
    // being pressed. The test of the register comes after the rights, and the editor opens only
    // when both pass.
    if (!cmdNowy->isEnabled() || refusedAsViewOnly())
        return;
    if (m_services.state && !shell::SprawdzUpoRejestr(*m_services.state, dialogs()))
        return;
    if (m_services.openEditor)
        m_services.openEditor(shell::EditorMode::New, QString(), std::nullopt);
}

void karKVUPO::cmdPopraw_Click()
{
    // Whatever the rights: in a register the user may only view, the editor opens locked for
    // viewing.
    if (currentRow() < 0)
        return;
    openShown(shell::EditorMode::Edit);
}

void karKVUPO::openShown(shell::EditorMode mode)
{
    // openShownRow() supplies the identity of the document the row showed, and the editor gets it
    // along with the number. The returned bool tells the base whether the editor loaded anything.
    if (m_services.openEditor)
        openShownRow(currentRow(), [this, mode](std::optional<qint64> identity) {
            return m_services.openEditor(mode, currentNumber(), identity);
        });
}

void karKVUPO::KarMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone)
{
    tellMarkedRowsMissing(missing, notDone, upoDocumentVersions(), activeRegister());
}

void karKVUPO::mnuDuplikuj_Click()
{
    // Duplicating needs the right to create a document, not the right to correct one, hence the
    // test of cmdNowy. It also needs a current row to copy from.
    if (!cmdNowy->isEnabled() || currentRow() < 0 || refusedAsViewOnly())
        return;
    openShown(shell::EditorMode::Duplicate);
}

void karKVUPO::cmdUsun_Click()
{
    // A register the user may only view deletes nothing, however the command is reached.
    const int row = currentRow();
    if (!cmdUsun->isEnabled() || row < 0)
        return;
    // The register id is taken once and used both for the rights and for the row's identity, so
    // the two cannot refer to different registers.
    const qint32 id = activeRegister();
    UpoDeleteServices s;
    s.database = environment().database;
    s.dialogs = &dialogs();
    // The rights as they stand now: another user may have changed them since the list was read.
    s.readOnly = !m_services.readOnly || m_services.readOnly(id);
    s.numbersEditable = m_services.state && m_services.state->UpoRejestr.NumEdycja;
    s.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    s.userSymbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    // Number and identity are fixed before the delete runs, since the outcome handling below still
    // needs the number of the document that was shown.
    const lists::ShownRow shown = shownRow(row, upoDocumentVersions(), id, currentNumber());
    // The row the list moves to: the next one, or the one before when the document is the last.
    const int neighbour = rowAfterDelete();
    // The neighbour's number is read now, while its row index is still valid; after the refresh
    // the index could point to another document. With no neighbour the text stays empty.
    const QString next =
        neighbour >= 0 ? model()->index(neighbour, UpoNumer).data(Qt::EditRole).toString() : QString();
    DocumentDeleteOutcome outcome = DocumentDeleteOutcome::Nothing;
    try {
        outcome = deleteUpoDocument(s, shown);
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunClick"));
        return;
    }
    // Only a deletion moves the list to the neighbour. A document changed in the meantime is read
    // again under its own number, and EditInstead goes through the ordinary correction command
    // with its own checks.
    switch (outcome) {
    case DocumentDeleteOutcome::Deleted: {
        ui::BusyCursor busy;
        KarRefreshRow(QStringLiteral("Usun"), next);
        break;
    }
    case DocumentDeleteOutcome::Changed: KarRefreshRow(QStringLiteral("Popraw"), shown.number); break;
    case DocumentDeleteOutcome::EditInstead: cmdPopraw_Click(); break;
    case DocumentDeleteOutcome::Nothing: break;
    }
}

bool karKVUPO::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key pressed in the open list of a combo is reported by that list's view, not by the
        // combo, so both views are compared and the result is passed on to filterBarKey(). What it
        // does not consume goes to the base class.
        const bool inPopup = watched == cmbIndkom->view() || watched == cmbIndszu->view();
        if (filterBarKey(watched, static_cast<QKeyEvent *>(event), !inPopup))
            return true;
    }
    return ListWindow::eventFilter(watched, event);
}

void karKVUPO::windowActivated(bool active)
{
    // Remembered for the destructor, which has to know whether the last report was "active".
    m_active = active;
    announceActivation(active, m_services.activation);
}

}  // namespace kv::registers
