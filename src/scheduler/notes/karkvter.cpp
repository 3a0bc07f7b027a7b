#include "scheduler/notes/karkvter.h"

#include "core/currentuser.h"
#include "platform/controls/drvcombo.h"
#include "scheduler/notes/menustatusow.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::scheduler {

namespace {

const QString kTytul = QStringLiteral("Kartoteka terminarza");
const QString kKomunikat = QStringLiteral("Komunikat");

// A band of the filter bar: the label over its control.
QWidget *pasmo(const QString &etykieta, QWidget *kontrolka, int szerokosc)
{
    auto *band = new QWidget;
    auto *v = new QVBoxLayout(band);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);
    auto *label = new QLabel(etykieta);
    label->setBuddy(kontrolka);
    v->addWidget(label);
    v->addWidget(kontrolka);
    kontrolka->setMinimumWidth(szerokosc);
    return band;
}

}  // namespace

karKVTER::karKVTER(const SrodowiskoTerminarza &srodowisko, lists::ListEnvironment env, QWidget *parent)
    : ListWindow(std::move(env), QStringLiteral("karKVTER"), kTytul, kTytul, parent), m_s(srodowisko)
{
    zbudujPasek();
    grid()->installEventFilter(this);
    Load();
}

void karKVTER::zbudujPasek()
{
    cmbRodzaj = new controls::DrvCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setSql(QStringLiteral("SELECT indrnt, nazwa FROM swrnt ORDER BY nazwa"));
    cmbRodzaj->setSlownik(QStringLiteral("SWRNT"));
    cmbStatus = new controls::DrvCombo;
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->setSql(QStringLiteral("SELECT indstt, nazwa FROM swstt ORDER BY nazwa"));
    cmbStatus->setSlownik(QStringLiteral("SWSTT"));
    cmbZakres = new controls::DrvCombo;
    cmbZakres->setObjectName(QStringLiteral("cmbZakres"));
    cmbZakres->setSql(QStringLiteral("LIST dzisiaj;Dzisiaj|jutro;Jutro|pojutrze;Pojutrze|tydzien;Tydzień|tydzien+1;Tydzień+1|"
                                     "wczoraj;Wczoraj|przedwczoraj;Przedwczoraj|tydzien-1;Tydzień-1|"));
    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres}) {
        c->setCanbenull(true);
        c->setNullstring(QString());
    }
    txtTresc = new QLineEdit;
    txtTresc->setObjectName(QStringLiteral("txtTresc"));
    txtUwagi = new QLineEdit;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));

    cmdWybierz = new QPushButton(QStringLiteral("Wybierz"));
    cmdNowy = new QPushButton(QStringLiteral("&Nowy"));
    cmdPopraw = new QPushButton(QStringLiteral("&Popraw"));
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    auto *przyciski = new QWidget;
    auto *h = new QHBoxLayout(przyciski);
    h->setContentsMargins(2, 2, 2, 2);
    for (QPushButton *b : {cmdWybierz, cmdNowy, cmdPopraw, cmdUsun, cmdZamknij}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    cmdWybierz->setDefault(true);

    auto *pasek = new QHBoxLayout;
    pasek->setContentsMargins(2, 2, 2, 2);
    pasek->setSpacing(4);
    pasek->addWidget(pasmo(QStringLiteral("&Rodzaj"), cmbRodzaj, 120), 1);
    pasek->addWidget(pasmo(QStringLiteral("&Status"), cmbStatus, 120), 1);
    pasek->addWidget(pasmo(QStringLiteral("Zakres"), cmbZakres, 100), 1);
    pasek->addWidget(pasmo(QStringLiteral("Treść"), txtTresc, 120), 2);
    pasek->addWidget(pasmo(QStringLiteral("Uwagi"), txtUwagi, 100), 1);
    pasek->addWidget(przyciski, 0, Qt::AlignBottom);
    topLayout()->addLayout(pasek);

    setTabOrder(cmbRodzaj, cmbStatus);
    setTabOrder(cmbStatus, cmbZakres);
    setTabOrder(cmbZakres, txtTresc);
    setTabOrder(txtTresc, txtUwagi);
    setTabOrder(txtUwagi, grid());

    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres})
        connect(c, &controls::DrvCombo::valueChanged, this, [this] { KarRefresh(false); });
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { zamknij(); });

    auto *doSiatki = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    doSiatki->setContext(Qt::WidgetWithChildrenShortcut);
    connect(doSiatki, &QShortcut::activated, this, [this] { grid()->setFocus(); });
    auto *doZakresu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    doZakresu->setContext(Qt::WidgetWithChildrenShortcut);
    connect(doZakresu, &QShortcut::activated, this, [this] { cmbZakres->setFocus(); });
}

