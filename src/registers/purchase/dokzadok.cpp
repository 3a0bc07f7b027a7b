/*
 * Runs the purchase document window: it fills the lists, arranges the fields for the active
 * register, shows a stored or blank document and hands what the fields hold to
 * registers::ZapiszDokument. ArrangeForRegister copies the active register into m_register, from
 * which the layout, numbering, rate grid and save context are taken. showDocument puts a
 * ZakDocument into the widgets and into m_kept; document() starts from m_kept and lays the
 * widgets' values over it, so parts with no field of their own survive the trip. The field
 * handlers derive one value from another, such as gross from net and VAT. Code that fills fields
 * raises m_filling first, so that only the user's edits set m_changed, which decides whether
 * closing asks about saving.
 */
#include "registers/purchase/dokzadok.h"

#include "core/error_report.h"
#include "lists/form_helpers.h"
#include "lists/opened_row.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvnumber.h"
#include "platform/controls/field_focus.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "registers/purchase/register_rules.h"
#include "shell/kartoteka.h"
#include "shell/list_fillers.h"
#include "shell/list_fillers_combo.h"
#include "shell/numbering.h"
#include "shell/scan_dialog.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

using controls::DrvGrid;

// Column numbers of the rate grid. FillRateGrid must add its columns in this same order, since
// cells are read and written by these values.
enum RateColumn { RateNet, RateCode, RateVat, RateGross, RateValue, RateRemarks };

// An absent amount becomes an empty QVariant, so the box shows nothing rather than a zero.
QVariant moneyValue(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
// An empty string counts as no choice, just as a null does. document() relies on this to hand the
// save an empty QVariant instead of an empty code.
bool chosen(const QVariant &v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }

// The register's rates with no amounts and no remarks.
QList<ZakRateRow> blankRates(QList<ZakRateRow> rates)
{
    // The list came in by value, so the caller's rows stay as they are. The rate code and its
    // value are kept: they tie a row to its line in the grid.
    for (ZakRateRow &r : rates) {
        r.net.reset();
        r.vat.reset();
        r.gross.reset();
        r.uwagi.clear();
    }
    return rates;
}

}  // namespace

dokZADOK::dokZADOK(ZakEditorServices services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("dokZADOK"));
    setWindowTitle(QStringLiteral("Dokument zakupu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    load();
}

// The child widgets are destroyed by the QWidget base, after this class's own members are gone. A
// signal or focus event sent by a child at that point would run a handler on a half-destroyed
// editor, so the event filter and the connections are removed first.
dokZADOK::~dokZADOK()
{
    m_data->removeEventFilter(this);
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}


// Ignored while m_filling is above zero or the editor is locked for viewing. Code that fills
// fields and still wants the document marked must call this after its m_filling scope has ended.
void dokZADOK::markChanged()
{
    if (m_filling == 0 && !viewing())
        m_changed = true;
}

QString dokZADOK::kindCaption() const
{
    const QString &kind = m_register.rodzaj;
    if (const std::optional<ZakRegisterKind> k = zakRegisterKind(kind))
        return k->newCaption;
    return QStringLiteral("Dokument zakupu [Nowy]");
}

// Reads everything that comes from the database afresh, then arranges the window. The register is
// copied before anything else because the right to save is asked for its id. A failure part way is
// reported, and what was filled by then stays.
void dokZADOK::load()
{
    // A counter rather than a flag: these methods call each other, and the inner scope ending must
    // not let the outer one's remaining changes count as the user's.
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    ui::BusyCursor busy;
    try {
        m_register = m_services.state ? m_services.state->ZakRejestr : shell::PurchaseRegister{};
        m_save->setEnabled(!m_services.readOnly || !m_services.readOnly(m_register.Indrza));
        for (controls::DrvCombo *c : {m_indfpl, m_vatMonth, m_indwks, m_indwks2, m_department, m_indwal}) {
            const controls::BlockClickScope block(*c);
            c->setDatabase(m_services.database);
            c->Refresh();
        }
        {
            const QSignalBlocker block(m_days);
            m_days->clear();
            m_services.database->forEachRow(QStringLiteral("SELECT Inddni FROM swdni ORDER BY Inddni"), {}, [this](const QVariantList &r) {
                m_days->addItem(r.at(0).toString());
                return true;
            });
            // Adding items to an empty combo box selects the first one, so the choice and the text
            // are cleared for a new document to start with no days.
            m_days->setCurrentIndex(-1);
            m_days->setEditText(QString());
        }
        m_departmentMail = departmentMail(*m_services.database);
        ArrangeForRegister();
    } catch (const std::exception &) {
        // The cursor goes back to normal before the error is shown, since the busy scope would
        // otherwise last through the message.
        busy.restore();
        if (m_services.errorShow)
            m_services.errorShow(windowTitle() + QStringLiteral(":Load"));
    }
}

// Fits the window to the active register. m_layout has to be worked out before FillRateGrid, which
// reads it to decide whether there are rate rows, and m_register before UstawNumer, which numbers
// by its id.
void dokZADOK::ArrangeForRegister()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    m_register = m_services.state ? m_services.state->ZakRejestr : shell::PurchaseRegister{};
    const shell::PurchaseRegister &reg = m_register;
    setWindowTitle(kindCaption());
    const QString currency = QStringLiteral(" [") + reg.Indwal + u']';
    m_netLabel->setText(QStringLiteral("Razem Netto") + currency);
    m_labVat->setText(QStringLiteral("Kwota VAT") + currency);
    m_grossLabel->setText(QStringLiteral("Razem Brutto") + currency);
    {
        const controls::BlockClickScope block(*m_inddok);
        shell::DrvComboEntries entries(*m_inddok);
        shell::WypelnijDokZak(reg.Dokumenty, entries, QString(), false, *m_services.database);
    }
    // Currency: "..." any, none of its own "PLN" open to change, a code of its own locked.
    const bool anyCurrency = reg.Indwal == u"...";
    m_indwal->setCanbenull(anyCurrency);
    if (anyCurrency)
        m_indwal->setNullstring(QStringLiteral("(brak)"));
    // For example, a register with "..." starts with no currency and an open field. One with
    // "EUR", a positive Indrza and WalutaDomyslna off starts with EUR and the field locked.
    m_indwal->setValue(anyCurrency ? QVariant() : QVariant(reg.Indwal));
    lists::ControlEnable(*m_indwal, anyCurrency || reg.WalutaDomyslna || reg.Indrza <= 0, m_services.readOnlyBackground);

    m_layout = zakEditorLayout(reg.rodzaj, reg.termin, reg.StawkiVAT, reg.wyroznik, reg.wyroznik2, reg.Zatwierdzanie);
    m_saleDate->setVisible(m_layout.saleDate);
    m_netBox->setVisible(m_layout.netAndVat);
    m_vatBox->setVisible(m_layout.netAndVat);
    // The totals are typed where no rate grid computes them, and always in the general register.
    const bool typed = reg.rodzaj == u"O" || !reg.StawkiVAT;
    for (controls::DrvNumber *n : {m_netTotal, m_vatTotal, m_grossTotal})
        lists::ControlEnable(*n, typed, m_services.readOnlyBackground);
    m_termsRow->setVisible(m_layout.terms);
    m_grid->setVisible(m_layout.rates);
    m_marker1->setVisible(m_layout.marker1);
    m_marker2->setVisible(m_layout.marker2);
    m_markersRow->setVisible(m_layout.marker1 || m_layout.marker2);
    const bool kp = m_services.state && m_services.state->ProgramKP;
    for (QWidget *w : std::initializer_list<QWidget *>{m_ledgerBox, m_vatRegisterBox, m_vatMonthRow})
        w->setVisible(kp);
    m_approvalGroup->setVisible(m_layout.approvals);
    m_mail->setVisible(true);
    // Called directly to bring the notice box in line with the department, which need not have
    // changed here.
    onDepartmentChanged();
    UstawNumer();
    FillRateGrid();
    adjustSize();
    // The window only grows: a user's wider window is kept, and the height is at least what the
    // layout asks for and what the contents need. A twip is 1/1440 inch, so 9870 twips are 658
    // pixels at 96 dpi.
    resize(qMax(width(), ui::twipsToPixels(9870)), qMax(sizeHint().height(), ui::twipsToPixels(m_layout.height, Qt::Vertical)));
}

