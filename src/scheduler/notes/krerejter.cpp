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
#include "scheduler/notes/godzinyminuty.h"
#include "scheduler/notes/kreatorrejestru.h"
#include "scheduler/notes/polegodziny.h"
#include "scheduler/notes/sprawdzwiersz.h"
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

const QString kTytulOkna = QStringLiteral("Zudidov rejestru terminarza");
const QString kDalejTekst = QStringLiteral(" Kliknij Dalej > aby przejść do następnej planszy.");
const QString kTytulStart = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego "
                                           "rejestru lub usunąć rejestr.") + kDalejTekst;
const QString kTytulNowy = QStringLiteral("Wprowadź nazwę nowego rejestru terminarzy.") + kDalejTekst;
const QString kTytulModyfikuj = QStringLiteral("Wybierz rejestr, którego parametry chcesz zmienić.") + kDalejTekst;
const QString kTytulUsun = QStringLiteral("Wybierz rejestr, który zostanie usunięty.") + kDalejTekst;
const QString kTytulDokumenty = QStringLiteral("Wybierz rodzaj oraz użytkownika rejestru.") + kDalejTekst;
const QString kTytulGodziny = QStringLiteral("Określ godziny siatki rejestru oraz rejestr podkładowy.") + kDalejTekst;
const QString kTytulCiaglosc = QStringLiteral("Określ ciągłość numeracji dokumentów w rejestrze.") + kDalejTekst;
const QString kTytulSklad = QStringLiteral("Określ budowę numeru dokumentu.") + kDalejTekst;
const QString kTytulPoczatkowe = QStringLiteral("Określ ustawienia początkowe dokumentu.") + kDalejTekst;
const QString kTytulSprawdz = QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr "
                                             "terminarzy.");
const QString kTytulSprawdzUsun = QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr "
                                                 "terminarzy.");
const QString kDalej = QStringLiteral("Dalej >");
const QString kWybierzRejestr = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");

QLabel *etykieta(const QString &tekst, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(tekst);
    l->setWordWrap(true);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

template <class T>
T *nazwany(T *widget, const QString &nazwa)
{
    widget->setObjectName(nazwa);
    return widget;
}

QVBoxLayout *strona(QStackedWidget *strony, const QString &nazwa)
{
    auto *w = nazwany(new QWidget, nazwa);
    auto *uklad = new QVBoxLayout(w);
    uklad->setContentsMargins(0, 0, 0, 0);
    strony->addWidget(w);
    return uklad;
}

controls::DrvCombo *wyborRejestru(const QString &nazwa)
{
    auto *c = nazwany(new controls::DrvCombo, nazwa);
    c->setSql(QStringLiteral("SELECT Indrte, nazwa FROM swrte ORDER BY nazwa"));
    c->setSlownik(QStringLiteral("SWRTE"));
    c->setCanbenull(true);
    c->setNullstring(QStringLiteral("(brak)"));
    return c;
}

controls::DrvCombo *wyborSlownika(const QString &nazwa, const QString &sql, const QString &slownik)
{
    auto *c = wyborRejestru(nazwa);
    c->setSql(sql);
    c->setSlownik(slownik);
    return c;
}

// The panel a page is shown on.
QString panel(const QString &plansza)
{
    if (plansza == u"Sprawdz" || plansza == u"SprawdzUsun")
        return QStringLiteral("pboxSprawdz");
    if (plansza == u"Poczatkowe")
        return QStringLiteral("pboxPocz");
    return QStringLiteral("pbox") + plansza;
}

}  // namespace

kreRejter::kreRejter(const SrodowiskoTerminarza &srodowisko, QWidget *parent) : QDialog(parent), m_s(srodowisko)
{
    setObjectName(QStringLiteral("kreRejter"));
    setWindowTitle(kTytulOkna);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    load();
}

