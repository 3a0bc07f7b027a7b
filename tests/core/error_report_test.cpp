/*
 * Follows an error from the moment it is caught to its record: it becomes a report, gets a plain
 * text from Errormsg.txt, and is then logged to Error.log, shown in a dialog or mailed. Reports
 * made by ErrorShow are captured by the fixture, while the dialog tests build dlgError themselves
 * and press its buttons. Log tests read the file back as an INI document with one section per
 * report, some after planting a damaged or linked log first. The stored "Zapisz błędy" value links
 * the parts: closing the dialog saves its box there, and later reports start from it.
 */
#include "core/dlgerror.h"
#include "core/email.h"
#include "core/error_report.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/db/error.h"
#include "platform/ini/ini_file.h"

#include "core_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>

#include <functional>

#include <unistd.h>

using namespace kv::core;
namespace db = kv::db;
namespace ini = kv::ini;
namespace ui = kv::ui;

namespace {

// Tail shared by both general texts, the one for DAO and the one for the program. The comparison
// is exact, so the CR LF and the space after it count.
const QString kAdvice = QStringLiteral(
    "Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o okolicznościach jego występowania "
    "na adres: bledy@korvelin.pl\r\n Do poczty załącz plik dziennika błędów: Error.log.");

class ErrorTest : public kv::test::CoreTest {
protected:
    // Errormsg.txt in the suite's folder, which takes precedence over the program folder.
    void useMessages(const QByteArray &text)
    {
        // The folder has to exist first, since opening a file for writing does not create it.
        QDir().mkpath(dir.file(QStringLiteral("pakiet")));
        QFile f(dir.file(QStringLiteral("pakiet/Errormsg.txt")));
        // A failure here leaves only this helper; FolderPakiet then stays unset by it and the test
        // runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        programSettings().FolderPakiet = dir.file(QStringLiteral("pakiet"));
    }

    // Description and procedure are the same in each report, which is why the tests expect "Opis
    // silnika [Proc]" throughout and tell reports apart by their number.
    ErrorReport reportOf(int number, const QString &source = QStringLiteral("DAO"))
    {
        return makeErrorReport({number, QStringLiteral("Opis silnika"), source}, QStringLiteral("Proc"));
    }

