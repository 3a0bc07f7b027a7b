/*
 * Shows the purchase documents of the active register as a filtered list, with the rates of the
 * current document in a second grid below. Register, month and year come from the shared working
 * state; listDefinition and filterBar turn them and the filter boxes into the query, and
 * PozRefresh follows the current row. A change of register must renew the kinds and m_layout
 * before KarRefresh, since the query is built from both. Editing and settling go out through
 * callbacks in m_services, and changes come back through KarRefreshRow.
 */
#include "registers/purchase/karzadok.h"

#include "core/error_report.h"
#include "platform/controls/drvcombo.h"
#include "platform/grid/list_model.h"
#include "platform/grid/sums_row.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_save.h"
#include "shell/numbering.h"
#include "shell/working_state.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Dokumenty zakupu");

}  // namespace

karZADOK::karZADOK(lists::ListEnvironment env, ZakListServices services, QWidget *parent)
    : ListWindow(std::move(env), QStringLiteral("karZADOK"), kCaption, kCaption, parent), m_services(std::move(services))
{
    // The window deletes itself when closed, so it must be created with new, and a plain pointer
    // to it is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    buildFilterBar();

    // The model takes the database by reference, so environment().database must already be set
    // when the window is created.
    m_ratesModel = std::make_unique<grid::ListModel>(*environment().database);
    m_rates = new QTableView(this);
    m_rates->setObjectName(QStringLiteral("gridZAPOZ"));
    m_rates->setModel(m_ratesModel.get());
    m_rates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rates->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The rates are for reading only; without focus here the arrow keys stay with the document
    // list.
    m_rates->setFocusPolicy(Qt::NoFocus);
    m_rates->verticalHeader()->setFixedWidth(16);
    m_rates->verticalHeader()->setDefaultSectionSize(m_rates->fontMetrics().height() + 6);
    m_rates->horizontalHeader()->setStretchLastSection(true);
    addBelowGrid(m_rates, 7, 3);
    // Bound to the selection model the grid has now. Giving the grid another model would create a
    // new selection model, and the rates would stop following the current row.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { PozRefresh(); });
    // Comes last because loading works on the filter combos and the rates grid made above.
    load();
}

karZADOK::~karZADOK()
{
    // m_ratesModel is a member and is destroyed right after this body, while the view is a child
    // widget deleted later by the base class. Detaching it keeps the view from holding a destroyed
    // model.
    m_rates->setModel(nullptr);
    // A window destroyed while active still reports that it is no longer active.
    if (m_active && m_services.activation)
        m_services.activation(false, false);
}

