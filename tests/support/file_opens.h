#pragma once

// Whether anything opened a file while it was watched: the kernel tells every open of the file by
// any descriptor, so an open Qt makes on its own (a picture named in rich text) is seen too.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace kv::test {

class FileOpens {
public:
    explicit FileOpens(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~FileOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    bool watching() const { return m_watch >= 0; }
    // True when the file was opened since it was watched or since the last call.
    bool opened()
    {
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        while (::read(m_fd, buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

// A small picture written at `path`, for a stored text that names it in an <img> tag.
inline bool writePicture(const QString &path)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture.save(path, "PNG");
}

// A small picture "o.png" in `folder`, which is the current folder while this lives: a stored
// text too short for a whole path names the picture from there ("<img src=o.png>").
class PictureHere {
public:
    explicit PictureHere(const QString &folder)
        : m_previous(QDir::currentPath()), m_path(QDir(folder).filePath(QStringLiteral("o.png")))
    {
        m_ready = writePicture(m_path) && QDir::setCurrent(folder);
    }
    ~PictureHere() { QDir::setCurrent(m_previous); }
    PictureHere(const PictureHere &) = delete;
    PictureHere &operator=(const PictureHere &) = delete;

    bool ready() const { return m_ready; }
    QString path() const { return m_path; }

private:
    QString m_previous;
    QString m_path;
    bool m_ready = false;
};

}  // namespace kv::test
