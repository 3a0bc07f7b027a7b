#pragma once

#include <QObject>
#include <QString>

namespace kv::ui {
class DialogService;
}

class QLocalServer;

namespace kv::app {

// The running copy of the program, found through a local socket of its own: the first copy
// listens under a name made of the program's title and the user; a later start connects to it.
class InstanceGuard final : public QObject {
    Q_OBJECT
public:
    // The name for this user and the program's title.
    static QString defaultName(const QString &title);

    explicit InstanceGuard(QString name, QObject *parent = nullptr);
    ~InstanceGuard() override;

    // Whether another copy answers under the name.
    bool findRunning() const;
    // Asks the running copy to come to the front, maximised. True when it was told.
    bool raiseRunning() const;
    // Listens under the name, taking over a name left behind by a copy that ended abnormally.
    // False when a live copy holds it.
    bool listen();
    bool listening() const;

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

// Refuses or allows a second copy by "Instancje" ("1": any number of copies). With a copy
// running it asks whether to start a second one; "Nie" raises the running copy and gives true:
// the start ends. The copy that goes on listens unless another copy already does.
bool InstanceCheck(InstanceGuard &guard, ui::DialogService &dialogs);

}  // namespace kv::app
