#include "scheduler/notes/dokkvter.h"

#include "core/currentuser.h"
#include "core/okrescheck.h"
#include "lists/formhelpers.h"
#include "lists/slownik.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "scheduler/notes/godzinyminuty.h"
#include "scheduler/notes/polegodziny.h"
#include "scheduler/notes/seria.h"
#include "scheduler/notes/sprawdzwiersz.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace kv::scheduler {

namespace {

constexpr int kDlugoscTekstu = 255;

// A multi-line box that takes at most `najwiecej` characters.
QPlainTextEdit *poleTekstu(int najwiecej)
{
    auto *pole = new QPlainTextEdit;
    if (najwiecej > 0) {
        QObject::connect(pole, &QPlainTextEdit::textChanged, pole, [pole, najwiecej] {
            const QString tekst = pole->toPlainText();
            if (tekst.size() <= najwiecej)
                return;
            const QSignalBlocker blokada(pole);
            pole->setPlainText(tekst.left(najwiecej));
            pole->moveCursor(QTextCursor::End);
        });
    }
    return pole;
}

QString tekstWiersza(const db::Recordset &rs, const QString &pole) { return rs.field(pole).toString(); }

}  // namespace

dokKVTER::dokKVTER(const SrodowiskoTerminarza &srodowisko, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_s(srodowisko)
{
    setObjectName(QStringLiteral("dokKVTER"));
    setAttribute(Qt::WA_DeleteOnClose);
    zbuduj();
    polacz();
    Load();
}

void dokKVTER::zbuduj()
{
    txtData = new controls::DrvDate;
    txtGodz = new PoleGodziny({});
    cmbCzasTrw = new controls::DrvCombo;
    cmbRodzaj = new controls::DrvCombo;
    cmbStatus = new controls::DrvCombo;
    for (controls::DrvCombo *c : {cmbCzasTrw, cmbRodzaj}) {
        c->setCanbenull(true);
        c->setNullstring(QStringLiteral("(brak)"));
    }
    cmbStatus->setNullstring(QString());
    cmbRodzaj->setSql(QStringLiteral("SELECT Indrnt, Nazwa FROM swrnt ORDER BY Nazwa"));
    cmbRodzaj->setSlownik(QStringLiteral("SWRNT"));
    cmbStatus->setSql(QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa"));
    cmbStatus->setSlownik(QStringLiteral("SWSTT"));

    txtNumer = new QLineEdit;
    txtNumer->setMaxLength(20);
    txtNumer->setFrame(false);
    txtNumer->setBackgroundRole(QPalette::Button);
    auto *labNumer = new QLabel(QStringLiteral("Lp."));
    labNumer->setBuddy(txtNumer);

    auto *gora = new QGridLayout;
    auto *labData = new QLabel(QStringLiteral("&Data"));
    labData->setBuddy(txtData);
    auto *labGodz = new QLabel(QStringLiteral("Godzina"));
    labGodz->setBuddy(txtGodz);
    auto *labCzas = new QLabel(QStringLiteral("Czas &trw."));
    labCzas->setBuddy(cmbCzasTrw);
    auto *labRodzaj = new QLabel(QStringLiteral("&Rodzaj notatki (temat)"));
    labRodzaj->setBuddy(cmbRodzaj);
    auto *labStatus = new QLabel(QStringLiteral("&Status"));
    labStatus->setBuddy(cmbStatus);
    gora->addWidget(labData, 0, 0);
    gora->addWidget(txtData, 0, 1);
    gora->addWidget(labGodz, 0, 2);
    gora->addWidget(txtGodz, 0, 3);
    gora->addWidget(labCzas, 0, 4);
    gora->addWidget(cmbCzasTrw, 0, 5);
    gora->addWidget(labRodzaj, 1, 0);
    gora->addWidget(cmbRodzaj, 1, 1, 1, 5);
    gora->addWidget(labStatus, 2, 0);
    gora->addWidget(cmbStatus, 2, 1, 1, 5);
    gora->setColumnStretch(1, 1);

    auto *panel = new QVBoxLayout;
    panel->addWidget(labNumer);
    panel->addWidget(txtNumer);
    panel->addStretch(1);

    txtTresc = poleTekstu(kDlugoscTekstu);
    txtUwagi = poleTekstu(kDlugoscTekstu);
    txtOpis = poleTekstu(0);
    cmdWpiszKon = new QPushButton(QStringLiteral("Kontrahent..."));
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz dane kontrahenta"));
    cmdWpiszPrzed = new QPushButton(QStringLiteral("Przedstawiciel..."));
    cmdWpiszPrzed->setToolTip(QStringLiteral("Wpisz dane przedstawiciela"));
    auto *notatka = new QWidget;
    auto *labUwagi = new QLabel(QStringLiteral("&Uwagi"));
    labUwagi->setBuddy(txtUwagi);
    auto *wybory = new QHBoxLayout;
    wybory->addWidget(labUwagi);
    wybory->addStretch(1);
    wybory->addWidget(cmdWpiszKon);
    wybory->addWidget(cmdWpiszPrzed);
    auto *ukladNotatki = new QVBoxLayout(notatka);
    ukladNotatki->addWidget(txtTresc, 2);
    ukladNotatki->addLayout(wybory);
    ukladNotatki->addWidget(txtUwagi, 1);
    auto *opis = new QWidget;
    auto *ukladOpisu = new QVBoxLayout(opis);
    ukladOpisu->addWidget(txtOpis);
    SSTab1 = new QTabWidget;
    SSTab1->addTab(notatka, QStringLiteral("&Notatka"));
    SSTab1->addTab(opis, QStringLiteral("&Opis"));

    cbcykl = new QCheckBox(QStringLiteral("Wpis &cykliczny"));
    fraCykl = new QWidget;
    txtDataod = new controls::DrvDate;
    txtDatado = new controls::DrvDate;
    cmbDzien = new controls::DrvCombo;
    cmbDzien->setCanbenull(true);
    cmbDzien->setNullstring(QStringLiteral("(brak)"));
    auto *labDataod = new QLabel(QStringLiteral("Od dnia"));
    labDataod->setBuddy(txtDataod);
    auto *labDatado = new QLabel(QStringLiteral("do dnia"));
    labDatado->setBuddy(txtDatado);
    auto *labDzien = new QLabel(QStringLiteral("w każdy"));
    labDzien->setBuddy(cmbDzien);
    auto *cykl = new QHBoxLayout(fraCykl);
    cykl->setContentsMargins(0, 0, 0, 0);
    cykl->addWidget(labDataod);
    cykl->addWidget(txtDataod);
    cykl->addWidget(labDatado);
    cykl->addWidget(txtDatado);
    cykl->addWidget(labDzien);
    cykl->addWidget(cmbDzien, 1);

    labIndoso = new QLabel;
    labIndoso->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labIndoso->setForegroundRole(QPalette::PlaceholderText);
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    for (QPushButton *b : {cmdZapisz, cmdZamknij})
        b->setAutoDefault(false);

    auto *dol = new QHBoxLayout;
    dol->addWidget(cbcykl);
    dol->addStretch(1);
    dol->addWidget(labIndoso);
    dol->addWidget(cmdZapisz);
    dol->addWidget(cmdZamknij);

    auto *tresc = new QVBoxLayout;
    tresc->addLayout(gora);
    tresc->addWidget(SSTab1, 1);
    auto *srodek = new QHBoxLayout;
    srodek->addLayout(tresc, 1);
    srodek->addLayout(panel);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(srodek, 1);
    uklad->addLayout(dol);
    uklad->addWidget(fraCykl);

    setTabOrder(txtData, txtGodz);
    setTabOrder(txtGodz, cmbCzasTrw);
    setTabOrder(cmbCzasTrw, cmbRodzaj);
    setTabOrder(cmbRodzaj, cmbStatus);
    setTabOrder(cmbStatus, SSTab1);
    setTabOrder(SSTab1, txtTresc);
    setTabOrder(txtTresc, cmdWpiszKon);
    setTabOrder(cmdWpiszKon, cmdWpiszPrzed);
    setTabOrder(cmdWpiszPrzed, txtUwagi);
    setTabOrder(txtUwagi, txtOpis);
    setTabOrder(txtOpis, txtNumer);
    setTabOrder(txtNumer, cbcykl);
    setTabOrder(cbcykl, txtDataod);
    setTabOrder(txtDataod, txtDatado);
    setTabOrder(txtDatado, cmbDzien);
    setTabOrder(cmbDzien, cmdZapisz);
    setTabOrder(cmdZapisz, cmdZamknij);
    resize(560, 380);
}

void dokKVTER::polacz()
{
    auto zmiana = [this] { m_bZmiana = true; };
    connect(txtData, &controls::DrvDate::valueChanged, this, zmiana);
    for (controls::DrvCombo *c : {cmbCzasTrw, cmbRodzaj, cmbStatus})
        connect(c, &controls::DrvCombo::valueChanged, this, zmiana);
    connect(txtGodz, &QLineEdit::textChanged, this, zmiana);
    for (QPlainTextEdit *t : {txtTresc, txtUwagi, txtOpis})
        connect(t, &QPlainTextEdit::textChanged, this, zmiana);
    connect(cbcykl, &QCheckBox::toggled, this, &dokKVTER::cyklClick);
    txtData->installEventFilter(this);

    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            close();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdWpiszKon, &QPushButton::clicked, this, [this] { otworzWybor(QStringLiteral("dajSWKON")); });
    connect(cmdWpiszPrzed, &QPushButton::clicked, this, [this] { otworzWybor(QStringLiteral("dajSWPKO")); });
    connect(cmbStatus, &controls::DrvCombo::insertPressed, this, [this] { otworzSlownik(QStringLiteral("sloSWSTT")); });
    connect(cmbRodzaj, &controls::DrvCombo::insertPressed, this, [this] { otworzSlownik(QStringLiteral("sloSWRNT")); });

    for (const QKeySequence &klawisz : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(klawisz, this), &QShortcut::activated, cmdZapisz, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cmdZamknij, &QPushButton::click);
}

QString dokKVTER::symbol() const { return m_s.uzytkownik ? m_s.uzytkownik->Indoso : QString(); }

void dokKVTER::enable(QWidget *control, bool on)
{
    lists::ControlEnable(*control, on, m_s.kolorTla ? m_s.kolorTla() : QStringLiteral("1"));
}

shell::NumberingReport dokKVTER::raport() const
{
    shell::NumberingReport r;
    r.error = [this](const QString &procedura, const db::Error &blad) {
        try {
            throw blad;
        } catch (const std::exception &) {
            if (m_s.zglosBlad)
                m_s.zglosBlad(procedura);
        }
    };
    return r;
}

void dokKVTER::Load()
{
    try {
        for (controls::DrvCombo *c : {cmbStatus, cmbRodzaj}) {
            c->setDatabase(m_s.baza);
            c->Refresh();
        }
        for (const KodPowtarzania &k : kodyPowtarzania())
            cmbDzien->AddEntry(k.kod, k.tekst);
        cmbCzasTrw->Clear();
        if (m_s.stan) {
            const shell::RejestrTer &r = m_s.stan->TerRejestr;
            for (const CzasTrwania &c : czasyTrwaniaNotatki(r.Godzdo, r.Godzodstep))
                cmbCzasTrw->AddEntry(double(c.wartosc), c.tekst);
        }
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":Load"));
    }
    labIndoso->setText(symbol());
    enable(txtNumer, false);
    if (m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu())
        cmdZapisz->setEnabled(false);
    txtData->setValue(m_s.dzis());
    cyklClick(false);
    m_bZmiana = false;
}