void karZADOK::buildFilterBar()
{
    QHBoxLayout *bar = newFilterBar();
    const auto band = [this, bar](const QString &objectName, const QString &caption, QWidget *field, int stretch) {
        addFilterField(bar, objectName, caption, field, stretch);
    };
    // Makes a combo that may stay empty, shown as "...", and that refreshes the list as soon as
    // its value changes. The text boxes get no such connection here.
    const auto combo = [this](const QString &sql, const QString &slownik) {
        auto *c = new controls::DrvCombo(this);
        c->setCanbenull(true);
        c->setNullstring(QStringLiteral("..."));
        c->setSlownik(slownik);
        // The kinds combo comes without a query, because its query depends on the register;
        // fillKinds sets it.
        if (!sql.isEmpty())
            c->setSql(sql);
        connect(c, &controls::DrvCombo::valueChanged, this, [this] { KarRefresh(false); });
        return c;
    };
    m_documentKind = combo(QString(), QStringLiteral("SWDZA"));
    band(QStringLiteral("cmbDokum"), QStringLiteral("&Dokument"), m_documentKind, 1);
    m_documentNumber = new QLineEdit(this);
    band(QStringLiteral("txtNumdok"), QStringLiteral("Numer dokumentu"), m_documentNumber, 2);
    m_name = new QLineEdit(this);
    band(QStringLiteral("txtNazwa"), QStringLiteral("Nazwa, nip kontrahenta"), m_name, 3);
    m_subject = new QLineEdit(this);
    band(QStringLiteral("txtDotyczy"), QStringLiteral("Dotyczy"), m_subject, 3);
    m_paymentForm = combo(QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"), QStringLiteral("SWFPL"));
    band(QStringLiteral("cmbForma"), QString::fromUtf16(u"Forma płatności"), m_paymentForm, 2);
    m_department = combo(QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"), QStringLiteral("SWKOM"));
    band(QStringLiteral("cmbIndkom"), QStringLiteral("Przekazano do"), m_department, 2);
    m_remarks = new QLineEdit(this);
    band(QStringLiteral("txtUwagi"), QStringLiteral("Uwagi"), m_remarks, 2);

    m_buttons = finishFilterBar(bar, m_documentKind);

    tabChain({m_documentKind, m_documentNumber, m_name, m_subject, m_paymentForm, m_department, m_remarks, m_buttons.cmdWybierz, m_buttons.cmdNowy, m_buttons.cmdPopraw, m_buttons.cmdUsun, m_buttons.cmdZamknij,
              grid()});
}

// Copies the register fields the list functions need. Without a working state it returns a default
// register, so callers need no test of their own.
ZakListRegister karZADOK::listRegister() const
{
    ZakListRegister r;
    if (!m_services.state)
        return r;
    const shell::PurchaseRegister &z = m_services.state->ZakRejestr;
    r.Indrza = z.Indrza;
    r.rodzaj = z.rodzaj;
    r.StawkiVAT = z.StawkiVAT;
    r.termin = z.termin;
    r.wyroznik = z.wyroznik;
    r.wyroznik2 = z.wyroznik2;
    return r;
}

qint32 karZADOK::activeRegister() const { return m_services.state ? m_services.state->ZakRejestr.Indrza : 0; }

// Without a readOnly callback no register counts as read-only.
bool karZADOK::registerReadOnly(qint32 registerId) const { return m_services.readOnly && m_services.readOnly(registerId); }

// The enabled state of the buttons is what answers for the rights, here and in the click handlers.
// In Qt isEnabled() is also false while the whole window is disabled.
bool karZADOK::newEnabled() const { return m_buttons.cmdNowy->isEnabled(); }
bool karZADOK::editEnabled() const { return m_buttons.cmdPopraw->isEnabled(); }
bool karZADOK::mayEdit() const { return m_buttons.cmdPopraw->isEnabled(); }

void karZADOK::fillKinds()
{
    // The kinds the register allows, each shown by its code. The combo keeps them as its query, so
    // that a reload after the kinds dictionary was written lists them again (and keeps the choice).
    const QString allowed = m_services.state ? m_services.state->ZakRejestr.Dokumenty : QString();
    // Covers both the refill and the reset to no choice; RejestrChange refreshes the list once
    // itself after this.
    const controls::BlockClickScope block(*m_documentKind);
    m_documentKind->setDatabase(environment().database);
    // The semicolons on both sides make whole codes match: if the register allows FV;KOR, the text
    // searched is ;FV;KOR; and a kind KO, looked for as ;KO;, is not found. The code is selected
    // twice, as the value and as the text shown.
    m_documentKind->setSql(QStringLiteral("SELECT Inddok, Inddok FROM swdza WHERE instr(?, ';' || Inddok || ';') > 0 ORDER BY nazwa"),
                    {QVariant(u';' + allowed + u';')});
    try {
        m_documentKind->Refresh();
    } catch (const std::exception &) {
        // After a failed read the combo is emptied, so it does not go on offering the previous
        // register's kinds. The error is noted and the list can still be loaded.
        m_documentKind->Clear();
        core::ErrorSkipped(kCaption + QStringLiteral(":WypelnijDokZak"));
    }
    // The choice is dropped because the kind picked before may not be allowed in this register.
    m_documentKind->setValue(QVariant());
}

void karZADOK::load() { loadRegisterList({m_paymentForm, m_department}); }

void karZADOK::loadRegisterFilters()
{
    // Another database has other entries: the list starts from all of them.
    for (controls::DrvCombo *c : {m_paymentForm, m_department}) {
        const controls::BlockClickScope block(*c);
        c->setValue(QVariant());
    }
    fillKinds();
    // Documents written before currencies were kept are put in złoty before the list is read.
    zakCurrencyFix(*environment().database);
}

void karZADOK::ShowRegisterColumns()
{
    const shell::WorkingState *s = m_services.state;
    // The old layout goes in as well as being replaced, so the new one can take account of what
    // was shown until now.
    m_layout = zakListLayout(listRegister(), s && s->ProgramKP, m_layout);
    if (m_layout.wrongKind && m_services.dialogs)
        m_services.dialogs->message(zakWrongKindMessage(), m_services.title, ui::Buttons::Ok, ui::Icon::Critical);
    // The new layout has no sums while the sums are on view: the window goes back to the list,
    // takes the focus and, if active, reports the change.
    if (m_layout.sumsOff && sumsVisible()) {
        KarSumuj(false);
        setFocus();
        if (m_active && m_services.activation)
            m_services.activation(true, false);
    }
    // The same rule as in KarSumuj: the rates appear only when the layout has them and the sums
    // are hidden.
    m_rates->setVisible(m_layout.ratesShown && !sumsVisible());
    // The columns follow at the next KarRefresh, which rebuilds the query with this layout.
}

// Month and year are both 0 without a working state. The day comes from the environment's clock,
// not from the system directly.
grid::ListQuery karZADOK::listDefinition() const
{
    const shell::WorkingState *s = m_services.state;
    const QDate today = environment().clock->today();
    return zakListQuery(listRegister(), s ? s->AktMiesiac : 0, s ? s->AktRok : 0, m_layout, today);
}

QList<lists::FilterPiece> karZADOK::filterBar() const
{
    ZakFilterBar bar;
    bar.numdok = m_documentNumber->text();
    bar.nazwa = m_name->text();
    bar.subject = m_subject->text();
    bar.uwagi = m_remarks->text();
    bar.inddok = m_documentKind->Value();
    bar.inddokText = m_documentKind->ItemText();
    bar.indfpl = m_paymentForm->Value();
    bar.indfplText = m_paymentForm->ItemText();
    bar.indkom = m_department->Value();
    bar.departmentText = m_department->ItemText();
    const shell::WorkingState *s = m_services.state;
    return lists::filterPieces(zakFilterParts(bar, s ? s->AktMiesiac : 0, s ? s->AktRok : 0));
}

// Without a working state there is no register to move from, so no context is given. A missing
// editOwnOnly callback counts as no restriction.
std::optional<lists::MoveContext> karZADOK::moveContext() const
{
    if (!m_services.state)
        return std::nullopt;
    lists::MoveContext c;
    c.list = lists::DocumentList::Purchase;
    c.activeRegister = m_services.state->ZakRejestr.Indrza;
    c.workingRegister = m_services.state->ZakRejestr.Roboczy;
    c.userSymbol = m_services.state->user().Indoso;
    c.editOwnOnly = m_services.editOwnOnly ? m_services.editOwnOnly() : false;
    c.periodDefined = m_services.periodDefined;
    c.mayEditRegister = m_services.mayEditRegister;
    return c;
}

// The rates are read after the list, because PozRefresh takes the document number from the current
// row. It is called outright since a refreshed list may show another document in the same row.
void karZADOK::KarRefresh(bool useFilter, const grid::Condition &query, const QString &queryHaving, const QString &opisFiltr,
                          const QString &nazwaFiltr)
{
    ListWindow::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    PozRefresh();
}

void karZADOK::KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data)
{
    const shell::WorkingState *s = m_services.state;
    // A document dated outside the month on show would not appear in the list, so the month is
    // cleared before the row is refreshed. With March 2024 chosen, 2 April 2024 clears it, and so
    // does 5 March 2023; an invalid date leaves it alone.
    if (s && s->AktMiesiac > 0 && data.isValid() && (data.month() != s->AktMiesiac || data.year() != s->AktRok) &&
        m_services.clearMonth)
        m_services.clearMonth();
    ListWindow::KarRefreshRow(opcja, key, data);
    PozRefresh();
}

void karZADOK::KarSumuj(bool wskSuma)
{
    m_rates->setVisible(!wskSuma && m_layout.ratesShown);
    ListWindow::KarSumuj(wskSuma);
}

// Gives the rates grid the chosen font size, with a row height that follows it as in the
// constructor. A size of 0 or a missing callback leaves the font as it is.
void karZADOK::GridRefresh()
{
    ListWindow::GridRefresh();
    const int size = environment().fontSize ? environment().fontSize() : 0;
    if (size <= 0)
        return;
    QFont font = m_rates->font();
    font.setPointSize(size);
    m_rates->setFont(font);
    m_rates->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

void karZADOK::PozRefresh()
{
    ui::BusyCursor busy;
    const qint32 indrza = m_services.state ? m_services.state->ZakRejestr.Indrza : 0;
    const int row = currentRow();
    // With no current row the query is still set, with an empty number, so the rates of the
    // document shown before do not stay on view.
    const QString number = row < 0 ? QString() : model()->value(row, ZakNumer).toString();
    try {
        m_ratesModel->setQuery(zakRatesQuery(indrza, number));
        // The widths are taken from the query just set, so they belong to its columns even when
        // the register brings different ones.
        const QList<grid::ListColumn> &columns = m_ratesModel->query().columns;
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_rates->setColumnWidth(int(i), columns.at(i).width);
    } catch (const std::exception &) {
        // The busy cursor is taken off before the error is shown; left to its destructor, it would
        // stay on until errorShow returned.
        busy.restore();
        if (environment().errorShow)
            environment().errorShow(kCaption + QStringLiteral(":PozRefresh"));
    }
}

void karZADOK::BaseChange()
{
    load();
}

// KarRefresh comes last because its query uses the kind filter reset by fillKinds and the layout
// set by ShowRegisterColumns.
void karZADOK::RejestrChange()
{
    applyRights();
    fillKinds();
    ShowRegisterColumns();
    KarRefresh(false);
}

// The month enters only through listDefinition and filterBar, so reading the list again is enough.
void karZADOK::MonthChange() { KarRefresh(false); }

QString karZADOK::currentNumber() const
{
    const int row = currentRow();
    return row < 0 ? QString() : model()->value(row, ZakNumer).toString();
}

QDate karZADOK::currentDate() const
{
    const int row = currentRow();
    // Only the date part is parsed: "2024-03-15 00:00:00" is cut to "2024-03-15". Text that is not
    // such a date gives an invalid QDate, just as having no current row does.
    return row < 0 ? QDate() : QDate::fromString(model()->value(row, ZakData).toString().left(10), Qt::ISODate);
}

void karZADOK::cmdNowy_Click()
{
    // The tests stop at the first refusal, so checkRegister is asked only when the button is on
    // and the register may be changed.
    if (!m_buttons.cmdNowy->isEnabled() || refusedAsViewOnly()
        || (m_services.checkRegister && !m_services.checkRegister()))
        return;
    // A register with VAT rates needs at least one rate defined. Whatever the answer, no editor
    // opens this time; the user presses New again once rates exist.
    if (m_services.state && m_services.state->ZakRejestr.StawkiVAT &&
        !shell::IstniejaRekordy(*environment().database, QStringLiteral("swvat"))) {
        ui::DialogService &dialogs = *m_services.dialogs;
        if (dialogs.message(QString::fromUtf16(u"Aby wprowadzić dane dokumentu niezbędne jest zdefiniowanie stawek VAT. Chcesz "
                                               u"zdefiniować stawki VAT teraz?"),
                            m_services.title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) == ui::Button::Yes &&
            m_services.openVatRates)
            m_services.openVatRates();
        return;
    }
    if (m_services.openEditor)
        m_services.openEditor(shell::EditorMode::New, QString(), std::nullopt);
}

void karZADOK::cmdPopraw_Click()
{
    if (currentRow() >= 0)
        openShown(shell::EditorMode::Edit);
}

void karZADOK::mnuDuplikuj_Click()
{
    // A copy is a new document, so it needs the right behind the New button, not the one for
    // editing.
    if (!m_buttons.cmdNowy->isEnabled() || currentRow() < 0 || refusedAsViewOnly())
        return;
    openShown(shell::EditorMode::Duplicate);
}

void karZADOK::openShown(shell::EditorMode mode)
{
    // The number is read inside the lambda, when openShownRow calls it, together with the identity
    // found for the row.
    if (m_services.openEditor)
        openShownRow(currentRow(), [this, mode](std::optional<qint64> identity) {
            return m_services.openEditor(mode, currentNumber(), identity);
        });
}

void karZADOK::cmdUsun_Click()
{
    const shell::WorkingState *s = m_services.state;
    const qint32 reg = s ? s->ZakRejestr.Indrza : 0;
    const int row = currentRow();
    if (!s || row < 0 || !m_buttons.cmdUsun->isEnabled())
        return;
    // The document and its date are noted before the delete, because afterwards the current row
    // may be another document.
    const lists::ShownRow doc = shownRow(row, zakDocumentVersions(), reg, currentNumber());
    const QDate data = currentDate();
    ZakSaveContext ctx;
    ctx.database = environment().database;
    ctx.dialogs = m_services.dialogs;
    ctx.title = m_services.title;
    ctx.reg.Indrza = reg;
    ctx.reg.NumEdycja = s->ZakRejestr.NumEdycja;
    ctx.userSymbol = s->user().Indoso;
    ctx.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    // The rights as they stand now: another user may have changed them since the list was read.
    ctx.readOnly = registerReadOnly(reg);
    // The neighbour is read before the list changes.
    const int neighbour = rowAfterDelete();
    // The neighbour is kept by its number, since row positions shift once the document is gone.
    // With no neighbour the number is empty.
    const QString neighbourNumber = neighbour >= 0 ? model()->value(neighbour, ZakNumer).toString() : QString();
    switch (deleteDocument(doc, ctx)) {
    case ZakDeleteResult::Deleted:
        // After a delete the list is refreshed around the neighbour; when the document was only
        // changed, around the document itself.
        KarRefreshRow(QStringLiteral("Usun"), neighbourNumber, data);
        shell::PoZapisieDokumentu();
        break;
    case ZakDeleteResult::Changed:
        KarRefreshRow(QStringLiteral("Popraw"), doc.number, data);
        break;
    case ZakDeleteResult::EditInstead:
        cmdPopraw_Click();
        break;
    case ZakDeleteResult::Failed:
        if (environment().errorShow)
            environment().errorShow(kCaption + QStringLiteral(":UsunClick"));
        break;
    case ZakDeleteResult::Nothing:
        break;
    }
}

void karZADOK::gridDoubleClicked(int column)
{
    // The stored option decides what a double click does: "1", also the default, opens the editor,
    // and any other value opens the settlement.
    const QString option = environment().readOption ? environment().readOption(QStringLiteral("Popraw2Click"), QStringLiteral("1"))
                                                    : QStringLiteral("1");
    if (option == u"1") {
        cmdPopraw_Click();
        return;
    }
    const int row = currentRow();
    if (row < 0 || !m_services.settle)
        return;
    // The caption of the clicked column goes along, and the row's identity lets the receiver check
    // that it still has the document shown here.
    m_services.settle(model()->headerData(column, Qt::Horizontal).toString(), model()->value(row, ZakInddok).toString(),
                      currentNumber(), currentDate(), shownIdentity(row));
}

void karZADOK::windowActivated(bool active)
{
    // Remembered for the destructor and ShowRegisterColumns, which report to the shell only while
    // the window is active.
    m_active = active;
    announceActivation(active, m_services.activation);
}

bool karZADOK::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QKeyEvent is valid only for key events. Keys
    // the filter bar does not use go on to the base class.
    if (event->type() == QEvent::KeyPress && filterBarKey(watched, static_cast<QKeyEvent *>(event), true))
        return true;
    return ListWindow::eventFilter(watched, event);
}

}  // namespace kv::registers
