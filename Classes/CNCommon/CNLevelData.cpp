/*
 * Reads a level's property list into terrain segments, start and finish points and a list of
 * problems. CNLoadLevelFile finds and parses the file, then CNLoadLevelData runs a LevelReader
 * over the root dictionary. The reader decodes each element's digit code, builds terrain pieces in
 * scratch lists shared by its methods, and commits a piece whole or not at all. The flag and the
 * bike are placed after the last element, because they search the finished terrain, and the checks
 * for level makers come last.
 */
#include "CNLevelData.h"

#include "CNPhysics.h"

#include "engine/FileUtils.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kArcStep = 0.10471975803375244f; // rad, π/30 as the walk adds it
constexpr float kPieceLength = 128;              // design units, straight and vertical pieces
constexpr float kArcRadius = 64;                 // design units, arc radius and sine scale
constexpr float kSawTooth = 32;                  // design units, width of one saw tooth
constexpr int kSawTeeth = 5;
constexpr float kFinishReach = 64;    // design units, ground search height under the finish
constexpr float kStartReach = 32;     // design units, ground search height under the start
constexpr float kBikeLift = 14.5f;    // design units, bike origin above the ground
constexpr float kCameraWidth = 20480; // design units
constexpr float kCameraHeight = 4096; // design units

// Guards against files no level editor writes: a walk that never ends (a parameter so large
// that adding the step no longer changes it), a level too big to build, and geometry so far out
// that single precision turns it to noise and the physics broad phase overflows. A walk of 4096
// steps spans more than the whole world at scale 1; real levels hold a few thousand segments.
constexpr int kMaxWalkSegments = 4096;
// Counts main and pit segments together, see commit.
constexpr std::size_t kMaxLevelSegments = 65536;
constexpr float kMaxCoordinate = 1.0e7f; // level-layer units

// The order must match kKeyNames, which is indexed by these values. kId stays first because
// readKeys starts at kPx to pass over it, and kKeyCount sizes the arrays.
enum Key { kId, kPx, kPy, kAngle, kSx, kSy, kArcStart, kArcEnd, kKeyCount };
constexpr std::array<const char*, kKeyCount> kKeyNames = {"id", "px", "py",        "angle",
                                                          "sx", "sy", "arc_start", "arc_end"};

constexpr unsigned keyBit(Key key) {
    return 1u << key;
}
// Sets for the `needed` argument of readKeys. The bits add up to 6 for the origin, 62 with angle
// and scale, and 254 with the walk range. A key outside the set is still read and reported, but
// its absence does not drop the element.
constexpr unsigned kOriginKeys = keyBit(kPx) | keyBit(kPy);
constexpr unsigned kPieceKeys = kOriginKeys | keyBit(kAngle) | keyBit(kSx) | keyBit(kSy);
constexpr unsigned kWalkKeys = kPieceKeys | keyBit(kArcStart) | keyBit(kArcEnd);

// The cast is needed because a byte from 0x80 up can be negative as a char, and std::isdigit is
// undefined for negative values other than EOF.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Lets an id through that was stored as a number; readElement then judges its text form like any
// other code.
bool isScalar(const engine::Value& value) {
    using Type = engine::Value::Type;
    const Type type = value.getType();
    return type == Type::Integer || type == Type::Real || type == Type::String;
}

