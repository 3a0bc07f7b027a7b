// The purchase document editor over a company database: its layout for the register, the changed
// flag, the rate grid, the seller, the save and the openers' commands.
#include "core/clock.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/karzadok.h"
#include "registers/purchase/windows.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvnumber.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"
#include "support/file_opens.h"
#include "support/stand_in_scanner.h"

#include "purchase_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace kv::registers::test {
namespace {

// Types by key events rather than setText, so a line edit takes the user's path: QLineEdit emits
// textEdited for keys but not for setText. The key code is 0 because the character travels in the
// event's text.
void type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

TEST(ZakEditorLayout, RowsAndHeightFollowTheRegistersOptions)
{
    // The height depends on the combination, not on a sum of parts: for "V" the base is 6000,
    // termin alone gives 6550 and stawki alone 7500, but both together give 8800, with or without
    // w1 and w2.
    struct Case {
        const char *rodzaj;
        bool termin, stawki, w1, w2;
        int height;
    };
    for (const Case c : {Case{"V", false, false, false, false, 6000}, Case{"R", false, false, false, false, 5800},
                         Case{"V", false, false, false, true, 6650}, Case{"O", false, false, true, false, 6600},
                         Case{"V", false, true, false, false, 7500}, Case{"V", true, false, false, false, 6550},
                         Case{"V", false, true, true, false, 8150}, Case{"R", true, false, false, true, 7200},
                         Case{"V", true, true, true, true, 8800}, Case{"V", true, true, false, false, 8800}}) {
        const ZakEditorLayout l = zakEditorLayout(QString::fromLatin1(c.rodzaj), c.termin, c.stawki, c.w1, c.w2, false);
        EXPECT_EQ(l.height, c.height) << c.rodzaj << c.termin << c.stawki << c.w1 << c.w2;
        EXPECT_EQ(l.saleDate, QString::fromLatin1(c.rodzaj) != u"R");
    }
}

// Keeps what the editor works with for the length of a test: the chosen register, the window
// registry and the lists that note its callbacks. A test calls open(), acts on the widgets, then
// reads those lists and the tables.
class DokZadokTest : public ZakFixture {
protected:
    core::Clock clock;
    DokZadokTest()
    {
        d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2024)"));
        // The tests address these rates by grid row: 23 % is row 0, 8 % is row 1.
        d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
        d.execute(QStringLiteral("INSERT INTO swwal (Indwal) VALUES ('PLN'), ('EUR')"));
        // Register 1 starts at this department (Startkom = 1 below), so this address ticks the
        // notify box and receives the notice of a saved document.
        d.execute(QStringLiteral("UPDATE swkom SET EMail = 'ksiegowosc@firma.pl' WHERE Indkom = 1"));
        d.execute(QStringLiteral("UPDATE swrza SET NumSzablon = 'Numer/Miesiąc/Rok[4]', Startkom = 1 WHERE Indrza = 1"));
        choose(1, QStringLiteral("EUR"), false);
    }
    // The editor holds pointers to the clock, the state and the database, so it has to go before
    // the members and the base class do. The QPointer is null if the window was deleted earlier,
    // which avoids a second delete.
    ~DokZadokTest() override
    {
        if (editor)
            delete editor.data();
    }

    // Copies the stored register into the working state the editor reads, so a test that updates
    // swrza calls this afterwards. The register must exist. The currency and its freedom to change
    // come from the caller, not from the table.
    void choose(qint32 id, const QString &currency, bool free)
    {
        shell::PurchaseRegister &z = state.ZakRejestr;
        db::Recordset rs =
            d.openRecordset(QStringLiteral("SELECT rodzaj, StawkiVAT, termin, Dokumenty, NumAuto, NumEdycja, nazwa FROM swrza WHERE Indrza = ?"), {id});
        z.Indrza = id;
        z.rodzaj = rs.field(0).toString();
        z.StawkiVAT = rs.field(1).toInt() != 0;
        z.termin = rs.field(2).toInt() != 0;
        z.Dokumenty = rs.field(3).toString();
        z.NumAuto = rs.field(4).toInt() != 0;
        z.NumEdycja = rs.field(5).toInt() != 0;
        z.nazwa = rs.field(6).toString();
        z.Indwal = currency;
        z.WalutaDomyslna = free;
    }

