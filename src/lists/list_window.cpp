/*
 * Shows a database query in a grid and keeps its order, filter and current row from one reading to
 * the next. KarRefresh is the centre: it builds the query from listDefinition(), the filter bar
 * and the kept filter, hands it to the model and finds the current row again by its key. When the
 * model shows rows before their order is known, the row to return to waits in m_awaited until
 * orderShown() is called. Marked rows are held by key in m_selection, which trackSelection fills
 * from the grid's selection, and the commands on marked rows read them from there. KarLoad makes
 * the first reading, so the filter bar and columns have to be ready before it.
 */
#include "lists/list_window.h"

#include "lists/filter_bands.h"

#include "core/locked_retry.h"
#include "core/rights.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "schema/table_builders.h"
#include "shell/area_buttons.h"
#include "shell/child_activation.h"
#include "shell/layout_memory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>


namespace kv::lists {

namespace {

// A row's key as the marked rows' identities are kept by.
QString markKey(const QVariantList &key)
{
    QStringList parts;
    for (const QVariant &value : key)
        parts << value.toString();
    // The separator keeps keys of several columns apart: joined without it, ("1", "23") and ("12",
    // "3") would both give "123" and share one entry in m_markedIdentities.
    return parts.join(QChar(0x1f));
}

// A key of one column may be given as a plain value: 15 becomes a list holding 15, while a list
// passes unchanged. An invalid value becomes a list of one invalid value, not an empty list.
QVariantList keyOf(const QVariant &key) { return key.typeId() == QMetaType::QVariantList ? key.toList() : QVariantList{key}; }

}  // namespace

// The database in `env` has to be set: it is dereferenced while the model is built, before the
// body runs.
ListWindow::ListWindow(ListEnvironment env, QString name, QString caption, QString regSection, QWidget *parent)
    : QWidget(parent), m_env(std::move(env)), m_name(std::move(name)), m_caption(std::move(caption)), m_regSection(std::move(regSection)),
      m_model(std::make_unique<grid::ListModel>(*m_env.database))
{
    setObjectName(m_name);
    setWindowTitle(m_caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_grid = new QTableView(this);
    // The first three characters of the window's name are dropped: a window "frmFaktury" gets a
    // grid "gridFaktury".
    m_grid->setObjectName(QStringLiteral("grid") + m_name.mid(3));
    m_grid->setModel(m_model.get());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // setGridFontSize works out the row height by the same sum, so the two have to change
    // together.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setFixedWidth(16);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setWordWrap(false);
    layout->addWidget(m_grid, 1);
    m_sums = new grid::SumsRow(m_grid, this);
    layout->addWidget(m_sums);
    setFocusProxy(m_grid);

    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headerClicked(column, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)); });
    // setModel gives the grid a new selection model, so this connection has to come after it; a
    // later setModel would leave trackSelection listening to the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListWindow::trackSelection);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) { gridDoubleClicked(index.column()); });
    // Mouse events reach the viewport and key events the grid itself, so both are watched;
    // eventFilter tells them apart by `watched`.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_model->setOnOrdered([this] { orderShown(); });
}

ListWindow::~ListWindow()
{
    // Going away while active is leaving: the window's commands go off.
    shell::stopFollowingActivation(this);
    if (m_active && m_env.activation)
        m_env.activation(false, false);
    // Cancelled before m_sums is deleted, because the callback of a background reading writes into
    // it.
    m_sumsRead.cancel();
    delete m_sums;  // it follows the grid, so it goes first
    // m_model is destroyed with the members, before QWidget deletes the grid as its child, so the
    // grid lets go of it here.
    m_grid->setModel(nullptr);
}

// The row height is set together with the font, since the header's default section size is a fixed
// number that does not follow it. The font is returned so that the sums row can take the same one.
QFont setGridFontSize(QTableView &view, int size)
{
    QFont font = view.font();
    font.setPointSize(size);
    view.setFont(font);
    view.verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
    return font;
}

// Takes the wider of the column's own width and what its header needs, so a caption is not cut: a
// width of 40 under a header that needs 62 gives 62. The query's columns and the grid's have the
// same indexes.
void setStartingWidths(QTableView &view, const QList<grid::ListColumn> &columns)
{
    const QHeaderView *header = view.horizontalHeader();
    for (qsizetype i = 0; i < columns.size(); ++i)
        view.setColumnWidth(int(i), std::max(columns.at(i).width, header->sectionSizeHint(int(i))));
}

// The stored order is read first because KarRefresh builds its query from m_order. The widths come
// after KarRefresh, which gives the model the query whose columns they are taken from.
void ListWindow::KarLoad()
{
    if (m_env.readOption)
        m_order = m_env.readOption(QStringLiteral("Order ") + m_caption, QStringLiteral("1"));
    GridRefresh();
    KarRefresh(false);
    // The widths the user stored come after the starting ones.
    setStartingWidths(*m_grid, m_model->query().columns);
    shell::TableViewGrid layoutGrid(*m_grid);
    try {
        if (m_bandBar != nullptr)
            shell::BarsSetWidth(*m_bandBar, m_caption, m_bandRows);
        shell::ColumnsSetWidth(layoutGrid, m_caption);
    } catch (const std::exception &) {
        // The stored widths are only a convenience.
    }
}

