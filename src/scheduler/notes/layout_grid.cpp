/*
 * Stores a grid's column widths and row height in the registry and applies them again later.
 * Saving writes the flag first and the measures after it; applying reads the flag first and
 * touches the grid only when it is "1". Both build key and value names through the same helpers,
 * so what one writes the other finds.
 */
#include "scheduler/notes/layout_grid.h"

#include "platform/settings/registry.h"

#include <cmath>

namespace kv::scheduler {

namespace {

constexpr int kLowestRow = 226;

QString nameFlag(const QString &name) { return QStringLiteral("Kol ") + name; }

// With the name Lista on a screen 1920 pixels wide the key ends in "\Ter Kol Lista\1920", so
// another screen width reads another set.
QString widthKey(const LayoutPlace &m, const QString &name)
{
    return m.programKey + QStringLiteral("\\Ter Kol ") + name + u'\\' + QString::number(m.screenWidth);
}

QString columnValue(int column) { return QStringLiteral("Kol %1 Width").arg(column); }

const QString kRowHeight = QStringLiteral("Row Height");

// A stored measure rounded to a whole number; `none` when it is missing or no number.
int measure(const settings::Registry &registry, const QString &key, const QString &name, int none)
{
    const std::optional<QString> text = registry.value(key, name);
    if (!text)
        return none;
    bool ok = false;
    // A decimal comma is accepted as well as a point: "1200,5" becomes 1200.5 and rounds to 1201.
    const double v = QString(*text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? int(std::lround(v)) : none;
}

}  // namespace

bool ColumnsFGridSaveWidth(const LayoutGrid &grid, const LayoutPlace &place, const QString &name,
                           const QString &flag)
{
    settings::Registry &r = place.registry;
    bool ok = r.setValue(place.programKey, nameFlag(name), flag);
    if (ok && flag == u"1") {
        const QString key = widthKey(place, name);
        for (int c = 0; ok && c < grid.columnCount(); ++c)
            ok = r.setValue(key, columnValue(c), QString::number(grid.columnWidth(c)));
        ok = ok && r.setValue(key, kRowHeight, QString::number(grid.rowHeight()));
    }
    // The flag went in before the measures, so a failure part of the way turns it off to keep a
    // half-written set from being applied.
    if (!ok)
        r.setValue(place.programKey, nameFlag(name), QStringLiteral("0"));
    return ok;
}

void ColumnsFGridSetWidth(LayoutGrid &grid, const LayoutPlace &place, const QString &name)
{
    const settings::Registry &r = place.registry;
    if (r.value(place.programKey, nameFlag(name), QStringLiteral("0")) != u"1")
        return;
    const QString key = widthKey(place, name);
    for (int c = 0; c < grid.columnCount(); ++c) {
        // The fallback is -1 because 0 is a real width that hides the column; a missing or
        // negative value leaves the column as it is.
        const int width = measure(r, key, columnValue(c), -1);
        if (width >= 0)
            grid.setColumnWidth(c, width);
    }
    const int height = measure(r, key, kRowHeight, 0);
    if (height > kLowestRow)
        grid.setRowHeight(height);
}

}  // namespace kv::scheduler
