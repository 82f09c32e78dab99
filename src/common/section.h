#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace brindle {

// The section a run downloads, as held in DownloadOptions::m_section.
enum class Section : std::uint8_t {
    Attachments = 0,
    Files = 1,
    Photos = 2,
    Messages = 3,
    Info = 4,     // Group Info: description, links, polls, calendar, database, members
};

// The sections a run of every section archives, in the order it runs them.
inline QList<Section> everySection()
{
    return {Section::Messages, Section::Files, Section::Attachments, Section::Photos, Section::Info};
}

// Folder of a section inside the archive ("Messages", "Files", "Photos", "Attachments", "Info").
inline QString sectionFolderName(Section section)
{
    switch (section) {
    case Section::Attachments: return QStringLiteral("Attachments");
    case Section::Files: return QStringLiteral("Files");
    case Section::Photos: return QStringLiteral("Photos");
    case Section::Messages: return QStringLiteral("Messages");
    case Section::Info: return QStringLiteral("Info");
    }
    return {};
}

} // namespace brindle
