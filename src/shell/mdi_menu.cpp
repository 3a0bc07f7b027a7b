/*
 * Builds the program's main window and joins it to the session, the working state and the window
 * registry. Menu entries and toolbar buttons come from tables and become actions, which hand their
 * name to runCommand or their tip to runToolButton. The combos of the cool bar report the user's
 * choices, while values set by the program stay silent. Child windows live in an MDI area, and a
 * change of the active one updates the caption and the register chooser. The constructor builds
 * everything; registerServices then hands the window out to the others, and the destructor takes
 * it back.
 */
#include "shell/mdi_menu.h"

#include "core/program_info.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "core/tray_icon.h"
#include "shell/register_guards.h"
#include "shell/user_window.h"
#include "platform/ui/twips.h"
#include "shell/working_state.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace kv::shell {

namespace {

// A chooser of the working state over one of the cool bar's combos: code in the item's data.
// Values set from here raise no change.

// The characters a register chooser shows at least: a short register name.
constexpr int kRegisterChooserCharacters = 14;
}  // namespace

// Lets the working state use a QComboBox as a Chooser. Each changing method blocks the combo's
// signals for its own duration. The combo's model is a separate object and still sends its own, so
// fitRegisterChoosers hears of added and removed rows all the same.
class ComboChooser final : public Chooser {
public:
    explicit ComboChooser(QComboBox *combo) : m_combo(combo) {}
    void clear() override
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
    }
    void addEntry(const QString &code, const QString &text) override
    {
        const QSignalBlocker block(m_combo);
        m_combo->addItem(text, code);
    }
    QString value() const override
    {
        return m_combo->currentIndex() < 0 ? QString() : m_combo->currentData().toString();
    }
    void setValue(const QString &code) override
    {
        const QSignalBlocker block(m_combo);
        // An empty code and a code that is not in the list (findData gives -1) both leave the
        // combo without a choice.
        m_combo->setCurrentIndex(code.isEmpty() ? -1 : m_combo->findData(code));
    }
    QStringList codes() const override
    {
        QStringList list;
        for (int i = 0; i < m_combo->count(); ++i)
            list.append(m_combo->itemData(i).toString());
        return list;
    }

private:
    // Not owned: the combo belongs to the main window's widgets.
    QComboBox *m_combo;
};

// The cool bar: five bands side by side whose widths the user drags, remembered per caption.
class mdiMenu::CoolBar final : public QSplitter, public BandBar {
public:
    explicit CoolBar(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
    {
        // Without this the user could drag a band down to nothing.
        setChildrenCollapsible(false);
        setHandleWidth(6);
    }
    int bandCount() const override { return count(); }
    // Bands are numbered from 1 and measured in twips, while the splitter counts from 0 in pixels.
    // A number out of range gives 0.
    int bandWidth(int band) const override
    {
        const QList<int> widths = sizes();
        return band >= 1 && band <= widths.size() ? ui::pixelsToTwips(widths.at(band - 1)) : 0;
    }
    void setBandWidth(int band, int twips) override
    {
        QList<int> widths = sizes();
        if (band < 1 || band > widths.size())
            return;
        // A remembered width below the band's minimum is raised to it.
        widths[band - 1] = std::max(ui::twipsToPixels(twips), widget(band - 1)->minimumWidth());
        // QSplitter fits the sizes to its present total width, so a band can end up with another
        // width than the one asked for.
        setSizes(widths);
        roomForEveryButton();
    }
    int bandMinWidth(int band) const override
    {
        return band >= 1 && band <= count() ? ui::pixelsToTwips(widget(band - 1)->minimumWidth()) : 0;
    }
    // The bands stand side by side in one splitter, so there is a single row.
    int rowCount() const override { return 1; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QSplitter::resizeEvent(event);
        // Only after the base class has shared out the new width, since the sizes are read from
        // that result.
        roomForEveryButton();
    }

private:
    // The toolbar's band takes the width all its buttons need from the bands after it, the last
    // one first, as far as each keeps its least width: the bar's growth goes to the last band, and
    // a band restored narrower would otherwise leave buttons under "››" with room to spare.
    void roomForEveryButton()
    {
        // A resize can come before the bands are added; widget(0) and the bands to take from must
        // exist.
        if (count() < 2)
            return;
        QList<int> widths = sizes();
        // With 400 pixels needed and 300 there, 100 are missing. A last band of 150 whose least is
        // 90 gives 60, and the band before it is asked for the other 40.
        int missing = widget(0)->sizeHint().width() - widths.at(0);
        for (int i = count() - 1; i >= 1 && missing > 0; --i) {
            const QWidget *band = widget(i);
            const int least = std::max(band->minimumWidth(), band->minimumSizeHint().width());
            // A band already narrower than its least width gives a negative difference, which the
            // clamp turns into 0; the upper bound stops the loop from taking more than is missing.
            const int taken = std::clamp(widths.at(i) - least, 0, missing);
            widths[i] -= taken;
            widths[0] += taken;
            missing -= taken;
        }
        if (widths != sizes())
            setSizes(widths);
    }
};

namespace {

// Toolbar pictures drawn by the program: a rounded tile with a short sign.
QIcon toolIcon(const QString &sign, const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    QFont font = p.font();
    font.setBold(true);
    // A two-letter sign such as "Dr" gets the smaller letters so that it fits into the tile of 27
    // pixels.
    font.setPixelSize(sign.size() > 1 ? 12 : 17);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, sign);
    return QIcon(pixmap);
}

QIcon iconFor(const QString &key)
{
    if (key == u"Korespondencja")
        return toolIcon(QStringLiteral("K"), QColor(0x2f, 0x6d, 0xb5));
    if (key == u"Faktury")
        return toolIcon(QStringLiteral("Z"), QColor(0x3c, 0x8d, 0x40));
    if (key == u"Drukuj")
        return toolIcon(QStringLiteral("Dr"), QColor(0x55, 0x55, 0x55));
    if (key == u"Terminarz")
        return toolIcon(QStringLiteral("T"), QColor(0xc0, 0x6a, 0x12));
    if (key == u"Dokumenty")
        return toolIcon(QStringLiteral("I"), QColor(0x7a, 0x4b, 0xa8));
    if (key == u"Kontrahenci")
        return toolIcon(QStringLiteral("Kh"), QColor(0x1f, 0x8a, 0x8a));
    if (key == u"Przedstawiciele")
        return toolIcon(QStringLiteral("P"), QColor(0x1f, 0x6f, 0x8a));
    if (key == u"Sumuj")
        return toolIcon(QStringLiteral("Σ"), QColor(0x8a, 0x2f, 0x2f));
    if (key == u"Filtr")
        return toolIcon(QStringLiteral("F"), QColor(0x6b, 0x6b, 0x20));
    // A key without a picture gets an empty icon; its button can still be used.
    return {};
}

QKeySequence shortcutOf(const QString &text)
{
    // Portable text is read the same way in whatever language the system runs, so the key names of
    // the menu table stay valid.
    return text.isEmpty() ? QKeySequence() : QKeySequence(text, QKeySequence::PortableText);
}

// Panel 3: the weekday and the long date, in Polish whatever the system's language.
QString statusDate(const QDate &today)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish.toString(today, QStringLiteral("dddd")) + QStringLiteral(", ") +
           polish.toString(today, QStringLiteral("d MMMM yyyy"));
}

