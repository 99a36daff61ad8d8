#pragma once

#include "DialogTestFixture.h"

#include "CNCommon.h"
#include "DDFacebook.h"
#include "DDNative.h"
#include "DDWeixin.h"
#include "MXInfo.h"
#include "RecordingHost.h"
#include "SHDialogBase.h"

#include "engine/InputDriver.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/RefValue.h"

#include <algorithm>
#include <string>
#include <vector>

/// The menus over the built pictures and texts: a running scene, the dialog queue, the recording
/// host with its social network switched off until a test scripts it, and taps delivered
/// through the test input driver where the player sees the buttons.
class MenuTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CNInitData();
        RecordingHost& host = recordingHost();
        for (const char* flag : {"isSessionOpenFB", "isInstalledWX", "isTimeLineSupportedWX"}) {
            host.setFlag(flag, false);
        }
    }
    void TearDown() override {
        RecordingHost& host = recordingHost();
        for (const char* operation :
             {"loginFB", "getFriendsFB", "sendRequestFB", "shareAppLinkWX"}) {
            host.setReaction(operation, {});
        }
        DDWeixin::reset();
        DialogTest::TearDown();
    }

    /// Frames a dialog needs to grow in before its buttons take taps.
    static constexpr int kGrowInFrames = 20;

    /// The first node of type T under `root` (depth first, visible or not), or nullptr.
    template <typename T> static T* findNode(engine::Node* root) {
        if (root == nullptr) {
            return nullptr;
        }
        if (auto* found = dynamic_cast<T*>(root)) {
            return found;
        }
        for (engine::Node* child : root->getChildren()) {
            if (T* found = findNode<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    template <typename T> static T* onScreen() {
        return findNode<T>(engine::Director::getInstance()->getRunningScene());
    }

    /// Taps the middle of a node where the player sees it and runs the frames that deliver it.
    static void tapOn(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        const engine::Vec2 centre =
            node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::InputDriver::getInstance()->tap(centre, 3);
        frames(3);
    }

    /// The menu items under a node whose user object holds `value`.
    static engine::MenuItem* itemWithValue(engine::Node* root, int value) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(root)) {
            if (auto* v = dynamic_cast<engine::RefValue*>(item->getUserObject())) {
                if (v->getValue().asInt() == value) {
                    return item;
                }
            }
        }
        for (engine::Node* child : root->getChildren()) {
            if (engine::MenuItem* found = itemWithValue(child, value)) {
                return found;
            }
        }
        return nullptr;
    }

    /// Texts of every label under a node, in tree order.
    static std::vector<std::string> labelTexts(engine::Node* root) {
        std::vector<std::string> texts;
        collectTexts(root, texts);
        return texts;
    }
    static bool hasText(engine::Node* root, const std::string& text) {
        for (const std::string& t : labelTexts(root)) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }

    /// The first label under a node that shows `text`, or nullptr.
    static engine::Label* labelWithText(engine::Node* root, const std::string& text) {
        if (auto* label = dynamic_cast<engine::Label*>(root); label && label->getString() == text) {
            return label;
        }
        for (engine::Node* child : root->getChildren()) {
            if (engine::Label* found = labelWithText(child, text)) {
                return found;
            }
        }
        return nullptr;
    }
    /// A node's box in world coordinates.
    static engine::Rect worldBox(const engine::Node* node) {
        return engine::transformRect(engine::Rect(engine::Vec2(), node->getContentSize()),
                                     node->nodeToWorldTransform());
    }
    /// Where a label's text shows, in world coordinates: the text's own size (as far as the box
    /// lets it show) placed in the box as the label's alignments place it.
    static engine::Rect inkBox(const engine::Label* label) {
        const engine::Size box = label->getContentSize();
        const float w = std::min(label->getTextSize().width, box.width);
        const float h = std::min(label->getTextSize().height, box.height);
        const float x = label->getHorizontalAlignment() == engine::TextHAlignment::Left ? 0
                        : label->getHorizontalAlignment() == engine::TextHAlignment::Right
                            ? box.width - w
                            : (box.width - w) / 2;
        const float y = label->getVerticalAlignment() == engine::TextVAlignment::Bottom ? 0
                        : label->getVerticalAlignment() == engine::TextVAlignment::Top
                            ? box.height - h
                            : (box.height - h) / 2;
        return engine::transformRect(engine::Rect(x, y, w, h), label->nodeToWorldTransform());
    }
    /// True when `inner` lies inside `outer` (edges may touch).
    static bool inside(const engine::Rect& inner, const engine::Rect& outer) {
        return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
               inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
    }

private:
    static void collectTexts(engine::Node* node, std::vector<std::string>& texts) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            texts.push_back(label->getString());
        }
        for (engine::Node* child : node->getChildren()) {
            collectTexts(child, texts);
        }
    }
};
