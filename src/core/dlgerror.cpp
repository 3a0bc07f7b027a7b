/*
 * Shows an error report in a modal window and hands it on for logging or mailing.
 * DialogErrorPresenter::present is the way in: it builds a dlgError on the stack and runs it until
 * the user closes it. The dialog works on its own copy of the report, and report() lays the user's
 * edits over that copy whenever the report is logged, sent or closed. Closing runs through done(),
 * which passes the final state to ErrorReportClosed.
 */
#include "core/dlgerror.h"

#include "core/email.h"
#include "core/session.h"

#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::core {

namespace {

// The text box breaks lines at "\n" alone, so "a\r\nb" becomes "a\nb". The argument is a copy,
// which leaves the caller's report with its own line ends.
QString displayText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Read-only alone would still let the box take the focus; disabling it also greys it and takes it
// out of the Tab order. The parent owns the box.
QLineEdit *lockedLine(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}


}  // namespace

// The report is copied, so the caller's may go away, but the session is kept by reference and must
// outlive the dialog.
dlgError::dlgError(const ErrorReport &report, Session &session, QWidget *parent)
    : QDialog(parent), m_report(report), m_session(session)
{
    setWindowTitle(QStringLiteral("Błąd programu"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    txtErrorPolski = new QPlainTextEdit(displayText(report.plainText), this);
    txtErrorPolski->setMinimumSize(345, 94);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdPrzerwij = new QPushButton(QStringLiteral("&Przerwij"), this);
    cmdSzczegol = new QPushButton(QStringLiteral("&Szczegóły"), this);

    m_details = new QWidget(this);
    cbrejestr = new QCheckBox(QStringLiteral("Zapisuj błędy do pliku"), m_details);
    cbrejestr->setChecked(report.saveToLog);
    labErrorNumber = new QLabel(QStringLiteral("Nr błędu"), m_details);
    txtErrorNumber = lockedLine(report.numberText(), m_details);
    labErrorSource = new QLabel(QStringLiteral("Źródło błędu"), m_details);
    txtErrorSource = lockedLine(report.source, m_details);
    txtErrorOpis = new QPlainTextEdit(displayText(report.description), m_details);
    txtErrorOpis->setReadOnly(true);
    cmdWyslij = new QPushButton(QStringLiteral("&Wyślij..."), m_details);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdPrzerwij);
    buttons->addSpacing(12);
    buttons->addWidget(cmdSzczegol);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(txtErrorPolski, 1);
    top->addLayout(buttons);

    auto *details = new QGridLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(cbrejestr, 0, 0);
    details->addWidget(labErrorNumber, 0, 1, Qt::AlignRight);
    details->addWidget(txtErrorNumber, 0, 2);
    details->addWidget(labErrorSource, 1, 1, Qt::AlignRight);
    details->addWidget(txtErrorSource, 1, 2);
    details->addWidget(txtErrorOpis, 2, 0, 1, 3);
    details->addWidget(cmdWyslij, 2, 3, Qt::AlignBottom);
    details->setColumnStretch(0, 1);
    // Hidden before the first layout, so the window opens at the compact size.
    m_details->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_details);
    // Ties the window to the layout's size hint: it grows by itself when the details are shown,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The report text may be edited, but the dialog opens on OK: Enter closes it instead of
    // breaking the text's first line.
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSzczegol, &QPushButton::clicked, this, &dlgError::cmdSzczegol_Click);
    connect(cmdPrzerwij, &QPushButton::clicked, this, &dlgError::cmdPrzerwij_Click);
    connect(cmdWyslij, &QPushButton::clicked, this, &dlgError::cmdWyslij_Click);
}

// Only the plain text and the log box are read back from the widgets; number, source, description
// and procedure stay as they were given. The plain text comes back with "\n" line ends, even if it
// arrived with "\r\n".
ErrorReport dlgError::report() const
{
    ErrorReport current = m_report;
    current.plainText = txtErrorPolski->toPlainText();
    current.saveToLog = cbrejestr->isChecked();
    return current;
}

// Asks for the panel's own hidden flag. isVisible() would also be false whenever the dialog itself
// is not on the screen.
bool dlgError::detailsShown() const { return !m_details->isHidden(); }

void dlgError::WriteErrorLog() { core::WriteErrorLog(report(), m_session.clock.now()); }

void dlgError::done(int result)
{
    // OK, Esc and the close box all come here; the report is stored once.
    if (!m_closed) {
        // Set before the report is stored, so a second call to done() arriving meanwhile does not
        // store it again.
        m_closed = true;
        ErrorReportClosed(report(), cbrejestr->isChecked(), m_session.clock.now());
    }
    QDialog::done(result);
}

void dlgError::cmdSzczegol_Click()
{
    // One way only: the button is disabled afterwards and nothing hides the panel again.
    m_details->show();
    cmdSzczegol->setEnabled(false);
}

void dlgError::cmdPrzerwij_Click() { ErrorAbortAsk(m_session.dialogService()); }

void dlgError::cmdWyslij_Click()
{
    // Sends the report as edited so far, and the dialog stays open.
    ErrorReportSend(report(), {m_session.dialogService(), m_session.mailDesktop()}, m_session.program.settings.BezMAPI);
}

void DialogErrorPresenter::present(const ErrorReport &report)
{
    // Without a QApplication no widget can be created, so in a console program, or before the
    // application object exists, the report is not shown here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A failing operation may have left the hourglass: the dialog shows the normal pointer.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    {
        // The inner block destroys the dialog before the pointer is put back.
        dlgError dialog(report, m_session, ui::dialogOwner());
        dialog.exec();
    }
    // Override cursors form a stack: this removes only the arrow pushed above, and an hourglass
    // set earlier shows again.
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace kv::core
