/*
 * Imports contractors from a text file in two passes. Symulacja reads the file record by record,
 * sorts out lines it cannot use, cuts the fields to 17 cells and hands each row to a hook;
 * SimulatedRows keeps such rows in a pair of temporary files, so that a grid can page through them
 * and the import can stream them. ImportKontrahentow then writes those rows to swkon in one
 * transaction. The line lists gathered in SimulationResult feed the messages shown after either
 * pass, and the encoding notes explain in which character set the file was read and why.
 */
#include "admin/contractor_import.h"

#include "contractors/contractor_store.h"
#include "core/error_report.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/db/own_files.h"
#include "platform/db/statement.h"

#include <QTemporaryFile>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace kv::admin {

namespace {

// The most line numbers a message lists; the rest are counted.
constexpr int kListedLines = 30;
// Rows of the simulation read back together for the grid, and how many such pages stay read.
constexpr int kPageRows = 64;
// A page holds up to 64 rows, so at most 512 rows stay in memory for the grid.
constexpr std::size_t kPagesKept = 8;
// What the import reads of the simulated rows at a time.
constexpr qsizetype kReadChunk = 1 << 20;


// The contractor field of each column, A to Q.
const std::array<QString, kImportColumns> kCellFields = {
    QStringLiteral("nazwa"),    QStringLiteral("Skrot"),   QStringLiteral("symbol"),   QStringLiteral("Kod"),
    QStringLiteral("Miejscowosc"), QStringLiteral("Ulica"), QStringLiteral("Nrdomu"),  QStringLiteral("NumIde"),
    QStringLiteral("Telefon"),  QStringLiteral("Faks"),    QStringLiteral("Bank"),     QStringLiteral("Rachunek"),
    QStringLiteral("TerDni"),   QStringLiteral("Email"),   QStringLiteral("Www"),      QStringLiteral("Uwagi"),
    QStringLiteral("NumZew"),
};
constexpr int kDaysColumn = 12;  // M: the payment term's days, a number

// Lists the lines kept in `first` and counts the others: with 35 lines it gives 30 numbers and
// then "... i jeszcze 5".
QString listedLines(const ListedLines &lines, const QString &separator)
{
    QStringList items;
    for (int line : lines.first)
        items.append(QString::number(line));
    QString text = items.join(separator);
    if (lines.count > lines.first.size())
        text += separator + QStringLiteral("... i jeszcze ") + QString::number(lines.count - lines.first.size());
    return text;
}

// The rows the field checks refused, each with its line of the file.
QString refusedRows(const QList<ImportRefusal> &refused, int refusedCount)
{
    QStringList items;
    for (const ImportRefusal &r : refused)
        items.append(QStringLiteral("wiersz pliku ") + QString::number(r.line) + QStringLiteral(": pole [") + r.field
                     + QStringLiteral("] bez danych"));
    QString list = items.join(u'\n');
    // ImportKontrahentow keeps only the first 30 refusals but counts them all, so the difference
    // is what the list leaves out.
    if (refusedCount > refused.size())
        list += QStringLiteral("\n... i jeszcze ") + QString::number(refusedCount - refused.size());
    return QStringLiteral("Pominięto rekordy, których dane nie przeszły kontroli (") + QString::number(refusedCount)
           + QStringLiteral("):\n") + list;
}

// A field as it goes into its cell: one that stood in quotes has lost them already and is only
// cut to the column's length.
QString cellOf(const QString &header, const ImportField &field)
{
    // ImportKomorki would take a quote mark that belongs to the text of a quoted field for a
    // wrapping one, so such a field does not go through it.
    return field.quoted ? field.text.left(importMaxLength(header)) : ImportKomorki(header, field.text);
}

bool noValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// Writes in the machine's own byte order, as take() reads it back; the files are temporary and are
// read by the same program.
void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    std::memcpy(bytes, &value, 2);
    out.append(bytes, 2);
}