QLabel *panel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names of users, databases and registers as stored
    label->setText(text);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

}  // namespace

BandBar &mdiMenu::coolMenu() const { return *m_cool; }

mdiMenu::mdiMenu(core::Session &session, WorkingState &state, WindowRegistry &windows, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_state(state), m_windows(windows)
{
    setObjectName(QStringLiteral("mdiMenu"));
    setProperty("Tag", QStringLiteral("mdi"));
    setWindowTitle(core::programTitle());

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) {
        updateCaption();
        followActiveChild();
    });

    // The order counts: buildCoolBar places and measures the toolbar made by buildToolbar, and the
    // choosers further down wrap the combos that buildCoolBar creates.
    buildMenus();
    buildToolbar();
    buildCoolBar();
    buildStatusBar();
    connectListCommands();

    m_timer.setInterval(60000);
    connect(&m_timer, &QTimer::timeout, this, &mdiMenu::minuteTick);
    // After a restore the main window looks again a few times whether the window manager left
    // the input with it, and hands it on each time: an answer to a request may be lost or late.
    m_handBackTime.setInterval(150);
    connect(&m_handBackTime, &QTimer::timeout, this, [this] {
        // The count goes up first: ticks 1 to 10 may act and the eleventh stops, so the watch
        // lasts about 11 times 150 ms, or 1.65 seconds. It ends earlier when the input count has
        // moved, since the user has then done something and the focus is no longer to be changed.
        if (++m_handBackTicks > 10 || userInputs() != m_handBackInputs)
            stopHandBack();
        else if (QWidget *active = QApplication::activeWindow(); active != nullptr && active != m_handBack)
            handBackInput(active);
    });
    followUserWindow();
    // Focus is null when no window of the program has it; then there is nothing to hand on. This
    // reacts at once to a change of focus, beside the timed checks above.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        QWidget *active = QApplication::activeWindow();
        if (focus != nullptr && active != nullptr && !m_handBack.isNull())
            handBackInput(active);
    });

    resize(ui::twipsToPixels(9600), 600);
    // The window owns the adapters in m_choosers, while the Choosers structure passes on plain
    // pointers. The destructor of a registered window therefore gives the working state an empty
    // structure before the adapters go.
    m_choosers[0] = std::make_unique<ComboChooser>(m_registerCombos.value(QStringLiteral("SWRKO")));
    m_choosers[1] = std::make_unique<ComboChooser>(m_registerCombos.value(QStringLiteral("SWRZA")));
    m_choosers[2] = std::make_unique<ComboChooser>(m_registerCombos.value(QStringLiteral("SWRUP")));
    m_choosers[3] = std::make_unique<ComboChooser>(m_registerCombos.value(QStringLiteral("SWRTE")));
    m_choosers[4] = std::make_unique<ComboChooser>(m_cmbOkres);
    Choosers choosers;
    choosers.kor = m_choosers[0].get();
    choosers.zak = m_choosers[1].get();
    choosers.upo = m_choosers[2].get();
    choosers.ter = m_choosers[3].get();
    choosers.period = m_choosers[4].get();
    m_state.setChoosers(choosers);
    m_state.setDatabase(&m_session.database());
    // Both sources read the session at the time of each call, so a user or an option changed later
    // is seen without setting them again.
    m_state.setUserSource([&session = m_session] { return WorkingUser{session.user.Indoso, session.user.Poziom}; });
    m_state.setOptionSource([&session = m_session](const QString &name) { return session.option(name); });
    m_state.setClock(&m_session.clock);
}

