#include "scheduler/calendar/kartetr.h"

#include "core/current_user.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/updates_frozen.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/status_menu.h"
#include "scheduler/notes/layout_grid.h"
#include "scheduler/notes/row_check.h"
#include "scheduler/notes/scheduler_settings.h"
#include "shell/editors.h"
#include "shell/layout_memory.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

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

const QString kTitle = QStringLiteral("Kalendarz");
const QString kMime = QStringLiteral("application/x-korvelin-notatka");

// The grid as the remembered layout sees it: row 0 holds the headers, row 1 is the first row.
class CalendarLayoutGrid final : public LayoutGrid {
public:
    explicit CalendarLayoutGrid(QTableWidget &t) : m_t(t) {}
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

QTableWidget *newGrid(const QString &name)
{
    auto *t = new QTableWidget;
    t->setObjectName(name);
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
QPixmap dragPixmap(bool allowed)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (allowed) {
        g.setPen(Qt::black);
        g.setBrush(QColor(255, 255, 200));
        g.drawRect(10, 12, 18, 14);
        g.drawLine(13, 17, 25, 17);
        g.drawLine(13, 21, 22, 21);
        g.setBrush(Qt::white);
        const QPoint arrow[] = {{0, 0}, {0, 12}, {3, 9}, {6, 14}, {8, 13}, {5, 8}, {9, 8}};
        g.drawPolygon(arrow, 7);
    } else {
        g.setPen(QPen(Qt::red, 3));
        g.drawEllipse(5, 5, 22, 22);
        g.drawLine(9, 23, 23, 9);
    }
    return p;
}

}  // namespace