// Copies instead of casting, since the values may stand at unaligned addresses, and moves `at`
// past them. It does not check the bounds; parseRow does so before each call.
template <typename T>
T take(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// One stored row: its line, the fields used and the cells, from the bytes after its length.
SimulatedRows::Cells parseRow(QByteArrayView payload)
{
    SimulatedRows::Cells row;
    const char *at = payload.data();
    const char *end = at + payload.size();
    // The payload is 4 bytes of line number, 1 byte of fields used, then for each of 17 cells a
    // 2-byte length and that many bytes of UTF-8. The smallest one, with no text, has 5 + 17 * 2 =
    // 39 bytes. A payload that ends before its lengths say is refused by an exception.
    if (payload.size() < 5)
        throw std::runtime_error("simulated row cut short");
    row.line = int(take<quint32>(at));
    ++at;  // the fields used
    for (QByteArrayView &cell : row.cells) {
        if (end - at < 2)
            throw std::runtime_error("simulated row cut short");
        const quint16 length = take<quint16>(at);
        if (end - at < length)
            throw std::runtime_error("simulated row cut short");
        // The cell is a view into the payload, not a copy: it lives only as long as the bytes the
        // caller passed.
        cell = QByteArrayView(at, length);
        at += length;
    }
    return row;
}

ImportRow rowOf(QByteArrayView payload, int number)
{
    const SimulatedRows::Cells cells = parseRow(payload);
    ImportRow row;
    row.number = number;
    row.line = cells.line;
    // Byte 4 follows the 4-byte line number; parseRow has already made sure that it exists.
    row.used = static_cast<unsigned char>(payload.at(4));
    row.cells.reserve(kImportColumns);
    for (const QByteArrayView cell : cells.cells)
        row.cells.append(QString::fromUtf8(cell));
    return row;
}

void readExactly(QFile &file, qint64 position, char *into, qint64 size)
{
    if (!file.seek(position) || file.read(into, size) != size)
        throw std::runtime_error("simulated rows unreadable");
}

// The single-byte page other than `page`.
ImportEncoding otherPage(ImportEncoding page)
{
    // Any encoding other than ISO-8859-2 gives ISO-8859-2, UTF-8 and UTF-16 included; namedLines
    // calls it for whatever encoding was read.
    return page == ImportEncoding::Iso88592 ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592;
}

// Deletes the contractors that no document and no representative refers to; gives how many
// stayed.
int deleteUnusedContractors(db::Database &database)
{
    QStringList sources;
    QStringList tables = contractors::tablesReferringToContractors(database);
    tables << QStringLiteral("swpko");
    for (const QString &table : tables) {
        // A table the database does not have would make the whole statement fail, so it is left
        // out. The NULLs have to go too: in SQL one NULL in the list keeps NOT IN from being true
        // for any row, and nothing would be deleted.
        if (database.tableExists(table))
            sources << QStringLiteral("SELECT Indkon FROM %1 WHERE Indkon IS NOT NULL").arg(table);
    }
    // The count is taken before the delete, so 100 contractors with 60 deleted give 40 kept.
    const qint64 before = database.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong();
    // The ids in use are gathered once; a NOT EXISTS per contractor would scan the documents.
    const int deleted = database.execute(
        sources.isEmpty() ? QStringLiteral("DELETE FROM swkon")
                          : QStringLiteral("DELETE FROM swkon WHERE indkon NOT IN (") + sources.join(QStringLiteral(" UNION "))
                + u')');
    return int(before - deleted);
}

}  // namespace

QList<ImportColumn> contractorImportColumns()
{
    // The order has to match kCellFields, since both are indexed by column number. The number in
    // brackets is more than a label: importMaxLength reads it, and the cell is cut to that many
    // characters.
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
    // "C.Symbol [10]" gives 10. A header without a bracketed number gives 0, which makes a cell
    // cut to it empty.
    const qsizetype open = header.indexOf(u'[');
    const qsizetype close = header.indexOf(u']');
    if (open < 0 || close <= open)
        return 0;
    return header.mid(open + 1, close - open - 1).trimmed().toInt();
}

QString ImportKomorki(const QString &header, const QString &text)
{
    // The opening quote goes before the cut, so it does not use up a character; the closing one is
    // looked for after it. With a limit of 10, `"ABCDEFGHIJ"` becomes `ABCDEFGHIJ"`, then is cut
    // to `ABCDEFGHIJ`, with no quote left to drop.
    QString cell = text.startsWith(u'"') ? text.mid(1) : text;
    cell.truncate(importMaxLength(header));
    if (cell.endsWith(u'"'))
        cell.chop(1);
    return cell;
}

void ListedLines::add(int line)
{
    // `first` stops growing at 30 while `count` goes on, so the memory stays bounded however many
    // lines are named.
    if (first.size() < kListedLines)
        first.append(line);
    ++count;
}

// ---- the simulated rows ----

struct SimulatedRows::Page {
    // Index of the page's first row, counted from 0 and a multiple of 64.
    int first = 0;
    std::vector<ImportRow> rows;
};

// Makes no file; the first append() does, so an empty set never touches the folder.
SimulatedRows::SimulatedRows(const QString &folder) : m_folder(folder) {}

SimulatedRows::~SimulatedRows() = default;

void SimulatedRows::clear()
{
    // Dropping a QTemporaryFile deletes its file. The cached pages go too, or at() could answer
    // with rows of the former simulation.
    m_data.reset();
    m_index.reset();
    m_count = 0;
    m_dataSize = 0;
    m_pages.clear();
}

