#pragma once

#include "BKDataMutexSupport.h"
#include "MXLevelLayer.h"

#include "engine/Application.h"
#include "engine/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
} // namespace engine

class MXLevelUILayer;

/// A race the application opens at launch in place of its first screen.
struct MXLaunchRace {
    /// Scene index, 0 … 3.
    int sceneIndex = 0;
    /// Level index within the scene, 0-based.
    int levelIndex = 0;
    /// Ride mode (the player drives) or watch mode (the level's shipped recording plays).
    MXCameraMode cameraMode = kMXCameraModeRide;
    /// Bike id for this run instead of the player's choice (not stored).
    std::optional<unsigned> motoId;
    /// Rider id for this run instead of the player's choice (not stored).
    std::optional<unsigned> roleId;
};

/// The game's application object: the host creates it when its drawing surface exists and runs
/// it once. The launch handler sets the director up (design height 320, 60 frames per second),
/// preloads the sounds, fills the static tables and the first-launch archive, points the answer
/// cache at the writable directory, sets the effects volume from the sound switch, seeds the
/// skip timer, plans the standing local notifications and shows the first scene. Going to the
/// background stops the frames and pauses the music; coming back restarts both. Remote
/// notifications the host delivers are shown as message boxes once no race is being played.
class MXApplication : public engine::Application, public engine::Ref, public BKDataMutexSupport {
public:
    /// Seconds between frames: exactly 1/60 s.
    static constexpr double kFrameInterval = 0.016666666666666666;
    /// Id of the local notification of an earned skip.
    static constexpr int kSkipNotificationId = 3;
    /// Id of the come-back reminder, planned again on every launch.
    static constexpr int kOpenAppNotificationId = 1;

    /// The application with the game's own first screen (the login, then the lobby).
    MXApplication();
    /// The application that opens `race` instead of the first screen.
    explicit MXApplication(MXLaunchRace race);
    ~MXApplication() override;

    /// The start-up sequence; true.
    bool applicationDidFinishLaunching() override;
    /// Stops the director's frames; pauses the music when it is switched on and playing.
    void applicationDidEnterBackground() override;
    /// Starts the frames again; resumes the music when it is switched on.
    void applicationWillEnterForeground() override;

    /// Observer of "DDAPPLICATION_NOTIFICATION": keeps the text of the remote notification (a
    /// DDDictionary) and shows it at the next frame unless a race is being played.
    void didReceiveNotification(engine::Ref* object);
    /// Shows every pending host message in a message box titled "Notification", in arrival
    /// order, and forgets them.
    void showMessageBoxInUIThread(float dt);

    /// The running application object when it is the game's; nullptr otherwise.
    static MXApplication* sharedApplication();

    /// Host messages not shown yet, oldest first.
    std::vector<std::string> pendingMessages();
    /// The race opened at launch instead of the first screen, if any.
    const std::optional<MXLaunchRace>& getLaunchRace() const { return m_launchRace; }
    /// The race controller of the running scene, or nullptr when no race is on the stage.
    static MXLevelUILayer* runningRace();

private:
    /// Runs the first scenes: the launch race when one was asked for, else the first screen.
    void runFirstScene();
    /// First launch only: the skip timer starts now with the initial skips, and the first
    /// earned skip is announced a week ahead.
    void seedSkips();

    // The observer of the host's notifications. Callbacks name a member of their target as a
    // member of the reference-counted base; this object's base is not its first, so its own
    // members are reached through a plain Ref (schedules use functions for the same reason).
    class Receiver : public engine::Ref {
    public:
        explicit Receiver(MXApplication& application) : m_application(application) {}
        void received(engine::Ref* object) { m_application.didReceiveNotification(object); }

    private:
        MXApplication& m_application;
    };

    Receiver m_receiver;
    std::optional<MXLaunchRace> m_launchRace;
    std::vector<std::string> m_pendingMessages; // guarded by m_mutex
};
