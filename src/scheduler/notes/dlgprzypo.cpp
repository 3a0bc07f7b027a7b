/*
 * Reminds the user of due notes in a small window that stays on top. At each tick ReminderWatch
 * asks its countdown whether it is time, reads the due notes, creates the window if none is open
 * and hands the list to it. The window pages through that list, and a status chosen from its menu
 * is written to the note shown, after which the list is read again under the same rules. Watch and
 * window share one countdown: the minutes confirmed with OK go straight into the one the watch
 * ticks. Positions count from 1, and 0 means that there is no note to show.
 */
#include "scheduler/notes/dlgprzypo.h"

#include "core/current_user.h"
#include "core/rights.h"
#include "platform/controls/drvupdown.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/placement.h"
#include "platform/ui/twips.h"
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/scheduler_settings.h"
#include "scheduler/notes/sound_player.h"
#include "scheduler/notes/status_menu.h"
#include "shell/user_window.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kv::scheduler {

namespace {

// Serves both as the object name of the window and as its key in the window registry.
const QString kName = QStringLiteral("dlgPrzypo");

}  // namespace

// Without a working state the two register fields keep the defaults of ReminderRules; statuses and
// kinds come from the settings in either case.
ReminderRules reminderRules(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings)
{
    ReminderRules z;
    if (environment.state) {
        z.indrte = environment.state->TerRejestr.Indrte;
        z.backgroundRegister = environment.state->TerRejestr.TerPodRejestr;
    }
    z.statuses = settings.PrzypominajStatus;
    z.kinds = settings.PrzypominajRodzaj;
    return z;
}

// The environment is copied, but the settings and the countdown are held by reference, so both
// must outlive the window. build() has to come before Load(), which writes into the controls that
// build() creates.
dlgPrzypo::dlgPrzypo(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings, ReminderCountdown &countdown,
                     std::function<void()> program, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_s(environment), m_settings(settings), m_countdown(countdown), m_program(std::move(program))
{
    setObjectName(kName);
    // Closing destroys the window, so the watch's QPointer turns null and the next due notes get a
    // new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Welkar Terminarz - przypomienie"));
    showAll = [](QMenu *menu, const QPoint &where) { menu->exec(where); };
    build();
    Load();
}

// Creates the controls and joins them to the paging, the status menu and the countdown. It sets no
// note; Load() and Odczyt() fill the controls afterwards.
void dlgPrzypo::build()
{
    auto *laNotatka = new QLabel(QStringLiteral("&Notatka"));
    cmdPoprzednia = new QToolButton;
    cmdPoprzednia->setArrowType(Qt::LeftArrow);
    cmdPoprzednia->setToolTip(QStringLiteral("Poprzednia notatka"));
    cmdNastepna = new QToolButton;
    cmdNastepna->setArrowType(Qt::RightArrow);
    cmdNastepna->setToolTip(QStringLiteral("Następna notatka"));
    txtNumer = new QLineEdit;
    txtLiczba = new QLineEdit;
    // The two number boxes only display. Without focus they take no keys, so the arrow keys go on
    // paging.
    for (QLineEdit *e : {txtNumer, txtLiczba}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFrame(false);
        e->setMaximumWidth(ui::twipsToPixels(450));
        e->setBackgroundRole(QPalette::Button);
        e->setAutoFillBackground(true);
    }
    txtNumer->setAlignment(Qt::AlignRight);
    auto *top = new QHBoxLayout;
    top->addWidget(laNotatka);
    top->addStretch(1);
    top->addWidget(cmdPoprzednia);
    top->addWidget(txtNumer);
    top->addWidget(new QLabel(QStringLiteral("/")));
    top->addWidget(txtLiczba);
    top->addWidget(cmdNastepna);

    gridTresc = new QLabel;
    gridTresc->setTextFormat(Qt::PlainText);  // the note as its author wrote it
    gridTresc->setObjectName(QStringLiteral("gridTresc"));
    gridTresc->setWordWrap(true);
    gridTresc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridTresc->setFrameShape(QFrame::StyledPanel);
    gridTresc->setFrameShadow(QFrame::Sunken);
    gridTresc->setAutoFillBackground(true);
    gridTresc->setBackgroundRole(QPalette::Base);
    gridTresc->setMargin(3);
    gridTresc->setToolTip(QStringLiteral("Kliknij prawym przyciskiem myszki na notatce, aby zmienić status."));
    gridTresc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A label has no signal for a right click, so eventFilter() picks the click out of the label's
    // mouse events.
    gridTresc->installEventFilter(this);
    laNotatka->setBuddy(gridTresc);

    txtZamin = new controls::DrvUpDown;
    txtZamin->setObjectName(QStringLiteral("txtZamin"));
    txtZamin->setRange(0, 999);
    txtZamin->setSingleStep(10);
    txtZamin->setMaxlength(3);
    // Stands only when the settings name no time of their own; otherwise Load() replaces it.
    txtZamin->setValue(10);
    cmdProgram = new QPushButton(QStringLiteral("« Program"));
    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdOk->setDefault(true);
    txtZamin->setMaximumWidth(ui::twipsToPixels(900));
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    auto *label2 = new QLabel(QStringLiteral("Przypomnij za"));
    label2->setBuddy(txtZamin);
    for (QWidget *w : {static_cast<QWidget *>(label2), static_cast<QWidget *>(cmdProgram), static_cast<QWidget *>(cmdOk)})
        w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    bottom->addWidget(label2);
    bottom->addWidget(txtZamin);
    bottom->addWidget(new QLabel(QStringLiteral("min.")));
    bottom->addStretch(1);
    bottom->addWidget(cmdProgram);
    bottom->addWidget(cmdOk);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(gridTresc, 1);
    v->addLayout(bottom);

    mnuStatus = new QMenu(QStringLiteral("Status"), this);
    mnuStatus->addAction(QStringLiteral("(brak)"));
    // The index counts the actions as they stand while the menu is open. indexOf() gives -1 for an
    // action that is not among them, and chooseStatus() turns that away.
    connect(mnuStatus, &QMenu::triggered, this, [this](QAction *a) { chooseStatus(int(mnuStatus->actions().indexOf(a))); });
    connect(cmdPoprzednia, &QToolButton::clicked, this, [this] { Przewin(-1); });
    connect(cmdNastepna, &QToolButton::clicked, this, [this] { Przewin(1); });
    // Only this button writes the put-off. Closing by Escape, the title bar or "Program" leaves
    // the countdown as it is.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        m_countdown.setPrzypomnijZa(txtZamin->value());
        close();
    });
    // close() deletes the window only once control is back in the event loop, so m_program can
    // still be read and called after it.
    connect(cmdProgram, &QPushButton::clicked, this, [this] {
        ui::BusyCursor busy;
        close();
        if (m_program)
            m_program();
    });
    // Buttons and edit boxes use Left and Right for themselves, so the filter has to see these
    // keys before the controls do.
    for (QWidget *w : {static_cast<QWidget *>(txtZamin), static_cast<QWidget *>(cmdOk), static_cast<QWidget *>(cmdProgram),
                       static_cast<QWidget *>(cmdPoprzednia), static_cast<QWidget *>(cmdNastepna)})
        w->installEventFilter(this);
    setTabOrder(txtZamin, cmdProgram);
    setTabOrder(cmdProgram, cmdOk);
}