    ZakEditorServices services()
    {
        ZakEditorServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.title = QStringLiteral("Korvelin");
        s.state = &state;
        s.userSymbol = [] { return QStringLiteral("AD"); };
        clock.setMoment(QDateTime(QDate(2024, 3, 20), QTime(9, 5)));
        s.clock = &clock;
        s.option = [this](const QString &name, const QString &fallback) { return name == u"Nie zamykaj" ? keepOpen : fallback; };
        s.refreshList = [this](const QString &opcja, const QString &number, const QDate &) { refreshed << opcja + u' ' + number; };
        s.errorShow = [this](const QString &procedure) { errors << procedure; };
        s.notify = [this](const ZakNoticeFields &f) { notices << f.address; };
        s.makeWindow = [this](const QString &name, QWidget *owner) { return windows.create(name, owner); };
        s.scanAvailable = [this] { return bool(windows.factory(QStringLiteral("dlgScaner"))); };
        s.attachmentMenu.menu = [this] { return &attachmentPopup; };
        // Notes the labels instead of popping the menu up, so no test waits for a user to close
        // it. A disabled item is marked, as in "Usun (off)".
        s.attachmentMenu.show = [this](QMenu *menu, const QPoint &) {
            for (QAction *a : menu->actions())
                popups << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        };
        return s;
    }

    // The factory is registered first because the window is made by its name. A second call while
    // an editor is open reaches that same window, so the tests go on using the first pointer.
    // Running the events lets work posted during opening finish before the checks.
    dokZADOK *open(shell::EditorMode mode, const QString &number = {})
    {
        windows.registerWindow(QStringLiteral("dokZADOK"), [this](QWidget *owner) -> QWidget * { return new dokZADOK(services(), owner); });
        openPurchaseEditor(windows, nullptr, mode, number);
        editor = windows.findAs<dokZADOK>(QStringLiteral("dokZADOK"));
        QApplication::processEvents();
        return editor.data();
    }

    // Fills what a new document needs besides its amounts.
    void fill(dokZADOK *e)
    {
        e->WpiszSWKON(1);
        e->documentNumberBox()->setText(QStringLiteral("FV/500"));
        e->issueDateBox()->setValue(QDate(2024, 3, 18));
        e->subjectBox()->setEditText(QStringLiteral("Papier"));
        e->paymentFormBox()->setValue(1);
    }

    shell::WorkingState state;
    shell::WindowRegistry windows;
    // Turns null by itself when the window is deleted, so a test can check that the editor
    // survived a save.
    QPointer<dokZADOK> editor;
    QString keepOpen = QStringLiteral("1");
    QStringList refreshed, errors, notices;
    QMenu attachmentPopup;  // the main window's "mnuZrodlo"
    QStringList popups;     // the items of each pop-up shown
};

TEST_F(DokZadokTest, ANewDocumentIsLaidOutForItsRegisterAndComputesItsRates)
{
    dokZADOK *e = open(shell::EditorMode::New);
    ASSERT_TRUE(e);
    EXPECT_EQ(str(e->windowTitle()), "Dokument zakupu VAT [Nowy]");
    EXPECT_EQ(e->dateBox()->date(), QDate(2024, 3, 20));
    // The template set in the constructor, filled with the first number, the two-digit month and
    // the four-digit year.
    EXPECT_EQ(str(e->numberBox()->text()), "1/03/2024");
    EXPECT_FALSE(e->numberBox()->isEnabled());  // numbered by the register, not editable
    EXPECT_FALSE(e->termsRow()->isHidden());
    EXPECT_FALSE(e->rateGrid()->isHidden());
    EXPECT_TRUE(e->markersRow()->isHidden());
    EXPECT_EQ(str(e->currencyBox()->Value().toString()), "EUR");
    EXPECT_FALSE(e->currencyBox()->isEnabled());  // the register's own currency is locked
    EXPECT_TRUE(e->notifyBox()->isChecked());     // the start department has an address
    EXPECT_FALSE(e->changed());                   // the editor's own fills are no change

    // The user types the net of the first rate (23 %).
    e->rateGrid()->item(0, 0)->setText(QStringLiteral("1000"));
    // Column 0 is the net, 2 the tax and 3 the gross: 23 % of 1000 is 230, together 1230.
    EXPECT_EQ(str(e->rateGrid()->CellText(0, 2)), "230,00");
    EXPECT_EQ(str(e->rateGrid()->CellText(0, 3)), "1 230,00");
    e->rateGrid()->item(1, 0)->setText(QStringLiteral("100"));
    // The second row adds 100 + 8 = 108, and 1230 + 108 = 1338.
    EXPECT_EQ(str(e->grossTotalBox()->text()), "1 338,00");
    EXPECT_TRUE(e->changed());

    // Days and due date.
    e->issueDateBox()->setValue(QDate(2024, 3, 1));
    // 14 days after 1 March is 15 March. The link works both ways: the due date of 31 March set
    // below turns the days into 30.
    e->daysBox()->setEditText(QStringLiteral("14"));
    EXPECT_EQ(e->dueDateBox()->date(), QDate(2024, 3, 15));
    e->dueDateBox()->setValue(QDate(2024, 3, 31));
    EXPECT_EQ(str(e->daysBox()->currentText()), "30");
}

