#pragma once

// The report viewer: shows one page of a loaded report at a time, zoomed to the page width, the
// whole page or a percentage. Showing a report lays out its first page only; what its rows need
// first (their order) and then the other pages are done behind it in short slices while the window
// stays responsive, or at once when the user goes to a page not laid out yet. A page is drawn only
// while it is on screen; a viewer closed early takes nothing more.

#include "platform/report/document.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <exception>
#include <optional>
#include <utility>

namespace kv::report {
class Report;
}

namespace kv::reportview {

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { PageWidth = 1, WholePage = 2 };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report shown; not owned, and must outlive the viewer or be replaced first.
    void setReportSource(report::Report *report);
    report::Report *reportSource() const { return m_report; }
    // Lays out the first page of the report and shows it; false when that fails. The rest is
    // laid out behind it.
    bool ViewReport();

    // 1 the page width, 2 the whole page, any other value a percentage (10 to 400).
    void Zoom(int level);
    int zoomLevel() const { return m_zoom; }
    void ShowFirstPage();
    void ShowPreviousPage();
    void ShowNextPage();
    void ShowLastPage();
    void ShowNthPage(int page);  // from 1
    int GetCurrentPageNumber() const { return m_page + 1; }
    // The pages laid out so far; the report's page count once pageCountKnown().
    int pageCount() const { return m_pages; }
    bool pageCountKnown() const { return m_complete; }
    bool IsBusy() const { return m_busy; }
    QString lastError() const { return m_error; }
    std::exception_ptr failure() const { return m_failure; }

Q_SIGNALS:
    void ZoomLevelChanged(int level);
    void pageChanged(int page);
    // Every page is laid out: the report's page count.
    void pageCountChanged(int pages);
    // Reading or laying out the report failed (a row that does not suit it, a database error);
    // the pages laid out stay shown. failure() holds what was thrown.
    void layoutFailed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double scale() const;  // device pixels per twip
    void updateScrollBars();
    void goTo(int index);
    // Lays pages out until `count` are complete (or the end); false after a failure.
    bool layOut(int count);
    void layOutSlice();
    void fail(const QString &message);

    report::Report *m_report = nullptr;
    int m_zoom = WholePage;
    int m_page = 0;
    int m_pages = 0;
    bool m_complete = false;
    bool m_busy = false;
    QString m_error;
    std::exception_ptr m_failure;
    QTimer m_background;
    // The page shown, as read back from the report, and whether the report was whole then.
    std::optional<std::pair<int, report::Page>> m_shown;
    bool m_shownComplete = false;
};

}  // namespace kv::reportview
