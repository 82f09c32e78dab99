#include "platform/sound/sound_player.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// A valid WAV file of a tenth of a second of silence.
QByteArray silentWav()
{
    const quint32 rate = 8000;
    const quint32 samples = rate / 10;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    wav.append(QByteArray(int(samples), char(0x80)));
    return wav;
}

// Whatever the file and whether or not the machine has an audio device, the call
// comes back (the test's time limit catches a hang) and says what became of it.
TEST(QtSoundPlayer, ReportsMissingDamagedAndPlayedFiles)
{
    QTemporaryDir dir;
    const QString broken = dir.path() + "/broken.wav";
    const QString text = dir.path() + "/text.wav";
    const QString valid = dir.path() + "/ok.wav";
    QFile(broken).open(QIODevice::WriteOnly);
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("this is no sound at all, just words");
    textFile.close();
    QFile file(valid);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(silentWav());
    file.close();

    QtSoundPlayer player;
    EXPECT_EQ(player.playToEnd(QString()), SoundOutcome::Missing);
    EXPECT_EQ(player.playToEnd(dir.path() + "/missing.wav"), SoundOutcome::Missing);
    EXPECT_EQ(player.playToEnd(dir.path()), SoundOutcome::Missing);
    EXPECT_EQ(player.playToEnd(broken), SoundOutcome::Damaged);
    EXPECT_EQ(player.playToEnd(text), SoundOutcome::Damaged);
    const SoundOutcome played = player.playToEnd(valid);
    EXPECT_TRUE(played == SoundOutcome::Played || played == SoundOutcome::NoDevice) << describe(played).toStdString();
    EXPECT_TRUE(looksLikeWav(silentWav()));
}

} // namespace
} // namespace brindle