// A scalar as a float: numbers as they are, text with the C library's float conversion (the
// longest number it starts with; none reads as 0). `whole` tells whether all of the text was the
// number. Non-finite values are refused.
std::optional<float> readNumber(const engine::Value& value, bool& whole) {
    using Type = engine::Value::Type;
    whole = true;
    double number = 0;
    if (value.getType() == Type::Integer || value.getType() == Type::Real) {
        number = value.asDouble();
    } else if (value.getType() == Type::String) {
        const std::string text = value.asString();
        const char* begin = text.c_str();
        char* end = nullptr;
        // "12abc" gives 12 with `end` at the "a", so `whole` becomes false. "12 " still counts as
        // whole because the loop skips trailing blanks. Text without a number leaves `end` at
        // `begin`, which gives 0 and not whole.
        number = std::strtod(begin, &end);
        while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)) != 0) {
            ++end;
        }
        whole = end != begin && *end == '\0';
    } else {
        return std::nullopt;
    }
    const auto result = static_cast<float>(number);
    // Tested after narrowing, so that "1e300", finite as a double but too large for a float, is
    // refused along with "inf" and "nan".
    if (!std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

// The limit holds for each axis by itself and includes the limit value.
bool inRange(engine::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate &&
           std::fabs(p.y) <= kMaxCoordinate;
}

// Text from the file, quoted for a message: control bytes escaped, long text cut short.
std::string quoted(const std::string& text) {
    constexpr std::size_t kMaxShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped as well, so the end of the quoted text stays
        // unambiguous. A newline shows as \x0a. Bytes from 0x80 up pass unchanged, which keeps
        // UTF-8 text readable.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the input, not of the escaped output, so the result can be longer
    // than 40 characters.
    out += text.size() > kMaxShown ? "…\"" : "\"";
    return out;
}

// Height of the first exactly horizontal segment, in list order, whose x range holds p.x
// strictly and whose height is within reach of p.y.
std::optional<float> groundUnder(const std::vector<CNLineTag>& lines, engine::Vec2 p, float reach) {
    for (const CNLineTag& line : lines) {
        // The comparison is exact on purpose of the rule "horizontal": a piece tilted by even a
        // fraction of a degree is no ground for the flag or the bike.
        if (line.start.y != line.end.y) {
            continue;
        }
        const float minX = std::fmin(line.start.x, line.end.x);
        const float maxX = std::fmax(line.start.x, line.end.x);
        // The reach works both ways: with p.y = 100 and a reach of 32, heights strictly between 68
        // and 132 qualify, above or below the point. The first match wins even when a later one is
        // nearer. The strict x test also rules out vertical segments.
        if (minX < p.x && p.x < maxX && std::fabs(p.y - line.start.y) < reach) {
            return line.start.y;
        }
    }
    return std::nullopt;
}

// Where a check that found a problem stands in this file. The defaults are filled in at the
// call, so a check passes only the kind of problem and the problem's assertion box names the
// function and line of the check itself.
struct CheckSite {
    // Both pointers refer to strings built into the program, which live as long as it runs, so a
    // problem can keep them without copying the text.
    const char* file;
    const char* function;
    int line;
};

// The builtins have to stay default arguments. Called in the body, they would name this function
// and its own line instead of the place of the check.
CheckSite here(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
               int line = __builtin_LINE()) {
    return CheckSite{file, function, line};
}

CNLevelProblem problemAt(const CheckSite& check, CNLevelProblemKind kind, int element,
                         bool raisesAssertion, std::string message) {
    // The braces fill the first four members of CNLevelProblem by position, so reordering those
    // members changes what is stored here.
    CNLevelProblem problem{kind, element, raisesAssertion, std::move(message)};
    problem.file = check.file;
    problem.function = check.function;
    problem.line = check.line;
    return problem;
}

// Fills one CNLevelData from one root dictionary. It holds a reference, so the data must outlive
// the reader. The other fields are working space for the element being read.
class LevelReader {
public:
    explicit LevelReader(CNLevelData& data) : m_data(data) {}

    void read(const engine::ValueMap& root) {
        if (root.empty()) {
            report(CNLevelProblemKind::NoEntries, -1, true, "the level file has no entries");
            return;
        }
        const auto element = root.find("element");
        // Text is tested before the general type check because it is reported differently: it
        // raises no assertion, while a missing array or any other type does.
        if (element != root.end() && element->second.getType() == engine::Value::Type::String) {
            report(CNLevelProblemKind::ElementIsText, -1, false,
                   "\"element\" is text, not an array: the level builds nothing");
            return;
        }
        if (element == root.end() || element->second.getType() != engine::Value::Type::Vector) {
            report(CNLevelProblemKind::NoElementArray, -1, true,
                   element == root.end() ? "the level has no \"element\" array"
                                         : "\"element\" is not an array");
            return;
        }
        // Set only once an array is found, so each early return above leaves it false. An empty
        // array gets this far too and then yields the reports for the missing start and finish.
        m_data.elementsRead = true;
        const auto tag = root.find("tag");
        if (tag != root.end()) {
            m_data.tag = tag->second.asString();
        }
        const engine::ValueVector& elements = element->second.asValueVector();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            readElement(static_cast<int>(i), elements[i]);
        }
        // Has to wait for the whole loop: the ground under the start or finish may come from an
        // element listed after it.
        placeFlagAndBike();
        checkForLevelMakers();
    }

private:
    void report(CNLevelProblemKind kind, int element, bool raisesAssertion, std::string message,
                CheckSite check = here()) {
        m_data.problems.push_back(
            problemAt(check, kind, element, raisesAssertion, std::move(message)));
    }

    void readElement(int index, const engine::Value& value) {
        if (value.getType() != engine::Value::Type::Map) {
            report(CNLevelProblemKind::ElementNotDictionary, index, true,
                   "the element is not a dictionary");
            return;
        }
        const engine::ValueMap& element = value.asValueMap();
        const auto id = element.find(kKeyNames[kId]);
        if (id == element.end()) {
            report(CNLevelProblemKind::MissingKey, index, true, "missing key \"id\"");
            return;
        }
        if (!isScalar(id->second)) {
            report(CNLevelProblemKind::BadValue, index, true, "\"id\" is not text");
            return;
        }
        const std::string code = id->second.asString();
        // The length is tested first, so the two digit tests stay within the text.
        if (code.size() < 2 || !isDigit(code[0]) || !isDigit(code[1])) {
            report(CNLevelProblemKind::BadCode, index, true,
                   "element code " + quoted(code) + " does not start with two digits");
            return;
        }
        // The code is read by position. "00012" is category 00 (terrain), shape 01 (arc) and line
        // digit 2; "0205" is category 02 (finish) with finish kind 5.
        const int category = (code[0] - '0') * 10 + (code[1] - '0');
        switch (category) {
        case 0:
            readPiece(index, element, code);
            break;
        case 1:
            readStart(index, element);
            break;
        case 2:
            readFinish(index, element, code);
            break;
        default:
            break; // other categories place nothing the ride uses
        }
    }

    // Reads the eight keys; reports each missing or broken one. False when one that the element
    // needs (in `needed`) is unusable: the element is then skipped.
    bool readKeys(int index, const engine::ValueMap& element, unsigned needed) {
        bool usable = true;
        // The loop does not stop at the first broken key, so one load reports them all. "id" is
        // left out because readElement has already dealt with it.
        for (int key = kPx; key < kKeyCount; ++key) {
            const bool isNeeded = (needed & keyBit(static_cast<Key>(key))) != 0;
            const auto found = element.find(kKeyNames[key]);
            std::optional<float> number;
            bool whole = true;
            if (found == element.end()) {
                report(CNLevelProblemKind::MissingKey, index, isNeeded,
                       std::string("missing key ") + quoted(kKeyNames[key]));
            } else if (number = readNumber(found->second, whole); !number) {
                report(CNLevelProblemKind::BadValue, index, isNeeded,
                       quoted(kKeyNames[key]) +
                           " is not a finite number: " + quoted(found->second.asString()));
            } else if (!whole) {
                // The game reads what number there is; the level maker hears about the rest.
                char shown[32];
                std::snprintf(shown, sizeof shown, "%g", static_cast<double>(*number));
                report(CNLevelProblemKind::BadValue, index, false,
                       quoted(kKeyNames[key]) + " " + quoted(found->second.asString()) +
                           " is not all a number: it reads as " + shown);
            }
            // Each slot is written on every pass, with 0 for a missing or broken key, so no value
            // of the previous element can carry over into this one.
            m_values[key] = number.value_or(0.0f);
            if (isNeeded && !number) {
                usable = false;
            }
        }
        return usable;
    }

    // Reads the keys into m_values and leaves the converted origin in m_origin. Callers must drop
    // the element when this returns false, since m_origin may then be old or out of range.
    bool readOrigin(int index, const engine::ValueMap& element, unsigned needed) {
        if (!readKeys(index, element, needed)) {
            return false;
        }
        m_origin = {CNUIValue(m_values[kPx]), CNUIValue(m_values[kPy])};
        if (!inRange(m_origin)) {
            report(CNLevelProblemKind::BadValue, index, true,
                   "the element's origin lies too far out");
            return false;
        }
        return true;
    }

    void readStart(int index, const engine::ValueMap& element) {
        if (!readOrigin(index, element, kOriginKeys)) {
            return;
        }
        // Checked only after the new origin has proved usable: a second start with a broken key is
        // skipped and the first one stays in force.
        if (m_data.startFound) {
            report(CNLevelProblemKind::RepeatedPoint, index, false,
                   "a second start element: the last one is used");
        }
        m_data.startPoint = m_origin;
        m_data.startFound = true;
    }

    void readFinish(int index, const engine::ValueMap& element, const std::string& code) {
        int finishKind = 0;
        // "0205" gives kind 5. A short code such as "02" is reported but still places the finish,
        // with kind 0.
        if (code.size() >= 4 && isDigit(code[2]) && isDigit(code[3])) {
            finishKind = (code[2] - '0') * 10 + (code[3] - '0');
        } else {
            report(CNLevelProblemKind::BadCode, index, true,
                   "finish code " + quoted(code) + " has no two-digit finish kind; kind 0 is used");
        }
        if (!readOrigin(index, element, kOriginKeys)) {
            return;
        }
        // As with the start, a repeated finish replaces the earlier one, including its kind, only
        // when its own origin can be read.
        if (m_data.finishFound) {
            report(CNLevelProblemKind::RepeatedPoint, index, false,
                   "a second finish element: the last one is used");
        }
        m_data.finishPoint = m_origin;
        m_data.finishFound = true;
        m_data.finishKind = finishKind;
    }

    void readPiece(int index, const engine::ValueMap& element, const std::string& code) {
        if (code.size() != 5) {
            report(CNLevelProblemKind::BadCode, index, true,
                   "terrain code " + quoted(code) + " is not 5 characters long");
            // A longer code is reported and then read by its first five characters. A shorter one
            // must stop here, because code[2] to code[4] are read below.
            if (code.size() < 5) {
                return;
            }
        }
        if (!isDigit(code[2]) || !isDigit(code[3]) || (code[2] - '0') * 10 + (code[3] - '0') > 4) {
            report(CNLevelProblemKind::BadShape, index, true,
                   "terrain code " + quoted(code) + " names no shape (00 to 04)");
            return;
        }
        // One digit is enough: the test above lets through at most 04, so code[2] is known to be
        // '0'.
        const int shape = code[3] - '0';
        if (!isDigit(code[4])) {
            report(CNLevelProblemKind::BadCode, index, true,
                   "terrain code " + quoted(code) + " has no line digit");
            return;
        }
        const auto lineKind = static_cast<std::uint8_t>(code[4] - '0');
        // Only arcs (1) and sine walks (3) use arc_start and arc_end. For the other shapes a
        // missing range is reported but the piece is still built.
        const bool walks = shape == 1 || shape == 3;
        if (!readOrigin(index, element, walks ? kWalkKeys : kPieceKeys)) {
            return;
        }
        // Must be set before any build method runs, since point() sends each local point through
        // it.
        m_transform = CNElementTransform(m_origin.x, m_origin.y, m_values[kAngle], m_values[kSx],
                                         m_values[kSy]);
        // The scratch lists still hold the previous piece. Without clearing them, commit would
        // append its segments again under this element's index.
        m_main.clear();
        m_pits.clear();
        bool built = true;
        switch (shape) {
        case 0:
            buildStraight(lineKind);
            break;
        case 1:
        case 3:
            built = buildWalk(index, shape == 1, lineKind);
            break;
        case 2:
            buildSaw(lineKind);
            break;
        case 4:
            // A vertical piece runs along the local y axis, centred on the origin, and gets no
            // side walls whatever its line digit is.
            add(point(0, -0.5f * CNUIValue(kPieceLength)), point(0, 0.5f * CNUIValue(kPieceLength)),
                lineKind);
            break;
        default:
            break;
        }
        // A walk that was broken off has already put segments into m_main; skipping commit is what
        // discards them.
        if (built) {
            commit(index);
        }
    }

    // Takes a point in the piece's own coordinates, with the element's origin at (0, 0), to
    // level-layer units.
    engine::Vec2 point(float x, float y) const { return m_transform.apply({x, y}); }

    void add(engine::Vec2 p, engine::Vec2 q, std::uint8_t kind) { m_main.push_back({p, q, kind}); }

    // Takes points that are already transformed, so the walls run straight down or up to y = 0
    // however the piece is rotated. Ground from (100, 50) to (228, 50) gets walls from (100, 50)
    // to (100, 0) and from (228, 50) to (228, 0).
    void addSideWalls(engine::Vec2 first, engine::Vec2 last) {
        add(first, {first.x, 0}, kCNLineKindWall);
        add(last, {last.x, 0}, kCNLineKindWall);
    }

    void buildStraight(std::uint8_t lineKind) {
        const engine::Vec2 p = point(-0.5f * CNUIValue(kPieceLength), 0);
        const engine::Vec2 q = point(0.5f * CNUIValue(kPieceLength), 0);
        // A straight pit goes to its own list and so never becomes terrain or ground for the flag
        // or bike. The other shapes do not make this distinction and keep their segments in m_main
        // for any line digit.
        if (lineKind == kCNLineKindPit) {
            m_pits.push_back({p, q, kCNLineKindPit});
            return;
        }
        add(p, q, lineKind);
        if (lineKind == kCNLineKindGround) {
            addSideWalls(p, q);
        }
    }

    // For an arc, `a` is the angle on a circle around the origin. For a sine walk it also drives
    // x, so a range from 0 to π is about 201 design units wide and 64 high before scaling.
    engine::Vec2 walkPoint(bool arc, float a) const {
        const float r = CNUIValue(kArcRadius);
        return arc ? point(r * std::cos(a), r * std::sin(a)) : point(r * a, r * std::sin(a));
    }

    // The parameter is accumulated in single precision, so a walk to π ends with a sliver of a
    // segment: thirty steps fall just short of it.
    bool buildWalk(int index, bool arc, std::uint8_t lineKind) {
        const float arcStart = m_values[kArcStart];
        const float arcEnd = m_values[kArcEnd];
        float a = arcStart;
        engine::Vec2 prev = walkPoint(arc, a);
        const engine::Vec2 first = prev;
        engine::Vec2 last;
        int segments = 0;
        while (a < arcEnd) {
            // Tested before a segment is added: a walk of exactly 4096 segments passes, and
            // needing one more fails the piece.
            if (segments == kMaxWalkSegments) {
                report(CNLevelProblemKind::BadWalk, index, true,
                       "the walk from \"arc_start\" to \"arc_end\" makes more than " +
                           std::to_string(kMaxWalkSegments) + " segments");
                return false;
            }
            a = a + kArcStep;
            // Only the point is clamped, so the walk ends exactly at arc_end while `a` itself runs
            // past it and ends the loop. From 0 to 0.25 the points lie at about 0.105, 0.209 and
            // 0.25, which makes three segments.
            const float clamped = arcEnd < a ? arcEnd : a;
            const engine::Vec2 cur = walkPoint(arc, clamped);
            add(prev, cur, lineKind);
            prev = cur;
            last = cur;
            ++segments;
        }
        // Returning true is fine for an empty piece: commit then has nothing to append, and the
        // element counts as read.
        if (segments == 0) {
            // Without a segment the far end is undefined, so no side walls either.
            report(CNLevelProblemKind::BadWalk, index, false,
                   "\"arc_start\" is not below \"arc_end\": the piece makes no segment");
            return true;
        }
        if (lineKind == kCNLineKindGround) {
            addSideWalls(first, last);
        }
        return true;
    }

    void buildSaw(std::uint8_t lineKind) {
        const float w = CNUIValue(kSawTooth);
        const float h = 0.5f * CNUIValue(kSawTooth);
        for (int i = 0; i < kSawTeeth; ++i) {
            // `t` is the left foot of a tooth in tooth widths, from -2.5 to 1.5, which centres the
            // five teeth on the origin. In design units the first tooth rises from (-80, 0) to
            // (-64, 16) and falls to (-48, 0); the last one ends at x = 80.
            const float t = -2.5f + static_cast<float>(i);
            const engine::Vec2 peak = point((t + 0.5f) * w, h);
            add(point(t * w, 0), peak, lineKind);
            add(peak, point((t + 1) * w, 0), lineKind);
        }
        if (lineKind == kCNLineKindGround) {
            // The outer feet of the saw are the ends of m_main only while it holds nothing but the
            // teeth. They are passed by value, so they survive the list growing when the walls are
            // added.
            addSideWalls(m_main.front().start, m_main.back().end);
        }
    }

    // Appends the element's segments when they are all usable.
    void commit(int index) {
        // All points are checked before anything is appended, so an element with a single point
        // out of range leaves no partial piece in the level.
        for (const std::vector<CNLineTag>* list : {&m_main, &m_pits}) {
            for (const CNLineTag& line : *list) {
                if (!inRange(line.start) || !inRange(line.end)) {
                    report(CNLevelProblemKind::BadValue, index, true,
                           "the element's geometry reaches too far out");
                    return;
                }
            }
        }
        // Exactly 65536 segments are allowed. An element that does not fit is dropped by itself; a
        // smaller one after it can still be added.
        if (m_data.mainLines.size() + m_data.pitLines.size() + m_main.size() + m_pits.size() >
            kMaxLevelSegments) {
            report(CNLevelProblemKind::TooManySegments, index, true,
                   "the level has more than " + std::to_string(kMaxLevelSegments) +
                       " segments; the element is dropped");
            return;
        }
        // Segments and element indices are parallel lists: entry i of one belongs to entry i of
        // the other. They must grow by the same amount, or later findings would name the wrong
        // element.
        m_data.mainLines.insert(m_data.mainLines.end(), m_main.begin(), m_main.end());
        m_data.mainLineElements.insert(m_data.mainLineElements.end(), m_main.size(), index);
        m_data.pitLines.insert(m_data.pitLines.end(), m_pits.begin(), m_pits.end());
        m_data.pitLineElements.insert(m_data.pitLineElements.end(), m_pits.size(), index);
    }

    // Looks for ground in mainLines only. Without a match the position stays empty and the problem
    // is reported; a level without a start or finish is left to checkForLevelMakers.
    void placeFlagAndBike() {
        if (m_data.finishFound) {
            const auto ground =
                groundUnder(m_data.mainLines, m_data.finishPoint, CNUIValue(kFinishReach));
            if (ground) {
                // The x of the finish is kept and only its height is replaced by that of the
                // ground.
                m_data.flagPosition = engine::Vec2{m_data.finishPoint.x, *ground};
            } else {
                report(CNLevelProblemKind::NoGroundUnderFinish, -1, true,
                       "no horizontal segment under the finish (within 64 units): no flag");
            }
        }
        if (m_data.startFound) {
            const auto ground =
                groundUnder(m_data.mainLines, m_data.startPoint, CNUIValue(kStartReach));
            if (ground) {
                m_data.bikePosition =
                    engine::Vec2{m_data.startPoint.x, *ground + CNUIValue(kBikeLift)};
            } else {
                report(CNLevelProblemKind::NoGroundUnderStart, -1, true,
                       "no horizontal segment under the start (within 32 units): no bike");
            }
        }
    }

    // Findings the game does not stop for but a level maker must hear about.
    void checkForLevelMakers() {
        if (!m_data.startFound) {
            report(CNLevelProblemKind::NoStart, -1, false, "the level has no start (code 01…)");
        }
        if (!m_data.finishFound) {
            report(CNLevelProblemKind::NoFinish, -1, false, "the level has no finish (code 02…)");
        }
        // Remembering one index is enough to report each element once, because commit appends all
        // segments of an element in one run.
        int lastReported = -1;
        for (std::size_t i = 0; i < m_data.mainLines.size(); ++i) {
            const CNLineTag& line = m_data.mainLines[i];
            const int element = m_data.mainLineElements[i];
            if (line.kind == kCNLineKindGround && std::fmin(line.start.x, line.end.x) <= 0 &&
                element != lastReported) {
                report(CNLevelProblemKind::GroundLeftEnd, element, false,
                       "a ground segment's left end is at x ≤ 0");
                lastReported = element;
            }
        }
        const engine::Rect bounds = CNLevelCameraBounds();
        // Indexed by element and grown on demand. Collecting first and reporting afterwards gives
        // one finding per element, in file order, even if many of its points lie outside or it is
        // found through both lists.
        std::vector<bool> outside;
        auto mark = [&](int element, engine::Vec2 p) {
            if (bounds.containsPoint(p)) {
                return;
            }
            if (outside.size() <= static_cast<std::size_t>(element)) {
                outside.resize(static_cast<std::size_t>(element) + 1, false);
            }
            outside[static_cast<std::size_t>(element)] = true;
        };
        for (std::size_t i = 0; i < m_data.mainLines.size(); ++i) {
            mark(m_data.mainLineElements[i], m_data.mainLines[i].start);
            mark(m_data.mainLineElements[i], m_data.mainLines[i].end);
        }
        for (std::size_t i = 0; i < m_data.pitLines.size(); ++i) {
            mark(m_data.pitLineElements[i], m_data.pitLines[i].start);
            mark(m_data.pitLineElements[i], m_data.pitLines[i].end);
        }
        for (std::size_t element = 0; element < outside.size(); ++element) {
            if (outside[element]) {
                report(CNLevelProblemKind::OutsideCameraBounds, static_cast<int>(element), false,
                       "the piece reaches outside the camera bounds (0, 0)–(20480, 4096)");
            }
        }
        // Start and finish make no segments, so the marks above do not cover them and their points
        // are tested here.
        if (m_data.startFound && !bounds.containsPoint(m_data.startPoint)) {
            report(CNLevelProblemKind::OutsideCameraBounds, -1, false,
                   "the start lies outside the camera bounds (0, 0)–(20480, 4096)");
        }
        if (m_data.finishFound && !bounds.containsPoint(m_data.finishPoint)) {
            report(CNLevelProblemKind::OutsideCameraBounds, -1, false,
                   "the finish lies outside the camera bounds (0, 0)–(20480, 4096)");
        }
    }

    CNLevelData& m_data;
    // Indexed by Key. The kId slot is never filled, since the id is read as text.
    std::array<float, kKeyCount> m_values{};
    engine::Vec2 m_origin;
    engine::AffineTransform m_transform;
    // Segments of the current piece, already in level-layer units, waiting for commit.
    std::vector<CNLineTag> m_main;
    std::vector<CNLineTag> m_pits;
};

