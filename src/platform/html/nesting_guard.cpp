/*
 * Caps element nesting in UTF-8 markup in one forward pass, without building a tree. NestingScan
 * jumps from one "<" to the next and sorts each into comment or declaration, processing
 * instruction, end tag, raw-text element or start tag. Raw-text elements are skipped whole to
 * their end tag, so their content is never read as tags. Only startTag and closeTag change the
 * three counters, and only blank writes to the output copy. Input that never passes the limit
 * therefore comes back as the same implicitly shared QByteArray.
 */
#include "platform/html/nesting_guard.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace brindle {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Elements that never deepen the tree for long: those without content, and those
// that the next of their kind (or the parser's rules for their container) closes,
// so that unclosed ones, common in hand-written pages, are not mistaken for nesting.
bool opensLevel(const std::string &name)
{
    // Built once on first call. A std::string key converts to a string_view for the lookup, and
    // markup() lower-cases names first, so "LI" and "li" both match.
    static const std::unordered_set<std::string_view> flat = {
        "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
        "input", "isindex", "keygen", "link", "menuitem", "meta", "param", "source", "track", "wbr",
        "a", "nobr", "p", "li", "dd", "dt", "option", "optgroup", "select", "form", "button",
        "td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "html", "head", "body",
        "h1", "h2", "h3", "h4", "h5", "h6",
    };
    return !flat.contains(name);
}

// Elements whose content is text up to their own end tag.
bool isRawText(const std::string &name)
{
    // Names arrive lower-cased from markup(). These elements never count toward depth, since their
    // content is skipped rather than scanned.
    static const std::unordered_set<std::string_view> raw = {
        "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
    };
    return raw.contains(name);
}

bool isForeignRoot(const std::string &name)
{
    return name == "svg" || name == "math";
}

// m_depth counts open level-opening elements, m_excess counts blanked start tags still waiting for
// a blanked end tag, and m_foreign counts open svg/math roots. All start at zero and are never
// reset, so an instance serves one pass.
class NestingScan {
public:
    NestingScan(const QByteArray &utf8, int maxDepth)
        : m_in(utf8.constData()), m_size(utf8.size()), m_maxDepth(maxDepth), m_out(utf8)
    {
    }

    QByteArray run()
    {
        // Each markup() call returns a position past i, so the loop always advances and stops at
        // the end of the text.
        qsizetype i = 0;
        while (i < m_size) {
            const void *lt = std::memchr(m_in + i, '<', size_t(m_size - i));
            if (!lt)
                break;
            i = static_cast<const char *>(lt) - m_in;
            i = markup(i);
        }
        return m_out;
    }

private:
    // Handles the markup that starts with the "<" at i; returns where scanning goes on.
    qsizetype markup(qsizetype i)
    {
        // A "<" as the last byte has nothing after it to read.
        if (i + 1 >= m_size)
            return m_size;
        const char next = m_in[i + 1];
        if (next == '!')
            return declaration(i);
        if (next == '?')
            return afterChar(i + 2, '>');
        const bool endTag = next == '/';
        const qsizetype nameStart = i + (endTag ? 2 : 1);
        // "a < b" or "<3" stays text; scanning resumes one byte later so the next "<" is still
        // found.
        if (nameStart >= m_size || !isAsciiLetter(m_in[nameStart]))
            return i + 1; // a "<" in text
        std::string name;
        qsizetype p = nameStart;
        // Stops at a blank, "/" or ">": "<DIV class=x>" gives "div".
        while (p < m_size && !isSpace(m_in[p]) && m_in[p] != '/' && m_in[p] != '>')
            name += asciiLower(m_in[p++]);
        const qsizetype tagEnd = findTagEnd(p);
        if (endTag) {
            closeTag(name, i, tagEnd);
            return tagEnd;
        }
        if (isRawText(name))
            return rawTextEnd(tagEnd, name);
        // Checks that the "/" lies after the name. For "<svg/>", p is at "/" and tagEnd is p+2, so
        // the test holds. For "<x>", tagEnd-2 is p-1, so the test fails without reading the name.
        const bool selfClosing = tagEnd - 2 >= p && m_in[tagEnd - 1] == '>' && m_in[tagEnd - 2] == '/';
        startTag(name, selfClosing, i, tagEnd);
        return tagEnd;
    }

    void startTag(const std::string &name, bool selfClosing, qsizetype begin, qsizetype end)
    {
        if (!opensLevel(name))
            return;
        // "/>" closes an element only inside SVG and MathML.
        if (selfClosing && (m_foreign > 0 || isForeignRoot(name)))
            return;
        // The whole tag, attributes included, is blanked. With maxDepth 512, the 513th unclosed
        // "<div>" and each later one are blanked, and m_excess counts them.
        if (m_depth >= m_maxDepth) {
            blank(begin, end);
            ++m_excess;
            return;
        }
        ++m_depth;
        if (isForeignRoot(name))
            ++m_foreign;
    }

