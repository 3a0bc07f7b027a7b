#pragma once

// The list pop-up menu: what a right click in the grid of a list or picker window shows. The
// plan is a pure function of the window's kind and state; the main window applies it to its
// menu "mnuRSlownik", opens it and puts it back afterwards.

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace kv::shell {

// A register the current document can be moved or copied to.
struct RegisterTarget {
    qint32 id = 0;
    QString nazwa;
};

struct ListPopupRequest {
    // "kardok" (register lists), "slownik" (contractor lists), "daj" (contractor pickers),
    // "dajusun", "dajdok" (document pickers), "pozycje".
    QString listKind;
    QString windowName;     // "karKVKOR"
    QString activeCaption;  // the caption of the active window
    bool sumsShown = false;
    bool mayEdit = false;
    bool hasSelection = false;
    // The current row's line among the rows on the screen; -1 when it is not on the screen.
    int currentScreenLine = -1;
    // The active register of the list's kind is a working register.
    bool workingRegister = false;
    // Every other register of the kind that the user may edit.
    QList<RegisterTarget> registers;
};

struct PopupItemState {
    bool visible = true;
    // Set only for the items whose availability the list decides.
    std::optional<bool> enabled;
};

// The state of each item of the pop-up by name ("mnuRSNowy", ...; the separators "mnuRSSep1",
// "mnuRSSep2", "mnuRSSep3", "mnuRSSep5", "mnuRSSep6", "mnuRSSep8" by the item they follow).
QHash<QString, PopupItemState> listPopupPlan(const ListPopupRequest &request);

// The names of the items in menu order, separators included.
QStringList listPopupItems();

// Where a list window asks for its pop-up menu: the main window.
class ListPopupHost {
public:
    virtual ~ListPopupHost() = default;
    // Prepares the pop-up for `window`, opens it at `globalPos` and returns when it has closed
    // (the chosen command has run by then).
    virtual void PokazMenuKartoteki(const ListPopupRequest &request, QWidget *window, const QPoint &globalPos) = 0;
};

}  // namespace kv::shell
