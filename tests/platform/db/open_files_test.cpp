// The files of the open databases, and the one way the program reads a file by a name: a file of
// an open database is refused by any name that reaches it, and no other read of a named file is
// left in the program's sources.
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"

#include "support/test_dirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <thread>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kv::db {
namespace {

using test::TempDir;

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class OpenFilesTest : public ::testing::Test {
protected:
    OpenFilesTest()
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        database.create(path);
        writeBytes(dir.file(QStringLiteral("list.rtf")), "{\\rtf1 list}");
    }

    TempDir dir;
    QString path;
    Database database;
};

TEST_F(OpenFilesTest, AFileOfAnOpenDatabaseIsRefusedByEveryNameThatReachesIt)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString links = dir.file(QStringLiteral("odnosniki"));
    ASSERT_TRUE(QDir().mkpath(links));
    ASSERT_TRUE(QFile::link(path, links + QStringLiteral("/baza.wav")));
    ASSERT_TRUE(QFile::link(path + QStringLiteral("-lock"), links + QStringLiteral("/blokada")));
    ASSERT_TRUE(QFile::link(folder, links + QStringLiteral("/folder")));
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(links));

    struct Case {
        const char *name;
        QString path;
        bool refused;
    };
    const Case cases[] = {
        {"its own name", path, true},
        {"with ./ and ../ in it",
         folder + QStringLiteral("/./../") + QFileInfo(folder).fileName() + QStringLiteral("/firma.kvb"), true},
        {"relative to the current folder", QStringLiteral("folder/firma.kvb"), true},
        {"a link to it", QStringLiteral("baza.wav"), true},
        {"the lock file beside it", path + QStringLiteral("-lock"), true},
        {"a link to the lock file", links + QStringLiteral("/blokada"), true},
        {"its journal, not there yet", QStringLiteral("folder/firma.kvb-journal"), true},
        {"its write-ahead log through a linked folder", links + QStringLiteral("/folder/firma.kvb-wal"), true},
        {"another file in its folder", dir.file(QStringLiteral("list.rtf")), false},
        {"a name that is no file", dir.file(QStringLiteral("brak.rtf")), false},
        {"no name", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isOpenDatabaseFile(c.path), c.refused);
        QFile file;
        ReadStatus status = ReadStatus::Read;
        EXPECT_EQ(openForReading(file, c.path, kAnySize) == ReadStatus::Refused, c.refused);
        const bool read = readFile(c.path, kAnySize, &status).has_value();
        EXPECT_EQ(read, status == ReadStatus::Read);
        EXPECT_EQ(status == ReadStatus::Refused, c.refused);
        EXPECT_EQ(file.isOpen(), read);
    }
    ASSERT_TRUE(QDir::setCurrent(current));

    // The file is the database's only while it is open.
    database.close();
    EXPECT_FALSE(isOpenDatabaseFile(path));
    EXPECT_TRUE(readFile(path, kAnySize));
}

