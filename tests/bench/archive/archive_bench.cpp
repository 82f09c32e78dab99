// Times the archive reader on generated archives: indexing from scratch, the update
// after 100 new messages, searches and the mbox export, for an archive of mail files
// and one of message pages. Each step runs in a child process of its own, so the
// peak memory reported (the child's maximum resident size) is that step's alone.
//
//   archive_bench [--messages N] [--html-messages N] [--dir DIR] [--keep]
#include "archive/archive_indexer.h"
#include "archive/archive_search.h"
#include "archive/mailbox_export.h"
#include "groupsim/data_generator.h"
#include "groupsim/group_pages.h"
#include "platform/files/atomic_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace brindle;

constexpr int kBatch = 1000;
const char kGroup[] = "BenchGroup";

// Runs step in a child process; prints its line with the child's peak memory and
// the processor time it used (the elapsed time depends on what else the machine runs).
bool inChild(const char *name, const std::function<QString()> &step)
{
    // Flushes pending output before forking; otherwise the child inherits the unwritten stdio
    // buffer and prints the parent's earlier lines a second time when it flushes.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    // The child runs the step on its own copy of the parent's memory, so captured references stay
    // valid. It leaves through _exit, which skips static destructors and exit handlers. Its status
    // is 1 when the line starts with "FAILED", which is the prefix every step function uses for an
    // error.
    if (pid == 0) {
        const QString line = step();
        std::printf("%-44s %s\n", name, qPrintable(line));
        std::fflush(stdout);
        ::_exit(line.startsWith(QLatin1String("FAILED")) ? 1 : 0);
    }
    // wait4 reports the resource use of that one child. If fork or the wait fails, the step counts
    // as failed and no memory line is printed.
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    // User plus system time. For example, 1 s 600000 us user and 0 s 700000 us system gives 1 +
    // 1.3 = 2.3 s. Summing the microseconds before dividing handles a carry past one second.
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    std::printf("%-44s peak memory %.1f MB, processor time %.2f s\n", "", usage.ru_maxrss / 1024.0, cpu);
    // Succeeds only on a normal exit with status 0. A child killed by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString seconds(const QElapsedTimer &timer)
{
    // Nanoseconds shown as seconds with two decimals, e.g. 1234567890 ns gives "1.23 s".
    return QStringLiteral("%1 s").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2);
}