    // Loads the file anew on each call, so a test sees what was written since the last one. The
    // result is empty when there is no log to load.
    std::optional<ini::IniDocument> log() const { return ini::IniDocument::load(errorLogPath()); }
};

struct TextCase {
    const char *section;
    int number;
    QString expected;
};

TEST_F(ErrorTest, PlainTextComesFromTheSourcesSectionOrAGeneralText)
{
    // The entries cover the edge cases: trailing spaces that are cut, an empty value, a negative
    // number and a section named after another library.
    useMessages("[DAO]\n3022=Taki zapis już istnieje.   \n3000=\n[Program]\n-5=Ujemny numer\n"
                "[MSComctlLib]\n35600=Indeks poza zakresem.\n");
    // 3000 has an empty entry and 3031 has none, and both give the general text. 3022 exists only
    // under [DAO], so asking for it under [Program] gives the program's general text: sections do
    // not borrow from each other.
    const QList<TextCase> cases = {
        {"DAO", 3022, QStringLiteral("Taki zapis już istnieje.")},
        {"DAO", 3000, QStringLiteral("Błąd dostępu lub przetwarzania danych. ") + kAdvice},
        {"DAO", 3031, QStringLiteral("Błąd dostępu lub przetwarzania danych. ") + kAdvice},
        {"Program", -5, QStringLiteral("Ujemny numer")},
        {"Program", 3022, QStringLiteral("Błąd programu. ") + kAdvice},
        {"MSComctlLib", 35600, QStringLiteral("Indeks poza zakresem.")},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(ErrorText(QString::fromUtf8(c.section), c.number), c.expected) << c.section << ' ' << c.number;

    // The section is the part of the source before the dot. The program's own name maps to
    // "Program", and a source without a dot is used as it is.
    EXPECT_EQ(ErrorSection(QStringLiteral("DAO.Database")), QStringLiteral("DAO"));
    EXPECT_EQ(ErrorSection(productName()), QStringLiteral("Program"));
    EXPECT_EQ(ErrorSection(QStringLiteral("MSComctlLib")), QStringLiteral("MSComctlLib"));
}

TEST_F(ErrorTest, MissingMessageFileIsNamedInTheText)
{
    // Even a folder that does not exist takes precedence: the text names the path inside it and
    // does not fall back to the program folder.
    programSettings().FolderPakiet = dir.file(QStringLiteral("nie ma"));
    EXPECT_EQ(ErrorText(QStringLiteral("DAO"), 3022),
              QStringLiteral("Brak dostępu do pliku opisów błędów: ") + dir.file(QStringLiteral("nie ma/Errormsg.txt"))
                  + QStringLiteral(" - sprawdź czy we wskazanym folderze znaduje się plik Errormsg.txt."));
}

TEST_F(ErrorTest, ShippedMessagesExplainTheDatabaseErrors)
{
    for (const db::ErrorCode code : {db::ErrorCode::WrongPassword, db::ErrorCode::FileNotFound,
                                     db::ErrorCode::FileLocked, db::ErrorCode::Duplicate, db::ErrorCode::ReadOnly}) {
        const QString text = ErrorText(QStringLiteral("DAO"), db::errorNumber(code));
        // The first opening belongs to the general text, given when a number has no entry, the
        // second to the text for a missing file. Neither may appear, so each code needs an entry
        // of its own.
        EXPECT_FALSE(text.startsWith(QStringLiteral("Błąd dostępu lub przetwarzania danych.")) || text.startsWith(QStringLiteral("Brak dostępu")))
            << db::errorNumber(code) << ": " << text.toStdString();
    }
}

TEST_F(ErrorTest, ShowReportsTheExceptionInHand)
{
    useMessages("[DAO]\n3022=Taki zapis już istnieje.\n");
    // Stored before the errors are raised, because the report takes its saveToLog from this value.
    RegValueSave(ProgKey(), QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
    try {
        throw db::Error(db::ErrorCode::Duplicate, QStringLiteral("Powtórzona wartość w kluczu."));
    } catch (...) {
        // ErrorShow is called inside the handler because it reads number, source and description
        // from the exception being handled. The procedure name is added to the description in
        // square brackets.
        ErrorShow(QStringLiteral("Korespondencja:Zapisz"), QString());
    }
    try {
        // A RuntimeError carries no source, so the report names the program itself. The message
        // file written above has no [Program] section, hence the general text.
        throw RuntimeError(76, QStringLiteral("Nie znaleziono ścieżki."));
    } catch (...) {
        ErrorShow(QStringLiteral("CreateFolderAll"));
    }
    // No exception is in hand here, so the report has number 0 and an empty description.
    ErrorShow(QStringLiteral("SkanujDoPliku: Błąd konwersji pliku bmp na jpg"));

    ASSERT_EQ(errors.reports.size(), 3);
    const ErrorReport &dao = errors.reports[0];
    EXPECT_EQ(dao.number, 3022);
    EXPECT_EQ(dao.source, QStringLiteral("DAO"));
    EXPECT_EQ(dao.description, QStringLiteral("Powtórzona wartość w kluczu. [Korespondencja:Zapisz]"));
    EXPECT_EQ(dao.plainText, QStringLiteral("Taki zapis już istnieje."));
    EXPECT_TRUE(dao.saveToLog);

    EXPECT_EQ(errors.reports[1].source, productName());
    EXPECT_EQ(errors.reports[1].plainText, QStringLiteral("Błąd programu. ") + kAdvice);
    EXPECT_EQ(errors.reports[2].number, 0);
    // The leading space is what separates description and name; it stays when the description is
    // empty.
    EXPECT_EQ(errors.reports[2].description, QStringLiteral(" [SkanujDoPliku: Błąd konwersji pliku bmp na jpg]"));
}

TEST_F(ErrorTest, EveryReportInTheLogKeepsASectionOfItsOwn)
{
    // A fixed time makes the section names predictable. They are exact to the second, so the
    // second report collides with the first, and the third, 20 seconds later, does not.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 30));
    const ErrorReport first = reportOf(3022);
    const ErrorReport second = reportOf(3031);
    ASSERT_TRUE(WriteErrorLog(first, now));
    ASSERT_TRUE(WriteErrorLog(second, now));
    ASSERT_TRUE(WriteErrorLog(first, now.addSecs(20)));

    const std::optional<ini::IniDocument> doc = log();
    ASSERT_TRUE(doc);
    // A name already taken gets " (2)" appended. Without it, the second report would share a
    // section with the first and its keys would clash.
    EXPECT_EQ(doc->sections(), (QStringList{"05.03.2024 14:07:30", "05.03.2024 14:07:30 (2)", "05.03.2024 14:07:50"}));
    const QString s = QStringLiteral("05.03.2024 14:07:30 (2)");
    EXPECT_EQ(doc->keys(s), (QStringList{"Program", "Źródło", "Numer", "Obiekt", "Opis"}));
    EXPECT_EQ(doc->value(s, QStringLiteral("Program")), QStringLiteral("Korvelin ver. ") + versionText());
    EXPECT_EQ(doc->value(s, QStringLiteral("Źródło")), QStringLiteral("DAO"));
    EXPECT_EQ(doc->value(s, QStringLiteral("Numer")), QStringLiteral("3031"));
    EXPECT_EQ(doc->value(s, QStringLiteral("Obiekt")), QStringLiteral("Proc"));
    EXPECT_EQ(doc->value(s, QStringLiteral("Opis")), QStringLiteral("Opis silnika [Proc]"));
    // The first report kept its number, so the second was added beside it and did not replace it.
    EXPECT_EQ(doc->value(QStringLiteral("05.03.2024 14:07:30"), QStringLiteral("Numer")), QStringLiteral("3022"));
}

// A log in UTF-16 of an odd number of bytes has lost or gained a byte: what is added to it would
// stand one byte out of step. The report starts a new log, and the damaged one is kept as it was
// under another name; a whole UTF-16 log is added to in its own encoding.
TEST_F(ErrorTest, ADamagedUtf16LogIsKeptAsideAndANewOneStarted)
{
    const QString state = stateFolder();
    // The damaged log is put in place before WriteErrorLog runs, so the folder has to be made
    // here.
    ASSERT_TRUE(QDir().mkpath(state));
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 30));
    // The encoder writes no byte order mark by default, so the two bytes are put in front by hand.
    // Their length is passed explicitly. Mark and text together have an even number of bytes,
    // which the cases below break by one.
    const auto utf16 = [](const char *bom, QStringConverter::Encoding encoding) -> QByteArray {
        QStringEncoder encoder(encoding);
        return QByteArray(bom, 2) + QByteArray(encoder.encode(QStringLiteral("[01.03.2024 10:00:00]\r\nNumer=3001\r\n")));
    };
    struct Case {
        const char *name;
        QByteArray held;
        QStringList sections;  // of the log after the report
        bool keptAside;
    };
    const QByteArray le = utf16("\xFF\xFE", QStringConverter::Utf16LE);
    const QByteArray be = utf16("\xFE\xFF", QStringConverter::Utf16BE);
    const QStringList both = {QStringLiteral("01.03.2024 10:00:00"), QStringLiteral("05.03.2024 14:07:30")};
    const QStringList fresh = {QStringLiteral("05.03.2024 14:07:30")};
    const Case cases[] = {
        {"whole, little-endian", le, both, false},
        {"whole, big-endian", be, both, false},
        {"a byte short", le.chopped(1), fresh, true},
        {"a byte over", be + QByteArray(1, '\n'), fresh, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log and the file kept aside by the previous case; otherwise a leftover would
        // be counted as belonging to this one.
        for (const QString &old : QDir(state).entryList({QStringLiteral("Error*")}, QDir::Files))
            QFile::remove(QDir(state).filePath(old));
        {
            QFile f(errorLogPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.held);
        }
        ASSERT_TRUE(WriteErrorLog(reportOf(3022), now));
        const std::optional<ini::IniDocument> doc = log();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->sections(), c.sections);
        EXPECT_EQ(doc->value(QStringLiteral("05.03.2024 14:07:30"), QStringLiteral("Numer")), QStringLiteral("3022"));
        // Takes the files whose names start with "Error", except Error.log itself, which the
        // lookahead excludes. This finds the file kept aside without fixing its exact name.
        const QStringList aside = QDir(state).entryList({QStringLiteral("Error*")}, QDir::Files).filter(
            QRegularExpression(QStringLiteral("^(?!Error\\.log$)")));
        ASSERT_EQ(aside.size(), c.keptAside ? 1 : 0) << aside.join(u' ').toStdString();
        if (c.keptAside) {
            QFile kept(QDir(state).filePath(aside.first()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // Compared byte for byte: the damaged log is moved away as it was, not repaired or
            // recoded.
            EXPECT_EQ(kept.readAll(), c.held);
            EXPECT_TRUE(aside.first().endsWith(QStringLiteral(".log")));
        }
    }
}

// The log is written only into the program's folder when it is the user's alone: with the state
// folder inside a folder others may write into, a link of the log's name that another user left
// there is not written through.
TEST_F(ErrorTest, TheLogIsNotWrittenThroughALinkInAFolderOthersMayWriteInto)
{
    const QString victim = dir.file(QStringLiteral("cudzy.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze dane");
    }
    const QString shared = dir.file(QStringLiteral("wspolny"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/korvelin")));
    // Qt's permission flags take one hex digit each for owner, user, group and others, so 0x7777
    // corresponds to mode 0777. The outer folder is opened as well, which sets this case apart
    // from the next test, where only the state folder itself is open.
    for (const QString &folder : QStringList{shared, shared + QStringLiteral("/korvelin")})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::link(victim, shared + QStringLiteral("/korvelin/Error.log")));
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(shared));
    // The result is kept in a variable so that the environment is put back before any check can
    // end the test. Later tests would otherwise look for their state in this folder.
    const bool written = WriteErrorLog(reportOf(3022), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30)));
    qputenv("XDG_STATE_HOME", stateBefore);
    // The refusal is reported to the caller, and the bytes read below show that nothing went
    // through the link.
    EXPECT_FALSE(written);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("cudze dane"));
}

