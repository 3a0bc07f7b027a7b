#include "scheduler/notes/sound_player.h"

#include "core/program_info.h"
#include "platform/db/file_reads.h"
#include "platform/db/own_files.h"

#include <QEventLoop>
#include <QSoundEffect>
#include <QTimer>

#include <memory>

namespace kv::scheduler {

namespace {

// A sound made to play the file at `path`: the library is given a copy of what the gate read, in
// the program's own folder, taken away with the sound; never the name, which may since name the
// database or a pipe. Nothing when the file cannot be read as a sound.
QSoundEffect *newSound(QObject *owner, const QString &path)
{
    const std::optional<QByteArray> bytes = db::readFile(path, db::kSoundLimit);
    if (!bytes)
        return nullptr;
    auto folder = std::make_shared<db::OwnFolder>(db::OwnFolder::open(core::cacheFolder(), db::OwnFolder::Mode::Private));
    const std::optional<QString> copy =
        folder->isOpen() ? folder->writeNew(QStringLiteral("dzwiek-"), QStringLiteral(".wav"), *bytes) : std::nullopt;
    if (!copy)
        return nullptr;
    auto *sound = new QSoundEffect(owner);
    QObject::connect(sound, &QObject::destroyed, [folder, name = *copy] { folder->remove(name); });
    sound->setSource(QUrl::fromLocalFile(folder->filePath(*copy)));
    return sound;
}

}  // namespace

void startSound(QObject &owner, const QString &path)
{
    if (QSoundEffect *sound = newSound(&owner, path))
        sound->play();
}

bool playSound(const QString &path, int limitMs)
{
    QObject owner;
    QSoundEffect *sound = newSound(&owner, path);
    if (!sound)
        return false;
    bool failed = sound->status() == QSoundEffect::Error;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sound, &QSoundEffect::statusChanged, &loop, [&] {
        if (sound->status() == QSoundEffect::Ready) {
            sound->play();
        } else if (sound->status() == QSoundEffect::Error) {
            failed = true;
            loop.quit();
        }
    });
    QObject::connect(sound, &QSoundEffect::playingChanged, &loop, [&] {
        if (!sound->isPlaying())
            loop.quit();
    });
    if (sound->status() == QSoundEffect::Ready)
        sound->play();
    if (!failed) {
        limit.start(limitMs);
        loop.exec();
    }
    return !failed;
}

}  // namespace kv::scheduler
