/*
 * Turns the rows of a report into pages of positioned items, as far as layOut() is asked to go.
 * begin() opens the first page, placeRow() puts down the group footers, group headers and details
 * of one row, and finish() closes the report when no row is left. Each section goes through
 * place(), which runs its handlers, measures it, breaks the page if it does not fit and copies its
 * objects into the page. The report's current row is shared state: values are read for the row it
 * points at, so it must be set before a section is placed.
 */
#include "platform/report/paginator.h"

#include "platform/db/money.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/values.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kv::report {

namespace {

bool printsText(const ReportObject &o)
{
    return o.Kind == ObjectKind::Field || o.Kind == ObjectKind::Text;
}

// The pointers lead into the section's own list, and recordRow() works out an object's index from
// them, so that list must not change while they are in use. Objects with the same Left keep their
// order in the section.
QList<const ReportObject *> leftToRight(const Section &section)
{
    QList<const ReportObject *> list;
    for (const ReportObject &o : section.objects)
        if (printsText(o) && !o.Suppress)
            list.append(&o);
    std::stable_sort(list.begin(), list.end(),
                     [](const ReportObject *a, const ReportObject *b) { return a->Left < b->Left; });
    return list;
}

}  // namespace

// ---- sums ----

void Paginator::Sum::add(const QVariant &value)
{
    // Nulls are counted as well: accumulate() passes a null for a Count summary, which makes the
    // count one of rows.
    ++count;
    if (value.isNull())
        return;
    // Money is summed by its raw value, apart from plain numbers, and one money value is enough to
    // make the total money.
    if (value.typeId() == qMetaTypeId<Money>()) {
        isMoney = true;
        money += value.value<Money>().raw();
    } else {
        number += value.toDouble();
    }
}

QVariant Paginator::Sum::value(bool countOnly) const
{
    if (countOnly)
        return QVariant(count);
    if (isMoney)
        return QVariant::fromValue(Money::fromRaw(money));
    return QVariant(number);
}

// Serves amounts carried over: with 500 for the report and 120 on this page, 380 came from earlier
// pages.
Paginator::Sum Paginator::Sum::minus(const Sum &other) const
{
    Sum s = *this;
    s.money -= other.money;
    s.number -= other.number;
    s.count -= other.count;
    return s;
}

Paginator::Paginator(Report &report, const QString &spoolFolder, bool records) : m_report(report), m_doc(spoolFolder)
{
    m_doc.setKeepsRows(records);
    for (Section &s : m_report.m_def.sections)
        for (const ReportObject &o : s.objects)
            if (o.Kind == ObjectKind::Field && o.source == ValueSource::Summary)
                m_sums.insert(&o, Accumulator{});
}

void Paginator::accumulate()
{
    // A row may have several details sections, and each calls this. The flag, cleared by
    // placeRow(), lets the row into the sums once.
    if (m_accumulated)
        return;
    m_accumulated = true;
    for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
        const SummarySpec &spec = it.key()->summary;
        const QVariant v = spec.op == SummaryOp::Count || spec.field.isEmpty() ? QVariant()
                                                                               : m_report.fieldValue(spec.field);
        // All three sums run whatever the scope of the summary, as the carried amount needs both
        // the report's and the page's.
        it->report.add(v);
        it->page.add(v);
        it->group.add(v);
    }
}

// Level 1 is the outermost, so a change at level 2 clears the sums of levels 2 and deeper and
// keeps those of level 1.
void Paginator::resetGroups(int fromLevel)
{
    for (auto it = m_sums.begin(); it != m_sums.end(); ++it)
        if (it.key()->summary.scope == SummaryScope::Group && it.key()->summary.groupLevel >= fromLevel)
            it->group = Sum{};
}

