#pragma once

#include <QByteArray>
#include <QString>

namespace brindle::viewer {

// Collects the bytes of one connection and decodes the block the program sends:
// 0x01 0x03, the text as UTF-8, 0x00 0x00. The text holds no zero byte, so it
// ends at the first zero byte after the header, which must be followed by a second.
class MessageReader {
public:
    enum class State { Incomplete, Complete, Malformed };

    // Longest block accepted; a path is far shorter, so anything longer is noise.
    static constexpr qsizetype maximumSize = 64 * 1024;

    // Adds bytes that arrived; returns the state afterwards. Once the block is
    // complete or malformed, further bytes change nothing.
    State append(const QByteArray &bytes);

    State state() const { return m_state; }

    // The decoded text once the state is Complete, otherwise empty.
    QString text() const { return m_text; }

private:
    State decode();

    QByteArray m_buffer;
    QString m_text;
    State m_state = State::Incomplete;
};

} // namespace brindle::viewer
