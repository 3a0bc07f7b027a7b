// The sheet export (.xlsx): the records written a row at a time through files of the user's own
// folder, then into the export's file a piece at a time.
#include "platform/report/exporters.h"

#include "platform/db/file_reads.h"
#include "platform/db/money.h"
#include "platform/db/own_files.h"
#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"
#include "platform/report/report.h"
#include "platform/report/spool.h"
#include "platform/report/values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <unistd.h>

namespace kv::report {

namespace {

// What the system says now of a write into `folder`, where the writes there said nothing: a
// megabyte written into a file that goes with it. Empty where it goes through.
QString writeRefusal(const QString &folder)
{
    std::unique_ptr<QFile> probe;
    try {
        probe = unnamedFile(folder);
    } catch (const ReportError &) {
        return {};
    }
    const QByteArray block(1024 * 1024, '\0');
    for (qsizetype done = 0; done < block.size();) {
        const ssize_t written = ::write(probe->handle(), block.constData() + done, size_t(block.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return qt_error_string(errno);
        done += written;
    }
    return {};
}

// Whether the sheet of the finished workbook in `file` ends as a sheet does. The library writes the
// rows, and the sheet itself, through files of its own, and takes a write into them that failed for
// done: on a disk that filled meanwhile it closes a workbook without a word whose sheet stops amid
// its rows. The sheet is inflated a piece at a time; only its last bytes are kept.
bool sheetWhole(QFile &file)
{
    const auto le16 = [](const char *p) { return qFromLittleEndian<quint16>(p); };
    const auto le32 = [](const char *p) { return qFromLittleEndian<quint32>(p); };
    // The end of the central directory: its 22 bytes, after which a comment of up to 64 KB.
    const qint64 tail = std::min<qint64>(file.size(), 22 + 65535);
    if (!file.seek(file.size() - tail))
        return false;
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (at < 0 || end.size() - at < 22 || !file.seek(le32(end.constData() + at + 16)))
        return false;
    const QByteArray directory = file.read(le32(end.constData() + at + 12));
    for (qsizetype p = 0; p + 46 <= directory.size();) {
        const char *entry = directory.constData() + p;
        const qsizetype nameLength = le16(entry + 28);
        p += 46 + nameLength + le16(entry + 30) + le16(entry + 32);
        if (QByteArrayView(entry + 46, std::min(nameLength, directory.size() - (entry + 46 - directory.constData())))
            != QByteArrayView("xl/worksheets/sheet1.xml"))
            continue;
        const quint16 method = le16(entry + 10);
        qint64 left = le32(entry + 20);
        char header[30];
        if (!file.seek(le32(entry + 42)) || file.read(header, 30) != 30 || !file.seek(file.pos() + le16(header + 26) + le16(header + 28)))
            return false;
        z_stream z{};
        if (method != 8 || inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        QByteArray in(1024 * 1024, Qt::Uninitialized), out(256 * 1024, Qt::Uninitialized), last;
        int result = Z_OK;
        while (left > 0 && result == Z_OK) {
            const qint64 read = file.read(in.data(), std::min<qint64>(in.size(), left));
            if (read <= 0)
                break;
            left -= read;
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(read);
            while (z.avail_in > 0 && result == Z_OK) {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                result = inflate(&z, Z_NO_FLUSH);
                last.append(out.constData(), out.size() - qsizetype(z.avail_out));
                last = last.right(32);
            }
        }
        inflateEnd(&z);
        return result == Z_STREAM_END && last.trimmed().endsWith("</worksheet>");
    }
    return false;
}

}  // namespace

void writeXlsx(QIODevice &out, const Document &doc, const ExportOptionSet &options, const QString &spoolFolder)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ReportError(QStringLiteral("Nie można utworzyć folderu tymczasowego"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raport.xlsx")));
    // Rows written out as they come, through files of the user's own folder, not held for the
    // whole sheet.
    const db::OwnFolder own = db::OwnFolder::open(spoolFolder, db::OwnFolder::Mode::Private);
    if (!own.isOpen())
        throw ReportError(own.refusal());
    const QByteArray tmpdir = QFile::encodeName(spoolFolder);
    lxw_workbook_options bookOptions{};
    bookOptions.constant_memory = LXW_TRUE;
    bookOptions.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &bookOptions);
    if (!book)
        throw ReportError(QStringLiteral("Nie można utworzyć arkusza"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm");
    lxw_format *time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm");
    // The widths before the rows: a sheet written as it goes takes no setting after them.
    int columns = int(doc.headings.size());
    doc.forEachRow([&columns](const DetailRow &row) { columns = std::max(columns, int(row.values.size())); });
    if (options.ExcelUseConstantColumnWidth && options.ExcelConstantColumnWidth > 0 && columns > 0)
        worksheet_set_column(sheet, 0, lxw_col_t(columns - 1), options.ExcelConstantColumnWidth, nullptr);
    lxw_row_t r = 0;
    if (options.ExcelTabHasColumnHeadings) {
        for (int c = 0; c < doc.headings.size(); ++c)
            worksheet_write_string(sheet, r, lxw_col_t(c), doc.headings.at(c).toUtf8().constData(), bold);
        ++r;
    }
    doc.forEachRow([&](const DetailRow &row) {
        for (int c = 0; c < row.values.size(); ++c) {
            const QVariant &v = row.values.at(c);
            if (isNumeric(v)) {
                worksheet_write_number(sheet, r, lxw_col_t(c), numericValue(v),
                                       v.typeId() == qMetaTypeId<Money>() ? money : nullptr);
            } else if (isSheetDate(v)) {
                // A date cell with a date format, so that the sheet sorts and filters by date.
                const QDateTime dt = v.toDateTime();
                const QDate d = dt.date();
                const QTime t = dt.time();
                const bool timeOnly = isTimeOfDay(dt);
                lxw_datetime cell = {timeOnly ? 0 : d.year(), timeOnly ? 0 : d.month(), timeOnly ? 0 : d.day(),
                                     t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(sheet, r, lxw_col_t(c), &cell,
                                         timeOnly ? time : t == QTime(0, 0) ? date : dateTime);
            } else if (!row.texts.at(c).isEmpty())
                worksheet_write_string(sheet, r, lxw_col_t(c), cellText(row.texts.at(c)).toUtf8().constData(), nullptr);
        }
        ++r;
    });
    // The library tells a failed write of its files by its own code alone; the system's reason is
    // left in errno.
    // The library gives its own code for a failed write of the workbook; the system's reason is
    // what a write where it writes says.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        const QString refusal = writeRefusal(dir.path());
        throw ReportError(QStringLiteral("Nie można zapisać arkusza: ")
                          + (refusal.isEmpty() ? QString::fromUtf8(lxw_strerror(closed)) : refusal));
    }
    QFile written;
    if (db::openForReading(written, QFile::decodeName(path), db::kAnySize) != db::ReadStatus::Read)
        throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
    if (!sheetWhole(written)) {
        const QString refusal = writeRefusal(spoolFolder);
        throw ReportError(QStringLiteral("Nie można zapisać arkusza: ")
                          + (refusal.isEmpty() ? QStringLiteral("pliki tymczasowe w folderze %1 nie zostały zapisane w całości").arg(spoolFolder)
                                               : refusal));
    }
    // Into the export's file a piece at a time: the sheet of a long report is never held whole.
    if (!written.seek(0))
        throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = written.read(piece.data(), piece.size());
        if (read < 0)
            throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
        if (read == 0)
            break;
        writeWhole(out, QByteArrayView(piece.constData(), read), QStringLiteral("Nie można zapisać arkusza"));
    }
}

}  // namespace kv::report
