#include "scheduler/notes/krerejter.h"

#include "lists/formhelpers.h"
#include "lists/slownik.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/formparts.h"
#include "registers/numberform/numberform.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/hours_minutes.h"
#include "scheduler/notes/register_wizard.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/row_check.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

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
const QString kNextText = QStringLiteral(" Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTitleStart = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego "
                                           "rejestru lub usunąć rejestr.") + kNextText;
const QString kTitleNew = QStringLiteral("Wprowadź nazwę nowego rejestru terminarzy.") + kNextText;
const QString kTitleModify = QStringLiteral("Wybierz rejestr, którego parametry chcesz zmienić.") + kNextText;
const QString kTitleDelete = QStringLiteral("Wybierz rejestr, który zostanie usunięty.") + kNextText;
const QString kTitleDocuments = QStringLiteral("Wybierz rodzaj oraz użytkownika rejestru.") + kNextText;
const QString kTitleHours = QStringLiteral("Określ godziny siatki rejestru oraz rejestr podkładowy.") + kNextText;
const QString kTitleContinuity = QStringLiteral("Określ ciągłość numeracji dokumentów w rejestrze.") + kNextText;
const QString kTitleParts = QStringLiteral("Określ budowę numeru dokumentu.") + kNextText;
const QString kTitleStart2 = QStringLiteral("Określ ustawienia początkowe dokumentu.") + kNextText;
const QString kTitleCheck = QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr "
                                             "terminarzy.");
const QString kTitleCheckDelete = QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr "
                                                 "terminarzy.");
const QString kNext = QStringLiteral("Dalej >");
const QString kChooseRegister = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");

QLabel *label(const QString &text, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

template <class T>
T *named(T *widget, const QString &nazwa)
{
    widget->setObjectName(nazwa);
    return widget;
}

QVBoxLayout *page(QStackedWidget *pages, const QString &nazwa)
{
    auto *w = named(new QWidget, nazwa);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(w);
    return layout;
}

controls::DrvCombo *registerChoice(const QString &nazwa)
{
    auto *c = named(new controls::DrvCombo, nazwa);
    c->setSql(QStringLiteral("SELECT Indrte, nazwa FROM swrte ORDER BY nazwa"));
    c->setSlownik(QStringLiteral("SWRTE"));
    c->setCanbenull(true);
    c->setNullstring(QStringLiteral("(brak)"));
    return c;
}

controls::DrvCombo *dictionaryChoice(const QString &nazwa, const QString &sql, const QString &slownik)
{
    auto *c = registerChoice(nazwa);
    c->setSql(sql);
    c->setSlownik(slownik);
    return c;
}

// The panel a page is shown on.
QString panel(const QString &board)
{
    if (board == u"Sprawdz" || board == u"SprawdzUsun")
        return QStringLiteral("pboxSprawdz");
    if (board == u"Poczatkowe")
        return QStringLiteral("pboxPocz");
    return QStringLiteral("pbox") + board;
}

}  // namespace