void kreRejter::build()
{
    auto *zewn = new QVBoxLayout(this);
    auto *tresc = new QHBoxLayout;
    auto *rysunek = nazwany(new QFrame, QStringLiteral("imgRysunek"));
    rysunek->setFrameShape(QFrame::StyledPanel);
    rysunek->setFixedWidth(120);
    rysunek->setStyleSheet(QStringLiteral("background-color: #2f5f8f;"));
    tresc->addWidget(rysunek);
    auto *prawa = new QVBoxLayout;
    labTytul = nazwany(etykieta(QString()), QStringLiteral("labTytul"));
    labTytul->setMinimumHeight(48);
    prawa->addWidget(labTytul);
    m_strony = new QStackedWidget;
    prawa->addWidget(m_strony, 1);
    tresc->addLayout(prawa, 1);
    zewn->addLayout(tresc, 1);

    // Start
    QVBoxLayout *u = strona(m_strony, QStringLiteral("pboxStart"));
    u->addWidget(etykieta(QStringLiteral("Wybierz co chcesz zrobić?")));
    opNowy = nazwany(new QRadioButton(QStringLiteral("Utworzyć &nowy rejestr")), QStringLiteral("opNowy"));
    opNowy->setChecked(true);
    opModyfikuj = nazwany(new QRadioButton(QStringLiteral("&Modyfikować parametry rejestru")), QStringLiteral("opModyfikuj"));
    opUsun = nazwany(new QRadioButton(QStringLiteral("&Usunąć rejestr")), QStringLiteral("opUsun"));
    for (QRadioButton *b : {opNowy, opModyfikuj, opUsun})
        u->addWidget(b);
    u->addStretch();

    // Nowy
    u = strona(m_strony, QStringLiteral("pboxNowy"));
    txtNazwa = nazwany(new QLineEdit, QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(20);
    u->addWidget(etykieta(QStringLiteral("&Nazwa nowego rejestru np. Osobisty, Publiczny."), txtNazwa));
    u->addWidget(txtNazwa);
    lstRejestry = nazwany(new controls::DrvList, QStringLiteral("lstRejestry"));
    lstRejestry->setSql(QStringLiteral("SELECT Indrte, IFNULL(nazwa, '') || ' [' || IFNULL(Indoso, '') || ']' FROM swrte "
                                       "ORDER BY nazwa"));
    lstRejestry->setSlownik(QStringLiteral("SWRTE"));
    lstRejestry->setFocusPolicy(Qt::NoFocus);
    u->addWidget(etykieta(QStringLiteral("Rejestry istniejące w bazie")));
    u->addWidget(lstRejestry, 1);

    // Modyfikuj
    u = strona(m_strony, QStringLiteral("pboxModyfikuj"));
    u->addWidget(etykieta(QStringLiteral("Modyfikuj parametry rejestru")));
    cmbRejestrMod = wyborRejestru(QStringLiteral("cmbRejestrMod"));
    u->addWidget(etykieta(QStringLiteral("&Rejestr"), cmbRejestrMod));
    u->addWidget(cmbRejestrMod);
    u->addWidget(etykieta(QStringLiteral("Uwaga!")));
    u->addWidget(etykieta(QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu polecenia "
                                         ">Parametry rejestru< z menu <Narzędzia<.")));
    u->addStretch();

    // Usun
    u = strona(m_strony, QStringLiteral("pboxUsun"));
    u->addWidget(etykieta(QStringLiteral("Usuń rejestr")));
    cmbRejestrUsun = wyborRejestru(QStringLiteral("cmbRejestrUsun"));
    u->addWidget(etykieta(QStringLiteral("&Rejestr"), cmbRejestrUsun));
    u->addWidget(cmbRejestrUsun);
    u->addWidget(etykieta(QStringLiteral("Uwaga!")));
    u->addWidget(etykieta(QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się w "
                                         "rejestrze. Operacja jest nieodwracalna.")));
    u->addStretch();

    // Dokumenty
    u = strona(m_strony, QStringLiteral("pboxDokumenty"));
    cmbRodzaj = nazwany(new controls::DrvCombo, QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setNullstring(QString());
    cmbRodzaj->setSql(QStringLiteral("LIST P;Publiczny|U;Użytkownika"));
    u->addWidget(etykieta(QStringLiteral("&Rodzaj rejestru"), cmbRodzaj));
    u->addWidget(cmbRodzaj);
    lstIndoso = nazwany(new controls::DrvListCheck, QStringLiteral("lstIndoso"));
    lstIndoso->setSlownik(QStringLiteral("DBOSO"));
    u->addWidget(etykieta(QStringLiteral("&Użytkownicy rejestru"), lstIndoso));
    u->addWidget(lstIndoso, 1);

    // Godziny
    u = strona(m_strony, QStringLiteral("pboxGodziny"));
    auto *siatka = new QGroupBox(QStringLiteral("Siatka terminarza"));
    auto *g = new QGridLayout(siatka);
    txtGodzod = nazwany(new PoleGodziny({.dopelnijMinute = false, .koniecDnia = false}), QStringLiteral("txtGodzod"));
    txtGodzdo = nazwany(new PoleGodziny({.dopelnijMinute = false, .koniecDnia = true}), QStringLiteral("txtGodzdo"));
    txtGodzodstep = nazwany(new PoleGodziny({.dopelnijMinute = false, .koniecDnia = false}), QStringLiteral("txtGodzodstep"));
    g->addWidget(new QLabel(QStringLiteral("godz:min")), 0, 1);
    g->addWidget(etykieta(QStringLiteral("Rysuj siatkę od godziny"), txtGodzod), 1, 0);
    g->addWidget(txtGodzod, 1, 1);
    g->addWidget(etykieta(QStringLiteral("do godziny"), txtGodzdo), 2, 0);
    g->addWidget(txtGodzdo, 2, 1);
    g->addWidget(etykieta(QStringLiteral("Rysuj siatkę co (odstęp) "), txtGodzodstep), 3, 0);
    g->addWidget(txtGodzodstep, 3, 1);
    u->addWidget(siatka);
    auto *wysokosc = new QHBoxLayout;
    txtWysWiersza = nazwany(new controls::DrvUpDown, QStringLiteral("txtWysWiersza"));
    txtWysWiersza->setRange(5, 100);
    txtWysWiersza->setValue(5);
    txtWysWiersza->setMaxlength(3);
    auto *wysokoscEtykieta = new QLabel(QStringLiteral("Minimalna wysokość wiersza"));
    wysokoscEtykieta->setBuddy(txtWysWiersza);
    wysokosc->addWidget(wysokoscEtykieta);
    wysokosc->addWidget(txtWysWiersza);
    wysokosc->addWidget(new QLabel(QStringLiteral("mm")));
    wysokosc->addStretch();
    u->addLayout(wysokosc);
    u->addStretch();

    // NumCiaglosc
    u = strona(m_strony, QStringLiteral("pboxNumCiaglosc"));
    cbNumAuto = nazwany(new QCheckBox(QStringLiteral("Numeruj automatycznie")), QStringLiteral("cbNumAuto"));
    cbNumAuto->setChecked(true);
    cbNumAuto->setEnabled(false);
    cbNumEdycja = nazwany(new QCheckBox(QStringLiteral("Zezwól na zmianę numeru przez użytkownika")), QStringLiteral("cbNumEdycja"));
    u->addWidget(cbNumAuto);
    u->addWidget(cbNumEdycja);
    u->addWidget(etykieta(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów")));
    auto *ciaglosc = nazwany(new QGroupBox(QStringLiteral("Ciągłość numeracji")), QStringLiteral("fraCiaglosc"));
    auto *c = new QVBoxLayout(ciaglosc);
    obNumMiesieczna = nazwany(new QRadioButton(QStringLiteral("Miesięczna    1/01, 2/01, 1/02, 2/02, ...")),
                              QStringLiteral("obNumMiesieczna"));
    obNumRoczna = nazwany(new QRadioButton(QStringLiteral("Roczna         1/01, 2/01, 3/02, 4/02, ...")),
                          QStringLiteral("obNumRoczna"));
    obNumRoczna->setChecked(true);
    c->addWidget(obNumMiesieczna);
    c->addWidget(obNumRoczna);
    u->addWidget(ciaglosc);
    u->addStretch();

    // NumSklad
    u = strona(m_strony, QStringLiteral("pboxNumSklad"));
    fraSposob = nazwany(new registers::NumberForm, QStringLiteral("fraSposob"));
    u->addWidget(fraSposob);
    labPrzykNum = nazwany(etykieta(QStringLiteral("Przykład numeracji: ")), QStringLiteral("labPrzykNum"));
    u->addWidget(labPrzykNum);
    u->addStretch();

    // Poczatkowe
    u = strona(m_strony, QStringLiteral("pboxPocz"));
    u->addWidget(etykieta(QStringLiteral("Ustawienia początkowe dokumentu")));
    cmbIndstt = wyborSlownika(QStringLiteral("cmbIndstt"), QStringLiteral("SELECT Indstt, nazwa FROM swstt ORDER BY nazwa"),
                              QStringLiteral("SWSTT"));
    cmbIndrnt = wyborSlownika(QStringLiteral("cmbIndrnt"), QStringLiteral("SELECT Indrnt, nazwa FROM swrnt ORDER BY nazwa"),
                              QStringLiteral("SWRNT"));
    cmbStartctn = wyborSlownika(QStringLiteral("cmbStartctn"), QString(), QString());
    auto *pocz = new QGridLayout;
    pocz->addWidget(etykieta(QStringLiteral("&Status notatki"), cmbIndstt), 0, 0);
    pocz->addWidget(cmbIndstt, 0, 1);
    pocz->addWidget(etykieta(QStringLiteral("Rodzaj notatki"), cmbIndrnt), 1, 0);
    pocz->addWidget(cmbIndrnt, 1, 1);
    pocz->addWidget(etykieta(QStringLiteral("Czas trwania notatki"), cmbStartctn), 2, 0);
    pocz->addWidget(cmbStartctn, 2, 1);
    pocz->addWidget(new QLabel(QStringLiteral("gg:mm")), 2, 2);
    u->addLayout(pocz);
    u->addStretch();

    // Sprawdz, SprawdzUsun
    u = strona(m_strony, QStringLiteral("pboxSprawdz"));
    txtParam = nazwany(new QPlainTextEdit, QStringLiteral("txtParam"));
    txtParam->setReadOnly(true);
    u->addWidget(etykieta(QStringLiteral("Sprawdź ustawione parametry kreatora")));
    u->addWidget(txtParam, 1);

    // the closing page
    u = strona(m_strony, QStringLiteral("pboxKoniec"));
    txtKoniec = nazwany(new QPlainTextEdit, QStringLiteral("txtKoniec"));
    txtKoniec->setReadOnly(true);
    u->addWidget(txtKoniec, 1);

    const registers::WizardButtons przyciski = registers::addWizardButtons(this, zewn);
    cmdWstecz = przyciski.wstecz;
    cmdDalej = przyciski.dalej;
    cmdAnuluj = przyciski.anuluj;
    setMinimumSize(560, 400);

    connect(cmdDalej, &QPushButton::clicked, this, &kreRejter::cmdDalej_Click);
    connect(cmdWstecz, &QPushButton::clicked, this, &kreRejter::cmdWstecz_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbRodzaj, &controls::DrvCombo::valueChanged, this, &kreRejter::ZmianaRodzaju);
    connect(txtGodzodstep, &PoleGodziny::zatwierdzono, this, &kreRejter::WypelnijCzasTrwania);
    connect(fraSposob, &registers::NumberForm::changed, this, &kreRejter::ShowNumberExamples);
}

void kreRejter::load()
{
    ui::BusyCursor busy;
    pokaz(QStringLiteral("Start"), kTytulStart, false);
    try {
        for (controls::DrvCombo *combo : {cmbRejestrMod, cmbRejestrUsun, cmbIndstt, cmbIndrnt}) {
            combo->setDatabase(m_s.baza);
            combo->Refresh();
        }
        lstRejestry->setDatabase(m_s.baza);
        lstRejestry->Refresh();
        lstIndoso->setDatabase(m_s.baza);
        lstIndoso->setSql(QStringLiteral("SELECT Indoso, IFNULL(nazwisko, '') || ' ' || IFNULL(imie, '') FROM dboso "
                                         "ORDER BY nazwisko, imie"));
        cmbRodzaj->Refresh();
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(kTytulOkna + QStringLiteral(":Form_Load"));
    }
    txtGodzod->setText(QStringLiteral("8:00"));
    txtGodzdo->setText(QStringLiteral("16:00"));
    txtGodzodstep->setText(QStringLiteral("1:00"));
    WypelnijCzasTrwania();
    // The kind starts on "Publiczny": every user, none to choose.
    cmbRodzaj->setValue(QStringLiteral("P"));
    ZmianaRodzaju();
    fraSposob->showTemplate(QStringLiteral("Numer/Rok[2]"));
}

void kreRejter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_plansza == u"Nowy")
        txtNazwa->setFocus();
    else
        cmdDalej->setFocus();
}