void karKVTER::Load()
{
    const bool odczyt = tylkoDoOdczytu();
    cmdNowy->setEnabled(!odczyt || rejestr() == 0);
    cmdPopraw->setEnabled(!odczyt);
    cmdUsun->setEnabled(!odczyt);
    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres}) {
        const QSignalBlocker cisza(c);
        c->setDatabase(m_s.baza);
        try {
            c->Refresh();
        } catch (const std::exception &) {
            // An unreadable dictionary leaves its combo empty; the list still shows.
        }
    }
    KarLoad();
}

bool karKVTER::tylkoDoOdczytu() const { return m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu(); }

qint32 karKVTER::rejestr() const { return m_s.stan ? m_s.stan->TerRejestr.Indrte : 0; }

QDate karKVTER::dzis() const { return m_s.dzis(); }

QString karKVTER::biezacyNumer() const { return KarCurrentText(KolNumer); }

grid::ListQuery karKVTER::listDefinition() const { return definicjaKartoteki(rejestr()); }

QList<lists::FilterPiece> karKVTER::filterBar() const
{
    FiltrKartoteki f;
    if (cmbZakres)
        f.zakres = cmbZakres->Value().toString();
    if (cmbRodzaj) {
        f.rodzaj = cmbRodzaj->Value();
        f.rodzajTekst = cmbRodzaj->ItemText();
        f.status = cmbStatus->Value();
        f.statusTekst = cmbStatus->ItemText();
        f.tresc = txtTresc->text();
        f.uwagi = txtUwagi->text();
    }
    if (m_s.stan) {
        f.miesiac = m_s.stan->AktMiesiac;
        f.rok = m_s.stan->AktRok;
    }
    QList<lists::FilterPiece> pieces;
    for (const CzescFiltru &c : czesciFiltru(f, dzis()))
        pieces << lists::FilterPiece{c.etykieta, c.wartosc, c.warunek};
    return pieces;
}

void karKVTER::BaseChange()
{
    ui::BusyCursor busy;
    Load();
}

void karKVTER::RejestrChange()
{
    KarRefresh(false);
    KarSumuj(KarSumaVisible());
}

shell::NoteEditor *karKVTER::edytor(shell::EditorMode tryb)
{
    QWidget *okno = m_s.okna ? m_s.okna->find(QStringLiteral("dokKVTER")) : nullptr;
    if (!okno) {
        okno = m_s.utworzOkno ? m_s.utworzOkno(QStringLiteral("dokKVTER"), window()) : nullptr;
        if (!okno)
            return nullptr;
        if (m_s.okna)
            m_s.okna->add(QStringLiteral("dokKVTER"), okno);
    }
    auto *e = dynamic_cast<shell::NoteEditor *>(okno);
    if (!e)
        return nullptr;
    e->setKarParent(name());
    e->setMode(tryb);
    okno->showNormal();
    okno->raise();
    okno->activateWindow();
    return e;
}

void karKVTER::cmdNowy_Click()
{
    if (!cmdNowy->isEnabled())
        return;
    if (m_s.sprawdzRejestr && !m_s.sprawdzRejestr())
        return;
    ui::BusyCursor busy;
    if (shell::NoteEditor *e = edytor(shell::EditorMode::New)) {
        e->UstawDokument(rejestr());
        e->setData(dzis());
        e->setbZmiana(false);
    }
}

void karKVTER::cmdPopraw_Click()
{
    const QString numer = biezacyNumer();
    if (numer.isEmpty())
        return;
    ui::BusyCursor busy;
    try {
        if (shell::NoteEditor *e = edytor(shell::EditorMode::Edit)) {
            e->UstawDokument(rejestr());
            e->PoprawKVTER(rejestr(), numer);
            e->setbZmiana(false);
        }
    } catch (const std::exception &) {
        // A note that cannot be opened is passed over here; the editor reports its own failures.
    }
}

void karKVTER::mnuDuplikuj_Click()
{
    const QString numer = biezacyNumer();
    if (numer.isEmpty())
        return;
    ui::BusyCursor busy;
    try {
        if (shell::NoteEditor *e = edytor(shell::EditorMode::Duplicate)) {
            e->UstawDokument(rejestr());
            e->KopiujKVTER(rejestr(), numer, dzis());
            e->setbZmiana(false);
        }
    } catch (const std::exception &) {
        // As for a correction.
    }
}

