#pragma once

#include <stdexcept>
#include <string>

namespace zufra {

// A failure that ends the running handler: a refused conversion, a knowledge
// file that cannot be opened or created. The window layer shows what() in the
// error box, with a full stop added.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

} // namespace zufra