karTETER::karTETER(const CalendarEnvironment &environment, QWidget *parent) : QWidget(parent), m_e(environment)
{
    setObjectName(QStringLiteral("karTETER"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    Load();
}

karTETER::~karTETER() = default;

void karTETER::build()
{
    kalData = new QCalendarWidget;
    kalData->setObjectName(QStringLiteral("kalData"));
    kalData->setFirstDayOfWeek(Qt::Monday);
    kalData->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    kalData->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    kalData->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (auto *view = kalData->findChild<QTableView *>()) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setAcceptDrops(true);
    }

    gridZALEG = newGrid(QStringLiteral("gridZALEG"));
    gridZALEG->setColumnCount(2);
    gridZALEG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridTERMI = newGrid(QStringLiteral("gridTERMI"));
    for (QTableWidget *t : {gridZALEG, gridTERMI}) {
        t->installEventFilter(this);
        t->viewport()->installEventFilter(this);
    }

    toolTERMI = new QToolBar;
    toolTERMI->setObjectName(QStringLiteral("toolTERMI"));
    toolTERMI->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolTERMI->setAcceptDrops(true);
    toolTERMI->installEventFilter(this);
    m_views = new QActionGroup(this);
    const std::pair<const char16_t *, const char16_t *> buttons[] = {
        {u"rejestry", u"Rejestry"}, {u"tydzien", u"Tygodniowy"}, {u"dzien", u"Dzienny"},       {nullptr, nullptr},
        {u"poprzedni", u"Poprzedni"}, {u"dzisiaj", u"Dzisiaj"},  {u"nastepny", u"Następny"}, {nullptr, nullptr},
        {u"parametry", u"Parametry"}};
    for (const auto &[tag, text] : buttons) {
        if (!tag) {
            toolTERMI->addSeparator();
            continue;
        }
        QAction *a = toolTERMI->addAction(QString::fromUtf16(text));
        a->setData(QString::fromUtf16(tag));
        a->setObjectName(QString::fromUtf16(tag));
        a->setToolTip(QString::fromUtf16(text));
        const QString t = QString::fromUtf16(tag);
        if (t == u"rejestry" || t == u"tydzien" || t == u"dzien") {
            a->setCheckable(true);
            m_views->addAction(a);
        }
        if (t == u"rejestry")
            m_registersAction = a;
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
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(toolTERMI, 1);
    bar->addWidget(pboxButtons, 0);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(kalData, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(gridZALEG, 2, 0);
    grid->addLayout(bar, 0, 1);
    grid->addWidget(gridTERMI, 1, 1, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    gridZALEG->setFixedWidth(kalData->sizeHint().width());

    connect(kalData, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        const ui::UpdatesFrozen frozen(*this);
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
    kalData->setSelectedDate(m_e.s.clock->today());
    const QString remembered = m_e.readOption ? m_e.readOption(QStringLiteral("Widok ") + kTitle, QStringLiteral("tydzien"))
                                                : QStringLiteral("tydzien");
    m_view = viewFromName(remembered).value_or(ViewKind::Week);
    setViewButton();
    UstawWidokGrid(kalData->selectedDate());
    // The first set-up of both grids.
    gridZALEG->setRowCount(2);
    auto *header = new QTableWidgetItem(QStringLiteral("Zaległe sprawy"));
    header->setBackground(palette().color(QPalette::Button));
    gridZALEG->setItem(0, 1, header);
    gridZALEG->setColumnWidth(0, ui::twipsToPixels(kOverdueDayWidth));
    gridTERMI->setCurrentCell(0, 0);
}

// ---------------------------------------------------------------- the state the rules read

qint32 karTETER::rejestr() const { return m_e.s.state ? m_e.s.state->TerRejestr.Indrte : 0; }
qint32 karTETER::backgroundRegister() const { return m_e.s.state ? m_e.s.state->TerRejestr.TerPodRejestr : 0; }
bool karTETER::readOnly() const { return m_e.s.readOnly && m_e.s.readOnly(); }
QString karTETER::user() const { return m_e.s.user ? m_e.s.user->Indoso : QString(); }

CalendarHours karTETER::hours() const
{
    CalendarHours g;
    if (m_e.s.state) {
        const shell::SchedulerRegister &r = m_e.s.state->TerRejestr;
        g = {r.Godzod, r.Godzdo, r.Godzodstep};
    }
    return g;
}

QString karTETER::widthFlag() const
{
    if (!m_e.rejestr)
        return QStringLiteral("0");
    const QString name = QStringLiteral("Kol ") + kTitle + QStringLiteral(" - ") + viewName(m_view);
    const std::optional<QString> v = m_e.rejestr->value(m_e.programKey, name);
    if (!v) {
        m_e.rejestr->setValue(m_e.programKey, name, QStringLiteral("0"));
        return QStringLiteral("0");
    }
    return *v;
}

void karTETER::report(const QString &procedure)
{
    if (m_e.s.reportError)
        m_e.s.reportError(kTitle + u':' + procedure);
}

void karTETER::showAll(const std::optional<UserMessage> &k)
{
    if (!k || !m_e.s.dialogs)
        return;
    const ui::Icon icon = k->icon == UserMessage::Icon::Information ? ui::Icon::Information : ui::Icon::Warning;
    m_e.s.dialogs->message(k->text, k->title, ui::Buttons::Ok, icon);
}

// ---------------------------------------------------------------- layout and fill

void karTETER::setViewButton()
{
    for (QAction *a : m_views->actions())
        a->setChecked(a->data().toString() == viewName(m_view));
}

void karTETER::UstawWidokGrid(const QDate &data)
{
    const ViewRange z = viewRange(m_view, data);
    m_shownStart = z.first;
    m_last = z.last;
    {
        const QSignalBlocker quiet(kalData);
        kalData->setSelectedDate(m_shownStart);
    }
    markWeek();
    if (m_view == ViewKind::Registers && m_e.s.database) {
        try {
            m_registers = calendarRegisters(*m_e.s.database, user());
        } catch (const std::exception &) {
            m_registers.clear();  // the register columns stay without headers
        }
    }
    m_holidays = {};
    if (m_e.s.database) {
        try {
            m_holidays = holidaysOfPeriod(*m_e.s.database, m_shownStart, m_last);
        } catch (const std::exception &) {
            m_holidays = {};
        }
    }
}

void karTETER::markWeek()
{
    for (const QDate &d : std::as_const(m_marked))
        kalData->setDateTextFormat(d, QTextCharFormat());
    m_marked.clear();
    if (m_view != ViewKind::Week)
        return;
    QTextCharFormat f;
    f.setBackground(palette().color(QPalette::Highlight).lighter(170));
    for (QDate d = m_shownStart; d.isValid() && d <= m_last; d = d.addDays(1)) {
        kalData->setDateTextFormat(d, f);
        m_marked.append(d);
    }
}

void karTETER::KarRefreshCalendar(bool useFilter, bool setWidth)
{
    (void)useFilter;
    if (!m_e.s.database || !m_e.s.database->isOpen())
        return;
    const int firstRow = gridTERMI->rowAt(0);
    const int firstColumn = gridTERMI->columnAt(0);
    const int row = gridTERMI->currentRow();
    const int column = gridTERMI->currentColumn();
    if (m_e.s.state && m_e.s.state->TerRejestr.WysWiersza >= 5)
        m_lowestRow = int(std::rint(m_e.s.state->TerRejestr.WysWiersza * 56.7));
    ui::BusyCursor busy;
    try {
        // The registers view needs two registers at least.
        const QList<ColumnRegister> available = calendarRegisters(*m_e.s.database, user());
        m_registersAction->setEnabled(available.size() >= 2);
        if (available.size() < 2 && m_view == ViewKind::Registers) {
            m_view = ViewKind::Week;
            setViewButton();
            UstawWidokGrid(m_shownStart);
        }
        if (m_view == ViewKind::Registers)
            m_registers = available;
        CalendarParams p;
        p.view = m_view;
        p.first = m_shownStart;
        p.registers = m_registers;
        p.hours = hours();
        p.indrte = rejestr();
        p.look = {m_e.settings, backgroundRegister(), m_e.s.state ? m_e.s.state->TerRejestr.TerPodKolor : 1, user()};
        p.holidays = m_holidays;
        p.now = m_e.s.clock->now();
        m_grid = scheduler::KarRefreshCalendar(*m_e.s.database, p);
    } catch (const std::exception &) {
        report(QStringLiteral("KarRefresh"));
        return;
    }
    fillGrid();
    const QString flag = widthFlag();
    SetDefaultColumnWidths(flag != u"1" || setWidth);
    if (flag == u"1" && setWidth && m_e.rejestr) {
        CalendarLayoutGrid layout(*gridTERMI);
        ColumnsFGridSetWidth(layout, {*m_e.rejestr, m_e.programKey, shell::screenWidth()},
                             kTitle + QStringLiteral(" - ") + viewName(m_view));
    }
    const int rows = gridTERMI->rowCount();
    const int columns = gridTERMI->columnCount();
    if (firstRow > 0 && firstRow < rows)
        gridTERMI->scrollToItem(gridTERMI->item(firstRow, 0), QAbstractItemView::PositionAtTop);
    if (firstColumn > 0 && firstColumn < columns && firstRow >= 0 && firstRow < rows)
        gridTERMI->scrollToItem(gridTERMI->item(qMax(firstRow, 0), firstColumn), QAbstractItemView::PositionAtTop);
    if (row > 0 && column > 0 && row < rows && column < columns)
        gridTERMI->setCurrentCell(row, column);
    fillOverdue();
}

namespace {

void setCell(QTableWidget &t, int r, int c, const QString &text, const CellLook &w, const QPalette &palette)
{
    auto *item = new QTableWidgetItem(QString(text).remove(u'\r'));
    const auto colour = [&palette](std::optional<ColourCode> k, QPalette::ColorRole none) {
        return k ? ui::colourFromSetting(QString::number(*k), palette) : palette.color(none);
    };
    item->setForeground(colour(w.text, QPalette::Text));
    item->setBackground(colour(w.back, QPalette::Base));
    QFont f = t.font();
    f.setBold(w.bold);
    f.setItalic(w.italic);
    f.setUnderline(w.underline);
    f.setStrikeOut(w.strikeOut);
    item->setFont(f);
    item->setTextAlignment(w.alignLeft ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter));
    t.setItem(r, c, item);
}

}  // namespace

void karTETER::fillGrid()
{
    gridTERMI->clearSpans();
    gridTERMI->setRowCount(m_grid.rows());
    gridTERMI->setColumnCount(m_grid.columns);
    for (int r = 0; r < m_grid.rows(); ++r) {
        for (int c = 0; c < m_grid.columns; ++c) {
            const CalendarCell &k = m_grid.at(r, c);
            setCell(*gridTERMI, r, c, k.text, k.look, palette());
        }
    }
    // Column 0 shows a band's repeated label once.
    for (int r = 1; r < m_grid.rows();) {
        int k = r + 1;
        while (k < m_grid.rows() && m_grid.label(k) == m_grid.label(r))
            ++k;
        if (k - r > 1)
            gridTERMI->setSpan(r, 0, k - r, 1);
        r = k;
    }
}

void karTETER::fillOverdue()
{
    try {
        const shell::SchedulerRegister *r = m_e.s.state ? &m_e.s.state->TerRejestr : nullptr;
        m_overdue = KarRefreshZal(*m_e.s.database, rejestr(), {m_e.settings, backgroundRegister(), r ? r->TerPodKolor : 1, user()}, m_e.s.clock->today());
    } catch (const std::exception &) {
        m_overdue = {};
        report(QStringLiteral("KarRefreshZal"));
    }
    const int notes = int(m_overdue.rows.size());
    gridZALEG->setRowCount(notes > 0 ? notes + 2 : 2);
    gridZALEG->setItem(1, 0, new QTableWidgetItem);
    setCell(*gridZALEG, 1, 1, QString(), CellLook{kWindowTextColour, kWindowColour}, palette());
    for (int i = 0; i < notes; ++i) {
        const OverdueRow &w = m_overdue.rows.at(i);
        gridZALEG->setItem(i + 1, 0, new QTableWidgetItem(w.days));
        setCell(*gridZALEG, i + 1, 1, w.text, w.look, palette());
    }
    if (notes > 0) {
        gridZALEG->setItem(notes + 1, 0, new QTableWidgetItem);
        gridZALEG->setItem(notes + 1, 1, new QTableWidgetItem);
    }
    if (!m_overdue.disabled)
        UstawWymiarZalegGrid();
}

void karTETER::SetDefaultColumnWidths(bool withWidths)
{
    if (gridTERMI->columnCount() == 0)
        return;
    // The label column is as wide as the fixed size, or as a band label in the grid's font needs.
    const int labels = qMax(ui::twipsToPixels(kLabelWidth), gridTERMI->fontMetrics().horizontalAdvance(QStringLiteral("23:59")) + 10);
    gridTERMI->setColumnWidth(0, labels);
    const int width = ui::pixelsToTwips(gridTERMI->viewport()->width() - labels, Qt::Horizontal);
    const QList<int> w = columnWidths(m_view, width, gridTERMI->columnCount(), withWidths);
    for (int c = 0; c < w.size(); ++c) {
        if (w.at(c) >= 0)
            gridTERMI->setColumnWidth(c + 1, qMax(8, ui::twipsToPixels(w.at(c))));
    }
    if (gridTERMI->rowCount() == 0)
        return;
    gridTERMI->setRowHeight(0, ui::twipsToPixels(kHeaderHeight, Qt::Vertical));
    const int height = ui::pixelsToTwips(gridTERMI->viewport()->height(), Qt::Vertical) - kHeaderHeight;
    const QList<int> h = rowHeights(height, gridTERMI->rowCount(), m_lowestRow);
    for (int r = 0; r < h.size(); ++r)
        gridTERMI->setRowHeight(r + 1, qMax(12, ui::twipsToPixels(h.at(r), Qt::Vertical)));
}

void karTETER::UstawWymiarZalegGrid()
{
    const int headerHeight = gridZALEG->rowCount() > 0 ? gridZALEG->rowHeight(0) : 0;
    gridZALEG->setColumnWidth(1, qMax(20, gridZALEG->viewport()->width() - gridZALEG->columnWidth(0)));
    const int height = ui::pixelsToTwips(gridZALEG->viewport()->height() - headerHeight, Qt::Vertical);
    const int last = gridZALEG->rowCount() - 1;
    const bool fillerEmpty = last >= 1 && last - 1 >= int(m_overdue.rows.size());
    const OverdueLayout u = overdueLayout(height, gridZALEG->rowCount(), fillerEmpty);
    if (u.dropLast)
        gridZALEG->setRowCount(gridZALEG->rowCount() - 1);
    for (int r = 0; r < u.heights.size(); ++r)
        gridZALEG->setRowHeight(r + 1, qMax(12, ui::twipsToPixels(u.heights.at(r), Qt::Vertical)));
}

void karTETER::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        SetDefaultColumnWidths(widthFlag() != u"1");
        UstawWymiarZalegGrid();
    } catch (const std::exception &) {
        // A failed resize leaves the sizes as they were.
    }
}

void karTETER::KarSaveParam(const QString &opcja)
{
    if (m_e.rejestr) {
        CalendarLayoutGrid layout(*gridTERMI);
        ColumnsFGridSaveWidth(layout, {*m_e.rejestr, m_e.programKey, shell::screenWidth()},
                              kTitle + QStringLiteral(" - ") + viewName(m_view), opcja);
    }
    if (opcja.toInt() != 0)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen frozen(*this);
    UstawWidokGrid(kalData->selectedDate());
    KarRefreshCalendar(true, false);
}

void karTETER::refreshLocked(bool setWidth)
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    KarRefreshCalendar(false, setWidth);
}

void karTETER::KarRefreshLocked() { refreshLocked(); }

void karTETER::BaseChange()
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    Load();
    KarRefreshCalendar(true, false);
}

