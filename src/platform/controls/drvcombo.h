#pragma once

#include "platform/controls/entries.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>

namespace kv::controls {

// A drop-down list bound to the open database: entries of a code and a text, read by Refresh from
// `sql` (a query of code and text with bound values, or a "LIST " value list; see EntrySource),
// or added one by one with AddEntry.
//
// Value is the code of the chosen entry, Null (an invalid QVariant) for none. With `canbenull`
// the first entry is the empty choice, shown as `nullstring` ("(brak)"), whose Value is Null.
//
// Signals:
// - valueChanged: the chosen code changed, by the user or because code set Value or ItemText;
//   never while BlockClick is on. Setting the value already chosen raises nothing.
// - insertPressed: the user pressed Insert (the window opens the dictionary of `Slownik`).
// - listReloaded: Refresh has read the entries again.
// DataChanged turns true when the user chooses an entry; windows clear it.
class DrvCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString sql READ sql WRITE setSql)
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
    Q_PROPERTY(bool BlockClick READ BlockClick WRITE setBlockClick)

public:
    explicit DrvCombo(QWidget *parent = nullptr);

    QString sql() const { return m_source.sql; }
    // A new query takes effect at the next Refresh.
    void setSql(const QString &sql, const db::Params &params = {});
    db::Database *Database() const { return m_source.database; }
    void setDatabase(db::Database *database) { m_source.database = database; }

    // Reads the entries again and chooses the entry of the code chosen before, when it is still
    // there (raising nothing); when it is gone the choice becomes Null (raising valueChanged).
    // A failing query raises db::Error and leaves the entries as they were.
    void Refresh();

    QVariant Value() const { return m_value; }
    // Chooses the entry of that code; Null, or a code no entry has, chooses nothing (the empty
    // choice when there is one).
    void setValue(const QVariant &code);
    QString ItemText() const { return currentText(); }
    // Chooses the first entry of that text; an unknown text chooses nothing.
    void setItemText(const QString &text);
    // True when an entry has that code.
    bool Exists(const QVariant &code) const { return findCode(m_entries, code) >= 0; }

    // Appends an entry (code first, then text).
    void AddEntry(const QVariant &code, const QString &text);
    // Removes every entry but the empty choice; the value becomes Null.
    void Clear();
    // The entries, the empty choice not counted.
    const QList<Entry> &entries() const { return m_entries; }
    // The position of the chosen entry, 0 for the first (the empty choice not counted); -1 when
    // nothing or the empty choice is chosen.
    int ListIndexGet() const;

    bool BlockClick() const { return m_blockClick; }
    void setBlockClick(bool block) { m_blockClick = block; }
    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }
    bool DataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

    // Design values: the empty choice and its text.
    bool canbenull() const { return m_canBeNull; }
    void setCanbenull(bool canBeNull);
    QString nullstring() const { return m_nullString; }
    void setNullstring(const QString &text);

Q_SIGNALS:
    void valueChanged();
    void insertPressed();
    void listReloaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A locked list given a button colour of its own (the read-only colour of locked fields)
    // shows it flat in its field, as a locked text box shows it; the style would draw a lightened
    // button over it, near white, most plainly in a box without a text.
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild(const QVariant &keep);
    void onIndexChanged(int index);
    int nullOffset() const { return m_canBeNull ? 1 : 0; }

    EntrySource m_source;
    QList<Entry> m_entries;
    QVariant m_value;
    QString m_slownik;
    QString m_nullString;
    bool m_canBeNull = false;
    bool m_blockClick = false;
    bool m_dataChanged = false;
};

// Turns BlockClick on for its lifetime: the combo's entries and value change without raising
// valueChanged (a QSignalBlocker would also stop the combo's own bookkeeping of its value).
class BlockClickScope {
public:
    explicit BlockClickScope(DrvCombo &combo) : m_combo(combo), m_was(combo.BlockClick()) { combo.setBlockClick(true); }
    ~BlockClickScope() { m_combo.setBlockClick(m_was); }
    BlockClickScope(const BlockClickScope &) = delete;
    BlockClickScope &operator=(const BlockClickScope &) = delete;

private:
    DrvCombo &m_combo;
    bool m_was;
};

}  // namespace kv::controls
