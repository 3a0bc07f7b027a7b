/*
 * Shows the notes of the active register in a filtered list and runs commands on the current row.
 * The filter bar's controls are read by filterBar each time the list asks for its conditions, so a
 * changed filter needs only KarRefresh. Commands that write first capture the row as shown, pass
 * it to a step guarded by run, and then reload the row, because the stored note may have changed
 * since it was listed. Rights, menus, clock and error reporting come from the environment held in
 * m_s, and several of its callbacks may be unset.
 */
#include "scheduler/notes/karkvter.h"

#include "core/current_user.h"
#include "lists/filter_bands.h"
#include "platform/controls/drvcombo.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "scheduler/notes/note.h"
#include "scheduler/notes/note_editor_open.h"
#include "scheduler/notes/status_menu.h"
#include "shell/area_buttons.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::scheduler {

namespace {

const QString kTitle = QStringLiteral("Kartoteka terminarza");
const QString kMessage = QStringLiteral("Komunikat");

// A band of the filter bar: the label over its control.
QWidget *band(const QString &caption, QWidget *control, int width)
{
    // The control gets its parent from the layout, and the band itself stays without one until it
    // is added to the filter bar.
    auto *band = new QWidget;
    auto *v = new QVBoxLayout(band);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);
    auto *label = new QLabel(caption);
    // The buddy makes the caption's "&" letter work: Alt+D on "Ro&dzaj" moves the focus to the
    // combo.
    label->setBuddy(control);
    v->addWidget(label);
    v->addWidget(control);
    control->setMinimumWidth(width);
    return band;
}

}  // namespace

// The order matters: Load enables buttons and fills combos that buildBar has to create first.
karKVTER::karKVTER(const SchedulerEnvironment &environment, lists::ListEnvironment env, QWidget *parent)
    : ListWindow(std::move(env), QStringLiteral("karKVTER"), kTitle, kTitle, parent), m_s(environment)
{
    buildBar();
    grid()->installEventFilter(this);
    Load();
}

void karKVTER::buildBar()
{
    cmbRodzaj = new controls::DrvCombo;
    cmbRodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    cmbRodzaj->setSql(QStringLiteral("SELECT indrnt, nazwa FROM swrnt ORDER BY nazwa"));
    cmbRodzaj->setSlownik(QStringLiteral("SWRNT"));
    cmbStatus = new controls::DrvCombo;
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->setSql(QStringLiteral("SELECT indstt, nazwa FROM swstt ORDER BY nazwa"));
    cmbStatus->setSlownik(QStringLiteral("SWSTT"));
    cmbZakres = new controls::DrvCombo;
    cmbZakres->setObjectName(QStringLiteral("cmbZakres"));
    // Pairs of code and caption, the pairs parted by "|". The codes are the ones zakresDat
    // recognises, so a code changed here has to change there too, while a caption can be reworded
    // freely.
    cmbZakres->setSql(QStringLiteral("LIST dzisiaj;Dzisiaj|jutro;Jutro|pojutrze;Pojutrze|tydzien;Tydzień|tydzien+1;Tydzień+1|"
                                     "wczoraj;Wczoraj|przedwczoraj;Przedwczoraj|tydzien-1;Tydzień-1|"));
    // Each combo can be left without a choice, which is how a filter is switched off.
    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres}) {
        c->setCanbenull(true);
        c->setNullstring(QString());
    }
    txtTresc = new QLineEdit;
    txtTresc->setObjectName(QStringLiteral("txtTresc"));
    txtUwagi = new QLineEdit;
    txtUwagi->setObjectName(QStringLiteral("txtUwagi"));

    cmdWybierz = new QPushButton(QStringLiteral("Wybierz"));
    cmdNowy = new QPushButton(QString::fromUtf16(shell::kAreaButtonNew));
    cmdPopraw = new QPushButton(QString::fromUtf16(shell::kAreaButtonEdit));
    cmdUsun = new QPushButton(QString::fromUtf16(shell::kAreaButtonDelete));
    cmdZamknij = new QPushButton(QString::fromUtf16(shell::kAreaButtonClose));
    auto *buttons = new QWidget;
    auto *h = new QHBoxLayout(buttons);
    h->setContentsMargins(2, 2, 2, 2);
    for (QPushButton *b : {cmdWybierz, cmdNowy, cmdPopraw, cmdUsun, cmdZamknij}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    cmdWybierz->setDefault(true);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    lists::FilterBands *bands = filterBands();
    // Each band at least as wide as its field needs.
    const auto addField = [bands](QWidget *pane, int stretch) {
        // The hint is taken after band() has set the control's minimum width, so it covers the
        // caption, the control and the margins. It is in pixels, while addBand is given twips.
        bands->addBand(pane, ui::pixelsToTwips(pane->minimumSizeHint().width()), stretch);
    };
    addField(band(QStringLiteral("Ro&dzaj"), cmbRodzaj, 120), 1);
    addField(band(QStringLiteral("S&tatus"), cmbStatus, 120), 1);
    addField(band(QStringLiteral("Zakres"), cmbZakres, 100), 1);
    addField(band(QStringLiteral("Treść"), txtTresc, 120), 2);
    addField(band(QStringLiteral("Uwagi"), txtUwagi, 100), 1);
    auto *buttonBand = new QWidget;
    auto *v = new QVBoxLayout(buttonBand);
    v->setContentsMargins(0, 0, 0, 0);
    // The stretch above the buttons pushes them to the bottom of the band, level with the controls
    // and not with their captions.
    v->addStretch(1);
    v->addWidget(buttons);
    finishFilterBands(bar, buttonBand);
    topLayout()->addLayout(bar);

    // Set only after the bar has joined the window's layout, since Qt links the tab order only
    // between widgets of the same window.
    setTabOrder(cmbRodzaj, cmbStatus);
    setTabOrder(cmbStatus, cmbZakres);
    setTabOrder(cmbZakres, txtTresc);
    setTabOrder(txtTresc, txtUwagi);
    setTabOrder(txtUwagi, grid());

    // A choice in a combo filters at once. The two text fields have no such connection: their text
    // takes effect with "Wybierz", with Enter, or with the next refresh from elsewhere.
    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres})
        connect(c, &controls::DrvCombo::valueChanged, this, [this] { KarRefresh(false); });
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(cmdUsun, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(cmdZamknij, &QPushButton::clicked, this, [this] { close(); });

    auto *toGrid = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    // This context limits Alt+Right and Alt+Left to the times when the focus is inside this list,
    // so other open windows do not react to them.
    toGrid->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toGrid, &QShortcut::activated, this, [this] { grid()->setFocus(); });
    auto *toRange = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    toRange->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toRange, &QShortcut::activated, this, [this] { cmbZakres->setFocus(); });
}

