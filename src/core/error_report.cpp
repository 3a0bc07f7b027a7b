/*
 * Turns a caught exception into a numbered report, shows it through the session's presenter and
 * carries out what the user then chooses: adding it to the log, ending the process or mailing it.
 * ErrorShow passes the current exception through errorInfo and makeErrorReport, which looks up the
 * plain-language text, and then hands the report on. The presenter is held by the current session
 * and the abort handler by a variable of this namespace. The functions that read the current
 * exception belong inside a catch block; elsewhere they see an error of number 0.
 */
#include "core/error_report.h"

#include "core/email.h"
#include "core/program_info.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/db/error.h"
#include "platform/db/file_reads.h"
#include "platform/db/own_files.h"
#include "platform/ini/ini_file.h"
#include "platform/mail/mailto.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdlib>
#include <new>

namespace kv::core {

namespace {

Q_LOGGING_CATEGORY(lcError, "korvelin.error")

std::function<void()> g_abort;

const QString kCrLf = QStringLiteral("\r\n");

// The longest text of "Errormsg.txt" the program uses.
constexpr qsizetype kErrorTextLength = 3999;

QString errorFolder()
{
    const QString packageFolder = programSettings().FolderPakiet;
    return packageFolder.isEmpty() ? programFolder() : packageFolder;
}

QString adviceText()
{
    return QStringLiteral("Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o okolicznościach "
                          "jego występowania na adres: ")
        + errorReportAddress() + kCrLf + QStringLiteral(" Do poczty załącz plik dziennika błędów: Error.log.");
}

// Both the reading in makeErrorReport and the saving in ErrorReportClosed use this name, so the
// user's choice carries over from one report to the next.
QString saveErrorsName() { return QStringLiteral("Zapisz błędy"); }

// errorLogPath and WriteErrorLog both take the name from here, so the path told in a warning is
// the file written.
QString errorLogName() { return QStringLiteral("Error.log"); }

}  // namespace

// The class declares m_info before m_what, so the description has already been moved into m_info
// when m_what is made from it; the order of the two members matters. The UTF-8 bytes are kept so
// that the pointer what() gives stays valid as long as the exception does.
RuntimeError::RuntimeError(int number, QString description, QString source)
    : m_info{number, std::move(description), source.isEmpty() ? productName() : std::move(source)},
      m_what(m_info.description.toUtf8())
{
}

ErrorInfo errorInfo(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so the case of no exception is answered first.
    if (!error)
        return {0, QString(), productName()};
    // The exception is thrown again only to let the catch clauses tell its type. The clause for
    // std::exception has to follow those for RuntimeError and std::bad_alloc, which derive from
    // it, or their numbers would be lost.
    try {
        std::rethrow_exception(error);
    } catch (const db::Error &e) {
        return {e.number(), e.message(), QString::fromUtf16(kDatabaseErrorSource)};
    } catch (const RuntimeError &e) {
        return e.info();
    } catch (const std::bad_alloc &) {
        // With the program as its source, this error is looked up by ErrorText under key "7" of
        // the section "Program".
        return {7, QStringLiteral("Brak pamięci."), productName()};
    } catch (const std::exception &e) {
        return {0, QString::fromLocal8Bit(e.what()), productName()};
    } catch (...) {
        return {0, QStringLiteral("Nieznany błąd."), productName()};
    }
}

// Outside a catch block std::current_exception() gives null, which errorInfo answers with number 0
// and no text.
ErrorInfo currentError() { return errorInfo(std::current_exception()); }

QString ErrorSection(const QString &source)
{
    // Only the first three characters count, and their case matters: "DAO.Field" gives "DAO",
    // while "dao" is returned as it is.
    if (source.left(3) == QLatin1String("DAO"))
        return QStringLiteral("DAO");
    if (source == productName())
        return QStringLiteral("Program");
    return source;
}

QString errorMessagesPath() { return QDir(errorFolder()).filePath(QStringLiteral("Errormsg.txt")); }

// Tries three answers in turn: a notice that the file of texts is missing, the text stored for the
// number, and general advice chosen by section. The result therefore has something to show even
// for an unknown number.
QString ErrorText(const QString &section, int number)
{
    const QString path = errorMessagesPath();
    // A missing file is told apart from a missing entry, so the user sees the full path that was
    // tried.
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("Brak dostępu do pliku opisów błędów: ") + QFileInfo(path).absoluteFilePath()
            + QStringLiteral(" - sprawdź czy we wskazanym folderze znaduje się plik Errormsg.txt.");
    }
    // The key is the plain decimal number: error 3021 of a database is looked for as "3021" in
    // "DAO". A longer text is cut to kErrorTextLength characters.
    const QString text = ini::readString(path, section, QString::number(number)).left(kErrorTextLength);
    if (!text.isEmpty())
        return text;
    if (section == QLatin1String("DAO"))
        return QStringLiteral("Błąd dostępu lub przetwarzania danych. ") + adviceText();
    return QStringLiteral("Błąd programu. ") + adviceText();
}