// Rebuilds the rate rows, then applies the register's start values and subject hints. Row i of the
// grid and m_rateRows[i] are the same rate; the edit handler and showDocument index both with one
// number, so neither list may be sorted or cut alone. In a layout without rates both stay empty.
void dokZADOK::FillRateGrid()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    const qint32 reg = m_register.Indrza;
    try {
        m_grid->ColumnsClear();
        m_rateRows.clear();
        if (m_layout.rates) {
            const QColor back = palette().color(QPalette::ToolTipBase);
            m_grid->ColumnAdd(DrvGrid::ColumnType::Number, QString::fromUtf16(u"Wartość netto"), 110, Qt::AlignRight, false);
            m_grid->ColumnAdd(DrvGrid::ColumnType::Text, QStringLiteral("St.VAT"), 60, Qt::AlignHCenter, true, back);
            m_grid->ColumnAdd(DrvGrid::ColumnType::Number, QStringLiteral("Kwota VAT"), 100, Qt::AlignRight, false);
            m_grid->ColumnAdd(DrvGrid::ColumnType::Number, QString::fromUtf16(u"Wartość brutto"), 110, Qt::AlignRight, true, back);
            // The rate's value sits in a column of zero width: the row carries it, but the user
            // does not see it.
            m_grid->ColumnAdd(DrvGrid::ColumnType::Number, QStringLiteral("Wart stawki"), 0, Qt::AlignRight, true);
            m_grid->ColumnAdd(DrvGrid::ColumnType::Text, QStringLiteral("Uwagi"), 210, Qt::AlignLeft, false);
            m_rateRows = zakRateRows(*m_services.database);
            for (const ZakRateRow &r : m_rateRows) {
                const int row = m_grid->RowAdd();
                m_grid->setCellText(row, RateCode, r.indvat);
                m_grid->setCellValue(row, RateValue, r.rate);
            }
        }
        // Stays zero when swrza has no row for this register, and is then passed to subjectHints
        // as it is.
        int hints = 0;
        m_services.database->forEachRow(
            QStringLiteral("SELECT StartDok, Startfpl, Startwks, Startkom, StartDotLinie FROM swrza WHERE Indrza = ?"), {reg},
            [&](const QVariantList &r) {
                // A start value the register leaves empty keeps what the field shows (the first
                // kind of the list).
                const std::pair<controls::DrvCombo *, QVariant> starts[] = {
                    {m_inddok, r.at(0)}, {m_indfpl, r.at(1)}, {m_indwks, r.at(2)}, {m_department, r.at(3)}};
                for (const auto &[box, value] : starts) {
                    if (chosen(value))
                        box->setValue(value);
                }
                hints = r.at(4).toInt();
                return false;
            });
        // Clearing the combo box also wipes its edit text, so what the user typed is held here and
        // put back after the hints are replaced.
        const QString typed = m_subject->currentText();
        m_subject->clear();
        m_subject->addItems(subjectHints(*m_services.database, reg, hints));
        m_subject->setEditText(typed);
    } catch (const std::exception &) {
        // What was filled stays.
    }
}

