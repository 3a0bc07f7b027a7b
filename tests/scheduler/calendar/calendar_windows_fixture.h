/*
 * Connects a real karTETER to test doubles through one CalendarEnvironment. SetUp fills that
 * environment with pointers to the fixture's members, and calendar() builds the window from it, so
 * settings and notes are best put in place before calendar() is called. The window must be
 * destroyed before the fixture, because its environment refers to the fixture's members.
 */
#pragma once

// The calendar window on the fixture's database, with a note editor and message boxes that
// remember what they were given.

#include "core/clock.h"
#include "core/current_user.h"
#include "platform/ui/scripted_dialogs.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/note_commands.h"
#include "shell/editors.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "calendar_fixture.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <optional>

namespace kv::test {

// A note editor that remembers what the calendar prepared.
class FakeEditor final : public QWidget, public shell::NoteEditor {
public:
    bool closeWithQuestion() override { return true; }
    void UstawDokument(qint32 indrte) override { registers << indrte; }
    // Keeps only the latest call, as register, space and number: register 7 with note 12 gives "7
    // 12". The registers list, by contrast, grows with each UstawDokument call.
    bool PoprawKVTER(qint32 indrte, const QString &numer, const shell::OpenerRow &) override
    {
        correction = QString::number(indrte) + u' ' + numer;
        return true;
    }
    bool copyNote(qint32, const QString &, const QDate &, const shell::OpenerRow &) override { return true; }
    void setData(const QDate &d) override { data = d; }
    void setHour(const QString &g) override { hour = g; }
    void setbZmiana(bool) override {}
    void focusField(shell::NoteField f) override { focus = f; }
    QList<qint32> registers;
    QString correction;
    QDate data;
    QString hour;
    // Empty until focusField is called, so a test can tell no focus request from a request for a
    // given field.
    std::optional<shell::NoteField> focus;
};

// Answers every question through the queue, and may run something first (a refresh that comes
// in while the question is open).
class Questions final : public ui::DialogService {
public:
    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override
    {
        // The hook is emptied before it runs, so it runs once, and a message raised from inside it
        // goes straight to the script instead of calling the hook again.
        if (before)
            std::exchange(before, {})();
        return script.message(text, title, buttons, icon, defaultButton);
    }
    // The input, file and folder dialogs go directly to the script; only message() runs the hook.
    std::optional<QString> inputText(const QString &p, const QString &t, const QString &d) override { return script.inputText(p, t, d); }
    std::optional<QString> inputPassword(const QString &p, const QString &t) override { return script.inputPassword(p, t); }
    std::optional<QString> openFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return script.openFileName(t, f, n, fl);
    }
    std::optional<QString> saveFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return script.saveFileName(t, f, n, fl);
    }
    std::optional<QString> folder(const QString &t, const QString &s) override { return script.folder(t, s); }
    ui::ScriptedDialogs script;
    std::function<void()> before;
};

class CalendarWindowsTest : public CalendarFixture {
protected:
    core::Clock clock;
    void SetUp() override
    {
        CalendarFixture::SetUp();
        user.Indoso = QStringLiteral("AB");
        state.setDatabase(&database);
        state.setWindows(&windows);
        state.TerRejestr.Indrte = rejestr;
        state.TerRejestr.Godzod = 8;
        state.TerRejestr.Godzdo = 16;
        state.TerRejestr.Godzodstep = 1;
        statuses.setObjectName(QStringLiteral("mnuRTStatus"));
        e.s.database = &database;
        e.s.state = &state;
        e.s.windows = &windows;
        e.s.dialogs = &questions;
        e.s.user = &user;
        // Read at each call, so a test can change readOnly after the window has been built.
        e.s.readOnly = [this] { return readOnly; };
        // A Wednesday, in the week that starts on Monday 3 March 2025.
        clock.setMoment(QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
        e.s.clock = &clock;
        // Any other menu name gets a null pointer.
        e.s.menu = [this](const QString &nazwa) -> QMenu * { return nazwa == u"mnuRTStatus" ? &statuses : nullptr; };
        e.settings = &settings;
        e.clipboard = &clipboard;
        e.doubleClickOpens = [] { return QStringLiteral("1"); };
        windows.add(QStringLiteral("dokKVTER"), &editor);
    }

    std::unique_ptr<scheduler::karTETER> calendar()
    {
        auto k = std::make_unique<scheduler::karTETER>(e);
        // The unique_ptr owns the window; if closing it also deleted it, it would be destroyed
        // twice.
        k->setAttribute(Qt::WA_DeleteOnClose, false);
        k->resize(1000, 700);
        k->KarRefreshCalendar(false, false);
        return k;
    }

    // Searches from row 1, leaving out row 0, and returns the first row whose label matches
    // exactly, or -1 if there is none.
    int labelRow(const scheduler::karTETER &k, const QString &label)
    {
        for (int r = 1; r < k.grid().rows(); ++r) {
            if (k.grid().label(r) == label)
                return r;
        }
        return -1;
    }

    core::CurrentUserRecord user;
    shell::WindowRegistry windows;
    shell::WorkingState state;
    Questions questions;
    QMenu statuses;
    scheduler::TerSchowek clipboard;
    FakeEditor editor;
    scheduler::CalendarEnvironment e;
    bool readOnly = false;
};

}  // namespace kv::test
