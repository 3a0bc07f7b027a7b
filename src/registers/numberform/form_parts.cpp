/*
 * Builds the pages, rows and buttons of the register wizards and parameters dialogs, and holds the
 * checks that decide whether the user may go on. The builders give widgets their object names and
 * start values, place them in the caller's layout, stack or tabs and return plain pointers, while
 * Qt's parent widgets keep the ownership. applyWizardMove then shows the wizard's steps, finding a
 * page by its position in the stack, so pages must be added in the order of the name list it is
 * given. Apart from the dialog buttons, signals are left for the caller to connect.
 */
#include "registers/numberform/form_parts.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvupdown.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "registers/common/counted_register.h"
#include "registers/common/wizard_flow.h"
#include "registers/numberform/number_form.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::registers {

QCheckBox *namedBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QCheckBox(caption, parent);
    // applyWizardMove finds the control to focus by its object name, so a changed name must be
    // changed in the moves as well.
    b->setObjectName(name);
    return b;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

WizardButtons addWizardButtons(QWidget *wizard, QVBoxLayout *outer)
{
    auto *line = new QFrame(wizard);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, wizard);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    // A braced list is evaluated from left to right, so the calls also put the buttons into the
    // row in this order: back, next, cancel. Reordering the struct's fields would move the buttons
    // on the screen.
    const WizardButtons buttons{button(QStringLiteral("< &Wstecz"), QStringLiteral("cmdWstecz")),
                                button(QStringLiteral("Dalej >"), QStringLiteral("cmdDalej")),
                                button(QStringLiteral("Anuluj"), QStringLiteral("cmdAnuluj"))};
    buttons.next->setDefault(true);
    outer->addLayout(row);
    return buttons;
}

// Only the caption of the cancel button changes, so a click still does whatever the caller
// connected to it. Next stays hidden from here on, as applyWizardMove changes its caption but not
// its visibility; a later move could show Back again.
void showWizardEnd(const WizardButtons &buttons, QPlainTextEdit *endText, const QString &text)
{
    buttons.back->hide();
    buttons.next->hide();
    buttons.cancel->setText(QStringLiteral("Zamknij"));
    buttons.cancel->setDefault(true);
    endText->setPlainText(text);
}