TEST_F(DokZadokTest, TypingMarksTheDocumentChangedAndClosingAsks)
{
    dokZADOK *e = open(shell::EditorMode::New);
    type(e->documentNumberBox(), QStringLiteral("FV/1"));
    EXPECT_TRUE(e->changed());
    // An answer is queued before the action that asks, since nobody is there to click. Cancel
    // makes closeWithQuestion return false and leaves the document as typed.
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(e->closeWithQuestion());
    EXPECT_EQ(str(dialogs.last().text), "Dokument: Faktura korygująca Nr 1/03/2024 został zmieniony. Zapisać zmiany?");

    // New again while the editor holds changes: its question comes first; Cancel keeps them.
    dialogs.queue(ui::Button::Cancel);
    open(shell::EditorMode::New);
    EXPECT_EQ(str(e->documentNumberBox()->text()), "FV/1");
    // One question came from closeWithQuestion and one from the second open; the first open had
    // nothing to ask about.
    EXPECT_EQ(dialogs.shown().size(), 2);
    // No gives up the typed number, and the same window starts again on an unchanged document.
    dialogs.queue(ui::Button::No);
    open(shell::EditorMode::New);
    EXPECT_FALSE(e->changed());
}

TEST_F(DokZadokTest, SavingANewDocumentRefreshesTheListAndClearsForTheNext)
{
    dokZADOK *e = open(shell::EditorMode::New);
    fill(e);
    e->rateGrid()->item(0, 0)->setText(QStringLiteral("1000"));
    ASSERT_TRUE(e->saveButton()->isEnabled());
    e->saveButton()->click();
    ASSERT_EQ(refreshed, QStringList{"Nowy 1/03/2024"}) << str(dialogs.messages().join(u'|')) << str(errors.join(u'|'));
    EXPECT_EQ(notices, QStringList{"ksiegowosc@firma.pl"});
    // Amounts are stored in ten-thousandths, so 1 230,00 is 12300000.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT WartBrutto FROM zadok WHERE Numer = '1/03/2024'")).toLongLong(), 12300000);
    // "Nie zamykaj": the editor stays, cleared, with the next number and the locked currency back.
    ASSERT_TRUE(editor);
    EXPECT_EQ(str(e->numberBox()->text()), "2/03/2024");
    EXPECT_TRUE(e->documentNumberBox()->text().isEmpty());
    EXPECT_TRUE(e->rateGrid()->CellText(0, 0).isEmpty());
    EXPECT_EQ(str(e->currencyBox()->Value().toString()), "EUR");
    EXPECT_EQ(e->dateBox()->date(), QDate(2024, 3, 20));
    EXPECT_FALSE(e->changed());
}

