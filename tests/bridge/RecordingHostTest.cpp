/*
 * Tests the recorder that the bridge tests rely on. Scripted answers outlast a cleared record, a
 * reaction can call back into the host, and calls from parallel threads are not lost.
 */
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RecordingHostTest, ScriptsSurviveClearingTheCalls) {
    RecordingHost host;
    host.setText("getDeviceName", "Bench rig");
    host.setFlag("isSessionOpenFB", true);
    EXPECT_EQ(host.getDeviceName(), "Bench rig");
    EXPECT_TRUE(host.isSessionOpenFB());
    EXPECT_EQ(host.getCountryCode(), ""); // unscripted getters keep NullHost's answers
    EXPECT_FALSE(host.isInstalledWX());

    host.clearCalls();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.getDeviceName(), "Bench rig");
    // A later script for the same name replaces the earlier one.
    host.setFlag("isSessionOpenFB", false);
    EXPECT_FALSE(host.isSessionOpenFB());
}

TEST(RecordingHostTest, ReactionRunsAfterTheCallIsRecordedAndMayCallTheHostAgain) {
    RecordingHost host;
    std::size_t seenCalls = 0;
    host.setReaction("loginFB", [&](const RecordingHost::Call& call) {
        EXPECT_EQ(call.operation, "loginFB");
        // Counting inside the reaction gives 1 only if loginFB was recorded before the reaction
        // ran.
        seenCalls = host.calls().size();
        host.getFriendsFB(); // re-entering the host from a reaction must not deadlock
    });
    host.loginFB();
    EXPECT_EQ(seenCalls, 1u);
    EXPECT_EQ(host.countOf("getFriendsFB"), 1u);

    // A null reaction removes the old one, so the second login leaves the getFriendsFB count at 1.
    host.setReaction("loginFB", nullptr);
    host.loginFB();
    EXPECT_EQ(host.countOf("getFriendsFB"), 1u);
}

TEST(RecordingHostTest, CallsFromSeveralThreadsAreAllRecorded) {
    RecordingHost host;
    constexpr int kThreads = 4;
    constexpr int kCallsPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is copied because the loop changes it while the thread runs.
        threads.emplace_back([&host, t] {
            for (int i = 0; i < kCallsPerThread; ++i) {
                host.cancelLocalNotification(t);
                (void)host.getDeviceID();
            }
        });
    }
    // Joining first ensures all calls are in before counting: 4 threads of 500 make 2000 per
    // operation.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(host.countOf("cancelLocalNotification"), std::size_t{kThreads * kCallsPerThread});
    EXPECT_EQ(host.callsTo("getDeviceID").size(), std::size_t{kThreads * kCallsPerThread});
}