ErrorReport makeErrorReport(const ErrorInfo &error, const QString &procedure)
{
    ErrorReport report;
    report.procedure = procedure;
    report.number = error.number;
    report.source = error.source;
    // A description "Brak pliku" from the procedure "Zapis" becomes "Brak pliku [Zapis]".
    report.description = error.description + QStringLiteral(" [") + procedure + QLatin1Char(']');
    report.plainText = ErrorText(ErrorSection(error.source), error.number);
    // Only the exact value "1" turns saving on; the default "0" keeps it off until the user has
    // chosen.
    report.saveToLog = RegValueRead(ProgKey(), saveErrorsName(), QStringLiteral("0")) == QLatin1String("1");
    return report;
}

void setErrorPresenter(ErrorPresenter *presenter) { currentSession().errors = presenter; }

// The previous presenter is read in the initializer, before the body replaces it. Nested overrides
// must end in reverse order: with B set inside A, the end of B puts A back, and the end of A puts
// back what stood before.
ErrorPresenterOverride::ErrorPresenterOverride(ErrorPresenter &presenter) : m_previous(currentSession().errors)
{
    currentSession().errors = &presenter;
}

ErrorPresenterOverride::~ErrorPresenterOverride() { currentSession().errors = m_previous; }

void ErrorShow(const QString &procedure, const QString & /*detail*/)
{
    ErrorShow(currentError(), procedure);
}

void ErrorSkipped(const QString &procedure)
{
    const ErrorInfo error = currentError();
    qCWarning(lcError).noquote() << "passed over in" << procedure << ":" << error.number << error.source
                                 << error.description;
}

void ErrorUnhandled(const QString &where)
{
    const ErrorInfo error = currentError();
    qCCritical(lcError).noquote() << "unhandled in" << where << ":" << error.number << error.source
                                  << error.description;
}

void ErrorShow(const ErrorInfo &error, const QString &procedure)
{
    // Callers are usually inside a catch block, so a failure while the report is built or shown is
    // logged here and goes no further.
    try {
        const ErrorReport report = makeErrorReport(error, procedure);
        // Logged before the presenter is called, so a trace remains when none is set or when it
        // throws.
        qCWarning(lcError).noquote() << "error" << report.number << report.source << report.description;
        if (ErrorPresenter *presenter = currentSession().errors)
            presenter->present(report);
    } catch (...) {
        qCCritical(lcError).noquote() << "the error reporter failed for" << procedure;
    }
}

// ---- what the dialog does ----

QString errorLogPath() { return QDir(stateFolder()).filePath(errorLogName()); }

namespace {

// A log in UTF-16 of an odd number of bytes has lost or gained a byte (a copy or a write cut
// short): whatever is added to it would stand one byte out of step with its characters.
bool damagedLog(const QByteArray &held)
{
    const bool utf16 = held.startsWith("\xFF\xFE") || held.startsWith("\xFE\xFF");
    // A mark of 2 bytes and 10 code units make 22 bytes; 23 would be damaged. A log without either
    // mark passes at any length.
    return utf16 && held.size() % 2 != 0;
}

}  // namespace

bool WriteErrorLog(const ErrorReport &report, const QDateTime &now)
{
    // Into the program's own folder, kept for the user alone; the log is added to only when it is
    // the user's own file with no other name, else made new: a link or a second name that another
    // user left there while the folder was open to others takes nothing.
    db::OwnFolder folder = db::OwnFolder::open(stateFolder(), db::OwnFolder::Mode::Private);
    if (!folder.isOpen())
        return false;
    // Case matters in the pattern: "MM" is the month and "mm" the minutes.
    const QString section = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QList<ini::IniDocument::Entry> entries = {
        {QStringLiteral("Program"), programTitle() + QStringLiteral(" ver. ") + versionText()},
        {QStringLiteral("Źródło"), report.source},
        {QStringLiteral("Numer"), report.numberText()},
        {QStringLiteral("Obiekt"), report.procedure},
        {QStringLiteral("Opis"), report.description}};
    // Appended: a report costs one reading of the log and the writing of its own lines.
    bool keptAside = true;
    // The callback gets the log's present bytes and answers with what to add, so the section name
    // can be checked against those already there.
    const bool written = folder.append(errorLogName(), db::kTextLimit, [&](const QByteArray &held) {
        if (!damagedLog(held)) {
            const ini::SectionAddition addition = ini::sectionAddition(held, section, entries);
            return db::OwnFolder::Addition{addition.bytes, addition.whole};
        }
        // Nothing of the damaged log is lost: it is kept as it is before a new log takes its name.
        if (!folder.writeNew(QStringLiteral("Error uszkodzony "), QStringLiteral(".log"), held)) {
            // The flag carries this failure out of the callback, so the function gives false
            // whatever append returns for the empty addition.
            keptAside = false;
            return db::OwnFolder::Addition{};
        }
        // The section is built as if for an empty log and marked as whole, so it replaces the
        // damaged bytes instead of following them.
        return db::OwnFolder::Addition{ini::sectionAddition({}, section, entries).bytes, true};
    });
    return written && keptAside;
}

