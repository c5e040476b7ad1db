// The OpenGL present path and the check for a GPU behind it.
//
// GL 2.1 with GLSL 1.20, the least a desktop driver offers and what SDL asks
// for by default. Functions come through SDL_GL_GetProcAddress, so the
// program does not link the GL library and starts where there is none.
// Sampling is exact: both textures take the nearest texel, and every
// fragment reads at texel centres taken from its own window position.
#include "platform/backend/sdl/sdl_present_gl.h"
#include "platform/backend/sdl/gl_renderer_name.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

// clang-format off
#define DUD_GL_FUNCTIONS(X)                                                   \
    X(GetString, decltype(&::glGetString))                                    \
    X(GetError, decltype(&::glGetError))                                      \
    X(Viewport, decltype(&::glViewport))                                      \
    X(PixelStorei, decltype(&::glPixelStorei))                                \
    X(GenTextures, decltype(&::glGenTextures))                                \
    X(DeleteTextures, decltype(&::glDeleteTextures))                          \
    X(BindTexture, decltype(&::glBindTexture))                                \
    X(TexParameteri, decltype(&::glTexParameteri))                            \
    X(TexImage2D, decltype(&::glTexImage2D))                                  \
    X(TexSubImage2D, decltype(&::glTexSubImage2D))                            \
    X(DrawArrays, decltype(&::glDrawArrays))                                  \
    X(Disable, decltype(&::glDisable))                                        \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                                  \
    X(CreateShader, PFNGLCREATESHADERPROC)                                    \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                                    \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                                  \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                                      \
    X(DeleteShader, PFNGLDELETESHADERPROC)                                    \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                                  \
    X(AttachShader, PFNGLATTACHSHADERPROC)                                    \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                        \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                                      \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                                    \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                                  \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                                        \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                        \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                                          \
    X(Uniform2f, PFNGLUNIFORM2FPROC)                                          \
    X(Uniform1f, PFNGLUNIFORM1FPROC)                                          \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                      \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)
// clang-format on

struct GlPresenter::Gl {
// The function list is expanded twice, here into one null pointer per entry and in load() into one
// lookup per entry, so a function added to the list gets both.
#define DUD_GL_MEMBER(name, type) type name = nullptr;
    DUD_GL_FUNCTIONS(DUD_GL_MEMBER)
#undef DUD_GL_MEMBER

    bool load() {
// #name turns an entry such as GetString into "glGetString". The first name that is not found ends
// the load, and the pointers after it in the list stay null.
#define DUD_GL_LOAD(name, type)                                                                    \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                              \
    if (!name) return false;
        DUD_GL_FUNCTIONS(DUD_GL_LOAD)
#undef DUD_GL_LOAD
        return true;
    }
};

namespace {

// The corners arrive in clip coordinates (-1 to 1), so no matrix is needed and the viewport alone
// decides where the quad lands.
const char* const kVertexShader = R"(#version 120
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)";

// top is the drawable's height: window rows count down from it, and a
// fragment's centre is then a texel's centre of the same row and column.
const char* const kFragmentShader = R"(#version 120
uniform sampler2D indices;
uniform sampler2D colours;
uniform vec2 size;
uniform float top;
void main() {
    vec2 at = vec2(gl_FragCoord.x, top - gl_FragCoord.y) / size;
    float index = floor(texture2D(indices, at).r * 255.0 + 0.5);
    vec3 rgb = texture2D(colours, vec2((index + 0.5) / 256.0, 0.5)).rgb;
    gl_FragColor = vec4(rgb, 1.0);
}
)";

// Every failure on the way (no window, no context, no glGetString) leaves the answer false, the
// same as a software renderer.
bool ProbeHardware() {
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!w) return false;
    bool hardware = false;
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
        auto getString =
            reinterpret_cast<decltype(&::glGetString)>(SDL_GL_GetProcAddress("glGetString"));
        // The renderer string can be asked for only while the context is current, so this comes
        // before the context is let go below.
        if (getString)
            hardware = !SoftwareRendererName(reinterpret_cast<const char*>(getString(GL_RENDERER)));
        SDL_GL_MakeCurrent(w, nullptr);
        SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
    return hardware;
}

