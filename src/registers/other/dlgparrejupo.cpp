/*
 * Shows and saves the parameters of one register of the kind OtherDocuments. The constructor
 * builds the tabs and fills the lists; LoadRegisterParams then reads the row of m_registerId into
 * the fields, and Zapisz collects them into a new row and writes it through saveShownRegister.
 * m_loading holds back change signals while lists and fields are filled. m_sawEmpty, found at
 * loading, decides which fields are unlocked and is handed to the save. The id has to be set
 * before RejestrChange or BaseChange, which read the register by it.
 */
#include "registers/other/dlgparrejupo.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "registers/other/register_row.h"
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

const QString kCaption = QStringLiteral("Parametry rejestru dokumentów innych");

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

dlgParRejUpo::dlgParRejUpo(UpoServices services, QWidget *parent)
    : RegisterParamsWindow(QStringLiteral("dlgParRejUpo"), kCaption, parent), m_s(std::move(services))
{
    // Set before any register is read, since readShownRegister works through this table
    // description.
    m_versions = registerVersions(QStringLiteral("swrup"));
    build();
    Load();
}

void dlgParRejUpo::build()
{
    // These are second names for widgets the base class has already made, not new ones; the same
    // holds for the numbering fields and buttons below.
    txtNazdzial = m_name;
    tabRej = m_tabs;

    // "Ogólne"
    auto *general = new QWidget;
    auto *g = new QGridLayout(general);
    auto *kindLabel = new QLabel(QStringLiteral("Rodzaj rejestru"), general);
    cmbRodzaj = named(new controls::DrvCombo(general), "cmbRodzaj");
    cmbRodzaj->setSql(QString::fromUtf16(kUpoKinds));
    kindLabel->setBuddy(cmbRodzaj);
    g->addWidget(kindLabel, 0, 0);
    g->addWidget(cmbRodzaj, 1, 0);
    auto *docsLabel = new QLabel(QStringLiteral("Dokumenty występujące w rejestrze "), general);
    lstDok = named(new controls::DrvListCheck(general), "lstDok");
    lstDok->setSql(QStringLiteral("SELECT indszu, nazwa FROM swszu ORDER BY nazwa"));
    lstDok->setSlownik(QStringLiteral("SWSZU"));
    docsLabel->setBuddy(lstDok);
    g->addWidget(docsLabel, 0, 1);
    g->addWidget(lstDok, 1, 1, 5, 1);
    cmdDokumenty = named(new QPushButton(QStringLiteral("Definiuj dokumenty..."), general), "cmdDokumenty");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press this one.
    cmdDokumenty->setAutoDefault(false);
    g->addWidget(cmdDokumenty, 6, 1);
    cbRoboczy = named(new QCheckBox(QStringLiteral("Rejestr roboczy"), general), "cbRoboczy");
    g->addWidget(cbRoboczy, 2, 0);
    auto *fraRejestruj = named(new QGroupBox(QStringLiteral("Rejestruj"), general), "fraRejestruj");
    auto *r = new QVBoxLayout(fraRejestruj);
    opOtrzymane = named(new QRadioButton(QStringLiteral("Otrzymano  od"), fraRejestruj), "opOtrzymane");
    opPrzekaz = named(new QRadioButton(QStringLiteral("Przekazano do"), fraRejestruj), "opPrzekaz");
    // One direction is chosen from the start, so the pair has a value even if no row is read. The
    // two exclude each other within their box, which lets Zapisz read opPrzekaz alone.
    opOtrzymane->setChecked(true);
    r->addWidget(opOtrzymane);
    r->addWidget(opPrzekaz);
    g->addWidget(fraRejestruj, 3, 0);
    cbZatwierdzanie = named(new QCheckBox(QStringLiteral("Zatwierdzanie dokumentów"), general), "cbZatwierdzanie");
    g->addWidget(cbZatwierdzanie, 4, 0);
    // The spare height goes to row 5, which on the left is empty: the fields there stay together
    // at the top while the list beside them grows.
    g->setRowStretch(5, 1);
    g->setColumnStretch(1, 1);
    tabRej->addTab(general, QStringLiteral("Ogólne"));

    m_num = addNumberingTab(tabRej, NumberFormPlace::Last, m_s.readOnlyBackground);
    fraCiaglosc = m_num.continuity;
    obNumMiesieczna = m_num.monthly;
    obNumRoczna = m_num.yearly;
    cbNumAuto = m_num.autoNumbering;
    cbNumEdycja = m_num.numbersEditable;
    fraSposob = m_num.form;

    // "Ustawienia początkowe dokumentu"
    auto *start = new QWidget;
    auto *st = new QFormLayout(start);
    // This combo gets its database in Load, just before it is refreshed.
    cmbIndszu = nullableCombo(QStringLiteral("cmbIndszu"), QStringLiteral("SELECT indszu, nazwa FROM swszu ORDER by nazwa"),
                              QStringLiteral("SWSZU"), nullptr, start);
    st->addRow(QStringLiteral("Dokument"), cmbIndszu);
    txtStartDotLinie = addStartLinesRow(st, QStringLiteral("Podpowiedzi w polu Dotyczy "), start);
    tabRej->addTab(start, QStringLiteral("Ustawienia początkowe dokumentu"));

    // Placed after the last tab, so the buttons come under them, and before the connections,
    // because changed() uses m_apply.
    addButtons();
    cmdZapisz = m_ok;
    cmdZamknij = m_cancel;
    cmdZastosuj = m_apply;

    connect(cmdDokumenty, &QPushButton::clicked, this, [this] {
        if (m_s.command)
            m_s.command(QStringLiteral("mnuSloSzaUpo"));
    });
    // clicked comes from the user and not from setChecked, so filling the radio buttons and check
    // boxes raises nothing. The number form's text does report such changes, and for it m_loading
    // is needed.
    for (QRadioButton *b : {obNumMiesieczna, obNumRoczna})
        connect(b, &QRadioButton::clicked, this, [this] {
            cmdZapisz->setEnabled(true);
            changed();
        });
    for (QCheckBox *b : {cbRoboczy, cbZatwierdzanie, cbNumAuto, cbNumEdycja})
        connect(b, &QCheckBox::clicked, this, &dlgParRejUpo::changed);
    for (controls::DrvCombo *b : {cmbRodzaj, cmbIndszu})
        connect(b, &controls::DrvCombo::valueChanged, this, &dlgParRejUpo::changed);
    connect(fraSposob, &NumberForm::changed, this, &dlgParRejUpo::changed);
    connect(lstDok, &controls::DrvListCheck::valueChanged, this, [this] {
        cmdZapisz->setEnabled(true);
        changed();
    });
}

