#pragma once

// The pages of a register wizard and its moves by "Dalej >" and "< Wstecz". Every kind goes
// "Start", then the pages of a new register ("Nowy" ... "Poczatkowe") and "Sprawdz"; or
// "Modyfikuj"; or "Usun" and "SprawdzUsun". A kind describes its pages of a new register; the
// rest is the same for every kind. No widgets here.

#include <QList>
#include <QString>

namespace kv::registers {

// " Kliknij Dalej > aby przejść do następnej planszy.", the end of most titles.
QString wizardNextHint();
// The title of "Start".
QString wizardStartTitle();

enum class WizardStart { New, Modify, Delete };

struct WizardMove {
    QString page;           // the page shown after the move; empty when the move leaves the pages
    QString title;          // the title line
    bool backShown = true;  // the Back button
    QString nextCaption;    // the Next button's new caption; empty when it keeps its caption
    QString focus;          // the control that takes the focus, by name; empty for none
};

// One page of a new register.
struct WizardStep {
    QString page;
    QString title;  // when reached by Next
    QString focus;  // when reached by Next
    // When reached by Back: the title (empty: `title`), the control taking the focus, whether
    // Back shows and the caption Next takes (empty: it keeps its caption).
    QString backTitle;
    QString backFocus;
    bool backShown = true;
    QString backNextCaption;
};

struct WizardFlow {
    QList<WizardStep> steps;  // "Nowy" first, "Poczatkowe" last
    QString registerText;     // "korespondencji": the end of the check pages' titles
};

// "NumCiaglosc", "NumSklad" and "Poczatkowe", the last pages of a new register of every kind.
QList<WizardStep> wizardNumberingSteps();

// The move by Next from `page` once its check has passed. "Modyfikuj", "Sprawdz" and
// "SprawdzUsun" leave to the hand-over, the creation and the deletion: their move is empty.
WizardMove wizardNext(const WizardFlow &flow, const QString &page, WizardStart choice);
// The move by Back from `page`; empty on "Start" and the final page.
WizardMove wizardBack(const WizardFlow &flow, const QString &page);

}  // namespace kv::registers
