/*
 * The tests drive the rich text window through its public members: they load a text, select
 * characters, run a command by name, key, button or menu action, and then read the document, the
 * toolbar or the RTF from Text(). Message and file dialogs go to a ScriptedDialogs object, whose
 * answers are queued before the command that asks and whose record tells what was shown. Each
 * fixture test starts with a new window and a new record, and further windows made inside a test
 * share that record. The field menu parser and the text length are checked without a window.
 */
#include "platform/richtext/frmrichbox.h"
#include "platform/db/file_reads.h"
#include "platform/richtext/rich_box_rules.h"
#include "platform/richtext/text_units.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv::richtext;
using kv::ui::ScriptedDialogs;

namespace {

// Entries are "group,text" pairs split by semicolons. Group 0 holds the menu names in order, so
// its first entry names the menu filled by group 1, its second the one filled by group 2, and so
// on.
const QString kTemplateMenu = QStringLiteral(
    "0,Upoważnienie;0,Kontrahent;0,Inne;"
    "1,UpowaznienieData;1,UpowaznienieDataWaznosci;1,UpowaznienieNumer;"
    "2,KontrahentPrzedstawiciel;2,KontrahentNIP;2,KontrahentNazwa;2,KontrahentAdres;"
    "3,DataAktualna;3,UzytkownikNazwa");

// Sends the key press straight to the target and returns once it is handled, with no key release
// after it. The event carries no text unless the caller gives one, which matters for keys that are
// to write a character.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            out.append(action->text());
    }
    return out;
}

// Selects characters [from, to) of the box.
void select(RichTextEdit *edit, int from, int to)
{
    // The cursor starts as a copy apart from the box, so the selection only takes effect with
    // setTextCursor(). The anchor stays at from, and a paragraph break counts as one position.
    QTextCursor cursor(edit->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// The order of the members matters: box is given dialogs when it is built, so dialogs must be
// constructed before it and destroyed after it.
class RichBoxTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    frmRichBox box{nullptr, dialogs, QStringLiteral("/dokumenty")};
};

// ---- the field menus ----

TEST(FieldMenuTest, EntriesByGroup)
{
    struct Case {
        QString definition;
        QStringList names;
        QStringList group1;
        QStringList dropDown;
    };
    // The last row names eight menus and expects seven, so a name past the seventh is dropped. It
    // has no fields, which leaves both field lists empty.
    const Case cases[] = {
        {QStringLiteral("0,A;1,x;1,y"), {QStringLiteral("A")}, {QStringLiteral("x"), QStringLiteral("y")},
         {QStringLiteral("x"), QStringLiteral("y")}},
        // short and empty entries, and groups that are no menu, are skipped
        {QStringLiteral(";;1;1,x;;9,z;a,b;"), {}, {QStringLiteral("x")}, {QStringLiteral("x")}},
        {QStringLiteral("0,1;0,2;0,3;0,4;0,5;0,6;0,7;0,8"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("6"), QStringLiteral("7")},
         {},
         {}},
    };
    for (const Case &c : cases) {
        const FieldMenu menu = parseFieldMenu(c.definition);
        EXPECT_EQ(menu.groupNames, c.names) << qPrintable(c.definition);
        // The lists of fields count from zero while the definition counts groups from one, so
        // fields[0] belongs to group 1.
        EXPECT_EQ(menu.fields[0], c.group1) << qPrintable(c.definition);
        EXPECT_EQ(menu.dropDown, c.dropDown) << qPrintable(c.definition);
    }
}

TEST_F(RichBoxTest, WithoutFieldMenusTheInsertCommandsAreOff)
{
    EXPECT_FALSE(box.mnuPola->isEnabled());
    EXPECT_FALSE(box.btnInsert->isEnabled());
    EXPECT_TRUE(box.mnuInsertList->actions().isEmpty());
    // An empty definition must leave the commands off, the same as never setting one.
    box.setRMenu(QString());
    EXPECT_FALSE(box.mnuPola->isEnabled());
}

TEST_F(RichBoxTest, TemplateFieldMenusNameTheirGroupsAndInsertFields)
{
    box.setRMenu(kTemplateMenu);
    EXPECT_TRUE(box.mnuPola->isEnabled());
    EXPECT_TRUE(box.btnInsert->isEnabled());
    const QStringList captions = {QStringLiteral("Upoważnienie"), QStringLiteral("Kontrahent"), QStringLiteral("Inne")};
    // The template names three groups. The menus after them stay hidden and keep their default
    // title with a one-based number, so index 3 is still "Wstaw grupa 4".
    for (int g = 0; g < kFieldGroups; ++g) {
        QMenu *group = box.mnuPolaGrupa[std::size_t(g)];
        EXPECT_EQ(group->menuAction()->isVisible(), g < 3) << g;
        if (g < 3)
            EXPECT_EQ(group->title(), captions.at(g));
        else
            EXPECT_EQ(group->title(), QStringLiteral("Wstaw grupa %1").arg(g + 1));
    }
    EXPECT_EQ(texts(box.mnuPolaGrupa[1]->actions()),
              (QStringList{QStringLiteral("KontrahentPrzedstawiciel"), QStringLiteral("KontrahentNIP"),
                           QStringLiteral("KontrahentNazwa"), QStringLiteral("KontrahentAdres")}));
    // the drop-down holds the fields alone, never the menu names
    const QStringList dropDown = texts(box.mnuInsertList->actions());
    // The three groups bring 3 + 4 + 2 = 9 fields; the three menu names are not among them.
    EXPECT_EQ(dropDown.size(), 9);
    EXPECT_FALSE(dropDown.contains(QStringLiteral("Upoważnienie")));
    EXPECT_EQ(dropDown.first(), QStringLiteral("UpowaznienieData"));

    box.setText(QStringLiteral("Pan XXX, w imieniu"));
    // Positions 4 to 7 are "XXX". The inserted field must replace the selection and gets an "@" in
    // front.
    select(box.rtfData, 4, 7);
    // Both indexes count from zero: the second group and its third field, KontrahentNazwa.
    box.mnuGrupa[1].at(2)->trigger();
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("Pan @KontrahentNazwa, w imieniu"));

    // With the cursor at the end and nothing selected, the drop-down entry appends its field
    // instead of replacing text.
    box.rtfData->moveCursor(QTextCursor::End);
    for (QAction *entry : box.mnuInsertList->actions()) {
        if (entry->text() == QLatin1String("KontrahentNazwa"))
            entry->trigger();
    }
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("Pan @KontrahentNazwa, w imieniu@KontrahentNazwa"));
}

