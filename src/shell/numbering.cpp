#include "shell/numbering.h"

#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/db/recordset.h"
#include "schema/schema.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace kv::shell {

namespace {

// The date of the last number of a register or period without documents.
const QDate kNoDocumentDate(2000, 12, 31);

// The program's own registers keep the number's value in an indexed column; the cash program's
// documents only have an index on the expression.
const std::array<RegisterTables, 5> kRegisterTables = {{
    {QStringLiteral("kvkor"), QStringLiteral("swrko"), QStringLiteral("Indrko"), QStringLiteral("data"), QStringLiteral("NumerVal")},
    {QStringLiteral("zadok"), QStringLiteral("swrza"), QStringLiteral("Indrza"), QStringLiteral("data"), QStringLiteral("NumerVal")},
    {QStringLiteral("kvupo"), QStringLiteral("swrup"), QStringLiteral("Indrup"), QStringLiteral("data"), QStringLiteral("NumerVal")},
    {QStringLiteral("kvter"), QStringLiteral("swrte"), QStringLiteral("Indrte"), QStringLiteral("data"), QStringLiteral("NumerVal")},
    {QStringLiteral("kadok"), QStringLiteral("swrka"), QStringLiteral("indrka"), QStringLiteral("data"), QStringLiteral("val(Numer)")},
}};

void reportError(const NumberingReport &report, const QString &procedure, const db::Error &error)
{
    if (report.error)
        report.error(procedure, error);
}

QString lastNumberProcedure(const QString &name, const RegisterTables &t)
{
    return name + u':' + t.document + u':' + t.registers + u':' + t.dateColumn;
}

// `value` in decimal, zero-padded to `width` digits, as QString::arg pads it.
void appendPadded(QString &out, qint64 value, int width)
{
    if (value < 0) {
        out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        return;
    }
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i)
        out += u'0';
    while (count > 0)
        out += QLatin1Char(digits[--count]);
}

// The template formatted with a sequence number; nothing for a Null template or for an invalid
// date that a date part needs. Every "Numer" becomes the sequence number; once the template has
// "/Miesiąc", "/Rok[4]" or "/Rok[2]", every "Miesiąc", "Rok[4]" or "Rok[2]" becomes the date's
// part. No two of these words can overlap, nor can the digits put in for one make or break
// another, so one pass over the template puts in all of them.
std::optional<QString> formatNumber(qint64 sequence, const QDate &date, const QString &numberTemplate)
{
    if (numberTemplate.isNull())
        return std::nullopt;
    static constexpr QStringView sequencePart = u"Numer", monthPart = u"Miesiąc", year4Part = u"Rok[4]", year2Part = u"Rok[2]";
    const bool month = numberTemplate.contains(u"/Miesiąc");
    const bool year4 = numberTemplate.contains(u"/Rok[4]");
    const bool year2 = numberTemplate.contains(u"/Rok[2]");
    if ((month || year4 || year2) && !date.isValid())
        return std::nullopt;
    const QStringView text = numberTemplate;
    QString number;
    number.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const QStringView rest = text.sliced(i);
        if (c == u'N' && rest.startsWith(sequencePart)) {
            appendPadded(number, sequence, 0);
            i += sequencePart.size();
        } else if (month && c == u'M' && rest.startsWith(monthPart)) {
            appendPadded(number, date.month(), 2);
            i += monthPart.size();
        } else if (year4 && c == u'R' && rest.startsWith(year4Part)) {
            appendPadded(number, date.year(), 4);
            i += year4Part.size();
        } else if (year2 && c == u'R' && rest.startsWith(year2Part)) {
            appendPadded(number, date.year() % 100, 2);
            i += year2Part.size();
        } else {
            number += c;
            ++i;
        }
    }
    return number;
}

