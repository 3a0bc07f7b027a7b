#pragma once

// The moment the program works at: the system clock, or a moment set in its place by a tool or a
// test. The session holds the program's one clock; every window and rule that needs today or now
// takes it from its services.

#include <QDate>
#include <QDateTime>

#include <functional>
#include <utility>

namespace kv::core {

class Clock {
public:
    QDateTime now() const { return m_source ? m_source() : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    // Replaces the system clock; an empty source gives it back.
    void setSource(std::function<QDateTime()> source) { m_source = std::move(source); }
    // Stops the clock at one moment.
    void setMoment(const QDateTime &moment)
    {
        m_source = [moment] { return moment; };
    }

private:
    std::function<QDateTime()> m_source;
};

// The clock of services that were given none: the system clock.
inline const Clock kSystemClock;

}  // namespace kv::core