// A GPU shows itself as a device node before any library need be loaded:
// without one, the probe's cost (the whole GL stack and a context) is saved.
bool GpuDevice() {
    // NVIDIA's own driver has this control node, which can be there without any entry under
    // /dev/dri.
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    // Only the start of a name is compared, so "renderD128" and "card0" both count while "." and
    // "by-path" do not.
    while (const dirent* e = readdir(dri))
        if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0)
            found = true;
    closedir(dri);
    return found;
}

} // namespace

bool HardwareOpenGl() {
    // The && keeps the order: the probe's window and context are made only when a device node was
    // found. The static holds the first answer for the rest of the process.
    static const bool hardware = GpuDevice() && ProbeHardware();
    return hardware;
}

std::unique_ptr<GlPresenter> GlPresenter::Make(SDL_Window* window) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return nullptr;
    // From here p owns the context, so when build() fails the return destroys p and the context
    // with it. The constructor is private, which is why make_unique is not used.
    std::unique_ptr<GlPresenter> p(new GlPresenter(window, context));
    if (!p->build()) return nullptr;
    return p;
}

GlPresenter::GlPresenter(SDL_Window* window, void* context)
    : window_(window), context_(context), gl_(std::make_unique<Gl>()) {}

GlPresenter::~GlPresenter() {
    // Textures and the program can be deleted only with their context current. DeleteTextures is
    // null when load() stopped before reaching it; program_ is set only after a full load, so
    // DeleteProgram needs no check of its own.
    if (SDL_GL_MakeCurrent(window_, context_) == 0 && gl_->DeleteTextures) {
        if (indices_) gl_->DeleteTextures(1, &indices_);
        if (colours_) gl_->DeleteTextures(1, &colours_);
        if (program_) gl_->DeleteProgram(program_);
    }
    // The context is released before it is deleted. The window is not owned here, but it is still
    // used, so it must outlive the presenter.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
}

// Relies on the new context being current, as SDL_GL_CreateContext leaves it. It may stop
// half-way: whatever is already stored in members is freed by the destructor.
bool GlPresenter::build() {
    if (!gl_->load()) return false;
    const char* version = reinterpret_cast<const char*>(gl_->GetString(GL_VERSION));
    int major = 0, minor = 0;
    // "2.1 ..." gives 21 and passes, "1.4 ..." gives 14 and is refused. A string that does not
    // begin with a number, as OpenGL ES reports it, fails the scan and is refused too.
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21)
        return false;
    auto compile = [this](GLenum type, const char* source) -> GLuint {
        GLuint s = gl_->CreateShader(type);
        gl_->ShaderSource(s, 1, &source, nullptr);
        gl_->CompileShader(s);
        GLint ok = GL_FALSE;
        gl_->GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            gl_->DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    // Both shaders are compiled before either is checked, so the one that succeeded has to be
    // freed here; a failed one has already been deleted and is 0.
    if (!vs || !fs) {
        if (vs) gl_->DeleteShader(vs);
        if (fs) gl_->DeleteShader(fs);
        return false;
    }
    program_ = gl_->CreateProgram();
    gl_->AttachShader(program_, vs);
    gl_->AttachShader(program_, fs);
    // A binding takes effect at the next link, so it must come before LinkProgram. Location 0 is
    // the one the vertex array below feeds.
    gl_->BindAttribLocation(program_, 0, "corner");
    gl_->LinkProgram(program_);
    // A shader still attached is only marked for deletion and goes with the program, so this is
    // right whether or not the link succeeded.
    gl_->DeleteShader(vs);
    gl_->DeleteShader(fs);
    GLint linked = GL_FALSE;
    gl_->GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return false;
    gl_->UseProgram(program_);
    // Uniforms are set on the program in use, hence UseProgram first. A sampler takes the number
    // of a texture unit, not a texture's name: indices on unit 0, colours on unit 1.
    gl_->Uniform1i(gl_->GetUniformLocation(program_, "indices"), 0);
    gl_->Uniform1i(gl_->GetUniformLocation(program_, "colours"), 1);
    sizeAt_ = gl_->GetUniformLocation(program_, "size");
    topAt_ = gl_->GetUniformLocation(program_, "top");

    GLuint names[2];
    gl_->GenTextures(2, names);
    indices_ = names[0];
    colours_ = names[1];
    // The loop ends with unit 1 active and the colour texture bound, which the TexImage2D after it
    // depends on.
    for (int unit = 0; unit < 2; ++unit) {
        gl_->ActiveTexture(GL_TEXTURE0 + unit);
        gl_->BindTexture(GL_TEXTURE_2D, names[unit]);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // 0x00RRGGBB words are B, G, R, 0 in memory on a little-endian machine;
    // GL_UNSIGNED_INT_8_8_8_8_REV reads them as words on any.
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    nullptr);
    // Unit 0 stays the active one between calls: present() uploads indices without selecting a
    // unit, and switches back after touching the colours.
    gl_->ActiveTexture(GL_TEXTURE0);
    // Index rows are single bytes of any length. With the default alignment of 4, a row of 321
    // bytes would be read as 324 and the picture would slant.
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->Disable(GL_BLEND);
    gl_->Disable(GL_DITHER);
    // Static because OpenGL keeps the pointer and reads the corners at every draw, long after
    // build() has returned.
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl_->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    gl_->EnableVertexAttribArray(0);
    // The saver's own timer paces the frames.
    SDL_GL_SetSwapInterval(0);
    return gl_->GetError() == GL_NO_ERROR;
}

