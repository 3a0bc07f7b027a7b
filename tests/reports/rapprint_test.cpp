/*
 * Tests the print dialog, from its opening and its remembered settings to the printout it starts,
 * on a database created anew in a temporary directory. One fixture gives the dialog an environment
 * of recorders and scripted answers: a test opens the dialog, sets values in its parameter grid,
 * presses a button and reads what was recorded. A second fixture puts the real print pipeline in
 * the recorder's place and adds rows, so that the same presses run SQL and build previews. The
 * tests at the end open further connections to the same database file, to see how a print and
 * another desk's saves get along.
 */
#include "core/clock.h"
#include "core/error_report.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/controls/paged_combo.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/rapprint.h"
#include "reports/report_style.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/kartoteka.h"
#include "shell/pickers.h"
#include "shell/window_registry.h"
#include "correspondence_list_fake.h"
#include "support/desk_lock.h"
#include "support/keys.h"
#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

using namespace kv;
using namespace kv::reports;

namespace {

// A print run that records what the dialog hands it.
class RecordingRun : public PrintRun {
public:
    // Notes the action and the template separated by a space, e.g. "Podglad rapRPUPO1". The result
    // is always true, so the dialog goes on as after a run that succeeded.
    bool run(rapPrint &dialog, const QString &action, const QString &templateName, bool, int, bool, int, int) override
    {
        calls.append(action + u' ' + templateName);
        // Kept by value, so that a test can still read the parameters once the dialog has closed.
        lastParams = dialog.params;
        return true;
    }
    void Export(rapPrint &dialog) override
    {
        calls.append(QStringLiteral("Export"));
        lastParams = dialog.params;
    }
    void WyslijPDF(rapPrint &dialog) override
    {
        calls.append(QStringLiteral("WyslijPDF"));
        lastParams = dialog.params;
    }
    QStringList calls;
    ReportParams lastParams;
};

// The identifiers dialog as the print dialog sees it; returns at once instead of waiting.
class FakeIdentifiers : public QDialog, public ReportIdentifiers {
public:
    using QDialog::QDialog;
    // One row for each call, e.g. "Adres na kopercie|rapKVDOK1", in the order of the calls.
    void OdczytIdent(const QString &description, const QString &templateName) override
    {
        rows.append(description + u'|' + templateName);
    }
    // Starts no event loop, which would stop the test at the call; the flag is what tells that the
    // dialog was asked to show itself.
    int exec() override
    {
        shown = true;
        return QDialog::Rejected;
    }
    QStringList rows;
    bool shown = false;
};

// Stands in for the contractor picker. It keeps the receiver it is given, so that a test can
// deliver a choice at the moment it likes. It has no parent, so the fixture deletes it.
class FakePicker : public QWidget, public shell::Picker {
public:
    void setParentWindow(shell::PickerReceiver *r) override { receiver = r; }
    shell::PickerReceiver *receiver = nullptr;
};

// The hooks of the environment point back at members of this fixture. A test steers the dialog by
// changing a member or replacing a hook before it calls open, and reads the result from the
// members afterwards.
class PrintDialogTest : public ::testing::Test {
protected:
    PrintDialogTest() : registry(dir.file(QStringLiteral("registry.json")))
    {
        // The file gets its schema first and is then opened on the fixture's own connection. Tests
        // that need a second desk open the same file again through db.path().
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        report.printer = QStringLiteral("Biuro");
        env.database = &db;
        env.registry = &registry;
        env.dialogs = &dialogs;
        env.report = &report;
        env.run = &run;
        // Reads the member at each call and not once here, so a test that clears the list changes
        // what the next dialog finds.
        env.printers = [this] { return printers; };
        env.userSymbol = [] { return QStringLiteral("AD"); };
        // Collects the names of the procedures that report a failure; an empty list at the end of
        // a test means that none did.
        env.errorShow = [this](const QString &procedure) { errors.append(procedure); };
        // Makes the windows the dialog asks for by name and keeps a pointer to each, so that the
        // test can reach them. A name other than these two gives null.
        env.createWindow = [this](const QString &name, QWidget *owner) -> QWidget * {
            if (name == u"rapIdent") {
                identifiers = new FakeIdentifiers(owner);
                return identifiers;
            }
            if (name == u"dajSWKON") {
                picker = new FakePicker;
                return picker;
            }
            return nullptr;
        };
    }
    // Runs before the members are destroyed, so the dialog goes while the database, the registry
    // and the environment still exist. A window already gone has left its pointer null, and
    // deleting null does nothing.
    ~PrintDialogTest() override
    {
        delete dialog.data();
        delete picker.data();
    }

    // Gives null when the preparation fails. The previous dialog is only forgotten, not deleted: a
    // test that opens a second one deletes or closes the first, as the destructor knows just the
    // last.
    rapPrint *open(const char *document, const char *reportCode, const char *caption,
                   std::array<std::optional<QVariant>, 8> parRap = {})
    {
        shell::ReportRequest request;
        request.documentCode = QString::fromUtf8(document);
        request.reportCode = QString::fromUtf8(reportCode);
        request.caption = QString::fromUtf8(caption);
        request.parRap = parRap;
        // Tests that depend on the window being visible, or on its closing, call show()
        // themselves.
        request.noShow = 1;
        dialog = ReportPrint(env, &owner, request);
        return dialog.data();
    }

    // Writes a setting as an earlier session would have left it. It has to come before open, since
    // the dialog takes up what is remembered while it opens.
    void remember(const char *caption, const char *name, const char *value)
    {
        RepReportKeySave(registry, QString::fromUtf8(caption), QString::fromUtf8(name), QString::fromUtf8(value));
    }

    // Finds a parameter by its title. Rows count from 1, which leaves 0 free to mean that no row
    // has the title. The same number indexes the parameters, while cellWidget counts from 0 and
    // needs the row less one.
    int rowOf(const QString &title) const
    {
        for (int row = 1; row < dialog->parParam->Rows(); ++row) {
            if (dialog->parParam->RowTitle(row) == title)
                return row;
        }
        return 0;
    }

