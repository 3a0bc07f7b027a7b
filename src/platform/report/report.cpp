#include "platform/report/report.h"

#include "platform/db/recordset.h"
#include "platform/report/error.h"
#include "platform/report/memory_ahead.h"
#include "platform/report/paginator.h"
#include "platform/report/values.h"

#include <QPrinterInfo>

#include <limits>

namespace kv::report {

ReportObject *Section::find(const QString &name)
{
    for (ReportObject &o : objects)
        if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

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
    checkObjects();
    syncSectionWidths();
}

Report::~Report() = default;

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

}  // namespace

void Report::SetDataSource(db::Recordset &records)
{
    const int columns = records.fieldCount();
    startBinding(columns);
    m_sourceNames = records.fieldNames();
    QList<QList<QVariant>> rows;
    if (!records.isEmpty()) {
        for (records.moveFirst(); !records.eof(); records.moveNext())
            rows.append(normalizedRow(rowValues(records, columns), columns));
    }
    m_rows = std::move(rows);
}

void Report::SetDataSource(db::Recordset &&records)
{
    if (records.type() != db::RecordsetType::ForwardOnly) {
        SetDataSource(records);
        return;
    }
    const int columns = records.fieldCount();
    startBinding(columns);
    m_sourceColumns = columns;
    m_sourceNames = records.fieldNames();
    // Every row read as it stands and the record set closed at once: another user's commit waits
    // for this read, so it never outlasts the statement's own run, whatever the layout, a viewer
    // or a message does next. The values are converted for the layout as it reaches them.
    {
        // The rows fill fresh memory: made ready ahead, the read does not wait for it page by page.
        MemoryAhead ahead;
        m_pending = records.takeRows();
    }
    records.close();
    m_pendingNext = 0;
    // The first rows at once, so that a source that does not suit at all fails here.
    constexpr int kFirstRows = 64;
    try {
        readRows(kFirstRows);
    } catch (...) {
        m_rows.clear();
        m_readFailure = nullptr;
        throw;
    }
}

void Report::startBinding(int columns)
{
    touch();
    m_rows.clear();
    m_pending.clear();
    m_pendingNext = 0;
    m_readFailure = nullptr;
    for (int i = columns; i < m_def.fields.size(); ++i) {
        if (!m_def.fields.at(i).optional)
            throw ReportError(QStringLiteral("Źródło danych ma %1 kolumn, raport %2 wymaga pola %3 (%4.)")
                                  .arg(columns).arg(m_def.name, m_def.fields.at(i).name).arg(i + 1));
    }
    m_lastDates = QList<std::pair<QString, QVariant>>(m_def.fields.size());
}

QList<QVariant> Report::normalizedRow(const QList<QVariant> &values, int columns)
{
    QList<QVariant> row;
    row.reserve(m_def.fields.size());
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &f = m_def.fields.at(i);
        if (i >= columns) {
            row.append(QVariant());
            continue;
        }
        const QVariant &raw = values.at(i);
        // A date converts to a local date and time at some cost; the same text as the row
        // before takes that row's value.
        const bool date = f.type == FieldType::DateTime && raw.typeId() == QMetaType::QString;
        if (date && !m_lastDates.at(i).first.isNull() && m_lastDates.at(i).first == raw.toString()) {
            row.append(m_lastDates.at(i).second);
            continue;
        }
        std::optional<QVariant> v = normalizeValue(raw, f.type);
        if (!v)
            throw ReportError(QStringLiteral("Kolumna %1 (%2) nie pasuje do pola %3 raportu %4: wartość \"%5\"")
                                  .arg(i + 1).arg(m_sourceNames.value(i), f.name, m_def.name, raw.toString()));
        if (date)
            m_lastDates[i] = {raw.toString(), *v};
        row.append(std::move(*v));
    }
    return row;
}

