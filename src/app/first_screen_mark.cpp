#include "app/first_screen_mark.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMetaObject>

#include <chrono>
#include <cstdio>

namespace kv::app {

void FirstScreenMark::installWhenAsked(QObject &application)
{
    if (!qEnvironmentVariableIsSet("KORVELIN_FIRST_SCREEN_MARK"))
        return;
    application.installEventFilter(new FirstScreenMark(&application));
}

bool FirstScreenMark::eventFilter(QObject *watched, QEvent *event)
{
    if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    // The viewport of a grid with rows, in a window of the main window's workspace.
    auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
    if (!view || view->viewport() != watched || !view->model() || view->model()->rowCount() == 0)
        return false;
    QWidget *owner = view->parentWidget();
    while (owner && !qobject_cast<QMdiSubWindow *>(owner))
        owner = owner->parentWidget();
    if (!owner)
        return false;
    m_seen = true;
    // Told after the paint and the drawing that follows it have ended.
    QMetaObject::invokeMethod(
        this,
        [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("first-screen %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace kv::app
