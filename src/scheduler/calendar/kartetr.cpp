#include "scheduler/calendar/kartetr.h"

#include "core/currentuser.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/updatesfrozen.h"
#include "scheduler/calendar/polecenia.h"
#include "scheduler/notes/kartoteka.h"
#include "scheduler/notes/menustatusow.h"
#include "scheduler/notes/siatkaukladu.h"
#include "scheduler/notes/sprawdzwiersz.h"
#include "scheduler/notes/terminarzustawienia.h"
#include "shell/editors.h"
#include "shell/layoutmemory.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace kv::scheduler {

namespace {

const QString kTytul = QStringLiteral("Kalendarz");
const QString kMime = QStringLiteral("application/x-korvelin-notatka");

// The grid as the remembered layout sees it: row 0 holds the headers, row 1 is the first row.
class UkladKalendarza final : public SiatkaUkladu {
public:
    explicit UkladKalendarza(QTableWidget &t) : m_t(t) {}
    int columnCount() const override { return m_t.columnCount(); }
    int columnWidth(int c) const override
    {
        return m_t.isColumnHidden(c) ? 0 : ui::pixelsToTwips(m_t.columnWidth(c), Qt::Horizontal);
    }
    void setColumnWidth(int c, int twips) override
    {
        m_t.setColumnHidden(c, twips == 0);
        if (twips > 0)
            m_t.setColumnWidth(c, ui::twipsToPixels(twips, Qt::Horizontal));
    }
    int rowHeight() const override { return ui::pixelsToTwips(m_t.rowCount() > 1 ? m_t.rowHeight(1) : 0, Qt::Vertical); }
    void setRowHeight(int twips) override
    {
        for (int r = 0; r < qMin(2, m_t.rowCount()); ++r)
            m_t.setRowHeight(r, ui::twipsToPixels(twips, Qt::Vertical));
    }

private:
    QTableWidget &m_t;
};

QTableWidget *nowaSiatka(const QString &nazwa)
{
    auto *t = new QTableWidget;
    t->setObjectName(nazwa);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setWordWrap(true);
    t->setTabKeyNavigation(false);
    t->setDragEnabled(false);
    t->setAcceptDrops(true);
    t->viewport()->setAcceptDrops(true);
    t->setDragDropMode(QAbstractItemView::NoDragDrop);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return t;
}

// A drag picture: an arrow with a small note, or a crossed circle.
QPixmap obrazPrzeciagania(bool wolno)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (wolno) {
        g.setPen(Qt::black);
        g.setBrush(QColor(255, 255, 200));
        g.drawRect(10, 12, 18, 14);
        g.drawLine(13, 17, 25, 17);
        g.drawLine(13, 21, 22, 21);
        g.setBrush(Qt::white);
        const QPoint strzalka[] = {{0, 0}, {0, 12}, {3, 9}, {6, 14}, {8, 13}, {5, 8}, {9, 8}};
        g.drawPolygon(strzalka, 7);
    } else {
        g.setPen(QPen(Qt::red, 3));
        g.drawEllipse(5, 5, 22, 22);
        g.drawLine(9, 23, 23, 9);
    }
    return p;
}

}  // namespace

karTETER::karTETER(const SrodowiskoKalendarza &srodowisko, QWidget *parent) : QWidget(parent), m_e(srodowisko)
{
    setObjectName(QStringLiteral("karTETER"));
    setWindowTitle(kTytul);
    setAttribute(Qt::WA_DeleteOnClose);
    zbuduj();
    Load();
}

karTETER::~karTETER() = default;

void karTETER::zbuduj()
{
    kalData = new QCalendarWidget;
    kalData->setObjectName(QStringLiteral("kalData"));
    kalData->setFirstDayOfWeek(Qt::Monday);
    kalData->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    kalData->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    kalData->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (auto *widok = kalData->findChild<QTableView *>()) {
        widok->installEventFilter(this);
        widok->viewport()->installEventFilter(this);
        widok->viewport()->setAcceptDrops(true);
    }

    gridZALEG = nowaSiatka(QStringLiteral("gridZALEG"));
    gridZALEG->setColumnCount(2);
    gridZALEG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridTERMI = nowaSiatka(QStringLiteral("gridTERMI"));
    for (QTableWidget *t : {gridZALEG, gridTERMI}) {
        t->installEventFilter(this);
        t->viewport()->installEventFilter(this);
    }

    toolTERMI = new QToolBar;
    toolTERMI->setObjectName(QStringLiteral("toolTERMI"));
    toolTERMI->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolTERMI->setAcceptDrops(true);
    toolTERMI->installEventFilter(this);
    m_widoki = new QActionGroup(this);
    const std::pair<const char16_t *, const char16_t *> przyciski[] = {
        {u"rejestry", u"Rejestry"}, {u"tydzien", u"Tygodniowy"}, {u"dzien", u"Dzienny"},       {nullptr, nullptr},
        {u"poprzedni", u"Poprzedni"}, {u"dzisiaj", u"Dzisiaj"},  {u"nastepny", u"Następny"}, {nullptr, nullptr},
        {u"parametry", u"Parametry"}};
    for (const auto &[tag, tekst] : przyciski) {
        if (!tag) {
            toolTERMI->addSeparator();
            continue;
        }
        QAction *a = toolTERMI->addAction(QString::fromUtf16(tekst));
        a->setData(QString::fromUtf16(tag));
        a->setObjectName(QString::fromUtf16(tag));
        a->setToolTip(QString::fromUtf16(tekst));
        const QString t = QString::fromUtf16(tag);
        if (t == u"rejestry" || t == u"tydzien" || t == u"dzien") {
            a->setCheckable(true);
            m_widoki->addAction(a);
        }
        if (t == u"rejestry")
            m_rejestryAkcja = a;
        connect(a, &QAction::triggered, this, [this, t] { toolTERMI_Click(t); });
    }

    cmdNowy = new QPushButton(QStringLiteral("&Nowy"));
    cmdPopraw = new QPushButton(QStringLiteral("&Popraw"));
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    auto *pboxButtons = new QWidget;
    pboxButtons->setObjectName(QStringLiteral("pboxButtons"));
    auto *h = new QHBoxLayout(pboxButtons);
    h->setContentsMargins(2, 2, 2, 2);
    for (QPushButton *b : {cmdNowy, cmdPopraw, cmdUsun, cmdZamknij}) {
        b->setAutoDefault(false);
        b->setFixedWidth(ui::twipsToPixels(945));
        h->addWidget(b);
    }
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] {
        if (auto *ramka = qobject_cast<QMdiSubWindow *>(parentWidget()))
            ramka->close();
        else
            close();
    });

    auto *pasek = new QHBoxLayout;
    pasek->setContentsMargins(0, 0, 0, 0);
    pasek->addWidget(toolTERMI, 1);
    pasek->addWidget(pboxButtons, 0);

    auto *siatka = new QGridLayout(this);
    siatka->setContentsMargins(0, 0, 0, 0);
    siatka->setSpacing(0);
    siatka->addWidget(kalData, 0, 0, 2, 1, Qt::AlignTop);
    siatka->addWidget(gridZALEG, 2, 0);
    siatka->addLayout(pasek, 0, 1);
    siatka->addWidget(gridTERMI, 1, 1, 2, 1);
    siatka->setRowStretch(2, 1);
    siatka->setColumnStretch(1, 1);
    gridZALEG->setFixedWidth(kalData->sizeHint().width());

    connect(kalData, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        const ui::UpdatesFrozen zamrozone(*this);
        ui::BusyCursor busy;
        UstawWidokGrid(d);
        KarRefreshCalendar(false, false);
    });

    setTabOrder(gridTERMI, gridZALEG);
    setTabOrder(gridZALEG, kalData);
    setTabOrder(kalData, cmdNowy);
    setTabOrder(cmdNowy, cmdPopraw);
    setTabOrder(cmdPopraw, cmdUsun);
    setTabOrder(cmdUsun, cmdZamknij);
}

