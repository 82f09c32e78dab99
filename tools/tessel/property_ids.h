/*
 * MAPI property types and identifiers as 16-bit values, which the property set joins into 32-bit
 * property tags.
 */
#pragma once

#include <QtGlobal>

namespace brindle::tessel {

// MAPI property types and identifiers that an Outlook message file uses here.

enum class PropertyType : quint16 {
    // Integer32, Boolean and Time values sit in the property entry itself, while each Unicode or
    // Binary value gets its own stream.
    Integer32 = 0x0003,
    Boolean = 0x000B,
    Time = 0x0040, // FILETIME: 100 ns ticks since 1601-01-01 UTC
    // Strings are stored without a terminating null, but the entry's size counts two extra bytes
    // for it.
    Unicode = 0x001F, // UTF-16LE
    Binary = 0x0102,
};

// An id forms the high half of a tag and a type the low half: Subject with Unicode gives
// 0x0037001F, stored in the stream "__substg1.0_0037001F".
enum class PropertyId : quint16 {
    MessageClass = 0x001A,
    Subject = 0x0037,
    ClientSubmitTime = 0x0039,
    SubjectPrefix = 0x003D,
    SentRepresentingName = 0x0042,
    SentRepresentingAddressType = 0x0064,
    SentRepresentingEmailAddress = 0x0065,
    ConversationTopic = 0x0070,
    TransportMessageHeaders = 0x007D,
    RecipientType = 0x0C15,
    SenderName = 0x0C1A,
    SenderAddressType = 0x0C1E,
    SenderEmailAddress = 0x0C1F,
    DisplayBcc = 0x0E02,
    DisplayCc = 0x0E03,
    DisplayTo = 0x0E04,
    MessageDeliveryTime = 0x0E06,
    MessageFlags = 0x0E07,
    HasAttachments = 0x0E1B,
    NormalizedSubject = 0x0E1D,
    AttachSize = 0x0E20,
    AttachNumber = 0x0E21,
    ObjectType = 0x0FFE,
    Body = 0x1000,
    Html = 0x1013,
    InternetMessageId = 0x1035,
    InternetReferences = 0x1039,
    InReplyToId = 0x1042,
    RowId = 0x3000,
    DisplayName = 0x3001,
    AddressType = 0x3002,
    EmailAddress = 0x3003,
    StoreSupportMask = 0x340D,
    AttachDataBinary = 0x3701,
    AttachExtension = 0x3703,
    AttachFilename = 0x3704,
    AttachMethod = 0x3705,
    AttachLongFilename = 0x3707,
    RenderingPosition = 0x370B,
    AttachMimeTag = 0x370E,
    AttachContentId = 0x3712,
    DisplayType = 0x3900,
    SmtpAddress = 0x39FE,
    InternetCodepage = 0x3FDE,
    SenderSmtpAddress = 0x5D01,
    SentRepresentingSmtpAddress = 0x5D02,
    RecipientDisplayName = 0x5FF6,
    RecipientFlags = 0x5FFD,
    AttachmentHidden = 0x7FFE,
};

} // namespace brindle::tessel
