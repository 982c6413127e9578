#pragma once

#include "errors/KxError.h"

namespace exchange {

// Failure of a package or refresh operation; its text is what the user reads.
class ExchangeError : public kx::Error {
public:
    using kx::Error::Error;
};

} // namespace exchange
