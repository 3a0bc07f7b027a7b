#include "scheduler/notes/dlgprzypo.h"

#include "platform/controls/drvupdown.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "scheduler/notes/kartoteka.h"
#include "scheduler/notes/menustatusow.h"
#include "scheduler/notes/terminarzustawienia.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv::scheduler {

namespace {

const QString kNazwa = QStringLiteral("dlgPrzypo");

}  // namespace

ZasadyPrzypomnien zasadyPrzypomnien(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia)
{
    ZasadyPrzypomnien z;
    if (srodowisko.stan) {
        z.indrte = srodowisko.stan->TerRejestr.Indrte;
        z.podrejestr = srodowisko.stan->TerRejestr.TerPodRejestr;
    }
    z.statusy = ustawienia.PrzypominajStatus;
    z.rodzaje = ustawienia.PrzypominajRodzaj;
    return z;
}

dlgPrzypo::dlgPrzypo(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia, OdliczaniePrzypomnien &odliczanie,
                     std::function<void()> program, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_s(srodowisko), m_ustawienia(ustawienia), m_odliczanie(odliczanie), m_program(std::move(program))
{
    setObjectName(kNazwa);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Welkar Terminarz - przypomienie"));
    pokaz = [](QMenu *menu, const QPoint &gdzie) { menu->exec(gdzie); };
    zbuduj();
    Load();
}

void dlgPrzypo::zbuduj()
{
    auto *laNotatka = new QLabel(QStringLiteral("&Notatka"));
    cmdPoprzednia = new QToolButton;
    cmdPoprzednia->setArrowType(Qt::LeftArrow);
    cmdPoprzednia->setToolTip(QStringLiteral("Poprzednia notatka"));
    cmdNastepna = new QToolButton;
    cmdNastepna->setArrowType(Qt::RightArrow);
    cmdNastepna->setToolTip(QStringLiteral("Następna notatka"));
    txtNumer = new QLineEdit;
    txtLiczba = new QLineEdit;
    for (QLineEdit *e : {txtNumer, txtLiczba}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFrame(false);
        e->setMaximumWidth(ui::twipsToPixels(450));
        e->setBackgroundRole(QPalette::Button);
        e->setAutoFillBackground(true);
    }
    txtNumer->setAlignment(Qt::AlignRight);
    auto *gora = new QHBoxLayout;
    gora->addWidget(laNotatka);
    gora->addStretch(1);
    gora->addWidget(cmdPoprzednia);
    gora->addWidget(txtNumer);
    gora->addWidget(new QLabel(QStringLiteral("/")));
    gora->addWidget(txtLiczba);
    gora->addWidget(cmdNastepna);

    gridTresc = new QLabel;
    gridTresc->setObjectName(QStringLiteral("gridTresc"));
    gridTresc->setWordWrap(true);
    gridTresc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridTresc->setFrameShape(QFrame::StyledPanel);
    gridTresc->setFrameShadow(QFrame::Sunken);
    gridTresc->setAutoFillBackground(true);
    gridTresc->setBackgroundRole(QPalette::Base);
    gridTresc->setMargin(3);
    gridTresc->setToolTip(QStringLiteral("Kliknij prawym przyciskiem myszki na notatce, aby zmienić status."));
    gridTresc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridTresc->installEventFilter(this);
    laNotatka->setBuddy(gridTresc);

    txtZamin = new controls::DrvUpDown;
    txtZamin->setObjectName(QStringLiteral("txtZamin"));
    txtZamin->setRange(0, 999);
    txtZamin->setSingleStep(10);
    txtZamin->setMaxlength(3);
    txtZamin->setValue(10);
    cmdProgram = new QPushButton(QStringLiteral("« Program"));
    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdOk->setDefault(true);
    txtZamin->setMaximumWidth(ui::twipsToPixels(900));
    auto *dol = new QHBoxLayout;
    dol->setSpacing(4);
    auto *label2 = new QLabel(QStringLiteral("Przypomnij za"));
    label2->setBuddy(txtZamin);
    for (QWidget *w : {static_cast<QWidget *>(label2), static_cast<QWidget *>(cmdProgram), static_cast<QWidget *>(cmdOk)})
        w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    dol->addWidget(label2);
    dol->addWidget(txtZamin);
    dol->addWidget(new QLabel(QStringLiteral("min.")));
    dol->addStretch(1);
    dol->addWidget(cmdProgram);
    dol->addWidget(cmdOk);

    auto *v = new QVBoxLayout(this);
    v->addLayout(gora);
    v->addWidget(gridTresc, 1);
    v->addLayout(dol);

    mnuStatus = new QMenu(QStringLiteral("Status"), this);
    mnuStatus->addAction(QStringLiteral("(brak)"));
    connect(mnuStatus, &QMenu::triggered, this, [this](QAction *a) { wybierzStatus(int(mnuStatus->actions().indexOf(a))); });
    connect(cmdPoprzednia, &QToolButton::clicked, this, [this] { Przewin(-1); });
    connect(cmdNastepna, &QToolButton::clicked, this, [this] { Przewin(1); });
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        m_odliczanie.setPrzypomnijZa(txtZamin->value());
        close();
    });
    connect(cmdProgram, &QPushButton::clicked, this, [this] {
        ui::BusyCursor busy;
        close();
        if (m_program)
            m_program();
    });
    for (QWidget *w : {static_cast<QWidget *>(txtZamin), static_cast<QWidget *>(cmdOk), static_cast<QWidget *>(cmdProgram),
                       static_cast<QWidget *>(cmdPoprzednia), static_cast<QWidget *>(cmdNastepna)})
        w->installEventFilter(this);
    setTabOrder(txtZamin, cmdProgram);
    setTabOrder(cmdProgram, cmdOk);
}

