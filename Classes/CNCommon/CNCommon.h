#pragma once

/// Number of scenes.
constexpr int kCNSceneAmount = 4;
/// Levels of each scene.
constexpr int kCNLevelAmount[kCNSceneAmount] = {40, 30, 30, 30};
/// Best time meaning "no time recorded yet", in frames of 1/60 s (1024 s).
constexpr int kCNNoBestTime = 61440;

/// Static game data and, on the very first launch, the progress archive. Called once while the
/// application launches.
void CNInitData();
