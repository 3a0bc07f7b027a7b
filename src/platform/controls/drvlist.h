#pragma once

#include "platform/controls/entries.h"

#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QVariant>

namespace kv::controls {

// A list bound to the open database, with the members of DrvCombo: entries of a code and a text
// from `sql` or AddEntry; a TAB in a text shows it in two (or more) columns. Value is the code of
// the current row, Null when there is none.
//
// Signals:
// - valueChanged: the user chose a row, or code wrote Value or ItemText (each write raises it once,
//   also when it leaves the same row current); Refresh and Clear raise nothing.
// - accepted: the user took the current row: a double click, Enter or Return.
// - insertPressed: the user pressed Insert.
// - mouseButton(2): the user asked for the pop-up menu (right button or the menu key).
// DataChanged turns true when the user moves to another row; windows clear it.
class DrvList : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QString sql READ sql WRITE setSql)
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)

public:
    explicit DrvList(QWidget *parent = nullptr);

    QString sql() const { return m_source.sql; }
    void setSql(const QString &sql, const db::Params &params = {});
    db::Database *Database() const { return m_source.database; }
    void setDatabase(db::Database *database) { m_source.database = database; }

    // Reads the rows again. The row of the current code stays current while it is listed;
    // otherwise the first row becomes current, so a list with rows always has a current row.
    // Raises no valueChanged: the window reads Value afterwards. A failing query raises
    // db::Error and leaves the rows as they were.
    void Refresh();

    QVariant Value() const;
    // Makes the row of that code current; Null or an unknown code leaves no current row. A date
    // code matches the same date written as a date or as text ("2026-12-24" or "24.12.2026").
    void setValue(const QVariant &code);
    QString ItemText() const;
    void setItemText(const QString &text);
    // True when the list has a row.
    bool HasValues() const { return !m_entries.isEmpty(); }

    void AddEntry(const QVariant &code, const QString &text);
    // Removes every row, raising nothing.
    void Clear();
    const QList<Entry> &entries() const { return m_entries; }
    // The position of the current row, 0 for the first; -1 for none.
    int ListIndexGet() const;
    int ListIndex() const { return ListIndexGet(); }
    // Makes the row at that position current (raising valueChanged once); out of range: none.
    void setListIndex(int index);
    int ListCount() const { return int(m_entries.size()); }

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }
    bool DataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

Q_SIGNALS:
    void valueChanged();
    void accepted();
    void insertPressed();
    void mouseButton(int button);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A click below the last row keeps the current row chosen.
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild(const QVariant &keep);
    void appendRow(const Entry &entry);
    // Makes a row current (or none for -1) and raises valueChanged once.
    void selectByCode(qsizetype index);

    EntrySource m_source;
    QList<Entry> m_entries;
    QString m_slownik;
    bool m_dataChanged = false;
};

}  // namespace kv::controls