QVariant Paginator::valueOf(const ReportObject &o) const
{
    switch (o.source) {
    case ValueSource::DataField:
        return m_report.fieldValue(o.field);
    case ValueSource::Formula:
        return m_report.formulaValue(o.field);
    case ValueSource::Summary: {
        const auto it = m_sums.constFind(&o);
        if (it == m_sums.constEnd())
            return {};
        const bool count = o.summary.op == SummaryOp::Count;
        switch (o.summary.scope) {
        case SummaryScope::Report: return it->report.value(count);
        case SummaryScope::Page: return it->page.value(count);
        case SummaryScope::Carried: return it->report.minus(it->page).value(count);
        case SummaryScope::Group: return it->group.value(count);
        }
        return {};
    }
    case ValueSource::PageNumber:
        return QVariant(qint64(m_pageNumber));
    case ValueSource::RecordNumber:
        // The current row is -1 in a report without rows, which then prints no number.
        return m_report.m_currentRow >= 0 ? QVariant(qint64(m_report.m_currentRow + 1)) : QVariant();
    case ValueSource::PrintDate:
        return m_report.printDate.isValid() ? QVariant(QDateTime(m_report.printDate, QTime(0, 0))) : QVariant();
    case ValueSource::TotalPageCount:
    case ValueSource::PageNofM:
        return {};  // known when every page is laid out
    }
    return {};
}

// ---- laying out ----

void Paginator::runHandlers(Section &section)
{
    // Handlers are looked up by the section's name in lower case, so they have to be registered
    // under it.
    const auto it = m_report.m_handlers.constFind(section.Name.toLower());
    if (it == m_report.m_handlers.constEnd())
        return;
    FormatInfo info;
    info.section = section.Name;
    info.pageNumber = m_pageNumber;
    // Counted from 1 for details; 0 tells a handler that the section belongs to no single row.
    info.recordNumber = section.role == SectionRole::Details ? m_report.m_currentRow + 1 : 0;
    for (const Report::FormatHandler &handler : *it) {
        try {
            handler(m_report, info);
        } catch (...) {
            // A failing handler leaves the instance as it stood and the layout goes on; the
            // first failure is kept for the caller to report.
            if (!m_report.m_handlerFailure)
                m_report.m_handlerFailure = std::current_exception();
        }
    }
}

Paginator::Shown Paginator::shown(const ReportObject &o, qsizetype index, ShownValues &values) const
{
    // Sums, page numbers and the like change while the instance is placed.
    const bool sameForTheRow = o.source == ValueSource::DataField || o.source == ValueSource::Formula;
    // measure(), recordRow() and snapshot() may all ask for the same object; the kept value spares
    // a formula being worked out again for each.
    if (sameForTheRow && index < values.size() && values.at(index))
        return *values.at(index);
    Shown s;
    s.value = valueOf(o);
    s.text = displayText(s.value, o.format);
    if (sameForTheRow && index < values.size())
        values[index] = s;
    return s;
}

// Returns the height the section needs and leaves each object's text height in m_textHeights, with
// -1 for those not measured. snapshot() reads that list by index, so no other section may be
// measured between the two calls.
double Paginator::measure(Section &section, ShownValues &values)
{
    double height = section.Height;
    m_textHeights.fill(-1, section.objects.size());
    for (qsizetype index = 0; index < section.objects.size(); ++index) {
        const ReportObject &o = section.objects.at(index);
        if (!o.canGrow || o.Suppress || !printsText(o))
            continue;
        QString text = o.Kind == ObjectKind::Text ? o.text : shown(o, index, values).text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (text.isEmpty())
            continue;
        const double h = m_fonts.wrappedHeight(o.Font, std::max(1.0, o.Width - 60), text);
        m_textHeights[index] = h + 40;  // a little room under the last line
        // A section only grows: with a height of 400, a text at Top 100 measured at 500 takes 540
        // and makes the section 640 high, while a short text leaves it at 400.
        height = std::max(height, o.Top + m_textHeights.at(index));
    }
    return height;
}

