/*
 * A worker that fetches nothing. Each group gets the not-available line and the NotAvailable
 * status, and the final texts repeat that line with the closing group message.
 */
#include "app/desktop/unavailable_section_worker.h"

namespace brindle {

UnavailableSectionWorker::UnavailableSectionWorker(Section section, Setup setup, Services services)
    : SectionWorker(std::move(setup), std::move(services))
    , m_section(section)
{
}

QString UnavailableSectionWorker::notAvailableText(Section section)
{
    // The section is named by its folder name.
    return QStringLiteral("Downloading the %1 section is not available yet in this version of Brindle.")
        .arg(sectionFolderName(section));
}

void UnavailableSectionWorker::downloadGroup(int index, const QString &)
{
    itemText(notAvailableText(m_section), 0);
    groupRow(index, DownloadStatus::NotAvailable);
}

void UnavailableSectionWorker::finalTexts()
{
    itemText(notAvailableText(m_section), 0);
    // The group count makes the closing message read as all groups done.
    groupText(QStringLiteral("Finished with all groups"), groupCount());
}

} // namespace brindle
