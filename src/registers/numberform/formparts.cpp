/*
 * Makes the small widgets that register dialogs and wizards are put together from: check boxes,
 * wrapping labels, pages, nullable combos and the row of wizard buttons. Each gets its settings
 * here and is returned as a plain pointer owned by its Qt parent, and connecting signals is left
 * to the caller.
 */
#include "registers/numberform/formparts.h"

#include "platform/controls/drvcombo.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::registers {

QCheckBox *namedBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

WizardButtons addWizardButtons(QWidget *wizard, QVBoxLayout *outer)
{
    auto *line = new QFrame(wizard);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, wizard);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    // The braced list runs from left to right, so the order of the fields is also the order of the
    // buttons in the row.
    const WizardButtons buttons{button(QStringLiteral("< &Wstecz"), QStringLiteral("cmdWstecz")),
                                button(QStringLiteral("Dalej >"), QStringLiteral("cmdDalej")),
                                button(QStringLiteral("Anuluj"), QStringLiteral("cmdAnuluj"))};
    buttons.dalej->setDefault(true);
    outer->addLayout(row);
    return buttons;
}

// The page has no parent yet; the caller must add it to a container that takes ownership. `layout`
// is only an output and may be null on entry.
QWidget *wizardPage(const QString &name, QVBoxLayout *&layout)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

controls::DrvCombo *nullableCombo(const QString &name, const QString &sql, const QString &slownik, db::Database *database,
                                   QWidget *parent)
{
    auto *c = new controls::DrvCombo(parent);
    c->setObjectName(name);
    c->setSql(sql);
    c->setSlownik(slownik);
    c->setCanbenull(true);
    c->setNullstring(QStringLiteral("(brak)"));
    c->setDatabase(database);
    return c;
}

}  // namespace kv::registers
