#include "core/clock.h"
#include "registers/correspondence/dokkvkor.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/mail/desktop_mail.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu_commands.h"
#include "support/file_opens.h"
#include "support/keys.h"
#include "support/stand_in_scanner.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "entry_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>

namespace kv::registers::test {
namespace {

using ui::Button;

// A contractor picker as the program registers it by name: it remembers who asked.
class StandInPicker : public QWidget, public shell::Picker, public shell::Kartoteka {
public:
    using QWidget::QWidget;
    // Keeps the asking window, so that a test can hand back a chosen contractor through it, as a
    // real picker would.
    void setParentWindow(shell::PickerReceiver *receiver) override { this->receiver = receiver; }
    void KarSetRow(qint32 id) override { row = id; }
    shell::PickerReceiver *receiver = nullptr;
    // Starts at -1, a value the test does not expect, so a row of 0 proves that KarSetRow was
    // called.
    qint32 row = -1;
};

// A desktop that takes every message handed to it.
class TakingDesktop final : public mail::Desktop {
public:
    // Reports a finished launch with code 0 at once and starts nothing; the LateEnd argument is
    // ignored.
    mail::LaunchResult openUrl(const QUrl &url, LateEnd) override
    {
        urls << url;
        return {mail::LaunchResult::Status::Finished, 0};
    }
    mail::LaunchResult launch(const QString &program, const QStringList &arguments) override
    {
        // The program and its arguments go into one list, program first, so a test can look for an
        // address or a file name in a single place.
        launches << (QStringList{program} + arguments);
        return {mail::LaunchResult::Status::Finished, 0};
    }
    QList<QUrl> urls;
    QList<QStringList> launches;
};

// Supplies the services the editor asks for and owns the one editor under test. The members the
// editor points at live here and must outlast it.
class DokKvkorTest : public EntryFixture {
protected:
    core::Clock clock;
    // The override is given a reference to desktop, which works because desktop is declared, and
    // so constructed, before useDesktop.
    DokKvkorTest() : useDesktop(desktop)
    {
        // Department 1 gets an address with an @ and department 3 a plain word, which gives the
        // e-mail box one case of each kind to follow.
        d.execute(QStringLiteral("UPDATE swkom SET EMail = 'sekretariat@firma.pl' WHERE Indkom = 1"));
        d.execute(QStringLiteral("UPDATE swkom SET EMail = 'brak' WHERE Indkom = 3"));
        choose(1);
    }
    ~DokKvkorTest() override
    {
        // The editor holds pointers to the state, the clock, the desktop and the registry, so it
        // goes before those members are destroyed. If it has already closed itself, the QPointer
        // is null and the delete does nothing.
        delete editor.data();
    }

    void choose(qint32 id)
    {
        // The id must name an existing register, because the result is dereferenced at once.
        const KorRegisterRow r = *readKorRegister(d, id);
        state.KorRejestr = {r.Indrko, r.nazwa, r.rodzaj, r.Roboczy, r.Poczta, r.Odpowiedz, r.Akceptacja, r.Sprawa, r.NumEdycja, r.NumAuto};
    }

    // Builds a fresh editor on the present state, with mode and document set before it is shown.
    // The number stays empty for a new entry and names the stored one for Edit and Duplicate.
    dokKVKOR *open(shell::EditorMode mode = shell::EditorMode::New, const QString &number = {})
    {
        KorEditorServices s;
        s.database = &d;
        s.catalog = &schema::catalog();
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.windows = &windows;
        s.state = &state;
        s.userSymbol = QStringLiteral("AD");
        s.readOnly = [](qint32) { return false; };
        s.editOwnOnly = [] { return false; };
        // Answers with the fallback, so settings read this way have their defaults.
        s.parameter = [](const QString &, const QString &fallback) { return fallback; };
        // Reads the member at the time of the call, so a test can change the setting while the
        // editor is open.
        s.nieZamykaj = [this] { return nieZamykaj; };
        s.mailRoute = [] { return QStringLiteral("0"); };
        s.documentsFolder = [] { return QString(); };
        s.errorShow = [this](const QString &procedure) { reported << procedure; };
        // Set again at each opening, which makes "today" 20 March 2024 for the editor.
        clock.setMoment(kNow);
        s.clock = &clock;
        s.createWindow = [this](const QString &name, QWidget *owner) { return windows.create(name, owner); };
        s.available = [this](const QString &name) { return bool(windows.factory(name)); };
        // Drops the editor of an earlier open() without closing it, so no question about unsaved
        // changes can arise here.
        delete editor.data();
        editor = new dokKVKOR(s);
        editor->setMode(mode);
        editor->setDocument(number);
        editor->show();
        // Lets the pending show and layout events run, since the tests look at visibility and
        // height right away.
        QApplication::processEvents();
        return editor;
    }