// The sequence number of a document number: its leading number rounded to a whole one (halves
// to even). Throws when it does not fit the 32-bit sequence numbers.
qint32 sequenceOf(const QString &number)
{
    const QVariant value = db::val(number);
    double n = value.typeId() == QMetaType::LongLong ? double(value.toLongLong()) : std::nearbyint(value.toDouble());
    if (!std::isfinite(n) || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw db::Error(db::ErrorCode::Other,
                        QStringLiteral("Numer dokumentu %1 jest poza zakresem numeracji.").arg(number));
    return qint32(n);
}

using detail::LastDocument;

// The statements a save runs for each document, written out once for each kind of register.
struct RegisterStatements {
    QString lastOfYear;
    QString lastOfMonth;
    QString taken;
};

const RegisterStatements &statementsOf(RegisterKind kind)
{
    static const std::array<RegisterStatements, kRegisterTables.size()> all = [] {
        std::array<RegisterStatements, kRegisterTables.size()> made;
        for (size_t i = 0; i < made.size(); ++i) {
            const RegisterTables &t = kRegisterTables.at(i);
            const QString last = QStringLiteral("SELECT Numer, ") + t.dateColumn + QStringLiteral(", ") + t.numberValue +
                                 QStringLiteral(" FROM ") + t.document +
                                 QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ? AND Rok = ?");
            const QString order = QStringLiteral(" ORDER BY ") + t.numberValue + QStringLiteral(" DESC LIMIT 1");
            made.at(i).lastOfYear = last + order;
            made.at(i).lastOfMonth = last + QStringLiteral(" AND Miesiac = ?") + order;
            made.at(i).taken = QStringLiteral("SELECT 1 FROM ") + t.document + QStringLiteral(" WHERE ") + t.key +
                               QStringLiteral(" = ? AND Numer = ? LIMIT 1");
        }
        return made;
    }();
    return all.at(static_cast<size_t>(kind));
}

// The document with the highest sequence number in the month (monthly numbering) or the year
// of `date`. Served by the list index on (register, Rok, Miesiac, number value) and, for yearly
// numbering, by the one on (register, Rok, number value).
LastDocument readLastInPeriod(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, bool monthly)
{
    const RegisterStatements &statements = statementsOf(kind);
    // Through the connection's prepared statements: a save asks this once per document.
    LastDocument last;
    const QString &sql = monthly ? statements.lastOfMonth : statements.lastOfYear;
    const db::Params params = monthly ? db::Params{registerId, date.year(), date.month()} : db::Params{registerId, date.year()};
    db.forEachRow(sql, params, [&last](const QList<QVariant> &row) {
        last.found = true;
        last.number = db::Field(QString(), row.at(0), nullptr).toString();
        last.sequence = sequenceOf(last.number);
        last.date = db::Field(QString(), row.at(1), nullptr).toDate();
        last.value = row.at(2);
        return false;
    });
    return last;
}

// Right after the commit of a save that changed nothing kept as of `version`: whether what is
// kept still stands, that commit being the only change since; `version` moves past the commit.
bool standsAfterOwnCommit(const db::Database &db, quint32 &version)
{
    try {
        const bool only = db.dataVersion() == version + 1;
        ++version;
        return only;
    } catch (const db::Error &) {
        return false;
    }
}

}  // namespace

HeldNumberingReport::HeldNumberingReport(const NumberingReport &target) : m_target(target)
{
    if (m_target.error)
        m_holding.error = [this](const QString &procedure, const db::Error &error) {
            m_held << [this, procedure, error] { m_target.error(procedure, error); };
        };
    if (m_target.warning)
        m_holding.warning = [this](const QString &message) { m_held << [this, message] { m_target.warning(message); }; };
}

void HeldNumberingReport::release()
{
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()> &say : held)
        say();
}

const RegisterTables &registerTables(RegisterKind kind)
{
    return kRegisterTables.at(static_cast<size_t>(kind));
}

bool isValidNumber(QStringView number)
{
    const QStringView trimmed = number.trimmed();
    return !trimmed.isEmpty() && trimmed != kNoNumber && trimmed != kNumberFormatError;
}

QString missingDefinitionMessage()
{
    return QStringLiteral("Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie "
                          "Parametry rejestru.");
}

