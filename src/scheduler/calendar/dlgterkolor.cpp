#include "scheduler/calendar/dlgterkolor.h"

#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/updatesfrozen.h"
#include "scheduler/notes/terminarzustawienia.h"
#include "shell/kartoteka.h"
#include "shell/windowregistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSoundEffect>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv::scheduler {

namespace {

const QString kTytul = QStringLiteral("Parametry terminarza");
const QString kStatusy = QStringLiteral("SELECT indstt, nazwa FROM swstt ORDER BY nazwa");
const QString kRodzaje = QStringLiteral("SELECT indrnt, nazwa FROM swrnt ORDER BY nazwa");

QWidget *podpisany(const QString &tekst, QWidget *kontrolka)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(tekst);
    l->setBuddy(kontrolka);
    l->setWordWrap(true);
    v->addWidget(l);
    v->addWidget(kontrolka, 1);
    return w;
}

QString flaga(const QCheckBox *c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

bool bezKoloru(const QString &kod) { return kod.trimmed().isEmpty() || kod.trimmed() == u"0" || kod.trimmed() == u"1"; }

}  // namespace

dlgTerKolor::dlgTerKolor(const SrodowiskoKalendarza &srodowisko, QWidget *parent) : QDialog(parent), m_e(srodowisko)
{
    setObjectName(QStringLiteral("dlgTerKolor"));
    setWindowTitle(kTytul);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Loaded afresh for every showing and released when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    zbuduj();
    // The stored size, or what the five tabs need side by side in the screen's font.
    resize(qMax(ui::twipsToPixels(6525), tabTer->tabBar()->sizeHint().width() + 40),
           qMax(ui::twipsToPixels(5025, Qt::Vertical), sizeHint().height()));
    try {
        Load();
    } catch (const std::exception &) {
        if (m_e.s.zglosBlad)
            m_e.s.zglosBlad(QStringLiteral("Form Load"));
    }
    cmdZastosuj->setEnabled(false);
}