void dokKVTER::ustawTytul()
{
    QString rejestr;
    if (m_s.baza) {
        try {
            rejestr = m_s.baza->scalar(QStringLiteral("SELECT nazwa FROM swrte WHERE Indrte = ?"), {m_aktRejestr}).toString();
        } catch (const db::Error &) {
        }
    }
    const QString tryb = m_tryb == TrybNotatki::Poprawa ? QStringLiteral("[Poprawa]") : QStringLiteral("[Nowa]");
    setWindowTitle(QStringLiteral("Notatka terminarza ") + tryb + QStringLiteral(" - ") + rejestr);
}

QString dokKVTER::numerNaDzien(const QDate &data)
{
    if (!m_s.baza)
        return QString();
    return shell::NumerNastepny(*m_s.baza, shell::RegisterKind::Scheduler, m_aktRejestr, data, raport());
}

void dokKVTER::UstawNumerNotatki()
{
    shell::NumerSzablon numeracja;
    try {
        shell::NumerSzablonOdczyt(*m_s.baza, shell::RegisterKind::Scheduler, m_aktRejestr, numeracja, raport());
    } catch (const db::Error &) {
    }
    if (m_tryb != TrybNotatki::Poprawa)
        txtNumer->setText(numeracja.NumAuto ? numerNaDzien(txtData->date()) : QString());
    // A register that does not number automatically takes the number typed by the user.
    enable(txtNumer, numeracja.NumEdycja || !numeracja.NumAuto);
}

