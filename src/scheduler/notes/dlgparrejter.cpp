#include "scheduler/notes/dlgparrejter.h"

#include "core/basedb.h"
#include "core/currentuser.h"
#include "lists/formhelpers.h"
#include "lists/slownik.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "scheduler/notes/odroczonekomunikaty.h"
#include "scheduler/notes/polegodziny.h"
#include "scheduler/notes/sprawdzwiersz.h"
#include "shell/numbering.h"
#include "shell/workingstate.h"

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

const QString kTytul = QStringLiteral("Parametry rejestru terminarza");

// The users who may see a register: active administrators and the users of this program.
const QString kUzytkownicy = QStringLiteral(
    "SELECT dboso.Indoso, IFNULL(dboso.Nazwisko, '') || ' ' || IFNULL(dboso.Imie, '') FROM dboso "
    "WHERE dboso.Aktywny <> 0 AND (dboso.Admin <> 0 OR EXISTS "
    "(SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND dbupr.Indprg = ?)) "
    "ORDER BY dboso.Nazwisko, dboso.Imie");

QLabel *etykieta(const QString &tekst, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(tekst);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLabel *uwaga(const QString &tekst)
{
    auto *l = new QLabel(tekst);
    l->setWordWrap(true);
    return l;
}

void czesciNumeru(controls::DrvCombo *combo)
{
    combo->Clear();
    combo->AddEntry(QString(), QStringLiteral("(brak)"));
    combo->AddEntry(QStringLiteral("/Miesiąc"), QStringLiteral("Miesiąc"));
    combo->AddEntry(QStringLiteral("/Rok[2]"), QStringLiteral("Rok [2]"));
    combo->AddEntry(QStringLiteral("/Rok[4]"), QStringLiteral("Rok [4]"));
    combo->setValue(QVariant());
}

}  // namespace