void dlgTerKolor::zbuduj()
{
    tabTer = new QTabWidget;
    tabTer->setObjectName(QStringLiteral("tabTer"));

    auto *ogolne = new QWidget;
    cbAktdzien = new QCheckBox(QStringLiteral("Pokaż aktualny dzień"));
    cbAktgodz = new QCheckBox(QStringLiteral("Pokaż aktualną godzinę"));
    cbGodzina = new QCheckBox(QStringLiteral("Zawsze wyświetlaj godzinę przed treścią notatki"));
    kolSobota = new controls::DrvColor;
    kolNiedziela = new controls::DrvColor;
    kolObcy = new controls::DrvColor;
    auto *go = new QGridLayout(ogolne);
    go->addWidget(cbAktdzien, 0, 0, 1, 2);
    go->addWidget(cbAktgodz, 1, 0, 1, 2);
    go->addWidget(cbGodzina, 2, 0, 1, 2);
    const std::pair<QString, controls::DrvColor *> kolory[] = {{QStringLiteral("Kolor kolumny Sobota"), kolSobota},
                                                               {QStringLiteral("Kolor kolumny Niedziela"), kolNiedziela},
                                                               {QStringLiteral("Kolor tła notatek innego użytkownika"), kolObcy}};
    int w = 3;
    for (const auto &[tekst, kolor] : kolory) {
        auto *l = new QLabel(tekst);
        l->setBuddy(kolor);
        go->addWidget(l, w, 0);
        go->addWidget(kolor, w++, 1);
    }
    go->setRowStretch(w, 1);
    tabTer->addTab(ogolne, QStringLiteral("&Ogólne"));

    auto *rodzaj = new QWidget;
    lstRodzaj = new controls::DrvList;
    lstRodzaj->setObjectName(QStringLiteral("lstRodzaj"));
    txtRodzaj = new QTextEdit;
    txtRodzaj->setReadOnly(true);
    kolRodzaj = new controls::DrvColor;
    auto *ramkaR = new QGroupBox(QStringLiteral("Wygląd notatki terminarza"));
    auto *vr = new QVBoxLayout(ramkaR);
    vr->addWidget(txtRodzaj, 1);
    vr->addWidget(podpisany(QStringLiteral("Kolor tła"), kolRodzaj));
    auto *hr = new QHBoxLayout(rodzaj);
    hr->addWidget(podpisany(QStringLiteral("Rodzaje notatek"), lstRodzaj), 1);
    hr->addWidget(ramkaR, 1);
    tabTer->addTab(rodzaj, QStringLiteral("&Rodzaj notatki"));

    auto *status = new QWidget;
    lstStatus = new controls::DrvList;
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    txtStatus = new QTextEdit;
    txtStatus->setReadOnly(true);
    kolStatus = new controls::DrvColor;
    kolStatus->setForeground(true);  // the colour of the letters
    auto *style = new QHBoxLayout;
    const std::pair<QToolButton **, std::pair<const char *, const char *>> przyciski[] = {
        {&cbStatBold, {"B", "Tekst pogrubiony"}},
        {&cbStatItalic, {"I", "Kursywa"}},
        {&cbStatUnder, {"U", "Tekst podkreślony"}},
        {&cbStatStrike, {"S", "Tekst przekreślony"}}};
    for (const auto &[przycisk, opis] : przyciski) {
        *przycisk = new QToolButton;
        (*przycisk)->setText(QString::fromUtf8(opis.first));
        (*przycisk)->setToolTip(QString::fromUtf8(opis.second));
        (*przycisk)->setCheckable(true);
        (*przycisk)->setFocusPolicy(Qt::StrongFocus);
        style->addWidget(*przycisk);
    }
    QFont f = cbStatBold->font();
    f.setBold(true);
    cbStatBold->setFont(f);
    f = cbStatItalic->font();
    f.setItalic(true);
    cbStatItalic->setFont(f);
    f = cbStatUnder->font();
    f.setUnderline(true);
    cbStatUnder->setFont(f);
    f = cbStatStrike->font();
    f.setStrikeOut(true);
    cbStatStrike->setFont(f);
    style->addStretch(1);
    auto *ramkaS = new QGroupBox(QStringLiteral("Wygląd notatki terminarza"));
    auto *vs = new QVBoxLayout(ramkaS);
    vs->addWidget(txtStatus, 1);
    vs->addLayout(style);
    vs->addWidget(podpisany(QStringLiteral("Kolor liter"), kolStatus));
    auto *hs = new QHBoxLayout(status);
    hs->addWidget(podpisany(QStringLiteral("Statusy notatek"), lstStatus), 1);
    hs->addWidget(ramkaS, 1);
    tabTer->addTab(status, QStringLiteral("&Status notatki"));

    auto *zalegle = new QWidget;
    chkStatus = new controls::DrvListCheck;
    chkRodzaj = new controls::DrvListCheck;
    auto *gz = new QGridLayout(zalegle);
    auto *opis = new QLabel(QStringLiteral("Przenieś notatki terminarza do tablicy Zaległe sprawy jeżeli data notatki jest mniejsza "
                                           "od aktualnej daty oraz"));
    opis->setWordWrap(true);
    gz->addWidget(opis, 0, 0, 1, 2);
    gz->addWidget(podpisany(QStringLiteral("notatka posiada status:"), chkStatus), 1, 0);
    gz->addWidget(podpisany(QStringLiteral("notatka należy do rodzaju:"), chkRodzaj), 1, 1);
    tabTer->addTab(zalegle, QStringLiteral("&Zaległe sprawy"));

    auto *przypo = new QWidget;
    cbTray = new QCheckBox(QStringLiteral("Minimalizuj program do ikony w pasku zadań"));
    cbPrzypo = new QCheckBox(QStringLiteral("Przypominaj o terminach gdy:"));
    chkPrzyStatus = new controls::DrvListCheck;
    chkPrzyRodzaj = new controls::DrvListCheck;
    txtPrzypoplik = new controls::DrvClick;
    txtPrzypoplik->setToolbuttext(QStringLiteral("..."));
    cmdTest = new QPushButton(QStringLiteral("Odtwórz"));
    cmdTest->setAutoDefault(false);
    auto *gp = new QGridLayout(przypo);
    gp->addWidget(cbTray, 0, 0, 1, 2);
    gp->addWidget(cbPrzypo, 1, 0, 1, 2);
    gp->addWidget(podpisany(QStringLiteral("notatka posiada status:"), chkPrzyStatus), 2, 0);
    gp->addWidget(podpisany(QStringLiteral("notatka należy do rodzaju:"), chkPrzyRodzaj), 2, 1);
    auto *dzwiek = new QHBoxLayout;
    dzwiek->addWidget(txtPrzypoplik, 1);
    dzwiek->addWidget(cmdTest);
    gp->addWidget(new QLabel(QStringLiteral("Sygnalizuj dźwiękiem")), 3, 0, 1, 2);
    gp->addLayout(dzwiek, 4, 0, 1, 2);
    tabTer->addTab(przypo, QStringLiteral("&Przypominanie"));

    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"));
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"));
    cmdOk->setDefault(true);
    auto *przyciskiDolu = new QHBoxLayout;
    przyciskiDolu->addStretch(1);
    for (QPushButton *b : {cmdOk, cmdZamknij, cmdZastosuj})
        przyciskiDolu->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabTer, 1);
    v->addLayout(przyciskiDolu);

    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            cmdZastosuj->setEnabled(false);
    });

    connect(kolSobota, &controls::DrvColor::valueChanged, this, [this] {
        m_sobota = kolSobota->Value();
        zmiana();
    });
    connect(kolNiedziela, &controls::DrvColor::valueChanged, this, [this] {
        m_niedziela = kolNiedziela->Value();
        zmiana();
    });
    connect(kolObcy, &controls::DrvColor::valueChanged, this, [this] {
        m_obcy = kolObcy->Value();
        zmiana();
    });
    for (QCheckBox *c : {cbAktdzien, cbAktgodz, cbGodzina, cbTray})
        connect(c, &QCheckBox::toggled, this, [this] { zmiana(); });
    for (controls::DrvListCheck *c : {chkStatus, chkRodzaj, chkPrzyStatus, chkPrzyRodzaj})
        connect(c, &controls::DrvListCheck::valueChanged, this, [this] { zmiana(); });
    connect(txtPrzypoplik, &controls::DrvClick::textChanged, this, [this] { zmiana(); });
    connect(txtPrzypoplik, &controls::DrvClick::buttonClicked, this, [this] { przegladaj(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { odtworz(); });
    connect(cbPrzypo, &QCheckBox::toggled, this, [this](bool wl) {
        chkPrzyStatus->setEnabled(wl);
        chkPrzyRodzaj->setEnabled(wl);
        zmiana();
    });

    connect(lstStatus, &controls::DrvList::valueChanged, this, [this] { wybranyStatus(); });
    // Every change of the look is kept at once, so "OK" from the keyboard keeps the last one too.
    connect(kolStatus, &controls::DrvColor::valueChanged, this, [this] {
        zapiszWygladStatusu();
        podgladStatusu();
    });
    for (QToolButton *b : {cbStatBold, cbStatItalic, cbStatUnder, cbStatStrike}) {
        connect(b, &QToolButton::toggled, this, [this] {
            zapiszWygladStatusu();
            podgladStatusu();
        });
    }
    connect(lstRodzaj, &controls::DrvList::valueChanged, this, [this] { wybranyRodzaj(); });
    connect(kolRodzaj, &controls::DrvColor::valueChanged, this, [this] {
        if (m_laduje)
            return;
        m_rodzaje.insert(idRodzaju(), kolRodzaj->Value());
        QPalette p = txtRodzaj->palette();
        p.setColor(QPalette::Base, bezKoloru(kolRodzaj->Value()) ? palette().color(QPalette::Base) : kolRodzaj->colour());
        txtRodzaj->setPalette(p);
        zmiana();
    });
}

void dlgTerKolor::zmiana()
{
    if (!m_laduje)
        cmdZastosuj->setEnabled(true);
}

void dlgTerKolor::Load()
{
    m_laduje = true;
    const TerminarzUstawienia u = m_e.ustawienia ? *m_e.ustawienia : TerminarzUstawienia{};
    m_sobota = u.KolorSobota;
    m_niedziela = u.KolorNiedziela;
    m_obcy = u.KolorObcy;
    kolSobota->setValue(m_sobota.isEmpty() ? QStringLiteral("1") : m_sobota);
    kolNiedziela->setValue(m_niedziela.isEmpty() ? QStringLiteral("1") : m_niedziela);
    kolObcy->setValue(m_obcy.isEmpty() ? QStringLiteral("1") : m_obcy);
    cbAktdzien->setChecked(u.AktualnyDzien.toInt() != 0);
    cbAktgodz->setChecked(u.AktualnaGodzina.toInt() != 0);
    cbGodzina->setChecked(u.ZawszeGodzina.toInt() != 0);
    m_statusy = u.StatusWyglad;
    m_rodzaje = u.RodzajWyglad;
    db::Database *baza = m_e.s.baza;
    lstStatus->setDatabase(baza);
    lstStatus->setSql(kStatusy);
    lstStatus->setSlownik(QStringLiteral("SWSTT"));
    lstRodzaj->setDatabase(baza);
    lstRodzaj->setSql(QStringLiteral("SELECT NULL, '(brak)' UNION ALL SELECT * FROM (") + kRodzaje + u')');
    lstRodzaj->setSlownik(QStringLiteral("SWRNT"));
    for (controls::DrvListCheck *c : {chkStatus, chkPrzyStatus}) {
        c->setDatabase(baza);
        c->setSql(kStatusy);
        c->setSlownik(QStringLiteral("SWSTT"));
    }
    for (controls::DrvListCheck *c : {chkRodzaj, chkPrzyRodzaj}) {
        c->setDatabase(baza);
        c->setSql(kRodzaje);
        c->setSlownik(QStringLiteral("SWRNT"));
    }
    m_laduje = false;
    if (baza) {
        lstStatus->Refresh();
        lstRodzaj->Refresh();
        for (controls::DrvListCheck *c : {chkStatus, chkRodzaj, chkPrzyStatus, chkPrzyRodzaj})
            c->Refresh();
    }
    m_laduje = true;
    wybranyRodzaj();
    wybranyStatus();
    chkStatus->setValue(u.ZalegleStatus);
    chkRodzaj->setValue(u.ZalegleRodzaj);
    cbTray->setChecked(u.MinimalizujDoIkony.toInt() != 0);
    cbPrzypo->setChecked(u.Przypominaj.toInt() != 0);
    chkPrzyRodzaj->setValue(u.PrzypominajRodzaj);
    chkPrzyStatus->setValue(u.PrzypominajStatus);
    txtPrzypoplik->setText(u.PrzypominajPlik);
    chkPrzyStatus->setEnabled(cbPrzypo->isChecked());
    chkPrzyRodzaj->setEnabled(cbPrzypo->isChecked());
    m_laduje = false;
}

void dlgTerKolor::wybranyStatus()
{
    const QVariant id = lstStatus->Value();
    const bool laduje = m_laduje;
    m_laduje = true;
    const WygladStatusu w = wygladStatusu(id.isNull() ? QString() : m_statusy.value(id.toInt()));
    txtStatus->setPlainText(QStringLiteral("Notatka terminarza o statusie: ") + lstStatus->ItemText());
    kolStatus->setValue(w.maKolor() ? QString::number(w.kolor) : QStringLiteral("1"));
    cbStatBold->setChecked(w.pogrubienie);
    cbStatItalic->setChecked(w.kursywa);
    cbStatUnder->setChecked(w.podkreslenie);
    cbStatStrike->setChecked(w.przekreslenie);
    m_laduje = laduje;
    podgladStatusu();
    zmiana();
}

void dlgTerKolor::zapiszWygladStatusu()
{
    if (m_laduje)
        return;
    const QVariant id = lstStatus->Value();
    if (id.isNull())
        return;
    QString wyglad = kolStatus->Value();
    if (cbStatBold->isChecked())
        wyglad += u'B';
    if (cbStatItalic->isChecked())
        wyglad += u'I';
    if (cbStatUnder->isChecked())
        wyglad += u'U';
    if (cbStatStrike->isChecked())
        wyglad += u'S';
    m_statusy.insert(id.toInt(), wyglad);
    zmiana();
}

void dlgTerKolor::podgladStatusu()
{
    QFont f = txtStatus->font();
    f.setBold(cbStatBold->isChecked());
    f.setItalic(cbStatItalic->isChecked());
    f.setUnderline(cbStatUnder->isChecked());
    f.setStrikeOut(cbStatStrike->isChecked());
    txtStatus->setFont(f);
    QPalette p = txtStatus->palette();
    p.setColor(QPalette::Text, bezKoloru(kolStatus->Value()) ? palette().color(QPalette::Text) : kolStatus->colour());
    txtStatus->setPalette(p);
}

qint32 dlgTerKolor::idRodzaju() const
{
    const QVariant id = lstRodzaj->Value();
    return id.isNull() ? 0 : id.toInt();
}

void dlgTerKolor::wybranyRodzaj()
{
    const bool laduje = m_laduje;
    m_laduje = true;
    txtRodzaj->setPlainText(QStringLiteral("Notatka terminarza rodzaju: ") + lstRodzaj->ItemText());
    const WygladStatusu w = wygladStatusu(m_rodzaje.value(idRodzaju()));
    kolRodzaj->setValue(w.maKolor() ? QString::number(w.kolor) : QStringLiteral("1"));
    QPalette p = txtRodzaj->palette();
    p.setColor(QPalette::Base, w.maKolor() ? kolRodzaj->colour() : palette().color(QPalette::Base));
    txtRodzaj->setPalette(p);
    m_laduje = laduje;
    zmiana();
}

void dlgTerKolor::przegladaj()
{
    if (!m_e.s.dialogi)
        return;
    const std::optional<QString> plik =
        m_e.s.dialogi->openFileName(QStringLiteral("Odtwórz plik dźwiękowy"), QCoreApplication::applicationDirPath(), QString(),
                                    QStringLiteral("Pliki dźwiękowe (*.wav)|*.wav"));
    if (plik)
        txtPrzypoplik->setText(QDir::toNativeSeparators(*plik));
}

void dlgTerKolor::odtworz()
{
    const QString plik = txtPrzypoplik->Text();
    if (plik.isEmpty())
        return;
    ui::BusyCursor busy;
    QSoundEffect dzwiek;
    dzwiek.setSource(QUrl::fromLocalFile(plik));
    QEventLoop petla;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &petla, &QEventLoop::quit);
    connect(&dzwiek, &QSoundEffect::statusChanged, &petla, [&] {
        if (dzwiek.status() == QSoundEffect::Ready)
            dzwiek.play();
        else if (dzwiek.status() == QSoundEffect::Error)
            petla.quit();
    });
    connect(&dzwiek, &QSoundEffect::playingChanged, &petla, [&] {
        if (!dzwiek.isPlaying())
            petla.quit();
    });
    limit.start(30000);
    petla.exec();
}

