#include "contractors/record_list.h"

#include "contractors/contractor_store.h"
#include "core/error_report.h"
#include "core/rights.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "shell/area_buttons.h"
#include "shell/editors.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kv::contractors {

namespace {

// A box with its caption beside it, or above it where the window is narrow (a picker), so that
// the caption does not take the box's width.
QWidget *labelled(const QString &label, QWidget *box, QWidget *parent, bool above = false)
{
    auto *pane = new QWidget(parent);
    QBoxLayout *layout = above ? static_cast<QBoxLayout *>(new QVBoxLayout(pane)) : new QHBoxLayout(pane);
    layout->setContentsMargins(2, 0, 2, 0);
    if (above)
        layout->setSpacing(1);
    auto *caption = new QLabel(label, pane);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box, 1);
    return pane;
}

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Counts a rereading of the list for as long as it lives.
class Rereading {
public:
    explicit Rereading(int &depth) : m_depth(depth) { ++m_depth; }
    ~Rereading() { --m_depth; }
    Rereading(const Rereading &) = delete;
    Rereading &operator=(const Rereading &) = delete;

private:
    int &m_depth;
};

}  // namespace

// ---- RecordListBase ----

RecordListBase::RecordListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent)
    : lists::ListWindow(env.list, spec.name, spec.caption, spec.regSection, parent), m_cenv(std::move(env)),
      m_spec(std::move(spec))
{
    setWindowTitle(m_spec.caption);
    m_bands = new FilterBands(this);
    m_group = new controls::DrvCombo(m_bands);
    m_group->setDatabase(m_cenv.list.database);
    m_group->setSql(m_spec.groupSql);
    m_group->setSlownik(m_spec.groupDictionary);
    m_group->setCanbenull(true);
    m_bands->addBand(labelled(QStringLiteral("&Grupa"), m_group, m_bands, m_spec.picker), m_spec.groupMinTwips);
    for (const auto &[label, minTwips] : m_spec.boxes) {
        auto *box = new QLineEdit(m_bands);
        m_boxes << box;
        // A box designed wider takes a larger share of the room to spare.
        m_bands->addBand(labelled(label, box, m_bands, m_spec.picker), minTwips, std::max(1, minTwips / 1000));
        connect(box, &QLineEdit::returnPressed, this, [this] { Wybierz(); });
    }
    // A picker is narrow: its buttons take a second row under the fields.
    auto *buttonPane = new QWidget(this);
    m_buttons = new QHBoxLayout(buttonPane);
    m_buttons->setContentsMargins(2, 0, 2, 2);
    m_buttons->setSpacing(3);
    if (m_spec.picker) {
        topLayout()->addWidget(m_bands);
        topLayout()->addWidget(buttonPane);
        m_bands->setApartBand(buttonPane);
    } else {
        buttonPane->setMinimumWidth(ui::twipsToPixels(m_spec.buttonsMinTwips));
        topLayout()->addWidget(m_bands->withButtons(buttonPane));
    }

    m_choose = addButton(QStringLiteral("Wybierz"));
    // A list stands in the main window's area and leaves the menus' letters to them; a picker is a
    // window of its own.
    const bool inArea = !m_spec.picker;
    m_new = addButton(inArea ? QString::fromUtf16(shell::kAreaButtonNew) : QStringLiteral("&Nowy"));
    m_edit = addButton(inArea ? QString::fromUtf16(shell::kAreaButtonEdit) : QStringLiteral("&Popraw"));
    if (m_spec.picker)
        m_handOver = addButton(QStringLiteral("&Wpisz"));
    else
        m_delete = addButton(QString::fromUtf16(shell::kAreaButtonDelete));
    m_close = addButton(inArea ? QString::fromUtf16(shell::kAreaButtonClose) : QStringLiteral("Z&amknij"));
    m_choose->setDefault(true);
    connect(m_choose, &QPushButton::clicked, this, [this] { Wybierz(); });
    connect(m_new, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    if (m_delete != nullptr)
        connect(m_delete, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    if (m_handOver != nullptr)
        connect(m_handOver, &QPushButton::clicked, this, [this] { Wpisz(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    grid()->installEventFilter(this);
    if (m_spec.picker) {
        // A double click in a picker hands the row over.
        disconnect(grid(), &QAbstractItemView::doubleClicked, nullptr, nullptr);
        connect(grid(), &QAbstractItemView::doubleClicked, this, [this] { Wpisz(); });
    }
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) { followRow(previous.row()); });
    applyRights();
}

RecordListBase::~RecordListBase() = default;

QPushButton *RecordListBase::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    return button;
}

void RecordListBase::start()
{
    try {
        m_group->Refresh();
    } catch (const std::exception &) {
        // an empty group list filters nothing
    }
    connect(m_group, &controls::DrvCombo::valueChanged, this, [this] { Wybierz(); });
    m_buttons->addStretch(1);
    if (m_spec.picker)
        placePicker();
    try {
        shell::BarsSetWidth(*m_bands, m_spec.caption, m_spec.picker ? 2 : 1);
    } catch (const std::exception &) {
        // the bands keep their natural widths
    }
    KarLoad();
    QWidget *previous = m_group;
    for (QLineEdit *box : m_boxes) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, grid());
}

bool RecordListBase::mayEdit() const { return !(m_cenv.readOnly && m_cenv.readOnly()); }

void RecordListBase::applyRights()
{
    const bool edit = mayEdit();
    m_new->setEnabled(edit);
    m_edit->setEnabled(edit);
    if (m_delete != nullptr)
        m_delete->setEnabled(edit);
}

StoreServices RecordListBase::storeServices() const
{
    return {.database = *m_cenv.list.database,
            .dialogs = *m_cenv.dialogs,
            .userSymbol = m_cenv.userSymbol ? m_cenv.userSymbol() : QString(),
            .clock = m_cenv.clock,
            .caption = m_spec.caption};
}

qint32 RecordListBase::currentId() const
{
    const int row = currentRow();
    return row < 0 ? 0 : model()->value(row, 0).toInt();
}

void RecordListBase::KarRefresh(bool useFilter, const grid::Condition &query, const QString &queryHaving,
                                const QString &opisFiltr, const QString &nazwaFiltr)
{
    const Rereading rereading(m_rereading);
    lists::ListWindow::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
}

void RecordListBase::KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data)
{
    const Rereading rereading(m_rereading);
    lists::ListWindow::KarRefreshRow(opcja, key, data);
}