// The user's own state folder was open to all (0777) while another user left "Error.log" there:
// a link to a file of theirs, or a second name of one. The folder is kept for the user alone again
// and the report goes into a new log of the user's; the file the planted name reached keeps its
// bytes.
TEST_F(ErrorTest, ALogPlantedInTheOpenStateFolderIsReplacedNotWrittenThrough)
{
    const QString state = stateFolder();
    const QString planted = QDir(state).filePath(QStringLiteral("Error.log"));
    // plant creates the foreign entry under the log's name and returns whether that worked, so a
    // case that could not be set up fails instead of passing for the wrong reason.
    struct Case {
        const char *name;
        std::function<bool(const QString &victim)> plant;
    };
    const Case cases[] = {
        {"a link", [&](const QString &victim) { return QFile::link(victim, planted); }},
        {"a second name", [&](const QString &victim) {
             // A hard link is no symbolic link: it looks like a plain file, so looking for links
             // alone would not find it. Both names must lie on one file system for the call to
             // work.
             return ::link(QFile::encodeName(victim).constData(), QFile::encodeName(planted).constData()) == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString victim = dir.file(QStringLiteral("cudzy-%1.txt").arg(QString::fromUtf8(c.name)));
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[cudze]\nx=1\n");
        }
        ASSERT_TRUE(QDir().mkpath(state));
        // Needed in each round, because the write in the previous one took the rights of group and
        // others away again.
        ASSERT_TRUE(QFile::setPermissions(state, QFileDevice::Permissions(0x7777)));
        // On the second round this is the log left by the first. Removing it frees the name, which
        // both kinds of link need.
        QFile::remove(planted);
        ASSERT_TRUE(c.plant(victim));

        ASSERT_TRUE(WriteErrorLog(reportOf(3022), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30))));

        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("[cudze]\nx=1\n"));
        // The mask 0x0077 covers the group and the others, and nothing may be left of their rights
        // on the folder; the log is checked in the same way below.
        EXPECT_EQ(QFileInfo(state).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        const QFileInfo log(planted);
        EXPECT_FALSE(log.isSymLink());
        EXPECT_EQ(log.permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        // The local QFileInfo named log hides the fixture's method, hence this->.
        const std::optional<ini::IniDocument> doc = this->log();
        ASSERT_TRUE(doc);
        // A single section shows that the log was started empty: the planted [cudze] section was
        // not carried over.
        EXPECT_EQ(doc->sections(), QStringList{QStringLiteral("05.03.2024 14:07:30")});
        EXPECT_EQ(doc->value(QStringLiteral("05.03.2024 14:07:30"), QStringLiteral("Numer")), QStringLiteral("3022"));

        // The new log is the user's own: the next report is added to it.
        ASSERT_TRUE(WriteErrorLog(reportOf(3031), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30))));
        // Both reports bear the same time, so the suffix shows that the second was added to the
        // existing log and did not start another.
        EXPECT_EQ(this->log()->sections(),
                  (QStringList{QStringLiteral("05.03.2024 14:07:30"), QStringLiteral("05.03.2024 14:07:30 (2)")}));
    }
}

