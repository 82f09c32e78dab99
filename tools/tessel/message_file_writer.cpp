/*
 * Turns an OutlookMessage into the bytes of a compound file built in memory. write creates the
 * root and writes the named-property storage. It then writes the message's own property stream and
 * value streams, followed by one numbered storage per recipient and one per attachment, all
 * through CompoundWriter. CompoundWriter returns false on any libgsf failure and keeps only the
 * first reason, so the steps chain with && and stop at the first failure. The root and the memory
 * sink are both closed before the bytes are copied out.
 */
#include "message_file_writer.h"

#include "platform/mime/glib_handles.h"

#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

namespace brindle::tessel {

namespace {

// CLSID of an Outlook message, {00020D0B-0000-0000-C000-000000000046}, as stored.
constexpr guint8 messageClassId[16] = {0x0B, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

const char *const propertyStreamName = "__properties_version1.0";
const char *const namedPropertyStorageName = "__nameid_version1.0";
// The named-property mapping's GUID, entry and string streams; empty, as this
// program sets no named properties.
const char *const namedPropertyStreamNames[] = {"__substg1.0_00020102", "__substg1.0_00030102",
                                                "__substg1.0_00040102"};

// Four bytes, least significant first: 3 gives 03 00 00 00.
QByteArray littleEndian32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Header of the top-level property stream: reserved, next recipient and attachment
// ids, recipient and attachment counts, reserved.
QByteArray messageStreamHeader(const OutlookMessage &message)
{
    // The header is 32 bytes. Both next-id fields equal the counts because ids run from 0 to count
    // minus 1: two recipients and one attachment give 2, 1, 2, 1.
    const auto recipients = quint32(message.recipients.size());
    const auto attachments = quint32(message.attachments.size());
    return QByteArray(8, '\0') + littleEndian32(recipients) + littleEndian32(attachments)
           + littleEndian32(recipients) + littleEndian32(attachments) + QByteArray(8, '\0');
}

// Recipient and attachment property streams start with 8 reserved bytes.
QByteArray subObjectStreamHeader()
{
    return QByteArray(8, '\0');
}

QString numberedStorageName(const char *prefix, qsizetype index)
{
    // The index becomes eight upper-case hex digits: index 10 gives
    // "__recip_version1.0_#0000000A".
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(index, 8, 16, QLatin1Char('0')).toUpper();
}

class CompoundWriter {
public:
    // error may be null; reasons are then dropped, but failures still return false.
    explicit CompoundWriter(QString *error)
        : m_error(error)
    {
    }

    bool writeStream(GsfOutfile *parent, const QString &name, const QByteArray &data)
    {
        // FALSE asks for a plain stream; writeStorage passes TRUE for a storage.
        GObjectHandle<GsfOutput> stream(gsf_outfile_new_child(parent, name.toUtf8().constData(), FALSE));
        if (!stream)
            return fail(QStringLiteral("cannot add ") + name);
        // Empty data writes nothing but still leaves an empty stream in the file.
        const bool written = data.isEmpty()
                             || gsf_output_write(stream.get(), size_t(data.size()),
                                                 reinterpret_cast<const guint8 *>(data.constData()));
        // The stream is closed even when writing failed. Because close runs first, a close
        // failure's reason is kept over the write failure's.
        return close(stream.get(), name) && (written || fail(QStringLiteral("cannot write ") + name));
    }

    bool writeObject(GsfOutfile *storage, const PropertySet &properties, const QByteArray &header)
    {
        // The property stream is the caller's header followed by the fixed-size entries;
        // variable-length values follow as separate streams.
        if (!writeStream(storage, QString::fromLatin1(propertyStreamName), header + properties.entries()))
            return false;
        for (const PropertySet::ValueStream &stream : properties.valueStreams()) {
            if (!writeStream(storage, stream.name, stream.data))
                return false;
        }
        return true;
    }

    bool writeStorage(GsfOutfile *parent, const QString &name, const PropertySet *properties)
    {
        GObjectHandle<GsfOutput> storage(gsf_outfile_new_child(parent, name.toUtf8().constData(), TRUE));
        if (!storage)
            return fail(QStringLiteral("cannot add ") + name);
        bool written = true;
        // With properties, this is a recipient or attachment object; without, it is the
        // named-property storage with its three empty streams, and && stops after the first stream
        // that fails.
        if (properties) {
            written = writeObject(GSF_OUTFILE(storage.get()), *properties, subObjectStreamHeader());
        } else {
            for (const char *streamName : namedPropertyStreamNames)
                written = written && writeStream(GSF_OUTFILE(storage.get()), QString::fromLatin1(streamName), {});
        }
        // The storage is closed whatever happened inside it.
        return close(storage.get(), name) && written;
    }

    bool close(GsfOutput *output, const QString &name)
    {
        // A stream that is already closed counts as success; otherwise the GError's message, if
        // any, names the failure.
        if (gsf_output_is_closed(output) || gsf_output_close(output))
            return true;
        const GError *reason = gsf_output_error(output);
        return fail(name + QStringLiteral(": ") + QString::fromUtf8(reason ? reason->message : "close failed"));
    }

    bool fail(const QString &reason)
    {
        // Only the first reason is kept, so the report names the step that failed first.
        if (m_error && m_error->isEmpty())
            *m_error = reason;
        return false;
    }

private:
    QString *m_error;
};

} // namespace

std::optional<QByteArray> MessageFileWriter::write(const OutlookMessage &message, QString *error)
{
    CompoundWriter writer(error);
    // The compound file is assembled in a memory output; the caller receives the finished bytes.
    GObjectHandle<GsfOutput> sink(gsf_output_memory_new());
    GObjectHandle<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root) {
        writer.fail(QStringLiteral("cannot start a compound file"));
        return std::nullopt;
    }
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), messageClassId);

    // The order is the named-property storage, then the message properties, then recipients, then
    // attachments; each loop stops once written is false.
    bool written = writer.writeStorage(root.get(), QString::fromLatin1(namedPropertyStorageName), nullptr)
                   && writer.writeObject(root.get(), message.message, messageStreamHeader(message));
    for (qsizetype i = 0; written && i < message.recipients.size(); ++i)
        written = writer.writeStorage(root.get(), numberedStorageName("__recip_version1.0_#", i), &message.recipients[i]);
    for (qsizetype i = 0; written && i < message.attachments.size(); ++i)
        written = writer.writeStorage(root.get(), numberedStorageName("__attach_version1.0_#", i), &message.attachments[i]);

    // The root is closed even after a failure, so libgsf releases its children.
    written = writer.close(GSF_OUTPUT(root.get()), QStringLiteral("compound file")) && written;
    // The close comes before && written, so it runs even after a failure; closing the sink
    // completes its buffer.
    written = writer.close(sink.get(), QStringLiteral("compound file")) && written;
    if (!written)
        return std::nullopt;
    // The bytes are copied out before sink releases the memory output.
    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

} // namespace brindle::tessel