TEST_F(DokZadokTest, SkanujAttachesThePageOfTheScanningWindowRegisteredByName)
{
    const QString page = dir.file(QStringLiteral("skan.jpg"));
    QFile(page).open(QIODevice::WriteOnly);
    QStringList calls;
    // Registered before the editor opens, because scanAvailable answers yes only once this factory
    // exists, and the button below must be enabled.
    windows.registerWindow(QStringLiteral("dlgScaner"),
                           [&](QWidget *owner) -> QWidget * { return new kv::test::StandInScanner(owner, page, calls); });
    dokZADOK *e = open(shell::EditorMode::New);
    fill(e);
    e->rateGrid()->item(0, 0)->setText(QStringLiteral("1000"));
    auto *scan = e->findChild<QPushButton *>(QStringLiteral("cmdSkanerDodaj"));
    ASSERT_TRUE(scan && scan->isEnabled());
    // The name proposed to the scanner joins the register and both numbers, slashes turned into
    // dashes: 1, 1/03/2024 and FV/500 give zak1_1-03-2024_FV-500_s1.
    scan->click();
    // The window gets the proposed name before it shows; the page goes with the saved document.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("zak1_1-03-2024_FV-500_s1"), QStringLiteral("shown")}));
    e->saveButton()->click();
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT plik FROM dblnk WHERE tablica = 'ZADOK' AND Numer = '1/03/2024'"))
                    .toString()
                    .endsWith(u"skan.jpg"))
        << str(dialogs.messages().join(u'|'));
}

TEST_F(DokZadokTest, TheAttachmentListHasThePopUpMenuAndItsNamesChangeInPlace)
{
    // mid(9) drops "mnuZrodlo" and leaves "Usun", "Nazwa" and "Plik" as labels; the full name
    // stays as the object name, which identifies the action.
    for (const char *name : {"mnuZrodloUsun", "mnuZrodloNazwa", "mnuZrodloPlik"})
        attachmentPopup.addAction(QString::fromLatin1(name).mid(9))->setObjectName(QString::fromLatin1(name));
    dokZADOK *e = open(shell::EditorMode::New);
    fill(e);
    e->rateGrid()->item(0, 0)->setText(QStringLiteral("1000"));
    auto *files = e->findChild<QTreeWidget *>(QStringLiteral("lstZrodlo"));
    ASSERT_TRUE(files);
    const auto rightClick = [files] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), files->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(files->viewport(), &click);
    };
    rightClick();
    EXPECT_EQ(popups, (QStringList{"Usun (off)", "Nazwa", "Plik"})) << "nothing to remove yet";

    const QString file = dir.file(QStringLiteral("umowa.pdf"));
    QFile(file).open(QIODevice::WriteOnly);
    dialogs.queueText(file);
    e->ZrodloNowy();
    ASSERT_EQ(files->topLevelItemCount(), 1);
    popups.clear();
    rightClick();
    EXPECT_EQ(popups, (QStringList{"Usun", "Nazwa", "Plik"}));

    // "Zmień nazwę" opens the name of the chosen link for editing; the name typed is saved.
    files->setCurrentItem(files->topLevelItem(0));
    e->renameAttachment();
    EXPECT_NE(files->indexWidget(files->model()->index(0, 0)), nullptr) << "the name is open for editing";
    // Setting the item's text plays the end of the edit: the change goes from the item into
    // document(), and the save then writes it from there to dblnk.
    files->topLevelItem(0)->setText(0, QStringLiteral("Umowa najmu"));
    EXPECT_EQ(str(e->document().attachments.items.value(0).nazwa), "Umowa najmu");
    e->saveButton()->click();
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT nazwa FROM dblnk WHERE tablica = 'ZADOK' AND Numer = '1/03/2024'")).toString()),
              "Umowa najmu")
        << str(dialogs.messages().join(u'|'));
}