void karTETER::RejestrChange() { refreshLocked(); }

void karTETER::MonthChange()
{
    QDate d = kalData->selectedDate();
    if (!m_e.s.state || m_e.s.state->AktRok <= 0) {
        d = m_e.s.clock->today();
    } else {
        const int rok = m_e.s.state->AktRok;
        const int miesiac = m_e.s.state->AktMiesiac;
        d = QDate(rok, miesiac, qMin(d.day(), QDate(rok, miesiac, 1).daysInMonth()));
    }
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(d);
    KarRefreshCalendar(true, false);
}

void karTETER::closeEvent(QCloseEvent *event)
{
    if (m_e.saveOption)
        m_e.saveOption(QStringLiteral("Widok ") + kTitle, viewName(m_view));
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

karTETER::GridKind karTETER::chosenGrid(QWidget *button) const
{
    const QWidget *active = focusWidget();
    if (active == gridTERMI)
        return GridKind::Notes;
    if (active == gridZALEG)
        return GridKind::Overdue;
    if (button && active == button) {
        if (m_lastGrid == u"termi")
            return GridKind::Notes;
        if (m_lastGrid == u"zaleg")
            return GridKind::Overdue;
    }
    return GridKind::None;
}

NoteKey karTETER::keyUnderCursor() const
{
    if (focusWidget() == gridTERMI || (focusWidget() != gridZALEG && m_lastGrid != u"zaleg")) {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        return r >= 0 && c >= 0 && r < m_grid.rows() && c < m_grid.columns ? m_grid.at(r, c).key : NoteKey{};
    }
    const int r = gridZALEG->currentRow();
    return r >= 1 && r <= m_overdue.rows.size() ? m_overdue.rows.at(r - 1).key : NoteKey{};
}

QDate karTETER::cellDate() const { return columnDate(m_view, m_shownStart, gridTERMI->currentColumn()); }

QString karTETER::cellHour() const
{
    return labelHour(m_grid.label(gridTERMI->currentRow()), hours());
}

// ---------------------------------------------------------------- New, Edit, Delete

shell::NoteEditor *karTETER::editor(bool correction)
{
    QWidget *opened = m_e.s.windows ? m_e.s.windows->find(QStringLiteral("dokKVTER")) : nullptr;
    if (!opened) {
        opened = m_e.s.createWindow ? m_e.s.createWindow(QStringLiteral("dokKVTER"), window()) : nullptr;
        if (!opened)
            return nullptr;
        if (m_e.s.windows)
            m_e.s.windows->add(QStringLiteral("dokKVTER"), opened);
    }
    auto *e = dynamic_cast<shell::NoteEditor *>(opened);
    if (!e)
        return nullptr;
    e->setKarParent(QStringLiteral("karTETER"));
    e->setMode(correction ? shell::EditorMode::Edit : shell::EditorMode::New);
    return e;
}

namespace {

void showEditor(shell::NoteEditor *e)
{
    if (auto *window = dynamic_cast<QWidget *>(e)) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

}  // namespace

void karTETER::cmdNowy_Click()
{
    if (m_e.s.checkRegister && !m_e.s.checkRegister())
        return;
    const GridKind s = chosenGrid(cmdNowy);
    ui::BusyCursor busy;
    shell::NoteEditor *e = editor(false);
    if (!e)
        return;
    e->UstawDokument(rejestr());
    if (s == GridKind::Notes) {
        e->setData(cellDate());
        e->setHour(cellHour());
    } else if (s == GridKind::Overdue) {
        e->setData(m_shownStart.addDays(-1));
    }
    showEditor(e);
    e->focusField(shell::NoteField::Kind);
    if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
        e->UstawDokument(m_grid.columnRegisters.value(gridTERMI->currentColumn()));
    e->setbZmiana(false);
}

void karTETER::PoprawDok(shell::NoteEditor &e, const NoteKey &key)
{
    try {
        e.PoprawKVTER(key.indrte, key.numer);
    } catch (const std::exception &) {
        // The editor reports what it cannot show.
    }
}

void karTETER::cmdPopraw_Click()
{
    if (m_e.s.checkRegister && !m_e.s.checkRegister())
        return;
    const GridKind s = chosenGrid(cmdPopraw);
    NoteKey key;
    if (s == GridKind::Notes || s == GridKind::Overdue) {
        if (s == GridKind::Notes) {
            const int r = gridTERMI->currentRow();
            const int c = gridTERMI->currentColumn();
            if (r >= 0 && c >= 0 && r < m_grid.rows() && c < m_grid.columns)
                key = m_grid.at(r, c).key;
        } else {
            const int r = gridZALEG->currentRow();
            if (r >= 1 && r <= m_overdue.rows.size())
                key = m_overdue.rows.at(r - 1).key;
        }
    }
    ui::BusyCursor busy;
    shell::NoteEditor *e = editor(!key.numer.isEmpty());
    if (!e)
        return;
    if (key.numer.isEmpty()) {
        e->UstawDokument(rejestr());
        if (s == GridKind::Notes) {
            e->setData(cellDate());
            e->setHour(cellHour());
            if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
                e->UstawDokument(m_grid.columnRegisters.value(gridTERMI->currentColumn()));
        } else {
            e->setData(m_shownStart.addDays(-1));
        }
    } else {
        e->UstawDokument(key.indrte);
        PoprawDok(*e, key);
    }
    showEditor(e);
    e->focusField(shell::NoteField::Content);
    e->setbZmiana(false);
}

void karTETER::cmdUsun_Click()
{
    const GridKind s = chosenGrid(cmdUsun);
    if (s == GridKind::Notes)
        UsunDok(QStringLiteral("termi"));
    else if (s == GridKind::Overdue)
        UsunDok(QStringLiteral("zaleg"));
}

void karTETER::UsunDok(const QString &opcja)
{
    QPointer<QWidget> active = QApplication::focusWidget();
    const auto back = qScopeGuard([&active] {
        if (active)
            active->setFocus();
    });
    if (readOnly() || !m_e.s.database || !m_e.s.dialogs)
        return;
    NoteKey key;
    QString text;
    if (opcja != u"zaleg") {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        if (r < 1 || c < 1 || r >= m_grid.rows() || c >= m_grid.columns)
            return;
        key = m_grid.at(r, c).key;
        text = m_grid.at(r, c).text;
    } else {
        const int r = gridZALEG->currentRow();
        if (r < 1 || gridZALEG->currentColumn() != 1 || r > m_overdue.rows.size())
            return;
        key = m_overdue.rows.at(r - 1).key;
        text = m_overdue.rows.at(r - 1).text;
    }
    if (text.isEmpty())
        return;
    // The key is taken now: a refresh while the question is open rebuilds the grid under it.
    try {
        if (const std::optional<UserMessage> refusal = calendarDeleteRefusal(*m_e.s.database, key, user())) {
            showAll(refusal);
            return;
        }
    } catch (const std::exception &) {
        showAll(UserMessage{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                        QStringLiteral("Komunikat")});
        return;
    }
    const QString question = QStringLiteral("Notatka: ") + text + QStringLiteral(" - zostanie usunięta. Usunąć notatkę?");
    if (m_e.s.dialogs->message(question, QStringLiteral("Komunikat"), ui::Buttons::YesNoCancel, ui::Icon::Question,
                               ui::Button::Yes) != ui::Button::Yes)
        return;
    try {
        if (!deleteNote(*m_e.s.database, key.indrte, key.numer)) {
            showAll(UserMessage{*deleteRefusal(false, true, {}, {}), QStringLiteral("Komunikat"), UserMessage::Icon::Information});
            return;
        }
    } catch (const std::exception &) {
        report(QStringLiteral("UsunDok"));
        return;
    }
    refreshLocked();
}

// ---------------------------------------------------------------- status, clipboard, marks

void karTETER::ZmienRTStatus(int index)
{
    if (readOnly() || !m_e.s.database)
        return;
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    const QList<QAction *> entries = menu ? menu->actions() : QList<QAction *>();
    if (index < 0 || index >= entries.size() || !entries.at(index)->data().isValid())
        return;
    const NoteKey key = keyUnderCursor();
    bool exists = false;
    try {
        exists = setStatusFromCalendar(*m_e.s.database, key, entries.at(index)->data().toInt(),
                                      m_e.s.clock->now());
    } catch (const std::exception &) {
        exists = true;  // a failed update leaves the note as it was and is not reported
    }
    if (!exists) {
        if (m_e.s.dialogs)
            m_e.s.dialogs->message(QStringLiteral("Brak notatki w kartotece. Zmiana statusu niewykonalna."), QString(),
                                   ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    refreshLocked();
}

void karTETER::RTKopiuj(const QString &opcja)
{
    const bool inOverdue = focusWidget() == gridZALEG;
    if (m_e.clipboard && m_e.s.database) {
        try {
            scheduler::RTKopiuj(*m_e.s.database, keyUnderCursor(), *m_e.clipboard);
        } catch (const std::exception &) {
            report(QStringLiteral("RTKopiuj"));
        }
    }
    if (opcja == u"wytnij")
        UsunDok(inOverdue ? QStringLiteral("zaleg") : QStringLiteral("termi"));
}

QList<QStringList> karTETER::KarGridContents() const
{
    QList<QStringList> cells;
    for (int r = 0; r < m_grid.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < m_grid.columns; ++c)
            row << m_grid.at(r, c).text;
        cells << row;
    }
    return cells;
}

bool karTETER::clipboardHeld() const { return m_e.clipboard && m_e.clipboard->Indrte > 0; }

void karTETER::RTWklej()
{
    if (!clipboardHeld() || readOnly() || !m_e.s.database)
        return;
    Paste w;
    w.data = cellDate();
    w.hour = cellHour();
    w.rejestr = rejestr();
    if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
        w.rejestr = m_grid.columnRegisters.value(gridTERMI->currentColumn());
    w.user = user();
    PasteResult result;
    try {
        ui::BusyCursor busy;
        result = scheduler::RTWklej(*m_e.s.database, *m_e.clipboard, w, m_e.s.dialogs ? checkAgainstSchema(*m_e.s.dialogs) : RowCheck{});
    } catch (const std::exception &) {
        report(QStringLiteral("RTWklej"));
        return;
    }
    showAll(result.message);
    if (result.pasted)
        refreshLocked();
}

void karTETER::ZaznaczFGrid(const QString &grid)
{
    QTableWidget *t = grid == u"gridZALEG" ? gridZALEG : grid == u"gridTERMI" ? gridTERMI : nullptr;
    if (!t)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen frozen(*this);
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
    QList<QList<QString>> cells;
    for (int r = 0; r < t->rowCount(); ++r) {
        QList<QString> row;
        for (int c = 0; c < t->columnCount(); ++c) {
            if (t == gridTERMI && r < m_grid.rows() && c < m_grid.columns)
                row << m_grid.at(r, c).text;
            else
                row << (t->item(r, c) ? t->item(r, c)->text() : QString());
        }
        cells << row;
    }
    t->setCurrentCell(0, 0);
    QApplication::clipboard()->setText(gridText(cells));
    refreshLocked();
    if (m_e.statusText)
        m_e.statusText(QString());
}

// ---------------------------------------------------------------- toolbar and month view

void karTETER::shiftPeriod(int direction, bool key)
{
    const int days = m_view == ViewKind::Day || (m_view == ViewKind::Registers && !key) ? 1 : 7;
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(m_shownStart.addDays(direction * days));
    KarRefreshCalendar(false, false);
}

void karTETER::toolTERMI_Click(const QString &tag)
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    try {
        if (tag == u"poprzedni" || tag == u"nastepny") {
            shiftPeriod(tag == u"nastepny" ? 1 : -1, false);
        } else if (tag == u"dzisiaj") {
            kalData->setSelectedDate(m_e.s.clock->today());
            UstawWidokGrid(m_e.s.clock->today());
            KarRefreshCalendar(false, false);
        } else if (const std::optional<ViewKind> w = viewFromName(tag)) {
            if (*w == ViewKind::Registers)
                m_shownStart = m_e.s.clock->today();
            m_view = *w;
            setViewButton();
            UstawWidokGrid(m_shownStart);
            KarRefreshCalendar(false, *w != ViewKind::Day);
        } else if (tag == u"parametry") {
            busy.restore();
            if (m_e.s.command)
                m_e.s.command(QStringLiteral("mnuParKolter"));
        }
    } catch (const std::exception &) {
        // A failing step is passed over; drawing and the pointer come back.
    }
}

// ---------------------------------------------------------------- pop-up menu

void karTETER::ShowCalendarMenu(QTableWidget *grid, const QPoint &globalPos, bool withModifier)
{
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTerminarz")) : nullptr;
    QMenu *statuses = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    if (!menu)
        return;
    grid->setFocus();
    const QPoint pos = grid->viewport()->mapFromGlobal(globalPos);
    const int r = grid->rowAt(pos.y());
    const int c = grid->columnAt(pos.x());
    if (r >= 0 && c >= 0)
        grid->setCurrentCell(r, c);
    bool editable = true;
    QString status;
    if (grid == gridTERMI) {
        if (r < 0 || c < 0 || r >= m_grid.rows() || c >= m_grid.columns)
            editable = false;
        else {
            editable = m_grid.at(r, c).key.indrte != backgroundRegister();
            status = m_grid.at(r, c).status;
        }
    } else {
        if (r < 1 || r > m_overdue.rows.size())
            editable = false;
        else {
            editable = m_overdue.rows.at(r - 1).key.indrte != backgroundRegister();
            status = m_overdue.rows.at(r - 1).status;
        }
    }
    const auto action = [menu](const QString &name) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->objectName() == name)
                return a;
        }
        return nullptr;
    };
    const auto enable = [&action](const QString &name, bool on) {
        if (QAction *a = action(name))
            a->setEnabled(on);
    };
    const bool allowed = !readOnly();
    if (!allowed)
        editable = false;
    enable(QStringLiteral("mnuRTWklej"), allowed && clipboardHeld());
    enable(QStringLiteral("mnuRTNowy"), allowed);
    QTableWidgetItem *item = r >= 0 && c >= 0 ? grid->item(r, c) : nullptr;
    const bool text = item && !item->text().isEmpty();
    if (QAction *a = statuses ? statuses->menuAction() : nullptr)
        a->setEnabled(text && editable);
    for (const QString &n : {QStringLiteral("mnuRTWytnij"), QStringLiteral("mnuRTPopraw"), QStringLiteral("mnuRTUsun")})
        enable(n, text && editable);
    enable(QStringLiteral("mnuRTKopiuj"), text);
    enable(QStringLiteral("mnuRTKopiujWiersze"), item && item->data(Qt::UserRole).toBool());
    QList<NoteStatus> durations;
    if (statuses) {
        try {
            durations = noteStatuses(*m_e.s.database);
        } catch (const std::exception &) {
            durations.clear();
        }
        fillStatusMenu(*statuses, durations, status);
    }
    QMenu *shown = withModifier && statuses && !durations.isEmpty() ? statuses : menu;
    if (m_e.s.showMenu)
        m_e.s.showMenu(shown, globalPos);
    if (statuses)
        trimStatusMenu(*statuses);
}

