/*
 * Ties a two-column tree to an AttachmentList by row number: top-level row n shows items[n]. User
 * actions flow from the view's signals into the list, while showAttachmentView rebuilds the rows
 * from the list, so code that changes the list itself has to call it afterwards to keep the rows
 * matched.
 */
#include "shell/attachment_view.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace kv::shell {

void setUpAttachmentView(QTreeWidget &view, AttachmentList &list, AttachmentMenu menu, std::function<void()> changed)
{
    view.setColumnCount(2);
    view.setHeaderLabels({kAttachmentNameCaption.toString(), kAttachmentLocationCaption.toString()});
    view.setRootIsDecorated(false);
    view.setEditTriggers(QAbstractItemView::EditKeyPressed);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // A null item means nothing is current, which the list records as -1.
    QObject::connect(&view, &QTreeWidget::currentItemChanged, &view, [&view, &list](QTreeWidgetItem *item) {
        list.current = item ? view.indexOfTopLevelItem(item) : -1;
    });
    QObject::connect(&view, &QTreeWidget::itemChanged, &view,
                     [&view, &list, changed = std::move(changed)](QTreeWidgetItem *item, int column) {
                         const int row = view.indexOfTopLevelItem(item);
                         // itemChanged also fires for changes made by code and for other item
                         // data, so an unchanged name stops here and does not call `changed`.
                         if (column != 0 || row < 0 || row >= list.items.size() || list.items[row].nazwa == item->text(0))
                             return;
                         list.items[row].nazwa = item->text(0);
                         if (changed)
                             changed();
                     });
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                     [&view, &list, menu = std::move(menu)](const QPoint &pos) {
                         QMenu *popup = menu.menu ? menu.menu() : nullptr;
                         if (popup == nullptr)
                             return;
                         // The state is set anew at each opening, from the list as it is then.
                         for (QAction *a : popup->actions()) {
                             if (a->objectName() == u"mnuZrodloUsun")
                                 a->setEnabled(!list.items.isEmpty());
                         }
                         // The position arrives in viewport coordinates, as the tree is a scroll
                         // area.
                         const QPoint where = view.viewport()->mapToGlobal(pos);
                         if (menu.show)
                             menu.show(popup, where);
                         else
                             popup->exec(where);
                     });
}

void showAttachmentView(QTreeWidget &view, const AttachmentList &list)
{
    // With signals blocked, the rebuild cannot reach the handlers that write to the list, so
    // list.current still holds the selection to restore below.
    const QSignalBlocker block(view);
    view.clear();
    for (const Attachment &a : list.items) {
        auto *item = new QTreeWidgetItem(&view, {a.nazwa, a.plik});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (list.hasSelection())
        view.setCurrentItem(view.topLevelItem(list.current));
}

void editAttachmentName(QTreeWidget &view)
{
    if (QTreeWidgetItem *item = view.currentItem())
        view.editItem(item, 0);
}

}  // namespace kv::shell
