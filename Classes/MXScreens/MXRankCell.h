#pragma once

#include "MXColorCell.h"

namespace engine {
class Label;
}

/// One row of a leaderboard: background, rank, avatar, name and time.
class MXRankCell : public MXColorCell {
public:
    /// nullptr on failure.
    static MXRankCell* create(const std::string& reuseIdentifier);
    virtual bool initRankCell(const std::string& reuseIdentifier);

    /// Fills the row; `avatar` empty keeps the default face.
    void setRow(const std::string& background, const std::string& rank, const std::string& name,
                const std::string& time, const std::string& avatar);

    engine::Label* getNameLabel() const { return m_nameLabel; }
    engine::Label* getRankLabel() const { return m_rankLabel; }
    engine::Label* getTimeLabel() const { return m_timeLabel; }
    engine::Sprite* getAvatar() const { return m_avatar; }

    /// Layout in points: the row's centre line and the columns.
    static constexpr float kRowY = 18;
    static constexpr float kRankX = 20;
    static constexpr float kAvatarX = 60;
    static constexpr float kNameLeft = 100;
    static constexpr float kTimeRight = 400;
    static constexpr float kFontSize = 14;

protected:
    MXRankCell() = default;
    ~MXRankCell() override;

    engine::Label* m_nameLabel = nullptr;
    engine::Sprite* m_avatar = nullptr;
    engine::Label* m_rankLabel = nullptr;
    engine::Label* m_timeLabel = nullptr;
    std::string m_avatarImage;
};
