/*
 * Shows one correspondence register's parameters on tabs and writes them back. The constructor
 * fills only the lists of the combos; the register itself arrives through BaseChange, which sets
 * `m_registerId`, or RejestrChange, which reads the same id again. Both end in LoadRegisterParams,
 * which also keeps the version shown and whether the register was empty. Zapisz hands these two to
 * the save together with the values in the controls, so they must come from the load that filled
 * the window.
 */
#include "registers/correspondence/dlgparrejkor.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "shell/numbering.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Parametry rejestru korespondencji");
const QString kKinds = QStringLiteral("LIST O;Korespondencja otrzymana|W;Korespondencja wysłana");

}  // namespace

dlgParRejKor::dlgParRejKor(KorDialogServices services, QWidget *parent)
    : RegisterParamsWindow(QStringLiteral("dlgParRejKor"), kCaption, parent), m_services(std::move(services))
{
    m_versions = registerVersions(QStringLiteral("swrko"));

    // "Ogólne"
    auto *general = new QWidget;
    auto *g = new QVBoxLayout(general);
    auto *kindRow = new QHBoxLayout;
    auto *kindLabel = new QLabel(QStringLiteral("Rodzaj rejestru"), general);
    m_kind = new controls::DrvCombo(general);
    m_kind->setObjectName(QStringLiteral("cmbRodzaj"));
    // A fixed list of code and label pairs. The code "O" or "W" is what the row holds in `rodzaj`,
    // and LoadRegisterParams compares it with "O".
    m_kind->setSql(kKinds);
    kindLabel->setBuddy(m_kind);
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(m_kind, 1);
    g->addLayout(kindRow);
    m_workingBox = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), general);
    m_replyBox = namedBox(QStringLiteral("cbOdpowiedz"), QStringLiteral("Rejestruj odpowiedzi na korespondencję wysłaną / otrzymaną"), general);
    m_postBox = namedBox(QStringLiteral("cbPoczta"),
                   QStringLiteral("Rejestruj dane nadawcze: wartość, waga, kwota pobrania, opłata pocztowa"), general);
    m_receiptBox = namedBox(QStringLiteral("cbAkceptacja"), QStringLiteral("Rejestruj otrzymanie dokumentu"), general);
    m_deadlineBox = namedBox(QStringLiteral("cbSprawa"), QStringLiteral("Rejestruj termin oraz datę załatwienia sprawy"), general);
    for (QCheckBox *b : {m_workingBox, m_replyBox, m_postBox, m_receiptBox, m_deadlineBox})
        g->addWidget(b);
    auto *warning = new QLabel(QStringLiteral("<u>Uwaga!</u>"), general);
    auto *note = new QLabel(QStringLiteral("Pole Rodzaj rejestru oraz niektóre pola zakładki Numeracja mogą zostać zmienione "
                                           "tylko wtedy, gdy kartoteka nie zawiera dokumentów (jest pusta)."),
                            general);
    note->setWordWrap(true);
    g->addStretch();
    g->addWidget(warning);
    g->addWidget(note);
    m_tabs->addTab(general, QStringLiteral("Ogólne"));

    m_num = addNumberingTab(m_tabs, NumberFormPlace::AfterAuto, m_services.readOnlyBackground);

    // "Ustawienia początkowe dokumentu"
    auto *start = new QWidget;
    auto *st = new QFormLayout(start);
    m_departmentCaption = new QLabel(QStringLiteral("Przekazano do"), start);
    m_departmentCaption->setObjectName(QStringLiteral("labKomorka"));
    m_department = nullableCombo(QStringLiteral("cmbIndkom"), QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"),
                             QStringLiteral("SWKOM"), nullptr, start);
    m_departmentCaption->setBuddy(m_department);
    st->addRow(m_departmentCaption, m_department);
    m_startDot = addStartLinesRow(st, QStringLiteral("Podpowiedzi w polu Dotyczy "), start);
    m_tabs->addTab(start, QStringLiteral("Ustawienia początkowe dokumentu"));

    addButtons();

    // A radio button emits `clicked` for the user's click but not for `setChecked`, so loading a
    // register does not turn the buttons on through this path.
    for (QRadioButton *r : {m_num.monthly, m_num.yearly})
        connect(r, &QRadioButton::clicked, this, [this] {
            m_ok->setEnabled(true);
            m_apply->setEnabled(true);
        });
    // Unlike `clicked`, `textChanged` and `toggled` also fire when code sets a value. The loads
    // below therefore fill the controls with `m_loading` raised.
    connect(m_name, &QLineEdit::textChanged, this, &dlgParRejKor::changed);
    connect(m_kind, &controls::DrvCombo::valueChanged, this, &dlgParRejKor::changed);
    for (QCheckBox *b : {m_workingBox, m_replyBox, m_postBox, m_receiptBox, m_deadlineBox, m_num.autoNumbering, m_num.numbersEditable})
        connect(b, &QCheckBox::toggled, this, &dlgParRejKor::changed);
    connect(m_num.form, &NumberForm::changed, this, &dlgParRejKor::changed);
    connect(m_department, &controls::DrvCombo::valueChanged, this, &dlgParRejKor::changed);
    connect(m_startDot, &QSpinBox::valueChanged, this, &dlgParRejKor::changed);

    // Comes last because it reads into combos created above. No register is loaded yet:
    // `m_registerId` is set in BaseChange.
    loadWindow();
}

