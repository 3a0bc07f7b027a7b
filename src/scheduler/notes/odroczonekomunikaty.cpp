/*
 * Queues message boxes, answering each at once, until pokaz replays them on the real service.
 */
#include "scheduler/notes/odroczonekomunikaty.h"

#include <utility>

namespace kv::scheduler {

void OdroczoneKomunikaty::pokaz()
{
    // Emptied before the first box is shown, so a message queued while a box is open waits for the
    // next call.
    const QList<Komunikat> komunikaty = std::exchange(m_komunikaty, {});
    for (const Komunikat &k : komunikaty)
        m_docelowe.message(k.tekst, k.tytul, ui::Buttons::Ok, k.ikona);
}

QStringList OdroczoneKomunikaty::teksty() const
{
    QStringList lista;
    for (const Komunikat &k : m_komunikaty)
        lista << k.tekst;
    return lista;
}

ui::Button OdroczoneKomunikaty::message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                                        std::optional<ui::Button> defaultButton)
{
    m_komunikaty.append({text, title, icon});
    return ui::defaultButtonOf(buttons, defaultButton);
}

}  // namespace kv::scheduler