void SimulatedRows::append(const ImportRow &row)
{
    if (!m_data) {
        // Made for the user alone, and looked at before anything is written into it: the files
        // are made new there under names of their own.
        const db::OwnFolder folder = db::OwnFolder::open(m_folder, db::OwnFolder::Mode::Private);
        if (!folder.isOpen())
            throw FolderRefused(folder.refusal());
        const QString pattern = folder.filePath(QStringLiteral("import-XXXXXX.tmp"));
        // Both files are opened before either becomes a member, so a failure leaves the object
        // empty and the next append() starts afresh.
        auto data = std::make_unique<QTemporaryFile>(pattern);
        auto index = std::make_unique<QTemporaryFile>(pattern);
        if (!data->open() || !index->open())
            throw std::runtime_error("simulated rows cannot be kept");
        m_data = std::move(data);
        m_index = std::move(index);
    }
    m_record.clear();
    putU32(m_record, 0);  // the length, filled in below
    putU32(m_record, quint32(row.line));
    m_record.append(char(std::clamp(row.used, 0, kImportColumns)));
    for (int c = 0; c < kImportColumns; ++c) {
        // A row with fewer cells is filled up with empty ones, since parseRow expects exactly 17.
        // Lengths are 16-bit, so a cell's bytes end at 65535; the widest column, 255 characters,
        // needs at most 765 in UTF-8.
        const QByteArray cell = c < row.cells.size() ? row.cells.at(c).toUtf8() : QByteArray();
        const quint16 length = quint16(std::min<qsizetype>(cell.size(), 0xFFFF));
        putU16(m_record, length);
        m_record.append(cell.constData(), length);
    }
    // The stored length leaves out its own 4 bytes: a row with no text takes 43 bytes and stores
    // 39.
    const quint32 payload = quint32(m_record.size() - 4);
    std::memcpy(m_record.data(), &payload, 4);
    // Reading the rows back moves the files' positions.
    if (m_data->pos() != m_dataSize)
        m_data->seek(m_dataSize);
    if (m_index->pos() != qint64(m_count) * 8)
        m_index->seek(qint64(m_count) * 8);
    // The index holds an 8-byte start offset for each row. Size and count move on only after both
    // writes succeeded, so a failed append is not counted and the next one seeks back and writes
    // over its remains.
    const qint64 offset = m_dataSize;
    if (m_data->write(m_record) != m_record.size() || m_index->write(reinterpret_cast<const char *>(&offset), 8) != 8)
        throw std::runtime_error("simulated rows cannot be kept");
    m_dataSize += m_record.size();
    ++m_count;
}

void SimulatedRows::flush() const
{
    if (m_data) {
        m_data->flush();
        m_index->flush();
    }
}

qint64 SimulatedRows::offsetOf(int index) const
{
    // The row after the last has no index entry; its start is the end of the data. at() needs this
    // as the end of the last page.
    if (index >= m_count)
        return m_dataSize;
    qint64 offset = 0;
    readExactly(*m_index, qint64(index) * 8, reinterpret_cast<char *>(&offset), 8);
    return offset;
}

ImportRow SimulatedRows::at(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    // Index 130 belongs to the page that starts at 128 and runs to 191, or to the last row if that
    // comes first.
    const int first = index - index % kPageRows;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        const Page &page = **it;
        // A page read while rows were still being added may be short. With 70 rows the second page
        // holds 64 to 69; once row 70 exists, the size test fails for it and the page is read
        // anew.
        if (page.first == first && index < page.first + int(page.rows.size()))
            return page.rows[std::size_t(index - first)];
    }
    try {
        flush();
        auto page = std::make_shared<Page>();
        page->first = first;
        const int last = std::min(first + kPageRows, m_count);
        // The whole page comes in one read, from its first row's offset to the start of the row
        // after its last.
        const qint64 begin = offsetOf(first);
        const qint64 end = offsetOf(last);
        QByteArray bytes(end - begin, Qt::Uninitialized);
        readExactly(*m_data, begin, bytes.data(), bytes.size());
        qsizetype at = 0;
        for (int i = first; i < last; ++i) {
            quint32 length = 0;
            if (bytes.size() - at < 4)
                throw std::runtime_error("simulated row cut short");
            std::memcpy(&length, bytes.constData() + at, 4);
            if (bytes.size() - at - 4 < qsizetype(length))
                throw std::runtime_error("simulated row cut short");
            // The row's number counts from 1, the index from 0.
            page->rows.push_back(rowOf(QByteArrayView(bytes).sliced(at + 4, length), i + 1));
            at += 4 + length;
        }
        // Takes out a short version of this page before the fuller one is added. At eight pages
        // the one read longest ago goes, whether or not it was used since.
        std::erase_if(m_pages, [first](const auto &p) { return p->first == first; });
        if (m_pages.size() >= kPagesKept)
            m_pages.erase(m_pages.begin());
        m_pages.push_back(page);
        return page->rows[std::size_t(index - first)];
    } catch (const std::exception &) {
        // A failed read gives an empty row instead of an exception; forEach(), which the import
        // uses, throws, so that no row goes missing unnoticed.
        return {};
    }
}

void SimulatedRows::forEach(const std::function<bool(const Cells &row)> &row) const
{
    if (m_count == 0)
        return;
    // The rows are read through a second handle on the same file, so what m_data still buffers
    // must be written out first. In return the positions append() relies on stay as they are.
    flush();
    QFile file(m_data->fileName());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("simulated rows unreadable");
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    qsizetype begin = 0;
    qsizetype end = 0;
    // Makes `need` bytes from `begin` stand in the buffer.
    const auto ensure = [&](qsizetype need) {
        // Moves the unread rest to the front and fills up behind it, growing the buffer for a row
        // longer than it. `begin` may change here, so it has to be read again after each call.
        if (end - begin >= need)
            return;
        std::memmove(buffer.data(), buffer.constData() + begin, std::size_t(end - begin));
        end -= begin;
        begin = 0;
        if (need > buffer.size())
            buffer.resize(need);
        while (end < need) {
            const qint64 got = file.read(buffer.data() + end, buffer.size() - end);
            if (got <= 0)
                throw std::runtime_error("simulated row cut short");
            end += got;
        }
    };
    for (int number = 1; number <= m_count; ++number) {
        ensure(4);
        quint32 length = 0;
        std::memcpy(&length, buffer.constData() + begin, 4);
        ensure(4 + qsizetype(length));
        // The cells point into the buffer, which the next ensure() may overwrite or move; the
        // callback must be done with them when it returns. Returning false ends the walk.
        Cells cells = parseRow(QByteArrayView(buffer).sliced(begin + 4, length));
        cells.number = number;
        begin += 4 + length;
        if (!row(cells))
            return;
    }
}

