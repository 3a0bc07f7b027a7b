/*
 * Treats a window's controls as one set: a recursive walk finds them, and tests by class decide
 * which get a change flag or a cleared value. The flag is a property; the first DataChangedSet
 * connects the plain controls' change signals to it and DataChangedGet reads it back, so a plain
 * control's edits before that first call go unnoticed. Filling a combo and locking a control each
 * work on a single control and keep no state here beyond the focus policy stored on the locked
 * control.
 */
#include "lists/form_helpers.h"

#include "core/error_report.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/controls/drvparam.h"
#include "platform/ui/colours.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>

namespace kv::lists {

using namespace kv::controls;

namespace {

constexpr const char *kDataChanged = "DataChanged";
// Set on a plain control once its changes are tracked.
constexpr const char *kTracked = "kvDataChangedTracked";
// The focus policy a locked control had.
constexpr const char *kFocusPolicy = "kvFocusPolicy";

// A control of its own (not a container whose children are controls).
bool isControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const DrvClick *>(w);
}

// Calls visit with every control of the window in the window's order, without the inner parts of
// a control and without windows of their own.
void forEachControl(const QWidget &parent, const std::function<void(QWidget &)> &visit)
{
    // A control is visited and not entered, so the line edit inside an editable combo is never
    // taken for a text box of the window. Anything else that is no control counts as a container
    // and is searched in turn; a child dialog is skipped with all it holds.
    for (QObject *child : parent.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        if (isControl(widget))
            visit(*widget);
        else
            forEachControl(*widget, visit);
    }
}

bool isPlainLineEdit(const QWidget &w)
{
    // The Drv classes are ruled out because a cast to the Qt base class would accept a class
    // derived from it as well.
    return qobject_cast<const QLineEdit *>(&w) && !qobject_cast<const DrvDate *>(&w)
        && !qobject_cast<const DrvNumber *>(&w);
}

bool isPlainCombo(const QWidget &w)
{
    return qobject_cast<const QComboBox *>(&w) && !qobject_cast<const DrvCombo *>(&w)
        && !qobject_cast<const DrvColor *>(&w);
}

bool isRichText(const QWidget &w) { return qobject_cast<const QTextEdit *>(&w) || qobject_cast<const QPlainTextEdit *>(&w); }

// The controls that keep a DataChanged flag.
bool tracksChanges(const QWidget &w)
{
    if (qobject_cast<const DrvNumber *>(&w) || qobject_cast<const DrvDate *>(&w) || qobject_cast<const DrvCombo *>(&w)
        || qobject_cast<const DrvList *>(&w) || qobject_cast<const DrvClick *>(&w))
        return true;
    if (isPlainLineEdit(w) || isPlainCombo(w) || qobject_cast<const QCheckBox *>(&w) || isRichText(w))
        return true;
    // A label takes part once it carries the property, whatever its value; a caption without it
    // stays untracked.
    return qobject_cast<const QLabel *>(&w) && w.property(kDataChanged).isValid();
}

// From now on every change of a plain control sets its flag.
void track(QWidget &w)
{
    // A class that declares DataChanged itself keeps its own flag, as indexOfProperty finds
    // declared properties and not those added at run time. The tracked mark keeps repeated
    // DataChangedSet calls from connecting the same signals again.
    if (w.property(kTracked).toBool() || w.metaObject()->indexOfProperty(kDataChanged) >= 0)
        return;
    w.setProperty(kTracked, true);
    // The control is also the context object of the connections below, so they end with it and the
    // reference held here is not used after its destruction.
    const auto mark = [&w] { w.setProperty(kDataChanged, true); };
    if (auto *edit = qobject_cast<QLineEdit *>(&w))
        QObject::connect(edit, &QLineEdit::textChanged, &w, mark);
    else if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        // Choosing an item and typing may both report one change; setting the flag twice does no
        // harm.
        QObject::connect(combo, &QComboBox::currentTextChanged, &w, mark);
        QObject::connect(combo, &QComboBox::editTextChanged, &w, mark);
    }
    else if (auto *check = qobject_cast<QCheckBox *>(&w))
        QObject::connect(check, &QCheckBox::toggled, &w, mark);
    else if (auto *text = qobject_cast<QTextEdit *>(&w))
        QObject::connect(text, &QTextEdit::textChanged, &w, mark);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(&w))
        QObject::connect(plain, &QPlainTextEdit::textChanged, &w, mark);
}