    // Lets a closed editor go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Sends the focus-out event straight to the date field, so the result does not depend on which
    // window the platform has made active. The proposed number is checked after this step.
    void leaveDate()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(editor->txtData, &out);
    }

    TakingDesktop desktop;
    mail::DesktopOverride useDesktop;
    shell::WorkingState state;
    shell::WindowRegistry windows;
    QPointer<dokKVKOR> editor;
    QString nieZamykaj = QStringLiteral("0");
    // Names of the procedures that reported an error; a successful run leaves it empty.
    QStringList reported;
};

// One register setup and what should be visible with it. The options are a piece of an SQL SET
// list, and the six flags are the expected visibility of the parts.
struct ArrangeCase {
    const char *name;
    const char *kind;
    const char *options;
    bool dispatchTab, replyRow, copiesTab, serialTab, deadline, mail;
};

class DokKvkorArrange : public DokKvkorTest, public ::testing::WithParamInterface<ArrangeCase> {};

TEST_P(DokKvkorArrange, ThePartsShownFollowTheRegistersKindAndOptions)
{
    const ArrangeCase &c = GetParam();
    // The options hold column names, which cannot be bound as parameters, so they are joined into
    // the statement; the kind is bound.
    d.execute(QStringLiteral("UPDATE swrko SET rodzaj = ?, ") + QString::fromUtf8(c.options) + QStringLiteral(" WHERE Indrko = 1"),
              {QString::fromUtf8(c.kind)});
    // The constructor copied the register before this update, so it has to be copied again.
    choose(1);
    open();
    EXPECT_EQ(editor->tabUwagi->isTabVisible(1), c.dispatchTab);
    EXPECT_EQ(editor->replyRow->isVisible(), c.replyRow);
    EXPECT_EQ(editor->tabAdres->isTabVisible(2), c.copiesTab);
    EXPECT_EQ(editor->tabAdres->isTabVisible(1), c.serialTab);
    EXPECT_EQ(editor->grpSprawa->isVisible(), c.deadline);
    EXPECT_EQ(editor->cbMail->isVisible(), c.mail);
    const bool incoming = QString::fromUtf8(c.kind) == u"O";
    EXPECT_EQ(editor->windowTitle(), incoming ? u"Korespondencja otrzymana [Nowa]" : u"Korespondencja wysłana [Nowa]");
    EXPECT_EQ(editor->tabAdres->tabText(0), incoming ? u"&Nadawca" : u"Adresa&t");
    // The window's height follows what is shown.
    EXPECT_EQ(editor->height(), editor->sizeHint().height());
}

// The two cases expect opposite values in all six flags, so a part that stayed shown, or stayed
// hidden, in both would fail one of them.
INSTANTIATE_TEST_SUITE_P(Cases, DokKvkorArrange,
                         ::testing::Values(ArrangeCase{"IncomingWithPostAndReplies", "O", "Poczta = -1, Odpowiedz = -1, Sprawa = 0", true,
                                                       true, true, false, false, true},
                                           ArrangeCase{"OutgoingWithDeadlines", "W", "Poczta = 0, Odpowiedz = 0, Sprawa = -1", false,
                                                       false, false, true, true, false}),
                         [](const ::testing::TestParamInfo<ArrangeCase> &p) { return std::string(p.param.name); });

TEST_F(DokKvkorTest, ARegisterWithoutAutomaticNumbersLetsTheUserTypeOne)
{
    d.execute(QStringLiteral("UPDATE swrko SET NumAuto = 0, NumEdycja = 0 WHERE Indrko = 1"));
    choose(1);
    open();
    EXPECT_TRUE(editor->txtNumer->isEnabled());
    EXPECT_EQ(editor->txtNumer->text(), u"");
    editor->txtNumer->setText(QStringLiteral("A/1"));
    editor->txtData->setValue(QDate(2024, 3, 6));
    // Without automatic numbers, leaving a changed date must not replace the number typed by the
    // user.
    leaveDate();
    EXPECT_EQ(editor->txtNumer->text(), u"A/1");

    // With automatic numbers a changed date proposes the number of its period.
    d.execute(QStringLiteral("UPDATE swrko SET NumAuto = -1, NumSzablon = 'Numer/Miesiąc', NumMiesieczna = -1 WHERE Indrko = 1"));
    choose(1);
    // March already holds 1/03, so the proposal for 6 March is 2/03. April holds nothing, so
    // moving the date to 2 April starts again at 1/04.
    addEntry(1, QStringLiteral("1/03"));
    open();
    EXPECT_FALSE(editor->txtNumer->isEnabled());
    editor->txtData->setValue(QDate(2024, 3, 6));
    leaveDate();
    EXPECT_EQ(editor->txtNumer->text(), u"2/03");
    EXPECT_EQ(editor->txtDatadok->date(), QDate(2024, 3, 6));
    editor->txtData->setValue(QDate(2024, 4, 2));
    leaveDate();
    EXPECT_EQ(editor->txtNumer->text(), u"1/04");
}

TEST_F(DokKvkorTest, KeptOpenAfterASaveItShowsTheNextNewEntryOfTheSameDate)
{
    nieZamykaj = QStringLiteral("1");
    open();
    editor->txtData->setValue(kMarch5);
    editor->txtDotyczy->setEditText(QStringLiteral("Faktura"));
    editor->cmbIndkom->setValue(1);
    // Calls what the picker would call on its receiver, so no picker window is needed here.
    editor->WpiszSWKON(1);
    editor->lstKopie->setValue(QStringLiteral("3;"));
    // An empty file is enough: the test follows its path into the attachment list and the e-mail.
    // The queued text is the file dialog's answer to ZrodloNowy().
    const QString scan = dir.file(QStringLiteral("skan.pdf"));
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs.queueText(scan);
    editor->ZrodloNowy();
    ASSERT_EQ(editor->attachments().items.size(), 1);
    // Nobody ticked the box; choosing department 1, which has an address, did.
    EXPECT_TRUE(editor->cbMail->isChecked());

    editor->cmdZapisz->click();
    // The pointer becomes null if the editor is destroyed, so this proves that it stayed open.
    ASSERT_TRUE(editor);
    // On failure the message carries the dialogs shown and the errors reported, which tell why the
    // save was refused.
    EXPECT_EQ(count("kvkor"), 1) << dialogs.messages().join(u'|').toStdString() << reported.join(u'|').toStdString();
    EXPECT_EQ(count("dblnk"), 1);
    EXPECT_EQ(field(1, "1", "Kopie").toString(), u"3;");
    EXPECT_EQ(editor->windowTitle(), u"Korespondencja otrzymana [Nowa]");
    // The date and the copies list carry over to the next entry, while the contractor, department
    // and attachments are emptied. The number moves from the saved 1 to 2.
    EXPECT_EQ(editor->txtData->date(), kMarch5);
    EXPECT_EQ(editor->txtNumer->text(), u"2");
    EXPECT_EQ(editor->txtNazwa->toPlainText(), u"");
    EXPECT_EQ(editor->currentIndkon(), 0);
    EXPECT_TRUE(editor->cmbIndkom->Value().isNull());
    EXPECT_TRUE(editor->attachments().items.isEmpty());
    EXPECT_EQ(editor->lstZrodlo->topLevelItemCount(), 0);
    EXPECT_EQ(editor->lstKopie->Value(), u"3;");
    // The values carried over do not count as a change of the new entry.
    EXPECT_FALSE(editor->changed());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    // The department was told by e-mail, with the attached file.
    ASSERT_EQ(desktop.launches.size(), 1);
    EXPECT_TRUE(desktop.launches.first().contains(u"sekretariat@firma.pl"));
    EXPECT_TRUE(desktop.launches.first().contains(scan));

    // Without the setting the editor closes after the save.
    nieZamykaj = QStringLiteral("0");
    // The same editor goes on, so the setting must be read at the save and not remembered from the
    // opening.
    editor->txtDotyczy->setEditText(QStringLiteral("Oferta"));
    editor->cmbIndkom->setValue(1);
    editor->cmdZapisz->click();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(count("kvkor"), 2);
}

TEST_F(DokKvkorTest, ClosingAsksOnlyAfterAChangeAndCancelKeepsIt)
{
    open();
    editor->close();
    // A closed editor is deleted later through the event queue; the pointer turns null only once
    // that deletion has run.
    settle();
    EXPECT_FALSE(editor);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    open();
    editor->txtUwagi->setPlainText(QStringLiteral("x"));
    // Cancel keeps both the editor and the text typed into it.
    dialogs.queue(Button::Cancel);
    editor->cmdZamknij->click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(dialogs.last().text, u"Dane zostały zmienione. Zapisać zmiany?");
    EXPECT_EQ(editor->txtUwagi->toPlainText(), u"x");
    // No gives the changes up: the editor may close, and the table stays empty.
    dialogs.queue(Button::No);
    EXPECT_TRUE(editor->closeWithQuestion());
    EXPECT_EQ(count("kvkor"), 0);
}

// Esc first closes what is dropped down (the departments' list, the date's calendar) and the
// editor stays; with nothing dropped down Esc closes the editor.
TEST_F(DokKvkorTest, EscClosesAnOpenListOrCalendarBeforeTheEditor)
{
    open();
    // Qt opens no popup for an empty combo box, so the next steps would prove nothing without a
    // department in the list.
    ASSERT_GT(editor->cmbIndkom->count(), 0);
    editor->cmbIndkom->showPopup();
    EXPECT_TRUE(escapeClosesOnlyThePopUp(editor)) << "list";
    key(editor->txtData, Qt::Key_F4);
    EXPECT_TRUE(escapeClosesOnlyThePopUp(editor)) << "calendar";
    // Both popups are gone by now, so this Esc reaches the editor itself.
    key(editor->txtData, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(editor);
}

// The acceptance stamp is shown as it was stored, even where it looks like HTML; Qt loads no
// picture it names.
TEST_F(DokKvkorTest, TheStoredAcceptanceStampIsShownAsWrittenAndLoadsNoPicture)
{
    const kv::test::PictureHere picture(dir.path());  // a stamp holds 30 characters
    ASSERT_TRUE(picture.ready());
    // The markup takes 15 characters and the rest 14, which makes 29 and fits the column.
    const QString stamp = QStringLiteral("<img src=o.png>XY 05.03 10:00");
    d.execute(QStringLiteral("UPDATE swrko SET Akceptacja = -1 WHERE Indrko = 1"));
    choose(1);
    addEntry(1, QStringLiteral("5"), {{"Akceptacja", stamp}});
    // The watch starts before the editor opens, or a picture read while the entry loads would go
    // unnoticed.
    kv::test::FileOpens opens(picture.path());
    ASSERT_TRUE(opens.watching());
    open(shell::EditorMode::Edit, QStringLiteral("5"));
    ASSERT_TRUE(editor->labAkceptacja->isVisible());
    // Painting the window gives a label that took the text as HTML the chance to load its picture
    // before the check.
    editor->grab();
    EXPECT_EQ(editor->labAkceptacja->text(), stamp);
    EXPECT_FALSE(opens.opened());
}

TEST_F(DokKvkorTest, ACorrectionShowsTheStoredEntry)
{
    d.execute(QStringLiteral("UPDATE swrko SET Odpowiedz = -1, Akceptacja = -1 WHERE Indrko = 1"));
    choose(1);
    // Nazkon is given without an Indkon, so the name is shown while currentIndkon() stays 0.
    // Number 99 of register 2 is not stored, so the reply field ends with "brak w bazie".
    addEntry(1, QStringLiteral("5"), {{"Dotyczy", "Umowa"}, {"Nazkon", "Beta"}, {"Akceptacja", "XY 05.03.2024 10:00"},
                                      {"WymIndrko", 2}, {"WymNumer", "99"}, {"Kopie", "13;"}});
    d.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) VALUES "
                             "('R', 'KVKOR', 1, '5', 0, 'umowa', '/tmp/umowa.pdf')"));
    open(shell::EditorMode::Edit, QStringLiteral("5"));
    EXPECT_EQ(editor->windowTitle(), u"Korespondencja otrzymana [Poprawa]");
    EXPECT_EQ(editor->txtNumer->text(), u"5");
    EXPECT_EQ(editor->txtData->date(), kMarch5);
    EXPECT_EQ(editor->txtDotyczy->currentText(), u"Umowa");
    EXPECT_EQ(editor->txtNazwa->toPlainText(), u"Beta");
    EXPECT_EQ(editor->currentIndkon(), 0);
    EXPECT_EQ(editor->lstKopie->Value(), u"13;");
    EXPECT_EQ(editor->txtWymOdp->text(), u"[R2]Lp. 99 - brak w bazie");
    EXPECT_TRUE(editor->cbAkceptacja->isVisible());
    EXPECT_TRUE(editor->cbAkceptacja->isChecked());
    // An acceptance already stored is shown ticked but cannot be taken back here.
    EXPECT_FALSE(editor->cbAkceptacja->isEnabled());
    EXPECT_EQ(editor->labAkceptacja->text(), u"XY 05.03.2024 10:00");
    EXPECT_EQ(editor->tabUwagi->currentIndex(), 2);
    EXPECT_FALSE(editor->tabAdres->isTabVisible(1));
    EXPECT_FALSE(editor->cbMail->isChecked());
    // Filling the fields from the stored entry must not count as a change, or the save below would
    // write.
    EXPECT_FALSE(editor->changed());

    // Saved unchanged, nothing is written and the editor closes.
    editor->cmdZapisz->click();
    settle();
    EXPECT_FALSE(editor);
    // The stored time is still 10:00 on 5 March although the clock stands at 20 March, so the row
    // was not stamped anew.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Datazap FROM kvkor")).toString(), u"2024-03-05 10:00:00");

    // A duplicate is a new entry of today with every other field of the stored one.
    open(shell::EditorMode::Duplicate, QStringLiteral("5"));
    EXPECT_EQ(editor->windowTitle(), u"Korespondencja otrzymana [Nowa]");
    EXPECT_EQ(editor->txtData->date(), kNow.date());
    // Register 1 holds number 5, so the duplicate is offered 6.
    EXPECT_EQ(editor->txtNumer->text(), u"6");
    EXPECT_EQ(editor->txtNazwa->toPlainText(), u"Beta");
}

