#pragma once

#include "BKDataCharacter.h"
#include "BKDataMoto.h"
#include "BKDataRcv.h"
#include "BKDataStage.h"
#include "BKInterfaceLife.h"
#include "BKInterfaceLogin.h"
#include "BKInterfaceRank.h"
#include "BKInterfaceUpload.h"

#include "engine/Ref.h"

#include <string>
#include <vector>

/// The account singleton: the catalogue of bikes, riders and scenes, the lives and skips
/// economies, the login, the device-token and score uploads, and the lobby's poll of friends'
/// lives. Made on first use; lives for the whole run. Main thread only.
class BKDataShare : public engine::Ref,
                    public BKInterfaceUploadDelegate,
                    public BKInterfaceLoginDelegate,
                    public BKInterfaceLifeDelegate,
                    public BKInterfaceRankDelegate {
public:
    /// The singleton; the first call builds the catalogue with localised names.
    static BKDataShare* shareData();
    /// Drops the singleton so the next `shareData` builds it afresh (tests and tools that change
    /// the language or the writable directory).
    static void purgeShareData();

    // -- Catalogue ---------------------------------------------------------------------------

    /// Fills the bike and rider lists (ids 1 … 8 and 1 … 6, ascending).
    void initLocalMapping();
    /// Fills `moto` with bike `id` of the catalogue (id 1 … 8).
    void mapMoto(unsigned id, BKDataMoto& moto) const;
    /// Fills `character` with rider `id` of the catalogue (id 1 … 6).
    void mapCharacter(unsigned id, BKDataCharacter& character) const;
    const std::vector<BKDataMoto>& getMotos() const { return m_motos; }
    const std::vector<BKDataCharacter>& getCharacters() const { return m_characters; }
    /// Scene records of the account; stays empty (the scenes' images are in `g_bkAloneScene`).
    const std::vector<BKDataStage>& getStages() const { return m_stages; }
    /// The bike with `id`, or null when the catalogue has none.
    const BKDataMoto* getMoto(unsigned id) const;
    /// The rider with `id`, or null when the catalogue has none.
    const BKDataCharacter* getCharacter(unsigned id) const;

    // -- Lives -------------------------------------------------------------------------------

    /// Takes `lives` lives (at most as many as the player has); dropping below full starts the
    /// refill countdown. Writes "game.json", re-plans the full-lives reminder, posts
    /// "NOTIFICATION_REFRESH".
    void lifeReduce(unsigned lives);
    /// Adds `lives` lives with no upper limit (gifts may take the count above full); the
    /// countdown is not touched. Writes "game.json", re-plans the reminder, posts the refresh.
    void lifeIncrease(unsigned lives);
    /// The 1-second life timer: adds the lives the countdown has earned, up to full.
    void lifeUpdate(float dt);
    /// Runs `lifeUpdate` every second.
    void scheduleUpdateLife();
    /// Stops the life timer.
    void unScheduleUpdateLife();
    /// Seconds until the next life, for display; 0 when the lives are full.
    int getLastTimeOfLifeCountdown();
    /// Plans the "lives are full again" reminder for a count of `lives`, or cancels it when
    /// they are full already.
    void sendLifeFullNotification(unsigned lives);
    /// Seconds for one life: 300 while scene 1 is locked, then the server's value (stored
    /// "SANDBOX_SECONDS_PER_LIFE", 600 unless the server said otherwise).
    int getSecondsPerLife() const;
    /// Whether a race is being played (set by the race controller; the life poll waits then).
    bool getIsPlayingGame() const { return m_isPlayingGame; }
    void setIsPlayingGame(bool playing) { m_isPlayingGame = playing; }

    // -- Skips -------------------------------------------------------------------------------

    /// Adds `skips` skips, stopping at the maximum unless `aboveMaximum`; re-plans the skip
    /// reminder.
    void increaseSkips(int skips, bool aboveMaximum);
    /// Takes `skips` skips when the player has that many (otherwise nothing changes); re-plans
    /// the skip reminder.
    void decreaseSkips(int skips);
    /// The 30-second skip timer: grants one skip per whole week since the last grant, up to the
    /// maximum, and posts "NOTIFICATION_CHANGED_SKIPS" when it granted any.
    void skipUpdate(float dt);
    /// Runs `skipUpdate` at once and then every 30 seconds.
    void scheduleUpdateSkip();
    /// Stops the skip timer.
    void unScheduleUpdateSkip();
    /// Plans the "skip earned" reminder for the end of the running week, or cancels it when the
    /// skips are at the maximum.
    void updateNotification();
    /// Skips the player holds ("SANDBOX_SKIP_COUNT").
    int getSkips() const;
    /// Skips added by the last grant of the skip timer.
    unsigned getIncrementSkip() const { return m_incrementSkip; }
    void setIncrementSkip(unsigned skips) { m_incrementSkip = skips; }

    /// Id of the local notification that tells the player the lives are full again.
    static constexpr int kLifeNotificationId = 2;
    /// Id of the local notification that tells the player a skip was earned.
    static constexpr int kSkipNotificationId = 3;
    /// Posted whenever the lives change.
    static constexpr const char* kRefreshNotification = "NOTIFICATION_REFRESH";
    /// Posted when the skip timer granted skips.
    static constexpr const char* kChangedSkipsNotification = "NOTIFICATION_CHANGED_SKIPS";
    /// Stored start of the life countdown, in seconds since the epoch (0: not started).
    static constexpr const char* kLifeCountdownKey = "SANDBOX_LIFECOUNTDOWN_PRESAVE_TIME";
    /// Stored moment of the last skip grant, in seconds since the epoch.
    static constexpr const char* kSkipSecondsKey = "SANDBOX_SKIP_SECONDS";
    /// Stored skip count.
    static constexpr const char* kSkipCountKey = "SANDBOX_SKIP_COUNT";
    /// Stored seconds per life from the server.
    static constexpr const char* kSecondsPerLifeKey = "SANDBOX_SECONDS_PER_LIFE";

    // -- Friends' lives poll (while the lobby is shown) -----------------------------------

    /// Asks the server at once and then every 300 s for friends' life requests and gifts;
    /// does nothing while a race is played. A running poll only has its intervals set again.
    void StartLifeSchedule();
    /// Stops the poll.
    void StopLifeSchedule();
    /// Asks for the friends who asked the player for a life.
    void CheckHaveLifeAsk();
    /// Asks for the lives friends gave the player.
    void CheckHaveLifeRcv();
    /// The last successful answer of the life-requests poll.
    const BKDataRcvLifeAsk& getLifeAsks() const { return m_lifeAsks; }
    /// The last successful answer of the lives-received poll.
    const BKDataRcvLifeAsk& getLifeGifts() const { return m_lifeGifts; }
    /// Forgets the friends of both lists (they were answered; the next poll fills them again).
    void clearLifeFriends() {
        m_lifeAsks.friends.clear();
        m_lifeGifts.friends.clear();
    }
    void lifeRequestsDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override;
    void lifeReceivesDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override;

    /// Posted when the poll found requests or gifts (the poll has stopped then).
    static constexpr const char* kLifeAsNotification = "NOTIFICATION_LIFEAS";

    // -- Login, device token and score upload ----------------------------------------------

    /// True while the player has no user id (never logged in).
    static bool isNeedLogin();
    /// Starts a login unless one is in flight.
    void login();
    /// Progress of the login transfer, 0.0–1.0.
    double getLoginProgress() const { return m_loginProgress; }
    /// The last login answer (successful or not); its session id goes into every request and
    /// never into a log, a message or a file.
    const BKDataRcvLogin& getLoginInfo() const { return m_loginInfo; }
    /// The push-notification device token the host handed over; empty until then.
    const std::string& getDeviceToken() const { return m_deviceToken; }
    /// Answer of the last device-token upload (status 1: uploaded in this run).
    const BKDataRcv& getTokenUploadResult() const { return m_tokenUploadResult; }
    /// Keeps the host's device token and uploads it when it should.
    void setDeviceToken(const std::string& token);
    /// Uploads the device token once per run: only when there is one, the player is logged in
    /// and no upload has succeeded yet in this run.
    void uploadToken();
    /// Sends a finished run's time of a level (0-based scene and level, seconds with two
    /// decimals) to the friend ranking, but only when it beats the last time the server
    /// accepted for that level.
    void uploadScore(unsigned scene, unsigned level, float seconds);
    /// The last time the server accepted for a level, in seconds; 0 when none.
    static float getUploadedScore(unsigned scene, unsigned level);

    void loginProgressDidChanged(double progress, BKNetInterface* interface) override;
    void loginDidFinished(const BKDataRcvLogin& record, BKNetInterface* interface) override;
    void uploadTokenDidFinish(const BKDataRcv& record, BKNetInterface* interface) override;
    void uploadScoreDidFinished(const BKDataRcv& record, BKNetInterface* interface) override;

    /// The interfaces the account talks to the server through (for tests and tools).
    BKInterfaceLogin* getLoginInterface() const { return m_loginInterface.get(); }
    BKInterfaceUpload* getUploadInterface() const { return m_uploadInterface.get(); }
    BKInterfaceRank* getRankInterface() const { return m_rankInterface.get(); }
    BKInterfaceLife* getLifeInterface() const { return m_lifeInterface.get(); }

    /// Posted after every login answer, successful or not, with the login record as object.
    static constexpr const char* kNotificationLoggedIn = "NOTIFICATION_LOGGED_IN";
    /// Stored best time last accepted by the server, per 0-based scene and level (float).
    static constexpr const char* kUploadedScoreKeyFormat = "SANDBOX_SCORE_S%u_L%u";

protected:
    BKDataShare();
    ~BKDataShare() override;

private:
    /// Start of the life countdown in whole epoch seconds; 0 when not started.
    long long countdownStart() const;
    void setCountdownStart(long long seconds);
    /// Moment of the last skip grant in whole epoch seconds; 0 before the first launch's seed.
    long long lastSkipGrant() const;
    void setSkips(int skips);

    bool m_loggingIn = false;
    BKDataRcv m_tokenUploadResult;
    engine::RefPtr<BKInterfaceRank> m_rankInterface;
    engine::RefPtr<BKInterfaceLogin> m_loginInterface;
    engine::RefPtr<BKInterfaceUpload> m_uploadInterface;
    std::string m_deviceToken;
    BKDataRcvLogin m_loginInfo;
    double m_loginProgress = 0;
    std::vector<BKDataMoto> m_motos;
    std::vector<BKDataStage> m_stages;
    std::vector<BKDataCharacter> m_characters;
    unsigned m_incrementSkip = 0;
    bool m_isPlayingGame = false;
    engine::RefPtr<BKInterfaceLife> m_lifeInterface;
    BKDataRcvLifeAsk m_lifeAsks;
    BKDataRcvLifeAsk m_lifeGifts;
};
