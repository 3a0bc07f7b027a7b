/*
 * Supplies the contractor list and the contractor picker, and registers the factories that create
 * the contractor and representative windows by name. Both contractor windows share one base, which
 * turns the filter bar into query conditions through the contractor store and asks the same store
 * whether a row still exists before an editor opens. Registration copies the environment once, and
 * every factory captures that copy. Lists are built anew on each request, while pickers and
 * editors are handed out again as long as they live.
 */
#include "contractors/contractor_windows.h"

#include "contractors/dokswkon.h"
#include "contractors/dokswpko.h"
#include "contractors/representative_windows.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace kv::contractors {

namespace {

// The group query, group dictionary, registry section and editor name are common to both variants,
// so a change to them reaches the list and the picker alike. Only the picker gets a widthValue.
RecordListSpec contractorSpec(bool picker)
{
    RecordListSpec s;
    s.picker = picker;
    s.name = picker ? QStringLiteral("dajSWKON") : QStringLiteral("karSWKON");
    s.caption = picker ? QStringLiteral("Wpisz kontrahenta") : QStringLiteral("Kontrahenci");
    s.regSection = QStringLiteral("Kontrahenci");
    s.groupSql = QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa");
    s.groupDictionary = QStringLiteral("SWGKO");
    s.groupMinTwips = picker ? 1005 : 1095;
    if (picker)
        s.boxes = {{QStringLiteral("&Symbol"), 0}, {QStringLiteral("Na&zwa, nip"), 1395},
                   {QStringLiteral("&Miejscowość"), 0}, {QStringLiteral("Ulica"), 0}};
    else
        s.boxes = {{QStringLiteral("Symbol"), 900}, {QStringLiteral("Nazwa, nip"), 1245},
                   {QStringLiteral("Miejscowość"), 0}, {QStringLiteral("Ulica"), 0}};
    s.buttonsMinTwips = picker ? 5805 : 5205;
    s.editorName = QStringLiteral("dokSWKON");
    if (picker)
        s.widthValue = QStringLiteral("Wpisz kontrahenta width");
    return s;
}

}  // namespace

ContractorListBase::ContractorListBase(ContractorEnvironment env, RecordListSpec spec, QWidget *parent)
    : RecordListBase(std::move(env), std::move(spec), parent)
{
}

QList<lists::FilterPiece> ContractorListBase::filterBar() const
{
    ContractorFilter filter;
    filter.group = groupCombo()->Value();
    filter.groupName = groupCombo()->ItemText();
    filter.symbol = symbolBox()->text();
    filter.name = nameBox()->text();
    filter.town = townBox()->text();
    filter.street = streetBox()->text();
    QList<lists::FilterPiece> pieces;
    // Empty fields yield no condition, so an untouched bar gives an empty list; the store's bar
    // order is kept.
    for (const BarCondition &c : contractorFilterConditions(filter))
        pieces << lists::FilterPiece{c.label, c.value, c.condition};
    return pieces;
}

void ContractorListBase::presetNew(QWidget *editor)
{
    // An editor of another type, or a null one, fails the cast and is left as it is.
    if (auto *contractorEditor = dynamic_cast<dokSWKON *>(editor))
        contractorEditor->presetGroup(groupCombo()->Value());
}

bool ContractorListBase::stillStored(qint32 id)
{
    try {
        // False means the user has already been told that the contractor was deleted, so the
        // caller needs no message of its own.
        return contractorToOpen(storeServices(), id);
    } catch (const std::exception &) {
        return true;  // the editor reports what it cannot read
    }
}

// ---- karSWKON ----

karSWKON::karSWKON(ContractorEnvironment env, QWidget *parent) : ContractorListBase(std::move(env), contractorSpec(false), parent)
{
    // Started here and not in a base constructor, because virtual calls made while a base is being
    // constructed do not reach this class's overrides.
    start();
}

bool karSWKON::deleteRow(int row)
{
    const qint32 id = model()->value(row, 0).toInt();
    const DeleteOutcome outcome = deleteContractor(storeServices(), id);
    // Gone or changed since the list was read: the list shows the rows as they stand now.
    if (outcome == DeleteOutcome::Gone || outcome == DeleteOutcome::Changed)
        KarRefreshRow(QStringLiteral("popraw"), id);
    // Gone also gives false: the row has vanished, but this call did not delete it.
    return outcome == DeleteOutcome::Deleted;
}