// ---------------------------------------------------------------- drag and drop

void karTETER::startDrag(QTableWidget *source)
{
    const int r = source->currentRow();
    const int c = source->currentColumn();
    QTableWidgetItem *item = r >= 0 && c >= 0 ? source->item(r, c) : nullptr;
    if (!item || item->text().isEmpty())
        return;
    if (source == gridTERMI) {
        if (r >= m_grid.rows() || c >= m_grid.columns || m_grid.at(r, c).key.indrte == backgroundRegister())
            return;
        drag_wiersz = r;
        drag_kolumna = c;
        m_dragged = m_grid.at(r, c).key;
        drag_data = columnDate(m_view, m_shownStart, c);
        m_dragIcon = QStringLiteral("move");
    } else {
        if (r < 1 || r > m_overdue.rows.size() || m_overdue.rows.at(r - 1).key.indrte == backgroundRegister())
            return;
        drag_wiersz = 100;
        drag_kolumna = 100;
        m_dragged = m_overdue.rows.at(r - 1).key;
        drag_data = m_overdue.rows.at(r - 1).data;
        m_dragIcon = QStringLiteral("no");
    }
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setData(kMime, m_dragged.numer.toUtf8());
    drag->setMimeData(data);
    drag->setDragCursor(dragPixmap(true), Qt::MoveAction);
    drag->setDragCursor(dragPixmap(false), Qt::IgnoreAction);
    drag->exec(Qt::MoveAction);
}

