/*
 * Draws textured or plain quads and triangle strips through GL ES 2, gathering quads into one
 * batch and issuing a draw call when state changes or the batch fills. A frame runs from
 * beginFrame or beginPartialFrame through the draw and scissor calls to endFrame and present.
 * Partial frames are drawn into a retained offscreen picture, which endFrame copies to the window.
 * Cached program, texture, blend and transform state spares repeated GL calls, so code that
 * changes GL state must update those fields too. Textures upload on first use, and their
 * bookkeeping is shared with other threads under one mutex.
 */
#include "engine/backends/GLES2Renderer.h"

#include "engine/Platform.h"
#include "engine/backends/GLContext.h"

#include <SDL_opengles2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// Two floats of position (8 bytes), four colour bytes and two floats of uv (8 bytes) leave no
// padding. bindVertices uploads the array as raw bytes with this stride.
static_assert(sizeof(Vertex) == 20, "the vertex layout is 20 bytes: position, colour, uv");

// Attribute slots shared by both programs, so the vertex layout is set up the same way for each.
constexpr GLuint kPositionSlot = 0;
constexpr GLuint kColorSlot = 1;
constexpr GLuint kTexCoordSlot = 2;

// 16-bit indices address at most 65,536 vertices per draw.
constexpr std::size_t kMaxQuadsPerDraw = 65536 / 4;

