/*
 * Shows a report one page at a time in a scroll area and lays out further pages from a timer.
 * ViewReport lays out the first page and starts the timer; each layOutSlice first lets the report
 * prepare its rows, then adds pages until its time is used up. Page moves go through goTo, which
 * lays out missing pages on demand and clamps the index. The timer and the page moves share
 * m_pages and m_complete, which layOut brings up to date. A failed layout ends in fail, which
 * stops the timer and emits layoutFailed.
 */
#include "platform/reportview/report_viewer.h"

#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <limits>

namespace kv::reportview {

namespace {
constexpr int kGap = 12;  // pixels around the page
// A slice of the work behind the page shown: about a frame's time, so that the window keeps
// drawing and answering keys.
constexpr qint64 kSliceMs = 30;
}

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // An interval of 0 fires when the event loop has no events waiting, so slices run between the
    // user's input and repaints.
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, &ReportViewer::layOutSlice);
}

void ReportViewer::setReportSource(report::Report *report)
{
    // All state of the former report goes. Nothing is laid out here; ViewReport or a page move
    // does that.
    m_background.stop();
    m_shown.reset();
    m_report = report;
    m_page = 0;
    m_pages = 0;
    m_complete = false;
    viewport()->update();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::fail(const QString &message)
{
    // Called inside the catch block of the failure.
    m_background.stop();
    m_error = message;
    // Outside a running handler this would store a null pointer.
    m_failure = std::current_exception();
    Q_EMIT layoutFailed();
}

bool ReportViewer::layOut(int count)
{
    if (!m_report)
        return false;
    try {
        m_pages = m_report->layOutPages(count);
    } catch (const report::ReportError &e) {
        fail(e.message());
        return false;
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return false;
    }
    // The test of m_complete makes these steps run once per layout; later calls find the flag set
    // and emit nothing.
    if (m_report->isLaidOut() && !m_complete) {
        m_background.stop();
        m_complete = true;
        // The pages' page-count texts are filled in now.
        viewport()->update();
        Q_EMIT pageCountChanged(m_pages);
    }
    return true;
}

void ReportViewer::layOutSlice()
{
    QElapsedTimer slice;
    slice.start();
    // What the rows need first (their order), in steps that each hold nobody's saves for long.
    bool prepared = false;
    // The loop ends with the rows prepared or the time used up, so the page loop at the end does
    // not start on unprepared rows.
    while (m_report && !prepared && slice.elapsed() < kSliceMs) {
        try {
            prepared = m_report->prepareRows(int(kSliceMs - slice.elapsed()));
        } catch (const report::ReportError &e) {
            fail(e.message());
            return;
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
            return;
        }
    }
    if (m_report && m_report->pagesLaidOut() < m_pages) {
        // The rows' order was taken again and the layout starts again: the page shown first.
        m_pages = 0;
        m_complete = false;
        m_shown.reset();
        // With the page at index 4 shown, five pages are laid out before goTo shows it again; goTo
        // clamps the index if the new layout is shorter.
        if (!layOut(m_page + 1))
            return;
        goTo(m_page);
    }
    while (m_report && !m_complete && slice.elapsed() < kSliceMs) {
        // One page per call, so the time is checked after each page.
        if (!layOut(m_pages + 1))
            return;
    }
}

bool ReportViewer::ViewReport()
{
    m_error.clear();
    m_failure = nullptr;
    m_background.stop();
    m_shown.reset();
    m_pages = 0;
    m_complete = false;
    if (!m_report)
        return false;
    // paintEvent draws nothing while this is set, so it does not read pages back in the middle of
    // a layout.
    m_busy = true;
    const bool ok = layOut(1);
    m_busy = false;
    if (!ok)
        m_pages = 0;
    else if (!m_complete)
        m_background.start();
    goTo(0);
    return ok;
}

void ReportViewer::Zoom(int level)
{
    // Clamped before the comparison below: 0 or 3 becomes 10 and 500 becomes 400, so asking for
    // 500 at 400 changes nothing and emits nothing.
    if (level != PageWidth && level != WholePage)
        level = std::clamp(level, 10, 400);
    if (level == m_zoom)
        return;
    m_zoom = level;
    updateScrollBars();
    viewport()->update();
    Q_EMIT ZoomLevelChanged(level);
}

void ReportViewer::ShowFirstPage() { goTo(0); }
void ReportViewer::ShowPreviousPage() { goTo(m_page - 1); }
void ReportViewer::ShowNextPage() { goTo(m_page + 1); }
// goTo adds one to the index, which would overflow from the largest int itself.
void ReportViewer::ShowLastPage() { goTo(std::numeric_limits<int>::max() - 1); }
void ReportViewer::ShowNthPage(int page) { goTo(page - 1); }

void ReportViewer::goTo(int index)
{
    if (index >= m_pages && !m_complete && m_report) {
        // A page not laid out yet: lay out up to it now.
        m_busy = true;
        layOut(index + 1);
        m_busy = false;
    }
    // std::clamp needs its upper bound not below its lower one, hence the 0 when there are no
    // pages. Index -1 gives the first page, and an index past the end gives the last page laid
    // out.
    const int target = std::clamp(index, 0, std::max(0, m_pages - 1));
    const bool changed = target != m_page;
    m_page = target;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (changed)
        Q_EMIT pageChanged(m_page + 1);
}

double ReportViewer::scale() const
{
    // 1/15 is 96 / 1440, a twip at 96 dots per inch.
    if (!m_report || m_pages == 0)
        return 1.0 / 15.0;
    const QSizeF page = m_report->pageSizeTwips();
    const QSize area = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    switch (m_zoom) {
    case PageWidth:
        // The floor keeps the scale positive when the viewport is smaller than its gaps. A
        // viewport 824 pixels wide leaves 800, so a page of 12000 twips gets about 0.067 pixels
        // per twip.
        return std::max(0.01, area.width() / page.width());
    case WholePage:
        return std::max(0.01, std::min(area.width() / page.width(), area.height() / page.height()));
    default:
        // 100 % is the page at the screen's own resolution.
        return logicalDpiX() / 1440.0 * m_zoom / 100.0;
    }
}

void ReportViewer::updateScrollBars()
{
    if (!m_report || m_pages == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSizeF page = m_report->pageSizeTwips() * scale();
    const QSize view = viewport()->size();
    // A page 1000 pixels wide in a view of 600 scrolls by 1000 + 24 - 600 = 424.
    horizontalScrollBar()->setRange(0, std::max(0, int(page.width()) + 2 * kGap - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(page.height()) + 2 * kGap - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    if (!m_report || m_pages == 0 || m_busy)
        return;
    QPainter painter(viewport());
    const QSizeF pageTwips = m_report->pageSizeTwips();
    const QSizeF size = pageTwips * scale();
    double x = kGap - horizontalScrollBar()->value();
    // A page that fits with its gaps is centred: 700 pixels in a viewport of 1000 start at 150.
    if (size.width() + 2 * kGap < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const QRectF target(x, kGap - verticalScrollBar()->value(), size.width(), size.height());
    // The shadow is drawn first; the white page then covers all of it but a strip at the right and
    // the bottom.
    painter.fillRect(target.translated(3, 3), QColor(60, 60, 60));
    painter.fillRect(target, Qt::white);
    try {
        if (m_page < m_pages) {
            // Read back once while it is shown, and again once its page count is known.
            if (!m_shown || m_shown->first != m_page || m_shownComplete != m_complete) {
                m_shown.emplace(m_page, m_report->page(m_page));
                m_shownComplete = m_complete;
            }
            report::paintPage(painter, m_shown->second, pageTwips, target);
        }
    } catch (const report::ReportError &e) {
        m_error = e.message();
    }
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The two fitted zooms take their scale from the viewport, so the ranges are worked out again.
    updateScrollBars();
}

void ReportViewer::keyPressEvent(QKeyEvent *event)
{
    // The page keys turn pages instead of scrolling; Home and End without Ctrl go on to the base
    // class.
    switch (event->key()) {
    case Qt::Key_PageDown:
        ShowNextPage();
        return;
    case Qt::Key_PageUp:
        ShowPreviousPage();
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            ShowFirstPage();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            ShowLastPage();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace kv::reportview