QDate karTETER::dateUnderMouse(const QPoint &pos) const
{
    auto *view = kalData->findChild<QTableView *>();
    if (!view)
        return {};
    const QModelIndex target = view->indexAt(pos);
    const QModelIndex current = view->currentIndex();
    if (!target.isValid() || !current.isValid() || !target.data().toString().toInt())
        return {};
    const QDate d = kalData->selectedDate().addDays((target.row() - current.row()) * 7 + (target.column() - current.column()));
    return d.day() == target.data().toInt() ? d : QDate();
}

bool karTETER::MoveNote(const NoteKey &key, const QDate &data, const QString &label, qint32 rejestr)
{
    if (readOnly() || !m_e.s.database)
        return false;
    MoveResult w;
    try {
        w = scheduler::MoveNote(*m_e.s.database, {key, data, label, rejestr}, hours());
    } catch (const std::exception &) {
        return false;  // the database refused: the note stays where it was
    }
    showAll(w.message);
    return w.moved;
}

bool karTETER::drop(QTableWidget *target, QDropEvent *event)
{
    if (target != gridTERMI || drag_wiersz <= 0 || drag_kolumna <= 0)
        return false;
    const int r = gridTERMI->currentRow();
    const int c = gridTERMI->currentColumn();
    if (r == drag_wiersz && c == drag_kolumna)
        return false;
    const qint32 targetRegister = m_view == ViewKind::Registers ? m_grid.columnRegisters.value(c) : 0;
    (void)event;
    if (!MoveNote(m_dragged, columnDate(m_view, m_shownStart, c), m_grid.label(r), targetRegister))
        return false;
    drag_wiersz = 0;
    drag_kolumna = 0;
    refreshLocked();
    return true;
}