void ErrorReportClosed(const ErrorReport &report, bool saveToLog, const QDateTime &now)
{
    // Saved before the log is written, so the choice is kept even when the writing fails. That
    // failure goes only to the program's log and opens no further error dialog.
    RegValueSave(ProgKey(), saveErrorsName(), saveToLog ? QStringLiteral("1") : QStringLiteral("0"));
    if (saveToLog && !WriteErrorLog(report, now))
        qCWarning(lcError).noquote() << "cannot write" << errorLogPath();
}

// "No" is the default button, so a hasty Enter does not end the program; any answer but Yes
// returns without effect.
bool ErrorAbortAsk(ui::DialogService &dialogs)
{
    const ui::Button answer = dialogs.message(
        QStringLiteral("Nastąpi przerwanie działania programu. Wszystkie niezapisane dane zostaną utracone. "
                       "Kontynuować?"),
        programTitle(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
    if (answer != ui::Button::Yes)
        return false;
    // std::_Exit does not return and runs no destructors or exit handlers, so unsaved data is
    // gone. The return below is reached only when a handler is set and comes back.
    if (g_abort)
        g_abort();
    else
        std::_Exit(EXIT_FAILURE);
    return true;
}

void setAbortHandler(std::function<void()> handler) { g_abort = std::move(handler); }

QString errorReportSubject(bool defaultRoute)
{
    return QStringLiteral("Błąd programu ") + programTitle()
        + (defaultRoute ? QStringLiteral(" v.") : QStringLiteral(" wersja ")) + versionText();
}

QString errorReportBody(const ErrorReport &report)
{
    // join puts CR LF between the lines and none after the last; errorReportBodyWithPrompt adds
    // that final one itself.
    return QStringList{QStringLiteral("Proszę nie kasować poniższego tekstu"),
                       QString(41, QLatin1Char('-')),
                       QStringLiteral("Numer: ") + report.numberText(),
                       QStringLiteral("Źródło: ") + report.source,
                       QStringLiteral("Opis1: ") + report.plainText,
                       QStringLiteral("Opis2: ") + report.description}
        .join(kCrLf);
}

QString errorReportBodyWithPrompt(const ErrorReport &report)
{
    return QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)") + kCrLf + kCrLf + kCrLf
        + errorReportBody(report) + kCrLf;
}

// The body is a single line, with three spaces before each label where the other routes have line
// breaks.
QUrl errorReportLink(const ErrorReport &report)
{
    const QString body = QStringLiteral("(Nie kasować) :  ") + QStringLiteral("   Numer: ") + report.numberText()
        + QStringLiteral("   Źródło: ") + report.source + QStringLiteral("   Opis1: ") + report.plainText
        + QStringLiteral("   Opis2: ") + report.description;
    return mail::mailtoUrl(errorReportAddress(),
                           {{QStringLiteral("subject"), errorReportSubject(false)}, {QStringLiteral("body"), body}});
}

void ErrorReportSend(const ErrorReport &report, const MailServices &mail, const QString &mailRoute)
{
    ui::BusyCursor busy;
    const QString to = errorReportAddress();
    // Each route gets its own form of the report: the link its one-line body, the two named
    // senders the six lines, the default route the prompt as well. Results are not looked at,
    // since the routes show the failure message themselves.
    switch (MailRouteFor(mailRoute)) {
    case MailRoute::Mailto:
        OpenMailLink(mail, errorReportLink(report));
        break;
    case MailRoute::Outlook:
        SendOutlookMail(mail, errorReportSubject(false), to, errorReportBody(report), QString());
        break;
    case MailRoute::Outlook2010:
        SendOutlook2010Mail(mail, errorReportSubject(false), to, errorReportBody(report), QString());
        break;
    case MailRoute::Default:
        SendDefaultMail(mail, errorReportSubject(true), to, errorReportBodyWithPrompt(report), {});
        break;
    }
}

}  // namespace kv::core
