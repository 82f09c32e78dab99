/*
 * Plays a WAV file through QSoundEffect, blocks until it has finished, and reports why when it
 * could not. playToEnd checks in turn that the file exists, that it starts with a RIFF/WAVE header
 * and that an audio output exists. It then waits in three stages through waitUntil: until loading
 * ends, until playing starts, and until playing stops. Each wait runs a local event loop, bounded
 * by a time limit, that other queued events also pass through.
 */
#include "platform/sound/sound_player.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace brindle {

// Upper bounds for a broken audio back end, so a sound can never hang a run.
static constexpr int kLoadLimitMs = 5000;
// A sound still playing after this long is reported as Failed.
static constexpr int kPlayLimitMs = 120000;

static bool waitUntil(QSoundEffect &effect, const std::function<bool()> &done, int limitMs)
{
    // done is checked before waiting because the signal that would end the wait may already have
    // been emitted.
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, check);
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, check);
    limit.start(limitMs);
    loop.exec();
    // done is checked again after the loop, so a wait ended by the timer returns false unless the
    // condition has become true.
    return done();
}

bool looksLikeWav(const QByteArray &start)
{
    // A WAV file starts with "RIFF", a 4-byte size, then "WAVE"; only these 12 bytes are checked.
    return start.size() >= 12 && start.startsWith("RIFF") && start.mid(8, 4) == "WAVE";
}

SoundOutcome QtSoundPlayer::playToEnd(const QString &file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !info.isReadable())
        return SoundOutcome::Missing;
    QFile wav(file);
    if (!wav.open(QIODevice::ReadOnly) || !looksLikeWav(wav.read(12)))
        return SoundOutcome::Damaged;
    wav.close();
    if (QMediaDevices::defaultAudioOutput().isNull())
        return SoundOutcome::NoDevice;

    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    const bool loaded = waitUntil(effect, [&] {
        return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error;
    }, kLoadLimitMs);
    // Error is reported as Damaged. A timeout without Error is reported as Failed.
    if (!loaded || effect.status() != QSoundEffect::Ready)
        return effect.status() == QSoundEffect::Error ? SoundOutcome::Damaged : SoundOutcome::Failed;

    effect.play();
    // Waiting for playback to start first keeps the next wait from ending before playing has
    // begun.
    if (!waitUntil(effect, [&] { return effect.isPlaying() || effect.status() == QSoundEffect::Error; }, kLoadLimitMs))
        return SoundOutcome::Failed;
    return waitUntil(effect, [&] { return !effect.isPlaying(); }, kPlayLimitMs) ? SoundOutcome::Played
                                                                               : SoundOutcome::Failed;
}

} // namespace brindle
