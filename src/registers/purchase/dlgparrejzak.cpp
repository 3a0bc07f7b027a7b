/*
 * Shows the settings of one purchase register for editing and writes them back to its row. The
 * constructor builds the tabs and fills the lists, LoadRegisterParams then copies the stored row
 * into the fields, and Zapisz gathers the fields into a row again. Two fields steer others: the
 * register's kind decides the document kinds offered and the VAT rates box, and the ticked
 * document kinds decide the start documents offered, so loading sets them in that order. What
 * LoadRegisterParams notes in m_shown goes back to the save in Zapisz. The lists have to be filled
 * before the register's values are set, which is the order BaseChange keeps.
 */
#include "registers/purchase/dlgparrejzak.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "registers/purchase/register_row.h"
#include "shell/list_fillers_combo.h"
#include "shell/numbering.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Parametry rejestru zakupów");
// Each entry is a stored value and its text, split by a semicolon. Choosing "Rejestr rachunków"
// gives the value R, which goes to zakKindRule and, on saving, into the row's rodzaj.
const QString kKinds = QStringLiteral("LIST V;Rejestr dokumentów VAT|R;Rejestr rachunków|O;Ogólny rejestr uproszczony");

}  // namespace

// The signals are connected before the lists are first filled, so the handlers can already run
// during loadWindow. No register is read here: the fields get a register's values in
// RejestrChange.
dlgParRejZak::dlgParRejZak(RegisterDialogServices services, QWidget *parent)
    : RegisterParamsWindow(QStringLiteral("dlgParRejZak"), kCaption, parent), m_services(std::move(services))
{
    // LoadRegisterParams hands this to readShownRegister, so it has to be set before a register is
    // loaded.
    m_versions = registerVersions(QStringLiteral("swrza"));
    // Key presses go to the widget with the focus, so the window sees those of the tab bar through
    // this filter; see eventFilter.
    m_tabs->tabBar()->installEventFilter(this);

    // "Ogólne"
    auto *general = new QWidget;
    auto *g = new QFormLayout(general);
    m_kind = new controls::DrvCombo(general);
    m_kind->setObjectName(QStringLiteral("cmbRodzaj"));
    m_kind->setSql(kKinds);
    g->addRow(QStringLiteral("Rodzaj rejestru"), m_kind);
    m_workingBox = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), general);
    g->addRow(QString(), m_workingBox);
    m_kindsList = new controls::DrvListCheck(general);
    m_kindsList->setObjectName(QStringLiteral("lstDok"));
    m_kindsList->setSlownik(QStringLiteral("SWDZA"));
    m_kindsList->setMinimumHeight(80);
    g->addRow(QStringLiteral("Dokumenty występujące w rejestrze "), m_kindsList);
    m_indwal = new controls::DrvCombo(general);
    m_indwal->setObjectName(QStringLiteral("cmbIndwal"));
    m_indwal->setSql(QStringLiteral("SELECT indwal, indwal FROM swwal ORDER BY indwal"));
    m_indwal->setSlownik(QStringLiteral("SWWAL"));
    // A register need not have one fixed currency, so null has to be a possible choice here.
    m_indwal->setCanbenull(true);
    auto *currency = new QHBoxLayout;
    currency->addWidget(m_indwal);
    currency->addWidget(wrappedLabel(QStringLiteral("jeżeli Waluta = ...   to będzie można wprowadzać do rejestru dokumenty w różnych "
                                            "walutuch"),
                             general),
                        1);
    g->addRow(QStringLiteral("Waluta"), currency);
    m_ratesBox = namedBox(QStringLiteral("cbStawkiVAT"), QStringLiteral("Rejestracja wartości dokumentu wg stawek VAT"), general);
    m_deadlineBox = namedBox(QStringLiteral("cbTermin"), QStringLiteral("Rejestracja sposobu i terminu płatności dokumentów"), general);
    m_markBox = namedBox(QStringLiteral("cbWyroznik"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem księgowym #1"), general);
    m_mark2Box = namedBox(QStringLiteral("cbWyroznik2"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem księgowym #2"), general);
    m_approvalBox = namedBox(QStringLiteral("cbZatwierdzanie"), QStringLiteral("Zatwierdzanie dokumentów"), general);
    for (QCheckBox *b : {m_ratesBox, m_deadlineBox, m_markBox, m_mark2Box, m_approvalBox})
        g->addRow(QString(), b);
    // The check box rows were added with an empty text and have no label item, so itemAt can
    // return null and is tested before widget() is called.
    for (int row = 0; row < g->rowCount(); ++row)
        if (auto *label = qobject_cast<QLabel *>(g->itemAt(row, QFormLayout::LabelRole) ? g->itemAt(row, QFormLayout::LabelRole)->widget() : nullptr))
            label->setBuddy(g->itemAt(row, QFormLayout::FieldRole)->widget());
    m_tabs->addTab(general, QStringLiteral("Ogólne"));

    // eventFilter recognises this tab by comparing the current index with kNumberingTab. Adding or
    // moving a tab before it means that constant has to be checked too.
    m_num = addNumberingTab(m_tabs, NumberFormPlace::AfterAuto, m_services.readOnlyBackground);

    // "Ustawienia początkowe dokumentu"
    auto *start = new QWidget;
    auto *st = new QFormLayout(start);
    // It gets no query here, because its entries depend on the ticked document kinds; kindsChanged
    // fills it.
    m_startDocument = new controls::DrvCombo(start);
    m_startDocument->setObjectName(QStringLiteral("cmbinddok"));
    m_department = nullableCombo(QStringLiteral("cmbIndkom"), QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa"),
                     QStringLiteral("SWKOM"), nullptr, start);
    m_indfpl = nullableCombo(QStringLiteral("cmbIndfpl"), QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER by nazwa"),
                     QStringLiteral("SWFPL"), nullptr, start);
    // The purchase markers #1, the ones the editor's first marker offers.
    m_indwks = nullableCombo(QStringLiteral("cmbIndwks"), QString(), QStringLiteral("SWWKS"), nullptr, start);
    // The query is set apart from nullableCombo because it takes a bound value. IFNULL matters
    // since joining text with NULL gives NULL in SQL: a marker A1 without a name is shown as "A1 -
    // " instead of losing its text.
    m_indwks->setSql(QStringLiteral("SELECT indwks, indwks || ' - ' || IFNULL(nazwa, '') FROM swwks WHERE Indprg = ? ORDER BY indwks"),
                     {QStringLiteral("ZA")});
    m_startCurrency = nullableCombo(QStringLiteral("cmbStartwal"), QStringLiteral("SELECT indwal, indwal FROM swwal ORDER by indwal"),
                       QStringLiteral("SWWAL"), nullptr, start);
    const QList<std::pair<QString, QWidget *>> startRows = {
        {QStringLiteral("Dokument"), m_startDocument},      {QStringLiteral("Przekazano do"), m_department},
        {QStringLiteral("Sposób zapłaty"), m_indfpl},  {QStringLiteral("Wyróżnik księgowy"), m_indwks},
        {QStringLiteral("Waluta"), m_startCurrency},
    };
    for (const auto &[text, field] : startRows) {
        auto *label = new QLabel(text, start);
        label->setBuddy(field);
        st->addRow(label, field);
    }
    m_startDot = addStartLinesRow(st, QStringLiteral("Liczba podpowiedzi w polu Dotyczy "), start);
    m_tabs->addTab(start, QStringLiteral("Ustawienia początkowe dokumentu"));

    // "Kasa"
    auto *cash = new QWidget;
    auto *k = new QFormLayout(cash);
    k->addRow(wrappedLabel(QStringLiteral("Program może współpracować z programem kasowym oraz z programem kasowo-bankowym. Dokument KP "
                                  "wystawiany jest automatycznie dla faktur, których sposób zapłaty ma w słowniku sposobów "
                                  "zapłaty ustawiony parametr „Automatycznie rozlicz”."),
                   cash));
    m_cashRegister = nullableCombo(QStringLiteral("cmbKasaIndrka"), QStringLiteral("SELECT indrka, nazwa FROM swrka ORDER BY nazwa"), QString(), nullptr, cash);
    m_cashReceiptKind = nullableCombo(QStringLiteral("cmbKasaKPIndopk"), QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = 'KP'"),
                     QString(), nullptr, cash);
    m_cashPaymentKind = nullableCombo(QStringLiteral("cmbKasaKWIndopk"), QStringLiteral("SELECT indopk, nazwa FROM swopk WHERE rodzaj = 'KW'"),
                     QString(), nullptr, cash);
    const QList<std::pair<QString, QWidget *>> cashRows = {
        {QStringLiteral("Wystawiaj dokumenty KP w rejestrze kasowym:"), m_cashRegister},
        {QStringLiteral("Operacja dla dokumentu KP:"), m_cashReceiptKind},
        {QStringLiteral("Operacja dla dokumentu KW:"), m_cashPaymentKind},
    };
    for (const auto &[text, field] : cashRows) {
        auto *label = new QLabel(text, cash);
        label->setBuddy(field);
        k->addRow(label, field);
    }
    m_cashAutoBox = namedBox(QStringLiteral("cbKasaAutoMod"), QStringLiteral("Zezwól na automatyczną modyfikację dokumentów kasowych"),
                        cash);
    k->addRow(m_cashAutoBox);
    k->addRow(wrappedLabel(QStringLiteral("jeżeli zaznaczone, po zmianie wartości faktury program automatycznie (bez potwierdzenia) "
                                  "zmodyfikuje wartość, nieujętego w raporcie kasowym dokumentu kasowego, jeżeli niezaznaczone "
                                  "modyfikowany będzie tylko ostatni dokument."),
                   cash));
    m_tabs->addTab(cash, QStringLiteral("Kasa"));

    addButtons();

    // These two fields have handlers of their own because other fields must be refilled after
    // them. Both handlers end in changed(), as the plain connections below do.
    connect(m_kind, &controls::DrvCombo::valueChanged, this, &dlgParRejZak::kindChanged);
    connect(m_kindsList, &controls::DrvListCheck::valueChanged, this, &dlgParRejZak::kindsChanged);
    // The name, the marker #2 box and the start currency are saved but leave "Zastosuj" as it is.
    for (QCheckBox *b : {m_workingBox, m_ratesBox, m_deadlineBox, m_markBox, m_approvalBox, m_num.autoNumbering, m_num.numbersEditable, m_cashAutoBox})
        connect(b, &QCheckBox::toggled, this, &dlgParRejZak::changed);
    for (QRadioButton *r : {m_num.monthly, m_num.yearly})
        connect(r, &QRadioButton::toggled, this, &dlgParRejZak::changed);
    for (controls::DrvCombo *x : {m_indwal, m_startDocument, m_department, m_indfpl, m_indwks, m_cashRegister, m_cashReceiptKind, m_cashPaymentKind})
        connect(x, &controls::DrvCombo::valueChanged, this, &dlgParRejZak::changed);
    connect(m_num.form, &NumberForm::changed, this, &dlgParRejZak::changed);
    connect(m_startDot, &QSpinBox::valueChanged, this, &dlgParRejZak::changed);

    loadWindow();
}

// Fills the choice lists, not the register's values. It runs once from the constructor and again
// from BaseChange, so it must not count on the lists being empty.
void dlgParRejZak::loadWindow()
{
    // The rollback restores the flag's former value on leaving the scope, also when an exception
    // passes through.
    const QScopedValueRollback<bool> loading(m_loading, true);
    {
        const controls::BlockClickScope block(*m_kind);
        // No database is set for this combo, since its entries are the fixed text in kKinds.
        m_kind->Refresh();
    }
    // Just the database is set: the query for this list depends on the register's kind and comes
    // from applyZakKindRule, which also refreshes it.
    m_kindsList->setDatabase(m_services.database);
    // Every list is read on its own: the cash program's tables may be missing from a database,
    // and a list that cannot be read stays empty.
    for (controls::DrvCombo *x : {m_indfpl, m_indwks, m_department, m_indwal, m_startCurrency, m_cashRegister, m_cashReceiptKind, m_cashPaymentKind}) {
        x->setDatabase(m_services.database);
        try {
            x->Refresh();
        } catch (const std::exception &) {
            // Clearing also drops entries left from an earlier fill, so after a change of database
            // a failed list does not go on offering the old one's values.
            x->Clear();
        }
    }
}

// The lists come first, so that the values RejestrChange sets are chosen among the new database's
// entries.
void dlgParRejZak::BaseChange()
{
    loadWindow();
    RejestrChange();
}

void dlgParRejZak::RejestrChange()
{
    // This name stays on view when the register's row cannot be read; otherwise LoadRegisterParams
    // replaces it with the name in the row.
    if (m_services.state)
        m_name->setText(m_services.state->ZakRejestr.nazwa);
    LoadRegisterParams();
}

// Applies what zakKindRule says of a kind to the two fields that depend on it. An empty
// documentsSql means the kind has no document kinds to tick.
void applyZakKindRule(const QString &kind, QCheckBox &ratesBox, controls::DrvListCheck &kindsList)
{
    const ZakKindRule rule = zakKindRule(kind);
    ratesBox.setEnabled(rule.ratesEnabled);
    // Disabling a check box keeps its tick, and Zapisz reads the tick without asking whether the
    // box is enabled. A kind that excludes the rates therefore has to clear it as well.
    if (rule.ratesCleared)
        ratesBox.setChecked(false);
    if (rule.documentsSql.isEmpty()) {
        kindsList.Clear();
        // The former kind's query is dropped too, so that a later Refresh has nothing of it to
        // bring back.
        kindsList.setSql(QString());
        return;
    }
    kindsList.setSql(rule.documentsSql);
    try {
        kindsList.Refresh();
    } catch (const std::exception &) {
        kindsList.Clear();
    }
}

void dlgParRejZak::kindChanged()
{
    applyZakKindRule(m_kind->Value().toString(), *m_ratesBox, *m_kindsList);
    changed();
}

// Offers as start documents those that fit the ticked kinds. Without a database the entries stay
// as they are; when reading fails they are cleared.
void dlgParRejZak::kindsChanged()
{
    if (m_services.database) {
        shell::DrvComboEntries entries(*m_startDocument);
        try {
            shell::WypelnijDokZak(m_kindsList->Value(), entries, QString(), false, *m_services.database);
        } catch (const std::exception &) {
            m_startDocument->Clear();
        }
    }
    changed();
}

// Works in four steps: defaults, reading, filling the fields, locking. A register that is missing
// or cannot be read skips the filling but still goes through the locking.
void dlgParRejZak::LoadRegisterParams()
{
    {
        const QScopedValueRollback<bool> loading(m_loading, true);
        // These three defaults stand when no row is read. A row that is read overwrites each of
        // them.
        m_num.form->showTemplate(QString());
        m_num.yearly->setChecked(true);
        m_startDot->setValue(0);
        std::optional<ZakRegisterRow> row;
        try {
            // The version first: a save between the two reads is asked about once too often, never missed.
            readShownRegister(m_shown, m_versions, *m_services.database, *m_services.dialogs, m_services.title,
                              m_registerId);
            row = readZakRegister(*m_services.database, m_registerId);
        } catch (const std::exception &) {
            row.reset();
        }
        // m_shown is handed to saveShownRegister later, so the name noted here is the stored one,
        // not what the user has typed since.
        if (m_shown.shown && row)
            m_shown.shown->number = row->nazwa;
        if (row) {
            m_name->setText(row->nazwa);
            // The kind sets the list's entries, the ticked kinds then the start document's.
            m_kind->setValue(row->rodzaj);
            // Called directly, not left to the combo's signal, so the document kinds are refilled
            // even if the combo already stood at this kind.
            kindChanged();
            m_workingBox->setChecked(row->Roboczy);
            m_kindsList->setValue(row->Dokumenty);
            kindsChanged();
            // Has to follow kindChanged, which may clear this tick; set earlier, the stored value
            // could be lost.
            m_ratesBox->setChecked(row->StawkiVAT);
            m_deadlineBox->setChecked(row->termin);
            m_markBox->setChecked(row->wyroznik);
            m_mark2Box->setChecked(row->wyroznik2);
            m_indwal->setValue(row->Indwal);
            m_approvalBox->setChecked(row->Zatwierdzanie);
            m_num.autoNumbering->setChecked(row->NumAuto);
            m_num.numbersEditable->setChecked(row->NumEdycja);
            m_num.form->showTemplate(row->NumSzablon);
            (row->NumMiesieczna ? m_num.monthly : m_num.yearly)->setChecked(true);
            m_startDocument->setValue(row->StartDok);
            m_indfpl->setValue(row->Startfpl);
            m_department->setValue(row->Startkom);
            m_startCurrency->setValue(row->Startwal);
            m_indwks->setValue(row->Startwks);
            // toInt() gives 0 for a value it cannot convert, such as an empty one, which equals
            // the default set above.
            m_startDot->setValue(row->StartDotLinie.toInt());
            m_cashRegister->setValue(row->KasaIndrka);
            m_cashReceiptKind->setValue(row->KasaKPIndopk);
            m_cashPaymentKind->setValue(row->KasaKWIndopk);
            m_cashAutoBox->setChecked(row->KasaAutoMod);
        }
    }
    // Filling the fields runs changed() along the way, so the button is switched off after it: a
    // register just loaded has nothing to apply.
    m_apply->setEnabled(false);
    qint32 count = 0;
    // A register that PustaKartoteka does not report as empty has its kind and numbering locked.
    // The count is required by the call and is not used afterwards.
    setLocked(!shell::PustaKartoteka(*m_services.database, shell::RegisterKind::Purchase, m_registerId, count));
    // Follows the continuity box, whose state setLocked has just set, so the order of these two
    // lines matters. Unlocking by keyboard calls setLocked alone and leaves this box as it is.
    m_workingBox->setEnabled(m_num.continuity->isEnabled());
    // A template with three date parts shows the third one cut to five characters: it can be
    // cleared whatever the register holds.
    m_num.form->unlockCutText(m_services.readOnlyBackground);
}

// The kind, the continuity and the number form; the working flag is the caller's.
void dlgParRejZak::setLocked(bool locked)
{
    // The helper takes "editable", the opposite of locked, hence the negation.
    setNumberingEditable(*m_kind, m_num, !locked, m_services.readOnlyBackground);
    // LoadRegisterParams calls unlockCutText after this, so that switching the form off does not
    // undo it.
    m_num.form->setEnabled(!locked);
}

// Ctrl+Q on the tab bar, with the numbering tab in front, unlocks the kind and the numbering of a
// register that holds documents. The lock is decided anew at the next LoadRegisterParams.
bool dlgParRejZak::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabs->tabBar() && event->type() == QEvent::KeyPress && m_tabs->currentIndex() == kNumberingTab) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers are compared for equality, so Ctrl+Shift+Q does not match. Returning true
        // keeps the key from reaching the tab bar.
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
            setLocked(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true only after the row was written. A refusal, a taken name or an exception gives
// false, and then neither registersWritten nor the working state is told.
bool dlgParRejZak::Zapisz()
{
    ui::DialogService &dialogs = *m_services.dialogs;
    const QString &title = m_services.title;
    if (refuseMonthWithoutMonthPart(m_num, *m_tabs, dialogs, title))
        return false;
    ZakRegisterRow row;
    // The row is saved under the id it was loaded by, so changing the name renames this register.
    row.Indrza = m_registerId;
    row.nazwa = m_name->text();
    row.rodzaj = m_kind->Value().toString();
    row.Roboczy = m_workingBox->isChecked();
    row.StawkiVAT = m_ratesBox->isChecked();
    row.termin = m_deadlineBox->isChecked();
    row.wyroznik = m_markBox->isChecked();
    row.wyroznik2 = m_mark2Box->isChecked();
    row.Dokumenty = m_kindsList->Value();
    row.Indwal = m_indwal->Value();
    row.Zatwierdzanie = m_approvalBox->isChecked();
    row.NumAuto = m_num.autoNumbering->isChecked();
    row.NumEdycja = m_num.numbersEditable->isChecked();
    row.NumSzablon = m_num.form->numberTemplate();
    row.NumMiesieczna = m_num.monthly->isChecked();
    row.StartDok = m_startDocument->Value();
    row.Startkom = m_department->Value();
    row.Startfpl = m_indfpl->Value();
    row.Startwks = m_indwks->Value();
    row.Startwal = m_startCurrency->Value();
    row.StartDotLinie = m_startDot->Value();
    row.KasaIndrka = m_cashRegister->Value();
    row.KasaKPIndopk = m_cashReceiptKind->Value();
    row.KasaKWIndopk = m_cashPaymentKind->Value();
    row.KasaAutoMod = m_cashAutoBox->isChecked();
    // Starts as Refused, so a save that ends without running the lambda below cannot pass for a
    // finished one.
    ZakWrite result = ZakWrite::Refused;
    try {
        // The write runs inside saveShownRegister, which receives what was noted at loading. There
        // are two answers to check: its own false ends the save here, and the outcome of the write
        // itself comes back through result.
        if (!saveShownRegister(dialogs, title, m_shown,
                               [&] { result = saveZakRegister(*m_services.database, row, dialogs, &m_shown); }))
            return false;
    } catch (const std::exception &) {
        // Called while the exception is still being handled, under the name "Parametry rejestru
        // zakupów:Zapisz".
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Zapisz"));
        return false;
    }
    // A taken name gets its own message because the user can mend it by typing another. The
    // remaining results other than Done end below without a message from this method.
    if (result == ZakWrite::NameTaken) {
        dialogs.message(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
                            QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."),
                        title, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    if (result != ZakWrite::Done)
        return false;
    if (m_services.registersWritten)
        m_services.registersWritten();
    // The working state is refreshed only if it stands on the register just saved, and after the
    // write, so that it can pick up the new values.
    if (m_services.state && m_registerId == m_services.state->ZakRejestr.Indrza)
        m_services.state->ZmianaZakRejestr();
    return true;
}

}  // namespace kv::registers
