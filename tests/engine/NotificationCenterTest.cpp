/*
 * Checks whom a notification post reaches, in which order, and what happens when a callback
 * changes the registrations while a post is running. Three listeners write their names into one
 * shared journal, and the tests compare that journal with the expected call sequence. The centre
 * is a process-wide singleton, so registrations outlive a test unless TearDown removes them.
 */
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::NotificationCenter;
using engine::Ref;

class Listener : public Ref {
public:
    explicit Listener(std::string name, std::vector<std::string>* journal)
        : m_name(std::move(name)), m_journal(journal) {}
    void onNotification(Ref* object) {
        m_journal->push_back(m_name);
        lastObject = object;
        // The name is logged before the hook runs, so entries from a post nested in the hook
        // follow this listener's own entry.
        if (then) {
            then();
        }
    }
    Ref* lastObject = nullptr;
    std::function<void()> then;

private:
    std::string m_name;
    std::vector<std::string>* m_journal;
};

class NotificationCenterTest : public testing::Test {
protected:
    // Without this the singleton could still have the three listeners registered after the fixture
    // that contains them is destroyed.
    void TearDown() override {
        for (Listener* listener : {&a, &b, &c}) {
            center->removeAllObservers(listener);
        }
    }
    void observe(Listener& listener, const std::string& name, Ref* object = nullptr) {
        center->addObserver(&listener, engine::callfuncO_selector(&Listener::onNotification), name,
                            object);
    }

    NotificationCenter* center = NotificationCenter::getInstance();
    std::vector<std::string> journal;
    Listener a{"a", &journal}, b{"b", &journal}, c{"c", &journal};
};

TEST_F(NotificationCenterTest, PostsReachObserversOfTheNameInOrderOnce) {
    observe(a, "NOTIFICATION_REFRESH");
    observe(b, "NOTIFICATION_REFRESH");
    observe(a, "NOTIFICATION_REFRESH"); // a second registration is ignored
    observe(c, "NOTIFICATION_LIFEAS");
    center->postNotification("NOTIFICATION_REFRESH", &c);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.lastObject, &c);

    journal.clear();
    center->removeObserver(&a, "NOTIFICATION_REFRESH");
    center->postNotification("NOTIFICATION_REFRESH");
    center->postNotification("NOTIFICATION_UNKNOWN");
    EXPECT_EQ(journal, (std::vector<std::string>{"b"}));
    EXPECT_EQ(center->removeAllObservers(&c), 1);
    EXPECT_EQ(center->observerCount("NOTIFICATION_LIFEAS"), 0u);
}

TEST_F(NotificationCenterTest, ObjectFilterSelectsPostsOfThatObject) {
    observe(a, "NOTIFICATION_LIFESELECTED", &b);
    observe(c, "NOTIFICATION_LIFESELECTED");
    center->postNotification("NOTIFICATION_LIFESELECTED", &c);
    center->postNotification("NOTIFICATION_LIFESELECTED");
    // This is the one post that matches a's filter; the null post and the one for c reach c alone.
    // Within it a precedes c because a registered first.
    center->postNotification("NOTIFICATION_LIFESELECTED", &b);
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "c", "a", "c"}));
}

TEST_F(NotificationCenterTest, ObserversChangedDuringAPost) {
    // a removes b (not yet called) and adds c: b is skipped, c waits for the next post.
    a.then = [this] {
        center->removeObserver(&b, "NOTIFICATION_SHDIALOGQUEUE_EXIT");
        observe(c, "NOTIFICATION_SHDIALOGQUEUE_EXIT");
    };
    observe(a, "NOTIFICATION_SHDIALOGQUEUE_EXIT");
    observe(b, "NOTIFICATION_SHDIALOGQUEUE_EXIT");
    center->postNotification("NOTIFICATION_SHDIALOGQUEUE_EXIT");
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));

    // An observer that removes itself and posts again from its callback.
    journal.clear();
    a.then = [this] {
        // a logs, removes itself and posts again, which reaches c; then the outer post goes on to
        // c, giving a, c, c. Had a stayed registered, the nested post would come back here and
        // recurse without end.
        center->removeAllObservers(&a);
        center->postNotification("NOTIFICATION_SHDIALOGQUEUE_EXIT");
    };
    center->postNotification("NOTIFICATION_SHDIALOGQUEUE_EXIT");
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c", "c"}));
    EXPECT_EQ(center->observerCount("NOTIFICATION_SHDIALOGQUEUE_EXIT"), 1u);
}

} // namespace
