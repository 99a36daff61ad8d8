/*
 * Turns a part kind into a scaled offset or a catalogue picture name, and a picture name into a
 * sprite. The functions keep no state between calls. A missing bike or rider travels on as an
 * empty name, which ends as a blank sprite, so the part array handed to the explosion can be
 * filled without gaps.
 */
#include "MXBikeParts.h"

#include "BKDataCharacter.h"
#include "BKDataMoto.h"
#include "CNPhysics.h"

#include "engine/Actions.h"
#include "engine/AnimationCache.h"

#include <cstdlib>

engine::Vec2 MXBikeParts::restPosition(MXBikePart part) {
    const engine::Vec2 offset = kRestOffsets[part];
    return {CNUIValue(offset.x), CNUIValue(offset.y)};
}

std::string MXBikeParts::image(MXBikePart part, const BKDataMoto* moto,
                               const BKDataCharacter* rider) {
    // Tested before the bike, so the rider's picture is still found when `moto` is null.
    if (part == kMXBikePartRider) {
        return rider != nullptr ? rider->bodyImage : std::string();
    }
    if (moto == nullptr) {
        return {};
    }
    switch (part) {
    case kMXBikePartRearWheel:
    case kMXBikePartFrontWheel:
        return moto->wheelImage;
    case kMXBikePartFrontFork:
        return moto->frontForkImage;
    case kMXBikePartChassis:
        return moto->chassisImage;
    case kMXBikePartBackFork:
        return moto->backForkImage;
    case kMXBikePartRider:
        break;
    }
    return {};
}

engine::Sprite* MXBikeParts::createSprite(const std::string& image) {
    engine::Sprite* sprite = image.empty() ? nullptr : engine::Sprite::create(image);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

void MXBikeParts::explode(engine::Node& bike, const MXBikePartSprites& parts) {
    engine::Animation* animation =
        engine::AnimationCache::getInstance()->animationByName("explode/explode");
    engine::Sprite* blast = engine::Sprite::create();
    blast->setPosition(0, CNUIValue(kBlastHeight));
    bike.addChild(blast, 1);
    blast->setScale(kBlastScale);
    // The remainder gives whole degrees from 0 to 359; 725, for example, becomes 5.
    blast->setRotation(static_cast<float>(lrand48() % 360));
    blast->runAction(engine::Sequence::create({
        animation != nullptr ? engine::Animate::create(animation) : nullptr,
        engine::RemoveSelf::create(),
    }));
    // Every entry is dereferenced unchecked, so all six must be non-null. The parts only fade
    // here; they stay attached to their parent.
    for (engine::Sprite* part : parts) {
        part->runAction(engine::FadeOut::create(kFadeOutTime));
    }
}