// ---- the simulation ----

SimulationResult Symulacja(QIODevice &file, ImportEncoding encoding, const QString &separator,
                           const SimulationHooks &hooks, const ImportEncodingFound *found)
{
    SimulationResult result;
    const QList<ImportColumn> columns = contractorImportColumns();
    const QString &numberHeader = columns.at(kImportColumns - 1).header;
    // Stops before any line is read: `complete` stays false and the message asks for another
    // encoding.
    if ((encoding == ImportEncoding::Utf16Le || encoding == ImportEncoding::Utf16Be) && !readsAsUtf16(file, encoding)) {
        result.notUtf16 = true;
        return result;
    }
    // Read as UTF-8, the lines that are not are read in the page the file tells.
    std::optional<ImportEncodingFound> judged;
    if (!found && encoding == ImportEncoding::Utf8)
        judged = findImportEncoding(file);
    // What the caller already found goes first; otherwise the file is judged here, for UTF-8 only.
    // For the other encodings without `found` the reader gets a null pointer and result.page keeps
    // its default.
    const ImportEncodingFound *told = found ? found : judged ? &*judged : nullptr;
    if (told)
        result.page = told->page;
    ImportRecordReader reader(file, encoding, separator, told);
    ImportRecord record;
    result.noData = true;
    while (reader.next(record)) {
        // Turns false at the first line with text and stays so. An overlong line counts as data,
        // though its text is not looked at.
        result.noData = result.noData && !record.tooLong && record.text.trimmed().isEmpty();
        // A line that cannot be what the file holds is left out and named.
        if (record.tooLong) {
            // The first reason that fits names the line, so a line left out by these tests is in
            // one list only.
            result.tooLong.add(record.line);
        } else if (record.unreadable) {
            result.unreadable.add(record.line);
        } else if (record.otherOrder) {
            result.otherOrder.add(record.line);
        } else if (record.control) {
            result.control.add(record.line);
            // One such line is enough; later ones cannot clear it. It adds the advice about UTF-16
            // to the message.
            result.zeroBytes |= record.zeroBytes;
        } else {
            // Every other line is read in the encoding, and named where the reading may show it
            // otherwise than written.
            if (record.notUtf8)
                result.notUtf8.add(record.line);
            else if (record.looksUtf8)
                result.looksUtf8.add(record.line);
            else if (record.otherPage)
                result.otherPage.add(record.line);
            // This mark and the two after it are independent of the encoding doubt above and of
            // each other, so one line may be named several times.
            if (record.noCharacter)
                result.noCharacter.add(record.line);
            if (record.substitute)
                result.substituted.add(record.line);
            if (record.unclosed)
                result.unclosedQuote.add(record.line);
            const QList<ImportField> fields = splitImportFields(record.text, separator);
            // Fewer than two fields means that the separator was not found; a blank line is passed
            // over without being named.
            if (fields.size() < 2) {
                if (!record.text.trimmed().isEmpty())
                    result.withoutSeparator.add(record.line);
            } else {
                const int used = std::min(int(fields.size()), kImportColumns);
                // Only a line that fills all 17 columns has an outside number; fields past the
                // 17th are dropped. The number is cut as it will be stored before the hook gets
                // it, since a longer one could miss its shortened twin in the table.
                const QString number = used == kImportColumns ? cellOf(numberHeader, fields.at(kImportColumns - 1)) : QString();
                if (!hooks.SprawdzRoznice || hooks.SprawdzRoznice(number)) {
                    ImportRow row;
                    row.number = result.rows + 1;
                    row.line = record.line;
                    row.used = used;
                    row.cells.reserve(kImportColumns);
                    for (int c = 0; c < kImportColumns; ++c)
                        row.cells.append(c < used ? cellOf(columns.at(c).header, fields.at(c)) : QString());
                    ++result.rows;
                    if (hooks.rowAdded)
                        hooks.rowAdded(row);
                }
            }
        }
        // Set on each round, so that a stopped simulation reports the mark as well. The stray
        // byte, the end mark's line and the lines after it are filled only when the file was read
        // to its end, as is `complete`.
        result.strayMark = reader.strayMark();
        if (hooks.afterLine && hooks.afterLine(reader.lineNumber(), reader.bytesRead()))
            return result;
    }
    result.strayByte = reader.strayByte();
    result.markLine = reader.markLine();
    if (result.markLine > 0)
        result.afterMark = reader.linesAfterMark();
    result.complete = true;
    return result;
}

