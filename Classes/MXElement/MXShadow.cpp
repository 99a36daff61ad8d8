#include "MXShadow.h"

#include "BKDataShare.h"
#include "CNPhysics.h"
#include "MXBikeParts.h"
#include "SHAssert.h"

#include "engine/Platform.h"

#include <cmath>
#include <cstdlib>

namespace {

/// Bike and rider a ghost falls back to (and wears in watch mode).
constexpr int kDefaultMotoId = 1;
constexpr int kDefaultRoleId = 1;
/// Radians of heading per degree of rotation (the sign aside), as the node's transform uses.
constexpr float kHeadingPerRotation = static_cast<float>(kCNRadiansPerDegree);
static_assert(kHeadingPerRotation == engine::kDegreesToRadians,
              "the ghost's heading and its transform turn degrees into the same radians");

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
    // The bike's own parts, order and offsets, so a ghost looks like the run it replays.
    MXBikePartSprites parts;
    for (int part = 0; part < kMXBikePartCount; ++part) {
        parts[part] = MXBikeParts::createSprite(MXBikeParts::image(MXBikePart(part), moto, rider));
        parts[part]->setPosition(MXBikeParts::restPosition(MXBikePart(part)));
        addChild(parts[part]);
    }
    m_rearWheelSprite = parts[kMXBikePartRearWheel];
    m_frontWheelSprite = parts[kMXBikePartFrontWheel];
    m_frontForkSprite = parts[kMXBikePartFrontFork];
    m_chassisSprite = parts[kMXBikePartChassis];
    m_backForkSprite = parts[kMXBikePartBackFork];
    m_riderSprite = parts[kMXBikePartRider];

    if (rideMode) {
        for (engine::Sprite* part : parts) {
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
    m_wheelSpeed = d.length() * kCNFramesPerSecond / CNUIValue(kCNUnitsPerMetre);
    // Forward is along the ghost's own heading: its rotation is clockwise, maths angles are not.
    // At scale 1 the ghost's transform holds the heading's cosine and sine, worked out from the
    // same angle with the same functions: taken from there they are worked out once a frame, not
    // twice (the scene draws the ghost with that transform).
    float cosine;
    float sine;
    if (getScaleX() == 1 && getScaleY() == 1) {
        const engine::AffineTransform transform = nodeToParentTransform();
        cosine = transform.a;
        sine = transform.b;
    } else {
        const float heading = -getRotation() * kHeadingPerRotation;
        cosine = std::cos(heading);
        sine = std::sin(heading);
    }
    const bool forward = cosine * d.x + sine * d.y >= 0;
    const float spin =
        m_wheelSpeed / MXBikeParts::kWheelRadius / kCNFramesPerSecond * kCNDegreesPerRadian;
    m_rearWheelSprite->setRotation(m_rearWheelSprite->getRotation() + (forward ? spin : -spin));
    m_frontWheelSprite->setRotation(m_rearWheelSprite->getRotation());
    m_lastPosition = position;
}

void MXShadow::explode() {
    MXBikeParts::explode(*this, {m_rearWheelSprite, m_frontWheelSprite, m_frontForkSprite,
                                 m_chassisSprite, m_backForkSprite, m_riderSprite});
}