bool GlPresenter::present(const std::uint8_t* pixels, int width, int height, int pitch,
                          const std::uint32_t* colours, const FrameChanges* changes) {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // A frame larger than the drawable is cropped, not scaled: 1920x1080 on 1280x720 shows its top
    // left 1280x720.
    int w = std::min(width, dw), h = std::min(height, dh);
    if (w <= 0 || h <= 0) return true;
    // The row length counts pixels, which equal bytes here, so rows may be padded or cropped
    // without copying them first.
    gl_->PixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    // New storage has no contents yet, so held_ is dropped to force a whole upload below.
    if (w != texW_ || h != texH_) {
        gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                        nullptr);
        texW_ = w;
        texH_ = h;
        held_ = false;
    }
    // Rectangles are enough only on top of a whole previous frame of the same size, uncropped.
    // With no rectangles nothing is uploaded and the held frame is drawn again.
    if (held_ && changes && w == width && h == height) {
        for (int i = 0; i < changes->rectCount; ++i) {
            const FrameChanges::Rect& r = changes->rects[i];
            // Each rectangle is clipped to the frame: x = -4 with width 10 becomes 0 to 6. One
            // left empty is skipped.
            const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
            const int x1 = std::min(r.x + r.width, w), y1 = std::min(r.y + r.height, h);
            if (x0 >= x1 || y0 >= y1) continue;
            gl_->TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_LUMINANCE,
                               GL_UNSIGNED_BYTE,
                               pixels + static_cast<std::ptrdiff_t>(y0) * pitch + x0);
        }
    } else {
        gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
    }
    gl_->PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    held_ = true;
    // colours must point to 256 words. The flag is needed because lastColours_ starts as zeros,
    // which would otherwise match a first palette of zeros and leave the texture unfilled.
    if (!coloursHeld_ || std::memcmp(lastColours_, colours, sizeof lastColours_) != 0) {
        gl_->ActiveTexture(GL_TEXTURE1);
        gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                           colours);
        gl_->ActiveTexture(GL_TEXTURE0);
        std::memcpy(lastColours_, colours, sizeof lastColours_);
        coloursHeld_ = true;
    }
    // The viewport's origin is at the bottom left, so dh - h puts a shorter frame at the top: with
    // dh = 1080 and h = 1000 it starts at 80.
    gl_->Viewport(0, dh - h, w, h);
    gl_->Uniform2f(sizeAt_, static_cast<GLfloat>(w), static_cast<GLfloat>(h));
    // This is the drawable's height, not the frame's: with dh = 1080 the top row's centre is at
    // 1079.5, and 1080 - 1079.5 = 0.5 is the centre of texel row 0.
    gl_->Uniform1f(topAt_, static_cast<GLfloat>(dh));
    gl_->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window_);
    // One check covers the whole frame. After an error neither texture can be relied on, so both
    // flags are cleared and another call would upload everything.
    if (gl_->GetError() != GL_NO_ERROR) {
        held_ = false;
        coloursHeld_ = false;
        return false;
    }
    return true;
}

} // namespace platform
