#include "platform/ui/dialogs.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/scripted_dialogs.h"

#include "support/file_opens.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kv::ui;
using Kind = ScriptedDialogs::Kind;

namespace {

// ---- the scripted service ----

TEST(ScriptedDialogsTest, AnswersInOrderAndRecordsWhatWasShown)
{
    // The five answers are queued in the order of the five calls that follow. A text serves an
    // input box as well as a file chooser, and a cancel serves the folder chooser, which then
    // returns nullopt.
    ScriptedDialogs d;
    d.queue(Button::No);
    d.queueText(QStringLiteral("Firma 2"));
    d.queueText(QStringLiteral("/dane/firma.db"));
    d.queueCancel();
    d.queue(Button::Retry);

    EXPECT_EQ(d.message(QStringLiteral("Aby zmienić nazwę bazy wymagane jest zamknięcie wszystkich okien "
                                       "programu. Zamknąć okna i kontynuować?"),
                        QStringLiteral("Komunikat"), Buttons::YesNo, Icon::Question, Button::No),
              Button::No);
    EXPECT_EQ(d.inputText(QStringLiteral("Podaj nazwę bazy danych"), QStringLiteral("Zmiana nazwy bazy danych"),
                          QStringLiteral("Firma 1")),
              QStringLiteral("Firma 2"));
    EXPECT_EQ(d.openFileName(QStringLiteral("Wskaż bazę danych programu Korvelin"), QStringLiteral("/dane"),
                             QStringLiteral("*.db"), QStringLiteral("Baza danych (*.db)|*.db")),
              QStringLiteral("/dane/firma.db"));
    EXPECT_EQ(d.folder(QStringLiteral("Folder archiwum"), QStringLiteral("/dane/archiwum")), std::nullopt);
    EXPECT_EQ(d.message(QStringLiteral("Plik zajęty."), QString(), Buttons::RetryCancel, Icon::Warning,
                        std::nullopt),
              Button::Retry);

    // Nothing left over and no problem noted: each queued answer was taken by a call of a fitting
    // kind. The size is asserted because the lines below index into the record.
    EXPECT_EQ(d.pending(), 0);
    EXPECT_TRUE(d.problems().isEmpty()) << d.problems().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.shown().size(), 5);

    const ScriptedDialogs::Shown &question = d.shown()[0];
    EXPECT_EQ(question.kind, Kind::Message);
    EXPECT_EQ(question.title, QStringLiteral("Komunikat"));
    EXPECT_EQ(question.buttons, Buttons::YesNo);
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.defaultButton, Button::No);
    EXPECT_TRUE(question.scripted);

    const ScriptedDialogs::Shown &input = d.shown()[1];
    EXPECT_EQ(input.kind, Kind::Input);
    EXPECT_EQ(input.text, QStringLiteral("Podaj nazwę bazy danych"));
    EXPECT_EQ(input.defaultText, QStringLiteral("Firma 1"));

    // A chooser's proposed name or pattern is recorded in defaultText, the same field that holds
    // the initial text of an input box.
    const ScriptedDialogs::Shown &open = d.shown()[2];
    EXPECT_EQ(open.kind, Kind::OpenFile);
    EXPECT_EQ(open.folder, QStringLiteral("/dane"));
    EXPECT_EQ(open.defaultText, QStringLiteral("*.db"));
    EXPECT_EQ(open.filter, QStringLiteral("Baza danych (*.db)|*.db"));

    EXPECT_EQ(d.shown()[3].kind, Kind::Folder);
    EXPECT_EQ(d.shown()[3].answer, std::nullopt);
    EXPECT_TRUE(d.shown()[3].scripted);

    EXPECT_EQ(d.last().defaultButton, Button::Retry);  // no default given: the first button
    // messages() keeps the texts of message boxes only, in call order. The input box and the two
    // choosers shown in between are left out.
    EXPECT_EQ(d.messages(), (QStringList{question.text, QStringLiteral("Plik zajęty.")}));
}