// The design-to-clip step multiplies by u_transform.xy and adds u_transform.zw. For a design width
// of 960 these are 2/960 and -1 in x, so x = 480 lands on 0, the middle of the drawable.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_model;
uniform vec2 u_modelOffset;
uniform vec4 u_transform;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    // The strip's own transform (identity for everything batched): columns (a, b) and (c, d).
    vec2 position = mat2(u_model) * a_position + u_modelOffset;
    gl_Position = vec4(position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Terrain and backgrounds repeat their pictures dozens of times, so texture coordinates run up
// to 50 and beyond: at mediump their fraction would fall apart, hence highp where it exists.
constexpr const char* kTexturedFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The retained frame's copy to the window: texel for texel, nothing to tint.
constexpr const char* kCopyFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// It has no u_texture, so the sampler location of this program is -1 and buildProgram sets no
// texture unit for it.
constexpr const char* kColorFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Guards the active renderer and its texture bookkeeping: textures may die on any thread.
std::mutex g_textureMutex;
// Null while no renderer is registered; releaseTextureHandle then does nothing. The constructor
// sets it and the destructor of that same renderer clears it.
GLES2Renderer* g_activeRenderer = nullptr;

GLenum glBlendFactor(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor:
        return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    // Reached only by a value outside the listed factors; the switch has no default, so a compiler
    // can warn when a new factor is not handled.
    return GL_ONE;
}

GLint glWrap(TextureWrap wrap) {
    switch (wrap) {
    case TextureWrap::Repeat:
        return GL_REPEAT;
    case TextureWrap::MirroredRepeat:
        return GL_MIRRORED_REPEAT;
    case TextureWrap::ClampToEdge:
        break;
    }
    // ClampToEdge leaves the switch to end here, and so does a value outside the enumeration.
    return GL_CLAMP_TO_EDGE;
}

// Shaders and programs have separate GL queries for their logs, hence the flag. The log must be
// read before the object is deleted, as both callers do.
std::string shaderLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // At least one byte is kept, so a driver that reports a log length of 0 still leaves a
    // terminated string for the strlen below.
    std::string text(std::size_t(std::max(length, 1)), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    // The length GL reports includes the terminating zero; cutting at the first zero keeps it out
    // of the message.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns 0 on failure, a name GL never gives to a real shader, and puts the compiler's log in
// `error`. On success the caller owns the shader and must delete it.
GLuint compileShader(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader did not compile: " + shaderLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A design size that cannot map to the drawable (zero, negative, not a number) falls back to
// one design unit per pixel rather than dividing by zero.
float usableExtent(float design, int pixels) {
    return std::isfinite(design) && design > 0 ? design : float(std::max(pixels, 1));
}

} // namespace

// Registration comes before any GL work. A second renderer made while one is alive stays unready:
// its draw calls do nothing, and beginFrameIn does not try to build objects for it because it is
// not the active one.
GLES2Renderer::GLES2Renderer(GLContext& context)
    : m_context(context), m_thread(std::this_thread::get_id()) {
    {
        std::lock_guard<std::mutex> lock(g_textureMutex);
        if (g_activeRenderer != nullptr) {
            m_lastError = "another GLES2Renderer is alive; only one may draw at a time";
            engine::log("renderer: %s", m_lastError.c_str());
            return;
        }
        g_activeRenderer = this;
    }
    // The hook is static and finds its renderer through g_activeRenderer, so that pointer is set
    // first. From here on a dying texture can hand its GL name back.
    Texture2D::setBackendReleaseHook(&GLES2Renderer::releaseTextureHandle);
    m_ready = createDeviceObjects();
    if (!m_ready) {
        engine::log("renderer: %s", m_lastError.c_str());
    }
}

// Unregisters before deleting, so a texture dying on another thread meanwhile finds no active
// renderer and leaves this one's lists alone.
GLES2Renderer::~GLES2Renderer() {
    {
        std::lock_guard<std::mutex> lock(g_textureMutex);
        if (g_activeRenderer != this) {
            return; // never became the active renderer: it owns nothing
        }
        g_activeRenderer = nullptr;
    }
    Texture2D::setBackendReleaseHook(nullptr);
    // GL deletes act on whichever context is current, so this one is made current first. If that
    // fails the names are only forgotten, as deleting them elsewhere could hit unrelated objects.
    if (m_context.makeCurrent()) {
        deletePendingTextures();
        // The names are copied under the lock and deleted after it is let go, which keeps GL calls
        // outside the mutex.
        std::vector<GLuint> names;
        {
            std::lock_guard<std::mutex> lock(g_textureMutex);
            for (const auto& entry : m_uploaded) {
                names.push_back(entry.first);
            }
        }
        if (!names.empty()) {
            glDeleteTextures(GLsizei(names.size()), names.data());
        }
        destroyDeviceObjects();
    }
    // Textures outlive the renderer: they upload again if another renderer draws them.
    forgetUploadedTextures();
}

// Takes the lock because releaseTextureHandle may erase entries from another thread. Textures
// waiting in m_pendingDeletes are no longer counted.
std::size_t GLES2Renderer::uploadedTextureCount() const {
    std::lock_guard<std::mutex> lock(g_textureMutex);
    return m_uploaded.size();
}

// Compiles the shared vertex shader with the given fragment shader and links them. `program` is
// filled in only after a successful link; on failure it is untouched, the shaders and the program
// are deleted and m_lastError holds the reason. A success leaves the new program in use.
bool GLES2Renderer::buildProgram(Program& program, const char* fragmentSource) {
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader, m_lastError);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, m_lastError);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex);
    glAttachShader(name, fragment);
    // Attribute slots take effect at link time, so they must be bound before glLinkProgram.
    // bindVertices relies on the same slots in every program.
    glBindAttribLocation(name, kPositionSlot, "a_position");
    glBindAttribLocation(name, kColorSlot, "a_color");
    glBindAttribLocation(name, kTexCoordSlot, "a_texCoord");
    glLinkProgram(name);
    // Shaders attached to a program are only marked for deletion and go with it, so the program
    // name is all that needs to be kept.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        m_lastError = "shader program did not link: " + shaderLog(name, true);
        glDeleteProgram(name);
        return false;
    }
    program.name = name;
    program.transformLocation = glGetUniformLocation(name, "u_transform");
    program.textureLocation = glGetUniformLocation(name, "u_texture");
    program.modelLocation = glGetUniformLocation(name, "u_model");
    program.modelOffsetLocation = glGetUniformLocation(name, "u_modelOffset");
    // Uniforms start as zeros, which would fold every vertex onto one point.
    glUseProgram(name);
    // The cached model is set to the zeros GL really holds, so setModel sees a difference and
    // uploads the identity. Starting the cache at identity would make setModel return early and
    // leave the zeros in place.
    program.model = AffineTransform{0, 0, 0, 0, 0, 0};
    setModel(program, AffineTransform::identity());
    // createDeviceObjects raises m_transformVersion after building the programs, so the first draw
    // with this program finds a different version and uploads the transform.
    program.transformVersion = 0;
    if (program.textureLocation >= 0) {
        glUniform1i(program.textureLocation, 0);
    }
    return true;
}

