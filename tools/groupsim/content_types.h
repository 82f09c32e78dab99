#pragma once

#include <string>

namespace brindle::groupsim {

// The Content-Type the simulated stores send for a file name, chosen by its
// extension from a fixed table. The system's shared MIME database is not used:
// its answers vary with what is installed, and Qt 6.4's suffix lookup reads
// past the end of the mapped cache for names holding a NUL, which the hostile
// fixtures serve on purpose.
std::string contentTypeForName(const std::string &name, const std::string &fallback);

} // namespace brindle::groupsim