void dlgPrzypo::Load()
{
    // The designed size, or what the texts need in a larger font.
    const QSize potrzebny = sizeHint();
    setFixedSize(qMax(ui::twipsToPixels(4590), potrzebny.width()), qMax(ui::twipsToPixels(2760, Qt::Vertical), potrzebny.height()));
    if (const QScreen *ekran = screen()) {
        const QRect r = ekran->geometry();
        move(r.right() + 1 - width(), r.bottom() + 1 - height() - ui::twipsToPixels(400, Qt::Vertical));
    }
    const QString tlo = m_s.kolorTla ? m_s.kolorTla() : QString();
    if (tlo.toLongLong() > 0) {
        QPalette p = gridTresc->palette();
        p.setColor(QPalette::Base, ui::colourFromSetting(tlo, p));
        gridTresc->setPalette(p);
    }
    if (!m_ustawienia.PrzypominajPrzed.isEmpty())
        txtZamin->setValue(m_ustawienia.PrzypominajPrzed.toInt());
    const QString plik = m_ustawienia.PrzypominajPlik;
    if (!plik.isEmpty() && QFile::exists(plik)) {
        // Played once; without a sound device nothing is heard and nothing fails.
        auto *dzwiek = new QSoundEffect(this);
        dzwiek->setSource(QUrl::fromLocalFile(plik));
        dzwiek->play();
    }
    Odczyt({});
}

void dlgPrzypo::Odczyt(const QList<Przypomnienie> &lista)
{
    const int n = int(lista.size());
    if (n == 0) {
        txtNumer->setText(QStringLiteral("0"));
        txtLiczba->setText(QStringLiteral("0"));
        gridTresc->setText(QStringLiteral("(brak notatek)"));
        m_pozycja = 0;
        m_liczba = 0;
    } else {
        m_lista = lista;
        m_liczba = n;
        m_pozycja = n;
        txtNumer->setText(QString::number(n));
        txtLiczba->setText(QString::number(n));
        gridTresc->setText(m_lista.at(n - 1).tresc);
    }
    cmdPoprzednia->setEnabled(m_pozycja > 1);
    cmdNastepna->setEnabled(m_pozycja > 0 && m_pozycja < m_liczba);
}

void dlgPrzypo::pokazPozycje()
{
    txtNumer->setText(QString::number(m_pozycja));
    gridTresc->setText(m_lista.at(m_pozycja - 1).tresc);
}

