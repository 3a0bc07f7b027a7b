/*
 * Drives the register parameters dialog and the document editor through their own controls against
 * a real database, with fakes at the edges: scripted dialogs, a desktop that records links and a
 * list that records refreshes. Tests fill in a window, save it and read the stored row back with
 * SQL, so they judge what reached the file as well as what the window shows. Windows are built
 * from the services in s, so a test adjusts those before it opens one. The working state holds a
 * copy of the active register's row, which activate has to renew after a change in the table.
 */
#include <utility>

#include "core/clock.h"
#include "registers/other/dlgparrejupo.h"
#include "registers/other/dokkvupo.h"
#include "registers/other/register_row.h"

#include "core/current_user.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/mail/desktop_mail.h"
#include "platform/richtext/rich_text_edit.h"
#include "platform/ui/colours.h"
#include "registers/numberform/number_form.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"
#include "support/stand_in_scanner.h"
#include "other_fixture.h"
#include "support/keys.h"
#include "support/text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace kv;
using namespace kv::registers;

namespace {


// A desktop that records the links and programs it was handed.
class FakeDesktop final : public mail::Desktop {
public:
    // Reports a finished launch at once without starting anything, so the code that sends a notice
    // goes on as after a success.
    mail::LaunchResult openUrl(const QUrl &url, LateEnd) override
    {
        urls << url;
        return {mail::LaunchResult::Status::Finished, 0};
    }
    mail::LaunchResult launch(const QString &program, const QStringList &arguments) override
    {
        // Program and arguments are flattened into one string; the tests here only ask whether
        // anything was launched.
        launches << (program + u' ' + arguments.join(u' '));
        return {mail::LaunchResult::Status::Finished, 0};
    }
    QList<QUrl> urls;
    QStringList launches;
};

// A list that remembers the rows it was asked to refresh.
class FakeList final : public QWidget, public shell::Kartoteka {
public:
    // The option and the key make one entry, so a new document 1 is recorded as "Nowy 1"; the date
    // is ignored.
    void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &) override { rows << opcja + u' ' + key.toString(); }
    void RejestrChange() override { ++changes; }
    QStringList rows;
    int changes = 0;
};

// The other-documents windows on the fixture's database, for user "AB" who is no administrator,
// on 5 March 2024.
class UpoWindowsTest : public registers::test::UpoFixture {
protected:
    core::Clock clock;
    UpoWindowsTest() : desktopOverride(desktop)
    {
        user.Indoso = QStringLiteral("AB");
        user.ImieNazwisko = QStringLiteral("Anna Bury");
        user.Poziom = QStringLiteral("E+W");
        state.setDatabase(&d);
        state.setWindows(&windows);
        s.database = &d;
        s.state = &state;
        s.windows = &windows;
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.user = &user;
        // By default the user may edit the register and the documents of others as well.
        s.readOnly = [](qint32) { return false; };
        s.editOwnOnly = [] { return false; };
        s.errorShow = [this](const QString &p) { reported << p; };
        // The time shows up in what the windows write: an approval given now reads "AB 05.03.2024
        // 14:07".
        clock.setMoment(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        s.clock = &clock;
        // With "1" the editor stays open after saving a new document, with "0" it closes.
        s.nieZamykaj = QStringLiteral("1");
        dialogs.onUnanswered([](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.buttons != ui::Buttons::Ok)
                ADD_FAILURE() << "unanswered: " << str(shown.text);
        });
        activate(1);
    }

    // Members are destroyed only after this body has run, so the windows go while the services
    // they use are still there.
    ~UpoWindowsTest() override
    {
        for (const shell::LoadedWindow &w : windows.windows())
            delete w.window.data();
    }

