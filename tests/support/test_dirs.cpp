/*
 * Places each test's temporary folder under the system's temporary directory.
 */
#include "test_dirs.h"

#include <QDir>

namespace kv::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/korvelin-test-XXXXXX")) {}

}  // namespace kv::test
