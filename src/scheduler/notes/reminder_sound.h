#pragma once

// The reminder sound: what a file named for it is, told from its name and its first bytes (read
// through db::openForReading), and what the user is told of a file that cannot be it.

#include <QString>

namespace kv::scheduler {

enum class ReminderSound {
    Playable,  // a WAV file of samples
    Refused,   // a file of the open database: never read
    NotAFile,  // a folder, a named pipe or a device: never read
    TooLarge,  // larger than a sound the program plays
    Missing,   // no such file, or none that can be read
    NoProc,    // the /proc file system is not mounted: no file can be read
    NotSound,  // a file that holds no sound the program plays
};

ReminderSound checkReminderSound(const QString &path);

// The message for a file that cannot be the reminder sound; empty for a playable one.
QString reminderSoundMessage(const QString &path, ReminderSound sound);

}  // namespace kv::scheduler