bool NumerSzablonOdczyt(db::Database &db, RegisterKind kind, std::optional<qint32> registerId, NumerSzablon &settings,
                        const NumberingReport &report)
{
    if (!registerId)
        return false;
    const RegisterTables &t = registerTables(kind);
    try {
        bool found = false;
        db.forEachRow(QStringLiteral("SELECT NumAuto, NumEdycja, NumMiesieczna, NumSzablon FROM ") + t.registers +
                          QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ?"),
                      {*registerId}, [&](const QList<QVariant> &row) {
                          const auto field = [&row](int i) { return db::Field(QString(), row.at(i), nullptr); };
                          found = true;
                          settings.NumAuto = field(0).toBool();
                          settings.NumEdycja = field(1).toBool();
                          settings.NumMiesieczna = field(2).toBool();
                          settings.NumSzablon = field(3).toString();
                          return false;
                      });
        if (!found) {
            settings.NumSzablon = QStringLiteral("Numer");
            return false;
        }
        return !settings.NumSzablon.isEmpty();
    } catch (const db::Error &e) {
        reportError(report, QStringLiteral("NumerSzablonOdczyt:") + t.registers, e);
        return false;
    }
}

QString NumberUtworz(qint32 sequence, const QDate &date, const QString &numberTemplate, const NumberingReport &report)
{
    if (std::optional<QString> number = formatNumber(sequence, date, numberTemplate))
        return *number;
    reportError(report, QStringLiteral("NumberUtworz"),
                db::Error(db::ErrorCode::Other, numberTemplate.isNull()
                                                    ? QStringLiteral("Brak szablonu numeru.")
                                                    : QStringLiteral("Szablon numeru wymaga daty.")));
    return kNumberFormatError.toString();
}

QString NumerOstatni(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                     QDate &lastDate, const NumberingReport &report)
{
    NumberingMemo once;  // keeps nothing: the settings are read
    return NumerOstatni(db, kind, registerId, date, lastSequence, lastDate, once, report);
}

QString NumerOstatni(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                     QDate &lastDate, NumberingMemo &memo, const NumberingReport &report)
{
    NumerSzablon settings;
    if (!memo.read(db, kind, registerId, settings, report)) {
        if (report.warning)
            report.warning(missingDefinitionMessage());
        return {};
    }
    const RegisterTables &t = registerTables(kind);
    try {
        if (!date.isValid())
            throw db::Error(db::ErrorCode::Other, QStringLiteral("Brak daty dokumentu."));
        const LastDocument last = memo.lastInPeriod(db, kind, registerId, date, settings.NumMiesieczna);
        lastSequence = last.sequence;
        lastDate = last.date;
        return NumberUtworz(last.sequence, last.found ? last.date : date, settings.NumSzablon, report);
    } catch (const db::Error &e) {
        reportError(report, lastNumberProcedure(QStringLiteral("NumerOstatni"), t), e);
        return {};
    }
}

QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                      const NumberingReport &report)
{
    qint32 lastSequence = 0;
    QDate lastDate;
    return NumerNastepny(db, kind, registerId, date, lastSequence, lastDate, report);
}

QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                      QDate &lastDate, const NumberingReport &report)
{
    NumberingMemo once;  // keeps nothing: the settings are read
    return NumerNastepny(db, kind, registerId, date, lastSequence, lastDate, once, report);
}

QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                      QDate &lastDate, NumberingMemo &memo, const NumberingReport &report, FreeNumber check)
{
    NumerSzablon settings;
    if (!memo.read(db, kind, registerId, settings, report))
        return kNoNumber.toString();
    if (!date.isValid())
        return kNoNumber.toString();
    const RegisterTables &t = registerTables(kind);
    LastDocument last;
    try {
        last = memo.lastInPeriod(db, kind, registerId, date, settings.NumMiesieczna);
    } catch (const db::Error &e) {
        reportError(report, lastNumberProcedure(QStringLiteral("NumerOstatni"), t), e);
        return kNoNumber.toString();
    }
    lastSequence = last.sequence;
    lastDate = last.date;
    if (!settings.NumAuto)
        return {};
    // Without "Numer" every sequence number gives the same text: once that one is taken there
    // is none.
    const QString &numberTemplate = settings.NumSzablon;
    const bool numbered = numberTemplate.contains(QStringLiteral("Numer"));
    const QString &takenSql = statementsOf(kind).taken;
    try {
        qint64 n = qint64(last.sequence) + 1;
        bool jumped = false;
        while (n <= std::numeric_limits<qint32>::max()) {
            const std::optional<QString> candidate = formatNumber(n, date, numberTemplate);
            if (!candidate || !isValidNumber(*candidate))
                break;
            if (check == FreeNumber::ByKey || db.scalar(takenSql, {registerId, *candidate}).isNull())
                return *candidate;
            if (!numbered)
                break;
            // Taken: the template repeats numbers of other periods (it leaves out the month or the
            // year). When the number leads with its sequence number, the numbers it can repeat are
            // those of the same year (a template with the year) or of the whole register, and
            // the next one after their highest is free unless typed by hand: one seek, not one
            // lookup for every number taken.
            if (!jumped && numberTemplate.startsWith(QStringLiteral("Numer"))) {
                jumped = true;
                const bool yearly = numberTemplate.contains(QStringLiteral("/Rok["));
                QString sql = QStringLiteral("SELECT max(") + t.numberValue + QStringLiteral(") FROM ") + t.document +
                              QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ?");
                db::Params params{registerId};
                if (yearly) {
                    sql += QStringLiteral(" AND Rok = ?");
                    params << date.year();
                }
                n = qMax(n + 1, db.scalar(sql, params).toLongLong() + 1);
                continue;
            }
            ++n;
        }
    } catch (const db::Error &) {
        // Cleared without a report: the caller sees that no number was proposed.
        return kNoNumber.toString();
    }
    return kNoNumber.toString();
}

bool NumberingMemo::read(db::Database &db, RegisterKind kind, qint32 registerId, NumerSzablon &settings,
                         const NumberingReport &report)
{
    m_looked = false;
    quint32 version = 0;
    try {
        version = db.dataVersion();
    } catch (const db::Error &) {
        m_held = false;
        return NumerSzablonOdczyt(db, kind, registerId, settings, report);
    }
    if (m_held && m_db == &db && m_kind == kind && m_registerId == registerId && m_version == version) {
        settings = m_settings;
        return true;
    }
    // Only a register whose settings were found is kept: a missing one is asked for each time.
    m_held = NumerSzablonOdczyt(db, kind, registerId, settings, report);
    if (m_held) {
        m_db = &db;
        m_kind = kind;
        m_registerId = registerId;
        m_settings = settings;
        m_version = version;
    }
    return m_held;
}

NumberingMemo::Period NumberingMemo::periodOf(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                                              bool monthly)
{
    return {&db, kind, registerId, monthly, date.year(), monthly ? date.month() : 0};
}

LastDocument NumberingMemo::lastInPeriod(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, bool monthly)
{
    m_looked = false;
    const quint32 version = db.dataVersion();
    const Period period = periodOf(db, kind, registerId, date, monthly);
    LastDocument last;
    if (m_lastHeld && m_period == period && m_lastVersion == version) {
        last = m_last;
    } else {
        m_lastHeld = false;
        last = readLastInPeriod(db, kind, registerId, date, monthly);
    }
    m_lookedPeriod = period;
    m_lookedLast = last;
    m_lookedVersion = version;
    m_looked = true;
    return last;
}

void NumberingMemo::saved(const db::Database &db)
{
    if (m_held && m_db == &db)
        m_held = standsAfterOwnCommit(db, m_version);
    m_lastHeld = false;
    m_looked = false;
}

