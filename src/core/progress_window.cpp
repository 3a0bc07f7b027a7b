/*
 * Shows the progress of long work in an application-modal window. begin builds the window, step
 * updates it and end deletes it; a step without a window does nothing.
 */
#include "core/progress_window.h"

#include "core/session.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::core {

namespace {

// Neither Esc nor the close box ends it: the work it shows is never cut short.
class WorkWindow final : public QDialog {
public:
    explicit WorkWindow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {}

protected:
    // Deleting the window, as end() does, sends no close event, so this refusal does not stand in
    // its way.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }
};

}  // namespace

ProgressWindow::ProgressWindow(Session &session) : m_session(session) {}

ProgressWindow::~ProgressWindow() { end(); }

void ProgressWindow::begin(const QString &title, const QString &text)
{
    // A second begin replaces the window instead of leaving the first one behind.
    end();
    m_window = new WorkWindow(m_session.mainLink().dialogParent());
    m_window->setWindowTitle(title);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(text, m_window);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_step = new QLabel(m_window);
    m_step->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(m_window);
    // In thousandths: work of any size fits the bar's range.
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_text);
    layout->addWidget(m_step);
    layout->addWidget(m_bar);
    m_window->setMinimumWidth(480);
    m_window->show();
}

void ProgressWindow::step(const QString &text, qint64 done, qint64 total)
{
    if (!m_window)
        return;
    m_step->setText(text);
    if (total > 0) {
        m_bar->setRange(0, 1000);
        // Clamped first, so a done beyond the total shows a full bar; multiplied before dividing,
        // since whole-number division would give 0 until the end. 1500 of 6000 gives 250.
        m_bar->setValue(int(std::clamp<qint64>(done, 0, total) * 1000 / total));
    } else {
        m_bar->setRange(0, 0);  // busy, not counted
    }
}

void ProgressWindow::end()
{
    // Deleting null is harmless, so end() may be repeated. The labels and the bar go with their
    // parent window, hence the cleared pointers.
    delete m_window.data();
    m_text = m_step = nullptr;
    m_bar = nullptr;
}

}  // namespace kv::core
