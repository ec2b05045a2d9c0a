/*
 * Spawns batches of template copies at random offsets around its object, then destroys that
 * object. Update moves through three phases, one branch per frame: the start delay, the batches,
 * and a last wait of m_destroyTime. Launch only adjusts the position, count and rate that these
 * phases read, while Start resets the counters.
 */
#include "effects/my_multi_effect.h"

#include "platform/random/random.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

namespace keel {

namespace {
// Steps of the draw in [0, 1]: both ends can come up.
constexpr int kSpreadSteps = 1 << 24;
}  // namespace

float randomSpread(float a) {
    // The upper bound of range is exclusive, hence the + 1 that lets the last step come up.
    const int step = platform::Random::shared().range(0, kSpreadSteps + 1);
    // A float holds every whole number up to 1 << 24 exactly, so the last step gives exactly 1.
    const float unit = static_cast<float>(step) / static_cast<float>(kSpreadSteps);
    // With a = 3, a unit of 0.25 gives -3 + 6 * 0.25 = -1.5.
    return -a + 2 * a * unit;
}

platform::Vec3 randomOffset(const platform::Vec3& halfRange) {
    // Separate statements: the draws go x, y, z.
    const float x = randomSpread(halfRange.x);
    const float y = randomSpread(halfRange.y);
    const float z = randomSpread(halfRange.z);
    return {x, y, z};
}

void MyMultiEffect::Launch(bool usePos2) {
    if (usePos2)
        platform::setWorldPosition(sceneObject(), m_pos2);
}

void MyMultiEffect::Launch(bool usePos2, int count) {
    Launch(usePos2);
    m_makeCount = count;
}

void MyMultiEffect::Launch(bool usePos2, int count, float rate) {
    Launch(usePos2, count);
    m_makeRate = rate;
}

void MyMultiEffect::Start() {
    m_count = 0;
    m_dt = 0;
    m_makeTime = 0;
    m_delayTime = m_startDelay;
}

void MyMultiEffect::Update() {
    const auto dt = static_cast<float>(world().clock().deltaTime);
    if (m_delayTime > 0) {
        m_delayTime -= dt;
    } else if (m_count < static_cast<float>(m_makeCount)) {
        // m_makeTime starts at 0, so the first batch comes on the first frame after the delay. The
        // frame that makes a batch takes nothing off the wait: at a rate of 0.25 and frames of
        // 0.1, three frames count down and the fourth makes the next batch.
        if (m_makeTime <= 0) {
            m_makeTime = m_makeRate;
            // Counted first: a batch that fails part way is not made again.
            m_count += 1;
            makeBatch();
        } else {
            m_makeTime -= dt;
        }
    } else if (m_dt >= m_destroyTime) {
        world().destroy(sceneObject());
    } else {
        m_dt += dt;
    }
}

void MyMultiEffect::makeBatch() {
    platform::SceneObject& spawner = sceneObject();
    const platform::Pose base = platform::worldPose(spawner);
    const platform::Vec3 offset = randomOffset(m_randomPos);
    const platform::Vec3 turn = randomOffset(m_randomRot);
    // One draw serves the whole batch, so its copies share a pose. The offset is added along world
    // axes and does not turn with the spawner.
    const platform::Pose at{base.position + offset, base.rotation * platform::fromEuler(turn)};
    for (const TemplateSlot& slot : m_makeObjs) {
        if (slot)
            slot->instantiate(world(), at, &spawner);
    }
}

std::map<std::string, platform::ComponentRegistry::FieldSetter> MyMultiEffect::sceneFields() {
    using platform::ComponentRegistry;
    using platform::Json;
    using M = MyMultiEffect;
    // Makes a setter for any float member, so each number field below needs only its member
    // pointer.
    const auto number = [](float M::*member) {
        return ComponentRegistry::field<M>(
            [member](M& m, const Json& v) { m.*member = platform::floatField(v); });
    };
    const auto vector = [](platform::Vec3 M::*member) {
        return ComponentRegistry::field<M>(
            [member](M& m, const Json& v) { m.*member = platform::vec3Field(v); });
    };
    return {
        {"m_makeObjs", ComponentRegistry::fieldInContext<M>(
                           [](M& m, const Json& v, const platform::BuildContext& context) {
                               m.m_makeObjs =
                                   templateListField(v, context, "MyMultiEffect.m_makeObjs");
                           })},
        {"m_startDelay", number(&M::m_startDelay)},
        {"m_makeCount", ComponentRegistry::field<M>(
                            [](M& m, const Json& v) { m.m_makeCount = platform::intField(v); })},
        {"m_makeRate", number(&M::m_makeRate)},
        {"m_randomPos", vector(&M::m_randomPos)},
        {"m_randomRot", vector(&M::m_randomRot)},
        {"m_pos2", vector(&M::m_pos2)},
        {"m_destroyTime", number(&M::m_destroyTime)},
    };
}

}  // namespace keel
