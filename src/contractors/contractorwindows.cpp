/*
 * Builds the filter bar and button row shared by the contractor list and the contractor picker,
 * and carries out their searches, deletions and hand-overs. The base constructor only makes
 * widgets; each derived constructor adds its buttons and then calls start(), which loads the
 * groups and reads the rows. Enter, F5 and the choose button lead to Wybierz(), which reads again
 * through KarRefresh() under the conditions that filterBar() makes from the boxes. The key in
 * column 0 of the current row drives editing, deletion and hand-over. The list window is deleted
 * when closed, whereas the picker is hidden and used again.
 */
#include "contractors/contractorwindows.h"

#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "shell/mdimenu_commands.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace kv::contractors {

namespace {

QString kCaption() { return QStringLiteral("Kontrahenci"); }

// The buddy link lets an ampersand in the label work as a shortcut to the box: "&Grupa" focuses
// the group combo. Adding the box to the layout also makes it a child of the pane, whatever parent
// it was created with.
QWidget *labelled(const QString &label, QWidget *box, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, pane);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box, 1);
    return pane;
}

}  // namespace

// The base class is initialised before m_cenv, so env.list is read before env is moved from.
ContractorListBase::ContractorListBase(ContractorEnvironment env, QString name, QString caption, QWidget *parent)
    : lists::ListWindow(env.list, std::move(name), caption, kCaption(), parent), m_cenv(std::move(env))
{
    setWindowTitle(caption);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    m_group = new controls::DrvCombo(bar);
    m_group->setDatabase(m_cenv.list.database);
    m_group->setSql(QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
    m_group->setSlownik(QStringLiteral("SWGKO"));
    m_group->setCanbenull(true);
    m_group->setMinimumWidth(120);
    m_symbol = new QLineEdit(bar);
    m_nazwa = new QLineEdit(bar);
    m_miejscowosc = new QLineEdit(bar);
    m_ulica = new QLineEdit(bar);
    row->addWidget(labelled(QStringLiteral("&Grupa"), m_group, bar), 2);
    row->addWidget(labelled(QStringLiteral("Symbol"), m_symbol, bar), 1);
    row->addWidget(labelled(QStringLiteral("Nazwa, nip"), m_nazwa, bar), 2);
    row->addWidget(labelled(QStringLiteral("Miejscowość"), m_miejscowosc, bar), 1);
    row->addWidget(labelled(QStringLiteral("Ulica"), m_ulica, bar), 1);
    // Stays empty here; addButton() fills it from the derived constructors, so the buttons stand
    // in the order of those calls.
    m_buttons = new QHBoxLayout;
    row->addLayout(m_buttons);
    topLayout()->addWidget(bar);
    // Typing alone does not read the list again; Enter in a box does. The group combo searches on
    // a change of value instead, connected in start().
    for (QLineEdit *box : {m_symbol, m_nazwa, m_miejscowosc, m_ulica})
        connect(box, &QLineEdit::returnPressed, this, [this] { Wybierz(); });
    // The grid receives its keys before this window does, so F4 and F5 have to be caught by a
    // filter.
    grid()->installEventFilter(this);
}

// To be called at the end of a derived constructor, once its buttons exist. During the base
// constructor, virtual calls such as listDefinition() would not yet reach the derived class.
void ContractorListBase::start()
{
    try {
        m_group->Refresh();
    } catch (const std::exception &) {
        // an empty group list filters nothing
    }
    // Connected after the refresh above, so that filling the combo cannot start a search before
    // the first KarLoad().
    connect(m_group, &controls::DrvCombo::valueChanged, this, [this] { Wybierz(); });
    KarLoad();
    setTabOrder(m_group, m_symbol);
    setTabOrder(m_symbol, m_nazwa);
    setTabOrder(m_nazwa, m_miejscowosc);
    setTabOrder(m_miejscowosc, m_ulica);
}

// Adds a selection to the base class's reading: when that leaves no current row but there are
// rows, row 0 becomes current, so currentId() gives a contractor right after a search. A row that
// is already current is kept, and an empty list stays without one.
void ContractorListBase::KarRefresh(bool useFilter, const grid::Condition &query, const QString &queryHaving,
                                    const QString &opisFiltr, const QString &nazwaFiltr)
{
    lists::ListWindow::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    if (currentRow() < 0 && model()->rowCount() > 0)
        setCurrentRow(0);
}

QPushButton *ContractorListBase::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    // In a dialog an auto-default button would take Enter, which keyPressEvent() needs for the
    // search.
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    return button;
}

