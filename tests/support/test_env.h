#pragma once

#include <QString>

namespace brindle::test {

// Points HOME and the XDG folders at a fresh temporary folder for the whole test
// process, so no test reads or writes the real home folder.
void useTemporaryHome();

// The temporary home folder made by useTemporaryHome(), with a trailing "/".
QString temporaryHome();

// Folder of the built programs (groupsim, brindle-cli, glimmer, tessel), trailing "/".
QString binFolder();

} // namespace brindle::test