void karTETER::Load()
{
    kalData->setSelectedDate(dzis());
    const QString zapamietany = m_e.czytajOpcje ? m_e.czytajOpcje(QStringLiteral("Widok ") + kTytul, QStringLiteral("tydzien"))
                                                : QStringLiteral("tydzien");
    m_widok = widokZNazwy(zapamietany).value_or(Widok::Tydzien);
    ustawPrzyciskWidoku();
    UstawWidokGrid(kalData->selectedDate());
    // The first set-up of both grids.
    gridZALEG->setRowCount(2);
    auto *naglowek = new QTableWidgetItem(QStringLiteral("Zaległe sprawy"));
    naglowek->setBackground(palette().color(QPalette::Button));
    gridZALEG->setItem(0, 1, naglowek);
    gridZALEG->setColumnWidth(0, ui::twipsToPixels(kSzerokoscDniZaleglych));
    gridTERMI->setCurrentCell(0, 0);
}

// ---------------------------------------------------------------- the state the rules read

qint32 karTETER::rejestr() const { return m_e.s.stan ? m_e.s.stan->TerRejestr.Indrte : 0; }
qint32 karTETER::podRejestr() const { return m_e.s.stan ? m_e.s.stan->TerRejestr.TerPodRejestr : 0; }
bool karTETER::tylkoDoOdczytu() const { return m_e.s.tylkoDoOdczytu && m_e.s.tylkoDoOdczytu(); }
QString karTETER::uzytkownik() const { return m_e.s.uzytkownik ? m_e.s.uzytkownik->Indoso : QString(); }
QDate karTETER::dzis() const { return m_e.s.dzis().isValid() ? m_e.s.dzis() : QDate::currentDate(); }

GodzinyKalendarza karTETER::godziny() const
{
    GodzinyKalendarza g;
    if (m_e.s.stan) {
        const shell::RejestrTer &r = m_e.s.stan->TerRejestr;
        g = {r.Godzod, r.Godzdo, r.Godzodstep};
    }
    return g;
}

QString karTETER::flagaSzerokosci() const
{
    if (!m_e.rejestr)
        return QStringLiteral("0");
    const QString nazwa = QStringLiteral("Kol ") + kTytul + QStringLiteral(" - ") + nazwaWidoku(m_widok);
    const std::optional<QString> v = m_e.rejestr->value(m_e.kluczProgramu, nazwa);
    if (!v) {
        m_e.rejestr->setValue(m_e.kluczProgramu, nazwa, QStringLiteral("0"));
        return QStringLiteral("0");
    }
    return *v;
}

void karTETER::zglos(const QString &procedura)
{
    if (m_e.s.zglosBlad)
        m_e.s.zglosBlad(kTytul + u':' + procedura);
}

void karTETER::pokaz(const std::optional<Komunikat> &k)
{
    if (!k || !m_e.s.dialogi)
        return;
    const ui::Icon ikona = k->ikona == Komunikat::Ikona::Informacja ? ui::Icon::Information : ui::Icon::Warning;
    m_e.s.dialogi->message(k->tekst, k->tytul, ui::Buttons::Ok, ikona);
}

// ---------------------------------------------------------------- layout and fill

void karTETER::ustawPrzyciskWidoku()
{
    for (QAction *a : m_widoki->actions())
        a->setChecked(a->data().toString() == nazwaWidoku(m_widok));
}

void karTETER::UstawWidokGrid(const QDate &data)
{
    const ZakresWidoku z = zakresWidoku(m_widok, data);
    m_aktDatapocz = z.pierwsza;
    m_ostatnia = z.ostatnia;
    {
        const QSignalBlocker cisza(kalData);
        kalData->setSelectedDate(m_aktDatapocz);
    }
    oznaczTydzien();
    if (m_widok == Widok::Rejestry && m_e.s.baza) {
        try {
            m_rejestry = rejestryKalendarza(*m_e.s.baza, uzytkownik());
        } catch (const std::exception &) {
            m_rejestry.clear();  // the register columns stay without headers
        }
    }
    m_swieta = {};
    if (m_e.s.baza) {
        try {
            m_swieta = swietaOkresu(*m_e.s.baza, m_aktDatapocz, m_ostatnia);
        } catch (const std::exception &) {
            m_swieta = {};
        }
    }
}

void karTETER::oznaczTydzien()
{
    for (const QDate &d : std::as_const(m_oznaczone))
        kalData->setDateTextFormat(d, QTextCharFormat());
    m_oznaczone.clear();
    if (m_widok != Widok::Tydzien)
        return;
    QTextCharFormat f;
    f.setBackground(palette().color(QPalette::Highlight).lighter(170));
    for (QDate d = m_aktDatapocz; d.isValid() && d <= m_ostatnia; d = d.addDays(1)) {
        kalData->setDateTextFormat(d, f);
        m_oznaczone.append(d);
    }
}