std::optional<QStringList> karSWKON::addressFields(const QVariantList &row) const
{
    // Index 10 is the highest read below, so a shorter row gives no address at all.
    if (row.size() < 11)
        return std::nullopt;
    const auto t = [&row](int i) { return row.at(i).toString(); };
    // Trimming drops the joining space when one part is empty: "Lipowa" and "5" give "Lipowa 5",
    // while "Lipowa" and an empty text give "Lipowa".
    return QStringList{t(6), QString(t(9) + QLatin1Char(' ') + t(10)).trimmed(), QString(t(7) + QLatin1Char(' ') + t(8)).trimmed()};
}

// ---- dajSWKON ----

dajSWKON::dajSWKON(ContractorEnvironment env, QWidget *parent) : ContractorListBase(std::move(env), contractorSpec(true), parent)
{
    start();
}

void dajSWKON::KarSetGrupa(qint32 group)
{
    // Zero or a negative key leaves the current group selected; it does not clear it.
    if (group > 0)
        groupCombo()->setValue(group);
}

bool dajSWKON::stillOffered(qint32 id) const
{
    // EXISTS yields a value even without a matching row, so a deleted contractor and an inactive
    // one both read as false.
    return contractorEnvironment()
        .list.database->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE indkon = ? AND Aktywny <> 0)"), {id})
        .toBool();
}

// ---- registration ----

namespace {

// The main window above an asking window: a picker kept between requests outlives the editor
// that asked first.
QWidget *topOwner(QWidget *owner)
{
    // A null owner comes back as null, and a widget without a parent as itself.
    while (owner != nullptr && owner->parentWidget() != nullptr)
        owner = owner->parentWidget();
    return owner;
}

// A dialog to the window manager, as the editors: it stays in front of the window that asked.
constexpr Qt::WindowFlags kPickerFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;

// A window made once and given again while it lives.
template <class W>
shell::WindowFactory once(const std::shared_ptr<ContractorEnvironment> &env, const QString &name)
{
    // Copies of the factory share this one pointer through the shared_ptr, so they all see the
    // same window. The QPointer turns null when the window is destroyed, and the next request then
    // builds a new one.
    const auto instance = std::make_shared<QPointer<W>>();
    return [env, name, instance](QWidget *owner) -> QWidget * {
        if (instance->isNull()) {
            *instance = new W(*env, topOwner(owner));
            (*instance)->setWindowFlags(kPickerFlags);
            if (env->windows != nullptr)
                env->windows->add(name, instance->data(), QString::fromUtf16(shell::kTagListWindow));
        }
        // For a window that already lives, the owner passed in is ignored.
        return instance->data();
    };
}

// An editor made once and given to every opener while it lives; its owner changes with the
// opener.
template <class E>
shell::WindowFactory editorWindow(const std::shared_ptr<ContractorEnvironment> &env, const QString &name)
{
    return [env, name](QWidget *owner) -> QWidget * {
        // The registry remembers the editor, not the factory: the name looked up here must be the
        // one it is added under below.
        if (env->windows != nullptr)
            if (QWidget *loaded = env->windows->find(name))
                return loaded;
        auto *editor = new E(*env, owner);
        if (env->windows != nullptr)
            env->windows->add(name, editor);
        return editor;
    };
}

template <class W>
shell::WindowFactory listWindow(const std::shared_ptr<ContractorEnvironment> &env)
{
    return [env](QWidget *owner) -> QWidget * {
        auto *window = new W(*env, owner);
        // Closing the window frees it; nothing here keeps a pointer to it, so two requests give
        // two independent lists.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

}  // namespace

void registerContractorWindows(const ContractorEnvironment &environment)
{
    const auto shared = std::make_shared<ContractorEnvironment>(environment);
    // The environment must come with a registry, since it is dereferenced at once.
    shell::WindowRegistry &windows = *shared->windows;
    // An opener the caller supplied is kept. The lambda captures the registry by reference, so the
    // registry must outlive the environment; capturing `shared` would make the environment own
    // itself and never be freed.
    if (!shared->window)
        shared->window = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    windows.registerWindow(QStringLiteral("karSWKON"), listWindow<karSWKON>(shared));
    windows.registerWindow(QStringLiteral("karSWPKO"), listWindow<karSWPKO>(shared));
    windows.registerWindow(QStringLiteral("dajSWKON"), once<dajSWKON>(shared, QStringLiteral("dajSWKON")));
    windows.registerWindow(QStringLiteral("dajSWPKO"), once<dajSWPKO>(shared, QStringLiteral("dajSWPKO")));
    windows.registerWindow(QStringLiteral("dokSWKON"), editorWindow<dokSWKON>(shared, QStringLiteral("dokSWKON")));
    windows.registerWindow(QStringLiteral("dokSWPKO"), editorWindow<dokSWPKO>(shared, QStringLiteral("dokSWPKO")));
}

}  // namespace kv::contractors
