// The office day through the main window the start procedure builds: a database made by the
// database wizard's own creation, the login, the menu commands and keys, and the windows they
// open, with every question answered by the scripted dialog service.
#include "app/startup.h"

#include "admin/dlgbazawlas.h"

#include "core/base_db.h"
#include "core/base_list.h"
#include "core/db_users.h"
#include "core/dlgbazahaslo.h"
#include "core/login.h"
#include "core/progress_display.h"
#include "core/sys_reg.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/correspondence/krerejkor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/krerejter.h"
#include "shell/kartoteka.h"
#include "shell/pickers.h"
#include "shell/mdi_menu.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"
#include "zudidov/wizard.h"

#include "dictionaries/dictionary_window.h"
#include "platform/grid/sums_row.h"
#include "platform/richtext/frmrichbox.h"
#include "platform/richtext/rich_text_edit.h"
#include "registers/other/dokkvupo.h"
#include "registers/other/krerejupo.h"
#include "registers/purchase/document_list.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
#include "registers/purchase/karzadok.h"
#include "registers/purchase/krerejzak.h"
#include "lists/dlgznajdz.h"
#include "lists/list_window.h"
#include "platform/reportview/report_viewer.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"

#include "program_fixture.h"
#include "support/shown_window.h"
#include "core/core_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace kv::app {
namespace {

using namespace test;

// Text typed into a box: the box's own signal of a user's edit follows.
void type(QLineEdit *box, const QString &text)
{
    box->setText(text);
    Q_EMIT box->textEdited(text);
}

// Adds one entry to the dictionary window that is modal now: the key (when the dictionary has a
// typed key), the text boxes named and the check boxes named ticked, then saves and closes it.
void addDictionaryEntry(const QString &key, const QList<std::pair<QString, QString>> &texts,
                        const QStringList &ticked = {})
{
    whenModal<dictionaries::DictionaryWindow>([key, texts, ticked](dictionaries::DictionaryWindow &dictionary) {
        dictionary.button(QStringLiteral("cmdNowy"))->click();
        if (!key.isEmpty())
            type(dictionary.keyBox(), key);
        for (const auto &[name, text] : texts) {
            auto *box = qobject_cast<QLineEdit *>(dictionary.control(name));
            if (box)
                type(box, text);
            else
                ADD_FAILURE() << "no text box " << name.toStdString();
        }
        for (const QString &name : ticked) {
            if (auto *box = qobject_cast<QCheckBox *>(dictionary.control(name)))
                box->click();
            else
                ADD_FAILURE() << "no check box " << name.toStdString();
        }
        dictionary.button(QStringLiteral("cmdZapisz"))->click();
        dictionary.button(QStringLiteral("cmdZamknij"))->click();
    });
}

class JourneyTest : public ProgramTest {
protected:
    // A new letter "Zaproszenie na szkolenie" saved from the list's Insert; the editor stays open.
    registers::dokKVKOR *saveLetter(QWidget *list)
    {
        pressKey(list, Qt::Key_Insert);
        auto *editor = window().windows().findAs<registers::dokKVKOR>(QStringLiteral("dokKVKOR"));
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        editor->txtDotyczy->setCurrentText(QStringLiteral("Zaproszenie na szkolenie"));
        editor->txtNazwa->setPlainText(QStringLiteral("Urząd Skarbowy"));
        EXPECT_FALSE(editor->cmbIndkom->entries().isEmpty());  // the department of the new database
        if (!editor->cmbIndkom->entries().isEmpty())
            editor->cmbIndkom->setValue(editor->cmbIndkom->entries().constLast().code);
        editor->cmdZapisz->click();
        return editor;
    }
};

// (a) The first letter of a new company: the database made by the wizard offers its department
// and month at once, the register made by its wizard is chosen, the new entry is saved and the
// list shows it.
TEST_F(JourneyTest, FirstLetterOfANewCompany)
{
    start();
    EXPECT_FALSE(window().combo(QStringLiteral("cmbOkres"))->currentText().isEmpty());
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L"))));
    QWidget *list = window().windows().find(QStringLiteral("karKVKOR"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window().combo(QStringLiteral("cmbKorRejestr"))->currentText(), QStringLiteral("Przychodząca"));

    registers::dokKVKOR *editor = saveLetter(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM kvkor WHERE Dotyczy = 'Zaproszenie na szkolenie'")).toInt(), 1)
        << dialogs.messages().join(u'|').toStdString();
    auto *rows = dynamic_cast<shell::Kartoteka *>(list);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->KarCurrentValue(QStringLiteral("Dotyczy")).toString(), QStringLiteral("Zaproszenie na szkolenie"));

    // The list printed to the preview: the print dialog opens over it and the preview lays out
    // the letter's page.
    editor->close();
    window().activateChild(list);
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+P"))));
    auto *print = shownWindow<reports::rapPrint>();
    ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
    const auto [pages, failure] = previewOf(*print);
    EXPECT_GE(pages, 1) << failure.toStdString() << errors.procedures().join(u'|').toStdString();
    print->close();
}

// (b) Purchase: the register wizard, with the document kind defined from its documents page; a
// document with two VAT rates; its settlement; the list's sums row.
TEST_F(JourneyTest, APurchaseDocumentWithTwoRatesIsSettledAndSummed)
{
    start();
    // The seller, typed into the contractors' card earlier.
    database().execute(QStringLiteral("INSERT INTO swkon (Indgko, nazwa, Indoso, Datazap) SELECT MIN(Indgko), "
                                      "'Hurtownia Papieru', 'AD', CURRENT_TIMESTAMP FROM swgko"));
    const qint32 seller = database().scalar(QStringLiteral("SELECT MAX(indkon) FROM swkon")).toInt();

    window().runCommand(QStringLiteral("mnuNarzKreDokzak"));
    auto *wizard = shownWindow<registers::kreRejzak>();
    ASSERT_NE(wizard, nullptr);
    wizard->cmdDalej_Click();
    wizard->nameField()->setText(QStringLiteral("Zakupy"));
    wizard->cmdDalej_Click();
    ASSERT_EQ(wizard->page(), u"Dokumenty");
    wizard->kindField()->setValue(QStringLiteral("V"));
    addDictionaryEntry(QStringLiteral("FV"), {{QStringLiteral("txtNazwa"), QStringLiteral("Faktura VAT")}},
                       {QStringLiteral("cbDokVAT")});
    wizard->findChild<QPushButton *>(QStringLiteral("cmdDokumenty"))->click();
    ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swdza")).toInt(), 1) << dialogs.messages().join(u'|').toStdString();
    ASSERT_EQ(wizard->kindsList()->entries().size(), 1) << "the kind defined from the page is listed";
    wizard->kindsList()->setValue(QStringLiteral("FV;"));
    wizard->cmdDalej_Click();
    ASSERT_EQ(wizard->page(), u"Rodzaj");
    wizard->ratesBox()->setChecked(true);  // amounts kept per VAT rate
    for (int page = 0; page < 12 && wizard->cancelButton()->text() != u"Zamknij"; ++page)
        wizard->cmdDalej_Click();
    ASSERT_EQ(wizard->cancelButton()->text(), u"Zamknij") << dialogs.messages().join(u'|').toStdString();
    wizard->cancelButton()->click();

    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    auto *list = window().windows().findAs<registers::karZADOK>(QStringLiteral("karZADOK"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window().combo(QStringLiteral("cmbZakRejestr"))->currentText(), QStringLiteral("Zakupy"));
    pressKey(list, Qt::Key_Insert);
    auto *editor = window().windows().findAs<registers::dokZADOK>(QStringLiteral("dokZADOK"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currencyBox()->Value().toString(), QStringLiteral("PLN"));
    editor->kindBox()->setValue(QStringLiteral("FV"));
    editor->WpiszSWKON(seller);
    type(editor->documentNumberBox(), QStringLiteral("FV/100/2026"));
    editor->issueDateBox()->setValue(editor->dateBox()->date());
    editor->subjectBox()->setEditText(QStringLiteral("Papier i tonery"));
    const auto przelew = std::find_if(editor->paymentFormBox()->entries().begin(), editor->paymentFormBox()->entries().end(),
                                      [](const auto &e) { return e.text == u"przelew"; });
    ASSERT_NE(przelew, editor->paymentFormBox()->entries().end());
    editor->paymentFormBox()->setValue(przelew->code);
    // Net amounts at 23 % and at 8 %, the rates of the new database.
    controls::DrvGrid *rates = editor->rateGrid();
    const auto rateRow = [rates](const QString &code) {
        for (int row = 0; row < rates->rowCount(); ++row) {
            if (rates->CellText(row, 1) == code)
                return row;
        }
        return -1;
    };
    ASSERT_GE(rateRow(QStringLiteral("23")), 0);
    ASSERT_GE(rateRow(QStringLiteral("8")), 0);
    rates->item(rateRow(QStringLiteral("23")), 0)->setText(QStringLiteral("1000"));
    rates->item(rateRow(QStringLiteral("8")), 0)->setText(QStringLiteral("200"));
    EXPECT_EQ(editor->grossTotalBox()->text(), QStringLiteral("1 446,00"));
    editor->saveButton()->click();
    ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM zadok")).toInt(), 1)
        << dialogs.messages().join(u'|').toStdString() << errors.procedures().join(u'|').toStdString();
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM zapoz")).toInt(), 2);
    if (window().windows().find(QStringLiteral("dokZADOK")))
        editor->close();

    // Settlement of the current row, paid in full.
    list->activateWindow();
    window().activateChild(list);
    EXPECT_EQ(list->KarCurrentText(registers::ZakNumdok), QStringLiteral("FV/100/2026"));
    whenModal<registers::dokZAZAP>([](registers::dokZAZAP &settlement) {
        settlement.settleAllBox()->click();
        settlement.okButton()->click();
    });
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Zaplacono FROM zadok")).toLongLong(),
              database().scalar(QStringLiteral("SELECT WartBrutto FROM zadok")).toLongLong());

    // The sums row under the list.
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+S"))));
    ASSERT_TRUE(list->sumsVisible());
    EXPECT_EQ(list->sumsRow()->text(registers::ZakNumer), QStringLiteral("1"));
    EXPECT_EQ(list->sumsRow()->text(registers::ZakWartBrutto), QStringLiteral("1 446,00"));
    EXPECT_EQ(list->sumsRow()->text(registers::ZakZaplacono), QStringLiteral("1 446,00"));
    EXPECT_EQ(list->sumsRow()->text(registers::ZakDoZaplaty), QStringLiteral("0,00"));
}

// (c) Other documents: the register wizard with a document kind defined from its documents page,
// its content written in the dictionary's text window with fields to fill; a document of that
// kind takes the content with its fields filled.
TEST_F(JourneyTest, AnOtherDocumentTakesTheContentOfAKindDefinedFromTheWizard)
{
    start();
    window().runCommand(QStringLiteral("mnuNarzKreUpowaz"));
    auto *wizard = shownWindow<registers::kreRejupo>();
    ASSERT_NE(wizard, nullptr);
    wizard->cmdDalej_Click();
    wizard->txtNazwa->setText(QStringLiteral("Umowy"));
    wizard->cmdDalej_Click();
    ASSERT_EQ(wizard->page(), u"Dokumenty");
    whenModal<dictionaries::DictionaryWindow>([](dictionaries::DictionaryWindow &dictionary) {
        dictionary.button(QStringLiteral("cmdNowy"))->click();
        type(qobject_cast<QLineEdit *>(dictionary.control(QStringLiteral("txtNazwa"))), QStringLiteral("Umowa zlecenia"));
        whenModal<richtext::frmRichBox>([](richtext::frmRichBox &text) {
            text.rtfData->setPlainText(QStringLiteral("Umowa nr @UpowaznienieNumer z dnia @UpowaznienieData"));
            text.cmdZapisz->click();
        });
        auto *edit = dictionary.findChild<QToolButton *>();
        ASSERT_NE(edit, nullptr);
        edit->click();
        dictionary.button(QStringLiteral("cmdZapisz"))->click();
        dictionary.button(QStringLiteral("cmdZamknij"))->click();
    });
    wizard->findChild<QPushButton *>(QStringLiteral("cmdDokumenty"))->click();
    const QList<controls::Entry> &kinds = wizard->lstDokumenty->entries();
    const auto umowa = std::find_if(kinds.begin(), kinds.end(), [](const auto &e) { return e.text == u"Umowa zlecenia"; });
    ASSERT_NE(umowa, kinds.end()) << "the kind defined from the page is listed";
    const QVariant kind = umowa->code;  // the wizard's list goes with the wizard
    wizard->lstDokumenty->setValue(kind.toString() + u';');
    // The last page keeps the name of the page before it; its button then reads "Zamknij".
    for (int page = 0; page < 12 && wizard->cmdAnuluj->text() != u"Zamknij"; ++page)
        wizard->cmdDalej_Click();
    ASSERT_EQ(wizard->cmdAnuluj->text(), u"Zamknij") << dialogs.messages().join(u'|').toStdString();
    EXPECT_TRUE(wizard->txtKoniec->toPlainText().contains(QStringLiteral("Umowy")));
    wizard->cmdAnuluj->click();

    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
    QWidget *list = window().windows().find(QStringLiteral("karKVUPO"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window().combo(QStringLiteral("cmbUpoRejestr"))->currentText(), QStringLiteral("Umowy"));
    pressKey(list, Qt::Key_Insert);
    auto *editor = window().windows().findAs<registers::dokKVUPO>(QStringLiteral("dokKVUPO"));
    ASSERT_NE(editor, nullptr);
    editor->cmbIndszu->setValue(kind);
    EXPECT_TRUE(editor->txtTresc->toPlainText().startsWith(QStringLiteral("Umowa nr @UpowaznienieNumer")))
        << editor->txtTresc->toPlainText().toStdString();
    editor->txtNazwa->setPlainText(QStringLiteral("Jan Nowak"));
    const QString numer = editor->txtNumer->text();
    const QDate data = editor->txtData->date();
    editor->cmdZapisz->click();
    const QString stored = database().scalar(QStringLiteral("SELECT Tresc FROM kvupo")).toString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Umowa nr ") + numer + QStringLiteral(" z dnia ") +
                                data.toString(QStringLiteral("dd.MM.yyyy"))))
        << stored.toStdString() << dialogs.messages().join(u'|').toStdString()
        << errors.procedures().join(u'|').toStdString();
    auto *rows = dynamic_cast<shell::Kartoteka *>(list);
    EXPECT_EQ(rows->KarCurrentValue(QStringLiteral("kvupo.Numer")).toString(), numer);
}

// (d) A scheduler register made by its wizard is chosen at once, the calendar and the card list
// show its chooser on the cool bar, the first note is saved at the first "Zapisz" with the first
// of the new company's statuses, and after a restart the register is chosen again.
TEST_F(JourneyTest, SchedulerRegisterIsChosenAndItsChooserShowsWithTheCalendar)
{
    start();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swrte")).toInt(), 1);

    // The correspondence list first, so that the cool bar shows another kind's chooser before.
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L"))));
    ASSERT_TRUE(waitFor([this] { return window().windows().find(QStringLiteral("karKVKOR")) != nullptr; }));
    EXPECT_EQ(shownRegisterChooser(), QStringLiteral("cmbKorRejestr"));

    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+T"))));
    ASSERT_TRUE(waitFor([this] { return window().windows().find(QStringLiteral("karTETER")) != nullptr; }));
    EXPECT_EQ(activeChild(), window().windows().find(QStringLiteral("karTETER")));
    EXPECT_EQ(shownRegisterChooser(), QStringLiteral("cmbTerRejestr"));
    QComboBox *chooser = window().combo(QStringLiteral("cmbTerRejestr"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("Spotkania"));
    EXPECT_GT(state().TerRejestr.Indrte, 0);

    auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
    ASSERT_NE(calendar, nullptr);
    const qsizetype shown = dialogs.messages().size();
    calendar->cmdNowy->click();
    auto *note = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->cmbStatus->ItemText().toStdString(), "Zaplanowana");
    note->txtTresc->setPlainText(QStringLiteral("Spotkanie z klientem"));
    note->cmdZapisz->click();
    EXPECT_EQ(database()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM kvter INNER JOIN swstt ON swstt.Indstt = kvter.Indstt "
                                         "WHERE Tresc = 'Spotkanie z klientem' AND swstt.nazwa = 'Zaplanowana'"))
                  .toInt(),
              1)
        << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(dialogs.messages().size(), shown) << dialogs.messages().join(u'|').toStdString();

