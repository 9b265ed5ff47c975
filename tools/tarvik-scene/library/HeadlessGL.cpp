// A display-less OpenGL context: EGL's surfaceless platform, a framebuffer object to draw in.
#include "library/HeadlessGL.h"

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/GLBinding.h"

// Builds the context in three steps, display, context and framebuffer, each of which leaves its
// handles in one HeadlessGLState and returns an empty string or a reason. The constructor runs a
// step only while error_ is empty, since each one uses what the step before it made. The context
// and the framebuffer then stay current and bound, and ReadColour and Blank read from that
// binding, so they belong on the constructing thread and after ok(). The destructor tells from
// fields still at their EGL_NO_ values how far construction came.
struct HeadlessGLState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

namespace {

// The framebuffer functions are not in GL 1.1's library interface; the context hands them out.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;

    // One missing entry point fails the whole set, so MakeFramebuffer can call through these
    // pointers without testing each.
    bool Complete() const {
        return genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer &&
               renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
    }
};

// The cast is unchecked: F has to be the pointer type that belongs to the named function.
template <typename F>
F Function(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// The order must be that of the struct's fields. The two gen functions share a signature, as do
// the two bind functions, so swapping a pair would still compile.
FramebufferFunctions LoadFramebufferFunctions() {
    return {Function<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers"),
            Function<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer"),
            Function<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers"),
            Function<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer"),
            Function<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage"),
            Function<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer"),
            Function<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus")};
}

// Finds name as a whole word in a space-separated list; a null list holds nothing. A hit inside a
// longer name is passed over: for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image" the first
// hit is followed by "_", the search resumes 13 characters on, and the second hit ends at the
// terminator and counts.
bool HasExtension(const char* list, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)); at += length) {
        const bool starts = at == list || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

// The surfaceless display, initialised; an empty string or the reason it could not be had.
std::string OpenDisplay(HeadlessGLState& state) {
    // Asked without a display, EGL lists its client extensions, or returns null when it does not
    // support the question; HasExtension takes null as absent.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return "EGL has no surfaceless platform (is Mesa's libegl-mesa0 installed?)";
    state.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                          reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (state.display == EGL_NO_DISPLAY || !eglInitialize(state.display, nullptr, nullptr)) {
        // Put back so that the destructor does not terminate a display that was never initialised.
        state.display = EGL_NO_DISPLAY;
        return "EGL's surfaceless display could not be opened";
    }
    // MakeContext passes EGL_NO_SURFACE for both drawing and reading, which this extension
    // permits. On failure the display stays in state, and the destructor closes it.
    if (!HasExtension(eglQueryString(state.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        return "EGL cannot make a context current without a surface";
    return {};
}

// A desktop OpenGL context (the compatibility profile, which has GL 1.1), current with no
// surface; an empty string or the reason.
std::string MakeContext(HeadlessGLState& state) {
    // The bound API decides what eglCreateContext makes. A thread starts out with OpenGL ES, so
    // this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) return "EGL offers no desktop OpenGL";
    // The surface type defaults to windows, which a surfaceless display has none of.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, leaving count at 0; hence both tests.
    if (!eglChooseConfig(state.display, attributes, &config, 1, &count) || count < 1)
        return "EGL has no configuration for desktop OpenGL";
    state.context = eglCreateContext(state.display, config, EGL_NO_CONTEXT, nullptr);
    if (state.context == EGL_NO_CONTEXT) return "no OpenGL context could be made through EGL";
    if (!eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, state.context))
        return "the OpenGL context could not be made current";
    KeepGLDriverLoaded();
    return {};
}

// Needs the context current. The framebuffer is left bound on success, because later drawing and
// glReadPixels act on whichever one is bound.
std::string MakeFramebuffer(HeadlessGLState& state, int width, int height) {
    const FramebufferFunctions gl = LoadFramebufferFunctions();
    if (!gl.Complete()) return "the OpenGL driver has no framebuffer objects";
    gl.genRenderbuffers(1, &state.colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, state.colour);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.genRenderbuffers(1, &state.depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, state.depth);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.genFramebuffers(1, &state.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state.colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, state.depth);
    // The GL errors of the calls above are not read one by one. A size beyond the driver's limit
    // leaves a renderbuffer without storage, which shows here as an incomplete framebuffer.
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return "no framebuffer of " + std::to_string(width) + "x" + std::to_string(height);
    // GL takes its first viewport from the surface made current, and here there is none, so the
    // size has to be set by hand.
    glViewport(0, 0, width, height);
    return {};
}

}  // namespace

HeadlessGL::HeadlessGL(int width, int height)
    : state_(std::make_unique<HeadlessGLState>()), width_(width), height_(height) {
    error_ = OpenDisplay(*state_);
    if (error_.empty()) error_ = MakeContext(*state_);
    if (error_.empty()) error_ = MakeFramebuffer(*state_, width, height);
}

HeadlessGL::~HeadlessGL() {
    // The framebuffer, its buffers and every texture and display list end with the context.
    if (state_->display == EGL_NO_DISPLAY) return;
    // A context that is still current is only marked for destruction, so it is released first. If
    // construction stopped before a context was made, only the display is left to end.
    eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (state_->context != EGL_NO_CONTEXT) eglDestroyContext(state_->display, state_->context);
    eglTerminate(state_->display);
    eglReleaseThread();
}

// Without a current context nothing would fill the image, whose memory QImage leaves
// uninitialised.
QImage HeadlessGL::ReadColour() const {
    QImage image(width_, height_, QImage::Format_RGB888);
    // The picture's rows begin on 4-byte boundaries, as GL packs them by default.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // At width 5 a row has 15 bytes of colour and takes 16 in both GL's packing and the image, so
    // the rows line up.
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();  // GL's rows run bottom up
}

bool HeadlessGL::Blank() const {
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than a 32-bit int holds.
    std::vector<unsigned char> pixels(std::size_t(width_) * std::size_t(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return std::all_of(pixels.begin(), pixels.end(), [](unsigned char c) { return c == 0; });
}
