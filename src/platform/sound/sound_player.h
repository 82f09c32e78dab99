#pragma once

#include <QString>

namespace brindle {

// How playing a sound file went.
enum class SoundOutcome {
    Played,     // to its end
    NoDevice,   // the machine has no audio output: nothing to hear, nothing wrong
    Missing,    // no such file, or not a readable file
    Damaged,    // not a WAV file the player can read
    Failed,     // the audio system refused it or did not finish in time
};

// "played", "no audio device", ...
inline QString describe(SoundOutcome outcome)
{
    switch (outcome) {
    case SoundOutcome::Played: return QStringLiteral("played");
    case SoundOutcome::NoDevice: return QStringLiteral("no audio device");
    case SoundOutcome::Missing: return QStringLiteral("the file is missing");
    case SoundOutcome::Damaged: return QStringLiteral("not a readable WAV file");
    case SoundOutcome::Failed: return QStringLiteral("the audio system did not play it");
    }
    return {};
}

// Plays a sound file to its end before returning and says how it went.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual SoundOutcome playToEnd(const QString &file) = 0;
};

// Qt Multimedia player for WAV files. Call it in a thread that runs a Qt event loop
// (the main thread); it waits in a local event loop while the sound plays, never
// longer than two minutes.
class QtSoundPlayer final : public SoundPlayer {
public:
    SoundOutcome playToEnd(const QString &file) override;
};

// Whether the bytes start like a WAV file ("RIFF", size, "WAVE").
bool looksLikeWav(const QByteArray &start);

} // namespace brindle
