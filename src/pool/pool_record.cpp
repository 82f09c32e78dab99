#include "pool/pool_record.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "platform/ini/ini_file.h"
#include "settings/store/data_files.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace brindle {

namespace {

// How long queued values wait for others to join their save.
constexpr std::chrono::milliseconds kGather{250};

} // namespace

// The one writer of a record file: values queue up; the writer's thread saves all that
// queued while the previous save ran in one save of the file.
class RecordWriter {
public:
    explicit RecordWriter(SafePath file) : m_file(std::move(file)) {}

    ~RecordWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    void queue(const QList<RecordValue> &values)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.append(values);
            ++m_queued;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    bool flush()
    {
        std::unique_lock lock(m_mutex);
        const quint64 wanted = m_queued;
        ++m_flushWaiters;
        m_wake.notify_all();
        m_wake.wait(lock, [&] { return m_saved >= wanted; });
        --m_flushWaiters;
        return m_allSaved;
    }

    // The value queued last for section and key, when one is still waiting.
    bool queuedValue(const QString &section, const QString &key, QString &value)
    {
        std::lock_guard lock(m_mutex);
        // The queue is newer than the save that runs now.
        for (const QList<RecordValue> *values : {&m_queue, &m_saving}) {
            for (auto it = values->crbegin(); it != values->crend(); ++it) {
                if (sameText(it->section, section) && sameText(it->key, key)) {
                    value = it->value;
                    return true;
                }
            }
        }
        return false;
    }

    const SafePath &file() const { return m_file; }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.isEmpty() || m_closing; });
            if (m_queue.isEmpty())
                return; // closing, and nothing left to save
            // Every save replaces the file; let the values of the next moments join this
            // one, unless someone waits for it.
            m_wake.wait_for(lock, kGather, [&] { return m_flushWaiters > 0 || m_closing; });
            m_saving.swap(m_queue);
            const quint64 upTo = m_queued;
            lock.unlock();
            const bool ok = save(m_saving);
            lock.lock();
            m_saving.clear();
            m_allSaved = m_allSaved && ok;
            m_saved = upTo;
            m_wake.notify_all();
        }
    }

    bool save(const QList<RecordValue> &batch) const
    {
        QString error;
        if (!m_file.makeFolders(false, &error)) {
            log(QStringLiteral("The record %1 cannot be written: %2").arg(m_file.path(), error));
            return false;
        }
        RecordIniFile ini(m_file.path());
        for (const RecordValue &v : batch)
            ini.writeString(v.section, v.key, v.value);
        if (ini.save())
            return true;
        log(QStringLiteral("The record %1 could not be saved").arg(m_file.path()));
        return false;
    }

    const SafePath m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<RecordValue> m_queue;  // waiting for the next save
    QList<RecordValue> m_saving; // in the save that runs now
    quint64 m_queued = 0;        // writes queued so far
    quint64 m_saved = 0;         // writes saved so far
    bool m_allSaved = true;
    bool m_closing = false;
    int m_flushWaiters = 0;
    std::thread m_thread;
};

namespace {

// One writer per record file while anyone uses it.
std::shared_ptr<RecordWriter> writerFor(const SafePath &file)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<RecordWriter>> writers;
    std::lock_guard lock(mutex);
    std::weak_ptr<RecordWriter> &slot = writers[file.path()];
    std::shared_ptr<RecordWriter> writer = slot.lock();
    if (!writer) {
        writer = std::make_shared<RecordWriter>(file);
        slot = writer;
    }
    return writer;
}

} // namespace

PoolRecord::PoolRecord(SafePath file) : m_file(std::move(file))
{
    if (m_file.isValid())
        m_writer = writerFor(m_file);
}

PoolRecord PoolRecord::forGroup(Section section, const QString &userName, const QString &group)
{
    SafePath file = sectionRecordFile(section, userName, group);
    if (!file.isValid())
        log(QStringLiteral("No record of %1 is kept: %2").arg(group, file.error()));
    return PoolRecord(std::move(file));
}

QString PoolRecord::sizeSection(const QString &section)
{
    return trim(section) + QStringLiteral("-Size");
}

bool PoolRecord::markDone(const QList<RecordValue> &keys) const
{
    QList<RecordValue> values;
    values.reserve(keys.size());
    for (const RecordValue &k : keys)
        values.append({trim(k.section), k.key, QStringLiteral("Y")});
    return write(values);
}

qint64 PoolRecord::storedSize(const QString &section, const QString &key) const
{
    if (!isValid())
        return -1;
    QString text;
    if (!m_writer->queuedValue(sizeSection(section), key, text)) {
        // Saves replace the file whole, so a read sees one save or the next.
        const RecordIniFile ini(m_file.path());
        text = ini.readString(sizeSection(section), key, QString());
    }
    bool ok = false;
    const qint64 size = text.trimmed().toLongLong(&ok);
    return ok ? size : -1;
}

bool PoolRecord::storeSize(const QString &section, const QString &key, qint64 size) const
{
    return write({{sizeSection(section), key, QString::number(size)}});
}

bool PoolRecord::write(const QList<RecordValue> &values) const
{
    if (!isValid())
        return false;
    if (!values.isEmpty())
        m_writer->queue(values);
    return true;
}

bool PoolRecord::flush() const
{
    return isValid() ? m_writer->flush() : false;
}

} // namespace brindle