    void closeTag(const std::string &name, qsizetype begin, qsizetype end)
    {
        if (!opensLevel(name))
            return;
        // Trace: 515 "<div>" then 515 "</div>" with limit 512 blanks 3 start tags. The first 3 end
        // tags are then blanked whatever their names, and the remaining 512 close the kept
        // elements.
        if (m_excess > 0) {
            blank(begin, end);
            --m_excess;
            return;
        }
        // A stray end tag at depth zero is ignored rather than driving the count negative.
        if (m_depth > 0)
            --m_depth;
        if (isForeignRoot(name) && m_foreign > 0)
            --m_foreign;
    }

    // Position after the ">" that ends the tag whose attributes start at p; quoted
    // attribute values may hold ">".
    qsizetype findTagEnd(qsizetype p) const
    {
        // Only a value quoted right after "=" is skipped whole, so title="a>b" does not end the
        // tag; unquoted values are not. A tag without ">" runs to the end of the text.
        while (p < m_size) {
            const char c = m_in[p];
            if (c == '>')
                return p + 1;
            ++p;
            if (c != '=')
                continue;
            while (p < m_size && isSpace(m_in[p]))
                ++p;
            if (p < m_size && (m_in[p] == '"' || m_in[p] == '\''))
                p = afterChar(p + 1, m_in[p]);
        }
        return m_size;
    }

    // "<!-- ... -->", "<!DOCTYPE ...>" and other declarations.
    qsizetype declaration(qsizetype i) const
    {
        // The search for "-->" starts at the first "-", so "<!-->" already counts as a closed
        // comment. An unterminated comment takes the rest of the text.
        if (i + 3 < m_size && m_in[i + 2] == '-' && m_in[i + 3] == '-') {
            const std::string_view rest(m_in + i + 2, size_t(m_size - i - 2));
            const size_t close = rest.find("-->");
            return close == std::string_view::npos ? m_size : i + 2 + qsizetype(close) + 3;
        }
        // DOCTYPE and other declarations end at the first ">".
        return afterChar(i + 2, '>');
    }

    // Position after the end tag of a raw text element that starts at p.
    qsizetype rawTextEnd(qsizetype p, const std::string &name) const
    {
        while (p < m_size) {
            const void *lt = std::memchr(m_in + p, '<', size_t(m_size - p));
            if (!lt)
                return m_size;
            p = static_cast<const char *>(lt) - m_in;
            // Any "<" that does not open "</name" is passed over, so "<div>" inside a script is
            // never counted.
            if (closesRawText(p, name))
                return findTagEnd(p + 2 + qsizetype(name.size()));
            ++p;
        }
        return m_size;
    }

    bool closesRawText(qsizetype p, const std::string &name) const
    {
        const qsizetype after = p + 2 + qsizetype(name.size());
        // "after > m_size" means too few bytes remain for "</" plus the name; otherwise every byte
        // the loop reads lies before after.
        if (after > m_size || m_in[p + 1] != '/')
            return false;
        for (size_t k = 0; k < name.size(); ++k) {
            if (asciiLower(m_in[p + 2 + qsizetype(k)]) != name[k])
                return false;
        }
        // "</scripts>" does not close "script": the name must be followed by a blank, "/", ">" or
        // the end of the text.
        return after == m_size || isSpace(m_in[after]) || m_in[after] == '/' || m_in[after] == '>';
    }

    qsizetype afterChar(qsizetype p, char c) const
    {
        if (p >= m_size)
            return m_size;
        const void *found = std::memchr(m_in + p, c, size_t(m_size - p));
        // Returns the position one past c, or m_size when c does not occur.
        return found ? static_cast<const char *>(found) - m_in + 1 : m_size;
    }

    void blank(qsizetype begin, qsizetype end)
    {
        // Spaces keep every offset unchanged. The first data() call detaches m_out from the shared
        // input; later calls write into that copy.
        std::memset(m_out.data() + begin, ' ', size_t(end - begin));
    }

    const char *m_in;
    qsizetype m_size;
    int m_maxDepth;
    QByteArray m_out;
    int m_depth = 0;
    int m_excess = 0;
    int m_foreign = 0;
};

} // namespace

QByteArray limitNesting(const QByteArray &utf8, int maxDepth)
{
    return NestingScan(utf8, maxDepth).run();
}

} // namespace brindle
