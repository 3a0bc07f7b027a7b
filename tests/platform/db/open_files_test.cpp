// The files of the open databases.
#include "support/test_dirs.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kv::db {
namespace {

using test::TempDir;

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

}  // namespace
}  // namespace kv::db