dlgParRejTer::dlgParRejTer(const SrodowiskoTerminarza &srodowisko, QWidget *parent)
    : QDialog(parent), m_s(srodowisko)
{
    setObjectName(QStringLiteral("dlgParRejTer"));
    setWindowTitle(kTytul);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtNazdzial = new QLineEdit;
    txtNazdzial->setMaxLength(20);
    tabRej = new QTabWidget;
    tabRej->addTab(stronaOgolne(), QStringLiteral("Ogólne"));
    tabRej->addTab(stronaNumeracja(), QStringLiteral("Numeracja"));
    tabRej->addTab(stronaUstawienia(), QStringLiteral("Ustawienia początkowe"));
    tabRej->addTab(stronaPodklad(), QStringLiteral("Rejestr podkładowy"));

    cmdZapisz = new QPushButton(QStringLiteral("OK"));
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"));
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"));
    cmdZapisz->setDefault(true);
    cmdZapisz->setAutoDefault(true);
    cmdZamknij->setAutoDefault(false);
    cmdZastosuj->setAutoDefault(false);
    cmdZastosuj->setEnabled(false);

    auto *nazwa = new QHBoxLayout;
    nazwa->addWidget(etykieta(QStringLiteral("Nazwa rejestru"), txtNazdzial));
    nazwa->addWidget(txtNazdzial, 1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch(1);
    przyciski->addWidget(cmdZapisz);
    przyciski->addWidget(cmdZamknij);
    przyciski->addWidget(cmdZastosuj);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(nazwa);
    uklad->addWidget(tabRej, 1);
    uklad->addLayout(przyciski);

    setTabOrder(txtNazdzial, tabRej);
    polacz();
    Load();
}

QWidget *dlgParRejTer::stronaOgolne()
{
    auto *strona = new QWidget;
    cmbRodzaj = new controls::DrvCombo;
    cmbRodzaj->setNullstring(QString());
    lstIndoso = new controls::DrvListCheck;
    lstIndoso->setSlownik(QStringLiteral("DBOSO"));
    txtGodzod = new PoleGodziny({.dopelnijMinute = true, .koniecDnia = false});
    txtGodzdo = new PoleGodziny({.dopelnijMinute = true, .koniecDnia = true});
    txtGodzodstep = new PoleGodziny({.dopelnijMinute = true, .koniecDnia = false});
    txtWysWiersza = new controls::DrvUpDown;
    txtWysWiersza->setRange(5, 100);
    txtWysWiersza->setValue(5);
    txtWysWiersza->setMaxlength(3);

    auto *siatka = new QHBoxLayout;
    siatka->addWidget(etykieta(QStringLiteral("Rysuj siatkę terminarza od [godz:min]"), txtGodzod));
    siatka->addWidget(txtGodzod);
    siatka->addWidget(etykieta(QStringLiteral("do"), txtGodzdo));
    siatka->addWidget(txtGodzdo);
    siatka->addWidget(etykieta(QStringLiteral("co"), txtGodzodstep));
    siatka->addWidget(txtGodzodstep);
    siatka->addStretch(1);
    auto *wysokosc = new QHBoxLayout;
    wysokosc->addWidget(etykieta(QStringLiteral("Minimalna wysokość pola siatki"), txtWysWiersza));
    wysokosc->addWidget(txtWysWiersza);
    wysokosc->addWidget(new QLabel(QStringLiteral("mm")));
    wysokosc->addStretch(1);

    auto *uklad = new QGridLayout(strona);
    uklad->addWidget(etykieta(QStringLiteral("Rodzaj rejestru"), cmbRodzaj), 0, 0);
    uklad->addWidget(cmbRodzaj, 0, 1);
    uklad->addWidget(etykieta(QStringLiteral("Użytkownicy terminarza"), lstIndoso), 1, 0, Qt::AlignTop);
    uklad->addWidget(lstIndoso, 1, 1);
    uklad->addWidget(uwaga(QStringLiteral("(zaznacz użytkowników, którzy będą mieli dostęp do rejestru, definicja "
                                          "użytkowników: menu Baza, polecenie Użytkownicy, zakładka Użytkownicy Bazy "
                                          "oraz Użytkownicy programu.)")),
                     2, 1);
    uklad->addLayout(siatka, 3, 0, 1, 2);
    uklad->addLayout(wysokosc, 4, 0, 1, 2);
    uklad->setColumnStretch(1, 1);
    return strona;
}

QWidget *dlgParRejTer::stronaNumeracja()
{
    auto *strona = new QWidget;
    fraCiaglosc = new QGroupBox(QStringLiteral("Ciągłość numeracji"));
    obNumMiesieczna = new QRadioButton(QStringLiteral("Miesięczna"));
    obNumRoczna = new QRadioButton(QStringLiteral("Roczna"));
    obNumRoczna->setChecked(true);
    auto *ciaglosc = new QVBoxLayout(fraCiaglosc);
    ciaglosc->addWidget(obNumMiesieczna);
    ciaglosc->addWidget(obNumRoczna);

    cbNumAuto = new QCheckBox(QStringLiteral("Numeruj automatycznie"));
    fraSposob = new QGroupBox(QStringLiteral("Postać numeru"));
    cmbNumS1 = new controls::DrvCombo;
    cmbNumS2 = new controls::DrvCombo;
    cmbNumS3 = new controls::DrvCombo;
    for (controls::DrvCombo *c : {cmbNumS1, cmbNumS2, cmbNumS3})
        c->setNullstring(QString());
    txtNumPo = new QLineEdit;
    txtNumPo->setMaxLength(5);
    auto *sposob = new QGridLayout(fraSposob);
    sposob->addWidget(etykieta(QStringLiteral("Składnik 1"), cmbNumS1), 0, 0);
    sposob->addWidget(etykieta(QStringLiteral("Składnik 2"), cmbNumS2), 0, 1);
    sposob->addWidget(etykieta(QStringLiteral("Składnik 3"), cmbNumS3), 0, 2);
    sposob->addWidget(etykieta(QStringLiteral("Tekst"), txtNumPo), 0, 3);
    sposob->addWidget(cmbNumS1, 1, 0);
    sposob->addWidget(cmbNumS2, 1, 1);
    sposob->addWidget(cmbNumS3, 1, 2);
    sposob->addWidget(txtNumPo, 1, 3);
    cbNumEdycja = new QCheckBox(QStringLiteral("Zezwól na zmianę numeru przez użytkownika"));

    auto *uklad = new QVBoxLayout(strona);
    uklad->addWidget(fraCiaglosc);
    uklad->addWidget(cbNumAuto);
    uklad->addWidget(fraSposob);
    uklad->addWidget(cbNumEdycja);
    uklad->addWidget(new QLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów")));
    uklad->addStretch(1);
    return strona;
}

QWidget *dlgParRejTer::stronaUstawienia()
{
    auto *strona = new QWidget;
    cmbIndstt = new controls::DrvCombo;
    cmbIndstt->setSlownik(QStringLiteral("SWSTT"));
    cmbIndrnt = new controls::DrvCombo;
    cmbIndrnt->setSlownik(QStringLiteral("SWRNT"));
    cmbStartctn = new controls::DrvCombo;
    for (controls::DrvCombo *c : {cmbIndstt, cmbIndrnt, cmbStartctn}) {
        c->setCanbenull(true);
        c->setNullstring(QStringLiteral("(brak)"));
    }
    cmbIndstt->setSql(QStringLiteral("SELECT Indstt, nazwa FROM swstt ORDER BY nazwa"));
    cmbIndrnt->setSql(QStringLiteral("SELECT Indrnt, nazwa FROM swrnt ORDER BY nazwa"));

    auto *czas = new QHBoxLayout;
    czas->addWidget(cmbStartctn);
    czas->addWidget(new QLabel(QStringLiteral("gg:mm")));
    czas->addStretch(1);
    auto *uklad = new QGridLayout(strona);
    uklad->addWidget(etykieta(QStringLiteral("Status notatki"), cmbIndstt), 0, 0);
    uklad->addWidget(cmbIndstt, 0, 1);
    uklad->addWidget(etykieta(QStringLiteral("Rodzaj notatki"), cmbIndrnt), 1, 0);
    uklad->addWidget(cmbIndrnt, 1, 1);
    uklad->addWidget(etykieta(QStringLiteral("Czas trwania notatki"), cmbStartctn), 2, 0);
    uklad->addLayout(czas, 2, 1);
    uklad->addWidget(uwaga(QStringLiteral("Czas trwania notatki powinien być równy wielokrotności godzinowej skali "
                                          "siatki - wartość pola co (zakładka Ogólne, Rysuj siatkę terminarza co)")),
                     3, 0, 1, 2);
    uklad->addWidget(uwaga(QStringLiteral("Uwaga!\nPole Rodzaj rejestru oraz niektóre pola zakładki Numeracja mogą "
                                          "zostać zmienione tylko wtedy, gdy kartoteka nie zawiera notatek (jest "
                                          "pusta).")),
                     4, 0, 1, 2);
    uklad->setRowStretch(5, 1);
    uklad->setColumnStretch(1, 1);
    return strona;
}

QWidget *dlgParRejTer::stronaPodklad()
{
    auto *strona = new QWidget;
    cmbPodklad = new controls::DrvCombo;
    cmbPodklad->setCanbenull(true);
    cmbPodklad->setNullstring(QStringLiteral("(brak)"));
    kolPodklad = new controls::DrvColor;
    kolPodklad->setValue(QStringLiteral("1"));
    auto *uklad = new QGridLayout(strona);
    uklad->addWidget(etykieta(QStringLiteral("Nazwa rejestru podkładowego"), cmbPodklad), 0, 0);
    uklad->addWidget(cmbPodklad, 0, 1);
    uklad->addWidget(etykieta(QStringLiteral("Kolor tła notatek"), kolPodklad), 1, 0);
    uklad->addWidget(kolPodklad, 1, 1);
    uklad->addWidget(uwaga(QStringLiteral("Uwaga!\nRejestr podkładowy wyświetlany jest w siatce terminarza. Jako "
                                          "rejestr podkładowy należy wybierać rejestry publiczne lub z uprawnieniami "
                                          "dla większej liczby osób.")),
                     2, 0, 1, 2);
    uklad->setRowStretch(3, 1);
    uklad->setColumnStretch(1, 1);
    return strona;
}

void dlgParRejTer::polacz()
{
    connect(cmbRodzaj, &controls::DrvCombo::valueChanged, this, &dlgParRejTer::ZmianaRodzaju);
    connect(lstIndoso, &controls::DrvListCheck::valueChanged, this, &dlgParRejTer::zmiana);
    for (QRadioButton *b : {obNumMiesieczna, obNumRoczna})
        connect(b, &QRadioButton::clicked, this, &dlgParRejTer::zmiana);
    for (QCheckBox *b : {cbNumAuto, cbNumEdycja})
        connect(b, &QCheckBox::clicked, this, &dlgParRejTer::zmiana);
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtGodzod), static_cast<QLineEdit *>(txtGodzdo),
                         static_cast<QLineEdit *>(txtGodzodstep), txtNumPo})
        connect(e, &QLineEdit::textChanged, this, &dlgParRejTer::zmiana);
    for (PoleGodziny *g : {txtGodzod, txtGodzdo, txtGodzodstep})
        connect(g, &PoleGodziny::zatwierdzono, this, &dlgParRejTer::zmiana);
    connect(txtGodzodstep, &PoleGodziny::zatwierdzono, this, &dlgParRejTer::WypelnijCzasTrwania);
    for (controls::DrvCombo *c : {cmbNumS2, cmbNumS3, cmbIndstt, cmbIndrnt, cmbPodklad})
        connect(c, &controls::DrvCombo::valueChanged, this, &dlgParRejTer::zmiana);
    connect(txtWysWiersza, &QSpinBox::valueChanged, this, &dlgParRejTer::zmiana);
    connect(kolPodklad, &controls::DrvColor::valueChanged, this, &dlgParRejTer::zmiana);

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

