#include "scheduler/notes/sound_player.h"

#include "platform/db/file_reads.h"

#include <QEventLoop>
#include <QSoundEffect>
#include <QTimer>

namespace kv::scheduler {

void startSound(QObject &owner, const QString &path)
{
    const std::optional<QUrl> url = db::readableUrl(path, db::kSoundLimit);
    if (!url)
        return;
    auto *sound = new QSoundEffect(&owner);
    sound->setSource(*url);
    sound->play();
}

bool playSound(const QString &path, int limitMs)
{
    const std::optional<QUrl> url = db::readableUrl(path, db::kSoundLimit);
    if (!url)
        return false;
    QSoundEffect sound;
    bool failed = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&sound, &QSoundEffect::statusChanged, &loop, [&] {
        if (sound.status() == QSoundEffect::Ready) {
            sound.play();
        } else if (sound.status() == QSoundEffect::Error) {
            failed = true;
            loop.quit();
        }
    });
    QObject::connect(&sound, &QSoundEffect::playingChanged, &loop, [&] {
        if (!sound.isPlaying())
            loop.quit();
    });
    sound.setSource(*url);
    if (!failed) {  // a sound the library keeps already may be told at once
        limit.start(limitMs);
        loop.exec();
    }
    return !failed;
}

}  // namespace kv::scheduler
