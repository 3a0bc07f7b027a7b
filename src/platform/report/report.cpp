/*
 * Binds rows of data to a report definition and turns them into pages on demand. Rows come from a
 * row source in growing runs, are converted to the types of the definition's fields and wait in a
 * sliding window numbered from the source's first row. A paginator kept between calls lays out as
 * many pages as are asked for, and its result becomes the finished document once the last page is
 * done. Changes to the definition go through touch(), which throws the pages away and goes back to
 * the first row, except while a layout is running. A source that reorders its rows makes the
 * layout start over.
 */
#include "platform/report/report.h"

#include "platform/db/recordset.h"
#include "platform/report/error.h"
#include "platform/report/memory_ahead.h"
#include "platform/report/paginator.h"
#include "platform/report/values.h"

#include <QPrinterInfo>

#include <limits>

namespace kv::report {

// Names compare without regard to case and the first match wins. The pointer leads into the
// section's own list, so it lasts only as long as that list is left unchanged.
ReportObject *Section::find(const QString &name)
{
    for (ReportObject &o : objects)
        if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// A code not listed gives an invalid size, which pageSizeTwips() takes as the sign to ask the
// printer and then fall back to A4.
QPageSize pageSizeForCode(int code)
{
    switch (code) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 11: return QPageSize(QPageSize::A5);
    case 13: return QPageSize(QPageSize::B5);
    case 20: return QPageSize(QPageSize::Comm10E);
    case 27: return QPageSize(QPageSize::DLE);
    case 28: return QPageSize(QPageSize::C5E);
    case 31: return QPageSize(QPageSize::EnvelopeC6);
    case 34: return QPageSize(QPageSize::EnvelopeB5);
    case 35: return QPageSize(QPageSize::EnvelopeB6);
    default: return QPageSize();
    }
}

Report::Report(ReportDefinition definition) : m_design(definition), m_def(std::move(definition))
{
    for (int i = 0; i < m_def.fields.size(); ++i)
        m_fieldIndex.insert(m_def.fields.at(i).name.toLower(), i);
    for (const FormulaDef &f : m_def.formulas)
        m_formulas.append({f.name, Formula::parse(f.text)});
    // The check looks names up in the field index and the compiled formulas, so both are filled
    // before it.
    checkObjects();
    syncSectionWidths();
}

Report::~Report() = default;

// Names are settled when the report is built, so that a wrong one fails here and not in the middle
// of a layout. Fields match in any case, formula names only as written, just as formulaValue()
// compares them.
void Report::checkObjects() const
{
    for (const CompiledFormula &f : m_formulas)
        for (const QString &field : f.formula.fields())
            if (fieldIndex(field) < 0)
                throw ReportError(QStringLiteral("Formuła %1 odwołuje się do nieznanego pola %2").arg(f.name, field));
    for (const Section &s : m_def.sections) {
        if (!s.groupField.isEmpty() && fieldIndex(s.groupField) < 0)
            throw ReportError(QStringLiteral("Sekcja %1 grupuje wg nieznanego pola %2").arg(s.Name, s.groupField));
        for (const ReportObject &o : s.objects) {
            if (o.Kind != ObjectKind::Field)
                continue;
            if (o.source == ValueSource::DataField && fieldIndex(o.field) < 0)
                throw ReportError(QStringLiteral("Obiekt %1 pokazuje nieznane pole %2").arg(o.Name, o.field));
            if (o.source == ValueSource::Summary && o.summary.op == SummaryOp::Sum
                && fieldIndex(o.summary.field) < 0)
                throw ReportError(QStringLiteral("Obiekt %1 sumuje nieznane pole %2").arg(o.Name, o.summary.field));
            if (o.source == ValueSource::Formula) {
                bool found = false;
                for (const CompiledFormula &f : m_formulas)
                    found = found || f.name == o.field;
                if (!found)
                    throw ReportError(QStringLiteral("Obiekt %1 pokazuje nieznaną formułę %2").arg(o.Name, o.field));
            }
        }
    }
}

// ---- data ----

namespace {

// The values of the record set's current row, as read.
QList<QVariant> rowValues(const db::Recordset &records, int columns)
{
    QList<QVariant> row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(records.field(i).value());
    return row;
}

// Rows taken from a source at a time: few for the first page, then more, up to a run that the
// layout of a long report takes at once.
constexpr int kFirstRun = 64;
// With the doubling in takeRows() the runs are 64, 128, 256, 512 and 1024 rows, and stay at 1024
// from then on.
constexpr int kLongestRun = 1024;

}  // namespace

void Report::SetDataSource(db::Recordset &records)
{
    const int columns = records.fieldCount();
    startBinding(columns);
    m_sourceNames = records.fieldNames();
    QList<QList<QVariant>> rows;
    if (!records.isEmpty()) {
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            rows.append(rowValues(records, columns));
            // The converted row is thrown away: the call is made for its exception, and takeRows()
            // converts the raw row again when the layout needs it.
            normalizedRow(rows.constLast(), columns);  // every row checked now
        }
    }
    SetDataSource(std::make_unique<HeldRows>(m_sourceNames, std::move(rows)));
}

