// Scene tree under hostile callbacks: the input is a program that makes,
// moves, activates and destroys the objects of a small tree (at most 16 live
// at once) and steps the world between its commands. The objects' components
// read further commands from the same input inside their OnEnable,
// OnDisable, Update and OnDestroy. After every command and frame no destroyed
// object is reachable: its handles read none, no live object's parent or
// children name it, and the world holds exactly the live objects. Every
// component has its OnDestroy once, never twice, and no callback after it;
// after the world's own teardown every component has had it.
//
// Commands: one byte, then its operands. A byte that is none of the letters
// below stands for the command at its value modulo their count, so that any
// input is a program.
//   c P M  make an object in the first free slot, below slot P (a root when
//          P holds nothing), with a component that reads one command in each
//          callback of mask M (1 OnDisable, 2 OnDestroy, 4 Update, 8 OnEnable)
//   p X P  move X below P (to the roots when P holds nothing)
//   a X V  X.setActive(V odd)
//   d X    destroy X
//   l X T  destroy X after (T % 4 + 1) eighths of a second
//   k X    destroy X's first live component
//   n X M  add a component like c's to X
//   s      step a frame of 0.125 s
//   q      destroy the world; its teardown's callbacks read the rest
//   space  nothing
// Inside callbacks s and q do nothing. Operands: '0'-'9' and 'A'-'F' stand
// for their hex values, any other byte for itself; slots are taken modulo 16.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/scene/world.h"

using namespace keel::platform;

namespace {

constexpr std::size_t kSlots = 16;
constexpr double kFrame = 0.125;
// Commands read inside callbacks inside callbacks...: a bound on the nesting.
constexpr int kMaxDepth = 6;
// Frames after the program: enough for the longest delayed destroy.
constexpr int kDrainFrames = 8;
constexpr std::string_view kCommands = "cpadlknsq ";

enum Mask : unsigned { kOnDisable = 1, kOnDestroy = 2, kUpdate = 4, kOnEnable = 8 };

// What the harness knows of one component, kept past the component's end.
struct Record {
    Handle<Component> self;
    Handle<SceneObject> owner;
    bool enabled = false;  // between OnEnable and OnDisable
    int destroys = 0;
    bool madeInTeardown = false;
};

class Program;

// Reads one command from the program in each callback its mask names.
class Scripted : public Component {
public:
    Scripted(Program& program, std::size_t record, unsigned mask)
        : program_(program), record_(record), mask_(mask) {}
    std::string typeName() const override { return "Scripted"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    Record& record() const;
    void alive(unsigned callback);

    Program& program_;
    std::size_t record_;
    unsigned mask_;
};

class Program {
public:
    explicit Program(std::string_view input) : input_(input) {}

    void run() {
        const std::size_t baseline = ObjectTable::shared().liveCount();
        owned_ = std::make_unique<World>();
        world_ = owned_.get();
        while (owned_ && !atEnd()) {
            command();
            checkTree();
        }
        if (owned_)
            drain();
        tearDownWorld();
        for (const Record& r : records_)
            KEEL_FUZZ_CHECK(r.madeInTeardown ? r.destroys <= 1 : r.destroys == 1);
        KEEL_FUZZ_CHECK(ObjectTable::shared().liveCount() == baseline);
    }

    // One command read inside a callback, unless nested too deep.
    void commandFromCallback() {
        if (depth_ >= kMaxDepth || atEnd() || !world_)
            return;
        ++depth_;
        command();
        --depth_;
    }

    Record& record(std::size_t index) { return records_[index]; }

private:
    bool atEnd() const { return next_ >= input_.size(); }
    std::uint8_t byte() { return atEnd() ? 0 : static_cast<std::uint8_t>(input_[next_++]); }
    unsigned operand() {
        const char c = static_cast<char>(byte());
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<unsigned>(c - 'A' + 10);
        return static_cast<unsigned char>(c);
    }
    SceneObject* slot() { return slots_[operand() % kSlots].get(); }

    char commandLetter() {
        const std::uint8_t b = byte();
        if (kCommands.find(static_cast<char>(b)) != std::string_view::npos)
            return static_cast<char>(b);
        return kCommands[b % kCommands.size()];
    }

    void command() {
        switch (commandLetter()) {
            case 'c': {
                SceneObject* parent = slot();
                make(parent, operand());
                break;
            }
            case 'p': {
                SceneObject* object = slot();
                SceneObject* parent = slot();
                if (object)
                    object->setParent(parent);
                break;
            }
            case 'a': {
                SceneObject* object = slot();
                const bool active = operand() % 2 == 1;
                if (object)
                    object->setActive(active);
                break;
            }
            case 'd':
                if (SceneObject* object = slot())
                    destroy(*object, 0.0);
                break;
            case 'l': {
                SceneObject* object = slot();
                const double delay = kFrame * (operand() % 4 + 1);
                if (object)
                    destroy(*object, delay);
                break;
            }
            case 'k':
                if (SceneObject* object = slot()) {
                    if (auto* component = object->getComponent<Scripted>())
                        world_->destroy(*component);
                }
                break;
            case 'n': {
                SceneObject* object = slot();
                const unsigned mask = operand();
                if (object)
                    addScripted(*object, mask);
                break;
            }
            case 's':
                if (depth_ == 0)
                    world_->step(kFrame);
                break;
            case 'q':
                if (depth_ == 0)
                    tearDownWorld();
                break;
            default:
                break;
        }
    }

