#pragma once

#include "engine/driver/section_worker.h"
#include "sections/messages/message_record.h"

#include <QList>
#include <QSet>

#include <functional>

namespace brindle {

class MessageWalker;

// The Messages run: for each group, walks from message to message by the numbers
// each message page links to, and stores every message in the chosen format.
class MessageWorker final : public SectionWorker {
public:
    // Turns an HTML fragment into the plain text of its body; runs in the main thread.
    using HtmlToText = std::function<QString(const QString &html)>;

    // toList and fromList hold each group's To and From numbers, in group order
    // (0: the group's own last or first message; a missing entry counts as 0).
    MessageWorker(Setup setup, Services services, QList<int> toList, QList<int> fromList, HtmlToText htmlToText);

    // Fetches message n of the current group, collects names and addresses when the
    // options ask for it, and saves it. Completed when the message was saved, or when
    // its page loaded but holds no message (nothing to save: a deleted message); Error
    // when the page could not be fetched or the file not written. html gets
    // the page, source the message source (mail formats and the detailed page).
    DownloadStatus downloadMessage(int n, QString &html, QString &source);

    // Writes message n of the current group into its message folder; with convert,
    // the mail file is also turned into a message file. False, with the reason kept
    // for the progress text, when the file could not be written or converted.
    bool saveMessage(bool mail, int n, bool convert, const QString &text);

    // The message source of a "?source=1" page: the text of its "source user" cell,
    // blanks kept as they are, lines ended by CR LF.
    QString sourceText(const QString &html);

    // Messages saved in this run so far.
    int savedMessages() const { return m_messagesBeforeCurrentGroup + m_group.saved; }

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override;
    RowCounters groupCounters() const override;
    void finalTexts() override;

private:
    struct GroupCounts {
        int first = -1;   // first and last message of this run's walk
        int last = -1;
        int current = -1;
        int saved = 0;    // files written, each message counted once
        int archived = 0; // messages passed because the archive holds them already
        int stored = 0;   // the last message the group's record names
        QSet<int> savedNumbers;
        QSet<int> held;   // with skipping on: the messages the archive holds
        bool recordFailed = false; // the record of empty numbers could not be written
    };

    DownloadStatus walk(int index, int &n, QString &html);
    void endGroup(int index, const QString &group, DownloadStatus status, int n);
    bool stopRequestedInWalk(int index, DownloadStatus &status);
    void itemTextDownloading(int n);
    DownloadStatus fetchFailed(int n, const QString &reason);
    // Ends the walk with a message that failed: error sound, page copy, the reason.
    DownloadStatus failedMessage(DownloadStatus status, const QString &html);
    // Writes the reason of the last failure to the log and the progress text.
    void reportFailure();
    bool isGroupPageAddress(const QString &address) const;
    void noteSaved(int n);
    // Moves the group's record of the last message downloaded on to n; written to the
    // settings store at once unless `later` (flushPassed writes it then).
    void notePassed(int n, bool later = false);
    void flushPassed();
    // With "Skip previously downloaded files": the first number from n on that this
    // run must load, passing the messages the archive holds and the numbers the record
    // knows to be empty; where nothing says n exists, the group's message list shows
    // the next existing one. last + 1 when none is left. Without skipping: n.
    int nextToLoad(int n, bool known);
    bool skipping() const;
    // Reads what the archive and the record hold of the group, with skipping on.
    void loadHoldings(const QString &group);
    // Notes numbers the service showed to hold no message.
    void noteAbsent(int first, int last);
    // The walk's first and last message: the group's own, bounded by From and To.
    int startNumber() const;
    int endNumber() const;
    void collectNamesAndAddresses(const QString &html);

    QList<int> m_toList;
    QList<int> m_fromList;
    HtmlToText m_htmlToText;
    MessageWalker *m_walker = nullptr;
    GroupCounts m_group;
    int m_messagesBeforeCurrentGroup = 0;
    QString m_failure; // why the last message failed, for the log and the progress text
    MessageRecord m_record;
    int m_passedUnwritten = 0; // notePassed's number not yet in the settings store
};

} // namespace brindle
