#pragma once

#include "scheduler/notes/godzinyminuty.h"

#include <QLineEdit>

namespace kv::scheduler {

// An hour box ("hh:mm", at most 5 characters typed). Leaving it normalises the text; a text that
// is no time of day beeps and keeps the focus in the box.
class PoleGodziny : public QLineEdit {
    Q_OBJECT
public:
    explicit PoleGodziny(const ZasadyGodziny &zasady, QWidget *parent = nullptr);

    // Normalises the text now. False, after a beep and with the focus put back, when it is no
    // time of day; the text then stays as typed.
    bool zatwierdz();
    // Sets the text and normalises it without a beep (a stored value).
    void ustaw(const QString &tekst);

Q_SIGNALS:
    // The box was left and its text normalised.
    void zatwierdzono();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    ZasadyGodziny m_zasady;
};

}  // namespace kv::scheduler
