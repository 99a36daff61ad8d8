#include "Autopilot.h"

#include "MXBike.h"
#include "MXLevelStarInfoTable.h"
#include "MXLevelUILayer.h"

#include <algorithm>
#include <cstdio>

namespace {

/// Lean of a held lean key, g, and the pilot's wish from which it presses one.
constexpr float kKeyLean = 0.3f;
/// The pilot presses a lean key when it wants more than this lean, g, and lets go when it
/// wants less than the release lean (so small wobbles do not make the fingers twitch).
constexpr float kKeyPress = 0.25f;
constexpr float kKeyRelease = 0.1f;
/// How far back from a failure the search tries switching settings, frames.
constexpr int kBacksteps[] = {12, 25, 45, 70, 100, 140, 200, 280};
/// Frames after a switch the search tries going back to the first settings.
constexpr int kRevertAfter[] = {20, 45, 90, 180};
/// Progress that counts as real, level units.
constexpr float kProgressStep = 8.0f;
/// Progress past the last failure after which a round stops looking further back, level units.
constexpr float kGoodProgress = 96.0f;
/// Speed caps the slowing down tries, m/s, from the fastest.
constexpr float kFastestCap = 18.0f;
constexpr float kSlowestCap = 4.0f;
constexpr float kCapStep = 0.5f;

/// The lean key for the lean the pilot wants, given the key held now.
float leanKey(float wanted, float held) {
    if (wanted > kKeyPress || (held > 0 && wanted > kKeyRelease)) {
        return kKeyLean;
    }
    if (wanted < -kKeyPress || (held < 0 && wanted < -kKeyRelease)) {
        return -kKeyLean;
    }
    return 0.0f;
}

PilotSettings variant(void (*change)(PilotSettings&)) {
    PilotSettings settings;
    change(settings);
    return settings;
}

} // namespace

const std::vector<PilotSettings>& Autopilot::palette() {
    static const std::vector<PilotSettings> settings = {
        PilotSettings{},                                        // 0 flat out
        variant([](PilotSettings& s) { s.noseBias = -0.15f; }), // 1 weight forward
        variant([](PilotSettings& s) { s.noseBias = 0.15f; }),  // 2 weight back
        variant([](PilotSettings& s) {
            s.groundGain = 2.5f;
            s.airGain = 2.0f;
        }), // 3 firm
        variant([](PilotSettings& s) {
            s.groundGain = 0.6f;
            s.airGain = 0.5f;
        }),                                                       // 4 soft
        variant([](PilotSettings& s) { s.wheelieLimit = 0.2f; }), // 5 careful throttle
        variant([](PilotSettings& s) { s.groundThrottle = 0; }),  // 6 coast
        variant([](PilotSettings& s) { s.groundThrottle = 2; }),  // 7 brake
        variant([](PilotSettings& s) { s.speedCap = 11.0f; }),    // 8 steady
        variant([](PilotSettings& s) { s.speedCap = 6.0f; }),     // 9 slow
        variant([](PilotSettings& s) { s.airThrottle = 0; }),     // 10 coast in the air
        variant([](PilotSettings& s) { s.airThrottle = 2; }),     // 11 brake in the air
        variant([](PilotSettings& s) {
            s.holdLean = true;
            s.lean = 0.3f;
        }), // 12 nose down
        variant([](PilotSettings& s) {
            s.holdLean = true;
            s.lean = -0.3f;
        }), // 13 nose up
        variant([](PilotSettings& s) {
            s.noseBias = -0.3f;
            s.wheelieLimit = 0.3f;
        }), // 14
        variant([](PilotSettings& s) {
            s.noseBias = 0.3f;
            s.airGain = 2.0f;
        }), // 15
    };
    return settings;
}

std::pair<int, int> Autopilot::fitWindow(int scene, int level) {
    const float limit = MXLevelStarInfoFor(scene, level).threeStars;
    if (limit <= 0) {
        return {0, 0};
    }
    int fastest = 0;
    int slowest = 0;
    // Seconds grow with frames, so the window is one run of frames.
    for (int frames = 1; frames <= 60 * 120; ++frames) {
        const float seconds = MXLevelUILayer::secondsFromFrames(frames);
        if (seconds > limit) {
            break;
        }
        if (fastest == 0 && seconds >= kFitShare * limit) {
            fastest = frames;
        }
        slowest = frames;
    }
    return {fastest, slowest};
}

Autopilot::Autopilot(int scene, int level, Options options)
    : m_scene(scene), m_level(level), m_options(options) {}