    window().action(QStringLiteral("mnuKarTerkar"))->trigger();
    ASSERT_TRUE(waitFor([this] { return window().windows().find(QStringLiteral("karKVTER")) != nullptr; }));
    EXPECT_EQ(shownRegisterChooser(), QStringLiteral("cmbTerRejestr"));

    // Back to the correspondence list: its own chooser.
    window().activateChild(window().windows().find(QStringLiteral("karKVKOR")));
    EXPECT_EQ(shownRegisterChooser(), QStringLiteral("cmbKorRejestr"));

    // A restart without stored options chooses the registers again.
    window().close();
    program.reset();
    core::RegPakietKeyOpen();
    program = std::make_unique<Program>(session);
    login.users << QStringLiteral("AD");
    ASSERT_TRUE(OpenStartDatabase(window()));
    EXPECT_EQ(window().combo(QStringLiteral("cmbTerRejestr"))->currentText(), QStringLiteral("Spotkania"));
    EXPECT_EQ(window().combo(QStringLiteral("cmbKorRejestr"))->currentText(), QStringLiteral("Przychodząca"));
    EXPECT_FALSE(window().combo(QStringLiteral("cmbOkres"))->currentText().isEmpty());
}

// (e) After the contractor picker was used, a change to a view-only user takes effect (the
// hidden picker does not hold it up), that user's register commands and keys are refused and
// the registers set to "Brak" for him are not offered; an editor that refuses to close names
// itself and keeps the user who works; "Zakończ" ends the program.
TEST_F(JourneyTest, ChangeToAViewOnlyUserAfterThePickerWasUsed)
{
    start();
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Poufna"));
    const qint32 hidden =
        database().scalar(QStringLiteral("SELECT Indrko FROM swrko WHERE nazwa = 'Poufna'")).toInt();
    core::DbUser viewer;
    viewer.Indoso = QStringLiteral("JK");
    viewer.Imie = QStringLiteral("Jan");
    viewer.Nazwisko = QStringLiteral("Kowalski");
    ASSERT_EQ(core::saveDbUser(database(), viewer, true), core::UserChange::Done);
    core::WpiszUzytProg(database(), QStringLiteral("JK"), QStringLiteral("KV"));
    core::ZapiszUpraw(database(), QStringLiteral("JK"), QStringLiteral("KV"), QStringLiteral("P"));
    core::BaseParSave(database(), core::wykName(QStringLiteral("JK"), QStringLiteral("swrko")),
                      QString::number(hidden) + u',');

    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L"))));
    QWidget *list = window().windows().find(QStringLiteral("karKVKOR"));
    ASSERT_NE(list, nullptr);
    dynamic_cast<shell::Kartoteka *>(list)->cmdNowy_Click();
    auto *editor = window().windows().findAs<registers::dokKVKOR>(QStringLiteral("dokKVKOR"));
    ASSERT_NE(editor, nullptr);
    editor->cmdWpiszKon->click();
    QWidget *picker = window().windows().find(QStringLiteral("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    picker->close();
    EXPECT_TRUE(picker->isHidden());

    // An editor with a change whose question is cancelled stays, and says so.
    editor->txtDotyczy->setCurrentText(QStringLiteral("Zaproszenie"));
    login.users << QStringLiteral("JK");
    dialogs.queue(ui::Button::Cancel);
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+U"))));
    EXPECT_EQ(session.user.Indoso, QStringLiteral("AD"));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("nie zostało zamknięte")));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Użytkownik nie został zmieniony")));

    dialogs.queue(ui::Button::No);
    editor->close();
    const qsizetype messages = dialogs.messages().size();
    login.users << QStringLiteral("JK");
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+U"))));
    EXPECT_EQ(session.user.Indoso, QStringLiteral("JK"));
    EXPECT_EQ(dialogs.messages().size(), messages);
    EXPECT_TRUE(window().statusPanel(2)->text().contains(QStringLiteral("Kowalski")));
    EXPECT_FALSE(window().isEnabled(QStringLiteral("mnuBazaUzyt")));
    EXPECT_FALSE(window().isEnabled(QStringLiteral("mnuNarzKreKoresp")));
    QComboBox *registers = window().combo(QStringLiteral("cmbKorRejestr"));
    EXPECT_EQ(registers->findText(QStringLiteral("Poufna")), -1);
    EXPECT_NE(registers->findText(QStringLiteral("Przychodząca")), -1);

    // The list is open again for the new user; Insert opens no editor for him.
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L"))));
    list = window().windows().find(QStringLiteral("karKVKOR"));
    ASSERT_NE(list, nullptr);
    pressKey(list, Qt::Key_Insert);
    EXPECT_EQ(window().windows().find(QStringLiteral("dokKVKOR")), nullptr);

    window().runCommand(QStringLiteral("mnuZakoncz"));
    EXPECT_FALSE(window().isVisible());
}