void dokKVTER::UstawWartosciStartowe()
{
    try {
        db::Recordset rs = m_s.baza->openRecordset(
            QStringLiteral("SELECT Startstt, Startrnt, Startctn FROM swrte WHERE Indrte = ?"), {m_aktRejestr});
        if (rs.eof())
            return;
        cmbStatus->setValue(rs.value(QStringLiteral("Startstt")));
        cmbRodzaj->setValue(rs.value(QStringLiteral("Startrnt")));
        const db::Field ctn = rs.field(QStringLiteral("Startctn"));
        cmbCzasTrw->setItemText(ctn.isNull() ? QString() : CzasNaTekst(float(ctn.toDouble())));
        if (ctn.isNull() || ctn.toDouble() == 0)
            cmbCzasTrw->setValue(QVariant());
    } catch (const db::Error &) {
    }
}

void dokKVTER::UstawDokument(qint32 indrte)
{
    m_aktRejestr = indrte;
    m_tryb = TrybNotatki::Nowa;
    m_wczytanyNumer.clear();
    zablokuj(false);
    ustawTytul();
    UstawNumerNotatki();
    UstawWartosciStartowe();
    labIndoso->setText(symbol());
    m_bZmiana = false;
}

void dokKVTER::wczytaj(qint32 indrte, const QString &numer)
{
    m_aktRejestr = indrte;
    WyczyscDokument();
    db::Recordset rs = m_s.baza->openRecordset(QStringLiteral("SELECT * FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                               {indrte, numer});
    if (rs.eof())
        throw db::Error(db::ErrorCode::NoCurrentRecord, QStringLiteral("Notatka nr %1 nie istnieje.").arg(numer));
    txtNumer->setText(tekstWiersza(rs, QStringLiteral("Numer")));
    m_wczytanyNumer = txtNumer->text();
    txtData->setValue(rs.field(QStringLiteral("Data")).toDate());
    const db::Field godz = rs.field(QStringLiteral("Godz"));
    txtGodz->ustaw(godz.isNull() ? QString() : godz.toTime().toString(QStringLiteral("HH:mm")));
    const db::Field czas = rs.field(QStringLiteral("CzasTrw"));
    cmbCzasTrw->setValue(QVariant());
    if (!czas.isNull())
        cmbCzasTrw->setItemText(CzasNaTekst(float(czas.toDouble())));
    cmbStatus->setValue(rs.value(QStringLiteral("Indstt")));
    cmbRodzaj->setValue(rs.value(QStringLiteral("Indrnt")));
    txtTresc->setPlainText(tekstWiersza(rs, QStringLiteral("Tresc")));
    txtUwagi->setPlainText(tekstWiersza(rs, QStringLiteral("Uwagi")));
    txtOpis->setPlainText(tekstWiersza(rs, QStringLiteral("Opis")));
    m_wlascicielZapisany = rs.value(QStringLiteral("Indoso"));
    labIndoso->setText(etykietaAutora(rs.field(QStringLiteral("Datazap")).toDateTime(), m_wlascicielZapisany));
}

void dokKVTER::PoprawKVTER(qint32 indrte, const QString &numer)
{
    m_tryb = TrybNotatki::Poprawa;
    try {
        wczytaj(indrte, numer);
        m_tryb = TrybNotatki::Poprawa;
        ustawTytul();
        zablokuj(notatkaZablokowana(m_tryb, m_wlascicielZapisany, symbol(), m_s.uzytkownik && m_s.uzytkownik->Admin));
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":PoprawKVTER"));
        WyczyscDokument();
    }
    lists::DataChangedSet(*this, false);
    m_bZmiana = false;
    if (txtTresc->isEnabled())
        txtTresc->setFocus();
}