void RecordListBase::KarSetRow(qint32 id)
{
    if (id <= 0)
        return;
    ui::BusyCursor busy;
    lists::ListWindow::KarSetRow(id);
}

void RecordListBase::KarSaveParam(const QString &opcja)
{
    lists::ListWindow::KarSaveParam(opcja);
    if (opcja == u"0") {
        // The standard order of these lists is the first column descending.
        headerClicked(0, false);
        if (m_cenv.list.saveOption)
            m_cenv.list.saveOption(QStringLiteral("Order ") + m_spec.caption, order());
    }
    try {
        shell::BarsSaveWidth(*m_bands, m_spec.caption);
        if (m_spec.picker && !m_spec.widthValue.isEmpty() && m_cenv.saveValue)
            m_cenv.saveValue(m_spec.widthValue,
                             opcja == u"0" ? QStringLiteral("0") : QString::number(ui::pixelsToTwips(frameGeometry().width())));
    } catch (const std::exception &) {
        // the layout is only a convenience
    }
}

void RecordListBase::BaseChange()
{
    // The editor was closed with its question before the other database was opened.
    m_editor = nullptr;
    applyRights();
    m_group->setDatabase(m_cenv.list.database);
    try {
        m_group->Refresh();
    } catch (const std::exception &) {
        // The group filter keeps the entries it had; the list does not depend on it.
        core::ErrorSkipped(m_spec.caption + QStringLiteral(":BaseChange"));
    }
    if (m_spec.picker)
        placePicker();
    KarRefresh(false);
    GridRefresh();
}

