#include "shell/user_window.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kv::shell {

namespace {

constexpr const char16_t *kName = u"userWindow";

// Rides on the application: the active window, the one before it, and whether the user typed or
// clicked since the active one became active.
class UserWindow final : public QObject {
public:
    UserWindow() : QObject(qApp)
    {
        setObjectName(QString::fromUtf16(kName));
        qApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            QWidget *active = QApplication::activeWindow();
            if (focus == nullptr || active == nullptr || active == m_active)
                return;
            m_before = m_active;
            m_active = active;
            m_used = false;
        });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->spontaneous() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            m_used = true;
        return false;
    }

    QWidget *worksIn(const QWidget *going) const
    {
        if (m_active == going && !m_used && !m_before.isNull() && m_before->isVisible())
            return m_before.data();
        return m_active.data();
    }

private:
    QPointer<QWidget> m_active;
    QPointer<QWidget> m_before;
    bool m_used = false;
};

UserWindow *follower()
{
    return qApp ? qApp->findChild<UserWindow *>(QString::fromUtf16(kName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void followUserWindow()
{
    if (qApp != nullptr && follower() == nullptr)
        new UserWindow;
}

QWidget *windowUserWorksIn(const QWidget *going)
{
    const UserWindow *user = follower();
    return user ? user->worksIn(going) : nullptr;
}

}  // namespace kv::shell