void Report::SetDataSource(db::Recordset &&records)
{
    if (records.type() != db::RecordsetType::ForwardOnly) {
        // A named rvalue reference is an lvalue, so this picks the overload above and does not
        // call itself.
        SetDataSource(records);
        return;
    }
    const QStringList names = records.fieldNames();
    // Done before the read, so that a record set with too few columns is refused before its rows
    // are taken.
    startBinding(records.fieldCount());
    // Every row read as it stands and the record set closed at once: another user's commit waits
    // for this read, so it never outlasts the statement's own run, whatever the layout, a viewer
    // or a message does next. The values are converted for the layout as it reaches them.
    QList<QList<QVariant>> rows;
    {
        // The rows fill fresh memory: made ready ahead, the read does not wait for it page by page.
        MemoryAhead ahead;
        rows = records.takeRows();
    }
    records.close();
    SetDataSource(std::make_unique<HeldRows>(names, std::move(rows)));
}

void Report::SetDataSource(std::unique_ptr<RowSource> source)
{
    m_source = std::move(source);
    m_sourceNames = m_source->columnNames();
    startBinding(int(m_sourceNames.size()));
    m_sourceEnded = false;
    try {
        // Asking for row 63 brings in the first run of 64, so a value that does not fit its field
        // fails at binding and not at the first page.
        hasRow(kFirstRun - 1);
    } catch (...) {
        m_source.reset();
        m_window.clear();
        m_windowStart = 0;
        m_sourceEnded = true;
        // takeRows() has stored the failure to throw it again later; with the source given up, the
        // report must not go on reporting it.
        m_readFailure = nullptr;
        throw;
    }
}

void Report::startBinding(int columns)
{
    // Comes first because it may rewind the source and mark it as unread; the lines below then set
    // the state that holds until the binding is complete.
    touch();
    m_window.clear();
    m_windowStart = 0;
    m_sourceEnded = true;
    m_readFailure = nullptr;
    m_sourceColumns = columns;
    // Columns belong to fields by position, so only the fields past the last column are missing.
    // With 3 columns and 5 fields, the fields at index 3 and 4 must both be optional.
    for (int i = columns; i < m_def.fields.size(); ++i) {
        if (!m_def.fields.at(i).optional)
            throw ReportError(QStringLiteral("Źródło danych ma %1 kolumn, raport %2 wymaga pola %3 (%4.)")
                                  .arg(columns).arg(m_def.name, m_def.fields.at(i).name).arg(i + 1));
    }
    m_lastDates = QList<std::pair<QString, QVariant>>(m_def.fields.size());
}

// The result has one value for each field of the definition, whatever the source gave: missing
// columns become null values and surplus ones are left out. fieldValue() relies on this when it
// checks a field number against the definition alone.
QList<QVariant> Report::normalizedRow(const QList<QVariant> &values, int columns)
{
    QList<QVariant> row;
    row.reserve(m_def.fields.size());
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &f = m_def.fields.at(i);
        if (i >= columns || i >= values.size()) {
            row.append(QVariant());
            continue;
        }
        const QVariant &raw = values.at(i);
        // A date converts to a local date and time at some cost; the same text as the row
        // before takes that row's value.
        const bool date = f.type == FieldType::DateTime && raw.typeId() == QMetaType::QString;
        // Qt holds a null string equal to an empty one, so without the null test an empty text in
        // the first row would match the unfilled slot and skip its conversion.
        if (date && !m_lastDates.at(i).first.isNull() && m_lastDates.at(i).first == raw.toString()) {
            row.append(m_lastDates.at(i).second);
            continue;
        }
        std::optional<QVariant> v = normalizeValue(raw, f.type);
        // The texts go into one arg() call, so a percent sign and digit inside a value are not
        // taken for a place marker.
        if (!v)
            throw ReportError(QStringLiteral("Kolumna %1 (%2) nie pasuje do pola %3 raportu %4: wartość \"%5\"")
                                  .arg(i + 1).arg(m_sourceNames.value(i), f.name, m_def.name, raw.toString()));
        if (date)
            m_lastDates[i] = {raw.toString(), *v};
        row.append(std::move(*v));
    }
    return row;
}

