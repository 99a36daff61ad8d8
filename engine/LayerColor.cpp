/*
 * Fills a rectangle with one colour by submitting a single untextured quad. The create and init
 * overloads all lead to the three-argument initWithColor, which fills in whatever the shorter
 * forms leave out. The colour lives in the node's own colour and opacity fields and the rectangle
 * is its content size, so ordinary changes to these show up at the next draw.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"

namespace engine {

namespace {
// Shared ending of the create methods: a failed init gives up the new layer's reference and yields
// null, a successful one returns it autoreleased.
template <typename Init> LayerColor* make(LayerColor* layer, Init init) {
    if (!init(layer)) {
        layer->release();
        return nullptr;
    }
    return autoreleased(layer);
}
} // namespace

LayerColor* LayerColor::create() {
    return make(new LayerColor, [](LayerColor* l) { return l->init(); });
}

LayerColor* LayerColor::create(Color4B color) {
    return make(new LayerColor, [&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    return make(new LayerColor,
                [&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

LayerColor::~LayerColor() = default;

bool LayerColor::init() {
    return initWithColor(Color4B{0, 0, 0, 0});
}

bool LayerColor::initWithColor(Color4B color) {
    const Size winSize = Director::getInstance()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    // The base version is named explicitly, because this class's init() leads back here and would
    // recurse. It also places the layer as a full window, so the requested size must be set after
    // it.
    if (!Layer::init()) {
        return false;
    }
    m_blendFunc = BlendFunc::alphaNonPremultiplied();
    // Colour and alpha are split: {255, 0, 0, 128} becomes a red m_color and an m_opacity of 128.
    m_color = {color.r, color.g, color.b};
    m_opacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, m_contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(m_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

Quad LayerColor::localQuad() const {
    // Uses the displayed values and not the raw fields; localQuad puts them together again as one
    // vertex colour for all four corners.
    const Color3B color = getDisplayedColor();
    const Color4B vertexColor{color.r, color.g, color.b, getDisplayedOpacity()};
    Quad quad;
    quad.bl.position = {0, 0};
    quad.br.position = {m_contentSize.width, 0};
    quad.tl.position = {0, m_contentSize.height};
    quad.tr.position = {m_contentSize.width, m_contentSize.height};
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = vertexColor;
    return quad;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    if (m_contentSize.width <= 0 || m_contentSize.height <= 0) {
        return;
    }
    Quad quad = localQuad();
    // Corners are transformed here, in a copy built for this call, so the renderer receives
    // positions with the node's transform already applied.
    for (Vertex* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        vertex->position = transform.apply(vertex->position);
    }
    renderer.drawQuads(nullptr, &quad, 1, m_blendFunc);
}

} // namespace engine
