/*
 * Edits a document that comes in and goes out as RTF, and applies formatting to the selection. A
 * key press is mapped to a command and passed to run(), which changes the document and then emits
 * commandRun. The toggling commands first read selectionLook() to decide between on and off.
 * Reading and changing paragraphs share one walker over the selected blocks, so the state reported
 * and the paragraphs changed cover the same range. Pasted content passes through as bare text.
 */
#include "platform/richtext/rich_text_edit.h"

#include "platform/richtext/char_look.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/richtext/text_units.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace kv::richtext {

namespace {

// Numbered lists answer false here, so the bullet command treats their items as paragraphs still
// to be bulleted.
bool isBulleted(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return false;
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
           || style == QTextListFormat::ListSquare;
}

}  // namespace

RichTextEdit::RichTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    // Texts without a font of their own get this one, here and in the RTF written.
    document()->setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
}

QString RichTextEdit::rtf() const { return writeRtfText(*document()); }

void RichTextEdit::setRtf(const QString &text)
{
    // A false result from the reader means the text was not taken as RTF, and it is then shown
    // literally.
    if (!readRtfText(text, *document()))
        setPlainText(text);
}

template <typename Fn> void RichTextEdit::forEachSelectedFormat(Fn &&fn) const
{
    const QTextCursor cursor = textCursor();
    // Without a selection the format for the next typed character counts, including one set but
    // not yet used.
    if (!cursor.hasSelection()) {
        fn(currentCharFormat());
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Both ranges are half-open, so a fragment that only touches the selection is left
            // out: with 10 to 12 selected, a fragment at 5 to 10 is skipped.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            fn(fragment.charFormat());
        }
    }
}

// Calls fn for each paragraph from the selection's start to its end, both included; without a
// selection the two coincide and the caret's paragraph is the only one. A selection ending at the
// very start of a paragraph includes that paragraph too. The next block is fetched after fn
// returns, so fn may change formats and lists but must not remove the block.
template <typename Fn> void RichTextEdit::forEachSelectedBlock(Fn &&fn) const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    for (QTextBlock block = document()->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        fn(block);
        if (block == last)
            break;
    }
}

RichTextEdit::Look RichTextEdit::selectionLook() const
{
    const QFont base = document()->defaultFont();
    Look look;
    bool first = true;
    bool allBold = true, allItalic = true, allUnderlined = true;
    forEachSelectedFormat([&](const QTextCharFormat &f) {
        const CharLook shown = charLook(f, base);
        const QString &family = shown.family;
        const qreal points = shown.points;
        // The first format seeds family and size; later ones can only clear them. Sizes 10, 12, 10
        // clear at the 12, and the last 10 does not bring the value back.
        if (first) {
            look.family = family;
            look.points = points;
            first = false;
        }
        if (look.family && *look.family != family)
            look.family.reset();
        if (look.points && !qFuzzyCompare(*look.points, points))
            look.points.reset();
        allBold = allBold && shown.bold;
        allItalic = allItalic && shown.italic;
        allUnderlined = allUnderlined && shown.underline;
    });
    look.bold = allBold;
    look.italic = allItalic;
    look.underline = allUnderlined;

    bool allBullets = true;
    std::optional<Qt::Alignment> alignment;
    bool mixed = false;
    forEachSelectedBlock([&](const QTextBlock &block) {
        allBullets = allBullets && isBulleted(block);
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (!alignment)
            alignment = a;
        else if (*alignment != a)
            mixed = true;
    });
    look.bullet = allBullets;
    // Justified paragraphs match neither flag and so are reported as left, as a mix is.
    if (alignment && !mixed && (*alignment & (Qt::AlignHCenter | Qt::AlignRight)))
        look.alignment = *alignment & Qt::AlignHCenter ? Qt::AlignHCenter : Qt::AlignRight;
    return look;
}

void RichTextEdit::run(Command command)
{
    switch (command) {
    case Command::Bold:
    case Command::Italic:
    case Command::Underline: toggle(command); break;
    case Command::Left: setAlignment(Qt::AlignLeft); break;
    case Command::Center: setAlignment(Qt::AlignHCenter); break;
    case Command::Right: setAlignment(Qt::AlignRight); break;
    case Command::Bullet: toggleBullets(); break;
    case Command::IndentMore: indent(kIndentStep); break;
    case Command::IndentLess: indent(-kIndentStep); break;
    }
    // Emitted after the change, so a slot that reads selectionLook() sees the new state.
    Q_EMIT commandRun();
}

// Mixed becomes on, on becomes off, off becomes on.
void RichTextEdit::toggle(Command command)
{
    const Look look = selectionLook();
    QTextCharFormat change;
    switch (command) {
    case Command::Bold: change.setFontWeight(look.bold ? QFont::Normal : QFont::Bold); break;
    case Command::Italic: change.setFontItalic(!look.italic); break;
    default: change.setFontUnderline(!look.underline); break;
    }
    // Only the property set above is merged, so the other attributes of each piece of text
    // survive. Without a selection the change applies to what is typed next.
    mergeCurrentCharFormat(change);
}

