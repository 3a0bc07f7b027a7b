#pragma once

// The scheduler's reminders as the main window drives them: one call at every minute tick,
// after the automatic refresh and whatever it did, and one when the window is minimised into
// the notification area, which ends a put-off.

namespace kv::shell {

class ReminderHook {
public:
    virtual ~ReminderHook() = default;
    virtual void SprawdzPrzypomnienia() = 0;
    virtual void minimisedToTray() = 0;
};

}  // namespace kv::shell
