#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QVariant>

namespace kv::controls {

class DrvCombo;

// A grid of parameters: one row per parameter, its title in the first column and its editor in
// the second. Rows are added with RowAdd and numbered from 1; Rows counts the caption row too
// (a grid of three parameters has Rows 4). Row is the current row, 0 for none.
//
// Editor kinds: "COMBO" (a drop-down of the value list: a query of code and text on Database, or
// a "LIST " value list; the empty choice shows the row's empty text and has the value Null) and
// "TEXT" (a text box; value type "NUMBER" takes digits, a sign and a decimal comma only). Tab and
// Shift+Tab move between the rows' editors; the editor with the focus makes its row current.
//
// valueChanged(row) is raised when a row's value changes, by the user or by code.
class DrvParam : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)

public:
    explicit DrvParam(QWidget *parent = nullptr);

    db::Database *Database() const { return m_database; }
    void setDatabase(db::Database *database) { m_database = database; }
    // The captions of the two columns.
    void setCaptions(const QString &title, const QString &value);

    // Appends a row; its number is Rows - 1 afterwards. `number` is kept for the caller. A COMBO
    // row reads its value list at once; a failing query raises db::Error and adds no row.
    void RowAdd(const QString &title, const QVariant &key, const QString &kind, const QVariant &value,
                const QString &valueType, int number, const QString &field, const QString &valueList,
                const QString &emptyText);

    int Rows() const { return int(m_rows.size()) + 1; }
    // Setting Rows to 1 removes every parameter row.
    void setRows(int rows);
    int Row() const { return m_current; }
    // Makes a row current (and gives its editor the focus when the grid has it); 0 for none.
    void setRow(int row);

    // The current row's field, key and value.
    QString RowField() const { return RowField(m_current); }
    QVariant RowKey() const { return RowKey(m_current); }
    QVariant Value() const { return Value(m_current); }
    // The same of a given row (1 for the first); empty or Null out of range.
    QString RowField(int row) const;
    QVariant RowKey(int row) const;
    // A COMBO row's chosen code (Null for the empty choice); a TEXT row's text, Null when empty.
    QVariant Value(int row) const;
    void setValue(int row, const QVariant &value);
    // The row's title.
    QString RowTitle(int row) const;

    // Reads the value lists of the COMBO rows again, keeping their values. A failing query
    // raises db::Error; the rows after it keep their lists.
    void CmbRefresh();

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }

Q_SIGNALS:
    void valueChanged(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ParamRow {
        QString title;
        QVariant key;
        QString kind;
        QString valueType;
        int number = 0;
        QString field;
        QString valueList;
        QString emptyText;
        QWidget *editor = nullptr;
    };
    bool isCombo(const ParamRow &row) const;
    int rowOfEditor(const QObject *editor) const;

    QList<ParamRow> m_rows;
    db::Database *m_database = nullptr;
    QString m_slownik;
    int m_current = 0;
};

}  // namespace kv::controls