TEST(ScriptedDialogsTest, WithoutAnAnswerEnterIsPressedAndTheTestIsTold)
{
    // The queue stays empty throughout. A message then returns its default button and an input box
    // its initial text, while a save chooser counts as cancelled. Each of the four calls also
    // notes a problem and reaches the handler.
    ScriptedDialogs d;
    QList<Kind> told;
    d.onUnanswered([&](const ScriptedDialogs::Shown &s) { told.append(s.kind); });

    EXPECT_EQ(d.message(QStringLiteral("Usunąć?"), QString(), Buttons::YesNoCancel, Icon::Question, Button::Cancel),
              Button::Cancel);
    EXPECT_EQ(d.message(QStringLiteral("Gotowe."), QString(), Buttons::Ok, Icon::Information, Button::No),
              Button::Ok);  // a default outside the set falls back to the first button
    EXPECT_EQ(d.inputText(QStringLiteral("Nazwa"), QString(), QStringLiteral("Firma 1")), QStringLiteral("Firma 1"));
    // The proposed firma.db is not taken as the answer: without a script a chooser gives nullopt,
    // unlike the input box above.
    EXPECT_EQ(d.saveFileName(QStringLiteral("Zapisz bazę"), QString(), QStringLiteral("firma.db"), QString()),
              std::nullopt);

    EXPECT_EQ(told, (QList<Kind>{Kind::Message, Kind::Message, Kind::Input, Kind::SaveFile}));
    ASSERT_EQ(d.problems().size(), 4);
    // The problem carries the text of the question, so a failing test can tell which dialog had no
    // answer.
    EXPECT_TRUE(d.problems()[0].contains(QStringLiteral("Usunąć?")));
    for (const ScriptedDialogs::Shown &s : d.shown())
        EXPECT_FALSE(s.scripted);
}

TEST(ScriptedDialogsTest, AnswerOfTheWrongKindStaysQueued)
{
    // One Yes is queued and offered to three calls. The input box cannot use a button and returns
    // its empty initial text; OK / Cancel has no Yes and returns its first button. Each of the two
    // notes a problem, and only the Yes / No box takes the answer.
    ScriptedDialogs d;
    d.queue(Button::Yes);
    EXPECT_EQ(d.inputText(QStringLiteral("Nazwa"), QString(), QString()), QString());
    EXPECT_EQ(d.message(QStringLiteral("Zapisać?"), QString(), Buttons::OkCancel, Icon::Question, std::nullopt),
              Button::Ok);  // "Tak" is not offered by OK / Anuluj: the default, and still queued
    EXPECT_EQ(d.pending(), 1);
    // The default here is No, so a Yes can only have come from the queue. The problem count stays
    // at two because this call was answered.
    EXPECT_EQ(d.message(QStringLiteral("Zapisać?"), QString(), Buttons::YesNo, Icon::Question, Button::No),
              Button::Yes);
    EXPECT_EQ(d.pending(), 0);
    EXPECT_EQ(d.problems().size(), 2);

    // clear() drops the record of dialogs and the problems together.
    d.clear();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_TRUE(d.problems().isEmpty());
}

// ---- the stand-in without windows ----

TEST(NoWindowDialogsTest, AnswersAsEnterOrCancelWithoutAWindow)
{
    NoWindowDialogs none;
    // Nothing waits on a window: Enter's answer, or cancelled.
    EXPECT_EQ(none.message(QStringLiteral("t"), QString(), Buttons::YesNo, Icon::Question, Button::No), Button::No);
    // With no default given, the first button of the set stands for Enter.
    EXPECT_EQ(none.message(QStringLiteral("t"), QString(), Buttons::OkCancel, Icon::None, std::nullopt), Button::Ok);
    // The initial text "x" is not returned. Here an input box counts as cancelled, whereas the
    // scripted double without an answer gives the initial text back.
    EXPECT_FALSE(none.inputText(QStringLiteral("p"), QString(), QStringLiteral("x")).has_value());
    EXPECT_FALSE(none.inputPassword(QStringLiteral("p"), QString()).has_value());
    EXPECT_FALSE(none.openFileName(QString(), QString(), QString(), QString()).has_value());
    EXPECT_FALSE(none.folder(QString(), QStringLiteral("/tmp")).has_value());
}

// ---- buttons and filters ----