void dlgParRejKor::loadWindow()
{
    // The rollback puts the earlier value back on each way out, also when an exception leaves the
    // block.
    const QScopedValueRollback<bool> loading(m_loading, true);
    try {
        m_kind->Refresh();
        m_department->setDatabase(m_services.database);
        m_department->Refresh();
    } catch (const std::exception &) {
        // A combo that cannot be read stays empty.
    }
}

void dlgParRejKor::BaseChange()
{
    loadWindow();
    // Without a working state the id becomes 0. It has to be set before RejestrChange, which loads
    // whatever id it finds.
    m_registerId = m_services.state ? m_services.state->KorRejestr.Indrko : 0;
    RejestrChange();
}

void dlgParRejKor::RejestrChange()
{
    // The name from the working state goes in first, so the window still shows one when the row
    // cannot be read; otherwise the row's name replaces it.
    if (m_services.state)
        m_name->setText(m_services.state->KorRejestr.nazwa);
    LoadRegisterParams();
}

// Reads the register in `m_registerId`, fills the controls from it and then sets the locks. If the
// read fails or finds no row, the controls keep their contents, but the locks and the Apply button
// are still set.
void dlgParRejKor::LoadRegisterParams()
{
    {
        // The inner block ends the loading state before the buttons and locks are dealt with.
        const QScopedValueRollback<bool> loading(m_loading, true);
        std::optional<KorRegisterRow> row;
        try {
            // The version first: a save between the two reads is asked about once too often, never missed.
            readShownRegister(m_shown, m_versions, *m_services.database, dialogs(), m_services.title, m_registerId);
            row = readKorRegister(*m_services.database, m_registerId);
        } catch (const std::exception &) {
            row.reset();
        }
        // The record of what is shown carries the register's name as its number; it exists only if
        // the version could be read.
        if (m_shown.shown && row)
            m_shown.shown->number = row->nazwa;
        if (row) {
            m_kind->setValue(row->rodzaj);
            // An outgoing register swaps the department's caption and turns off the receipt and
            // deadline boxes. Their stored ticks are still shown, and Zapisz writes them back.
            const bool incoming = row->rodzaj == u"O";
            m_departmentCaption->setText(incoming ? QStringLiteral("Przekazano do") : QStringLiteral("Otrzymano od"));
            m_receiptBox->setEnabled(incoming);
            m_deadlineBox->setEnabled(incoming);
            m_workingBox->setChecked(row->Roboczy);
            m_postBox->setChecked(row->Poczta);
            m_receiptBox->setChecked(row->Akceptacja);
            m_deadlineBox->setChecked(row->Sprawa);
            m_replyBox->setChecked(row->Odpowiedz);
            m_name->setText(row->nazwa);
            m_num.autoNumbering->setChecked(row->NumAuto);
            m_num.numbersEditable->setChecked(row->NumEdycja);
            m_num.form->showTemplate(row->NumSzablon);
            (row->NumMiesieczna ? m_num.monthly : m_num.yearly)->setChecked(true);
            m_department->setValue(row->Startkom);
            // A null `StartDotLinie` converts to 0.
            m_startDot->setValue(row->StartDotLinie.toInt());
        }
    }
    m_apply->setEnabled(false);
    qint32 count = 0;
    // The answer is kept for Zapisz. Entries may be added while the window is open, and the save
    // reports that case as `NowLocked`.
    m_sawEmpty = shell::PustaKartoteka(*m_services.database, shell::RegisterKind::Correspondence, m_registerId, count);
    setNumberingEditable(*m_kind, m_num, m_sawEmpty, m_services.readOnlyBackground);
    // The working flag follows the same lock as the kind and the numbering, but its box is not
    // among the controls passed to `setNumberingEditable`.
    m_workingBox->setEnabled(m_sawEmpty);
    m_num.form->unlockCutText(m_services.readOnlyBackground);
}