    // Declared first on purpose: the registry's path is taken from it in the constructor, and
    // members are destroyed in reverse, so the directory outlives the database opened in it.
    test::TempDir dir;
    db::Database db;
    settings::Registry registry;
    ui::ScriptedDialogs dialogs;
    ReportState report;
    RecordingRun run;
    // The first is also the program's printer at the start; the second is there to be chosen.
    QStringList printers{QStringLiteral("Biuro"), QStringLiteral("Magazyn")};
    QStringList errors;
    PrintEnvironment env;
    QWidget owner;
    // These pointers turn null when the window is deleted, so a test can ask whether a dialog is
    // still there after its closing.
    QPointer<rapPrint> dialog;
    QPointer<FakeIdentifiers> identifiers;
    QPointer<FakePicker> picker;
};

// Asks isHidden and not isVisible: the dialog is mostly not shown in these tests, and a child of a
// window that is not shown is never visible, whatever the dialog decided about it.
bool shown(const QToolButton *b) { return !b->isHidden(); }

// The second button needs "Raport" with its capital letter and the space after it: "raport - x"
// fails by the letter and "Raport-x" by the missing space, and both get the third button like a
// caption without the word.
TEST_F(PrintDialogTest, CaptionDecidesWhichReportButtonIsShown)
{
    const struct {
        const char *caption;
        bool button2;
    } cases[] = {
        {"Drukuj - Zakupy wg kontrahentów", false},
        {"Raport - Terminarz", true},
        {"raport - x", false},
        {"Raport-x", false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(open("", "ZAKON", c.caption)) << c.caption;
        EXPECT_EQ(shown(dialog->toolRap[1]), c.button2) << c.caption;
        EXPECT_EQ(shown(dialog->toolRap[2]), !c.button2) << c.caption;
        // No document code: button 1 disabled, the visible report button pressed, the report
        // templates listed.
        EXPECT_FALSE(dialog->toolRap[0]->isEnabled()) << c.caption;
        EXPECT_TRUE((c.button2 ? dialog->toolRap[1] : dialog->toolRap[2])->isChecked()) << c.caption;
        // The same four templates under each caption: the caption chooses the button, while the
        // list follows the report code.
        EXPECT_EQ(dialog->lstSzablon->ListCount(), 4) << c.caption;
        EXPECT_EQ(dialog->MasSzab, QStringLiteral("ZAKON"));
        delete dialog.data();
    }
}

// The remembered "Opcja" names a kind of template and is kept under the caption. The list lengths
// tell the kinds apart: 2 templates for KVDOK and 12 for KVKOR.
TEST_F(PrintDialogTest, RememberedKindSwitchesOnlyToAVisibleButton)
{
    // Both codes: the document templates first.
    ASSERT_TRUE(open("KVDOK", "KVKOR", "Wydruk - Korespondencja"));
    EXPECT_EQ(dialog->lstSzablon->ListCount(), 2);
    EXPECT_EQ(dialog->params.count(), 10);
    delete dialog.data();

    // With both codes given, the remembered kind wins over the document templates, which come
    // first without it.
    remember("Wydruk - Korespondencja", "Opcja", "Kartoteka");
    ASSERT_TRUE(open("KVDOK", "KVKOR", "Wydruk - Korespondencja"));
    EXPECT_TRUE(dialog->toolRap[2]->isChecked());
    EXPECT_EQ(dialog->MasSzab, QStringLiteral("KVKOR"));
    EXPECT_EQ(dialog->lstSzablon->ListCount(), 12);
    delete dialog.data();

    // "Kartoteka" under a caption with "Raport ": button 3 is hidden, nothing switches.
    remember("Raport - Dokumenty", "Opcja", "Kartoteka");
    ASSERT_TRUE(open("DOUPO", "KVUPO", "Raport - Dokumenty"));
    EXPECT_EQ(dialog->MasSzab, QStringLiteral("DOUPO"));
    EXPECT_TRUE(dialog->toolRap[0]->isChecked());
    delete dialog.data();

    // Under the same caption "Raport" stands for the second button, which this caption shows, so
    // now the switch takes place.
    remember("Raport - Dokumenty", "Opcja", "Raport");
    ASSERT_TRUE(open("DOUPO", "KVUPO", "Raport - Dokumenty"));
    EXPECT_EQ(dialog->MasSzab, QStringLiteral("KVUPO"));
    EXPECT_TRUE(dialog->toolRap[1]->isChecked());
}

// The code XYZ has no templates, which takes away printing, export, preview and the identifiers,
// but not sending.
TEST_F(PrintDialogTest, NothingOfferedDisablesPrintingAndHidesParameters)
{
    ASSERT_TRUE(open("", "XYZ", "Wydruk - Nic"));
    for (QWidget *w : {static_cast<QWidget *>(dialog->cmdDrukuj), static_cast<QWidget *>(dialog->cmdExport),
                       static_cast<QWidget *>(dialog->cmdPodglad)})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(dialog->mnuUstawIdent->isEnabled());
    EXPECT_TRUE(dialog->cmdWyslij->isEnabled());
    // Tab 1 holds the parameters; without a template there are none to set.
    EXPECT_FALSE(dialog->tabPrint->isTabVisible(1));
    delete dialog.data();

    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    EXPECT_TRUE(dialog->cmdDrukuj->isEnabled());
    EXPECT_TRUE(dialog->tabPrint->isTabVisible(1));
    EXPECT_EQ(dialog->parParam->Rows(), 8);
    delete dialog.data();

    // Without a printer only printing is refused.
    printers.clear();
    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    EXPECT_FALSE(dialog->cmdDrukuj->isEnabled());
    EXPECT_TRUE(dialog->cmdPodglad->isEnabled());
    EXPECT_TRUE(dialog->cmdExport->isEnabled());
}

// Goes through the whole round: change the settings, refuse, accept, read the registry, then open
// a second dialog with the same caption and find the settings there.
TEST_F(PrintDialogTest, RememberedSettingsAreStoredOnlyOnYesAndComeBack)
{
    const char *caption = "Raport - Terminarz";
    ASSERT_TRUE(open("", "RPTER", caption));
    dialog->lstSzablon->setListIndex(1);
    dialog->parParam->setValue(6, QStringLiteral("4"));      // sort by date
    dialog->parParam->setValue(2, QDate(2024, 3, 7));         // from date

    // The answer has to be queued before the handler runs, because the question is asked and
    // answered inside that call.
    dialogs.queue(ui::Button::No);
    dialog->mnuUstawPamietaj_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Wybrany szablon oraz ustawione parametry")));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    // After "No" the caption's key must hold no value at all, not merely the old ones.
    EXPECT_TRUE(registry.valueNames(reportKey(QString::fromUtf8(caption))).isEmpty());

    dialogs.queue(ui::Button::Yes);
    dialog->mnuUstawPamietaj_Click();
    EXPECT_EQ(RegReportKeyRead(registry, QString::fromUtf8(caption), QStringLiteral("Szablon")), QStringLiteral("rapRPTER2"));
    EXPECT_EQ(RegReportKeyRead(registry, QString::fromUtf8(caption), QStringLiteral("Opcja")), QStringLiteral("Raport"));
    // The date is stored as text, day first: 7 March 2024 becomes "07.03.2024". The second dialog
    // below must turn it back into the same date.
    EXPECT_EQ(RegReportKeyRead(registry, QString::fromUtf8(caption), QStringLiteral("Od daty")), QStringLiteral("07.03.2024"));
    EXPECT_EQ(RegReportKeyRead(registry, QString::fromUtf8(caption), QStringLiteral("Sortuj wg kolumny")), QStringLiteral("4"));
    // A parameter without a value is stored empty; one not remembered is not stored.
    EXPECT_EQ(registry.value(reportKey(QString::fromUtf8(caption)), QStringLiteral("Do daty")), QString());
    // Tests the returned optional itself, which tells a value that is absent from one stored
    // empty, as "Do daty" is above.
    EXPECT_FALSE(registry.value(reportKey(QString::fromUtf8(caption)), QStringLiteral("Rejestr")));
    delete dialog.data();

    // The settings are found by the caption, so it must be the same one as before.
    ASSERT_TRUE(open("", "RPTER", caption));
    EXPECT_EQ(dialog->selectedTemplate(), QStringLiteral("rapRPTER2"));
    EXPECT_EQ(dialog->parParam->Value(2), QVariant(QDate(2024, 3, 7)));
    EXPECT_EQ(dialog->parParam->Value(6).toString(), QStringLiteral("4"));
    delete dialog.data();

    // With the document templates pressed "Opcja" is stored empty.
    ASSERT_TRUE(open("KVDOK", "KVKOR", "Wydruk - Korespondencja"));
    dialogs.queue(ui::Button::Yes);
    dialog->mnuUstawPamietaj_Click();
    EXPECT_EQ(registry.value(reportKey(QStringLiteral("Wydruk - Korespondencja")), QStringLiteral("Opcja")), QString());
}

// Follows a choice from the button in the grid through the picker to the parameters, where the row
// gets both the contractor's number and its symbol as text.
TEST_F(PrintDialogTest, PickedContractorBecomesTheRowsValueAndText)
{
    // The contractor below belongs to group 1, so the group goes in first.
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Klienci')"));
    db.execute(QStringLiteral("INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Indoso, Datazap) VALUES (42, 'ACME', 'Acme sp. z o.o.', 1, 'AD', '2024-01-01 10:00:00')"));
    ASSERT_TRUE(open("", "RPKOR", "Raport - Korespondencja wg daty"));
    const int row = rowOf(QStringLiteral("Kontrahent"));
    ASSERT_EQ(row, 5);
    // Parameter row 5 is row 4 of the grid's widgets, and the value cell is column 1.
    auto *button = qobject_cast<QPushButton *>(dialog->parParam->cellWidget(row - 1, 1));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_FALSE(picker.isNull());
    EXPECT_EQ(picker->receiver, static_cast<shell::PickerReceiver *>(dialog.data()));

    dialog->parParam->setRow(2);  // the user moved on while the picker was open
    // The choice arrives while row 2 is current, yet it has to land in row 5, from which the
    // picker was opened. Only the number 42 is passed; the symbol is looked up from it.
    picker->receiver->WpiszSWKON(42);
    // Copies the grid into the parameters, as nothing has pressed a button here that would do it.
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    EXPECT_EQ(dialog->params.at(row).Value.toInt(), 42);
    EXPECT_EQ(dialog->params.at(row).ValueText, QStringLiteral("ACME"));
    EXPECT_TRUE(errors.isEmpty());

    // Another row opens no picker.
    delete picker.data();
    // The old picker is deleted first, so a pointer that is not null afterwards could only come
    // from a new one.
    RepPickContractor(*dialog, dialog->MasSzab, QStringLiteral("Rejestr"));
    EXPECT_TRUE(picker.isNull());
}

TEST_F(PrintDialogTest, IdentifiersListEveryTemplateAndKeepTheSelection)
{
    ASSERT_TRUE(open("KVDOK", "KVKOR", "Wydruk - Korespondencja"));
    // Not the first entry, so that a list put back to its beginning would be noticed.
    dialog->lstSzablon->setListIndex(1);
    dialog->mnuUstawIdent_Click();
    ASSERT_FALSE(identifiers.isNull());
    EXPECT_TRUE(identifiers->shown);
    // Both entries give the same description and the same template name. The selection is
    // therefore checked by its index and its paper, since the name could not tell them apart.
    EXPECT_EQ(identifiers->rows, (QStringList{"Adres na kopercie|rapKVDOK1", "Adres na kopercie|rapKVDOK1"}));
    EXPECT_EQ(dialog->lstSzablon->ListIndex(), 1);
    EXPECT_EQ(dialog->selectedPaper(), QStringLiteral("A4"));
}

// The choice in the combo and the one in the set-up both go to the shared report state; closing
// the dialog puts back the printer that was there when it opened.
TEST_F(PrintDialogTest, PrinterChoiceLastsUntilTheDialogCloses)
{
    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    dialog->show();
    EXPECT_EQ(dialog->cmbPrinter->currentText(), QStringLiteral("Biuro"));
    dialog->cmbPrinter->setCurrentIndex(1);
    // Called by hand in place of the user's pick, because setting the index from code does not
    // emit the combo's activated signal.
    dialog->cmbPrinter_Click();
    EXPECT_EQ(report.printer, QStringLiteral("Magazyn"));

    // The set-up changes the program's printer; a cancelled one applies the combo's again.
    dialogs.queueText(QStringLiteral("Biuro"));
    dialog->cmdUstaw_Click();
    EXPECT_EQ(dialogs.last().kind, ui::ScriptedDialogs::Kind::PrinterSetup);
    // For a printer set-up this field of the record carries the printer it was opened with, here
    // the one just chosen in the combo.
    EXPECT_EQ(dialogs.last().folder, QStringLiteral("Magazyn"));
    EXPECT_EQ(report.printer, QStringLiteral("Biuro"));
    // Without cmbPrinter_Click this time: the printer expected below is to come from the cancelled
    // set-up, which falls back on the combo.
    dialog->cmbPrinter->setCurrentIndex(1);
    dialogs.queueCancel();
    dialog->cmdUstaw_Click();
    EXPECT_EQ(report.printer, QStringLiteral("Magazyn"));

    dialog->close();
    // Lets the events queued by the closing run before the printer is checked.
    QApplication::processEvents();
    EXPECT_EQ(report.printer, QStringLiteral("Biuro"));
}

// The print system is asked for its default printer by the first printout, not before, and once.
TEST_F(PrintDialogTest, TheSystemsDefaultPrinterIsAskedByTheFirstPrintoutOnce)
{
    int asked = 0;
    // An empty printer is what makes the program turn to the system's default.
    report.printer.clear();
    report.systemDefault = [&asked] {
        ++asked;
        return QStringLiteral("Magazyn");
    };
    EXPECT_EQ(asked, 0);
    // The second dialog must find the first one's answer in the report state; were it not kept
    // there, the count would reach 2. The loop variable hides the fixture's member of the same
    // name.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
        dialog->show();
        EXPECT_EQ(dialog->cmbPrinter->currentText(), QStringLiteral("Magazyn"));
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(report.printer, QStringLiteral("Magazyn"));
}

// Each button must bring the grid's current values into the parameters before it hands the dialog
// to the run. The printing button is tested apart, since it also closes the dialog.
TEST_F(PrintDialogTest, ButtonsReadTheGridBackAndDrukujClosesUnlessAsked)
{
    ASSERT_TRUE(open("", "RPUPO", "Raport - Dokumenty inne"));
    dialog->parParam->setValue(5, QStringLiteral("Kowal"));
    for (QPushButton *button : {dialog->cmdWyslij, dialog->cmdExport, dialog->cmdPodglad}) {
        // Emptied before each click, so that the values left by the previous button cannot pass
        // for this one's.
        run.lastParams = {};
        button->click();
        ASSERT_EQ(run.lastParams.count(), 7);
        EXPECT_EQ(run.lastParams.at(5).Value.toString(), QStringLiteral("Kowal")) << button->text().toStdString();
    }
    EXPECT_EQ(run.calls, (QStringList{"WyslijPDF", "Export", "Podglad rapRPUPO1"}));
    EXPECT_TRUE(dialog->isEnabled());

    std::array<std::optional<QVariant>, 8> keepOpen;
    // The last of the eight values; this very text asks the dialog to stay open after printing.
    keepOpen[7] = QStringLiteral("Nie zamykaj okna");
    delete dialog.data();
    ASSERT_TRUE(open("", "RPUPO", "Raport - Dokumenty inne", keepOpen));
    dialog->show();
    dialog->cmdDrukuj->click();
    QApplication::processEvents();
    // Stops the test if the dialog is gone, as the next line would follow a null pointer.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());

    delete dialog.data();
    ASSERT_TRUE(open("", "RPUPO", "Raport - Dokumenty inne"));
    dialog->show();
    dialog->cmdDrukuj->click();
    QApplication::processEvents();
    // Closing may delete the dialog or only hide it; either counts as closed.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(run.calls.last(), QStringLiteral("Drukuj rapRPUPO1"));
}

// "Od numeru" and "Do numeru" read no number when the dialog opens: the register's numbers come
// as the user moves in the list, in the register's order (correspondence newest first, purchase
// documents oldest first), each statement sought on the register's index, and the number chosen
// is the one the printout gets.
TEST_F(PrintDialogTest, TheNumberListsReadNothingUntilTheUserMovesInThem)
{
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (3, 'Pisma', 'O')"));
    db.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Zakupy', 'V')"));
    db.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa) VALUES ('FV', 'Faktura VAT')"));
    // One transaction around the 500 inserts, so that they cost one commit instead of one each.
    db::Transaction inserted(db);
    for (int n = 1; n <= 250; ++n) {
        // Integer division puts the numbers 1 to 100 in month 1, 101 to 200 in month 2 and 201 to
        // 250 in month 3. Sorted as plain text, "99/2024" would come after "250/2024", so the ends
        // expected below also show that the order is not that of the text.
        const int month = 1 + (n - 1) / 100;
        db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap) "
                                  "VALUES (3, ?, '2024-01-05', 2024, ?, 1, 'AD', '2024-01-05 10:00:00')"),
                   {QStringLiteral("%1/2024").arg(n), month});
        db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst) "
                                  "VALUES (1, ?, '2024-01-05', 2024, ?, 'FV', 'FV/1', '2024-01-05')"),
                   {QStringLiteral("%1/2024").arg(n), month});
    }
    inserted.commit();
    // For each register, the number at the beginning of its list and the one at its end.
    const struct {
        const char *code;
        const char *table;
        int registerId;
        const char *first;
        const char *last;
    } registers[] = {
        {"KVKOR", "kvkor", 3, "250/2024", "1/2024"},
        {"ZADOK", "zadok", 1, "1/2024", "250/2024"},
    };
    for (const auto &r : registers) {
        SCOPED_TRACE(r.code);
        delete dialog.data();
        std::array<std::optional<QVariant>, 8> parRap;
        // The first value tells the dialog which register to list.
        parRap[0] = r.registerId;
        // Set up before the dialog opens, so that the statements of the opening are in it too.
        test::StatementLog log(db);
        ASSERT_TRUE(open("", r.code, "Raport - Rejestr", parRap));
        dialog->show();
        const QString from = QStringLiteral(" FROM ") + QString::fromLatin1(r.table);
        EXPECT_EQ(log.matching(from, false), QStringList()) << "nothing read as the dialog opens";

        // Finds the list in the value cell of the titled row. The cast gives null when the cell
        // holds another kind of widget, which the assertion below catches.
        const auto numbers = [&](const char *title) {
            return qobject_cast<controls::PagedCombo *>(dialog->parParam->cellWidget(rowOf(QString::fromUtf8(title)) - 1, 1));
        };
        controls::PagedCombo *first = numbers("Od numeru");
        controls::PagedCombo *last = numbers("Do numeru");
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->ItemText(), QStringLiteral("(brak)"));
        // The list starts on "(brak)"; one step down reaches the register's first number.
        key(first, Qt::Key_Down);
        EXPECT_EQ(first->Value().toString(), QString::fromUtf8(r.first));
        key(last, Qt::Key_End);
        EXPECT_EQ(last->Value().toString(), QString::fromUtf8(r.last));
        // One step back from the end. In KVKOR that is "2/2024", with the 50 numbers "52/2024" to
        // "3/2024" before it in the popup and "1/2024" after it, which makes 52 rows with the
        // chosen one at index 50.
        key(last, Qt::Key_Up);
        last->showPopup();
        QAbstractItemView *list = last->popupList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->rowCount(), 50 + 1 + 1) << "the number chosen, half a page before it and the last after it";
        EXPECT_EQ(list->currentIndex().row(), 50);
        // From index 50 down to 51, the last number, which Return then takes.
        key(list, Qt::Key_Down);
        key(list, Qt::Key_Return);
        EXPECT_EQ(last->Value().toString(), QString::fromUtf8(r.last));
        // By now the log holds what the keys and the popup read, and each of those statements must
        // find its rows through an index rather than by going over the register.
        for (const QString &sql : log.matching(from, false))
            EXPECT_TRUE(test::seeksOnAnIndex(test::queryPlan(db, sql, {}), QString::fromLatin1(r.table))) << sql.toStdString();

        dialog->cmdPodglad->click();
        // The lower number is checked by its value and the upper one by its text, so both fields
        // of a parameter are seen to be filled.
        EXPECT_EQ(run.lastParams.at(rowOf(QStringLiteral("Od numeru"))).Value.toString(), QString::fromUtf8(r.first));
        EXPECT_EQ(run.lastParams.at(rowOf(QStringLiteral("Do numeru"))).ValueText, QString::fromUtf8(r.last));
    }
}

