#pragma once

// Playing the reminder sound. The sound library opens a file itself, by its name: it is given a
// copy of what db::readFile read, in a folder of the program's own, never the name the user
// chose, so that a file of the open database, or a name turned meanwhile, never reaches it.

#include <QString>

class QObject;

namespace kv::scheduler {

// Starts playing the file at `path` once and returns; the sound, owned by `owner`, is loaded in
// a thread of the sound library. Without a sound device nothing is heard and nothing fails.
void startSound(QObject &owner, const QString &path);

// Plays the file at `path` and returns when it has ended or could not be played, at the latest
// after `limitMs`, the events running meanwhile. False when the sound library could not read it
// as a sound.
bool playSound(const QString &path, int limitMs = 30000);

}  // namespace kv::scheduler
