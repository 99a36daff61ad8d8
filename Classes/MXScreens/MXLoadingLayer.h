#pragma once

#include "SHKeyPadLayer.h"

namespace engine {
class ProgressTimer;
class Sprite;
} // namespace engine

/// A loading picture with a progress bar. The bar runs towards a target at one percent a frame
/// at most; once it is full, `loadingDidFinished` is called.
class MXLoadingLayer : public SHUI::SHKeyPadLayer {
public:
    static MXLoadingLayer* create();
    bool init() override;

    /// Starts the bar from empty with a target of 0.
    void startProgress();
    /// Stops the bar where it is.
    void stopProgress();
    /// Per frame: one percent nearer the target; at 100 % the bar stops and the loading ends.
    void updateProgress(float dt);
    /// Shows or hides the bar with its frame.
    void setProgressVisible(bool visible);
    /// The bar is full; the base hides it.
    virtual void loadingDidFinished();

    /// How far the bar may run, 0.0 … 1.0.
    double getTarget() const { return m_target; }
    void setTarget(double target) { m_target = target; }
    engine::ProgressTimer* getProgressBar() const { return m_progressBar; }

    void onEnter() override;
    void onExit() override;
    /// Back asks the host to confirm quitting the game.
    void keyBackClicked() override;

protected:
    MXLoadingLayer() = default;
    ~MXLoadingLayer() override;

private:
    double m_target = 0;
    engine::ProgressTimer* m_progressBar = nullptr; // a child of the frame
    engine::Sprite* m_frame = nullptr;              // a child
};