// Takes the numbering settings from the database, not from m_register. Only a new document gets a
// number, worked out for the date in m_data, so that date and the editor mode must be set before
// this is called. A stored document keeps the number it shows.
void dokZADOK::UstawNumer()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    const qint32 reg = m_register.Indrza;
    shell::NumerSzablon settings;
    shell::NumerSzablonOdczyt(*m_services.database, shell::RegisterKind::Purchase, reg, settings);
    if (isNew())
        m_number->setText(settings.NumAuto ? shell::NumerNastepny(*m_services.database, shell::RegisterKind::Purchase, reg, m_data->date())
                                          : QString());
    // Editable whenever the register does not number by itself.
    lists::ControlEnable(*m_number, settings.NumEdycja || !settings.NumAuto, m_services.readOnlyBackground);
}

// Takes the ledger and VAT register ticks from the chosen document kind. No choice, or a kind not
// found in swdza, leaves both ticks as they were.
void dokZADOK::ApplyDocumentKind(const QVariant &code)
{
    if (!chosen(code))
        return;
    try {
        m_services.database->forEachRow(QStringLiteral("SELECT Ksiega, RejVAT FROM swdza WHERE Inddok = ?"), {code.toString()},
                                        [this](const QVariantList &r) {
                                            m_ledgerBox->setChecked(r.at(0).toLongLong() != 0);
                                            m_vatRegisterBox->setChecked(r.at(1).toLongLong() != 0);
                                            return false;
                                        });
        // setChecked does not emit clicked, so the VAT month is brought in line with the new tick
        // by a direct call.
        onVatRegisterClicked();
    } catch (const std::exception &) {
        // The boxes keep their ticks, which the user can still set.
        core::ErrorSkipped(windowTitle() + QStringLiteral(":ApplyDocumentKind"));
    }
}

// Carries one edited cell through its row and on to the totals. The row is read from the grid,
// rateRowChanged works out the dependent amounts, and VAT and gross are written back. The totals
// are then taken over all the rows, not adjusted by the difference, so they cannot drift from the
// grid.
void dokZADOK::onRateCellEdited(int rowIndex, int column)
{
    if (rowIndex < 0 || rowIndex >= m_rateRows.size())
        return;
    ZakRateRow &r = m_rateRows[rowIndex];
    r.net = m_grid->CellValue(rowIndex, RateNet);
    r.vat = m_grid->CellValue(rowIndex, RateVat);
    r.uwagi = m_grid->CellText(rowIndex, RateRemarks);
    // The second argument tells whether the net amount was the cell edited, so an edit of the VAT
    // or of the remarks can be treated differently from a new net.
    rateRowChanged(r, column == RateNet);
    m_grid->setCellValue(rowIndex, RateVat, r.vat);
    m_grid->setCellValue(rowIndex, RateGross, r.gross);
    // A throwaway document that only carries the rows in and the sums out; m_kept is not touched.
    ZakDocument totals;
    totals.rates = m_rateRows;
    rateTotals(totals);
    {
        const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
        // Net and VAT are set one after the other. Without the blockers, a handler run after the
        // first could work out a gross from the new net and the old VAT.
        const QSignalBlocker b1(m_netTotal), b2(m_vatTotal);
        m_netTotal->setValue(moneyValue(totals.net));
        m_vatTotal->setValue(moneyValue(totals.vat));
        m_grossTotal->setValue(moneyValue(totals.gross));
    }
    // Placed after the inner scope because markChanged does nothing while m_filling is raised.
    markChanged();
}

// Works out the gross only in a layout that has net and VAT; elsewhere the gross is the user's own
// figure and stays. isVisible is false until the window is shown, so before that an empty net and
// VAT leave the gross alone, while either amount present is enough to compute it.
void dokZADOK::onTotalsTyped()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (m_netBox->isVisible() || !m_layout.netAndVat || m_netTotal->number() || m_vatTotal->number())
        if (m_layout.netAndVat)
            m_grossTotal->setValue(QVariant::fromValue(grossTotal(m_netTotal->number(), m_vatTotal->number())));
}

// Keeps the VAT month in step with the VAT register tick: ticked, a month is required and the
// field is open; unticked, the month is emptied and locked. It may replace the month shown, so
// code restoring a stored month must set it after this call.
void dokZADOK::onVatRegisterClicked()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (m_vatRegisterBox->isChecked()) {
        m_vatMonth->setCanbenull(false);
        try {
            m_vatMonth->Refresh();
        } catch (const std::exception &) {
            // The months stay as they were read when the editor opened.
            core::ErrorSkipped(windowTitle() + QStringLiteral(":RejVAT"));
        }
        onSaleDateChanged();
        if (!m_datasprz->isVisible() && m_datawyst->date().isValid())
            m_vatMonth->setValue(vatPeriodCode(m_datawyst->date()));
        lists::ControlEnable(*m_vatMonth, true, m_services.readOnlyBackground);
    } else {
        m_vatMonth->setCanbenull(true);
        m_vatMonth->setValue(QVariant());
        lists::ControlEnable(*m_vatMonth, false, m_services.readOnlyBackground);
    }
}