void Paginator::snapshot(Section &section, double top, double height, ShownValues &values)
{
    const double left = m_report.m_def.leftMargin;
    const Section *design = nullptr;
    for (const Section &d : m_report.m_design.sections)
        if (d.Name == section.Name)
            design = &d;
    for (qsizetype index = 0; index < section.objects.size(); ++index) {
        // The same index runs through the objects, the kept values and the text heights, so hidden
        // objects are skipped without being taken out.
        const ReportObject &o = section.objects.at(index);
        if (o.Suppress)
            continue;
        // A colour of 1 keeps the designed colour.
        const ReportObject *designed = design && index < design->objects.size() && design->objects.at(index).Name == o.Name
                                           ? &design->objects.at(index)
                                           : nullptr;
        auto colour = [&](quint32 value, quint32 ReportObject::*member) {
            // Without a designed object of the same name at the same index, a kept colour falls
            // back to 0.
            return value == kKeepColor ? (designed ? designed->*member : 0u) : value;
        };
        PageItem item;
        item.kind = o.Kind;
        item.name = o.Name;
        item.rect = QRectF(left + o.Left, top + o.Top, o.Width, o.Height);
        item.font = o.Font;
        item.alignment = o.alignment;
        item.rotation = o.TextRotationAngle;
        item.textColor = colour(o.TextColor, &ReportObject::TextColor);
        item.borderColor = colour(o.BorderColor, &ReportObject::BorderColor);
        item.sides[0] = o.TopLineStyle;
        item.sides[1] = o.BottomLineStyle;
        item.sides[2] = o.LeftLineStyle;
        item.sides[3] = o.RightLineStyle;
        item.lineStyle = o.LineStyle;
        item.lineColor = colour(o.LineColor, &ReportObject::LineColor);
        item.lineThickness = o.LineThickness;
        item.shadow = o.HasDropShadow;
        item.fillColor = colour(o.FillColor, &ReportObject::FillColor);
        item.wrap = true;
        switch (o.Kind) {
        case ObjectKind::Text:
            item.text = o.text;
            break;
        case ObjectKind::Field:
            // The total is not known yet, so the item stays empty and a mark notes its place. The
            // index is the list's present size, right only because this item is appended at the
            // end of this round.
            if (o.source == ValueSource::TotalPageCount || o.source == ValueSource::PageNofM)
                m_pageCountMarks.append({int(m_page.items.size()), o.source == ValueSource::PageNofM, m_pageNumber});
            else
                item.text = shown(o, index, values).text;
            break;
        case ObjectKind::Picture:
            item.picture = o.picture;
            break;
        default:
            break;
        }
        // measure() made the same replacement, so the height it found fits the text printed here.
        if (item.text.contains(QLatin1Char('\r')))
            item.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // An unmeasured object has -1 here and keeps its designed height.
        if (index < m_textHeights.size() && m_textHeights.at(index) > o.Height)
            item.rect.setHeight(m_textHeights.at(index));
        // Cells that reach the foot of a section that grew reach its new foot, so the rules of
        // a table row stay closed.
        if (height > section.Height && o.Top + o.Height >= section.Height - 1 && o.Kind != ObjectKind::Line)
            item.rect.setHeight(std::max(item.rect.height(), height - o.Top));
        m_page.items.append(std::move(item));
    }
}

// Compared by address, not by name. Only this section gives rows to the document, so a record with
// several details sections is written once.
bool Paginator::isFirstDetails(const Section &section) const
{
    for (const Section &s : m_report.m_def.sections)
        if (s.role == SectionRole::Details)
            return &s == &section;
    return false;
}

void Paginator::recordRow(Section &section, ShownValues &values)
{
    DetailRow row;
    for (const ReportObject *o : leftToRight(section)) {
        if (o->Kind == ObjectKind::Text) {
            row.values.append(o->text);
            row.texts.append(o->text);
        } else {
            // The distance from the start of the list is the object's index, under which measure()
            // may have kept its value.
            const Shown s = shown(*o, o - section.objects.constData(), values);
            row.values.append(s.value);
            row.texts.append(s.text);
        }
    }
    m_doc.addRow(row);
}