TEST(ButtonsTest, SetsDefaultsAndPolishCaptions)
{
    // The order within a set matters as well as its content, since the first button is the one
    // defaultButtonOf falls back to.
    EXPECT_EQ(buttonList(Buttons::AbortRetryIgnore), (QList<Button>{Button::Abort, Button::Retry, Button::Ignore}));
    EXPECT_EQ(buttonList(Buttons::YesNoCancel), (QList<Button>{Button::Yes, Button::No, Button::Cancel}));
    EXPECT_EQ(defaultButtonOf(Buttons::YesNo, Button::No), Button::No);
    EXPECT_EQ(defaultButtonOf(Buttons::YesNo, std::nullopt), Button::Yes);
    // OK is not part of Retry / Cancel, so the requested default is dropped for the first button,
    // Retry. The same happens when none is requested.
    EXPECT_EQ(defaultButtonOf(Buttons::RetryCancel, Button::Ok), Button::Retry);

    // These captions are plain. The & that marks an access letter, as in "&Nie", shows up only on
    // the buttons of the Qt message box tested further down.
    const QStringList captions{buttonText(Button::Ok), buttonText(Button::Cancel), buttonText(Button::Yes),
                               buttonText(Button::No), buttonText(Button::Retry), buttonText(Button::Abort),
                               buttonText(Button::Ignore)};
    EXPECT_EQ(captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Anuluj"), QStringLiteral("Tak"),
                                     QStringLiteral("Nie"), QStringLiteral("Ponów"), QStringLiteral("Przerwij"),
                                     QStringLiteral("Ignoruj")}));
}

// One filter string and the Qt name filters it must turn into. The input alternates description
// and pattern, parted by |, with several patterns of one entry parted by a semicolon.
struct FilterCase {
    const char *filter;
    QStringList expected;
};

class NameFiltersTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFiltersTest, Converts)
{
    EXPECT_EQ(nameFilters(QString::fromUtf8(GetParam().filter)), GetParam().expected);
}

// In "Obrazy|*.jpg;*.gif|Tekst (*.txt)|*.txt" the four parts make two entries. The first
// description names no pattern, so "(*.jpg *.gif)" is added with a space for the semicolon; the
// second already names its own and gets no second copy. Brackets that hold something else, as in
// "Taśma (62mm)", stay and the pattern follows them. An empty string gives an empty list, not a
// list with one empty filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFiltersTest,
    ::testing::Values(
        FilterCase{"Baza danych MS Access (*.mdb)|*.mdb", {QStringLiteral("Baza danych MS Access (*.mdb)")}},
        FilterCase{"Wszystkie pliki (*.*)|*.*", {QStringLiteral("Wszystkie pliki (*)")}},
        FilterCase{"Obrazy|*.jpg;*.gif|Tekst (*.txt)|*.txt",
                   {QStringLiteral("Obrazy (*.jpg *.gif)"), QStringLiteral("Tekst (*.txt)")}},
        FilterCase{"Obrazy (*.jpg;*.gif)|*.jpg;*.gif", {QStringLiteral("Obrazy (*.jpg *.gif)")}},
        FilterCase{"Taśma (62mm)|*.lbl", {QStringLiteral("Taśma (62mm) (*.lbl)")}},
        FilterCase{"Pliki PDF (*.pdf)", {QStringLiteral("Pliki PDF (*.pdf)")}},  // already a Qt filter
        FilterCase{"", {}}));

// ---- the Qt service, answered by clicking ----

// Runs `act` on the modal dialog once it is shown (the dialog's own event loop runs the timer).
void whenModalShown(std::function<void(QWidget *)> act)
{
    // The timer has no parent and deletes itself. It polls every 10 ms and gives up after 500
    // ticks without a dialog, about five seconds, in which case `act` never runs.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), tries = 0]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal || ++tries > 500) {
            // Stopped before `act` is called, so that `act` runs once even if it spins an event
            // loop of its own. The deletion is deferred because the running lambda, with `act`
            // inside it, belongs to this timer's connection.
            timer->stop();
            timer->deleteLater();
            if (modal)
                act(modal);
        }
    });
    timer->start();
}

TEST(QtDialogServiceTest, MessageBoxShowsPolishButtonsAndReportsTheClickedOne)
{
    QtDialogService service;
    QStringList captions;
    QString defaultCaption;
    QString text;
    // Everything is read before the click, because the click ends the box and lets message()
    // return. Looking for "&Nie" also proves that the button has an access letter.
    whenModalShown([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            captions.append(b->text());
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("&Nie"))
                b->click();
        }
    });
    const Button answer = service.message(QStringLiteral("Kontynuować? <b>nie HTML</b>"), QStringLiteral("Komunikat"),
                                          Buttons::YesNoCancel, Icon::Question, Button::Cancel);
    // The default is Cancel, so a No can only come from the clicked button.
    EXPECT_EQ(answer, Button::No);
    // The tags must arrive in the box unaltered, neither escaped nor stripped.
    EXPECT_EQ(text, QStringLiteral("Kontynuować? <b>nie HTML</b>"));
    // Sorting makes the check independent of the order in which the box lists its buttons. The &
    // sorts before letters, which puts "Anuluj" last.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Nie"), QStringLiteral("&Tak"), QStringLiteral("Anuluj")}));
    EXPECT_EQ(defaultCaption, QStringLiteral("Anuluj"));
}

