/*
 * Works out the dates, labels, header texts and twip sizes of the calendar grid from its arguments
 * alone. It keeps no state between calls, so they may come in any order. A view's name becomes a
 * ViewKind, which then steers the date range, the column dates and the column widths. Row labels
 * stay text until labelHour, timeMinutes or labelNumber reads them.
 */
#include "scheduler/calendar/view_layout.h"

#include "platform/ui/formats.h"
#include "scheduler/notes/hours_minutes.h"

#include <cmath>

namespace kv::scheduler {

namespace {

int whole(double twips) { return int(std::rint(twips)); }

const char16_t *const kDays[] = {u"poniedziałek", u"wtorek", u"środa", u"czwartek", u"piątek", u"sobota", u"niedziela"};
const char16_t *const kMonths[] = {u"stycznia", u"lutego", u"marca", u"kwietnia", u"maja", u"czerwca", u"lipca",
                                     u"sierpnia", u"września", u"października", u"listopada", u"grudnia"};

}  // namespace

std::optional<ViewKind> viewFromName(const QString &name)
{
    if (name == u"dzien")
        return ViewKind::Day;
    if (name == u"tydzien")
        return ViewKind::Week;
    if (name == u"rejestry")
        return ViewKind::Registers;
    return std::nullopt;
}

QString viewName(ViewKind view)
{
    switch (view) {
    case ViewKind::Day:
        return QStringLiteral("dzien");
    case ViewKind::Registers:
        return QStringLiteral("rejestry");
    case ViewKind::Week:
        break;
    }
    return QStringLiteral("tydzien");
}

ViewRange viewRange(ViewKind view, const QDate &data)
{
    if (view != ViewKind::Week)
        return {data, data};
    // Qt numbers Monday 1 and Sunday 7. Wednesday 5 March 2025 is day 3, so 1 - 3 = -2 leads back
    // to Monday 3 March, and the range ends on the 9th.
    const QDate monday = data.addDays(1 - data.dayOfWeek());
    return {monday, monday.addDays(6)};
}

QDate columnDate(ViewKind view, const QDate &first, int column)
{
    return view == ViewKind::Week ? first.addDays(column - 1) : first;
}

QString labelHour(const QString &label, const CalendarHours &g)
{
    if (label == QStringView(kLabelAfter))
        return CzasNaTekst(DodajCzas(g.to, g.step));
    if (label == QStringView(kLabelBefore))
        return CzasNaTekst(DodajCzas(g.from, -g.step));
    return label;
}

QString clampTime(QString text)
{
    // "24:00" must go first: the broader replacement below would turn it into "23:00". "24:30"
    // passes this line and becomes "23:30".
    text.replace(QStringLiteral("24:00"), QStringLiteral("23:59"));
    text.replace(QStringLiteral("24:"), QStringLiteral("23:"));
    return text;
}

std::optional<int> timeMinutes(const QString &text)
{
    const QString t = clampTime(text.trimmed());
    const qsizetype colon = t.indexOf(u':');
    // Refuses a text with no colon (-1) and one that starts with it (0), which has no hours.
    if (colon <= 0)
        return std::nullopt;
    bool okHours = false;
    bool okMinutes = false;
    const int g = t.left(colon).toInt(&okHours);
    // Takes at most two characters after the colon, so seconds are ignored: "12:30:15" gives 12 *
    // 60 + 30 = 750.
    const int m = t.mid(colon + 1, 2).toInt(&okMinutes);
    if (!okHours || !okMinutes || g < 0 || m < 0)
        return std::nullopt;
    return g * 60 + m;
}

float labelNumber(const QString &label)
{
    bool ok = false;
    const float v = QString(label).replace(u':', u'.').toFloat(&ok);
    return ok ? v : 0.0f;
}

QString dayName(const QDate &data)
{
    // The check comes before the lookup because dayOfWeek() is 0 for an invalid date and would
    // index before the table.
    return data.isValid() ? QString::fromUtf16(kDays[data.dayOfWeek() - 1]) : QString();
}

QString longDate(const QDate &data)
{
    if (!data.isValid())
        return {};
    return QString::number(data.day()) + u' ' + QString::fromUtf16(kMonths[data.month() - 1]) + u' ' +
           QString::number(data.year());
}

QString weekHeader(const QDate &data)
{
    QString name = dayName(data);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + QStringLiteral(" \r\n") + ui::formatDate(data);
}

QString dayHeader(const QDate &data) { return longDate(data) + QStringLiteral(" - ") + dayName(data); }

QString registerHeader(const QString &name, const QDate &data)
{
    return name + QStringLiteral("\r\n") + ui::formatDate(data) + QStringLiteral(" - ") + dayName(data);
}

QList<int> columnWidths(ViewKind view, int width, int columns, bool withWidths)
{
    QList<int> w(qMax(0, columns - 1), -1);
    if (w.isEmpty())
        return w;
    switch (view) {
    case ViewKind::Day:
        w[0] = width - 15;
        break;
    case ViewKind::Week:
        if (withWidths && w.size() == 7) {
            // The division drops a remainder, which the last column takes up: a width of 7005
            // gives six columns of 1000 and a last one of 7005 - 6000 - 30 = 975.
            const int part = width / 7;
            for (int c = 0; c < 6; ++c)
                w[c] = part;
            w[6] = width - 6 * part - 30;
        }
        break;
    case ViewKind::Registers:
        if (withWidths) {
            const double part = columns >= 2 ? double(width) / (columns - 1) - 5 : width;
            for (int &x : w)
                x = whole(part);
        }
        break;
    }
    return w;
}

QList<int> rowHeights(int height, int rows, int lowest)
{
    QList<int> h(qMax(0, rows - 1), 0);
    if (h.isEmpty())
        return h;
    if (rows < 3) {
        h[0] = qMax(height, lowest);
        return h;
    }
    // Height 5000 with 11 rows gives 5000 / 10 - 2 = 498 for each row below the header.
    const int part = qMax(whole(double(height) / (rows - 1) - 2), lowest);
    for (int &x : h)
        x = part;
    // What the rows before the last leave over: 5000 - 9 * 498 - 15 = 503, so the last row grows
    // to 503. With a rest of 215 or less it keeps the common height.
    const int rest = height - (rows - 2) * part - 15;
    if (rest > 215)
        h.last() = qMax(rest, lowest);
    return h;
}

OverdueLayout overdueLayout(int height, int rows, bool lastEmpty)
{
    OverdueLayout u;
    if (rows < 2)
        return u;
    if (rows < 3) {
        u.heights = {height};
        return u;
    }
    u.heights = QList<int>(rows - 1, kOverdueRowHeight);
    // Height 3000 with 4 rows leaves 3000 - 2 * 630 - 15 = 1725 for the last row. Height 1200
    // leaves -75, so an empty last row goes and one with a note keeps its 630.
    const int rest = height - (rows - 2) * kOverdueRowHeight - 15;
    if (rest > 0) {
        u.heights.last() = rest;
    } else if (lastEmpty) {
        u.heights.removeLast();
        u.dropLast = true;
    }
    return u;
}

}  // namespace kv::scheduler