void karTETER::KarRefreshCalendar(bool useFilter, bool ustawSzerokosc)
{
    (void)useFilter;
    if (!m_e.s.baza || !m_e.s.baza->isOpen())
        return;
    const int pierwszyWiersz = gridTERMI->rowAt(0);
    const int pierwszaKolumna = gridTERMI->columnAt(0);
    const int wiersz = gridTERMI->currentRow();
    const int kolumna = gridTERMI->currentColumn();
    if (m_e.s.stan && m_e.s.stan->TerRejestr.WysWiersza >= 5)
        m_najnizszyWiersz = int(std::rint(m_e.s.stan->TerRejestr.WysWiersza * 56.7));
    ui::BusyCursor busy;
    try {
        // The registers view needs two registers at least.
        const QList<RejestrKolumny> dostepne = rejestryKalendarza(*m_e.s.baza, uzytkownik());
        m_rejestryAkcja->setEnabled(dostepne.size() >= 2);
        if (dostepne.size() < 2 && m_widok == Widok::Rejestry) {
            m_widok = Widok::Tydzien;
            ustawPrzyciskWidoku();
            UstawWidokGrid(m_aktDatapocz);
        }
        if (m_widok == Widok::Rejestry)
            m_rejestry = dostepne;
        ParametryKalendarza p;
        p.widok = m_widok;
        p.pierwsza = m_aktDatapocz;
        p.rejestry = m_rejestry;
        p.godziny = godziny();
        p.indrte = rejestr();
        p.wyglad = {m_e.ustawienia, podRejestr(), m_e.s.stan ? m_e.s.stan->TerRejestr.TerPodKolor : 1, uzytkownik()};
        p.swieta = m_swieta;
        p.teraz = m_e.s.teraz ? m_e.s.teraz() : QDateTime::currentDateTime();
        m_siatka = scheduler::KarRefreshCalendar(*m_e.s.baza, p);
    } catch (const std::exception &) {
        zglos(QStringLiteral("KarRefresh"));
        return;
    }
    wypelnijSiatke();
    const QString flaga = flagaSzerokosci();
    SetDefaultColumnWidths(flaga != u"1" || ustawSzerokosc);
    if (flaga == u"1" && ustawSzerokosc && m_e.rejestr) {
        UkladKalendarza uklad(*gridTERMI);
        ColumnsFGridSetWidth(uklad, {*m_e.rejestr, m_e.kluczProgramu, shell::screenWidth()},
                             kTytul + QStringLiteral(" - ") + nazwaWidoku(m_widok));
    }
    const int wierszy = gridTERMI->rowCount();
    const int kolumn = gridTERMI->columnCount();
    if (pierwszyWiersz > 0 && pierwszyWiersz < wierszy)
        gridTERMI->scrollToItem(gridTERMI->item(pierwszyWiersz, 0), QAbstractItemView::PositionAtTop);
    if (pierwszaKolumna > 0 && pierwszaKolumna < kolumn && pierwszyWiersz >= 0 && pierwszyWiersz < wierszy)
        gridTERMI->scrollToItem(gridTERMI->item(qMax(pierwszyWiersz, 0), pierwszaKolumna), QAbstractItemView::PositionAtTop);
    if (wiersz > 0 && kolumna > 0 && wiersz < wierszy && kolumna < kolumn)
        gridTERMI->setCurrentCell(wiersz, kolumna);
    wypelnijZalegle();
}

namespace {

void ustawKomorke(QTableWidget &t, int r, int c, const QString &tekst, const WygladKomorki &w, const QPalette &paleta)
{
    auto *item = new QTableWidgetItem(QString(tekst).remove(u'\r'));
    const auto kolor = [&paleta](std::optional<KodKoloru> k, QPalette::ColorRole brak) {
        return k ? ui::colourFromSetting(QString::number(*k), paleta) : paleta.color(brak);
    };
    item->setForeground(kolor(w.tekst, QPalette::Text));
    item->setBackground(kolor(w.tlo, QPalette::Base));
    QFont f = t.font();
    f.setBold(w.pogrubienie);
    f.setItalic(w.kursywa);
    f.setUnderline(w.podkreslenie);
    f.setStrikeOut(w.przekreslenie);
    item->setFont(f);
    item->setTextAlignment(w.doLewej ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter));
    t.setItem(r, c, item);
}

}  // namespace

void karTETER::wypelnijSiatke()
{
    gridTERMI->clearSpans();
    gridTERMI->setRowCount(m_siatka.wierszy());
    gridTERMI->setColumnCount(m_siatka.kolumn);
    for (int r = 0; r < m_siatka.wierszy(); ++r) {
        for (int c = 0; c < m_siatka.kolumn; ++c) {
            const KomorkaKalendarza &k = m_siatka.at(r, c);
            ustawKomorke(*gridTERMI, r, c, k.tekst, k.wyglad, palette());
        }
    }
    // Column 0 shows a band's repeated label once.
    for (int r = 1; r < m_siatka.wierszy();) {
        int k = r + 1;
        while (k < m_siatka.wierszy() && m_siatka.etykieta(k) == m_siatka.etykieta(r))
            ++k;
        if (k - r > 1)
            gridTERMI->setSpan(r, 0, k - r, 1);
        r = k;
    }
}

void karTETER::wypelnijZalegle()
{
    try {
        const shell::RejestrTer *r = m_e.s.stan ? &m_e.s.stan->TerRejestr : nullptr;
        m_zalegle = KarRefreshZal(*m_e.s.baza, rejestr(), {m_e.ustawienia, podRejestr(), r ? r->TerPodKolor : 1, uzytkownik()}, dzis());
    } catch (const std::exception &) {
        m_zalegle = {};
        zglos(QStringLiteral("KarRefreshZal"));
    }
    const int notatek = int(m_zalegle.wiersze.size());
    gridZALEG->setRowCount(notatek > 0 ? notatek + 2 : 2);
    gridZALEG->setItem(1, 0, new QTableWidgetItem);
    ustawKomorke(*gridZALEG, 1, 1, QString(), WygladKomorki{kKolorTekstuOkna, kKolorOkna}, palette());
    for (int i = 0; i < notatek; ++i) {
        const WierszZaleglych &w = m_zalegle.wiersze.at(i);
        gridZALEG->setItem(i + 1, 0, new QTableWidgetItem(w.dni));
        ustawKomorke(*gridZALEG, i + 1, 1, w.tekst, w.wyglad, palette());
    }
    if (notatek > 0) {
        gridZALEG->setItem(notatek + 1, 0, new QTableWidgetItem);
        gridZALEG->setItem(notatek + 1, 1, new QTableWidgetItem);
    }
    if (!m_zalegle.wylaczona)
        UstawWymiarZalegGrid();
}