// A question asked while no window is active (the login dialog has just closed) stands over the
// program's main window, not in the middle of the screen.
TEST(QtDialogServiceTest, ABoxAskedWithNoActiveWindowStandsOverTheMainWindow)
{
    QMainWindow main;
    main.show();
    // Showing the main window may have made it active, which would make the test pass for the
    // wrong reason. The assertion secures the starting point.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget *owner = nullptr;
    // The parent has to be read while the box exists. What message() answers does not matter here,
    // so its result is ignored.
    whenModalShown([&owner](QWidget *w) {
        owner = w->parentWidget();
        w->close();
    });
    QtDialogService service;
    service.message(QStringLiteral("Dodać bazę: firma do podręcznej listy baz?"), QString(), Buttons::YesNo,
                    Icon::Question, Button::Yes);
    EXPECT_EQ(owner, &main);
}

// A dialog stands over the window that asks, so that the window manager keeps that window and
// the windows over it in front: an editor its picker made ask, a question that follows another
// before the desktop made a window active again; a modal window of another stands in the way.
TEST(QtDialogServiceTest, ADialogStandsOverTheWindowThatAsks)
{
    QMainWindow main;
    main.show();
    // Two windows belong to the main window, and the editor belongs to the picker. All are shown,
    // since a window that is hidden is passed over as owner.
    QWidget letter(&main, Qt::Window);
    QWidget picker(&main, Qt::Window);
    QWidget editor(&picker, Qt::Dialog);
    for (QWidget *w : {&letter, &picker, &editor})
        w->show();
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(dialogOwner(), &picker);
    // The question after it, once the first closed and before another window is active.
    QApplication::setActiveWindow(nullptr);
    // Nothing is active now, yet the answer stays with the picker instead of dropping back to the
    // main window.
    EXPECT_EQ(dialogOwner(), &picker);
    {
        // While this object lives, the editor is the owner, even when the picker is made active
        // again two lines below. The inner block ends its lifetime before the last check.
        const AskingWindow asking(editor);
        EXPECT_EQ(dialogOwner(), &editor);
        QApplication::setActiveWindow(&picker);
        EXPECT_EQ(dialogOwner(), &editor);
        // A visible modal window comes before the asking window, even though it hangs on the
        // letter and has nothing to do with the editor.
        QDialog modal(&letter);
        modal.setModal(true);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        EXPECT_EQ(dialogOwner(), &modal);
        // The asking object is still in scope but its window is hidden, so it no longer counts and
        // the active picker is used.
        modal.hide();
        editor.hide();
        QApplication::setActiveWindow(&picker);
        EXPECT_EQ(dialogOwner(), &picker) << "an editor gone from the screen";
    }
    // Now neither the active window nor the earlier owner can serve. The letter is still on the
    // screen but is not chosen; the answer is the main window.
    picker.hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(dialogOwner(), &main) << "the window the last dialog stood over is gone from the screen";
}

// A letter key answers the box: the underlined letter of each answer, Esc for Cancel.
TEST(QtDialogServiceTest, MessageBoxIsAnsweredFromTheKeyboard)
{
    struct KeyCase {
        Buttons buttons;
        Qt::Key key;
        Button expected;
    };
    // Przerwij and Ponów both begin with P, so Ponów answers to its second letter, O. The other
    // answers use their first letter, and Escape reaches Cancel without one.
    const KeyCase cases[] = {
        {Buttons::YesNoCancel, Qt::Key_N, Button::No},
        {Buttons::YesNoCancel, Qt::Key_T, Button::Yes},
        {Buttons::YesNoCancel, Qt::Key_Escape, Button::Cancel},
        {Buttons::AbortRetryIgnore, Qt::Key_P, Button::Abort},
        {Buttons::AbortRetryIgnore, Qt::Key_O, Button::Retry},
        {Buttons::AbortRetryIgnore, Qt::Key_I, Button::Ignore},
    };
    QtDialogService service;
    for (const KeyCase &c : cases) {
        whenModalShown([key = c.key](QWidget *w) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // The key goes to the box itself, without Alt and without regard to which button has
            // the focus. It is delivered at once, so the box may be answered before the timer
            // below starts; that timer is bound to the box and lapses when the box is destroyed.
            QApplication::sendEvent(w, &press);
            // A key that answers nothing must fail the case, not hang it.
            QTimer::singleShot(3000, w, [w] { w->close(); });
        });
        EXPECT_EQ(service.message(QStringLiteral("Zapisać zmiany?"), QString(), c.buttons, Icon::Question, std::nullopt),
                  c.expected)
            << "key " << c.key;
    }
}