TEST_F(DokZadokTest, ADuplicateStartsAsANewDocumentWithoutApprovals)
{
    // The source is approved and belongs to another user, so a copy that carried approvals over
    // would show it.
    addDocument(1, QStringLiteral("1/03/2024"), {{"ZatwMer", "JK 01.03.2024 10:00"}, {"Indoso", "JK"}});
    addRate(1, QStringLiteral("1/03/2024"), QStringLiteral("23"), 10000000, 2300000);
    dokZADOK *e = open(shell::EditorMode::Duplicate, QStringLiteral("1/03/2024"));
    EXPECT_EQ(e->mode(), shell::EditorMode::Duplicate);
    EXPECT_EQ(str(e->windowTitle()), "Dokument zakupu VAT [Nowy]");
    EXPECT_EQ(str(e->numberBox()->text()), "2/03/2024");
    EXPECT_EQ(str(e->rateGrid()->CellText(0, 0)), "1 000,00");
    EXPECT_FALSE(e->approvalMeritBox()->isChecked());
    EXPECT_TRUE(e->approvalMeritBox()->isEnabled());
    EXPECT_TRUE(e->approvalMeritLabel()->text().isEmpty());
    // staryNumer ties the editor to a stored document: empty for a duplicate, "1/03/2024" when
    // that document is opened for editing below.
    EXPECT_TRUE(e->document().staryNumer.isEmpty());

    // A correction shows the stored document.
    dialogs.queue(ui::Button::No);
    open(shell::EditorMode::Edit, QStringLiteral("1/03/2024"));
    EXPECT_EQ(str(e->windowTitle()), "Dokument zakupu VAT [Poprawa]");
    EXPECT_EQ(str(e->approvalMeritLabel()->text()), "JK 01.03.2024 10:00");
    EXPECT_EQ(str(e->document().staryNumer), "1/03/2024");
}

// The approval stamps are shown as they were stored, even where they look like HTML; Qt loads no
// picture they name.
TEST_F(DokZadokTest, StoredApprovalStampsAreShownAsWrittenAndLoadNoPicture)
{
    const kv::test::PictureHere picture(dir.path());  // a stamp is short
    ASSERT_TRUE(picture.ready());
    const QString merit = QStringLiteral("<img src=o.png>JK");
    const QString payment = QStringLiteral("<b>AD</b><img src=o.png>");
    addDocument(1, QStringLiteral("1/03/2024"), {{"ZatwMer", merit}, {"ZatwZap", payment}, {"Indoso", "JK"}});
    addRate(1, QStringLiteral("1/03/2024"), QStringLiteral("23"), 10000000, 2300000);
    kv::test::FileOpens opens(picture.path());
    ASSERT_TRUE(opens.watching());
    dokZADOK *e = open(shell::EditorMode::Edit, QStringLiteral("1/03/2024"));
    // Drawing the window makes the labels lay out their text, which is when rich text would fetch
    // its picture; without it the check below could pass merely because nothing was painted.
    e->grab();
    // QLabel::text returns the string as set, whether it is drawn plain or rich. This line
    // therefore proves that the stamp is unaltered, and the next one that neither stamp was
    // rendered as HTML with its picture.
    EXPECT_EQ(e->approvalMeritLabel()->text(), merit);
    EXPECT_FALSE(opens.opened());
}

TEST_F(DokZadokTest, CurrencyAndNumberBoxFollowTheRegister)
{
    // Without a currency of its own: "PLN" open to change; numbering by hand: the box is editable.
    d.execute(QStringLiteral("UPDATE swrza SET NumAuto = 0, NumEdycja = 0 WHERE Indrza = 2"));
    // Comes after the update, because choose copies NumAuto and NumEdycja into the working state.
    choose(2, QStringLiteral("PLN"), true);
    dokZADOK *e = open(shell::EditorMode::New);
    EXPECT_EQ(str(e->windowTitle()), "Rachunek [Nowy]");
    EXPECT_EQ(str(e->currencyBox()->Value().toString()), "PLN");
    EXPECT_TRUE(e->currencyBox()->isEnabled());
    // Open for typing although NumEdycja is 0 too: that flag does not lock the box when the
    // register numbers nothing by itself.
    EXPECT_TRUE(e->numberBox()->isEnabled());
    EXPECT_TRUE(e->numberBox()->text().isEmpty());
    EXPECT_TRUE(e->rateGrid()->isHidden());
    // The box may be hidden itself or sit in a hidden row; isVisibleTo(e) covers the second case,
    // where the box's own flag says nothing.
    EXPECT_TRUE(e->saleDateBox()->isHidden() || !e->saleDateBox()->isVisibleTo(e));
}

}  // namespace
}  // namespace kv::registers::test