void karKVTER::cmdUsun_Click()
{
    const int row = currentRow();
    if (row < 0 || !m_s.dialogi)
        return;
    const QString numer = model()->value(row, KolNumer).toString();
    const QString uzytkownik = m_s.uzytkownik ? m_s.uzytkownik->Indoso : QString();
    if (const std::optional<QString> odmowa = odmowaUsuniecia(tylkoDoOdczytu(), model()->value(row, KolZamkniety).toLongLong() != 0,
                                                                model()->value(row, KolWprowadzil).toString(), uzytkownik)) {
        if (!odmowa->isEmpty()) {
            const bool zamknieta = odmowa->startsWith(u"Dokument");
            m_s.dialogi->message(*odmowa, kKomunikat, ui::Buttons::Ok, zamknieta ? ui::Icon::Warning : ui::Icon::Information);
        }
        return;
    }
    const QString pytanie = QStringLiteral("Notatka: ") + model()->value(row, KolTresc).toString() +
                            QStringLiteral(" - zostanie usunięta. Usunąć notatkę?");
    if (m_s.dialogi->message(pytanie, kKomunikat, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes)
        return;
    // The neighbour is read before the list changes: the row after, or before the last one.
    if (row + 1 >= model()->rowCount() && model()->canFetchMore())
        model()->fetchMore();
    const int sasiad = row + 1 < model()->rowCount() ? row + 1 : row - 1;
    const QString numerSasiada = sasiad >= 0 ? model()->value(sasiad, KolNumer).toString() : QString();
    try {
        if (!usunNotatke(*m_s.baza, rejestr(), numer)) {
            m_s.dialogi->message(*odmowaUsuniecia(false, true, {}, {}), kKomunikat, ui::Buttons::Ok, ui::Icon::Warning);
            return;
        }
    } catch (const std::exception &) {
        if (m_s.zglosBlad)
            m_s.zglosBlad(windowTitle() + QStringLiteral(":UsunClick"));
        return;
    }
    KarRefreshRow(QStringLiteral("Usun"), numerSasiada);
    if (m_s.okna) {
        if (auto *kalendarz = m_s.okna->findAs<shell::CalendarView>(QStringLiteral("karTETER")))
            kalendarz->KarRefreshCalendar(false, false);
    }
}

void karKVTER::poZmianie(const QString &numer)
{
    KarRefreshRow(QStringLiteral("popraw"), numer);
    if (m_s.okna) {
        if (auto *kalendarz = m_s.okna->findAs<shell::CalendarView>(QStringLiteral("karTETER")))
            kalendarz->KarRefreshCalendar(false, false);
    }
}

void karKVTER::ZmienStatus(int index)
{
    if (tylkoDoOdczytu() || !m_s.baza)
        return;
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuStatus")) : nullptr;
    const QList<QAction *> pozycje = menu ? menu->actions() : QList<QAction *>();
    const QString numer = biezacyNumer();
    bool jest = true;
    try {
        if (index < 0 || index >= pozycje.size() || !pozycje.at(index)->data().isValid())
            throw std::out_of_range("no status item");
        jest = zmienStatusNotatki(*m_s.baza, rejestr(), numer, pozycje.at(index)->data().toInt());
    } catch (const std::exception &) {
        // A refused update leaves the note as it was; the list is read again all the same.
    }
    if (!jest) {
        if (m_s.dialogi)
            m_s.dialogi->message(brakNotatki(numer), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    poZmianie(numer);
}

void karKVTER::ZmienDate(int dni)
{
    if (tylkoDoOdczytu() || !m_s.baza)
        return;
    const QString numer = biezacyNumer();
    bool jest = true;
    try {
        jest = zmienDateNotatki(*m_s.baza, rejestr(), numer, dzis().addDays(dni));
    } catch (const std::exception &) {
        // As for a status.
    }
    if (!jest) {
        if (m_s.dialogi)
            m_s.dialogi->message(brakNotatki(numer), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    poZmianie(numer);
}

void karKVTER::PokazMenuStatus(const QPoint &gdzie)
{
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuStatus")) : nullptr;
    if (!menu || tylkoDoOdczytu())
        return;
    QList<StatusNotatki> statusy;
    try {
        statusy = statusyNotatek(*m_s.baza);
    } catch (const std::exception &) {
        statusy.clear();
    }
    wypelnijMenuStatusow(*menu, statusy, KarCurrentText(KolStatus));
    if (m_s.pokazMenu)
        m_s.pokazMenu(menu, gdzie);
    przytnijMenuStatusow(*menu);
}

void karKVTER::PokazMenuPrzesun(const QPoint &gdzie)
{
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuPrzesun")) : nullptr;
    if (menu && !tylkoDoOdczytu() && m_s.pokazMenu)
        m_s.pokazMenu(menu, gdzie);
}

bool karKVTER::columnPopup(int column, const QPoint &globalPos)
{
    if (column == KolStatus) {
        PokazMenuStatus(globalPos);
        return true;
    }
    if (column == KolData) {
        PokazMenuPrzesun(globalPos);
        return true;
    }
    return false;
}

bool karKVTER::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4) {
            cmdPopraw_Click();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            KarRefresh(false);
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void karKVTER::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *przycisk = qobject_cast<QPushButton *>(focusWidget()))
            przycisk->click();
        else
            KarRefresh(false);
        return;
    case Qt::Key_Escape:
        zamknij();
        return;
    default:
        ListWindow::keyPressEvent(event);
    }
}

void karKVTER::zamknij()
{
    if (auto *ramka = qobject_cast<QMdiSubWindow *>(parentWidget()))
        ramka->close();
    else
        close();
}

}  // namespace kv::scheduler
