// Libraries loaded on their first use rather than with the program: one that
// only some paths need costs every start its loading, its relocation and a
// longer symbol look-up for every other library, and stays mapped.
#pragma once

#include <dlfcn.h>

namespace kavel {

// Opens the library of `soname` for the rest of the process (what is made
// with it may live as long, so it is never closed); null when it cannot be
// loaded. Its symbols stay out of everyone else's look-ups.
inline void* open_library(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Sets `slot` to the function `name` of `library`; false when it has none.
// `F` is best taken with decltype from the library's own header, so that it
// is the function's declared type.
template <class F>
bool take_function(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(library, name));
    return slot != nullptr;
}

}  // namespace kavel
