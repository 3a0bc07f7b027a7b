#pragma once

// "Podgląd wydruku": a built report on screen, paged and zoomed from the window's own bar and
// printed again, with the copies, collation and pages chosen in the system's print dialog.

#include <QDialog>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace kv::report {
class Report;
}
namespace kv::reportview {
class ReportViewer;
}

namespace kv::reports {

class rapPrint;
class ReportLayout;

class rapView : public QDialog {
    Q_OBJECT

public:
    explicit rapView(QWidget *owner);
    ~rapView() override;

    // The print dialog: printed from, enabled again and focused when the preview closes.
    QPointer<rapPrint> oknoParent;

    void setReportSource(report::Report *report);
    // Zoom 100, the report laid out and its first page shown.
    void showReport();

    // The buttons of the bar by their tags: "Print", "First", "Prev", "Next", "Last", "Page",
    // "Width"; any other tag does nothing.
    void ViewToolbarClick(const QString &tag);
    // Enter in the page box and in the zoom box.
    void txtStrona_Enter();
    void cmbZoom_Enter();

    QAction *button(const QString &tag) const;

    QToolBar *butLeft = nullptr;
    QLineEdit *txtStrona = nullptr;
    QLabel *labStron = nullptr;  // "z N" once every page is laid out
    QToolBar *butRight = nullptr;
    QComboBox *cmbZoom = nullptr;
    QToolBar *butZamknij = nullptr;
    reportview::ReportViewer *CRView = nullptr;

    void done(int result) override;

private:
    void print();
    void showPageNumber();

    QActionGroup *m_pageGroup = nullptr;
    // The report shown, kept here when a print from the preview builds the dialog a new one.
    std::unique_ptr<ReportLayout> m_kept;
};

}  // namespace kv::reports
