// The calendar window's controls and how the grids are filled and sized.
#include "scheduler/calendar/kartetr.h"

#include "platform/ui/busy_cursor.h"
#include "platform/ui/button_rows.h"
#include "platform/ui/colours.h"
#include "platform/ui/twips.h"
#include "platform/ui/updates_frozen.h"
#include "shell/area_buttons.h"
#include "shell/working_state.h"

#include <QAction>
#include <QActionGroup>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>

namespace kv::scheduler {

namespace {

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
    // The window starts and takes the drags of notes itself; the view's own drag and drop stays
    // off, and its area takes drops (the mode set after would switch them off again).
    t->setDragDropMode(QAbstractItemView::NoDragDrop);
    t->setAcceptDrops(true);
    t->viewport()->setAcceptDrops(true);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return t;
}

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

    cmdNowy = new QPushButton(QString::fromUtf16(shell::kAreaButtonNew));
    cmdPopraw = new QPushButton(QString::fromUtf16(shell::kAreaButtonEdit));
    cmdUsun = new QPushButton(QString::fromUtf16(shell::kAreaButtonDelete));
    cmdZamknij = new QPushButton(QString::fromUtf16(shell::kAreaButtonClose));
    auto *pboxButtons = new QWidget;
    pboxButtons->setObjectName(QStringLiteral("pboxButtons"));
    // In a narrow window the buttons wrap into further rows.
    auto *h = new ui::ButtonFlow(pboxButtons);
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

    auto *grid = new QGridLayout(this);
    m_layout = grid;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(gridZALEG, 2, 0);
    // The buttons stand beside the tool bar, or under it where the window is too narrow for both.
    m_bar = ui::withButtonsBeside(toolTERMI, pboxButtons, this);
    placeToolBar();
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

void karTETER::placeToolBar()
{
    // Beside the month view the bar has what the month view leaves of the window's width; where
    // that is less than the bar needs, the bar goes over the month view and takes the whole width,
    // and what it still has no room for its "»" offers.
    const int beside = width() - kalData->sizeHint().width();
    const bool over = beside < toolTERMI->sizeHint().width();
    if (m_barOver == over)
        return;
    m_barOver = over;
    m_layout->removeWidget(kalData);
    m_layout->removeWidget(m_bar);
    if (over) {
        m_layout->addWidget(m_bar, 0, 0, 1, 2);
        m_layout->addWidget(kalData, 1, 0, Qt::AlignTop);
    } else {
        m_layout->addWidget(kalData, 0, 0, 2, 1, Qt::AlignTop);
        m_layout->addWidget(m_bar, 0, 1);
    }
}

void karTETER::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToolBar();
}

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
    // The filler row under the notes, which takes the rest of the list's height, is never marked
    // as chosen: a note chosen in a row the list no longer holds leaves no mark.
    const int filler = notes + 1;
    for (int c = 0; c < gridZALEG->columnCount(); ++c) {
        if (QTableWidgetItem *item = gridZALEG->item(filler, c))
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    if (gridZALEG->currentRow() >= filler) {
        gridZALEG->clearSelection();
        gridZALEG->setCurrentItem(nullptr);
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

void karTETER::gridAreaResized(const QObject *viewport)
{
    // The sizes follow each grid's own area as it gets its size. The window's size tells them
    // nothing: a window resized while hidden (the calendar behind a maximised list while the main
    // window is minimised and brought back) lays its grids out only when it is shown again, and
    // the grids' areas keep their former sizes until then.
    try {
        if (viewport == gridTERMI->viewport())
            SetDefaultColumnWidths(widthFlag() != u"1");
        else if (viewport == gridZALEG->viewport())
            UstawWymiarZalegGrid();
    } catch (const std::exception &) {
        // A failed resize leaves the sizes as they were.
    }
}

}  // namespace kv::scheduler