TEST_F(DokKvkorTest, TheContractorComesFromThePickerRegisteredByName)
{
    open();
    // No picker is registered yet, so there is nothing the button could open.
    EXPECT_FALSE(editor->cmdWpiszKon->isEnabled());

    QPointer<StandInPicker> picker;
    windows.registerWindow(QStringLiteral("dajSWKON"), [&picker](QWidget *owner) -> QWidget * {
        picker = new StandInPicker(owner);
        return picker;
    });
    d.execute(QStringLiteral("UPDATE swrko SET Odpowiedz = -1 WHERE Indrko = 1"));
    choose(1);
    // Two letters of register 2 from different contractors: 7 belongs to contractor 1 and 8 to
    // contractor 2.
    addEntry(2, QStringLiteral("7"), {{"Indkon", 1}, {"Numdok", "AB/1"}});
    addEntry(2, QStringLiteral("8"), {{"Indkon", 2}});
    open();
    ASSERT_TRUE(editor->cmdWpiszKon->isEnabled());
    editor->cmdWpiszKon->click();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->row, 0);
    // The editor has more than one base class, so it is cast to the same base before the addresses
    // are compared.
    ASSERT_EQ(picker->receiver, static_cast<shell::PickerReceiver *>(editor.data()));
    picker->receiver->WpiszSWKON(1);
    EXPECT_EQ(editor->txtNazwa->toPlainText(), u"Alfa");
    // The raw text keeps the no-break space between town and street; toPlainText() would turn it
    // into an ordinary one.
    EXPECT_EQ(editor->txtAdres->document()->toRawText(), QStringLiteral("11-222 Lipno") + QChar(0x00A0) + QStringLiteral("Polna 5"));
    EXPECT_TRUE(editor->changed());
    // The reply list offers that contractor's letters of outgoing registers.
    editor->cmbOdpowiedz->setValue(QStringLiteral("2#7"));
    EXPECT_EQ(editor->cmbOdpowiedz->ItemText(), u"7 z 05.03.2024 - AB/1");
    // Letter 8 belongs to the other contractor, so its key is not in the list and the value stays
    // null.
    editor->cmbOdpowiedz->setValue(QStringLiteral("2#8"));
    EXPECT_TRUE(editor->cmbOdpowiedz->Value().isNull());
}

