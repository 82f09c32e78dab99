#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace brindle {

// The help file, "brindlehelp.html".
inline constexpr char kHelpFileName[] = "brindlehelp.html";

// Where the help is looked for, in order: beside the program (a build tree), then the
// installed data folder (<prefix>/share/brindle beside <prefix>/bin).
QStringList helpPageCandidates(const QString &programFolder);

// The help page as a file address; empty when none of the candidates exists.
QUrl findHelpPage(const QString &programFolder);

} // namespace brindle