TEST(QtDialogServiceTest, InputBoxGivesTheTextOrNothingWhenCancelled)
{
    QtDialogService service;
    whenModalShown([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("Firma łódzka"));
        dialog->accept();
    });
    EXPECT_EQ(service.inputText(QStringLiteral("Podaj nazwę bazy danych"), QStringLiteral("Zmiana nazwy"),
                                QStringLiteral("Firma 1")),
              QStringLiteral("Firma łódzka"));

    whenModalShown([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        // Text is entered before the rejection, to show that cancelling discards it and gives
        // nullopt, not an empty or half-typed string.
        dialog->setTextValue(QStringLiteral("wpisane"));
        dialog->reject();
    });
    EXPECT_EQ(service.inputText(QStringLiteral("Podaj nazwę bazy danych"), QString(), QString()), std::nullopt);
}

// An input box shows its prompt as written, even where it names something a user stored that
// looks like HTML; Qt loads no picture it names.
TEST(QtDialogServiceTest, AnInputBoxShowsItsPromptAsWrittenAndLoadsNoPicture)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("obraz.png"));
    // The picture must really exist, and the watch must be running before any box is built.
    // Otherwise "not opened" at the end would prove nothing.
    ASSERT_TRUE(kv::test::writePicture(picture));
    const QString prompt = QStringLiteral("Nowa nazwa dla <img src=\"%1\"><b>Biuro</b>:").arg(picture);
    kv::test::FileOpens opens(picture);
    ASSERT_TRUE(opens.watching());
    QtDialogService service;
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "text");
        QString shown;
        whenModalShown([&shown](QWidget *w) {
            // Grabbing the box makes it lay out and paint itself, the point at which a label that
            // took the prompt for rich text would fetch its picture.
            w->grab();
            for (const QLabel *label : w->findChildren<QLabel *>())
                shown += label->text();
            w->close();
        });
        if (password)
            service.inputPassword(prompt, QString());
        else
            service.inputText(prompt, QString(), QString());
        // The texts of all labels are joined, so this fails if the prompt was escaped or cut, and
        // also if another label shows text of its own.
        EXPECT_EQ(shown, prompt);
        EXPECT_FALSE(opens.opened());
    }
}

// A chooser starts in the folder it is given on the name it is given, whether a file of that name
// is there or not; a pattern names no file.
TEST(QtDialogServiceTest, AChooserStartsOnTheNameItIsGiven)
{
    QTemporaryDir dir;
    // Only raport.pdf is created, and it stays empty. nowy.pdf is left absent, so the cases cover
    // a name with a file behind it and one without.
    QFile existing(dir.filePath(QStringLiteral("raport.pdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The name passed in and what the name field must then show. "*.pdf" is a pattern, so the
    // field has to stay empty.
    const struct {
        QString name;
        QString proposed;
    } cases[] = {
        {QStringLiteral("raport.pdf"), QStringLiteral("raport.pdf")},
        {QStringLiteral("nowy.pdf"), QStringLiteral("nowy.pdf")},
        {QStringLiteral("*.pdf"), QString()},
    };
    QtDialogService service;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString folder;
        // A marker for a callback that never ran. Without it the "*.pdf" case, which expects an
        // empty field, would pass even if no dialog had appeared.
        QString proposed = QStringLiteral("(nie pokazano)");
        whenModalShown([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            folder = dialog->directory().absolutePath();
            // "fileNameEdit" is the object name of the line edit inside Qt's own file dialog. A
            // native dialog of the platform has no such child, so the service must show the Qt one
            // for this lookup to work.
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        EXPECT_EQ(service.saveFileName(QStringLiteral("Zapisz"), dir.path(), c.name, QString()), std::nullopt);
        EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
        EXPECT_EQ(proposed, c.proposed);
    }
}

}  // namespace
