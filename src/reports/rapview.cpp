#include "reports/rapview.h"

#include "platform/controls/drvparam.h"
#include "platform/report/report.h"
#include "platform/reportview/report_viewer.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/placement.h"
#include "reports/handlers.h"
#include "reports/rapprint.h"
#include "reports/report_helpers.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <optional>

namespace kv::reports {

namespace {

constexpr const char *kTag = "tag";
constexpr int kMaxPage = 32767;

// Freezes the window's drawing and shows the hourglass while it lives.
class Frozen {
public:
    explicit Frozen(QWidget &window) : m_window(window) { m_window.setUpdatesEnabled(false); }
    ~Frozen() { m_window.setUpdatesEnabled(true); }
    Frozen(const Frozen &) = delete;
    Frozen &operator=(const Frozen &) = delete;

private:
    QWidget &m_window;
    ui::BusyCursor m_busy;
};

// A number typed into a box: a decimal comma or point; nothing for a word.
std::optional<double> typedNumber(QString text)
{
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QToolBar *toolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

// The desktop theme's picture; without one the style's, or none (the button shows its text).
QIcon icon(const QWidget &window, const char *theme, std::optional<QStyle::StandardPixmap> fallback)
{
    const QString name = QString::fromLatin1(theme);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return fallback ? window.style()->standardIcon(*fallback) : QIcon();
}

}  // namespace

// A dialog to the window manager, which keeps it in front of the window that opened it; it keeps
// its maximise button.
rapView::rapView(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    setModal(true);

    butLeft = toolBar(this);
    butRight = toolBar(this);
    butZamknij = toolBar(this);
    const auto add = [this](QToolBar *bar, const char *tag, const char *tip, const QIcon &picture,
                            const QKeySequence &key = {}, const char *text = nullptr) {
        QAction *action = bar->addAction(picture, text ? QString::fromUtf8(text) : QString::fromUtf8(tip));
        if (picture.isNull()) {
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        action->setToolTip(QString::fromUtf8(tip));
        action->setProperty(kTag, QString::fromLatin1(tag));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, action] { ViewToolbarClick(action->property(kTag).toString()); });
        return action;
    };
    add(butLeft, "Print", "Drukuj...", icon(*this, "document-print", std::nullopt), QKeySequence::Print, "&Drukuj...");
    butLeft->addSeparator();
    add(butLeft, "First", "Pierwsza strona", icon(*this, "go-first", QStyle::SP_MediaSkipBackward),
        QKeySequence(Qt::CTRL | Qt::Key_Home));
    add(butLeft, "Prev", "Poprzednia strona", icon(*this, "go-previous", QStyle::SP_ArrowLeft));
    add(butRight, "Next", "Następna strona", icon(*this, "go-next", QStyle::SP_ArrowRight));
    add(butRight, "Last", "Ostatnia strona", icon(*this, "go-last", QStyle::SP_MediaSkipForward),
        QKeySequence(Qt::CTRL | Qt::Key_End));
    butRight->addSeparator();
    m_pageGroup = new QActionGroup(this);
    m_pageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {add(butRight, "Page", "Podgląd całej strony", icon(*this, "zoom-fit-best", std::nullopt), {}, "&Strona"),
                       add(butRight, "Width", "Podgląd szerokości strony", icon(*this, "zoom-fit-width", std::nullopt), {},
                           "S&zerokość")}) {
        a->setCheckable(true);
        m_pageGroup->addAction(a);
    }

    txtStrona = new QLineEdit(QStringLiteral("1"));
    txtStrona->setMaximumWidth(60);
    txtStrona->setAlignment(Qt::AlignRight);
    txtStrona->setToolTip(QStringLiteral("Strona"));
    connect(txtStrona, &QLineEdit::returnPressed, this, [this] { txtStrona_Enter(); });
    labStron = new QLabel;

    cmbZoom = new QComboBox;
    cmbZoom->setEditable(true);
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->addItems({"25", "50", "75", "100", "150", "200", "300", "400"});
    cmbZoom->setMinimumContentsLength(5);
    cmbZoom->setToolTip(QStringLiteral("Powiększenie (%)"));
    // A list entry chosen, or Enter after a typed value that is no entry.
    connect(cmbZoom, &QComboBox::activated, this, [this] { cmbZoom_Enter(); });
    connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (cmbZoom->findText(cmbZoom->currentText()) < 0)
            cmbZoom_Enter();
    });

    QAction *close = butZamknij->addAction(QStringLiteral("Za&mknij"));
    butZamknij->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    CRView = new reportview::ReportViewer;
    connect(CRView, &reportview::ReportViewer::ZoomLevelChanged, this, [this](int level) {
        // The whole page and the page width show no percentage.
        if (level != reportview::ReportViewer::PageWidth && level != reportview::ReportViewer::WholePage)
            cmbZoom->setEditText(QString::number(level));
    });
    connect(CRView, &reportview::ReportViewer::pageChanged, this, [this] { showPageNumber(); });
    // The rest of the report is laid out behind the first page: its page count, and the first
    // failure of a format handler, come when the last page is laid out.
    connect(CRView, &reportview::ReportViewer::pageCountChanged, this, [this](int pages) {
        labStron->setText(QStringLiteral("z %1").arg(pages));
        if (report::Report *shown = CRView->reportSource(); shown && oknoParent)
            reportHandlerFailure(*shown, oknoParent->environment().errorShow);
    });

    // Rows read behind the first page may not suit the report: said once, the pages shown stay.
    connect(CRView, &reportview::ReportViewer::layoutFailed, this, [this] {
        if (!oknoParent || !oknoParent->environment().errorShow || !CRView->failure())
            return;
        try {
            std::rethrow_exception(CRView->failure());
        } catch (...) {
            oknoParent->environment().errorShow(QStringLiteral("RepPrint:Podglad"));
        }
    });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(6);
    bar->addWidget(butLeft);
    bar->addWidget(txtStrona);
    bar->addWidget(labStron);
    bar->addWidget(butRight);
    bar->addWidget(cmbZoom);
    bar->addStretch(1);
    bar->addWidget(butZamknij);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(bar);
    box->addWidget(CRView, 1);
    setTabOrder(txtStrona, cmbZoom);
    setTabOrder(cmbZoom, CRView);
    // 12330 x 7470 twips as designed, which leaves most of today's screens empty: the preview
    // opens over nine tenths of its screen, centred.
    resize(822, 498);
    ui::spreadOver(*this, owner, 0.9);
}

