#pragma once

#include "engine/driver/section_worker.h"

namespace brindle {

// Stands in for the run of a section this build cannot download yet: every group
// ends "Not Available", with a line that says so. Nothing is fetched.
class UnavailableSectionWorker final : public SectionWorker {
public:
    UnavailableSectionWorker(Section section, Setup setup, Services services);

    static QString notAvailableText(Section section);

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override {}
    RowCounters groupCounters() const override { return {}; }
    void finalTexts() override;

private:
    Section m_section;
};

} // namespace brindle