namespace {

// The named lines of a simulation: what each kind is, as the messages after the simulation and
// after the import say it.
struct NamedLines {
    // Points into the SimulationResult, which must outlive the list.
    const ListedLines *lines;
    QString simulated;  // after the simulation: a sentence, the numbers follow
    QString imported;   // after the import: what the lines are, their count and numbers follow
};

QList<NamedLines> namedLines(const SimulationResult &r, ImportEncoding encoding)
{
    const QString name = importEncodingName(encoding);
    const QString page = importEncodingName(r.page);
    const QString other = importEncodingName(otherPage(encoding));
    return {
        {&r.notUtf8,
         QStringLiteral("Wiersze pliku nie są zapisane w kodowaniu UTF-8 (są uszkodzone albo zapisane w innym "
                        "kodowaniu): odczytano je w kodowaniu ")
             + page + QStringLiteral("; sprawdź je w tablicy symulacji."),
         QStringLiteral("odczytane w kodowaniu ") + page + QStringLiteral(", bo nie są zapisane w UTF-8")},
        {&r.looksUtf8,
         QStringLiteral("Wiersze pliku wyglądają na zapisane w kodowaniu UTF-8, a odczytano je w kodowaniu ") + name
             + QStringLiteral(": ich litery mogą być zniekształcone."),
         QStringLiteral("odczytane w kodowaniu ") + name + QStringLiteral(", choć wyglądają na zapisane w UTF-8")},
        {&r.otherPage,
         QStringLiteral("Wiersze pliku wyglądają na zapisane w kodowaniu ") + other
             + QStringLiteral(", a odczytano je w kodowaniu ") + name + QStringLiteral(": ich litery mogą być zniekształcone."),
         QStringLiteral("odczytane w kodowaniu ") + name + QStringLiteral(", choć wyglądają na zapisane w ") + other},
        {&r.noCharacter,
         QStringLiteral("Wiersze pliku mają bajty, które w kodowaniu ") + name
             + QStringLiteral(" nie są żadnym znakiem: odczytano je jako „\uFFFD”."),
         QStringLiteral("z bajtami, które w kodowaniu ") + name + QStringLiteral(" nie są żadnym znakiem (zapisane jako „\uFFFD”)")},
        {&r.substituted,
         QStringLiteral("Wiersze pliku mają w środku znak Ctrl-Z (0x1A), który stare programy wpisywały w miejsce "
                        "znaku, którego nie umiały zapisać: odczytano go jako „\uFFFD”."),
         QStringLiteral("ze znakiem Ctrl-Z w środku (zapisanym jako „\uFFFD”)")},
    };
}

}  // namespace

QString skippedLinesMessage(const SimulationResult &result, ImportEncoding encoding)
{
    QStringList parts;
    const QString numbers = QStringLiteral(" Numery wierszy: ");
    if (result.notUtf16)
        parts << QStringLiteral("Plik nie jest zapisany w kodowaniu ") + importEncodingName(encoding)
                     + QStringLiteral(
                         ": nie ma w nim końców wierszy tego kodowania, są za to końce wierszy tekstu 8-bitowego. "
                         "Wybierz inne kodowanie i powtórz symulację.");
    // Said only after a full pass: a stopped one may have met nothing but blank first lines.
    if (result.noData && result.complete)
        parts << QStringLiteral("Plik importu nie zawiera danych.");
    if (result.strayMark)
        parts << QStringLiteral(
                     "Plik zaczyna się znacznikiem kodowania UTF-16, choć nie jest w nim zapisany: znacznik "
                     "pominięto, a plik odczytano w kodowaniu ")
                     + importEncodingName(encoding) + u'.';
    if (result.strayByte)
        parts << QStringLiteral("Plik zaczyna się bajtem zerowym przed znacznikiem kodowania ")
                     + importEncodingName(encoding) + QStringLiteral(": bajt pominięto.");
    for (const NamedLines &named : namedLines(result, encoding)) {
        if (!named.lines->isEmpty())
            parts << named.simulated + numbers + listedLines(*named.lines, QStringLiteral(", ")) + u'.';
    }
    if (result.markLine > 0 && result.afterMark > 0)
        parts << QStringLiteral("Znak końca pliku (Ctrl-Z) na początku wiersza ") + QString::number(result.markLine)
                     + QStringLiteral(" kończy plik: wierszy po nim nie odczytano (") + QString::number(result.afterMark)
                     + QStringLiteral(").");
    if (!result.withoutSeparator.isEmpty())
        parts << QStringLiteral("Wiersze pliku bez separatora danych zostały pominięte.") + numbers
                + listedLines(result.withoutSeparator, QStringLiteral(", ")) + u'.';
    if (!result.unreadable.isEmpty())
        parts << QStringLiteral("Wiersze pliku ze znakami spoza kodowania ") + importEncodingName(encoding)
                + QStringLiteral(" zostały pominięte.") + numbers + listedLines(result.unreadable, QStringLiteral(", "))
                + u'.';
    if (!result.otherOrder.isEmpty())
        parts << QStringLiteral("Wiersze pliku czytane w kodowaniu ") + importEncodingName(encoding)
                     + QStringLiteral(
                         " mają znaki pisma, którego w pliku nie ma: bajty każdego znaku stoją w odwrotnej kolejności "
                         "(plik zgubił albo zyskał bajt przed nimi, albo jest zapisany w kodowaniu ")
                     + importEncodingName(encoding == ImportEncoding::Utf16Le ? ImportEncoding::Utf16Be : ImportEncoding::Utf16Le)
                     + QStringLiteral("). Wiersze zostały pominięte.") + numbers
                     + listedLines(result.otherOrder, QStringLiteral(", ")) + u'.';
    if (!result.control.isEmpty())
        parts << QStringLiteral("Wiersze pliku ze znakami sterującymi zostały pominięte.") + numbers
                     + listedLines(result.control, QStringLiteral(", ")) + u'.'
                     + (result.zeroBytes ? QStringLiteral(
                            " Bajty zerowe w tych wierszach wskazują na plik zapisany w kodowaniu UTF-16: wybierz "
                            "kodowanie UTF-16LE lub UTF-16BE i powtórz symulację.")
                                         : QString());
    if (!result.tooLong.isEmpty())
        parts << QStringLiteral("Wiersze pliku dłuższe niż 1 MB zostały pominięte.") + numbers
                + listedLines(result.tooLong, QStringLiteral(", ")) + u'.';
    if (!result.unclosedQuote.isEmpty())
        parts << QStringLiteral(
                     "Wiersze pliku z niezamkniętym cudzysłowem zostały wczytane bez niego, a wiersze po nich "
                     "osobno.")
                     + numbers + listedLines(result.unclosedQuote, QStringLiteral(", ")) + u'.';
    return parts.join(u'\n');
}