// Builds the three programs, the buffers and the fixed index list, then resets the cached GL
// state. It runs from the constructor and again from beginFrameIn after invalidateDeviceObjects.
// It needs the context current, and on failure it takes down whatever was made so far.
bool GLES2Renderer::createDeviceObjects() {
    m_lastError.clear();
    if (!buildProgram(m_texturedProgram, kTexturedFragmentShader) ||
        !buildProgram(m_colorProgram, kColorFragmentShader) ||
        !buildProgram(m_copyProgram, kCopyFragmentShader)) {
        destroyDeviceObjects();
        return false;
    }
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    // 16,384 quads of six indices make 98,304 entries. They never change, so they are uploaded
    // once and each draw uses as many from the start as it needs.
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    for (std::size_t quad = 0; quad < kMaxQuadsPerDraw; ++quad) {
        // bl, br, tl and then tr, tl, br: two triangles of the same winding.
        const auto base = GLushort(quad * 4);
        // Quad 3 has base 12 and gets 12, 13, 14, 15, 14, 13. The last quad has base 65,532, so
        // its highest index is 65,535, just within GLushort.
        GLushort* out = &indices[quad * 6];
        out[0] = base;
        out[1] = GLushort(base + 1);
        out[2] = GLushort(base + 2);
        out[3] = GLushort(base + 3);
        out[4] = GLushort(base + 2);
        out[5] = GLushort(base + 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // The new buffer has no storage yet; zero makes the first bindVertices choose a size.
    m_vertexBufferBytes = 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // 2048 stands in when the driver gives no usable limit; prepareTexture refuses pictures larger
    // than this.
    m_maxTextureSize = maxSize > 0 ? maxSize : 2048;

    // buildProgram called glUseProgram behind the cache's back, so the cached program, texture and
    // blend are all marked unknown and the next draw sets them again.
    m_currentProgram = nullptr;
    m_boundTexture = 0;
    m_blendKnown = false;
    ++m_transformVersion;
    // Buffer creation and upload return no status, so one check at the end covers them, along with
    // any error still pending from before.
    if (glGetError() != GL_NO_ERROR) {
        m_lastError = "GL reported an error while setting up the renderer";
        destroyDeviceObjects();
        return false;
    }
    return true;
}

// Works on a half-built set as well, since a name of 0 means the object was never made. All names
// return to 0, so a second call deletes nothing.
void GLES2Renderer::destroyDeviceObjects() {
    destroyRetainedFrame();
    for (Program* program : {&m_texturedProgram, &m_colorProgram, &m_copyProgram}) {
        if (program->name != 0) {
            glDeleteProgram(program->name);
        }
        *program = Program{};
    }
    if (m_vertexBuffer != 0) {
        glDeleteBuffers(1, &m_vertexBuffer);
    }
    if (m_indexBuffer != 0) {
        glDeleteBuffers(1, &m_indexBuffer);
    }
    m_vertexBuffer = m_indexBuffer = 0;
    m_vertexBufferBytes = 0;
    m_currentProgram = nullptr;
}

// Clearing the handle makes prepareTexture upload the picture again at its next draw. Nothing is
// deleted in GL here: the destructor has already done that where it could, and after a lost
// context the names mean nothing. The pointers in m_uploaded must still be alive, which holds
// because a released handle is erased from the map first.
void GLES2Renderer::forgetUploadedTextures() {
    std::lock_guard<std::mutex> lock(g_textureMutex);
    for (const auto& entry : m_uploaded) {
        entry.second->backendHandle = 0;
        entry.second->backendParameterVersion = 0;
    }
    m_uploaded.clear();
    m_pendingDeletes.clear();
}

void GLES2Renderer::invalidateDeviceObjects() {
    // The context is gone with every object in it: forget the names without deleting them.
    m_batch.clear();
    // The waiting batch is dropped, not flushed, because flushing would draw with names that no
    // longer exist.
    m_batchTexture = nullptr;
    m_texturedProgram = Program{};
    m_colorProgram = Program{};
    m_copyProgram = Program{};
    m_vertexBuffer = m_indexBuffer = 0;
    m_vertexBufferBytes = 0;
    m_currentProgram = nullptr;
    m_boundTexture = 0;
    m_blendKnown = false;
    m_retainedFramebuffer = m_retainedTexture = 0;
    m_retainedWidth = m_retainedHeight = 0;
    m_retainedValid = false;
    m_drawingRetained = m_partial = false;
    forgetUploadedTextures();
    // Draw calls do nothing until the next beginFrameIn sees this flag and makes the objects
    // again.
    m_ready = false;
}

// Runs on whichever thread drops the texture. It holds the lock to the end, which keeps the
// renderer from unregistering halfway. Code reached from here, flush included, must therefore not
// lock g_textureMutex, as std::mutex cannot be taken twice by one thread.
void GLES2Renderer::releaseTextureHandle(std::uintptr_t handle) {
    std::lock_guard<std::mutex> lock(g_textureMutex);
    GLES2Renderer* self = g_activeRenderer;
    if (self == nullptr) {
        return;
    }
    const auto name = GLuint(handle);
    // The entry goes at once, even when the GL delete is postponed, so forgetUploadedTextures
    // cannot later write through a pointer to a dead texture.
    if (self->m_uploaded.erase(name) == 0) {
        return; // not ours (uploaded by an earlier renderer whose context is gone)
    }
    if (std::this_thread::get_id() != self->m_thread) {
        self->m_pendingDeletes.push_back(name); // GL calls belong to the drawing thread
        return;
    }
    // A batch still waiting for this texture is drawn now, while its pixels are still uploaded.
    if (self->m_batchTexture != nullptr && self->m_batchTexture->backendHandle == handle) {
        self->flush();
    }
    // GL unbinds a deleted texture and may give its name to the next one. A stale cached name
    // would then match the new texture and skip a bind that is needed.
    if (self->m_boundTexture == name) {
        self->m_boundTexture = 0;
    }
    glDeleteTextures(1, &name);
}

// Runs on the drawing thread with the context current, at the start of a frame and in the
// destructor. Swapping the list out means other threads can queue more names while GL works.
void GLES2Renderer::deletePendingTextures() {
    std::vector<GLuint> names;
    {
        std::lock_guard<std::mutex> lock(g_textureMutex);
        names.swap(m_pendingDeletes);
    }
    if (names.empty()) {
        return;
    }
    // The bound-texture cache is cleared for the same reason as in releaseTextureHandle: these
    // names may be handed out again.
    for (GLuint name : names) {
        if (m_boundTexture == name) {
            m_boundTexture = 0;
        }
    }
    glDeleteTextures(GLsizei(names.size()), names.data());
}

// Returns true when the texture has a GL name, uploading its picture on the first call. False
// means the caller should skip the draw; the handle stays 0, so the next draw tries again.
bool GLES2Renderer::prepareTexture(Texture2D& texture) {
    if (texture.backendHandle != 0) {
        return true;
    }
    const Image& image = texture.getImage();
    // The size test keeps glTexImage2D from reading past the pixels: a 100 by 50 picture needs
    // 20,000 bytes at four per pixel.
    if (image.empty() ||
        image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
        return false; // nothing to show; the quads are skipped
    }
    if (image.width > m_maxTextureSize || image.height > m_maxTextureSize) {
        engine::log("renderer: texture %s is %d×%d pixels, larger than the GL limit %d",
                    texture.getPath().c_str(), image.width, image.height, m_maxTextureSize);
        return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // An upload can happen while a batch with another texture is still waiting. Recording the new
    // binding lets useState see the difference and bind the batch's own texture when it is
    // flushed.
    m_boundTexture = name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top row first, so v = 0 is the top of the picture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    {
        // Registering the name lets releaseTextureHandle recognise it as this renderer's when the
        // texture dies.
        std::lock_guard<std::mutex> lock(g_textureMutex);
        m_uploaded[name] = &texture;
    }
    texture.backendHandle = name;
    texture.backendParameterVersion = 0;
    applyTextureParameters(texture);
    return true;
}

// Acts on the texture currently bound to the active unit, so the caller must have bound `texture`
// first.
void GLES2Renderer::applyTextureParameters(Texture2D& texture) {
    const GLint filter = texture.getFilter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    // GL's default minifying filter expects mipmaps, and none are uploaded; without this call the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(texture.getWrapS()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(texture.getWrapT()));
    // Remembering the applied version lets useState skip these calls until a filter or wrap mode
    // changes.
    texture.backendParameterVersion = texture.getParameterVersion();
}

void GLES2Renderer::beginFrame(Size designSize, Color4F clear) {
    beginFrameIn(designSize, clear, nullptr);
}

void GLES2Renderer::beginPartialFrame(Size designSize, Color4F clear, const Rect& changed) {
    beginFrameIn(designSize, clear, &changed);
}

// Makes sure the offscreen picture exists at the drawable's present size, making it again after a
// resize. A new picture has undefined contents; destroyRetainedFrame has cleared m_retainedValid,
// so the first frame drawn into it is drawn whole.
bool GLES2Renderer::prepareRetainedFrame() {
    if (m_retainedFramebuffer != 0 && m_retainedWidth == m_drawableWidth &&
        m_retainedHeight == m_drawableHeight) {
        return true;
    }
    destroyRetainedFrame();
    glGenTextures(1, &m_retainedTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_retainedTexture);
    m_boundTexture = m_retainedTexture;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_drawableWidth, m_drawableHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // Copied pixel for pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_retainedFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_retainedFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_retainedTexture,
                           0);
    // ES 2 lets a driver refuse a framebuffer combination, so completeness has to be asked for
    // before drawing into it.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete || glGetError() != GL_NO_ERROR) {
        engine::log("renderer: no offscreen picture of %d×%d pixels; drawing every frame whole",
                    m_drawableWidth, m_drawableHeight);
        destroyRetainedFrame();
        // Switching the feature off keeps later frames from trying, failing and logging again.
        m_retainFrame = false;
        return false;
    }
    m_retainedWidth = m_drawableWidth;
    m_retainedHeight = m_drawableHeight;
    return true;
}

void GLES2Renderer::destroyRetainedFrame() {
    if (m_retainedFramebuffer != 0) {
        glDeleteFramebuffers(1, &m_retainedFramebuffer);
    }
    if (m_retainedTexture != 0) {
        // The cache must not keep a name that GL may reuse for another texture.
        if (m_boundTexture == m_retainedTexture) {
            m_boundTexture = 0;
        }
        glDeleteTextures(1, &m_retainedTexture);
    }
    m_retainedFramebuffer = m_retainedTexture = 0;
    m_retainedWidth = m_retainedHeight = 0;
    m_retainedValid = false;
}

// Copies the offscreen picture over the whole window with the copy program. The clip and blending
// are switched off first, as a partial frame's scissor would otherwise limit the copy to the
// changed part and leave the rest of the back buffer undefined.
void GLES2Renderer::showRetainedFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // The whole drawable in design units; the picture's rows run bottom-up like the window's.
    const float w = m_designSize.width, h = m_designSize.height;
    // The shared vertex layout needs a colour, but the copy shader does not read it.
    const Color4B white{255, 255, 255, 255};
    const Vertex quad[4] = {{{0, 0}, white, {0, 0}},
                            {{w, 0}, white, {1, 0}},
                            {{0, h}, white, {0, 1}},
                            {{w, h}, white, {1, 1}}};
    if (m_currentProgram != &m_copyProgram) {
        glUseProgram(m_copyProgram.name);
        m_currentProgram = &m_copyProgram;
    }
    if (m_copyProgram.transformVersion != m_transformVersion) {
        glUniform4fv(m_copyProgram.transformLocation, 1, m_transform);
        m_copyProgram.transformVersion = m_transformVersion;
    }
    setModel(m_copyProgram, AffineTransform::identity());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_retainedTexture);
    m_boundTexture = m_retainedTexture;
    // The corners are ordered bottom-left, bottom-right, top-left, top-right, so the first six
    // entries of the shared index list draw them.
    bindVertices(quad, 4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glEnable(GL_BLEND);
    m_blendKnown = false;
    // From now on the picture holds a complete frame at this design size, which beginFrameIn
    // requires before it redraws only a part.
    m_retainedValid = true;
    m_retainedDesignSize = m_designSize;
}

