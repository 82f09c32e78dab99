#pragma once

#include "engine/driver/section_worker.h"

namespace brindle {

// A worker that is never started: the main window creates it as the page-fetch
// context of a message model when it reads a group's message numbers outside a run.
class PageFetchContext final : public SectionWorker {
public:
    PageFetchContext(Setup setup, Services services)
        : SectionWorker(contextOnly(std::move(setup)), std::move(services))
    {
    }

protected:
    void downloadGroup(int, const QString &) override {}
    void resetGroupCounters() override {}
    RowCounters groupCounters() const override { return {}; }
    void finalTexts() override {}

private:
    static Setup contextOnly(Setup setup)
    {
        setup.contextOnly = true;
        return setup;
    }
};

} // namespace brindle
