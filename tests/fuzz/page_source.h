#pragma once

#include "common/text_utils.h"
#include "site/page_access.h"

#include <QString>

namespace brindle::fuzz {

// The service as a fuzz target plays it: every address loads the one page under test,
// and the browser stays on the address asked for.
class OnePageAccess : public PageAccess {
public:
    explicit OnePageAccess(QString page) : m_page(std::move(page)) {}

    PageResult fetchPage(const QString &address) override
    {
        m_location = address;
        return PageResult::loaded(splitLines(m_page));
    }
    PageResult click(const QString &, const QString &) override { return PageResult::loaded(splitLines(m_page)); }
    QString locationUrl() override { return m_location; }

private:
    QString m_page;
    QString m_location;
};

} // namespace brindle::fuzz