QString dlgParRejTer::symbol() const { return m_s.uzytkownik ? m_s.uzytkownik->Indoso : QString(); }

void dlgParRejTer::enable(QWidget *control, bool on)
{
    lists::ControlEnable(*control, on, m_s.kolorTla ? m_s.kolorTla() : QStringLiteral("1"));
}

void dlgParRejTer::Load()
{
    cmbRodzaj->setSql(QStringLiteral("LIST P;Publiczny|U;Użytkownika"));
    cmbRodzaj->Refresh();
    lstIndoso->setDatabase(m_s.baza);
    lstIndoso->setSql(kUzytkownicy, {QStringLiteral("KV")});
    try {
        lstIndoso->Refresh();
    } catch (const db::Error &) {
        // the list stays empty; the users can still be chosen after the next opening
    }
    kolPodklad->setValue(QString::number(m_s.stan ? m_s.stan->TerRejestr.TerPodKolor : 1));
    enable(cmbNumS1, false);
    cmbNumS1->Clear();
    cmbNumS1->AddEntry(QStringLiteral("Numer"), QStringLiteral("Numer"));
    cmbNumS1->setValue(QStringLiteral("Numer"));
    czesciNumeru(cmbNumS2);
    czesciNumeru(cmbNumS3);
    cbNumAuto->setChecked(true);
    cbNumAuto->setEnabled(false);
    for (controls::DrvCombo *c : {cmbIndstt, cmbIndrnt}) {
        c->setDatabase(m_s.baza);
        try {
            c->Refresh();
        } catch (const db::Error &) {
        }
    }
}