void dokKVTER::focusField(shell::NoteField field)
{
    QWidget *pole = field == shell::NoteField::Kind ? static_cast<QWidget *>(cmbRodzaj) : txtTresc;
    if (pole->isEnabled())
        pole->setFocus();
}

void dokKVTER::KopiujKVTER(qint32 indrte, const QString &numer, const QDate &dzis)
{
    try {
        wczytaj(indrte, numer);
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":PoprawKVTER"));
        WyczyscDokument();
    }
    // A copy is a new note of the user who makes it.
    m_tryb = TrybNotatki::Kopia;
    m_wczytanyNumer.clear();
    m_wlascicielZapisany = QVariant();
    zablokuj(false);
    txtData->setValue(dzis);
    ustawTytul();
    UstawNumerNotatki();
    UstawWartosciStartowe();
    labIndoso->setText(symbol());
    lists::DataChangedSet(*this, false);
    m_bZmiana = false;
}

void dokKVTER::setData(const QDate &data) { txtData->setValue(data); }

void dokKVTER::setGodzina(const QString &godzina) { txtGodz->ustaw(godzina); }

void dokKVTER::zablokuj(bool zablokowana)
{
    m_zablokowana = zablokowana;
    for (QWidget *w : {static_cast<QWidget *>(txtData), static_cast<QWidget *>(txtGodz),
                       static_cast<QWidget *>(cmbCzasTrw), static_cast<QWidget *>(txtTresc),
                       static_cast<QWidget *>(txtOpis), static_cast<QWidget *>(cbcykl)})
        enable(w, !zablokowana);
}

