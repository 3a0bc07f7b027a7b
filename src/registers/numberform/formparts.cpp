#include "registers/numberform/formparts.h"

#include "platform/controls/drvcombo.h"

#include <QCheckBox>
#include <QLabel>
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