void kreRejter::pokaz(const QString &plansza, const QString &tytul, bool wstecz)
{
    m_plansza = plansza;
    if (QWidget *w = m_strony->findChild<QWidget *>(panel(plansza)))
        m_strony->setCurrentWidget(w);
    labTytul->setText(tytul);
    cmdWstecz->setVisible(wstecz);
}

void kreRejter::info(const QString &tekst)
{
    m_s.dialogi->message(tekst, QString(), ui::Buttons::Ok, ui::Icon::Information);
}

void kreRejter::ZmianaRodzaju()
{
    const QString tlo = m_s.kolorTla ? m_s.kolorTla() : QString();
    if (cmbRodzaj->Value().toString() == u"P") {
        lstIndoso->Clear();
        lstIndoso->AddEntry(QStringLiteral("--"), QStringLiteral("(wszyscy)"));
        lstIndoso->setValue(QString::fromUtf16(kWszyscy));
        lists::ControlEnable(*lstIndoso, false, tlo);
        return;
    }
    try {
        lstIndoso->Refresh();
    } catch (const db::Error &) {
        lstIndoso->Clear();
    }
    lists::ControlEnable(*lstIndoso, true, tlo);
}

void kreRejter::WypelnijCzasTrwania()
{
    cmbStartctn->Clear();  // "(brak)" stays first
    for (const CzasTrwania &c : czasyTrwaniaStartowe(tekstNaGodziny(txtGodzodstep->text())))
        cmbStartctn->AddEntry(double(c.wartosc), c.tekst);
    cmbStartctn->setValue(QVariant());
}