bool karTETER::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *grid = nullptr;
    for (QTableWidget *t : {gridTERMI, gridZALEG}) {
        if (t && (watched == t || watched == t->viewport()))
            grid = t;
    }
    QTableView *calendarView = kalData ? kalData->findChild<QTableView *>() : nullptr;
    const bool calendar = calendarView && (watched == calendarView || watched == calendarView->viewport());
    const auto ours = [&] {
        auto *source = qobject_cast<QWidget *>(static_cast<QDropEvent *>(event)->source());
        return source == gridTERMI || source == gridZALEG;
    };

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (grid && watched == grid) {
            const bool onTermi = grid == gridTERMI;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (onTermi) {
                    cmdPopraw_Click();
                } else {
                    openOverdue();
                }
                return true;
            case Qt::Key_Insert:
                if (onTermi) {
                    cmdNowy_Click();
                    return true;
                }
                break;
            case Qt::Key_Delete:
                UsunDok(onTermi ? QStringLiteral("termi") : QStringLiteral("zaleg"));
                return true;
            case Qt::Key_F5:
                KarRefreshLocked();
                return true;
            case Qt::Key_Minus:
            case Qt::Key_Plus:
                if (onTermi && (k->modifiers() & Qt::KeypadModifier)) {
                    shiftPeriod(k->key() == Qt::Key_Plus ? 1 : -1, true);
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
        if (calendar && watched == calendarView) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
                const ui::UpdatesFrozen frozen(*this);
                UstawWidokGrid(kalData->selectedDate());
                KarRefreshCalendar(false, false);
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched == gridTERMI)
            m_lastGrid = QStringLiteral("termi");
        else if (watched == gridZALEG)
            m_lastGrid = QStringLiteral("zaleg");
        break;
    case QEvent::MouseButtonPress:
        if (grid && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::RightButton) {
                ShowCalendarMenu(grid, m->globalPosition().toPoint(), m->modifiers() != Qt::NoModifier);
                return true;
            }
            m_press = m->position().toPoint();
            m_pressed = grid;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (grid == gridTERMI && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const int r = grid->rowAt(m->position().toPoint().y());
            const int c = grid->columnAt(m->position().toPoint().x());
            QTableWidgetItem *item = r >= 0 && c >= 0 ? grid->item(r, c) : nullptr;
            if (item && item->data(Qt::UserRole).toBool())
                KarRefreshLocked();
        }
        m_pressed = nullptr;
        break;
    case QEvent::MouseMove:
        if (grid && watched == grid->viewport() && m_pressed == grid) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->buttons() == Qt::LeftButton &&
                (m->position().toPoint() - m_press).manhattanLength() >= QApplication::startDragDistance()) {
                m_pressed = nullptr;
                startDrag(grid);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (grid && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (grid == gridZALEG) {
                openOverdue();
                return true;
            }
            if (grid->rowAt(m->position().toPoint().y()) == 0) {
                const int c = grid->columnAt(m->position().toPoint().x());
                if (m_view == ViewKind::Week && c > 0)
                    m_shownStart = m_shownStart.addDays(c - 1);
                toolTERMI_Click(QStringLiteral("dzien"));
                return true;
            }
            if (m_e.doubleClickOpens && m_e.doubleClickOpens() == u"1")
                cmdPopraw_Click();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!ours())
            break;
        if (watched == toolTERMI) {
            m_dragIcon = QStringLiteral("no");
            static_cast<QDragMoveEvent *>(event)->ignore();
            return true;
        }
        if (grid && watched == grid->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            const QPoint p = e->position().toPoint();
            const int r = grid->rowAt(p.y());
            const int c = grid->columnAt(p.x());
            if (grid == gridTERMI) {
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
        if (calendar && watched == calendarView->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            m_dragIcon = QStringLiteral("move");
            const QDate d = dateUnderMouse(e->position().toPoint());
            if (d.isValid() && d != kalData->selectedDate()) {
                const QSignalBlocker quiet(kalData);
                kalData->setSelectedDate(d);
            }
            e->setDropAction(Qt::MoveAction);
            e->accept();
            return true;
        }
        break;
    case QEvent::Drop:
        if (!ours())
            break;
        if (grid && watched == grid->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            if (drop(grid, e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (calendar && watched == calendarView->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            const QDate d = kalData->selectedDate();
            if (drag_wiersz > 0 && drag_kolumna > 0 && d != drag_data &&
                MoveNote(m_dragged, d, QString(), m_dragged.indrte)) {
                drag_wiersz = 0;
                drag_kolumna = 0;
                refreshLocked();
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

void karTETER::openOverdue()
{
    const int r = gridZALEG->currentRow();
    if (r < 1 || r > gridZALEG->rowCount() - 1)
        return;
    const NoteKey key = r <= m_overdue.rows.size() ? m_overdue.rows.at(r - 1).key : NoteKey{};
    if (key.indrte == backgroundRegister())
        return;
    ui::BusyCursor busy;
    if (!m_e.doubleClickOpens || m_e.doubleClickOpens() != u"1")
        return;
    shell::NoteEditor *e = editor(!key.numer.isEmpty());
    if (!e)
        return;
    e->UstawDokument(key.indrte);
    if (!key.numer.isEmpty()) {
        PoprawDok(*e, key);
    } else {
        e->UstawDokument(rejestr());
        e->setData(m_e.s.clock->today().addDays(-1));
    }
    showEditor(e);
    e->setbZmiana(false);
}

}  // namespace kv::scheduler
