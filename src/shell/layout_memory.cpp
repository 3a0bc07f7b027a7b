/*
 * Keeps window layouts in the program's settings as texts in twips and puts them back. Saving
 * writes one value per band or column under a key made of the caption and the screen width, and
 * restoring builds the same key, so both need the same caption. Each measure read back goes
 * through storedMeasure, whose result decides whether a width is set, a column hidden or the part
 * left as it is. Bars apply what they find, while grids first check a switch that saving writes
 * and a failure turns off.
 */
#include "shell/layout_memory.h"

#include "core/error_report.h"
#include "core/sys_reg.h"
#include "platform/ui/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

#include <cmath>

namespace kv::shell {

using core::ProgKey;
using core::RegValueRead;
using core::RegValueSave;

namespace {

constexpr int kLastBandWidth = 5000;
// A stored row height must be above this to be used; 226 itself is ignored.
constexpr int kLowestRowHeight = 226;

QString barKey(const QString &caption, int width)
{
    return ProgKey() + QStringLiteral("\\Bar ") + caption + QLatin1Char('\\') + QString::number(width);
}

// Names a value directly under the program's key, without a screen width: turning it off stops the
// restoring at every width.
QString gridSwitch(const QString &caption) { return QStringLiteral("Kol ") + caption; }

QString gridKey(const QString &caption, int width)
{
    return ProgKey() + QStringLiteral("\\Kol ") + caption + QLatin1Char('\\') + QString::number(width);
}

QString bandValue(int band) { return QStringLiteral("Bar %1 Width").arg(band); }
QString columnValue(int column) { return QStringLiteral("Kol %1 Width").arg(column); }
const QString kRowHeight = QStringLiteral("Row Height");

}  // namespace

// ---- the table view ----

int TableViewGrid::columnCount() const { return m_view.horizontalHeader()->count(); }

// Columns go by their index in the model, not their place on the screen, so the order of moved
// columns is not remembered.
int TableViewGrid::columnWidth(int column) const { return ui::pixelsToTwips(m_view.columnWidth(column), Qt::Horizontal); }

bool TableViewGrid::columnVisible(int column) const { return !m_view.isColumnHidden(column); }

void TableViewGrid::setColumnWidth(int column, int twips)
{
    m_view.setColumnWidth(column, ui::twipsToPixels(twips, Qt::Horizontal));
}

void TableViewGrid::setColumnVisible(int column, bool visible) { m_view.setColumnHidden(column, !visible); }

int TableViewGrid::rowHeight() const
{
    return ui::pixelsToTwips(m_view.verticalHeader()->defaultSectionSize(), Qt::Vertical);
}

void TableViewGrid::setRowHeight(int twips)
{
    m_view.verticalHeader()->setDefaultSectionSize(ui::twipsToPixels(twips, Qt::Vertical));
}

// ---- measures ----

int screenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the width is 0, and layouts are then kept under a key ending in "\0".
    return screen ? screen->geometry().width() : 0;
}

