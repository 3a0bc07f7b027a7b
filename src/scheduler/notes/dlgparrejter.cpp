/*
 * Builds the tabbed dialog for one scheduler register, fills it from the database and writes it
 * back. The constructor makes the controls and reads the general lists, but no register: the
 * caller sets the id with setNumRejestr and then calls RejestrChange. LoadRegisterParams keeps the
 * row it read in m_shown, and Zapisz passes it to the save, which uses it to notice another
 * version. Reading the controls, filling the durations and applying the kind go through a
 * RegisterControls value built at each call. Connected controls enable cmdZastosuj through zmiana,
 * and loading or a successful save from that button disables it.
 */
#include "scheduler/notes/dlgparrejter.h"

#include "core/base_db.h"
#include "core/current_user.h"
#include "lists/dictionary_open.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tab_keys.h"
#include "registers/numberform/number_form.h"
#include "registers/numberform/register_params.h"
#include "scheduler/notes/deferred_messages.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/register_controls.h"
#include "scheduler/notes/row_check.h"
#include "shell/numbering.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace kv::scheduler {

namespace {

// Also heads the error reports, where the name of the failed step is appended to it.
const QString kTitle = QStringLiteral("Parametry rejestru terminarza");

// The users who may see a register: active administrators and the users of this program.
const QString kUsers = QStringLiteral(
    "SELECT dboso.Indoso, IFNULL(dboso.Nazwisko, '') || ' ' || IFNULL(dboso.Imie, '') FROM dboso "
    "WHERE dboso.Aktywny <> 0 AND (dboso.Admin <> 0 OR EXISTS "
    "(SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND dbupr.Indprg = ?)) "
    "ORDER BY dboso.Nazwisko, dboso.Imie");

// The label is made without a parent; the layout it is put in hands it to the page, which then
// deletes it.
QLabel *label(const QString &text, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLabel *notice(const QString &text)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

}  // namespace

dlgParRejTer::dlgParRejTer(const SchedulerEnvironment &environment, QWidget *parent)
    : QDialog(parent), m_s(environment)
{
    // LoadRegisterParams reads the register's version through this description of the table, so it
    // is set before anything can be loaded.
    m_versions = registers::registerVersions(QStringLiteral("swrte"));
    setObjectName(QStringLiteral("dlgParRejTer"));
    setWindowTitle(kTitle);
    // The dialog deletes itself once closed, so it has to be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtNazdzial = new QLineEdit;
    txtNazdzial->setMaxLength(20);
    tabRej = new QTabWidget;
    // The order of the tabs matters: Zapisz selects index 1 to bring the numbering page forward
    // when a number part is refused.
    tabRej->addTab(generalPage(), QStringLiteral("Ogólne"));
    tabRej->addTab(numberingPage(), QStringLiteral("Numeracja"));
    tabRej->addTab(settingsPage(), QStringLiteral("Ustawienia początkowe"));
    tabRej->addTab(backgroundPage(), QStringLiteral("Rejestr podkładowy"));

    cmdZapisz = new QPushButton(QStringLiteral("OK"));
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"));
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"));
    // With autoDefault off on the other two buttons, Enter still presses OK while one of them has
    // the focus.
    cmdZapisz->setDefault(true);
    cmdZapisz->setAutoDefault(true);
    cmdZamknij->setAutoDefault(false);
    cmdZastosuj->setAutoDefault(false);
    cmdZastosuj->setEnabled(false);

    auto *name = new QHBoxLayout;
    name->addWidget(label(QStringLiteral("Nazwa rejestru"), txtNazdzial));
    name->addWidget(txtNazdzial, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdZamknij);
    buttons->addWidget(cmdZastosuj);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(tabRej, 1);
    layout->addLayout(buttons);

    setTabOrder(txtNazdzial, tabRej);
    ui::turnTabsFromAnywhere(this, tabRej);
    // Connected before Load, so values that Load sets may already reach zmiana; LoadRegisterParams
    // disables the button again after filling the controls.
    connectSignals();
    Load();
}

QWidget *dlgParRejTer::generalPage()
{
    auto *page = new QWidget;
    cmbRodzaj = new controls::DrvCombo;
    cmbRodzaj->setNullstring(QString());
    lstIndoso = new controls::DrvListCheck;
    lstIndoso->setSlownik(QStringLiteral("DBOSO"));
    txtGodzod = new HourBox({.padMinute = true, .dayEnd = false});
    txtGodzdo = new HourBox({.padMinute = true, .dayEnd = true});
    txtGodzodstep = new HourBox({.padMinute = true, .dayEnd = false});
    txtWysWiersza = new controls::DrvUpDown;
    // A stored height outside the range is brought to the nearer limit when shown: 3 mm appears as
    // 5.
    txtWysWiersza->setRange(5, 100);
    txtWysWiersza->setValue(5);
    txtWysWiersza->setMaxlength(3);

    auto *grid = new QHBoxLayout;
    grid->addWidget(label(QStringLiteral("Rysuj siatkę terminarza od [godz:min]"), txtGodzod));
    grid->addWidget(txtGodzod);
    grid->addWidget(label(QStringLiteral("do"), txtGodzdo));
    grid->addWidget(txtGodzdo);
    grid->addWidget(label(QStringLiteral("co"), txtGodzodstep));
    grid->addWidget(txtGodzodstep);
    grid->addStretch(1);
    auto *height = new QHBoxLayout;
    height->addWidget(label(QStringLiteral("Minimalna wysokość pola siatki"), txtWysWiersza));
    height->addWidget(txtWysWiersza);
    height->addWidget(new QLabel(QStringLiteral("mm")));
    height->addStretch(1);

    auto *layout = new QGridLayout(page);
    layout->addWidget(label(QStringLiteral("Rodzaj rejestru"), cmbRodzaj), 0, 0);
    layout->addWidget(cmbRodzaj, 0, 1);
    layout->addWidget(label(QStringLiteral("Użytkownicy terminarza"), lstIndoso), 1, 0, Qt::AlignTop);
    layout->addWidget(lstIndoso, 1, 1);
    layout->addWidget(notice(QStringLiteral("(zaznacz użytkowników, którzy będą mieli dostęp do rejestru, definicja "
                                          "użytkowników: menu Baza, polecenie Użytkownicy, zakładka Użytkownicy Bazy "
                                          "oraz Użytkownicy programu.)")),
                     2, 1);
    layout->addLayout(grid, 3, 0, 1, 2);
    layout->addLayout(height, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget *dlgParRejTer::numberingPage()
{
    auto *page = new QWidget;
    fraCiaglosc = new QGroupBox(QStringLiteral("Ciągłość numeracji"));
    obNumMiesieczna = new QRadioButton(QStringLiteral("Miesięczna"));
    obNumRoczna = new QRadioButton(QStringLiteral("Roczna"));
    // Yearly numbering is only the state before a register is shown; showRegister sets both
    // buttons from the stored value.
    obNumRoczna->setChecked(true);
    auto *continuity = new QVBoxLayout(fraCiaglosc);
    continuity->addWidget(obNumMiesieczna);
    continuity->addWidget(obNumRoczna);

    cbNumAuto = new QCheckBox(QStringLiteral("Numeruj automatycznie"));
    fraSposob = new registers::NumberForm(m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1"));
    // These four pointers refer to controls that fraSposob made and placed. They are kept here so
    // that connectSignals, gather and Zapisz can reach them directly.
    cmbNumS1 = fraSposob->part1();
    cmbNumS2 = fraSposob->part2();
    cmbNumS3 = fraSposob->part3();
    txtNumPo = fraSposob->text();
    cbNumEdycja = new QCheckBox(QStringLiteral("Zezwól na zmianę numeru przez użytkownika"));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraCiaglosc);
    layout->addWidget(cbNumAuto);
    layout->addWidget(fraSposob);
    layout->addWidget(cbNumEdycja);
    layout->addWidget(new QLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów")));
    layout->addStretch(1);
    return page;
}

QWidget *dlgParRejTer::settingsPage()
{
    auto *page = new QWidget;
    cmbIndstt = new controls::DrvCombo;
    cmbIndstt->setSlownik(QStringLiteral("SWSTT"));
    cmbIndrnt = new controls::DrvCombo;
    cmbIndrnt->setSlownik(QStringLiteral("SWRNT"));
    cmbStartctn = new controls::DrvCombo;
    for (controls::DrvCombo *c : {cmbIndstt, cmbIndrnt, cmbStartctn}) {
        // These three may stay empty: showRegister passes a null value for a register with no
        // start status or kind.
        c->setCanbenull(true);
        c->setNullstring(QStringLiteral("(brak)"));
    }
    // The two combos get their database only in Load, whose Refresh fills them.
    cmbIndstt->setSql(QStringLiteral("SELECT Indstt, nazwa FROM swstt ORDER BY nazwa"));
    cmbIndrnt->setSql(QStringLiteral("SELECT Indrnt, nazwa FROM swrnt ORDER BY nazwa"));

    auto *time = new QHBoxLayout;
    time->addWidget(cmbStartctn);
    time->addWidget(new QLabel(QStringLiteral("gg:mm")));
    time->addStretch(1);
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(QStringLiteral("Status notatki"), cmbIndstt), 0, 0);
    layout->addWidget(cmbIndstt, 0, 1);
    layout->addWidget(label(QStringLiteral("Rodzaj notatki"), cmbIndrnt), 1, 0);
    layout->addWidget(cmbIndrnt, 1, 1);
    layout->addWidget(label(QStringLiteral("Czas trwania notatki"), cmbStartctn), 2, 0);
    layout->addLayout(time, 2, 1);
    layout->addWidget(notice(QStringLiteral("Czas trwania notatki powinien być równy wielokrotności godzinowej skali "
                                          "siatki - wartość pola co (zakładka Ogólne, Rysuj siatkę terminarza co)")),
                     3, 0, 1, 2);
    layout->addWidget(notice(QStringLiteral("Uwaga!\nPole Rodzaj rejestru oraz niektóre pola zakładki Numeracja mogą "
                                          "zostać zmienione tylko wtedy, gdy kartoteka nie zawiera notatek (jest "
                                          "pusta).")),
                     4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget *dlgParRejTer::backgroundPage()
{
    auto *page = new QWidget;
    // No query is set here, because the entries depend on the register shown and on the user;
    // LoadRegisterParams adds them one by one.
    cmbPodklad = new controls::DrvCombo;
    cmbPodklad->setCanbenull(true);
    cmbPodklad->setNullstring(QStringLiteral("(brak)"));
    kolPodklad = new controls::DrvColor;
    kolPodklad->setValue(QStringLiteral("1"));
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(QStringLiteral("Nazwa rejestru podkładowego"), cmbPodklad), 0, 0);
    layout->addWidget(cmbPodklad, 0, 1);
    layout->addWidget(label(QStringLiteral("Kolor tła notatek"), kolPodklad), 1, 0);
    layout->addWidget(kolPodklad, 1, 1);
    layout->addWidget(notice(QStringLiteral("Uwaga!\nRejestr podkładowy wyświetlany jest w siatce terminarza. Jako "
                                          "rejestr podkładowy należy wybierać rejestry publiczne lub z uprawnieniami "
                                          "dla większej liczby osób.")),
                     2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

void dlgParRejTer::connectSignals()
{
    connect(cmbRodzaj, &controls::DrvCombo::valueChanged, this, &dlgParRejTer::kindChanged);
    connect(lstIndoso, &controls::DrvListCheck::valueChanged, this, &dlgParRejTer::zmiana);
    // The clicked signal comes only from the user, not from setChecked, so showing a register does
    // not mark these buttons and the check boxes below as edited.
    for (QRadioButton *b : {obNumMiesieczna, obNumRoczna})
        connect(b, &QRadioButton::clicked, this, &dlgParRejTer::zmiana);
    for (QCheckBox *b : {cbNumAuto, cbNumEdycja})
        connect(b, &QCheckBox::clicked, this, &dlgParRejTer::zmiana);
    // The casts give the list one element type. Unlike clicked, textChanged also fires when the
    // code sets a text, so loading a register passes through zmiana here.
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtGodzod), static_cast<QLineEdit *>(txtGodzdo),
                         static_cast<QLineEdit *>(txtGodzodstep), txtNumPo})
        connect(e, &QLineEdit::textChanged, this, &dlgParRejTer::zmiana);
    for (HourBox *g : {txtGodzod, txtGodzdo, txtGodzodstep})
        connect(g, &HourBox::committed, this, &dlgParRejTer::zmiana);
    // The durations are refilled when a step is committed, not at each key, so a half-typed time
    // is not used for them.
    connect(txtGodzodstep, &HourBox::committed, this, &dlgParRejTer::WypelnijCzasTrwania);
    for (controls::DrvCombo *c : {cmbNumS2, cmbNumS3, cmbIndstt, cmbIndrnt, cmbPodklad})
        connect(c, &controls::DrvCombo::valueChanged, this, &dlgParRejTer::zmiana);
    connect(txtWysWiersza, &QSpinBox::valueChanged, this, &dlgParRejTer::zmiana);
    connect(kolPodklad, &controls::DrvColor::valueChanged, this, &dlgParRejTer::zmiana);

    // The dialog closes only when Zapisz returns true; after a refusal or a failure it stays open
    // with what was entered.
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            close();
    });
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            cmdZastosuj->setEnabled(false);
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::close);
}

