#pragma once

#include "platform/db/money.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTableWidget>

#include <optional>

namespace kv::controls {

// An editable grid of typed columns. Here it carries its dictionary binding: `Slownik` names the
// dictionary its list columns show, and CmbRefresh reloads those lists (listsReloaded).
//
// Columns are added with ColumnAdd: a number column holds an amount (shown "#,##0.00", typed
// with "," or "."), a text column a text; a column may be read-only (it takes its back colour)
// and a column of width 0 is hidden. Rows are added with RowAdd. CellValue and CellText read a
// cell, setCellValue and setCellText write one without raising cellEdited, which comes only
// after the user changed a cell.
class DrvGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)

public:
    enum class ColumnType { Number, Text };

    explicit DrvGrid(QWidget *parent = nullptr);

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }
    // Reloads the lists of the grid's list columns.
    void CmbRefresh();

    // Removes every column and row.
    void ColumnsClear();
    void ColumnAdd(ColumnType type, const QString &caption, int width, Qt::Alignment alignment, bool readOnly,
                   const QColor &readOnlyBack = {});
    // Appends an empty row; its index.
    int RowAdd();
    std::optional<Money> CellValue(int row, int column) const;
    QString CellText(int row, int column) const;
    void setCellValue(int row, int column, const std::optional<Money> &value);
    void setCellText(int row, int column, const QString &text);

Q_SIGNALS:
    void listsReloaded();
    // The user changed the cell.
    void cellEdited(int row, int column);

private:
    struct Column {
        ColumnType type = ColumnType::Text;
        Qt::Alignment alignment;
        bool readOnly = false;
        QColor back;
    };
    void onItemChanged(QTableWidgetItem *item);

    QString m_slownik;
    QList<Column> m_columns;
    int m_writing = 0;  // writes by the program in progress
};

}  // namespace kv::controls
