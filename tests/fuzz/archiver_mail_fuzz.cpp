// Another archiver's message files brought into the archive: "email/1_raw.json",
// "email/1.json" and a detached attachment, cut from the input at NUL bytes. The import
// counts the message once (imported or damaged, never lost nor doubled), writes only
// into the group's message folder, and the mail it makes of "rawEmail" ends every line
// with CR LF.
#include "fuzz/fuzz_support.h"
#include "import/archiver_folder.h"
#include "import/archiver_json.h"
#include "import/message_store.h"
#include "import/raw_email.h"
#include "platform/mime/mime_library.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonObject>

using namespace brindle;

namespace {

// Every line of the mail ends with CR LF, and no CR stands alone.
bool crlfOnly(const QByteArray &mail)
{
    for (qsizetype i = 0; i < mail.size(); ++i) {
        if (mail.at(i) == '\n' && (i == 0 || mail.at(i - 1) != '\r'))
            return false;
        if (mail.at(i) == '\r' && (i + 1 == mail.size() || mail.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

void checkRawEmail(const QByteArray &rawJson)
{
    const QJsonObject raw = QJsonDocument::fromJson(rawJson).object();
    const QString text = jsonText(raw.value(QStringLiteral("rawEmail")));
    const QByteArray mail = mailFromRawEmail(text);
    fuzz::require(crlfOnly(mail), "the mail from rawEmail ends its lines with CR LF", text);
    const QByteArray valid = withValidAddresses(mail, jsonText(raw.value(QStringLiteral("profile"))));
    fuzz::require(crlfOnly(valid), "making the addresses valid keeps CR LF", text);
    withDate(valid, jsonSeconds(raw.value(QStringLiteral("postDate"))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MimeLibraryUse mime;
    const QList<QByteArray> parts = (fuzz::bytes(data, size) + QByteArray(2, '\0')).split('\0');
    checkRawEmail(parts.at(0));

    QDir work(fuzz::scratchFolder() + QStringLiteral("/import"));
    work.removeRecursively();
    work.mkpath(QStringLiteral("source/email/1_attachments"));
    fuzz::writeFile(work.filePath(QStringLiteral("source/email/1_raw.json")), parts.at(0));
    fuzz::writeFile(work.filePath(QStringLiteral("source/email/1.json")), parts.at(1));
    fuzz::writeFile(work.filePath(QStringLiteral("source/email/1_attachments/1111-score.pdf")), parts.at(2));

    const SafePath folder = SafePath::below(work.path(), {QStringLiteral("archive"), QStringLiteral("Messages"),
                                                          QStringLiteral("g")});
    MessageStore store(folder);
    ImportReport report;
    ArchiverFolder(work.filePath(QStringLiteral("source"))).importMessages(store, report);
    const ImportCounts counts = report.counts().value(ImportKind::Messages);
    fuzz::require(counts.imported + counts.unchanged + counts.conflicting + counts.damaged + counts.failed == 1,
                  "the message is counted once", report.summary().join(QLatin1Char('\n')));

    QDirIterator written(work.filePath(QStringLiteral("archive")), QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (written.hasNext()) {
        const QString path = written.next();
        fuzz::require(path.startsWith(folder.path() + QLatin1Char('/')), "written into the group's message folder only",
                      path);
    }
    work.removeRecursively();
    return 0;
}