void RecordListBase::openEditor(bool fresh)
{
    if (!m_cenv.window)
        return;
    ui::BusyCursor busy;
    QWidget *owner = m_spec.picker ? static_cast<QWidget *>(this) : window();
    QWidget *editor = m_editor.data();
    if (editor == nullptr)
        editor = m_cenv.window(m_spec.editorName, owner);
    auto *record = dynamic_cast<shell::RecordEditor *>(editor);
    if (record == nullptr)
        return;
    m_editor = editor;
    if (fresh) {
        record->openRecord(shell::EditorMode::New, 0, this, owner);
        presetNew(editor);
    } else {
        record->openRecord(shell::EditorMode::Edit, currentId(), this, owner);
    }
}

void RecordListBase::cmdNowy_Click()
{
    if (!m_new->isEnabled())
        return;
    // The rights as they stand now: another user may have taken them since the list applied them.
    if (!mayEdit()) {
        if (m_cenv.dialogs)
            m_cenv.dialogs->message(core::viewOnlyMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    openEditor(true);
}

void RecordListBase::cmdPopraw_Click()
{
    // A list opens the editor for viewing too; the editor keeps a view-only user from saving.
    if (m_spec.picker && !m_edit->isEnabled())
        return;
    const qint32 id = currentId();
    if (id <= 0)
        return;
    // One deleted since the list was read opens no empty form: the list shows the rows as stored.
    if (!stillStored(id)) {
        KarRefreshRow(QStringLiteral("popraw"), id);
        return;
    }
    openEditor(false);
}

void RecordListBase::followRow(int previous)
{
    if (m_rereading > 0 || m_editor.isNull() || !m_editor->isVisible())
        return;
    // Followed once the click or key that moved the row is done with: the editor may ask about
    // its changes first. Moves until then are one move, from the row the editor shows.
    if (m_followPending)
        return;
    m_followPending = true;
    m_followFrom = previous;
    QMetaObject::invokeMethod(
        this, [this] { followNow(); }, Qt::QueuedConnection);
}

void RecordListBase::followNow()
{
    m_followPending = false;
    const int from = m_followFrom;
    auto *record = dynamic_cast<shell::RecordEditor *>(m_editor.data());
    const qint32 target = currentId();
    if (m_rereading > 0 || record == nullptr || !m_editor->isVisible() || target <= 0)
        return;
    const bool followed = record->openRecord(shell::EditorMode::Edit, target, this,
                                             m_spec.picker ? static_cast<QWidget *>(this) : window());
    // The editor's moves of the list (a save reads it again) and the list's way back are not
    // followed.
    const Rereading back(m_rereading);
    if (!followed)
        markCurrent(from);  // the editor stays on its record, and the list with it
    else if (currentId() != target)
        KarSetRow(target);  // a save read the list again on the saved row
}

void RecordListBase::cmdUsun_Click()
{
    if (m_delete == nullptr || !m_delete->isEnabled())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    // The rights as they stand now: another user may have changed them since the list was read.
    if (!mayEdit()) {
        if (m_cenv.dialogs)
            m_cenv.dialogs->message(core::viewOnlyDeleteMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    // The row that takes the deleted one's place: the next, or the previous for the last.
    qint32 neighbour = 0;
    if (row + 1 < model()->rowCount())
        neighbour = model()->value(row + 1, 0).toInt();
    else if (row > 0)
        neighbour = model()->value(row - 1, 0).toInt();
    if (!deleteRow(row))
        return;
    KarRefreshRow(QStringLiteral("Usun"), neighbour);
}

void RecordListBase::setReceiver(shell::PickerReceiver *receiver)
{
    m_receiver = receiver;
    m_receiverAlive = dynamic_cast<QObject *>(receiver);
    m_receiverTracked = !m_receiverAlive.isNull();
    if (isWindow())
        shell::keepInFrontOf(*this, receiverWindow());
    // A request after the first finds the kept picker's list read again, with its filter and its
    // current row: what was added or changed since, here or by another user, is offered.
    if (m_requests++ > 0)
        KarRefresh(true);
}

void RecordListBase::Wpisz()
{
    const qint32 id = currentId();
    if (id <= 0)
        return;
    bool offered = false;
    try {
        offered = stillOffered(id);
    } catch (const std::exception &) {
        if (m_cenv.list.errorShow)
            m_cenv.list.errorShow(m_spec.caption + QStringLiteral(":Wpisz"));
        return;
    }
    // A receiving window closed since it asked gets nothing.
    shell::PickerReceiver *receiver = m_receiverTracked && m_receiverAlive.isNull() ? nullptr : m_receiver;
    if (!offered) {
        // Deleted (or made inactive) since the list was read: nothing is handed over.
        KarRefresh(true);
        hide();
        return;
    }
    hide();
    if (m_cenv.windows != nullptr)
        if (QWidget *search = m_cenv.windows->find(QStringLiteral("dlgZnajdz")))
            search->close();
    if (receiver != nullptr)
        handOver(*receiver, id);
}

void RecordListBase::placePicker()
{
    QRect main = m_cenv.mainGeometry ? m_cenv.mainGeometry() : QRect();
    if (main.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
        main = QGuiApplication::primaryScreen()->availableGeometry();
    if (main.isEmpty())
        return;
    int stored = 0;
    if (!m_spec.widthValue.isEmpty() && m_cenv.readValue) {
        // Kept as twips in a 16-bit number; anything else counts as no width.
        bool ok = false;
        const int twips = m_cenv.readValue(m_spec.widthValue, QStringLiteral("0")).trimmed().toInt(&ok);
        if (ok && twips > 0 && twips <= std::numeric_limits<qint16>::max())
            stored = std::min(ui::twipsToPixels(twips), main.width());
    }
    const int buttons = ui::twipsToPixels(m_spec.buttonsMinTwips);  // the button band's designed width
    const int width = stored > 0 ? stored : (main.width() * 0.4 >= buttons ? int(main.width() * 0.5) : buttons);
    const int height = int(main.height() * 0.9);
    const int top = main.top() + int(main.height() * 0.05);
    const int left = main.left() + main.width() - width - int(width * 0.05);
    resize(width, height);
    move(left, top);
}

bool RecordListBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 && !m_spec.picker) {
            cmdPopraw_Click();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            refreshWithRights();
            return true;
        }
        if (m_spec.picker && isEnter(key)) {
            // Ctrl+Enter hands over; Enter presses the default button.
            if (key->modifiers().testFlag(Qt::ControlModifier))
                Wpisz();
            else
                Wybierz();
            return true;
        }
        if (m_spec.picker && key->key() == Qt::Key_Delete)
            return true;  // a picker deletes nothing
    }
    return lists::ListWindow::eventFilter(watched, event);
}

void RecordListBase::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods == Qt::AltModifier && event->key() == Qt::Key_Right)
        || (m_spec.picker && mods == (Qt::ControlModifier | Qt::AltModifier) && event->key() == Qt::Key_Down)) {
        grid()->setFocus();
        return;
    }
    if (mods == Qt::AltModifier && event->key() == Qt::Key_Left) {
        m_group->setFocus();
        return;
    }
    if (m_spec.picker && isEnter(event) && mods.testFlag(Qt::ControlModifier)) {
        Wpisz();
        return;
    }
    if (isEnter(event)) {
        Wybierz();
        return;
    }
    if (m_spec.picker && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    lists::ListWindow::keyPressEvent(event);
}

void RecordListBase::closeEvent(QCloseEvent *event)
{
    if (auto *record = dynamic_cast<shell::RecordEditor *>(m_editor.data())) {
        if (m_editor->isVisible() && !record->closeWithQuestion()) {
            event->ignore();
            return;
        }
    }
    m_editor = nullptr;
    if (!m_spec.picker || (m_cenv.windows != nullptr && m_cenv.windows->unloading())) {
        lists::ListWindow::closeEvent(event);
        return;
    }
    // The picker stays loaded, with its filter and order, for the next request.
    event->ignore();
    hide();
    if (m_cenv.windows != nullptr)
        if (QWidget *search = m_cenv.windows->find(QStringLiteral("dlgZnajdz")))
            search->close();
    if (auto *asking = qobject_cast<QWidget *>(m_receiverAlive.data()))
        asking->activateWindow();
}

}  // namespace kv::contractors