void Paginator::place(Section &section)
{
    if (section.Suppress)
        return;
    runHandlers(section);
    // Asked again because a handler gets the report and may have hidden the section, which then
    // takes no room. A section hidden beforehand doesn't run its handlers at all.
    if (section.Suppress)
        return;
    ShownValues values(section.objects.size());
    double height = measure(section, values);
    // Page headers and footers must not break the page: endPage() and startPage() place them
    // through this same method and would call each other without end.
    const bool body = section.role != SectionRole::PageHeader && section.role != SectionRole::PageFooter;
    // With a body of 14000, a section of 640 at 13500 would end at 14140 and moves to the next
    // page. One taller than a whole page is placed anyway once the page has no body yet, or it
    // would be moved on forever.
    if (body && m_pageHasBody && m_y + height > m_bodyHeight) {
        endPage();
        startPage();
        // The new page's header measured its own texts meanwhile, and its handlers ran.
        values.fill(std::nullopt);
        height = measure(section, values);
    }
    if (section.role == SectionRole::Details) {
        // Only noted here, since the row's other details sections still have to follow; placeRow()
        // makes the break.
        m_breakAfter = m_breakAfter || section.newPageAfter;
        // After the break, because startPage() clears the page sums and the row belongs to the
        // page it is printed on; before the snapshot, so that a running total includes its own
        // row.
        accumulate();
        if (m_doc.keepsRows() && isFirstDetails(section))
            recordRow(section, values);
    }
    snapshot(section, m_report.m_def.topMargin + m_y, height, values);
    m_y += height;
    if (body)
        m_pageHasBody = true;
    // Column headings are gathered only while the first page's headers are placed, from texts
    // whose names begin with "kol", in order from left to right. startPage() then sets the flag,
    // so later pages don't add them again.
    if (!m_headingsTaken && (section.role == SectionRole::PageHeader || section.role == SectionRole::ReportHeader)) {
        for (const ReportObject *o : leftToRight(section))
            if (o->Kind == ObjectKind::Text && o->Name.startsWith(QLatin1String("kol"), Qt::CaseInsensitive))
                m_doc.headings.append(o->text);
    }
}

// A group level of 0 takes the sections of every level, as group levels themselves count from 1.
void Paginator::placeAll(int roleValue, int groupLevel)
{
    for (Section &s : m_report.m_def.sections)
        if (int(s.role) == roleValue && (groupLevel == 0 || s.groupLevel == groupLevel))
            place(s);
}

void Paginator::startPage()
{
    ++m_pageNumber;
    m_page = Page{};
    // Pages of a report hold about as many items as the one before.
    m_page.items.reserve(m_lastPageItems);
    m_y = 0;
    m_pageHasBody = false;
    // Cleared before the page header is placed, so an amount carried over in the header is the
    // whole report's sum up to the page before.
    for (Accumulator &a : m_sums)
        a.page = Sum{};
    double footer = 0;
    for (const Section &s : m_report.m_def.sections)
        if (s.role == SectionRole::PageFooter && !s.Suppress)
            footer += s.Height;
    const QSizeF size = m_report.pageSizeTwips();
    // The footer's room is held back from the start: a page of 16000 with margins of 500 each and
    // a footer of 600 leaves 14400 for the header and body.
    m_bodyHeight = size.height() - m_report.m_def.topMargin - m_report.m_def.bottomMargin - footer;
    // The report header stands above the page header, and on the first page only.
    if (m_pageNumber == 1)
        placeAll(int(SectionRole::ReportHeader));
    placeAll(int(SectionRole::PageHeader));
    m_headingsTaken = true;
}