void karTETER::SetDefaultColumnWidths(bool zSzerokosciami)
{
    if (gridTERMI->columnCount() == 0)
        return;
    // The label column is as wide as the fixed size, or as a band label in the grid's font needs.
    const int etykiety = qMax(ui::twipsToPixels(kSzerokoscEtykiet), gridTERMI->fontMetrics().horizontalAdvance(QStringLiteral("23:59")) + 10);
    gridTERMI->setColumnWidth(0, etykiety);
    const int szerokosc = ui::pixelsToTwips(gridTERMI->viewport()->width() - etykiety, Qt::Horizontal);
    const QList<int> w = szerokosciKolumn(m_widok, szerokosc, gridTERMI->columnCount(), zSzerokosciami);
    for (int c = 0; c < w.size(); ++c) {
        if (w.at(c) >= 0)
            gridTERMI->setColumnWidth(c + 1, qMax(8, ui::twipsToPixels(w.at(c))));
    }
    if (gridTERMI->rowCount() == 0)
        return;
    gridTERMI->setRowHeight(0, ui::twipsToPixels(kWysokoscNaglowka, Qt::Vertical));
    const int wysokosc = ui::pixelsToTwips(gridTERMI->viewport()->height(), Qt::Vertical) - kWysokoscNaglowka;
    const QList<int> h = wysokosciWierszy(wysokosc, gridTERMI->rowCount(), m_najnizszyWiersz);
    for (int r = 0; r < h.size(); ++r)
        gridTERMI->setRowHeight(r + 1, qMax(12, ui::twipsToPixels(h.at(r), Qt::Vertical)));
}

void karTETER::UstawWymiarZalegGrid()
{
    const int wysokoscNaglowka = gridZALEG->rowCount() > 0 ? gridZALEG->rowHeight(0) : 0;
    gridZALEG->setColumnWidth(1, qMax(20, gridZALEG->viewport()->width() - gridZALEG->columnWidth(0)));
    const int wysokosc = ui::pixelsToTwips(gridZALEG->viewport()->height() - wysokoscNaglowka, Qt::Vertical);
    const int ostatni = gridZALEG->rowCount() - 1;
    const bool pusty = ostatni >= 1 && ostatni - 1 >= int(m_zalegle.wiersze.size());
    const UkladZaleglych u = ukladZaleglych(wysokosc, gridZALEG->rowCount(), pusty);
    if (u.usunOstatni)
        gridZALEG->setRowCount(gridZALEG->rowCount() - 1);
    for (int r = 0; r < u.wysokosci.size(); ++r)
        gridZALEG->setRowHeight(r + 1, qMax(12, ui::twipsToPixels(u.wysokosci.at(r), Qt::Vertical)));
}

void karTETER::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        SetDefaultColumnWidths(flagaSzerokosci() != u"1");
        UstawWymiarZalegGrid();
    } catch (const std::exception &) {
        // A failed resize leaves the sizes as they were.
    }
}

void karTETER::KarSaveParam(const QString &opcja)
{
    if (m_e.rejestr) {
        UkladKalendarza uklad(*gridTERMI);
        ColumnsFGridSaveWidth(uklad, {*m_e.rejestr, m_e.kluczProgramu, shell::screenWidth()},
                              kTytul + QStringLiteral(" - ") + nazwaWidoku(m_widok), opcja);
    }
    if (opcja.toInt() != 0)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen zamrozone(*this);
    UstawWidokGrid(kalData->selectedDate());
    KarRefreshCalendar(true, false);
}

void karTETER::odswiezZablokowany(bool ustawSzerokosc)
{
    const ui::UpdatesFrozen zamrozone(*this);
    ui::BusyCursor busy;
    KarRefreshCalendar(false, ustawSzerokosc);
}

void karTETER::KarRefreshLocked() { odswiezZablokowany(); }

void karTETER::BaseChange()
{
    const ui::UpdatesFrozen zamrozone(*this);
    ui::BusyCursor busy;
    Load();
    KarRefreshCalendar(true, false);
}

void karTETER::RejestrChange() { odswiezZablokowany(); }

