/*
 * Keeps one process-wide list of listeners and tells them, in the order they subscribed, which
 * font has rebuilt its texture.
 */
#include "rich_text/rich_text_font.h"

#include <algorithm>
#include <utility>

namespace keel {
namespace {

struct Entry {
    FontTextureRebuiltEvent::Id id;
    FontTextureRebuiltEvent::Listener listener;
};

// Ids count up from 1, so 0 is not among the first ones handed out.
struct Listeners {
    std::vector<Entry> entries;
    FontTextureRebuiltEvent::Id next = 1;
};

Listeners& listeners() {
    static Listeners shared;
    return shared;
}

}  // namespace

FontTextureRebuiltEvent::Id FontTextureRebuiltEvent::subscribe(Listener listener) {
    Listeners& all = listeners();
    const Id id = all.next++;
    all.entries.push_back({id, std::move(listener)});
    return id;
}

void FontTextureRebuiltEvent::unsubscribe(Id id) {
    std::erase_if(listeners().entries, [id](const Entry& e) { return e.id == id; });
}

// Because of the copy, a listener removed during the round is still called in it, and one added
// waits for the next.
void FontTextureRebuiltEvent::notify(const RichTextFont* font) {
    // A listener may subscribe or unsubscribe while it is told: tell a copy.
    const std::vector<Entry> current = listeners().entries;
    for (const Entry& e : current)
        if (e.listener)
            e.listener(font);
}

std::size_t FontTextureRebuiltEvent::listenerCount() {
    return listeners().entries.size();
}

}  // namespace keel