kreRejter::kreRejter(const SchedulerEnvironment &environment, QWidget *parent) : QDialog(parent), m_s(environment)
{
    setObjectName(QStringLiteral("kreRejter"));
    setWindowTitle(kWindowTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    load();
}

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
    m_pages = new QStackedWidget;
    right->addWidget(m_pages, 1);
    tresc->addLayout(right, 1);
    outer->addLayout(tresc, 1);

    // Start
    QVBoxLayout *u = page(m_pages, QStringLiteral("pboxStart"));
    u->addWidget(label(QStringLiteral("Wybierz co chcesz zrobić?")));
    opNowy = named(new QRadioButton(QStringLiteral("Utworzyć &nowy rejestr")), QStringLiteral("opNowy"));
    opNowy->setChecked(true);
    opModyfikuj = named(new QRadioButton(QStringLiteral("&Modyfikować parametry rejestru")), QStringLiteral("opModyfikuj"));
    opUsun = named(new QRadioButton(QStringLiteral("&Usunąć rejestr")), QStringLiteral("opUsun"));
    for (QRadioButton *b : {opNowy, opModyfikuj, opUsun})
        u->addWidget(b);
    u->addStretch();

    // Nowy
    u = page(m_pages, QStringLiteral("pboxNowy"));
    txtNazwa = named(new QLineEdit, QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(20);
    u->addWidget(label(QStringLiteral("&Nazwa nowego rejestru np. Osobisty, Publiczny."), txtNazwa));
    u->addWidget(txtNazwa);
    lstRejestry = named(new controls::DrvList, QStringLiteral("lstRejestry"));
    lstRejestry->setSql(QStringLiteral("SELECT Indrte, IFNULL(nazwa, '') || ' [' || IFNULL(Indoso, '') || ']' FROM swrte "
                                       "ORDER BY nazwa"));
    lstRejestry->setSlownik(QStringLiteral("SWRTE"));
    lstRejestry->setFocusPolicy(Qt::NoFocus);
    u->addWidget(label(QStringLiteral("Rejestry istniejące w bazie")));
    u->addWidget(lstRejestry, 1);

    // Modyfikuj
    u = page(m_pages, QStringLiteral("pboxModyfikuj"));
    u->addWidget(label(QStringLiteral("Modyfikuj parametry rejestru")));
    cmbRejestrMod = registerChoice(QStringLiteral("cmbRejestrMod"));
    u->addWidget(label(QStringLiteral("&Rejestr"), cmbRejestrMod));
    u->addWidget(cmbRejestrMod);
    u->addWidget(label(QStringLiteral("Uwaga!")));
    u->addWidget(label(QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu polecenia "
                                         ">Parametry rejestru< z menu <Narzędzia<.")));
    u->addStretch();

    // Usun
    u = page(m_pages, QStringLiteral("pboxUsun"));
    u->addWidget(label(QStringLiteral("Usuń rejestr")));
    cmbRejestrUsun = registerChoice(QStringLiteral("cmbRejestrUsun"));
    u->addWidget(label(QStringLiteral("&Rejestr"), cmbRejestrUsun));
    u->addWidget(cmbRejestrUsun);
    u->addWidget(label(QStringLiteral("Uwaga!")));
    u->addWidget(label(QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się w "
                                         "rejestrze. Operacja jest nieodwracalna.")));
    u->addStretch();

    // Dokumenty
    u = page(m_pages, QStringLiteral("pboxDokumenty"));
    cmbRodzaj = named(new controls::DrvCombo, QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setNullstring(QString());
    cmbRodzaj->setSql(QStringLiteral("LIST P;Publiczny|U;Użytkownika"));
    u->addWidget(label(QStringLiteral("&Rodzaj rejestru"), cmbRodzaj));
    u->addWidget(cmbRodzaj);
    lstIndoso = named(new controls::DrvListCheck, QStringLiteral("lstIndoso"));
    lstIndoso->setSlownik(QStringLiteral("DBOSO"));
    u->addWidget(label(QStringLiteral("&Użytkownicy rejestru"), lstIndoso));
    u->addWidget(lstIndoso, 1);

    // Godziny
    u = page(m_pages, QStringLiteral("pboxGodziny"));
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
    u = page(m_pages, QStringLiteral("pboxNumCiaglosc"));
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
    obNumRoczna->setChecked(true);
    c->addWidget(obNumMiesieczna);
    c->addWidget(obNumRoczna);
    u->addWidget(continuity);
    u->addStretch();

    // NumSklad
    u = page(m_pages, QStringLiteral("pboxNumSklad"));
    fraSposob = named(new registers::NumberForm, QStringLiteral("fraSposob"));
    u->addWidget(fraSposob);
    labPrzykNum = named(label(QStringLiteral("Przykład numeracji: ")), QStringLiteral("labPrzykNum"));
    u->addWidget(labPrzykNum);
    u->addStretch();

    // Poczatkowe
    u = page(m_pages, QStringLiteral("pboxPocz"));
    u->addWidget(label(QStringLiteral("Ustawienia początkowe dokumentu")));
    cmbIndstt = dictionaryChoice(QStringLiteral("cmbIndstt"), QStringLiteral("SELECT Indstt, nazwa FROM swstt ORDER BY nazwa"),
                              QStringLiteral("SWSTT"));
    cmbIndrnt = dictionaryChoice(QStringLiteral("cmbIndrnt"), QStringLiteral("SELECT Indrnt, nazwa FROM swrnt ORDER BY nazwa"),
                              QStringLiteral("SWRNT"));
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
    u = page(m_pages, QStringLiteral("pboxSprawdz"));
    txtParam = named(new QPlainTextEdit, QStringLiteral("txtParam"));
    txtParam->setReadOnly(true);
    u->addWidget(label(QStringLiteral("Sprawdź ustawione parametry kreatora")));
    u->addWidget(txtParam, 1);

    // the closing page
    u = page(m_pages, QStringLiteral("pboxKoniec"));
    txtKoniec = named(new QPlainTextEdit, QStringLiteral("txtKoniec"));
    txtKoniec->setReadOnly(true);
    u->addWidget(txtKoniec, 1);

    const registers::WizardButtons buttons = registers::addWizardButtons(this, outer);
    cmdWstecz = buttons.wstecz;
    cmdDalej = buttons.dalej;
    cmdAnuluj = buttons.anuluj;
    setMinimumSize(560, 400);

    connect(cmdDalej, &QPushButton::clicked, this, &kreRejter::cmdDalej_Click);
    connect(cmdWstecz, &QPushButton::clicked, this, &kreRejter::cmdWstecz_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbRodzaj, &controls::DrvCombo::valueChanged, this, &kreRejter::kindChanged);
    connect(txtGodzodstep, &HourBox::committed, this, &kreRejter::WypelnijCzasTrwania);
    connect(fraSposob, &registers::NumberForm::changed, this, &kreRejter::ShowNumberExamples);
}

