/*
 * Ties the scheduler's settings and windows to one environment, of which it keeps its own copy and
 * which it hands to each window it makes. Loading and saving need an open database: without one,
 * KeyOpen() leaves the settings as they are and KeySave() returns false.
 */
#include "scheduler/notes/terminarz.h"

#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/krerejter.h"

namespace kv::scheduler {

Terminarz::Terminarz(const SrodowiskoTerminarza &srodowisko, settings::Registry &rejestr, const QString &kluczProgramu)
    : m_s(srodowisko), m_miejsce{rejestr, kluczProgramu}
{
}

void Terminarz::KeyOpen()
{
    if (m_s.baza)
        TerminarzKeyOpen(m_miejsce, *m_s.baza, m_ustawienia, m_s.zglosBlad);
}

bool Terminarz::KeySave() { return m_s.baza && TerminarzKeySave(m_miejsce, *m_s.baza, m_ustawienia, m_s.zglosBlad); }

QWidget *Terminarz::utworzOkno(const QString &nazwa, QWidget *owner) const
{
    // Names are compared exactly, including the case of the letters.
    if (nazwa == u"dlgParRejTer")
        return new dlgParRejTer(m_s, owner);
    if (nazwa == u"dokKVTER")
        return new dokKVTER(m_s, owner);
    if (nazwa == u"kreRejter")
        return new kreRejter(m_s, owner);
    return nullptr;
}

}  // namespace kv::scheduler