// Only a regular file within the size a read allows is read, and that whole. A named pipe with no
// writer, a device that never ends and a folder are refused at once, each with a message that
// names it; a large file is refused before a byte of it is read.
TEST_F(OpenFilesTest, OnlyARegularFileWithinTheLimitIsReadAndWhole)
{
    const QString text = dir.file(QStringLiteral("list.rtf"));  // 12 bytes
    const QString pipe = dir.file(QStringLiteral("potok.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.file(QStringLiteral("duzy.png"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kPictureLimit + 1));  // sparse: takes no room on the disk
    }
    const struct {
        const char *name;
        QString path;
        qint64 limit;
        ReadStatus status;
    } cases[] = {
        {"a file as large as allowed", text, 12, ReadStatus::Read},
        {"a file of any size", text, kAnySize, ReadStatus::Read},
        {"a file a byte over", text, 11, ReadStatus::TooLarge},
        {"a picture over the limit", large, kPictureLimit, ReadStatus::TooLarge},
        {"a named pipe nobody writes to", pipe, kSoundLimit, ReadStatus::NotAFile},
        {"a device that never ends", QStringLiteral("/dev/zero"), kPictureLimit, ReadStatus::NotAFile},
        {"a device that never ends, with no limit", QStringLiteral("/dev/zero"), kAnySize, ReadStatus::NotAFile},
        {"a folder", dir.path(), kTextLimit, ReadStatus::NotAFile},
        {"no such file", dir.file(QStringLiteral("brak.rtf")), kTextLimit, ReadStatus::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file;
        EXPECT_EQ(openForReading(file, c.path, c.limit), c.status);
        EXPECT_EQ(file.isOpen(), c.status == ReadStatus::Read);
        ReadStatus status = ReadStatus::Refused;
        const std::optional<QByteArray> bytes = readFile(c.path, c.limit, &status);
        EXPECT_EQ(status, c.status);
        if (c.status == ReadStatus::Read)
            EXPECT_EQ(bytes, QByteArray("{\\rtf1 list}"));
        else
            EXPECT_FALSE(bytes);
        const QString message = readFailureMessage(c.path, c.status, c.limit);
        EXPECT_EQ(message.isEmpty(), c.status == ReadStatus::Read);
        EXPECT_TRUE(message.isEmpty() || message.contains(c.path)) << message.toStdString();
    }
    EXPECT_EQ(readFailureMessage(large, ReadStatus::TooLarge, kPictureLimit),
              QStringLiteral("Plik %1 jest za duży: wczytać można plik najwyżej 32 MB. Wskaż inny plik.").arg(large));
}

// Where /proc is not mounted, no named file can be read safely: the gate reads none, the
// database's included, and says what is missing, not that the file is; a file that is really
// missing is still told as missing.
TEST_F(OpenFilesTest, WithoutProcNothingIsReadAndTheMessageSaysWhatIsMissing)
{
    const QString text = dir.file(QStringLiteral("list.rtf"));
    const detail::DescriptorFolderOverride noProc(QFile::encodeName(dir.file(QStringLiteral("brak-proc/self/fd"))));
    const struct {
        const char *name;
        QString path;
        ReadStatus status;
    } cases[] = {
        {"a file there", text, ReadStatus::NoProc},
        {"no such file", dir.file(QStringLiteral("brak.rtf")), ReadStatus::Failed},
        {"the open database's file", path, ReadStatus::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file;
        EXPECT_EQ(openForReading(file, c.path, kTextLimit), c.status);
        EXPECT_FALSE(file.isOpen());
        ReadStatus status = ReadStatus::Read;
        EXPECT_FALSE(readFile(c.path, kTextLimit, &status));
        EXPECT_EQ(status, c.status);
    }
    EXPECT_EQ(readFailureMessage(text, ReadStatus::NoProc, kTextLimit),
              QStringLiteral("Nie można odczytać pliku %1: system plików /proc nie jest zamontowany, a program potrzebuje "
                             "go do odczytu plików. Poproś administratora o zamontowanie /proc i spróbuj ponownie.")
                  .arg(text));
}

// A name turned back and forth between a harmless file and the database while it is read: what is
// read is the very file that was looked at, never the database, whose locks a read would drop.
TEST_F(OpenFilesTest, ANameTurnedToTheDatabaseWhileItIsReadNeverReachesIt)
{
    const QByteArray name = QFile::encodeName(dir.file(QStringLiteral("dzwiek.wav")));
    const QByteArray turning = QFile::encodeName(dir.file(QStringLiteral("dzwiek.tmp")));
    const QByteArray targets[] = {QFile::encodeName(dir.file(QStringLiteral("list.rtf"))), QFile::encodeName(path)};
    ASSERT_EQ(::symlink(targets[0].constData(), name.constData()), 0);
    std::atomic<bool> stop{false};
    std::thread turner([&] {
        for (unsigned n = 0; !stop.load(); ++n) {
            ::symlink(targets[n % 2].constData(), turning.constData());
            ::rename(turning.constData(), name.constData());
        }
    });
    int harmless = 0;
    int refused = 0;
    int database = 0;
    for (int n = 0; n < 50000 && (n < 2000 || harmless == 0 || refused == 0); ++n) {
        ReadStatus status = ReadStatus::Failed;
        const std::optional<QByteArray> bytes = readFile(QFile::decodeName(name), kAnySize, &status);
        // Anything else read is the database's (empty yet).
        if (bytes && *bytes == "{\\rtf1 list}")
            ++harmless;
        else if (bytes)
            ++database;
        else if (status == ReadStatus::Refused)
            ++refused;
    }
    stop = true;
    turner.join();
    EXPECT_EQ(database, 0);
    // Both files were met.
    EXPECT_GT(harmless, 0);
    EXPECT_GT(refused, 0);
}

// A database still open when the program ends is closed after every other static of the
// program; the list of open files must still be there then.
TEST(OpenFilesAtExitTest, ADatabaseHeldInAStaticClosesCleanlyWhenTheProgramEnds)
{
    TempDir dir;
    QProcess program;
    program.start(QStringLiteral(KORVELIN_STATIC_DATABASE), {dir.file(QStringLiteral("firma.kvb"))});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError().left(600).toStdString(), "");
}

// ---- the sources ----

// The text of a C++ source with its comments, its string and character literals and its
// preprocessor lines blanked out; the lines keep their numbers.
QString codeOnly(const QString &source)
{
    QString out = source;
    enum class In { Code, LineComment, BlockComment, String, Char, Raw } in = In::Code;
    QString rawEnd;
    bool lineStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        const auto blank = [&](qsizetype at) {
            if (out.at(at) != u'\n')
                out[at] = u' ';
        };
        switch (in) {
        case In::Code:
            if (lineStart && c == u'#') {
                while (i < out.size() && out.at(i) != u'\n')
                    blank(i++);
                --i;
            } else if (c == u'/' && next == u'/') {
                in = In::LineComment;
                blank(i);
            } else if (c == u'/' && next == u'*') {
                in = In::BlockComment;
                blank(i);
                blank(++i);
            } else if (c == u'R' && next == u'"'
                       && (i == 0 || !(out.at(i - 1).isLetterOrNumber() || out.at(i - 1) == u'_'))) {
                const qsizetype open = out.indexOf(u'(', i + 2);
                rawEnd = u')' + out.mid(i + 2, open - i - 2) + u'"';
                in = In::Raw;
                i = open;
            } else if (c == u'"') {
                in = In::String;
            } else if (c == u'\'' && !(i > 0 && out.at(i - 1).isDigit())) {  // not a digit separator
                in = In::Char;
            }
            break;
        case In::LineComment:
            if (c == u'\n')
                in = In::Code;
            else
                blank(i);
            break;
        case In::BlockComment:
            if (c == u'*' && next == u'/') {
                blank(i);
                blank(++i);
                in = In::Code;
            } else {
                blank(i);
            }
            break;
        case In::String:
        case In::Char:
            if (c == u'\\') {
                blank(i);
                blank(++i);
            } else if (c == (in == In::String ? u'"' : u'\'')) {
                in = In::Code;
            } else {
                blank(i);
            }
            break;
        case In::Raw:
            if (QStringView(out).sliced(i).startsWith(rawEnd)) {
                i += rawEnd.size() - 1;
                in = In::Code;
            } else {
                blank(i);
            }
            break;
        }
        if (c == u'\n')
            lineStart = true;
        else if (!c.isSpace())
            lineStart = false;
    }
    return out;
}

// Every read of a file by a name goes through db::openForReading (platform/db/file_reads.h):
// the ways of reading a file that pass it by are kept out of the program's sources, save where
// the table below lets one stay, for the reason it gives. A new reader of a named file that
// fails here reads through file_reads.h instead.
TEST(FileReadsInTheSourcesTest, EveryReadOfANamedFileGoesThroughTheOneThatRefusesTheOpenDatabase)
{
    struct Way {
        const char *name;
        QRegularExpression pattern;
    };
    const Way ways[] = {
        {"opens a file for reading",
         QRegularExpression(QStringLiteral(R"(\b(QIODevice|QFile|QFileDevice)::(ReadOnly|ReadWrite)\b)"))},
        {"copies a file", QRegularExpression(QStringLiteral(R"(\bQFile::copy\b)"))},
        {"opens a file through the system or the C library",
         QRegularExpression(QStringLiteral(
             R"((?<![\w:])::(open|open64|openat|creat)\s*\(|\b(fopen|freopen)\s*\(|\bstd::(i|o)?fstream\b)"))},
        // A picture made from one argument that is no size; not a function declared with one
        // parameter.
        {"decodes a picture from a file's name",
         QRegularExpression(
             QStringLiteral(R"(\b(QImage|QPixmap|QIcon|QImageReader|QMovie|QSvgRenderer)(\s+\w+)?\s*\()"
                            R"((?!\s*[)\d]|\s*Q(Size|Rect)\b|\s*(const\s+)?[\w:]+(<[^>]*>)?[\s&*]+\w+\s*\)))"
                            R"([^(),;]*(\([^()]*\)[^(),;]*)*\))"))},
        {"loads a file by its name",
         QRegularExpression(QStringLiteral(R"((\.|->)load\s*\(\s*(?![)]|std::memory_order))"))},
        {"plays a sound from a file's name",
         QRegularExpression(QStringLiteral(R"(\b(QSoundEffect|QMediaPlayer|QAudioDecoder)\b)"))},
        {"reads a file to tell its kind", QRegularExpression(QStringLiteral(R"(\bmimeTypeForFile\s*\()"))},
        // Qt's file dialog reads the file it starts on, and the files it lists, to tell their
        // kinds, unless it is set up as the program's one chooser does.
        {"shows a file chooser", QRegularExpression(QStringLiteral(R"(\b(QFileDialog|QFileSystemModel)\b)"))},
    };
    // Where a way may stay: the file, the way, and why it reads no file of an open database.
    struct Allowed {
        const char *file;
        const char *way;
        const char *reason;
    };
    const Allowed allowed[] = {
        {"src/platform/db/file_reads.cpp", "opens a file for reading", "the one way itself"},
        {"src/platform/db/file_reads.cpp", "opens a file through the system or the C library",
         "the one way itself, which looks at what the file is before it reads"},
        {"src/platform/db/database_lock.cpp", "opens a file through the system or the C library",
         "the lock file beside a database, locked with flock, whose locks no other descriptor drops"},
        {"src/shell/attachments.cpp", "opens a file through the system or the C library",
         "makes new files only (O_CREAT | O_EXCL)"},
        {"src/platform/scan/pictures.cpp", "opens a file through the system or the C library",
         "makes new files only (O_CREAT | O_EXCL)"},
        {"src/platform/settings/registry.cpp", "copies a file", "keeps a damaged settings file of its own"},
        {"src/admin/contractor_import.cpp", "opens a file for reading",
         "reads back the temporary files it wrote itself"},
        {"src/scheduler/notes/sound_player.cpp", "plays a sound from a file's name",
         "plays a copy of what db::readFile read, made in a folder of the program's own"},
        {"src/platform/db/own_files.cpp", "opens a file through the system or the C library",
         "makes new files only (O_CREAT | O_EXCL) and opens folders without reading them"},
        {"src/platform/controls/drvcolor.cpp", "decodes a picture from a file's name",
         "an icon of a picture drawn in memory"},
        {"src/platform/controls/drvdate.cpp", "decodes a picture from a file's name",
         "an icon of a picture drawn in memory"},
        {"src/platform/richtext/frmrichbox.cpp", "decodes a picture from a file's name",
         "icons of pictures drawn in memory"},
        {"src/shell/mdi_menu.cpp", "decodes a picture from a file's name", "an icon of a picture drawn in memory"},
        {"src/app/startup.cpp", "decodes a picture from a file's name", "the program's own icon in its folder"},
        {"src/platform/ui/qt_translations.cpp", "loads a file by its name", "Qt's own translations in Qt's folder"},
        {"src/platform/ui/qt_dialogs.cpp", "shows a file chooser",
         "the one chooser: kinds told by names, and no file of an open database proposed"},
        {"src/platform/settings/registry.cpp", "opens a file through the system or the C library",
         "the settings folder, flushed, and the settings' own lock file"},
        {"src/admin/import_text.cpp", "opens a file for reading",
         "a buffer in memory over the first bytes of the file, already read"},
        {"src/core/maintenance.cpp", "opens a file through the system or the C library",
         "opens a file or folder it wrote only to flush it to the disk (fsync), reading nothing"},
        {"tools/manual/main.cpp", "opens a file for reading",
         "makes the manual from its source when the program is built"},
        {"src/platform/report/spool.cpp", "opens a file for reading",
         "a file it made itself without a name (O_TMPFILE) in a folder of the user's own"},
        {"src/platform/report/pdf_join.cpp", "opens a file for reading", "buffers in memory over the parts it was given"},
    };

    const QDir root(QStringLiteral(KORVELIN_SOURCE_DIR));
    std::set<std::pair<std::string, std::string>> used;
    QStringList found;
    for (const char *tree : {"src", "tools"}) {
        QDirIterator files(root.filePath(QLatin1String(tree)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString name = root.relativeFilePath(file);
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
            const QStringList lines = codeOnly(QString::fromUtf8(source.readAll())).split(u'\n');
            for (const Way &way : ways) {
                for (qsizetype n = 0; n < lines.size(); ++n) {
                    if (!way.pattern.match(lines.at(n)).hasMatch())
                        continue;
                    const auto let = std::find_if(std::begin(allowed), std::end(allowed), [&](const Allowed &a) {
                        return name == QLatin1String(a.file) && QLatin1String(a.way) == QLatin1String(way.name);
                    });
                    if (let != std::end(allowed))
                        used.insert({let->file, way.name});
                    else
                        found << QStringLiteral("%1:%2 %3").arg(name).arg(n + 1).arg(QLatin1String(way.name));
                }
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    // A way let stay where it is no more is taken off the table.
    for (const Allowed &a : allowed)
        EXPECT_TRUE(used.count({a.file, a.way})) << a.file << ": " << a.way;
}

}  // namespace
}  // namespace kv::db
