#pragma once

#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

class GLContext;

/// The GL ES 2 renderer: two small shaders (vertex colour × texture, and vertex colour alone,
/// both premultiplied), a streaming vertex buffer, consecutive quads with the same texture,
/// blend and scissor merged into one indexed draw, and textures uploaded on their first draw.
/// One instance lives at a time, on the thread where its context is current.
class GLES2Renderer : public Renderer {
public:
    /// Draws into `context`'s window (not owned; must outlive the renderer and be current).
    explicit GLES2Renderer(GLContext& context);
    ~GLES2Renderer() override;
    GLES2Renderer(const GLES2Renderer&) = delete;
    GLES2Renderer& operator=(const GLES2Renderer&) = delete;

    /// False when the shaders could not be built (see `lastError`); nothing is drawn then.
    bool isReady() const { return m_ready; }
    /// Why the renderer is not ready (empty when it is).
    const std::string& lastError() const { return m_lastError; }

    void beginFrame(Size designSize, Color4F clear) override;
    /// With a retained frame holding the last frame of the same size, clears and draws only
    /// inside `changed`; otherwise the whole frame.
    void beginPartialFrame(Size designSize, Color4F clear, const Rect& changed) override;
    void drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                   BlendFunc blend) override;
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend) override;
    /// Sends the vertices as they are; the vertex shader applies `transform`.
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend, const AffineTransform& transform) override;
    void pushScissor(const Rect& designRect) override;
    void popScissor() override;
    void endFrame() override;
    /// The last finished frame: read straight from the back buffer until `present`, and after
    /// it only when `setKeepsFrameCopy(true)` was on for that frame.
    [[nodiscard]] bool readPixels(int& width, int& height,
                                  std::vector<std::uint8_t>& rgba) override;
    void invalidateDeviceObjects() override;

    /// Shows the finished frame (ends it first when `endFrame` was not called).
    void present();
    /// Waits until the GL has executed every command issued so far (timing, screenshots).
    void finish();
    /// Keeps a copy of every finished frame so `readPixels` works after `present` too; costs one
    /// read-back per frame, so only screenshots turn it on.
    void setKeepsFrameCopy(bool keep) { m_keepFrameCopy = keep; }
    /// Draws partial frames (`beginPartialFrame`) into a picture of the renderer's own that keeps
    /// the last frame, redrawing only what changed and copying the picture to the window; frames
    /// begun whole go straight to the window. The first partial frame after a whole one is drawn
    /// whole into the picture. A host that draws only changed frames turns it on.
    void setRetainsFrame(bool retain) { m_retainFrame = retain; }
    /// Writes the last finished frame to a PNG file; false when there is none or writing failed.
    [[nodiscard]] bool saveFrame(const std::string& fullPath);

    /// Size of the drawable of the current (or last) frame in pixels.
    Size frameSizeInPixels() const { return {float(m_drawableWidth), float(m_drawableHeight)}; }
    /// Number of GL textures the renderer holds now (textures free theirs when they die).
    std::size_t uploadedTextureCount() const;

private:
    struct Program {
        unsigned name = 0;
        int transformLocation = -1;
        int textureLocation = -1;
        unsigned transformVersion = 0; ///< projection version last sent to this program
        int modelLocation = -1;
        int modelOffsetLocation = -1;
        AffineTransform model; ///< the strip transform last sent to this program
    };

    bool createDeviceObjects();
    void destroyDeviceObjects();
    bool buildProgram(Program& program, const char* fragmentSource);
    /// Uploads on first use and re-applies wrap and filter after they change; false when the
    /// texture cannot be drawn (no pixels, too large).
    bool prepareTexture(Texture2D& texture);
    void applyTextureParameters(Texture2D& texture);
    void flush();
    void useState(Texture2D* texture, BlendFunc blend,
                  const AffineTransform& model = AffineTransform::identity());
    static void setModel(Program& program, const AffineTransform& model);
    void bindVertices(const Vertex* vertices, std::size_t count);
    void beginFrameIn(Size designSize, Color4F clear, const Rect* changed);
    /// Makes the retained picture and its framebuffer match the drawable; false when the GL has
    /// none to give (the frame then goes straight to the window).
    bool prepareRetainedFrame();
    void destroyRetainedFrame();
    /// Copies the retained picture to the window.
    void showRetainedFrame();
    void applyScissor();
    bool readFramebuffer(std::vector<std::uint8_t>& rgba);
    void deletePendingTextures();
    void forgetUploadedTextures();

    static void releaseTextureHandle(std::uintptr_t handle);

    GLContext& m_context;
    std::thread::id m_thread;
    bool m_ready = false;
    std::string m_lastError;

    Program m_texturedProgram;
    Program m_colorProgram;
    Program m_copyProgram; ///< the retained frame onto the window
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    std::size_t m_vertexBufferBytes = 0;

    // Projection from design units to clip space, as scale x/y and offset x/y.
    float m_transform[4] = {1, 1, 0, 0};
    unsigned m_transformVersion = 1;
    int m_drawableWidth = 0;
    int m_drawableHeight = 0;
    Size m_designSize;

    // The open batch of quads.
    std::vector<Vertex> m_batch;
    Texture2D* m_batchTexture = nullptr;
    BlendFunc m_batchBlend;
    unsigned m_batchParameterVersion = 0;

    // GL state as last set, so unchanged state is not sent again.
    Program* m_currentProgram = nullptr;
    unsigned m_boundTexture = 0;
    BlendFunc m_currentBlend;
    bool m_blendKnown = false;

    std::vector<Rect> m_scissors; ///< intersected rectangles in design units, innermost last

    bool m_keepFrameCopy = false;
    bool m_frameFinished = false; ///< endFrame ran and present has not yet
    bool m_copyValid = false;
    std::vector<std::uint8_t> m_frameCopy;
    int m_copyWidth = 0;
    int m_copyHeight = 0;

    // GL texture name → texture, so the names can be given back or forgotten.
    std::unordered_map<unsigned, Texture2D*> m_uploaded;
    std::vector<unsigned> m_pendingDeletes; ///< textures that died on another thread
    int m_maxTextureSize = 2048;
    bool m_warnedScissor = false;
    // The retained frame: a texture of the drawable's size and the framebuffer drawing into it.
    bool m_retainFrame = false;
    bool m_drawingRetained = false; ///< this frame draws into the retained picture
    unsigned m_retainedTexture = 0;
    unsigned m_retainedFramebuffer = 0;
    int m_retainedWidth = 0;
    int m_retainedHeight = 0;
    bool m_retainedValid = false; ///< holds the last finished frame
    Size m_retainedDesignSize;
    bool m_partial = false;                ///< this frame draws only inside m_changedPixels
    int m_changedPixels[4] = {0, 0, 0, 0}; ///< x0, y0, x1, y1
};

} // namespace engine