namespace {

// A word as each page reads it: "„Śląsk” (w Windows-1250 „¦l±sk”)".
QString telling(const ImportEncodingFound &found)
{
    if (found.windowsWords.isEmpty() || found.isoWords.isEmpty())
        return {};
    // The reading in the encoding found comes first, the one in the other page in brackets.
    const bool iso = found.encoding == ImportEncoding::Iso88592;
    return QStringLiteral(", np. „") + (iso ? found.isoWords.first() : found.windowsWords.first())
           + QStringLiteral("” (w kodowaniu ") + (iso ? QStringLiteral("Windows-1250 „") : QStringLiteral("ISO-8859-2 „"))
           + (iso ? found.windowsWords.first() : found.isoWords.first()) + QStringLiteral("”)");
}

// Why the file is in the encoding found, as a sentence.
QString reasonOf(const ImportEncodingFound &found)
{
    const QString name = importEncodingName(found.encoding);
    QString why;
    // The UTF-8, UTF-16 and damaged cases return a whole sentence at once. The other three only
    // set `why` and leave the switch, as they share one sentence and the remark on bytes that form
    // UTF-8 by chance.
    switch (found.reason) {
    case EncodingReason::Plain:
    case EncodingReason::Utf8Mark:
        return QStringLiteral("Plik jest zapisany w kodowaniu UTF-8.");
    case EncodingReason::Utf16Mark:
        return QStringLiteral("Plik jest zapisany w kodowaniu ") + name
               + QStringLiteral(": zaczyna się znacznikiem kolejności bajtów tego kodowania.");
    case EncodingReason::ZeroBytes:
        return QStringLiteral("Plik jest zapisany w kodowaniu ") + name
               + QStringLiteral(" (bez znacznika kolejności bajtów): co drugi bajt jego tekstu jest zerowy, ")
               + (found.encoding == ImportEncoding::Utf16Le ? QStringLiteral("drugi") : QStringLiteral("pierwszy"))
               + QStringLiteral(" w każdej parze.");
    case EncodingReason::Damaged:
        return QStringLiteral("Plik jest zapisany w kodowaniu UTF-8, ale niektóre jego wiersze nie są: odczytano je w "
                              "kodowaniu ")
               + importEncodingName(found.page) + u'.';
    case EncodingReason::C1Bytes:
        why = QStringLiteral(": ma bajty 0x80–0x9F, które są tekstem tylko w tym kodowaniu");
        break;
    case EncodingReason::Language:
        why = QStringLiteral(": jego słowa czytają się w nim jako tekst") + telling(found);
        break;
    case EncodingReason::Default:
        why = QStringLiteral(": nic w nim nie odróżnia Windows-1250 od ISO-8859-2, a Windows-1250 to kodowanie "
                             "domyślne");
        break;
    }
    QString text = QStringLiteral("Plik jest zapisany w kodowaniu ") + name + why + u'.';
    if (found.byChance)
        text += QStringLiteral(" Jego bajty tylko przypadkiem tworzą znaki UTF-8 (np. „ÓŁ” w „SPÓŁKA” to w UTF-8 "
                               "litera cyrylicy).");
    return text;
}

}  // namespace

QString encodingNote(const ImportEncodingFound &found, ImportEncoding readAs, bool chosen)
{
    if (found.doubtful && !chosen)
        return QStringLiteral("Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy ISO-8859-2: "
                              "wybierz kodowanie.");
    // A choice made by hand is contradicted only where the file gives a real reason for another
    // encoding; doubt and the default are none.
    if (chosen) {
        QString text = QStringLiteral("Kodowanie wybrane ręcznie.");
        if (found.encoding != readAs && !found.doubtful && found.reason != EncodingReason::Default)
            text += u' ' + reasonOf(found);
        return text;
    }
    // A file found to be UTF-8 needs no remark unless some of its lines are damaged.
    if (found.encoding == ImportEncoding::Utf8 && found.reason != EncodingReason::Damaged)
        return {};
    return reasonOf(found);
}