    // The row is checked before anything is assigned, so an unknown id fails the test and leaves
    // the previous register in the state. Windows already open learn of the change only through
    // their RejestrChange.
    void activate(qint32 id)
    {
        const std::optional<UpoRegisterRow> row = readUpoRegister(d, id);
        ASSERT_TRUE(row);
        shell::OtherRegister &r = state.UpoRejestr;
        r.Indrup = id;
        r.nazwa = row->nazwa;
        r.rodzaj = row->rodzaj;
        r.Przekaz = row->Przekaz;
        r.Dokumenty = row->Dokumenty;
        r.Zatwierdzanie = row->Zatwierdzanie;
        r.NumAuto = row->NumAuto;
        r.NumEdycja = row->NumEdycja;
    }

    // The mode is set before the number, because it decides what setDocument makes of the
    // document: Edit opens number 1 itself, Duplicate copies it under the next free number.
    dokKVUPO *editor(shell::EditorMode mode = shell::EditorMode::New, const QString &number = {})
    {
        auto *e = new dokKVUPO(s);
        windows.add(QStringLiteral("dokKVUPO"), e);
        e->setMode(mode);
        e->setDocument(number);
        return e;
    }

    // The two steps belong together: the first names the register, the second reads it into the
    // controls.
    dlgParRejUpo *params(qint32 id)
    {
        auto *p = new dlgParRejUpo(s);
        windows.add(QStringLiteral("dlgParRejUpo"), p);
        p->setNumRejestr(id);
        p->RejestrChange();
        return p;
    }

    // The column name is joined into the statement because a placeholder can only hold a value. A
    // missing document and a NULL both come back as an empty string, so comparing with empty text
    // does not prove that the row exists.
    QString stored(const QString &column, const QString &number, int reg = 1)
    {
        return d.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM kvupo WHERE Indrup = ? AND Numer = ?"),
                        {reg, number})
            .toString();
    }

    core::CurrentUserRecord user;
    shell::WorkingState state;
    shell::WindowRegistry windows;
    FakeDesktop desktop;
    // Declared after desktop, so the fake exists when the override is set up and is still there
    // when the override ends.
    mail::DesktopOverride desktopOverride;
    UpoServices s;
    QStringList reported;
};

// ---- the register parameters dialog ----

TEST_F(UpoWindowsTest, TheTemplateNumerLoadsEmptyPartsAndIsSavedAgain)
{
    auto *list = new FakeList;
    windows.add(QStringLiteral("karKVUPO"), list);
    dlgParRejUpo *p = params(1);
    // "Numer" holds nothing but the running number, so the other parts are null and the free text
    // is empty. Saving has to build "Numer" again from these empty parts without adding anything.
    EXPECT_TRUE(p->fraSposob->part2()->Value().isNull());
    EXPECT_TRUE(p->fraSposob->part3()->Value().isNull());
    EXPECT_EQ(p->fraSposob->text()->text(), u"");
    p->txtNazdzial->setText(QStringLiteral("Nowa nazwa"));
    ASSERT_TRUE(p->Zapisz());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrup WHERE Indrup = 1")).toString(), u"Numer");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT nazwa FROM swrup WHERE Indrup = 1")).toString(), u"Nowa nazwa");
    EXPECT_EQ(list->changes, 1) << "the active register's list is told";
}

TEST_F(UpoWindowsTest, MonthlyNumberingWithoutAMonthIsRefusedOnItsTab)
{
    dlgParRejUpo *p = params(1);
    p->show();
    // If the count starts again each month, a template with the year alone repeats itself: the
    // first documents of March and April 2024 would both be 1/2024.
    p->obNumMiesieczna->setChecked(true);
    p->fraSposob->part2()->setValue(QStringLiteral("/Rok[4]"));
    // Makes the first tab current before saving; the refusal is expected to bring up Numeracja,
    // where the mistake can be corrected.
    p->tabRej->setCurrentIndex(0);
    EXPECT_FALSE(p->Zapisz());
    EXPECT_EQ(dialogs.last().text, upoMonthlyMessage());
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(p->tabRej->tabText(p->tabRej->currentIndex()), u"Numeracja");
    // A refused save must leave the whole row alone, both the monthly flag and the template.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT NumMiesieczna FROM swrup WHERE Indrup = 1")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrup WHERE Indrup = 1")).toString(), u"Numer");

    // A month in the third part only is accepted.
    p->fraSposob->part3()->setValue(QStringLiteral("/Miesiąc"));
    EXPECT_TRUE(p->Zapisz());
    // The parts are joined in their order: Numer, then /Rok[4], then /Miesiąc.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrup WHERE Indrup = 1")).toString(), u"Numer/Rok[4]/Miesiąc");
}