void dlgParRejUpo::Load()
{
    // The rollback restores the former m_loading on every way out, an exception included.
    const QScopedValueRollback<bool> loading(m_loading, true);
    // The steps share one try: a throw in one skips those after it, and the caller sees no error.
    try {
        cmbRodzaj->Refresh();
        fraSposob->showTemplate(QString());
        cmbIndszu->setDatabase(m_s.database);
        cmbIndszu->Refresh();
        lstDok->setDatabase(m_s.database);
        lstDok->Refresh();
    } catch (const std::exception &) {
        // A list that cannot be read stays empty.
    }
}

void dlgParRejUpo::BaseChange()
{
    // The lists come first, so the register's values are set into combos that have been refilled.
    Load();
    RejestrChange();
}

void dlgParRejUpo::RejestrChange()
{
    // The name from the working state is a stand-by: LoadRegisterParams replaces it with the
    // stored one, so it stays just when no row could be read.
    if (m_s.state)
        txtNazdzial->setText(m_s.state->UpoRejestr.nazwa);
    LoadRegisterParams();
}

void dlgParRejUpo::LoadRegisterParams()
{
    {
        // The block ends the loading state once the fields are filled; the lines after it deal
        // with enabling.
        const QScopedValueRollback<bool> loading(m_loading, true);
        std::optional<UpoRegisterRow> row;
        try {
            // The version first: a save between the two reads is asked about once too often, never missed.
            readShownRegister(m_shown, m_versions, *m_s.database, *m_s.dialogs, m_s.title, m_registerId);
            row = readUpoRegister(*m_s.database, m_registerId);
        } catch (const std::exception &) {
            // A failed read is treated like a missing row: the fields keep what they showed.
            row.reset();
        }
        // The name comes from the second read, so it is put into the shown row only when both
        // reads found the register.
        if (m_shown.shown && row)
            m_shown.shown->number = row->nazwa;
        if (row) {
            cmbRodzaj->setValue(row->rodzaj);
            cbRoboczy->setChecked(row->Roboczy);
            txtNazdzial->setText(row->nazwa);
            (row->Przekaz ? opPrzekaz : opOtrzymane)->setChecked(true);
            lstDok->setValue(row->Dokumenty);
            cbZatwierdzanie->setChecked(row->Zatwierdzanie);
            cbNumAuto->setChecked(row->NumAuto);
            cbNumEdycja->setChecked(row->NumEdycja);
            fraSposob->showTemplate(row->NumSzablon);
            (row->NumMiesieczna ? obNumMiesieczna : obNumRoczna)->setChecked(true);
            // Null, 0 and text that is no number all convert to 0 and leave the combo without a
            // choice; 17 is set as stored.
            cmbIndszu->setValue(row->Startszu.toLongLong() > 0 ? row->Startszu : QVariant());
            txtStartDotLinie->setValue(row->StartDotLinie.toInt());
        }
    }
    // A change made to the register shown before may have left the button enabled.
    cmdZastosuj->setEnabled(false);
    qint32 count = 0;
    // Kept in m_sawEmpty because the save needs what was true when the fields were unlocked, not
    // what is true by then. This call is outside the try, so its database errors go to the caller.
    m_sawEmpty = shell::PustaKartoteka(*m_s.database, shell::RegisterKind::OtherDocuments, m_registerId, count);
    setNumberingEditable(*cmbRodzaj, m_num, m_sawEmpty, m_s.readOnlyBackground);
    cbRoboczy->setEnabled(m_sawEmpty);
    // Comes last, so that the locks set by setNumberingEditable cannot close a cut text such as
    // "Rok[2" again.
    fraSposob->unlockCutText(m_s.readOnlyBackground);
}