// Runs when the user leaves the document date. A correction is left out, since its number and
// dates are already stored. In a register that numbers by itself, the number is taken again each
// time because it depends on the date, and an invalid date empties it.
void dokZADOK::onDateLeft()
{
    if (m_mode == shell::EditorMode::Edit)
        return;
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    const shell::PurchaseRegister &reg = m_register;
    if (reg.NumAuto)
        m_number->setText(m_data->date().isValid()
                             ? shell::NumerNastepny(*m_services.database, shell::RegisterKind::Purchase, reg.Indrza, m_data->date())
                             : QString());
    // Only an empty date is filled: leaving the field with 5 March puts 5 March into an empty
    // issue date, but an issue date of 1 March stays.
    if (!m_datawyst->date().isValid())
        m_datawyst->setValue(dateValue(m_data->date()));
    if (m_layout.saleDate && !m_datasprz->date().isValid())
        m_datasprz->setValue(dateValue(m_data->date()));
}

// Unlike onDateLeft, this overwrites a sale date already entered, as long as the layout shows one
// and the issue date is valid. The due date is then counted again from the new issue date.
void dokZADOK::onIssueDateChanged()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (m_datawyst->date().isValid() && m_layout.saleDate)
        m_datasprz->setValue(m_datawyst->date());
    onDaysChanged();
}

void dokZADOK::onSaleDateChanged()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (m_datawyst->date().isValid() && m_vatRegisterBox->isChecked())
        m_vatMonth->setValue(vatPeriodCode(m_datawyst->date()));
}

// A form without a due date empties and locks both the days and the date. Any other form opens
// both and counts the due date again from the days.
void dokZADOK::onPaymentFormChanged()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    PaymentForm form;
    try {
        form = paymentForm(*m_services.database, m_indfpl->Value());
    } catch (const std::exception &) {
        // The form counts as one with a due date: the days and the date stay for the user to fill.
        core::ErrorSkipped(windowTitle() + QStringLiteral(":Indfpl"));
    }
    if (form.bezTerminu) {
        m_days->setEditText(QString());
        m_terplat->setValue(QVariant());
    }
    // The days must be enabled before onDaysChanged is called below, because that method returns
    // at once while they are disabled. Otherwise, switching from a form without a due date would
    // not refresh the date.
    lists::ControlEnable(*m_days, !form.bezTerminu, m_services.readOnlyBackground);
    lists::ControlEnable(*m_terplat, !form.bezTerminu, m_services.readOnlyBackground);
    if (!form.bezTerminu)
        onDaysChanged();
}

// Days to due date; onDueDateChanged goes the other way. Each silences the field it writes, so the
// two do not set each other off. Empty days leave the due date alone, which lets the user enter a
// date without days, and so does a text that gives no date.
void dokZADOK::onDaysChanged()
{
    if (!m_days->isEnabled() || m_days->currentText().isEmpty())
        return;
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (const std::optional<QDate> due = dueDateFromDays(m_datawyst->date(), m_days->currentText())) {
        const QSignalBlocker block(m_terplat);
        m_terplat->setValue(*due);
    }
}

// When no number of days can be worked out from the two dates, the days keep their text.
void dokZADOK::onDueDateChanged()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    if (const std::optional<qint64> days = daysFromDueDate(m_datawyst->date(), m_terplat->date())) {
        const QSignalBlocker block(m_days);
        m_days->setEditText(QString::number(*days));
    }
}

// The outcome depends on isNew() as well as on the department and its address, so this is called
// again after the editor mode or the document changes, even if the department is the same.
void dokZADOK::onDepartmentChanged()
{
    const QVariant id = m_department->Value();
    const NoticeBox box = noticeBoxFor(chosen(id), m_departmentMail.value(id.toLongLong()), isNew());
    m_mail->setEnabled(box.enabled);
    m_mail->setChecked(box.ticked);
}

// The label, not the tick, is what document() passes to the save. Unticking therefore withdraws
// the approval by emptying the label, and ticking again stamps it with the current user and time.
void dokZADOK::onApprovalClicked(QCheckBox *box, QLabel *label)
{
    const QString symbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    const QDateTime now = m_services.clock->now();
    label->setText(box->isChecked() ? approvalStamp(symbol, now) : QString());
}

// Opens the contractor list without waiting for it, so no choice is known when this returns. The
// list is given the current contractor's id before it is shown.
void dokZADOK::pickSeller()
{
    if (viewing())
        return;
    QWidget *window = m_services.makeWindow ? m_services.makeWindow(QStringLiteral("dajSWKON"), this) : nullptr;
    auto *picker = dynamic_cast<shell::Picker *>(window);
    if (!picker)
        return;
    picker->setParentWindow(this);
    if (auto *list = dynamic_cast<shell::Kartoteka *>(window))
        list->KarSetRow(m_kept.kontrIndkon);
    window->show();
    window->raise();
    window->activateWindow();
}

// Copies the contractor's name, address and identifier into m_kept, where document() finds them;
// the text box only displays them. The copied texts are part of the document, so a later change in
// the contractor list does not alter what this editor holds.
void dokZADOK::WpiszSWKON(qint32 indkon)
{
    if (viewing())
        return;
    try {
        m_services.database->forEachRow(
            QStringLiteral("SELECT Indkon, Nazwa, TRIM(IFNULL(Kod, '') || ' ' || IFNULL(Miejscowosc, '') || ' ' || IFNULL(Ulica, '') || ' ' || "
                           "IFNULL(Nrdomu, '')), TRIM(IFNULL(SymIde, '') || ': ' || IFNULL(NumIde, '')) FROM swkon WHERE Indkon = ?"),
            {indkon}, [this](const QVariantList &r) {
                m_kept.kontrIndkon = r.at(0).toInt();
                m_kept.kontrNazkon = r.at(1).toString();
                // Empty parts leave their separating spaces behind: with no Miejscowosc, two
                // spaces stand between code and street. simplified() reduces each such run to one.
                m_kept.kontrAdrkon = r.at(2).toString().simplified();
                const QString ide = r.at(3).toString();
                // With both parts empty the query builds ": ", which TRIM cuts to ":"; that stands
                // for no identifier. A number alone, say 123, gives ": 123" and is kept.
                m_kept.kontrIdekon = ide == u":" ? QString() : ide;
                return false;
            });
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(windowTitle() + QStringLiteral(":WpiszSWKON"));
        return;
    }
    showSeller();
    markChanged();
}

