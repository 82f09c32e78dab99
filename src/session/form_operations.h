#pragma once

#include <QString>

namespace brindle {

class PageRetrieval;

// The form operations the login works the service's pages with. Names and captions
// are compared after trimming both sides and without regard to case. A page without
// any FORM element makes every operation return false and change nothing.
class FormOperations {
public:
    explicit FormOperations(PageRetrieval &retrieval);

    // Sets the value of every form element with that name; true when one was found.
    bool setFieldValue(const QString &fieldName, const QString &value);
    // Sets the checked property of every form element with that name; true when one was found.
    bool setFieldChecked(const QString &fieldName, bool checked);
    // Clicks the first form element whose value is the caption or whose name is the
    // name (the caption test first for each element); true when one was clicked.
    bool clickFormButton(const QString &buttonName, const QString &caption);
    // Whether a form of the page holds an INPUT element with that name.
    bool hasInputField(const QString &fieldName);

private:
    enum class Change { Value, Checked };
    bool changeFields(const QString &fieldName, Change change, const QString &value, bool checked);

    PageRetrieval &m_retrieval;
};

} // namespace brindle