void karKVTER::applyRights()
{
    const bool reading = readOnly();
    cmdNowy->setEnabled(!reading || rejestr() == 0);
    cmdPopraw->setEnabled(!reading);
    cmdUsun->setEnabled(!reading);
}

// Serves both the first opening and a change of database. Rights come first, then the combos are
// pointed at the current m_s.database and refilled, and the list is loaded last so that it sees
// the combos in their final state.
void karKVTER::Load()
{
    applyRights();
    for (controls::DrvCombo *c : {cmbRodzaj, cmbStatus, cmbZakres}) {
        // Without the blocker a refill that changes a combo's value would fire valueChanged and
        // refresh the list once per combo, before KarLoad has run. The try stands inside the loop
        // so that one failing dictionary does not stop the next ones.
        const QSignalBlocker quiet(c);
        c->setDatabase(m_s.database);
        try {
            c->Refresh();
        } catch (const std::exception &) {
            // An unreadable dictionary leaves its combo empty; the list still shows.
        }
    }
    KarLoad();
}

// Asked anew on every call and not cached, so the commands follow a change of rights even before
// applyRights has updated the buttons.
bool karKVTER::readOnly() const { return m_s.readOnly && m_s.readOnly(); }

qint32 karKVTER::activeRegister() const { return rejestr(); }

bool karKVTER::registerReadOnly(qint32 registerId) const
{
    (void)registerId;
    return readOnly();
}

// Without a state the result is 0, which applyRights treats as no register chosen.
qint32 karKVTER::rejestr() const { return m_s.state ? m_s.state->TerRejestr.Indrte : 0; }


QString karKVTER::currentNumber() const { return KarCurrentText(ColNumber); }

grid::ListQuery karKVTER::listDefinition() const { return cardListDefinition(rejestr()); }

