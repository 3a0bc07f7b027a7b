#pragma once

// Small pieces the register dialogs and wizards of every kind build their pages from.

#include "core/error_report.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QCheckBox;
class QDialog;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace kv::db {
class Database;
}
namespace kv::controls {
class DrvCombo;
class DrvList;
class DrvUpDown;
}  // namespace kv::controls
namespace kv::shell {
enum class RegisterKind;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

struct CountedRegister;

// A check box with its object name.
QCheckBox *namedBox(const QString &name, const QString &caption, QWidget *parent);
// A label whose text wraps.
QLabel *wrappedLabel(const QString &text, QWidget *parent);
// A wrapped caption over its field (the caption's buddy), added to the layout.
void addCaptioned(QVBoxLayout *layout, const QString &caption, QWidget *field, QWidget *page);
// A wizard page with its object name; its layout, without margins, goes into `layout`.
QWidget *wizardPage(const QString &name, QVBoxLayout *&layout);
// A combo bound to the database (when given) that may hold no value, shown as "(brak)".
controls::DrvCombo *nullableCombo(const QString &name, const QString &sql, const QString &slownik, db::Database *database,
                                   QWidget *parent);

// The buttons under a wizard's pages.
struct WizardButtons {
    QPushButton *back;
    QPushButton *next;
    QPushButton *cancel;
};
// A rule and the row "< &Wstecz", "Dalej >", "Anuluj" added to the wizard's `outer` layout;
// "Dalej >" is the default button, none of them becomes default by focus.
WizardButtons addWizardButtons(QWidget *wizard, QVBoxLayout *outer);
// The end of the wizard's work: "Zamknij" (the default button) alone under `endText`, which
// shows the text.
void showWizardEnd(const WizardButtons &buttons, QPlainTextEdit *endText, const QString &text);

// ---- register wizards' pages ----

class NumberForm;

// The picture at the left, the stack of pages and the page's title at the right, above or
// below the pages.
enum class TitlePlace { AbovePages, BelowPages };
struct WizardFrame {
    QLabel *title;
    QStackedWidget *pages;
};
WizardFrame addWizardFrame(QWidget *wizard, QVBoxLayout *outer, const QString &pictureColour, TitlePlace place);

// "Start": what the wizard is to do, a new register at first.
struct WizardStartChoice {
    QRadioButton *create;
    QRadioButton *modify;
    QRadioButton *remove;
};
WizardStartChoice addWizardStartPage(QStackedWidget *pages);

// "Nowy": the new register's name (at most 20 characters) under `caption`, and the registers
// there are, listed by `registersSql`.
struct WizardNamePage {
    QLineEdit *name;
    controls::DrvList *registers;
};
WizardNamePage addWizardNamePage(QStackedWidget *pages, const QString &caption, const QString &registersSql,
                                 const QString &slownik, db::Database *database);

// "NumCiaglosc": the continuity (yearly at first) before or after the automatic numbering
// (ticked) and the permission to change a number.
struct WizardContinuity {
    QRadioButton *monthly;
    QRadioButton *yearly;
    QCheckBox *autoNumbering;
    QCheckBox *numbersEditable;
};
WizardContinuity addWizardContinuityPage(QStackedWidget *pages, bool continuityFirst);

// "NumSklad": the number form and the examples of numbers under it; `readOnlyBackground` the
// colour code of locked fields.
struct WizardNumberPage {
    NumberForm *form;
    QLabel *example;
};
WizardNumberPage addWizardNumberPage(QStackedWidget *pages, const QString &readOnlyBackground);

// The row "Podpowiedzi w polu Dotyczy" (0 to 100 lines, 10 at first) of the start values' page.
controls::DrvUpDown *addWizardStartLines(QVBoxLayout *layout, QWidget *page);

// A page of read-only text ("txtParam" of "Sprawdz", "txtKoniec" of the end), under a heading
// when one is given.
QPlainTextEdit *addWizardTextPage(QStackedWidget *pages, const QString &pageName, const QString &objectName,
                                  const QString &heading);

// "Modyfikuj" or "Usun": the register to change or to delete, with its warning.
enum class RegisterChoice { Modify, Delete };
controls::DrvCombo *addWizardRegisterPage(QStackedWidget *pages, RegisterChoice choice, const QString &registersSql,
                                          const QString &slownik, db::Database *database);

// Shows the move's page (`pages` names the stack's pages in order; "SprawdzUsun" shows the page of
// "Sprawdz"), its title, Back, the caption of Next and the focus on the named control. Nothing
// for an empty move.
struct WizardMove;
void applyWizardMove(QWidget *wizard, const WizardFrame &frame, const QStringList &pages, const WizardButtons &buttons,
                     const WizardMove &move);

// ---- register wizards' checks ----

// Whether a register is chosen in the combo; when not, says so and puts the focus there.
bool wizardRegisterChosen(controls::DrvCombo &choice, ui::DialogService &dialogs, const QString &title);
// Whether the register counted may be deleted: one holding documents (notes, in the scheduler)
// only when the user agrees to lose them.
bool wizardDeleteConfirmed(const CountedRegister &counted, ui::DialogService &dialogs, const QString &title);
// Whether the number form may be left: a monthly numbering needs a month among the parts, and
// a number without a year is left only when the user does not want to change it.
bool wizardNumberFormAccepted(const NumberForm &form, bool monthly, ui::DialogService &dialogs, const QString &title);

// Reads each control's list; a list that cannot be read stays empty, and the failure goes to the
// program's log.
template <typename... Controls> void refreshEach(Controls *...controls)
{
    const auto refresh = [](auto *c) {
        try {
            c->Refresh();
        } catch (const std::exception &) {
            core::ErrorSkipped(c->objectName() + QStringLiteral(":Refresh"));
        }
    };
    (refresh(controls), ...);
}

// A register's dialog or wizard: its name and caption, a fixed-size dialog window with a close
// box, deleted once closed.
void makeRegisterDialog(QDialog *dialog, const QString &name, const QString &caption);

// ---- parameters dialogs ----

class NumberForm;

// The row "Nazwa rejestru" (at most 20 characters) added to the dialog's `layout`.
QLineEdit *addRegisterNameRow(QWidget *dialog, QVBoxLayout *layout);
// The name row and the tabs under it ("tabRej").
struct RegisterDialogTop {
    QLineEdit *name;
    QTabWidget *tabs;
};
RegisterDialogTop addRegisterDialogTop(QWidget *dialog, QVBoxLayout *layout);

// The tab "Numeracja": the continuity (yearly at first), the automatic numbering (ticked), the
// number form and the permission to change a number; `readOnlyBackground` the colour code of
// locked fields.
struct NumberingTab {
    QGroupBox *continuity = nullptr;
    QRadioButton *monthly = nullptr;
    QRadioButton *yearly = nullptr;
    QCheckBox *autoNumbering = nullptr;
    NumberForm *form = nullptr;
    QCheckBox *numbersEditable = nullptr;
};
// Where the number form stands: under "Numeruj automatycznie" or at the end of the tab.
enum class NumberFormPlace { AfterAuto, Last };
NumberingTab addNumberingTab(QTabWidget *tabs, NumberFormPlace place, const QString &readOnlyBackground);
// The position of the tab "Numeracja" among a parameters dialog's tabs.
inline constexpr int kNumberingTab = 1;

// The kind, the continuity and the number form may be changed (an empty register) or not.
void setNumberingEditable(controls::DrvCombo &kind, const NumberingTab &tab, bool editable, const QString &readOnlyBackground);

// Refuses a monthly numbering whose number holds no month: says so, shows the tab "Numeracja" and
// puts the focus on the second part when it can take it. True when refused.
bool refuseMonthWithoutMonthPart(const NumberingTab &tab, QTabWidget &tabs, ui::DialogService &dialogs, const QString &title);

// The row of a start value "wierszy" (0 to 999 hints in "Dotyczy", none at first) added to `form`.
controls::DrvUpDown *addStartLinesRow(QFormLayout *form, const QString &caption, QWidget *page);

// "OK", "Anuluj" and "&Zastosuj" under the tabs. "OK" is the default button and closes the
// dialog once `save` wrote the register; "&Zastosuj" starts disabled and disables itself after
// a save; "Anuluj" closes.
struct DialogButtons {
    QPushButton *ok;
    QPushButton *cancel;
    QPushButton *apply;
};
DialogButtons addDialogButtons(QDialog *dialog, QVBoxLayout *layout, std::function<bool()> save);

}  // namespace kv::registers
