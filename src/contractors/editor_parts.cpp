/*
 * Free functions that build an editor window, show it and settle its unsaved changes; none keeps
 * state between calls. settleChanges asks through askSaveChanges and runs the caller's save on
 * Yes, while editorKey and the two buttons route a key or click to the callbacks passed in.
 * makeEditorWindow sets owner and flags, and showEditorWindow sizes and places a window that is
 * still hidden.
 */
#include "contractors/editor_parts.h"

#include "contractors/contractor_store.h"
#include "contractors/record_list.h"
#include "platform/ui/qt_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QWidget>

namespace kv::contractors {

ui::Button askSaveChanges(ui::DialogService &dialogs)
{
    return dialogs.message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), QString(), ui::Buttons::YesNoCancel,
                           ui::Icon::Question, ui::Button::Yes);
}

bool settleChanges(QWidget &editor, ui::DialogService &dialogs, const std::function<bool()> &save)
{
    // Lives until save() has returned, so questions the save itself raises are covered as well.
    const ui::AskingWindow asking(editor);
    switch (askSaveChanges(dialogs)) {
    case ui::Button::Yes: return save();
    case ui::Button::No: return true;
    default: return false;
    }
}

QString saveOption(shell::EditorMode mode)
{
    return mode == shell::EditorMode::Edit ? QStringLiteral("Popraw") : QStringLiteral("Nowy");
}

// Needs env.list.database and env.dialogs set, as both are dereferenced here. The user symbol is
// read at each call and is empty without a userSymbol callback.
StoreServices editorServices(const ContractorEnvironment &env, const QString &caption)
{
    return {.database = *env.list.database,
            .dialogs = *env.dialogs,
            .userSymbol = env.userSymbol ? env.userSymbol() : QString(),
            .clock = env.clock,
            .caption = caption};
}

EditorButtons addEditorButtons(QWidget *editor, QVBoxLayout *outer, QWidget *leading, const std::function<void()> &save,
                               const std::function<void()> &cancel)
{
    auto *bottom = new QHBoxLayout;
    const EditorButtons buttons{new QPushButton(QStringLiteral("&Zapisz"), editor), new QPushButton(QStringLiteral("Anuluj"), editor)};
    buttons.saveButton->setAutoDefault(false);
    buttons.cancelButton->setAutoDefault(false);
    if (leading)
        bottom->addWidget(leading);
    bottom->addStretch(1);
    bottom->addWidget(buttons.saveButton);
    bottom->addWidget(buttons.cancelButton);
    outer->addLayout(bottom);
    // The editor is the context object, so both connections end with it; what the copied callbacks
    // capture must live as long.
    QObject::connect(buttons.saveButton, &QPushButton::clicked, editor, save);
    QObject::connect(buttons.cancelButton, &QPushButton::clicked, editor, cancel);
    return buttons;
}

bool editorKey(const QKeyEvent *key, const std::function<void()> &save, const std::function<void()> &cancel)
{
    // Takes Enter on the keypad too, and further modifiers, so Ctrl+Shift+Enter also saves. Plain
    // Enter ends at false and stays with the caller.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers().testFlag(Qt::ControlModifier)) {
        save();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return false;
}

void limitText(QPlainTextEdit *box, int characters)
{
    // setPlainText fires textChanged again; the nested call returns at the size check, as the text
    // now fits. The tail is what goes: with a limit of 10, pasting 5 characters at position 3 of 8
    // makes 13, the last 3 are cut and the cursor stays at 8.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, characters] {
        const QString text = box->toPlainText();
        if (text.size() <= characters)
            return;
        QTextCursor cursor = box->textCursor();
        const int position = std::min(cursor.position(), characters);
        box->setPlainText(text.left(characters));
        cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

void addRow(QGridLayout *grid, int row, const QString &label, QWidget *box, int column, int span)
{
    auto *caption = new QLabel(label, grid->parentWidget());
    caption->setBuddy(box);
    grid->addWidget(caption, row, column);
    grid->addWidget(box, row, column + 1, 1, span);
}

void makeEditorWindow(QWidget *window, QWidget *owner)
{
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    // setParent hides the window, hence the repeated show; with owner and flags unchanged nothing
    // is touched.
    if (window->parentWidget() != owner || window->windowFlags() != flags) {
        const bool shown = window->isVisible();
        window->setParent(owner, flags);
        if (shown)
            window->show();
    }
}

}  // namespace kv::contractors

namespace kv::contractors {

void showEditorWindow(QWidget *window, QWidget *owner)
{
    if (!window->isVisible() && owner != nullptr) {
        // Sized before the move, since the centring takes half the width and height.
        window->adjustSize();
        const QRect frame = owner->window()->frameGeometry();
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace kv::contractors