Autopilot::Try Autopilot::ride(const Plan& plan) {
    ++m_attempts;
    Try run;
    run.plan = plan;
    if (!m_session.begin(m_scene, m_level)) {
        m_session.end();
        return run;
    }
    const std::vector<PilotSettings>& settings = palette();
    std::size_t knot = 0;
    run.progress = m_session.bike()->getPositionX();
    int lastGain = 0;
    while (m_session.running(m_options.maxFrames)) {
        const int frame = m_session.frame();
        while (knot + 1 < plan.knots.size() && plan.knots[knot + 1].frame <= frame) {
            ++knot;
        }
        PilotSettings now = settings[plan.knots.empty() ? 0 : plan.knots[knot].settings];
        if (plan.speedCap > 0) {
            now.speedCap = std::min(now.speedCap, plan.speedCap);
        }
        InputLine want;
        if (frame < plan.startDelay) {
            want.throttle = 2; // waits on the brakes (the touch starts the race)
        } else {
            want = PilotPolicy::decide(m_session, now);
        }
        // A desktop player's keys: coast, accelerate or brake, a lean key or none, and each
        // press held for at least the shortest hold.
        want.frame = frame;
        want.keys = true;
        want.lean = leanKey(want.lean, run.script.empty() ? 0.0f : run.script.back().lean);
        if (run.script.empty() || (frame - run.script.back().frame >= InputScript::kKeyHoldFrames &&
                                   (want.throttle != run.script.back().throttle ||
                                    want.lean != run.script.back().lean))) {
            run.script.push_back(want);
        }
        const InputLine& line = run.script.back();
        m_session.step(line.throttle, line.lean, true);
        const float x = m_session.bike()->getPositionX();
        if (x > run.progress + kProgressStep) {
            run.progress = x;
            lastGain = m_session.frame();
        }
        if (m_session.frame() - lastGain > m_options.stuckFrames) {
            break;
        }
    }
    const RideResult result = m_session.result();
    run.finished = result.finished;
    run.frames = result.frames;
    // A stuck run's trouble began where its progress ended.
    run.failFrame = result.finished || result.crashed || result.fellOut ? result.frames : lastGain;
    m_session.end();
    return run;
}

bool Autopilot::better(const Try& a, const Try& b) {
    if (a.finished != b.finished) {
        return a.finished;
    }
    if (a.finished) {
        return a.frames < b.frames;
    }
    if (a.progress > b.progress + kProgressStep) {
        return true;
    }
    if (b.progress > a.progress + kProgressStep) {
        return false;
    }
    return a.failFrame > b.failFrame;
}

Autopilot::Try Autopilot::repair(Try best, std::FILE* log) {
    const int paletteSize = static_cast<int>(palette().size());
    while (!best.finished && m_attempts < m_options.maxAttempts) {
        Try round = best;
        for (const int back : kBacksteps) {
            const int from = std::max(0, best.failFrame - back);
            for (int s = 0; s < paletteSize && m_attempts < m_options.maxAttempts; ++s) {
                Plan plan = best.plan;
                std::erase_if(plan.knots, [from](const Knot& k) { return k.frame >= from; });
                if (!plan.knots.empty() && plan.knots.back().settings == s) {
                    continue;
                }
                if (plan.knots.empty() && s == 0 && from == 0) {
                    continue;
                }
                if (plan.knots.empty() && from > 0) {
                    plan.knots.push_back({0, 0});
                }
                plan.knots.push_back({from, s});
                const Try run = ride(plan);
                if (better(run, round)) {
                    round = run;
                }
            }
            if (round.finished || round.progress > best.progress + kGoodProgress) {
                break;
            }
            if (from == 0) {
                break;
            }
        }
        if (log != nullptr) {
            std::fprintf(log,
                         "autopilot: %d-%d: failed at frame %d (x %.0f); best now %s %d "
                         "(x %.0f), %zu switches, %d rides\n",
                         m_scene, m_level, best.failFrame, static_cast<double>(best.progress),
                         round.finished ? "finish in" : "failure at",
                         round.finished ? round.frames : round.failFrame,
                         static_cast<double>(round.progress), round.plan.knots.size(), m_attempts);
        }
        if (!better(round, best)) {
            break; // nothing got further
        }
        best = round;
    }
    return best;
}