void dokZADOK::scanPage()
{
    if (viewing())
        return;
    // The dialog runs its own event loop, during which the window may be destroyed. QPointer then
    // turns null, so the path is not read from a dead object and the delete below does nothing.
    QPointer<QWidget> window;
    {
        ui::BusyCursor busy;
        window = m_services.makeWindow ? m_services.makeWindow(QStringLiteral("dlgScaner"), this) : nullptr;
    }
    auto *dialog = dynamic_cast<shell::ScanDialog *>(window.data());
    if (!dialog) {
        delete window.data();
        return;
    }
    const qint32 reg = m_register.Indrza;
    // The count is taken before the scan is added, so a document with two attachments passes 2.
    dialog->setNazwaPlik(zakScanFileName(reg, m_number->text(), m_documentNumber->text(), int(m_kept.attachments.items.size())));
    dialog->showModal();
    // The path is copied out before the window that owns it is deleted.
    const QString path = window ? dialog->plikSkan() : QString();
    delete window.data();
    if (!path.isEmpty() && shell::ZrodloDodajPlik(path, m_kept.attachments, m_services.documentsFolder, *m_services.dialogs)) {
        showAttachments();
        markChanged();
    }
}

void dokZADOK::showSeller()
{
    // A document may hold a contractor's name without an id, so either one is enough to show the
    // seller.
    m_contractorName->setPlainText(m_kept.kontrIndkon > 0 || !m_kept.kontrNazkon.isEmpty() ? m_kept.kontrNazkon + u'\n' + m_kept.kontrAdrkon
                                                                                   : QString());
}

void dokZADOK::showAttachments() { shell::showAttachmentView(*m_attachments, m_kept.attachments); }

// The shared function works on m_kept.attachments itself, so document() carries the new list with
// no further copying. The view is redrawn and the document marked only when it returns true;
// ZrodloUsun and ZrodloPlik follow the same pattern.
void dokZADOK::ZrodloNowy()
{
    if (viewing())
        return;
    if (shell::ZrodloNowy(m_kept.attachments, m_services.documentsFolder, *m_services.dialogs)) {
        showAttachments();
        markChanged();
    }
}

void dokZADOK::ZrodloUsun()
{
    if (viewing() || !m_kept.attachments.hasSelection())
        return;
    if (shell::ZrodloUsun(m_kept.attachments)) {
        showAttachments();
        markChanged();
    }
}

void dokZADOK::renameAttachment()
{
    if (!viewing())
        shell::editAttachmentName(*m_attachments);
}

void dokZADOK::ZrodloPlik()
{
    if (viewing())
        return;
    if (shell::ZrodloPlik(m_kept.attachments, m_services.documentsFolder, *m_services.dialogs)) {
        showAttachments();
        markChanged();
    }
}

// Collects the document as it stands on the screen. Starting from m_kept brings along what has no
// field here: the old number, the loaded version, the contractor and the attachments. A new
// ZakDocument member without a widget travels the same way, while one with a widget needs a line
// both here and in showDocument.
ZakDocument dokZADOK::document() const
{
    ZakDocument d = m_kept;
    d.number = m_number->text().trimmed();
    // The save is told whether the user could edit the number, which it cannot see from the number
    // itself.
    d.numberEditable = m_number->isEnabled();
    d.data = m_data->date();
    d.inddok = m_inddok->Value().toString();
    d.inddokText = m_inddok->ItemText();
    d.numdok = m_documentNumber->text();
    d.datawyst = m_datawyst->date();
    // The sale date is passed even when its field is hidden, so this flag tells the save whether
    // the user saw it.
    d.saleDateShown = m_layout.saleDate;
    d.datasprz = m_datasprz->date();
    d.subject = m_subject->currentText();
    d.wymwyj = m_wymwyj->isChecked();
    d.indfpl = chosen(m_indfpl->Value()) ? m_indfpl->Value() : QVariant();
    d.indfplText = m_indfpl->ItemText();
    d.dni = m_days->currentText();
    d.terplat = m_terplat->date();
    d.indwal = m_indwal->Value().toString();
    d.indwks = chosen(m_indwks->Value()) ? m_indwks->Value() : QVariant();
    d.indwks2 = chosen(m_indwks2->Value()) ? m_indwks2->Value() : QVariant();
    d.ksiega = m_ledgerBox->isChecked();
    d.rejVat = m_vatRegisterBox->isChecked();
    d.okresVat = m_vatMonth->Value().toString();
    d.indkom = chosen(m_department->Value()) ? m_department->Value() : QVariant();
    d.uwagi = m_remarks->toPlainText();
    d.zatwMer = m_approvalMeritLabel->text();
    d.zatwZap = m_approvalPaymentLabel->text();
    d.net = m_netTotal->number();
    d.vat = m_vatTotal->number();
    d.gross = m_grossTotal->number();
    d.rates = m_rateRows;
    d.notify = m_mail->isChecked();
    return d;
}

