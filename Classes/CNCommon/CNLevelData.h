#pragma once

#include "CNLineTag.h"

#include "engine/Geometry.h"
#include "engine/Value.h"

#include <optional>
#include <string>
#include <vector>

/// What a finding in a level file is about.
enum class CNLevelProblemKind {
    /// The file is missing, unreadable or not a property list with a dictionary at its root.
    FileUnreadable,
    /// The root dictionary has no entries.
    NoEntries,
    /// "element" is missing or neither an array nor a string.
    NoElementArray,
    /// "element" is a string: the level builds nothing, without a message box.
    ElementIsText,
    /// An entry of "element" is not a dictionary; it is skipped.
    ElementNotDictionary,
    /// An element lacks one of its keys.
    MissingKey,
    /// A key holds something other than a finite number, or the element's geometry lies too far
    /// out to be ridden.
    BadValue,
    /// An element code that cannot be read, or a terrain code that is not 5 characters long.
    BadCode,
    /// A terrain shape number other than 00–04; the element adds no segments.
    BadShape,
    /// An arc or sine walk that yields no segment, or far too many.
    BadWalk,
    /// The level has more segments than the ride can hold; later elements are dropped.
    TooManySegments,
    /// More than one start or finish element: the last one in file order is used.
    RepeatedPoint,
    /// No exactly horizontal segment under the finish (within 64 units): no finish flag.
    NoGroundUnderFinish,
    /// No exactly horizontal segment under the start (within 32 units): no bike.
    NoGroundUnderStart,
    /// The level has no start element.
    NoStart,
    /// The level has no finish element.
    NoFinish,
    /// A ground segment whose left end has x ≤ 0 (the terrain builder raises the box for it).
    GroundLeftEnd,
    /// A point of the element lies outside the camera bounds.
    OutsideCameraBounds,
};

/// One finding of the loader or of the checks for level makers.
struct CNLevelProblem {
    CNLevelProblemKind kind = CNLevelProblemKind::BadValue;
    /// Index of the element in "element", or -1 when the finding is about the whole level.
    int element = -1;
    /// True when the game shows the assertion box for it while loading (in the order found).
    /// NoGroundUnderStart is only raised when the player rides (camera mode 0). Findings with
    /// false are for the level checker only, or are raised by another part of the ride.
    bool raisesAssertion = false;
    /// Plain description for the person who can fix the level.
    std::string message;
    /// The check that found it: source file, function and line, as the assertion box names them.
    const char* file = "";
    const char* function = "";
    int line = 0;
};

/// Everything the level loader reads from a level file, before any node or body exists.
struct CNLevelData {
    /// False when the file is unreadable, empty or has no element array: nothing more is built
    /// (no terrain, no flag, no bike, no camera).
    bool elementsRead = false;
    /// Free text of "tag"; nothing in the ride reads it.
    std::string tag;
    /// Segments the terrain is built from, in file order.
    std::vector<CNLineTag> mainLines;
    /// Straight pit triggers (line digit 2), in file order; not part of the terrain.
    std::vector<CNLineTag> pitLines;
    /// Index in "element" of the element that made each main line / pit line.
    std::vector<int> mainLineElements;
    std::vector<int> pitLineElements;
    /// Start element origin in level-layer units, (0, 0) when not found.
    engine::Vec2 startPoint;
    bool startFound = false;
    /// Finish element origin in level-layer units, (0, 0) when not found.
    engine::Vec2 finishPoint;
    bool finishFound = false;
    /// Two-digit finish kind handed to the finish flag (5 = narrow window).
    int finishKind = 0;
    /// Where the finish flag stands: on the ground under the finish; empty when there is none.
    std::optional<engine::Vec2> flagPosition;
    /// Where the bike is created when the player rides; empty when there is no ground under the
    /// start (or no start).
    std::optional<engine::Vec2> bikePosition;
    /// Findings in the order they were found: the loader's, then the level-maker checks.
    std::vector<CNLevelProblem> problems;
};

/// Level file of a level: "level%d%02d.plist" with the 0-based scene and level index.
std::string CNLevelFileName(int sceneIndex, int levelIndex);
/// Shipped recording of a level: "video%d%02d" with the 0-based scene and level index.
std::string CNVideoFileName(int sceneIndex, int levelIndex);

/// Camera bounds of every level, in level-layer units: origin (0, 0), 20480 × 4096.
engine::Rect CNLevelCameraBounds();

/// Transform of a placed element: origin (x, y) in level-layer units, clockwise rotation in
/// degrees and scale factors, as an engine node with a zero anchor converts local points.
engine::AffineTransform CNElementTransform(float x, float y, float angleDegrees, float scaleX,
                                           float scaleY);

/// Reads a level from the root dictionary of its file: segments, start, finish, flag and bike
/// positions, and every problem found. Never fails; broken parts are reported and skipped.
[[nodiscard]] CNLevelData CNLoadLevelData(const engine::ValueMap& root);

/// Same, from a file: an absolute path or a resource name looked up by the engine's file
/// utilities.
[[nodiscard]] CNLevelData CNLoadLevelFile(const std::string& nameOrPath);
