#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class QUrl;

namespace brindle {

// Why an answer was not taken. The one rule every transfer of the program follows
// before anything it received is kept (HttpClient, HttpStream's readers):
//   - the final status is 2xx;
//   - every address of the way, redirects included, is on the allowed hosts and
//     never on the sign-in host;
//   - it is not the service's sign-in page, nor an HTML page standing in for a
//     file whose name says it is something else;
//   - it is complete: the body has the Content-Length the server gave, or a chunked
//     body ended with its last chunk. An answer with neither (the server just closed
//     the connection) cannot be told from one that broke off, so it is never
//     stored as a file.
enum class TransferFault : std::uint8_t {
    None,
    HttpStatus,  // the final status is outside 200 to 299 (the code is the status)
    LeftService, // a redirect led away from the allowed hosts
    SignInPage,  // the service asked for a sign-in (its form, or a redirect to it)
    PageForFile, // an HTML page came in place of a file of another kind
    Incomplete,  // the body is shorter or longer than the server said
    UnprovenEnd, // no length and no end mark: a break cannot be told from the end
    Network,     // no answer, or the connection broke (the code is an errno value)
    LocalFile,   // the local file could not be written (the code is an errno value)
};

// The reason as the user reads it: "HTTP 404", "left the service's hosts",
// "sign-in page", "an HTML page in place of the file", "incomplete answer", the
// system's text for an errno value.
QString transferFaultText(TransferFault fault, int code);

// The hosts a transfer may reach. Default: any http or https host. Hosts compare
// whole and without regard to case.
class TransferHosts {
public:
    TransferHosts() = default;
    TransferHosts(const QStringList &allowed, const QStringList &signIn);

    // None when the address may be reached; SignInPage for an address on a sign-in
    // host; LeftService for any other address outside (other schemes included).
    TransferFault check(const QUrl &address) const;
    bool restricted() const { return !m_allowed.isEmpty(); }

private:
    QSet<QString> m_allowed;
    QSet<QString> m_signIn;
};

// What is known of a finished answer when the rule is applied.
struct AnswerFacts {
    int status = 0;
    QByteArray rawHeaders;  // the final answer's status line and header lines
    QByteArray head;        // the first bytes of its body (kHeadBytes at most)
    qint64 bodyBytes = 0;   // the body's length as received
};

// What the answer is wanted for: a page read into memory, or a file stored under
// a name (whose extension tells whether an HTML page is what was asked for).
struct AnswerUse {
    bool storesFile = false;
    QString fileName;
};

inline constexpr qsizetype kHeadBytes = 64 * 1024;

// The rule above for an answer whose transfer itself ended well.
TransferFault judgeAnswer(const AnswerFacts &answer, const AnswerUse &use);

// True when the body, from its start, is a page that asks for a password: the
// service's sign-in form.
bool holdsSignInForm(const QByteArray &head);

// The value of the last header line `name` (without regard to case), trimmed; empty
// when there is none.
QByteArray headerValue(const QByteArray &rawHeaders, const QByteArray &name);

} // namespace brindle