// Turns bullets off only when every selected paragraph has one; otherwise all of them end up in
// one bulleted list. The direction is settled once, before the first change, because the
// paragraphs' state shifts during the loop.
void RichTextEdit::toggleBullets()
{
    const bool off = selectionLook().bullet;
    QTextCursor cursor = textCursor();
    // The edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    QTextList *target = nullptr;
    if (!off) {
        // Join the list of the paragraph before, as a bulleted paragraph typed after it would.
        const QTextBlock before = document()->findBlock(cursor.selectionStart()).previous();
        if (isBulleted(before))
            target = before.textList();
    }
    forEachSelectedBlock([&](const QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        // Reads 0 when the paragraph carries no bullet indent of its own, and its left margin then
        // stays as it is when the bullet goes.
        const int hanging = format.intProperty(kBulletIndentProperty);
        if (off) {
            if (QTextList *list = block.textList())
                list->remove(block);
            // Leaving the list rewrote the block's format. The copy taken earlier still names the
            // list, and setting it would put the paragraph back in.
            format = block.blockFormat();
            // Takes back only what the bullet added: a margin of 300 twips with 200 recorded
            // returns to 100.
            format.setLeftMargin(std::max<qreal>(0, format.leftMargin() - unitsFromTwips(hanging)));
            format.clearProperty(kBulletIndentProperty);
            format.setIndent(0);
            QTextCursor(block).setBlockFormat(format);
            return;
        }
        // The first bulleted paragraph supplies the list when none is chosen yet. One that belongs
        // to a different list falls through and is moved into the target.
        if (isBulleted(block) && (!target || block.textList() == target)) {
            target = block.textList();
            return;
        }
        // Must be asked before the removal below, after which the block has no list. A former
        // item, numbered or bulleted, keeps its margin and gets no second bullet indent.
        const bool wasItem = block.textList() != nullptr;
        if (QTextList *list = block.textList())
            list->remove(block);
        format = block.blockFormat();
        if (!wasItem) {
            format.setLeftMargin(format.leftMargin() + unitsFromTwips(kBulletIndent));
            format.setProperty(kBulletIndentProperty, kBulletIndent);
        }
        format.setIndent(0);
        QTextCursor blockCursor(block);
        blockCursor.setBlockFormat(format);
        if (target) {
            target->add(block);
        } else {
            QTextListFormat bullets;
            bullets.setStyle(QTextListFormat::ListDisc);
            // A new list format starts with an indent of 1; with 0 the paragraph's left margin
            // alone sets the position.
            bullets.setIndent(0);
            // createList also puts the current block into the new list; the paragraphs that follow
            // join it through target.
            target = blockCursor.createList(bullets);
        }
    });
    cursor.endEditBlock();
}

void RichTextEdit::indent(int twips)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    forEachSelectedBlock([&](const QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        // The indent goes no further left than the margin.
        format.setLeftMargin(std::max<qreal>(0, format.leftMargin() + unitsFromTwips(twips)));
        // Each paragraph is set through its own cursor, so different margins move by the same step
        // instead of becoming equal.
        QTextCursor(block).setBlockFormat(format);
    });
    cursor.endEditBlock();
}

void RichTextEdit::setSelectionFont(const QString &family)
{
    QTextCharFormat change;
    // Replaces the family throughout the selection and leaves sizes and attributes alone.
    change.setFontFamilies({family});
    mergeCurrentCharFormat(change);
}

void RichTextEdit::setSelectionPoints(qreal points)
{
    QTextCharFormat change;
    change.setFontPointSize(points);
    mergeCurrentCharFormat(change);
}

void RichTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys can carry the keypad flag, on macOS as a rule, and the exact comparisons below
    // would then miss Alt+Left and Alt+Right.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    std::optional<Command> command;
    if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_B: command = Command::Bold; break;
        case Qt::Key_I:  // the usual key of italics
        case Qt::Key_K: command = Command::Italic; break;
        case Qt::Key_U: command = Command::Underline; break;
        case Qt::Key_L: command = Command::Left; break;
        case Qt::Key_E: command = Command::Center; break;
        case Qt::Key_R: command = Command::Right; break;
        case Qt::Key_P: command = Command::Bullet; break;
        case Qt::Key_Tab:
            // Tab writes a tab into the text; Ctrl+Tab leaves the box.
            leave(true);
            event->accept();
            return;
        default: break;
        }
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Backtab) {
        // Qt reports Tab with Shift held as Backtab, hence the separate key.
        leave(false);
        event->accept();
        return;
    } else if (modifiers == Qt::AltModifier) {
        if (event->key() == Qt::Key_Left)
            command = Command::IndentLess;
        else if (event->key() == Qt::Key_Right)
            command = Command::IndentMore;
    }
    if (!command) {
        // Keys without a command get the normal editing behaviour. Command keys never reach the
        // base class, so its own shortcuts cannot act on them as well.
        QTextEdit::keyPressEvent(event);
        return;
    }
    run(*command);
    event->accept();
}

void RichTextEdit::leave(bool forward)
{
    // The box keeps the focus on Tab while tabs change nothing but the text.
    setTabChangesFocus(true);
    focusNextPrevChild(forward);
    // Restored at once, so that a plain Tab goes on writing into the text.
    setTabChangesFocus(false);
}

// Content that offers no text form is refused for pasting and dropping alike.
bool RichTextEdit::canInsertFromMimeData(const QMimeData *source) const { return source->hasText(); }

void RichTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

}  // namespace kv::richtext