// ---- the dialog ----

TEST_F(ErrorTest, DialogOpensCompactAndShowsDetailsOnce)
{
    dlgError dlg(reportOf(3022), session);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Błąd programu"));
    EXPECT_EQ(dlg.errFunkcja(), QStringLiteral("Proc"));
    EXPECT_EQ(dlg.txtErrorNumber->text(), QStringLiteral("3022"));
    EXPECT_EQ(dlg.txtErrorOpis->toPlainText(), QStringLiteral("Opis silnika [Proc]"));
    EXPECT_FALSE(dlg.detailsShown());
    // The box starts unticked because this test has stored no "Zapisz błędy".
    EXPECT_FALSE(dlg.cbrejestr->isChecked());

    dlg.cmdSzczegol->click();
    EXPECT_TRUE(dlg.detailsShown());
    // The button is disabled after its one use, so the details cannot be folded away again.
    EXPECT_FALSE(dlg.cmdSzczegol->isEnabled());
    EXPECT_FALSE(dlg.txtErrorNumber->isEnabled());
}

TEST_F(ErrorTest, EnterOnTheOpenedDialogAnswersOkAndLeavesTheTextAlone)
{
    dlgError dlg(reportOf(3022), session);
    const QString text = dlg.txtErrorPolski->toPlainText();
    dlg.show();
    // Makes the dialog the active window without relying on a window manager, so that
    // focusWidget() has an answer.
    QApplication::setActiveWindow(&dlg);
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // The focus has to start on OK. In the text box, Return would insert a line break instead of
    // closing the dialog, which is what the last check here guards.
    EXPECT_EQ(target, dlg.cmdOK);
    // Sent to the focused widget, as a real key press would be, not straight to the button by
    // name.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.txtErrorPolski->toPlainText(), text);
}