// The Drv controls are tested before the plain ones, so each is emptied through its own setter; a
// control that fits no branch keeps its content.
void clearControl(QWidget &w)
{
    if (auto *date = qobject_cast<DrvDate *>(&w)) {
        date->setDateText(QString());
    } else if (auto *number = qobject_cast<DrvNumber *>(&w)) {
        number->setValue(QVariant());
    } else if (auto *combo = qobject_cast<DrvCombo *>(&w)) {
        combo->setValue(QVariant());
    } else if (auto *click = qobject_cast<DrvClick *>(&w)) {
        click->setValue(QVariant());
        click->setText(QString());
    } else if (isPlainLineEdit(w)) {
        static_cast<QLineEdit &>(w).setText(QString());
    } else if (isPlainCombo(w)) {
        auto &plain = static_cast<QComboBox &>(w);
        // Typed text need not belong to an item, so an editable combo has its text emptied besides
        // losing its choice.
        plain.setCurrentIndex(-1);
        if (plain.isEditable())
            plain.setEditText(QString());
    } else if (auto *list = qobject_cast<QListWidget *>(&w); list && !qobject_cast<DrvListCheck *>(&w)) {
        // Current row and selection are separate in a list that allows several selected rows, so
        // both are reset.
        list->setCurrentRow(-1);
        list->clearSelection();
    } else if (auto *text = qobject_cast<QTextEdit *>(&w)) {
        text->clear();
    } else if (auto *plainText = qobject_cast<QPlainTextEdit *>(&w)) {
        plainText->clear();
    } else if (auto *check = qobject_cast<QCheckBox *>(&w)) {
        check->setCheckState(Qt::Unchecked);
    }
}

}  // namespace

void ComboPopulate(QComboBox &combo, db::Database &database, const QString &sql, const QString &text)
{
    combo.clear();
    try {
        db::Recordset rs = database.openRecordset(sql);
        for (; !rs.eof(); rs.moveNext())
            combo.addItem(rs.field(0).toString());
    } catch (...) {
        core::ErrorShow(QStringLiteral("ComboPopulate"));
        // After a failure the wanted text is not put in, so the combo is left without it unless a
        // row already read has it.
        return;
    }
    // An editable combo shows the text without gaining an item. Otherwise an item must exist to be
    // chosen: with items A and B and the text C, findText gives -1, C is added and index 2 becomes
    // current. An empty text that no item has adds an empty item in the same way.
    if (combo.isEditable()) {
        combo.setEditText(text);
        return;
    }
    int index = combo.findText(text, Qt::MatchExactly);
    if (index < 0) {
        combo.addItem(text);
        index = combo.count() - 1;
    }
    combo.setCurrentIndex(index);
}

void DataChangedSet(QWidget &window, bool value)
{
    forEachControl(window, [value](QWidget &w) {
        if (!tracksChanges(w))
            return;
        // Tracking comes before the flag is written, so the given value is what stands after the
        // call and later changes set it to true.
        track(w);
        w.setProperty(kDataChanged, value);
    });
}

bool DataChangedGet(const QWidget &window)
{
    bool changed = false;
    forEachControl(window, [&changed](QWidget &w) {
        // The walk cannot be broken off, so once a change is found the remaining controls are
        // passed over unread. A control without the property reads as unchanged.
        if (!changed && tracksChanges(w))
            changed = w.property(kDataChanged).toBool();
    });
    return changed;
}

void FormClear(QWidget &window)
{
    try {
        // Emptying a tracked plain control that had content sets its DataChanged; a window that
        // wants to count as unchanged afterwards has to call DataChangedSet with false after this.
        forEachControl(window, clearControl);
    } catch (...) {
        core::ErrorShow(QStringLiteral("FormClear"));
    }
}

void ControlEnable(QWidget &control, bool enabled, const QString &readOnlyBackground)
{
    if (qobject_cast<QCheckBox *>(&control)) {
        control.setEnabled(enabled);
        return;
    }
    const QPalette standard = QApplication::palette(&control);
    // Starting from the control's own palette keeps the colour roles that are not set below.
    QPalette palette = control.palette();
    // Entry fields paint their background with Base; drop-down lists that take no typing paint
    // theirs as a button.
    QColor base = standard.color(QPalette::Active, QPalette::Base);
    QColor button = standard.color(QPalette::Active, QPalette::Button);
    if (!enabled) {
        // A setting that gives no valid colour leaves the standard background.
        const QColor chosen = ui::colourFromSetting(readOnlyBackground, standard);
        if (chosen.isValid())
            base = button = chosen;
    }
    const QColor text = standard.color(QPalette::Active, QPalette::Text);
    const QColor buttonText = standard.color(QPalette::Active, QPalette::ButtonText);
    // Qt paints a disabled control from the Disabled group, so without setting that group too a
    // locked field would show greyed text instead of the window's text colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
        if (qobject_cast<QComboBox *>(&control)) {
            palette.setColor(group, QPalette::Button, button);
            palette.setColor(group, QPalette::ButtonText, buttonText);
        }
    }
    control.setPalette(palette);
    control.setEnabled(enabled);
    if (enabled) {
        // A control that was never locked has no kept policy and its focus policy stays as it is.
        // Writing an invalid QVariant removes the property, so the next lock stores the policy
        // afresh.
        const QVariant kept = control.property(kFocusPolicy);
        if (kept.isValid()) {
            control.setFocusPolicy(Qt::FocusPolicy(kept.toInt()));
            control.setProperty(kFocusPolicy, QVariant());
        }
    } else if (control.focusPolicy() != Qt::NoFocus) {
        // Locking twice is harmless: the first lock stores, say, Qt::StrongFocus and sets NoFocus,
        // the second finds NoFocus and skips this branch, so the stored policy is not overwritten
        // and enabling brings StrongFocus back.
        control.setProperty(kFocusPolicy, int(control.focusPolicy()));
        control.setFocusPolicy(Qt::NoFocus);
    }
}

}  // namespace kv::lists