void dokKVTER::WyczyscDokument()
{
    m_wczytanyNumer.clear();
    const QDate data = txtData->date();
    lists::FormClear(*this);
    txtData->setValue(data);
    txtNumer->setText(numerNaDzien(data));
    lists::DataChangedSet(*this, false);
    labIndoso->setText(symbol());
    m_bZmiana = false;
}

void dokKVTER::cyklClick(bool wlaczony)
{
    fraCykl->setVisible(wlaczony);
    for (QWidget *w : {static_cast<QWidget *>(txtDataod), static_cast<QWidget *>(txtDatado),
                       static_cast<QWidget *>(cmbDzien)})
        enable(w, wlaczony);
    if (wlaczony) {
        txtDataod->setValue(txtData->Value());
        txtDatado->setValue(txtData->Value());
    }
    adjustSize();
    m_bZmiana = true;
}

bool dokKVTER::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtData && event->type() == QEvent::FocusOut)
        dataOpuszczona();
    return QWidget::eventFilter(watched, event);
}

void dokKVTER::dataOpuszczona()
{
    if (m_tryb == TrybNotatki::Poprawa || !m_s.baza)
        return;
    shell::NumerSzablon numeracja;
    if (!shell::NumerSzablonOdczyt(*m_s.baza, shell::RegisterKind::Scheduler, m_aktRejestr, numeracja) ||
        !numeracja.NumAuto)
        return;
    const bool zmiana = m_bZmiana;
    txtNumer->setText(txtData->date().isValid() ? numerNaDzien(txtData->date()) : QString());
    m_bZmiana = zmiana;
}

