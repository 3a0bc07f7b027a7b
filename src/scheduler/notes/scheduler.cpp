/*
 * Keeps the settings record in step with the open database and makes the scheduler's windows by
 * name. Loading and saving share one record, and a save writes it as it stands in memory.
 */
#include "scheduler/notes/scheduler.h"

#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/krerejter.h"

namespace kv::scheduler {

Scheduler::Scheduler(const SchedulerEnvironment &environment, settings::Registry &registry, const QString &programKey)
    : m_s(environment), m_place{registry, programKey}
{
}

void Scheduler::KeyOpen()
{
    if (m_s.database)
        TerminarzKeyOpen(m_place, *m_s.database, m_settings, m_s.reportError);
}

// Without a database the && stops before the save, so false comes back with no report made.
bool Scheduler::KeySave() { return m_s.database && TerminarzKeySave(m_place, *m_s.database, m_settings, m_s.reportError); }

QWidget *Scheduler::createWindow(const QString &name, QWidget *owner) const
{
    if (name == u"dlgParRejTer")
        return new dlgParRejTer(m_s, owner);
    if (name == u"dokKVTER")
        return new dokKVTER(m_s, owner);
    if (name == u"kreRejter")
        return new kreRejter(m_s, owner);
    return nullptr;
}

}  // namespace kv::scheduler