// A missing user is made to throw in the middle of the preparation. The exception must not leave
// ReportPrint: it is reported under that name and the caller gets null.
TEST_F(PrintDialogTest, AFailureWhilePreparingClosesTheDialog)
{
    env.userSymbol = []() -> QString { throw std::runtime_error("no user"); };
    EXPECT_EQ(open("", "RPTER", "Raport - Terminarz"), nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("ReportPrint")});
    QApplication::processEvents();
    // The null result gives no pointer to the dialog that failed, so the search goes over the
    // application's windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<rapPrint *>(w), nullptr);
}

}  // namespace

#include "platform/reportview/report_viewer.h"
#include "reports/print_run.h"
#include "reports/rapview.h"

#include <QDialog>

namespace {

// The run of the print dialog on the scheduler report: conditions bound, rows bound to the
// layout, the preview shown; the failures named.
class PrintRunTest : public PrintDialogTest {
protected:
    // Runs after the base constructor and replaces the recorder it had set. The three notes are
    // dated 10, 20 and 30 March 2024, so that a date in between divides them.
    PrintRunTest()
    {
        env.run = &pipeline;
        // Notes the preview's title and returns at once, where a real preview would wait for the
        // user.
        env.showPreview = [this](QDialog &preview) { previews.append(preview.windowTitle()); };
        db.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj) VALUES (1, 'Firma', 'P')"));
        db.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa')"));
        for (int i = 1; i <= 3; ++i) {
            db.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
                                      "VALUES (1, ?, ?, 1, 3, 2024, 'Spotkanie', 'AD', '2024-03-01 10:00:00')"),
                       {QString::number(i), QDate(2024, 3, i * 10).toString(Qt::ISODate)});
        }
    }
    // Destroyed before the base destructor deletes the dialog, so the dialog's own destruction
    // must not call the run.
    PrintPipeline pipeline;
    QStringList previews;
};

