#include "MXShadow.h"

#include "BKDataShare.h"
#include "SHAssert.h"
#include "SHPlatform.h"

#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/Platform.h"

#include <cmath>
#include <cstdlib>

namespace {

/// Wheel radius of every bike, m.
constexpr float kWheelRadius = 0.328125f;
/// Screen units per metre before the UI scale.
constexpr float kUnitsPerMetre = 32.0f;
/// Frames per second of the ride.
constexpr float kFramesPerSecond = 60.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
/// Seconds the parts take to fade when the ghost explodes.
constexpr float kExplodeFadeTime = 0.2f;
constexpr float kExplosionScale = 1.2f;
/// Bike and rider a ghost falls back to (and wears in watch mode).
constexpr int kDefaultMotoId = 1;
constexpr int kDefaultRoleId = 1;

float U(float value) {
    return SHPlatform::sharedPlatform()->getUIValue(value);
}

// A part picture of the catalogue, or an empty sprite when the picture is missing so the ghost
// still has all its parts.
engine::Sprite* partSprite(const std::string* path) {
    if (path != nullptr && !path->empty()) {
        if (engine::Sprite* sprite = engine::Sprite::create(*path)) {
            return sprite;
        }
    }
    return engine::Sprite::create();
}

} // namespace

MXShadow* MXShadow::create(const std::string& recordingText, MXShadowRole role,
                           const std::string& name, bool rideMode) {
    auto* shadow = new MXShadow;
    if (!shadow->initWithRecording(recordingText, role, name, rideMode)) {
        shadow->release();
        return nullptr;
    }
    return engine::autoreleased(shadow);
}

bool MXShadow::initWithRecording(const std::string& recordingText, MXShadowRole role,
                                 const std::string& name, bool rideMode) {
    if (!Sprite::init()) {
        return false;
    }
    SH_ASSERT(!recordingText.empty());
    m_role = role;
    m_name = name;
    scheduleUpdate();

    std::string error;
    std::optional<MXRecording> recording;
    if (!recordingText.empty()) {
        recording = MXRecording::fromText(recordingText, &error);
        if (!recording) {
            engine::log("Ghost recording ignored: %s", error.c_str());
        }
    }
    if (recording) {
        m_samples = std::move(recording->samples);
        m_lastFrames = recording->lastFrames;
        m_time = recording->time;
        m_complete = recording->complete;
        if (rideMode) {
            m_motoId = recording->moto;
            m_roleId = recording->role;
        }
    }
    buildParts(rideMode);

    if (m_samples.empty()) {
        // Nothing to play: the ghost stays out of sight.
        setVisible(false);
        return true;
    }
    const MXAffineTransformTag& first = m_samples.front();
    setPosition(first.x, first.y);
    setRotation(first.rotation);
    m_lastPosition = getPosition();
    return true;
}

void MXShadow::buildParts(bool rideMode) {
    BKDataShare* catalogue = BKDataShare::shareData();
    const BKDataMoto* moto = m_motoId > 0 ? catalogue->getMoto(unsigned(m_motoId)) : nullptr;
    if (moto == nullptr) {
        m_motoId = kDefaultMotoId;
        moto = catalogue->getMoto(unsigned(m_motoId));
    }
    const BKDataCharacter* rider =
        m_roleId > 0 ? catalogue->getCharacter(unsigned(m_roleId)) : nullptr;
    if (rider == nullptr) {
        m_roleId = kDefaultRoleId;
        rider = catalogue->getCharacter(unsigned(m_roleId));
    }
    const std::string* wheel = moto != nullptr ? &moto->wheelImage : nullptr;

    // Same parts, order and offsets as the bike, so a ghost looks like the run it replays.
    const auto add = [this](engine::Sprite* sprite, float x, float y) {
        sprite->setPosition(U(x), U(y));
        addChild(sprite);
        return sprite;
    };
    m_rearWheelSprite = add(partSprite(wheel), -21.5f, -4.0f);
    m_frontWheelSprite = add(partSprite(wheel), 21.5f, -4.0f);
    m_frontForkSprite =
        add(partSprite(moto != nullptr ? &moto->frontForkImage : nullptr), 21.5f, -4.0f);
    m_chassisSprite =
        add(partSprite(moto != nullptr ? &moto->chassisImage : nullptr), -2.0f, 10.0f);
    m_backForkSprite =
        add(partSprite(moto != nullptr ? &moto->backForkImage : nullptr), -7.5f, -1.5f);
    m_riderSprite = add(partSprite(rider != nullptr ? &rider->bodyImage : nullptr), -8.0f, 21.0f);

    if (rideMode) {
        for (engine::Sprite* part : {m_rearWheelSprite, m_frontWheelSprite, m_frontForkSprite,
                                     m_chassisSprite, m_backForkSprite, m_riderSprite}) {
            part->setOpacity(kGhostOpacity);
        }
    }
}