// Made anew for each operation, so the user symbol is the one valid at that moment; without a
// callback it is empty. The database and dialogs pointers are dereferenced here and must be set.
StoreServices ContractorListBase::storeServices() const
{
    return {.database = *m_cenv.list.database,
            .dialogs = *m_cenv.dialogs,
            .userSymbol = m_cenv.userSymbol ? m_cenv.userSymbol() : QString(),
            .now = m_cenv.now,
            .caption = kCaption()};
}

// Column 0 holds the contractor's key. A value that is no number also gives 0, so callers treat
// any id of 0 or less as no contractor.
qint32 ContractorListBase::currentId() const
{
    const int row = currentRow();
    return row < 0 ? 0 : model()->value(row, 0).toInt();
}

// Reads the boxes at each call, so text typed since the last search counts the next time the
// conditions are asked for. The group goes in twice, as its key and as the text shown to the user.
QList<lists::FilterPiece> ContractorListBase::filterBar() const
{
    ContractorFilter filter;
    filter.group = m_group->Value();
    filter.groupName = m_group->ItemText();
    filter.symbol = m_symbol->text();
    filter.nazwa = m_nazwa->text();
    filter.miejscowosc = m_miejscowosc->text();
    filter.ulica = m_ulica->text();
    QList<lists::FilterPiece> pieces;
    for (const BarCondition &c : contractorFilterConditions(filter))
        pieces << lists::FilterPiece{c.label, c.value, c.condition};
    return pieces;
}

// Returning true uses the key up before the grid sees it. F4 calls the virtual cmdPopraw_Click():
// in the list it opens the editor, in the picker it hands the current contractor over.
bool ContractorListBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4) {
            cmdPopraw_Click();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            Wybierz();
            return true;
        }
    }
    return lists::ListWindow::eventFilter(watched, event);
}

// Sees just the keys the focused child left unhandled. The modifiers are compared exactly, so
// Alt+Right moves to the grid but Ctrl+Alt+Right goes on to the base class.
void ContractorListBase::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_Right) {
        grid()->setFocus();
        return;
    }
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_Left) {
        m_group->setFocus();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Wybierz();
        return;
    }
    lists::ListWindow::keyPressEvent(event);
}

// ---- karSWKON ----

