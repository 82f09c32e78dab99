#pragma once

namespace brindle {

// Result record of single file requests: the HTTP status code of the last request
// made with it, 0 after a reset.
class FileRequestResult {
public:
    int statusCode = 0;

    void reset() { statusCode = 0; }
};

} // namespace brindle