void kreRejter::load()
{
    ui::BusyCursor busy;
    showAll(QStringLiteral("Start"), kTitleStart, false);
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
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(kWindowTitle + QStringLiteral(":Form_Load"));
    }
    txtGodzod->setText(QStringLiteral("8:00"));
    txtGodzdo->setText(QStringLiteral("16:00"));
    txtGodzodstep->setText(QStringLiteral("1:00"));
    WypelnijCzasTrwania();
    // The kind starts on "Publiczny": every user, none to choose.
    cmbRodzaj->setValue(QStringLiteral("P"));
    kindChanged();
    fraSposob->showTemplate(QStringLiteral("Numer/Rok[2]"));
}

void kreRejter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_board == u"Nowy")
        txtNazwa->setFocus();
    else
        cmdDalej->setFocus();
}

void kreRejter::showAll(const QString &board, const QString &title, bool previous)
{
    m_board = board;
    if (QWidget *w = m_pages->findChild<QWidget *>(panel(board)))
        m_pages->setCurrentWidget(w);
    labTytul->setText(title);
    cmdWstecz->setVisible(previous);
}

void kreRejter::info(const QString &text)
{
    m_s.dialogs->message(text, QString(), ui::Buttons::Ok, ui::Icon::Information);
}

void kreRejter::kindChanged()
{
    const QString back = m_s.lockedBackground ? m_s.lockedBackground() : QString();
    if (cmbRodzaj->Value().toString() == u"P") {
        lstIndoso->Clear();
        lstIndoso->AddEntry(QStringLiteral("--"), QStringLiteral("(wszyscy)"));
        lstIndoso->setValue(QString::fromUtf16(kEveryone));
        lists::ControlEnable(*lstIndoso, false, back);
        return;
    }
    try {
        lstIndoso->Refresh();
    } catch (const db::Error &) {
        lstIndoso->Clear();
    }
    lists::ControlEnable(*lstIndoso, true, back);
}

void kreRejter::WypelnijCzasTrwania()
{
    cmbStartctn->Clear();  // "(brak)" stays first
    for (const Duration &c : startDurations(textToHours(txtGodzodstep->text())))
        cmbStartctn->AddEntry(double(c.wartosc), c.text);
    cmbStartctn->setValue(QVariant());
}

void kreRejter::ShowNumberExamples()
{
    labPrzykNum->setText(exampleNumbers(fraSposob->rawTemplate(), obNumMiesieczna->isChecked(), m_s.clock->today()));
}

