#pragma once

#include "core/error_report.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kv::core {

class Session;

// The error dialog "Błąd programu". It opens compact, with the plain-language text and the
// buttons "OK", "&Przerwij" and "&Szczegóły"; "&Szczegóły" shows the number, the source, the
// description, the box "Zapisuj błędy do pliku" and "&Wyślij...". Closing it stores the box and,
// when ticked, appends the report to the error log.
class dlgError : public QDialog {
    Q_OBJECT
public:
    dlgError(const ErrorReport &report, Session &session, QWidget *parent = nullptr);

    // The procedure name handed to ErrorShow.
    QString errFunkcja() const { return m_report.procedure; }
    // The report as the dialog now holds it: the plain-language text as the user left it.
    ErrorReport report() const;
    bool detailsShown() const;
    // Appends the dialog's report to the error log.
    void WriteErrorLog();

    QPlainTextEdit *txtErrorPolski = nullptr;
    QLabel *labErrorNumber = nullptr;
    QLineEdit *txtErrorNumber = nullptr;
    QLabel *labErrorSource = nullptr;
    QLineEdit *txtErrorSource = nullptr;
    QPlainTextEdit *txtErrorOpis = nullptr;
    QCheckBox *cbrejestr = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdPrzerwij = nullptr;
    QPushButton *cmdSzczegol = nullptr;
    QPushButton *cmdWyslij = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    void cmdSzczegol_Click();
    void cmdPrzerwij_Click();
    void cmdWyslij_Click();

    ErrorReport m_report;
    Session &m_session;
    QWidget *m_details = nullptr;
    bool m_closed = false;
};

// The presenter that shows the dialog modally over the active window, with the normal pointer.
class DialogErrorPresenter final : public ErrorPresenter {
public:
    explicit DialogErrorPresenter(Session &session) : m_session(session) {}
    void present(const ErrorReport &report) override;

private:
    Session &m_session;
};

}  // namespace kv::core
