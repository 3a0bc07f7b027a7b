/*
 * Carries out copy, cut and paste for several kinds of Qt text control through three helpers that
 * read the whole text, read the selection or replace the text. The helpers hide the differences
 * between controls, and the commands only move strings between them and the application's
 * clipboard. Copy works on the selection, while cut and paste work on the whole text.
 */
#include "shell/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <optional>

namespace kv::shell {

namespace {

const QLineEdit *lineEditOf(const QWidget *control)
{
    if (auto *line = qobject_cast<const QLineEdit *>(control))
        return line;
    // A combo that is not editable has no line edit, so it counts as a control without text.
    if (auto *combo = qobject_cast<const QComboBox *>(control); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

QLineEdit *lineEditOf(QWidget *control)
{
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line;
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

// No value means the control is not a text control, while an empty string means a text control
// that is empty; editCut() and editPaste() rely on the difference. A null control also gives no
// value, since qobject_cast passes null through.
std::optional<QString> wholeText(const QWidget *control)
{
    if (const QLineEdit *line = lineEditOf(control))
        return line->text();
    if (auto *edit = qobject_cast<const QTextEdit *>(control))
        return edit->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->toPlainText();
    return std::nullopt;
}

std::optional<QString> selectedText(const QWidget *control)
{
    if (const QLineEdit *line = lineEditOf(control))
        return line->selectedText();
    // A text cursor writes a paragraph break as U+2029; the clipboard wants a line break.
    if (auto *edit = qobject_cast<const QTextEdit *>(control))
        return edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return std::nullopt;
}

// True only when the text was replaced. The read-only test is made here because these setters work
// from code even when the user may not type.
bool setWholeText(QWidget *control, const QString &text)
{
    if (QLineEdit *line = lineEditOf(control)) {
        if (line->isReadOnly())
            return false;
        line->setText(text);
        return true;
    }
    if (auto *edit = qobject_cast<QTextEdit *>(control)) {
        if (edit->isReadOnly())
            return false;
        edit->setPlainText(text);
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        if (plain->isReadOnly())
            return false;
        plain->setPlainText(text);
        return true;
    }
    return false;
}

}  // namespace

void editCopy(QWidget *control)
{
    QClipboard *clipboard = QApplication::clipboard();
    // Cleared before the selection is looked at, so a copy with nothing selected leaves the
    // clipboard empty instead of keeping its earlier text.
    clipboard->clear();
    if (const std::optional<QString> text = selectedText(control); text && !text->isEmpty())
        clipboard->setText(*text);
}

void editCut(QWidget *control)
{
    const std::optional<QString> text = wholeText(control);
    if (!text)
        return;
    QApplication::clipboard()->setText(*text);
    setWholeText(control, QString());
}

void editPaste(QWidget *control)
{
    // Only asks whether this is a text control; an empty one passes, as the optional then holds an
    // empty string.
    if (!wholeText(control))
        return;
    setWholeText(control, QApplication::clipboard()->text());
}

bool hasSelectedText(const QWidget *control)
{
    const std::optional<QString> text = selectedText(control);
    return text && !text->isEmpty();
}

bool clipboardHasText() { return !QApplication::clipboard()->text().isEmpty(); }

}  // namespace kv::shell