// QRect::right() and bottom() name the last pixel inside, which moveBottomRight() expects. With a
// free area of 1920 x 1040 at 0,0, a frame of 300 x 200 and a lift of 27 pixels, the bottom right
// corner goes to 1919,1012 and the top left to 1620,813. fitInside() has the last word on the
// place.
QPoint reminderPosition(const QSize &size, const QRect &available)
{
    QRect frame(QPoint(), size);
    frame.moveBottomRight(QPoint(available.right(), available.bottom() - ui::twipsToPixels(400, Qt::Vertical)));
    return ui::fitInside(frame, available).topLeft();
}

// Places the window on its first showing only. The watch calls show() again whenever notes are
// due, and the window then stays where the user has moved it.
void dlgPrzypo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The frame as shown; a desktop that frames the window later gets room for a title bar.
    const QSize margins = frameGeometry().size() - size();
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // With no frame yet, margins are 0 and a title bar of 30 pixels still adds 30 to the height; a
    // real frame of 38 is taken as it is.
    const QSize frame(width() + margins.width(), height() + std::max(margins.height(), title));
    if (const QScreen *shown = screen())
        move(reminderPosition(frame, shown->availableGeometry()));
}

// Runs once from the constructor, before any note is known. The size is taken while the note label
// is still empty and is then fixed, so later notes do not resize the window.
void dlgPrzypo::Load()
{
    // The designed size, or what the texts need in a larger font.
    const QSize needed = sizeHint();
    setFixedSize(qMax(ui::twipsToPixels(4590), needed.width()), qMax(ui::twipsToPixels(2760, Qt::Vertical), needed.height()));
    const QString back = m_s.lockedBackground ? m_s.lockedBackground() : QString();
    // An empty setting, or one that is no number, converts to 0 and leaves the palette alone.
    if (back.toLongLong() > 0) {
        QPalette p = gridTresc->palette();
        p.setColor(QPalette::Base, ui::colourFromSetting(back, p));
        gridTresc->setPalette(p);
    }
    if (!m_settings.PrzypominajPrzed.isEmpty())
        txtZamin->setValue(m_settings.PrzypominajPrzed.toInt());
    // Played once; a file that is no sound plays nothing (the settings told of it when it was
    // chosen).
    const QString file = m_settings.PrzypominajPlik;
    if (!file.isEmpty() && QFile::exists(file))
        startSound(*this, file);
    // Puts position, count and paging buttons into the "no notes" state until the caller passes a
    // list.
    Odczyt({});
}