void NumberingMemo::saved(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, const QString &number,
                          const QVariant &storedDate)
{
    const bool looked = m_looked && date.isValid() &&
                        m_lookedPeriod == periodOf(db, kind, registerId, date, m_lookedPeriod.monthly);
    saved(db);
    if (!looked)
        return;
    // The new document is the period's last, whatever the order among equal values, when its
    // value is above the highest the period held before it: the one read or kept in this
    // transaction, first in descending order, so every other value (NULLs included) is at most
    // that. Both must be whole numbers: a value that is not whole, a NULL, or a tie is left to be
    // read again.
    const QVariant value = db::val(number);
    if (value.typeId() != QMetaType::LongLong)
        return;
    if (m_lookedLast.found &&
        (m_lookedLast.value.typeId() != QMetaType::LongLong || m_lookedLast.value.toLongLong() >= value.toLongLong()))
        return;
    // Its sequence number as sequenceOf gives it for a whole value: the value itself, when it
    // fits the sequence numbers.
    if (value.toLongLong() < std::numeric_limits<qint32>::min() || value.toLongLong() > std::numeric_limits<qint32>::max())
        return;
    LastDocument written;
    written.sequence = qint32(value.toLongLong());
    written.found = true;
    written.number = number;
    written.date = db::Field(QString(), storedDate, nullptr).toDate();
    written.value = value;
    m_period = m_lookedPeriod;
    m_last = written;
    m_lastVersion = m_lookedVersion;
    m_lastHeld = standsAfterOwnCommit(db, m_lastVersion);
}

bool OpenMonthMemo::open(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date) const
{
    if (!m_held || m_db != &db || m_kind != kind || m_registerId != registerId || date.year() != m_year ||
        date.month() != m_month)
        return false;
    try {
        return db.dataVersion() == m_version;
    } catch (const db::Error &) {
        return false;
    }
}

void OpenMonthMemo::keep(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date)
{
    m_held = false;
    if (!date.isValid())
        return;
    try {
        m_version = db.dataVersion();
    } catch (const db::Error &) {
        return;
    }
    m_db = &db;
    m_kind = kind;
    m_registerId = registerId;
    m_year = date.year();
    m_month = date.month();
    m_held = true;
}

void OpenMonthMemo::saved(const db::Database &db)
{
    if (m_held && m_db == &db)
        m_held = standsAfterOwnCommit(db, m_version);
}

bool ZamknietyRejestr(db::Database &db, RegisterKind kind, std::optional<qint32> registerId, quint8 month, qint16 year,
                      const NumberingReport &report)
{
    if (!registerId)
        return true;
    const RegisterTables &t = registerTables(kind);
    try {
        // A month without documents is open; with documents it is closed when one is.
        return !db.scalar(QStringLiteral("SELECT 1 FROM ") + t.document + QStringLiteral(" WHERE ") + t.key +
                              QStringLiteral(" = ? AND Miesiac = ? AND Rok = ? AND wskzam <> 0 LIMIT 1"),
                          {*registerId, int(month), int(year)})
                    .isNull();
    } catch (const db::Error &e) {
        reportError(report, QStringLiteral("ZamknietyRejestr:") + t.document, e);
        return true;
    }
}

namespace {

QString dayText(const QDate &day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

QDate isoDay(const QVariant &value) { return QDate::fromString(value.toString().left(10), Qt::ISODate); }

// True when the group's table holds an open document in the month: the month was not closed
// as a whole, only some of its days.
bool monthHoldsOpenDocument(db::Database &db, const RegisterTables &t, const QDate &date)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM ") + t.document +
                          QStringLiteral(" WHERE Rok = ? AND Miesiac = ? AND IFNULL(wskzam, 0) = 0 LIMIT 1"),
                      {date.year(), date.month()})
                .isNull();
}

bool dayClosed(db::Database &db, const RegisterTables &t, const QDate &day)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM ") + t.document +
                          QStringLiteral(" WHERE substr(Data, 1, 10) = ? AND wskzam <> 0 LIMIT 1"),
                      {day.toString(Qt::ISODate)})
                .isNull();
}

