#pragma once

#include "platform/browser/browser.h"

#include <QString>
#include <QVariant>

namespace brindle::form_scripts {

// Scripts that read and work the document's forms. They run in the program's own
// script world, which works while the page's scripts are switched off.

QString countForms();
QString listElements();
// Clicks the element; the answer is "submits" when the click sends its form.
QString click(int form, int index);
QString setValue(int form, int index, const QString &value);
QString setChecked(int form, int index, bool checked);

// Turns the result of listElements() into elements; malformed entries are skipped.
QList<FormElement> parseElements(const QVariant &result);

} // namespace brindle::form_scripts