TEST_F(PrintRunTest, PreviewOfTheSchedulerReportAndItsFailures)
{
    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    // From 15 March on, the notes of the 20th and the 30th are left, enough for a preview.
    dialog->parParam->setValue(2, QDate(2024, 3, 15));
    dialog->cmdPodglad->click();
    EXPECT_EQ(previews, QStringList{QStringLiteral("Podgląd wydruku")});
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();

    // No rows: the no-data message.
    dialog->parParam->setValue(2, QDate(2025, 1, 1));
    dialog->cmdPodglad->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Brak danych  - nie można utworzyć raportu."));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd tworzenia raportu"));

    // A template this run cannot build.
    EXPECT_FALSE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapSWKON1")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: rapSWKON1"));
    // Still the one preview from the beginning: neither failure has opened another.
    EXPECT_EQ(previews.size(), 1);
}

}  // namespace

namespace {

// Prints two purchase reports, and for the second also runs the query itself, to see that the
// payment filter leaves out the document already paid.
TEST_F(PrintRunTest, PurchaseReportsPreviewWithTheirPaymentFilter)
{
    core::Clock clock;
    // Set to a day after both documents' payment date of 20 March 2024, so that the result does
    // not depend on the day the test is run.
    clock.setMoment(QDateTime(QDate(2024, 4, 1), QTime(12, 0)));
    env.clock = &clock;
    db.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury', 'Z')"));
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    db.execute(QStringLiteral("INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Indoso, Datazap) "
                              "VALUES (5, 'ACME', 'Acme', 1, 'AD', '2024-01-01 10:00:00')"));
    // A document counts as paid when the two sums are equal: below, number 1 has nothing paid and
    // number 2 is paid in full.
    const auto addDocument = [this](const char *number, qint64 gross, qint64 paid) {
        db.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Indkon, "
                                  "Nazkon, WartBrutto, Zaplacono, TerPlat, wskzam) VALUES (1, ?, '2024-03-05', 3, 2024, 'FV', "
                                  "'F/1', '2024-03-05', 5, 'Acme', ?, ?, '2024-03-20', 0)"),
                   {QString::fromUtf8(number), gross, paid});
    };
    addDocument("1", 1230000, 0);
    addDocument("2", 500000, 500000);

    ASSERT_TRUE(open("", "RPZAK", "Raport - Dokumenty zakupu"));
    // Called directly, so that the template can be named here; the button would take the one
    // selected in the list.
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapRPZAK2")));
    delete dialog.data();

    ASSERT_TRUE(open("", "ZAKON", "Drukuj - Zakupy wg kontrahentów"));
    dialog->parParam->setValue(5, QStringLiteral("0"));
    // No button is pressed before the query is built, so the grid's values have to be brought into
    // the parameters by hand.
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    const ReportQuery query = RepBuildSql(*dialog, QStringLiteral("rapZAKON2"));
    // The stored value "0" appears to the reader of the report as "Niezapłacone".
    EXPECT_EQ(query.filterText, QStringLiteral(";Płatność=Niezapłacone"));
    int rows = 0;
    // The comma counts the row and then gives true, which asks for the next one; stopping early
    // would make the count below meaningless.
    db.forEachRow(query.sql, query.values, [&rows](const QList<QVariant> &) { return ++rows, true; });
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapZAKON2")));
    EXPECT_EQ(previews.size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

}  // namespace

