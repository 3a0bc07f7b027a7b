#include "rtf_exercise.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every file of the corpus (malformed and unusual RTF, and inputs the fuzzer once stumbled on)
// reads without harm and survives a write and read back.
TEST(RtfCorpusTest, EveryInputReadsWritesAndReadsBack)
{
    const QDir corpus(QStringLiteral(KORVELIN_RTF_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << KORVELIN_RTF_CORPUS;
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        EXPECT_EQ(kv::richtext::test::exerciseRtfInput(file.readAll()), std::string()) << qPrintable(name);
    }
}

// Inputs too large to keep as files.
TEST(RtfCorpusTest, GeneratedHostileInputs)
{
    QByteArray random;
    quint32 seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        random.append(char(seed >> 16));
    }
    const QByteArray inputs[] = {
        "{\\rtf1" + QByteArray(100000, '{'),
        "{\\rtf1" + QByteArray(100000, '{') + "\\*\\x" + QByteArray(100000, '}') + "tail",
        "{\\rtf1" + QByteArray(50000, '}'),
        "{\\rtf1 " + QByteArray("\\tx1").repeated(20000) + QByteArray("\\par").repeated(2000),
        "{\\rtf1 " + QByteArray("x\\cell").repeated(20000) + "\\row",
        "{\\rtf1 " + QByteArray("\\'").repeated(50000),
        "{\\rtf1 " + QByteArray("\\u99999999999").repeated(1000),
        random,
        "{\\rtf1 " + random,
    };
    for (const QByteArray &input : inputs)
        EXPECT_EQ(kv::richtext::test::exerciseRtfInput(input), std::string()) << input.left(40).toHex().constData();
}

}  // namespace
