#include <kavel/os_error.h>

#include <cstring>

namespace kavel {

std::string os_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r gives back the text, in the buffer or a static one;
    // unlike strerror it is safe on every thread.
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace kavel