// Shared start of whole and partial frames; `changed` is null for a whole one. It resets per-frame
// state, rebuilds lost objects, works out the transform, picks the target framebuffer and clears
// it. The order matters: the drawable size feeds the transform and the retained picture, and the
// clip is set before the clear.
void GLES2Renderer::beginFrameIn(Size designSize, Color4F clear, const Rect* changed) {
    m_stats = RenderStats{};
    m_batch.clear();
    m_batchTexture = nullptr;
    if (!m_scissors.empty()) {
        engine::log("renderer: %zu scissor rectangles were not popped last frame",
                    m_scissors.size());
        m_scissors.clear();
    }
    m_frameFinished = false;
    // A copy kept from the previous frame stops counting here, so readPixels cannot return it
    // while a new frame is being drawn.
    m_copyValid = false;
    if (!m_ready && g_activeRenderer == this) {
        // After a lost context the objects are made again in the new one.
        m_ready = createDeviceObjects();
    }
    if (!m_ready) {
        return;
    }
    // Names released on other threads since the last frame are deleted before any drawing, when no
    // batch is waiting.
    deletePendingTextures();

    const Size drawable = m_context.drawableSizeInPixels();
    m_drawableWidth = std::max(int(drawable.width), 1);
    m_drawableHeight = std::max(int(drawable.height), 1);
    m_designSize = {usableExtent(designSize.width, m_drawableWidth),
                    usableExtent(designSize.height, m_drawableHeight)};
    // Design units, origin bottom-left, onto clip space −1…1 over the whole drawable.
    const float transform[4] = {2.0f / m_designSize.width, 2.0f / m_designSize.height, -1.0f,
                                -1.0f};
    // The version rises only when the numbers change, so while the size stays the same each
    // program uploads this uniform once.
    if (std::memcmp(transform, m_transform, sizeof transform) != 0) {
        std::memcpy(m_transform, transform, sizeof transform);
        ++m_transformVersion;
    }

    // Only partial frames go through the retained picture: a frame drawn whole goes straight to
    // the window (no copy to pay for), and the picture is out of date after it.
    m_drawingRetained = m_retainFrame && changed != nullptr && prepareRetainedFrame();
    // Stays false when the retained picture is new, out of date or made for another design size;
    // the frame is then drawn whole into it, even though the caller named only a part.
    m_partial = false;
    if (!m_drawingRetained) {
        m_retainedValid = false;
    }
    if (m_drawingRetained) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_retainedFramebuffer);
        if (changed != nullptr && m_retainedValid && m_retainedDesignSize == m_designSize) {
            // Outwards to whole pixels, and one more: every pixel the change touches is redrawn.
            const double scaleX = m_drawableWidth / double(m_designSize.width);
            const double scaleY = m_drawableHeight / double(m_designSize.height);
            // Limits an edge to the drawable and turns a value that is not finite into 0, since
            // converting it to int would be undefined.
            auto edge = [](double value, int limit) {
                return int(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, double(limit)));
            };
            // With a scale of 2, a change from x = 10.3 to 20.2 covers 20.6 to 40.4 pixels. The
            // left edge becomes 20 - 1 = 19 and the right 41 + 1 = 42; the right edge is
            // exclusive.
            m_changedPixels[0] = edge(std::floor(changed->getMinX() * scaleX) - 1, m_drawableWidth);
            m_changedPixels[1] =
                edge(std::floor(changed->getMinY() * scaleY) - 1, m_drawableHeight);
            m_changedPixels[2] = edge(std::ceil(changed->getMaxX() * scaleX) + 1, m_drawableWidth);
            m_changedPixels[3] = edge(std::ceil(changed->getMaxY() * scaleY) + 1, m_drawableHeight);
            m_partial = true;
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glViewport(0, 0, m_drawableWidth, m_drawableHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // flipped sprites (negative scale) wind the other way
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER); // dithering would make a window's pixels differ from a pbuffer's
    glEnable(GL_BLEND);
    m_blendKnown = false;
    applyScissor(); // a partial frame clears only its part
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Copies the quads into the batch and draws nothing until flush. The caller's array may go after
// the call, but the texture is kept as a plain pointer; releaseTextureHandle flushes the batch
// when that texture dies on the drawing thread.
void GLES2Renderer::drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                              BlendFunc blend) {
    if (quads == nullptr || count == 0) {
        return;
    }
    // Counts submitted quads, including those skipped because the texture or the renderer is not
    // ready.
    m_stats.quads += count;
    if (!m_ready || (texture != nullptr && !prepareTexture(*texture))) {
        return;
    }
    const unsigned parameterVersion = texture != nullptr ? texture->getParameterVersion() : 0;
    // One draw call has one texture, one blend and one set of texture parameters, so a difference
    // in any of them ends the batch.
    if (!m_batch.empty() && (texture != m_batchTexture || !(blend == m_batchBlend) ||
                             parameterVersion != m_batchParameterVersion)) {
        flush();
    }
    m_batchTexture = texture;
    m_batchBlend = blend;
    m_batchParameterVersion = parameterVersion;
    for (std::size_t i = 0; i < count; ++i) {
        // A full batch holds 16,384 quads, the most the index list covers. flush clears
        // m_batchTexture, so the batch's state has to be set again before the remaining quads go
        // in.
        if (m_batch.size() / 4 >= kMaxQuadsPerDraw) {
            flush();
            m_batchTexture = texture;
            m_batchBlend = blend;
            m_batchParameterVersion = parameterVersion;
        }
        const Quad& quad = quads[i];
        // This corner order must match the pattern written in createDeviceObjects.
        m_batch.insert(m_batch.end(), {quad.bl, quad.br, quad.tl, quad.tr});
    }
}

