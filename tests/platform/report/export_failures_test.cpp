// An export onto a disk that fills up while it is written: every format says why it stopped.

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/report/error.h"
#include "platform/report/report.h"
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <tuple>

#include <sys/resource.h>

using namespace kv;
using namespace kv::report;

namespace {

// A limit on the size of the files the process writes, while it lives: a write that crosses it is
// cut short and the next one refused, as on a disk that fills up during a write (the system's
// signal for it is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A report of `rows` records of a number and a name, a record a line, many pages.
ReportDefinition listLayout()
{
    ReportDefinition d;
    d.name = QStringLiteral("rapLista");
    d.title = QStringLiteral("Lista");
    d.fields = {{QStringLiteral("Lp"), FieldType::Long}, {QStringLiteral("Nazwa"), FieldType::Text, 50}};
    Section details;
    details.Name = QStringLiteral("Section1");
    details.role = SectionRole::Details;
    details.Height = 300;
    for (const auto &[name, source, left] : {std::tuple{"numLp", "Lp", 0.0}, std::tuple{"txtNazwa", "Nazwa", 1000.0}}) {
        ReportObject o;
        o.Name = QString::fromLatin1(name);
        o.Kind = ObjectKind::Field;
        o.field = QString::fromLatin1(source);
        o.Left = left;
        o.Width = 3000;
        o.Height = 250;
        details.objects << o;
    }
    d.sections = {details};
    return d;
}

// Every format on a disk that fills before its file is whole stops with the reason the system gives
// (the write cut short, then refused), not "Unknown error", and leaves no file behind.
TEST(ExportFailures, AFullDiskIsNamedInEveryFormat)
{
    test::TempDir dir;
    db::Database db;
    db.create(dir.file(QStringLiteral("r.kvb")));
    Report report(listLayout());
    db::Recordset rows = db.openRecordset(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) SELECT i, 'Nazwa pozycji numer ' || i FROM n"));
    report.SetDataSource(rows);
    QDir().mkpath(dir.file(QStringLiteral("spool")));
    report.setSpoolFolder(dir.file(QStringLiteral("spool")));
    // Laid out before the disk fills: the pages and the records are held in memory.
    ASSERT_GT(report.document(true).pageCount(), 60);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        int format;
        const char *file;
    } formats[] = {{31, "r.pdf"}, {14, "r.odt"}, {30, "r.xlsx"}, {35, "r.rtf"}, {5, "r.csv"},
                   {6, "r.tsv"},  {9, "r.ttx"},  {2, "r.dif"},   {8, "r.txt"}, {24, "r.html"}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.file);
        ExportOptionSet &o = report.ExportOptions();
        o.FormatType = f.format;
        o.DiskFileName = dir.file(QString::fromLatin1(f.file));
        report.Export();
        const qint64 size = QFileInfo(o.DiskFileName).size();
        ASSERT_GT(size, 4096);
        QFile::remove(o.DiskFileName);
        // The disk fills when three quarters of the file are written, or at its last byte. A long
        // PDF is written in parts whose pages depend on how the threads went, and so its size: an
        // export that fitted is tried again with the room one byte short of what it wrote.
        for (qint64 room : {size * 3 / 4, size - 1}) {
            QString message;
            for (int tries = 0; tries < 5 && message.isEmpty(); ++tries) {
                SCOPED_TRACE(room);
                {
                    const FileSizeLimit full{rlim_t(room)};
                    try {
                        report.Export();
                    } catch (const ReportError &e) {
                        message = e.message();
                    }
                }
                if (message.isEmpty()) {
                    const qint64 fitted = QFileInfo(o.DiskFileName).size();
                    ASSERT_LE(fitted, room) << "a file longer than the room was written whole";
                    QFile::remove(o.DiskFileName);
                    room = fitted - 1;
                    continue;
                }
                EXPECT_TRUE(message.endsWith(u": " + reason)) << message.toStdString();
                EXPECT_FALSE(QFile::exists(o.DiskFileName));
            }
            EXPECT_FALSE(message.isEmpty()) << "never short of room";
        }
    }
}

}  // namespace
