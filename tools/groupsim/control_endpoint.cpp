/*
 * Serves the simulator's control requests. handle dispatches on path and method to the fault
 * table, request journal and session store it holds by reference, so changes made here reach
 * everything else that shares those objects. Answers are compact JSON lists or plain text. faults
 * handles every method on its two paths.
 */
#include "groupsim/control_endpoint.h"

#include <QJsonDocument>
#include <QString>

namespace brindle::groupsim {

namespace {

// Compact JSON plus a trailing newline, so the body ends like the text answers do.
SimResponse jsonAnswer(const QJsonArray &array)
{
    return SimResponse::json(QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString() + "\n");
}

// Shown for GET / and appended to every 404 answer.
const char kHelp[] =
    "groupsim control endpoint\n"
    "GET    /faults           the fault rules in force (JSON list)\n"
    "POST   /faults           add rules (a JSON object or list); answers the rules in force\n"
    "DELETE /faults           remove every rule (also POST /faults/clear)\n"
    "GET    /requests         the requests answered so far (JSON list)\n"
    "DELETE /requests         forget them (also POST /requests/clear)\n"
    "POST   /sessions/clear   end every signed-in session\n"
    "POST   /sessions/limit?pages=N  sessions end after N pages of the group hosts (0: never)\n"
    "POST   /shutdown         stop the simulator\n";

} // namespace

bool ControlEndpoint::isControlHost(const std::string &host)
{
    // Accepts the loopback names and an empty host as well as the control host.
    return host == kHost || host == "127.0.0.1" || host == "localhost" || host.empty();
}

SimResponse ControlEndpoint::handle(const SimRequest &request)
{
    const std::string &path = request.path;
    const bool post = request.method == "POST";
    // Both fault paths go to faults for every method, so GET, POST and DELETE are told apart
    // there.
    if (path == "/faults" || path == "/faults/clear")
        return faults(request);
    if (path == "/requests" && request.method == "GET")
        return jsonAnswer(m_journal.toJson());
    if ((path == "/requests" && request.method == "DELETE") || (path == "/requests/clear" && post)) {
        m_journal.clear();
        // Answers an empty JSON list rather than text, so both journal answers parse alike.
        return jsonAnswer({});
    }
    if (path == "/sessions/clear" && post) {
        m_sessions.clear();
        return SimResponse::text("sessions ended\n");
    }
    if (path == "/sessions/limit" && post) {
        bool ok = false;
        // A missing or non-numeric pages value fails toInt, and negative values are refused; 0 is
        // accepted.
        const int pages = QString::fromStdString(request.param("pages")).toInt(&ok);
        if (!ok || pages < 0)
            return SimResponse::text("pages needs a number of 0 or more\n", 400);
        m_sessions.setPageLimit(pages);
        return SimResponse::text("sessions end after " + std::to_string(pages) + " pages\n");
    }
    if (path == "/shutdown" && post) {
        // The handler is optional; without one the request is still answered "stopping".
        if (m_shutdown)
            m_shutdown();
        return SimResponse::text("stopping\n");
    }
    if (path == "/" && request.method == "GET")
        return SimResponse::text(kHelp);
    // Unknown paths, and known paths with the wrong method, get 404 with the help text.
    return SimResponse::text(std::string("unknown control request\n") + kHelp, 404);
}

SimResponse ControlEndpoint::faults(const SimRequest &request)
{
    // /faults/clear clears under any method, as does DELETE /faults; the answer is the emptied
    // list.
    if (request.path == "/faults/clear" || request.method == "DELETE") {
        m_faults.clear();
        return jsonAnswer(m_faults.toJson());
    }
    if (request.method == "POST") {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
        // A body that does not parse as a JSON document gives 400 with Qt's parse error.
        if (doc.isNull())
            return SimResponse::text("fault rules must be JSON: " + parseError.errorString().toStdString() + "\n", 400);
        QString error;
        const auto rules = faultRulesFromJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), &error);
        // When conversion fails nothing is added, so one bad rule in a list leaves the table
        // unchanged.
        if (!rules)
            return SimResponse::text(error.toStdString() + "\n", 400);
        m_faults.add(*rules);
    }
    // GET, and any other method, falls through here and only lists the rules in force; a
    // successful POST lists them with the new ones included.
    return jsonAnswer(m_faults.toJson());
}

} // namespace brindle::groupsim