void dlgParRejTer::RejestrChange()
{
    txtNazdzial->setText(m_s.stan ? m_s.stan->TerRejestr.nazwa : QString());
    LoadRegisterParams();
}

void dlgParRejTer::BaseChange()
{
    Load();
    RejestrChange();
}

void dlgParRejTer::LoadRegisterParams()
{
    db::Database &baza = *m_s.baza;
    // The background register and its colour: the current user's, for the register shown.
    try {
        cmbPodklad->Clear();
        for (const RejestrNaLiscie &r : rejestryPodkladowe(baza, m_numRejestr, symbol()))
            cmbPodklad->AddEntry(r.id, r.nazwa);
        const qint32 podklad =
            core::BaseParRead(baza, kluczTerPodRejestr(m_numRejestr, symbol()), QStringLiteral("0")).toInt();
        cmbPodklad->setValue(podklad > 0 ? QVariant(podklad) : QVariant());
        kolPodklad->setValue(core::BaseParRead(baza, kluczTerPodKolor(m_numRejestr, symbol()), QStringLiteral("1")));
    } catch (const db::Error &) {
    }
    std::optional<ParametryRejestruTer> p;
    try {
        p = wczytajRejestrTer(baza, m_numRejestr);
    } catch (const db::Error &) {
    }
    if (p)
        pokazRejestr(*p);
    cmdZastosuj->setEnabled(false);
    qint32 notatek = 0;
    zablokuj(shell::PustaKartoteka(baza, shell::RegisterKind::Scheduler, m_numRejestr, notatek));
}

