#pragma once

#include "groupsim/info_data.h"

#include <QJsonObject>
#include <QString>

namespace brindle::groupsim {

// Reads a group's "info" object of the fixture (format in README.md) into info.
// Returns the first mistake, with where it is ("groups[0].info.polls[1]: ..."); empty
// when everything was read.
QString readInfoFixture(const QJsonObject &o, SimInfo &info, const QString &where);

} // namespace brindle::groupsim