rapView::~rapView()
{
    // The viewer lets go of the report (reading its last rows) while the report kept here lives.
    CRView->setReportSource(nullptr);
}

void rapView::setReportSource(report::Report *report)
{
    labStron->clear();
    CRView->setReportSource(report);
}

void rapView::showReport()
{
    CRView->Zoom(100);
    CRView->ViewReport();
    showPageNumber();
    CRView->setFocus();
    QCoreApplication::processEvents();
}

QAction *rapView::button(const QString &tag) const
{
    for (const QToolBar *bar : {butLeft, butRight}) {
        for (QAction *a : bar->actions()) {
            if (a->property(kTag).toString() == tag)
                return a;
        }
    }
    return nullptr;
}

void rapView::showPageNumber() { txtStrona->setText(QString::number(CRView->GetCurrentPageNumber())); }

void rapView::ViewToolbarClick(const QString &tag)
{
    if (tag == u"Print") {
        print();
        return;
    }
    {
        Frozen frozen(*this);
        if (tag == u"Page") {
            cmbZoom->setEditText(QString());
            CRView->Zoom(reportview::ReportViewer::WholePage);
        } else if (tag == u"Width") {
            cmbZoom->setEditText(QString());
            CRView->Zoom(reportview::ReportViewer::PageWidth);
        } else if (tag == u"First") {
            CRView->ShowFirstPage();
        } else if (tag == u"Prev") {
            CRView->ShowPreviousPage();
        } else if (tag == u"Next") {
            CRView->ShowNextPage();
        } else if (tag == u"Last") {
            CRView->ShowLastPage();
        }
        while (CRView->IsBusy())
            QCoreApplication::processEvents();
        showPageNumber();
    }
}

void rapView::txtStrona_Enter()
{
    const std::optional<double> value = typedNumber(txtStrona->text());
    if (!value || *value <= 0)
        return;
    Frozen frozen(*this);
    CRView->ShowNthPage(int(std::min<double>(std::round(*value), kMaxPage)));
    while (CRView->IsBusy())
        QCoreApplication::processEvents();
    showPageNumber();
    txtStrona->selectAll();
}

void rapView::cmbZoom_Enter()
{
    const std::optional<double> value = typedNumber(cmbZoom->currentText());
    if (!value || *value <= 0)
        return;
    for (QAction *a : m_pageGroup->actions())
        a->setChecked(false);
    // A typed 1 or 2 is a percentage too, never the page width or the whole page.
    CRView->Zoom(std::max(10, int(std::min<double>(std::trunc(*value), kMaxPage))));
    cmbZoom->setEditText(QString::number(CRView->zoomLevel()));
}

void rapView::print()
{
    // A print that fails is reported; a cancelled print dialog prints nothing.
    rapPrint *dialog = oknoParent.data();
    if (dialog == nullptr)
        return;
    try {
        const PrintEnvironment &env = dialog->environment();
        if (env.dialogs == nullptr || env.run == nullptr)
            return;
        const std::optional<ui::PrintChoice> choice =
            env.dialogs->printChoice(QStringLiteral("Drukuj"), env.report ? env.report->currentPrinter() : QString(), 1, 9999);
        if (!choice)
            return;
        RepParamsFromGrid(dialog->params, *dialog->parParam);
        if (!RepDocParams(dialog->MasSzab, 1))
            return;
        // The run builds the dialog a new report; this window goes on showing its own.
        if (!m_kept && dialog->objReport && dialog->objReport.get() == CRView->reportSource())
            m_kept = std::move(dialog->objReport);
        if (choice->pageRange)
            env.run->RepPrint(*dialog, QStringLiteral("Drukuj"), dialog->selectedTemplate(), false, choice->copies,
                              choice->collate, choice->fromPage, choice->toPage);
        else
            env.run->RepPrint(*dialog, QStringLiteral("Drukuj"), dialog->selectedTemplate(), false, choice->copies,
                              choice->collate);
    } catch (const std::exception &) {
        if (dialog->environment().errorShow)
            dialog->environment().errorShow(QStringLiteral("RepPrint:Drukuj"));
    }
}

void rapView::done(int result)
{
    hide();
    if (rapPrint *dialog = oknoParent.data()) {
        dialog->setEnabled(true);
        dialog->activateWindow();
        dialog->setFocus();
    }
    oknoParent.clear();
    QDialog::done(result);
}

}  // namespace kv::reports
