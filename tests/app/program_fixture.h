#pragma once

// The whole program as the start procedure builds it, on a database made by the database
// wizard's own creation, driven through its menu commands, keys and windows with every question
// answered by the scripted dialog service.

#include "app/startup.h"

#include "core/login.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/reportview/report_viewer.h"
#include "registers/correspondence/krerejkor.h"
#include "registers/correspondence/register_row.h"
#include "registers/other/register_row.h"
#include "registers/purchase/register_row.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "schema/schema.h"
#include "scheduler/notes/krerejter.h"
#include "shell/mdi_menu.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"
#include "zudidov/wizard.h"

#include "core/core_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace kv::test {

// The login list and the password windows, answered from queues; an empty queue cancels.
class ScriptedLogin final : public core::LoginPrompter {
public:
    std::optional<QString> chooseUser(db::Database &, const QString &) override { return take(users); }
    std::optional<QString> newPassword(const QString &) override { return take(passwords); }
    std::optional<QString> databasePassword(const QString &) override { return take(databasePasswords); }

    QStringList users;
    QStringList passwords;
    QStringList databasePasswords;

private:
    static std::optional<QString> take(QStringList &queue)
    {
        if (queue.isEmpty())
            return std::nullopt;
        return queue.takeFirst();
    }
};

// Runs `act` on the modal window of type T as soon as it is the active modal window, from inside
// its own event loop; gives up after a generous bound.
template <class T>
void whenModal(std::function<void(T &)> act)
{
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, act] {
        if (auto *window = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            act(*window);
            return;
        }
        if (clock->elapsed() > 30000) {
            ADD_FAILURE() << "no modal window of the expected kind";
            poll->stop();
            poll->deleteLater();
            delete clock;
        }
    });
    poll->start();
}

// Waits for a condition while the events run, with a generous bound.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The print dialog's preview of its chosen template, laid out: its number of pages and the
// failure it shows (empty when none); the preview is closed again.
inline std::pair<int, QString> previewOf(reports::rapPrint &print)
{
    int pages = 0;
    QString failure = QStringLiteral("no preview");
    whenModal<reports::rapView>([&pages, &failure](reports::rapView &view) {
        waitFor([&view] { return view.CRView->pageCount() > 0 || !view.CRView->lastError().isEmpty(); });
        pages = view.CRView->pageCount();
        failure = view.CRView->lastError();
        view.reject();
    });
    print.cmdPodglad->click();
    return {pages, failure};
}

// The menu command bound to a key, as the key would run it: false when no enabled command of
// the main window has that key.
inline bool pressShortcut(shell::mdiMenu &window, const QKeySequence &keys)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->shortcut() == keys) {
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
    }
    return false;
}

// A key pressed in a list window's grid.
inline void pressKey(QWidget *list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *grid = list->findChild<QAbstractItemView *>();
    ASSERT_NE(grid, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(grid, &press);
}

// One register of each document kind, written as their wizards write them: the correspondence
// register "Przychodząca", the purchase register "Zakupy" of kind "R" and the other documents'
// register "Umowy" (or each named `name`); their ids in that order.
inline std::array<qint32, 3> createDocumentRegisters(db::Database &d, ui::DialogService &dialogs, const QString &name = {})
{
    std::array<qint32, 3> ids{};
    registers::KorRegisterRow kor;
    kor.nazwa = name.isEmpty() ? QStringLiteral("Przychodząca") : name;
    kor.rodzaj = QStringLiteral("O");
    EXPECT_EQ(registers::createKorRegister(d, kor, dialogs, &ids[0]), registers::KorWrite::Done);
    registers::ZakRegisterRow zak;
    zak.nazwa = name.isEmpty() ? QStringLiteral("Zakupy") : name;
    zak.rodzaj = QStringLiteral("R");
    EXPECT_EQ(registers::createZakRegister(d, zak, dialogs, &ids[1]), registers::ZakWrite::Done);
    registers::UpoRegisterRow upo;
    upo.nazwa = name.isEmpty() ? QStringLiteral("Umowy") : name;
    upo.rodzaj = QStringLiteral("U");
    EXPECT_EQ(registers::createUpoRegister(d, upo, dialogs, &ids[2]), registers::UpoWrite::Done);
    return ids;
}

class ProgramTest : public CoreTest {
protected:
    ProgramTest()
    {
        session.prompter = &login;
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        core::programSettings().FolderRoboczy = dir.file(QStringLiteral("robocze"));
        QDir().mkpath(core::programSettings().FolderRoboczy);
        path = dir.file(QStringLiteral("firma.kvb"));
        const zudidov::Outcome made =
            zudidov::run({zudidov::Action::Create, path}, QString(), registry, QDate::currentDate());
        EXPECT_TRUE(made.ok) << made.message.toStdString();
        core::RegBaseKeySave(QStringLiteral("firma"), path);
        // A notice needs no answer; a question or a chooser the journey did not expect fails it.
        dialogs.onUnanswered([](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.kind != ui::ScriptedDialogs::Kind::Message || shown.buttons != ui::Buttons::Ok)
                ADD_FAILURE() << "unanswered: " << shown.text.toStdString();
        });
        program = std::make_unique<app::Program>(session);
    }
    ~ProgramTest() override
    {
        // Whatever a failed journey left open goes without questions.
        dialogs.onUnanswered({});
        program.reset();
    }

    shell::mdiMenu &window() { return program->window(); }
    shell::WorkingState &state() { return window().state(); }
    db::Database &database() { return session.database(); }

    // The start procedure's opening of the registered database, with "AD" chosen in the login
    // list and a first password set.
    void start()
    {
        login.users << QStringLiteral("AD");
        login.passwords << QStringLiteral("Hasło-1");
        window().Load();
        window().show();
        ASSERT_TRUE(app::OpenStartDatabase(window()));
        ASSERT_EQ(session.user.Indoso, QStringLiteral("AD"));
    }

    // Runs a register wizard of the menu from its start page to its end with the name given and
    // every other page as proposed, then closes it.
    void createRegister(const QString &command, const QString &name)
    {
        bool done = false;
        whenModal<QDialog>([&done, name](QDialog &dialog) {
            if (auto *kor = dynamic_cast<registers::kreRejkor *>(&dialog)) {
                kor->cmdDalej_Click();
                kor->nameField()->setText(name);
                for (int page = 0; page < 12 && kor->page() != u"Koniec"; ++page)
                    kor->cmdDalej_Click();
                done = kor->page() == u"Koniec";
                kor->cancelButton()->click();
            } else if (auto *ter = dynamic_cast<scheduler::kreRejter *>(&dialog)) {
                ter->cmdDalej_Click();
                ter->txtNazwa->setText(name);
                for (int page = 0; page < 12 && ter->board() != u"Koniec"; ++page)
                    ter->cmdDalej_Click();
                done = ter->board() == u"Koniec";
                if (!done)
                    ADD_FAILURE() << ter->board().toStdString() << ": " << ter->labTytul->text().toStdString();
                ter->cmdAnuluj->click();
            } else {
                dialog.reject();
            }
        });
        window().runCommand(command);
        ASSERT_TRUE(done) << command.toStdString();
    }

    QString shownRegisterChooser() const
    {
        auto *stack = program->window().findChild<QStackedWidget *>(QStringLiteral("registerStack"));
        return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString();
    }
    QWidget *activeChild() const
    {
        QMdiSubWindow *sub = program->window().mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    ScriptedLogin login;
    QString path;
    std::unique_ptr<app::Program> program;
};

}  // namespace kv::test
