/*
 * Turns a delimited text file of contractors into new rows of swkon in two stages. importFileLines
 * and Symulacja split the file into ImportRow values, cleaned and cut by the lengths written in
 * the column headers. ImportKontrahentow then builds a record from each row, sets aside those the
 * field checks refuse and inserts the rest in one transaction. The stages share only the row list
 * the caller keeps between them, and rows and messages carry file line numbers so that the user
 * can find the source line.
 */
#include "admin/contractorimport.h"

#include "contractors/contractor_store.h"
#include "core/errorreport.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ini/inifile.h"

#include <QTime>

#include <algorithm>
#include <exception>

namespace kv::admin {

namespace {

// The most line numbers a message lists; the rest are counted.
constexpr int kListedLines = 30;

// With 35 items the text holds the first 30, then the separator and "... i jeszcze 5"; with
// exactly 30 nothing is added.
QString listedLines(const QStringList &items, const QString &separator)
{
    QString text = items.mid(0, kListedLines).join(separator);
    if (items.size() > kListedLines)
        text += separator + QStringLiteral("... i jeszcze ") + QString::number(items.size() - kListedLines);
    return text;
}

// A grid row into the contractor record every write of a contractor starts from.
contractors::ContractorRecord recordOf(const ImportRow &row, const ImportParameters &params)
{
    // A row with fewer cells gives empty text for the missing columns instead of reading past the
    // list. The positions below follow the order of contractorImportColumns, so a column moved
    // there must move here too.
    const auto cell = [&row](int column) { return column < row.cells.size() ? row.cells.at(column) : QString(); };
    contractors::ContractorRecord r;
    r.aktywny = true;
    r.indgko = params.indgko;
    r.indfpl = params.indfpl;
    r.symIde = params.symIde;
    r.nazwa = cell(0);
    r.skrot = cell(1);
    r.symbol = cell(2);
    r.kod = cell(3);
    r.miejscowosc = cell(4);
    r.ulica = cell(5);
    r.nrdomu = cell(6);
    r.numIde = cell(7);
    r.telefon = cell(8);
    r.faks = cell(9);
    r.bank = cell(10);
    r.rachunek = cell(11);
    r.terDni = cell(12);
    r.email = cell(13);
    r.www = cell(14);
    r.uwagi = cell(15);
    r.numZew = cell(16);
    r.terPlat = QStringLiteral("[data]");
    return r;
}

bool noValue(const QVariant &value)
{
    // The text test also catches a valid variant that holds an empty string. A number 0 has the
    // text "0" and counts as a value.
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

}  // namespace

// The number in brackets is data, not just a caption: ImportKomorki cuts each cell to it. The list
// must keep kImportColumns entries, since Symulacja indexes it up to that count.
QList<ImportColumn> contractorImportColumns()
{
    return {
        {QStringLiteral("A.Nazwa kontrahenta* [255]"), 2100},
        {QStringLiteral("B.Skrót nazwy [60]"), 1400},
        {QStringLiteral("C.Symbol [10]"), 1200},
        {QStringLiteral("D.Kod pocztowy [10]"), 1500},
        {QStringLiteral("E.Miejscowość [40]"), 1500},
        {QStringLiteral("F.Ulica [40]"), 1500},
        {QStringLiteral("G.Nr domu/lokalu [15]"), 1000},
        {QStringLiteral("H.NIP/Regon/Pesel [20]"), 2000},
        {QStringLiteral("I.Telefon [150]"), 1200},
        {QStringLiteral("J.Faks [50]"), 800},
        {QStringLiteral("K.Nazwa banku [60]"), 1500},
        {QStringLiteral("L.Nr rachunku [60]"), 1500},
        {QStringLiteral("M.Odroczenie terminu płatności, w dniach [3]"), 3000},
        {QStringLiteral("N.Email kontrahenta [255]"), 1500},
        {QStringLiteral("O.Adres www kontrahenta [255]"), 2000},
        {QStringLiteral("P.Uwagi [255]"), 2000},
        {QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"), 2800},
    };
}

int importMaxLength(const QString &header)
{
    const qsizetype open = header.indexOf(u'[');
    const qsizetype close = header.indexOf(u']');
    if (open < 0 || close <= open)
        return 0;
    // For "B.Skrót nazwy [60]" the brackets stand at 14 and 17, so two characters from 15 are
    // taken, giving 60. Text that is no number gives 0.
    return header.mid(open + 1, close - open - 1).trimmed().toInt();
}

QString ImportKomorki(const QString &header, const QString &text)
{
    // The opening quote goes before the cut so that it does not use up the length. With a limit of
    // 10, "ABC" in quotes becomes ABC, while a quoted ABCDEFGHIJKL becomes ABCDEFGHIJ, its closing
    // quote lost in the cut.
    QString cell = text.startsWith(u'"') ? text.mid(1) : text;
    // A header without a length gives 0 here, which empties the cell.
    cell.truncate(importMaxLength(header));
    if (cell.endsWith(u'"'))
        cell.chop(1);
    return cell;
}

QStringList importFileLines(const QByteArray &bytes)
{
    // The bytes "a\r\nb\r\n" split into "a\r", "b\r" and an empty piece, and end as "a" and "b".
    // Only one empty piece is removed at the end, so blank lines inside the file keep their place
    // and the line numbers stay those of the file. An empty file gives no lines.
    QStringList lines = ini::decodeText(bytes).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // The line break closing the last line opens no line of its own.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

SimulationResult Symulacja(const QStringList &lines, const QString &separator, const SimulationHooks &hooks)
{
    SimulationResult result;
    const QList<ImportColumn> columns = contractorImportColumns();
    // The difference test needs column Q before the row is built, so its header is kept at hand.
    const QString &numberHeader = columns.at(kImportColumns - 1).header;
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        const QString &line = lines.at(i);
        const QStringList fields = line.split(separator, Qt::KeepEmptyParts);
        // One field means that the separator did not occur. Such a line is reported only when it
        // holds more than white space.
        if (fields.size() < 2) {
            if (!line.trimmed().isEmpty())
                result.linesWithoutSeparator.append(i + 1);
        } else {
            // A line of 5 fields gives 5 and a line of 20 gives 17. Only a line that reaches
            // column Q has an external number; a shorter one is tested with an empty one.
            const int used = std::min(int(fields.size()), kImportColumns);
            const QString number = used == kImportColumns ? ImportKomorki(numberHeader, fields.at(kImportColumns - 1)) : QString();
            if (!hooks.SprawdzRoznice || hooks.SprawdzRoznice(number)) {
                ImportRow row;
                // The row number counts accepted rows and the line number counts file lines, so
                // they drift apart once a line is skipped.
                row.number = result.rows + 1;
                row.line = i + 1;
                row.used = used;
                row.cells.reserve(kImportColumns);
                // The list is filled up to 17 cells whatever the line gave.
                for (int c = 0; c < kImportColumns; ++c)
                    row.cells.append(c < used ? ImportKomorki(columns.at(c).header, fields.at(c)) : QString());
                ++result.rows;
                if (hooks.rowAdded)
                    hooks.rowAdded(row);
            }
        }
        // Asked for skipped lines too, so the progress reaches the total. A stop returns what was
        // gathered so far, with `complete` still false.
        if (hooks.afterLine && hooks.afterLine(i + 1, total))
            return result;
    }
    result.complete = true;
    return result;
}

QString linesWithoutSeparatorMessage(const QList<int> &lines)
{
    if (lines.isEmpty())
        return {};
    QStringList numbers;
    for (int line : lines)
        numbers.append(QString::number(line));
    return QStringLiteral("Wiersze pliku bez separatora danych zostały pominięte. Numery wierszy: ")
        + listedLines(numbers, QStringLiteral(", ")) + u'.';
}

// Only stored contractors are compared, not the other lines of the file.
bool SprawdzRoznice(db::Database &database, const QString &number)
{
    if (number.isEmpty())
        return true;
    // The equality on the bare column lets the search use the index of NumZew.
    return !database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE NumZew = ?)"), {number}).toBool();
}

QString importNoGroupMessage()
{
    return QStringLiteral(
        "Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj parametry w odpowiednim słowniku.");
}

QString importSuccessMessage() { return QStringLiteral("Dane zostały poprawnie zaimportowane."); }

QString importRefusedMessage(int stored, const QList<ImportRefusal> &refused)
{
    QStringList items;
    for (const ImportRefusal &r : refused)
        items.append(QStringLiteral("wiersz pliku ") + QString::number(r.line) + QStringLiteral(": pole [") + r.field
                     + QStringLiteral("] bez danych"));
    return QStringLiteral("Zaimportowano rekordów: ") + QString::number(stored)
        + QStringLiteral(". Pominięto rekordy, których dane nie przeszły kontroli (") + QString::number(refused.size())
        + QStringLiteral("):\n") + listedLines(items, QStringLiteral("\n"));
}

ImportResult ImportKontrahentow(db::Database &database, const QList<ImportRow> &rows, const ImportParameters &params)
{
    ImportResult result;
    if (noValue(params.indgko)) {
        result.outcome = ImportResult::Outcome::NoGroup;
        return result;
    }
    // The parameters are converted once for all rows. The values follow the field order of
    // ImportParameters; the callback stays empty here because the calls below use the one in
    // `params`.
    const ImportParameters fixed{params.indgko, lists::TextToRst(params.indfpl), lists::TextToRst(params.symIde),
                                 params.usun, params.userSymbol, params.today, {}};
    const QString stamp = QDateTime(params.today, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int total = int(rows.size());
    // Points into `rows` at the row being worked on, for the error text. It is null in steps that
    // belong to no single row, which are reported as record 0.
    const ImportRow *inHand = nullptr;
    try {
        // Every row is checked before anything is written.
        QList<lists::FieldValues> records;
        QList<const ImportRow *> accepted;
        records.reserve(total);
        accepted.reserve(total);
        const db::Catalog *catalog = database.catalog();
        for (const ImportRow &row : rows) {
            inHand = &row;
            lists::FieldValues fields = contractors::contractorFields(recordOf(row, fixed), fixed.userSymbol, stamp);
            // Without a catalog the check is skipped and no row is refused.
            if (catalog != nullptr) {
                if (const auto problem = lists::RstCheckField(*catalog, QStringLiteral("SWKON"), fields)) {
                    result.refused.append({row.line, problem->field});
                    continue;
                }
            }
            // Both lists grow together, so the same index means the same row in each, even after
            // refusals.
            records.append(std::move(fields));
            accepted.append(&row);
        }
        inHand = nullptr;
        db::Transaction transaction(database);
        // The deletion shares the transaction with the inserts, so a failed insert cannot leave
        // the table emptied.
        if (params.usun)
            database.execute(QStringLiteral("DELETE FROM swkon"));
        for (qsizetype i = 0; i < records.size(); ++i) {
            inHand = accepted.at(i);
            contractors::insertContractor(database, records.at(i));
            // Called after rows 500, 1000 and so on. For 1200 records the last call, with 1200,
            // comes only after the commit.
            if (params.progress && (i % 500 == 499))
                params.progress(int(i + 1), int(records.size()));
        }
        inHand = nullptr;
        transaction.commit();
        result.stored = int(records.size());
        if (params.progress)
            params.progress(result.stored, result.stored);
        result.outcome = ImportResult::Outcome::Stored;
    } catch (const std::exception &) {
        QString name = QStringLiteral("Błąd importu danych, rekord: ") + QString::number(inHand ? inHand->number : 0);
        if (inHand)
            name += QStringLiteral(", wiersz pliku: ") + QString::number(inHand->line);
        core::ErrorShow(name);
        // Drops the refusals gathered so far as well; a fresh result has the outcome Failed and 0
        // stored.
        result = ImportResult{};
    }
    return result;
}

}  // namespace kv::admin