mdiMenu::~mdiMenu()
{
    // Child windows going with the window must not reach back into it.
    QMdiArea *area = std::exchange(m_mdi, nullptr);
    // Deleted here and not by the base class, so that the window's own members still exist while
    // the children go. Their signals can still reach updateCaption and followActiveChild, which
    // return at once because m_mdi is already null.
    delete area;
    m_timer.stop();
    core::TrayIconRemove();
    // Only a window that has registered itself takes the pointers back; otherwise it could wipe
    // those of another one.
    if (m_registered) {
        m_windows.setRegisterWizardRunner({});
        m_session.commands = nullptr;
        setMainStatus(nullptr);
        m_session.link = nullptr;
        m_session.chooser = nullptr;
        m_windows.setHost(nullptr);
        m_state.setChoosers({});
        m_state.setCommands(nullptr);
    }
}

// Hands this window out under its several interfaces: command set, status line, link, database
// chooser and window host. What is handed out here must be taken back in the destructor, or the
// session and the registry would keep pointers to a window that is gone.
void mdiMenu::registerServices()
{
    m_session.commands = this;
    setMainStatus(this);
    m_session.link = this;
    m_session.chooser = this;
    m_windows.setHost(this);
    m_state.setCommands(this);
    m_state.setWindows(&m_windows);
    installRegisterWizardRunner();
    // Tells the destructor that there is something to take back.
    m_registered = true;
}

// ---- building ----

void mdiMenu::buildMenus()
{
    for (const MenuBarEntry &m : menuBarEntries()) {
        QMenu *menu = new QMenu(m.caption, this);
        menu->setObjectName(m.name);
        m_menus.insert(m.name, menu);
        // A menu not meant for the bar is still created and kept in m_menus, so that it can be
        // filled below and found by name.
        if (m.visible)
            menuBar()->addMenu(menu);
    }
    // An entry is skipped when its menu is not known yet, so in the table a submenu must stand
    // before the entries that belong to it.
    for (const MenuEntry &e : menuEntries()) {
        QMenu *parentMenu = m_menus.value(e.menu);
        if (!parentMenu)
            continue;
        // Separators share the name "-", so they are not entered in m_actions and cannot be
        // reached by name later.
        if (e.name == u"-") {
            parentMenu->addSeparator()->setVisible(e.visible);
            continue;
        }
        // An entry is a submenu when another entry names it as its menu. The three named here
        // count as submenus even if the table lists nothing under them.
        const bool isSubmenu = std::any_of(menuEntries().cbegin(), menuEntries().cend(),
                                           [&e](const MenuEntry &x) { return x.menu == e.name; }) ||
                               e.name == u"mnuRSPrzenies" || e.name == u"mnuRSKoipiuj" || e.name == u"mnuRTStatus";
        QAction *action = nullptr;
        if (isSubmenu) {
            QMenu *sub = parentMenu->addMenu(e.caption);
            sub->setObjectName(e.name);
            // A submenu is kept in both maps, a menu of the bar only in m_menus; setEnabled and
            // isEnabled tell the two apart by that.
            m_menus.insert(e.name, sub);
            action = sub->menuAction();
        } else {
            action = parentMenu->addAction(e.caption);
            action->setShortcut(shortcutOf(e.shortcut));
            action->setCheckable(e.checkable);
            // The handler needs its own copy of the name, as it runs long after the loop.
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        action->setObjectName(e.name);
        action->setVisible(e.visible);
        m_actions.insert(e.name, action);
        // The wish is recorded first, because applyAvailability combines it with whether the
        // command can run.
        m_requested.insert(e.name, e.enabledAtStart);
        applyAvailability(e.name);
    }
    // The item arrays of the pop-ups start with "(brak)".
    for (const char16_t *name : {u"mnuRSPrzenies", u"mnuRSKoipiuj", u"mnuRTStatus", u"mnuStatus"})
        m_menus.value(QString::fromUtf16(name))->addAction(QStringLiteral("(brak)"));

    connect(m_menus.value(QStringLiteral("mnuNarzedzia")), &QMenu::aboutToShow, this,
            &mdiMenu::onToolsMenuAboutToShow);
    // The window menu lists the open child windows below its entries, and below them the
    // floating windows that stepped aside for a list window.
    QMenu *windowMenu = m_menus.value(QStringLiteral("mnuOkno"));
    connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] {
        // Entries left from the last opening are removed and the list is built anew. The loop runs
        // over a copy of the action list, since removing an action changes the menu's own.
        const QList<QAction *> actions = windowMenu->actions();
        for (QAction *a : actions) {
            if (a->property("childWindow").toBool())
                windowMenu->removeAction(a), a->deleteLater();
        }
        // The separator carries the same mark as the window entries, so the next opening removes
        // it with them.
        const auto separate = [windowMenu] {
            QAction *sep = windowMenu->addSeparator();
            sep->setProperty("childWindow", true);
        };
        const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
        if (!children.isEmpty())
            separate();
        // The number runs on through both groups: with two child windows and one that stepped
        // aside, the entries are 1, 2 and 3.
        int n = 1;
        for (QMdiSubWindow *child : children) {
            QAction *a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(child->windowTitle()));
            a->setProperty("childWindow", true);
            a->setCheckable(true);
            a->setChecked(child == m_mdi->activeSubWindow());
            // The entry stays in the menu until the next opening and may outlive its window; the
            // guarded pointer is then null and the click does nothing.
            QPointer<QMdiSubWindow> target = child;
            // A minimised window comes back as it is brought to the front.
            connect(a, &QAction::triggered, this, [this, target] {
                if (target)
                    activateChild(target->widget());
            });
        }
        const QList<LoadedWindow> aside = m_windows.steppedAside();
        if (!aside.isEmpty())
            separate();
        for (const LoadedWindow &entry : aside) {
            QAction *a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(entry.window->windowTitle()));
            a->setProperty("childWindow", true);
            // It comes back where it stood, in front (not minimised, if it was when it stepped
            // aside), with the window it works for.
            connect(a, &QAction::triggered, this, [target = entry.window] {
                if (target)
                    BringBack(*target);
            });
        }
    });
}