void dlgParRejTer::pokazRejestr(const ParametryRejestruTer &p)
{
    cmbRodzaj->setValue(p.rodzaj);
    ZmianaRodzaju();
    lstIndoso->setValue(p.rodzaj == u"P" ? QString::fromUtf16(kWszyscy) : p.indoso);
    txtNazdzial->setText(p.nazwa);
    txtGodzod->ustaw(p.godzOd);
    txtGodzdo->ustaw(p.godzDo);
    txtGodzodstep->ustaw(p.godzKrok);
    txtWysWiersza->setValue(p.wysWiersza);
    cbNumAuto->setChecked(p.numAuto);
    cbNumEdycja->setChecked(p.numEdycja);
    cmbNumS2->setValue(QVariant());
    cmbNumS3->setValue(QVariant());
    txtNumPo->clear();
    const shell::NumerSzablonCzesci czesci = shell::NumerSzablonPodziel(p.numSzablon);
    if (czesci.second)
        cmbNumS2->setValue(*czesci.second);
    if (czesci.third)
        cmbNumS3->setValue(*czesci.third);
    if (czesci.text)
        txtNumPo->setText(*czesci.text);
    obNumMiesieczna->setChecked(p.numMiesieczna);
    obNumRoczna->setChecked(!p.numMiesieczna);
    cmbIndstt->setValue(p.startStt ? QVariant(*p.startStt) : QVariant());
    cmbIndrnt->setValue(p.startRnt ? QVariant(*p.startRnt) : QVariant());
    WypelnijCzasTrwania();
    cmbStartctn->setItemText(p.startCtn);
}

void dlgParRejTer::zablokuj(bool pusta)
{
    for (QWidget *w : {static_cast<QWidget *>(cmbRodzaj), static_cast<QWidget *>(cmbNumS2),
                       static_cast<QWidget *>(cmbNumS3), static_cast<QWidget *>(txtNumPo)})
        enable(w, pusta);
    fraCiaglosc->setEnabled(pusta);
    // A date part cut to the text box's five characters stays editable.
    const QString tekst = txtNumPo->text();
    if (tekst == u"Rok[2" || tekst == u"Rok[4" || tekst == u"Miesi")
        enable(txtNumPo, true);
}

void dlgParRejTer::ZmianaRodzaju()
{
    if (cmbRodzaj->Value().toString() == u"P") {
        lstIndoso->Clear();
        lstIndoso->AddEntry(QStringLiteral("--"), QStringLiteral("(wszyscy)"));
        lstIndoso->setValue(QString::fromUtf16(kWszyscy));
        enable(lstIndoso, false);
        return;
    }
    try {
        lstIndoso->Refresh();
    } catch (const db::Error &) {
    }
    enable(lstIndoso, true);
}