void MXShadow::update(float) {
    if (!m_started || m_finished || (m_isPaused && m_isPaused())) {
        return;
    }
    if (m_samples.empty()) {
        m_finished = true;
        return;
    }
    const int n = static_cast<int>(m_samples.size());
    if (m_segment < n - 1) {
        // The final stretch lasts exactly as long as the run did after its last regular sample.
        const int frames =
            (m_segment == n - 2 && m_lastFrames != 0) ? m_lastFrames : kFramesPerSample;
        const MXAffineTransformTag& a = m_samples[std::size_t(m_segment)];
        const MXAffineTransformTag& b = m_samples[std::size_t(m_segment) + 1];
        const float t = float(m_frameInSegment) / float(frames);
        setPosition(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        setRotation(a.rotation + (b.rotation - a.rotation) * t);
        ++m_frameInSegment;
        if (m_frameInSegment == frames) {
            m_frameInSegment = 0;
            ++m_segment;
        }
    } else {
        const MXAffineTransformTag& last = m_samples[std::size_t(m_segment)];
        setPosition(last.x, last.y);
        setRotation(last.rotation);
        m_finished = true;
        if (!m_complete) {
            explode();
        }
    }
    spinWheels();
}

void MXShadow::spinWheels() {
    const engine::Vec2 position = getPosition();
    const engine::Vec2 d = position - m_lastPosition;
    m_wheelSpeed = d.length() * kFramesPerSecond / U(kUnitsPerMetre);
    // Forward is along the ghost's own heading: its rotation is clockwise, maths angles are not.
    const float heading = -getRotation() * kRadiansPerDegree;
    const bool forward = std::cos(heading) * d.x + std::sin(heading) * d.y >= 0;
    const float spin = m_wheelSpeed / kWheelRadius / kFramesPerSecond * kDegreesPerRadian;
    m_rearWheelSprite->setRotation(m_rearWheelSprite->getRotation() + (forward ? spin : -spin));
    m_frontWheelSprite->setRotation(m_rearWheelSprite->getRotation());
    m_lastPosition = position;
}

void MXShadow::explode() {
    if (engine::Animation* animation =
            engine::AnimationCache::getInstance()->animationByName("explode/explode")) {
        engine::Sprite* blast = engine::Sprite::create();
        blast->setPosition(0, U(8));
        blast->setScale(kExplosionScale);
        blast->setRotation(float(::lrand48() % 360));
        addChild(blast, 1);
        blast->runAction(engine::Sequence::createWithTwoActions(engine::Animate::create(animation),
                                                                engine::RemoveSelf::create()));
    }
    for (engine::Sprite* part : {m_chassisSprite, m_rearWheelSprite, m_frontWheelSprite,
                                 m_frontForkSprite, m_backForkSprite, m_riderSprite}) {
        part->runAction(engine::FadeOut::create(kExplodeFadeTime));
    }
}
