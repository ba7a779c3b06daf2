/*
 * Defines the function pointers listed in GL.h, all null at first, and fills them from the current
 * context.
 */
#include "gfx/GL.h"

#include <SDL.h>

namespace gfx::gl {

#define VINTORELK_GL_DEFINE(type, name) type name = nullptr;
VINTORELK_GL_FUNCTIONS(VINTORELK_GL_DEFINE)
#undef VINTORELK_GL_DEFINE

namespace {
bool loaded = false;
}

bool Load(const char** missing) {
// The name gives both pointer and lookup string, so they cannot differ. A failure returns at once,
// leaving later pointers unchanged.
#define VINTORELK_GL_LOAD(type, name)                            \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!(name)) {                                               \
        if (missing) *missing = #name;                           \
        loaded = false;                                          \
        return false;                                            \
    }
    VINTORELK_GL_FUNCTIONS(VINTORELK_GL_LOAD)
#undef VINTORELK_GL_LOAD
    loaded = true;
    return true;
}

bool Loaded() {
    return loaded;
}

}  // namespace gfx::gl
