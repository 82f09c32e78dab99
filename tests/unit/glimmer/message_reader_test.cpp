/*
 * Feeds a MessageReader chunks of bytes and checks the state and text it settles on. In every
 * complete case a block is the two bytes 0x01 0x03, then UTF-8 text, then two zero bytes. Each
 * table case builds a fresh reader and appends its chunks in order, so a block split over many
 * appends must read the same as one sent whole. The second test checks that once the header is
 * wrong, later valid bytes do not recover the reader.
 */
#include "viewer/message_reader.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

using brindle::viewer::MessageReader;
using State = MessageReader::State;

namespace {

QByteArray bytes(const char *text, qsizetype size)
{
    return QByteArray(text, size);
}

} // namespace

TEST(MessageReader, DecodesOrRejectsBlocks)
{
    // The header, then maximumSize bytes of text with no zero byte at all: the reader must answer
    // Malformed instead of waiting for more.
    const QByteArray oversize = bytes("\x01\x03", 2) + QByteArray(MessageReader::maximumSize, 'a');
    const struct {
        const char *name;
        QByteArrayList chunks;
        State state;
        QString text;
    } cases[] = {
        {"wakeup", {bytes("\x01\x03wakeup\0\0", 10)}, State::Complete, QStringLiteral("wakeup")},
        {"byte by byte", {"\x01", "\x03", "/", "a", bytes("\0", 1), bytes("\0", 1)}, State::Complete, QStringLiteral("/a")},
        {"UTF-8 path", {bytes("\x01\x03/p/caf\xc3\xa9.jpg\0\0", 16)}, State::Complete, QStringLiteral("/p/caf\u00e9.jpg")},
        {"empty text", {bytes("\x01\x03\0\0", 4)}, State::Complete, QString()},
        {"bytes after the block are ignored", {bytes("\x01\x03x\0\0garbage", 12)}, State::Complete, QStringLiteral("x")},
        {"no header", {"GET / HTTP/1.0\r\n\r\n"}, State::Malformed, {}},
        {"wrong second header byte", {bytes("\x01\x04x\0\0", 5)}, State::Malformed, {}},
        {"one zero byte then text", {bytes("\x01\x03x\0y\0", 6)}, State::Malformed, {}},
        {"no terminator yet", {"\x01\x03/tmp/a.jpg"}, State::Incomplete, {}},
        {"only one zero byte yet", {bytes("\x01\x03/tmp/a.jpg\0", 13)}, State::Incomplete, {}},
        {"nothing yet", {}, State::Incomplete, {}},
        {"no terminator within the size limit", {oversize}, State::Malformed, {}},
    };
    for (const auto &c : cases) {
        MessageReader reader;
        for (const QByteArray &chunk : c.chunks)
            reader.append(chunk);
        EXPECT_EQ(reader.state(), c.state) << c.name;
        EXPECT_EQ(reader.text(), c.text) << c.name;
    }
}

TEST(MessageReader, StaysMalformedWhateverFollows)
{
    MessageReader reader;
    reader.append("x");
    // The first byte already breaks the header, so the valid block that follows is not read and
    // append itself reports Malformed.
    EXPECT_EQ(reader.append(bytes("\x01\x03/a\0\0", 6)), State::Malformed);
    EXPECT_TRUE(reader.text().isEmpty());
}