// Replaces what the window shows and jumps to the last note, even if the user was on another one.
// With three notes the position is 3 of 3, the text comes from index 2, "previous" is enabled and
// "next" is not. An empty list leaves m_list untouched, so a position of 0 is what tells the other
// methods not to read from it.
void dlgPrzypo::Odczyt(const QList<Reminder> &durations)
{
    const int n = int(durations.size());
    if (n == 0) {
        txtNumer->setText(QStringLiteral("0"));
        txtLiczba->setText(QStringLiteral("0"));
        gridTresc->setText(QStringLiteral("(brak notatek)"));
        m_position = 0;
        m_count = 0;
    } else {
        m_list = durations;
        m_count = n;
        m_position = n;
        txtNumer->setText(QString::number(n));
        txtLiczba->setText(QString::number(n));
        gridTresc->setText(m_list.at(n - 1).tresc);
    }
    cmdPoprzednia->setEnabled(m_position > 1);
    cmdNastepna->setEnabled(m_position > 0 && m_position < m_count);
}

// Needs a position from 1 to the size of m_list, since it reads the note at position - 1 without a
// check.
void dlgPrzypo::showPosition()
{
    txtNumer->setText(QString::number(m_position));
    gridTresc->setText(m_list.at(m_position - 1).tresc);
}

// Only the sign of the direction counts, and a step past either end does nothing. From 2 of 3, a
// step of +1 leads to 3, where "next" is switched off. With no notes both counters are 0 and
// neither branch runs.
void dlgPrzypo::Przewin(int direction)
{
    if (direction < 0 && m_position > 1) {
        --m_position;
        showPosition();
    } else if (direction > 0 && m_count > m_position) {
        ++m_position;
        showPosition();
    }
    cmdPoprzednia->setEnabled(m_position > 1);
    cmdNastepna->setEnabled(m_position > 0 && m_position < m_count);
}

// Fills the menu anew at each opening, shows it and trims it afterwards. With no note shown the
// current status is empty.
void dlgPrzypo::PokazMenuStatus(const QPoint &where)
{
    QList<NoteStatus> statuses;
    {
        // The inner block ends the busy cursor before the menu opens and waits for the user.
        ui::BusyCursor busy;
        try {
            if (m_s.database)
                statuses = noteStatuses(*m_s.database);
        } catch (const std::exception &) {
            statuses.clear();  // the menu offers no status, and no status is changed
        }
    }
    const QString current = m_position > 0 ? m_list.at(m_position - 1).status : QString();
    // A user who may only view changes no status.
    fillStatusMenu(*mnuStatus, statuses, current, !(m_s.readOnly && m_s.readOnly()));
    if (showAll)
        showAll(mnuStatus, where);
    // Must follow the showing: exec() returns only after the choice was handled, and
    // chooseStatus() looks its index up in the full menu.
    trimStatusMenu(*mnuStatus);
}