TEST_F(UpoWindowsTest, ARegisterWithDocumentsLocksWhatItsNumbersDependOn)
{
    // "Rok[4" has no closing bracket, so it is not a complete date part and is loaded into the
    // free text field, without its slash.
    d.execute(QStringLiteral("UPDATE swrup SET NumSzablon = 'Numer/Rok[4' WHERE Indrup = 1"));
    // A single document is enough to lock the numbering.
    addDocument(1, QStringLiteral("1"));
    s.readOnlyBackground = QStringLiteral("-2147483624");  // the system's tooltip background
    dlgParRejUpo *p = params(1);
    EXPECT_FALSE(p->cmbRodzaj->isEnabled());
    EXPECT_FALSE(p->fraSposob->part2()->isEnabled());
    EXPECT_FALSE(p->fraSposob->part3()->isEnabled());
    // "Składnik 1" shows the read-only colour as the parts locked beside it do.
    const QColor readOnly = ui::colourFromSetting(s.readOnlyBackground, QApplication::palette());
    // The casts give the braced list one element type, since the two controls may be of different
    // classes.
    for (QWidget *part : {static_cast<QWidget *>(p->fraSposob->part1()), static_cast<QWidget *>(p->fraSposob->part2())})
        EXPECT_EQ(part->palette().color(QPalette::Disabled, QPalette::Button), readOnly) << str(part->objectName());
    EXPECT_FALSE(p->fraCiaglosc->isEnabled());
    EXPECT_FALSE(p->cbRoboczy->isEnabled());
    EXPECT_EQ(p->fraSposob->text()->text(), u"Rok[4");
    EXPECT_TRUE(p->fraSposob->text()->isEnabled()) << "a text cut from a date part stays editable";
    // Settings on which the numbers already given do not depend stay open even though the register
    // has a document.
    for (QWidget *w : {static_cast<QWidget *>(p->txtNazdzial), static_cast<QWidget *>(p->lstDok),
                       static_cast<QWidget *>(p->cbZatwierdzanie), static_cast<QWidget *>(p->cbNumAuto),
                       static_cast<QWidget *>(p->cbNumEdycja), static_cast<QWidget *>(p->cmbIndszu)})
        EXPECT_TRUE(w->isEnabled()) << str(w->objectName());

    // "ABC" is a text of its own and not a cut date part, so it is locked like the rest of the
    // numbering.
    d.execute(QStringLiteral("UPDATE swrup SET NumSzablon = 'Numer/ABC' WHERE Indrup = 1"));
    p->RejestrChange();
    EXPECT_FALSE(p->fraSposob->text()->isEnabled());
    // The empty register unlocks them.
    p->setNumRejestr(2);
    p->RejestrChange();
    // The same dialog object is used again, so the locks set for register 1 have to be lifted, not
    // merely left out.
    EXPECT_TRUE(p->cmbRodzaj->isEnabled());
    EXPECT_TRUE(p->fraCiaglosc->isEnabled());
}

// ---- the document editor ----