QList<lists::FilterPiece> karKVTER::filterBar() const
{
    CardFilter f;
    // The pointers are null until buildBar has run; the filter then keeps its default values. One
    // test of cmbRodzaj covers the status and both texts too, as buildBar makes them all in one
    // go.
    if (cmbZakres)
        f.range = cmbZakres->Value().toString();
    if (cmbRodzaj) {
        f.kind = cmbRodzaj->Value();
        f.kindText = cmbRodzaj->ItemText();
        f.status = cmbStatus->Value();
        f.statusText = cmbStatus->ItemText();
        f.tresc = txtTresc->text();
        f.uwagi = txtUwagi->text();
    }
    if (m_s.state) {
        f.month = m_s.state->AktMiesiac;
        f.year = m_s.state->AktRok;
    }
    QList<lists::FilterPiece> pieces;
    // Today's date is read on each call, so a range such as "dzisiaj" moves on when a window left
    // open past midnight is refreshed.
    for (const FilterPart &c : filterParts(f, m_s.clock->today()))
        pieces << lists::FilterPiece{c.label, c.value, c.condition};
    return pieces;
}

void karKVTER::BaseChange()
{
    // A plain refresh would not do here: the combos hold the dictionaries of the database used
    // before, and the rights may differ as well.
    ui::BusyCursor busy;
    Load();
}

void karKVTER::RejestrChange()
{
    KarRefresh(false);
    KarSumuj(sumsVisible());
}

// Hands back the editor already shown but not yet filled; loading the data is the caller's task.
// Null means that the window obtained is no NoteEditor, and callers have to test for it.
shell::NoteEditor *karKVTER::editor(shell::EditorMode mode)
{
    auto *e = dynamic_cast<shell::NoteEditor *>(noteEditorWindow(m_s, window()));
    if (!e)
        return nullptr;
    e->setKarParent(name());
    e->setMode(mode);
    showNoteEditor(*e);
    return e;
}

void karKVTER::openShown(shell::EditorMode mode)
{
    // The number is read before anything opens, so it belongs to the row the command was given on.
    // The row's identity travels along in `shown`, which lets the editor tell that note from
    // another one that has since taken the same number.
    const QString numer = currentNumber();
    openShownRow(currentRow(), [&](std::optional<qint64> identity) {
        const shell::OpenerRow shown{identity};
        return openNoteEditor(m_s, window(), name(), mode,
                              [&](shell::NoteEditor &e) {
                                  const bool loaded = mode == shell::EditorMode::Duplicate
                                                          ? e.copyNote(rejestr(), numer, m_s.clock->today(), shown)
                                                          : e.PoprawKVTER(rejestr(), numer, shown);
                                  // Cleared after the load and not before it, so that whatever
                                  // filling the fields did to the flag does not outlast the
                                  // loading. The load's own result is what gets returned.
                                  e.setbZmiana(false);
                                  return loaded;
                              })
               != nullptr;
    });
}

void karKVTER::cmdNowy_Click()
{
    // The method is public and can be called without the button, so it checks the button's state
    // itself. A disabled button ends the command before refusedAsViewOnly is asked.
    if (!cmdNowy->isEnabled() || refusedAsViewOnly())
        return;
    // The check is optional: without a callback the command goes on, and with one a false result
    // ends it before any editor opens.
    if (m_s.checkRegister && !m_s.checkRegister())
        return;
    ui::BusyCursor busy;
    if (shell::NoteEditor *e = editor(shell::EditorMode::New)) {
        e->UstawDokument(rejestr());
        e->setData(m_s.clock->today());
        e->setbZmiana(false);
    }
}

void karKVTER::cmdPopraw_Click()
{
    if (!currentNumber().isEmpty())
        openShown(shell::EditorMode::Edit);
}

void karKVTER::mnuDuplikuj_Click()
{
    // An empty number means there is no note to copy. It is tested first, so the view-only check
    // is made only when there is one.
    if (!currentNumber().isEmpty() && !refusedAsViewOnly())
        openShown(shell::EditorMode::Duplicate);
}

lists::ShownRow karKVTER::shownNote(int row) const
{
    return shownRow(row, noteVersions(), rejestr(), model()->value(row, ColNumber).toString(), lists::RowKind::Note);
}

lists::ShownRowCommand karKVTER::command(const QString &notDone) const
{
    // Dereferences the database and the dialogs, so every caller has to make sure beforehand that
    // both are set. The user may be missing and then counts as an empty symbol.
    return noteCommand(*m_s.database, *m_s.dialogs, m_s.user ? m_s.user->Indoso : QString(), notDone);
}

