#pragma once

// Another desk's write lock on the company file, for the tests of what a window does under it:
// taken at once, and given back as soon as this desk shows its first message box (the question
// that offers "Ponów"), or at the end of the scope at the latest.

#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"

#include <utility>

namespace kv::test {

class DeskLock {
public:
    DeskLock(db::Database &desk, ui::ScriptedDialogs &dialogs) : m_desk(desk), m_dialogs(dialogs)
    {
        m_desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_dialogs.onShown([this](const ui::ScriptedDialogs::Shown &) { release(); });
    }
    ~DeskLock()
    {
        m_dialogs.onShown({});
        release();
    }
    DeskLock(const DeskLock &) = delete;
    DeskLock &operator=(const DeskLock &) = delete;

    void release()
    {
        if (std::exchange(m_held, false))
            m_desk.execute(QStringLiteral("ROLLBACK"));
    }

private:
    db::Database &m_desk;
    ui::ScriptedDialogs &m_dialogs;
    bool m_held = true;
};

}  // namespace kv::test
