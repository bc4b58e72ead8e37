// The declarative library's builders. Each emits one node into the view
// being built (klui::Scope<klui::View>::Current()) and runs its content
// functions with that node as the view being built; outside a build they
// emit nothing. Every node follows its values for its whole life.
#ifndef KLUI_BUILDERS_H_
#define KLUI_BUILDERS_H_

#include <functional>
#include <memory>
#include <string>

#include "klui/drawable.h"
#include "klui/interaction_source.h"
#include "klui/interaction_values.h"
#include "klui/kl_value.h"
#include "klui/layout_values.h"
#include "klui/modifier/modifiers.h"
#include "klui/view.h"
#include "klui/widget_context.h"

// A widget bound to the context's view model: its node goes under the
// context's host node, and the content runs with KLGetVM() naming that view
// model.
void KLStatefulExtensionWidget(const klui::WidgetContext& context, std::function<void()> content,
                               KLEnvironmentObject environment);

// The content exists only while the condition holds: it is built again
// whenever the condition turns true, and destroyed when it turns false.
void KLIf(KLValue<bool> condition, std::function<void()> content,
          KLEnvironmentObject environment);
// As above; the placement modifiers place the conditional node in its
// parent, and their alignment places its content.
void KLIf(klui::ConditionalViewModifier placement, KLValue<bool> condition,
          std::function<void()> content, KLEnvironmentObject environment);
// The then content while the condition holds, the else content while not.
void KLIf(klui::ConditionalViewModifier placement, KLValue<bool> condition,
          std::function<void()> then_content, std::function<void()> else_content,
          KLEnvironmentObject environment);

// The content keeps its place, and is drawn only while the value holds.
void KLVisibility(KLValue<bool> visible, std::function<void()> content,
                  KLEnvironmentObject environment);

void KLBox(klui::BoxModifier modifier, std::function<void()>&& content,
           KLEnvironmentObject environment);
void KLRow(KLValue<klui::Arrangement> arrangement,
           KLValue<klui::Alignment::Vertical> vertical_alignment, klui::RowModifier modifier,
           std::function<void()> content, KLEnvironmentObject environment);
void KLColumn(klui::ColumnModifier&& modifier, std::function<void()> content,
              KLEnvironmentObject environment);
void KLText(KLValue<std::string> text, klui::TextModifier modifier,
            KLEnvironmentObject environment);
void KLSpacer(klui::SpacerModifier modifier, KLEnvironmentObject environment);
void KLImage(KLValue<klui::Drawable> drawable, klui::ImageModifier&& modifier,
             KLEnvironmentObject environment);

// The content runs once, given the button's state, which follows the
// interaction source; the click function runs on every click.
void KLButton(klui::InteractionViewModifier modifier,
              std::function<void(KLValue<klui::ButtonState>)> content,
              std::function<void(klui::View*)> on_click,
              std::shared_ptr<klui::MutableInteractionSource> interaction_source,
              KLEnvironmentObject environment);

namespace klui {
namespace component {

// A picture loaded from the address; the placeholder while there is none.
void Image(KLValue<std::string> url, ImageModifier modifier, KLValue<Drawable> placeholder);

}  // namespace component
}  // namespace klui

#endif  // KLUI_BUILDERS_H_