Autopilot::Try Autopilot::tighten(Try best) {
    // A switch that was needed once may only slow the run down now: try the run without each.
    for (std::size_t i = best.plan.knots.size(); i-- > 1 && m_attempts < m_options.maxAttempts;) {
        Plan plan = best.plan;
        plan.knots.erase(plan.knots.begin() + static_cast<std::ptrdiff_t>(i));
        const Try run = ride(plan);
        if (run.finished && run.frames < best.frames) {
            best = run;
        }
    }
    // A switch kept for the rest of the level also slows the stretches after the trouble: try
    // going back to the first settings a little after each one.
    for (std::size_t i = 1; i < best.plan.knots.size() && m_attempts < m_options.maxAttempts; ++i) {
        const Knot knot = best.plan.knots[i];
        const int base = best.plan.knots.front().settings;
        const int next =
            i + 1 < best.plan.knots.size() ? best.plan.knots[i + 1].frame : m_options.maxFrames;
        if (knot.settings == base) {
            continue;
        }
        for (const int after : kRevertAfter) {
            if (knot.frame + after >= next || m_attempts >= m_options.maxAttempts) {
                break;
            }
            Plan plan = best.plan;
            plan.knots.insert(plan.knots.begin() + static_cast<std::ptrdiff_t>(i + 1),
                              Knot{knot.frame + after, base});
            const Try run = ride(plan);
            if (run.finished && run.frames < best.frames) {
                best = run;
                ++i; // the new knot is the base settings already
                break;
            }
        }
    }
    return best;
}

bool Autopilot::inWindow(int frames) const {
    if (m_options.slowestFrames <= 0) {
        return true;
    }
    return frames >= m_options.fastestFrames && frames <= m_options.slowestFrames;
}

Autopilot::Try Autopilot::slowDown(const Try& best, std::string& slack) {
    if (inWindow(best.frames) || best.frames > m_options.slowestFrames) {
        return best;
    }
    // Ride the same way with the throttle lifted above a speed, from fast to slow: the first
    // cap that lands in the window is the fastest fitting run.
    for (float cap = kFastestCap; cap >= kSlowestCap && m_attempts < m_options.maxAttempts;
         cap -= kCapStep) {
        Plan plan = best.plan;
        plan.speedCap = cap;
        const Try run = ride(plan);
        if (run.finished && inWindow(run.frames)) {
            char text[64];
            std::snprintf(text, sizeof text, "speed kept under %.1f m/s", static_cast<double>(cap));
            slack = text;
            return run;
        }
        if (run.finished && run.frames > m_options.slowestFrames) {
            break;
        }
    }
    // Otherwise wait at the start: the rest of the ride is the same.
    const int aim =
        m_options.fastestFrames + (m_options.slowestFrames - m_options.fastestFrames) / 4;
    for (int extra = 0; extra < 3 && m_attempts < m_options.maxAttempts; ++extra) {
        Plan plan = best.plan;
        plan.startDelay = aim - best.frames + extra * 10;
        const Try run = ride(plan);
        if (run.finished && inWindow(run.frames)) {
            slack = "waits " + std::to_string(plan.startDelay) + " frames at the start";
            return run;
        }
    }
    return best;
}

Autopilot::Outcome Autopilot::search(std::FILE* log) {
    m_attempts = 0;
    Outcome outcome;
    if (!m_session.begin(m_scene, m_level)) {
        m_session.end();
        outcome.problem = "the level cannot be ridden (no level file, or no start on the ground)";
        return outcome;
    }
    m_session.end();
    outcome.rideable = true;
    // First the whole level with each of a few all-round settings.
    Try best;
    bool first = true;
    for (const int s : {0}) {
        const Try run = ride(Plan{{{0, s}}, 0, 0});
        if (first || better(run, best)) {
            best = run;
            first = false;
        }
    }
    if (!best.finished) {
        best = repair(best, log);
    }
    if (!best.finished) {
        outcome.attempts = m_attempts;
        outcome.problem = "no finishing run found (furthest x " +
                          std::to_string(static_cast<int>(best.progress)) + ", frame " +
                          std::to_string(best.failFrame) + ")";
        outcome.script = best.script;
        return outcome;
    }
    best = tighten(best);
    outcome.fastestFrames = best.frames;
    best = slowDown(best, outcome.slack);

    // The script alone must ride the same run.
    ++m_attempts;
    if (!m_session.begin(m_scene, m_level)) {
        outcome.problem = "the level cannot be ridden";
        m_session.end();
        return outcome;
    }
    m_session.rideScript(best.script, m_options.maxFrames);
    outcome.result = m_session.result();
    m_session.end();
    outcome.attempts = m_attempts;
    outcome.script = best.script;
    if (!outcome.result.finished || outcome.result.frames != best.frames) {
        outcome.problem = "the script does not ride the run it was written from";
        return outcome;
    }
    outcome.solved = true;
    outcome.fits = inWindow(outcome.result.frames);
    if (!outcome.fits) {
        outcome.problem = outcome.result.frames > m_options.slowestFrames
                              ? "the fastest run is too slow for three stars"
                              : "no run slow enough for the window";
    }
    return outcome;
}
