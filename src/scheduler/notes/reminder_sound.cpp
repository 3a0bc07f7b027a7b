#include "scheduler/notes/reminder_sound.h"

#include "platform/db/file_reads.h"

#include <QFile>
#include <QtEndian>

namespace kv::scheduler {

namespace {

// As far as the chunks before the samples are looked for.
constexpr qint64 kHeaderBytes = 64 * 1024;

quint32 word32(const QByteArray &bytes, qsizetype at, bool bigEndian)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

quint16 word16(const QByteArray &bytes, qsizetype at, bool bigEndian)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

// A RIFF (or RIFX) WAVE file whose format chunk, before its samples, describes whole samples:
// integer PCM, floating point, or the extensible format; a compressed WAV (MP3, ADPCM) is not
// played by the sound library.
bool isWaveOfSamples(const QByteArray &head)
{
    if (head.size() < 12 || head.sliced(8, 4) != "WAVE")
        return false;
    const bool bigEndian = head.startsWith("RIFX");
    if (!bigEndian && !head.startsWith("RIFF"))
        return false;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.sliced(at, 4);
        const qint64 size = word32(head, at + 4, bigEndian);
        if (id == "fmt ") {
            if (size < 16 || at + 24 > head.size())
                return false;
            const quint16 kind = word16(head, at + 8, bigEndian);
            const quint16 channels = word16(head, at + 10, bigEndian);
            const quint32 rate = word32(head, at + 12, bigEndian);
            const quint16 bits = word16(head, at + 22, bigEndian);
            format = (kind == 1 || kind == 3 || kind == 0xFFFE) && channels > 0 && rate > 0
                     && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!format)
                return false;
        } else if (id == "data") {
            return format;
        }
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    // The samples lie beyond the bytes looked at, after a long chunk of other data.
    return format;
}

}  // namespace

ReminderSound checkReminderSound(const QString &path)
{
    QFile file;
    switch (db::openForReading(file, path, db::kSoundLimit)) {
    case db::ReadStatus::Refused:
        return ReminderSound::Refused;
    case db::ReadStatus::NotAFile:
        return ReminderSound::NotAFile;
    case db::ReadStatus::TooLarge:
        return ReminderSound::TooLarge;
    case db::ReadStatus::Failed:
        return ReminderSound::Missing;
    case db::ReadStatus::NoProc:
        return ReminderSound::NoProc;
    case db::ReadStatus::Read:
        break;
    }
    return isWaveOfSamples(file.read(kHeaderBytes)) ? ReminderSound::Playable : ReminderSound::NotSound;
}

QString reminderSoundMessage(const QString &path, ReminderSound sound)
{
    switch (sound) {
    case ReminderSound::Playable:
        break;
    case ReminderSound::Refused:
        return db::readFailureMessage(path, db::ReadStatus::Refused, db::kSoundLimit);
    case ReminderSound::NotAFile:
        return db::readFailureMessage(path, db::ReadStatus::NotAFile, db::kSoundLimit);
    case ReminderSound::TooLarge:
        return db::readFailureMessage(path, db::ReadStatus::TooLarge, db::kSoundLimit);
    case ReminderSound::Missing:
        return QStringLiteral("Brak pliku dźwiękowego %1 lub brak dostępu do niego.").arg(path);
    case ReminderSound::NoProc:
        return db::readFailureMessage(path, db::ReadStatus::NoProc, db::kSoundLimit);
    case ReminderSound::NotSound:
        return QStringLiteral("Plik %1 nie jest plikiem dźwiękowym WAV i nie może być odtworzony. Wskaż inny plik.")
            .arg(path);
    }
    return QString();
}

}  // namespace kv::scheduler