void kreRejter::ShowNumberExamples()
{
    labPrzykNum->setText(przykladoweNumery(fraSposob->rawTemplate(), obNumMiesieczna->isChecked(), m_s.dzis()));
}

bool kreRejter::sprawdzPlansze()
{
    if (m_plansza == u"Modyfikuj" && cmbRejestrMod->Value().isNull()) {
        info(kWybierzRejestr);
        cmbRejestrMod->setFocus();
        return false;
    }
    if (m_plansza == u"Usun") {
        if (cmbRejestrUsun->Value().isNull()) {
            info(kWybierzRejestr);
            cmbRejestrUsun->setFocus();
            return false;
        }
        const qint32 id = cmbRejestrUsun->Value().toInt();
        // Notes of a closed month stay, as the card list keeps them: the register with them.
        std::optional<QString> odmowa;
        try {
            odmowa = odmowaUsunieciaRejestru(*m_s.baza, id);
        } catch (const std::exception &) {
            if (m_s.zglosBlad)
                m_s.zglosBlad(kTytulOkna + QStringLiteral(":UsunRejestr"));
            return false;
        }
        if (odmowa) {
            info(*odmowa);
            cmbRejestrUsun->setFocus();
            return false;
        }
        qint32 liczba = 0;
        if (!shell::PustaKartoteka(*m_s.baza, shell::RegisterKind::Scheduler, id, liczba)
            && m_s.dialogi->message(QStringLiteral("Rejestr zawiera notatki. Usunięcie rejestru spowoduje utratę notatek "
                                                   "należących do usuwanego rejestru. Operacja jest nieodwracalna. Usunąć "
                                                   "rejestr wraz z notatkami?."),
                                    QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
                   != ui::Button::Yes)
            return false;
        m_liczbaNotatek = liczba;
    }
    if (m_plansza == u"Nowy" && txtNazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        txtNazwa->setFocus();
        return false;
    }
    if (m_plansza == u"Godziny") {
        if (const std::optional<OdmowaRejestru> o =
                sprawdzGodzinyKreatora(txtGodzod->text(), txtGodzdo->text(), txtGodzodstep->text())) {
            info(o->tekst);
            (o->pole == PoleRejestru::GodzOd ? txtGodzod : o->pole == PoleRejestru::GodzDo ? txtGodzdo : txtGodzodstep)
                ->setFocus();
            return false;
        }
        ParametryRejestruTer p;
        p.godzOd = txtGodzod->text();
        p.godzDo = txtGodzdo->text();
        p.godzKrok = txtGodzodstep->text();
        if (duzoOczekSiatki(p))
            info(komunikatDuzoOczek());
    }
    if (m_plansza == u"NumSklad") {
        const QString czesci = fraSposob->shownParts();
        if (obNumMiesieczna->isChecked() && !czesci.contains(QStringLiteral("Miesiąc"), Qt::CaseInsensitive)) {
            info(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."));
            return false;
        }
        if (!czesci.contains(QStringLiteral("Rok"), Qt::CaseInsensitive)
            && m_s.dialogi->message(QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat "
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
    if (cmdDalej->isHidden() || !sprawdzPlansze())
        return;
    ui::BusyCursor busy;
    cmdDalej->setFocus();
    const QString z = m_plansza;
    if (z == u"Start") {
        if (opNowy->isChecked()) {
            pokaz(QStringLiteral("Nowy"), kTytulNowy);
            txtNazwa->setFocus();
        } else if (opModyfikuj->isChecked()) {
            pokaz(QStringLiteral("Modyfikuj"), kTytulModyfikuj);
            cmbRejestrMod->setFocus();
        } else {
            pokaz(QStringLiteral("Usun"), kTytulUsun);
            cmbRejestrUsun->setFocus();
        }
    } else if (z == u"Modyfikuj") {
        busy.restore();
        otworzParametry();
    } else if (z == u"Usun") {
        pokaz(QStringLiteral("SprawdzUsun"), kTytulSprawdzUsun);
        cmdDalej->setText(QStringLiteral("Usuń"));
        txtParam->setPlainText(podsumowanieUsuwania(cmbRejestrUsun->ItemText(), m_liczbaNotatek));
    } else if (z == u"Nowy") {
        pokaz(QStringLiteral("Dokumenty"), kTytulDokumenty);
        cmbRodzaj->setFocus();
    } else if (z == u"Dokumenty") {
        pokaz(QStringLiteral("Godziny"), kTytulGodziny);
        txtGodzod->setFocus();
    } else if (z == u"Godziny") {
        pokaz(QStringLiteral("NumCiaglosc"), kTytulCiaglosc);
    } else if (z == u"NumCiaglosc") {
        ShowNumberExamples();
        pokaz(QStringLiteral("NumSklad"), kTytulSklad);
    } else if (z == u"NumSklad") {
        pokaz(QStringLiteral("Poczatkowe"), kTytulPoczatkowe);
    } else if (z == u"Poczatkowe") {
        pokaz(QStringLiteral("Sprawdz"), kTytulSprawdz);
        cmdDalej->setText(QStringLiteral("Utwórz"));
        PodsumowanieKreatora p;
        p.nazwa = txtNazwa->text();
        p.rodzajTekst = cmbRodzaj->ItemText();
        p.indoso = lstIndoso->Value();
        p.godzOd = txtGodzod->text();
        p.godzDo = txtGodzdo->text();
        p.godzKrok = txtGodzodstep->text();
        p.numAuto = cbNumAuto->isChecked();
        p.numEdycja = cbNumEdycja->isChecked();
        p.czesc2Kod = fraSposob->part2()->Value().toString();
        p.czesc2Tekst = fraSposob->part2()->ItemText();
        p.czesc3Kod = fraSposob->part3()->Value().toString();
        p.czesc3Tekst = fraSposob->part3()->ItemText();
        p.tekstNumeru = fraSposob->text()->text();
        p.statusTekst = cmbIndstt->ItemText();
        txtParam->setPlainText(podsumowanieTworzenia(p));
    } else if (z == u"Sprawdz") {
        busy.restore();
        if (Utworz())
            koniec(QStringLiteral("Rejestr o nazwie: ") + txtNazwa->text()
                   + QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu Narzędzia "
                                    "polecenie Parametry rejestru..."));
    } else if (z == u"SprawdzUsun") {
        busy.restore();
        const QString nazwa = cmbRejestrUsun->ItemText();
        if (UsunRejestr(cmbRejestrUsun->Value().toInt()))
            koniec(QStringLiteral("Rejestr o nazwie: ") + nazwa + QStringLiteral(" został poprawnie usunięty. "));
    }
}

void kreRejter::cmdWstecz_Click()
{
    if (cmdWstecz->isHidden())
        return;
    ui::BusyCursor busy;
    const QString z = m_plansza;
    if (z == u"Nowy" || z == u"Modyfikuj" || z == u"Usun") {
        pokaz(QStringLiteral("Start"), kTytulStart, false);
    } else if (z == u"Dokumenty") {
        pokaz(QStringLiteral("Nowy"),
              QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr terminarzy. Wprowadź nazwę rejestru.") + kDalejTekst,
              false);
    } else if (z == u"Godziny") {
        pokaz(QStringLiteral("Dokumenty"), kTytulDokumenty);
        cmbRodzaj->setFocus();
    } else if (z == u"NumCiaglosc") {
        pokaz(QStringLiteral("Godziny"), kTytulGodziny);
        txtGodzod->setFocus();
    } else if (z == u"NumSklad") {
        pokaz(QStringLiteral("NumCiaglosc"), kTytulCiaglosc);
    } else if (z == u"Poczatkowe") {
        pokaz(QStringLiteral("NumSklad"), kTytulSklad);
    } else if (z == u"Sprawdz") {
        pokaz(QStringLiteral("Poczatkowe"), kTytulPoczatkowe);
        cmdDalej->setText(kDalej);
    } else if (z == u"SprawdzUsun") {
        pokaz(QStringLiteral("Usun"), kTytulUsun);
        cmdDalej->setText(kDalej);
    }
}

bool kreRejter::Utworz()
{
    ParametryRejestruTer p;
    p.nazwa = txtNazwa->text();
    p.rodzaj = cmbRodzaj->Value().toString();
    p.indoso = lstIndoso->Value();
    p.godzOd = txtGodzod->text();
    p.godzDo = txtGodzdo->text();
    p.godzKrok = txtGodzodstep->text();
    p.wysWiersza = txtWysWiersza->Value();
    p.numAuto = cbNumAuto->isChecked();
    p.numEdycja = cbNumEdycja->isChecked();
    p.numSzablon = fraSposob->numberTemplate();
    p.numMiesieczna = obNumMiesieczna->isChecked();
    if (!cmbIndstt->Value().isNull())
        p.startStt = cmbIndstt->Value().toInt();
    if (!cmbIndrnt->Value().isNull())
        p.startRnt = cmbIndrnt->Value().toInt();
    p.startCtn = cmbStartctn->ItemText();
    WynikUtworzenia wynik;
    try {
        ui::BusyCursor busy;
        wynik = utworzRejestrTer(*m_s.baza, p, sprawdzWedlugSchematu(*m_s.dialogi));
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(kTytulOkna + QStringLiteral(":Utwórz"));
        return false;
    }
    if (wynik.wynik == Utworzenie::NazwaZajeta) {
        info(QStringLiteral("Rejestr o nazwie: ") + p.nazwa
             + QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
        return false;
    }
    if (wynik.wynik != Utworzenie::Utworzono)
        return false;
    odswiezRejestry();
    if (m_s.stan)
        m_s.stan->ZmianaTerRejestr();
    return true;
}

bool kreRejter::UsunRejestr(qint32 indrte)
{
    try {
        ui::BusyCursor busy;
        usunRejestrTer(*m_s.baza, indrte);
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(kTytulOkna + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // An open note of the deleted register can no longer be saved: it closes without a question.
    if (m_s.okna) {
        if (auto *edytor = m_s.okna->findAs<dokKVTER>(QStringLiteral("dokKVTER")); edytor && edytor->aktRejestr() == indrte) {
            edytor->setbZmiana(false);
            edytor->close();
        }
    }
    odswiezRejestry();
    if (m_s.stan)
        m_s.stan->OdczytTerRejestr();
    if (m_s.okna) {
        if (auto *lista = m_s.okna->findAs<shell::Kartoteka>(QStringLiteral("karKVTER")))
            lista->KarRefresh(false);
        if (QWidget *kalendarz = m_s.okna->find(QStringLiteral("karTETER"))) {
            kalendarz->setUpdatesEnabled(false);
            if (auto *k = dynamic_cast<shell::Kartoteka *>(kalendarz))
                k->KarRefresh(false);
            kalendarz->setUpdatesEnabled(true);
        }
    }
    return true;
}

void kreRejter::odswiezRejestry()
{
    // The main window's chooser keeps the register it holds; every control bound to the
    // registers (the wizard's own list among them) reads them again.
    if (m_s.stan)
        m_s.stan->WypelnijTerRejestry();
    if (m_s.okna && m_s.stan)
        lists::ComboRefreshBySlownik(QStringLiteral("SWRTE"), *m_s.okna, *m_s.stan);
    try {
        lstRejestry->Refresh();
    } catch (const db::Error &) {
    }
}

void kreRejter::koniec(const QString &tekst)
{
    m_strony->setCurrentWidget(m_strony->findChild<QWidget *>(QStringLiteral("pboxKoniec")));
    labTytul->setText(QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora."));
    cmdWstecz->hide();
    cmdDalej->hide();
    cmdAnuluj->setText(QStringLiteral("Zamknij"));
    cmdAnuluj->setDefault(true);
    cmdAnuluj->setFocus();
    txtKoniec->setPlainText(tekst);
}

void kreRejter::otworzParametry()
{
    const qint32 id = cmbRejestrMod->Value().toInt();
    if (m_s.okna) {
        if (QWidget *otwarty = m_s.okna->find(QStringLiteral("dlgParRejTer"))) {
            if (!otwarty->close())
                return;
            m_s.okna->remove(otwarty);
        }
    }
    QWidget *okno = m_s.utworzOkno ? m_s.utworzOkno(QStringLiteral("dlgParRejTer"), parentWidget()) : nullptr;
    auto *dialog = qobject_cast<QDialog *>(okno);
    auto *parametry = dynamic_cast<shell::RegisterParamsDialog *>(okno);
    if (!dialog || !parametry) {
        delete okno;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_s.okna)
        m_s.okna->add(QStringLiteral("dlgParRejTer"), dialog);
    parametry->setNumRejestr(id);
    parametry->RejestrChange();
    hide();
    dialog->setModal(true);
    dialog->exec();
    done(QDialog::Accepted);
}

}  // namespace kv::scheduler