void GLES2Renderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                      BlendFunc blend) {
    drawTriangleStrip(texture, vertices, count, blend, AffineTransform::identity());
}

// Draws at once instead of batching. The transform goes to the shader as a uniform, so a strip can
// move without its vertices being recomputed; the price is a draw call for each strip.
void GLES2Renderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                      BlendFunc blend, const AffineTransform& transform) {
    if (vertices == nullptr || count == 0) {
        return;
    }
    ++m_stats.triangleStrips;
    if (!m_ready || (texture != nullptr && !prepareTexture(*texture))) {
        return;
    }
    flush(); // quads submitted before the strip are drawn before it
    if (count < 3) {
        return; // no triangle
    }
    useState(texture, blend, transform);
    bindVertices(vertices, count);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(count));
    ++m_stats.drawCalls;
    m_stats.vertices += count;
}

// Uploads the model transform only when it differs from the one this program last received.
// Uniforms belong to a program, so each keeps its own copy, and calling this with another program
// in use would write to the wrong one.
void GLES2Renderer::setModel(Program& program, const AffineTransform& model) {
    // Called with the program in use.
    if (program.model == model) {
        return;
    }
    if (program.modelLocation >= 0) {
        glUniform4f(program.modelLocation, model.a, model.b, model.c, model.d);
    }
    if (program.modelOffsetLocation >= 0) {
        glUniform2f(program.modelOffsetLocation, model.tx, model.ty);
    }
    program.model = model;
}