QString otherEncodingMessage(const ImportEncodingFound &found, ImportEncoding readAs)
{
    // Where nothing tells the pages apart, either reads the file as well.
    if (found.encoding == readAs || found.doubtful || found.reason == EncodingReason::Default)
        return {};
    return reasonOf(found) + QStringLiteral(" Odczytano go w wybranym kodowaniu ") + importEncodingName(readAs)
           + QStringLiteral(": sprawdź w tablicy symulacji, czy litery nie są zniekształcone, albo wybierz kodowanie ")
           + importEncodingName(found.encoding) + u'.';
}

QString doubtfulPageMessage(const ImportEncodingFound &found)
{
    QStringList pairs;
    // The lists are paired by position: entry i of both is the same word in the two readings. The
    // shorter list sets the end.
    for (qsizetype i = 0; i < found.windowsWords.size() && i < found.isoWords.size(); ++i)
        pairs << QStringLiteral("„") + found.windowsWords.at(i) + QStringLiteral("” lub „") + found.isoWords.at(i)
                     + QStringLiteral("”");
    return QStringLiteral(
               "Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy ISO-8859-2. Te słowa "
               "czyta się w nich różnie (Windows-1250 lub ISO-8859-2): ")
           + pairs.join(QStringLiteral(", ")) + (found.moreWords ? QStringLiteral(" i inne") : QString())
           + QStringLiteral(
               ". Wybierz kodowanie pliku w polu „Kodowanie pliku”; import będzie możliwy po tym wyborze.");
}

bool SprawdzRoznice(db::Database &database, const QString &number)
{
    // A contractor without an outside number cannot be matched with a stored one and passes as new
    // without a query.
    if (number.isEmpty())
        return true;
    // The equality on the bare column lets the search use the index of NumZew.
    return !database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM swkon WHERE NumZew = ?)"), {number}).toBool();
}

// ---- the import ----

QString importNoGroupMessage()
{
    return QStringLiteral(
        "Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj parametry w odpowiednim słowniku.");
}

QString importSuccessMessage() { return QStringLiteral("Dane zostały poprawnie zaimportowane."); }

QString importRefusedMessage(int stored, const QList<ImportRefusal> &refused, int refusedCount)
{
    return QStringLiteral("Zaimportowano rekordów: ") + QString::number(stored) + QStringLiteral(". ")
           + refusedRows(refused, refusedCount);
}

QString importResultMessage(const ImportResult &result, const SimulationResult &simulation, ImportEncoding encoding)
{
    QStringList told;
    // Adds nothing for an empty list. The later choice of text rests on that: an empty `told`
    // means the file had nothing to report.
    const auto add = [&told](const ListedLines &lines, const QString &start, const QString &which) {
        if (!lines.isEmpty())
            told << start + which + QStringLiteral(": ") + QString::number(lines.count)
                        + QStringLiteral(". Numery wierszy: ") + listedLines(lines, QStringLiteral(", ")) + u'.';
    };
    const QString name = importEncodingName(encoding);
    const QString stored = QStringLiteral("Zapisano wiersze pliku ");
    for (const NamedLines &named : namedLines(simulation, encoding))
        add(*named.lines, stored, named.imported);
    if (simulation.markLine > 0 && simulation.afterMark > 0)
        told << QStringLiteral("Nie odczytano wierszy pliku po znaku końca pliku (Ctrl-Z) w wierszu ")
                    + QString::number(simulation.markLine) + QStringLiteral(": ") + QString::number(simulation.afterMark)
                    + u'.';
    const QString leftOut = QStringLiteral("Pominięto wiersze pliku ");
    add(simulation.unreadable, leftOut, QStringLiteral("ze znakami spoza kodowania ") + name);
    add(simulation.otherOrder, leftOut, QStringLiteral("czytane w kodowaniu ") + name
                                            + QStringLiteral(" ze znakami pisma, którego w pliku nie ma"));
    add(simulation.control, leftOut, QStringLiteral("ze znakami sterującymi"));
    add(simulation.tooLong, leftOut, QStringLiteral("dłuższe niż 1 MB"));
    add(simulation.withoutSeparator, leftOut, QStringLiteral("bez separatora danych"));
    QString text;
    // Comes first, so that an empty file is not reported as a success.
    if (simulation.noData && result.stored == 0) {
        text = QStringLiteral("Plik importu nie zawiera danych: nie zaimportowano żadnego rekordu.");
    } else if (told.isEmpty()) {
        text = result.refusedCount == 0 ? importSuccessMessage()
                                        : importRefusedMessage(result.stored, result.refused, result.refusedCount);
    } else {
        text = QStringLiteral("Zaimportowano rekordów: ") + QString::number(result.stored) + QStringLiteral(".\n")
               + told.join(u'\n');
        if (result.refusedCount > 0)
            text += u'\n' + refusedRows(result.refused, result.refusedCount);
    }
    if (result.kept > 0)
        text += QStringLiteral("\nNie usunięto kontrahentów, do których odwołują się dokumenty lub przedstawiciele: ")
            + QString::number(result.kept) + u'.';
    return text;
}