namespace {

// The typed text is taken as the beginning of a contractor's name: "Kowal" finds "Kowalski" and
// "Kowal_ski" but not "Nowak".
TEST_F(PrintRunTest, OtherDocumentsReportMatchesTheTypedPrefix)
{
    db.execute(QStringLiteral("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')"));
    db.execute(QStringLiteral("INSERT INTO swszu (Indszu, nazwa) VALUES (1, 'Umowa')"));
    int n = 0;
    for (const char *name : {"Kowalski", "Nowak", "Kowal_ski"}) {
        db.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Nazkon, wskzam, Edycja) "
                                  "VALUES (1, ?, '2024-03-01', 3, 2024, 1, ?, 0, 0)"),
                   {QString::number(++n), QString::fromUtf8(name)});
    }
    ASSERT_TRUE(open("", "RPUPO", "Raport - Dokumenty inne"));
    dialog->parParam->setValue(5, QStringLiteral("Kowal"));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    const ReportQuery query = RepBuildSql(*dialog, QStringLiteral("rapRPUPO2"));
    EXPECT_TRUE(query.filterText.contains(QStringLiteral("Nazwa kontrahenta LIKE Kowal")));
    // The filter printed on the report repeats what the user typed, without a wildcard sign added
    // to it.
    EXPECT_FALSE(query.filterText.contains(u'*'));
    QStringList names;
    db.forEachRow(query.sql, query.values, [&names](const QList<QVariant> &row) {
        // Column 10 of this query is the contractor's name.
        names.append(row.at(10).toString());
        return true;
    });
    // Numbers 1 and 3, in the order of the register.
    EXPECT_EQ(names, (QStringList{"Kowalski", "Kowal_ski"}));
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapRPUPO2")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

}  // namespace