TEST_F(ErrorTest, ClosingStoresTheBoxAndLogsOnlyWhenTicked)
{
    {
        // Each dialog lives in a block of its own, so it is gone before the next one is built and
        // reads the stored value.
        dlgError dlg(reportOf(3022), session);
        dlg.cbrejestr->setChecked(true);
        dlg.cmdOK->click();
    }
    {
        dlgError dlg(reportOf(3031), session);
        EXPECT_TRUE(dlg.cbrejestr->isChecked());  // "Zapisz błędy" is "1" now
        // Esc counts as closing like OK does: the box is stored and the report is logged.
        dlg.reject();                              // Esc
    }
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Zapisz błędy")), QStringLiteral("1"));
    ASSERT_TRUE(log());
    EXPECT_EQ(log()->sections().size(), 2);  // two reports within one minute both stand

    {
        dlgError dlg(reportOf(3045), session);
        dlg.cbrejestr->setChecked(false);
        // QDialog turns close() into reject() only while the dialog is visible, so it has to be
        // shown first.
        dlg.show();
        dlg.close();  // the close box
    }
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Zapisz błędy")), QStringLiteral("0"));
    // Still two sections: with the box cleared, report 3045 was not written, and "0" is stored for
    // the next dialog.
    EXPECT_EQ(log()->sections().size(), 2);
}