    void make(SceneObject* parent, unsigned mask) {
        for (auto& slot : slots_) {
            if (slot)
                continue;
            SceneObject& object = world_->createObject("o", parent);
            slot = &object;
            addScripted(object, mask);
            return;
        }
    }

    void addScripted(SceneObject& object, unsigned mask) {
        records_.push_back({{}, &object, false, 0, tearingDown_});
        const std::size_t index = records_.size() - 1;
        records_[index].self = &object.addComponent<Scripted>(*this, index, mask);
    }

    void destroy(SceneObject& object, double delay) {
        world_->destroy(object, delay);
        requested_.push_back(&object);
    }

    void tearDownWorld() {
        tearingDown_ = true;
        owned_.reset();
        world_ = nullptr;
    }

    // The program has ended; frames go on with no more commands to read.
    void drain() {
        for (int i = 0; i < kDrainFrames; ++i) {
            owned_->step(kFrame);
            checkTree();
        }
        for (const Handle<SceneObject>& handle : requested_)
            KEEL_FUZZ_CHECK(!handle);
        for (const auto& slot : slots_)
            KEEL_FUZZ_CHECK(!slot || !slot->isDestroying());
    }

    std::vector<const SceneObject*> liveObjects() const {
        std::vector<const SceneObject*> live;
        for (const auto& slot : slots_) {
            if (slot)
                live.push_back(slot.get());
        }
        return live;
    }

    // Outside callbacks: the live objects form a tree of their own, and the
    // components' records agree with their handles and their activity.
    void checkTree() const {
        if (!owned_ || depth_ > 0)
            return;
        const std::vector<const SceneObject*> live = liveObjects();
        const auto isLive = [&](const SceneObject* o) {
            return std::find(live.begin(), live.end(), o) != live.end();
        };
        KEEL_FUZZ_CHECK(owned_->objectCount() == live.size());
        for (const SceneObject* object : live) {
            if (const SceneObject* parent = object->parent()) {
                KEEL_FUZZ_CHECK(isLive(parent));
                const auto& siblings = parent->children();
                KEEL_FUZZ_CHECK(std::count(siblings.begin(), siblings.end(), object) == 1);
                KEEL_FUZZ_CHECK(!parent->isDestroying() || object->isDestroying());
            }
            for (const SceneObject* child : object->children()) {
                KEEL_FUZZ_CHECK(isLive(child));
                KEEL_FUZZ_CHECK(child->parent() == object);
            }
            std::size_t depth = 0;
            for (const SceneObject* up = object; up; up = up->parent())
                KEEL_FUZZ_CHECK(++depth <= kSlots);
        }
        for (const Record& r : records_) {
            KEEL_FUZZ_CHECK(r.self ? r.destroys == 0 : r.destroys == 1);
            KEEL_FUZZ_CHECK(r.owner || !r.self);
            // Its last OnEnable/OnDisable says what it is (until it is destroying).
            if (const Component* c = r.self.get(); c && !c->isDestroying())
                KEEL_FUZZ_CHECK(r.enabled == c->isActiveAndEnabled());
        }
    }

    std::string_view input_;
    std::size_t next_ = 0;
    int depth_ = 0;
    bool tearingDown_ = false;
    std::vector<Record> records_;  // before the world: its teardown still writes here
    std::unique_ptr<World> owned_;
    // The world commands act on: still set while its own teardown runs the
    // callbacks.
    World* world_ = nullptr;
    std::array<Handle<SceneObject>, kSlots> slots_{};
    std::vector<Handle<SceneObject>> requested_;
};

Record& Scripted::record() const {
    return program_.record(record_);
}

// No callback after OnDestroy.
void Scripted::alive(unsigned callback) {
    KEEL_FUZZ_CHECK(record().destroys == 0);
    if (mask_ & callback)
        program_.commandFromCallback();
}

void Scripted::OnEnable() {
    KEEL_FUZZ_CHECK(!record().enabled);
    record().enabled = true;
    alive(kOnEnable);
}

void Scripted::OnDisable() {
    KEEL_FUZZ_CHECK(record().enabled);
    record().enabled = false;
    alive(kOnDisable);
}

void Scripted::Update() {
    KEEL_FUZZ_CHECK(record().enabled);
    alive(kUpdate);
}

void Scripted::OnDestroy() {
    KEEL_FUZZ_CHECK(!record().enabled);
    KEEL_FUZZ_CHECK(++record().destroys == 1);
    if (mask_ & kOnDestroy)
        program_.commandFromCallback();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Program(keel::fuzz::textOf(data, size)).run();
    return 0;
}
