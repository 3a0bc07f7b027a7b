#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// A temporary folder of one test; removed with the object.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The root under which test_main points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME and
// XDG_CACHE_HOME, so that no test touches a real user's files.
QString xdgRoot();

}  // namespace kv::test