QString refusedMonth(const QString &subject)
{
    return subject + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

}  // namespace

QString closedPeriodMessage(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                            const QString &subject)
{
    const RegisterTables &t = registerTables(kind);
    try {
        if (!date.isValid() || !monthHoldsOpenDocument(db, t, date))
            return refusedMonth(subject);
        if (dayClosed(db, t, date))
            return subject + QStringLiteral(" należy do zamkniętego dnia ") + dayText(date) +
                   QStringLiteral(". Zapis zabroniony.");
        QDate first;
        QDate last;
        db.forEachRow(QStringLiteral("SELECT MIN(substr(Data, 1, 10)), MAX(substr(Data, 1, 10)) FROM ") + t.document +
                          QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ? AND Rok = ? AND Miesiac = ? AND wskzam <> 0"),
                      {registerId, date.year(), date.month()}, [&](const QList<QVariant> &r) {
                          first = isoDay(r.at(0));
                          last = isoDay(r.at(1));
                          return false;
                      });
        if (!first.isValid())
            return refusedMonth(subject);
        const QString days = first == last ? QString(QStringLiteral("zamknięto dzień ") + dayText(first))
                                           : QString(QStringLiteral("zamknięto dni od ") + dayText(first) +
                                                     QStringLiteral(" do ") + dayText(last));
        return subject + QStringLiteral(" należy do miesiąca, w którym ") + days +
               QStringLiteral(". Zapis zabroniony.");
    } catch (const db::Error &) {
        return refusedMonth(subject);
    }
}

QString closedDocumentMessage(db::Database &db, RegisterKind kind, qint32 registerId, const QString &number,
                              const QString &subject)
{
    const RegisterTables &t = registerTables(kind);
    const QString named = subject + QStringLiteral(" nr ") + number;
    try {
        const QDate day = isoDay(db.scalar(QStringLiteral("SELECT Data FROM ") + t.document + QStringLiteral(" WHERE ") +
                                               t.key + QStringLiteral(" = ? AND Numer = ?"),
                                           {registerId, number}));
        if (day.isValid() && monthHoldsOpenDocument(db, t, day))
            return named + QStringLiteral(" należy do zamkniętego dnia ") + dayText(day) +
                   QStringLiteral(". Zapis zabroniony.");
    } catch (const db::Error &) {
        // Without its day the document is refused all the same, by its month's message.
    }
    return refusedMonth(named);
}

bool documentClosed(db::Database &db, RegisterKind kind, qint32 registerId, const QString &number)
{
    const RegisterTables &t = registerTables(kind);
    return !db.scalar(QStringLiteral("SELECT 1 FROM ") + t.document + QStringLiteral(" WHERE ") + t.key +
                          QStringLiteral(" = ? AND Numer = ? AND wskzam <> 0"),
                      {registerId, number})
                .isNull();
}

bool PustaKartoteka(db::Database &db, RegisterKind kind, std::optional<qint32> registerId, qint32 &count,
                    const NumberingReport &report)
{
    if (!registerId)
        return true;
    const RegisterTables &t = registerTables(kind);
    try {
        const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t.document + QStringLiteral(" WHERE ") +
                                          t.key + QStringLiteral(" = ?"),
                                      {*registerId})
                                .toLongLong();
        count = qint32(qMin<qint64>(rows, std::numeric_limits<qint32>::max()));
        return rows == 0;
    } catch (const db::Error &e) {
        reportError(report, QStringLiteral("ModPrgFun:PustaKartoteka:") + t.document, e);
        return false;
    }
}

bool IstniejaRekordy(db::Database &db, const QString &table, const Conditions &conditions)
{
    // Only names of the program's own table definitions reach the SQL text.
    const db::TableDef *def = schema::catalog().table(table);
    if (!def)
        return false;
    QString sql = QStringLiteral("SELECT 1 FROM \"") + def->name + u'"';
    db::Params params;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const db::ColumnDef *column = def->column(conditions.at(i).first);
        if (!column)
            return false;
        sql += (i == 0 ? QStringLiteral(" WHERE \"") : QStringLiteral(" AND \"")) + column->name + QStringLiteral("\" IS ?");
        params.append(conditions.at(i).second);
    }
    sql += QStringLiteral(" LIMIT 1");
    try {
        return !db.scalar(sql, params).isNull();
    } catch (const db::Error &) {
        return false;
    }
}

