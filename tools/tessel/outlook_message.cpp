/*
 * Maps a parsed MailContent onto the property sets of an Outlook message. fromMail builds the
 * message's own set with messageProperties, then one set per recipient and one per attachment, in
 * MailContent order. Each object's index becomes its row or attach number. The helpers choose
 * display names, split the subject and decide which optional properties are written. Text set
 * through setText is written even when empty, while setTextIfAny leaves empty text out.
 */
#include "outlook_message.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace brindle::tessel {

namespace {

// Values for the integer properties set below; the flags are combined with bitwise OR.
constexpr quint32 messageFlagRead = 0x00000001;
constexpr quint32 messageFlagHasAttachment = 0x00000010;
constexpr quint32 storeUnicodeOk = 0x00040000;
constexpr quint32 utf8CodePage = 65001;
constexpr quint32 objectTypeMailUser = 6;
constexpr quint32 objectTypeAttachment = 7;
constexpr quint32 displayTypeMailUser = 0;
constexpr quint32 recipientSendable = 0x00000001;
constexpr quint32 attachByValue = 1;
constexpr quint32 noRenderingPosition = 0xFFFFFFFF;

QString displayName(const Mailbox &mailbox)
{
    // Falls back to the address when the name is empty; when both are empty the result is an empty
    // string.
    return mailbox.name.isEmpty() ? mailbox.address : mailbox.name;
}

// "Re: Meeting" keeps "Re: " apart, so a reader groups the thread by "Meeting".
std::pair<QString, QString> splitSubject(const QString &subject)
{
    // One to three characters that are neither space, digit nor colon, then ": ". "Fwd: x" splits,
    // while "Antw: x", "10: x" and "Re:x" stay whole. Only one prefix goes: "Re: Re: x" gives "Re:
    // " and "Re: x".
    static const QRegularExpression prefix(QStringLiteral("^[^\\s\\d:]{1,3}: "));
    const QRegularExpressionMatch match = prefix.match(subject);
    if (!match.hasMatch())
        return {QString(), subject};
    return {match.captured(), subject.mid(match.capturedLength())};
}

QString displayList(const QList<Recipient> &recipients, RecipientKind kind)
{
    // Names of one kind, in recipient order, joined by "; ". When no recipient has that kind the
    // result is an empty string, which setTextIfAny then leaves out.
    QStringList names;
    for (const Recipient &recipient : recipients) {
        if (recipient.kind == kind)
            names.append(displayName(recipient.mailbox));
    }
    return names.join(QStringLiteral("; "));
}

void setSender(PropertySet &properties, const Mailbox &sender)
{
    // With neither name nor address, no sender property is set, and a name without an address sets
    // only the two names. The sender and sent-representing properties always carry the same
    // values.
    if (sender.name.isEmpty() && sender.address.isEmpty())
        return;
    properties.setText(PropertyId::SenderName, displayName(sender));
    properties.setText(PropertyId::SentRepresentingName, displayName(sender));
    if (sender.address.isEmpty())
        return;
    const QString smtp = QStringLiteral("SMTP");
    properties.setText(PropertyId::SenderAddressType, smtp);
    properties.setText(PropertyId::SenderEmailAddress, sender.address);
    properties.setText(PropertyId::SenderSmtpAddress, sender.address);
    properties.setText(PropertyId::SentRepresentingAddressType, smtp);
    properties.setText(PropertyId::SentRepresentingEmailAddress, sender.address);
    properties.setText(PropertyId::SentRepresentingSmtpAddress, sender.address);
}

void setTextIfAny(PropertySet &properties, PropertyId id, const QString &text)
{
    if (!text.isEmpty())
        properties.setText(id, text);
}

PropertySet messageProperties(const MailContent &mail)
{
    PropertySet properties;
    properties.setText(PropertyId::MessageClass, QStringLiteral("IPM.Note"));
    properties.setInteger(PropertyId::StoreSupportMask, storeUnicodeOk);
    // The Internet code page is UTF-8, which matches the UTF-8 bytes of the HTML body below.
    properties.setInteger(PropertyId::InternetCodepage, utf8CodePage);
    const auto [prefix, topic] = splitSubject(mail.subject);
    // Subject, prefix and topic are written even when empty; a subject without a prefix gets an
    // empty prefix and a topic equal to the whole subject.
    properties.setText(PropertyId::Subject, mail.subject);
    properties.setText(PropertyId::SubjectPrefix, prefix);
    properties.setText(PropertyId::NormalizedSubject, topic);
    properties.setText(PropertyId::ConversationTopic, topic);
    setSender(properties, mail.sender);
    setTextIfAny(properties, PropertyId::DisplayTo, displayList(mail.recipients, RecipientKind::To));
    setTextIfAny(properties, PropertyId::DisplayCc, displayList(mail.recipients, RecipientKind::Cc));
    setTextIfAny(properties, PropertyId::DisplayBcc, displayList(mail.recipients, RecipientKind::Bcc));
    // setTime writes nothing for an invalid date, so a mail without a date has neither time
    // property.
    properties.setTime(PropertyId::ClientSubmitTime, mail.date);
    properties.setTime(PropertyId::MessageDeliveryTime, mail.date);
    setTextIfAny(properties, PropertyId::InternetMessageId, mail.messageId);
    setTextIfAny(properties, PropertyId::InReplyToId, mail.inReplyTo);
    setTextIfAny(properties, PropertyId::InternetReferences, mail.references);
    properties.setText(PropertyId::TransportMessageHeaders, mail.transportHeaders);
    // The plain body is written only when a text/plain body part was found, so an HTML-only mail
    // has no Body property.
    if (mail.hasPlainBody)
        properties.setText(PropertyId::Body, mail.plainBody);
    if (mail.hasHtmlBody)
        properties.setBinary(PropertyId::Html, mail.htmlBody.toUtf8()); // in the Internet code page above
    const bool hasAttachments = !mail.attachments.isEmpty();
    // Every message is marked read. The attachment flag and HasAttachments also count hidden
    // inline pictures.
    properties.setInteger(PropertyId::MessageFlags,
                          messageFlagRead | (hasAttachments ? messageFlagHasAttachment : 0));
    properties.setBoolean(PropertyId::HasAttachments, hasAttachments);
    return properties;
}

PropertySet recipientProperties(const Recipient &recipient, int row)
{
    PropertySet properties;
    // row is the recipient's index across all kinds, with To first, so the Cc rows continue after
    // the To rows.
    properties.setInteger(PropertyId::RowId, quint32(row));
    // The recipient type is written as RecipientKind's underlying value.
    properties.setInteger(PropertyId::RecipientType, quint32(recipient.kind));
    properties.setInteger(PropertyId::ObjectType, objectTypeMailUser);
    properties.setInteger(PropertyId::DisplayType, displayTypeMailUser);
    properties.setInteger(PropertyId::RecipientFlags, recipientSendable);
    properties.setText(PropertyId::DisplayName, displayName(recipient.mailbox));
    properties.setText(PropertyId::RecipientDisplayName, displayName(recipient.mailbox));
    // Address properties are set only when there is an address; a name-only recipient keeps just
    // its display names.
    if (!recipient.mailbox.address.isEmpty()) {
        properties.setText(PropertyId::AddressType, QStringLiteral("SMTP"));
        properties.setText(PropertyId::EmailAddress, recipient.mailbox.address);
        properties.setText(PropertyId::SmtpAddress, recipient.mailbox.address);
    }
    return properties;
}

PropertySet attachmentProperties(const Attachment &attachment, int number, const MailContent &mail)
{
    PropertySet properties;
    properties.setInteger(PropertyId::AttachNumber, quint32(number));
    properties.setInteger(PropertyId::AttachMethod, attachByValue);
    properties.setInteger(PropertyId::ObjectType, objectTypeAttachment);
    properties.setInteger(PropertyId::RenderingPosition, noRenderingPosition);
    // The size is the byte count of the attachment data.
    properties.setInteger(PropertyId::AttachSize, quint32(attachment.data.size()));
    properties.setText(PropertyId::DisplayName, attachment.fileName);
    properties.setText(PropertyId::AttachFilename, attachment.fileName);
    properties.setText(PropertyId::AttachLongFilename, attachment.fileName);
    // QFileInfo::suffix takes the part after the last dot: "archive.tar.gz" gives ".gz", and
    // "README" gets no extension property.
    const QString suffix = QFileInfo(attachment.fileName).suffix();
    if (!suffix.isEmpty())
        properties.setText(PropertyId::AttachExtension, QLatin1Char('.') + suffix);
    properties.setText(PropertyId::AttachMimeTag, attachment.mimeType);
    setTextIfAny(properties, PropertyId::AttachContentId, attachment.contentId);
    // A picture the HTML body shows in place is not listed again as an attachment.
    const bool shownInBody = attachment.inlinePart && !attachment.contentId.isEmpty() && mail.hasHtmlBody
                             && mail.htmlBody.contains(QStringLiteral("cid:") + attachment.contentId, Qt::CaseInsensitive);
    // Hidden needs all four: an inline disposition, a content id, an HTML body, and "cid:" plus
    // that id somewhere in it, in any letter case. An id "logo@x" with <img src="cid:logo@x"> is
    // hidden.
    properties.setBoolean(PropertyId::AttachmentHidden, shownInBody);
    // The data is written even when it is empty.
    properties.setBinary(PropertyId::AttachDataBinary, attachment.data);
    return properties;
}

} // namespace

OutlookMessage OutlookMessage::fromMail(const MailContent &mail)
{
    OutlookMessage result;
    result.message = messageProperties(mail);
    // These indices become the row and attach numbers, and the writer numbers the storages by the
    // same positions.
    for (qsizetype i = 0; i < mail.recipients.size(); ++i)
        result.recipients.append(recipientProperties(mail.recipients[i], int(i)));
    for (qsizetype i = 0; i < mail.attachments.size(); ++i)
        result.attachments.append(attachmentProperties(mail.attachments[i], int(i), mail));
    return result;
}

} // namespace brindle::tessel
