#pragma once

#include "platform/controls/entries.h"

#include <QList>
#include <QListWidget>
#include <QString>

namespace kv::controls {

// A list of entries with a tick box each, bound like DrvCombo (`sql`, Database, Refresh,
// AddEntry, Clear, `Slownik`). Value is the ticked codes in list order, each followed by ";"
// ("3;13;"), and an empty text when nothing is ticked; setting it ticks exactly the codes it
// names (whole codes: "3;" never ticks 13). Space ticks the current entry.
//
// valueChanged is raised when the user ticks or unticks an entry and when code sets a Value that
// changes the ticks. Besides: rowChanged when another entry becomes current, checkChanged(row)
// when an entry's tick changes (by the user or by setChecked; the row from 0), and validate
// when the focus leaves the list (a handler that sets `cancel` keeps the focus there). While
// BlockEvents is on (a window refilling the list) none of these is raised.
class DrvListCheck : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString sql READ sql WRITE setSql)
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)

public:
    explicit DrvListCheck(QWidget *parent = nullptr);

    QString sql() const { return m_source.sql; }
    void setSql(const QString &sql, const db::Params &params = {});
    db::Database *Database() const { return m_source.database; }
    void setDatabase(db::Database *database) { m_source.database = database; }

    // Reads the entries again; the codes ticked before stay ticked when still listed. A failing
    // query raises db::Error and leaves the entries as they were.
    void Refresh();

    QString Value() const;
    void setValue(const QString &codes);

    // The current entry: its position (from 0; -1 for none), tick, code and text. Setting the
    // code makes the entry of that code current.
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    bool Checked() const;
    void setChecked(bool checked);
    QVariant Code() const;
    void setCode(const QVariant &code);
    QString ItemText() const;

    bool BlockEvents() const { return m_blockEvents; }
    void setBlockEvents(bool block) { m_blockEvents = block; }

    void AddEntry(const QVariant &code, const QString &text);
    void Clear();
    const QList<Entry> &entries() const { return m_entries; }

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }

Q_SIGNALS:
    void valueChanged();
    void rowChanged();
    void checkChanged(int row);
    void validate(bool &cancel);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebuild(const QString &ticked);
    void appendRow(const Entry &entry, bool ticked);

    EntrySource m_source;
    QList<Entry> m_entries;
    QString m_slownik;
    bool m_blockEvents = false;
};

}  // namespace kv::controls