void Paginator::endPage()
{
    // Moves to the foot of the body, so that footers stand at the same height on a page that is
    // half empty.
    m_y = m_bodyHeight;
    placeAll(int(SectionRole::PageFooter));
    m_lastPageItems = m_page.items.size();
    m_doc.addPage(m_page, m_pageCountMarks);
    // The marks hold item indexes of the page just closed and would point at wrong items in the
    // next.
    m_pageCountMarks.clear();
    m_page = Page{};
}

void Paginator::begin()
{
    m_started = true;
    m_doc.pageSize = m_report.pageSizeTwips();
    for (const Section &s : m_report.m_def.sections)
        if (s.role == SectionRole::GroupHeader || s.role == SectionRole::GroupFooter) {
            m_levels = std::max(m_levels, s.groupLevel);
            if (!s.groupField.isEmpty())
                m_groupField.insert(s.groupLevel, s.groupField);
        }
    // Set before startPage(), as the first headers may print fields of the first row.
    m_report.m_currentRow = m_report.hasRow(0) ? 0 : -1;
    startPage();
}

// Leaves the current row at the one asked for, so placeRow() sets it again before placing
// anything. A level without a field gives null for both rows and never counts as changed.
QVariant Paginator::groupValue(int row, int level)
{
    const QString f = m_groupField.value(level);
    if (f.isEmpty())
        return QVariant();
    m_report.m_currentRow = row;
    return m_report.fieldValue(f);
}

void Paginator::placeRow(int r)
{
    // The row before is still asked for (its group, its group footers); those before it never.
    m_report.keepRowsFrom(r - 1);
    // One past the deepest level means no group changed: the loops below then have nothing to
    // place and no group sum is cleared.
    int changed = m_levels + 1;
    if (r == 0) {
        changed = 1;
    } else {
        // The outermost change decides. With three levels and a change at level 2, footers 3 and 2
        // are placed, then headers 2 and 3, even if the value at level 3 is the same.
        for (int level = 1; level <= m_levels; ++level)
            if (groupValue(r, level) != groupValue(r - 1, level)) {
                changed = level;
                break;
            }
    }
    if (r > 0 && changed <= m_levels) {
        // The footers close the group of the row before, so they must read its fields, and its
        // sums as well: these are cleared only after them.
        m_report.m_currentRow = r - 1;
        for (int level = m_levels; level >= changed; --level)
            placeAll(int(SectionRole::GroupFooter), level);
    }
    m_report.m_currentRow = r;
    resetGroups(changed);
    for (int level = changed; level <= m_levels; ++level)
        placeAll(int(SectionRole::GroupHeader), level);
    m_accumulated = false;
    placeAll(int(SectionRole::Details));
    accumulate();  // also when every details section is hidden
    // No break after the last row, or the report footer would be pushed to a page of its own.
    if (m_breakAfter && m_report.hasRow(r + 1)) {
        endPage();
        startPage();
    }
    m_breakAfter = false;
}

void Paginator::finish()
{
    const int count = m_row;  // every row placed by now
    // A report without rows opened no groups and so closes none, but it still gets its report
    // footer and one page.
    if (count > 0) {
        m_report.m_currentRow = count - 1;
        for (int level = m_levels; level >= 1; --level)
            placeAll(int(SectionRole::GroupFooter), level);
    }
    placeAll(int(SectionRole::ReportFooter));
    endPage();

    // Only now is the number of pages final, after endPage() has added the last one.
    m_doc.setPageTotal(m_doc.pageCount());
    m_finished = true;
}

// Returns true once the whole report is laid out, false while rows remain. Only closed pages
// count, so rows are placed until the last page asked for has ended; a later call goes on from
// m_row.
bool Paginator::layOut(int pages)
{
    if (m_finished)
        return true;
    if (!m_started)
        begin();
    // Rows still to be read are read as they are reached.
    while (m_doc.pageCount() < pages && m_report.hasRow(m_row))
        placeRow(m_row++);
    if (m_report.hasRow(m_row))
        return false;
    finish();
    return true;
}

}  // namespace kv::report