void ListWindow::gridDoubleClicked(int column)
{
    (void)column;
    // Without an option reader, or with nothing stored, a double click edits the row; a stored
    // value other than "1" turns that off.
    if (!m_env.readOption || m_env.readOption(QStringLiteral("Popraw2Click"), QStringLiteral("1")) == u"1")
        cmdPopraw_Click();
}

// The widget goes directly under the grid and above the sums row. A second call puts its widget
// above the first one's, and the grid keeps the stretch of the last call. The cast relies on the
// constructor having set a QVBoxLayout.
void ListWindow::addBelowGrid(QWidget *widget, int gridStretch, int widgetStretch)
{
    auto *body = static_cast<QVBoxLayout *>(layout());
    body->insertWidget(body->indexOf(m_grid) + 1, widget, widgetStretch);
    body->setStretchFactor(m_grid, gridStretch);
}

// Following starts at the first show inside an MDI area; later shows in the same subwindow return
// early, so no second follower is added. A list shown outside an MDI area keeps m_subWindow null,
// which closeEvent and KarRefresh take as being the active one.
void ListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || sub == m_subWindow || !sub->mdiArea())
        return;
    m_subWindow = sub;
    shell::followActivation(this, [this](bool active) {
        // A repeated notice of the same state is dropped, so windowActivated runs only on a
        // change.
        if (active == m_active)
            return;
        m_active = active;
        windowActivated(active);
    });
}

void ListWindow::windowActivated(bool active) { announceActivation(active, m_env.activation); }

// The base class runs first, so that isAccepted() is its final answer here: a close that is
// refused leaves the filter's name on the status bar.
void ListWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Another list that becomes active shows its own filter; with none, nothing is shown.
    const bool shownHere = m_active || m_subWindow == nullptr;
    if (event->isAccepted() && shownHere && !m_keptName.isEmpty() && m_env.filterStatus)
        m_env.filterStatus(QString(), this);
}

QHBoxLayout *ListWindow::newFilterBar()
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(6);
    return bar;
}

// The bands are made on first use. A window that never asks for them, and sets no band bar of its
// own, has m_bandBar null, and KarLoad and KarSaveParam then skip the band widths.
FilterBands *ListWindow::filterBands()
{
    if (m_bands == nullptr) {
        m_bands = new FilterBands(this);
        setFilterBandBar(m_bands, 1);
    }
    return m_bands;
}

void ListWindow::finishFilterBands(QHBoxLayout *bar, QWidget *buttons) { bar->addWidget(filterBands()->withButtons(buttons), 1); }

void ListWindow::setFilterBandBar(shell::BandBar *bar, int rowLimit)
{
    m_bandBar = bar;
    m_bandRows = rowLimit;
}

// The bands stand in the order of the calls. The field is watched by this window's eventFilter,
// which in this class passes a field's events on unchanged.
QLabel *ListWindow::addFilterField(QHBoxLayout * /*bar: the bands go into it at finishFilterBar*/, const QString &objectName, const QString &caption, QWidget *field, int stretch)
{
    auto *pane = new QWidget(this);
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    auto *label = new QLabel(caption, pane);
    label->setBuddy(field);
    field->setObjectName(objectName);
    field->installEventFilter(this);
    box->addWidget(label);
    box->addWidget(field);
    // Keeps the caption and the field together at the top when the band is taller than they need.
    box->addStretch(1);
    // The band is at least as wide as its field needs.
    filterBands()->addBand(pane, ui::pixelsToTwips(pane->minimumSizeHint().width()), stretch);
    return label;
}

ListWindow::FilterButtons ListWindow::finishFilterBar(QHBoxLayout *bar, QWidget *firstField)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    const auto button = [this, row](const QString &objectName, const QString &caption, auto &&slot) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(objectName);
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Braced initializers are evaluated left to right, so the buttons join the row in this order,
    // which also has to match the order of the struct's fields.
    const FilterButtons buttons{button(QStringLiteral("cmdWybierz"), QStringLiteral("Wybierz"), [this] { KarRefresh(false); }),
                                button(QStringLiteral("cmdNowy"), QString::fromUtf16(shell::kAreaButtonNew), [this] { cmdNowy_Click(); }),
                                button(QStringLiteral("cmdPopraw"), QString::fromUtf16(shell::kAreaButtonEdit), [this] { cmdPopraw_Click(); }),
                                button(QStringLiteral("cmdUsun"), QString::fromUtf16(shell::kAreaButtonDelete), [this] { cmdUsun_Click(); }),
                                button(QStringLiteral("cmdZamknij"), QString::fromUtf16(shell::kAreaButtonClose), [this] { closeWindow(); })};
    buttons.cmdWybierz->setDefault(true);
    // Kept for applyRights, which does nothing in a window that has no such buttons.
    m_barButtons = buttons;
    auto *pane = new QWidget(this);
    auto *band = new QVBoxLayout(pane);
    band->setContentsMargins(0, 0, 0, 0);
    band->addStretch();
    band->addLayout(row);
    finishFilterBands(bar, pane);
    m_top->addLayout(bar);

    const auto shortcut = [this](const QKeySequence &key, auto &&slot) {
        auto *s = new QShortcut(key, this);
        // Limits the keys to a focus inside this list. Several lists can be open in one main
        // window, and with a window-wide context their equal shortcuts would be ambiguous.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { m_grid->setFocus(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [firstField] { firstField->setFocus(); });
    return buttons;
}