bool dlgTerKolor::Zapisz()
{
    ui::BusyCursor busy;
    if (!m_e.ustawienia)
        return false;
    TerminarzUstawienia &u = *m_e.ustawienia;
    u.KolorSobota = m_sobota;
    u.KolorNiedziela = m_niedziela;
    u.KolorObcy = m_obcy;
    u.AktualnyDzien = flaga(cbAktdzien);
    u.AktualnaGodzina = flaga(cbAktgodz);
    u.ZawszeGodzina = flaga(cbGodzina);
    u.StatusWyglad = m_statusy;
    u.RodzajWyglad = m_rodzaje;
    u.ZalegleStatus = chkStatus->Value();
    u.ZalegleRodzaj = chkRodzaj->Value();
    u.MinimalizujDoIkony = flaga(cbTray);
    u.Przypominaj = flaga(cbPrzypo);
    u.PrzypominajStatus = chkPrzyStatus->Value();
    u.PrzypominajRodzaj = chkPrzyRodzaj->Value();
    u.PrzypominajPlik = txtPrzypoplik->Text();
    if (m_e.zapiszUstawienia && !m_e.zapiszUstawienia())
        return false;
    if (m_e.s.okna) {
        if (QWidget *okno = m_e.s.okna->find(QStringLiteral("karTETER"))) {
            if (auto *kalendarz = dynamic_cast<shell::CalendarView *>(okno)) {
                const ui::UpdatesFrozen zamrozone(*okno);
                try {
                    kalendarz->KarRefreshCalendar(false, false);
                } catch (const std::exception &) {
                    // A failed redraw of the calendar is passed over.
                }
            }
        }
    }
    return true;
}

}  // namespace kv::scheduler
