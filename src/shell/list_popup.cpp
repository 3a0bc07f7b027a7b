/*
 * Works out which items of the list pop-up are visible and enabled, without touching a menu. The
 * plan starts with all items visible and no word on availability; then rules by list kind,
 * caption, selection and window name are laid over it. Later rules override earlier ones, so their
 * order matters.
 */
#include "shell/list_popup.h"

namespace kv::shell {

namespace {

bool isRegisterList(const QString &name) { return name == u"karKVKOR" || name == u"karKVUPO" || name == u"karZADOK"; }

}  // namespace

QStringList listPopupItems()
{
    return {
        "mnuRSPrzenies", "mnuRSKoipiuj", "mnuRSSep8",  "mnuRSNowy",   "mnuRSDuplikuj", "mnuRSPopraw",  "mnuRSUsun",
        "mnuRSSep1",     "mnuRSDrukuj",  "mnuRSSep2",  "mnuRSZnajdz", "mnuRSFiltr",    "mnuRSSep3",    "mnuRSSumuj",
        "mnuRSRozlicz",  "mnuRSSep5",    "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSAdres",  "mnuRSSep6",    "mnuRSZapisz",
    };
}

QHash<QString, PopupItemState> listPopupPlan(const ListPopupRequest &r)
{
    QHash<QString, PopupItemState> plan;
    for (const QString &item : listPopupItems())
        plan.insert(item, {});
    // The names must match those of listPopupItems: operator[] would silently add a misspelt one
    // as a new item and leave the real one visible.
    const auto hide = [&plan](std::initializer_list<const char *> items) {
        for (const char *item : items)
            plan[QString::fromLatin1(item)].visible = false;
    };
    const QString &kind = r.listKind;
    // These five start hidden; the rules below show some of them again for particular windows.
    hide({"mnuRSRozlicz", "mnuRSDuplikuj", "mnuRSPrzenies", "mnuRSKoipiuj", "mnuRSSep8"});
    if (kind == u"pozycje" || kind == u"dajdok")
        hide({"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSSep1"});
    // Availability is set for hidden items as well; it shows only where the item stays visible.
    for (const char *item : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"})
        plan[QString::fromLatin1(item)].enabled = r.mayEdit;
    // Of the three picker kinds only "dajusun" keeps the delete item.
    if (kind == u"daj" || kind == u"dajusun" || kind == u"dajdok") {
        hide({"mnuRSDrukuj", "mnuRSZaznacz", "mnuRSKopiuj", "mnuRSAdres", "mnuRSSumuj", "mnuRSSep2", "mnuRSSep3", "mnuRSSep5"});
        if (kind != u"dajusun")
            hide({"mnuRSUsun"});
    }
    if (kind == u"slownik")
        hide({"mnuRSSep3", "mnuRSSumuj"});
    if (r.activeCaption.contains(QStringLiteral("Dokumenty zakupu")))
        plan[QStringLiteral("mnuRSRozlicz")].visible = true;
    plan[QStringLiteral("mnuRSKopiuj")].enabled = r.hasSelection;
    // Copying to another register is offered in all three register lists, moving only out of a
    // working register; both need the right to edit.
    if (isRegisterList(r.windowName)) {
        plan[QStringLiteral("mnuRSPrzenies")].visible = r.workingRegister;
        plan[QStringLiteral("mnuRSKoipiuj")].visible = true;
        plan[QStringLiteral("mnuRSPrzenies")].enabled = r.mayEdit;
        plan[QStringLiteral("mnuRSKoipiuj")].enabled = r.mayEdit;
        plan[QStringLiteral("mnuRSSep8")].visible = true;
        plan[QStringLiteral("mnuRSDuplikuj")].visible = true;
        // A duplicate is a new document.
        plan[QStringLiteral("mnuRSDuplikuj")].enabled = r.mayEdit;
    }
    // Must come after the general rule for "mnuRSKopiuj" above, which it overrides: here copying
    // is available without a selection.
    if (r.windowName == u"karKVTER") {
        plan[QStringLiteral("mnuRSKopiuj")].enabled = true;
        plan[QStringLiteral("mnuRSDuplikuj")].visible = true;
    }
    // The address copy takes the current row whenever it is on the screen, the top line too.
    if (r.windowName == u"karSWKON" || r.windowName == u"karSWPKO" || r.windowName == u"karKVKOR")
        plan[QStringLiteral("mnuRSAdres")].enabled = r.hasSelection || r.currentScreenLine >= 0;
    else
        plan[QStringLiteral("mnuRSAdres")].visible = false;
    return plan;
}

}  // namespace kv::shell