ImportResult ImportKontrahentow(db::Database &database, const SimulatedRows &rows, const ImportParameters &params)
{
    ImportResult result;
    // The group is required; without it the database is not touched.
    if (noValue(params.indgko)) {
        result.outcome = ImportResult::Outcome::NoGroup;
        return result;
    }
    // Every row gets the same stamp, midnight of `today`, and not the time of the import.
    const QString stamp = QDateTime(params.today, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The fields every contractor gets, in the table's order; the columns of the file fill theirs
    // row by row, the rest are the same for every row.
    contractors::ContractorRecord fixed;
    fixed.aktywny = true;
    fixed.indgko = params.indgko;
    fixed.indfpl = lists::TextToRst(params.indfpl);
    fixed.symIde = lists::TextToRst(params.symIde);
    fixed.terPlat = QStringLiteral("[data]");
    const lists::FieldValues fields = contractors::contractorFields(fixed, params.userSymbol, stamp);

    // One column of the INSERT. Its place in `columns` fixes its name, its question mark and, plus
    // one, its bind number, so the three lists must grow together.
    struct Column {
        int cell = -1;  // the column of the file, -1 for a value every row shares
        QVariant value;
        std::optional<lists::FieldProblem> problem;  // what the table's rules say of the shared
                                                     // value, or of a cell left empty
    };
    std::vector<Column> columns;
    QStringList names;
    QStringList marks;
    const db::Catalog *catalog = database.catalog();
    int rowNumber = 0;
    int rowLine = 0;
    try {
        for (const auto &field : fields) {
            // Named, not bound: a lambda below captures the name.
            const QString &name = field.first;
            const QVariant &value = field.second;
            Column column;
            const auto cell = std::find_if(kCellFields.begin(), kCellFields.end(),
                                           [&name](const QString &f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
            // A field found at place 4 of kCellFields takes cell 4, Miejscowosc; one not found
            // gets -1 and the shared value.
            column.cell = cell == kCellFields.end() ? -1 : int(cell - kCellFields.begin());
            column.value = value;
            if (catalog != nullptr) {
                // The rules are asked once per column here instead of once per row: for a shared
                // column about its value, for a text column of the file about an empty one. Per
                // row it is then enough to see whether the cell is empty. Without a catalog no row
                // is refused.
                const QVariant checked = column.cell < 0 || column.cell == kDaysColumn ? value : QVariant();
                column.problem = lists::RstCheckField(*catalog, QStringLiteral("SWKON"), {{name, checked}});
            }
            columns.push_back(std::move(column));
            names << name;
            marks << QStringLiteral("?");
        }
        db::Statement insert(database, QStringLiteral("INSERT INTO swkon (") + names.join(QStringLiteral(", "))
                                           + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')');
        // Bound once before the loop; the rows bind only their own columns, which counts on run()
        // leaving bindings in place.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].cell < 0)
                insert.bind(int(i) + 1, columns[i].value);
        }

        // Opened before the deletion, so that the removed contractors come back if a later row
        // fails.
        db::Transaction transaction(database);
        if (params.usun)
            result.kept = deleteUnusedContractors(database);
        const int total = rows.size();
        rows.forEach([&](const SimulatedRows::Cells &row) {
            // Kept outside the lambda so that the catch below can name the row that failed.
            rowNumber = row.number;
            rowLine = row.line;
            // The table's rules, field by field in the table's order, as RstCheck has them.
            for (const Column &column : columns) {
                // A problem in a shared column refuses every row; in a file column only rows whose
                // cell is empty. The days column is passed over, as an empty cell there still
                // gives a number to bind.
                const bool failed = column.problem
                    && (column.cell < 0 || (column.cell != kDaysColumn && row.cells[std::size_t(column.cell)].isEmpty()));
                if (failed) {
                    // The row is skipped at its first problem and the import goes on; only the
                    // first 30 are kept with their field.
                    if (result.refused.size() < kListedLines)
                        result.refused.append({row.line, column.problem->field});
                    ++result.refusedCount;
                    return true;
                }
            }
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int cell = columns[i].cell;
                if (cell < 0)
                    continue;
                // A view into the reading buffer, good until this call returns, so insert.run()
                // has to follow within the same call.
                const QByteArrayView text = row.cells[std::size_t(cell)];
                // The days are bound as a number, the other cells as UTF-8 text without
                // conversion; an empty one goes in as Null.
                if (cell == kDaysColumn)
                    insert.bindInt(int(i) + 1, contractors::paymentDaysOf(QString::fromUtf8(text)));
                else if (text.isEmpty())
                    insert.bindNull(int(i) + 1);
                else
                    insert.bindText(int(i) + 1, text);
            }
            insert.run();
            ++result.stored;
            if (params.progress && row.number % 500 == 0)
                params.progress(row.number, total);
            return true;
        });
        // From here on no row is to blame: a failed commit is reported with record 0 and no file
        // line.
        rowNumber = 0;
        rowLine = 0;
        transaction.commit();
        if (params.progress)
            params.progress(total, total);
        result.outcome = ImportResult::Outcome::Stored;
    } catch (const std::exception &) {
        QString name = QStringLiteral("Błąd importu danych, rekord: ") + QString::number(rowNumber);
        if (rowNumber > 0)
            name += QStringLiteral(", wiersz pliku: ") + QString::number(rowLine);
        core::ErrorShow(name);
        // Leaving the try block has dropped the transaction uncommitted, so the counts gathered so
        // far describe nothing stored and are cleared.
        result = ImportResult{};
    }
    return result;
}

}  // namespace kv::admin
