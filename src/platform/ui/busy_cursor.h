#pragma once

namespace kv::ui {

// The hourglass for the lifetime of the object: the application's pointer becomes the wait
// cursor and is put back when the object goes (or at restore(), whichever comes first).
// Objects nest: each puts back only what it set.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void restore();

private:
    bool m_active = false;
};

}  // namespace kv::ui
