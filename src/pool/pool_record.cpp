#include "pool/pool_record.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "platform/ini/ini_file.h"
#include "settings/store/data_files.h"

#include <map>
#include <memory>
#include <mutex>

namespace brindle {

namespace {

// The one writer of a record file. A write queues its values and then waits for its
// turn; whoever has the turn writes everything queued so far in one save, so a value
// queued while another save ran goes out with the next one.
class RecordWriter {
public:
    explicit RecordWriter(SafePath file) : m_file(std::move(file)) {}

    bool write(const QList<RecordValue> &values)
    {
        quint64 ticket = 0;
        {
            std::lock_guard queued(m_queueMutex);
            m_queue.append(values);
            ticket = ++m_queued;
        }
        std::lock_guard turn(m_turnMutex);
        if (m_written >= ticket)
            return m_lastSaveOk; // an earlier turn wrote these values too
        QList<RecordValue> batch;
        quint64 upTo = 0;
        {
            std::lock_guard queued(m_queueMutex);
            batch.swap(m_queue);
            upTo = m_queued;
        }
        m_lastSaveOk = save(batch);
        m_written = upTo;
        return m_lastSaveOk;
    }

private:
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
    std::mutex m_queueMutex;
    QList<RecordValue> m_queue;
    quint64 m_queued = 0;
    std::mutex m_turnMutex;
    quint64 m_written = 0;
    bool m_lastSaveOk = true;
};

// One writer per record file for the whole process; writers are never dropped, so a
// run keeps one per group and section it touched.
std::shared_ptr<RecordWriter> writerFor(const SafePath &file)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<RecordWriter>> writers;
    std::lock_guard lock(mutex);
    auto &writer = writers[file.path()];
    if (!writer)
        writer = std::make_shared<RecordWriter>(file);
    return writer;
}

} // namespace

PoolRecord::PoolRecord(SafePath file) : m_file(std::move(file)) {}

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
    // Files are replaced whole by each save, so a read sees one save or the next.
    const RecordIniFile ini(m_file.path());
    bool ok = false;
    const qint64 size = ini.readString(sizeSection(section), key, QString()).trimmed().toLongLong(&ok);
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
    if (values.isEmpty())
        return true;
    return writerFor(m_file)->write(values);
}

} // namespace brindle
