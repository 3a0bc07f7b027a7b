#pragma once

// Small pieces the register dialogs and wizards of every kind build their pages from.

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kv::db {
class Database;
}
namespace kv::controls {
class DrvCombo;
}

namespace kv::registers {

// A check box with its object name.
QCheckBox *namedBox(const QString &name, const QString &caption, QWidget *parent);
// A label whose text wraps.
QLabel *wrappedLabel(const QString &text, QWidget *parent);
// A wizard page with its object name; its layout, without margins, goes into `layout`.
QWidget *wizardPage(const QString &name, QVBoxLayout *&layout);
// A combo bound to the database (when given) that may hold no value, shown as "(brak)".
controls::DrvCombo *nullableCombo(const QString &name, const QString &sql, const QString &slownik, db::Database *database,
                                   QWidget *parent);

// The buttons under a wizard's pages.
struct WizardButtons {
    QPushButton *wstecz;
    QPushButton *dalej;
    QPushButton *anuluj;
};
// A rule and the row "< &Wstecz", "Dalej >", "Anuluj" added to the wizard's `outer` layout;
// "Dalej >" is the default button, none of them becomes default by focus.
WizardButtons addWizardButtons(QWidget *wizard, QVBoxLayout *outer);

}  // namespace kv::registers
