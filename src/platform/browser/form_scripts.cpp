/*
 * Builds JavaScript source strings that count the forms, list their controls, and click, fill or
 * check one control. It also turns the list script's result back into FormElement values. A
 * control is named by its form's number and its position in kElementsOf's list, and listElements
 * numbers controls the same way, so a row it returns can be passed straight to click, setValue or
 * setChecked. An element script answers false when the form or element is missing; otherwise it
 * answers true, or "submits" for a click that sends its form.
 */
#include "platform/browser/form_scripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brindle::form_scripts {

// The elements of a form in document order: every control that belongs to it,
// image buttons and controls placed outside the form element included.
static const char kElementsOf[] =
    "function elementsOf(form) {"
    "  var all = document.querySelectorAll('button,fieldset,input,object,output,select,textarea');"
    "  return Array.prototype.filter.call(all, function (e) { return e.form === form; });"
    "}";

// The four arg calls fill %1 to %4 in order. The action goes in last, so a % sign inside it, such
// as one from a set value, is not replaced by a later arg. For example, withElement(0, 2,
// "e.click();") clicks the third control of the first form.
static QString withElement(int form, int index, const QString &action)
{
    return QStringLiteral("(function () { %1"
                          "  var form = document.forms[%2]; if (!form) return false;"
                          "  var e = elementsOf(form)[%3]; if (!e) return false;"
                          "  %4 return true; })()")
        .arg(QLatin1String(kElementsOf))
        .arg(form)
        .arg(index)
        .arg(action);
}

// Serializes the text as a one-item JSON array and indexes it, so quotes, backslashes and line
// breaks reach the script as a literal string. For example, x"y becomes ["x\"y"][0].
static QString jsString(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json) + QStringLiteral("[0]");
}

QString countForms()
{
    return QStringLiteral("document.getElementsByTagName('FORM').length");
}

// Each row is [form, index, name, value, checked, tagName]. A null name or value becomes an empty
// string. An element whose reading throws is left out but still uses up its index, so the numbers
// in the list can skip.
QString listElements()
{
    return QStringLiteral("(function () { %1"
                          "  var out = [];"
                          "  for (var f = 0; f < document.forms.length; ++f) {"
                          "    var els = elementsOf(document.forms[f]);"
                          "    for (var i = 0; i < els.length; ++i) {"
                          "      try {"
                          "        var e = els[i];"
                          "        out.push([f, i, e.name == null ? '' : String(e.name),"
                          "                  e.value == null ? '' : String(e.value), !!e.checked,"
                          "                  String(e.tagName).toUpperCase()]);"
                          "      } catch (x) {}"
                          "    }"
                          "  }"
                          "  return out; })()")
        .arg(QLatin1String(kElementsOf));
}

QString click(int form, int index)
{
    // A submit button or image sends its form: the answer says so, since the
    // navigation it starts is reported by the engine only later.
    return withElement(form, index,
                       QStringLiteral("e.click(); if (e.form && (e.type === 'submit' || e.type === 'image')) "
                                      "return 'submits';"));
}

QString setValue(int form, int index, const QString &value)
{
    return withElement(form, index, QStringLiteral("e.value = %1;").arg(jsString(value)));
}

QString setChecked(int form, int index, bool checked)
{
    return withElement(form, index, QStringLiteral("e.checked = %1;").arg(checked ? "true" : "false"));
}

// A result that is not a list gives an empty list, since toList yields nothing for it.
QList<FormElement> parseElements(const QVariant &result)
{
    QList<FormElement> elements;
    const QVariantList rows = result.toList();
    for (const QVariant &row : rows) {
        const QVariantList f = row.toList();
        if (f.size() != 6)
            continue;
        FormElement e;
        e.form = f[0].toInt();
        e.index = f[1].toInt();
        e.name = f[2].toString();
        e.value = f[3].toString();
        e.checked = f[4].toBool();
        e.tagName = f[5].toString();
        elements.append(e);
    }
    return elements;
}

} // namespace brindle::form_scripts
