/*
 * Runs the window that lists the entries of the active correspondence register. The shared working
 * state is the one source of register, month and year: the list query and the filter pieces are
 * built from it on each call, so a notice of a change there needs only a refresh, with rights and
 * captions redone when the register itself changed. The filter widgets must exist before the first
 * load, which the constructor ensures. Commands on entries pass their guards first, then go out
 * through the openEditor callback or to korDeleteEntry, whose outcome decides how the list is
 * refreshed. Service callbacks may be unset, and each one called here is tested first.
 */
#include "registers/correspondence/karkvkor.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/grid/copy_text.h"
#include "platform/grid/sums_row.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/plain_text.h"
#include "registers/correspondence/entry_delete.h"
#include "registers/correspondence/entry_save.h"
#include "shell/register_guards.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Korespondencja");

// Copies out just the options that the list query needs. Without a working state the result is a
// default record, so callers need no null check of their own.
KorListRegister listRegister(const shell::WorkingState *state)
{
    KorListRegister r;
    if (!state)
        return r;
    const shell::CorrespondenceRegister &k = state->KorRejestr;
    r.Indrko = k.Indrko;
    r.rodzaj = k.rodzaj;
    r.Poczta = k.Poczta;
    r.Odpowiedz = k.Odpowiedz;
    r.Akceptacja = k.Akceptacja;
    r.Sprawa = k.Sprawa;
    return r;
}

}  // namespace

karKVKOR::karKVKOR(lists::ListEnvironment env, KorListServices services, QWidget *parent)
    : ListWindow(std::move(env), QStringLiteral("karKVKOR"), kCaption, kCaption, parent), m_services(std::move(services))
{
    // Closing the window destroys the object, so the destructor is where a close while active gets
    // announced.
    setAttribute(Qt::WA_DeleteOnClose);
    buildFilterBar();
    // Without tracking, Qt sends mouse moves only while a button is held, and the tip over the
    // copies column would not follow a plain hover.
    grid()->viewport()->setMouseTracking(true);
    load();
}

// A window destroyed while active still reports that it stopped being so, with no sums shown. If
// it was already deactivated, m_active is false and nothing is sent a second time.
karKVKOR::~karKVKOR()
{
    if (m_active && m_services.activation)
        m_services.activation(false, false);
}