namespace {

// The report takes its rows from the open list window, found through the window registry. The test
// prints first without that window and then with it, restricted to the rows marked in the list.
TEST_F(PrintRunTest, CorrespondenceListPrintsFromTheOpenListWindow)
{
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O')"));
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    for (const char *number : {"9", "10", "11"}) {
        db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Dotyczy, Indoso, Datazap) "
                                  "VALUES (1, ?, '2024-03-05', 2024, 3, 1, 'Oferta', 'AD', '2024-03-05 10:00:00')"),
                   {QString::fromUtf8(number)});
    }
    shell::WindowRegistry windows;
    env.windows = &windows;
    // The values passed are register 1, the number "10" and, in the seventh place, the marked rows
    // "9" and "11". Number 10 is left unmarked so that the result shows which of them were used.
    ASSERT_TRUE(open("KVDOK", "KVKOR", "Wydruk - Korespondencja",
                     {QVariant(1), QVariant(QStringLiteral("10")), {}, {}, {}, {},
                      QVariant::fromValue(shell::MarkedRows{false, {{QStringLiteral("9"), {}}, {QStringLiteral("11"), {}}}})}));
    // With both codes the dialog opens on the document templates, so the report's have to be asked
    // for.
    dialog->UstawPrintSzablony(QStringLiteral("Raport"));
    // Without the list window there is nothing to print from.
    EXPECT_FALSE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapKVKOR1")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: rapKVKOR1"));

    test::FakeCorrespondenceList list;
    // The window is looked up by this name and tag, so both must be those of the real list.
    windows.add(QStringLiteral("karKVKOR"), &list, QString::fromUtf16(shell::kTagListWindow));
    // "Z" limits the report to the marked rows.
    dialog->parParam->setValue(1, QStringLiteral("Z"));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    const ReportQuery query = RepBuildSql(*dialog, QStringLiteral("rapKVKOR1"));
    QStringList numbers;
    db.forEachRow(query.sql, query.values, [&numbers](const QList<QVariant> &row) {
        numbers.append(row.at(1).toString());
        return true;
    });
    // The unmarked 10 is missing, and 11 stands before 9: descending by number, where descending
    // text would put "9" first.
    EXPECT_EQ(numbers, (QStringList{"11", "9"}));
    EXPECT_EQ(query.filterText, QStringLiteral(" Dotyczy = Oferta; "));
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapKVKOR1")));
    EXPECT_EQ(previews.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

}  // namespace

