#pragma once

#include <chrono>

namespace brindle {

class Browser;

// Waits at least the given time in the main thread while its events keep being
// processed, so the windows stay responsive and the browser keeps loading. The
// thread sleeps between events. Event handlers must not throw: an exception cannot
// cross the event loop soundly, so none is caught here.
void delay(std::chrono::milliseconds wait);

// One step of a page loop: process what is pending, then wait the poll interval of
// the current pacing (processing events meanwhile). A load of the browser that
// starts or ends cuts the wait short, so the loop sees it at once.
void pollEvents(Browser &browser);

} // namespace brindle
