/*
 * Keeps one list of OpenGL functions and expands it with different macros: here into extern
 * declarations, in GL.cpp into the definitions and the loading code. The pointers are shared by
 * the whole program and start out null, so a context must be made current and Load must have
 * returned true before any of them is called. Loaded tells later whether that happened.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer uses, loaded through SDL_GL_GetProcAddress once a
// context is current. Each function is a pointer in namespace gfx::gl named as in OpenGL
// (gl::glClear), so nothing here clashes with the symbols libGL itself exports.
#include <GL/glcorearb.h>

// Each entry pairs the pointer type from glcorearb.h with the exact OpenGL name. The name serves
// as the variable and, turned into a string, as the key for the lookup, so a misspelt one compiles
// here but makes Load fail. To use another function, add its entry to this list; declaration,
// definition and loading follow from it. Every entry is required: a single one the driver lacks
// makes Load return false. Each line but the last needs its backslash, or the list ends there.
#define VINTORELK_GL_FUNCTIONS(X)                                  \
    X(PFNGLGETERRORPROC, glGetError)                               \
    X(PFNGLGETSTRINGPROC, glGetString)                             \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                         \
    X(PFNGLVIEWPORTPROC, glViewport)                               \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                       \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLDISABLEPROC, glDisable)                                 \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                             \
    X(PFNGLSCISSORPROC, glScissor)                                 \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                         \
    X(PFNGLSTENCILOPPROC, glStencilOp)                             \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                         \
    X(PFNGLCOLORMASKPROC, glColorMask)                             \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                           \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                           \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                     \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)               \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)   \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)         \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)

namespace gfx::gl {

// For the entry of glClear this expands to "extern PFNGLCLEARPROC glClear;". The semicolon is part
// of the macro because the list puts nothing between its entries. The macro is undefined right
// after use, which keeps it out of the files that include this header.
#define VINTORELK_GL_DECLARE(type, name) extern type name;
VINTORELK_GL_FUNCTIONS(VINTORELK_GL_DECLARE)
#undef VINTORELK_GL_DECLARE

// Loads every function of the list from the current context. Returns false, and names the
// first missing function in `missing`, when the driver lacks one.
bool Load(const char** missing = nullptr);
// True once the latest Load found every function; false before the first call and after a failed
// one, even if an earlier call succeeded. It only reads that result: it neither loads anything nor
// checks that a context is still current.
bool Loaded();

}  // namespace gfx::gl
