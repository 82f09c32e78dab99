// A message page as the Messages section reads it: the message range and the
// neighbours from its links, the group name's spelling, the names and addresses it
// mentions, and the "source user" cell turned into the raw message's lines.
#include "fuzz/fuzz_support.h"
#include "platform/htmltext/html_text.h"
#include "sections/messages/message_page_scan.h"
#include "sections/messages/message_source.h"
#include "site/model/group_site.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    GroupSite site(nullptr, false, nullptr, {}, {}, QStringLiteral("VintageRadio"));
    site.findFirstMessage(html);
    site.findLastMessage(html);
    fuzz::require(site.firstMessage() == -1 || site.lastMessage() == -1 || site.firstMessage() <= site.lastMessage(),
                  "the first message of a page is not after its last", html);
    const int next = site.nextMessageNumber(true, 7, html);
    fuzz::require(next == -1 || next >= 7, "the next message is not before the current one", html);
    site.linksToMessages(html);
    site.pageLinksToMessage(7, html);
    site.fixGroupNameCase(html);
    fuzz::require(site.groupName().compare(QStringLiteral("VintageRadio"), Qt::CaseInsensitive) == 0,
                  "the group name only changes its spelling", site.groupName());

    QStringList names;
    groupNamesMentionedIn(html, names);
    grabbedUrls(GroupSite::pageLinks(html), {QStringLiteral("yahoo.com")});
    isSignInPage(html);

    const QString cell = GroupSite::getSourceUser(html);
    if (!cell.isEmpty()) {
        const QString source = withMailLineEnds(htmlToPlainText(preformattedSourceCell(cell)));
        for (qsizetype i = source.indexOf(QLatin1Char('\n')); i >= 0; i = source.indexOf(QLatin1Char('\n'), i + 1))
            fuzz::require(i > 0 && source.at(i - 1) == QLatin1Char('\r'), "every line of the source ends in CR LF", cell);
    }
    return 0;
}