void dokKVTER::otworzWybor(const QString &nazwa)
{
    if (!m_s.utworzOkno)
        return;
    ui::BusyCursor busy;
    QWidget *okno = m_s.okna ? m_s.okna->find(nazwa) : nullptr;
    if (!okno) {
        okno = m_s.utworzOkno(nazwa, this);
        if (!okno)
            return;
        if (m_s.okna)
            m_s.okna->add(nazwa, okno, QString::fromUtf16(shell::kTagKartoteka));
    }
    if (auto *wybor = dynamic_cast<shell::Picker *>(okno))
        wybor->setOknoParent(this);
    okno->showNormal();
    okno->raise();
    okno->activateWindow();
}

void dokKVTER::WpiszSWKON(qint32 indkon)
{
    try {
        dopisz(daneKontrahenta(*m_s.baza, indkon), true);
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":WpiszSWKON"));
    }
}

void dokKVTER::WpiszSWPKO(qint32 indpko)
{
    try {
        dopisz(danePrzedstawiciela(*m_s.baza, indpko), false);
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":WpiszSWPKO"));
    }
}

void dokKVTER::dopisz(const std::optional<QString> &dane, bool kontrahent)
{
    if (!dane)
        return;
    ui::BusyCursor busy;
    if (const std::optional<QString> razem = dopiszDoUwag(txtUwagi->toPlainText(), *dane)) {
        txtUwagi->setPlainText(*razem);
        return;
    }
    busy.restore();
    switch (m_s.dialogi->message(pytanieOUwagi(kontrahent), QString(), ui::Buttons::YesNoCancel, ui::Icon::Question,
                                 ui::Button::No)) {
    case ui::Button::Yes:
        txtUwagi->setPlainText(dane->left(kDlugoscTekstu));
        break;
    case ui::Button::No:
        txtUwagi->setPlainText(dopiszDoUwagObcinajac(txtUwagi->toPlainText(), *dane));
        break;
    default:
        break;
    }
}

void dokKVTER::otworzSlownik(const QString &nazwa)
{
    if (!m_s.okna || !m_s.utworzOkno)
        return;
    lists::SlownikOpen(nazwa, this, QString(), m_s.uzytkownik ? m_s.uzytkownik->Poziom : QString(), *m_s.okna,
                       [this, nazwa](QWidget *owner) { return m_s.utworzOkno(nazwa, owner); });
}

Notatka dokKVTER::zbierz() const
{
    Notatka n;
    n.tryb = m_tryb;
    n.indrte = m_aktRejestr;
    n.numer = txtNumer->text().trimmed();
    n.wczytanyNumer = m_wczytanyNumer;
    n.data = txtData->date();
    n.godz = txtGodz->text();
    if (!cmbCzasTrw->Value().isNull())
        n.czasTrw = float(cmbCzasTrw->Value().toDouble());
    if (!cmbStatus->Value().isNull())
        n.indstt = cmbStatus->Value().toInt();
    if (!cmbRodzaj->Value().isNull())
        n.indrnt = cmbRodzaj->Value().toInt();
    n.tresc = txtTresc->toPlainText();
    n.uwagi = txtUwagi->toPlainText();
    n.opis = txtOpis->toPlainText();
    n.wlasciciel = wlascicielZapisu(m_zablokowana, m_wlascicielZapisany, symbol());
    n.cykl = cbcykl->isChecked();
    n.dataOd = txtDataod->date();
    n.dataDo = txtDatado->date();
    if (!cmbDzien->Value().isNull())
        n.kodDnia = cmbDzien->Value().toInt();
    return n;
}