bool Report::readRows(int count)
{
    if (m_readFailure)
        std::rethrow_exception(m_readFailure);
    for (int n = 0; m_pendingNext < m_pending.size() && n < count; ++n) {
        try {
            m_rows.append(normalizedRow(m_pending.at(m_pendingNext), m_sourceColumns));
        } catch (...) {
            // The rows left are given up; the report stays short of its rows and says so each
            // time it is asked for them.
            m_pending.clear();
            m_pendingNext = 0;
            m_readFailure = std::current_exception();
            throw;
        }
        // Each row's values are let go once converted.
        m_pending[m_pendingNext++] = QList<QVariant>();
    }
    if (m_pendingNext >= m_pending.size()) {
        m_pending.clear();
        m_pendingNext = 0;
    }
    return rowsComplete();
}

bool Report::hasRow(int index)
{
    while (index >= m_rows.size() && (!rowsComplete() || m_readFailure))
        readRows(int(std::min<qsizetype>(256, index + 1 - m_rows.size())));
    return index < m_rows.size();
}

int Report::recordCount()
{
    while (!readRows(4096)) {
    }
    return int(m_rows.size());
}

int Report::fieldIndex(const QString &name) const
{
    const auto it = m_fieldIndexAsWritten.constFind(name);
    if (it != m_fieldIndexAsWritten.constEnd())
        return *it;
    const int index = m_fieldIndex.value(name.toLower(), -1);
    if (index >= 0)
        m_fieldIndexAsWritten.insert(name, index);
    return index;
}

QVariant Report::fieldValue(int n) const
{
    if (m_currentRow < 0 || m_currentRow >= m_rows.size() || n < 1 || n > m_def.fields.size())
        return {};
    return m_rows.at(m_currentRow).at(n - 1);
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
    const ReportObject &o = object(objectName);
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
void Report::setTopMargin(double twips) { touch(); m_def.topMargin = twips; }
void Report::setBottomMargin(double twips) { touch(); m_def.bottomMargin = twips; }

QSizeF Report::pageSizeTwips() const
{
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
    return points * 20.0;
}

QPageLayout Report::pageLayout() const
{
    const QSizeF twips = pageSizeTwips();
    const bool landscape = m_def.orientation == Orientation::Landscape;
    const QSizeF portraitPoints = landscape ? QSizeF(twips.height() / 20.0, twips.width() / 20.0) : twips / 20.0;
    QPageSize size = pageSizeForCode(m_def.paperSize);
    if (!size.isValid())
        size = QPageSize(portraitPoints, QPageSize::Point);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

void Report::syncSectionWidths()
{
    const double width = pageSizeTwips().width() - m_def.leftMargin - m_def.rightMargin;
    for (Section &s : m_def.sections)
        s.Width = width;
}

// ---- sections and objects ----

void Report::touch()
{
    if (!m_paginating)
        invalidate();
}

QList<Section> &Report::Sections()
{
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
    m_handlers[sectionName.toLower()].append(std::move(handler));
}

// ---- output ----

void Report::invalidate()
{
    m_document.reset();
    m_paginator.reset();
}

int Report::layOutPages(int count)
{
    if (m_document)
        return int(m_document->pages.size());
    if (!m_paginator)
        m_paginator = std::make_unique<Paginator>(*this);
    m_active = m_paginator.get();
    m_paginating = true;
    bool finished = false;
    try {
        finished = m_paginator->layOut(count);
    } catch (...) {
        m_active = nullptr;
        m_paginating = false;
        m_currentRow = -1;
        m_paginator.reset();
        throw;
    }
    m_active = nullptr;
    m_paginating = false;
    m_currentRow = -1;
    if (!finished)
        return int(m_paginator->document().pages.size());
    m_document = std::make_unique<Document>(m_paginator->take());
    m_paginator.reset();
    return int(m_document->pages.size());
}

int Report::pagesLaidOut() const
{
    if (m_document)
        return int(m_document->pages.size());
    return m_paginator ? int(m_paginator->document().pages.size()) : 0;
}

const Page &Report::page(int index)
{
    if (index < 0 || layOutPages(index + 1) <= index)
        throw ReportError(QStringLiteral("Raport %1 nie ma strony %2").arg(m_def.name).arg(index + 1));
    return m_document ? m_document->pages.at(index) : m_paginator->document().pages.at(index);
}

const Document &Report::document()
{
    if (!m_document) {
        const MemoryAhead ahead;  // the pages of a long report fill tens of megabytes
        layOutPages(std::numeric_limits<int>::max());
    }
    return *m_document;
}

}  // namespace kv::report