WizardFrame addWizardFrame(QWidget *wizard, QVBoxLayout *outer, const QString &pictureColour, TitlePlace place)
{
    auto *body = new QHBoxLayout;
    auto *picture = new QFrame(wizard);
    picture->setObjectName(QStringLiteral("imgRysunek"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFixedWidth(120);
    // The colour goes into a style sheet as it stands, so it must be written the way style sheets
    // take it, as a name or a # code.
    picture->setStyleSheet(QStringLiteral("background-color: %1;").arg(pictureColour));
    body->addWidget(picture);
    auto *right = new QVBoxLayout;
    // The title is made whatever the place, and the two conditions below only decide on which side
    // of the pages it enters the layout. It starts empty and gets its text from applyWizardMove.
    const WizardFrame frame{wrappedLabel(QString(), wizard), new QStackedWidget(wizard)};
    frame.title->setObjectName(QStringLiteral("labTytul"));
    frame.title->setMinimumHeight(place == TitlePlace::AbovePages ? 48 : 40);
    if (place == TitlePlace::AbovePages)
        right->addWidget(frame.title);
    // The stretch of 1 gives spare height to the pages, and the title keeps to its own height, at
    // least 48 pixels above them or 40 below.
    right->addWidget(frame.pages, 1);
    if (place == TitlePlace::BelowPages)
        right->addWidget(frame.title);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    return frame;
}

namespace {

// A wizard page added to the stack, with its layout.
QWidget *stackPage(QStackedWidget *pages, const QString &name, QVBoxLayout *&layout)
{
    // The page has no parent until addWidget hands it to the stack, which then owns it. Its index
    // is the number of pages added before it, and applyWizardMove relies on that.
    QWidget *page = wizardPage(name, layout);
    pages->addWidget(page);
    return page;
}

}  // namespace

WizardStartChoice addWizardStartPage(QStackedWidget *pages)
{
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, QStringLiteral("pboxStart"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Wybierz co chcesz zrobić?"), p));
    // The radio buttons share the page as their parent, which is what makes Qt keep them
    // exclusive; checking one clears the others without a button group.
    const auto option = [&](const QString &caption, const QString &name) {
        auto *r = new QRadioButton(caption, p);
        r->setObjectName(name);
        l->addWidget(r);
        return r;
    };
    const WizardStartChoice choice{option(QStringLiteral("Utworzyć &nowy rejestr"), QStringLiteral("opNowy")),
                                   option(QStringLiteral("&Modyfikować parametry rejestru"), QStringLiteral("opModyfikuj")),
                                   option(QStringLiteral("&Usunąć rejestr"), QStringLiteral("opUsun"))};
    choice.create->setChecked(true);
    l->addStretch();
    return choice;
}

WizardNamePage addWizardNamePage(QStackedWidget *pages, const QString &caption, const QString &registersSql,
                                 const QString &slownik, db::Database *database)
{
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, QStringLiteral("pboxNowy"), l);
    WizardNamePage page{new QLineEdit(p), new controls::DrvList(p)};
    page.name->setObjectName(QStringLiteral("txtNazwa"));
    // The same limit stands in addRegisterNameRow, where the name is edited later. Change both
    // together, or a name accepted in one place would be cut in the other.
    page.name->setMaxLength(20);
    addCaptioned(l, caption, page.name, p);
    page.registers->setObjectName(QStringLiteral("lstRejestry"));
    // The list is only set up here. Refresh is not called, and refreshEach is the helper that
    // reads such lists while surviving a failed query.
    page.registers->setSql(registersSql);
    page.registers->setSlownik(slownik);
    page.registers->setDatabase(database);
    // The list only shows which names are taken, so it stays out of the Tab order and a click does
    // not pull the focus from the name.
    page.registers->setFocusPolicy(Qt::NoFocus);
    l->addWidget(wrappedLabel(QStringLiteral("Rejestry istniejące w bazie"), p));
    l->addWidget(page.registers, 1);
    return page;
}

WizardContinuity addWizardContinuityPage(QStackedWidget *pages, bool continuityFirst)
{
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, QStringLiteral("pboxNumCiaglosc"), l);
    // The box is the parent of the two radio buttons, so their exclusive choice is separate from
    // other radio buttons on the page. It is built first and put into the layout later, at the
    // place continuityFirst asks for.
    auto *frame = new QGroupBox(QStringLiteral("Ciągłość numeracji"), p);
    auto *fl = new QVBoxLayout(frame);
    WizardContinuity c{};
    c.monthly = new QRadioButton(QStringLiteral("Miesięczna    1/01, 2/01, 1/02, 2/02, ..."), frame);
    c.monthly->setObjectName(QStringLiteral("obNumMiesieczna"));
    c.yearly = new QRadioButton(QStringLiteral("Roczna         1/01, 2/01, 3/02, 4/02, ..."), frame);
    c.yearly->setObjectName(QStringLiteral("obNumRoczna"));
    c.yearly->setChecked(true);
    fl->addWidget(c.monthly);
    fl->addWidget(c.yearly);
    c.autoNumbering = namedBox(QStringLiteral("cbNumAuto"), QStringLiteral("Numeruj automatycznie"), p);
    c.autoNumbering->setChecked(true);
    c.numbersEditable = namedBox(QStringLiteral("cbNumEdycja"), QStringLiteral("Zezwól na zmianę numeru przez użytkownika"), p);
    if (continuityFirst)
        l->addWidget(frame);
    l->addWidget(c.autoNumbering);
    l->addWidget(c.numbersEditable);
    // This line explains the box just above it: letting the user change numbers means their
    // continuity is not checked. Keep the two next to each other.
    l->addWidget(wrappedLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), p));
    if (!continuityFirst)
        l->addWidget(frame);
    l->addStretch();
    return c;
}

WizardNumberPage addWizardNumberPage(QStackedWidget *pages, const QString &readOnlyBackground)
{
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, QStringLiteral("pboxNumSklad"), l);
    // The example label holds just its lead-in at first; the caller writes the sample numbers into
    // it when the form's parts are known or change.
    const WizardNumberPage page{new NumberForm(readOnlyBackground, p), wrappedLabel(QStringLiteral("Przykład numeracji: "), p)};
    page.example->setObjectName(QStringLiteral("labPrzykNum"));
    page.example->setTextFormat(Qt::PlainText);  // the numbers show the template's own text
    l->addWidget(page.form);
    l->addWidget(page.example);
    l->addStretch();
    return page;
}