void karTETER::MonthChange()
{
    QDate d = kalData->selectedDate();
    if (!m_e.s.stan || m_e.s.stan->AktRok <= 0) {
        d = dzis();
    } else {
        const int rok = m_e.s.stan->AktRok;
        const int miesiac = m_e.s.stan->AktMiesiac;
        d = QDate(rok, miesiac, qMin(d.day(), QDate(rok, miesiac, 1).daysInMonth()));
    }
    const ui::UpdatesFrozen zamrozone(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(d);
    KarRefreshCalendar(true, false);
}

void karTETER::closeEvent(QCloseEvent *event)
{
    if (m_e.zapiszOpcje)
        m_e.zapiszOpcje(QStringLiteral("Widok ") + kTytul, nazwaWidoku(m_widok));
    QWidget::closeEvent(event);
}

void karTETER::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdZamknij->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- the note under the cursor

karTETER::Siatka karTETER::wybranaSiatka(QWidget *przycisk) const
{
    const QWidget *aktywna = focusWidget();
    if (aktywna == gridTERMI)
        return Siatka::Termi;
    if (aktywna == gridZALEG)
        return Siatka::Zaleg;
    if (przycisk && aktywna == przycisk) {
        if (m_ostatniaSiatka == u"termi")
            return Siatka::Termi;
        if (m_ostatniaSiatka == u"zaleg")
            return Siatka::Zaleg;
    }
    return Siatka::Brak;
}

KluczNotatki karTETER::kluczPodKursorem() const
{
    if (focusWidget() == gridTERMI || (focusWidget() != gridZALEG && m_ostatniaSiatka != u"zaleg")) {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        return r >= 0 && c >= 0 && r < m_siatka.wierszy() && c < m_siatka.kolumn ? m_siatka.at(r, c).klucz : KluczNotatki{};
    }
    const int r = gridZALEG->currentRow();
    return r >= 1 && r <= m_zalegle.wiersze.size() ? m_zalegle.wiersze.at(r - 1).klucz : KluczNotatki{};
}

QDate karTETER::dataKomorki() const { return dataKolumny(m_widok, m_aktDatapocz, gridTERMI->currentColumn()); }

QString karTETER::godzinaKomorki() const
{
    return godzinaEtykiety(m_siatka.etykieta(gridTERMI->currentRow()), godziny());
}

// ---------------------------------------------------------------- New, Edit, Delete

shell::NoteEditor *karTETER::edytor(bool poprawa)
{
    QWidget *okno = m_e.s.okna ? m_e.s.okna->find(QStringLiteral("dokKVTER")) : nullptr;
    if (!okno) {
        okno = m_e.s.utworzOkno ? m_e.s.utworzOkno(QStringLiteral("dokKVTER"), window()) : nullptr;
        if (!okno)
            return nullptr;
        if (m_e.s.okna)
            m_e.s.okna->add(QStringLiteral("dokKVTER"), okno);
    }
    auto *e = dynamic_cast<shell::NoteEditor *>(okno);
    if (!e)
        return nullptr;
    e->setKarParent(QStringLiteral("karTETER"));
    e->setMode(poprawa ? shell::EditorMode::Edit : shell::EditorMode::New);
    return e;
}

namespace {

void pokazEdytor(shell::NoteEditor *e)
{
    if (auto *okno = dynamic_cast<QWidget *>(e)) {
        okno->showNormal();
        okno->raise();
        okno->activateWindow();
    }
}

}  // namespace

void karTETER::cmdNowy_Click()
{
    if (m_e.s.sprawdzRejestr && !m_e.s.sprawdzRejestr())
        return;
    const Siatka s = wybranaSiatka(cmdNowy);
    ui::BusyCursor busy;
    shell::NoteEditor *e = edytor(false);
    if (!e)
        return;
    e->UstawDokument(rejestr());
    if (s == Siatka::Termi) {
        e->setData(dataKomorki());
        e->setGodzina(godzinaKomorki());
    } else if (s == Siatka::Zaleg) {
        e->setData(m_aktDatapocz.addDays(-1));
    }
    pokazEdytor(e);
    e->focusField(shell::NoteField::Kind);
    if (m_widok == Widok::Rejestry && gridTERMI->currentColumn() > 0)
        e->UstawDokument(m_siatka.rejestryKolumn.value(gridTERMI->currentColumn()));
    e->setbZmiana(false);
}

void karTETER::PoprawDok(shell::NoteEditor &e, const KluczNotatki &klucz)
{
    try {
        e.PoprawKVTER(klucz.indrte, klucz.numer);
    } catch (const std::exception &) {
        // The editor reports what it cannot show.
    }
}

void karTETER::cmdPopraw_Click()
{
    if (m_e.s.sprawdzRejestr && !m_e.s.sprawdzRejestr())
        return;
    const Siatka s = wybranaSiatka(cmdPopraw);
    KluczNotatki klucz;
    if (s == Siatka::Termi || s == Siatka::Zaleg) {
        if (s == Siatka::Termi) {
            const int r = gridTERMI->currentRow();
            const int c = gridTERMI->currentColumn();
            if (r >= 0 && c >= 0 && r < m_siatka.wierszy() && c < m_siatka.kolumn)
                klucz = m_siatka.at(r, c).klucz;
        } else {
            const int r = gridZALEG->currentRow();
            if (r >= 1 && r <= m_zalegle.wiersze.size())
                klucz = m_zalegle.wiersze.at(r - 1).klucz;
        }
    }
    ui::BusyCursor busy;
    shell::NoteEditor *e = edytor(!klucz.numer.isEmpty());
    if (!e)
        return;
    if (klucz.numer.isEmpty()) {
        e->UstawDokument(rejestr());
        if (s == Siatka::Termi) {
            e->setData(dataKomorki());
            e->setGodzina(godzinaKomorki());
            if (m_widok == Widok::Rejestry && gridTERMI->currentColumn() > 0)
                e->UstawDokument(m_siatka.rejestryKolumn.value(gridTERMI->currentColumn()));
        } else {
            e->setData(m_aktDatapocz.addDays(-1));
        }
    } else {
        e->UstawDokument(klucz.indrte);
        PoprawDok(*e, klucz);
    }
    pokazEdytor(e);
    e->focusField(shell::NoteField::Content);
    e->setbZmiana(false);
}

void karTETER::cmdUsun_Click()
{
    const Siatka s = wybranaSiatka(cmdUsun);
    if (s == Siatka::Termi)
        UsunDok(QStringLiteral("termi"));
    else if (s == Siatka::Zaleg)
        UsunDok(QStringLiteral("zaleg"));
}

void karTETER::UsunDok(const QString &opcja)
{
    QPointer<QWidget> aktywna = QApplication::focusWidget();
    const auto wroc = qScopeGuard([&aktywna] {
        if (aktywna)
            aktywna->setFocus();
    });
    if (tylkoDoOdczytu() || !m_e.s.baza || !m_e.s.dialogi)
        return;
    KluczNotatki klucz;
    QString tekst;
    if (opcja != u"zaleg") {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        if (r < 1 || c < 1 || r >= m_siatka.wierszy() || c >= m_siatka.kolumn)
            return;
        klucz = m_siatka.at(r, c).klucz;
        tekst = m_siatka.at(r, c).tekst;
    } else {
        const int r = gridZALEG->currentRow();
        if (r < 1 || gridZALEG->currentColumn() != 1 || r > m_zalegle.wiersze.size())
            return;
        klucz = m_zalegle.wiersze.at(r - 1).klucz;
        tekst = m_zalegle.wiersze.at(r - 1).tekst;
    }
    if (tekst.isEmpty())
        return;
    // The key is taken now: a refresh while the question is open rebuilds the grid under it.
    try {
        if (const std::optional<Komunikat> odmowa = odmowaUsunieciaZKalendarza(*m_e.s.baza, klucz, uzytkownik())) {
            pokaz(odmowa);
            return;
        }
    } catch (const std::exception &) {
        pokaz(Komunikat{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                        QStringLiteral("Komunikat")});
        return;
    }
    const QString pytanie = QStringLiteral("Notatka: ") + tekst + QStringLiteral(" - zostanie usunięta. Usunąć notatkę?");
    if (m_e.s.dialogi->message(pytanie, QStringLiteral("Komunikat"), ui::Buttons::YesNoCancel, ui::Icon::Question,
                               ui::Button::Yes) != ui::Button::Yes)
        return;
    try {
        if (!usunNotatke(*m_e.s.baza, klucz.indrte, klucz.numer)) {
            pokaz(Komunikat{*odmowaUsuniecia(false, true, {}, {}), QStringLiteral("Komunikat"), Komunikat::Ikona::Informacja});
            return;
        }
    } catch (const std::exception &) {
        zglos(QStringLiteral("UsunDok"));
        return;
    }
    odswiezZablokowany();
}

// ---------------------------------------------------------------- status, clipboard, marks

void karTETER::ZmienRTStatus(int index)
{
    if (tylkoDoOdczytu() || !m_e.s.baza)
        return;
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    const QList<QAction *> pozycje = menu ? menu->actions() : QList<QAction *>();
    if (index < 0 || index >= pozycje.size() || !pozycje.at(index)->data().isValid())
        return;
    const KluczNotatki klucz = kluczPodKursorem();
    bool jest = false;
    try {
        jest = zmienStatusZKalendarza(*m_e.s.baza, klucz, pozycje.at(index)->data().toInt(),
                                      m_e.s.teraz ? m_e.s.teraz() : QDateTime::currentDateTime());
    } catch (const std::exception &) {
        jest = true;  // a failed update leaves the note as it was and is not reported
    }
    if (!jest) {
        if (m_e.s.dialogi)
            m_e.s.dialogi->message(QStringLiteral("Brak notatki w kartotece. Zmiana statusu niewykonalna."), QString(),
                                   ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    odswiezZablokowany();
}

void karTETER::RTKopiuj(const QString &opcja)
{
    const bool zaleg = focusWidget() == gridZALEG;
    if (m_e.schowek && m_e.s.baza) {
        try {
            scheduler::RTKopiuj(*m_e.s.baza, kluczPodKursorem(), *m_e.schowek);
        } catch (const std::exception &) {
            zglos(QStringLiteral("RTKopiuj"));
        }
    }
    if (opcja == u"wytnij")
        UsunDok(zaleg ? QStringLiteral("zaleg") : QStringLiteral("termi"));
}

QList<QStringList> karTETER::KarGridContents() const
{
    QList<QStringList> komorki;
    for (int r = 0; r < m_siatka.wierszy(); ++r) {
        QStringList wiersz;
        for (int c = 0; c < m_siatka.kolumn; ++c)
            wiersz << m_siatka.at(r, c).tekst;
        komorki << wiersz;
    }
    return komorki;
}

bool karTETER::TerSchowekHeld() const { return m_e.schowek && m_e.schowek->Indrte > 0; }

void karTETER::RTWklej()
{
    if (!TerSchowekHeld() || tylkoDoOdczytu() || !m_e.s.baza)
        return;
    Wklejenie w;
    w.data = dataKomorki();
    w.godzina = godzinaKomorki();
    w.rejestr = rejestr();
    if (m_widok == Widok::Rejestry && gridTERMI->currentColumn() > 0)
        w.rejestr = m_siatka.rejestryKolumn.value(gridTERMI->currentColumn());
    w.uzytkownik = uzytkownik();
    WynikWklejenia wynik;
    try {
        ui::BusyCursor busy;
        wynik = scheduler::RTWklej(*m_e.s.baza, *m_e.schowek, w, m_e.s.dialogi ? sprawdzWedlugSchematu(*m_e.s.dialogi) : SprawdzWiersz{});
    } catch (const std::exception &) {
        zglos(QStringLiteral("RTWklej"));
        return;
    }
    pokaz(wynik.komunikat);
    if (wynik.wklejono)
        odswiezZablokowany();
}

void karTETER::ZaznaczFGrid(const QString &grid)
{
    QTableWidget *t = grid == u"gridZALEG" ? gridZALEG : grid == u"gridTERMI" ? gridTERMI : nullptr;
    if (!t)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen zamrozone(*this);
    for (int r = 1; r < t->rowCount(); ++r) {
        for (int c = 1; c < t->columnCount(); ++c) {
            QTableWidgetItem *item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            item->setBackground(palette().color(QPalette::Highlight));
            item->setForeground(palette().color(QPalette::HighlightedText));
            item->setData(Qt::UserRole, true);
        }
    }
    t->setCurrentCell(0, 0);
}

void karTETER::KopiujFGrid(const QString &grid)
{
    QTableWidget *t = grid == u"gridZALEG" ? gridZALEG : grid == u"gridTERMI" ? gridTERMI : nullptr;
    if (!t)
        return;
    if (m_e.statusText)
        m_e.statusText(QStringLiteral("Kopiowanie wierszy do schowka...."));
    // The calendar's cells as they were built (a header keeps its CR LF); the list's as shown.
    QList<QList<QString>> komorki;
    for (int r = 0; r < t->rowCount(); ++r) {
        QList<QString> wiersz;
        for (int c = 0; c < t->columnCount(); ++c) {
            if (t == gridTERMI && r < m_siatka.wierszy() && c < m_siatka.kolumn)
                wiersz << m_siatka.at(r, c).tekst;
            else
                wiersz << (t->item(r, c) ? t->item(r, c)->text() : QString());
        }
        komorki << wiersz;
    }
    t->setCurrentCell(0, 0);
    QApplication::clipboard()->setText(tekstSiatki(komorki));
    odswiezZablokowany();
    if (m_e.statusText)
        m_e.statusText(QString());
}

// ---------------------------------------------------------------- toolbar and month view

void karTETER::przesunOkres(int kierunek, bool klawisz)
{
    const int dni = m_widok == Widok::Dzien || (m_widok == Widok::Rejestry && !klawisz) ? 1 : 7;
    const ui::UpdatesFrozen zamrozone(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(m_aktDatapocz.addDays(kierunek * dni));
    KarRefreshCalendar(false, false);
}

void karTETER::toolTERMI_Click(const QString &tag)
{
    const ui::UpdatesFrozen zamrozone(*this);
    ui::BusyCursor busy;
    try {
        if (tag == u"poprzedni" || tag == u"nastepny") {
            przesunOkres(tag == u"nastepny" ? 1 : -1, false);
        } else if (tag == u"dzisiaj") {
            kalData->setSelectedDate(dzis());
            UstawWidokGrid(dzis());
            KarRefreshCalendar(false, false);
        } else if (const std::optional<Widok> w = widokZNazwy(tag)) {
            if (*w == Widok::Rejestry)
                m_aktDatapocz = dzis();
            m_widok = *w;
            ustawPrzyciskWidoku();
            UstawWidokGrid(m_aktDatapocz);
            KarRefreshCalendar(false, *w != Widok::Dzien);
        } else if (tag == u"parametry") {
            busy.restore();
            if (m_e.s.polecenie)
                m_e.s.polecenie(QStringLiteral("mnuParKolter"));
        }
    } catch (const std::exception &) {
        // A failing step is passed over; drawing and the pointer come back.
    }
}

// ---------------------------------------------------------------- pop-up menu

void karTETER::ShowCalendarMenu(QTableWidget *siatka, const QPoint &globalPos, bool zModyfikatorem)
{
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTerminarz")) : nullptr;
    QMenu *statusy = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    if (!menu)
        return;
    siatka->setFocus();
    const QPoint pos = siatka->viewport()->mapFromGlobal(globalPos);
    const int r = siatka->rowAt(pos.y());
    const int c = siatka->columnAt(pos.x());
    if (r >= 0 && c >= 0)
        siatka->setCurrentCell(r, c);
    bool edycja = true;
    QString status;
    if (siatka == gridTERMI) {
        if (r < 0 || c < 0 || r >= m_siatka.wierszy() || c >= m_siatka.kolumn)
            edycja = false;
        else {
            edycja = m_siatka.at(r, c).klucz.indrte != podRejestr();
            status = m_siatka.at(r, c).status;
        }
    } else {
        if (r < 1 || r > m_zalegle.wiersze.size())
            edycja = false;
        else {
            edycja = m_zalegle.wiersze.at(r - 1).klucz.indrte != podRejestr();
            status = m_zalegle.wiersze.at(r - 1).status;
        }
    }
    const auto akcja = [menu](const QString &nazwa) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->objectName() == nazwa)
                return a;
        }
        return nullptr;
    };
    const auto wlacz = [&akcja](const QString &nazwa, bool wl) {
        if (QAction *a = akcja(nazwa))
            a->setEnabled(wl);
    };
    const bool wolno = !tylkoDoOdczytu();
    if (!wolno)
        edycja = false;
    wlacz(QStringLiteral("mnuRTWklej"), wolno && TerSchowekHeld());
    wlacz(QStringLiteral("mnuRTNowy"), wolno);
    QTableWidgetItem *item = r >= 0 && c >= 0 ? siatka->item(r, c) : nullptr;
    const bool tekst = item && !item->text().isEmpty();
    if (QAction *a = statusy ? statusy->menuAction() : nullptr)
        a->setEnabled(tekst && edycja);
    for (const QString &n : {QStringLiteral("mnuRTWytnij"), QStringLiteral("mnuRTPopraw"), QStringLiteral("mnuRTUsun")})
        wlacz(n, tekst && edycja);
    wlacz(QStringLiteral("mnuRTKopiuj"), tekst);
    wlacz(QStringLiteral("mnuRTKopiujWiersze"), item && item->data(Qt::UserRole).toBool());
    QList<StatusNotatki> lista;
    if (statusy) {
        try {
            lista = statusyNotatek(*m_e.s.baza);
        } catch (const std::exception &) {
            lista.clear();
        }
        wypelnijMenuStatusow(*statusy, lista, status);
    }
    QMenu *pokazane = zModyfikatorem && statusy && !lista.isEmpty() ? statusy : menu;
    if (m_e.s.pokazMenu)
        m_e.s.pokazMenu(pokazane, globalPos);
    if (statusy)
        przytnijMenuStatusow(*statusy);
}

// ---------------------------------------------------------------- drag and drop

void karTETER::rozpocznijPrzeciaganie(QTableWidget *zrodlo)
{
    const int r = zrodlo->currentRow();
    const int c = zrodlo->currentColumn();
    QTableWidgetItem *item = r >= 0 && c >= 0 ? zrodlo->item(r, c) : nullptr;
    if (!item || item->text().isEmpty())
        return;
    if (zrodlo == gridTERMI) {
        if (r >= m_siatka.wierszy() || c >= m_siatka.kolumn || m_siatka.at(r, c).klucz.indrte == podRejestr())
            return;
        drag_wiersz = r;
        drag_kolumna = c;
        m_przeciagana = m_siatka.at(r, c).klucz;
        drag_data = dataKolumny(m_widok, m_aktDatapocz, c);
        m_dragIcon = QStringLiteral("move");
    } else {
        if (r < 1 || r > m_zalegle.wiersze.size() || m_zalegle.wiersze.at(r - 1).klucz.indrte == podRejestr())
            return;
        drag_wiersz = 100;
        drag_kolumna = 100;
        m_przeciagana = m_zalegle.wiersze.at(r - 1).klucz;
        drag_data = m_zalegle.wiersze.at(r - 1).data;
        m_dragIcon = QStringLiteral("no");
    }
    auto *drag = new QDrag(zrodlo);
    auto *dane = new QMimeData;
    dane->setData(kMime, m_przeciagana.numer.toUtf8());
    drag->setMimeData(dane);
    drag->setDragCursor(obrazPrzeciagania(true), Qt::MoveAction);
    drag->setDragCursor(obrazPrzeciagania(false), Qt::IgnoreAction);
    drag->exec(Qt::MoveAction);
}

QDate karTETER::dataPodMysza(const QPoint &pos) const
{
    auto *widok = kalData->findChild<QTableView *>();
    if (!widok)
        return {};
    const QModelIndex cel = widok->indexAt(pos);
    const QModelIndex biezacy = widok->currentIndex();
    if (!cel.isValid() || !biezacy.isValid() || !cel.data().toString().toInt())
        return {};
    const QDate d = kalData->selectedDate().addDays((cel.row() - biezacy.row()) * 7 + (cel.column() - biezacy.column()));
    return d.day() == cel.data().toInt() ? d : QDate();
}

bool karTETER::MoveNote(const KluczNotatki &klucz, const QDate &data, const QString &etykieta, qint32 rejestr)
{
    if (tylkoDoOdczytu() || !m_e.s.baza)
        return false;
    WynikPrzeniesienia w;
    try {
        w = scheduler::MoveNote(*m_e.s.baza, {klucz, data, etykieta, rejestr}, godziny());
    } catch (const std::exception &) {
        return false;  // the database refused: the note stays where it was
    }
    pokaz(w.komunikat);
    return w.przeniesiono;
}

bool karTETER::upusc(QTableWidget *cel, QDropEvent *event)
{
    if (cel != gridTERMI || drag_wiersz <= 0 || drag_kolumna <= 0)
        return false;
    const int r = gridTERMI->currentRow();
    const int c = gridTERMI->currentColumn();
    if (r == drag_wiersz && c == drag_kolumna)
        return false;
    const qint32 docelowy = m_widok == Widok::Rejestry ? m_siatka.rejestryKolumn.value(c) : 0;
    (void)event;
    if (!MoveNote(m_przeciagana, dataKolumny(m_widok, m_aktDatapocz, c), m_siatka.etykieta(r), docelowy))
        return false;
    drag_wiersz = 0;
    drag_kolumna = 0;
    odswiezZablokowany();
    return true;
}

bool karTETER::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *siatka = nullptr;
    for (QTableWidget *t : {gridTERMI, gridZALEG}) {
        if (t && (watched == t || watched == t->viewport()))
            siatka = t;
    }
    QTableView *widokKal = kalData ? kalData->findChild<QTableView *>() : nullptr;
    const bool kalendarz = widokKal && (watched == widokKal || watched == widokKal->viewport());
    const auto nasze = [&] {
        auto *zrodlo = qobject_cast<QWidget *>(static_cast<QDropEvent *>(event)->source());
        return zrodlo == gridTERMI || zrodlo == gridZALEG;
    };

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (siatka && watched == siatka) {
            const bool termi = siatka == gridTERMI;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (termi) {
                    cmdPopraw_Click();
                } else {
                    otworzZalegla();
                }
                return true;
            case Qt::Key_Insert:
                if (termi) {
                    cmdNowy_Click();
                    return true;
                }
                break;
            case Qt::Key_Delete:
                UsunDok(termi ? QStringLiteral("termi") : QStringLiteral("zaleg"));
                return true;
            case Qt::Key_F5:
                KarRefreshLocked();
                return true;
            case Qt::Key_Minus:
            case Qt::Key_Plus:
                if (termi && (k->modifiers() & Qt::KeypadModifier)) {
                    przesunOkres(k->key() == Qt::Key_Plus ? 1 : -1, true);
                    return true;
                }
                break;
            default:
                break;
            }
        }
        break;
    }
    case QEvent::KeyRelease:
        if (kalendarz && watched == widokKal) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
                const ui::UpdatesFrozen zamrozone(*this);
                UstawWidokGrid(kalData->selectedDate());
                KarRefreshCalendar(false, false);
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched == gridTERMI)
            m_ostatniaSiatka = QStringLiteral("termi");
        else if (watched == gridZALEG)
            m_ostatniaSiatka = QStringLiteral("zaleg");
        break;
    case QEvent::MouseButtonPress:
        if (siatka && watched == siatka->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::RightButton) {
                ShowCalendarMenu(siatka, m->globalPosition().toPoint(), m->modifiers() != Qt::NoModifier);
                return true;
            }
            m_nacisk = m->position().toPoint();
            m_nacisnieta = siatka;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (siatka == gridTERMI && watched == siatka->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const int r = siatka->rowAt(m->position().toPoint().y());
            const int c = siatka->columnAt(m->position().toPoint().x());
            QTableWidgetItem *item = r >= 0 && c >= 0 ? siatka->item(r, c) : nullptr;
            if (item && item->data(Qt::UserRole).toBool())
                KarRefreshLocked();
        }
        m_nacisnieta = nullptr;
        break;
    case QEvent::MouseMove:
        if (siatka && watched == siatka->viewport() && m_nacisnieta == siatka) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->buttons() == Qt::LeftButton &&
                (m->position().toPoint() - m_nacisk).manhattanLength() >= QApplication::startDragDistance()) {
                m_nacisnieta = nullptr;
                rozpocznijPrzeciaganie(siatka);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (siatka && watched == siatka->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (siatka == gridZALEG) {
                otworzZalegla();
                return true;
            }
            if (siatka->rowAt(m->position().toPoint().y()) == 0) {
                const int c = siatka->columnAt(m->position().toPoint().x());
                if (m_widok == Widok::Tydzien && c > 0)
                    m_aktDatapocz = m_aktDatapocz.addDays(c - 1);
                toolTERMI_Click(QStringLiteral("dzien"));
                return true;
            }
            if (m_e.popraw2Click && m_e.popraw2Click() == u"1")
                cmdPopraw_Click();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!nasze())
            break;
        if (watched == toolTERMI) {
            m_dragIcon = QStringLiteral("no");
            static_cast<QDragMoveEvent *>(event)->ignore();
            return true;
        }
        if (siatka && watched == siatka->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            const QPoint p = e->position().toPoint();
            const int r = siatka->rowAt(p.y());
            const int c = siatka->columnAt(p.x());
            if (siatka == gridTERMI) {
                m_dragIcon = QStringLiteral("move");
                if (qobject_cast<QWidget *>(e->source()) == gridZALEG)
                    gridTERMI->setFocus();
                if (r >= 0 && c >= 0 && (r != gridTERMI->currentRow() || c != gridTERMI->currentColumn()))
                    gridTERMI->setCurrentCell(r, c);
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                m_dragIcon = QStringLiteral("no");
                if (qobject_cast<QWidget *>(e->source()) == gridZALEG && r >= 0 && r != gridZALEG->currentRow())
                    gridZALEG->setCurrentCell(r, gridZALEG->currentColumn());
                e->ignore();
            }
            return true;
        }
        if (kalendarz && watched == widokKal->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            m_dragIcon = QStringLiteral("move");
            const QDate d = dataPodMysza(e->position().toPoint());
            if (d.isValid() && d != kalData->selectedDate()) {
                const QSignalBlocker cisza(kalData);
                kalData->setSelectedDate(d);
            }
            e->setDropAction(Qt::MoveAction);
            e->accept();
            return true;
        }
        break;
    case QEvent::Drop:
        if (!nasze())
            break;
        if (siatka && watched == siatka->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            if (upusc(siatka, e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (kalendarz && watched == widokKal->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            const QDate d = kalData->selectedDate();
            if (drag_wiersz > 0 && drag_kolumna > 0 && d != drag_data &&
                MoveNote(m_przeciagana, d, QString(), m_przeciagana.indrte)) {
                drag_wiersz = 0;
                drag_kolumna = 0;
                odswiezZablokowany();
            }
            e->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void karTETER::otworzZalegla()
{
    const int r = gridZALEG->currentRow();
    if (r < 1 || r > gridZALEG->rowCount() - 1)
        return;
    const KluczNotatki klucz = r <= m_zalegle.wiersze.size() ? m_zalegle.wiersze.at(r - 1).klucz : KluczNotatki{};
    if (klucz.indrte == podRejestr())
        return;
    ui::BusyCursor busy;
    if (!m_e.popraw2Click || m_e.popraw2Click() != u"1")
        return;
    shell::NoteEditor *e = edytor(!klucz.numer.isEmpty());
    if (!e)
        return;
    e->UstawDokument(klucz.indrte);
    if (!klucz.numer.isEmpty()) {
        PoprawDok(*e, klucz);
    } else {
        e->UstawDokument(rejestr());
        e->setData(dzis().addDays(-1));
    }
    pokazEdytor(e);
    e->setbZmiana(false);
}

}  // namespace kv::scheduler
