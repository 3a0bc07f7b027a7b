#pragma once

#include "platform/db/database.h"
#include "platform/grid/entry_pages.h"

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QVariant>

#include <memory>

namespace kv::controls {

class DrvCombo;

// A grid of parameters: one row per parameter, its title in the first column and its editor in
// the second. Rows are added with RowAdd and numbered from 1; Rows counts the caption row too
// (a grid of three parameters has Rows 4). Row is the current row, 0 for none.
//
// Editor kinds: "COMBO" (a drop-down of the value list: a query of code and text on Database, run
// with the row's bound values, or a "LIST " value list, or entries read a page at a time; the
// empty choice shows the row's empty text and has the value Null), "TEXT" (a text box; value type "NUMBER" takes digits, a sign and
// a decimal comma only), "NUMBER" (a number box with a decimal comma; the value is the number),
// "DATE" (a date box; the value is the date) and "CLICK" (a button showing the row's text; its
// value and text are set by code, usually after clickRow; Delete empties it). Tab and Shift+Tab
// move between the rows' editors; the editor with the focus makes its row current.
//
// valueChanged(row) is raised when a row's value changes, by the user or by code; clickRow(row)
// when the button of a CLICK row is pressed (mouse, Space or Enter); mouseButton(2) when the
// user asks for the pop-up menu over the grid. RowName is the title of the row last clicked.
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
    // row reads its value list at once (its query with `listParams` bound); a failing query
    // raises db::Error and adds no row.
    void RowAdd(const QString &title, const QVariant &key, const QString &kind, const QVariant &value,
                const QString &valueType, int number, const QString &field, const QString &valueList,
                const QString &emptyText, const db::Params &listParams = {});

    // Appends a COMBO row over entries too long to read whole (a register's numbers): nothing is
    // read but the entry of `value`, and the list is read a page at a time as the user opens it
    // and moves in it (PagedCombo).
    void RowAddPaged(const QString &title, const QVariant &key, const QVariant &value, const QString &valueType,
                     int number, const QString &field, std::shared_ptr<const grid::EntryPages> pages,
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
    // The current row's value and the text it shows (a COMBO row its entry's text, the empty
    // text for none; a DATE row "dd.MM.yyyy"; a CLICK row its button's text).
    QVariant RowValue() const { return Value(m_current); }
    void setRowValue(const QVariant &value) { setValue(m_current, value); }
    QString RowText() const { return RowText(m_current); }
    QString RowText(int row) const;
    // Only a CLICK row's text is set by code; the other editors show their value.
    void setRowText(const QString &text);
    QString RowName() const { return m_clickedName; }

    // Reads the value lists of the COMBO rows again, keeping their values. A failing query
    // raises db::Error; the rows after it keep their lists.
    void CmbRefresh();

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }

Q_SIGNALS:
    void valueChanged(int row);
    void clickRow(int row);
    void mouseButton(int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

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
        QVariant clickValue;  // a CLICK row's value
        std::shared_ptr<const grid::EntryPages> pages;  // a COMBO row's entries read a page at a time
    };
    enum class Editor { Combo, Text, Number, Date, Click };
    static Editor editorOf(const ParamRow &row);
    bool isCombo(const ParamRow &row) const;
    QWidget *makeEditor(ParamRow &row, const QVariant &value, const db::Params &listParams);
    void addRow(ParamRow row, const QVariant &value, const db::Params &listParams);
    void clicked(int row);
    int rowOfEditor(const QObject *editor) const;
    void chainEditor(int index);

    QList<ParamRow> m_rows;
    db::Database *m_database = nullptr;
    QString m_slownik;
    QString m_clickedName;
    int m_current = 0;
};

}  // namespace kv::controls