void dlgPrzypo::Przewin(int kierunek)
{
    if (kierunek < 0 && m_pozycja > 1) {
        --m_pozycja;
        pokazPozycje();
    } else if (kierunek > 0 && m_liczba > m_pozycja) {
        ++m_pozycja;
        pokazPozycje();
    }
    cmdPoprzednia->setEnabled(m_pozycja > 1);
    cmdNastepna->setEnabled(m_pozycja > 0 && m_pozycja < m_liczba);
}

void dlgPrzypo::PokazMenuStatus(const QPoint &gdzie)
{
    QList<StatusNotatki> statusy;
    {
        ui::BusyCursor busy;
        try {
            if (m_s.baza)
                statusy = statusyNotatek(*m_s.baza);
        } catch (const std::exception &) {
            statusy.clear();
        }
    }
    const QString biezacy = m_pozycja > 0 ? m_lista.at(m_pozycja - 1).status : QString();
    // A user who may only view changes no status.
    wypelnijMenuStatusow(*mnuStatus, statusy, biezacy, !(m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu()));
    if (pokaz)
        pokaz(mnuStatus, gdzie);
    przytnijMenuStatusow(*mnuStatus);
}

void dlgPrzypo::wybierzStatus(int index)
{
    const QList<QAction *> pozycje = mnuStatus->actions();
    if (index < 0 || index >= pozycje.size() || !pozycje.at(index)->isEnabled() || !pozycje.at(index)->data().isValid())
        return;
    const QString biezacy = m_pozycja > 0 ? m_lista.at(m_pozycja - 1).status : QString();
    if (pozycje.at(index)->text() == biezacy)
        return;
    ZapiszStatus(pozycje.at(index)->data().toInt());
    try {
        if (m_s.baza && m_s.teraz)
            Odczyt(OdczytPrzypomnien(*m_s.baza, zasadyPrzypomnien(m_s, m_ustawienia), m_s.teraz()));
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

void dlgPrzypo::ZapiszStatus(qint32 indstt)
{
    if (m_s.tylkoDoOdczytu && m_s.tylkoDoOdczytu())
        return;
    bool jest = false;
    {
        ui::BusyCursor busy;
        try {
            if (m_pozycja > 0 && m_s.baza) {
                const Przypomnienie &p = m_lista.at(m_pozycja - 1);
                jest = scheduler::ZapiszStatus(*m_s.baza, p.rejestr, p.numer, indstt, m_s.teraz ? m_s.teraz() : QDateTime());
            }
        } catch (const std::exception &) {
            return;  // a refused update leaves the note as it was, without a message
        }
    }
    if (!jest && m_s.dialogi)
        m_s.dialogi->message(QStringLiteral("Brak notatki w kartotece. Zmiana statusu niewykonalna."), QString(), ui::Buttons::Ok,
                             ui::Icon::Information);
}

void dlgPrzypo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: cmdOk->click(); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Left: Przewin(-1); return;
    case Qt::Key_Right: Przewin(1); return;
    default: QWidget::keyPressEvent(event);
    }
}

bool dlgPrzypo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            Przewin(key == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    if (watched == gridTresc && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        PokazMenuStatus(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

Przypominacz::Przypominacz(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia, std::function<void()> program,
                           QWidget *wlasciciel)
    : m_s(srodowisko), m_ustawienia(ustawienia), m_program(std::move(program)), m_wlasciciel(wlasciciel)
{
}

Przypominacz::~Przypominacz() { delete m_okno.data(); }

void Przypominacz::SprawdzPrzypomnienia()
{
    if (!m_odliczanie.tick())
        return;
    if (!m_s.baza || !m_s.teraz)
        return;
    QList<Przypomnienie> due;
    try {
        due = OdczytPrzypomnien(*m_s.baza, zasadyPrzypomnien(m_s, m_ustawienia), m_s.teraz());
    } catch (const std::exception &) {
        return;  // no open database, or a failing query: this tick is skipped, the timer keeps running
    }
    if (due.isEmpty())
        return;
    if (!m_okno) {
        m_okno = new dlgPrzypo(m_s, m_ustawienia, m_odliczanie, m_program, nullptr);
        if (m_s.okna)
            m_s.okna->add(kNazwa, m_okno);
    }
    m_okno->Odczyt(due);
    m_okno->show();
}

}  // namespace kv::scheduler
