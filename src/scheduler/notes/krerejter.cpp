/*
 * Runs a wizard dialog that creates a scheduler register, opens an existing one in the parameters
 * dialog or deletes one with its notes. The constructor builds the pages, loads their lists and
 * hands the parts to RegisterWizard; the other methods check the page being left, fill the page
 * reached and do the chosen work. Creation reads the controls through registerControls(). Deletion
 * works from m_counted, the register that the summary page showed, and not from the combo. Both
 * end in refreshRegisters(), so that the controls bound to the registers are read again.
 */
#include "scheduler/notes/krerejter.h"

#include "core/locked_retry.h"
#include "lists/form_helpers.h"
#include "lists/dictionary_open.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/register_controls.h"
#include "scheduler/notes/register_wizard.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/row_check.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace kv::scheduler {

namespace {

const QString kWindowTitle = QStringLiteral("Zudidov rejestru terminarza");
const QString kChooseRegister = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");

// The pages in the order of the stack; "SprawdzUsun" shares the page of "Sprawdz".
const QStringList kPages = {QStringLiteral("Start"),       QStringLiteral("Nowy"),       QStringLiteral("Modyfikuj"),
                            QStringLiteral("Usun"),        QStringLiteral("Dokumenty"),  QStringLiteral("Godziny"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"),   QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),     QStringLiteral("Koniec")};

// The pages of a new scheduler register: its name, its kind and users, the grid's hours, then
// the numbering and the start values every kind has.
registers::WizardFlow schedulerWizardFlow()
{
    // Each step names its page by an entry of kPages, and its focus text equals the object name
    // that build() gives the widget; a rename has to be made in both places.
    const QString hint = registers::wizardNextHint();
    registers::WizardStep name;
    name.page = QStringLiteral("Nowy");
    name.title = QStringLiteral("Wprowadź nazwę nowego rejestru terminarzy.") + hint;
    name.focus = QStringLiteral("txtNazwa");
    name.backTitle = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr terminarzy. Wprowadź nazwę rejestru.") + hint;
    name.backShown = false;
    registers::WizardStep kind;
    kind.page = QStringLiteral("Dokumenty");
    kind.title = QStringLiteral("Wybierz rodzaj oraz użytkownika rejestru.") + hint;
    kind.focus = QStringLiteral("cmbRodzaj");
    kind.backFocus = kind.focus;
    registers::WizardStep hours;
    hours.page = QStringLiteral("Godziny");
    hours.title = QStringLiteral("Określ godziny siatki rejestru oraz rejestr podkładowy.") + hint;
    hours.focus = QStringLiteral("txtGodzod");
    hours.backFocus = hours.focus;
    return {QList<registers::WizardStep>{name, kind, hours} + registers::wizardNumberingSteps(), QStringLiteral("terminarzy")};
}

QLabel *label(const QString &text, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

template <class T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QVBoxLayout *addPage(QStackedWidget *pages, const QString &name)
{
    auto *w = named(new QWidget, name);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(w);
    return layout;
}

// Only describes the combo and reads nothing. load() later sets the database and calls Refresh()
// for the combos that take their entries from a table.
controls::DrvCombo *registerChoice(const QString &name)
{
    auto *c = named(new controls::DrvCombo, name);
    c->setSql(QStringLiteral("SELECT Indrte, nazwa FROM swrte ORDER BY nazwa"));
    c->setSlownik(QStringLiteral("SWRTE"));
    c->setCanbenull(true);
    c->setNullstring(QStringLiteral("(brak)"));
    return c;
}

// The entries ticked in the list, as it shows them.
QString tickedTexts(const controls::DrvListCheck &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->checkState() == Qt::Checked)
            texts << list.item(i)->text();
    }
    return texts.join(QStringLiteral(", "));
}

// Starts from registerChoice() for the empty "(brak)" entry and then replaces its query and key.
controls::DrvCombo *dictionaryChoice(const QString &name, const QString &sql, const QString &slownik)
{
    auto *c = registerChoice(name);
    c->setSql(sql);
    c->setSlownik(slownik);
    return c;
}

}  // namespace

// build() has to come before load(), which fills the widgets, and before setDeleteServices(),
// which takes the pointer in cmbRejestrUsun. The database, the dialogs and the clock are used
// without a null test and must be set; reportError, state, windows, createWindow and
// lockedBackground are tested before each use and may be missing.
kreRejter::kreRejter(const SchedulerEnvironment &environment, QWidget *parent)
    : RegisterWizard(schedulerWizardFlow(), kPages, parent), m_s(environment)
{
    setObjectName(QStringLiteral("kreRejter"));
    setWindowTitle(kWindowTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself when it closes, so it has to be created with new, and no pointer
    // to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    load();
    setDeleteServices({m_s.database, m_s.dialogs, QString(), shell::RegisterKind::Scheduler, cmbRejestrUsun, [this] {
                           if (m_s.reportError)
                               m_s.reportError(kWindowTitle + QStringLiteral(":UsunRejestr"));
                       }});
}

// Creates the controls with no data from the database. The signals are connected at the very end,
// so the values set along the way start none of the handlers named there.
void kreRejter::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *tresc = new QHBoxLayout;
    auto *picture = named(new QFrame, QStringLiteral("imgRysunek"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFixedWidth(120);
    picture->setStyleSheet(QStringLiteral("background-color: #2f5f8f;"));
    tresc->addWidget(picture);
    auto *right = new QVBoxLayout;
    labTytul = named(label(QString()), QStringLiteral("labTytul"));
    labTytul->setMinimumHeight(48);
    right->addWidget(labTytul);
    // The pages must be added in the order of kPages. The object names are no guide to it:
    // "Poczatkowe" is pboxPocz here.
    auto *pages = new QStackedWidget;
    right->addWidget(pages, 1);
    tresc->addLayout(right, 1);
    outer->addLayout(tresc, 1);

    // Start
    QVBoxLayout *u = addPage(pages, QStringLiteral("pboxStart"));
    u->addWidget(label(QStringLiteral("Wybierz co chcesz zrobić?")));
    opNowy = named(new QRadioButton(QStringLiteral("Utworzyć &nowy rejestr")), QStringLiteral("opNowy"));
    opNowy->setChecked(true);
    opModyfikuj = named(new QRadioButton(QStringLiteral("&Modyfikować parametry rejestru")), QStringLiteral("opModyfikuj"));
    opUsun = named(new QRadioButton(QStringLiteral("&Usunąć rejestr")), QStringLiteral("opUsun"));
    for (QRadioButton *b : {opNowy, opModyfikuj, opUsun})
        u->addWidget(b);
    u->addStretch();

    // Nowy
    u = addPage(pages, QStringLiteral("pboxNowy"));
    txtNazwa = named(new QLineEdit, QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(20);
    u->addWidget(label(QStringLiteral("&Nazwa nowego rejestru np. Osobisty, Publiczny."), txtNazwa));
    u->addWidget(txtNazwa);
    lstRejestry = named(new controls::DrvList, QStringLiteral("lstRejestry"));
    // Joining with NULL gives NULL in SQL, which would blank the whole line; IFNULL keeps the
    // rest. A register "Osobisty" without users is listed as "Osobisty []".
    lstRejestry->setSql(QStringLiteral("SELECT Indrte, IFNULL(nazwa, '') || ' [' || IFNULL(Indoso, '') || ']' FROM swrte "
                                       "ORDER BY nazwa"));
    lstRejestry->setSlownik(QStringLiteral("SWRTE"));
    lstRejestry->setFocusPolicy(Qt::NoFocus);
    u->addWidget(label(QStringLiteral("Rejestry istniejące w bazie")));
    u->addWidget(lstRejestry, 1);

    // Modyfikuj
    u = addPage(pages, QStringLiteral("pboxModyfikuj"));
    u->addWidget(label(QStringLiteral("Modyfikuj parametry rejestru")));
    cmbRejestrMod = registerChoice(QStringLiteral("cmbRejestrMod"));
    u->addWidget(label(QStringLiteral("&Rejestr"), cmbRejestrMod));
    u->addWidget(cmbRejestrMod);
    u->addWidget(label(QStringLiteral("Uwaga!")));
    u->addWidget(label(QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu polecenia "
                                         ">Parametry rejestru< z menu <Narzędzia<.")));
    u->addStretch();

    // Usun
    u = addPage(pages, QStringLiteral("pboxUsun"));
    u->addWidget(label(QStringLiteral("Usuń rejestr")));
    cmbRejestrUsun = registerChoice(QStringLiteral("cmbRejestrUsun"));
    u->addWidget(label(QStringLiteral("&Rejestr"), cmbRejestrUsun));
    u->addWidget(cmbRejestrUsun);
    u->addWidget(label(QStringLiteral("Uwaga!")));
    u->addWidget(label(QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się w "
                                         "rejestrze. Operacja jest nieodwracalna.")));
    u->addStretch();

    // Dokumenty
    u = addPage(pages, QStringLiteral("pboxDokumenty"));
    cmbRodzaj = named(new controls::DrvCombo, QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setNullstring(QString());
    // A fixed list of code;text pairs instead of a query: the value is P or U, and load() sets no
    // database for it.
    cmbRodzaj->setSql(QStringLiteral("LIST P;Publiczny|U;Użytkownika"));
    u->addWidget(label(QStringLiteral("&Rodzaj rejestru"), cmbRodzaj));
    u->addWidget(cmbRodzaj);
    lstIndoso = named(new controls::DrvListCheck, QStringLiteral("lstIndoso"));
    lstIndoso->setSlownik(QStringLiteral("DBOSO"));
    u->addWidget(label(QStringLiteral("&Użytkownicy rejestru"), lstIndoso));
    u->addWidget(lstIndoso, 1);

    // Godziny
    u = addPage(pages, QStringLiteral("pboxGodziny"));
    auto *grid = new QGroupBox(QStringLiteral("Siatka terminarza"));
    auto *g = new QGridLayout(grid);
    txtGodzod = named(new HourBox({.padMinute = false, .dayEnd = false}), QStringLiteral("txtGodzod"));
    txtGodzdo = named(new HourBox({.padMinute = false, .dayEnd = true}), QStringLiteral("txtGodzdo"));
    txtGodzodstep = named(new HourBox({.padMinute = false, .dayEnd = false}), QStringLiteral("txtGodzodstep"));
    g->addWidget(new QLabel(QStringLiteral("godz:min")), 0, 1);
    g->addWidget(label(QStringLiteral("Rysuj siatkę od godziny"), txtGodzod), 1, 0);
    g->addWidget(txtGodzod, 1, 1);
    g->addWidget(label(QStringLiteral("do godziny"), txtGodzdo), 2, 0);
    g->addWidget(txtGodzdo, 2, 1);
    g->addWidget(label(QStringLiteral("Rysuj siatkę co (odstęp) "), txtGodzodstep), 3, 0);
    g->addWidget(txtGodzodstep, 3, 1);
    u->addWidget(grid);
    auto *height = new QHBoxLayout;
    txtWysWiersza = named(new controls::DrvUpDown, QStringLiteral("txtWysWiersza"));
    txtWysWiersza->setRange(5, 100);
    txtWysWiersza->setValue(5);
    txtWysWiersza->setMaxlength(3);
    auto *labelHeight = new QLabel(QStringLiteral("Minimalna wysokość wiersza"));
    labelHeight->setBuddy(txtWysWiersza);
    height->addWidget(labelHeight);
    height->addWidget(txtWysWiersza);
    height->addWidget(new QLabel(QStringLiteral("mm")));
    height->addStretch();
    u->addLayout(height);
    u->addStretch();

    // NumCiaglosc
    u = addPage(pages, QStringLiteral("pboxNumCiaglosc"));
    cbNumAuto = named(new QCheckBox(QStringLiteral("Numeruj automatycznie")), QStringLiteral("cbNumAuto"));
    cbNumAuto->setChecked(true);
    cbNumAuto->setEnabled(false);
    cbNumEdycja = named(new QCheckBox(QStringLiteral("Zezwól na zmianę numeru przez użytkownika")), QStringLiteral("cbNumEdycja"));
    u->addWidget(cbNumAuto);
    u->addWidget(cbNumEdycja);
    u->addWidget(label(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów")));
    auto *continuity = named(new QGroupBox(QStringLiteral("Ciągłość numeracji")), QStringLiteral("fraCiaglosc"));
    auto *c = new QVBoxLayout(continuity);
    obNumMiesieczna = named(new QRadioButton(QStringLiteral("Miesięczna    1/01, 2/01, 1/02, 2/02, ...")),
                              QStringLiteral("obNumMiesieczna"));
    obNumRoczna = named(new QRadioButton(QStringLiteral("Roczna         1/01, 2/01, 3/02, 4/02, ...")),
                          QStringLiteral("obNumRoczna"));
    // The two buttons share a parent, so Qt keeps just one of them checked. That is why
    // obNumMiesieczna alone is asked later: unchecked means yearly.
    obNumRoczna->setChecked(true);
    c->addWidget(obNumMiesieczna);
    c->addWidget(obNumRoczna);
    u->addWidget(continuity);
    u->addStretch();

    // NumSklad
    u = addPage(pages, QStringLiteral("pboxNumSklad"));
    fraSposob = named(new registers::NumberForm(m_s.lockedBackground ? m_s.lockedBackground() : QString()), QStringLiteral("fraSposob"));
    u->addWidget(fraSposob);
    labPrzykNum = named(label(QStringLiteral("Przykład numeracji: ")), QStringLiteral("labPrzykNum"));
    labPrzykNum->setTextFormat(Qt::PlainText);  // the numbers show the template's own text
    u->addWidget(labPrzykNum);
    u->addStretch();

    // Poczatkowe
    u = addPage(pages, QStringLiteral("pboxPocz"));
    u->addWidget(label(QStringLiteral("Ustawienia początkowe dokumentu")));
    cmbIndstt = dictionaryChoice(QStringLiteral("cmbIndstt"), QStringLiteral("SELECT Indstt, nazwa FROM swstt ORDER BY nazwa"),
                              QStringLiteral("SWSTT"));
    cmbIndrnt = dictionaryChoice(QStringLiteral("cmbIndrnt"), QStringLiteral("SELECT Indrnt, nazwa FROM swrnt ORDER BY nazwa"),
                              QStringLiteral("SWRNT"));
    // No query and no key: the entries come from WypelnijCzasTrwania(), which runs again when the
    // hour step changes.
    cmbStartctn = dictionaryChoice(QStringLiteral("cmbStartctn"), QString(), QString());
    auto *start = new QGridLayout;
    start->addWidget(label(QStringLiteral("&Status notatki"), cmbIndstt), 0, 0);
    start->addWidget(cmbIndstt, 0, 1);
    start->addWidget(label(QStringLiteral("Rodzaj notatki"), cmbIndrnt), 1, 0);
    start->addWidget(cmbIndrnt, 1, 1);
    start->addWidget(label(QStringLiteral("Czas trwania notatki"), cmbStartctn), 2, 0);
    start->addWidget(cmbStartctn, 2, 1);
    start->addWidget(new QLabel(QStringLiteral("gg:mm")), 2, 2);
    u->addLayout(start);
    u->addStretch();

    // Sprawdz, SprawdzUsun
    u = addPage(pages, QStringLiteral("pboxSprawdz"));
    txtParam = named(new QPlainTextEdit, QStringLiteral("txtParam"));
    txtParam->setReadOnly(true);
    ui::showAsReadingText(*txtParam);
    u->addWidget(label(QStringLiteral("Sprawdź ustawione parametry kreatora")));
    u->addWidget(txtParam, 1);

    // the closing page
    u = addPage(pages, QStringLiteral("pboxKoniec"));
    txtKoniec = named(new QPlainTextEdit, QStringLiteral("txtKoniec"));
    txtKoniec->setReadOnly(true);
    ui::showAsReadingText(*txtKoniec);
    u->addWidget(txtKoniec, 1);

    const registers::WizardButtons buttons = registers::addWizardButtons(this, outer);
    cmdWstecz = buttons.back;
    cmdDalej = buttons.next;
    cmdAnuluj = buttons.cancel;
    setMinimumSize(560, 400);

    setParts({labTytul, pages}, buttons, {opNowy, opModyfikuj, opUsun});
    connect(cmbRodzaj, &controls::DrvCombo::valueChanged, this, &kreRejter::kindChanged);
    // Rebuilding the durations also sets the choice back to "(brak)", so a duration picked before
    // is gone after the step changes.
    connect(txtGodzodstep, &HourBox::committed, this, &kreRejter::WypelnijCzasTrwania);
    // Covers changes of the number's form only. The monthly or yearly choice is made on the page
    // before, and pageReached() writes the examples anew for it.
    connect(fraSposob, &registers::NumberForm::changed, this, &kreRejter::ShowNumberExamples);
}

// The lists are read inside the try block; the first error is reported and ends the reading. The
// start values after it are set either way, so a failed read does not stop the constructor.
void kreRejter::load()
{
    ui::BusyCursor busy;
    try {
        for (controls::DrvCombo *combo : {cmbRejestrMod, cmbRejestrUsun, cmbIndstt, cmbIndrnt}) {
            combo->setDatabase(m_s.database);
            combo->Refresh();
        }
        lstRejestry->setDatabase(m_s.database);
        lstRejestry->Refresh();
        lstIndoso->setDatabase(m_s.database);
        lstIndoso->setSql(QStringLiteral("SELECT Indoso, IFNULL(nazwisko, '') || ' ' || IFNULL(imie, '') FROM dboso "
                                         "ORDER BY nazwisko, imie"));
        cmbRodzaj->Refresh();
        // A new register's notes start with the first status defined.
        if (const std::optional<qint32> status = proposedStartStatus(*m_s.database))
            cmbIndstt->setValue(*status);
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(kWindowTitle + QStringLiteral(":Form_Load"));
    }
    txtGodzod->setText(QStringLiteral("8:00"));
    txtGodzdo->setText(QStringLiteral("16:00"));
    txtGodzodstep->setText(QStringLiteral("1:00"));
    // The durations depend on the step, so its text has to be set first.
    WypelnijCzasTrwania();
    // The kind starts on "Publiczny": every user, none to choose.
    cmbRodzaj->setValue(QStringLiteral("P"));
    // Called directly as well, so that the users' list is set up even if setValue() brings no
    // signal.
    kindChanged();
    fraSposob->showTemplate(QStringLiteral("Numer/Rok[2]"));
}

void kreRejter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (page() == u"Nowy")
        txtNazwa->setFocus();
    else
        cmdDalej->setFocus();
}

void kreRejter::info(const QString &text)
{
    m_s.dialogs->message(text, QString(), ui::Buttons::Ok, ui::Icon::Information);
}

// Bundles the pointers for the shared code that reads and fills register controls. The values are
// matched by position, so their order has to follow the fields of RegisterControls.
RegisterControls kreRejter::registerControls() const
{
    return {txtNazwa,    cmbRodzaj,   lstIndoso,       txtGodzod, txtGodzdo, txtGodzodstep, txtWysWiersza,
            cbNumAuto,   cbNumEdycja, obNumMiesieczna, cmbIndstt, cmbIndrnt, cmbStartctn};
}

void kreRejter::kindChanged()
{
    // showKindUsers() stands first in the condition so that it runs even without an error
    // reporter; a false result is what gets reported.
    if (!registerControls().showKindUsers(m_s.lockedBackground ? m_s.lockedBackground() : QString()) && m_s.reportError)
        m_s.reportError(kWindowTitle + QStringLiteral(":cmbRodzaj_Click"));
}

void kreRejter::WypelnijCzasTrwania()
{
    registerControls().fillDurations();  // "(brak)" stays first
    cmbStartctn->setValue(QVariant());
}

void kreRejter::ShowNumberExamples()
{
    labPrzykNum->setText(exampleNumbers(fraSposob->rawTemplate(), obNumMiesieczna->isChecked(), m_s.clock->today()));
}

// Answers whether the wizard may go on from the current page. The tests are tied to page names,
// and a page without one, such as "Dokumenty", passes.
bool kreRejter::checkPage()
{
    if (cmdDalej->isHidden())
        return false;
    if (page() == u"Modyfikuj" && cmbRejestrMod->Value().isNull()) {
        info(kChooseRegister);
        cmbRejestrMod->setFocus();
        return false;
    }
    if (page() == u"Usun") {
        if (cmbRejestrUsun->Value().isNull()) {
            info(kChooseRegister);
            cmbRejestrUsun->setFocus();
            return false;
        }
        const qint32 id = cmbRejestrUsun->Value().toInt();
        // Notes of a closed month stay, as the card list keeps them: the register with them.
        std::optional<QString> refusal;
        // A query that fails counts as a refusal: without its answer the wizard must not go on
        // towards the deletion.
        try {
            refusal = registerDeleteRefusal(*m_s.database, id);
        } catch (const std::exception &) {
            if (m_s.reportError)
                m_s.reportError(kWindowTitle + QStringLiteral(":UsunRejestr"));
            return false;
        }
        if (refusal) {
            info(*refusal);
            cmbRejestrUsun->setFocus();
            return false;
        }
        // Counting comes last, once the deletion is allowed; the summary page and UsunRejestr()
        // take the register from m_counted.
        if (!countChosenRegister())
            return false;
    }
    // Only an empty name is stopped here. A name already in use comes to light at creation, in
    // insertRegister().
    if (page() == u"Nowy" && txtNazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        txtNazwa->setFocus();
        return false;
    }
    if (page() == u"Godziny") {
        if (const std::optional<RegisterRefusal> o =
                checkWizardHours(txtGodzod->text(), txtGodzdo->text(), txtGodzodstep->text())) {
            info(o->text);
            (o->field == RegisterField::HourFrom ? txtGodzod : o->field == RegisterField::HourTo ? txtGodzdo : txtGodzodstep)
                ->setFocus();
            return false;
        }
        // Filled with the three hour texts only, for the cell count. Too many cells bring a notice
        // and not a refusal: after the message the user still goes on to the next page.
        SchedulerRegisterParams p;
        p.hourFrom = txtGodzod->text();
        p.hourTo = txtGodzdo->text();
        p.hourStep = txtGodzodstep->text();
        if (tooManyGridCells(p))
            info(tooManyCellsMessage());
    }
    if (page() == u"NumSklad") {
        const QString parts = fraSposob->shownParts();
        // Monthly numbering starts again at 1, so a number without the month would come twice: the
        // first note of January and the first of February could both be 1/2001, for instance. The
        // test looks for the word in the shown parts, in any letter case.
        if (obNumMiesieczna->isChecked() && !parts.contains(QStringLiteral("Miesiąc"), Qt::CaseInsensitive)) {
            info(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."));
            return false;
        }
        // Asked only when the year is missing. Yes, the default, keeps the user on the page to
        // change the number; No lets the wizard go on.
        if (!parts.contains(QStringLiteral("Rok"), Qt::CaseInsensitive)
            && m_s.dialogs->message(QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat "
                                                   "wymagane jest, aby w numerze dokumentu zawarty był rok. Chcesz zmienić "
                                                   "postać numeru?"),
                                    QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes)
                   == ui::Button::Yes)
            return false;
    }
    return true;
}

// Writes the texts on reaching the page, so a choice changed after going back shows up the next
// time. "SprawdzUsun" and "Sprawdz" share one text box, and each replaces what the other left.
void kreRejter::pageReached()
{
    if (page() == u"SprawdzUsun") {
        txtParam->setPlainText(deletionSummary(m_counted.name, m_counted.documents.count));
    } else if (page() == u"NumSklad") {
        ShowNumberExamples();
    } else if (page() == u"Sprawdz") {
        WizardSummary p;
        // The same read that insertRegister() makes later, so the summary and the new row are
        // taken from the same controls.
        p.params = registerControls().read(fraSposob->numberTemplate());
        p.kindText = cmbRodzaj->ItemText();
        p.usersText = tickedTexts(*lstIndoso);
        p.part2Code = fraSposob->part2()->Value().toString();
        p.part2Text = fraSposob->part2()->ItemText();
        p.part3Code = fraSposob->part3()->Value().toString();
        p.part3Text = fraSposob->part3()->ItemText();
        p.numberText = fraSposob->text()->text();
        p.statusText = cmbIndstt->ItemText();
        txtParam->setPlainText(creationSummary(p));
    }
}

void kreRejter::createRegister()
{
    if (insertRegister())
        finishPages(txtKoniec, QStringLiteral("Rejestr o nazwie: ") + txtNazwa->text()
                                   + QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z "
                                                    "menu Narzędzia polecenie Parametry rejestru..."));
    if (page() == u"Koniec")
        cmdAnuluj->setFocus();
}

void kreRejter::deleteRegister()
{
    // Copied before the deletion, which is handed a pointer to m_counted; the closing text needs
    // the name afterwards.
    const QString name = m_counted.name;
    if (UsunRejestr(m_counted.id))
        finishPages(txtKoniec, QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
    if (page() == u"Koniec")
        cmdAnuluj->setFocus();
}

// True means that the row has been created and refreshRegisters() has run. In the other cases
// nothing is refreshed and the wizard stays on its page for another try.
bool kreRejter::insertRegister()
{
    const SchedulerRegisterParams p = registerControls().read(fraSposob->numberTemplate());
    // Declared outside the lambda because a retry runs it again; the last attempt's outcome is the
    // one judged below.
    CreationResult result;
    try {
        // Another user's write lock offers "Ponów"; given up, the wizard stays where it is.
        if (!core::retryWhileLocked(*m_s.dialogs, kWindowTitle, [&] {
                result = createSchedulerRegister(*m_s.database, p, checkAgainstSchema(*m_s.dialogs));
            }))
            return false;
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(kWindowTitle + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result.result == Creation::NameTaken) {
        info(QStringLiteral("Rejestr o nazwie: ") + p.nazwa
             + QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
        return false;
    }
    // Any other outcome ends without a message from here; the row check was given the dialogs
    // itself.
    if (result.result != Creation::Created)
        return false;
    refreshRegisters();
    if (m_s.state)
        m_s.state->ZmianaTerRejestr();
    return true;
}

// Deletes in the database first and tidies the windows only after success, so a refused or failed
// deletion leaves them as they were.
bool kreRejter::UsunRejestr(qint32 indrte)
{
    try {
        SchedulerDelete deleted = SchedulerDelete::Done;
        // m_counted goes along so that the deletion can be held against what the user saw on the
        // summary page; a register that no longer matches comes back as NotAsCounted.
        if (!core::retryWhileLocked(*m_s.dialogs, kWindowTitle,
                                    [&] { deleted = deleteSchedulerRegister(*m_s.database, indrte, &m_counted); }))
            return false;
        if (deleted == SchedulerDelete::NotAsCounted) {
            registerNotAsCounted();
            return false;
        }
        // checkPage() has already asked about closed months, but a month can be closed while the
        // summary page is open, so the answer is needed again here.
        if (deleted == SchedulerDelete::ClosedMonth) {
            info(closedNotesDeleteMessage());
            return false;
        }
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(kWindowTitle + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // An open note of the deleted register can no longer be saved: it closes without a question.
    if (m_s.windows) {
        // Only an editor on this register is closed; one that shows a note of another register
        // stays open.
        if (auto *editor = m_s.windows->findAs<dokKVTER>(QStringLiteral("dokKVTER")); editor && editor->aktRejestr() == indrte) {
            editor->setbZmiana(false);
            editor->close();
        }
    }
    refreshRegisters();
    if (m_s.state)
        m_s.state->OdczytTerRejestr();
    if (m_s.windows) {
        if (auto *durations = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVTER")))
            durations->KarRefresh(false);
        if (QWidget *calendar = m_s.windows->find(QStringLiteral("karTETER"))) {
            // Drawing is held back during the refresh and released after it, so the calendar is
            // not repainted halfway. It is looked up as a plain QWidget, hence the separate cast
            // for KarRefresh().
            calendar->setUpdatesEnabled(false);
            if (auto *k = dynamic_cast<shell::Kartoteka *>(calendar))
                k->KarRefresh(false);
            calendar->setUpdatesEnabled(true);
        }
    }
    return true;
}

void kreRejter::refreshRegisters()
{
    // The main window's chooser keeps the register it holds; every control bound to the
    // registers (the wizard's own list among them) reads them again.
    if (m_s.state)
        m_s.state->WypelnijTerRejestry();
    if (m_s.windows && m_s.state)
        lists::ComboRefreshBySlownik(QStringLiteral("SWRTE"), *m_s.windows, *m_s.state);
    // The creation or deletion is complete by now, so a failing read of this list must not make it
    // look failed; errors of other kinds still go up to the caller.
    try {
        lstRejestry->Refresh();
    } catch (const db::Error &) {
        // The list only shows the names taken; a creation checks the name in the database.
    }
}

// Hands the chosen register over to the parameters dialog and ends the wizard once that dialog
// closes. checkPage() refuses an empty choice, which toInt() would turn into 0.
void kreRejter::modify()
{
    const qint32 id = cmbRejestrMod->Value().toInt();
    if (m_s.windows) {
        // One parameters window at a time: an open one is closed first, and if it declines to
        // close, the wizard stays as it was.
        if (QWidget *open = m_s.windows->find(QStringLiteral("dlgParRejTer"))) {
            if (!open->close())
                return;
            // Closing does not have to destroy the window at once, so its entry is taken out by
            // hand before a new one is added under the same name.
            m_s.windows->remove(open);
        }
    }
    // The parent is the wizard's own parent, because the wizard is hidden while the dialog runs
    // and ends after it.
    QWidget *window = m_s.createWindow ? m_s.createWindow(QStringLiteral("dlgParRejTer"), parentWidget()) : nullptr;
    auto *dialog = qobject_cast<QDialog *>(window);
    auto *params = dynamic_cast<shell::RegisterParamsDialog *>(window);
    // The window must be both a QDialog and a RegisterParamsDialog. Without a factory, window is
    // null and deleting it does nothing; a window of another type is freed here. Either way the
    // wizard stays open.
    if (!dialog || !params) {
        delete window;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_s.windows)
        m_s.windows->add(QStringLiteral("dlgParRejTer"), dialog);
    // The number is set first, so that RejestrChange() finds the chosen register in place.
    params->setNumRejestr(id);
    params->RejestrChange();
    hide();
    dialog->setModal(true);
    // exec() returns when the dialog is closed, and with WA_DeleteOnClose the object is gone by
    // then: dialog, params and window must not be touched below.
    dialog->exec();
    // Ends the wizard as accepted, whatever exec() returned.
    done(QDialog::Accepted);
}

}  // namespace kv::scheduler
