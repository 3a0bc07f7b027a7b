#pragma once

#include "scheduler/calendar/note_commands.h"
#include "scheduler/calendar/grid.h"
#include "scheduler/calendar/environment.h"
#include "scheduler/calendar/overdue.h"
#include "shell/kartoteka.h"

#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QCalendarWidget;
class QGridLayout;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace kv::shell {
class NoteEditor;
}

namespace kv::scheduler {

// "Kalendarz": the notes of the active scheduler register as time bands by day, by week or by
// register, the month view and the overdue list beside them. The window's state, refresh and note
// commands are in kartetr.cpp; its controls and the filling of its grids in kartetr_layout.cpp;
// keys, mouse and drag and drop in kartetr_events.cpp; the pop-up menu in kartetr_menu.cpp; the
// clipboard commands in kartetr_clipboard.cpp.
class karTETER final : public QWidget, public shell::CalendarView {
public:
    explicit karTETER(const CalendarEnvironment &environment, QWidget *parent = nullptr);
    ~karTETER() override;

    // ---- Kartoteka ----
    QString RegSection() const override { return QStringLiteral("Kalendarz"); }
    void KarSaveParam(const QString &opcja) override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void GridRefresh() override {}

    // ---- CalendarView ----
    void KarRefreshCalendar(bool useFilter, bool setWidth) override;
    void ZmienRTStatus(int index) override;
    void RTKopiuj(const QString &opcja) override;
    void RTWklej() override;
    bool clipboardHeld() const override;
    void ZaznaczFGrid(const QString &grid) override;
    void KopiujFGrid(const QString &grid) override;
    QDate aktDatapocz() const override { return m_shownStart; }
    bool registersView() const override { return m_view == ViewKind::Registers; }
    QString drag_icon() const override { return m_dragIcon; }
    void showNoDropIcon() override { m_dragIcon = QStringLiteral("no"); }
    QList<QStringList> KarGridContents() const override;
    QList<QStringList> KarWeekContents(const QDate &day) const override;

    // ---- the window's own members ----
    void UstawWidokGrid(const QDate &data);
    void UsunDok(const QString &opcja);
    bool MoveNote(const NoteKey &key, const QDate &data, const QString &label, qint32 rejestr);
    ViewKind view() const { return m_view; }
    // The toolbar's commands by their tags ("rejestry", "tydzien", "dzien", "poprzedni", ...).
    void toolTERMI_Click(const QString &tag);

    const CalendarGrid &grid() const { return m_grid; }
    const OverdueList &overdue() const { return m_overdue; }

    QCalendarWidget *kalData = nullptr;
    QTableWidget *gridZALEG = nullptr;
    QTableWidget *gridTERMI = nullptr;
    QToolBar *toolTERMI = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Shown in a frame of the main window's area: the window follows whether it is the active one.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What came of a delete of the note shown: deleted, declined by the user's answer, or
    // refused by the calendar (no note there, not the user's to delete, not stored as shown, ...).
    enum class Deletion { Deleted, Declined, Refused };
    Deletion deleteShown(const QString &opcja);
    enum class GridKind { None, Notes, Overdue };

    void build();
    // The tool bar with the buttons beside the month view, or over it where the window is too
    // narrow for both side by side.
    void placeToolBar();
    void Load();
    void KarRefreshLocked();
    void refreshLocked(bool setWidth = false);
    void fillGrid();
    void fillOverdue();
    void SetDefaultColumnWidths(bool withWidths);
    void UstawWymiarZalegGrid();
    // The area of a grid (its viewport) took a new size: its columns and rows are sized anew.
    void gridAreaResized(const QObject *viewport);
    void markWeek();
    void setViewButton();
    void applyRights();
    GridKind chosenGrid(QWidget *button) const;
    NoteKey keyUnderCursor() const;
    QDate cellDate() const;
    QString cellHour() const;
    CalendarHours hours() const;
    // What every grid of the window is built with: the register, its hours and looks, the moment.
    CalendarParams shownParams() const;
    qint32 rejestr() const;
    qint32 backgroundRegister() const;
    bool readOnly() const;
    QString user() const;
    QString widthFlag() const;
    // The note editor prepared for a new note of the active register, loaded when it is not, not
    // yet shown.
    shell::NoteEditor *editor();
    // The note editor opened and shown on the note the calendar showed, the one of its identity
    // alone; where that note is not stored under its number, the editor loaded nothing (told),
    // the calendar is read again and null is given.
    shell::NoteEditor *PoprawDok(const NoteKey &key);
    void openOverdue();
    void shiftPeriod(int direction, bool key);
    void ShowCalendarMenu(QTableWidget *grid, const QPoint &globalPos, bool withModifier);
    void startDrag(QTableWidget *source);
    bool drop(QTableWidget *target, QDropEvent *event);
    QDate dateUnderMouse(const QPoint &pos) const;
    // Highlights the month view's day cell as the day a drop takes, or, with an invalid index,
    // the chosen day again; the chosen day and the page shown stay.
    void highlightDay(const QModelIndex &cell);
    void showAll(const std::optional<UserMessage> &k);
    // A command's outcome told; a note not stored as shown reads the calendar again.
    void tellResult(const std::optional<UserMessage> &message, bool stale);
    // A register written into was deleted since it was shown, which the user was told: the
    // register choosers and the calendar show the registers as stored.
    void registerGone();
    // A register as the calendar shows it: its column's in the registers view, else the active
    // one's; without a name or row where it shows none such.
    ColumnRegister shownRegister(qint32 id) const;
    // Runs a write, offering "Ponów" while another user holds the write lock. False when the user
    // gave up, or when it failed otherwise (reported under `procedure` unless it is empty).
    bool writeRetrying(const QString &procedure, const std::function<void()> &write);
    // A change refused because the user may only view: the shared message of a save or a delete.
    void tellViewOnly(const QString &text);
    void report(const QString &procedure);

    CalendarEnvironment m_e;
    bool m_active = false;  // the active child window of the main window's area
    ViewKind m_view = ViewKind::Week;
    QDate m_shownStart;
    QDate m_chosenDay;  // the day the view was laid out for: "Dzienny" shows it, also from the week
    QDate m_last;
    std::array<bool, 7> m_holidays{};
    QList<ColumnRegister> m_registers;
    QString m_lastGrid;
    QString m_dragIcon;
    int m_lowestRow = 0;   // twips
    CalendarGrid m_grid;
    OverdueList m_overdue;
    QList<QDate> m_marked;
    QAction *m_registersAction = nullptr;
    QGridLayout *m_layout = nullptr;
    QWidget *m_bar = nullptr;  // the tool bar with the buttons
    std::optional<bool> m_barOver;  // the bar spans the month view's column too
    QActionGroup *m_views = nullptr;
    QPoint m_press;
    QPointer<QTableWidget> m_pressed;

    // The note being dragged.
    int drag_wiersz = 0;
    int drag_kolumna = 0;
    NoteKey m_dragged;
    QDate drag_data;
    QDate m_chosenBeforeDrag;  // the month view's chosen day when the drag began
};

}  // namespace kv::scheduler
