#pragma once

#include <cstdint>
#include <optional>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "ui_adapt/aspect.h"
#include "ui_adapt/ui_auto_aspect.h"

namespace keel {

// What every dependent scale component keeps of its aspect root: the root it
// follows (m_auto) and its own step count (m_refreshTimes), with the steps of
// the refresh protocol. A dependent steps while its count is below the root's,
// one step per engine call, so it follows every refresh of the root; each
// step applies the dependent's rule afresh from its base values.
class AspectRootLink {
public:
    // The first frame: looks the root up on the object and its parents,
    // nearest first, replacing the one known. Without one it writes
    // "root go must add UI_AutoAspect". True when a step is due.
    bool firstFrame(const platform::Component& owner);
    // Every frame (and a silent first frame): while no live root is known,
    // looks it up without a line. True when a step is due.
    bool everyFrame(const platform::Component& owner);
    // Looks the root up silently unless a live one is known.
    void findIfMissing(const platform::Component& owner);

    // The live root, or none.
    UI_AutoAspect* root() const { return m_auto.get(); }
    std::uint32_t refreshTimes() const { return m_refreshTimes; }
    void countStep() { ++m_refreshTimes; }

    // The ratios for one application of the owner's rule, read now. None when
    // no live root is known, or (with one error line until it is usable
    // again) while the root's canvas scaler is missing, destroyed or unusable.
    std::optional<AspectRatios> ratiosFor(const platform::Component& owner);

private:
    bool stepDue() const;

    platform::Handle<UI_AutoAspect> m_auto;
    std::uint32_t m_refreshTimes = 0;
    bool scalerProblemShown_ = false;
};

}  // namespace keel