bool dlgParRejUpo::Zapisz()
{
    ui::DialogService &dialogs = *m_s.dialogs;
    // The row is collected whole and before the save, locked fields included, as a disabled
    // control still gives its value. A repeated attempt therefore writes the same values.
    UpoRegisterRow row;
    row.Indrup = m_registerId;
    row.nazwa = txtNazdzial->text();
    row.rodzaj = cmbRodzaj->Value().toString();
    row.Roboczy = cbRoboczy->isChecked();
    row.Przekaz = opPrzekaz->isChecked();
    row.Dokumenty = lstDok->Value();
    row.Zatwierdzanie = cbZatwierdzanie->isChecked();
    row.NumAuto = cbNumAuto->isChecked();
    row.NumEdycja = cbNumEdycja->isChecked();
    row.NumSzablon = fraSposob->numberTemplate();
    row.NumMiesieczna = obNumMiesieczna->isChecked();
    row.Startszu = cmbIndszu->Value();
    row.StartDotLinie = txtStartDotLinie->Value();
    // Refused before the database is touched, so the user is not first asked about another user's
    // changes.
    if (refuseMonthWithoutMonthPart(m_num, *tabRej, dialogs, m_s.title))
        return false;
    // The save may run several times, after a lock or an agreed version, and the last run's result
    // counts. Until one has finished, the value stands for nothing written.
    UpoWrite result = UpoWrite::Refused;
    try {
        // A false here needs no message: the user gave up or answered No, or was told that the
        // register is gone.
        if (!saveShownRegister(dialogs, m_s.title, m_shown,
                               [&] { result = saveUpoRegister(*m_s.database, row, m_sawEmpty, dialogs, &m_shown); }))
            return false;
    } catch (const std::exception &) {
        if (m_s.errorShow)
            m_s.errorShow(kCaption + QStringLiteral(":Zapisz"));
        return false;
    }
    if (result == UpoWrite::Refused || result == UpoWrite::Missing)
        return false;
    // Called before the message below, which waits for the user, so the others learn of the write
    // without that delay.
    if (m_s.registersWritten)
        m_s.registersWritten();
    if (result == UpoWrite::NowLocked)
        dialogs.message(QStringLiteral("Rejestr zawiera już dokumenty, dlatego rodzaj rejestru, ciągłość i postać numeru "
                                       "oraz pole Rejestr roboczy pozostały bez zmian."),
                        m_s.title, ui::Buttons::Ok, ui::Icon::Information);
    // For the register current in the working state, the change is passed on through that state.
    // Another one is loaded again just for NowLocked, when the fields still show values that were
    // not stored; after a plain save they already match.
    if (m_s.state && m_registerId == m_s.state->UpoRejestr.Indrup)
        m_s.state->ZmianaUpoRejestr();
    else if (result == UpoWrite::NowLocked)
        LoadRegisterParams();
    return true;
}

}  // namespace kv::registers