TEST_F(ErrorTest, AbortAsksFirstAndEndsWithoutWritingTheLog)
{
    int ended = 0;
    // The handler stands in for ending the program, so the test survives the abort and can count
    // it.
    setAbortHandler([&] { ++ended; });
    // Answers are used in the order queued: the first click gets No and nothing ends, the second
    // gets Yes.
    dialogs.queue(ui::Button::No);
    dialogs.queue(ui::Button::Yes);
    {
        dlgError dlg(reportOf(3022), session);
        dlg.cbrejestr->setChecked(true);
        dlg.cmdPrzerwij->click();
        EXPECT_EQ(ended, 0);
        dlg.cmdPrzerwij->click();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Nastąpi przerwanie działania programu. Wszystkie niezapisane "
                                                      "dane zostaną utracone. Kontynuować?"));
        EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
        // The box is ticked, so with an ordinary closing the report would have been logged; the
        // abort skips that.
        EXPECT_FALSE(QFile::exists(errorLogPath()));
    }
    // The handler refers to the local counter and must not outlive this test.
    setAbortHandler(nullptr);
}

TEST_F(ErrorTest, SendMailsTheReportByTheChosenRoute)
{
    ErrorReport report = reportOf(3022);
    // The characters &, # and ? have a meaning of their own in a link, so they show whether the
    // text is encoded.
    report.plainText = QStringLiteral("Zapis & odczyt #1?");

    // "1" selects the mailto route, so the dialog's button opens a link and launches no composer.
    session.program.settings.BezMAPI = QStringLiteral("1");
    {
        dlgError dlg(report, session);
        // The mail carries the text as edited in the dialog. The bare percent sign must be encoded
        // too, or decoding would misread it.
        dlg.txtErrorPolski->setPlainText(QStringLiteral("Poprawione 100% & gotowe"));
        dlg.cmdWyslij->click();
    }
    ASSERT_EQ(desktop.urls.size(), 1);
    const QUrl link = desktop.urls[0];
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), errorReportAddress());
    const QList<QByteArray> fields = link.toEncoded().mid(link.toEncoded().indexOf('?') + 1).split('&');
    // Exactly subject and body: an "&" left unencoded in the text would give a third piece.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(QUrl::fromPercentEncoding(fields[0]),
              QStringLiteral("subject=Błąd programu Korvelin wersja ") + versionText());
    // In the link the report stands on one line, its parts separated by spaces, while the composer
    // routes below get real line breaks.
    EXPECT_EQ(QUrl::fromPercentEncoding(fields[1]),
              QStringLiteral("body=(Nie kasować) :     Numer: 3022   Źródło: DAO   Opis1: Poprawione 100% & gotowe"
                             "   Opis2: Opis silnika [Proc]"));

    // The report passed here still has its first text, because the edit above stayed in the
    // dialog. "2" selects the Outlook route and the empty value the default one.
    ErrorReportSend(report, {dialogs, desktop}, QStringLiteral("2"));
    ErrorReportSend(report, {dialogs, desktop}, QString());
    ASSERT_EQ(desktop.launches.size(), 2);
    // The composer gets lines ending in LF: it writes each line break as CR LF itself.
    const QString bodyA = QStringLiteral("Proszę nie kasować poniższego tekstu\n") + QString(41, QLatin1Char('-'))
        + QStringLiteral("\nNumer: 3022\nŹródło: DAO\nOpis1: Zapis & odczyt #1?\nOpis2: Opis silnika [Proc]");
    EXPECT_EQ(desktop.launches[0].arguments,
              (QStringList{"--utf8", "--subject", "Błąd programu Korvelin wersja " + versionText(), "--body", bodyA,
                           "--to", errorReportAddress()}));
    // Index 2 is the subject and 4 the body, after --utf8, --subject and --body. The default route
    // words its subject differently, and its body opens with a prompt for the user and ends with
    // one more line break.
    EXPECT_EQ(desktop.launches[1].arguments[2], QStringLiteral("Błąd programu Korvelin v.") + versionText());
    EXPECT_EQ(desktop.launches[1].arguments[4],
              QStringLiteral("(>tutaj wpisz okoliczności wystąpienia błędu<)\n\n\n") + bodyA + QStringLiteral("\n"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

}  // namespace
