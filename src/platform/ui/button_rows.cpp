/*
 * Keeps buttons visible in narrow windows by computing positions directly from size hints. In both
 * the side-by-side widget and the wrapping layout, one arrange() measures when asked for a height
 * and places when given a geometry, so the height reported to the outer layout matches what is
 * drawn. The two meet when a wrapping pane is put under the content: the widget asks the pane for
 * its height at the chosen width, and the pane's layout then splits its rows for that same width.
 */
#include "platform/ui/button_rows.h"

#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

namespace {

class ButtonsBeside final : public QWidget {
public:
    ButtonsBeside(QWidget *content, QWidget *buttons, QWidget *parent) : QWidget(parent), m_content(content), m_buttons(buttons)
    {
        m_strip = new QScrollArea(this);
        m_strip->setFrameShape(QFrame::NoFrame);
        m_strip->setWidgetResizable(true);
        m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_strip->setBackgroundRole(QPalette::Window);
        m_strip->viewport()->setBackgroundRole(QPalette::Window);
        // The scroll area takes ownership of the content here; the buttons become a direct child
        // of this widget, outside the strip, so they never scroll with it.
        m_strip->setWidget(content);
        buttons->setParent(this);
        // The vertical policy is Fixed because the height follows from the width through
        // heightForWidth(); spare height in the window goes elsewhere.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const int width = m_content->sizeHint().width() + kSpacing + buttonsSize().width();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        const int width = buttonsMinimum();
        return {width, heightForWidth(width)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(width(), true);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            // A narrow row narrows its buttons as far as their captions let it.
            for (QPushButton *button : m_buttons->findChildren<QPushButton *>()) {
                // Measured at Polish, when the style and font that decide the width are in effect.
                // The mnemonic mark takes no room, so "&Save" is measured as "Save": 40 pixels of
                // text with a margin of 6 give a minimum of 52.
                QStyleOptionButton option;
                option.initFrom(button);
                const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
                const QString caption = QString(button->text()).remove(u'&');
                button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 2 * margin);
                // Preferred lets a layout shrink the button below its size hint, down to the
                // minimum just set.
                button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
            }
        }
        // This widget has no layout of its own, so it must react itself when a child's size needs
        // change. The outer layout is told first; placing again at once covers the case where the
        // outer size stays the same and no resize follows.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            arrange(width(), true);
        }
        return QWidget::event(event);
    }

private:
    static constexpr int kSpacing = 6;

    // The buttons' pane of a designed width keeps it, the buttons narrowed to it; else the
    // buttons are as wide as they would be.
    QSize buttonsSize() const
    {
        const QSize hint = m_buttons->sizeHint();
        // An explicit minimum width counts as the designed width, but never below what the pane's
        // layout needs: 90 designed with 110 needed gives 110.
        if (m_buttons->minimumWidth() > 0)
            return {std::max(m_buttons->minimumWidth(), m_buttons->minimumSizeHint().width()), hint.height()};
        return hint;
    }
    int buttonsMinimum() const { return m_buttons->minimumSizeHint().expandedTo(m_buttons->minimumSize()).width(); }

    // Lays the strip and the buttons out in `width` (when `place`); the height they take.
    int arrange(int width, bool place) const
    {
        const int needed = m_content->minimumSizeHint().width();
        const int high = m_content->sizeHint().height();
        const QSize buttons = buttonsSize();
        // With content needing 300 and buttons 100 wide, both fit side by side from 406. At 500
        // the strip gets 394 and the buttons start at 400, aligned to the bottom of the taller of
        // the two.
        if (width >= needed + kSpacing + buttons.width()) {
            const int height = std::max(high, buttons.height());
            if (place) {
                m_strip->setGeometry(0, 0, width - kSpacing - buttons.width(), height);
                m_buttons->setGeometry(width - buttons.width(), height - buttons.height(), buttons.width(), buttons.height());
            }
            return height;
        }
        // The scroll bar appears only below the content's minimum width, and its height is added
        // so that it does not cover the content.
        const int strip = high + (width < needed ? m_strip->horizontalScrollBar()->sizeHint().height() : 0);
        // Narrower than they would be, down to their minimum, in as many rows as a pane that
        // wraps takes in that width.
        const int wide = std::max(buttonsMinimum(), std::min(width, buttons.width()));
        // A wrapping pane reports the height of all its rows at this width; another pane keeps its
        // hinted height.
        const int rows = m_buttons->hasHeightForWidth() ? m_buttons->heightForWidth(wide) : buttons.height();
        if (place) {
            m_strip->setGeometry(0, 0, width, strip);
            // If even the minimum exceeds the width, the pane starts at 0, so its left end stays
            // visible and the right end is cut.
            m_buttons->setGeometry(std::max(width - wide, 0), strip + kSpacing, wide, rows);
        }
        return strip + kSpacing + rows;
    }

    QWidget *m_content;
    QWidget *m_buttons;
    QScrollArea *m_strip = nullptr;
};

}  // namespace