// (f) Administration with a list window open: the database password is set, the database is
// repaired, copied (its folder asked for before anything closes) and restored from the copy,
// then opened again with its password and a login; the menus work after each step. Each command
// comes once the list shows the letter, its rows read: each command succeeds at the first try,
// the closed list holding nothing of the database.
TEST_F(JourneyTest, AdministrationWithAListWindowOpen)
{
    start();
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    // The list opened (or brought to the front) from its key, once it shows the letters saved:
    // their rows read and nothing of it still at work in the background.
    const auto openList = [this](int letters) {
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L"))));
        auto *list = dynamic_cast<lists::ListWindow *>(window().windows().find(QStringLiteral("karKVKOR")));
        ASSERT_NE(list, nullptr);
        const grid::ListModel &rows = *list->model();
        const auto shown = [this, list, &rows, letters] {
            return activeChild() == list && rows.rowCount() == letters && rows.heldRows() == letters
                   && !rows.countPending() && !rows.countRunning() && !rows.orderPending();
        };
        ASSERT_TRUE(waitFor(shown)) << rows.rowCount() << " rows, " << rows.heldRows() << " read";
    };
    openList(0);
    registers::dokKVKOR *editor = saveLetter(window().windows().find(QStringLiteral("karKVKOR")));
    ASSERT_NE(editor, nullptr);
    editor->close();
    const auto menusWork = [this] {
        for (const char *menu : {"mnuKartoteka", "mnuSlownik", "mnuNarzedzia", "mnuRaport"})
            EXPECT_TRUE(window().isEnabled(QString::fromUtf8(menu))) << menu;
        EXPECT_TRUE(session.base.connected) << errors.procedures().join(u'|').toStdString();
    };

    // The password: the list closes on Yes, the database is opened alone and given it.
    openList(1);
    whenModal<admin::dlgBazaWlas>([this](admin::dlgBazaWlas &properties) {
        whenModal<core::dlgBazaHaslo>([](core::dlgBazaHaslo &box) {
            box.txtOpis->setText(QStringLiteral("Tajne-7"));
            box.txtHaslo->setText(QStringLiteral("Tajne-7"));
            box.cmdOk->click();
        });
        dialogs.queue(ui::Button::Yes);  // close the windows
        properties.cmdHaslo->click();
        properties.reject();
    });
    window().runCommand(QStringLiteral("mnuBazaZab"));
    EXPECT_EQ(window().windows().find(QStringLiteral("karKVKOR")), nullptr);
    {
        db::Database check;
        EXPECT_THROW(check.open(path, {QStringLiteral("zle"), true, false}), db::Error);
    }
    EXPECT_EQ(session.base.password, QStringLiteral("Tajne-7"));
    menusWork();

    // The repair runs on the file the program holds alone.
    openList(1);
    dialogs.queue(ui::Button::Yes);  // repair?
    dialogs.queue(ui::Button::Yes);  // close the windows
    window().runCommand(QStringLiteral("mnuNarzNapraw"));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("zakończyła się sukcesem"))) << dialogs.last().text.toStdString();
    menusWork();

    // The copy asks for its folder first: cancelled, nothing closes.
    openList(1);
    dialogs.queueCancel();
    window().runCommand(QStringLiteral("mnuNarzArchiw"));
    EXPECT_NE(window().windows().find(QStringLiteral("karKVKOR")), nullptr);
    const QString copies = dir.file(QStringLiteral("kopie"));
    QDir().mkpath(copies);
    dialogs.queueText(copies);
    dialogs.queue(ui::Button::Yes);  // close the windows
    dialogs.queue(ui::Button::Yes);  // copy now?
    window().runCommand(QStringLiteral("mnuNarzArchiw"));
    const QString copy = QDir(copies).filePath(QStringLiteral("Kopia firma.kvb"));
    EXPECT_TRUE(QFileInfo::exists(copy)) << dialogs.last().text.toStdString();
    menusWork();

    // The restore replaces the database with the copy and opens it again through the login.
    database().execute(QStringLiteral("INSERT INTO swkom (nazwa) VALUES ('Po kopii')"));
    openList(1);
    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);  // close the windows
    dialogs.queue(ui::Button::Yes);  // replace?
    login.databasePasswords << QStringLiteral("Tajne-7");
    login.users << QStringLiteral("AD");
    // Its copies show in the program's progress window, closed before the login.
    struct Shown final : core::ProgressDisplay {
        void begin(const QString &title, const QString &) override { titles << title; }
        void end() override { titles << QStringLiteral("end"); }
        QStringList titles;
    } shown;
    session.progress = &shown;
    window().runCommand(QStringLiteral("mnuNarzOdtworz"));
    session.progress = nullptr;
    EXPECT_EQ(shown.titles, (QStringList{QStringLiteral("Odtwarzanie bazy z kopii"), QStringLiteral("end")}));
    menusWork();
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swkom WHERE nazwa = 'Po kopii'")).toInt(), 0);
    EXPECT_EQ(session.user.Indoso, QStringLiteral("AD"));
    openList(1);
}