TEST_F(UpoWindowsTest, TheEditorIsLaidOutByTheRegistersKind)
{
    dokKVUPO *e = editor();
    EXPECT_EQ(e->windowTitle(), u"Upoważnienie udzielone [Nowe]");
    EXPECT_TRUE(e->txtNumdok->isHidden());
    EXPECT_TRUE(e->cbMail->isHidden());
    EXPECT_TRUE(e->tabUwagi->isTabVisible(1));
    EXPECT_EQ(e->txtNumer->text(), u"1");
    // Register 1 numbers its documents itself, so the proposed number can be seen but not changed.
    EXPECT_FALSE(e->txtNumer->isEnabled());

    // The state is switched first and the open editor told afterwards. The same window then has to
    // show again what the layout of the first kind had hidden.
    activate(2);
    e->RejestrChange();
    EXPECT_EQ(e->windowTitle(), u"Umowa [Nowa]");
    EXPECT_EQ(e->labData->text(), u"Data rejestracji");
    EXPECT_EQ(e->labDatawaz->text(), u"Data dokumentu");
    EXPECT_FALSE(e->txtNumdok->isHidden());
    EXPECT_FALSE(e->cbMail->isHidden());
    EXPECT_FALSE(e->tabUwagi->isTabVisible(1));
}

// Esc first closes what is dropped down (the document kinds' list, the date's calendar) and
// the editor stays; with nothing dropped down Esc closes the editor.
TEST_F(UpoWindowsTest, EscClosesAnOpenListOrCalendarBeforeTheEditor)
{
    // Becomes null if closing deletes the editor; the last check accepts that as well as a hidden
    // window.
    QPointer<dokKVUPO> e = editor();
    e->show();
    e->activateWindow();
    // Lets the showing and activation take effect before a list is dropped down and keys are sent.
    QCoreApplication::processEvents();
    ASSERT_GT(e->cmbIndkom->count(), 0);
    e->cmbIndkom->showPopup();
    EXPECT_TRUE(escapeClosesOnlyThePopUp(e)) << "list";
    key(e->txtData, Qt::Key_F4);
    EXPECT_TRUE(escapeClosesOnlyThePopUp(e)) << "calendar";
    key(e->txtData, Qt::Key_Escape);
    EXPECT_FALSE(e && e->isVisible());
}

TEST_F(UpoWindowsTest, ARegisterThatDoesNotNumberLetsTheUserWriteTheNumber)
{
    // Automatic numbering and editable numbers are both off. With no number given by the register
    // the field has to be open all the same, or no document could be saved.
    addRegister(3, QStringLiteral("Ręczny"), QStringLiteral("I"), QStringLiteral("Numer"), false, false);
    activate(3);
    dokKVUPO *e = editor();
    EXPECT_TRUE(e->txtNumer->isEnabled());
    EXPECT_EQ(e->txtNumer->text(), u"");
    e->cmbIndszu->setValue(2);
    e->txtNumer->setText(QStringLiteral("A-1"));
    ASSERT_TRUE(e->ZapiszDokument());
    EXPECT_EQ(stored(QStringLiteral("Indszu"), QStringLiteral("A-1"), 3), u"2");
}

// Another program holding the write lock past the wait: the user is offered "Ponów" and
// "Anuluj"; "Anuluj" writes nothing, "Ponów" saves once the lock is free.
TEST_F(UpoWindowsTest, DataLockedByAnotherProgramOffersRetryOrCancel)
{
    db::Database other;
    other.open(path);
    // Shortens the wait for the lock, so that the question comes soon.
    d.setBusyTimeout(50);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    // Opening and filling in the editor only reads, which the other connection's write lock does
    // not prevent; the save is what runs into it.
    dokKVUPO *e = editor();
    e->cmbIndszu->setValue(1);
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(e->ZapiszDokument());
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM kvupo")).toInt(), 0);

    // The user answers a minute later: the document is stamped when it was written.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        other.execute(QStringLiteral("ROLLBACK"));
        // Moved from 14:07 to 14:08 while the question is open. A stamp taken before the first
        // attempt would be stored as 14:07:00 and fail the check below.
        clock.setMoment(QDateTime(QDate(2024, 3, 5), QTime(14, 8)));
    });
    dialogs.queue(ui::Button::Retry);
    EXPECT_TRUE(e->ZapiszDokument());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM kvupo")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Datazap FROM kvupo")).toString(), u"2024-03-05 14:08:00");
}

