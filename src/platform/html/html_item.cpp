/*
 * Answers case-insensitive questions about a parsed tag or table cell; HtmlItem and TableCell
 * share one linear search over their attribute lists.
 */
#include "platform/html/html_item.h"

namespace brindle {

static const HtmlAttribute *findAttribute(const QList<HtmlAttribute> &attributes, const QString &name)
{
    for (const HtmlAttribute &attribute : attributes) {
        // The first match wins, so of two attributes with the same name, the earlier one's value
        // is given.
        if (attribute.name.compare(name, Qt::CaseInsensitive) == 0)
            return &attribute;
    }
    return nullptr;
}

bool HtmlItem::isTag(const QString &tagName) const
{
    return kind == Kind::Tag && name.compare(tagName, Qt::CaseInsensitive) == 0;
}

QString HtmlItem::attribute(const QString &attributeName) const
{
    const HtmlAttribute *found = findAttribute(attributes, attributeName);
    // A missing attribute and one with an empty value both give an empty string; hasAttribute
    // tells them apart.
    return found ? found->value : QString();
}

bool HtmlItem::hasAttribute(const QString &attributeName) const
{
    return findAttribute(attributes, attributeName) != nullptr;
}

QString TableCell::attribute(const QString &attributeName) const
{
    const HtmlAttribute *found = findAttribute(attributes, attributeName);
    return found ? found->value : QString();
}

} // namespace brindle