void mdiMenu::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("toolMenu"), this);
    m_toolbar->setObjectName(QStringLiteral("toolMenu"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setMovable(false);
    // The window's eventFilter sees the toolbar's events before the toolbar does.
    m_toolbar->installEventFilter(this);
    // Each button stands for an action of the toolbar, so that the buttons the band has no room
    // for are offered, usable, under the toolbar's "››" button.
    for (const ToolButtonEntry &b : toolButtonEntries()) {
        if (b.kind == ToolKind::Separator) {
            m_toolbar->addSeparator();
            continue;
        }
        auto *action = new QAction(iconFor(b.key), b.toolTip, m_toolbar);
        action->setToolTip(b.toolTip);
        action->setEnabled(b.enabledAtStart);
        action->setCheckable(b.kind == ToolKind::Check);
        const QString tip = b.toolTip;
        // A button's command is found by its tool tip, and so are the buttons in
        // setToolButtonsEnabled and its relatives. Changing a tip in the table therefore means
        // changing it wherever it is used as a name.
        connect(action, &QAction::triggered, this, [this, tip] { runToolButton(tip); });
        if (b.kind == ToolKind::DropDown) {
            auto *drop = new QMenu(this);
            for (const auto &[caption, tag] : {std::pair{QStringLiteral("Widok kalendarz"), QStringLiteral("Kalendarz")},
                                               std::pair{QStringLiteral("Widok kartoteka"), QStringLiteral("Kartoteka")}}) {
                QAction *a = drop->addAction(caption);
                a->setData(tag);
                connect(a, &QAction::triggered, this, [this, view = tag] {
                    // A view without a command gives an empty text, and nothing runs.
                    const QString command = calendarDropDownCommand(view);
                    if (!command.isEmpty())
                        runCommand(command);
                });
            }
            action->setMenu(drop);
        }
        // The toolbar creates the button as the action is added, so widgetForAction can find it
        // only from here on.
        m_toolbar->addAction(action);
        auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action));
        // The prefix "tool" is what toolButtons searches for; a button named otherwise would be
        // passed over when buttons are enabled or pressed.
        button->setObjectName(QStringLiteral("tool") + b.key);
        button->setProperty("Key", b.key);
        button->setAutoRaise(true);
        // The button itself runs its action, and only the arrow beside it opens the menu.
        if (b.kind == ToolKind::DropDown)
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void mdiMenu::buildCoolBar()
{
    m_cool = new CoolBar(this);
    m_cool->setObjectName(QStringLiteral("coolMenu"));

    const auto box = [this](const QString &name, const QString &caption, QWidget *content) {
        auto *w = new QWidget(m_cool);
        w->setObjectName(name);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(4, 1, 4, 1);
        layout->setSpacing(1);
        auto *label = new QLabel(caption, w);
        // The first four letters of the box name are cut off: "pboxBaza" gives the label
        // "labBaza".
        label->setObjectName(QStringLiteral("lab") + name.mid(4));
        layout->addWidget(label);
        layout->addWidget(content);
        return w;
    };

    // Adding the toolbar to the splitter makes it band 1, whose width roomForEveryButton looks
    // after. The order of the addWidget calls is the order of the bands.
    m_cool->addWidget(m_toolbar);
    // The choosers react to the user's choice (also of the entry already chosen); values the
    // program sets raise nothing.
    m_cmbBaza = new QComboBox;
    m_cmbBaza->setObjectName(QStringLiteral("cmbBaza"));
    connect(m_cmbBaza, &QComboBox::activated, this, [this] { onDatabaseChosen(); });
    m_cool->addWidget(box(QStringLiteral("pboxBaza"), QStringLiteral("Baza"), m_cmbBaza));

    m_registerStack = new QStackedWidget;
    m_registerStack->setObjectName(QStringLiteral("registerStack"));
    // The four register combos share one band and the stack shows one at a time. Code finds them
    // by object name through combo(), or by the upper-case key through m_registerCombos.
    for (const auto &[name, slownik] : {std::pair{QStringLiteral("cmbKorRejestr"), QStringLiteral("SWRKO")},
                                        std::pair{QStringLiteral("cmbZakRejestr"), QStringLiteral("SWRZA")},
                                        std::pair{QStringLiteral("cmbUpoRejestr"), QStringLiteral("SWRUP")},
                                        std::pair{QStringLiteral("cmbTerRejestr"), QStringLiteral("SWRTE")}}) {
        auto *combo = new QComboBox;
        combo->setObjectName(name);
        combo->setProperty("slownik", slownik);
        m_registerCombos.insert(slownik, combo);
        m_registerStack->addWidget(combo);
        const QString kind = slownik;
        connect(combo, &QComboBox::activated, this, [this, kind] { onRegisterChosen(kind); });
    }
    m_cool->addWidget(box(QStringLiteral("pboxRejestr"), QStringLiteral("Rejestr"), m_registerStack));

    m_cmbOkres = new QComboBox;
    m_cmbOkres->setObjectName(QStringLiteral("cmbOkres"));
    m_cmbOkres->setProperty("slownik", QStringLiteral("DBOKO"));
    connect(m_cmbOkres, &QComboBox::activated, this, [this] { onMonthChosen(); });
    m_cool->addWidget(box(QStringLiteral("pboxMiesiac"), QStringLiteral("Miesiąc"), m_cmbOkres));

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("Probar"));
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    auto *probox = new QWidget(m_cool);
    auto *proLayout = new QVBoxLayout(probox);
    proLayout->setContentsMargins(4, 4, 4, 4);
    // Stretches above and below keep the bar in the middle of the band's height.
    proLayout->addStretch();
    proLayout->addWidget(m_progress);
    proLayout->addStretch();
    m_cool->addWidget(probox);

    // Band 1 always shows the first five buttons; the combos keep a usable width.
    // The layout is not done yet: measure the first five items by their size hints.
    const QList<QAction *> toolActions = m_toolbar->actions();
    const int spacing = m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, m_toolbar);
    // Besides both margins, the room for the handle and for the "››" button is counted, so the
    // first items still fit when that button appears.
    const int margins = 2 * m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_toolbar) +
                        m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, m_toolbar) +
                        m_toolbar->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, m_toolbar);
    int firstFive = margins;
    int allItems = margins;
    // Separators are items too and count among the first five. With 20 pixels of margins, a
    // spacing of 4 and six items of 32, the first five need 20 + 5 * 36 = 200 and all six 236.
    for (qsizetype i = 0; i < toolActions.size(); ++i) {
        const QWidget *w = m_toolbar->widgetForAction(toolActions.at(i));
        const int width = (w ? w->sizeHint().width() : 6) + spacing;
        if (i < 5)
            firstFive += width;
        allItems += width;
    }
    // The splitter does not make the band narrower than this, neither when the user drags nor when
    // a width is restored.
    m_toolbar->setMinimumWidth(firstFive);
    // The choosers show at least a month ("12.2026") or a short register name whole, whatever
    // the font; sized by a number of characters, they also take the height of a line of text
    // while still empty (the database chooser is filled only after the window is shown).
    const auto chooserWidth = [](QComboBox *combo, int characters) {
        combo->setMinimumContentsLength(characters);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // 1005 - 30 - 120 is 855 twips, or 57 pixels at 96 dots an inch; a larger font makes the
        // combo's own hint the greater of the two.
        return std::max(ui::twipsToPixels(1005 - 30 - 120), combo->minimumSizeHint().width());
    };
    // Called for the settings it makes on the combo; the width of this chooser is set separately
    // in the next line.
    chooserWidth(m_cmbBaza, 7);
    m_cmbBaza->setMinimumWidth(ui::twipsToPixels(1605 - 30 - 120));
    // The register choosers show their longest name whole: they grow with their entries.
    for (QComboBox *combo : std::as_const(m_registerCombos)) {
        // Here too only the settings matter: the width is given to the stack as a whole by
        // fitRegisterChoosers.
        chooserWidth(combo, kRegisterChooserCharacters);
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(combo->model(), signal, this, &mdiMenu::fitRegisterChoosers);
    }
    // The first call finds empty combos and sets the least width; later ones come from the model
    // signals connected above.
    fitRegisterChoosers();
    m_cmbOkres->setMinimumWidth(chooserWidth(m_cmbOkres, 7));
    // One starting width for each of the five bands, in their order; the toolbar starts with room
    // for all its items.
    m_cool->setSizes({allItems, ui::twipsToPixels(1605 * 2), ui::twipsToPixels(1005 * 2),
                      ui::twipsToPixels(1005), ui::twipsToPixels(495 * 4)});
    // The last band alone has a stretch factor, so it takes the width gained when the window
    // grows.
    m_cool->setStretchFactor(4, 1);

    m_coolHolder = new QToolBar(QStringLiteral("coolMenu"), this);
    m_coolHolder->setObjectName(QStringLiteral("coolHolder"));
    m_coolHolder->setMovable(false);
    m_coolHolder->setFloatable(false);
    // The splitter sits in a toolbar of its own because a main window takes only toolbars in its
    // top area.
    m_coolHolder->addWidget(m_cool);
    addToolBar(Qt::TopToolBarArea, m_coolHolder);
}