TEST_F(RichBoxTest, GroupsWithoutNamesOrFieldsKeepTheirDesign)
{
    // The name comes after the fields here and still goes to the first menu, so the order of
    // entries of different groups does not matter. Group 3 has a field but no name, and that alone
    // keeps its menu hidden.
    box.setRMenu(QStringLiteral("1,a;1,b;3,c;0,Nazwana"));
    EXPECT_EQ(box.mnuPolaGrupa[0]->title(), QStringLiteral("Nazwana"));
    EXPECT_FALSE(box.mnuPolaGrupa[2]->menuAction()->isVisible());
    EXPECT_EQ(texts(box.mnuPolaGrupa[0]->actions()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    frmRichBox other(nullptr, dialogs, QString());
    // The first menu has a name but no fields and so keeps its placeholder entry "(brak)", while
    // the second takes "x" from group 2.
    other.setRMenu(QStringLiteral("0,Pusta;0,Druga;2,x"));
    EXPECT_EQ(texts(other.mnuPolaGrupa[0]->actions()), QStringList{QStringLiteral("(brak)")});
    EXPECT_EQ(texts(other.mnuPolaGrupa[1]->actions()), QStringList{QStringLiteral("x")});
}

// ---- accepting and cancelling ----

TEST_F(RichBoxTest, ATextOverTheLimitIsRefusedAndTheWindowStays)
{
    box.TextLength = 10;
    box.setText(QStringLiteral("12345678901"));
    box.cmdZapisz->click();
    EXPECT_FALSE(box.Zapisz);
    EXPECT_NE(box.result(), QDialog::Accepted);
    // A fatal check, because last() below needs a recorded dialog to read.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Przekroczony rozmiar tekstu. Do pola można wprowadzić tekst o "
                                                  "długości do 10 znaków. Edytowany tekst ma 11 znaków"));
    EXPECT_EQ(dialogs.last().icon, kv::ui::Icon::Information);
    EXPECT_TRUE(dialogs.last().title.isEmpty());

    // Exactly ten characters pass with a limit of ten, so the limit itself is still allowed.
    box.setText(QStringLiteral("1234567890"));
    box.cmdZapisz->click();
    EXPECT_TRUE(box.Zapisz);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    // The count is still one from the refusal above, so the accepted click showed no message.
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(RichBoxTest, WithoutALimitAnyLengthIsKept)
{
    // TextLength is left at its default here, which must mean no limit rather than a limit of
    // zero.
    box.setText(QString(5000, QLatin1Char('x')));
    box.cmdZapisz->click();
    EXPECT_TRUE(box.Zapisz);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(TextLengthTest, ParagraphBreaksCountAsCrLf)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("abc\nde"));
    // The document stores a paragraph break as one character, but the length counts two for it: 3
    // + 2 + 2 = 7.
    EXPECT_EQ(textLength(document), 7);
}