// Writes count generated messages after those of earlier calls (numbers go on).
qint64 writeMessages(const QString &folder, int count, std::uint64_t seed, bool pages, int &lastNumber)
{
    QDir().mkpath(folder);
    groupsim::GeneratorRecipe style;
    style.bodySize = 700; // with headers and the list footer, about 2 KB a message
    groupsim::SimGroup group;
    group.name = kGroup;
    qint64 bytes = 0;
    // Messages are generated in batches of at most kBatch. For example, count 2500 gives batches
    // of 1000, 1000 and 500.
    for (int done = 0; done < count; done += kBatch) {
        if (lastNumber > 0) { // numbering and dates go on from the last message written
            groupsim::SimMessage last;
            last.number = lastNumber;
            // The date follows from the number at one hour per message. For example, lastNumber
            // 1000 gives 1000 hours after the fixed start.
            last.date = QDateTime(QDate(2004, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(lastNumber) * 3600);
            // group.messages is replaced, not added to, so earlier batches are not kept in memory.
            // Only the last message written stays, as the point to continue from.
            group.messages = {{lastNumber, last}};
        }
        // Each batch gets a different seed: seed 1 gives 1, 1001, 2001, and so on.
        groupsim::generateMessages(group, std::min(kBatch, count - done), seed + std::uint64_t(done), style, {"other"});
        for (const auto &[number, message] : group.messages) {
            // Skips the message seeded above and anything not newer than it, so no file is written
            // twice.
            if (number <= lastNumber)
                continue;
            const std::string text = pages ? groupsim::pages::message(group, message, false) : message.raw;
            // Numbers are padded to seven digits, e.g. 42 becomes 0000042.eml. The "add 100
            // messages" step relies on this when it reads the number back from the first seven
            // characters of the name.
            const QString name = QStringLiteral("%1/%2.%3").arg(folder).arg(number, 7, 10, QLatin1Char('0'))
                                     .arg(pages ? QStringLiteral("html") : QStringLiteral("eml"));
            QFile file(name);
            // A file that cannot be opened is skipped and adds nothing to the byte count.
            if (file.open(QIODevice::WriteOnly))
                bytes += file.write(text.data(), qint64(text.size()));
        }
        // Records the highest number in the map. This lets the next batch, and a later call given
        // the same counter, continue from there.
        lastNumber = group.messages.rbegin()->first;
    }
    return bytes;
}

QString indexStep(const QString &root)
{
    QElapsedTimer timer;
    timer.start();
    // The same update() call serves the index from scratch, the update after new messages and the
    // run with nothing new. Only the state of the archive on disk differs between them.
    const IndexReport report = ArchiveIndexer(root).update();
    if (!report.ok)
        return QStringLiteral("FAILED: %1 %2").arg(report.error, report.problems.join(QLatin1Char(';')));
    return QStringLiteral("%1  (%2 messages, %3 read, %4 files written)")
        .arg(seconds(timer)).arg(report.messages).arg(report.read).arg(report.written);
}

QString searchStep(const QString &root)
{
    QString error;
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<ArchiveSearch> search = ArchiveSearch::open(root, &error);
    if (!search)
        return QStringLiteral("FAILED: ") + error;
    // The opening time is taken before any query is run.
    QString line = QStringLiteral("open %1 ms;").arg(timer.nsecsElapsed() / 1e6, 0, 'f', 1);
    for (const char *query : {"projector", "crème brûlée", "\"weather forecast\"", "写真", "Привет", "volunt*", "zzzznothing"}) {
        // Starts above any real time, so the first round always replaces it. Of the five rounds,
        // the shortest is kept.
        double best = 1e9;
        int total = 0;
        for (int round = 0; round < 5; ++round) {
            timer.restart();
            // Same call for every query: an empty second argument and at most 100 results.
            const SearchResults results = search->find(QString::fromUtf8(query), QString(), 100);
            best = std::min(best, timer.nsecsElapsed() / 1e6);
            total = results.total;
        }
        line += QStringLiteral(" %1: %2 hits %3 ms;").arg(QString::fromUtf8(query)).arg(total).arg(best, 0, 'f', 1);
    }
    return line;
}

QString exportStep(const QString &root, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    MailboxExport request;
    request.root = root;
    request.group = QString::fromLatin1(kGroup);
    request.target = target;
    const ExportReport report = exportMailbox(request);
    if (!report.ok)
        return QStringLiteral("FAILED: ") + report.error;
    return QStringLiteral("%1  (%2 messages, %3 MB)")
        .arg(seconds(timer)).arg(report.written).arg(QFileInfo(target).size() / 1e6, 0, 'f', 1);
}

bool benchArchive(const QString &root, int messages, bool pages)
{
    // Messages go in root/Messages/<kGroup>, the same group name that exportStep asks for.
    const QString folder = root + QStringLiteral("/Messages/") + QLatin1String(kGroup);
    const char *kind = pages ? "html" : "eml";
    std::printf("== %s archive, %d messages, in %s\n", kind, messages, qPrintable(root));
    // Every step runs in its own child process, so steps share nothing in memory. Each one sees
    // only the files that earlier steps left under root. The chain of && stops at the first failed
    // step.
    bool ok = inChild("generate", [&] {
        QElapsedTimer timer;
        timer.start();
        int last = 0;
        const qint64 bytes = writeMessages(folder, messages, 1, pages, last);
        return QStringLiteral("%1  (%2 MB, %3 bytes a message)").arg(seconds(timer)).arg(bytes / 1e6, 0, 'f', 1)
            .arg(bytes / std::max(messages, 1));
    });
    ok = ok && inChild("index from scratch", [&] { return indexStep(root); });
    ok = ok && inChild("add 100 messages", [&] {
        // This child cannot see the number the generate step reached, so it recovers it from the
        // file names. For example, "0100000.eml" gives 100000.
        int last = 0;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
            last = std::max(last, name.left(7).toInt());
        // Seed 99 differs from the seed of 1 used by the generate step.
        writeMessages(folder, 100, 99, pages, last);
        return QStringLiteral("done");
    });
    ok = ok && inChild("update after 100 new messages", [&] { return indexStep(root); });
    ok = ok && inChild("update with nothing new", [&] { return indexStep(root); });
    ok = ok && inChild("search (best of 5, limit 100)", [&] { return searchStep(root); });
    if (!pages)
        ok = ok && inChild("export to mbox", [&] { return exportStep(root, root + QStringLiteral("/../bench.mbox")); });
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption messages(QStringLiteral("messages"), QStringLiteral("Messages of the mail archive."),
                                      QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption htmlMessages(QStringLiteral("html-messages"), QStringLiteral("Messages of the page archive."),
                                          QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Work folder (a temporary one otherwise)."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the generated archives."));
    parser.addOptions({messages, htmlMessages, dir, keep});
    parser.addHelpOption();
    parser.process(app);

    // QTemporaryDir replaces XXXXXX with random characters and creates a unique folder, under
    // --dir when that is given.
    QTemporaryDir temporary(parser.isSet(dir) ? parser.value(dir) + QStringLiteral("/archive-bench-XXXXXX")
                                              : QDir::tempPath() + QStringLiteral("/archive-bench-XXXXXX"));
    // With --keep, the folder and both archives remain after exit.
    temporary.setAutoRemove(!parser.isSet(keep));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "archive_bench: no work folder: %s\n", qPrintable(temporary.errorString()));
        return 2;
    }
    bool ok = benchArchive(temporary.path() + QStringLiteral("/eml"), parser.value(messages).toInt(), false);
    if (parser.value(htmlMessages).toInt() > 0)
        ok = benchArchive(temporary.path() + QStringLiteral("/html"), parser.value(htmlMessages).toInt(), true) && ok;
    // Exits 0 only when every step of both archives succeeded; 2 is reserved for a missing work
    // folder.
    return ok ? 0 : 1;
}
