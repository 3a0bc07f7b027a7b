#pragma once

#include "scheduler/notes/reminders.h"
#include "scheduler/notes/environment.h"
#include "shell/reminder_hook.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kv::controls {
class DrvUpDown;
}

namespace kv::scheduler {

struct TerminarzUstawienia;

// Where the reminder window goes: its frame of that size at the bottom right of the screen's free
// area (a task bar keeps its place), a little above the bottom, and whole on it.
QPoint reminderPosition(const QSize &frame, const QRect &available);

// "Welkar Terminarz - przypomienie": today's due notes one at a time, at the bottom right of the
// screen above the other windows, with paging, the status menu, the put-off and the way back to
// the program.
class dlgPrzypo final : public QWidget {
    Q_OBJECT
public:
    // `countdown` is the put-off that "OK" sets; `program` brings the main window back.
    dlgPrzypo(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings, ReminderCountdown &countdown,
              std::function<void()> program, QWidget *parent = nullptr);

    // Shows the list: its count, the latest note, the paging buttons.
    void Odczyt(const QList<Reminder> &durations);
    // One step back (-1) or forward (+1).
    void Przewin(int direction);
    // Prepares the status menu for the note shown and opens it through `showAll`.
    void PokazMenuStatus(const QPoint &where);
    // The status of item `index` of the menu for the note shown.
    void chooseStatus(int index);

    int pozycja() const { return m_position; }
    int count() const { return m_list.size() > 0 ? m_count : 0; }

    // The controls, by their names.
    QLabel *gridTresc = nullptr;
    QToolButton *cmdPoprzednia = nullptr;
    QToolButton *cmdNastepna = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtLiczba = nullptr;
    controls::DrvUpDown *txtZamin = nullptr;
    QPushButton *cmdProgram = nullptr;
    QPushButton *cmdOk = nullptr;
    QMenu *mnuStatus = nullptr;
    // How the status menu is opened (tests look at it instead of a modal menu).
    std::function<void(QMenu *menu, const QPoint &where)> showAll;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_placed = false;  // placed when first shown
    // Across a minimise: the window the user works in, which keeps the input when this one comes
    // back, and the user's keys and clicks counted then.
    QPointer<QWidget> m_inputStays;
    quint64 m_inputsAtComeBack = 0;
    bool m_comingBack = false;
    void build();
    void Load();
    void showPosition();
    void ZapiszStatus(qint32 indstt);

    SchedulerEnvironment m_s;
    const TerminarzUstawienia &m_settings;
    ReminderCountdown &m_countdown;
    std::function<void()> m_program;
    QList<Reminder> m_list;  // the last non-empty list
    int m_position = 0;
    int m_count = 0;
};

// The reminder step at each minute tick and the put-off that minimising ends.
class ReminderWatch final : public shell::ReminderHook {
public:
    ReminderWatch(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings, std::function<void()> program,
                 QWidget *owner);
    ~ReminderWatch() override;

    void SprawdzPrzypomnienia() override;
    void minimisedToTray() override { m_countdown.setPrzypomnijZa(0); }

    ReminderCountdown &countdown() { return m_countdown; }
    dlgPrzypo *window() const { return m_window; }

private:
    SchedulerEnvironment m_s;
    const TerminarzUstawienia &m_settings;
    std::function<void()> m_program;
    QPointer<QWidget> m_owner;
    ReminderCountdown m_countdown;
    QPointer<dlgPrzypo> m_window;
};

// The reminder rules of the settings and the active register.
ReminderRules reminderRules(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings);

}  // namespace kv::scheduler