TEST_F(DokKvkorTest, SkanujAttachesThePageOfTheScanningWindowRegisteredByName)
{
    open();
    EXPECT_FALSE(editor->cmdSkanerDodaj->isEnabled());

    const QString page = dir.file(QStringLiteral("kor1_1_s1.jpg"));
    QFile(page).open(QIODevice::WriteOnly);
    QStringList calls;
    windows.registerWindow(QStringLiteral("dlgScaner"),
                           [&](QWidget *owner) -> QWidget * { return new kv::test::StandInScanner(owner, page, calls); });
    open();
    editor->txtNumer->setText(QStringLiteral("12"));
    ASSERT_TRUE(editor->cmdSkanerDodaj->isEnabled());
    editor->cmdSkanerDodaj->click();
    // The window gets the proposed name before it shows.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("kor1_12_s1"), QStringLiteral("shown")}));
    ASSERT_EQ(editor->lstZrodlo->topLevelItemCount(), 1);
    EXPECT_TRUE(editor->changed());
}

// A department list that cannot be read while the editor opens is reported; read again later
// (as after its dictionary), the department chosen there is followed like any other choice.
TEST_F(DokKvkorTest, ADepartmentListThatFailedWhileOpeningIsFollowedOnceReadAgain)
{
    // With the table renamed, reading the departments fails; the name is put back before the list
    // is read again.
    d.execute(QStringLiteral("ALTER TABLE swkom RENAME TO swkom_brak"));
    open();
    EXPECT_FALSE(reported.isEmpty());
    d.execute(QStringLiteral("ALTER TABLE swkom_brak RENAME TO swkom"));
    editor->cmbIndkom->Refresh();
    editor->cmbIndkom->setValue(1);
    // The box is ticked only if the editor still listens to the list after the failed first
    // reading.
    EXPECT_TRUE(editor->cbMail->isChecked());
    EXPECT_TRUE(editor->cbMail->isEnabled());
}

TEST_F(DokKvkorTest, TheEmailBoxFollowsTheDepartmentsAddress)
{
    open();
    // The address of department 3 has no @, so the box is unticked and disabled. Going back to
    // department 1 must both enable and tick it again.
    editor->cmbIndkom->setValue(3);
    EXPECT_FALSE(editor->cbMail->isChecked());
    EXPECT_FALSE(editor->cbMail->isEnabled());
    editor->cmbIndkom->setValue(1);
    EXPECT_TRUE(editor->cbMail->isChecked());
    EXPECT_TRUE(editor->cbMail->isEnabled());
}

}  // namespace
}  // namespace kv::registers::test