// Writes the chosen status and reads the due notes again, because a note with a new status may no
// longer match the rules. The reading follows whether or not the write went through, and the
// window then stands on the last note of the new list.
void dlgPrzypo::chooseStatus(int index)
{
    const QList<QAction *> entries = mnuStatus->actions();
    // An entry without data stands for no status id, as the "(brak)" that build() adds, and cannot
    // be written.
    if (index < 0 || index >= entries.size() || !entries.at(index)->isEnabled() || !entries.at(index)->data().isValid())
        return;
    const QString current = m_position > 0 ? m_list.at(m_position - 1).status : QString();
    // Choosing the status the note already has writes nothing. The comparison goes by the name
    // shown.
    if (entries.at(index)->text() == current)
        return;
    ZapiszStatus(entries.at(index)->data().toInt());
    try {
        if (m_s.database)
            Odczyt(OdczytPrzypomnien(*m_s.database, reminderRules(m_s, m_settings), m_s.clock->now()));
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

// Refuses in turn a user who may only view and a window without a note, telling both where dialogs
// are there. Past these checks the database, the dialogs and a position of at least 1 are certain,
// which the code below relies on when it dereferences them.
void dlgPrzypo::ZapiszStatus(qint32 indstt)
{
    if (m_s.readOnly && m_s.readOnly()) {
        if (m_s.dialogs)
            m_s.dialogs->message(core::viewOnlySaveMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    if (m_position <= 0 || !m_s.database || !m_s.dialogs) {
        if (m_s.dialogs)
            m_s.dialogs->message(QStringLiteral("Brak notatki w kartotece. Zmiana statusu niewykonalna."), QString(),
                                 ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    // The status goes to the note the window showed, in the version it showed, as the card list
    // writes it: a note gone, replaced or saved since is told, and another desk's write lock
    // offers "Ponów".
    lists::ShownRowCommand command = noteCommand(*m_s.database, *m_s.dialogs, m_s.user ? m_s.user->Indoso : QString(),
                                                 QStringLiteral("Nic nie zostało zmienione."));
    command.seenIn = lists::SeenIn::Window;
    try {
        // The qualified name is needed: inside the class the plain one finds this method, not the
        // function of the namespace.
        scheduler::ZapiszStatus(command, m_list.at(m_position - 1), indstt, m_s.clock->now());
    } catch (const std::exception &) {
        // A refused update leaves the note as it was, without a message.
    }
}

// Qt gives a default button its Return key only inside a QDialog, and this is a plain QWidget, so
// Return and Enter are passed on to OK here.
void dlgPrzypo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: cmdOk->click(); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Left: Przewin(-1); return;
    case Qt::Key_Right: Przewin(1); return;
    default: QWidget::keyPressEvent(event);
    }
}

void dlgPrzypo::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The window has no minimise. A window manager that offers it all the same finds the window
    // back in sight at once: minimised, it would be out of sight with no place in the task bar to
    // bring it back from, its notes unseen.
    // The window manager gives the input to the window it brings back: it goes back to the
    // window the user works in, unless the user clicked or typed since.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Noted now, while this window is still minimised, since bringing it back may change which
        // window is active.
        QWidget *user = shell::windowUserWorksIn(this);
        m_inputStays = user != this ? user : nullptr;
        // Waits until the state change has been fully handled, then looks again, as the window may
        // be back already. With this window as context the call lapses if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                return;
            // The flag and the input count must be set before show(), whose activation is handled
            // in the branch below.
            m_comingBack = true;
            m_inputsAtComeBack = shell::userInputs();
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
        });
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && std::exchange(m_comingBack, false)) {
        const QPointer<QWidget> user = std::exchange(m_inputStays, nullptr);
        if (!user.isNull() && user->isVisible() && !user->isMinimized() && shell::userInputs() == m_inputsAtComeBack)
            QTimer::singleShot(0, user.data(), [user] {
                if (!user.isNull() && user->isVisible())
                    user->activateWindow();
            });
    }
}

// Left and Right page from every watched control, and returning true keeps the key from the
// control itself. Other events go on as usual.
bool dlgPrzypo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            Przewin(key == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    if (watched == gridTresc && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        PokazMenuStatus(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ReminderWatch::ReminderWatch(const SchedulerEnvironment &environment, const TerminarzUstawienia &settings, std::function<void()> program,
                           QWidget *owner)
    : m_s(environment), m_settings(settings), m_program(std::move(program)), m_owner(owner)
{
}

// The window is created without a parent, so it is deleted here. This happens before the members
// go, among them the countdown that the window refers to. If the window has already closed, the
// pointer is null and delete does nothing.
ReminderWatch::~ReminderWatch() { delete m_window.data(); }

// One step of the timer: countdown, database, due notes, window. Each stage that has nothing to
// offer ends the step without a message.
void ReminderWatch::SprawdzPrzypomnienia()
{
    // Asked first, so the countdown moves on even while there is no database.
    if (!m_countdown.tick())
        return;
    if (!m_s.database)
        return;
    QList<Reminder> due;
    try {
        due = OdczytPrzypomnien(*m_s.database, reminderRules(m_s, m_settings), m_s.clock->now());
    } catch (const std::exception &) {
        return;  // no open database, or a failing query: this tick is skipped, the timer keeps running
    }
    if (due.isEmpty())
        return;
    // Null before the first reminder and again after each close. An open window is reused, so
    // there is never a second one from this watch.
    if (!m_window) {
        m_window = new dlgPrzypo(m_s, m_settings, m_countdown, m_program, nullptr);
        if (m_s.windows)
            m_s.windows->add(kName, m_window);
    }
    // The list goes in before show(), so a new window never appears with "(brak notatek)".
    m_window->Odczyt(due);
    m_window->show();
}

}  // namespace kv::scheduler