karSWKON::karSWKON(ContractorEnvironment env, QWidget *parent)
    : ContractorListBase(std::move(env), QStringLiteral("karSWKON"), kCaption(), parent)
{
    m_choose = addButton(QStringLiteral("Wybierz"));
    m_new = addButton(QStringLiteral("&Nowy"));
    m_edit = addButton(QStringLiteral("&Popraw"));
    m_delete = addButton(QStringLiteral("&Usuń"));
    QPushButton *close = addButton(QStringLiteral("Z&amknij"));
    connect(m_choose, &QPushButton::clicked, this, [this] { Wybierz(); });
    connect(m_new, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { cmdUsun_Click(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Uses the new, edit and delete buttons, so they must have been created above.
    applyRights();
    start();
}

// Without a readOnly callback the user may edit. The callback is asked at each call, so no answer
// is kept from earlier.
bool karSWKON::mayEdit() const
{
    const ContractorEnvironment &env = contractorEnvironment();
    return !(env.readOnly && env.readOnly());
}

void karSWKON::applyRights()
{
    const bool edit = mayEdit();
    m_new->setEnabled(edit);
    m_edit->setEnabled(edit);
    m_delete->setEnabled(edit);
}

// Rights, the combo's database and its groups are renewed before the rows are read, since
// filterBar() takes its group from that combo. A failed reading of the groups does not stop the
// list from being read.
void karSWKON::BaseChange()
{
    applyRights();
    groupCombo()->setDatabase(contractorEnvironment().list.database);
    try {
        groupCombo()->Refresh();
    } catch (const std::exception &) {
    }
    KarRefresh(false);
}

void karSWKON::cmdNowy_Click()
{
    // This can be called without a click, so the button's disabled state has to be tested here
    // too.
    if (!m_new->isEnabled() || !contractorEnvironment().openEditor)
        return;
    contractorEnvironment().openEditor(0, this, groupCombo()->Value());
}

// Does not look at the edit button, so F4 opens the editor even while that button is disabled.
void karSWKON::cmdPopraw_Click()
{
    // Viewing stays possible for a user who may not edit: the editor keeps him from saving.
    const qint32 id = currentId();
    if (id <= 0 || !contractorEnvironment().openEditor)
        return;
    contractorEnvironment().openEditor(id, this, QVariant());
}

// The key, the name and the neighbour are taken before the deletion, while the row is still in the
// model. With ids 11, 12, 13, deleting 12 leaves 13 as neighbour and deleting 13 leaves 12; a
// single row leaves 0.
void karSWKON::cmdUsun_Click()
{
    if (!m_delete->isEnabled())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    const qint32 id = currentId();
    const QString name = model()->value(row, 6).toString();
    // The row that takes the deleted one's place: the next, or the previous for the last.
    qint32 neighbour = 0;
    if (row + 1 < model()->rowCount())
        neighbour = model()->value(row + 1, 0).toInt();
    else if (row > 0)
        neighbour = model()->value(row - 1, 0).toInt();
    if (!deleteContractor(storeServices(), id, name))
        return;
    KarRefreshRow(QStringLiteral("Usun"), neighbour);
}

// Index 10 is the highest one read, hence the minimum of 11 columns. The three lines are column 6,
// columns 9 and 10, and columns 7 and 8; trimming removes the joining space when one of a pair is
// empty, so "" and "12" give "12".
std::optional<QStringList> karSWKON::addressFields(const QVariantList &row) const
{
    if (row.size() < 11)
        return std::nullopt;
    const auto t = [&row](int i) { return row.at(i).toString(); };
    return QStringList{t(6), QString(t(9) + QLatin1Char(' ') + t(10)).trimmed(), QString(t(7) + QLatin1Char(' ') + t(8)).trimmed()};
}

// ---- dajSWKON ----

dajSWKON::dajSWKON(ContractorEnvironment env, QWidget *parent)
    : ContractorListBase(std::move(env), QStringLiteral("dajSWKON"), QStringLiteral("Wybierz kontrahenta"), parent)
{
    QPushButton *choose = addButton(QStringLiteral("Wybierz"));
    m_handOver = addButton(QStringLiteral("&Wpisz"));
    m_new = addButton(QStringLiteral("&Nowy"));
    QPushButton *close = addButton(QStringLiteral("Z&amknij"));
    connect(choose, &QPushButton::clicked, this, [this] { Wybierz(); });
    connect(m_handOver, &QPushButton::clicked, this, [this] { Wpisz(); });
    connect(m_new, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    m_new->setEnabled(mayEdit());
    start();
}

bool dajSWKON::mayEdit() const
{
    const ContractorEnvironment &env = contractorEnvironment();
    return !(env.readOnly && env.readOnly());
}

void dajSWKON::cmdNowy_Click()
{
    if (!m_new->isEnabled() || !contractorEnvironment().openEditor)
        return;
    contractorEnvironment().openEditor(0, this, groupCombo()->Value());
}

// Asks the database again before handing over. A contractor no longer active, or a failed query,
// leaves the picker open and the receiver uncalled.
void dajSWKON::Wpisz()
{
    const qint32 id = currentId();
    if (id <= 0)
        return;
    try {
        // The row may have been deleted or made inactive since the list was read.
        const bool listed = contractorEnvironment()
                                .list.database
                                ->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE indkon = ? AND Aktywny <> 0)"), {id})
                                .toBool();
        if (!listed) {
            // Passing true keeps the saved filter that Wybierz() would drop.
            KarRefresh(true);
            return;
        }
    } catch (const std::exception &) {
        if (contractorEnvironment().list.errorShow)
            contractorEnvironment().list.errorShow(windowTitle() + QStringLiteral(":Wpisz"));
        return;
    }
    // Taken before hide(), so that nothing set off by hiding can change who receives this
    // contractor.
    shell::PickerReceiver *receiver = m_receiver;
    hide();
    if (receiver != nullptr)
        receiver->WpiszSWKON(id);
}

// Ctrl+Enter must be tested before the base class is called, because that treats Enter with any
// modifier as a search.
void dajSWKON::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers().testFlag(Qt::ControlModifier)) {
        Wpisz();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    ContractorListBase::keyPressEvent(event);
}

void dajSWKON::closeEvent(QCloseEvent *event)
{
    // The picker stays loaded, with its filter and order, for the next request.
    event->ignore();
    hide();
}

void registerContractorWindows(const ContractorEnvironment &environment)
{
    const auto shared = std::make_shared<ContractorEnvironment>(environment);
    shell::registerWindow(QStringLiteral("karSWKON"), [shared](QWidget *owner) -> QWidget * {
        auto *window = new karSWKON(*shared, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The QPointer turns null when the picker is destroyed along with its owner, and the next
    // request then makes a new one. The shared_ptr around it lets copies of the factory function
    // see the same picker.
    const auto picker = std::make_shared<QPointer<dajSWKON>>();
    shell::registerWindow(QStringLiteral("dajSWKON"), [shared, picker](QWidget *owner) -> QWidget * {
        if (picker->isNull()) {
            // Owned by the asking window's top-level window; made anew when that one is gone.
            *picker = new dajSWKON(*shared, owner != nullptr ? owner->window() : nullptr);
            (*picker)->setWindowFlag(Qt::Window);
        }
        return picker->data();
    });
}

}  // namespace kv::contractors