controls::DrvUpDown *addWizardStartLines(QVBoxLayout *layout, QWidget *page)
{
    auto *lines = new QHBoxLayout;
    auto *upDown = new controls::DrvUpDown(page);
    upDown->setObjectName(QStringLiteral("txtStartDotLinie"));
    upDown->setRange(0, 100);
    // Three characters are enough for the upper limit of 100. The row in addStartLinesRow has the
    // same object name but its own range and start value, 0 to 999 from 0, so the two are not
    // interchangeable.
    upDown->setMaxlength(3);
    upDown->setValue(10);
    lines->addWidget(wrappedLabel(QStringLiteral("Podpowiedzi w polu Dotyczy "), page));
    lines->addWidget(upDown);
    lines->addWidget(wrappedLabel(QStringLiteral("wierszy"), page));
    lines->addStretch();
    layout->addLayout(lines);
    return upDown;
}

QPlainTextEdit *addWizardTextPage(QStackedWidget *pages, const QString &pageName, const QString &objectName,
                                  const QString &heading)
{
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, pageName, l);
    // Without a heading no empty label is left behind, and the text takes the whole page.
    if (!heading.isEmpty())
        l->addWidget(wrappedLabel(heading, p));
    auto *text = new QPlainTextEdit(p);
    text->setObjectName(objectName);
    text->setReadOnly(true);
    ui::showAsReadingText(*text);
    l->addWidget(text, 1);
    return text;
}

controls::DrvCombo *addWizardRegisterPage(QStackedWidget *pages, RegisterChoice choice, const QString &registersSql,
                                          const QString &slownik, db::Database *database)
{
    // The choice decides the page name, the combo name and the texts. As the object names differ,
    // both pages can stand in one stack and still be found separately.
    const bool modify = choice == RegisterChoice::Modify;
    QVBoxLayout *l = nullptr;
    QWidget *p = stackPage(pages, modify ? QStringLiteral("pboxModyfikuj") : QStringLiteral("pboxUsun"), l);
    l->addWidget(wrappedLabel(modify ? QStringLiteral("Modyfikuj parametry rejestru") : QStringLiteral("Usuń rejestr"), p));
    controls::DrvCombo *combo = nullableCombo(modify ? QStringLiteral("cmbRejestrMod") : QStringLiteral("cmbRejestrUsun"),
                                              registersSql, slownik, database, p);
    addCaptioned(l, QStringLiteral("&Rejestr"), combo, p);
    // QLabel recognises the tag as rich text by itself and shows the word underlined.
    l->addWidget(wrappedLabel(QStringLiteral("<u>Uwaga!</u>"), p));
    l->addWidget(wrappedLabel(modify ? QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po "
                                                      "wybraniu polecenia >Parametry rejestru< z menu <Narzędzia<.")
                                     : QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów "
                                                      "znajdujących się w rejestrze. Operacja jest nieodwracalna."),
                              p));
    l->addStretch();
    return combo;
}

// Page, title and Back are set on each move that names a page, but an empty caption leaves Next as
// the step before had it, and an empty focus name leaves the focus alone. Callers can therefore
// pass on the result of a step that goes nowhere.
void applyWizardMove(QWidget *wizard, const WizardFrame &frame, const QStringList &pages, const WizardButtons &buttons,
                     const WizardMove &move)
{
    if (move.page.isEmpty())
        return;
    // With pages "Start", "Nowy", "Sprawdz", a move to "SprawdzUsun" is looked up as "Sprawdz" and
    // gives index 2. A name absent from the list gives -1, which is no page of the stack, so the
    // list must hold the name of each page a move can lead to.
    frame.pages->setCurrentIndex(int(pages.indexOf(move.page == u"SprawdzUsun" ? QStringLiteral("Sprawdz") : move.page)));
    frame.title->setText(move.title);
    buttons.back->setVisible(move.backShown);
    if (!move.nextCaption.isEmpty())
        buttons.next->setText(move.nextCaption);
    // The focus comes last, when the control's page is already the current one. findChild searches
    // the whole wizard, nested widgets included, and gives null for an unknown name, in which case
    // the focus stays where it was.
    if (!move.focus.isEmpty())
        if (auto *target = wizard->findChild<QWidget *>(move.focus))
            target->setFocus();
}

bool wizardRegisterChosen(controls::DrvCombo &choice, ui::DialogService &dialogs, const QString &title)
{
    const QVariant value = choice.Value();
    // Both a null value and an empty text count as no choice, while a number 0 becomes the text
    // "0" and counts as chosen.
    if (!value.isNull() && !value.toString().isEmpty())
        return true;
    dialogs.message(QStringLiteral("Wybierz rejestr i spróbuj ponownie."), title, ui::Buttons::Ok, ui::Icon::Information);
    choice.setFocus();
    return false;
}

