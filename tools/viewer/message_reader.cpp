/*
 * Collects the bytes of one connection in a buffer and checks the whole buffer again after each
 * chunk. The result is one of three states: wait for more, a decoded text, or a rejected block.
 * The final state then sticks, and the buffer is freed.
 */
#include "viewer/message_reader.h"

namespace brindle::viewer {

namespace {

constexpr char headerFirst = '\x01';
constexpr char headerSecond = '\x03';
constexpr qsizetype headerSize = 2;

} // namespace

MessageReader::State MessageReader::append(const QByteArray &bytes)
{
    if (m_state != State::Incomplete)
        return m_state;
    m_buffer.append(bytes);
    m_state = decode();
    if (m_state == State::Incomplete && m_buffer.size() > maximumSize)
        m_state = State::Malformed;
    if (m_state != State::Incomplete)
        m_buffer.clear();
    return m_state;
}

MessageReader::State MessageReader::decode()
{
    // The header is checked byte by byte as it arrives, so a wrong first byte fails at once.
    if (!m_buffer.isEmpty() && m_buffer[0] != headerFirst)
        return State::Malformed;
    if (m_buffer.size() > 1 && m_buffer[1] != headerSecond)
        return State::Malformed;
    // Example: 01 03 'a' 'b' 00 00 gives end 4 and the text "ab". In 01 03 'a' 00 'x' the zero is
    // followed by 'x', so it is malformed.
    const qsizetype end = m_buffer.indexOf('\0', headerSize);
    if (end < 0 || m_buffer.size() < end + 2)
        return State::Incomplete;
    if (m_buffer[end + 1] != '\0')
        return State::Malformed;
    m_text = QString::fromUtf8(m_buffer.mid(headerSize, end - headerSize));
    return State::Complete;
}

} // namespace brindle::viewer