// The Alt letter of a caption ("No&wy": W); none without one.
QChar altLetter(const QString &caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    return mnemonic.isEmpty() ? QChar() : QChar(int(mnemonic[0].key())).toUpper();
}

// The Alt letters a window's own controls take, each with its caption: buttons, labels that
// lead to a field, tabs and group boxes shown in it.
QList<std::pair<QChar, QString>> altLetters(QWidget *window)
{
    QList<std::pair<QChar, QString>> found;
    const auto take = [&found](const QString &caption) {
        if (const QChar letter = altLetter(caption); !letter.isNull())
            found.append({letter, caption});
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            take(button->text());
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            take(label->text());
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            take(box->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i));
    }
    return found;
}

// (g) Keys while the lists and the calendar are open, as the keyboard gives them (through the
// main window's shortcuts and Alt letters): Ctrl+W copies the marked rows, the pop-up opens from
// the keyboard, "Znajdź" marks what it found alone, and the menus' letters open the menus.
// The menus' letters belong to the menus: no button or field of a window in the main window's
// area takes one.
TEST_F(JourneyTest, KeysWhileTheListsAndTheCalendarAreOpen)
{
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const qint32 korId = createDocumentRegisters(d, dialogs)[0];
        const QDate today = QDate::currentDate();
        int number = 0;
        for (const char *subject : {"Pismo z Acme", "Faktura Beta", "Zaproszenie"})
            d.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indkom, "
                                     "Datazap) VALUES (?, ?, ?, ?, ?, ?, 'AD', 0, (SELECT MIN(Indkom) FROM swkom), ?)"),
                      {korId, QString::number(++number), today, today.year(), today.month(), QString::fromUtf8(subject),
                       QDateTime::currentDateTime()});
    }
    start();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    window().activateWindow();
    ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); }));

    QList<QChar> menuLetters;
    for (QAction *menu : window().menuBar()->actions()) {
        if (menu->isVisible() && !altLetter(menu->text()).isNull())
            menuLetters << altLetter(menu->text());
    }
    ASSERT_TRUE(menuLetters.contains(u'N') && menuLetters.contains(u'P'));

    const std::pair<const char *, const char *> children[] = {
        {"mnuKarKores", "karKVKOR"}, {"mnuKarFaktury", "karZADOK"}, {"mnuKarUpowaz", "karKVUPO"},
        {"mnuKarTerkar", "karKVTER"}, {"mnuKarTerkal", "karTETER"}, {"mnuSloPrzedstaw", "karSWPKO"},
        {"mnuSloKontrah", "karSWKON"}, {"mnuKarKores", "karKVKOR"},
    };
    for (const auto &[command, name] : children) {
        window().runCommand(QString::fromLatin1(command));
        QWidget *child = window().windows().find(QString::fromLatin1(name));
        ASSERT_NE(child, nullptr) << name;
        QList<QChar> own;
        for (const auto &[letter, caption] : altLetters(child)) {
            EXPECT_FALSE(menuLetters.contains(letter)) << name << ": " << caption.toStdString();
            EXPECT_FALSE(own.contains(letter)) << name << ": " << caption.toStdString() << " shares its letter";
            own << letter;
        }
    }

    // The correspondence list, opened again last, is the active window.
    QWidget *list = window().windows().find(QStringLiteral("karKVKOR"));
    auto *rows = dynamic_cast<lists::ListWindow *>(list);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(activeChild(), list);
    rows->grid()->setFocus();
    const auto keyboard = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };

    // Alt+N opens "Narzędzia" and Alt+P "Pomoc", over the list's buttons.
    for (const auto &[key, title] : {std::pair{Qt::Key_N, u"&Narzędzia"}, std::pair{Qt::Key_P, u"&Pomoc"}}) {
        keyboard(key, Qt::AltModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << QString::fromUtf16(title).toStdString();
        EXPECT_EQ(menu->title(), QString::fromUtf16(title));
        menu->close();
        EXPECT_EQ(window().windows().find(QStringLiteral("dokKVKOR")), nullptr);
        rows->grid()->setFocus();
    }

    // Ctrl+W copies the marked row: the first one, clicked.
    QTableView *grid = rows->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(rows->model()->index(0, 1)).center());
    const QString marked = rows->KarCurrentValue(QStringLiteral("Dotyczy")).toString();
    ASSERT_FALSE(marked.isEmpty());
    QGuiApplication::clipboard()->clear();
    keyboard(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(marked)) << QGuiApplication::clipboard()->text().toStdString();

    // "Znajdź" (Ctrl+Z) finds "Beta": it alone is copied then, not the row the user marked before.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(rows->model()->index(0, 1)).center());
    ASSERT_EQ(rows->selection().keys().size(), 1);
    keyboard(Qt::Key_Z, Qt::ControlModifier);
    auto *find = shownWindow<lists::dlgZnajdz>();
    ASSERT_NE(find, nullptr);
    find->txtSzukaj->setText(QStringLiteral("Beta"));
    find->findNext();
    find->close();
    window().activateChild(list);
    rows->grid()->setFocus();
    keyboard(Qt::Key_W, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();  // the captions and one row
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Beta")));

    // The list's pop-up from the keyboard: the menu key and Shift+F10 open it over the row.
    int popups = 0;
    window().setPopupExec([&popups](QMenu *menu, const QPoint &) {
        for (QAction *item : menu->actions())
            popups += item->isVisible() && item->text().startsWith(QStringLiteral("Zapamiętaj wygląd okna"));
    });
    keyboard(Qt::Key_Menu);
    keyboard(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(popups, 2);
    window().setPopupExec({});
}

// (h) The document pickers are made by their names, as the other pickers are, answer the picker
// protocol, and their list's pop-up is the pickers' one (the search, the filter and the layout),
// whose "Zapamiętaj wygląd okna..." reaches the picker: No sets its standard order.
TEST_F(JourneyTest, TheDocumentPickersAreMadeByNameAndOfferThePickersPopUp)
{
    start();
    for (const auto &[name, caption, standard] :
         {std::tuple{"dajZADOK", u"Wczytaj dokument zakupu", "1"}, std::tuple{"dajFADOK", u"Wczytaj z dokumentu sprzedaży", "2"}}) {
        const QString orderOption = QStringLiteral("Order ") + QString::fromUtf16(caption);
        core::RegParProgSave(orderOption, QStringLiteral("5"));
        QWidget *picker = window().windows().create(QString::fromLatin1(name), &window());
        ASSERT_NE(dynamic_cast<shell::Picker *>(picker), nullptr) << name;
        EXPECT_EQ(window().windows().find(QString::fromLatin1(name)), picker) << name;
        EXPECT_EQ(window().windows().create(QString::fromLatin1(name), &window()), picker) << "one while it is loaded";
        picker->show();
        QStringList offered;
        window().setPopupExec([&offered](QMenu *menu, const QPoint &) {
            for (QAction *item : menu->actions()) {
                if (!item->isVisible() || item->isSeparator())
                    continue;
                offered << item->text();
                if (item->text().startsWith(QStringLiteral("Zapamiętaj wygląd okna")))
                    item->trigger();
            }
        });
        dialogs.queue(ui::Button::No);
        dialogs.queue(ui::Button::Ok);
        pressKey(picker, Qt::Key_Menu);
        window().setPopupExec({});
        EXPECT_EQ(offered, (QStringList{"&Znajdź...", "&Filtr...", "Zapamiętaj wygląd okna..."})) << name;
        EXPECT_EQ(core::RegParProgRead(orderOption, QString()), QString::fromLatin1(standard)) << name;
        picker->close();
    }
}

}  // namespace
}  // namespace kv::app