void dlgParRejTer::WypelnijCzasTrwania()
{
    cmbStartctn->Clear();
    for (const CzasTrwania &c : czasyTrwaniaStartowe(tekstNaGodziny(txtGodzodstep->text())))
        cmbStartctn->AddEntry(double(c.wartosc), c.tekst);
}

ParametryRejestruTer dlgParRejTer::zbierz() const
{
    ParametryRejestruTer p;
    p.nazwa = txtNazdzial->text();
    p.rodzaj = cmbRodzaj->Value().toString();
    p.indoso = lstIndoso->Value();
    p.godzOd = txtGodzod->text();
    p.godzDo = txtGodzdo->text();
    p.godzKrok = txtGodzodstep->text();
    p.wysWiersza = txtWysWiersza->Value();
    p.numAuto = cbNumAuto->isChecked();
    p.numEdycja = cbNumEdycja->isChecked();
    p.numSzablon = shell::NumerSzablonZloz(cmbNumS1->Value().toString(), cmbNumS2->Value().toString(),
                                           cmbNumS3->Value().toString(), txtNumPo->text());
    p.numMiesieczna = obNumMiesieczna->isChecked();
    if (!cmbIndstt->Value().isNull())
        p.startStt = cmbIndstt->Value().toInt();
    if (!cmbIndrnt->Value().isNull())
        p.startRnt = cmbIndrnt->Value().toInt();
    p.startCtn = cmbStartctn->ItemText();
    return p;
}

bool dlgParRejTer::Zapisz()
{
    for (PoleGodziny *g : {txtGodzod, txtGodzdo, txtGodzodstep})
        if (!g->zatwierdz())
            return false;
    ui::DialogService &dialogi = *m_s.dialogi;
    const ParametryRejestruTer p = zbierz();
    if (const std::optional<OdmowaRejestru> o = sprawdzRejestrTer(p)) {
        if (o->pole == PoleRejestru::NumS2)
            tabRej->setCurrentIndex(1);
        dialogi.message(o->tekst, QString(), ui::Buttons::Ok, ui::Icon::Information);
        QWidget *pole = o->pole == PoleRejestru::NumS2    ? static_cast<QWidget *>(cmbNumS2)
                        : o->pole == PoleRejestru::GodzOd ? static_cast<QWidget *>(txtGodzod)
                        : o->pole == PoleRejestru::GodzDo ? static_cast<QWidget *>(txtGodzdo)
                                                          : static_cast<QWidget *>(txtGodzodstep);
        pole->setFocus();
        return false;
    }
    if (duzoOczekSiatki(p))
        dialogi.message(komunikatDuzoOczek(), QString(), ui::Buttons::Ok, ui::Icon::Information);

    ui::BusyCursor busy;
    db::Database &baza = *m_s.baza;
    WynikZapisuRejestru wynik;
    try {
        wynik = zapiszRejestrTer(baza, m_numRejestr, p, sprawdzWedlugSchematu(dialogi));
    } catch (const std::exception &) {
        busy.restore();
        if (m_s.zglosBlad)
            m_s.zglosBlad(kTytul + QStringLiteral(":Zapisz"));
        return false;
    }
    if (wynik.wynik == ZapisRejestru::Odmowa)
        dialogi.message(wynik.tekst, QString(), ui::Buttons::Ok, ui::Icon::Information);
    if (m_s.okna && m_s.stan)
        lists::ComboRefreshBySlownik(QStringLiteral("SWRTE"), *m_s.okna, *m_s.stan);
    const QVariant podklad = cmbPodklad->Value();
    core::BaseParSave(baza, kluczTerPodKolor(m_numRejestr, symbol()), kolPodklad->Value());
    core::BaseParSave(baza, kluczTerPodRejestr(m_numRejestr, symbol()),
                      QString::number(podklad.isNull() ? 0 : podklad.toInt()));
    busy.restore();
    if (m_s.stan && m_numRejestr == m_s.stan->TerRejestr.Indrte)
        m_s.stan->ZmianaTerRejestr();
    return wynik.wynik == ZapisRejestru::Zapisano;
}

}  // namespace kv::scheduler