void dlgParRejTer::zmiana() { cmdZastosuj->setEnabled(true); }

// The user's id is part of the keys of the background parameters, which gives each user their own
// background register and colour for a register. It is empty when no user is set.
QString dlgParRejTer::symbol() const { return m_s.user ? m_s.user->Indoso : QString(); }

// The lockedBackground callback may be unset, so it is tested before each call and "1" is used
// instead.
void dlgParRejTer::enable(QWidget *control, bool on)
{
    lists::ControlEnable(*control, on, m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1"));
}

// Fills what does not depend on the register shown. It runs in the constructor and again from
// BaseChange, so each step has to bear being repeated.
void dlgParRejTer::Load()
{
    // Fixed pairs of stored code and shown text; showRegister compares the code with "P" to
    // recognise a public register.
    cmbRodzaj->setSql(QStringLiteral("LIST P;Publiczny|U;Użytkownika"));
    cmbRodzaj->Refresh();
    lstIndoso->setDatabase(m_s.database);
    // The value is bound to dbupr.Indprg: an active user who is no administrator and has no dbupr
    // row for it is not listed.
    lstIndoso->setSql(kUsers, {QStringLiteral("KV")});
    try {
        lstIndoso->Refresh();
    } catch (const db::Error &) {
        // the list stays empty; the users can still be chosen after the next opening
    }
    // The active register's colour, or 1 without a state, stands here until LoadRegisterParams
    // puts the stored one in its place.
    kolPodklad->setValue(QString::number(m_s.state ? m_s.state->TerRejestr.TerPodKolor : 1));
    enable(cmbNumS1, false);
    fraSposob->showTemplate(QString());
    cbNumAuto->setChecked(true);
    // The user cannot change this box; showRegister still sets it from the stored register.
    cbNumAuto->setEnabled(false);
    for (controls::DrvCombo *c : {cmbIndstt, cmbIndrnt}) {
        c->setDatabase(m_s.database);
        // The try is inside the loop, so a failure with the statuses does not keep the kinds from
        // being read.
        try {
            c->Refresh();
        } catch (const db::Error &) {
            // A start value missing from its list would be saved empty: the user is told.
            if (m_s.reportError)
                m_s.reportError(kTitle + QStringLiteral(":Form_Load"));
        }
    }
}

void dlgParRejTer::RejestrChange()
{
    // This name is provisional: showRegister replaces it with the stored one, so it stays only
    // when the register could not be loaded.
    txtNazdzial->setText(m_s.state ? m_s.state->TerRejestr.nazwa : QString());
    LoadRegisterParams();
}

void dlgParRejTer::BaseChange()
{
    // Load goes first because showRegister then selects users, status and kind in the lists it has
    // just read.
    Load();
    RejestrChange();
}

// Needs the register id set and a database and dialog service that are not null. The background
// settings and the register are read in separate try blocks, so a failure in one is reported and
// the other is still shown.
void dlgParRejTer::LoadRegisterParams()
{
    db::Database &database = *m_s.database;
    // The background register and its colour: the current user's, for the register shown. Those
    // not stored yet are stored with their defaults, in one write.
    try {
        // Without this, the entries would pile up each time a register is loaded.
        cmbPodklad->Clear();
        for (const ListedRegister &r : backgroundRegisters(database, m_registerId, symbol()))
            cmbPodklad->AddEntry(r.id, r.nazwa);
        // The values come back in the order of the pairs: the register at 0, the colour at 1.
        const QStringList values =
            core::BaseParReadToShow(database, {{backgroundRegisterKey(m_registerId, symbol()), QStringLiteral("0")},
                                               {backgroundColourKey(m_registerId, symbol()), QStringLiteral("1")}});
        // A stored "12" selects register 12; "0", or a text that is no number, converts to 0 and
        // leaves the combo on its empty entry.
        const qint32 background = values.at(0).toInt();
        cmbPodklad->setValue(background > 0 ? QVariant(background) : QVariant());
        kolPodklad->setValue(values.at(1));
    } catch (const db::Error &) {
        if (m_s.reportError)
            m_s.reportError(kTitle + QStringLiteral(":RejestrPodkladowy"));
    }
    std::optional<SchedulerRegisterParams> p;
    try {
        // The version first: a save between the two reads is asked about once too often, never missed.
        registers::readShownRegister(m_shown, m_versions, database, *m_s.dialogs, kTitle, m_registerId);
        p = loadSchedulerRegister(database, m_registerId);
    } catch (const db::Error &) {
        if (m_s.reportError)
            m_s.reportError(kTitle + QStringLiteral(":LoadRegisterParams"));
    }
    // Either read may have given nothing, so both are tested. The name just loaded becomes the
    // number of the shown row.
    if (m_shown.shown && p)
        m_shown.shown->number = p->nazwa;
    if (p)
        showRegister(*p);
    // Has to follow showRegister, whose changes to the texts and the row height enable the button
    // through zmiana.
    cmdZastosuj->setEnabled(false);
    qint32 notes = 0;
    // Whether the register holds notes decides what may be edited; the value returned in notes is
    // not used here.
    lock(shell::PustaKartoteka(database, shell::RegisterKind::Scheduler, m_registerId, notes));
}

void dlgParRejTer::showRegister(const SchedulerRegisterParams &p)
{
    cmbRodzaj->setValue(p.rodzaj);
    // Called directly, since setting the kind already shown need not signal a change. It comes
    // before the users are set, so nothing it does to their list can replace the value given next.
    kindChanged();
    // For a public register the stored users are passed over and the list gets the kEveryone
    // value.
    lstIndoso->setValue(p.rodzaj == u"P" ? QString::fromUtf16(kEveryone) : p.indoso);
    txtNazdzial->setText(p.nazwa);
    txtGodzod->set(p.hourFrom);
    txtGodzdo->set(p.hourTo);
    txtGodzodstep->set(p.hourStep);
    txtWysWiersza->setValue(p.rowHeightMm);
    cbNumAuto->setChecked(p.autoNumbering);
    cbNumEdycja->setChecked(p.numbersEditable);
    fraSposob->showTemplate(p.numberTemplate);
    // Both calls are needed: the checked button of an exclusive pair ignores setChecked(false), so
    // a change from monthly to yearly happens only when the second call checks obNumRoczna.
    obNumMiesieczna->setChecked(p.numberMonthly);
    obNumRoczna->setChecked(!p.numberMonthly);
    cmbIndstt->setValue(p.startStatus ? QVariant(*p.startStatus) : QVariant());
    cmbIndrnt->setValue(p.startKind ? QVariant(*p.startKind) : QVariant());
    // Must stand between the two: it needs this register's step already in its box, and refilling
    // the list afterwards could lose the start duration.
    WypelnijCzasTrwania();
    cmbStartctn->setItemText(p.startDuration);
}

// Once a register has notes, its kind, number parts and continuity are locked, as the notice on
// the settings page tells the user. The cut text is unlocked last, because setEditable could lock
// it again.
void dlgParRejTer::lock(bool empty)
{
    const QString background = m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1");
    enable(cmbRodzaj, empty);
    fraSposob->setEditable(empty, background);
    fraCiaglosc->setEnabled(empty);
    // A date part cut to the text box's five characters stays editable.
    fraSposob->unlockCutText(background);
}

void dlgParRejTer::kindChanged()
{
    // A false result means that the view of kind and users could not be applied, which is reported
    // under the name of this step.
    if (!registerControls().showKindUsers(m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1")) &&
        m_s.reportError)
        m_s.reportError(kTitle + QStringLiteral(":cmbRodzaj_Click"));
}

void dlgParRejTer::WypelnijCzasTrwania() { registerControls().fillDurations(); }

RegisterControls dlgParRejTer::registerControls() const
{
    // The values are matched to the members by position. The three hour boxes share a type, as do
    // the two check boxes, so swapping them would compile and exchange their values. The
    // background controls are left out, because Zapisz stores them separately for the user.
    return {txtNazdzial,   cmbRodzaj,   lstIndoso,   txtGodzod,   txtGodzdo, txtGodzodstep, txtWysWiersza,
            cbNumAuto,     cbNumEdycja, obNumMiesieczna, cmbIndstt, cmbIndrnt, cmbStartctn};
}

// Takes the controls as they stand, with the number template put together from its three parts and
// the text. Zapisz commits the hour boxes first, so that finished times are read.
SchedulerRegisterParams dlgParRejTer::gather() const
{
    return registerControls().read(shell::NumerSzablonZloz(cmbNumS1->Value().toString(), cmbNumS2->Value().toString(),
                                                           cmbNumS3->Value().toString(), txtNumPo->text()));
}

bool dlgParRejTer::Zapisz()
{
    // The first box whose commit fails ends the save before anything is checked or written.
    for (HourBox *g : {txtGodzod, txtGodzdo, txtGodzodstep})
        if (!g->commit())
            return false;
    ui::DialogService &dialogs = *m_s.dialogs;
    const SchedulerRegisterParams p = gather();
    if (const std::optional<RegisterRefusal> o = checkSchedulerRegister(p)) {
        // The number part is on another page, which must be in front before setFocus can put the
        // cursor there.
        if (o->field == RegisterField::NumS2)
            tabRej->setCurrentIndex(1);
        dialogs.message(o->text, QString(), ui::Buttons::Ok, ui::Icon::Information);
        // Any field not named here falls to the step box, so a new RegisterField value needs its
        // own branch to get the focus.
        QWidget *field = o->field == RegisterField::NumS2    ? static_cast<QWidget *>(cmbNumS2)
                        : o->field == RegisterField::HourFrom ? static_cast<QWidget *>(txtGodzod)
                        : o->field == RegisterField::HourTo ? static_cast<QWidget *>(txtGodzdo)
                                                          : static_cast<QWidget *>(txtGodzodstep);
        field->setFocus();
        return false;
    }
    // Only a notice: the save goes on after it.
    if (tooManyGridCells(p))
        dialogs.message(tooManyCellsMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);

    db::Database &database = *m_s.database;
    // Declared outside the lambda, because the outcome is still needed after the transaction has
    // ended.
    RegisterSaveResult result;
    const QVariant background = cmbPodklad->Value();
    try {
        if (!registers::saveShownRegister(dialogs, kTitle, m_shown, [&] {
                db::Transaction transaction(database);
                result = saveSchedulerRegister(database, m_registerId, p, checkAgainstSchema(dialogs), &m_shown);
                // Returning before the commit leaves both the register and the user's background
                // settings unwritten. A Refusal does not return here: the background and colour
                // are still stored and committed, and its text is shown later.
                if (result.result == RegisterSave::NotAsShown)
                    return;
                // The user's background register and its colour, in the same write.
                core::storeParameter(database, backgroundColourKey(m_registerId, symbol()), kolPodklad->Value());
                // No choice is stored as 0, which LoadRegisterParams turns back into the empty
                // entry.
                core::storeParameter(database, backgroundRegisterKey(m_registerId, symbol()),
                                     QString::number(background.isNull() ? 0 : background.toInt()));
                // Reached only when both parameters were stored too; an exception before it leaves
                // the whole write uncommitted.
                transaction.commit();
            }))
            return false;
    } catch (const std::exception &) {
        // Zapisz runs from a button's click, and an exception must not pass through Qt's event
        // handling, so standard exceptions of every kind end here, not only those of the database.
        if (m_s.reportError)
            m_s.reportError(kTitle + QStringLiteral(":Zapisz"));
        return false;
    }
    // Shown after the transaction has ended, so the database is not held while the box waits for
    // the user.
    if (result.result == RegisterSave::Refusal)
        dialogs.message(result.text, QString(), ui::Buttons::Ok, ui::Icon::Information);
    // Combos that list registers may now hold an old name, so those of this dictionary are
    // refreshed.
    if (m_s.windows && m_s.state)
        lists::ComboRefreshBySlownik(QStringLiteral("SWRTE"), *m_s.windows, *m_s.state);
    // The state is told only when the saved register is the active one; saving another leaves the
    // active register as it was.
    if (m_s.state && m_registerId == m_s.state->TerRejestr.Indrte)
        m_s.state->ZmianaTerRejestr();
    // A refusal gives false even though the background settings were stored, so OK keeps the
    // dialog open.
    return result.result == RegisterSave::Saved;
}

}  // namespace kv::scheduler