namespace {

// Takes the place of the program's error box. The hook is called at the moment the box would be on
// the screen, so a test can try what another desk can do just then.
class RecordedErrors : public core::ErrorPresenter {
public:
    void present(const core::ErrorReport &report) override
    {
        procedures.append(report.procedure);
        // An empty std::function throws when called, and not every test sets one.
        if (onPresent)
            onPresent();
    }
    QStringList procedures;
    std::function<void()> onPresent;
};

// Another desk saving while this desk prints: its own connection to the company file, which
// takes the write lock and commits without waiting for anyone.
class AnotherDesk {
public:
    // The other desk shares the test's thread, so while it waited for a lock nothing could release
    // that lock. With no waiting time a refusal comes back at once and can be counted.
    explicit AnotherDesk(const QString &path)
    {
        m_db.open(path);
        m_db.setBusyTimeout(0);
    }
    // A save that changes the status's name back and forth: one that lengthened it would be
    // refused for the field's length after as many saves as a slow preview gives it time for.
    void beginSave()
    {
        // From here the write lock is held until commit is called, which lets a test start a print
        // in the middle of a save. The name goes from "Nowa" to "Nowa." and, with the next save,
        // back to "Nowa".
        m_db.beginTrans();
        m_db.execute(QStringLiteral(
            "UPDATE swstt SET nazwa = CASE WHEN nazwa LIKE '%.' THEN substr(nazwa, 1, length(nazwa) - 1) "
            "ELSE nazwa || '.' END WHERE Indstt = 1"));
    }
    bool saving() const { return m_db.transactionDepth() > 0; }
    // Commits the save begun, or makes a whole one; false when a read of another desk stopped it.
    bool commit()
    {
        try {
            if (!saving())
                beginSave();
            m_db.commitTrans();
            return true;
        } catch (const std::exception &e) {
            // Ends the failed save, so that its lock is released and the next call begins a new
            // one instead of finding this one still open.
            m_db.rollback();
            m_refused = QString::fromUtf8(e.what());
            return false;
        }
    }
    // Why the last save refused was refused.
    QString refused() const { return m_refused; }

private:
    db::Database m_db;
    QString m_refused;
};

// The print's reads and stores where another desk saves at the same time: every box shown and
// the preview leave that desk free to save, and a template's first print stores its identifier
// once the other save is done.
TEST_F(PrintRunTest, AnotherDeskSavesWhileAPrintStoresItsIdentifierAndShowsItsPreview)
{
    // Adds 297 notes on the very day the report starts from; with those of 20 and 30 March it has
    // 299 rows.
    for (int i = 4; i <= 300; ++i) {
        db.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
                                  "VALUES (1, ?, '2024-03-15', 1, 3, 2024, 'Spotkanie', 'AD', '2024-03-01 10:00:00')"),
                   {QString::number(i)});
    }
    AnotherDesk desk(db.path());
    QStringList blocked;  // what was shown while the other desk could not save
    // Tries a whole save at the moment of the call and notes what was on the screen if it was
    // refused. The list must be empty at the end.
    const auto check = [&](const QString &what) {
        if (!desk.commit())
            blocked.append(what);
    };
    RecordedErrors errorBoxes;
    errorBoxes.onPresent = [&] { check(QStringLiteral("Błąd programu")); };
    core::ErrorPresenterOverride presenter(errorBoxes);
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) { check(shown.text); });
    // Replaces the fixture's hook: the preview is still noted, and a save is tried while it is
    // open.
    env.showPreview = [&](QDialog &preview) {
        previews.append(preview.windowTitle());
        check(QStringLiteral("podgląd"));
    };
    // The other desk's save holds the write lock when the print begins and ends as soon as the
    // print waits for it.
    sqlite3_busy_handler(
        db.handle(),
        [](void *waiting, int) {
            // Called by SQLite when the print's connection meets a lock. A result of 1 makes it
            // try again, and 0 lets the statement fail as busy. The first call ends the other
            // desk's save and asks for a retry; with no save left to end it gives 0, so the print
            // cannot wait for ever.
            auto *other = static_cast<AnotherDesk *>(waiting);
            return other->saving() && other->commit() ? 1 : 0;
        },
        &desk);

    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    dialog->parParam->setValue(2, QDate(2024, 3, 15));
    const QString templateName = dialog->selectedTemplate();
    // Done before the lock is taken because it may write as well, and the store to be tested under
    // the lock is the template's identifier.
    RepStyleRead(db, report.style);  // read once a session, storing what is missing
    desk.beginSave();
    dialog->cmdPodglad->click();
    EXPECT_FALSE(desk.saving());
    EXPECT_TRUE(errorBoxes.procedures.isEmpty()) << errorBoxes.procedures.join(u' ').toStdString();
    // Exactly one row: the retry after the wait must not store the identifier twice.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbpar WHERE Indpar = ?"), {templateName}).toInt(), 1);
    EXPECT_EQ(previews, QStringList{QStringLiteral("Podgląd wydruku")});

    // A box of the run: no rows.
    dialog->parParam->setValue(2, QDate(2025, 1, 1));
    dialog->cmdPodglad->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Brak danych  - nie można utworzyć raportu."));
    EXPECT_TRUE(blocked.isEmpty()) << blocked.join(u'\n').toStdString();
    // A connection has a single busy handler, and setting a timeout replaces it. This has to
    // happen here, as the handler points to a local object that ends with the test, before the
    // connection does.
    sqlite3_busy_timeout(db.handle(), db.busyTimeout());
}