bool kreRejter::checkBoard()
{
    if (m_board == u"Modyfikuj" && cmbRejestrMod->Value().isNull()) {
        info(kChooseRegister);
        cmbRejestrMod->setFocus();
        return false;
    }
    if (m_board == u"Usun") {
        if (cmbRejestrUsun->Value().isNull()) {
            info(kChooseRegister);
            cmbRejestrUsun->setFocus();
            return false;
        }
        const qint32 id = cmbRejestrUsun->Value().toInt();
        // Notes of a closed month stay, as the card list keeps them: the register with them.
        std::optional<QString> refusal;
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
        qint32 count = 0;
        if (!shell::PustaKartoteka(*m_s.database, shell::RegisterKind::Scheduler, id, count)
            && m_s.dialogs->message(QStringLiteral("Rejestr zawiera notatki. Usunięcie rejestru spowoduje utratę notatek "
                                                   "należących do usuwanego rejestru. Operacja jest nieodwracalna. Usunąć "
                                                   "rejestr wraz z notatkami?."),
                                    QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
                   != ui::Button::Yes)
            return false;
        m_noteCount = count;
    }
    if (m_board == u"Nowy" && txtNazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        txtNazwa->setFocus();
        return false;
    }
    if (m_board == u"Godziny") {
        if (const std::optional<RegisterRefusal> o =
                checkWizardHours(txtGodzod->text(), txtGodzdo->text(), txtGodzodstep->text())) {
            info(o->text);
            (o->field == RegisterField::HourFrom ? txtGodzod : o->field == RegisterField::HourTo ? txtGodzdo : txtGodzodstep)
                ->setFocus();
            return false;
        }
        SchedulerRegisterParams p;
        p.hourFrom = txtGodzod->text();
        p.hourTo = txtGodzdo->text();
        p.hourStep = txtGodzodstep->text();
        if (tooManyGridCells(p))
            info(tooManyCellsMessage());
    }
    if (m_board == u"NumSklad") {
        const QString parts = fraSposob->shownParts();
        if (obNumMiesieczna->isChecked() && !parts.contains(QStringLiteral("Miesiąc"), Qt::CaseInsensitive)) {
            info(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."));
            return false;
        }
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

void kreRejter::cmdDalej_Click()
{
    if (cmdDalej->isHidden() || !checkBoard())
        return;
    ui::BusyCursor busy;
    cmdDalej->setFocus();
    const QString z = m_board;
    if (z == u"Start") {
        if (opNowy->isChecked()) {
            showAll(QStringLiteral("Nowy"), kTitleNew);
            txtNazwa->setFocus();
        } else if (opModyfikuj->isChecked()) {
            showAll(QStringLiteral("Modyfikuj"), kTitleModify);
            cmbRejestrMod->setFocus();
        } else {
            showAll(QStringLiteral("Usun"), kTitleDelete);
            cmbRejestrUsun->setFocus();
        }
    } else if (z == u"Modyfikuj") {
        busy.restore();
        openParams();
    } else if (z == u"Usun") {
        showAll(QStringLiteral("SprawdzUsun"), kTitleCheckDelete);
        cmdDalej->setText(QStringLiteral("Usuń"));
        txtParam->setPlainText(deletionSummary(cmbRejestrUsun->ItemText(), m_noteCount));
    } else if (z == u"Nowy") {
        showAll(QStringLiteral("Dokumenty"), kTitleDocuments);
        cmbRodzaj->setFocus();
    } else if (z == u"Dokumenty") {
        showAll(QStringLiteral("Godziny"), kTitleHours);
        txtGodzod->setFocus();
    } else if (z == u"Godziny") {
        showAll(QStringLiteral("NumCiaglosc"), kTitleContinuity);
    } else if (z == u"NumCiaglosc") {
        ShowNumberExamples();
        showAll(QStringLiteral("NumSklad"), kTitleParts);
    } else if (z == u"NumSklad") {
        showAll(QStringLiteral("Poczatkowe"), kTitleStart2);
    } else if (z == u"Poczatkowe") {
        showAll(QStringLiteral("Sprawdz"), kTitleCheck);
        cmdDalej->setText(QStringLiteral("Utwórz"));
        WizardSummary p;
        p.nazwa = txtNazwa->text();
        p.kindText = cmbRodzaj->ItemText();
        p.indoso = lstIndoso->Value();
        p.hourFrom = txtGodzod->text();
        p.hourTo = txtGodzdo->text();
        p.hourStep = txtGodzodstep->text();
        p.numAuto = cbNumAuto->isChecked();
        p.numEdycja = cbNumEdycja->isChecked();
        p.part2Code = fraSposob->part2()->Value().toString();
        p.part2Text = fraSposob->part2()->ItemText();
        p.part3Code = fraSposob->part3()->Value().toString();
        p.part3Text = fraSposob->part3()->ItemText();
        p.numberText = fraSposob->text()->text();
        p.statusText = cmbIndstt->ItemText();
        txtParam->setPlainText(creationSummary(p));
    } else if (z == u"Sprawdz") {
        busy.restore();
        if (Utworz())
            end(QStringLiteral("Rejestr o nazwie: ") + txtNazwa->text()
                   + QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu Narzędzia "
                                    "polecenie Parametry rejestru..."));
    } else if (z == u"SprawdzUsun") {
        busy.restore();
        const QString nazwa = cmbRejestrUsun->ItemText();
        if (UsunRejestr(cmbRejestrUsun->Value().toInt()))
            end(QStringLiteral("Rejestr o nazwie: ") + nazwa + QStringLiteral(" został poprawnie usunięty. "));
    }
}

void kreRejter::cmdWstecz_Click()
{
    if (cmdWstecz->isHidden())
        return;
    ui::BusyCursor busy;
    const QString z = m_board;
    if (z == u"Nowy" || z == u"Modyfikuj" || z == u"Usun") {
        showAll(QStringLiteral("Start"), kTitleStart, false);
    } else if (z == u"Dokumenty") {
        showAll(QStringLiteral("Nowy"),
              QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr terminarzy. Wprowadź nazwę rejestru.") + kNextText,
              false);
    } else if (z == u"Godziny") {
        showAll(QStringLiteral("Dokumenty"), kTitleDocuments);
        cmbRodzaj->setFocus();
    } else if (z == u"NumCiaglosc") {
        showAll(QStringLiteral("Godziny"), kTitleHours);
        txtGodzod->setFocus();
    } else if (z == u"NumSklad") {
        showAll(QStringLiteral("NumCiaglosc"), kTitleContinuity);
    } else if (z == u"Poczatkowe") {
        showAll(QStringLiteral("NumSklad"), kTitleParts);
    } else if (z == u"Sprawdz") {
        showAll(QStringLiteral("Poczatkowe"), kTitleStart2);
        cmdDalej->setText(kNext);
    } else if (z == u"SprawdzUsun") {
        showAll(QStringLiteral("Usun"), kTitleDelete);
        cmdDalej->setText(kNext);
    }
}

bool kreRejter::Utworz()
{
    SchedulerRegisterParams p;
    p.nazwa = txtNazwa->text();
    p.rodzaj = cmbRodzaj->Value().toString();
    p.indoso = lstIndoso->Value();
    p.hourFrom = txtGodzod->text();
    p.hourTo = txtGodzdo->text();
    p.hourStep = txtGodzodstep->text();
    p.rowHeightMm = txtWysWiersza->Value();
    p.numAuto = cbNumAuto->isChecked();
    p.numEdycja = cbNumEdycja->isChecked();
    p.numberTemplate = fraSposob->numberTemplate();
    p.numberMonthly = obNumMiesieczna->isChecked();
    if (!cmbIndstt->Value().isNull())
        p.startStatus = cmbIndstt->Value().toInt();
    if (!cmbIndrnt->Value().isNull())
        p.startKind = cmbIndrnt->Value().toInt();
    p.startDuration = cmbStartctn->ItemText();
    CreationResult result;
    try {
        ui::BusyCursor busy;
        result = createSchedulerRegister(*m_s.database, p, checkAgainstSchema(*m_s.dialogs));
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
    if (result.result != Creation::Created)
        return false;
    refreshRegisters();
    if (m_s.state)
        m_s.state->ZmianaTerRejestr();
    return true;
}

bool kreRejter::UsunRejestr(qint32 indrte)
{
    try {
        ui::BusyCursor busy;
        deleteSchedulerRegister(*m_s.database, indrte);
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(kWindowTitle + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // An open note of the deleted register can no longer be saved: it closes without a question.
    if (m_s.windows) {
        if (auto *editor = m_s.windows->findAs<dokKVTER>(QStringLiteral("dokKVTER")); editor && editor->aktRejestr() == indrte) {
            editor->setbZmiana(false);
            editor->close();
        }
    }
    refreshRegisters();
    if (m_s.state)
        m_s.state->OdczytTerRejestr();
    if (m_s.windows) {
        if (auto *lista = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVTER")))
            lista->KarRefresh(false);
        if (QWidget *calendar = m_s.windows->find(QStringLiteral("karTETER"))) {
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
    try {
        lstRejestry->Refresh();
    } catch (const db::Error &) {
    }
}

void kreRejter::end(const QString &text)
{
    m_board = QStringLiteral("Koniec");
    m_pages->setCurrentWidget(m_pages->findChild<QWidget *>(QStringLiteral("pboxKoniec")));
    labTytul->setText(QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora."));
    cmdWstecz->hide();
    cmdDalej->hide();
    cmdAnuluj->setText(QStringLiteral("Zamknij"));
    cmdAnuluj->setDefault(true);
    cmdAnuluj->setFocus();
    txtKoniec->setPlainText(text);
}

void kreRejter::openParams()
{
    const qint32 id = cmbRejestrMod->Value().toInt();
    if (m_s.windows) {
        if (QWidget *open = m_s.windows->find(QStringLiteral("dlgParRejTer"))) {
            if (!open->close())
                return;
            m_s.windows->remove(open);
        }
    }
    QWidget *window = m_s.createWindow ? m_s.createWindow(QStringLiteral("dlgParRejTer"), parentWidget()) : nullptr;
    auto *dialog = qobject_cast<QDialog *>(window);
    auto *params = dynamic_cast<shell::RegisterParamsDialog *>(window);
    if (!dialog || !params) {
        delete window;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_s.windows)
        m_s.windows->add(QStringLiteral("dlgParRejTer"), dialog);
    params->setNumRejestr(id);
    params->RejestrChange();
    hide();
    dialog->setModal(true);
    dialog->exec();
    done(QDialog::Accepted);
}

}  // namespace kv::scheduler