// Brings GL to the state a draw needs, changing only what differs from the cache. The program
// comes first because the uniform calls act on the one in use. A texture passed here must already
// be uploaded by prepareTexture.
void GLES2Renderer::useState(Texture2D* texture, BlendFunc blend, const AffineTransform& model) {
    Program* program = texture != nullptr ? &m_texturedProgram : &m_colorProgram;
    if (program != m_currentProgram) {
        glUseProgram(program->name);
        m_currentProgram = program;
    }
    setModel(*program, model);
    // A program idle while the design size changed still has its old version, so it catches up at
    // its next use.
    if (program->transformVersion != m_transformVersion) {
        glUniform4fv(program->transformLocation, 1, m_transform);
        program->transformVersion = m_transformVersion;
    }
    if (!m_blendKnown || !(blend == m_currentBlend)) {
        glBlendFunc(glBlendFactor(blend.src), glBlendFactor(blend.dst));
        m_currentBlend = blend;
        m_blendKnown = true;
    }
    if (texture != nullptr) {
        const auto name = GLuint(texture->backendHandle);
        if (name != m_boundTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, name);
            m_boundTexture = name;
        }
        // Must follow the bind, because the parameters go to whichever texture is bound.
        if (texture->backendParameterVersion != texture->getParameterVersion()) {
            applyTextureParameters(*texture);
        }
    }
}

