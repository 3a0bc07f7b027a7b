#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>

namespace kv::ui {
class DialogService;
}

namespace kv::core {

struct MailServices;

// The source of database errors; their texts stand in the section "DAO" of "Errormsg.txt".
inline constexpr const char16_t *kDatabaseErrorSource = u"DAO";

// An error as the reporter shows it: its number, the description its raiser gave and the
// component that raised it.
struct ErrorInfo {
    int number = 0;
    QString description;
    QString source;
};

// A failure of the program's own code (or, with another source, of another component), raised
// inside a procedure and reported where the procedure ends.
class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description, QString source = QString());
    const ErrorInfo &info() const { return m_info; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrorInfo m_info;
    QByteArray m_what;
};

// The error of an exception: a database error comes from "DAO", a RuntimeError carries its own,
// anything else is the program's own with number 0. No exception gives number 0 and no text.
ErrorInfo errorInfo(const std::exception_ptr &error);
// The exception being handled (inside a catch block), as above.
ErrorInfo currentError();

// The section of "Errormsg.txt" for a source: "DAO" for a source beginning with "DAO",
// "Program" for the program's own errors, else the source itself.
QString ErrorSection(const QString &source);
// The file of plain-language texts: in "Folder pakiet" when set, else in the program folder.
QString errorMessagesPath();
// The plain-language text of an error; never fails.
QString ErrorText(const QString &section, int number);

// One report of the error dialog.
struct ErrorReport {
    QString procedure;    // the name handed to ErrorShow
    int number = 0;
    QString source;
    QString description;  // the error's description, " [", the procedure, "]"
    QString plainText;    // from ErrorText; the user may change it before sending
    bool saveToLog = false;  // "Zapisz błędy" was "1"

    QString numberText() const { return QString::number(number); }
};
ErrorReport makeErrorReport(const ErrorInfo &error, const QString &procedure);

// Shows a report and returns when the user has closed it. The program's is the dialog
// "Błąd programu" (DialogErrorPresenter), set at the start; tests put their own in place. Until
// one is set, reports only go to the log.
class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    virtual void present(const ErrorReport &report) = 0;
};
// nullptr leaves reports to the log alone. The object must outlive its use.
void setErrorPresenter(ErrorPresenter *presenter);

class ErrorPresenterOverride {
public:
    explicit ErrorPresenterOverride(ErrorPresenter &presenter);
    ~ErrorPresenterOverride();
    ErrorPresenterOverride(const ErrorPresenterOverride &) = delete;
    ErrorPresenterOverride &operator=(const ErrorPresenterOverride &) = delete;

private:
    ErrorPresenter *m_previous;
};

// The one error reporter. Called from a catch block with the failed procedure's name, it
// reports the exception being handled; outside one, an error of number 0. A caller may add a
// detail, which is kept for callers that pass one and not shown. Returns when the report was
// closed; never throws.
void ErrorShow(const QString &procedure, const QString &detail = QString());
// Reports a given error.
void ErrorShow(const ErrorInfo &error, const QString &procedure);
// For a failure that a procedure passes over without a message (a list that stays shorter, a
// value that keeps its default): called from a catch block, it writes the exception being
// handled to the program's log under the procedure's name and shows nothing.
void ErrorSkipped(const QString &procedure);
// The last resort for an exception no procedure caught (the event loop, the start): logs it
// with where it was caught.
void ErrorUnhandled(const QString &where);

// ---- what the dialog does ----

// The error log: "Error.log" in the program's state folder.
QString errorLogPath();
// Appends a report to the error log as a section of its own: the date and time of `now` to the
// second, with " (2)", " (3)", ... when a report of that second is there already. Keys:
// "Program", "Źródło", "Numer", "Obiekt", "Opis". False when the file cannot be written.
bool WriteErrorLog(const ErrorReport &report, const QDateTime &now);
// The dialog was closed: "Zapisz błędy" takes the box's state, and a ticked box appends the
// report to the error log.
void ErrorReportClosed(const ErrorReport &report, bool saveToLog, const QDateTime &now);

// "&Przerwij": asks whether to end the program and ends it on Yes, at once, without any
// shut-down step. True when the user answered Yes (only seen where the ending is replaced).
bool ErrorAbortAsk(ui::DialogService &dialogs);
// What ends the program; tests put their own in place. nullptr goes back to ending the process.
void setAbortHandler(std::function<void()> handler);

// "&Wyślij...": mails the report to the error-report address by the "Bez MAPI" route. Any
// failing step is skipped.
void ErrorReportSend(const ErrorReport &report, const MailServices &mail, const QString &mailRoute);
// The parts of that mail.
// "Błąd programu " + title + " wersja " + version; on the default route " v." + version.
QString errorReportSubject(bool defaultRoute);
// Six lines joined by CR LF: a request to keep the text, a rule, number, source and both texts.
QString errorReportBody(const ErrorReport &report);
// A line for the user's account of the error, two empty lines and the six lines, each ended.
QString errorReportBodyWithPrompt(const ErrorReport &report);
// The "mailto:" link of route "1", every part percent-encoded.
QUrl errorReportLink(const ErrorReport &report);

}  // namespace kv::core