// The format must take exactly two int arguments. snprintf cuts a name that does not fit the
// buffer instead of writing past it.
std::string formatName(const char* format, int sceneIndex, int levelIndex) {
    char name[64];
    std::snprintf(name, sizeof name, format, sceneIndex, levelIndex);
    return name;
}

} // namespace

std::string CNLevelFileName(int sceneIndex, int levelIndex) {
    // Only the level is padded: scene 1, level 5 gives "level105.plist" and scene 0, level 12
    // gives "level012.plist".
    return formatName("level%d%02d.plist", sceneIndex, levelIndex);
}

std::string CNVideoFileName(int sceneIndex, int levelIndex) {
    return formatName("video%d%02d", sceneIndex, levelIndex);
}

engine::Rect CNLevelCameraBounds() {
    return {0, 0, CNUIValue(kCameraWidth), CNUIValue(kCameraHeight)};
}

// Converts degrees to radians and flips the sign, so an angle of 90 becomes a rotation by -π/2.
engine::AffineTransform CNElementTransform(float x, float y, float angleDegrees, float scaleX,
                                           float scaleY) {
    // A node's rotation is clockwise, the transform's counter-clockwise.
    return engine::AffineTransform::translation(x, y) *
           engine::AffineTransform::rotation(-(angleDegrees * engine::kDegreesToRadians)) *
           engine::AffineTransform::scale(scaleX, scaleY);
}

CNLevelData CNLoadLevelData(const engine::ValueMap& root) {
    CNLevelData data;
    LevelReader(data).read(root);
    return data;
}

CNLevelData CNLoadLevelFile(const std::string& nameOrPath) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(nameOrPath);
    // A missing file and one that cannot be parsed share one problem kind and differ only in the
    // message. Both return data with that single problem and elementsRead still false.
    if (!files->isFileExist(path)) {
        CNLevelData data;
        data.problems.push_back(problemAt(here(), CNLevelProblemKind::FileUnreadable, -1, true,
                                          "level file \"" + nameOrPath + "\" not found"));
        return data;
    }
    const std::optional<engine::ValueMap> root = files->getValueMapFromFile(path);
    if (!root) {
        CNLevelData data;
        data.problems.push_back(problemAt(
            here(), CNLevelProblemKind::FileUnreadable, -1, true,
            "level file \"" + path + "\" is not a property list with a dictionary at its root"));
        return data;
    }
    // An empty root dictionary is not a failure here; the reader reports it as NoEntries.
    return CNLoadLevelData(*root);
}