TEST_F(RichBoxTest, TheShellDialogFontComesBackAsMsSansSerif)
{
    // The closing \par ends the paragraph, which is why the plain text below has a line break
    // after "Tekst".
    box.setText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil MS Shell Dlg;}}\\f0 Tekst\\par}"));
    box.cmdZapisz->click();
    EXPECT_TRUE(box.Zapisz);
    EXPECT_TRUE(box.Text().contains(QStringLiteral("MS Sans Serif;")));
    EXPECT_FALSE(box.Text().contains(QStringLiteral("MS Shell Dlg")));
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("Tekst\n"));

    frmRichBox plain(nullptr, dialogs, QString());
    plain.setText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0 Tekst}"));
    // Taken after loading, so that the comparison shows only what accepting changes. A text
    // without the replaced font must come out unchanged.
    const QString before = plain.Text();
    plain.cmdZapisz->click();
    EXPECT_EQ(plain.Text(), before);
}

TEST_F(RichBoxTest, CancelEscAndTheCloseBoxLeaveZapiszFalse)
{
    box.setText(QStringLiteral("stary"));
    box.rtfData->insertPlainText(QStringLiteral("nowy "));
    box.cmdAnuluj->click();
    EXPECT_FALSE(box.Zapisz);
    EXPECT_EQ(box.result(), QDialog::Rejected);

    frmRichBox escaped(nullptr, dialogs, QString());
    escaped.show();
    // Esc is sent to the edit area and not to the window, so the test also covers the key's way
    // from there to closing the window.
    press(escaped.rtfData, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_FALSE(escaped.Zapisz);

    frmRichBox closed(nullptr, dialogs, QString());
    closed.show();
    closed.close();
    EXPECT_FALSE(closed.Zapisz);
}

TEST_F(RichBoxTest, TextThatIsNoRtfShowsAsPlainText)
{
    box.setText(QString());
    EXPECT_TRUE(box.rtfData->toPlainText().isEmpty());
    // Braces form groups in RTF. Text without an RTF start must keep them as ordinary characters.
    box.setText(QStringLiteral("zwykły {tekst}"));
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("zwykły {tekst}"));
    // Text() gives RTF even when plain text was set.
    EXPECT_TRUE(box.Text().startsWith(QStringLiteral("{\\rtf1")));
}

// ---- formatting commands ----

TEST_F(RichBoxTest, BoldOnAPartlyBoldSelectionMakesItAllBoldThenPlain)
{
    box.setText(QStringLiteral("{\\rtf1 ab{\\b cd}ef}"));
    // The text is "abcdef" with "cd" bold, so 1 to 5 selects "bcde". A mixed selection counts as
    // not bold, and the first command therefore turns bold on for all of it.
    select(box.rtfData, 1, 5);
    EXPECT_FALSE(box.toolButton(QStringLiteral("Bold"))->isChecked());
    box.WykonajPolecenie(QStringLiteral("Bold"));
    EXPECT_TRUE(box.rtfData->selectionLook().bold);
    EXPECT_TRUE(box.toolButton(QStringLiteral("Bold"))->isChecked());
    box.WykonajPolecenie(QStringLiteral("Bold"));
    EXPECT_FALSE(box.rtfData->selectionLook().bold);
    // Widened to the whole text.
    select(box.rtfData, 0, 6);
    EXPECT_FALSE(box.rtfData->selectionLook().bold);  // nothing of it is bold any more
}

