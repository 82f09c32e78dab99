#pragma once

#include <QString>
#include <QUrl>

namespace brindle {

// The maker's pages and mailboxes the program points its users to.
QString programPageAddress();   // the program's page on the maker's site
QString productsPageAddress();  // the maker's other products
QString problemReportMailbox();
QString supportMailbox();

// "mailto:" addresses with a fixed subject and the user's text as the body, every
// character of both encoded, so nothing the user types can add a recipient or a header.
QUrl problemReportMail(const QString &description);
QUrl suggestionMail(const QString &wish);

} // namespace brindle
