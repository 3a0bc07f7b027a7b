/*
 * Lists the saved filters of one list window and applies, edits or removes the selected one. The
 * window is chosen once, in the constructor, and its RegSection names the part of the settings
 * store that the filters are read from. RefreshFiltr fills the list, buildFilter turns the stored
 * conditions into a condition and a description, and applyFilter hands both to the window through
 * KarRefresh. Creating and changing go through edit, which runs the editor and then refills the
 * list, because the store may have changed meanwhile.
 */
#include "lists/dlgfiltrustaw.h"

#include "lists/dlgfiltredycja.h"
#include "platform/controls/drvlist.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/kartoteka.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::lists {

dlgFiltrUstaw::dlgFiltrUstaw(FindEnvironment env, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_env(std::move(env))
{
    setObjectName(QStringLiteral("dlgFiltrUstaw"));
    setWindowTitle(QStringLiteral("Wybierz filtr"));
    // The dialog is deleted once it closes, so it must be created with new and its pointer not
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    lstFiltr = new controls::DrvList(this);
    lstFiltr->setObjectName(QStringLiteral("lstFiltr"));
    lstFiltr->setMinimumSize(260, 200);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"), this);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdNowy = new QPushButton(QStringLiteral("&Nowy"), this);
    cmdPopraw = new QPushButton(QStringLiteral("&Popraw"), this);
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdZastosuj->setObjectName(QStringLiteral("cmdZastosuj"));
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdNowy->setObjectName(QStringLiteral("cmdNowy"));
    cmdPopraw->setObjectName(QStringLiteral("cmdPopraw"));
    cmdUsun->setObjectName(QStringLiteral("cmdUsun"));
    // Push buttons in a dialog are auto-default in Qt, and a focused one would take Enter. Turning
    // that off leaves Enter to cmdOK.
    for (QPushButton *b : {cmdZastosuj, cmdAnuluj, cmdNowy, cmdPopraw, cmdUsun})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdOK, cmdZastosuj, cmdAnuluj})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton *b : {cmdNowy, cmdPopraw, cmdUsun})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lstFiltr, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog closes only when a filter was really applied; otherwise it stays open so that
    // another can be chosen.
    connect(lstFiltr, &controls::DrvList::accepted, this, [this] {
        if (applyFilter())
            accept();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (applyFilter())
            accept();
    });
    connect(cmdZastosuj, &QPushButton::clicked, this, &dlgFiltrUstaw::applyFilter);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNowy, &QPushButton::clicked, this, &dlgFiltrUstaw::Nowy);
    connect(cmdPopraw, &QPushButton::clicked, this, &dlgFiltrUstaw::Popraw);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgFiltrUstaw::Usun);

    // Without a window the list stays empty. m_target is a QPointer, so it also turns null if the
    // window is destroyed while this dialog is open.
    if (m_env.windows)
        m_target = chooseTarget(*m_env.windows);
    RefreshFiltr();
    lstFiltr->setFocus();
}

ui::DialogService &dlgFiltrUstaw::dialogs() const { return *m_env.dialogs; }

// Null when the window is gone or is not a Kartoteka, so callers have to check the result.
shell::Kartoteka *dlgFiltrUstaw::target() const { return dynamic_cast<shell::Kartoteka *>(m_target.data()); }

QString dlgFiltrUstaw::section() const
{
    const shell::Kartoteka *list = target();
    return list ? list->RegSection() : QString();
}

QString dlgFiltrUstaw::selectedName() const
{
    // The entry's code is the filter name itself, as RefreshFiltr adds it; an empty result means
    // nothing is selected.
    const QVariant v = lstFiltr->Value();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void dlgFiltrUstaw::RefreshFiltr()
{
    lstFiltr->Clear();
    if (m_env.registry && target()) {
        for (const QString &name : FilterStore(*m_env.registry, m_env.filtersKey).names(section()))
            lstFiltr->AddEntry(name, name);
    }
    const bool any = lstFiltr->HasValues();
    if (any)
        lstFiltr->setValue(lstFiltr->entries().constFirst().code);
    // cmdZastosuj stays enabled on an empty list: applyFilter then finds no name and returns
    // false.
    cmdOK->setEnabled(any);
    cmdUsun->setEnabled(any);
    cmdPopraw->setEnabled(any);
}

std::optional<AppliedFilter> dlgFiltrUstaw::buildFilter()
{
    // The conditions are read from the store on each call, so changes saved by the editor take
    // effect at once. A missing window, name, condition or query gives nothing without a message;
    // only a FilterError is reported.
    shell::Kartoteka *list = target();
    const QString name = selectedName();
    if (!list || !m_env.registry || name.isEmpty())
        return std::nullopt;
    const QList<FiltrWarunek> conditions = FilterStore(*m_env.registry, m_env.filtersKey).read(section(), name);
    const grid::ListQuery *query = list->KarQuery();
    if (conditions.isEmpty() || !query)
        return std::nullopt;
    try {
        // The namespace is needed here, since the member of the same name hides the free function.
        return lists::buildFilter(conditions, filterColumns(*query, m_env.catalog),
                                  m_env.clock->today());
    } catch (const FilterError &) {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + QStringLiteral(":UtwórzFiltr"));
        return std::nullopt;
    }
}

bool dlgFiltrUstaw::applyFilter()
{
    const std::optional<AppliedFilter> filter = buildFilter();
    if (!filter)
        return false;
    // target() cannot be null here, because buildFilter gives no filter without a window.
    target()->KarRefresh(true, filter->condition, QString(), filter->description, selectedName());
    return true;
}

void dlgFiltrUstaw::edit(const QString &opcja)
{
    const QString before = selectedName();
    ui::BusyCursor busy;
    dlgFiltrEdycja editor(m_env, this);
    // The busy cursor covers only the building of the editor and must be gone before the user
    // works in it.
    busy.restore();
    editor.move(pos() + QPoint(-20, 20));
    editor.Odczyt(opcja, target(), opcja == u"Nowy" ? QString() : before);
    if (m_runEditor)
        m_runEditor(editor);
    else
        editor.exec();
    // The editor is a local object, so its name field can still be read after it closes. If the
    // wanted name is not in the refilled list, for example after a cancelled "Nowy", the first
    // filter stays selected.
    const QString wanted = opcja == u"Nowy" ? editor.txtNazwa->text() : before;
    RefreshFiltr();
    for (const controls::Entry &e : lstFiltr->entries()) {
        if (e.code.toString() == wanted)
            lstFiltr->setValue(e.code);
    }
}

void dlgFiltrUstaw::Nowy() { edit(QStringLiteral("Nowy")); }

void dlgFiltrUstaw::Popraw()
{
    if (!selectedName().isEmpty())
        edit(QStringLiteral("Popraw"));
}

void dlgFiltrUstaw::Usun()
{
    // The name is taken before the question, so the filter removed is the one that was selected
    // when the user was asked.
    const QString name = selectedName();
    const ui::Button answer =
        dialogs().message(QStringLiteral("Filtr: ") + lstFiltr->ItemText() + QStringLiteral(" zostanie usunięty z listy. Usunąć filtr?"),
                          QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
    if (answer != ui::Button::Yes || name.isEmpty() || !m_env.registry)
        return;
    FilterStore(*m_env.registry, m_env.filtersKey).remove(section(), name);
    RefreshFiltr();
}

}  // namespace kv::lists