// Copies the vertices into the shared buffer and points the three attributes at it. The caller's
// array is not needed by GL afterwards.
void GLES2Renderer::bindVertices(const Vertex* vertices, std::size_t count) {
    const std::size_t bytes = count * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Orphan the old storage each time so the driver never waits for the previous draw.
    if (bytes > m_vertexBufferBytes) {
        // The size starts at 64 KiB, enough for 819 quads of 80 bytes, and does not shrink between
        // draws, so small draws keep reusing one size.
        m_vertexBufferBytes = std::max(bytes, std::size_t(64 * 1024));
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertexBufferBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(kPositionSlot);
    glVertexAttribPointer(kPositionSlot, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kColorSlot);
    // GL_TRUE scales each colour byte from 0…255 to 0…1 for the shader. The pointer argument is an
    // offset, as a buffer is bound.
    glVertexAttribPointer(kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(kTexCoordSlot);
    glVertexAttribPointer(kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoords)));
}

// Turns the waiting quads into one draw call. It must run before anything that changes what they
// depend on or has to appear above them: a scissor change, a strip or the end of the frame.
void GLES2Renderer::flush() {
    if (m_batch.empty()) {
        return;
    }
    useState(m_batchTexture, m_batchBlend);
    bindVertices(m_batch.data(), m_batch.size());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // Four vertices become six indices: a batch of 40 vertices is 10 quads and draws 60 indices.
    glDrawElements(GL_TRIANGLES, GLsizei(m_batch.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++m_stats.drawCalls;
    m_stats.vertices += m_batch.size();
    m_batch.clear();
    m_batchTexture = nullptr;
}

// Quads already submitted belong to the old clip, so they are drawn first. The stack holds each
// rectangle already cut by its parents, so applyScissor needs only the top one.
void GLES2Renderer::pushScissor(const Rect& designRect) {
    flush();
    Rect rect = designRect;
    if (!m_scissors.empty()) {
        const Rect& outer = m_scissors.back();
        const float minX = std::max(rect.getMinX(), outer.getMinX());
        const float minY = std::max(rect.getMinY(), outer.getMinY());
        const float maxX = std::min(rect.getMaxX(), outer.getMaxX());
        const float maxY = std::min(rect.getMaxY(), outer.getMaxY());
        // Rectangles that do not meet give a zero size instead of a negative one: 150…200 inside
        // 0…100 gives minX 150, maxX 100 and width 0, which hides everything drawn under it.
        rect = {minX, minY, std::max(maxX - minX, 0.0f), std::max(maxY - minY, 0.0f)};
    }
    m_scissors.push_back(rect);
    applyScissor();
}

void GLES2Renderer::popScissor() {
    if (m_scissors.empty()) {
        // Warned once per renderer, so an unbalanced pop repeated every frame does not fill the
        // log.
        if (!m_warnedScissor) {
            engine::log("renderer: popScissor without a matching pushScissor");
            m_warnedScissor = true;
        }
        return;
    }
    // The waiting quads were submitted under the rectangle about to go, so they are drawn while it
    // still applies.
    flush();
    m_scissors.pop_back();
    applyScissor();
}

// Sets GL's clip from the top of the stack, limited to the changed part in a partial frame. With
// an empty stack a partial frame still clips to that part, so pixels outside it keep the retained
// picture.
void GLES2Renderer::applyScissor() {
    if (!m_ready) {
        return;
    }
    if (m_scissors.empty()) {
        if (m_partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(m_changedPixels[0], m_changedPixels[1],
                      std::max(m_changedPixels[2] - m_changedPixels[0], 0),
                      std::max(m_changedPixels[3] - m_changedPixels[1], 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        return;
    }
    const Rect& rect = m_scissors.back();
    const double scaleX = m_drawableWidth / double(std::max(m_designSize.width, 1e-6f));
    const double scaleY = m_drawableHeight / double(std::max(m_designSize.height, 1e-6f));
    // Round both edges, so rectangles that touch in design units touch in pixels too.
    auto toPixels = [](double value, double scale, int limit) {
        const double pixels = std::round(value * scale);
        return int(std::clamp(std::isfinite(pixels) ? pixels : 0.0, 0.0, double(limit)));
    };
    // At a scale of 1.5, a rectangle from 0 to 3 ends at round(4.5) = 5 and its neighbour from 3
    // to 6 starts at 5, without gap or overlap. Rounding a width separately could break that.
    int x0 = toPixels(rect.getMinX(), scaleX, m_drawableWidth);
    int x1 = toPixels(rect.getMaxX(), scaleX, m_drawableWidth);
    int y0 = toPixels(rect.getMinY(), scaleY, m_drawableHeight);
    int y1 = toPixels(rect.getMaxY(), scaleY, m_drawableHeight);
    if (m_partial) {
        x0 = std::max(x0, m_changedPixels[0]);
        y0 = std::max(y0, m_changedPixels[1]);
        x1 = std::min(x1, m_changedPixels[2]);
        y1 = std::min(y1, m_changedPixels[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    // Disjoint limits can make x1 smaller than x0; GL rejects a negative size and would keep the
    // old clip, so it becomes 0.
    glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

// The last batch is drawn while its clip and framebuffer are still set. Then the retained picture
// goes to the window, and only after that is the optional copy read, so the copy shows the
// finished window.
void GLES2Renderer::endFrame() {
    if (!m_ready) {
        return;
    }
    flush();
    if (!m_scissors.empty()) {
        engine::log("renderer: %zu scissor rectangles still pushed at the end of the frame",
                    m_scissors.size());
        m_scissors.clear();
        glDisable(GL_SCISSOR_TEST);
    }
    if (m_drawingRetained) {
        showRetainedFrame();
        m_drawingRetained = false;
        m_partial = false;
    }
    m_frameFinished = true;
    m_copyValid = false;
    if (m_keepFrameCopy) {
        m_copyValid = readFramebuffer(m_frameCopy);
        m_copyWidth = m_drawableWidth;
        m_copyHeight = m_drawableHeight;
    }
}

// Ends the frame itself when the caller has not. After the swap the back buffer's contents are
// undefined, so the finished flag is cleared; a kept copy remains readable until the next frame
// begins.
void GLES2Renderer::present() {
    if (!m_frameFinished) {
        endFrame();
    }
    m_context.swapBuffers();
    m_frameFinished = false;
}

// Waits for commands already given to GL; quads still waiting in the batch are not among them.
void GLES2Renderer::finish() {
    if (m_ready) {
        glFinish();
    }
}

// Reads the framebuffer now bound, which after endFrame is the window's. The pixels are tightly
// packed RGBA, so a 960 by 640 drawable takes 2,457,600 bytes.
bool GLES2Renderer::readFramebuffer(std::vector<std::uint8_t>& rgba) {
    const std::size_t rowBytes = std::size_t(m_drawableWidth) * 4;
    rgba.resize(rowBytes * std::size_t(m_drawableHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_drawableWidth, m_drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        return false;
    }
    // GL reads bottom row first; callers get rows top to bottom.
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows from both ends towards the middle; with an odd height the middle row is already
    // in place.
    for (int top = 0, bottom = m_drawableHeight - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = &rgba[std::size_t(top) * rowBytes];
        std::uint8_t* b = &rgba[std::size_t(bottom) * rowBytes];
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return true;
}

// Serves the kept copy when there is one, which also works after present. Otherwise it reads the
// back buffer, which is possible only between endFrame and present. The width and height are left
// alone on failure, but rgba may already have been resized.
bool GLES2Renderer::readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (!m_ready) {
        return false;
    }
    if (m_copyValid) {
        width = m_copyWidth;
        height = m_copyHeight;
        rgba = m_frameCopy;
        return true;
    }
    if (!m_frameFinished) {
        return false; // nothing finished, or the back buffer was already presented
    }
    if (!readFramebuffer(rgba)) {
        return false;
    }
    width = m_drawableWidth;
    height = m_drawableHeight;
    return true;
}

// Has the same timing limits as readPixels, and also returns false when the PNG cannot be saved.
bool GLES2Renderer::saveFrame(const std::string& fullPath) {
    Image image;
    if (!readPixels(image.width, image.height, image.pixels)) {
        return false;
    }
    return image.savePng(fullPath);
}

} // namespace engine
