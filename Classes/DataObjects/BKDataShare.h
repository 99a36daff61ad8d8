#pragma once

#include "BKDataCharacter.h"
#include "BKDataMoto.h"
#include "BKDataStage.h"

#include "engine/Ref.h"

#include <vector>

/// The account singleton: the catalogue of bikes, riders and scenes, and (as the account grows)
/// lives, skips and the login. Made on first use; lives for the whole run.
class BKDataShare : public engine::Ref {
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

    /// Plans the "lives are full again" reminder for a count of `lives`, or cancels it when
    /// they are full already.
    void sendLifeFullNotification(unsigned lives);
    /// Seconds for one life: 300 while scene 1 is locked, then the server's value (stored
    /// "SANDBOX_SECONDS_PER_LIFE", 600 unless the server said otherwise).
    int getSecondsPerLife() const;

    /// Id of the local notification that tells the player the lives are full again.
    static constexpr int kLifeNotificationId = 2;

protected:
    BKDataShare() = default;
    ~BKDataShare() override = default;

private:
    std::vector<BKDataMoto> m_motos;
    std::vector<BKDataStage> m_stages;
    std::vector<BKDataCharacter> m_characters;
};