TEST_F(RichBoxTest, KeysRunTheirCommands)
{
    box.setText(QStringLiteral("akapit"));
    select(box.rtfData, 0, 6);
    press(box.rtfData, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(box.rtfData->selectionLook().italic);
    // The selection is italic already, so the second key switches it off again and proves that it
    // runs the same toggle.
    press(box.rtfData, Qt::Key_I, Qt::ControlModifier);  // Ctrl+I as well as Ctrl+K
    EXPECT_FALSE(box.rtfData->selectionLook().italic);
    press(box.rtfData, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(box.rtfData->selectionLook().italic);
    press(box.rtfData, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(box.rtfData->selectionLook().alignment, Qt::AlignHCenter);
    EXPECT_TRUE(box.toolButton(QStringLiteral("Center"))->isChecked());

    press(box.rtfData, Qt::Key_P, Qt::ControlModifier);
    const QTextBlock block = box.rtfData->document()->begin();
    ASSERT_NE(block.textList(), nullptr);
    // The bullet moves the paragraph in by 200 twips.
    EXPECT_EQ(twipsFromUnits(block.blockFormat().leftMargin()), 200);
    EXPECT_TRUE(box.toolButton(QStringLiteral("Bullet"))->isChecked());

    press(box.rtfData, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(twipsFromUnits(box.rtfData->document()->begin().blockFormat().leftMargin()), 300);

    press(box.rtfData, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(box.rtfData->document()->begin().textList(), nullptr);
    // Removing the bullet takes back its own 200 twips and keeps the separate indent: 0 + 200 +
    // 100 - 200 = 100.
    EXPECT_EQ(twipsFromUnits(box.rtfData->document()->begin().blockFormat().leftMargin()), 100);

    // only with exactly the named modifier
    press(box.rtfData, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(box.rtfData->selectionLook().bold);
}

TEST_F(RichBoxTest, TabWritesATabAndCtrlTabLeavesTheText)
{
    box.show();
    // focusWidget() below reports the focus of the active window, so the box has to be shown and
    // active first.
    QApplication::setActiveWindow(&box);
    box.rtfData->setFocus();
    // The tab character is passed along because press() sends no text by itself.
    press(box.rtfData, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("\t"));
    press(box.rtfData, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), box.cmdZapisz);
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("\t"));
}

TEST_F(RichBoxTest, IndentLessOnAnUnindentedParagraphShowsNothing)
{
    box.setText(QStringLiteral("tekst"));
    box.WykonajPolecenie(QStringLiteral("Indent-"));
    // The margin stops at zero instead of going negative.
    EXPECT_EQ(box.rtfData->document()->begin().blockFormat().leftMargin(), 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(RichBoxTest, BulletsWrittenAndReadBackStayBullets)
{
    box.setText(QStringLiteral("pierwszy"));
    box.WykonajPolecenie(QStringLiteral("Bullet"));
    box.rtfData->moveCursor(QTextCursor::End);
    // textCursor() returns a copy, but the box's own cursor stands at the same place and moves
    // along with the inserted break, so "drugi" lands in the new paragraph.
    box.rtfData->textCursor().insertBlock();
    box.rtfData->insertPlainText(QStringLiteral("drugi"));
    const QString rtf = box.Text();
    box.setText(rtf);
    const QTextBlock first = box.rtfData->document()->begin();
    ASSERT_NE(first.textList(), nullptr);
    // Both paragraphs must belong to one list, not to two lists of one item each.
    EXPECT_EQ(first.next().textList(), first.textList());
    // Writing, reading and writing again must give the same RTF, otherwise a text would change
    // each time it is opened and saved.
    EXPECT_EQ(box.Text(), rtf);
}

TEST_F(RichBoxTest, TheToolbarFollowsTheSelection)
{
    // \fs counts half points, so \fs20 is size 10 and \fs40 is size 20. The text is "abcd", a
    // paragraph break at position 4, then a right-aligned "ef" at 5 to 7.
    box.setText(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}\\f0\\fs20 ab\\f1\\fs40 cd\\par\\qr\\f0 ef}"));
    select(box.rtfData, 0, 2);
    EXPECT_EQ(box.cmbFontName->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(box.cmbFontSize->currentText(), QStringLiteral("10"));
    // This step relies on the one before it, which put "Arial" and "10" into the combos.
    select(box.rtfData, 0, 4);  // mixed: the combos keep their texts
    EXPECT_EQ(box.cmbFontName->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(box.cmbFontSize->currentText(), QStringLiteral("10"));
    select(box.rtfData, 6, 7);
    EXPECT_TRUE(box.toolButton(QStringLiteral("Right"))->isChecked());
    select(box.rtfData, 0, 7);  // mixed alignment shows "Left"
    EXPECT_TRUE(box.toolButton(QStringLiteral("Left"))->isChecked());
}

TEST_F(RichBoxTest, FontBoxesApplyAChoiceOrATypedSizeOnEnter)
{
    EXPECT_EQ(box.cmbFontSize->count(), 33);
    EXPECT_EQ(box.cmbFontSize->itemText(32), QStringLiteral("72"));
    box.setText(QStringLiteral("tekst"));
    // Enter goes where the keyboard sends it: to the widget with the focus in the shown window
    // (the editable combo itself, not its line edit).
    box.show();
    box.activateWindow();
    QElapsedTimer waited;
    waited.start();
    // The window system activates a window in its own time, so events are processed until that has
    // happened. After 30 seconds the loop gives up and the check below fails the test.
    while (QApplication::activeWindow() != &box && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(QApplication::activeWindow(), &box);
    // The focus is set anew for each use, and the key goes to whatever widget really received it.
    // A failed ASSERT in here leaves only the lambda, and the test goes on after the call.
    const auto enterInSizeBox = [this] {
        box.cmbFontSize->setFocus();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        press(QApplication::focusWidget(), Qt::Key_Return);
    };
    select(box.rtfData, 0, 5);
    box.cmbFontSize->setEditText(QStringLiteral("15"));
    enterInSizeBox();
    // Selected again so that the reading covers the whole word whatever Enter did to the
    // selection.
    select(box.rtfData, 0, 5);
    EXPECT_EQ(box.rtfData->selectionLook().points, 15);
    EXPECT_FALSE(box.Zapisz);  // Enter in the box is not "Zapisz"
    EXPECT_TRUE(box.isVisible());

    // Text that is no number must leave the size at the 15 set before.
    box.cmbFontSize->setEditText(QStringLiteral("abc"));
    enterInSizeBox();
    select(box.rtfData, 0, 5);
    EXPECT_EQ(box.rtfData->selectionLook().points, 15);

    const int arial = box.cmbFontName->findText(QStringLiteral("Liberation Serif"));
    // findText() gives -1 where the font is not installed, and this part is then skipped.
    if (arial >= 0) {
        box.cmbFontName->setCurrentIndex(arial);
        // Changing the index from code does not emit activated(), which Qt keeps for a choice by
        // the user, so the test emits it itself.
        Q_EMIT box.cmbFontName->activated(arial);
        select(box.rtfData, 0, 5);
        EXPECT_EQ(box.rtfData->selectionLook().family, QStringLiteral("Liberation Serif"));
    }
}

// ---- the pop-up menu and the clipboard ----

TEST_F(RichBoxTest, PopupEditsAsPlainText)
{
    box.setText(QStringLiteral("{\\rtf1 {\\b gruby} tekst}"));
    // preparePopup() brings the enabled state of the entries up to date. No menu is opened here,
    // so the test calls it again after the selection or the clipboard has changed.
    box.preparePopup();
    EXPECT_FALSE(box.mnuKopiuj->isEnabled());
    EXPECT_FALSE(box.mnuUsun->isEnabled());

    box.mnuZaznacz->trigger();
    EXPECT_EQ(box.rtfData->textCursor().selectionStart(), 0);
    EXPECT_EQ(box.rtfData->textCursor().selectedText(), QStringLiteral("gruby tekst"));

    select(box.rtfData, 0, 5);
    box.preparePopup();
    EXPECT_TRUE(box.mnuKopiuj->isEnabled());
    box.mnuKopiuj->trigger();
    // The clipboard owns this object, so it is read at once, before the clipboard changes again.
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), QStringLiteral("gruby"));
    // The copied word is bold in the box, but only its plain text may reach the clipboard.
    EXPECT_FALSE(copied->hasHtml());
    box.preparePopup();
    EXPECT_TRUE(box.mnuWklej->isEnabled());

    box.mnuWytnij->trigger();
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral(" tekst"));

    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>obcy</b>"));
    html->setText(QStringLiteral("obcy"));
    // The clipboard takes ownership of the data, so the test does not delete it.
    QApplication::clipboard()->setMimeData(html);
    box.rtfData->moveCursor(QTextCursor::End);
    box.mnuWklej->trigger();
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral(" tekstobcy"));
    // The text is " tekstobcy", so 6 to 10 is the pasted word. The clipboard offered it in bold as
    // HTML too, and the plain look shows that the plain text was used.
    select(box.rtfData, 6, 10);
    EXPECT_FALSE(box.rtfData->selectionLook().bold);

    select(box.rtfData, 0, 1);
    box.mnuUsun->trigger();
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("tekstobcy"));
}

// ---- reading a file ----

TEST_F(RichBoxTest, FileReadsAnRtfFileAndLeavesTheTextOtherwise)
{
    QTemporaryDir dir;
    const QString rtfPath = dir.filePath(QStringLiteral("wzor.rtf"));
    QFile rtf(rtfPath);
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    // \'f3 is a byte in code page 1250, where it stands for "ó"; reading it gives "Wzór".
    rtf.write("{\\rtf1\\ansi\\ansicpg1250 Wz\\'f3r}");
    rtf.close();
    const QString textPath = dir.filePath(QStringLiteral("tekst.rtf"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name ends in .rtf but the content does not start as RTF, so the content has to decide.
    text.write("to nie jest RTF");
    text.close();

    box.setText(QStringLiteral("zostaje"));
    // The cancelled dialog still leaves its folder and filter in the record, which the next checks
    // read.
    dialogs.queueCancel();
    box.WykonajPolecenie(QStringLiteral("File"));
    EXPECT_EQ(dialogs.last().folder, QStringLiteral("/dokumenty"));
    EXPECT_EQ(dialogs.last().filter, QStringLiteral("Rich Text Format (*.rtf)|*.rtf"));
    // One file is no RTF and the other does not exist. Either way the text set before must
    // survive.
    for (const QString &path : {textPath, dir.filePath(QStringLiteral("brak.rtf"))}) {
        dialogs.queueText(path);
        box.WykonajPolecenie(QStringLiteral("File"));
    }
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("zostaje"));

    dialogs.queueText(rtfPath);
    box.WykonajPolecenie(QStringLiteral("File"));
    EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("Wzór"));
    EXPECT_TRUE(dialogs.problems().isEmpty());
}

// A named pipe nobody writes to, a device that never ends and a text larger than a text is let be
// are refused at once with a message naming the file; the text stays as it was.
TEST_F(RichBoxTest, FileRefusesAPipeADeviceAndATooLargeFileWithAMessage)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("potok.rtf"));
    // Opening a pipe for plain reading waits until someone opens it for writing, so a box that
    // tried this would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("duzy.rtf"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 ");
        // One byte over the limit is the smallest size that must be refused, and growing the file
        // this way avoids writing all of it.
        ASSERT_TRUE(file.resize(kv::db::kTextLimit + 1));  // sparse
    }
    const struct {
        QString path;
        kv::db::ReadStatus status;
    } cases[] = {
        {pipe, kv::db::ReadStatus::NotAFile},
        {QStringLiteral("/dev/zero"), kv::db::ReadStatus::NotAFile},
        {large, kv::db::ReadStatus::TooLarge},
    };
    box.setText(QStringLiteral("zostaje"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared before the answer is queued, so that messages() below holds the message of this
        // case alone.
        dialogs.clear();
        dialogs.queueText(c.path);
        box.WykonajPolecenie(QStringLiteral("File"));
        // The expected message is built by the same function, so this checks the path, the reason
        // and the limit, not the wording.
        EXPECT_EQ(dialogs.messages(), QStringList{kv::db::readFailureMessage(c.path, c.status, kv::db::kTextLimit)});
        EXPECT_EQ(box.rtfData->toPlainText(), QStringLiteral("zostaje"));
    }
}

// ---- the window ----

TEST_F(RichBoxTest, SizedAndPlacedAfterTheMainWindow)
{
    const QRect main(100, 50, 1400, 1000);
    frmRichBox placed(nullptr, dialogs, QString(), main);
    const QRect own = placed.geometry();
    // For a main window of height 1000 at top 50, the box is 900 high and starts at 50 + 50 = 100.
    EXPECT_EQ(own.height(), 900);
    EXPECT_EQ(own.top(), 100);
    EXPECT_GE(own.width(), 700);
    // The gap to the main window's right edge at 1500 is 5% of the box's own width. At a width of
    // 700 the gap is 35 and the left edge 1500 - 35 - 700 = 765.
    EXPECT_EQ(own.left() + own.width() + qRound(own.width() * 0.05), main.left() + main.width());
    EXPECT_EQ(placed.windowTitle(), QStringLiteral("Szablon"));
    EXPECT_FALSE(placed.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(RichBoxTest, TheToolbarCanBeHidden)
{
    EXPECT_TRUE(box.RTFTools());
    // isVisible() is true only inside a shown window, so without this the check before hiding
    // would fail.
    box.show();
    EXPECT_TRUE(box.toolbarRTF->isVisible());
    box.setRTFTools(false);
    EXPECT_FALSE(box.RTFTools());
    EXPECT_FALSE(box.toolbarRTF->isVisible());
    EXPECT_EQ(box.toolButton(QStringLiteral("Underline"))->toolTip(), QStringLiteral("Podkreślenie"));
}

}  // namespace