bool KluczDokumentu(db::Database &db, RegisterKind kind, std::optional<qint32> registerId, const QString &number,
                    QString &key)
{
    if (!registerId || number.isNull())
        return false;
    const RegisterTables &t = registerTables(kind);
    try {
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Rok, Miesiac FROM ") + t.document +
                                                QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ? AND Numer = ?"),
                                            {*registerId, number}, db::RecordsetType::ForwardOnly);
        if (rs.eof() || rs.field(0).isNull() || rs.field(1).isNull())
            return false;
        // A sequence number beyond five digits has no place in the key: cutting it would put the
        // document among the wrong ones.
        const double sequence = db::val(number).toDouble();
        if (sequence != std::trunc(sequence) || sequence < 0 || sequence > 99999)
            return false;
        const QString candidate = QString::number(rs.field(0).toLongLong()) +
                                  QStringLiteral("0%1").arg(rs.field(1).toLongLong()).right(2) +
                                  QStringLiteral("%1").arg(qint64(sequence), 5, 10, QLatin1Char('0'));
        if (candidate.size() != 11)
            return false;
        key = candidate;
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

NumberTemplateParts NumerSzablonPodziel(const QString &numberTemplate)
{
    NumberTemplateParts parts;
    if (numberTemplate.isEmpty())
        return parts;
    const auto withoutSlashes = [](QString text) { return text.remove(u'/'); };
    const auto isDatePart = [](const QString &part) {
        return part == QStringLiteral("/Rok[2]") || part == QStringLiteral("/Miesiąc") || part == QStringLiteral("/Rok[4]");
    };
    QString rest = QString(numberTemplate).remove(QStringLiteral("Numer")) + u'/';
    for (std::optional<QString> *slot : {&parts.second, &parts.third}) {
        const qsizetype slash = rest.indexOf(u'/', 1);
        if (slash < 0) {
            parts.text = withoutSlashes(rest);
            return parts;
        }
        const QString part = rest.left(slash);
        if (!isDatePart(part)) {
            parts.text = withoutSlashes(part);
            return parts;
        }
        *slot = part;
        rest = rest.mid(slash);
    }
    if (const QString text = withoutSlashes(rest); !text.isEmpty())
        parts.text = text;
    return parts;
}

QString NumerSzablonZloz(const QString &first, const QString &second, const QString &third, const QString &text)
{
    QString numberTemplate = first + second + third + u'/' + text;
    numberTemplate.replace(QStringLiteral("//"), QStringLiteral("/"));
    numberTemplate.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (numberTemplate.endsWith(u'/'))
        numberTemplate.chop(1);
    return numberTemplate;
}

QString NumerOstatniKartoteki(db::Database &db, RegisterKind kind, qint32 registerId, QDate &lastDate,
                              const NumberingReport &report)
{
    const RegisterTables &t = registerTables(kind);
    try {
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Numer, ") + t.dateColumn + QStringLiteral(" FROM ") +
                                                t.document + QStringLiteral(" WHERE ") + t.key +
                                                QStringLiteral(" = ? ORDER BY Rok DESC, Miesiac DESC, ") + t.numberValue +
                                                QStringLiteral(" DESC LIMIT 1"),
                                            {registerId}, db::RecordsetType::ForwardOnly);
        if (rs.eof()) {
            lastDate = kNoDocumentDate;
            return {};
        }
        lastDate = rs.field(1).toDate();
        return rs.field(0).toString();
    } catch (const db::Error &e) {
        reportError(report, lastNumberProcedure(QStringLiteral("NumerOstatniKartoteki"), t), e);
        return {};
    }
}

}  // namespace kv::shell
