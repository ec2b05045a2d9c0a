#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/ui_raycast.h"

namespace keel::platform {
namespace {

// The text cut after n characters (UTF-8 lead bytes counted).
std::string cutToCharacters(std::string text, int n) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (count++ == n) {
            text.erase(i);
            break;
        }
    }
    return text;
}

}  // namespace

// ---- Button ----------------------------------------------------------------

void Button::press() {
    if (isInteractable())
        onClick->invoke();
}

void Button::OnPointerClick(PointerEventData*) {
    press();
}

// ---- Toggle ----------------------------------------------------------------

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get())
        old->remove(*this);
    group_ = group;
    if (group && isActiveAndEnabled()) {
        group->add(*this);
        if (isOn_)
            group->notifyToggleOn(*this);
    }
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get())
        g->add(*this);
    showGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get())
        g->remove(*this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData*) {
    if (isInteractable())
        setIsOn(!isOn_);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_)
        return;
    ToggleGroup* g = isActiveAndEnabled() ? group_.get() : nullptr;
    if (g && !on && !g->allowSwitchOff && g->activeToggles() == std::vector<Toggle*>{this})
        return;  // the last one on in a group that needs one
    isOn_ = on;
    if (g && on)
        g->notifyToggleOn(*this);
    showGraphic();
    if (notify)
        onValueChanged->invoke(isOn_);
}

void Toggle::showGraphic() {
    if (Graphic* mark = graphic.get()) {
        Color c = mark->color();
        c.a = isOn_ ? 1.0f : 0.0f;
        mark->setColor(c);
    }
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const Handle<Toggle>& t : toggles_)
        if (Toggle* toggle = t.get(); toggle && toggle->isOn())
            out.push_back(toggle);
    return out;
}

void ToggleGroup::setAllTogglesOff() {
    const bool allow = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : activeToggles())
        t->setIsOn(false);
    allowSwitchOff = allow;
}

void ToggleGroup::add(Toggle& toggle) {
    Handle<Toggle> h(&toggle);
    if (std::find(toggles_.begin(), toggles_.end(), h) == toggles_.end())
        toggles_.push_back(h);
}

void ToggleGroup::remove(Toggle& toggle) {
    Handle<Toggle> h(&toggle);
    std::erase_if(toggles_, [&h](const Handle<Toggle>& t) { return t == h || !t.alive(); });
}

void ToggleGroup::notifyToggleOn(Toggle& toggle) {
    const bool allow = allowSwitchOff;
    allowSwitchOff = true;  // so that the others may go off
    for (Toggle* other : activeToggles())
        if (other != &toggle)
            other->setIsOn(false);
    allowSwitchOff = allow;
}

// ---- Slider ----------------------------------------------------------------

float Slider::clamped(float v) const {
    if (std::isnan(v))
        v = minValue_;
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
    const float next = clamped(v);
    if (next == value_)
        return;
    value_ = next;
    updateVisuals();
    if (notify)
        onValueChanged->invoke(value_);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_)
        return 0.0f;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::setNormalizedValue(float n) {
    setValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    setValue(value_);
    updateVisuals();
}
void Slider::setMaxValue(float v) {
    maxValue_ = v;
    setValue(value_);
    updateVisuals();
}
void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    setValue(value_);
    updateVisuals();
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        float& from = vertical ? lo.y : lo.x;
        float& to = vertical ? hi.y : hi.x;
        if (reversed)
            from = 1.0f - n;
        else
            to = n;
        fill->setAnchorMin(lo);
        fill->setAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed ? 1.0f - n : n;
        Vec2 anchor = vertical ? Vec2{0.5f, at} : Vec2{at, 0.5f};
        handle->setAnchorMin(anchor);
        handle->setAnchorMax(anchor);
    }
}

void Slider::followPointer(const PointerEventData& eventData) {
    RectTransform* rt = RectTransform::of(sceneObject());
    Vec2 local;
    if (!rt || !screenPointToLocalPoint(sceneObject(), eventData.position, local))
        return;
    const Rect r = rt->rect();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const float length = vertical ? r.height : r.width;
    if (!(length > 0.0f))
        return;
    float n = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom)
        n = 1.0f - n;
    setNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData* eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData && isInteractable())
        followPointer(*eventData);
}

void Slider::OnDrag(PointerEventData* eventData) {
    if (eventData && isInteractable())
        followPointer(*eventData);
}

// ---- InputField ------------------------------------------------------------

void InputField::set(std::string text, bool notify) {
    if (characterLimit_ > 0)
        text = cutToCharacters(std::move(text), characterLimit_);
    if (text == text_)
        return;
    text_ = std::move(text);
    show();
    if (notify)
        onValueChanged->invoke(text_);
}

void InputField::setCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    setText(text_);
}

void InputField::show() {
    if (Text* shown = textComponent.get())
        shown->setText(text_);
    if (Graphic* hint = placeholder.get())
        hint->setEnabled(text_.empty());
}

void InputField::type(std::string_view typed) {
    if (focused_ && isInteractable())
        setText(text_ + std::string(typed));
}

void InputField::deactivate() {
    if (!focused_)
        return;
    focused_ = false;
    onEndEdit->invoke(text_);
}

void InputField::OnPointerClick(PointerEventData*) {
    if (isInteractable())
        focused_ = true;
}

void InputField::OnSelect(BaseEventData* eventData) {
    Selectable::OnSelect(eventData);
    if (isInteractable())
        focused_ = true;
}

void InputField::OnDeselect(BaseEventData* eventData) {
    deactivate();
    Selectable::OnDeselect(eventData);
}

void InputField::OnDisable() {
    deactivate();
    Selectable::OnDisable();
}

}  // namespace keel::platform
