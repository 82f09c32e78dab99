#pragma once

#include <QByteArray>

namespace brindle {

// The script and the style sheet every page of the offline index loads.
QByteArray indexScript();
QByteArray indexStyle();

} // namespace brindle
