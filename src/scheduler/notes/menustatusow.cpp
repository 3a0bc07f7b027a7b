/*
 * Refills a menu in place: it is cut down to its first item, which is reused for the first status
 * or for the placeholder, and further statuses get new items behind it.
 */
#include "scheduler/notes/menustatusow.h"

#include <QAction>
#include <QMenu>

namespace kv::scheduler {

void przytnijMenuStatusow(QMenu &menu)
{
    const QList<QAction *> pozycje = menu.actions();
    for (qsizetype i = 1; i < pozycje.size(); ++i) {
        menu.removeAction(pozycje.at(i));
        // Deletion waits for the event loop, so an item whose signal is still being handled stays
        // alive until then.
        pozycje.at(i)->deleteLater();
    }
}

void wypelnijMenuStatusow(QMenu &menu, const QList<StatusNotatki> &statusy, const QString &biezacy, bool wolno)
{
    przytnijMenuStatusow(menu);
    QAction *pierwsza = menu.actions().isEmpty() ? menu.addAction(QString()) : menu.actions().first();
    if (statusy.isEmpty()) {
        pierwsza->setText(QStringLiteral("(brak)"));
        pierwsza->setData(QVariant());
        pierwsza->setCheckable(false);
        pierwsza->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < statusy.size(); ++i) {
        QAction *a = i == 0 ? pierwsza : menu.addAction(QString());
        a->setText(statusy.at(i).nazwa);
        a->setData(statusy.at(i).indstt);
        // The reused item may still be disabled and not checkable from an empty dictionary, so
        // both states are set again.
        a->setEnabled(wolno);
        a->setCheckable(true);
        a->setChecked(statusy.at(i).nazwa == biezacy);
    }
}

}  // namespace kv::scheduler