// Puts a document into the widgets. The order matters, because setting one field may run a handler
// that derives another: fields that can be derived are set after their sources, so the stored
// value is the one that remains. The days to payment are not filled here; the callers take care of
// them.
void dokZADOK::showDocument(const ZakDocument &d)
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    m_kept = d;
    m_number->setText(d.number);
    m_data->setValue(dateValue(d.data));
    m_inddok->setValue(d.inddok);
    m_documentNumber->setText(d.numdok);
    m_datawyst->setValue(dateValue(d.datawyst));
    // Set after the issue date, since onIssueDateChanged copies the issue date over the sale date.
    m_datasprz->setValue(dateValue(d.datasprz));
    m_subject->setEditText(d.subject);
    m_wymwyj->setChecked(d.wymwyj);
    m_indfpl->setValue(d.indfpl);
    // Set after the payment form, whose handler may empty the due date or count it again.
    m_terplat->setValue(dateValue(d.terplat));
    m_indwal->setValue(d.indwal);
    m_indwks->setValue(d.indwks);
    m_indwks2->setValue(d.indwks2);
    m_ledgerBox->setChecked(d.ksiega);
    m_vatRegisterBox->setChecked(d.rejVat);
    onVatRegisterClicked();
    // onVatRegisterClicked has just picked or emptied the month, so the stored one goes in after
    // it.
    m_vatMonth->setValue(d.okresVat.isEmpty() ? QVariant() : QVariant(d.okresVat));
    m_department->setValue(d.indkom);
    m_remarks->setPlainText(d.uwagi);
    // Read back from the box rather than taken from d, because QPlainTextEdit turns CR LF line
    // ends into LF. Remarks the user has not touched then equal what document() reads later.
    m_kept.uwagiLoaded = m_remarks->toPlainText();
    m_approvalMerit->setChecked(!d.zatwMer.isEmpty());
    m_approvalMeritLabel->setText(d.zatwMer);
    m_approvalPayment->setChecked(!d.zatwZap.isEmpty());
    m_approvalPaymentLabel->setText(d.zatwZap);
    m_rateRows = d.rates;
    // Bounded by both lists: a register without a rate grid has no grid rows to write to, even if
    // the document brings rates.
    for (int r = 0; r < m_rateRows.size() && r < m_grid->rowCount(); ++r) {
        m_grid->setCellValue(r, RateNet, m_rateRows.at(r).net);
        m_grid->setCellValue(r, RateVat, m_rateRows.at(r).vat);
        m_grid->setCellValue(r, RateGross, m_rateRows.at(r).gross);
        m_grid->setCellText(r, RateRemarks, m_rateRows.at(r).uwagi);
    }
    // The stored totals go in as they are, after the rows. The blockers stop net and VAT from
    // setting off a new calculation that would stand in for the stored figures.
    const QSignalBlocker b1(m_netTotal), b2(m_vatTotal);
    m_netTotal->setValue(moneyValue(d.net));
    m_vatTotal->setValue(moneyValue(d.vat));
    m_grossTotal->setValue(moneyValue(d.gross));
    showSeller();
    showAttachments();
}

// Empties the editor for another document, keeping the document date and the register's rates.
// m_kept is replaced whole, so the old number, loaded version, contractor and attachments of the
// last document cannot reach the next save.
void dokZADOK::ResetForNext()
{
    const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
    const QDate date = m_data->date();
    ZakDocument empty;
    empty.rates = blankRates(m_rateRows);
    empty.wlascIndoso = m_services.userSymbol ? m_services.userSymbol() : QString();
    empty.data = date;
    // The currency goes back to what the register gives, so the next document can be saved.
    const shell::PurchaseRegister &reg = m_register;
    empty.indwal = reg.Indwal == u"..." ? QString() : reg.Indwal;
    showDocument(empty);
    m_days->setEditText(QString());
    m_data->setFocus();
    // The number is refilled, but the box stays open or locked as it was before.
    const bool editable = m_number->isEnabled();
    m_number->setText(shell::NumerNastepny(*m_services.database, shell::RegisterKind::Purchase, reg.Indrza, date));
    lists::ControlEnable(*m_number, editable, m_services.readOnlyBackground);
    onDepartmentChanged();
    m_changed = false;
}

// Loads a stored document into the editor. It is read completely before any field is touched, so a
// refused or failed read leaves the screen as it was. Once the fields are being filled, a failure
// instead resets the editor, so no half-shown document can be saved.
bool dokZADOK::PoprawZADOK(const QString &number, const shell::OpenerRow &shown)
{
    const qint32 reg = m_register.Indrza;
    std::optional<ZakDocument> doc;
    try {
        if (!lists::loadOpenedRow(*m_services.database, *m_services.dialogs, zakDocumentVersions(),
                                  lists::RowKind::Document, reg, number, shown, [&](const lists::StoredRow &) {
                                      doc = readDocument(*m_services.database, reg, number, blankRates(m_rateRows));
                                      // Turns a document that cannot be read into a failure, so
                                      // that *doc below is not taken from an empty optional.
                                      if (!doc)
                                          throw db::Error(db::ErrorCode::NoCurrentRecord,
                                                          QStringLiteral("Brak dokumentu ") + number);
                                  }))
            return false;
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(windowTitle() + QStringLiteral(":PoprawZADOK"));
        return false;
    }
    // Clears what the previous document left in fields that showDocument does not set, such as the
    // days.
    ResetForNext();
    try {
        showDocument(*doc);
        {
            const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
            // onPaymentFormChanged is not used here: it would count the due date from the days.
            // For a stored document the due date is the given value, and the days are worked out
            // from it.
            PaymentForm form = paymentForm(*m_services.database, doc->indfpl);
            lists::ControlEnable(*m_days, !form.bezTerminu, m_services.readOnlyBackground);
            lists::ControlEnable(*m_terplat, !form.bezTerminu, m_services.readOnlyBackground);
            onDueDateChanged();
        }
        onDepartmentChanged();
        // For a register of no known kind, "Dokument zakupu [Nowy]" becomes "Dokument zakupu
        // [Poprawa]".
        setWindowTitle(kindCaption().replace(QStringLiteral("[Nowy]"), QStringLiteral("[Poprawa]")));
        m_changed = false;
        return true;
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(windowTitle() + QStringLiteral(":PoprawZADOK"));
        ResetForNext();
        return false;
    }
}

