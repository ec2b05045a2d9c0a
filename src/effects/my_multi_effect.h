#pragma once

#include <map>
#include <string>
#include <vector>

#include "effects/effect_fields.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"

namespace keel {

// Spawns m_makeCount batches of its templates, m_makeRate seconds apart,
// after a start delay, each batch at one random offset of position and
// rotation from the spawner and parented to it; m_destroyTime seconds after
// the last batch it destroys itself with everything it spawned. Exactly one
// of delay, batch and end runs per frame, on the scaled frame time. Empty
// template slots are skipped.
class MyMultiEffect : public platform::Component {
public:
    std::string typeName() const override { return "MyMultiEffect"; }

    // With usePos2, moves the spawner to the world position m_pos2 at once.
    void Launch(bool usePos2);
    void Launch(bool usePos2, int count);
    void Launch(bool usePos2, int count, float rate);

    std::vector<TemplateSlot> m_makeObjs;
    float m_startDelay = 0;
    int m_makeCount = 0;
    float m_makeRate = 0;
    platform::Vec3 m_randomPos;
    platform::Vec3 m_randomRot;  // degrees
    platform::Vec3 m_pos2;
    float m_destroyTime = 0;
    float m_makeTime = 0;
    float m_delayTime = 0;
    float m_count = 0;
    float m_dt = 0;

    // The eight template-set fields: "m_makeObjs" (a list of templates, see
    // templateField), "m_startDelay", "m_makeRate", "m_destroyTime" (numbers),
    // "m_makeCount" (integer), "m_randomPos", "m_randomRot", "m_pos2" ([x, y, z]).
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

protected:
    void Start() override;
    void Update() override;

private:
    void makeBatch();
};

// A uniform random float between -a and a, both included, from the
// platform's shared random source.
float randomSpread(float a);
// (randomSpread(v.x), randomSpread(v.y), randomSpread(v.z)), drawn in that order.
platform::Vec3 randomOffset(const platform::Vec3& halfRange);

}  // namespace keel
