#pragma once

#include <QString>

namespace kv::core {

// A window over the main window that shows how far long work is, while the work holds every
// command back: it takes no clicks or keys and is not closed before the work ends. The program
// registers its own; until then (and in tests) one that shows nothing stands in.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Shows the window: its title and a line saying what the work is.
    virtual void begin(const QString &title, const QString &text)
    {
        (void)title;
        (void)text;
    }
    // Where the work is: a line and the part done of the total (a total of 0: not counted).
    virtual void step(const QString &text, qint64 done, qint64 total)
    {
        (void)text;
        (void)done;
        (void)total;
    }
    // Closes the window.
    virtual void end() {}
};

}  // namespace kv::core