void mdiMenu::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusMenu"));
    bar->setSizeGripEnabled(true);
    // The position in this list fixes the panel's number: the message is panel 1, the user panel
    // 2, the date 3 and the filter sign 4. setMessage, setUserPanel and setFilterIndicator rely on
    // it, counting from 0.
    const QStringList texts{QString(),
                            QString(),
                            statusDate(m_session.clock.today()),
                            QStringLiteral("FILTR"),
                            QStringLiteral("CAPS"),
                            QStringLiteral("NUM"),
                            QStringLiteral("INS")};
    for (int i = 0; i < texts.size(); ++i) {
        QLabel *label = panel(texts.at(i), bar);
        label->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        m_panels.append(label);
        if (i == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
    }
    // The message panel takes the free width and cuts a long message; the fixed panels keep the
    // width of their texts.
    m_panels.at(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (int i = 1; i < m_panels.size(); ++i)
        m_panels.at(i)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // A greyed text means that the state is off: no filter is set yet. The three key panels after
    // it start greyed in the same way.
    m_panels.at(3)->setEnabled(false);
    for (int i = 4; i < 7; ++i)
        m_panels.at(i)->setEnabled(false);
    // The user panel and the filter panel are plain labels without signals of their own; their
    // events reach the window through its event filter.
    m_panels.at(1)->installEventFilter(this);
    m_panels.at(3)->installEventFilter(this);
}

// ---- CommandSet ----

void mdiMenu::commandsRegistered()
{
    // While the menus were built, a command may not have been registered yet and its item was then
    // disabled. With the commands in place, each item is judged again.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        applyAvailability(it.key());
}

// An item is enabled only when it was asked for and its command can run. Asked for but without a
// command, it stays grey; once the command is registered, commandsRegistered turns it on without a
// new request.
void mdiMenu::applyAvailability(const QString &name)
{
    QAction *a = m_actions.value(name);
    if (!a)
        return;
    const MenuEntry *e = findMenuEntry(name);
    // A submenu runs nothing itself, so the request alone decides.
    const bool submenu = m_menus.contains(name);
    const bool available = submenu || (e && commandAvailable(m_windows, name));
    a->setEnabled(m_requested.value(name, true) && available);
}

// The name may be that of a menu of the bar, of a menu entry or submenu, or of a combo, tried in
// this order; an unknown name is ignored.
void mdiMenu::setEnabled(const QString &name, bool enabled)
{
    if (QMenu *m = m_menus.value(name); m && !m_actions.contains(name)) {
        m->menuAction()->setEnabled(enabled);
        m->setEnabled(enabled);
        return;
    }
    if (m_actions.contains(name)) {
        // The wish is kept even while the command cannot run, so it takes effect as soon as the
        // command can.
        m_requested.insert(name, enabled);
        applyAvailability(name);
        return;
    }
    if (QComboBox *c = combo(name))
        c->setEnabled(enabled);
}

// Tells what the user sees, not what was asked for: an entry requested as enabled still gives
// false while its command is not available. An unknown name gives false too.
bool mdiMenu::isEnabled(const QString &name) const
{
    if (QMenu *m = m_menus.value(name); m && !m_actions.contains(name))
        return m->menuAction()->isEnabled();
    if (QAction *a = m_actions.value(name))
        return a->isEnabled();
    if (QComboBox *c = combo(name))
        return c->isEnabled();
    return false;
}

void mdiMenu::setChecked(const QString &name, bool checked)
{
    // Setting the mark from code does not emit triggered, so the command itself does not run.
    if (QAction *a = m_actions.value(name))
        a->setChecked(checked);
}

bool mdiMenu::isChecked(const QString &name) const
{
    QAction *a = m_actions.value(name);
    return a && a->isChecked();
}

// Picks the buttons by the name given in buildToolbar, which leaves out the toolbar's own "››"
// button and the separators.
QList<QToolButton *> mdiMenu::toolButtons() const { return m_toolbar->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^tool"))); }

namespace {

// A button's state lives in its action, which the "››" menu shows as well.
void setButtonEnabled(QToolButton *button, bool enabled)
{
    if (QAction *action = button->defaultAction())
        action->setEnabled(enabled);
    else
        button->setEnabled(enabled);
}

}  // namespace

void mdiMenu::setAllToolButtonsEnabled(bool enabled)
{
    for (QToolButton *b : toolButtons())
        setButtonEnabled(b, enabled);
}

void mdiMenu::setToolButtonsEnabled(const QString &toolTip, bool enabled)
{
    // Goes through all buttons without stopping at the first match, so several with the same tip
    // change together.
    for (QToolButton *b : toolButtons()) {
        if (b->toolTip() == toolTip)
            setButtonEnabled(b, enabled);
    }
}

// True only when at least one button has the tip and none of those is disabled; an unknown tip
// gives false.
bool mdiMenu::toolButtonEnabled(const QString &toolTip) const
{
    bool found = false;
    for (QToolButton *b : toolButtons()) {
        if (b->toolTip() == toolTip) {
            found = true;
            if (!b->isEnabled())
                return false;
        }
    }
    return found;
}

void mdiMenu::setToolButtonsPressed(const QString &toolTip, bool pressed)
{
    for (QToolButton *b : toolButtons()) {
        if (b->toolTip() == toolTip && b->isCheckable()) {
            // The action is changed and the button follows it; as with menu entries, this does not
            // run the command.
            if (QAction *action = b->defaultAction())
                action->setChecked(pressed);
            else
                b->setChecked(pressed);
        }
    }
}

// Unlike toolButtonEnabled, one pressed button with the tip is enough.
bool mdiMenu::toolButtonPressed(const QString &toolTip) const
{
    for (QToolButton *b : toolButtons()) {
        if (b->toolTip() == toolTip && b->isChecked())
            return true;
    }
    return false;
}

QComboBox *mdiMenu::combo(const QString &name) const
{
    if (name == u"cmbBaza")
        return m_cmbBaza;
    if (name == u"cmbOkres")
        return m_cmbOkres;
    for (QComboBox *c : m_registerCombos) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

// Panels are numbered from 1; a number out of range gives null, which the caller must check.
QLabel *mdiMenu::statusPanel(int number) const
{
    return number >= 1 && number <= m_panels.size() ? m_panels.at(number - 1) : nullptr;
}

void mdiMenu::showRegisterCombo(const QString &slownik)
{
    // The keys are in upper case, so "swrko" finds the same combo as "SWRKO". An unknown key
    // leaves the present combo in view.
    if (QComboBox *c = m_registerCombos.value(slownik.toUpper()))
        m_registerStack->setCurrentWidget(c);
}

// ---- MainStatus and the link ----

void mdiMenu::setMessage(const QString &text) { m_panels.at(0)->setText(text); }

void mdiMenu::setFilterIndicator(bool enabled) { m_panels.at(3)->setEnabled(enabled); }

void mdiMenu::refreshSumsCommand() { GridSumButtonSet(); }

void mdiMenu::setUserPanel(const QString &text) { m_panels.at(1)->setText(text); }

bool mdiMenu::closeAllWindows() { return closeChildren(m_closeOutcome); }

// Closes the windows known to the registry first and then whatever is left in the MDI area. It
// returns true only when the area is empty; otherwise it names the window that stayed, adds the
// given outcome to the message and returns false, so the caller must not go on.
bool mdiMenu::closeChildren(const QString &outcome)
{
    QString refused;
    if (FormCloseAll(m_windows, this, &refused)) {
        m_mdi->closeAllSubWindows();
        // A child may refuse to close, so success is judged by what is still there.
        const QList<QMdiSubWindow *> left = m_mdi->subWindowList();
        if (left.isEmpty())
            return true;
        refused = left.constFirst()->windowTitle();
    }
    // The user learns which window stayed and that the command did not go on.
    m_session.dialogService().message(QStringLiteral("Okno „%1” nie zostało zamknięte. ").arg(refused) + outcome,
                                      core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
    return false;
}

void mdiMenu::userApplied() { m_state.afterUserSet(); }

// ---- the database chooser ----

bool mdiMenu::exists(const QString &code) const { return m_cmbBaza->findData(code) >= 0; }

void mdiMenu::addEntry(const QString &code, const QString &text)
{
    const QSignalBlocker block(m_cmbBaza);
    m_cmbBaza->addItem(text, code);
}

void mdiMenu::selectCode(const QString &code)
{
    const QSignalBlocker block(m_cmbBaza);
    // A code that is not in the list takes the choice away, as findData gives -1; selectText below
    // keeps the present choice instead.
    m_cmbBaza->setCurrentIndex(m_cmbBaza->findData(code));
}

void mdiMenu::selectText(const QString &text)
{
    const int index = m_cmbBaza->findText(text);
    if (index < 0)
        return;
    const QSignalBlocker block(m_cmbBaza);
    m_cmbBaza->setCurrentIndex(index);
}

int mdiMenu::currentIndex() const { return m_cmbBaza->currentIndex(); }

QString mdiMenu::currentText() const { return m_cmbBaza->currentText(); }

QString mdiMenu::currentCode() const
{
    return m_cmbBaza->currentIndex() < 0 ? QString() : m_cmbBaza->currentData().toString();
}

void mdiMenu::setReplicaCommandsEnabled(bool enabled)
{
    for (const char16_t *name : {u"mnuNarzRepUtworz", u"mnuNarzRepWczytaj"})
        setEnabled(QString::fromUtf16(name), enabled);
}

// ---- child windows ----

void mdiMenu::showChild(QWidget *window)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    // Closing the frame destroys it together with the window in it, so pointers to either must be
    // guarded.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's own menu gives up the keys of the main window's commands: its "Close" took
    // Ctrl+W beside Ctrl+F4, and a key two commands share runs neither ("Kopiuj wiersze").
    if (QMenu *frameMenu = sub->systemMenu()) {
        for (QAction *frameAction : frameMenu->actions()) {
            QList<QKeySequence> keys = frameAction->shortcuts();
            keys.removeIf([this](const QKeySequence &key) {
                return std::any_of(m_actions.cbegin(), m_actions.cend(),
                                   [&key](const QAction *command) { return command->shortcut() == key; });
            });
            frameAction->setShortcuts(keys);
        }
    }
    // Held as a plain object: the frame may be half destroyed itself when its window goes.
    QPointer<QObject> guard = sub;
    // Covers the other way round: when the window is deleted on its own, the empty frame is
    // removed too. It is done later, not during the window's destruction.
    connect(window, &QObject::destroyed, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
    // The caption depends on whether the active child is maximised and on its title, so both
    // changes refresh it.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { updateCaption(); });
    connect(window, &QWidget::windowTitleChanged, this, [this] { updateCaption(); });
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    updateCaption();
    followActiveChild();
}

void mdiMenu::fitRegisterChoosers()
{
    // A chooser is measured in characters of the width of an "x": its longest entry in those,
    // and a short name's worth at least.
    int width = ui::twipsToPixels(1005 - 30 - 120);
    for (QComboBox *combo : std::as_const(m_registerCombos)) {
        const QFontMetrics metrics = combo->fontMetrics();
        // Starting from the least number keeps the chooser usable while it is empty or holds only
        // short names.
        int characters = kRegisterChooserCharacters;
        for (int i = 0; i < combo->count(); ++i) {
            const int textWidth = metrics.horizontalAdvance(combo->itemText(i));
            // Rounded up to whole characters: a name of 100 pixels with an "x" of 7 gives (100 +
            // 6) / 7 = 15, one more than the least of 14.
            characters = std::max(characters, (textWidth + metrics.horizontalAdvance(u'x') - 1) / metrics.horizontalAdvance(u'x'));
        }
        combo->setMinimumContentsLength(characters);
        width = std::max(width, combo->sizeHint().width());  // measured anew for the new length
    }
    // The widest of all register combos sets the width of the stack, so changing the combo in view
    // needs no other band width.
    m_registerStack->setMinimumWidth(width);
}

void mdiMenu::followActiveChild()
{
    if (!m_mdi)
        return;
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (sub == nullptr || sub->widget() == nullptr)
        return;
    // A window that belongs to no register kind gives an empty text, and the chooser last shown
    // stays.
    const QString kind = registerKindOfWindow(m_windows.nameOf(sub->widget()));
    if (!kind.isEmpty())
        showRegisterCombo(kind);
}

void mdiMenu::activateChild(QWidget *window)
{
    // Only windows in the MDI area have a frame here; one that is not found is treated as a window
    // of its own and brought up by the three calls at the end.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() == window) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            return;
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// Another active window of the program, such as a dialog, comes before the MDI children. When the
// main window itself is active, or no window of the program is, the active child is given, or null
// if there is none.
QWidget *mdiMenu::activeWindow() const
{
    if (QWidget *w = QApplication::activeWindow(); w && w != this)
        return w;
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void mdiMenu::updateCaption()
{
    if (!m_mdi)
        return;
    QString child;
    // Only a maximised child lends its title to the main caption; a child in its own frame shows
    // the title there, and the text passed on stays empty.
    if (QMdiSubWindow *sub = m_mdi->activeSubWindow(); sub && sub->isMaximized() && sub->widget())
        child = sub->widget()->windowTitle();
    setWindowTitle(mainCaption(core::programTitle(), child));
}

}  // namespace kv::shell