// A template's first print while another desk holds the write lock past the wait: "Ponów" once
// the other save is done stores the identifier and shows the preview; "Anuluj" shows nothing and
// stores nothing. No "Błąd programu" either way.
TEST_F(PrintRunTest, AFirstPrintUnderAnotherDesksLockOffersRetry)
{
    RecordedErrors errorBoxes;
    core::ErrorPresenterOverride presenter(errorBoxes);
    db::Database desk;
    desk.open(db.path());
    // Milliseconds. The lock is not released before the question is shown, so the full wait passes
    // each time and is kept short.
    db.setBusyTimeout(50);
    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    dialog->parParam->setValue(2, QDate(2024, 3, 15));
    const QString templateName = dialog->selectedTemplate();
    // Reads the style while nothing is locked, so that the first store to meet the lock is the
    // identifier's.
    RepStyleRead(db, report.style);
    const auto stored = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbpar WHERE Indpar = ?"), {templateName}).toInt();
    };
    // Cancel comes first: it must leave no identifier behind, so the second round is again a first
    // print. The other way round, the identifier would already be stored when Cancel is tried.
    for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
        SCOPED_TRACE(answer == ui::Button::Retry ? "Ponów" : "Anuluj");
        // Forgets the boxes of the previous round, so that the first one shown below belongs to
        // this answer.
        dialogs.clear();
        {
            // The other save ends while the user is asked.
            const kv::test::DeskLock lock(desk, dialogs);
            dialogs.queue(answer);
            dialog->cmdPodglad->click();
        }
        ASSERT_FALSE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.shown().first().buttons, ui::Buttons::RetryCancel);
        EXPECT_TRUE(dialogs.shown().first().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
        EXPECT_EQ(stored(), answer == ui::Button::Retry ? 1 : 0);
        // The list grows over both rounds: none after Cancel, one after Retry.
        EXPECT_EQ(previews.size(), answer == ui::Button::Retry ? 1 : 0);
    }
    EXPECT_TRUE(errorBoxes.procedures.isEmpty()) << errorBoxes.procedures.join(u' ').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// A preview reads its rows in short steps as its pages need them, each a statement of its own
// that reads a part of the register, never the whole; another desk saves between any two steps
// while the preview lays out its last page. The steps are of a fixed number of rows: by their time
// alone, a quick machine may read the 1,500 notes within one.
TEST_F(PrintRunTest, APreviewReadsItsRowsInStepsAndAnotherDeskSavesBetweenThem)
{
    const int notes = 1500;
    db::Transaction added(db);
    // Starts at 4 because the fixture has already added the notes 1 to 3.
    for (int i = 4; i <= notes; ++i) {
        db.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
                                  "VALUES (1, ?, '2024-03-15', 1, 3, 2024, 'Spotkanie', 'AD', '2024-03-01 10:00:00')"),
                   {QString::number(i)});
    }
    // Until this commit the print's own connection holds the write lock, and the other desk's
    // saves would be refused because of it.
    added.commit();
    AnotherDesk desk(db.path());
    // The rows each run of a statement over the notes gives: the most of one run, and the runs.
    struct Runs {
        // The statement whose rows are being counted, or null when the last one started does not
        // read the notes.
        sqlite3_stmt *current = nullptr;
        qint64 rows = 0;
        qint64 most = 0;
        int count = 0;
    } runs;
    // SQLite reports each start of a statement and each row it gives. The start resets the
    // counter, so the rows are counted for one run at a time.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_ROW,
        [](unsigned kind, void *context, void *stmt, void *) {
            auto *r = static_cast<Runs *>(context);
            if (kind == SQLITE_TRACE_STMT) {
                const bool over = QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).contains("FROM kvter");
                r->current = over ? static_cast<sqlite3_stmt *>(stmt) : nullptr;
                // Reset even when the pointer is the same, since a prepared statement can be run
                // again for the next step.
                r->rows = 0;
                r->count += over ? 1 : 0;
            } else if (stmt == r->current) {
                // The counter goes up before the comparison, so runs of 100, 100 and 60 rows leave
                // 100 here.
                r->most = std::max(r->most, ++r->rows);
            }
            return 0;
        },
        &runs);
    int saved = 0, failed = 0, pages = 0;
    env.showPreview = [&](QDialog &preview) {
        // Relies on the print handing over a rapView; the cast does not check it.
        auto *viewer = static_cast<rapView &>(preview).CRView;
        // Lets the viewer work a slice at a time until it knows its page count. The error is asked
        // for too, as a preview that failed might never know it and the loop would not end.
        for (int slice = 0; !viewer->pageCountKnown() && viewer->lastError().isEmpty(); ++slice) {
            QCoreApplication::processEvents();
            // A save is tried at slices 0, 4, 8 and so on, between two pieces of the viewer's
            // work.
            if (slice % 4 == 0)
                desk.commit() ? ++saved : ++failed;
        }
        pages = viewer->pageCount();
    };
    // At 100 rows a step, 1,500 notes take about fifteen runs, well above the four asked for
    // below.
    env.stepRows = 100;
    // The register's notes by their numbers, which an index gives.
    ASSERT_TRUE(open("", "RPTER", "Raport - Terminarz"));
    dialog->parParam->setValue(1, 1);
    dialog->cmdPodglad->click();
    // Stops the tracing before the test ends, because the callback writes to a local variable and
    // the connection goes on being used.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    EXPECT_GT(pages, 10);
    EXPECT_GT(runs.count, 4);
    // No single run may have given the whole register.
    EXPECT_LT(runs.most, notes);
    // Without this, a preview that ended before a save was tried would pass the check for failures
    // with nothing tested.
    EXPECT_GT(saved, 0);
    EXPECT_EQ(failed, 0) << desk.refused().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

}  // namespace