int storedMeasure(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        number += t[i++];
    bool digits = false;
    while (i < t.size() && t[i].isDigit()) {
        number += t[i++];
        digits = true;
    }
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        number += QLatin1Char('.');
        ++i;
        while (i < t.size() && t[i].isDigit()) {
            number += t[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    const double value = number.toDouble();
    // The limit keeps the rounded value within an int; anything larger counts as 0.
    return std::abs(value) < 2e9 ? static_cast<int>(std::lround(value)) : 0;
}

// ---- bands ----

void BarsSetWidth(BandBar &bar, const QString &caption, int rowLimit, int width)
{
    // Reading the settings and setting widths raise nothing: a value that is no measure reads
    // as 0 and leaves its band as it is.
    bool applied = false;
    const QString key = barKey(caption, width);
    for (int n = 1; n <= bar.bandCount(); ++n) {
        const int twips = storedMeasure(RegValueRead(key, bandValue(n), QStringLiteral("0")));
        if (twips > 0) {
            bar.setBandWidth(n, twips);
            applied = true;
        }
    }
    // The row count depends on the widths just set, so it is read only after them. Setting
    // `applied` here keeps the last band at its minimum instead of 5000.
    if (bar.rowCount() > rowLimit) {
        for (int n = 1; n <= bar.bandCount(); ++n)
            bar.setBandWidth(n, bar.bandMinWidth(n));
        applied = true;
    }
    if (!applied && bar.bandCount() > 0)
        bar.setBandWidth(bar.bandCount(), kLastBandWidth);
    // Pending events are handled before returning, so other handlers may run inside this call.
    QCoreApplication::processEvents();
}

void BarsSetWidth(BandBar &bar, const QString &caption, int rowLimit)
{
    BarsSetWidth(bar, caption, rowLimit, screenWidth());
}

void BarsSaveWidth(const BandBar &bar, const QString &caption, int width)
{
    const QString key = barKey(caption, width);
    for (int n = 1; n <= bar.bandCount(); ++n)
        RegValueSave(key, bandValue(n), QString::number(bar.bandWidth(n)));
}

void BarsSaveWidth(const BandBar &bar, const QString &caption) { BarsSaveWidth(bar, caption, screenWidth()); }

// ---- grids ----

void ColumnsSetWidth(LayoutGrid &grid, const QString &caption, int width)
{
    if (RegValueRead(ProgKey(), gridSwitch(caption), QStringLiteral("0")) != QLatin1String("1"))
        return;
    // Declared outside the try so that the report can name the column reached; after a failure at
    // the row height it equals the column count.
    int column = 0;
    try {
        const QString key = gridKey(caption, width);
        for (; column < grid.columnCount(); ++column) {
            // A missing value reads as -1 and leaves the column untouched, while "0", or a text
            // without a number, hides it.
            const int twips = storedMeasure(RegValueRead(key, columnValue(column), QStringLiteral("-1")));
            if (twips > 0) {
                grid.setColumnWidth(column, twips);
                grid.setColumnVisible(column, true);
            } else if (twips == 0) {
                grid.setColumnVisible(column, false);
            }
        }
        const int height = storedMeasure(RegValueRead(key, kRowHeight, QStringLiteral("0")));
        if (height > kLowestRowHeight)
            grid.setRowHeight(height);
    } catch (const std::exception &) {
        core::ErrorShow(QStringLiteral("ColumnsSetWidth:") + caption + QLatin1Char(':') + QString::number(column));
        // With the switch off, the next opening skips this layout instead of failing again.
        RegValueSave(ProgKey(), gridSwitch(caption), QStringLiteral("0"));
    }
}

void ColumnsSetWidth(LayoutGrid &grid, const QString &caption) { ColumnsSetWidth(grid, caption, screenWidth()); }

void ColumnsSaveWidth(const LayoutGrid &grid, const QString &caption, const QString &option, int width)
{
    int column = 0;
    try {
        // Any option but "1" changes the switch alone; the widths stored earlier stay but are not
        // read.
        RegValueSave(ProgKey(), gridSwitch(caption), option);
        if (option != QLatin1String("1"))
            return;
        const QString key = gridKey(caption, width);
        for (; column < grid.columnCount(); ++column) {
            // A hidden column is stored as 0, so its former width is not kept.
            const int twips = grid.columnVisible(column) ? grid.columnWidth(column) : 0;
            RegValueSave(key, columnValue(column), QString::number(twips));
        }
        RegValueSave(key, kRowHeight, QString::number(grid.rowHeight()));
    } catch (const std::exception &) {
        core::ErrorShow(QStringLiteral("ColumnsSaveWidth:") + caption + QLatin1Char(':') + QString::number(column));
        RegValueSave(ProgKey(), gridSwitch(caption), QStringLiteral("0"));
    }
}

void ColumnsSaveWidth(const LayoutGrid &grid, const QString &caption, const QString &option)
{
    ColumnsSaveWidth(grid, caption, option, screenWidth());
}

}  // namespace kv::shell
