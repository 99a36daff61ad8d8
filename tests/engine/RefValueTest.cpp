/*
 * Checks a reference-counted wrapper around a value: its scalar conversions, its change into a
 * dictionary, and its use where the engine passes a plain Ref pointer. In that last role the
 * wrapper travels as a Ref, through a menu item's user object or a notification, and
 * RefValue::from turns it back. RefPtrs hold the objects that must survive the explicit pool
 * drains.
 */
#include "engine/RefValue.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Copies the payload's id out during the callback; received stays empty if the object is not a
// RefValue.
class Receiver : public Ref {
public:
    void receive(Ref* object) {
        if (RefValue* value = RefValue::from(object)) {
            received = value->objectForKey("id").asString();
        }
    }
    std::string received;
};
} // namespace

TEST(RefValueTest, HoldsScalarsAndDictionariesAndConvertsLikeValue) {
    RefPtr<RefValue> number(RefValue::createWithInt(42));
    EXPECT_EQ(number->getIntValue(), 42);
    EXPECT_EQ(number->getStringValue(), "42");
    EXPECT_TRUE(number->getBoolValue());
    RefPtr<RefValue> text(RefValue::createWithString("17 km"));
    EXPECT_EQ(text->getIntValue(), 17); // read as atoi does
    RefPtr<RefValue> flag(RefValue::createWithBool(false));
    EXPECT_EQ(flag->getStringValue(), "false");
    EXPECT_TRUE(flag->getDictionary().empty());

    // A scalar that gets a member becomes a dictionary.
    flag->setObject("scene", 2);
    flag->setObject("level", "7");
    EXPECT_EQ(flag->objectForKey("scene").asInt(), 2);
    EXPECT_EQ(flag->objectForKey("level").asInt(), 7);
    EXPECT_TRUE(flag->objectForKey("missing").isNull());
    // Still 2: asking for the missing key above did not insert it.
    EXPECT_EQ(flag->getDictionary().size(), 2u);
    AutoreleasePool::current().drain(); // no frame runs here
}

TEST(RefValueTest, TravelsAsAUserObjectAndANotificationPayload) {
    RefPtr<MenuItem> item(MenuItem::create([](Ref*) {}));
    item->setUserObject(RefValue::createWithInt(5));
    AutoreleasePool::current().drain(); // the item keeps its user object
    ASSERT_NE(RefValue::from(item->getUserObject()), nullptr);
    EXPECT_EQ(RefValue::from(item->getUserObject())->getIntValue(), 5);
    EXPECT_EQ(RefValue::from(item.get()), nullptr);

    RefPtr<RefValue> payload(RefValue::createWithDictionary({{"id", Value("abc")}}));
    RefPtr<Receiver> observer(new Receiver);
    // new already counts one reference and the RefPtr adds its own, so this release leaves the
    // RefPtr as sole owner.
    observer->release();
    NotificationCenter* centre = NotificationCenter::getInstance();
    centre->addObserver(observer.get(), callfuncO_selector(&Receiver::receive), "REFVALUE_TEST");
    centre->postNotification("REFVALUE_TEST", payload.get());
    // The centre outlives this test, so the observer has to be removed before its RefPtr goes.
    centre->removeAllObservers(observer.get());
    EXPECT_EQ(observer->received, "abc");
    AutoreleasePool::current().drain();
}