void karKVKOR::buildFilterBar()
{
    QHBoxLayout *bar = newFilterBar();
    m_number = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtNumer"), QStringLiteral("Lp. rejestru"), m_number, 1);
    m_data = new controls::DrvDate(this);
    addFilterField(bar, QStringLiteral("txtData"), QStringLiteral("Data rejestracji"), m_data, 1);
    m_contractorName = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtNazkon"), QStringLiteral("Nazwa kontrahenta"), m_contractorName, 3);
    m_documentNumber = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtNumdok"), QStringLiteral("Nr, znak dokumentu"), m_documentNumber, 2);
    m_subject = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtDotyczy"), QStringLiteral("Dotyczy"), m_subject, 3);
    m_department = new controls::DrvCombo(this);
    m_department->setCanbenull(true);
    m_department->setSql(QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"));
    m_department->setSlownik(QStringLiteral("SWKOM"));
    // The label is kept because its caption depends on the register's kind; ShowRegisterColumns
    // rewrites the text given here.
    m_departmentLabel = addFilterField(bar, QStringLiteral("cmbIndkom"), QStringLiteral("Przekazano do"), m_department, 2);
    m_departmentLabel->setObjectName(QStringLiteral("labDzial"));
    m_remarks = new QLineEdit(this);
    addFilterField(bar, QStringLiteral("txtUwagi"), QStringLiteral("Uwagi"), m_remarks, 2);

    m_buttons = finishFilterBar(bar, m_department);
    // Choosing a department refreshes the list at once. The other filter fields get no such
    // connection here.
    connect(m_department, &controls::DrvCombo::valueChanged, this, [this] { KarRefresh(false); });

    tabChain({m_number, m_data, m_contractorName, m_documentNumber, m_subject, m_department, m_remarks, m_buttons.cmdWybierz, m_buttons.cmdNowy, m_buttons.cmdPopraw, m_buttons.cmdUsun, m_buttons.cmdZamknij,
              grid()});
}

qint32 karKVKOR::activeRegister() const { return m_services.state ? m_services.state->KorRejestr.Indrko : 0; }

bool karKVKOR::registerReadOnly(qint32 registerId) const { return m_services.readOnly && m_services.readOnly(registerId); }

// Asks the rights callback on every call instead of keeping the answer, so a right changed during
// the session counts at once. With no active register (id 0) the answer is false and the callback
// is not asked, though it accepts 0 as well.
bool karKVKOR::viewOnly() const
{
    const qint32 id = activeRegister();
    return id > 0 && registerReadOnly(id);
}

bool karKVKOR::newEnabled() const { return m_buttons.cmdNowy->isEnabled(); }
bool karKVKOR::editEnabled() const { return m_buttons.cmdPopraw->isEnabled(); }

bool karKVKOR::mayEdit() const { return m_buttons.cmdPopraw->isEnabled(); }

void karKVKOR::load() { loadRegisterList({m_department}); }

void karKVKOR::ShowRegisterColumns()
{
    const QString kind = m_services.state ? m_services.state->KorRejestr.rodzaj : QString();
    m_departmentLabel->setText(korDepartmentCaption(kind));
    // The columns' captions and visibility come with the list's definition at every refresh.
}

// Month and year are 0 when there is no working state. The environment's clock is used without a
// test, so it must be set.
grid::ListQuery karKVKOR::listDefinition() const
{
    const shell::WorkingState *s = m_services.state;
    return korListQuery(listRegister(s), s ? s->AktMiesiac : 0, s ? s->AktRok : 0, environment().clock->today());
}

QList<lists::FilterPiece> karKVKOR::filterBar() const
{
    KorFilterBar bar;
    bar.number = m_number->text();
    bar.data = m_data->date();
    // The typed text goes along with the parsed date, so korFilterParts has both to work from.
    bar.dataText = m_data->DateText();
    bar.nazkon = m_contractorName->text();
    bar.numdok = m_documentNumber->text();
    bar.subject = m_subject->text();
    bar.indkom = m_department->Value();
    bar.departmentText = m_department->ItemText();
    bar.uwagi = m_remarks->text();
    const shell::WorkingState *s = m_services.state;
    return lists::filterPieces(
        korFilterParts(bar, s ? s->KorRejestr.rodzaj : QString(), s ? s->AktMiesiac : 0, s ? s->AktRok : 0));
}

// Builds the fields of a copied address: the contractor's name first, then the address part cut at
// its tabs. A part holding two tabs gives three fields, so four in all. A row with fewer than
// KorColumnCount values gives nothing, which also keeps the at() calls below within range.
std::optional<QStringList> karKVKOR::addressFields(const QVariantList &row) const
{
    if (row.size() < KorColumnCount)
        return std::nullopt;
    const std::function<std::optional<grid::ContractorAddress>(qint64)> reader =
        lists::contractorAddressReader(*environment().database);
    return QStringList{row.at(KorNazkon).toString()} +
           grid::correspondenceAddressPart(row.at(KorAdrkon).toString(), row.at(KorIndkon).toLongLong(), reader).split(u'\t');
}

std::optional<lists::MoveContext> karKVKOR::moveContext() const
{
    if (!m_services.state)
        return std::nullopt;
    lists::MoveContext c;
    c.list = lists::DocumentList::Correspondence;
    c.activeRegister = m_services.state->KorRejestr.Indrko;
    c.workingRegister = m_services.state->KorRejestr.Roboczy;
    c.userSymbol = m_services.state->user().Indoso;
    // This right is asked now and stored as a value, while the two callbacks below are handed over
    // to be asked later. An unset callback means no restriction to own entries.
    c.editOwnOnly = m_services.editOwnOnly ? m_services.editOwnOnly() : false;
    c.periodDefined = m_services.periodDefined;
    c.mayEditRegister = m_services.mayEditRegister;
    return c;
}

void karKVKOR::BaseChange()
{
    load();
}

void karKVKOR::RejestrChange()
{
    applyRights();
    ShowRegisterColumns();
    KarRefresh(false);
    KarSumuj(sumsVisible());
}

void karKVKOR::MonthChange() { KarRefresh(false); }

QString karKVKOR::currentNumber() const { return KarCurrentValue(QStringLiteral("kvkor.Numer")).toString(); }

void karKVKOR::cmdNowy_Click()
{
    // The button's state is tested as well, because this public method can be called without a
    // click on the button.
    if (!m_buttons.cmdNowy->isEnabled() || refusedAsViewOnly())
        return;
    if (m_services.state && !shell::SprawdzKorRejestr(*m_services.state, *environment().dialogs))
        return;
    // A new entry has no row behind it, hence the empty number and no identity.
    if (m_services.openEditor)
        m_services.openEditor(shell::EditorMode::New, QString(), std::nullopt);
}

void karKVKOR::cmdPopraw_Click()
{
    // Whatever the rights: in a register the user may only view, the editor opens locked for
    // viewing.
    if (currentRow() < 0)
        return;
    if (m_services.state && !shell::SprawdzKorRejestr(*m_services.state, *environment().dialogs))
        return;
    openShown(shell::EditorMode::Edit);
}

void karKVKOR::KarMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone)
{
    if (m_services.state)
        tellMarkedRowsMissing(missing, notDone, korEntryVersions(), m_services.state->KorRejestr.Indrko);
}