// Only asks and deletes nothing; the caller acts on the result. An empty register passes without a
// question, and for the others the kind merely selects the wording. Any answer but Yes keeps the
// register.
bool wizardDeleteConfirmed(const CountedRegister &counted, ui::DialogService &dialogs, const QString &title)
{
    if (counted.documents.count == 0)
        return true;
    const QString question =
        counted.kind == shell::RegisterKind::Scheduler
            ? QStringLiteral(
                "Rejestr zawiera notatki. Usunięcie rejestru spowoduje utratę notatek należących do usuwanego "
                "rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z notatkami?.")
            : QStringLiteral(
                "Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów należących do usuwanego "
                "rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z dokumentami?.");
    return dialogs.message(question, title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) == ui::Button::Yes;
}

bool wizardNumberFormAccepted(const NumberForm &form, bool monthly, ui::DialogService &dialogs, const QString &title)
{
    // The parts are recognised by their Polish captions inside the text the form returns, so the
    // words searched for here must stay the same as the form's captions.
    const QString shown = form.shownParts();
    // The month is tested first because its absence is a plain refusal, while a missing year is
    // left to the user.
    if (monthly && !shown.contains(QStringLiteral("Miesiąc"))) {
        dialogs.message(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                       "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."),
                        title, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    // With the year among the parts the question is not asked at all. Otherwise it asks whether
    // the user wants to change the number, so Yes means staying on the page and gives false, and
    // No gives true. A monthly number with a month but no year passes only through that No.
    return shown.contains(QStringLiteral("Rok")) ||
           dialogs.message(QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat wymagane "
                                          "jest, aby w numerze dokumentu zawarty był rok. Chcesz zmienić postać numeru?"),
                           title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes;
}

void addCaptioned(QVBoxLayout *layout, const QString &caption, QWidget *field, QWidget *page)
{
    auto *label = wrappedLabel(caption, page);
    // The buddy makes an "&" letter in the caption move the focus to the field, as in "&Rejestr".
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
}

QWidget *wizardPage(const QString &name, QVBoxLayout *&layout)
{
    // The page is created without a parent, so the caller must put it into a stack or another
    // widget, or nothing will delete it. The layout pointer passed in is overwritten and need not
    // be set before.
    auto *w = new QWidget;
    w->setObjectName(name);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

controls::DrvCombo *nullableCombo(const QString &name, const QString &sql, const QString &slownik, db::Database *database,
                                   QWidget *parent)
{
    auto *c = new controls::DrvCombo(parent);
    c->setObjectName(name);
    c->setSql(sql);
    c->setSlownik(slownik);
    c->setCanbenull(true);
    c->setNullstring(QStringLiteral("(brak)"));
    c->setDatabase(database);
    return c;
}

void makeRegisterDialog(QDialog *dialog, const QString &name, const QString &caption)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    // setWindowFlags replaces the flags as a whole, so the title bar and the close box have to be
    // named again here. Call this before the dialog is shown, since changing the flags hides a
    // visible window.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog must be created with new, and neither it nor the widgets returned by the builders
    // may be used after it has closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
}

RegisterDialogTop addRegisterDialogTop(QWidget *dialog, QVBoxLayout *layout)
{
    // The name row enters the layout while the first field is being initialised, before the tabs
    // are added, and so ends up above them.
    const RegisterDialogTop top{addRegisterNameRow(dialog, layout), new QTabWidget(dialog)};
    top.tabs->setObjectName(QStringLiteral("tabRej"));
    layout->addWidget(top.tabs);
    return top;
}

QLineEdit *addRegisterNameRow(QWidget *dialog, QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Nazwa rejestru"), dialog);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("txtNazdzial"));
    name->setMaxLength(20);
    label->setBuddy(name);
    row->addWidget(label);
    row->addWidget(name, 1);
    layout->addLayout(row);
    return name;
}

// The tab goes after those already there, and kNumberingTab expects it at position 1, so the
// dialog must add exactly one tab before calling this. `place` changes only where the form stands
// in the layout; the fields returned are the same either way.
NumberingTab addNumberingTab(QTabWidget *tabs, NumberFormPlace place, const QString &readOnlyBackground)
{
    NumberingTab tab;
    auto *page = new QWidget;
    auto *n = new QVBoxLayout(page);
    tab.continuity = new QGroupBox(QStringLiteral("Ciągłość numeracji"), page);
    tab.continuity->setObjectName(QStringLiteral("fraCiaglosc"));
    auto *c = new QHBoxLayout(tab.continuity);
    tab.monthly = new QRadioButton(QStringLiteral("Miesięczna"), tab.continuity);
    tab.monthly->setObjectName(QStringLiteral("obNumMiesieczna"));
    tab.yearly = new QRadioButton(QStringLiteral("Roczna"), tab.continuity);
    tab.yearly->setObjectName(QStringLiteral("obNumRoczna"));
    tab.yearly->setChecked(true);
    c->addWidget(tab.monthly);
    c->addWidget(tab.yearly);
    n->addWidget(tab.continuity);
    tab.autoNumbering = namedBox(QStringLiteral("cbNumAuto"), QStringLiteral("Numeruj automatycznie"), page);
    tab.autoNumbering->setChecked(true);
    n->addWidget(tab.autoNumbering);
    tab.form = new NumberForm(readOnlyBackground, page);
    if (place == NumberFormPlace::AfterAuto)
        n->addWidget(tab.form);
    tab.numbersEditable = namedBox(QStringLiteral("cbNumEdycja"), QStringLiteral("Zezwól na zmianę numeru przez użytkownika"), page);
    n->addWidget(tab.numbersEditable);
    n->addWidget(new QLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), page));
    if (place == NumberFormPlace::Last)
        n->addWidget(tab.form);
    n->addStretch();
    tabs->addTab(page, QStringLiteral("Numeracja"));
    return tab;
}

