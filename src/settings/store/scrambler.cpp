/*
 * Turns credential bytes into a scrambled form and back with a 16-bit running key. Both directions
 * advance the key from the scrambled byte, so unscrambling with the same start key gives back the
 * text.
 */
#include "settings/store/scrambler.h"

namespace brindle {

static std::uint16_t nextKey(std::uint8_t scrambled, std::uint16_t key)
{
    return std::uint16_t((std::uint32_t(scrambled) + key) * 52845u + 22719u);
}

QByteArray scramble(const QByteArray &text, std::uint16_t key)
{
    QByteArray out(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        // With key 8462 (0x210E) and the byte 'A' (0x41), c is 0x41 xor 0x21 = 0x60.
        const auto c = std::uint8_t(std::uint8_t(text.at(i)) ^ (key >> 8));
        out[i] = char(c);
        key = nextKey(c, key);
    }
    return out;
}

QByteArray unscramble(const QByteArray &data, std::uint16_t key)
{
    QByteArray out(data.size(), '\0');
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto c = std::uint8_t(data.at(i));
        out[i] = char(c ^ (key >> 8));
        key = nextKey(c, key);
    }
    return out;
}

} // namespace brindle
