#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {

/// One finger on the screen, from the moment it goes down until it is lifted or cancelled. The
/// window reports locations in pixels with the origin at the top-left; the game reads them in
/// design units with the origin at the bottom-left (`getLocation`), converted with the director's
/// scale at the moment of reading.
class Touch : public Ref {
public:
    /// A new autoreleased touch with an id and a location in window pixels (origin top-left).
    static Touch* create(int id, Vec2 pixelLocation);

    /// The id the window gave the finger; unique among the fingers down at the same time.
    int getID() const { return m_id; }

    /// Where the finger is now, in design units, origin bottom-left.
    Vec2 getLocation() const;
    /// Where the finger was at the previous event, in design units, origin bottom-left.
    Vec2 getPreviousLocation() const;
    /// Where the finger went down, in design units, origin bottom-left.
    Vec2 getStartLocation() const;
    /// Movement since the previous event, in design units (y up).
    Vec2 getDelta() const;

    /// Where the finger is now in window pixels, origin top-left.
    Vec2 getLocationInView() const { return m_point; }
    Vec2 getPreviousLocationInView() const { return m_previousPoint; }
    Vec2 getStartLocationInView() const { return m_startPoint; }

    /// A new location in window pixels (origin top-left); the current one becomes the previous.
    void setTouchInfo(int id, Vec2 pixelLocation);

    /// Window pixels (origin top-left) to design units (origin bottom-left).
    static Vec2 convertToDesign(Vec2 pixelLocation);
    /// Design units (origin bottom-left) to window pixels (origin top-left).
    static Vec2 convertToPixels(Vec2 designLocation);

protected:
    Touch() = default;
    ~Touch() override;

private:
    int m_id = 0;
    bool m_startSet = false;
    Vec2 m_startPoint;
    Vec2 m_point;
    Vec2 m_previousPoint;
};

/// The touches of one delivery to a multi-touch handler, in the order the window reported them.
using Touches = std::vector<Touch*>;

/// What happens to the touches of a delivery.
enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };

/// Travels with every delivery of touches to their handlers.
class Event {
public:
    explicit Event(TouchPhase phase) : m_phase(phase) {}
    /// The phase of the touches being delivered.
    TouchPhase getPhase() const { return m_phase; }

private:
    TouchPhase m_phase;
};

} // namespace engine