// A date before the register's last document is asked about; when another user saves a later
// document while the question is open, the save asks again about that one, and "Nie" writes nothing.
TEST_F(UpoWindowsTest, AnEarlierDateIsAskedAgainWhenAnotherUsersLaterDocumentCameMeanwhile)
{
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Data"), QStringLiteral("2024-03-10")}});
    dokKVUPO *e = editor();
    e->cmbIndszu->setValue(1);
    e->txtData->setValue(QDate(2024, 3, 5));
    bool saved = false;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        // std::exchange returns the old value and sets the flag, so only the first question
        // triggers the insert. Without it the second question would try to store number 2 once
        // more.
        if (std::exchange(saved, true))
            return;
        db::Database other;
        other.open(path);
        other.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Nazkon, wskzam, Edycja, "
                                     "Indoso, Datazap) VALUES (1, '2', '2024-03-12', 3, 2024, 1, 'Inny', 0, 0, 'XY', "
                                     "'2024-03-05 14:00:00')"));
    });
    // Yes accepts the date before document 1 of 10 March; No then answers the new question about
    // document 2 of 12 March.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(e->ZapiszDokument());
    // Asserted, not just expected, because the next two checks index into the messages.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages().at(0).contains(u"datą: 10.03.2024."));
    EXPECT_TRUE(dialogs.messages().at(1).contains(u"datą: 12.03.2024."));
    // Document 1 and the other user's document 2; the editor's own document is not among them.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM kvupo")).toInt(), 2);

    // One answer is enough this time: the latest document is known from the start and the hook
    // adds no further one.
    dialogs.queue(ui::Button::Yes);
    EXPECT_TRUE(e->ZapiszDokument());
    // No other document has this date, so it identifies the new one without relying on its number.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM kvupo WHERE Data = '2024-03-05'")).toInt(), 1);
}

TEST_F(UpoWindowsTest, TheContentIsStoredWithItsFieldsFilledAndReadsBackAsTyped)
{
    // One field name is the beginning of another. If @UpowaznienieData were replaced first, the
    // longer name would turn into "05.03.2024Waznosci". The lower-case @kontrahentnazwa checks
    // that field names are case-sensitive: it has to stay as typed.
    d.execute(QStringLiteral("UPDATE swszu SET Tresc = ? WHERE Indszu = 1"),
              {QStringLiteral("{\\rtf1\\ansi @UpowaznienieDataWaznosci / @UpowaznienieData / @kontrahentnazwa / "
                              "@KontrahentNazwa\\par}")});
    dokKVUPO *e = editor();
    e->cmbIndszu->setValue(1);
    // The two dates differ, so exchanging them would show in the content.
    e->txtDatawaz->setValue(QDate(2024, 12, 31));
    e->txtData->setValue(QDate(2024, 3, 5));
    // Braces and the backslash are control characters in RTF and the Polish letters lie outside
    // ASCII, so the name has to be escaped when it is put into the content and come back unchanged
    // when read.
    e->txtNazwa->setPlainText(QStringLiteral("Zakład {Łódź} \\ A"));
    e->txtAdres->setPlainText(QStringLiteral("ul. Długa 1\n90-001 Łódź"));
    ASSERT_TRUE(e->ZapiszDokument());
    const QString content = stored(QStringLiteral("Tresc"), QStringLiteral("1"));
    EXPECT_TRUE(content.contains(QStringLiteral("31.12.2024 / 05.03.2024 / @kontrahentnazwa / "))) << str(content);
    EXPECT_EQ(stored(QStringLiteral("Edycja"), QStringLiteral("1")), u"0");

    // The same window loads the saved document again, so the checks below read from the database
    // and not from what was typed.
    e->setMode(shell::EditorMode::Edit);
    e->setDocument(QStringLiteral("1"));
    EXPECT_EQ(e->windowTitle(), u"Upoważnienie udzielone [Poprawa]");
    EXPECT_EQ(e->txtNazwa->toPlainText(), u"Zakład {Łódź} \\ A");
    EXPECT_EQ(e->txtAdres->toPlainText(), u"ul. Długa 1\n90-001 Łódź");
    EXPECT_TRUE(e->txtTresc->toPlainText().contains(QStringLiteral("Zakład {Łódź} \\ A"))) << str(e->txtTresc->toPlainText());
}