void karKVKOR::openShown(shell::EditorMode mode)
{
    // openShownRow supplies the identity of the row's document. The number is read only when the
    // lambda runs, so it belongs to the row that is current at that moment.
    if (m_services.openEditor)
        openShownRow(currentRow(), [this, mode](std::optional<qint64> identity) {
            return m_services.openEditor(mode, currentNumber(), identity);
        });
}

void karKVKOR::mnuDuplikuj_Click()
{
    // A duplicate is saved as a new entry, so the New button's state governs it and not the Edit
    // button's.
    if (!m_buttons.cmdNowy->isEnabled() || currentRow() < 0 || refusedAsViewOnly())
        return;
    if (m_services.state && !shell::SprawdzKorRejestr(*m_services.state, *environment().dialogs))
        return;
    openShown(shell::EditorMode::Duplicate);
}

void karKVKOR::cmdUsun_Click()
{
    const int row = currentRow();
    if (!m_buttons.cmdUsun->isEnabled() || row < 0 || !m_services.state)
        return;
    const shell::CorrespondenceRegister &reg = m_services.state->KorRejestr;
    KorDeleteServices s;
    s.database = environment().database;
    s.dialogs = environment().dialogs;
    // The rights as they stand now: another user may have changed them since the list was read.
    s.readOnly = viewOnly();
    s.numbersEditable = reg.NumEdycja;
    s.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    s.userSymbol = m_services.state->user().Indoso;
    s.errorShow = [this] {
        if (environment().errorShow)
            environment().errorShow(windowTitle() + QStringLiteral(":UsunClick"));
    };
    s.numbering.warning = [this](const QString &message) {
        environment().dialogs->message(message, QString(), ui::Buttons::Ok, ui::Icon::Warning);
    };
    // The entry as the row shows it is captured before korDeleteEntry runs. The Changed branch
    // below uses its number after that call.
    const lists::ShownRow entry = shownRow(row, korEntryVersions(), reg.Indrko, model()->value(row, KorNumer).toString());
    // The neighbour is read before the list changes.
    const int neighbour = rowAfterDelete();
    // With no neighbour the key stays a null variant.
    const QVariant neighbourKey = neighbour >= 0 ? model()->value(neighbour, KorNumer) : QVariant();
    switch (korDeleteEntry(s, entry)) {
    case KorDeleteOutcome::Deleted: {
        ui::BusyCursor busy;
        KarRefreshRow(QStringLiteral("Usun"), neighbourKey);
        break;
    }
    // The entry is still there but differs from what the row showed, so its row is read again by
    // number.
    case KorDeleteOutcome::Changed: KarRefreshRow(QStringLiteral("Popraw"), entry.number); break;
    // The editor opens on the current row, with the checks of cmdPopraw_Click applied again.
    case KorDeleteOutcome::EditInstead: cmdPopraw_Click(); break;
    case KorDeleteOutcome::Nothing: break;
    }
}

std::optional<QString> karKVKOR::RowsCopy()
{
    // While the flag is set, eventFilter passes false as the last argument of filterBarKey. The
    // rollback restores the earlier value on every way out, an exception included.
    const QScopedValueRollback<bool> copying(m_copying, true);
    return ListWindow::RowsCopy();
}

std::optional<QString> karKVKOR::AddressCopy()
{
    const QScopedValueRollback<bool> copying(m_copying, true);
    return ListWindow::AddressCopy();
}

void karKVKOR::showCopiesTip(const QPoint &pos)
{
    // The position is in viewport coordinates. Qt answers -1 where there is no column or row, so
    // empty space below the last row leaves the tip as it was.
    const int column = grid()->columnAt(pos.x());
    if (column != KorKopie)
        return;
    const int row = grid()->rowAt(pos.y());
    if (row < 0)
        return;
    // The column shows the names already; the tip shows a list wider than its cell whole, as the
    // names were written.
    grid()->viewport()->setToolTip(ui::plainToolTip(model()->index(row, column).data().toString()));
}

bool karKVKOR::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested first, which makes the cast to QKeyEvent valid. Keys from the
    // department's drop-down view are passed with false, like keys during a copy. A key that
    // filterBarKey handles stops here.
    if (event->type() == QEvent::KeyPress &&
        filterBarKey(watched, static_cast<QKeyEvent *>(event), !m_copying && watched != m_department->view()))
        return true;
    if (watched == grid()->viewport() && event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button held alone together with a modifier counts as selecting: a
        // Ctrl+left drag leaves the tip unchanged, while a plain left drag or a hover updates it.
        // Moves are never consumed and go on to the base class.
        const bool selecting = mouse->buttons() == Qt::LeftButton &&
                               (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (!selecting)
            showCopiesTip(mouse->position().toPoint());
    }
    return ListWindow::eventFilter(watched, event);
}

void karKVKOR::windowActivated(bool active)
{
    // Recorded before the announcement, since the destructor relies on it to know whether a
    // closing notice is still due.
    m_active = active;
    announceActivation(active, m_services.activation);
}

}  // namespace kv::registers
