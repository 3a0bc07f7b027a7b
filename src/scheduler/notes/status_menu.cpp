/*
 * Rebuilds a status menu in place: the items after the first are dropped, the first is reused and
 * the rest are added anew.
 */
#include "scheduler/notes/status_menu.h"

#include <QAction>
#include <QMenu>

namespace kv::scheduler {

void trimStatusMenu(QMenu &menu)
{
    const QList<QAction *> entries = menu.actions();
    // The list is a copy, so removing actions does not shift the indexes. Each leaves the menu at
    // once, while its deletion waits for the event loop.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        menu.removeAction(entries.at(i));
        entries.at(i)->deleteLater();
    }
}

void fillStatusMenu(QMenu &menu, const QList<NoteStatus> &statuses, const QString &current, bool allowed)
{
    trimStatusMenu(menu);
    QAction *first = menu.actions().isEmpty() ? menu.addAction(QString()) : menu.actions().first();
    if (statuses.isEmpty()) {
        first->setText(QStringLiteral("(brak)"));
        first->setData(QVariant());
        first->setCheckable(false);
        first->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        QAction *a = i == 0 ? first : menu.addAction(QString());
        a->setText(statuses.at(i).nazwa);
        a->setData(statuses.at(i).indstt);
        a->setEnabled(allowed);
        // Item 0 may still be uncheckable from an earlier "(brak)", so this is set for it too.
        a->setCheckable(true);
        a->setChecked(statuses.at(i).nazwa == current);
    }
}

}  // namespace kv::scheduler