// Returns true when the key was used up, so that the caller stops its handling there. Keys with
// modifiers are left alone, except for the keypad's own modifier, without which Enter on the
// numeric keypad would not count as plain.
bool ListWindow::filterBarKey(QObject *watched, QKeyEvent *key, bool escapeCloses)
{
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    if (!plain)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        if (!escapeCloses)
            return false;
        // The qualified call goes to this class's own handler, which notes m_escapePressed before
        // the window closes. A virtual call could come back to an override that is itself calling
        // filterBarKey.
        if (watched == m_grid)
            ListWindow::eventFilter(watched, key);
        closeWindow();
        return true;
    case Qt::Key_F5:
        refreshWithRights();
        return true;
    case Qt::Key_F4:
        if (watched != m_grid)
            return false;
        cmdPopraw_Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the grid is left to eventFilter, which opens the row for editing; in a filter
        // field it reads the list anew by the bar and drops the kept filter.
        if (watched == m_grid)
            return false;
        KarRefresh(false);
        return true;
    default:
        return false;
    }
}

// With no register chosen (an id of 0 or less) the new button is switched on whatever
// registerReadOnly says. For id 0 reported as read-only, the new button works while the edit and
// delete buttons stay off.
void ListWindow::applyRights()
{
    if (!m_barButtons.cmdNowy)
        return;
    const qint32 id = activeRegister();
    const bool readOnly = registerReadOnly(id);
    for (QPushButton *b : {m_barButtons.cmdNowy, m_barButtons.cmdPopraw, m_barButtons.cmdUsun})
        b->setEnabled(!readOnly);
    if (id <= 0)
        m_barButtons.cmdNowy->setEnabled(true);
}

