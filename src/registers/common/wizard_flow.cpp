/*
 * Works out where a wizard goes on Next and Back as plain values, without touching a control. Both
 * directions answer the pages with fixed names first and then look the current page up by name in
 * the caller's list of steps. A move with no page name tells the caller that there is no page to
 * show. Nothing is kept between calls, so the caller passes the flow and the current page each
 * time.
 */
#include "registers/common/wizard_flow.h"

namespace kv::registers {

namespace {

QString deleteTitle() { return QStringLiteral("Wybierz rejestr, który zostanie usunięty.") + wizardNextHint(); }

// Gives -1 for a page that is not among the steps; if a name occurs twice, the first one counts.
qsizetype stepOf(const WizardFlow &flow, const QString &page)
{
    for (qsizetype i = 0; i < flow.steps.size(); ++i)
        if (flow.steps.at(i).page == page)
            return i;
    return -1;
}

// An empty back title falls back to the Next title, but the focus has no such fallback: with an
// empty `backFocus` the move names no control, even when `focus` is set.
WizardMove reachedByBack(const WizardStep &step)
{
    return {step.page, step.backTitle.isEmpty() ? step.title : step.backTitle, step.backShown, step.backNextCaption,
            step.backFocus};
}

}  // namespace

QString wizardNextHint() { return QStringLiteral(" Kliknij Dalej > aby przejść do następnej planszy."); }

QString wizardStartTitle()
{
    return QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego rejestru lub usunąć "
                          "rejestr.") +
           wizardNextHint();
}

QList<WizardStep> wizardNumberingSteps()
{
    const auto step = [](const char *page, const QString &title) {
        WizardStep s;
        s.page = QString::fromLatin1(page);
        s.title = title + wizardNextHint();
        return s;
    };
    return {step("NumCiaglosc", QStringLiteral("Określ ciągłość numeracji dokumentów w rejestrze.")),
            step("NumSklad", QStringLiteral("Określ budowę numeru dokumentu.")),
            step("Poczatkowe", QStringLiteral("Określ ustawienia początkowe dokumentu."))};
}

WizardMove wizardNext(const WizardFlow &flow, const QString &page, WizardStart choice)
{
    if (page == u"Start") {
        switch (choice) {
        case WizardStart::New: {
            if (flow.steps.isEmpty())
                return {};
            const WizardStep &first = flow.steps.first();
            return {first.page, first.title, true, {}, first.focus};
        }
        case WizardStart::Modify:
            return {QStringLiteral("Modyfikuj"), QStringLiteral("Wybierz rejestr, którego parametry chcesz zmienić.") + wizardNextHint(),
                    true, {}, QStringLiteral("cmbRejestrMod")};
        case WizardStart::Delete:
            return {QStringLiteral("Usun"), deleteTitle(), true, {}, QStringLiteral("cmbRejestrUsun")};
        }
    }
    if (page == u"Usun")
        return {QStringLiteral("SprawdzUsun"),
                QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr ") + flow.registerText + u'.',
                true, QStringLiteral("Usuń"), {}};
    const qsizetype i = stepOf(flow, page);
    // The check pages end up here unless a flow lists them as steps: no branch above takes them.
    if (i < 0)
        return {};
    // With three steps, index 2 leads to "Sprawdz" and index 1 to `steps.at(2)`.
    if (i + 1 == flow.steps.size())
        return {QStringLiteral("Sprawdz"),
                QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr ") +
                    flow.registerText + u'.',
                true, QStringLiteral("Utwórz"), {}};
    const WizardStep &next = flow.steps.at(i + 1);
    return {next.page, next.title, true, {}, next.focus};
}

WizardMove wizardBack(const WizardFlow &flow, const QString &page)
{
    if (page == u"Modyfikuj" || page == u"Usun" || (!flow.steps.isEmpty() && page == flow.steps.first().page))
        return {QStringLiteral("Start"), wizardStartTitle(), false, {}, {}};
    if (page == u"SprawdzUsun")
        return {QStringLiteral("Usun"), deleteTitle(), true, QStringLiteral("Dalej >"), {}};
    if (page == u"Sprawdz" && !flow.steps.isEmpty()) {
        WizardMove move = reachedByBack(flow.steps.last());
        // "Sprawdz" renamed the button to "Utwórz", so the caption is put back whatever the last
        // step's `backNextCaption` holds.
        move.nextCaption = QStringLiteral("Dalej >");
        return move;
    }
    const qsizetype i = stepOf(flow, page);
    // The first step was answered above; `at(i - 1)` needs an index of at least 1.
    if (i <= 0)
        return {};
    return reachedByBack(flow.steps.at(i - 1));
}

}  // namespace kv::registers
