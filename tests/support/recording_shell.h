#pragma once

#include "platform/shell/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace brindle::test {

// Takes the place of the desktop's "open": records what would have been opened and
// opens nothing, so no test starts a browser, a file manager or a mail program.
class RecordingShell final : public Shell {
public:
    QList<QUrl> opened;

    void open(const QUrl &target) override { opened.append(target); }

    QStringList openedTexts() const
    {
        QStringList texts;
        for (const QUrl &url : opened)
            texts << url.toString(QUrl::FullyEncoded);
        return texts;
    }
};

} // namespace brindle::test
