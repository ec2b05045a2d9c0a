/*
 * Fills a component registry with the adaptation components and the small UI pieces, giving each
 * type a name and, where it has serialised fields to read, a map of field setters.
 */
#include "ui_adapt/ui_adapt_components.h"

#include "platform/scene/component_registry.h"
#include "ui_adapt/position_components.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"
#include "ui_adapt/small_ui_pieces.h"
#include "ui_adapt/ui_auto_aspect.h"
#include "ui_adapt/ui_splash_scale.h"

namespace keel {

void registerUiAdaptComponents(platform::ComponentRegistry& registry) {
    // The string has to stay equal to the name that scene data uses for the type. A type added
    // without a setter map, such as EmptyUI, takes no field values from here, so a newly
    // serialised field needs its sceneFields passed in as well.
    registry.add<UI_AutoAspect>("UI_AutoAspect", UI_AutoAspect::sceneFields());
    registry.add<UIBgScale>("UIBgScale");
    registry.add<UIBgScale2>("UIBgScale2");
    registry.add<UIButtonScale>("UIButtonScale");
    registry.add<UIButtonScale2>("UIButtonScale2", UIButtonScale2::sceneFields());
    registry.add<UIPositionScale>("UIPositionScale", UIPositionScale::sceneFields());
    registry.add<UIFixedScale>("UIFixedScale", UIFixedScale::sceneFields());
    registry.add<UIScrollViewScale>("UIScrollViewScale", UIScrollViewScale::sceneFields());
    registry.add<UISizeScale>("UISizeScale", UISizeScale::sceneFields());
    registry.add<UISplashScale>("UISplashScale");
    registry.add<UIBinding>("UIBinding", UIBinding::sceneFields());
    registry.add<EmptyUI>("EmptyUI");
    registry.add<Gradient3>("Gradient3", Gradient3::sceneFields());
    registry.add<TestCompression>("TestCompression");
}

}  // namespace keel