TEST_F(UpoWindowsTest, ACorrectionThatOnlyAddsAFileIsSaved)
{
    addDocument(1, QStringLiteral("4"));
    dokKVUPO *e = editor(shell::EditorMode::Edit, QStringLiteral("4"));
    EXPECT_TRUE(e->ZapiszDokument());  // nothing changed: nothing written
    // The stored stamp is still the fixture's 10:00 while the clock stands at 14:07, so a save
    // that wrote anyway and stamped the row would be noticed.
    EXPECT_EQ(stored(QStringLiteral("Datazap"), QStringLiteral("4")), u"2024-03-05 10:00:00");

    e->setMode(shell::EditorMode::Edit);
    e->setDocument(QStringLiteral("4"));
    const QString file = dir.file(QStringLiteral("skan.png"));
    // An empty file will do; what matters is that the path exists.
    QFile(file).open(QIODevice::WriteOnly);
    // The path is queued as the answer to the text prompt that ZrodloNowy raises.
    dialogs.queueText(file);
    e->ZrodloNowy();
    ASSERT_EQ(e->files().items.size(), 1);
    // No field differs from the stored document, only the list of files, so the test for changes
    // has to take the files into account.
    ASSERT_TRUE(e->ZapiszDokument());
    EXPECT_EQ(stored(QStringLiteral("Zalacznik"), QStringLiteral("4")), u"1");
    EXPECT_EQ(e->tag(), u"Popraw");
}

TEST_F(UpoWindowsTest, SkanujAttachesThePageOfTheScanningWindowRegisteredByName)
{
    const QString page = dir.file(QStringLiteral("skan.jpg"));
    QFile(page).open(QIODevice::WriteOnly);
    QStringList calls;
    // The factory refers to the test's own variables, which is possible because it runs only
    // during the click below.
    windows.registerWindow(QStringLiteral("dlgScaner"),
                           [&](QWidget *owner) -> QWidget * { return new kv::test::StandInScanner(owner, page, calls); });
    // The button reaches the scanning window by name alone: from the editor to this function, to
    // the registry, to the factory above.
    s.createWindow = [this](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    dokKVUPO *e = editor();
    ASSERT_TRUE(e->cmdSkanerDodaj->isEnabled());
    e->cmdSkanerDodaj->click();
    // The window gets the proposed name before it shows.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls.at(0).startsWith(u"dok1_")) << str(calls.at(0));
    EXPECT_EQ(calls.at(1), u"shown");
    ASSERT_EQ(e->files().items.size(), 1);
    EXPECT_TRUE(e->files().items.first().plik.endsWith(u"skan.jpg"));
}

TEST_F(UpoWindowsTest, NieZamykajDecidesWhetherTheEditorStaysOpenAfterANewDocument)
{
    auto *list = new FakeList;
    windows.add(QStringLiteral("karKVUPO"), list);
    // Both rounds use the same database, so the second document is numbered 2.
    for (const QString &setting : {QStringLiteral("1"), QStringLiteral("0")}) {
        SCOPED_TRACE(str(setting));
        s.nieZamykaj = setting;
        QPointer<dokKVUPO> e = editor();
        e->show();
        e->cmbIndszu->setValue(1);
        e->txtDotyczy->setEditText(QStringLiteral("Sprawa"));
        e->cmdZapisz_Click();
        // Lets events still waiting after the click run before the editor is looked at. In the
        // round that closes it, a hidden window and a deleted one both count as closed.
        QCoreApplication::processEvents();
        if (setting == u"0") {
            EXPECT_TRUE(e.isNull() || !e->isVisible());
        } else {
            ASSERT_FALSE(e.isNull());
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->txtDotyczy->currentText(), u"") << "reset for the next document";
            EXPECT_EQ(e->windowTitle(), u"Upoważnienie udzielone [Nowe]");
            e->close();
        }
    }
    // The list hears of each new document once, whether the editor stays open or not.
    EXPECT_EQ(list->rows, (QStringList{QStringLiteral("Nowy 1"), QStringLiteral("Nowy 2")}));
}

