#pragma once

#include "scheduler/notes/hours_minutes.h"

#include <QLineEdit>

namespace kv::scheduler {

// An hour box ("hh:mm", at most 5 characters typed). Leaving it normalises the text; a text that
// is no time of day beeps and keeps the focus in the box.
class HourBox : public QLineEdit {
    Q_OBJECT
public:
    explicit HourBox(const HourRules &rules, QWidget *parent = nullptr);

    // Normalises the text now. False, after a beep and with the focus put back, when it is no
    // time of day; the text then stays as typed.
    bool commit();
    // Sets the text and normalises it without a beep (a stored value).
    void set(const QString &text);

Q_SIGNALS:
    // The box was left and its text normalised.
    void committed();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    HourRules m_rules;
};

}  // namespace kv::scheduler