// Appends the next run to the window and tells whether it brought rows. A stored failure is thrown
// again before anything else is looked at.
bool Report::takeRows()
{
    if (m_readFailure)
        std::rethrow_exception(m_readFailure);
    if (m_sourceEnded || !m_source)
        return false;
    try {
        // Nothing read since the start means a small run again, so a rewound report also gets its
        // first page quickly.
        const int run = m_windowStart + m_window.size() == 0 ? kFirstRun : std::min(kLongestRun, m_run * 2);
        m_run = run;
        const QList<QList<QVariant>> rows = m_source->next(run);
        for (const QList<QVariant> &row : rows)
            m_window.append(normalizedRow(row, m_sourceColumns));
        // A short run marks the end. A source of exactly 64 rows fills the first run, so its end
        // shows only when the next request, for 128, comes back empty.
        if (rows.size() < run)
            m_sourceEnded = true;
        return !rows.isEmpty();
    } catch (...) {
        // The rows left are given up; the report stays short of its rows and says so each time
        // it is asked for them.
        m_sourceEnded = true;
        m_readFailure = std::current_exception();
        throw;
    }
}

// Drops the rows before the given one, which is numbered from the source's first row. With a
// window of 50 rows starting at 100, row 120 drops 20 and the window starts at 120; a row past the
// end empties the window and moves its start to 150.
void Report::keepRowsFrom(int row)
{
    const qint64 drop = std::min<qint64>(row - m_windowStart, m_window.size());
    if (drop <= 0)
        return;
    m_window.remove(0, drop);
    m_windowStart += drop;
}

void Report::rewindRows()
{
    // After a failure nothing is rewound either, so the failure stays on record.
    if (m_readFailure || m_windowStart == 0)
        return;  // the rows from the first are all still here
    m_window.clear();
    m_windowStart = 0;
    if (m_source) {
        m_source->rewind();
        m_sourceEnded = false;
    }
}

// False means that the source needs more time: document() calls again until it gets true. Pages
// already laid out may be gone afterwards, if the source changed its order meanwhile.
bool Report::prepareRows(int milliseconds)
{
    if (m_readFailure)
        std::rethrow_exception(m_readFailure);
    if (!m_source)
        return true;
    const bool prepared = m_source->prepare(milliseconds);
    startAgainIfReordered();
    return prepared;
}

bool Report::startAgainIfReordered()
{
    if (!m_source || !m_source->takeRestart())
        return false;
    // The rows laid out are no longer the first: the layout starts again from the first row.
    m_paginator.reset();
    m_document.reset();
    // Cleared even when the window still starts at row 0, where rewindRows() would keep it: the
    // rows held are in the old order.
    m_window.clear();
    m_windowStart = 0;
    m_source->rewind();
    m_sourceEnded = false;
    return true;
}

// Gives back the memory of layout and rows but keeps a finished document, whose pages can still be
// shown.
void Report::rest()
{
    m_paginator.reset();
    m_window.clear();
    // clear() alone keeps the list's allocation.
    m_window.squeeze();
    m_windowStart = 0;
    if (m_source && !m_readFailure) {
        // The window counts from 0 again and rewindRows() does nothing in that state, so the next
        // read relies on release() having left the source at its first row.
        m_source->release();
        m_sourceEnded = false;
    }
}

bool Report::hasRow(int index)
{
    // A stored failure keeps the loop going although the source has ended, so that takeRows()
    // throws instead of the report looking merely shorter.
    while (index >= m_windowStart + m_window.size() && (!m_sourceEnded || m_readFailure))
        takeRows();
    // False also for a row already dropped by keepRowsFrom(), not just for one past the end.
    return index >= m_windowStart && index < m_windowStart + m_window.size();
}

int Report::recordCount()
{
    // The count is known once the layout is finished, so this lays out the whole report.
    document();
    return m_rowsPlaced;
}

int Report::fieldIndex(const QString &name) const
{
    const auto it = m_fieldIndexAsWritten.constFind(name);
    if (it != m_fieldIndexAsWritten.constEnd())
        return *it;
    const int index = m_fieldIndex.value(name.toLower(), -1);
    // Spellings that were found are remembered to spare the lower-casing next time; unknown names
    // are not stored.
    if (index >= 0)
        m_fieldIndexAsWritten.insert(name, index);
    return index;
}