// Callers stop when this returns false, so a failed step is followed by no refresh. The report is
// made inside the handler, where reportError can still reach the exception through
// std::current_exception.
bool karKVTER::run(const QString &procedure, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + u':' + procedure);
        return false;
    }
}

// Goes from cheap checks to the write: row and rights, the stored note, the delete rules, the
// question, the delete itself, and last the refresh of the list and the calendar. Each stage can
// end the command, and nothing is deleted before the user has answered Yes.
void karKVTER::cmdUsun_Click()
{
    const int row = currentRow();
    if (row < 0 || !m_s.dialogs || !m_s.database || !cmdUsun->isEnabled())
        return;
    const QString user = m_s.user ? m_s.user->Indoso : QString();
    // The button shows the rights as of the last applyRights; they may have changed since, so they
    // are asked again here.
    const bool viewOnly = readOnly();
    if (viewOnly) {
        // The refusal by the rights bears the program's title, as every save and delete gives it.
        m_s.dialogs->message(*deleteRefusal(true, false, {}, {}), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    lists::ShownRow shown = shownNote(row);
    const lists::ShownRowCommand c = command(QStringLiteral("Nic nie zostało usunięte."));
    // The note as stored now, where it is the note the list showed as it showed it: the question
    // names it, and the rules judge it.
    std::optional<lists::StoredRow> stored;
    if (!run(QStringLiteral("OdczytNotatki"), [&] { stored = lists::checkShownRow(c, shown); }))
        return;
    // No exception, yet no stored note either: the row no longer matches what the list showed, so
    // the list is brought up to date and nothing is deleted.
    if (!stored) {
        afterChange(shown.number);
        return;
    }
    const StoredNote note = storedNote(*stored);
    const auto refuse = [this](const QString &refusal) {
        // The icon depends on the wording: a refusal that begins with "Dokument" gets the warning
        // icon, the others the information icon. Rewording a refusal can therefore change its
        // icon.
        const bool closed = refusal.startsWith(u"Dokument");
        m_s.dialogs->message(refusal, kMessage, ui::Buttons::Ok, closed ? ui::Icon::Warning : ui::Icon::Information);
    };
    // The rules are applied before the question, so that nobody is asked to confirm a delete that
    // would then be refused.
    if (const std::optional<QString> refusal = deleteRefusal(false, note.closed, note.owner, user)) {
        refuse(*refusal);
        return;
    }
    const QString question = QStringLiteral("Notatka: ") + note.tresc + QStringLiteral(" - zostanie usunięta. Usunąć notatkę?");
    if (m_s.dialogs->message(question, kMessage, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes)
        return;
    // The neighbour is read before the list changes: the row after, or before the last one.
    const int neighbour = row + 1 < model()->rowCount() ? row + 1 : row - 1;
    // With five rows, deleting row 1 picks row 2, and deleting row 4, the last, picks row 3. A
    // single row gives -1 and so an empty number.
    const QString neighbourNumber = neighbour >= 0 ? model()->value(neighbour, ColNumber).toString() : QString();
    NoteChange outcome = NoteChange::Done;
    // The question may have stood open for a while, so the delete returns its own verdict, and the
    // earlier check is not relied on.
    if (!run(QStringLiteral("UsunClick"), [&] { outcome = deleteShownNote(c, shown); }))
        return;
    // The refusals come from deleteRefusal again, with arguments chosen to trigger one rule each:
    // a closed note, or an author "?" that differs from the user. The results are dereferenced
    // directly, so a change to those rules must keep both calls returning a text.
    switch (outcome) {
    case NoteChange::Done: break;
    case NoteChange::GaveUp: return;
    case NoteChange::Changed: afterChange(shown.number); return;
    case NoteChange::Closed: refuse(*deleteRefusal(false, true, {}, {})); return;
    case NoteChange::NotOwn: refuse(*deleteRefusal(false, false, QStringLiteral("?"), user)); return;  // another author
    }
    KarRefreshRow(QStringLiteral("Usun"), neighbourNumber);
    // The calendar shows the same notes, so it is refreshed as well, provided it is open.
    if (m_s.windows) {
        if (auto *calendar = m_s.windows->findAs<shell::CalendarView>(QStringLiteral("karTETER")))
            calendar->KarRefreshCalendar(false, false);
    }
}

// Also called when nothing was written because the stored note differed, since the row on the
// screen is out of date then too.
void karKVTER::afterChange(const QString &numer)
{
    KarRefreshRow(QStringLiteral("popraw"), numer);
    if (m_s.windows) {
        if (auto *calendar = m_s.windows->findAs<shell::CalendarView>(QStringLiteral("karTETER")))
            calendar->KarRefreshCalendar(false, false);
    }
}

// Common path of the status and date changes. The row is captured before `write` runs, which lets
// `write` compare it with the stored note. The caller must have checked m_s.database, as command()
// dereferences it; the dialogs are checked here.
void karKVTER::changeShown(const QString &procedure,
                           const std::function<NoteChange(const lists::ShownRowCommand &, const lists::ShownRow &)> &write)
{
    const int row = currentRow();
    if (!m_s.dialogs)
        return;
    if (row < 0) {
        m_s.dialogs->message(noNoteChosenMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    const lists::ShownRow shown = shownNote(row);
    NoteChange outcome = NoteChange::Done;
    if (!run(procedure, [&] { outcome = write(command(QStringLiteral("Nic nie zostało zmienione.")), shown); }))
        return;
    // Changed or not, the list shows the note as stored now.
    if (outcome != NoteChange::GaveUp)
        afterChange(shown.number);
}

void karKVTER::ZmienStatus(int index)
{
    if (readOnly() || !m_s.database)
        return;
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuStatus")) : nullptr;
    // A missing menu gives an empty list, and the range test below then rejects every index. The
    // index counts the menu's actions, so the entries must still be those that were on display
    // when the user chose.
    const QList<QAction *> entries = menu ? menu->actions() : QList<QAction *>();
    // An item without a status changes nothing.
    if (index < 0 || index >= entries.size() || !entries.at(index)->data().isValid())
        return;
    const qint32 indstt = entries.at(index)->data().toInt();
    changeShown(QStringLiteral("ZmienStatus"), [indstt](const lists::ShownRowCommand &c, const lists::ShownRow &shown) {
        return setShownNoteStatus(c, shown, indstt);
    });
}

void karKVTER::ZmienDate(int days)
{
    if (readOnly() || !m_s.database)
        return;
    // The days count from today and not from the note's own date: 1 moves a note to tomorrow,
    // whether it was dated last week or next month.
    const QDate data = m_s.clock->today().addDays(days);
    changeShown(QStringLiteral("ZmienDate"), [data](const lists::ShownRowCommand &c, const lists::ShownRow &shown) {
        return setShownNoteDate(c, shown, data);
    });
}

// The menu is shared and refilled on each opening, with the row's current status text passed
// along. Every filling is followed by a trim, even when there is no showMenu to display it.
void karKVTER::PokazMenuStatus(const QPoint &where)
{
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuStatus")) : nullptr;
    if (!menu || readOnly())
        return;
    QList<NoteStatus> statuses;
    try {
        statuses = noteStatuses(*m_s.database);
    } catch (const std::exception &) {
        statuses.clear();  // the menu offers no status, and no status is changed
    }
    fillStatusMenu(*menu, statuses, KarCurrentText(ColStatus));
    if (m_s.showMenu)
        m_s.showMenu(menu, where);
    trimStatusMenu(*menu);
}

void karKVTER::PokazMenuPrzesun(const QPoint &where)
{
    QMenu *menu = m_s.menu ? m_s.menu(QStringLiteral("mnuPrzesun")) : nullptr;
    if (menu && !readOnly() && m_s.showMenu)
        m_s.showMenu(menu, where);
}

// True is returned for the two columns with a menu even where the menu stays closed, for instance
// for a view-only user.
bool karKVTER::columnPopup(int column, const QPoint &globalPos)
{
    if (column == ColStatus) {
        PokazMenuStatus(globalPos);
        return true;
    }
    if (column == ColDate) {
        PokazMenuPrzesun(globalPos);
        return true;
    }
    return false;
}

bool karKVTER::eventFilter(QObject *watched, QEvent *event)
{
    // Caught before the grid gets the key, as a focused grid might use F4 or F5 itself. Returning
    // true ends the handling there.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4) {
            cmdPopraw_Click();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            refreshWithRights();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void karKVTER::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button with autoDefault off, as set in buildBar, normally leaves Enter unhandled, so
        // the click is made here. With the focus elsewhere, such as in a text field, Enter applies
        // the filter.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            KarRefresh(false);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        ListWindow::keyPressEvent(event);
    }
}

void karKVTER::close()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

}  // namespace kv::scheduler