// Returns true once the row has been written, even if the locked fields were left out. A refusal,
// a missing register or an exception gives false, and then neither the callback nor the reload
// below runs.
bool dlgParRejKor::Zapisz()
{
    const QString title = m_services.title;
    // Checked before the row is gathered, so a refused numbering setup reaches no database call.
    if (refuseMonthWithoutMonthPart(m_num, *m_tabs, dialogs(), title))
        return false;
    // The row takes the controls as they stand, disabled ones too.
    KorRegisterRow row;
    row.Indrko = m_registerId;
    row.nazwa = m_name->text();
    row.rodzaj = m_kind->Value().toString();
    row.Roboczy = m_workingBox->isChecked();
    row.Poczta = m_postBox->isChecked();
    row.Akceptacja = m_receiptBox->isChecked();
    row.Sprawa = m_deadlineBox->isChecked();
    row.Odpowiedz = m_replyBox->isChecked();
    row.NumAuto = m_num.autoNumbering->isChecked();
    row.NumEdycja = m_num.numbersEditable->isChecked();
    row.NumSzablon = m_num.form->numberTemplate();
    row.NumMiesieczna = m_num.monthly->isChecked();
    row.Startkom = m_department->Value();
    row.StartDotLinie = m_startDot->Value();
    // Starts as `Refused`, so the code below does not take it for a success unless the callback
    // has set another result.
    KorWrite result = KorWrite::Refused;
    try {
        if (!saveShownRegister(dialogs(), title, m_shown,
                               [&] { result = saveKorRegister(*m_services.database, row, m_sawEmpty, dialogs(), &m_shown); }))
            return false;
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Zapisz"));
        return false;
    }
    if (result == KorWrite::Refused || result == KorWrite::Missing)
        return false;
    // Told only after a write, and before the window is loaded again.
    if (m_services.registersWritten)
        m_services.registersWritten();
    // This counts as a success: the unlocked fields were written, and the message names those that
    // kept their stored values.
    if (result == KorWrite::NowLocked)
        dialogs().message(QStringLiteral("Rejestr zawiera już dokumenty, dlatego rodzaj rejestru, ciągłość i postać numeru "
                                             "oraz pole Rejestr roboczy pozostały bez zmian."),
                              title, ui::Buttons::Ok, ui::Icon::Information);
    // If this is the active register, the change is passed on through the working state. For
    // another one the window reloads only after `NowLocked`, so that it stops showing typed values
    // that were not stored.
    if (m_services.state && m_registerId == m_services.state->KorRejestr.Indrko)
        m_services.state->ZmianaKorRejestr();
    else if (result == KorWrite::NowLocked)
        LoadRegisterParams();
    return true;
}

}  // namespace kv::registers
