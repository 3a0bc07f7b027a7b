#pragma once

// Rows of buttons that stay in sight however narrow their window is: a window's row of content
// (a filter bar's bands, a tool bar) with its buttons beside it or under it, and a pane of buttons
// that wraps into further rows.

#include <QLayout>
#include <QList>

class QWidget;

namespace kv::ui {

// The content in a strip that scrolls sideways and the pane of buttons: the buttons stand beside
// the content at the right while there is room for both, else in a row of their own under it at
// the right, narrowed as far as their captions let them; the content scrolls only where the
// window is narrower than it needs. A pane whose layout wraps (ButtonFlow) takes as many rows
// there as its width needs. Goes into the window's layout in place of both.
QWidget *withButtonsBeside(QWidget *content, QWidget *buttons, QWidget *parent);

// A row of buttons at the right of its pane, each as wide as it would be, that wraps into
// further rows, each at the right, where the pane is narrower than the row: no button is drawn
// over another or cut while the pane is as wide as the widest of them.
class ButtonFlow final : public QLayout {
public:
    explicit ButtonFlow(QWidget *pane);
    ~ButtonFlow() override;
    ButtonFlow(const ButtonFlow &) = delete;
    ButtonFlow &operator=(const ButtonFlow &) = delete;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // All the buttons in one row.
    QSize sizeHint() const override;
    // The widest button.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The room between two buttons: the layout's spacing, else the style's.
    int gap() const;
    // Lays the buttons out in `rect` (when `place`); the height they take.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
};

}  // namespace kv::ui
