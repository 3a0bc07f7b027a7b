#pragma once

#include <QString>
#include <QTextEdit>

#include <optional>

class QMimeData;
class QTextBlock;

namespace kv::richtext {

// The rich text box: a text edit that reads and writes RTF, takes only plain text from the
// clipboard, and carries the formatting commands of the rich-text window with their keys.
class RichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class Command { Bold, Italic, Underline, Left, Center, Right, Bullet, IndentMore, IndentLess };

    // How far "Bullet" indents a paragraph and the indent commands move it, in twips.
    static constexpr int kBulletIndent = 200;
    static constexpr int kIndentStep = 100;

    explicit RichTextEdit(QWidget *parent = nullptr);

    // The text as RTF. A text that is not RTF is taken as plain text.
    QString rtf() const;
    void setRtf(const QString &text);

    // Runs a formatting command on the selection (the caret's paragraph and format without one).
    void run(Command command);

    // The look of the selection, for the toolbar: a font or size is empty where the selection
    // mixes several; an attribute is on only when the whole selection has it.
    struct Look {
        std::optional<QString> family;
        std::optional<qreal> points;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool bullet = false;
        Qt::Alignment alignment = Qt::AlignLeft;  // left also for a mix
    };
    Look selectionLook() const;

    void setSelectionFont(const QString &family);
    void setSelectionPoints(qreal points);

Q_SIGNALS:
    // A command has run: the toolbar may show another state.
    void commandRun();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    template <typename Fn> void forEachSelectedFormat(Fn &&fn) const;
    template <typename Fn> void forEachSelectedBlock(Fn &&fn) const;
    void toggle(Command command);
    void toggleBullets();
    void indent(int twips);
    void leave(bool forward);
};

}  // namespace kv::richtext