void dokKVTER::pokazOdmowe(const Odmowa &odmowa)
{
    ui::DialogService &dialogi = *m_s.dialogi;
    switch (odmowa.rodzaj) {
    case Odmowa::Rodzaj::Informacja:
        dialogi.message(odmowa.tekst, QString(), ui::Buttons::Ok, ui::Icon::Information);
        break;
    case Odmowa::Rodzaj::Ostrzezenie:
        dialogi.message(odmowa.tekst, QString(), ui::Buttons::Ok, ui::Icon::Warning);
        break;
    case Odmowa::Rodzaj::BrakOkresu: {
        qint16 rok = 0;
        quint8 miesiac = 0;
        core::OkresCheck(*m_s.baza, dialogi, odmowa.data, rok, miesiac);
        if (!odmowa.tekst.isEmpty())
            dialogi.message(odmowa.tekst, QString(), ui::Buttons::Ok, ui::Icon::Information);
        break;
    }
    case Odmowa::Rodzaj::PytanieOStatus:
        if (dialogi.message(odmowa.tekst, QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) ==
                ui::Button::Yes &&
            m_s.polecenie)
            m_s.polecenie(QStringLiteral("mnuSloStatter"));
        break;
    case Odmowa::Rodzaj::BezKomunikatu:
        break;
    }
    QWidget *pole = nullptr;
    switch (odmowa.pole) {
    case PoleNotatki::Numer: pole = txtNumer; break;
    case PoleNotatki::Data: pole = txtData; break;
    case PoleNotatki::DataOd: pole = txtDataod; break;
    case PoleNotatki::DataDo: pole = txtDatado; break;
    case PoleNotatki::Dzien: pole = cmbDzien; break;
    case PoleNotatki::Brak: break;
    }
    if (pole && pole->isEnabled())
        pole->setFocus();
}

bool dokKVTER::Zapisz()
{
    if (m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu())
        return false;
    if (!m_bZmiana)
        return true;
    if (!txtGodz->zatwierdz())
        return false;
    const Notatka n = zbierz();
    try {
        if (const std::optional<Odmowa> o = sprawdzNotatke(*m_s.baza, n, raport())) {
            pokazOdmowe(*o);
            return false;
        }
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
    ui::BusyCursor busy;
    WynikZapisu wynik;
    // A numbering failure inside the transaction is told once the transaction is over.
    QList<std::pair<QString, db::Error>> bledyNumeracji;
    shell::NumberingReport odroczony;
    odroczony.error = [&bledyNumeracji](const QString &procedura, const db::Error &blad) {
        bledyNumeracji.append({procedura, blad});
    };
    try {
        wynik = zapiszNotatke(*m_s.baza, n, m_s.teraz ? m_s.teraz() : QDateTime::currentDateTime(),
                              sprawdzWedlugSchematu(*m_s.dialogi), odroczony);
    } catch (const std::exception &) {
        busy.restore();
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
    for (const auto &[procedura, blad] : bledyNumeracji)
        raport().error(procedura, blad);
    if (n.tryb != TrybNotatki::Poprawa)
        txtNumer->setText(wynik.numerWPolu);
    busy.restore();
    if (!wynik.zapisano) {
        if (wynik.odmowa)
            pokazOdmowe(*wynik.odmowa);
        return false;
    }
    poZapisie(wynik);
    return true;
}

void dokKVTER::poZapisie(const WynikZapisu &wynik)
{
    if (m_s.okna) {
        if (auto *lista = m_s.okna->findAs<shell::Kartoteka>(QStringLiteral("karKVTER")))
            lista->KarRefreshRow(wynik.tryb, wynik.numer);
        if (QWidget *okno = m_s.okna->find(QStringLiteral("karTETER"))) {
            if (auto *kalendarz = dynamic_cast<shell::CalendarView *>(okno)) {
                okno->setUpdatesEnabled(false);
                kalendarz->KarRefreshCalendar(false, false);
                okno->setUpdatesEnabled(true);
            }
        }
    }
    WyczyscDokument();
}

bool dokKVTER::closeWithQuestion() { return close(); }

shell::EditorMode dokKVTER::mode() const
{
    switch (m_tryb) {
    case TrybNotatki::Poprawa: return shell::EditorMode::Edit;
    case TrybNotatki::Kopia: return shell::EditorMode::Duplicate;
    case TrybNotatki::Nowa: break;
    }
    return shell::EditorMode::New;
}

void dokKVTER::BaseChange() { close(); }

void dokKVTER::closeEvent(QCloseEvent *event)
{
    const bool tylkoOdczyt = m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu();
    if (!tylkoOdczyt && m_bZmiana) {
        switch (m_s.dialogi->message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), QString(),
                                     ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Button::Yes)) {
        case ui::Button::Yes:
            if (!Zapisz()) {
                event->ignore();
                return;
            }
            break;
        case ui::Button::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace kv::scheduler
