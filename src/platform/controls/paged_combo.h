#pragma once

// A drop-down list over entries too long to read whole (grid/entry_pages.h): it looks and answers
// as DrvCombo does (its drop-down is the combo box's own), but holds only its chosen entry while
// closed. Nothing is read until the user opens the list or moves in it; the open list shows the
// entries around the chosen one, reads the next page as the user scrolls near either end of what
// it holds and lets go of those far away. Up and Down choose the entry before or after the chosen
// one, Home and End the first and the last (the empty choice first, when there is one), and a
// typed text the next entry that begins with it, in the closed list as in the open one; each
// reads one entry, or one search, in statements of its own.
//
// Value is the code of the chosen entry, Null (an invalid QVariant) for none. With `canbenull`
// the list begins with the empty choice, shown as `nullstring`, whose Value is Null.
// valueChanged is raised when the chosen code changes, by the user or by code.

#include "platform/grid/entry_pages.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QAbstractItemView;

namespace kv::controls {

class PagedCombo : public QComboBox {
    Q_OBJECT

public:
    explicit PagedCombo(QWidget *parent = nullptr);
    ~PagedCombo() override;

    // The entries; the chosen one is kept.
    void setPages(std::shared_ptr<const grid::EntryPages> pages);
    const grid::EntryPages *pages() const { return m_pages.get(); }

    QVariant Value() const { return m_chosen ? m_chosen->code : QVariant(); }
    // Chooses the entry of that code (looked up by one seek); Null, or a code no entry has,
    // chooses nothing.
    void setValue(const QVariant &code);
    // The chosen entry's text, or the empty choice's.
    QString ItemText() const;
    const std::optional<grid::PagedEntry> &chosen() const { return m_chosen; }
    // Looks the chosen entry up again: one that is gone leaves nothing chosen.
    void Refresh();

    bool canbenull() const { return m_canBeNull; }
    void setCanbenull(bool canBeNull);
    QString nullstring() const { return m_nullString; }
    void setNullstring(const QString &text);

    // The entries a page of the open list reads, and how many the list holds at most.
    static constexpr int kPage = 100;
    static constexpr int kHeldAtMost = 1000;

    void showPopup() override;
    void hidePopup() override;
    // The list of the open drop-down, while it is open.
    QAbstractItemView *popupList() const;

Q_SIGNALS:
    void valueChanged();
    void insertPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Held;

    // Chooses the entry (none: the empty choice) and shows it; raises valueChanged when the code
    // changed.
    void choose(const std::optional<grid::PagedEntry> &entry);
    // The model as the closed list holds it: the empty choice and the chosen entry, that one
    // current.
    void holdChosen();
    // The row the user took in the drop-down.
    void taken(int row);
    // The entry next to the chosen one, after it or before it (before the first: the empty choice).
    void step(bool forwards);
    void chooseFirst();
    void chooseLast();
    // The entry a key's text typed finds, from the entry `from` (none: from the top), as Qt's
    // item views find it: a text typed soon after the last one goes on with it and may stay on
    // `from`; a new text, or one key again, looks after `from`.
    std::optional<grid::PagedEntry> typedSearch(const QString &text, const std::optional<grid::PagedEntry> &from);
    // Runs a read; a failing one leaves everything as it was.
    template<typename Read>
    bool reading(Read &&read) const;

    // The open list: the entries from the top, from the end, around an entry; the next page after
    // or before those held; the row made current in the view.
    void openTop();
    void openBottom();
    void openAround(const grid::PagedEntry &entry);
    void readForward();
    void readBackward();
    void edges();
    void makeCurrent(int row, int hint);

    std::shared_ptr<const grid::EntryPages> m_pages;
    std::optional<grid::PagedEntry> m_chosen;
    Held *m_held = nullptr;
    QString m_nullString;
    bool m_canBeNull = false;
    bool m_open = false;
    bool m_closing = false;
    bool m_inEdges = false;
    QString m_typed;
    QElapsedTimer m_typedAt;
};

}  // namespace kv::controls
