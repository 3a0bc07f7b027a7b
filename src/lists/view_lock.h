#pragma once

// The locked view of a document editor opened for a user who may only view its register.

#include <QList>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace kv::shell {
class WindowRegistry;
}

namespace kv::lists {

// Locks every input and command of `window` for good, and its caption's "[Poprawa]" reads
// "[Podgląd]". Plain text boxes (single and multi-line) become read-only, so their text can still
// be scrolled and copied. Combos, check boxes, buttons, spin boxes, lists and the program's date
// and number boxes are disabled, and one the window's own code enables again later is disabled
// again at once. Every input field shows the read-only background `readOnlyBackground` with a
// readable grey text, also when the window's own code gives it another look later. The tab bars
// stay usable, so every page can be read. The attachment list `attachments` stays usable for
// choosing and opening a file, without editing a name or its pop-up. The controls in `stayOpen`
// (closing, opening an attachment) and everything inside them are left as they are. The lock
// lasts as long as the window.
void lockForViewing(QWidget &window, QAbstractItemView &attachments, const QList<QWidget *> &stayOpen,
                    const QString &readOnlyBackground);
// The same for a window without attachments.
void lockForViewing(QWidget &window, const QList<QWidget *> &stayOpen, const QString &readOnlyBackground);

// Whether lockForViewing locked the window.
bool lockedForViewing(const QWidget &window);

// Before an editor of that name opens a document: an editor locked for viewing holds nothing to
// save, so it is closed and dropped, and the opening makes a fresh one, which locks itself again
// only when the register is still one the user may only view.
void dropLockedEditor(shell::WindowRegistry &windows, const QString &name);

}  // namespace kv::lists
