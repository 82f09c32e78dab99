/*
 * Holds the one process-wide Pacing, made with the default waits on first use.
 */
#include "common/pacing.h"

namespace brindle {

Pacing &currentPacing()
{
    static Pacing pacing;
    return pacing;
}

} // namespace brindle
