/*
 * Widget helpers for editor windows: the changes question, a length limit on multi-line boxes,
 * labelled grid rows, and the owner, flags and placing of the window. Each works on its arguments
 * alone and calls none of the others.
 */
#include "contractors/editorparts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QWidget>

namespace kv::contractors {

ui::Button askSaveChanges(ui::DialogService &dialogs)
{
    return dialogs.message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), QString(), ui::Buttons::YesNoCancel,
                           ui::Icon::Question, ui::Button::Yes);
}

void limitText(QPlainTextEdit *box, int characters)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, characters] {
        const QString text = box->toPlainText();
        if (text.size() <= characters)
            return;
        QTextCursor cursor = box->textCursor();
        const int position = std::min(cursor.position(), characters);
        box->setPlainText(text.left(characters));
        cursor = box->textCursor();
        // setPlainText put the cursor at the start; the old position was clamped to the limit
        // because setPosition refuses one beyond the text.
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

void addRow(QGridLayout *grid, int row, const QString &label, QWidget *box, int column, int span)
{
    auto *caption = new QLabel(label, grid->parentWidget());
    caption->setBuddy(box);
    grid->addWidget(caption, row, column);
    // With column 0 and span 3 the box covers columns 1 to 3, so a next pair on the row starts at
    // column 4.
    grid->addWidget(box, row, column + 1, 1, span);
}

void makeEditorWindow(QWidget *window, QWidget *owner)
{
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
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
        window->adjustSize();
        const QRect frame = owner->window()->frameGeometry();
        // An owner centred at (960, 540) and a 600 by 400 window give a top left of (660, 340).
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace kv::contractors
