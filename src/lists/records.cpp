#include "lists/records.h"

#include "core/error_report.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"

#include <array>
#include <vector>

namespace kv::lists {

namespace {

// The whole number of a part of a period text, when it fits [minimum, maximum].
std::optional<int> periodPart(const QString &text, int minimum, int maximum)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// A number as text with a decimal comma and no needless zeros.
QString decimalText(double value)
{
    QString text = QString::number(value, 'f', 10);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', u',');
}

// An amount as text with a decimal comma and no needless zeros, exactly.
QString moneyText(Money amount)
{
    const qint64 raw = amount.raw();
    const quint64 magnitude = raw < 0 ? quint64(0) - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    const quint64 scale = static_cast<quint64>(Money::kScale);
    QString text = (raw < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / scale);
    QString fraction = QStringLiteral("%1").arg(magnitude % scale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return text;
}

}  // namespace

void OkresSplit(const QVariant &period, quint8 &month, qint16 &year)
{
    if (!period.isValid() || period.isNull()) {
        month = 0;
        year = 0;
        return;
    }
    const QString text = period.toString();
    const qsizetype point = text.indexOf(u'.');
    if (point <= 0)
        return;
    if (const std::optional<int> m = periodPart(text.left(point), 0, 255))
        month = quint8(*m);
    if (const std::optional<int> y = periodPart(text.mid(point + 1), -32768, 32767))
        year = qint16(*y);
}

void PathSplit(const QString &path, QString &folder, QString &file)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (separator < 0) {
        folder.clear();
        file = path;
        return;
    }
    folder = path.left(separator);
    file = path.mid(separator + 1);
}

std::optional<QVariant> RstNextValue(db::Recordset &rs, const QString &field)
{
    try {
        rs.moveNext();
        if (!rs.eof()) {
            const QVariant value = rs.value(field);
            rs.movePrevious();
            return value;
        }
        rs.movePrevious();
        rs.movePrevious();
        if (!rs.bof()) {
            const QVariant value = rs.value(field);
            rs.moveNext();
            return value;
        }
    } catch (const db::Error &) {
        // No neighbour can be read.
    }
    return std::nullopt;
}

namespace {

// Where each field of a record was found among its table's columns, for the last few tables a
// thread checked: a save checks the same fields in the same order every time. The table's columns
// and each field's name are kept as copies: a copy keeps its data from being changed or freed, so
// columns lying where their copy lies are those columns, and a name lying where its copy lies is
// that name, found in the same column again without a comparison. A place left from another
// record (or a table since gone) only costs a lookup.
struct FieldPlace {
    QString field;
    qsizetype column = -1;  // in the table's columns
    bool required = false;  // the column's rules, as the check reads them
    bool refusesEmpty = false;
};

struct FieldPlaces {
    const db::TableDef *table = nullptr;
    QList<db::ColumnDef> columns;
    std::vector<FieldPlace> places;  // by the field's position in the record
};

// The places kept for the table, none unless its columns are the ones they were found among.
std::vector<FieldPlace> &fieldPlaces(const db::TableDef *table)
{
    thread_local std::array<FieldPlaces, 4> kept;
    thread_local size_t replaced = 0;
    FieldPlaces *found = nullptr;
    for (FieldPlaces &k : kept) {
        if (k.table == table)
            found = &k;
    }
    if (found == nullptr) {
        found = &kept.at(replaced++ % kept.size());
        found->table = table;
        found->places.clear();
    }
    if (found->columns.constData() != table->columns.constData() || found->columns.size() != table->columns.size()) {
        found->columns = table->columns;
        found->places.clear();
    }
    return found->places;
}

bool sameText(const QString &kept, const QString &text)
{
    return kept.data_ptr().data() == text.data_ptr().data() && kept.size() == text.size();
}

}  // namespace

std::optional<FieldProblem> RstCheckField(const db::Catalog &catalog, const QString &table, const FieldValues &record)
{
    const db::TableDef *def = catalog.table(table);
    if (def == nullptr)
        throw core::RuntimeError(3265, QStringLiteral("Tabela ") + table + QStringLiteral(" nie istnieje."));
    const QList<db::ColumnDef> &columns = def->columns;
    const qsizetype columnCount = columns.size();
    std::vector<FieldPlace> &places = fieldPlaces(def);
    if (places.size() < size_t(record.size()))
        places.resize(size_t(record.size()));
    FieldPlace *place = places.data();
    qsizetype next = 0;
    for (const auto &[name, value] : record) {
        const bool placed = place->column >= 0 && place->column < columnCount;
        if (!placed || !sameText(place->field, name)) {
            // Where the field was found last time; else, as records mostly list their fields in
            // the table's order, the column after the last one found.
            const qsizetype guess = placed ? place->column : next;
            const db::ColumnDef *column =
                guess < columnCount && columns.at(guess).name == name ? &columns.at(guess) : def->column(name);
            if (column == nullptr)
                throw core::RuntimeError(3265, QStringLiteral("Pole ") + name + QStringLiteral(" nie należy do tabeli ")
                                                   + table + u'.');
            *place = {name, column - columns.constData(), column->required && column->type != db::ColumnType::Counter,
                      !column->allowZeroLength};
        }
        const FieldPlace &found = *place++;
        next = found.column + 1;
        // What the value holds is asked only where a rule needs it.
        if (!found.required && !found.refusesEmpty)
            continue;
        const int type = value.typeId();
        const bool emptyText =
            found.refusesEmpty && type == QMetaType::QString && static_cast<const QString *>(value.constData())->isEmpty();
        if (!found.required && !emptyText)
            continue;
        // Null as the check has always read it: nothing held, or a null pointer (a null text is
        // no Null here).
        const bool null = type == QMetaType::UnknownType ||
                          (type != QMetaType::QString && type != QMetaType::Int && type != QMetaType::LongLong && value.isNull());
        const db::ColumnDef &column = columns.at(found.column);
        const auto shown = [&column] { return (column.validationText.isEmpty() ? column.name : column.validationText).toUpper(); };
        if (null && found.required)
            return FieldProblem{shown(), FieldProblem::Kind::Required};
        if (!null && emptyText)
            return FieldProblem{shown(), FieldProblem::Kind::Empty};
    }
    return std::nullopt;
}

QString FieldProblem::message() const
{
    if (kind == Kind::Required)
        return QStringLiteral("Wymagane jest wprowadzenie danych do pola [") + field
            + QStringLiteral("]. Wprowadź dane i spróbuj ponownie.");
    return QStringLiteral("Pole [") + field + QStringLiteral("] nie może być puste. Wprowadź dane i spróbuj ponownie.");
}

bool RstCheck(const db::Catalog &catalog, const QString &table, const FieldValues &record,
              ui::DialogService &dialogs)
{
    try {
        const std::optional<FieldProblem> problem = RstCheckField(catalog, table, record);
        if (!problem)
            return true;
        dialogs.message(problem->message(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    } catch (...) {
        core::ErrorShow(QStringLiteral("RstCheck"));
        return false;
    }
}

bool RstCheck(const db::Catalog &catalog, const QString &table, const db::Recordset &rs,
              ui::DialogService &dialogs)
{
    FieldValues record;
    for (int i = 0; i < rs.fieldCount(); ++i)
        record.append({rs.fieldName(i), rs.field(i).value()});
    return RstCheck(catalog, table, record, dialogs);
}

QVariant RstToText(const db::Field &field)
{
    if (field.isNull())
        return {};
    const db::ColumnDef *def = field.def();
    if (def == nullptr) {
        const QVariant &value = field.value();
        if (value.metaType() == QMetaType::fromType<double>())
            return decimalText(value.toDouble());
        return value.toString();
    }
    switch (def->type) {
    case db::ColumnType::Text:
    case db::ColumnType::Memo:
        return field.value();
    case db::ColumnType::YesNo:
        return field.toBool() ? 1 : 0;
    case db::ColumnType::Date:
        return ui::formatDate(field.toDate());
    case db::ColumnType::DateTime:
        return field.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case db::ColumnType::Time:
        return field.toTime().toString(QStringLiteral("HH:mm:ss"));
    case db::ColumnType::Currency:
        return moneyText(field.toMoney());
    case db::ColumnType::Double:
    case db::ColumnType::Single:
        return decimalText(field.toDouble());
    default:
        return field.toString();
    }
}

QVariant TextToRst(const QVariant &value)
{
    if (isText(value) && value.toString().isEmpty())
        return {};
    return value;
}

}  // namespace kv::lists