void dokZADOK::setMode(shell::EditorMode mode) { m_mode = mode; }

// Opens the editor on a new, stored or duplicated document, by the mode given to setMode
// beforehand. The key is used only for the last two. False means the document was not loaded, and
// the mode is then put back.
bool dokZADOK::setDocument(const QVariant &key, const shell::OpenerRow &shown)
{
    const QString number = key.toString();
    // Opened again after the active register changed (the one it held may have been deleted, or
    // saved since).
    if (m_services.state
        && (m_services.state->ZakRejestr.Indrza != m_register.Indrza || m_services.state->ZakRejestr.stored != m_register.stored))
        ArrangeForRegister();
    if (m_mode == shell::EditorMode::New) {
        const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
        m_data->setValue(m_services.clock->today());
        setWindowTitle(kindCaption());
        UstawNumer();
        lockIfViewOnly();
        return true;
    }
    const shell::EditorMode wanted = m_mode;
    // A duplicate is first loaded as a correction, so that isNew() and onDateLeft treat it as a
    // stored document until the load has succeeded.
    m_mode = shell::EditorMode::Edit;
    if (!PoprawZADOK(number, shown)) {
        m_mode = wanted;
        return false;
    }
    if (wanted == shell::EditorMode::Duplicate) {
        // A new document filled from the stored one: no old number, no approvals of its own.
        const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
        // The mode is switched before UstawNumer and onDepartmentChanged run, as both ask isNew().
        m_mode = wanted;
        // Without an old number the save adds a document instead of replacing the one copied from.
        m_kept.staryNumer.clear();
        m_kept.loaded = {};
        m_kept.stareZaplacono = Money();
        m_kept.wlascIndoso = m_services.userSymbol ? m_services.userSymbol() : QString();
        for (auto [box, label] : {std::pair{m_approvalMerit, m_approvalMeritLabel}, std::pair{m_approvalPayment, m_approvalPaymentLabel}}) {
            box->setChecked(false);
            box->setEnabled(true);
            label->clear();
        }
        // The date comes before UstawNumer, which numbers by it. All this runs with m_filling
        // raised, so closing an untouched duplicate asks nothing.
        m_data->setValue(m_services.clock->today());
        setWindowTitle(kindCaption());
        UstawNumer();
        onDepartmentChanged();
    }
    // Locked last, because the steps above enable fields again, the number box among them.
    lockIfViewOnly();
    return true;
}