// Fields count from 1. With the window starting at 100, current row 120 is read at position 20;
// without a current row, or with one outside the window, the value is null.
QVariant Report::fieldValue(int n) const
{
    const qint64 at = qint64(m_currentRow) - m_windowStart;
    if (m_currentRow < 0 || at < 0 || at >= m_window.size() || n < 1 || n > m_def.fields.size())
        return {};
    return m_window.at(at).at(n - 1);
}

QVariant Report::fieldValue(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw ReportError(QStringLiteral("Raport %1 nie ma pola %2").arg(m_def.name, name));
    return fieldValue(i + 1);
}

QVariant Report::resolveField(const QString &name) const
{
    return formulaOperand(fieldValue(name));
}

QVariant Report::formulaValue(const QString &name) const
{
    for (const CompiledFormula &f : m_formulas)
        if (f.name == name)
            return f.formula.evaluate([this](const QString &field) { return resolveField(field); });
    return {};
}

QVariant Report::currentValue(const QString &objectName)
{
    // The lookup goes through touch(), so outside a running layout this call discards the pages
    // laid out so far.
    const ReportObject &o = object(objectName);
    // While pages are being laid out the paginator answers, as it can also value what depends on
    // more than the current row.
    if (m_active)
        return m_active->valueOf(o);
    switch (o.source) {
    case ValueSource::DataField: return fieldValue(o.field);
    case ValueSource::Formula: return formulaValue(o.field);
    default: return {};
    }
}

// ---- page ----

void Report::SelectPrinter(const QString &driver, const QString &device, const QString &port)
{
    Q_UNUSED(driver)
    Q_UNUSED(port)
    touch();
    m_printer = device;
    syncSectionWidths();
}

void Report::setPaperOrientation(Orientation orientation)
{
    touch();
    m_def.orientation = orientation;
    syncSectionWidths();
}

void Report::setPaperSize(int code)
{
    touch();
    m_def.paperSize = code;
    syncSectionWidths();
}

void Report::setLeftMargin(double twips) { touch(); m_def.leftMargin = twips; syncSectionWidths(); }
void Report::setRightMargin(double twips) { touch(); m_def.rightMargin = twips; syncSectionWidths(); }
// Top and bottom margins leave the section widths as they are, so no sync is needed.
void Report::setTopMargin(double twips) { touch(); m_def.topMargin = twips; }
void Report::setBottomMargin(double twips) { touch(); m_def.bottomMargin = twips; }

QSizeF Report::pageSizeTwips() const
{
    // The paper code decides first, then the selected printer's default size, then A4.
    QPageSize size = pageSizeForCode(m_def.paperSize);
    if (!size.isValid() && !m_printer.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_printer);
        if (!info.isNull())
            size = info.defaultPageSize();
    }
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    QSizeF points = size.size(QPageSize::Point);
    if (m_def.orientation == Orientation::Landscape)
        points.transpose();
    // A point is 20 twips: A4 of 595 by 842 points becomes 11900 by 16840, or 16840 by 11900 in
    // landscape.
    return points * 20.0;
}

