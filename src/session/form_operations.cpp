/*
 * Changes and inspects the form elements of the page that the retrieval's browser holds. Setting
 * values and setting checked states share one loop over every element of every form, while button
 * clicks go straight to the retrieval. Names are matched by a trimmed, upper-cased copy of both
 * sides, so " user " finds an element named "USER".
 */
#include "session/form_operations.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "site/retrieval/page_retrieval.h"

#include <exception>

namespace brindle {

namespace {

// Both sides pass through here, so " Login " and "login" both become "LOGIN" and compare equal.
QString comparable(const QString &name)
{
    return trim(name).toUpper();
}

} // namespace

FormOperations::FormOperations(PageRetrieval &retrieval)
    : m_retrieval(retrieval)
{
}

bool FormOperations::setFieldValue(const QString &fieldName, const QString &value)
{
    return changeFields(fieldName, Change::Value, value, false);
}

bool FormOperations::setFieldChecked(const QString &fieldName, bool checked)
{
    return changeFields(fieldName, Change::Checked, QString(), checked);
}

// Every matching element of every form is changed; one that fails is passed over.
bool FormOperations::changeFields(const QString &fieldName, Change change, const QString &value, bool checked)
{
    Browser &browser = m_retrieval.browser();
    const QString wanted = comparable(fieldName);
    bool found = false;
    // With no form on the page, no element is read or touched and the result is false.
    if (browser.formCount() == 0)
        return false;
    for (const FormElement &e : browser.formElements()) {
        if (comparable(e.name) != wanted)
            continue;
        // Set before the browser call, so the result only says that the name matched. Later
        // elements with the same name are changed as well.
        found = true;
        if (change == Change::Value)
            browser.setElementValue(e.form, e.index, value);
        else
            browser.setElementChecked(e.form, e.index, checked);
    }
    return found;
}

bool FormOperations::clickFormButton(const QString &buttonName, const QString &caption)
{
    return m_retrieval.clickFormButton(buttonName, caption);
}

bool FormOperations::hasInputField(const QString &fieldName)
{
    Browser &browser = m_retrieval.browser();
    const QString wanted = comparable(fieldName);
    if (browser.formCount() == 0)
        return false;
    for (const FormElement &e : browser.formElements()) {
        // Only INPUT tags count, so a SELECT or TEXTAREA with that name gives false.
        if (e.tagName.compare(QLatin1String("INPUT"), Qt::CaseInsensitive) == 0 && comparable(e.name) == wanted)
            return true;
    }
    return false;
}

} // namespace brindle