// Gathers what the save needs, with the register this editor holds rather than the one now active.
// The memos and both callbacks point into the editor, so the context must not outlive it.
ZakSaveContext dokZADOK::saveContext() const
{
    ZakSaveContext c;
    c.database = m_services.database;
    c.dialogs = m_services.dialogs;
    c.title = m_services.title;
    const shell::PurchaseRegister &z = m_register;
    // Filled by position, and six neighbouring members are bool: a swapped pair would compile
    // without a word. Keep this in the order ZakSaveRegister declares.
    c.reg = {z.Indrza, z.nazwa, z.termin, z.StawkiVAT, z.wyroznik, z.wyroznik2, z.NumAuto, z.NumEdycja, z.stored};
    c.userSymbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    c.readOnly = m_services.readOnly && m_services.readOnly(c.reg.Indrza);
    c.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    c.now = m_services.clock->now();
    c.clock = m_services.clock;
    c.numbering = &m_numbering;
    c.openMonth = &m_openMonth;
    // The method is const, but the dictionary window needs this editor as a non-const parent,
    // hence the cast.
    c.openKinds = [this] {
        if (m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWDZA"), const_cast<dokZADOK *>(this));
    };
    c.openPaymentForms = [this] {
        if (m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWFPL"), const_cast<dokZADOK *>(this));
    };
    return c;
}

void dokZADOK::focusField(ZakField field)
{
    switch (field) {
    case ZakField::Numer: m_number->setFocus(); break;
    case ZakField::Numdok: m_documentNumber->setFocus(); break;
    case ZakField::Data: m_data->setFocus(); break;
    case ZakField::Datawyst: m_datawyst->setFocus(); break;
    case ZakField::Dotyczy: m_subject->setFocus(); break;
    case ZakField::Indwal: m_indwal->setFocus(); break;
    // The contractor is picked from a list, so the focus goes to the button that opens it.
    case ZakField::Seller: m_enterContractor->setFocus(); break;
    case ZakField::None: break;
    }
}

// Saves what is on the screen and brings the editor in line with the result. Returns true only
// when the document was written; callers use that to decide whether the window may close or be
// emptied.
bool dokZADOK::ZapiszDokument()
{
    ZakDocument doc = document();
    // The qualifier is needed: this method has the same name and would hide the function that does
    // the saving.
    const ZakSaveResult result = registers::ZapiszDokument(doc, saveContext());
    // Taken over even after a refusal, since an answer given during this try is recorded there and
    // must reach the next one.
    m_kept.loaded = doc.loaded;
    {
        const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
        // The save may have taken another number, so the box shows the one in doc.
        m_number->setText(doc.number);
    }
    if (result.moved && m_services.refreshList)
        m_services.refreshList(QStringLiteral("Popraw"), doc.staryNumer, doc.data);
    // The editor stays as it is, with what was typed, in the register it was opened in; one
    // saved since and still active is taken as stored now, for a save again to write into it.
    if (result.registerGone && m_services.state) {
        // The choosers are refreshed first, so the comparison below sees the active register as it
        // stands after that.
        m_services.state->refreshRegisterChoosers(this);
        if (m_services.state->ZakRejestr.Indrza == m_register.Indrza)
            m_register = m_services.state->ZakRejestr;
    }
    if (!result.saved) {
        if (!result.error.isEmpty() && m_services.errorShow)
            m_services.errorShow(windowTitle() + QStringLiteral(":ZapiszDokument:") + doc.staryNumer + u':');
        focusField(result.focus);
        return false;
    }
    // From here on this editor corrects the document just written: another save with the same
    // m_kept replaces it instead of adding a second one.
    m_kept.staryNumer = doc.number;
    m_changed = false;
    if (m_services.refreshList)
        m_services.refreshList(result.operation, doc.number, doc.data);
    if (doc.notify && m_services.notify) {
        ZakNoticeFields f;
        f.address = m_departmentMail.value(doc.indkom.toLongLong());
        f.number = doc.number;
        // Dates and amounts are taken as the fields display them, so the notice reads the same as
        // the screen.
        f.dataText = m_data->text();
        f.kindText = doc.inddokText;
        f.numdok = doc.numdok;
        f.datawystText = m_datawyst->text();
        f.subject = doc.subject;
        f.uwagi = doc.uwagi;
        f.netText = m_netTotal->text();
        f.vatText = m_vatTotal->text();
        f.grossText = m_grossTotal->text();
        f.paymentFormText = m_indfpl->ItemText();
        f.terminText = m_terplat->text();
        f.kontrNazkon = doc.kontrNazkon;
        f.kontrAdrkon = doc.kontrAdrkon;
        f.sellerText = m_contractorName->toPlainText();
        for (const shell::Attachment &a : doc.attachments.items)
            f.paths << shell::resolveAttachmentLocation(a.plik, m_services.documentsFolder);
        m_services.notify(f);
    }
    // A saved duplicate becomes New, so saveClicked treats it like any other added document.
    m_mode = result.operation == u"Popraw" ? shell::EditorMode::Edit : shell::EditorMode::New;
    return true;
}

void dokZADOK::saveClicked()
{
    // The button's state is checked here as well, so a call that does not come from the button is
    // refused while saving is disabled.
    if (!m_save->isEnabled() || !ZapiszDokument())
        return;
    const QString keepOpen = m_services.option ? m_services.option(QStringLiteral("Nie zamykaj"), QStringLiteral("0")) : QStringLiteral("0");
    // A correction closes the window whatever the option says; a new document leaves it open only
    // when the option is something other than "0". m_changed is already false after the save, so
    // close() asks nothing.
    if (keepOpen == u"0" || m_mode == shell::EditorMode::Edit) {
        close();
        return;
    }
    ResetForNext();
    setWindowTitle(kindCaption());
}

void dokZADOK::lockIfViewOnly()
{
    const qint32 reg = m_register.Indrza;
    if (m_services.readOnly && m_services.readOnly(reg))
        lockForViewing();
}

bool dokZADOK::viewing() const { return lists::lockedForViewing(*this); }

void dokZADOK::lockForViewing()
{
    lists::lockForViewing(*this, *m_attachments, {m_close, m_openButton}, m_services.readOnlyBackground);
    // Nothing can be saved from a locked editor, so closing it must not ask about changes.
    m_changed = false;
}

// True means the window may close. Cancel, or a Yes whose save was refused, keeps it open with the
// typed data in place.
bool dokZADOK::closeWithQuestion()
{
    if (!m_changed)
        return true;
    const ui::Button answer = m_services.dialogs->message(closeQuestion(m_inddok->ItemText(), m_number->text()), m_services.title,
                                                          ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (answer == ui::Button::Cancel)
        return false;
    if (answer == ui::Button::Yes && !ZapiszDokument())
        return false;
    // QDialog::closeEvent calls reject() on a visible dialog, which comes through here a second
    // time. With the mark cleared, a user who answered No is not asked again.
    m_changed = false;
    return true;
}

void dokZADOK::closeEvent(QCloseEvent *event)
{
    if (!closeWithQuestion()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape ends a dialog through reject() without a close event, so the question has to be asked
// here too.
void dokZADOK::reject()
{
    if (closeWithQuestion())
        QDialog::reject();
}

bool dokZADOK::eventFilter(QObject *watched, QEvent *event)
{
    // Focus moving between parts of the date field does not count as leaving it. The event is
    // passed on in either case, so the field still handles its own loss of focus.
    if (watched == m_data && event->type() == QEvent::FocusOut && !controls::stillInField(*m_data))
        onDateLeft();
    return QDialog::eventFilter(watched, event);
}

// Another database means other dictionaries and departments, so everything is read again; a change
// of register needs only the arranging.
void dokZADOK::BaseChange() { load(); }

void dokZADOK::RejestrChange() { ArrangeForRegister(); }

}  // namespace kv::registers