QPageLayout Report::pageLayout() const
{
    const QSizeF twips = pageSizeTwips();
    const bool landscape = m_def.orientation == Orientation::Landscape;
    // QPageLayout wants the upright size and turns it itself, so the turn made by pageSizeTwips()
    // is undone here.
    const QSizeF portraitPoints = landscape ? QSizeF(twips.height() / 20.0, twips.width() / 20.0) : twips / 20.0;
    QPageSize size = pageSizeForCode(m_def.paperSize);
    if (!size.isValid())
        size = QPageSize(portraitPoints, QPageSize::Point);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

void Report::syncSectionWidths()
{
    // A4 upright with side margins of 720 each leaves 11900 - 1440 = 10460 twips. Widths set on
    // sections by hand are overwritten.
    const double width = pageSizeTwips().width() - m_def.leftMargin - m_def.rightMargin;
    for (Section &s : m_def.sections)
        s.Width = width;
}

// ---- sections and objects ----

void Report::touch()
{
    // Format handlers may change sections during a layout; invalidating then would destroy the
    // paginator that is running.
    if (!m_paginating)
        invalidate();
}

QList<Section> &Report::Sections()
{
    // Later writes through the reference go unseen, so the pages are discarded now. A reference
    // kept past the next layout changes the definition without discarding those pages.
    touch();
    return m_def.sections;
}

Section &Report::section(const QString &name)
{
    touch();
    for (Section &s : m_def.sections)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    throw ReportError(QStringLiteral("Raport %1 nie ma sekcji %2").arg(m_def.name, name));
}

ReportObject &Report::object(const QString &name)
{
    touch();
    for (Section &s : m_def.sections)
        if (ReportObject *o = s.find(name))
            return *o;
    throw ReportError(QStringLiteral("Raport %1 nie ma obiektu %2").arg(m_def.name, name));
}

bool Report::hasObject(const QString &name) const
{
    for (const Section &s : m_def.sections)
        for (const ReportObject &o : s.objects)
            if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString Report::formulaText(int index) const
{
    if (index < 1 || index > m_def.formulas.size())
        throw ReportError(QStringLiteral("Raport %1 nie ma formuły nr %2").arg(m_def.name).arg(index));
    return m_def.formulas.at(index - 1).text;
}

void Report::setFormulaText(int index, const QString &text)
{
    formulaText(index);  // the range check
    // Compiled and checked before anything changes, so a refused formula leaves the report as it
    // was.
    Formula compiled = Formula::parse(text);
    for (const QString &field : compiled.fields())
        if (fieldIndex(field) < 0)
            throw ReportError(QStringLiteral("Formuła odwołuje się do nieznanego pola %1").arg(field));
    touch();
    m_def.formulas[index - 1].text = text;
    m_formulas[index - 1].formula = std::move(compiled);
}

void Report::onFormat(const QString &sectionName, FormatHandler handler)
{
    touch();
    // Handlers add up under the lower-cased section name; a new one does not replace those before
    // it.
    m_handlers[sectionName.toLower()].append(std::move(handler));
}

// ---- output ----

void Report::invalidate()
{
    m_document.reset();
    m_paginator.reset();
    rewindRows();
}

// The count is of pages from the first, not of further ones. When the source reorders its rows
// during the layout, the pages made are dropped and the same count is laid out again.
int Report::layOutPages(int count)
{
    int pages = layOutPagesOnce(count);
    while (startAgainIfReordered())
        pages = layOutPagesOnce(count);
    return pages;
}

int Report::layOutPagesOnce(int count)
{
    if (m_document)
        return m_document->pageCount();
    // An existing paginator carries on after its last page; a new one needs the rows from the
    // first.
    if (!m_paginator) {
        rewindRows();
        m_paginator = std::make_unique<Paginator>(*this, m_spoolFolder, m_keepRecords);
    }
    m_active = m_paginator.get();
    // Holds touch() back until the layout returns, so it must be cleared on both ways out.
    m_paginating = true;
    bool finished = false;
    try {
        finished = m_paginator->layOut(count);
    } catch (...) {
        m_active = nullptr;
        m_paginating = false;
        m_currentRow = -1;
        // A layout broken off is not resumed: the next request begins with a new paginator.
        m_paginator.reset();
        throw;
    }
    m_active = nullptr;
    m_paginating = false;
    m_currentRow = -1;
    if (!finished)
        return m_paginator->document().pageCount();
    // Read before the paginator hands over its document and is destroyed.
    m_rowsPlaced = m_paginator->rowsPlaced();
    m_document = std::make_unique<Document>(m_paginator->take());
    m_paginator.reset();
    return m_document->pageCount();
}

int Report::pagesLaidOut() const
{
    if (m_document)
        return m_document->pageCount();
    return m_paginator ? m_paginator->document().pageCount() : 0;
}

Page Report::page(int index)
{
    // Lays out no further than the page asked for; getting no more than index pages means that the
    // report ends before it.
    if (index < 0 || layOutPages(index + 1) <= index)
        throw ReportError(QStringLiteral("Raport %1 nie ma strony %2").arg(m_def.name).arg(index + 1));
    return m_document ? m_document->page(index) : m_paginator->document().page(index);
}

const Document &Report::document(bool records)
{
    // Once records are asked for they are kept for later layouts too, and pages made without them
    // are discarded.
    if (records && !m_keepRecords) {
        m_keepRecords = true;
        invalidate();
    }
    if (!m_document) {
        // The rows' order first, so that no layout of the whole starts again.
        while (!prepareRows(1000)) {
        }
        // With no limit on pages the layout runs to its end, which is what sets m_document. The
        // reference returned lasts until the next change to the report.
        layOutPages(std::numeric_limits<int>::max());
    }
    return *m_document;
}

}  // namespace kv::report
