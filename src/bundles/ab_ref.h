#pragma once

#include <string>

#include "platform/scene/component.h"

namespace keel {

// Holds one reference on a named bundle for as long as it lives, so the
// bundle is not released while its scene object needs it. It gives back only
// the reference it actually took.
class ABRef : public platform::Component {
public:
    std::string typeName() const override { return "ABRef"; }

    const std::string& getAb() const { return m_bundle; }
    void setAb(const std::string& value, bool autoref = true);

    // Set with the scene object or template, before it wakes.
    std::string m_bundle;
    bool bref = false;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void take(const std::string& name);
    void giveBack();

    std::string m_taken;  // the bundle whose reference this holder took, or ""
};

}  // namespace keel