// True means the caller has to stop. The refusal holds even without a dialog service, only then
// nothing is said; with no register chosen nothing is refused.
bool ListWindow::refusedAsViewOnly() const
{
    const qint32 id = activeRegister();
    if (id <= 0 || !registerReadOnly(id))
        return false;
    if (m_env.dialogs)
        m_env.dialogs->message(core::viewOnlyMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
    return true;
}

// The rights are read before applyRights so that the buttons follow the new ones. The list is then
// read without the kept filter, which this drops.
void ListWindow::refreshWithRights()
{
    if (m_env.refreshRights)
        m_env.refreshRights();
    applyRights();
    KarRefresh(false);
}

// The combos and register filters are filled and the columns settled before KarLoad, because its
// KarRefresh already reads the filter bar and the list definition. A combo that fails does not
// stop the others or the list.
void ListWindow::loadRegisterList(std::initializer_list<controls::DrvCombo *> dictionaryCombos)
{
    ui::BusyCursor busy;
    applyRights();
    for (controls::DrvCombo *combo : dictionaryCombos) {
        combo->setDatabase(m_env.database);
        const controls::BlockClickScope block(*combo);
        try {
            combo->Refresh();
        } catch (const std::exception &) {
            // The combo keeps the entries it had; the list does not depend on it.
        }
    }
    loadRegisterFilters();
    ShowRegisterColumns();
    KarLoad();
}

void ListWindow::announceActivation(bool active, const std::function<void(bool active, bool sumsShown)> &activation)
{
    if (activation)
        activation(active, sumsVisible());
    // The name is sent even when empty, so that a list without a filter clears the name the
    // previous list left. On leaving, the status bar is not touched here.
    if (active && m_env.filterStatus)
        m_env.filterStatus(m_keptName, this);
}

void ListWindow::tabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// In an MDI area the frame is closed, and it in turn closes this widget, so closeEvent runs either
// way.
void ListWindow::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// To be asked before the row is deleted. Of five rows, current row 2 gives 3 and the last row, 4,
// gives 3; a list of one row gives -1, meaning no neighbour.
int ListWindow::rowAfterDelete()
{
    const int row = currentRow();
    return row + 1 < m_model->rowCount() ? row + 1 : row - 1;
}

void ListWindow::reportError(const QString &procedure) const
{
    if (m_env.errorShow)
        m_env.errorShow(procedure);
}

void ListWindow::status(const QString &text) const
{
    if (m_env.status)
        m_env.status(text);
}

// Finds a column by its whole expression, its caption, or the part of the expression after the
// last dot, so "Numer" finds "d.Numer". Only the caption is compared with regard to case. The
// first match counts; -1 means none.
int ListWindow::columnOf(const QString &expressionOrCaption) const
{
    const QList<grid::ListColumn> &columns = m_model->query().columns;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &e = columns.at(i).expression;
        if (e.compare(expressionOrCaption, Qt::CaseInsensitive) == 0 || columns.at(i).caption == expressionOrCaption ||
            e.section(u'.', -1).compare(expressionOrCaption, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// An empty condition, description or name leaves the kept one as it is, so KarRefresh(true) alone
// repeats the present filter, and a new one given with true takes effect at once. With false the
// kept filter is cleared, even one given in the same call, and the window gets its plain caption
// back.
void ListWindow::KarRefresh(bool useFilter, const grid::Condition &query, const QString &queryHaving, const QString &opisFiltr,
                            const QString &nazwaFiltr)
{
    (void)queryHaving;  // accepted; a saved filter has no group condition here
    ui::BusyCursor busy;
    try {
        grid::ListQuery q = listDefinition();
        m_barDescription.clear();
        for (const FilterPiece &piece : filterBar()) {
            // Each piece adds its label and value, so a label "Rok" with the value "2020" reads
            // "Rok = 2020; ".
            m_barDescription += piece.label + QStringLiteral(" = ") + piece.value + QStringLiteral("; ");
            q.conditions << piece.condition;
        }
        if (!opisFiltr.isEmpty())
            m_keptDescription = opisFiltr;
        if (!query.isEmpty())
            m_kept = query;
        if (!nazwaFiltr.isEmpty())
            m_keptName = nazwaFiltr;
        if (useFilter) {
            q.conditions << m_kept;
        } else {
            m_kept = {};
            m_keptDescription.clear();
            m_keptName.clear();
            setWindowTitle(m_caption);
        }
        q.order = m_order;
        // The accepted order goes back into m_order, so that the next header click and
        // KarSaveParam start from the order the list really uses.
        m_order = q.acceptedOrder();
        q.order = m_order;
        // Position, line and key are taken before setQueryFinding, which replaces the rows they
        // describe.
        const int firstColumn = m_grid->horizontalScrollBar()->value();
        const int current = currentRow();
        // While the list awaits its order, the row that is to be current once it comes.
        const int line = current < 0 && m_awaited ? m_awaited->line : currentScreenLine();
        // The row is remembered by key because its number can change with the new reading. If an
        // earlier refresh still awaits its order, the row it was to return to is carried on.
        const QVariantList currentKey = current >= 0 ? m_model->rowKey(current) : m_awaited ? m_awaited->key : QVariantList();
        // A refresh ends the marking: markCurrent below leaves one row marked, and trackSelection
        // enters it here again.
        m_selection.clear();
        m_markedIdentities.clear();
        // The current record stays current and marked, on its line of the screen; when it is
        // gone, the first row.
        const int found = m_model->setQueryFinding(q, currentKey);
        for (qsizetype i = 0; i < q.columns.size(); ++i)
            m_grid->setColumnHidden(int(i), !q.columns.at(i).visible);
        m_grid->horizontalScrollBar()->setValue(firstColumn);
        // Only after setQueryFinding can the model say whether these rows await their order.
        awaitOrder(currentKey, line);
        markCurrent(found >= 0 ? found : 0);
        if (found >= 0)
            showOnLine(found, line);
        if (m_sums->isShown())
            computeSums();
        // The status bar shows the active list's filter: a list refreshed behind it (the
        // automatic refresh goes through every list) leaves it as it stands.
        if (m_env.filterStatus && (m_active || m_subWindow == nullptr))
            m_env.filterStatus(m_keptName, this);
    } catch (const std::exception &) {
        // The busy cursor is taken off before the error is reported, and the awaited row is given
        // up, as it belonged to a reading that failed.
        busy.restore();
        awaitOrder({}, -1);
        reportError(m_caption + QStringLiteral(":KarRefresh"));
    }
}

int ListWindow::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int ListWindow::currentScreenLine() const
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    const int top = m_grid->rowAt(0);
    const int y = m_grid->rowViewportPosition(row);
    if (top < 0 || y < 0 || y >= m_grid->viewport()->height())
        return -1;
    return row - top;
}

void ListWindow::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The user's column is kept; without a current cell it is -1, which becomes 0.
    const int column = qMax(0, m_grid->currentIndex().column());
    // NoUpdate moves the current cell without changing the selection, so the marked rows stay
    // marked. markCurrent is the one that replaces them.
    m_grid->selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
}

void ListWindow::markCurrent(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentRow(row);
    m_grid->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListWindow::restorePosition(int topRow)
{
    // The layout is done at once because after new rows the scroll bar may still have its old
    // range, which would cut the value set next. With scrolling per item that value is a row
    // number, not pixels.
    m_grid->doItemsLayout();
    m_grid->verticalScrollBar()->setValue(topRow);
}

void ListWindow::showOnLine(int row, int line)
{
    restorePosition(qMax(0, row - qMax(0, line)));
    // At the list's end the top row is cut so that the last one shows whole: counted as a whole
    // line, it pushed a row under it partly past the bottom edge, the last row to a sliver.
    QScrollBar *bar = m_grid->verticalScrollBar();
    while (bar->value() < bar->maximum() && m_grid->rowViewportPosition(row) + m_grid->rowHeight(row) > m_grid->viewport()->height())
        bar->setValue(bar->value() + 1);
}

// The line is read before the refresh, while the old rows still stand. "Nowy" marks a row that had
// no place on the screen, so it is only scrolled into view; with other values the row returns to
// the old line. A key that is not found leaves the row KarRefresh chose.
void ListWindow::KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data)
{
    (void)data;
    // Painting is held back so that the position KarRefresh restores does not flash up before the
    // wanted one.
    setUpdatesEnabled(false);
    const int line = currentScreenLine();
    KarRefresh(true);
    // Replaces the note KarRefresh has just made for the former current row, so that orderShown
    // goes to the wanted row.
    awaitOrder(keyOf(key), opcja != u"Nowy" ? line : -1);
    const int row = m_model->findRow(keyOf(key));
    if (row >= 0) {
        markCurrent(row);
        if (opcja != u"Nowy" && line >= 0)
            showOnLine(row, line);
        else
            m_grid->scrollTo(m_model->index(row, 0));
    }
    setUpdatesEnabled(true);
}

// Returns true while the order is still being read; the key and line are then kept for orderShown.
// Otherwise any older note is dropped and the normal cursor comes back.
bool ListWindow::awaitOrder(const QVariantList &key, int line)
{
    if (!m_model->rowsAwaitOrder()) {
        m_awaited.reset();
        unsetCursor();
        return false;
    }
    m_awaited = Awaited{key, line};
    setCursor(Qt::BusyCursor);
    return true;
}

void ListWindow::orderShown()
{
    unsetCursor();
    // The note is taken out and cleared in one step, so it serves one arrival of the order. A row
    // no longer found gives way to the first row.
    const std::optional<Awaited> awaited = std::exchange(m_awaited, std::nullopt);
    const int row = awaited ? m_model->findRow(awaited->key) : -1;
    markCurrent(row >= 0 ? row : 0);
    if (row >= 0 && awaited->line >= 0)
        showOnLine(row, awaited->line);
    else if (row >= 0)
        m_grid->scrollTo(m_model->index(row, 0));
}

void ListWindow::KarSetRow(qint32 id)
{
    // While the order is awaited, awaitOrder only notes the row, and orderShown scrolls to it
    // later; the line of -1 means no particular place on the screen.
    if (id <= 0 || awaitOrder({id}, -1))
        return;
    const int row = m_model->findRow({id});
    if (row >= 0) {
        markCurrent(row);
        m_grid->scrollTo(m_model->index(row, 0));
    }
}

void ListWindow::KarSaveParam(const QString &opcja)
{
    shell::TableViewGrid layoutGrid(*m_grid);
    try {
        // For "0" the standard order is set and the list refreshed before anything is saved, so
        // that the order stored below is the one KarRefresh accepted. KarLoad reads it back under
        // the same option name, "Order " and the caption.
        if (opcja == u"0") {
            m_order = standardOrder();
            KarRefresh(true);
            m_env.dialogs->message(QStringLiteral("Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna."),
                                   QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Information);
        }
        if (m_env.saveOption)
            m_env.saveOption(QStringLiteral("Order ") + m_caption, m_order);
        if (m_bandBar != nullptr)
            shell::BarsSaveWidth(*m_bandBar, m_caption);
        shell::ColumnsSaveWidth(layoutGrid, m_caption, opcja);
    } catch (const std::exception &) {
        reportError(m_caption + QStringLiteral(":KarSaveParam"));
    }
}

// Without a font size, or with one of 0 or less, the grid keeps its font. The sums row takes the
// grid's font before its height is worked out again.
void ListWindow::GridRefresh()
{
    const int size = m_env.fontSize ? m_env.fontSize() : 0;
    if (size <= 0)
        return;
    m_sums->setFont(setGridFontSize(*m_grid, size));
    m_sums->GridSumHight();
}

void ListWindow::KarSumuj(bool wskSuma)
{
    if (!hasSums())
        return;
    try {
        m_sums->GridSumActivate(wskSuma);
    } catch (const std::exception &) {
        // A sums row that could not be switched on is switched off again, so it does not stay half
        // shown.
        m_sums->GridSumActivate(false);
        reportError(QStringLiteral("GridSumActivate"));
        return;
    }
    if (m_sums->isShown())
        computeSums();
    else
        m_sumsRead.cancel();
}

void ListWindow::computeSums()
{
    // A copy, because the callback of a background reading runs after this method has returned. A
    // value beyond the query's columns is shown unformatted.
    const QList<grid::ListColumn> columns = m_model->query().columns;
    const auto show = [this, columns](const QVariantList &values) {
        m_sums->GridSumExecute(values, [&columns](int column, const QVariant &value) {
            return column < columns.size() ? grid::formatValue(value, columns.at(column).format) : value.toString();
        });
    };
    try {
        db::Params params;
        const QString sql = m_model->query().sumSql(params);
        // A long list (so one whose order is read meanwhile) is summed in a thread of its own
        // while the window answers; the cells stay empty until the sums come. Sums of an
        // earlier query never come.
        if (m_model->totalCount() >= m_model->countLaterFrom() || m_model->rowsAwaitOrder()) {
            show({});
            const auto summed = [this, show](const QVariantList &row, const QString &error) {
                if (error.isEmpty()) {
                    show(row);
                    return;
                }
                try {
                    // Only the error's text comes back from the background reading. It is thrown
                    // and caught here so that the reporter is called while an exception is being
                    // handled, as on the other error paths of this method.
                    throw db::Error(db::ErrorCode::Other, error);
                } catch (const std::exception &) {
                    reportError(QStringLiteral("GridSumExecute"));
                }
            };
            // If the background reading cannot be started, the sums are read below in this thread.
            if (m_sumsRead.start(*m_env.database, sql, params, this, summed))
                return;
        }
        // An earlier background reading is stopped so that its result cannot overwrite the sums
        // read here.
        m_sumsRead.cancel();
        QVariantList values;
        m_env.database->forEachRow(sql, params, [&values](const QVariantList &row) {
            values = row;
            // One row holds all the sums, so the reading stops after it.
            return false;
        });
        show(values);
    } catch (const std::exception &) {
        reportError(QStringLiteral("GridSumExecute"));
    }
}

// Carries the grid's changes of selection over to m_selection and m_markedIdentities, which go by
// key and not by row number. Rows taken out are handled before rows added.
void ListWindow::trackSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    // KarMarkAll and endSelection set the marks themselves and raise m_marking, so the signals
    // they cause are passed over.
    if (m_marking)
        return;
    if (m_selection.all() && !deselected.isEmpty()) {
        m_selection.clear();
        m_markedIdentities.clear();
        // Leaving "every row": the rows still marked are those the grid's selection keeps (a click
        // on a row of the whole list marked keeps it marked without selecting it anew).
        for (const QItemSelectionRange &range : m_grid->selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                markRow(row);
        }
    }
    for (const QModelIndex &index : deselected.indexes()) {
        // The deselected indexes hold a cell for each column; looking at column 0 alone handles
        // each row once.
        if (index.column() == 0) {
            m_selection.remove(m_model->rowKey(index.row()));
            m_markedIdentities.remove(markKey(m_model->rowKey(index.row())));
        }
    }
    // The test for more than one row keeps a list of a single row out of "every row": its row is
    // marked by key, so that KarMarkedRows can give its number and identity.
    for (const QItemSelectionRange &range : selected) {
        // A range over the whole list marks every row without reading them.
        if (range.top() == 0 && range.bottom() == m_model->rowCount() - 1 && m_model->rowCount() > 1) {
            m_selection.selectAll();
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row)
            markRow(row);
    }
}

void ListWindow::markRow(int row)
{
    // The identity and version are kept as the page showed them at marking, so that a later
    // command can tell whether the row has been replaced or saved since. A list that carries no
    // identity keeps only the key.
    m_selection.add(m_model->rowKey(row));
    if (const std::optional<qint64> identity = shownIdentity(row))
        m_markedIdentities.insert(markKey(m_model->rowKey(row)), {*identity, shownVersion(row)});
}

void ListWindow::KarMarkAll()
{
    status(QStringLiteral("Zaznaczanie wierszy..."));
    {
        // Without this, trackSelection would handle the grid's change as well. The block ends the
        // guard before the status text is cleared.
        const QScopedValueRollback<bool> marking(m_marking, true);
        m_grid->selectAll();
        m_selection.selectAll();
    }
    status(QString());
}

// Adds the row at that height to the marks and makes it current, leaving the other marks alone.
// Below the last row rowAt gives -1 and nothing happens.
void ListWindow::GridSelectRowAt(int y)
{
    const int row = m_grid->rowAt(y);
    if (row < 0)
        return;
    setCurrentRow(row);
    m_grid->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The new order is worked out from the present one, the column and the Ctrl key. The refresh keeps
// the filter and finds the current row again by key, wherever the new order puts it.
void ListWindow::headerClicked(int column, bool ctrl)
{
    m_order = grid::GridSort(m_order, column, column, column, ctrl, defaultOrderColumn(), listDefinition().defaultOrder);
    KarRefresh(true);
}

QVariantList ListWindow::rowValues(const QVariantList &key) { return m_model->rowByKey(key); }

void ListWindow::endSelection()
{
    // The marks are emptied directly, so trackSelection is kept from reading the key of each
    // deselected row just to remove it. The current cell stays where it is.
    const QScopedValueRollback<bool> marking(m_marking, true);
    m_selection.clear();
    m_markedIdentities.clear();
    m_grid->clearSelection();
}

QString ListWindow::KarCurrentText(int column) const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_model->index(row, column).data().toString();
}

// Gives the model's value, where KarCurrentText gives the text as displayed. The result is invalid
// when there is no current row or no column of that name.
QVariant ListWindow::KarCurrentValue(const QString &field) const
{
    const int row = currentRow();
    const int column = columnOf(field);
    return row < 0 || column < 0 ? QVariant() : m_model->value(row, column);
}

// The carried expressions and carriedValues() run in parallel, so the index found in one serves
// the other. The name is compared without its table prefix. A value that does not read as a number
// gives no identity.
std::optional<qint64> ListWindow::shownIdentity(int row) const
{
    const QStringList &carried = m_model->query().carried;
    for (qsizetype i = 0; i < carried.size(); ++i) {
        if (carried.at(i).section(u'.', -1).compare(QString::fromUtf16(schema::kRowIdentity), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 identity = m_model->carriedValues(row).value(i).toLongLong(&ok);
        return ok ? std::optional<qint64>(identity) : std::nullopt;
    }
    return std::nullopt;
}

// The expression found is handed out with the value, so that a command can read the stored row by
// that same expression. When the list carries no version the value is invalid and `expression` is
// left untouched.
QVariant ListWindow::shownVersion(int row, QString *expression) const
{
    const QStringList &carried = m_model->query().carried;
    for (qsizetype i = 0; i < carried.size(); ++i) {
        if (!isShownVersionExpression(carried.at(i)))
            continue;
        if (expression)
            *expression = carried.at(i);
        return m_model->carriedValues(row).value(i);
    }
    return {};
}

ShownRow ListWindow::shownRow(int row, const VersionedTable &table, qint32 registerId, const QString &number, RowKind kind) const
{
    QString expression;
    const QVariant version = shownVersion(row, &expression);
    return shownInRegister(table, kind, registerId, number, shownIdentity(row), version, expression);
}

shell::MarkedRows ListWindow::KarMarkedRows(int column) const
{
    shell::MarkedRows marked;
    marked.all = m_selection.all();
    // With every row marked no single rows are given, so a caller has to look at `all` before it
    // takes an empty list as nothing marked.
    if (marked.all)
        return marked;
    for (const QVariantList &key : m_selection.keys()) {
        const QVariantList values = m_model->rowByKey(key);
        // A key whose row the list no longer gives is left out.
        if (values.isEmpty())
            continue;
        const auto shown = m_markedIdentities.constFind(markKey(key));
        marked.rows << shell::MarkedRow{values.value(column).toString(), shown == m_markedIdentities.cend()
                                                                             ? std::nullopt
                                                                             : std::optional<qint64>(shown->identity)};
    }
    return marked;
}

void ListWindow::openShownRow(int row, const std::function<bool(std::optional<qint64> identity)> &open)
{
    // The key is read before `open` runs, as the row number may stand for another row afterwards.
    // When `open` returns false the list is read again and goes back to that key.
    const QVariantList key = m_model->rowKey(row);
    if (!open(shownIdentity(row)))
        KarRefreshRow(QStringLiteral("popraw"), key);
}

QStringList ListWindow::KarSelectedTexts(int column) const
{
    QStringList out;
    for (const QVariantList &key : m_selection.keys()) {
        const QVariantList values = m_model->rowByKey(key);
        if (!values.isEmpty())
            out << values.value(column).toString();
    }
    return out;
}

void ListWindow::showPopup(const QPoint &pos)
{
    // The row under the pointer becomes the current row, highlighted as the row the pop-up acts
    // on: alone, unless it is one of several marked rows, which stay marked for the commands on
    // the marked rows.
    const int row = m_grid->rowAt(pos.y());
    if (row >= 0 && m_grid->selectionModel()->isRowSelected(row, QModelIndex()))
        setCurrentRow(row);
    else if (row >= 0)
        markCurrent(row);
    if (columnPopup(m_grid->columnAt(pos.x()), m_grid->viewport()->mapToGlobal(pos)) || !m_env.popup)
        return;
    shell::ListPopupRequest r;
    r.listKind = listKind();
    r.windowName = m_name;
    r.activeCaption = windowTitle();
    r.sumsShown = m_sums->isShown();
    r.mayEdit = mayEdit();
    r.hasSelection = !m_selection.isEmpty();
    r.currentScreenLine = currentScreenLine();
    // Holds what this pop-up offers, for moveToRegister to take the name and stored state the user
    // chose from; entries of an earlier pop-up must not remain.
    m_offeredRegisters.clear();
    if (const std::optional<MoveContext> move = moveContext()) {
        r.workingRegister = move->workingRegister;
        try {
            for (RegisterChoice &c : WypelnijMenuRejestrow(*m_env.database, move->list, move->activeRegister, move->mayEditRegister)) {
                // The id and name are copied here before the next line moves the choice away.
                r.registers << shell::RegisterTarget{c.id, c.name};
                m_offeredRegisters.insert(c.id, std::move(c));
            }
        } catch (const std::exception &) {
            r.registers.clear();  // the submenus then offer one disabled "(brak)"
            m_offeredRegisters.clear();
        }
    }
    m_env.popup->PokazMenuKartoteki(r, this, m_grid->viewport()->mapToGlobal(pos));
}

void ListWindow::showPopupFromKeyboard()
{
    QPoint place;  // without a current row: the grid's top left corner
    if (const int row = currentRow(); row >= 0) {
        const QModelIndex cell = m_model->index(row, qMax(0, m_grid->currentIndex().column()));
        // The cell is brought into view first, because showPopup finds its row by the height of
        // the given point. The middle of the cell lies inside the current row, so the menu acts on
        // that one.
        m_grid->scrollTo(cell);
        const QRect rect = m_grid->visualRect(cell);
        place = {rect.left(), rect.center().y()};
    }
    showPopup(place);
}

// Builds one request from the current row, tries it until it is no longer locked, and then deals
// with the first outcome that applies: a changed document, a register that is gone, a refusal, an
// error, or success.
void ListWindow::moveToRegister(qint32 targetRegister, bool move)
{
    const std::optional<MoveContext> ctx = moveContext();
    const int row = currentRow();
    const int numberColumn = columnOf(QStringLiteral("Numer"));
    if (!ctx || row < 0 || numberColumn < 0)
        return;
    MoveRequest request;
    request.list = ctx->list;
    request.sourceRegister = ctx->activeRegister;
    request.number = m_model->value(row, numberColumn).toString();
    request.targetRegister = targetRegister;
    // A register that was not in the last pop-up gives an empty name here, which the attempt below
    // fills in from the database.
    request.targetName = m_offeredRegisters.value(targetRegister).name;
    request.targetStored = m_offeredRegisters.value(targetRegister).stored;
    request.move = move;
    request.today = m_env.clock->today();
    request.userSymbol = ctx->userSymbol;
    request.editOwnOnly = ctx->editOwnOnly;
    request.mayEditRegister = ctx->mayEditRegister;
    request.periodDefined = ctx->periodDefined;
    request.identity = shownIdentity(row);
    request.shownVersion = shownVersion(row, &request.shownVersionExpression);
    // The neighbour is read before the list changes: the row after, or before the last one.
    const int neighbour = row + 1 < m_model->rowCount() ? row + 1 : row - 1;
    const QVariantList neighbourKey = m_model->rowKey(neighbour);
    // The document as the list's page read it (or, in a list that reads no version, as the
    // command found it once): a try, again after "Ponów", finds it so or writes nothing.
    const auto attempt = [&] {
        // The busy cursor lasts for one attempt, so the question about trying again is asked with
        // the normal cursor.
        ui::BusyCursor busy;
        try {
            // The request is captured by reference, so a version read in the first attempt stays
            // for the later ones. Reading it again would accept a change made while the user was
            // being asked.
            if (request.shownVersion.isNull() && request.version.isNull())
                request.version = readMoveVersion(*m_env.database, request);
            // The name as the menu offered it, or else as it is stored.
            if (request.targetName.isEmpty())
                request.targetName = registerNameOf(*m_env.database, request.list, targetRegister);
        } catch (const std::exception &e) {
            // An error while preparing becomes a result like the move's own, so the loop below
            // offers another try for a lock met in either place.
            MoveResult failed;
            failed.error = QString::fromLocal8Bit(e.what());
            failed.locked = core::lockedByAnotherUser(e);
            return failed;
        }
        return PrzeniesDoRejestru(*m_env.database, request);
    };
    MoveResult result = attempt();
    while (result.locked) {
        if (!core::askRetryLocked(*m_env.dialogs, QStringLiteral("Komunikat")))
            return;
        result = attempt();
    }
    if (!result.stale.isEmpty()) {
        m_env.dialogs->message(result.stale, QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Information);
        // The list showed an outdated document, so it is read again and returns to the same key,
        // on its old line if it was in view.
        KarRefreshRow(QStringLiteral("popraw"), m_model->rowKey(row), request.today);
        return;
    }
    if (!result.registerGone.isEmpty()) {
        m_env.dialogs->message(result.registerGone, QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Information);
        if (m_env.refreshRegisters)
            m_env.refreshRegisters();
        return;
    }
    if (!result.refusal.isEmpty()) {
        m_env.dialogs->message(result.refusal, QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    if (!result.error.isEmpty()) {
        reportError(QStringLiteral("PrzeniesDoRejestru"));
        return;
    }
    // Only a move takes the document out of this list, so a copy needs no refresh. The neighbour
    // becomes current; its key was read earlier because the moved row's own key would no longer be
    // found.
    if (result.done && move)
        KarRefreshRow(QStringLiteral("Usun"), neighbourKey.isEmpty() ? QVariant() : QVariant(neighbourKey), request.today);
}

void ListWindow::keyPressEvent(QKeyEvent *event)
{
    // F5 let through by the widget that has the focus (a button just pressed, a box of the filter
    // bar, the one a closed message box gave the focus back to) does what it does in the grid.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_F5 && plain && !m_refreshForwarded) {
        // A key event the grid does not accept goes on to its parent, which leads back here. The
        // flag stops it from being sent to the grid over and over.
        const QScopedValueRollback<bool> forwarded(m_refreshForwarded, true);
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(m_grid, &f5);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton) {
                // The pop-up opens on release, and the press is swallowed below, so the row is
                // chosen by showPopup alone, which can keep several marked rows.
                showPopup(mouse->position().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            return true;  // the right button does not move the current row by itself
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Dragging with the left button and a modifier adds the rows passed over to the marks.
            // Returning true keeps the grid's own drag selection from replacing them; a plain drag
            // is left to the grid.
            if (mouse->buttons() == Qt::LeftButton && (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                GridSelectRowAt(int(mouse->position().y()));
                return true;
            }
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        // Escape is only noted here and goes on to the grid; closing the window is left to
        // filterBarKey.
        case Qt::Key_Escape: m_escapePressed = true; break;
        case Qt::Key_Insert: cmdNowy_Click(); return true;
        case Qt::Key_Delete: cmdUsun_Click(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: cmdPopraw_Click(); return true;
        case Qt::Key_Menu:
        case Qt::Key_F10:
            // The pop-up from the keyboard (the menu key, Shift+F10) opens over the current row.
            if (key->key() == Qt::Key_F10 && key->modifiers() != Qt::ShiftModifier)
                break;
            showPopupFromKeyboard();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // Ctrl+Home and Ctrl+End go to the first and the last record and mark it, in the
            // column the user is in (the grid alone would only move the cell, to a corner).
            if (key->modifiers() == Qt::ControlModifier && m_model->rowCount() > 0) {
                const int row = key->key() == Qt::Key_End ? m_model->rowCount() - 1 : 0;
                const int column = qMax(0, m_grid->currentIndex().column());
                markCurrent(row);
                m_grid->scrollTo(m_model->index(row, column));
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::lists