// The kind is passed separately because it is not part of the numbering tab. Disabling the group
// box locks both radio buttons in it yet keeps their state readable. The two check boxes are not
// touched, so they can still be changed when the rest is locked.
void setNumberingEditable(controls::DrvCombo &kind, const NumberingTab &tab, bool editable, const QString &readOnlyBackground)
{
    lists::ControlEnable(kind, editable, readOnlyBackground);
    tab.form->setEditable(editable, readOnlyBackground);
    tab.continuity->setEnabled(editable);
}

// The result runs opposite to the wizard checks above: true here means the save must stop. It asks
// the form itself for a month part, and a yearly numbering passes without that question.
bool refuseMonthWithoutMonthPart(const NumberingTab &tab, QTabWidget &tabs, ui::DialogService &dialogs, const QString &title)
{
    if (!tab.monthly->isChecked() || tab.form->hasMonthPart())
        return false;
    dialogs.message(QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze "
                                   "dokumentu zawarty był numer miesiąca. Zmień sposób numeracji i spróbuj ponownie."),
                    title, ui::Buttons::Ok, ui::Icon::Information);
    tabs.setCurrentIndex(kNumberingTab);
    // The tab has to be shown before the focus is moved to a field on it. When
    // setNumberingEditable has locked the form, the second part may be disabled and the focus is
    // left alone.
    if (tab.form->part2()->isEnabled())
        tab.form->part2()->setFocus();
    return true;
}

controls::DrvUpDown *addStartLinesRow(QFormLayout *form, const QString &caption, QWidget *page)
{
    auto *lines = new QHBoxLayout;
    auto *upDown = new controls::DrvUpDown(page);
    upDown->setObjectName(QStringLiteral("txtStartDotLinie"));
    upDown->setRange(0, 999);
    upDown->setMaxlength(3);
    upDown->setValue(0);
    lines->addWidget(upDown);
    lines->addWidget(new QLabel(QStringLiteral("wierszy"), page));
    lines->addStretch();
    form->addRow(new QLabel(caption, page), lines);
    return upDown;
}

// Both OK and Apply call `save`, which must not be empty and returns true only when the register
// was written. On false the dialog stays open and Apply keeps its state; no message is shown here,
// so `save` has to tell the user itself. Each connection holds its own copy of the function, so
// whatever it refers to must live as long as the dialog.
DialogButtons addDialogButtons(QDialog *dialog, QVBoxLayout *layout, std::function<bool()> save)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    const auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, dialog);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    const DialogButtons buttons{button(QStringLiteral("OK"), QStringLiteral("cmdZapisz")),
                                button(QStringLiteral("Anuluj"), QStringLiteral("cmdZamknij")),
                                button(QStringLiteral("&Zastosuj"), QStringLiteral("cmdZastosuj"))};
    // Nothing in this function enables Apply again. The caller does that when a field changes,
    // after the dialog has been filled in.
    buttons.apply->setEnabled(false);
    buttons.ok->setDefault(true);
    layout->addLayout(row);
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, [dialog, save] {
        if (save())
            dialog->close();
    });
    // The button pointer is captured by value because `buttons` is a local that no longer exists
    // when the click comes.
    QObject::connect(buttons.apply, &QPushButton::clicked, dialog, [apply = buttons.apply, save] {
        if (save())
            apply->setEnabled(false);
    });
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QWidget::close);
    return buttons;
}

}  // namespace kv::registers