QWidget *withButtonsBeside(QWidget *content, QWidget *buttons, QWidget *parent)
{
    return new ButtonsBeside(content, buttons, parent);
}

ButtonFlow::ButtonFlow(QWidget *pane) : QLayout(pane) {}

ButtonFlow::~ButtonFlow()
{
    // The layout owns its items, not the widgets behind them, which belong to their parent.
    qDeleteAll(m_items);
}

void ButtonFlow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ButtonFlow::takeAt(int index)
{
    // The null result past the end lets a loop that empties the layout stop.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ButtonFlow::heightForWidth(int width) const
{
    // The zero height is harmless, since arrange() reads only the width, top and right edge.
    return arrange(QRect(0, 0, width, 0), false);
}

int ButtonFlow::gap() const
{
    // A negative spacing, from the layout or from the style, means that no single value is
    // defined; 6 is the last resort.
    if (spacing() >= 0)
        return spacing();
    const QWidget *pane = parentWidget();
    const int style = pane != nullptr ? pane->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, pane) : -1;
    return style >= 0 ? style : 6;
}

QSize ButtonFlow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        // Hidden buttons count as empty and take neither width nor a gap, here and in arrange().
        if (item->isEmpty())
            continue;
        width += (width > 0 ? gap() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize ButtonFlow::minimumSize() const
{
    // Height here covers one row only; the height of further rows comes from heightForWidth().
    QSize widest;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            widest = widest.expandedTo(item->sizeHint());
    }
    const QMargins m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ButtonFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ButtonFlow::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = this->gap();
    // The rows from the top, each the buttons that fit in the width.
    QList<QList<QLayoutItem *>> rows(1);
    int used = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int wide = item->sizeHint().width();
        // Widths 80, 60 and 70 with a gap of 6 in 150: the first two take 146, the third would
        // make 222 and starts a new row. The first button of a row is accepted whatever its width,
        // so no empty row arises.
        if (!rows.last().isEmpty() && used + gap + wide > area.width()) {
            rows.append(QList<QLayoutItem *>());
            used = 0;
        }
        used += (rows.last().isEmpty() ? 0 : gap) + wide;
        rows.last().append(item);
    }
    int y = area.top();
    for (const QList<QLayoutItem *> &row : rows) {
        if (row.isEmpty())
            continue;
        int width = 0;
        int height = 0;
        for (const QLayoutItem *item : row) {
            width += (width > 0 ? gap : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        if (place) {
            // QRect::right() is the last pixel inside, hence the + 1: a row of 146 in an area 150
            // wide from 0 starts at 4.
            int x = area.right() + 1 - width;
            for (QLayoutItem *item : row) {
                item->setGeometry(QRect(QPoint(x, y), item->sizeHint()));
                x += item->sizeHint().width() + gap;
            }
        }
        y += height + gap;
    }
    const QMargins m = contentsMargins();
    // Drops the gap added after the last row: two rows of 25 with a gap of 6 take 56, plus
    // margins. With no visible button y never moved, and only the margins remain.
    return y - (y > area.top() ? gap : 0) - area.top() + m.top() + m.bottom();
}

}  // namespace kv::ui