TEST_F(UpoWindowsTest, TheNoticeRoutesThatAddressTheDepartmentSendNothingWithoutOne)
{
    activate(2);
    for (const QString &route : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        SCOPED_TRACE(str(route));
        s.mailRoute = route;
        dokKVUPO *e = editor();
        e->cmbIndszu->setValue(2);
        // A notice is asked for although no department is chosen. The document must still be
        // saved, with no link opened and no program started.
        e->cbMail->setChecked(true);
        ASSERT_TRUE(e->ZapiszDokument());
        EXPECT_TRUE(desktop.urls.isEmpty());
        EXPECT_TRUE(desktop.launches.isEmpty());
        // Deleted here and not left to the fixture, so each route is tried with a single editor
        // open.
        delete e;
    }
    // With a department, the link arrives whole.
    s.mailRoute = QStringLiteral("1");
    dokKVUPO *e = editor();
    e->cmbIndszu->setValue(2);
    e->cmbIndkom->setValue(13);
    // In a mailto link & begins the next field and # begins the fragment, so the subject would be
    // cut at either of them unless they are percent-encoded.
    e->txtDotyczy->setEditText(QStringLiteral("A & B #1"));
    e->cbMail->setChecked(true);
    ASSERT_TRUE(e->ZapiszDokument());
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_TRUE(desktop.urls.at(0).toString(QUrl::FullyEncoded).startsWith(QStringLiteral("mailto:biuro@firma.pl?subject=")));
    // Decoded again before comparing, so the check does not depend on how each character was
    // encoded.
    EXPECT_TRUE(QUrl::fromPercentEncoding(desktop.urls.at(0).toString(QUrl::FullyEncoded).toUtf8()).contains(u"Umowa - A & B #1"));
}

TEST_F(UpoWindowsTest, ADuplicateStartsWithoutApprovalsAndADocumentOfAnotherUserKeepsHisStamps)
{
    d.execute(QStringLiteral("UPDATE swrup SET Zatwierdzanie = -1 WHERE Indrup = 1"));
    // Approvals belong to the register, so the changed setting has to reach the working state
    // before the editor is opened.
    activate(1);
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("ZatwMer"), QStringLiteral("XY 01.03.2024 10:00")}});
    dokKVUPO *e = editor(shell::EditorMode::Edit, QStringLiteral("1"));
    EXPECT_TRUE(e->cbZatwMer->isChecked());
    // The approval was given by XY, so the current user AB can see it but not withdraw it.
    EXPECT_FALSE(e->cbZatwMer->isEnabled());
    EXPECT_EQ(e->labZatwMer->text(), u"XY 01.03.2024 10:00");

    // The same window changes from correcting to duplicating, so the approval it has just shown
    // must be cleared and its box opened again.
    e->setMode(shell::EditorMode::Duplicate);
    e->setDocument(QStringLiteral("1"));
    EXPECT_FALSE(e->cbZatwMer->isChecked());
    EXPECT_TRUE(e->cbZatwMer->isEnabled());
    EXPECT_EQ(e->labZatwMer->text(), u"");
    EXPECT_EQ(e->txtNumer->text(), u"2");
    // Ticking the box writes the user's symbol and the clock's time at that moment, and the save
    // stores the same text.
    e->cbZatwZap->setChecked(true);
    EXPECT_EQ(e->labZatwzap->text(), u"AB 05.03.2024 14:07");
    ASSERT_TRUE(e->ZapiszDokument());
    EXPECT_EQ(stored(QStringLiteral("ZatwMer"), QStringLiteral("2")), u"");
    // This also shows that document 2 exists, which the empty result just before could not.
    EXPECT_EQ(stored(QStringLiteral("ZatwZap"), QStringLiteral("2")), u"AB 05.03.2024 14:07");
}

}  // namespace
